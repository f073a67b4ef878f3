// The calls the supply, experience and loss rules of forces make into the weather, the factions and the game.
#include "forces/supply_links.h"

#include "core/not_built.h"
#include "factions/faction.h"
#include "forces/models.h"
#include "hosting/host.h"
#include "hosting/weather.h"
#include "game/game_sim.h"
#include "map/faction_links.h"
#include "map/region_common.h"

namespace tolk {

int32_t RegionWeatherHarshness(int32_t regionUID) {
  const TWeather* weather = GameWeather();
  return weather ? weather->GetRegionHarshness(regionUID) : 0;
}

int32_t GameCurrentTurn() { return GameSim() ? GameSim()->CurrentTurn : 0; }

TAssetsRec FactionModelCost(const TFaction& faction, const TModel& model) {
  TAssetsRec cost;
  // The faction writes the cost into the record passed to it, and that filled record is what the
  // caller gets.
  faction.GetModelCost(model, cost);
  return cost;
}

bool RegionSupplyPillaged(int32_t regionUID) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  const TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  // Only a Forage of exactly 1 counts as pillaged; 0, 2 or a region without a shared record all
  // answer false.
  return common && common->Forage == 1;
}

int32_t HostCurrentDay() {
  const THost* host = GameHost();
  return host ? host->CurrentDay : 0;
}

uint8_t FactionLossKind(const TFaction& faction) { return faction.LossCause; }

// Points at a member of the faction itself, so the result is not nil and must not outlive the
// faction.
TLossList* FactionLosses(TFaction& faction) { return &faction.Losses; }

// The game keeps ownership; nil also comes back while a running game holds no list.
TMapAleas* GameMapHazards() { return GameSim() ? GameSim()->ActiveMapAleas.get() : nullptr; }

}  // namespace tolk
