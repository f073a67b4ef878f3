// A small game world for the region tests: its map, structure definitions, stand-in factions and the links that reach them.
#include "map/region_world.h"

#include <algorithm>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/uids.h"
#include "definitions/doodads.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "map/areas.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "settings/startup_configuration.h"

namespace tolk::testing {

namespace {

using Factions = std::vector<std::unique_ptr<FakeFaction>>;

// Only valid for a reference that really refers to such a vector, as the cast checks nothing. The
// links below rely on it to read the list that GameFactions hands out.
Factions& ListOf(TFactions& factions) { return *reinterpret_cast<Factions*>(&factions); }

void RegionWorldMakeTerrains() {
  TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-terrains-folder"));
  for (int32_t uid = 0; uid <= 1; ++uid) {
    auto terrain = std::make_unique<TTerrainDef>();
    terrain->UID = uid;
    terrain->Kind = uid == WaterTerrain ? 1 : 0;
    terrain->Name = uid == WaterTerrain ? "Sea" : "Plain";
    // Every weather row gets the same cost, so weather makes no difference to movement here: 2 on
    // land, impassable on water.
    for (auto& weather : terrain->MoveCosts) weather.fill(uid == WaterTerrain ? ImpassableMoveCost : 2);
    // The qualified name picks the base list's Add directly. Ownership passes to the list, and the
    // local pointer is null afterwards.
    TerrainDefs->TUIDObjectList::Add(std::move(terrain));
  }
}

void MakeStructureDefs() {
  StrucDefs = std::make_unique<TStrucDefs>(std::string("\\no-such-structures-folder"));
  // The numeric arguments share one type, so swapping dayCost and maxLevel would compile without
  // complaint.
  auto add = [](int32_t uid, const char* name, int32_t kind, int32_t dayCost, int32_t maxLevel, bool duplicates,
                int32_t subKind) {
    TStrucDefStruc rec;
    rec.UID = uid;
    rec.Name = name;
    rec.Kind = kind;
    rec.SubKind = subKind;
    rec.BuildCost.Days = dayCost;
    rec.MaxLevel = maxLevel;
    // One flag drives two opposite fields, so a definition here is either exclusive or can be
    // duplicated, never both.
    rec.IsExclusive = duplicates ? 0 : 1;
    rec.CanDuplicate = duplicates ? 1 : 0;
    // The hex escape stops at the dot, which is no hex digit, so a single byte A4 sits between
    // name and extension. For "City" the result is Structures\City, that byte, then .bmp.
    rec.Bitmap = std::string("Structures\\") + name + "\xA4.bmp";
    // Only the fort carries attribute text. It has a starred and an upper-case spelling of the
    // same word with different numbers, plus an entry without a number.
    rec.Attributes = kind == skFort ? "*Siege* 3|SIEGE 4|Walls" : "";
    auto def = std::make_unique<TStrucDef>(rec);
    // A farm produces, so that it can be switched off.
    if (uid == FarmDef) def->Outputs.Money = 3;
    StrucDefs->TUIDObjectList::Add(std::move(def));
  };
  add(CityDef, "City", skCity, CityDayCost, 10, false, -1);
  add(FortDef, "Fort", skFort, FortDayCost, 5, false, -1);
  add(DepotDef, "Depot", skDepot, 20, 3, false, -1);
  add(HarbourDef, "Harbour", skHarbor, 90, 5, false, -1);
  add(FarmDef, "Farm", skProdSite, 30, 5, true, 4);
  add(ChapelDef, "Chapel", skVarious, 30, 3, true, 1);
}

}  // namespace

// A row's position is its region UID, so inserting or reordering rows means renumbering every
// link. Links run both ways (0-1, 1-2, 1-4, 2-3, 2-4). In the outline lists, -1 stands for a
// stretch with no region beyond it.
std::vector<WorldRegion> SmallMap() {
  return {
      {"Ardmoor", LandTerrain, {1}, {-1, 1, -1}},
      {"Brenn", LandTerrain, {0, 2, 4}, {0, 2, 4}},
      {"Corvel", LandTerrain, {1, 3, 4}, {1, 3, 4}},
      {"Dunmere", LandTerrain, {2}, {2, -1, -1}},
      {"Grey Sound", WaterTerrain, {1, 2}, {1, 2, -1}},
  };
}

// The process-wide state is reset before anything is built, so leftovers from an earlier world
// cannot mix with this one. Definitions come before the regions that refer to terrains.
RegionWorld::RegionWorld(const std::vector<WorldRegion>& regions) {
  ResetSettingsToDefaults();
  ResetUIDCounters();
  TForceIndex::Reset();
  RegionWorldMakeTerrains();
  MakeStructureDefs();
  RegionDefs = std::make_unique<TRegionDefs>();
  for (size_t i = 0; i < regions.size(); ++i) {
    const WorldRegion& row = regions[i];
    auto def = std::make_unique<TRegionDef>();
    def->UID = static_cast<int32_t>(i);
    def->Name = row.Name;
    def->Kind = row.Kind;
    def->TerrainType = row.Terrain;
    // Boxes are 80 wide and start 100 apart, so neighbours never overlap: region 2 spans X 200 to
    // 280 with its centre at 240. The centre's Y of 90 is not the middle of the box, which runs
    // from 50 to 110.
    def->X = 100 * static_cast<int32_t>(i);
    def->Y = 50;
    def->CenterX = def->X + 40;
    def->CenterY = 90;
    def->PolyWidth = 80;
    def->PolyHeight = 60;
    def->DisplayMinX = def->X;
    def->DisplayMinY = def->Y;
    def->DisplayMaxX = def->X + 80;
    def->DisplayMaxY = def->Y + 60;
    for (const int32_t link : row.Links) def->Links.AddLink(link);
    for (const int32_t beyond : row.Outline) def->AdjacencyList.Add(beyond);
    RegionDefs->Add(std::move(def));
  }
  // One slot per region, with -1 meaning no capital.
  ColonialCapitals.assign(regions.size(), -1);
  InstallLinks();
  RebuildCommons();
  // The empty definition folders' lines are not what the tests look at.
  ResetLogger();
}

// Paths are joined by plain concatenation, so modFolder must end with a separator. Unlike the
// other constructor, this one leaves the log alone after loading.
RegionWorld::RegionWorld(const std::string& modFolder) {
  ResetSettingsToDefaults();
  ResetUIDCounters();
  TForceIndex::Reset();
  TFileParser::Reset();
  ChooseWeatherTags();
  GameDataFolder = modFolder + "GameData";
  RegionsFolder = modFolder + "GameData\\Regions";
  AreasFile = modFolder + "GameData\\Areas.ini";
  AreasExtInfosFile = modFolder + "GameData\\AreasExtInfos.ini";
  TerrainDefs = std::make_unique<TTerrainDefs>(modFolder + "GameData\\Terrains");
  DoodadDefs = std::make_unique<TDoodadDefs>(modFolder + "GameData\\Doodads");
  StrucDefs = std::make_unique<TStrucDefs>(modFolder + "GameData\\Structures");
  // Neither call takes a path, so the global paths above must be set first.
  CreateAreasAndTheaters();
  CreateRegionDefs();
  // The size is known only once the region definitions are loaded.
  ColonialCapitals.assign(static_cast<size_t>(RegionDefs->Count()), -1);
  InstallLinks();
  RebuildCommons();
}

void RegionWorld::InstallLinks() {
  using namespace map_links;
  // The member is read at call time, so the link follows every RebuildCommons. A pointer obtained
  // earlier dangles after a rebuild.
  Links.GameRegionCommons = [this] { return commons_.get(); };
  Links.GameFactions = [this] { return FactionList(); };
  Links.GamePlayerFaction = [this] { return Player ? Player->AsFaction() : nullptr; };
  Links.GameIsReplaying = [this] { return Replaying; };
  Links.GameLoyaltyRule = [] { return true; };
  Links.HostIsProcessing = [this] { return Processing; };
  // The point encodes its inputs, so a result shows which region and kind were asked for: region 3
  // with kind 1 gives 1003, 2001. The faction plays no part.
  Links.RegionAnchorPoint = [](TFaction*, int32_t regionUID, int32_t kind, int32_t& x, int32_t& y) {
    x = 1000 + regionUID;
    y = 2000 + kind;
    return true;
  };
  Links.FactionCount = [](TFactions& list) { return static_cast<int32_t>(ListOf(list).size()); };
  Links.FactionAt = [](TFactions& list, int32_t index) -> TFaction* {
    Factions& all = ListOf(list);
    return index >= 0 && index < static_cast<int32_t>(all.size()) ? all[static_cast<size_t>(index)]->AsFaction()
                                                                    : nullptr;
  };
  Links.FactionByUID = [this](int32_t uid, bool) -> TFaction* {
    // With duplicate UIDs the faction added first wins.
    for (auto& faction : factions_)
      if (faction->UID == uid) return faction->AsFaction();
    return nullptr;
  };
  Links.FactionUID = [](const TFaction& f) { return FakeFaction::Of(f).UID; };
  Links.FactionRegions = [](TFaction& f) { return FakeFaction::Of(f).Regions.get(); };
  Links.FactionName = [](const TFaction& f) { return FakeFaction::Of(f).Name; };
  Links.FactionTag = [](const TFaction& f) { return FakeFaction::Of(f).Tag; };
  Links.FactionKind = [](const TFaction& f) { return FakeFaction::Of(f).Kind; };
  Links.FactionIsInGame = [](const TFaction& f) { return FakeFaction::Of(f).InGame; };
  Links.FactionIsLoading = [](const TFaction& f) { return FakeFaction::Of(f).Loading; };
  Links.FactionSide = [](const TFaction& f) { return FakeFaction::Of(f).Side; };
  Links.FactionStyle = [](const TFaction& f) { return FakeFaction::Of(f).Style; };
  Links.FactionDefUID = [](const TFaction& f) { return FakeFaction::Of(f).DefUID; };
  Links.FactionHasRgnDecisionIn = [](const TFaction& f, int32_t r) { return FakeFaction::Of(f).Decisions.count(r) > 0; };
  Links.FactionIsObjective = [](const TFaction& f, int32_t r) { return FakeFaction::Of(f).Objectives.count(r) > 0; };
  Links.FactionIsNationalRegion = [](TFaction& f, int32_t r) { return FakeFaction::Of(f).National.count(r) > 0; };
  Links.FactionAddNationalRegion = [](TFaction& f, int32_t r) { FakeFaction::Of(f).National.insert(r); };
  Links.FactionAddLegitRegion = [](TFaction& f, int32_t r) { FakeFaction::Of(f).Legit.insert(r); };
  Links.FactionClearLegitRegions = [](TFaction& f) { FakeFaction::Of(f).Legit.clear(); };
  Links.FactionNewStrucName = [](TFaction& f, const TStrucDef& def) {
    // No counter is added, so two farms of a faction tagged AR are both "AR Farm".
    return FakeFaction::Of(f).Tag + " " + def.Name;
  };
  Links.FactionIsAtWarWith = [](const TFaction& f, const TFaction& other) {
    // War is read from the first faction's set alone. Entering it on one side leaves the other
    // side at peace.
    return FakeFaction::Of(f).AtWarWith.count(FakeFaction::Of(other).UID) > 0;
  };
  Links.FactionIsAlliedWithUID = [](const TFaction& f, int32_t other) {
    // A faction counts as allied with itself, even with no allies listed.
    return FakeFaction::Of(f).UID == other || FakeFaction::Of(f).Allies.count(other) > 0;
  };
  Links.FactionIsEnemyOfUID = [](const TFaction& f, int32_t other) {
    return FakeFaction::Of(f).AtWarWith.count(other) > 0;
  };
  Links.ColonialAreaCapital = [this](int32_t r) {
    // The range check comes before the cast, since a negative UID would turn into a huge index.
    return r >= 0 && r < static_cast<int32_t>(ColonialCapitals.size()) ? ColonialCapitals[static_cast<size_t>(r)]
                                                                        : -1;
  };
  Links.MediaImageWidth = [](const std::string& image) { return image == "Flag.png" ? 30 : 0; };
  Links.MediaImageHeight = [](const std::string& image) { return image == "Flag.png" ? 20 : 0; };
  // The override points into this object and the lambdas capture it, so the world must stay at its
  // address. A second world alive at the same time would take over the links, and whichever is
  // destroyed first removes them for both.
  SetMapLinkOverrides(&Links);
}

RegionWorld::~RegionWorld() {
  // The override goes first, so that nothing during teardown reaches members already destroyed.
  // The commons then go before the factions whose list they were given.
  map_links::SetMapLinkOverrides(nullptr);
  commons_.reset();
  factions_.clear();
  TForceIndex::Reset();
  ResetRegionDefs();
  ResetAreasAndTheaters();
  ResetStrucDefs();
  ResetDoodadDefs();
  ResetTerrainDefs();
  ResetGlobalPaths();
  TFileParser::Reset();
  ResetSettingsToDefaults();
  ResetUIDCounters();
}

FakeFaction& RegionWorld::AddFaction(int32_t uid, const std::string& name, const std::string& tag, int32_t kind) {
  auto faction = std::make_unique<FakeFaction>();
  faction->UID = uid;
  faction->Name = name;
  faction->Tag = tag;
  faction->Kind = kind;
  faction->Regions = std::make_unique<TListRegions>(faction->AsFaction());
  factions_.push_back(std::move(faction));
  // The vector holds pointers, so its growth does not move the factions and returned references
  // stay valid. The UID is not checked for duplicates.
  return *factions_.back();
}

TRegion& RegionWorld::Record(FakeFaction& faction, int32_t regionUID) {
  // The result is dereferenced unchecked, so Fetch must yield a record for this region.
  return *faction.Regions->Fetch(regionUID, true);
}

// Start and end are the same place, so the stack stands still. The faction owns it, while the
// force index and the region record receive plain pointers.
TGroup& RegionWorld::AddStack(FakeFaction& faction, int32_t regionUID, int32_t uid, int32_t posture,
                              int32_t inStructure) {
  auto stack = std::make_unique<TGroup>();
  stack->UID = uid;
  stack->FactionUID = faction.UID;
  stack->StartGameSpace = MainMapUID;
  stack->EndGameSpace = MainMapUID;
  stack->StartSubSpace = regionUID;
  stack->EndSubSpace = regionUID;
  stack->Posture = posture;
  stack->InStructure = inStructure;
  stack->Name = faction.Tag + " stack " + std::to_string(uid);
  TGroup& added = *stack;
  // The identity and position fields are filled in before the stack is handed to the index.
  TForceIndex::AddGroup(&added);
  faction.Stacks.push_back(std::move(stack));
  Record(faction, regionUID).AttachGroup(&added, true);
  return added;
}

TStructure& RegionWorld::AddStructure(FakeFaction& faction, int32_t regionUID, int32_t defUID, int32_t level,
                                      const std::string& name) {
  TRegion& record = Record(faction, regionUID);
  TStructureStruc rec;
  InitStructureStruc(rec, defUID, faction.UID);
  rec.Level = level;
  // An empty name keeps whatever InitStructureStruc put there.
  if (!name.empty()) rec.Name = name;
  std::unique_ptr<TStructure> structure = TStructure::Create(&record.Structures, rec);
  // The reference is taken before ownership moves to the region record, as the local pointer is
  // null after that.
  TStructure& added = *structure;
  record.AddStruc(std::move(structure));
  return added;
}

void RegionWorld::RebuildCommons() {
  // The old commons are destroyed before the new ones are built; assignment alone would have both
  // alive for a moment.
  commons_.reset();
  commons_ = std::make_unique<TRegionCmns>(nullptr, FactionList());
}

}  // namespace tolk::testing
