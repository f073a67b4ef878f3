// The calls the command rules of the forces make into the factions and the game.
#include "forces/command_links.h"

#include "core/not_built.h"
#include "game/game_sim.h"

namespace tolk {

int32_t FactionFreeHQSlots(const TFaction&, int32_t) {
  TOLK_NOT_BUILT("TFaction.GetFreeHQSlots");
  return 0;
}

int32_t FactionFreeCommandSlots(const TFaction&, int32_t) {
  TOLK_NOT_BUILT("TFaction.GetFreeCommandSlots");
  return 0;
}

int32_t FactionLevelFactorPct(const TFaction&) {
  TOLK_NOT_BUILT("TFaction.GetLevelFactor");
  return 100;
}

std::vector<TGroup*> FactionStacks(const TFaction&) {
  TOLK_NOT_BUILT("TFaction.Groups");
  return {};
}

}  // namespace tolk

namespace tolk {

std::string FactionNationList(const TFaction&) {
  TOLK_NOT_BUILT("TFaction.GetFactionDef");
  return {};
}

}  // namespace tolk

namespace tolk {

bool GameIsTutorial() { return GameSim() && GameSim()->IsTutorial; }

bool FactionPayFormedCommand(TFaction&, int32_t, int32_t, int32_t) {
  TOLK_NOT_BUILT("TFaction.SetMoney");
  return false;
}

void FactionTurnMessage(TFaction&, int32_t, const std::string&, int32_t) {
  TOLK_NOT_BUILT("TFaction.AddMessage");
}

}  // namespace tolk
