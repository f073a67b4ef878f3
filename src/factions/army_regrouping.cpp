// The end of the turn regroups the stacks' counters for display, which is not written yet.
#include "core/not_built.h"
#include "factions/faction.h"

namespace tolk {

void TFaction::RegroupArmies() { TOLK_NOT_BUILT("TFaction.RegroupArmies"); }

}  // namespace tolk
