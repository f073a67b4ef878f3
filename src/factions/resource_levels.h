// The availability level of a merchandise from its amount against what is expected of it.
#pragma once
#include <cstdint>

namespace tolk {

// 6 when nothing is expected; otherwise, for amount / expected, 0 at or
// below 0, then 1 up to 0.3, 2 up to 0.8, 3 up to 1.5, 4 up to 2.25, 5 up to
// 3.5 and 6 above (each bound belonging to the lower level).
int32_t LevelFromRatio(int32_t amount, int32_t expected);

}  // namespace tolk
