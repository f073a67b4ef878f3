// Tests of the small daily steps on the demo scenario: the days route graphs are refreshed, and the day a disbanding stack goes.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/random.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "factions/faction_rule_links.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::DemoFileLines;

class DailyUpkeepTest : public testing::DemoGameTest {
 protected:
  DailyUpkeepTest() : game_(CreateGameSim()) {
    game_.DataType = DataTypeScenario;
    game_.GameFile = Mod + "Scens\\Demo.scn";
    TextLines lines = DemoFileLines("Scens\\Demo.scn");
    loaded_ = game_.UnSerialize(lines);
    DaysPerTurn = 30;
  }
  ~DailyUpkeepTest() override { faction_links::SetFactionRuleLinkOverrides(nullptr); }

  TGameSim& game_;
  bool loaded_ = false;
};

// Day 1 refreshes every faction with stacks; then only warring major
// factions, every fifth day.
TEST_F(DailyUpkeepTest, RouteGraphsAreRefreshedOnDayOneThenEveryFifthDayForWarringMajors) {
  ASSERT_TRUE(loaded_);
  // Refreshing a graph asks whether its faction is dormant: the calls count the refreshes.
  std::map<int32_t, std::vector<int32_t>> refreshed;
  faction_links::TFactionRuleLinkOverrides links;
  links.FactionIsDormant = [&](const TFaction& faction) {
    refreshed[faction.UID].push_back(game_.Host->CurrentDay);
    return false;
  };
  faction_links::SetFactionRuleLinkOverrides(&links);
  TFaction* ardenia = game_.FindFactionByTag("ARD");
  TFaction* marisca = game_.FindFactionByTag("MAR");
  ASSERT_TRUE(ardenia && marisca && ardenia->GroupCount() > 0 && marisca->GroupCount() > 0);
  for (TFaction* faction : {ardenia, marisca}) faction->GetPathFinder();  // the nodes exist
  refreshed.clear();
  struct Case {
    int32_t Mode;
    bool Major;
    std::vector<int32_t> Days;
  };
  const Case cases[] = {
      {0, true, {1, 5, 10, 15, 20, 25, 30}},  // mode 0: everybody at war
      {0, false, {1}},                         // a minor faction at war
      {1, true, {1}},                          // at peace
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Mode) + (c.Major ? " major" : " minor"));
    rulDiplomacyMode = c.Mode;
    // In mode 1 a negative relation is war: Ardenia is at peace with all.
    for (int32_t i = 0; i < game_.Factions->Count(); ++i)
      if (game_.Factions->GetFaction(i) != ardenia) ardenia->AlterRelationship(game_.Factions->GetFaction(i), 0, false);
    FactionDefs->Get(ardenia->DefUID)->IsMajor = c.Major;
    refreshed.clear();
    for (int32_t day = 1; day <= DaysPerTurn; ++day) {
      game_.Host->CurrentDay = day;
      ASSERT_TRUE(game_.Host->RebuildPathfindersNodes());
    }
    EXPECT_EQ(refreshed[ardenia->UID], c.Days);
  }
}

// A disbanding stack goes on the first day whose roll of a die of the turn's
// days is at most the day.
TEST_F(DailyUpkeepTest, ADisbandingStackGoesOnTheFirstDayItsRollAllows) {
  ASSERT_TRUE(loaded_);
  TFaction* ardenia = game_.FindFactionByTag("ARD");
  TGroup* stack = nullptr;
  for (TGroup* group : ardenia->Groups())
    if (group->GetKind() == 0 && group->Count() > 0 && group->CanUseSpecOrder(33)) stack = group;
  if (!stack) GTEST_SKIP() << "no demo stack may disband";
  const int32_t uid = stack->UID;
  stack->Orders.Add(33);
  // The days' rolls, drawn as the step draws them.
  SetRandSeed(4242);
  TRandomGenerator generator;
  generator.Seed = 4242;
  int32_t expected = -1;
  for (int32_t day = 1; day <= DaysPerTurn && expected < 0; ++day)
    if (generator.Next(DaysPerTurn) + 1 <= day) expected = day;
  ASSERT_GT(expected, 0);
  int32_t gone = -1;
  for (int32_t day = 1; day <= DaysPerTurn && gone < 0; ++day) {
    game_.Host->CurrentDay = day;
    ASSERT_TRUE(game_.Host->CheckSpecOrdersByStep());
    if (!ardenia->GetGroupByUID(uid, true)) gone = day;
  }
  EXPECT_EQ(gone, expected);
}

// A roll equal to the points succeeds; a roll plus the second threshold
// equal to the points is a major success.
TEST(AirReconOutcomeTest, RollsAgainstThePoints) {
  airReconModSecThreshold = 10;
  struct Case {
    int32_t Roll;
    int64_t Points;
    int32_t Outcome;
  };
  const Case cases[] = {{31, 30, 0}, {30, 30, 1}, {21, 30, 1}, {20, 30, 2}, {1, 30, 2}, {1, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(AirReconOutcome(c.Roll, c.Points), c.Outcome) << c.Roll << " " << c.Points;
}

// Reconnaissance acts only on its day and with the air rules: otherwise every
// level stays as it was.
TEST_F(DailyUpkeepTest, AirReconnaissanceActsOnlyOnItsDayUnderTheAirRules) {
  ASSERT_TRUE(loaded_);
  TFaction* ardenia = game_.FindFactionByTag("ARD");
  ASSERT_GT(ardenia->Regions->Count(), 0);
  TRegion* record = ardenia->Regions->Get(0);
  game_.Host->AirReconDay = 7;
  struct Case {
    int32_t Rules, Day;
    bool Reset;
  };
  for (const Case& c : {Case{0, 7, false}, Case{1, 6, false}, Case{1, 8, false}, Case{1, 7, true}}) {
    SCOPED_TRACE(std::to_string(c.Rules) + " on day " + std::to_string(c.Day));
    rulAirRules = c.Rules;
    record->AirRecoMod = 2;
    game_.Host->CurrentDay = c.Day;
    ASSERT_TRUE(game_.Host->CheckAirRecons());
    EXPECT_EQ(record->AirRecoMod, c.Reset ? 0 : 2);
  }
}

}  // namespace
}  // namespace tolk
