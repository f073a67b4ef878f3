// A faction's resource levels and taxes: how available each merchandise is against what the economy expects, the six tax rates the computer sets, and the penalty on the internal market.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/keyed_lists.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/rounding.h"
#include "definitions/merchandise.h"
#include "factions/eco_module.h"
#include "factions/economy_links.h"
#include "factions/faction.h"
#include "factions/faction_rule_links.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Faction modifier rows.
constexpr int32_t ModifierTrade = 80;
constexpr int32_t ModifierInternalMarket = 162;
// An asset of this military usage or more drops a level for each threat.
constexpr int32_t MilitaryUsageThreshold = 40;
// Unless a third of the stock covers the balance, the level follows it one step.
constexpr int32_t BalanceShareOfStock = 33;
// A tax level of 3 takes 99 percent of the base.
constexpr int32_t TaxPercentPerLevel = 33;
constexpr int32_t TaxLevelMax = 3;

const char* const LevelTexts[] = {"strAvailNone", "strAvailVeryLow",   "strAvailLow",      "strAvailAverage",
                                  "strAvailHigh", "strAvailVeryHigh", "strAvailPlentyful"};

const char* YesNo(bool flag) { return flag ? "yes" : "no"; }

// A level moved one step, kept within low..high.
int32_t Step(int32_t level, int32_t delta, int32_t low, int32_t high) { return std::clamp(level + delta, low, high); }

}  // namespace

void TFaction::CalcResourcesLevels(bool stockpile, bool mainLog, bool aiLog) {
  ResourceLevels.Clear();
  TDoubleList expenses, income, net;
  GetOverallBalance(expenses, income, false, true, true, true, false, net);
  CalcResourcesLevels(stockpile, mainLog, aiLog, expenses, income);
}

// Replaces the stored levels. Each merchandise's stock plus balance is set against the expected
// amount, then moved by the direction of the balance and, for military assets, by threats.
// AlterTaxes reads the money level stored here, so this has to run before it.
void TFaction::CalcResourcesLevels(bool stockpile, bool mainLog, bool aiLog, const TDoubleList& expenses,
                                   const TDoubleList& income) {
  ResourceLevels.Clear();
  const int32_t base = GetEcoBase();
  const bool atWar = IsAtWar();
  // One flag needs a war and the other needs peace, so they are never both true: an asset at level
  // 5 ends at 3 when at war and threatened, and at 4 under a peacetime threat.
  const bool warThreat = atWar && IsNationThreatened();
  const bool peaceThreat = !atWar && GetNationalThreats();
  const std::string name = GetFactionName();
  const std::initializer_list<LogValue> heading = {"Resources Levels", name,          "EcoBase",        base,
                                                   "AtWar:",           YesNo(atWar), "AtWarThreat:",   YesNo(warThreat),
                                                   "At PeaceThreat:",  YesNo(peaceThreat)};
  if (mainLog) WriteLog(heading, LogReporting, ChannelMain);
  if (aiLog) WriteLog(heading, LogReporting, ChannelAI);

  const TMerchandises* table = GameMerchandises();
  const int32_t count = table ? table->Count() : 0;
  for (int32_t m = 0; m < count; ++m) {
    const TMerchandise* merchandise = static_cast<const TMerchandise*>(table->TUIDObjectList::Get(m));
    if (!merchandise) continue;
    const int32_t stock = GetResource(m);
    const int32_t target = stockpile ? GetAIStockpileTarget(m) : GetAIMaintainTarget(m);
    // The target is a percentage of the economy base: a target of 150 on a base of 40 expects 60.
    const int32_t expected = RoundHalfEven(static_cast<double>(target) * base / 100.0);
    const bool asset = merchandise->IsAsset();
    const int64_t cost = std::llabs(static_cast<int64_t>(expenses.GetValue(m)));
    const int64_t gain = std::llabs(static_cast<int64_t>(income.GetValue(m)));
    const int64_t balance = gain - cost;
    // Level 1 stands when stock and balance together leave nothing, provided there is a cost or
    // the merchandise is an asset.
    int32_t level = 1;
    // Without a cost, a non-asset is rated by Contentment alone and its stock is ignored: 0 gives
    // level 4, 1 to 3 gives 3, 4 to 6 gives 2, and 7 or more gives 1. A negative value matches
    // neither branch and goes on to the stock.
    if (cost == 0 && !asset && merchandise->Contentment == 0) {
      level = 4;
    } else if (cost == 0 && !asset && merchandise->Contentment >= 1) {
      level = merchandise->Contentment <= 3 ? 3 : merchandise->Contentment <= 6 ? 2 : 1;
    } else if (stock + balance > 0) {
      // The sum is 64-bit but LevelFromRatio takes 32 bits, hence the cap; the branch already
      // keeps it above 0.
      const int64_t held = std::min<int64_t>(stock + balance, INT32_MAX);
      level = LevelFromRatio(static_cast<int32_t>(held), expected);
      // The balance counts twice, in held and in this step. Stock 300, expected 400, balance -100:
      // held 200 is a ratio of 0.5, level 2; 300 * 33 = 9900 does not exceed 10000, so the level
      // drops to 1. With a stock of 304 the product is 10032 and no step is taken.
      if (!(static_cast<int64_t>(stock) * BalanceShareOfStock > std::llabs(balance) * 100))
        level = balance < 0 ? Step(level, -1, 1, 6) : Step(level, 1, 0, 6);
      if (asset && merchandise->MilitaryUsage >= MilitaryUsageThreshold)
        for (const bool threat : {atWar, warThreat, peaceThreat})
          if (threat && level > 1) --level;
    }
    ResourceLevels.Add(m, level);
    if (mainLog || (aiLog && (stock > 0 || expected > 0))) {
      const std::initializer_list<LogValue> line = {merchandise->Name, "Availability", Localize(LevelTexts[level]),
                                                    "Stock",           stock,          "Expected",
                                                    expected,          "Balance",      static_cast<int32_t>(std::clamp<int64_t>(balance, INT32_MIN, INT32_MAX))};
      if (mainLog) WriteLog(line, LogReporting, ChannelMain);
      if (aiLog) WriteLog(line, LogReporting, ChannelAI);
    }
  }
}

int32_t TFaction::GetResourceLevel(int32_t merchandiseUID) const { return ResourceLevels.GetValue(merchandiseUID); }

// Every tax starts at level 1; threat, contentment and money each add their steps, and only the
// final sum is clamped. Threatened, contentment 20, money 3: excise is 1 + 3 - 1 = 3, census 1 + 1
// - 1 = 1, and maritime 1 + 3 = 4, cut to 3.
void TFaction::AlterTaxes(bool log) {
  // Corporate, excise, tariff, census, income, maritime.
  enum { C, E, T, N, I, M, TaxCount };
  int32_t levels[TaxCount] = {1, 1, 1, 1, 1, 1};
  // Deltas follow the enum's order, and a list longer than six would write past levels.
  const auto raise = [&levels](std::initializer_list<int32_t> deltas) {
    int32_t i = 0;
    for (const int32_t delta : deltas) levels[i++] += delta;
  };
  if (IsNationThreatened()) raise({2, 3, 3, 1, 2, 3});
  else if (IsAtWar() || GetNationalThreats()) raise({1, 2, 1, 0, 2, 1});
  const int32_t contentment = economy_links::AverageContentment(*this);
  // Contentment from 41 to 69 changes nothing. The test for 25 has to precede the one for 40,
  // which would otherwise catch those values too.
  if (contentment >= 70) raise({1, 1, 1, 1, 1, 0});
  else if (contentment <= 25) raise({-1, -1, -1, -1, -1, 0});
  else if (contentment <= 40) raise({-1, 0, 0, -1, 0, 0});
  const int32_t money = GetResourceLevel(MoneyAssetUID);
  if (money <= 1) raise({2, 2, 2, 1, 2, 2});
  else if (money == 2) raise({1, 1, 1, 1, 1, 1});
  else if (money > 4) raise({0, 0, 0, -1, -1, 0});
  // Set after the sums, so a crisis holds the tariff at its top level whatever contentment or
  // money took off.
  if (EconomicCrisis > 0) levels[T] = 3;
  for (int32_t& level : levels) level = std::clamp(level, 0, TaxLevelMax);
  // The tax keys of the stock: 0 census, 1 corporate, 2 excise, 3 tariff, 4 income, 5 maritime.
  const int32_t keys[TaxCount] = {1, 2, 3, 0, 4, 5};
  int32_t rates[TaxCount];
  // The bases are all read before the first setter runs, so no new rate can influence another
  // tax's base. A base of 1000 at level 2 gives 660.
  for (int32_t i = 0; i < TaxCount; ++i) {
    const int64_t base = faction_links::FactionTaxBase(*this, keys[i]);
    rates[i] = RoundHalfEven(static_cast<double>(base) * levels[i] * TaxPercentPerLevel / 100.0);
  }
  SetCorporateTax(rates[C]);
  SetExciseTax(rates[E]);
  SetTariffTax(rates[T]);
  SetCensusTax(rates[N]);
  SetIncomeTax(rates[I]);
  SetMaritimeTax(rates[M]);
  if (log)
    WriteLog({"Helper_AlterTaxes (_HAF_)", GetFactionName(), "Money level is", money, "(0 = None, 6 = Plentiful)",
              "Levels:", "Corporate", levels[C], "Excise", levels[E], "Tariff", levels[T], "Census", levels[N],
              "Income", levels[I], "Maritime", levels[M], "Percentages:", "Corporate", rates[C], "%", "Excise",
              rates[E], "%", "Tariff", rates[T], "%", "Census", rates[N], "%", "Income", rates[I], "%", "Maritime",
              rates[M], "%"},
             LogReporting, ChannelAI);
}

// The other factions' average trade strength, this faction's market modifier and a share of its
// tariff are added up, and half its own trade strength is taken off. With an average of 100, no
// modifiers, a tariff of 40 and comTariffPenNegateH at 50: 100 + 0 + 20 - 50 = 70.
int32_t TFaction::GetInternalMarketPenalty() {
  int64_t sum = 0;
  int32_t others = 0;
  if (Factions)
    for (int32_t i = 0; i < Factions->Count(); ++i) {
      const TFaction* other = Factions->GetFaction(i);
      if (!other || other == this || other->GetFactionKind() != 0) continue;
      sum += std::max(0, 100 + other->FM_GetFacModValue(ModifierTrade));
      ++others;
    }
  const int64_t average = RoundHalfEven(static_cast<double>(sum) / std::max(1, others));
  const int64_t penalty = average + FM_GetFacModValue(ModifierInternalMarket) +
                          RoundHalfEven(static_cast<double>(GetTariffTax()) * comTariffPenNegateH / 100.0) -
                          std::max(0, 100 + FM_GetFacModValue(ModifierTrade)) / 2;
  // A negative maximum is read as 0, since std::clamp needs an upper bound that is not below the
  // lower one.
  return static_cast<int32_t>(std::clamp<int64_t>(penalty, 0, std::max(0, comInternalMarketMaxPen)));
}

}  // namespace tolk
