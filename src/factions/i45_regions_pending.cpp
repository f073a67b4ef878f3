// Faction services that the regional steps call before their own rules exist.
#include <cstdint>

#include "core/not_built.h"
#include "factions/faction.h"

namespace tolk {

void TFaction::CalcVictoryCounts() { TOLK_NOT_BUILT("TFaction.CalcVictoryCounts"); }

int32_t TFaction::CheckVictoryConditions() {
  TOLK_NOT_BUILT("TFaction.CheckVictoryConditions");
  return 0;
}

void TFaction::RegroupArmies() { TOLK_NOT_BUILT("TFaction.RegroupArmies"); }

}  // namespace tolk
