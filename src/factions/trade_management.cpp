// A faction's trade management: trade availability, trade needs, new buy requests, surplus sales, reducing its entries and moving its commerce ships.
#include "core/not_built.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/trade_entries.h"

namespace tolk {

int32_t TFaction::GetCommerceShipsCount() const {
  TOLK_NOT_BUILT("TFaction.GetCommerceShipsCount");
  return 0;
}

void TFaction::GetTradeAvailability(int32_t, std::vector<TTradeAvail>& list, bool) {
  TOLK_NOT_BUILT("TFaction.GetTradeAvailability");
  list.clear();
}

void TFaction::CalcTradeNeeds(int32_t, TDoubleList& buy, bool, bool, TDoubleList& sell) {
  TOLK_NOT_BUILT("TFaction.CalcTradeNeeds");
  buy.Clear();
  sell.Clear();
}

int32_t TFaction::AddNewTrades(int32_t, int32_t, bool) {
  TOLK_NOT_BUILT("TFaction.AddNewTrades");
  return 0;
}

void TFaction::SellSurplus(int32_t, int32_t, bool) { TOLK_NOT_BUILT("TFaction.SellSurplus"); }

int32_t TFaction::ReduceSellTrades(int32_t, int32_t amount) {
  TOLK_NOT_BUILT("TFaction.ReduceSellTrades");
  return amount;
}

int32_t TFaction::ReduceBuyTrades(int32_t, int32_t amount) {
  TOLK_NOT_BUILT("TFaction.ReduceBuyTrades");
  return amount;
}

int32_t TFaction::RedeployCommerceShips(bool) {
  TOLK_NOT_BUILT("TFaction.RedeployCommerceShips");
  return 0;
}

}  // namespace tolk
