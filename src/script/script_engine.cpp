// The event-script engine: what the rest of the game calls to run one event of a script file.
#include "script/script_engine.h"

#include "core/fields.h"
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

TRegion* TScriptEngine::PickRegionInArea(TFaction& faction, int32_t areaUID, const std::string& filter,
                                         bool checkLoyalty, bool checkControl) {
  TFaction* const faction0 = SelFaction;
  TRegion* const region0 = SelRegion;
  // The faction's own pick: what an earlier pick or script left selected must not stand in for it.
  SelFaction = &faction;
  SetCurrentRegion(nullptr);
  SelectRegInArea({IntToText(areaUID), filter}, checkLoyalty, checkControl);
  TRegion* const picked = SelRegion;
  SelFaction = faction0;
  SetCurrentRegion(region0);
  return picked;
}

}  // namespace tolk
