// The rout rule of stacks whose combat units are disrupted.
#include <cstdint>

#include <gtest/gtest.h>

#include "core/random.h"
#include "forces/group_rout.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// The roll the next Dice(10) gives, without moving the generator.
int32_t NextRoll() {
  const uint32_t seed = GetRandSeed();
  const int32_t roll = Dice(10);
  SetRandSeed(seed);
  return roll;
}

TEST(StackRoutTest, SharesBelowTheCheckHoldAndLargeSharesRoutAtOnce) {
  ServiceScope services;
  struct Case {
    int32_t combat, disrupted, rating;
    bool holds;
  };
  const Case cases[] = {
      {0, 0, 0, true},     // no combat unit
      {100, 29, 0, true},  // 29 percent never checks
      {100, 51, 0, false}, // without a leader above 50 percent routs at once
      {100, 60, 4, true},  // 3 x 4 + 50 = 62 is not below 60: the die decides, and q + 3 = 6 ...
      {100, 63, 4, false}, // ... while 63 percent is past 62
      {2, 2, 20, true},    // a rating of 20 lifts the threshold past 100 percent; q = 11
  };
  for (const Case& c : cases) {
    SetRandSeed(99);
    const int32_t roll = NextRoll();
    bool expected = c.holds;
    if (c.combat == 100 && c.disrupted == 60) expected = roll <= 6;
    if (c.combat == 2) expected = roll <= 14;
    EXPECT_EQ(StackHoldsAgainstRout(c.combat, c.disrupted, c.rating, 7, "First Army"), expected)
        << c.combat << " " << c.disrupted << " " << c.rating;
  }
}

// Between 30 and 50 percent without a leader the stack routs on a roll above 3.
TEST(StackRoutTest, TheDieDecidesBetweenTheThresholds) {
  ServiceScope services;
  int32_t held = 0, routed = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SetRandSeed(seed);
    const int32_t roll = NextRoll();
    const bool holds = StackHoldsAgainstRout(10, 4, 0, 7, "First Army");
    EXPECT_EQ(holds, roll <= 3) << seed;
    (holds ? held : routed)++;
  }
  EXPECT_GT(held, 0);
  EXPECT_GT(routed, 0);
}

}  // namespace
}  // namespace tolk::testing
