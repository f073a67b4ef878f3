// The battle engine's entry from the daily step.
#include "battles/battle_engine.h"

#include "core/log.h"
#include "core/not_built.h"

namespace tolk {

TBattleEngine::TBattleEngine(THost* owner) : Owner(owner) {
  if (!owner) WriteLog({"TBattleEngine.Create", "Owner is not a THost"}, LogCritical);
}

bool TBattleEngine::CheckBattles(int32_t /*regionUID*/, int32_t /*day*/, std::vector<TFaction*>& participants) {
  TOLK_NOT_BUILT("TBattleEngine.CheckBattles");
  participants.clear();
  return true;
}

}  // namespace tolk
