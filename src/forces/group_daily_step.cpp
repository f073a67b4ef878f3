// The stack procedure of a day of movement: day-one route checks and power, marching together, sheltering in a city, the stacks held back, interception, the mid-turn fire day, the daily advance and the arrival in a region.
#include <string>

#include "core/log.h"
#include "core/strings.h"
#include "forces/daily_movement.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/movement_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t OrderStayInCity = 1;
constexpr int32_t MessageGroupArrived = 10;

// The faction's record of a region, created when missing; nullptr without faction.
TRegion* GroupDailyStepFactionRecord(int32_t factionUID, int32_t regionUID) {
  TFaction* faction = map_links::FactionByUID(factionUID, false);
  TListRegions* records = faction ? map_links::FactionRegions(*faction) : nullptr;
  return records ? records->Fetch(regionUID, true) : nullptr;
}

std::string GroupDailyStepRegionName(int32_t factionUID, int32_t regionUID) {
  const TRegion* record = GroupDailyStepFactionRecord(factionUID, regionUID);
  return record ? record->Name : std::string();
}

std::string FactionDisplayName(int32_t factionUID) {
  const TFaction* faction = map_links::FactionByUID(factionUID, false);
  return faction ? map_links::FactionName(*faction) : std::to_string(factionUID);
}

// The failure line's trace: the stack under way, then its last sub-step. The
// name is copied into the result's own text, whose storage serves every stack
// of every day: a text made for each stack and each sub-step cost more than
// the day of most stacks that do not move. Until the stack's day goes past
// its early ends the name is read from the stack itself, which nothing
// renames or frees before then: the stacks that end their day early are
// never copied.
void BeginTrace(TDailyMoveResult& result, const TGroup& group) {
  result.Traced = true;
  result.TracePrefix = "";
  result.TraceUID = group.UID;
  result.TraceGroup = &group;
  result.TraceStep = nullptr;
}

void TakeTraceName(TDailyMoveResult& result) {
  if (!result.TraceGroup) return;
  result.TraceName.assign(result.TraceGroup->ShownName());
  result.TraceGroup = nullptr;
}

void Step(TDailyMoveResult& result, const char* name) { result.TraceStep = name; }

// A land stack that stays in a region with a city, told to keep to it, goes
// inside when no enemy land unit stands there.
void ShelterInCity(TGroup& group) {
  if (group.GetKind() != 0 || group.IsMoving() || !group.HasOrder(OrderStayInCity)) return;
  const TRegion* region = GroupDailyStepFactionRecord(group.FactionUID, group.StartSubSpace);
  if (!region || !region->HasStructures() || !region->GetCityScapeStruc()) return;
  if (movement_links::RegionEnemyLandUnits(group.FactionUID, group.StartSubSpace) > 0) return;
  group.SetInStructure(1);
  if (group.Entrenchment != 0) group.SetEntrenchment(0);
  group.SetPosture(psDefensive);
}

// `traceOutlivesDay` is set for the last stack of the walk: the next stack's trace replaces that of every other one, so
// only the last one's sub-step can reach a failure line written after the walk.
void MoveStackOneDay(TGroup& group, int32_t day, int32_t daysPerTurn, TDailyMoveResult& result, bool traceOutlivesDay) {
  BeginTrace(result, group);
  if (traceOutlivesDay) TakeTraceName(result);
  if (day == 1 && group.IsMoving()) {
    if (!group.PathExists(group.EndSubSpace, true, true, false)) return;
    if (group.GetKind() == 2 && rulEconomyMode >= 2 && rulPowerUsage > 0) group.ConsumeMovePower();
  }
  if (day == 1) {
    Step(result, "CheckSynchMoveDelay");
    group.SynchronizeMarch();
  }
  ShelterInCity(group);
  if (group.SpecOrderDays >= 1) return;
  if (group.SpecOrderDoneToday) {
    group.SpecOrderDoneToday = 0;
    return;
  }
  // A stack that neither moves nor intercepts, on a day without fire, ends its day here, locked or not: whether
  // it is locked (a walk over its units, which a day of a large game finds out of the cache) is asked only where
  // the answer decides something, or where the trace it leaves can still be read.
  const bool fireDay = rulAllowStaticFire && day == daysPerTurn / 2;
  if (!traceOutlivesDay && group.InterceptFactionUID == -1 && !fireDay && !group.IsMoving()) return;
  TakeTraceName(result);
  if (group.IsLocked(false, 0)) return;
  Step(result, "UpdateInterceptTarget");
  if (group.UpdateInterceptTarget(day)) {
    result.Removals.push_back(&group);
    return;
  }
  // The mid-turn day of fire: nobody moves, stacks in reach shoot instead.
  if (fireDay) {
    if (movement_links::GroupExchangeFire(group, true)) result.Removals.push_back(&group);
    return;
  }
  if (!group.IsMoving()) return;
  Step(result, "GetNextSubSpaceUID");
  const int32_t next = group.GetNextSubSpaceUID();
  if (!GroupDailyStepFactionRecord(group.FactionUID, next)) {
    WriteLog({"Faction", FactionDisplayName(group.FactionUID), "Group", group.GetName(),
              "Unable to find destination region", next},
             FullDebug ? 1 : 0, ChannelHost);
    return;
  }
  const int32_t stateBefore = group.GetLinkState();
  Step(result, "MoveTowardDestination");
  if (!group.MoveTowardDestination(day)) return;
  if (stateBefore == lsTransported && !group.IsTransportedEnRoute()) result.Removals.push_back(&group);
  Step(result, "MakeGroupArrived");
  WriteLog({"Faction", FactionDisplayName(group.FactionUID), "Group", group.GetName(), "has reached its waypoint:",
            GroupDailyStepRegionName(group.FactionUID, next), "at day:", day, "Destination:",
            GroupDailyStepRegionName(group.FactionUID, group.EndSubSpace)},
           LogReporting, ChannelHost);
  if (next == group.EndSubSpace) movement_links::FactionStackMessage(group.FactionUID, MessageGroupArrived, group.GetName(), "", next, day);
  const int32_t left = group.StartSubSpace;
  Step(result, "SetGroupHome");
  if (!movement_links::GroupSetHome(group, next)) return;
  if (result.OnLegCompleted) result.OnLegCompleted(group, day);
  group.SynchronizeMarch();
  Step(result, "TriggerGameRulesOnArrival");
  if (group.TriggerGameRulesOnArrival()) {
    result.Removals.push_back(&group);
  } else {
    result.RefreshRegions.push_back(left);
    result.RefreshRegions.push_back(next);
  }
}

}  // namespace

std::string TDailyMoveResult::TraceText() const {
  std::string text;
  if (!Traced) return text;
  text = TracePrefix;
  AppendNumber(text, TraceUID);
  text += ' ';
  text += TraceGroup ? TraceGroup->ShownName() : TraceName;
  if (TraceStep) {
    text += " | ";
    text += TraceStep;
  }
  return text;
}

void TGroup::ConsumeMovePower() {
  for (int32_t i = 0; i < Count(); ++i) {
    TUnit* unit = GetUnit(i);
    for (int32_t j = 0; j < unit->Count(); ++j) unit->GetSubUnit(j)->ConsumePower();
  }
}

namespace {

// Most stacks of a day neither move nor hold an order, and their day is over after a few of their fields are read:
// the walk was mostly the wait for each stack's lines (its place, its days of order, its path, kind and name, its
// orders and its mark of an order done today) to be brought in, one stack after the other. Those of the stack some
// places further down the list are asked for ahead, and, nearer, the stack's list of orders, whose place is read from
// the lines asked for before; only the faction's list of stacks and those lines are read on the way, and asking
// changes nothing. i is the place of the stack the walk is at; the walk goes down the list.
constexpr size_t DailyStacksAhead = 8;
constexpr size_t DailyOrdersAhead = 4;
[[gnu::always_inline]] inline void PrefetchDailyStacks(const std::vector<TGroup*>& stacks, size_t i) {
  if (i >= DailyStacksAhead) {
    if (const TGroup* ahead = stacks[i - DailyStacksAhead]) {
      __builtin_prefetch(&ahead->UID);
      __builtin_prefetch(&ahead->SpecOrderDays);
      __builtin_prefetch(&ahead->Path);
      __builtin_prefetch(&ahead->KindCache);
      __builtin_prefetch(&ahead->Name);
      __builtin_prefetch(&ahead->CustomName);
      __builtin_prefetch(&ahead->Orders);
      __builtin_prefetch(&ahead->SpecOrderDoneToday);
    }
  }
  if (i >= DailyOrdersAhead) {
    if (const TGroup* ahead = stacks[i - DailyOrdersAhead]; ahead && ahead->Orders.Count() > 0)
      __builtin_prefetch(&*ahead->Orders.begin());
  }
}

}  // namespace

void MoveFactionStacksOneDay(const std::vector<TGroup*>& stacks, int32_t day, int32_t daysPerTurn,
                             TDailyMoveResult& result) {
  size_t last = 0;  // the place of the last stack walked
  while (last < stacks.size() && !stacks[last]) ++last;
  for (size_t i = stacks.size(); i-- > 0;) {
    PrefetchDailyStacks(stacks, i);
    if (stacks[i]) MoveStackOneDay(*stacks[i], day, daysPerTurn, result, i == last);
  }
  // The last stack walked took its name at once; this only makes sure that no trace reads a stack after the walk,
  // when the host may free it.
  TakeTraceName(result);
}

}  // namespace tolk
