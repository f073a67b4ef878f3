// What the factions ask of the game root, the shared region state and the turn processor, until those are written.
#include "factions/game_links.h"

#include "core/not_built.h"
#include "core/view_state.h"
#include "definitions/faction_attributes.h"
#include "definitions/faction_modifiers.h"
#include "definitions/rulers.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region_common.h"

namespace tolk {

namespace {

const TFactionGameLinkOverrides* Overrides = nullptr;

}  // namespace

void SetFactionGameLinkOverrides(const TFactionGameLinkOverrides* overrides) { Overrides = overrides; }

bool HostIsHosting() {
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

const TFactionMods* GameFactionMods(const TGameSim* sim) { return sim ? sim->FactionMods.get() : nullptr; }

const TFacAttribDefs* GameFacAttribDefs(const TGameSim* sim) { return sim ? sim->FacAttribDefs.get() : nullptr; }

const TFacAttribsOverrides* GameFacAttribOverrides(const TGameSim* sim) {
  return sim ? sim->FacAttribOverrides.get() : nullptr;
}

const TRulerDefList* GameRulerDefs(const TGameSim* sim) { return sim ? sim->RulerDefs.get() : nullptr; }

void UpdateRegionCommons(int32_t regionUID, int32_t flags) {
  if (Overrides && Overrides->UpdateRegionCommons) return Overrides->UpdateRegionCommons(regionUID, flags);
  if (GameSim() && GameSim()->RegionCmns) GameSim()->RegionCmns->Update(regionUID, flags);
}

}  // namespace tolk
