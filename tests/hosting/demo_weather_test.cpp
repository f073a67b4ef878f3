// Tests of the demo mod's weather: its areas cover the map, and every region finds its five patterns in every month.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/doodads.h"
#include "definitions/terrains.h"
#include "hosting/weather.h"
#include "hosting/weather_internal.h"
#include "hosting/weather_links.h"
#include "map/areas.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "settings/startup_configuration.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// SearchText receives these names as text, so their spelling has to match the pattern rows; a
// misspelt month would show up as a lookup without its five rows.
const char* const Months[] = {"January", "February", "March",     "April",   "May",      "June",
                              "July",    "August",   "September", "October", "November", "December"};

// Builds the demo mod's real weather without a running game. The path globals, definition tables
// and link overrides are program-wide, so the constructor sets them all and the destructor puts
// them back for whichever test runs next.
class DemoWeatherTest : public ::testing::Test {
 protected:
  // The order matters: the paths come first because CreateAreasAndTheaters and CreateRegionDefs
  // take no arguments, and the weather comes last because it is built on top of the loaded tables.
  DemoWeatherTest() {
    ResetSettingsToDefaults();
    TFileParser::Reset();
    ClearPreRolledDice();
    ChooseWeatherTags();
    const std::string mod = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\";
    GameDataFolder = mod + "GameData";
    RegionsFolder = mod + "GameData\\Regions";
    AreasFile = mod + "GameData\\Areas.ini";
    AreasExtInfosFile = mod + "GameData\\AreasExtInfos.ini";
    WeathersFolder = mod + "GameData\\Weathers";
    TerrainDefs = std::make_unique<TTerrainDefs>(mod + "GameData\\Terrains");
    DoodadDefs = std::make_unique<TDoodadDefs>(mod + "GameData\\Doodads");
    CreateAreasAndTheaters();
    CreateRegionDefs();
    // Answers without looking at the game pointer, which has to be so because the fixture has no
    // real TGameSim. It must be in place before the weather is constructed.
    Links.GameIsTutorial = [](const TGameSim*) { return false; };
    weather_links::SetWeatherLinkOverrides(&Links);
    // Emptied just before the weather is built, so the tests' log counts include what its
    // construction reports but nothing from loading the definitions.
    ResetLogger();
    // The address of a plain int stands where the owner is expected. It only supplies a non-null
    // pointer, and nothing reached from these tests may read through it.
    Weather = std::make_unique<TWeather>(reinterpret_cast<TGameSim*>(&ownerStandIn_), 1);
  }
  // The weather goes first, while the tables and overrides it was built with still exist. The
  // overrides are unhooked before the member Links is destroyed, and the calendar returns to 12
  // turns because one test leaves it at 48.
  ~DemoWeatherTest() override {
    Weather.reset();
    weather_links::SetWeatherLinkOverrides(nullptr);
    ResetRegionDefs();
    ResetAreasAndTheaters();
    ResetDoodadDefs();
    ResetTerrainDefs();
    ResetGlobalPaths();
    TFileParser::Reset();
    ResetSettingsToDefaults();
    SetCalendar(12);
  }

  testing::ServiceScope Services;
  weather_links::TWeatherLinkOverrides Links;
  std::unique_ptr<TWeather> Weather;

 private:
  int ownerStandIn_ = 0;
};

TEST_F(DemoWeatherTest, TheFourTheatersAreTheWeatherAreasAndCoverEveryRegion) {
  EXPECT_EQ(Weather->WeatherAreas.WriteToStr(), "11|12|13|14|");
  EXPECT_EQ(Weather->PatternFileCount, 4);
  EXPECT_EQ(CountLogLines("[Warning"), 0);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  // Without this check an empty region table would let the loop below pass without testing
  // anything.
  ASSERT_GT(RegionDefs->Count(), 0);
  for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
    const int32_t area = RegionDefs->Get(uid)->WeatherArea;
    EXPECT_TRUE(Weather->WeatherAreas.Contains(area, false)) << RegionDefs->Get(uid)->Name;
    // Checks the link from the other side too: the region names its area, and that area must list
    // the region.
    EXPECT_TRUE(Areas->Get(area)->Contains(uid)) << RegionDefs->Get(uid)->Name;
  }
}

// A Weathers folder left unset or missing is an error that loads nothing: an
// empty setting once made the pattern search start at the file system's root.
TEST_F(DemoWeatherTest, AnUnsetOrMissingWeathersFolderLoadsNothingAndIsAnError) {
  // The list is built before the body first changes WeathersFolder, so the third entry is still
  // the demo folder's path with "Missing" appended.
  for (const std::string& folder : {std::string(), std::string(" "), WeathersFolder + "Missing"}) {
    WeathersFolder = folder;
    ResetLogger();
    TWeather weather(reinterpret_cast<TGameSim*>(this), 1);
    EXPECT_EQ(weather.IniFileCount, 0) << "[" << folder << "]";
    EXPECT_EQ(weather.PatternFileCount, 0) << "[" << folder << "]";
    EXPECT_TRUE(weather.PatternKeys.empty()) << "[" << folder << "]";
    EXPECT_EQ(CountLogLines("Weathers folder not found"), 1) << "[" << folder << "]";
  }
}

TEST_F(DemoWeatherTest, EveryRegionFindsFiveRowsInCodeOrderInEveryMonth) {
  for (const bool advanced : {false, true}) {
    // Set before SearchText is called, so that every region and month is looked up under both
    // settings.
    weaAdvancedTerrains = advanced;
    for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
      const int32_t area = RegionDefs->Get(uid)->WeatherArea;
      for (const char* month : Months) {
        const std::string text = Weather->SearchText(area, month, uid);
        const std::vector<int32_t> rows = Weather->FindCandidates(text);
        // Fatal, because the loop below indexes rows 0 to 4.
        ASSERT_EQ(rows.size(), 5u) << text;
        int32_t sum = 0;
        for (int32_t code = 0; code < 5; ++code) {
          // A pattern value holds a weather code and its weight. Row n must carry code n, so
          // position and code can be used interchangeably.
          const auto value = weather_detail::SplitPatternValue(Weather->PatternValues[static_cast<size_t>(rows[code])]);
          EXPECT_EQ(value.code, code) << text;
          EXPECT_GE(value.weight, 0) << text;
          sum += value.weight;
        }
        EXPECT_EQ(sum, 100) << text;
      }
    }
  }
}

TEST_F(DemoWeatherTest, BothDrawsRunThroughEveryCalendarWithoutAMissingRow) {
  SetRandSeed(2024);
  std::set<int32_t> seen;
  // The four calendars give 4 + 12 + 24 + 48 = 88 turns, each drawn by both methods.
  for (const int32_t turnsPerYear : {4, 12, 24, 48}) {
    SetCalendar(turnsPerYear);
    for (int32_t turn = 1; turn <= turnsPerYear; ++turn) {
      // Both draws leave their result in RegionWeather, so the codes are checked after each one,
      // before the next overwrites them.
      ASSERT_TRUE(Weather->CalcWeathersAlt(turn));
      for (const int32_t code : Weather->RegionWeather) {
        EXPECT_GE(code, 0);
        EXPECT_LE(code, 4);
        seen.insert(code);
      }
      ASSERT_TRUE(Weather->CalcWeathers(turn));
      for (const int32_t code : Weather->RegionWeather) {
        EXPECT_GE(code, 0);
        EXPECT_LE(code, 4);
        seen.insert(code);
      }
    }
  }
  EXPECT_EQ(CountLogLines("Missing entries"), 0);
  EXPECT_EQ(CountLogLines("Data error"), 0);
  // A year of the demo knows clear summers and snowy winters.
  EXPECT_TRUE(seen.count(0) == 1 && seen.count(2) == 1);
}

}  // namespace
}  // namespace tolk
