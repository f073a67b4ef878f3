// Tests of what a hosted turn does between its steps: the order of the steps, the turn advanced before the weather, the messages and caches of the last turn emptied, the fog asked again each day, the off-map regions, the history around the events and the air-reconnaissance day.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/file_utils.h"
#include "core/keyed_lists.h"
#include "core/random.h"
#include "core/strings.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_demo_fixture.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/region_common.h"
#include "platform/files.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::DemoFactionTags;
using testing::DemoHostFile;
using testing::DemoTurnFile;
using testing::FirstDifference;
using testing::FolderContent;
using testing::FileText;


// The steps of a turn, in their order.
const char* const StartOfTurnLabels[] = {
    "CheckStructures", "CheckRegions", "CheckGroups", "CheckUnits", "UpdatesBeforeGameLogic", "CheckDiplomacy",
    "GiveCasusBelli", "CheckTraining", "CheckLeaderPromotion", "CheckSpecOrders", "CheckActivation", "CheckSiege",
    "CheckCityDynamic", "CheckPopulationDynamic", "CheckPopMilitantism", "CheckPopContentment",
    "CheckPopContentmentEffects", "CheckPopEducation", "CheckPopEthnicsAndReligions", "CheckDevelopmentLevel",
    "CheckResourcesDiscovery", "CheckRegionalDecisions", "CheckAdvancedRevolts", "CheckTribalReinforcements",
    "CheckExternalAssetsGeneration", "CheckIntrinsicProduction", "CheckMapAleas", "RenewSimpleSupply",
    "CheckAdvSupplyProduction", "MakeAdvSupplyDistribution", "CheckSupplyDecay", "CheckAdvResupplyUnits",
    "CheckGameActorsTransaction", "CheckUnitsSupply", "CheckHarshnessDamage", "Simple RecoverHits",
    "Advanced RecoverHits", "Apply Hardened Attrition", "CheckReplacements", "CheckPermAutoGarrisons",
    "GetUnitsFromAllies", "GrantGHQStackBonus", "PayPoliticalCost", "CheckOMBIncome",
    "CheckStructureUpkeepAndProductions", "CheckResourcesTransactions", "CalcUpkeepCosts",
    "CheckNational_Colonial_Markets", "CheckTransportFees", "CheckOthersTaxes", "CheckEngagementPtsGain",
    "CheckColonialChanges"};
const char* const DailyLabels[] = {
    "RebuildPathfindersNodes", "BuildStructures", "CheckTimeUsingSpecOrders", "MoveGroups", "CheckTempAutoGarrisons",
    "CheckBombardment", "CheckBattle", "CheckOMBWarfare", "ChangeControl", "ChangeStrucOwner", "CheckPillagers",
    "CheckEjectOrCaptureFleets", "UpdateDailyCohesion", "CheckSpecOrdersByStep", "CheckAirRecons"};
// The end of the turn with rulNewTrench off: the entrenchment step is left out.
const char* const EndOfTurnLabels[] = {
    "PostHostProcess: PerformStratRedeployments", "PostHostProcess: CheckUnFixation",
    "PostHostProcess: CheckAutoDismiss", "PostHostProcess: CheckAutoRaise",
    "PostHostProcess: DoUnitsSpawningFromAbi", "PostHostProcess: CalcGroupsActivations",
    "PostHostProcess: CheckSeniority", "PostHostProcess: CheckMortality", "PostHostProcess: CleanupTempGarrisons",
    "PostHostProcess: CalcWeatherPatterns", "PostHostProcess: CheckEvents", "PostHostProcess: CheckResearch",
    "PostHostProcess: MakeDiplomatsGain", "PostHostProcess: ResetGenericOptionsTransaction",
    "PostHostProcess: CheckConscriptsVariation", "PostHostProcess: CheckPowerConsumption",
    "PostHostProcess: CheckMerchandisesConversion", "PostHostProcess: CheckMerchandisesWastage",
    "PostHostProcess: CheckForInternalCrisis", "PostHostProcess: CheckPoliticalSystem",
    "PostHostProcess: CheckVictory", "PostHostProcess: NormalizeRegionalData",
    "PostHostProcess: CheckLoyaltyEffects", "MakeStep:ChangeStrucOwner - PostProcess",
    "MakeStep:CheckEjectOrCaptureFleets - PostProcess", "PostHostProcess: ResetGameObjects"};

class TurnStepsTest : public testing::HostedDemoGameTest {
 protected:
  ~TurnStepsTest() override {
    SetHostStepHook(nullptr);
    host_links::SetFactionHistoryHook(nullptr);
    ForcedEvents.clear();
  }

  int32_t HostFileTurn() {
    TextLines lines;
    EXPECT_TRUE(LoadGameFileLines(Saved(DemoHostFile), lines));
    int32_t turn = 0;
    EXPECT_TRUE(lines.size() > 2 && ParseHeaderInt(lines[2], turn));
    return turn;
  }

  // Adds a message naming the text to Ardenia's block of the host file.
  void PlantMessage(const std::string& text) {
    TextLines lines;
    ASSERT_TRUE(LoadGameFileLines(Saved(DemoHostFile), lines));
    TGameEventStruc record;
    InitGameEventStruc(record);
    record.EventType = 5;
    record.OwnerUID = 1000001;
    record.Name1 = text;
    TextLines event;
    ASSERT_TRUE(TGameEvent(record).Serialize(event));
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      if (Trim(lines[i]) != "{Faction}" || Trim(lines[i + 1]) != "1000001") continue;
      size_t end = i;
      while (end < lines.size() && Trim(lines[end]) != "{/Faction}") ++end;
      ASSERT_LT(end, lines.size());
      for (const std::string& line : event)
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end++), "    " + line);
      ASSERT_TRUE(SaveGameFileLines(Saved(DemoHostFile), lines, false));
      return;
    }
    FAIL() << "no block of Ardenia in the host file";
  }

  // The text of a file of the game folder, its lines joined.
  std::string GameFileText(const std::string& relative) {
    TextLines lines;
    EXPECT_TRUE(LoadGameFileLines(Saved(relative), lines)) << relative;
    return FileText(lines);
  }

  // The host file and every faction's turn file.
  std::vector<std::string> TurnFiles() {
    std::vector<std::string> files = {DemoHostFile};
    for (const char* tag : DemoFactionTags) files.push_back(std::string("Demo\\Demo~") + tag + ".trn");
    return files;
  }

  // Hosts a turn that waits for every player: each ends his turn in order.
  bool HostTurnOfAllPlayers() {
    for (const char* tag : DemoFactionTags)
      if (HostTurn(std::string("Demo\\Demo~") + tag + ".trn")) return true;
    return false;
  }
};

// ---- The order of the steps ----

TEST_F(TurnStepsTest, TheStepsRunInTheirOrderDayByDay) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  std::vector<std::string> labels;
  const THostStepHook hook = [&](std::string_view label) {
    labels.emplace_back(label);
    return true;
  };
  SetHostStepHook(&hook);
  ASSERT_TRUE(HostTurn(DemoTurnFile));
  std::vector<std::string> expected(std::begin(StartOfTurnLabels), std::end(StartOfTurnLabels));
  ASSERT_EQ(expected.size(), 52u);
  ASSERT_GE(DaysPerTurn, 3);
  for (int32_t day = 1; day <= DaysPerTurn; ++day) expected.insert(expected.end(), std::begin(DailyLabels), std::end(DailyLabels));
  expected.insert(expected.end(), std::begin(EndOfTurnLabels), std::end(EndOfTurnLabels));
  ASSERT_EQ(labels.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(labels[i], expected[i]) << "step " << i;
}

// The turn advances before the weather is drawn, so that the weather is the
// new month's; the factions' caches of the old turn are emptied with it.
TEST_F(TurnStepsTest, TheTurnAdvancesAndTheCachesEmptyBeforeTheWeatherIsDrawn) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  const int32_t turnBefore = HostFileTurn();
  int32_t turnAtCleanup = -1, turnAtWeather = -1, turnAtEvents = -1, cachesLeft = -1;
  const THostStepHook hook = [&](std::string_view label) {
    TGameSim* sim = GameSim();
    if (label == "PostHostProcess: CleanupTempGarrisons") {
      turnAtCleanup = sim->CurrentTurn;
      // Stand-ins for values the old turn filled.
      for (int32_t i = 0; i < sim->Factions->Count(); ++i) {
        TFaction* faction = sim->Factions->GetFaction(i);
        faction->SupplyStockCache = 12;
        faction->RailUsedCache = 3;
        faction->CachedValues[0] = 7;
      }
    }
    if (label == "PostHostProcess: CalcWeatherPatterns") {
      turnAtWeather = sim->CurrentTurn;
      cachesLeft = 0;
      for (int32_t i = 0; i < sim->Factions->Count(); ++i) {
        const TFaction* faction = sim->Factions->GetFaction(i);
        cachesLeft += faction->SupplyStockCache != -1 || faction->RailUsedCache != -1 || faction->CachedValues[0] != -1;
      }
    }
    if (label == "PostHostProcess: CheckEvents") turnAtEvents = sim->CurrentTurn;
    return true;
  };
  SetHostStepHook(&hook);
  ASSERT_TRUE(HostTurn(DemoTurnFile));
  EXPECT_EQ(turnAtCleanup, turnBefore);
  EXPECT_EQ(turnAtWeather, turnBefore + 1);
  EXPECT_EQ(turnAtEvents, turnBefore + 1);
  EXPECT_EQ(cachesLeft, 0);
}

// ---- What the last turn leaves ----

// Every message stays in the host file and the turn files until the next
// turn empties the lists: a message of the last turn is in none of the
// files the next turn writes, in two turns running.
TEST_F(TurnStepsTest, TheLastTurnsMessagesAreGoneFromEveryFileOfTheNextTurn) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ASSERT_NO_FATAL_FAILURE(PlantMessage("Herald of the first turn"));
  ASSERT_NE(GameFileText(DemoHostFile).find("Herald of the first turn"), std::string::npos);
  ASSERT_TRUE(HostTurn(DemoTurnFile));
  for (const std::string& file : TurnFiles())
    EXPECT_EQ(GameFileText(file).find("Herald of the first turn"), std::string::npos) << file;

  ASSERT_NO_FATAL_FAILURE(PlantMessage("Herald of the second turn"));
  ASSERT_TRUE(HostTurnOfAllPlayers());
  for (const std::string& file : TurnFiles()) {
    const std::string text = GameFileText(file);
    EXPECT_EQ(text.find("Herald of the first turn"), std::string::npos) << file;
    EXPECT_EQ(text.find("Herald of the second turn"), std::string::npos) << file;
  }
}

// The fog of war is asked again each day: what the last day found is not kept.
TEST_F(TurnStepsTest, TheFogIsAskedAgainEachDay) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  int32_t day = 0, keptAtNextDay = -1;
  const THostStepHook hook = [&](std::string_view label) {
    TGameSim* sim = GameSim();
    if (label == "CheckAirRecons" && sim->Host->CurrentDay == 1) {
      for (int32_t uid = 0; uid < sim->RegionCmns->Count(); ++uid) sim->RegionCmns->Get(uid)->FogCache = 1;
    }
    if (label == "RebuildPathfindersNodes" && sim->Host->CurrentDay == 2) {
      day = sim->Host->CurrentDay;
      keptAtNextDay = 0;
      for (int32_t uid = 0; uid < sim->RegionCmns->Count(); ++uid)
        keptAtNextDay += sim->RegionCmns->Get(uid)->FogCache != -1;
    }
    return true;
  };
  SetHostStepHook(&hook);
  ASSERT_TRUE(HostTurn(DemoTurnFile));
  EXPECT_EQ(day, 2);
  EXPECT_EQ(keptAtNextDay, 0);
}

// ---- Around the events ----

// Each faction's history of the turn that ended gets, per merchandise, minus
// its stock before the events and plus its stock after them; the events
// forced from the console are dropped once the events ran.
TEST_F(TurnStepsTest, TheHistoryKeepsWhatTheEventsChangedAndTheForcedEventsAreDropped) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  const int32_t turnBefore = HostFileTurn();
  ForcedEvents = {"HARVEST"};
  struct Entry {
    int32_t faction, dataUID, turn, amount;
    bool afterEvents;
  };
  std::vector<Entry> entries;
  bool eventsRan = false;
  size_t forcedAtEvents = 0;
  // Stocks at the events: faction UID -> merchandise index -> amount.
  std::map<int32_t, std::map<int32_t, int32_t>> stocks;
  int32_t merchandiseCount = 0, factionsKept = 0;
  const host_links::TFactionHistoryHook history = [&](TFaction& faction, int32_t dataUID, int32_t turn,
                                                      int32_t amount) {
    entries.push_back({faction.UID, dataUID, turn, amount, eventsRan});
  };
  const THostStepHook hook = [&](std::string_view label) {
    if (label != "PostHostProcess: CheckEvents") return true;
    eventsRan = true;
    forcedAtEvents = ForcedEvents.size();
    TGameSim* sim = GameSim();
    merchandiseCount = sim->Merchandises->Count();
    for (int32_t f = 0; f < sim->Factions->Count(); ++f) {
      TFaction* faction = sim->Factions->GetFaction(f);
      if (faction->GetFactionKind() == 3) continue;
      ++factionsKept;
      for (int32_t i = 0; i < merchandiseCount; ++i)
        stocks[faction->UID][i] = faction->GetResource(sim->Merchandises->Get(i)->UID);
    }
    return true;
  };
  host_links::SetFactionHistoryHook(&history);
  SetHostStepHook(&hook);
  ASSERT_TRUE(HostTurn(DemoTurnFile));
  EXPECT_EQ(forcedAtEvents, 1u);
  EXPECT_TRUE(ForcedEvents.empty());

  ASSERT_GT(merchandiseCount, 0);
  ASSERT_GT(factionsKept, 0);
  std::vector<Entry> merchandise;
  for (const Entry& e : entries)
    if (e.dataUID >= 500 && e.dataUID < 500 + merchandiseCount) merchandise.push_back(e);
  ASSERT_EQ(merchandise.size(), static_cast<size_t>(2 * factionsKept * merchandiseCount));
  const size_t half = merchandise.size() / 2;
  bool someStock = false;
  for (size_t k = 0; k < merchandise.size(); ++k) {
    const Entry& e = merchandise[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(e.turn, turnBefore) << "the history of the turn that ended";
    EXPECT_EQ(e.afterEvents, k >= half);
    const int32_t stock = stocks[e.faction][e.dataUID - 500];
    someStock = someStock || stock != 0;
    EXPECT_EQ(e.amount, k < half ? -stock : stock);
  }
  EXPECT_TRUE(someStock) << "the demo factions hold stocks";
}

// Each faction keeps its victory points before the turn, and its victory
// points, money and morale after it, in the history the host file carries.
TEST_F(TurnStepsTest, TheHistoryKeepsTheAssetsBeforeAndAfterTheTurnInTheHostFile) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  const int32_t turnBefore = HostFileTurn();
  // The victory points before the turn are recorded on the game as loaded
  // first (the host file may be read again after the computer's orders).
  std::map<int32_t, int32_t> recordedBefore;  // faction UID -> turn of the 1050 record
  const host_links::TFactionHistoryHook history = [&](TFaction& faction, int32_t dataUID, int32_t turn,
                                                      int32_t amount) {
    if (dataUID == 1050) recordedBefore[faction.UID] = turn;
    faction.History->SetOverTurnsData(dataUID, turn, amount);
  };
  host_links::SetFactionHistoryHook(&history);
  ASSERT_TRUE(HostTurn(DemoTurnFile));
  host_links::SetFactionHistoryHook(nullptr);
  TGameSim& sim = CreateGameSim();
  ASSERT_TRUE(ReadHostFile(sim));
  ASSERT_EQ(sim.CurrentTurn, turnBefore + 1);
  int32_t kept = 0;
  for (int32_t f = 0; f < sim.Factions->Count(); ++f) {
    TFaction* faction = sim.Factions->GetFaction(f);
    SCOPED_TRACE(faction->GetFactionTag());
    const TFactionHistory& history = *faction->History;
    if (faction->GetFactionKind() == 3) {
      // A tribe (the demo's hill clans) keeps no assets in its history; other steps of the turn may record theirs.
      EXPECT_EQ(recordedBefore.count(faction->UID), 0u);
      for (const int32_t asset : {1050, 1075, 1104, 1350})
        for (const auto& turn : history.TurnData())
          if (turn) {
            EXPECT_FALSE(turn->HasKey(asset)) << asset;
          }
      continue;
    }
    ++kept;
    EXPECT_EQ(recordedBefore[faction->UID], turnBefore);
    ASSERT_GT(history.TurnData().size(), static_cast<size_t>(sim.CurrentTurn - sim.StartTurn));
    EXPECT_EQ(history.GetTurnData(1075, sim.CurrentTurn), faction->GetVP());
    EXPECT_EQ(history.GetTurnData(1104, sim.CurrentTurn), faction->GetMoney());
    EXPECT_EQ(history.GetTurnData(1350, sim.CurrentTurn), faction->GetMorale());
  }
  EXPECT_GT(kept, 0);
}

// While the events are skipped, the forced events wait for a later turn.
TEST_F(TurnStepsTest, SkippedEventsKeepTheForcedEvents) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  SpeedHostingLevel = 2;
  ForcedEvents = {"HARVEST"};
  int32_t historyCalls = 0;
  const host_links::TFactionHistoryHook history = [&](TFaction&, int32_t dataUID, int32_t, int32_t) {
    historyCalls += dataUID >= 500 && dataUID < 1000;
  };
  host_links::SetFactionHistoryHook(&history);
  const bool hosted = HostTurn(DemoTurnFile);
  SpeedHostingLevel = 0;
  ASSERT_TRUE(hosted);
  EXPECT_EQ(ForcedEvents, std::vector<std::string>{"HARVEST"});
  EXPECT_EQ(historyCalls, 0);
}

TEST_F(TurnStepsTest, TheSpawningStepIsTimedInTheMainLog) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ResetLogger();
  ASSERT_TRUE(HostTurn(DemoTurnFile));
  EXPECT_EQ(testing::CountLogLinesWith({"DoUnitsSpawningFromAbi", "\xB5s"}), 1);
}

// ---- The start of the turn ----

// The off-map regions are the naval pools and then the blockade-runner zones
// of every faction, in faction order, each region once.
TEST_F(TurnStepsTest, TheOffMapRegionsAreTheNavalPoolsThenTheRunnerZonesEachOnce) {
  TGameSim& sim = CreateGameSim();
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(DemoTurnFile)));
  ASSERT_GE(sim.Factions->Count(), 2);
  TFaction* first = sim.Factions->GetFaction(0);
  TFaction* second = sim.Factions->GetFaction(1);
  // Under the advanced economy a loaded faction lists every convoy box of the map.
  for (int32_t i = 0; i < sim.Factions->Count(); ++i) {
    sim.Factions->GetFaction(i)->ConvoyBoxes.Clear();
    sim.Factions->GetFaction(i)->BlockadeZones.Clear();
  }
  first->ConvoyBoxes.Add(40, 2);
  first->ConvoyBoxes.Add(12, 1);
  first->BlockadeZones.Add(12, 3);
  first->BlockadeZones.Add(33, 1);
  second->ConvoyBoxes.Add(7, 1);
  second->BlockadeZones.Add(40, 5);
  sim.Host->OMBRegions.Add(99);  // a region of an earlier turn
  sim.Host->GatherOMBRegions();
  std::vector<int32_t> regions;
  for (int32_t i = 0; i < sim.Host->OMBRegions.Count(); ++i) regions.push_back(sim.Host->OMBRegions.Get(i));
  std::vector<int32_t> expected;
  for (int32_t f = 0; f < sim.Factions->Count(); ++f) {
    const TFaction* faction = sim.Factions->GetFaction(f);
    for (const TDoubleList* list : {&faction->ConvoyBoxes, &faction->BlockadeZones})
      for (int32_t i = 0; i < list->Count(); ++i)
        if (std::find(expected.begin(), expected.end(), list->Keys().Get(i)) == expected.end())
          expected.push_back(list->Keys().Get(i));
  }
  EXPECT_EQ(regions, expected);
  // The four regions above: the demo's own off-map sea was cleared with the lists.
  EXPECT_EQ(regions.size(), 4u);
}

// ---- What loading the game stores ----

// A loaded game holds the player's three asset records and every faction's
// strongest enemy: Volskia and Ardenia are at war in the demo game, the
// Marisc League is bound to Ardenia by a treaty.
TEST_F(TurnStepsTest, ALoadedGameStoresThePlayersAssetRecordsAndTheStrongestEnemies) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  TGameSim& sim = CreateGameSim();
  ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(DemoTurnFile)));
  TFaction* player = sim.PlayerFaction;
  ASSERT_NE(player, nullptr);
  TAssetsRec income, production, stock;
  player->GetRegionsIncome(-1, income);
  player->GetRegionsProduction(-1, production);
  player->GetTotalStock(-1, stock);
  EXPECT_EQ(player->RegionsIncomeRec, income);
  EXPECT_EQ(player->RegionsProductionRec, production);
  EXPECT_EQ(player->TotalStockRec, stock);
  EXPECT_GT(player->RegionsIncomeRec.Money, 0) << "Ardenia's regions bring money";
  EXPECT_FALSE(IsZeroCost(player->TotalStockRec)) << "Ardenia holds stocks";

  TFaction* ardenia = sim.FindFactionByTag("ARD");
  TFaction* volskia = sim.FindFactionByTag("VOL");
  TFaction* league = sim.FindFactionByTag("MAR");
  ASSERT_TRUE(ardenia && volskia && league);
  EXPECT_EQ(ardenia->GetStrongestEnemy(), volskia);
  EXPECT_EQ(volskia->GetStrongestEnemy(), ardenia);
  for (int32_t i = 0; i < sim.Factions->Count(); ++i) {
    TFaction* faction = sim.Factions->GetFaction(i);
    EXPECT_EQ(faction->GetStrongestEnemy(), faction->FindStrongestEnemy(-1)) << faction->GetFactionTag();
  }
  EXPECT_EQ(CountLogLines("TFaction.GetRegionsIncome is not built"), 0);
  EXPECT_EQ(CountLogLines("TFaction.FindStrongestEnemy is not built"), 0);
}

// The air-reconnaissance day is never the first nor the last day of the turn.
TEST(AirReconDayTest, IsDrawnFromTheSecondToTheDayBeforeTheLast) {
  const int32_t kept = DaysPerTurn;
  for (const int32_t days : {3, 4, 30}) {
    SCOPED_TRACE(days);
    DaysPerTurn = days;
    SetRandSeed(20240611);
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    for (int i = 0; i < 4000; ++i) {
      const int32_t day = DrawAirReconDay();
      lowest = std::min(lowest, day);
      highest = std::max(highest, day);
    }
    EXPECT_EQ(lowest, 2);
    EXPECT_EQ(highest, days - 1);
  }
  DaysPerTurn = kept;
}

}  // namespace
}  // namespace tolk
