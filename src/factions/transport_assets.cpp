// A faction's transport assets and the rail and river transport its stacks use, its supply iterations, transport
// production coefficients and trade factors.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/fields.h"
#include "core/log.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/unit_defs.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Keeps four unit definition UIDs in one text separated by bars, and shares out rail and river
// capacity among the faction's stacks. CalcTransportUsage walks the stacks, adds up their weights
// and drops the move orders that find no capacity left. The supply iteration getters then set the
// free capacity against a need derived from the stocks. The production and trade getters stand
// apart and read modifiers and settings.
constexpr int32_t NotTransportable = -999;

// Field n of the transport-assets text when it has more than minFields fields, else -1 with a log line.
int32_t AssetField(const TFaction& faction, int32_t n, int32_t minFields, const char* method) {
  const std::string& text = faction.TextSlots[TFaction::TextTransportAssets];
  // The whole text must be long enough, not just field n: with minFields 2, a text of "12|15"
  // gives -1 even for field 1.
  if (FieldCount(text) > minFields) return GetIntField(text, n, '|', true, -1);
  WriteLog({method, "Incomplete informations:", text, "for faction", faction.GetFactionName()}, LogError,
           ChannelMain);
  return -1;
}

}  // namespace

int32_t TFaction::GetRailAssetUnitUID() const { return AssetField(*this, 1, 2, "TFaction.GetRiverAssetUnitUID"); }

int32_t TFaction::GetRiverAssetUnitUID() const { return AssetField(*this, 2, 2, "TFaction.GetRiverAssetUnitUID"); }

int32_t TFaction::GetSupplyNetworkUnitUID() const {
  return AssetField(*this, 3, 2, "TFaction.GetSupplyNetworkUnitUID");
}

int32_t TFaction::GetNavalUnitUID() const { return AssetField(*this, 4, 3, "TFaction.GetNavalUnitUID"); }

void TFaction::SetTransportAssetsUnitDef(int32_t rail, int32_t river, int32_t supplyNetwork, int32_t naval) {
  const TUnitDef* def = UnitDefs ? UnitDefs->Get(supplyNetwork) : nullptr;
  const TModel* first = def ? def->GetFirstModel() : nullptr;
  if (!first || first->ModelClass != 5)
    WriteLog({"TFaction.SetTransportAssetsUnitDef", "UnitDef must be of supply subtype"}, LogError, ChannelMain);
  // This order fixes the field numbers the getters read: 1 rail, 2 river, 3 supply network, 4
  // naval.
  TextSlots[TextTransportAssets] = std::to_string(rail) + "|" + std::to_string(river) + "|" +
                                   std::to_string(supplyNetwork) + "|" + std::to_string(naval);
}

int32_t TFaction::GetRailPoolIfRuled() { return rulRailMove ? GetRailPool() : -1; }

int32_t TFaction::GetRiverPoolIfRuled() { return rulRiverMove ? GetRiverPool() : -1; }

int32_t TFaction::GetFreeRail(bool allowNegative) {
  // With the rail rule off the pool is -1, so 0 used gives -1 when negatives are allowed and 0
  // otherwise.
  const int32_t free = GetRailPoolIfRuled() - GetRailUsed();
  return allowNegative ? free : std::max(0, free);
}

int32_t TFaction::GetFreeRiver(bool allowNegative) {
  const int32_t free = GetRiverPoolIfRuled() - GetRiverUsed();
  return allowNegative ? free : std::max(0, free);
}

void TFaction::CalcTransportUsage() {
  RailUsedCache = 0;
  RiverUsedCache = 0;
  const int32_t railPool = GetRailPoolIfRuled();
  const int32_t riverPool = GetRiverPoolIfRuled();
  // Stacks in list order: each one sees the transport the stacks before it took.
  for (TGroup* stack : GroupsInPlace()) {
    if (stack->HasOrder(soRailMove)) {
      // A stack needs some capacity left, not enough for its whole weight: with a pool of 10 and 8
      // used, a weight of 5 is accepted and use becomes 13. The next stack of positive weight
      // loses its order, while one of weight 0 keeps it. Adding the -999 marker would lower the
      // use, so it is tested first.
      const int32_t weight = stack->GetTransportWeight();
      if (weight == NotTransportable || (std::max(0, railPool - RailUsedCache) <= 0 && weight > 0))
        stack->SetOrder(soRailMove, false, false);
      else
        RailUsedCache += weight;
    }
    if (stack->HasOrder(soRiverMove)) {
      const int32_t weight = stack->GetTotalWeight();
      if (weight == NotTransportable || (std::max(0, riverPool - RiverUsedCache) <= 0 && weight > 0))
        stack->SetOrder(soRiverMove, false, false);
      else
        RiverUsedCache += weight;
    }
  }
}

void TFaction::CalcStockTotals() { CalcRegionStocks(); }

int32_t TFaction::GetStockTransportNeed(bool rail) {
  const double stock = static_cast<double>(GetSupplyStock()) + GetAmmoStock() + GetPowerStock();
  // Stocks of 10000 in all have a root of 100, so they need 50 rail or 20 river.
  return static_cast<int32_t>(std::nearbyint(std::sqrt(std::max(0.0, stock)) / (rail ? 2 : 5)));
}

int32_t TFaction::GetRailSupplyIterations() {
  const bool noStock = GetSupplyStock() == 0 && GetAmmoStock() == 0 && GetPowerStock() == 0;
  // All or nothing in these modes: with a pool of 100 and 60 used, twice the free 40 is below 100
  // and gives 0.
  if (rulEconomyMode >= 2) return 2 * GetFreeRail(false) < GetRailPoolIfRuled() ? 0 : supNbIter;
  if (noStock) return supNbIter;
  // 120 free against a need of 50 gives 2 iterations. A stock of 1 rounds to a need of 0, and the
  // floor of 1 prevents a division by zero.
  return std::min(supNbIter, GetFreeRail(false) / std::max(1, GetStockTransportNeed(true)));
}

int32_t TFaction::GetRiverSupplyIterations() {
  const bool noStock = GetSupplyStock() == 0 && GetAmmoStock() == 0 && GetPowerStock() == 0;
  if (rulRiverFreeTrpstSup || noStock) return supNbIter;
  return std::min(supNbIter, GetFreeRiver(false) / std::max(1, GetStockTransportNeed(false)));
}

int32_t TFaction::GetTransportProdCoeff(int32_t level) const {
  // Rows do not follow level order: level 5 reads row 171, levels 3 and 4 read 172 and 173.
  static constexpr int32_t Rows[6] = {168, 169, 170, 172, 173, 171};
  const int32_t* settings[6] = {&trsProdCoeffNone,     &trsProdCoeffTrack,     &trsProdCoeffRoad,
                                &trsProdCoeffRailRoad, &trsProdCoeffDRailRoad, &trsProdCoeffMajorRoad};
  if (level < 0 || level > 5) return 0;
  const int32_t modifier = FM_GetFacModValue(Rows[level]);
  return modifier != 0 ? modifier : *settings[level];
}

// A percentage: a modifier of -30 gives 70, and -100 or less gives 0.
int32_t TFaction::GetCommerceFactor() const { return std::max(0, FM_GetFacModValue(80) + 100); }

int32_t TFaction::GetPurchaseFactor() const { return std::max(0, FM_GetFacModValue(81) + 100); }

}  // namespace tolk
