// Tests of the view state: the view rectangle at any zoom and scroll, the outside tests, scroll steps and the frame reset.
#include "core/view_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "settings/settings.h"

namespace tolk {
namespace {

// The limits of the 32-bit coordinates, used to check that results clamp at the ends of the range.
constexpr int32_t ViewStateMax = std::numeric_limits<int32_t>::max();
constexpr int32_t ViewStateMin = std::numeric_limits<int32_t>::min();

class ViewStateTest : public ::testing::Test {
 protected:
  // ScrollIncrease is a global setting that some tests change. Restoring the defaults on both
  // sides keeps such a change from reaching another test.
  void SetUp() override { ResetSettingsToDefaults(); }
  void TearDown() override { ResetSettingsToDefaults(); }
};

TEST_F(ViewStateTest, CreationDefaults) {
  const TRenderInfos view(1024, 768);
  EXPECT_FALSE(view.MapActive);
  EXPECT_EQ(view.ScreenWidth, 1024);
  EXPECT_EQ(view.ScreenHeight, 768);
  EXPECT_EQ(view.Zoom, 100);
  EXPECT_EQ(view.ScrollX, -1000);
  EXPECT_EQ(view.ScrollY, -1000);
  EXPECT_EQ(view.TargetFps, 25);
  EXPECT_EQ(view.ScrollSpeed, 0);
  EXPECT_EQ(view.WheelDelta, 0);
  EXPECT_EQ(view.HoverUID, -1);
  EXPECT_EQ(view.HoverSubIndex, -1);
  EXPECT_EQ(view.LastActivityTick, 0u);
  EXPECT_FALSE(view.Scrolled);
  EXPECT_FALSE(view.Zoomed);
}

TEST_F(ViewStateTest, ViewRectFollowsZoomAndScroll) {
  // Left and Top are the negated scroll values. Right and Bottom add the screen size times 100
  // divided by the zoom: 1024 * 100 / 50 = 2048, plus 1000, gives 3048. The division truncates
  // before the offset is added, so 1001 * 100 / 150 = 667, plus 10, gives 677.
  struct Case {
    int32_t width, height, zoom, scrollX, scrollY;
    TViewRect expected;
  } cases[] = {
      {1024, 768, 100, -1000, -1000, {1000, 1000, 2024, 1768}},  // the creation defaults
      {1024, 768, 50, -1000, -1000, {1000, 1000, 3048, 2536}},   // twice as wide and high
      {1024, 768, 200, -1000, -1000, {1000, 1000, 1512, 1384}},  // half
      {1024, 768, 100, 0, 0, {0, 0, 1024, 768}},
      {1024, 768, 100, 250, -40, {-250, 40, 774, 808}},
      {1000, 700, 300, 0, 0, {0, 0, 333, 233}},                  // 333.3 and 233.3 truncated
      {1001, 701, 150, -10, -20, {10, 20, 677, 487}},            // 667.3 and 467.3 truncated
      {0, 0, 100, -5, -5, {5, 5, 5, 5}},
  };
  for (const Case& c : cases) {
    TRenderInfos view(c.width, c.height);
    view.Zoom = c.zoom;
    view.ScrollX = c.scrollX;
    view.ScrollY = c.scrollY;
    const TViewRect rect = view.GetViewRect();
    EXPECT_EQ(rect, c.expected) << c.width << "x" << c.height << " at " << c.zoom << "%: " << rect.Left << ","
                                << rect.Top << "," << rect.Right << "," << rect.Bottom;
  }
}

TEST_F(ViewStateTest, ZoomBelowOneCountsAsOne) {
  TRenderInfos view(1024, 768);
  view.ScrollX = 0;
  view.ScrollY = 0;
  // Zoom is a divisor, so zero must not reach the division and a negative value would turn the
  // rectangle inside out. Counted as 1, it gives 1024 * 100 / 1 = 102400.
  for (int32_t zoom : {0, -100, ViewStateMin}) {
    view.Zoom = zoom;
    EXPECT_EQ(view.GetViewRect(), (TViewRect{0, 0, 102400, 76800})) << zoom;
  }
}

TEST_F(ViewStateTest, ExtremeScrollsClampInsteadOfWrapping) {
  // At zoom 1 the visible width is 2147483647 * 100 = 214748364700, far beyond 32 bits. The sums
  // need a wider type and are clamped just when they are stored in the rectangle.
  TRenderInfos view(ViewStateMax, ViewStateMax);
  view.Zoom = 1;
  view.ScrollX = ViewStateMin;
  view.ScrollY = ViewStateMax;
  const TViewRect rect = view.GetViewRect();
  EXPECT_EQ(rect.Left, ViewStateMax);    // -(-2^31) does not fit
  EXPECT_EQ(rect.Top, -ViewStateMax);
  EXPECT_EQ(rect.Right, ViewStateMax);
  EXPECT_EQ(rect.Bottom, ViewStateMax);  // 214748364700 - 2147483647 does not fit either
}

TEST_F(ViewStateTest, PointOutsideTestCountsTheEdgesAsInside) {
  const TRenderInfos view(1024, 768);  // view (1000, 1000) - (2024, 1768)
  struct Case {
    int32_t x, y;
    bool outside;
  } cases[] = {
      {1500, 1500, false}, {1000, 1000, false}, {2024, 1768, false}, {2024, 1200, false}, {1200, 1768, false},
      {999, 1500, true},   {2025, 1500, true},  {1500, 999, true},   {1500, 1769, true},  {ViewStateMin, ViewStateMax, true},
  };
  // All four edges count as inside, so (2024, 1768) is visible and 2025 is the first x outside.
  for (const Case& c : cases) EXPECT_EQ(view.IsPointOutside(c.x, c.y), c.outside) << c.x << "," << c.y;
}

// This test is stricter at the edges than the one for points: a rectangle that starts at x = 2024
// shares just a line with the view and is outside, while a point there is inside. Empty or
// reversed rectangles have no area and count as outside, even when they lie within the view.
TEST_F(ViewStateTest, RectOutsideTestNeedsACommonArea) {
  const TRenderInfos view(1024, 768);  // view (1000, 1000) - (2024, 1768)
  struct Case {
    int32_t left, top, right, bottom;
    bool outside;
  } cases[] = {
      {1100, 1100, 1200, 1200, false},  // inside
      {0, 0, 5000, 5000, false},        // holds the whole view
      {900, 900, 1001, 1001, false},    // overlaps the top-left corner by one unit
      {2023, 1767, 3000, 3000, false},  // overlaps the bottom-right corner by one unit
      {2024, 1100, 2100, 1200, true},   // Left on the view's Right: only touches
      {900, 1100, 1000, 1200, true},    // Right on the view's Left
      {1100, 1768, 1200, 1900, true},   // Top on the view's Bottom
      {1100, 900, 1200, 1000, true},    // Bottom on the view's Top
      {3000, 3000, 4000, 4000, true},   // far away
      {1200, 1100, 1100, 1200, true},   // empty: Right < Left
      {1100, 1200, 1200, 1200, true},   // empty: Bottom = Top
      {ViewStateMin, ViewStateMin, ViewStateMax, ViewStateMax, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(view.IsRectOutside(c.left, c.top, c.right, c.bottom), c.outside)
        << c.left << "," << c.top << "," << c.right << "," << c.bottom;
}

TEST_F(ViewStateTest, OutsideTestsFollowZoomAndScroll) {
  TRenderInfos view(1000, 500);
  view.ScrollX = -200;
  view.ScrollY = 100;
  // The visible size is 1000 * 100 / 250 = 400 by 500 * 100 / 250 = 200, measured from (200,
  // -100).
  view.Zoom = 250;  // view (200, -100) - (600, 100)
  EXPECT_FALSE(view.IsPointOutside(600, 100));
  EXPECT_TRUE(view.IsPointOutside(601, 0));
  EXPECT_TRUE(view.IsPointOutside(400, -101));
  EXPECT_FALSE(view.IsRectOutside(590, 90, 700, 200));
  EXPECT_TRUE(view.IsRectOutside(600, 0, 700, 50));
  // The same view object is reused, so the outside tests must follow the current zoom and not a
  // rectangle kept from before. The rectangle starting at 600, which just touched the view above,
  // now lies inside it.
  view.Zoom = 50;  // view (200, -100) - (2200, 900)
  EXPECT_FALSE(view.IsPointOutside(2200, 900));
  EXPECT_FALSE(view.IsRectOutside(600, 0, 700, 50));
  EXPECT_TRUE(view.IsRectOutside(2200, 0, 2300, 50));
}

TEST_F(ViewStateTest, ScrollStepGrowsByTheSettingAndRepeatsWhileHeld) {
  // The speed starts at 0. The first call makes it 0 + 2 = 2 and the minimum lifts it to 8; the
  // next two give 10 and 12. With true as the second argument the speed stays at 12, and a later
  // false goes on from there to 14.
  ScrollIncrease = 2;
  TRenderInfos view(1024, 768);
  EXPECT_EQ(view.NextScrollStep(8, false), 8);
  EXPECT_EQ(view.NextScrollStep(8, false), 10);
  EXPECT_EQ(view.NextScrollStep(8, false), 12);
  EXPECT_EQ(view.NextScrollStep(8, true), 12);
  EXPECT_EQ(view.NextScrollStep(8, true), 12);
  EXPECT_EQ(view.ScrollSpeed, 12);
  EXPECT_EQ(view.NextScrollStep(8, false), 14);
  // A larger minimum lifts the speed at once.
  EXPECT_EQ(view.NextScrollStep(30, false), 30);
}

TEST_F(ViewStateTest, ScrollStepIsInMapUnits) {
  ScrollIncrease = 0;
  struct Case {
    // The step is the speed times 100 divided by the zoom, truncated: 7 * 100 / 150 gives 4, and
    // 10 * 100 / 300 gives 3. Zoom 0 counts as 1, so speed 3 gives 300.
    int32_t zoom, speed, step;
  } cases[] = {{100, 10, 10}, {50, 10, 20}, {200, 10, 5}, {300, 10, 3}, {150, 7, 4}, {0, 3, 300}};
  for (const Case& c : cases) {
    TRenderInfos view(1024, 768);
    view.Zoom = c.zoom;
    view.ScrollSpeed = c.speed;
    // Passing true with a minimum of 1 leaves the speed as set above, so just the conversion by
    // zoom is tested.
    EXPECT_EQ(view.NextScrollStep(1, true), c.step) << c.zoom << " " << c.speed;
  }
}

TEST_F(ViewStateTest, ScrollSpeedStopsAtTheLimit) {
  ScrollIncrease = 1000;
  TRenderInfos view(1024, 768);
  // Adding 1000 to this speed would overflow, so it stops at the limit. At zoom 1 the step would
  // be a hundred times larger still and is clamped separately.
  view.ScrollSpeed = ViewStateMax - 10;
  view.Zoom = 1;
  EXPECT_EQ(view.NextScrollStep(0, false), ViewStateMax);
  EXPECT_EQ(view.ScrollSpeed, ViewStateMax);
}

TEST_F(ViewStateTest, ResetClearsThePerFrameState) {
  TRenderInfos view(1024, 768);
  // The fields get values other than their defaults first, so that a Reset that did nothing would
  // fail.
  view.Scrolled = true;
  view.Zoomed = true;
  view.WheelDelta = -120;
  view.HoverUID = 77;
  view.HoverSubIndex = 3;
  view.HoverImage = "Army.png";
  // Scroll speed and zoom must survive a Reset: clearing the speed would restart the acceleration,
  // and clearing the zoom would change the visible area.
  view.ScrollSpeed = 12;
  view.Zoom = 150;
  view.Reset();
  EXPECT_FALSE(view.Scrolled);
  EXPECT_FALSE(view.Zoomed);
  EXPECT_EQ(view.WheelDelta, 0);
  EXPECT_EQ(view.HoverUID, -1);
  EXPECT_EQ(view.HoverSubIndex, -1);
  // The rest of the view stands.
  EXPECT_EQ(view.HoverImage, "Army.png");
  EXPECT_EQ(view.ScrollSpeed, 12);
  EXPECT_EQ(view.Zoom, 150);
}

}  // namespace
}  // namespace tolk
