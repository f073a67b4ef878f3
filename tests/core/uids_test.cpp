// Tests of UID allocation, the binary search by UID and the integer-pair comparisons.
#include "core/uids.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

class UidTest : public ::testing::Test {
 protected:
  // The UID counters are globals shared by the whole test program. Resetting them before and after
  // each test keeps the exact UIDs below independent of the test order and leaves no moved counter
  // behind.
  void SetUp() override { ResetUIDCounters(); }
  void TearDown() override { ResetUIDCounters(); }
  testing::ServiceScope services;
};

// Asking with -2 requests a new UID. The counter holds the next UID to hand out, not the last one
// given, so it stands at 1000003 after 1000002 was returned.
TEST_F(UidTest, FreshGameUIDsCountUpFromTheFirst) {
  EXPECT_EQ(MakeGameUID(-2), 1000001);
  EXPECT_EQ(MakeGameUID(-2), 1000002);
  EXPECT_EQ(GameUIDCounter, 1000003);
  ResetGameUID();
  EXPECT_EQ(MakeGameUID(-2), 1000001);
}

TEST_F(UidTest, ReservingMovesTheCounterOnlyUpwards) {
  struct Step {
    int32_t ask;
    int32_t expected;
    int32_t counterAfter;
  };
  // The steps run in order on one counter, so a row depends on those above it. Asking for a UID at
  // or above the counter moves the counter to that UID plus one: 1000500 leaves 1000501. Anything
  // lower comes back unchanged and moves nothing.
  const Step steps[] = {
      {1000500, 1000500, 1000501},  // above the counter: reserved
      {-2, 1000501, 1000502},       // next new one follows it
      {1000100, 1000100, 1000502},  // below: returned, counter stays
      {1000502, 1000502, 1000503},  // equal to the counter: reserved
      {-1, -1, 1000503},            // none
      {-7, -7, 1000503},            // other negatives come back unchanged
      {5, 5, 1000503},
      {-2, 1000503, 1000504},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.ask);
    EXPECT_EQ(MakeGameUID(step.ask), step.expected);
    EXPECT_EQ(GameUIDCounter, step.counterAfter);
  }
}

TEST_F(UidTest, FrozenAllocatorHandsOutNothing) {
  {
    GameUIDFreeze freeze;
    EXPECT_TRUE(GameUIDFrozen);
    // While frozen, the request for a new UID comes back as -2 itself, so a caller can get a
    // negative value instead of a UID.
    EXPECT_EQ(MakeGameUID(-2), -2);
    // An explicit UID above the counter is still returned but no longer reserved; the counter
    // stays at the first game UID.
    EXPECT_EQ(MakeGameUID(2000000), 2000000);
    EXPECT_EQ(GameUIDCounter, FirstGameUID);
  }
  EXPECT_FALSE(GameUIDFrozen);
  // No UID was used up during the freeze, so the first one is still available.
  EXPECT_EQ(MakeGameUID(-2), FirstGameUID);
}

TEST_F(UidTest, FreezeEndsWhenAnExceptionPasses) {
  // The freeze object lives inside the try block, so unwinding destroys it before the handler
  // runs. Its destructor ends the freeze; code that cleared the flag at the end of the block would
  // be skipped by the throw.
  try {
    GameUIDFreeze freeze;
    EXPECT_EQ(MakeGameUID(-2), -2);
    throw std::runtime_error("bad orders file");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(GameUIDFrozen);
  EXPECT_EQ(MakeGameUID(-2), FirstGameUID);
}

TEST_F(UidTest, WarnsWhenTheGameRangeNearsItsEnd) {
  // The warning comes with UID 2147482646, which is 1001 below the largest 32-bit value. The UIDs
  // just before and after it add no line, so the log is not flooded as the range runs out.
  GameUIDCounter = 2147482645;
  EXPECT_EQ(MakeGameUID(-2), 2147482645);
  EXPECT_EQ(CountLogLines("Make Game UID will stall within minutes!"), 0);
  EXPECT_EQ(MakeGameUID(-2), 2147482646);
  EXPECT_EQ(CountLogLines("Make Game UID will stall within minutes!"), 1);
  EXPECT_EQ(CountLogLines("[Warning  ]"), 1);
  EXPECT_EQ(MakeGameUID(-2), 2147482647);
  EXPECT_EQ(CountLogLines("Make Game UID will stall within minutes!"), 1);
}

TEST_F(UidTest, TheLargestUIDNeverOverflowsTheCounter) {
  // New UIDs stop at INT32_MAX - 1, because handing out INT32_MAX would need a counter one higher
  // than 32 bits can hold. A counter standing at INT32_MAX therefore means that the range is used
  // up.
  GameUIDCounter = INT32_MAX - 1;
  EXPECT_EQ(MakeGameUID(-2), INT32_MAX - 1);
  EXPECT_EQ(GameUIDCounter, INT32_MAX);
  // The range is used up: no UID, the counter stays, an error is logged.
  EXPECT_EQ(MakeGameUID(-2), -1);
  EXPECT_EQ(GameUIDCounter, INT32_MAX);
  EXPECT_EQ(CountLogLines("No game UID left"), 1);
  EXPECT_EQ(MakeGameUID(-2), -1);
  // Each refused request logs its own error.
  EXPECT_EQ(CountLogLines("No game UID left"), 2);

  // Reserving the largest UID keeps the counter at the limit.
  ResetGameUID();
  // Reserving normally sets the counter to the UID plus one, which would overflow here, so it
  // stops at INT32_MAX. New UIDs are refused from then on, while explicit ones such as 2000000
  // still come back unchanged.
  EXPECT_EQ(MakeGameUID(INT32_MAX), INT32_MAX);
  EXPECT_EQ(GameUIDCounter, INT32_MAX);
  EXPECT_EQ(MakeGameUID(INT32_MAX), INT32_MAX);
  EXPECT_EQ(GameUIDCounter, INT32_MAX);
  EXPECT_EQ(MakeGameUID(-2), -1);
  EXPECT_EQ(MakeGameUID(2000000), 2000000);
  EXPECT_EQ(GameUIDCounter, INT32_MAX);
}

TEST_F(UidTest, SystemUIDs) {
  EXPECT_EQ(MakeSystemUID(-2), 500001);
  EXPECT_EQ(MakeSystemUID(-2), 500002);
  EXPECT_EQ(MakeSystemUID(12), 12);
  EXPECT_EQ(MakeSystemUID(-1), -1);
  // Unlike MakeGameUID, explicit values do not reserve anything: after 2000000 the counter stands
  // at 500003, moved just by the two new UIDs.
  EXPECT_EQ(MakeSystemUID(2000000), 2000000);
  EXPECT_EQ(SystemUIDCounter, 500003);
  // Game UIDs are a separate counter.
  EXPECT_EQ(MakeGameUID(-2), FirstGameUID);
  EXPECT_EQ(SystemUIDCounter, 500003);
}

TEST_F(UidTest, SystemUIDsStayBelowTheGameRange) {
  SystemUIDCounter = 998998;
  EXPECT_EQ(MakeSystemUID(-2), 998998);
  EXPECT_EQ(CountLogLines("Make System UID is coming within higher limit!"), 0);
  // The warning is tied to handing out 998999, so it appears once in each pass through the range.
  EXPECT_EQ(MakeSystemUID(-2), 998999);
  EXPECT_EQ(CountLogLines("Make System UID is coming within higher limit!"), 1);

  // A used-up range starts again at its bottom, never entering the game range.
  SystemUIDCounter = 999999;
  EXPECT_EQ(MakeSystemUID(-2), 999999);
  // The last system UID is 1000000. The next request starts again at 500001, so UIDs can repeat
  // after a full pass.
  EXPECT_EQ(MakeSystemUID(-2), FirstGameUID - 1);
  EXPECT_EQ(MakeSystemUID(-2), FirstSystemUID);
  EXPECT_EQ(MakeSystemUID(-2), FirstSystemUID + 1);
  // A session long enough to go round several times never gets -1 or a game UID.
  for (int round = 0; round < 3; ++round)
    for (int32_t i = 0; i < FirstGameUID - FirstSystemUID; ++i) {
      const int32_t made = MakeSystemUID(-2);
      // A plain test with a return reports the first bad UID once, instead of up to 1.5 million
      // failures.
      if (made < FirstSystemUID || made >= FirstGameUID) {
        ADD_FAILURE() << "system UID " << made << " outside its range";
        return;
      }
    }
  EXPECT_EQ(SystemUIDCounter, FirstSystemUID + 2);
  // One warning came from the direct request above and one from each of the three passes.
  EXPECT_EQ(CountLogLines("Make System UID is coming within higher limit!"), 4);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(MakeGameUID(-2), FirstGameUID);
}

// A minimal type with the two members that FastFind, CompareUID and CompareSortValue read; they
// are templates and need no common base.
struct Item {
  int32_t UID = 0;
  int32_t SortValue = 0;
};

// Keeps the order it is given and does not sort, so callers that search the result must pass
// ascending UIDs.
std::vector<std::unique_ptr<Item>> ItemsWithUIDs(const std::vector<int32_t>& uids) {
  std::vector<std::unique_ptr<Item>> items;
  for (int32_t uid : uids) items.push_back(std::make_unique<Item>(Item{uid, 0}));
  return items;
}

TEST_F(UidTest, FastFindSearchesASortedList) {
  const auto items = ItemsWithUIDs({3, 8, 15});
  struct Case {
    int32_t uid;
    int32_t index;
  };
  // The misses cover a gap (9), values below the first item (1 and -1) and one above the last
  // (16).
  for (const Case c : {Case{3, 0}, Case{8, 1}, Case{15, 2}, Case{9, -1}, Case{1, -1}, Case{16, -1}, Case{-1, -1}}) {
    SCOPED_TRACE(c.uid);
    EXPECT_EQ(FastFind(items, c.uid), c.index);
  }
  EXPECT_EQ(FastFind(ItemsWithUIDs({}), 8), -1);
  EXPECT_EQ(FastFind(ItemsWithUIDs({8}), 8), 0);
  EXPECT_EQ(FastFind(ItemsWithUIDs({8}), 7), -1);
}

TEST_F(UidTest, FastFindFindsEveryItemOfALongList) {
  std::vector<int32_t> uids;
  // A step of 3 leaves gaps between neighbours, so 1000002 must be missed while 1000004 is found
  // at index 1. The UID INT32_MAX at the end checks the search at the top of the range.
  for (int32_t i = 0; i < 5000; ++i) uids.push_back(1000001 + 3 * i);
  uids.push_back(INT32_MAX);
  const auto items = ItemsWithUIDs(uids);
  for (size_t i = 0; i < uids.size(); ++i) ASSERT_EQ(FastFind(items, uids[i]), static_cast<int32_t>(i));
  EXPECT_EQ(FastFind(items, 1000002), -1);
  EXPECT_EQ(FastFind(items, INT32_MIN), -1);
  EXPECT_EQ(FastFind(items, INT32_MAX - 1), -1);
  EXPECT_EQ(FastFind(items, FirstGameUID), 0);
  EXPECT_EQ(FastFind(items, INT32_MAX), static_cast<int32_t>(uids.size()) - 1);

  // The same search over plain values, through an accessor.
  EXPECT_EQ(FastFind(uids, 1000004, [](int32_t uid) { return uid; }), 1);
  // None of the searches above may trigger the report for a search that does not end.
  EXPECT_EQ(CountLogLines("FastFind"), 0);
}

TEST_F(UidTest, FastFindLoopIsReportedAsAnError) {
  // Called directly, since the ordinary searches above do not lead to this report. It must log an
  // error without asking the program to terminate.
  ReportFastFindLoop();
  EXPECT_EQ(CountLogLines("Erroneous logic in Fast Find method"), 1);
  EXPECT_EQ(CountLogLines("[Error    ]"), 1);
  EXPECT_EQ(services.Termination.Requests, 0);
}

TEST(UidComparisons, OrderPairsByTheirKeys) {
  struct Case {
    TIntObject a, b;
    int intAsc, pairAsc;
  };
  // Int order compares Value first and Pair order compares Secondary first, each using the other
  // member for ties. With {1, 9} and {2, 0}, 1 < 2 gives -1 but 9 > 0 gives 1. At the extremes a
  // comparison by subtraction would fail: INT32_MIN - INT32_MAX wraps to 1 and has the wrong sign.
  const Case cases[] = {
      {{1, 9}, {2, 0}, -1, 1},   // value decides IntAsc, secondary decides PairAsc
      {{2, 0}, {1, 9}, 1, -1},
      {{5, 1}, {5, 2}, -1, -1},  // tie on value: secondary; tie broken the same for pairs
      {{4, 7}, {5, 7}, -1, -1},  // tie on secondary: value
      {{5, 2}, {5, 2}, 0, 0},
      {{INT32_MIN, 0}, {INT32_MAX, 0}, -1, -1},  // no overflow at the extremes
      {{INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}, 1, -1},
  };
  // Just the sign of a comparison result matters, so it is reduced to -1, 0 or 1 before it is
  // compared.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a.Value << "," << c.a.Secondary << " vs " << c.b.Value << ","
                                      << c.b.Secondary);
    EXPECT_EQ(sign(CompareIntAsc(c.a, c.b)), c.intAsc);
    // Descending order is the exact reverse of ascending order, ties on the first key included.
    EXPECT_EQ(sign(CompareIntDesc(c.a, c.b)), -c.intAsc);
    EXPECT_EQ(sign(ComparePairAsc(c.a, c.b)), c.pairAsc);
    EXPECT_EQ(sign(ComparePairDesc(c.a, c.b)), -c.pairAsc);
  }
  // UID and SortValue rank these two in opposite ways, so a comparison that read the wrong member
  // would fail.
  Item low{3, 20}, high{8, 10};
  EXPECT_LT(CompareUID(low, high), 0);
  EXPECT_GT(CompareSortValue(low, high), 0);
  EXPECT_EQ(CompareUID(low, low), 0);
}

}  // namespace
}  // namespace tolk
