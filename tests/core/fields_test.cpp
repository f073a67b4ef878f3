// Tests of the field routines: word and exact mode, counts, lists, and numbers read from fields.
#include "core/fields.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace tolk {
namespace {

using Strings = std::vector<std::string>;

// One row of the GetField table. The merge value goes to GetField as it is and also picks the word
// or exact label of a failure message, so a failing row tells which mode it ran in.
struct FieldCase {
  std::string text;
  int n;
  // A plain char, as the text's own bytes are: where char is signed, '\xA4' is negative here and
  // would not equal the same byte read as unsigned. One row uses it as separator.
  char separator;
  bool merge;
  std::string expected;
};

// Several texts run in both modes to show where they part: "|a||b|" has the word fields a and b,
// while in exact mode fields 1 to 4 are "", a, "" and b. An empty result does not tell an empty
// field from one out of range; FieldCountTest pins the counts.
TEST(GetFieldTest, FollowsWordAndExactMode) {
  const FieldCase cases[] = {
      // Word mode: leading separators skipped, runs count as one.
      {"12|7|", 3, '|', true, ""},
      {"12|7|", 2, '|', true, "7"},
      {"|a||b|", 1, '|', true, "a"},
      {"|a||b|", 2, '|', true, "b"},
      {"|a||b|", 3, '|', true, ""},
      {"|||x|||y", 1, '|', true, "x"},
      {"|||x|||y", 2, '|', true, "y"},
      {"a&b", 2, '&', true, "b"},
      {"a|b&c", 1, '&', true, "a|b"},
      {"\xA4one\xA4\xA4two", 2, '\xA4', true, "two"},
      // Exact mode: every separator ends a field.
      {"|7", 1, '|', false, ""},
      {"|7", 2, '|', false, "7"},
      {"|a||b|", 1, '|', false, ""},
      {"|a||b|", 2, '|', false, "a"},
      {"|a||b|", 3, '|', false, ""},
      {"|a||b|", 4, '|', false, "b"},
      {"|a||b|", 5, '|', false, ""},
      {"a||", 2, '|', false, ""},
      {"a||c", 3, '|', false, "c"},
      // An unterminated last field runs to the end.
      {"a|bc", 2, '|', true, "bc"},
      {"a|bc", 2, '|', false, "bc"},
      {"only", 1, '|', true, "only"},
      {"only", 1, '|', false, "only"},
      // Out of range and empty input.
      {"a|b", 0, '|', true, ""},
      {"a|b", -1, '|', false, ""},
      {"a|b", 3, '|', true, ""},
      {"a|b", INT_MAX, '|', true, ""},
      {"", 1, '|', true, ""},
      {"", 1, '|', false, ""},
      {"|", 1, '|', true, ""},
      {"||", 2, '|', false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetField(c.text, c.n, c.separator, c.merge), c.expected)
        << '"' << c.text << "\" field " << c.n << (c.merge ? " word" : " exact");
}

// With 200000 times "ab|" and then "end", no field is empty, so both modes must agree that "end"
// is field 200001, and field 200002 is out of range.
TEST(GetFieldTest, HandlesAHugeText) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "ab|";
  text += "end";
  EXPECT_EQ(GetField(text, 200001, '|', true), "end");
  EXPECT_EQ(GetField(text, 200001, '|', false), "end");
  EXPECT_EQ(GetField(text, 200002, '|', true), "");
}

// The default stands in for a missing or empty field as well as for text that does not convert.
// Blanks may lead the number but not follow it: " 42" gives 42, "42 " the default. 2147483648 is
// one above the int32_t range, so it gives the default 7.
TEST(GetIntFieldTest, ConvertsOrGivesTheDefault) {
  const struct {
    std::string text;
    int n;
    bool merge;
    // In the rows that convert, def differs from expected, so those rows cannot pass by falling
    // back to the default.
    int32_t def;
    int32_t expected;
  } cases[] = {
      {"a|x|3", 2, true, -1, -1},
      {"a|x|3", 3, true, -1, 3},
      {"|5||-6", 2, true, 0, -6},
      {"|5||-6", 3, false, 9, 9},  // the empty field
      {"1|$10", 2, true, 0, 16},
      {"1| 42", 2, true, 0, 42},
      {"1|42 ", 2, true, 0, 0},
      {"1|2147483648", 2, true, 7, 7},
      {"", 1, true, 11, 11},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetIntField(c.text, c.n, '|', c.merge, c.def), c.expected) << c.text << " field " << c.n;
}

// The decimal separator may be a point or a comma, but only one may occur: "2,5E2" is 250, while
// "1.5,2" and "1,5,2" give 0.0. That 0.0 is also the answer for a missing field, for "inf" and
// "nan", and for 1e999, which a double cannot hold. Unlike in GetIntField, a trailing blank is
// accepted.
TEST(GetFloatFieldTest, ReadsPointThenComma) {
  const struct {
    std::string text;
    int n;
    double expected;
  } cases[] = {
      {"1,5", 1, 1.5},  {"x|2.25", 2, 2.25}, {"-0.5", 1, -0.5},   {"+3", 1, 3.0},
      {" 7.5 ", 1, 7.5}, {"1e3", 1, 1000.0}, {"2,5E2", 1, 250.0}, {".5", 1, 0.5},
      {"abc", 1, 0.0},  {"1.5.2", 1, 0.0},   {"1,5,2", 1, 0.0},   {"1.5,2", 1, 0.0},
      {"", 1, 0.0},     {"--1", 1, 0.0},     {"+-1", 1, 0.0},     {"inf", 1, 0.0},
      {"nan", 1, 0.0},  {"1e999", 1, 0.0},   {"a|b", 5, 0.0},
  };
  // EXPECT_DOUBLE_EQ allows a difference of 4 units in the last place, so a conversion need not
  // match to the last bit.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(GetFloatField(c.text, c.n), c.expected) << c.text;
  // The decimal separator stays '.': a later read with '.' still works.
  EXPECT_DOUBLE_EQ(GetFloatField("1,5", 1), 1.5);
  EXPECT_DOUBLE_EQ(GetFloatField("0.25", 1), 0.25);
}

// A trailing separator ends the last field without opening another: "a|b" and "a|b|" both count 2,
// and "|" counts 1. Only the empty text has no field at all.
TEST(FieldCountTest, CountsSeparatorsInExactMode) {
  const struct {
    std::string text;
    char separator;
    int32_t expected;
  } cases[] = {
      {"a|b", '|', 2}, {"a|b|", '|', 2}, {"a||b", '|', 3}, {"5", '|', 1},  {"5|", '|', 1},
      {"|", '|', 1},   {"", '|', 0},     {"|a", '|', 2},   {"a&b", '|', 1}, {"a&b&c&", '&', 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FieldCount(c.text, c.separator), c.expected) << c.text;
    // The exact fields come as many, as a list or in a fixed list of two that takes the first ones.
    const std::vector<std::string_view> listed = ExactFields(c.text, c.separator);
    EXPECT_EQ(static_cast<int32_t>(listed.size()), c.expected) << c.text;
    // The marker text shows which slots were written: "5" has one field, so two[1] must still read
    // "unset" afterwards.
    std::string_view two[2] = {"unset", "unset"};
    // The return value is the number of fields in the text, not of slots filled: "a||b" returns 3
    // though only "a" and "" fit.
    EXPECT_EQ(ExactFieldsInto(c.text, c.separator, two), listed.size()) << c.text;
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(two[i], i < listed.size() ? listed[i] : "unset") << c.text << " " << i;
  }
}

// The fields are read in word mode: in "|12||-3|" the empty fields are passed over, giving 12 and
// -3. The same two variables go through all three calls, so a field that is missing or no number
// has to overwrite the older value with 0: first goes from 12 to 0.
TEST(GetIntPairTest, ReadsTwoIntegers) {
  int32_t first = -1, second = -1;
  GetIntPair("|12||-3|", first, second);
  EXPECT_EQ(first, 12);
  EXPECT_EQ(second, -3);
  GetIntPair("x|4", first, second);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 4);
  GetIntPair("", first, second);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
}

TEST(SplitToListTest, AddsWordFields) {
  const struct {
    std::string text;
    char separator;
    Strings expected;
  } cases[] = {
      {"a|b|c", '|', {"a", "b", "c"}},
      {"||a|||b|", '|', {"a", "b"}},
      {"", '|', {}},
      {"|||", '|', {}},
      {"one", '|', {"one"}},
      {"x&y", '&', {"x", "y"}},
  };
  for (const auto& c : cases) {
    // The old entry must go even when the text yields no field, as with "" and "|||": passing true
    // clears the list before anything is added.
    Strings list{"old"};
    SplitToList(c.text, list, c.separator, true);
    EXPECT_EQ(list, c.expected) << c.text;
  }
  Strings kept{"old"};
  SplitToList("a|b", kept, '|', false);
  EXPECT_EQ(kept, (Strings{"old", "a", "b"}));
}

// One call takes at most 16383 fields and drops the rest without an error; the text here has
// 20000.
TEST(SplitToListTest, StopsAt16383Fields) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "x|";
  Strings list;
  SplitToList(text, list);
  EXPECT_EQ(list.size(), 16383u);
  // The list is still full from the call before. Clearing is the default, so the 16383 entries are
  // this call's own.
  SplitToListBySet(text, list, "|");
  EXPECT_EQ(list.size(), 16383u);
}

// Neighbouring separators count as one gap even when they differ, as the ", " before d does, and
// the leading blank gives no empty entry. An empty set splits nowhere, so the whole text becomes
// one entry.
TEST(SplitToListBySetTest, SplitsAtAnyCharacterOfTheSet) {
  Strings list{"old"};
  SplitToListBySet(" a,b;;c, d", list, ",; ");
  EXPECT_EQ(list, (Strings{"a", "b", "c", "d"}));
  SplitToListBySet("a,b", list, "", true);
  EXPECT_EQ(list, (Strings{"a,b"}));
  SplitToListBySet("e", list, ",", false);
  EXPECT_EQ(list, (Strings{"a,b", "e"}));
}

// The number of fields must be a multiple of count, or there are no rows at all: four fields by 3
// give an empty list, not "1|2|3|". Each row ends with '|' even where the text did not.
TEST(SplitIntoRowsTest, CutsWholeRowsOnly) {
  const struct {
    std::string text;
    int count;
    char separator;
    Strings expected;
  } cases[] = {
      {"1|2|3|4|", 2, '|', {"1|2|", "3|4|"}},
      {"1|2|3|4|", 3, '|', {}},
      {"1|2|3|4", 4, '|', {"1|2|3|4|"}},
      {"1||3|4", 2, '|', {"1||", "3|4|"}},  // exact mode keeps the empty field
      {"|2", 1, '|', {"|", "2|"}},
      {"a&b&c&d", 2, '&', {"a|b|", "c|d|"}},  // rows always use '|'
      {"", 2, '|', {}},
  };
  for (const auto& c : cases) {
    Strings list{"old"};
    SplitIntoRows(c.text, c.count, list, c.separator);
    EXPECT_EQ(list, c.expected) << c.text << " by " << c.count;
  }
  // A count below 1 returns before the list is cleared, so the old entry stays, unlike in the
  // table above, where a valid count without rows still empties the list.
  for (int count : {0, -3}) {
    Strings untouched{"old"};
    SplitIntoRows("1|2", count, untouched);
    EXPECT_EQ(untouched, Strings{"old"}) << count;
  }
}

// Positions count word fields from 1, and 0 means not found. Whole fields are compared, so "a" is
// field 2 of "ab|a". An empty value is never found, since word mode has no empty fields.
TEST(FindFieldTest, FindsTheFirstEqualWordField) {
  const struct {
    std::string text;
    std::string value;
    bool ignoreCase;
    int32_t expected;
  } cases[] = {
      {"a|b|c", "b", false, 2},   {"|a||b|b", "b", false, 2}, {"a|B|c", "b", false, 0},
      {"a|B|c", "b", true, 2},    {"a|b", "", false, 0},      {"", "a", false, 0},
      {"Abc|abc", "ABC", true, 1}, {"ab|a", "a", false, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindField(c.text, c.value, '|', c.ignoreCase), c.expected) << c.text << " / " << c.value;
  // The search stops after 16383 fields, the limit SplitToList has too. Behind 16383 times "x|", y
  // is field 16384 and is missed; with one "x|" cut off by substr(2) it is field 16383, the last
  // one reached.
  std::string beyond;
  for (int i = 0; i < 16383; ++i) beyond += "x|";
  EXPECT_EQ(FindField(beyond + "y", "y", '|', false), 0);
  EXPECT_EQ(FindField(beyond.substr(2) + "y", "y", '|', false), 16383);
}

// What is left is joined anew, each field followed by the separator: "||a||b" without field 2
// becomes "a|". Only when n is above the number of fields does the text keep its form.
TEST(DeleteFieldTest, RebuildsTheOtherWordFields) {
  const struct {
    std::string text;
    int n;
    char separator;
    std::string expected;
  } cases[] = {
      {"a&b&c&d&", 2, '&', "a&c&d&"},
      {"a|b|c", 1, '|', "b|c|"},
      {"a|b|c", 3, '|', "a|b|"},
      {"||a||b", 2, '|', "a|"},
      {"a|b", 3, '|', "a|b"},  // fewer fields than n: unchanged
      {"", 1, '|', ""},
      {"a||b", 0, '|', "a|b|"},  // no field 0: the others are rebuilt
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    DeleteField(text, c.n, c.separator);
    EXPECT_EQ(text, c.expected) << c.text << " without " << c.n;
  }
}

// Positions count from 1, and 0 means not found. The search goes on one character after the start
// of the last match, not after its end, so "aa" occurs in "aaaa" at 1, 2 and 3. An empty sub is
// never found.
TEST(PosNTest, CountsOverlappingOccurrences) {
  const struct {
    std::string sub;
    std::string text;
    int n;
    int32_t expected;
  } cases[] = {
      {"|", "a|b|c", 1, 2}, {"|", "a|b|c", 2, 4}, {"|", "a|b|c", 3, 0}, {"aa", "aaaa", 2, 2},
      {"aa", "aaaa", 3, 3}, {"aa", "aaaa", 4, 0}, {"|", "a|b", 0, 0},   {"|", "a|b", -2, 0},
      {"", "abc", 1, 0},    {"x", "", 1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PosN(c.sub, c.text, c.n), c.expected) << c.sub << " in " << c.text;
}

// Field n lies between occurrences n and n + 1, so the text before the first delimiter cannot be
// reached and "x#a" has no closing one. In "aaa" the two occurrences of "aa" overlap and leave
// nothing between. For INT_MAX, n + 1 does not fit an int, yet the result must still be empty.
TEST(GetBetweenTest, TakesTheTextBetweenOccurrences) {
  const struct {
    std::string text;
    std::string delim;
    int n;
    std::string expected;
  } cases[] = {
      {"x#a#b#", "#", 1, "a"}, {"x#a#b#", "#", 2, "b"}, {"x#a#b#", "#", 3, ""}, {"<<a<<b", "<<", 1, "a"},
      {"aaa", "aa", 1, ""},    {"x#a", "#", 1, ""},     {"x#a#", "#", 0, ""},   {"x#a#", "#", INT_MAX, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetBetween(c.text, c.delim, c.n), c.expected) << c.text << " " << c.n;
}

// Unpaired, the part lies between occurrences n and n + 1 and one delimiter goes with it: "a|b|c"
// leaves "a|c". Paired, n counts pairs and both delimiters go: for n = 2 in "[x]1[x]2[x]3[x]"
// these are occurrences 3 and 4, around the 3. A rest that is just the delimiter becomes empty,
// even when nothing was cut, as for "|".
TEST(CutBetweenTest, CutsUnpairedAndPaired) {
  const struct {
    std::string text;
    std::string delim;
    int n;
    bool paired;
    std::string part;
    std::string rest;
  } cases[] = {
      {"a|b|c", "|", 1, false, "b", "a|c"},
      {"a|b|c", "|", 1, true, "b", "ac"},
      {"[x]1[x]2[x]3[x]", "[x]", 2, true, "3", "[x]1[x]2"},
      {"[x]1[x]2[x]3[x]", "[x]", 2, false, "2", "[x]1[x]3[x]"},
      {"#a#", "#", 1, false, "a", ""},  // only the delimiter is left
      {"#a#", "#", 1, true, "a", ""},
      {"a|b", "|", 1, false, "", "a|b"},  // no second occurrence
      {"|", "|", 1, false, "", ""},
      {"a|b|c", "|", 0, true, "", "a|b|c"},
      {"", "|", 1, true, "", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    // A call that finds nothing to cut must still empty part, so it starts with a text that would
    // show.
    std::string part = "old";
    CutBetween(text, c.delim, c.n, part, c.paired);
    EXPECT_EQ(part, c.part) << c.text << " " << c.n << (c.paired ? " paired" : "");
    EXPECT_EQ(text, c.rest) << c.text << " " << c.n << (c.paired ? " paired" : "");
  }
}

// Hex digits after '$' are taken as a 32-bit pattern, so $FFFFFFFF is -1 and $80000000 is
// INT32_MIN, while $100000000 needs a 33rd bit and fails. Leading zeros do not count towards the
// size.
TEST(IsIntegerTest, AcceptsTheIntegerSyntaxOnly) {
  const struct {
    // A std::string and not a char pointer, so that the last row keeps its zero byte, which has to
    // make "5" invalid.
    std::string text;
    bool valid;
    int32_t value;
  } cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"  42", true, 42},
      {"+7", true, 7},
      {"-7", true, -7},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"$10", true, 16},
      {"$ff", true, 255},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"$80000000", true, INT32_MIN},
      {"$000000001", true, 1},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"$100000000", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"1-2", false, 0},
      {"4a", false, 0},
      {"42 ", false, 0},
      {"- 5", false, 0},
      {"--5", false, 0},
      {"0x10", false, 0},
      {"1.0", false, 0},
      {"\t5", false, 0},
      {std::string("5\0", 2), false, 0},
  };
  for (const auto& c : cases) {
    int32_t value = 12345;
    EXPECT_EQ(IsInteger(c.text), c.valid) << '"' << c.text << '"';
    EXPECT_EQ(TryParseInteger(c.text, value), c.valid) << '"' << c.text << '"';
    // What a failed parse leaves in value is not pinned down here.
    if (c.valid) {
      EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
  }
}

// Bad texts fall in two groups. An empty text, or one with a character other than digits, minus
// and blanks, gives the default in either mode. One made up of just those characters that still is
// no int32_t, such as "1-2", "   " or 2147483648, raises ConvertError when the second argument is
// false.
TEST(StrToIntSafeTest, GivesTheDefaultOrRaises) {
  const struct {
    std::string text;
    int32_t expected;  // with Default 77
    bool raisesWhenLoud;
  } cases[] = {
      {" 42 ", 42, false},
      {"-2147483648", INT32_MIN, false},
      {"4a", 77, false},
      {"", 77, false},
      {"$10", 77, false},  // '$' is neither digit nor minus
      {"+5", 77, false},
      {"1.5", 77, false},
      {"-", 77, true},
      {"1-2", 77, true},
      {"--1", 77, true},
      {"2147483648", 77, true},
      {"   ", 77, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrToIntSafe(c.text, true, 77), c.expected) << '"' << c.text << '"';
    if (c.raisesWhenLoud)
      EXPECT_THROW(StrToIntSafe(c.text, false, 77), ConvertError) << '"' << c.text << '"';
    else
      EXPECT_EQ(StrToIntSafe(c.text, false, 77), c.expected) << '"' << c.text << '"';
  }
}

// INT32_MIN as def means that there is no default: a failed conversion then returns false, though
// value is still set to INT32_MIN. The text "-2147483648" gives the same value but returns true,
// so callers must look at the result. '$' is accepted here, unlike in StrToIntSafe.
TEST(StrToIntCheckedTest, FallsBackToTheDefault) {
  const struct {
    std::string text;
    int32_t def;
    bool result;
    int32_t value;
  } cases[] = {
      {"x", 5, true, 5},
      {"x", INT32_MIN, false, INT32_MIN},
      {" 12 ", INT32_MIN, true, 12},
      {"$1F", 0, true, 31},
      {"-2147483648", INT32_MIN, true, INT32_MIN},
      {"2147483648", 3, true, 3},
      {"", INT32_MIN, false, INT32_MIN},
  };
  for (const auto& c : cases) {
    int32_t value = 999;
    EXPECT_EQ(StrToIntChecked(c.text, value, c.def), c.result) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(StrToFlagTest, IsTrueOnlyForOne) {
  const struct {
    std::string text;
    bool expected;
  } cases[] = {{"1", true}, {"01", false}, {"true", false}, {"True", false},
               {" 1", false}, {"1 ", false}, {"", false},     {"0", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(StrToFlag(c.text), c.expected) << '"' << c.text << '"';
    // Starting from the opposite of the expected value makes the check fail if the call leaves the
    // flag alone.
    bool flag = !c.expected;
    StrToFlag(c.text, flag);
    EXPECT_EQ(flag, c.expected) << '"' << c.text << '"';
  }
}

// ExtractNumber takes the first run of digits and ignores a sign before it, so "-5" gives 5 and -1
// can only mean that there is no digit. Larger numbers stop at INT32_MAX.
TEST(NumberTextTest, IntToTextAndExtractNumber) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-15), "-15");
  EXPECT_EQ(IntToText(INT64_MIN), "-9223372036854775808");
  const struct {
    std::string text;
    int32_t expected;
  } cases[] = {{"  turn 12 of 40", 12}, {"abc", -1},        {"", -1},
               {"007x", 7},             {"-5", 5},          {"x99999999999999", INT32_MAX},
               {"2147483647", INT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(ExtractNumber(c.text), c.expected) << c.text;
}

// When hi is below lo, lo wins: with lo 8 and hi 2 the upper limit becomes 8, so 1, 5 and 9 all
// give 8.
TEST(ClampTest, LimitsToLoAndTheLargerOfLoAndHi) {
  const struct {
    int32_t v, lo, hi, expected;
  } cases[] = {{5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {5, 8, 2, 8}, {9, 8, 2, 8}, {1, 8, 2, 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(Clamp(c.v, c.lo, c.hi), c.expected) << c.v << " " << c.lo << " " << c.hi;
    int32_t v = c.v;
    ClampVar(v, c.lo, c.hi);
    EXPECT_EQ(v, c.expected);
  }
}

}  // namespace
}  // namespace tolk
