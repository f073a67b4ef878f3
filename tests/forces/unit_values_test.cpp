// Unit values built from the sub-units, the caches that keep them, and the resets that keep the caches true.
#include <memory>

#include "core/local_string_keys.h"
#include "force_fixture.h"

namespace tolk::testing {
namespace {

class UnitValuesTest : public ForceTablesTest {
 protected:
  UnitValuesTest() {
    stack_ = MakeStack(FactionA, LandRegion, "First Corps");
    brigade_ = AddUnitOf(*stack_, BrigadeDef, "1st Brigade");
  }

  TSubUnit* FirstOfModel(TUnit& unit, int32_t model) {
    for (int32_t i = 0; i < unit.Count(); ++i)
      if (unit.GetSubUnit(i)->ModelUID == model) return unit.GetSubUnit(i);
    return nullptr;
  }

  std::unique_ptr<TGroup> stack_;
  TUnit* brigade_ = nullptr;
};

TEST_F(UnitValuesTest, StrengthAgainstModelsAndDefinition) {
  // Three companies of 10 hits and two batteries of 4: 38 hits in all.
  EXPECT_EQ(brigade_->GetStrengthPct(false), 100);
  EXPECT_EQ(brigade_->GetStrengthPct(true), 100);
  FirstOfModel(*brigade_, Infantry)->Hits = 0;
  EXPECT_EQ(brigade_->GetStrengthPct(false), 74);  // 28 / 38
  // One company more than the definition lists is still 100 at most.
  brigade_->CreateSubUnits(Infantry, 2, -1, -1, "_genName");
  EXPECT_EQ(brigade_->GetStrengthPct(true), 100);
  TUnit* empty = stack_->CreateUnit(BrigadeDef, -2, 2, "Empty");
  EXPECT_EQ(empty->GetStrengthPct(false), 0);
  EXPECT_EQ(empty->GetAvgCohesion(), 0);
  EXPECT_EQ(empty->GetAvgExpLevel(), 0);
  EXPECT_DOUBLE_EQ(empty->GetAvgCohesionRegain(), 0.0);
}

TEST_F(UnitValuesTest, ConditionWithoutCohesionRulesIsTheStrength) {
  rulCohesion = false;
  FirstOfModel(*brigade_, Infantry)->Hits = 0;
  EXPECT_EQ(brigade_->GetAvgCohesionPct(), 100);
  EXPECT_EQ(brigade_->GetConditionPct(false), 74);
  EXPECT_EQ(brigade_->GetConditionPct(true), 74);
}

TEST_F(UnitValuesTest, CachedValuesHoldUntilReset) {
  EXPECT_EQ(brigade_->GetCachedStrengthPct(), 100);
  const int32_t cohesion = brigade_->GetCachedAvgCohesion();
  FirstOfModel(*brigade_, Infantry)->Hits = 0;
  FirstOfModel(*brigade_, Guns)->SetCohesion(0);
  EXPECT_EQ(brigade_->GetCachedStrengthPct(), 100);
  EXPECT_EQ(brigade_->GetCachedAvgCohesion(), cohesion);
  brigade_->ResetValueCaches();
  EXPECT_EQ(brigade_->GetCachedStrengthPct(), 74);
  EXPECT_EQ(brigade_->GetCachedAvgCohesion(), brigade_->GetAvgCohesion());
  EXPECT_LT(brigade_->GetCachedAvgCohesion(), cohesion);
}

TEST_F(UnitValuesTest, NoCacheSurvivesAMergeALossOrALoad) {
  EXPECT_EQ(brigade_->GetCachedStrengthPct(), 100);
  EXPECT_EQ(brigade_->GetAvgExpLevel(), 0);
  // A wrecked company joins: the cached strength follows.
  TUnit* other = AddUnitOf(*stack_, SmallDef, "Remnant");
  TSubUnit* wreck = FirstOfModel(*other, Infantry);
  wreck->Hits = 0;
  ASSERT_TRUE(brigade_->AddSubUnit(wreck));
  EXPECT_EQ(brigade_->GetCachedStrengthPct(), 79);  // 38 / 48
  // The wreck is lost again.
  brigade_->ExtractSubUnit(wreck);
  EXPECT_EQ(brigade_->GetCachedStrengthPct(), 100);
  // Values written while the unit was loaded do not outlive its set-up.
  brigade_->PowerCache = 77;
  brigade_->AvgExpLevelCache = 9;
  brigade_->InitRuntime();
  EXPECT_EQ(brigade_->GetCachedPower(), brigade_->GetPower());
  EXPECT_EQ(brigade_->GetAvgExpLevel(), 0);
}

TEST_F(UnitValuesTest, SumsAndBars) {
  EXPECT_EQ(brigade_->GetTotalCohesion(), 3 * 50 + 2 * 30);
  EXPECT_EQ(brigade_->GetAvgCohesion(), 42);  // 210 / 5
  EXPECT_GE(brigade_->GetPowerBar(), 1);
  EXPECT_LE(brigade_->GetPowerBar(), 30);
  int32_t men = 0;
  for (int32_t i = 0; i < brigade_->Count(); ++i) men += brigade_->GetSubUnit(i)->GetMen();
  EXPECT_EQ(brigade_->GetTotalMen(), men);
  EXPECT_GT(men, 0);
  EXPECT_EQ(brigade_->GetNominalSize(), 5);
}

TEST_F(UnitValuesTest, LeaderBonus) {
  EXPECT_EQ(brigade_->GetLeaderBonus(), 100);  // no leader
  TUnit* general = AddUnitOf(*stack_, LeaderDef, "General Brun");
  ASSERT_EQ(stack_->GetLeader(), general->GetSubUnit(0));
  EXPECT_EQ(general->GetLeaderBonus(), 100);  // the stack's commander
}

}  // namespace
}  // namespace tolk::testing
