// What order intake asks of the faction and stack rules: the turn message of a structure built and a stack's average strength.
#include "hosting/order_intake_links.h"

#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/group.h"

namespace tolk::order_intake_links {

void StructureBuiltMessage(TFaction& faction, int32_t regionUID, int32_t defUID) {
  if (!faction.Events) return;
  const TStrucDef* def = StrucDefs ? StrucDefs->Get(defUID) : nullptr;
  faction.Events->MakeStrucStartedEvent(regionUID, def ? def->Name : std::string());
}

int32_t GroupAvgStrengthPct(const TGroup& group) { return group.GetAvgStrengthPct(true); }

}  // namespace tolk::order_intake_links
