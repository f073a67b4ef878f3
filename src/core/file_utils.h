// Path and file routines of the game, the archive sniffer and the file-name sanitizer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolk {

// Paths are game paths ('\' separators; '/' is accepted as well). Every access
// goes through the platform layer, which finds names case-insensitively.

std::string ExtractFileName(std::string_view path);    // the last component
std::string ExtractFilePath(std::string_view path);    // everything up to the last separator, included
std::string ExtractFileExt(std::string_view path);     // from the last '.' of the name on, '.' included
std::string ExtractBaseName(std::string_view path);    // the file name without folder and extension
// The last folder of the path's folder part, with its leading backslash
// ("\Saves" for a file in Saves); the whole folder part when it has no
// backslash; empty when it is at most one character.
std::string ExtractLastFolder(std::string_view path);
void StripTrailingBackslashes(std::string& s);
void WithTrailingBackslash(std::string& s);
std::string IncludeTrailingBackslash(std::string_view s);

// Full paths of the files in the pattern's folder whose names match its name
// part ('*', '?'), sorted by name; with recurse, the matches of each
// subfolder are inserted where the subfolder comes. Folders are never listed.
std::vector<std::string> FindFiles(std::string_view pattern, bool recurse);
// Deletes every file FindFiles finds without recursion; false on any failure.
bool DeleteFiles(std::string_view pattern);
// Deletes the files directly in the folder (to the trash when asked), then
// removes the folder when it is empty; false on any failure.
bool DeleteFolder(std::string_view folder, bool toRecycleBin);
// Deletes the folder with everything below it.
bool DeleteTree(std::string_view folder);
bool RecycleFile(std::string_view file);
bool MoveFileTo(std::string_view file, std::string_view folder);
bool CopyFileTo(std::string_view source, std::string_view target, bool overwrite);
bool ShellRenameFile(std::string_view from, std::string_view to);
// Runs a program with its arguments and waits for it; a program that cannot be
// started is reported in a message box.
void ShellExecuteWait(std::string_view file, const std::vector<std::string>& args);

// 1 zip ("PK\3\4"), 2 rar ("Rar!"), 3 ace ("**ACE**" at offset 7), 0 another
// readable file, 99 a file that does not exist or cannot be opened.
int32_t ArchiveKind(std::string_view file);

// A file name built from outside input (a mod name, a game name, a tag, a
// scenario name) is made one safe path component: separators, ':' and
// control characters become '_', blanks and dots are trimmed at both ends;
// empty when nothing is left, or for "." and "..".
std::string SanitizeFileName(std::string_view name);
// True when the name is already one safe path component.
bool IsSafeFileName(std::string_view name);

}  // namespace tolk
