// What the zip container, the game-file probes and the map anchors ask of the root game object, gathered in one place.
#pragma once
#include <cstdint>
#include <functional>

namespace tolk {

class TFaction;

// Sets the game's turns per year (0 read as 12) with the days per turn and,
// when those changed, the names of the turns of the year.
void GameSetTurnsPerYear(int32_t turnsPerYear);

// The interface's main mode: 0 the map, 1 the main menu, 2 to 7 the
// military, economy, commercial, colonial, diplomacy and social modes.
int32_t GameMainMode();
// The width and height of the counter image of a land (0) or naval (2) stack.
void GameCounterImageSize(int32_t kind, int32_t& width, int32_t& height);
// The faction's detection level in the region (medium: DetectLand or
// DetectSea); 0 or less is no detection.
int32_t RegionDetectionLevel(int32_t regionUID, TFaction* faction, int32_t medium);

// Stand-ins that tests install for the calls above; an empty member keeps
// the call's own answer.
struct TGameFileLinkOverrides {
  std::function<int32_t()> GameMainMode;
  std::function<void(int32_t, int32_t&, int32_t&)> GameCounterImageSize;
  std::function<int32_t(int32_t, TFaction*, int32_t)> RegionDetectionLevel;
};
// Installs the stand-ins (nullptr removes them); the caller keeps them alive.
void SetGameFileLinkOverrides(const TGameFileLinkOverrides* overrides);

}  // namespace tolk
