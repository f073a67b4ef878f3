// The computer opponent's purchases of forces on the demo world: replacement targets and purchases, the regional
// and the pool-ratio unit builders, the production-turn gate, and the promotion order given to stack leaders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "ai_engine_fixture.h"
#include "core/assets.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "factions/game_links.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {
namespace {

// In the demo: Volskaya raises its line brigades (definition 16, three line and one light element) in the Kamensk Uplands or the Crown Lands, its lancers (18) in the Crown Lands; it fields twelve line
// infantry elements; its army staff (15, model 32) is raised in the Kamensk Uplands. Its field army is led by General Kolbasin (model 25, rank 2), who has no next rank.
constexpr int32_t BuildsLineBrigade = 16;
constexpr int32_t BuildsLancers = 18;
constexpr int32_t BuildsLineFamily = 23;
constexpr int32_t BuildsCavalryFamily = 52;
constexpr int32_t BuildsStaff = 15;
constexpr int32_t BuildsStaffModel = 32;
constexpr int32_t BuildsCrownLands = 4;
constexpr int32_t BuildsKolbasinModel = 25;
constexpr int32_t BuildsStrelnikModel = 24;

class AIUnitBuildsTest : public testing::AIEngineTest {
 protected:
  AIUnitBuildsTest() {
    SetRandSeed(7);
    ResetLogger();
    // Every turn a production turn unless a test says otherwise; the game stands on its start turn.
    rulProductionIndexes.clear();
    rulNoOrderFileForAI = true;
    // The advanced economy's military allowance is planned by its own phase at the start of a pass; the builders
    // are called alone here, so the allowance covers whatever the stock does (the pass tests plan it themselves).
    const TMerchandises* merchandises = GameMerchandises();
    for (int32_t m = 0; merchandises && m < merchandises->Count(); ++m) Engine->MilSpend.Add(m, 1000000);
  }

  ~AIUnitBuildsTest() override {
    if (TModel* kolbasin = Models ? Models->Get(BuildsKolbasinModel) : nullptr) {
      kolbasin->TechUpg = savedTechUpg_;
      kolbasin->TrainUpg = savedTrainUpg_;
    }
  }

  // A unit of Volskaya's of the definition; nullptr when it fields none.
  TUnit* VolUnitOf(int32_t unitDef) {
    for (TGroup* stack : Vol->Groups())
      for (int32_t i = 0; i < stack->Count(); ++i)
        if (stack->GetUnit(i)->UnitType == unitDef) return stack->GetUnit(i);
    return nullptr;
  }

  // The replacements of the pool and family Volskaya has ordered this turn.
  int32_t OrderedReplacements(const std::string& pool, int32_t family) {
    TComplexActor actor;
    Vol->GetComplexActor(5100, pool, actor, std::to_string(family));
    return actor.Ordered;
  }

  // Volskaya may raise only the definition, with room for that many more units.
  void OnlyPool(int32_t unitDef, int32_t room) {
    Vol->ForcePools.Clear();
    Vol->ActorsBuilt.Clear();
    Vol->SetForcePool(unitDef, Vol->GetUnitDefCount(unitDef, true) + room);
  }

  int32_t AILinesAfter(const std::string& text) { return CountAILines(text); }

  int32_t savedTechUpg_ = Models && Models->Get(BuildsKolbasinModel) ? Models->Get(BuildsKolbasinModel)->TechUpg : -1;
  int32_t savedTrainUpg_ =
      Models && Models->Get(BuildsKolbasinModel) ? Models->Get(BuildsKolbasinModel)->TrainUpg : -1;
};

// ---- Replacements ----

struct TargetCase {
  int32_t turnsAfterStart;
  int32_t maxCount;
  int32_t family;
  int32_t target;
};

// 4 % on the start turn (a pool under 13 gets none), 7 % on the turn after it, then 15 % for line infantry and
// militia and 10 % for the others, at least one once past the start turn.
TEST_F(AIUnitBuildsTest, TheReplacementTargetFollowsTheTurnAndTheFamily) {
  const TargetCase cases[] = {
      {0, 12, BuildsLineFamily, 0}, {0, 13, BuildsLineFamily, 1}, {0, 37, BuildsCavalryFamily, 1},
      {0, 38, BuildsCavalryFamily, 2}, {1, 7, BuildsLineFamily, 1}, {1, 21, BuildsLineFamily, 1},
      {1, 22, BuildsLineFamily, 2}, {2, 3, BuildsCavalryFamily, 1}, {2, 20, BuildsCavalryFamily, 2},
      {2, 20, BuildsLineFamily, 3}, {2, 20, 42, 3}, {2, 25, BuildsCavalryFamily, 2},
      {2, 26, BuildsCavalryFamily, 3},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.turnsAfterStart) + " turns, max " + std::to_string(c.maxCount) + ", family " +
                 std::to_string(c.family));
    Game.CurrentTurn = Game.StartTurn + c.turnsAfterStart;
    EXPECT_EQ(Engine->ReplacementTarget(c.maxCount, c.family), c.target);
  }
}

// On the start turn Volskaya's twelve line elements give a target of 0 and its empty pool stays empty; with a fifth
// brigade (fifteen) the target is one and one replacement is ordered, as actor 5100 of the pool and family.
TEST_F(AIUnitBuildsTest, OnTheStartTurnAPoolUnderThirteenIsNotReplenished) {
  rulEconomyMode = 2;
  Vol->SetRemplNumber("VOL", BuildsLineFamily, 0, true);
  for (const bool fifteen : {false, true}) {
    SCOPED_TRACE(fifteen ? "fifteen line elements" : "twelve line elements");
    ResetLogger();
    Vol->ActorsBuilt.Clear();
    if (fifteen) {
      TUnit* brigade = VolUnitOf(BuildsLineBrigade);
      ASSERT_NE(brigade, nullptr);
      TUnit* fifth = brigade->GetParentGroup()->CreateUnit(BuildsLineBrigade, -2, 2, std::string(GeneratedNameRequest));
      ASSERT_NE(fifth, nullptr);
      fifth->CreateSubUnitsFromDef(-1, -1, -1, 0);
    }
    EXPECT_TRUE(Engine->BuildReplacements(*Vol));
    Vol->CalcAllMaxRempls();
    EXPECT_EQ(Vol->GetRemplNumber("VOL", BuildsLineFamily, false), fifteen ? 15 : 12);
    EXPECT_EQ(OrderedReplacements("VOL", BuildsLineFamily), fifteen ? 1 : 0);
    EXPECT_EQ(CountAILines("RPL Buying a replacement for VOL"), fifteen ? 1 : 0);
  }
}

// A replacement is paid when ordered, and the pools of another nation than the faction's own are left alone.
TEST_F(AIUnitBuildsTest, AReplacementIsPaidWhenOrderedAndOnlyTheNationsOwnPoolsAreServed) {
  rulEconomyMode = 2;
  Game.CurrentTurn = Game.StartTurn + 2;
  Vol->SetRemplNumber("VOL", BuildsLineFamily, 0, true);
  TAssetsRec cost;
  Vol->GetRemplCost("VOL", BuildsLineFamily, true, cost);
  ASSERT_GT(cost.Money, 0);
  Vol->ActorsBuilt.Clear();
  const int32_t money = Vol->GetMoney();
  EXPECT_TRUE(Engine->BuildReplacements(*Vol));
  const int32_t ordered = OrderedReplacements("VOL", BuildsLineFamily);
  // Twelve line elements, 15 %: two wanted.
  EXPECT_EQ(ordered, 2);
  EXPECT_LE(Vol->GetMoney(), money - ordered * cost.Money);
  // Ardenia's elements never serve Volskaya's pools: no pool of another nation is ordered for.
  for (int32_t i = 0; i < Vol->ActorsBuilt.Count(); ++i) {
    if (Vol->ActorsBuilt.Keys().Get(i) != 5100) continue;
    EXPECT_EQ(Vol->ActorsBuilt.Values()[static_cast<size_t>(i)].rfind("VOL&", 0), 0u);
  }
}

// ---- The production-turn gate ----

// Outside a production turn each builder writes its opening and closing lines and orders nothing.
TEST_F(AIUnitBuildsTest, OutsideProductionTurnsTheBuildersOnlyLog) {
  rulEconomyMode = 2;
  rulProductionIndexes = "5 6";
  Vol->SetRemplNumber("VOL", BuildsLineFamily, 0, true);
  OnlyPool(BuildsLineBrigade, 2);
  const std::string before = Vol->ActorsBuilt.Count() ? Vol->ActorsBuilt.Values()[0] : std::string();
  EXPECT_TRUE(Engine->BuildReplacements(*Vol));
  EXPECT_TRUE(Engine->BuildNewUnits(*Vol));
  EXPECT_TRUE(Engine->BuildNewUnitsByPools(*Vol));
  EXPECT_EQ(Vol->ActorsBuilt.Count(), 0);
  std::vector<std::string> lines;
  for (const std::string& line : AILines()) {
    const size_t at = line.find(")  ");
    lines.push_back(at == std::string::npos ? line : line.substr(at + 3));
  }
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Entering BuildReplacements (_RPL_)");
  EXPECT_EQ(lines[1].rfind("Ended BuildReplacements ", 0), 0u);
  EXPECT_EQ(lines[2], "Entering BuildNewUnits (_BNU_)");
  EXPECT_EQ(lines[3].rfind("Ended BuildNewUnits, not a production turn ", 0), 0u);
  EXPECT_EQ(lines[4], "Entering BuildNewUnits (_BNU_)");
  EXPECT_EQ(lines[5].rfind("Ended BuildNewUnits ", 0), 0u);
  EXPECT_EQ(lines[5].find("Bought:"), std::string::npos);
}

// ---- The regional builder ----

// The unit is paid only once the assets cover it with everything already ordered: a unit refused by that test
// costs nothing and is not ordered; one accepted is paid (under the advanced economy) and ordered.
TEST_F(AIUnitBuildsTest, TheRegionalBuilderPaysAUnitOnlyAfterTheAssetTestAcceptsIt) {
  rulEconomyMode = 2;
  OnlyPool(BuildsLineBrigade, 1);
  TAssetsRec cost;
  Vol->GetUnitDefCost(BuildsLineBrigade, cost);
  ASSERT_GT(cost.Money, 0);
  struct Case {
    int32_t money;
    bool bought;
  };
  for (const Case c : {Case{cost.Money - 1, false}, Case{cost.Money, true}}) {
    SCOPED_TRACE(c.money);
    ResetLogger();
    Vol->ActorsBuilt.Clear();
    Vol->SetMoney(c.money);
    EXPECT_TRUE(Engine->BuildNewUnits(*Vol));
    EXPECT_EQ(Vol->GetSimpleActorBuilt(BuildsLineBrigade), c.bought ? 1 : 0);
    EXPECT_EQ(Vol->GetMoney(), c.bought ? c.money - cost.Money : c.money);
    EXPECT_EQ(CountAILines("_BNU Buying Unit Volsk Line Brigade"), c.bought ? 1 : 0);
    EXPECT_EQ(CountAILines(std::string("Ended BuildNewUnits Bought: ") + (c.bought ? "1 " : "0 ")), 1);
  }
}

// A definition whose room is used up is never ordered beyond its pool, however many tickets it drew; one whose
// raising area is wholly blocked is skipped.
TEST_F(AIUnitBuildsTest, TheRegionalBuilderStopsAtThePoolAndSkipsABlockedArea) {
  rulEconomyMode = 1;
  Vol->SetMoney(100000);
  Vol->SetConscripts(100000);
  Vol->SetManufactured(100000);
  OnlyPool(BuildsLineBrigade, 2);
  EXPECT_TRUE(Engine->BuildNewUnits(*Vol));
  EXPECT_EQ(Vol->GetSimpleActorBuilt(BuildsLineBrigade), 2);

  // The lancers are raised in the Crown Lands only: blocked, none is ordered.
  OnlyPool(BuildsLancers, 2);
  const TArea* crownLands = Areas->Get(UnitDefs->Get(BuildsLancers)->AltArea);
  ASSERT_NE(crownLands, nullptr);
  for (int32_t i = 0; i < crownLands->Count(); ++i) Game.RegionCmns->Get(crownLands->Get(i))->BlockState = 1;
  ResetLogger();
  EXPECT_TRUE(Engine->BuildNewUnits(*Vol));
  EXPECT_EQ(Vol->GetSimpleActorBuilt(BuildsLancers), 0);
  EXPECT_EQ(CountAILines("Buying Unit"), 0);
}

// The number of purchases: the VP income plus 2, tripled in total war, times the share of room in room and units
// held, at least 5; an unlimited definition counts its units held as its room.
TEST_F(AIUnitBuildsTest, TheRegionalBuilderBuysByTheVPIncomeTheWarStateAndTheRoomLeft) {
  rulEconomyMode = 1;
  Vol->SetMoney(10000000);
  Vol->SetConscripts(10000000);
  Vol->SetOfficers(10000000);
  Vol->SetManufactured(10000000);
  ASSERT_TRUE(Vol->IsInTotalWar());
  OnlyPool(BuildsLineBrigade, 0);
  Vol->SetForcePool(BuildsLineBrigade, 999);
  ASSERT_EQ(Vol->GetUnitPoolLimit(BuildsLineBrigade, false), 999);
  Vol->UnitPoolFigures.SetValue(BuildsLineBrigade, 10000, false, true);
  const int32_t held = Vol->GetUnitDefCount(BuildsLineBrigade, true);
  const int32_t wanted = std::nearbyint((Vol->CalcVPIncome() + 2) * 300 / 100.0);
  const int32_t expected = std::max<int32_t>(5, std::nearbyint(static_cast<double>(wanted) * held / (held + held)));
  EXPECT_TRUE(Engine->BuildNewUnits(*Vol));
  EXPECT_EQ(Vol->GetSimpleActorBuilt(BuildsLineBrigade), expected);
  EXPECT_EQ(CountAILines("Ended BuildNewUnits Bought: " + std::to_string(expected) + " "), 1);
}

// The threatened flag of the builders: the start turn, or a capital candidate (not besieged) at a LocalRatio of 1.5
// or less.
TEST_F(AIUnitBuildsTest, ANationIsThreatenedOnTheStartTurnOrWhileItsCapitalStandsAtOneAndAHalf) {
  TRegion* capital = Vol->Regions->Fetch(testing::Kresnograd, true);
  ASSERT_FALSE(capital->IsBesieged());
  struct Case {
    int32_t turnsAfterStart;
    double ratio;
    bool threatened;
  };
  const Case cases[] = {{0, 3.0, true}, {1, 3.0, false}, {2, 1.5, true}, {2, 1.51, false}, {2, 0.5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.turnsAfterStart) + " turns, ratio " + std::to_string(c.ratio));
    Game.CurrentTurn = Game.StartTurn + c.turnsAfterStart;
    capital->LocalRatio = c.ratio;
    EXPECT_EQ(Engine->IsThreatenedForBuilds(*Vol), c.threatened);
  }
}

// ---- The pool-ratio builder ----

// With the national options on, the builder waits for option 5103 in the pool; without ratios it says so; with
// rulRegionalBuild on, a faction's pass runs the regional builder and never this one.
TEST_F(AIUnitBuildsTest, ThePoolBuilderNeedsItsOptionRatiosAndTheRegionalRuleOff) {
  // The demo's Volskaya holds option 5103 in its pool: without it the builder stops silently.
  Engine->NationalOptions = true;
  Vol->ActorPools.Clear();
  EXPECT_TRUE(Engine->BuildNewUnitsByPools(*Vol));
  EXPECT_TRUE(AILines().empty());

  Engine->NationalOptions = false;
  Vol->UnitPoolFigures.Clear();
  EXPECT_TRUE(Engine->BuildNewUnitsByPools(*Vol));
  EXPECT_EQ(CountAILines("BuildNewUnits not possible, no Pool Ratios set (_BNU_)"), 1);
  EXPECT_EQ(CountAILines("Entering BuildNewUnits"), 0);

  ResetLogger();
  Vol->UnitPoolFigures.SetValue(BuildsLineFamily, 60, false, true);
  ASSERT_TRUE(rulRegionalBuild);
  ASSERT_TRUE(Engine->Process(Vol->UID));
  EXPECT_EQ(CountAILines("Entering BuildNewUnits (_BNU_)"), 1);
  EXPECT_EQ(CountAILines("Ended BuildNewUnits Bought:"), 1);
  EXPECT_EQ(CountAILines("Adjusted Coefficient for family"), 0);

  ResetLogger();
  rulRegionalBuild = false;
  ASSERT_TRUE(Engine->Process(Vol->UID));
  EXPECT_EQ(CountAILines("Adjusted Coefficient for family"), 1);
}

// A family with no element on the map weighs ten times its ratio; one with more than expected weighs less.
TEST_F(AIUnitBuildsTest, AFamilyWithNoElementOnTheMapGetsTenTimesItsRatio) {
  Vol->UnitPoolFigures.Clear();
  // Volskaya fields line infantry and cavalry but no militia (42): with 20 the militia's weight is 200.
  Vol->UnitPoolFigures.SetValue(42, 20, false, true);
  Vol->UnitPoolFigures.SetValue(BuildsLineFamily, 60, false, true);
  Vol->UnitPoolFigures.SetValue(BuildsCavalryFamily, 20, false, true);
  // Not threatened: past the start turn, with the capital well covered.
  Game.CurrentTurn = Game.StartTurn + 2;
  Vol->Regions->Fetch(testing::Kresnograd, true)->LocalRatio = 2.0;
  // Few conscripts: plenty of them would weigh the militia up again.
  Vol->SetConscripts(0);
  EXPECT_TRUE(Engine->BuildNewUnitsByPools(*Vol));
  int32_t militia = 0;
  for (const std::string& line : AILines())
    if (line.find("Adjusted Coefficient for family") != std::string::npos && line.find("[Expected:") != std::string::npos &&
        line.find(", On Map: 0 ]") != std::string::npos) {
      ++militia;
      EXPECT_NE(line.find(" 200 [Expected:"), std::string::npos) << line;
    }
  EXPECT_EQ(militia, 1);
}

// Whether the pool builder may buy a family at the levels: divisional headquarters never while RemoveDivHQ holds.
TEST_F(AIUnitBuildsTest, ThePoolBuilderBuysDivisionalHeadquartersOnlyWithoutTheCombinedUnitsRule) {
  struct Case {
    int32_t family, money, supply, conscripts;
    bool removeDivHQ, allowed;
  };
  const Case cases[] = {
      {12, 6, 6, 6, true, false}, {12, 0, 0, 0, false, true},  {0, 2, 0, 0, true, true},
      {0, 1, 6, 6, true, false},  {11, 2, 0, 0, true, true},   {23, 0, 0, 1, true, true},
      {23, 6, 6, 0, true, false}, {42, 0, 0, 1, true, true},   {62, 0, 1, 0, true, true},
      {62, 6, 0, 6, true, false}, {64, 0, 1, 0, true, false},  {64, 0, 2, 0, true, true},
      {75, 1, 1, 0, true, true},  {75, 0, 6, 6, true, false},  {92, 2, 1, 0, true, false},
      {92, 2, 2, 0, true, true},  {93, 2, 1, 0, true, true},   {93, 1, 6, 6, true, false},
      {54, 0, 0, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("family " + std::to_string(c.family) + " M" + std::to_string(c.money) + " S" +
                 std::to_string(c.supply) + " C" + std::to_string(c.conscripts));
    RemoveDivHQ = c.removeDivHQ;
    EXPECT_EQ(TAIEngine::PoolFamilyAllowed(c.family, c.money, c.supply, c.conscripts), c.allowed);
  }
}

// Through the builder: with the staff made divisional headquarters (family 12) and raised in the Crown Lands, where
// Volskaya's capital stands, the family is picked and the staff bought once the combined-units rule is off, and
// never while it holds.
TEST_F(AIUnitBuildsTest, ThePoolBuilderNeverBuysFamilyTwelveWhileRemoveDivHQHolds) {
  TModel* staffModel = Models->Get(BuildsStaffModel);
  TUnitDef* staff = UnitDefs->Get(BuildsStaff);
  ASSERT_NE(staffModel, nullptr);
  ASSERT_NE(staff, nullptr);
  // The model and the definition are the program's own: put back however the test ends.
  struct Restore {
    TModel* model;
    TUnitDef* def;
    int32_t family, area;
    ~Restore() {
      model->Family = family;
      def->Area = area;
    }
  } restore{staffModel, staff, staffModel->Family, staff->Area};
  staffModel->Family = 12;
  staff->Area = BuildsCrownLands;
  OnlyPool(BuildsStaff, 1);
  Vol->UnitPoolFigures.Clear();
  Vol->UnitPoolFigures.SetValue(12, 50, false, true);
  for (const bool removeDivHQ : {true, false}) {
    SCOPED_TRACE(removeDivHQ ? "RemoveDivHQ on" : "RemoveDivHQ off");
    ResetLogger();
    Vol->ActorsBuilt.Clear();
    RemoveDivHQ = removeDivHQ;
    EXPECT_TRUE(Engine->BuildNewUnitsByPools(*Vol));
    if (removeDivHQ) {
      EXPECT_EQ(CountAILines("_BNU Picked family"), 0);
    } else {
      EXPECT_GE(CountAILines("_BNU Picked family"), 1);
    }
    EXPECT_EQ(Vol->GetSimpleActorBuilt(BuildsStaff), removeDivHQ ? 0 : 1);
    EXPECT_EQ(CountAILines("_BNU Buying Unit " + staff->Name), removeDivHQ ? 0 : 1);
    EXPECT_EQ(CountAILines(std::string("Ended BuildNewUnits Bought: ") + (removeDivHQ ? "0 " : "1 ")), 1);
  }
}

// ---- Leader promotion ----

// A leader who may be promoted is put forward (order 26) when his stack is short of command and he cannot make it
// up, else when his ratings stand at most 3 above his next model's; a leader without a next rank never is.
TEST_F(AIUnitBuildsTest, LeadersArePutForwardByCommandNeedOrByTheirNextModelsRatings) {
  TGroup* army = Vol->GetGroupByUID(testing::VolFieldArmy, true);
  ASSERT_NE(army, nullptr);
  TSubUnit* leader = army->GetLeader();
  ASSERT_NE(leader, nullptr);
  ASSERT_EQ(leader->GetModel()->UID, BuildsKolbasinModel);
  TModel* kolbasin = Models->Get(BuildsKolbasinModel);
  const TModel* strelnik = Models->Get(BuildsStrelnikModel);
  const int32_t next = strelnik->Strategic + strelnik->Offensive + strelnik->Defensive;
  const auto own = [&] { return leader->Strategic() + leader->Offensive() + leader->Defensive(); };
  // Moves the three ratings a point at a time, in turn, until they add up to the total.
  const auto rateAt = [&](int32_t total) {
    int32_t* mods[] = {&leader->StrategicMod, &leader->OffensiveMod, &leader->DefensiveMod};
    for (int32_t step = 0; step < 60 && own() != total; ++step) *mods[step % 3] += own() < total ? 1 : -1;
  };
  const auto promoted = [&] {
    army->SetOrder(soPromoteLeader, false, false);
    EXPECT_TRUE(Engine->PromoteLeaders(*Vol));
    return army->HasOrder(soPromoteLeader);
  };

  // No next rank: never.
  EXPECT_FALSE(promoted());

  kolbasin->TechUpg = BuildsStrelnikModel;
  ASSERT_TRUE(leader->CanBePromoted());
  struct Case {
    int32_t above;
    bool promoted;
  };
  for (const Case c : {Case{3, true}, Case{4, false}, Case{-2, true}}) {
    SCOPED_TRACE(c.above);
    rateAt(next + c.above);
    ASSERT_EQ(own(), next + c.above);
    EXPECT_EQ(promoted(), c.promoted);
  }
  // Without a technology upgrade the training upgrade is the next model.
  kolbasin->TechUpg = -1;
  kolbasin->TrainUpg = BuildsStrelnikModel;
  rateAt(next + 4);
  ASSERT_EQ(own(), next + 4);
  EXPECT_FALSE(promoted());

  // Too good for his next rank, but his stack is short of command he cannot make up: put forward.
  ASSERT_GE(army->GetCommandBalance(), 0);
  for (int32_t i = 0; i < 3 && army->GetCommandBalance() >= 0; ++i) {
    TUnit* unit = army->CreateUnit(BuildsLineBrigade, -2, 2, std::string(GeneratedNameRequest));
    ASSERT_NE(unit, nullptr);
    unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
  }
  army->CalcCommands();
  ASSERT_LT(army->GetCommandBalance(), 0);
  ASSERT_LT(army->GetLeadersCommandSurplus(), 0);
  EXPECT_TRUE(promoted());
  EXPECT_EQ(CountAILines("Entering PromoteLeaders (_PRL_)"), CountAILines("Ended PromoteLeaders "));
}

}  // namespace
}  // namespace tolk
