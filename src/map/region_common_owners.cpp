// The shared state of a region: who owns it (by its exclusive structures, else by control) and who is its legitimate owner.
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"

namespace tolk {

namespace {

// The faction of the last exclusive structure of the region, in list order.
TFaction* StructureOwnerOf(const TRegionCmn& common) {
  TFaction* owner = nullptr;
  for (int32_t i = 0; i < common.Structures.Count(); ++i) {
    const TStructure* s = common.Structures.Get(i);
    if (s->IsExclusive()) owner = s->Faction;
  }
  return owner;
}

// The faction with the highest control among the region's records (those
// of factions at war with the given one, when one is given); the first met
// on equal values; nullptr when no control is above 0.
TFaction* MaxControlOf(const TRegionCmn& common, const TFaction* faction) {
  TFaction* best = nullptr;
  int32_t bestControl = 0;
  for (const auto& infos : common.Infos) {
    if (!infos->Faction) continue;
    if (faction && !map_links::FactionIsAtWarWith(*faction, *infos->Faction)) continue;
    if (infos->Control > bestControl) {
      best = infos->Faction;
      bestControl = infos->Control;
    }
  }
  return best;
}

}  // namespace

void TRegionCmn::CalcOwner() {
  Owner = StructureOwnerOf(*this);
  if (!Owner) Owner = MaxControlOf(*this, nullptr);
}

TFaction* TRegionCmns::GetOwner(int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  return common ? common->Owner : nullptr;
}

TFaction* TRegionCmns::GetStrucOwner(int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  return common ? StructureOwnerOf(*common) : nullptr;
}

TStructure* TRegionCmns::GetOwnerMainStruc(int32_t regionUID) const {
  TFaction* owner = GetStrucOwner(regionUID);
  TListRegions* records = owner ? map_links::FactionRegions(*owner) : nullptr;
  const TRegion* record = records ? records->Fetch(regionUID, true) : nullptr;
  return record ? record->Structures.GetMainStruc() : nullptr;
}

TFaction* TRegionCmns::GetMaxControlFaction(int32_t regionUID, TFaction* faction) const {
  const TRegionCmn* common = Get(regionUID);
  return common ? MaxControlOf(*common, faction) : nullptr;
}

// The lists are rebuilt from nothing: a region that changed hands would
// otherwise stay listed under its former legitimate owner too.
void TRegionCmns::UpdateLegitOwners() {
  if (TFactions* factions = map_links::GameFactions())
    for (int32_t i = 0; i < map_links::FactionCount(*factions); ++i)
      if (TFaction* faction = map_links::FactionAt(*factions, i)) map_links::FactionClearLegitRegions(*faction);
  for (int32_t j = 0; j < Count(); ++j) {
    TRegionCmn& common = *Get(j);
    common.LegitOwner = nullptr;
    TFaction* faction = common.LegitOwnerUID >= 1 ? map_links::FactionByUID(common.LegitOwnerUID, false) : nullptr;
    if (faction) {
      map_links::FactionAddLegitRegion(*faction, common.UID);
      common.LegitOwner = faction;
    } else if (common.LegitOwnerUID != -1) {
      common.LegitOwnerUID = -1;
    }
  }
}

}  // namespace tolk
