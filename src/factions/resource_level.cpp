// The resource level of a stock against the amount a faction expects to hold.
#include "factions/resource_level.h"

namespace tolk {

int32_t LevelOfRatio(int32_t stock, int32_t expected) {
  if (expected <= 0) return 6;
  const double ratio = static_cast<double>(stock) / expected;
  if (ratio <= 0) return 0;
  // Upper bounds of levels 1 to 5, each bound belonging to the lower level.
  constexpr double Bounds[] = {0.3, 0.8, 1.5, 2.25, 3.5};
  int32_t level = 1;
  for (double bound : Bounds) {
    if (ratio <= bound) return level;
    ++level;
  }
  return 6;
}

}  // namespace tolk
