// Tests of direction sectors, angle conversions, headings, distances and the point-in-polygon test.
#include "core/trigonometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tolk {
namespace {

// The extreme 32-bit values go in as angles, points and polygon corners. Differences between them
// need 33 bits, so 32-bit arithmetic on them would give visibly wrong results.
constexpr int32_t TrigonometryMax = std::numeric_limits<int32_t>::max();
constexpr int32_t TrigonometryMin = std::numeric_limits<int32_t>::min();

// Each sector is 45 degrees wide, so the borders lie at half degrees: the one at 22.5 puts 22 in
// sector 0 and 23 in sector 1, and the one at 337.5 puts 338 back in sector 0. Angles outside one
// turn are expected to give 0 and not to be wrapped: 2147483647 leaves 127 after whole turns,
// which would be sector 3.
TEST(DirectionSectorTest, EightSectorsCentredOnMultiplesOf45) {
  struct Case {
    int32_t angle, sector;
  } cases[] = {
      {0, 0},   {22, 0},  {23, 1},  {45, 1},  {67, 1},  {68, 2},  {112, 2}, {113, 3}, {157, 3},
      {158, 4}, {202, 4}, {203, 5}, {247, 5}, {248, 6}, {292, 6}, {293, 7}, {337, 7}, {338, 0},
      {359, 0}, {360, 0}, {-1, 0},  {TrigonometryMax, 0}, {TrigonometryMin, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectionSector(c.angle), c.sector) << c.angle;
  // Converting a sector to its centre angle and back must return the same sector, for example 7 to
  // 315 to 7.
  for (int32_t sector = 0; sector < 8; ++sector) {
    EXPECT_EQ(SectorAngle(sector), sector * 45);
    EXPECT_EQ(DirectionSector(SectorAngle(sector)), sector);
  }
  // Sectors just outside 0 to 7 give angle 0, not -45 or 360.
  EXPECT_EQ(SectorAngle(-1), 0);
  EXPECT_EQ(SectorAngle(8), 0);
}

TEST(AngleTest, ConversionsAndPolarMoves) {
  // The tolerances leave room for float rounding: neighbouring floats near 180 are about 1.5e-5
  // apart, so an exact comparison would be too strict.
  EXPECT_NEAR(DegreesToRadians(180.0f), 3.14159265f, 1e-6);
  EXPECT_NEAR(RadiansToDegrees(3.14159265f), 180.0f, 1e-4);
  EXPECT_NEAR(RadiansToDegrees(DegreesToRadians(37.0f)), 37.0f, 1e-4);
  struct Case {
    float angle, dx, dy;
  } cases[] = {{0, 10, 0}, {90, 0, -10}, {180, -10, 0}, {270, 0, 10}, {45, 7.0710678f, -7.0710678f}};
  // Screen y grows downwards, so a move at 90 degrees lowers y by 10. At 45 degrees both parts are
  // 10 * cos(45) = 7.071, with y negative.
  for (const Case& c : cases) {
    // PolarMove changes x and y in place, so each case starts again from (5, 5).
    float x = 5, y = 5;
    PolarMove(x, y, 10, c.angle);
    EXPECT_NEAR(x, 5 + c.dx, 1e-4) << c.angle;
    EXPECT_NEAR(y, 5 + c.dy, 1e-4) << c.angle;
  }
}

// Whole turns are added or removed until the angle lies in [0, 360): -720.25 + 3 * 360 = 359.75,
// and 1080.5 - 3 * 360 = 0.5. Exactly 360 becomes 0, and infinities and NaN, which have no
// remainder, become 0 as well.
TEST(AngleTest, NormalizeAngleBringsAnglesIntoOneTurn) {
  struct Case {
    float angle, expected;
  } cases[] = {
      {720, 0},       {-90, 270},  {359.5f, 359.5f}, {360, 0},   {359, 359},
      {0, 0},         {-360, 0},   {-720.25f, 359.75f}, {1080.5f, 0.5f}, {719.5f, 359.5f},
      {std::numeric_limits<float>::infinity(), 0}, {-std::numeric_limits<float>::infinity(), 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    float a = c.angle;
    NormalizeAngle(a);
    EXPECT_FLOAT_EQ(a, c.expected) << c.angle;
    // Minus zero compares equal to zero, so the check above would let it through. A remainder of
    // -360 by 360 is -0.0 in floating point, which is why the sign is tested separately.
    EXPECT_FALSE(std::signbit(a)) << c.angle;
  }
  // Angles too large to count turns one by one still end within a turn.
  for (float huge : {1e30f, -1e30f, 3e9f, -16777217.0f}) {
    // Near 1e30 neighbouring floats are far more than 360 apart, so subtracting one turn would
    // leave the value unchanged and a loop doing so would not end. The exact remainder has little
    // meaning here, so just the range is checked.
    float a = huge;
    NormalizeAngle(a);
    EXPECT_GE(a, 0.0f) << huge;
    EXPECT_LT(a, 360.0f) << huge;
  }
}

TEST(DistanceTest, IsEuclidean) {
  EXPECT_DOUBLE_EQ(Distance(0, 0, 3, 4), 5.0);
  EXPECT_DOUBLE_EQ(Distance(3, 4, 0, 0), 5.0);
  EXPECT_DOUBLE_EQ(Distance(-1, -1, -1, -1), 0.0);
  // Each axis differs by 4294967295, which does not fit in 32 bits, so the differences must be
  // taken in a wider type before squaring.
  EXPECT_NEAR(Distance(TrigonometryMin, TrigonometryMin, TrigonometryMax, TrigonometryMax), std::sqrt(2.0) * 4294967295.0, 1.0);
}

TEST(HeadingTest, HeadingsInScreenConventions) {
  struct Case {
    int32_t x2, y2;
    float to;
  } cases[] = {
      {10, 0, 0},     {0, -10, 90},    {-10, 0, 180},  {0, 10, 270},  {10, -10, 45},
      {-10, -10, 135}, {-10, 10, 225}, {10, 10, 315},  {0, 0, 180},   {10, -5, 26.565051f},
      {-10, 5, 206.565051f},
  };
  // Headings run counterclockwise on a screen whose y grows downwards: (0, -10) is straight up and
  // gives 90. For (10, -5) the heading is atan(5 / 10) = 26.565 degrees. Equal points have no
  // direction, and the expected values are fixed at 180 for HeadingTo and 0 for HeadingFrom.
  for (const Case& c : cases) {
    EXPECT_NEAR(HeadingTo(0, 0, c.x2, c.y2), c.to, 1e-3) << c.x2 << ", " << c.y2;
    // Seen from the other point the heading is turned half round, except for one point.
    const float from = c.x2 == 0 && c.y2 == 0 ? 0.0f : std::fmod(c.to + 180.0f, 360.0f);
    EXPECT_NEAR(HeadingFrom(0, 0, c.x2, c.y2), from, 1e-3) << c.x2 << ", " << c.y2;
  }
  // Both differences are +4294967295, so the target lies down and to the right at 315. A 32-bit
  // subtraction would wrap them to -1 and turn the heading round to 135.
  EXPECT_NEAR(HeadingTo(TrigonometryMin, TrigonometryMin, TrigonometryMax, TrigonometryMax), 315.0f, 1e-3);
  EXPECT_NEAR(HeadingTo(TrigonometryMax, 0, TrigonometryMin, 0), 180.0f, 1e-3);
  const float h = HeadingTo(TrigonometryMin, TrigonometryMax, TrigonometryMax, TrigonometryMin);
  EXPECT_NEAR(h, 45.0f, 1e-3);
}

// Edges of smallest x or y belong to the polygon and those of largest x or y do not. Shapes that
// share an edge therefore do not both claim a point on it: (10, 5) is outside this square but
// would be inside one starting at x = 10.
TEST(PointInPolygonTest, EvenOddRuleWithHalfOpenEdges) {
  const std::vector<TPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    TPoint p;
    bool inside;
  } cases[] = {
      {{5, 5}, true},    {{15, 5}, false}, {{-1, 5}, false}, {{5, -1}, false}, {{5, 11}, false},
      {{0, 5}, true},    // the edge of smallest x
      {{5, 0}, true},    // the edge of smallest y
      {{10, 5}, false},  // the edge of largest x
      {{5, 10}, false},  // the edge of largest y
      {{0, 0}, true},    {{10, 0}, false}, {{10, 10}, false}, {{0, 10}, false}, {{9, 9}, true},
  };
  // The second argument is the index of the last point, not the number of points, so a square
  // passes 3.
  for (const Case& c : cases)
    EXPECT_EQ(PointInPolygon(square, 3, c.p), c.inside) << c.p.X << ", " << c.p.Y;
}

TEST(PointInPolygonTest, ShapesAndDegenerateLists) {
  // A U shape: the notch between its arms is outside.
  const std::vector<TPoint> u = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
  // Going right from (5, 20) crosses the edges at x = 10, 20 and 30, an odd count, so the point is
  // inside. From (15, 20) just x = 20 and 30 are crossed, an even count, so the notch is outside.
  EXPECT_TRUE(PointInPolygon(u, 7, {5, 20}));
  EXPECT_TRUE(PointInPolygon(u, 7, {25, 20}));
  EXPECT_FALSE(PointInPolygon(u, 7, {15, 20}));
  EXPECT_TRUE(PointInPolygon(u, 7, {15, 5}));
  const std::vector<TPoint> triangle = {{0, 0}, {10, 0}, {0, 10}};
  EXPECT_TRUE(PointInPolygon(triangle, 2, {2, 2}));
  // The slanted edge is x + y = 10, so (6, 6) with sum 12 lies beyond it although it is within the
  // bounding box.
  EXPECT_FALSE(PointInPolygon(triangle, 2, {6, 6}));

  const std::vector<TPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_FALSE(PointInPolygon(std::span(square).first(2), 1, {5, 5}));  // two points are no polygon
  EXPECT_FALSE(PointInPolygon(square, 1, {5, 5}));                      // High below 2
  EXPECT_FALSE(PointInPolygon({}, 5, {0, 0}));                          // nothing given
  // A last index past the points given is limited to them.
  EXPECT_TRUE(PointInPolygon(square, 50, {5, 5}));
  // Flat outlines hold nothing.
  const std::vector<TPoint> vertical = {{0, 0}, {0, 10}, {0, 5}};
  EXPECT_FALSE(PointInPolygon(vertical, 2, {-1, 5}));
  EXPECT_FALSE(PointInPolygon(vertical, 2, {0, 5}));
  const std::vector<TPoint> horizontal = {{0, 5}, {10, 5}, {5, 5}};
  EXPECT_FALSE(PointInPolygon(horizontal, 2, {5, 5}));
  // Coordinates at the 32-bit limits do not overflow.
  const std::vector<TPoint> huge = {{TrigonometryMin, TrigonometryMin}, {TrigonometryMax, TrigonometryMin}, {TrigonometryMax, TrigonometryMax}, {TrigonometryMin, TrigonometryMax}};
  // The edges are 4294967295 long, so both the coordinate differences and their products need more
  // than 32 bits.
  EXPECT_TRUE(PointInPolygon(huge, 3, {0, 0}));
  // The rule that the edge of largest x is outside holds at the limit too.
  EXPECT_FALSE(PointInPolygon(huge, 3, {TrigonometryMax, 0}));
}

}  // namespace
}  // namespace tolk
