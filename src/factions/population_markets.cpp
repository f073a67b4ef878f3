// The population's markets: its demand per class and product kind, what it buys from the faction's stock on the national and colonial markets, its needs, and the value and contentment of its purchases.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/rounding.h"
#include "definitions/merchandise.h"
#include "factions/faction.h"
#include "factions/faction_rule_links.h"
#include "factions/game_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Faction modifier rows of the demand, per kind: national, then colonial.
constexpr int32_t ModifierNationalDemand = 156;
constexpr int32_t ModifierColonialDemand = 159;
// The column of the needs table for a national region, and for a fully penetrated one.
constexpr int32_t NationalColumn = 5;
constexpr int32_t PenetratedColumn = 4;
constexpr int32_t FullPenetration = 101;
// What the population is offered of a merchandise it has no entry for, and the most it is ever offered, in percent.
constexpr int32_t DefaultSalePercent = 40;
constexpr int32_t MaxSalePercent = 80;
// The most of one merchandise bought in one pass, so that equal offers share the demand.
constexpr int32_t PurchasePortion = 5;
// The share of the whole demand of a kind, in percent, whose purchase counts as satisfying a need.
constexpr int32_t NeedShare = 20;

bool MarketsApply(const TFaction& faction) {
  return rulSocialMode == 2 && rulEconomyMode == 2 && faction.GetFactionKind() != 3;
}

// The population of each class, index 0 serviles .. 5 aristocrats.
std::array<int32_t, TFaction::PopClasses> ClassPopulations(const TRegionCmn& common) {
  return {common.Serviles, common.Peasants, common.Workers, common.MiddleClass, common.UpperClass, common.Aristocrats};
}

// The needs column of a colonial status; -1 for a status that makes no demand.
int32_t ColonialColumn(int32_t status) {
  switch (status) {
    case 0: return 0;
    case 1: return 1;
    case 2:
    case 3: return 2;
    case 4: return 3;
    default: return -1;
  }
}

// The product kind of a merchandise sold to the population; -1 for any other.
int32_t ProductKind(int32_t merchandiseUID) {
  const TMerchandise* merchandise = GameMerchandise(merchandiseUID);
  if (!merchandise || merchandise->Kind < 0 || merchandise->Kind >= TFaction::PopProductKinds) return -1;
  return merchandise->Kind;
}

int32_t PercentUse(int32_t merchandiseUID) {
  const TMerchandise* merchandise = GameMerchandise(merchandiseUID);
  return merchandise ? merchandise->PercentUse : 0;
}

int32_t DemandModifier(const TFaction& faction, int32_t row) { return std::max(0, 100 + faction.FM_GetFacModValue(row)); }

int32_t ClampedTotal(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// One merchandise offered to the population, and how much of it is left.
struct PopOffer {
  int32_t Merchandise = -1;
  int32_t Kind = 0;
  int32_t Amount = 0;
};

// Passes over the offers, the last one first, while a pass buys anything;
// capOf gives the most of a merchandise the market takes.
template <typename CapOf>
void BuyOnMarket(std::vector<PopOffer>& offers, std::array<int32_t, 3> remaining, TDoubleList& purchases,
                 CapOf capOf, const char* const (&debugTexts)[3]) {
  bool bought = true;
  while (bought) {
    bought = false;
    for (int32_t i = static_cast<int32_t>(offers.size()) - 1; i >= 0; --i) {
      PopOffer& offer = offers[static_cast<size_t>(i)];
      const int32_t cap = capOf(offer);
      if (purchases.GetValue(offer.Merchandise) >= cap || remaining[static_cast<size_t>(offer.Kind)] <= 0) continue;
      const int32_t q =
          std::min({PurchasePortion, offer.Amount, remaining[static_cast<size_t>(offer.Kind)], cap});
      if (q > 0) {
        remaining[static_cast<size_t>(offer.Kind)] -= q;
        offer.Amount -= q;
        purchases.SetValue(offer.Merchandise, q, true, false);
        bought = true;
        if (offer.Amount < 1) offers.erase(offers.begin() + i);
      } else if (FullDebug) {
        WriteLog({debugTexts[offer.Kind]}, LogError);
      }
    }
  }
}

}  // namespace

void TFaction::CalcPopMarketsDemand() {
  NationalDemand.fill(0);
  ColonialDemand.fill(0);
  if (!MarketsApply(*this)) return;
  for (auto& row : NationalDemandByClass) row.fill(0.0);
  for (auto& row : ColonialDemandByClass) row.fill(0.0);
  std::array<double, PopProductKinds> national{}, colonial{};
  std::vector<int32_t> nationalRegions(GetNationalRegions().begin(), GetNationalRegions().end());
  std::sort(nationalRegions.begin(), nationalRegions.end());
  for (int32_t r = 0; Regions && r < Regions->Count(); ++r) {
    const TRegion* record = Regions->Get(r);
    const TRegionCmn* common = record ? record->GetCommon() : nullptr;
    if (!common || common->Owner != this) continue;
    const bool isNational = std::binary_search(nationalRegions.begin(), nationalRegions.end(), record->UID);
    const bool nationalMarket = isNational || record->ColonialPen == FullPenetration;
    const int32_t column =
        nationalMarket ? (isNational ? NationalColumn : PenetratedColumn) : ColonialColumn(record->ColStatus);
    if (column < 0) continue;
    auto& byClass = nationalMarket ? NationalDemandByClass : ColonialDemandByClass;
    auto& totals = nationalMarket ? national : colonial;
    const auto people = ClassPopulations(*common);
    for (int32_t k = 0; k < PopClasses; ++k)
      for (int32_t j = 0; j < PopProductKinds; ++j) {
        const int32_t d = PopNeedsGoodsMatrix[static_cast<size_t>(k)][static_cast<size_t>(j)][static_cast<size_t>(column)];
        if (d <= 0) continue;
        const double x = static_cast<double>(people[static_cast<size_t>(k)]) / d;
        byClass[static_cast<size_t>(j)][static_cast<size_t>(k)] += x;
        totals[static_cast<size_t>(j)] += x;
      }
  }
  const int32_t foreignShare = GetInternalMarketPenalty();
  for (int32_t j = 0; j < PopProductKinds; ++j) {
    const size_t kind = static_cast<size_t>(j);
    const int32_t nationalMod = DemandModifier(*this, ModifierNationalDemand + j);
    const int32_t colonialMod = DemandModifier(*this, ModifierColonialDemand + j);
    const int32_t total = RoundHalfEven(national[kind] * nationalMod / 100.0);
    ColonialDemand[kind] = RoundHalfEven(colonial[kind] * colonialMod / 100.0);
    ForeignDemand[kind] = RoundHalfEven(static_cast<double>(foreignShare) * total / 100.0);
    NationalDemand[kind] = total - ForeignDemand[kind];
    for (int32_t k = 0; k < PopClasses; ++k) {
      double& n = NationalDemandByClass[kind][static_cast<size_t>(k)];
      n = RoundHalfEven(n * nationalMod / 100.0 * (100 - foreignShare) / 100.0);
      double& c = ColonialDemandByClass[kind][static_cast<size_t>(k)];
      c = RoundHalfEven(c * colonialMod / 100.0);
    }
  }
}

void TFaction::CalcPopBuyAllMarkets(bool useProjectedStock) {
  NationalPurchases.Clear();
  ColonialPurchases.Clear();
  if (!MarketsApply(*this)) return;
  // The turn's projection is the stock the turn's checks began with; the
  // market step then cuts each purchase to what is still held.
  const TDoubleList& source = useProjectedStock ? StartStock : Resources;
  std::vector<PopOffer> offers;
  for (int32_t i = 0; i < source.Count(); ++i) {
    const int32_t uid = source.Keys().Get(i);
    const int32_t kind = ProductKind(uid);
    if (kind < 0) continue;
    int32_t percent = DefaultSalePercent;
    if (!SalePercents.TryGetValue(uid, percent, DefaultSalePercent)) {
      SalePercents.Add(uid, DefaultSalePercent);
    } else if (percent > MaxSalePercent) {
      percent = MaxSalePercent;
      SalePercents.SetValue(uid, percent, false, false);
    }
    const int32_t amount = RoundHalfEven(static_cast<double>(source.Values().Get(i)) * percent / 100.0);
    if (amount > 0) offers.push_back({uid, kind, amount});
  }
  static const char* const nationalTexts[3] = {"TFaction.CalcPopBuyAllMarkets: Erroneous logic - National Foods",
                                               "TFaction.CalcPopBuyAllMarkets: Erroneous logic - National Goods",
                                               "TFaction.CalcPopBuyAllMarkets: Erroneous logic - National Luxuries"};
  static const char* const colonialTexts[3] = {"TFaction.CalcPopBuyAllMarkets: Erroneous logic - Colonial Foods",
                                               "TFaction.CalcPopBuyAllMarkets: Erroneous logic - Colonial Goods",
                                               "TFaction.CalcPopBuyAllMarkets: Erroneous logic - Colonial Luxuries"};
  BuyOnMarket(
      offers, NationalDemand, NationalPurchases,
      [this](const PopOffer& offer) {
        return RoundHalfEven(static_cast<double>(PercentUse(offer.Merchandise)) *
                             NationalDemand[static_cast<size_t>(offer.Kind)] / 100.0);
      },
      nationalTexts);
  // Every colonial purchase is capped from the colonial foods demand,
  // whatever its kind: the colonial population's staple decides how much
  // of any one product its markets take.
  BuyOnMarket(
      offers, ColonialDemand, ColonialPurchases,
      [this](const PopOffer& offer) {
        return RoundHalfEven(static_cast<double>(PercentUse(offer.Merchandise)) * ColonialDemand[0] / 100.0);
      },
      colonialTexts);
}

int32_t TFaction::GetPopPurchases(int32_t merchandiseUID, int32_t kind, bool national, bool colonial) const {
  if (!national && !colonial) return 0;
  int64_t total = 0;
  const auto add = [&](const TDoubleList& list) {
    for (int32_t i = 0; i < list.Count(); ++i) {
      const int32_t uid = list.Keys().Get(i);
      if (merchandiseUID != -1 && uid != merchandiseUID) continue;
      if (kind != -1 && ProductKind(uid) != kind) continue;
      total += list.Values().Get(i);
    }
  };
  if (national) add(NationalPurchases);
  if (colonial) add(ColonialPurchases);
  return ClampedTotal(total);
}

namespace {

int32_t NeedOf(const TFaction& faction, int32_t merchandiseUID, int32_t kind) {
  const size_t j = static_cast<size_t>(kind);
  const double demand = (static_cast<double>(faction.NationalDemand[j]) + faction.ForeignDemand[j]) * NeedShare / 100.0;
  return RoundHalfEven(PercentUse(merchandiseUID) * demand / 100.0);
}

}  // namespace

int32_t TFaction::GetFoodsNeed(int32_t merchandiseUID) const { return NeedOf(*this, merchandiseUID, 0); }
int32_t TFaction::GetGoodsNeed(int32_t merchandiseUID) const { return NeedOf(*this, merchandiseUID, 1); }
int32_t TFaction::GetLuxuriesNeed(int32_t merchandiseUID) const { return NeedOf(*this, merchandiseUID, 2); }

void TFaction::GetNationalPurchasesInfo(int32_t& foodsContent, int32_t& goodsContent, int32_t& luxuriesContent,
                                        int32_t& foodsValue, int32_t& goodsValue, int32_t& luxuriesValue) const {
  std::array<int64_t, 3> content{}, value{};
  for (int32_t i = 0; i < NationalPurchases.Count(); ++i) {
    const int32_t uid = NationalPurchases.Keys().Get(i);
    const int32_t kind = ProductKind(uid);
    if (kind < 0) continue;
    const int32_t amount = NationalPurchases.Values().Get(i);
    value[static_cast<size_t>(kind)] += int64_t{amount} * faction_links::MerchandisePrice(uid);
    const TMerchandise* merchandise = GameMerchandise(uid);
    if (merchandise && amount >= NeedOf(*this, uid, kind)) content[static_cast<size_t>(kind)] += merchandise->Contentment;
  }
  foodsContent = ClampedTotal(content[0]);
  goodsContent = ClampedTotal(content[1]);
  luxuriesContent = ClampedTotal(content[2]);
  foodsValue = ClampedTotal(value[0]);
  goodsValue = ClampedTotal(value[1]);
  luxuriesValue = ClampedTotal(value[2]);
}

void TFaction::GetColonialPurchasesValue(int32_t& foodsValue, int32_t& goodsValue, int32_t& luxuriesValue) const {
  std::array<int64_t, 3> value{};
  for (int32_t i = 0; i < ColonialPurchases.Count(); ++i) {
    const int32_t uid = ColonialPurchases.Keys().Get(i);
    const int32_t kind = ProductKind(uid);
    if (kind < 0) continue;
    value[static_cast<size_t>(kind)] += int64_t{ColonialPurchases.Values().Get(i)} * faction_links::MerchandisePrice(uid);
  }
  foodsValue = ClampedTotal(value[0]);
  goodsValue = ClampedTotal(value[1]);
  luxuriesValue = ClampedTotal(value[2]);
}

}  // namespace tolk
