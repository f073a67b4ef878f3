// A faction's overall balance: the forecast of one turn's expenses and income per asset, its breakdown by cause, and the stored form that tells whether a new order is affordable.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/rounding.h"
#include "core/text_builders.h"
#include "definitions/merchandise.h"
#include "factions/economy_links.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "forces/supply_links.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The history code of the transport fees a turn paid.
constexpr int32_t HistoryTransportFees = 1000;

// Product kinds of the population's purchases.
constexpr int32_t Foods = 0, Goods = 1, Luxuries = 2;

// Adds the amount under the asset, keeping any sign.
void Accumulate(TDoubleList& list, int32_t asset, int32_t amount) {
  // A negative asset is dropped without a log entry, so callers pass asset UIDs on without
  // checking them first.
  if (asset < 0) return;
  list.SetValue(asset, amount, true, false);
}

// Every pair of costs into expenses, and taken off net and the details list.
void AddCosts(const TDoubleList& costs, TDoubleList& expenses, TDoubleList& net, TDoubleList& details) {
  // A cost of 30 adds 30 to expenses and -30 to both net and details, so a details list filled
  // here shows costs as negative amounts.
  for (int32_t i = 0; i < costs.Count(); ++i) {
    const int32_t asset = costs.Keys().Get(i), amount = costs.Values().Get(i);
    Accumulate(expenses, asset, amount);
    Accumulate(net, asset, -amount);
    Accumulate(details, asset, -amount);
  }
}

// A single cost of one asset: into expenses, taken off net; the figure holds it negated.
void AddBalanceCost(int32_t asset, int32_t amount, TDoubleList& expenses, TDoubleList& net, int32_t& figure) {
  Accumulate(expenses, asset, amount);
  Accumulate(net, asset, -amount);
  // The figure is overwritten, not added to, and it is set even when a negative asset kept the
  // cost out of both lists.
  figure = -amount;
}

// The amount keeps its sign in both lists, so a negative gain lowers income and net alike and
// never turns into an expense.
void AddGain(int32_t asset, int32_t amount, TDoubleList& income, TDoubleList& net) {
  Accumulate(income, asset, amount);
  Accumulate(net, asset, amount);
}

// Figure n of the table (1 to 24).
int32_t& Figure(TBalanceDetails& details, int32_t n) { return details.Figures[static_cast<size_t>(n - 1)]; }

// The money the population's purchases bring in: the market values after
// the corporate and excise deductions as capital, and the six tax yields as
// money. Worked out on its own so that the yields of one set of market values
// can be read from the details.
void AddMarketGains(TFaction& faction, TDoubleList& income, TDoubleList& net) {
  TBalanceDetails& details = faction.BalanceDetails;
  int64_t values[6];  // national foods, goods, luxuries; colonial foods, goods, luxuries
  for (int32_t kind = Foods; kind <= Luxuries; ++kind) {
    // National values take slots 0 to 2 and colonial ones slots 3 to 5 in the same kind order, so
    // 3 + kind is the colonial partner of kind.
    values[kind] = economy_links::NationalPurchasesValue(faction, kind);
    values[3 + kind] = economy_links::ColonialPurchasesValue(faction, kind);
  }
  int64_t q = 0;
  for (const int64_t v : values) q += v;
  const int32_t corporate = faction.GetCorporateTax();
  const int32_t tariff = faction.GetTariffTax();
  const int32_t excise = faction.GetExciseTax();
  // All three yields must be worked out before the deductions below change the values they are
  // based on.
  const int32_t corporateYield = RoundHalfEven(corporate / 100.0 * static_cast<double>(q));
  // The penalty acts as a percentage of the tariff that is kept: a tariff of 10 on 1000 gives 100,
  // and a penalty value of 50 leaves 50.
  const int32_t tariffYield =
      RoundHalfEven(faction.GetInternalMarketPenalty() * (tariff / 100.0 * static_cast<double>(q)) / 100.0);
  const int32_t exciseYield = RoundHalfEven(excise / 100.0 * static_cast<double>(values[Luxuries] + values[3 + Luxuries]));
  // Rounding is done per value here but once on the sum for the yield, so the two can differ: at
  // 10 percent, six values of 5 yield 3, while each deduction of 0.5 rounds to 0.
  for (int64_t& v : values) v -= RoundHalfEven(static_cast<double>(corporate) * static_cast<double>(v) / 100.0);
  // Excise comes off what the corporate deduction left. With luxuries of 200, corporate 10 and
  // excise 20, 180 remains and then 144, whereas the excise yield was taken from the full 200.
  for (const int32_t luxuries : {Luxuries, 3 + Luxuries})
    values[luxuries] -= RoundHalfEven(static_cast<double>(excise) * static_cast<double>(values[luxuries]) / 100.0);
  // Sums are kept in 64 bits and limited to the 32-bit range only when stored, so a huge total
  // stops at the limit instead of wrapping.
  const auto clamped = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const int64_t national = values[0] + values[1] + values[2];
  const int64_t colonial = values[3] + values[4] + values[5];
  AddGain(CapitalAssetUID, clamped(national + colonial), income, net);
  for (int32_t i = 0; i < 3; ++i) {
    // Figures 1 to 3 and 5 to 7 hold the values after deductions; 4 and 8 are their subtotals and
    // 9 the total credited as capital.
    Figure(details, 1 + i) = clamped(values[i]);
    Figure(details, 5 + i) = clamped(values[3 + i]);
  }
  Figure(details, 4) = clamped(national);
  Figure(details, 8) = clamped(colonial);
  Figure(details, 9) = clamped(national + colonial);

  int32_t census = 0, incomeYield = 0, maritime = 0;
  const int32_t frequency = popTaxesContFrequency;
  const int32_t turn = GameCurrentTurn();
  // The zero test must come first, as it guards the modulo. On turns that are not a multiple of
  // the frequency these three yields stay 0 and are still written to the figures.
  if (frequency != 0 && TurnOfYear(turn) % frequency == 0) {
    economy_links::PopTaxYields(faction, census, incomeYield);
    maritime = economy_links::MaritimeTaxYield(faction);
  }
  const int64_t money = static_cast<int64_t>(census) + incomeYield + corporateYield + exciseYield + tariffYield + maritime;
  AddGain(MoneyAssetUID, clamped(money), income, net);
  // Fees are read for the previous turn and count as 0 when the faction has no history. They add
  // to capital but are not part of figure 9.
  const int32_t fees = faction.History ? faction.History->GetTurnData(HistoryTransportFees, turn - 1) : 0;
  AddGain(CapitalAssetUID, fees, income, net);
  Figure(details, 10) = census;
  Figure(details, 11) = incomeYield;
  Figure(details, 12) = corporateYield;
  Figure(details, 13) = exciseYield;
  Figure(details, 14) = tariffYield;
  Figure(details, 15) = maritime;
  Figure(details, 16) = fees;
}

}  // namespace

// The economy stages run before the ordered costs, and each adds to the shared lists while keeping
// its own share in BalanceDetails. Those details describe the latest run only, whichever caller
// asked for it.
void TFaction::GetOverallBalance(TDoubleList& expenses, TDoubleList& income, bool withTrade, bool withSites,
                                 bool withCosts, bool withEconomy, bool withStock, TDoubleList& net) {
  // Names the stage in progress, so that the log entry of a caught exception tells how far the run
  // came.
  const char* step = "Init";
  try {
    expenses.Clear();
    income.Clear();
    net.Clear();
    // This kind of faction gets three empty lists, and BalanceDetails keeps what an earlier run
    // put there.
    if (GetFactionKind() == 3) return;
    BalanceDetails.Clear();
    auto& lists = BalanceDetails.Lists;
    if (!withEconomy && !withCosts)
      WriteLog({"TFaction.Get OverallBalance", "At least one type of costs must be used."}, LogError);
    if (withEconomy) {
      if (withSites) {
        step = "GetProdSitesEconomics";
        GetProdSitesEconomics(expenses, income, withStock, net);
        // These copies equal the sites' share only because nothing else has been added yet; any
        // stage moved ahead of this one would show up in them too.
        lists[TBalanceDetails::SiteInputs] = expenses;
        lists[TBalanceDetails::SiteOutputs] = income;
      }
      step = "GetIntrinsicProds";
      TDoubleList work;
      GetIntrinsicProds(work);
      for (int32_t i = 0; i < work.Count(); ++i) AddGain(work.Keys().Get(i), work.Values().Get(i), income, net);
      lists[TBalanceDetails::Intrinsic] = work;

      step = "Markets usage - goods";
      AddCosts(NationalPurchases, expenses, net, lists[TBalanceDetails::NationalMarket]);
      AddCosts(ColonialPurchases, expenses, net, lists[TBalanceDetails::ColonialMarket]);

      step = "Markets usage - money gain";
      AddMarketGains(*this, income, net);

      if (withTrade) {
        step = "Trade balance";
        AddTradeBalance(expenses, income, net);
      }

      const economy_links::TUnitsUpkeep upkeep = economy_links::UnitsUpkeep(*this);
      // Figures is indexed from 0 here, while Figure() counts from 1: index 22 is figure 23.
      // Indices 0 to 15 belong to AddMarketGains.
      AddBalanceCost(MoneyAssetUID, upkeep.Money, expenses, net, BalanceDetails.Figures[22]);
      AddBalanceCost(MfgAssetUID, upkeep.Goods, expenses, net, BalanceDetails.Figures[23]);
      AddBalanceCost(ConscriptAssetUID, upkeep.Conscripts, expenses, net, BalanceDetails.Figures[20]);
      AddBalanceCost(OfficerAssetUID, upkeep.Officers, expenses, net, BalanceDetails.Figures[21]);

      ConvertMerchandises(work, false, false);
      for (int32_t i = 0; i < work.Count(); ++i) {
        const int32_t asset = work.Keys().Get(i), amount = work.Values().Get(i);
        // Expenses hold positive amounts, so a conversion of -30 adds 30 to expenses while net
        // takes the signed -30.
        if (amount < 0) Accumulate(expenses, asset, -amount);
        else if (amount > 0) Accumulate(income, asset, amount);
        Accumulate(net, asset, amount);
      }
      lists[TBalanceDetails::Conversions] = work;

      AddBalanceCost(MoneyAssetUID, economy_links::ColonialMoneyCost(*this), expenses, net, BalanceDetails.Figures[16]);

      CalcMerchandisesWastage(work, false, false, false, false);
      AddCosts(work, expenses, net, lists[TBalanceDetails::Wastage]);

      AddBalanceCost(CapitalAssetUID, GetCapitalInvestment(), expenses, net, BalanceDetails.Figures[19]);
    }
    if (withCosts) {
      using economy_links::OrderedCost;
      const auto ordered = [&](OrderedCost kind, TBalanceDetails::List list) {
        TDoubleList costs;
        economy_links::OrderedCosts(*this, kind, costs);
        AddCosts(costs, expenses, net, lists[list]);
      };
      step = "Actors & replacements costs";
      ordered(OrderedCost::Actors, TBalanceDetails::Actors);
      step = "Build Requests - Units";
      ordered(OrderedCost::UnitBuilds, TBalanceDetails::UnitBuilds);
      step = "Build Requests - Structures";
      ordered(OrderedCost::StructureBuilds, TBalanceDetails::StructureBuilds);
      step = "Upgrade Requests - Structures";
      ordered(OrderedCost::Upgrades, TBalanceDetails::Upgrades);
      // Stock goes into net only, never into income. With the economy on, withStock is passed to
      // GetProdSitesEconomics instead.
      if (withStock && !withEconomy)
        for (int32_t i = 0; i < Resources.Count(); ++i) Accumulate(net, Resources.Keys().Get(i), Resources.Values().Get(i));
      if (rulEconomyMode > 1) {
        // A value below 1 counts as not yet worked out, so a faction that uses no power has it
        // computed again on each call.
        if (PowerUsageCache < 1) PowerUsageCache = economy_links::AllPowerUsage(*this);
        if (rulPowerUsageIsCoal) AddBalanceCost(CoalAssetUID, PowerUsageCache, expenses, net, BalanceDetails.Figures[17]);
        else AddBalanceCost(OilAssetUID, PowerUsageCache, expenses, net, BalanceDetails.Figures[18]);
      }
      ordered(OrderedCost::Research, TBalanceDetails::ResearchCosts);
      ordered(OrderedCost::Decisions, TBalanceDetails::Decisions);
    }
  } catch (const std::exception& e) {
    // The exception ends here, so the caller gets lists holding whatever the stages before the
    // failure had added.
    WriteLog({"TFaction.Get OverallBalance", "Exception caught:", e.what(), "LogStep:", step}, LogError);
  }
}

void TFaction::AddTradeBalance(TDoubleList& expenses, TDoubleList& income, TDoubleList& net) {
  // Both percentages start at 100, the value that holds if the call leaves them unchanged.
  int32_t salePercent = 100, purchasePercent = 100;
  economy_links::TradeBalancePercents(salePercent, purchasePercent);
  auto& lists = BalanceDetails.Lists;
  TDoubleList work;  // the balances add to what the list holds
  GetPurchasesBalance(work, purchasePercent);
  for (int32_t i = 0; i < work.Count(); ++i) {
    const int32_t asset = work.Keys().Get(i), amount = work.Values().Get(i);
    AddGain(asset, amount, income, net);
    Accumulate(lists[TBalanceDetails::Purchases], asset, amount);
  }
  work.Clear();
  GetSalesBalance(work, salePercent);
  for (int32_t i = 0; i < work.Count(); ++i) {
    const int32_t asset = work.Keys().Get(i), amount = work.Values().Get(i);
    // Sales arrive as negative amounts: -40 adds 40 to expenses, lowers net by 40 and is kept as
    // 40 in the details.
    Accumulate(expenses, asset, -amount);
    Accumulate(net, asset, amount);
    Accumulate(lists[TBalanceDetails::Sales], asset, -amount);
  }
}

// Only ordered costs, power usage and stock count here: with 100 in stock and 30 ordered, 70 is
// stored. The result is a snapshot, so it must be refreshed after orders or resources change,
// before the checks below are relied on.
void TFaction::UpdateOverallBalance() {
  TDoubleList expenses, income;
  GetOverallBalance(expenses, income, false, false, true, false, true, OverallBalance);
}

int32_t TFaction::GetOverallBalanceValue(int32_t asset) const { return OverallBalance.GetValue(asset); }

void TFaction::GetOverallBalanceRec(TAssetsRec& record) const { AssetsListToRec(OverallBalance, record); }

bool TFaction::BalanceCovers(int32_t asset, int32_t amount) const {
  if (amount < 1) return true;
  // These three assets are never limited by the balance. The sign test keeps a negative asset from
  // matching should one of the UIDs itself be negative.
  if (asset >= 0 && (asset == VPAssetUID || asset == InflationAssetUID || asset == DayAssetUID)) return true;
  int32_t held = 0;
  return OverallBalance.TryGetValue(asset, held, 0) && held >= amount;
}

// Each entry is compared with the full balance on its own, so repeated entries for one asset are
// not summed. An empty list is covered.
bool TFaction::BalanceCoversList(const TDoubleList& list) const {
  for (int32_t i = 0; i < list.Count(); ++i)
    if (!BalanceCovers(list.Keys().Get(i), list.Values().Get(i))) return false;
  return true;
}

// Reads the stored balance and reserves nothing, so two costs that each pass may not be affordable
// together.
bool TFaction::CanAffordByBalance(const TAssetsRec& cost) const {
  TDoubleList list;
  AssetsRecToList(cost, list, true);
  return BalanceCoversList(list);
}

}  // namespace tolk
