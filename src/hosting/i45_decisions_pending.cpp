// Calls of the regional decisions step into the revolt records, the colonial module's revolt table and the crises, not written yet: each answers as a game without them would.
#include <string>

#include "core/not_built.h"
#include "hosting/host_links.h"

namespace tolk::host_links {

namespace {
// The table is held by pointer and not copied, so it must outlive each call made through it. Both
// the table and the single entry are tested before use, which lets a table be filled only in part.
const TRegionalDecisionHooks* decisionHooks = nullptr;
}

void SetRegionalDecisionHooks(const TRegionalDecisionHooks* hooks) { decisionHooks = hooks; }

// A null answer stands for no likely revolter, so callers have to accept it.
TFaction* RegionLikeliestRevolter(int32_t regionUID) {
  if (decisionHooks && decisionHooks->LikeliestRevolter) return decisionHooks->LikeliestRevolter(regionUID);
  TOLK_NOT_BUILT("TColonialModule.RevoltFaction");
  return nullptr;
}

bool FactionTriggerAdvRevolt(TFaction& receiver, TFaction& listOwner, int32_t regionUID, int32_t kind) {
  if (decisionHooks && decisionHooks->TriggerAdvRevolt)
    return decisionHooks->TriggerAdvRevolt(receiver, listOwner, regionUID, kind);
  TOLK_NOT_BUILT("TFaction.TriggerAdvRevolt");
  return false;
}

// Without its hook this gives 100 for each faction and region, not zero.
int32_t FactionRevoltRegionValue(TFaction& faction, int32_t regionUID) {
  if (decisionHooks && decisionHooks->RevoltRegionValue) return decisionHooks->RevoltRegionValue(faction, regionUID);
  TOLK_NOT_BUILT("TAdvRevolts.RevoltLocations");
  return 100;
}

// Without its hook the value is dropped, not kept here. Supply this hook together with
// RevoltRegionValue: with only one of the two, a value written is not the one read back.
void FactionSetRevoltRegionValue(TFaction& faction, int32_t regionUID, int32_t value) {
  if (decisionHooks && decisionHooks->SetRevoltRegionValue)
    return decisionHooks->SetRevoltRegionValue(faction, regionUID, value);
  TOLK_NOT_BUILT("TAdvRevolts.RevoltLocations");
}

void DiplomacyGenerateNewCrisis(TFaction& initiator, TFaction& target, int32_t regionUID) {
  if (decisionHooks && decisionHooks->GenerateNewCrisis)
    return decisionHooks->GenerateNewCrisis(initiator, target, regionUID);
  TOLK_NOT_BUILT("TDiplomacy.GenerateNewCrisis");
}

// The fallback is an empty name, which callers must be ready to show or skip.
std::string ColonialAreaName(int32_t regionUID) {
  if (decisionHooks && decisionHooks->ColonialAreaName) return decisionHooks->ColonialAreaName(regionUID);
  TOLK_NOT_BUILT("TColonialModule.GetAreaOfRegion");
  return {};
}

}  // namespace tolk::host_links
