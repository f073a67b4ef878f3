// The battle engine's creation.
#include "battles/battle_engine.h"

#include "core/log.h"
#include "hosting/host.h"
#include "settings/settings.h"

namespace tolk {

TBattleEngine::TBattleEngine(THost* owner) : Owner(owner), Host(owner) {
  // The whole message is the source value: unpadded, so that it is not cut.
  if (!owner) WriteLog({"TBattleEngine.Create, Owner is not the Host"}, LogCritical, ChannelMain, false, false);
  Sim = owner ? owner->Sim : nullptr;
  FirstLogLine = true;
  FullDebugAtCreation = FullDebug ? 1 : 0;
}

}  // namespace tolk
