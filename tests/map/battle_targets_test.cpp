// Battle targets and commitment: who targets whom, the commit chance, and the targets given before a combat round.
#include <vector>

#include "map/battle_world.h"

namespace tolk::testing {
namespace {

constexpr int32_t BattleTargetsField = 1;  // the land region the battles are fought in

class BattleTargetsTest : public BattleWorldTest {};

TEST_F(BattleTargetsTest, TwoOffensiveEnemiesWithFullCommitmentTargetEachOther) {
  DelayedCommit = 0;
  for (uint32_t seed : {1u, 2u, 3u, 99u}) {
    SCOPED_TRACE(seed);
    SetRandSeed(seed);
    TGroup& red = Stack(*red_, BattleTargetsField, 100 + static_cast<int32_t>(seed), psOffensive);
    TGroup& blue = Stack(*blue_, BattleTargetsField, 200 + static_cast<int32_t>(seed), psOffensive);
    EXPECT_EQ(Commons().GiveGroupsTargets(BattleTargetsField, 0, false, 0, 3), 2);
    EXPECT_EQ(red.TargetGroupUID, blue.UID);
    EXPECT_EQ(red.TargetFactionUID, blue_->UID);
    EXPECT_EQ(blue.TargetGroupUID, red.UID);
    EXPECT_EQ(blue.TargetFactionUID, red_->UID);
    // The side that took the initiative is reported, and the engaged one hears of it.
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].first, 2);
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].first % 1000, 19);
    // A second round keeps both engagements: nothing new is assigned.
    EXPECT_EQ(Commons().GiveGroupsTargets(BattleTargetsField, 0, false, 1, 3), 0);
    EXPECT_EQ(red.TargetGroupUID, blue.UID);
    world_.Record(*red_, BattleTargetsField).DetachGroup(&red, true);
    world_.Record(*blue_, BattleTargetsField).DetachGroup(&blue, true);
    reports_.clear();
    messages_.clear();
  }
}

TEST_F(BattleTargetsTest, DefensiveStackOutsideTheStructureJoinsOnlyWhenItsSideIsAttackedOrItIsAReserve) {
  DelayedCommit = 0;
  struct Case {
    bool alliedUnderAttack;
    bool reserve;
    bool joins;
  } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}};
  int32_t uid = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(uid);
    TGroup& guard = Stack(*red_, BattleTargetsField, uid++, psDefensive);
    TGroup& enemy = Stack(*blue_, BattleTargetsField, uid++, psPassive);
    guard.OpReserveOriginRegion = c.reserve ? 0 : -1;
    TGroup* attacked = nullptr;
    TGroup* attacker = nullptr;
    if (c.alliedUnderAttack) {
      attacked = &Stack(*red_, BattleTargetsField, uid++, psDefensive);
      attacker = &Stack(*blue_, BattleTargetsField, uid++, psPassive);
      attacker->TargetFactionUID = red_->UID;
      attacker->TargetGroupUID = attacked->UID;
    }
    Commons().GiveGroupsTargets(BattleTargetsField, 0, false, 0, 1);
    EXPECT_EQ(guard.TargetFactionUID != -1, c.joins);
    if (c.joins) {
      EXPECT_EQ(guard.TargetFactionUID, blue_->UID);
    }
    for (TGroup* stack : {&guard, &enemy, attacked, attacker})
      if (stack) world_.Record(stack->FactionUID == 0 ? *red_ : *blue_, BattleTargetsField).DetachGroup(stack, true);
  }
}

TEST_F(BattleTargetsTest, AStackWithoutCombatUnitsSeeksNoTargetInTheFirstRound) {
  // A stack whose units have no hits left holds no combat unit: before the first round it is not drawn to seek a
  // target, even beside a stack of its side already engaged; from the second round on it is.
  DelayedCommit = 0;
  const auto hitless = [this](int32_t uid) -> TGroup& {
    TGroup& stack = Stack(*red_, BattleTargetsField, uid, psOffensive);
    for (int32_t i = 0; i < stack.Count(); ++i)
      for (int32_t k = 0; k < stack.GetUnit(i)->Count(); ++k) stack.GetUnit(i)->GetSubUnit(k)->Hits = 0;
    return stack;
  };
  bool joinedLater = false;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    SetRandSeed(seed);
    const int32_t uid = 800 + 10 * static_cast<int32_t>(seed);
    TGroup& fighter = Stack(*red_, BattleTargetsField, uid, psOffensive);
    TGroup& spent = hitless(uid + 1);
    TGroup& enemy = Stack(*blue_, BattleTargetsField, uid + 2, psDefensive);
    ASSERT_EQ(spent.CountCombatUnits(false), 0);
    Commons().GiveGroupsTargets(BattleTargetsField, 0, false, 0, 1);
    EXPECT_EQ(fighter.TargetGroupUID, enemy.UID);
    EXPECT_EQ(spent.TargetGroupUID, -1);
    Commons().GiveGroupsTargets(BattleTargetsField, 0, false, 1, 1);
    joinedLater = joinedLater || spent.TargetGroupUID == enemy.UID;
    world_.Record(*red_, BattleTargetsField).DetachGroup(&fighter, true);
    world_.Record(*red_, BattleTargetsField).DetachGroup(&spent, true);
    world_.Record(*blue_, BattleTargetsField).DetachGroup(&enemy, true);
  }
  EXPECT_TRUE(joinedLater);
}

TEST_F(BattleTargetsTest, CommitChanceFollowsTheDelaySettingAndNeverFallsBelowItsBase) {
  struct Case {
    int32_t delayed, round;
    bool ownEngaged;
    int32_t expected;
  } cases[] = {
      {0, 0, false, 100},  // no delay: always commits
      {1, 0, false, 30},   // 30 - 15 held at the base 30
      {1, 2, false, 35},   // 30 - 15 + 20
      {1, 2, true, 50},    // 30 + 20
      {2, 1, true, 30},    // 20 + 10
      {3, 0, false, 10},   // 10 - 15 held at 10
      {7, 4, true, 50},    // any other value reads as 3: 10 + 40
  };
  TGroup& stack = Stack(*red_, BattleTargetsField, 400, psOffensive);
  TGroup& partner = Stack(*red_, BattleTargetsField, 401, psOffensive);
  ASSERT_EQ(stack.Count(), 1);
  ASSERT_EQ(stack.GetUnit(0)->Count(), 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delayed * 100 + c.round * 10 + c.ownEngaged);
    DelayedCommit = c.delayed;
    partner.TargetGroupUID = c.ownEngaged ? 999 : -1;
    EXPECT_EQ(Commons().GetCommitChance(&stack, c.round), c.expected);
  }
  // A stack of support elements only never commits.
  DelayedCommit = 1;
  Models->Get(Infantry)->IsSupport = true;
  EXPECT_EQ(Commons().GetCommitChance(&stack, 5), 0);
  Models->Get(Infantry)->IsSupport = false;
}

TEST_F(BattleTargetsTest, TargetingQueriesDropInconsistentTargetsAndWeighAttackers) {
  TGroup& target = Stack(*red_, BattleTargetsField, 500, psDefensive, 2);
  TGroup& first = Stack(*blue_, BattleTargetsField, 501, psOffensive, 2);
  TGroup& second = Stack(*blue_, BattleTargetsField, 502, psOffensive, 1);
  TGroup& confused = Stack(*blue_, BattleTargetsField, 503, psOffensive, 1);
  for (TGroup* attacker : {&first, &second}) {
    attacker->TargetFactionUID = red_->UID;
    attacker->TargetGroupUID = target.UID;
  }
  confused.TargetFactionUID = blue_->UID;  // names the wrong faction
  confused.TargetGroupUID = target.UID;
  std::vector<TGroup*> attackers;
  Commons().GetTargetingGroups(&target, attackers, BattleTargetsField);
  EXPECT_EQ(attackers, (std::vector<TGroup*>{&first, &second}));
  EXPECT_EQ(confused.TargetGroupUID, -1);
  // Round(2 x 1.5) + Round(1 x 1.5): 3 + 2 (1.5 rounds to even 2).
  EXPECT_EQ(Commons().GetTargetingWeight(&target, BattleTargetsField), 5);
  EXPECT_EQ(Commons().GetTargetingPowerOnFaction(red_->UID, BattleTargetsField), 30);
  TGroup* drawn = Commons().GetTargetingGroup(&target, BattleTargetsField);
  EXPECT_TRUE(drawn == &first || drawn == &second);
  // A stack without a target takes one that targets it.
  EXPECT_TRUE(Commons().TargetAttacker(&target, BattleTargetsField));
  EXPECT_EQ(target.TargetFactionUID, blue_->UID);
  EXPECT_FALSE(Commons().TargetAttacker(&target, BattleTargetsField));  // it has one now
  // Non-offensive stacks lose their targets before the day's battles.
  Commons().ClearNonOffensiveTargets();
  EXPECT_EQ(target.TargetGroupUID, -1);
  EXPECT_EQ(target.LastTargetFactionUID, blue_->UID);
  EXPECT_EQ(first.TargetGroupUID, target.UID);
}

TEST_F(BattleTargetsTest, ClearingNonOffensiveTargetsReachesALastTargetAndAUnitsTargetLeftAlone) {
  // Stacks whose own targets are already clear still lose what is left: the faction they fought last, or the
  // target one of their units (the last one) still holds.
  TGroup& remembering = Stack(*red_, BattleTargetsField, 700, psDefensive, 2);
  TGroup& aiming = Stack(*red_, BattleTargetsField, 701, psPassive, 3);
  TGroup& attacking = Stack(*blue_, BattleTargetsField, 702, psOffensive, 1);
  remembering.LastTargetFactionUID = blue_->UID;
  aiming.LastTargetFactionUID = -1;
  aiming.GetUnit(2)->SetBattleTarget(attacking.GetUnit(0)->UID);
  attacking.GetUnit(0)->SetBattleTarget(aiming.GetUnit(0)->UID);
  // A target given is known to the walk, which reads the units' targets only once one was given.
  ASSERT_TRUE(TUnit::BattleTargetsGiven());
  ASSERT_EQ(aiming.TargetFactionUID, -1);
  ASSERT_EQ(aiming.TargetGroupUID, -1);
  Commons().ClearNonOffensiveTargets();
  EXPECT_EQ(remembering.LastTargetFactionUID, -1);
  EXPECT_EQ(aiming.GetUnit(2)->BattleTarget, -1);
  // An offensive stack keeps its units' targets.
  EXPECT_EQ(attacking.GetUnit(0)->BattleTarget, aiming.GetUnit(0)->UID);
}

TEST_F(BattleTargetsTest, AHeadquartersStackIsDrawnAsAttackerOnlyWhenEveryAttackerIsOne) {
  TGroup& target = Stack(*red_, BattleTargetsField, 600, psDefensive);
  TGroup& hq = Stack(*blue_, BattleTargetsField, 601, psOffensive);
  TGroup& line = Stack(*blue_, BattleTargetsField, 602, psOffensive);
  hq.SetGHQStackIndex(0);
  for (TGroup* attacker : {&hq, &line}) {
    attacker->TargetFactionUID = red_->UID;
    attacker->TargetGroupUID = target.UID;
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Commons().GetTargetingGroup(&target, BattleTargetsField), &line);
  line.TargetGroupUID = -1;
  EXPECT_EQ(Commons().GetTargetingGroup(&target, BattleTargetsField), &hq);
}

TEST_F(BattleTargetsTest, TargetForAStackPrefersUnderAttackedStacksAndLogsAStackOutOfTheBattle) {
  TGroup& attacker = Stack(*red_, BattleTargetsField, 700, psOffensive);
  TGroup& busy = Stack(*blue_, BattleTargetsField, 701, psOffensive, 1);
  TGroup& free = Stack(*blue_, BattleTargetsField, 702, psOffensive, 1);
  TGroup& helper = Stack(*red_, BattleTargetsField, 703, psOffensive, 2);
  helper.TargetFactionUID = blue_->UID;
  helper.TargetGroupUID = busy.UID;  // busy's attackers weigh 3 against its 1 combat unit
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Commons().GetTargetForGroup(&attacker, BattleTargetsField, blue_->UID), &free);
  // When every candidate is already covered, the fallback still picks one.
  TGroup& third = Stack(*red_, BattleTargetsField, 704, psOffensive, 1);
  third.TargetFactionUID = blue_->UID;
  third.TargetGroupUID = free.UID;
  TGroup* fallback = Commons().GetTargetForGroup(&attacker, BattleTargetsField, blue_->UID);
  EXPECT_TRUE(fallback == &busy || fallback == &free);
  attacker.RetreatTested = 1;
  EXPECT_EQ(Commons().GetTargetForGroup(&attacker, BattleTargetsField, blue_->UID), nullptr);
  EXPECT_EQ(CountLogLinesWith({"TRegionCmns.GetTargetForGroup", "is not staying into battle"}), 1);
}

TEST_F(BattleTargetsTest, EvasionOfAMovingPassiveStack) {
  struct Case {
    int32_t enemyDefence, evasion;
    bool evades;
  } cases[] = {{30, 1, false}, {0, 1, true}};  // p = 150 never evades; p = 0 always does
  int32_t uid = 800;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enemyDefence);
    links_.EnemyDefenceValue = [c](const TRegionCmns&, int32_t, int32_t) { return c.enemyDefence; };
    links_.StackEvasionValue = [c](const TGroup&) { return c.evasion; };
    TGroup& runner = Stack(*red_, BattleTargetsField, uid++, psPassive);
    Stack(*blue_, BattleTargetsField, uid++, psOffensive);
    runner.PositionEditable = 1;
    runner.SetEndSubSpace(2);
    runner.PositionEditable = 0;
    runner.Path.Clear();
    runner.Path.Add(BattleTargetsField);
    runner.Path.Add(2);
    ASSERT_TRUE(runner.IsMoving());
    messages_.clear();
    Commons().GiveGroupsTargets(BattleTargetsField, 0, true, 0, 1);
    EXPECT_EQ(runner.RetreatTested == 1, c.evades);
    EXPECT_EQ(runner.EvasionTestRegion, BattleTargetsField);
    if (c.evades) {
      ASSERT_GE(messages_.size(), 2u);
      EXPECT_EQ(messages_[0].first, 87);
      EXPECT_EQ(messages_[1].first, 1088);
    }
  }
}

}  // namespace
}  // namespace tolk::testing
