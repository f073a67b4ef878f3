// Faction services that the regional steps call before their own rules exist.
#include <cstdint>

#include "core/not_built.h"
#include "factions/faction.h"

namespace tolk {

void TFaction::GetRevoltersInfos(int32_t& revolterUID, int32_t& cityRaiseChance, int32_t& dismissChance,
                                 int32_t& convertChance) const {
  TOLK_NOT_BUILT("TFaction.GetRevoltersInfos");
  revolterUID = -1;
  cityRaiseChance = dismissChance = convertChance = 0;
}

void TFaction::RegroupArmies() { TOLK_NOT_BUILT("TFaction.RegroupArmies"); }

void TFaction::CalcBlockadeLevel() { TOLK_NOT_BUILT("TFaction.CalcBlockadeLevel"); }

}  // namespace tolk
