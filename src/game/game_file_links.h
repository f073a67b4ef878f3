// What the zip container, the game-file probes and the map anchors ask of the root game object, gathered in one place.
#pragma once
#include <cstdint>

namespace tolk {

// Sets the game's turns per year (0 read as 12) with the days per turn and,
// when those changed, the names of the turns of the year.
void GameSetTurnsPerYear(int32_t turnsPerYear);

}  // namespace tolk
