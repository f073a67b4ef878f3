// The numbered families of option-file keys, and the values the loader derives.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace tolk {

// "CityPop" 1 .. stcCityMaxLevel: city population per level; entry 0 is never loaded.
extern std::vector<int32_t> CityPop;
// "PopBehaviorMatrix" 0 .. 20: 21 rows of 10 values.
extern std::array<std::array<int32_t, 10>, 21> PopBehaviorMatrix;
// "PopNeedsGoodsMatrix" and "PopContentTaxMatrix" 0 .. 5: 6 blocks of 3 rows of 6 values.
using PopBlockMatrix = std::array<std::array<std::array<int32_t, 6>, 3>, 6>;
extern PopBlockMatrix PopNeedsGoodsMatrix;
extern PopBlockMatrix PopContentTaxMatrix;
// The rules-of-engagement lists, per level 0 .. 7: one value per combat round.
constexpr int RulesOfEngagementLevels = 8;
extern std::array<std::vector<int32_t>, RulesOfEngagementLevels> roeRetreatWill;
extern std::array<std::vector<int32_t>, RulesOfEngagementLevels> roeRetreatChance;
extern std::array<std::vector<int32_t>, RulesOfEngagementLevels> roeCombatCoeffOwn;
extern std::array<std::vector<int32_t>, RulesOfEngagementLevels> roeCombatCoeffOpp;
// (AIAffinity and SpecOrder live with the global paths, which preset them.)

// Set by the loader, not by the option files.
extern bool MusicEnabled;         // MusicDelay is not 0
extern int32_t AIAutoTurnsLeft;   // the automatic turns still to play, from aiAutoTurn

// Every family and derived value back to its start value (program start, and tests).
void ResetSettingFamilies();

}  // namespace tolk
