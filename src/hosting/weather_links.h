// The calls the weather model makes into the root game object, gathered in one place.
#pragma once
#include <functional>

namespace tolk {

class TGameSim;

namespace weather_links {

// Each answers as a game without that collaborator would.

// Whether the game is a tutorial (the root object's IsTutorial flag); false
// without a game.
bool GameIsTutorial(const TGameSim* game);

// Test doubles: a set member replaces the call above.
struct TWeatherLinkOverrides {
  std::function<bool(const TGameSim*)> GameIsTutorial;
};
// nullptr removes the overrides.
void SetWeatherLinkOverrides(const TWeatherLinkOverrides* table);

}  // namespace weather_links
}  // namespace tolk
