// Tests of the running game's weather as the other subsystems reach it: clear weather without one, the game's weather once the root object sets it.
#include <gtest/gtest.h>

#include "core/int_lists.h"
#include "definitions/active_map_hazards.h"
#include "definitions/terrains.h"
#include "forces/movement_links.h"
#include "forces/supply_links.h"
#include "hosting/weather.h"
#include "hosting/weather_world.h"
#include "map/region_table.h"

namespace tolk {
namespace {

using testing::CoastTerrain;
using testing::WeatherWorld;

class GameWeatherTest : public ::testing::Test {
 protected:
  GameWeatherTest() {
    World.WriteWeatherFile("Patterns.ini", {});
    Weather = World.MakeWeather();
    Weather->SetWeather(1, 3);  // the hills, frozen
    Weather->SetWeather(4, 3);  // the sea, frozen
  }

  WeatherWorld World;
  std::unique_ptr<TWeather> Weather;
};

TEST_F(GameWeatherTest, WithoutAGameWeatherEveryRegionIsClear) {
  ASSERT_EQ(GameWeather(), nullptr);
  EXPECT_EQ(RegionWeatherHarshness(1), 0);
  EXPECT_EQ(movement_links::RegionWeather(1), 0);
  EXPECT_EQ(GameMapHazardWorld(nullptr).RegionWeather(4), 0);
}

TEST_F(GameWeatherTest, TheRulesReadTheWeatherTheRootObjectSet) {
  SetGameWeather(Weather.get());
  EXPECT_EQ(RegionWeatherHarshness(1), 142);  // the hills' harshness in frozen weather
  EXPECT_EQ(RegionWeatherHarshness(0), 0);
  EXPECT_EQ(movement_links::RegionWeather(1), 3);
  EXPECT_EQ(GameMapHazardWorld(nullptr).RegionWeather(4), 3);
  EXPECT_EQ(GameMapHazardWorld(nullptr).RegionWeather(2), 0);
}

TEST_F(GameWeatherTest, FrozenWaterClosesTheLinkToIt) {
  RegionDefs->Get(0)->Links.AddLink(4);
  TerrainDefs->Get(CoastTerrain)->MoveCosts[3].fill(ImpassableMoveCost);
  TIntList water;
  RegionDefs->GetAdjWaterRegionsList(0, water, false);
  EXPECT_EQ(water.WriteToStr(), "4|");  // clear weather while no game has a weather
  SetGameWeather(Weather.get());
  RegionDefs->GetAdjWaterRegionsList(0, water, false);
  EXPECT_EQ(water.Count(), 0);
  Weather->SetWeather(4, 2);
  RegionDefs->GetAdjWaterRegionsList(0, water, false);
  EXPECT_EQ(water.WriteToStr(), "4|");
}

TEST_F(GameWeatherTest, FreeingTheGameWeatherLeavesNoWeatherBehind) {
  SetGameWeather(Weather.get());
  Weather.reset();
  EXPECT_EQ(GameWeather(), nullptr);
  EXPECT_EQ(RegionWeatherHarshness(1), 0);
  // Freeing another weather leaves the game's own in place.
  auto game = World.MakeWeather();
  SetGameWeather(game.get());
  { auto scratch = World.MakeWeather(); }
  EXPECT_EQ(GameWeather(), game.get());
}

}  // namespace
}  // namespace tolk
