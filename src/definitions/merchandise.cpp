// Merchandise definitions, the merchandise UIDs of the named assets, and cost records as merchandise lists.
#include "definitions/merchandise.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "core/assets.h"
#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/strings.h"
#include "definitions/definition_table.h"

namespace tolk {

int32_t MoneyAssetUID = -1, CapitalAssetUID = -1, SteelAssetUID = -1, CoalAssetUID = -1, SupplyAssetUID = -1,
        AmmoAssetUID = -1, InflationAssetUID = -1, VPAssetUID = -1, RailAssetUID = -1, TrsptAssetUID = -1,
        MoraleAssetUID = -1, ConscriptAssetUID = -1, WSUAssetUID = -1, FEAssetUID = -1, RareAssetUID = -1,
        DiplomatAssetUID = -1, OfficerAssetUID = -1, EPAssetUID = -1, MineralAssetUID = -1, MfgAssetUID = -1,
        OilAssetUID = -1, DayAssetUID = -1;

namespace {

constexpr int32_t MerchandiseNoInteger = -2147483647 - 1;
constexpr const char* MerchandiseLoaderName = "TMerchandises.LoadFromFile";
constexpr const char* BadValueMessage = "Incorrect Value for database object in file";

// A tag, the integer it binds and the line logged when no merchandise
// carries it (none for the officers, whose absence is allowed).
struct NamedAsset {
  const char* Tag;
  int32_t* UID;
  const char* MissingMessage;
};

const std::array<NamedAsset, 22> NamedAssets{{
    {"*MoneyAsset*", &MoneyAssetUID, "Missing merchandise equivalent for asset Money."},
    {"*CapitalAsset*", &CapitalAssetUID, "Missing merchandise equivalent for asset Capital."},
    {"*SteelAsset*", &SteelAssetUID, "Missing merchandise equivalent for asset Steel."},
    {"*CoalAsset*", &CoalAssetUID, "Missing merchandise equivalent for asset Coal."},
    {"*SupplyAsset*", &SupplyAssetUID, "Missing merchandise equivalent for asset Supply."},
    {"*AmmoAsset*", &AmmoAssetUID, "Missing merchandise equivalent for asset Ammo."},
    {"*InflationAsset*", &InflationAssetUID, "Missing merchandise equivalent for asset Inflation."},
    {"*VPAsset*", &VPAssetUID, "Missing merchandise equivalent for asset VP/Prestige."},
    {"*RailAsset*", &RailAssetUID, "Missing merchandise equivalent for asset Rail pt."},
    {"*TrsptAsset*", &TrsptAssetUID, "Missing merchandise equivalent for asset River/Trspt pt."},
    {"*MoraleAsset*", &MoraleAssetUID, "Missing merchandise equivalent for asset Morale."},
    {"*ConscriptAsset*", &ConscriptAssetUID, "Missing merchandise equivalent for asset Conscript."},
    {"*WSUAsset*", &WSUAssetUID, "Missing merchandise equivalent for asset WarSupply."},
    {"*FEAsset*", &FEAssetUID, "Missing merchandise equivalent for asset ForeignEntry."},
    {"*RareAsset*", &RareAssetUID, "Missing merchandise equivalent for asset Rare Material."},
    {"*DiplomatAsset*", &DiplomatAssetUID, "Missing merchandise equivalent for asset Diplomat."},
    {"*OfficerAsset*", &OfficerAssetUID, nullptr},
    {"*EPAsset*", &EPAssetUID, "Missing merchandise equivalent for asset Eng. pts."},
    {"*MineralAsset*", &MineralAssetUID, "Missing merchandise equivalent for asset Minerals."},
    {"*MfgAsset*", &MfgAssetUID, "Missing merchandise equivalent for asset Mfg. Goods."},
    {"*OilAsset*", &OilAssetUID, "Missing merchandise equivalent for asset Oil."},
    {"*DayAsset*", &DayAssetUID, "Missing merchandise equivalent for asset Day."},
}};

// The cost-record counters that stand for a merchandise, each with the
// named asset it is counted in. Supply, ammunition and power are regional
// stocks and the four extra counters faction values: none is a merchandise.
struct CounterAsset {
  AssetCounter Counter;
  const int32_t* UID;
};

const std::array<CounterAsset, 20> CounterAssets{{
    {acMoney, &MoneyAssetUID},         {acCapital, &CapitalAssetUID},
    {acSteel, &SteelAssetUID},         {acCoal, &CoalAssetUID},
    {acGoods, &MfgAssetUID},           {acMinerals, &MineralAssetUID},
    {acRare, &RareAssetUID},           {acOil, &OilAssetUID},
    {acInflation, &InflationAssetUID}, {acDiplomats, &DiplomatAssetUID},
    {acMorale, &MoraleAssetUID},       {acVictoryPoints, &VPAssetUID},
    {acConscripts, &ConscriptAssetUID}, {acOfficers, &OfficerAssetUID},
    {acWarSupply, &WSUAssetUID},       {acRailPool, &RailAssetUID},
    {acRiverPool, &TrsptAssetUID},     {acDays, &DayAssetUID},
    {acEngagementPts, &EPAssetUID},    {acForeignEntry, &FEAssetUID},
}};

const DefinitionTableSpec MerchandiseSpec = [] {
  DefinitionTableSpec spec;
  spec.LoaderName = MerchandiseLoaderName;
  spec.Extension = "mer";
  spec.BadUid = BadUidStyle::Keep;
  spec.LoadedPhrase = " Merchandises loaded, from ";
  spec.FilesPhrase = " Merchandises files.";
  spec.Numbering = NumberingCheck::Standard;
  spec.NumberingMessage =
      "Merchandises definitions structure has some discrepancies, make sure that 1 - the UID are numbered in "
      "sequence, 2 - Start from zero";
  return spec;
}();

// A bad value is a data fault the table survives, so it is an error, and the
// line names the key and the text so that the author can find the typo.
void LogBadValue(const std::string& file, std::string_view key, int32_t line, const std::string& text) {
  if (line < 0)
    WriteLog({MerchandiseLoaderName, BadValueMessage, file, key}, LogError);
  else
    WriteLog({MerchandiseLoaderName, BadValueMessage, file, key, text}, LogError);
}

// A key every merchandise must give: absent or not an integer, it is logged
// and reads as the lowest integer, which no rule takes for a real amount.
int32_t ReadRequiredInt(const std::string& file, std::string_view key) {
  int32_t line = -1;
  const std::string text = TFileParser::ReadValueWithLine(file, key, "", false, line);
  int32_t value = MerchandiseNoInteger;
  if (line < 0 || !StrToIntChecked(text, value, MerchandiseNoInteger)) {
    LogBadValue(file, key, line, text);
    return MerchandiseNoInteger;
  }
  return value;
}

// A key that is 0 when absent; a present text that is no integer is logged
// and reads as the lowest integer.
int32_t ReadPresentInt(const std::string& file, std::string_view key) {
  int32_t line = -1;
  const std::string text = TFileParser::ReadValueWithLine(file, key, "", false, line);
  if (line < 0) return 0;
  int32_t value = MerchandiseNoInteger;
  if (!StrToIntChecked(text, value, MerchandiseNoInteger)) {
    LogBadValue(file, key, line, text);
    return MerchandiseNoInteger;
  }
  return value;
}

// A key with a default: absent, it is the default; a present text that is
// no integer is logged and also gives the default.
int32_t ReadDefaultInt(const std::string& file, std::string_view key, int32_t def) {
  int32_t line = -1;
  const std::string text = TFileParser::ReadValueWithLine(file, key, "", false, line);
  if (line < 0) return def;
  int32_t value = MerchandiseNoInteger;
  if (!StrToIntChecked(text, value, MerchandiseNoInteger)) {
    LogBadValue(file, key, line, text);
    return def;
  }
  return value;
}

std::string MerchandiseReadText(const std::string& file, std::string_view key) {
  return TFileParser::ReadValue(file, key, "", false);
}

void ReadMerchandise(TMerchandise& m, const std::string& file) {
  m.Kind = ReadRequiredInt(file, "Kind");
  m.Name = MerchandiseReadText(file, "Name");
  m.Description = MerchandiseReadText(file, "Text");
  m.DisplayName = MerchandiseReadText(file, "Name");
  m.PercentUse = ReadPresentInt(file, "PercentUse");
  m.Contentment = ReadPresentInt(file, "Contentment");
  m.Price = ReadRequiredInt(file, "Price");
  m.CanTrade = StrToFlag(TFileParser::ReadValue(file, "CanTrade", "", true));
  m.Immaterial = StrToFlag(TFileParser::ReadValue(file, "Immaterial", "", true));
  m.DisplayTab = ReadDefaultInt(file, "DisplayTab", 0);
  m.IntrinsicProdCoeff = ReadPresentInt(file, "IntrinsicProdCoeff");
  m.MilitaryUsage = ReadDefaultInt(file, "MilitaryUsage", 0);
  m.AIStockpileCoeff = ReadDefaultInt(file, "AIStockpileCoeff", 0);
  m.AIMaintainCoeff = ReadDefaultInt(file, "AIMaintainCoeff", m.AIStockpileCoeff);
  m.ConvertToMerc = ReadDefaultInt(file, "ConvertToMerc", -1);
  m.MaxConversionPerc = ReadDefaultInt(file, "MaxConversionPerc", 0);
  m.ImageSmall = MerchandiseReadText(file, "ImageSmall");
  m.ImageMedium = MerchandiseReadText(file, "ImageMedium");
  m.Attributes = MerchandiseReadText(file, "Attributes");
}

}  // namespace

bool TMerchandise::HasAttribute(std::string_view tag) const {
  return Attributes.find(tag) != std::string::npos;
}

bool TMerchandise::IsAsset() const { return UpperCase(Attributes).find("ASSET") != std::string::npos; }

void ResetNamedAssetUIDs() {
  for (const NamedAsset& asset : NamedAssets) *asset.UID = -1;
}

TMerchandises::TMerchandises() {
  ResetNamedAssetUIDs();
  LoadFromFile(MerchandisesFolder);
  Caption = "Merchandises Definitions";
}

void TMerchandises::LoadFromFile(const std::string& folder) {
  LoadDefinitionFolder(
      *this, folder, MerchandiseSpec, [] { return std::make_unique<TMerchandise>(); },
      [](TUIDObject& record, const std::string& file) { ReadMerchandise(static_cast<TMerchandise&>(record), file); });

  // Binding by position is only meaningful when position and UID agree; the
  // numbering check has already reported the table otherwise.
  for (int32_t i = 0; i < Count(); ++i)
    if (TUIDObjectList::Get(i)->UID != i) return;

  for (int32_t i = 0; i < Count(); ++i) {
    const auto* merchandise = static_cast<const TMerchandise*>(TUIDObjectList::Get(i));
    for (const NamedAsset& asset : NamedAssets)
      if (merchandise->HasAttribute(asset.Tag)) *asset.UID = i;
  }
  for (const NamedAsset& asset : NamedAssets)
    if (asset.MissingMessage && *asset.UID == -1) WriteLog({MerchandiseLoaderName, asset.MissingMessage}, LogCritical);
}

TMerchandise* TMerchandises::Get(int32_t index) const {
  return GetDefinitionAs<TMerchandise>(*this, index, "TMerchandises.Get",
                                       "Merchandises Index out of range (Index/MaxIndex):");
}

TMerchandise* TMerchandises::FindByAttribute(std::string_view tag) const {
  for (const auto& item : *this) {
    auto* merchandise = static_cast<TMerchandise*>(item.get());
    if (merchandise->HasAttribute(tag)) return merchandise;
  }
  return nullptr;
}

void AssetsRecToList(const TAssetsRec& rec, TDoubleList& list, bool clear) {
  if (clear) list.Clear();
  for (const CounterAsset& counter : CounterAssets) {
    const int32_t value = rec.At(counter.Counter);
    if (value == 0) continue;
    // Without a merchandise the amount has no key that means anything; a
    // pair under -1 would also merge unrelated assets into one amount.
    if (*counter.UID < 0) continue;
    list.SetValue(*counter.UID, value, true, true);
  }
}

void AssetsListToRec(const TDoubleList& list, TAssetsRec& rec) {
  ClearCost(rec);
  for (int32_t i = 0; i < list.Count(); ++i) {
    const int32_t uid = list.Keys().Get(i);
    if (uid < 0) continue;
    for (const CounterAsset& counter : CounterAssets) {
      if (*counter.UID != uid) continue;
      // A merchandise listed twice adds up, stopping at the 32-bit range.
      const int64_t sum = static_cast<int64_t>(rec.At(counter.Counter)) + list.Values().Get(i);
      rec.At(counter.Counter) = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
      break;
    }
  }
}

}  // namespace tolk
