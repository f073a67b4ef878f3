// Zip archives of one entry, with the traditional zip password encryption, through libarchive.
#include "platform/zip_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/shared_library.h"

namespace tolk::platform {

namespace {

// Every entry written carries this time (2000/01/01 00:00:00 UTC), so that
// writing the same content twice gives the same entry header.
constexpr time_t FixedEntryTime = 946684800;
// Room for the headers, the central directory and the encryption header
// around an entry when an archive file's size is checked before reading.
constexpr uint64_t ArchiveOverhead = 1u << 20;

// libarchive is opened on the first archive read or written, not linked:
// with the compression, XML and Unicode libraries it needs, it was a share
// of the dynamic loader's work at every start of the program, most of whose
// runs (a hosted turn of unzipped files) touch no archive.
#define TOLK_ARCHIVE_FUNCTIONS(X) \
  X(archive_entry_filetype) \
  X(archive_entry_free) \
  X(archive_entry_is_encrypted) \
  X(archive_entry_new) \
  X(archive_entry_pathname) \
  X(archive_entry_set_filetype) \
  X(archive_entry_set_mtime) \
  X(archive_entry_set_pathname) \
  X(archive_entry_set_perm) \
  X(archive_entry_set_size) \
  X(archive_entry_size) \
  X(archive_entry_size_is_set) \
  X(archive_error_string) \
  X(archive_read_add_passphrase) \
  X(archive_read_data) \
  X(archive_read_free) \
  X(archive_read_new) \
  X(archive_read_next_header) \
  X(archive_read_open_memory) \
  X(archive_read_support_format_zip) \
  X(archive_write_close) \
  X(archive_write_data) \
  X(archive_write_finish_entry) \
  X(archive_write_free) \
  X(archive_write_header) \
  X(archive_write_new) \
  X(archive_write_open2) \
  X(archive_write_set_bytes_in_last_block) \
  X(archive_write_set_format_zip) \
  X(archive_write_set_options) \
  X(archive_write_set_passphrase)

struct ArchiveLibrary {
  SharedLibrary Library;
#define TOLK_ARCHIVE_POINTER(name) decltype(&::name) name = nullptr;
  TOLK_ARCHIVE_FUNCTIONS(TOLK_ARCHIVE_POINTER)
#undef TOLK_ARCHIVE_POINTER
};

// The library with every function found, or nullptr.
const ArchiveLibrary* Archives() {
  static const ArchiveLibrary* archives = []() -> const ArchiveLibrary* {
    static ArchiveLibrary library;
    if (!library.Library.Open({"libarchive.so.13"})) return nullptr;
    bool found = true;
#define TOLK_ARCHIVE_FIND(name) found = FindSymbol(library.Library, #name, library.name) && found;
    TOLK_ARCHIVE_FUNCTIONS(TOLK_ARCHIVE_FIND)
#undef TOLK_ARCHIVE_FIND
    return found ? &library : nullptr;
  }();
  return archives;
}

struct WriterDeleter {
  void operator()(archive* a) const { Archives()->archive_write_free(a); }
};
struct ReaderDeleter {
  void operator()(archive* a) const { Archives()->archive_read_free(a); }
};
struct EntryDeleter {
  void operator()(archive_entry* e) const { Archives()->archive_entry_free(e); }
};

la_ssize_t AppendToString(archive*, void* client, const void* buffer, size_t length) {
  static_cast<std::string*>(client)->append(static_cast<const char*>(buffer), length);
  return static_cast<la_ssize_t>(length);
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The library's own words for an encrypted entry it cannot open.
bool IsPassphraseError(const ArchiveLibrary* lib, archive* a) {
  const char* text = lib->archive_error_string(a);
  if (!text) return false;
  std::string_view s(text);
  for (size_t i = 0; i + 10 <= s.size(); ++i)
    if (SameTextIgnoringCase(s.substr(i, 10), "passphrase")) return true;
  return false;
}

}  // namespace

bool BuildZipArchive(std::string_view entryName, std::string_view content, std::string_view password,
                     std::string& out) {
  out.clear();
  const ArchiveLibrary* lib = Archives();
  if (!lib) return false;
  std::unique_ptr<archive, WriterDeleter> a(lib->archive_write_new());
  if (!a) return false;
  std::string bytes;
  const std::string pass(password);
  bool ok = lib->archive_write_set_format_zip(a.get()) == ARCHIVE_OK &&
            lib->archive_write_set_options(a.get(), "zip:compression=deflate") == ARCHIVE_OK;
  if (ok && !pass.empty())
    ok = lib->archive_write_set_options(a.get(), "zip:encryption=zipcrypt") == ARCHIVE_OK &&
         lib->archive_write_set_passphrase(a.get(), pass.c_str()) == ARCHIVE_OK;
  // No padding after the last block: the archive ends where its directory does.
  ok = ok && lib->archive_write_set_bytes_in_last_block(a.get(), 1) == ARCHIVE_OK;
  ok = ok && lib->archive_write_open2(a.get(), &bytes, nullptr, AppendToString, nullptr, nullptr) == ARCHIVE_OK;
  if (!ok) return false;

  std::unique_ptr<archive_entry, EntryDeleter> entry(lib->archive_entry_new());
  const std::string name(entryName);
  lib->archive_entry_set_pathname(entry.get(), name.c_str());
  lib->archive_entry_set_filetype(entry.get(), AE_IFREG);
  lib->archive_entry_set_perm(entry.get(), 0644);
  lib->archive_entry_set_size(entry.get(), static_cast<la_int64_t>(content.size()));
  lib->archive_entry_set_mtime(entry.get(), FixedEntryTime, 0);
  ok = lib->archive_write_header(a.get(), entry.get()) == ARCHIVE_OK;
  size_t written = 0;
  while (ok && written < content.size()) {
    la_ssize_t n = lib->archive_write_data(a.get(), content.data() + written, content.size() - written);
    if (n <= 0) ok = false;
    else written += static_cast<size_t>(n);
  }
  ok = ok && lib->archive_write_finish_entry(a.get()) == ARCHIVE_OK;
  ok = ok && lib->archive_write_close(a.get()) == ARCHIVE_OK;
  if (ok) out = std::move(bytes);
  return ok;
}

std::string_view ZipReadStatusText(ZipReadStatus status) {
  switch (status) {
    case ZipReadStatus::Ok: return "read";
    case ZipReadStatus::Unreadable: return "archive missing or unreadable";
    case ZipReadStatus::Damaged: return "damaged or not a zip archive";
    case ZipReadStatus::WrongPassword: return "wrong archive password";
    case ZipReadStatus::NoEntry: return "no file in the archive";
    case ZipReadStatus::TooLarge: return "archive entry too large";
  }
  return "unknown";
}

ZipEntryRead ReadZipEntry(std::string_view bytes, std::string_view password, uint64_t maxBytes,
                          std::string_view wantedSuffix) {
  ZipEntryRead result;
  const ArchiveLibrary* lib = Archives();
  if (!lib) return result;
  std::unique_ptr<archive, ReaderDeleter> a(lib->archive_read_new());
  if (!a) return result;
  const std::string pass(password);
  if (lib->archive_read_support_format_zip(a.get()) != ARCHIVE_OK) return result;
  if (!pass.empty() && lib->archive_read_add_passphrase(a.get(), pass.c_str()) != ARCHIVE_OK) return result;
  if (lib->archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) return result;

  bool haveEntry = false;
  for (int32_t walked = 0; walked < MaxZipHeadersWalked; ++walked) {
    archive_entry* entry = nullptr;
    int rc = lib->archive_read_next_header(a.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    if (rc < ARCHIVE_WARN || !entry) {
      // A damaged header after the entry already read leaves that entry as it is.
      if (haveEntry) break;
      result.Status = ZipReadStatus::Damaged;
      return result;
    }
    if (lib->archive_entry_filetype(entry) != AE_IFREG) {
      ++result.OtherEntries;
      continue;
    }
    ++result.FileEntries;
    const char* rawName = lib->archive_entry_pathname(entry);
    const std::string_view name = rawName ? std::string_view(rawName) : std::string_view();
    if (haveEntry || name.size() < wantedSuffix.size() ||
        !SameTextIgnoringCase(name.substr(name.size() - wantedSuffix.size()), wantedSuffix))
      continue;  // counted, never read
    haveEntry = true;
    result.EntryName = std::string(name);
    if (lib->archive_entry_size_is_set(entry) && lib->archive_entry_size(entry) >= 0 &&
        static_cast<uint64_t>(lib->archive_entry_size(entry)) > maxBytes) {
      result.Status = ZipReadStatus::TooLarge;
      return result;
    }
    std::string content;
    std::array<char, 65536> buffer{};
    for (;;) {
      la_ssize_t n = lib->archive_read_data(a.get(), buffer.data(), buffer.size());
      if (n == 0) break;
      if (n < 0) {
        // With the traditional encryption one wrong password in 256 passes the
        // check byte; the data then fails to inflate or to match its checksum
        // and is refused as damaged, which is still a refusal.
        result.Status = (lib->archive_entry_is_encrypted(entry) && IsPassphraseError(lib, a.get()))
                            ? ZipReadStatus::WrongPassword
                            : ZipReadStatus::Damaged;
        return result;
      }
      if (content.size() + static_cast<uint64_t>(n) > maxBytes) {
        result.Status = ZipReadStatus::TooLarge;
        return result;
      }
      content.append(buffer.data(), static_cast<size_t>(n));
    }
    result.Content = std::move(content);
  }
  result.Status = haveEntry ? ZipReadStatus::Ok : ZipReadStatus::NoEntry;
  return result;
}

ZipEntryRead ReadZipEntryFromFile(std::string_view archivePath, std::string_view password, uint64_t maxBytes,
                                  std::string_view wantedSuffix) {
  ZipEntryRead result;
  if (!FileExists(archivePath)) {
    result.Status = ZipReadStatus::Unreadable;
    return result;
  }
  const uint64_t fileLimit = maxBytes > UINT64_MAX - ArchiveOverhead ? UINT64_MAX : maxBytes + ArchiveOverhead;
  std::string bytes;
  if (!ReadWholeFile(archivePath, bytes, fileLimit)) {
    // ReadWholeFile refuses a file past the limit the same way as an unreadable one.
    std::string probe;
    result.Status = ReadFileBytes(archivePath, fileLimit, 1, probe) && !probe.empty() ? ZipReadStatus::TooLarge
                                                                                       : ZipReadStatus::Unreadable;
    return result;
  }
  return ReadZipEntry(bytes, password, maxBytes, wantedSuffix);
}

}  // namespace tolk::platform
