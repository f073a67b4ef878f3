// A small game world for the region tests: a map, structure definitions, stand-in factions with their region records and stacks, and the shared region state, wired into the region code's links.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "support/test_services.h"

namespace tolk {
class TFaction;
class TFactions;
class TGroup;
}  // namespace tolk

namespace tolk::testing {

// Terrains of the world.
constexpr int32_t LandTerrain = 0;
constexpr int32_t WaterTerrain = 1;
// Structure definitions of the world (UID = index).
constexpr int32_t CityDef = 0;
constexpr int32_t FortDef = 1;
constexpr int32_t DepotDef = 2;
constexpr int32_t HarbourDef = 3;
constexpr int32_t FarmDef = 4;      // a production site that allows duplicates
constexpr int32_t ChapelDef = 5;    // a structure of sub-kind 1, not exclusive
constexpr int32_t CityDayCost = 180;
constexpr int32_t FortDayCost = 20;

// What the region code asks of a faction, kept in plain fields.
struct FakeFaction {
  int32_t UID = -1;
  std::string Name, Tag;
  int32_t Kind = 0;
  bool InGame = true;
  bool Loading = false;
  int32_t Side = -1;
  int32_t Style = 1;
  int32_t DefUID = 0;
  std::set<int32_t> Decisions, Objectives, National, Legit, AtWarWith, Allies;
  std::unique_ptr<TListRegions> Regions;
  std::vector<std::unique_ptr<TGroup>> Stacks;

  TFaction* AsFaction() { return reinterpret_cast<TFaction*>(this); }
  static FakeFaction& Of(const TFaction& faction) {
    return *reinterpret_cast<FakeFaction*>(const_cast<TFaction*>(&faction));
  }
};

// One region of the world's map.
struct WorldRegion {
  std::string Name;
  int32_t Terrain = LandTerrain;
  std::vector<int32_t> Links;      // linked regions, in link order
  std::vector<int32_t> Outline;    // the region beyond each outline point, -1 for none
  int32_t Kind = 0;                // 1: closed for ever
};

class RegionWorld {
 public:
  // The map's regions (UID = position), with no faction yet and a shared
  // state built for them.
  explicit RegionWorld(const std::vector<WorldRegion>& regions);
  // The demo mod's map, terrains and structure definitions, read from the mod folder (a game path).
  explicit RegionWorld(const std::string& modFolder);
  ~RegionWorld();
  RegionWorld(const RegionWorld&) = delete;
  RegionWorld& operator=(const RegionWorld&) = delete;

  FakeFaction& AddFaction(int32_t uid, const std::string& name, const std::string& tag, int32_t kind = 0);
  // The faction's record of the region, made when missing.
  TRegion& Record(FakeFaction& faction, int32_t regionUID);
  // A stack of the faction standing in the region, registered in the force
  // index and listed in the faction's record of the region.
  TGroup& AddStack(FakeFaction& faction, int32_t regionUID, int32_t uid, int32_t posture = 1, int32_t inStructure = 0);
  // A completed structure of the faction in its record of the region.
  TStructure& AddStructure(FakeFaction& faction, int32_t regionUID, int32_t defUID, int32_t level = 1,
                           const std::string& name = "");
  // The shared state built anew from the map, as a game that is read gets it.
  void RebuildCommons();

  TRegionCmns& Commons() { return *commons_; }
  TFactions* FactionList() { return reinterpret_cast<TFactions*>(&factions_); }

  ServiceScope Services;
  map_links::TMapLinkOverrides Links;
  FakeFaction* Player = nullptr;
  bool Replaying = false;
  bool Processing = false;
  std::vector<int32_t> ColonialCapitals;  // per region: the capital of its colonial area, -1 none

 private:
  void InstallLinks();

  std::vector<std::unique_ptr<FakeFaction>> factions_;
  std::unique_ptr<TRegionCmns> commons_;
};

// The two-region-per-side map most tests use: land regions 0 to 3 in a row
// (0-1-2-3), sea region 4 along 1 and 2.
std::vector<WorldRegion> SmallMap();

}  // namespace tolk::testing
