// The resource levels and the drafting, financial and economic phases on the demo world: the level scale's bounds,
// what each level reads, the phases' thresholds and exclusive groups, the national-options switch, and an option
// ordered by a phase reaching the game through Volskaya's orders and the order intake.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "ai/ai_national_options_fixture.h"
#include "core/assets.h"
#include "core/log.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/resource_level.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/order_intake.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk::testing {

namespace {

constexpr int32_t CrownLands = 4;  // Volskaya's one area with cities: two of them, levels 3.5 on average

using LevelCalculator = int32_t (TAIEngine::*)(TFaction&);

std::string OptionsText(const std::set<int32_t>& options) {
  std::string text;
  for (int32_t uid : options) text += std::to_string(uid) + " ";
  return text;
}

}  // namespace

// ---- The level scale ----

// Each upper bound belongs to the lower level; nothing expected is level 6 whatever the stock.
TEST(NationalLevelScale, EachBoundBelongsToTheLowerLevel) {
  struct Case {
    int32_t stock, expected, level;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 6},     {-50, 0, 6},    {5, -3, 6},     {0, 10, 0},
                                         {-4, 10, 0},   {1, 100, 1},    {30, 100, 1},   {31, 100, 2},
                                         {80, 100, 2},  {81, 100, 3},   {150, 100, 3},  {151, 100, 4},
                                         {225, 100, 4}, {226, 100, 5},  {350, 100, 5},  {351, 100, 6},
                                         {3, 10, 1},    {8, 10, 2},     {9, 4, 4},      {7, 2, 5}}) {
    SCOPED_TRACE(std::to_string(c.stock) + " of " + std::to_string(c.expected));
    EXPECT_EQ(LevelOfRatio(c.stock, c.expected), c.level);
  }
}

// ---- The calculators ----

// Each level weighs the stock against its expected amount per city level, scaled at peace and rounded half to
// even; a zero setting gives level 6; the VP expectation grows with the turns, and the strongest enemy moves the
// VP and morale levels by one.
TEST_F(NationalOptionsTest, EachLevelReadsItsStockAgainstTheCityLevels) {
  struct Case {
    const char* label;
    std::function<void()> setUp;
    LevelCalculator calculator;
    int32_t level;
  };
  const auto stocks = [this](int32_t conscripts, int32_t money, int32_t warSupply, int32_t vp, int32_t morale) {
    Vol->StrongestEnemyUID = -1;
    Vol->SetConscripts(conscripts);
    Vol->SetMoney(money);
    Vol->SetWSU(warSupply);
    Vol->SetVP(vp);
    Vol->SetMorale(morale);
  };
  const auto withEnemy = [this](int32_t vp, int32_t morale) {
    Vol->StrongestEnemyUID = Ard->UID;
    Ard->SetVP(vp);
    Ard->SetMorale(morale);
  };
  const auto atPeace = [this] { Engine->AtPeace = true; };
  const std::vector<Case> cases = {
      {"conscripts 10 of 7", [&] { stocks(10, 0, 0, 0, 60); }, &TAIEngine::GetConscriptsLevel, 3},
      {"conscripts 11 of 7", [&] { stocks(11, 0, 0, 0, 60); }, &TAIEngine::GetConscriptsLevel, 4},
      {"conscripts 6 of 4 at peace", [&] { stocks(6, 0, 0, 0, 60), atPeace(); }, &TAIEngine::GetConscriptsLevel, 3},
      {"conscripts 7 of 4 at peace", [&] { stocks(7, 0, 0, 0, 60), atPeace(); }, &TAIEngine::GetConscriptsLevel, 4},
      // 7 x 150% is 10.5, which rounds to 10: 16 conscripts are then above 1.5 times the expected amount.
      {"conscripts 16 of 10.5", [&] { stocks(16, 0, 0, 0, 60), aiASE_CscExpect = 150; },
       &TAIEngine::GetConscriptsLevel, 4},
      {"no conscripts expected", [&] { stocks(0, 0, 0, 0, 60), aiASE_CscExpect = 0; },
       &TAIEngine::GetConscriptsLevel, 6},
      {"war supply 3 of 2", [&] { stocks(0, 0, 3, 0, 60); }, &TAIEngine::GetSupplyLevel, 3},
      {"war supply 4 of 2", [&] { stocks(0, 0, 4, 0, 60); }, &TAIEngine::GetSupplyLevel, 4},
      {"war supply 3 of 1 at peace", [&] { stocks(0, 0, 3, 0, 60), atPeace(); }, &TAIEngine::GetSupplyLevel, 5},
      {"steel 7 of 7", [&] { stocks(0, 0, 0, 0, 60), Vol->SetSteel(7), rulEconomyMode = 2; },
       &TAIEngine::GetSupplyLevel, 3},
      {"war supply is no steel", [&] { stocks(0, 0, 100, 0, 60), Vol->SetSteel(0), rulEconomyMode = 2; },
       &TAIEngine::GetSupplyLevel, 0},
      {"no war supply expected", [&] { stocks(0, 0, 0, 0, 60), rulEconomyMode = 2, aiASE_WSUExpect = 0; },
       &TAIEngine::GetSupplyLevel, 6},
      {"money 12 of 8", [&] { stocks(0, 12, 0, 0, 60); }, &TAIEngine::GetMoneyLevel, 3},
      {"money 13 of 8", [&] { stocks(0, 13, 0, 0, 60); }, &TAIEngine::GetMoneyLevel, 4},
      {"money 12 of 8 at peace", [&] { stocks(0, 12, 0, 0, 60), atPeace(); }, &TAIEngine::GetMoneyLevel, 3},
      {"money 12 of 4 at peace", [&] { stocks(0, 12, 0, 0, 60), atPeace(), aiASE_MoneyPeaceCoeff = 50; },
       &TAIEngine::GetMoneyLevel, 5},
      {"no money expected", [&] { stocks(0, 0, 0, 0, 60), aiASE_MoneyExpect = 0; }, &TAIEngine::GetMoneyLevel, 6},
      {"VP 34 of 21", [&] { stocks(0, 0, 0, 34, 60); }, &TAIEngine::GetVictoryPointsLevel, 4},
      {"VP 34 of 23 fifty turns on", [&] { stocks(0, 0, 0, 34, 60), Game.CurrentTurn = Game.StartTurn + 50; },
       &TAIEngine::GetVictoryPointsLevel, 3},
      {"VP behind the enemy", [&] { stocks(0, 0, 0, 21, 60), withEnemy(22, 60); }, &TAIEngine::GetVictoryPointsLevel,
       2},
      {"VP level with the enemy", [&] { stocks(0, 0, 0, 21, 60), withEnemy(21, 60); },
       &TAIEngine::GetVictoryPointsLevel, 3},
      {"VP ahead of the enemy", [&] { stocks(0, 0, 0, 21, 60), withEnemy(20, 60); },
       &TAIEngine::GetVictoryPointsLevel, 4},
      {"VP 0 behind the enemy", [&] { stocks(0, 0, 0, 0, 60), withEnemy(5, 60); }, &TAIEngine::GetVictoryPointsLevel,
       0},
      {"VP 6 ahead of the enemy", [&] { stocks(0, 0, 0, 100, 60), withEnemy(5, 60); },
       &TAIEngine::GetVictoryPointsLevel, 6},
      {"no VP expected", [&] { stocks(0, 0, 0, 0, 60), aiASE_VPExpect = 0; }, &TAIEngine::GetVictoryPointsLevel, 6},
      {"morale at the band", [&] { stocks(0, 0, 0, 0, 60); }, &TAIEngine::GetMoraleLevel, 6},
      {"morale half a step above", [&] { stocks(0, 0, 0, 0, 66); }, &TAIEngine::GetMoraleLevel, 6},
      {"morale half a step below", [&] { stocks(0, 0, 0, 0, 54); }, &TAIEngine::GetMoraleLevel, 6},
      {"morale a step and a half above", [&] { stocks(0, 0, 0, 0, 78); }, &TAIEngine::GetMoraleLevel, 8},
      {"morale far above", [&] { stocks(0, 0, 0, 0, 200); }, &TAIEngine::GetMoraleLevel, 18},
      {"morale 0", [&] { stocks(0, 0, 0, 0, 0); }, &TAIEngine::GetMoraleLevel, 1},
      {"morale far below", [&] { stocks(0, 0, 0, 0, -500); }, &TAIEngine::GetMoraleLevel, 1},
      {"morale band capped at 100", [&] { stocks(0, 0, 0, 0, 100), Vol->MoraleWinLevel = 300; },
       &TAIEngine::GetMoraleLevel, 6},
      {"morale behind the enemy", [&] { stocks(0, 0, 0, 0, 60), withEnemy(0, 61); }, &TAIEngine::GetMoraleLevel, 5},
      {"morale ahead of the enemy at 6", [&] { stocks(0, 0, 0, 0, 60), withEnemy(0, 59); },
       &TAIEngine::GetMoraleLevel, 6},
      {"morale ahead of the enemy at 5", [&] { stocks(0, 0, 0, 0, 48), withEnemy(0, 47); },
       &TAIEngine::GetMoraleLevel, 6},
      {"no morale step", [&] { stocks(0, 0, 0, 0, -500), aiASE_MoraleStep = 0; }, &TAIEngine::GetMoraleLevel, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ResetSettingsToDefaults();
    Engine->AtPeace = false;
    Game.CurrentTurn = Game.StartTurn + 1;
    Vol->MoraleWinLevel = VolMoraleWin;
    c.setUp();
    EXPECT_EQ((Deref(Engine.get()).*c.calculator)(*Vol), c.level);
  }
}

// What the faction has ordered this turn is spent already: its money, conscripts, VP, morale, war supply and steel
// are taken from the stocks before they are weighed.
TEST_F(NationalOptionsTest, TheOrdersOfTheTurnAreTakenFromTheStocks) {
  SetLevels({.C = 4, .M = 4, .R = 7, .V = 4, .S = 4});
  TActorPoolRec pool;
  ClearActorPoolRec(pool);
  pool.MaxUse = 1;
  pool.Cost.Money = 8;
  pool.Cost.Conscripts = 7;
  pool.Cost.VictoryPoints = 21;
  pool.Cost.Morale = 12;
  pool.Cost.WarSupply = 1;
  pool.Cost.Steel = 1;
  Vol->SetActorPool(5025, pool);
  TComplexActor order;
  ClearComplexActor(order);
  order.Ordered = 1;
  Vol->ChangeComplexActorBuilt(5025, order);
  EXPECT_EQ(Engine->GetConscriptsLevel(*Vol), 3);
  EXPECT_EQ(Engine->GetMoneyLevel(*Vol), 3);
  EXPECT_EQ(Engine->GetVictoryPointsLevel(*Vol), 3);
  EXPECT_EQ(Engine->GetMoraleLevel(*Vol), 6);
  EXPECT_EQ(Engine->GetSupplyLevel(*Vol), 3);
}

// A faction with no city counted expects nothing: its conscripts, supply and money are at level 6 even with empty
// stocks, whether its cities were lost or stand in regions blocked for good. On the opening turn its VP level is
// 6 too, lowered to 5 by a strongest enemy with more VP.
TEST_F(NationalOptionsTest, AFactionWithoutCitiesHasLevelsSix) {
  TRegionCmns& commons = *Game.RegionCmns;
  std::vector<int32_t> cityRegions;
  for (int32_t uid = 0; uid < commons.Count(); ++uid)
    if (const TStructure* city = commons.GetCity(uid); city && city->FactionUID == Vol->UID) cityRegions.push_back(uid);
  for (bool blocked : {true, false}) {
    SCOPED_TRACE(blocked ? "cities blocked for good" : "cities lost");
    for (int32_t uid : cityRegions) {
      if (blocked)
        commons.Get(uid)->BlockState = 2;
      else
        commons.Get(uid)->BlockState = 0, commons.GetCity(uid)->SetFactionUID(Ard->UID);
    }
    ASSERT_EQ(commons.GetCityLevelsOfFaction(Vol->UID, true), 0);
    Vol->SetConscripts(0);
    Vol->SetMoney(0);
    Vol->SetWSU(0);
    Vol->SetVP(0);
    Game.CurrentTurn = Game.StartTurn;
    Vol->StrongestEnemyUID = -1;
    EXPECT_EQ(Engine->GetConscriptsLevel(*Vol), 6);
    EXPECT_EQ(Engine->GetSupplyLevel(*Vol), 6);
    EXPECT_EQ(Engine->GetMoneyLevel(*Vol), 6);
    EXPECT_EQ(Engine->GetVictoryPointsLevel(*Vol), 6);
    Vol->StrongestEnemyUID = Ard->UID;
    Ard->SetVP(10);
    EXPECT_EQ(Engine->GetVictoryPointsLevel(*Vol), 5);
  }
}

// ---- Ordering an option ----

// An option is ordered once, with the turn it was ordered in; an option its exclusive group refuses is not.
TEST_F(NationalOptionsTest, AnOptionIsOrderedOnlyWhileItsGroupAllowsIt) {
  GivePool({5000, 5001, 5011});
  ASSERT_TRUE(Engine->OrderOption(*Vol, 5000));
  TComplexActor ordered;
  Vol->GetComplexActor(5000, "NULL", ordered, "NULL");
  EXPECT_EQ(ordered.Ordered, 1);
  EXPECT_EQ(ordered.InUse, 0);
  EXPECT_EQ(ordered.Value1, Game.CurrentTurn);
  EXPECT_FALSE(Engine->OrderOption(*Vol, 5001));
  EXPECT_FALSE(Engine->OrderOption(*Vol, 5000));
  EXPECT_FALSE(Engine->OrderOption(*Vol, 5003));  // not in the pool
  EXPECT_TRUE(Engine->OrderOption(*Vol, 5011));
  EXPECT_EQ(Ordered(), (std::set<int32_t>{5000, 5011}));
}

// ---- Drafting ----

// Volunteers: the first rule that holds for the conscripts, money and morale levels and finds its option in the
// pool; the fall-backs take a lower grade when the better one is missing.
TEST_F(NationalOptionsTest, VolunteersFollowTheFirstRuleThatHolds) {
  struct Case {
    NationalLevels levels;
    std::vector<int32_t> missing;
    int32_t chosen;  // -1 none
  };
  const std::vector<Case> cases = {
      {{.C = 2, .M = 0, .R = 4}, {}, 5000},      {{.C = 6, .M = 0, .R = 4}, {}, 5000},
      {{.C = 2, .M = 2, .R = 3}, {}, 5001},      {{.C = 1, .M = 3, .R = 1}, {}, 5002},
      {{.C = 0, .M = 4, .R = 1}, {}, 5003},      {{.C = 0, .M = 3, .R = 1}, {}, 5003},
      {{.C = 0, .M = 2, .R = 1}, {}, 5002},      {{.C = 1, .M = 2, .R = 1}, {}, 5002},
      {{.C = 2, .M = 1, .R = 3}, {}, 5001},      {{.C = 3, .M = 6, .R = 3}, {}, 5000},
      {{.C = 4, .M = 6, .R = 3}, {}, 5000},      {{.C = 5, .M = 6, .R = 3}, {}, -1},
      {{.C = 2, .M = 0, .R = 4}, {5000}, 5001},  {{.C = 0, .M = 4, .R = 1}, {5003}, 5002},
      {{.C = 1, .M = 3, .R = 1}, {5002}, 5001},  {{.C = 3, .M = 6, .R = 3}, {5000}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("C" + std::to_string(c.levels.C) + " M" + std::to_string(c.levels.M) + " R" +
                 std::to_string(c.levels.R) + " without " + OptionsText({c.missing.begin(), c.missing.end()}));
    Vol->ActorsBuilt.Clear();
    GivePool({5000, 5001, 5002, 5003});
    for (int32_t uid : c.missing) Vol->ActorPools.Delete(Vol->ActorPools.Keys().IndexOf(uid));
    SetLevels(c.levels);
    ForgetLines();
    EXPECT_TRUE(Engine->HandleDraftingOptions(*Vol));
    EXPECT_EQ(Ordered(), c.chosen < 0 ? std::set<int32_t>{} : std::set<int32_t>{c.chosen});
    EXPECT_EQ(CountLogLinesWith({"_HDO_ HandleDraftingOptions, Volunteers", "raised by", "Volskaya"}),
              c.chosen < 0 ? 0 : 1);
    if (c.chosen >= 0) {
      EXPECT_EQ(CountLogLinesWith({"Volunteers", std::to_string(c.chosen)}), 1);
    }
  }
}

// Conscription, every turn: the second grade for conscripts below level 2, the first at level 2, and by morale
// alone as fall-backs.
TEST_F(NationalOptionsTest, ConscriptionFollowsTheFirstRuleThatHolds) {
  struct Case {
    NationalLevels levels;
    std::vector<int32_t> missing;
    int32_t chosen;
  };
  const std::vector<Case> cases = {
      {{.C = 2, .R = 1}, {}, 5004},     {{.C = 1, .R = 2}, {}, 5005},     {{.C = 1, .R = 1}, {}, -1},
      {{.C = 0, .R = 2}, {}, 5005},     {{.C = 3, .R = 5}, {}, 5005},     {{.C = 3, .R = 4}, {}, 5004},
      {{.C = 3, .R = 3}, {}, -1},       {{.C = 6, .R = 9}, {}, 5005},     {{.C = 1, .R = 2}, {5005}, -1},
      {{.C = 2, .R = 5}, {5004}, 5005}, {{.C = 2, .R = 1}, {5004}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("C" + std::to_string(c.levels.C) + " R" + std::to_string(c.levels.R) + " without " +
                 OptionsText({c.missing.begin(), c.missing.end()}));
    Vol->ActorsBuilt.Clear();
    GivePool({5004, 5005});
    for (int32_t uid : c.missing) Vol->ActorPools.Delete(Vol->ActorPools.Keys().IndexOf(uid));
    SetLevels(c.levels);
    ForgetLines();
    EXPECT_TRUE(Engine->HandleDraftingOptions(*Vol));
    EXPECT_EQ(Ordered(), c.chosen < 0 ? std::set<int32_t>{} : std::set<int32_t>{c.chosen});
    EXPECT_EQ(CountLogLinesWith({"_HDO_ HandleDraftingOptions, Conscription", "issued by", "Volskaya"}),
              c.chosen < 0 ? 0 : 1);
  }
}

// Volunteers are called from the turn after the opening one on; conscription runs from the opening turn.
TEST_F(NationalOptionsTest, VolunteersWaitForTheTurnAfterTheOpening) {
  for (int32_t turn : {0, 1}) {
    SCOPED_TRACE(turn);
    Vol->ActorsBuilt.Clear();
    GivePool({5000, 5001, 5002, 5003, 5004, 5005});
    Game.CurrentTurn = Game.StartTurn + turn;
    SetLevels({.C = 2, .M = 0, .R = 4});
    EXPECT_TRUE(Engine->HandleDraftingOptions(*Vol));
    const std::set<int32_t> expected = turn == 0 ? std::set<int32_t>{5004} : std::set<int32_t>{5000, 5004};
    EXPECT_EQ(Ordered(), expected);
  }
}

// Conscription weighs the conscripts again after the volunteers' call: the volunteers raised count as conscripts,
// and a faction back at level 3 takes the first grade, not the second.
TEST_F(NationalOptionsTest, ConscriptionWeighsTheVolunteersJustCalled) {
  SetLevels({.C = 1, .M = 3, .R = 4});
  // Morale 36 and a first parameter of 64 make the call raise one conscript per city level: 7 in all.
  GivePool({5000, 5001, 5002, 5003, 5004, 5005}, 64);
  EXPECT_TRUE(Engine->HandleDraftingOptions(*Vol));
  EXPECT_EQ(Ordered(), (std::set<int32_t>{5002, 5004}));
}

// An option of a group already in force keeps the whole group out, even where another grade would fit better.
TEST_F(NationalOptionsTest, AGroupInForceIsLeftAlone) {
  GivePool({5000, 5001, 5002, 5003, 5004, 5005});
  PutInForce(5001);
  SetLevels({.C = 2, .M = 0, .R = 4});
  ForgetLines();
  EXPECT_TRUE(Engine->HandleDraftingOptions(*Vol));
  EXPECT_EQ(Ordered(), (std::set<int32_t>{5001, 5004}));
  EXPECT_EQ(CountLogLines("_HDO_ HandleDraftingOptions, Volunteers"), 0);
}

// A chosen option that its group refuses (another grade ordered, not yet in force) leaves the faction as it was
// and makes the phase fail; only full-debug mode says so.
TEST_F(NationalOptionsTest, ARefusedOptionFailsThePhaseAndOnlyFullDebugSaysSo) {
  for (bool fullDebug : {false, true}) {
    SCOPED_TRACE(fullDebug ? "FullDebug" : "no FullDebug");
    FullDebug = fullDebug;
    Vol->ActorsBuilt.Clear();
    GivePool({5004, 5005});
    TComplexActor pending;
    ClearComplexActor(pending);
    pending.Ordered = 1;
    Vol->ChangeComplexActorBuilt(5005, pending);
    SetLevels({.C = 2, .R = 1});
    ForgetLines();
    EXPECT_FALSE(Engine->HandleDraftingOptions(*Vol));
    EXPECT_EQ(Ordered(), (std::set<int32_t>{5005}));
    EXPECT_EQ(CountLogLinesWith({"_HDO_ HandleDraftingOptions, Conscription", "5004"}), 1);
    EXPECT_EQ(CountLogLinesWith({"_HDO_HandleDraftingOptions, Erroneous logic for Actor", "5004"}), fullDebug ? 1 : 0);
    EXPECT_EQ(CountLogLines("Ended HandleDraftingOptions"), 1);
  }
}

// ---- Finances ----

// War bonds by the money level (the third grade also needs VP), taxes by money and morale with their fall-backs,
// paper printing for a poor faction: each step alone in the pool.
TEST_F(NationalOptionsTest, EachFinancialStepFollowsItsRules) {
  struct Case {
    std::vector<int32_t> pool;
    NationalLevels levels;
    int32_t chosen;
  };
  const std::vector<Case> cases = {
      {{5008, 5009, 5010}, {.M = 3, .V = 0}, 5008},  {{5008, 5009, 5010}, {.M = 6, .V = 0}, 5008},
      {{5008, 5009, 5010}, {.M = 2, .V = 0}, 5009},  {{5008, 5009, 5010}, {.M = 1, .V = 1}, 5010},
      {{5008, 5009, 5010}, {.M = 1, .V = 0}, -1},    {{5008, 5009, 5010}, {.M = 0, .V = 6}, -1},
      {{5009, 5010}, {.M = 3, .V = 0}, 5009},        {{5012, 5013, 5014}, {.M = 3, .R = 1}, 5012},
      {{5012, 5013, 5014}, {.M = 2, .R = 1}, 5013},  {{5012, 5013, 5014}, {.M = 1, .R = 2}, 5014},
      {{5012, 5013, 5014}, {.M = 0, .R = 7}, 5014},  {{5012, 5013, 5014}, {.M = 1, .R = 1}, 5012},
      {{5013, 5014}, {.M = 3, .R = 2}, 5013},        {{5012, 5013}, {.M = 1, .R = 2}, 5013},
      {{5012, 5014}, {.M = 3, .R = 2}, 5012},        {{5013, 5014}, {.M = 3, .R = 1}, -1},
      {{5012, 5013, 5014}, {.M = 4, .R = 6}, -1},    {{5011}, {.M = 1, .R = 1}, 5011},
      {{5011}, {.M = 0, .R = 6}, 5011},              {{5011}, {.M = 2, .R = 6}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(OptionsText({c.pool.begin(), c.pool.end()}) + "M" + std::to_string(c.levels.M) + " R" +
                 std::to_string(c.levels.R) + " V" + std::to_string(c.levels.V));
    Vol->ActorsBuilt.Clear();
    Vol->ActorPools.Clear();
    for (int32_t uid : c.pool) {
      TActorPoolRec pool;
      ClearActorPoolRec(pool);
      pool.MaxUse = 1;
      Vol->SetActorPool(uid, pool);
    }
    SetLevels(c.levels);
    ForgetLines();
    EXPECT_TRUE(Engine->HandleFinancialsOptions(*Vol));
    EXPECT_EQ(Ordered(), c.chosen < 0 ? std::set<int32_t>{} : std::set<int32_t>{c.chosen});
    EXPECT_EQ(CountLogLinesWith({"_HDO_ HandleFinancialsOptions,", "issued by", "Volskaya"}), c.chosen < 0 ? 0 : 1);
  }
}

// After the opening turn one financial order covers the turn: the later steps are skipped. On the opening turn,
// and when war bonds are not ordered, the taxes and paper printing steps still run.
TEST_F(NationalOptionsTest, AFinancialOrderEndsThePhaseAfterTheOpeningTurn) {
  struct Case {
    const char* label;
    int32_t turn;
    NationalLevels levels;
    int32_t inForce;  // -1 none
    std::set<int32_t> ordered;
  };
  const std::vector<Case> cases = {
      {"rich, later turn", 1, {.M = 3, .R = 1}, -1, {5008}},
      {"rich, opening turn", 0, {.M = 3, .R = 1}, -1, {5008, 5012}},
      {"poor, later turn", 1, {.M = 1, .R = 1, .V = 1}, -1, {5010}},
      {"poor, opening turn", 0, {.M = 1, .R = 1, .V = 1}, -1, {5010, 5011, 5012}},
      {"no VP, later turn", 1, {.M = 1, .R = 1, .V = 0}, -1, {5012}},
      {"bonds in force, later turn", 1, {.M = 3, .R = 1}, 5009, {5009, 5012}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Vol->ActorsBuilt.Clear();
    GivePool({5008, 5009, 5010, 5011, 5012, 5013, 5014});
    if (c.inForce >= 0) PutInForce(c.inForce);
    Game.CurrentTurn = Game.StartTurn + c.turn;
    SetLevels(c.levels);
    EXPECT_TRUE(Engine->HandleFinancialsOptions(*Vol));
    EXPECT_EQ(Ordered(), c.ordered);
  }
}

// A refused financial option fails the phase; full-debug mode names it with each step's own line.
TEST_F(NationalOptionsTest, ARefusedFinancialOptionIsNamedInFullDebug) {
  FullDebug = true;
  GivePool({5012, 5013, 5014});
  TComplexActor pending;
  ClearComplexActor(pending);
  pending.Ordered = 1;
  Vol->ChangeComplexActorBuilt(5014, pending);
  ASSERT_TRUE(Vol->ActorsBuilt.Count() == 1);
  SetLevels({.M = 3, .R = 1});
  ForgetLines();
  EXPECT_FALSE(Engine->HandleFinancialsOptions(*Vol));
  EXPECT_EQ(Ordered(), (std::set<int32_t>{5014}));
  EXPECT_EQ(CountLogLinesWith({"HandleFinancialsOptions, Erroneous logic for Actor", "5012"}), 1);
  EXPECT_EQ(CountLogLines("_HDO_ HandleFinancialsOptions, Erroneous logic"), 0);
}

// ---- Economy ----

// The rail pool grows behind a capital that holds (local ratio above 1.0) when money and supply levels reach 5 in
// all: by 3 from 7 on or when the rail-served regions outnumber the pool, else by 1.
TEST_F(NationalOptionsTest, TheRailPoolGrowsBehindASafeCapital) {
  struct Case {
    double capitalRatio;
    int32_t m, s, railPool, increase;
  };
  ASSERT_EQ(Vol->CountRailHubs(), 3);
  const std::vector<Case> cases = {{1.5, 3, 2, 20, 1}, {1.5, 4, 3, 20, 3}, {1.5, 3, 2, 2, 3}, {1.5, 3, 2, 3, 1},
                                   {1.01, 3, 2, 20, 1}, {1.0, 6, 6, 20, 0}, {1.5, 2, 2, 20, 0}, {1.5, 4, 0, 20, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("ratio " + std::to_string(c.capitalRatio) + " M" + std::to_string(c.m) + " S" +
                 std::to_string(c.s) + " pool " + std::to_string(c.railPool));
    Vol->ActorsBuilt.Clear();
    GivePool({5102, 5015});
    SetLevels({.M = c.m, .S = c.s});
    Vol->SetRailPool(c.railPool);
    Vol->Regions->Fetch(Kresnograd, true)->LocalRatio = c.capitalRatio;
    ForgetLines();
    EXPECT_TRUE(Engine->HandleEconomicalOptions(*Vol));
    EXPECT_EQ(Vol->GetSimpleActorBuilt(5015), c.increase);
    EXPECT_EQ(CountLogLinesWith({"_HEO_", "Rail Pool increase (x10)"}), c.increase > 0 ? 1 : 0);
    EXPECT_EQ(CountLogLines("Entering HandleEconomicalOptions (_HEO_)"), 1);
  }
}

// The river pool grows on the same conditions, by 2 from 7 on, else by 1.
TEST_F(NationalOptionsTest, TheRiverPoolGrowsBehindASafeCapital) {
  struct Case {
    int32_t m, s, increase;
  };
  for (const Case& c : std::vector<Case>{{3, 2, 1}, {4, 2, 1}, {4, 3, 2}, {6, 6, 2}, {2, 2, 0}}) {
    SCOPED_TRACE("M" + std::to_string(c.m) + " S" + std::to_string(c.s));
    Vol->ActorsBuilt.Clear();
    GivePool({5102, 5016});
    SetLevels({.M = c.m, .S = c.s});
    Vol->Regions->Fetch(Kresnograd, true)->LocalRatio = 2.0;
    ForgetLines();
    EXPECT_TRUE(Engine->HandleEconomicalOptions(*Vol));
    EXPECT_EQ(Vol->GetSimpleActorBuilt(5016), c.increase);
    EXPECT_EQ(CountLogLinesWith({"_HEO_", "River Pool increase (x10)"}), c.increase > 0 ? 1 : 0);
  }
}

// Without the investment option in the pool the economic phase does nothing and says nothing.
TEST_F(NationalOptionsTest, TheEconomicPhaseNeedsTheInvestmentOption) {
  GivePool({5015, 5016});
  SetLevels({.M = 6, .S = 6});
  Vol->Regions->Fetch(Kresnograd, true)->LocalRatio = 2.0;
  ForgetLines();
  EXPECT_TRUE(Engine->HandleEconomicalOptions(*Vol));
  EXPECT_EQ(Vol->ActorsBuilt.Count(), 0);
  EXPECT_TRUE(LogBuffers[ChannelAI].empty());
}

// An area is invested in only where the faction's land forces are at least 1.5 times the enemy's; how many
// investments a pass draws is the lower of the money and supply levels x the areas x 7%, rounded by a die.
TEST_F(NationalOptionsTest, InvestmentsGoWhereTheForcesHold) {
  struct Case {
    int32_t own, opponent, roll, invested;
  };
  // One area at level 6: 0.42 investments, one when the die shows at most 42.
  for (const Case& c : std::vector<Case>{{150, 100, 1, 1}, {150, 100, 42, 1}, {150, 100, 43, 0}, {149, 100, 1, 0},
                                         {900, 100, 1, 1}}) {
    SCOPED_TRACE(std::to_string(c.own) + " against " + std::to_string(c.opponent) + ", roll " +
                 std::to_string(c.roll));
    Vol->ActorsBuilt.Clear();
    Vol->AreasWithCities.Clear();
    GivePool({5102});
    SetLevels({.M = 6, .S = 6});
    TArea& area = *Areas->Get(CrownLands);
    area.OwnPowLand = c.own;
    area.OppPowLand = c.opponent;
    Seed({{100, c.roll}});
    ForgetLines();
    EXPECT_TRUE(Engine->HandleEconomicalOptions(*Vol));
    EXPECT_EQ(Vol->AreasWithCities.Count(), 1);
    TComplexActor investment;
    Vol->GetComplexActor(5102, std::to_string(CrownLands), investment, "NULL");
    EXPECT_EQ(investment.Ordered, c.invested);
    EXPECT_EQ(CountLogLinesWith({"_HEO_", "Investing in", "CrownLands"}), c.invested);
    EXPECT_EQ(CountLogLines("Ended HandleEconomicalOptions"), 1);
  }
}

// A second pass in the same turn withdraws the investments of the first before it weighs the areas again, so the
// faction never orders more than one pass would.
TEST_F(NationalOptionsTest, ASecondPassStartsFromNoInvestment) {
  GivePool({5102});
  SetLevels({.M = 6, .S = 6});
  TArea& area = *Areas->Get(CrownLands);
  for (int32_t pass = 0; pass < 2; ++pass) {
    area.OwnPowLand = 200;
    area.OppPowLand = 100;
    Seed({{100, 1}});
    EXPECT_TRUE(Engine->HandleEconomicalOptions(*Vol));
    TComplexActor investment;
    Vol->GetComplexActor(5102, std::to_string(CrownLands), investment, "NULL");
    EXPECT_EQ(investment.Ordered, 1);
  }
  // A pass that draws none leaves none.
  Seed({{100, 100}});
  EXPECT_TRUE(Engine->HandleEconomicalOptions(*Vol));
  TComplexActor investment;
  Vol->GetComplexActor(5102, std::to_string(CrownLands), investment, "NULL");
  EXPECT_EQ(investment.Ordered, 0);
}

// An area takes a first investment whatever the levels, a second from level 3 on and a third from level 4 on.
// The list names the Crown Lands twelve times, so that one pass draws enough investments to meet each bound.
TEST_F(NationalOptionsTest, FurtherInvestmentsInAnAreaNeedHigherLevels) {
  struct Case {
    int32_t warSupply, level, invested;
  };
  // Against 700 war supply expected (7 city levels x 10000%), whatever the investments cost.
  for (const Case& c : std::vector<Case>{{500, 2, 1}, {1000, 3, 2}, {1500, 4, 3}}) {
    SCOPED_TRACE(c.level);
    Vol->ActorsBuilt.Clear();
    GivePool({5102});
    aiASE_WSUExpect = 10000;
    Vol->StrongestEnemyUID = -1;
    Vol->SetMoney(100000);
    Vol->SetWSU(c.warSupply);
    ASSERT_EQ(Engine->GetSupplyLevel(*Vol), c.level);
    Vol->AreasWithCities.Clear();
    for (int32_t i = 0; i < 12; ++i) Vol->AreasWithCities.Add(CrownLands);
    TArea& area = *Areas->Get(CrownLands);
    area.OwnPowLand = 300;
    area.OppPowLand = 100;
    // Up to level x 12 x 7% draws, rounded up.
    Seed({{100, 1}});
    EXPECT_TRUE(Engine->HandleEconomicalOptions(*Vol));
    TComplexActor investment;
    Vol->GetComplexActor(5102, std::to_string(CrownLands), investment, "NULL");
    EXPECT_EQ(investment.Ordered, c.invested);
  }
}

// A faction that holds no city in any area has nothing to invest in, and its economic phase stops there.
TEST_F(NationalOptionsTest, NoAreaWithCitiesMeansNoInvestment) {
  GivePool({5102});
  for (int32_t uid = 0; uid < Game.RegionCmns->Count(); ++uid)
    if (TStructure* city = Game.RegionCmns->GetCity(uid); city && city->FactionUID == Vol->UID)
      city->SetFactionUID(Ard->UID);
  Vol->AreasWithCities.Clear();
  Vol->SetMoney(1000);
  Vol->SetWSU(1000);
  Seed({{100, 1}});
  ForgetLines();
  EXPECT_TRUE(Engine->HandleEconomicalOptions(*Vol));
  EXPECT_EQ(Vol->AreasWithCities.Count(), 0);
  EXPECT_EQ(Vol->ActorsBuilt.Count(), 0);
  EXPECT_EQ(CountLogLines("Investing in"), 0);
  // The phase opened but ends without its closing line.
  EXPECT_EQ(CountLogLines("Entering HandleEconomicalOptions"), 1);
  EXPECT_EQ(CountLogLines("Ended HandleEconomicalOptions"), 0);
}

// ---- The switch ----

// With the switch as shipped the three phases order nothing and write nothing, whatever the faction could
// afford; the levels and the ordering step still serve the phases that call them.
TEST_F(NationalOptionsTest, WithTheSwitchOffThePhasesDoNothing) {
  Engine = std::make_unique<TAIEngine>(nullptr);
  Engine->GameSim = &Game;
  ASSERT_FALSE(Engine->NationalOptions);
  GivePool({5000, 5001, 5002, 5003, 5004, 5005, 5008, 5009, 5010, 5011, 5012, 5013, 5014, 5015, 5016, 5102});
  SetLevels({.C = 2, .M = 3, .R = 4, .V = 3, .S = 4});
  Vol->Regions->Fetch(Kresnograd, true)->LocalRatio = 2.0;
  Areas->Get(CrownLands)->OwnPowLand = 500;
  Areas->Get(CrownLands)->OppPowLand = 100;
  ForgetLines();
  EXPECT_TRUE(Engine->HandleFinancialsOptions(*Vol));
  EXPECT_TRUE(Engine->HandleDraftingOptions(*Vol));
  EXPECT_TRUE(Engine->HandleEconomicalOptions(*Vol));
  EXPECT_EQ(Vol->ActorsBuilt.Count(), 0);
  for (const auto& buffer : LogBuffers) EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(Engine->GetMoneyLevel(*Vol), 3);
  EXPECT_TRUE(Engine->OrderOption(*Vol, 5000));
  EXPECT_EQ(Ordered(), (std::set<int32_t>{5000}));
}

// ---- The demo ----

// The demo's Volskaya, on its own pool and stocks the turn after the opening, calls its steppe volunteers, the
// Crown Lands conscription and the war bonds; its orders block, read back by the order intake as a player's, gives
// the game those orders, and the game-actor step puts them in force.
TEST_F(NationalOptionsTest, TheDemoVolskayaOrdersFromItsPoolAndTheIntakeSettlesIt) {
  for (int32_t uid : {5000, 5001, 5004, 5008, 5012, 5015, 5102, 5103})
    EXPECT_TRUE(Vol->HasAnyActorPool({uid})) << uid;
  ASSERT_EQ(Vol->ActorsBuilt.Count(), 0);
  const int32_t conscripts = Vol->GetConscripts();
  EXPECT_TRUE(Engine->HandleFinancialsOptions(*Vol));
  EXPECT_TRUE(Engine->HandleDraftingOptions(*Vol));
  const std::set<int32_t> ordered = Ordered();
  EXPECT_EQ(ordered, (std::set<int32_t>{5000, 5004, 5008}));

  const TextLines block = OrdersBlock(*Vol);
  // The game as it was before the computer opponent decided.
  Vol->ActorsBuilt.Clear();
  ASSERT_NO_FATAL_FAILURE(SettleOrders(*Vol, block));
  EXPECT_EQ(Ordered(), ordered);

  ASSERT_NE(Game.Host, nullptr);
  ASSERT_TRUE(Game.Host->CheckGameActorsTransaction());
  for (int32_t uid : ordered) {
    TComplexActor actor;
    Vol->GetComplexActor(uid, "NULL", actor, "NULL");
    EXPECT_EQ(actor.InUse, 1) << uid;
  }
  EXPECT_GT(Vol->GetConscripts(), conscripts);
}

}  // namespace tolk::testing
