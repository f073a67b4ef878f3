// The crisis rules' calls into the colonial module and the regional decision queue; a test may stand in for each.
#include <string>

#include "diplomacy/crisis_links.h"
#include "diplomacy/diplo_objects.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "map/areas.h"

namespace tolk {

namespace crisis_links {

namespace {

// Null in normal play. The table belongs to whoever installed it and must stay alive until it is
// replaced or removed.
const TCrisisLinkOverrides* CrisisOverrides = nullptr;

template <typename Hook>
const Hook* CrisisStandIn(Hook TCrisisLinkOverrides::*member) {
  if (!CrisisOverrides || !(CrisisOverrides->*member)) return nullptr;
  return &(CrisisOverrides->*member);
}

}  // namespace

void SetCrisisLinkOverrides(const TCrisisLinkOverrides* overrides) { CrisisOverrides = overrides; }

int32_t ColonialAreaOfRegion(int32_t regionUID) {
  if (const auto* hook = CrisisStandIn(&TCrisisLinkOverrides::ColonialAreaOfRegion)) return (*hook)(regionUID);
  // Without a colonial module every region counts as lying in no area, so the crisis code needs no
  // check for the module.
  const TColonialModule* module = GameColonialModule();
  const TColonialArea* area = module ? module->GetAreaOfRegion(regionUID) : nullptr;
  return area ? area->UID : -1;
}

std::vector<int32_t> SharedColonialAreas(const TFaction& faction, const TFaction& other, int32_t minimum) {
  if (const auto* hook = CrisisStandIn(&TCrisisLinkOverrides::SharedColonialAreas))
    return (*hook)(faction, other, minimum);
  std::vector<TArea*> areas;
  faction.GetSharedColonialAreas(&other, areas, minimum);
  std::vector<int32_t> uids;
  // Null areas are dropped, so each UID returned belongs to a real area and the list may be
  // shorter than the one fetched.
  for (const TArea* area : areas)
    if (area) uids.push_back(area->UID);
  return uids;
}

int32_t PickDecisionRegion(const TFaction& faction, const std::string& attribute) {
  if (const auto* hook = CrisisStandIn(&TCrisisLinkOverrides::PickDecisionRegion)) return (*hook)(faction, attribute);
  return faction.PickRgnDecisionActRegion(attribute, false, false);
}

}  // namespace crisis_links
}  // namespace tolk
