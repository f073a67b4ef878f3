// A faction with a small map, structure definitions and the shared region state.
#include "economy_fixture.h"

#include <memory>
#include <string>

#include "definitions/structures.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"

namespace tolk::testing {

// Builds a small world for economy tests and tears it down again. The constructor fills the global
// region and structure definitions, then creates the shared region state and routes the map and
// economy link lookups to this fixture. The helpers then write into a faction's own records, and a
// new structure is followed by an update of the shared state for its region. The destructor must
// undo the global changes, since they would otherwise outlast the test.
EconomyTest::EconomyTest() {
  RegionDefs = std::make_unique<TRegionDefs>();
  for (int32_t uid = 0; uid < RegionCount; ++uid) {
    auto def = std::make_unique<TRegionDef>();
    def->UID = uid;
    def->Name = "Region " + std::to_string(uid);
    // Neighbours are linked both ways and the row does not wrap: region 0 links only to 1, region
    // 1 to 0 and 2.
    if (uid > 0) def->Links.AddLink(uid - 1);
    if (uid + 1 < RegionCount) def->Links.AddLink(uid + 1);
    RegionDefs->Add(std::move(def));
  }
  StrucDefs = std::make_unique<TStrucDefs>(std::string("\\no-such-structures-folder"));
  const auto add = [](int32_t uid, const char* name, int32_t kind, int32_t subKind, int32_t vp) {
    TStrucDefStruc rec;
    rec.UID = uid;
    rec.Name = name;
    rec.Kind = kind;
    rec.SubKind = subKind;
    rec.MaxLevel = 10;
    // Production sites and skVarious structures may be duplicated; the other kinds are exclusive.
    rec.IsExclusive = kind == skProdSite || kind == skVarious ? 0 : 1;
    rec.CanDuplicate = kind == skProdSite || kind == skVarious ? 1 : 0;
    rec.VPGainOnStcBuilt = vp;
    StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(rec));
  };
  add(CityDef, "City", skCity, -1, 10);
  add(FortDef, "Fort", skFort, -1, 10);
  add(DepotDef, "Depot", skDepot, -1, 0);
  add(HarbourDef, "Harbour", skHarbor, -1, 0);
  add(FarmDef, "Farm", skProdSite, 4, 10);
  add(ChapelDef, "Chapel", skVarious, 1, 12);
  add(MarketDef, "Market", skVarious, 2, 14);
  add(AcademyDef, "Academy", skVarious, 3, 12);
  Commons = std::make_unique<TRegionCmns>(nullptr, &Game());
  // Commons is looked up at each call, so the lambda must not outlive this fixture.
  MapLinks.GameRegionCommons = [this] { return Commons.get(); };
  map_links::SetMapLinkOverrides(&MapLinks);
  economy_links::SetEconomyLinkOverrides(&EconomyLinks);
}

void EconomyTest::SetFacModCell(TFaction& faction, int32_t row, int32_t slot, int32_t value) {
  faction.FacModCells.resize(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots);
  // Cells lie row after row; row and slot are not checked against the table's size.
  faction.FacModCells[static_cast<size_t>(row) * TFaction::FacModSlots + static_cast<size_t>(slot)] = value;
}

EconomyTest::~EconomyTest() {
  // The overrides point at members of this fixture, so they are withdrawn before those members
  // die.
  economy_links::SetEconomyLinkOverrides(nullptr);
  map_links::SetMapLinkOverrides(nullptr);
  ResetGameFactions();
  Commons.reset();
  ResetStrucDefs();
  ResetRegionDefs();
}

TRegion& EconomyTest::Record(TFaction& faction, int32_t regionUID) { return *faction.Regions->Fetch(regionUID, true); }

TStructure& EconomyTest::AddStructure(TFaction& faction, int32_t regionUID, int32_t defUID, int32_t level) {
  TRegion& record = Record(faction, regionUID);
  TStructureStruc rec;
  InitStructureStruc(rec, defUID, faction.UID);
  rec.Level = level;
  rec.Name = StrucDefs->Get(defUID)->Name + " " + std::to_string(regionUID);
  std::unique_ptr<TStructure> structure = TStructure::Create(&record.Structures, rec);
  // The reference is taken before the move, which leaves the pointer empty.
  TStructure& added = *structure;
  record.AddStruc(std::move(structure));
  Commons->Update(regionUID, 16);
  return added;
}

void EconomyTest::MakeCapital(TFaction& faction, int32_t regionUID) {
  // Clearing first drops earlier capitals, so one entry remains.
  faction.CapitalRegions.Clear();
  faction.CapitalRegions.Add(regionUID, 1);
}

}  // namespace tolk::testing
