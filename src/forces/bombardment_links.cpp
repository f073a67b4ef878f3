// The calls the passage bombardment of stacks makes into the turn messages, the display and the factions.
#include "forces/bombardment_links.h"

#include <memory>

#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "forces/movement_links.h"
#include "map/faction_links.h"

namespace tolk::bombardment_links {

namespace {
const TBombardmentLinkOverrides* overrides = nullptr;
// The frames of the bombardment animation.
constexpr int32_t BombardmentFrames = 75;
}  // namespace

// Keeps only the pointer, so the table must outlive every call made while it is in place.
void SetBombardmentLinkOverrides(const TBombardmentLinkOverrides* table) { overrides = table; }

void StackMessage(int32_t factionUID, int32_t kind, const std::string& name1, const std::string& name2,
                  int32_t regionUID, int32_t value2, int32_t value3) {
  if (overrides && overrides->StackMessage)
    return overrides->StackMessage(factionUID, kind, name1, name2, regionUID, value2, value3);
  movement_links::AddStackEvent(factionUID, kind, name1, name2, regionUID, {0, value2, value3});
}

void ShowBombardment(int32_t x, int32_t y) {
  if (overrides && overrides->ShowBombardment) return overrides->ShowBombardment(x, y);
  TGameSim* game = GameSim();
  if (!game) return;
  // Set before the host is looked up, so the game root holds the picture even without a window.
  game->BombardAnim = true;
  game->BombardX = x;
  game->BombardY = y;
  THost* host = game->Host.get();
  if (!host) return;
  // Raised by one around all the redraws and lowered by one after, so an outer busy level
  // survives.
  host->SetBusyLevel(host->BusyLevel + 1);
  for (int32_t frame = 0; frame < BombardmentFrames; ++frame) host->RefreshDisplay(-1);
  host->SetBusyLevel(host->BusyLevel - 1);
}

bool KillDestroyedStack(TGroup& group) {
  if (overrides && overrides->KillDestroyedStack) return overrides->KillDestroyedStack(group);
  TGroup* stack = &group;
  return RemoveDestroyedGroup(stack);
}

}  // namespace tolk::bombardment_links
