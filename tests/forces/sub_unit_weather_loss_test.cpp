// The weather-scaled losses of a sub-unit under the game's weather: its training for the ground it stands on takes its share off.
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "core/global_paths.h"
#include "core/random.h"
#include "definitions/factions.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "force_fixture.h"
#include "one_terrain_world.h"
#include "hosting/weather.h"
#include "map/region_table.h"

namespace tolk::testing {
namespace {

class SubUnitWeatherLossTest : public ForceTablesTest {
 protected:
  static constexpr int32_t Ground = 0;

  SubUnitWeatherLossTest() {
    faction_ = AddArdeniaFaction();

    MakeOneTerrainMap(Ground, LandRegion).Harshness = {0, 0, 1, 1, 2};
    WeathersFolder = "\\no-such-weathers-folder";
    weather_ = std::make_unique<TWeather>(reinterpret_cast<TGameSim*>(&ownerStandIn_), 1);
    SetGameWeather(weather_.get());

    Models->Get(Infantry)->Attributes = "*Winterized* 40|Elite|*WeatherResist1* 10";
    stack_ = MakeStack(faction_->UID, LandRegion, "First Army");
    infantry_ = AddUnitOf(*stack_, BrigadeDef)->GetSubUnit(0);
  }
  ~SubUnitWeatherLossTest() override {
    SetGameWeather(nullptr);
    stack_.reset();
    weather_.reset();
    ResetGameFactions();
    ResetFactionDefs();
    ResetRegionDefs();
    ResetTerrainDefs();
    WeathersFolder.clear();
  }

  TFaction* faction_ = nullptr;
  std::unique_ptr<TWeather> weather_;
  std::unique_ptr<TGroup> stack_;
  TSubUnit* infantry_ = nullptr;

 private:
  int ownerStandIn_ = 0;
};

TEST_F(SubUnitWeatherLossTest, TrainingForTheGroundLowersLossesOnlyInHarshWeather) {
  ASSERT_NE(infantry_, nullptr);
  ASSERT_NE(infantry_->GetFaction(), nullptr);
  EXPECT_EQ(infantry_->GetWinterized(), 50);
  struct Case {
    int32_t weather;
    const char* winterized;  // the terrain UIDs the training applies to
    int32_t percent;
  };
  const Case cases[] = {
      {0, "0", 100},    // fair weather: losses in full whatever the training
      {1, "0", 100},    // mud is not harsh on this ground
      {2, "0", 50},     // snow: the 50 points of training take half off
      {4, "3|0|", 50},  //
      {3, "3|7", 100},  // training for other ground does not count
      {3, "", 100},
  };
  for (const Case& c : cases) {
    weather_->SetWeather(LandRegion, c.weather);
    Winterized = c.winterized;
    for (const bool flags : {false, true})
      EXPECT_EQ(infantry_->GetWeatherLossPct(flags, flags), c.percent) << c.weather << " " << c.winterized;
  }
}

TEST_F(SubUnitWeatherLossTest, HarshLossesAreScaledAndTrainingBeyondAllLossesRemovesThem) {
  weather_->SetWeather(LandRegion, 2);
  Winterized = "0";
  infantry_->Hits = 10;
  EXPECT_FALSE(infantry_->ApplyHitLoss(8, false, false));
  EXPECT_EQ(infantry_->Hits, 6);  // 8 x 50% = 4
  Models->Get(Infantry)->Attributes = "*Winterized* 150";
  EXPECT_EQ(infantry_->GetWeatherLossPct(false, false), 0);
  EXPECT_FALSE(infantry_->ApplyHitLoss(8, false, false));
  EXPECT_EQ(infantry_->Hits, 6);
  Tropicalized = "0";
  Models->Get(Infantry)->Attributes = "*Tropicalized* 20|*WeatherResist2* 5|*Winterized* 20";
  EXPECT_EQ(infantry_->GetWeatherLossPct(false, false), 60);  // 100 x 80% x 75%
}

}  // namespace
}  // namespace tolk::testing
