// The computer opponent's harbour regions: a land theatre's best harbour, the harbour levels of a region, and the
// blockade step of the sea theatres.
#include <cmath>
#include <cstdint>

#include "ai/ai_engine.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"

namespace tolk {

namespace {

// A harbour that touches no open water serves a fleet far less: it keeps this share of its value.
constexpr double HarbourWithoutOpenWaterPercent = 33.0;

TRegionCmns* HarbourCommons(const TGameSim* sim, const TFaction& faction) {
  if (sim && sim->RegionCmns) return sim->RegionCmns.get();
  return faction.Sim ? faction.Sim->RegionCmns.get() : nullptr;
}

bool TouchesOpenWater(int32_t regionUID) {
  int32_t ocean = 0, coastal = 0, river = 0;
  RegionDefs->CountAdjWaterByTerrain(regionUID, ocean, coastal, river);
  return ocean + coastal > 0;
}

}  // namespace

TRegion* TAIEngine::FindBestHarborRegion(TFaction& faction, TArea& theatre) {
  TRegion* best = nullptr;
  int64_t bestValue = -1;
  if (!RegionDefs || !faction.Regions) return nullptr;
  for (const int32_t regionUID : theatre.AIRegions) {
    TRegion* region = faction.Regions->Fetch(regionUID, true);
    if (!region || !RegionDefs->IsLandRegion(regionUID) || region->IsBlockaded() || !region->HasDockableHarbor())
      continue;
    // In 64 bits: two large values added never wrap into a small one.
    int64_t value = int64_t{region->AISelfVal} + region->AIOwnPower;
    if (!TouchesOpenWater(regionUID))
      value = static_cast<int64_t>(std::nearbyint(static_cast<double>(value) * HarbourWithoutOpenWaterPercent / 100.0));
    // Strictly greater: of two equal harbours the earlier in the theatre's list stays chosen.
    if (value > bestValue) {
      best = region;
      bestValue = value;
    }
  }
  return best;
}

void TAIEngine::GetHarborLevels(TFaction& faction, TRegion& region, int32_t& ownLevel, int32_t& enemyLevel) {
  ownLevel = 0;
  enemyLevel = 0;
  TRegionCmns* commons = HarbourCommons(GameSim, faction);
  const TRegionCmn* common = commons ? commons->Get(region.UID) : nullptr;
  // A closed port offers nothing to either side, whatever harbours stand in it.
  if (!common || common->BlockState == 1 || common->BlockState == 2 || common->Structures.Count() == 0) return;
  if (const TStructure* harbour = commons->GetDockableHarbor(&faction, region.UID)) ownLevel = harbour->Level;
  enemyLevel = commons->GetEnemyHarborLevel(faction.UID, region.UID);
}

// The sea theatres have no blockade plan of their own: the step is a place in the phase order that does nothing.
bool TAIEngine::BlockadeHarbors(TFaction& /*faction*/, TArea& /*theatre*/) { return true; }

}  // namespace tolk
