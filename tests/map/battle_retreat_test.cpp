// Retreat choices of a stack and the regional battle values: the best neighbour, the city structure, no room, the initiative and command roll, the routed share and withdrawal.
#include "map/battle_world.h"

namespace tolk::testing {
namespace {

constexpr int32_t Field = 1;  // links to 0 (one land neighbour) and 2 (two), and to the sea 4

class BattleRetreatTest : public BattleWorldTest {};

// The expected sums show the weighing: each land neighbour adds a tenth of a region's control, so
// 50 in region 2 counts as 50 + 5 + 5 = 60, and the previous region's score is multiplied by 250 /
// 100.
TEST_F(BattleRetreatTest, RetreatGoesToTheBestNeighbourByControlLinksAndPreviousRegion) {
  struct Case {
    int32_t control0, control2, prev;
    int32_t expected;
  } cases[] = {
      {50, 50, -1, 2},  // 50 + 5 against 50 + 10
      {80, 50, -1, 0},  // 80 + 8 against 60
      {30, 50, 0, 0},   // 33 x 250 / 100 = 82 against 60
      {4, 0, -1, -1},   // below ctlAllowRetreat everywhere: no room
  };
  int32_t uid = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(uid);
    control_ = {{0, c.control0}, {2, c.control2}};
    TGroup& stack = Stack(*red_, Field, uid++, psOffensive);
    stack.PrevSubSpace = c.prev;
    // No blue stack stands in the region, so this field is what ties the stack to blue, for which
    // the last case expects a no-room count.
    stack.LastTargetFactionUID = blue_->UID;
    // Set beforehand so that the last case can see the flag cleared when no region will take the
    // stack.
    stack.RetreatTested = 1;
    noRoom_.clear();
    EXPECT_EQ(stack.MakeRetreat(0), c.expected);
    if (c.expected == -1) {
      EXPECT_EQ(stack.Posture, psDefensive);
      EXPECT_EQ(stack.RetreatTested, 0);
      EXPECT_EQ(noRoom_[red_->UID], 1);
      EXPECT_EQ(noRoom_[blue_->UID], 1);
    } else {
      EXPECT_EQ(stack.Posture, psPassive);
      EXPECT_EQ(stack.EndSubSpace, c.expected);
      EXPECT_EQ(stack.OpReserveOriginRegion, -1);
    }
    // The stack must leave the region's record, or it would still be standing there during the
    // next case.
    world_.Record(*red_, Field).DetachGroup(&stack, true);
  }
}

// Both neighbours are held at 90, so the -1 here comes from entering the city and not from a lack
// of room as in the test above.
TEST_F(BattleRetreatTest, AStackGarrisonedInTheCityRetreatsIntoItAndOneInsideNeverRetreats) {
  control_ = {{0, 90}, {2, 90}};
  world_.AddStructure(*red_, Field, CityDef, 2);
  TGroup& stack = Stack(*red_, Field, 200, psOffensive);
  stack.GetUnit(0)->GarrisonRegion = Field;
  EXPECT_EQ(stack.MakeRetreat(0), -1);
  EXPECT_EQ(stack.InStructure, 1);
  EXPECT_EQ(stack.Posture, psDefensive);
  EXPECT_EQ(stack.EndSubSpace, Field);
  // Inside, the retreat test itself refuses.
  stack.CheckRetreat(RetreatModeForced, 2, 0, 0);
  EXPECT_EQ(stack.RetreatTested, 0);
  EXPECT_EQ(CountLogLinesWith({"is inside CityScape, can't retreat."}), 1);
}

TEST_F(BattleRetreatTest, ARoutedStackRetreatsWhateverTheDiceAndItsAttackersLoseTheirTarget) {
  TGroup& stack = Stack(*red_, Field, 300, psOffensive);
  TGroup& attacker = Stack(*blue_, Field, 301, psOffensive);
  stack.SetTarget(&attacker);
  attacker.SetTarget(&stack);
  stack.Routed = 1;
  stack.CheckRetreat(0, 0, 0, 0);
  EXPECT_EQ(stack.RetreatTested, 1);
  EXPECT_EQ(stack.GetTargetMode(), tmRetreated);
  EXPECT_EQ(stack.TargetGroupUID, -1);
  // The link is cut on both sides; otherwise the attacker would keep aiming at a stack that has
  // left the battle.
  EXPECT_EQ(attacker.TargetGroupUID, -1);
  EXPECT_EQ(CountLogLinesWith({"is routed, retreat is automatic"}), 1);
  EXPECT_EQ(CountLogLinesWith({"succeeded in retreating"}), 1);
}

TEST_F(BattleRetreatTest, RetreatChanceTermsAndItsCap) {
  rulROE = false;
  TGroup& stack = Stack(*red_, Field, 400, psOffensive);
  // 10 + 20 x 2 + max(0, 2 x 1) + 20 (command need 0) = 72.
  EXPECT_EQ(stack.GetRetreatChance(2, 0), 72);
  // Round 0 adds 15 without a leader: 10 + 2 + 20 + 15.
  EXPECT_EQ(stack.GetRetreatChance(0, 0), 47);
  // Held at cbtRetreatMax unless the ambush order is held.
  EXPECT_EQ(stack.GetRetreatChance(5, 0), cbtRetreatMax);
  // In round 5 the terms sum to 10 + 100 + 2 + 20 = 132, so with the order held the result stops
  // at 100 instead of cbtRetreatMax.
  stack.Orders.Add(soAmbush);
  EXPECT_EQ(stack.GetRetreatChance(5, 0), 100);
  // The terms alone would still come to at least 10 - 20 + 2 + 20 = 12, so a negative round is
  // answered with 0 separately, even with the ambush order held.
  EXPECT_EQ(stack.GetRetreatChance(-1, 0), 0);
}

TEST_F(BattleRetreatTest, InitiativeAndCommandRollOfTheRegionsStacks) {
  links_.StackHideValue = [](const TGroup&, int32_t) { return 2; };
  links_.StackDetectLand = [](const TGroup&) { return 3; };
  TGroup& stack = Stack(*red_, Field, 500, psOffensive);
  TUnit* leaderUnit = stack.CreateUnit(LeaderDef, -2, 2, "_genName");
  leaderUnit->CreateSubUnitsFromDef(-1, -1, -1, 0);
  Models->Get(Leader)->Strategic = 2;
  // The leader joins after the stack was built, so both remembered results are reset before the
  // search.
  stack.KindCache = -1;
  stack.LeaderFound = 0;
  stack.FindLeader();
  ASSERT_NE(stack.GetLeader(), nullptr);
  // Read from the stack rather than written as 4, so the expected initiative follows the need if
  // the unit definitions change.
  const int32_t need = stack.GetCommandNeed();
  Commons().ResetGroupsBattleVals(Field, 0);
  // 10 x (2 + 3) - need + 1 + 3 x 2: with a need of 4, 53.
  EXPECT_EQ(stack.BattleInitiative, 10 * 5 - need + 1 + 6);
  // The roll is random, so just its range can be checked.
  EXPECT_GE(stack.CommandRoll, 1);
  EXPECT_LE(stack.CommandRoll, 10);
  stack.SurpriseValue = 7;
  Commons().ResetSurprise(Field);
  EXPECT_EQ(stack.SurpriseValue, 0);
  EXPECT_EQ(Commons().GetBestCommandRollGroup(Field), &stack);
}

// Routed units over engaged ones give 3 / (3 + 1) = 75 percent; counting the idle stack of 5 would
// give 3 / 9, or 33.
TEST_F(BattleRetreatTest, RoutedShareWeighsEngagedStacksByCombatUnits) {
  TGroup& routed = Stack(*red_, Field, 600, psOffensive, 3);
  TGroup& steady = Stack(*red_, Field, 601, psOffensive, 1);
  Stack(*red_, Field, 602, psOffensive, 5);  // not engaged: not counted
  TGroup& enemy = Stack(*blue_, Field, 603, psOffensive, 1);
  routed.SetTarget(&enemy);
  steady.SetTarget(&enemy);
  routed.Routed = 1;
  TFaction* red = red_->AsFaction();
  EXPECT_EQ(Commons().GetRoutedPercent(red, Field, 0), 75);
  EXPECT_EQ(Commons().GetRoutedPercent(red, Field, 3), 0);
  // The stack is still marked routed, yet without the cohesion rule the share is 0.
  rulCohesion = false;
  EXPECT_EQ(Commons().GetRoutedPercent(red, Field, 0), 0);
}

TEST_F(BattleRetreatTest, ExhaustedLandStackWithdrawsIntoADefensiveStance) {
  rulROE = true;
  TGroup& tired = Stack(*red_, Field, 700, psOffensive);
  TGroup& fresh = Stack(*red_, Field, 701, psOffensive);
  tired.SetROE(0);
  tired.Orders.Add(soAssault);
  // The stack has a single unit, so this loop wears down all of its sub-units, while the fresh
  // stack keeps its cohesion and serves as the comparison.
  for (int32_t i = 0; i < tired.GetUnit(0)->Count(); ++i) tired.GetUnit(0)->GetSubUnit(i)->SetCohesion(5);
  Commons().CheckLowSupplyAndCohesion(Field);
  EXPECT_EQ(tired.Posture, psDefensive);
  EXPECT_FALSE(tired.HasOrder(soAssault));
  EXPECT_EQ(fresh.Posture, psOffensive);
  // One message means the fresh stack raised none; the assertion also guards the index below.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].first, 171);
}

TEST_F(BattleRetreatTest, ShelteredSubUnitsCountTheStacksInsideTheStructure) {
  TGroup& inside = Stack(*red_, Field, 800, psDefensive, 2);
  inside.InStructure = 1;
  Stack(*red_, Field, 801, psDefensive, 3);
  TUnit* leaderUnit = inside.CreateUnit(LeaderDef, -2, 2, "_genName");
  leaderUnit->CreateSubUnitsFromDef(-1, -1, -1, 0);
  // Two units of two sub-units each make 4, and the leader's one makes 5; the flag decides whether
  // the leader counts. The stack of 3 units outside adds nothing.
  EXPECT_EQ(Commons().GetShelteredSubUnits(Field, true), 5);
  EXPECT_EQ(Commons().GetShelteredSubUnits(Field, false), 4);
}

}  // namespace
}  // namespace tolk::testing
