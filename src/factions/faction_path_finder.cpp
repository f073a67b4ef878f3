// A faction's route graph: one node per region of the map, linked along the region links its stacks may use this turn, and the regions its supply may be traced through.
#include "core/log.h"
#include "core/not_built.h"
#include "factions/faction.h"
#include "map/path_finder.h"
#include "map/region.h"
#include "map/region_table.h"

namespace tolk {

namespace {

// A crossing that enemy fleets close for the faction this turn.
bool IsLinkCut(void* /*faction*/, int32_t /*from*/, int32_t /*to*/) {
  TOLK_NOT_BUILT("TFaction.IsLinkCut");
  return false;
}

bool LinkAllowed(void* faction, int32_t from, int32_t to) { return !IsLinkCut(faction, from, to); }

}  // namespace

TPathFinder* TFaction::GetPathFinder() {
  if (!PathFinder) return nullptr;
  if (PathFinder->Count() == 0 && RegionDefs) {
    PathFinder->AddMapNodes(*RegionDefs);
    CalcPFLinks();
  }
  return PathFinder.get();
}

void TFaction::CalcPFLinks() {
  if (!PathFinder || !RegionDefs) return;
  if (PathFinder->Count() == 0) return;
  // A graph made for another map is left as it is: its links would join the
  // wrong regions. The turn goes on; that faction's stacks find no new route.
  if (PathFinder->Count() != RegionDefs->Count()) {
    WriteLog({"TFaction.ClearPFLinks", "Pathfinder and RegionDefs dont have the same number of nodes/terrains, PF:",
              PathFinder->Count(), "RD:", RegionDefs->Count()},
             LogError);
    return;
  }
  PathFinder->ClearAllNeighbors();
  // A faction without stacks has nothing to route.
  if (GroupCount() == 0) return;
  PathFinder->LinkMapNodes(*RegionDefs, &LinkAllowed, this);
}

bool TFaction::LinkingExsts(int32_t from, int32_t to) {
  if (from == -1 || to == -1) {
    WriteLog({"TRegionDefs.LinkingExsts", "Undefined regions: start", from, "end:", to}, LogError);
    return false;
  }
  const TPathFinder* finder = GetPathFinder();
  return finder && finder->HasLink(from, to);
}

void TFaction::BuildSupplyPass() {
  constexpr int32_t SupplyPassControl = 25;
  const int32_t count = RegionDefs ? RegionDefs->Count() : 0;
  SupplyPass.assign(static_cast<size_t>(count), 0);
  for (int32_t uid = 0; uid < count && Regions; ++uid) {
    const TRegion* record = Regions->Fetch(uid, false);
    if (!record || record->IsBesieged(false, false)) continue;
    const bool passes = RegionDefs->IsWaterRegion(uid) ? !record->HasAdjEnemyBombard()
                                                       : record->GetAlliedControl() >= SupplyPassControl;
    SupplyPass[static_cast<size_t>(uid)] = passes ? 1 : 0;
  }
}

}  // namespace tolk
