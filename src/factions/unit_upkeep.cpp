// A faction's manpower figures (conscript and officer decay and production), the upkeep of its units and the
// attrition a shortfall causes, its power usage and the refuelling of its ships.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/strings.h"
#include "core/rounding.h"
#include "factions/faction.h"
#include "factions/game_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The base of the faction's war state: at peace, in limited war, else in full war.
int32_t WarStateBase(const TFaction& faction, int32_t peace, int32_t limited, int32_t full) {
  if (faction.IsAtPeace()) return peace;
  if (faction.IsInLimitedWar()) return limited;
  return full;
}

double DecayPercent(TFaction& faction, int32_t modifierRow, int32_t stock, int32_t base) {
  const double morale = std::max(1, faction.GetMorale());
  return (faction.FM_GetFacModValue(modifierRow) + 100) / 100.0 * (100.0 / morale) *
         (static_cast<double>(base) * stock / 10000.0);
}

int32_t Production(TFaction& faction, int32_t modifierRow, int32_t base) {
  const double morale = std::max(1, faction.GetMorale());
  return RoundHalfEven((faction.FM_GetFacModValue(modifierRow) + 100) / 100.0 * (morale / 100.0) *
                       (static_cast<double>(base) * faction.GetManpowerBase() / 100000.0));
}

int32_t Loss(int32_t stock, double decayPercent) {
  return stock - RoundHalfEven(stock * (1.0 - decayPercent / 100.0));
}

// The upkeep's walk reads little of each object (a stack's list of units and its entrenchment, a unit's list of
// elements, an element's model and faction), but the objects lie apart on the heap and the walk mostly waited
// for each to be brought in, one after the other. The objects a few stacks further on are asked for ahead, in
// stages, each stage reading only what the one before it asked for: the head of the stack three steps ahead, the
// units of the one two steps ahead and the elements of the next one. Asking changes nothing.
[[gnu::always_inline]] inline void AskForBytes(const void* object, size_t last) {
  const char* bytes = static_cast<const char*>(object);
  __builtin_prefetch(bytes);
  if (last >= 64 - (reinterpret_cast<uintptr_t>(bytes) & 63)) __builtin_prefetch(bytes + last);
}

[[gnu::always_inline]] inline void AskForStacksAhead(const std::vector<std::unique_ptr<TGroup>>& stacks, size_t at) {
  if (at + 3 < stacks.size()) {
    const TGroup* stack = stacks[at + 3].get();
    // The list of units follows the table of virtual functions.
    AskForBytes(stack, 4 * sizeof(void*) - 1);
    AskForBytes(&stack->Entrenchment, 0);
  }
  if (at + 2 < stacks.size()) {
    const TGroup& stack = *stacks[at + 2];
    for (int32_t u = 0; u < stack.Count(); ++u) AskForBytes(stack.GetUnit(u), 4 * sizeof(void*) - 1);
  }
  if (at + 1 < stacks.size()) {
    const TGroup& stack = *stacks[at + 1];
    for (int32_t u = 0; u < stack.Count(); ++u) {
      const TUnit& unit = *stack.GetUnit(u);
      for (int32_t k = 0; k < unit.Count(); ++k) {
        const TSubUnit* element = unit.GetSubUnit(k);
        AskForBytes(&element->FactionUID, 0);
        AskForBytes(&element->ModelUID, 0);
      }
    }
  }
}

}  // namespace

double TFaction::GetConscriptDecay() {
  if (!rulUnitMaintainance) return 0;
  return DecayPercent(*this, 211, GetConscripts(),
                      WarStateBase(*this, milConscriptBasePeaceDecay, milConscriptBaseLimitedWarDecay,
                                   milConscriptBaseFullWarDecay));
}

double TFaction::GetOfficerDecay() {
  if (!rulUnitMaintainance) return 0;
  return DecayPercent(*this, 213, GetOfficers(),
                      WarStateBase(*this, milOfficerBasePeaceDecay, milOfficerBaseLimitedWarDecay,
                                   milOfficerBaseFullWarDecay));
}

int32_t TFaction::GetConscriptLoss() {
  if (!rulUnitMaintainance) return 0;
  return Loss(GetConscripts(), GetConscriptDecay());
}

int32_t TFaction::GetOfficerLoss() {
  if (!rulUnitMaintainance) return 0;
  return Loss(GetOfficers(), GetOfficerDecay());
}

int32_t TFaction::GetConscriptProduction() {
  if (!rulUnitMaintainance) return 0;
  return Production(*this, 210,
                    WarStateBase(*this, milConscriptBasePeaceProduction, milConscriptBaseLimitedWarProduction,
                                 milConscriptBaseFullWarProduction));
}

int32_t TFaction::GetOfficerProduction() {
  if (!rulUnitMaintainance) return 0;
  return Production(*this, 212,
                    WarStateBase(*this, milOfficerBasePeaceProduction, milOfficerBaseLimitedWarProduction,
                                 milOfficerBaseFullWarProduction));
}

// The recruitable population: the faction's population weighted by its
// control and loyalty, national regions (status 6), fully penetrated
// non-national ones (status 5) and colonial ones each taken at their share.
int32_t TFaction::GetManpowerBase() {
  double national = 0, nonNational = 0, colonial = 0;
  for (int32_t i = 0; i < Regions->Count(); ++i) {
    const TRegion* record = Regions->Get(i);
    const TRegionCmn* common = record ? record->GetCommon() : nullptr;
    if (!common || record->GetLoyalty() == 0 || record->Control == 0) continue;
    const double value = common->PopTotal * (record->GetLoyalty() / 100.0) * (record->Control / 100.0);
    if (record->ColStatus == 6)
      national += value;
    else if (record->ColStatus == 5)
      nonNational += value;
    else
      colonial += value;
  }
  return RoundHalfEven(national * popRecruitNationalBasePerc / 100.0 + nonNational * popRecruitNonNatBasePerc / 100.0 +
                       colonial * popRecruitColonialBasePerc / 100.0);
}

void TFaction::CalcUnitsUpkeep(int32_t& money, int32_t& materials, int32_t& conscripts, int32_t& officers) {
  money = materials = conscripts = officers = 0;
  if (!rulUnitMaintainance) return;
  // Single precision, as the sums have always been kept.
  float moneySum = 0, materialsSum = 0, conscriptsSum = 0, officersSum = 0;
  // An element's four terms before its stack's weight are made of its model's cost for the element's faction and of
  // this faction's modifiers of the model's family: the same for every element of one model and faction, and nothing
  // in the walk changes a cost, a modifier or the inflation. They are kept by model UID for the last model and
  // faction seen there, but only for a family inside the modifier table, whose reads write no line (any other
  // family's reads are logged, and so are asked again for each element).
  struct KeptTerms {
    const TModel* model = nullptr;
    int32_t factionUID = 0;
    bool known = false;
    double money = 0, materials = 0, conscripts = 0, officers = 0;
  };
  const int32_t modelCount = Models ? Models->Count() : 0;
  std::vector<KeptTerms> kept(static_cast<size_t>(std::max(0, modelCount)));
  for (size_t at = 0; at < stacks_.size(); ++at) {
    AskForStacksAhead(stacks_, at);
    const TGroup* stack = stacks_[at].get();
    const double share = std::max(10, 100 - stack->Entrenchment * milTrenchReductionUpkeep);
    for (int32_t i = 0; i < stack->Count(); ++i) {
      TUnit* unit = stack->GetUnit(i);
      for (int32_t k = 0; k < unit->Count(); ++k) {
        const TSubUnit* subUnit = unit->GetSubUnit(k);
        const TModel* model = subUnit->GetModel();
        if (!model) continue;
        const bool keepable = model->UID >= 0 && model->UID < modelCount && IsScopedSlot(model->Family);
        KeptTerms own;
        KeptTerms& terms = keepable ? kept[static_cast<size_t>(model->UID)] : own;
        if (!terms.known || terms.model != model || terms.factionUID != subUnit->FactionUID) {
          const TAssetsRec u = subUnit->GetCost();
          const auto factor = [&](int32_t row) {
            return (FM_GetFacModValue(row, model->Family) + 100) * static_cast<double>(milPercUnitUpkeep) / 10000.0;
          };
          terms.money = factor(214) * (u.Money + u.Capital);
          terms.materials = factor(215) * (static_cast<double>(u.Steel) + u.WarSupply + u.Coal + u.Goods +
                                           u.Minerals + u.Rare + u.Oil);
          terms.conscripts = factor(216) * u.Conscripts;
          terms.officers = factor(217) * u.Officers;
          terms.model = model;
          terms.factionUID = subUnit->FactionUID;
          terms.known = keepable;
        }
        const double weight = (share / 100.0) * model->UpkeepCoeff / 100.0;
        moneySum += static_cast<float>(terms.money * weight);
        materialsSum += static_cast<float>(terms.materials * weight);
        conscriptsSum += static_cast<float>(terms.conscripts * weight);
        officersSum += static_cast<float>(terms.officers * weight);
      }
    }
  }
  const auto finish = [](float sum) {
    return RoundHalfEven(static_cast<double>(sum) * milMilitaryUnitUpkeepGobalCoeffH / 100.0);
  };
  money = finish(moneySum);
  materials = finish(materialsSum);
  conscripts = finish(conscriptsSum);
  officers = finish(officersSum);
}

int32_t TFaction::ApplyUpkeepAttrition(int32_t cohesionLoss, int32_t hitLoss, double cohesionShare,
                                       double hitShare) {
  BuildUnitsList(5, -1);
  WriteLog({"Cohesion Coefficient ", cohesionShare, ", Magnitude", cohesionLoss}, LogReporting, ChannelHost);
  WriteLog({"Hit Coefficient ", hitShare, ", Magnitude", hitLoss}, LogReporting, ChannelHost);
  const int32_t count = static_cast<int32_t>(UnitsWorkList.size());
  int32_t reached = 0;
  for (int32_t number = 1; number <= count; ++number) {
    TUnit* unit = UnitsWorkList[number - 1];
    const double position = static_cast<double>(number) / count * 100.0;
    for (int32_t k = 0; k < unit->Count(); ++k) {
      reached = number;
      if (position > cohesionShare && position > hitShare) return reached;
      TSubUnit* subUnit = unit->GetSubUnit(k);
      if (position < cohesionShare && cohesionLoss != 0)
        subUnit->SetCohesion(std::max(1, subUnit->GetCohesion() - cohesionLoss));
      if (position < hitShare && hitLoss != 0) subUnit->SetHits(std::max(1, subUnit->Hits - hitLoss));
    }
  }
  return reached;
}

int32_t TFaction::GetAllPowerUsage(bool hosting) {
  if (rulPowerUsage == 0 || rulEconomyMode != 2 || GetFactionKind() == 3) return 0;
  double ships = 0;
  for (TGroup* stack : GroupsInPlace()) {
    if (stack->GetKind() != NavalKind) continue;
    const int32_t region = stack->StartSubSpace;
    const bool land = RegionDefs && RegionDefs->IsLandRegion(region);
    if (land || ConvoyBoxes.HasKey(region)) ships += stack->GetPowerMissing();
  }
  ships = std::nearbyint(2 * ships / 100.0);
  const double modifier = (FM_GetFacModValue(219) + 100) / 100.0;
  double rail = GetRailUsed() * std::max(modifier * 5.0 / 100.0, 0.0);
  for (int32_t i = 0; i < Regions->Count(); ++i) {
    const TRegion* record = Regions->Get(i);
    const TRegionCmn* common = record ? record->GetCommon() : nullptr;
    if (!common || common->Owner != this || (common->TransportLvl != 3 && common->TransportLvl != 4)) continue;
    const double share = common->TransportLvl == 3 ? 50 : 90;
    rail += (common->Development + 25) / 100.0 * (share / 100.0 * (record->Control / 100.0)) * modifier;
  }
  double total = ships + rail;
  if (AILevel == 2)
    total = std::nearbyint(total * 75 / 100);
  else if (AILevel == 3)
    total = std::nearbyint(total * 50 / 100);
  else if (AILevel > 3)
    total = std::nearbyint(total * 33 / 100);
  if (hosting) {
    char shipsText[32];
    std::snprintf(shipsText, sizeof shipsText, "%.1f", ships);
    WriteLog({"GetAllPowerUsage", "UnitsPowerUsage", GetFactionName(), shipsText}, LogReporting, ChannelHost);
    WriteLog({"GetAllPowerUsage information for", GetFactionName(), "Ships Refueling Needs:", TwoDecimals(ships),
              "Railroads Transport and network Total:", TwoDecimals(rail), "Total:", TwoDecimals(total)},
             LogReporting, ChannelHost);
  }
  return RoundHalfEven(total);
}

// The same stacks whose refuel needs the power usage counts: a port is any land region, and at sea the
// faction's convoy boxes, where its tankers wait.
void TFaction::RefuelShips() {
  for (TGroup* stack : GroupsInPlace()) {
    if (stack->GetKind() != NavalKind) continue;
    const int32_t region = stack->StartSubSpace;
    const bool land = RegionDefs && RegionDefs->IsLandRegion(region);
    if (land || ConvoyBoxes.HasKey(region)) stack->RefillPower();
  }
}

}  // namespace tolk
