// A faction's trade management: trade availability, new buy requests, surplus sales and reducing its entries.
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/log.h"
#include "core/percentages.h"
#include "definitions/merchandise.h"
#include "factions/game_links.h"
#include "core/random_bag.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/trade_entries.h"
#include "forces/group.h"
#include "map/areas.h"

namespace tolk {

namespace {

// Gives log lines an empty name when the module or the area is missing, so callers need no check
// of their own.
std::string TradeAreaName(const TEcoModule* module, int32_t areaUID) {
  const TTradeAreaInfo* tradeArea = module ? module->GetTradeAreaByUID(areaUID) : nullptr;
  return tradeArea ? tradeArea->Name : std::string();
}

}  // namespace

// Adds up the groups of kind 2 in 64 bits and clamps at the end, so a large sum stops at INT32_MAX
// and a negative one becomes 0.
int32_t TFaction::GetCommerceShipsCount() const {
  int64_t total = 0;
  for (const TGroup* group : GroupsInPlace())
    if (group->GetKind() == 2) total += group->GetAttributeValue("*CommerceShip*");
  return static_cast<int32_t>(std::clamp<int64_t>(total, 0, INT32_MAX));
}

// Gives one line for each trade area whose Sold volume of the merchandise is not zero, largest
// offer first. Without rebuild it reads the volumes as they stand, so they must already be
// current.
void TFaction::GetTradeAvailability(int32_t merchandise, std::vector<TTradeAvail>& list, bool rebuild) {
  list.clear();
  TEcoModule* module = GameEcoModule();
  if (!module) return;
  if (rebuild) module->RebuildTradeVolumes();
  for (int32_t t = 0; t < module->Count(); ++t) {
    const TTradeAreaInfo* tradeArea = module->Get(t);
    if (!tradeArea) continue;
    const int32_t offered = tradeArea->Sold.GetValue(merchandise);
    if (offered == 0) continue;
    TTradeAvail line;
    line.Merchandise = merchandise;
    line.AreaUID = tradeArea->AreaUID;
    line.Linked = tradeArea->IsLinked(*this);
    line.Offered = offered;
    line.Wanted = tradeArea->Wanted.GetValue(merchandise);
    // The faction's own purchase is looked up only in linked areas and is capped at the offer: 12
    // units requested against 8 offered count as 8.
    const TEcoResourceInfos* own = line.Linked ? FindPurchaseInArea(tradeArea->AreaUID, merchandise) : nullptr;
    line.OwnPurchase = std::min(offered, own ? own->Quantity : 0);
    list.push_back(line);
  }
  // The stable sort keeps areas with equal offers in module order, so the result is repeatable.
  std::stable_sort(list.begin(), list.end(),
                   [](const TTradeAvail& a, const TTradeAvail& b) { return a.Offered > b.Offered; });
}

namespace {

int32_t Scaled(int32_t value, double factor) { return RoundToInt32(value * factor); }

}  // namespace

// Fills buy and sell with quantities by merchandise, trying at most count candidates for each.
// Skipped candidates are not replaced, so either list may come out shorter. The adjusted levels
// are written back to ResourceLevels, where later readers see them.
void TFaction::CalcTradeNeeds(int32_t count, TDoubleList& buy, bool recompute, bool tradeableOnly, TDoubleList& sell) {
  const int32_t ecoBase = GetEcoBase();
  buy.Clear();
  sell.Clear();
  if (recompute) CalcResourcesLevels(true, true, false);
  // The availability of capital sets how eager the faction is to trade.
  const int32_t k = CapitalAssetUID >= 0 ? GetResourceLevel(CapitalAssetUID) : 0;
  const bool computer = AILevel > 0;
  for (int32_t i = ResourceLevels.Count() - 1; i >= 0; --i) {
    const int32_t merchandise = ResourceLevels.Keys().Get(i);
    int32_t level = ResourceLevels.Values().Get(i);
    const TMerchandise* def = GameMerchandise(merchandise);
    // An asset above level 1 drops by one, and a computer faction with k above 4 drops by one
    // more, but not below 1: an asset at 3 goes to 2, then to 1.
    if (def && def->IsAsset() && level > 1) --level;
    if (computer && k > 4) level = std::max(1, level - 1);
    ResourceLevels.SetValue(merchandise, level, false, false);
  }
  TDoubleList levels;
  for (int32_t i = 0; i < ResourceLevels.Count(); ++i) {
    const int32_t merchandise = ResourceLevels.Keys().Get(i);
    const TMerchandise* def = GameMerchandise(merchandise);
    if (tradeableOnly && !(def && def->CanTrade)) continue;
    levels.Add(merchandise, ResourceLevels.Values().Get(i));
  }
  const TEcoModule* module = GameEcoModule();
  const auto priceOf = [module](int32_t merchandise) { return module ? module->GetMerchandisePrice(merchandise) : 0; };

  // Buying: the scarcest first.
  TDoubleList scarce;
  // Sorts a copy, because the selling part reads levels again.
  scarce.AddFrom(levels, true);
  scarce.Sort(false, true);
  for (int32_t i = 0; i < std::min(count, scarce.Count()); ++i) {
    const int32_t merchandise = scarce.Keys().Get(i);
    const TMerchandise* def = GameMerchandise(merchandise);
    const int32_t stock = GetResource(merchandise);
    const int32_t price = priceOf(merchandise);
    const int32_t base = def ? def->Price : 0;
    // The stockpile target is a percentage of the economic base: base 200 and target 50 give 100.
    // That becomes 50 at k = 2, stays 100 at k = 3 and becomes 125 at k = 4. The increases for 5
    // and 6 apply to computer factions only.
    int32_t wanted = RoundToInt32(static_cast<double>(ecoBase) * GetAIStockpileTarget(merchandise) / 100.0);
    if (k <= 2) wanted = Scaled(wanted, 0.5);
    else if (k == 4) wanted = Scaled(wanted, 1.25);
    else if (computer && k == 5) wanted = Scaled(wanted, 1.5);
    else if (computer && k == 6) wanted = Scaled(wanted, 1.75);
    // With a base price of 100, a market price up to 55 raises the target by a quarter and one
    // from 150 lowers it by a quarter.
    if (price <= 0.55 * base) wanted = Scaled(wanted, 1.25);
    else if (price >= 1.5 * base) wanted = Scaled(wanted, 0.75);
    if (wanted < stock) continue;
    // Only a third of the gap is requested at a time, less what is already on order: wanted 100,
    // stock 40 and purchases of 5 give 20 - 5 = 15.
    const int32_t quantity = RoundToInt32((static_cast<double>(wanted) - stock) / 3.0) - GetTotalPurchases(merchandise);
    if (quantity > 0) buy.Add(merchandise, quantity);
  }

  // Selling: the most plentiful first, of what the faction holds.
  TDoubleList plentiful;
  for (int32_t i = 0; i < levels.Count(); ++i)
    if (GetResource(levels.Keys().Get(i)) > 0) plentiful.Add(levels.Keys().Get(i), levels.Values().Get(i));
  plentiful.Sort(true, true);
  for (int32_t i = 0; i < std::min(count, plentiful.Count()); ++i) {
    const int32_t merchandise = plentiful.Keys().Get(i);
    const TMerchandise* def = GameMerchandise(merchandise);
    const int32_t stock = GetResource(merchandise);
    const int32_t price = priceOf(merchandise);
    const int32_t base = def ? def->Price : 0;
    // Little capital makes the stock count for more, so the faction sells sooner: 100 units count
    // as 150 for k up to 2, as 100 at k = 3 and as 75 above that.
    const int32_t counted = k <= 2 ? Scaled(stock, 1.5) : k > 3 ? Scaled(stock, 0.75) : stock;
    const int32_t target = RoundToInt32(static_cast<double>(ecoBase) * GetAIStockpileTarget(merchandise) / 100.0);
    const int32_t kept = price <= 0.55 * base ? Scaled(target, 0.75) : price >= 1.5 * base ? Scaled(target, 1.33) : target;
    // From k = 3 on, the counted stock must exceed the kept amount by a quarter. With 80 kept, a
    // count of 90 passes at k = 2 and offers 10 / 3, rounded to 3, less existing sales; at k = 3
    // it is skipped because 100 is needed.
    if (counted < kept || (k >= 3 && counted < 1.25 * kept)) continue;
    const int32_t quantity = RoundToInt32((static_cast<double>(counted) - kept) / 3.0) - GetTotalSales(merchandise);
    if (quantity > 0) sell.Add(merchandise, quantity);
  }
}

// Spreads the amount over linked areas by weighted random picks, in lots of up to 5. Returns the
// units requested, which can be fewer than asked, and 0 without a module.
int32_t TFaction::AddNewTrades(int32_t merchandise, int32_t amount, bool log) {
  TEcoModule* module = GameEcoModule();
  if (!module) return 0;
  std::vector<TTradeAvail> lines;
  GetTradeAvailability(merchandise, lines, false);
  TRandomBag bag;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TTradeAvail& line = lines[i];
    // Areas with more unclaimed supply are drawn more often: 40 offered, 10 already ours and 20
    // wanted give 40 - 10 - 5 = 25. Areas where the faction itself sells this merchandise are left
    // out, so it does not buy against its own sale.
    const int64_t weight = static_cast<int64_t>(line.Offered) - line.OwnPurchase - line.Wanted / 4;
    if (weight <= 0 || !line.Linked || FindSaleInArea(line.AreaUID, merchandise)) continue;
    bag.Add(static_cast<int32_t>(i), false, static_cast<double>(weight));
  }
  int32_t total = 0;
  int32_t picks = 0;
  // The cap limits one call to 50 lots, or 250 units. A pick is counted before its lot is checked,
  // so drawing a used-up line still brings the loop closer to its end.
  while (amount > 0 && bag.Count() > 0 && picks < 50) {
    ++picks;
    TTradeAvail& line = lines[static_cast<size_t>(bag.Pick())];
    const int32_t b = std::min({5, amount, line.Offered - line.OwnPurchase});
    if (b <= 0) continue;
    ChangeResourceBought(line.AreaUID, merchandise, false, -1, b);
    if (log) {
      TEcoResourceInfos probe;
      probe.Merchandise = merchandise;
      WriteLog({"AddNewTrades", GetFactionName(), "Added", b, "buy request of", probe.GetName(), "in area",
                TradeAreaName(module, line.AreaUID)},
               LogReporting, ChannelAI);
    }
    // The lines are a snapshot, so each lot is booked here too; otherwise a second pick of the
    // same area could exceed its offer. The weights in the bag keep their starting values.
    line.OwnPurchase += b;
    line.Wanted += b;
    total += b;
    amount -= b;
  }
  // The new requests change the volumes, and the next GetTradeAvailability without rebuild relies
  // on them.
  module->RebuildTradeVolumes();
  return total;
}

// Offers the surplus in the home trade area only; without one, nothing is sold or logged.
void TFaction::SellSurplus(int32_t merchandise, int32_t amount, bool log) {
  if (!HomeTradeArea) return;
  ChangeResourceSold(HomeTradeArea->AreaUID, merchandise, true, -1, amount);
  if (log) {
    TEcoResourceInfos probe;
    probe.Merchandise = merchandise;
    WriteLog({"Sell surplus", GetFactionName(), "Added", amount, "sell proposal of", probe.GetName(), "in area",
              HomeTradeArea->Name},
             LogReporting, ChannelAI);
  }
  if (TEcoModule* module = GameEcoModule()) module->RebuildTradeVolumes();
}

namespace {

struct ReduceTexts {
  const char* reducing;
  const char* reducedTail;
  const char* removing;
  const char* removedTail;
};

// Cuts randomly picked entries until the amount is used up, and returns what could not be covered.
// With amount 12 and entries of 5 and 10 picked in that order, the first is deleted, the second
// goes down to 3, and the result is 0.
int32_t ReduceTrades(TFaction& faction, TEcoResources& entries, int32_t merchandise, int32_t amount,
                     const ReduceTexts& texts) {
  const TEcoModule* module = GameEcoModule();
  TRandomPntBag<TEcoResourceInfos> bag;
  // The bag holds plain pointers while the list keeps ownership, so nothing else may remove these
  // entries during the loop.
  for (const auto& entry : entries)
    if (entry->Merchandise == merchandise) bag.Add(entry.get());
  while (bag.Count() > 0 && amount > 0) {
    TEcoResourceInfos* entry = bag.Pick(true);
    const std::string areaName = TradeAreaName(module, entry->AreaUID);
    // Strictly less: an entry that matches the amount exactly is deleted below instead of staying
    // with quantity 0.
    if (amount < entry->Quantity) {
      entry->Quantity -= amount;
      WriteLog({"_HAC_ Reduce Trade", faction.GetFactionName(), texts.reducing, entry->GetName(), "in area", areaName,
                "down to", entry->Quantity, texts.reducedTail},
               LogReporting, ChannelAI);
      return 0;
    }
    WriteLog({"_HAC_ Delete Trade", faction.GetFactionName(), texts.removing, entry->GetName(), "in area", areaName,
              texts.removedTail},
             LogReporting, ChannelAI);
    // The quantity must be read before Remove, which frees the entry.
    amount -= entry->Quantity;
    entries.Remove(entry);
  }
  return amount;
}

}  // namespace

// Returns the units still uncovered once all sales of the merchandise are gone, or 0 when the cut
// was met in full.
int32_t TFaction::ReduceSellTrades(int32_t merchandise, int32_t amount) {
  return ReduceTrades(*this, *SaleEntries, merchandise, amount,
                      {"reducing sell transaction of ", "units sold, as country lacks in this good.",
                       "removing sell transaction of ", "as country lacks in this good."});
}

// Like ReduceSellTrades, this leaves the module's volumes as they were; a caller that needs them
// current must rebuild them, for example through GetTradeAvailability with rebuild set.
int32_t TFaction::ReduceBuyTrades(int32_t merchandise, int32_t amount) {
  return ReduceTrades(*this, *PurchaseEntries, merchandise, amount,
                      {"reducing buy transaction of ", "units bought, as country had too much stock in this good.",
                       "removing buy transaction of ", "as country had too much of this good."});
}

}  // namespace tolk
