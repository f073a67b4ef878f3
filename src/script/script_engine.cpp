// The event-script engine: what the rest of the game calls to run one event of a script file.
#include "script/script_engine.h"

#include "core/not_built.h"

namespace tolk {

std::vector<std::string> ForcedEvents;

TScriptEngine::TScriptEngine(TGameSim* owner) : Owner(owner) {}

void TScriptEngine::SetCurrentRegion(TRegion* region) { CurrentRegion = region; }

void TScriptEngine::TriggerEvent(const std::string& /*scriptFile*/, const std::string& /*eventName*/,
                                 const std::vector<std::string>& /*tagList*/,
                                 const std::vector<std::string>& /*replaceList*/, const std::string& /*reportName*/) {
  TOLK_NOT_BUILT("TScriptEngine.TriggerEvent");
}

void TScriptEngine::FinalizeParsing() { TOLK_NOT_BUILT("TScriptEngine.FinalizeParsing"); }

}  // namespace tolk
