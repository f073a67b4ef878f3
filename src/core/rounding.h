// The rounding of a real to a 32-bit integer that the rules use: halves to the even neighbour.
#pragma once
#include <cmath>
#include <cstdint>

namespace tolk {

// Rounded to the nearest integer, halves to the even neighbour (the default
// rounding mode); the value must lie in the 32-bit range. RoundToInt32 of
// core/percentages.h is the clamping form for values that may not.
inline int32_t RoundHalfEven(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

}  // namespace tolk
