// The calls the stack composition, battle and retreat rules make into the factions and the game.
#include "forces/composition_links.h"

#include "core/not_built.h"
#include "factions/faction.h"

namespace tolk {

bool FactionKillGroup(TFaction& faction, TGroup& group) {
  TGroup* killed = &group;
  return faction.KillGroup(killed, true);
}

void FactionRelinkHQs(TFaction&) { TOLK_NOT_BUILT("TFaction.RelinkHQs"); }

int32_t FactionTheaterCmdMod(const TFaction&, int32_t, int32_t) {
  TOLK_NOT_BUILT("TFaction.GetTheaterCmdMod");
  return 0;
}

}  // namespace tolk
