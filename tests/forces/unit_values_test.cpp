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

// An element's TQ falls by 1 at half its maximum cohesion or less and by 2 at a quarter or less, and its power
// weighs its defence (TQ included) by its cohesion percentage: both follow the cohesion at each edge and one beyond.
TEST_F(UnitValuesTest, TroopQualityAndPowerFollowCohesionAtTheEdges) {
  Models->Get(Infantry)->TQ = 5;
  TSubUnit& company = *FirstOfModel(*brigade_, Infantry);
  const int32_t maximum = company.MaxCohesion();
  ASSERT_EQ(maximum, 50);
  const auto defenceAt = [&company](int32_t tq) {
    return company.Initiative(MediumRangeBand) / 8.0 + tq / 4.0 + company.Range(MediumRangeBand) / 4.0 +
           company.Protection() / 6.0 + company.GetModel()->Hits / 20.0;
  };
  company.SetCohesion(maximum);
  const int32_t fullTQ = company.TQ();
  const double fullPower = company.GetPower();
  ASSERT_GT(fullPower, 0.0);
  struct Case {
    int32_t cohesion, tqLoss, pct;
  };
  const Case cases[] = {{50, 0, 100}, {26, 0, 52}, {25, 1, 50}, {13, 1, 26}, {12, 2, 24}, {1, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cohesion);
    company.SetCohesion(c.cohesion);
    EXPECT_EQ(company.TQ(), fullTQ - c.tqLoss);
    EXPECT_EQ(company.GetCohesionPct(false), c.pct);
    EXPECT_NEAR(company.GetPower(), fullPower * defenceAt(fullTQ - c.tqLoss) / defenceAt(fullTQ) * c.pct / 100.0,
                1e-9 * fullPower);
  }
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
