// The numbered families of option-file keys, and the values the loader derives.
#include "settings/settings_families.h"

namespace tolk {

std::vector<int32_t> CityPop;
std::array<std::array<int32_t, 10>, 21> PopBehaviorMatrix{};
PopBlockMatrix PopNeedsGoodsMatrix{};
PopBlockMatrix PopContentTaxMatrix{};
std::array<std::vector<int32_t>, RulesOfEngagementLevels> roeRetreatWill;
std::array<std::vector<int32_t>, RulesOfEngagementLevels> roeRetreatChance;
std::array<std::vector<int32_t>, RulesOfEngagementLevels> roeCombatCoeffOwn;
std::array<std::vector<int32_t>, RulesOfEngagementLevels> roeCombatCoeffOpp;
// Holds until the loader has looked at MusicDelay, after which it follows that setting.
bool MusicEnabled = true;
int32_t AIAutoTurnsLeft = 0;

void ResetSettingFamilies() {
  CityPop.clear();
  PopBehaviorMatrix = {};
  PopNeedsGoodsMatrix = {};
  PopContentTaxMatrix = {};
  // The list holds pointers, so the real families are emptied and not copies. Only the inner lists
  // are cleared: each family keeps its fixed number of levels, and a level without values is an
  // empty list.
  for (auto* family : {&roeRetreatWill, &roeRetreatChance, &roeCombatCoeffOwn, &roeCombatCoeffOpp})
    for (auto& list : *family) list.clear();
  MusicEnabled = true;
  AIAutoTurnsLeft = 0;
}

}  // namespace tolk
