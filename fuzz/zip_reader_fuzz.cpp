// Fuzz target: the zip reader on arbitrary bytes, as an archive in memory and as a game file that may be zipped.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/zip_files.h"
#include "platform/zip_archive.h"
#include "settings/settings.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;

// Small enough that inputs which inflate far are stopped early.
constexpr uint64_t Limit = 1 << 16;

// What any read must keep: content only with success, never above the
// limit, and an entry read once reads the same when written anew.
void CheckRead(const platform::ZipEntryRead& read, std::string_view password) {
  fuzzing::Check(read.Status == platform::ZipReadStatus::Ok || read.Content.empty());
  fuzzing::Check(read.Content.size() <= Limit);
  fuzzing::Check(read.FileEntries >= 0 && read.OtherEntries >= 0);
  if (read.Status != platform::ZipReadStatus::Ok) return;
  fuzzing::Check(read.FileEntries >= 1);
  std::string again;
  fuzzing::Check(platform::BuildZipArchive("Entry.tmp", read.Content, password, again));
  const platform::ZipEntryRead second = platform::ReadZipEntry(again, password, Limit);
  fuzzing::Check(second.Status == platform::ZipReadStatus::Ok && second.Content == read.Content);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  ResetSettingsToDefaults();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::StartInput();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckRead(platform::ReadZipEntry(bytes, sysZipPassword, Limit, ".tmp"), sysZipPassword);
  CheckRead(platform::ReadZipEntry(bytes, "", Limit), "");
  TextLines lines;
  if (!GameFileLinesFromBytes(bytes, "fuzz input", lines)) fuzzing::Check(lines.empty());
  return 0;
}
