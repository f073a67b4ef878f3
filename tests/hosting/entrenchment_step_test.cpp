// Tests of the end-of-turn entrenchment budget on the demo scenario: upkeep and price of levels, the sheltered
// cap, the level of the open class, the rule switch and the decay of pools left behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/random.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/weather.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::DemoFileLines;

constexpr int32_t TrenchArdBattalion = 5;

class EntrenchmentStepTest : public testing::DemoGameTest {
 protected:
  EntrenchmentStepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    ardenia_ = game_.FindFactionByTag("ARD");
    region_ = testing::FirstEmptyLandRegion(game_);
    rulNewTrench = true;
    // No decay: the pools the stacks meet are the ones the test sets.
    trePctDecayClear = trePctDecayMud = trePctDecaySnow = trePctDecayFrozen = trePctDecayBlizzard = 0;
  }
  ~EntrenchmentStepTest() override { rulNewTrench = false; }

  TGroup* Stack(int32_t level, bool sheltered) {
    TGroup* stack = ardenia_->CreateUnitInRegion(region_, TrenchArdBattalion, false, false);
    stack->Posture = 0;
    stack->InStructure = sheltered ? 1 : 0;
    stack->Entrenchment = level;
    game_.RegionCmns->Update(region_, 4 | 16);
    return stack;
  }

  TRegion& Record() { return *ardenia_->Regions->Fetch(region_, true); }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  int32_t region_ = -1;
};

// The demo battalions bring no points of their own, so the pools the
// stacks meet are the ones the test sets.
TEST_F(EntrenchmentStepTest, AnOpenStackPaysItsUpkeepThenBuysTheNextLevel) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  struct Case {
    int32_t level;
    int32_t poolHits, poolExtra;  // pool = poolHits x total hits + poolExtra
    int32_t levelAfter;
    int32_t leftHits, leftExtra;
  };
  const std::vector<Case> cases = {
      {0, 2, 0, 1, 0, 0},    // level 0 keeps for nothing; the first level costs hits x 2
      {0, 2, -1, 0, 2, -1},  // one point short
      {1, 5, 0, 2, 0, 0},    // upkeep hits x 1, then the second level costs hits x 4
      {1, 5, -1, 1, 4, -1},  // upkeep paid, the next level one point short
      {1, 1, -1, 0, 1, -1},  // upkeep unpaid: a level lost, the pool left as it is
      {2, 3, 0, 2, 0, 0},    // upkeep of level 2 is hits x 3
      {2, 3, -1, 1, 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level * 100 + c.poolHits * 10 + c.poolExtra);
    TGroup* stack = Stack(c.level, false);
    ASSERT_EQ(stack->GetEntrenchWork(), 0);
    const int32_t hits = stack->GetTotalHits(false);
    ASSERT_GT(hits, 0);
    Record().SetEntrenchPts(c.poolHits * hits + c.poolExtra);
    Record().SetEntrenchPtsStruct(0);
    SetRandSeed(7);
    ASSERT_TRUE(game_.Host->UpdateEntrenchments());
    EXPECT_EQ(stack->Entrenchment, c.levelAfter);
    EXPECT_EQ(Record().EntrenchPts, c.leftHits * hits + c.leftExtra);
    TGroup* gone = stack;
    ardenia_->KillGroup(gone, false);
    game_.RegionCmns->Update(region_, 4 | 16);
  }
}

TEST_F(EntrenchmentStepTest, AShelteredStackPaysFromTheStructurePoolAndStopsAtLevelOne) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  TGroup* first = Stack(0, true);
  const int32_t hits = first->GetTotalHits(false);
  Record().SetEntrenchPts(0);
  Record().SetEntrenchPtsStruct(100 * hits);
  ASSERT_TRUE(game_.Host->UpdateEntrenchments());
  EXPECT_EQ(first->Entrenchment, 1);
  EXPECT_EQ(Record().EntrenchPtsStruct, 98 * hits);
  for (int32_t turn = 0; turn < 3; ++turn) ASSERT_TRUE(game_.Host->UpdateEntrenchments());
  EXPECT_EQ(first->Entrenchment, 1);
  EXPECT_EQ(Record().EntrenchPtsStruct, 95 * hits);  // only the upkeep of level 1, three times
  EXPECT_EQ(Record().EntrenchPts, 0);
}

TEST_F(EntrenchmentStepTest, OnlyAStackBelowTheHighestOpenLevelRisesUnlessAllStandLevel) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  std::vector<TGroup*> stacks = {Stack(2, false), Stack(2, false), Stack(1, false)};
  const int32_t hits = stacks[0]->GetTotalHits(false);
  Record().SetEntrenchPts(1000 * hits);
  ASSERT_TRUE(game_.Host->UpdateEntrenchments());
  for (TGroup* stack : stacks) EXPECT_EQ(stack->Entrenchment, 2);
  ASSERT_TRUE(game_.Host->UpdateEntrenchments());
  for (TGroup* stack : stacks) EXPECT_EQ(stack->Entrenchment, 3);
}

TEST_F(EntrenchmentStepTest, WithTheRuleOffNothingChangesAndNothingIsLogged) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  rulNewTrench = false;
  TGroup* stack = Stack(0, false);
  Record().SetEntrenchPts(2 * stack->GetTotalHits(false));
  const int32_t before = Record().EntrenchPts;
  const int32_t lines = testing::CountLogLines("UpdateEntrenchments");
  ASSERT_TRUE(game_.Host->UpdateEntrenchments());
  EXPECT_EQ(stack->Entrenchment, 0);
  EXPECT_EQ(Record().EntrenchPts, before);
  EXPECT_EQ(testing::CountLogLines("UpdateEntrenchments"), lines);
}

// A record without stacks wears away whichever pool holds points: one whose
// open pool is spent would otherwise keep its sheltered points for ever.
TEST_F(EntrenchmentStepTest, AnEmptyRecordDecaysEitherPool) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  trePctDecayClear = trePctDecayMud = trePctDecaySnow = trePctDecayFrozen = trePctDecayBlizzard = 10;
  Record().SetEntrenchPts(0);
  Record().SetEntrenchPtsStruct(100);
  ASSERT_TRUE(game_.Host->UpdateEntrenchments());
  EXPECT_EQ(Record().EntrenchPtsStruct, 90);
  EXPECT_EQ(Record().EntrenchPts, 0);
  Record().SetEntrenchPts(50);
  Record().SetEntrenchPtsStruct(0);
  ASSERT_TRUE(game_.Host->UpdateEntrenchments());
  EXPECT_EQ(Record().EntrenchPts, 45);
}

// With the default settings, pools lose a tenth in mud and a twentieth in
// any other weather.
TEST_F(EntrenchmentStepTest, PoolsDecayFasterInMud) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  trePctDecayClear = 5;
  trePctDecayMud = 10;
  trePctDecaySnow = trePctDecayFrozen = trePctDecayBlizzard = 5;
  struct Case {
    int32_t weather;
    int32_t left;
  };
  for (const Case c : {Case{0, 95}, Case{1, 90}, Case{2, 95}, Case{4, 95}}) {
    SCOPED_TRACE(c.weather);
    game_.Weather->SetWeather(region_, c.weather);
    Record().SetEntrenchPts(100);
    Record().SetEntrenchPtsStruct(100);
    ASSERT_TRUE(game_.Host->UpdateEntrenchments());
    EXPECT_EQ(Record().EntrenchPts, c.left);
    EXPECT_EQ(Record().EntrenchPtsStruct, c.left);
  }
}

}  // namespace
}  // namespace tolk
