// Terrain definitions: what each ground or water costs movers, changes in battle and shows, in each weather.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/colours.h"
#include "core/uid_objects.h"

namespace tolk {

// The mover classes, indexed as the keys of a weather record: Ranger, LitFoot,
// MedFoot, HvyFoot, MedHorse, HvyHorse, Wheeled, Ocean, Shallow, AllWater,
// Coastal, LitHorse, Tracked, RailRoad.
constexpr int32_t MoveTypeCount = 14;
// The day cost meaning "cannot enter"; movement, supply and the AI compare with it.
constexpr int32_t ImpassableMoveCost = 3000;
constexpr int32_t DefaultTerrainSupply = 3;
// Weather codes 0 clear, 1 mud, 2 snow, 3 frozen, 4 blizzard.
constexpr int32_t TerrainWeatherCount = 5;
// Battle modifiers are given per model sub-type 0..6.
constexpr int32_t TerrainSubTypeCount = 7;

using TTerrainWeatherInts = std::array<int32_t, TerrainWeatherCount>;
using TTerrainWeatherTexts = std::array<std::string, TerrainWeatherCount>;
using TTerrainModifiers = std::array<std::array<int32_t, TerrainSubTypeCount>, TerrainWeatherCount>;

// One kind of ground or water. Kind 0 is land, any other value water.
// Read-only once its table is loaded.
class TTerrainDef : public TUIDObject {
 public:
  TTerrainDef();

  std::array<std::array<int32_t, MoveTypeCount>, TerrainWeatherCount> MoveCosts{};
  TTerrainModifiers ATKFire{}, DefFire{}, ATKProt{}, DEFProt{}, ATKTQ{}, DEFTQ{};
  TTerrainWeatherInts HideBonus{}, RangeMod{}, MaxRange{}, Supply{}, Harshness{}, FatigueLevel{}, ExtraSupply{},
      Combat_Units_Quota{}, Support_Units_Quota{}, Combat_Units_OffCost{}, Support_Units_OffCost{};
  TTerrainWeatherTexts ImageName, WeatherName;
  // The keys IsOpenTerrain and IsWildTerrain; read through the methods of those names.
  bool OpenTerrain = false, WildTerrain = false;
  std::string WeatherCategory;
  int32_t WeatherHierarchy = 0;
  bool IsCrossing = false, IsBeach = false, IsFort = false;
  // No key sets these two; the battle rules read the first.
  bool ExtraFlag1 = false, ExtraFlag2 = false;
  TColour Color = 0;

  // Days for the mover class to enter in the weather, at least 1;
  // ImpassableMoveCost for weather -1 or a bad mover class.
  int32_t GetDayCost(int32_t weather, int32_t moveType) const;
  // The fire modifier (a percentage) applied times times over.
  int32_t GetATKFire(int32_t weather, int32_t subType, int32_t times) const;
  int32_t GetDEFFire(int32_t weather, int32_t subType, int32_t times) const;
  // factor x the modifier.
  int32_t GetATKProt(int32_t weather, int32_t subType, int32_t factor) const;
  int32_t GetDEFProt(int32_t weather, int32_t subType, int32_t factor) const;
  int32_t GetATKTQ(int32_t weather, int32_t subType, int32_t factor) const;
  int32_t GetDEFTQ(int32_t weather, int32_t subType, int32_t factor) const;

  int32_t GetHideBonus(int32_t weather) const;
  int32_t GetRangeMod(int32_t weather) const;
  int32_t GetMaxRange(int32_t weather) const;
  int32_t GetSupply(int32_t weather) const;
  int32_t GetHarshness(int32_t weather) const;
  int32_t GetFatigueLevel(int32_t weather) const;
  int32_t GetCombatUnitsQuota(int32_t weather) const;
  int32_t GetSupportUnitsQuota(int32_t weather) const;
  int32_t GetCombatUnitsOffCost(int32_t weather) const;
  int32_t GetSupportUnitsOffCost(int32_t weather) const;
  const std::string& GetWeatherName(int32_t weather) const;
  // Any weather outside 0..4 shows the clear-weather image.
  const std::string& GetImageName(int32_t weather) const;

  bool IsOpenTerrain() const { return OpenTerrain; }
  bool IsWildTerrain() const { return WildTerrain; }
  int32_t GetWeatherHierarchy() const { return WeatherHierarchy; }
  // The weather patterns' category: the file's own with weaAdvancedTerrains,
  // else a fixed one by UID.
  std::string GetWeatherCategory() const;
  // Whether the UID is listed in the WeatherResistance1, 2 or 3 setting.
  bool IsWinterizedTerrain() const;
  bool IsTropicalizedTerrain() const;
  bool IsDesertTrainedTerrain() const;
};

// What the forces work out from a terrain table for every refresh of a stack, kept with the table, which no rule
// changes once it is loaded: made on first use, for the count of terrains the table had then.
struct TTerrainPassageMemo {
  int32_t Count = -1;
  // Terrain k at position k, for every k; empty when the table has a gap.
  std::vector<const TTerrainDef*> InPosition;
  // The terrains closed to one kind of element in the first weather, found by its first element asked.
  struct Closed {
    bool Known = false;
    int32_t TownAsks = 0;                       // the terrains whose cost asks whether the stack stands in a town
    std::array<std::vector<int32_t>, 2> Lists;  // outside a town, and in one
  };
  std::vector<Closed> ClosedTo;
};

// The terrain table, loaded from every ".ter" file of a folder and its
// subfolders, sorted by UID. The weather tags (WeatherTagsOpen/Close) must be
// final before it is built.
class TTerrainDefs : public TUIDObjectList {
 public:
  explicit TTerrainDefs(const std::string& folder);

  // The terrain of that UID; nothing (with a log line) when there is none.
  TTerrainDef* Get(int32_t index) const;
  // The terrain's name of the weather; the "unknown" text for weather -1.
  std::string GetWeatherName(int32_t terrainUID, int32_t weather) const;

  // The battlegrounds of landings, forts and cities, and the clear terrain;
  // nullptr when the data lacks one (logged at load).
  TTerrainDef* BeachTerrain = nullptr;
  TTerrainDef* FortTerrain = nullptr;
  TTerrainDef* CityTerrain = nullptr;
  TTerrainDef* ClearTerrain = nullptr;
  int32_t TerrainCount = 0;
  mutable TTerrainPassageMemo PassageMemo;
};

// The program-wide terrain table, built by the start-up.
extern std::unique_ptr<TTerrainDefs> TerrainDefs;
// Frees the program-wide table (for tests).
void ResetTerrainDefs();

}  // namespace tolk
