// A small world for the weather tests: terrains, regions, areas and a Weathers folder of pattern files written by the test.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosting/weather.h"
#include "hosting/weather_links.h"
#include "support/test_services.h"

namespace tolk::testing {

// Terrain UIDs of the world, chosen so that the fixed category table gives
// each the category named.
constexpr int32_t PlainTerrain = 0;   // "Other", hierarchy 0
constexpr int32_t WoodsTerrain = 7;   // "Other", hierarchy 1
constexpr int32_t CoastTerrain = 13;  // "CoastalWaters", hierarchy 0
constexpr int32_t HillsTerrain = 14;  // "Hills", hierarchy 2

// Regions 0 to 4: Ardmoor (plain), Brenn (hills), Corvel (plain), Dunmere
// (woods), Grey Sound (coast). Areas: 0 "North" (a Grand Area of regions 0
// to 3 in that order, internal name "North"), 1 "Sea" (a Grand Area of region
// 4, internal name "Sea"), 2 "Vale" (a Mid Area of regions 0 and 1, internal
// name "Vale").
class WeatherWorld {
 public:
  WeatherWorld();
  ~WeatherWorld();
  WeatherWorld(const WeatherWorld&) = delete;
  WeatherWorld& operator=(const WeatherWorld&) = delete;

  // Writes a file of the Weathers folder (a relative native path) from lines,
  // each ended by CR LF.
  void WriteWeatherFile(const std::string& relative, const std::vector<std::string>& lines) const;
  // Five pattern rows of an area, month and category, the weights in code order.
  static std::vector<std::string> Rows(const std::string& area, const std::string& month, const std::string& category,
                                       const std::vector<int32_t>& weights);
  // A weather made by the world's owner, after the files are written.
  std::unique_ptr<TWeather> MakeWeather();

  ServiceScope Services;
  TempFolder Folder;
  bool Tutorial = false;
  weather_links::TWeatherLinkOverrides Links;

 private:
  int ownerStandIn_ = 0;
};

// The game generator's draws, computed apart from it: after seed, the draw in
// 0 .. n - 1 of each n in turn.
std::vector<int32_t> ExpectedDraws(uint32_t seed, const std::vector<int32_t>& ranges);
// The generator's state after that many draws from seed.
uint32_t SeedAfter(uint32_t seed, int32_t draws);
// The first seed from 1 up whose first draws of the ranges give the values.
uint32_t SeedGiving(const std::vector<int32_t>& ranges, const std::vector<int32_t>& values);

}  // namespace tolk::testing
