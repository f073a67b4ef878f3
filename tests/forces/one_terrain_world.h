// A small world for the rules of weather and ground: the game faction of
// Ardenia and a map of regions that all share one terrain.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "definitions/factions.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "map/region_table.h"

namespace tolk::testing {

// A fresh faction-definition table holding Ardenia (UID 0), and its game faction.
inline TFaction* AddArdeniaFaction() {
  FactionDefs = std::make_unique<TFactionDefs>();
  TFactionDefStruc rec;
  rec.UID = 0;
  rec.FactionTag = "ARD";
  rec.Name = "Kingdom of Ardenia";
  FactionDefs->Add(std::make_unique<TFactionDef>(rec));
  TFactions& game = GameFactions();
  return game.GetFaction(game.AddFaction(TFaction::Create(&game, 0)));
}

// One terrain (returned, to be given its harshness and fatigue) and the
// regions 0 to lastRegion, all of that terrain.
inline TTerrainDef& MakeOneTerrainMap(int32_t terrainUID, int32_t lastRegion) {
  TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-terrains-folder"));
  auto owned = std::make_unique<TTerrainDef>();
  TTerrainDef& terrain = *owned;
  terrain.UID = terrainUID;
  TerrainDefs->TUIDObjectList::Add(std::move(owned));
  RegionDefs = std::make_unique<TRegionDefs>();
  for (int32_t uid = 0; uid <= lastRegion; ++uid) {
    auto region = std::make_unique<TRegionDef>();
    region->UID = uid;
    region->TerrainType = terrainUID;
    RegionDefs->Add(std::move(region));
  }
  return terrain;
}

}  // namespace tolk::testing
