// The force queries of one region: unit counts by side and filter bits, opposing forces, random enemy picks and the defence values.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "forces/group.h"
#include "map/battle_world.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"

namespace tolk::testing {
namespace {

constexpr int32_t RegionForceQueriesField = 1;
constexpr int32_t RegionForceQueriesNeighbour = 2;

class RegionForceQueriesTest : public BattleWorldTest {
 protected:
  static constexpr int32_t LedRegimentDef = 3;  // one infantry with its leader

  RegionForceQueriesTest() {
    AddDef(LedRegimentDef, "Led Regiment", {{Infantry, 1}, {Leader, 1}});
    green_ = &world_.AddFaction(2, "Green", "GRN");
    green_->Allies = {0};
    red_->Allies = {2};
    world_.Player = red_;  // structures name their owner UID 0 as the player's faction
  }

  FakeFaction* green_ = nullptr;  // allied with Red, at peace with Blue
};

TEST_F(RegionForceQueriesTest, UnitCountsFollowTheSideAndTheFilterBits) {
  Stack(*red_, RegionForceQueriesField, 10, psOffensive, 2);              // two brigades
  Stack(*red_, RegionForceQueriesField, 11, psDefensive, 1, LeaderDef);  // a leader alone
  Stack(*red_, RegionForceQueriesField, 12, psDefensive, 1, LedRegimentDef);
  Stack(*green_, RegionForceQueriesField, 13, psDefensive, 1);
  Stack(*blue_, RegionForceQueriesField, 20, psPassive, 1);
  Stack(*blue_, RegionForceQueriesField, 21, psOffensive, 2);
  Stack(*blue_, RegionForceQueriesField, 22, psOffensive, 1, LeaderDef);
  Stack(*blue_, RegionForceQueriesNeighbour, 23, psOffensive, 3);  // elsewhere: never counted here

  struct Case {
    const char* name;
    int32_t side;  // 0 friendly, 1 own, 2 enemy
    int32_t kind;
    bool subUnits;
    int32_t bits;
    int32_t expected;
  } cases[] = {
      {"own units, no filter", 1, LandKind, false, 0, 4},
      {"own units without leader-only units", 1, LandKind, false, 16, 3},
      {"own sub-units", 1, LandKind, true, 0, 7},
      {"own sub-units without pure leaders: the led regiment counts its infantry only", 1, LandKind, true, 16, 5},
      {"own stacks with posture 0 only", 1, LandKind, false, 2, 2},
      {"friendly units include the ally's", 0, LandKind, false, 0, 5},
      {"friendly units, not passive, no leader-only or support", 0, LandKind, false, 49, 4},
      {"enemy units, no filter", 2, LandKind, false, 0, 4},
      {"enemy units, the common mask 49", 2, LandKind, false, 49, 2},
      {"enemy sub-units, the common mask 49", 2, LandKind, true, 49, 4},
      {"no naval enemy here", 2, NavalKind, false, 0, 0},
      {"enemies inside the structure only", 2, LandKind, false, 8, 0},
  };
  const int32_t red = red_->UID;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t got = c.side == 0   ? Commons().GetFriendlyGroupsNb(c.kind, red, c.subUnits, c.bits, RegionForceQueriesField)
                        : c.side == 1 ? Commons().GetOwnedUnitsNb(c.kind, red, c.subUnits, c.bits, RegionForceQueriesField)
                                      : Commons().GetEnemyGroupsNb(c.kind, red, c.subUnits, c.bits, RegionForceQueriesField);
    EXPECT_EQ(got, c.expected);
  }
  // The links other rules use reach the same counts.
  EXPECT_EQ(region_rule_links::EnemyCount(LandKind, red, false, 49, RegionForceQueriesField), 2);
  EXPECT_EQ(region_rule_links::FriendlyCount(LandKind, red, false, 49, RegionForceQueriesField), 4);
}

TEST_F(RegionForceQueriesTest, UnknownRegionCountsNothingAndIsReported) {
  EXPECT_EQ(Commons().GetEnemyGroupsNb(LandKind, red_->UID, false, 0, 999), 0);
  EXPECT_EQ(CountLogLinesWith({"TRegionCmns.GetEnemyGroupsNb", "Region common infos not found for region UID: 999"}), 1);
}

TEST_F(RegionForceQueriesTest, OpposingForcesNeedAnActiveStackFacingAnEnemyThatIsNotOnlyLeaders) {
  struct Case {
    const char* name;
    int32_t redPosture, redDef, bluePosture, blueDef;
    bool skipPassive;
    bool expected;
  } cases[] = {
      {"two offensive enemies", psOffensive, BrigadeDef, psOffensive, BrigadeDef, false, true},
      {"an active stack facing a passive enemy", psOffensive, BrigadeDef, psPassive, BrigadeDef, false, true},
      {"the same when passive stacks are skipped", psOffensive, BrigadeDef, psPassive, BrigadeDef, true, false},
      {"a passive stack facing a leader alone", psPassive, BrigadeDef, psOffensive, LeaderDef, false, false},
      {"both passive", psPassive, BrigadeDef, psPassive, BrigadeDef, false, false},
  };
  int32_t uid = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGroup& red = Stack(*red_, RegionForceQueriesField, uid++, c.redPosture, 1, c.redDef);
    EXPECT_FALSE(Commons().HasOpposingForces(RegionForceQueriesField, c.skipPassive));  // a single stack never opposes
    TGroup& blue = Stack(*blue_, RegionForceQueriesField, uid++, c.bluePosture, 1, c.blueDef);
    EXPECT_EQ(Commons().HasOpposingForces(RegionForceQueriesField, c.skipPassive), c.expected);
    EXPECT_EQ(region_rule_links::HasOpposingForces(RegionForceQueriesField, c.skipPassive), c.expected);
    world_.Record(*red_, RegionForceQueriesField).DetachGroup(&red, true);
    world_.Record(*blue_, RegionForceQueriesField).DetachGroup(&blue, true);
  }
  // Allies never oppose each other.
  Stack(*red_, RegionForceQueriesField, 200, psOffensive);
  Stack(*green_, RegionForceQueriesField, 201, psOffensive);
  EXPECT_FALSE(Commons().HasOpposingForces(RegionForceQueriesField, false));
}

// A crowded region, with more stacks than the query keeps at hand, answers
// by the same rules: allies never oppose, an enemy leader alone does not, and
// a passive enemy only while passive stacks count.
TEST_F(RegionForceQueriesTest, OpposingForcesInACrowdedRegion) {
  for (int32_t i = 0; i < 40; ++i) Stack(i % 2 == 0 ? *red_ : *green_, RegionForceQueriesField, 300 + i, psOffensive);
  EXPECT_FALSE(Commons().HasOpposingForces(RegionForceQueriesField, false));
  Stack(*blue_, RegionForceQueriesField, 400, psOffensive, 1, LeaderDef);
  EXPECT_FALSE(Commons().HasOpposingForces(RegionForceQueriesField, false));
  Stack(*blue_, RegionForceQueriesField, 401, psPassive, 1);
  EXPECT_TRUE(Commons().HasOpposingForces(RegionForceQueriesField, false));
  EXPECT_FALSE(Commons().HasOpposingForces(RegionForceQueriesField, true));
}

// The opposing forces' rule worked out pair of stacks by pair of stacks,
// each pair asking both its factions, as the query did before it kept the
// answers between factions: what the query must answer, and how often it
// would ask.
bool OpposingPairByPair(TRegionCmns& commons, int32_t regionUID, bool skipPassive) {
  const TRegionCmn* common = commons.Fetch(regionUID);
  if (!common) return false;
  const auto leadersOnly = [](const TGroup& g) { return g.CountLeaderOnlyUnits() == g.Count(); };
  for (int32_t a = 0; a < common->Groups->Count(); ++a) {
    const TGroup& first = *common->Groups->Get(a);
    if (first.Posture == psPassive || leadersOnly(first)) continue;
    const TFaction* firstFaction = map_links::FactionByUID(first.FactionUID, false);
    for (int32_t b = 0; b < common->Groups->Count(); ++b) {
      const TGroup& second = *common->Groups->Get(b);
      if (&second == &first || leadersOnly(second)) continue;
      if (skipPassive && second.Posture == psPassive) continue;
      const TFaction* secondFaction = map_links::FactionByUID(second.FactionUID, false);
      if ((firstFaction && map_links::FactionIsEnemyOfUID(*firstFaction, second.FactionUID)) ||
          (secondFaction && map_links::FactionIsEnemyOfUID(*secondFaction, first.FactionUID)))
        return true;
    }
  }
  return false;
}

class OpposingForcesTest : public RegionForceQueriesTest {
 protected:
  OpposingForcesTest() {
    yellow_ = &world_.AddFaction(3, "Yellow", "YLW");
    // Every question of one faction about another goes through here, counted.
    world_.Links.FactionIsEnemyOfUID = [this](const TFaction& f, int32_t other) {
      ++asked_;
      return FakeFaction::Of(f).AtWarWith.count(other) > 0;
    };
  }
  ~OpposingForcesTest() override {
    for (FakeFaction* faction : {green_, yellow_}) faction->Stacks.clear();
  }
  FakeFaction& Side(char code) { return code == 'R' ? *red_ : code == 'B' ? *blue_ : code == 'G' ? *green_ : *yellow_; }
  // A case's wars of each faction, then its stacks.
  template <typename Case>
  void PlaceAtWar(const Case& c) {
    red_->AtWarWith = c.redWars;
    blue_->AtWarWith = c.blueWars;
    green_->AtWarWith = c.greenWars;
    yellow_->AtWarWith = c.yellowWars;
    Place(c.stacks);
  }
  // Stacks from a short text: per stack its faction (R, B, G, Y) and what it
  // is: o offensive, p passive, l an offensive leader alone.
  void Place(const std::string& stacks) {
    int32_t uid = 500;
    for (size_t i = 0; i + 1 < stacks.size(); i += 3) {
      const char what = stacks[i + 1];
      Stack(Side(stacks[i]), RegionForceQueriesField, uid++, what == 'p' ? psPassive : psOffensive, 1,
            what == 'l' ? LeaderDef : BrigadeDef);
    }
  }
  FakeFaction* yellow_ = nullptr;
  int32_t asked_ = 0;
};

// Crowded regions of several factions, with wars one way only, allies, passive
// stacks and leaders alone: the query answers as the pair by pair rule does,
// whether passive stacks count or not, and asks each faction about another
// at most once.
TEST_F(OpposingForcesTest, KeptAnswersBetweenFactionsGiveThePairByPairAnswer) {
  struct Case {
    const char* name;
    std::set<int32_t> redWars, blueWars, greenWars, yellowWars;
    const char* stacks;
    bool expected, expectedSkippingPassive;
  } cases[] = {
      {"no wars: many stacks of four factions never oppose", {}, {}, {}, {},
       "Ro Ro Bo Bo Go Go Yo Yo Ro Bo Go Yo", false, false},
      {"a war of Yellow against Green found late", {}, {}, {}, {2},
       "Ro Ro Bo Bo Ro Bo Bo Ro Go Yo", true, true},
      {"a war one way, asked from the other side's stack first", {}, {}, {3}, {},
       "Yo Yo Yo Go", true, true},
      {"the only enemy is passive", {1}, {}, {}, {},
       "Ro Ro Ro Go Go Bp", true, false},
      {"the enemy's stacks are leaders alone or passive", {1}, {0}, {}, {},
       "Ro Go Ro Bl Bl Bp Go Ro", true, false},
      {"only passive stacks face the enemy: they count only while passive stacks do", {1}, {0}, {}, {},
       "Rp Rp Bo Bl Gp", true, false},
      {"enemies only among leaders alone and passive stacks", {1}, {0}, {}, {},
       "Rp Rl Bp Bl Go Yo Go Yo", false, false},
      {"a crowd of one faction with leaders alone among it, its enemy elsewhere", {1}, {}, {}, {},
       "Rl Ro Rl Rp Ro Rl", false, false},
      {"leaders alone first, the enemy's only fighting stack last", {1}, {}, {}, {},
       "Rl Rl Ro Bl Ro Bp Bo", true, true},
      {"allies' answers kept first, then a leaders-alone enemy and a fighting one", {}, {2}, {}, {},
       "Ro Ro Bo Bo Rl Gl Bo Go", true, true},
      {"a faction at war with itself opposes its own stacks", {}, {}, {}, {3},
       "Go Yo Ro Yo Bo", true, true},
      {"a faction at war with itself alone in a crowd of its own", {}, {}, {}, {3},
       "Go Go Go Yo Gp", false, false},
      {"more stacks than kept at hand, the war at the end", {}, {}, {}, {1},
       "Ro Go Bo Ro Go Bo Ro Go Bo Ro Go Bo Ro Go Bo Ro Go Bo Ro Go Bo Ro Go Bo Ro Go Bo Ro Go Bo "
       "Ro Go Bo Ro Go Bo Yo", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceAtWar(c);
    const bool skips[] = {false, true};
    for (const bool skipPassive : skips) {
      SCOPED_TRACE(skipPassive ? "passive stacks skipped" : "passive stacks count");
      asked_ = 0;
      const bool got = Commons().HasOpposingForces(RegionForceQueriesField, skipPassive);
      const int32_t askedKept = asked_;
      asked_ = 0;
      EXPECT_EQ(got, OpposingPairByPair(Commons(), RegionForceQueriesField, skipPassive));
      EXPECT_EQ(got, skipPassive ? c.expectedSkippingPassive : c.expected);
      EXPECT_LE(askedKept, 4 * 4);  // four factions: at most one question for each ordered pair
      EXPECT_LE(askedKept, asked_);
    }
    for (FakeFaction* faction : {red_, blue_, green_, yellow_}) {
      for (auto& stack : faction->Stacks) world_.Record(*faction, RegionForceQueriesField).DetachGroup(stack.get(), true);
      faction->Stacks.clear();
    }
  }
}

// Regions drawn at random, many of them: the kept answers never change what
// the pair by pair rule answers.
TEST_F(OpposingForcesTest, RandomRegionsAnswerAsPairByPair) {
  SetRandSeed(777);
  const char factions[] = {'R', 'B', 'G', 'Y'};
  const char kinds[] = {'o', 'o', 'o', 'p', 'l'};
  for (int32_t round = 0; round < 300; ++round) {
    for (FakeFaction* faction : {red_, blue_, green_, yellow_}) {
      faction->AtWarWith.clear();
      for (int32_t other = 0; other < 4; ++other)
        if (Dice(100) <= 8) faction->AtWarWith.insert(other);
    }
    std::string stacks;
    const int32_t count = 2 + Dice(40);
    for (int32_t i = 0; i < count; ++i) {
      stacks += factions[Dice(4) - 1];
      stacks += kinds[Dice(5) - 1];
      stacks += ' ';
    }
    Place(stacks);
    for (const bool skipPassive : {false, true})
      EXPECT_EQ(Commons().HasOpposingForces(RegionForceQueriesField, skipPassive),
                OpposingPairByPair(Commons(), RegionForceQueriesField, skipPassive))
          << stacks << (skipPassive ? " skipping passive" : "");
    for (FakeFaction* faction : {red_, blue_, green_, yellow_}) {
      for (auto& stack : faction->Stacks) world_.Record(*faction, RegionForceQueriesField).DetachGroup(stack.get(), true);
      faction->Stacks.clear();
    }
  }
}

// An answer whose working out writes a log line is not kept: every pair that
// asks it writes its line again, as many lines as the pair by pair rule writes.
TEST_F(OpposingForcesTest, AnAnswerThatWritesALogLineIsAskedByEveryPair) {
  world_.Links.FactionIsEnemyOfUID = [](const TFaction& f, int32_t other) {
    if (other == 3) WriteLog({"OpposingForcesTest", "asked about Yellow"}, LogError);
    return FakeFaction::Of(f).AtWarWith.count(other) > 0;
  };
  red_->AtWarWith = {};
  blue_->AtWarWith = {};
  Place("Ro Ro Bo Yo Yo Go Ro Bo");
  const int before = CountLogLinesWith({"OpposingForcesTest", "asked about Yellow"});
  EXPECT_FALSE(Commons().HasOpposingForces(RegionForceQueriesField, false));
  const int kept = CountLogLinesWith({"OpposingForcesTest", "asked about Yellow"}) - before;
  EXPECT_FALSE(OpposingPairByPair(Commons(), RegionForceQueriesField, false));
  const int pairByPair = CountLogLinesWith({"OpposingForcesTest", "asked about Yellow"}) - before - kept;
  EXPECT_GT(kept, 4 * 4);  // more lines than one for each ordered pair of factions
  EXPECT_EQ(kept, pairByPair);
}

// The enemy power of a crowded region sums the power of the stacks whose faction
// is an enemy, each faction asked once; a faction's answer that writes a log
// line is asked again by each of its stacks.
TEST_F(OpposingForcesTest, EnemyPowerAsksEachFactionOnce) {
  struct Case {
    const char* name;
    std::set<int32_t> redWars, blueWars, greenWars, yellowWars;
    const char* stacks;
    int32_t enemyStacksOfRed;
  } cases[] = {
      {"no enemy", {}, {}, {}, {}, "Ro Bo Go Yo Bo Go Yo Ro", 0},
      {"Blue's and Yellow's stacks are enemies, passive or not", {}, {0}, {}, {0},
       "Ro Bo Go Yo Bp Go Yo Ro Bo Yp", 6},
      {"a war of Red's own does not make Green an enemy of Red", {2}, {}, {}, {0}, "Go Go Yo Go Ro Yo", 2},
      {"more factions than stacks of each", {}, {0}, {0}, {0}, "Bo Go Yo Ro", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceAtWar(c);
    int64_t expected = 0;
    int32_t enemyStacks = 0;
    const TRegionCmn* common = Commons().Fetch(RegionForceQueriesField);
    ASSERT_NE(common, nullptr);
    for (int32_t g = 0; g < common->Groups->Count(); ++g) {
      const TGroup& group = *common->Groups->Get(g);
      if (!Side(group.FactionUID == 0 ? 'R' : group.FactionUID == 1 ? 'B' : group.FactionUID == 2 ? 'G' : 'Y')
               .AtWarWith.count(red_->UID))
        continue;
      expected += group.GetPower();
      ++enemyStacks;
    }
    EXPECT_EQ(enemyStacks, c.enemyStacksOfRed);
    asked_ = 0;
    EXPECT_EQ(Commons().GetEnemyPower(red_->AsFaction(), RegionForceQueriesField, false, false, -1), expected);
    EXPECT_LE(asked_, 4);  // one question for each faction with a stack here
    for (FakeFaction* faction : {red_, blue_, green_, yellow_}) {
      for (auto& stack : faction->Stacks) world_.Record(*faction, RegionForceQueriesField).DetachGroup(stack.get(), true);
      faction->Stacks.clear();
    }
  }
  // Answers that write a line: one line for every Blue stack, as when each stack asked.
  world_.Links.FactionIsEnemyOfUID = [](const TFaction& f, int32_t other) {
    if (FakeFaction::Of(f).UID == 1) WriteLog({"OpposingForcesTest", "Blue asked"}, LogError);
    return FakeFaction::Of(f).AtWarWith.count(other) > 0;
  };
  blue_->AtWarWith = {0};
  Place("Bo Go Bo Bp Yo Bo");
  const int before = CountLogLinesWith({"OpposingForcesTest", "Blue asked"});
  EXPECT_GT(Commons().GetEnemyPower(red_->AsFaction(), RegionForceQueriesField, false, false, -1), 0);
  EXPECT_EQ(CountLogLinesWith({"OpposingForcesTest", "Blue asked"}) - before, 4);
}

// The allied power of a crowded region sums the power of Red's own stacks and
// of its allies' stacks, each faction asked once; a faction's answer that
// writes a log line is asked again by each of its stacks.
TEST_F(OpposingForcesTest, AlliedPowerAsksEachFactionOnce) {
  world_.Links.FactionIsAlliedWithUID = [this](const TFaction& f, int32_t other) {
    ++asked_;
    const FakeFaction& faction = FakeFaction::Of(f);
    if (faction.UID == 1) WriteLog({"OpposingForcesTest", "Blue asked about allies"}, LogError);
    return faction.UID == other || faction.Allies.count(other) > 0;
  };
  struct Case {
    const char* name;
    std::set<int32_t> greenAllies, yellowAllies;
    const char* stacks;
    int32_t alliedStacksOfRed;
    int32_t questionsAtMost;  // Blue's answers write a line: each Blue stack asks
  } cases[] = {
      {"Red alone counts its own stacks", {}, {}, "Ro Go Ro Yo Rp", 3, 3},
      {"Green's stacks count, Yellow's not", {0}, {}, "Go Yo Go Ro Yo Gp", 4, 3},
      {"an alliance of Red's own elsewhere does not count", {}, {2}, "Yo Go Yo Ro", 1, 3},
      {"Blue asked by every stack of its own", {0}, {0}, "Bo Go Bo Yo Bp Ro", 3, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    green_->Allies = c.greenAllies;
    yellow_->Allies = c.yellowAllies;
    Place(c.stacks);
    int64_t expected = 0;
    int32_t alliedStacks = 0;
    const TRegionCmn* common = Commons().Fetch(RegionForceQueriesField);
    ASSERT_NE(common, nullptr);
    for (int32_t g = 0; g < common->Groups->Count(); ++g) {
      const TGroup& group = *common->Groups->Get(g);
      const FakeFaction& owner = Side(group.FactionUID == 0   ? 'R'
                                      : group.FactionUID == 1 ? 'B'
                                      : group.FactionUID == 2 ? 'G'
                                                              : 'Y');
      if (owner.UID != red_->UID && !owner.Allies.count(red_->UID)) continue;
      expected += group.GetPower();
      ++alliedStacks;
    }
    EXPECT_EQ(alliedStacks, c.alliedStacksOfRed);
    asked_ = 0;
    const int before = CountLogLinesWith({"OpposingForcesTest", "Blue asked about allies"});
    EXPECT_EQ(Commons().GetAlliedPower(red_->AsFaction(), RegionForceQueriesField, -1), expected);
    EXPECT_LE(asked_, c.questionsAtMost);
    const int blueStacks = static_cast<int>(blue_->Stacks.size());
    EXPECT_EQ(CountLogLinesWith({"OpposingForcesTest", "Blue asked about allies"}) - before, blueStacks);
    for (FakeFaction* faction : {red_, blue_, green_, yellow_}) {
      for (auto& stack : faction->Stacks) world_.Record(*faction, RegionForceQueriesField).DetachGroup(stack.get(), true);
      faction->Stacks.clear();
    }
  }
}

TEST_F(RegionForceQueriesTest, PickEnemyGroupDrawsOnlyEnemyStacksOfTheKindWeightedByTheirUnits) {
  EXPECT_EQ(Commons().PickEnemyGroup(red_->UID, RegionForceQueriesField, LandKind), nullptr);
  Stack(*red_, RegionForceQueriesField, 10, psOffensive);
  Stack(*green_, RegionForceQueriesField, 11, psOffensive);
  EXPECT_EQ(Commons().PickEnemyGroup(red_->UID, RegionForceQueriesField, LandKind), nullptr);
  TGroup& big = Stack(*blue_, RegionForceQueriesField, 20, psOffensive, 3);
  TGroup& leader = Stack(*blue_, RegionForceQueriesField, 21, psOffensive, 1, LeaderDef);
  int32_t bigPicks = 0, leaderPicks = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    SetRandSeed(seed);
    const TGroup* picked = Commons().PickEnemyGroup(red_->UID, RegionForceQueriesField, LandKind);
    ASSERT_TRUE(picked == &big || picked == &leader);
    (picked == &big ? bigPicks : leaderPicks) += 1;
  }
  // Three units against a weight of at least one: about three to one.
  EXPECT_GT(bigPicks, 2 * leaderPicks);
  EXPECT_GT(leaderPicks, 0);
  EXPECT_EQ(Commons().PickEnemyGroup(red_->UID, RegionForceQueriesField, NavalKind), nullptr);
}

TEST_F(RegionForceQueriesTest, CountGroupsFiltersByRelationPlacementAndBits) {
  Stack(*red_, RegionForceQueriesField, 10, psOffensive);
  Stack(*red_, RegionForceQueriesField, 11, psDefensive).InStructure = 1;  // inside the structure
  Stack(*blue_, RegionForceQueriesField, 20, psPassive, 2);
  Stack(*blue_, RegionForceQueriesField, 21, psOffensive, 1, LeaderDef);
  Stack(*green_, RegionForceQueriesField, 22, psDefensive);
  TFaction* red = red_->AsFaction();
  struct Case {
    const char* name;
    int32_t bits, placement, relation, expected;
  } cases[] = {
      {"every faction", 0, 0, 4, 5},
      {"the faction itself", 0, 0, 0, 2},
      {"allied, itself included", 0, 0, 1, 3},
      {"enemies", 0, 0, 3, 2},
      {"enemies that are not only leaders", 16, 0, 3, 1},
      {"passive enemies only", 1, 0, 3, 1},
      {"own stacks inside the structure", 0, 1, 0, 1},
      {"own stacks outside it", 0, 2, 0, 1},
      {"neutral stacks: none", 0, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Commons().CountGroups(-1, red, false, c.bits, c.placement, c.relation, RegionForceQueriesField), c.expected);
  }
  EXPECT_EQ(Commons().CountGroups(-1, red, true, 0, 0, 3, RegionForceQueriesField), 5);  // sub-units: 2 x 2 infantry + 1 leader
  EXPECT_EQ(Commons().CountGroupsOfKind(LandKind, RegionForceQueriesField), 5);
  EXPECT_EQ(Commons().CountGroupsOfKind(NavalKind, RegionForceQueriesField), 0);
}

TEST_F(RegionForceQueriesTest, EngagedFactionsFamiliesAndEarlierEngagements) {
  TGroup& red = Stack(*red_, RegionForceQueriesField, 10, psOffensive, 2);
  TGroup& blue = Stack(*blue_, RegionForceQueriesField, 20, psOffensive, 1);
  TGroup& blueLeader = Stack(*blue_, RegionForceQueriesField, 21, psDefensive, 1, LeaderDef);
  Stack(*green_, RegionForceQueriesField, 22, psDefensive, 1);
  std::vector<TFaction*> engaged;
  Commons().GetFactionsWithGroupsList(RegionForceQueriesField, engaged);
  EXPECT_TRUE(engaged.empty());
  blue.TargetFactionUID = red_->UID;
  red.TargetFactionUID = blue_->UID;
  Commons().GetFactionsWithGroupsList(RegionForceQueriesField, engaged);
  EXPECT_EQ(engaged, (std::vector<TFaction*>{red_->AsFaction(), blue_->AsFaction()}));

  TCodeSet infantry, leaders, every;
  infantry.set(21);
  leaders.set(FamilyLeader);
  every.set(255);
  TFaction* r = red_->AsFaction();
  EXPECT_EQ(Commons().CountSubUnitsOfFamilies(infantry, RegionForceQueriesField, 3, r), 2);  // the enemy brigade's two infantry
  EXPECT_EQ(Commons().CountSubUnitsOfFamilies(leaders, RegionForceQueriesField, 3, r), 1);
  EXPECT_EQ(Commons().CountSubUnitsOfFamilies(every, RegionForceQueriesField, 1, r), 4 + 2);  // Red's and its ally's

  blue.LastTargetFactionUID = -1;
  blueLeader.LastTargetFactionUID = red_->UID;
  EXPECT_EQ(Commons().CountGroupsSeen(-1, r, false, false, false, 0, 3, RegionForceQueriesField), 2);
  EXPECT_EQ(Commons().CountGroupsSeen(-1, r, true, false, false, 0, 3, RegionForceQueriesField), 1);
}

TEST_F(RegionForceQueriesTest, DefenceValuesStartFromAFortWeighedByItsOwnersAlliedControl) {
  world_.AddStructure(*red_, RegionForceQueriesField, FortDef, 2);
  world_.Record(*red_, RegionForceQueriesField).SetControl(40);
  Commons().Update(RegionForceQueriesField, RegionUpdateStructures);
  EXPECT_EQ(world_.Record(*red_, RegionForceQueriesField).GetAlliedControl(), 40);
  // 2 x 40, then the control share Round(40 x 33 / 100) = 13 is added.
  EXPECT_EQ(Commons().GetAlliedDefenceValue(red_->UID, RegionForceQueriesField), 93);
  EXPECT_EQ(Commons().GetAlliedDefenceValue(green_->UID, RegionForceQueriesField), 93);  // the ally's fort defends Green too
  EXPECT_EQ(Commons().GetEnemyDefenceValue(blue_->UID, RegionForceQueriesField), 93);
  EXPECT_EQ(Commons().GetEnemyDefenceValue(red_->UID, RegionForceQueriesField), 0);
  // An ally's control adds to the fort's weight.
  world_.Record(*green_, RegionForceQueriesField).SetControl(20);
  Commons().Update(RegionForceQueriesField, RegionUpdateStructures);
  EXPECT_EQ(world_.Record(*red_, RegionForceQueriesField).GetAlliedControl(), 60);
  EXPECT_EQ(Commons().GetAlliedDefenceValue(red_->UID, RegionForceQueriesField), 2 * 60 + 20);
}

TEST_F(RegionForceQueriesTest, FactionsPresentAreListedAsTextAndTheFirstOfEqualStrengthWins) {
  constexpr int32_t Far = 3;
  FakeFaction& ochre = world_.AddFaction(3, "Ochre", "OCH");
  FakeFaction& teal = world_.AddFaction(12, "Teal", "TEA");
  Stack(ochre, Far, 30, psOffensive, 1);
  Stack(teal, Far, 31, psOffensive, 1);
  TIntList present;
  Commons().GetFactionWithUnitsList(LandKind, Far, true, false, present);
  ASSERT_EQ(present.Count(), 2);
  EXPECT_EQ(present.Get(0), 12);
  EXPECT_EQ(present.Get(1), 3);
  // Equal strength: the first as text wins.
  EXPECT_EQ(Commons().GetStrongestFaction(LandKind, Far, false, nullptr), teal.AsFaction());
  // Only the enemies of a given faction take part.
  ochre.AtWarWith = {12};
  EXPECT_EQ(Commons().GetStrongestFaction(LandKind, Far, false, ochre.AsFaction()), teal.AsFaction());
  EXPECT_EQ(Commons().GetStrongestFaction(LandKind, Far, false, teal.AsFaction()), nullptr);
}

TEST_F(RegionForceQueriesTest, AreaQueriesWalkTheListedRegionsOnly) {
  TGroup& strong = Stack(*blue_, RegionForceQueriesField, 20, psOffensive, 3);
  TGroup& weak = Stack(*blue_, RegionForceQueriesNeighbour, 21, psOffensive, 1);
  Stack(*blue_, 3, 22, psOffensive, 2);               // not listed
  Stack(*blue_, RegionForceQueriesField, 23, psOffensive, 1, SquadronDef);  // a fleet in port
  Stack(*red_, RegionForceQueriesField, 10, psOffensive, 1);
  Stack(*red_, RegionForceQueriesField, 11, psDefensive, 1, LeaderDef);
  TIntList regions;
  regions.Add(RegionForceQueriesField);
  regions.Add(RegionForceQueriesNeighbour);
  ASSERT_GT(strong.GetPower(), weak.GetPower());

  std::vector<TGroup*> out;
  EXPECT_EQ(Commons().GetMostPowEnemyGroupSeen(&out, 5, nullptr, false, LandKind, red_->AsFaction(), regions), &strong);
  EXPECT_EQ(out, (std::vector<TGroup*>{&strong, &weak}));
  EXPECT_EQ(Commons().GetMostPowEnemyGroupSeen(&out, 0, nullptr, false, LandKind, red_->AsFaction(), regions), &strong);
  EXPECT_TRUE(out.empty());
  const std::vector<TGroup*> exclusion = {&strong};
  EXPECT_EQ(Commons().GetMostPowEnemyGroupSeen(&out, 1, &exclusion, false, LandKind, red_->AsFaction(), regions), &weak);
  // The fleet in port is never counted, whatever kind is asked.
  EXPECT_EQ(Commons().GetMostPowEnemyGroupSeen(nullptr, 1, nullptr, false, NavalKind, red_->AsFaction(), regions),
            nullptr);
  EXPECT_EQ(Commons().GetMostPowEnemyGroupSeen(&out, 3, nullptr, false, LandKind, red_->AsFaction(), TIntList()),
            nullptr);
  EXPECT_TRUE(out.empty());

  EXPECT_EQ(Commons().GetNumOfEnemyGroupsInArea(regions, red_->UID, false, LandKind), 2);
  EXPECT_EQ(Commons().GetNumOfOwnedGroupsInArea(regions, red_->UID, false, LandKind), 2);
  EXPECT_EQ(Commons().GetNumOfOwnedGroupsInArea(regions, red_->UID, true, LandKind), 1);  // the leader alone is no combat stack
  // The faction's own stacks come from its own records.
  std::vector<TGroup*> own;
  TGroup* best = Commons().GetMostPowOwnedGroup(&own, 5, nullptr, false, LandKind, red_->AsFaction(), regions);
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(best, own[0]);
  EXPECT_EQ(best->FactionUID, red_->UID);
  const std::vector<TGroup*> both = own;
  EXPECT_EQ(Commons().GetMostPowOwnedGroup(&own, 5, &both, false, LandKind, red_->AsFaction(), regions), nullptr);
  std::vector<TGroup*> around;
  Commons().GetGroupsAroundRegion(around, RegionForceQueriesField, true, LandKind, 1);
  EXPECT_EQ(around.size(), 4u);  // the field and its neighbours: not region 3, not the fleet
}

}  // namespace
}  // namespace tolk::testing
