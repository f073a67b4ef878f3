// The calls the production, balance and resource-level rules make into the population markets, the upkeep, the build queues, research, decisions and the colonial module, gathered in one place.
#pragma once
#include <cstdint>
#include <functional>

namespace tolk {

class TDoubleList;
class TFaction;

namespace economy_links {

// Each answers as a game without that collaborator would: no purchase, no
// yield, no upkeep, no order, no cost.

// The value of the population's purchases of a product kind (0 foods,
// 1 goods, 2 luxuries) on the national and on the colonial markets.
int32_t NationalPurchasesValue(TFaction& faction, int32_t productKind);
int32_t ColonialPurchasesValue(TFaction& faction, int32_t productKind);
// The census and income tax yields of the population, national plus colonial.
void PopTaxYields(TFaction& faction, int32_t& census, int32_t& income);
int32_t MaritimeTaxYield(TFaction& faction);
// The upkeep of the faction's units in money, manufactured goods, conscripts and officers.
struct TUnitsUpkeep {
  int32_t Money = 0, Goods = 0, Conscripts = 0, Officers = 0;
};
TUnitsUpkeep UnitsUpkeep(TFaction& faction);
int32_t ColonialMoneyCost(TFaction& faction);
// What the orders of the turn already cost, per kind of order, as an asset
// list of positive amounts added to out.
enum class OrderedCost : int32_t { Actors, UnitBuilds, StructureBuilds, Upgrades, Research, Decisions };
void OrderedCosts(TFaction& faction, OrderedCost kind, TDoubleList& out);
// The power the faction's forces and structures use each turn.
int32_t AllPowerUsage(TFaction& faction);
// The average contentment of the faction's national regions.
int32_t AverageContentment(TFaction& faction);

// The shares of the sale and of the purchase entries (percent) that the
// overall balance counts, as the industry ministry window sets them.
void TradeBalancePercents(int32_t& salePercent, int32_t& purchasePercent);

// Stand-ins that tests put in place of the calls above, one per call.
struct TEconomyLinkOverrides {
  std::function<int32_t(TFaction&, int32_t)> NationalPurchasesValue;
  std::function<int32_t(TFaction&, int32_t)> ColonialPurchasesValue;
  std::function<void(TFaction&, int32_t&, int32_t&)> PopTaxYields;
  std::function<int32_t(TFaction&)> MaritimeTaxYield;
  std::function<TUnitsUpkeep(TFaction&)> UnitsUpkeep;
  std::function<int32_t(TFaction&)> ColonialMoneyCost;
  std::function<void(TFaction&, OrderedCost, TDoubleList&)> OrderedCosts;
  std::function<int32_t(TFaction&)> AllPowerUsage;
  std::function<int32_t(TFaction&)> AverageContentment;
  std::function<void(int32_t&, int32_t&)> TradeBalancePercents;
};

// Puts the stand-ins in place until the next call; nullptr takes them away.
// The table must outlive its use.
void SetEconomyLinkOverrides(const TEconomyLinkOverrides* overrides);

}  // namespace economy_links
}  // namespace tolk
