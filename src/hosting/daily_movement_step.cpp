// The daily movement step of a hosted turn: the factions in list order, their stacks from the last to the first, then the removal of stacks left empty and the refresh of the regions crossed; and the turn host's daily row that runs it.
#include "hosting/daily_movement_step.h"

#include <exception>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/local_string_keys.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/daily_movement.h"
#include "forces/group.h"
#include "forces/movement_links.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_file_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "platform/clock.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// A seen enemy arrival: the map centres on the stack and the arrival text
// stays on screen for FocusDelay times 1.5 seconds.
void FocusOnEnemyArrival(TGameSim& game, const TMoveGroupsHost& host, TGroup& group, int32_t day) {
  if (FocusDelay <= 0 || !game.PlayerFaction || !game.PlayerFaction->IsEnemyOfUID(group.FactionUID)) return;
  if (!group.IsSeenBy(game.PlayerFaction, movement_links::RegionWeather(group.StartSubSpace))) return;
  game.JumpX = group.StartX;
  game.JumpY = group.StartY;
  const TRegion* region = group.pStartRegion();
  const std::string text =
      FormatLocal(strGroupArrived, {group.GetName(), region ? region->Name : std::string(), std::to_string(day)});
  const int64_t limit = static_cast<int64_t>(FocusDelay) * 1500;
  const int64_t start = host.TickMilliseconds ? host.TickMilliseconds() : 0;
  do {
    host_links::GameShowTimedMessage(text);
    if (host.RefreshDisplay) host.RefreshDisplay();
  } while (host.TickMilliseconds && host.TickMilliseconds() - start <= limit);
}

// Removes the stacks of the list that ended empty, from the last to the
// first. They are found again by UID: a stack listed twice, or one that a
// merge already freed, is then simply no longer there.
void RemoveEmptiedStacks(TFaction& faction, const std::vector<TGroup*>& removals, const std::vector<int32_t>& uids,
                         TDailyMoveResult& trace) {
  for (size_t i = removals.size(); i-- > 0;) {
    TGroup* group = faction.GetGroupByUID(uids[i], true);
    if (!group) continue;
    trace.Traced = true;
    trace.TracePrefix = "Removing ";
    trace.TraceUID = group->UID;
    trace.TraceName.assign(group->ShownName());
    trace.TraceStep = nullptr;
    faction.KillGroup(group, true);
  }
}

}  // namespace

bool MoveGroups(TGameSim& game, int32_t day, int32_t daysPerTurn, const TMoveGroupsHost& host) {
  TDailyMoveResult result;
  try {
    WriteLog({"Starting MoveGroups"}, LogReporting, ChannelHost);
    result.OnLegCompleted = [&game, &host](TGroup& group, int32_t legDay) {
      FocusOnEnemyArrival(game, host, group, legDay);
    };
    TFactions* factions = game.Factions;
    const int32_t count = factions ? factions->Count() : 0;
    for (int32_t f = 0; f < count; ++f) {
      TFaction* faction = factions->GetFaction(f);
      if (!faction) continue;
      faction->CalcTransportUsage();
      result.Removals.clear();
      MoveFactionStacksOneDay(faction->Groups(), day, daysPerTurn, result);
      // The UIDs are taken before any stack is freed.
      std::vector<int32_t> uids;
      uids.reserve(result.Removals.size());
      for (const TGroup* group : result.Removals) uids.push_back(group->UID);
      RemoveEmptiedStacks(*faction, result.Removals, uids, result);
      result.Removals.clear();
    }
    if (game.RegionCmns)
      for (const int32_t regionUID : result.RefreshRegions) game.RegionCmns->Update(regionUID, 16);
    WriteLog({"Ending MoveGroups"}, LogReporting, ChannelHost);
    if (host.PumpMessages) host.PumpMessages();
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.MoveGroups", "Exception caught:", std::string(e.what()) + " " + result.TraceText()}, LogError);
    return false;
  }
}

bool THost::MoveGroups() {
  if (!Sim) return false;
  TMoveGroupsHost hooks;
  hooks.RefreshDisplay = [this] { RefreshDisplay(-1); };
  hooks.PumpMessages = [this] { PumpMessages(); };
  // The window-less host lends no clock, so the pause on a seen enemy
  // arrival ends at once: nobody watches it and the turn must not wait.
  if (!BackgroundHosting) {
    // The system tick wraps like a 32-bit counter; the pause measures
    // elapsed time from its deltas, which stay right across the wrap.
    hooks.TickMilliseconds = [last = platform::TickCount(), total = int64_t{0}]() mutable {
      const uint32_t now = platform::TickCount();
      total += static_cast<uint32_t>(now - last);
      last = now;
      return total;
    };
  }
  return tolk::MoveGroups(*Sim, CurrentDay, DaysPerTurn, hooks);
}

}  // namespace tolk
