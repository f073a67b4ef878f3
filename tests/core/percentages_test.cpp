// Tests of the percentage curves and of rounding reals to 32-bit integers.
#include "core/percentages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace tolk {
namespace {

constexpr int32_t Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Min = std::numeric_limits<int32_t>::min();

TEST(RoundingTest, HalvesToEvenAndClampsTo32Bits) {
  struct Case {
    double value;
    int32_t expected;
  } cases[] = {
      {2.5, 2},         {3.5, 4},      {-2.5, -2},        {-3.5, -4},         {2.4999, 2},
      {2.5001, 3},      {0.0, 0},      {-0.5, 0},         {1e12, Max},        {-1e12, Min},
      {2147483647.4, Max}, {-2147483648.6, Min}, {std::nan(""), 0}, {HUGE_VAL, Max}, {-HUGE_VAL, Min},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToInt32(c.value), c.expected) << c.value;
  EXPECT_EQ(ClampToInt32(int64_t{Max} + 1), Max);
  EXPECT_EQ(ClampToInt32(int64_t{Min} - 1), Min);
  EXPECT_EQ(ClampToInt32(-7), -7);
}

TEST(AddPercentTest, RoundsHalvesToEvenAndClampsAtTheLimits) {
  struct Case {
    int32_t value, percent, expected;
  } cases[] = {
      {200, 15, 230}, {5, 50, 8},     {3, 50, 4},       {-5, 50, -8},     {-3, 50, -4},
      {100, -100, 0}, {100, -150, -50}, {0, Max, 0},    {Max, 0, Max},    {Max, 100, Max},
      {Min, 100, Min}, {Max, -100, 0}, {100, Max, Max}, {Min, Min, Max},  {Max, -50, 1073741824},
      {Min, -50, -1073741824},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddPercent(c.value, c.percent), c.expected) << c.value << " + " << c.percent << "%";
}

TEST(PulsePercentTest, RisesToTheMiddleOfEachPeriodAndFalls) {
  struct Case {
    int32_t t, period, expected;
  } cases[] = {
      {0, 20, 0},    {10, 20, 100}, {15, 20, 50},  {5, 20, 50},   {20, 20, 0},  {30, 20, 100},
      {5, 25, 41},   {12, 25, 100}, {24, 25, 0},   {13, 25, 91},  {-5, 20, 0},  {Min, 20, 0},
      {Max, 20, 70}, {2, 2, 0},     {3, 2, 100},   {7, 3, 100},
      // No wave without half a period: a steady 100.
      {0, 1, 100},   {5, 0, 100},   {5, -7, 100},  {Min, Min, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(PulsePercent(c.t, c.period), c.expected) << c.t << " of " << c.period;
}

TEST(DampenPercentTest, ShrinksTheShortfallBelow100) {
  struct Case {
    int32_t p, w, expected;
  } cases[] = {
      {60, 50, 80},  {100, 37, 100}, {0, 100, 0},   {0, 0, 100},   {-50, 50, 25},
      {33, 50, 67},  {150, 33, 116}, {60, 200, 20}, {Min, Max, Min}, {Max, Max, Max},
  };
  for (const Case& c : cases) EXPECT_EQ(DampenPercent(c.p, c.w), c.expected) << c.p << ", " << c.w;
}

TEST(CompoundPercentTest, AppliesAPercentageRepeatedly) {
  struct Case {
    int32_t p, n, expected;
  } cases[] = {
      {90, 2, 81},   {90, 0, 100},          {90, -3, 100},        {50, 1, 50},  {50, 3, 12},
      {150, 2, 225}, {0, 5, 0},             {100, Max, 100},      {-100, 3, -100},
      {-100, 2, 100}, {-100, Max, -100},    {-100, Max - 1, 100}, {99, Max, 0},
      {101, Max, Max}, {200, 100000, Max},  {-200, 1001, Min},    {-200, 1000000000, Max},
      {-50, Max, 0},
  };
  const auto start = std::chrono::steady_clock::now();
  for (const Case& c : cases) EXPECT_EQ(CompoundPercent(c.p, c.n), c.expected) << c.p << " ^ " << c.n;
  // Huge counts end as soon as the value can no longer change.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace tolk
