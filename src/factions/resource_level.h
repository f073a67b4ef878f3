// The resource level of a stock against the amount a faction expects to hold: the 0..6 scale its national policy
// compares with small thresholds.
#pragma once
#include <cstdint>

namespace tolk {

// 6 when nothing is expected (expected 0 or less); else by stock / expected: 0 at or below 0, then 1 up to 0.3,
// 2 up to 0.8, 3 up to 1.5, 4 up to 2.25, 5 up to 3.5, and 6 above.
int32_t LevelOfRatio(int32_t stock, int32_t expected);

}  // namespace tolk
