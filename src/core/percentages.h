// Percentage curves of the rules and the display, and the rounding of reals to 32-bit integers.
#pragma once
#include <cstdint>

namespace tolk {

// The game's integers are 32-bit. A wider intermediate result is clamped to
// the 32-bit range instead of wrapping around.
int32_t ClampToInt32(int64_t value);
// Rounded to the nearest integer, halves to the even neighbour, then clamped
// to the 32-bit range; NaN gives 0.
int32_t RoundToInt32(double value);

// Round(value x (100 + percent) / 100), halves to even. The product is formed
// in 64 bits, so no value wraps; a result beyond the 32-bit range is clamped.
int32_t AddPercent(int32_t value, int32_t percent);
// A triangle wave over a frame or time counter: 0 at the start of each period,
// 100 in its middle, back to 0 at its end. A period of 1 or less has no wave:
// the result is then a steady 100.
int32_t PulsePercent(int32_t t, int32_t period);
// 100 - w x (100 - p) div 100: the shortfall of p below 100 shrinks to w
// percent of itself. Formed in 64 bits and clamped.
int32_t DampenPercent(int32_t p, int32_t w);
// Round(100 x (p / 100)^n), by n repeated multiplications of a real; 100 for n <= 0.
int32_t CompoundPercent(int32_t p, int32_t n);

}  // namespace tolk
