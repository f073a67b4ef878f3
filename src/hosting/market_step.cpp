// The start-of-turn market steps: income of commerce ships at sea, and the matching of sale offers against purchase requests in every trade area with the new prices.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/rule_routines.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "factions/trade_entries.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/market_step.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// ---- Income of commerce ships at sea ----

// The "*CommerceShip*" count of the naval elements of the faction's naval
// stacks in the record whose evasion reaches the minimum.
int32_t RunnerShips(const TRegion& record, int32_t minEvasion) {
  // Summed in 64 bits and clamped at the end, so a large attribute cannot wrap the count on the
  // way.
  int64_t total = 0;
  for (const TGroup* group : record.Groups) {
    if (!group || group->GetKind() != 2) continue;
    for (int32_t u = 0; u < group->Count(); ++u) {
      const TUnit* unit = group->GetUnit(u);
      // The null test sits in the loop condition: a missing unit simply gives no elements.
      for (int32_t s = 0; unit && s < unit->Count(); ++s) {
        const TSubUnit* element = unit->GetSubUnit(s);
        if (!element || !element->IsNavalDomain() || element->Evasion() < minEvasion) continue;
        total += element->GetAttributeValue("*CommerceShip*");
      }
    }
  }
  return ClampToInt32(total);
}

// The faction's material wealth, set against its money when income is split. A negative asset UID
// counts as zero instead of being looked up, and the 64-bit first term keeps the whole sum from
// overflowing before the clamp.
int32_t MaterialsTotal(TFaction& faction) {
  const auto amount = [&faction](int32_t asset) { return asset >= 0 ? int64_t{faction.GetResource(asset)} : 0; };
  return ClampToInt32(int64_t{faction.GetWSU()} + amount(MfgAssetUID) + faction.GetCoal() + faction.GetSteel());
}

void RecordHistory(TFaction& faction, int32_t dataUID, int32_t turn, int32_t amount) {
  if (faction.History) faction.History->SetOverTurnsData(dataUID, turn, amount);
}

// Works through the zones one after another, each income being booked before the next zone is
// read. The split between money and WSU therefore shifts from zone to zone as the faction's
// holdings change.
void BlockadeRunnersIncome(TFaction& faction, int32_t turn) {
  for (int32_t i = 0; i < faction.BlockadeZones.Count(); ++i) {
    const int32_t zone = faction.BlockadeZones.Keys().Get(i);
    const int32_t parameter = faction.BlockadeZones.Values().Get(i);
    const TRegion* record = faction.Regions ? faction.Regions->Fetch(zone, true) : nullptr;
    // A zone for which the faction has no record yields no ships.
    const int32_t count = record ? RunnerShips(*record, omwMinEvadeForRunner) : 0;
    int32_t r = StepCount(count, parameter);
    // The percentage is rounded before the turns are multiplied in, so the order matters: 10 at 33
    // percent gives 3, and over 2 turns 6, where rounding last would give 7.
    r = RoundToInt32(static_cast<double>(r) * OMBHandlingPercent() / 100.0) * NumTurnsInRow;
    if (r > 0) {
      const double g = MaterialsTotal(faction);
      const double m = faction.GetMoney();
      int32_t money = 0;
      int32_t supply = 0;
      if (g + m > 0) {
        // The split is crosswise: the share of materials decides the money earned and the share of
        // money decides the WSU, so a faction gains more of what it is short of. With g 300, m 100
        // and r 40, 30 goes to money and 10 to WSU, each then scaled by its own coefficient in
        // percent.
        money = RandomRound(g * r / (g + m) * omwRunnerMoneyCoeff / 100.0);
        supply = RandomRound(m * r / (g + m) * omwRunnerWSUCoeff / 100.0);
      } else {
        // With no holdings at all the shares would divide by zero, so the catch is halved.
        money = RandomRound(r / 2.0 * omwRunnerMoneyCoeff / 100.0);
        supply = RandomRound(r / 2.0 * omwRunnerWSUCoeff / 100.0);
      }
      if (money != 0 || supply != 0) {
        faction.SetMoney(ClampToInt32(int64_t{faction.GetMoney()} + money));
        faction.SetWSU(ClampToInt32(int64_t{faction.GetWSU()} + supply));
        if (faction.Events) faction.Events->MakeOMWRunnersIncomeEvent(money, supply, zone);
        // Only the money goes into the history. An income of WSU alone is recorded as 0.
        RecordHistory(faction, 1100, turn, money);
      }
    }
    if (rulEngagementPts > 0) {
      // Points come from the same r, after the handling percentage and the turns, and do not
      // depend on whether money or WSU came out of it.
      const int32_t points = RandomRound(static_cast<double>(omwRunnerEngagementPtsCoeff) * r / 100.0);
      if (points != 0) {
        faction.SetEngagementPts(ClampToInt32(int64_t{faction.GetEngagementPts()} + points));
        if (faction.Events) faction.Events->MakeEPtsGainRunnerEvent(zone, points);
        RecordHistory(faction, 1200, turn, points);
      }
    }
  }
}

// The faction's ships come from its own record of the pool, while the raiders are sought in the
// common record, where stacks of other factions can be met. Raiding lowers the ship count before
// the catch is worked out. Income is then split and booked, and the loss is reported to the
// raiders' factions.
void MerchantFleetsIncome(TFaction& faction, const TRegionCmns* commons, const TFactions& factions, int32_t turn) {
  for (int32_t i = 0; i < faction.ConvoyBoxes.Count(); ++i) {
    const int32_t pool = faction.ConvoyBoxes.Keys().Get(i);
    const int32_t parameter = faction.ConvoyBoxes.Values().Get(i);
    const TRegion* record = faction.Regions ? faction.Regions->Fetch(pool, true) : nullptr;
    const int32_t ships = record ? record->GetCommerceShipsNb(true) : 0;
    // The raiders: enemy naval elements able to evade, each credited to its faction.
    int64_t raid = 0;
    // Counts raiding elements, even one whose amount rounds to zero, so raiders can be above zero
    // while raid is still zero.
    int32_t raiders = 0;
    std::vector<std::pair<int32_t, int64_t>> shares;  // faction UID, amount; in the order met
    const TRegionCmn* common = commons ? commons->Get(pool) : nullptr;
    if (common && common->Groups) {
      for (int32_t g = 0; g < common->Groups->Count(); ++g) {
        const TGroup* group = common->Groups->Get(g);
        const TFaction* owner = group ? group->GetFaction() : nullptr;
        if (!owner || group->GetKind() != 2 || !faction.IsEnemyOf(owner)) continue;
        for (int32_t u = 0; u < group->Count(); ++u) {
          const TUnit* unit = group->GetUnit(u);
          for (int32_t s = 0; unit && s < unit->Count(); ++s) {
            const TSubUnit* element = unit->GetSubUnit(s);
            if (!element || !element->IsNavalDomain() || element->Evasion() < omwMinEvadeForRaider) continue;
            // Each raiding element cancels three ships per point of patrol: a patrol of 2 takes 6
            // off the ships counted.
            const int32_t amount = RandomRound(static_cast<double>(element->Patrol()) * 300.0 / 100.0);
            raid += amount;
            ++raiders;
            auto found = std::find_if(shares.begin(), shares.end(),
                                      [owner](const auto& share) { return share.first == owner->UID; });
            // One entry is kept per faction, so a faction with several raiding elements gets a
            // single report per pool.
            if (found == shares.end()) shares.emplace_back(owner->UID, amount);
            else found->second += amount;
          }
        }
      }
    }
    const int32_t catchWithout = StepCount(ships, parameter);
    // The raid is taken off the ships, not off the income: 20 ships against a raid of 6 go on as
    // 14. A raid larger than the fleet makes the difference negative, and the tests on r below
    // keep such a catch from paying out.
    int32_t r = StepCount(ClampToInt32(int64_t{ships} - raid), parameter);
    r = RoundToInt32(static_cast<double>(r) * OMBHandlingPercent() / 100.0) * NumTurnsInRow;
    int32_t money = 0;
    int32_t supply = 0;
    if (r > 0) {
      const double g = MaterialsTotal(faction);
      const double m = faction.GetMoney();
      // With the money coefficient at zero only the WSU share is paid. The share is rounded to a
      // whole number before the coefficient is applied, so there are two roundings, unlike in the
      // blockade income.
      if (g + m > 0 && omwRunnerMoneyCoeff == 0) {
        supply = RandomRound(RandomRound(m * r / (g + m)) * omwRunnerWSUCoeff / 100.0);
      } else if (g + m > 0 && omwRunnerWSUCoeff != 0) {
        money = RandomRound(RandomRound(g * r / (g + m)) * omwRunnerMoneyCoeff / 100.0);
        supply = RandomRound(RandomRound(m * r / (g + m)) * omwRunnerWSUCoeff / 100.0);
      } else if (g + m > 0) {
        // Reached when only the WSU coefficient is zero. The whole catch then turns into money
        // without a split: r 40 at a coefficient of 50 gives 20.
        money = RandomRound(static_cast<double>(omwRunnerMoneyCoeff) * r / 100.0);
      } else {
        // No holdings to weigh, so the catch is halved to avoid a division by zero.
        money = RandomRound(r / 2.0 * omwRunnerMoneyCoeff / 100.0);
        supply = RandomRound(r / 2.0 * omwRunnerWSUCoeff / 100.0);
      }
      faction.SetMoney(ClampToInt32(int64_t{faction.GetMoney()} + money));
      faction.SetWSU(ClampToInt32(int64_t{faction.GetWSU()} + supply));
      if (money != 0 || supply != 0) {
        RecordHistory(faction, 1101, turn, money);
        if (faction.Events) faction.Events->MakeOMWMerchantIncomeEvent(money, supply, raiders, pool);
      }
    }
    // What the raiders denied: the catch without them at the same rates.
    int32_t deniedMoney = 0;
    // Besides skipping an empty catch, this test protects the divisions by r.
    if (r > 0) {
      const int32_t moneyWithout = RoundToInt32(static_cast<double>(catchWithout) * NumTurnsInRow * money / r);
      const int32_t supplyWithout = RoundToInt32(static_cast<double>(catchWithout) * NumTurnsInRow * supply / r);
      deniedMoney = moneyWithout - money;
      // The raid test protects the division by raid below, since raiders whose amounts all round
      // to zero leave it at zero.
      if ((moneyWithout != money || supplyWithout != supply) && raid != 0) {
        // The loss is divided by each faction's part of the raid: with 50 expected, 30 earned and
        // a raid of 10, a faction whose share is 4 is told of 8. The raiders get a report only;
        // nothing is added to their money here.
        for (const auto& [uid, share] : shares) {
          TFaction* raider = factions.GetFactionByUID(uid, false);
          if (!raider || !raider->Events) continue;
          raider->Events->MakeOMWMerIncRaidersFeedbackEvent(
              RoundToInt32(static_cast<double>(moneyWithout - money) * share / raid),
              RoundToInt32(static_cast<double>(supplyWithout - supply) * share / raid), pool);
        }
      }
    }
    if (rulEngagementPts > 0) {
      const int32_t points = RandomRound(static_cast<double>(omwMerchantEngagementPtsCoeff) * r / 100.0);
      if (points > 0) {
        faction.SetEngagementPts(ClampToInt32(int64_t{faction.GetEngagementPts()} + points));
        RecordHistory(faction, 1201, turn, deniedMoney);
        if (faction.Events) faction.Events->MakeEPtsGainMerchantEvent(pool, points);
      }
    }
  }
}

}  // namespace

// Economy mode 2 is left to CheckResourcesTransactions, so the two steps do not both act in one
// game. Within a faction the blockade income is booked first, and the merchant split then reads
// the changed money and WSU. False is returned only after an exception, and income already booked
// by then stays.
bool THost::CheckOMBIncome() {
  if (rulEconomyMode == 2) return true;
  try {
    TFactions* factions = Sim ? Sim->Factions : nullptr;
    if (!factions) return true;
    const TRegionCmns* commons = Sim->RegionCmns.get();
    for (int32_t i = 0; i < factions->Count(); ++i) {
      TFaction* faction = factions->GetFaction(i);
      if (!faction) continue;
      BlockadeRunnersIncome(*faction, Sim->CurrentTurn);
      MerchantFleetsIncome(*faction, commons, *factions, Sim->CurrentTurn);
    }
    return true;
  } catch (const std::exception& e) {
    HostLog({"THost.CheckOMBIncome", "Exception caught:", e.what()}, true, LogError);
    return false;
  }
}

// ---- The markets ----

namespace {

// Totals of one faction over all trade areas. They are kept in 64 bits and clamped only when
// written to the history.
struct TradeCounters {
  int64_t Bought = 0;
  int64_t Spent = 0;
  int64_t Sold = 0;
  int64_t Earned = 0;
};

// A faction without a capital neither buys nor sells, though the conversion at the end of the step
// still covers it. Kind 3 is left out of both.
bool TakesPartInMarkets(const TFaction& faction) {
  return faction.GetFactionKind() != 3 && faction.CapitalRegionUID >= 0;
}

// One trade area's market: offers drawn by price, buyers by interest, until
// one of the lists is empty.
void ResolveArea(THost& host, const TTradeAreaInfo& area, TEcoResources& requests, TEcoResources& offers,
                 std::map<int32_t, TradeCounters>& counters, int32_t turn,
                 std::string& progress) {
  const int32_t areaUID = area.AreaUID;
  // Each pass either drops an entry or trades at least one unit, so the loop ends. This rests on
  // the caller putting only offers with a positive quantity in the list.
  while (requests.Count() > 0 && offers.Count() > 0) {
    progress = area.Name + " Reso1";
    TEcoResourceInfos* first = offers.Get(0);
    TFaction* firstSeller = first->GetOwner();
    if (first->Quantity <= 0) {
      host.HostLog({"THost.CheckResourcesTransactions", "Erroneous logic while fetching a resource to sell, Seller:",
                    firstSeller ? firstSeller->GetFactionName() : std::string(), "Area", area.Name},
                   false, LogError);
      offers.Delete(0);
      continue;
    }
    // The first offer only chooses the merchandise of this pass. The seller is then drawn from all
    // offers of that merchandise.
    const int32_t merchandise = first->Merchandise;
    const int32_t lowest = MinUnitPrice(merchandise, offers);
    progress = area.Name + " Reso2";
    TRandomBag offerBag;
    for (int32_t i = 0; i < offers.Count(); ++i) {
      const TEcoResourceInfos* offer = offers.Get(i);
      if (offer->Merchandise != merchandise) continue;
      // The bag holds positions in the list, so offers must not change between filling the bag and
      // the pick.
      offerBag.Add(i, true, MarketOfferWeight(lowest, *offer, offer->GetOwner()));
    }
    TEcoResourceInfos* offer = offers.Get(offerBag.Pick());
    TFaction* seller = offer->GetOwner();
    // A deal moves at most 25 units, and sellers and buyers are drawn afresh for the next. An
    // offer of 60 needs at least three deals, such as 25, 25 and 10, which spreads large offers
    // over several buyers.
    int32_t batch = std::min(offer->Quantity, 25);
    progress = area.Name + " Reso3";
    // Interest depends on the seller, so it is worked out after the seller is drawn and before the
    // requests are weighted by it.
    if (seller) seller->CalcBuyersInterest(requests, area);
    progress = area.Name + " Reso4";
    TRandomBag requestBag;
    // Spent requests are removed in a pass of their own, because the bag filled next stores
    // positions that a deletion would shift. Walking backwards keeps the positions still to be
    // visited valid.
    for (int32_t i = requests.Count() - 1; i >= 0; --i) {
      const TEcoResourceInfos* request = requests.Get(i);
      if (request->Merchandise != merchandise || request->OwnerUID == offer->OwnerUID) continue;
      if (request->Quantity <= 0) {
        const TFaction* buyer = request->GetOwner();
        host.HostLog({"THost.CheckResourcesTransactions", "Erroneous logic while fetching a resource to buy, Buyer:",
                      buyer ? buyer->GetFactionName() : std::string(), "Area", area.Name},
                     false, LogError);
        requests.Delete(i);
      }
    }
    for (int32_t i = 0; i < requests.Count(); ++i) {
      const TEcoResourceInfos* request = requests.Get(i);
      if (request->Merchandise != merchandise || request->OwnerUID == offer->OwnerUID) continue;
      TFaction* buyer = request->GetOwner();
      if (!buyer) continue;
      // The buyer must be able to pay for the whole batch at its own price; the batch is not cut
      // down to its means. At a price of 10 and a batch of 25, a buyer holding 200 is passed over
      // although it could pay for 20.
      const int64_t cost = int64_t{std::min(batch, request->Quantity)} * request->GetUnitPrice();
      if (buyer->GetCapitalAsset() < cost) continue;
      // The floor of 1 leaves a buyer with no interest, or a negative one, a small chance of being
      // drawn.
      requestBag.Add(i, true, std::max(1, request->Interest));
    }
    progress = area.Name + " Reso5";
    if (requestBag.Count() == 0 || !seller) {
      offers.Delete(0);
      continue;
    }
    TEcoResourceInfos* request = requests.Get(requestBag.Pick());
    TFaction* buyer = request->GetOwner();
    batch = std::min(batch, request->Quantity);
    // The deal is struck at the buyer's price. The seller's price only affects its chance of being
    // drawn.
    const int32_t unitPrice = request->GetUnitPrice();
    const int32_t value = ClampToInt32(int64_t{batch} * unitPrice);
    progress = area.Name + " Reso6";
    // Buyer and seller differ, since requests of the offer's owner were kept out of the bag, so
    // the two bookings cannot cancel each other.
    buyer->SetCapitalAsset(ClampToInt32(int64_t{buyer->GetCapitalAsset()} - value));
    seller->SetCapitalAsset(ClampToInt32(int64_t{seller->GetCapitalAsset()} + value));
    if (seller->Events) seller->Events->MakeResourcesSoldEvent(buyer->UID, merchandise, batch, value);
    if (buyer->Events) buyer->Events->MakeResourcesBoughtEvent(seller->UID, merchandise, batch, value);
    TradeCounters& bought = counters[buyer->DefUID];
    bought.Bought += batch;
    bought.Spent += value;
    TradeCounters& sold = counters[seller->DefUID];
    sold.Sold += batch;
    sold.Earned += value;
    // In the history a purchase is positive and a sale negative, both under the merchandise number
    // plus 150.
    if (buyer->History) buyer->History->SetOverTurnsData(merchandise + 150, turn, batch);
    if (seller->History) seller->History->SetOverTurnsData(merchandise + 150, turn, -batch);
    if (Verbosity_Econ)
      host.HostLog({"Transaction Area", areaUID, area.Name, request->GetName() + " [UID ", merchandise, "]", "sold by",
                    seller->UID, seller->GetFactionName(), "quantity", batch, "at", IntToText(unitPrice) + "\xA3",
                    "bought by", buyer->UID, buyer->GetFactionName()},
                   false, LogReporting);
    progress = area.Name + " Reso7";
    offer->Quantity -= batch;
    request->Quantity -= batch;
    // Treat both pointers as gone after these removals; the code below uses only the values read
    // earlier.
    if (offer->Quantity < 1) offers.Remove(offer);
    if (request->Quantity < 1) requests.Remove(request);
    // The offers are copies, so the sale must also be taken off the seller's own production list.
    // Otherwise the goods sold would still be listed there when ProductionToStock runs.
    if (TEcoResourceInfos* produced = seller->ProductionEntries->Find(merchandise, areaUID, -1)) {
      produced->Quantity -= batch;
      if (produced->Quantity < 1) seller->ProductionEntries->Remove(produced);
    } else {
      // A missing production entry is only logged: the payment stands and the buyer still receives
      // the goods.
      host.HostLog({"THost.CheckResourcesTransactions",
                    "Erroneous logic while fetching a resource in the production list, Seller:",
                    seller->GetFactionName(), "Area", area.Name},
                   false, LogError);
    }
    buyer->ChangeResource(merchandise, batch, areaUID);
  }
}

}  // namespace

// The weight falls with the square of the price ratio and gains a bonus for quantity. With a
// lowest price of 10 and no seller modifier, an offer of 200 units at 10 weighs 100 + 40 = 140.
// The same quantity at 20 weighs 25 + 25 = 50, its bonus being capped.
int32_t MarketOfferWeight(int32_t lowest, const TEcoResourceInfos& offer, const TFaction* seller) {
  const int32_t price = offer.GetUnitPrice();
  // A price of zero or less counts as the best ratio, which also avoids dividing by zero.
  const double ratio = price > 0 ? static_cast<double>(lowest) / price : 1.0;
  const int32_t w1 = RoundToInt32(ratio * ratio * 100.0);
  // The bonus is a fifth of the quantity, held to the price weight, so sheer volume can at most
  // double an offer's weight.
  const int32_t w2 = std::min(RoundToInt32(static_cast<double>(offer.Quantity) * 20.0 / 100.0), w1);
  // The modifier is an offset from 100 percent and cannot push the factor below zero.
  const int32_t s = seller ? std::max(0, seller->FM_GetFacModValue(80) + 100) : 100;
  // The floor of 1 keeps the poorest offer in the draw.
  return std::max<int32_t>(1, ClampToInt32(int64_t{w1 + w2} * RoundToInt32(s / 100.0)));
}

// The price coefficients are reset once, altered area by area and applied only after the last
// area, so the new prices come too late for this step's deals. Production left unsold is converted
// after that, and the totals are reported last.
bool THost::CheckResourcesTransactions() {
  if (rulEconomyMode != 2 || rulCommerceMode != 2) return true;
  // Names the stage reached, for the error log. ResolveArea writes to it too, through a reference.
  std::string progress;
  // The work lists are freed however the step ends.
  TEcoResources requests;
  TEcoResources offers;
  try {
    TFactions* factions = Sim ? Sim->Factions : nullptr;
    TEcoModule* module = GameEcoModule();
    if (!factions || !module) return true;
    const int32_t turn = Sim->CurrentTurn;
    progress = "Prices Changes";
    module->ResetPricesCoeffs();
    for (int32_t i = 0; i < factions->Count(); ++i)
      if (TFaction* faction = factions->GetFaction(i)) faction->RemoveUnlinkedPurchases();
    // Lives across the areas, so each faction gets one total for the turn and not one per area.
    std::map<int32_t, TradeCounters> counters;
    for (int32_t t = 0; t < module->Count(); ++t) {
      const TTradeAreaInfo* area = module->Get(t);
      if (!area) continue;
      progress = area->Name + " Buy";
      requests.Clear();
      for (int32_t i = 0; i < factions->Count(); ++i) {
        TFaction* faction = factions->GetFaction(i);
        if (faction && TakesPartInMarkets(*faction)) faction->GetPurchasesInArea(requests, area->AreaUID, false);
      }
      progress = area->Name + " Sell";
      offers.Clear();
      for (int32_t i = 0; i < factions->Count(); ++i) {
        TFaction* faction = factions->GetFaction(i);
        if (!faction || !TakesPartInMarkets(*faction)) continue;
        // This list ends with each faction's turn in the loop, so copies go into offers. The
        // copies also let ResolveArea reduce quantities without touching the source entries.
        TEcoResources own;
        faction->GetSalesInArea(own, area->AreaUID, false, true, true);
        for (const auto& entry : own)
          if (entry->Quantity > 0) offers.Add(TEcoResourceInfos::CreateCopy(*entry));
      }
      // Must come before the deals, which use up the quantities on both lists. It also runs when
      // one side is empty, so an area without trade can still affect prices.
      module->AlterNewPricesCoeffs(requests, offers);
      if (requests.Count() > 0 && offers.Count() > 0) {
        progress = area->Name + " Resolution";
        ResolveArea(*this, *area, requests, offers, counters, turn, progress);
      }
    }
    requests.Clear();
    offers.Clear();
    progress = "New Prices";
    module->ApplyNewPrices();
    progress = "Converts";
    for (int32_t i = 0; i < factions->Count(); ++i) {
      TFaction* faction = factions->GetFaction(i);
      if (!faction || faction->GetFactionKind() == 3) continue;
      // Taken before the conversion so that the history gets only the change made by the two calls
      // below: from 40 to 43 records 3.
      const int32_t victoryPoints = faction->GetVP();
      faction->ProductionToStock();
      faction->UpdateTradeEntries(false, true, true);
      RecordHistory(*faction, 1051, turn, faction->GetVP() - victoryPoints);
    }
    for (int32_t i = 0; i < factions->Count(); ++i) {
      TFaction* faction = factions->GetFaction(i);
      if (!faction) continue;
      // Looked up with find, so a faction that made no deal gets no counters, and hence no event
      // or record.
      const auto found = counters.find(faction->DefUID);
      if (found == counters.end()) continue;
      const TradeCounters& c = found->second;
      if (c.Bought > 0) {
        if (faction->Events)
          faction->Events->AddTextEvent("strAllTransactionsBuy", -1, 6, IntToText(c.Bought), IntToText(c.Spent), "",
                                        "");
        RecordHistory(*faction, 1022, turn, ClampToInt32(c.Bought));
        RecordHistory(*faction, 1023, turn, ClampToInt32(c.Spent));
      }
      if (c.Sold > 0) {
        if (faction->Events)
          faction->Events->AddTextEvent("strAllTransactionsSell", -1, 6, IntToText(c.Sold), IntToText(c.Earned), "",
                                        "");
        RecordHistory(*faction, 1024, turn, ClampToInt32(c.Sold));
        RecordHistory(*faction, 1025, turn, ClampToInt32(c.Earned));
      }
    }
    HostLog({"Ending CheckResourcesTransactions"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    // The log line carries the last stage reached. Deals already made are not undone, and the
    // stages after the failure, such as the new prices, do not run.
    HostLog({"THost.CheckResourcesTransactions", "Exception caught:", e.what(), progress}, true, LogError);
    return false;
  }
}

}  // namespace tolk
