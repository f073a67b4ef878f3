// The parser's includes: lines naming a file of a folder are replaced by that file's lines.
#include <iterator>
#include <string>
#include <unordered_map>

#include "core/file_parser.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "core/strings.h"
#include "platform/files.h"

namespace tolk {

namespace {

// An include names one plain file of the folder: no path, no "..", and no
// wildcard, so that a script can never pull in a file from elsewhere.
bool IsPlainIncludeName(std::string_view name) {
  return IsSafeFileName(name) && name.find_first_of("*?") == std::string_view::npos;
}

// The game path of the named file in the folder (or, with recurse, the first
// of its subfolders in sorted order that holds it); empty when there is none.
std::string FindIncludeFile(const std::string& folder, const std::string& name, bool recurse) {
  if (recurse) {
    std::vector<std::string> found = platform::ListFilesRecursive(folder, name);
    return found.empty() ? std::string() : found.front();
  }
  std::vector<std::string> found = platform::ListFolder(folder, name, platform::ListKind::Files);
  return found.empty() ? std::string() : IncludeTrailingBackslash(folder) + found.front();
}

// True when a line that is no plain file name would still name a file of the
// folder, were it taken as a pattern below it: an include that is refused.
// Any other line that holds the marker (a comment that mentions an include
// file, a value) is no include line at all, and is left alone silently.
bool NamesAFile(const std::string& folder, const std::string& line, bool recurse) {
  if (platform::FileExists(IncludeTrailingBackslash(folder) + line)) return true;
  if (line.find_first_of("\\/") != std::string::npos) return false;
  // Only wildcards remain that could make a name without separators match.
  return recurse ? !platform::ListFilesRecursive(folder, line).empty()
                 : !platform::ListFolder(folder, line, platform::ListKind::Files).empty();
}

}  // namespace

int32_t TFileParser::ParseForIncludes(TextLines& lines, const std::string& folder, std::string_view marker,
                                      bool recurse) {
  int32_t count = 0;
  // With an empty marker every line would be an include line.
  if (marker.empty()) return 0;
  // The file each include name stands for, looked for once per name: the
  // folder does not change while the lines are read, and a file that
  // includes itself would otherwise list the folder (and, with recurse,
  // every subfolder) again for each of its includes.
  std::unordered_map<std::string, std::string> found;
  size_t i = 0;
  while (i < lines.size()) {
    std::string& line = lines[i];
    line = Trim(line);
    if (line.find(marker) == std::string::npos) {
      ++i;
      continue;
    }
    if (!IsPlainIncludeName(line)) {
      if (NamesAFile(folder, line, recurse))
        WriteLog({"TFileParser.ParseForIncludes", "Include refused, not a plain file name of the folder:", line},
                 LogWarning);
      ++i;
      continue;
    }
    auto known = found.find(line);
    if (known == found.end()) known = found.emplace(line, FindIncludeFile(folder, line, recurse)).first;
    const std::string file = known->second;
    if (file.empty()) {
      ++i;
      continue;
    }
    TextLines included;
    if (!ReadFileLines(file, included)) {
      WriteLog({"TFileParser.ParseForIncludes", "Error on loading file: ", file}, LogError);
      ++i;
      continue;
    }
    line.assign(1, ' ');
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(included.begin()),
                 std::make_move_iterator(included.end()));
    // The lines above were all looked at and hold no include that could be
    // done, so the scan goes on from the first inserted line: the same
    // result as starting again from the top, without the repeated work.
    if (++count >= incMaxNumber) {
      WriteLog({"TFileParser.ParseForIncludes", "A file located here:", folder,
                "has reached the maximum number of includes allowed:", incMaxNumber,
                "if you are sure there are no cyclical references involved, then increase this variable: "
                "incMaxNumber"},
               LogError);
      break;
    }
  }
  return count;
}

}  // namespace tolk
