// Tests of points and point lists read from data texts, segments with duplicate removal, and triangle transforms.
#include "core/geometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_services.h"

namespace tolk {
namespace {

// A plain triple with member-wise equality, so that a whole list of points can be checked in one
// comparison, including its order and length.
struct Xyz {
  int32_t x, y, z;
  bool operator==(const Xyz&) const = default;
};

// Copies the coordinates out through Count and Get, so the result does not follow later changes to
// the list.
std::vector<Xyz> Points(const TListCoo& list) {
  std::vector<Xyz> points;
  for (int32_t i = 0; i < list.Count(); ++i) points.push_back({list.Get(i).X, list.Get(i).Y, list.Get(i).Z});
  return points;
}

// std::to_string prints a float with six decimals, which is why the expected texts read like
// "1.000000". Only the coordinates are included; a segment's Text and Colour need their own
// checks.
std::string Text(const TSegment& s) {
  return std::to_string(s.X1) + "," + std::to_string(s.Y1) + "," + std::to_string(s.Z1) + "-" + std::to_string(s.X2) +
         "," + std::to_string(s.Y2) + "," + std::to_string(s.Z2);
}

// Both ends get Z = 0. The segment is returned as a unique_ptr because TSegments::Add takes over
// ownership.
std::unique_ptr<TSegment> Segment(float x1, float y1, float x2, float y2) {
  return std::make_unique<TSegment>(TPoint3F{x1, y1, 0}, TPoint3F{x2, y2, 0});
}

TEST(CooTest, TextFormRoundTrips) {
  TCoo coo(3, -4, 0);
  EXPECT_EQ(coo.ToStr(), "3|-4|0|");
  TCoo back;
  back.FromStr(coo.ToStr());
  EXPECT_EQ(Xyz({back.X, back.Y, back.Z}), Xyz({3, -4, 0}));
  // Empty fields are skipped, so "||7||8|9" reads as 7, 8, 9. An unreadable field becomes 0 but
  // keeps its place: in "a|5" the 5 is still Y. Fields after the third are ignored, missing ones
  // are 0, and 2147483648, one above the int32 maximum, counts as unreadable.
  struct Case {
    std::string text;
    Xyz expected;
  } cases[] = {
      {"1|2|3", {1, 2, 3}},        {"||7||8|9", {7, 8, 9}}, {"a|5", {0, 5, 0}},
      {"", {0, 0, 0}},             {"1|2|3|4", {1, 2, 3}},  {"-2147483648|2147483647|x", {-2147483648, 2147483647, 0}},
      {"2147483648|1|1", {0, 1, 1}},
  };
  for (const Case& c : cases) {
    auto made = TCoo::CreateFromStr(c.text);
    EXPECT_EQ(Xyz({made->X, made->Y, made->Z}), c.expected) << c.text;
  }
  coo.SetCoo(7, 8, 9);
  EXPECT_EQ(coo.ToStr(), "7|8|9|");
}

TEST(CooTest, StrToListCooScalesEveryCoordinate) {
  // Points are separated by '&' and coordinates by '|'. At 50 percent, 5, 7 and -5 become 2.5, 3.5
  // and -2.5, which round to 2, 4 and -2. Doubling 2147483647 stops at the int32 maximum instead
  // of wrapping round.
  struct Case {
    std::string text;
    int32_t percent;
    std::vector<Xyz> expected;
  } cases[] = {
      {"10|20|30&5|7|-5", 50, {{5, 10, 15}, {2, 4, -2}}},  // halves go to the even neighbour
      {"10|20|30|&5|7|-5|", 100, {{10, 20, 30}, {5, 7, -5}}},
      {"&&1|2|3&", 100, {{1, 2, 3}}},
      {"3|3|3", 150, {{4, 4, 4}}},  // 4.5 -> 4
      {"1|x", 100, {{1, 0, 0}}},
      {"", 100, {}},
      {"2147483647|1|1", 200, {{2147483647, 2, 2}}},
  };
  for (const Case& c : cases) {
    TListCoo list;
    // A leftover point that must be gone afterwards, even for an empty text, since the last
    // argument asks for the list to be cleared first.
    list.AddXYZ(9, 9, 9);
    TCoo::StrToListCoo(c.text, list, c.percent, true);
    EXPECT_EQ(Points(list), c.expected) << c.text;
  }
  TListCoo list;
  list.AddXYZ(9, 9, 9);
  TCoo::StrToListCoo("1|2|3", list, 100, false);
  EXPECT_EQ(Points(list), (std::vector<Xyz>{{9, 9, 9}, {1, 2, 3}}));
}

TEST(ListCooTest, ReadFromStrTakesWholeTriples) {
  // Here the text is one flat run of numbers, and a point is made only from a full group of three:
  // the trailing 7 is dropped and "1|2|" gives no point. An unreadable field still fills its slot
  // as 0, while an empty one is skipped.
  struct Case {
    std::string text;
    int32_t percent;
    std::vector<Xyz> expected;
  } cases[] = {
      {"1|2|3|4|5|6|7|", 100, {{1, 2, 3}, {4, 5, 6}}},
      {"1|2|3|4|5|6", 100, {{1, 2, 3}, {4, 5, 6}}},
      {"1||2|3|", 100, {{1, 2, 3}}},
      {"1|x|3|", 100, {{1, 0, 3}}},
      {"10|5|7|", 50, {{5, 2, 4}}},
      {"1|2|", 100, {}},
      {"", 100, {}},
  };
  for (const Case& c : cases) {
    TListCoo list;
    list.AddXYZ(9, 9, 9);
    // There is no clear flag; the leftover (9, 9, 9) has to vanish in every case.
    list.ReadFromStr(c.text, c.percent);
    EXPECT_EQ(Points(list), c.expected) << c.text;
  }
}

TEST(ListCooTest, CopiesPointsAndOutOfRangeIndexThrows) {
  TListCoo a, b;
  a.AddXYZ(1, 2, 3);
  a.Add(std::make_unique<TCoo>(4, 5, 6));
  b.AddXYZ(0, 0, 0);
  // False appends to what b holds, while true in the next call replaces it.
  b.CopyFrom(a, false);
  EXPECT_EQ(Points(b), (std::vector<Xyz>{{0, 0, 0}, {1, 2, 3}, {4, 5, 6}}));
  b.CopyFrom(a, true);
  EXPECT_EQ(Points(b), Points(a));
  a.Get(0).X = 100;
  EXPECT_EQ(b.Get(0).X, 1) << "copies, not shared points";
  // Copying a list onto itself keeps its points.
  b.CopyFrom(b, true);
  EXPECT_EQ(Points(b), (std::vector<Xyz>{{1, 2, 3}, {4, 5, 6}}));
  // Appending a list to itself must double it from 2 to 4 points. A loop that kept reading the
  // growing count would never reach the end.
  b.CopyFrom(b, false);
  EXPECT_EQ(b.Count(), 4);
  // The list holds two points, so 2 is the first index past the end.
  EXPECT_THROW(a.Get(2), std::out_of_range);
  EXPECT_THROW(a.Get(-1), std::out_of_range);

  // The point already in the vector must disappear, so ToPoints replaces the contents. It drops Z,
  // and the 100 is the X changed above.
  std::vector<TPoint> points = {{7, 7}};
  EXPECT_TRUE(a.ToPoints(points));
  EXPECT_EQ(points, (std::vector<TPoint>{{100, 2}, {4, 5}}));

  TCooCollection collection;
  auto list = std::make_unique<TListCoo>();
  list->AddXYZ(1, 1, 1);
  // Add takes ownership of the list and returns its index, 0 for the first.
  EXPECT_EQ(collection.Add(std::move(list)), 0);
  EXPECT_EQ(collection.Count(), 1);
  EXPECT_EQ(collection.Get(0).Get(0).X, 1);
  EXPECT_THROW(collection.Get(1), std::out_of_range);
}

TEST(ListCooTest, ToSegmentsLinksConsecutivePoints) {
  // Closing adds a segment from the last point back to the first, so two points give one segment
  // there and one back. A single point gives none, even when closed.
  struct Case {
    int points;
    bool closed;
    std::vector<std::string> expected;
  } cases[] = {
      {0, true, {}},
      {1, true, {}},
      {1, false, {}},
      {2, false, {"0.000000,0.000000,0.000000-1.000000,10.000000,0.000000"}},
      {2, true,
       {"0.000000,0.000000,0.000000-1.000000,10.000000,0.000000",
        "1.000000,10.000000,0.000000-0.000000,0.000000,0.000000"}},
      {3, true,
       {"0.000000,0.000000,0.000000-1.000000,10.000000,0.000000",
        "1.000000,10.000000,0.000000-2.000000,20.000000,0.000000",
        "2.000000,20.000000,0.000000-0.000000,0.000000,0.000000"}},
  };
  for (const Case& c : cases) {
    TListCoo list;
    for (int i = 0; i < c.points; ++i) list.AddXYZ(i, 10 * i, 0);
    TSegments segments;
    // A leftover segment that appears in none of the expected lists: ToSegments has to clear its
    // target even when it adds nothing.
    segments.Add(Segment(5, 5, 5, 5));
    ASSERT_TRUE(list.ToSegments(&segments, c.closed));
    std::vector<std::string> got;
    for (int32_t i = 0; i < segments.Count(); ++i) got.push_back(Text(segments.Get(i)));
    EXPECT_EQ(got, c.expected) << c.points << (c.closed ? " closed" : " open");
  }
  TListCoo list;
  list.AddXYZ(1, 1, 1);
  EXPECT_FALSE(list.ToSegments(nullptr, true));
}

TEST(SegmentsTest, NewSegmentsAreWhiteAndAssignCopiesEverything) {
  TSegment s(TCoo(1, 2, 3), TCoo(4, 5, 6));
  EXPECT_EQ(Text(s), "1.000000,2.000000,3.000000-4.000000,5.000000,6.000000");
  EXPECT_EQ(s.Text, "");
  EXPECT_EQ(s.Colour, PackColor(255, 255, 255, 255));
  s.Text = "lane";
  s.Colour = PackColor(1, 2, 3, 4);
  TSegment t;
  t.Assign(s);
  EXPECT_EQ(Text(t), Text(s));
  EXPECT_EQ(t.Text, "lane");
  EXPECT_EQ(t.Colour, s.Colour);
}

TEST(SegmentsTest, AssignRemovesDuplicatesInEitherDirection) {
  TSegments source;
  source.Add(Segment(0, 0, 10, 0));   // A-B
  source.Add(Segment(10, 0, 0, 0));   // B-A
  source.Add(Segment(0, 0, 10, 0));   // A-B again
  // Marks one of the three, so the check below can tell which of them survived.
  source.Get(0).Text = "first";

  TSegments target;
  target.Add(Segment(9, 9, 9, 9));
  std::set<std::string> keys;
  // The two flags ask for clearing the target and for removing duplicates. The first A-B is kept
  // and its key stored; B-A counts as the same segment, and the second A-B repeats it.
  target.Assign(source, &keys, true, true);
  ASSERT_EQ(target.Count(), 1);
  EXPECT_EQ(target.Get(0).Text, "first");

  // Keys kept from an earlier call drop the same segments again.
  TSegments more;
  more.Assign(source, &keys, false, true);
  EXPECT_EQ(more.Count(), 0);

  // Without removal every segment is copied, after what the list held.
  TSegments all;
  all.Add(Segment(9, 9, 9, 9));
  // Null is accepted for the keys here because nothing is to be removed. One segment held plus
  // three copied makes 4, with the first copy at index 1.
  all.Assign(source, nullptr, false, false);
  EXPECT_EQ(all.Count(), 4);
  EXPECT_EQ(all.Get(1).Text, "first");

  // Different segments whose numbers would run together are both kept.
  TSegments tricky;
  // Without a separator, "1" and "23" would spell the same key as "12" and "3", so the key must
  // keep the numbers apart.
  tricky.Add(Segment(1, 23, 0, 0));
  tricky.Add(Segment(12, 3, 0, 0));
  TSegments kept;
  std::set<std::string> trickyKeys;
  kept.Assign(tricky, &trickyKeys, true, true);
  EXPECT_EQ(kept.Count(), 2);
}

TEST(SegmentsTest, AssignWithoutKeyListRefusesToRemoveDuplicates) {
  testing::ServiceScope services;
  TSegments source;
  source.Add(Segment(0, 0, 1, 1));
  TSegments target;
  target.Add(Segment(9, 9, 9, 9));
  target.Assign(source, nullptr, true, true);
  // The leftover segment is gone as well, so the target is cleared even though nothing is copied.
  EXPECT_EQ(target.Count(), 0);
  EXPECT_EQ(testing::CountLogLines("An external stringlist must be provided when removing duplicates"), 1);
}

TEST(TransformTest, MovesThenScales) {
  // The move comes before the scaling: (4 + 10) * 50% = 7 and (6 + 20) * 50% = 13. Scaling first
  // would give 12 and 23. Z stays 8 throughout, as only X and Y are transformed.
  struct Case {
    int32_t dx, dy, percent;
    float x, y;
  } cases[] = {
      {10, 0, 100, 14, 6},  // (4, 6) moved right by 10
      {0, 0, 50, 2, 3},     // halved
      {10, 20, 50, 7, 13},  // moved, then halved
      {-4, -6, 100, 0, 0},
  };
  for (const Case& c : cases) {
    TTriangles triangles;
    auto triangle = std::make_unique<TTriangle>();
    triangle->Vertices = {TPoint3F{4, 6, 8}, TPoint3F{4, 6, 8}, TPoint3F{4, 6, 8}};
    triangles.Add(std::move(triangle));
    triangles.Transform(c.dx, c.dy, c.percent);
    for (const TPoint3F& v : triangles.Get(0).Vertices) {
      EXPECT_FLOAT_EQ(v.X, c.x);
      EXPECT_FLOAT_EQ(v.Y, c.y);
      EXPECT_FLOAT_EQ(v.Z, 8);
    }
    TSegments segments;
    // The same start point and cases go through segments, so both containers must follow the same
    // arithmetic.
    segments.Add(std::make_unique<TSegment>(TPoint3F{4, 6, 8}, TPoint3F{4, 6, 8}));
    segments.Transform(c.dx, c.dy, c.percent);
    const TSegment& s = segments.Get(0);
    EXPECT_FLOAT_EQ(s.X1, c.x);
    EXPECT_FLOAT_EQ(s.Y1, c.y);
    EXPECT_FLOAT_EQ(s.X2, c.x);
    EXPECT_FLOAT_EQ(s.Y2, c.y);
    EXPECT_FLOAT_EQ(s.Z1, 8);
    EXPECT_FLOAT_EQ(s.Z2, 8);
  }
}

TEST(TransformTest, TrianglesCopyFromCopiesAllNineCoordinates) {
  TTriangles a;
  auto triangle = std::make_unique<TTriangle>();
  triangle->Vertices = {TPoint3F{1, 2, 3}, TPoint3F{4, 5, 6}, TPoint3F{7, 8, 9}};
  a.Add(std::move(triangle));
  TTriangles b;
  b.Add(std::make_unique<TTriangle>());
  b.CopyFrom(a, false);
  ASSERT_EQ(b.Count(), 2);
  EXPECT_EQ(b.Get(1).Vertices, a.Get(0).Vertices);
  b.CopyFrom(a, true);
  ASSERT_EQ(b.Count(), 1);
  // Moves b's triangle by (1, 1); had the copy shared its triangle with a, a's X would become 2.
  b.Transform(1, 1, 100);
  EXPECT_FLOAT_EQ(a.Get(0).Vertices[0].X, 1) << "copies, not shared triangles";
  EXPECT_THROW(b.Get(1), std::out_of_range);
}

}  // namespace
}  // namespace tolk
