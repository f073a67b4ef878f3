// One attack of a battle on two stacks of the demo's factions at war: the charge and disruption checks, the element the attack falls on, the broken states it skips, and the commander coefficient.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "battles/battle_engine.h"
#include "core/log.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/battle_fixture.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;
using testing::SeedForDraws;

class BattleAttackTest : public testing::BattleFixture {
 protected:
  // The first line element of the attacking brigade, as a charger of the troop quality.
  TSubUnit* Charger(const std::string& attribute, int32_t troopQuality) {
    TSubUnit* element = Element(*attackers_, 0, 0);
    TModel& model = *element->GetModel();
    model.Attributes = attribute;
    model.TQ += troopQuality - element->TQ();
    return element;
  }

  // Sets a leader's rating so that the leader reads it.
  static void SetRating(TSubUnit& leader, int32_t TModel::*field, int32_t (TSubUnit::*reader)() const,
                        int32_t wanted) {
    leader.GetModel()->*field += wanted - (leader.*reader)();
  }

  TUnit* Target() { return defenders_->GetUnit(0); }
};

// V = TQ + leaders + bonus + entrenchment x -2 - average cohesion % / 25; the
// die of 20 succeeds at a roll equal to V and fails one above.
TEST_F(BattleAttackTest, TheChargeSucceedsWhenTheDieOfTwentyIsNotAboveItsValue) {
  ASSERT_TRUE(Ready());
  struct Case {
    int32_t troopQuality, entrenchment, roll;
    bool succeeds;
  } cases[] = {
      {5, 2, 1, false},   // V = 5 - 4 - 4 = -3: even the lowest roll fails
      {10, 0, 6, true},   // V = 10 - 4 = 6
      {10, 0, 7, false},  //
      {10, 1, 4, true},   // V = 10 - 2 - 4 = 4
      {10, 1, 5, false},  //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.troopQuality) + "/" + std::to_string(c.entrenchment) + "/" +
                 std::to_string(c.roll));
    TSubUnit* charger = Charger("*charge*", c.troopQuality);
    ASSERT_EQ(charger->TQ(), c.troopQuality);
    ASSERT_EQ(attackers_->GetLeader(), nullptr);
    ASSERT_EQ(Target()->GetAvgCohesionPct(), 100);
    defenders_->Entrenchment = c.entrenchment;
    charger->ChargeSucceeded = !c.succeeds;
    SetRandSeed(SeedForDraws({{20, c.roll}}));
    TUnit* target = Target();
    EXPECT_NE(engine_->MakeAttack(charger, target, 0), nullptr);
    EXPECT_EQ(charger->ChargeSucceeded, c.succeeds);
    EXPECT_EQ(defenders_->Entrenchment, c.entrenchment);  // a charger removes no entrenchment
  }
}

TEST_F(BattleAttackTest, AChargerOfQualityFiveNeverBreaksAStackEntrenchedAtLevelTwo) {
  ASSERT_TRUE(Ready());
  TSubUnit* charger = Charger("*charge*", 5);
  defenders_->Entrenchment = 2;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SetRandSeed(seed);
    TUnit* target = Target();
    ASSERT_NE(engine_->MakeAttack(charger, target, 0), nullptr);
    ASSERT_FALSE(charger->ChargeSucceeded) << seed;
  }
}

// Outside the assault, or against a stack inside a structure, nobody charges:
// the flag is cleared and no die of 20 is rolled before the target is drawn.
TEST_F(BattleAttackTest, NoChargeAtRangeNorAgainstAStackInsideAStructure) {
  ASSERT_TRUE(Ready());
  TSubUnit* charger = Charger("*charge*", 40);
  struct Case {
    int32_t range, inStructure, cohesionRule;
  } cases[] = {{1, 0, 1}, {0, 1, 1}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.range) + "/" + std::to_string(c.inStructure) + "/" + std::to_string(c.cohesionRule));
    defenders_->InStructure = c.inStructure;
    rulCohesion = c.cohesionRule != 0;
    charger->ChargeSucceeded = true;
    SetRandSeed(11);
    TUnit* target = Target();
    TSubUnit* first = engine_->MakeAttack(charger, target, c.range);
    EXPECT_FALSE(charger->ChargeSucceeded);
    // The same seed without any charger draws the same element: no die was spent.
    charger->GetModel()->Attributes.clear();
    SetRandSeed(11);
    target = Target();
    EXPECT_EQ(engine_->MakeAttack(charger, target, c.range), first);
    charger->GetModel()->Attributes = "*charge*";
  }
  defenders_->InStructure = 0;
  rulCohesion = true;
  SetRandSeed(11);
  TUnit* target = Target();
  engine_->MakeAttack(charger, target, 0);
  EXPECT_TRUE(charger->ChargeSucceeded);
}

// A disrupter rolls a die of 30; on success it may take one level of
// entrenchment away (a die of 100 not above 5), and both sides are told.
TEST_F(BattleAttackTest, ASuccessfulDisrupterMayRemoveOneLevelOfEntrenchment) {
  ASSERT_TRUE(Ready());
  TSubUnit* disrupter = Charger("*disrupt*", 12);
  struct Case {
    int32_t entrenchment, trenchRoll, entrenchmentAfter;
  } cases[] = {{2, 5, 1}, {2, 6, 2}, {0, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entrenchment) + "/" + std::to_string(c.trenchRoll));
    defenders_->Entrenchment = c.entrenchment;
    const int32_t ownBefore = volskaya_->Events->Count(), oppBefore = ardenia_->Events->Count();
    const int lines = CountLogLinesWith({"has removed one level of entrenchment"});
    SetRandSeed(SeedForDraws({{30, 1}, {100, c.trenchRoll}}));
    TUnit* target = Target();
    EXPECT_NE(engine_->MakeAttack(disrupter, target, 0), nullptr);
    EXPECT_TRUE(disrupter->ChargeSucceeded);
    EXPECT_EQ(defenders_->Entrenchment, c.entrenchmentAfter);
    const int32_t told = c.entrenchmentAfter < c.entrenchment ? 1 : 0;
    EXPECT_EQ(volskaya_->Events->Count() - ownBefore, told);
    EXPECT_EQ(ardenia_->Events->Count() - oppBefore, told);
    EXPECT_EQ(CountLogLinesWith({"has removed one level of entrenchment"}) - lines, told);
  }
}

// A support unit always works on the defending stack's unit with the most hits.
TEST_F(BattleAttackTest, ASupportAttackerEngagesTheUnitWithTheMostHits) {
  ASSERT_TRUE(Ready());
  TUnit* battalion = AddUnit(*defenders_, VolLightBattalion);
  ASSERT_NE(battalion, nullptr);
  ASSERT_GT(Target()->GetHits(false), battalion->GetHits(false));
  TUnit* artillery = AddUnit(*attackers_, 7);
  ASSERT_NE(artillery, nullptr);
  artillery->GetSubUnit(0)->GetModel()->IsSupport = true;
  ASSERT_TRUE(artillery->IsSupportUnit());
  TUnit* target = battalion;
  SetRandSeed(3);
  TSubUnit* receiver = engine_->MakeAttack(artillery->GetSubUnit(0), target, 1);
  EXPECT_EQ(target, Target());
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(receiver->GetUnit(), Target());
  // A line element keeps the unit it was given.
  target = battalion;
  EXPECT_EQ(engine_->MakeAttack(Element(*attackers_, 0, 0), target, 1)->GetUnit(), battalion);
}

// A broken battle state skips the action with an error line; it never ends the program.
TEST_F(BattleAttackTest, AMissingDefenderOrAnEmptyUnitSkipsTheActionWithAnError) {
  ASSERT_TRUE(Ready());
  TUnit* none = nullptr;
  EXPECT_EQ(engine_->MakeAttack(Element(*attackers_, 0, 0), none, 1), nullptr);
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "TBattleEngine.MakeAttack", "While picking DEFUnit:", "Erroneous logic"}), 1);
  TUnit* empty = defenders_->CreateUnit(VolLightBattalion, -2, 2, "Empty");
  ASSERT_NE(empty, nullptr);
  ASSERT_EQ(empty->Count(), 0);
  EXPECT_EQ(engine_->MakeAttack(Element(*attackers_, 0, 0), empty, 1), nullptr);
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "This unit dont have SU", std::to_string(empty->UID)}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Critical ]"}), 0);
  EXPECT_FALSE(Services.Termination.TerminationRequested());
}

// How often each element of the target unit is drawn over many seeds.
std::map<const TSubUnit*, int> DrawCounts(TBattleEngine& engine, TSubUnit* attacker, TUnit* unit, int32_t range) {
  std::map<const TSubUnit*, int> counts;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    SetRandSeed(seed);
    TUnit* target = unit;
    ++counts[engine.MakeAttack(attacker, target, range)];
  }
  return counts;
}

// Without a charge the draw weighs hits; after a successful charge every
// element that has not routed weighs 255 or 256, whatever its hits or
// cohesion (the larger cohesion loss never exceeds 255 and so never counts).
TEST_F(BattleAttackTest, ASuccessfulChargeFallsNearlyEvenlyOnElementsThatHaveNotRouted) {
  ASSERT_TRUE(Ready());
  TUnit* unit = Target();
  ASSERT_EQ(unit->Count(), 4);
  TSubUnit* weak = unit->GetSubUnit(0);
  weak->SetHits(1);
  weak->SetCohesion(0);
  TSubUnit* routed = unit->GetSubUnit(3);
  routed->Routed = true;
  TSubUnit* charger = Charger("*charge*", 40);

  std::map<const TSubUnit*, int> atRange = DrawCounts(*engine_, charger, unit, 1);
  EXPECT_FALSE(charger->ChargeSucceeded);
  EXPECT_LT(atRange[weak], 40);  // one hit against several
  EXPECT_GT(atRange[routed], 0);

  std::map<const TSubUnit*, int> charged = DrawCounts(*engine_, charger, unit, 0);
  EXPECT_TRUE(charger->ChargeSucceeded);
  EXPECT_EQ(charged[routed], 0);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(charged[unit->GetSubUnit(i)], 90);  // about a third each of 400
    EXPECT_LT(charged[unit->GetSubUnit(i)], 180);
  }
  // With every element routed, the second stage still takes them all.
  for (int32_t i = 0; i < unit->Count(); ++i) unit->GetSubUnit(i)->Routed = true;
  std::map<const TSubUnit*, int> allRouted = DrawCounts(*engine_, charger, unit, 0);
  for (int32_t i = 0; i < unit->Count(); ++i) EXPECT_GT(allRouted[unit->GetSubUnit(i)], 60) << i;
}

// Support elements are passed over while combat elements remain; elements of
// the other domain are reached only by the last stage; the family band
// -58..-52, which no element of the data reaches, would be drawn first.
TEST_F(BattleAttackTest, TheTargetStagesPassOverSupportAndOtherKinds) {
  ASSERT_TRUE(Ready());
  TUnit* unit = Target();
  TSubUnit* support = unit->GetSubUnit(3);
  ASSERT_NE(support->GetModel(), unit->GetSubUnit(0)->GetModel());
  support->GetModel()->IsSupport = true;
  TSubUnit* attacker = Element(*attackers_, 0, 0);
  std::map<const TSubUnit*, int> counts = DrawCounts(*engine_, attacker, unit, 1);
  EXPECT_EQ(counts[support], 0);
  EXPECT_EQ(counts[nullptr], 0);

  // A naval attacker against a land unit: the last stage, all elements.
  const int32_t kind = attacker->GetModel()->Kind;
  attacker->GetModel()->Kind = 2;
  counts = DrawCounts(*engine_, attacker, unit, 1);
  EXPECT_GT(counts[support], 0);
  attacker->GetModel()->Kind = kind;

  // The family band.
  for (int32_t i = 0; i < unit->Count(); ++i)
    ASSERT_FALSE(unit->GetSubUnit(i)->GetModel()->Family >= -58 && unit->GetSubUnit(i)->GetModel()->Family <= -52);
  TModel& line = *unit->GetSubUnit(0)->GetModel();
  const int32_t family = line.Family;
  line.Family = -55;
  counts = DrawCounts(*engine_, attacker, unit, 1);
  EXPECT_EQ(counts[support], 0);
  int lineDraws = 0;
  for (int32_t i = 0; i < unit->Count(); ++i)
    if (unit->GetSubUnit(i)->GetModel() == &line) lineDraws += counts[unit->GetSubUnit(i)];
  EXPECT_EQ(lineDraws, 400);
  line.Family = family;
}

TEST_F(BattleAttackTest, FullDebugTracesTheTargetOnlyWhenOn) {
  ASSERT_TRUE(Ready());
  FullDebug = false;
  TUnit* target = Target();
  TSubUnit* receiver = engine_->MakeAttack(Element(*attackers_, 0, 0), target, 1);
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(CountLogLinesWith({"Attacker targeting"}), 0);
  FullDebug = true;
  receiver = engine_->MakeAttack(Element(*attackers_, 0, 0), target, 1);
  EXPECT_EQ(CountLogLinesWith({"Attacker targeting", std::to_string(receiver->UID)}), 1);
  FullDebug = false;
}

// Ga - Gr counts only when positive, and so does Ua - Ur: C = 100 + 0 + 15 for
// 120, 130, 115 and 100; the other way round 100 + 10 + 0.
TEST_F(BattleAttackTest, TheCommanderCoefficientFavoursOnlyTheSideNamedFirst) {
  ASSERT_TRUE(Ready());
  TUnit* first = AddUnit(*attackers_, ArdMorvelle);
  TUnit* second = AddUnit(*attackers_, ArdBrassac);
  TUnit* enemyChief = AddUnit(*defenders_, VolStrelnik);
  ASSERT_TRUE(first && second && enemyChief);
  // Two leaders for a brigade would cost a command penalty; none here.
  ldrMaxStackCmdPenalty = 0;
  TSubUnit* commander = attackers_->GetLeader();
  ASSERT_NE(commander, nullptr);
  TSubUnit* unitLeader = commander == first->GetSubUnit(0) ? second->GetSubUnit(0) : first->GetSubUnit(0);
  ASSERT_EQ(defenders_->GetLeader(), enemyChief->GetSubUnit(0));
  ASSERT_EQ(attackers_->GetCmdPenalty(), 0);
  ASSERT_EQ(defenders_->GetCmdPenalty(), 0);
  // Ardenia attacks (offensive ratings), Volskaya defends (defensive ratings).
  SetRating(*commander, &TModel::Offensive, &TSubUnit::Offensive, 4);          // 100 + 4 x 5 = 120
  SetRating(*enemyChief->GetSubUnit(0), &TModel::Defensive, &TSubUnit::Defensive, 6);  // 130
  SetRating(*unitLeader, &TModel::Offensive, &TSubUnit::Offensive, 5);         // 100 + 5 x 3 = 115
  TSubUnit* line = Element(*defenders_, 0, 0);
  EXPECT_FLOAT_EQ(engine_->CommanderCoefficient(unitLeader, line), 115.0f);
  EXPECT_EQ(attackers_->GetLeader(), commander);  // chosen again, the same
  EXPECT_EQ(CountLogLinesWith({"Battle effectiveness with leader rating:", "115.00%"}), 1);
  EXPECT_EQ(CountLogLinesWith({"- Unit Commander: ", "Cmd Coeff. %:", "115"}), 1);
  // The other way round the unit leader's 115 is on the receiving side and does not count.
  EXPECT_FLOAT_EQ(engine_->CommanderCoefficient(line, unitLeader), 110.0f);
}

TEST_F(BattleAttackTest, WithoutAnyCommanderTheCoefficientIsOneHundred) {
  ASSERT_TRUE(Ready());
  ASSERT_EQ(attackers_->GetLeader(), nullptr);
  ASSERT_EQ(defenders_->GetLeader(), nullptr);
  EXPECT_FLOAT_EQ(engine_->CommanderCoefficient(Element(*attackers_, 0, 0), Element(*defenders_, 0, 0)), 100.0f);
  EXPECT_EQ(CountLogLinesWith({"Battle effectiveness with leader rating:"}), 0);
  // A better enemy commander never takes it below 100.
  TUnit* chief = AddUnit(*defenders_, VolStrelnik);
  SetRating(*chief->GetSubUnit(0), &TModel::Defensive, &TSubUnit::Defensive, 6);
  EXPECT_FLOAT_EQ(engine_->CommanderCoefficient(Element(*attackers_, 0, 0), Element(*defenders_, 0, 0)), 100.0f);
  EXPECT_EQ(CountLogLinesWith({"Battle effectiveness with leader rating:", "100.00%"}), 1);
}

}  // namespace
}  // namespace tolk
