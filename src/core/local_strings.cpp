// Localized strings: the LocalStrings files in the chosen language, the tips, the turn names and text lookup.
#include "core/local_strings.h"

#include <algorithm>
#include <climits>

#include "core/dates.h"
#include "core/fields.h"
#include "core/file_parser.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/local_string_keys.h"
#include "core/log.h"
#include "core/strings.h"
#include "settings/settings.h"

namespace tolk {

int32_t TipCount = 31;
std::vector<std::string> Tips;
std::array<std::string, MaxTurnsPerYear> TurnNames;
std::string VersionCaption;
std::string LocalStringsFile;

namespace {

constexpr int32_t StartTipCount = 31;
constexpr const char* TipPrefix = "strTip_0_";
constexpr const char* TurnPrefix = "strTurn";
constexpr const char* GameStringsMark = "GAMESTRINGS";
constexpr const char* VersionWhenUnset = "1.03  release candidate 2";
constexpr const char* VersionUpdWhenUnset = "0.7.5.0";
constexpr std::string_view NotFound = "@@@NOTFOUND@@@";

// LocalStringsFile as the parser loaded it (aliases replaced), rewritten for
// the language, and the first line of each key. The parser's own cache keeps
// the file as loaded; its key index knows nothing of the rewritten lines.
std::vector<std::string> PreparedLines;

// The first prepared line of each key, as the parser finds a key; the
// prepared lines are not changed while the index is in use, and emptying them
// empties it.
TLineKeyIndex PreparedKeyLines;

// What the prepared lines were made from: while the parser holds the same
// lines of the same file and the language is the same, making them again
// would give them again (a file's keys and its turn names are read from
// one preparation).
struct PreparedSource {
  bool Valid = false;
  std::string File;
  uint64_t ParserVersion = 0;
  int64_t LanguageNumber = 0;
};
PreparedSource PreparedFrom;

void ForgetPreparedLines() {
  PreparedLines.clear();
  PreparedKeyLines.Clear();
  PreparedFrom.Valid = false;
}

// Field 1 is the key and field 2 the text of language 0, so language L is
// field L + 2. A language number far out of range gives a field past the
// last (an empty text) instead of an overflowing field number.
int LanguageField() {
  const int64_t field = static_cast<int64_t>(Language) + 2;
  return static_cast<int>(std::clamp<int64_t>(field, INT_MIN, INT_MAX));
}

// Field 1 (the key) and field n (from 1) of a record, empty columns not
// counted (as GetField's word mode counts them), as views of the record,
// found in one pass; a field past the last is empty.
void RecordKeyAndField(std::string_view record, int n, std::string_view& key, std::string_view& field) {
  key = {};
  field = {};
  int k = 0;
  for (size_t p = 0; p < record.size();) {
    while (p < record.size() && record[p] == ';') ++p;
    if (p == record.size()) break;
    size_t end = record.find(';', p);
    if (end == std::string_view::npos) end = record.size();
    ++k;
    // The field lies within the record: its view needs no bounds check.
    const std::string_view found(record.data() + p, end - p);
    if (k == 1) key = found;
    if (k == n) field = found;
    if (k >= 1 && k >= n) return;
    p = end;
  }
}

// A record becomes the parser's "key=text" line for the chosen language.
// Empty columns do not count (word mode), so the next filled one moves up.
// Each line is made once, from the loaded line, into its place in `lines`.
void RewriteForLanguage(const std::vector<std::string>& loaded, std::vector<std::string>& lines) {
  const int field = LanguageField();
  lines.resize(loaded.size());
  for (size_t i = 0; i < loaded.size(); ++i) {
    const std::string& line = loaded[i];
    std::string& prepared = lines[i];
    if (line.find(';') == std::string::npos) {
      prepared = line;
      continue;
    }
    std::string_view key, text;
    RecordKeyAndField(line, field, key, text);
    prepared.clear();
    prepared.reserve(key.size() + 1 + text.size());
    prepared.append(key).append(1, '=').append(text);
  }
}

// The GAMESTRINGS section runs from the line after the first one holding
// the mark to the end of the file; each record there defines an alias.
void AddGameStrings(const std::vector<std::string>& lines) {
  size_t mark = 0;
  while (mark < lines.size() && lines[mark].find(GameStringsMark) == std::string::npos) ++mark;
  if (mark == lines.size()) return;
  // Lines no longer than the language number + 4 are too short to be a
  // record and are passed over without a word.
  const int64_t shortest = static_cast<int64_t>(Language) + 4;
  for (size_t i = mark + 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line.find("//") != std::string::npos || static_cast<int64_t>(line.size()) <= shortest)
      continue;
    const size_t equals = line.find('=');
    const std::string_view text = line;
    const std::string_view name =
        equals == std::string::npos ? std::string_view() : TrimmedView(std::string_view(line.data(), equals));
    const std::string_view value =
        equals == std::string::npos ? text : std::string_view(line.data() + equals + 1, line.size() - equals - 1);
    if (name.size() > 3) {
      TFileParser::AddAlias(name, value);
    } else {
      // A name defined as an alias earlier was already replaced by its value while loading.
      WriteLog({"ULocalize.LoadLocalStrings:", "Alias too short at line", static_cast<int64_t>(i),
                "need at least 3 chars (ignored):", name, value, "in file:", LocalStringsFile,
                "Can be a key parsed in alias itself! ($Cavalry = Cavalerie would be 3 = Cavalerie ..."},
               LogWarning, ChannelMain);
    }
  }
}

void IndexPreparedLines() { PreparedKeyLines.Build(PreparedLines); }

// One key read as the parser reads a parse variable: an unforced read leaves
// a text that an earlier file gave; a key found gives its text (what follows
// the key, without the blanks, "=" signs and tabs that lead it) and is
// registered as a parse variable; a key not found leaves the target as it was.
void ReadLocalKey(std::string_view key, bool forced, std::string& target) {
  if (!forced && !target.empty()) return;
  const int32_t found = PreparedKeyLines.Find(PreparedLines, key);
  if (found < 0) return;
  // The value is taken from the line as a view and copied once, into the
  // target; a value that reads as the not-found mark is taken for none. The
  // line found has the key as its key part, which starts the line trimmed
  // (a key found is trimmed itself): the value is what follows that.
  std::string_view value =
      TFileParser::ValueAfterKey(TrimmedView(PreparedLines[static_cast<size_t>(found)]), key.size());
  if (value == NotFound) return;
  value.remove_prefix(std::min(value.find_first_not_of(" =\t"), value.size()));
  target.assign(value);
  TFileParser::AddParseVar(key, target);
}

void ReadTips() {
  const size_t count = std::min(Tips.size(), static_cast<size_t>(std::max<int32_t>(TipCount, 0)));
  for (size_t i = 0; i < count; ++i) ReadLocalKey(TipPrefix + std::to_string(i), true, Tips[i]);
}

// Ordinary keys keep the text of the first file that has them; the two
// families are forced, so the last file that has them wins.
void ReadKeyTable() {
  for (const LocalStringRow& row : LocalStringTable()) {
    switch (row.Kind) {
      case LocalStringRowKind::Key:
        ReadLocalKey(row.Key ? std::string_view(row.Key) : std::string_view(), false, *row.Target);
        break;
      case LocalStringRowKind::Tips:
        ReadTips();
        break;
      case LocalStringRowKind::TurnNames:
        LoadTurnNames();
        break;
    }
  }
}

void ReadOneFile(const std::string& file) {
  LocalStringsFile = file;
  const std::vector<std::string>* lines = PrepareLocalFile();
  // A file that could not be loaded (the parser has logged it) adds nothing:
  // the keys keep what earlier files gave them.
  if (!lines) return;
  AddGameStrings(*lines);
  ReadKeyTable();
}

void FinishLoading() {
  VersionCaption = GameAcronym + " " + (GameVersion.empty() ? std::string(VersionWhenUnset) : GameVersion);
  if (strVersionUpd.empty()) strVersionUpd = VersionUpdWhenUnset;
  ReplaceChar(strMailSend, '\xA7', '\r');
}

}  // namespace

void LoadLocalStrings() {
  Tips.assign(static_cast<size_t>(std::max<int32_t>(TipCount, 0)), std::string());
  const std::vector<std::string> files = FindFiles(LocalStringsMask, false);
  auto logLoaded = [] { WriteLog({"System local strings loaded from", LocalStringsFile}, LogReporting, ChannelMain); };
  try {
    if (files.empty())
      WriteLog({"ULocalize.LoadLocalStrings, file not found:", LocalStringsMask}, LogCritical, ChannelMain);
    for (const std::string& file : files) ReadOneFile(file);
  } catch (...) {
    logLoaded();
    throw;
  }
  logLoaded();
  if (!files.empty()) FinishLoading();
}

const std::vector<std::string>* PrepareLocalFile() {
  if (LocalStringsFile.empty()) {
    ForgetPreparedLines();
    return nullptr;
  }
  // A file already cached is not read again; another file in the cache means
  // LocalStringsFile is loaded anew, with the aliases known now.
  {
    // The GAMESTRINGS names are definitions: that they are not aliases yet is no fault.
    UnknownAliasReportsOff definitions;
    TFileParser::PreLoad(LocalStringsFile);
  }
  // A file that could not be loaded has been logged by the parser; it gives
  // no lines rather than those of whatever file the cache held before.
  if (TFileParser::CachedFileName() != LocalStringsFile) {
    ForgetPreparedLines();
    return nullptr;
  }
  if (PreparedFrom.Valid && PreparedFrom.File == LocalStringsFile &&
      PreparedFrom.ParserVersion == TFileParser::CacheVersion() && PreparedFrom.LanguageNumber == Language)
    return &PreparedLines;
  ForgetPreparedLines();
  RewriteForLanguage(TFileParser::CachedLines(), PreparedLines);
  IndexPreparedLines();
  PreparedFrom = PreparedSource{true, LocalStringsFile, TFileParser::CacheVersion(), Language};
  return &PreparedLines;
}

void LoadTurnNames() {
  const std::vector<std::string>* lines = PrepareLocalFile();
  // 36 is a calendar scenarios may choose: taking it for 12 would give a year of 36 turns the names and the
  // length of a 12-turn year.
  if (TurnsPerYear != 4 && TurnsPerYear != 12 && TurnsPerYear != 24 && TurnsPerYear != 36 && TurnsPerYear != 48)
    TurnsPerYear = 12;
  if (!lines) return;
  const int count = std::min(MaxTurnsPerYear, static_cast<int>(TurnsPerYear));
  const std::string prefix = TurnPrefix + std::to_string(TurnsPerYear) + "_";
  for (int i = 0; i < count; ++i) ReadLocalKey(prefix + std::to_string(i), true, TurnNames[i]);
}

std::string Localize(std::string_view key) {
  // "$" alone names nothing, and the tables take no empty name.
  if (key.empty() || key == TFileParser::AliasMarker) return std::string(key);
  std::string text = TFileParser::GetParseVarValue(key, false);
  if (text.find('$') == std::string::npos) return text;
  std::string alias = TFileParser::GetAliasValue(text, true);
  if (!alias.empty()) text = std::move(alias);
  if (text.find('$') == std::string::npos) return text;
  return std::string(key);
}

std::string FormatLocal(std::string_view templateText, const std::vector<std::string>& values, char placeholder) {
  std::string text(templateText);
  for (const std::string& value : values) {
    const size_t at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, 1, value);
  }
  return text;
}

void ResetLocalStrings() {
  for (const LocalStringRow& row : LocalStringTable())
    if (row.Target) row.Target->clear();
  TipCount = StartTipCount;
  Tips.clear();
  for (std::string& name : TurnNames) name.clear();
  VersionCaption.clear();
  LocalStringsFile.clear();
  ForgetPreparedLines();
}

}  // namespace tolk
