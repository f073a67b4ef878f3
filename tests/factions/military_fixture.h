// A small army for the military administration tests: a few models and unit definitions, and stacks built from them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "definitions/factions.h"
#include "asset_fixture.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/region.h"
#include "map/region_table.h"

namespace tolk::testing {

// Over the named assets of AssetTest. Models: 1 Ardenian line infantry (10 hits), 2 an Ardenian general, 3 an Ardenian frigate (a ship family),
// 4 Ardenian old infantry of generation "Musket" that becomes 1 by technology, 5 Volskayan grenadiers, 6 an
// Ardenian element of no valid family. Definitions: 0 three infantry, 1 the general, 2 two frigates, 3 two old
// infantry, 4 two grenadiers, 5 the element of no family.
class MilitaryTest : public AssetTest {
 protected:
  static constexpr int32_t Infantry = 1, General = 2, Frigate = 3, OldInfantry = 4, Grenadier = 5, Stray = 6;
  static constexpr int32_t BrigadeDef = 0, GeneralDef = 1, SquadronDef = 2, OldBrigadeDef = 3, GrenadierDef = 4,
                           StrayDef = 5;
  static constexpr int32_t HomeRegion = 5, CoastRegion = 6, HillsRegion = 7;

  MilitaryTest() {
    Models = std::make_unique<TModels>();
    AddModel(0, "Unknown element", 199, 1, 0, LandKind, "CMN");
    AddModel(Infantry, "Line infantry", 21, 10, 0, LandKind, "ARD");
    AddModel(General, "General Brun", FamilyLeader, 1, 2, LandKind, "ARD");
    AddModel(Frigate, "Frigate", 92, 8, 0, NavalKind, "ARD");
    AddModel(OldInfantry, "Musketeers", 21, 10, 0, LandKind, "ARD");
    Models->Get(OldInfantry)->Generation = "Musket";
    Models->Get(OldInfantry)->TechUpg = Infantry;
    AddModel(Grenadier, "Grenadiers", 22, 10, 0, LandKind, "VOL");
    AddModel(Stray, "Stray element", -1, 5, 0, LandKind, "ARD");
    Models->Checked = true;
    UnitDefs = std::make_unique<TListUnitDefs>();
    AddDef(BrigadeDef, "Line Brigade", Infantry, 3);
    AddDef(GeneralDef, "General Brun", General, 1);
    AddDef(SquadronDef, "Frigate Squadron", Frigate, 2);
    AddDef(OldBrigadeDef, "Musket Brigade", OldInfantry, 2);
    AddDef(GrenadierDef, "Grenadier Battalion", Grenadier, 2);
    AddDef(StrayDef, "Stray Company", Stray, 1);
    FactionDefs->Get(0)->NativeTag = FactionDefs->Get(0)->CoopTag = "ARD";
    FactionDefs->Get(1)->NativeTag = FactionDefs->Get(1)->CoopTag = "VOL";
    Vol = AddFaction(1);
  }
  ~MilitaryTest() override {
    ResetGameFactions();
    TForceIndex::Reset();
    ResetUnitDefs();
    ResetModels();
  }

  static void AddDef(int32_t uid, const std::string& name, int32_t model, int32_t count) {
    FactionTest::AddDef(uid, name, model, count, true);
  }

  TRegion* Record(TFaction& faction, int32_t region) { return faction.Regions->Fetch(region, true); }

  // A region table of the regions up to the hills, each named "Region " and its UID.
  static void NamedRegionDefs() {
    RegionDefs = std::make_unique<TRegionDefs>();
    for (int32_t uid = 0; uid <= HillsRegion; ++uid) {
      auto def = std::make_unique<TRegionDef>();
      def->UID = uid;
      def->Name = "Region " + std::to_string(uid);
      RegionDefs->Add(std::move(def));
    }
  }

  // A stack of the faction in the region holding one full unit of each definition given.
  TGroup* Stack(TFaction& faction, int32_t region, const std::string& name, std::vector<int32_t> defs,
                int32_t kind = LandKind) {
    TGroup* group = faction.CreateGroup(Record(faction, region), -2, 1, false, 0, kind, name);
    for (int32_t def : defs) {
      TUnit* unit = group->CreateUnit(def, -2, 2, "Unit of " + name);
      unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
    }
    return group;
  }

  TFaction* Vol = nullptr;
};

}  // namespace tolk::testing
