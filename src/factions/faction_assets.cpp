// A faction's asset stock: reading, setting and changing amounts, paying asset lists and cost records, and the regional totals.
#include <algorithm>
#include <cmath>

#include "core/assets.h"
#include "core/fields.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "definitions/merchandise.h"
#include "factions/asset_lists.h"
#include "factions/faction.h"
#include "factions/faction_rule_links.h"
#include "factions/game_links.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Inflation never falls below this, whatever is paid or set.
constexpr int32_t InflationFloor = -90;

// The game's amounts are 32-bit: sums and differences are worked out in 64
// bits and stop at the ends of the 32-bit range instead of wrapping.
int32_t FactionAssetsClamped(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Without a merchandise list the count is 0, so IsValidAsset rejects every asset and the stock
// cannot be changed through SetResource or ChangeResource.
int32_t MerchandiseCount() {
  const TMerchandises* merchandises = GameMerchandises();
  return merchandises ? merchandises->Count() : 0;
}

bool IsValidAsset(int32_t asset, const char* method) {
  // Asset UIDs are positions in the merchandise list, from 0 to the count less one. Anything else
  // is logged under the calling method's name and refused.
  if (asset >= 0 && asset < MerchandiseCount()) return true;
  WriteLog({method, "Erroneous UID:", asset}, LogError);
  return false;
}

// The assets that may stand at 0 or below in the stock.
bool MayGoNegative(int32_t asset) { return asset == VPAssetUID || asset == InflationAssetUID; }

// A negative asset matches nothing, so an unassigned -1 is not taken for a named asset whose UID
// is negative as well.
bool IsNamed(int32_t asset, int32_t named) { return asset >= 0 && asset == named; }

}  // namespace

// ---- The stock ----

int32_t TFaction::GetResource(int32_t asset) const { return Resources.GetValue(asset); }

// Replaces the amount. Inflation is raised to its floor, and victory points, inflation and foreign
// entry keep any sign. Other assets leave the list when their amount falls below 1, so a missing
// row and an amount of 0 mean the same.
void TFaction::SetResource(int32_t asset, int32_t amount) {
  if (!IsValidAsset(asset, "TFaction.SetResource")) return;
  if (IsNamed(asset, InflationAssetUID)) amount = std::max(InflationFloor, amount);
  const bool keepAnySign = MayGoNegative(asset) || IsNamed(asset, FEAssetUID);
  Resources.SetValue(asset, amount, false, !keepAnySign);
}

// Adds to the amount held; delta may be negative. Taking more than is held is not refused here:
// the row is simply dropped, except for the assets that may go negative. Callers that must not
// overspend check first, as PayResources does.
void TFaction::ChangeResource(int32_t asset, int32_t delta) {
  if (!IsValidAsset(asset, "TFaction.ChangeResource")) return;
  // Foreign entry is removed below 1 here, unlike when it is set directly.
  Resources.SetValue(asset, delta, true, !MayGoNegative(asset));
  // The floor has to be applied after the addition, since the sum is made inside the list: -85
  // changed by -10 gives -95, which is put back to -90.
  if (IsNamed(asset, InflationAssetUID) && Resources.GetValue(asset) < InflationFloor)
    Resources.SetValue(asset, InflationFloor, false, false);
}

// The trade area has no effect: the change goes to the faction's single stock.
void TFaction::ChangeResource(int32_t asset, int32_t delta, int32_t /*tradeAreaUID*/) { ChangeResource(asset, delta); }

void TFaction::AddResources(const TDoubleList& list, TDoubleList* target) {
  // Without a target the amounts go into the faction's own stock.
  TDoubleList& into = target ? *target : Resources;
  // Copied first, so that adding the stock to itself reads it as it was.
  const TDoubleList pairs = list;
  // Writes straight to the list, without the UID check and the inflation floor of ChangeResource.
  // Rows whose sum falls below 1 are removed, whichever asset they hold.
  for (int32_t i = 0; i < pairs.Count(); ++i) into.SetValue(pairs.Keys().Get(i), pairs.Values().Get(i), true, true);
}

bool TFaction::HasResource(int32_t asset, int32_t amount) const {
  // Nothing needs to be held for an amount below 1, nor for victory points, inflation or days,
  // which are not limited by the stock.
  if (amount < 1 || MayGoNegative(asset) || IsNamed(asset, DayAssetUID)) return true;
  int32_t held = 0;
  return Resources.TryGetValue(asset, held, 0) && held >= amount;
}

bool TFaction::CanPayResources(const TDoubleList& list) {
  // Tells the caller why a payment was refused: the first asset in list order that falls short, or
  // -1 when everything can be paid.
  MissingAsset = -1;
  for (int32_t i = 0; i < list.Count(); ++i) {
    if (!HasResource(list.Keys().Get(i), list.Values().Get(i))) {
      MissingAsset = list.Keys().Get(i);
      return false;
    }
  }
  return true;
}

bool TFaction::PayResources(const TDoubleList& list) {
  // All or nothing: the whole list is checked before the first amount is taken, so a refusal
  // leaves the stock as it was.
  if (!CanPayResources(list)) return false;
  // Paying changes the stock, so the list is copied first in case it is the stock itself.
  const TDoubleList pairs = list;
  for (int32_t i = 0; i < pairs.Count(); ++i) {
    const int32_t asset = pairs.Keys().Get(i);
    // Held in 64 bits so that the change of sign cannot overflow, even for the lowest 32-bit
    // amount.
    const int64_t amount = pairs.Values().Get(i);
    // Inflation in a price list is a rise the payer suffers.
    ChangeResource(asset, FactionAssetsClamped(IsNamed(asset, InflationAssetUID) ? amount : -amount));
  }
  return true;
}

int32_t TFaction::GetStockValue() const {
  const TMerchandises* merchandises = GameMerchandises();
  if (!merchandises) return 0;
  // A large stock at a high price can pass the 32-bit range: the total
  // stops at its end.
  int64_t total = 0;
  for (int32_t i = 0; i < Resources.Count(); ++i) {
    const int32_t uid = Resources.Keys().Get(i);
    // Rows whose UID is outside the merchandise list have no price and are left out, as are goods
    // that cannot be traded.
    if (uid < 0 || uid >= merchandises->Count()) continue;
    const auto* merchandise = static_cast<const TMerchandise*>(merchandises->TUIDObjectList::Get(uid));
    if (!merchandise || !merchandise->CanTrade) continue;
    total += static_cast<int64_t>(faction_links::MerchandisePrice(uid)) * Resources.Values().Get(i);
    // Limited after each row and not just at the end. One product of two 32-bit numbers fits in 64
    // bits beside a limited total, but a sum of several might not.
    total = std::clamp<int64_t>(total, INT32_MIN, INT32_MAX);
  }
  return FactionAssetsClamped(total);
}

// ---- Cost records ----

void TFaction::GetAssetsRec(TAssetsRec& r) {
  // The getters also move waiting legacy amounts into the stock, so filling a record can change
  // the faction. The record's Supply, Ammo, Power and Days are not written here and keep what the
  // caller left in them.
  r.Money = GetMoney();
  r.Capital = GetCapitalAsset();
  r.Steel = GetSteel();
  r.Coal = GetCoal();
  r.Goods = GetManufactured();
  r.Minerals = GetMinerals();
  r.Rare = GetRare();
  r.Oil = GetOil();
  r.Inflation = GetInflation();
  r.Diplomats = GetDiplomats();
  r.Morale = GetMorale();
  r.VictoryPoints = GetVP();
  r.Conscripts = GetConscripts();
  r.Officers = GetOfficers();
  r.WarSupply = GetWSU();
  r.RailPool = GetRailPool();
  r.RiverPool = GetRiverPool();
  r.EngagementPts = GetEngagementPts();
  r.ForeignEntry = GetForeignEntry();
  r.Extra1 = PHAsset1;
  r.Extra2 = PHAsset2;
  r.Extra3 = PHAsset3;
  r.Extra4 = PHAsset4;
}

bool TFaction::CanChangeAssets(const TAssetsRec& cost, int32_t margin) {
  const auto left = [](int32_t held, int32_t spent) { return static_cast<int64_t>(held) - spent; };
  // The margin applies to money and capital alone: with 100 held, a cost of 80 and a margin of 30,
  // the 20 left are too few. The other assets just have to stay at 0 or above.
  if (left(GetMoney(), cost.Money) < margin || left(GetCapitalAsset(), cost.Capital) < margin) return false;
  // Victory points, inflation and foreign entry are missing on purpose from the point of view of
  // the test: a cost in them does not block the payment.
  const std::pair<int32_t, int32_t> rest[] = {
      {GetSteel(), cost.Steel},           {GetCoal(), cost.Coal},
      {GetManufactured(), cost.Goods},    {GetMinerals(), cost.Minerals},
      {GetRare(), cost.Rare},             {GetOil(), cost.Oil},
      {GetDiplomats(), cost.Diplomats},   {GetMorale(), cost.Morale},
      {GetConscripts(), cost.Conscripts}, {GetOfficers(), cost.Officers},
      {GetWSU(), cost.WarSupply},         {GetRailPool(), cost.RailPool},
      {GetRiverPool(), cost.RiverPool},   {GetEngagementPts(), cost.EngagementPts},
      {PHAsset1, cost.Extra1},            {PHAsset2, cost.Extra2},
      {PHAsset3, cost.Extra3},            {PHAsset4, cost.Extra4},
  };
  return std::all_of(std::begin(rest), std::end(rest),
                     [&](const auto& pair) { return left(pair.first, pair.second) >= 0; });
}

namespace {

// Adds sign x the record's counters to the faction's amounts, through the
// accessors (foreign entry keeps its bounds); inflation is gathered in
// PendingInflation, raised whether the record is earned or paid.
void ApplyAssets(TFaction& f, const TAssetsRec& r, int sign) {
  // The sign is applied in 64 bits, so that neither the product nor the sum can wrap.
  const auto add = [sign](int32_t held, int32_t counter) { return FactionAssetsClamped(held + static_cast<int64_t>(sign) * counter); };
  // Each getter runs before its setter, which brings a waiting legacy amount into the stock before
  // the new total is written.
  f.SetMoney(add(f.GetMoney(), r.Money));
  f.SetCapitalAsset(add(f.GetCapitalAsset(), r.Capital));
  f.SetSteel(add(f.GetSteel(), r.Steel));
  f.SetCoal(add(f.GetCoal(), r.Coal));
  f.SetManufactured(add(f.GetManufactured(), r.Goods));
  f.SetMinerals(add(f.GetMinerals(), r.Minerals));
  f.SetRare(add(f.GetRare(), r.Rare));
  f.SetOil(add(f.GetOil(), r.Oil));
  f.SetDiplomats(add(f.GetDiplomats(), r.Diplomats));
  f.SetMorale(add(f.GetMorale(), r.Morale));
  f.SetVP(add(f.GetVP(), r.VictoryPoints));
  f.SetConscripts(add(f.GetConscripts(), r.Conscripts));
  f.SetOfficers(add(f.GetOfficers(), r.Officers));
  f.SetWSU(add(f.GetWSU(), r.WarSupply));
  f.SetRailPool(add(f.GetRailPool(), r.RailPool));
  f.SetRiverPool(add(f.GetRiverPool(), r.RiverPool));
  f.SetEngagementPts(add(f.GetEngagementPts(), r.EngagementPts));
  f.SetForeignEntry(add(f.GetForeignEntry(), r.ForeignEntry));
  f.PHAsset1 = add(f.PHAsset1, r.Extra1);
  f.PHAsset2 = add(f.PHAsset2, r.Extra2);
  f.PHAsset3 = add(f.PHAsset3, r.Extra3);
  f.PHAsset4 = add(f.PHAsset4, r.Extra4);
  // The sign is not applied here: a record with Inflation 3 raises the pending amount by 3 both
  // when earned and when paid.
  f.PendingInflation = std::max(InflationFloor, FactionAssetsClamped(static_cast<int64_t>(f.PendingInflation) + r.Inflation));
  // The record's inflation does not reach the stock here. This line just lifts a stock amount that
  // lies below the floor.
  f.SetInflation(std::max(InflationFloor, f.GetInflation()));
}

}  // namespace

void TFaction::AddAssets(const TAssetsRec& record) { ApplyAssets(*this, record, 1); }

void TFaction::PayAssets(const TAssetsRec& cost, int32_t margin, bool force) {
  // With force the check is skipped and the cost is taken even if the faction cannot afford it.
  // Otherwise an unaffordable cost changes nothing and is merely logged, and since nothing is
  // returned, callers should ask CanChangeAssets first.
  if (force || CanChangeAssets(cost, margin)) {
    ApplyAssets(*this, cost, -1);
    return;
  }
  WriteLog({"TFaction.PayAssets", "The faction (UID/Name)", UID, GetFactionName(),
            "can't have the requested cost substracted to its assets, CanChangeAssets was not called - Error level "
            "only in FullDebug mode."},
           FullDebug ? LogError : LogReporting);
}

namespace {

// An area of -1 stands for the whole map.
bool InArea(int32_t areaUID, const TRegion& region) {
  return areaUID == -1 || AreasRegionInList(areaUID, region.UID);
}

}  // namespace

void TFaction::GetRegionsIncome(int32_t areaUID, TAssetsRec& record) {
  // The record is emptied first, so it ends up with money, conscripts and war supply only,
  // whatever else the regions produce.
  ClearCost(record);
  for (int32_t i = 0; i < Regions->Count(); ++i) {
    TRegion* region = Regions->Get(i);
    if (!InArea(areaUID, *region)) continue;
    TAssetsRec production;
    faction_links::RegionAssetsProduction(*region, production);
    record.Money = FactionAssetsClamped(static_cast<int64_t>(record.Money) + production.Money);
    record.Conscripts = FactionAssetsClamped(static_cast<int64_t>(record.Conscripts) + production.Conscripts);
    record.WarSupply = FactionAssetsClamped(static_cast<int64_t>(record.WarSupply) + production.WarSupply);
  }
}

void TFaction::GetRegionsProduction(int32_t areaUID, TAssetsRec& record) {
  ClearCost(record);
  for (int32_t i = 0; i < Regions->Count(); ++i) {
    TRegion* region = Regions->Get(i);
    // Regional goods are summed for regions with structures, while GetRegionsIncome above takes
    // all regions of the area.
    if (!InArea(areaUID, *region) || !region->HasStructures()) continue;
    TAssetsRec production;
    faction_links::RegionRegionalProduction(*region, production);
    record.Supply = FactionAssetsClamped(static_cast<int64_t>(record.Supply) + production.Supply);
    record.Ammo = FactionAssetsClamped(static_cast<int64_t>(record.Ammo) + production.Ammo);
    record.Power = FactionAssetsClamped(static_cast<int64_t>(record.Power) + production.Power);
  }
}

void TFaction::GetTotalStock(int32_t areaUID, TAssetsRec& record) {
  // These amounts belong to the whole faction and do not depend on the area, which limits just the
  // supply, ammunition and power added below.
  GetAssetsRec(record);
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons) return;
  for (int32_t i = 0; i < Regions->Count(); ++i) {
    TRegion* region = Regions->Get(i);
    if (!InArea(areaUID, *region) || !region->HasStructures()) continue;
    const TRegionCmn* common = commons->Get(region->UID);
    if (!common) continue;
    // Added to what the record already holds, since GetAssetsRec does not reset these three
    // counters. The caller must pass a cleared record to get plain totals.
    record.Supply = FactionAssetsClamped(static_cast<int64_t>(record.Supply) + common->SupplyStock);
    record.Ammo = FactionAssetsClamped(static_cast<int64_t>(record.Ammo) + common->AmmoStock);
    record.Power = FactionAssetsClamped(static_cast<int64_t>(record.Power) + common->PowerStock);
  }
}

// ---- Asset lists ----

namespace {

// The counters a cost carries into a list, with the asset each stands for.
struct ListCounter {
  int32_t TAssetsRec::*Counter;
  // The address is kept instead of the value, so a UID assigned after this table was built is
  // still the one used.
  const int32_t* Asset;
};

// Both the check and the payment walk this table, so a counter added here takes part in both.
// Supply, Ammo, Power and the Extra counters are not in it, and a cost in them is ignored for
// lists.
const ListCounter ListCounters[] = {
    {&TAssetsRec::Money, &MoneyAssetUID},         {&TAssetsRec::Capital, &CapitalAssetUID},
    {&TAssetsRec::Steel, &SteelAssetUID},         {&TAssetsRec::Coal, &CoalAssetUID},
    {&TAssetsRec::Goods, &MfgAssetUID},           {&TAssetsRec::Minerals, &MineralAssetUID},
    {&TAssetsRec::Rare, &RareAssetUID},           {&TAssetsRec::Oil, &OilAssetUID},
    {&TAssetsRec::Inflation, &InflationAssetUID}, {&TAssetsRec::Diplomats, &DiplomatAssetUID},
    {&TAssetsRec::Morale, &MoraleAssetUID},       {&TAssetsRec::VictoryPoints, &VPAssetUID},
    {&TAssetsRec::Conscripts, &ConscriptAssetUID}, {&TAssetsRec::Officers, &OfficerAssetUID},
    {&TAssetsRec::WarSupply, &WSUAssetUID},       {&TAssetsRec::RailPool, &RailAssetUID},
    {&TAssetsRec::RiverPool, &TrsptAssetUID},     {&TAssetsRec::Days, &DayAssetUID},
    {&TAssetsRec::EngagementPts, &EPAssetUID},    {&TAssetsRec::ForeignEntry, &FEAssetUID},
};

// Amounts that a list may cover at any level, or that are not amounts.
bool NotCovered(int32_t asset) {
  return IsNamed(asset, InflationAssetUID) || IsNamed(asset, VPAssetUID) || IsNamed(asset, FEAssetUID) ||
         IsNamed(asset, DayAssetUID);
}

}  // namespace

bool CanCoverAssets(const TDoubleList& list, const TAssetsRec& cost, int32_t percentage) {
  for (const ListCounter& counter : ListCounters) {
    const int32_t amount = cost.*counter.Counter;
    const int32_t asset = *counter.Asset;
    // Counters of 0 or less need no cover, and a negative UID means that there is no such asset to
    // look for.
    if (amount <= 0 || asset < 0 || NotCovered(asset)) continue;
    // Only the given share of each amount may be used, rounded to a whole number: 25 held at 50
    // percent gives 12.5, hence 12, so a cost of 12 is covered and one of 13 is not.
    const double available = std::nearbyint(static_cast<double>(list.GetValue(asset)) * percentage / 100.0);
    if (amount > available) return false;
  }
  return true;
}

void PayAssetsFromList(TDoubleList& list, const TAssetsRec& cost) {
  // If the full list cannot cover the cost, it is left unchanged and the caller is not told.
  // Callers that need to know must ask CanCoverAssets beforehand.
  if (!CanCoverAssets(list, cost, 100)) return;
  for (const ListCounter& counter : ListCounters) {
    const int32_t amount = cost.*counter.Counter;
    const int32_t asset = *counter.Asset;
    // Negative counters pass here, although the check skips them, and increase the list's amount.
    // Days are never taken from a list.
    if (amount == 0 || asset < 0 || IsNamed(asset, DayAssetUID)) continue;
    const bool keepAnySign = IsNamed(asset, InflationAssetUID) || IsNamed(asset, VPAssetUID) || IsNamed(asset, FEAssetUID);
    list.SetValue(asset, FactionAssetsClamped(-static_cast<int64_t>(amount)), true, !keepAnySign);
  }
}

void AssetsListToText(const TDoubleList& list, bool withAt, bool withSection, std::string& text) {
  text.clear();
  const TMerchandises* merchandises = GameMerchandises();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const int32_t uid = list.Keys().Get(i);
    const int32_t amount = list.Values().Get(i);
    // Zero amounts and UIDs without merchandise are skipped, so without a merchandise list the
    // text stays empty.
    if (amount == 0 || !merchandises || uid < 0 || uid >= merchandises->Count()) continue;
    const TUIDObject* merchandise = merchandises->TUIDObjectList::Get(uid);
    if (!merchandise) continue;
    // The separator depends on text already written and not on the row number, so skipped rows
    // leave no stray commas: amounts 5, 0 and 3 of A, B and C give "5 A, 3 C".
    if (!text.empty()) text += ", ";
    if (withAt) text += "@";
    text += IntToText(amount) + " " + merchandise->Name;
    if (withSection) text += "\xA7";
  }
}

}  // namespace tolk
