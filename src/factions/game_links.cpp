// What the factions ask of the game root, the shared region state and the turn processor, until those are written.
#include "factions/game_links.h"

#include "core/not_built.h"

namespace tolk {

namespace {

const TFactionGameLinkOverrides* Overrides = nullptr;

}  // namespace

void SetFactionGameLinkOverrides(const TFactionGameLinkOverrides* overrides) { Overrides = overrides; }

bool HostIsHosting() {
  TOLK_NOT_BUILT("THost.Hosting");
  return false;
}

int32_t HostTurnFileFactionUID() {
  TOLK_NOT_BUILT("THost.TurnFileFactionUID");
  return -1;
}

bool HostWritingHostFile() {
  TOLK_NOT_BUILT("THost.WritingHostFile");
  return false;
}

bool GameTurnFileLoaded() {
  TOLK_NOT_BUILT("TGameSim.LoadedFileKind");
  return false;
}

TFaction* GamePlayerFaction() {
  TOLK_NOT_BUILT("TGameSim.PlayerFaction");
  return nullptr;
}

bool GameBackgroundHosting() {
  TOLK_NOT_BUILT("TGameSim.BackgroundHosting");
  return false;
}

bool GameRevealAll() {
  TOLK_NOT_BUILT("TGameSim.RevealAll");
  return false;
}

void GameGetMapView(int32_t& x, int32_t& y) {
  TOLK_NOT_BUILT("TGameSim.MapView");
  x = 0;
  y = 0;
}

void GameSetMapView(int32_t, int32_t) { TOLK_NOT_BUILT("TGameSim.MapView"); }

void GameProgressTick() { TOLK_NOT_BUILT("TGameSim.ProgressTick"); }

const TMerchandises* GameMerchandises() {
  if (Overrides && Overrides->GameMerchandises) return Overrides->GameMerchandises();
  TOLK_NOT_BUILT("TGameSim.Merchandises");
  return nullptr;
}

void UpdateRegionCommons(int32_t regionUID, int32_t flags) {
  if (Overrides && Overrides->UpdateRegionCommons) return Overrides->UpdateRegionCommons(regionUID, flags);
  TOLK_NOT_BUILT("TRegionCmns.Update");
}

}  // namespace tolk
