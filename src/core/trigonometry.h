// Angles, headings, distances and the point-in-polygon test, in screen conventions.
#pragma once
#include <cstdint>
#include <span>

namespace tolk {

// Angles are in degrees, 0 along +x, growing counter-clockwise as seen on the
// screen; screen y grows downward, so 90 degrees points up the screen.

// A point in whole screen or map units.
struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

// The 45-degree sector (0 .. 7) centred on 0, 45, ... 315 that holds an angle
// of 0 .. 359; any angle outside 0 .. 359 gives 0.
int32_t DirectionSector(int32_t angle);
// 0, 45, ... 315 for sectors 0 .. 7; 0 for anything else.
int32_t SectorAngle(int32_t sector);
float DegreesToRadians(float x);
float RadiansToDegrees(float x);
// Moves (x, y) dist along the angle, in screen conventions.
void PolarMove(float& x, float& y, float dist, float angle);
// Brings an angle into 0 up to (not including) 360. An angle that is not a
// finite number becomes 0.
void NormalizeAngle(float& a);
double Distance(double x1, double y1, double x2, double y2);
// The heading of point 1 as seen from point 2, in degrees; 0 for one point.
float HeadingFrom(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The heading of point 2 as seen from point 1, in degrees.
float HeadingTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The even-odd test of p against the polygon points[0 .. high], by counting
// crossings of half-open spans: points on the edges of smallest x or y count
// as inside, those on the edges of largest x or y as outside. Fewer than three
// points never hold a point; high is limited to the points given.
bool PointInPolygon(std::span<const TPoint> points, int32_t high, TPoint p);

}  // namespace tolk
