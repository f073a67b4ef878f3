// The calls the regions' production and supply rules make into the factions, the weather and the region queries; each one not written yet is marked until it is wired.
#include "map/production_links.h"


#include "core/keyed_lists.h"
#include "diplomacy/diplomacy_links.h"
#include "factions/faction.h"
#include "hosting/weather.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk::production_links {

namespace {

// Shared by every function below and null until a table is installed, in which case each call
// takes its normal path. It is a borrowed pointer: nothing here copies or frees the table.
const TProductionLinkOverrides* Overrides = nullptr;

// Taking a pointer to member lets one helper serve hooks of every signature. It returns the
// address of the hook inside the table, not a copy, so the result is good only while that table
// lives.
template <typename Hook>
const Hook* ProductionLinksStandIn(Hook TProductionLinkOverrides::*member) {
  // A table may fill only some of its hooks: an empty std::function tests false, and that call
  // goes on to the game's own answer. Invoking an empty one would throw std::bad_function_call.
  if (!Overrides || !(Overrides->*member)) return nullptr;
  return &(Overrides->*member);
}

}  // namespace

// Only the address is stored, and each call reads the table afresh, so a hook changed in the
// installed table counts from the next call on.
void SetProductionLinkOverrides(const TProductionLinkOverrides* overrides) { Overrides = overrides; }

int32_t FactionAILevel(const TFaction& faction) {
  if (const auto* hook = ProductionLinksStandIn(&TProductionLinkOverrides::FactionAILevel)) return (*hook)(faction);
  return faction.AILevel;
}

int32_t FactionMoraleEfficiency(const TFaction& faction) {
  if (const auto* hook = ProductionLinksStandIn(&TProductionLinkOverrides::FactionMoraleEfficiency)) return (*hook)(faction);
  // Reading the morale may move a legacy amount into the stock, as every reader of the asset does.
  return const_cast<TFaction&>(faction).GetMoraleEfficiency();
}

int32_t FactionBlockadeEfficiency(const TFaction& faction) {
  if (const auto* hook = ProductionLinksStandIn(&TProductionLinkOverrides::FactionBlockadeEfficiency)) return (*hook)(faction);
  return faction.GetBlockadeProductionPerc();
}

int32_t FactionCapitalRegionUID(const TFaction& faction) {
  if (const auto* hook = ProductionLinksStandIn(&TProductionLinkOverrides::FactionCapitalRegionUID)) return (*hook)(faction);
  return faction.CapitalRegionUID;
}

bool FactionHasInvestmentRightIn(const TFaction& faction, const TFaction& owner) {
  if (const auto* hook = ProductionLinksStandIn(&TProductionLinkOverrides::FactionHasInvestmentRightIn)) return (*hook)(faction, owner);
  return faction.HasInvestmentRightIn(&owner);
}

// The level picks a modifier row and a coefficient from the settings. The faction's modifier
// replaces that coefficient and is not added to it: at level 2, a value of 40 in row 170 gives 40,
// and a value of 0 gives trsProdCoeffRoad.
int32_t FactionTransportProdCoeff(const TFaction& faction, int32_t transportLevel) {
  if (const auto* hook = ProductionLinksStandIn(&TProductionLinkOverrides::FactionTransportProdCoeff))
    return (*hook)(faction, transportLevel);
  int32_t row = 0, fallback = 0;
  switch (transportLevel) {
    case 0: row = 168; fallback = trsProdCoeffNone; break;
    case 1: row = 169; fallback = trsProdCoeffTrack; break;
    case 2: row = 170; fallback = trsProdCoeffRoad; break;
    case 3: row = 172; fallback = trsProdCoeffRailRoad; break;
    case 4: row = 173; fallback = trsProdCoeffDRailRoad; break;
    // The rows do not follow the levels: level 5 has row 171, between those of levels 2 and 3.
    // Computing the row as 168 + level would give level 3 the row of level 5.
    case 5: row = 171; fallback = trsProdCoeffMajorRoad; break;
    // An unknown level yields 0 at once, without asking the faction for a modifier.
    default: return 0;
  }
  const int32_t modified = faction.FM_GetFacModValue(row);
  // Zero stands for no modifier, so a modifier can't bring the coefficient down to 0; a negative
  // one is returned as it is.
  return modified != 0 ? modified : fallback;
}

int32_t RecordAlliedControl(const TRegion& record) {
  if (const auto* hook = ProductionLinksStandIn(&TProductionLinkOverrides::RecordAlliedControl)) return (*hook)(record);
  return record.GetAlliedControl();
}

int32_t RegionWeatherCode(int32_t regionUID) {
  if (const auto* hook = ProductionLinksStandIn(&TProductionLinkOverrides::RegionWeatherCode)) return (*hook)(regionUID);
  const TWeather* weather = GameWeather();
  return weather ? weather->GetWeather(regionUID) : 0;
}

// All three arguments are int32_t, so the compiler won't notice a swapped faction and region.
TSubUnit* LeaderByAbilityInRegion(int32_t factionUID, int32_t regionUID, int32_t abilityKind) {
  if (const auto* hook = ProductionLinksStandIn(&TProductionLinkOverrides::LeaderByAbilityInRegion))
    return (*hook)(factionUID, regionUID, abilityKind);
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->GetLeaderByAbiInRegion(factionUID, regionUID, abilityKind) : nullptr;
}

TFaction* VPHolder(int32_t regionUID) {
  if (const auto* hook = ProductionLinksStandIn(&TProductionLinkOverrides::VPHolder)) return (*hook)(regionUID);
  // The commons are fetched at each call and not kept, so no pointer to them can go stale here.
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->GetVPHolder(regionUID) : nullptr;
}

int32_t FactionModifier(const TFaction& faction, int32_t row, int32_t slot) {
  if (const auto* hook = ProductionLinksStandIn(&TProductionLinkOverrides::FactionModifier)) return (*hook)(faction, row, slot);
  // Unlike in FactionTransportProdCoeff, a zero is returned as it is, with no fallback from the
  // settings.
  return faction.FM_GetFacModValue(row, slot);
}

int32_t FactionAdministrationRating(const TFaction& faction) {
  if (const auto* hook = ProductionLinksStandIn(&TProductionLinkOverrides::FactionAdministrationRating)) return (*hook)(faction);
  // The qualifier is needed: the bare name would find this very function and recurse without end.
  return diplomacy_links::FactionAdministrationRating(faction);
}

bool FactionCanPayResources(TFaction& faction, const TDoubleList& list) {
  if (const auto* hook = ProductionLinksStandIn(&TProductionLinkOverrides::FactionCanPayResources)) return (*hook)(faction, list);
  return faction.CanPayResources(list);
}

// This hook is separate from that of FactionCanPayResources: a table that fills only the other one
// still has the real stock charged here.
bool FactionPayResources(TFaction& faction, const TDoubleList& list) {
  if (const auto* hook = ProductionLinksStandIn(&TProductionLinkOverrides::FactionPayResources)) return (*hook)(faction, list);
  return faction.PayResources(list);
}

}  // namespace tolk::production_links
