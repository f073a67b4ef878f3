// Merging and borrowing units between stacks keep the lists and the index right; combat and battle values of sub-units.
#include <memory>
#include <string>

#include "core/random.h"
#include "force_fixture.h"

namespace tolk::testing {
namespace {

class StackMergeTest : public ForceTablesTest {};

TEST_F(StackMergeTest, MergeWithForeignUnitMovesNothingUnlessFactionChangeIsAllowed) {
  struct Case {
    bool allowFactionChange;
    bool emptied;
    int32_t keptCount, otherCount;
  } cases[] = {{false, false, 1, 2}, {true, true, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allowFactionChange);
    TForceIndex::Reset();
    auto keeper = MakeStack(FactionA, LandRegion, "Keeper");
    auto other = MakeStack(FactionA, LandRegion, "Other");
    AddUnitOf(*keeper, SmallDef);
    AddUnitOf(*other, SmallDef);
    TUnit* foreign = AddUnitOf(*other, SmallDef);
    foreign->FactionUID = FactionB;
    TGroup* otherRef = other.get();
    EXPECT_EQ(keeper->AddGroup(otherRef, false, c.allowFactionChange), c.emptied);
    EXPECT_EQ(keeper->Count(), c.keptCount);
    EXPECT_EQ(other->Count(), c.otherCount);
    for (int32_t i = 0; i < keeper->Count(); ++i) {
      TUnit* unit = keeper->GetUnit(i);
      EXPECT_EQ(unit->FactionUID, FactionA);
      EXPECT_EQ(unit->GetParentGroup(), keeper.get());
      EXPECT_EQ(TForceIndex::FindUnit(unit->UID), unit);
      for (int32_t k = 0; k < unit->Count(); ++k) EXPECT_EQ(unit->GetSubUnit(k)->FactionUID, FactionA);
    }
    for (int32_t i = 0; i < other->Count(); ++i) EXPECT_EQ(other->GetUnit(i)->GetParentGroup(), other.get());
  }
}

TEST_F(StackMergeTest, MergeStopsAtCapacityAndAnswersWhetherTheOtherStackEmptied) {
  auto keeper = MakeStack(FactionA, LandRegion, "Keeper");
  auto other = MakeStack(FactionA, LandRegion, "Other");
  keeper->Capacity = 2;
  AddUnitOf(*keeper, SmallDef);
  TUnit* first = AddUnitOf(*other, SmallDef);
  TUnit* last = AddUnitOf(*other, SmallDef);
  TGroup* otherRef = other.get();
  EXPECT_FALSE(keeper->AddGroup(otherRef, false, false));
  EXPECT_EQ(keeper->Count(), 2);
  EXPECT_EQ(keeper->GetUnit(1), last);  // the other stack's last unit goes first
  EXPECT_EQ(other->GetUnit(0), first);
  TGroup* self = keeper.get();
  EXPECT_FALSE(keeper->AddGroup(self, false, false));
}

TEST_F(StackMergeTest, BorrowingIntoAFullStackFailsAndLeavesTheUnitWhereItWas) {
  auto keeper = MakeStack(FactionA, LandRegion, "Keeper");
  auto other = MakeStack(FactionA, LandRegion, "Other");
  keeper->Capacity = 1;
  AddUnitOf(*keeper, SmallDef);
  TUnit* unit = AddUnitOf(*other, BrigadeDef);
  EXPECT_FALSE(keeper->BorrowUnit(unit, true, false));
  EXPECT_EQ(unit->GetParentGroup(), other.get());
  EXPECT_EQ(other->Count(), 1);
  EXPECT_EQ(keeper->Count(), 1);
}

TEST_F(StackMergeTest, BorrowingMovesOneUnitAndRenamesIt) {
  auto keeper = MakeStack(FactionA, LandRegion, "Keeper");
  auto other = MakeStack(FactionB, LandRegion, "Other");
  TUnit* unit = AddUnitOf(*other, BrigadeDef, "Old name");
  EXPECT_FALSE(keeper->BorrowUnit(unit, false, false));  // another faction's unit
  EXPECT_EQ(unit->GetParentGroup(), other.get());
  EXPECT_TRUE(keeper->BorrowUnit(unit, false, true));
  EXPECT_EQ(unit->GetParentGroup(), keeper.get());
  EXPECT_EQ(unit->FactionUID, FactionA);
  EXPECT_EQ(unit->Name, "Line Brigade");
  EXPECT_EQ(unit->GetSubUnit(0)->Name, "Line infantry");
  EXPECT_EQ(other->Count(), 0);
  EXPECT_EQ(TForceIndex::FindUnit(unit->UID), unit);
  EXPECT_FALSE(keeper->BorrowUnit(unit, false, false));  // already held
}

class SubUnitCombatTest : public ForceTablesTest {
 protected:
  // A sub-unit of the infantry model in a stack, at the experience level.
  TSubUnit* Soldier(int32_t level) {
    stack_ = MakeStack(FactionA, LandRegion, "Test");
    TUnit* unit = AddUnitOf(*stack_, SmallDef);
    TSubUnit* subUnit = unit->GetSubUnit(0);
    subUnit->ExpLevel = level;
    return subUnit;
  }
  std::unique_ptr<TGroup> stack_;
};

TEST_F(SubUnitCombatTest, ExperienceTermsOfTheModelValues) {
  TModel* model = Models->Get(Infantry);
  model->OffFire = 4;
  model->DefFire = 5;
  model->Range = 3;
  model->ROF = 2;
  model->Assault = 6;
  model->Initiative = 3;
  model->Protection = 2;
  model->Police = 0;
  expGainPtsOffFire = 50;
  expGainPtsDefFire = 50;
  expGainPtsRange = 10;
  expGainPtsROF = 10;
  expGainPtsAslt = 65;
  expGainPtsInit = 25;
  expGainPtsPolice = 100;
  struct Case {
    int32_t level, offFire, defFire, range, rof, assault, initiative, police;
  } cases[] = {
      // level 1: 0.5 rounds to even 0; level 4: ROF 2 + 0.4; level 5: ROF gains 1 first.
      {0, 4, 5, 3, 2, 6, 3, 0},
      {1, 4, 5, 3, 2, 7, 3, 0},
      {3, 6, 7, 3, 2, 9, 4, 0},
      {5, 6, 7, 3, 3, 11, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    TSubUnit* s = Soldier(c.level);
    for (int32_t band : {LongRangeBand, MediumRangeBand, ShortRangeBand, 0}) {
      EXPECT_EQ(s->OffFire(band), c.offFire);
      EXPECT_EQ(s->DefFire(band), c.defFire);
      EXPECT_EQ(s->Range(band), c.range);
      EXPECT_EQ(s->Initiative(band), c.initiative);
      EXPECT_EQ(s->Penetration(band), 0);
    }
    EXPECT_EQ(s->ROF(0), c.rof);
    // Assault adds half the level to the start before the experience term.
    EXPECT_EQ(s->Assault(true), c.assault);
    EXPECT_EQ(s->Police(), c.police);  // a police value of 0 gains no experience
    EXPECT_EQ(s->Protection(), 2);
  }
}

TEST_F(SubUnitCombatTest, TroopQualityLosesWithLowCohesionAndNeverFallsBelowOneInAStack) {
  TModel* model = Models->Get(Infantry);
  model->TQ = 3;
  model->Cohesion = 100;
  expGainPtsDisc = 0;
  struct Case {
    int32_t cohesion, tq;
  } cases[] = {{100, 3}, {51, 3}, {50, 2}, {26, 2}, {25, 1}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cohesion);
    TSubUnit* s = Soldier(0);
    s->Cohesion = c.cohesion;
    EXPECT_EQ(s->TQ(), c.tq);
  }
  model->TQ = 1;
  TSubUnit* s = Soldier(0);
  s->Cohesion = 0;
  EXPECT_EQ(s->TQ(), 1);  // 1 - 2 is held at 1 inside a stack
}

TEST_F(SubUnitCombatTest, BattleCohesionHitsAndEfficiency) {
  TModel* model = Models->Get(Infantry);
  model->TQ = 5;
  model->Cohesion = 100;
  model->Hits = 100;
  struct Case {
    int32_t hits, cohesion, battleCohesion, side1Efficiency, side0Efficiency, hitsEfficiency;
  } cases[] = {
      {14, 100, 80, 100, 100, 50},  // below 15 % of the hits: -20
      {29, 100, 90, 100, 100, 75},  // below 30 %: -10
      {100, 30, 30, 95, 85, 100},   // 30 % battle cohesion: thresholds 40 and 60
      {100, 0, 0, 0, 0, 100},       // no cohesion at all: no efficiency
      {25, 100, 90, 100, 100, 50},
      {51, 50, 50, 100, 95, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hits * 1000 + c.cohesion);
    TSubUnit* s = Soldier(0);
    s->Hits = c.hits;
    s->Cohesion = c.cohesion;
    const int32_t tqShift = (s->TQ() - 5) * 5;  // the cohesion term of TQ itself
    EXPECT_EQ(s->GetBattleCohesion(0), c.battleCohesion + tqShift);
    EXPECT_EQ(s->GetBattleMaxCohesion(0), 100);
    if (tqShift == 0) {
      EXPECT_EQ(s->GetCohesionEfficiency(1, 0), c.side1Efficiency);
      EXPECT_EQ(s->GetCohesionEfficiency(0, 0), c.side0Efficiency);
    }
    EXPECT_EQ(s->GetHitsEfficiency(), c.hitsEfficiency);
  }
}

TEST_F(SubUnitCombatTest, ReadyCohesionAndEntrenchmentValues) {
  Models->Get(Infantry)->Cohesion = 100;
  Models->Get(Infantry)->TQ = 4;
  Models->Get(Infantry)->Hits = 50;
  Models->Get(Infantry)->IsSupport = false;
  treBaseTrenchCoeff = 100;
  treSupportTrenchCoeff = 25;
  TSubUnit* s = Soldier(0);
  EXPECT_EQ(s->GetReadyCohesion(), 50);
  EXPECT_EQ(s->GetEntrenchValue(), 2);  // 50 x 1 x 4 / 100
  Models->Get(Infantry)->IsSupport = true;
  EXPECT_EQ(s->GetEntrenchValue(), 0);  // a quarter of 2, rounded to even
  Models->Get(Infantry)->Hits = 100;
  s->Hits = 100;
  EXPECT_EQ(s->GetEntrenchValue(), 1);  // a quarter of 4
}

TEST_F(SubUnitCombatTest, StandAndCohesionChecksUseFixedDice) {
  Models->Get(Infantry)->TQ = 3;
  Models->Get(Infantry)->Cohesion = 100;
  Models->Get(Infantry)->Hits = 10;
  TSubUnit* s = Soldier(0);
  EXPECT_TRUE(s->PassesStandCheck());  // full hits always stand
  s->Hits = 5;
  // Draw the dice of the check in advance with the same seed to know the answer.
  for (uint32_t seed : {1u, 7u, 42u, 1234u}) {
    SCOPED_TRACE(seed);
    SetRandSeed(seed);
    const int32_t first = Dice(10);
    const int32_t second = Dice(10);
    SetRandSeed(seed);
    EXPECT_EQ(s->PassesStandCheck(), s->TQ() >= first || 0 >= second);
    s->Cohesion = 40;
    SetRandSeed(seed);
    const int32_t roll = Dice(100);
    SetRandSeed(seed);
    EXPECT_EQ(s->PassesCohesionCheck(0), s->GetBattleCohesionPct(0) >= roll);
    s->Cohesion = 100;
  }
}

}  // namespace
}  // namespace tolk::testing
