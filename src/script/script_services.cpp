// The script engine's services for every keyword handler: the report lines and
// their copy on disk, option words and parameters, factions by tag, unit kinds.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "platform/files.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

// The report lines from first on, each ended by CR LF as the game's files are.
std::string ReportBytes(const std::vector<std::string>& lines, size_t first) {
  std::string bytes;
  for (size_t i = first; i < lines.size(); ++i) {
    bytes += lines[i];
    bytes += "\r\n";
  }
  return bytes;
}

// "Line <n>: " and each value after one blank, written into the empty line
// in one piece: sized once, then each text copied where it goes.
template <typename Values>
void WriteReportText(std::string& line, int32_t currentLine, const Values& values) {
  char number[16];
  const char* const numberEnd = std::to_chars(number, number + sizeof number, currentLine).ptr;
  const size_t numberSize = static_cast<size_t>(numberEnd - number);
  constexpr std::string_view Lead = "Line ";
  constexpr std::string_view AfterNumber = ": ";
  size_t size = Lead.size() + numberSize + AfterNumber.size();
  for (const auto& value : values) size += 1 + std::string_view(value).size();
  line.resize(size);
  char* at = line.data();
  std::memcpy(at, Lead.data(), Lead.size());
  at += Lead.size();
  std::memcpy(at, number, numberSize);
  at += numberSize;
  std::memcpy(at, AfterNumber.data(), AfterNumber.size());
  at += AfterNumber.size();
  for (const auto& value : values) {
    const std::string_view text(value);
    *at++ = ' ';
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    at += text.size();
  }
}

}  // namespace

// The line is written in its place at the report's end: no value is a text
// of the report itself, which the new line could move.
void TScriptEngine::ReportLine(std::initializer_list<std::string_view> values) {
  WriteReportText(Report.emplace_back(), CurrentLine, values);
  SaveReportIfMarked();
}

void TScriptEngine::ReportLine(const std::vector<std::string>& values) {
  WriteReportText(Report.emplace_back(), CurrentLine, values);
  SaveReportIfMarked();
}

void TScriptEngine::AddReportLine(std::string line) {
  Report.push_back(std::move(line));
  SaveReportIfMarked();
}

void TScriptEngine::SaveReportIfMarked() {
  // Without the scripts folder (a tool or test that set no paths) there is
  // no report file to keep.
  if (ScriptReportBase.empty() || Report.back().find("=>") == std::string::npos) return;
  // A line with "=>" must be on disk at once, so that a run that breaks off
  // still leaves the report up to its error. Rewriting the whole report for
  // each such line would cost the square of the script's length, so the file
  // is started once and each later save appends only the lines added since.
  const std::string file = ScriptReportBase + std::to_string(Owner ? Owner->CurrentTurn : 0) + ".txt";
  const bool restart = file != ReportFileOnDisk || ReportLinesOnDisk > Report.size();
  if (restart) {
    platform::ForceFolders(ExtractFilePath(file));
    if (!platform::WriteFileReplacing(file, ReportBytes(Report, 0))) {
      WriteLog({"TScriptEngine.ReportLine", "Cannot write the script report:", file}, LogError);
      ReportFileOnDisk.clear();
      ReportLinesOnDisk = 0;
      return;
    }
  } else if (!platform::AppendToFile(file, ReportBytes(Report, ReportLinesOnDisk))) {
    WriteLog({"TScriptEngine.ReportLine", "Cannot write the script report:", file}, LogError);
    ReportFileOnDisk.clear();
    ReportLinesOnDisk = 0;
    return;
  }
  ReportFileOnDisk = file;
  ReportLinesOnDisk = Report.size();
}

std::string TScriptEngine::FindParam(std::string_view name, const TScriptParams& params) {
  // The texts are compared where they stand, without regard to case, as
  // their upper-cased copies would be.
  for (const std::string& piece : params) {
    const std::string_view trimmed = TrimmedView(piece);
    if (ContainsText(trimmed, name)) return std::string(trimmed);
  }
  return {};
}

void TScriptEngine::SplitOptionWords(std::string_view text) {
  for (std::string& word : OptionWords) word.clear();
  size_t wordNumber = 0;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) break;
    const size_t end = std::min(text.find(' ', at), text.size());
    ++wordNumber;
    // Word 1 is the option's own name; words past the last entry are dropped.
    if (wordNumber >= 2 && wordNumber < OptionWords.size()) OptionWords[wordNumber] = text.substr(at, end - at);
    if (wordNumber + 1 >= OptionWords.size()) break;
    at = end;
  }
}

TFaction* TScriptEngine::FindFactionByTag(std::string_view text) const {
  if (!Owner || !Owner->Factions) return nullptr;
  const std::string_view tag = TrimmedView(text);
  for (int32_t i = 0; i < Owner->Factions->Count(); ++i) {
    TFaction* faction = Owner->Factions->GetFaction(i);
    if (faction && SameText(faction->FactionTagView(), tag)) return faction;
  }
  return nullptr;
}

int32_t TScriptEngine::ParseUnitKind(std::string_view text, int32_t& kind) {
  const std::string word = Trim(text);
  if (!TryParseInteger(word, kind)) {
    if (SameText(word, "Land"))
      kind = 0;
    else if (SameText(word, "Nav"))
      kind = 2;
    else
      kind = -1;
  }
  if (kind >= 0 && kind <= 2) return 0;
  ReportLine({"=> SetKind command, failed to recognize this kind: ", std::string(text)});
  return 1;
}

}  // namespace tolk
