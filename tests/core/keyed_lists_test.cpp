// Tests of the keyed lists: their text forms and readers, lookups, updates and the row lists.
#include "core/keyed_lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/log.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using Pairs = std::vector<std::pair<int32_t, int32_t>>;
using TextPairs = std::vector<std::pair<int32_t, std::string>>;
using Strings = std::vector<std::string>;
// The lenient reading of a TDoubleList puts this value where a key or a value is absent or
// unreadable. It can also be read as an ordinary number, so its presence alone does not prove bad
// input.
constexpr int32_t KeyedListsMin = INT32_MIN;

// Checks first that keys and values have the same count, since the two lists are matched by index.
// The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
Pairs PairsOf(const TDoubleList& list) {
  EXPECT_EQ(list.Keys().Count(), list.Values().Count());
  Pairs pairs;
  for (int32_t i = 0; i < list.Count(); ++i) pairs.emplace_back(list.Keys().Get(i), list.Values().Get(i));
  return pairs;
}

// Add does not merge equal keys, so a repeated key gives a second pair, which the lookup tests
// need.
TDoubleList DoubleListOf(const Pairs& pairs) {
  TDoubleList list;
  for (auto [key, value] : pairs) list.Add(key, value);
  return list;
}

TextPairs PairsOf(const TMixedDoubleList& list) {
  // The keys are counted in int32_t and the values in size_t. The cast keeps the comparison from
  // mixing signed and unsigned numbers.
  EXPECT_EQ(static_cast<size_t>(list.Keys().Count()), list.Values().size());
  TextPairs pairs;
  for (int32_t i = 0; i < list.Count(); ++i) pairs.emplace_back(list.Keys().Get(i), list.Values()[i]);
  return pairs;
}

// Rows are taken in list order, because AddIntValues moves rows and the tests must see where they
// end up.
Strings RowsOf(const TTLKStringList& list) {
  Strings rows;
  for (int32_t i = 0; i < list.Count(); ++i) rows.push_back(list.Get(i));
  return rows;
}

// Each test gets its own ServiceScope through a fresh fixture, so log counts begin at zero.
class KeyedListTest : public ::testing::Test {
 protected:
  testing::ServiceScope services;
};

// ---- TDoubleList ----

TEST_F(KeyedListTest, DoubleListTextFormRoundTrips) {
  // An empty list of integer pairs is written as the word NULL, whereas an empty TMixedDoubleList
  // gives an empty string.
  EXPECT_EQ(TDoubleList().Serialize(), "NULL");
  EXPECT_EQ(DoubleListOf({{3, 10}, {7, -2}}).Serialize(), "3|10|7|-2|");
  std::string longText;
  // 10000 pairs make 20000 fields, a length at which a reader with a limit on fields would lose
  // some.
  for (int i = 0; i < 10000; ++i) longText += std::to_string(i) + "|" + std::to_string(-i) + "|";
  const std::string texts[] = {"NULL", "3|10|7|-2|", "-2147483648|2147483647|", "5|5|5|5|", longText};
  for (const std::string& text : texts) {
    // Valid text must give the same pairs whether or not faults are reported.
    for (bool report : {true, false}) {
      TDoubleList list;
      list.UnSerialize(text, report);
      EXPECT_EQ(list.Serialize(), text) << text.substr(0, 40);
    }
  }
  EXPECT_TRUE(LogBuffers[ChannelMain].empty());
}

TEST_F(KeyedListTest, DoubleListEmptyForms) {
  for (const char* text : {"", "NULL", "0", "-1", "   ", " NULL\r\n", "\t-1 "}) {
    // The list starts with a pair, so a count of 0 shows that these forms clear it and are not
    // merely ignored. Blanks and line ends around them do not matter.
    TDoubleList list = DoubleListOf({{1, 1}});
    list.UnSerialize(text, true);
    EXPECT_EQ(list.Count(), 0) << text;
  }
  EXPECT_TRUE(LogBuffers[ChannelMain].empty());
}

TEST_F(KeyedListTest, DoubleListReaderToleratesJunk) {
  struct Case {
    std::string text;
    Pairs withReport;
    const char* reportLine;  // what the reporting reader logs, or nullptr
    Pairs withoutReport;
  };
  // With reporting, an odd number of fields is refused before a pair is read, hence the counts of
  // 0, and a bad field ends the reading with the earlier pairs kept. Without it, gaps are filled
  // with KeyedListsMin. In "|4|5|6" the four fields call for two pairs, but only three are not
  // empty, so the result is (4,5) and (6,KeyedListsMin). A single field such as "5" gives no pair
  // at all.
  const Case cases[] = {
      {"1|2|3", {}, "lists are not paired, Keys count 0 Values count 0", {{1, 2}, {3, KeyedListsMin}}},
      {"1|2|3|", {}, "lists are not paired, Keys count 0 Values count 0", {{1, 2}, {3, KeyedListsMin}}},
      // The empty field counts but word mode skips it.
      {"1||2|", {}, "lists are not paired", {{1, 2}, {KeyedListsMin, KeyedListsMin}}},
      {"5", {}, "lists are not paired", {}},
      {"1|x|3|4|", {}, "Invalid string 1|x|3|4|", {{1, KeyedListsMin}, {3, 4}}},
      {"1|2|x|4|", {{1, 2}}, "Invalid string 1|2|x|4|", {{1, 2}, {KeyedListsMin, 4}}},
      {"a|b|", {}, "Invalid string a|b|", {{KeyedListsMin, KeyedListsMin}}},
      {"||||", {}, "Invalid string", {{KeyedListsMin, KeyedListsMin}, {KeyedListsMin, KeyedListsMin}}},
      {"99999999999|1|", {}, "Invalid string", {{KeyedListsMin, 1}}},
      {"-5|-6|", {{-5, -6}}, nullptr, {{-5, -6}}},
      {"|4|5|6", {{4, 5}}, "Invalid string", {{4, 5}, {6, KeyedListsMin}}},
      {"4|5|-2147483648|0|", {{4, 5}, {KeyedListsMin, 0}}, nullptr, {{4, 5}, {KeyedListsMin, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case expects exactly one report, so lines of the case before must be gone.
    ResetLogger();
    TDoubleList list = DoubleListOf({{9, 9}});
    list.UnSerialize(c.text, true);
    EXPECT_EQ(PairsOf(list), c.withReport);
    if (c.reportLine) {
      EXPECT_EQ(CountLogLines("TDoubleList.UnSerialize"), 1);
      EXPECT_EQ(CountLogLines(c.reportLine), 1);
      EXPECT_EQ(CountLogLines("[Error    ]"), 1);
    } else {
      EXPECT_TRUE(LogBuffers[ChannelMain].empty());
    }
    ResetLogger();
    // The same list is read again, so this call must also drop what the reporting read left in it.
    list.UnSerialize(c.text, false);
    EXPECT_EQ(PairsOf(list), c.withoutReport);
    EXPECT_TRUE(LogBuffers[ChannelMain].empty());
  }
}

TEST_F(KeyedListTest, DoubleListAddEltFromString) {
  TDoubleList list;
  list.AddEltFromString("4|9|", true, "ctx");
  // Empty fields are skipped and anything after the second number is ignored, so "|5||6|7" adds
  // the pair (5,6).
  list.AddEltFromString("|5||6|7", true, "ctx");
  EXPECT_EQ(PairsOf(list), (Pairs{{4, 9}, {5, 6}}));
  EXPECT_TRUE(LogBuffers[ChannelMain].empty());
  // One number is not a pair. With reporting nothing is added, and the caller's context text
  // closes the log line.
  list.AddEltFromString("8|", true, "in region 12");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(CountLogLines("TDoubleList.AddEltFromString"), 1);
  EXPECT_EQ(CountLogLines("Invalid string 8| in region 12"), 1);
  // Without reporting the pair is added all the same, with KeyedListsMin for the part that is
  // absent or unreadable.
  list.AddEltFromString("8|", false, "");
  list.AddEltFromString("x|3", false, "");
  EXPECT_EQ(PairsOf(list), (Pairs{{4, 9}, {5, 6}, {8, KeyedListsMin}, {KeyedListsMin, 3}}));
}

TEST_F(KeyedListTest, DoubleListLookupsFindTheFirstPair) {
  // Key 3 occurs twice, and the lookups must settle on the first pair, with value 30.
  const TDoubleList list = DoubleListOf({{3, 30}, {5, 50}, {3, 31}});
  EXPECT_EQ(list.IndexOfKey(3), 0);
  EXPECT_EQ(list.IndexOfKey(5), 1);
  EXPECT_EQ(list.IndexOfKey(4), -1);
  EXPECT_TRUE(list.HasKey(5));
  EXPECT_FALSE(list.HasKey(30));
  EXPECT_EQ(list.GetValue(3), 30);
  // An absent key reads as 0, just like a stored 0. TryGetValue is the call that tells them apart.
  EXPECT_EQ(list.GetValue(4), 0);
  // Starting at 1 shows that a failed lookup does write the default into the variable.
  int32_t value = 1;
  EXPECT_FALSE(list.TryGetValue(4, value, -7));
  EXPECT_EQ(value, -7);
  EXPECT_TRUE(list.TryGetValue(5, value, -7));
  EXPECT_EQ(value, 50);
}

TEST_F(KeyedListTest, DoubleListSetValue) {
  struct Case {
    int32_t key, value;
    bool accumulate, removeNonPositive;
    Pairs expected;
  };
  // Starting from (1,5) (2,3).
  const Case cases[] = {
      {9, 0, false, true, {{1, 5}, {2, 3}}},           // absent, not positive: not added
      {9, 0, false, false, {{1, 5}, {2, 3}, {9, 0}}},  // absent: appended
      {9, 4, true, true, {{1, 5}, {2, 3}, {9, 4}}},
      {2, 0, false, true, {{1, 5}}},                   // present, not positive: removed
      {2, -1, false, false, {{1, 5}, {2, -1}}},
      {2, 7, false, true, {{1, 5}, {2, 7}}},
      {1, -5, true, true, {{2, 3}}},                   // 5 - 5 = 0: removed
      {1, -4, true, true, {{1, 1}, {2, 3}}},
      {1, -9, true, false, {{1, -4}, {2, 3}}},
      {1, INT32_MAX, true, false, {{1, INT32_MAX}, {2, 3}}},  // the sum is held at the limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.key << " " << c.value << " " << c.accumulate << c.removeNonPositive);
    TDoubleList list = DoubleListOf({{1, 5}, {2, 3}});
    list.SetValue(c.key, c.value, c.accumulate, c.removeNonPositive);
    EXPECT_EQ(PairsOf(list), c.expected);
  }
}

TEST_F(KeyedListTest, DoubleListIncDeleteAddFromAndSort) {
  TDoubleList list = DoubleListOf({{4, 1}, {2, 8}, {7, 8}});
  list.IncValue(2, 5);
  // IncValue does not create pairs, so the unknown key 99 changes nothing.
  list.IncValue(99, 5);
  // 1 + INT32_MIN still fits, one above the limit. The next decrement reaches the limit and the
  // one after it would pass it.
  list.IncValue(4, INT32_MIN);
  EXPECT_EQ(PairsOf(list), (Pairs{{4, KeyedListsMin + 1}, {2, 13}, {7, 8}}));
  list.IncValue(4, -1);
  list.IncValue(4, -1);  // held at the limit rather than wrapping round
  EXPECT_EQ(list.GetValue(4), KeyedListsMin);

  // With both flags false the pairs are ordered by ascending key. With both true they are ordered
  // by descending value, so 13 comes before 8 and the minimum goes last.
  list.Sort(false, false);
  EXPECT_EQ(PairsOf(list), (Pairs{{2, 13}, {4, KeyedListsMin}, {7, 8}}));
  list.Sort(true, true);
  EXPECT_EQ(PairsOf(list), (Pairs{{2, 13}, {7, 8}, {4, KeyedListsMin}}));

  // Adding a list to itself doubles its three pairs to six. With the clear flag the count stays at
  // six, so the source must not be emptied before it is copied.
  list.AddFrom(list, false);
  EXPECT_EQ(list.Count(), 6);
  list.AddFrom(list, true);
  EXPECT_EQ(list.Count(), 6);
  list.AddFrom(DoubleListOf({{1, 1}}), true);
  EXPECT_EQ(PairsOf(list), (Pairs{{1, 1}}));

  // The list holds one pair, so both indexes are out of range. Delete ignores them without a log
  // line, and so does DeleteLast on an empty list.
  list.Delete(1);
  list.Delete(-1);
  EXPECT_EQ(PairsOf(list), (Pairs{{1, 1}}));
  list.DeleteLast();
  list.DeleteLast();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(LogBuffers[ChannelMain].empty());
}

// ---- TMixedDoubleList ----

TEST_F(KeyedListTest, MixedListTextFormRoundTrips) {
  TMixedDoubleList list;
  EXPECT_EQ(list.Serialize(false), "");
  list.Add(1, "a");
  list.Add(-2, "b c");
  EXPECT_EQ(list.Serialize(false), "1|a|-2|b c|");
  // An empty value stays in its pair.
  const std::string texts[] = {"", "1|a|-2|b c|", "5||6|x|", "7|\xA7\xA4|", "1|&x|", "3|NULL|"};
  for (const std::string& text : texts) {
    for (bool report : {true, false}) {
      TMixedDoubleList read;
      read.UnSerialize(text, report);
      EXPECT_EQ(read.Serialize(false), text);
    }
  }
  TMixedDoubleList empty;
  empty.UnSerialize("5||6|x|", true);
  // An empty field counts as a value here, unlike in TDoubleList, where empty fields are skipped.
  EXPECT_EQ(PairsOf(empty), (TextPairs{{5, ""}, {6, "x"}}));
  EXPECT_TRUE(LogBuffers[ChannelMain].empty());
}

TEST_F(KeyedListTest, MixedListReaderToleratesJunk) {
  struct Case {
    std::string text;
    TextPairs withReport;
    const char* reportLine;
    TextPairs withoutReport;
  };
  // An odd number of fields is refused when reporting. Otherwise the last key gets an empty value,
  // as in "1|a|2", unless it is the only field. A bad key ends a reporting read and becomes
  // KeyedListsMin in a silent one, with its value kept. The reported index counts fields from 1,
  // so y in "1|a|y|b|" is number 3.
  const Case cases[] = {
      {"NULL", {}, nullptr, {}},
      {"", {}, nullptr, {}},
      {"7", {}, "lists are not paired, Keys count 0 Values count 0", {}},
      {"1|a|2", {}, "lists are not paired, Keys count 0 Values count 0", {{1, "a"}, {2, ""}}},
      {"x|a|", {},
       "Invalid string This value x should be a string but is not Index of this value 1 In string:  x|a|",
       {{KeyedListsMin, "a"}}},
      {"1|a|y|b|", {{1, "a"}}, "Index of this value 3", {{1, "a"}, {KeyedListsMin, "b"}}},
      {"|||", {}, "lists are not paired", {{KeyedListsMin, ""}, {KeyedListsMin, ""}}},
      {"||||", {}, "This value  should be", {{KeyedListsMin, ""}, {KeyedListsMin, ""}}},
      {"99999999999|big|", {}, "Invalid string", {{KeyedListsMin, "big"}}},
      {" NULL", {}, "lists are not paired", {}},  // not trimmed: one field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResetLogger();
    TMixedDoubleList list;
    list.Add(9, "nine");
    list.UnSerialize(c.text, true);
    EXPECT_EQ(PairsOf(list), c.withReport);
    if (c.reportLine) {
      EXPECT_EQ(CountLogLines("TMixedDoubleList.UnSerialize"), 1);
      EXPECT_EQ(CountLogLines(c.reportLine), 1);
    } else {
      EXPECT_TRUE(LogBuffers[ChannelMain].empty());
    }
    ResetLogger();
    list.UnSerialize(c.text, false);
    EXPECT_EQ(PairsOf(list), c.withoutReport);
    EXPECT_TRUE(LogBuffers[ChannelMain].empty());
  }
}

TEST_F(KeyedListTest, MixedListSerializeReplacesSeparatorsInValues) {
  TMixedDoubleList list;
  list.Add(1, "a&b");
  list.Add(2, "x|y");
  // A "|" inside a value would split its pair at the next reading, so it is written as "/". With
  // the argument false, "&" is left alone and the stored values do not change.
  EXPECT_EQ(list.Serialize(false), "1|a&b|2|x/y|");
  EXPECT_EQ(list.Values()[0], "a&b");
  EXPECT_EQ(list.Values()[1], "x|y");  // the list keeps its value
  EXPECT_EQ(CountLogLines("TMixedDoubleList.Serialize"), 1);
  // With the argument true, "&" is replaced as well.
  EXPECT_EQ(list.Serialize(true), "1|a/b|2|x/y|");
  EXPECT_EQ(list.Values()[0], "a/b");  // stored back
  TMixedDoubleList read;
  // Once the separators are replaced, the text reads back as the same two pairs.
  read.UnSerialize(list.Serialize(true), true);
  EXPECT_EQ(PairsOf(read), (TextPairs{{1, "a/b"}, {2, "x/y"}}));
}

TEST_F(KeyedListTest, MixedListLookupsAndIntegerValues) {
  TMixedDoubleList list;
  list.Add(4, "Alpha");
  list.Add(5, "12");
  list.Add(4, "abc");
  // The blanks do not keep the value from reading as -3, and the stored text retains them.
  list.Add(6, " -3 ");
  EXPECT_TRUE(list.KeyExists(4));
  EXPECT_FALSE(list.KeyExists(7));
  // The flag chooses whether case matters. Without it "alpha" finds "Alpha", with it the search
  // fails.
  EXPECT_EQ(list.IndexOfValue("alpha", false), 0);
  EXPECT_EQ(list.IndexOfValue("alpha", true), -1);
  EXPECT_EQ(list.IndexOfValue("Alpha", true), 0);
  EXPECT_EQ(list.IndexOfValue("ABC", false), 2);
  EXPECT_EQ(list.GetValueAsInt(1), 12);
  EXPECT_EQ(list.GetValueAsInt(0), 0);
  EXPECT_EQ(list.GetValueAsInt(3), -3);
  EXPECT_EQ(list.GetValueAsInt(4), 0);
  EXPECT_EQ(list.GetValueAsInt(-1), 0);
  // IncValue takes an index here, not a key as in TDoubleList. Index 1 holds "12" and becomes
  // "17", "Alpha" at index 0 counts as 0 and becomes "2", and index 9 is ignored.
  list.IncValue(1, 5);
  list.IncValue(0, 2);
  list.IncValue(9, 2);
  EXPECT_EQ(list.Values()[1], "17");
  EXPECT_EQ(list.Values()[0], "2");
  // 17 + INT32_MAX is held at the limit and stored as text.
  list.IncValue(1, INT32_MAX);
  EXPECT_EQ(list.Values()[1], "2147483647");
  list.Delete(0);
  // Three pairs are left after the first deletion, so 3 is now just past the end.
  list.Delete(3);
  list.Delete(-1);
  EXPECT_EQ(PairsOf(list), (TextPairs{{5, "2147483647"}, {4, "abc"}, {6, " -3 "}}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(LogBuffers[ChannelMain].empty());
}

// ---- TTLKStringList ----

TTLKStringList RowListOf(const std::string& text) {
  TTLKStringList list;
  // In the text form "&" ends a row and "|" ends each column, the first column being the key.
  list.Unserialize(text);
  return list;
}

TEST_F(KeyedListTest, RowListAddIntValuesMovesTheChangedRowToTheEnd) {
  TTLKStringList list = RowListOf("K|-5|1|&L|2|&");
  // The sums are -5 + 2 = -3 and 1 + 4 = 5. With the flag set the negative first sum removes the
  // row, whatever the second one is. With the flag off the row stays but moves behind L.
  list.AddIntValues("K", {2, 4}, true);
  EXPECT_EQ(RowsOf(list), Strings{"L|2|"});

  list = RowListOf("K|-5|1|&L|2|&");
  list.AddIntValues("K", {2, 4}, false);
  EXPECT_EQ(RowsOf(list), (Strings{"L|2|", "K|-3|5|"}));

  // A new row is appended as given, whatever its first value.
  list.AddIntValues("M", {-1, 0}, true);
  EXPECT_EQ(RowsOf(list), (Strings{"L|2|", "K|-3|5|", "M|-1|0|"}));
  // Columns beyond the given values are dropped; missing ones count as 0.
  list.AddIntValues("K", {1}, false);
  EXPECT_EQ(RowsOf(list), (Strings{"L|2|", "M|-1|0|", "K|-2|"}));
  // The first column gives 2 + 1 = 3, and the two columns the row lacked start from 0.
  list.AddIntValues("L", {1, 1, 1}, true);
  EXPECT_EQ(RowsOf(list), (Strings{"M|-1|0|", "K|-2|", "L|3|1|1|"}));
  // Without values only the key is left, and the flag does not remove such a row.
  list.AddIntValues("L", {}, true);
  EXPECT_EQ(RowsOf(list), (Strings{"M|-1|0|", "K|-2|", "L|"}));
  // -1 + INT32_MIN is held at the lower limit.
  list.AddIntValues("M", {INT32_MIN}, false);
  EXPECT_EQ(RowsOf(list), (Strings{"K|-2|", "L|", "M|-2147483648|"}));
}

TEST_F(KeyedListTest, RowListReadsValuesByKeyAndIndex) {
  const TTLKStringList list = RowListOf("K|3|5|&ENG|x|&k|1|&");
  EXPECT_EQ(list.GetIndexOfKey("K"), 0);
  EXPECT_EQ(list.GetIndexOfKey("k"), 2);  // keys compare exactly
  // A key must match in full, so the first letters of ENG are not enough.
  EXPECT_EQ(list.GetIndexOfKey("EN"), -1);
  EXPECT_EQ(list.GetIntValue("K", 0, -9), 3);
  EXPECT_EQ(list.GetIntValue("K", 1, -9), 5);
  // The default is for an absent row only. When the row exists, a column that is absent or not a
  // number gives 0.
  EXPECT_EQ(list.GetIntValue("K", 2, -9), 0);
  EXPECT_EQ(list.GetIntValue("ENG", 0, -9), 0);
  EXPECT_EQ(list.GetIntValue("XXX", 0, -9), -9);
  EXPECT_EQ(list.GetIntValue("K", INT32_MAX, -9), 0);
  EXPECT_EQ(list.GetStrValue("ENG", 0, "d"), "x");
  // The text version follows the same rule: an absent column gives an empty string and an absent
  // row gives the default.
  EXPECT_EQ(list.GetStrValue("ENG", 1, "d"), "");
  EXPECT_EQ(list.GetStrValue("XXX", 0, "d"), "d");
  // GetStrValues leaves off the last separator, while GetValuesByIndex keeps it.
  EXPECT_EQ(list.GetStrValues("K"), "3|5");
  EXPECT_EQ(list.GetStrValues("k"), "1");
  EXPECT_EQ(list.GetStrValues("XXX"), "");
  EXPECT_EQ(list.GetValuesByIndex(0), "3|5|");
  EXPECT_EQ(list.GetKeyFromIndex(1), "ENG");
  EXPECT_EQ(list.GetKeyFromIndex(list.Count()), "");
  EXPECT_EQ(list.GetKeyFromIndex(-1), "");
  // Checked before the next call, because GetValuesByIndex logs a bad index while GetKeyFromIndex
  // does not.
  EXPECT_TRUE(LogBuffers[ChannelMain].empty());
  EXPECT_EQ(list.GetValuesByIndex(3), "");
  EXPECT_EQ(CountLogLines("TTLKStringList.GetValuesByIndex"), 1);
  EXPECT_EQ(RowListOf("AB&").GetValuesByIndex(0), "");
}

TEST_F(KeyedListTest, RowListTextFormRoundTrips) {
  // These texts come back unchanged because "&" closes the last row as well. A row needs no "|" at
  // all, as the report row shows.
  const std::string texts[] = {"", "K|3|5|&", "K|3|5|&L|1|&", "A&", "  report  5&XXX|2|&"};
  for (const std::string& text : texts) EXPECT_EQ(RowListOf(text).Serialize(), text);
  EXPECT_TRUE(LogBuffers[ChannelMain].empty());

  struct Case {
    std::string text;
    Strings rows;
    bool warns;
  };
  const Case cases[] = {
      {"A", {}, false},  // one character: nothing
      {"&", {}, false},
      {"AB", {"AB"}, false},
      {"&&", {}, true},
      {"A|1|&&B|2|&", {"A|1|", "B|2|"}, true},  // no empty rows, which would grow at every save
      {"&A|1|", {"A|1|"}, true},
      {"A|1|&&&", {"A|1|"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResetLogger();
    TTLKStringList list = RowListOf(c.text);
    EXPECT_EQ(RowsOf(list), c.rows);
    // One call warns once, even when several rows are empty, as in "A|1|&&&".
    EXPECT_EQ(CountLogLines("TTLKStringList.Unserialize"), c.warns ? 1 : 0);
    // Text such as "AB" does not come back literally, since writing adds the closing "&". What
    // must hold is that a second reading and writing changes nothing more.
    TTLKStringList again = RowListOf(list.Serialize());
    EXPECT_EQ(again.Serialize(), list.Serialize());
  }
}

TEST_F(KeyedListTest, RowListReportRowsAndDelete) {
  TTLKStringList list;
  // Each value is written with two blanks before it, and a bool becomes True. An empty set of
  // values still adds a row, an empty one.
  list.AddVariants({"Agent", 12, true, 2.5});
  list.AddVariants({});
  EXPECT_EQ(RowsOf(list), (Strings{"  Agent  12  True  2.5", ""}));
  list.Delete(1);
  // The first call removed the last row, so the same index is now out of range and is logged.
  list.Delete(1);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(CountLogLines("TTLKStringList.Delete"), 1);
  EXPECT_EQ(list.Get(5), "");
  list.Clear();
  EXPECT_EQ(list.Serialize(), "");
}

// ---- TStr3IntList and TStringLists ----

TEST_F(KeyedListTest, ParallelListsFillRowByRow) {
  TStr3IntList str3;
  str3.Add("Attack", 1, 2, 3);
  // One Add appends to the strings and to the three integer lists alike, so an index refers to the
  // same row in each.
  str3.Add("Defence", -4, 5, 6);
  EXPECT_EQ(str3.Count(), 2);
  EXPECT_EQ(str3.Strings(), (Strings{"Attack", "Defence"}));
  EXPECT_EQ(str3.A().WriteToStr(), "1|-4|");
  EXPECT_EQ(str3.B().WriteToStr(), "2|5|");
  EXPECT_EQ(str3.C().WriteToStr(), "3|6|");

  TStringLists lists;
  lists.AddRow("a", "b", "c", "d");
  // The empty string is stored too. Leaving it out would shift later rows of the second list
  // against the others.
  lists.AddRow("e", "", "g", "h");
  EXPECT_EQ(lists.Lists()[0], (Strings{"a", "e"}));
  EXPECT_EQ(lists.Lists()[1], (Strings{"b", ""}));
  EXPECT_EQ(lists.Lists()[3], (Strings{"d", "h"}));
  lists.ClearAll();
  for (const Strings& list : lists.Lists()) EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace tolk
