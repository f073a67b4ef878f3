// Fuzz target of the map readers: arbitrary bytes as a region cache, a Map.ini and an Areas.ini.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/file_parser.h"
#include "core/log.h"
#include "map/areas.h"
#include "map/region_defs.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("map");
  return folder;
}

using fuzzing::Check;

// Three square regions side by side, UIDs 0..2, for the lanes and areas to refer to.
std::unique_ptr<TMap> TinyMap() {
  auto map = std::make_unique<TMap>();
  for (int32_t uid = 0; uid < 3; ++uid) {
    auto def = std::make_unique<TRegionDef>();
    def->UID = uid;
    def->Name = "R" + std::to_string(uid);
    const int32_t left = uid * 100;
    def->PolygonPoints = {{left, 0}, {left + 99, 0}, {left + 99, 99}, {left, 99}};
    def->PolyMinX = left;
    def->PolyMaxX = left + 99;
    def->PolyMinY = 0;
    def->PolyMaxY = 99;
    def->CenterX = left + 50;
    def->CenterY = 50;
    map->Add(std::move(def));
  }
  return map;
}

// Lane ends are looked up for every lane; a lane list and its parallel lists agree.
void WalkLanes(TMap& map) {
  Check(map.LaneTypes.Count() == map.Lanes.Count());
  Check(static_cast<int32_t>(map.LaneNames.size()) == map.Lanes.Count());
  for (int32_t lane = 0; lane < map.Lanes.Count(); ++lane) {
    const int32_t origin = map.GetSeaLaneOrigin(lane);
    const int32_t destination = map.GetSeaLaneDestination(lane);
    Check(origin >= -1 && origin < map.Count());
    Check(destination >= -1 && destination < map.Count());
  }
}

void ReadRegionCache(const fuzzing::ScratchFolder& folder, std::string_view bytes) {
  folder.Write("Regions/Regions.Cached", bytes);
  TMap map;
  map.LoadCachedRegions(folder.Game("Regions"));
  for (const auto& item : map) {
    const auto& def = static_cast<const TRegionDef&>(*item);
    const int32_t found = map.GetRegionAtPoint(def.CenterX, def.CenterY);
    Check(found >= -1 && found < map.Count());
    map.GetRegionAtPoint(def.PolyMinX, def.PolyMaxY);
  }
  map.Get(0);
  map.Get(map.Count());
}

void ReadMapIni(const fuzzing::ScratchFolder& folder, std::string_view bytes) {
  folder.Write("Map.ini", bytes);
  std::unique_ptr<TMap> map = TinyMap();
  map->LoadFromFile(folder.Game("Map.ini"));
  WalkLanes(*map);
  // A second read starts the lanes again.
  const int32_t lanes = map->Lanes.Count();
  map->LoadFromFile(folder.Game("Map.ini"));
  Check(map->Lanes.Count() == lanes);
  WalkLanes(*map);
}

void ReadAreas(const fuzzing::ScratchFolder& folder, std::string_view bytes, bool bytesAsExtInfos) {
  folder.Write("Areas.ini", bytes);
  folder.Write("AreasExtInfos.ini", bytesAsExtInfos ? bytes : std::string_view());
  TAreas areas(folder.Game("Areas.ini"), folder.Game("AreasExtInfos.ini"));
  std::unique_ptr<TMap> map = TinyMap();
  areas.AttachRegions(*map);
  TTheaters theaters;
  theaters.Fill(areas);
  std::vector<TArea*> found;
  for (const auto& area : areas) {
    Check(area->Hierarchy <= AreaHierarchyGrand);
    // Attached areas list only regions of the map.
    for (int32_t i = 0; i < area->Count(); ++i) Check(area->Get(i) >= 0 && area->Get(i) < map->Count());
    areas.GetOverlappingAreas(*area, found);
    areas.GetAdjacentAreas(*area, TIntList(), found, -1);
  }
  for (int32_t uid = -1; uid <= map->Count(); ++uid) {
    areas.GetCachePriority(uid);
    theaters.GetTheaterOfRegion(uid);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  Folder().Empty("Regions");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzing::ScratchFolder& folder = Folder();
  // The first byte chooses the reader (its two low bits, 3 for all three);
  // the rest is the file.
  const uint8_t mode = size > 0 ? data[0] : 3;
  const std::string_view bytes =
      size > 0 ? std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string_view();

  // Nothing carries over from one input to the next: the files are
  // rewritten under the same names, so the parser must read them anew.
  fuzzing::StartInput();
  TFileParser::Reset();

  const uint8_t reader = mode & 3;
  if (reader == 0 || reader == 3) ReadRegionCache(folder, bytes);
  if (reader == 1 || reader == 3) ReadMapIni(folder, bytes);
  if (reader == 2 || reader == 3) ReadAreas(folder, bytes, (mode & 4) != 0);
  ResetLogger();
  TFileParser::Reset();
  return 0;
}
