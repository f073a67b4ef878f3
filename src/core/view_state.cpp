// The view state of the map: zoom, scroll, frame figures, what lies under the mouse, and the view-rectangle tests.
#include "core/view_state.h"

#include <algorithm>
#include <cmath>

#include "core/percentages.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// A zoom below 1 would divide by zero or turn the view inside out: it counts as 1.
int32_t UsableZoom(int32_t zoom) { return std::max(zoom, 1); }

// Trunc(pixels x 100 / zoom), the division in floating point. With a zoom of
// at least 1 the quotient stays within +-2^38, so the truncation is exact and
// only the final clamp can bite.
int64_t ToMapUnits(int32_t pixels, int32_t zoom) {
  return static_cast<int64_t>(std::trunc(static_cast<double>(pixels) * 100.0 / UsableZoom(zoom)));
}

}  // namespace

TViewRect TRenderInfos::GetViewRect() const {
  // -ScrollX overflows for the lowest 32-bit value: formed in 64 bits and clamped.
  TViewRect rect;
  rect.Left = ClampToInt32(-static_cast<int64_t>(ScrollX));
  rect.Top = ClampToInt32(-static_cast<int64_t>(ScrollY));
  rect.Right = ClampToInt32(ToMapUnits(ScreenWidth, Zoom) - ScrollX);
  rect.Bottom = ClampToInt32(ToMapUnits(ScreenHeight, Zoom) - ScrollY);
  return rect;
}

bool TRenderInfos::IsRectOutside(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  const TViewRect view = GetViewRect();
  const int32_t commonLeft = std::max(left, view.Left);
  const int32_t commonTop = std::max(top, view.Top);
  const int32_t commonRight = std::min(right, view.Right);
  const int32_t commonBottom = std::min(bottom, view.Bottom);
  return commonRight <= commonLeft || commonBottom <= commonTop;
}

bool TRenderInfos::IsPointOutside(int32_t x, int32_t y) const {
  const TViewRect view = GetViewRect();
  return x < view.Left || x > view.Right || y < view.Top || y > view.Bottom;
}

int32_t TRenderInfos::NextScrollStep(int32_t minStep, bool hold) {
  if (!hold) {
    // A speed that keeps growing stops at the 32-bit limit instead of wrapping.
    ScrollSpeed = ClampToInt32(static_cast<int64_t>(ScrollSpeed) + ScrollIncrease);
    ScrollSpeed = std::max(ScrollSpeed, minStep);
  }
  return ClampToInt32(ToMapUnits(ScrollSpeed, Zoom));
}

void TRenderInfos::Reset() {
  Scrolled = false;
  Zoomed = false;
  WheelDelta = 0;
  HoverUID = -1;
  HoverSubIndex = -1;
}

}  // namespace tolk
