// The day's battles: fleets under the interception order jump on enemy fleets nearby, each contested region goes to the battle engine, who fought is recorded, and the interceptors go home.
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "battles/battle_engine.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "hosting/weather.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t BattleOrderSortie = 5, BattleOrderIntercept = 32;
constexpr int32_t NavalGroupKindForBattle = 2;
constexpr int32_t InterceptWeightCap = 255;
constexpr double InterceptChanceExponent = 80 / 100.0;

bool InterceptionOn() { return rulAutoInterceptLand || rulAutoInterceptNav || rulAutoInterceptAir; }

// The stacks sent out to intercept that no walk home has brought back yet. The interception alone gives a stack's
// InterceptOrigin a region, and the walk home alone sets it back as it brings the stack home, so while the count is
// 0 no stack of any game is out and the walk over every stack of the map would bring none home: most days send
// none. The count never falls below the stacks really out; it may stay above them (a stack freed in its battle, one
// the turn's end set back), which only costs a walk that finds nothing.
int64_t StacksOutToIntercept = 0;

int32_t RegionWeatherCode(const TGameSim& sim, int32_t regionUID) {
  return sim.Weather ? sim.Weather->GetWeather(regionUID) : 0;
}

bool ClosedToShips(const TGameSim& sim, int32_t regionUID) {
  return RegionDefs && RegionDefs->IsClosedToShips(regionUID, RegionWeatherCode(sim, regionUID));
}

// An enemy fleet in the region that stays in the battle and that the stack's faction can see.
bool HasBlockingEnemy(const TRegionCmns& commons, TGroup& group) {
  return commons.CountGroupsSeen(NavalGroupKindForBattle, group.GetFaction(), false, true, true, 0, rrEnemy,
                                 group.StartSubSpace) > 0;
}

// The smallest, over the units, of a unit's mean sub-unit evasion; at least 1.
int32_t EvasionFloor(const TGroup& group) {
  int64_t floor = -1;
  for (int32_t u = 0; u < group.Count(); ++u) {
    const TUnit* unit = group.GetUnit(u);
    if (unit->Count() == 0) continue;
    int64_t total = 0;
    for (int32_t s = 0; s < unit->Count(); ++s) total += unit->GetSubUnit(s)->Evasion();
    const int64_t mean = total / unit->Count();
    if (floor < 0 || mean < floor) floor = mean;
  }
  return static_cast<int32_t>(std::max<int64_t>(1, floor));
}

void SaveUnitsMoveState(TGroup& group) {
  group.InterceptSavedMoves.clear();
  for (int32_t u = 0; u < group.Count(); ++u)
    group.InterceptSavedMoves.emplace_back(group.GetUnit(u)->MoveDays, group.GetUnit(u)->MoveTarget);
}

void RestoreUnitsMoveState(TGroup& group) {
  for (int32_t u = 0; u < group.Count() && u < static_cast<int32_t>(group.InterceptSavedMoves.size()); ++u) {
    TUnit* unit = group.GetUnit(u);
    unit->MoveDays = group.InterceptSavedMoves[static_cast<size_t>(u)].first;
    unit->MoveTarget = group.InterceptSavedMoves[static_cast<size_t>(u)].second;
  }
}

void SaveInterceptState(TGroup& group) {
  group.InterceptSavedInStructure = group.InStructure;
  group.InterceptSavedEntrenchment = group.Entrenchment;
  group.InterceptSavedPosture = group.Posture;
  group.InterceptSavedPath = group.Path;
  group.InterceptSavedEndX = group.EndX;
  group.InterceptSavedEndY = group.EndY;
}

// Whether the region's stacks belong to more than one faction. A faction is
// never its own enemy, so a region of one faction's stacks holds no opposing
// forces: most regions of a large game hold only their owner's stacks, which
// the full test would otherwise pair with one another every day.
bool HoldsSeveralFactions(const TRegionCmn& common) {
  const int32_t first = common.Groups->Get(0)->FactionUID;
  for (int32_t g = 1; g < common.Groups->Count(); ++g)
    if (common.Groups->Get(g)->FactionUID != first) return true;
  return false;
}

// Moves the stack at once into its faction's record of the region.
void PlaceInto(TGroup& group, int32_t regionUID) {
  TFaction* faction = group.GetFaction();
  TRegion* record = faction && faction->Regions ? faction->Regions->Fetch(regionUID, true) : nullptr;
  if (record) record->MoveGroupInto(&group, true);
}

}  // namespace

int32_t InterceptStrengthRatio(const TGroup& interceptor, const TGroup& target) {
  const double powerA = interceptor.GetPower(), powerB = target.GetPower();
  const double unitsA = interceptor.Count(), unitsB = target.Count();
  const double x = powerA / (std::max(1.0, powerB) + unitsB);
  const double y = (powerB + unitsB) / (std::max(1.0, powerA) + unitsA);
  return std::max(1, static_cast<int32_t>(std::nearbyint(100.0 * std::min(x, y))));
}

bool THost::CheckAutoIntercept() {
  std::string trace = "Init";
  try {
    if (!InterceptionOn()) return true;
    HostLog({"Starting CheckAutoIntercept"}, false, LogReporting);
    TGameSim& sim = *Sim;
    TRegionCmns& commons = *sim.RegionCmns;
    trace = "Naval Intercept Segment";
    TRandomBag candidates;
    for (int32_t regionUID = 0; regionUID < commons.Count(); ++regionUID) {
      const TRegionCmn* common = commons.Get(regionUID);
      if (!common || common->Groups->Count() == 0 || ClosedToShips(sim, regionUID)) continue;
      trace = "Naval Intercept Segment, Region: " + std::to_string(regionUID);
      for (int32_t g = common->Groups->Count() - 1; g >= 0; --g) {
        TGroup* group = common->Groups->Get(g);
        if (group->GetKind() != NavalGroupKindForBattle || !group->HasOrder(BattleOrderIntercept) ||
            !group->CanUseSpecOrder(BattleOrderIntercept) || HasBlockingEnemy(commons, *group))
          continue;
        const int64_t weight = static_cast<int64_t>(EvasionFloor(*group)) * group->GetPatrolValue() / 100;
        candidates.Add(group->UID, false, static_cast<double>(std::clamp<int64_t>(weight, 1, InterceptWeightCap)));
      }
    }
    TRandomBag targets;
    while (candidates.Count() > 0) {
      const int32_t uid = candidates.Pick(true, true);
      TGroup* group = TForceIndex::FindGroup(uid);
      if (!group) continue;
      trace = "Naval Intercept Segment, Group picked: " + std::to_string(group->UID) + " " + group->GetName();
      group->InterceptOrigin = -1;
      SaveInterceptState(*group);
      if (HasBlockingEnemy(commons, *group)) continue;
      targets.Clear();
      const TRegionDef* def = RegionDefs ? RegionDefs->Get(group->StartSubSpace) : nullptr;
      TFaction* faction = group->GetFaction();
      for (int32_t l = 0; def && faction && l < def->Links.Count(); ++l) {
        const int32_t neighbour = def->Links.Get(l)->RegionUID;
        const TRegionCmn* next = commons.Get(neighbour);
        if (!next || next->Groups->Count() == 0 || ClosedToShips(sim, neighbour)) continue;
        if (host_links::GroupIsPassageCovered(*group, group->StartSubSpace, neighbour)) continue;
        for (int32_t t = next->Groups->Count() - 1; t >= 0; --t) {
          TGroup* target = next->Groups->Get(t);
          if (target->GetKind() != NavalGroupKindForBattle || !faction->IsEnemyOfUID(target->FactionUID)) continue;
          if (!target->IsSeenBy(faction, RegionWeatherCode(sim, neighbour))) continue;
          targets.Add(target->UID, false, InterceptStrengthRatio(*group, *target));
        }
      }
      if (targets.Count() == 0) continue;
      TGroup* target = TForceIndex::FindGroup(targets.Pick(true, true));
      if (!target) continue;
      int32_t chance = 100;
      if (!target->HasOrder(BattleOrderIntercept)) {
        const double ratio =
            static_cast<double>(group->GetPatrolValue()) / std::max(1, target->GetEvasionValue());
        chance = RandomRound(std::pow(ratio, InterceptChanceExponent));
      }
      if (Dice(100) > chance) continue;
      const int32_t origin = group->StartSubSpace;
      group->InterceptOrigin = origin;
      ++StacksOutToIntercept;
      group->InterceptSavedPath = group->Path;
      group->InterceptSavedEndX = group->EndX;
      group->InterceptSavedEndY = group->EndY;
      SaveUnitsMoveState(*group);
      PlaceInto(*group, target->StartSubSpace);
      // The stack comes back outside any structure and without entrenchment.
      group->InterceptSavedInStructure = 0;
      group->InterceptSavedEntrenchment = 0;
      group->ClearAllTargets();
      commons.Update(origin, RegionUpdateStructures);
      commons.Update(target->StartSubSpace, RegionUpdateStructures);
    }
    PumpMessages();
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckAutoIntercept", "Exception caught:", std::string(e.what()) + " " + trace}, LogError,
             ChannelHost);
    return false;
  }
}

bool THost::RestoreAutoIntercept() {
  std::string trace;
  try {
    if (!InterceptionOn()) return true;
    HostLog({"Starting RestoreAutoIntercept"}, false, LogReporting);
    if (StacksOutToIntercept == 0) return true;
    TRegionCmns& commons = *Sim->RegionCmns;
    for (int32_t regionUID = 0; regionUID < commons.Count(); ++regionUID) {
      const TRegionCmn* common = commons.Get(regionUID);
      if (!common) continue;
      for (int32_t g = common->Groups->Count() - 1; g >= 0; --g) {
        TGroup* group = common->Groups->Get(g);
        // Only a stack that went out to intercept is handled below, so only such a stack is named in the trace;
        // the others, most of them, are passed over before anything can fail.
        if (group->InterceptOrigin == -1) continue;
        // Written over in place: the text keeps its room from one stack to the next.
        trace.assign("Restoring ").append(std::to_string(group->UID)).append(" ").append(group->GetName());
        const int32_t origin = group->InterceptOrigin;
        const int32_t was = group->StartSubSpace;
        PlaceInto(*group, origin);
        group->ClearAllTargets();
        group->SetInStructure(group->InterceptSavedInStructure);
        group->SetEntrenchment(group->InterceptSavedEntrenchment);
        group->SetPosture(group->InterceptSavedPosture);
        group->EndX = group->InterceptSavedEndX;
        group->EndY = group->InterceptSavedEndY;
        RestoreUnitsMoveState(*group);
        group->Path = group->InterceptSavedPath;
        if (group->Path.Count() > 1) group->SetEndSubSpace(group->Path.Get(group->Path.Count() - 1));
        group->InterceptOrigin = -1;
        if (StacksOutToIntercept > 0) --StacksOutToIntercept;
        const int32_t index = group->Orders.IndexOf(BattleOrderIntercept);
        if (index >= 0) group->Orders.Delete(index);
        commons.Update(origin, RegionUpdateStructures);
        commons.Update(was, RegionUpdateStructures);
      }
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.RestoreAutoIntercept", "Exception caught:", std::string(e.what()) + " " + trace}, LogError,
             ChannelHost);
    return false;
  }
}

bool THost::CheckBattle() {
  try {
    HostLog({"Starting CheckBattles"}, false, LogReporting);
    TGameSim& sim = *Sim;
    TRegionCmns& commons = *sim.RegionCmns;
    commons.ClearNonOffensiveTargets();
    CheckAutoIntercept();
    bool result = true;
    // One list, owned here, holds each region's participants in turn.
    std::vector<TFaction*> participants;
    for (int32_t regionUID = 0; regionUID < commons.Count(); ++regionUID) {
      TRegionCmn* common = commons.Get(regionUID);
      if (!common || common->Groups->Count() < 2 || common->BlockState != 0 || OMBRegions.IndexOf(regionUID) >= 0 ||
          !HoldsSeveralFactions(*common) || !commons.HasOpposingForces(regionUID, false))
        continue;
      // The region's stacks, taken before anything changes the list.
      std::vector<TGroup*> stacks;
      for (int32_t g = 0; g < common->Groups->Count(); ++g) stacks.push_back(common->Groups->Get(g));
      for (TGroup* group : stacks) {
        if (!group->HasOrder(BattleOrderSortie) || group->IsLocked(true, 0)) continue;
        const TRegion* record = group->pStartRegion();
        if (!record || !record->HasOffensiveFieldGroup()) continue;
        group->Orders.Delete(group->Orders.IndexOf(BattleOrderSortie));
        group->SetInStructure(0);
        group->SetPosture(0);
      }
      for (TGroup* group : stacks) {
        const int32_t code = host_links::GroupCheckAssaultCallOff(*group, regionUID);
        const char* key = code == 1 || code == 3 ? "strCallOffAssaultLackBreach"
                          : code == 2            ? "strCallOffAssaultLackCohesion"
                                                 : nullptr;
        TFaction* faction = group->GetFaction();
        if (!key || !faction || !faction->Events) continue;
        const TRegion* start = group->pStartRegion();
        faction->Events->AddTextEvent(key, group->StartSubSpace, 1, group->GetName(),
                                      start ? start->GetName() : std::string(), "", "");
      }
      participants.clear();
      result = BattleEngine->CheckBattles(regionUID, CurrentDay, participants);
      common->Battles.clear();
      // A side's summary text, written already when the battle was settled, is taken as written: nothing since
      // changed the summary.
      for (TFaction* faction : participants) {
        if (!faction) continue;
        const std::string* settled = BattleEngine->SettledSummaryText(*faction);
        common->Battles.push_back(
            {faction->UID, settled ? *settled : host_links::FactionBattleSummaryText(*faction)});
      }
      if (!participants.empty()) {
        // A redraw while the report is read must never step a day.
        SetBusyLevel(BusyLevel + 1);
        try {
          RefreshDisplay(-1);
        } catch (...) {
          SetBusyLevel(BusyLevel - 1);
          throw;
        }
        SetBusyLevel(BusyLevel - 1);
      }
      if (!result) break;
    }
    participants.clear();
    RestoreAutoIntercept();
    HostLog({"Ending CheckBattles"}, false, LogReporting);
    return result;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckBattle", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

}  // namespace tolk
