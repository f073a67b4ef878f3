// Tests of the random generators, dice, the pre-rolled dice list and the deterministic draws.
#include "core/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "core/log.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// Checks the random draws by running them beside independent models that must give the same values
// and end in the same state. The game generator, the pre-rolled list with its index, the debug
// flag and the LCG seed are shared globals, so a test sets the ones it depends on before it draws.
// Dice takes its rolls from the generator or, for 100 sides with a list loaded, from that list,
// and RandomRound rolls those same dice. A model must therefore make its draws in exactly the
// order the code does. Log lines are searched in the live buffers, so a found line is valid only
// until they change.
const std::string* FindLogLine(std::string_view text) {
  for (const auto& buffer : LogBuffers)
    for (const auto& line : buffer)
      if (line.find(text) != std::string::npos) return &line;
  return nullptr;
}

// The generator's formula written another way: modulo and division on
// 64-bit values instead of wrapping 32-bit arithmetic and a shift.
struct RandomReferenceGenerator {
  // Stays below 2^32 because of the modulo in Next. The products below then fit in 64 bits: state
  // times the multiplier is under 2^60, and state times a positive 32-bit n is under 2^63.
  uint64_t state;
  int64_t Next(int64_t n) {
    state = (state * 134775813ULL + 1ULL) % 4294967296ULL;
    // The state has already moved when n is below 1, so such a draw still uses up one step of the
    // sequence.
    return n < 1 ? 0 : static_cast<int64_t>(state * static_cast<uint64_t>(n) / 4294967296ULL);
  }
};

// Restores the shared dice list and debug flag on both sides of each test, so that a loaded list
// can't change the rolls of a later one.
class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearPreRolledDice();
    FullDebug = false;
    SetRandSeed(0);
  }
  void TearDown() override {
    ClearPreRolledDice();
    FullDebug = false;
  }
  testing::ServiceScope services;
};

TEST_F(RandomTest, GeneratorFollowsItsFormula) {
  // Seed 0: the first state is 1, and 1 * 100 >> 32 is 0.
  SetRandSeed(0);
  EXPECT_EQ(Random(100), 0);
  EXPECT_EQ(GetRandSeed(), 1u);
  EXPECT_EQ(Random(6), 0);
  EXPECT_EQ(GetRandSeed(), 134775814u);
  // The third state is 3698175007. Times 2147483647 and divided by 2^32 it is just under half the
  // state, 1849087502 after the fraction is dropped.
  EXPECT_EQ(Random(INT32_MAX), 1849087502);

  // Values worked out once from the formula, so that a change of it shows.
  SetRandSeed(12345);
  const std::array<int32_t, 5> literal = {38, 28, 7, 55, 63};
  for (int32_t expected : literal) EXPECT_EQ(Random(100), expected);
  EXPECT_EQ(GetRandSeed(), 2721613530u);
  SetRandSeed(0xFFFFFFFFu);
  EXPECT_EQ(Random(100), 96);
  EXPECT_EQ(Random(100), 20);

  for (uint32_t seed : {0u, 1u, 12345u, 0x80000000u, 0xFFFFFFFFu, 3141592653u}) {
    for (int32_t n : {1, 2, 6, 10, 100, 1000000, INT32_MAX}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " n " << n);
      RandomReferenceGenerator reference{seed};
      // A generator object of its own holds its state in Seed, so these draws leave the game
      // generator alone.
      TRandomGenerator generator{seed};
      for (int i = 0; i < 20; ++i) {
        const int32_t draw = generator.Next(n);
        ASSERT_EQ(draw, reference.Next(n));
        ASSERT_GE(draw, 0);
        ASSERT_LT(draw, n);
      }
      EXPECT_EQ(generator.Seed, reference.state);
    }
  }
}

// Code that draws from an empty range still shifts all later draws by one, and seeded sequences
// depend on that.
TEST_F(RandomTest, DrawsBelowOneAdvanceTheStateAndGiveZero) {
  TRandomGenerator generator{7};
  RandomReferenceGenerator reference{7};
  for (int32_t n : {0, -1, INT32_MIN}) {
    EXPECT_EQ(generator.Next(n), 0);
    reference.Next(n);
    EXPECT_EQ(generator.Seed, reference.state);
  }
}

TEST_F(RandomTest, RealDrawIsTheStateOverTwoToThe32) {
  TRandomGenerator generator{0};
  EXPECT_DOUBLE_EQ(generator.NextReal(), 1.0 / 4294967296.0);
  EXPECT_EQ(generator.Seed, 1u);
  generator.Seed = 0xFFFFFFFFu;
  RandomReferenceGenerator reference{0xFFFFFFFFu};
  // Only the step of the state matters here; the drawn value, 0 for n = 1, is thrown away.
  reference.Next(1);
  const double real = generator.NextReal();
  EXPECT_DOUBLE_EQ(real, static_cast<double>(reference.state) / 4294967296.0);
  EXPECT_GE(real, 0.0);
  EXPECT_LT(real, 1.0);
}

// Drawing for display must not disturb seeded game results, so the game seed has to be unchanged
// after both kinds of draw.
TEST_F(RandomTest, DisplayGeneratorIsSeparateFromTheGame) {
  SetRandSeed(4242);
  DisplayRandom().Next(100);
  DisplayRandom().NextReal();
  EXPECT_EQ(GetRandSeed(), 4242u);
  EXPECT_NE(&DisplayRandom(), &GameRandom());
}

TEST_F(RandomTest, RandomizeSeedsFromTheClock) {
  services.Clock.CounterValue = 123456789;
  Randomize();
  const uint32_t first = GetRandSeed();
  Randomize();
  EXPECT_EQ(GetRandSeed(), first);  // same clock, same seed
  services.Clock.CounterValue = 123456790;
  Randomize();
  EXPECT_NE(GetRandSeed(), first);
  // The counter goes back to its first value, so the changed second alone must account for the
  // different seed.
  services.Clock.CounterValue = 123456789;
  services.Clock.Time.Second += 1;
  Randomize();
  EXPECT_NE(GetRandSeed(), first);
}

// The fixed seed makes the counts repeatable. Each face of six is expected 10000 times and each of
// a hundred 1000 times; the bounds lie more than six standard deviations away.
TEST_F(RandomTest, DiceWithoutAListIsUniform) {
  SetRandSeed(2024);
  std::map<int32_t, int> six, hundred;
  for (int i = 0; i < 60000; ++i) ++six[Dice(6)];
  for (int i = 0; i < 100000; ++i) ++hundred[Dice(100)];
  ASSERT_EQ(six.size(), 6u);
  EXPECT_EQ(six.begin()->first, 1);
  EXPECT_EQ(six.rbegin()->first, 6);
  for (const auto& [face, count] : six) {
    EXPECT_GT(count, 9400) << face;
    EXPECT_LT(count, 10600) << face;
  }
  ASSERT_EQ(hundred.size(), 100u);
  EXPECT_EQ(hundred.begin()->first, 1);
  EXPECT_EQ(hundred.rbegin()->first, 100);
  for (const auto& [face, count] : hundred) {
    EXPECT_GT(count, 800) << face;
    EXPECT_LT(count, 1200) << face;
  }
}

TEST_F(RandomTest, DiceIsOneGeneratorDrawPlusOne) {
  for (int32_t n : {1, 6, 99, 100, 1000}) {
    SetRandSeed(99);
    RandomReferenceGenerator reference{99};
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Dice(n), reference.Next(n) + 1) << n;
  }
  // Dice without sides show 1, the zero draw plus one, and still move the generator.
  for (int32_t n : {0, -5}) {
    SetRandSeed(99);
    EXPECT_EQ(Dice(n), 1);
    EXPECT_NE(GetRandSeed(), 99u);
  }
}

// A list whose value at position i is 1000 + i, so that a roll tells where it was read.
void LoadIndexedList(int count) {
  ClearPreRolledDice();
  for (int i = 0; i < count; ++i) PreRolledDice.push_back(1000 + i);
  // Set after clearing, as an index of 0 puts the list in use even when it holds no values. The
  // case of count 0 relies on this to reach the list path.
  PreRolledIndex = 0;
}

// The expected rolls of the hundred-sided die over a list of 1000 + i values:
// a step of 1 to 10 from the game generator, a restart at 1 to 10 when the
// step leaves the list, and a generator roll when even the restart is outside.
int32_t ExpectedListRoll(RandomReferenceGenerator& reference, int32_t& index, int32_t count) {
  // With 50 values and index 45, a draw of 7 leads to 53, which is outside, so a second draw picks
  // the restart. One roll can thus take one, two or three draws.
  int32_t next = index + static_cast<int32_t>(reference.Next(10)) + 1;
  if (next >= count) next = static_cast<int32_t>(reference.Next(10)) + 1;
  // The index is stored even when it lies outside. With 10 values a restart at 10 is kept, and the
  // next step from there leaves the list again.
  index = next;
  if (next >= count) return static_cast<int32_t>(reference.Next(100)) + 1;
  return 1000 + next;
}

TEST_F(RandomTest, PreRolledListIsSteppedThroughAndRestarted) {
  LoadIndexedList(50);
  SetRandSeed(777);
  RandomReferenceGenerator reference{777};
  int32_t expectedIndex = 0, previous = 0;
  std::set<int32_t> steps, restarts;
  for (int i = 0; i < 2000; ++i) {
    const int32_t roll = Dice(100);
    ASSERT_EQ(roll, ExpectedListRoll(reference, expectedIndex, 50));
    ASSERT_EQ(PreRolledIndex, expectedIndex);
    const int32_t position = roll - 1000;
    ASSERT_GE(position, 1);  // the first value is never used
    ASSERT_LT(position, 50);
    // A restart can't be mistaken for a step: leaving a list of 50 takes a position of at least
    // 40, and a restart lands at 10 or lower.
    if (position > previous) {
      steps.insert(position - previous);
    } else {
      restarts.insert(position);
    }
    previous = position;
  }
  EXPECT_EQ(steps, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_FALSE(restarts.empty());
  for (int32_t restart : restarts) {
    EXPECT_GE(restart, 1);
    EXPECT_LE(restart, 10);
  }
  EXPECT_EQ(CountLogLines("too short"), 0);
}

// Only the die with exactly 100 sides reads the list; even 99 sides must leave the index where it
// was.
TEST_F(RandomTest, OtherDiceIgnoreTheList) {
  LoadIndexedList(50);
  SetRandSeed(5);
  RandomReferenceGenerator reference{5};
  for (int i = 0; i < 200; ++i) ASSERT_EQ(Dice(99), reference.Next(99) + 1);
  EXPECT_EQ(PreRolledIndex, 0);
}

TEST_F(RandomTest, ShortListsNeverReadOutside) {
  struct Case {
    int count;
    bool fromListOnly;
  };
  // Restarts land at 1 to 10, so 11 values are the fewest that hold each of them. With 0 or 1
  // values no position from 1 up exists, and with 10 only a restart at 10 falls outside.
  for (const Case c : {Case{0, false}, Case{1, false}, Case{10, false}, Case{11, true}}) {
    for (bool fullDebug : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "count " << c.count << " full debug " << fullDebug);
      // The counts below are for one combination of list length and debug mode, so earlier lines
      // have to go first.
      ResetLogger();
      FullDebug = fullDebug;
      LoadIndexedList(c.count);
      SetRandSeed(31337);
      RandomReferenceGenerator reference{31337};
      int32_t expectedIndex = 0;
      int fromList = 0;
      for (int i = 0; i < 500; ++i) {
        const int32_t roll = Dice(100);
        ASSERT_EQ(roll, ExpectedListRoll(reference, expectedIndex, c.count));
        ASSERT_NE(roll, 1000);  // never the value at index 0
        if (roll > 1000) {
          ASSERT_LT(roll, 1000 + c.count);
          ++fromList;
        } else {
          ASSERT_GE(roll, 1);
          ASSERT_LE(roll, 100);
        }
      }
      if (c.fromListOnly) {
        EXPECT_EQ(fromList, 500);
      } else if (c.count <= 1) {
        EXPECT_EQ(fromList, 0);
      } else {
        EXPECT_GT(fromList, 0);
        EXPECT_LT(fromList, 500);
      }
      // The report depends on the length of the list and not on the roll: with 10 values it
      // appears for all 500 rolls, including those that the list did serve.
      const bool reported = fullDebug && c.count <= 10;
      EXPECT_EQ(CountLogLines("Dice & sysPreRolledDices: too short array of dices"), reported ? 500 : 0);
      if (reported) {
        EXPECT_NE(FindLogLine("[Error    ]  Dice & sysPreRolledDices"), nullptr);
      }
      EXPECT_EQ(CountLogLines("[Critical ]"), 0);
      EXPECT_EQ(services.Termination.Requests, 0);
    }
  }
}

TEST_F(RandomTest, LoadingReadsIntegersAndSkipsJunk) {
  testing::TempFolder folder;
  // Both line endings and spaces around a number are accepted, and so is a minus sign but not a
  // plus sign. 99999999999 is junk because it doesn't fit in 32 bits.
  folder.Write("GameData/PRDices.ini", "17\r\nword\r\n\r\n42\n  -3 \n+5\n1-2\n-\n99999999999\n   \n2147483647");
  const std::string path = folder.Root + "GameData\\PRDices.ini";
  LoadPreRolledDice(path);
  EXPECT_EQ(PreRolledDice, (std::vector<int32_t>{17, 42, -3, 2147483647}));
  EXPECT_EQ(PreRolledIndex, 0);

  // One warning per junk line, naming the file and the line; blank lines are silent.
  EXPECT_EQ(CountLogLines("Invalid line in pre-rolled dice file, skipped:"), 5);
  EXPECT_EQ(CountLogLines("[Warning  ]"), 5);
  // Blank lines are silent but still counted, so the numbers match the file: "+5" is the sixth
  // line although the third is empty.
  for (int line : {2, 6, 7, 8, 9}) {
    const std::string expected = "Invalid line in pre-rolled dice file, skipped: " + path + " " + std::to_string(line);
    EXPECT_NE(FindLogLine(expected), nullptr) << line;
  }
  EXPECT_NE(FindLogLine("LoadPreRolledDice"), nullptr);
  EXPECT_EQ(CountLogLines(path + " 3"), 0);
  EXPECT_EQ(CountLogLines(path + " 10"), 0);
}

TEST_F(RandomTest, LoadingWithoutValuesLeavesNoList) {
  testing::TempFolder folder;
  folder.Write("one.ini", "64\n");
  LoadPreRolledDice(folder.Root + "one.ini");
  EXPECT_EQ(PreRolledDice, (std::vector<int32_t>{64}));
  EXPECT_EQ(PreRolledIndex, 0);

  // A missing file replaces what was loaded with no list.
  LoadPreRolledDice(folder.Root + "missing.ini");
  EXPECT_TRUE(PreRolledDice.empty());
  // An index of -1 marks that no list is in use, unlike 0 with an empty list, which would still
  // take the list path.
  EXPECT_EQ(PreRolledIndex, -1);

  folder.Write("junk.ini", "abc\n\n\r\n");
  LoadPreRolledDice(folder.Root + "junk.ini");
  EXPECT_TRUE(PreRolledDice.empty());
  EXPECT_EQ(PreRolledIndex, -1);
  EXPECT_EQ(CountLogLines("Invalid line in pre-rolled dice file"), 1);

  folder.Write("empty.ini", "");
  LoadPreRolledDice(folder.Root + "empty.ini");
  EXPECT_EQ(PreRolledIndex, -1);

  // Without a list, Dice (100) is the generator again.
  SetRandSeed(8);
  RandomReferenceGenerator reference{8};
  EXPECT_EQ(Dice(100), reference.Next(100) + 1);
}

// The chance of moving away is the size of the fraction: 2.3 should give 3 in about 6000 of 20000
// rounds, and -2.3 should give -3 equally often.
TEST_F(RandomTest, RandomRoundMovesAwayFromZeroWithTheFractionsChance) {
  struct Case {
    double x;
    int32_t towardZero, awayFromZero;
  };
  for (const Case c : {Case{2.3, 2, 3}, Case{-2.3, -2, -3}, Case{0.75, 0, 1}}) {
    SCOPED_TRACE(c.x);
    SetRandSeed(11);
    int away = 0;
    for (int i = 0; i < 20000; ++i) {
      const int32_t r = RandomRound(c.x);
      ASSERT_TRUE(r == c.towardZero || r == c.awayFromZero) << r;
      away += r == c.awayFromZero;
    }
    const double expected = std::fabs(c.x - std::trunc(c.x)) * 20000;
    EXPECT_NEAR(away, expected, 500);
  }
  SetRandSeed(11);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(RandomRound(4.0), 4);
    ASSERT_EQ(RandomRound(-7.0), -7);
    ASSERT_EQ(RandomRound(0.0), 0);
  }
  EXPECT_EQ(RandomRound(1e12), INT32_MAX);
  EXPECT_EQ(RandomRound(-1e12), INT32_MIN);
  EXPECT_EQ(RandomRound(std::nan("")), 0);
}

TEST_F(RandomTest, RandomRoundRollsThePreRolledDie) {
  ClearPreRolledDice();
  // Twenty values are enough for each restart to stay inside, so every roll is 50 and the rounding
  // no longer depends on chance.
  PreRolledDice.assign(20, 50);
  PreRolledIndex = 0;
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(RandomRound(2.6), 3);  // 50 is not above 60
    ASSERT_EQ(RandomRound(2.3), 2);  // 50 is above 30
    // A roll equal to the fraction's percentage still moves away from zero: 50 is not above 50.
    ASSERT_EQ(RandomRound(-2.5), -3);
  }
}

TEST_F(RandomTest, RandomSignIsHalfAndHalf) {
  SetRandSeed(3);
  RandomReferenceGenerator reference{3};
  int plus = 0;
  for (int i = 0; i < 10000; ++i) {
    const int32_t sign = RandomSign();
    // A draw of 0 from two means minus. Swapping the signs would keep the balance below but change
    // seeded games.
    ASSERT_EQ(sign, reference.Next(2) == 0 ? -1 : 1);
    plus += sign == 1;
  }
  EXPECT_NEAR(plus, 5000, 300);
}

TEST_F(RandomTest, LcgRandomSequence) {
  LcgSeed = 0;
  // Seed and range are both divided by 65536 before they are multiplied: 1013904223 gives 15470,
  // 655360 gives 10, and the result is 154700.
  EXPECT_EQ(LcgRandom(655360), 154700);
  EXPECT_EQ(LcgSeed, 1013904223);
  EXPECT_EQ(LcgRandom(655360), 182560);
  EXPECT_EQ(LcgSeed, 1196435762);
  // The seed wraps to a negative value; division truncates toward zero.
  EXPECT_EQ(LcgRandom(655360), -118270);
  EXPECT_EQ(LcgSeed, -775096599);
  EXPECT_EQ(LcgRandom(INT32_MAX), -713206522);
  EXPECT_EQ(LcgSeed, -1426500812);

  LcgSeed = -1;
  EXPECT_EQ(LcgRandom(65535), 0);  // a range below 65536 always gives 0
  EXPECT_EQ(LcgSeed, 1012239698);
  LcgSeed = INT32_MAX;
  LcgRandom(65536);
  // The expected seed is computed in 64 bits and then cut to the low 32, because the product would
  // overflow a signed 32-bit integer.
  EXPECT_EQ(LcgSeed, static_cast<int32_t>(static_cast<uint32_t>(
                         (static_cast<uint64_t>(INT32_MAX) * 1664525u + 1013904223u) & 0xFFFFFFFFu)));
  LcgSeed = INT32_MIN;
  const int32_t r = LcgRandom(INT32_MIN);
  EXPECT_EQ(r, (LcgSeed / 65536) * (INT32_MIN / 65536));
}

// The budget spent one item at a time, as the rule is stated.
int32_t StepCountByHand(int32_t budget, int32_t count) {
  if (budget <= 0 || count <= 0) return 0;
  int32_t items = 0, price = 1, atPrice = 0;
  while (budget > 0) {
    budget -= price;
    // An item counts only if the budget covers its full price. With budget 10 and count 3, three
    // items at 1 and three at 2 leave 1, which can't pay the next price of 3, so the answer is 6.
    if (budget >= 0) ++items;
    if (++atPrice == count) {
      atPrice = 0;
      ++price;
    }
  }
  return items;
}

TEST_F(RandomTest, StepCount) {
  struct Case {
    int32_t budget, count, items;
  };
  // For the largest budget and count 1, prices 1 to 65535 add up to 2147450880, and the 32767 left
  // over can't pay 65536.
  const Case cases[] = {
      {10, 3, 6}, {0, 3, 0},   {-5, 3, 0}, {10, 0, 0},   {10, -1, 0},
      {1, 1, 1},  {2, 1, 1},   {3, 1, 2},  {9, 3, 6},    {7, 2, 4},
      {INT32_MAX, 1, 65535},   {INT32_MAX, INT32_MAX, INT32_MAX},
      {INT32_MAX, 1000, 2071930}};
  for (const Case& c : cases) EXPECT_EQ(StepCount(c.budget, c.count), c.items) << c.budget << " " << c.count;
  // The small grid compares each result with the spending loop and covers exact spends, leftovers
  // and inputs that aren't positive.
  for (int32_t budget = -2; budget <= 300; ++budget)
    for (int32_t count = -1; count <= 15; ++count)
      ASSERT_EQ(StepCount(budget, count), StepCountByHand(budget, count)) << budget << " " << count;
}

}  // namespace
}  // namespace tolk
