// Tests of the region definitions and the map: region files and their cache, links, points, lanes, live reload.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "core/trigonometry.h"
#include "definitions/doodads.h"
#include "map/region_defs.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

// ---- Fixture map ----

struct Point {
  // Units as the region files write them; the loader scales them by sysMapCoordinatesCoeff, a
  // percentage, so they equal the loaded values only at 100.
  int x, y;
};

// One region record of the fixture; the keys a well-formed record has, and more lines on demand.
struct RegionSpec {
  int uid = 0;
  std::string name;
  int terrain = 0;
  // At least one point is needed, since RecordText reads poly[0] without asking; triangles are
  // written from three points on. The outline is left open: the first point is not repeated at the
  // end.
  std::vector<Point> poly;
  // Written as Adjacency0, Adjacency1 and so on in this order, which the loaded list and its links
  // keep.
  std::vector<int> adjacency;
  // These lines go after the record's own keys, and the first line of a key wins, so they can add
  // a key but not replace one that RecordText writes.
  std::vector<std::string> extra;  // more "Key = Value" lines
};

// Derives every geometric key from the outline, so that box, centre, display points and triangles
// of a fixture region agree. For Esk, the square from 100|100 to 200|200, that is the box 100 to
// 200, the centre 150|150 and the display points 150|150 and 153|154.
std::string RecordText(const RegionSpec& r) {
  int minX = r.poly[0].x, minY = r.poly[0].y, maxX = minX, maxY = minY;
  long sumX = 0, sumY = 0;
  for (const Point& p : r.poly) {
    minX = std::min(minX, p.x), minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    sumX += p.x, sumY += p.y;
  }
  // The mean of the corners, cut to a whole number: x values 101, 301 and 301 give 703 / 3 = 234.
  // The size is cast to a signed type because dividing by a size_t would turn a negative sum into
  // a huge unsigned number.
  const long cx = sumX / static_cast<long>(r.poly.size()), cy = sumY / static_cast<long>(r.poly.size());
  std::ostringstream out;
  out << "// Region " << r.uid << "\r\n";
  out << "UID = " << r.uid << "\r\nName = " << r.name << "\r\nTerrainType = " << r.terrain << "\r\n";
  out << "Bitmap = Regions\\R" << r.uid << ".png\r\nWinterBmp = Regions\\R" << r.uid << "w.png\r\n";
  out << "x = " << minX << "\r\ny = " << minY << "\r\nxc = " << cx << "\r\nyc = " << cy << "\r\n";
  // The count must match the Coo lines that follow, because the loader reports each point it is
  // promised and does not find as critical.
  out << "DisplayNb = 2\r\nCoo0 = " << cx << "|" << cy << "|0\r\nCoo1 = " << cx + 3 << "|" << cy + 4 << "|0\r\n";
  for (size_t i = 0; i < r.poly.size(); ++i) out << "Poly" << i << " = " << r.poly[i].x << "|" << r.poly[i].y << "|0\r\n";
  out << "PolyMinX = " << minX << "\r\nPolyMinY = " << minY << "\r\nPolyMaxX = " << maxX << "\r\nPolyMaxY = " << maxY
      << "\r\n";
  // Cuts the outline into a fan around point 0: a square gives the triangles 0-1-2 and 0-2-3, and
  // n points give n - 2. This covers the shape exactly for convex outlines, which the fixtures'
  // squares and triangles are. Writing i + 1 < size instead of i < size - 1 keeps the unsigned
  // size from wrapping below zero.
  for (size_t i = 1; i + 1 < r.poly.size(); ++i)
    out << "Triangle" << i - 1 << " = " << r.poly[0].x << ".0|" << r.poly[0].y << ".0|0.0|" << r.poly[i].x << ".0|"
        << r.poly[i].y << ".0|0.0|" << r.poly[i + 1].x << ".0|" << r.poly[i + 1].y << ".0|0.0\r\n";
  for (size_t i = 0; i < r.adjacency.size(); ++i) out << "Adjacency" << i << " = " << r.adjacency[i] << "\r\n";
  for (const std::string& line : r.extra) out << line << "\r\n";
  return out.str();
}

// The square in a given column and row of a grid whose first corner is 0|0: Square(1, 1) runs from
// 100|100 to 200|200. The four corners go around in order without repeating the first.
std::vector<Point> Square(int col, int row, int size = 100) {
  const int x = col * size, y = row * size;
  return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

// Six squares of 100 units, three across and two down, each linked to the
// squares beside it; region 4 also has a strait to 0, region 2 a trans-link.
std::vector<RegionSpec> GridMap() {
  // UIDs run row by row, uid = row x 3 + col, so region 4 is the middle of the lower row. Several
  // tests use the resulting positions, names and link orders as literal values, so a change here
  // reaches them.
  std::vector<RegionSpec> regions;
  const char* names[6] = {"Ardenfield", "Brume", "Corlay", "Dravik", "Esk", "Fennmoor"};
  for (int uid = 0; uid < 6; ++uid) {
    RegionSpec r;
    r.uid = uid;
    r.name = names[uid];
    r.terrain = uid < 3 ? 5 : 13;
    r.poly = Square(uid % 3, uid / 3);
    const int col = uid % 3, row = uid / 3;
    // Upper, left, right, lower neighbour: this order makes the adjacency ascend by UID, as in 1,
    // 3, 5 for region 4. Regions that meet only at a corner, such as 2 and 4, are not linked.
    if (row > 0) r.adjacency.push_back(uid - 3);
    if (col > 0) r.adjacency.push_back(uid - 1);
    if (col < 2) r.adjacency.push_back(uid + 1);
    if (row < 1) r.adjacency.push_back(uid + 3);
    regions.push_back(r);
  }
  // Region 1 is already adjacent to 4, so the second jump link only gives an existing link its
  // crossing, while the first, to 0, must create one.
  regions[4].extra = {"JumpLink0 = 0|21", "JumpLink1 = 1|26", "SprFacing = 3", "StraitBlock = 2", "FixedSprite = 1"};
  // The strait is given from this side too; with it only in region 4, the symmetry test would find
  // no link from 0 back to 4.
  regions[0].extra = {"JumpLink0 = 4|21", "Kind = 1"};
  // The negative number checks that a sign survives reading. Neither 7 nor 9 is a region of this
  // map, and the tests only look at the pairs as they are written out again.
  regions[2].extra = {"TransLink0 = 7|42", "TransLink1 = 9|-3"};
  return regions;
}

// Builds the text of a cache file from the same RecordText as the single files, so that any
// difference between the two loaded tables comes from the reading.
std::string CacheText(const std::vector<RegionSpec>& regions) {
  std::string text = "// Cached regions\r\n";
  for (const RegionSpec& r : regions) text += "#RegionStart#\r\n" + RecordText(r) + "#RegionEnd#\r\n";
  return text;
}

// Each file is called UID then name, as in 1Brume.rgn. The reload tests rely on this pattern when
// they rewrite or remove the file of one region.
void WriteRegionFiles(const testing::TempFolder& temp, const std::string& folder,
                      const std::vector<RegionSpec>& regions) {
  for (const RegionSpec& r : regions)
    temp.Write(folder + "/" + std::to_string(r.uid) + r.name + ".rgn", RecordText(r));
}

// ---- Comparing two tables field by field ----

std::string Where(const TRegionDef& def, const char* field) {
  return "region " + std::to_string(def.UID) + " " + field;
}

// Describes the first difference, or returns an empty text for equal lists. The counts are
// compared first, so that the index running over a stays in range for b.
std::string ListDiff(const TListCoo& a, const TListCoo& b) {
  if (a.Count() != b.Count()) return "count";
  for (int32_t i = 0; i < a.Count(); ++i)
    if (a.Get(i).X != b.Get(i).X || a.Get(i).Y != b.Get(i).Y || a.Get(i).Z != b.Get(i).Z)
      return "point " + std::to_string(i);
  return "";
}

// The first difference between two definitions; empty when every field is equal.
std::string RegionDifference(const TRegionDef& a, const TRegionDef& b) {
// Leaves the enclosing function at the first unequal field, with the field's own name made into
// text by #field. It needs just operator== of the field's type, and it is undefined again below so
// that the short name does not spread.
#define SAME(field) \
  if (!(a.field == b.field)) return Where(a, #field)
  // UIDs come first, so that two tables in a different order are reported as such and not as a
  // difference in some later field. The message names the region by the UID of a.
  SAME(UID);
  SAME(Kind);
  SAME(Name);
  SAME(Text);
  SAME(TerrainType);
  SAME(Bitmap);
  SAME(WinterBmp);
  SAME(FileName);
  SAME(X);
  SAME(Y);
  SAME(CenterX);
  SAME(CenterY);
  SAME(SprFacing);
  SAME(StraitBlock);
  SAME(FixedSprite);
  SAME(PolygonPoints);
  SAME(PolyMinX);
  SAME(PolyMinY);
  SAME(PolyMaxX);
  SAME(PolyMaxY);
  SAME(PolyWidth);
  SAME(PolyHeight);
  SAME(DisplayMinX);
  SAME(DisplayMinY);
  SAME(DisplayMaxX);
  SAME(DisplayMaxY);
  SAME(GrandAreaUID);
  SAME(MidAreaUID);
  SAME(OverlayAreaUID);
  SAME(TradeAreaInfo);
  SAME(IsTradeHub);
  SAME(TradeAreas);
  SAME(WeatherArea);
  SAME(ColonialAreaUID);
  SAME(UILookups);
  SAME(UILookup);
  // This also compares where the regions came from, so two tables count as equal here only when
  // both were loaded from the same folder.
  SAME(SourceFolder);
#undef SAME
  // The blank after the field name separates it from the text of ListDiff, as in "region 4
  // DisplayCoos point 1".
  if (const std::string d = ListDiff(a.DisplayCoos, b.DisplayCoos); !d.empty()) return Where(a, "DisplayCoos ") + d;
  if (const std::string d = ListDiff(a.Polygon, b.Polygon); !d.empty()) return Where(a, "Polygon ") + d;
  if (a.Segments.Count() != b.Segments.Count()) return Where(a, "Segments count");
  for (int32_t i = 0; i < a.Segments.Count(); ++i) {
    const TSegment &s = a.Segments.Get(i), &t = b.Segments.Get(i);
    if (s.X1 != t.X1 || s.Y1 != t.Y1 || s.Z1 != t.Z1 || s.X2 != t.X2 || s.Y2 != t.Y2 || s.Z2 != t.Z2 ||
        s.Text != t.Text || s.Colour != t.Colour)
      return Where(a, "Segment ") + std::to_string(i);
  }
  // Compared through the written form, where both the values and their order count.
  if (a.AdjacencyList.WriteToStr() != b.AdjacencyList.WriteToStr()) return Where(a, "AdjacencyList");
  if (a.Triangles.Count() != b.Triangles.Count()) return Where(a, "Triangles count");
  // Vertices are compared exactly, without a tolerance: both ways of loading must arrive at the
  // very same real numbers.
  for (int32_t i = 0; i < a.Triangles.Count(); ++i)
    if (a.Triangles.Get(i).Vertices != b.Triangles.Get(i).Vertices) return Where(a, "Triangle ") + std::to_string(i);
  if (a.Links.Count() != b.Links.Count()) return Where(a, "Links count");
  // Links are matched by position, so the same links in another order are a difference as well.
  for (int32_t i = 0; i < a.Links.Count(); ++i)
    if (a.Links.Get(i)->RegionUID != b.Links.Get(i)->RegionUID || a.Links.Get(i)->JumpLink != b.Links.Get(i)->JumpLink)
      return Where(a, "Link ") + std::to_string(i);
  if (a.Doodads.Count() != b.Doodads.Count()) return Where(a, "Doodads count");
  for (int32_t i = 0; i < a.Doodads.Count(); ++i) {
    const TDoodad &d = *a.Doodads.Get(i), &e = *b.Doodads.Get(i);
    // Def is compared as an address. Two tables loaded under the same DoodadDefs point to the same
    // definition; reloading DoodadDefs between the two loads could make equal doodads differ.
    if (d.DefUID != e.DefUID || d.X != e.X || d.Y != e.Y || d.Def != e.Def) return Where(a, "Doodad ") + std::to_string(i);
  }
  if (a.TransLinks.Serialize() != b.TransLinks.Serialize()) return Where(a, "TransLinks");
  return "";
}

// Compares region by region at equal positions, then the lanes. The lane origins are left out,
// since they are computed on demand and depend on what was asked before, not on what was read.
std::string TableDifference(const TMap& a, const TMap& b) {
  if (a.Count() != b.Count()) return "count " + std::to_string(a.Count()) + " / " + std::to_string(b.Count());
  for (int32_t i = 0; i < a.Count(); ++i) {
    // The base class's Get is named explicitly because TMap::Get answers null for a table whose
    // numbering failed, and such tables must be comparable too. The cast down holds because the
    // entries of a TMap are region definitions.
    const auto* x = static_cast<const TRegionDef*>(a.TUIDObjectList::Get(i));
    const auto* y = static_cast<const TRegionDef*>(b.TUIDObjectList::Get(i));
    if (const std::string d = RegionDifference(*x, *y); !d.empty()) return d;
  }
  if (a.LaneTypes.WriteToStr() != b.LaneTypes.WriteToStr() || a.LaneNames != b.LaneNames) return "lanes";
  if (a.Lanes.Count() != b.Lanes.Count()) return "lane count";
  for (int32_t i = 0; i < a.Lanes.Count(); ++i)
    if (const std::string d = ListDiff(a.Lanes.Get(i), b.Lanes.Get(i)); !d.empty()) return "lane " + d;
  return "";
}

int LinesWith(std::initializer_list<std::string_view> texts) { return testing::CountLogLinesWith(texts); }

class MapTest : public ::testing::Test {
 protected:
  // The parser's aliases, the settings and the paths outlive a single test, so they are set to a
  // known state here and again in the destructor. Temp is a member and therefore ready before this
  // body uses its Root.
  MapTest() {
    TFileParser::Reset();
    ResetSettingsToDefaults();
    GameDataFolder = Temp.Root + "GameData";
  }
  // Undoes what a test may have changed in shared state: doodad definitions, the game data folder,
  // the coordinate scale and the aliases. The body runs before the members go, so the temporary
  // folder and the services are still there during the resets.
  ~MapTest() override {
    ResetDoodadDefs();
    ResetGlobalPaths();
    ResetSettingsToDefaults();
    TFileParser::Reset();
  }

  // Root is joined to the name without a separator, so it has to end in one already.
  std::string Folder(const std::string& name = "Regions") const { return Temp.Root + name; }
  // Looks up by position in the table, not by UID; the two agree just for tables numbered from
  // zero without holes. A lone region with UID 1 is found here as 0. It also works where TMap::Get
  // refuses the table.
  const TRegionDef& Region(const TMap& map, int32_t uid) const {
    return *static_cast<const TRegionDef*>(map.TUIDObjectList::Get(uid));
  }

  // Declared before Temp, so it is built first and is still in place while the temporary folder is
  // torn down.
  testing::ServiceScope Services;
  testing::TempFolder Temp;
};

// ---- Loading ----

TEST_F(MapTest, RegionFilesAndCacheGiveTheSameTable) {
  const auto regions = GridMap();
  WriteRegionFiles(Temp, "Regions", regions);
  // The cache lists the records out of order: the table is sorted afterwards.
  std::vector<RegionSpec> shuffled = {regions[3], regions[0], regions[5], regions[1], regions[4], regions[2]};
  // The cache lies in the same folder as the single files; which of the two is read depends on the
  // load function called, not on what the folder holds.
  Temp.Write("Regions/Regions.Cached", CacheText(shuffled));

  TMap fromFiles, fromCache;
  fromFiles.LoadRegionFiles(Folder());
  fromCache.LoadCachedRegions(Folder());
  EXPECT_EQ(LinesWith({"Regions are cached."}), 1);
  // One line for each of the two tables. The log text has two blanks after the number, and the
  // fragment must match them.
  EXPECT_EQ(LinesWith({"TListRegionDefs.Create", "6  Regions definitions loaded."}), 2);
  ASSERT_EQ(fromFiles.Count(), 6);
  EXPECT_TRUE(fromCache.IsUIDSequenceValid());
  EXPECT_EQ(TableDifference(fromFiles, fromCache), "");

  // The fields read, on one region.
  const TRegionDef& esk = Region(fromCache, 4);
  // Expected values follow from GridMap and RecordText: UID 4 is column 1, row 1, so the box
  // starts at 100|100 and the centre is 150|150.
  EXPECT_EQ(esk.Name, "Esk");
  EXPECT_EQ(esk.FileName, "Esk");
  EXPECT_EQ(esk.TerrainType, 13);
  EXPECT_EQ(esk.Bitmap, "Regions\\R4.png");
  EXPECT_EQ(esk.WinterBmp, "Regions\\R4w.png");
  EXPECT_EQ(esk.X, 100);
  EXPECT_EQ(esk.Y, 100);
  EXPECT_EQ(esk.CenterX, 150);
  EXPECT_EQ(esk.CenterY, 150);
  EXPECT_EQ(esk.SprFacing, 3);
  // One step of SprFacing is 45 degrees: 3 x 45 = 135.
  EXPECT_EQ(esk.GetFacingAngle(), 135);
  EXPECT_EQ(esk.StraitBlock, 2);
  EXPECT_EQ(esk.FixedSprite, 1);
  EXPECT_EQ(esk.Kind, 0);
  EXPECT_EQ(Region(fromCache, 0).Kind, 1);
  ASSERT_EQ(esk.DisplayCoos.Count(), 2);
  // The second display point is written 3 to the right of the centre and 4 below it: 150 + 3 and
  // 150 + 4.
  EXPECT_EQ(esk.DisplayCoos.Get(1).X, 153);
  EXPECT_EQ(esk.DisplayCoos.Get(1).Y, 154);
  EXPECT_EQ(esk.Polygon.Count(), 4);
  EXPECT_EQ(esk.Segments.Count(), 4);  // closed: the last point back to the first
  EXPECT_EQ(esk.Segments.Get(3).X2, 100.0f);
  EXPECT_EQ(esk.Segments.Get(3).Y2, 100.0f);
  // The fan of a four-cornered outline: 4 - 2 triangles.
  EXPECT_EQ(esk.Triangles.Count(), 2);
  EXPECT_EQ(esk.PolyWidth, 100);
  EXPECT_EQ(esk.PolyHeight, 100);
  EXPECT_EQ(esk.DisplayMaxX, 200);
  EXPECT_EQ(Region(fromCache, 2).TransLinks.Serialize(), "7|42|9|-3|");
  // Fields the other modules set later start as none.
  EXPECT_EQ(esk.GrandAreaUID, -1);
  EXPECT_EQ(esk.MidAreaUID, -1);
  EXPECT_EQ(esk.OverlayAreaUID, -1);
  EXPECT_EQ(esk.WeatherArea, -1);
  EXPECT_EQ(esk.UILookups[8], -1);
  // The two levels are counted apart and added, because one call with both fragments would ask for
  // lines that hold both.
  EXPECT_EQ(LinesWith({"[Error"}) + LinesWith({"[Critical"}), 0);
}

TEST_F(MapTest, LinksAreSymmetricAndJumpLinksSetCrossings) {
  WriteRegionFiles(Temp, "Regions", GridMap());
  TMap map;
  map.LoadRegionFiles(Folder());
  ASSERT_EQ(map.Count(), 6);
  for (int32_t a = 0; a < map.Count(); ++a)
    for (const auto& link : Region(map, a).Links) {
      // An assertion, not an expectation: the UID is used as an index on the next line, and a
      // negative one must stop the test first.
      ASSERT_GE(link->RegionUID, 0);
      EXPECT_NE(Region(map, link->RegionUID).Links.FindLink(a), nullptr) << a << " -> " << link->RegionUID;
    }
  // Esk (4): adjacent 1, 3, 5; the jump link to 1 sets its crossing, the one to 0 adds a link.
  const TRegionDef& esk = Region(map, 4);
  EXPECT_EQ(esk.AdjacencyList.WriteToStr(), "1|3|5|");
  // Three adjacent regions and one new link from the jump link to 0. The jump link to 1 adds
  // nothing to the count, as that link exists already.
  ASSERT_EQ(esk.Links.Count(), 4);
  EXPECT_EQ(esk.Links.Get(0)->RegionUID, 1);
  EXPECT_EQ(esk.Links.Get(0)->JumpLink, 26);
  // The value -1 marks a link without a crossing.
  EXPECT_EQ(esk.Links.Get(1)->JumpLink, -1);
  // Links from the adjacency come first, and new ones from jump links are appended. That is why 0
  // stands last although its jump link has the lower number.
  EXPECT_EQ(esk.Links.Get(3)->RegionUID, 0);
  EXPECT_EQ(esk.Links.Get(3)->JumpLink, 21);
  // Regions 2 and 4 share a corner only, and no line links them.
  EXPECT_EQ(esk.Links.FindLink(2), nullptr);
}

TEST_F(MapTest, AdjacencyKeepsEveryValueAndLinksEachRegionOnce) {
  // Besides the good values the record holds a repeated 4, a -1, a gap in the numbering before
  // Adjacency5, a jump link with a letter for its number and one with a single field.
  RegionSpec r{0, "Solo", 0, Square(0, 0), {}, {"Adjacency0 = 4", "Adjacency1 = 4", "Adjacency2 = -1", "Adjacency3 = 2",
                                                   "Adjacency5 = 9", "JumpLink0 = 7|21", "JumpLink1 = 2|x",
                                                   "JumpLink2 = 8"}};
  Temp.Write("Regions/0Solo.rgn", RecordText(r));
  TMap map;
  map.LoadRegionFiles(Folder());
  const TRegionDef& solo = Region(map, 0);
  // The list stops at the first missing index (Adjacency4).
  EXPECT_EQ(solo.AdjacencyList.WriteToStr(), "4|4|-1|2|");
  // The list keeps 4, 4, -1 and 2, but the second 4 and the -1 make no link; region 7 comes from
  // the jump link.
  ASSERT_EQ(solo.Links.Count(), 3);
  EXPECT_EQ(solo.Links.Get(0)->RegionUID, 4);
  EXPECT_EQ(solo.Links.Get(1)->RegionUID, 2);
  EXPECT_EQ(solo.Links.Get(2)->RegionUID, 7);
  EXPECT_EQ(solo.Links.Get(2)->JumpLink, 21);
  // Jump links that do not name two numbers change nothing.
  EXPECT_EQ(solo.Links.Get(1)->JumpLink, -1);
  // One line each for "2|x" and "8": the first bad jump link does not end the reading of those
  // after it.
  EXPECT_EQ(LinesWith({"[Error", "Erroneous jump link"}), 2);
}

TEST_F(MapTest, AnAdjacencyTypoIsLoggedAndNeverLinksRegionZero) {
  RegionSpec r{1, "Typo", 0, Square(0, 0), {}, {"Adjacency0 = 3x", "Adjacency1 = 2"}};
  Temp.Write("Regions/1Typo.rgn", RecordText(r));
  TMap map;
  map.LoadRegionFiles(Folder());
  ASSERT_EQ(map.Count(), 1);
  // Position 0, although the UID is 1: the only region of the table stands there.
  const TRegionDef& typo = Region(map, 0);
  // The unreadable value keeps its place as -1, which makes no link. Had it counted as 0, it would
  // have linked the region to region 0.
  EXPECT_EQ(typo.AdjacencyList.WriteToStr(), "-1|2|");
  ASSERT_EQ(typo.Links.Count(), 1);
  EXPECT_EQ(typo.Links.Get(0)->RegionUID, 2);
  EXPECT_EQ(LinesWith({"[Error", "Erroneous adjacency for region (UID/Name) 1 Typo 3x"}), 1);
}

TEST_F(MapTest, UIDNumbering) {
  struct Case {
    const char* what;
    std::vector<int> uids;  // one region file each, in this order of names
    int loaded;
    bool valid;
  };
  // Validity is judged on what remains after loading. For 0, 1, 1 the second 1 is dropped, which
  // leaves 0 and 1 in sequence; for 0, 1, 3 the third region has UID 3 at position 2.
  const Case cases[] = {
      {"in sequence", {0, 1, 2}, 3, true},
      {"a hole", {0, 1, 3}, 3, false},
      {"not from zero", {1, 2}, 2, false},
      {"a repeated UID", {0, 1, 1}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log and the folder start afresh in each case, so that neither lines nor files of the
    // case before are counted.
    ResetLogger();
    testing::TempFolder temp;
    for (size_t i = 0; i < c.uids.size(); ++i) {
      RegionSpec r{c.uids[i], "R" + std::string(1, static_cast<char>('a' + i)), 0, Square(static_cast<int>(i), 0), {}, {}};
      // The file is named after its place in the list, not after its UID, so a repeated UID gets a
      // file of its own and does not overwrite the first.
      temp.Write("Regions/" + std::to_string(i) + "file.rgn", RecordText(r));
    }
    TMap map;
    map.LoadRegionFiles(temp.Root + "Regions");
    EXPECT_EQ(map.Count(), c.loaded);
    EXPECT_EQ(map.IsUIDSequenceValid(), c.valid);
    EXPECT_EQ(LinesWith({"[Critical", "Regions definitions have some discrepancies"}), c.valid ? 0 : 1);
  }
  // The first file read of a repeated UID stays.
  ResetLogger();
  testing::TempFolder temp;
  // Both files claim UID 0. The one whose name sorts first is read first and stays; the other is
  // reported and dropped.
  temp.Write("Regions/0a.rgn", RecordText({0, "First", 0, Square(0, 0), {}, {}}));
  temp.Write("Regions/0b.rgn", RecordText({0, "Second", 0, Square(1, 0), {}, {}}));
  TMap map;
  map.LoadRegionFiles(temp.Root + "Regions");
  ASSERT_EQ(map.Count(), 1);
  EXPECT_EQ(Region(map, 0).Name, "First");
  EXPECT_EQ(LinesWith({"TUIDObjectList.IsRedundant on UID", "0"}), 1);
}

TEST_F(MapTest, GetFindsRegionsByIndexAndRefusesOthers) {
  Temp.Write("Regions/Regions.Cached", CacheText(GridMap()));
  TMap map;
  map.LoadCachedRegions(Folder());
  ASSERT_NE(map.Get(5), nullptr);
  EXPECT_EQ(map.Get(5)->Name, "Fennmoor");
  // With six regions the highest index is 5. The values are one below the range, one past it and
  // far beyond it.
  for (int32_t uid : {-1, 6, 1000}) {
    ResetLogger();
    EXPECT_EQ(map.Get(uid), nullptr);
    EXPECT_EQ(LinesWith({"[Critical", "TMap.Get:", "RegionDef Index out of range (Index/MaxIndex): " +
                                                       std::to_string(uid) + " 5"}),
              1);
  }
  // A table whose numbering failed never answers with the region at that index.
  TMap broken;
  // One definition with UID 3 at position 0. The index 0 asked for below is within the table,
  // whose highest index is 0, yet the answer must be null because the region there is another one.
  auto def = std::make_unique<TRegionDef>();
  def->UID = 3;
  broken.Add(std::move(def));
  ResetLogger();
  EXPECT_EQ(broken.Get(0), nullptr);
  EXPECT_EQ(LinesWith({"[Critical", "TMap.Get:", "RegionDef Index out of range (Index/MaxIndex): 0 0"}), 1);
}

TEST_F(MapTest, CoordinatesAreScaledHalvesToEven) {
  // The scale is a percentage, so 50 halves every coordinate, and odd values land exactly on a
  // half, where the rounding rule shows. The fixture's destructor sets the settings back.
  sysMapCoordinatesCoeff = 50;
  RegionSpec r{0, "Half", 0, {{101, 103}, {301, 103}, {301, 305}}, {}, {"Doodad0 = 0|101|103"}};
  Temp.Write("Doodads/Mill.dod", "UID = 0\r\nName = Mill\r\nz = 1\r\nImageID = Mill.png\r\n");
  // The doodad definitions are in place before the map is loaded, so that the region's doodad can
  // find its Def, which is checked further down.
  DoodadDefs = std::make_unique<TDoodadDefs>(Temp.Root + "Doodads");
  Temp.Write("Regions/0Half.rgn", RecordText(r));
  TMap map;
  map.LoadRegionFiles(Folder());
  const TRegionDef& half = Region(map, 0);
  // 101 x 50 / 100 = 50.5 gives 50; 103 gives 51.5, so 52.
  EXPECT_EQ(half.X, 50);
  EXPECT_EQ(half.Y, 52);
  EXPECT_EQ(half.Polygon.Get(0).X, 50);
  // 305 x 50 / 100 = 152.5, and the even neighbour is 152.
  EXPECT_EQ(half.Polygon.Get(2).Y, 152);  // 152.5
  // 301 gives 150.5, so 150; 103 gives 51.5, so 52. Both halves go to the even number, one down
  // and one up.
  EXPECT_EQ(half.PolygonPoints[1], (TPoint{150, 52}));  // 150.5
  EXPECT_EQ(half.PolyMinX, 50);
  EXPECT_EQ(half.PolyMaxX, 150);
  // RecordText's centre is 703 / 3 = 234 and 511 / 3 = 170, both cut, and half of these is 117 and
  // 85.
  EXPECT_EQ(half.DisplayCoos.Get(0).X, 117);  // the centre 234|170
  EXPECT_EQ(half.DisplayCoos.Get(0).Y, 85);
  ASSERT_EQ(half.Doodads.Count(), 1);
  EXPECT_EQ(half.Doodads.Get(0)->X, 50);
  EXPECT_EQ(half.Doodads.Get(0)->Y, 52);
  EXPECT_NE(half.Doodads.Get(0)->Def, nullptr);
  // Triangles stay real numbers.
  EXPECT_FLOAT_EQ(half.Triangles.Get(0).Vertices[0].X, 50.5f);
  EXPECT_FLOAT_EQ(half.Triangles.Get(0).Vertices[1].X, 150.5f);
  EXPECT_FLOAT_EQ(half.Triangles.Get(0).Vertices[2].Y, 152.5f);
}

TEST_F(MapTest, RecordDefaultsAndReportedValues) {
  // A record with only what it must have, and values that need a word.
  Temp.Write("Regions/0Bare.rgn",
             "UID = 0\r\nName = Bare\r\nx = 1\r\ny = 2\r\nxc = 3\r\nyc = 4\r\nBitmap = B.png\r\nDisplayNb = 0\r\n");
  Temp.Write("Regions/1Odd.rgn",
             "UID = 1\r\nName = Odd\r\nFileName = OddFile\r\nx = 1\r\ny = 2\r\nxc = 3\r\nyc = 4\r\nBitmap = O.png\r\n"
             "WinterBmp = OW.png\r\nDisplayNb = 0\r\nTerrainType = -4\r\nSprFacing = 8\r\nKind = one\r\n");
  Temp.Write("Regions/2Typo.rgn",
             "UID = 2\r\nName = Typo\r\nx = 1\r\ny = 2\r\nxc = 3\r\nyc = 4\r\nBitmap = T.png\r\nWinterBmp = T.png\r\n"
             "DisplayNb = 0\r\nTerrainType = 4x\r\nSprFacing = two\r\n");
  TMap map;
  map.LoadRegionFiles(Folder());
  ASSERT_EQ(map.Count(), 3);
  const TRegionDef &bare = Region(map, 0), &odd = Region(map, 1), &typo = Region(map, 2);
  // Without a FileName key the name is used, and without WinterBmp the standard bitmap.
  EXPECT_EQ(bare.FileName, "Bare");
  EXPECT_EQ(bare.WinterBmp, "B.png");
  EXPECT_EQ(bare.TerrainType, 0);
  EXPECT_EQ(bare.Kind, 0);
  EXPECT_EQ(bare.Polygon.Count(), 0);
  EXPECT_EQ(bare.Links.Count(), 0);
  // Exactly one line, as Bare is the one record of the three that lacks the key.
  EXPECT_EQ(LinesWith({"(Reporting)", "Failed to retrieve key WinterBmp in file, reverting to standard bitmap"}), 1);
  EXPECT_EQ(odd.FileName, "OddFile");
  // A negative terrain and the facing 8 are numbers, but out of range, so both fall back to 0.
  // With 45 degrees a step, 0 to 7 already fill the circle.
  EXPECT_EQ(odd.TerrainType, 0);
  EXPECT_EQ(odd.SprFacing, 0);
  EXPECT_EQ(odd.Kind, 0);
  EXPECT_EQ(typo.TerrainType, 0);
  EXPECT_EQ(typo.SprFacing, 0);
  EXPECT_EQ(LinesWith({"[Error", "Erroneous Terrain Type for region (UID/Name) 1 Odd , reverting to 0"}), 1);
  EXPECT_EQ(LinesWith({"[Error", "Erroneous Terrain Type for region (UID/Name) 2 Typo , reverting to 0"}), 1);
  EXPECT_EQ(LinesWith({"(Reporting)", "Erroneous Sprite Facing for region (UID/Name) 1 Odd"}), 1);
  EXPECT_EQ(LinesWith({"(Reporting)", "Erroneous Sprite Facing for region (UID/Name) 2 Typo"}), 1);
  EXPECT_EQ(LinesWith({"[Error", "Not an integer value for key Kind in region 1 one"}), 1);
  EXPECT_EQ(LinesWith({"[Critical"}), 0);
  // Odd values in a region are reported and replaced by defaults; they must not ask for the
  // program to end.
  EXPECT_EQ(Services.Termination.Requests, 0);
}

// A record's keys are found whatever their case, the first line of a key
// winning over a later one written in another case.
TEST_F(MapTest, KeysAreFoundInAnyCase) {
  Temp.Write("Regions/0Case.rgn",
             "uid = 0\r\nNAME = Case\r\nname = Other\r\nX = 1\r\nY = 2\r\nXC = 3\r\nYc = 4\r\nbitmap = C.png\r\n"
             "WINTERBMP = CW.png\r\ndisplaynb = 1\r\ncoo0 = 5|6|0\r\nPOLY0 = 0|0|0\r\npoly1 = 10|0|0\r\n"
             "Poly2 = 10|10|0\r\nPOLY1 = 99|99|0\r\nterraintype = 3\r\nADJACENCY0 = 1\r\n");
  Temp.Write("Regions/1Next.rgn",
             "UID = 1\r\nName = Next\r\nx = 1\r\ny = 2\r\nxc = 3\r\nyc = 4\r\nBitmap = N.png\r\nWinterBmp = N.png\r\n"
             "DisplayNb = 0\r\n");
  TMap map;
  map.LoadRegionFiles(Folder());
  ASSERT_EQ(map.Count(), 2);
  const TRegionDef& c = Region(map, 0);
  // "NAME = Case" stands before "name = Other", so the later line is ignored.
  EXPECT_EQ(c.Name, "Case");
  EXPECT_EQ(c.X, 1);
  EXPECT_EQ(c.CenterY, 4);
  EXPECT_EQ(c.WinterBmp, "CW.png");
  EXPECT_EQ(c.TerrainType, 3);
  ASSERT_EQ(c.DisplayCoos.Count(), 1);
  EXPECT_EQ(c.DisplayCoos.Get(0).X, 5);
  ASSERT_EQ(c.Polygon.Count(), 3);
  // From "poly1 = 10|0|0"; the later POLY1 with 99|99 neither replaces the point nor adds a
  // fourth.
  EXPECT_EQ(c.Polygon.Get(1).X, 10);
  EXPECT_EQ(c.Polygon.Get(1).Y, 0);
  EXPECT_EQ(c.AdjacencyList.Count(), 1);
  EXPECT_EQ(LinesWith({"[Critical"}), 0);
}

TEST_F(MapTest, MissingOrBadRequiredKeysAreCritical) {
  struct Case {
    const char* what;
    std::string record;
    std::vector<std::string> expected;  // a critical line holding this text, each
  };
  // Holds no UID on purpose, so each case can leave it out or put it in. Both bitmaps are given to
  // keep a missing one from adding log lines of its own.
  const std::string base = "Name = Broken\r\nBitmap = B.png\r\nWinterBmp = B.png\r\n";
  // Expected texts are the full set of critical lines per record. A missing coordinate causes two,
  // one for the key and one for the failed number, while several bad numbers in one record share a
  // single numeric line, as with the missing y and the bad xc.
  const Case cases[] = {
      {"no UID", base + "x = 1\r\ny = 1\r\nxc = 1\r\nyc = 1\r\nDisplayNb = 0\r\n",
       {"Failed to retrieve key UID in record", "x, y, xc, yc or UID is not a numeric in file"}},
      {"no y and a bad xc", "UID = 0\r\n" + base + "x = 1\r\nxc = a\r\nyc = 1\r\nDisplayNb = 0\r\n",
       {"Failed to retrieve key y in file", "x, y, xc, yc or UID is not a numeric in file"}},
      {"no name", "UID = 0\r\nBitmap = B.png\r\nWinterBmp = B.png\r\nx = 1\r\ny = 1\r\nxc = 1\r\nyc = 1\r\nDisplayNb = 0\r\n",
       {"Failed to retrieve key  Name in file"}},
      {"a display count that is no number", "UID = 0\r\n" + base + "x = 1\r\ny = 1\r\nxc = 1\r\nyc = 1\r\nDisplayNb = two\r\n",
       {"Display Nb is not a numeric in file"}},
      {"a missing display point",
       "UID = 0\r\n" + base + "x = 1\r\ny = 1\r\nxc = 1\r\nyc = 1\r\nDisplayNb = 3\r\nCoo0 = 1|1|0\r\nCoo2 = 2|2|0\r\n",
       {"Undefined Coordinate # 1 into file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetLogger();
    testing::TempFolder temp;
    // The markers are written by hand rather than with CacheText, since RecordText would supply
    // the very keys that are to be missing.
    temp.Write("Regions/Regions.Cached", "#RegionStart#\r\n" + c.record + "#RegionEnd#\r\n");
    TMap map;
    map.LoadCachedRegions(temp.Root + "Regions");
    EXPECT_EQ(map.Count(), 1);  // the record is still used
    int critical = 0;
    for (const std::string& text : c.expected) {
      EXPECT_EQ(LinesWith({"[Critical", "TListRegionDefs.Create", text}), 1) << text;
      ++critical;
    }
    // A record without a readable UID can also fail the numbering check, which logs one more
    // critical line. It is added to the total here so that the count below can still be exact.
    const bool numbered = map.IsUIDSequenceValid();
    EXPECT_EQ(LinesWith({"[Critical"}), critical + (numbered ? 0 : 1));
  }
  // A display count far beyond the record's lines reads what there is and stops.
  ResetLogger();
  testing::TempFolder temp;
  temp.Write("Regions/Regions.Cached", "#RegionStart#\r\nUID = 0\r\n" + base +
                                           "x = 1\r\ny = 1\r\nxc = 1\r\nyc = 1\r\nDisplayNb = 2000000000\r\n"
                                           "Coo0 = 5|6|0\r\n#RegionEnd#\r\n");
  TMap map;
  map.LoadCachedRegions(temp.Root + "Regions");
  ASSERT_EQ(map.Count(), 1);
  EXPECT_EQ(Region(map, 0).DisplayCoos.Count(), 1);
  // The promised count is two billion, so going through all of it would flood the log and take
  // very long; the limit checks that the loader gives up soon after the points run out.
  EXPECT_LE(LinesWith({"Undefined Coordinate #"}), 20);
}

TEST_F(MapTest, CacheRecordBoundaries) {
  const auto regions = GridMap();
  // Each case below arranges these same three records differently and must load the same three
  // regions without an error.
  const std::string r0 = RecordText(regions[0]), r1 = RecordText(regions[1]), r2 = RecordText(regions[2]);
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      // Lines before the first start line belong to the first record.
      {"no first start line", r0 + "#RegionEnd#\r\n#RegionStart#\r\n" + r1 + "#RegionEnd#\r\n#RegionStart#\r\n" + r2 +
                                  "#RegionEnd#\r\n"},
      {"an unterminated last record", "#RegionStart#\r\n" + r0 + "#RegionEnd#\r\n#RegionStart#\r\n" + r1 +
                                          "#RegionEnd#\r\n#RegionStart#\r\n" + r2},
      {"a repeated end line and trailing blanks", "#RegionStart#\r\n" + r0 + "#RegionEnd#\r\n#RegionEnd#\r\n" +
                                                       "#RegionStart#\r\n" + r1 + "#RegionEnd#\r\n#RegionStart#\r\n" +
                                                       r2 + "#RegionEnd#\r\n\r\n  \r\n"},
      // A mark is found past blanks and control bytes on either side of it;
      // another line starting with '#' is a line of its record.
      {"marks among blanks", "  #RegionStart#\t\r\n" + r0 + "#Note\r\n \t#RegionEnd# \r\n#RegionStart#\r\n" + r1 +
                                 "\t#RegionEnd#\r\n#RegionStart#\r\n" + r2 + "#RegionEnd#  \r\n"},
      {"LF line ends", [&] {
         // A lambda called on the spot, as the text needs a loop and an initializer takes just an
         // expression. It removes every carriage return from the normal cache text.
         std::string text = CacheText({regions[0], regions[1], regions[2]});
         std::string lf;
         for (char ch : text)
           if (ch != '\r') lf += ch;
         return lf;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetLogger();
    testing::TempFolder temp;
    temp.Write("Regions/Regions.Cached", c.text);
    TMap map;
    map.LoadCachedRegions(temp.Root + "Regions");
    // The number of regions is asserted, because the lines after it read position 2.
    ASSERT_EQ(map.Count(), 3);
    EXPECT_EQ(Region(map, 2).Name, "Corlay");
    // Corlay is adjacent to 1 and 5. Region 5 is not in this table and the link is made all the
    // same: loading does not check that a link's target exists.
    EXPECT_EQ(Region(map, 2).Links.Count(), 2);
    EXPECT_EQ(LinesWith({"[Critical"}) + LinesWith({"[Error"}), 0);
  }
}

TEST_F(MapTest, AliasesAreReplacedInRegionFilesAndTheCacheAlike) {
  TFileParser::AddAlias("Marsh", "12");
  // This alias stands for all three fields of a point, so it must be replaced before the value is
  // split at its separators.
  TFileParser::AddAlias("FarCorner", "300|100|0");
  const std::string record = "UID = 0\r\nName = Fen\r\nTerrainType = $Marsh\r\nBitmap = F.png\r\nWinterBmp = F.png\r\n"
                             "x = 100\r\ny = 100\r\nxc = 200\r\nyc = 150\r\nDisplayNb = 0\r\n"
                             "Poly0 = 100|100|0\r\nPoly1 = $FarCorner\r\nPoly2 = 300|200|0\r\n";
  // The very same record goes into the single file and into the cache, so both readers have to
  // resolve the aliases alike.
  Temp.Write("Regions/0Fen.rgn", record);
  Temp.Write("Regions/Regions.Cached", "#RegionStart#\r\n" + record + "#RegionEnd#\r\n");
  TMap fromFiles, fromCache;
  fromFiles.LoadRegionFiles(Folder());
  fromCache.LoadCachedRegions(Folder());
  for (const TMap* map : {&fromFiles, &fromCache}) {
    ASSERT_EQ(map->Count(), 1);
    EXPECT_EQ(Region(*map, 0).TerrainType, 12);
    ASSERT_EQ(Region(*map, 0).Polygon.Count(), 3);
    EXPECT_EQ(Region(*map, 0).Polygon.Get(1).X, 300);
  }
  EXPECT_EQ(TableDifference(fromFiles, fromCache), "");
  EXPECT_EQ(LinesWith({"[Error"}) + LinesWith({"[Critical"}), 0);
}

TEST_F(MapTest, NumberedValuesAreReadFieldByFieldInWordMode) {
  // Leading and doubled separators are skipped, a decimal comma is read when
  // the field has no point, a bad field counts 0, missing fields too.
  Temp.Write("Doodads/Mill.dod", "UID = 0\r\nName = Mill\r\nz = 1\r\nImageID = Mill.png\r\n");
  // The doodad definitions come first, since the record below holds a doodad that refers to
  // definition 0.
  DoodadDefs = std::make_unique<TDoodadDefs>(Temp.Root + "Doodads");
  Temp.Write("Regions/Regions.Cached",
             "#RegionStart#\r\nUID = 0\r\nName = Odd\r\nBitmap = O.png\r\nWinterBmp = O.png\r\n"
             "x = 1\r\ny = 1\r\nxc = 1\r\nyc = 1\r\nDisplayNb = 0\r\n"
             "Poly0 = ||10|x|30\r\nPoly1 = 40\r\n"
             "Triangle0 = |1.5||2,5|3|4|5|6|7|8|9\r\nTriangle1 = 1|2\r\nTriangle2 = 1.5,5|a|-2.25\r\n"
             "Doodad0 = 0||5|7|99\r\n#RegionEnd#\r\n");
  TMap map;
  map.LoadCachedRegions(Folder());
  ASSERT_EQ(map.Count(), 1);
  const TRegionDef& odd = Region(map, 0);
  ASSERT_EQ(odd.Polygon.Count(), 2);
  // From "||10|x|30": the two leading separators are skipped, 10 is X, the letter counts as 0 for
  // Y, and 30 is Z.
  EXPECT_EQ(odd.Polygon.Get(0).X, 10);
  EXPECT_EQ(odd.Polygon.Get(0).Y, 0);
  EXPECT_EQ(odd.Polygon.Get(0).Z, 30);
  EXPECT_EQ(odd.Polygon.Get(1).X, 40);
  EXPECT_EQ(odd.Polygon.Get(1).Y, 0);
  ASSERT_EQ(odd.Triangles.Count(), 3);
  const auto& first = odd.Triangles.Get(0).Vertices;
  EXPECT_FLOAT_EQ(first[0].X, 1.5f);
  // The doubled separator before it adds no empty field, and "2,5" is read with a decimal comma.
  EXPECT_FLOAT_EQ(first[0].Y, 2.5f);
  EXPECT_FLOAT_EQ(first[0].Z, 3.0f);
  EXPECT_FLOAT_EQ(first[1].X, 4.0f);
  EXPECT_FLOAT_EQ(first[2].Z, 9.0f);
  const auto& second = odd.Triangles.Get(1).Vertices;
  EXPECT_FLOAT_EQ(second[0].Y, 2.0f);
  // "1|2" has two fields of nine, so the rest of the first vertex and the other two vertices are
  // 0.
  EXPECT_FLOAT_EQ(second[0].Z, 0.0f);
  EXPECT_FLOAT_EQ(second[2].Z, 0.0f);
  const auto& third = odd.Triangles.Get(2).Vertices;
  EXPECT_FLOAT_EQ(third[0].X, 0.0f);  // "1.5,5" is no number either way
  EXPECT_FLOAT_EQ(third[0].Y, 0.0f);
  EXPECT_FLOAT_EQ(third[0].Z, -2.25f);
  ASSERT_EQ(odd.Doodads.Count(), 1);
  // In "0||5|7|99" the doubled separator is one, which gives the definition 0 at 5|7; the fourth
  // number is not used.
  EXPECT_EQ(odd.Doodads.Get(0)->DefUID, 0);
  EXPECT_EQ(odd.Doodads.Get(0)->X, 5);
  EXPECT_EQ(odd.Doodads.Get(0)->Y, 7);
}

TEST_F(MapTest, AValueStartsPastTheBlanksEqualSignsAndTabsAfterItsKey) {
  // The separators vary in number and kind after each key: tabs, doubled equal signs, none at all
  // before the y value, and a tab between the key and its sign.
  Temp.Write("Regions/Regions.Cached",
             "#RegionStart#\r\nUID = 0\r\nName =\t= Far  Bay\r\nBitmap = =a=b\r\nWinterBmp = = \t\r\n"
             "x ==\t 5\r\ny=6\r\nxc\t=\t7\r\nyc = 8\r\nDisplayNb = 0\r\nKind =\r\n#RegionEnd#\r\n");
  TMap map;
  map.LoadCachedRegions(Folder());
  ASSERT_EQ(map.Count(), 1);
  const TRegionDef& def = Region(map, 0);
  // Blanks are dropped around the value, not within it: both blanks between the words stay.
  EXPECT_EQ(def.Name, "Far  Bay");
  // The leading equal signs belong to the separator, but the one after the first letter is part of
  // the value.
  EXPECT_EQ(def.Bitmap, "a=b");
  EXPECT_EQ(def.WinterBmp, "");  // given, though empty: not reverted to the bitmap
  EXPECT_EQ(def.X, 5);
  EXPECT_EQ(def.Y, 6);
  EXPECT_EQ(def.CenterX, 7);
  EXPECT_EQ(def.CenterY, 8);
  EXPECT_EQ(LinesWith({"reverting to standard bitmap"}), 0);
  // An empty value counts as given, so the integer reading is tried and reported, unlike a record
  // without the key.
  EXPECT_EQ(LinesWith({"Not an integer value for key", "Kind"}), 1);
}

TEST_F(MapTest, TriangleRealsAreTheNearestToTheirDecimals) {
  // Each vertex value is read as the general field reading reads it, plain
  // decimals and every other form alike: signs, a point with no digits on a
  // side, decimals no double holds exactly, long ones, exponents, blanks.
  const std::vector<std::string> values = {
      "318.0", "-2.25", "+7.5", "0.1", "-0.0", "0.3", "123456.789", "1.000000000000001", "9007199254740993",
      "12345678901234.5", "123456789012345.6", "0000000000000001.5", "5.", ".5", "-", "+-5", "1e3", " 4.5",
      "2,75", "1.5.5", "0.30000000000000004", "7"};
  std::string record = "#RegionStart#\r\nUID = 0\r\nName = Reals\r\nBitmap = R.png\r\nWinterBmp = R.png\r\n"
                       "x = 1\r\ny = 1\r\nxc = 1\r\nyc = 1\r\nDisplayNb = 0\r\n";
  // Nine values fill a triangle, rounded up: (22 + 8) / 9 = 3 triangles with 27 places. The last
  // five places take the first values again through the remainder below.
  const size_t triangles = (values.size() + 8) / 9;
  for (size_t t = 0; t < triangles; ++t) {
    record += "Triangle" + std::to_string(t) + " = ";
    for (size_t v = 0; v < 9; ++v) record += (v ? "|" : "") + values[(t * 9 + v) % values.size()];
    record += "\r\n";
  }
  Temp.Write("Regions/Regions.Cached", record + "#RegionEnd#\r\n");
  TMap map;
  map.LoadCachedRegions(Folder());
  ASSERT_EQ(map.Count(), 1);
  const TRegionDef& def = Region(map, 0);
  ASSERT_EQ(def.Triangles.Count(), static_cast<int32_t>(triangles));
  for (size_t t = 0; t < triangles; ++t) {
    const auto& vertices = def.Triangles.Get(static_cast<int32_t>(t)).Vertices;
    for (size_t v = 0; v < 9; ++v) {
      const std::string& text = values[(t * 9 + v) % values.size()];
      // Scaled as a double and narrowed to float once, at the end. Narrowing earlier could round
      // twice and end one step away from the stored value.
      const float expected =
          static_cast<float>(GetFloatField(text, 1) * sysMapCoordinatesCoeff / 100.0);
      // Nine numbers in a row are three vertices of X, Y, Z: v / 3 picks the vertex and v % 3 the
      // axis, so v = 5 is Z of vertex 1.
      const float read = v % 3 == 0 ? vertices[v / 3].X : v % 3 == 1 ? vertices[v / 3].Y : vertices[v / 3].Z;
      // The bytes are compared, not the values, because == takes 0.0 and -0.0 as equal and the
      // list holds "-0.0".
      EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text << " read " << read;
    }
  }
}

TEST_F(MapTest, IntegersAreReadAsTheGeneralReadingReadsThem) {
  // A point's fields and an integer key are read as TryParseInteger reads
  // them, plain digits and every other form alike: signs, leading zeros, the
  // limits and one past them, more digits than fit, blanks, letters (a
  // hexadecimal's "$" would name an alias in the cache). A field that is no integer counts 0; a key that is none keeps its default.
  sysMapCoordinatesCoeff = 100;
  // Numbers of nine and ten digits stand close together because nine digits always fit an int32_t
  // while ten may not: 2147483647 is the highest that does, and 2147483648 must be refused.
  const std::vector<std::string> values = {
      "0", "-0", "7", "-7", "000000009", "0000000012", "123456789", "-123456789", "999999999", "-999999999",
      "1234567890", "2147483647", "-2147483648", "2147483648", "-2147483649", "99999999999", "+5", "+-5", "-",
      "--5", " 5", "5 ", "\v5", "5\v", "1a", "a1", "1.0", "5-"};
  std::string text;
  // One record per value, numbered in sequence. The value stands in the middle of the point, where
  // blanks around it remain part of the field, and at the end of the Kind line, where they are
  // trimmed. The fourth field must be ignored.
  for (size_t i = 0; i < values.size(); ++i)
    text += "#RegionStart#\r\nUID = " + std::to_string(i) + "\r\nName = N\r\nBitmap = B.png\r\nWinterBmp = B.png\r\n"
            "x = 1\r\ny = 1\r\nxc = 1\r\nyc = 1\r\nDisplayNb = 0\r\nKind = " + values[i] + "\r\nPoly0 = 3|" +
            values[i] + "|" + values[i] + "|4\r\n#RegionEnd#\r\n";
  Temp.Write("Regions/Regions.Cached", text);
  TMap map;
  map.LoadCachedRegions(Folder());
  ASSERT_EQ(map.Count(), static_cast<int32_t>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string& value = values[i];
    int32_t field = 0;
    // A failed reading counts as 0 whatever the call has left in the variable.
    if (!TryParseInteger(value, field)) field = 0;
    int32_t key = 0;
    // The key's value is trimmed first, unlike the point's field above, so " 5" and "5 " are
    // judged here without their blanks.
    if (!TryParseInteger(TrimmedView(value), key)) key = 0;
    const TRegionDef& def = Region(map, static_cast<int32_t>(i));
    ASSERT_EQ(def.Polygon.Count(), 1) << value;
    EXPECT_EQ(def.Polygon.Get(0).X, 3) << value;
    EXPECT_EQ(def.Polygon.Get(0).Y, field) << value;
    EXPECT_EQ(def.Polygon.Get(0).Z, field) << value;
    EXPECT_EQ(def.Kind, key) << value;
  }
}

TEST_F(MapTest, DisplayPointsAreSplitAtAmpersandsAcrossTheirValues) {
  // A value may hold several points; runs of '&' count as one; an empty or a
  // missing value adds none; the points follow the values' order.
  Temp.Write("Regions/Regions.Cached",
             "#RegionStart#\r\nUID = 0\r\nName = Amp\r\nBitmap = A.png\r\nWinterBmp = A.png\r\n"
             "x = 1\r\ny = 1\r\nxc = 1\r\nyc = 1\r\nDisplayNb = 5\r\n"
             "Coo0 = &1|2|3&&4|5|6&\r\nCoo1 =\r\nCoo3 = ||7|x|9\r\nCoo4 = 10\r\n#RegionEnd#\r\n");
  TMap map;
  map.LoadCachedRegions(Folder());
  ASSERT_EQ(map.Count(), 1);
  const TListCoo& points = Region(map, 0).DisplayCoos;
  // DisplayNb counts the values, not the points: the five announced values give 2 + 0 + 0 + 1 + 1
  // points.
  ASSERT_EQ(points.Count(), 4);
  const std::array<std::array<int32_t, 3>, 4> expected = {{{1, 2, 3}, {4, 5, 6}, {7, 0, 9}, {10, 0, 0}}};
  for (int32_t i = 0; i < points.Count(); ++i) {
    EXPECT_EQ(points.Get(i).X, expected[static_cast<size_t>(i)][0]) << i;
    EXPECT_EQ(points.Get(i).Y, expected[static_cast<size_t>(i)][1]) << i;
    EXPECT_EQ(points.Get(i).Z, expected[static_cast<size_t>(i)][2]) << i;
  }
  // The missing value is reported, and the reading goes on to Coo3 and Coo4.
  EXPECT_EQ(LinesWith({"Undefined Coordinate # 2 into file"}), 1);
}

TEST_F(MapTest, LogLinesNameTheRecordOrTheFile) {
  // Complete except for yc, whose absence makes the critical line whose ending this test is about.
  const std::string broken = "UID = 0\r\nName = Broken\r\nBitmap = B.png\r\nWinterBmp = B.png\r\nx = 1\r\ny = 1\r\n"
                             "xc = 1\r\nDisplayNb = 0\r\n";
  // The two forms go to folders of their own, so that the path in the file's log line is plain to
  // check.
  Temp.Write("Cached/Regions.Cached", "#RegionStart#\r\n" + broken + "#RegionEnd#\r\n");
  Temp.Write("Files/0Broken.rgn", broken);
  TMap fromCache, fromFiles;
  fromCache.LoadCachedRegions(Folder("Cached"));
  // A cache record is named by its text, its lines joined by blanks.
  EXPECT_EQ(LinesWith({"[Critical", "Failed to retrieve key yc in file UID = 0 Name = Broken Bitmap = B.png"}), 1);
  fromFiles.LoadRegionFiles(Folder("Files"));
  EXPECT_EQ(LinesWith({"[Critical", "Failed to retrieve key yc in file", Folder("Files") + "\\0Broken.rgn"}), 1);

  // The text is cut to 255 characters.
  ResetLogger();
  testing::TempFolder temp;
  // The long note stands last in the record, so the cut falls inside it and the keys before it are
  // unaffected.
  temp.Write("Regions/Regions.Cached", "#RegionStart#\r\n" + broken + "Note = " + std::string(300, 'n') +
                                           "\r\n#RegionEnd#\r\n");
  TMap longRecord;
  longRecord.LoadCachedRegions(temp.Root + "Regions");
  const std::string joined = "UID = 0 Name = Broken Bitmap = B.png WinterBmp = B.png x = 1 y = 1 xc = 1 DisplayNb = 0 Note = ";
  // The joined part has 95 characters, so 160 of the 300 letters remain before the cut at 255.
  const std::string context = (joined + std::string(300, 'n')).substr(0, 255);
  EXPECT_EQ(testing::CountLogLines("Failed to retrieve key yc in file " + context), 1);
  // One more letter must not be found, or the text would have been cut later than at 255.
  EXPECT_EQ(testing::CountLogLines(context + "n"), 0);
}

TEST_F(MapTest, DisplayNameComesFromTheRegionAlias) {
  // The alias is RegionName followed by the region's UID, so it concerns region 1 alone. Region 0
  // has none and keeps the name of its record.
  TFileParser::AddAlias("RegionName1", "Brume-sur-Mer");
  const auto regions = GridMap();
  WriteRegionFiles(Temp, "Regions", {regions[0], regions[1]});
  TMap map;
  map.LoadRegionFiles(Folder());
  EXPECT_EQ(Region(map, 0).Name, "Ardenfield");
  EXPECT_EQ(Region(map, 1).Name, "Brume-sur-Mer");
  // The file name stays as the record has it, so the displayed name can change without losing the
  // link to the file.
  EXPECT_EQ(Region(map, 1).FileName, "Brume");
}

// ---- Points ----

TEST_F(MapTest, RegionAtPoint) {
  std::vector<RegionSpec> regions = GridMap();
  // Region 6: a triangle over the corner of region 4 whose box reaches further than its outline.
  regions.push_back({6, "Wedge", 0, {{150, 150}, {250, 150}, {150, 250}}, {}, {}});
  Temp.Write("Regions/Regions.Cached", CacheText(regions));
  TMap map;
  map.LoadCachedRegions(Folder());
  ASSERT_EQ(map.Count(), 7);
  struct Case {
    int x, y, region;
  };
  const Case cases[] = {
      {50, 50, 0},     {250, 150, 5},   {150, 50, 1},
      {0, 0, 0},                        // the corner of smallest x and y is inside
      {100, 50, 1},                     // a shared edge belongs to the region starting there
      {300, 50, -1},   {50, 200, -1},   // the edges of largest x or y are outside
      {-1, 50, -1},    {50, 1000, -1},  {-100000, -100000, -1},
      {160, 160, 4},                    // inside 4 and the wedge: the lower index
      {240, 190, 5},                    // in the wedge's box, not in the wedge
      {240, 240, -1},                   // in the wedge's box only
      {160, 220, 6},                    // the wedge past region 4
  };
  for (const Case& c : cases) EXPECT_EQ(map.GetRegionAtPoint(c.x, c.y), c.region) << c.x << "," << c.y;
}

TEST_F(MapTest, RegionAtPointAgreesWithAScanOfEveryRegion) {
  // Jittered cells of varying size on a 12 x 9 grid, with a few regions overlapping the others.
  std::mt19937 random(20260102);
  std::vector<RegionSpec> regions;
  const int cols = 12, rows = 9, size = 100;
  // Moves a coordinate by -20 to 20. The seed is fixed and the standard defines the generator's
  // sequence, so each run builds the same map.
  auto jitter = [&](int v) { return v + static_cast<int>(random() % 41) - 20; };
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col) {
      const int x = col * size, y = row * size;
      // Every cell draws its own corners, so neighbours do not share edges: some overlap and
      // others leave gaps, which is where a lookup could choose wrongly.
      regions.push_back({row * cols + col, "Cell", 0,
                         {{jitter(x), jitter(y)}, {jitter(x + size), jitter(y)}, {jitter(x + size), jitter(y + size)},
                          {jitter(x), jitter(y + size)}},
                         {}, {}});
    }
  for (int i = 0; i < 4; ++i) {
    const int x = static_cast<int>(random() % 1000), y = static_cast<int>(random() % 700);
    // The UIDs go on from the last cell, which keeps the numbering whole. Their higher positions
    // mean that a cell below them wins wherever both hold the point.
    regions.push_back({static_cast<int>(regions.size()), "Big", 0, {{x, y}, {x + 300, y + 40}, {x + 80, y + 260}}, {}, {}});
  }
  Temp.Write("Regions/Regions.Cached", CacheText(regions));
  TMap map;
  map.LoadCachedRegions(Folder());
  ASSERT_EQ(map.Count(), static_cast<int32_t>(regions.size()));
  // The plain answer to compare with: regions in ascending order, the first that holds the point,
  // or -1. It uses no index over the map, so it stays correct however the lookup is sped up.
  auto scan = [&](int x, int y) {
    for (int32_t i = 0; i < map.Count(); ++i) {
      const TRegionDef& def = Region(map, i);
      if (x < def.PolyMinX || x > def.PolyMaxX || y < def.PolyMinY || y > def.PolyMaxY) continue;
      // An outline of fewer than three points holds nothing. PointInPolygon is handed the index of
      // the last point, not the number of points.
      if (def.PolygonPoints.size() > 2 &&
          PointInPolygon(def.PolygonPoints, static_cast<int32_t>(def.PolygonPoints.size()) - 1, TPoint{x, y}))
        return i;
    }
    return -1;
  };
  int inside = 0;
  // Starts and ends 30 outside the grid to cover points beyond the map. The step 7 shares no
  // factor with the cell size 100, so the points fall at changing places within the cells.
  for (int y = -30; y <= rows * size + 30; y += 7)
    for (int x = -30; x <= cols * size + 30; x += 7) {
      const int expected = scan(x, y);
      ASSERT_EQ(map.GetRegionAtPoint(x, y), expected) << x << "," << y;
      inside += expected >= 0;
    }
  // Both sides answering -1 everywhere would agree too, so enough of the roughly 25000 points must
  // lie in a region.
  EXPECT_GT(inside, 1000);
}

// ---- Sea lanes ----

TEST_F(MapTest, SeaLanes) {
  Temp.Write("Regions/Regions.Cached", CacheText(GridMap()));
  Temp.Write("GameData/Map.ini",
             "// lanes\r\n"
             "{Tlk_Lanes}\r\n0\r\nNorth Route\r\n50|50|0|150|50|0|250|150|0|\r\n{/Tlk_Lanes}\r\n"
             "{Tlk_Lanes}\r\n1\r\nToo Long\r\n10|10|0|\r\nextra line\r\n{/Tlk_Lanes}\r\n"
             "{Tlk_Lanes}\r\n0\r\nNo Points\r\n\r\n{/Tlk_Lanes}\r\n"
             "{tlk_lanes}\r\n1\r\n Off The Map \r\n250|150|0|900|900|0|7|\r\n{/TLK_LANES}\r\n");
  // This constructor loads the regions and then the lanes, whose Map.ini it finds through the game
  // data folder set by the fixture.
  TMap map(Folder());
  ASSERT_EQ(map.Count(), 6);
  // Two of the four blocks are kept. The one with a line too many is left out, and so is the one
  // without points, which is reported. The last block shows that the tags match in any case and
  // that the name is trimmed.
  ASSERT_EQ(map.Lanes.Count(), 2);
  EXPECT_EQ(map.LaneTypes.WriteToStr(), "0|1|");
  EXPECT_EQ(map.LaneNames, (std::vector<std::string>{"North Route", "Off The Map"}));
  EXPECT_EQ(map.Lanes.Get(0).Count(), 3);
  EXPECT_EQ(map.Lanes.Get(1).Count(), 2);  // the incomplete last triple is dropped
  EXPECT_EQ(LinesWith({"[Error", "TMap.LoadFromFile", "While reading Tlk lane", "No Points", "no coordinate were found."}),
            1);
  EXPECT_EQ(map.LaneOrigins.Count(), 0);  // computed when first asked for
  EXPECT_EQ(map.GetSeaLaneOrigin(0), 0);
  // The ends are the regions at the first and last points: 50|50 lies in region 0 and 250|150 in
  // region 5.
  EXPECT_EQ(map.GetSeaLaneDestination(0), 5);
  EXPECT_EQ(map.GetSeaLaneOrigin(1), 5);
  // 900|900 is outside every region. The stray 7 after it was dropped, so it is still the last
  // point of the lane.
  EXPECT_EQ(map.GetSeaLaneDestination(1), -1);
  EXPECT_EQ(map.LaneOrigins.Count(), 2);
  // One past the last lane and one below the first. The answer is the same -1 as for a lane that
  // ends off the map, so only the critical line tells them apart.
  for (int32_t lane : {2, -1}) {
    ResetLogger();
    EXPECT_EQ(map.GetSeaLaneOrigin(lane), -1);
    EXPECT_EQ(LinesWith({"[Critical", "TMap.GetSeaLaneOrigin", "Index out of range: " + std::to_string(lane)}), 1);
    EXPECT_EQ(map.GetSeaLaneDestination(lane), -1);
    EXPECT_EQ(LinesWith({"[Critical", "TMap.GetSeaLaneDestination", "Index out of range: " + std::to_string(lane)}), 1);
  }
  // Reading the lanes again starts every lane list again.
  map.LoadFromFile(Temp.Root + "GameData\\Map.ini");
  // Still two and not four: the second reading replaces the lanes and does not append to them.
  EXPECT_EQ(map.Lanes.Count(), 2);
  EXPECT_EQ(map.LaneNames.size(), 2u);
  ResetLogger();
  map.LoadFromFile(Temp.Root + "GameData\\Nowhere.ini");
  EXPECT_EQ(LinesWith({"[Error", "TMap.LoadFromFile", "File not found:", "Nowhere.ini"}), 1);
  // A file that is not found leaves the lanes read before as they were.
  EXPECT_EQ(map.Lanes.Count(), 2);
}

TEST_F(MapTest, LanePointsAreScaled) {
  sysMapCoordinatesCoeff = 50;
  Temp.Write("GameData/Map.ini", "{Tlk_Lanes}\r\n0\r\nHalf\r\n101|103|5|\r\n{/Tlk_Lanes}\r\n");
  TMap map;
  map.LoadFromFile(Temp.Root + "GameData\\Map.ini");
  ASSERT_EQ(map.Lanes.Count(), 1);
  EXPECT_EQ(map.Lanes.Get(0).Get(0).X, 50);
  EXPECT_EQ(map.Lanes.Get(0).Get(0).Y, 52);
  // Z is scaled and rounded like the others: 5 x 50 / 100 = 2.5, so 2.
  EXPECT_EQ(map.Lanes.Get(0).Get(0).Z, 2);
}

// ---- Terrain ----

TEST_F(MapTest, CurrentTerrain) {
  struct Case {
    std::vector<int32_t> dyn;
    int32_t expected;
  };
  // An entry of -1 changes nothing, and with no other entry the defined terrain 7 stays; with 3
  // followed by 5 the answer is 5.
  const Case cases[] = {{{3, -1}, 3}, {{3, 5}, 5}, {{-1, -1}, 7}, {{}, 7}, {{-1, 4, -1}, 4}};
  for (const Case& c : cases) EXPECT_EQ(ResolveTerrainType(7, c.dyn), c.expected);
  // Without a game the defined terrain is the current one, quietly.
  TRegionDef def;
  def.SetTerrainType(12);
  EXPECT_EQ(def.GetTerrainType(), 12);
  EXPECT_EQ(LinesWith({"[Error"}), 0);
}

// ---- Live reload of the display points ----

TEST_F(MapTest, ReloadDisplayCoosReadsTheRegionFileAgain) {
  const auto regions = GridMap();
  WriteRegionFiles(Temp, "Regions", regions);
  TMap map;
  map.LoadRegionFiles(Folder());
  TRegionDef& brume = *map.Get(1);
  ASSERT_EQ(brume.DisplayCoos.Count(), 2);
  RegionSpec edited = regions[1];
  // At the end of the record these lines lose to the DisplayNb and Coo lines that RecordText
  // writes itself; the copy put in front of the text below is what takes effect.
  edited.extra = {"DisplayNb = 3", "Coo0 = 1|2|0", "Coo1 = 3|4|0", "Coo2 = 5|6|0"};
  std::string text = RecordText(edited);
  // The edited keys come first, so that they win over the record's own.
  text = "DisplayNb = 3\r\nCoo0 = 1|2|0\r\nCoo1 = 3|4|0\r\nCoo2 = 5|6|0\r\n" + text;
  Temp.Write("Regions/1Brume.rgn", text);
  brume.ReloadDisplayCoos();
  ASSERT_EQ(brume.DisplayCoos.Count(), 3);
  EXPECT_EQ(brume.DisplayCoos.Get(2).X, 5);
  EXPECT_EQ(brume.DisplayCoos.Get(2).Y, 6);
  EXPECT_EQ(Temp.Read("Regions/1Brume.rgn"), text);  // written back as it was
  // A region without its file keeps its points.
  TRegionDef& esk = *map.Get(4);
  // With the file gone the reload has nothing to read, and it must not empty the list before it
  // knows that.
  std::filesystem::remove(Temp.NativeRoot + "/Regions/4Esk.rgn");
  esk.ReloadDisplayCoos();
  EXPECT_EQ(esk.DisplayCoos.Count(), 2);
}

TEST_F(MapTest, ReloadDisplayCoosStaysInTheRegionsFolder) {
  const auto regions = GridMap();
  WriteRegionFiles(Temp, "Regions", regions);
  TMap map;
  map.LoadRegionFiles(Folder());
  TRegionDef& def = *map.Get(0);
  // A name that would climb out of the regions folder names one plain file inside it instead.
  def.Name = "\\..\\..\\Outside";
  const std::string outside = "DisplayNb = 1\r\nCoo0 = 9|9|9\r\n";
  // Both spellings lie one level above the regions folder, with and without the UID in front, to
  // catch either way of building the path.
  Temp.Write("Outside.rgn", outside);
  Temp.Write("0Outside.rgn", outside);
  def.ReloadDisplayCoos();
  // The outside files hold a single point, so a count of 2 shows that neither was read.
  EXPECT_EQ(def.DisplayCoos.Count(), 2);
  EXPECT_EQ(Temp.Read("Outside.rgn"), outside);
  // Any other entry here would mean that the reload had written a file above the regions folder.
  for (const auto& entry : std::filesystem::directory_iterator(Temp.NativeRoot))
    EXPECT_TRUE(entry.path().filename() == "Regions" || entry.path().filename() == "Outside.rgn" ||
                entry.path().filename() == "0Outside.rgn")
        << entry.path();
}

// ---- The demo map ----

TEST_F(MapTest, DemoMapLoadsTheSameFromFilesAndCache) {
  const std::string mod = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\";
  const std::string regions = mod + "GameData\\Regions";
  // Loaded before any map, so that the doodads of all three tables resolve against the same
  // definitions and their Def addresses can be compared.
  DoodadDefs = std::make_unique<TDoodadDefs>(mod + "GameData\\Doodads");
  GameDataFolder = mod + "GameData";
  TMap fromFiles, fromCache;
  fromFiles.LoadRegionFiles(regions);
  fromCache.LoadCachedRegions(regions);
  // Two empty tables would also compare equal, so the demo map must have really been found.
  EXPECT_GT(fromFiles.Count(), 20);
  EXPECT_TRUE(fromFiles.IsUIDSequenceValid());
  EXPECT_EQ(TableDifference(fromFiles, fromCache), "");
  TMap full(regions);
  EXPECT_GT(full.Lanes.Count(), 0);
  for (int32_t lane = 0; lane < full.Lanes.Count(); ++lane) {
    // Both ends of every lane must lie in a region; -1 would mean a lane that starts or ends off
    // the map.
    EXPECT_GE(full.GetSeaLaneOrigin(lane), 0) << lane;
    EXPECT_GE(full.GetSeaLaneDestination(lane), 0) << lane;
  }
  // Every region's centre lies in its own outline, and every link is returned.
  for (int32_t uid = 0; uid < full.Count(); ++uid) {
    const TRegionDef& def = *full.Get(uid);
    // The lookup answers with the lowest index that holds the point, so this also fails when an
    // earlier region covers the centre of a later one.
    EXPECT_EQ(full.GetRegionAtPoint(def.CenterX, def.CenterY), uid) << def.Name;
    for (const auto& link : def.Links) {
      // TMap::Get is used here on purpose: it answers null for a link to a region that does not
      // exist, and logs a critical line that the last check would count.
      const TRegionDef* other = full.Get(link->RegionUID);
      ASSERT_NE(other, nullptr) << def.Name;
      EXPECT_NE(other->Links.FindLink(uid), nullptr) << def.Name << " -> " << other->Name;
    }
  }
  EXPECT_EQ(LinesWith({"[Error"}), 0);
  EXPECT_EQ(LinesWith({"[Critical"}), 0);
}

}  // namespace
}  // namespace tolk
