// Path and file routines of the game, the archive sniffer and the file-name sanitizer.
#include "core/file_utils.h"

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/process.h"

namespace tolk {

namespace {

constexpr size_t FileUtilsNoPos = std::string_view::npos;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

// An empty path, or one made only of separators, names the root or the
// current folder: never a folder the game may empty.
bool IsDeletableFolder(std::string_view folder) {
  for (char c : folder)
    if (!IsSeparator(c)) return true;
  return false;
}

}  // namespace

std::string ExtractFileName(std::string_view path) {
  const size_t separator = LastSeparator(path);
  return std::string(separator == FileUtilsNoPos ? path : path.substr(separator + 1));
}

std::string ExtractFilePath(std::string_view path) {
  const size_t separator = LastSeparator(path);
  return separator == FileUtilsNoPos ? std::string() : std::string(path.substr(0, separator + 1));
}

std::string ExtractFileExt(std::string_view path) {
  const size_t separator = LastSeparator(path);
  const size_t nameStart = separator == FileUtilsNoPos ? 0 : separator + 1;
  const size_t dot = path.rfind('.');
  return dot == FileUtilsNoPos || dot < nameStart ? std::string() : std::string(path.substr(dot));
}

std::string ExtractBaseName(std::string_view path) {
  std::string name = ExtractFileName(path);
  const size_t dot = name.rfind('.');
  if (dot != FileUtilsNoPos) name.erase(dot);
  return name;
}

std::string ExtractLastFolder(std::string_view path) {
  std::string folder = ExtractFilePath(path);
  if (!folder.empty()) folder.pop_back();  // the separator that ends the folder part
  if (folder.size() <= 1) return {};
  const size_t separator = LastSeparator(folder);
  return separator == FileUtilsNoPos ? folder : folder.substr(separator);
}

void StripTrailingBackslashes(std::string& s) {
  while (!s.empty() && IsSeparator(s.back())) s.pop_back();
}

void WithTrailingBackslash(std::string& s) {
  StripTrailingBackslashes(s);
  s += '\\';
}

std::string IncludeTrailingBackslash(std::string_view s) {
  std::string result(s);
  if (result.empty() || !IsSeparator(result.back())) result += '\\';
  return result;
}

std::vector<std::string> FindFiles(std::string_view pattern, bool recurse) {
  const std::string folder = ExtractFilePath(pattern);
  const std::string mask = ExtractFileName(pattern);
  if (mask.empty()) return {};
  if (recurse) return platform::ListFilesRecursive(folder, mask);
  std::vector<std::string> found = platform::ListFolder(folder, mask, platform::ListKind::Files);
  const std::string prefix = platform::GamePath(folder);
  for (std::string& name : found) name.insert(0, prefix);
  return found;
}

bool DeleteFiles(std::string_view pattern) {
  bool allDeleted = true;
  for (const std::string& file : FindFiles(pattern, false))
    if (!platform::DeleteFileAt(file)) allDeleted = false;
  return allDeleted;
}

bool DeleteFolder(std::string_view folder, bool toRecycleBin) {
  if (!IsDeletableFolder(folder)) return false;
  if (!platform::FolderExists(folder)) return true;
  const std::string prefix = IncludeTrailingBackslash(folder);
  bool ok = true;
  for (const std::string& file : FindFiles(prefix + "*", false)) {
    const bool deleted = toRecycleBin ? platform::MoveToTrash(file) : platform::DeleteFileAt(file);
    if (!deleted) ok = false;
  }
  // A folder that still holds something (a subfolder, a file that would not
  // go) stays, and that is no failure of its own.
  if (platform::ListFolder(prefix, "*", platform::ListKind::Both).empty() && !platform::RemoveEmptyFolder(folder))
    ok = false;
  return ok;
}

bool DeleteTree(std::string_view folder) {
  if (!IsDeletableFolder(folder)) return false;
  if (!platform::FolderExists(folder)) return true;
  platform::DeleteTreeAt(folder);
  // Success is the folder being gone, whatever was in it.
  return !platform::FolderExists(folder);
}

bool RecycleFile(std::string_view file) { return platform::FileExists(file) && platform::MoveToTrash(file); }

bool MoveFileTo(std::string_view file, std::string_view folder) {
  if (!platform::FileExists(file)) return false;
  return platform::MoveFileAt(file, IncludeTrailingBackslash(folder) + ExtractFileName(file));
}

bool CopyFileTo(std::string_view source, std::string_view target, bool overwrite) {
  return platform::CopyFileTo(source, target, overwrite);
}

bool ShellRenameFile(std::string_view from, std::string_view to) {
  // Files only, as the shell's file operation was asked for; folders are refused.
  return platform::FileExists(from) && platform::MoveFileAt(from, to);
}

void ShellExecuteWait(std::string_view file, const std::vector<std::string>& args) {
  // A bare name is looked up on the search path; anything with a folder is a game path.
  const bool hasFolder = LastSeparator(file) != FileUtilsNoPos;
  const std::string program = hasFolder ? platform::NativePath(file) : std::string(file);
  if (platform::RunProcessAndWait(program, args).Started) return;
  const char* reason = hasFolder && !platform::FileExists(file) ? "The system cannot find the file specified."
                                                                 : "The program could not be started.";
  platform::Dialogs().ShowMessage(std::string(file) + ": " + reason);
}

int32_t ArchiveKind(std::string_view file) {
  constexpr int32_t Missing = 99;
  if (!platform::FileExists(file)) return Missing;
  // The signatures themselves are compared: a sum of bytes would take many
  // files of other kinds for archives.
  std::string head;
  if (!platform::ReadFileBytes(file, 0, 14, head)) return Missing;
  const std::string_view bytes = head;
  if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return 1;
  if (bytes.substr(0, 4) == "Rar!") return 2;
  if (bytes.size() >= 14 && bytes.substr(7, 7) == "**ACE**") return 3;
  return 0;
}

std::string SanitizeFileName(std::string_view name) {
  std::string result(name);
  for (char& c : result) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (IsSeparator(c) || c == ':' || byte < 32 || byte == 127) c = '_';
  }
  // Trimming dots as well as blanks leaves no "." or "..", and no name that
  // ends in a dot or a blank, which some systems would not keep as given.
  const size_t start = result.find_first_not_of(" .");
  if (start == std::string::npos) return {};
  const size_t end = result.find_last_not_of(" .");
  return result.substr(start, end - start + 1);
}

bool IsSafeFileName(std::string_view name) { return !name.empty() && SanitizeFileName(name) == name; }

}  // namespace tolk
