// Tribal behaviour on the demo world, with Volskaya made a tribe out of the game: the loyalty that lets a stack
// act, its posture before enemies, the assault of breached defences, the raid on a loyal neighbour, and the orders
// reaching the game through the tribe's orders file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_engine_fixture.h"
#include "core/log.h"
#include "core/random.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/order_intake.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk::testing {
namespace {

constexpr int32_t TribalGarrison = 1001067;  // power 14, in Kresnograd (11), no enemy there
constexpr int32_t TribalCorps = 1001201;     // power 18, before the Ardenian pass fort of Montbrume (3)
constexpr int32_t TribalGorelitsa = 10;      // a neighbour of Kresnograd without enemies
constexpr int32_t TribalLessovka = 18;       // a neighbour of Kresnograd with Ardenian raiders of power 7

class TribalTest : public AIEngineTest {
 protected:
  void SetUp() override {
    AIEngineTest::SetUp();
    Vol->SetFactionKind(3);
    Vol->Unselectable = 1;
    ASSERT_FALSE(Vol->IsInGame());
    // The tribe's diplomacy, which the behaviour runs first, draws dice of its own under the item-based
    // diplomacy; these cases fix the dice of the stacks alone.
    savedDiplomacyMode_ = rulDiplomacyMode;
    rulDiplomacyMode = 1;
  }
  void TearDown() override { rulDiplomacyMode = savedDiplomacyMode_; }
  int32_t savedDiplomacyMode_ = 0;

  TGroup& Stack(int32_t uid) { return *Vol->GetGroupByUID(uid, false); }

  // Every other stack of the tribe is locked, so that only this one draws dice.
  void OnlyStackActs(int32_t uid) {
    for (TGroup* stack : Vol->Groups())
      for (int32_t i = 0; i < stack->Count(); ++i) stack->GetUnit(i)->LockTurns = stack->UID == uid ? 0 : 1;
  }

  void SetLoyalty(int32_t regionUID, int32_t loyalty) { Vol->Regions->Fetch(regionUID, true)->Loyalty = loyalty; }

  // Only the listed neighbours of Kresnograd stay loyal to the tribe.
  void LoyalNeighbours(std::initializer_list<int32_t> loyal) {
    for (int32_t region : {10, 4, 5, 12, 19, 18}) SetLoyalty(region, 0);
    for (int32_t region : loyal) SetLoyalty(region, 75);
  }

  static void NextRolls(const std::vector<DiceDraw>& draws) {
    const uint32_t seed = SeedForDraws(draws);
    ASSERT_NE(seed, 0u);
    SetRandSeed(seed);
  }

  // The defences of Montbrume damaged to the siege state wanted (1 besieged, 2 damaged, 3 breached).
  void SiegeStateAtMontbrume(int32_t state) {
    TStructure* fort = Game.RegionCmns->GetOwnerMainStruc(Montbrume);
    ASSERT_NE(fort, nullptr);
    ASSERT_GE(fort->Level, 2);
    fort->Damage = state == 3 ? fort->Level : state == 2 ? 1 : 0;
    ASSERT_EQ(Game.RegionCmns->GetSiegeState(Montbrume), state);
  }
};

// A stack acts only when a die is below the tribe's loyalty in its region: never at loyalty 0. Acting with no enemy
// and no loyal neighbour, it takes posture 1 and stays where it is.
TEST_F(TribalTest, AStackActsOnlyOnADieBelowTheLoyalty) {
  struct Case {
    int32_t loyalty, roll;
    bool acts;
  };
  const Case cases[] = {{0, 1, false}, {55, 54, true}, {55, 55, false}, {100, 99, true}, {100, 100, false}};
  OnlyStackActs(TribalGarrison);
  LoyalNeighbours({});
  TGroup& garrison = Stack(TribalGarrison);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.loyalty) + " roll " + std::to_string(c.roll));
    SetLoyalty(Kresnograd, c.loyalty);
    garrison.SetPosture(psPassive);
    NextRolls({{100, c.roll}});
    EXPECT_TRUE(Engine->CalcTribalBehavior(*Vol));
    EXPECT_EQ(garrison.Posture, c.acts ? psDefensive : psPassive);
    EXPECT_EQ(garrison.EndSubSpace, Kresnograd);
    EXPECT_FALSE(garrison.HasOrder(soAssault));
  }
  EXPECT_EQ(CountAILines("Entering CalcTribalBehavior (_CTB_)"), 5);
  EXPECT_EQ(CountAILines("Ended CalcTribalBehavior"), 5);
}

// Before enemies a stack takes posture 0 when a second die is at most a tenth of the loyalty (real division, so
// loyalty 55 allows 1 to 5), else posture 1.
TEST_F(TribalTest, BeforeEnemiesThePostureFollowsATenthOfTheLoyalty) {
  struct Case {
    int32_t loyalty, roll, posture;
  };
  const Case cases[] = {{100, 10, psOffensive}, {100, 11, psDefensive}, {55, 5, psOffensive}, {55, 6, psDefensive}};
  OnlyStackActs(TribalCorps);
  SiegeStateAtMontbrume(1);
  TGroup& corps = Stack(TribalCorps);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.loyalty) + " roll " + std::to_string(c.roll));
    SetLoyalty(Montbrume, c.loyalty);
    corps.SetOrder(soAssault, false, false);
    corps.SetPosture(psPassive);
    NextRolls({{100, 1}, {100, c.roll}});
    EXPECT_TRUE(Engine->CalcTribalBehavior(*Vol));
    EXPECT_EQ(corps.Posture, c.posture);
    EXPECT_FALSE(corps.HasOrder(soAssault));
    EXPECT_EQ(corps.EndSubSpace, Montbrume);
  }
}

// The assault order is given only when the defences are breached (siege state 3, not 2) and a die is at most the
// stack's power; it comes with posture 0.
TEST_F(TribalTest, AStackAssaultsOnlyBreachedDefences) {
  struct Case {
    int32_t state, roll;
    bool assaults;
  };
  TGroup& corps = Stack(TribalCorps);
  const int32_t power = corps.GetPower();
  const Case cases[] = {{3, power, true}, {3, power + 1, false}, {2, 1, false}, {1, 1, false}};
  OnlyStackActs(TribalCorps);
  SetLoyalty(Montbrume, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " roll " + std::to_string(c.roll));
    SiegeStateAtMontbrume(c.state);
    corps.SetOrder(soAssault, false, false);
    corps.SetPosture(psPassive);
    // Acts, posture 1 from the second die, then the assault die.
    NextRolls({{100, 1}, {100, 50}, {100, c.roll}});
    EXPECT_TRUE(Engine->CalcTribalBehavior(*Vol));
    EXPECT_EQ(corps.HasOrder(soAssault), c.assaults);
    EXPECT_EQ(corps.Posture, c.assaults ? psOffensive : psDefensive);
  }
}

// Without enemies a stack raids a loyal neighbour when the enemy power there and a die are at most the allied power
// there, its own power and another die: it takes posture 0 and the neighbour as its destination, one step away.
TEST_F(TribalTest, AStackRaidsALoyalNeighbourWhereTheOddsLookEven) {
  struct Case {
    int32_t neighbour, enemyRoll, alliedRoll;
    bool raids;
  };
  // Lessovka holds raiders of power 7 against the garrison's 14: 7 + 100 against 14 + 92 fails, + 93 holds.
  const Case cases[] = {{TribalGorelitsa, 1, 1, true}, {TribalLessovka, 100, 92, false},
                        {TribalLessovka, 100, 93, true}};
  OnlyStackActs(TribalGarrison);
  SetLoyalty(Kresnograd, 100);
  TGroup& garrison = Stack(TribalGarrison);
  ASSERT_EQ(garrison.GetPower(), 14);
  ASSERT_EQ(Game.RegionCmns->GetEnemyPower(Vol, TribalLessovka, false, false, -1), 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.neighbour) + " " + std::to_string(c.alliedRoll));
    LoyalNeighbours({c.neighbour});
    garrison.CancelMove(false);
    garrison.SetPosture(psPassive);
    for (auto& buffer : LogBuffers) buffer.clear();
    NextRolls({{100, 1}, {100, c.enemyRoll}, {100, c.alliedRoll}});
    EXPECT_TRUE(Engine->CalcTribalBehavior(*Vol));
    EXPECT_EQ(garrison.Posture, c.raids ? psOffensive : psDefensive);
    EXPECT_EQ(garrison.EndSubSpace, c.raids ? c.neighbour : Kresnograd);
    if (c.raids) {
      ASSERT_EQ(garrison.Path.Count(), 2);
      EXPECT_EQ(garrison.Path.Get(0), Kresnograd);
      EXPECT_EQ(garrison.Path.Get(1), c.neighbour);
      const std::string line = "_CTB_ CalcTribalBehavior 1001067 " + garrison.GetName() + " in 11 Kresnograd " +
                               "is moving toward " + std::to_string(c.neighbour) + " " +
                               Game.RegionCmns->Get(c.neighbour)->Name;
      EXPECT_EQ(CountAILines(line), 1) << line;
    } else {
      EXPECT_EQ(CountAILines("is moving toward"), 0);
    }
  }
}

// A locked stack is passed over: it draws no die and keeps its orders.
TEST_F(TribalTest, ALockedStackIsPassedOver) {
  OnlyStackActs(-1);
  SetLoyalty(Kresnograd, 100);
  TGroup& garrison = Stack(TribalGarrison);
  garrison.SetPosture(psPassive);
  SetRandSeed(12345);
  EXPECT_TRUE(Engine->CalcTribalBehavior(*Vol));
  EXPECT_EQ(garrison.Posture, psPassive);
  const int32_t next = Random(1000000);
  SetRandSeed(12345);
  EXPECT_EQ(next, Random(1000000));
}

// The pass plays a computer-played tribe out of the game by its tribal behaviour, and what the tribe decides
// reaches the game through its orders file, read by the order intake as a player's: the raid's destination and
// posture, and the assault order.
TEST_F(TribalTest, TheTribesOrdersReachTheGameThroughItsOrdersFile) {
  struct Case {
    int32_t stack;
    std::vector<DiceDraw> rolls;
  };
  // The assault first: the intake's settling of the first case lifts the siege of Montbrume.
  const Case cases[] = {{TribalCorps, {{100, 1}, {100, 0}, {100, 1}}},
                        {TribalGarrison, {{100, 1}, {100, 1}, {100, 0}}}};
  Ard->Passive = 1;
  Mar->Passive = 1;
  // The demo's own tribe sits this pass out, so that Volskaya is the one tribe the pass plays.
  TFaction* clans = Game.FindFactionByTag("HCL");
  ASSERT_NE(clans, nullptr);
  clans->Passive = 1;
  Vol->AILevel = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stack);
    LoyalNeighbours({TribalGorelitsa});
    SetLoyalty(Kresnograd, 100);
    SetLoyalty(Montbrume, 100);
    if (c.stack == TribalCorps) SiegeStateAtMontbrume(3);
    OnlyStackActs(c.stack);
    Stack(TribalCorps).SetOrder(soAssault, false, false);
    TGroup& stack = Stack(c.stack);
    stack.SetPosture(psPassive);
    platform::DeleteFileAt(platform::NativePath(OrdersFile(*Vol)));
    NextRolls(c.rolls);
    EXPECT_TRUE(Engine->Execute());
    EXPECT_EQ(CountAILines("Entering CalcTribalBehavior (_CTB_)"), 1);
    for (auto& buffer : LogBuffers) buffer.clear();
    ASSERT_TRUE(HasOrdersFile(*Vol));

    // The game as it was before the tribe decided; the intake gives it the orders again.
    const int32_t end = stack.EndSubSpace;
    const bool assault = stack.HasOrder(soAssault);
    stack.CancelMove(false);
    stack.SetOrder(soAssault, false, false);
    stack.SetPosture(psPassive);
    TFactions hosts(&Game);
    for (int32_t i = 0; i < Game.Factions->Count(); ++i) {
      TFaction* faction = Game.Factions->GetFaction(i);
      const std::string path = faction == Vol ? OrdersFile(*Vol) : Scratch.Root + "none.ord";
      ASSERT_NE(ReadFactionOrders(Game, hosts, *faction, path), nullptr);
    }
    TOrderIntake intake(Game, hosts, 0);
    ASSERT_TRUE(intake.CheckStructures());
    ASSERT_TRUE(intake.CheckRegions());
    ASSERT_TRUE(intake.CheckGroups());
    ASSERT_TRUE(intake.CheckUnits());
    TGroup& taken = Stack(c.stack);
    EXPECT_EQ(taken.Posture, psOffensive);
    if (c.stack == TribalGarrison) {
      EXPECT_EQ(end, TribalGorelitsa);
      EXPECT_EQ(taken.EndSubSpace, TribalGorelitsa);
    } else {
      EXPECT_TRUE(assault);
      EXPECT_TRUE(taken.HasOrder(soAssault));
    }
  }
}

}  // namespace
}  // namespace tolk::testing
