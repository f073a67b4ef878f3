// Stacks: the active map hazards that strike the stack in its region.
#include "forces/group_hazards.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/log.h"
#include "definitions/active_map_hazards.h"
#include "forces/group.h"
#include "forces/supply_links.h"

namespace tolk {

// Area 0 is the first area of the map like any other: refusing it would
// leave every hazard of that area, and every hazard listed after it,
// without effect.
int32_t ApplyRegionHazards(const TMapAleas& hazards, int32_t areaCount,
                           const std::function<bool(int32_t areaUID)>& areaHoldsRegion,
                           const std::function<void(TMapAlea& hazard)>& apply) {
  int32_t applied = 0;
  for (int32_t i = 0; i < hazards.Count(); ++i) {
    TMapAlea* hazard = hazards.Get(i);
    if (!hazard) continue;
    const int32_t area = hazard->AreaUID;
    if (area < 0 || area > areaCount - 1) {
      WriteLog({"TGroup.CheckForMapAlea", "Wrong Area UID", area}, LogError, ChannelMain);
      break;
    }
    if (hazard->Active && areaHoldsRegion(area)) {
      apply(*hazard);
      ++applied;
    }
  }
  return applied;
}

bool TGroup::CheckForMapAlea() {
  TMapAleas* hazards = GameMapHazards();
  if (!hazards || !hazards->Owner) return false;
  MapHazardWorld& world = *hazards->Owner;
  const int32_t regionUID = StartSubSpace;
  const HazardStack stack = static_cast<HazardStack>(reinterpret_cast<std::uintptr_t>(this));
  ApplyRegionHazards(
      *hazards, world.AreaCount(),
      [&world, regionUID](int32_t area) {
        const std::vector<int32_t> regions = world.AreaRegions(area);
        return std::find(regions.begin(), regions.end(), regionUID) != regions.end();
      },
      [regionUID, stack](TMapAlea& hazard) { hazard.ApplyEffects(regionUID, stack); });
  // Hazards that struck this stack alone do not free it when they empty it:
  // the stack is reported empty for the caller to remove.
  return Count() == 0;
}

}  // namespace tolk
