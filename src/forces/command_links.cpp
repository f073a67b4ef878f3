// The calls the command rules of the forces make into the factions and the game.
#include "forces/command_links.h"

#include <algorithm>

#include "core/not_built.h"
#include "factions/faction.h"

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

std::vector<TGroup*> FactionStacks(const TFaction& faction) { return faction.Groups(); }

}  // namespace tolk

namespace tolk {

std::string FactionNationList(const TFaction&) {
  TOLK_NOT_BUILT("TFaction.GetFactionDef");
  return {};
}

}  // namespace tolk

namespace tolk {

bool GameIsTutorial() {
  TOLK_NOT_BUILT("TGameSim.IsTutorial");
  return false;
}

bool FactionPayFormedCommand(TFaction& faction, int32_t money, int32_t warSupply, int32_t conscripts) {
  const int32_t heldMoney = faction.GetMoney();
  const int32_t heldWarSupply = faction.GetWSU();
  const int32_t heldConscripts = faction.GetConscripts();
  if (heldMoney < money || heldWarSupply < warSupply || heldConscripts < conscripts) return false;
  // Each amount is at most what is held: the differences stay in range
  // unless an upkeep is negative, and then they stop at the range's end.
  const auto less = [](int32_t held, int32_t spent) {
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(held) - spent, INT32_MIN, INT32_MAX));
  };
  faction.SetMoney(less(heldMoney, money));
  faction.SetWSU(less(heldWarSupply, warSupply));
  faction.SetConscripts(less(heldConscripts, conscripts));
  return true;
}

void FactionTurnMessage(TFaction&, int32_t, const std::string&, int32_t) {
  TOLK_NOT_BUILT("TFaction.AddMessage");
}

}  // namespace tolk
