// Stacks: the grand area of their region and the region lists they stand in, their path costs and their adjacent regions.
#include "core/int_lists.h"
#include "forces/faction_links.h"
#include "forces/group.h"
#include "map/areas.h"
#include "map/region_table.h"

namespace tolk {

TArea* TGroup::GetGrandArea() const { return Areas ? Areas->GetGrandArea(StartSubSpace) : nullptr; }

TArea* TGroup::GetFactionAreaRecord() const {
  const TArea* grand = GetGrandArea();
  TFaction* faction = GetFaction();
  return grand && faction ? FactionAIArea(*faction, grand->UID) : nullptr;
}

bool TGroup::IsInRegionList(const TIntList& regionUIDs) const { return regionUIDs.Contains(StartSubSpace, false); }

bool TGroup::IsInAreaRecord(const TArea* record) const { return record && record->Contains(StartSubSpace); }

void TGroup::CalcPathCosts() {
  // A moving stack's progress on its current leg counts in the first cost.
  if (IsMoving()) GetMaxDaysSpent(GetNextSubSpaceUID(), false);
  PathCosts.Clear();
  for (int32_t i = 0; i < Path.Count(); ++i) PathCosts.Add(GetPathCost(false, i));
}

void TGroup::RefreshAdjacentRegions() {
  if (!RegionDefs) {
    AdjacentRegions.Clear();
    return;
  }
  if (GetKind() != LandKind)
    RegionDefs->GetAdjWaterRegionsList(StartSubSpace, AdjacentRegions, false);
  else
    RegionDefs->GetAdjLandRegionsList(StartSubSpace, AdjacentRegions, false);
}

}  // namespace tolk
