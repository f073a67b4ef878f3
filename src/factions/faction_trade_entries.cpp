// A faction's trade entries: its purchase, sale and production entries per trade area, their balances, the buyers' interest and their turn upkeep.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/fields.h"
#include "core/log.h"
#include "core/percentages.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "factions/trade_entries.h"
#include "map/areas.h"
#include "map/region_table.h"

namespace tolk {

namespace {

// Without an economy module the price is 0, so entries made or repriced then carry a price of 0.
int32_t CurrentPrice(int32_t merchandise) {
  const TEcoModule* module = GameEcoModule();
  return module ? module->GetMerchandisePrice(merchandise) : 0;
}

TTradeAreaInfo* TradeAreaOf(int32_t areaUID) {
  const TEcoModule* module = GameEcoModule();
  return module ? module->GetTradeAreaByUID(areaUID) : nullptr;
}

// Callers widen to 64 bits before adding, so the sum itself cannot wrap; the clamp then brings it
// back into the 32-bit range.
int32_t SumClamped(int64_t total) { return ClampToInt32(total); }

// A price of -1 asks for the current market price; any other value is taken as given, 0 included.
std::unique_ptr<TEcoResourceInfos> NewEntry(int32_t merchandise, int32_t quantity, int32_t areaUID, int32_t ownerUID,
                                            int32_t price) {
  auto entry = std::make_unique<TEcoResourceInfos>();
  entry->Merchandise = merchandise;
  entry->Quantity = quantity;
  entry->AreaUID = areaUID;
  entry->OwnerUID = ownerUID;
  entry->Price = price == -1 ? CurrentPrice(merchandise) : price;
  return entry;
}

}  // namespace

// ---- Changing the entries ----

bool TFaction::ChangeResourceBought(int32_t areaUID, int32_t merchandise, bool force, int32_t price, int32_t delta) {
  // Without force, the trade area must exist and be linked to this faction. Forced changes skip
  // both tests, so the area UID is then stored unchecked.
  if (!force) {
    const TTradeAreaInfo* tradeArea = TradeAreaOf(areaUID);
    if (!tradeArea) {
      WriteLog({"TFaction.ChangeResourceBought", "Erroneous logic for faction", UID, GetFactionName()}, LogError);
      return false;
    }
    if (!tradeArea->IsLinked(*this)) return false;
  }
  // An existing entry keeps its old price; the price argument counts for a new entry alone. The
  // quantity stops at 0, where the entry is removed: 30 with a delta of -50 gives 0, and the entry
  // goes.
  if (TEcoResourceInfos* entry = FindPurchaseInArea(areaUID, merchandise)) {
    entry->Quantity = std::max(0, SumClamped(static_cast<int64_t>(entry->Quantity) + delta));
    if (entry->Quantity == 0) PurchaseEntries->Remove(entry);
  } else if (delta > 0) {
    // Reached with a positive delta alone, so lowering a purchase that does not exist changes
    // nothing and still returns true.
    PurchaseEntries->Add(NewEntry(merchandise, delta, areaUID, UID, price));
  }
  return true;
}

namespace {

// What the faction can deliver of the merchandise in the area: its
// production there, plus its stock in its home trade area.
int32_t SaleCap(TFaction& faction, int32_t merchandise, int32_t areaUID) {
  // Stock counts in the home trade area alone, and only while the faction has a capital. A
  // negative stock counts as 0 and so does not eat into the production.
  int64_t cap = faction.GetProducedAmount(merchandise, areaUID);
  if (faction.HomeTradeArea && faction.CapitalRegionUID >= 0 && faction.HomeTradeArea->AreaUID == areaUID)
    cap += std::max(0, faction.GetResource(merchandise));
  return ClampToInt32(cap);
}

}  // namespace

// Unlike ChangeResourceBought this tests no link to the area, and it returns true on every path,
// even when the cap leaves nothing to sell.
bool TFaction::ChangeResourceSold(int32_t areaUID, int32_t merchandise, bool capped, int32_t price, int32_t delta) {
  if (TEcoResourceInfos* entry = FindSaleInArea(areaUID, merchandise)) {
    int32_t quantity = std::max(0, SumClamped(static_cast<int64_t>(entry->Quantity) + delta));
    // The cap applies to the resulting quantity, not to the delta: 40 on sale plus 30 with a cap
    // of 50 becomes 50. A capped call can therefore lower an entry even when the delta is
    // positive.
    if (capped) quantity = std::min(quantity, SaleCap(*this, merchandise, areaUID));
    entry->Quantity = quantity;
    if (entry->Quantity <= 0) SaleEntries->Remove(entry);
    return true;
  }
  if (delta <= 0) return true;
  const int32_t quantity = capped ? std::min(delta, SaleCap(*this, merchandise, areaUID)) : delta;
  // An offer capped to nothing would stand in the lists as an entry of 0.
  if (quantity > 0) SaleEntries->Add(NewEntry(merchandise, quantity, areaUID, UID, price));
  return true;
}

// ---- Reading the entries ----

void TFaction::GetSalesInArea(TEcoResources& list, int32_t areaUID, bool withIntrinsic, bool clear, bool capped) {
  if (clear) list.Clear();
  const bool hosting = HostIsHosting();
  // Capping needs the production figures. Away from the host an empty production list is filled
  // here first, since otherwise the caps below would count no production.
  if (capped && !hosting && ProductionEntries->Count() == 0) {
    InitTradeAreas();
    GetStructuresProduction(*ProductionEntries, areaUID, true, true);
  }
  // On the host home stays false, so stock and intrinsic production do not raise the cap there.
  const bool home = !hosting && HomeTradeArea && CapitalRegionUID >= 0 && HomeTradeArea->AreaUID == areaUID;
  // Walked from the end because Delete(i) below shifts the entries behind i, which have been
  // visited already.
  for (int32_t i = SaleEntries->Count() - 1; i >= 0; --i) {
    TEcoResourceInfos* entry = SaleEntries->Get(i);
    if (entry->AreaUID != areaUID) continue;
    if (!capped) {
      // The list receives copies, so the caller can change or free them without touching the
      // faction's own entries.
      list.Add(TEcoResourceInfos::CreateCopy(*entry));
      continue;
    }
    int64_t cap = GetProducedAmount(entry->Merchandise, areaUID);
    if (home) {
      cap += std::max(0, GetResource(entry->Merchandise));
      if (withIntrinsic) cap += std::max(0, GetIntrinsicProd(entry->Merchandise));
    }
    // The capped quantity is written back to the faction's own entry, so this read changes state.
    // At home, 50 on sale with 20 produced and 15 in stock becomes 35; an entry capped to 0 is
    // deleted.
    entry->Quantity = std::min(entry->Quantity, ClampToInt32(cap));
    if (entry->Quantity > 0) {
      list.Add(TEcoResourceInfos::CreateCopy(*entry));
    } else {
      SaleEntries->Delete(i);
    }
  }
}

void TFaction::GetPurchasesInArea(TEcoResources& list, int32_t areaUID, bool clear) const {
  if (clear) list.Clear();
  for (const auto& entry : *PurchaseEntries)
    if (entry->AreaUID == areaUID) list.Add(TEcoResourceInfos::CreateCopy(*entry));
}

// Returns the faction's own entry, not a copy, so changes through the pointer change the trade. It
// dangles once that entry is removed.
TEcoResourceInfos* TFaction::FindPurchaseInArea(int32_t areaUID, int32_t merchandise) const {
  return PurchaseEntries->Find(merchandise, areaUID, -1);
}

TEcoResourceInfos* TFaction::FindSaleInArea(int32_t areaUID, int32_t merchandise) const {
  return SaleEntries->Find(merchandise, areaUID, -1);
}

// Same look-up as FindPurchaseInArea with the arguments in the other order. Both are int32_t, so
// the compiler does not catch a swap.
TEcoResourceInfos* TFaction::FindPurchase(int32_t merchandise, int32_t areaUID) const {
  return PurchaseEntries->Find(merchandise, areaUID, -1);
}

// Mirrors FindSaleInArea, again with merchandise before area.
TEcoResourceInfos* TFaction::FindSale(int32_t merchandise, int32_t areaUID) const {
  return SaleEntries->Find(merchandise, areaUID, -1);
}

int32_t TFaction::GetTotalPurchases(int32_t merchandise) const {
  int64_t total = 0;
  for (const auto& entry : *PurchaseEntries)
    if (entry->Merchandise == merchandise) total += entry->Quantity;
  return ClampToInt32(total);
}

int32_t TFaction::GetTotalSales(int32_t merchandise) const {
  int64_t total = 0;
  for (const auto& entry : *SaleEntries)
    if (entry->Merchandise == merchandise) total += entry->Quantity;
  return ClampToInt32(total);
}

// An areaUID of -1 adds up the production of all areas. The figure comes from ProductionEntries,
// so it is 0 once ProductionToStock has emptied them.
int32_t TFaction::GetProducedAmount(int32_t merchandise, int32_t areaUID) const {
  int64_t total = 0;
  for (const auto& entry : *ProductionEntries)
    if (entry->Merchandise == merchandise && (areaUID == -1 || entry->AreaUID == areaUID)) total += entry->Quantity;
  return ClampToInt32(total);
}

void TFaction::GetSurplusInArea(TEcoResources& target, int32_t areaUID, bool clear) const {
  if (clear) target.Clear();
  for (const auto& entry : *ProductionEntries) {
    if (entry->AreaUID != areaUID) continue;
    auto copy = TEcoResourceInfos::CreateCopy(*entry);
    const TEcoResourceInfos* sale = FindSaleInArea(areaUID, entry->Merchandise);
    // What is on sale is taken off the production, never below 0: 30 produced with 12 on sale
    // leaves 18, and 10 produced with 15 on sale leaves 0. An entry at 0 is still added to the
    // target.
    copy->Quantity = std::max(0, SumClamped(static_cast<int64_t>(entry->Quantity) - (sale ? sale->Quantity : 0)));
    target.Add(std::move(copy));
  }
}

void TFaction::CalcSurplusInArea(int32_t areaUID, bool clear) { GetSurplusInArea(*SurplusEntries, areaUID, clear); }

namespace {

// Adds percentage of each entry's quantity (negated for sales) to the list,
// then the capital that pays for the list's goods.
void EntriesBalance(const TEcoResources& entries, TDoubleList& list, int32_t percentage, int32_t sign) {
  for (const auto& entry : entries) {
    // Each entry is rounded on its own before it is added, so the total can differ slightly from
    // the percentage of the summed quantities.
    const int32_t share = RoundToInt32(static_cast<double>(percentage) * entry->Quantity / 100.0);
    list.SetValue(entry->Merchandise, SumClamped(static_cast<int64_t>(list.GetValue(entry->Merchandise)) + sign * int64_t{share}),
                  false, false);
  }
  int64_t capital = 0;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const int32_t merchandise = list.Keys().Get(i);
    // Money and capital are not goods to be paid for; counting the capital already in the list
    // would make it pay for itself.
    if (merchandise == MoneyAssetUID || merchandise == CapitalAssetUID) continue;
    // Goods coming in cost capital and goods going out earn it: 10 bought at a price of 3 gives
    // -30, 10 sold gives +30.
    capital += static_cast<int64_t>(CurrentPrice(merchandise)) * -int64_t{list.Values().Get(i)};
  }
  // A negative CapitalAssetUID means there is no such asset to book to. A balance of 0 is not
  // written, so it adds no pair to the list.
  if (CapitalAssetUID < 0 || capital == 0) return;
  list.SetValue(CapitalAssetUID, SumClamped(list.GetValue(CapitalAssetUID) + capital), false, false);
}

}  // namespace

void TFaction::GetPurchasesBalance(TDoubleList& list, int32_t percentage) const {
  EntriesBalance(*PurchaseEntries, list, percentage, 1);
}

void TFaction::GetSalesBalance(TDoubleList& list, int32_t percentage) const {
  EntriesBalance(*SaleEntries, list, percentage, -1);
}

// ---- The market's view of the entries ----

void TFaction::CalcBuyersInterest(TEcoResources& entries, const TTradeAreaInfo& tradeArea) {
  // This faction is the seller. Its maritime tax is read once and lowers the interest of every
  // buyer alike.
  const int32_t maritimeTax = GetMaritimeTax();
  for (const auto& entry : entries) {
    const TFaction* buyer = entry->GetOwner();
    if (!buyer) {
      entry->Interest = 0;
      continue;
    }
    // The base is floored at 0 before the other terms are added, so a strongly negative modifier
    // cannot cancel the bonuses that follow.
    double a = std::max(0, 100 + buyer->FM_GetFacModValue(81));
    if (entry->Markup) a += 100;
    a += GetRelationship(buyer, false) / 2.0;
    if (HasTreatyAttribWith(buyer, "*Commerce*", true, 1)) a += 50;
    // The square root makes each further ship count for less, and a negative ship count is raised
    // to 0 first. With a base of 100, markup, a relationship of 40 and the treaty, a is 270; 25
    // ships add 10 and a tax of 5 leaves 275.
    entry->Interest =
        RoundToInt32(a + 2.0 * std::sqrt(std::max(0, tradeArea.GetCommerceShips(*buyer))) - maritimeTax);
  }
}

void TFaction::RemoveUnlinkedPurchases() {
  // Backwards, so that a deletion does not skip an entry. A purchase whose trade area is not found
  // goes as well, like one whose area is no longer linked.
  for (int32_t i = PurchaseEntries->Count() - 1; i >= 0; --i) {
    const TTradeAreaInfo* tradeArea = TradeAreaOf(PurchaseEntries->Get(i)->AreaUID);
    if (!tradeArea || !tradeArea->IsLinked(*this)) PurchaseEntries->Delete(i);
  }
}

// Offers the stock as if it were produced in the home trade area. Unless zeroStock is set the
// goods stay in stock too, so they then count in both places.
void TFaction::AddStockToProduction(bool zeroStock) {
  if (!HomeTradeArea) return;
  const int32_t areaUID = HomeTradeArea->AreaUID;
  for (int32_t i = 0; i < Resources.Count(); ++i) {
    const int32_t merchandise = Resources.Keys().Get(i);
    const int32_t amount = Resources.Values().Get(i);
    const TMerchandise* def = GameMerchandise(merchandise);
    // A negative amount is a debt, not goods to offer.
    if (!def || !def->CanTrade || amount <= 0) continue;
    if (TEcoResourceInfos* entry = ProductionEntries->Find(merchandise, areaUID, -1)) {
      // Added to the production already there, so a repeated call without zeroStock adds the same
      // stock again.
      entry->Quantity = SumClamped(static_cast<int64_t>(entry->Quantity) + amount);
    } else {
      ProductionEntries->Add(NewEntry(merchandise, amount, areaUID, UID, -1));
    }
    // Zeroed in place, the pair kept at 0: taking it out of the list walked
    // here would skip the next merchandise.
    if (zeroStock) Resources.SetValue(merchandise, 0, false, false);
  }
}

void TFaction::ProductionToStock() {
  for (const auto& entry : *ProductionEntries) {
    const TMerchandise* def = GameMerchandise(entry->Merchandise);
    const int32_t state = GetTradeAreaState(entry->AreaUID);
    // Immaterial goods are credited whatever the state of their trade area; the others need state
    // 2, 3 or 4. An unknown merchandise counts as not immaterial.
    if (!(def && def->Immaterial) && state != 2 && state != 3 && state != 4) continue;
    ChangeResource(entry->Merchandise, entry->Quantity, entry->AreaUID);
    const TTradeAreaInfo* tradeArea = TradeAreaOf(entry->AreaUID);
    TEcoResources::EcoLog({"Production from:", entry->AreaUID, tradeArea ? tradeArea->Name : std::string(),
                           "added to stock:", entry->GetName(), "Qte:", entry->Quantity},
                          false, LogReporting);
  }
  // Emptied so that the same production cannot be credited twice. This also drops the entries
  // passed over above.
  ProductionEntries->Clear();
}

namespace {

// One turn off an entry's life; a standing entry never ages. True when it expired.
bool AgeEntry(TEcoResourceInfos& entry) {
  // A count of 9999 or more marks a standing entry. Below that, an entry with 1 turn left drops to
  // 0 and expires, and one with 2 lives on with 1.
  if (entry.TurnsLeft >= 9999) return false;
  --entry.TurnsLeft;
  return entry.TurnsLeft <= 0;
}

}  // namespace

void TFaction::UpdateTradeEntries(bool cap, bool reprice, bool age) {
  // A faction without a capital region loses all its sales and purchases, and both loops below
  // then find nothing.
  if (CapitalRegionUID < 0) {
    SaleEntries->Clear();
    PurchaseEntries->Clear();
  }
  for (int32_t i = SaleEntries->Count() - 1; i >= 0; --i) {
    TEcoResourceInfos* entry = SaleEntries->Get(i);
    if (reprice) entry->Price = CurrentPrice(entry->Merchandise);
    if (cap) {
      // SaleCap reads ProductionEntries, so a call with cap set must come while they are filled;
      // after ProductionToStock the stock alone would count.
      entry->Quantity = std::min(entry->Quantity, SaleCap(*this, entry->Merchandise, entry->AreaUID));
      if (entry->Quantity <= 0) {
        SaleEntries->Delete(i);
        // The entry is freed at this point, so the ageing step below must not touch it.
        continue;
      }
    }
    if (age && AgeEntry(*entry)) SaleEntries->Delete(i);
  }
  TEcoModule* module = GameEcoModule();
  // This stands between the two loops on purpose: the sales have been capped and aged by now, and
  // the purchases below are measured against the Sold amounts of the trade areas.
  if (module) module->RebuildTradeVolumes();
  for (int32_t i = PurchaseEntries->Count() - 1; i >= 0; --i) {
    TEcoResourceInfos* entry = PurchaseEntries->Get(i);
    if (reprice) entry->Price = CurrentPrice(entry->Merchandise);
    // Expiry is tested before the supply, so a purchase that simply ran out raises no event.
    if (age && AgeEntry(*entry)) {
      PurchaseEntries->Delete(i);
      continue;
    }
    const TTradeAreaInfo* tradeArea = module ? module->GetTradeAreaByUID(entry->AreaUID) : nullptr;
    // A missing module or trade area counts as nothing offered, which cancels the purchase.
    const int32_t offered = tradeArea ? tradeArea->Sold.GetValue(entry->Merchandise) : 0;
    const TArea* area = entry->GetArea();
    // The event points at the first member of the area, or at -1 when the area is unknown or
    // empty.
    const int32_t focus = area && area->Count() > 0 ? area->Get(0) : -1;
    const std::string areaName = tradeArea ? tradeArea->Name : area ? area->Name : std::string();
    if (offered <= 0) {
      if (Events) Events->AddTextEvent("strAbortBuyRequest", focus, 6, areaName, entry->GetName(), "", "");
    } else if (offered < entry->Quantity) {
      if (Events)
        Events->AddTextEvent("strLowerBuyRequest", focus, 6, areaName, entry->GetName(),
                             IntToText(std::min(entry->Quantity, offered)), "");
    }
    // Cut after the events, which compare the offer with the amount first asked for. A request for
    // 80 with 50 offered is lowered to 50; with nothing offered it is deleted.
    entry->Quantity = std::min(entry->Quantity, offered);
    if (entry->Quantity <= 0) PurchaseEntries->Delete(i);
  }
}

// ---- Entries from a faction's orders ----

void TFaction::TakeOrdersTradeEntries(const TFaction& orders) {
  const TMerchandises* merchandises = GameMerchandises();
  const TEcoModule* module = GameEcoModule();
  // An orders file speaks only for its own faction: an entry owned by another,
  // of a merchandise or trade area the game does not know, or of a negative
  // quantity would trade in another's name or with goods that do not exist.
  const auto take = [&](const TEcoResources& from, TEcoResources& to, const char* list) {
    // The orders replace the current entries rather than adding to them. The orders must therefore
    // belong to another faction object, or the source would be emptied before it is read.
    to.Clear();
    for (const auto& entry : from) {
      const char* reason = nullptr;
      // The first test that fails gives the logged reason. Without the merchandise table or the
      // economy module every entry is dropped, as nothing can be checked against them. A quantity
      // of 0 passes.
      if (entry->OwnerUID != UID) reason = "owned by another faction";
      else if (!merchandises || entry->Merchandise < 0 || entry->Merchandise >= merchandises->Count())
        reason = "unknown merchandise";
      else if (!module || !module->GetTradeAreaByUID(entry->AreaUID)) reason = "unknown trade area";
      else if (entry->Quantity < 0) reason = "negative quantity";
      if (reason) {
        WriteLog({"TFaction.TakeOrdersTradeEntries", "Faction (UID, Name):", UID, GetFactionName(), list,
                  "entry dropped,", reason, entry->Serialize()},
                 LogWarning, ChannelHost);
        continue;
      }
      // Copied, so the orders object keeps its own entries and can be freed independently.
      to.Add(TEcoResourceInfos::CreateCopy(*entry));
    }
  };
  take(*orders.SaleEntries, *SaleEntries, "sale");
  take(*orders.PurchaseEntries, *PurchaseEntries, "purchase");
}

}  // namespace tolk
