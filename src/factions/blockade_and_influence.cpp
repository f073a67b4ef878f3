// A faction's blockade level and its sphere of influence: the region values, the colonial income and victory points, and the colonial areas it dominates or shares.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/percentages.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The level never takes more than this share of production away.
constexpr int32_t MaxBlockadeLevel = 95;
// The weight of the weakest zone against the spread of all zones.
constexpr int32_t WeakestZoneWeight = 2;
// The faction-modifier row of the sphere-of-influence income.
constexpr int32_t SOIIncomeModifierRow = 203;
// One step above the usual hundred percent: GetSOIIncome pays nothing for a region at this mark,
// just as for one with no penetration at all.
constexpr int32_t SOIFullPenetration = 101;

// The enemy naval strength in one blockade zone: the stacks there of the
// faction's enemies, read from the shared state of the region.
int64_t EnemyNavalStrength(const TFaction& faction, int32_t regionUID) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  const TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  // A zone without shared state or stack list counts as strength 0; it still takes part in the
  // averaging of CalcBlockadeLevel and can be its weakest zone.
  if (!common || !common->Groups) return 0;
  int64_t total = 0;
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if (group && faction.IsEnemyOfUID(group->FactionUID)) total += group->GetBlockadeValue();
  }
  return total;
}

}  // namespace

// Turns the enemy strength in the blockade zones into a base level, adds the points of the listed
// harbours, and clamps the sum.
void TFaction::CalcBlockadeLevel() {
  BlockadeLevel = 0;
  // Without the rule or without zones the level stays 0, and the harbour lists below add nothing
  // either.
  if (!rulBlockade || BlockadeZones.Count() == 0) return;
  const int32_t zones = BlockadeZones.Count();
  int64_t total = 0, smallest = 0;
  for (int32_t z = 0; z < zones; ++z) {
    const int64_t strength = EnemyNavalStrength(*this, BlockadeZones.Keys().Get(z));
    total += strength;
    // The first zone seeds the minimum; otherwise the initial 0 would always win.
    smallest = z == 0 ? strength : std::min(smallest, strength);
  }
  // The spread over the other zones weighs against twice the weakest one: a
  // blockade is only as tight as its thinnest line.
  const double a = zones == 1 ? static_cast<double>(total)
                              : std::nearbyint((static_cast<double>(total) / (zones - 1) +
                                                static_cast<double>(WeakestZoneWeight) * smallest) /
                                               3.0);
  // Strengths of 100, 40 and 10 give (150 / 2 + 2 x 10) / 3 = 31.67, rounded to 32, and 32 to the
  // power 0.6 is level 8. A single zone uses its strength directly, as zones - 1 would divide by
  // zero. The max keeps a negative base from pow, which would return NaN.
  int64_t level = RoundToInt32(std::pow(std::max(0.0, a), 0.6));
  for (int32_t h = 0; h < HarboursNoBlock.Count(); ++h) {
    const TRegion* record = Regions ? Regions->Fetch(HarboursNoBlock.Keys().Get(h), true) : nullptr;
    if (record && record->HarborOperating) level += HarboursNoBlock.Values().Get(h);
  }
  // The mirror of the loop above: here the points count when the region has no harbour or its
  // harbour is not operating.
  for (int32_t h = 0; h < HarboursBlockaded.Count(); ++h) {
    const TRegion* record = Regions ? Regions->Fetch(HarboursBlockaded.Keys().Get(h), true) : nullptr;
    if (record && (!record->GetHarbor() || !record->HarborOperating)) level += HarboursBlockaded.Values().Get(h);
  }
  // The level is a share of production of at most 95: every result above it
  // is stored as 95, so that a blockade never leaves less than 52 percent.
  BlockadeLevel = static_cast<int32_t>(std::clamp<int64_t>(level, 0, MaxBlockadeLevel));
}

// Half of the level comes off production: level 40 leaves 100 - 20 = 80 percent.
int32_t TFaction::GetBlockadeProductionPerc() const { return RoundToInt32(100.0 - 50.0 * BlockadeLevel / 100.0); }

// Rebuilds the table that GetSOIValue reads from the per-area entries of SOIValues. It has to run
// again after SOIValues changes, since look-ups by region do not consult that list.
void TFaction::CalcSOIRegionValues() {
  SOIRegionValues.clear();
  if (rulColonialMode < 2 || SOIValues.Count() == 0) return;
  const int32_t regionCount = RegionDefs ? RegionDefs->Count() : 0;
  const TRegionCmns* commons = map_links::GameRegionCommons();
  // A region where the highest status is above 4 is worth 0 to this faction, whatever its area's
  // entry says.
  const auto fullyHeld = [commons](int32_t region) { return commons && commons->GetMaxColStatus(region) > 4; };
  SOIRegionValues.assign(static_cast<size_t>(regionCount), rulUIExtSOI > 0 ? 0 : colSOIValDefault);
  for (int32_t region = 0; region < regionCount; ++region)
    if (fullyHeld(region)) SOIRegionValues[static_cast<size_t>(region)] = 0;
  const TColonialModule* module = GameColonialModule();
  for (int32_t k = 0; k < SOIValues.Count(); ++k) {
    const TColonialArea* area = module ? module->GetAreaByUID(SOIValues.Keys().Get(k)) : nullptr;
    // A key is tried as a colonial area first and then as a plain map area; one that is neither is
    // skipped. Where two entries cover the same region, the later one wins.
    const TArea* mapArea = area ? area->Area : (Areas ? Areas->Get(SOIValues.Keys().Get(k)) : nullptr);
    if (!mapArea) continue;
    const int32_t value = rulUIExtSOI > 0 ? std::max(0, SOIValues.Values().Get(k)) : SOIValues.Values().Get(k);
    for (int32_t region : *mapArea)
      if (region >= 0 && region < regionCount) SOIRegionValues[static_cast<size_t>(region)] = fullyHeld(region) ? 0 : value;
  }
}

int32_t TFaction::GetSOIValue(int32_t regionUID) const {
  // An empty table means CalcSOIRegionValues found the rule off or no entries, so the region gets
  // the default value, as does a UID outside the table.
  if (SOIRegionValues.empty()) return colSOIValDefault;
  if (regionUID < 0 || regionUID >= static_cast<int32_t>(SOIRegionValues.size())) return colSOIValDefault;
  return SOIRegionValues[static_cast<size_t>(regionUID)];
}

int32_t TFaction::GetSOIIncome(int32_t regionUID) const {
  const TRegion* record = Regions ? Regions->Fetch(regionUID, false) : nullptr;
  if (!record) return 0;
  const int32_t p = record->ColonialPen;
  const int32_t b = GetSOIValue(regionUID);
  if (p == 0 || p == SOIFullPenetration || b == 0) return 0;
  if (b < 0) return std::max(0, RoundToInt32(static_cast<double>(b) * (100 - p) / 100.0));
  // Value 50 at penetration 40 is worth 20; a modifier of 10 makes that 110 x 20 / 100 = 22. A
  // status below 1 or equal to 1 then scales it by its own percentage, while a higher status keeps
  // the full amount.
  double x = (100.0 + FM_GetFacModValue(SOIIncomeModifierRow)) * (static_cast<double>(b) * p / 100.0) / 100.0;
  if (record->ColStatus < 1) x = x * colSOIValCoeffNoProt / 100.0;
  else if (record->ColStatus == 1) x = x * colSOIValCoeffProt / 100.0;
  return RoundToInt32(x);
}

int32_t TFaction::GetColonialVPGain() const {
  // No table means no gain, although GetSOIValue would still answer with the default value.
  if (SOIRegionValues.empty()) return 0;
  int64_t sum = 0;
  // Only the regions the faction holds a record of can bring anything.
  if (Regions)
    for (int32_t r = 0; r < Regions->Count(); ++r) sum += GetSOIIncome(Regions->Get(r)->UID);
  // The coefficient is applied once to the whole sum: incomes of 22 and 8 at a coefficient of 50
  // give 15.
  return RoundToInt32(static_cast<double>(sum) * colVPGainFromColCoeff / 100.0);
}

void TFaction::GetDominatedColonialAreas(std::vector<TArea*>& list) const {
  list.clear();
  const TColonialModule* module = GameColonialModule();
  if (!module) return;
  for (int32_t i = 0; i < module->Count(); ++i) {
    const TColonialArea* area = module->Get(i);
    const int32_t status = area->GetStatus();
    // Status and leader are both those of the area's capital region. Status 0 is left to
    // GetUncolonizedDominatedAreas, and anything above 4 is in neither list.
    if (status >= 1 && status <= 4 && area->GetDominantFaction() == this) list.push_back(area->Area);
  }
}

void TFaction::GetUncolonizedDominatedAreas(std::vector<TArea*>& list) const {
  list.clear();
  const TColonialModule* module = GameColonialModule();
  if (!module) return;
  for (int32_t i = 0; i < module->Count(); ++i) {
    const TColonialArea* area = module->Get(i);
    if (area->GetStatus() == 0 && area->GetDominantFaction() == this) list.push_back(area->Area);
  }
}

void TFaction::GetSharedColonialAreas(const TFaction* other, std::vector<TArea*>& list, int32_t minimum) const {
  list.clear();
  const TColonialModule* module = GameColonialModule();
  if (!other || !module) return;
  // GetWeightedPenetration takes a mutable faction but looks its records up without creating them,
  // so dropping const changes neither faction.
  TFaction* self = const_cast<TFaction*>(this);
  TFaction* rival = const_cast<TFaction*>(other);
  for (int32_t i = 0; i < module->Count(); ++i) {
    const TColonialArea* area = module->Get(i);
    if (area->GetStatus() >= 1) continue;
    // The sphere value of this faction alone filters the area; the rival's value is not asked.
    const int32_t value = GetSOIValue(area->CapitalRegion);
    if (value < 0 || (value == 0 && rulUIExtSOI == 0)) continue;
    // Both factions must reach the minimum, with the capital region weighing as much as ten
    // others.
    if (area->GetWeightedPenetration(self, 10) >= minimum && area->GetWeightedPenetration(rival, 10) >= minimum)
      list.push_back(area->Area);
  }
}

int32_t TFaction::GetRevoltRiskRegions(std::vector<TRegion*>& list, int32_t minimum) {
  list.clear();
  const TColonialModule* module = GameColonialModule();
  if (!module || !Regions) return 0;
  // The loop follows the size of RevoltRisk, which CheckTribalRevolts fills; before its first run
  // the list comes back empty. With a minimum of 0, regions without risk pass this test too.
  for (int32_t region = 0; region < static_cast<int32_t>(module->RevoltRisk.size()); ++region) {
    if (module->RevoltRisk[static_cast<size_t>(region)] < minimum) continue;
    TRegion* record = Regions->Fetch(region, true);
    // A region is listed when the faction has enough penetration of its own there or dominates its
    // colonial area.
    if (record && (record->ColonialPen >= colCPFractionKeepCol || module->GetRegionDominantFaction(region) == this))
      list.push_back(record);
  }
  return static_cast<int32_t>(list.size());
}

}  // namespace tolk
