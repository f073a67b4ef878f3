// The stack procedure of a day of movement: day-one route checks, the stacks held back, the mid-turn fire day, the daily advance and the arrival in a region.
#include <string>

#include "core/log.h"
#include "forces/daily_movement.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/movement_links.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The faction's record of a region, created when missing; nullptr without faction.
TRegion* FactionRecord(int32_t factionUID, int32_t regionUID) {
  TFaction* faction = map_links::FactionByUID(factionUID, false);
  TListRegions* records = faction ? map_links::FactionRegions(*faction) : nullptr;
  return records ? records->Fetch(regionUID, true) : nullptr;
}

std::string RegionName(int32_t factionUID, int32_t regionUID) {
  const TRegion* record = FactionRecord(factionUID, regionUID);
  return record ? record->Name : std::string();
}

void MoveStackOneDay(TGroup& group, int32_t day, int32_t daysPerTurn, TDailyMoveResult& result) {
  if (day == 1 && group.IsMoving() && !group.PathExists(group.EndSubSpace, true, true, false)) return;
  if (group.SpecOrderDoneToday) {
    group.SpecOrderDoneToday = 0;
    return;
  }
  // The mid-turn day of fire: nobody moves.
  if (rulAllowStaticFire && day == daysPerTurn / 2) return;
  if (!group.IsMoving()) return;
  const int32_t next = group.GetNextSubSpaceUID();
  if (!FactionRecord(group.FactionUID, next)) {
    WriteLog({"Faction", group.FactionUID, "Group", group.GetName(), "Unable to find destination region", next},
             FullDebug ? 1 : 0);
    return;
  }
  const int32_t stateBefore = group.GetLinkState();
  if (!group.MoveTowardDestination(day)) return;
  if (stateBefore == lsTransported && !group.IsTransportedEnRoute()) result.Removals.push_back(&group);
  const std::string entered = RegionName(group.FactionUID, next);
  WriteLog({"Faction", group.FactionUID, "Group", group.GetName(), "has reached its waypoint:", entered, "at day:", day,
            "Destination:", RegionName(group.FactionUID, group.EndSubSpace)});
  if (next == group.EndSubSpace)
    movement_links::FactionMessage(group.FactionUID, "strGroupArrived",
                                   {group.GetName(), std::to_string(next), std::to_string(day)});
  const int32_t left = group.StartSubSpace;
  if (!movement_links::GroupSetHome(group, next)) return;
  if (group.TriggerGameRulesOnArrival()) {
    result.Removals.push_back(&group);
  } else {
    result.RefreshRegions.push_back(left);
    result.RefreshRegions.push_back(next);
  }
}

}  // namespace

void MoveFactionStacksOneDay(const std::vector<TGroup*>& stacks, int32_t day, int32_t daysPerTurn,
                             TDailyMoveResult& result) {
  for (size_t i = stacks.size(); i-- > 0;)
    if (stacks[i]) MoveStackOneDay(*stacks[i], day, daysPerTurn, result);
}

}  // namespace tolk
