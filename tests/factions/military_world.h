// The small army of the military administration tests on a map: land and sea regions, two theaters, the shared
// region state, and leaders that carry theater-commander abilities.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "definitions/abilities.h"
#include "definitions/terrains.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "military_fixture.h"

namespace tolk::testing {

// Regions 0..9: land but for the seas 8 and 9. The Northern Theater (area 0) holds regions 5, 6 and 8, the
// Southern Theater (area 1) regions 7 and 9. Models 7 (a marshal, rank 3) and 8 (an admiral, a naval leader) and
// their definitions 6 and 7 are added to the army.
class MilitaryWorldTest : public MilitaryTest {
 protected:
  static constexpr int32_t RegionCount = 10, NorthSea = 8, SouthSea = 9;
  static constexpr int32_t NorthTheater = 0, SouthTheater = 1;
  static constexpr int32_t Marshal = 7, Admiral = 8;
  static constexpr int32_t MarshalDef = 6, AdmiralDef = 7;
  static constexpr int32_t LandTerrainUID = 0, SeaTerrainUID = 1;

  MilitaryWorldTest() {
    AddModel(Marshal, "Marshal Dorn", FamilyLeader, 1, 3, LandKind, "ARD");
    AddModel(Admiral, "Admiral Vey", FamilyLeader, 1, 2, NavalKind, "ARD");
    Models->Get(Admiral)->LandLeader = false;
    Models->Get(Admiral)->NavalLeader = true;
    AddDef(MarshalDef, "Marshal Dorn", Marshal, 1);
    AddDef(AdmiralDef, "Admiral Vey", Admiral, 1);
    TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-terrains-folder"));
    for (int32_t uid : {LandTerrainUID, SeaTerrainUID}) {
      auto terrain = std::make_unique<TTerrainDef>();
      terrain->UID = uid;
      terrain->Kind = uid == SeaTerrainUID ? 1 : 0;
      TerrainDefs->TUIDObjectList::Add(std::move(terrain));
    }
    RegionDefs = std::make_unique<TRegionDefs>();
    for (int32_t uid = 0; uid < RegionCount; ++uid) {
      auto def = std::make_unique<TRegionDef>();
      def->UID = uid;
      def->Name = "Region " + std::to_string(uid);
      def->TerrainType = uid == NorthSea || uid == SouthSea ? SeaTerrainUID : LandTerrainUID;
      def->GrandAreaUID = uid == 5 || uid == 6 || uid == NorthSea ? NorthTheater
                          : uid == 7 || uid == SouthSea   ? SouthTheater
                                                          : -1;
      RegionDefs->Add(std::move(def));
    }
    Areas = std::make_unique<TAreas>();
    AddTheater(NorthTheater, "Northern Theater", {HomeRegion, CoastRegion, NorthSea});
    AddTheater(SouthTheater, "Southern Theater", {HillsRegion, SouthSea});
    Theaters = std::make_unique<TTheaters>();
    Theaters->Fill(*Areas);
    Commons = std::make_unique<TRegionCmns>(nullptr, &Game());
    MapLinks.GameRegionCommons = [this] { return Commons.get(); };
    map_links::SetMapLinkOverrides(&MapLinks);
  }
  ~MilitaryWorldTest() override {
    map_links::SetMapLinkOverrides(nullptr);
    ResetGameFactions();
    Commons.reset();
    ResetAreasAndTheaters();
    ResetRegionDefs();
    ResetTerrainDefs();
  }

  static void AddTheater(int32_t uid, const std::string& name, const std::vector<int32_t>& regions) {
    auto area = std::make_unique<TArea>();
    area->UID = uid;
    area->Name = name;
    area->Hierarchy = AreaHierarchyGrand;
    for (int32_t region : regions) area->Add(region);
    Areas->Add(std::move(area));
  }

  // Gives the model a theater-commander ability (kind 23, leader scope) of up to six slot/value pairs.
  void GiveCommanderAbility(int32_t model, const std::vector<std::pair<int32_t, int32_t>>& pairs) {
    auto def = std::make_unique<TAbiDef>();
    def->UID = static_cast<int32_t>(abilityDefs_.size()) + 100;
    def->Kind = 23;
    def->Appliance = 3;
    def->Params.fill(0);
    for (size_t i = 0; i < pairs.size(); ++i) {
      def->Params[2 * i] = pairs[i].first;
      def->Params[2 * i + 1] = pairs[i].second;
    }
    auto ability = std::make_unique<TAbiModel>();
    ability->AbiUID = def->UID;
    ability->Def = def.get();
    ability->Level = 1;
    Models->Get(model)->Abilities.push_back(std::move(ability));
    abilityDefs_.push_back(std::move(def));
  }

  // The shared state of every region, after stacks were placed or moved.
  void RefreshCommons() {
    for (int32_t uid = 0; uid < RegionCount; ++uid) Commons->Update(uid, 16);
  }

  std::unique_ptr<TRegionCmns> Commons;
  map_links::TMapLinkOverrides MapLinks;
  std::vector<std::unique_ptr<TAbiDef>> abilityDefs_;
};

}  // namespace tolk::testing
