// Calls of the regional decisions into faction rules of other families that are not written yet: each answers as a faction without that rule would.
#include <string>

#include "core/not_built.h"
#include "factions/faction.h"

namespace tolk {

bool TFaction::IsAdvRevoltUnderway() const {
  TOLK_NOT_BUILT("TAdvRevolts.Underway");
  return false;
}

int32_t TFaction::CheckBuildStructure(int32_t /*regionUID*/, TStructure* /*structure*/, bool /*alreadyCounted*/,
                                      bool /*strict*/, const TStrucDef* /*def*/) {
  TOLK_NOT_BUILT("TFaction.CheckBuildStructure");
  return 0;
}

TStructure* TFaction::CreateStructure(int32_t /*defUID*/, int32_t /*regionUID*/, const std::string& /*name*/,
                                      bool /*applyBuiltEffects*/, bool /*checkFirst*/, int32_t /*completionPercent*/,
                                      int32_t /*level*/) {
  TOLK_NOT_BUILT("TFaction.CreateStructure");
  return nullptr;
}

}  // namespace tolk
