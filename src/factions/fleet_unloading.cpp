// Fleets in port at the end of a turn put the land units they carry ashore.
#include <cstdint>
#include <vector>

#include "factions/faction.h"
#include "forces/group.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/region_table.h"

namespace tolk {

void TFaction::AutoUnloadFleets(bool enabled) {
  if (!enabled) return;
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons || !RegionDefs) return;
  // Taken first: the stacks put ashore join the faction's list as it is walked.
  const std::vector<TGroup*> stacks = Groups();
  for (TGroup* stack : stacks) {
    if (!stack || !stack->IsMixedDomain()) continue;
    const int32_t regionUID = stack->StartSubSpace;
    if (!RegionDefs->IsLandRegion(regionUID) || !commons->GetDockableHarbor(this, regionUID)) continue;
    stack->SplitLandFromNav(0);
  }
}

}  // namespace tolk
