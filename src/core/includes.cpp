// The parser's includes: lines naming a file of a folder are replaced by that file's lines.
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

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

// What one call learns of the folder, kept for the rest of the call: the
// folder's files, in its sorted order, listed on the first include, and the
// answer for each include line met. Reading the lines in changes nothing in
// the folder, so every answer holds until the call ends. A script of a few
// dozen includes listed the folder (a status call per entry) once per
// include; a file that includes itself repeats the same include lines
// hundreds of times, and each one walked the folder and its subfolders again.
class FolderFiles {
 public:
  FolderFiles(const std::string& folder, bool recurse) : folder_(folder), recurse_(recurse) {}

  // The game path of the named file in the folder (or, with recurse, the
  // first of its subfolders in sorted order that holds it); empty when there
  // is none.
  const std::string& IncludeFile(const std::string& name) {
    auto [entry, added] = files_.try_emplace(name);
    if (added) entry->second = FindIncludeFile(name);
    return entry->second;
  }

  // True when a line that is no plain file name would still name a file of
  // the folder, were it taken as a pattern below it: an include that is
  // refused. Any other line that holds the marker (a comment that mentions
  // an include file, a value) is no include line at all, and is left alone
  // silently.
  bool NamesAFile(const std::string& line) {
    auto [entry, added] = names_.try_emplace(line, false);
    if (added) entry->second = LineNamesAFile(line);
    return entry->second;
  }

 private:
  std::string FindIncludeFile(const std::string& name) {
    if (recurse_) {
      std::vector<std::string> found = platform::ListFilesRecursive(folder_, name);
      return found.empty() ? std::string() : found.front();
    }
    if (!listed_) {
      listing_ = platform::ListFolder(folder_, "*", platform::ListKind::Files);
      listed_ = true;
    }
    // The first file whose name the plain name matches (without regard to
    // case, as ListFolder matches a mask). A plain name holds no wildcard, so
    // matching it as a mask is comparing the names.
    for (const std::string& file : listing_)
      if (SameText(file, name)) return IncludeTrailingBackslash(folder_) + file;
    return std::string();
  }

  bool LineNamesAFile(const std::string& line) const {
    if (platform::FileExists(IncludeTrailingBackslash(folder_) + line)) return true;
    if (line.find_first_of("\\/") != std::string::npos) return false;
    // Only wildcards remain that could make a name without separators match.
    return recurse_ ? !platform::ListFilesRecursive(folder_, line).empty()
                    : !platform::ListFolder(folder_, line, platform::ListKind::Files).empty();
  }

  const std::string& folder_;
  const bool recurse_;
  std::vector<std::string> listing_;
  bool listed_ = false;
  std::unordered_map<std::string, std::string> files_;
  std::unordered_map<std::string, bool> names_;
};

}  // namespace

int32_t TFileParser::ParseForIncludes(TextLines& lines, const std::string& folder, std::string_view marker,
                                      bool recurse) {
  int32_t count = 0;
  // With an empty marker every line would be an include line.
  if (marker.empty()) return 0;
  FolderFiles files(folder, recurse);
  size_t i = 0;
  while (i < lines.size()) {
    std::string& line = lines[i];
    // Every pass trims every line; most are trimmed already by an earlier
    // pass, and a copy of each one per pass made repeated includes slow.
    const std::string_view trimmed = TrimmedView(line);
    if (trimmed.size() != line.size()) line = std::string(trimmed);
    if (line.find(marker) == std::string::npos) {
      ++i;
      continue;
    }
    if (!IsPlainIncludeName(line)) {
      if (files.NamesAFile(line))
        WriteLog({"TFileParser.ParseForIncludes", "Include refused, not a plain file name of the folder:", line},
                 LogWarning);
      ++i;
      continue;
    }
    const std::string& file = files.IncludeFile(line);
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
