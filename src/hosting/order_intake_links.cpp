// What order intake asks of the faction rules not written yet, answered as a game without them would: nothing can be priced, so nothing is bought, and a stack's recovery is read from its units.
#include "hosting/order_intake_links.h"

#include "core/not_built.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/group.h"

namespace tolk::order_intake_links {

bool FactionGetStructureCost(TFaction&, int32_t, int32_t, TAssetsRec&) {
  TOLK_NOT_BUILT("TFaction.GetStructureCost");
  return false;
}

std::string StructureRefusalText(int32_t reason) {
  TOLK_NOT_BUILT("TFaction.CheckBuildStructure refusal texts");
  return "refusal code " + std::to_string(reason);
}

void StructureBuiltMessage(TFaction& faction, int32_t regionUID, int32_t defUID) {
  if (!faction.Events) return;
  const TStrucDef* def = StrucDefs ? StrucDefs->Get(defUID) : nullptr;
  faction.Events->MakeStrucStartedEvent(regionUID, def ? def->Name : std::string());
}

int32_t GroupAvgStrengthPct(const TGroup& group) { return group.GetAvgStrengthPct(true); }

}  // namespace tolk::order_intake_links
