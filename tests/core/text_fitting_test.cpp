// Tests of text measuring through the font hook, shortening to a width, and word wrapping.
#include "core/text_fitting.h"

#include <gtest/gtest.h>

#include <string>

namespace tolk {
namespace {

// Font 0: one pixel per character; font 2: ten. No other font is loaded.
class TestMetrics final : public FontMetrics {
 public:
  bool HasFont(int32_t font) const override { return font == 0 || font == 2; }
  int32_t TextWidth(int32_t font, std::string_view text) const override {
    // A fixed width per character lets the cuts below be worked out by counting: "Hello" is 5 wide
    // in font 0 and 50 in font 2.
    return static_cast<int32_t>(text.size()) * (font == 2 ? 10 : 1);
  }
  int32_t FontSize(int32_t font) const override { return 12 + font; }
};

class TextFittingTest : public ::testing::Test {
 protected:
  void SetUp() override { SetFontMetrics(&Metrics); }
  // Clears the hook while Metrics still exists; with null the plain metrics answer again.
  void TearDown() override { SetFontMetrics(nullptr); }
  TestMetrics Metrics;
};

TEST(PlainFontMetricsTest, MeasuresByAverageCharacterWidth) {
  SetFontMetrics(nullptr);
  EXPECT_EQ(GetFontTextWidth("abc", "0"), 3 * PlainCharWidth);
  EXPECT_EQ(GetFontTextWidth("", "5"), 0);
  EXPECT_EQ(GetFontSize("3"), PlainFontSize);
  EXPECT_TRUE(CurrentFontMetrics().HasFont(0));
  EXPECT_FALSE(CurrentFontMetrics().HasFont(-1));
}

// A leading blank is accepted and "$2" is read as hexadecimal 2, but a trailing letter, as in
// "2a", turns the whole text into font 0.
TEST_F(TextFittingTest, FontIdTextsThatAreNoIntegerMeanFontZero) {
  struct Case {
    const char* font;
    int32_t width, size;
  } cases[] = {{"2", 30, 14}, {" 2", 30, 14}, {"0", 3, 12}, {"x", 3, 12}, {"", 3, 12}, {"2a", 3, 12}, {"$2", 30, 14}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetFontTextWidth("abc", c.font), c.width) << c.font;
    EXPECT_EQ(GetFontSize(c.font), c.size) << c.font;
  }
}

// Each step drops the last letter and ends the text with a period, until it is narrower than the
// limit. At 3, "Hell.", "Hel." and "He." are 5, 4 and 3 wide, so "H." is the first to pass. An
// empty text is not narrower than 0 and becomes ".".
TEST_F(TextFittingTest, FitTextWidthShortensUntilNarrower) {
  struct Case {
    std::string text;
    const char* font;
    int32_t width;
    std::string expected;
  } cases[] = {
      {"Hello", "0", 6, "Hello"},
      {"Hello", "0", 5, "Hel."},   // "Hell." is 5 wide: not narrower
      {"Hello", "0", 3, "H."},
      {"Hello", "0", 2, "."},
      {"Hello", "0", 1, "."},      // even "." is too wide: stop there
      {"Hello", "0", 0, "."},
      {"Hello", "2", 31, "He."},
      {"", "0", 5, ""},
      {"", "0", 0, "."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitTextWidth(c.text, c.font, c.width), c.expected) << c.text << " in " << c.width;
}

// A limit of 0 means no limit and leaves the text whole, while a negative one shortens it down to
// ".".
TEST_F(TextFittingTest, FitTextWidthAtMostAllowsTheExactWidth) {
  struct Case {
    std::string text;
    int32_t maxWidth;
    std::string expected;
  } cases[] = {
      {"Hello", 6, "Hello"}, {"Hello", 5, "Hell."}, {"Hello", 0, "Hello"}, {"Hello", 2, "H."},
      {"Hello", 1, "."},     {"Hello", -1, "."},    {"Hi", 100, "Hi"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitTextWidthAtMost(c.text, "0", c.maxWidth), c.expected) << c.text << " in " << c.maxWidth;
}

// At 9, "one two three" is 13 wide, so the line breaks after "two"; the rest, "three four", is 10
// wide but stays whole because only two words are left. Runs of blanks shrink to one only in lines
// that get broken. The byte "\xA7" ends a line as CR and LF do, and a font that is not loaded
// gives an empty text.
TEST_F(TextFittingTest, WrapTextBreaksLinesAtWords) {
  struct Case {
    std::string text;
    int32_t maxWidth;
    int32_t font;
    std::string expected;
  } cases[] = {
      {"one two three four", 9, 0, "one two\r\nthree four\r\n"},
      {"one two three four", 100, 0, "one two three four\r\n"},
      {"a b c d e f g h", 3, 0, "a b\r\nc d\r\ne f\r\ng h\r\n"},
      {"ab\xA7" "cd", 10, 0, "ab\r\ncd\r\n"},
      {"ab\r\ncd\nef\r", 10, 0, "ab\r\ncd\r\nef\r\n"},
      {" ab ", 10, 0, " ab \r\n"},                     // a line that fits stays as it is
      {"abcdefgh ijklmnop", 5, 0, "abcdefgh ijklmnop\r\n"},        // two words stay together
      {"abcdefgh ijklmnop qr", 5, 0, "abcdefgh ijklmnop qr\r\n"},  // no head fits
      {"aa   bb  cc dd", 6, 0, "aa bb\r\ncc dd\r\n"},
      {"one two three\xA7" "four five six", 8, 0, "one two\r\nthree\r\nfour five six\r\n"},
      {"   ", 10, 0, ""},
      {"", 10, 0, ""},
      {"one two", 10, 1, ""},  // no such font
      {"one two", 10, -1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WrapText(c.text, c.maxWidth, c.font), c.expected) << c.text << " in " << c.maxWidth;
}

}  // namespace
}  // namespace tolk
