// Stack daily movement: the next region of a route, a day's advance of the units' progress, cancelling and trimming a move, and the rules run on arrival.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"
#include "forces/detection_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/movement_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/path_finder.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Cohesion changes of stacks going aboard or ashore.
constexpr int32_t CohesionOnCarrierArrival = -5;
// Applied when a stack carried free finishes a move, but only with the cohesion rule switched on.
constexpr int32_t CohesionOnLeavingCarrier = -10;
constexpr int32_t CohesionOnBeachLanding = -20;
constexpr int32_t CohesionOnBeachEmbarking = -10;
// The turn messages of a stack held by the front, and of one that found no link.
constexpr int32_t BlockedByFrontMessage = 58;
constexpr int32_t LinkInterdictedMessage = 143;

// Adds delta to the cohesion of every element of every unit through SetCohesion, so a negative
// delta is a loss.
void ChangeStackCohesion(TGroup& group, int32_t delta) {
  for (int32_t i = 0; i < group.Count(); ++i) {
    TUnit* unit = group.GetUnit(i);
    for (int32_t j = 0; j < unit->Count(); ++j) {
      TSubUnit* subUnit = unit->GetSubUnit(j);
      subUnit->SetCohesion(subUnit->Cohesion + delta);
    }
  }
}

// Without a region table the answer is false, so the region counts as water in the landing checks.
bool IsLand(int32_t regionUID) { return RegionDefs && RegionDefs->IsLandRegion(regionUID); }

// A stack without a faction gets 0.
int32_t GroupMovementAlliedControl(const TGroup& group, int32_t regionUID) {
  TFaction* faction = group.GetFaction();
  return faction ? detection_links::RegionAlliedControl(*faction, regionUID) : 0;
}

}  // namespace

// Finds the next step by the stored path when it still fits the move, otherwise by testing the
// route to the destination. It can rewrite EndSubSpace and clear Path, so it is not a plain
// getter.
int32_t TGroup::GetNextSubSpaceUID() {
  if (!IsMoving() || EndSubSpace == -1) {
    PositionEditable = 1;
    SetEndSubSpace(StartSubSpace);
    PositionEditable = 0;
    Path.Clear();
    WriteLog({"TGroup.GetNextSubSpaceUID", "Call while the group is not moving"}, LogError);
    return StartSubSpace;
  }
  // The stored path is used only if it still runs from the current region to the current
  // destination. With path 4, 7, 9, start 4 and end 9, the next region is 7.
  if (Path.Count() > 0 && Path.Get(Path.Count() - 1) == EndSubSpace && Path.Get(0) == StartSubSpace) {
    const int32_t at = Path.IndexOf(StartSubSpace);
    if (at >= 0 && at + 1 < Path.Count()) return Path.Get(at + 1);
    WriteLog({"TGroup.GetNextSubSpaceUID", "Erroneous logic, current position not found in the path"}, LogError);
    Path.Clear();
    return StartSubSpace;
  }
  // With no route, the destination falls back to the last region of the path, or to the stack's
  // own region when the path is empty.
  if (!PathExists(EndSubSpace, true, false, false)) {
    PositionEditable = 1;
    SetEndSubSpace(Path.Count() == 0 ? StartSubSpace : Path.Get(Path.Count() - 1));
    PositionEditable = 0;
  }
  return EndSubSpace;
}

// Spends one day on the step to the next region and returns true only when every unit has paid its
// full cost. It does not write StartSubSpace itself.
bool TGroup::MoveTowardDestination(int32_t day) {
  if (!IsMoving()) return false;
  const int32_t next = GetNextSubSpaceUID();
  if (next == -1) {
    WriteLog({"TGroup.MoveTowardDestination", "Group (UID, Name):", UID, Name, "Unable to locate next region"},
             LogError);
    return false;
  }
  // The link state is read before the links are cleared below, since it decides which arrival rule
  // applies. Cargo stacks in the two states tested next gain no progress here.
  const int32_t state = GetLinkState();
  if (state == lsCarrierFreeCargo || state == lsCarrierBoundCargo) return false;
  const TPathFinder* finder = movement_links::FactionPathFinder(FactionUID);
  if (finder && !finder->HasLink(StartSubSpace, next)) {
    movement_links::FactionStackMessage(FactionUID, LinkInterdictedMessage, GetName(), "", next, 0);
    CancelMove(true);
    return false;
  }
  if (!CanEnterRegion(next, true)) {
    CancelMove(true);
    return false;
  }
  // A pinned stack makes no progress that day but keeps its order until day is 2 or more; the
  // cancellation then leaves its link alone.
  if (movement_links::GroupIsPinned(*this, next)) {
    movement_links::FactionStackMessage(FactionUID, BlockedByFrontMessage, GetName(), "", StartSubSpace, 0);
    if (day >= 2) CancelMove(false);
    Posture = psOffensive;
    return false;
  }
  // Progress must be updated before the loop below compares each unit's days with its cost for the
  // same step.
  GetMaxDaysSpent(next, true);
  bool arrived = true;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit* unit = GetUnit(i);
    if (unit->MoveDays < unit->GetMoveCost(StartSubSpace, next, true)) arrived = false;
  }
  movement_links::GroupMarkUnitsActed(*this);
  Entrenchment = 0;
  if (rulCohesion) movement_links::GroupAttritionOnMove(*this);
  if (!arrived) return false;
  ResetMoves();
  // A transported stack joins its carrier only at the final destination. The carrier is looked up
  // and joined before the link is cleared.
  if (state == lsTransported && next == EndSubSpace) {
    if (TGroup* carrier = movement_links::GroupLinkGroup(*this)) {
      movement_links::GroupAddGroup(*carrier, *this);
      carrier->ResetUnitsToRegion();
    }
    movement_links::GroupClearBothLinking(*this, false);
    if (rulCohesion) ChangeStackCohesion(*this, CohesionOnCarrierArrival);
  } else if (state == lsCarriedFree) {
    movement_links::GroupClearBothLinking(*this, false);
    if (rulCohesion) ChangeStackCohesion(*this, CohesionOnLeavingCarrier);
  } else if (rulCohesion && HasOrder(soRiverMove)) {
    const bool fromLand = IsLand(StartSubSpace), toLand = IsLand(next);
    // Coming ashore depends on control of the region entered, while embarking depends on control
    // of the region left.
    if (!fromLand && toLand && GroupMovementAlliedControl(*this, next) < ctlNoBeachHead) {
      ChangeStackCohesion(*this, CohesionOnBeachLanding);
      return true;
    }
    if (fromLand && !toLand && GroupMovementAlliedControl(*this, StartSubSpace) < ctlNoBeachHead)
      ChangeStackCohesion(*this, CohesionOnBeachEmbarking);
  }
  return true;
}

// Updates each unit's days toward nextUID, then cuts quicker units back to the slowest one's
// fraction. With costs 2 and 6 and both units at 2 days, the ratio is 1/3, so the first drops to 1
// and the second stays at 2.
void TGroup::GetMaxDaysSpent(int32_t nextUID, bool addDay) {
  // Every unit keeps the progress fraction of the slowest, rounded up so
  // that a unit never falls behind the fraction it has earned.
  std::fesetround(FE_UPWARD);
  std::vector<int32_t> costs(static_cast<size_t>(Count()));
  const int32_t step = addDay ? 1 : 0;
  for (int32_t i = 0; i < Count(); ++i) {
    TUnit* unit = GetUnit(i);
    const int32_t cost = unit->GetMoveCost(StartSubSpace, nextUID, true);
    costs[static_cast<size_t>(i)] = cost;
    if (unit->MoveTarget == nextUID) {
      unit->SetMoveDays(std::min(unit->MoveDays + step, cost));
    } else {
      // A unit turning back to its previous target regains the days saved for it. Otherwise its
      // current progress, if above zero, replaces that single saved entry and the count starts
      // afresh.
      if (unit->PrevMoveTarget == nextUID) {
        unit->SetMoveDays(unit->PrevMoveDays);
      } else {
        if (unit->MoveDays > 0) {
          unit->PrevMoveDays = unit->MoveDays;
          unit->PrevMoveTarget = unit->MoveTarget;
        }
        unit->SetMoveDays(step);
      }
      unit->MoveTarget = nextUID;
    }
  }
  double ratio = 100.0;
  for (int32_t i = 0; i < Count(); ++i) {
    const int32_t cost = costs[static_cast<size_t>(i)];
    // Stops before dividing by zero; the ratio keeps the lowest value found so far.
    if (cost == 0) {
      WriteLog({"TGroup.GetMaxDaysSpent", "Group (UID, Name):", UID, Name, "has a unit with a 0 move cost",
                GetUnit(i)->GetOwnName()},
               LogWarning);
      break;
    }
    ratio = std::min(ratio, static_cast<double>(GetUnit(i)->MoveDays) / cost);
  }
  for (int32_t i = 0; i < Count(); ++i) {
    TUnit* unit = GetUnit(i);
    const double share = std::nearbyint(costs[static_cast<size_t>(i)] * ratio);
    // Upward rounding can push the product just past a whole number, so the unit's own days cap
    // the result and nobody gains progress here.
    unit->SetMoveDays(std::min(static_cast<int32_t>(std::min(share, 2147483647.0)), unit->MoveDays));
  }
  // The rounding mode is shared by the whole thread, so it must be restored before other
  // floating-point work runs.
  std::fesetround(FE_TONEAREST);
}

// Adds to progress already made toward regionUID, or replaces progress toward another region. No
// cost limit applies here; GetMaxDaysSpent caps the days later.
void TGroup::GrantMoveDays(int32_t regionUID, int32_t days) {
  if (!IsMoving()) return;
  for (int32_t i = 0; i < Count(); ++i) {
    TUnit* unit = GetUnit(i);
    if (unit->MoveTarget == regionUID) {
      unit->SetMoveDays(days + unit->MoveDays);
    } else {
      unit->MoveTarget = regionUID;
      unit->SetMoveDays(days);
    }
  }
}

void TGroup::ClearIntercept() {
  InterceptFactionUID = -1;
  InterceptUnitUID = -1;
}

bool TGroup::HasInterceptTarget() const { return InterceptFactionUID != -1; }

// Returns true when clearing the links already dealt with the cancellation, leaving the fields
// below untouched here. Otherwise it sets the destination back to the start, drops the path and
// interception, and returns false.
bool TGroup::CancelMove(bool unlink) {
  if (unlink && LinkGroupUID > 0 && movement_links::GroupClearBothLinking(*this, true)) return true;
  PositionEditable = 1;
  EndGameSpace = StartGameSpace;
  SetEndSubSpace(StartSubSpace);
  SetEndX(StartX);
  SetEndY(StartY);
  PositionEditable = 0;
  Path.Clear();
  ClearIntercept();
  return false;
}

// Drops the regions already passed: path 4, 7, 9 becomes 7, 9 at region 7 and is emptied at 9. If
// the stack's region is not in the path, IndexOf gives a negative index and nothing is deleted
// from the front.
void TGroup::TrimPathToPosition() {
  const int32_t at = Path.IndexOf(StartSubSpace);
  for (int32_t i = 0; i < at; ++i) Path.Delete(0);
  if (Path.Count() == 1 || StartSubSpace == EndSubSpace) Path.Clear();
}

// Zero days toward the own region means the next move starts with no progress to save.
void TGroup::ResetUnitsToRegion() {
  for (int32_t i = 0; i < Count(); ++i) {
    TUnit* unit = GetUnit(i);
    unit->MoveTarget = StartSubSpace;
    unit->SetMoveDays(0);
  }
}

void TGroup::ResetMoves() {
  for (int32_t i = 0; i < Count(); ++i) GetUnit(i)->ResetMove();
}

void TGroup::BackupMoves() {
  for (int32_t i = 0; i < Count(); ++i) GetUnit(i)->BackupMove();
}

void TGroup::RestoreMoves() {
  for (int32_t i = 0; i < Count(); ++i) GetUnit(i)->RestoreMove();
}

// The index is checked against the table first; a missing table or an unknown region gives 0.
int32_t TGroup::GetRegionTerrainType() const {
  const TRegionDef* def = RegionDefs && StartSubSpace >= 0 && StartSubSpace < RegionDefs->Count()
                              ? static_cast<const TRegionDef*>(RegionDefs->TUIDObjectList::Get(StartSubSpace))
                              : nullptr;
  return def ? def->GetTerrainType() : 0;
}

}  // namespace tolk
