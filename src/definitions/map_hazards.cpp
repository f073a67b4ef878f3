// Map hazard definitions: reading the hazard files into the table.
#include "definitions/map_hazards.h"

#include <limits>
#include <memory>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "definitions/definition_table.h"

namespace tolk {

namespace {

constexpr const char* MapHazardsLoaderName = "TMapAleaDefs.LoadFromFile";
constexpr int32_t MapHazardsNoInteger = std::numeric_limits<int32_t>::min();
constexpr int32_t HighestInteger = std::numeric_limits<int32_t>::max();

const DefinitionTableSpec HazardSpec = [] {
  DefinitionTableSpec spec;
  spec.LoaderName = MapHazardsLoaderName;
  spec.Extension = "ale";
  spec.BadUid = BadUidStyle::Keep;
  spec.LoadedPhrase = "TMapAleaDef loaded, from ";
  spec.FilesPhrase = "files.";
  spec.Numbering = NumberingCheck::Standard;
  spec.NumberingMessage =
      "Definitions structure has some discrepancies, make sure that 1 - the UID are numbered in sequence, 2 - "
      "Start from zero";
  return spec;
}();

// An integer key: absent or empty, it is the default. A written text that is
// not a number is logged and reads as onTypo, which each key chooses so that a
// typo never strikes harder or wider than the author meant: chances and
// losses fall to their default (the hazard does less), and a limit whose
// default means "no limit" becomes one the hazard can never pass.
int32_t MapHazardsReadInt(const std::string& file, const char* key, int32_t def, int32_t onTypo) {
  const std::string text = TFileParser::ReadValue(file, key, "", false);
  if (Trim(text).empty()) return def;
  int32_t parsed = 0;
  if (StrToIntChecked(text, parsed, MapHazardsNoInteger)) return parsed;
  WriteLog({MapHazardsLoaderName, "MapAleaDef value is not a numeric in file", file, key, text}, LogError);
  return onTypo;
}

int32_t MapHazardsReadInt(const std::string& file, const char* key, int32_t def) { return MapHazardsReadInt(file, key, def, def); }

std::string MapHazardsReadText(const std::string& file, const char* key) { return TFileParser::ReadValue(file, key, "", false); }

bool ReadFlag(const std::string& file, const char* key) { return StrToFlag(MapHazardsReadText(file, key)); }

void ReadHazard(TMapAleaDef& def, const std::string& file) {
  def.Kind = MapHazardsReadInt(file, "Kind", 0);
  def.Name = MapHazardsReadText(file, "Name");
  def.Description = MapHazardsReadText(file, "Text");
  def.ImageSmall = MapHazardsReadText(file, "ImageSmall");
  def.ImageMedium = MapHazardsReadText(file, "ImageMedium");
  def.Attributes = MapHazardsReadText(file, "Attributes");
  if (def.Attributes == "NULL") def.Attributes.clear();
  def.Color = StrToColor(TFileParser::ReadValue(file, "Color", "0|0|0|0", false));
  def.TurnIndexes = MapHazardsReadText(file, "TurnIndexes");
  def.TurnProba = MapHazardsReadInt(file, "TurnProba", 0);
  // A region can never hold this many sub-units, nor have such a weather.
  def.MinSUTrigger = MapHazardsReadInt(file, "MinSUTrigger", 0, HighestInteger);
  def.RgnProbaChgPerSU = MapHazardsReadInt(file, "RgnProbaChgPerSU", 0);
  def.RegionProba = MapHazardsReadInt(file, "RegionProba", 0);
  def.MinWeather = MapHazardsReadInt(file, "MinWeather", -1, HighestInteger);
  def.MaxWeather = MapHazardsReadInt(file, "MaxWeather", 99, MapHazardsNoInteger);
  def.Region_Icon = MapHazardsReadText(file, "Region_Icon");
  def.Region_Tooltip = MapHazardsReadText(file, "Region_Tooltip");
  def.Sound_Over = MapHazardsReadInt(file, "Sound_Over", -1);
  def.SoundProba_Over = MapHazardsReadInt(file, "SoundProba_Over", 0);
  def.SoundRare_Over = MapHazardsReadInt(file, "SoundRare_Over", -1);
  def.Effect_OnlyIfAttrib = ReadFlag(file, "Effect_OnlyIfAttrib");
  def.Effect_CohLossPerc = MapHazardsReadInt(file, "Effect_CohLossPerc", 0);
  def.Effect_HitLossPerc = MapHazardsReadInt(file, "Effect_HitLossPerc", 0);
  def.Effect_SupLossPerc = MapHazardsReadInt(file, "Effect_SupLossPerc", 0);
  // Striking stops once the struck count is above this: with -1, not even one.
  def.Effect_MaxOccurs = MapHazardsReadInt(file, "Effect_MaxOccurs", 9999, -1);
  def.Effect_CanKill = ReadFlag(file, "Effect_CanKill");
  def.Effect_LockDuration = MapHazardsReadInt(file, "Effect_LockDuration", 0);
  def.Effect_AreaDesc = MapHazardsReadText(file, "Effect_AreaDesc");
  def.Effect_UnitDesc = MapHazardsReadText(file, "Effect_UnitDesc");
}

}  // namespace

TMapAleaDefs::TMapAleaDefs() {
  LoadFromFile(MapAleasFolder);
  Caption = "Map Aleas Definitions";
}

void TMapAleaDefs::LoadFromFile(const std::string& folder) {
  LoadDefinitionFolder(
      *this, folder, HazardSpec, [] { return std::make_unique<TMapAleaDef>(); },
      [](TUIDObject& record, const std::string& file) { ReadHazard(static_cast<TMapAleaDef&>(record), file); });
}

TMapAleaDef* TMapAleaDefs::Get(int32_t index) const {
  return GetDefinitionAs<TMapAleaDef>(*this, index, "TMapAleaDefs.Get", "xxxx Index out of range (Index/MaxIndex):");
}

}  // namespace tolk
