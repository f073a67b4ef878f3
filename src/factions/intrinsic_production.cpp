// A faction's stock-wide economy: intrinsic production, merchandise conversion, wastage, the stock targets and the capital that turns into business.
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/rounding.h"
#include "definitions/merchandise.h"
#include "factions/faction.h"
#include "factions/faction_rule_links.h"
#include "factions/game_links.h"
#include "forces/command_links.h"
#include "core/random.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Faction modifier rows, scoped by merchandise.
constexpr int32_t ModifierIntrinsicProd = 198;
// Added to 100 percent in GetAIStockpileTarget, so a change here also moves the point at which
// wastage starts.
constexpr int32_t ModifierStockpileTarget = 224;
// Scales only GetAIMaintainTarget, which the wastage does not read.
constexpr int32_t ModifierMaintainTarget = 225;
// The money and capital base is the capital's city level, never below this.
constexpr int32_t IntrinsicCityFloor = 5;
// Neither intrinsic base ever exceeds this.
constexpr int32_t IntrinsicBaseCap = 25;
// Wastage: a stock of four times the target loses 5 percent per target held.
constexpr int32_t WastageSteps = 4;
constexpr int32_t WastagePercentPerStep = 5;
// Applied twice, to the target and again after scaling by the economic base, so a stock under 4 x
// 50 = 200 never wastes.
constexpr int32_t WastageFloor = 50;
// A conversion of a "*GenerateInflation*" merchandise raises inflation on a roll of 1 in 100.
constexpr int32_t InflationDie = 100;

const TMerchandises* Merchandises() { return GameMerchandises(); }

// Without a table the count is 0: loops over the merchandises do nothing and the range checks
// below reject every UID.
int32_t MerchandiseTableCount() {
  const TMerchandises* table = Merchandises();
  return table ? table->Count() : 0;
}

std::string MerchandiseName(int32_t uid) {
  const TMerchandise* merchandise = GameMerchandise(uid);
  return merchandise ? merchandise->Name : std::string();
}

// Adds delta to the merchandise's entry of the list; a result below 1 drops
// the entry, and a missing entry is made only for a positive delta.
void ChangeCoefficient(TDoubleList& list, int32_t merchandiseUID, int32_t delta, const char* method) {
  // A UID outside the table is logged and the list stays as it was.
  if (merchandiseUID < 0 || merchandiseUID >= MerchandiseTableCount()) {
    WriteLog({method, "Erroneous UID:", merchandiseUID}, LogError);
    return;
  }
  const int32_t index = list.IndexOfKey(merchandiseUID);
  if (index < 0) {
    if (delta > 0) list.Add(merchandiseUID, delta);
    return;
  }
  // 64 bits: a coefficient at the top of the range stays there.
  const int64_t value = static_cast<int64_t>(list.Values().Get(index)) + delta;
  // An entry of 30 changed by -30 reaches 0 and is removed; changed by -29 it stays as 1.
  if (value < 1) list.Delete(index);
  else list.SetValue(merchandiseUID, static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX)), false, false);
}

// The test for uid >= 0 keeps a "no target" of -1 from matching, whatever the asset UIDs hold.
bool IsMoneyOrCapital(int32_t uid) { return uid >= 0 && (uid == MoneyAssetUID || uid == CapitalAssetUID); }

}  // namespace

// ---- Coefficients ----

void TFaction::ChangeIntrinsicProdCoeff(int32_t merchandiseUID, int32_t delta) {
  ChangeCoefficient(IntrinsicProdCoeffs, merchandiseUID, delta, "TFaction.ChangeIntrinsicProdCoeff");
}

int32_t TFaction::GetIntrinsicProdCoeff(int32_t merchandiseUID) const { return IntrinsicProdCoeffs.GetValue(merchandiseUID); }

void TFaction::ChangeResDiscoveryPerc(int32_t merchandiseUID, int32_t delta) {
  ChangeCoefficient(ResDiscoveryPercs, merchandiseUID, delta, "TFaction.ChangeResDiscoveryPerc");
}

int32_t TFaction::GetResDiscoveryPerc(int32_t merchandiseUID) const { return ResDiscoveryPercs.GetValue(merchandiseUID); }

void TFaction::SetCurrentConversionPercentage(int32_t merchandiseUID, int32_t percentage) {
  if (merchandiseUID < 0 || merchandiseUID >= MerchandiseTableCount()) {
    WriteLog({"TFaction.SetCurrentConversionPercentage", "Erroneous UID:", merchandiseUID}, LogError);
    return;
  }
  ConversionPercents.SetValue(merchandiseUID, percentage, false, false);
}

int32_t TFaction::GetCurrentConversionPercentage(int32_t merchandiseUID) const {
  int32_t value = 0;
  // A percentage that was set wins. Otherwise the default is half the merchandise's maximum, so a
  // maximum of 30 gives 15; an unknown merchandise gives 0.
  if (ConversionPercents.TryGetValue(merchandiseUID, value, 0)) return value;
  const TMerchandise* merchandise = GameMerchandise(merchandiseUID);
  return merchandise ? RoundHalfEven(merchandise->MaxConversionPerc / 2.0) : 0;
}

// ---- Intrinsic production ----

int32_t TFaction::GetIntrinsicProdBase(bool moneyOrCapital) {
  int32_t base = 0;
  if (moneyOrCapital) {
    const TStructure* city = GetCapitalCity(false, false);
    // A missing capital city counts as level 5, as does one of a lower level.
    base = city && city->Level >= IntrinsicCityFloor ? city->Level : IntrinsicCityFloor;
    // Halved after the floor and before the cap, in whole numbers: the floor of 5 becomes 2, and a
    // level of 60 becomes 30 and is then capped to 25.
    if (GetFactionKind() == 3) base /= 2;
  } else {
    const int32_t kind = GetFactionKind();
    // Factions of kind 2 or 3 get no base here while AILevel is above 0; the others count one per
    // national region, up to the cap.
    base = AILevel > 0 && (kind == 2 || kind == 3) ? 0 : NationalRegions.Count();
  }
  return std::min(base, IntrinsicBaseCap);
}

namespace {

// The intrinsic production of merchandise i from the two bases; 0 when its
// coefficient or its percentage is not positive.
int32_t IntrinsicAmount(TFaction& faction, int32_t i, int32_t moneyBase, int32_t nationBase) {
  const TMerchandise* merchandise = GameMerchandise(i);
  if (!merchandise || merchandise->IntrinsicProdCoeff <= 0) return 0;
  // The faction modifier and the coefficient are both percentage points on top of 100: 20 and 30
  // give 150. Together at -100 or lower they stop the production. The sum is taken in 64 bits so
  // that large values cannot wrap.
  const int64_t percent = 100LL + faction.FM_GetFacModValue(ModifierIntrinsicProd, i) + faction.GetIntrinsicProdCoeff(i);
  if (percent <= 0) return 0;
  // For goods other than money and capital, each full 20 units in stock take 1 off the base, but
  // never below half of it. With a base of 20, a stock of 100 gives 15, and a stock of 400 gives
  // 10 rather than 0.
  const int64_t base = IsMoneyOrCapital(i)
                           ? moneyBase
                           : std::max<int64_t>(nationBase - faction.GetResource(i) / 20, RoundHalfEven(nationBase / 2.0));
  // The division by 10000 takes out two percentages, the merchandise's coefficient and the
  // faction's: 200 x 10 x 150 / 10000 = 30. Doubles keep the product from overflowing.
  return RoundHalfEven(static_cast<double>(merchandise->IntrinsicProdCoeff) * static_cast<double>(base) *
                       static_cast<double>(percent) / 10000.0);
}

}  // namespace

void TFaction::GetIntrinsicProds(TDoubleList& list) {
  // Cleared before the mode test, so below economy mode 2 the caller gets an empty list and not
  // old figures.
  list.Clear();
  if (rulEconomyMode < 2) return;
  // Both bases are the same for all merchandises, so they are worked out once ahead of the loop.
  const int32_t moneyBase = GetIntrinsicProdBase(true);
  const int32_t nationBase = GetIntrinsicProdBase(false);
  for (int32_t i = 0; i < MerchandiseTableCount(); ++i) {
    const TMerchandise* merchandise = GameMerchandise(i);
    // These tests repeat those of IntrinsicAmount because its 0 does not tell "produces nothing"
    // from "rounds to 0"; a merchandise that passes them is added even when its amount is 0.
    if (!merchandise || merchandise->IntrinsicProdCoeff <= 0) continue;
    const int64_t percent = 100LL + FM_GetFacModValue(ModifierIntrinsicProd, i) + GetIntrinsicProdCoeff(i);
    if (percent <= 0) continue;
    list.Add(i, IntrinsicAmount(*this, i, moneyBase, nationBase));
  }
}

int32_t TFaction::GetIntrinsicProd(int32_t merchandiseUID) {
  // Works out both bases anew on each call and does not look at the economy mode;
  // GetIntrinsicProds suits a walk over the whole table better.
  return IntrinsicAmount(*this, merchandiseUID, GetIntrinsicProdBase(true), GetIntrinsicProdBase(false));
}

// ---- Conversion ----

void TFaction::ConvertMerchandises(TDoubleList& list, bool fromStartStock, bool apply) {
  // Leaves before the list is cleared, so its former content stays; the return for a missing or
  // besieged capital comes after and leaves it empty.
  if (rulEconomyMode < 2 || GetFactionKind() == 3 || GameIsTutorial()) return;
  list.Clear();
  TRegion* capital = GetCapitalRegion(false, false);
  if (!capital || capital->IsBesieged()) return;
  const std::string name = GetFactionName();
  for (int32_t i = 0; i < MerchandiseTableCount(); ++i) {
    const TMerchandise* merchandise = GameMerchandise(i);
    if (!merchandise || merchandise->MaxConversionPerc < 1) continue;
    const int32_t percent = GetCurrentConversionPercentage(i);
    const int32_t target = merchandise->ConvertToMerc;
    if (percent < 1 || target == -1) continue;
    // This chooses only the amount the percentage is taken of. With apply set, the changes go
    // through ChangeResource in both cases.
    const int32_t amount = fromStartStock ? StartStock.GetValue(i) : GetResource(i);
    if (amount < 2) continue;
    // 15 percent of a stock of 200 takes 30.
    const int32_t taken = RoundHalfEven(static_cast<double>(amount) * percent / 100.0);
    // Supply and ammo are kept in the capital region's shared state, not in the faction's stock,
    // and so take the second branch.
    const bool intoRegion = target >= 0 && (target == SupplyAssetUID || target == AmmoAssetUID);
    if (!intoRegion) {
      // Only money and capital are paid at the price of the source: 30 units at a price of 4 give
      // 120. Other targets are exchanged one for one.
      const int64_t price = IsMoneyOrCapital(target) ? faction_links::MerchandisePrice(i) : 1;
      // A price large enough to leave the 32-bit range gives the most the stock can hold.
      const int32_t given = static_cast<int32_t>(std::clamp<int64_t>(taken * price, INT32_MIN, INT32_MAX));
      // When nothing would come out, the source is not touched either, as when the amount taken
      // rounds to 0.
      if (given == 0) continue;
      if (apply) {
        ChangeResource(target, given);
        ChangeResource(i, -taken);
        WriteLog({name, "Converted", taken, merchandise->Name, "into", given, MerchandiseName(target)}, LogReporting,
                 ChannelHost);
      }
      // Filled whether or not apply is set, so a call without apply serves as a forecast that
      // leaves the stocks alone.
      list.SetValue(i, -taken, true, false);
      list.SetValue(target, given, true, false);
    } else {
      const int64_t wide = static_cast<int64_t>(taken) * ecoSupplyConversion;
      const int32_t given = static_cast<int32_t>(std::clamp<int64_t>(wide, INT32_MIN, INT32_MAX));
      if (given == 0) continue;
      if (apply) {
        TRegionCmns* commons = map_links::GameRegionCommons();
        if (TRegionCmn* common = commons ? commons->Get(capital->UID) : nullptr) {
          // Summed in 64 bits and then capped, so a region stock near the top of the range stops
          // at INT32_MAX and does not turn negative.
          const int64_t stock = (target == SupplyAssetUID ? common->SupplyStock : common->AmmoStock) + wide;
          const int32_t clamped = static_cast<int32_t>(std::min<int64_t>(stock, INT32_MAX));
          if (target == SupplyAssetUID) common->SetSupplyStock(clamped);
          else common->SetAmmoStock(clamped);
        }
        ChangeResource(i, -taken);
        WriteLog({name, "Converted", taken, merchandise->Name, "into", given, MerchandiseName(target)}, LogReporting,
                 ChannelHost);
      }
      // Only the loss is listed, since the supply or ammo gained is not part of the faction's
      // stock.
      list.SetValue(i, -taken, true, false);
    }
    // Reached only by a merchandise that did convert, as the cases above leave with continue.
    // There is one roll for each such merchandise, and none in a forecast.
    if (apply && merchandise->HasAttribute("*GenerateInflation*")) {
      if (Dice(InflationDie) == 1) {
        WriteLog({name, "Check succeeded, increasing inflation because of merchandise conversion, current value:",
                  GetInflation()},
                 LogReporting, ChannelHost);
        ChangeResource(InflationAssetUID, 1);
        WriteLog({name, "New inflation value:", GetInflation()}, LogReporting, ChannelHost);
      } else {
        WriteLog({name, "Check failed, inflation remains intact because of conversion, current value:", GetInflation()},
                 LogReporting, ChannelHost);
      }
    }
  }
}

// ---- Wastage ----

void TFaction::CalcMerchandisesWastage(TDoubleList& list, bool fromStartStock, bool logA, bool logB, bool apply) {
  list.Clear();
  const int32_t base = GetEcoBase();
  // A copy on purpose: ChangeResource below alters the faction's stock during the loop, and the
  // positions and amounts read here must not shift with it.
  const TDoubleList stock = fromStartStock ? StartStock : Resources;
  for (int32_t i = 0; i < stock.Count(); ++i) {
    const int32_t uid = stock.Keys().Get(i);
    const int32_t amount = stock.Values().Get(i);
    const TMerchandise* merchandise = GameMerchandise(uid);
    if (!merchandise || !merchandise->CanTrade || merchandise->Immaterial) continue;
    const int32_t target = std::max(WastageFloor, GetAIStockpileTarget(uid));
    // The target is scaled by the economic base as a percentage: a target of 100 at a base of 150
    // gives 150, so wastage starts at a stock of 600.
    const int32_t held = std::max(RoundHalfEven(static_cast<double>(target) * base / 100.0), WastageFloor);
    if (amount < WastageSteps * held) continue;
    // The count of steps is worked out at once: each takes `held` off the
    // rest while the rest is at least four times `held`.
    const int64_t steps = (static_cast<int64_t>(amount) - WastageSteps * static_cast<int64_t>(held)) / held + 1;
    // The loss is taken of the whole stock, not of the excess. With 150 held, a stock of 600 makes
    // 1 step and loses 5 percent, 30; a stock of 900 makes 3 steps and loses 15 percent, 135.
    const int32_t wasted =
        RoundHalfEven(static_cast<double>(WastagePercentPerStep) * static_cast<double>(steps) * amount / 100.0);
    if (wasted <= 0) continue;
    list.Add(uid, wasted);
    if (apply) ChangeResource(uid, -wasted);
    const std::string name = GetFactionName();
    // The flags are independent: with both set the line is written twice.
    for (const bool log : {logA, logB})
      if (log) WriteLog({name, "Resources Wastage", merchandise->Name, "lost:", wasted}, LogReporting);
  }
}

// ---- Targets and investment ----

int32_t TFaction::GetAIStockpileTarget(int32_t merchandiseUID) const {
  const TMerchandise* merchandise = GameMerchandise(merchandiseUID);
  if (!merchandise) return 0;
  // A coefficient of 80 with a modifier of 25 gives 125 x 80 / 100 = 100. CalcMerchandisesWastage
  // builds on this figure.
  return RoundHalfEven((100.0 + FM_GetFacModValue(ModifierStockpileTarget, merchandiseUID)) *
                       merchandise->AIStockpileCoeff / 100.0);
}

int32_t TFaction::GetAIMaintainTarget(int32_t merchandiseUID) const {
  const TMerchandise* merchandise = GameMerchandise(merchandiseUID);
  if (!merchandise) return 0;
  // Same formula on the maintain coefficient: 40 with a modifier of -50 gives 20.
  return RoundHalfEven((100.0 + FM_GetFacModValue(ModifierMaintainTarget, merchandiseUID)) *
                       merchandise->AIMaintainCoeff / 100.0);
}

int32_t TFaction::GetCapitalInvestment() {
  const int32_t capital = GetCapitalAsset();
  struct Band {
    int32_t upTo, investment;
  };
  // Must stay in ascending order, as the first band that reaches the capital is taken. The upper
  // limits are inclusive: 2000 gives 75 and 2001 gives 100. A negative capital falls into the
  // first band and gives 0.
  static constexpr Band bands[] = {{1499, 0},    {2000, 75},   {2350, 100},  {2750, 150},  {3500, 200},
                                   {4250, 300},  {5000, 500},  {10000, 750}, {15000, 1000}};
  for (const Band& band : bands)
    if (capital <= band.upTo) return band.investment;
  // Above 15000 the investment is 10 for each full hundred: 17850 gives 178 x 10 = 1780. Dividing
  // first drops the remainder and keeps the product within range.
  return (capital / 100) * 10;
}

}  // namespace tolk
