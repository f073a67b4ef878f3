// Percentage curves of the rules and the display, and the rounding of reals to 32-bit integers.
#include "core/percentages.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tolk {

namespace {
constexpr int64_t PercentagesMinInt32 = std::numeric_limits<int32_t>::min();
constexpr int64_t PercentagesMaxInt32 = std::numeric_limits<int32_t>::max();
}  // namespace

int32_t ClampToInt32(int64_t value) {
  if (value < PercentagesMinInt32) return static_cast<int32_t>(PercentagesMinInt32);
  if (value > PercentagesMaxInt32) return static_cast<int32_t>(PercentagesMaxInt32);
  return static_cast<int32_t>(value);
}

int32_t RoundToInt32(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::nearbyint(value);  // the default mode rounds halves to even
  if (rounded <= static_cast<double>(PercentagesMinInt32)) return static_cast<int32_t>(PercentagesMinInt32);
  if (rounded >= static_cast<double>(PercentagesMaxInt32)) return static_cast<int32_t>(PercentagesMaxInt32);
  return static_cast<int32_t>(rounded);
}

int32_t AddPercent(int32_t value, int32_t percent) {
  // |value| <= 2^31 and |100 + percent| < 2^31 + 101, so the product fits in
  // 64 bits; any product whose quotient fits in 32 bits is below 2^53 and
  // therefore exact as a double.
  const int64_t product = static_cast<int64_t>(value) * (100 + static_cast<int64_t>(percent));
  return RoundToInt32(static_cast<double>(product) / 100.0);
}

int32_t PulsePercent(int32_t t, int32_t period) {
  // Half a period of 0 would divide by zero: without a wave the pulse stays lit.
  if (period <= 1) return 100;
  const int32_t half = period / 2;
  const int64_t offset = std::llabs(static_cast<int64_t>(t % period) - half);
  const double value = 100.0 - static_cast<double>(offset) * (100.0 / half);
  const int64_t cut = static_cast<int64_t>(std::trunc(value));  // |value| < 2^33: fits
  if (cut < 0) return 0;
  if (cut > 100) return 100;
  return static_cast<int32_t>(cut);
}

int32_t DampenPercent(int32_t p, int32_t w) {
  const int64_t shortfall = static_cast<int64_t>(w) * (100 - static_cast<int64_t>(p)) / 100;
  return ClampToInt32(100 - shortfall);
}

int32_t CompoundPercent(int32_t p, int32_t n) {
  if (n <= 0) return 100;
  const double factor = p / 100.0;
  double result = 100.0;
  for (int32_t i = 0; i < n; ++i) {
    const double previous = result;
    result *= factor;
    // Once a step leaves the magnitude unchanged (0, infinity, the smallest
    // subnormal, a factor of 1 or -1), every later step does too and can only
    // flip the sign: finish by the parity of the steps left instead of
    // looping up to two thousand million times.
    if (std::fabs(result) == std::fabs(previous)) {
      const int32_t left = n - 1 - i;
      if (factor < 0 && left % 2 == 1) result = -result;
      break;
    }
  }
  return RoundToInt32(result);
}

}  // namespace tolk
