// The three drivers of a turn: the start of the turn with the orders' intake, the day, and the end of the turn with the next turn's files.
#include <cstdio>
#include <exception>
#include <string>

#include "core/assets.h"
#include "core/dates.h"
#include "core/file_utils.h"
#include "core/local_string_keys.h"
#include "core/random.h"
#include "core/uids.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosting/game_folders.h"
#include "map/region_common.h"
#include "hosting/host.h"
#include "hosting/host_file_links.h"
#include "hosting/host_links.h"
#include "hosting/order_intake.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// One entry of a turn's step tables. Run is a plain function pointer, so a step can capture
// nothing and reaches the turn's state through the host it is given.
struct TStep {
  const char* Label;
  bool (*Run)(THost&);
};

// Wraps the call in a lambda, so its arguments are worked out when the step runs and not when the
// table is built. MakeSupplyDistribution depends on this: it reads GameSim()->CurrentTurn at that
// moment.
#define TOLK_STEP(label, call) {label, [](THost& h) { return h.call; }}

// The start of the turn, in the order the rules build on one another.
const TStep StartOfTurnSteps[] = {
    TOLK_STEP("CheckStructures", CheckStructures()),
    TOLK_STEP("CheckRegions", CheckRegions()),
    TOLK_STEP("CheckGroups", CheckGroups()),
    TOLK_STEP("CheckUnits", CheckUnits()),
    TOLK_STEP("UpdatesBeforeGameLogic", UpdatesBeforeGameLogic()),
    TOLK_STEP("CheckDiplomacy", CheckDiplomacy()),
    TOLK_STEP("GiveCasusBelli", GiveCasusBelli()),
    TOLK_STEP("CheckTraining", CheckTrainingAndUpgrades()),
    TOLK_STEP("CheckLeaderPromotion", CheckLeaderPromotion()),
    TOLK_STEP("CheckSpecOrders", CheckSpecOrders()),
    TOLK_STEP("CheckActivation", CheckActivation()),
    TOLK_STEP("CheckSiege", CheckSiege()),
    TOLK_STEP("CheckCityDynamic", CheckCityDynamic()),
    TOLK_STEP("CheckPopulationDynamic", CheckPopulationDynamic()),
    TOLK_STEP("CheckPopMilitantism", CheckPopMilitantism()),
    TOLK_STEP("CheckPopContentment", CheckPopContentment()),
    TOLK_STEP("CheckPopContentmentEffects", CheckPopContentmentEffects()),
    TOLK_STEP("CheckPopEducation", CheckPopEducation()),
    TOLK_STEP("CheckPopEthnicsAndReligions", CheckPopEthnicsAndReligions()),
    TOLK_STEP("CheckDevelopmentLevel", CheckDevelopmentLevel()),
    TOLK_STEP("CheckResourcesDiscovery", CheckResourcesDiscovery()),
    TOLK_STEP("CheckRegionalDecisions", CheckRegionalDecisions()),
    TOLK_STEP("CheckAdvancedRevolts", CheckAdvancedRevolts()),
    TOLK_STEP("CheckTribalReinforcements", CheckTribalReinforcements()),
    TOLK_STEP("CheckExternalAssetsGeneration", CheckExternalAssetsGeneration()),
    TOLK_STEP("CheckIntrinsicProduction", CheckIntrinsicProduction()),
    TOLK_STEP("CheckMapAleas", CheckMapAleas()),
    TOLK_STEP("RenewSimpleSupply", RenewSimpleSupply()),
    TOLK_STEP("CheckAdvSupplyProduction", CheckSupplyProduction()),
    TOLK_STEP("MakeAdvSupplyDistribution", MakeSupplyDistribution(GameSim()->CurrentTurn + 1)),
    TOLK_STEP("CheckSupplyDecay", CheckSupplyDecay()),
    TOLK_STEP("CheckAdvResupplyUnits", CheckAdvResupplyUnits()),
    TOLK_STEP("CheckGameActorsTransaction", CheckGameActorsTransaction()),
    TOLK_STEP("CheckUnitsSupply", CheckUnitsSupply()),
    TOLK_STEP("CheckHarshnessDamage", CheckHarshnessDamage()),
    TOLK_STEP("Simple RecoverHits", SimpleRecoverHits()),
    TOLK_STEP("Advanced RecoverHits", AdvancedRecoverHits()),
    TOLK_STEP("Apply Hardened Attrition", ApplyHardenedAttrition()),
    TOLK_STEP("CheckReplacements", CheckReplacements()),
    TOLK_STEP("CheckPermAutoGarrisons", CheckPermAutoGarrisons()),
    TOLK_STEP("GetUnitsFromAllies", GetUnitsFromAllies()),
    TOLK_STEP("GrantGHQStackBonus", GrantGHQStackBonus()),
    TOLK_STEP("PayPoliticalCost", PayPoliticalCost()),
    TOLK_STEP("CheckOMBIncome", CheckOMBIncome()),
    TOLK_STEP("CheckStructureUpkeepAndProductions", CheckStructureProductions()),
    TOLK_STEP("CheckResourcesTransactions", CheckResourcesTransactions()),
    TOLK_STEP("CalcUpkeepCosts", CalcUpkeepCosts()),
    TOLK_STEP("CheckNational_Colonial_Markets", CheckNational_Colonial_Markets()),
    TOLK_STEP("CheckTransportFees", CheckTransportFees()),
    TOLK_STEP("CheckOthersTaxes", CheckOthersTaxes()),
    TOLK_STEP("CheckEngagementPtsGain", CheckEngagementPtsGain()),
    TOLK_STEP("CheckColonialChanges", CheckColonialChanges()),
};
// Steps 28 to 32 (the supply steps) are skipped while hosting at speed.
constexpr int FirstSupplyStep = 27;
// Both bounds are positions counted from 0 in StartOfTurnSteps: 27 is RenewSimpleSupply and 31 is
// CheckAdvResupplyUnits. A step added or removed before or inside that range means changing them
// too, or the wrong steps are skipped.
constexpr int LastSupplyStep = 31;

// Run in this order on every day of the turn, unless the host runs at speed. ChangeStrucOwner and
// CheckFleets run once more in EndOfTurnStepsAfter, after the last day.
const TStep DailySteps[] = {
    TOLK_STEP("RebuildPathfindersNodes", RebuildPathfindersNodes()),
    TOLK_STEP("BuildStructures", BuildStructures()),
    TOLK_STEP("CheckTimeUsingSpecOrders", CheckTimeUsingSpecOrders()),
    TOLK_STEP("MoveGroups", MoveGroups()),
    TOLK_STEP("CheckTempAutoGarrisons", CheckTempAutoGarrisons()),
    TOLK_STEP("CheckBombardment", CheckBombardment()),
    TOLK_STEP("CheckBattle", CheckBattle()),
    TOLK_STEP("CheckOMBWarfare", CheckOMBWarfare()),
    TOLK_STEP("ChangeControl", CheckControl()),
    TOLK_STEP("ChangeStrucOwner", ChangeStrucOwner()),
    TOLK_STEP("CheckPillagers", CheckPillagers()),
    TOLK_STEP("CheckEjectOrCaptureFleets", CheckFleets()),
    TOLK_STEP("UpdateDailyCohesion", UpdateDailyCohesion()),
    TOLK_STEP("CheckSpecOrdersByStep", CheckSpecOrdersByStep()),
    TOLK_STEP("CheckAirRecons", CheckAirRecons()),
};

// The end of the turn before the turn advances.
const TStep EndOfTurnStepsBefore[] = {
    TOLK_STEP("PostHostProcess: PerformStratRedeployments", CheckStratRedeployments()),
    TOLK_STEP("PostHostProcess : UpdateEntrenchments ", UpdateEntrenchments()),
    TOLK_STEP("PostHostProcess: CheckUnFixation", CheckUnFixation()),
    TOLK_STEP("PostHostProcess: CheckAutoDismiss", CheckAutoDismiss()),
    TOLK_STEP("PostHostProcess: CheckAutoRaise", CheckAutoRaise()),
    TOLK_STEP("PostHostProcess: DoUnitsSpawningFromAbi", DoUnitsSpawningFromAbi()),
    TOLK_STEP("PostHostProcess: CalcGroupsActivations", CalcGroupsActivations()),
};
// These run once the loyalties are converted and while CurrentTurn is still the turn just played.
const TStep EndOfTurnStepsMiddle[] = {
    TOLK_STEP("PostHostProcess: CheckSeniority", CheckSeniority()),
    TOLK_STEP("PostHostProcess: CheckMortality", CheckMortality()),
    TOLK_STEP("PostHostProcess: CleanupTempGarrisons", CleanupTempGarrisons()),
};
// These run after CurrentTurn has advanced, so a step here that reads it gets the new turn, unlike
// the steps of the two tables above.
const TStep EndOfTurnStepsAfter[] = {
    TOLK_STEP("PostHostProcess: CheckResearch", CheckResearch()),
    TOLK_STEP("PostHostProcess: MakeDiplomatsGain", MakeDiplomatsGain()),
    TOLK_STEP("PostHostProcess: ResetGenericOptionsTransaction", ResetGenericOptionsTransaction()),
    TOLK_STEP("PostHostProcess: CheckConscriptsVariation", CheckConscriptsOfficersVariation()),
    TOLK_STEP("PostHostProcess: CheckPowerConsumption", CheckPowerConsumption()),
    TOLK_STEP("PostHostProcess: CheckMerchandisesConversion", CheckMerchandisesConversion()),
    TOLK_STEP("PostHostProcess: CheckMerchandisesWastage", CheckMerchandisesWastage()),
    TOLK_STEP("PostHostProcess: CheckForInternalCrisis", CheckForInternalCrisis()),
    TOLK_STEP("PostHostProcess: CheckPoliticalSystem", CheckPoliticalSystem()),
    TOLK_STEP("PostHostProcess: CheckVictory", CheckVictory()),
    TOLK_STEP("PostHostProcess: NormalizeRegionalData", NormalizeRegionalData()),
    TOLK_STEP("PostHostProcess: CheckLoyaltyEffects", CheckLoyaltyEffects()),
    TOLK_STEP("MakeStep:ChangeStrucOwner - PostProcess", ChangeStrucOwner()),
    TOLK_STEP("MakeStep:CheckEjectOrCaptureFleets - PostProcess", CheckFleets()),
    TOLK_STEP("PostHostProcess: ResetGameObjects", UpdateVariousGameObjects()),
};

#undef TOLK_STEP

std::string HostPhasesFactionFileIDOf(const TFaction& faction) { return faction.GetFactionFileID(); }

// The profiler slot that times the spawning step.
constexpr int SpawningTimerSlot = 0;

// A duration with one decimal, as the log shows it.
std::string OneDecimal(double value) {
  // snprintf cuts a longer text to the buffer and still ends it with a zero. A value of 12.34
  // gives "12.3".
  char text[48];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

// Rebuilds the host-side factions from the orders files, one for each faction of the game, and
// then the intake that works on them. The old intake was built over these factions, so it goes
// before they are cleared.
void THost::ReadOrdersFiles() {
  TGameSim& sim = *Sim;
  const std::string folder = ExtractFilePath(sim.GameFile);
  Intake.reset();
  HostFactions->Clear();
  for (int32_t i = 0; i < sim.Factions->Count(); ++i) {
    TFaction* faction = sim.Factions->GetFaction(i);
    if (!faction) continue;
    const std::string path = folder + OrderFileName(sim.GameFile, HostPhasesFactionFileIDOf(*faction));
    // The objects of the orders keep the UIDs written in the file: none of
    // them may take a UID the game would hand out next.
    GameUIDFreeze frozen;
    // A missing, stale, truncated or foreign file counts as no orders: the
    // faction's own state is then read back as its orders.
    const TFaction* orders = ReadFactionOrders(sim, *HostFactions, *faction, path);
    PumpMessages();
    if (!orders) {
      // A faction without a host-side copy is logged and passed over. The turn goes on for the
      // others, and this one keeps the AI level it had.
      WriteLog({"THost.PreHostProcess", "Faction", faction->GetFactionName(), "has no host-side copy this turn"},
               LogError);
      continue;
    }
    faction->AILevel = orders->AILevel;
  }
  ViewFactionUID = -1;
  // One intake for the whole turn: the units it holds between CheckGroups
  // and CheckUnits live in it.
  Intake = std::make_unique<TOrderIntake>(sim, *HostFactions, AnomalyLogLevel);
  // Must be set here, because OrderIntake() builds an intake only when none exists and does not
  // pass this setting on.
  Intake->AIPlayedFactions = AIPlayedFactions;
}

// Takes the turn from the orders files to the point where the first day can run. The first step
// that fails aborts the process and gives false, and the steps after it are not run.
bool THost::PreHostProcess() {
  TGameSim& sim = *Sim;
  FlushLogChannel(ChannelMain);
  LastRefreshTick = 0;
  sim.PushCursor(CursorHourglass);
  ReadOrdersFiles();
  // Stays at -1 until every start step has gone through. MakeStep does nothing while it is -1, so
  // no day can run on a half-started turn.
  CurrentDay = -1;
  ClearLastTurnsMarks();
  PumpMessages();
  host_links::ApplyConsoleRequests();
  GatherOMBRegions();
  // A forced turn replaces the current one before the first step reads it, and is then zeroed so
  // that it works once. With CurrentTurn 12 and ForcedTurn 20 the steps run as turn 20; 0 means no
  // forced turn.
  if (sim.ForcedTurn != 0) {
    sim.CurrentTurn = sim.ForcedTurn;
    sim.ForcedTurn = 0;
  }

  ++BusyLevel;
  int index = 0;
  for (const TStep& step : StartOfTurnSteps) {
    if (index == FirstSupplyStep) {
      sim.PushCursor(CursorHourglass);
      PickRandomName("", "", true);
      host_links::GameShowTimedMessage("");
      RefreshDisplay(-1);
    }
    // Any level but 0 skips positions 27 to 31. The cursor and message calls around the range are
    // outside this test and still happen.
    const bool skipped = SpeedHostingLevel != 0 && index >= FirstSupplyStep && index <= LastSupplyStep;
    // Takes back the hourglass pushed at FirstSupplyStep. It comes before the skip test and tests
    // the position after the range, so push and pop stay paired whether or not the supply steps
    // ran.
    if (index == LastSupplyStep + 1) sim.PopCursor(false);
    ++index;
    if (skipped) continue;
    if (!RunStep(step.Label, [&] { return step.Run(*this); })) {
      AbortProcess(std::string("PreHostProcess: ") + step.Label);
      --BusyLevel;
      return false;
    }
  }

  EndUnitsStartOfTurn();
  AirReconDay = DrawAirReconDay();
  // Recording starts after all the start steps, so it builds on the state the first day begins
  // from.
  if (inoReplay) host_links::PrepareReplays(*this);
  PumpMessages();
  // Opens the turn to MakeStep, which raises the day before it works: the first call plays day 1.
  CurrentDay = 0;
  sim.PopCursor(false);
  --BusyLevel;
  return true;
}

int32_t DrawAirReconDay() { return Dice(DaysPerTurn - 2) + 1; }

// Plays one day for each call, and the end of the turn in the same call as the last day. With
// DaysPerTurn at 15, the fifteenth call plays day 15 and then runs PostHostProcess. A call while
// nothing is being processed, or before the start of the turn is done, changes nothing and gives
// true.
bool THost::MakeStep() {
  if (!Processing || CurrentDay == -1) return true;
  // Declared outside the try block so that the handler can still name the step that was running.
  std::string label = "None";
  try {
    if (CurrentDay < DaysPerTurn) ++CurrentDay;
    HostLog({""}, false, LogReporting);
    HostLog({"Starting MakeStep, day", CurrentDay}, false, LogReporting);
    TraceData("MakeStep", CurrentDay);
    // At speed the day still counts up but its steps, the fog reset and the replay shots are left
    // out, so the turn reaches its end without movement or battles.
    if (SpeedHostingLevel == 0) {
      for (const TStep& step : DailySteps) {
        label = step.Label;
        if (!RunStep(step.Label, [&] { return step.Run(*this); })) {
          AbortProcess("MakeStep:" + label + " " + std::to_string(CurrentDay));
          return false;
        }
      }
      // Moves the label off the last daily step, so an exception in the work below is not put down
      // to that step.
      label = "Init";
      // The fog is asked again each day: stacks moved and regions changed hands.
      ClearFogCaches();
      HostLog({""}, false, LogReporting);
      label = "Replay Creation";
      // Taken after all the day's steps, so a shot shows the day's outcome.
      if (inoReplay) host_links::TakeReplayShots(*this);
    }
    if (CurrentDay == DaysPerTurn) {
      label = "MakeStep - PostHostProcess";
      RefreshDisplay(0);
      const bool ended = PostHostProcess();
      const int32_t day = CurrentDay;
      if (!ended) AbortProcess("MakeStep:PostHostProcess " + std::to_string(day));
      // The turn is closed even when PostHostProcess failed: processing stops and the day goes
      // back to 0. The folder lock is let go only now, since the next turn's files are written
      // inside PostHostProcess.
      Processing = false;
      CurrentDay = 0;
      FolderLock.reset();
      HostLog({"Finished hosting"}, true, LogReporting);
      return ended;
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.MakeStep", "Exception caught:", e.what(), "DebugStep:", label}, LogError);
    // Going on with the next day would build on a day half applied.
    AbortProcess("MakeStep:" + label + " " + std::to_string(CurrentDay));
    return false;
  }
}

// Expects CurrentTurn to be advanced already, since EndTurnFiles is given that number. Afterwards,
// when there is a player faction, its new turn file is loaded in place of the host's game.
bool THost::WriteNextTurnFiles() {
  TGameSim& sim = *Sim;
  const std::string folder = ExtractFilePath(sim.GameFile);
  // Two forms of the folder are kept: the one with its separator is joined with file names, and
  // the stripped one is used for the folder check and EndTurnFiles.
  std::string plainFolder = folder;
  StripTrailingBackslashes(plainFolder);
  if (plainFolder.empty() || !platform::FolderExists(plainFolder)) {
    WriteLog({"THost.PostHostProcess", "Game directory doesn't exists", plainFolder}, LogCritical);
    return false;
  }
  if (sim.OnlineGame) RefreshDisplay(-1);
  // The backups, the orders' move and the next turn's files, as one unit.
  if (!EndTurnFiles(plainFolder, sim.GameFile, sim.CurrentTurn)) return false;
  // Without a player faction there is no turn file to go on with, so the game in memory stays as
  // it is and the step counts as done.
  if (!sim.PlayerFaction) return true;
  const std::string turnFile = folder + TurnFileName(sim.GameFile, HostPhasesFactionFileIDOf(*sim.PlayerFaction));
  TFileText file;
  // The text is read before GameFile and DataType change, so a turn file that cannot be read
  // leaves both on the host's game.
  if (!LoadGameFileText(turnFile, file)) return false;
  sim.GameFile = turnFile;
  sim.DataType = DataTypeTurn;
  return sim.UnSerialize(file.Lines());
}

// Ends the turn in three groups of steps around the change of CurrentTurn, then frees the orders,
// writes the files and saves the replays. A failing step gives false at once, so nothing is
// written from a turn that did not finish.
bool THost::PostHostProcess() {
  TGameSim& sim = *Sim;
  // A marker of how far the work got, read only by the exception handler's log line. The values
  // just rise along the way and measure nothing.
  int32_t progress = 10;
  try {
    HostLog({""}, false, LogReporting);
    HostLog({"Starting PostHostProcess"}, false, LogReporting);
    sim.PushCursor(CursorHourglass);
    RefreshDisplay(-1);
    auto run = [&](const TStep& step) {
      // Without the rulNewTrench rule this step is passed over and counts as a success. The test
      // compares the label's text, including the space before the colon and the one at its end, so
      // a change to the label in the table must be made here too.
      if (std::string_view(step.Label) == "PostHostProcess : UpdateEntrenchments " && !rulNewTrench) return true;
      if (RunStep(step.Label, [&] { return step.Run(*this); })) return true;
      AbortProcess(step.Label);
      return false;
    };
    for (const TStep& step : EndOfTurnStepsBefore) {
      const bool spawning = std::string_view(step.Label) == "PostHostProcess: DoUnitsSpawningFromAbi";
      if (spawning) StartTimer(SpawningTimerSlot);
      if (!run(step)) return false;
      if (spawning) {
        const double microseconds = static_cast<double>(StopTimer(SpawningTimerSlot, "", false));
        // \xB5 is the micro sign as a single byte. The escape ends there because the s after it is
        // not a hexadecimal digit.
        WriteLog({"DoUnitsSpawningFromAbi", OneDecimal(microseconds), "\xB5s"});
      }
    }
    sim.RegionCmns->ConvertLoyalties();
    progress = 80;
    for (const TStep& step : EndOfTurnStepsMiddle)
      if (!run(step)) return false;
    // From here on the game stands in the new turn: with NumTurnsInRow at 1, turn 12 becomes 13
    // for the weather, the events, the later steps and the files. The factions' turn caches are
    // cleared right after, before any of those can read values kept for the old turn.
    sim.CurrentTurn += NumTurnsInRow;
    ClearFactionsTurnCaches();
    progress = 186;
    // A step outside the tables, built in place so that it gets the same abort handling through
    // run.
    if (!run({"PostHostProcess: CalcWeatherPatterns", [](THost& h) { return h.CalcWeatherPatterns(); }}))
      return false;
    // Levels 0 and 1 still run the events. From level 2 on they are skipped along with both
    // merchandise records, and ForcedEvents keeps its entries.
    if (SpeedHostingLevel <= 1) {
      RecordMerchandiseHistory(-1);
      progress = 190;
      const bool eventsRan = run({"PostHostProcess: CheckEvents", [](THost& h) { return h.CheckEvents(); }});
      // The forced events had their turn, whether or not it went through.
      ForcedEvents.clear();
      if (!eventsRan) return false;
      RecordMerchandiseHistory(1);
    }
    progress = 192;
    for (const TStep& step : EndOfTurnStepsAfter)
      if (!run(step)) return false;
    progress = 350;
    // Recorded after the last step, so the histories take the values the turn ends with.
    RecordFactionHistory(1075, acVictoryPoints, true);
    RecordFactionHistory(1104, acMoney, true);
    RecordFactionHistory(1350, acMorale, true);
    // The orders have had their last reader (the research step): the
    // host-side factions, as large as the game's own when a faction sent no
    // orders file, are freed before the files are written, which hold a
    // whole game's text besides the game. So are the turn's replay shots,
    // kept as their files' bytes until they are saved: packed once the
    // copies' pages are handed back, so that the bytes being made never lie
    // beside both, and their own pages handed back after.
    Intake.reset();
    HostFactions->Clear();
    platform::ReturnFreeMemory();
    host_links::PackReplays(*this);
    platform::ReturnFreeMemory();
    bool ok = true;
    // A game hosted from a host file gets its next turn's files, and any other start generates a
    // new scenario. A failure is kept in ok and not returned at once, so the cursor is still
    // restored and the timer stopped.
    if (FromHostFile) {
      ok = WriteNextTurnFiles();
    } else {
      ok = GenerateNewScen();
    }
    progress = 470;
    // Comes after the files because WriteNextTurnFiles may have replaced the game in memory with
    // the player's turn file. The regional values must be worked out from the game that stays
    // loaded.
    if (ok) sim.CalcRegionCommons(RegionCommonsFull);
    progress = 480;
    // Saves what PackReplays made above, and only when the turn's files were written. The level
    // must be 0 because the daily shots are taken at that level alone.
    if (ok && SpeedHostingLevel == 0 && inoReplay) host_links::SaveReplays(*this);
    progress = 500;
    sim.PopCursor(false);
    PumpMessages();
    progress = 510;
    // The timer counts microseconds and the division drops the rest: 2345678 gives 2345 ms.
    const int64_t ms = StopTimer(14, "", false) / 1000;
    HostLog({"Ended Hosting Phase", ms, "ms"}, false, LogReporting);
    WriteLog({"Ended Hosting Phase", ms, "ms"});
    TraceData("Hosting ended", 0);
    return ok;
  } catch (const std::exception& e) {
    WriteLog({"THost.PostHostProcess", "Exception caught:", e.what(), "DebugStep:", progress}, LogError);
    // Giving false here, and not letting the exception pass on, lets MakeStep go through its
    // normal closing, where it stops processing and releases the folder lock.
    return false;
  }
}

}  // namespace tolk
