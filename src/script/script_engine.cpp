// The event-script engine: what the rest of the game calls to run one event of a script file.
#include "script/script_engine.h"

#include "core/log.h"

namespace tolk {

std::vector<std::string> ForcedEvents;

TScriptEngine::TScriptEngine(TGameSim* owner) : Owner(owner) {
  // An engine without its game can still read and report a script; the
  // handlers that need the game find nothing and say so.
  if (!Owner) WriteLog({"TScriptEngine.Create", "Owner is not a TGameSim"}, LogError);
  // The members start at the pending record's defaults with nothing
  // selected and no GHQ stack, which is what resetting the pending record
  // and the selection would give.
}

TScriptEngine::~TScriptEngine() = default;

void TScriptEngine::SetCurrentRegion(TRegion* region) { SelRegion = region; }

}  // namespace tolk
