// What the zip container, the game-file probes and the map anchors ask of the root game object, gathered in one place.
#include "game/game_file_links.h"

#include "core/dates.h"
#include "core/local_strings.h"

namespace tolk {

// The calendar lives in the program-wide globals that the date texts read;
// the root object keeps the same value as its own TurnsPerYear.
void GameSetTurnsPerYear(int32_t turnsPerYear) {
  const int32_t oldDays = DaysPerTurn;
  SetCalendar(turnsPerYear);
  if (DaysPerTurn != oldDays) LoadTurnNames();
}

}  // namespace tolk
