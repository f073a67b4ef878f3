// The small world the fuzz targets of the save readers share: two faction
// definitions, a land and a water terrain, six regions in a row and one
// structure definition of each kind, so that names, tags, kinds, region
// records and their neighbours are found.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/strings.h"
#include "definitions/factions.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "map/region_table.h"

namespace tolk::fuzzing {

constexpr int32_t WorldRegionCount = 6;

inline void BuildWorldTables() {
  FactionDefs = std::make_unique<TFactionDefs>();
  for (const char* tag : {"ARD", "VOL"}) {
    TFactionDefStruc rec;
    rec.UID = FactionDefs->Count();
    rec.FactionTag = tag;
    rec.Name = std::string("Nation ") + tag;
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
