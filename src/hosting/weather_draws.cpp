// The weather draws: each weather area's regions drawn from their patterns, by weight or by a severity die, and the spread to their neighbours in the area.
#include <algorithm>
#include <exception>

#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "definitions/terrains.h"
#include "hosting/weather.h"
#include "hosting/weather_internal.h"
#include "hosting/weather_links.h"
#include "map/areas.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

// Gives each region of the weather areas a weather code for a turn. Both entry points go through
// RunDraw, which resets RegionWeather, reads the terrain data once and hands the areas one by one
// to DrawArea. There a region still marked WeatherNotDrawn gets a code from its pattern
// candidates, and Spread passes that code on within the area. All steps share RegionWeather, so
// the order of areas and regions affects the result.
bool TWeather::CalcWeathers(int32_t turn) { return RunDraw(turn, false); }

bool TWeather::CalcWeathersAlt(int32_t turn) { return RunDraw(turn, true); }

bool TWeather::RunDraw(int32_t turn, bool bySeverity) {
  try {
    WriteLog({"AltWeatherCalc", AltWeatherCalc}, LogReporting, ChannelHost);
    WriteLog({"weaUniqueDiceRoll", weaUniqueDiceRoll}, LogReporting, ChannelHost);
    const std::string month = MonthName(turn);
    // WeatherNotDrawn is the mark DrawArea looks for. Without weather areas the loop below does
    // nothing, so clear has to be the final value already.
    ResetRegionWeather(WeatherAreas.Count() == 0 ? WeatherClear : WeatherNotDrawn);
    const DrawTerrains terrains = TakeTerrains();
    const bool tutorial = weather_links::GameIsTutorial(Owner);

    int32_t severity = 0;
    bool thrown = false;
    for (const int32_t areaUID : WeatherAreas) {
      if (bySeverity) {
        // With weaUniqueDiceRoll on, the throw for the first area serves all areas; with it off,
        // each area gets its own.
        if (!thrown || !weaUniqueDiceRoll) severity = Dice(100);
        thrown = true;
        // The area is looked up only for its name in the log. The bounds are tested here because
        // Areas->Get would log an error for an unknown number.
        const TArea* area = Areas && areaUID >= 0 && areaUID < Areas->Count() ? Areas->Get(areaUID) : nullptr;
        WriteLog({"Weather severity dice for area", areaUID, area ? area->Name : std::string(), ":", severity},
                 LogReporting, ChannelHost);
      }
      DrawArea(areaUID, month, bySeverity, severity, tutorial, terrains);
    }
    return true;
  } catch (const std::exception& e) {
    // Nothing is rolled back: RegionWeather stays as it was when the exception came.
    WriteLog({"TWeather.CalcWeathers", "Exception caught:", e.what()}, LogCritical);
    return false;
  }
}

// The vectors are indexed by region UID, like RegionWeather. A region without terrain keeps the
// default category and hierarchy 0.
TWeather::DrawTerrains TWeather::TakeTerrains() const {
  DrawTerrains terrains;
  terrains.categories.resize(RegionWeather.size());
  terrains.hierarchies.assign(RegionWeather.size(), 0);
  for (size_t uid = 0; uid < RegionWeather.size(); ++uid) {
    if (!ValidRegion(static_cast<int32_t>(uid))) continue;
    const TRegionDef* region = RegionDefs->Get(static_cast<int32_t>(uid));
    const TTerrainDef* terrain = region ? region->GetTerrainDef() : nullptr;
    if (terrain == nullptr) continue;
    terrains.categories[uid] = terrain->GetWeatherCategory();
    terrains.hierarchies[uid] = terrain->GetWeatherHierarchy();
  }
  return terrains;
}

void TWeather::DrawArea(int32_t areaUID, const std::string& month, bool bySeverity, int32_t severity, bool tutorial,
                        const DrawTerrains& terrains) {
  const std::vector<int32_t> regions = AreaRegions(areaUID);
  for (const int32_t regionUID : regions) {
    if (!ValidRegion(regionUID)) continue;
    int32_t& weather = RegionWeather[static_cast<size_t>(regionUID)];
    // The region may have its code from an earlier area or from the Spread of an earlier region.
    if (weather != WeatherNotDrawn) continue;
    if (tutorial) {
      weather = WeatherClear;
      continue;
    }
    const std::string text = PatternText(areaUID, month, terrains.categories[static_cast<size_t>(regionUID)]);
    const std::vector<int32_t> candidates = FindCandidates(text);
    if (bySeverity) {
      // Missing patterns are a fault of the data, not of the game: the
      // region is taken as clear and the turn goes on.
      if (static_cast<int32_t>(candidates.size()) < WeatherCandidateCount) {
        WriteLog({"CalcWeathers", "Missing entries when searching this pattern", text, "when checking region",
                  regionUID},
                 LogError);
        // Leaving before Spread keeps this stand-by value from reaching other regions.
        weather = WeatherClear;
        continue;
      }
      weather = DrawBySeverity(candidates, severity, regionUID);
    } else {
      weather = DrawByWeight(candidates);
    }
    Spread(regionUID, regions, terrains);
  }
}

// An empty bag, as when no pattern matched, gives clear without a log line.
int32_t TWeather::DrawByWeight(const std::vector<int32_t>& candidates) const {
  TRandomBag bag;
  for (const int32_t index : candidates) {
    const weather_detail::TPatternValue value =
        weather_detail::SplitPatternValue(PatternValues[static_cast<size_t>(index)]);
    bag.Add(value.code, false, value.weight);
  }
  return bag.Count() > 0 ? bag.Pick() : WeatherClear;
}

// Needs at least WeatherCandidateCount candidates, which DrawArea checks; further ones are
// ignored.
int32_t TWeather::DrawBySeverity(const std::vector<int32_t>& candidates, int32_t severity, int32_t regionUID) const {
  // The five candidates stand for the codes 0 to 4 in file order, whatever
  // weather they name; the weight of the last is never used, since the die
  // goes past the fourth sum only into the last code.
  int64_t cumulative = 0;
  int32_t drawn = WeatherBlizzard;
  for (int32_t position = 0; position < WeatherCandidateCount; ++position) {
    const std::string& text = PatternValues[static_cast<size_t>(candidates[static_cast<size_t>(position)])];
    const weather_detail::TPatternValue value = weather_detail::SplitPatternValue(text);
    if (value.code != position)
      WriteLog({"TWeather.CalcWeathers", "Data error in pattern", text, "Region", regionUID}, LogError);
    // WeatherBlizzard doubles as "nothing chosen yet". With weights 40, 30, 15 and 10, severity 75
    // passes the sums 40 and 70 and stops at 85, position 2; severity 96 passes all four and stays
    // a blizzard. The loop still runs on to check the remaining codes.
    if (position == WeatherCandidateCount - 1 || drawn != WeatherBlizzard) continue;
    cumulative += value.weight;
    if (severity <= cumulative) drawn = position;
  }
  return drawn;
}

// Reaches every other valid region of the area, whether or not it borders this one. A region
// changed here does not spread further by itself.
void TWeather::Spread(int32_t regionUID, const std::vector<int32_t>& areaRegions, const DrawTerrains& terrains) {
  const size_t from = static_cast<size_t>(regionUID);
  const int32_t code = RegionWeather[from];
  for (const int32_t other : areaRegions) {
    if (other == regionUID || !ValidRegion(other)) continue;
    const size_t to = static_cast<size_t>(other);
    int32_t& weather = RegionWeather[to];
    if (weather == WeatherNotDrawn && terrains.categories[to] == terrains.categories[from]) weather = code;
    // Weather settles harder on the higher ground of the area.
    if (weather != WeatherNotDrawn && terrains.hierarchies[from] < terrains.hierarchies[to])
      weather = std::max(weather, code);
  }
}

}  // namespace tolk
