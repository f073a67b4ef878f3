// The weather model: every region's weather for the turn, its draw from the weather patterns, and what it changes.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/int_lists.h"

namespace tolk {

class BlockLines;
class TBlockWriter;
class TGameSim;

using TextLines = std::vector<std::string>;

// Weather codes. While a draw runs, WeatherNotDrawn marks a region not drawn yet.
constexpr int32_t WeatherClear = 0;
constexpr int32_t WeatherMud = 1;
constexpr int32_t WeatherSnow = 2;
constexpr int32_t WeatherFrozen = 3;
constexpr int32_t WeatherBlizzard = 4;
constexpr int32_t WeatherNotDrawn = -1;
// A region draws among at most this many patterns; the severity draw needs
// exactly this many, one per weather code in code order.
constexpr int32_t WeatherCandidateCount = 5;

// The code of a pattern's weather name (case-sensitive): "Mud" 1, "Snow" 2,
// "Frozen" or "HarshWeather" 3, "Blizzard" or "VHarshWeather" 4, anything else 0.
int32_t WeatherCode(std::string_view name);
// The English month name of a turn under the game's turns per year, from the
// turn's index within its year; empty for a calendar of another length.
std::string MonthName(int32_t turn);
// The pattern category of a terrain (see TTerrainDef::GetWeatherCategory);
// empty for a terrain the table lacks.
std::string TerrainWeatherCategory(int32_t terrainUID);

// The weather of every region for the current turn. The root object creates
// it and saves it as the "{Weather Patterns}" block of the game file; the end
// of each turn draws the next turn's weather with CalcWeathersAlt or
// CalcWeathers. The pattern tables are read once, at creation.
class TWeather {
 public:
  static constexpr const char* BlockTag = "Weather Patterns";

  // Reads the weather areas and the pattern files of the Weathers folder and
  // marks each region definition with its weather area. Every region starts
  // clear.
  TWeather(TGameSim* owner, int32_t particleValue);
  ~TWeather();
  TWeather(const TWeather&) = delete;
  TWeather& operator=(const TWeather&) = delete;

  // ---- The draws: both replace every region's weather for the turn ----
  // The plain draw: each region picks one of its patterns by weight.
  bool CalcWeathers(int32_t turn);
  // The severity draw: one die of 100 per weather area decides the codes of
  // its regions through their patterns' cumulative weights.
  bool CalcWeathersAlt(int32_t turn);

  // ---- A region's weather ----
  // A UID outside the regions is logged and ignored.
  void SetWeather(int32_t regionUID, int32_t code);
  // The code; clear for a UID outside the regions (logged).
  int32_t GetWeather(int32_t regionUID) const;
  // The share of air missions the region's weather allows, in percent.
  int32_t GetAirMissionPercent(int32_t regionUID) const;

  // ---- Seasons ----
  // Whether the turn lies in the winter of the region's hemisphere.
  bool IsNoGrowthTurn(int32_t regionUID, int32_t turn) const;
  bool IsGrowthTurn(int32_t regionUID, int32_t turn) const { return !IsNoGrowthTurn(regionUID, turn); }
  // The first part of the winter window for a southern region, the second
  // part for a northern one.
  bool IsSeasonWindowTurn(int32_t regionUID, int32_t turn) const;

  // ---- The region's current terrain under its current weather ----
  int32_t GetRegionHarshness(int32_t regionUID) const;
  int32_t GetRegionFatigue(int32_t regionUID) const;
  int32_t GetRegionHideBonus(int32_t regionUID) const;
  int32_t GetTerrainHarshness(int32_t terrainUID, int32_t code) const;
  int32_t GetTerrainFatigue(int32_t terrainUID, int32_t code) const;

  // ---- The "{Weather Patterns}" block ----
  // Empties the list, then writes the block: one line per region whose code
  // is not clear.
  bool Serialize(TextLines& lines) const;
  bool Serialize(TBlockWriter& writer) const;
  // Replaces every region's weather from the block; a block that is not one
  // is refused and leaves the weather as it was.
  bool UnSerialize(const BlockLines& lines);

  // Once a frame from the map export: the rain and snow particles.
  void UpdateParticles();

  // The patterns found for a region's search text (area internal name, month
  // and category joined by "|"): the indexes into PatternValues of the first
  // matches in file order, at most WeatherCandidateCount, the case of the
  // text ignored.
  std::vector<int32_t> FindCandidates(const std::string& searchText) const;
  // The search text of a region of the weather area in the month.
  std::string SearchText(int32_t areaUID, const std::string& month, int32_t regionUID) const;

  TGameSim* Owner = nullptr;
  int32_t ParticleValue = 0;
  // The area UIDs that are weather areas, in file (or area) order.
  TIntList WeatherAreas;
  // One entry per pattern row: its first three fields joined by "|" as the
  // file wrote them, and its last two.
  std::vector<std::string> PatternKeys;
  std::vector<std::string> PatternValues;
  // The weather code of every region, by region UID.
  std::vector<int32_t> RegionWeather;
  // How many pattern files were read, and how many ini files the folder held.
  int32_t PatternFileCount = 0;
  int32_t IniFileCount = 0;

 private:
  // The upper-cased search text of a pattern category in the weather area and month.
  std::string PatternText(int32_t areaUID, const std::string& month, const std::string& category) const;
  void ReadWeatherAreas(const std::string& file);
  void ReadPatternFiles();
  // The upper-cased key of the last pattern row added and its index entry
  // (the map's entries stay where they are): the rows of one key follow one
  // another in the files, and all but the first then cost no index search.
  struct PatternRun {
    std::string upperKey;
    std::vector<int32_t>* matches = nullptr;
  };
  void AddPattern(const std::string& line, PatternRun& run);
  void ResetRegionWeather(int32_t code);
  bool ValidRegion(int32_t regionUID) const;
  // The regions of a weather area in area order; empty for an unknown area.
  std::vector<int32_t> AreaRegions(int32_t areaUID) const;
  // The regions' pattern categories and terrain hierarchies, by region UID,
  // taken once per draw.
  struct DrawTerrains {
    std::vector<std::string> categories;
    std::vector<int32_t> hierarchies;
  };
  DrawTerrains TakeTerrains() const;
  // Draws the regions of one weather area not drawn yet: with the severity
  // die when bySeverity is set, else by weight.
  void DrawArea(int32_t areaUID, const std::string& month, bool bySeverity, int32_t severity, bool tutorial,
                const DrawTerrains& terrains);
  int32_t DrawByWeight(const std::vector<int32_t>& candidates) const;
  int32_t DrawBySeverity(const std::vector<int32_t>& candidates, int32_t severity, int32_t regionUID) const;
  void Spread(int32_t regionUID, const std::vector<int32_t>& areaRegions, const DrawTerrains& terrains);
  bool RunDraw(int32_t turn, bool bySeverity);

  // Upper-cased pattern key -> the first WeatherCandidateCount pattern
  // indexes that carry it, in file order, so that a region's look-up does
  // not walk every pattern.
  std::map<std::string, std::vector<int32_t>, std::less<>> candidateIndex_;
};

// The weather of the running game, set by the root object once it has
// created its weather and cleared before that weather is freed; nullptr
// while there is none. The rules of other subsystems reach the weather
// through it and answer as in clear weather without one.
TWeather* GameWeather();
void SetGameWeather(TWeather* weather);

}  // namespace tolk
