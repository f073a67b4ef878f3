// A small real world for the movement rules of forces: two game factions, a row of regions with its terrains,
// weather and shared region state, structure definitions (a city, a fort, a canal), and stacks listed by their
// faction and region records.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "definitions/factions.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "force_fixture.h"
#include "hosting/weather.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"

namespace tolk::testing {

class MovementWorldTest : public ForceTablesTest {
 protected:
  // Terrains by UID: the plain (the clear terrain) takes 2 days, the hills 9,
  // the wood 3; the mire takes 2, 3, 4 and 5 days in the weathers 0 to 3 and
  // closes in weather 4, the bog also closes in weather 3; the ford is a
  // crossing of 9 days; the sea closes to land units.
  static constexpr int32_t Plain = 0, Hills = 1, Wood = 2, Mire = 3, Bog = 4, Ford = 5, Sea = 6;
  // Regions 0 to 5 are plain land (the stacks stand in LandRegion, 5); 6 is
  // sea; 7 is the sea region of the force fixture.
  static constexpr int32_t Destination = 3, SeaLane = 6;
  // Structure definitions by UID.
  static constexpr int32_t CityDef = 0, FortDef = 1, CanalDef = 2;

  MovementWorldTest() {
    ResetGameFactions();
    FactionDefs = std::make_unique<TFactionDefs>();
    AddFactionDef(0, "ARD", "Kingdom of Ardenia");
    AddFactionDef(1, "BRE", "Republic of Brenn");
    TFactions& game = GameFactions();
    own_ = game.GetFaction(game.AddFaction(TFaction::Create(&game, 0)));
    other_ = game.GetFaction(game.AddFaction(TFaction::Create(&game, 1)));

    TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-terrains-folder"));
    AddTerrain(Plain, 0, {2, 2, 2, 2, 2});
    AddTerrain(Hills, 0, {9, 9, 9, 9, 9});
    AddTerrain(Wood, 0, {3, 3, 3, 3, 3});
    AddTerrain(Mire, 0, {2, 3, 4, 5, ImpassableMoveCost});
    AddTerrain(Bog, 0, {2, 3, 4, ImpassableMoveCost, ImpassableMoveCost});
    AddTerrain(Ford, 0, {9, 9, 9, 9, 9})->IsCrossing = true;
    AddTerrain(Sea, 1, {ImpassableMoveCost, ImpassableMoveCost, ImpassableMoveCost, ImpassableMoveCost,
                        ImpassableMoveCost});
    RegionDefs = std::make_unique<TRegionDefs>();
    for (int32_t uid = 0; uid <= SeaRegion; ++uid) {
      auto region = std::make_unique<TRegionDef>();
      region->UID = uid;
      region->Name = "Region " + std::to_string(uid);
      region->TerrainType = uid == SeaLane || uid == SeaRegion ? Sea : Plain;
      RegionDefs->Add(std::move(region));
    }

    StrucDefs = std::make_unique<TStrucDefs>(std::string("\\no-such-structures-folder"));
    AddStrucDef(CityDef, "City", skCity, "", true);
    AddStrucDef(FortDef, "Fort", skFort, "", false);
    AddStrucDef(CanalDef, "Canal", skVarious, "*Is_Canal*", false);

    // Infantry, guns and ships fight: a stack of them besieges.
    for (int32_t uid : {Infantry, Guns, Ship}) Models->Get(uid)->IsSupport = false;
    Models->Get(Infantry)->MoveType = mtMediumFoot;
    Models->Get(Infantry)->SupMovePen = 50;
    Models->Get(Guns)->MoveType = mtMediumFoot;
    Models->Get(Ship)->MoveType = mtOcean;

    WeathersFolder = "\\no-such-weathers-folder";
    weather_ = std::make_unique<TWeather>(reinterpret_cast<TGameSim*>(&ownerStandIn_), 1);
    SetGameWeather(weather_.get());
    commons_ = std::make_unique<TRegionCmns>(nullptr, &GameFactions());
    mapLinks_.GameRegionCommons = [this] { return commons_.get(); };
    map_links::SetMapLinkOverrides(&mapLinks_);
  }
  ~MovementWorldTest() override {
    map_links::SetMapLinkOverrides(nullptr);
    SetGameWeather(nullptr);
    commons_.reset();
    weather_.reset();
    ResetGameFactions();
    ResetFactionDefs();
    ResetRegionDefs();
    ResetTerrainDefs();
    ResetStrucDefs();
    WeathersFolder.clear();
  }

  static void AddFactionDef(int32_t uid, const std::string& tag, const std::string& name) {
    TFactionDefStruc rec;
    rec.UID = uid;
    rec.FactionTag = tag;
    rec.Name = name;
    FactionDefs->Add(std::make_unique<TFactionDef>(rec));
  }

  // A terrain of a kind whose days, by weather code 0 to 4, are the same for every move type.
  static TTerrainDef* AddTerrain(int32_t uid, int32_t kind, std::array<int32_t, 5> days) {
    auto terrain = std::make_unique<TTerrainDef>();
    terrain->UID = uid;
    terrain->Kind = kind;
    terrain->Name = "Terrain " + std::to_string(uid);
    for (size_t w = 0; w < terrain->MoveCosts.size(); ++w) terrain->MoveCosts[w].fill(days[std::min<size_t>(w, 4)]);
    TTerrainDef* raw = terrain.get();
    TerrainDefs->TUIDObjectList::Add(std::move(terrain));
    return raw;
  }

  static void AddStrucDef(int32_t uid, const std::string& name, int32_t kind, const std::string& attributes,
                          bool inCityScape) {
    TStrucDefStruc rec;
    rec.UID = uid;
    rec.Name = name;
    rec.Kind = kind;
    rec.MaxLevel = 5;
    rec.Attributes = attributes;
    rec.InCityScape = inCityScape ? 1 : 0;
    StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(rec));
  }

  // A completed structure of the faction in its record of the region, with the shared state brought up to date.
  TStructure& AddStructure(TFaction& faction, int32_t region, int32_t def, int32_t level) {
    TRegion* record = faction.Regions->Fetch(region, true);
    TStructureStruc rec;
    InitStructureStruc(rec, def, faction.UID);
    rec.Level = level;
    std::unique_ptr<TStructure> structure = TStructure::Create(&record->Structures, rec);
    TStructure& added = *structure;
    record->AddStruc(std::move(structure));
    commons_->Update(region, RegionUpdateStructures);
    return added;
  }

  // A stack of the faction in the region, listed by the faction and its region record.
  TGroup& Stack(TFaction& faction, int32_t region, const std::string& name) {
    auto stack = MakeStack(faction.UID, region, name);
    TGroup* raw = stack.get();
    faction.AddGroup(std::move(stack));
    faction.Regions->Fetch(region, true)->AttachGroup(raw, true);
    return *raw;
  }

  // The shared state of a region after its stacks or structures changed.
  void Refresh(int32_t region) { commons_->Update(region, RegionUpdateGroups | RegionUpdateStructures); }

  TRegionCmn& Common(int32_t region) { return *commons_->Get(region); }

  TFaction* own_ = nullptr;
  TFaction* other_ = nullptr;
  std::unique_ptr<TWeather> weather_;
  std::unique_ptr<TRegionCmns> commons_;
  map_links::TMapLinkOverrides mapLinks_;

 private:
  int ownerStandIn_ = 0;
};

}  // namespace tolk::testing
