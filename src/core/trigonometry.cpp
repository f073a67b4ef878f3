// Angles, headings, distances and the point-in-polygon test, in screen conventions.
#include "core/trigonometry.h"

#include <algorithm>
#include <cmath>

namespace tolk {

namespace {
// Pi at the precision of the widest floating-point type, as the headings of
// the draw list and the map's orientation codes were computed with it.
constexpr long double Pi = 3.141592653589793238462643383279502884L;
// Beyond this magnitude subtracting 360 from a float may leave it unchanged.
constexpr float ExactTurnLimit = 4194304.0f;  // 2^22
}  // namespace

int32_t DirectionSector(int32_t angle) {
  if (angle < 0 || angle > 359) return 0;
  if (angle <= 22 || angle >= 338) return 0;
  // 23 .. 67 is sector 1, 68 .. 112 sector 2, and so on by 45 degrees.
  return (angle - 23) / 45 + 1;
}

int32_t SectorAngle(int32_t sector) {
  if (sector < 0 || sector > 7) return 0;
  return sector * 45;
}

float DegreesToRadians(float x) { return static_cast<float>(x * 2.0L * Pi / 360.0L); }

float RadiansToDegrees(float x) { return static_cast<float>(x * 360.0L / (2.0L * Pi)); }

void PolarMove(float& x, float& y, float dist, float angle) {
  const long double radians = DegreesToRadians(angle);
  x = static_cast<float>(x + std::cos(radians) * dist);
  y = static_cast<float>(y - std::sin(radians) * dist);
}

void NormalizeAngle(float& a) {
  // An infinite or undefined angle would make the turn loops below endless.
  if (!std::isfinite(a)) {
    a = 0.0f;
    return;
  }
  // fmod is exact; it takes the place of the turns that a float can no longer count.
  if (std::fabs(a) >= ExactTurnLimit) a = std::fmod(a, 360.0f);
  while (a > 359.0f) a -= 360.0f;
  while (a < 0.0f) a += 360.0f;
  a += 0.0f;  // no negative zero
}

double Distance(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

float HeadingFrom(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  long double radians = 0.0L;
  if (x1 == x2 && y1 == y2) {
    radians = 0.0L;
  } else if (x1 == x2) {
    radians = y1 < y2 ? Pi / 2.0L : 3.0L * Pi / 2.0L;
  } else if (y1 == y2) {
    radians = x2 > x1 ? Pi : 0.0L;
  } else {
    // Differences in double: two 32-bit coordinates may be 2^32 apart.
    const float a = static_cast<float>(
        std::atan((static_cast<double>(y1) - y2) / (static_cast<double>(x1) - x2)));
    if (x2 < x1 && y1 < y2)
      radians = -a;
    else if (x2 > x1)
      radians = Pi - a;
    else
      radians = 2.0L * Pi - a;
  }
  float degrees = RadiansToDegrees(static_cast<float>(radians));
  NormalizeAngle(degrees);
  return degrees;
}

float HeadingTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  float heading = HeadingFrom(x1, y1, x2, y2) + 180.0f;
  NormalizeAngle(heading);
  return heading;
}

bool PointInPolygon(std::span<const TPoint> points, int32_t high, TPoint p) {
  // A last index past the points given would read beyond them.
  const int64_t last = std::min<int64_t>(high, static_cast<int64_t>(points.size()) - 1);
  if (last < 2) return false;
  bool inside = false;
  TPoint previous = points[static_cast<size_t>(last)];
  for (int64_t i = 0; i <= last; ++i) {
    const TPoint current = points[static_cast<size_t>(i)];
    const bool spans = (current.Y <= p.Y && p.Y < previous.Y) || (previous.Y <= p.Y && p.Y < current.Y);
    if (spans) {
      const double crossX = (static_cast<double>(previous.X) - current.X) * (static_cast<double>(p.Y) - current.Y) /
                                (static_cast<double>(previous.Y) - current.Y) +
                            current.X;
      if (p.X < crossX) inside = !inside;
    }
    previous = current;
  }
  return inside;
}

}  // namespace tolk
