// Program-wide settings read from the option files.
#pragma once
#include <cstdint>
#include <string>

namespace tolk {

extern bool FullDebug;              // "FullDebug": full-debug mode of the logger and the checks
extern int32_t YearFirstTurn;       // "YearFirstTurn": the year of turn 1
extern int32_t Language;            // "Language": the text column, 0 English, 1 French, 2 Spanish, 3 German
extern int32_t MultipleAliasCheck;  // "MultipleAliasCheck": 1 logs aliases defined twice
extern std::string GameAcronym;     // "GameAcronym": the short name in the version caption
extern std::string GameVersion;     // "GameVersion": the version in the version caption

}  // namespace tolk
