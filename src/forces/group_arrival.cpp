// What a stack's arrival and its player's move commands change besides the route: the pillage and the posture on arrival, the assault check, undoing a waypoint, going back into the city and the counter's point along a leg.
#include <cmath>
#include <string>

#include "core/log.h"
#include "core/trigonometry.h"
#include "forces/detection_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/movement_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t IrregularClass = 1;
constexpr int32_t CavalryClass = 3;

bool IsLandRegion(int32_t regionUID) { return RegionDefs && RegionDefs->IsLandRegion(regionUID); }

int32_t AlliedControl(const TGroup& group, int32_t regionUID) {
  TFaction* faction = group.GetFaction();
  return faction ? detection_links::RegionAlliedControl(*faction, regionUID) : 0;
}

// True when some unit is neither irregular nor cavalry nor a lone leader:
// such a stack cannot keep out of a fight on ground it does not hold.
bool HasLineUnits(const TGroup& group) {
  int32_t light = 0;
  for (int32_t i = 0; i < group.Count(); ++i) {
    const TUnit* unit = group.GetUnit(i);
    const int32_t cls = unit->GetClass();
    if (cls == IrregularClass || cls == CavalryClass || unit->IsLeaderOnly()) ++light;
  }
  return light < group.Count();
}

// Both ships and land units other than lone leaders: a fleet with troops aboard.
bool HoldsLandAndNavalUnits(const TGroup& group) {
  bool naval = false, land = false;
  for (int32_t i = 0; i < group.Count(); ++i) {
    const TUnit* unit = group.GetUnit(i);
    if (unit->IsLeaderOnly()) continue;
    if (unit->GetKind() == LandKind) land = true; else naval = true;
  }
  return naval && land;
}

void TakeOffensive(TGroup& group) {
  group.SetPosture(psOffensive);
  group.SetROE(1);
}

bool HoldsIrregulars(const TGroup& group) {
  for (int32_t i = 0; i < group.Count(); ++i)
    if (group.GetUnit(i)->GetClass() == IrregularClass) return true;
  return false;
}

// Irregulars that enter an enemy land region no one contests strip it: the
// region is marked pillaged, and the stack's faction may score for a raid
// on a region with structures.
void PillageOnArrival(const TGroup& group) {
  const int32_t regionUID = group.StartSubSpace;
  TRegionCmns* commons = map_links::GameRegionCommons();
  TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  if (!common || common->Forage != 0 || !RegionDefs || RegionDefs->IsWaterRegion(regionUID)) return;
  const TFaction* holder = common->Owner;
  if (!holder || map_links::FactionName(*holder) == "ee" || !map_links::FactionIsEnemyOfUID(*holder, group.FactionUID))
    return;
  if (commons->HasOpposingForces(regionUID, false) || !HoldsIrregulars(group) || group.Posture == psPassive) return;
  common->Forage = 1;
  if (commons->HasStructures(regionUID)) movement_links::FactionRewardPillage(group.FactionUID);
}

}  // namespace

bool TGroup::TriggerGameRulesOnArrival() {
  PillageOnArrival(*this);
  CheckPostureOnArrival();
  RetreatTested = 0;
  if (StartSubSpace == EndSubSpace && IsLandRegion(StartSubSpace) && HoldsLandAndNavalUnits(*this) &&
      movement_links::FactionHasDockableHarbor(FactionUID, StartSubSpace))
    movement_links::GroupSplitLandFromNav(*this);
  // A stack the hazards emptied goes no further: it is to be removed.
  if (CheckForMapAlea()) return true;
  return movement_links::GroupArrivalRules(*this);
}

void TGroup::CheckPostureOnArrival() {
  const bool inside = InStructure != 0;
  if (inside && !IsMoving() && Posture == psOffensive) {
    SetPosture(psDefensive);
    SetOrder(soAssault, false, false);
  }
  const bool land = IsLandRegion(StartSubSpace);
  if (Posture != psOffensive && land) {
    const int32_t landing = GetLandingState();
    if ((landing == ldCrossing || landing == ldLanding) && AlliedControl(*this, StartSubSpace) < ctlNoBeachHead &&
        HasLineUnits(*this))
      TakeOffensive(*this);
  }
  if (HasOrder(soAssault) && Posture != psOffensive) TakeOffensive(*this);
  if ((!inside || IsMoving()) && HasGarrisonUnitIn(StartSubSpace) && Posture != psOffensive) TakeOffensive(*this);
  if (land && AlliedControl(*this, StartSubSpace) <= ctlContested && CountCombatUnits(false) > 0 &&
      Posture != psPassive && InStructure == 0 && HasLineUnits(*this))
    TakeOffensive(*this);
}

int32_t TGroup::CheckAssaultOrder(int32_t regionUID) {
  if (!HasOrder(soAssault)) return 0;
  TSubUnit* commander = GetLeader();
  if (rulBreachForAssault > 0) {
    // The fort under assault is the defender's: the region's own fort,
    // whoever holds it, not one of the assailant's.
    const TRegionCmns* commons = map_links::GameRegionCommons();
    const TStructure* fort = commons ? commons->GetFort(regionUID) : nullptr;
    if (fort && !fort->IsBreached() && fort->Level >= rulBreachForAssault &&
        !(commander && commander->GetAttributeValue("*Assault*") > 0)) {
      SetOrder(soAssault, false, false);
      return 1;
    }
  }
  const int32_t threshold = commander ? 50 - 5 * commander->Offensive() : 50;
  if (GetAvgCohesionPct() >= threshold) {
    int32_t subUnits = 0, leaderOnly = 0;
    int64_t skipping = 0;
    for (int32_t i = 0; i < Count(); ++i) {
      const TUnit* unit = GetUnit(i);
      subUnits += unit->Count();
      if (unit->IsLeaderOnly()) ++leaderOnly;
      for (int32_t j = 0; j < unit->Count(); ++j)
        if (unit->GetSubUnit(j)->GetAttributeValue("*SkipAssault*") > 0) ++skipping;
    }
    // 64 bits: a share of a count near the limit must not wrap.
    if (skipping * 100 >= static_cast<int64_t>(subUnits - leaderOnly) * 75) {
      SetOrder(soAssault, false, false);
      return 3;
    }
    return 0;
  }
  SetOrder(soAssault, false, false);
  return 2;
}

bool TGroup::RemoveLastWaypoint() {
  if (Path.Count() < 2) return false;
  const int32_t state = GetLinkState();
  bool handled = false;
  if (state == lsTransported || IsTransportedEnRoute()) movement_links::GroupClearBothLinking(*this, true);
  if (state == lsCarriedFree && Path.Count() == 2) {
    SetOrder(soRiverMove, false, false);
    movement_links::GroupClearBothLinking(*this, true);
    handled = true;
  } else if (Path.Count() == 2) {
    CancelMove(state != lsCarrierBoundCargo);
    handled = true;
  }
  if (!handled) {
    Path.Delete(Path.Count() - 1);
    const int32_t last = Path.Get(Path.Count() - 1);
    PositionEditable = 1;
    SetEndSubSpace(last);
    int32_t x = EndX, y = EndY;
    if (map_links::RegionAnchorPoint(GetFaction(), last, GetKind(), x, y)) {
      SetEndX(x);
      SetEndY(y);
    }
    PositionEditable = 0;
  }
  if (!IsMoving()) {
    const TRegion* record = pStartRegion();
    if (WasInStructure && record && record->GetCityScapeStruc()) SetInStructure(1);
    if (SavedEntrenchment > 0) SetEntrenchment(SavedEntrenchment);
  }
  ClearIntercept();
  movement_links::GroupCalcPathCosts(*this);
  return true;
}

void TGroup::RestoreCityState() {
  const TRegion* record = pStartRegion();
  if (!record || !record->GetCityScapeStruc()) return;
  SetInStructure(1);
  SetEntrenchment(SavedEntrenchment > 0 && WasInStructure ? SavedEntrenchment : 0);
  TCodeSet kept;
  kept.set(soWait);
  KeepOrders(kept);
}

void TGroup::GetMovingPos(int32_t nextUID, int32_t& x, int32_t& y) {
  x = StartX;
  y = StartY;
  try {
    if (!IsMoving()) return;
    if (!map_links::HostIsProcessing()) {
      WriteLog({"TGroup.GetMovingPos", "Group (UID, Name):", UID, Name, "Invalid call, no hosting is being done."},
               LogWarning);
      return;
    }
    if (StartGameSpace != MainMapUID) {
      WriteLog({"TGroup.GetMovingPos", "Group (UID, Name):", UID, Name, "Start position is not the map"}, LogError);
      return;
    }
    if (EndGameSpace != MainMapUID) {
      WriteLog({"TGroup.GetMovingPos", "Group (UID, Name):", UID, Name, "Destination is not the map"}, LogError);
      return;
    }
    int32_t targetX = EndX, targetY = EndY;
    if (nextUID != EndSubSpace) map_links::RegionAnchorPoint(GetFaction(), nextUID, GetKind(), targetX, targetY);
    const double progress = GetLegProgress();
    x = StartX - static_cast<int32_t>(std::trunc((StartX - targetX) * progress));
    y = StartY - static_cast<int32_t>(std::trunc((StartY - targetY) * progress));
    Heading = static_cast<int32_t>(std::trunc(HeadingTo(StartX, StartY, x, y)));
  } catch (const std::exception& e) {
    if (FullDebug) WriteLog({"TGroup.GetMovingPos (FullDebug)", "Exception caught", e.what()}, LogError);
  }
}

}  // namespace tolk
