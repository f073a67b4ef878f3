// Stacks: the daily activation of their units, marching together and arriving together.
#include <algorithm>
#include <exception>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "forces/command_links.h"
#include "forces/faction_links.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/region.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Settles which units of a stack may act on the day, and keeps stacks that march together in step.
// CalcActivation sets the per-unit flags that IsActivated and MarkUnitsActed read or change, and
// may lock a stack that failed to activate. MarchTogetherWith copies one stack's destination and
// march order to its followers in a list; SynchronizeMarchWith tests that same order when it makes
// the quicker stacks wait for the slowest. MarchTogether and SynchronizeMarch are the forms that
// take the list from the start region.
constexpr int32_t OrderWait = 11;
constexpr int32_t OrderMarchTogether = 13;
constexpr int32_t FormedCommandUnpaidMessage = 124;
// With this activation level an inactive land stack may hold its position.
constexpr int32_t HoldingActivationLevel = 2;
// rulOpReserve values: the march follows rank, or the headquarters chain.
constexpr int32_t OpReserveByRank = 1;
constexpr int32_t OpReserveByChain = 2;

// Both bounds count. For a level outside them CalcActivation clears FormedFlag and charges
// nothing.
bool IsFormedLevel(int32_t level) { return level >= 1 && level <= 3; }

// A unit that is not a support unit and still has hits.
bool HasCombatUnit(const TGroup& stack) {
  for (int32_t i = 0; i < stack.Count(); ++i)
    if (stack.GetUnit(i)->IsCombatUnit() && !stack.GetUnit(i)->HasNoHits()) return true;
  return false;
}

}  // namespace

// The leader unit's flag decides for the whole land stack; other kinds, and a stack with no leader
// unit, count as activated.
bool TGroup::IsActivated() const {
  if (GetKind() != LandKind) return true;
  const TUnit* unit = GetLeaderUnit();
  return !unit || unit->Activated != 0;
}

void TGroup::CalcActivation() {
  const bool landRegion = RegionDefs && RegionDefs->IsLandRegion(StartSubSpace);
  TFaction* faction = GetFaction();
  for (int32_t i = 0; i < Count(); ++i) {
    TUnit* unit = GetUnit(i);
    const TSubUnit* leader = unit->GetLeader();
    // Only a unit under a non-naval leader can be made to roll, and then only on land with an
    // activation level other than 0.
    if (leader && !leader->IsNavalLeader()) {
      if (!landRegion || GameIsTutorial() || ActivationLevel == 0)
        unit->Activated = 1;
      else
        unit->RollActivation(false);
    } else {
      unit->Activated = 1;
    }
    unit->ActedFlag = 0;
    if (!IsFormedLevel(unit->FormedLevel)) {
      unit->FormedFlag = 0;
    } else if (unit->FormedFlag == 0 && faction) {
      // The cost is paid once: a set FormedFlag skips this branch on later calls, while a failed
      // payment leaves it at 0, so the next call tries again.
      if (FactionPayFormedCommand(*faction, combCostMoney, combCostWSU, combCostConsc))
        unit->FormedFlag = 1;
      else
        FactionTurnMessage(*faction, FormedCommandUnpaidMessage, unit->GetName(), StartSubSpace);
    }
  }
  // This must follow the loop, since IsActivated reads the flag set there. The dice come last in
  // the condition, so no random number is drawn for stacks that cannot hold.
  if (ActivationLevel == HoldingActivationLevel && !IsActivated() && GetKind() == LandKind &&
      Dice(100) <= GetHoldChance()) {
    for (int32_t i = 0; i < Count(); ++i)
      if (GetUnit(i)->LockTurns == 0) GetUnit(i)->LockTurns = 1;
  }
}

int32_t TGroup::GetHoldChance() const {
  const TRegion* region = pStartRegion();
  const int32_t control = region ? region->Control : 0;
  // Integer arithmetic: with Control 50 and fixHARuleChanceMC 80 the chance is 100 - 4000 / 100 =
  // 60, before the supply deductions. Without a region, control is 0 and the chance starts at 100.
  int32_t chance = 100 - control * fixHARuleChanceMC / 100;
  const int32_t supplyState = GetSupplyState();
  if (supplyState == 1) chance -= fixHARuleChancePartSupply;
  if (supplyState == 2) chance -= fixHARuleChanceNoSupply;
  return chance;
}

void TGroup::MarkUnitsActed() {
  for (int32_t i = 0; i < Count(); ++i) GetUnit(i)->ActedFlag = 1;
}

void TGroup::MarchTogether() {
  if (!HasOrder(OrderMarchTogether)) return;
  const TRegion* region = pStartRegion();
  if (region) MarchTogetherWith(region->Groups);
}

void TGroup::MarchTogetherWith(const std::vector<TGroup*>& stacks) {
  if (!HasOrder(OrderMarchTogether)) return;
  // By chain only a headquarters leads, and just the stacks whose parent it is; by rank a
  // follower's leader must rank strictly lower, which also keeps this stack from following itself.
  if (rulOpReserve == OpReserveByChain && !IsHQStack()) return;
  const int32_t rank = GetLeaderRank();
  for (TGroup* stack : stacks) {
    if (!stack) continue;
    if (rulOpReserve == OpReserveByChain && stack->GetParentHQ() != this) continue;
    if (rulOpReserve == OpReserveByRank && stack->GetLeaderRank() >= rank) continue;
    if (stack->IsLocked(true, 0)) continue;
    // PositionEditable is raised just for the destination writes and lowered again once they are
    // done.
    stack->PositionEditable = 1;
    stack->EndGameSpace = MainMapUID;
    stack->EndX = EndX;
    stack->EndY = EndY;
    stack->SetEndSubSpace(EndSubSpace);
    stack->Path = Path;
    stack->PositionEditable = 0;
    // A stack with no fighting unit left keeps its own posture.
    if (HasCombatUnit(*stack)) stack->Posture = Posture;
    stack->SetOrder(OrderMarchTogether, true, true);
    // With -1 here, the follower's own intercept fields stay untouched.
    if (InterceptFactionUID != -1) {
      stack->InterceptFactionUID = InterceptFactionUID;
      stack->InterceptUnitUID = InterceptUnitUID;
    }
  }
}

void TGroup::SynchronizeMarch() {
  const TRegion* region = pStartRegion();
  if (region) SynchronizeMarchWith(region->Groups);
}

void TGroup::SynchronizeMarchWith(const std::vector<TGroup*>& stacks) {
  try {
    if (!IsMoving() || !HasOrder(OrderMarchTogether)) return;
    if (rulOpReserve == OpReserveByChain && IsIndependent()) return;
    const int32_t next = GetNextSubSpaceUID();
    TGroup* parent = GetParentHQ();
    std::vector<TGroup*> members;
    for (TGroup* stack : stacks) {
      // Only stacks heading for the same next region can be matched, as the wait is worked out for
      // that shared leg.
      if (!stack || !stack->IsMoving() || stack->GetNextSubSpaceUID() != next) continue;
      const bool marching = stack->HasOrder(OrderMarchTogether);
      if (stack == this || stack == parent || stack->GetParentHQ() == this ||
          (ShareParentHQ(stack) && marching) ||
          (rulOpReserve == OpReserveByRank && stack->GetLeaderRank() >= 2 && marching))
        members.push_back(stack);
    }
    // Both vectors run parallel to members: legs holds the path cost alone, totals adds the
    // special order days already set.
    std::vector<int32_t> legs, totals;
    int32_t slowest = 0;
    for (TGroup* member : members) {
      legs.push_back(member->GetPathCost(false, 1));
      totals.push_back(legs.back() + member->SpecOrderDays);
      slowest = std::max(slowest, totals.back());
    }
    // Also the way out when no stack qualified, as slowest is then still 0.
    if (slowest <= 0) return;
    for (size_t i = 0; i < members.size(); ++i) {
      if (totals[i] >= slowest) continue;
      members[i]->SetOrder(OrderWait, true, true);
      // The wait replaces the old days instead of adding to them, hence legs and not totals. With
      // legs 2 and 5 and days 1 and 1, the totals are 3 and 6; the first stack gets 6 - 2 = 4 days
      // and both end at 6.
      members[i]->SpecOrderDays = slowest - legs[i];
    }
  } catch (const std::exception& e) {
    // The exception stops here, so the caller goes on; waits given before it remain.
    WriteLog({"THost.MoveGroups", "Exception caught:", e.what(), UID, Name}, LogError);
  }
}

}  // namespace tolk
