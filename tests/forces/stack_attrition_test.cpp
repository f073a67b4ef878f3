// A stack's losses on the move (weather, control, orders, posture, roads, carriers, carried land units, the computer
// opponent), its harsh-weather loss estimate and the rout check of a stack whose units are disrupted.
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/global_paths.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/factions.h"
#include "definitions/terrains.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "force_fixture.h"
#include "one_terrain_world.h"
#include "forces/detection_links.h"
#include "forces/movement_links.h"
#include "hosting/weather.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"

namespace tolk::testing {
namespace {

// Weather codes of the one ground: 0 fair, 1 harsh and tiring, 2 very harsh
// and very tiring, 3 harsh but not tiring.
constexpr int32_t Fair = 0, Harsh = 1, VeryHarsh = 2, HarshNotTiring = 3;

// Grenadiers cost 2000 of cohesion and of attrition per move with 100 hits,
// so that every loss below is a whole number and no die changes it.
class StackAttritionTest : public ForceTablesTest {
 protected:
  static constexpr int32_t Ground = 0;
  static constexpr int32_t Grenadiers = 5, Wagons = 6;
  static constexpr int32_t GrenadierDef = 4, WagonDef = 5, RegimentDef = 6;
  static constexpr int32_t NextRegion = 6;

  StackAttritionTest() {
    SetRandSeed(99);
    rulCohesion = true;
    faction_ = AddArdeniaFaction();

    TTerrainDef& terrain = MakeOneTerrainMap(Ground, NextRegion);
    terrain.Harshness = {0, 1, 2, 1};
    terrain.FatigueLevel = {0, 1, 2, 0};
    for (int32_t uid = 0; uid <= NextRegion; ++uid) RegionDefs->Get(uid)->Name = "Region " + std::to_string(uid);
    WeathersFolder = "\\no-such-weathers-folder";
    weather_ = std::make_unique<TWeather>(reinterpret_cast<TGameSim*>(&ownerStandIn_), 1);
    SetGameWeather(weather_.get());
    commons_ = std::make_unique<TRegionCmns>(nullptr, &GameFactions());
    mapLinks_.GameRegionCommons = [this] { return commons_.get(); };
    map_links::SetMapLinkOverrides(&mapLinks_);
    detectionLinks_.RegionAlliedControl = [this](TFaction&, int32_t) { return control_; };
    detection_links::SetDetectionLinkOverrides(&detectionLinks_);
    // The faction's stock holds conscripts only.
    auto conscripts = std::make_unique<TMerchandise>();
    conscripts->UID = 0;
    conscripts->Name = "Conscript";
    merchandises_.Add(std::move(conscripts));
    ConscriptAssetUID = 0;
    gameLinks_.GameMerchandises = [this] { return &merchandises_; };
    SetFactionGameLinkOverrides(&gameLinks_);

    TModel* grenadiers = AddModel(Grenadiers, "Grenadiers", 21, 100, 100, 0, LandKind);
    grenadiers->CohMove = 2000;
    grenadiers->AtrMove = 2000;
    grenadiers->Cost.Conscripts = 300;
    grenadiers->IsSupport = false;
    TModel* wagons = AddModel(Wagons, "Supply wagons", FamilySupply, 10, 50, 0, LandKind);
    wagons->CohMove = 0;
    wagons->AtrMove = 0;
    AddDef(GrenadierDef, "Grenadier Battalion", {{Grenadiers, 1}});
    AddDef(WagonDef, "Supply Column", {{Wagons, 1}});
    AddDef(RegimentDef, "Grenadier Regiment", {{Grenadiers, 4}});
  }
  ~StackAttritionTest() override {
    SetFactionGameLinkOverrides(nullptr);
    ResetNamedAssetUIDs();
    detection_links::SetDetectionLinkOverrides(nullptr);
    map_links::SetMapLinkOverrides(nullptr);
    SetGameWeather(nullptr);
    stack_.reset();
    commons_.reset();
    weather_.reset();
    ResetGameFactions();
    ResetFactionDefs();
    ResetRegionDefs();
    ResetTerrainDefs();
    WeathersFolder.clear();
  }

  // A fresh land stack of one grenadier battalion at full hits and cohesion.
  TSubUnit& Battalion() {
    stack_ = MakeStack(faction_->UID, LandRegion, "First Army");
    TUnit* unit = AddUnitOf(*stack_, GrenadierDef);
    EXPECT_NE(unit, nullptr);
    TSubUnit& grenadier = *unit->GetSubUnit(0);
    grenadier.SetHits(100);
    grenadier.SetCohesion(100);
    stack_->Posture = psDefensive;
    return grenadier;
  }

  struct Losses {
    int32_t cohesion, hits;
  };
  Losses Move(TSubUnit& subUnit) {
    const int32_t cohesion = subUnit.GetCohesion(), hits = subUnit.Hits;
    stack_->AttritionOnMove();
    return {cohesion - subUnit.GetCohesion(), hits - subUnit.Hits};
  }

  void SetWeather(int32_t code) { weather_->SetWeather(LandRegion, code); }
  void SetTransport(int32_t level) { commons_->Get(LandRegion)->TransportLvl = level; }

  TFaction* faction_ = nullptr;
  int32_t control_ = 100;
  std::unique_ptr<TWeather> weather_;
  std::unique_ptr<TRegionCmns> commons_;
  map_links::TMapLinkOverrides mapLinks_;
  detection_links::TDetectionLinkOverrides detectionLinks_;
  TMerchandises merchandises_;
  TFactionGameLinkOverrides gameLinks_;
  std::unique_ptr<TGroup> stack_;

 private:
  int ownerStandIn_ = 0;
};

TEST_F(StackAttritionTest, CoefficientsOfWeatherControlOrdersPostureAndRoads) {
  struct Case {
    const char* what;
    int32_t weather, control, order, posture, transport;
    bool wagons;
    int32_t cohesionLost, hitsLost;  // 2000 x (100 + c) / 10000 and 2000 x (100 + h) x 100 / 1000000
  };
  const Case cases[] = {
      {"fair, held, defensive", Fair, 100, -1, psDefensive, 0, false, 20, 20},
      {"harsh and tiring", Harsh, 100, -1, psDefensive, 0, false, 40, 40},
      {"very harsh", VeryHarsh, 100, -1, psDefensive, 0, false, 60, 60},
      {"harsh, not tiring", HarshNotTiring, 100, -1, psDefensive, 0, false, 20, 40},
      {"no allied control: +50 each", Fair, 0, -1, psDefensive, 0, false, 30, 30},
      {"half control: +25 each", Fair, 50, -1, psDefensive, 0, false, 25, 25},
      {"forced march", Fair, 100, soForcedMarch, psDefensive, 0, false, 40, 40},
      {"offensive posture", Fair, 100, -1, psOffensive, 0, false, 25, 20},
      {"passive posture", Fair, 100, -1, psPassive, 0, false, 15, 20},
      {"track", Fair, 100, -1, psDefensive, 1, false, 16, 16},
      {"road", Fair, 100, -1, psDefensive, 2, false, 14, 14},
      {"railroad", Fair, 100, -1, psDefensive, 3, false, 16, 16},
      {"double railroad", Fair, 100, -1, psDefensive, 4, false, 16, 16},
      {"major road", Fair, 100, -1, psDefensive, 5, false, 14, 14},
      {"destroyed railroad", Fair, 100, -1, psDefensive, 131, false, 16, 16},
      {"destroyed double railroad", Fair, 100, -1, psDefensive, 132, false, 16, 16},
      {"forced march with wagons: 100 x 0.8 = 80", Fair, 100, soForcedMarch, psDefensive, 0, true, 36, 36},
      {"passive with wagons: -25 x 0.8 = -20", Fair, 100, -1, psPassive, 0, true, 16, 20},
      {"offensive with wagons: 25 x 0.8 = 20", Fair, 100, -1, psOffensive, 0, true, 24, 20},
      {"everything at once", VeryHarsh, 0, soForcedMarch, psOffensive, 1, false, 91, 86},
  };
  for (const Case& c : cases) {
    SetWeather(c.weather);
    SetTransport(c.transport);
    control_ = c.control;
    TSubUnit& grenadier = Battalion();
    if (c.order >= 0) stack_->Orders.Add(c.order);
    stack_->Posture = c.posture;
    if (c.wagons) AddUnitOf(*stack_, WagonDef);
    const Losses losses = Move(grenadier);
    EXPECT_EQ(losses.cohesion, c.cohesionLost) << c.what;
    EXPECT_EQ(losses.hits, c.hitsLost) << c.what;
  }
}

TEST_F(StackAttritionTest, NothingIsLostWithoutTheCohesionRule) {
  SetWeather(VeryHarsh);
  control_ = 0;
  TSubUnit& grenadier = Battalion();
  stack_->Orders.Add(soForcedMarch);
  rulCohesion = false;
  const Losses losses = Move(grenadier);
  EXPECT_EQ(losses.cohesion, 0);
  EXPECT_EQ(losses.hits, 0);
}

// On a river the land units pay the carried base of 25 whatever their own
// costs, and neither the march nor the posture counts.
TEST_F(StackAttritionTest, LandUnitsCarriedOnARiverPayTheCarriedBase) {
  cohMoveCoeffVHarsh = 300;
  atrMoveCoeffVHarsh = 700;
  SetWeather(VeryHarsh);
  TSubUnit& grenadier = Battalion();
  stack_->Orders.Add(soRiverMove);
  stack_->Orders.Add(soForcedMarch);
  stack_->Posture = psOffensive;
  const Losses losses = Move(grenadier);
  EXPECT_EQ(losses.cohesion, 1);  // (25 + 300 x 25 / 100) / 100
  EXPECT_EQ(losses.hits, 2);      // (25 + 700 x 25 / 100) x 100 / 10000
}

// Rail moves and tracked units lose a point of cohesion on a roll of 10 or
// less out of 100, and a hundredth of a percent of hits per ten hits the same way.
TEST_F(StackAttritionTest, RailMovesAndTrackedUnitsLoseOnlyByChance) {
  SetWeather(VeryHarsh);
  control_ = 0;
  int32_t struck = 0, spared = 0;
  for (const bool tracked : {false, true}) {
    Models->Get(Grenadiers)->MoveType = tracked ? mtTracked : mtHeavyFoot;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
      TSubUnit& grenadier = Battalion();
      stack_->Orders.Add(tracked ? soForcedMarch : soRailMove);
      SetRandSeed(seed);
      const int32_t cohesionRoll = Dice(100), hitRoll = Dice(100);
      SetRandSeed(seed);
      const Losses losses = Move(grenadier);
      EXPECT_EQ(losses.cohesion, cohesionRoll <= 10 ? 1 : 0) << seed << " " << tracked;
      EXPECT_EQ(losses.hits, hitRoll <= 10 ? 1 : 0) << seed << " " << tracked;
      (losses.cohesion + losses.hits > 0 ? struck : spared)++;
    }
  }
  EXPECT_GT(struck, 0);
  EXPECT_GT(spared, struck);
}

TEST_F(StackAttritionTest, LossesGiveConscriptsBackAndNeverDestroyASubUnit) {
  faction_->SetConscripts(1000);
  TSubUnit& grenadier = Battalion();
  stack_->Orders.Add(soForcedMarch);
  EXPECT_EQ(Move(grenadier).hits, 40);
  // 40 hits of 3 conscripts each, two thirds returned: round(40 x 3 x 0.66) = 79.
  EXPECT_EQ(faction_->GetConscripts(), 1079);

  // A grenadier down to one hit loses it and is raised back to one.
  atrMoveCoeffVHarsh = 4900;
  SetWeather(VeryHarsh);
  TSubUnit& last = Battalion();
  last.SetHits(1);
  stack_->AttritionOnMove();
  EXPECT_EQ(last.Hits, 1);
  EXPECT_EQ(stack_->Count(), 1);
}

TEST_F(StackAttritionTest, SupportElementsReturnNoConscripts) {
  Models->Get(Grenadiers)->IsSupport = true;
  faction_->SetConscripts(1000);
  TSubUnit& grenadier = Battalion();
  EXPECT_EQ(Move(grenadier).hits, 20);
  EXPECT_EQ(faction_->GetConscripts(), 1000);
}

// A computer opponent above level 1 takes the average of both losses as cohesion and no hits.
TEST_F(StackAttritionTest, ComputerOpponentsTurnHitLossesIntoCohesion) {
  struct Case {
    int32_t aiLevel, cohesionLost, hitsLost;
  };
  // A forced march on a road: h = c = 70, so f = e = 2000 x 170 / 10000 = 34.
  const Case cases[] = {{0, 34, 34}, {1, 34, 34}, {2, 34, 0}, {3, 34, 0}};
  SetTransport(2);
  for (const Case& c : cases) {
    faction_->AILevel = c.aiLevel;
    TSubUnit& grenadier = Battalion();
    stack_->Orders.Add(soForcedMarch);
    const Losses losses = Move(grenadier);
    EXPECT_EQ(losses.cohesion, c.cohesionLost) << c.aiLevel;
    EXPECT_EQ(losses.hits, c.hitsLost) << c.aiLevel;
  }
  // Unequal losses: f = 25, e = 20 become 22 or 23 of cohesion by the die.
  SetTransport(0);
  faction_->AILevel = 2;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    TSubUnit& grenadier = Battalion();
    stack_->Posture = psOffensive;
    SetRandSeed(seed);
    Dice(100);
    Dice(100);
    const int32_t half = Dice(100);
    SetRandSeed(seed);
    const Losses losses = Move(grenadier);
    EXPECT_EQ(losses.cohesion, half <= 50 ? 23 : 22) << seed;
    EXPECT_EQ(losses.hits, 0) << seed;
  }
}

TEST_F(StackAttritionTest, ADaysLossesAboveOneHitAreReported) {
  TSubUnit& grenadier = Battalion();
  const int32_t before = faction_->Events->Count();
  Move(grenadier);
  ASSERT_EQ(faction_->Events->Count(), before + 1);
  const TGameEvent& event = *faction_->Events->GetEvent(before);
  EXPECT_EQ(event.Title, "strAtrOnMove");
  EXPECT_EQ(event.RegionUID, LandRegion);
  EXPECT_EQ(event.Param1, "Region 5");
  EXPECT_EQ(event.Param2, "20");
  EXPECT_EQ(event.Param3, "First Army");

  // A single hit lost is no news.
  TSubUnit& small = Battalion();
  Models->Get(Grenadiers)->AtrMove = 100;
  const int32_t quiet = faction_->Events->Count();
  EXPECT_EQ(Move(small).hits, 1);
  EXPECT_EQ(faction_->Events->Count(), quiet);
}

// A moving stack pays for the region it enters, not the one it leaves.
TEST_F(StackAttritionTest, AMovingStackPaysForTheRegionItEnters) {
  weather_->SetWeather(NextRegion, VeryHarsh);
  TSubUnit& grenadier = Battalion();
  stack_->PositionEditable = 1;
  stack_->SetEndSubSpace(NextRegion);
  stack_->PositionEditable = 0;
  stack_->Path.Add(LandRegion);
  stack_->Path.Add(NextRegion);
  ASSERT_TRUE(stack_->IsMoving());
  const Losses losses = Move(grenadier);
  EXPECT_EQ(losses.cohesion, 60);
  EXPECT_EQ(losses.hits, 60);
}

TEST_F(StackAttritionTest, TheDailyMoveRunsTheAttritionLink) {
  TSubUnit& grenadier = Battalion();
  const int32_t hits = grenadier.Hits;
  movement_links::GroupAttritionOnMove(*stack_);
  EXPECT_EQ(grenadier.Hits, hits - 20);
}

TEST_F(StackAttritionTest, HarshLossEstimateSumsTheMoveAttritionOfNonLeaders) {
  struct Case {
    int32_t weather;
    double estimate;
  };
  // Two grenadiers (2000 each) and a leader left out.
  const Case cases[] = {{Fair, 0.0}, {Harsh, 40.0}, {HarshNotTiring, 40.0}, {VeryHarsh, 80.0}};
  Battalion();
  AddUnitOf(*stack_, GrenadierDef);
  AddUnitOf(*stack_, LeaderDef);
  Models->Get(Leader)->AtrMove = 5000;
  for (const Case& c : cases) {
    SetWeather(c.weather);
    EXPECT_DOUBLE_EQ(stack_->GetHarshLossEstimate(), c.estimate) << c.weather;
  }
}

// The rout check counts a combat unit as disrupted when at least half of its
// sub-units left the battle; without a leader the thresholds are 30 and 50 percent.
TEST_F(StackAttritionTest, RoutCheckCountsDisruptedCombatUnits) {
  stack_ = MakeStack(faction_->UID, LandRegion, "First Army");
  TUnit* units[10] = {};
  for (TUnit*& unit : units) unit = AddUnitOf(*stack_, RegimentDef);  // four grenadiers each
  AddUnitOf(*stack_, WagonDef);  // a support unit takes no part
  ASSERT_EQ(stack_->CountCombatUnits(false), 10);
  auto disrupt = [&](int32_t count, int32_t subUnits) {
    for (int32_t i = 0; i < 10; ++i)
      for (int32_t j = 0; j < units[i]->Count(); ++j)
        units[i]->GetSubUnit(j)->BattleDisrupted = i < count && j < subUnits ? 1 : 0;
  };
  stack_->LeaderCache = nullptr;

  disrupt(2, 4);  // 20 percent: holds without a die
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SetRandSeed(seed);
    EXPECT_TRUE(stack_->CheckRout());
  }
  disrupt(6, 2);  // two of four is half: 60 percent routs at once
  EXPECT_FALSE(stack_->CheckRout());
  disrupt(6, 1);  // one of four is not: no unit is disrupted
  EXPECT_TRUE(stack_->CheckRout());
  disrupt(4, 4);  // 40 percent: the die decides, a roll above 3 routs
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SetRandSeed(seed);
    const int32_t roll = Dice(10);
    SetRandSeed(seed);
    EXPECT_EQ(stack_->CheckRout(), roll <= 3) << seed;
  }
}

// The thresholds at their edges, through a stack of a hundred one-company
// battalions so that the share is the number of disrupted ones. A share
// below 30 holds and one past 3 x rating + 50 routs, both without a die; the
// shares between draw one Dice(10), which with this seed holds (a roll of 3
// or less beats q + 3 = 3 + 0 without a leader, and 4 + 0 with rating 1).
TEST_F(StackAttritionTest, RoutThresholdsAtTheirEdges) {
  stack_ = MakeStack(faction_->UID, LandRegion, "First Army");
  for (int32_t i = 0; i < 100; ++i) AddUnitOf(*stack_, GrenadierDef);
  TUnit* general = AddUnitOf(*stack_, LeaderDef);
  ASSERT_NE(general, nullptr);
  Models->Get(Leader)->Defensive = 1;
  ASSERT_EQ(stack_->CountCombatUnits(false), 100);
  uint32_t holdingSeed = 0;
  for (uint32_t seed = 1; seed < 1000 && holdingSeed == 0; ++seed) {
    SetRandSeed(seed);
    if (Dice(10) <= 3) holdingSeed = seed;
  }
  ASSERT_NE(holdingSeed, 0u);

  struct Case {
    int32_t disrupted;
    bool withLeader;
    bool holds, rolls;
  } cases[] = {
      {29, false, true, false},   // below the check
      {30, false, true, true},    // at the check: the die
      {50, false, true, true},    // at 0 x 3 + 50: still the die
      {51, false, false, false},  // past it: routs at once
      {53, true, true, true},     // rating 1: 53 is the edge
      {54, true, false, false},   // and 54 routs at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.disrupted) + (c.withLeader ? " with a leader" : " without a leader"));
    for (int32_t i = 0; i < 100; ++i) stack_->GetUnit(i)->GetSubUnit(0)->BattleDisrupted = i < c.disrupted ? 1 : 0;
    stack_->Posture = psDefensive;
    stack_->LeaderCache = c.withLeader ? general->GetSubUnit(0) : nullptr;
    SetRandSeed(holdingSeed);
    ResetLogger();
    EXPECT_EQ(stack_->CheckRout(), c.holds);
    EXPECT_EQ(GetRandSeed() != holdingSeed, c.rolls);
    EXPECT_EQ(CountLogLines("is routing automatically."), c.holds || c.rolls ? 0 : 1);
  }
}

// Offensive rating 6 in posture 0: 3 x 6 + 50 = 68 is not below 60 percent,
// q = round(4 x 50 / 100) + 2 = 4 and a roll above 7 routs. Defensive rating 1
// otherwise: 53 is below 60 and the stack routs at once.
TEST_F(StackAttritionTest, RoutCheckUsesTheCachedLeadersRatingForThePosture) {
  Models->Get(Leader)->Offensive = 6;
  Models->Get(Leader)->Defensive = 1;
  stack_ = MakeStack(faction_->UID, LandRegion, "First Army");
  TUnit* units[10] = {};
  for (TUnit*& unit : units) unit = AddUnitOf(*stack_, GrenadierDef);
  TUnit* general = AddUnitOf(*stack_, LeaderDef);
  ASSERT_NE(general, nullptr);
  TSubUnit* leader = general->GetSubUnit(0);
  ASSERT_EQ(leader->Offensive(), 6);
  ASSERT_EQ(leader->Defensive(), 1);
  for (int32_t i = 0; i < 6; ++i) units[i]->GetSubUnit(0)->BattleDisrupted = 1;

  int32_t held = 0, routed = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    stack_->Posture = psOffensive;
    stack_->LeaderCache = leader;
    SetRandSeed(seed);
    const int32_t roll = Dice(10);
    SetRandSeed(seed);
    const bool holds = stack_->CheckRout();
    EXPECT_EQ(holds, roll <= 7) << seed;
    (holds ? held : routed)++;

    stack_->Posture = psDefensive;
    stack_->LeaderCache = leader;
    EXPECT_FALSE(stack_->CheckRout()) << seed;
  }
  EXPECT_GT(held, 0);
  EXPECT_GT(routed, 0);
}

}  // namespace
}  // namespace tolk::testing
