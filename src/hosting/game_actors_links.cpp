// What the game-actor step asks of the region selection of the scripts and of the raising rules, until those are written.
#include "hosting/game_actors_links.h"

#include <string>
#include <vector>

#include "factions/faction.h"
#include "game/game_sim.h"
#include "script/script_engine.h"

namespace tolk::game_actors_links {

namespace {
const TGameActorsLinkHooks* Hooks = nullptr;
}  // namespace

void SetGameActorsLinkHooks(const TGameActorsLinkHooks* hooks) { Hooks = hooks; }

TRegion* DeployRegion(TFaction& faction, const TUnitDef& def) {
  if (Hooks && Hooks->DeployRegion) return Hooks->DeployRegion(faction, def);
  return faction.FindRaiseRegion(def);
}

TRegion* InvestmentRegion(TFaction& faction, int32_t areaUID) {
  if (Hooks && Hooks->InvestmentRegion) return Hooks->InvestmentRegion(faction, areaUID);
  TGameSim* sim = faction.Sim ? faction.Sim : GameSim();
  TScriptEngine* engine = sim ? sim->ScriptEngine.get() : nullptr;
  if (!engine) return nullptr;
  return engine->PickRegionInArea(faction, areaUID, "OwnedCities;NotEnemy", false, false);
}

}  // namespace tolk::game_actors_links
