// The calls the regional supply stock rules make into the factions, the weather and the stacks.
#include "map/supply_stock_links.h"

#include "factions/faction.h"
#include "forces/group.h"
#include "hosting/weather.h"

namespace tolk::supply_stock_links {

namespace {

// While this is null, each call below goes to the game's own objects.
const TSupplyStockLinkOverrides* Overrides = nullptr;

// Gives a hook only when a table is installed and that entry is filled, so a test may replace one
// call and leave the others real. The member pointer lets one template serve hooks of different
// signatures.
template <typename Hook>
const Hook* SupplyStockLinksStandIn(Hook TSupplyStockLinkOverrides::*member) {
  if (!Overrides || !(Overrides->*member)) return nullptr;
  return &(Overrides->*member);
}

// The faction's capture-of-supply values, as its scorched-earth settings give them (all 0 until all five are set).
struct CaptureSupplyParams {
  int32_t supplyLoss = 0, pillage = 0, depotBurn = 0, fortBurn = 0, villageBurn = 0;
};

// The faction hands out all five values in one call; the functions below each keep the one they
// need.
CaptureSupplyParams CaptureSupplyParamsOf(const TFaction& faction) {
  CaptureSupplyParams p;
  faction.GetScorchEarthInfos(p.supplyLoss, p.pillage, p.depotBurn, p.fortBurn, p.villageBurn);
  return p;
}

}  // namespace

void SetSupplyStockLinkOverrides(const TSupplyStockLinkOverrides* overrides) { Overrides = overrides; }

int32_t FactionSupplyLossPercent(const TFaction& faction) {
  if (const auto* hook = SupplyStockLinksStandIn(&TSupplyStockLinkOverrides::FactionSupplyLossPercent)) return (*hook)(faction);
  return CaptureSupplyParamsOf(faction).supplyLoss;
}

int32_t FactionPillageChance(const TFaction& faction) {
  if (const auto* hook = SupplyStockLinksStandIn(&TSupplyStockLinkOverrides::FactionPillageChance)) return (*hook)(faction);
  return CaptureSupplyParamsOf(faction).pillage;
}

int32_t FactionModifier(const TFaction& faction, int32_t row) {
  if (const auto* hook = SupplyStockLinksStandIn(&TSupplyStockLinkOverrides::FactionModifier)) return (*hook)(faction, row);
  // The -1 asks for the value without scope.
  return faction.FM_GetFacModValue(row, -1);
}

int32_t RegionHarshness(int32_t regionUID) {
  if (const auto* hook = SupplyStockLinksStandIn(&TSupplyStockLinkOverrides::RegionHarshness)) return (*hook)(regionUID);
  const TWeather* weather = GameWeather();
  // A game without weather counts as fair, which is 0.
  return weather ? weather->GetRegionHarshness(regionUID) : 0;
}

int32_t StackEvasionValue(const TGroup& group) {
  if (const auto* hook = SupplyStockLinksStandIn(&TSupplyStockLinkOverrides::StackEvasionValue)) return (*hook)(group);
  return group.GetEvasionValue();
}

}  // namespace tolk::supply_stock_links
