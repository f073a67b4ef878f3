// A faction's trade entries: its purchase, sale and production entries per trade area, their balances and their turn upkeep.
#include "core/not_built.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/trade_entries.h"

namespace tolk {

bool TFaction::ChangeResourceBought(int32_t, int32_t, bool, int32_t, int32_t) {
  TOLK_NOT_BUILT("TFaction.ChangeResourceBought");
  return false;
}

bool TFaction::ChangeResourceSold(int32_t, int32_t, bool, int32_t, int32_t) {
  TOLK_NOT_BUILT("TFaction.ChangeResourceSold");
  return true;
}

void TFaction::GetSalesInArea(TEcoResources& list, int32_t, bool, bool clear, bool) {
  TOLK_NOT_BUILT("TFaction.GetSalesInArea");
  if (clear) list.Clear();
}

void TFaction::GetPurchasesInArea(TEcoResources& list, int32_t, bool clear) const {
  TOLK_NOT_BUILT("TFaction.GetPurchasesInArea");
  if (clear) list.Clear();
}

TEcoResourceInfos* TFaction::FindPurchaseInArea(int32_t areaUID, int32_t merchandise) const {
  return PurchaseEntries->Find(merchandise, areaUID, -1);
}
TEcoResourceInfos* TFaction::FindSaleInArea(int32_t areaUID, int32_t merchandise) const {
  return SaleEntries->Find(merchandise, areaUID, -1);
}
TEcoResourceInfos* TFaction::FindPurchase(int32_t merchandise, int32_t areaUID) const {
  return PurchaseEntries->Find(merchandise, areaUID, -1);
}
TEcoResourceInfos* TFaction::FindSale(int32_t merchandise, int32_t areaUID) const {
  return SaleEntries->Find(merchandise, areaUID, -1);
}

int32_t TFaction::GetTotalPurchases(int32_t) const {
  TOLK_NOT_BUILT("TFaction.GetTotalPurchases");
  return 0;
}
int32_t TFaction::GetTotalSales(int32_t) const {
  TOLK_NOT_BUILT("TFaction.GetTotalSales");
  return 0;
}
int32_t TFaction::GetProducedAmount(int32_t, int32_t) const {
  TOLK_NOT_BUILT("TFaction.GetProducedAmount");
  return 0;
}
void TFaction::GetSurplusInArea(TEcoResources& target, int32_t, bool clear) const {
  TOLK_NOT_BUILT("TFaction.GetSurplusInArea");
  if (clear) target.Clear();
}
void TFaction::CalcSurplusInArea(int32_t areaUID, bool clear) { GetSurplusInArea(*SurplusEntries, areaUID, clear); }
void TFaction::GetPurchasesBalance(TDoubleList&, int32_t) const { TOLK_NOT_BUILT("TFaction.GetPurchasesBalance"); }
void TFaction::GetSalesBalance(TDoubleList&, int32_t) const { TOLK_NOT_BUILT("TFaction.GetSalesBalance"); }
void TFaction::CalcBuyersInterest(TEcoResources&, const TTradeAreaInfo&) const {
  TOLK_NOT_BUILT("TFaction.CalcBuyersInterest");
}
void TFaction::RemoveUnlinkedPurchases() { TOLK_NOT_BUILT("TFaction.RemoveUnlinkedPurchases"); }
void TFaction::AddStockToProduction(bool) { TOLK_NOT_BUILT("TFaction.AddStockToProduction"); }
void TFaction::ProductionToStock() { TOLK_NOT_BUILT("TFaction.ProductionToStock"); }
void TFaction::UpdateTradeEntries(bool, bool, bool) { TOLK_NOT_BUILT("TFaction.UpdateTradeEntries"); }
void TFaction::TakeOrdersTradeEntries(const TFaction&) { TOLK_NOT_BUILT("TFaction.TakeOrdersTradeEntries"); }

}  // namespace tolk
