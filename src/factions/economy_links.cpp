// The calls of the production, balance and resource-level rules into collaborators; each one not written yet is marked until it is wired.
#include "factions/economy_links.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/assets.h"
#include "core/keyed_lists.h"
#include "core/not_built.h"
#include "definitions/merchandise.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "forces/unit.h"
#include "map/structure.h"

namespace tolk::economy_links {

namespace {

const TEconomyLinkOverrides* Overrides = nullptr;

// Taking a pointer to member lets one helper serve hooks of different signatures. The result is
// nullptr when no table is set and also when the table leaves that one hook empty, so a test can
// fill in a single hook and the other calls still reach the real code.
template <typename Hook>
const Hook* EconomyStandIn(Hook TEconomyLinkOverrides::*member) {
  if (!Overrides || !(Overrides->*member)) return nullptr;
  return &(Overrides->*member);
}

}  // namespace

void SetEconomyLinkOverrides(const TEconomyLinkOverrides* overrides) { Overrides = overrides; }

int32_t NationalPurchasesValue(TFaction& faction, int32_t productKind) {
  if (const auto* hook = EconomyStandIn(&TEconomyLinkOverrides::NationalPurchasesValue)) return (*hook)(faction, productKind);
  // The faction reports contents and values together for all three kinds; the contents are only
  // received because the call needs somewhere to put them.
  int32_t content[3] = {}, value[3] = {};
  faction.GetNationalPurchasesInfo(content[0], content[1], content[2], value[0], value[1], value[2]);
  return productKind >= 0 && productKind < 3 ? value[productKind] : 0;
}

int32_t ColonialPurchasesValue(TFaction& faction, int32_t productKind) {
  if (const auto* hook = EconomyStandIn(&TEconomyLinkOverrides::ColonialPurchasesValue)) return (*hook)(faction, productKind);
  int32_t value[3] = {};
  faction.GetColonialPurchasesValue(value[0], value[1], value[2]);
  return productKind >= 0 && productKind < 3 ? value[productKind] : 0;
}

void PopTaxYields(TFaction& faction, int32_t& census, int32_t& income) {
  census = 0;
  income = 0;
  if (const auto* hook = EconomyStandIn(&TEconomyLinkOverrides::PopTaxYields)) return (*hook)(faction, census, income);
  // The argument order differs between the pairs: national comes first for the census, colonial
  // first for the income. Keep the names and positions together when changing this call.
  int32_t censusNational = 0, censusColonial = 0, incomeColonial = 0, incomeNational = 0;
  faction.GetPopTaxYields(censusNational, censusColonial, incomeColonial, incomeNational);
  // The sum is taken in 64 bits and then limited, since two large yields can pass the 32-bit
  // range: 2,000,000,000 + 500,000,000 gives 2,147,483,647 rather than a signed overflow.
  census = static_cast<int32_t>(std::clamp<int64_t>(int64_t{censusNational} + censusColonial, INT32_MIN, INT32_MAX));
  income = static_cast<int32_t>(std::clamp<int64_t>(int64_t{incomeNational} + incomeColonial, INT32_MIN, INT32_MAX));
}

int32_t MaritimeTaxYield(TFaction& faction) {
  if (const auto* hook = EconomyStandIn(&TEconomyLinkOverrides::MaritimeTaxYield)) return (*hook)(faction);
  return faction.GetMaritimeTaxYield();
}

TUnitsUpkeep UnitsUpkeep(TFaction& faction) {
  if (const auto* hook = EconomyStandIn(&TEconomyLinkOverrides::UnitsUpkeep)) return (*hook)(faction);
  TUnitsUpkeep upkeep;
  faction.CalcUnitsUpkeep(upkeep.Money, upkeep.Goods, upkeep.Conscripts, upkeep.Officers);
  return upkeep;
}

int32_t ColonialMoneyCost(TFaction& faction) {
  if (const auto* hook = EconomyStandIn(&TEconomyLinkOverrides::ColonialMoneyCost)) return (*hook)(faction);
  const TColonialModule* module = GameColonialModule();
  // Without a colonial module there is nothing to ask, and the cost is 0.
  return module ? module->GetColonialMoneyCost(faction, -1) : 0;
}

// Nothing here clears out, so a caller can pass the same list for several kinds and gather their
// costs together; it must start from an empty list if it wants one kind alone.
void OrderedCosts(TFaction& faction, OrderedCost kind, TDoubleList& out) {
  if (const auto* hook = EconomyStandIn(&TEconomyLinkOverrides::OrderedCosts)) return (*hook)(faction, kind, out);
  switch (kind) {
    case OrderedCost::Actors: {
      // The call fills these counts as well as the cost, but only the cost is passed on.
      std::array<int32_t, 8> unitTypeCounts{};
      TAssetsRec cost;
      faction.GetRequestedActorsCosts(unitTypeCounts, cost);
      AssetsRecToList(cost, out, false);
      break;
    }
    case OrderedCost::UnitBuilds: {
      for (const TUnit* unit : faction.GetUnitsBeingBuiltList()) {
        // A fresh record for each unit keeps the cost of one from carrying over into the next.
        TAssetsRec cost;
        faction.GetUnitDefCost(unit->UnitType, cost);
        AssetsRecToList(cost, out, false);
      }
      break;
    }
    case OrderedCost::StructureBuilds: {
      std::vector<TStructure*> structures;
      faction.ListNotStartedStructures(structures);
      for (const TStructure* structure : structures) {
        TAssetsRec cost;
        faction.GetStructureCost(structure->DefUID, structure->GetRegionUID(), cost, false);
        AssetsRecToList(cost, out, false);
      }
      break;
    }
    case OrderedCost::Upgrades: {
      std::vector<TStructure*> structures;
      faction.ListUpgradeRequests(structures);
      for (const TStructure* structure : structures) {
        // Only orders 1 and 2 have a cost to look up. The plain else below relies on this line:
        // past it, an order that is not 1 must be 2.
        if (structure->UpgradeOrder != 1 && structure->UpgradeOrder != 2) continue;
        TDoubleList cost;
        if (structure->UpgradeOrder == 1)
          faction.GetUpgrade1Cost(structure->DefUID, cost);
        else
          faction.GetUpgrade2Cost(structure->DefUID, cost);
        // Entries of zero or less are left out, so an upgrade cost can't lower what out already
        // holds.
        for (int32_t i = 0; i < cost.Count(); ++i)
          if (cost.Values().Get(i) > 0) out.SetValue(cost.Keys().Get(i), cost.Values().Get(i), true, true);
      }
      break;
    }
    case OrderedCost::Research: {
      TAssetsRec cost;
      faction.GetResearchCosts(cost);
      AssetsRecToList(cost, out, false);
      break;
    }
    case OrderedCost::Decisions: {
      TDoubleList costs;
      faction.GetRgnDecisionCostsThisTurn(costs);
      for (int32_t i = 0; i < costs.Count(); ++i) out.SetValue(costs.Keys().Get(i), costs.Values().Get(i), true, true);
      break;
    }
  }
}

int32_t AllPowerUsage(TFaction& faction) {
  if (const auto* hook = EconomyStandIn(&TEconomyLinkOverrides::AllPowerUsage)) return (*hook)(faction);
  return faction.GetAllPowerUsage(false);
}

int32_t AverageContentment(TFaction& faction) {
  if (const auto* hook = EconomyStandIn(&TEconomyLinkOverrides::AverageContentment)) return (*hook)(faction);
  return faction.GetAvgContentment(true);
}

void TradeBalancePercents(int32_t& salePercent, int32_t& purchasePercent) {
  // Until the window chooses otherwise every entry counts in full.
  salePercent = 100;
  purchasePercent = 100;
  if (const auto* hook = EconomyStandIn(&TEconomyLinkOverrides::TradeBalancePercents))
    return (*hook)(salePercent, purchasePercent);
}

}  // namespace tolk::economy_links
