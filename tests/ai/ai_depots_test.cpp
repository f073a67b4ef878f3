// Depots and rail repair on the demo world at war with fixed dice: what the faction can pay for, which destroyed
// railways are repaired and by whom, which factions build depots, how a depot site is scored, where depots are
// built, and that a failure inside the rail phase is caught by the phase itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_depots_fixture.h"
#include "ai/ai_engine.h"
#include "core/log.h"
#include "core/random.h"
#include "factions/faction.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk::testing {

namespace {

constexpr int32_t DepotsRepairKind = agRepairRailroad;
constexpr int32_t DepotsBuildKind = agBuildDepot;

}  // namespace

// ---- Rail repair ----

// The repairs the faction can pay for: the larger of its steel and its war supplies, and its rail pool, each over
// 30 and rounded half to even. A pool of 15 rounds to none, and the phase then writes no line at all; 16 pays one.
// With two damaged railways and a worker in each, a pool of 44 pays one repair and 45 pays two.
TEST_F(DepotsTest, RailRepairsAreLimitedByWhatTheFactionCanPay) {
  TGroup& line = SplitOff(Stack(DepotsVolGarrison), {DepotsVolLineBrigade});
  MoveTo(line, DepotsGorelitsa);
  BreakRail(DepotsGorelitsa);
  struct Case {
    int32_t steel, warSupplies, pool, repairs;
  };
  for (const Case& c : std::vector<Case>{{0, 60, 15, 0},
                                         {0, 60, 16, 1},
                                         {15, 15, 100, 0},
                                         {16, 0, 100, 1},
                                         {0, 16, 100, 1},
                                         {0, 0, 100, 0}}) {
    SCOPED_TRACE(std::to_string(c.steel) + " " + std::to_string(c.warSupplies) + " " + std::to_string(c.pool));
    ASSERT_NO_FATAL_FAILURE(Pays(c.steel, c.warSupplies, c.pool));
    TAIEngine::AgendasOf(line).Clear();
    Engine->RailRepairRegions.Clear();
    ForgetLines();
    EXPECT_TRUE(Engine->RepairRailNetwork(*Vol, *Theatre));
    EXPECT_EQ(StacksWith(DepotsRepairKind).size(), static_cast<size_t>(c.repairs));
    if (c.repairs == 0) {
      EXPECT_TRUE(AILines({"Rail"}).empty());
      EXPECT_TRUE(AILines({"_RRN_"}).empty());
      EXPECT_EQ(Engine->RailRepairRegions.Count(), 0);
      continue;
    }
    EXPECT_EQ(AILines({"Entering Repair Rail Network"}).size(), 1u);
    EXPECT_EQ(AILines({"Ended Repair Rail Network", " ms"}).size(), 1u);
    EXPECT_EQ(AILines({" _RRN_ - Repairing rail", std::to_string(line.UID) + " ", "will repair in region Gorelitsa",
                       " (Already in place)."})
                  .size(),
              1u);
    EXPECT_TRUE(Engine->RailRepairRegions.Contains(DepotsGorelitsa, false));
  }

  // Two damaged railways, each with a worker: the pool decides how many are repaired.
  TGroup& garrison = Stack(DepotsVolGarrison);
  TGroup& second = SplitOff(Stack(DepotsVolFieldArmy), {1001054});  // the field army's line brigade
  MoveTo(second, DepotsKamenskoy);
  BreakRail(DepotsKamenskoy, 131);
  for (const auto& [pool, repairs] : std::vector<std::pair<int32_t, int32_t>>{{44, 1}, {45, 2}, {75, 2}}) {
    SCOPED_TRACE(pool);
    ASSERT_NO_FATAL_FAILURE(Pays(1000, 0, pool));
    for (TGroup* stack : {&line, &second, &garrison}) TAIEngine::AgendasOf(*stack).Clear();
    Engine->RailRepairRegions.Clear();
    ForgetLines();
    EXPECT_TRUE(Engine->RepairRailNetwork(*Vol, *Theatre));
    EXPECT_EQ(StacksWith(DepotsRepairKind).size(), static_cast<size_t>(repairs));
    EXPECT_EQ(Engine->RailRepairRegions.Count(), repairs);
  }
}

// A worker standing in the damaged region repairs it in place: a lone unit below the big line, in a stack locked
// at 100 or less. Its agenda carries the repair order; the region is served for the rest of the faction's turn.
TEST_F(DepotsTest, AUnitInTheDamagedRegionRepairsInPlace) {
  TGroup& line = SplitOff(Stack(DepotsVolGarrison), {DepotsVolLineBrigade});
  MoveTo(line, DepotsGorelitsa);
  BreakRail(DepotsGorelitsa);
  ASSERT_NO_FATAL_FAILURE(Pays(0, 300, 300));
  ASSERT_TRUE(Engine->RepairRailNetwork(*Vol, *Theatre));
  ASSERT_EQ(CountKind(line, DepotsRepairKind), 1);
  const TAIAgenda* agenda = line.Agendas->GetBest(DepotsRepairKind);
  ASSERT_NE(agenda, nullptr);
  EXPECT_EQ(agenda->BaseValue, 100);
  EXPECT_EQ(agenda->TargetRegionUID, DepotsGorelitsa);
  EXPECT_EQ(agenda->Fitness, 100);
  EXPECT_EQ(agenda->Lock, 50);
  EXPECT_EQ(agenda->StartTurn, Game.CurrentTurn);
  EXPECT_EQ(agenda->EndTurn, Game.CurrentTurn);
  EXPECT_EQ(agenda->Posture, 1);
  EXPECT_EQ(agenda->Order1, soRebuildRailway);
  const std::vector<std::string> repair = AILines({"_RRN_ - Repairing rail"});
  ASSERT_EQ(repair.size(), 1u);
  EXPECT_NE(repair[0].find(agenda->Describe()), std::string::npos) << repair[0];
  EXPECT_EQ(AILines({"_RRN_ Region", std::to_string(DepotsGorelitsa) + " Gorelitsa", "Interest value: "}).size(), 1u);

  // A unit at the big line, or in a stack already committed above 100, is no worker.
  const int32_t power = line.GetUnit(0)->GetPower();
  struct Case {
    int32_t bigLine, lock;
    bool repairs;
  };
  for (const Case& c :
       std::vector<Case>{{power, 0, false}, {power + 1, 0, true}, {75, 100, true}, {75, 101, false}}) {
    SCOPED_TRACE(std::to_string(c.bigLine) + " lock " + std::to_string(c.lock));
    aiCMN_CbtPwrBigLine = c.bigLine;
    TAIEngine::AgendasOf(line).Clear();
    if (c.lock > 0) Engine->AddRegionAgenda(line, DepotsGorelitsa, agGarrison, 100, c.lock, 100);
    Engine->RailRepairRegions.Clear();
    ForgetLines();
    ASSERT_TRUE(Engine->RepairRailNetwork(*Vol, *Theatre));
    EXPECT_EQ(AILines({"(Already in place)."}).size(), c.repairs ? 1u : 0u);
    EXPECT_EQ(CountKind(line, DepotsRepairKind), c.repairs ? 1 : 0);
  }
}

// A railway region below LocalRatio 0.5 is never looked at, at 0.5 it is; a region another theatre already served
// this turn is dropped from the bag.
TEST_F(DepotsTest, RailRegionsBelowHalfTheEnemyOrServedAlreadyAreNotRepaired) {
  TGroup& line = SplitOff(Stack(DepotsVolGarrison), {DepotsVolLineBrigade});
  MoveTo(line, DepotsGorelitsa);
  ASSERT_NO_FATAL_FAILURE(Pays(0, 300, 300));
  struct Case {
    double ratio;
    bool served, repaired;
  };
  for (const Case& c : std::vector<Case>{{0.49, false, false}, {0.5, false, true}, {0.5, true, false}}) {
    SCOPED_TRACE(std::to_string(c.ratio) + (c.served ? " served" : ""));
    BreakRail(DepotsGorelitsa, 132, c.ratio);
    TAIEngine::AgendasOf(line).Clear();
    Engine->RailRepairRegions.Clear();
    if (c.served) Engine->RailRepairRegions.Add(DepotsGorelitsa);
    ForgetLines();
    ASSERT_TRUE(Engine->RepairRailNetwork(*Vol, *Theatre));
    EXPECT_EQ(AILines({"_RRN_ Region", "Gorelitsa"}).size(), c.ratio >= 0.5 ? 1u : 0u);
    EXPECT_EQ(CountKind(line, DepotsRepairKind), c.repaired ? 1 : 0);
    EXPECT_EQ(Engine->RailRepairRegions.Count(), c.repaired || c.served ? 1 : 0);
  }
  // A railway that is not destroyed is never a candidate.
  Common(DepotsGorelitsa).TransportLvl = 3;
  TAIEngine::AgendasOf(line).Clear();
  Engine->RailRepairRegions.Clear();
  ForgetLines();
  ASSERT_TRUE(Engine->RepairRailNetwork(*Vol, *Theatre));
  EXPECT_TRUE(AILines({"_RRN_ Region"}).empty());
  EXPECT_EQ(CountKind(line, DepotsRepairKind), 0);
}

// The interest of a damaged railway: 1 for state 131 and 2 otherwise, only where the faction is at least as strong as
// the enemy (LocalRatio 1.0) and loyalty reaches 40; plus the faction's structures within 3 link steps (4 with
// AIExtendTime), less one per region there holding an enemy's structure.
TEST_F(DepotsTest, TheRailInterestWeighsSafetyLoyaltyAndTheStructuresAround) {
  TRegion& region = Region(DepotsGorelitsa);
  region.LocalRatio = 0.99;
  region.SetLoyalty(100);
  const int32_t around = Engine->GetRailRepairInterest(*Vol, region);
  EXPECT_GT(around, 0);
  struct Case {
    double ratio;
    int32_t loyalty, state, base;
  };
  for (const Case& c : std::vector<Case>{{0.99, 100, 132, 0},
                                         {1.0, 40, 132, 2},
                                         {1.0, 39, 132, 0},
                                         {1.0, 40, 131, 1},
                                         {2.0, 75, 3, 2}}) {
    SCOPED_TRACE(std::to_string(c.ratio) + " " + std::to_string(c.loyalty) + " " + std::to_string(c.state));
    region.LocalRatio = c.ratio;
    region.SetLoyalty(c.loyalty);
    ASSERT_EQ(region.GetLoyalty(), c.loyalty);
    Common(DepotsGorelitsa).TransportLvl = c.state;
    EXPECT_EQ(Engine->GetRailRepairInterest(*Vol, region), around + c.base);
  }
  // AIExtendTime reaches one step further, to Ardenian structures that count against the repair.
  region.LocalRatio = 0.99;
  AIExtendTime = true;
  EXPECT_LT(Engine->GetRailRepairInterest(*Vol, region), around);
}

// An exception inside the rail phase is caught by the phase: it is logged as the phase's failure, the closing line
// follows and the faction's pass goes on, where it used to end the pass and lose the faction's orders file.
TEST_F(DepotsTest, AFailureInsideTheRailPhaseIsCaughtByThePhase) {
  TGroup& line = SplitOff(Stack(DepotsVolGarrison), {DepotsVolLineBrigade});
  MoveTo(line, DepotsGorelitsa);
  BreakRail(DepotsGorelitsa);
  ASSERT_NO_FATAL_FAILURE(Pays(0, 300, 300));
  // The enmity test of the structures around the railway fails.
  map_links::TMapLinkOverrides links;
  links.FactionIsEnemyOfUID = [](const TFaction&, int32_t) -> bool { throw std::runtime_error("enmity lost"); };
  map_links::SetMapLinkOverrides(&links);
  bool result = true;
  EXPECT_NO_THROW(result = Engine->RepairRailNetwork(*Vol, *Theatre));
  map_links::SetMapLinkOverrides(nullptr);
  EXPECT_FALSE(result);
  EXPECT_EQ(Lines(ChannelMain, {"TAIEngine.RepairRailNetwork", "Exception caught:", "enmity lost"}).size(), 1u);
  EXPECT_EQ(AILines({"Entering Repair Rail Network"}).size(), 1u);
  EXPECT_EQ(AILines({"Ended Repair Rail Network", " ms"}).size(), 1u);
  EXPECT_EQ(CountKind(line, DepotsRepairKind), 0);
  // The next call, with the failure gone, works as ever.
  ForgetLines();
  EXPECT_TRUE(Engine->RepairRailNetwork(*Vol, *Theatre));
  EXPECT_EQ(CountKind(line, DepotsRepairKind), 1);
}

// The railways served are counted per faction and turn: a faction's pass starts with none, so that one faction's
// repairs never keep another, or the next turn, from repairing the same railway.
TEST_F(DepotsTest, EachFactionsPassStartsWithNoRailwayServed) {
  Engine->RailRepairRegions.Add(DepotsGorelitsa);
  Ard->AILevel = 0;  // played by a person: the pass ends after its set-up
  EXPECT_TRUE(Engine->Process(Ard->UID));
  EXPECT_EQ(Engine->RailRepairRegions.Count(), 0);
}

// Without a worker in the region, a stack around it is sent; a lone unit is its own worker (the demo has no militia
// to detach from a larger stack). A region that needs no force gives the stack no fitness: it is rolled back, yet the
// region stays served for the turn, so that a second draw never sends another stack the same way.
TEST_F(DepotsTest, AStackAroundTheDamagedRegionIsSentToRepairIt) {
  TGroup& line = SplitOff(Stack(DepotsVolGarrison), {DepotsVolLineBrigade});
  ASSERT_EQ(line.StartSubSpace, DepotsKresnograd);
  BreakRail(DepotsGorelitsa);
  ASSERT_NO_FATAL_FAILURE(Pays(0, 300, 300));
  for (const auto& [need, sent] : std::vector<std::pair<int32_t, bool>>{{0, false}, {20, true}}) {
    SCOPED_TRACE(need);
    Region(DepotsGorelitsa).AINeed = need;
    for (TGroup* stack : Vol->Groups()) TAIEngine::AgendasOf(*stack).Clear();
    Engine->RailRepairRegions.Clear();
    ForgetLines();
    ASSERT_TRUE(Engine->RepairRailNetwork(*Vol, *Theatre));
    EXPECT_EQ(Engine->RailRepairRegions.Count(), 1);
    EXPECT_EQ(AILines({"_RRN_ RollBack of", std::to_string(line.UID) + " ", "Fitness 0 toward 10 Gorelitsa",
                       "can be a PF problem"})
                  .size(),
              sent ? 0u : 1u);
    const std::vector<std::string> distant = AILines({"(Distant Mission)."});
    ASSERT_EQ(distant.size(), sent ? 1u : 0u);
    ASSERT_EQ(StacksWith(DepotsRepairKind).size(), sent ? 1u : 0u);
    if (!sent) continue;
    EXPECT_EQ(StacksWith(DepotsRepairKind)[0], &line);
    const TAIAgenda* agenda = line.Agendas->GetBest(DepotsRepairKind);
    ASSERT_NE(agenda, nullptr);
    EXPECT_EQ(agenda->BaseValue, 500);
    EXPECT_EQ(agenda->TargetRegionUID, DepotsGorelitsa);
    EXPECT_GT(agenda->Fitness, 0);
    EXPECT_EQ(agenda->Lock, 50);
    EXPECT_EQ(agenda->Posture, 1);
    EXPECT_EQ(agenda->Order1, soRebuildRailway);
    EXPECT_NE(distant[0].find("_RRN_ - Repairing rail " + std::to_string(line.UID) + " "), std::string::npos);
    EXPECT_NE(distant[0].find(" in 11 Kresnograd will repair rail in region 10 Gorelitsa (Distant Mission). " +
                              agenda->Describe()),
              std::string::npos)
        << distant[0];
  }
}

// ---- Depots ----

// Only a major faction (kind 0) builds depots here, and only while the economy leaves structures to it
// (rulEconomyMode below 2) and it has land power in the theatre: otherwise the phase writes nothing.
TEST_F(DepotsTest, OnlyMajorFactionsBuildDepotsUnderTheSimpleEconomy) {
  struct Case {
    int32_t kind, economy, power;
    bool runs;
  };
  for (const Case& c : std::vector<Case>{{0, 1, 1, true},
                                         {1, 1, 1, false},
                                         {2, 1, 1, false},
                                         {3, 1, 1, false},
                                         {0, 0, 1, true},
                                         {0, 2, 1, false},
                                         {0, 3, 1, false},
                                         {0, 1, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.kind) + " economy " + std::to_string(c.economy) + " power " +
                 std::to_string(c.power));
    Vol->SetFactionKind(c.kind);
    ASSERT_EQ(Vol->GetFactionKind(), c.kind);
    rulEconomyMode = c.economy;
    Theatre->OwnLandCoreValue = c.power;
    ForgetLines();
    EXPECT_TRUE(Engine->BuildAssets(*Vol, *Theatre));
    EXPECT_EQ(AILines({"Entering Build Depots Assets"}).size(), c.runs ? 1u : 0u);
    EXPECT_EQ(AILines({"Ended Build Depots Assets", " ms"}).size(), c.runs ? 1u : 0u);
    EXPECT_EQ(AILines({"_BDA_ Nb of land supply units in theater 1 Nb of CPs of Regular/Militia/Cavalry/Artillery:"})
                  .size(),
              c.runs ? 1u : 0u);
  }
  Vol->SetFactionKind(0);
}

// A site below LocalRatio 1.25 scores 0; at 1.25 the advanced supply rules count 10 per structured region of the
// faction within 5 link steps whose stocks reach 150 % of the site's, and 10 per depot there. With simple supply the
// site counts the shortfall of supply around it, and with no supply rule at all nothing.
TEST_F(DepotsTest, ADepotSiteScoresItsSafetyAndTheSupplyAroundIt) {
  TRegion& site = Region(DepotsKamenskoy);
  for (const auto& [ratio, positive] : std::vector<std::pair<double, bool>>{{1.24, false}, {1.25, true}}) {
    SCOPED_TRACE(ratio);
    site.LocalRatio = ratio;
    EXPECT_EQ(Engine->GetDepotSiteScore(*Vol, DepotsKamenskoy) > 0, positive);
  }
  ASSERT_EQ(rulSupply, 2);
  // Kamenskoy's stocks are empty: each of Volskaya's six structured regions within reach (Kamenskoy itself,
  // Drevansk, Gorelitsa, Kresnograd, Lessovka and Belozhar) reaches 150 % of them, and three hold a depot
  // (Kresnograd, Lessovka, Belozhar).
  EXPECT_EQ(Engine->GetDepotSiteScore(*Vol, DepotsKamenskoy), 90);
  // A site richer than every neighbour keeps only the depot bonus.
  Common(DepotsKamenskoy).SetSupplyStock(100000);
  EXPECT_EQ(Engine->GetDepotSiteScore(*Vol, DepotsKamenskoy), 30);
  // A neighbour counts while its stocks reach 150 % of the site's: Drevansk's 119 reach 150 % of 79, not of 80.
  const int64_t drevansk = static_cast<int64_t>(Common(5).SupplyStock) + Common(5).AmmoStock + Common(5).PowerStock;
  ASSERT_EQ(drevansk, 119);
  Common(DepotsKamenskoy).SetSupplyStock(79);
  const int32_t withDrevansk = Engine->GetDepotSiteScore(*Vol, DepotsKamenskoy);
  Common(DepotsKamenskoy).SetSupplyStock(80);
  EXPECT_EQ(Engine->GetDepotSiteScore(*Vol, DepotsKamenskoy), withDrevansk - 10);
  rulSupply = 0;
  EXPECT_EQ(Engine->GetDepotSiteScore(*Vol, DepotsKamenskoy), 0);
  rulSupply = 1;
  site.LocalRatio = 1.24;
  EXPECT_EQ(Engine->GetDepotSiteScore(*Vol, DepotsKamenskoy), 0);
}

// A lone line unit in a structured region with a good score builds a depot there: agenda of kind 24 with the build
// order, lock 100, passive posture; a site below 1.25 is never built on, whatever the dice.
TEST_F(DepotsTest, ABuilderInAGoodSiteBuildsADepotOnTheSpot) {
  TGroup& line = SplitOff(Stack(DepotsVolGarrison), {DepotsVolLineBrigade});
  MoveTo(line, DepotsKamenskoy);
  struct Case {
    double ratio;
    bool builds;
  };
  for (const Case& c : std::vector<Case>{{1.24, false}, {1.5, true}}) {
    SCOPED_TRACE(c.ratio);
    Region(DepotsKamenskoy).LocalRatio = c.ratio;
    int32_t built = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
      SetRandSeed(seed);
      TAIEngine::AgendasOf(line).Clear();
      ForgetLines();
      ASSERT_TRUE(Engine->BuildAssets(*Vol, *Theatre));
      const std::vector<std::string> lines = AILines({" _BDA_ - Build Depot", std::to_string(line.UID) + " ",
                                                      "will build a depot in region Kamenskoy"});
      EXPECT_EQ(lines.size(), static_cast<size_t>(CountKind(line, DepotsBuildKind)));
      if (lines.empty()) continue;
      ++built;
      const TAIAgenda* agenda = line.Agendas->GetBest(DepotsBuildKind);
      ASSERT_NE(agenda, nullptr);
      EXPECT_EQ(agenda->BaseValue, 500);
      EXPECT_EQ(agenda->TargetRegionUID, DepotsKamenskoy);
      EXPECT_EQ(agenda->Fitness, Engine->GetDepotSiteScore(*Vol, DepotsKamenskoy));  // no surplus: 1 - 6 / 5
      EXPECT_EQ(agenda->Lock, 100);
      EXPECT_EQ(agenda->Posture, 2);
      EXPECT_EQ(agenda->Order1, soBuildDepot);
      EXPECT_NE(lines[0].find(agenda->Describe()), std::string::npos);
    }
    if (c.builds)
      EXPECT_GT(built, 0);
    else
      EXPECT_EQ(built, 0);
  }
}

// Without a supply unit in the theatre no depot is ordered: the count is logged and the phase ends.
TEST_F(DepotsTest, NoSupplyUnitInTheTheatreOrdersNoDepot) {
  TGroup& supplies = SplitOff(Stack(DepotsVolFieldArmy), {DepotsVolSupplyColumn});
  MoveTo(supplies, 8);  // Ardenbourg, outside the theatre
  TGroup& line = SplitOff(Stack(DepotsVolGarrison), {DepotsVolLineBrigade});
  MoveTo(line, DepotsKamenskoy);
  Region(DepotsKamenskoy).LocalRatio = 5.0;
  ASSERT_TRUE(Engine->BuildAssets(*Vol, *Theatre));
  EXPECT_EQ(AILines({"_BDA_ Nb of land supply units in theater 0 "}).size(), 1u);
  EXPECT_TRUE(AILines({"groups can build a depot"}).empty());
  EXPECT_TRUE(AILines({"regions have been selected"}).empty());
  EXPECT_TRUE(StacksWith(DepotsBuildKind).empty());
  EXPECT_EQ(AILines({"Ended Build Depots Assets"}).size(), 1u);
}

// A builder left over is sent to a site drawn by its score: the one within 4 link steps and able to reach it goes,
// with an agenda of lock 50 toward the site and no build order yet.
TEST_F(DepotsTest, ALeftOverBuilderIsSentToADistantSite) {
  TGroup& line = SplitOff(Stack(DepotsVolGarrison), {DepotsVolLineBrigade});
  ASSERT_EQ(line.StartSubSpace, DepotsKresnograd);
  Region(DepotsKamenskoy).LocalRatio = 1.5;
  int32_t sent = 0;
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    SetRandSeed(seed);
    TAIEngine::AgendasOf(line).Clear();
    ForgetLines();
    ASSERT_TRUE(Engine->BuildAssets(*Vol, *Theatre));
    EXPECT_EQ(AILines({"_BDA_ 1 groups can build a depot in theater"}).size(), 1u);
    EXPECT_EQ(AILines({"_BDA_ 1  regions have been selected as candidates for depot buidling"}).size(), 1u);
    const std::vector<std::string> lines =
        AILines({" _BDA_ - Build Depot (Distant)", std::to_string(line.UID) + " ",
                 "will seek to build a depot in region 4 Kamenskoy"});
    EXPECT_EQ(lines.size(), static_cast<size_t>(CountKind(line, DepotsBuildKind)));
    if (lines.empty()) continue;
    ++sent;
    const TAIAgenda* agenda = line.Agendas->GetBest(DepotsBuildKind);
    ASSERT_NE(agenda, nullptr);
    EXPECT_EQ(agenda->TargetRegionUID, DepotsKamenskoy);
    EXPECT_EQ(agenda->Fitness, Engine->GetDepotSiteScore(*Vol, DepotsKamenskoy) - 20);
    EXPECT_EQ(agenda->Lock, 50);
    EXPECT_EQ(agenda->Posture, 2);
    EXPECT_EQ(agenda->Order1, -1);
  }
  EXPECT_GT(sent, 0);
}

}  // namespace tolk::testing
