// The start-of-turn structure production step: every faction's capital, trade areas, and its structures' production and upkeep area by area.
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/log.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/trade_entries.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_defs.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The faction's capital (it needs a city) and its home trade area, kept on the faction.
void FindCapital(TFaction& faction) {
  int32_t coeff = 0;
  TRegion* capital = faction.FindCapitalRegion(coeff, true, false);
  faction.CapitalRegionUID = capital ? capital->UID : -1;
  faction.HomeTradeArea = capital ? capital->GetTradeAreaInfo() : nullptr;
  if (capital)
    TEcoResources::EcoLog({"Capital for ", faction.UID, faction.GetFactionName(), ":", capital->UID, capital->GetName()},
                          false, LogReporting);
}

// Runs the faction's structures area by area. The production of each area
// joins the production entries, and a copy of it the turn's production.
void ProduceFactionStructures(TFaction& faction, TEcoModule& module) {
  faction.ProductionEntries->Clear();
  faction.TurnProduction->Clear();
  const TTradeAreaInfo* home = nullptr;
  TEcoResources area;
  for (int32_t i = 0; i < module.Count(); ++i) {
    const TTradeAreaInfo* tradeArea = module.Get(i);
    if (!tradeArea) continue;
    const int32_t state = faction.GetTradeAreaState(tradeArea->AreaUID);
    if (state == -1) continue;
    if (state == 0) {
      TEcoResources::EcoLog({"Trade Area", tradeArea->AreaUID, tradeArea->Name, "without any CP, ignored."}, false,
                            LogReporting);
      continue;
    }
    faction.ProduceStructures(area, tradeArea->AreaUID, true);
    faction.ProductionEntries->AddFrom(area, true);
    faction.TurnProduction->AddFrom(area, true);
    if (faction.IsHomeTradeArea(tradeArea->Area)) home = tradeArea;
  }
  if (home) {
    faction.AddStockToProduction(true);
    TEcoResources::EcoLog({"Adding all factions stocks to Area", home->AreaUID, home->Name, "transactions."}, false,
                          LogReporting);
  }
  if (faction.CapitalRegionUID >= 0) faction.UpdateTradeEntries(true, true, false);
}

}  // namespace

bool THost::CheckStructureProductions() {
  try {
    if (rulEconomyMode != 2) return true;
    HostLog({"Starting CheckStructureProductions"}, false, LogReporting);
    TEcoModule* module = GameEcoModule();
    TFactions* factions = Sim ? Sim->Factions : nullptr;
    if (module && factions)
      for (int32_t i = 0; i < factions->Count(); ++i) {
        TFaction* faction = factions->GetFaction(i);
        if (!faction || faction->GetFactionKind() == 3) continue;
        FindCapital(*faction);
        if (!faction->InitTradeAreas())
          throw std::runtime_error(std::to_string(faction->UID) + " " + faction->GetFactionName() +
                                   " CalcAllTradeAlgorithms");
        ProduceFactionStructures(*faction, *module);
      }
    HostLog({"Ending CheckStructureProductions"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckStructureProductions", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

}  // namespace tolk
