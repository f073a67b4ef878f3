// Draw-list helpers: layer classes, the command tags of draw-list texts, point arrays and points along a segment.
#include "core/draw_commands.h"

#include <cmath>
#include <cstdint>

#include "core/fields.h"
#include "core/geometry.h"
#include "core/percentages.h"

namespace tolk {

namespace {

bool Holds(std::string_view s, std::string_view tag) { return s.find(tag) != std::string_view::npos; }

// One component of a listed point on the screen: offset (a 32-bit value, as
// the draw list keeps it), zoomed, then moved inset pixels toward the centre.
int32_t ScreenComponent(int32_t v, int32_t offset, int32_t centre, int32_t inset, int32_t zoom) {
  int64_t c = ClampToInt32(static_cast<int64_t>(offset) + v);
  if (zoom != 100) c = ClampToInt32(c * zoom / 100);
  if (inset != 0) {
    if (v < centre) c += inset;
    if (v > centre) c -= inset;
  }
  return ClampToInt32(c);
}

// Rounded half to even in the wide real type itself, so that no second
// rounding to double can move a value onto a half; clamped to 32 bits.
int32_t RoundWide(long double v) {
  if (v != v) return 0;
  const long double r = std::nearbyint(v);
  if (r <= static_cast<long double>(INT32_MIN)) return INT32_MIN;
  if (r >= static_cast<long double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(r);
}

}  // namespace

bool IsMapLayer(int32_t layer) { return layer < FirstInterfaceLayer; }

bool IsDrawCommand(std::string_view s) { return !s.empty() && s.front() == '&'; }
bool IsTextCommand(std::string_view s) { return Holds(s, "&Text&"); }
bool IsMapViewCommand(std::string_view s) { return Holds(s, "&CmdMapView&"); }
bool IsTextureCommand(std::string_view s) { return Holds(s, "&Texture&"); }
bool IsRectangleCommand(std::string_view s) { return Holds(s, "&Rectangle&"); }
bool IsSlavesBatchCommand(std::string_view s) { return Holds(s, "&SlavesBatch&"); }
bool IsCooListCommand(std::string_view s) { return Holds(s, "&CooList&"); }
bool IsSegmentListCommand(std::string_view s) { return Holds(s, "&SegmentList&"); }

std::string MakeMapViewCommand(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return "&CmdMapView&|" + std::to_string(x1) + "|" + std::to_string(y1) + "|" + std::to_string(x2) + "|" +
         std::to_string(y2);
}

void ReadMapViewCommand(std::string_view s, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  x1 = GetIntField(s, 2, '|', true, 0);
  y1 = GetIntField(s, 3, '|', true, 0);
  x2 = GetIntField(s, 4, '|', true, 0);
  y2 = GetIntField(s, 5, '|', true, 0);
}

void CooListToPoints(const TListCoo& coo, int32_t dx, int32_t dy, int32_t cx, int32_t cy, int32_t inset,
                     int32_t zoom, std::vector<TPoint>& points) {
  points.resize(static_cast<size_t>(coo.Count()));
  for (int32_t i = 0; i < coo.Count(); ++i) {
    const TCoo& c = coo.Get(i);
    points[static_cast<size_t>(i)] = {ScreenComponent(c.X, dx, cx, inset, zoom),
                                      ScreenComponent(c.Y, dy, cy, inset, zoom)};
  }
}

void PointOnSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t num, int32_t den, int32_t& x,
                    int32_t& y) {
  // Without a fraction there is no way along the segment: stay at its start.
  if (den == 0) {
    x = x1;
    y = y1;
    return;
  }
  // The products are exact in the wide real type: |y2 - y1| <= 2^32 and |num| <= 2^31.
  const long double dy = static_cast<long double>(static_cast<int64_t>(y2) - y1);
  y = RoundWide(y1 + dy * num / den);
  if (x1 == x2) {
    x = x1;
  } else if (y1 == y2) {
    // Along y a horizontal segment has no slope to follow; go along x.
    const long double dx = static_cast<long double>(static_cast<int64_t>(x2) - x1);
    x = RoundWide(x1 + dx * num / den);
  } else {
    const long double slope = dy / (static_cast<long double>(x2) - x1);
    x = RoundWide(x1 + (static_cast<long double>(y) - y1) / slope);
  }
}

}  // namespace tolk
