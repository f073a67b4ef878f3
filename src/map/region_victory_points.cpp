// Victory points of the map: their grades, who holds each region's points under the loyalty rule, the totals and the per-region record of holders, the objectives, and the cities of a faction by area.
#include <algorithm>
#include <bitset>
#include <climits>
#include <cstdint>
#include <exception>
#include <vector>

#include "core/log.h"
#include "definitions/structures.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"

namespace tolk {

namespace {

// The loyalty from which a region's owner holds its points without troops.
constexpr int32_t HoldingLoyalty = 51;
// The VP grade thresholds.
constexpr int32_t LowGradeLimit = 2;
constexpr int32_t MidGradeLimit = 5;
// The regions' blocked state that takes them out of every count.
constexpr int32_t RegionVictoryPointsBlockedForGood = 2;

// Whether a faction's record holds the region's points under the loyalty
// rule: a loyal population, or troops of the classes that hold ground.
bool RecordHolds(const TRegion& record) {
  // Loyalty decides first, so troops are counted only below 51: 51 holds alone, while 50 needs at
  // least one unit of class 0 or 3.
  if (record.GetLoyalty() >= HoldingLoyalty) return true;
  std::bitset<256> holders;
  holders.set(0);
  holders.set(3);
  return record.CountUnitsOfClasses(holders) > 0;
}

// Gives nullptr both for an unknown area and while no area list exists. The method name is passed
// in so that the log shows which query failed.
const TArea* RegionVictoryPointsAreaOrLog(int32_t areaUID, const char* method) {
  const TArea* area = Areas ? Areas->Get(areaUID) : nullptr;
  if (!area) WriteLog({method, "Unknown area", areaUID}, LogCritical);
  return area;
}

}  // namespace

// By the limits above, 1 and 2 points give grade 1, 3 to 5 give grade 2, and 6 or more give grade
// 3.
int32_t TRegionCmns::GetVPLevel(int32_t vp) {
  if (vp == 0) return 0;
  if (vp <= LowGradeLimit) return 1;
  if (vp <= MidGradeLimit) return 2;
  return 3;
}

// The one test of who holds points, on which the faction sums, the record of holders and the
// cities' points filter rest. A region that is blocked in any way or has no points has no holder.
// With the loyalty rule on, the owner must also pass RecordHolds, so an owned region can still
// count for nobody.
TFaction* TRegionCmns::GetVPHolder(int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  if (!common || common->VP == 0 || common->BlockState != 0) return nullptr;
  TFaction* owner = GetOwner(regionUID);
  if (!owner) return nullptr;
  if (!map_links::GameLoyaltyRule()) return owner;
  TListRegions* records = map_links::FactionRegions(*owner);
  const TRegion* record = records ? records->Fetch(regionUID, true) : nullptr;
  return record && RecordHolds(*record) ? owner : nullptr;
}

// It is all or nothing: the holder gets the region's full points and every other faction gets 0.
int32_t TRegionCmns::GetFactionVP(TFaction* faction, int32_t regionUID) const {
  if (!faction) return 0;
  const TRegionCmn* common = Get(regionUID);
  return common && GetVPHolder(regionUID) == faction ? common->VP : 0;
}

int32_t TRegionCmns::GetTotalVP() {
  // The sum is made once and kept, with -1 standing for not yet counted. A later change of a
  // region's points or blocked state does not show until VPTotal is set back to -1.
  if (VPTotal != -1) return VPTotal;
  int32_t total = 0;
  for (int32_t uid = 0; uid < Count(); ++uid)
    if (const TRegionCmn* common = Get(uid); common && common->BlockState == 0) total += common->VP;
  VPTotal = total;
  return VPTotal;
}

// A snapshot of the holders at the time of the call, rebuilt from nothing. Blocked regions with
// points are recorded too, with holder -1, because GetVPHolder names nobody for them.
void TRegionCmns::BuildVPInfos() {
  VPInfos.Clear();
  for (int32_t uid = 0; uid < Count(); ++uid) {
    const TRegionCmn* common = Get(uid);
    if (!common || common->VP == 0) continue;
    auto info = std::make_unique<TVPInfos>();
    info->RegionUID = uid;
    const TFaction* holder = GetVPHolder(uid);
    info->HolderUID = holder ? map_links::FactionUID(*holder) : -1;
    info->VP = common->VP;
    VPInfos.Add(std::move(info));
  }
}

// Blocked regions are listed and summed here, so the result can be larger than GetTotalVP, which
// leaves them out.
int32_t TRegionCmns::GetVPRegionsOnMap(TIntList& out) const {
  out.Clear();
  int32_t sum = 0;
  for (int32_t uid = 0; uid < Count(); ++uid)
    if (const TRegionCmn* common = Get(uid); common && common->VP > 0) {
      out.Add(uid);
      sum += common->VP;
    }
  return sum;
}

// Sums what the regions are worth, whether or not anyone holds them and whether or not they are
// blocked. GetFactionVPInArea can therefore add up to less even for a faction that owns the whole
// area.
int32_t TRegionCmns::GetVPInArea(int32_t areaUID) const {
  const TArea* area = RegionVictoryPointsAreaOrLog(areaUID, "TRegionCmns.GetVPInArea");
  if (!area) return 0;
  int32_t sum = 0;
  for (const int32_t regionUID : *area)
    if (const TRegionCmn* common = Get(regionUID)) sum += common->VP;
  return sum;
}

int32_t TRegionCmns::GetFactionVPInArea(int32_t areaUID, TFaction* faction) const {
  const TArea* area = RegionVictoryPointsAreaOrLog(areaUID, "TRegionCmns.GetFactionVPInArea");
  if (!area) return 0;
  int32_t sum = 0;
  // Going through GetFactionVP applies the blocked state and the loyalty rule to each region; a
  // null faction sums to 0.
  for (const int32_t regionUID : *area) sum += GetFactionVP(faction, regionUID);
  return sum;
}

// A region counts for everyone when it has points, and otherwise only for a faction that has it
// among its own objectives. With a null faction the points alone decide.
bool TRegionCmns::IsObjectiveRegion(TFaction* faction, int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  if (!common || common->BlockState != 0) return false;
  return common->VP > 0 || (faction && map_links::FactionIsObjective(*faction, regionUID));
}

// Unlike IsObjectiveRegion, this asks for the faction's own objective, so points on the map are
// not enough. With anyHolder set the answer is true from there on, whoever stands in the region.
bool TRegionCmns::IsObjectiveHeld(TFaction* faction, int32_t regionUID, bool anyHolder) const {
  const TRegionCmn* common = Get(regionUID);
  if (!common || !faction || common->BlockState != 0 || !map_links::FactionIsObjective(*faction, regionUID))
    return false;
  if (anyHolder) return true;
  // The holder is the owner of the region's structures here, not the region's owner as in
  // GetVPHolder.
  TFaction* holder = GetStrucOwner(regionUID);
  if (holder && holder != faction) return false;
  // With no structure owner, the faction needs at least one group of its own side in the region.
  if (!holder && GetFriendlyGroupsNb(0, map_links::FactionUID(*faction), false, 49, regionUID) == 0) return false;
  // Presence by groups alone is enough, so the loyalty rule is tested only when there is a
  // structure owner. That owner is the faction itself by now, since another one was turned away
  // above.
  if (!holder || !map_links::GameLoyaltyRule()) return true;
  TListRegions* records = map_links::FactionRegions(*holder);
  const TRegion* record = records ? records->Fetch(regionUID, true) : nullptr;
  return record && RecordHolds(*record);
}

// An empty list gives true, and UIDs without a region are passed over, so a caller that needs at
// least one real region must check for it first.
bool TRegionCmns::AllRegionsBlocked(const TIntList& regions) const {
  for (const int32_t regionUID : regions)
    if (const TRegionCmn* common = Get(regionUID); common && common->BlockState == 0) return false;
  return true;
}

// ---- Importance of a region ----

namespace {

// The importance a region's transport network adds, by transport level.
int32_t TransportImportance(int32_t level) {
  // The level numbers are not a ranking: level 5 adds 9, which places it between level 2 with 6
  // and level 3 with 18.
  switch (level) {
    case 1: return 3;
    case 2: return 6;
    case 3:
    case 131: return 18;
    case 4:
    case 132: return 27;
    case 5: return 9;
    default: return 0;
  }
}

}  // namespace

// Each part is divided and cut to a whole number by itself. A region with 4 points, development
// 37, transport level 2 and a population of 430 gets 40 + 7 + 6 + 8 = 61, before its structures
// and the owner's objective value are added.
int32_t TRegionCmns::GetRegionImportance(int32_t regionUID) const {
  TRegionCmn* common = Get(regionUID);
  if (!common) return 0;
  int64_t importance = 0;
  for (int32_t i = 0; i < common->Structures.Count(); ++i) {
    const TStructure* structure = common->Structures.Get(i);
    const TStrucDef* def = structure->GetDef();
    // The floor of 2 makes each structure add at least its level, even without a definition. Worth
    // 2 at level 3 adds 3; worth 5 at level 3 adds 15 / 2 = 7.
    const int32_t worth = std::max(2, def ? def->VPGainOnStcBuilt : 0);
    importance += static_cast<int64_t>(worth) * structure->Level / 2;
  }
  importance += static_cast<int64_t>(common->VP) * 10;
  if (TFaction* owner = GetOwner(regionUID)) importance += region_rule_links::FactionObjectiveValue(*owner, regionUID);
  importance += common->Development / 5;
  importance += TransportImportance(common->TransportLvl);
  importance += common->GetPopTotal() / 50;
  // The sum is kept in 64 bits and clamped here, so that very large values stop at the limit
  // instead of wrapping round.
  return static_cast<int32_t>(std::clamp<int64_t>(importance, INT32_MIN, INT32_MAX));
}

// The earliest region wins a tie, and an empty list gives -1. Testing best for -1 lets the first
// region in even when its importance is 0 or less.
int32_t TRegionCmns::GetMostImportantRegion(const TIntList& regions) const {
  int32_t best = -1, bestImportance = 0;
  for (const int32_t regionUID : regions) {
    const int32_t importance = GetRegionImportance(regionUID);
    if (best == -1 || importance > bestImportance) {
      best = regionUID;
      bestImportance = importance;
    }
  }
  return best;
}

// ---- Cities by faction ----

namespace {

enum class CitySide { Enemy, Owned, Friendly };

// Walks the regions in their order and appends those whose city owner stands in the wanted
// relation to the faction. It does not empty out; the callers do that.
void CitiesIn(const TRegionCmns& commons, const TIntList& regions, TIntList& out, bool vpOnly, int32_t factionUID,
              CitySide side) {
  for (const int32_t regionUID : regions) {
    TStructure* city = nullptr;
    TFaction* owner = commons.GetCityOwner(regionUID, city);
    // A region where no city owner is found is on no side and is skipped for all three.
    if (!owner) continue;
    const bool passes = side == CitySide::Owned   ? map_links::FactionUID(*owner) == factionUID
                        : side == CitySide::Enemy ? map_links::FactionIsEnemyOfUID(*owner, factionUID)
                                                  : map_links::FactionIsAlliedWithUID(*owner, factionUID);
    if (!passes) continue;
    // The points must be held by the city's owner, not by the asking faction. A city in a blocked
    // region, or one whose owner fails the loyalty rule, is therefore dropped.
    if (vpOnly && commons.GetFactionVP(owner, regionUID) <= 0) continue;
    out.Add(regionUID);
  }
}

}  // namespace

void TRegionCmns::GetEnemyCitiesInArea(TIntList& out, int32_t areaUID, bool vpOnly, int32_t factionUID) const {
  // Emptied before the area is looked up, so an unknown area leaves no results from an earlier
  // call.
  out.Clear();
  if (const TArea* area = RegionVictoryPointsAreaOrLog(areaUID, "TRegionCmns.GetEnemyCitiesInArea"))
    CitiesIn(*this, *area, out, vpOnly, factionUID, CitySide::Enemy);
}

void TRegionCmns::GetOwnedCitiesInArea(TIntList& out, int32_t areaUID, bool vpOnly, int32_t factionUID) const {
  out.Clear();
  if (const TArea* area = RegionVictoryPointsAreaOrLog(areaUID, "TRegionCmns.GetOwnedCitiesInArea"))
    CitiesIn(*this, *area, out, vpOnly, factionUID, CitySide::Owned);
}

void TRegionCmns::GetFriendlyCitiesInArea(TIntList& out, int32_t areaUID, bool vpOnly, int32_t factionUID) const {
  out.Clear();
  if (const TArea* area = RegionVictoryPointsAreaOrLog(areaUID, "TRegionCmns.GetFriendlyCitiesInArea"))
    GetFriendlyCitiesInRegions(*area, out, vpOnly, factionUID);
}

void TRegionCmns::GetFriendlyCitiesInRegions(const TIntList& regions, TIntList& out, bool vpOnly,
                                             int32_t factionUID) const {
  // The list is emptied before regions is walked, so the two must not be the same list, or nothing
  // would be found.
  out.Clear();
  CitiesIn(*this, regions, out, vpOnly, factionUID, CitySide::Friendly);
}

void TRegionCmns::GetOwnedHarborsInArea(std::vector<TStructure*>& out, int32_t areaUID, bool operatingOnly,
                                        TFaction* faction) const {
  out.clear();
  const TArea* area = RegionVictoryPointsAreaOrLog(areaUID, "TRegionCmns.GetOwnedHarborsInArea");
  if (!area || !faction) return;
  for (const int32_t regionUID : *area) {
    TStructure* harbor = GetHarbor(regionUID);
    // Ownership is compared by the bound faction pointer, so a harbour whose faction is not bound
    // is left out.
    if (!harbor || harbor->Faction != faction) continue;
    if (operatingOnly) {
      // Whether the harbour operates is kept in its owner's region record, not in the structure;
      // without such a record it counts as not operating.
      const TRegion* record = harbor->GetRegion();
      if (!record || !record->HarborOperating) continue;
    }
    out.push_back(harbor);
  }
}

void TRegionCmns::GetAreasWithOwnedVPCities(TIntList& out, int32_t factionUID) const {
  out.Clear();
  if (!Areas) return;
  // One list serves all areas, which works because GetOwnedCitiesInArea empties it at each call.
  TIntList cities;
  for (const auto& area : *Areas) {
    // Areas of the other ranks are passed over, so the result holds mid-rank UIDs only.
    if (!area || area->Hierarchy != AreaHierarchyMid) continue;
    GetOwnedCitiesInArea(cities, area->UID, true, factionUID);
    if (cities.Count() > 0) out.Add(area->UID);
  }
}

// Adds up levels, not cities: two cities of levels 3 and 5 give 8. With skipBlocked only state 2
// is left out, whereas the points rules above leave out every state but 0.
int32_t TRegionCmns::GetCityLevelsOfFaction(int32_t factionUID, bool skipBlocked) const {
  int32_t sum = 0;
  for (int32_t uid = 0; uid < Count(); ++uid) {
    const TRegionCmn* common = Get(uid);
    if (!common || (skipBlocked && common->BlockState == RegionVictoryPointsBlockedForGood)) continue;
    // The owner is compared by UID here, so a city counts even while its faction pointer is not
    // bound.
    if (const TStructure* city = GetCity(uid); city && city->FactionUID == factionUID) sum += city->Level;
  }
  return sum;
}

int32_t TRegionCmns::GetCityLevelsOfFactionInArea(int32_t factionUID, int32_t areaUID, bool skipBlocked) const {
  const TArea* area = RegionVictoryPointsAreaOrLog(areaUID, "TRegionCmns.GetCityLevelsOfFactionInArea");
  if (!area) return 0;
  int32_t sum = 0;
  for (const int32_t uid : *area) {
    const TRegionCmn* common = Get(uid);
    if (!common || (skipBlocked && common->BlockState == RegionVictoryPointsBlockedForGood)) continue;
    if (const TStructure* city = GetCity(uid); city && city->FactionUID == factionUID) sum += city->Level;
  }
  return sum;
}

// Blocked regions are included, as there is no switch to skip them.
double TRegionCmns::GetAvgCityLevelOfFactionInArea(int32_t factionUID, int32_t areaUID) const {
  const TArea* area = RegionVictoryPointsAreaOrLog(areaUID, "TRegionCmns.GetAvgCityLevelOfFactionInArea");
  if (!area) return 0.0;
  int32_t sum = 0, count = 0;
  for (const int32_t uid : *area)
    if (const TStructure* city = GetCity(uid); city && city->FactionUID == factionUID) {
      sum += city->Level;
      ++count;
    }
  // The divisor of at least 1 gives 0.0 when the faction has no city there. The cast comes before
  // the division and keeps the fraction: levels 4 and 7 give 5.5.
  return static_cast<double>(sum) / std::max(1, count);
}

}  // namespace tolk
