// What the file picker learns of a game file without loading it: whether it is a game file, whether it is played by the computer, and its scenario texts.
#include "game/game_file_probes.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/text_builders.h"
#include "factions/faction.h"
#include "game/game_file_links.h"
#include "game/zip_files.h"
#include "platform/files.h"

namespace tolk {

namespace {

// A header line, empty past the end of the file.
std::string HeaderLine(const TextLines& lines, size_t index) {
  return index < lines.size() ? lines[index] : std::string();
}

// A header integer: trimmed decimal text, 0 for anything else.
int32_t HeaderInteger(const TextLines& lines, size_t index) {
  int32_t value = 0;
  if (!TryParseInteger(Trim(HeaderLine(lines, index)), value)) return 0;
  return value;
}

// The value of the alias of that name (with or without its "$"), or the text itself.
std::string AliasOrText(const TextLines& lines, size_t index) {
  return TFileParser::GetAliasValue(HeaderLine(lines, index), false);
}

// The file's own faction: header line 1, INT32_MIN when it holds no number.
int32_t FileFactionUID(const TextLines& lines) {
  int32_t value = 0;
  if (lines.size() < 2 || !TryParseInteger(Trim(lines[1]), value)) return INT32_MIN;
  return value;
}

}  // namespace

bool IsValidGameFile(std::string_view path) {
  try {
    if (!platform::FileExists(path)) return false;
    // Only a file of at least 100 bytes goes on: is there a byte at offset 99?
    std::string probe;
    if (!platform::ReadFileBytes(path, 99, 1, probe) || probe.empty()) return false;
    TextLines lines;
    if (!LoadGameFileLines(path, lines)) return false;
    return lines.size() > 100;
  } catch (const std::exception& e) {
    // A probe of the file picker: one unreadable file must not end the program.
    WriteLog({"TGameSim.IsValidGameFile", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

bool IsAiFile(std::string_view path) {
  bool result = true;
  try {
    if (!platform::FileExists(path)) return result;
    TextLines lines;
    if (!LoadGameFileLines(path, lines)) return result;
    const int32_t factionUID = FileFactionUID(lines);
    TextLines block;
    int32_t cursor = 0;
    while (TFileParser::ReadNextRecord(lines, "{Faction}", false, block, cursor, "{/Faction}")) {
      if (GetBlockUID(block) == factionUID) {
        result = GetBlockAILevel(block) != 0;
        break;
      }
    }
  } catch (const std::exception& e) {
    WriteLog({"TGameSim.IsAiFile", "Exception caught:", e.what()}, LogError);
  }
  return result;
}

void ReadScenInfos(std::string_view path, TScenInfos& infos) {
  infos.DisplayName.clear();
  if (!platform::FileExists(path)) return;
  TextLines lines;
  if (!LoadGameFileLines(path, lines)) return;
  infos.DisplayName = AliasOrText(lines, 5);
  infos.Description = AliasOrText(lines, 6);
  infos.Side1 = HeaderLine(lines, 7);
  infos.Side2 = HeaderLine(lines, 8);
  const int32_t currentTurn = HeaderInteger(lines, 2);
  const int32_t lastTurn = HeaderInteger(lines, 3);
  // Two damaged turn lines far apart give the nearest 32-bit count, not a wrapped one.
  infos.TurnsLeft = static_cast<int32_t>(
      std::clamp<int64_t>(static_cast<int64_t>(lastTurn) - currentTurn, INT32_MIN, INT32_MAX));
  infos.CurrentTurn = currentTurn;
  infos.StartTurn = HeaderInteger(lines, 18);
  GameSetTurnsPerYear(HeaderInteger(lines, 17));
  infos.CurrentDate = TurnToDateText(currentTurn, false);
  infos.LastDate = TurnToDateText(lastTurn, false);
  infos.Favored = AliasOrText(lines, 10);
  infos.Side1Name = AliasOrText(lines, 13);
  infos.Side2Name = AliasOrText(lines, 14);
}

}  // namespace tolk
