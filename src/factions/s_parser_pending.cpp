// The faction's economy refresh that the end of a script run asks for, not written yet: it changes nothing.
#include "core/not_built.h"
#include "factions/faction.h"

namespace tolk {

void TFaction::RefreshEconomy() { TOLK_NOT_BUILT("TFaction.RefreshEconomy"); }

}  // namespace tolk
