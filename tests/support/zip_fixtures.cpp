// Zip archives made the way other zip tools make them, for tests of what the game reads.
#include "support/zip_fixtures.h"

#include <archive.h>
#include <archive_entry.h>

namespace tolk::testing {

namespace {

// Builds a zip archive in memory with libarchive, which hands its output to a callback that
// appends it to a string. ZipOfEntries owns that string and passes its address as the client
// pointer.
la_ssize_t AppendBytes(archive*, void* client, const void* buffer, size_t length) {
  static_cast<std::string*>(client)->append(static_cast<const char*>(buffer), length);
  // Returning the full length tells libarchive that everything was taken.
  return static_cast<la_ssize_t>(length);
}

}  // namespace

std::string ZipOfEntries(const std::vector<std::pair<std::string, std::string>>& files, bool folderFirst) {
  std::string bytes;
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  // A last block of 1 byte means no padding after the archive's end.
  archive_write_set_bytes_in_last_block(a, 1);
  archive_write_open2(a, &bytes, nullptr, AppendBytes, nullptr, nullptr);
  if (folderFirst) {
    archive_entry* folder = archive_entry_new();
    archive_entry_set_pathname(folder, "sub/");
    archive_entry_set_filetype(folder, AE_IFDIR);
    archive_entry_set_perm(folder, 0755);
    archive_write_header(a, folder);
    archive_entry_free(folder);
  }
  for (const auto& [name, content] : files) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    // The size must be known before the header is written.
    archive_entry_set_size(entry, static_cast<la_int64_t>(content.size()));
    archive_write_header(a, entry);
    archive_write_data(a, content.data(), content.size());
    archive_entry_free(entry);
  }
  // Closing writes the central directory through the callback, so bytes is complete only after
  // this.
  archive_write_close(a);
  archive_write_free(a);
  return bytes;
}

}  // namespace tolk::testing
