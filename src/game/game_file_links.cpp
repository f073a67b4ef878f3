// What the zip container, the game-file probes and the map anchors ask of the root game object, gathered in one place.
#include "game/game_file_links.h"

#include "core/dates.h"
#include "core/local_strings.h"
#include "core/not_built.h"
#include "map/region_common.h"
#include "map/faction_links.h"

namespace tolk {

namespace {

const TGameFileLinkOverrides* Overrides = nullptr;

}  // namespace

void SetGameFileLinkOverrides(const TGameFileLinkOverrides* overrides) { Overrides = overrides; }

// The calendar lives in the program-wide globals that the date texts read;
// the root object keeps the same value as its own TurnsPerYear.
void GameSetTurnsPerYear(int32_t turnsPerYear) {
  const int32_t oldDays = DaysPerTurn;
  SetCalendar(turnsPerYear);
  if (DaysPerTurn != oldDays) LoadTurnNames();
}

// The map's own mode is the neutral answer: every anchor kind has its slot there.
int32_t GameMainMode() {
  if (Overrides && Overrides->GameMainMode) return Overrides->GameMainMode();
  TOLK_NOT_BUILT("TGameSim.MainMode");
  return 0;
}

void GameCounterImageSize(int32_t kind, int32_t& width, int32_t& height) {
  if (Overrides && Overrides->GameCounterImageSize) return Overrides->GameCounterImageSize(kind, width, height);
  TOLK_NOT_BUILT("TGameSim.CounterImageSize");
  width = height = 0;
}

int32_t RegionDetectionLevel(int32_t regionUID, TFaction* faction, int32_t medium) {
  if (Overrides && Overrides->RegionDetectionLevel) return Overrides->RegionDetectionLevel(regionUID, faction, medium);
  TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->GetDetectionLevel(regionUID, faction, medium) : 0;
}

}  // namespace tolk
