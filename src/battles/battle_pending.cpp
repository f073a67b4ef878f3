// Battle rules not written yet: each logs its marker once and answers neutrally.
#include "battles/battle_engine.h"
#include "core/not_built.h"

namespace tolk {

bool TBattleEngine::MakeDamage(TSubUnit* /*attacker*/, TSubUnit* /*receiver*/, int32_t /*range*/, int32_t /*round*/,
                               const TTerrainDef* /*terrain*/, int32_t /*weather*/, TStructure* /*structure*/,
                               int32_t /*garrisonStrength*/) {
  TOLK_NOT_BUILT("TBattleEngine.MakeDamage");
  return true;
}

}  // namespace tolk
