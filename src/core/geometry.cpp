// Shapes of the map and the panels: integer 3-D points and their lists read from data texts, triangles and segments.
#include "core/geometry.h"

#include <stdexcept>

#include "core/fields.h"
#include "core/log.h"
#include "core/percentages.h"

namespace tolk {

namespace {

// A coordinate read from data, scaled by a percentage: Round(percent x v / 100).
int32_t Scaled(int32_t v, int32_t percent) {
  // The product is formed in 64 bits because two 32-bit factors can overflow int32_t. Halves go to
  // the even neighbour: 50 percent of 5 is 2.5 and gives 2, while 150 percent of 5 is 7.5 and
  // gives 8.
  return RoundToInt32(static_cast<double>(static_cast<int64_t>(percent) * v) / 100.0);
}

// Valid indexes run from 0 to size - 1, so an empty list refuses every index. The reference points
// at the item, not at the vector's slot, so it survives later additions but not a Clear.
template <typename T>
T& ItemAt(const std::vector<std::unique_ptr<T>>& items, int32_t index, const char* listName) {
  if (index < 0 || static_cast<size_t>(index) >= items.size())
    throw std::out_of_range(std::string(listName) + " index " + std::to_string(index) + " out of bounds");
  return *items[static_cast<size_t>(index)];
}

// Takes ownership of the item and returns its index. The item must not be null, because ItemAt and
// the copying loops dereference entries without a test.
template <typename T>
int32_t Append(std::vector<std::unique_ptr<T>>& items, std::unique_ptr<T> item) {
  items.push_back(std::move(item));
  return static_cast<int32_t>(items.size()) - 1;
}

// x moved by dx, then scaled when percent is not 100.
float Moved(float x, int32_t dx, int32_t percent) {
  // The sum is taken in double and narrowed to float once, at the end. The move comes before the
  // scaling: x = 10, dx = 5 at 50 percent gives 7.5, not 10.
  if (percent == 100) return static_cast<float>(static_cast<double>(x) + dx);
  return static_cast<float>(percent / 100.0 * (static_cast<double>(x) + dx));
}

void Move(TPoint3F& p, int32_t dx, int32_t dy, int32_t percent) {
  p.X = Moved(p.X, dx, percent);
  p.Y = Moved(p.Y, dy, percent);
}

// The key of a segment in one direction. The coordinates are joined with a
// separator so that two different segments can never share a key.
std::string SegmentKey(float xa, float ya, float za, float xb, float yb, float zb) {
  std::string key;
  for (float v : {xa, ya, za, xb, yb, zb}) key += FloatToText(v) + "|";
  return key;
}

}  // namespace

// TCoo

std::unique_ptr<TCoo> TCoo::CreateFromStr(std::string_view text) {
  auto coo = std::make_unique<TCoo>();
  coo->FromStr(text);
  return coo;
}

void TCoo::SetCoo(int32_t x, int32_t y, int32_t z) {
  X = x;
  Y = y;
  Z = z;
}

std::string TCoo::ToStr() const {
  return std::to_string(X) + "|" + std::to_string(Y) + "|" + std::to_string(Z) + "|";
}

// Runs of '|' count as one, so an empty field does not hold its place: "5||7" gives X = 5, Y = 7,
// Z = 0.
void TCoo::FromStr(std::string_view text) {
  X = GetIntField(text, 1, '|', true, 0);
  Y = GetIntField(text, 2, '|', true, 0);
  Z = GetIntField(text, 3, '|', true, 0);
}

void TCoo::StrToListCoo(std::string_view text, TListCoo& list, int32_t percent, bool clear) {
  if (clear) list.Clear();
  std::vector<std::string> points;
  SplitToList(text, points, '&');
  // A point with missing fields is still added, with 0 for each of them, whereas ReadFromStr drops
  // an incomplete triple.
  for (const std::string& point : points)
    list.AddXYZ(Scaled(GetIntField(point, 1, '|', true, 0), percent), Scaled(GetIntField(point, 2, '|', true, 0), percent),
                Scaled(GetIntField(point, 3, '|', true, 0), percent));
}

// TListCoo

TCoo& TListCoo::Get(int32_t index) const { return ItemAt(items_, index, "TListCoo"); }

int32_t TListCoo::Add(std::unique_ptr<TCoo> coo) { return Append(items_, std::move(coo)); }

int32_t TListCoo::AddXYZ(int32_t x, int32_t y, int32_t z) { return Add(std::make_unique<TCoo>(x, y, z)); }

void TListCoo::CopyFrom(const TListCoo& other, bool clear) {
  if (&other == this) {
    // Copying a list onto itself: take the copies first so that the list is
    // not read while it grows (or after it was cleared).
    TListCoo copy;
    copy.CopyFrom(other, false);
    // The source is now a different object, so this call takes the ordinary path below. Without
    // clear, a list A, B becomes A, B, A, B.
    CopyFrom(copy, clear);
    return;
  }
  if (clear) Clear();
  // New points are made, so later changes to one list do not show in the other.
  for (const auto& coo : other.items_) AddXYZ(coo->X, coo->Y, coo->Z);
}

void TListCoo::ReadFromStr(std::string_view text, int32_t percent) {
  Clear();
  // The fields in word mode (runs of '|' count as one), taken in one pass
  // rather than field by field, as outlines can be long.
  std::vector<std::string_view> fields;
  // The fields are views into text, not copies. "10||20|30|40" yields four fields, hence one point
  // (10, 20, 30), and the 40 is left over.
  size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && text[p] == '|') ++p;
    const size_t start = p;
    while (p < text.size() && text[p] != '|') ++p;
    if (p > start) fields.push_back(text.substr(start, p - start));
  }
  // The bound is written b + 2 < size() because size() - 2 would wrap round to a huge unsigned
  // value with fewer than two fields.
  for (size_t b = 0; b + 2 < fields.size(); b += 3)
    AddXYZ(Scaled(StrToIntSafe(fields[b], true, 0), percent), Scaled(StrToIntSafe(fields[b + 1], true, 0), percent),
           Scaled(StrToIntSafe(fields[b + 2], true, 0), percent));
}

bool TListCoo::ToSegments(TSegments* segments, bool closed) const {
  if (!segments) return false;
  segments->Clear();
  for (size_t i = 0; i + 1 < items_.size(); ++i)
    segments->Add(std::make_unique<TSegment>(*items_[i], *items_[i + 1]));
  // Points A, B, C give AB, BC and, when closed, CA. Two points closed give AB and BA; a single
  // point gives no segment.
  if (closed && items_.size() > 1) segments->Add(std::make_unique<TSegment>(*items_.back(), *items_.front()));
  return true;
}

bool TListCoo::ToPoints(std::vector<TPoint>& points) const {
  points.clear();
  points.reserve(items_.size());
  for (const auto& coo : items_) points.push_back({coo->X, coo->Y});
  return true;
}

// TCooCollection

TListCoo& TCooCollection::Get(int32_t index) const { return ItemAt(items_, index, "TCooCollection"); }

int32_t TCooCollection::Add(std::unique_ptr<TListCoo> list) { return Append(items_, std::move(list)); }

// TTriangles

TTriangle& TTriangles::Get(int32_t index) const { return ItemAt(items_, index, "TTriangles"); }

int32_t TTriangles::Add(std::unique_ptr<TTriangle> triangle) { return Append(items_, std::move(triangle)); }

void TTriangles::CopyFrom(const TTriangles& other, bool clear) {
  if (&other == this) {
    TTriangles copy;
    copy.CopyFrom(other, false);
    CopyFrom(copy, clear);
    return;
  }
  if (clear) Clear();
  for (const auto& triangle : other.items_) Add(std::make_unique<TTriangle>(*triangle));
}

// Changes the vertices in place, so calls add up: x = 20 with dx = 10 at 50 percent becomes 15,
// and the same call again makes it 12.5.
void TTriangles::Transform(int32_t dx, int32_t dy, int32_t percent) {
  for (const auto& triangle : items_)
    for (TPoint3F& vertex : triangle->Vertices) Move(vertex, dx, dy, percent);
}

// TSegment

TSegment::TSegment(const TPoint3F& start, const TPoint3F& end)
    : X1(start.X), Y1(start.Y), Z1(start.Z), X2(end.X), Y2(end.Y), Z2(end.Z) {}

// A float holds whole numbers exactly up to 16,777,216; larger coordinates may be rounded here.
// Text and Colour keep their defaults.
TSegment::TSegment(const TCoo& start, const TCoo& end)
    : X1(static_cast<float>(start.X)),
      Y1(static_cast<float>(start.Y)),
      Z1(static_cast<float>(start.Z)),
      X2(static_cast<float>(end.X)),
      Y2(static_cast<float>(end.Y)),
      Z2(static_cast<float>(end.Z)) {}

void TSegment::Assign(const TSegment& other) { *this = other; }

// TSegments

TSegment& TSegments::Get(int32_t index) const { return ItemAt(items_, index, "TSegments"); }

int32_t TSegments::Add(std::unique_ptr<TSegment> segment) { return Append(items_, std::move(segment)); }

void TSegments::Assign(const TSegments& source, std::set<std::string>* dupList, bool clear, bool removeDuplicates) {
  if (&source == this) {
    TSegments copy;
    // The temporary copy is taken without filtering, so dupList receives keys only from the real
    // pass that follows.
    copy.Assign(source, nullptr, false, false);
    Assign(copy, dupList, clear, removeDuplicates);
    return;
  }
  if (clear) Clear();
  // Clearing has already happened at this point, so a refused call with clear set leaves the list
  // empty.
  if (removeDuplicates && !dupList) {
    WriteLog({"TSegments.Assign", "An external stringlist must be provided when removing duplicates"}, LogError);
    return;
  }
  for (const auto& s : source.items_) {
    if (removeDuplicates) {
      // Both directions are inserted, and an unchanged set size means neither key was new. After A
      // to B is kept, B to A adds nothing and is skipped. A segment of zero length has two equal
      // keys but still grows the set by one the first time. Text and Colour are not part of the
      // key, so the first of several segments with the same ends is the one kept.
      const size_t before = dupList->size();
      dupList->insert(SegmentKey(s->X1, s->Y1, s->Z1, s->X2, s->Y2, s->Z2));
      dupList->insert(SegmentKey(s->X2, s->Y2, s->Z2, s->X1, s->Y1, s->Z1));
      if (dupList->size() == before) continue;
    }
    Add(std::make_unique<TSegment>(*s));
  }
}

void TSegments::Transform(int32_t dx, int32_t dy, int32_t percent) {
  // Each segment has its own end points, so a corner shared by two neighbours is stored twice and
  // both copies get the same move.
  for (const auto& s : items_) {
    s->X1 = Moved(s->X1, dx, percent);
    s->Y1 = Moved(s->Y1, dy, percent);
    s->X2 = Moved(s->X2, dx, percent);
    s->Y2 = Moved(s->Y2, dy, percent);
  }
}

}  // namespace tolk
