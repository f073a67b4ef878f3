// The raising rules' choice of a region in an area: the game's main script engine picks it by its filter words.
#include <cstdint>
#include <string>

#include "factions/faction.h"
#include "game/game_sim.h"
#include "hosting/host_links.h"
#include "map/region.h"
#include "script/script_engine.h"

namespace tolk {
namespace host_links {

namespace {
const TSelectRegInAreaHook* selectRegInAreaHook = nullptr;
}

int32_t ScriptSelectRegInArea(TFaction& faction, int32_t areaUID, const std::string& filter, bool checkLoyalty,
                              bool checkControl) {
  if (selectRegInAreaHook) return (*selectRegInAreaHook)(faction, areaUID, filter, checkLoyalty, checkControl);
  TGameSim* sim = faction.Sim ? faction.Sim : GameSim();
  TScriptEngine* engine = sim ? sim->ScriptEngine.get() : nullptr;
  if (!engine) return -1;
  const TRegion* picked = engine->PickRegionInArea(faction, areaUID, filter, checkLoyalty, checkControl);
  return picked ? picked->UID : -1;
}

void SetSelectRegInAreaHook(const TSelectRegInAreaHook* hook) { selectRegInAreaHook = hook; }

}  // namespace host_links
}  // namespace tolk
