// Tests of the small text routines: case rules, trimming, replacing, padding and Roman numerals.
#include "core/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tolk {
namespace {

TEST(CaseTest, ChangesAsciiLettersOnly) {
  EXPECT_EQ(UpperCase("abc-XYZ \xE9\xE0"), "ABC-XYZ \xE9\xE0");
  EXPECT_EQ(LowerCase("ABC-xyz \xC9"), "abc-xyz \xC9");
  EXPECT_EQ(UpperChar('q'), 'Q');
  EXPECT_EQ(LowerChar('@'), '@');
}

TEST(CaseTest, ComparesWithoutRegardToCase) {
  const struct {
    std::string a, b;
    bool same;
    int sign;  // of CompareText
  } cases[] = {
      {"Tolk", "tOLK", true, -1},  // equal in upper case, then 'T' < 't' by byte
      {"abc", "abc", true, 0},
      {"abc", "abd", false, -1},
      {"ab", "abc", false, -1},
      {"b", "A", false, 1},
      {"_", "a", false, 1},  // '_' sorts after the upper-cased 'A'
      {"\xE9", "\xC9", false, 1},
      {"", "", true, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
    const int result = CompareText(c.a, c.b);
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
    const int reverse = CompareText(c.b, c.a);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " / " << c.a;
  }
  EXPECT_TRUE(ContainsText("The Grand Army", "grand"));
  EXPECT_FALSE(ContainsText("The Grand Army", "navy"));
  EXPECT_TRUE(ContainsText("abc", ""));
  EXPECT_TRUE(StartsWithText("Scenario1", "SCEN"));
  EXPECT_FALSE(StartsWithText("Sc", "Scen"));
}

// The caseless search, as a plain reading of its rule: the first index where
// every byte of sub equals the text's byte with ASCII letters folded.
size_t ReferenceFindText(std::string_view s, std::string_view sub) {
  const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (size_t i = 0; i + sub.size() <= s.size(); ++i) {
    size_t k = 0;
    while (k < sub.size() && fold(s[i + k]) == fold(sub[k])) ++k;
    if (k == sub.size()) return i;
  }
  return std::string_view::npos;
}

TEST(CaseTest, TheCaselessSearchFindsTheFirstOccurrenceAndFoldsAsciiLettersOnly) {
  const struct {
    std::string_view Text, Sub;
    size_t Found;
  } cases[] = {
      {"The Grand Army", "grand", 4},
      {"The Grand Army", "ARMY", 10},         // at the very end
      {"The Grand Army", "tHE", 0},           // at the very start
      {"The Grand Army", "army ", std::string_view::npos},  // one byte past the end
      {"The Grand Army", "navy", std::string_view::npos},
      {"abc", "", 0},
      {"", "", 0},
      {"", "a", std::string_view::npos},
      {"ab", "abc", std::string_view::npos},
      {"aaab", "AAB", 1},                     // a partial match before the match
      {"Inf|Cav|Art", "|art", 7},
      {"[Warning] x", "[WARNING]", 0},
      {"{warning} [warning]", "[WARNING]", 10},  // '{' is no '[' in another case
      {"`a @a", "@A", 3},                        // '`' is no '@' in another case
      {"x\xC9t\xE9t", "\xE9T", 3},               // accented letters keep their case
      {"x\xC9t", "\xE9T", std::string_view::npos},
      {"\x01\xFF\x7F" "z", "\xFF\x7FZ", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " / " + std::string(c.Sub));
    ASSERT_EQ(ReferenceFindText(c.Text, c.Sub), c.Found);
    EXPECT_EQ(ContainsText(c.Text, c.Sub), c.Found != std::string_view::npos);
    const std::string before(c.Sub.empty() || c.Found == std::string_view::npos ? c.Text : c.Text.substr(0, c.Found));
    EXPECT_EQ(TextBefore(c.Text, c.Sub, true, false), before);
  }
  // Every text of up to four bytes of a small alphabet holding letters of
  // both cases, their neighbours by the case bit and a byte above 127,
  // against every sub of up to three of them.
  const std::string alphabet = "aA@`[{\xE1";
  std::vector<std::string> texts = {""};
  for (size_t begin = 0; begin < texts.size() && texts[begin].size() < 4; ++begin)
    for (const char c : alphabet) texts.push_back(texts[begin] + c);
  for (const std::string& sub : texts) {
    if (sub.size() > 3) break;
    for (const std::string& text : texts) {
      const size_t expected = ReferenceFindText(text, sub);
      const std::string before(sub.empty() || expected == std::string::npos ? text : text.substr(0, expected));
      if (ContainsText(text, sub) != (expected != std::string::npos) || TextBefore(text, sub, true, false) != before) {
        ADD_FAILURE() << "text \"" << text << "\" sub \"" << sub << "\"";
        return;
      }
    }
  }
}

// Texts equal without regard to ASCII case hash alike at every length (the
// eight-byte words and the bytes after them), and distinct keys rarely do.
TEST(CaseTest, CaselessHashIsTheSameForTextsEqualWithoutRegardToCase) {
  const std::string letters = "aBcDeFgHiJkLmNoPqRsTuVwXyZ";
  const std::string others = "0123456789_|=@[`{^~ \xC4\xE4";
  std::unordered_set<uint32_t> hashes;
  int keys = 0;
  for (size_t length = 0; length <= 40; ++length) {
    for (int variant = 0; variant < 25; ++variant) {
      std::string text;
      for (size_t i = 0; i < length; ++i) {
        const size_t pick = i * 7 + static_cast<size_t>(variant) * 13 + length;
        text += (pick % 3 == 0) ? others[pick % others.size()] : letters[pick % letters.size()];
      }
      std::string upper = UpperCase(text), lower = LowerCase(text);
      ASSERT_TRUE(SameText(upper, lower));
      EXPECT_EQ(CaselessHash(text), CaselessHash(upper)) << text;
      EXPECT_EQ(CaselessHash(text), CaselessHash(lower)) << text;
      if (hashes.insert(CaselessHash(upper)).second) ++keys;
    }
  }
  // Of the thousand texts (alike among themselves only at the shortest lengths), over 900 hash apart.
  EXPECT_GT(keys, 900);
  EXPECT_NE(CaselessHash("Key1"), CaselessHash("Key2"));
  EXPECT_NE(CaselessHash("LongKeyNameA"), CaselessHash("LongKeyNameB"));
  EXPECT_NE(CaselessHash("AbcdefgH1"), CaselessHash("AbcdefgH"));
}

// The hash of a text: its length, then each eight-byte word with the case
// bit of every byte cleared, then the bytes after the last word as one word,
// the first of them highest, worked out here one byte at a time. The words
// read at once must give the same hash at every length and for every byte
// value, those above 127 included.
TEST(CaseTest, CaselessHashTakesTheLastBytesFirstHighest) {
  const auto byByte = [](std::string_view text) {
    constexpr uint64_t Prime = 0x100000001B3ull;
    uint64_t hash = 0xCBF29CE484222325ull ^ text.size();
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      uint64_t word = 0;
      for (size_t b = 0; b < 8; ++b) word |= static_cast<uint64_t>(static_cast<unsigned char>(text[i + b]) & 0xDFu) << (8 * b);
      hash = (hash ^ word) * Prime;
      hash ^= hash >> 29;
    }
    uint64_t tail = 0;
    for (; i < text.size(); ++i) tail = (tail << 8) | (static_cast<unsigned char>(text[i]) & 0xDFu);
    hash = (hash ^ tail) * Prime;
    hash ^= hash >> 32;
    return static_cast<uint32_t>(hash);
  };
  for (size_t length = 0; length <= 24; ++length) {
    for (unsigned seed = 0; seed < 16; ++seed) {
      std::string text;
      for (size_t i = 0; i < length; ++i) text += static_cast<char>((i * 37 + seed * 101 + length * 7 + 0x41) & 0xFF);
      EXPECT_EQ(CaselessHash(text), byByte(text)) << length << " " << seed;
      // The same text inside a longer one: no byte after the view is read.
      const std::string within = "##" + text + "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF";
      EXPECT_EQ(CaselessHash(std::string_view(within).substr(2, length)), byByte(text)) << length << " " << seed;
    }
  }
}

TEST(TrimTest, RemovesBlanksAndControlCharacters) {
  EXPECT_EQ(Trim(" \t\r\n a b \x01"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a \r\n"), "  a");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");  // a no-break space is kept
}

TEST(CharTest, ReplacesRemovesAndCounts) {
  std::string text = "a|b|c";
  ReplaceChar(text, '|', '&');
  EXPECT_EQ(text, "a&b&c");
  EXPECT_EQ(RemoveChar("a|b||c", '|'), "abc");
  EXPECT_EQ(RemoveChar("", '|'), "");
  EXPECT_EQ(CountChar("a|b||c", '|'), 3);
  EXPECT_EQ(CountChar("", '|'), 0);
}

TEST(ReplaceAllTest, ReplacesAgainWhereAReplacementFormsAnOccurrence) {
  const struct {
    std::string text, oldText, newText, expected;
  } cases[] = {
      {"a,b,c", ",", ";", "a;b;c"},
      {"a    b", "  ", " ", "a b"},  // chained: runs collapse to one blank
      {"|||||", "||", "|", "|"},
      {"aab", "ab", "b", "b"},  // "ab" -> "b" leaves "ab" again
      {"xaabbx", "ab", "", "xx"},
      {"abc", "abc", "", ""},
      {"none here", "xyz", "q", "none here"},
      {"", "a", "b", ""},
      {"abc", "", "x", "abc"},  // nothing to look for
      // The deleted occurrence is the first of the text with the new one
      // inserted, which here lies across it.
      {"aab", "ab", "bc", "cbc"},
      // New contains Old: one pass from left to right instead of no end.
      {"a|b", "|", "||", "a||b"},
      {"xx", "x", "xy", "xyxy"},
      {"aaa", "a", "a", "aaa"},
      // Neither shorter nor containing Old, and still without end: the one pass.
      {"aab", "ab", "ba", "aba"},
      {"aab", "ab", "bba", "abba"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceAll(c.text, c.oldText, c.newText), c.expected)
        << '"' << c.text << "\" '" << c.oldText << "' -> '" << c.newText << "'";
}

// The replacement step by step, as plainly as it can be written: insert the
// new text before the first occurrence, delete the first occurrence of the result.
std::string ReplaceStepByStep(std::string text, const std::string& oldText, const std::string& newText) {
  for (size_t found; (found = text.find(oldText)) != std::string::npos;) {
    text.insert(found, newText);
    text.erase(text.find(oldText), oldText.size());
  }
  return text;
}

TEST(ReplaceAllTest, MatchesTheStepByStepRuleWhenTheTextShrinks) {
  // Every text of up to 8 letters over {a, b}, with replacements that make
  // the text shorter (so the plain rule ends), across the overlaps that can
  // form new occurrences.
  const std::pair<std::string, std::string> replacements[] = {
      {"ab", "b"}, {"ab", "a"}, {"ab", ""}, {"aa", "a"}, {"aba", "b"}, {"aba", "ab"}, {"abb", "ba"},
      {"bab", "a"}, {"aab", "ba"}, {"bb", "a"}, {"abab", "bab"}, {"a", ""},
  };
  for (int length = 0; length <= 8; ++length) {
    for (int bits = 0; bits < (1 << length); ++bits) {
      std::string text;
      for (int i = 0; i < length; ++i) text += (bits >> i) & 1 ? 'b' : 'a';
      for (const auto& [oldText, newText] : replacements)
        ASSERT_EQ(ReplaceAll(text, oldText, newText), ReplaceStepByStep(text, oldText, newText))
            << '"' << text << "\" '" << oldText << "' -> '" << newText << "'";
    }
  }
}

TEST(ReplaceAllTest, StaysFastOnAHugeText) {
  std::string blanks(1000000, ' ');
  EXPECT_EQ(ReplaceAll("a" + blanks + "b", "  ", " "), "a b");
  std::string pairs;
  for (int i = 0; i < 200000; ++i) pairs += "\r\n";
  EXPECT_EQ(ReplaceAll(pairs, "\r\n", "|").size(), 200000u);
}

TEST(StripAccentsTest, MapsTheTableAndDropsTheRest) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {"\xC2\xC4\xCA\xCB\xCE\xCF\xD4\xD6\xDB\xDC", "AAEEIIOOUU"},
      {"\xE0\xE2\xE4\xE7\xE8\xE9\xEA\xEB\xEE\xEF\xF4\xF6\xF9\xFB\xFC", "aaaceeeeiioouuu"},
      {"\xC9t\xE9", "te"},  // 201 is not in the table
      {"\xE1rbol", "rbol"},
      {"a\tb\r\n\x7F~ ", "ab~ "},
      {"Plain text 123!", "Plain text 123!"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripAccents(c.text), c.expected) << c.text;
}

TEST(PadTest, FillsButNeverCuts) {
  const struct {
    std::string text;
    int len;
    char fill;
    std::string right, left;
  } cases[] = {
      {"abcdef", 3, ' ', "abcdef", "abcdef"},
      {"ab", 5, '.', "ab...", "...ab"},
      {"ab", 2, '.', "ab", "ab"},
      {"ab", 0, '.', "", ""},
      {"ab", -5, '.', "", ""},
      {"", 3, '0', "000", "000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadRight(c.text, c.len, c.fill), c.right) << c.text << " " << c.len;
    EXPECT_EQ(PadLeft(c.text, c.len, c.fill), c.left) << c.text << " " << c.len;
  }
}

TEST(PositionTest, CountsFromOne) {
  EXPECT_EQ(LastCharPos("a.b.c", '.'), 4);
  EXPECT_EQ(LastCharPos("abc", '.'), -1);
  EXPECT_EQ(LastCharPos("", '.'), -1);
  const struct {
    std::string text;
    char c;
    int32_t offset, expected;
  } cases[] = {
      {"a.b.c", '.', 0, 2}, {"a.b.c", '.', 2, 4}, {"a.b.c", '.', 4, -1}, {"a.b.c", '.', -7, 2},
      {"a.b.c", '.', INT_MAX, -1}, {"", '.', 0, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(CharPosFrom(c.text, c.c, c.offset), c.expected) << c.offset;
}

TEST(TextBeforeTest, CutsAtTheFirstOccurrence) {
  const struct {
    std::string text, sub;
    bool ignoreCase, trimIt;
    std::string expected;
  } cases[] = {
      {"name = value", "=", false, false, "name "},
      {"name = value", "=", false, true, "name"},
      {"Alpha AND Beta", "and", true, true, "Alpha"},
      {"Alpha AND Beta", "and", false, false, "Alpha AND Beta"},
      {" whole ", "#", false, true, "whole"},
      {"abc", "", false, false, "abc"},
      {"", "x", true, true, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextBefore(c.text, c.sub, c.ignoreCase, c.trimIt), c.expected) << c.text;
}

TEST(CutAtLastDotTest, KeepsTheTextBeforeTheLastDot) {
  EXPECT_EQ(CutAtLastDot("save.game.tlk"), "save.game");
  EXPECT_EQ(CutAtLastDot("nodot"), "nodot");
  EXPECT_EQ(CutAtLastDot(".hidden"), "");
  EXPECT_EQ(CutAtLastDot(""), "");
}

TEST(RomanTest, RoundTripsOneTo3999) {
  for (int32_t n = 1; n <= 3999; ++n) {
    const std::string roman = IntToRoman(n);
    ASSERT_EQ(RomanToInt(roman), n) << roman;
    ASSERT_EQ(LeadingRomanDigits(roman), roman);
  }
}

TEST(RomanTest, ReadsAndWritesNumerals) {
  const struct {
    int32_t n;
    std::string roman;
  } written[] = {{1, "I"}, {4, "IV"}, {9, "IX"}, {14, "XIV"}, {40, "XL"}, {90, "XC"},
                 {400, "CD"}, {1994, "MCMXCIV"}, {3999, "MMMCMXCIX"}, {0, ""}, {-5, ""}};
  for (const auto& c : written) EXPECT_EQ(IntToRoman(c.n), c.roman) << c.n;

  const struct {
    std::string roman;
    int32_t n;
  } read[] = {
      {"xiv", 14},   {"MCMxcIV", 1994}, {"-XII", -12}, {"IIII", 4}, {"IM", 999}, {"", 0},
      {"-", 0},      {"X2", 0},         {"X V", 0},    {"--X", 0},  {"X-V", 0},
  };
  for (const auto& c : read) EXPECT_EQ(RomanToInt(c.roman), c.n) << c.roman;

  // A run too long for 32 bits is held at the largest integer, either sign.
  const std::string huge(3000000, 'M');
  EXPECT_EQ(RomanToInt(huge), INT32_MAX);
  EXPECT_EQ(RomanToInt("-" + huge), -INT32_MAX);
}

TEST(RomanTest, LeadingRomanDigitsStopAtTheFirstOtherCharacter) {
  const struct {
    std::string text, expected;
  } cases[] = {{"xiv. Corps", "XIV"}, {"Louis", "L"}, {"MMX", "MMX"}, {"Army", ""}, {"", ""}, {"cdilmvx!", "CDILMVX"}};
  for (const auto& c : cases) EXPECT_EQ(LeadingRomanDigits(c.text), c.expected) << c.text;
}

TEST(SplitTextLines, LineEndsOfEitherKindAndNoLineAfterTheLast) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {{"", {}},
               {"one", {"one"}},
               {"one\r\ntwo\r\n", {"one", "two"}},
               {"one\ntwo", {"one", "two"}},
               {"\r\n\r\nlast", {"", "", "last"}},
               {"a\rb\n", {"a\rb"}},
               {"one\r\ntwo\r", {"one", "two"}},
               {"\r", {""}},
               {"two\r\r", {"two\r"}}};
  for (const auto& c : cases) EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text;
}

// Line ends are searched eight bytes at a time: an end at every place of a
// word, a CR LF split across two words, and bytes one bit away from LF (0x0B,
// 0x8A, 0x0E) or from CR must all split as a byte-by-byte search does.
TEST(SplitTextLines, EveryPlaceOfALineEndInAWordAndBytesNearLineFeed) {
  auto bytewise = [](const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\n') continue;
      const size_t end = i > start && text[i - 1] == '\r' ? i - 1 : i;
      lines.push_back(text.substr(start, end - start));
      start = i + 1;
    }
    if (start < text.size()) {
      const size_t end = text.back() == '\r' ? text.size() - 1 : text.size();
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  };
  const std::string fillers[] = {"x", "\x0b", "\x8a", "\x0e", "\r", "\x8d", "\xff"};
  for (size_t lead = 0; lead < 17; ++lead)
    for (const std::string& filler : fillers)
      for (const char* end : {"\n", "\r\n", "\n\n"}) {
        std::string text;
        for (size_t i = 0; i < lead; ++i) text += filler;
        text += end;
        text += "ab\x8a\ncd";
        for (size_t i = 0; i < lead; ++i) text += filler;
        EXPECT_EQ(SplitTextLines(text), bytewise(text)) << lead << " " << int(filler[0]);
        EXPECT_EQ(CountLineEnds(text), static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
      }
  // A text longer than one counting run.
  std::string large(200000, 'a');
  for (size_t i = 5; i < large.size(); i += 7) large[i] = '\n';
  EXPECT_EQ(CountLineEnds(large), static_cast<size_t>(std::count(large.begin(), large.end(), '\n')));
  EXPECT_EQ(SplitTextLines(large), bytewise(large));
  // Line ends counted a word at a time: every byte a line end fills each
  // byte of the running sums to its limit; the lengths around the size of
  // one sum (255 words) and a tail shorter than a word are counted too.
  for (const size_t length : {size_t{2039}, size_t{2040}, size_t{2041}, size_t{2047}, size_t{2048}, size_t{4097},
                              size_t{70001}}) {
    const std::string ends(length, '\n');
    EXPECT_EQ(CountLineEnds(ends), length);
    std::string mixed(length, '\n');
    for (size_t i = 0; i < mixed.size(); i += 3) mixed[i] = static_cast<char>(0x8a);
    EXPECT_EQ(CountLineEnds(mixed), static_cast<size_t>(std::count(mixed.begin(), mixed.end(), '\n'))) << length;
  }
}

// Numbers at each change of length, either side of the 32-bit limits and at
// the 64-bit ends, written as the library's conversion writes them.
TEST(DecimalTest, WritesEveryLengthAndSignAsTheLibraryConversion) {
  std::vector<int64_t> values = {0,
                                 std::numeric_limits<int32_t>::max(),
                                 std::numeric_limits<int32_t>::min(),
                                 int64_t{std::numeric_limits<int32_t>::min()} - 1,
                                 std::numeric_limits<uint32_t>::max(),
                                 int64_t{std::numeric_limits<uint32_t>::max()} + 1,
                                 -int64_t{std::numeric_limits<uint32_t>::max()},
                                 -int64_t{std::numeric_limits<uint32_t>::max()} - 1,
                                 std::numeric_limits<int64_t>::max(),
                                 std::numeric_limits<int64_t>::min(),
                                 1234567890,
                                 -987654321,
                                 120034005};
  for (int64_t value = -1000; value <= 1000; ++value) values.push_back(value);
  // Every power of ten that fits, up to 10^18, and numbers around it.
  for (int64_t power = 1;; power *= 10) {
    for (const int64_t value : {power - 1, power, power + 1, 2 * power - 1, 5 * power + 7})
      for (const int64_t sign : {1, -1}) values.push_back(sign * value);
    if (power > std::numeric_limits<int64_t>::max() / 10) break;
  }
  for (const int64_t value : values) {
    char expected[24];
    const std::string_view wanted(expected,
                                  static_cast<size_t>(std::to_chars(expected, expected + sizeof expected, value).ptr -
                                                      expected));
    // Bytes past the number stay as they were.
    char written[MaxDecimalLength + 4];
    std::fill(std::begin(written), std::end(written), '#');
    char* end = PutDecimal(written, value);
    ASSERT_LE(static_cast<size_t>(end - written), MaxDecimalLength) << value;
    EXPECT_EQ(std::string_view(written, static_cast<size_t>(end - written)), wanted) << value;
    EXPECT_TRUE(std::all_of(end, std::end(written), [](char c) { return c == '#'; })) << value;

    std::string appended = "x";
    AppendNumber(appended, value);
    EXPECT_EQ(appended, "x" + std::string(wanted)) << value;
  }
}

// Numbers of three to eight digits come from one product and its fraction
// (nine and ten digits from the last pair back): every number of up to six
// digits, and numbers spread over every seven- and eight-digit stretch with
// the ends of each, are written as the library's conversion writes them.
TEST(DecimalTest, NumbersOfEveryDigitCountFromOneProductAreExact) {
  const auto check = [](int64_t value) {
    char expected[24];
    char* const wantedEnd = std::to_chars(expected, expected + sizeof expected, value).ptr;
    char written[MaxDecimalLength];
    char* const end = PutDecimal(written, value);
    return std::string_view(written, static_cast<size_t>(end - written)) ==
           std::string_view(expected, static_cast<size_t>(wantedEnd - expected));
  };
  size_t wrong = 0;
  for (int64_t value = 0; value < 1000000; ++value) wrong += check(value) ? 0 : 1;
  EXPECT_EQ(wrong, 0u) << "up to six digits";
  // A stride prime to every power of ten, from each start of a length up to its end.
  for (int64_t from = 1000000; from < 10000000000; from *= 10) {
    wrong = 0;
    for (int64_t value = from; value < 10 * from; value += 9973) wrong += check(value) ? 0 : 1;
    for (int64_t value = 10 * from - 1000; value < 10 * from; ++value) wrong += check(value) ? 0 : 1;
    for (int64_t value = from; value < from + 1000; ++value) wrong += check(value) ? 0 : 1;
    wrong += check(-from) && check(1 - 10 * from) ? 0 : 1;
    EXPECT_EQ(wrong, 0u) << "from " << from;
  }
}

// The trace text replaces what the text held, longer or shorter, and keeps its storage.
TEST(DecimalTest, NumberedTextReplacesTheWholeText) {
  std::string text = "an earlier trace that was much longer than the next";
  const char* storage = text.data();
  AssignNumberedText(text, 4711, "Army of the North");
  EXPECT_EQ(text, "4711 Army of the North");
  EXPECT_EQ(text.data(), storage);
  AssignNumberedText(text, -3, "");
  EXPECT_EQ(text, "-3 ");
  AssignNumberedText(text, std::numeric_limits<int64_t>::min(), "x");
  EXPECT_EQ(text, "-9223372036854775808 x");
  AssignNumberedText(text, 0, std::string(300, 'n'));
  EXPECT_EQ(text, "0 " + std::string(300, 'n'));
}

}  // namespace
}  // namespace tolk
