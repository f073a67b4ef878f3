// A game root over a small map built by the test.
#include "national_world.h"

#include <memory>
#include <string>

#include "definitions/ethnics.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "factions/factions.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"

namespace tolk::testing {

// Builds a small map with a game root over it, then lets a test set the region state that national
// rules read. BuildWorld fills the global terrain and region tables, creates the root and stores
// it in Sim; BuildRow is a shortcut to it. Common, SetMainGroups, SetClasses and SetOwner go
// through Sim, so they need a built world first. Building again frees the old root, so references
// taken from it must not be kept.
NationalWorldTest::NationalWorldTest() { map_links::SetMapLinkOverrides(&MapLinks); }

// The overrides point at a member of this fixture, so they are withdrawn before it dies. The root
// is freed before the tables it was made over.
NationalWorldTest::~NationalWorldTest() {
  map_links::SetMapLinkOverrides(nullptr);
  FreeGameSim();
  ResetRegionDefs();
  ResetTerrainDefs();
}

void NationalWorldTest::BuildWorld(int32_t count, const std::vector<Link>& links, const std::vector<int32_t>& seaRegions,
                                   int32_t groups) {
  // A world built again in the same test starts from nothing: the old game
  // root goes before the map it was made over.
  FreeGameSim();
  TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-terrains-folder"));
  for (int32_t uid : {LandTerrain, SeaTerrain}) {
    auto terrain = std::make_unique<TTerrainDef>();
    terrain->UID = uid;
    terrain->Kind = uid == SeaTerrain ? 1 : 0;
    terrain->Name = uid == SeaTerrain ? "Sea" : "Plain";
    TerrainDefs->TUIDObjectList::Add(std::move(terrain));
  }
  RegionDefs = std::make_unique<TRegionDefs>();
  for (int32_t uid = 0; uid < count; ++uid) {
    auto def = std::make_unique<TRegionDef>();
    def->UID = uid;
    def->Name = "Region " + std::to_string(uid);
    bool sea = false;
    for (int32_t s : seaRegions) sea = sea || s == uid;
    def->SetTerrainType(sea ? SeaTerrain : LandTerrain);
    RegionDefs->Add(std::move(def));
  }
  // Links wait until all regions exist, because a pair may name a region with a higher UID. Each
  // end gets its own entry.
  for (const Link& link : links) {
    RegionDefs->Get(link.first)->Links.AddLink(link.second);
    RegionDefs->Get(link.second)->Links.AddLink(link.first);
  }
  Sim = &CreateGameSim();
  // The new root's own groups are cleared so that only UIDs 0 to groups-1 remain, which is 0 to 3
  // by default.
  Sim->Ethnics->Clear();
  Sim->Religions->Clear();
  for (int32_t uid = 0; uid < groups; ++uid) {
    auto ethnic = std::make_unique<TEthnic>();
    ethnic->UID = uid;
    ethnic->Name = "Ethnic " + std::to_string(uid);
    Sim->Ethnics->Add(std::move(ethnic));
    auto religion = std::make_unique<TReligion>();
    religion->UID = uid;
    religion->Name = "Religion " + std::to_string(uid);
    Sim->Religions->Add(std::move(religion));
  }
}

void NationalWorldTest::BuildRow(int32_t count) {
  std::vector<Link> links;
  // Each region is linked to the one before it: a count of 3 gives 0-1 and 1-2, and a count of 1
  // gives no links.
  for (int32_t uid = 1; uid < count; ++uid) links.emplace_back(uid - 1, uid);
  BuildWorld(count, links);
}

TRegionCmn& NationalWorldTest::Common(int32_t uid) { return *Sim->RegionCmns->Get(uid); }

TRegion& NationalWorldTest::Record(TFaction& faction, int32_t uid) { return *faction.Regions->Fetch(uid, true); }

TRegion& NationalWorldTest::Penetrated(TFaction& faction, int32_t uid, int32_t loyalty) {
  TRegion& record = Record(faction, uid);
  // 101 is the full value: the national regions tests leave out a loyal region that stands at 100.
  record.ColonialPen = 101;
  record.Loyalty = loyalty;
  return record;
}

void NationalWorldTest::SetMainGroups(int32_t uid, int32_t ethnic, int32_t religion) {
  TRegionCmn& common = Common(uid);
  // Clearing first makes a second call replace the earlier group instead of adding a share beside
  // it.
  common.Ethnics.Clear();
  common.Religions.Clear();
  if (ethnic >= 0) common.Ethnics.Add(ethnic, 100);
  if (religion >= 0) common.Religions.Add(religion, 100);
}

void NationalWorldTest::SetClasses(int32_t uid, const std::array<int32_t, 6>& classes) {
  TRegionCmn& common = Common(uid);
  common.Serviles = classes[0];
  common.Peasants = classes[1];
  common.Workers = classes[2];
  common.MiddleClass = classes[3];
  common.UpperClass = classes[4];
  common.Aristocrats = classes[5];
  int32_t total = 0;
  for (int32_t c : classes) total += c;
  // The total is derived here so that it agrees with the classes: 1, 2, 3, 4, 5 and 6 give 21.
  common.PopTotal = total;
}

void NationalWorldTest::SetOwner(int32_t uid, TFaction* faction) {
  for (int32_t i = 0; i < Sim->Factions->Count(); ++i) {
    TFaction* each = Sim->Factions->GetFaction(i);
    if (each == faction) Record(*each, uid).Control = 100;
    else if (TRegion* record = each->Regions->Fetch(uid, false)) record->Control = 0;
  }
  // The update must follow the loop, since the shared state has to reflect the new control values.
  Common(uid).Update(RegionUpdateStructures);
}

void NationalWorldTest::MakeCapital(TFaction& faction, int32_t uid) {
  // The list is written directly, not through SetCapitalCoeff, so the definition's limit on
  // capitals plays no part. Clearing leaves this region as the single capital.
  faction.CapitalRegions.Clear();
  faction.CapitalRegions.Add(uid, 1);
}

}  // namespace tolk::testing
