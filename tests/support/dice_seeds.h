// Seeds that make the program-wide generator's next dice give the rolls a test wants.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "core/random.h"

namespace tolk::testing {

// One draw of a die: its sides and the roll wanted (0: any roll).
using DiceDraw = std::pair<int32_t, int32_t>;

// The first seed whose next draws give the rolls wanted, in order; 0 when no
// seed does.
inline uint32_t SeedForDraws(const std::vector<DiceDraw>& draws) {
  for (uint32_t seed = 1; seed != 0; ++seed) {
    TRandomGenerator generator;
    generator.Seed = seed;
    bool match = true;
    for (const auto& [sides, wanted] : draws) {
      const int32_t roll = generator.Next(sides) + 1;
      if (wanted != 0 && roll != wanted) {
        match = false;
        break;
      }
    }
    if (match) return seed;
  }
  return 0;
}

}  // namespace tolk::testing
