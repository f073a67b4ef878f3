// A small world for the weather tests: its terrains, regions and areas, its Weathers folder, and the generator's draws worked out apart.
#include "hosting/weather_world.h"

#include <filesystem>
#include <fstream>

#include "core/dates.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/terrains.h"
#include "map/areas.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {

namespace {

// Adds one terrain to the global TerrainDefs, which must already exist, with values worked out
// from its UID.
void AddTerrain(int32_t uid, const char* name, int32_t kind, int32_t hierarchy, const std::string& category) {
  auto terrain = std::make_unique<TTerrainDef>();
  terrain->UID = uid;
  terrain->Name = name;
  terrain->Kind = kind;
  terrain->WeatherHierarchy = hierarchy;
  terrain->WeatherCategory = category;
  // Distinct values per terrain and weather, so that a query that reads the
  // wrong terrain or the wrong weather shows.
  for (int32_t w = 0; w < TerrainWeatherCount; ++w) {
    // Weathers 0 and 1 share one harshness and the climb starts at weather 2: UID 7 gives 70, 70,
    // 71, 72 and so on.
    terrain->Harshness[static_cast<size_t>(w)] = w >= 2 ? (w - 1) + uid * 10 : uid * 10;
    terrain->FatigueLevel[static_cast<size_t>(w)] = 100 + uid * 10 + w;
    terrain->HideBonus[static_cast<size_t>(w)] = 200 + uid * 10 + w;
  }
  // The qualified name calls the base list's Add directly, whatever Add the terrain table itself
  // may declare.
  TerrainDefs->TUIDObjectList::Add(std::move(terrain));
}

void AddRegion(int32_t uid, const char* name, int32_t terrain, int32_t grandArea) {
  auto region = std::make_unique<TRegionDef>();
  region->UID = uid;
  region->Name = name;
  region->TerrainType = terrain;
  region->GrandAreaUID = grandArea;
  RegionDefs->Add(std::move(region));
}

void AddArea(int32_t uid, const char* name, const char* internalName, int32_t hierarchy,
             const std::vector<int32_t>& regions) {
  auto area = std::make_unique<TArea>();
  area->UID = uid;
  area->Name = name;
  area->InternalName = internalName;
  area->Hierarchy = hierarchy;
  for (const int32_t region : regions) area->Add(region);
  Areas->Add(std::move(area));
}

}  // namespace

// Services and Folder are members, so they are already constructed when this body runs and
// Folder's paths can be used at once. The body replaces program-wide state, so two worlds must not
// be alive together.
WeatherWorld::WeatherWorld() {
  ResetSettingsToDefaults();
  TFileParser::Reset();
  ClearPreRolledDice();
  SetCalendar(12);
  WeathersFolder = Folder.Root + "Weathers";
  std::filesystem::create_directories(std::filesystem::path(Folder.NativeRoot) / "Weathers");

  // A folder that does not exist leaves the table empty, so it holds just the four terrains added
  // below.
  TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-terrains-folder"));
  AddTerrain(PlainTerrain, "Plain", 0, 0, "Other");
  AddTerrain(WoodsTerrain, "Woods", 0, 1, "Other");
  AddTerrain(CoastTerrain, "Coast", 1, 0, "CoastalWaters");
  AddTerrain(HillsTerrain, "Hills", 0, 2, "Hills");

  RegionDefs = std::make_unique<TRegionDefs>();
  AddRegion(0, "Ardmoor", PlainTerrain, 0);
  AddRegion(1, "Brenn", HillsTerrain, 0);
  AddRegion(2, "Corvel", PlainTerrain, 0);
  AddRegion(3, "Dunmere", WoodsTerrain, 0);
  AddRegion(4, "Grey Sound", CoastTerrain, 1);

  Areas = std::make_unique<TAreas>();
  AddArea(0, "North", "North", AreaHierarchyGrand, {0, 1, 2, 3});
  AddArea(1, "Sea", "Sea", AreaHierarchyGrand, {4});
  AddArea(2, "Vale", "Vale", AreaHierarchyMid, {0, 1});

  // The lambda reads Tutorial at each call, so a test can switch it after construction. It ignores
  // the game pointer, which here points to no real game.
  Links.GameIsTutorial = [this](const TGameSim*) { return Tutorial; };
  weather_links::SetWeatherLinkOverrides(&Links);
  // The empty terrain folder's line is not what the tests look at.
  ResetLogger();
}

// The body runs before the members are destroyed, so the override pointer to Links is cleared
// while Links still exists.
WeatherWorld::~WeatherWorld() {
  weather_links::SetWeatherLinkOverrides(nullptr);
  SetGameWeather(nullptr);
  ResetAreasAndTheaters();
  ResetRegionDefs();
  ResetTerrainDefs();
  ResetGlobalPaths();
  ResetSettingsToDefaults();
  TFileParser::Reset();
  SetCalendar(12);
}

void WeatherWorld::WriteWeatherFile(const std::string& relative, const std::vector<std::string>& lines) const {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  Folder.Write("Weathers/" + relative, text);
}

std::vector<std::string> WeatherWorld::Rows(const std::string& area, const std::string& month,
                                            const std::string& category, const std::vector<int32_t>& weights) {
  static const char* const names[] = {"Clear", "Mud", "Snow", "Frozen", "Blizzard"};
  std::vector<std::string> rows;
  // Fewer than five weights give fewer rows, and weights past the fifth are ignored. Rows("North",
  // "May", "Other", {10, 20}) gives "North|May|Other|Clear|10" and "North|May|Other|Mud|20".
  for (size_t i = 0; i < weights.size() && i < 5; ++i)
    rows.push_back(area + "|" + month + "|" + category + "|" + names[i] + "|" + std::to_string(weights[i]));
  return rows;
}

std::unique_ptr<TWeather> WeatherWorld::MakeWeather() {
  // The owner is the address of an int and serves as an identity only; reading a game's fields
  // through it would be undefined. The weather must not outlive this world.
  return std::make_unique<TWeather>(reinterpret_cast<TGameSim*>(&ownerStandIn_), 1);
}

std::vector<int32_t> ExpectedDraws(uint32_t seed, const std::vector<int32_t>& ranges) {
  std::vector<int32_t> draws;
  uint64_t state = seed;
  for (const int32_t n : ranges) {
    // The mask keeps the state to 32 bits, and the product fits in 64 bits before it is cut.
    state = (state * 134775813ULL + 1ULL) & 0xFFFFFFFFULL;
    // The high half of state times n scales the state into 0 .. n - 1 for a positive n. Seed 1
    // steps to 134775814, and with n = 100 the draw is 3.
    draws.push_back(static_cast<int32_t>((state * static_cast<uint64_t>(n)) >> 32));
  }
  return draws;
}

uint32_t SeedAfter(uint32_t seed, int32_t draws) {
  uint64_t state = seed;
  // The range of a draw never touches the state, so the count alone is enough; zero draws return
  // the seed itself.
  for (int32_t i = 0; i < draws; ++i) state = (state * 134775813ULL + 1ULL) & 0xFFFFFFFFULL;
  return static_cast<uint32_t>(state);
}

uint32_t SeedGiving(const std::vector<int32_t>& ranges, const std::vector<int32_t>& values) {
  // The unsigned seed wraps to 0 after its highest value, which ends the search, so a result of 0
  // means no seed fits. SeedGiving({100}, {3}) returns 1. Lists of different lengths never match
  // and cost the whole search.
  for (uint32_t seed = 1; seed != 0; ++seed)
    if (ExpectedDraws(seed, ranges) == values) return seed;
  return 0;
}

}  // namespace tolk::testing
