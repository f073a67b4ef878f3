// What the root game object asks of the weather, the diplomacy objects, the modules, the script engine, the factions' refresh rules and the display, until those are written.
#include "game/game_sim_links.h"

#include "core/not_built.h"
#include "map/region_common.h"

namespace tolk {

TWeather* CreateGameWeather(TGameSim*) {
  TOLK_NOT_BUILT("TWeather.Create");
  return nullptr;
}

void FreeGameWeather(TWeather* weather) {
  if (weather) TOLK_NOT_BUILT("TWeather.Destroy");
}

// Without a weather the block is written empty, so that the file keeps its
// shape and reads back.
void WeatherSerialize(TWeather*, TextLines& lines) {
  TOLK_NOT_BUILT("TWeather.Serialize");
  lines.push_back("{Weather Patterns}");
  lines.push_back("{/Weather Patterns}");
}

bool WeatherUnSerialize(TWeather*, const TextLines&) {
  TOLK_NOT_BUILT("TWeather.UnSerialize");
  return true;
}

void WeatherCalc(TWeather*, int32_t, bool alt) {
  if (alt)
    TOLK_NOT_BUILT("TWeather.CalcWeathersAlt");
  else
    TOLK_NOT_BUILT("TWeather.CalcWeathers");
}

bool WeatherIsNoGrowthTurn(TWeather*, int32_t, int32_t) {
  TOLK_NOT_BUILT("TWeather.IsNoGrowthTurn");
  return false;
}

std::string TreatiesText() {
  TOLK_NOT_BUILT("TTreatyMatrix.Serialize");
  return {};
}

void TreatiesFromText(std::string_view) { TOLK_NOT_BUILT("TTreatyMatrix.Unserialize"); }

void TreatiesClear() { TOLK_NOT_BUILT("TTreatyMatrix.Clear"); }

void TreatiesAddFaction(int32_t) { TOLK_NOT_BUILT("TTreatyMatrix.AddColumn"); }

std::string DiploObjectsText() {
  TOLK_NOT_BUILT("TDiploObjectList.Serialize");
  return {};
}

void DiploObjectsFromText(std::string_view) { TOLK_NOT_BUILT("TDiploObjectList.UnSerialize"); }

void DiploObjectsLookupOff() { TOLK_NOT_BUILT("TDiploObjectList.Lookup"); }

void DiploObjectsRebuildLookup() { TOLK_NOT_BUILT("TDiploObjectList.Lookup"); }

std::string EcoModuleListText() {
  TOLK_NOT_BUILT("TEcoModule.Serialize");
  return "NULL";
}

void EcoModuleListFromText(std::string_view) { TOLK_NOT_BUILT("TEcoModule.UnSerialize"); }

void RegionCommonsProduceSupply(TRegionCmns& commons) { commons.ProduceSupply(); }

void ColonialTribalRevoltBookkeeping() { TOLK_NOT_BUILT("TColonialModule.TribalRevolts"); }

bool ScriptLoad(TGameSim&, const std::string&) {
  TOLK_NOT_BUILT("TScriptEngine.LoadScript");
  return false;
}

int32_t ScriptParse(TGameSim&, const std::string&) {
  TOLK_NOT_BUILT("TScriptEngine.Parse");
  return 0;
}

void SaveCurrentGame(TGameSim&) { TOLK_NOT_BUILT("TGameSim.SaveGame"); }

void FactionUpdateRightsLists(TFaction&) { TOLK_NOT_BUILT("TFaction.UpdateRightsLists"); }
void FactionCalcPFLinks(TFaction&) { TOLK_NOT_BUILT("TFaction.CalcPFLinks"); }
void FactionInitTradeAreas(TFaction&) { TOLK_NOT_BUILT("TFaction.InitTradeAreas"); }
void FactionCalcPopMarketsDemand(TFaction&) { TOLK_NOT_BUILT("TFaction.CalcPopMarketsDemand"); }
void FactionCalcPopBuyAllMarkets(TFaction&) { TOLK_NOT_BUILT("TFaction.CalcPopBuyAllMarkets"); }
void FactionUpdateOverallBalance(TFaction&) { TOLK_NOT_BUILT("TFaction.UpdateOverallBalance"); }
void FactionStorePowerUsage(TFaction&) { TOLK_NOT_BUILT("TFaction.GetAllPowerUsage"); }
void FactionCalcAssetRecords(TFaction&) { TOLK_NOT_BUILT("TFaction.GetRegionsIncome"); }
void FactionAdjustFoWByAbilities(TFaction&) { TOLK_NOT_BUILT("TFaction.AdjustFoWByAbilities"); }
void FactionStoreStrongestEnemy(TFaction&) { TOLK_NOT_BUILT("TFaction.FindStrongestEnemy"); }
void FactionCalcSOIRegionValues(TFaction&) { TOLK_NOT_BUILT("TFaction.CalcSOIRegionValues"); }

void FrontEndRebuildBorders() { TOLK_NOT_BUILT("TFrontEnd.RebuildBorders"); }

void RemoveRuntimeWidgets() { TOLK_NOT_BUILT("TTlkComponentManager.RemoveRuntimeWidgets"); }

}  // namespace tolk
