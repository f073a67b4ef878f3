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

constexpr const char* LoaderName = "TMapAleaDefs.LoadFromFile";
constexpr int32_t NoInteger = std::numeric_limits<int32_t>::min();
constexpr int32_t HighestInteger = std::numeric_limits<int32_t>::max();

const DefinitionTableSpec HazardSpec = [] {
  DefinitionTableSpec spec;
  spec.LoaderName = LoaderName;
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
int32_t ReadInt(const std::string& file, const char* key, int32_t def, int32_t onTypo) {
  const std::string text = TFileParser::ReadValue(file, key, "", false);
  if (Trim(text).empty()) return def;
  int32_t parsed = 0;
  if (StrToIntChecked(text, parsed, NoInteger)) return parsed;
  WriteLog({LoaderName, "MapAleaDef value is not a numeric in file", file, key, text}, LogError);
  return onTypo;
}

int32_t ReadInt(const std::string& file, const char* key, int32_t def) { return ReadInt(file, key, def, def); }

std::string ReadText(const std::string& file, const char* key) { return TFileParser::ReadValue(file, key, "", false); }

bool ReadFlag(const std::string& file, const char* key) { return StrToFlag(ReadText(file, key)); }

void ReadHazard(TMapAleaDef& def, const std::string& file) {
  def.Kind = ReadInt(file, "Kind", 0);
  def.Name = ReadText(file, "Name");
  def.Description = ReadText(file, "Text");
  def.ImageSmall = ReadText(file, "ImageSmall");
  def.ImageMedium = ReadText(file, "ImageMedium");
  def.Attributes = ReadText(file, "Attributes");
  if (def.Attributes == "NULL") def.Attributes.clear();
  def.Color = StrToColor(TFileParser::ReadValue(file, "Color", "0|0|0|0", false));
  def.TurnIndexes = ReadText(file, "TurnIndexes");
  def.TurnProba = ReadInt(file, "TurnProba", 0);
  // A region can never hold this many sub-units, nor have such a weather.
  def.MinSUTrigger = ReadInt(file, "MinSUTrigger", 0, HighestInteger);
  def.RgnProbaChgPerSU = ReadInt(file, "RgnProbaChgPerSU", 0);
  def.RegionProba = ReadInt(file, "RegionProba", 0);
  def.MinWeather = ReadInt(file, "MinWeather", -1, HighestInteger);
  def.MaxWeather = ReadInt(file, "MaxWeather", 99, NoInteger);
  def.Region_Icon = ReadText(file, "Region_Icon");
  def.Region_Tooltip = ReadText(file, "Region_Tooltip");
  def.Sound_Over = ReadInt(file, "Sound_Over", -1);
  def.SoundProba_Over = ReadInt(file, "SoundProba_Over", 0);
  def.SoundRare_Over = ReadInt(file, "SoundRare_Over", -1);
  def.Effect_OnlyIfAttrib = ReadFlag(file, "Effect_OnlyIfAttrib");
  def.Effect_CohLossPerc = ReadInt(file, "Effect_CohLossPerc", 0);
  def.Effect_HitLossPerc = ReadInt(file, "Effect_HitLossPerc", 0);
  def.Effect_SupLossPerc = ReadInt(file, "Effect_SupLossPerc", 0);
  // Striking stops once the struck count is above this: with -1, not even one.
  def.Effect_MaxOccurs = ReadInt(file, "Effect_MaxOccurs", 9999, -1);
  def.Effect_CanKill = ReadFlag(file, "Effect_CanKill");
  def.Effect_LockDuration = ReadInt(file, "Effect_LockDuration", 0);
  def.Effect_AreaDesc = ReadText(file, "Effect_AreaDesc");
  def.Effect_UnitDesc = ReadText(file, "Effect_UnitDesc");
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
