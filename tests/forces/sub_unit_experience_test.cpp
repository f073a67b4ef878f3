// Experience levels, hit and cohesion setters and the hit and cohesion losses of sub-units.
#include <cstdint>

#include <gtest/gtest.h>

#include "core/log.h"
#include "core/random.h"
#include "force_fixture.h"

namespace tolk::testing {
namespace {

class SubUnitExperienceTest : public ForceTablesTest {
 protected:
  SubUnitExperienceTest() {
    SetRandSeed(12345);
    stack_ = MakeStack(FactionA, LandRegion, "First Army");
    unit_ = AddUnitOf(*stack_, BrigadeDef);
    infantry_ = unit_->GetSubUnit(0);
  }

  std::unique_ptr<TGroup> stack_;
  TUnit* unit_ = nullptr;
  TSubUnit* infantry_ = nullptr;
};

TEST_F(SubUnitExperienceTest, LevelsFollowTheRisingCostOfEachLevel) {
  ASSERT_NE(infantry_, nullptr);
  ASSERT_EQ(infantry_->GetProgRate(), 10);
  struct Case {
    int32_t experience, level, next;
  };
  // Rate 10, coefficient 100: level 1 costs 10, level 2 20 more, level 3 30 more.
  const Case cases[] = {{0, 0, 10}, {9, 0, 10}, {10, 1, 30}, {29, 1, 30}, {30, 2, 60}, {59, 2, 60}, {60, 3, 100}};
  for (const Case& c : cases) {
    infantry_->SetExperience(c.experience);
    EXPECT_EQ(infantry_->Experience, c.experience);
    EXPECT_EQ(infantry_->GetExpLevel(), c.level) << c.experience;
    EXPECT_EQ(infantry_->GetNextLevelExp(), c.next) << c.experience;
  }
  infantry_->SetExperience(-40);
  EXPECT_EQ(infantry_->Experience, 0);
  EXPECT_EQ(infantry_->GetExpLevel(), 0);
}

// Setting the experience works the level out at the progression rate it found first where finding the rate wrote no
// line. A rate whose finding is reported (here the model's family lies outside its faction's table) is found again
// for the level, with its lines, as the level itself asks it; an experience that does not change asks the rate once.
TEST_F(SubUnitExperienceTest, ARateWhoseFindingIsReportedIsFoundAgainForTheLevel) {
  // The rate asks the faction's table only for an element of a faction of the game in a stack.
  ResetGameFactions();
  TFaction* faction = AddGameFaction(40);
  faction->FacModCells.assign(TFaction::FacModRows * TFaction::FacModSlots, 0);
  auto stack = MakeStack(faction->UID, LandRegion, "Training");
  TSubUnit* recruit = AddUnitOf(*stack, BrigadeDef)->GetSubUnit(0);
  ASSERT_NE(recruit, nullptr);
  ASSERT_EQ(recruit->GetFaction(), faction);
  TModel& model = *Models->Get(Infantry);
  const int32_t family = model.Family;
  struct Case {
    int32_t experience, level;
    bool changes;
  };
  const Case cases[] = {{10, 1, true}, {29, 1, true}, {29, 1, false}, {30, 2, true}, {0, 0, true}, {60, 3, true}};
  for (const bool reported : {false, true}) {
    SCOPED_TRACE(reported ? "the rate's finding is reported" : "the rate is found without a line");
    model.Family = reported ? TFaction::FacModSlots + 5 : family;
    recruit->SetExperience(0);
    uint64_t start = LogLinesAdded;
    ASSERT_EQ(recruit->GetProgRate(), 10);
    const uint64_t perRate = LogLinesAdded - start;
    ASSERT_EQ(perRate > 0, reported);
    for (const Case& c : cases) {
      start = LogLinesAdded;
      recruit->SetExperience(c.experience);
      EXPECT_EQ(LogLinesAdded - start, c.changes ? 2 * perRate : perRate) << c.experience;
      EXPECT_EQ(recruit->ExpLevel, c.level) << c.experience;
    }
  }
  model.Family = family;
  stack.reset();
  ResetGameFactions();
}

TEST_F(SubUnitExperienceTest, TopLevelCapsTheCountAndTheNextLevel) {
  expMaxLevel = 2;
  infantry_->SetExperience(1000);
  EXPECT_EQ(infantry_->GetExpLevel(), 2);
  EXPECT_EQ(infantry_->GetNextLevelExp(), 10000);
}

TEST_F(SubUnitExperienceTest, NoProgressionRateNeverGainsExperience) {
  Models->Get(Infantry)->ProgRate = 0;
  infantry_->SetExperience(50);
  EXPECT_EQ(infantry_->Experience, 0);
  EXPECT_EQ(infantry_->GetExpLevel(), 0);
  EXPECT_EQ(infantry_->GetNextLevelExp(), 10000);
}

// A coefficient of 0 or less once made every level free and the count never
// ended; it now counts as 1, so the levels are those of a coefficient of 1.
TEST_F(SubUnitExperienceTest, CoefficientOfZeroOrLessCountsAsOne) {
  infantry_->SetExperience(25);
  expProgCoeff = 1;
  infantry_->ComputeExpLevel();
  const int32_t levelAtOne = infantry_->GetExpLevel();
  const int32_t nextAtOne = infantry_->GetNextLevelExp();
  // Rate 10 x k div 100 costs nothing for the first nine levels, then 1 each.
  EXPECT_EQ(levelAtOne, 9 + 10 + 7);
  for (int32_t coefficient : {0, -1, -100}) {
    expProgCoeff = coefficient;
    infantry_->ComputeExpLevel();
    EXPECT_EQ(infantry_->GetExpLevel(), levelAtOne) << coefficient;
    EXPECT_EQ(infantry_->GetNextLevelExp(), nextAtOne) << coefficient;
  }
}

TEST_F(SubUnitExperienceTest, HitPercentagesStayWithinOneAndTheMaximum) {
  ASSERT_EQ(infantry_->MaxHits(), 10);
  struct Case {
    int32_t start;
    bool change;
    int32_t percent, hits;
  };
  const Case cases[] = {
      {10, false, 0, 1},   {10, false, 50, 5}, {10, false, 25, 2},  // 2.5 rounds half to even
      {10, false, 35, 4},  {4, true, 500, 10}, {4, true, -90, 1},
      {4, true, 30, 7},    {10, true, -15, 8},  // -1.5 rounds to -2
  };
  for (const Case& c : cases) {
    infantry_->Hits = c.start;
    if (c.change)
      infantry_->ChangeHitsPct(c.percent);
    else
      infantry_->SetHitsPct(c.percent);
    EXPECT_EQ(infantry_->Hits, c.hits) << c.start << " " << c.percent;
  }
  infantry_->Hits = 7;
  EXPECT_EQ(infantry_->GetHitsPct(), 70);
  infantry_->Hits = 30;
  EXPECT_EQ(infantry_->GetHitsPct(), 100);
}

TEST_F(SubUnitExperienceTest, DestroyedAtNoHitsUnlessTheModelKeepsIt) {
  struct Case {
    int32_t hits;
    bool reserved;
    bool destroyed;
  };
  const Case cases[] = {{1, false, false}, {0, false, true}, {-1, false, true},
                        {0, true, false},  {-1, true, true}, {3, true, false}};
  for (const Case& c : cases) {
    Models->Get(Infantry)->Reserved1 = c.reserved;
    infantry_->Hits = c.hits;
    EXPECT_EQ(infantry_->IsDestroyed(), c.destroyed) << c.hits << " " << c.reserved;
  }
}

// Losses in fair weather count in full, and hits and cohesion never go below 0.
TEST_F(SubUnitExperienceTest, LossesFloorAtZero) {
  struct Case {
    int32_t start, loss, left;
    bool gone;
  };
  const Case cases[] = {{10, 3, 7, false}, {3, 3, 0, true}, {3, 8, 0, true}, {5, 0, 5, false}};
  for (const Case& c : cases) {
    infantry_->Hits = c.start;
    EXPECT_EQ(infantry_->GetWeatherLossPct(true, true), 100);
    EXPECT_EQ(infantry_->ApplyHitLoss(c.loss, true, true), c.gone) << c.start << " " << c.loss;
    EXPECT_EQ(infantry_->Hits, c.left);
    infantry_->Cohesion = c.start;
    EXPECT_EQ(infantry_->ApplyCohesionLoss(c.loss, false, false), c.gone);
    EXPECT_EQ(infantry_->GetCohesion(), c.left);
  }
}

TEST_F(SubUnitExperienceTest, CohesionPercentagesAndTheCohesionRule) {
  const int32_t maximum = infantry_->MaxCohesion();
  ASSERT_EQ(maximum, 50);
  infantry_->SetCohesionPct(0);
  EXPECT_EQ(infantry_->GetCohesion(), 1);
  infantry_->SetCohesionPct(40);
  EXPECT_EQ(infantry_->GetCohesion(), 20);
  EXPECT_EQ(infantry_->GetCohesionPct(false), 40);
  infantry_->ChangeCohesionPct(200);
  EXPECT_EQ(infantry_->GetCohesion(), 50);
  infantry_->ChangeCohesionPct(-300);
  EXPECT_EQ(infantry_->GetCohesion(), 1);

  rulCohesion = false;
  EXPECT_EQ(infantry_->MaxCohesion(), 1);
  infantry_->Cohesion = 0;
  EXPECT_EQ(infantry_->GetCohesionPct(false), 100);
  infantry_->SetCohesionPct(70);
  EXPECT_EQ(infantry_->Cohesion, 0);
}

}  // namespace
}  // namespace tolk::testing
