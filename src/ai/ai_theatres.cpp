// The computer opponent's theatres: each faction's own copies of the theatres that concern it.
#include "factions/faction.h"
#include "map/areas.h"

namespace tolk {

TArea* TFaction::GetTheaterOfRegion(int32_t regionUID) const {
  for (const auto& area : AIAreas)
    if (area->AIRegions.Contains(regionUID, false)) return area.get();
  return nullptr;
}

}  // namespace tolk
