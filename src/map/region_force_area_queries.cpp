// Stacks over a list of regions: counts of a faction's and its enemies' stacks, units and supply units, transport points, the most powerful stacks, the stacks around a region, and a random enemy unit of a region.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/random_bag.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "forces/movement_links.h"
#include "map/region_rule_links.h"

namespace tolk {

namespace {

// The class of units that do not fight (with leader-only units, skipped by
// the counts that leave out non-combat stacks).
constexpr int32_t NonCombatClass = 5;

// The record of a region of a list; an unknown one is logged and ends the walk.
const TRegionCmn* AreaRegion(const TRegionCmns& commons, int32_t regionUID, const char* method) {
  // A null return is the signal to stop: the walk below ends on it instead of skipping to the next
  // region.
  const TRegionCmn* common = commons.Fetch(regionUID);
  if (!common) WriteLog({method, "Unknown region", regionUID}, LogCritical);
  return common;
}

// Enmity is read from the stack owner's side towards the given faction, not the other way round. A
// stack whose owner cannot be found counts as no enemy.
bool IsEnemyStack(const TGroup& group, int32_t factionUID) {
  const TFaction* owner = map_links::FactionByUID(group.FactionUID, false);
  return owner && map_links::FactionIsEnemyOfUID(*owner, factionUID);
}

// Class 5 units and leader-only units are counted apart and added: with 2 of the one and 1 of the
// other, a stack of 3 is non-combat, while a stack of 4 is not. A stack without units meets the
// test too, as 0 equals 0.
bool IsNonCombatStack(const TGroup& group) {
  TCodeSet nonCombat;
  nonCombat.set(NonCombatClass);
  return group.CountUnitsOfClasses(nonCombat, false) + group.CountLeaderOnlyUnits() == group.Count();
}

// Calls visit for every stack of the regions, in list order, until an unknown region.
template <typename Visit>
void RegionForceAreaQueriesForEachStack(const TRegionCmns& commons, const TIntList& regions, const char* method, Visit visit) {
  // Whatever visit gathered before an unknown region stays with the caller, so a result can cover
  // only the first part of the list. A region listed twice has its stacks visited twice.
  for (const int32_t regionUID : regions) {
    const TRegionCmn* common = AreaRegion(commons, regionUID, method);
    if (!common) return;
    for (int32_t g = 0; g < common->Groups->Count(); ++g) visit(*common, *common->Groups->Get(g));
  }
}

// Callers sum in 64 bits and narrow once at the end, so a total of 3,000,000,000 comes back as
// 2,147,483,647 and does not wrap to a negative number.
int32_t RegionForceAreaQueriesClampToInt(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The stacks sorted by power, strongest first; equal powers keep their order.
TGroup* Strongest(std::vector<std::pair<TGroup*, int32_t>>& ranked, std::vector<TGroup*>* out, int32_t count) {
  // The sort must be stable for ties to follow the order of the walk: powers 40, 70, 40 become 70,
  // the first 40, the second 40.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  // At most count stacks are appended, fewer when the ranking is shorter. Nothing is cleared here,
  // so callers empty the list beforehand.
  if (out)
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(ranked.size()); ++i)
      out->push_back(ranked[static_cast<size_t>(i)].first);
  // The strongest stack is returned whatever count is, even when a count of 0 leaves the list
  // empty.
  return ranked.empty() ? nullptr : ranked.front().first;
}

// Stacks are compared by address, and a null list excludes nothing.
bool Excluded(const std::vector<TGroup*>* exclusion, const TGroup* group) {
  return exclusion && std::find(exclusion->begin(), exclusion->end(), group) != exclusion->end();
}

}  // namespace

// The kind must match exactly: -1 is not taken as every kind here, unlike in
// GetGroupsAroundRegion.
int32_t TRegionCmns::GetNumOfOwnedGroupsInArea(const TIntList& regions, int32_t factionUID, bool skipNonCombat,
                                               int32_t kind) const {
  int32_t count = 0;
  RegionForceAreaQueriesForEachStack(*this, regions, "TRegionCmns.GetNumOfOwnedGroupsInArea", [&](const TRegionCmn&, const TGroup& group) {
    if (group.FactionUID != factionUID || group.GetKind() != kind) return;
    // The unit counts come last, so they are made only for stacks that already match by faction
    // and kind.
    if (skipNonCombat && IsNonCombatStack(group)) return;
    ++count;
  });
  return count;
}

int32_t TRegionCmns::GetNumOfEnemyGroupsInArea(const TIntList& regions, int32_t factionUID, bool skipNonCombat,
                                               int32_t kind) const {
  int32_t count = 0;
  RegionForceAreaQueriesForEachStack(*this, regions, "TRegionCmns.GetNumOfEnemyGroupsInArea", [&](const TRegionCmn&, const TGroup& group) {
    if (group.GetKind() != kind || !IsEnemyStack(group, factionUID)) return;
    if (skipNonCombat && IsNonCombatStack(group)) return;
    ++count;
  });
  return count;
}

int32_t TRegionCmns::GetNumOfUnitsSubTypesInArea(int32_t factionUID, const TIntList& regions, bool weighted,
                                                 const std::bitset<256>& classes) const {
  int64_t count = 0;
  RegionForceAreaQueriesForEachStack(*this, regions, "TRegionCmns.GetNumOfUnitsSubTypesInArea", [&](const TRegionCmn&, const TGroup& group) {
    if (group.FactionUID == factionUID) count += group.CountUnitsOfClasses(classes, weighted);
  });
  return RegionForceAreaQueriesClampToInt(count);
}

int32_t TRegionCmns::GetNumOfSupplyUnitsInArea(int32_t factionUID, const TIntList& regions, bool includeNaval) const {
  int64_t count = 0;
  RegionForceAreaQueriesForEachStack(*this, regions, "TRegionCmns.GetNumOfSupplyUnitsInArea", [&](const TRegionCmn&, const TGroup& group) {
    // Without includeNaval only stacks of NavalKind are left out; those of other kinds still
    // count.
    if (group.FactionUID != factionUID || (!includeNaval && group.GetKind() == NavalKind)) return;
    count += group.CountSupplyUnits();
  });
  return RegionForceAreaQueriesClampToInt(count);
}

int32_t TRegionCmns::GetTransportPointsInArea(int32_t factionUID, const TIntList& regions) const {
  int64_t total = 0;
  RegionForceAreaQueriesForEachStack(*this, regions, "TRegionCmns.GetTransportPointsInArea", [&](const TRegionCmn&, const TGroup& group) {
    if (group.FactionUID == factionUID) total += region_rule_links::GroupAbilityTotal(group);
  });
  return RegionForceAreaQueriesClampToInt(total);
}

TGroup* TRegionCmns::GetMostPowEnemyGroupSeen(std::vector<TGroup*>* out, int32_t count,
                                              const std::vector<TGroup*>* exclusion, bool seenOnly, int32_t kind,
                                              TFaction* faction, const TIntList& regions) const {
  // The list is emptied before the faction is checked, so a null faction leaves no results of an
  // earlier call in it.
  if (out) out->clear();
  if (!faction) return nullptr;
  const int32_t factionUID = map_links::FactionUID(*faction);
  std::vector<std::pair<TGroup*, int32_t>> ranked;
  RegionForceAreaQueriesForEachStack(*this, regions, "TRegionCmns.GetMostPowEnemyGroupSeen", [&](const TRegionCmn& common, TGroup& group) {
    if (Excluded(exclusion, &group) || group.GetKind() != kind || !IsEnemyStack(group, factionUID)) return;
    if (seenOnly && !group.IsSeenBy(faction, movement_links::RegionWeather(group.StartSubSpace))) return;
    // A fleet in port is not met in a land region, nor an army at sea.
    const bool land = RegionDefs && RegionDefs->IsLandRegion(common.UID);
    // Together with the kind test above, this lets a region contribute only when its medium suits
    // the asked kind. A kind other than LandKind or NavalKind therefore ranks nothing, and without
    // RegionDefs every region is treated as sea.
    if (group.GetKind() != (land ? LandKind : NavalKind)) return;
    // The power is stored with the stack, so sorting compares fixed numbers and does not ask for
    // it again.
    ranked.push_back({&group, group.GetPower()});
  });
  return Strongest(ranked, out, count);
}

TGroup* TRegionCmns::GetMostPowOwnedGroup(std::vector<TGroup*>* out, int32_t count,
                                          const std::vector<TGroup*>* exclusion, bool skipLocked, int32_t kind,
                                          TFaction* faction, const TIntList& regions) const {
  if (out) out->clear();
  if (!faction) return nullptr;
  TListRegions* records = map_links::FactionRegions(*faction);
  if (!records) return nullptr;
  std::vector<std::pair<TGroup*, int32_t>> ranked;
  // The faction's own region records list its stacks: no other faction's are visited.
  for (const int32_t regionUID : regions) {
    const TRegion* record = records->Fetch(regionUID, false);
    // A region where the faction has no record is passed over silently and the walk goes on,
    // whereas the walks over the common records log an unknown region and stop.
    if (!record) continue;
    const bool land = RegionDefs && RegionDefs->IsLandRegion(regionUID);
    for (TGroup* group : record->Groups) {
      if (Excluded(exclusion, group) || group->GetKind() != kind) continue;
      if (skipLocked && group->IsLocked(true, 0)) continue;
      if (group->GetKind() != (land ? LandKind : NavalKind)) continue;
      ranked.push_back({group, group->GetPower()});
    }
  }
  return Strongest(ranked, out, count);
}

void TRegionCmns::GetGroupsAroundRegion(std::vector<TGroup*>& out, int32_t regionUID, bool clear, int32_t kind,
                                        int32_t range) const {
  // With clear false, a caller can gather the stacks around several regions in one list; a stack
  // near two of them is then listed twice, as duplicates are not filtered.
  if (clear) out.clear();
  if (!RegionDefs) return;
  TIntList regions;
  RegionDefs->GetRegionsList(regionUID, regions, range, true, nullptr);
  RegionForceAreaQueriesForEachStack(*this, regions, "TRegionCmns.GetGroupsAroundRegion", [&](const TRegionCmn&, TGroup& group) {
    // A kind of -1 takes stacks of every kind.
    if (kind == -1 || group.GetKind() == kind) out.push_back(&group);
  });
}

// The pick has two stages: a faction is drawn from the bag first, then that faction's own record
// of the region supplies the unit. The bag holds faction UIDs, so the units examined here only
// decide which faction is drawn.
TUnit* TRegionCmns::PickEnemyUnit(int32_t kind, int32_t regionUID, bool combatOnly, bool skipPassive,
                                  int32_t factionUID) const {
  const TRegionCmn* common = Fetch(regionUID);
  if (!common) {
    WriteLog({"TRegionCmns.PickEnemyUnit", "Region common infos not found for region UID:", regionUID}, LogCritical);
    return nullptr;
  }
  TRandomBag bag;
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if ((kind != -1 && group->GetKind() != kind) || !IsEnemyStack(*group, factionUID)) continue;
    if (skipPassive && group->Posture == psPassive) continue;
    for (int32_t u = 0; u < group->Count(); ++u) {
      const TUnit* unit = group->GetUnit(u);
      // This test looks at each unit by itself, so a mixed stack still enters its fighting units.
      if (combatOnly && (unit->IsLeaderOnly() || unit->IsSupplyUnit())) continue;
      // The owner's UID is added once for every passing unit, with that unit's hits: two units of
      // 30 and 10 hits make two entries for the same faction.
      bag.Add(group->FactionUID, false, unit->GetHits(true));
    }
  }
  const int32_t drawn = bag.Pick();
  // No unit passed the filters, which is an ordinary outcome and is not logged.
  if (drawn == TRandomBag::Empty) return nullptr;
  TFaction* faction = map_links::FactionByUID(drawn, false);
  TListRegions* records = faction ? map_links::FactionRegions(*faction) : nullptr;
  // A missing faction, region list or record each leads to a null result, so callers must check it
  // even when enemies are present.
  const TRegion* record = records ? records->Fetch(regionUID, true) : nullptr;
  return record ? record->PickUnit(-1, combatOnly) : nullptr;
}

}  // namespace tolk
