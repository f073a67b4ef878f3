// Tests of the small list routines: file listing, text arrays, free numbers, byte sets and integer lists from fields.
#include "core/list_routines.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/file_utils.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using Strings = std::vector<std::string>;
constexpr int32_t ListRoutinesMin = std::numeric_limits<int32_t>::min();
constexpr int32_t ListRoutinesMax = std::numeric_limits<int32_t>::max();

// The mask selects by extension, so d.dat stays out, and the second argument decides whether
// subfolders are searched: with false, sub\c.txt drops out. Results carry the full path, with
// backslashes below the root.
TEST(ListRoutinesTest, ListFilesListsAsFindFiles) {
  testing::TempFolder temp;
  temp.Write("b.txt", "");
  temp.Write("A.txt", "");
  temp.Write("sub/c.txt", "");
  temp.Write("d.dat", "");
  const Strings expected = {temp.Root + "A.txt", temp.Root + "b.txt", temp.Root + "sub\\c.txt"};
  EXPECT_EQ(ListFiles(temp.Root + "*.txt", true), expected);
  EXPECT_EQ(ListFiles(temp.Root + "*.txt", true), FindFiles(temp.Root + "*.txt", true));
  EXPECT_EQ(ListFiles(temp.Root + "*.txt", false), (Strings{temp.Root + "A.txt", temp.Root + "b.txt"}));
}

// One blank goes in front of each value, so the number of values decides the number of blanks: a
// single empty text still gives " ", while an empty span gives nothing.
TEST(ListRoutinesTest, JoinValuesPrecedesEachWithABlank) {
  EXPECT_EQ(JoinValues({"a", 1, 2.5, true}), " a 1 2.5 True");
  EXPECT_EQ(JoinValues({""}), " ");
  EXPECT_EQ(JoinValues(std::span<const LogValue>()), "");
}

TEST(ListRoutinesTest, StringArrays) {
  testing::ServiceScope services;
  Strings a;
  GrowStringArray(a, 2);
  EXPECT_EQ(a, (Strings{"", ""}));
  // Growth by zero or less changes nothing; the array is not shortened.
  GrowStringArray(a, 0);
  GrowStringArray(a, -3);
  EXPECT_EQ(a.size(), 2u);
  // The flag chooses between replacing the last element and appending to it: "x" and then "y" with
  // true give "xy", and "z" with false leaves just "z".
  WriteLast(a, "x", false);
  WriteLast(a, "y", true);
  EXPECT_EQ(a, (Strings{"", "xy"}));
  WriteLast(a, "z", false);
  EXPECT_EQ(a, (Strings{"", "z"}));
  AddToStringArray(a, "w");
  EXPECT_EQ(a, (Strings{"", "z", "w"}));

  Strings empty;
  // An empty array has no last element to write to, so the text is dropped and named in the log.
  WriteLast(empty, "lost", true);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(testing::CountLogLines("Not enough memory allocated while trying to write lost"), 1);
}

TEST(ListRoutinesTest, FirstFreeNumberFindsTheSmallestMissingPositive) {
  struct Case {
    std::vector<int32_t> list;
    int32_t expected;
  } cases[] = {
      {{1, 2, 4}, 3},     {{}, 1},           {{1, 2, 3}, 4},   {{3, 2, 1}, 4},     {{-1, 0, 5}, 1},
      {{2, 2, 1}, 3},     {{1, 1, 1}, 2},    {{ListRoutinesMax, ListRoutinesMin}, 1},  {{2, 3, 4}, 1},     {{1, 3, 2, 5, 4}, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstFreeNumber(c.list), c.expected);
}

TEST(ListRoutinesTest, FieldsToByteSetAddsFieldsInByteRange) {
  std::bitset<256> set;
  set.set(100);
  // "$10" is read as hexadecimal 16 and " 3" as 3, while 256 and -1 lie outside a byte and add
  // nothing. Bit 100, set beforehand, must survive the call.
  FieldsToByteSet("0|255|256|-1|x|7||7|$10| 3", set);
  std::bitset<256> expected;
  for (size_t b : {0, 3, 7, 16, 100, 255}) expected.set(b);
  EXPECT_EQ(set, expected);
  FieldsToByteSet("", set);
  EXPECT_EQ(set, expected);
}

TEST(ListRoutinesTest, ParseIntListAppendsEveryField) {
  struct Case {
    std::string text;
    // The default stands in for a field that cannot be read, and the int32 minimum doubles as the
    // mark of failure: "1|x|3" gives 1, 9, 3 and true with default 9, but false with the minimum.
    int32_t def;
    char d;
    std::vector<int32_t> expected;
    bool all;
  } cases[] = {
      {"1|2|3", 0, '|', {1, 2, 3}, true},
      {"1|x|3", 9, '|', {1, 9, 3}, true},
      {"1|x|3", ListRoutinesMin, '|', {1, ListRoutinesMin, 3}, false},
      {"1||2|", 0, '|', {1, 2, 0}, true},  // three fields counted; word mode reads two
      {"1||2|", ListRoutinesMin, '|', {1, 2, ListRoutinesMin}, false},
      {"", 0, '|', {}, true},
      {"5;-6;", 0, ';', {5, -6}, true},
      {" 4 | 5", 0, '|', {4, 5}, true},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> list = {42};
    EXPECT_EQ(ParseIntList(c.text, list, c.def, c.d), c.all) << c.text;
    std::vector<int32_t> expected = {42};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(list, expected) << c.text;
  }
  EXPECT_EQ(PickInt(true, 1, 2), 1);
  EXPECT_EQ(PickInt(false, 1, 2), 2);
}

}  // namespace
}  // namespace tolk
