// Zip archives of one entry, with the traditional zip password encryption, through libarchive.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tolk::platform {

// Builds, in memory, a zip archive holding one file entry of that name and
// content, deflated. With a password the entry is encrypted with the
// traditional zip encryption ("ZipCrypto"), which every zip tool reads; with
// an empty one it is stored in clear. The entry carries a fixed time stamp so
// that the same content always gives the same archive apart from the random
// bytes the encryption puts in front of the data. False when the archive
// cannot be made (the library refuses the options); out is then empty.
bool BuildZipArchive(std::string_view entryName, std::string_view content, std::string_view password,
                     std::string& out);

// What reading an archive found.
enum class ZipReadStatus {
  Ok,             // the entry was read
  Unreadable,     // the archive file is missing or cannot be read
  Damaged,        // not a zip archive, or one the library cannot read through
  WrongPassword,  // the entry is encrypted and the password does not open it
  NoEntry,        // the archive holds no file entry
  TooLarge,       // the entry, or the archive itself, is larger than the limit
};
std::string_view ZipReadStatusText(ZipReadStatus status);

struct ZipEntryRead {
  ZipReadStatus Status = ZipReadStatus::Damaged;
  std::string Content;      // the entry's bytes when Status is Ok, empty otherwise
  std::string EntryName;    // the name the archive gives the entry (never used as a path)
  int32_t FileEntries = 0;  // every file entry of the archive, the one read included
  int32_t OtherEntries = 0; // folders, links and other entries that are no file
};

// The most entry headers looked at: an archive of more is not walked further.
constexpr int32_t MaxZipHeadersWalked = 4096;

// Reads one file entry of an archive held in memory: the first whose name
// ends with wantedSuffix (ASCII case ignored; any file entry when the suffix
// is empty), at most maxBytes of it. The other entries are counted, never
// read. Nothing is written anywhere: the caller decides where the content
// goes, so a name inside the archive can never choose a path.
ZipEntryRead ReadZipEntry(std::string_view archive, std::string_view password, uint64_t maxBytes,
                          std::string_view wantedSuffix = {});
// The same for an archive file; an archive larger than maxBytes plus room
// for its headers is refused as TooLarge without being read.
ZipEntryRead ReadZipEntryFromFile(std::string_view archivePath, std::string_view password, uint64_t maxBytes,
                                  std::string_view wantedSuffix = {});

}  // namespace tolk::platform
