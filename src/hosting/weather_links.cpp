// The calls the weather model makes into the root game object.
#include "hosting/weather_links.h"

#include "game/game_sim.h"

namespace tolk::weather_links {

namespace {
const TWeatherLinkOverrides* overrides = nullptr;
}  // namespace

void SetWeatherLinkOverrides(const TWeatherLinkOverrides* table) { overrides = table; }

bool GameIsTutorial(const TGameSim* game) {
  if (overrides && overrides->GameIsTutorial) return overrides->GameIsTutorial(game);
  return game != nullptr && game->IsTutorial;
}

}  // namespace tolk::weather_links
