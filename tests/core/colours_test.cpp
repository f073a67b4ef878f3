// Tests of colour packing, the "R|G|B|A" text form (with bad texts) and alpha capping.
#include "core/colours.h"

#include <gtest/gtest.h>

#include <string>

namespace tolk {
namespace {

// Checks how colours are packed into 32 bits, read from text, written back, compared and capped in
// alpha. Results pass through Unpacked into this struct, and ExpectRgba compares them one
// component at a time, so a failure shows which component is wrong and for which input. Plain int
// members make them print as numbers, where uint8_t would print as characters.
struct Rgba {
  int r, g, b, a;
};

Rgba Unpacked(TColour col) {
  uint8_t r, g, b, a;
  UnpackColor(col, r, g, b, a);
  return {r, g, b, a};
}

void ExpectRgba(TColour col, Rgba expected, const std::string& context) {
  const Rgba got = Unpacked(col);
  EXPECT_EQ(got.r, expected.r) << context;
  EXPECT_EQ(got.g, expected.g) << context;
  EXPECT_EQ(got.b, expected.b) << context;
  EXPECT_EQ(got.a, expected.a) << context;
}

// PackColor puts red in the lowest byte, PackDisplayColor puts blue there. Too large or negative
// components wrap instead of being clamped: 300 - 256 gives 44, and -1 gives 255.
TEST(ColourTest, PackingOrdersAndCutsComponents) {
  EXPECT_EQ(PackColor(1, 2, 3, 4), 0x04030201u);
  EXPECT_EQ(PackDisplayColor(1, 2, 3, 4), 0x04010203u);
  EXPECT_EQ(PackColor(255, 255, 255, 255), 0xFFFFFFFFu);
  ExpectRgba(PackColor(257, -1, 512, 300), {1, 255, 0, 44}, "low 8 bits of each component");
  ExpectRgba(PackColor(10, 20, 30, 40), {10, 20, 30, 40}, "round trip");
}

// A bad or missing field becomes 0 by itself and leaves the others as read: "1|x|3|4" gives 1, 0,
// 3, 4.
TEST(ColourTest, StrToColorReadsFourFieldsWithZeroForBadOnes) {
  struct Case {
    std::string text;
    Rgba expected;
  } cases[] = {
      {"255|128|0|300", {255, 128, 0, 44}},
      {"1|2|3|4", {1, 2, 3, 4}},
      {"1|2|3|4|", {1, 2, 3, 4}},
      {"1|2|3|4|5", {1, 2, 3, 4}},
      {"||1||2|3|4", {1, 2, 3, 4}},  // word mode: empty fields do not count
      {" 5| 6|7|8", {5, 6, 7, 8}},
      {"-1|0|0|256", {255, 0, 0, 0}},
      {"1|x|3|4", {1, 0, 3, 4}},
      {"1|2", {1, 2, 0, 0}},
      {"", {0, 0, 0, 0}},
      {"red|green|blue|alpha", {0, 0, 0, 0}},
      {"1.5|2|3|4", {0, 2, 3, 4}},
      {"$FF|$10|0|1", {255, 16, 0, 1}},
      {"99999999999|2|3|4", {0, 2, 3, 4}},  // beyond 32 bits: not an integer
  };
  for (const Case& c : cases) ExpectRgba(StrToColor(c.text), c.expected, c.text);
}

TEST(ColourTest, ColorToStrWritesFourDecimalBytes) {
  EXPECT_EQ(ColorToStr(PackColor(1, 2, 3, 4)), "1|2|3|4");
  EXPECT_EQ(ColorToStr(0), "0|0|0|0");
  EXPECT_EQ(ColorToStr(0xFFFFFFFFu), "255|255|255|255");
  for (TColour col : {0x00000000u, 0x80FF0102u, 0x12345678u, 0xFFFFFFFFu})
    EXPECT_EQ(StrToColor(ColorToStr(col)), col) << ColorToStr(col);
}

TEST(ColourTest, SameColorComparesAllFourBytes) {
  EXPECT_TRUE(SameColor(PackColor(1, 2, 3, 4), PackColor(1, 2, 3, 4)));
  EXPECT_FALSE(SameColor(PackColor(1, 2, 3, 4), PackColor(1, 2, 3, 5)));
  EXPECT_FALSE(SameColor(PackColor(1, 2, 3, 4), PackColor(0, 2, 3, 4)));
}

// The result is the smaller of alpha and cap, with a negative cap acting as 0: alpha 50 stays
// under a cap of 300 and becomes 0 under -5.
TEST(ColourTest, CapAlphaOnlyLowersAlpha) {
  struct Case {
    int alpha, maxAlpha, expectedAlpha;
  } cases[] = {
      {255, 128, 128}, {100, 128, 100}, {128, 128, 128}, {0, 0, 0},
      {200, 0, 0},     {50, 300, 50},   {50, -5, 0},     {0, -5, 0},
  };
  for (const Case& c : cases) {
    const TColour capped = CapAlpha(PackColor(10, 20, 30, c.alpha), c.maxAlpha);
    ExpectRgba(capped, {10, 20, 30, c.expectedAlpha},
               "alpha " + std::to_string(c.alpha) + " cap " + std::to_string(c.maxAlpha));
  }
}

}  // namespace
}  // namespace tolk
