// A faction's naval pools: the transport capacity its convoy boxes offer and the Grand Area each one serves.
#include <algorithm>
#include <cstdint>

#include "factions/faction.h"
#include "forces/group.h"
#include "map/region.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Commerce ships in a convoy box lend one point of transport for every five of them.
constexpr int32_t CommerceShipsPerCapacity = 5;

int64_t FreeCapacityOfStacks(const TRegion& record) {
  int64_t total = 0;
  for (const TGroup* stack : record.Groups)
    if (stack) total += stack->GetFreeCapacity();
  return total;
}

}  // namespace

int32_t TFaction::GetNavalFreeCapacity(int32_t index) {
  if (!Regions || !RegionDefs) return 0;
  int64_t total = 0;
  if (index == -1) {
    for (int32_t i = 0; i < ConvoyBoxes.Count(); ++i) {
      const int32_t regionUID = ConvoyBoxes.Keys().Get(i);
      const TRegion* record = Regions->Fetch(regionUID, false);
      if (record && RegionDefs->IsWaterRegion(regionUID)) total += FreeCapacityOfStacks(*record);
    }
  } else {
    if (index < 0 || index >= ConvoyBoxes.Count()) return 0;
    const int32_t regionUID = ConvoyBoxes.Keys().Get(index);
    TRegion* record = Regions->Fetch(regionUID, false);
    if (!record || RegionDefs->IsLandRegion(regionUID)) return 0;
    total = FreeCapacityOfStacks(*record);
    if (rulEconomyMode >= 2) total += record->GetCommerceShipsNb(false) / CommerceShipsPerCapacity;
  }
  // Summed in 64 bits: many large fleets stop at the integer range.
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

int32_t TFaction::GetConvoyBoxGrandArea(int32_t index) const {
  if (index < 0 || index >= ConvoyBoxes.Count() || !RegionDefs) return -1;
  const TRegionDef* def = RegionDefs->Get(ConvoyBoxes.Keys().Get(index));
  return def ? def->GrandAreaUID : -1;
}

}  // namespace tolk
