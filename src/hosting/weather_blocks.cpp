// The weather's save block, "{Weather Patterns}": one line per region whose weather is not clear.
#include <exception>
#include <string>

#include "core/fields.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "hosting/weather.h"
#include "hosting/weather_internal.h"
#include "map/region_table.h"

namespace tolk {

namespace {

// The region's name on its line, kept only for a reader of the file: the
// line's meaning lies in the UID before it and the code after its last "=".
std::string RegionNameText(int32_t regionUID) {
  if (!RegionDefs || regionUID < 0 || regionUID >= RegionDefs->Count()) return {};
  const TRegionDef* region = RegionDefs->Get(regionUID);
  return region ? EncodeLineText(region->Name) : std::string();
}

}  // namespace

bool TWeather::Serialize(TextLines& lines) const {
  TBlockWriter writer(lines);
  return Serialize(writer);
}

bool TWeather::Serialize(TBlockWriter& writer) const {
  writer.Open(BlockTag);
  for (size_t uid = 0; uid < RegionWeather.size(); ++uid) {
    const int32_t code = RegionWeather[uid];
    if (code == WeatherClear) continue;
    // A blank keeps the UID apart from the name, so that a name that begins
    // with a digit cannot lengthen the UID read back.
    writer.Raw(std::to_string(uid) + " " + RegionNameText(static_cast<int32_t>(uid)) + " = " + std::to_string(code));
  }
  writer.Close(BlockTag);
  return true;
}

bool TWeather::UnSerialize(const BlockLines& lines) {
  try {
    const TBlockOwner owner{"TWeather.UnSerialize", "Error while unserializing weather patterns:", 0, "", false, false};
    if (!CheckBlockFrame(lines, BlockTag, owner)) return false;
    ResetRegionWeather(WeatherClear);
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
      const std::string_view line = lines[i];
      // The code follows the last "=": a region name may hold one.
      const size_t equals = line.rfind('=');
      // Both the lines written with a blank after the UID and the older ones
      // with the name straight after it start with the UID's digits. They are
      // looked for before the code only, so that a line without a UID does
      // not take its code for one.
      const int32_t regionUID = ExtractNumber(std::string_view(line).substr(0, equals));
      if (regionUID < 0) {
        WriteLog({"TWeather.UnSerialize", "no UID found in string", line, "weather ignored"}, LogWarning);
        continue;
      }
      int32_t code = WeatherClear;
      if (equals == std::string::npos ||
          !weather_detail::ReadDecimal(std::string_view(line).substr(equals + 1), code))
        code = WeatherClear;
      // Anything but a weather code (or a region left undrawn) would be read
      // by every rule as some weather that does not exist.
      if (code < WeatherNotDrawn || code > WeatherBlizzard) {
        WriteLog({"TWeather.UnSerialize", "no weather code in string", line, "weather ignored"}, LogWarning);
        continue;
      }
      SetWeather(regionUID, code);
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TWeather.UnSerialize", "Exception caught:", e.what()}, LogCritical);
    return false;
  }
}

}  // namespace tolk
