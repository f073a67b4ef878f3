// Zipped game files: adding a file to a password archive, extracting it, and the reading and writing of game files that may be zipped.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolk {

using TextLines = std::vector<std::string>;
class TFileText;

// The largest file taken out of an archive: far above any game file, far
// below what would exhaust memory when a small archive inflates without end.
constexpr uint64_t MaxZipEntryBytes = uint64_t{256} << 20;

// The path with its extension replaced by ".tmp": the name of the one entry
// of an archive written here, and of the file an archive extracts to.
std::string ZipTempName(std::string_view file);

// Makes the archive file anew with the source file as its one entry (named
// after the source's file name), encrypted when the password is not empty.
// The archive is written to a temporary file and renamed over its name. When
// the source is not kept it is deleted once the archive is in place. True
// when the archive holds the file; an archive already at that name is
// replaced, never added to, so that it can never hold a second entry.
bool AddToZip(std::string_view sourceFile, std::string_view archiveFile, std::string_view password,
              bool keepSource);
// Extracts the archive's file whose name ends with ".tmp" to ZipTempName of
// the archive, at most MaxZipEntryBytes of it; no other entry is ever
// written. A damaged archive, a wrong password, an archive without such an
// entry or a file that cannot be written log an error line and give false,
// and leave no ".tmp" file behind (a stale one from an earlier run is
// removed, so that it is never read for the archive's content). Entries
// beside the one extracted are logged and left in the archive.
bool ExtractFromZip(std::string_view archiveFile, std::string_view password);

// The reading protocol of every game, turn, orders and scenario file: the
// lines of the file, taken out of its archive in memory when the file is a
// zip archive (it is recognised by its first bytes, never by its extension;
// the archive password is the sysZipPassword setting). False, with an error
// line naming the file, when it is missing, unreadable or a bad archive.
bool LoadGameFileLines(std::string_view path, TextLines& lines);
// The same, the file's text kept whole with the views of its lines (nothing
// copied line by line).
bool LoadGameFileText(std::string_view path, TFileText& file);
// The first `count` lines of a game file, as LoadGameFileLines would give
// them (fewer when the file holds fewer): a plain file is read only as far as
// those lines go, an archive or an oversized file as LoadGameFileLines reads it.
bool LoadGameFileHead(std::string_view path, size_t count, TextLines& lines);
// The same for a file already read into memory; name is only for the log.
bool GameFileLinesFromBytes(std::string_view bytes, std::string_view name, TextLines& lines);

// The writing protocol: the lines, each ended by CR LF, written to a
// temporary file in the target's folder and renamed over the target; zipped
// under the archive password when asked, as an archive whose one entry is
// named after the target with the extension ".tmp". False when the file
// could not be written; the old file is then left as it was.
bool SaveGameFileLines(std::string_view path, const TextLines& lines, bool zipped);
// The same for a text whose lines already end with CR LF.
bool SaveGameFileText(std::string_view path, std::string_view text, bool zipped);
// The same, not zipped, for a text in pieces that follow one another.
bool SaveGameFilePieces(std::string_view path, std::span<const std::string_view> pieces);

}  // namespace tolk
