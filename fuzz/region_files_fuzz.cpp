// Fuzz target of the region files (GameData\Regions\*.rgn): arbitrary bytes as two region files of the map's folder; the map is numbered, its outlines answer point queries, and its neighbours are regions.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/file_parser.h"
#include "core/log.h"
#include "map/region_defs.h"
#include "settings/settings.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using fuzzing::Check;

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("region-files");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  ResetSettingsToDefaults();
  Folder().Empty("Regions");
  return 0;
}

// The input is a first region file, then after a NUL byte a second one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto [first, second] = fuzzing::CutAt(bytes, std::string_view("\0", 1));
  fuzzing::StartInput();
  TFileParser::Reset();
  const fuzzing::ScratchFolder& scratch = Folder();
  scratch.Write("Regions/a.rgn", first);
  if (second.empty())
    scratch.Remove("Regions/b.rgn");
  else
    scratch.Write("Regions/b.rgn", second);
  {
    TMap map;
    map.LoadRegionFiles(scratch.Game("Regions"));
    Check(map.Count() <= 2);
    if (map.IsUIDSequenceValid()) {
      for (int32_t uid = 0; uid < map.Count(); ++uid) {
        const TRegionDef* def = map.Get(uid);
        Check(def != nullptr && def->UID == uid);
        const int32_t found = map.GetRegionAtPoint(def->CenterX, def->CenterY);
        Check(found >= -1 && found < map.Count());
        map.GetRegionAtPoint(def->PolyMinX, def->PolyMaxY);
        for (int32_t other = -1; other <= map.Count(); ++other) def->Links.FindLink(other);
      }
    }
  }
  TFileParser::Reset();
  ResetLogger();
  return 0;
}
