// The event-script engine: what the rest of the game calls to run one event of a script file.
#include "script/script_engine.h"

namespace tolk {

std::vector<std::string> ForcedEvents;

TScriptEngine::TScriptEngine(TGameSim* owner) : Owner(owner) {}

TScriptEngine::~TScriptEngine() = default;

void TScriptEngine::SetCurrentRegion(TRegion* region) { SelRegion = region; }

}  // namespace tolk
