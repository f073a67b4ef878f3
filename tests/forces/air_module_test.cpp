// The air module: the factions flying from each region, range rings around a target, and the planes of a faction in reach by category.
#include <algorithm>
#include <vector>

#include "air_fixture.h"

namespace tolk::testing {
namespace {

using AirModuleTest = AirFixture;

TEST_F(AirModuleTest, TheGameOwnsOneModule) {
  ASSERT_TRUE(Ready());
  ASSERT_NE(game_.AirModule, nullptr);
  EXPECT_EQ(game_.AirModule->Owner, &game_);
  EXPECT_EQ(GameAirModule(), game_.AirModule.get());
}

TEST_F(AirModuleTest, AModuleWithoutItsGameSaysSoAndStillExists) {
  ResetLogger();
  TAirModule orphan(nullptr);
  bool logged = false;
  for (const std::string& line : LogBuffers[ChannelMain])
    logged = logged || line.find("parent is not the GameSim.") != std::string::npos;
  EXPECT_TRUE(logged);
  orphan.CalcAirFactionsList();
  EXPECT_TRUE(orphan.GetAirFactions(0).empty());
}

TEST_F(AirModuleTest, AirFactionsListEachFlyingFactionOnceAndSkipFixedStacks) {
  ASSERT_TRUE(Ready());
  const int32_t def = PlaneDef({});
  Plane(*ardenia_, region_, def);
  Plane(*ardenia_, region_, def);
  TSubUnit* fixed = Plane(*volskaya_, region_, def);
  fixed->GetGroup()->GetUnit(0)->LockTurns = 2;  // a locked unit fixes its stack
  Air().CalcAirFactionsList();
  EXPECT_EQ(Air().GetAirFactions(region_), std::vector<TFaction*>{ardenia_});
  // One line for the region, and one for the demo's own airships elsewhere.
  const std::string regionName = game_.RegionCmns->Get(region_)->Name;
  size_t lines = 0;
  for (const std::string& line : HostLines("non fixed groups with air units"))
    lines += line.find(regionName) != std::string::npos ? 1 : 0;
  EXPECT_EQ(lines, 1u);

  // The line stacks of the fixture hold no plane: another region stays empty.
  const int32_t other = LandRegionAt(region_, 1);
  ASSERT_GE(other, 0);
  volskaya_->CreateUnitInRegion(other, VolLineBrigade, false, false);
  Air().CalcAirFactionsList();
  EXPECT_TRUE(Air().GetAirFactions(other).empty());

  fixed->GetGroup()->GetUnit(0)->LockTurns = 0;
  Air().CalcAirFactionsList();
  EXPECT_EQ(Air().GetAirFactions(region_), (std::vector<TFaction*>{ardenia_, volskaya_}));
}

TEST_F(AirModuleTest, RingsCountLinkStepsWithTheTargetInRingOne) {
  ASSERT_TRUE(Ready());
  ASSERT_EQ(airMaxSeekRangeAbs, 2);
  const int32_t one = RegionsAt(region_, 1).at(0);
  const int32_t two = RegionsAt(region_, 2).at(0);
  const int32_t three = RegionsAt(region_, 3).at(0);
  struct Case {
    int32_t region, range, ring;
  };
  const Case cases[] = {{region_, airMaxSeekRangeAbs, 1}, {one, airMaxSeekRangeAbs, 1},
                        {two, airMaxSeekRangeAbs, 2},     {three, airMaxSeekRangeAbs, 3},
                        {two, 1, 2},                      {three, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(AirRangeRing(region_, c.region, c.range), c.ring) << c.region << " " << c.range;
}

TEST_F(AirModuleTest, PlanesInRangeNeedATacticalRangeThatReachesTheirRing) {
  ASSERT_TRUE(Ready());
  const int32_t two = LandRegionAt(region_, 2);
  const int32_t three = LandRegionAt(region_, 3);
  ASSERT_GE(two, 0);
  ASSERT_GE(three, 0);
  TSubUnit* shortRange = Plane(*ardenia_, two, PlaneDef({.Name = "Short", .TacRange = 1}));
  TSubUnit* longRange = Plane(*ardenia_, two, PlaneDef({.Name = "Long", .TacRange = 2}));
  TSubUnit* tooFar = Plane(*ardenia_, three, PlaneDef({.Name = "Far", .TacRange = 9}));
  TSubUnit* here = Plane(*ardenia_, region_, PlaneDef({.Name = "Here", .TacRange = 1}));
  TSubUnit* enemy = Plane(*volskaya_, region_, PlaneDef({.Name = "Enemy"}));
  std::vector<TSubUnit*> primary, secondary, tertiary{enemy};
  Air().GetAirUnitsInRange(primary, secondary, tertiary, true, airMaxSeekRangeAbs,
                           ardenia_->Regions->Fetch(region_, true), ardenia_, amtAirCombat);
  std::vector<TSubUnit*> all = primary;
  all.insert(all.end(), secondary.begin(), secondary.end());
  all.insert(all.end(), tertiary.begin(), tertiary.end());
  auto has = [&](TSubUnit* plane) { return std::find(all.begin(), all.end(), plane) != all.end(); };
  EXPECT_TRUE(has(longRange));
  EXPECT_TRUE(has(here));
  EXPECT_FALSE(has(shortRange));
  EXPECT_FALSE(has(tooFar));
  EXPECT_FALSE(has(enemy));  // the lists were cleared first, and only Ardenia's planes are sought
}

TEST_F(AirModuleTest, APlaneStandsInTheBestListItReachedOverCalls) {
  ASSERT_TRUE(Ready());
  // A bomber specialist with just one mission's sorties for the fighters:
  // second for air combat (a specialist fighter needs twice the sorties), but
  // first for land bombing.
  TSubUnit* bomber = Plane(*ardenia_, region_,
                           PlaneDef({.Name = "Bomber", .Combat = 10, .Bombing = 10, .Attributes = "*AirLandBomber*"}));
  TSubUnit* fighter = Plane(*ardenia_, region_, PlaneDef({.Name = "Fighter"}));
  fighter->SetCohesionPct(25);  // one mission left of four: below twice the need
  TRegion* record = ardenia_->Regions->Fetch(region_, true);
  std::vector<TSubUnit*> primary, secondary, tertiary;
  Air().GetAirUnitsInRange(primary, secondary, tertiary, true, airMaxSeekRangeAbs, record, ardenia_, amtAirCombat);
  EXPECT_EQ(primary, std::vector<TSubUnit*>{});
  EXPECT_EQ(secondary, (std::vector<TSubUnit*>{bomber, fighter}));
  Air().GetAirUnitsInRange(primary, secondary, tertiary, false, airMaxSeekRangeAbs, record, ardenia_,
                           amtLandBombing);
  EXPECT_EQ(primary, std::vector<TSubUnit*>{bomber});
  EXPECT_EQ(secondary, std::vector<TSubUnit*>{fighter});
  EXPECT_TRUE(tertiary.empty());

  // Without sorties left a plane is unfit whatever its values.
  bomber->AirMissions = 0;
  fighter->AirMissions = 0;
  Air().GetAirUnitsInRange(primary, secondary, tertiary, true, airMaxSeekRangeAbs, record, ardenia_,
                           amtLandBombing);
  EXPECT_TRUE(primary.empty() && secondary.empty() && tertiary.empty());
}

}  // namespace
}  // namespace tolk::testing
