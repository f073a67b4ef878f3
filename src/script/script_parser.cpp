// The parser of event scripts: includes, the dumps, aliases, the run of every
// line through the dispatcher, the refresh after a main run and the report.
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_parser.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/dates.h"
#include "core/digit_count_up.h"
#include "core/log.h"
#include "core/strings.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "map/region_common.h"
#include "platform/files.h"
#include "script/script_engine.h"
#include "forces/group.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr std::string_view ReportStart = "--------------START OF SCRIPT----------------";
constexpr std::string_view ReportSeparator = "------------------------------";
constexpr std::string_view ReportEnd = "--------------END OF SCRIPT----------------";
// The extensions that make a line an include line.
constexpr std::string_view EventsFileMarker = ".sct";
constexpr std::string_view IncludeFileMarker = ".inc";

// Marks the engine as parsing for as long as the run lasts, whatever ends it.
class ParsingScope {
 public:
  explicit ParsingScope(bool& parsing) : parsing_(parsing) { parsing_ = true; }
  ~ParsingScope() { parsing_ = false; }
  ParsingScope(const ParsingScope&) = delete;
  ParsingScope& operator=(const ParsingScope&) = delete;

 private:
  bool& parsing_;
};

std::string WithLineEnds(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

bool WriteLinesTo(const std::string& file, const std::vector<std::string>& lines) {
  platform::ForceFolders(ExtractFilePath(file));
  return platform::WriteFileReplacing(file, WithLineEnds(lines));
}

// The numbered copy of the script: the index on six digits at least, a
// blank, the line. The file's text is written straight, with no numbered copy
// of each line; the index is counted up in its digits from line to line.
void WriteDump(const std::string& file, const std::vector<std::string>& lines) {
  constexpr size_t IndexDigits = 6;
  size_t size = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    size_t digits = IndexDigits;
    for (size_t rest = i / 1000000; rest > 0; rest /= 10) ++digits;
    size += digits + 1 + lines[i].size() + 2;
  }
  std::string bytes(size, '\0');
  char* at = bytes.data();
  // The digits of the index, most significant first: "000000" and up.
  char index[24];
  size_t indexSize = IndexDigits;
  std::memset(index, '0', indexSize);
  for (const std::string& line : lines) {
    std::memcpy(at, index, indexSize);
    at += indexSize;
    *at++ = ' ';
    if (!line.empty()) std::memcpy(at, line.data(), line.size());
    at += line.size();
    *at++ = '\r';
    *at++ = '\n';
    // The next index: a carry past the first digit puts a "1" in front.
    if (!CountUpDigits(index, indexSize)) {
      std::memmove(index + 1, index, indexSize);
      index[0] = '1';
      ++indexSize;
    }
  }
  platform::ForceFolders(ExtractFilePath(file));
  if (!platform::WriteFileReplacing(file, bytes))
    WriteLog({"TScriptEngine.Parse", "Cannot write the script dump:", file}, LogError);
}

// Events files may include events files (searched in the Events folder's
// subfolders too) and include files (of the Includes folder only); each
// included file may include more. Each pass goes on after a file it put in
// rather than from the top, and stops at the include limit; a file that
// includes itself through the other kind of include would still give each
// round one include more, so the rounds are bounded by the same limit.
void ExpandIncludes(std::vector<std::string>& lines) {
  for (int32_t round = 0;; ++round) {
    if (round >= TFileParser::incMaxNumber) {
      WriteLog({"TScriptEngine.Parse", "Includes still found after", round,
                "rounds; the script's includes refer to each other, the last ones are left in place"},
               LogError);
      return;
    }
    const int32_t events = TFileParser::ParseForIncludes(lines, EventsFolder, EventsFileMarker, true);
    if (events >= TFileParser::incMaxNumber) return;
    const int32_t includes = TFileParser::ParseForIncludes(lines, IncludesFolder, IncludeFileMarker, false);
    if (includes >= TFileParser::incMaxNumber) return;
    if (events == 0 && includes == 0) return;
  }
}

// The key of a script line: the trimmed text before its first "=" (at eq),
// or the whole trimmed line when that is empty.
std::string_view LineKey(std::string_view line, size_t eq) {
  if (eq != std::string_view::npos) {
    const std::string_view key = TrimmedView(line.substr(0, eq));
    if (!key.empty()) return key;
  }
  return TrimmedView(line);
}

// Comments, block tags and the script's own name are no keyword lines and
// are passed over without a word.
bool IsSkippedKey(std::string_view key) {
  if (key.empty()) return true;
  const char first = key.front();
  if (first == '#' || first == '(' || first == '/' || first == '{') return true;
  return key == "NULL" || SameText(key, "SCRIPTNAME");
}

// A line that names a file to include but was not taken because it is no
// plain file name of the Events or Includes folders: a path, "..", a drive
// or a wildcard would let a script read any file of the machine.
bool IsRefusedInclude(const std::string& line) {
  if (line.find('=') != std::string::npos) return false;
  if (line.find(EventsFileMarker) == std::string::npos && line.find(IncludeFileMarker) == std::string::npos)
    return false;
  if (line.compare(0, 2, "//") == 0 || line.front() == '#') return false;
  return !IsSafeFileName(line) || line.find_first_of("*?") != std::string::npos;
}

// The main run's report is kept per turn; any other path is used as given.
std::string ReportFileOf(const std::string& reportPath, const TGameSim* game) {
  if (!SameText(ExtractFileName(reportPath), "ScriptReport")) return reportPath;
  return reportPath + std::to_string(game ? game->CurrentTurn : 0) + ".txt";
}

}  // namespace

bool TScriptEngine::AllowsAliases(std::string_view line) {
  // Sub-unit selections name their sub-units with "$" texts of their own.
  // "SelectSubUnits" holds "SelectSubUnit": one search finds both.
  return line.find("SelectSubUnit") == std::string_view::npos;
}

int32_t TScriptEngine::Parse(const std::string& reportPath) {
  const bool triggered = TriggeredRun;
  ParsingScope parsing(Parsing);
  Report.clear();
  ReportFileOnDisk.clear();
  ReportLinesOnDisk = 0;
  int32_t errors = 0;
  if (!ScriptLines.empty()) {
    // The line is copied, not viewed: a handler may change the script's
    // lines while its own line is still needed for the log. One buffer
    // serves every line, and the key is a view of it.
    std::string line;
    std::string_view key;
    try {
      if (!triggered) WriteDump(ScriptPreParseFile, ScriptLines);
      ExpandIncludes(ScriptLines);
      if (!triggered) WriteDump(ScriptPostParseFile, ScriptLines);
      ScriptTurn = !sysScriptForceTurn.empty() ? DateToTurn(sysScriptForceTurn) : (Owner ? Owner->CurrentTurn : 0);
      {
        // A blank inside a script value is part of the alias name.
        AliasNameBlanksScope blanks(true);
        // A line without the marker names no alias: it is passed over with
        // one byte search, as the replacement would pass it over.
        static_assert(std::string_view(TFileParser::AliasMarker).size() == 1, "the alias marker is one byte");
        for (std::string& line : ScriptLines)
          if (line.find(TFileParser::AliasMarker[0]) != std::string::npos && AllowsAliases(line))
            TFileParser::ReplaceAliases(line, TFileParser::AliasMarker);
      }
      if (Language == 4 || Language == 6)
        for (std::string& line : ScriptLines) line = StripAccents(line);
      LastGHQGroup = nullptr;
      ResetPendingObject(!triggered);
      const size_t count = ScriptLines.size();
      for (size_t j = 0; j < count; ++j) {
        // The count is taken once; a handler that shortened the script ends
        // the run rather than read past its end.
        if (j >= ScriptLines.size()) break;
        CurrentLine = static_cast<int32_t>(j);
        if (j % 1000 == 0 && Owner) Owner->ProgressTick();
        line.clear();
        line.append(TrimmedView(ScriptLines[j]));
        const size_t eq = line.find('=');
        key = LineKey(line, eq);
        // No keyword holds a "=": a keyword line with one starts with its
        // key, and its value is what follows the key and the "=".
        const std::string_view value =
            eq == std::string::npos ? std::string_view() : TFileParser::ValueAfterKey(line, key.size());
        int32_t lineErrors = 0;
        if (ExecuteIfKeyword(key, value, lineErrors)) {
          errors += lineErrors;
          if (FullDebug && lineErrors > 0)
            WriteLog({"FullDebug: Script Engine Error(s), while parsing line", CurrentLine, line}, LogError, ChannelMain,
                     false, false);
        } else if (IsRefusedInclude(line)) {
          Report.push_back("=> Include refused at line " + std::to_string(j) + " " + line +
                           " : only a file of the Events or Includes folders can be included");
          WriteLog({"TScriptEngine.Parse", "Include refused, not a plain file name:", line}, LogWarning);
        } else if (!IsSkippedKey(key)) {
          Report.push_back("=> Unknown keyword at line " + std::to_string(j) + " " + std::string(key));
          WriteLog({"FullDebug: Script Engine, while parsing line", CurrentLine, "Unknown Keyword: ", key});
        }
      }
      if (!triggered) FinalizeParsing();
      if (LegitOwnersDirty) {
        if (Owner && Owner->RegionCmns) Owner->RegionCmns->InitLegitOwners();
        LegitOwnersDirty = false;
      }
      if (errors > 0) WriteLog({"Errors found in script:", errors, " Check", reportPath}, LogError);
    } catch (const std::exception& e) {
      // A script never ends the turn: the report of the lines before is kept.
      WriteLog({"TScriptEngine.Parse", "Exception caught:", e.what(), "while parsing line", CurrentLine, ":", key},
               LogError);
    }
  }
  int32_t warnings = 0;
  const std::string errorLine = "Error(s) found: " + std::to_string(errors);
  std::vector<std::string> framed;
  framed.reserve(Report.size() + 6);
  framed.push_back(errors > 0 ? errorLine : std::string("No error in this script"));
  framed.emplace_back(ReportStart);
  for (std::string& line : Report) framed.push_back(std::move(line));
  framed.emplace_back(ReportSeparator);
  framed.push_back(errorLine);
  // "[" has no case: a line without one holds no warning mark, and most
  // report lines are passed over with a single byte search.
  for (const std::string& line : framed)
    if (line.find('[') != std::string::npos && ContainsText(line, "[WARNING]")) ++warnings;
  framed.push_back("Warning(s) found: " + std::to_string(warnings));
  framed.emplace_back(ReportEnd);
  Report = std::move(framed);
  if (!reportPath.empty()) {
    const std::string file = ReportFileOf(reportPath, Owner);
    if (WriteLinesTo(file, Report)) {
      ReportFileOnDisk = file;
      ReportLinesOnDisk = Report.size();
    } else {
      WriteLog({"TScriptEngine.Parse", "Cannot write the script report:", file}, LogError);
    }
  }
  return errors;
}

void TScriptEngine::FinalizeParsing() {
  if (!Owner) return;
  std::string step;
  try {
    if (Owner->Factions) {
      for (int32_t i = 0; i < Owner->Factions->Count(); ++i) {
        step = "Faction " + std::to_string(i);
        TFaction* faction = Owner->Factions->GetFaction(i);
        if (!faction) continue;
        if (faction->Regions) faction->Regions->Refresh();
        faction->RefreshEconomy();
        faction->RecountStructures();
        for (TGroup* group : faction->Groups())
          if (group && group->NeedsRecalc) {
            group->Update(4);
            group->NeedsRecalc = false;
          }
      }
    }
    step = "Colonial Update";
    if (TColonialModule* module = GameColonialModule()) module->UpdateColonialStatus(-1, false);
    step = "Regions Update";
    Owner->CalcRegionCommons(RegionCommonsFull);
  } catch (const std::exception& e) {
    WriteLog({"TScriptEngine.FinalizeParsing", "Exception caught:", e.what(), "DebugStep:", step}, LogError);
  }
}

}  // namespace tolk
