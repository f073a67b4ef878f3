// Tactical air support over a land battle: the sides behind two leaders, the air battle, bombing of the enemy's elements, and the messages.
#include <algorithm>
#include <string>
#include <vector>

#include "air_fixture.h"
#include "definitions/terrains.h"

namespace tolk::testing {
namespace {

class TacticalAirSupportTest : public AirFixture {
 protected:
  TacticalAirSupportTest() {
    if (!Ready()) return;
    // The defenders are the battle's targets, in the open with no protection.
    defenders_->TargetFactionUID = ardenia_->UID;
    defenders_->Entrenchment = 0;
    defenders_->InStructure = 0;
    for (int32_t u = 0; u < defenders_->Count(); ++u)
      for (int32_t s = 0; s < defenders_->GetUnit(u)->Count(); ++s) {
        TSubUnit* element = Element(*defenders_, u, s);
        element->GetModel()->Protection = 0;
        element->GetModel()->CbtSignature = 100;
      }
    for (auto& weather : RegionDefs->GetTerrainDef(region_)->DEFProt) weather.fill(0);
  }

  int32_t DefenderHits() const {
    int32_t hits = 0;
    for (int32_t u = 0; u < defenders_->Count(); ++u)
      for (int32_t s = 0; s < defenders_->GetUnit(u)->Count(); ++s) hits += defenders_->GetUnit(u)->GetSubUnit(s)->Hits;
    return hits;
  }
  int32_t DefenderTickets() const {
    int32_t tickets = 0;
    for (int32_t u = 0; u < defenders_->Count(); ++u)
      for (int32_t s = 0; s < defenders_->GetUnit(u)->Count(); ++s) tickets += defenders_->GetUnit(u)->GetSubUnit(s)->Hits;
    return tickets;
  }

  std::vector<TFaction*> Factions() { return {ardenia_, volskaya_}; }
};

TEST_F(TacticalAirSupportTest, NoPlaneInReachEndsAtOnce) {
  ASSERT_TRUE(Ready());
  const int32_t hits = DefenderHits();
  EXPECT_FALSE(Air().PerformTacSupport(region_, 3, Factions(), 2));
  EXPECT_EQ(DefenderHits(), hits);
  EXPECT_EQ(HostLines("Land Bombing mission in").size(), 1u);
  EXPECT_TRUE(HostLines("will be first side leader").empty());
  EXPECT_EQ(CountEvents(*volskaya_, 192), 0);
}

TEST_F(TacticalAirSupportTest, AChanceOf250AgainstARollOf40MakesThreeHits) {
  ASSERT_TRUE(Ready());
  // Bombing 125 x hit coefficient 2 = 250; x 15 = 1875 for the disruptions.
  TSubUnit* bomber = Plane(*ardenia_, region_, PlaneDef({.Combat = 5, .Bombing = 125, .Attributes = "*AirLandBomber*"}));
  const int32_t hits = DefenderHits();
  const int32_t cohesion = bomber->GetCohesion();
  // The draws: the first leader, the target, then the roll.
  SetRandSeed(SeedForDraws({{1, 0}, {DefenderTickets(), 0}, {100, 40}}));
  EXPECT_TRUE(Air().PerformTacSupport(region_, 3, Factions(), 2));
  EXPECT_EQ(DefenderHits(), hits - 3);
  EXPECT_EQ(HostLines("Perform a hit!").size(), 3u);
  EXPECT_EQ(HostLines("Disrupt target succeed!").size(), 19u);  // 1875 down to 75
  EXPECT_EQ(bomber->GetCohesion(), cohesion + airTacBmbCohSpending);
  EXPECT_TRUE(HostLines("Air Combat between").empty());  // planes on one side only

  // Volskaya, an enemy of the first leader, hears of the other side's success;
  // Ardenia is an enemy of no leader and hears nothing.
  const std::vector<TGameEvent*> heard = Messages(*volskaya_, 192);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0]->Title, "strTacS_MessageOppSuccess");
  EXPECT_EQ(heard[0]->Param2, "1");
  EXPECT_EQ(heard[0]->Param3, "3");
  EXPECT_EQ(heard[0]->Param4, "19");
  EXPECT_TRUE(Messages(*ardenia_, 192).empty());
}

TEST_F(TacticalAirSupportTest, BothSidesFightForTheAirFirstAndOnlySurvivorsBomb) {
  ASSERT_TRUE(Ready());
  Plane(*ardenia_, region_, PlaneDef({.Combat = 5, .Bombing = 50, .Attributes = "*AirLandBomber*"}));
  Plane(*volskaya_, region_, PlaneDef({.Combat = 40, .Hits = 100}));
  SetRandSeed(99);
  Air().PerformTacSupport(region_, 3, Factions(), 2);
  EXPECT_EQ(HostLines("Air Combat between").size(), 1u);
  EXPECT_EQ(HostLines("Air Combat finished").size(), 1u);
  // Each faction hears of the air battle.
  EXPECT_EQ(Messages(*ardenia_, 202).size() + Messages(*ardenia_, 203).size(), 1u);
  EXPECT_EQ(Messages(*volskaya_, 202).size() + Messages(*volskaya_, 203).size(), 1u);
}

TEST_F(TacticalAirSupportTest, APlaneShotDownOverTheBattleNeitherFliesNorBombs) {
  ASSERT_TRUE(Ready());
  // The bomber was gathered into Ardenia's lists before the air battle shot it down.
  TSubUnit* bomber =
      Plane(*ardenia_, region_, PlaneDef({.Combat = 1, .Bombing = 80, .Hits = 1, .Attributes = "*AirLandBomber*"}));
  Plane(*volskaya_, region_, PlaneDef({.Combat = 60, .Hits = 100}));
  const int32_t bomberUID = bomber->UID;
  const int32_t hits = DefenderHits();
  SetRandSeed(99);
  Air().PerformTacSupport(region_, 3, Factions(), 2);
  ASSERT_EQ(ardenia_->GetSubUnitByUID(bomberUID, true), nullptr);
  EXPECT_TRUE(HostLines("Bombing plane:").empty());
  EXPECT_EQ(DefenderHits(), hits);
  EXPECT_TRUE(Messages(*volskaya_, 192).empty());  // no sortie, no message
}

TEST_F(TacticalAirSupportTest, DestroyedTargetsAreNeverReachedAgain) {
  ASSERT_TRUE(Ready());
  // Enough bombers to wipe out the whole defending stack: every target they
  // draw afterwards must be one still in the game.
  const int32_t def = PlaneDef({.Combat = 5, .Bombing = 2000, .Attributes = "*AirLandBomber*"});
  for (int i = 0; i < 12; ++i) Plane(*ardenia_, region_, def);
  const int32_t stackUID = defenders_->UID;
  SetRandSeed(7);
  EXPECT_TRUE(Air().PerformTacSupport(region_, 3, Factions(), 2));
  EXPECT_EQ(game_.Factions->GetGroupByUID(stackUID), nullptr);
  defenders_ = nullptr;
  EXPECT_GE(HostLines("Target destroyed:").size(), 1u);
}

TEST_F(TacticalAirSupportTest, WithoutTargetFactionsTheEnemiesSeenAreTheTargets) {
  ASSERT_TRUE(Ready());
  defenders_->TargetFactionUID = -1;
  Plane(*ardenia_, region_, PlaneDef({.Combat = 5, .Bombing = 50, .Attributes = "*AirLandBomber*"}));
  ASSERT_TRUE(defenders_->IsSeenBy(ardenia_, -1));
  const int32_t hits = DefenderHits();
  SetRandSeed(12);
  EXPECT_TRUE(Air().PerformTacSupport(region_, 3, Factions(), 2));
  EXPECT_EQ(HostLines("Bombing plane:").size(), 1u);
  EXPECT_LT(DefenderHits(), hits);
}

TEST_F(TacticalAirSupportTest, NoTargetStackAbortsTheSupport) {
  ASSERT_TRUE(Ready());
  // Only Ardenia's own planes stand in this region: nothing to bomb.
  const int32_t quiet = LandRegionAt(region_, 3);
  ASSERT_GE(quiet, 0);
  Plane(*ardenia_, quiet, PlaneDef({.Combat = 5, .Bombing = 50, .Attributes = "*AirLandBomber*"}));
  EXPECT_FALSE(Air().PerformTacSupport(quiet, 3, {ardenia_}, 2));
  EXPECT_EQ(HostLines("Air support aborted, no involved, no spotted target.").size(), 1u);
  EXPECT_TRUE(HostLines("Bombing plane:").empty());
}

}  // namespace
}  // namespace tolk::testing
