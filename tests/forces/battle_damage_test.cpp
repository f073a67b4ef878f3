// The damage of one battle action on two demo brigades: terrain, fort, river and beach effects, the modifier chains, the chance to hit, charges and squares, routs, wipe-outs, destruction and their records.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/rounding.h"
#include "damage_fixture.h"
#include "support/dice_seeds.h"

namespace tolk::testing {
namespace {

using damage::TDamageAction;

// Two ways of testing are used here. Step tests build a TDamageAction and call SetColumns,
// ReadTerrainEffects and RunAttackerChain in that order, because each step reads what the one
// before left in the action. Whole-action tests call MakeDamage and read the outcome from hits,
// numbered counters, battle summaries and CombatEvents. The attacker belongs to ardenia_ and the
// receiver to volskaya_. A range of 0 means an assault, FireRange means fire.
class BattleDamageTest : public DamageFixture {};

// ---- Terrain effects ----

TEST_F(BattleDamageTest, AFortCompoundsTheDefenceFireAndMultipliesProtectionByItsLevel) {
  ASSERT_TRUE(Ready());
  // Filling every entry of the tables makes the result independent of which terrain entry the
  // action looks up, so only the fort's level can change the numbers.
  for (auto& w : terrain_->DefFire) w.fill(120);
  for (auto& w : terrain_->DEFProt) w.fill(2);
  for (auto& w : terrain_->ATKFire) w.fill(90);
  struct Case {
    // Fire compounds as a percentage while protection is a plain product. At level 3, 120 % taken
    // three times is 172.8, rounded to 173, and 2 points of protection become 2 x 3 = 6.
    int32_t level, defFire, defProt;
  } cases[] = {{3, 173, 6}, {1, 120, 2}, {2, 144, 4}};
  TStructure* fort = AddStructure(*volskaya_, DemoFort, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // The same fort is reused with a new level, and a fresh action is built afterwards so that no
    // effect of the previous row carries over.
    fort->Level = c.level;
    ASSERT_TRUE(fort->IsFort());
    ASSERT_FALSE(fort->IsBreached());
    TDamageAction a = Action(FireRange, fort);
    damage::SetColumns(a);
    damage::ReadTerrainEffects(a);
    EXPECT_EQ(a.DefFire, c.defFire);
    EXPECT_EQ(a.AtkFire, 90);  // the attacker's own column is never compounded
    EXPECT_EQ(a.DefProt, c.defProt);
    // The fort is not the attacker's: it fires from the ATK column; the
    // receiver holds it and reads the DEF column.
    EXPECT_TRUE(a.AttackerAtk);
    EXPECT_FALSE(a.ReceiverAtk);
  }
}

TEST_F(BattleDamageTest, ABreachedFortKeepsFourFifthsOfItsFireAndClampsTheOtherValues) {
  ASSERT_TRUE(Ready());
  for (auto& w : terrain_->DefFire) w.fill(50);
  for (auto& w : terrain_->ATKFire) w.fill(60);
  for (auto& w : terrain_->DEFProt) w.fill(3);
  for (auto& w : terrain_->ATKTQ) w.fill(-2);
  TStructure* fort = AddStructure(*volskaya_, DemoFort, 3);
  // Damage equal to the level of 3 is enough to breach the fort, which the assertion below
  // confirms before the effects are read.
  fort->Damage = 3;
  ASSERT_TRUE(fort->IsBreached());
  TDamageAction a = Action(FireRange, fort);
  damage::SetColumns(a);
  damage::ReadTerrainEffects(a);
  // Both columns come out at 80 although the tables hold 60 and 50, and the level no longer
  // compounds them. Protection is held to 1 instead of 3 x 3, and a quality effect of -2 is held
  // to -1.
  EXPECT_EQ(a.AtkFire, 80);
  EXPECT_EQ(a.DefFire, 80);
  EXPECT_EQ(a.DefProt, 1);
  EXPECT_EQ(a.AtkTQAttacker, -1);
  // The breach is recorded for both sides: in the attacker's own counter and in the opposing one,
  // besides the narrative entry.
  EXPECT_EQ(Counter(*attacker_, 9), 1);
  EXPECT_EQ(OpposingCounter(*attacker_, 9), 1);
  EXPECT_TRUE(game_.CombatEvents.KeyExists(14));
}

TEST_F(BattleDamageTest, EntrenchmentGuardsOnlyAStackThatIsNotAttacking) {
  ASSERT_TRUE(Ready());
  struct Case {
    // Posture 0 loses the protection even at level 5, and posture 1 needs at least level 1. The
    // protection does not grow with depth: levels 1 and 5 both give 2.
    int32_t posture, level, prot;
  } cases[] = {{1, 5, 2}, {1, 1, 2}, {0, 5, 0}, {1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.posture) + "/" + std::to_string(c.level));
    receiverStack_->Posture = c.posture;
    receiverStack_->Entrenchment = c.level;
    TDamageAction a = Action(FireRange);
    damage::SetColumns(a);
    damage::ReadTerrainEffects(a);
    EXPECT_EQ(a.EntrenchProt, c.prot);
    // The assault effect is checked at level 5, where either of two values is accepted, and in the
    // rows without protection, where it must be 0 as well.
    if (c.level == 5 && c.posture == 1) {
      EXPECT_TRUE(a.EntrenchAssault == -2 || a.EntrenchAssault == -3) << a.EntrenchAssault;
    } else if (c.prot == 0) {
      EXPECT_EQ(a.EntrenchAssault, 0);
    }
  }
}

TEST_F(BattleDamageTest, ARiverCrossingTakesItsShareOfTheRiversFirePenalty) {
  ASSERT_TRUE(Ready());
  TTerrainDef river;
  PlainTerrain(river);
  for (auto& w : river.ATKFire) w.fill(50);
  for (auto& w : river.ATKProt) w.fill(1);
  TDamageAction a = Action(FireRange);
  a.AtkFire = 90;
  struct Case {
    int32_t weight, fire;
  } cases[] = {{60, 63}, {100, 45}, {0, 90}};
  for (const Case& c : cases) {
    // AddObstacle changes the action in place, so fire and protection must be restored or each row
    // would build on the last.
    a.AtkFire = 90;
    a.AtkProt = 0;
    damage::AddObstacle(a, river, c.weight);
    EXPECT_EQ(a.AtkFire, c.fire) << c.weight;
    // The weight touches the fire alone: the river's one point of protection arrives whole even at
    // weight 0.
    EXPECT_EQ(a.AtkProt, 1);
  }
  EXPECT_EQ(damage::DampenPercent(50, 60), 70);
}

TEST_F(BattleDamageTest, AMissingRiverEndsTheActionBeforeAnythingIsSpent) {
  ASSERT_TRUE(Ready());
  // No terrain definition answers to this crossing kind, so the action has to stop with false.
  attackerStack_->BattleCrossingKind = 9999;
  attacker_->AmmoDrawn = false;
  // Ammunition is in stock, not yet drawn and needed for each use, so a payment made before the
  // river lookup would show up below.
  attacker_->Ammo = 5;
  attacker_->GetModel()->AmmoUsage = 1;
  const int32_t cohesion = attacker_->GetCohesion();
  const int32_t ammo = attacker_->Ammo;
  const uint32_t seed = GetRandSeed();
  EXPECT_FALSE(MakeDamage(FireRange));
  EXPECT_EQ(attacker_->Ammo, ammo);
  EXPECT_FALSE(attacker_->AmmoDrawn);
  EXPECT_EQ(attacker_->GetCohesion(), cohesion);
  // An unchanged seed proves that no game die was rolled either, which matters because one extra
  // draw would shift every later result.
  EXPECT_EQ(GetRandSeed(), seed);
  EXPECT_EQ(receiver_->Hits, receiver_->MaxHits());
}

TEST_F(BattleDamageTest, AStackThatLeftTheBattleIsNeitherFiredUponNorEndsTheProgram) {
  ASSERT_TRUE(Ready());
  // Each side takes its turn as the stack that has gone, since a departed attacker must be as
  // harmless as a departed target.
  for (TGroup* gone : {receiverStack_, attackerStack_}) {
    ResetRecords();
    // Both flags are cleared first; otherwise the stack marked in the first pass would still count
    // as gone in the second.
    receiverStack_->RetreatTested = attackerStack_->RetreatTested = 0;
    gone->RetreatTested = 1;
    // A tested retreat with no faction holding the stack back (-1) means it got away, which gives
    // target mode 3. With a faction's UID here the disengagement would count as failed instead.
    gone->DisengageFactionUID = -1;
    ASSERT_EQ(gone->GetTargetMode(), 3);
    const int32_t cohesion = attacker_->GetCohesion();
    // The result is true, unlike for a missing river: the action is skipped as a normal event,
    // without hits, cohesion spent or a roll counted.
    EXPECT_TRUE(MakeDamage(FireRange));
    EXPECT_EQ(receiver_->Hits, receiver_->MaxHits());
    EXPECT_EQ(attacker_->GetCohesion(), cohesion);
    EXPECT_EQ(Counter(*attacker_, 27), 0);
  }
}

// ---- Modifier chains ----

TEST_F(BattleDamageTest, TroopQualityCorrectsFireByFivePercentAPoint) {
  ASSERT_TRUE(Ready());
  ASSERT_EQ(attacker_->OffFire(FireRange), 10);
  struct Case {
    int32_t tq;
    double fire;
  } cases[] = {{3, 9.0}, {5, 10.0}, {7, 11.0}};
  for (const Case& c : cases) {
    attacker_->GetModel()->TQ = c.tq;
    ASSERT_EQ(attacker_->TQ(), c.tq);
    TDamageAction a = Action(FireRange);
    damage::SetColumns(a);
    damage::ReadTerrainEffects(a);
    damage::RunAttackerChain(a);
    EXPECT_DOUBLE_EQ(a.Fire, c.fire) << c.tq;
  }
}

TEST_F(BattleDamageTest, EntrenchedArtilleryCompoundsItsBonusBeforeRounding) {
  ASSERT_TRUE(Ready());
  attacker_->GetModel()->ModelClass = 4;
  attacker_->GetModel()->TQ = 4;  // 95 %: 9.5 before the trench
  // Posture 1 makes the attacker fire with its defensive rating, which is why DefFire and not
  // OffFire is asserted to be 10 below.
  attackerStack_->Posture = 1;
  // Three levels give 10 % each, compounded: 1.1 x 1.1 x 1.1 = 1.331. The order of rounding
  // becomes visible only with several levels.
  attackerStack_->Entrenchment = 3;
  ASSERT_EQ(attacker_->DefFire(FireRange), 10);
  TDamageAction a = Action(FireRange);
  damage::SetColumns(a);
  damage::ReadTerrainEffects(a);
  damage::RunAttackerChain(a);
  // 9.5 x 1.331 = 12.6445; rounding after each level would give 12.65.
  EXPECT_NEAR(a.Fire, 12.64, 1e-9);
  EXPECT_EQ(Counter(*attacker_, 22), 1);
  EXPECT_TRUE(game_.CombatEvents.KeyExists(21));
}

TEST_F(BattleDamageTest, AFailedDisengagementOrAPassivePostureWeakensTheReceiver) {
  ASSERT_TRUE(Ready());
  struct Case {
    bool failed;
    int32_t posture;
    double prot, expectedProt, tq, expectedTQ;
  } cases[] = {
      {true, 1, -2.0, -2.5, 5.0, 4.0},  // a negative protection grows
      {true, 1, 10.0, 8.0, 5.0, 4.0},
      {false, 2, 10.0, 9.0, 5.0, 4.5},
      {false, 2, -9.0, -10.0, 5.0, 4.5},
      {false, 1, 10.0, 10.0, 5.0, 5.0},
  };
  for (const Case& c : cases) {
    receiverStack_->RetreatTested = c.failed ? 1 : 0;
    // The UID of the enemy faction marks the stack as held back by it. With -1 and a tested
    // retreat the stack would count as having left.
    receiverStack_->DisengageFactionUID = c.failed ? ardenia_->UID : -1;
    receiverStack_->Posture = c.posture;
    TDamageAction a = Action(FireRange);
    // Protection and quality are set by hand and the chain is skipped, so the handicap is measured
    // alone.
    a.Protection = c.prot;
    a.ReceiverTQ = c.tq;
    damage::ApplyReceiverHandicaps(a);
    EXPECT_NEAR(a.Protection, c.expectedProt, 1e-9) << c.prot;
    EXPECT_NEAR(a.ReceiverTQ, c.expectedTQ, 1e-9) << c.prot;
  }
}

TEST_F(BattleDamageTest, TwoDecimalRoundingTakesTheHalfUp) {
  EXPECT_NEAR(damage::R2(12.6445), 12.64, 1e-9);
  // A half goes towards the larger number, also below zero: 14.605 rises to 14.61, while -2.505
  // rises to -2.50 and not to -2.51.
  EXPECT_NEAR(damage::R2(14.605), 14.61, 1e-9);
  EXPECT_NEAR(damage::R2(-2.5), -2.5, 1e-9);
  EXPECT_NEAR(damage::R2(-2.505), -2.5, 1e-9);
  // 90 % compounded three times is 72.9, rounded to 73. Zero or negative levels mean no change at
  // all, hence 100.
  EXPECT_EQ(damage::CompoundPercent(90, 3), 73);
  EXPECT_EQ(damage::CompoundPercent(90, 0), 100);
  EXPECT_EQ(damage::CompoundPercent(90, -2), 100);
}

// ---- Rolls ----

TEST_F(BattleDamageTest, ProtectionLowersTheChanceToHit) {
  ASSERT_TRUE(Ready());
  struct Case {
    int32_t protection, chance;
  } cases[] = {{3, 15}, {0, 20}, {-1, 20}, {1, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protection);
    ResetRecords();
    receiver_->GetModel()->Protection = c.protection;
    ASSERT_EQ(receiver_->Protection(), c.protection);
    EXPECT_TRUE(MakeDamage(FireRange));
    EXPECT_EQ(Counter(*attacker_, 1), c.chance);
    EXPECT_EQ(OpposingCounter(*attacker_, 1), c.chance);
    EXPECT_GE(Counter(*attacker_, 27), 1);
  }
}

TEST_F(BattleDamageTest, AChanceAboveAHundredScalesTheHits) {
  ASSERT_TRUE(Ready());
  attacker_->GetModel()->OffFire = 75;  // chance 150
  attacker_->GetModel()->DmgDone = 2;
  attacker_->GetModel()->CohDone = 2;
  EXPECT_TRUE(MakeDamage(FireRange));
  EXPECT_EQ(Counter(*attacker_, 1), 150);
  // Beyond 100 the excess turns into damage: 2 hits at 150 % make 3. The element entries, both
  // battle summaries and the family total in the history must all carry this scaled number.
  EXPECT_EQ(receiver_->Hits, receiver_->MaxHits() - 3);
  EXPECT_EQ(OwnEntry(*attacker_)->HitsInflicted, 3);
  EXPECT_EQ(OwnEntry(*receiver_)->HitsSuffered, 3);
  EXPECT_EQ(volskaya_->BattleSummary->OwnHitsSuffered1, 3);
  EXPECT_EQ(ardenia_->BattleSummary->OwnHitsInflicted1, 3);
  // Losses are kept in hundredths of a hit, so 3 hits are booked as 300.
  EXPECT_EQ(ardenia_->BattleSummary->OppLossTotal1, 300);
  EXPECT_EQ(ardenia_->History->GetFamilyTotal(attacker_->GetModel()->Family), 3);
}

TEST_F(BattleDamageTest, ACappedChargeStillDealsItsWholeShock) {
  ASSERT_TRUE(Ready());
  // The charge raises the cohesion damage to 150 %, which is the extra shock this test looks for.
  cbtChargeDmgIncCoeff = 150;
  TModel& model = *attacker_->GetModel();
  model.TQ = 10;
  model.Assault = 25;  // chance 100: always a hit, never scaled
  model.AsltCohDone = 10;
  attacker_->ChargeSucceeded = true;
  // The receiver holds less cohesion than the 10 points the assault deals, so the cap has to come
  // into play.
  SetShownCohesion(*receiver_, 4);
  ASSERT_EQ(receiver_->GetCohesion(), 4);
  ASSERT_EQ(attacker_->Assault(true), 25);
  EXPECT_TRUE(MakeDamage(0));
  EXPECT_EQ(Counter(*attacker_, 1), 100);
  EXPECT_EQ(receiver_->GetCohesion(), 0);
  // The 10 points are first capped to the 4 still held, then the charge's 150 % makes 6. The
  // record keeps all 6 even though the cohesion itself stops at 0.
  EXPECT_EQ(OwnEntry(*receiver_)->CohesionSuffered, 6);
  EXPECT_EQ(Counter(*receiver_, 30), 1);
  // Standing outside a square is a condition of the extra shock; the next test shows the other
  // outcome.
  EXPECT_FALSE(receiver_->InSquare);
}

TEST_F(BattleDamageTest, ASquareTakesTheChargeWithoutItsExtraShock) {
  ASSERT_TRUE(Ready());
  TModel& model = *attacker_->GetModel();
  model.TQ = 10;
  model.Assault = 25;
  model.AsltDmgDone = 2;
  attacker_->ChargeSucceeded = true;
  // This attribute lets the receiver try to form a square, and its quality then decides whether it
  // succeeds.
  receiver_->GetModel()->Attributes = "*countercharge*";
  SetShownTQ(*receiver_, 20);  // never below Dice(20)
  EXPECT_TRUE(MakeDamage(0));
  EXPECT_TRUE(receiver_->InSquare);
  EXPECT_EQ(Counter(*receiver_, 25), 1);
  // Counter 30 marks the extra shock of a charge, so it has to stay at 0 while counter 25 records
  // the square. The hits remain the plain 2 of the assault.
  EXPECT_EQ(Counter(*receiver_, 30), 0);
  EXPECT_EQ(receiver_->Hits, receiver_->MaxHits() - 2);
}

TEST_F(BattleDamageTest, TheRoutTestComesAtExactlyHalfTheHitsAndNotOneAbove) {
  ASSERT_TRUE(Ready());
  struct Case {
    int32_t hitsBefore;
    bool routs;
  } cases[] = {{6, true}, {7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hitsBefore);
    ResetRecords();
    attacker_->GetModel()->OffFire = 50;  // chance 100
    receiver_->SetHits(c.hitsBefore);
    // With no cohesion the test cannot be passed, so a rout depends on the threshold alone.
    SetShownCohesion(*receiver_, 0);  // fails any cohesion test
    EXPECT_TRUE(MakeDamage(FireRange));
    EXPECT_EQ(receiver_->Hits, c.hitsBefore - 1);
    EXPECT_EQ(receiver_->Routed, c.routs);
    EXPECT_EQ(volskaya_->BattleSummary->OwnDisrupted, c.routs ? 1 : 0);
    EXPECT_EQ(ardenia_->BattleSummary->OppDisrupted, c.routs ? 1 : 0);
  }
}

TEST_F(BattleDamageTest, ARoutedElementOfARetreatingUnitMayBeWipedOut) {
  ASSERT_TRUE(Ready());
  attacker_->GetModel()->OffFire = 50;
  bool wiped = false, spared = false;
  // A die decides between wipe-out and survival, so seeds are tried until both outcomes have been
  // seen. The checks after the loop fail if 30 seeds do not show both.
  for (uint32_t seed = 1; seed <= 30 && !(wiped && spared); ++seed) {
    ResetRecords();
    receiverStack_->RetreatDecided = true;
    TUnit* unit = receiver_->GetUnit();
    // Every element of the unit is routed, and the stack has decided to retreat, before the
    // wipe-out can be rolled.
    for (int32_t i = 0; i < unit->Count(); ++i) unit->GetSubUnit(i)->Routed = true;
    receiver_->SetHits(3);
    SetRandSeed(seed);
    EXPECT_TRUE(MakeDamage(FireRange));
    if (Counter(*attacker_, 31) == 1) {
      wiped = true;
      EXPECT_EQ(receiver_->Hits, 0);
      // All 3 remaining hits are lost, booked as 300, although the strike itself took only one.
      EXPECT_EQ(volskaya_->BattleSummary->OwnLossTotal1, 300);
      EXPECT_EQ(OwnEntry(*receiver_)->HitsSuffered, 1);  // the damage total keeps the strike alone
    } else {
      spared = true;
      EXPECT_EQ(receiver_->Hits, 2);
      EXPECT_EQ(volskaya_->BattleSummary->OwnLossTotal1, 100);
    }
  }
  EXPECT_TRUE(wiped);
  EXPECT_TRUE(spared);
}

TEST_F(BattleDamageTest, ADestroyedAttackerIsValuedByItsCost) {
  ASSERT_TRUE(Ready());
  struct Case {
    bool steelInDB;
    int32_t supply, history;
  } cases[] = {{false, 10, 10}, {true, 7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steelInDB);
    ResetRecords();
    aseWSUorSteelInDB = c.steelInDB;
    TModel& model = *attacker_->GetModel();
    model.TQ = 10;
    model.Assault = 25;
    model.Cost.Money = 40;
    model.Cost.WarSupply = 7;
    model.Cost.Conscripts = 0;
    ASSERT_EQ(attacker_->GetCost().Money, 40);
    receiver_->GetModel()->Assault = 25;
    // Equal quality on both sides keeps either assault from being cut to four fifths, so the blow
    // struck back is sure to land.
    SetShownTQ(*receiver_, 10);
    ASSERT_EQ(attacker_->TQ(), 10);
    // One hit left means that the receiver's answer destroys the attacker.
    attacker_->SetHits(1);
    const int32_t turn = game_.CurrentTurn;
    // The history is compared by difference, so entries of an earlier row in the same turn do not
    // disturb the check.
    const int32_t before = ardenia_->History->GetTurnData(damage::BattleLossValueHistoryUID, turn);
    const int32_t beforeVol = volskaya_->History->GetTurnData(damage::BattleLossValueHistoryUID, turn);
    EXPECT_TRUE(MakeDamage(0));
    ASSERT_TRUE(attacker_->IsDestroyed());
    EXPECT_EQ(ardenia_->BattleSummary->OwnLossValue1, c.supply);
    EXPECT_EQ(volskaya_->BattleSummary->OppLossValue1, c.supply);
    EXPECT_EQ(ardenia_->History->GetTurnData(damage::BattleLossValueHistoryUID, turn) - before, c.history);
    // The winner's history moves by the same amount with the opposite sign: 10 lost by one side is
    // -10 for the other.
    EXPECT_EQ(volskaya_->History->GetTurnData(damage::BattleLossValueHistoryUID, turn) - beforeVol, -c.history);
    EXPECT_EQ(ardenia_->BattleSummary->OwnLostInContact.CountOf(attacker_->ModelUID), 1);
    EXPECT_EQ(Counter(*receiver_, 32), 1);
  }
}

TEST_F(BattleDamageTest, AnAssaultThatFailsItsQualityCheckDrawsNoHitRoll) {
  ASSERT_TRUE(Ready());
  // Quality 1 fails the check on some seeds only, so the loop searches for the first failure.
  attacker_->GetModel()->TQ = 1;
  bool failedSeen = false;
  for (uint32_t seed = 1; seed <= 20 && !failedSeen; ++seed) {
    ResetRecords();
    SetRandSeed(seed);
    EXPECT_TRUE(MakeDamage(0));
    if (ardenia_->BattleSummary->OwnQualityFailures == 1) {
      failedSeen = true;
      EXPECT_EQ(volskaya_->BattleSummary->OppQualityFailures, 1);
      EXPECT_EQ(ardenia_->BattleSummary->OwnRollCount, 0);
      EXPECT_EQ(volskaya_->BattleSummary->OwnRollCount, 0);  // no strike back either
      EXPECT_EQ(receiver_->Hits, receiver_->MaxHits());
    }
  }
  EXPECT_TRUE(failedSeen);
}

TEST_F(BattleDamageTest, ACityIsNoFortButDecidesTheColumnsOfBothSides) {
  ASSERT_TRUE(Ready());
  for (auto& w : terrain_->DefFire) w.fill(120);
  for (auto& w : terrain_->DEFProt) w.fill(2);
  constexpr int32_t DemoCity = 0;
  TStructure* city = AddStructure(*volskaya_, DemoCity, 3);
  // Only forts compound. The same level 3 would turn 120 into 173 and 2 into 6, but a city passes
  // the table values through unchanged.
  ASSERT_FALSE(city->IsFort());
  TDamageAction held = Action(FireRange, city);
  damage::SetColumns(held);
  damage::ReadTerrainEffects(held);
  EXPECT_EQ(held.DefFire, 120);
  EXPECT_EQ(held.DefProt, 2);
  EXPECT_TRUE(held.AttackerAtk);
  EXPECT_FALSE(held.ReceiverAtk);
  EXPECT_EQ(Counter(*receiver_, 7), 2);
  // The same city in the attacker's hands: a defending attacker fires from
  // the DEF column, the receiver stands in the open.
  city->SetFactionUID(ardenia_->UID);
  attackerStack_->Posture = 1;
  TDamageAction lost = Action(FireRange, city);
  damage::SetColumns(lost);
  EXPECT_FALSE(lost.AttackerAtk);
  EXPECT_TRUE(lost.ReceiverAtk);
  // Without a structure a defending stack keeps the DEF column.
  TDamageAction open = Action(FireRange);
  damage::SetColumns(open);
  EXPECT_FALSE(open.AttackerAtk);
  EXPECT_FALSE(open.ReceiverAtk);
}

TEST_F(BattleDamageTest, RiversAndBeachesLowerTheFireOfTheActionWhole) {
  ASSERT_TRUE(Ready());
  // The river takes its full 50 % here, so 80 falls to 40. This chance stays in force for the
  // beach below.
  attacker_->GetModel()->OffFire = 40;  // chance 80 on open ground
  TTerrainDef* river = TerrainDefs->Get(4);
  ASSERT_NE(river, nullptr);
  PlainTerrain(*river);
  for (auto& w : river->ATKFire) w.fill(50);
  attackerStack_->BattleCrossingKind = river->UID;
  EXPECT_TRUE(MakeDamage(FireRange));
  EXPECT_EQ(Counter(*attacker_, 1), 40);
  EXPECT_EQ(Counter(*attacker_, 12), 1);
  EXPECT_TRUE(game_.CombatEvents.KeyExists(15));

  ResetRecords();
  // The crossing must be cleared, or the river would halve the beach's result once more.
  attackerStack_->BattleCrossingKind = -1;
  terrain_ = TerrainDefs->BeachTerrain;
  ASSERT_NE(terrain_, nullptr);
  PlainTerrain(*terrain_);
  for (auto& w : terrain_->ATKFire) w.fill(50);
  EXPECT_TRUE(MakeDamage(FireRange));
  // The beach's own 50 %, then its landing share once more.
  EXPECT_EQ(Counter(*attacker_, 1), 20);
  EXPECT_EQ(Counter(*attacker_, 13), 1);
  EXPECT_TRUE(game_.CombatEvents.KeyExists(16));
}

TEST_F(BattleDamageTest, ADepotOrSupplyColumnNearbyRaisesTheFire) {
  ASSERT_TRUE(Ready());
  attacker_->GetModel()->OffFire = 40;
  constexpr int32_t DemoDepot = 2;
  // The depot belongs to the attacker's faction and adds a tenth to the fire: 80 becomes 88.
  AddStructure(*ardenia_, DemoDepot, 1);
  EXPECT_TRUE(MakeDamage(FireRange));
  EXPECT_EQ(Counter(*attacker_, 1), 88);
  EXPECT_EQ(Counter(*attacker_, 20), 1);
  EXPECT_TRUE(game_.CombatEvents.KeyExists(19));
}

TEST_F(BattleDamageTest, AnElementWithoutAmmunitionFiresAtHalfAndAShipPaysEveryShot) {
  ASSERT_TRUE(Ready());
  attacker_->GetModel()->OffFire = 40;
  attacker_->GetModel()->AmmoUsage = 3;
  attacker_->AmmoDrawn = false;
  attacker_->Ammo = 2;
  // The stock of 2 does not cover one use. Nothing is spent and the element is not marked as
  // having drawn; it fires at half strength instead, 40 in place of 80.
  ASSERT_GT(attacker_->GetAmmoUsage(), attacker_->Ammo);
  EXPECT_TRUE(MakeDamage(FireRange));
  EXPECT_FALSE(attacker_->AmmoDrawn);
  EXPECT_EQ(attacker_->Ammo, 2);
  EXPECT_EQ(Counter(*attacker_, 1), 40);
  EXPECT_EQ(Counter(*attacker_, 19), 1);
  // A land element pays once per battle.
  ResetRecords();
  attacker_->AmmoDrawn = false;
  // Two uses are in stock, so after two actions of a land element exactly one is left.
  attacker_->Ammo = attacker_->GetAmmoUsage() * 2;
  const int32_t usage = attacker_->GetAmmoUsage();
  EXPECT_TRUE(MakeDamage(FireRange));
  EXPECT_TRUE(MakeDamage(FireRange));
  EXPECT_EQ(attacker_->Ammo, usage);
  // A ship pays for every shot.
  attacker_->GetModel()->Kind = 2;
  EXPECT_TRUE(MakeDamage(FireRange));
  // AmmoDrawn is already set from the land actions, yet the ship still pays the last use.
  EXPECT_EQ(attacker_->Ammo, 0);
  EXPECT_TRUE(attacker_->AmmoDrawn);
}

TEST_F(BattleDamageTest, SpecialHitsOnShipsFollowTheirDice) {
  ASSERT_TRUE(Ready());
  attacker_->GetModel()->OffFire = 50;  // chance 100
  // Four plain hits leave room in both directions: a tiny hit takes 1, a glancing one half, a
  // critical one twice as many, and a devastating one is limited by the 10 hits available.
  attacker_->GetModel()->DmgDone = 4;
  receiver_->GetModel()->Kind = 2;
  struct Case {
    int32_t d1, d2, d3, hits, narrative, critical;
  } cases[] = {
      {5, 5, 0, 1, 24, 0},      // a tiny hit
      {5, 50, 0, 2, 26, 0},     // a glancing hit
      {50, 50, 0, 4, 0, 0},     // nothing special
      {50, 5, 50, 8, 25, 1},    // a critical hit
      {50, 5, 5, 10, 27, 1},    // a devastating one, capped to the hits left
      {10, 10, 0, 1, 24, 0},    // both edges still tiny
      {11, 10, 50, 8, 25, 1},   // one beyond the dumb chance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.d1) + "/" + std::to_string(c.d2) + "/" + std::to_string(c.d3));
    ResetRecords();
    std::vector<DiceDraw> draws = {{100, 0}, {100, 0}, {100, c.d1}, {100, c.d2}};  // the hit roll cannot miss
    if (c.d3 != 0) draws.push_back({100, c.d3});
    // The seed is searched so that the dice fall in this exact order. The cohesion spent and the
    // hit roll come first, so an additional draw before the special dice would break every row.
    SetRandSeed(SeedForDraws(draws));
    EXPECT_TRUE(MakeDamage(FireRange));
    EXPECT_EQ(receiver_->MaxHits() - receiver_->Hits, c.hits);
    EXPECT_EQ(Counter(*receiver_, 29), c.critical);
    if (c.narrative != 0) {
      EXPECT_TRUE(game_.CombatEvents.KeyExists(c.narrative));
    } else {
      EXPECT_EQ(game_.CombatEvents.Count(), 0);
    }
  }
}

TEST_F(BattleDamageTest, ASquareStrikesBackTwiceAsHard) {
  ASSERT_TRUE(Ready());
  TModel& model = *attacker_->GetModel();
  model.TQ = 10;
  model.Assault = 25;
  attacker_->ChargeSucceeded = true;
  receiver_->GetModel()->Attributes = "*countercharge*";
  receiver_->GetModel()->Assault = 25;
  receiver_->GetModel()->AsltDmgDone = 2;
  receiver_->GetModel()->AsltCohDone = 3;
  SetShownTQ(*receiver_, 20);
  ASSERT_EQ(attacker_->TQ(), 10);
  EXPECT_TRUE(MakeDamage(0));
  ASSERT_TRUE(receiver_->InSquare);
  // The receiver's chance is at least 100: it always strikes back.
  EXPECT_GE(Counter(*receiver_, 1), 100);
  const int32_t scale = Counter(*receiver_, 1);
  // The damage is scaled and rounded before the square doubles it. At a chance of 125, 2.5 rounds
  // to the even 2 and doubles to 4; doubling first would give 5.
  const int32_t hits = RoundHalfEven(2.0 * scale / 100.0) * 2;
  EXPECT_EQ(attacker_->MaxHits() - attacker_->Hits, std::min(hits, attacker_->MaxHits()));
  // The record is capped like the hits themselves, so it never exceeds what the attacker had to
  // lose.
  EXPECT_EQ(OwnEntry(*receiver_)->HitsInflicted, std::min(hits, attacker_->MaxHits()));
}

TEST_F(BattleDamageTest, ADestroyedLeaderGivesNoPointsButItsWorthMovesTheLeaders) {
  ASSERT_TRUE(Ready());
  // Both coefficients are set high so that the experience for killing a leader shows in the whole
  // number checked at the end.
  expXpGainCoeff = 1000;
  expXpGainCoeffLeaderKill = 1000;
  attacker_->GetModel()->OffFire = 50;
  attacker_->GetModel()->LeaderRank = 1;  // the attacker leads its own unit
  attacker_->GetModel()->LandLeader = true;
  TModel& leader = *receiver_->GetModel();
  leader.LeaderRank = 1;
  leader.LandLeader = true;
  leader.VPValue = 5;
  receiver_->SetHits(1);
  ASSERT_TRUE(receiver_->IsLeader());
  ASSERT_GT(leader.GetPowerValue(), 1.0);
  EXPECT_TRUE(MakeDamage(FireRange));
  ASSERT_TRUE(receiver_->IsDestroyed());
  // A leader is left out of the points, the list of lost models and the attacker's kill counter,
  // even though its VPValue is 5.
  EXPECT_EQ(ardenia_->BattleSummary->BattleFigure60, 0);
  EXPECT_EQ(volskaya_->BattleSummary->BattleFigure61, 0);
  EXPECT_EQ(ardenia_->BattleSummary->OppLostAtRange.CountOf(receiver_->ModelUID), 0);
  EXPECT_EQ(Counter(*attacker_, 32), 0);
  EXPECT_GT(attacker_->LeaderBattleXP, 0);
}

TEST_F(BattleDamageTest, ADestroyedElementGivesItsPointsAndIsCountedAsALoss) {
  ASSERT_TRUE(Ready());
  attacker_->GetModel()->OffFire = 50;
  receiver_->GetModel()->VPValue = 5;
  receiver_->GetModel()->Family = 92;
  receiver_->SetHits(1);
  EXPECT_TRUE(MakeDamage(FireRange));
  ASSERT_TRUE(receiver_->IsDestroyed());
  // The same value of 5 that a leader withholds is granted here, once as a gain and once as the
  // other side's loss.
  EXPECT_EQ(ardenia_->BattleSummary->BattleFigure60, 5);
  EXPECT_EQ(volskaya_->BattleSummary->BattleFigure61, 5);
  // Losses by fire go into the lists at range; an assault books them as lost in contact.
  EXPECT_EQ(ardenia_->BattleSummary->OppLostAtRange.CountOf(receiver_->ModelUID), 1);
  EXPECT_EQ(volskaya_->BattleSummary->OwnLostAtRange.CountOf(receiver_->ModelUID), 1);
  EXPECT_EQ(Counter(*attacker_, 32), 1);
  EXPECT_TRUE(game_.CombatEvents.KeyExists(23));
}

TEST_F(BattleDamageTest, NarrativeEntriesOfTheSameKindEnterOncePerRound) {
  ASSERT_TRUE(Ready());
  attacker_->GetUnit()->Supplied = 0;
  EXPECT_TRUE(MakeDamage(FireRange));
  EXPECT_TRUE(MakeDamage(FireRange));
  int32_t unsupplied = 0;
  // The keys are counted one by one, since KeyExists could not tell one entry from two.
  for (int32_t i = 0; i < game_.CombatEvents.Count(); ++i)
    if (game_.CombatEvents.Keys().Get(i) == 17) ++unsupplied;
  EXPECT_EQ(unsupplied, 1);
  const int32_t index = game_.CombatEvents.Keys().IndexOf(17);
  ASSERT_GE(index, 0);
  EXPECT_EQ(game_.CombatEvents.Values()[static_cast<size_t>(index)],
            "0|" + ardenia_->GetFactionName() + "|" + attacker_->GetName());
  // Only the narrative is limited to one entry; the counter still grows with each action.
  EXPECT_EQ(Counter(*attacker_, 18), 2);
  EXPECT_EQ(engine_->ActionCounter, 2);
}

// The game's dice of a plain hit: the cohesion spent, the hit roll, the
// experience gained and the two experience worths. The sound of the hit
// draws from the display's generator only.
TEST_F(BattleDamageTest, AHitDrawsItsSoundWithoutMovingTheGamesDice) {
  ASSERT_TRUE(Ready());
  // Dice rolled in advance would not move the seed, so the comparison needs them to be off.
  ASSERT_EQ(PreRolledIndex, -1);
  attacker_->GetModel()->OffFire = 50;  // chance 100: always a hit
  const uint32_t start = GetRandSeed();
  DisplayRandom().Seed = 77;
  EXPECT_TRUE(MakeDamage(FireRange));
  ASSERT_EQ(receiver_->Hits, receiver_->MaxHits() - 1);
  TRandomGenerator expected;
  expected.Seed = start;
  // Five draws make up the sequence named above: cohesion, hit roll, experience and two worths.
  // Only the final state counts, so the values are thrown away.
  for (int32_t i = 0; i < 5; ++i) expected.Next(100);
  EXPECT_EQ(GetRandSeed(), expected.Seed);
}

TEST_F(BattleDamageTest, TheAttackersSituationChangesItsFire) {
  ASSERT_TRUE(Ready());
  struct Case {
    const char* name;
    int32_t chance, counter, counterValue;
  } cases[] = {
      {"open ground", 80, 21, 0},
      {"forced march", 64, 21, 1},
      {"unsupplied", 56, 18, 1},
      {"passive target", 92, 24, 1},
      {"ambushed", 32, 23, 1},       // half the fire, two points of protection: Round(81 x 40 / 100)
      {"surprise matched", 80, 23, 0},
      {"wind gauge", 92, 6, 1},
      {"wind lost", 80, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRecords();
    // Model and stacks are shared by all rows, so every field a row may alter is set back here
    // before its own change is made.
    attacker_->GetModel()->OffFire = 40;
    attacker_->GetModel()->SupCbtPen = 30;
    attacker_->GetModel()->Kind = 0;
    attackerStack_->Orders.Clear();
    receiverStack_->Orders.Clear();
    receiverStack_->Posture = 1;
    receiverStack_->SurpriseValue = 5;
    attackerStack_->CounterSurprise = 0;
    attackerStack_->CommandRoll = receiverStack_->CommandRoll = 0;
    const std::string name = c.name;
    if (name == "forced march") attackerStack_->Orders.Add(7);
    if (name == "unsupplied") attacker_->GetUnit()->Supplied = 0;
    if (name == "passive target") receiverStack_->Posture = 2;
    if (name == "ambushed" || name == "surprise matched") receiverStack_->Orders.Add(8);
    if (name == "surprise matched") attackerStack_->CounterSurprise = 5;
    if (name == "wind gauge" || name == "wind lost") {
      attacker_->GetModel()->Kind = 2;
      attacker_->GetModel()->UsesWindGauge = true;
      attackerStack_->CommandRoll = 3;
      // The attacker rolled 3, so a receiver at 2 loses the wind and one at 3 keeps it from the
      // attacker.
      receiverStack_->CommandRoll = name == "wind gauge" ? 2 : 3;
    }
    EXPECT_TRUE(MakeDamage(FireRange));
    EXPECT_EQ(Counter(*attacker_, 1), c.chance);
    EXPECT_EQ(Counter(*attacker_, c.counter), c.counterValue);
  }
}

TEST_F(BattleDamageTest, TheSideOfLowerQualityAssaultsAtFourFifths) {
  ASSERT_TRUE(Ready());
  struct Case {
    int32_t receiverTQ, attackerChance, attackerReduced, receiverReduced;
  } cases[] = {{10, 100, 0, 0}, {11, 80, 1, 0}, {9, 100, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.receiverTQ);
    ResetRecords();
    attacker_->GetModel()->Assault = 25;
    SetShownTQ(*attacker_, 10);
    SetShownTQ(*receiver_, c.receiverTQ);
    EXPECT_TRUE(MakeDamage(0));
    EXPECT_EQ(Counter(*attacker_, 1), c.attackerChance);
    EXPECT_EQ(Counter(*attacker_, 26), c.attackerReduced);
    EXPECT_EQ(Counter(*receiver_, 26), c.receiverReduced);
    // Each side makes one hit roll, and the other side's summary counts it as an opposing roll.
    EXPECT_EQ(ardenia_->BattleSummary->OwnRollCount, 1);
    EXPECT_EQ(volskaya_->BattleSummary->OwnRollCount, 1);
    EXPECT_EQ(volskaya_->BattleSummary->OppRollCount, 1);
  }
}

TEST_F(BattleDamageTest, FullDebugTracesChangeNoOutcome) {
  ASSERT_TRUE(Ready());
  attacker_->GetModel()->OffFire = 50;
  const uint32_t seed = GetRandSeed();
  EXPECT_TRUE(MakeDamage(FireRange));
  const int32_t hits = receiver_->Hits;
  const uint32_t after = GetRandSeed();
  ResetRecords();
  // Replaying from the same seed makes the two runs comparable; tracing must neither draw dice nor
  // alter damage.
  SetRandSeed(seed);
  FullDebug = true;
  EXPECT_TRUE(MakeDamage(FireRange));
  // The flag is global and is switched off at once, so later tests do not run with traces.
  FullDebug = false;
  EXPECT_EQ(receiver_->Hits, hits);
  EXPECT_EQ(GetRandSeed(), after);
}

TEST_F(BattleDamageTest, AnOvercrowdedShelterWeakensItsOwnStack) {
  ASSERT_TRUE(Ready());
  TStructure* fort = AddStructure(*ardenia_, DemoFort, 1);
  const int32_t capacity = game_.RegionCmns->GetShelterCapacity(fort);
  ASSERT_GT(capacity, 0);
  attackerStack_->InStructure = 1;
  struct Case {
    int32_t garrison;
    double fire, assault;
  } cases[] = {{2 * capacity, 9.0, 8.0}, {capacity, 10.0, 10.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.garrison);
    for (const int32_t range : {FireRange, 0}) {
      // The action is built directly because the size of the garrison has to be passed in.
      damage::TDamageAction a(*engine_, attacker_, receiver_, range, 0, terrain_, 0, fort, c.garrison);
      damage::SetColumns(a);
      damage::ReadTerrainEffects(a);
      damage::RunAttackerChain(a);
      if (range == 0) {
        EXPECT_NEAR(a.AttackerAssault, c.assault, 1e-9);
      } else {
        EXPECT_NEAR(a.Fire, c.fire, 1e-9);
      }
    }
  }
}

TEST_F(BattleDamageTest, AGuardElementThatRoutsStirsItsFactionsGuard) {
  ASSERT_TRUE(Ready());
  attacker_->GetModel()->OffFire = 50;
  receiver_->GetModel()->Attributes = "*guard*";
  receiver_->SetHits(6);
  // Dropping from 6 hits to 5 triggers the rout test and zero cohesion fails it, so the rout is
  // certain.
  SetShownCohesion(*receiver_, 0);
  volskaya_->CommitState = 1;
  EXPECT_TRUE(MakeDamage(FireRange));
  ASSERT_TRUE(receiver_->Routed);
  EXPECT_EQ(volskaya_->CommitState, 2);
}

TEST_F(BattleDamageTest, AFirstShockScalesTheCohesionLostInTheFirstRound) {
  ASSERT_TRUE(Ready());
  TModel& model = *attacker_->GetModel();
  model.Assault = 25;
  model.AsltCohDone = 2;
  model.FirstShockCoeff = 200;
  SetShownTQ(*attacker_, 10);
  EXPECT_TRUE(MakeDamage(0));
  // A chance of exactly 100 rules out scaling by the hit roll, so the 4 points come from the
  // coefficient alone: 2 x 200 %.
  EXPECT_EQ(Counter(*attacker_, 1), 100);
  EXPECT_EQ(OwnEntry(*receiver_)->CohesionSuffered, 4);
  EXPECT_EQ(OwnEntry(*attacker_)->CohesionInflicted, 4);
}

TEST_F(BattleDamageTest, ADestroyedLandElementReturnsAThirdOfItsConscripts) {
  ASSERT_TRUE(Ready());
  TModel& model = *attacker_->GetModel();
  model.Assault = 25;
  model.Cost.Conscripts = 30;
  SetShownTQ(*attacker_, 10);
  receiver_->GetModel()->Assault = 25;
  SetShownTQ(*receiver_, 10);
  const int32_t conscripts = attacker_->GetCost().Conscripts;
  ASSERT_GT(conscripts, 0);
  attacker_->SetHits(1);
  const int32_t before = ardenia_->GetConscripts();
  EXPECT_TRUE(MakeDamage(0));
  ASSERT_TRUE(attacker_->IsDestroyed());
  // The division drops the fraction: 30 conscripts would return 9, not 10.
  EXPECT_EQ(ardenia_->GetConscripts() - before, conscripts * 33 / 100);
  // The summaries record the full number lost, without deducting those who return.
  EXPECT_EQ(ardenia_->BattleSummary->OwnLossValue2, conscripts);
  EXPECT_EQ(volskaya_->BattleSummary->OppLossValue2, conscripts);
}

}  // namespace
}  // namespace tolk::testing
