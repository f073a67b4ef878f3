// The battle of a region on one day: its set-up, the rounds with their experience, ranges and round list, and the steps after the battle that settle it and send the reserves home.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "battles/air_module.h"
#include "battles/battle_day.h"
#include "battles/battle_display_links.h"
#include "battles/battle_engine.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/terrains.h"
#include "diplomacy/battle_summary.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/weather.h"
#include "map/battle_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Fills Range until the first round works out its own start. Only the first CheckRetreats call
// reads it, because PlayBattleRound overwrites Range before the range loop.
constexpr int32_t BattleStartRange = 7;
constexpr int32_t KeepMixedOrder = 29;
constexpr int32_t SplitAshoreChannel = 2;
constexpr int32_t BattleRangeBand = -4;
// Every round of fighting is worth a little experience: a twentieth of a
// point to a leader, a quarter of a point to any other element.
constexpr double LeaderXPPerRound = 5 / 100.0, ElementXPPerRound = 25 / 100.0;
constexpr int32_t ForageDie = 1000;
constexpr int32_t StackUpdateAfterRound = 4;

// Thrown when the battle cannot be set up; the caller's list stays as it was.
class SetUpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Callers pair a raise of 1 with a drop of 1 around their redraws, so the level ends where it
// began. Without a host there is no level to keep and the call does nothing.
void RaiseBattleBusy(TBattleEngine& engine, int32_t delta) {
  if (engine.Host) engine.Host->SetBusyLevel(engine.Host->BusyLevel + delta);
}

bool PlayerWatches(const TBattleDay& d) {
  return !BackgroundHosting && d.Engine.IsPlayerBattle(d.RegionUID, nullptr);
}

// Resets what the engine carries over from the previous battle, then fills the day's record.
// Without region definitions the region counts as land and not as open water, and without a
// weather module the weather is 0.
void SetUpBattle(TBattleDay& d) {
  TBattleEngine& e = d.Engine;
  e.ActionCounter = 0;
  e.DefenderHit = false;
  e.LastNarratedRound = -1;
  e.EligibleCount = 0;
  e.SoundTimers = {-1, -50, -100, -150};

  d.Step = 20;
  d.Region = d.Commons.Get(d.RegionUID);
  // The later steps use d.Region without a null check, so a missing region has to stop the battle
  // here. CheckBattles catches the error and plays no round.
  if (!d.Region) throw SetUpError("Region " + std::to_string(d.RegionUID) + " not found");
  d.RegionName = d.Region->Name;
  d.Weather = d.Sim.Weather ? d.Sim.Weather->GetWeather(d.RegionUID) : 0;
  d.LandRegion = !RegionDefs || RegionDefs->IsLandRegion(d.RegionUID);
  d.OpenWater = RegionDefs && RegionDefs->IsOpenWater(d.RegionUID, d.Weather);
  d.Range = BattleStartRange;

  bool split = false;
  // The UIDs are a snapshot taken before the loop, so a split may change the region's groups while
  // it runs. Stacks that appear through a split are not visited by this pass.
  for (const int32_t uid : RegionStackUIDs(d)) {
    TGroup* stack = StackInBattle(d, uid);
    if (!stack) continue;
    stack->ClearAllTargets();
    if (TFaction* faction = stack->GetFaction()) faction->AutoRetreated = false;
    // A stack is split only on land, when it mixes domains, lacks the order that keeps it
    // together, and opposing forces are present in the region.
    if (d.LandRegion && stack->IsMixedDomain() && !stack->HasOrder(KeepMixedOrder) &&
        d.Commons.HasOpposingForces(d.RegionUID, false)) {
      stack->SplitLandFromNav(SplitAshoreChannel);
      split = true;
    }
  }
  // One refresh after the loop covers however many stacks were split.
  if (split) d.Commons.Update(d.RegionUID, RegionUpdateGroups);
}

// Collects the stacks that fight and all their sub-units again; used after
// anything that may have removed some of them.
void CollectAgain(TBattleDay& d) {
  CollectTargetingGroups(*d.Region, d.Targeting);
  CollectBattleSubUnits(d.Targeting, d.SubUnits, false, false);
}

// Wait mode is cleared for each stack on the targeting list. Unit locks, halted sub-units and the
// message to the owner concern only stacks that are still locked.
void ReleaseLockedStacks(TBattleDay& d) {
  for (size_t i = d.Targeting.size(); i-- > 0;) {
    TGroup* stack = d.Targeting[i];
    if (!stack) continue;
    stack->SetWaitMode(0);
    if (!stack->IsLocked(false, 0)) continue;
    stack->ClearUnitLocks();
    stack->ClearSubUnitsHalted();
    if (TFaction* faction = stack->GetFaction()) battle_links::UnfixedStackMessage(*faction, *stack);
  }
}

// Leaders collect their gain in LeaderBattleXP, apart from their Experience, while other elements
// are raised at once through SetExperience. Null entries in the list are passed over.
void GainRoundExperience(TBattleDay& d) {
  for (TSubUnit* s : d.SubUnits) {
    if (!s) continue;
    if (s->IsLeader())
      s->LeaderBattleXP += RandomRound(LeaderXPPerRound);
    else
      s->SetExperience(s->Experience + RandomRound(ElementXPPerRound));
  }
}

// Runs once a day, in round 0, after terrain, weather and range limits are known, since the log
// lines report them.
void OpenFirstRound(TBattleDay& d) {
  TBattleEngine& e = d.Engine;
  d.Commons.ResetGroupsBattleVals(d.RegionUID, d.Weather);
  if (PlayerWatches(d)) {
    // A redraw while the player watches must never start another day.
    RaiseBattleBusy(e, 1);
    // Names the region on screen while the frames are drawn. It goes back to -1 before the round
    // continues, so later redraws don't take the battle for a watched one.
    d.Sim.WatchedBattleRegion = d.RegionUID;
    for (int32_t i = 0; i < BRSmallStep; ++i) battle_display::RenderFrame();
    d.Sim.WatchedBattleRegion = -1;
    RaiseBattleBusy(e, -1);
  }
  BattleLog(e, {"<<<-----START----->>>"}, LogReporting);
  BattleLog(e, {"Starting CheckBattles, a battle occurs in region", d.RegionName, "at day", d.Day}, LogReporting, true);
  if (e.Host) e.Host->HostLog({"A battle occurs in region", d.RegionName, "at day", d.Day}, false, LogReporting);
  if (FullDebug && d.Terrain)
    BattleLog(e,
              {"Outside terrain only (used only for range and Abies):", d.Terrain->Name,
               " effects on Max Range:", d.MaxRange, "Range Mod:", d.RangeMod, "Weather:",
               d.Terrain->GetWeatherName(d.Weather)},
              LogReporting);
}

// Starts from 0, so an empty list or one full of null entries gives 0 and the result is never
// negative.
int32_t LongestRange(const std::vector<TSubUnit*>& subUnits) {
  int32_t longest = 0;
  for (const TSubUnit* s : subUnits)
    if (s) longest = std::max(longest, s->Range(BattleRangeBand));
  return longest;
}

// Clears up after the range loop: crippled elements are lost, emptied stacks removed, the
// survivors refreshed, and the round marked in each faction's battle log. The removal comes first
// so that the refresh meets only stacks that still stand.
void EndBattleRound(TBattleDay& d) {
  TBattleEngine& e = d.Engine;
  d.Step = 540;
  // Walks a reversed copy of the UIDs and looks each stack up again, because KillGroup below
  // removes stacks during the walk.
  for (const int32_t uid : [&] {
         std::vector<int32_t> uids = RegionStackUIDs(d);
         std::reverse(uids.begin(), uids.end());
         return uids;
       }()) {
    TGroup* stack = StackInBattle(d, uid);
    // A stack without a target group is left alone, so it neither loses crippled elements here nor
    // is checked for being empty.
    if (!stack || stack->TargetGroupUID == -1) continue;
    std::vector<int32_t> lost;
    if (stack->LoseCrippledElements(lost)) {
      TFaction* faction = stack->GetFaction();
      // These losses are booked as fire losses, and only in the owner's own summary; no opponent
      // is credited with them.
      if (TBattleSummary* summary = faction ? faction->BattleSummary.get() : nullptr)
        for (const int32_t model : lost) summary->AddOwnLoss(model, true);
    }
    if (stack->Count() == 0) e.KillGroup(stack);
  }
  d.Step = 550;
  for (const int32_t uid : RegionStackUIDs(d))
    if (TGroup* stack = StackInBattle(d, uid)) stack->Update(StackUpdateAfterRound);
  d.Sim.CombatEvents.Clear();
  for (TFaction* faction : d.Factions)
    if (faction && faction->BattleSummary && faction->BattleSummary->BattleLog)
      faction->BattleSummary->BattleLog->SetRoundFlags(d.Round);
}

// One round; false when no sub-unit is left to fight, which ends the battle.
bool PlayBattleRound(TBattleDay& d) {
  TBattleEngine& e = d.Engine;
  const int32_t r = d.Round;
  d.Step = 20;
  BattleLog(e, {"Battle in", d.RegionUID, d.RegionName, "Day:", d.Day, "Round:", r}, LogReporting);
  d.Step = 30;
  // Skipped only in the very first round of day 0; each later round and each later day begins with
  // this check.
  if (d.Day > 0 || r > 0) d.Commons.CheckLowSupplyAndCohesion(d.RegionUID);
  d.Step = 40;
  d.Commons.GiveGroupsTargets(d.RegionUID, d.Weather, r == 0, r, d.Day);
  if (r == 0) {
    d.Commons.GetFactionsWithGroupsList(d.RegionUID, d.Factions);
    ResetFactionBattleState(e, d.RegionUID);
  }
  d.Step = 45;
  // After a played round the range loop leaves Range at -1, so the floor passes 0 in later rounds.
  // In round 0 the value is the 7 from the set-up.
  e.CheckRetreats(d.RegionUID, d.Weather, r, d.Day, std::max(0, d.Range));
  d.Step = 47;
  // Targets are given a second time because stacks may have left in the retreat check just before.
  // For the same reason round 0 takes its list of factions again on the next line.
  const int32_t engaged = d.Commons.GiveGroupsTargets(d.RegionUID, d.Weather, false, r, d.Day);
  if (r == 0) d.Commons.GetFactionsWithGroupsList(d.RegionUID, d.Factions);
  d.Step = 50;
  CollectTargetingGroups(*d.Region, d.Targeting);
  d.Terrain = SetGroupsBattleTerrain(*d.Region, d.Targeting);
  if (r == 0 && FullDebug && engaged > 0) BattleLog(e, {"A battle has started in", d.RegionName}, LogReporting);
  d.Step = 60;
  // Without a terrain both values are 0, which caps the starting range at 0, so the round consists
  // of assaults alone.
  d.MaxRange = d.Terrain ? d.Terrain->GetMaxRange(d.Weather) : 0;
  d.RangeMod = d.Terrain ? d.Terrain->GetRangeMod(d.Weather) : 0;
  d.Step = 65;
  CollectBattleSubUnits(d.Targeting, d.SubUnits, true, r == 0);
  // Leaves before experience, forage and the end-of-round steps, so a round without fighters
  // changes none of them.
  if (d.SubUnits.empty()) return false;
  d.Step = 70;
  d.Commons.CheckOperationnalReserve(d.Day, r, d.RegionUID);
  d.Step = 80;
  ReleaseLockedStacks(d);
  if (r == 0) {
    d.Step = 90;
    if (d.Sim.AirModule) d.Sim.AirModule->PerformTacSupport(d.RegionUID, d.Sim.CurrentTurn, d.Factions, d.Day);
    // The planes may have destroyed sub-units, units and whole stacks: the
    // lists taken before them would lead to freed objects.
    CollectAgain(d);
  }
  d.Step = 100;
  d.GarrisonStrength = d.Commons.GetShelteredSubUnits(d.RegionUID, true);
  if (r == 0) ResetFactionBattleState(e, d.RegionUID);
  d.Step = 103;
  GainRoundExperience(d);
  e.BattleSubUnitCount = static_cast<int32_t>(d.SubUnits.size());
  // The chance grows with the number of sub-units in the battle, and once Forage is 1 the die is
  // no longer thrown.
  if (d.LandRegion && d.Region->Forage != 1 && Dice(ForageDie) < e.BattleSubUnitCount) d.Region->Forage = 1;
  d.Step = 105;
  if (r == 0) {
    OpenFirstRound(d);
  } else {
    BattleLog(e, {" "}, LogReporting);
    BattleLog(e, {"Round #", r, "starting"}, LogReporting, true);
  }
  // The longest weapon range plus the terrain's modifier, capped by the terrain and never below 0.
  // With a longest range of 5, a modifier of -1 and a maximum of 3, the sum 4 is cut to 3; with a
  // modifier of -6 the start is 0.
  const int32_t start = std::max(0, std::min(LongestRange(d.SubUnits) + d.RangeMod, d.MaxRange));
  d.Range = start;
  for (const int32_t uid : RegionStackUIDs(d))
    if (TGroup* stack = StackInBattle(d, uid)) stack->GatherBattleBonuses(ChannelBattle);
  // Builds RoundList and Infos, which the range loop reads with one shared index. It gets the full
  // starting range, even in later rounds where the fighting itself is cut to range 1 or less just
  // below.
  GetRoundSubList(e, d.Factions, d.SubUnits, d.RoundList, d.Infos, d.Terrain, d.RegionUID, r, d.Weather, start, true);
  // Only the first round of a day is fought from long range.
  if (r >= 1) d.Range = std::min(1, d.Range);
  d.RangeHeld = false;
  RunRangeLoop(d);
  EndBattleRound(d);
  return true;
}

void WaitForBattleReport(TBattleDay& d) {
  // With no player watching there is nothing to wait for, and SettledTexts is kept for
  // SettledSummaryText. Otherwise the call returns once the display no longer shows the report.
  if (!PlayerWatches(d)) return;
  // A player reading the report may open a result message, which reads its summary text back into the summary.
  d.Engine.SettledTexts.clear();
  RaiseBattleBusy(d.Engine, 1);
  d.Sim.WatchedBattleRegion = d.RegionUID;
  battle_display::RenderFrame();
  while (battle_display::IsBattleReport()) battle_display::RenderFrame();
  d.Sim.WatchedBattleRegion = -1;
  RaiseBattleBusy(d.Engine, -1);
}

// Copies the structure pointers first, so that removing one cannot disturb the walk through the
// region's own list. A structure leaves through its owner's record of the region; with no owner or
// no record it stays.
void RemoveDestroyedStructures(TBattleDay& d) {
  std::vector<TStructure*> structures;
  for (int32_t i = 0; i < d.Region->Structures.Count(); ++i) structures.push_back(d.Region->Structures.Get(i));
  for (size_t i = structures.size(); i-- > 0;) {
    TStructure* structure = structures[i];
    if (!structure || !structure->PendingDestroy) continue;
    TFaction* owner = structure->Faction;
    // The event needs the structure's name, so it is made before the structure is removed.
    if (owner && owner->Events)
      owner->Events->MakeGenericDestroyEvent(d.RegionUID, owner->GetFactionName(), d.Day, structure->Name);
    TRegion* record = owner && owner->Regions ? owner->Regions->Fetch(d.RegionUID, false) : nullptr;
    if (record) record->RemoveStruc(structure);
  }
}

// The steps after the battle; true once the reserves went home.
bool AfterBattle(TBattleDay& d, bool& result) {
  TBattleEngine& e = d.Engine;
  d.Step = 560;
  // The window-less host shows no scale to close.
  if (!BackgroundHosting) battle_display::SetHostScale(false);
  // DefenderHit is set by PlayDraw when an attack meets a defender that is not a pure leader. A
  // day without such an attack is not settled.
  if (e.DefenderHit) SettleBattle(d);
  d.Step = 600;
  WaitForBattleReport(d);
  d.Step = 610;
  d.Commons.Update(d.RegionUID, RegionUpdateStructures);
  d.Commons.ResetSurprise(d.RegionUID);
  for (const int32_t uid : RegionStackUIDs(d)) {
    if (TGroup* stack = StackInBattle(d, uid)) {
      stack->Update(StackUpdateAfterRound);
      stack->ShareSupply();
    }
  }
  d.Commons.ReturnOperationalReserves(d.RegionUID);
  // Set before the structures are removed, so an error in that last step is reported but does not
  // turn the day into a failure.
  result = true;
  d.Step = 620;
  RemoveDestroyedStructures(d);
  d.Step = 630;
  return true;
}

// Takes the step as an argument because a round's error is reported after AfterBattle has already
// moved d.Step on.
void ReportError(const TBattleDay& d, const std::string& text, int32_t step) {
  WriteLog({"TBattleEngine.CheckBattles", "Exception caught:", text, "Region", d.RegionUID, d.RegionName,
            "DebugStep: " + std::to_string(step)},
           LogError, ChannelMain);
}

}  // namespace

// The pointer leads into SettledTexts, so it holds only until that list changes; CheckBattles
// clears it at its start. Null means that no text is held for this faction.
const std::string* TBattleEngine::SettledSummaryText(const TFaction& faction) const {
  for (const TSettledText& settled : SettledTexts)
    if (settled.Faction == &faction) return &settled.Text;
  return nullptr;
}

// Hands out UIDs instead of pointers so that callers can kill, split or move stacks while they
// walk the list. They turn each UID back into a stack with StackInBattle.
std::vector<int32_t> RegionStackUIDs(const TBattleDay& d) {
  std::vector<int32_t> uids;
  if (!d.Region || !d.Region->Groups) return uids;
  uids.reserve(static_cast<size_t>(d.Region->Groups->Count()));
  for (int32_t i = 0; i < d.Region->Groups->Count(); ++i)
    if (const TGroup* stack = d.Region->Groups->Get(i)) uids.push_back(stack->UID);
  return uids;
}

// Gives null for a stack that no longer exists and also for one that has left the region, so
// callers need a single test for both.
TGroup* StackInBattle(const TBattleDay& d, int32_t uid) {
  TGroup* stack = TForceIndex::FindGroup(uid);
  return stack && stack->StartSubSpace == d.RegionUID ? stack : nullptr;
}

// Runs set-up, rounds and closing steps, each behind its own catch. A failed set-up ends the call,
// while a failed round still goes through AfterBattle. True is returned only when the reserves
// were sent home and no round failed.
bool TBattleEngine::CheckBattles(int32_t regionUID, int32_t day, std::vector<TFaction*>& participants) {
  bool result = false;
  SettledTexts.clear();
  // The caller always gets a list back, empty when nobody took part.
  std::vector<TFaction*> factions;
  if (!Sim || !Sim->RegionCmns) {
    WriteLog({"TBattleEngine.CheckBattles", "Exception caught:", "No game", "Region", regionUID, "",
              "DebugStep: 10"},
             LogError, ChannelMain);
    participants.clear();
    return false;
  }
  TBattleDay d(*this, *Sim, *Sim->RegionCmns, regionUID, day, factions);
  try {
    d.Step = 10;
    SetUpBattle(d);
  } catch (const std::exception& error) {
    ReportError(d, error.what(), d.Step);
    participants = factions;
    return false;
  }

  bool roundFailed = false;
  std::string roundError;
  // Keeps the step at which the round failed, since AfterBattle overwrites d.Step before the error
  // is reported.
  int32_t roundStep = 0;
  try {
    for (d.Round = 0; d.Round < cbtNbRoundsPerDay; ++d.Round)
      if (!PlayBattleRound(d)) break;
  } catch (const std::exception& error) {
    roundFailed = true;
    roundError = error.what();
    roundStep = d.Step;
  }

  try {
    AfterBattle(d, result);
  } catch (const std::exception& error) {
    ReportError(d, error.what(), d.Step);
  }
  if (roundFailed) {
    // A battle broken off by an error is not a battle fought to its end: the
    // day's remaining regions are not fought on top of a broken state.
    ReportError(d, roundError, roundStep);
    result = false;
  }
  participants = factions;
  return result;
}

}  // namespace tolk
