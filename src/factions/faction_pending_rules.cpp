// Faction rules of other families that the faction block and the faction list call, until those families are written.
#include "core/not_built.h"
#include "factions/faction.h"

namespace tolk {

void TFaction::RecountStructures() { TOLK_NOT_BUILT("TFaction.RecountStructures"); }

}  // namespace tolk
