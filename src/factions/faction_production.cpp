// A faction's structure production: its economic base, which structures work and pay their inputs, what they turn out, and the inputs and outputs of its production sites.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/keyed_lists.h"
#include "core/random.h"
#include "core/rounding.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/game_links.h"
#include "factions/trade_entries.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/structure.h"

namespace tolk {

namespace {

// What a faction's kind adds to its economic base.
constexpr int32_t EcoBaseKind0 = 100;
constexpr int32_t EcoBaseKind1 = 50;
// A city counts its level above this.
constexpr int32_t EcoBaseCityOffset = 2;

// What one structure adds to the economic base.
int32_t EcoBaseOf(const TStructure& structure) {
  if (structure.IsCity()) return structure.Level - EcoBaseCityOffset;
  const TStrucDef* def = structure.GetDef();
  if (!def) return 0;
  int32_t divisor = 0;
  if (structure.IsSubKind3()) divisor = 3;
  else if (structure.IsSubKind2()) divisor = 4;
  else if (structure.IsSubKind1()) divisor = 5;
  if (divisor == 0) return 0;
  return RoundHalfEven(static_cast<double>(def->VPGainOnStcBuilt) / divisor) * structure.Level;
}

// The regions of an area, one flag per region UID; every region when the
// area UID is -1 (or names no area).
class RegionFilter {
 public:
  explicit RegionFilter(int32_t areaUID) {
    if (areaUID < 0 || !Areas) return;
    const TArea* area = Areas->GetByUID(areaUID);
    if (!area) return;
    all_ = false;
    for (int32_t i = 0; i < area->Count(); ++i) {
      const int32_t region = area->Get(i);
      if (region < 0) continue;
      if (static_cast<size_t>(region) >= in_.size()) in_.resize(static_cast<size_t>(region) + 1, 0);
      in_[static_cast<size_t>(region)] = 1;
    }
  }
  bool Holds(int32_t regionUID) const {
    return all_ || (regionUID >= 0 && static_cast<size_t>(regionUID) < in_.size() && in_[static_cast<size_t>(regionUID)]);
  }

 private:
  bool all_ = true;
  std::vector<uint8_t> in_;
};

// The state of the faction in the trade area of the record's region; -1
// when the region lies in no trade area.
int32_t TradeStateOf(const TFaction& faction, const TRegion& record) {
  const TTradeAreaInfo* tradeArea = record.GetTradeAreaInfo();
  return tradeArea ? faction.GetTradeAreaState(tradeArea->AreaUID) : -1;
}

bool CanTradeFrom(const TFaction& faction, const TRegion& record) {
  const int32_t state = TradeStateOf(faction, record);
  return state != -1 && state != 0;
}

// Adds the structure's outputs of the turn to the entries: to the entry of
// the merchandise and area whoever owns it, else to a new one of the faction.
void AddOutputs(TFaction& faction, TRegion& record, TStructure& structure, TEcoResources& entries, int32_t areaUID) {
  const TDoubleList outputs = structure.GetOutputs();
  const TEcoModule* module = GameEcoModule();
  const TMerchandises* merchandises = GameMerchandises();
  for (int32_t i = 0; i < outputs.Count(); ++i) {
    const int32_t merchandise = outputs.Keys().Get(i), amount = outputs.Values().Get(i);
    if (HostIsHosting()) {
      const TMerchandise* def = merchandises && merchandise >= 0 && merchandise < merchandises->Count()
                                    ? static_cast<const TMerchandise*>(merchandises->TUIDObjectList::Get(merchandise))
                                    : nullptr;
      TEcoResources::EcoLog({"Production:", record.UID, record.GetName(), structure.Name, "Resource type:",
                             def ? def->Name : std::string(), "Qte:", amount},
                            false, LogReporting);
    }
    if (TEcoResourceInfos* entry = entries.Find(merchandise, areaUID, -1)) {
      // 64 bits: a quantity at the top of the range stays there.
      entry->Quantity = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(entry->Quantity) + amount, INT32_MAX));
      continue;
    }
    auto entry = std::make_unique<TEcoResourceInfos>();
    entry->Merchandise = merchandise;
    entry->Quantity = amount;
    entry->Price = module ? module->GetMerchandisePrice(merchandise) : 0;
    entry->AreaUID = areaUID;
    entry->OwnerUID = faction.UID;
    entries.Add(std::move(entry));
  }
}

void LogStop(const TRegion& record, const TStructure& structure, const char* text) {
  TEcoResources::EcoLog({"Region", record.UID, record.GetName(), structure.Name, text}, false, LogReporting);
}

}  // namespace

int32_t TFaction::GetEcoBase() {
  // 64 bits: a map full of large structures never wraps the sum.
  int64_t base = 0;
  // A record without structures adds nothing: the records holding some, in list order, give the same sum without
  // the others being read. Working out a structure's share changes no record, so the kept list is gone through as
  // it is.
  if (Regions)
    for (const TStructureRecords::TPlace& place : TStructureRecords::Of(*Regions)) {
      const TStructures& structures = place.Record->Structures;
      for (int32_t s = 0; s < structures.Count(); ++s)
        if (const TStructure* structure = structures.Get(s)) base += EcoBaseOf(*structure);
    }
  const int32_t kind = GetFactionKind();
  if (kind == 0) base += EcoBaseKind0;
  else if (kind == 1) base += EcoBaseKind1;
  return static_cast<int32_t>(std::clamp<int64_t>(base, INT32_MIN, INT32_MAX));
}


void TFaction::ProduceStructures(TEcoResources& entries, int32_t areaUID, bool clear) {
  if (clear) entries.Clear();
  if (!Regions) return;
  const RegionFilter filter(areaUID);
  TRegionCmns* commons = map_links::GameRegionCommons();
  std::vector<TStructure*> candidates;
  for (int32_t r = 0; r < Regions->Count(); ++r) {
    TRegion* record = Regions->Get(r);
    if (!record || !record->HasStructures() || !filter.Holds(record->UID)) continue;
    for (int32_t s = 0; s < record->Structures.Count(); ++s) record->Structures.Get(s)->InputsPaid = 0;
    if (record->IsBesieged()) {
      TEcoResources::EcoLog({"Region", record->UID, record->GetName(), "besieged, no structure upkeep&production."},
                            false, LogReporting);
      continue;
    }
    const bool nearCP = record->IsNearCollectionPoint(false);
    const bool isolated = !CanTradeFrom(*this, *record);
    TRegionCmn* common = commons ? commons->Get(record->UID) : nullptr;
    for (int32_t s = 0; s < record->Structures.Count(); ++s) {
      TStructure* structure = record->Structures.Get(s);
      if (!structure || !structure->IsActive()) continue;
      const TStrucDef* def = structure->GetDef();
      const bool always = def && def->IsAlwaysActive();
      const bool inputs = structure->HasInputs();
      const auto stop = [&](const char* text) {
        structure->SetActive(false);
        LogStop(*record, *structure, text);
      };
      const auto textMessage = [&](const char* title) {
        if (Events) Events->AddTextEvent(title, record->UID, 6, record->GetName(), structure->Name, "", "");
      };
      if (!always && inputs && structure->GetRegionEfficiency() == 0) {
        if (Events) Events->MakeOnStrikeProdSiteEvent(structure->Name, record->UID);
        stop("is now on strike.");
      } else if (isolated && !always && !structure->IsDepot() && inputs) {
        if (Events) Events->MakeIsolatedProdSiteEvent(structure->Name, record->UID);
        stop("is isolated Trade area deactivated.");
      } else if (!nearCP && !always && !structure->IsDepot() && inputs) {
        if (Events) Events->MakeNoCPForProdSiteEvent(structure->Name, record->UID);
        stop("not nearby a CP, deactivated.");
      } else if (TFaction* owner = commons ? commons->GetOwner(record->UID) : nullptr;
                 owner && !commons->IsUncolonized(record->UID) && !HasInvestmentRightIn(owner)) {
        textMessage("strStrucNoInvestmentRights");
        stop("no investment rights.");
      } else if (def && def->ResourceNeed != -1 && commons && commons->GetResourceLeft(record->UID, def->ResourceNeed) == 0) {
        textMessage("strStrucNoNaturalResource");
        stop("lack of natural ressource.");
      } else if (def && def->Peasants + def->Workers > 0 && common && common->Peasants + common->Workers == 0) {
        textMessage("strStrucNoWorker");
        stop("No population at all and some needed.");
      } else {
        candidates.push_back(structure);
      }
    }
  }

  const int32_t base = GetEcoBase();
  while (!candidates.empty()) {
    const size_t index = static_cast<size_t>(Dice(static_cast<int32_t>(candidates.size())) - 1);
    TStructure* structure = candidates[index];
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
    TRegion* record = structure->GetRegion();
    if (!record) continue;
    if (!structure->CanPayInputs()) {
      // A structure short of less than the economic base is kept working
      // with a grant of capital, at the price of inflation.
      ChangeResource(CapitalAssetUID, base);
      if (!structure->CanPayInputs()) {
        ChangeResource(CapitalAssetUID, -base);
        continue;
      }
      ChangeResource(InflationAssetUID, 1);
      if (Events) Events->AddTextEvent("strInflationForCapital", record->UID, 6, std::to_string(base), "", "", "");
    }
    const TStrucDef* def = structure->GetDef();
    if ((def && def->IsAlwaysActive()) || structure->IsDepot() || !structure->HasInputs()) {
      structure->InputsPaid = 1;
    } else if (structure->PayInputs()) {
      structure->InputsPaid = 1;
    } else {
      if (Events) Events->MakeNoUpkeepProdSiteEvent(structure->Name, record->UID, MissingAsset);
      TEcoResources::EcoLog({"Region", record->UID, record->GetName(), structure->Name,
                             "can't pay upkeep, deactivated, missing resource", MissingAsset},
                            false, LogReporting);
      structure->SetActive(false);
    }
    AddOutputs(*this, *record, *structure, entries, areaUID);
  }
}

void TFaction::GetStructuresProduction(TEcoResources& entries, int32_t areaUID, bool clear, bool all) {
  if (clear) entries.Clear();
  if (!Regions) return;
  const RegionFilter filter(areaUID);
  for (int32_t r = 0; r < Regions->Count(); ++r) {
    TRegion* record = Regions->Get(r);
    if (!record || !record->HasStructures() || !filter.Holds(record->UID)) continue;
    if (record->IsBesieged() || !record->IsNearCollectionPoint(false) || !CanTradeFrom(*this, *record)) continue;
    for (int32_t s = 0; s < record->Structures.Count(); ++s) {
      TStructure* structure = record->Structures.Get(s);
      if (!structure || !structure->IsActive()) continue;
      if (!all && !structure->IsInputsPaid()) continue;
      AddOutputs(*this, *record, *structure, entries, areaUID);
    }
  }
}

void TFaction::GetStructuresInputs(TDoubleList& list, int32_t areaUID) {
  list.Clear();
  if (!Regions) return;
  const RegionFilter filter(areaUID);
  for (int32_t r = 0; r < Regions->Count(); ++r) {
    TRegion* record = Regions->Get(r);
    if (!record || !record->HasStructures() || !filter.Holds(record->UID)) continue;
    if (record->IsBesieged() || !CanTradeFrom(*this, *record)) continue;
    const bool nearCP = record->IsNearCollectionPoint(false);
    for (int32_t s = 0; s < record->Structures.Count(); ++s) {
      TStructure* structure = record->Structures.Get(s);
      if (!structure || !structure->IsActive()) continue;
      const bool keyStructure = structure->IsCity() || structure->IsFort() || structure->IsHarbor();
      if (!nearCP && !keyStructure && !structure->IsDepot()) continue;
      if (!structure->HasInputs() || keyStructure || !structure->CanPayInputs()) continue;
      const TDoubleList& inputs = structure->Inputs;
      for (int32_t i = 0; i < inputs.Count(); ++i) list.SetValue(inputs.Keys().Get(i), inputs.Values().Get(i), true, true);
    }
  }
}

void TFaction::GetProdSitesEconomics(TDoubleList& inputs, TDoubleList& outputs, bool withStock, TDoubleList& net) {
  GetStructuresInputs(inputs, -1);
  TEcoResources work;
  GetStructuresProduction(work, -1, true, true);
  // One pair per merchandise: entries of the same merchandise in several
  // areas add up, so that no later sum reads only the first of them.
  outputs.Clear();
  for (const auto& entry : work) outputs.SetValue(entry->Merchandise, entry->Quantity, true, false);
  net.Clear();
  for (int32_t i = 0; i < outputs.Count(); ++i) net.SetValue(outputs.Keys().Get(i), outputs.Values().Get(i), true, false);
  for (int32_t i = 0; i < inputs.Count(); ++i) net.SetValue(inputs.Keys().Get(i), -inputs.Values().Get(i), true, false);
  if (withStock)
    for (int32_t i = 0; i < Resources.Count(); ++i) net.SetValue(Resources.Keys().Get(i), Resources.Values().Get(i), true, false);
}

}  // namespace tolk
