// Localized strings: the LocalStrings files in the chosen language, the tips, the turn names and text lookup.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolk {

// The number of tips; Tips is sized from it once, when loading starts.
extern int32_t TipCount;
// The tips shown while a turn is processed, from the keys "strTip_0_" + index.
extern std::vector<std::string> Tips;
// The names of the turns within a year, from "strTurn" + turns per year + "_" + index.
constexpr int MaxTurnsPerYear = 48;
extern std::array<std::string, MaxTurnsPerYear> TurnNames;
// Game acronym and version, shown, logged and written as a header line of game files.
extern std::string VersionCaption;
// The LocalStrings file being read; after loading, the last one listed.
extern std::string LocalStringsFile;

// Reads every LocalStrings file of the Settings folder, in listing order,
// into the key globals, the tips and the turn names; adds each file's
// GAMESTRINGS aliases; builds VersionCaption. Called once at start-up.
void LoadLocalStrings();
// Brings LocalStringsFile into the parser's cache (which replaces aliases as
// it loads; a file already cached is not read again) and gives its lines
// rewritten for the chosen language, "key=text" for every record: the lines
// the keys are then read from. nullptr when the file cannot be loaded.
const std::vector<std::string>* PrepareLocalFile();
// Sets TurnsPerYear to 12 unless it is 4, 12, 24, 36 or 48, then rereads the
// turn names of that many turns from LocalStringsFile (later entries stay).
void LoadTurnNames();

// The text of a key (a leading "$" and case are ignored); else the value of
// an alias of that name; else the key itself.
std::string Localize(std::string_view key);
// Fills the template's placeholders one value at a time, each in the first
// placeholder left (which a value may itself have brought in); surplus
// values are dropped.
std::string FormatLocal(std::string_view templateText, const std::vector<std::string>& values,
                        char placeholder = '\xA4');

// One row of the key table: an ordinary key and the global it fills, or the
// place where one of the two numbered families is read.
enum class LocalStringRowKind : uint8_t { Key, Tips, TurnNames };
struct LocalStringRow {
  const char* Key;
  std::string* Target;
  LocalStringRowKind Kind;
};
// The key table in reading order (generated from the key list).
std::span<const LocalStringRow> LocalStringTable();

// Back to the state of a fresh process (for tests): every key global, Tips,
// TurnNames, VersionCaption and LocalStringsFile empty, TipCount 31.
void ResetLocalStrings();

}  // namespace tolk
