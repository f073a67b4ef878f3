// A faction's trade areas: metropolitan and adjacent areas, collection points, sea export and the state of each trade area.
#include "core/not_built.h"
#include "factions/eco_module.h"
#include "factions/faction.h"

namespace tolk {

bool TFaction::InitTradeAreas() {
  TOLK_NOT_BUILT("TFaction.InitTradeAreas");
  return true;
}

void TFaction::CalcNationalTradeAreasMembership() { TOLK_NOT_BUILT("TFaction.CalcNationalTradeAreasMembership"); }
void TFaction::CalcNationalTradeAreasAdjMembership() { TOLK_NOT_BUILT("TFaction.CalcNationalTradeAreasAdjMembership"); }
void TFaction::CalcAllTradeAreasCollectionPoints(bool) { TOLK_NOT_BUILT("TFaction.CalcAllTradeAreasCollectionPoints"); }
void TFaction::CalcTradeAreasWithSeaExport() { TOLK_NOT_BUILT("TFaction.CalcTradeAreasWithSeaExport"); }
void TFaction::CalcTradeAreaStates() { TOLK_NOT_BUILT("TFaction.CalcTradeAreaStates"); }

int32_t TFaction::GetTradeAreaState(int32_t areaUID) const {
  int32_t state = -1;
  TradeAreaStates.TryGetValue(areaUID, state, -1);
  return state;
}

bool TFaction::HasStructuresInRegions(const TIntList&) const {
  TOLK_NOT_BUILT("TFaction.HasStructuresInRegions");
  return false;
}

bool TFaction::IsHomeTradeArea(const TArea* area) const {
  return CapitalRegionUID >= 0 && HomeTradeArea && area && HomeTradeArea->Area == area;
}

}  // namespace tolk
