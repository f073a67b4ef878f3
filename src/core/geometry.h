// Shapes of the map and the panels: integer 3-D points and their lists read from data texts, triangles and segments.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/colours.h"
#include "core/trigonometry.h"

namespace tolk {

class TListCoo;
class TSegments;

// Numbers are always written with '.' as the decimal separator, whatever the
// system's locale, so nothing has to be set at start for that.

// A point of the map or a panel in whole units.
class TCoo {
 public:
  int32_t X = 0, Y = 0, Z = 0;

  TCoo() = default;
  TCoo(int32_t x, int32_t y, int32_t z) : X(x), Y(y), Z(z) {}
  // The point read from "x|y|z" as FromStr does.
  static std::unique_ptr<TCoo> CreateFromStr(std::string_view text);

  void SetCoo(int32_t x, int32_t y, int32_t z);
  // "x|y|z|" in decimal, without blanks.
  std::string ToStr() const;
  // Fields 1, 2, 3 at '|' (word mode); 0 for a field missing or not an integer.
  void FromStr(std::string_view text);
  // Appends to list the points of a text "x|y|z&x|y|z..." (each point with or
  // without a final '|'), every coordinate scaled to Round(percent x v / 100),
  // halves to even. With clear the list is emptied first.
  static void StrToListCoo(std::string_view text, TListCoo& list, int32_t percent, bool clear);
};

// An ordered list of points; an outline when closed.
class TListCoo {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The point at index; a bad index throws std::out_of_range.
  TCoo& Get(int32_t index) const;
  int32_t Add(std::unique_ptr<TCoo> coo);
  int32_t AddXYZ(int32_t x, int32_t y, int32_t z);
  void Clear() { items_.clear(); }
  // Appends copies of other's points in order, after emptying this list when asked.
  void CopyFrom(const TListCoo& other, bool clear);
  // Clears, then reads a flat text of numbers, each followed by '|', three at
  // a time as x, y and z, each scaled by percent; an incomplete last triple
  // is ignored.
  void ReadFromStr(std::string_view text, int32_t percent);
  // Segments between consecutive points, and from the last back to the first
  // when closed (and there is more than one point). False when no list is given.
  bool ToSegments(TSegments* segments, bool closed) const;
  // The (x, y) of every point, in order.
  bool ToPoints(std::vector<TPoint>& points) const;

 private:
  std::vector<std::unique_ptr<TCoo>> items_;
};

// An owning collection of point lists (lanes, rail lines).
class TCooCollection {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TListCoo& Get(int32_t index) const;  // a bad index throws std::out_of_range
  int32_t Add(std::unique_ptr<TListCoo> list);
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TListCoo>> items_;
};

// A point of a drawn shape, in single precision.
struct TPoint3F {
  float X = 0, Y = 0, Z = 0;
  bool operator==(const TPoint3F&) const = default;
};

class TTriangle {
 public:
  std::array<TPoint3F, 3> Vertices{};
};

class TTriangles {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TTriangle& Get(int32_t index) const;  // a bad index throws std::out_of_range
  int32_t Add(std::unique_ptr<TTriangle> triangle);
  void Clear() { items_.clear(); }
  // Appends copies of other's triangles, after emptying this list when asked.
  void CopyFrom(const TTriangles& other, bool clear);
  // Every vertex moved by (dx, dy), then, when percent is not 100, scaled by
  // percent / 100; z is left as it is.
  void Transform(int32_t dx, int32_t dy, int32_t percent);

 private:
  std::vector<std::unique_ptr<TTriangle>> items_;
};

class TSegment {
 public:
  float X1 = 0, Y1 = 0, Z1 = 0;
  float X2 = 0, Y2 = 0, Z2 = 0;
  std::string Text;
  TColour Colour = 0xFFFFFFFFu;  // opaque white

  TSegment() = default;
  TSegment(const TPoint3F& start, const TPoint3F& end);
  TSegment(const TCoo& start, const TCoo& end);
  // Copies the six coordinates, Text and Colour.
  void Assign(const TSegment& other);
};

class TSegments {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TSegment& Get(int32_t index) const;  // a bad index throws std::out_of_range
  int32_t Add(std::unique_ptr<TSegment> segment);
  void Clear() { items_.clear(); }
  // Appends copies of source's segments, after emptying this list when
  // asked. With removeDuplicates, a segment whose end points are already
  // keyed in dupList, in either direction, is left out; dupList belongs to
  // the caller and may hold keys of earlier calls. Removing duplicates without
  // a dupList is refused with an error line.
  void Assign(const TSegments& source, std::set<std::string>* dupList, bool clear, bool removeDuplicates);
  // Every end point moved by (dx, dy), then, when percent is not 100, scaled
  // by percent / 100; z is left as it is.
  void Transform(int32_t dx, int32_t dy, int32_t percent);

 private:
  std::vector<std::unique_ptr<TSegment>> items_;
};

}  // namespace tolk
