// A faction's trade areas: metropolitan and adjacent areas, collection points, sea export and the state of each trade area.
#include <algorithm>
#include <exception>
#include <string>

#include "core/fields.h"
#include "core/log.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/game_links.h"
#include "factions/trade_entries.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Areas are compared by address, not by UID, and a null area is never listed. That lets
// CalcTradeAreaStates pass an Area that may be null and simply get false.
bool AreaListed(const std::vector<TArea*>& areas, const TArea* area) {
  return area && std::find(areas.begin(), areas.end(), area) != areas.end();
}

using KeyedRegions = std::vector<std::pair<std::string, std::vector<int32_t>>>;

// Linear search by key text; the result indexes the list, or is -1. CollectionPoints and
// CollectionPointNeighbours hold their keys in the same order, so one index serves both.
int32_t KeyIndex(const KeyedRegions& list, const std::string& key) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].first == key) return static_cast<int32_t>(i);
  return -1;
}

// Gate for collection points, sea export and area states. Those methods clear their result before
// testing it, so a faction that fails here ends up with empty lists rather than old ones. The
// metropolitan and adjacent lists are built regardless.
bool AdvancedTrade(const TFaction& faction) {
  return rulEconomyMode == 2 && rulCommerceMode == 2 && faction.GetFactionKind() != 3;
}

}  // namespace

// Rebuilds all trade area data in dependency order: adjacency leaves out the metropolitan areas,
// sea export walks the collection points, and the states combine all four earlier results. Moving
// a step forward would make it read lists that are empty or out of date.
bool TFaction::InitTradeAreas() {
  std::string step;
  // The lambda writes to step by reference, and step is declared outside the try block, so the
  // handler can still name the calculation that threw.
  const auto label = [this, &step](const char* name) { step = IntToText(UID) + " " + GetFactionName() + name; };
  try {
    label(" CalcNationalTradeAreasMembership");
    CalcNationalTradeAreasMembership();
    label(" CalcNationalTradeAreasAdjMembership");
    CalcNationalTradeAreasAdjMembership();
    label(" CalcAllTradeAreasCollectionPoints");
    CalcAllTradeAreasCollectionPoints(true);
    label(" CalcTradeAreasWithSeaExport");
    CalcTradeAreasWithSeaExport();
    label(" CalcTradeAreaStates");
    CalcTradeAreaStates();
    return true;
  } catch (const std::exception& e) {
    // Nothing is rolled back here: lists finished before the exception keep their new contents,
    // and the caller learns of the failure only through the false result.
    WriteLog({"TFaction.UnSerialize", "Exception caught:", e.what(), "LogStep:", step}, LogError);
    return false;
  }
}

void TFaction::CalcNationalTradeAreasMembership() {
  MetropolitanAreas.clear();
  if (!RegionDefs) return;
  for (int32_t region : GetNationalRegions()) {
    if (region < 0 || region >= RegionDefs->Count()) continue;
    const TRegionDef* def = RegionDefs->Get(region);
    const TTradeAreaInfo* tradeArea = def ? def->TradeAreaInfo : nullptr;
    // Several national regions can lie in one trade area; the listed check keeps a single entry,
    // and a single log line, for each area.
    if (!tradeArea || !tradeArea->Area || AreaListed(MetropolitanAreas, tradeArea->Area)) continue;
    MetropolitanAreas.push_back(tradeArea->Area);
    TEcoResources::EcoLog({GetFactionName(), "Metropolitan area for", GetFactionName(), "is part of trade Area",
                           tradeArea->AreaUID, tradeArea->Name},
                          false, LogReporting);
  }
}

void TFaction::CalcNationalTradeAreasAdjMembership() {
  AdjacentTradeAreas.clear();
  if (!RegionDefs) return;
  for (int32_t region : GetNationalRegions()) {
    if (region < 0 || region >= RegionDefs->Count()) continue;
    const TRegionDef* def = RegionDefs->Get(region);
    const TTradeAreaInfo* tradeArea = def ? def->TradeAreaInfo : nullptr;
    if (!tradeArea) continue;
    for (TArea* adjacent : tradeArea->AdjacentAreas) {
      // Skipping metropolitan areas keeps the two lists disjoint, which holds only if
      // CalcNationalTradeAreasMembership has run first. Two regions may also name the same
      // neighbour, hence the second check.
      if (!adjacent || AreaListed(MetropolitanAreas, adjacent) || AreaListed(AdjacentTradeAreas, adjacent)) continue;
      AdjacentTradeAreas.push_back(adjacent);
      TEcoResources::EcoLog({GetFactionName(), "Metropolitan area for", GetFactionName(), "is adjacent to trade Area",
                             adjacent->UID, adjacent->Name},
                            false, LogReporting);
    }
  }
}

// Stops at the first region with structures; an empty list or a missing region table gives false.
bool TFaction::HasStructuresInRegions(const TIntList& regions) const {
  if (!Regions) return false;
  for (int32_t region : regions)
    if (const TRegion* record = Regions->Fetch(region, false); record && record->HasStructures()) return true;
  return false;
}

// Looks only at trade areas where the faction has structures, and files their collection points
// under the area UID as text. Without withNeighbours each area still gets a neighbour entry, left
// empty, so that both lists keep the same indexes.
void TFaction::CalcAllTradeAreasCollectionPoints(bool withNeighbours) {
  CollectionPoints.clear();
  CollectionPointNeighbours.clear();
  const TEcoModule* module = GameEcoModule();
  if (!AdvancedTrade(*this) || !module || !Regions) return;
  for (int32_t t = 0; t < module->Count(); ++t) {
    const TTradeAreaInfo* tradeArea = module->Get(t);
    if (!tradeArea || !tradeArea->Area || !HasStructuresInRegions(*tradeArea->Area)) continue;
    const std::string key = IntToText(tradeArea->AreaUID);
    for (int32_t region : *tradeArea->Area) {
      const TRegion* record = Regions->Fetch(region, false);
      if (!record || !record->IsCollectionPoint(true)) continue;
      const int32_t points = KeyIndex(CollectionPoints, key);
      const int32_t neighbours = KeyIndex(CollectionPointNeighbours, key);
      // Both lists grow together, so a key must have the same index in each, or -1 in both. If
      // they differ, the rest of this area is dropped, because appending would attach neighbours
      // to the wrong area.
      if (points != neighbours) {
        WriteLog({"TFaction.CalcAllTradeAreasCollectionPoints", "Erroneous logic, in trade area", tradeArea->AreaUID,
                  tradeArea->Name},
                 LogError);
        break;
      }
      std::vector<int32_t> linked;
      if (withNeighbours && RegionDefs && region >= 0 && region < RegionDefs->Count()) {
        if (const TRegionDef* def = RegionDefs->Get(region)) {
          for (const auto& link : def->Links) {
            if (!Regions->Fetch(link->RegionUID, true)) continue;
            linked.push_back(link->RegionUID);
          }
        }
      }
      // The first point of an area creates both entries and later points extend them. With points
      // 12 and 30 linked to {11, 13} and {13, 31}, the area holds {12, 30} and {11, 13, 13, 31}:
      // repeats stay, and the neighbours are not separated by point.
      if (points < 0) {
        CollectionPoints.emplace_back(key, std::vector<int32_t>{region});
        CollectionPointNeighbours.emplace_back(key, std::move(linked));
      } else {
        CollectionPoints[static_cast<size_t>(points)].second.push_back(region);
        auto& list = CollectionPointNeighbours[static_cast<size_t>(neighbours)].second;
        list.insert(list.end(), linked.begin(), linked.end());
      }
    }
  }
}

void TFaction::CalcTradeAreasWithSeaExport() {
  SeaExportAreas.Clear();
  const TEcoModule* module = GameEcoModule();
  if (!AdvancedTrade(*this) || !module || !Regions) return;
  // The faction's own Sim comes first, then the global one. With neither, the harbour lookup below
  // is skipped and only the region's flags can qualify a point.
  const TRegionCmns* commons = Sim ? Sim->RegionCmns.get() : (GameSim() ? GameSim()->RegionCmns.get() : nullptr);
  for (int32_t t = 0; t < module->Count(); ++t) {
    const TTradeAreaInfo* tradeArea = module->Get(t);
    if (!tradeArea) continue;
    const int32_t index = KeyIndex(CollectionPoints, IntToText(tradeArea->AreaUID));
    if (index < 0) continue;
    for (int32_t point : CollectionPoints[static_cast<size_t>(index)].second) {
      const TRegion* record = Regions->Fetch(point, false);
      if (!record) continue;
      bool qualifies = !record->HarborOperating && !record->NoWaterAccess;
      if (!qualifies && commons) {
        const TStructure* harbour = commons->GetHarbor(point);
        qualifies = harbour && harbour->Faction && HasInvestmentRightIn(harbour->Faction);
      }
      if (!qualifies) continue;
      bool ships = false;
      for (int32_t box : tradeArea->ConvoyBoxRegions) {
        const TRegion* boxRecord = Regions->Fetch(box, true);
        if (boxRecord && boxRecord->GetCommerceShipsNb(false) > 0) {
          ships = true;
          break;
        }
      }
      // Sea export needs both a qualifying collection point and commerce ships in at least one
      // convoy box region of the area.
      if (ships && !SeaExportAreas.Contains(tradeArea->AreaUID, false)) SeaExportAreas.Add(tradeArea->AreaUID);
      // One qualifying point settles the area even when no ships were found: the ship test depends
      // on the area's convoy boxes, not on the point, so another point would give the same answer.
      break;
    }
  }
}

void TFaction::CalcTradeAreaStates() {
  TradeAreaStates.Clear();
  const TEcoModule* module = GameEcoModule();
  if (!AdvancedTrade(*this) || !module) return;
  // Indexed by state, so the order of the texts must match the numbers assigned below.
  static const char* const Texts[] = {"Unlinked", "Not adj to Met and Land Locked", "Not adj to Met, but Sea Export",
                                      "Is Met or Adj to Met, only Land Export",
                                      "Is Met or Adj to Met Land + Sea Export"};
  for (int32_t t = 0; t < module->Count(); ++t) {
    const TTradeAreaInfo* tradeArea = module->Get(t);
    if (!tradeArea) continue;
    const bool member = AreaListed(MetropolitanAreas, tradeArea->Area) || AreaListed(AdjacentTradeAreas, tradeArea->Area);
    const bool points = KeyIndex(CollectionPoints, IntToText(tradeArea->AreaUID)) >= 0;
    const bool sea = SeaExportAreas.Contains(tradeArea->AreaUID, false);
    int32_t state = -1;
    // Sea is tested before points because an area with sea export also has a collection point; the
    // other order would turn 4 into 3 and 2 into 1. An adjacent area with a point but no ships
    // gets 3, and gets 4 once ships are present.
    if (member && sea) state = 4;
    else if (member && points) state = 3;
    else if (!member && sea) state = 2;
    else if (!member && points) state = 1;
    else if (tradeArea->Area && HasStructuresInRegions(*tradeArea->Area)) state = 0;
    // Areas without structures or collection points are not stored, and GetTradeAreaState then
    // answers -1 for them.
    if (state < 0) continue;
    TradeAreaStates.Add(tradeArea->AreaUID, state);
    if (HostIsHosting()) TEcoResources::EcoLog({tradeArea->Name, Texts[state]}, false, LogReporting);
  }
}

int32_t TFaction::GetTradeAreaState(int32_t areaUID) const {
  int32_t state = -1;
  TradeAreaStates.TryGetValue(areaUID, state, -1);
  return state;
}

// Without a capital no area counts as home, even if HomeTradeArea is still set.
bool TFaction::IsHomeTradeArea(const TArea* area) const {
  return CapitalRegionUID >= 0 && HomeTradeArea && area && HomeTradeArea->Area == area;
}

}  // namespace tolk
