// The small world the fuzz targets of the save readers share: two faction
// definitions, a land and a water terrain, six regions in a row, one
// structure definition of each kind, and a few models and unit definitions,
// so that names, tags, kinds, region records, their neighbours and the units
// of a stack are found.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/global_paths.h"
#include "core/strings.h"
#include "definitions/factions.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "forces/models.h"
#include "forces/unit_defs.h"
#include "map/region_table.h"

namespace tolk::fuzzing {

constexpr int32_t WorldRegionCount = 6;
// As many as the seeds (written from the demo mod's games) name.
constexpr int32_t WorldModelCount = 20;
constexpr int32_t WorldUnitDefCount = 9;

// Models 0 to 19 (a leader among them, land units of two families and a
// ship) and unit definitions 0 to 8 of one or two models each, so that the
// {Unit} and {SubUnit} blocks of a stack find what they name.
inline void BuildForceTables() {
  Models = std::make_unique<TModels>();
  for (int32_t uid = 0; uid < WorldModelCount; ++uid) {
    auto model = std::make_unique<TModel>();
    model->UID = uid;
    model->Name = "Model " + std::to_string(uid);
    const bool leader = uid == 2 || uid == 13;
    model->Family = leader ? 0 : (uid % 4 == 3 ? 12 : (uid % 2 == 0 ? 21 : 1));
    model->LeaderRank = leader ? 1 : 0;
    model->LandLeader = leader;
    model->Hits = 5;
    Models->Add(std::move(model));
  }
  Models->Checked = true;
  UnitDefs = std::make_unique<TListUnitDefs>();
  for (int32_t uid = 0; uid < WorldUnitDefCount; ++uid) {
    auto def = std::make_unique<TUnitDef>();
    def->UID = uid;
    def->Name = "Definition " + std::to_string(uid);
    def->ModelTypes.Add(uid + 1, 2);
    if (uid % 2 == 1) def->ModelTypes.Add(uid + 11, 1);
    if (uid == 2) def->Reserved1 = 1;
    UnitDefs->Add(std::move(def));
  }
}

inline void BuildWorldTables() {
  // The extensions of the game's files, as the start-up sets them.
  ExtHost = "hst";
  ExtScenario = "scn";
  ExtTurn = "trn";
  ExtOrders = "ord";
  FactionDefs = std::make_unique<TFactionDefs>();
  for (const char* tag : {"ARD", "VOL"}) {
    TFactionDefStruc rec;
    rec.UID = FactionDefs->Count();
    rec.FactionTag = tag;
    rec.Name = std::string("Nation ") + tag;
    // The file ID names the faction's orders file: without one no orders
    // file is ever taken as the faction's.
    rec.FactionFileID = tag;
    FactionDefs->Add(std::make_unique<TFactionDef>(rec));
  }
  TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-folder"));
  for (int32_t uid = 0; uid <= 1; ++uid) {
    auto terrain = std::make_unique<TTerrainDef>();
    terrain->UID = uid;
    terrain->Kind = uid;
    TerrainDefs->TUIDObjectList::Add(std::move(terrain));
  }
  RegionDefs = std::make_unique<TRegionDefs>();
  for (int32_t uid = 0; uid < WorldRegionCount; ++uid) {
    auto def = std::make_unique<TRegionDef>();
    def->UID = uid;
    def->Name = "Region " + std::to_string(uid);
    def->TerrainType = uid == WorldRegionCount - 1 ? 1 : 0;
    if (uid > 0) def->Links.AddLink(uid - 1);
    if (uid + 1 < WorldRegionCount) def->Links.AddLink(uid + 1);
    RegionDefs->Add(std::move(def));
  }
  StrucDefs = std::make_unique<TStrucDefs>(std::string("\\no-such-folder"));
  for (int32_t kind = 0; kind <= 5; ++kind) {
    TStrucDefStruc rec;
    rec.UID = kind;
    rec.Kind = kind;
    rec.Name = "Structure " + std::to_string(kind);
    StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(rec));
  }
  BuildForceTables();
}

// A password kept in clear by an older file is hashed when a faction is read,
// and a hash costs a tenth of a second by design: the line the reader takes
// for the password (text slot 30 of the faction block opened at line
// `blockLine`) is replaced by `blank` unless it holds a hash already, so that
// the fuzzer keeps its pace. The tests cover the hashing.
inline void BlankClearPassword(std::vector<std::string>& lines, size_t blockLine, std::string_view blank) {
  size_t line = blockLine + 1;
  while (line < lines.size() && line <= blockLine + 60 && IsInteger(Trim(lines[line]))) ++line;
  for (size_t text = 0; text < 30 && line < lines.size(); ++text, ++line)
    if (lines[line].find('{') != std::string::npos) return;
  if (line + 1 < lines.size() && lines[line].find('{') == std::string::npos &&
      Trim(lines[line]).rfind("hash:", 0) != 0)
    lines[line] = std::string(blank);
}

}  // namespace tolk::fuzzing
