// The crisis rules' calls into proposals, force pools, the colonial module and the regional decision queue, until
// they are written: no item is made, nobody is mobilised, no area is shared and no region is contested.
#include <string>

#include "core/not_built.h"
#include "diplomacy/crisis_links.h"
#include "diplomacy/diplo_objects.h"
#include "factions/faction.h"

namespace tolk {

TDiploObject* TFaction::CreateDiploItem(TFaction*, int32_t) {
  TOLK_NOT_BUILT("TFaction.CreateDiploItem");
  return nullptr;
}

TDiploObject* TFaction::AddDiploItemFromRecord(const TDiploObjectStruc&) {
  TOLK_NOT_BUILT("TFaction.AddDiploItemFromRecord");
  return nullptr;
}

void TFaction::Mobilize(int32_t, const std::string&) { TOLK_NOT_BUILT("TFaction.Mobilize"); }

namespace crisis_links {

namespace {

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
  TOLK_NOT_BUILT("TColonialModule.GetAreaOfRegion");
  return -1;
}

std::vector<int32_t> SharedColonialAreas(const TFaction& faction, const TFaction& other, int32_t minimum) {
  if (const auto* hook = CrisisStandIn(&TCrisisLinkOverrides::SharedColonialAreas))
    return (*hook)(faction, other, minimum);
  TOLK_NOT_BUILT("TFaction.GetSharedColonialAreas");
  return {};
}

int32_t PickDecisionRegion(const TFaction& faction, const std::string& attribute) {
  if (const auto* hook = CrisisStandIn(&TCrisisLinkOverrides::PickDecisionRegion)) return (*hook)(faction, attribute);
  TOLK_NOT_BUILT("TFaction.PickRgnDecisionActRegion");
  return -1;
}

}  // namespace crisis_links
}  // namespace tolk
