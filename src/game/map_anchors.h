// Where the map draws things in a region (anchor points by kind and faction), the placement grid, and the fog of war.
#pragma once
#include <cstdint>

namespace tolk {

class TFaction;
class TRenderInfos;

// Anchor kinds of stacks; the other numbers are region indicators.
constexpr int32_t AnchorLandStack = 0;
constexpr int32_t AnchorNavalStack = 2;
// The placement grid of dropped counters, in map units.
constexpr int32_t MapGridStep = 10;

// The slot of a region indicator kind, from the "ri" settings.
int32_t GetIndicatorSlot(int32_t kind);
// The display-point slot of a kind in a region for a faction in a main mode;
// -1 outside the map's modes (0, 2 to 7).
int32_t GetCooSlot(TFaction* faction, int32_t regionUID, int32_t kind, int32_t mainMode);
// The map point of a kind in a region for a faction (none: the region's
// centre), counter shifts included for stacks. x and y are left as they are
// when the region is unknown.
void GetCoo(TFaction* faction, int32_t regionUID, int32_t kind, int32_t& x, int32_t& y);
// True when the kind has a slot in the main mode for the player's faction in
// its first region (or for the first faction that has regions).
bool HasCooSlot(int32_t mainMode, int32_t kind);

// Each coordinate truncated toward 0 to the grid.
void SnapToGrid(int32_t& x, int32_t& y);
// The distance of the two points snapped to the grid, truncated.
int32_t GetGridDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool IsPointOnMap(int32_t x, int32_t y);
// True when the region's drawn box does not meet the visible map rectangle.
bool IsRegionOffView(int32_t regionUID, const TRenderInfos& view);
// The class of cityscape image of a terrain type: 1, 2 or 3.
int32_t GetTerrainImageClass(int32_t terrainType);
// True when the player cannot see the region: fog of war on (and no
// editor), and no player faction, a region blocked for good, or no
// detection of the region by the player (cached in the shared region state
// until the turn processor clears it).
bool IsRegionInFog(int32_t regionUID);

}  // namespace tolk
