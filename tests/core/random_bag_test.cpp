// Tests of the random bags: tickets by weight, their caps, seeded draws and removal.
#include "core/random_bag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using Ints = std::vector<int32_t>;

int PendingLogLines() {
  int lines = 0;
  for (const auto& buffer : LogBuffers) lines += static_cast<int>(buffer.size());
  return lines;
}

// The game generator worked out here on its own: S := S * 134775813 + 1
// modulo 2^32, a draw in 0 .. n-1 is the high half of the 64-bit S * n.
struct ReferenceGenerator {
  uint64_t state;
  size_t Draw(size_t n) {
    state = (state * 134775813u + 1u) % 4294967296u;
    return static_cast<size_t>((state * n) >> 32);
  }
};

class RandomBagTest : public ::testing::Test {
 protected:
  void SetUp() override { FullDebug = false; }
  void TearDown() override { FullDebug = false; }
  testing::ServiceScope services;
};

TEST_F(RandomBagTest, WeightsAreRoundedHalfToEven) {
  struct Case {
    double occurrences;
    bool uncapped;
    int32_t tickets;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.4, false, 0},   {0.5, false, 0},  {0.6, false, 1},    {1.0, false, 1},   {1.5, false, 2},
      {2.5, false, 2},   {3.5, false, 4},  {0.0, false, 0},    {-3.0, false, 0},  {-0.5, true, 0},
      {nan, false, 0},   {nan, true, 0},   {-inf, true, 0},    {256.0, false, 256}, {256.5, false, 256},
      {300.0, false, 256}, {inf, false, 256}, {300.0, true, 300}, {1e4, true, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.occurrences) + (c.uncapped ? " uncapped" : ""));
    TRandomBag bag;
    bag.Add(9, false, 1);
    bag.Add(7, c.uncapped, c.occurrences);
    EXPECT_EQ(bag.CountOf(7), c.tickets);
    EXPECT_EQ(bag.Count(), c.tickets + 1);
    // New tickets go at the end.
    EXPECT_EQ(bag.Items().front(), 9);
  }
  EXPECT_EQ(PendingLogLines(), 0);  // not in full-debug mode
}

TEST_F(RandomBagTest, CapIsLoggedOnlyInFullDebugMode) {
  struct Case {
    bool fullDebug, uncapped;
    double occurrences;
    int32_t tickets;
    int logged;
  };
  const Case cases[] = {
      {true, false, 300, 256, 1},
      {false, false, 300, 256, 0},
      {true, true, 300, 300, 0},
      {true, false, 256, 256, 0},
      {true, false, 256.5, 256, 0},  // rounds to 256: not above the cap
      {true, false, 257, 256, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.occurrences));
    ResetLogger();
    FullDebug = c.fullDebug;
    TRandomBag bag;
    bag.Add(3, c.uncapped, c.occurrences);
    EXPECT_EQ(bag.Count(), c.tickets);
    EXPECT_EQ(PendingLogLines(), c.logged);
    EXPECT_EQ(CountLogLines("[Error    ]  TRandomBag.Add: Too much occurences:"), c.logged);
  }
  ResetLogger();
  FullDebug = true;
  TRandomBag bag;
  bag.Add(3, false, 300);
  EXPECT_EQ(CountLogLines(" 300 max allowed: 256"), 1);
  EXPECT_EQ(services.Termination.Requests, 0);
}

TEST_F(RandomBagTest, PointerBagCapsEveryAddAt4096) {
  int a = 0, b = 0;
  struct Case {
    bool uncapped;
    double occurrences;
    int32_t tickets;
  };
  const Case cases[] = {{true, 5000, 4096}, {true, 4096, 4096}, {true, 300, 300}, {false, 5000, 256},
                        {false, 2.5, 2},    {false, 0.5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.occurrences));
    TRandomPntBag<int> bag;
    bag.Add(&b, false, 1);
    bag.Add(&a, c.uncapped, c.occurrences);
    EXPECT_EQ(bag.Count(), c.tickets + 1);
  }
  ResetLogger();
  FullDebug = true;
  TRandomPntBag<int> bag;
  bag.Add(&a, false, 5000);
  EXPECT_EQ(CountLogLines("TRandomPntBag.Add: Too much occurences: 5000 max allowed: 256"), 1);
}

TEST_F(RandomBagTest, TicketCountNeverPassesTheRangeOfADraw) {
  // Checked on the count alone: a bag of two billion tickets is not built here.
  struct Case {
    double occurrences;
    size_t held;
    int32_t tickets;
    int logged;
  };
  const int32_t max = std::numeric_limits<int32_t>::max();
  const Case cases[] = {
      {1e12, 0, max, 1},
      {std::numeric_limits<double>::infinity(), 0, max, 1},
      {10, static_cast<size_t>(max) - 4, 4, 1},
      {4, static_cast<size_t>(max) - 4, 4, 0},
      {1, static_cast<size_t>(max), 0, 1},
      {1, static_cast<size_t>(max) + 10, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.occurrences) + " " + std::to_string(c.held));
    ResetLogger();
    EXPECT_EQ(random_bag::TicketCount(c.occurrences, true, -1, c.held, "TRandomBag.Add: Too much occurences:"),
              c.tickets);
    EXPECT_EQ(CountLogLines("[Error    ]  TRandomBag.Add: Too much occurences:"), c.logged);
  }
}

TEST_F(RandomBagTest, EmptyBagsDrawNothing) {
  SetRandSeed(4242);
  TRandomBag bag;
  EXPECT_EQ(bag.Pick(), TRandomBag::Empty);
  EXPECT_EQ(bag.Pick(true, true), INT32_MIN);
  TRandomPntBag<int> pointers;
  EXPECT_EQ(pointers.Pick(true, false), nullptr);
  // The generator did not move: the next draw elsewhere is the same.
  EXPECT_EQ(GetRandSeed(), 4242u);
  EXPECT_EQ(bag.Count(), 0);
}

TEST_F(RandomBagTest, SeededDrawsFollowTheGameGenerator) {
  const Ints contents = {11, 22, 22, 22, 33, -5, 33};
  for (uint32_t seed : {0u, 1u, 123456789u, 4294967295u}) {
    SCOPED_TRACE(seed);
    TRandomBag bag;
    bag.Add(11, false, 1);
    bag.Add(22, false, 3);
    bag.Add(33, false, 1);
    bag.Add(-5, false, 1);
    bag.Add(33, false, 1);
    ASSERT_EQ(bag.Items(), contents);
    SetRandSeed(seed);
    ReferenceGenerator reference{seed};
    for (int draw = 0; draw < 12; ++draw) EXPECT_EQ(bag.Pick(), contents[reference.Draw(contents.size())]);
    EXPECT_EQ(GetRandSeed(), static_cast<uint32_t>(reference.state));
  }

  // Worked out by hand from seed 0: the state becomes 1, then 134775814,
  // then 3698175007; with 7 tickets the draws are 1*7>>32 = 0,
  // 134775814*7>>32 = 0 and 3698175007*7>>32 = 25887225049>>32 = 6.
  SetRandSeed(0);
  TRandomBag bag;
  for (int32_t value : contents) bag.Add(value);
  EXPECT_EQ(bag.Pick(), 11);
  EXPECT_EQ(bag.Pick(), 11);
  EXPECT_EQ(bag.Pick(), 33);
}

TEST_F(RandomBagTest, DrawsRemovingTicketsFollowTheGenerator) {
  SetRandSeed(777);
  ReferenceGenerator reference{777};
  TRandomBag bag;
  Ints model;
  for (int32_t v = 1; v <= 6; ++v) {
    bag.Add(v, false, v);
    model.insert(model.end(), static_cast<size_t>(v), v);
  }
  while (!model.empty()) {
    const int32_t expected = model[reference.Draw(model.size())];
    model.erase(std::find(model.begin(), model.end(), expected));
    ASSERT_EQ(bag.Pick(true, false), expected);
    ASSERT_EQ(bag.Items(), model);
  }
  EXPECT_EQ(bag.Pick(true, false), TRandomBag::Empty);
}

TEST_F(RandomBagTest, DrawsMatchTheWeightsOverManyDraws) {
  SetRandSeed(20240601);
  TRandomBag bag;
  bag.Add(1, false, 1);
  bag.Add(2, false, 3);
  bag.Add(3, false, 6);
  bag.Add(4, false, 0.4);  // no ticket: never drawn
  constexpr int draws = 100000;
  int seen[5] = {};
  for (int i = 0; i < draws; ++i) {
    const int32_t v = bag.Pick();
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 4);
    ++seen[v];
  }
  // Three standard deviations of a share over 100000 draws stay below 0.005.
  EXPECT_NEAR(seen[1] / double(draws), 0.1, 0.005);
  EXPECT_NEAR(seen[2] / double(draws), 0.3, 0.005);
  EXPECT_NEAR(seen[3] / double(draws), 0.6, 0.005);
  EXPECT_EQ(seen[4], 0);

  // One against three: three out of four on average.
  TRandomBag pair;
  pair.Add(10, false, 1);
  pair.Add(20, false, 3);
  EXPECT_EQ(pair.CountOf(20), 3);
  int twenty = 0;
  for (int i = 0; i < draws; ++i) twenty += pair.Pick() == 20;
  EXPECT_NEAR(twenty / double(draws), 0.75, 0.005);
}

TEST_F(RandomBagTest, PickWithRemoveTakesTheFirstEqualTicketOrAll) {
  // Find a seed whose first draw among three tickets is the last one, so
  // that the ticket removed (the first 5) is not the one drawn.
  uint32_t seed = 0;
  while (ReferenceGenerator{seed}.Draw(3) != 2) ++seed;
  SetRandSeed(seed);
  TRandomBag bag;
  bag.Add(5);
  bag.Add(9);
  bag.Add(5);
  EXPECT_EQ(bag.Pick(true, false), 5);
  EXPECT_EQ(bag.Items(), (Ints{9, 5}));

  // Remove all: every ticket of the drawn value goes, the others stay.
  TRandomBag three;
  three.Add(7, false, 3);
  EXPECT_EQ(three.Pick(true, true), 7);
  EXPECT_EQ(three.Count(), 0);

  TRandomBag mixed;
  mixed.Add(1, false, 2);
  mixed.Add(2, false, 3);
  mixed.Add(1, false, 1);
  mixed.Add(3, false, 1);
  const Ints before = mixed.Items();
  for (uint32_t seed : {99u, 100u, 101u, 102u}) {
    SCOPED_TRACE(seed);
    TRandomBag copy = mixed;
    SetRandSeed(seed);
    const int32_t expected = before[ReferenceGenerator{seed}.Draw(before.size())];
    Ints left = before;
    left.erase(std::remove(left.begin(), left.end(), expected), left.end());
    EXPECT_EQ(copy.Pick(true, true), expected);
    EXPECT_EQ(copy.Items(), left);
  }
}

TEST_F(RandomBagTest, RemoveCountOfAndToStrings) {
  TRandomBag bag;
  for (int32_t v : {4, -2, 4, 8, 4}) bag.Add(v);
  EXPECT_EQ(bag.CountOf(4), 3);
  EXPECT_EQ(bag.CountOf(5), 0);
  bag.Remove(5);  // none: nothing happens
  EXPECT_EQ(bag.Items(), (Ints{4, -2, 4, 8, 4}));
  bag.Remove(4);
  EXPECT_EQ(bag.Items(), (Ints{-2, 4, 8, 4}));
  bag.Remove(4, true);
  EXPECT_EQ(bag.Items(), (Ints{-2, 8}));

  std::vector<std::string> lines = {"old"};
  bag.Add(INT32_MIN);
  bag.ToStrings(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"-2", "8", "-2147483648"}));
  bag.Clear();
  bag.ToStrings(lines);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(bag.Count(), 0);
}

TEST_F(RandomBagTest, PointerBagComparesByReference) {
  // Equal contents, different objects.
  int first = 1, second = 1;
  TRandomPntBag<int> bag;
  bag.Add(&first, false, 2);
  bag.Add(&second, false, 1);
  bag.Remove(&first);
  EXPECT_EQ(bag.Items(), (std::vector<int*>{&first, &second}));
  bag.Add(&first);
  bag.Remove(&first, true);
  EXPECT_EQ(bag.Items(), (std::vector<int*>{&second}));

  SetRandSeed(5);
  ReferenceGenerator reference{5};
  TRandomPntBag<int> drawn;
  int objects[4] = {};
  for (int& object : objects) drawn.Add(&object, false, 2);
  std::vector<int*> model = drawn.Items();
  for (int i = 0; i < 6; ++i) {
    int* const expected = model[reference.Draw(model.size())];
    model.erase(std::remove(model.begin(), model.end(), expected), model.end());
    ASSERT_EQ(drawn.Pick(true, true), expected);
    ASSERT_EQ(drawn.Items(), model);
    if (model.empty()) break;
  }
  // The objects are not the bag's: clearing it frees none of them (they
  // live on the stack, so freeing one would fail under the sanitizers).
  drawn.Clear();
  EXPECT_EQ(drawn.Count(), 0);
}

}  // namespace
}  // namespace tolk
