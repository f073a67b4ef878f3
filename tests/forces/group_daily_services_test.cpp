// What the daily steps of the turn ask of stacks and elements: assaults called off before the walls or for want of cohesion, the political worth and build cost of a disbanding stack, conscript value, the day's cohesion gain, and crippled elements lost at the end of a battle round.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/assets.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "movement_world.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

class GroupDailyServicesTest : public MovementWorldTest {
 protected:
  GroupDailyServicesTest() {
    rulDiplomacyMode = 0;
    rulCohesion = true;
    // Whole percentages of a hundred points read back exactly.
    Models->Get(Infantry)->Cohesion = 100;
    Models->Get(Guns)->Cohesion = 100;
  }
  ~GroupDailyServicesTest() override { SetRandSeed(0); }

  // The titles of the faction's text messages.
  static std::vector<std::string> Titles(const TFaction& faction) {
    std::vector<std::string> titles;
    for (int32_t i = 0; faction.Events && i < faction.Events->Count(); ++i)
      titles.push_back(faction.Events->GetEvent(i)->Title);
    return titles;
  }
};

TEST_F(GroupDailyServicesTest, AnAssaultIsCalledOffBeforeUnbreachedWallsOrForWantOfCohesion) {
  struct Case {
    const char* name;
    int32_t breachRule;   // rulBreachForAssault
    int32_t fortLevel;    // the defender's fort, 0 none
    bool assaultLeader;   // the commander carries "*Assault*"
    int32_t regionUID;    // the region asked about; -1 skips the walls
    int32_t cohesionPct;  // of every element
    int32_t answer;
  };
  // The commander's offensive rating is 0: the cohesion threshold is 50.
  const Case cases[] = {
      {"walls at the rule's level", 3, 3, false, Destination, 100, 1},
      {"walls one level below the rule", 3, 2, false, Destination, 100, 0},
      {"walls above the rule", 3, 4, false, Destination, 100, 1},
      {"rule off", 0, 3, false, Destination, 100, 0},
      {"a commander who storms walls", 3, 3, true, Destination, 100, 0},
      {"the walls are not asked about", 3, 3, false, -1, 100, 0},
      {"cohesion at the threshold", 0, 0, false, Destination, 50, 0},
      {"cohesion one below", 0, 0, false, Destination, 49, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rulBreachForAssault = c.breachRule;
    Models->Get(Leader)->Attributes = c.assaultLeader ? "*Assault*" : "";
    TGroup& stack = Stack(*own_, Destination, c.name);
    ASSERT_NE(AddUnitOf(stack, LeaderDef), nullptr);
    TUnit* brigade = AddUnitOf(stack, BrigadeDef);
    ASSERT_NE(brigade, nullptr);
    for (int32_t k = 0; k < brigade->Count(); ++k) brigade->GetSubUnit(k)->SetCohesionPct(c.cohesionPct);
    ASSERT_EQ(stack.GetAvgCohesionPct(), c.cohesionPct);
    stack.SetOrder(soAssault, true, false);
    if (c.fortLevel > 0) AddStructure(*other_, Destination, FortDef, c.fortLevel);
    EXPECT_EQ(stack.CheckAssaultCallOff(c.regionUID), c.answer);
    EXPECT_EQ(stack.HasOrder(soAssault), c.answer == 0);
    other_->Regions->Fetch(Destination, true)->Structures.Clear();
    TGroup* gone = &stack;
    own_->KillGroup(gone, false);
    Refresh(Destination);
  }
  // Without the order there is nothing to call off.
  TGroup& idle = Stack(*own_, Destination, "Idle");
  ASSERT_NE(AddUnitOf(idle, BrigadeDef), nullptr);
  AddStructure(*other_, Destination, FortDef, 5);
  rulBreachForAssault = 1;
  EXPECT_EQ(idle.CheckAssaultCallOff(Destination), 0);
}

TEST_F(GroupDailyServicesTest, ThreeQuartersOfTheElementsSkippingTheAssaultCallItOff) {
  // The infantry skips: a brigade (three infantry, two guns) and one-element
  // detachments of infantry; the lone leader counts in no share.
  struct Case {
    int32_t detachments;
    int32_t answer;
  };
  const Case cases[] = {{2, 0}, {3, 3}};  // 5 of 7 skipping, then 6 of 8: exactly three quarters
  Models->Get(Infantry)->Attributes = "*SkipAssault*";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detachments);
    TGroup& stack = Stack(*own_, Destination, "Assault");
    ASSERT_NE(AddUnitOf(stack, LeaderDef), nullptr);
    ASSERT_NE(AddUnitOf(stack, BrigadeDef), nullptr);
    for (int32_t i = 0; i < c.detachments; ++i) ASSERT_NE(AddUnitOf(stack, SmallDef), nullptr);
    stack.SetOrder(soAssault, true, false);
    EXPECT_EQ(stack.CheckAssaultCallOff(-1), c.answer);
    EXPECT_EQ(stack.HasOrder(soAssault), c.answer == 0);
    TGroup* gone = &stack;
    own_->KillGroup(gone, false);
  }
}

// Ships sailing from the sea region to the sea lane pass the shore between
// them: an enemy battery there covers the passage while it is besieged in
// its fort (or under the bombard order), not once the siege is lifted.
TEST_F(GroupDailyServicesTest, ABatteryBesiegedInItsFortCoversThePassageBesideIt) {
  constexpr int32_t Shore = 2;
  FoWActivated = false;
  for (const auto& [a, b] : {std::pair{Shore, SeaLane}, std::pair{Shore, SeaRegion}, std::pair{SeaLane, SeaRegion}}) {
    RegionDefs->Get(a)->Links.AddLink(b);
    RegionDefs->Get(b)->Links.AddLink(a);
  }
  Models->Get(Guns)->Range = bmbRange;
  TGroup& fleet = Stack(*own_, SeaRegion, "Fleet");
  ASSERT_NE(AddUnitOf(fleet, SquadronDef), nullptr);
  AddStructure(*other_, Shore, FortDef, 2);
  TGroup& battery = Stack(*other_, Shore, "Battery");
  ASSERT_NE(AddUnitOf(battery, BrigadeDef), nullptr);
  battery.InStructure = 1;
  TGroup& besiegers = Stack(*own_, Shore, "Besiegers");
  ASSERT_NE(AddUnitOf(besiegers, BrigadeDef), nullptr);
  besiegers.Posture = psOffensive;
  Refresh(Shore);
  ASSERT_TRUE(battery.IsBesieged());
  ASSERT_TRUE(battery.CanBombard());
  EXPECT_TRUE(fleet.IsPassageCovered(SeaRegion, SeaLane));
  EXPECT_TRUE(fleet.IsPassageCovered(-1, SeaLane)) << "-1: from the to region";
  TGroup* lifted = &besiegers;
  own_->KillGroup(lifted, false);
  Refresh(Shore);
  ASSERT_FALSE(battery.IsBesieged());
  EXPECT_FALSE(fleet.IsPassageCovered(SeaRegion, SeaLane));
  battery.Orders.Add(soBombard);
  EXPECT_TRUE(fleet.IsPassageCovered(SeaRegion, SeaLane));
}

TEST_F(GroupDailyServicesTest, ADisbandingStackIsWorthItsPoliticalValueWithLeadersTwice) {
  struct Case {
    const char* name;
    int32_t leaderPOL, infantryPOL;
    int32_t victoryPoints, morale;
  };
  // One leader unit, and a brigade of three infantry and two guns (no value).
  const Case cases[] = {
      {"nothing of value", 0, 0, 0, 0},
      {"a leader counts twice", 3, 0, 6, 6},
      {"each infantry element once", 0, 2, 6, 6},
      {"both", 3, 2, 12, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Models->Get(Leader)->POLValue = c.leaderPOL;
    Models->Get(Infantry)->POLValue = c.infantryPOL;
    TGroup& stack = Stack(*own_, LandRegion, c.name);
    ASSERT_NE(AddUnitOf(stack, LeaderDef), nullptr);
    ASSERT_NE(AddUnitOf(stack, BrigadeDef), nullptr);
    TAssetsRec cost;
    cost.Money = 99;  // filled anew, not added to
    stack.GetDisbandPoliticalCost(cost);
    // The political value of an element is the model's, adjusted by the
    // element's seniority; the expected sums are read through it once more.
    int32_t scaledVP = 0, political = 0;
    for (int32_t i = 0; i < stack.Count(); ++i)
      for (int32_t k = 0; k < stack.GetUnit(i)->Count(); ++k) {
        TSubUnit& element = *stack.GetUnit(i)->GetSubUnit(k);
        const int32_t weight = element.IsLeader() ? 2 : 1;
        scaledVP += weight * own_->ScaleByVP(element.POLValue());
        political += weight * element.POLValue();
      }
    EXPECT_EQ(cost.VictoryPoints, scaledVP);
    EXPECT_EQ(cost.Morale, political);
    if (c.leaderPOL == 0 && c.infantryPOL == 0) {
      EXPECT_EQ(cost, TAssetsRec());
    }
    EXPECT_EQ(cost.Money, 0);
    TGroup* gone = &stack;
    own_->KillGroup(gone, false);
  }
}

TEST_F(GroupDailyServicesTest, BuildCostAndConscriptValueSumTheElementsModels) {
  Models->Get(Infantry)->Cost.Money = 10;
  Models->Get(Infantry)->Cost.Conscripts = 3;
  Models->Get(Infantry)->Cost.WarSupply = 1;
  Models->Get(Guns)->Cost.Money = 25;
  Models->Get(Guns)->Cost.Conscripts = 1;
  Models->Get(Guns)->Cost.WarSupply = 4;
  Models->Get(Guns)->Cost.Steel = 7;
  TGroup& stack = Stack(*own_, LandRegion, "Brigade");
  ASSERT_NE(AddUnitOf(stack, BrigadeDef), nullptr);  // three infantry, two guns
  TAssetsRec cost;
  cost.Morale = 5;
  stack.GetBuildCost(cost);
  EXPECT_EQ(cost.Money, 3 * 10 + 2 * 25);
  EXPECT_EQ(cost.Conscripts, 3 * 3 + 2 * 1);
  EXPECT_EQ(cost.WarSupply, 3 * 1 + 2 * 4);
  EXPECT_EQ(cost.Steel, 0) << "only money, conscripts and war supply";
  EXPECT_EQ(cost.Morale, 0);
  EXPECT_EQ(stack.GetConscriptValue(), 3 * 3 + 2 * 1);
  TGroup& empty = Stack(*own_, LandRegion, "Empty");
  EXPECT_EQ(empty.GetConscriptValue(), 0);
}

TEST_F(GroupDailyServicesTest, TheDaysCohesionGainNeedsTheCohesionRuleAndSupply) {
  struct Case {
    const char* name;
    bool cohesionRule, supplied;
    int32_t cohesionPct;
    bool gains;
  };
  const Case cases[] = {
      {"supplied, below its maximum", true, true, 50, true},
      {"cohesion rule off", false, true, 50, false},
      {"unsupplied", true, false, 50, false},
      {"at its maximum", true, true, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rulCohesion = c.cohesionRule;
    TGroup& stack = Stack(*own_, LandRegion, c.name);
    TUnit* brigade = AddUnitOf(stack, BrigadeDef);
    ASSERT_NE(brigade, nullptr);
    brigade->Supplied = c.supplied ? 1 : 0;
    TSubUnit& element = *brigade->GetSubUnit(0);
    element.SetCohesionPct(c.cohesionPct);
    const double gain = element.GetDailyCohesionGain();
    if (c.gains) {
      EXPECT_GT(gain, 0.0);
      EXPECT_DOUBLE_EQ(gain, element.GetCohesionRegain());
    } else {
      EXPECT_EQ(gain, 0.0);
    }
    TGroup* gone = &stack;
    own_->KillGroup(gone, false);
  }
}

TEST_F(GroupDailyServicesTest, ACrippledElementIsLostOnARollWithinItsChancePerTenThousand) {
  constexpr uint32_t Seed = 4242;
  SetRandSeed(Seed);
  const int32_t roll = Dice(10000);
  struct Case {
    const char* name;
    int32_t hits;    // of the first infantry element (10 at most)
    int32_t chance;  // the infantry model's loss chance per ten thousand
    bool lost;
  };
  const Case cases[] = {
      {"a roll at the chance", 2, roll, true},
      {"a roll one above the chance", 2, roll - 1, false},
      {"just above a quarter of its hits: not crippled", 3, roll, false},
      {"no chance", 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Models->Get(Infantry)->CombatDeathChance = c.chance;
    TGroup& stack = Stack(*own_, LandRegion, c.name);
    TUnit* brigade = AddUnitOf(stack, BrigadeDef);
    ASSERT_NE(brigade, nullptr);
    brigade->GetSubUnit(0)->SetHits(c.hits);
    const int32_t before = brigade->Count();
    const size_t messages = Titles(*own_).size();
    SetRandSeed(Seed);
    std::vector<int32_t> lost{-5};
    EXPECT_EQ(stack.LoseCrippledElements(lost), c.lost);
    EXPECT_EQ(brigade->Count(), before - (c.lost ? 1 : 0));
    EXPECT_EQ(lost, c.lost ? std::vector<int32_t>{Infantry} : std::vector<int32_t>{});
    const std::vector<std::string> titles = Titles(*own_);
    ASSERT_EQ(titles.size(), messages + (c.lost ? 1 : 0));
    if (c.lost) {
      EXPECT_EQ(titles.back(), "strCrippledElementLost");
    }
    // A die is drawn only for a crippled element that may be lost.
    EXPECT_EQ(GetRandSeed() != Seed, c.hits == 2 && c.chance > 0);
    TGroup* gone = &stack;
    own_->KillGroup(gone, false);
  }
}

TEST_F(GroupDailyServicesTest, AUnitLeftWithoutElementsLeavesTheStackAndLeadersAreNeverCrippled) {
  Models->Get(Infantry)->CombatDeathChance = 10000;
  Models->Get(Leader)->CombatDeathChance = 10000;
  Models->Get(Leader)->Hits = 4;
  TGroup& stack = Stack(*own_, LandRegion, "Remnant");
  TUnit* leader = AddUnitOf(stack, LeaderDef);
  TUnit* detachment = AddUnitOf(stack, SmallDef);  // one infantry element
  ASSERT_NE(leader, nullptr);
  ASSERT_NE(detachment, nullptr);
  detachment->GetSubUnit(0)->SetHits(1);
  leader->GetSubUnit(0)->SetHits(1);
  ASSERT_TRUE(leader->GetSubUnit(0)->IsLeader());
  ASSERT_EQ(stack.Count(), 2);
  std::vector<int32_t> lost;
  EXPECT_TRUE(stack.LoseCrippledElements(lost));
  EXPECT_EQ(lost, std::vector<int32_t>{Infantry});
  ASSERT_EQ(stack.Count(), 1);
  EXPECT_EQ(stack.GetUnit(0), leader);
  EXPECT_FALSE(stack.LoseCrippledElements(lost)) << "a leader worn to a quarter of its hits is not crippled";
  EXPECT_TRUE(lost.empty());
}

}  // namespace
}  // namespace tolk::testing
