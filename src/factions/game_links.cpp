// What the factions ask of the game root, the shared region state and the turn processor, until those are written.
#include "factions/game_links.h"

#include <algorithm>

#include "core/not_built.h"
#include "core/view_state.h"
#include "definitions/faction_attributes.h"
#include "definitions/faction_modifiers.h"
#include "definitions/merchandise.h"
#include "definitions/rulers.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region_common.h"

namespace tolk {

namespace {

// Not owned here, only pointed to. The calls that use it test this pointer and then their own
// std::function, because calling an empty std::function would throw.
const TFactionGameLinkOverrides* Overrides = nullptr;

}  // namespace

void SetFactionGameLinkOverrides(const TFactionGameLinkOverrides* overrides) { Overrides = overrides; }

bool HostIsHosting() {
  // Without a host the answer is false, the same as for a host that is idle.
  const THost* host = GameHost();
  return host && host->Processing;
}

int32_t HostTurnFileFactionUID() {
  const THost* host = GameHost();
  return host ? host->ViewFactionUID : -1;
}

bool HostWritingHostFile() {
  const THost* host = GameHost();
  return host && host->FullView;
}

bool GameTurnFileLoaded() { return GameSim() && GameSim()->DataType == DataTypeTurn; }

TFaction* GamePlayerFaction() { return GameSim() ? GameSim()->PlayerFaction : nullptr; }

bool GameBackgroundHosting() { return BackgroundHosting; }

bool GameRevealAll() {
  TOLK_NOT_BUILT("TGameSim.RevealAll");
  return false;
}

// The map view is the display's scroll position; without a display it is 0, 0.
void GameGetMapView(int32_t& x, int32_t& y) {
  const TRenderInfos* view = GameSim() ? GameSim()->RenderInfos : nullptr;
  x = view ? view->ScrollX : 0;
  y = view ? view->ScrollY : 0;
}

void GameSetMapView(int32_t x, int32_t y) {
  // With no game or no display the position is dropped, and GameGetMapView goes on answering 0, 0.
  if (TRenderInfos* view = GameSim() ? GameSim()->RenderInfos : nullptr) {
    view->ScrollX = x;
    view->ScrollY = y;
  }
}

void GameProgressTick() {
  if (GameSim()) GameSim()->ProgressTick();
}

const TMerchandises* GameMerchandises() {
  if (Overrides && Overrides->GameMerchandises) return Overrides->GameMerchandises();
  return GameSim() ? GameSim()->Merchandises.get() : nullptr;
}

const TMerchandise* GameMerchandise(int32_t uid) {
  const TMerchandises* merchandises = GameMerchandises();
  if (!merchandises || uid < 0 || uid >= merchandises->Count()) return nullptr;
  return merchandises->Get(uid);
}

// The pointer is borrowed: the table stays owned by the game root and must not be deleted or kept
// beyond it.
const TFactionMods* GameFactionMods(const TGameSim* sim) { return sim ? sim->FactionMods.get() : nullptr; }

const TFacAttribDefs* GameFacAttribDefs(const TGameSim* sim) { return sim ? sim->FacAttribDefs.get() : nullptr; }

const TFacAttribsOverrides* GameFacAttribOverrides(const TGameSim* sim) {
  return sim ? sim->FacAttribOverrides.get() : nullptr;
}

const TRulerDefList* GameRulerDefs(const TGameSim* sim) { return sim ? sim->RulerDefs.get() : nullptr; }
namespace {

const TGameSim* GameRootOf(const TFaction* faction) {
  // The faction's own root comes first, so a faction tied to one game is not answered from another
  // that happens to be current.
  if (faction && faction->Sim) return faction->Sim;
  return GameSim();
}

}  // namespace

int32_t GameStartTurn(const TFaction* faction) {
  if (Overrides && Overrides->GameStartTurn) return Overrides->GameStartTurn();
  const TGameSim* game = GameRootOf(faction);
  return game ? game->StartTurn : 0;
}

int32_t GameTurnsPerYear(const TFaction* faction) {
  if (Overrides && Overrides->GameTurnsPerYear) return std::max(1, Overrides->GameTurnsPerYear());
  const TGameSim* game = GameRootOf(faction);
  const int32_t turns = game ? game->TurnsPerYear : 12;
  return turns > 0 ? turns : 12;
}

TEventStates* GameEventStates() { return GameSim() ? GameSim()->EventStates.get() : nullptr; }

void UpdateRegionCommons(int32_t regionUID, int32_t flags) {
  if (Overrides && Overrides->UpdateRegionCommons) return Overrides->UpdateRegionCommons(regionUID, flags);
  // Without a game or its region table the refresh is silently skipped.
  if (GameSim() && GameSim()->RegionCmns) GameSim()->RegionCmns->Update(regionUID, flags);
}

}  // namespace tolk
