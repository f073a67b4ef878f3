// What the regional decisions step asks of the revolt records, the colonial module's revolt table and the crises; a
// test may stand in for each.
#include <string>

#include "core/keyed_lists.h"
#include "diplomacy/diplo_objects.h"
#include "factions/advanced_revolts.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "hosting/host_links.h"

namespace tolk::host_links {

namespace {
// The table is borrowed, not copied, so it has to outlive its use here. Each function below tests
// both the table and its own entry, so a table may fill in just some entries while the other
// questions still reach the game's objects.
const TRegionalDecisionHooks* decisionHooks = nullptr;
}

void SetRegionalDecisionHooks(const TRegionalDecisionHooks* hooks) { decisionHooks = hooks; }

TFaction* RegionLikeliestRevolter(int32_t regionUID) {
  if (decisionHooks && decisionHooks->LikeliestRevolter) return decisionHooks->LikeliestRevolter(regionUID);
  const TColonialModule* module = GameColonialModule();
  return module ? module->GetRevoltFaction(regionUID) : nullptr;
}

bool FactionTriggerAdvRevolt(TFaction& receiver, TFaction& listOwner, int32_t regionUID, int32_t kind) {
  if (decisionHooks && decisionHooks->TriggerAdvRevolt)
    return decisionHooks->TriggerAdvRevolt(receiver, listOwner, regionUID, kind);
  // The revolt records come from listOwner but the call is made on receiver. They differ when a
  // faction stirs its own people: the rebels receive, the faction's own list is used. Without
  // records the answer is false and nothing is triggered.
  return listOwner.AdvRevolts && receiver.TriggerAdvRevolt(*listOwner.AdvRevolts, regionUID, kind);
}

int32_t FactionRevoltRegionValue(TFaction& faction, int32_t regionUID) {
  if (decisionHooks && decisionHooks->RevoltRegionValue) return decisionHooks->RevoltRegionValue(faction, regionUID);
  // A region not in the list yet enters it at 100.
  constexpr int32_t NewRevoltRegionValue = 100;
  // Reading does not enter the region. ChangeRevoltRisk writes the value back to do that.
  if (!faction.AdvRevolts || !faction.AdvRevolts->RevoltLocations.HasKey(regionUID)) return NewRevoltRegionValue;
  return faction.AdvRevolts->RevoltLocations.GetValue(regionUID);
}

void FactionSetRevoltRegionValue(TFaction& faction, int32_t regionUID, int32_t value) {
  if (decisionHooks && decisionHooks->SetRevoltRegionValue)
    return decisionHooks->SetRevoltRegionValue(faction, regionUID, value);
  if (!faction.AdvRevolts) return;
  TDoubleList& locations = faction.AdvRevolts->RevoltLocations;
  // A value below 1 takes the region out of the list.
  if (value < 1) {
    // A region that was not listed gives a negative index, and nothing is deleted.
    const int32_t index = locations.IndexOfKey(regionUID);
    if (index >= 0) locations.Delete(index);
    return;
  }
  locations.SetValue(regionUID, value, false, false);
}

void DiplomacyGenerateNewCrisis(TFaction& initiator, TFaction& target, int32_t regionUID) {
  if (decisionHooks && decisionHooks->GenerateNewCrisis)
    return decisionHooks->GenerateNewCrisis(initiator, target, regionUID);
  TDiplomacy::GenerateNewCrisis(&initiator, &target, regionUID);
}

std::string ColonialAreaName(int32_t regionUID) {
  if (decisionHooks && decisionHooks->ColonialAreaName) return decisionHooks->ColonialAreaName(regionUID);
  const TColonialModule* module = GameColonialModule();
  const TColonialArea* area = module ? module->GetAreaOfRegion(regionUID) : nullptr;
  // The name is empty when there is no module or when the region belongs to no area.
  return area ? area->Name : std::string();
}

}  // namespace tolk::host_links
