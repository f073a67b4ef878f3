// Fuzz target of the Weathers folder: arbitrary bytes as the weather areas file and a pattern file, read as the game reads them when it is made; every pattern is found again under its own key.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "hosting/weather.h"
#include "settings/settings.h"

#include "fuzz_support.h"
#include "fuzz_world.h"

namespace {

using namespace tolk;
using fuzzing::Check;

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("weather");
  return folder;
}

int ownerStandIn = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  ResetSettingsToDefaults();
  fuzzing::BuildWorldTables();
  Folder().Empty("Weathers/Sub");
  WeathersFolder = Folder().Game("Weathers");
  return 0;
}

// The input is the weather areas file, then after a NUL byte a pattern file
// of the folder; without one, the areas file alone (the patterns of a
// subfolder are read too, and the areas file is never taken for one).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto [areas, patterns] = fuzzing::CutAt(bytes, std::string_view("\0", 1));
  const fuzzing::InputScope scope;
  TFileParser::Reset();
  const fuzzing::ScratchFolder& scratch = Folder();
  scratch.Write("Weathers/WeatherAreas.ini", areas);
  if (patterns.empty())
    scratch.Remove("Weathers/Sub/Patterns.ini");
  else
    scratch.Write("Weathers/Sub/Patterns.ini", patterns);
  {
    TWeather weather(reinterpret_cast<TGameSim*>(&ownerStandIn), 1);
    Check(weather.IniFileCount == (patterns.empty() ? 1 : 2));
    Check(weather.PatternFileCount <= 1);
    Check(weather.PatternKeys.size() == weather.PatternValues.size());
    Check(weather.RegionWeather.size() == static_cast<size_t>(fuzzing::WorldRegionCount));
    for (size_t i = 0; i < weather.PatternKeys.size() && i < 256; ++i) {
      const std::vector<int32_t> found = weather.FindCandidates(weather.PatternKeys[i]);
      // The first rows of the key in file order: this one among them unless
      // the list is full of earlier ones.
      Check(!found.empty() && found.size() <= static_cast<size_t>(WeatherCandidateCount));
      Check(std::is_sorted(found.begin(), found.end()));
      Check(std::find(found.begin(), found.end(), static_cast<int32_t>(i)) != found.end() ||
            (found.size() == static_cast<size_t>(WeatherCandidateCount) && static_cast<size_t>(found.back()) < i));
      for (const int32_t index : found) {
        Check(index >= 0 && static_cast<size_t>(index) < weather.PatternKeys.size());
        Check(UpperCase(weather.PatternKeys[static_cast<size_t>(index)]) == UpperCase(weather.PatternKeys[i]));
      }
    }
    for (int32_t region = 0; region < fuzzing::WorldRegionCount; ++region) {
      weather.SetWeather(region, region % 5);
      weather.GetRegionHarshness(region);
    }
    TextLines lines;
    Check(weather.Serialize(lines));
    Check(weather.UnSerialize(lines));
  }
  TFileParser::Reset();
  return 0;
}
