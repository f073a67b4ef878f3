// Tests of the draw-list helpers: layers, command tags, the map-view command, point arrays and points along segments.
#include "core/draw_commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>
#include <vector>

#include "core/geometry.h"

namespace tolk {
namespace {

// Checks the helpers that build and read draw commands and compute points. Commands are texts
// recognised by a tag between '&' signs, with fields parted by '|'. Map-view commands are written
// and read back, coordinate lists become point arrays, and a fraction picks a point on a segment.
// These two limits serve to show that results at the ends of the 32-bit range are clamped and do
// not wrap.
constexpr int32_t DrawCommandsMax = std::numeric_limits<int32_t>::max();
constexpr int32_t DrawCommandsMin = std::numeric_limits<int32_t>::min();

TEST(DrawCommandTest, LayersAndTags) {
  EXPECT_TRUE(IsMapLayer(0));
  EXPECT_TRUE(IsMapLayer(87));
  // There is no lower bound: negative layers count as map layers, and 87 is the last one.
  EXPECT_TRUE(IsMapLayer(-1));
  EXPECT_FALSE(IsMapLayer(88));
  EXPECT_FALSE(IsMapLayer(200));

  EXPECT_TRUE(IsDrawCommand("&Text&|x"));
  EXPECT_FALSE(IsDrawCommand("Text&"));
  EXPECT_FALSE(IsDrawCommand(""));
  using Test = bool (*)(std::string_view);
  struct Case {
    Test test;
    const char* tag;
  } cases[] = {
      {IsTextCommand, "&Text&"},           {IsMapViewCommand, "&CmdMapView&"}, {IsTextureCommand, "&Texture&"},
      {IsRectangleCommand, "&Rectangle&"}, {IsSlavesBatchCommand, "&SlavesBatch&"},
      {IsCooListCommand, "&CooList&"},     {IsSegmentListCommand, "&SegmentList&"},
  };
  for (const Case& c : cases) {
    const std::string tag = c.tag;
    EXPECT_TRUE(c.test(tag + "|1|2")) << tag;
    EXPECT_TRUE(c.test("x" + tag)) << tag << " anywhere in the text";
    EXPECT_FALSE(c.test(tag.substr(0, tag.size() - 1))) << tag << " without its closing '&'";
    std::string lower = tag;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_FALSE(c.test(lower)) << tag << " tags are exact";
    for (const Case& other : cases) {
      // Cases are told apart by their function pointer, so each tag is tried against every other
      // test and must be refused.
      if (other.test == c.test) continue;
      EXPECT_FALSE(other.test(tag)) << other.tag << " in " << tag;
    }
  }
}

TEST(DrawCommandTest, MapViewCommandRoundTrips) {
  EXPECT_EQ(MakeMapViewCommand(1, -2, 300, 4000), "&CmdMapView&|1|-2|300|4000");
  // The 9s are not expected in any result, so an output left unwritten would show.
  int32_t x1 = 9, y1 = 9, x2 = 9, y2 = 9;
  ReadMapViewCommand(MakeMapViewCommand(DrawCommandsMin, 0, DrawCommandsMax, -7), x1, y1, x2, y2);
  EXPECT_EQ(x1, DrawCommandsMin);
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(x2, DrawCommandsMax);
  EXPECT_EQ(y2, -7);
  // A field that is no number and the missing ones after it set their outputs to 0 instead of
  // keeping the values of the call before.
  ReadMapViewCommand("&CmdMapView&|5|x", x1, y1, x2, y2);
  EXPECT_EQ(x1, 5);
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(x2, 0);
  EXPECT_EQ(y2, 0);
}

// Each point is offset, zoomed, then moved by the inset toward the centre. The side is judged on
// the original point: in the last case (10, 20) zooms to (5, 10) and still moves to (3, 8),
// although its zoomed x equals the centre's.
TEST(DrawCommandTest, CooListToPointsOffsetsZoomsAndInsets) {
  TListCoo coo;
  coo.AddXYZ(0, 0, 0);
  coo.AddXYZ(10, 20, 0);
  coo.AddXYZ(-3, 5, 0);
  struct Case {
    int32_t dx, dy, cx, cy, inset, zoom;
    std::vector<TPoint> expected;
  } cases[] = {
      {0, 0, 0, 0, 0, 100, {{0, 0}, {10, 20}, {-3, 5}}},
      {5, -5, 0, 0, 0, 100, {{5, -5}, {15, 15}, {2, 0}}},
      {0, 0, 0, 0, 0, 50, {{0, 0}, {5, 10}, {-1, 2}}},       // -1.5 and 2.5 truncated toward zero
      {10, 0, 0, 0, 0, 50, {{5, 0}, {10, 10}, {3, 2}}},      // offset first, then zoomed
      {0, 0, 5, 5, 2, 100, {{2, 2}, {8, 18}, {-1, 5}}},      // toward the centre; y on the centre stays
      {100, 100, 5, 5, 2, 100, {{102, 102}, {108, 118}, {99, 105}}},  // judged before the offset
      {0, 0, 5, 5, 2, 50, {{2, 2}, {3, 8}, {1, 2}}},         // inset after the zoom
  };
  for (const Case& c : cases) {
    // Four old points against three coordinates: the call has to replace the contents and shrink
    // the array.
    std::vector<TPoint> points = {{99, 99}, {99, 99}, {99, 99}, {99, 99}};
    CooListToPoints(coo, c.dx, c.dy, c.cx, c.cy, c.inset, c.zoom, points);
    EXPECT_EQ(points, c.expected) << c.dx << " " << c.dy << " " << c.cx << " " << c.cy << " " << c.inset << " "
                                  << c.zoom;
  }
  TListCoo edge;
  edge.AddXYZ(DrawCommandsMax, DrawCommandsMin, 0);
  std::vector<TPoint> points;
  CooListToPoints(edge, 10, -10, 0, 0, 0, 300, points);
  EXPECT_EQ(points, (std::vector<TPoint>{{DrawCommandsMax, DrawCommandsMin}}));
  // A negative inset pushes away from the centre, here past both limits, so the clamping must hold
  // in this step too.
  CooListToPoints(edge, 0, 0, 0, 0, -5, 100, points);
  EXPECT_EQ(points, (std::vector<TPoint>{{DrawCommandsMax, DrawCommandsMin}}));
  CooListToPoints(TListCoo(), 0, 0, 0, 0, 0, 100, points);
  EXPECT_TRUE(points.empty());
}

// The point is found along y, and x then follows from the rounded y; a horizontal segment is
// measured along x instead. With a denominator of 0 the start is returned. In the case from
// minimum to maximum the span is 2^32 - 1, more than 32 bits hold, so the differences need a wider
// type. The exact middle is -0.5, which comes out as 0.
TEST(DrawCommandTest, PointOnSegment) {
  struct Case {
    int32_t x1, y1, x2, y2, num, den;
    TPoint expected;
  } cases[] = {
      {0, 0, 10, 20, 1, 2, {5, 10}},
      {0, 0, 4, 10, 1, 4, {1, 2}},     // y 2.5 -> 2, then x from the rounded y: 0.8 -> 1
      {3, 0, 3, 10, 1, 3, {3, 3}},     // vertical
      {0, 0, 0, 5, 1, 2, {0, 2}},      // half to even
      {0, 0, 0, 7, 1, 2, {0, 4}},
      {7, 7, 7, 7, 1, 2, {7, 7}},      // one point
      {0, 5, 10, 5, 1, 4, {2, 5}},     // horizontal: along x, 2.5 -> 2
      {0, 5, 10, 5, 3, 4, {8, 5}},     // 7.5 -> 8
      {0, 0, 10, 20, 0, 1, {0, 0}},
      {0, 0, 10, 20, 1, 1, {10, 20}},
      {0, 0, 10, 20, 2, 1, {20, 40}},  // beyond the end
      {1, 2, 10, 20, 5, 0, {1, 2}},    // no fraction: the start
      {DrawCommandsMin, DrawCommandsMin, DrawCommandsMax, DrawCommandsMax, 1, 2, {0, 0}},
      {0, DrawCommandsMin, 0, DrawCommandsMax, DrawCommandsMax, 1, {0, DrawCommandsMax}},
  };
  for (const Case& c : cases) {
    TPoint p{99, 99};
    PointOnSegment(c.x1, c.y1, c.x2, c.y2, c.num, c.den, p.X, p.Y);
    EXPECT_EQ(p, c.expected) << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ") " << c.num << "/"
                             << c.den;
  }
}

}  // namespace
}  // namespace tolk
