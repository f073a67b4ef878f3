// Stacks in a region: placing a stack in a region, the counts, sums and random picks over a record's stacks and units, and the unit values over a list of regions.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"
#include "core/random_bag.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"

namespace tolk {

namespace {

// The special order of a stack entrenched inside a structure.
constexpr int32_t ShelterOrder = 5;
// The link state of a stack bombarding the region ahead of it.
constexpr int32_t BombardLinkState = 5;
// The ability scope of a leader's own abilities.
constexpr int32_t RegionStackQueriesLeaderAbilityScope = 3;

// A member of a class or family set; a set holding 255 takes every member.
bool InSet(const std::bitset<256>& set, int32_t member) {
  // Tested before the range check, so a set holding 255 also accepts members outside 0 to 255.
  if (set.test(255)) return true;
  // The range check must come first, since std::bitset::test throws on a position beyond the set.
  return member >= 0 && member < 256 && set.test(static_cast<size_t>(member));
}

}  // namespace

// Works on this record's stacks only, while TRegionCmns::EjectFromStructures works on the region's
// shared list and can include allies.
bool TRegion::ExpelGarrisons() {
  bool expelled = false;
  for (TGroup* group : Groups) {
    if (group->InStructure == 0) continue;
    group->SetInStructure(0);
    group->SetEntrenchment(0);
    group->SetOrder(ShelterOrder, false, true);
    expelled = true;
  }
  // Runs even when no stack was sheltered, and its outcome does not enter the returned value,
  // which speaks only of the stacks in the loop.
  CheckEjectFleets(true);
  return expelled;
}

// ---- Look-ups and counts over the stacks ----

TGroup* TRegion::GetFirstGroupOfKind(int32_t kind) const {
  // AttachGroup appends, so among several stacks of the kind the one that joined this record
  // earliest is returned. Null means there is none, which HasLandGroup relies on.
  for (TGroup* group : Groups)
    if (group->GetKind() == kind) return group;
  return nullptr;
}

bool TRegion::HasLandGroup() const { return GetFirstGroupOfKind(LandKind) != nullptr; }

// Only an InStructure of exactly 1 counts as sheltered here.
int32_t TRegion::CountGroupsOfKind(int32_t kind, bool skipSheltered) const {
  int32_t count = 0;
  for (const TGroup* group : Groups)
    if (group->GetKind() == kind && !(skipSheltered && group->InStructure == 1)) ++count;
  return count;
}

bool TRegion::HasDockedFleet() const {
  return std::any_of(Groups.begin(), Groups.end(), [](const TGroup* group) { return group->IsInPort(); });
}

bool TRegion::HasGarrison() const {
  // A record without structures answers false before any stack is looked at.
  return HasStructures() && std::any_of(Groups.begin(), Groups.end(), [](const TGroup* group) {
           return group->GetKind() == LandKind && group->InStructure == 1;
         });
}

bool TRegion::HasOffensiveFieldGroup() const {
  // Posture 0 is the one PickOffensiveOnly lets through. Passive stacks have posture 2, so they
  // satisfy neither this test nor HasDefensiveFieldGroup.
  return std::any_of(Groups.begin(), Groups.end(), [](const TGroup* group) {
    return group->GetKind() == LandKind && group->InStructure == 0 && group->Posture == 0;
  });
}

bool TRegion::HasDefensiveFieldGroup() const {
  return std::any_of(Groups.begin(), Groups.end(), [](const TGroup* group) {
    return group->GetKind() == LandKind && group->InStructure == 0 && group->Posture == 1;
  });
}

// Ask this of the record the stack stands in, not of the target's: the target is matched against
// the next region on the stack's way. All four conditions must hold for the same stack.
bool TRegion::HasBombardingGroup(int32_t targetRegionUID) const {
  for (TGroup* group : Groups)
    if (group->GetKind() == LandKind && group->IsMoving() && group->GetNextSubSpaceUID() == targetRegionUID &&
        group->GetLinkState() == BombardLinkState)
      return true;
  return false;
}

int32_t TRegion::CountUnitsWithAttribute(std::string_view tag) const {
  int32_t count = 0;
  for (const TGroup* group : Groups) count += group->CountUnitsWithAttribute(tag);
  return count;
}

// Leader-only units stay out even when the set holds 255 and so takes every class.
int32_t TRegion::CountUnitsOfClasses(const std::bitset<256>& classes) const {
  int32_t count = 0;
  for (const TGroup* group : Groups)
    for (int32_t i = 0; i < group->Count(); ++i) {
      const TUnit* unit = group->GetUnit(i);
      if (!unit->IsLeaderOnly() && InSet(classes, unit->GetClass())) ++count;
    }
  return count;
}

int32_t TRegion::GetNumOfSubUnits(const std::bitset<256>& families) const {
  int32_t count = 0;
  for (const TGroup* group : Groups) {
    // SubUnits is walked right after this call on the same stack, so the list must be built first.
    group->BuildSubUnitList();
    for (const TSubUnit* subUnit : group->SubUnits) {
      const TModel* model = subUnit->GetModel();
      // A subunit without a model is not counted, even with a set that takes every family.
      if (model && InSet(families, model->Family)) ++count;
    }
  }
  return count;
}

// A kind of -1 takes every kind. The lock test applies to the whole stack, before its list is
// built, while the support test applies to each subunit.
int32_t TRegion::CountSubUnitsOfKind(int32_t kind, bool skipSupport, bool skipLocked) const {
  int32_t count = 0;
  for (const TGroup* group : Groups) {
    if (skipLocked && group->IsLocked(false, 0)) continue;
    group->BuildSubUnitList();
    for (const TSubUnit* subUnit : group->SubUnits)
      if ((kind == -1 || subUnit->GetKind() == kind) && !(skipSupport && subUnit->IsSupport())) ++count;
  }
  return count;
}

// Definitions are compared by pointer. With combined, a unit's own definition and its entries
// count separately: a unit of the definition with two matching entries adds 3, and adds 1 without
// combined.
int32_t TRegion::CountUnitDef(const TUnitDef* unitDef, bool combined) const {
  int32_t count = 0;
  for (const TGroup* group : Groups)
    for (int32_t i = 0; i < group->Count(); ++i) {
      const TUnit* unit = group->GetUnit(i);
      if (unit->GetUnitDef() == unitDef) ++count;
      if (!combined) continue;
      for (int32_t entry = 0; entry < unit->GetCombiCount(); ++entry)
        if (unit->GetCombiEntryDef(entry) == unitDef) ++count;
    }
  return count;
}

// Compares one leader per stack, the one the stack itself names, unlike CountLeaders, which goes
// through the units. A later leader replaces the current best only if LeaderIsPrevalent says so.
// Returns null if no stack's leader can lead the kind.
TSubUnit* TRegion::GetBestLeader(int32_t kind) const {
  TSubUnit* best = nullptr;
  for (const TGroup* group : Groups) {
    TSubUnit* leader = group->GetLeader();
    if (!leader || !leader->CanLeadKind(kind)) continue;
    if (!best || leader->LeaderIsPrevalent(best, kind, true)) best = leader;
  }
  return best;
}

// Only the abilities of the leader chosen by GetBestLeader are searched; a better ability of
// another leader in the region is not considered.
TAbiSubU* TRegion::GetBestLeaderAbility(int32_t kind, int32_t abilityKind) const {
  const TSubUnit* leader = GetBestLeader(kind);
  return leader ? leader->GetBestAbility(RegionStackQueriesLeaderAbilityScope, abilityKind) : nullptr;
}

TGroup* TRegion::GetLongestRangeGroup(bool shelteredOnly) const {
  TGroup* best = nullptr;
  int32_t bestRange = INT32_MIN;
  for (TGroup* group : Groups) {
    if (shelteredOnly && group->InStructure == 0) continue;
    const int32_t range = group->GetMaxRange();
    // The first eligible stack is taken whatever its range, and the strict comparison then lets
    // the earlier stack keep a tie.
    if (!best || range > bestRange) {
      best = group;
      bestRange = range;
    }
  }
  return best;
}

// The sum runs in 64 bits and is clamped at the end, so two stacks of 1,500,000,000 give
// 2,147,483,647 instead of wrapping to a negative number.
int32_t TRegion::GetPowerOfKind(int32_t kind) const {
  int64_t power = 0;
  for (const TGroup* group : Groups)
    if (group->GetKind() == kind) power += group->GetPower();
  return static_cast<int32_t>(std::clamp<int64_t>(power, INT32_MIN, INT32_MAX));
}

int32_t TRegion::GetWeightOfKind(int32_t kind) const {
  int64_t weight = 0;
  // Locked stacks are left out of the weight, whereas GetPowerOfKind includes them.
  for (const TGroup* group : Groups)
    if (group->GetKind() == kind && !group->IsLocked(true, 20)) weight += group->GetTotalWeight();
  return static_cast<int32_t>(std::clamp<int64_t>(weight, INT32_MIN, INT32_MAX));
}

// ---- Random picks ----

TGroup* TRegion::PickGroup(int32_t filterBits) const {
  // With no stacks the method returns before a bag is made or a pick is asked for.
  if (Groups.empty()) return nullptr;
  TRandomBag bag;
  for (const TGroup* group : Groups) {
    if (PickFilterExcludes(*group, filterBits)) continue;
    const int32_t leaderUnits = (filterBits & PickSkipLeadersOnly) ? group->CountLeaderUnits(-1, false) : 0;
    // Drops a stack made up entirely of leader units, and also an empty one, as 0 equals 0.
    if ((filterBits & PickSkipLeadersOnly) && leaderUnits == group->Count()) continue;
    int32_t weight = 1;
    // The first matching bit decides the weight: combat units, then units that are not leaders,
    // then supply units. A stack of 5 units with 2 leader units weighs 3 under PickSkipLeadersOnly
    // alone; if PickByCombatUnits is set too, its combat units are the weight, but the leader test
    // above still applies.
    if (filterBits & PickByCombatUnits)
      weight = group->CountCombatUnits(false);
    else if (filterBits & PickSkipLeadersOnly)
      weight = group->Count() - leaderUnits;
    else if (filterBits & PickBySupplyUnits)
      weight = group->CountSupplyUnits();
    bag.Add(group->UID, false, weight);
  }
  // The bag holds UIDs, so the result goes through TForceIndex to get the stack back. If the
  // filters left nothing to add, Empty turns into null.
  const int32_t uid = bag.Pick();
  if (uid == TRandomBag::Empty) return nullptr;
  return TForceIndex::FindGroup(uid);
}

// Puts the units of all stacks into one bag, so the draw is over units and a stack with more
// eligible units has more entries. A unitClass of -1 accepts every class; null means no unit
// qualified.
TUnit* TRegion::PickUnit(int32_t unitClass, bool skipLeaderOnly) const {
  TRandomBag bag;
  for (const TGroup* group : Groups)
    for (int32_t i = 0; i < group->Count(); ++i) {
      const TUnit* unit = group->GetUnit(i);
      if (skipLeaderOnly && unit->IsLeaderOnly()) continue;
      if (unitClass != -1 && unit->GetClass() != unitClass) continue;
      bag.Add(unit->UID);
    }
  const int32_t uid = bag.Pick();
  if (uid == TRandomBag::Empty) return nullptr;
  return TForceIndex::FindUnit(uid);
}

// ---- Supply users of a faction in a region ----

int32_t TRegionCmn::CountSupplyUsers(TFaction* faction) const {
  // Counts units, not stacks: a stack of 4 units of which 3 use supply adds 3. The shared list
  // holds the stacks of other factions too, hence the UID test.
  if (!faction) return 0;
  const int32_t factionUID = map_links::FactionUID(*faction);
  int32_t count = 0;
  for (int32_t i = 0; i < Groups->Count(); ++i) {
    const TGroup* group = Groups->Get(i);
    if (group->FactionUID != factionUID) continue;
    for (int32_t u = 0; u < group->Count(); ++u)
      if (group->GetUnit(u)->GetTotalSupUsage(skSupply) > 0) ++count;
  }
  return count;
}

int32_t TRegionInfos::GetSupplyUsersNb() {
  // A cached -1 means not counted yet, so 0 is a valid stored answer and is not counted again.
  // Later changes in the stacks stay unseen until the field is set back to -1.
  if (SupplyUsersCache == -1) SupplyUsersCache = Common ? Common->CountSupplyUsers(Faction) : 0;
  return SupplyUsersCache;
}

// ---- Unit values over a list of regions ----

namespace {

// Own is decided by comparing faction UIDs; the other two need the stack's owner looked up and
// asked about its relation.
enum class ValueSide { Own, Allied, Enemy };

// The power of the units of a kind in the stacks that the side test passes,
// over the open regions of the list; a locked unit counts with the
// percentage of its lock count (1 to 4, any other count the fifth).
// With noting, the units' powers are appended to it in the order they are visited; with known, they are taken
// from there in that order instead of being asked (the regions, stacks and units must be those that noted them);
// with a source, they are taken from it.
int32_t UnitsValueInArea(const TRegionCmns& commons, const TIntList& regions, int32_t factionUID, int32_t unitKind,
                         const std::array<int32_t, 5>& lockPcts, ValueSide side,
                         std::vector<int64_t>* noting = nullptr, const std::vector<int64_t>* known = nullptr,
                         TUnitPowerSource* source = nullptr) {
  int64_t total = 0;
  // Position in known. It moves on only for units that reach the power step, the same units for
  // which noting gets an entry, so both walks stay aligned.
  size_t next = 0;
  // Nothing the walk asks changes an element between two powers: the units share one scope.
  TPowerScope powerScope;
  for (const int32_t regionUID : regions) {
    const TRegionCmn* common = commons.Get(regionUID);
    // A region without shared state, or one that is not open, adds nothing to the total.
    if (!common || common->BlockState != BlockOpen) continue;
    for (int32_t i = 0; i < common->Groups->Count(); ++i) {
      const TGroup* group = common->Groups->Get(i);
      if (side == ValueSide::Own) {
        if (group->FactionUID != factionUID) continue;
      } else {
        const TFaction* owner = map_links::FactionByUID(group->FactionUID, false);
        if (!owner) continue;
        // The relation is asked from the side of the stack's owner towards the given faction, not
        // the other way round.
        const bool passes = side == ValueSide::Allied ? map_links::FactionIsAlliedWithUID(*owner, factionUID)
                                                      : map_links::FactionIsEnemyOfUID(*owner, factionUID);
        if (!passes) continue;
      }
      for (int32_t u = 0; u < group->Count(); ++u) {
        const TUnit* unit = group->GetUnit(u);
        if (unit->GetKind() != unitKind) continue;
        // Noted powers take precedence over a source, and the unit itself is asked only when
        // neither is given.
        int64_t power = known    ? (*known)[next++]
                        : source ? source->Of(*unit, powerScope)
                                 : unit->GetPower(powerScope);
        // The power is noted before the lock percentage is applied, so a second walk can use other
        // percentages on the same numbers.
        if (noting) noting->push_back(power);
        if (unit->IsLocked()) {
          // The sign of LockTurns is ignored: -2 picks the second percentage, and 0 on a locked
          // unit picks the fifth. With power 450 and 75 percent the unit adds 337, as the integer
          // division drops the half.
          const int32_t turns = std::abs(unit->LockTurns);
          const int32_t pct = turns >= 1 && turns <= 4 ? lockPcts[static_cast<size_t>(turns - 1)] : lockPcts[4];
          power = power * pct / 100;
        }
        total += power;
      }
    }
  }
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t TRegionCmns::GetFactionUnitsValueInArea(const TIntList& regions, int32_t factionUID, int32_t unitKind,
                                                int32_t lock1Pct, int32_t lock2Pct, int32_t lock3Pct,
                                                int32_t lock4Pct, int32_t lockOtherPct) const {
  // The order of the five percentages matters, because UnitsValueInArea indexes them by lock count
  // minus one.
  return UnitsValueInArea(*this, regions, factionUID, unitKind, {lock1Pct, lock2Pct, lock3Pct, lock4Pct, lockOtherPct},
                          ValueSide::Own);
}

int32_t TRegionCmns::GetFactionUnitsValueInArea(const TIntList& regions, int32_t factionUID, int32_t unitKind,
                                                const std::array<int32_t, 5>& lockPcts,
                                                TUnitPowerSource& powers) const {
  // Gives the walk a source, so each power comes from the caller's object instead of a direct call
  // on the unit.
  return UnitsValueInArea(*this, regions, factionUID, unitKind, lockPcts, ValueSide::Own, nullptr, nullptr, &powers);
}

std::pair<int32_t, int32_t> TRegionCmns::GetFactionUnitsValuesInArea(const TIntList& regions, int32_t factionUID,
                                                                      int32_t unitKind,
                                                                      const std::array<int32_t, 5>& firstPcts,
                                                                      const std::array<int32_t, 5>& secondPcts) const {
  // Nothing changes between the two walks: both visit the same units, whose powers stand.
  std::vector<int64_t> powers;
  // The log counter is read before the first walk to tell whether that walk wrote any line.
  const uint64_t lines = LogLinesAdded;
  const int32_t first = UnitsValueInArea(*this, regions, factionUID, unitKind, firstPcts, ValueSide::Own, &powers);
  const bool quiet = LogLinesAdded == lines;
  // The noted powers are reused only after a walk that logged nothing. Otherwise the second walk
  // asks the units again, since skipping those calls would also skip the lines they write.
  const int32_t second = UnitsValueInArea(*this, regions, factionUID, unitKind, secondPcts, ValueSide::Own, nullptr,
                                          quiet ? &powers : nullptr);
  return {first, second};
}

int32_t TRegionCmns::GetAlliedUnitsValueInArea(const TIntList& regions, int32_t factionUID, int32_t unitKind,
                                               int32_t lock1Pct, int32_t lock2Pct, int32_t lock3Pct,
                                               int32_t lock4Pct, int32_t lockOtherPct) const {
  return UnitsValueInArea(*this, regions, factionUID, unitKind, {lock1Pct, lock2Pct, lock3Pct, lock4Pct, lockOtherPct},
                          ValueSide::Allied);
}

int32_t TRegionCmns::GetEnemyUnitsValueInArea(const TIntList& regions, int32_t factionUID, int32_t unitKind,
                                              int32_t lock1Pct, int32_t lock2Pct, int32_t lock3Pct,
                                              int32_t lock4Pct, int32_t lockOtherPct) const {
  return UnitsValueInArea(*this, regions, factionUID, unitKind, {lock1Pct, lock2Pct, lock3Pct, lock4Pct, lockOtherPct},
                          ValueSide::Enemy);
}

double TRegionCmns::GetPowerRatioInArea(TFaction* faction, int32_t regionUID, int32_t linkSteps) const {
  // Without a faction or the region table the answer is 0.2, the same as the lowest ratio the
  // clamp below allows.
  if (!faction || !RegionDefs) return 0.2;
  TIntList regions;
  RegionDefs->GetRegionsList(regionUID, regions, linkSteps, true, nullptr);
  const int32_t factionUID = map_links::FactionUID(*faction);
  // Only land units count, and locked ones count for less: a power of 400 under a lock count of 3
  // adds 200. Storing the sums as double makes the later division a real one.
  const double allied = GetAlliedUnitsValueInArea(regions, factionUID, LandKind, 100, 75, 50, 25, 10);
  const double enemy = GetEnemyUnitsValueInArea(regions, factionUID, LandKind, 100, 75, 50, 25, 10);
  // The enemy value is raised to at least 1 to avoid dividing by zero. Allied 600 against enemy
  // 400 gives 1.5; against no enemy it gives 600, which is cut to 10.
  return std::clamp(allied / std::max(1.0, enemy), 0.2, 10.0);
}

}  // namespace tolk
