// Tests of the integer lists: text forms and their readers, sorting, scaling and the plain list.
#include "core/int_lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/log.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using Ints = std::vector<int32_t>;

// Copies the stored values out through the iterators, so expectations compare the list itself and
// do not lean on its text forms, which have tests of their own.
Ints ValuesOf(const TIntList& list) { return Ints(list.begin(), list.end()); }
Ints ValuesOf(const TIntegerList& list) { return Ints(list.begin(), list.end()); }

// Built through Add, so order and duplicates stay exactly as given.
TIntList ListOf(const Ints& values) {
  TIntList list;
  for (int32_t value : values) list.Add(value);
  return list;
}

// "0|1|...|n-1|": longer than the 16383 fields the field splitter lists.
std::string LongListText(int n) {
  // The values climb by 7 from -50000. With n = 20000 the last one is 19999 * 7 - 50000 = 89993,
  // so the fields vary in sign and in number of digits.
  std::string text;
  for (int i = 0; i < n; ++i) text += std::to_string(i * 7 - 50000) + "|";
  return text;
}

// GoogleTest builds a fresh fixture for each test, so each one gets its own ServiceScope. The
// checks for an empty log and for exact line counts depend on starting without lines from another
// test.
class IntListTest : public ::testing::Test {
 protected:
  testing::ServiceScope services;
};

TEST_F(IntListTest, WriteToStrPutsTheSeparatorAfterEveryValue) {
  EXPECT_EQ(TIntList().WriteToStr(), "");
  EXPECT_EQ(ListOf({3, -1, 0}).WriteToStr(), "3|-1|0|");
  EXPECT_EQ(ListOf({INT32_MIN, INT32_MAX}).WriteToStr(), "-2147483648|2147483647|");
  EXPECT_EQ(ListOf({3, -1, 0}).ToSepString(','), "3,-1,0,");
  EXPECT_EQ(TIntList().ToSepString(','), "");
}

TEST_F(IntListTest, BothReadersRoundTripWhatWasWritten) {
  const std::string texts[] = {"", "7|", "3|-1|0|", "-2147483648|2147483647|", "0|0|0|", LongListText(20000)};
  for (const std::string& text : texts) {
    // Only the first 40 characters go into the trace, because the long text would flood a failure
    // message.
    SCOPED_TRACE(text.substr(0, 40));
    TIntList lenient;
    lenient.SetFromStr(text);
    EXPECT_EQ(lenient.WriteToStr(), text);
    TIntList strict;
    strict.ReadFrmStr(text, true);
    EXPECT_EQ(strict.WriteToStr(), text);
  }
  // Well-formed text must pass through both readers without a log line, the limits of int32
  // included.
  EXPECT_TRUE(LogBuffers[ChannelMain].empty());
}

TEST_F(IntListTest, LenientReaderCountsEveryFieldAndNeverFails) {
  struct Case {
    std::string text;
    Ints expected;
  };
  // The result has as many values as the text has fields. A field that is not an integer holds its
  // place as 0, so "a|5|" gives 0, 5. An empty field holds no place: in "1||2|" the 2 moves up to
  // the second slot and the third stays 0. The hexadecimal form "$10" reads as 16.
  const Case cases[] = {
      {"", {}},
      {"7", {7}},
      {"1||2|", {1, 2, 0}},  // the empty field is counted but skipped: a 0 at the end
      {"a|5|", {0, 5}},
      {"NULL", {0}},
      {"a|b|", {0, 0}},
      {"1|x|3|", {1, 0, 3}},
      {"|||", {0, 0, 0}},
      {"|", {0}},
      {"99999999999|4|", {0, 4}},
      {"-2147483649|2147483648|", {0, 0}},
      {"-5|-0|", {-5, 0}},
      {"2-3|", {0}},
      {" 8|", {8}},  // leading blanks belong to an integer
      {"$10|", {16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The 42 must be gone afterwards, which shows that SetFromStr replaces the old content even
    // when the text is empty.
    TIntList list = ListOf({42});
    list.SetFromStr(c.text);
    EXPECT_EQ(ValuesOf(list), c.expected);
  }
  EXPECT_TRUE(LogBuffers[ChannelMain].empty());
}

TEST_F(IntListTest, StrictReaderSkipsEmptyFieldsAndStopsAtBadNumbers) {
  struct Case {
    std::string text;
    Ints expected;
    bool warns;
  };
  // Two kinds of bad field differ here. One with foreign characters, such as "x" or "+5", reads as
  // 0 and reading goes on. One made only of digits, "-" or blanks that still gives no int32, such
  // as "2-3" or "2147483648", ends the reading with a warning, and the values before it are kept.
  // The last field is read even without a separator after it.
  const Case cases[] = {
      {"", {}, false},
      {"1||2|", {1, 2}, false},
      {"|||", {}, false},
      {"1|x|2", {1, 0, 2}, false},  // other characters than digits and '-' read as 0
      {"a|b|", {0, 0}, false},
      {"NULL", {0}, false},
      {"+5|", {0}, false},
      {" 6 |", {6}, false},
      {"-7|", {-7}, false},
      {"1|2-3|4", {1}, true},
      {"5|-|6|", {5}, true},
      {"99999999999|5", {}, true},
      {"1|2147483648|", {1}, true},
      {"3| |4|", {3}, true},  // blanks only
      // Nine digits or fewer, with or without "-", and the longer numbers
      // around them read alike.
      {"999999999|-999999999|1000000000|-2147483648|", {999999999, -999999999, 1000000000, INT32_MIN}, false},
      {"-0|007|-007|0|", {0, 7, -7, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The log is emptied for each case, otherwise warnings of earlier cases would be added to the
    // count.
    ResetLogger();
    TIntList list = ListOf({42});
    list.ReadFrmStr(c.text, true);
    EXPECT_EQ(ValuesOf(list), c.expected);
    // Reading ends at the first bad number, so one call gives at most one warning.
    EXPECT_EQ(CountLogLines("Unable to convert"), c.warns ? 1 : 0);
    if (c.warns) {
      // The warning is the newest line, and it quotes the whole text, not just the field that
      // failed.
      const std::string& line = LogBuffers[ChannelMain].back();
      EXPECT_NE(line.find("[Warning  ]"), std::string::npos) << line;
      EXPECT_NE(line.find("TIntList.ReadFrmStr"), std::string::npos) << line;
      EXPECT_NE(line.find("Unable to convert " + c.text + " in a numeric"), std::string::npos) << line;
    }
  }
}

TEST_F(IntListTest, StrictReaderAppendsUnlessAskedToClear) {
  TIntList list = ListOf({9});
  list.ReadFrmStr("1|2|", false);
  EXPECT_EQ(ValuesOf(list), (Ints{9, 1, 2}));
  list.ReadFrmStr("", false);
  // Empty text adds nothing, and without the clear flag the old values stay. The same text with
  // the flag set empties the list.
  EXPECT_EQ(ValuesOf(list), (Ints{9, 1, 2}));
  list.ReadFrmStr("", true);
  EXPECT_EQ(ValuesOf(list), Ints{});
  list.ReadFrmStr("4;;5;", true, ';');
  EXPECT_EQ(ValuesOf(list), (Ints{4, 5}));
}

TEST_F(IntListTest, ContainsScansAndWithSortedStopsAtTheFirstGreaterValue) {
  const TIntList unsorted = ListOf({1, 3, 7, 5});
  EXPECT_FALSE(unsorted.Contains(5, true));  // stops at 7
  EXPECT_TRUE(unsorted.Contains(5, false));
  EXPECT_FALSE(unsorted.Contains(4, false));
  // On a list that is not ascending the answer is the scan's, whatever a
  // search by halves would meet.
  const struct {
    Ints items;
    int32_t value;
    bool found;
  } cases[] = {
      {{9, 1, 2, 3, 5}, 9, true},         // found before any greater value
      {{5, 1, 2, 3, 4, 6, 7}, 3, false},  // 5 comes first and is greater
      {{5, 1, 2, 3, 4, 6, 7}, 5, true},
      {{2, 2, 8, 1}, 1, false},
  };
  // The sorted flag is passed for lists that are not sorted on purpose. Among 5, 1, 2, 3 the
  // search for 3 ends at once, since 5 is already greater.
  for (const auto& c : cases) EXPECT_EQ(ListOf(c.items).Contains(c.value, true), c.found) << c.value;

  const TIntList sorted = ListOf({-4, 0, 2, 2, 9, 100});
  for (int32_t value : {-4, 0, 2, 9, 100}) EXPECT_TRUE(sorted.Contains(value, true)) << value;
  // These probes fall below the first value, into gaps, above the last value and on the limits of
  // int32.
  for (int32_t value : {-5, 1, 3, 101, INT32_MIN, INT32_MAX}) EXPECT_FALSE(sorted.Contains(value, true)) << value;
  EXPECT_FALSE(TIntList().Contains(0, true));
  EXPECT_FALSE(TIntList().Contains(0, false));

  // Without sorted, every item of a longer list is found wherever it lies, and no other value is.
  Ints items;
  // 7 and 11 share no factor, so i * 7 % 11 meets each of 0 to 10 once: 0, 7, 3, 10, 6, 2, 9, 5,
  // 1, 8, 4. Times 3 this gives 0, 21, 9, 30 and so on, without duplicates.
  for (int32_t i = 0; i < 11; ++i) items.push_back((i * 7) % 11 * 3);  // 0 .. 30 by threes, shuffled
  const TIntList shuffled = ListOf(items);
  for (int32_t value = -1; value <= 31; ++value)
    EXPECT_EQ(shuffled.Contains(value, false), value >= 0 && value % 3 == 0) << value;
}

TEST_F(IntListTest, RemoveValueAndIndexOfFindTheFirstOccurrence) {
  TIntList list = ListOf({4, 8, 4, 2});
  EXPECT_EQ(list.IndexOf(4), 0);
  EXPECT_EQ(list.IndexOf(2), 3);
  EXPECT_EQ(list.IndexOf(5), -1);
  // One call removes one occurrence, so the second 4 stays and moves from index 2 to index 1.
  EXPECT_TRUE(list.RemoveValue(4));
  EXPECT_EQ(ValuesOf(list), (Ints{8, 4, 2}));
  EXPECT_FALSE(list.RemoveValue(99));
  EXPECT_EQ(ValuesOf(list), (Ints{8, 4, 2}));
}

TEST_F(IntListTest, BadIndexesAreLoggedAndChangeNothing) {
  TIntList list = ListOf({10, 20});
  EXPECT_EQ(list.Get(1), 20);
  list.Put(0, 11);
  EXPECT_EQ(list.Get(0), 11);
  // A bad index reads as 0, which a stored 0 would give too. Only the log line tells the two
  // apart.
  EXPECT_EQ(list.Get(2), 0);
  EXPECT_EQ(list.Get(-1), 0);
  list.Put(2, 5);
  list.Delete(-3);
  EXPECT_EQ(ValuesOf(list), (Ints{11, 20}));
  // Four bad calls were made: two to Get, one to Put and one to Delete. The valid calls before
  // them must not log.
  EXPECT_EQ(CountLogLines("List index out of bounds"), 4);
  EXPECT_EQ(CountLogLines("TIntList.Get"), 2);
  list.Delete(0);
  EXPECT_EQ(ValuesOf(list), Ints{20});
}

TEST_F(IntListTest, SortOrdersValues) {
  TIntList list = ListOf({5, -3, 12, 0, 5});
  list.Sort(false);
  EXPECT_EQ(ValuesOf(list), (Ints{-3, 0, 5, 5, 12}));
  list.Sort(true);
  EXPECT_EQ(ValuesOf(list), (Ints{12, 5, 5, 0, -3}));
  TIntList empty;
  empty.Sort(false);
  EXPECT_EQ(empty.Count(), 0);
}

TEST_F(IntListTest, SortPairedKeepsPairsAligned) {
  struct Case {
    bool descending, byOther;
    Ints first, second;
  };
  // Pairs (3,1) (1,5) (3,0) (2,5).
  const Case cases[] = {
      {false, false, {1, 2, 3, 3}, {5, 5, 0, 1}},
      {true, false, {3, 3, 2, 1}, {1, 0, 5, 5}},
      {false, true, {3, 3, 1, 2}, {0, 1, 5, 5}},
      {true, true, {2, 1, 3, 3}, {5, 5, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.descending << c.byOther);
    // Both lists are rebuilt for each case because SortPaired reorders the two of them in place.
    TIntList first = ListOf({3, 1, 3, 2});
    TIntList second = ListOf({1, 5, 0, 5});
    first.SortPaired(second, c.descending, c.byOther);
    EXPECT_EQ(ValuesOf(first), c.first);
    EXPECT_EQ(ValuesOf(second), c.second);
  }
}

TEST_F(IntListTest, SortPairedNeedsTwoListsOfTheSameNonZeroCount) {
  TIntList first = ListOf({3, 1});
  TIntList second = ListOf({1, 2, 3});
  // With 2 values against 3 there is no pairing, so neither list may be touched.
  first.SortPaired(second, false, false);
  EXPECT_EQ(ValuesOf(first), (Ints{3, 1}));
  EXPECT_EQ(ValuesOf(second), (Ints{1, 2, 3}));
  TIntList emptyA, emptyB;
  emptyA.SortPaired(emptyB, false, false);
  EXPECT_EQ(emptyA.Count(), 0);
  // Paired with itself, it is simply sorted.
  first.SortPaired(first, false, true);
  EXPECT_EQ(ValuesOf(first), (Ints{1, 3}));
}

TEST_F(IntListTest, ScaleToMaxDividesByTheLargestValue) {
  struct Case {
    Ints values;
    int32_t max;
    Ints expected;
  };
  // Each value becomes value * max / largest, so 2 in the first case gives 2 * 100 / 5 = 40, and
  // -3 gives -30 / 4 = -7. A largest value of 0 leaves the list as it is, since nothing can be
  // divided by it. With only negative values the signs cancel: -4 * 100 / -2 = 200.
  const Case cases[] = {
      {{2, 4, 5}, 100, {40, 80, 100}},
      {{0, 0}, 100, {0, 0}},
      {{}, 100, {}},
      {{-3, 4}, 10, {-7, 10}},           // truncated toward zero
      {{-2, -4}, 100, {100, 200}},       // the largest is -2
      {{3, 0, -6}, 0, {0, 0, 0}},
      {{INT32_MIN, 1}, INT32_MAX, {INT32_MIN, INT32_MAX}},  // beyond 32 bits: held at the limit
      {{INT32_MAX, INT32_MAX - 1}, INT32_MAX, {INT32_MAX, INT32_MAX - 1}},  // no overflow in between
  };
  for (const Case& c : cases) {
    TIntList list = ListOf(c.values);
    list.ScaleToMax(c.max);
    EXPECT_EQ(ValuesOf(list), c.expected) << c.max;
  }
}

// A descendant that carries a field of its own, as the map's areas do.
struct NamedList : TIntList {
  std::string Name;
  void CopyFrom(const TIntList& source) override {
    TIntList::CopyFrom(source);
    // The cast gives null when the source is a plain TIntList. Then only the values are copied and
    // Name stays as it was.
    if (auto* named = dynamic_cast<const NamedList*>(&source)) Name = named->Name;
  }
};

TEST_F(IntListTest, CopyFromReplacesTheValuesAndIsVirtual) {
  TIntList target = ListOf({9, 9, 9});
  target.CopyFrom(ListOf({1, 2}));
  EXPECT_EQ(ValuesOf(target), (Ints{1, 2}));
  // Copying a list onto itself must not empty the source before it is read.
  target.CopyFrom(target);
  EXPECT_EQ(ValuesOf(target), (Ints{1, 2}));

  NamedList source;
  source.Name = "North";
  source.Add(4);
  NamedList copy;
  // The call goes through a reference to the base, so Name arrives only because CopyFrom is
  // virtual.
  TIntList& asBase = copy;
  asBase.CopyFrom(source);
  EXPECT_EQ(copy.Name, "North");
  EXPECT_EQ(ValuesOf(copy), Ints{4});
}

TEST_F(IntListTest, IntListArrayGivesTheLowestIntegerOutsideItsLists) {
  TIntListArray array(3);
  array.AddTo(0, 5);
  array.AddTo(2, 7);
  array.AddTo(2, -8);
  // Indexes 3 and -1 lie just outside the three lists. Such an addition is dropped without a log
  // line.
  array.AddTo(3, 1);
  array.AddTo(-1, 1);
  EXPECT_EQ(array.Get(0, 0), 5);
  EXPECT_EQ(array.Get(2, 1), -8);
  // The probes go past both ends of the array and of a list, and {1, 0} asks a valid list that is
  // still empty. INT32_MIN is the answer in each case.
  for (auto [index, pos] : std::initializer_list<std::pair<int32_t, int32_t>>{{-1, 0}, {3, 0}, {0, 1}, {0, -1}, {1, 0}, {2, 2}})
    EXPECT_EQ(array.Get(index, pos), INT32_MIN) << index << "," << pos;
  array.ClearAll();
  EXPECT_EQ(array.Get(0, 0), INT32_MIN);
  // A count of zero or less gives an array without lists, where even index 0 is out of range.
  for (int32_t n : {0, -4}) {
    TIntListArray none(n);
    none.AddTo(0, 1);
    EXPECT_EQ(none.Get(0, 0), INT32_MIN);
  }
  // Reading out of range is an expected question here, not a fault.
  EXPECT_TRUE(LogBuffers[ChannelMain].empty());
}

TEST_F(IntListTest, IntegerListUniqueRefusesValuesItHolds) {
  TIntegerList list;
  list.Unique = true;
  EXPECT_EQ(list.Add(4), 0);
  EXPECT_EQ(list.Add(6), 1);
  EXPECT_EQ(list.Add(4), 2);  // Count, nothing appended
  EXPECT_EQ(ValuesOf(list), (Ints{4, 6}));

  // Without Unique the same values are all appended, which makes this list a source with repeats.
  TIntegerList duplicates;
  for (int32_t value : {3, 3, 1, 3, 1}) duplicates.Add(value);
  EXPECT_EQ(duplicates.Count(), 5);
  TIntegerList unique;
  unique.Unique = true;
  unique.Add(99);
  // Assign drops the 99 and then applies the target's Unique rule to the incoming values, so 3, 3,
  // 1, 3, 1 arrives as 3, 1 in order of first appearance.
  unique.Assign(duplicates);
  EXPECT_EQ(ValuesOf(unique), (Ints{3, 1}));
  unique.AddList(list);
  EXPECT_EQ(ValuesOf(unique), (Ints{3, 1, 4, 6}));
}

TEST_F(IntListTest, IntegerListWithItselfAsSource) {
  TIntegerList list;
  for (int32_t value : {1, 2}) list.Add(value);
  // Only the two values present at the start are appended. A loop that followed the growing list
  // would not come to an end.
  list.AddList(list);
  EXPECT_EQ(ValuesOf(list), (Ints{1, 2, 1, 2}));
  // Assigning a list to itself keeps its values, so it must not be cleared before it is read.
  list.Assign(list);
  EXPECT_EQ(ValuesOf(list), (Ints{1, 2, 1, 2}));
}

TEST_F(IntListTest, IntegerListIndexesAndBadIndexes) {
  TIntegerList list;
  // A negative capacity is accepted quietly, and a capacity adds no items: 8, the second value
  // added, is found at index 1.
  list.SetCapacity(-5);
  list.SetCapacity(10);
  for (int32_t value : {7, 8, 9}) list.Add(value);
  EXPECT_EQ(list.IndexOf(8), 1);
  EXPECT_EQ(list.IndexOf(1), -1);
  list.Put(1, 80);
  EXPECT_EQ(list.Get(1), 80);
  EXPECT_EQ(list.Last(), 9);
  list.Delete(0);
  EXPECT_EQ(ValuesOf(list), (Ints{80, 9}));
  EXPECT_TRUE(LogBuffers[ChannelMain].empty());
  EXPECT_EQ(list.Get(2), 0);
  list.Put(-1, 3);
  list.Delete(2);
  EXPECT_EQ(ValuesOf(list), (Ints{80, 9}));
  list.Clear();
  EXPECT_EQ(list.Last(), 0);
  // Get, Put, Delete and Last each account for one line. Last on an empty list counts as a bad
  // index and returns 0.
  EXPECT_EQ(CountLogLines("List index out of bounds"), 4);
  EXPECT_EQ(CountLogLines("TIntegerList.Last"), 1);
}

TEST_F(IntListTest, IntegerListTextFormAtAnySeparator) {
  TIntegerList list;
  list.Unserialize("5,,-6,5,", true, ',');
  EXPECT_EQ(ValuesOf(list), (Ints{5, -6, 5}));
  EXPECT_EQ(list.ToSepString(','), "5,-6,5,");
  EXPECT_EQ(list.ToSepString('|'), "5|-6|5|");
  // Without the clear flag the values are appended. The separator belongs to the call, so the same
  // list can be read with a comma first and a bar later.
  list.Unserialize("1|2|", false, '|');
  EXPECT_EQ(ValuesOf(list), (Ints{5, -6, 5, 1, 2}));

  TIntegerList unique;
  unique.Unique = true;
  // The reader respects Unique too, so the second 2 is refused.
  unique.Unserialize("2;2;3;", true, ';');
  EXPECT_EQ(ValuesOf(unique), (Ints{2, 3}));

  // "1-1" holds only digits and "-" but is no number, so reading stops there: 4 is kept, 5 is not
  // reached, and the earlier 2 and 3 have been cleared.
  unique.Unserialize("4;1-1;5", true, ';');
  EXPECT_EQ(ValuesOf(unique), Ints{4});
  EXPECT_EQ(CountLogLines("TIntegerList.Unserialize"), 1);
  EXPECT_EQ(CountLogLines("Unable to convert 4;1-1;5 in a numeric"), 1);
}

}  // namespace
}  // namespace tolk
