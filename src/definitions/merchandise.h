// Merchandise definitions, the merchandise UIDs of the named assets, and cost records as merchandise lists.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/uid_objects.h"

namespace tolk {

struct TAssetsRec;
class TDoubleList;

// One kind of asset a faction can hold, produce, trade or spend. Fields whose
// key is missing keep 0, empty or false, as a fresh record is zero-filled;
// the loader sets the defaults the keys name.
class TMerchandise : public TUIDObject {
 public:
  std::string Description;  // key Text (the base's Text stays empty)
  std::string DisplayName;  // a second copy of Name, the one the windows show
  int32_t PercentUse = 0;   // share of a product kind's demand it may cover, in percent
  int32_t Contentment = 0;  // hundredths of a point for a fully satisfied need
  std::string ImageSmall;
  std::string ImageMedium;
  int32_t Price = 0;
  std::string Attributes;  // the asset tags among other marks
  bool CanTrade = false;
  bool Immaterial = false;
  int32_t IntrinsicProdCoeff = 0;
  int32_t DisplayTab = 0;  // 1 raw resources, 2 manufactured goods
  int32_t MilitaryUsage = 0;
  int32_t ConvertToMerc = 0;  // -1 when the file names none
  int32_t MaxConversionPerc = 0;
  int32_t AIStockpileCoeff = 0;
  int32_t AIMaintainCoeff = 0;

  // Whether the tag occurs in Attributes, case included.
  bool HasAttribute(std::string_view tag) const;
  // Whether Attributes, in upper case, holds "ASSET".
  bool IsAsset() const;
};

// The merchandise bound to each asset with a fixed role in the rules: its UID
// (= position in the table), or -1 when no merchandise carries the tag. Set
// when a merchandise table loads; read by the economy, faction and turn rules.
extern int32_t MoneyAssetUID, CapitalAssetUID, SteelAssetUID, CoalAssetUID, SupplyAssetUID, AmmoAssetUID,
    InflationAssetUID, VPAssetUID, RailAssetUID, TrsptAssetUID, MoraleAssetUID, ConscriptAssetUID, WSUAssetUID,
    FEAssetUID, RareAssetUID, DiplomatAssetUID, OfficerAssetUID, EPAssetUID, MineralAssetUID, MfgAssetUID,
    OilAssetUID, DayAssetUID;

// Every named-asset UID back to -1.
void ResetNamedAssetUIDs();

// The merchandise definitions of a game, numbered 0, 1, 2 ... by UID.
class TMerchandises : public TUIDObjectList {
 public:
  // Unbinds the named assets, then loads MerchandisesFolder.
  TMerchandises();

  // Loads every "mer" file of the folder and its subfolders; when the UIDs
  // run from 0 without a gap, binds the named assets to the merchandises
  // that carry their tags (the highest UID wins) and logs each tag that
  // none carries.
  void LoadFromFile(const std::string& folder);

  // The merchandise of that UID; nothing, with a log line, when there is none.
  TMerchandise* Get(int32_t index) const;
  // The merchandises of the named assets, through Get: nothing when unbound.
  TMerchandise* GetMoney() const { return Get(MoneyAssetUID); }
  TMerchandise* GetCapital() const { return Get(CapitalAssetUID); }
  TMerchandise* GetSteel() const { return Get(SteelAssetUID); }
  TMerchandise* GetCoal() const { return Get(CoalAssetUID); }
  TMerchandise* GetSupply() const { return Get(SupplyAssetUID); }
  TMerchandise* GetAmmo() const { return Get(AmmoAssetUID); }
  TMerchandise* GetMorale() const { return Get(MoraleAssetUID); }
  TMerchandise* GetRare() const { return Get(RareAssetUID); }
  TMerchandise* GetDiplomat() const { return Get(DiplomatAssetUID); }
  TMerchandise* GetOfficer() const { return Get(OfficerAssetUID); }
  TMerchandise* GetMfg() const { return Get(MfgAssetUID); }
  TMerchandise* GetOil() const { return Get(OilAssetUID); }
  // The first merchandise, by position, whose Attributes hold the tag; nothing when none does.
  TMerchandise* FindByAttribute(std::string_view tag) const;

  std::string Caption;  // "Merchandises Definitions" once loaded
};

// Adds the cost record's non-zero counters (all but supply, ammunition,
// power and the four extra counters) to the list as merchandise UID to
// amount, each under the merchandise bound to its named asset, after
// emptying the list when clear is set. Amounts add up with a pair already
// there; a pair whose sum falls below 1 is removed and a value below 1 adds
// no pair. A counter whose asset no merchandise carries is left out.
void AssetsRecToList(const TAssetsRec& rec, TDoubleList& list, bool clear);
// The reverse: a record whose counters hold the list's amounts, each in the
// first counter whose named asset is bound to the pair's merchandise; the
// other counters are 0, and a pair of an unbound merchandise is left out.
void AssetsListToRec(const TDoubleList& list, TAssetsRec& rec);

}  // namespace tolk
