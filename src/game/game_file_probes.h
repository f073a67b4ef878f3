// What the file picker learns of a game file without loading it: whether it is a game file, whether it is played by the computer, and its scenario texts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tolk {

// What the file picker shows of a game file (header lines of the game file).
struct TScenInfos {
  std::string DisplayName;  // line 5, resolved as an alias
  std::string Description;  // line 6, resolved as an alias
  std::string Side1;        // line 7 as it stands
  std::string Side2;        // line 8 as it stands
  int32_t TurnsLeft = 0;    // line 3 minus line 2
  int32_t CurrentTurn = 0;  // line 2
  int32_t StartTurn = 0;    // line 18
  std::string CurrentDate;  // the date text of line 2
  std::string LastDate;     // the date text of line 3
  std::string Favored;      // line 10, resolved as an alias
  std::string Side1Name;    // line 13, resolved as an alias
  std::string Side2Name;    // line 14, resolved as an alias
};

// True for a file of more than 99 bytes (an archive measured as it is on
// disk) whose lines, taken out of the archive when it is one, are more than
// 100. Never raises: anything that goes wrong gives false.
bool IsValidGameFile(std::string_view path);
// True unless the file's first {Faction} block of the file's own faction
// (header line 1) has an AI level of 0. A missing file, or one without that
// block, counts as played by the computer.
bool IsAiFile(std::string_view path);
// Fills the record from the file's header. DisplayName is emptied first;
// nothing else changes when the file is missing. Sets the game's turns per
// year from line 17 before the date texts are made, so the picker leaves
// the calendar of the last file it read.
void ReadScenInfos(std::string_view path, TScenInfos& infos);

}  // namespace tolk
