// Tests of the start-of-turn resource discovery on the demo scenario with fixed dice: the owner's own search, the
// prospecting stacks that search when he finds nothing, the skill their tag and experience give, and who may prospect
// under a partial colonial penetration.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/keyed_lists.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

// Demo merchandises: coal is a raw resource (tab 1), goods manufactured (tab 2), capital neither.
constexpr int32_t DiscoveryCoal = 3, DiscoveryGoods = 4, DiscoveryCapital = 1;
// Demo light battalions of one model each.
constexpr int32_t DiscoveryArdBattalion = 5, DiscoveryVolBattalion = 17;
constexpr int32_t FullPenetration = 101;

// Any roll of a draw whose sides the test does not fix: the generator moves
// on by one step whatever the sides.
constexpr testing::DiceDraw AnyDraw{1, 0};

class ResourceDiscoveryTest : public testing::DemoGameTest {
 protected:
  ResourceDiscoveryTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulEconomyMode = 2;
    rulDiplomacyMode = 0;
    resProspectorXPForPerc = 5;
    resProspectorGain = 10;
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    marisca_ = game_.FindFactionByTag("MAR");
    region_ = testing::FirstEmptyLandRegion(game_);
    if (!loaded_ || region_ < 0 || !ardenia_ || !volskaya_ || !marisca_) return;
    TRegionCmns& commons = *game_.RegionCmns;
    // Only the test's region has sites to find.
    for (int32_t i = 0; i < commons.Count(); ++i) {
      commons.Get(i)->ResSites.Clear();
      commons.Get(i)->ResDiscovered.Clear();
    }
    for (TFaction* faction : {ardenia_, volskaya_, marisca_}) {
      faction->ResDiscoveryPercs.Clear();
      faction->Events->Clear();
      Record(*faction).SetControl(0);
      Record(*faction).SetColonialPen(FullPenetration);
    }
    Common().Development = 50;
    Own(*marisca_);
  }

  TRegionCmn& Common() { return *game_.RegionCmns->Get(region_); }
  TRegion& Record(TFaction& faction) { return *faction.Regions->Fetch(region_, true); }

  void Own(TFaction& faction) {
    for (TFaction* each : {ardenia_, volskaya_, marisca_}) Record(*each).SetControl(each == &faction ? 100 : 0);
    game_.RegionCmns->Update(region_, 4 | 16);
    ASSERT_EQ(game_.RegionCmns->GetOwner(region_), &faction);
  }

  void Sites(int32_t merchandise, int32_t count) { Common().ResSites.SetValue(merchandise, count, false, false); }
  int32_t Found(int32_t merchandise) { return Common().ResDiscovered.GetValue(merchandise); }

  // A stack of one sub-unit of the faction whose model carries the attributes.
  TSubUnit* Prospector(TFaction& faction, const std::string& attributes, int32_t experience) {
    TGroup* stack = faction.CreateUnitInRegion(
        region_, &faction == ardenia_ ? DiscoveryArdBattalion : DiscoveryVolBattalion, false, false);
    TUnit* unit = stack->GetUnit(0);
    while (unit->Count() > 1) faction.RemoveSubUnit(unit->GetSubUnit(unit->Count() - 1));
    TSubUnit* subUnit = unit->GetSubUnit(0);
    Models->Get(subUnit->ModelUID)->Attributes = attributes;
    subUnit->Experience = experience;
    game_.RegionCmns->Update(region_, 4 | 16);
    return subUnit;
  }

  bool Check(const std::vector<testing::DiceDraw>& draws) {
    GameRandom().Seed = testing::SeedForDraws(draws);
    return game_.Host->CheckResourcesDiscovery();
  }

  // The turn messages of the faction with the title.
  int32_t Messages(TFaction& faction, const std::string& title) {
    int32_t n = 0;
    for (int32_t i = 0; i < faction.Events->Count(); ++i) n += faction.Events->GetEvent(i)->Title == title ? 1 : 0;
    return n;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
  TFaction* marisca_ = nullptr;
  int32_t region_ = -1;
};

TEST_F(ResourceDiscoveryTest, TheOwnerFindsASiteWhenHisPercentageReachesTheRoll) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  Own(*ardenia_);
  struct Case {
    int32_t Perc, Roll;
    bool Found;
  };
  // 30 % of one site at development 50 makes 15 tickets, drawn-rounded (no
  // fraction: the rounding draw changes nothing); the find needs a roll of
  // the percentage or less.
  const Case cases[] = {{30, 30, true}, {30, 31, false}, {30, 1, true}, {100, 100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Perc << " roll " << c.Roll);
    Common().ResDiscovered.Clear();
    Sites(DiscoveryCoal, 1);
    ardenia_->ResDiscoveryPercs.Clear();
    ardenia_->ChangeResDiscoveryPerc(DiscoveryCoal, c.Perc);
    for (TFaction* faction : {ardenia_, volskaya_}) faction->Events->Clear();
    ASSERT_TRUE(Check({AnyDraw, AnyDraw, {100, c.Roll}}));
    EXPECT_EQ(Found(DiscoveryCoal), c.Found ? 1 : 0);
    // Every faction hears of the find.
    EXPECT_EQ(Messages(*ardenia_, "strResourceFound"), c.Found ? 1 : 0);
    EXPECT_EQ(Messages(*volskaya_, "strResourceFound"), c.Found ? 1 : 0);
  }
}

TEST_F(ResourceDiscoveryTest, NothingIsFoundOutsideTheAdvancedEconomyOrWithoutAPercentage) {
  ASSERT_TRUE(loaded_);
  Own(*ardenia_);
  Sites(DiscoveryCoal, 3);
  ardenia_->ChangeResDiscoveryPerc(DiscoveryCoal, 100);
  rulEconomyMode = 1;
  ASSERT_TRUE(Check({AnyDraw, AnyDraw, {100, 1}}));
  EXPECT_EQ(Found(DiscoveryCoal), 0);
  // Every site found already: nothing left to find.
  rulEconomyMode = 2;
  Common().ResDiscovered.SetValue(DiscoveryCoal, 3, false, false);
  ASSERT_TRUE(Check({AnyDraw, AnyDraw, {100, 1}}));
  EXPECT_EQ(Found(DiscoveryCoal), 3);
  EXPECT_EQ(Messages(*ardenia_, "strResourceFound"), 0);
  // An owner without a percentage never finds anything himself.
  Common().ResDiscovered.Clear();
  ardenia_->ResDiscoveryPercs.Clear();
  ASSERT_TRUE(Check({{100, 1}, {100, 1}, {100, 1}}));
  EXPECT_EQ(Found(DiscoveryCoal), 0);
}

TEST_F(ResourceDiscoveryTest, AProspectorsChanceIsItsTagValueAndItsExperienceOverTheDivisor) {
  ASSERT_TRUE(loaded_);
  // Marisca owns the region and looks for nothing; Ardenia's prospectors do.
  struct Case {
    int32_t Experience, Roll;
    bool Found;
  };
  // 20 from the tag; 12 points of experience add 2, 13 add 3.
  const Case cases[] = {{12, 22, true}, {12, 23, false}, {13, 23, true}, {13, 24, false}, {0, 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Experience << " roll " << c.Roll);
    Common().ResDiscovered.Clear();
    Sites(DiscoveryCoal, 1);
    ardenia_->ResDiscoveryPercs.Clear();
    ardenia_->ChangeResDiscoveryPerc(DiscoveryCoal, 10);
    ardenia_->Events->Clear();
    TSubUnit* prospector = Prospector(*ardenia_, "*ProspectorNatOrga* 20", c.Experience);
    // Bag, unit and sub-unit draws, then the roll.
    ASSERT_TRUE(Check({AnyDraw, AnyDraw, AnyDraw, {100, c.Roll}}));
    EXPECT_EQ(Found(DiscoveryCoal), c.Found ? 1 : 0);
    ASSERT_EQ(Messages(*ardenia_, "strResourceFoundNatOrga"), c.Found ? 1 : 0);
    if (c.Found) {
      const TGameEvent* event = ardenia_->Events->GetEvent(0);
      EXPECT_EQ(event->Param1, "Coal");
      EXPECT_EQ(event->Param2, Common().Name);
      EXPECT_EQ(event->Param3, prospector->GetName());
      if (prospector->GetProgRate() >= 1) {
        EXPECT_EQ(prospector->Experience, c.Experience + 10);
      }
    }
    TGroup* stack = prospector->GetGroup();
    ardenia_->KillGroup(stack, false);
    game_.RegionCmns->Update(region_, 4 | 16);
  }
}

TEST_F(ResourceDiscoveryTest, TheTagFollowsTheSearchAndTheMerchandise) {
  ASSERT_TRUE(loaded_);
  struct Case {
    int32_t Merchandise, OwnerPen;
    const char* Tag;
    const char* Title;  // nullptr: the chance is 0
  };
  // Marisca, an established power, owns the region: a penetration of 100 or
  // less makes the search colonial. Capital is neither raw nor manufactured.
  const Case cases[] = {
      {DiscoveryCoal, FullPenetration, "*ProspectorNatOrga* 50", "strResourceFoundNatOrga"},
      {DiscoveryGoods, FullPenetration, "*ProspectorNatNorg* 50", "strResourceFoundNatNorg"},
      {DiscoveryCoal, 100, "*ProspectorColOrga* 50", "strResourceFoundColOrga"},
      {DiscoveryGoods, 100, "*ProspectorColNorg* 50", "strResourceFoundColNorg"},
      {DiscoveryGoods, FullPenetration, "*ProspectorNatOrga* 50", nullptr},
      {DiscoveryCoal, 100, "*ProspectorNatOrga* 50", nullptr},
      {DiscoveryCapital, FullPenetration, "*ProspectorNatOrga* 50", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Merchandise << " pen " << c.OwnerPen << " " << c.Tag);
    Common().ResSites.Clear();
    Common().ResDiscovered.Clear();
    Sites(c.Merchandise, 1);
    Record(*marisca_).SetColonialPen(c.OwnerPen);
    // Under a partial penetration only the owner and his allies prospect: the
    // owner's own stack does.
    marisca_->ResDiscoveryPercs.Clear();
    marisca_->Events->Clear();
    TSubUnit* prospector = Prospector(*marisca_, c.Tag, 0);
    // Marisca's own search first: its percentage is for the prospectors only
    // when they are its own, so it searches too; a roll of 100 fails it.
    marisca_->ChangeResDiscoveryPerc(c.Merchandise, 10);
    ASSERT_TRUE(Check({AnyDraw, AnyDraw, {100, 100}, AnyDraw, AnyDraw, AnyDraw, {100, 1}}));
    EXPECT_EQ(Found(c.Merchandise), c.Title ? 1 : 0);
    if (c.Title) {
      EXPECT_EQ(Messages(*marisca_, c.Title), 1);
    }
    TGroup* stack = prospector->GetGroup();
    marisca_->KillGroup(stack, false);
    game_.RegionCmns->Update(region_, 4 | 16);
  }
}

TEST_F(ResourceDiscoveryTest, UnderAPartialPenetrationOnlyTheOwnerAndHisAlliesProspect) {
  ASSERT_TRUE(loaded_);
  Sites(DiscoveryCoal, 1);
  volskaya_->ChangeResDiscoveryPerc(DiscoveryCoal, 10);
  Prospector(*volskaya_, "*ProspectorNatOrga* 100|*ProspectorColOrga* 100", 0);
  struct Case {
    int32_t OwnerPen;
    bool Found;
  };
  for (const Case& c : {Case{100, false}, Case{FullPenetration, true}}) {
    SCOPED_TRACE(c.OwnerPen);
    Common().ResDiscovered.Clear();
    Record(*marisca_).SetColonialPen(c.OwnerPen);
    ASSERT_TRUE(Check({AnyDraw, AnyDraw, AnyDraw, {100, 1}}));
    EXPECT_EQ(Found(DiscoveryCoal), c.Found ? 1 : 0);
  }
}

TEST_F(ResourceDiscoveryTest, AtMostOneSiteIsFoundInARegionATurn) {
  ASSERT_TRUE(loaded_);
  Own(*ardenia_);
  Sites(DiscoveryCoal, 5);
  ardenia_->ChangeResDiscoveryPerc(DiscoveryCoal, 100);
  Prospector(*ardenia_, "*ProspectorNatOrga* 100", 0);
  Prospector(*ardenia_, "*ProspectorNatOrga* 100", 0);
  for (uint32_t seed : {1u, 2u, 3u, 99u}) {
    Common().ResDiscovered.Clear();
    GameRandom().Seed = seed;
    ASSERT_TRUE(game_.Host->CheckResourcesDiscovery());
    EXPECT_EQ(Found(DiscoveryCoal), 1) << seed;
  }
}

}  // namespace
}  // namespace tolk
