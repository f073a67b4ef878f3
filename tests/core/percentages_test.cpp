// Tests of the percentage curves and of rounding reals to 32-bit integers.
#include "core/percentages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace tolk {
namespace {

// Checks percentage curves and 32-bit rounding against tables of expected results. Each test walks
// its own table and prints the inputs of a failing row, so rows can be added without touching the
// loop. Adding a percentage rounds halves to the even neighbour, while pulsing, dampening and
// compounding drop the fraction.
constexpr int32_t PercentagesMax = std::numeric_limits<int32_t>::max();
constexpr int32_t PercentagesMin = std::numeric_limits<int32_t>::min();

// NaN has no nearest integer and must give 0, while the infinities clamp like other values out of
// range.
TEST(RoundingTest, HalvesToEvenAndClampsTo32Bits) {
  struct Case {
    double value;
    int32_t expected;
  } cases[] = {
      {2.5, 2},         {3.5, 4},      {-2.5, -2},        {-3.5, -4},         {2.4999, 2},
      {2.5001, 3},      {0.0, 0},      {-0.5, 0},         {1e12, PercentagesMax},        {-1e12, PercentagesMin},
      {2147483647.4, PercentagesMax}, {-2147483648.6, PercentagesMin}, {std::nan(""), 0}, {HUGE_VAL, PercentagesMax}, {-HUGE_VAL, PercentagesMin},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToInt32(c.value), c.expected) << c.value;
  EXPECT_EQ(ClampToInt32(int64_t{PercentagesMax} + 1), PercentagesMax);
  EXPECT_EQ(ClampToInt32(int64_t{PercentagesMin} - 1), PercentagesMin);
  EXPECT_EQ(ClampToInt32(-7), -7);
}

// 5 plus 50% is 7.5 and becomes 8, but 3 plus 50% is 4.5 and becomes 4.
TEST(AddPercentTest, RoundsHalvesToEvenAndClampsAtTheLimits) {
  struct Case {
    int32_t value, percent, expected;
  } cases[] = {
      {200, 15, 230}, {5, 50, 8},     {3, 50, 4},       {-5, 50, -8},     {-3, 50, -4},
      {100, -100, 0}, {100, -150, -50}, {0, PercentagesMax, 0},    {PercentagesMax, 0, PercentagesMax},    {PercentagesMax, 100, PercentagesMax},
      {PercentagesMin, 100, PercentagesMin}, {PercentagesMax, -100, 0}, {100, PercentagesMax, PercentagesMax}, {PercentagesMin, PercentagesMin, PercentagesMax},  {PercentagesMax, -50, 1073741824},
      {PercentagesMin, -50, -1073741824},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddPercent(c.value, c.percent), c.expected) << c.value << " + " << c.percent << "%";
}

// The middle is period / 2 in whole numbers: for 25 it is 12, so t = 5 gives 500 / 12 = 41 and t =
// 13 gives (24 - 13) * 100 / 12 = 91.
TEST(PulsePercentTest, RisesToTheMiddleOfEachPeriodAndFalls) {
  struct Case {
    int32_t t, period, expected;
  } cases[] = {
      {0, 20, 0},    {10, 20, 100}, {15, 20, 50},  {5, 20, 50},   {20, 20, 0},  {30, 20, 100},
      {5, 25, 41},   {12, 25, 100}, {24, 25, 0},   {13, 25, 91},  {-5, 20, 0},  {PercentagesMin, 20, 0},
      {PercentagesMax, 20, 70}, {2, 2, 0},     {3, 2, 100},   {7, 3, 100},
      // No wave without half a period: a steady 100.
      {0, 1, 100},   {5, 0, 100},   {5, -7, 100},  {PercentagesMin, PercentagesMin, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(PulsePercent(c.t, c.period), c.expected) << c.t << " of " << c.period;
}

// With p = 33 and w = 50 the shortfall is 67, half of it is cut to 33, and 100 - 33 gives 67.
TEST(DampenPercentTest, ShrinksTheShortfallBelow100) {
  struct Case {
    int32_t p, w, expected;
  } cases[] = {
      {60, 50, 80},  {100, 37, 100}, {0, 100, 0},   {0, 0, 100},   {-50, 50, 25},
      {33, 50, 67},  {150, 33, 116}, {60, 200, 20}, {PercentagesMin, PercentagesMax, PercentagesMin}, {PercentagesMax, PercentagesMax, PercentagesMax},
  };
  for (const Case& c : cases) EXPECT_EQ(DampenPercent(c.p, c.w), c.expected) << c.p << ", " << c.w;
}

// The fraction goes at each step: 50 applied three times gives 50, 25, 12. A negative p flips the
// sign each time, so even a clamped result depends on whether n is odd.
TEST(CompoundPercentTest, AppliesAPercentageRepeatedly) {
  struct Case {
    int32_t p, n, expected;
  } cases[] = {
      {90, 2, 81},   {90, 0, 100},          {90, -3, 100},        {50, 1, 50},  {50, 3, 12},
      {150, 2, 225}, {0, 5, 0},             {100, PercentagesMax, 100},      {-100, 3, -100},
      {-100, 2, 100}, {-100, PercentagesMax, -100},    {-100, PercentagesMax - 1, 100}, {99, PercentagesMax, 0},
      {101, PercentagesMax, PercentagesMax}, {200, 100000, PercentagesMax},  {-200, 1001, PercentagesMin},    {-200, 1000000000, PercentagesMax},
      {-50, PercentagesMax, 0},
  };
  const auto start = std::chrono::steady_clock::now();
  for (const Case& c : cases) EXPECT_EQ(CompoundPercent(c.p, c.n), c.expected) << c.p << " ^ " << c.n;
  // Huge counts end as soon as the value can no longer change.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace tolk
