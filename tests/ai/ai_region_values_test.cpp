// The computer opponent's region values on the demo world: worth, threat map, force need and pick values.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ai/ai_values_fixture.h"
#include "core/dates.h"
#include "core/rounding.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "map/region_common.h"

namespace tolk::testing {

namespace {
// Demo regions: Ardenia holds 1, 2, 3, 8, 9, 15, 16, 17, 22 and 23 (8 its capital); Volskaya 4 to 6, 10 to 13 and
// 18 to 20; Marisca, at peace with Ardenia, 24 to 27, 31 to 33 and 41. 0 and 7 are sea.
constexpr int32_t ArdCapital = 8;
constexpr int32_t ArdQuiet = 2;     // no stacks, no structures
constexpr int32_t VolQuiet = 6;     // no stacks, no structures
}  // namespace

// A blocked region is worth nothing to anyone and is never picked; an open one is, and the faction's own region
// is worth the same to its owner.
TEST_F(AIValuesTest, ABlockedRegionHasNoValueAndNoPick) {
  struct Case {
    int32_t blockState;
    bool blocked;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
    SCOPED_TRACE(c.blockState);
    ResetRecords(*Ard);
    Game.RegionCmns->Get(ArdCapital)->BlockState = c.blockState;
    TArea& front = AddTheatre(*Ard, {ArdCapital, ArdQuiet});
    double s = -1, o = -1;
    ASSERT_TRUE(Engine->CalcLandRegionValues(front, *Ard, Rec(*Ard, ArdCapital), s, o));
    ASSERT_TRUE(Engine->PrepareLandTheater(*Ard, front));
    if (c.blocked) {
      EXPECT_EQ(s, 0);
      EXPECT_EQ(o, 0);
      EXPECT_EQ(Rec(*Ard, ArdCapital).AISelfVal, 0);
      EXPECT_EQ(Rec(*Ard, ArdCapital).PickValue, 0);
    } else {
      EXPECT_GT(s, 1);
      EXPECT_EQ(o, s);
      EXPECT_EQ(Rec(*Ard, ArdCapital).AIOwnVal, Rec(*Ard, ArdCapital).AISelfVal);
    }
    Ard->AIAreas.clear();
  }
}

// The guide's local interest scales the faction's value of a region; the value never falls below 1.
TEST_F(AIValuesTest, LocalInterestScalesTheSelfValueButLeavesAtLeastOne) {
  TArea& front = AddTheatre(*Ard, {ArdCapital});
  double plain = 0, o = 0;
  ASSERT_TRUE(Engine->CalcLandRegionValues(front, *Ard, Rec(*Ard, ArdCapital), plain, o));
  ASSERT_GT(plain, 10);
  struct Case {
    int32_t interest;
    double expected;
  };
  // The interest scales the value before it is rounded, so a scaled value may differ by 1 from the rounded one.
  for (const Case c : {Case{200, plain * 2}, Case{50, plain / 2}, Case{0, 1}, Case{100, plain}}) {
    SCOPED_TRACE(c.interest);
    Ard->AIGuide.LocalInterest.SetValue(ArdCapital, c.interest, false, false);
    double s = 0;
    ASSERT_TRUE(Engine->CalcLandRegionValues(front, *Ard, Rec(*Ard, ArdCapital), s, o));
    EXPECT_NEAR(s, c.expected, 1.0);
    EXPECT_EQ(s, std::floor(s));
  }
}

// A stronger theatre covets the enemy's regions more: the value of an enemy region grows with the ratio.
TEST_F(AIValuesTest, AStrongerTheatreValuesTheEnemyRegionMore) {
  TArea& front = AddTheatre(*Ard, {VolQuiet});
  std::vector<double> values;
  for (double ratio : {0.5, 1.0, 3.0}) {
    front.LandCoreRatio = ratio;
    double s = 0, o = 0;
    ASSERT_TRUE(Engine->CalcLandRegionValues(front, *Ard, Rec(*Ard, VolQuiet), s, o));
    values.push_back(s);
  }
  EXPECT_LT(values[0], values[1]);
  EXPECT_LT(values[1], values[2]);
}

// The enemy stacks in a region make its presence; friendly and own stacks do not count, and at full peace there is
// none. The base threat is half the presence.
TEST_F(AIValuesTest, EnemyPresenceCountsOnlyEnemiesAndHalfOfItIsTheBaseThreat) {
  const int32_t presence = Engine->CalcEnemyPresence(*Ard, Rec(*Ard, Montbrume));
  EXPECT_GT(presence, 0);
  EXPECT_EQ(Engine->CalcEnemyPresence(*Ard, Rec(*Ard, 1)), 0);  // only Ardenian stacks there
  // Marisca is at peace with Ardenia: the Ardenian stack there is not counted, the Volskayan one is.
  EXPECT_EQ(Engine->CalcEnemyPresence(*Mar, Rec(*Mar, Montbrume)), presence);
  Engine->CalcBaseThreat(*Ard);
  EXPECT_EQ(Rec(*Ard, Montbrume).BaseThreat, RoundHalfEven(presence * 50 / 100.0));
  EXPECT_EQ(Rec(*Ard, 1).BaseThreat, 0);
  Engine->FullPeace = true;
  EXPECT_EQ(Engine->CalcEnemyPresence(*Ard, Rec(*Ard, Montbrume)), 0);
  Engine->CalcBaseThreat(*Ard);
  EXPECT_EQ(Rec(*Ard, Montbrume).BaseThreat, 0);
}

// The threat spreads over land to the neighbours and beyond, never onto the sea; at full peace nothing spreads.
TEST_F(AIValuesTest, ThreatSpreadsOverLandOnly) {
  Rec(*Ard, 1).BaseThreat = 1000;
  Engine->CalcThreatMap(*Ard, TDoubleList());
  EXPECT_GT(Rec(*Ard, 1).AIThreat, 1000);  // it comes back from the neighbours
  EXPECT_GE(Rec(*Ard, 2).AIThreat, 400);   // a neighbour gets 40 % in the first round
  EXPECT_GT(Rec(*Ard, 3).AIThreat, 0);     // two steps away
  EXPECT_EQ(Rec(*Ard, 7).AIThreat, 0);     // sea
  EXPECT_EQ(Rec(*Ard, 0).AIThreat, 0);     // sea
  Engine->FullPeace = true;
  Engine->CalcThreatMap(*Ard, TDoubleList());
  EXPECT_EQ(Rec(*Ard, 1).AIThreat, 1000);
  EXPECT_EQ(Rec(*Ard, 2).AIThreat, 0);
}

// Where the faction sees nothing it assumes a threat of aiCTM_ThreatValInFow, scaled up when its theatre is weaker;
// at full peace the floor is not applied.
TEST_F(AIValuesTest, AnUnseenRegionGetsTheFogThreatFloor) {
  TArea& probe = AddTheatre(*Ard, {4, 5, 6, 10, 11, 12, 13, 18, 19, 20});
  int32_t unseen = -1;
  for (int32_t uid : probe.AIRegions)
    if (Game.RegionCmns->GetDetectionLevel(uid, Ard, DetectLand) == 0) {
      unseen = uid;
      break;
    }
  ASSERT_GE(unseen, 0) << "the demo world has a region Ardenia cannot see";
  Ard->AIAreas.clear();
  struct Case {
    double landRatio;
    int32_t floor;
  };
  for (const Case c : {Case{0.5, 2 * aiCTM_ThreatValInFow}, Case{1.0, aiCTM_ThreatValInFow},
                       Case{2.0, aiCTM_ThreatValInFow}, Case{0.25, 4 * aiCTM_ThreatValInFow}}) {
    SCOPED_TRACE(c.landRatio);
    Ard->AIAreas.clear();
    AddTheatre(*Ard, {unseen}, c.landRatio);
    TDoubleList order;
    order.Add(0, 100);
    Engine->FullPeace = false;
    Engine->CalcThreatMap(*Ard, order);
    EXPECT_EQ(Rec(*Ard, unseen).AIThreat, c.floor);
    Engine->FullPeace = true;
    Engine->CalcThreatMap(*Ard, order);
    EXPECT_EQ(Rec(*Ard, unseen).AIThreat, 0);
  }
}

// The need: 60 in a friendly region, the enemy's value per discarded unit elsewhere, and never below 135 % of the
// threat.
TEST_F(AIValuesTest, ForceNeedFollowsOwnerValueAndThreat) {
  TArea& front = AddTheatre(*Ard, {ArdQuiet, VolQuiet});
  front.OppLandCoreValue = 100;
  struct Case {
    int32_t region;
    int32_t ownVal;
    int32_t threat;
    int32_t discard;
    int32_t need;
  };
  for (const Case c : {Case{ArdQuiet, 500, 0, 10, 60}, Case{ArdQuiet, 500, 44, 10, 60},
                       Case{ArdQuiet, 500, 100, 10, 135}, Case{VolQuiet, 7, 0, 10, 70},
                       Case{VolQuiet, 7, 60, 10, 81}, Case{VolQuiet, 7, 0, 0, 700}}) {
    SCOPED_TRACE(::testing::Message() << c.region << " " << c.ownVal << " " << c.threat << " " << c.discard);
    TRegion& r = Rec(*Ard, c.region);
    r.AIOwnVal = c.ownVal;
    r.AIThreat = c.threat;
    EXPECT_EQ(Engine->CalcForceNeed(*Ard, front, c.discard, r), c.need);
  }
}

// The discard is the enemy's owner value above a share of its average; the faction's own regions never count.
TEST_F(AIValuesTest, DiscardSumsTheEnemyValuesAboveTheShareOfTheAverage) {
  TArea& front = AddTheatre(*Ard, {4, 5, 6, ArdQuiet});
  Rec(*Ard, 4).AIOwnVal = 10;
  Rec(*Ard, 5).AIOwnVal = 20;
  Rec(*Ard, 6).AIOwnVal = 90;
  Rec(*Ard, ArdQuiet).AIOwnVal = 1000;
  EXPECT_EQ(Engine->AvgEnemyOwnerValue(*Ard, front), 40);
  struct Case {
    int32_t percent;
    int32_t discard;
  };
  // 50 % of 40 is 20: a value of 20 is not above it.
  for (const Case c : {Case{15, 120}, Case{49, 110}, Case{50, 90}, Case{100, 90}, Case{300, 0}}) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(Engine->CalcDiscard(*Ard, front, c.percent), c.discard);
  }
}

TEST_F(AIValuesTest, OverallThreatWeighsTheThreatBySelfValue) {
  TArea& front = AddTheatre(*Ard, {ArdQuiet, VolQuiet});
  Rec(*Ard, ArdQuiet).AIThreat = 150;
  Rec(*Ard, ArdQuiet).AISelfVal = 50;  // 75
  Rec(*Ard, VolQuiet).AIThreat = 5;
  Rec(*Ard, VolQuiet).AISelfVal = 50;  // 2.5 rounds to 2
  EXPECT_EQ(Engine->CalcOverallThreat(*Ard, front), 77);
}

// Picks: with no threat in the theatre the highest threat counts as 100, so both the friendly and the enemy region
// are picked; the values rescale so that the best is 100 and never exceed the self value.
TEST_F(AIValuesTest, NoThreatInTheTheatreUsesOneHundredAsTheHighest) {
  TArea& front = AddTheatre(*Ard, {ArdQuiet, 4});
  Rec(*Ard, ArdQuiet).AISelfVal = 50;
  Rec(*Ard, ArdQuiet).AINeed = 5;
  Rec(*Ard, 4).AISelfVal = 50;
  ASSERT_TRUE(Engine->CalcLandPickValues(*Ard, front, false));
  EXPECT_EQ(Rec(*Ard, ArdQuiet).PickValue, 38);  // 1475 of 3825
  EXPECT_EQ(Rec(*Ard, 4).PickValue, 50);         // 100, capped by the self value
}

// A region of the faction's own with no need is not a target, however valuable.
TEST_F(AIValuesTest, AnOwnRegionWithoutNeedHasNoPick) {
  for (int32_t need : {0, 1}) {
    SCOPED_TRACE(need);
    ResetRecords(*Ard);
    Ard->AIAreas.clear();
    TArea& front = AddTheatre(*Ard, {ArdQuiet, 4});
    Rec(*Ard, ArdQuiet).AISelfVal = 5000;
    Rec(*Ard, ArdQuiet).AINeed = need;
    Rec(*Ard, 4).AISelfVal = 50;
    ASSERT_TRUE(Engine->CalcLandPickValues(*Ard, front, false));
    if (need == 0)
      EXPECT_EQ(Rec(*Ard, ArdQuiet).PickValue, 0);
    else
      EXPECT_EQ(Rec(*Ard, ArdQuiet).PickValue, 100);
  }
}

// A pick that rescales to 1 is dropped; 2 stays.
TEST_F(AIValuesTest, APickRescaledToOneBecomesZero) {
  struct Case {
    int32_t selfVal;
    int32_t pick;
  };
  for (const Case c : {Case{49, 0}, Case{50, 2}}) {
    SCOPED_TRACE(c.selfVal);
    ResetRecords(*Ard);
    Ard->AIAreas.clear();
    TArea& front = AddTheatre(*Ard, {4, 5});
    Rec(*Ard, 4).AISelfVal = 1000;
    Rec(*Ard, 5).AISelfVal = c.selfVal;
    ASSERT_TRUE(Engine->CalcLandPickValues(*Ard, front, false));
    EXPECT_EQ(Rec(*Ard, 4).PickValue, 100);
    EXPECT_EQ(Rec(*Ard, 5).PickValue, c.pick);
  }
}

// Closed and blocked regions keep the pick the set-up gave them; with full debug each picked region is logged.
TEST_F(AIValuesTest, ClosedRegionsAreNotPickedAndPicksAreLogged) {
  TArea& front = AddTheatre(*Ard, {4, 5});
  Rec(*Ard, 4).AISelfVal = 1000;
  Rec(*Ard, 5).AISelfVal = 1000;
  Engine->RegionAllowed[5] = false;
  FullDebug = true;
  ASSERT_TRUE(Engine->CalcLandPickValues(*Ard, front, true));
  EXPECT_EQ(Rec(*Ard, 4).PickValue, 100);
  EXPECT_EQ(Rec(*Ard, 5).PickValue, 0);
  EXPECT_EQ(CountAILines("Pick Value: 100"), 1);
  EXPECT_EQ(CountAILines("(Enemy): "), 1);
}

// The theatre map: every core land region gets its values, a need of at least 1, and the opening line.
TEST_F(AIValuesTest, PrepareLandTheaterFillsTheCoreRegions) {
  TArea& front = AddTheatre(*Ard, {1, 2, 3, 8, 4, 5, 7});
  front.OppLandCoreValue = 50;
  ASSERT_TRUE(Engine->PrepareLandTheater(*Ard, front));
  for (int32_t uid : {1, 2, 3, 8, 4, 5}) {
    SCOPED_TRACE(uid);
    EXPECT_GE(Rec(*Ard, uid).AISelfVal, 1);
    EXPECT_GE(Rec(*Ard, uid).AINeed, 1);
  }
  EXPECT_EQ(Rec(*Ard, 7).AISelfVal, 0);  // sea
  EXPECT_EQ(Rec(*Ard, 7).AINeed, 0);
  EXPECT_EQ(CountAILines("Making Land Theater Map:"), 1);
  EXPECT_EQ(CountAILines("Initial Overall Threat"), 1);
}

// Valued together, the regions of a theatre (along the border, where the neighbours' control and owners differ)
// get the values each gets valued alone.
TEST_F(AIValuesTest, ATheatreValuedInOneGoGivesEachRegionItsOwnValues) {
  // Weighty bonuses for the neighbours held and the region held most, so that each control read shows.
  Ard->AIGuide.Params[TAIFactionGuide::aiLRV_AdjBonusVal] = 40;
  Ard->AIGuide.Params[TAIFactionGuide::aiLRV_HighControl] = 60;
  TArea& front = AddTheatre(*Ard, {1, 2, 3, 8, 9, 15, 16, 4, 5, 6, 10, 11, 12, 13, 18, 24, 25});
  const std::vector<int32_t> regions(front.AIRegions.begin(), front.AIRegions.end());
  front.OppLandCoreValue = 50;
  std::vector<std::pair<double, double>> alone;
  for (int32_t uid : regions) {
    double s = -1, o = -1;
    ASSERT_TRUE(Engine->CalcLandRegionValues(front, *Ard, Rec(*Ard, uid), s, o)) << uid;
    alone.emplace_back(s, o);
  }
  ASSERT_TRUE(Engine->PrepareLandTheater(*Ard, front));
  std::vector<int32_t> selfValues;
  for (size_t i = 0; i < regions.size(); ++i) {
    SCOPED_TRACE(regions[i]);
    EXPECT_EQ(Rec(*Ard, regions[i]).AISelfVal, static_cast<int32_t>(alone[i].first));
    EXPECT_EQ(Rec(*Ard, regions[i]).AIOwnVal, static_cast<int32_t>(alone[i].second));
    selfValues.push_back(Rec(*Ard, regions[i]).AISelfVal);
  }
  std::sort(selfValues.begin(), selfValues.end());
  EXPECT_GT(std::unique(selfValues.begin(), selfValues.end()) - selfValues.begin(), 3);
}

// A value shrinks by the percent for each whole turn of travel and proportionally for the rest.
TEST(AIDecayByTravel, ShrinksPerTurnOfTravel) {
  const int32_t turn = DaysPerTurn;
  struct Case {
    int32_t days;
    double value;
  };
  for (const Case c : {Case{-5, 100}, Case{0, 100}, Case{turn, 50}, Case{turn + turn / 2, 37.5},
                       Case{3 * turn, 12.5}}) {
    SCOPED_TRACE(c.days);
    double value = 100;
    DecayByTravel(c.days, 50, value);
    EXPECT_DOUBLE_EQ(value, c.value);
  }
}

}  // namespace tolk::testing
