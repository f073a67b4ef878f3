// Tests of the region table's queries: terrain, adjacency by land and water, crossings, distances, link steps, editor aids.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "definitions/doodads.h"
#include "definitions/terrains.h"
#include "map/areas.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "settings/startup_configuration.h"
#include "support/test_services.h"

namespace tolk {
namespace {

constexpr int32_t Blocked = ImpassableMoveCost;
constexpr int32_t FootMover = 2, OceanMover = 7, AllWaterMover = 9;

int RegionTableLinesWith(std::initializer_list<std::string_view> texts) { return testing::CountLogLinesWith(texts); }

std::vector<int32_t> Values(const TIntList& list) { return std::vector<int32_t>(list.begin(), list.end()); }

// Terrains 0..34: land passable to foot and closed to ships, except the ones the tests name.
void MakeTerrains() {
  TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-terrains-folder"));
  for (int32_t uid = 0; uid <= 34; ++uid) {
    auto terrain = std::make_unique<TTerrainDef>();
    terrain->UID = uid;
    terrain->Name = "Terrain" + std::to_string(uid);
    for (auto& weather : terrain->MoveCosts) {
      weather.fill(1);
      weather[OceanMover] = Blocked;
      weather[AllWaterMover] = Blocked;
    }
    auto water = [&](int32_t kind, bool ocean) {
      terrain->Kind = kind;
      for (auto& weather : terrain->MoveCosts) {
        weather.fill(Blocked);
        weather[AllWaterMover] = 1;
        weather[OceanMover] = ocean ? 1 : Blocked;
      }
    };
    switch (uid) {
      case 1: water(1, true); break;                  // ocean
      case 2: water(1, true); break;                  // northern sea
      case 3: water(2, false); break;                 // frozen river water
      case 4: water(2, false); break;                 // river water
      case 13:                                        // coastal waters, frozen over in weather 3
        water(1, true);
        terrain->MoveCosts[3].fill(Blocked);
        break;
      case 21:  // a strait: ships pass, feet do not
        terrain->IsCrossing = true;
        for (auto& weather : terrain->MoveCosts) {
          weather[FootMover] = Blocked;
          weather[OceanMover] = 1;
          weather[AllWaterMover] = 1;
        }
        break;
      case 26:  // a mountain pass: feet pass slowly, ships never
        terrain->IsCrossing = true;
        for (auto& weather : terrain->MoveCosts) weather[FootMover] = 4;
        break;
      default: break;
    }
    terrain->HideBonus = {10, 11, 12, 13, 14 + uid};
    TerrainDefs->TUIDObjectList::Add(std::move(terrain));
  }
}

struct Link {
  int32_t to, crossing;
};

struct RegionRow {
  int32_t uid, terrain;
  const char* name;
  int32_t cx, cy;
  std::vector<Link> links;
};

// A small coast: land (0, 1, 3, 5, 7, 8), a bay (2), open sea (4), a frozen
// river mouth (6); a strait from 0 to the isle 3, a pass from 0 to 5, a
// ferry (not a crossing terrain) from 1 to 0.
const std::vector<RegionRow>& CoastRows() {
  static const std::vector<RegionRow> rows = {
      {0, 0, "Ardenfield", 0, 0, {{1, -1}, {2, -1}, {3, 21}, {5, 26}}},
      {1, 0, "Brume", 300, 0, {{0, 22}, {2, -1}, {4, -1}}},
      {2, 13, "Bay of Vaux", 150, 200, {{0, -1}, {1, -1}, {4, -1}, {6, -1}}},
      {3, 0, "Isle Belle", 0, 400, {{0, 21}}},
      {4, 1, "Open Sea", 450, 300, {{1, -1}, {2, -1}, {6, 26}}},
      {5, 9, "Hautepass", -300, 0, {{0, 26}, {9, 99}}},
      {6, 3, "Frozen Mouth", 300, 400, {{2, -1}, {4, 26}}},
      {7, 17, "Riverbank", 1000, 1000, {{8, -1}}},
      {8, 0, "\xC9lan", 1100, 1000, {{7, -1}}},
      {9, 0, "Bramble", -300, 200, {{5, -1}}},
  };
  return rows;
}

void AddRegion(TMap& map, const RegionRow& row) {
  auto def = std::make_unique<TRegionDef>();
  def->UID = row.uid;
  def->Name = row.name;
  def->TerrainType = row.terrain;
  def->CenterX = row.cx;
  def->CenterY = row.cy;
  for (const Link& link : row.links) def->Links.AddLink(link.to)->JumpLink = link.crossing;
  def->TransLinks.Add(7, 40 + row.uid);
  map.Add(std::move(def));
}

class RegionTableTest : public ::testing::Test {
 protected:
  RegionTableTest() {
    TFileParser::Reset();
    ResetSettingsToDefaults();
    MakeTerrains();
    for (const RegionRow& row : CoastRows()) AddRegion(Table, row);
    // The empty terrain folder's lines are not what these tests look at.
    ResetLogger();
    Services.Termination.Requests = 0;
    Services.Dialogs.Messages.clear();
  }
  ~RegionTableTest() override {
    ResetRegionDefs();
    ResetAreasAndTheaters();
    ResetTerrainDefs();
    ResetGlobalPaths();
    ResetSettingsToDefaults();
    TFileParser::Reset();
  }

  testing::ServiceScope Services;
  testing::TempFolder Temp;
  TRegionDefs Table;
};

// ---- Terrain ----

TEST_F(RegionTableTest, TerrainTests) {
  struct Case {
    int32_t region;
    bool land, river, ocean, closedClear, closedFrozen, openClear;
  };
  const Case cases[] = {
      {0, true, false, false, true, true, false},    // land
      {2, false, false, false, false, true, true},   // coastal water, frozen in weather 3
      {4, false, false, true, false, false, true},   // ocean
      {6, false, false, false, false, false, true},  // river water
      {7, true, true, false, true, true, false},     // river land
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region);
    EXPECT_EQ(Table.IsLandRegion(c.region), c.land);
    EXPECT_EQ(Table.IsWaterRegion(c.region), !c.land);
    EXPECT_EQ(Table.IsRiverRegion(c.region), c.river);
    EXPECT_EQ(Table.IsOceanRegion(c.region), c.ocean);
    EXPECT_EQ(Table.IsClosedToShips(c.region, 0), c.closedClear);
    EXPECT_EQ(Table.IsClosedToShips(c.region, 3), c.closedFrozen);
    EXPECT_EQ(Table.IsOpenWater(c.region, 0), c.openClear);
  }
  EXPECT_EQ(Table.GetTerrainName(4), "Terrain1");
  EXPECT_EQ(Table.GetTerrainDef(2)->UID, 13);
  EXPECT_EQ(Table.GetTerrainTableValue(7, 4), 14 + 17);
  EXPECT_EQ(Table.GetTerrainTableValue(0, 1), 11);
  EXPECT_EQ(RegionTableLinesWith({"[Error"}) + RegionTableLinesWith({"[Critical"}), 0);
  // River land by terrain number, whether the terrain table knows it or not.
  for (int32_t terrain : {17, 18, 51, 52, 53}) {
    Table.Get(9)->SetTerrainType(terrain);
    EXPECT_TRUE(Table.IsRiverRegion(9)) << terrain;
  }
  Table.Get(9)->SetTerrainType(2);
  EXPECT_TRUE(Table.IsOceanRegion(9));
  // A region whose terrain the table lacks is neither land nor open to ships.
  Table.Get(9)->SetTerrainType(40);
  EXPECT_FALSE(Table.IsLandRegion(9));
  EXPECT_FALSE(Table.IsWaterRegion(9));
  EXPECT_TRUE(Table.IsClosedToShips(9, 0));
  EXPECT_FALSE(Table.IsOpenWater(9, 0));
}

TEST_F(RegionTableTest, TerrainColours) {
  // Give every colour setting its own value so that a mix-up shows.
  TColour* settings[] = {&colOcean,  &colOceanFrz, &colRiverFrz, &colRiver,    &colPrairie, &colForest,
                         &colWood,   &colWilderness, &colMountain, &colDesert, &colImpMount, &colMarsh,
                         &colCoastal, &colHill,    &colWoodHill,  &colSwamp,   &colSteppes, &colAlpine,
                         &colBocage, &colMoor,    &colPlain};
  for (size_t i = 0; i < std::size(settings); ++i) *settings[i] = PackColor(static_cast<int32_t>(i) + 1, 2, 3, 200);
  struct Case {
    int32_t terrain;
    const TColour* colour;
  };
  const Case cases[] = {{1, &colOcean},       {2, &colOceanFrz}, {3, &colRiverFrz}, {4, &colRiver},
                        {5, &colPrairie},     {6, &colForest},   {7, &colWood},     {8, &colWilderness},
                        {9, &colMountain},    {10, &colDesert},  {11, &colImpMount}, {12, &colMarsh},
                        {13, &colCoastal},    {14, &colHill},    {15, &colWoodHill}, {16, &colSwamp},
                        {17, &colPlain},      {18, &colPlain},   {29, &colSteppes}, {30, &colAlpine},
                        {31, &colBocage},     {32, &colMoor},    {0, &colPlain},    {23, &colPlain},
                        {40, &colPlain}};
  TRegionDef& region = *Table.Get(9);
  for (const Case& c : cases) {
    region.SetTerrainType(c.terrain);
    EXPECT_EQ(Table.GetTerrainColor(9, false), *c.colour) << c.terrain;
    EXPECT_EQ(Table.GetTerrainColor(9, true), CapAlpha(*c.colour, 90)) << c.terrain;
  }
  colOcean = PackColor(1, 2, 3, 40);
  EXPECT_EQ(Table.GetTerrainColor(4, true), colOcean);  // an alpha below the cap stays
}

// ---- Adjacency and crossings ----

TEST_F(RegionTableTest, LinksAndCrossings) {
  struct Case {
    int32_t a, b;
    bool linked, linkedNo21, linkedNo26;
    int32_t crossing;
  };
  const Case cases[] = {
      {0, 1, true, true, true, -1},   {0, 3, true, false, true, 21}, {0, 5, true, true, false, 26},
      {1, 0, true, true, true, -1},   // a ferry is no crossing terrain
      {0, 4, false, false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " -> " + std::to_string(c.b));
    EXPECT_EQ(Table.RegionAreLinked(c.a, c.b, false, false), c.linked);
    EXPECT_EQ(Table.RegionAreLinked(c.a, c.b, true, false), c.linkedNo21);
    EXPECT_EQ(Table.RegionAreLinked(c.a, c.b, false, true), c.linkedNo26);
    EXPECT_EQ(Table.GetCrossingUID(c.a, c.b), c.crossing);
  }
  EXPECT_EQ(RegionTableLinesWith({"[Error"}) + RegionTableLinesWith({"[Critical"}), 0);

  EXPECT_FALSE(Table.RegionAreLinked(-1, 2, false, false));
  EXPECT_EQ(RegionTableLinesWith({"[Critical", "TRegionDefs.RegionAreLinked", "Undefined regions: start -1 end: 2"}), 1);
  EXPECT_EQ(Table.GetCrossing(3, -1), nullptr);
  EXPECT_EQ(RegionTableLinesWith({"[Critical", "TRegionDefs.GetCrossing", "Undefined regions: start 3 end: -1"}), 1);
  EXPECT_EQ(Table.GetCrossing(5, 9), nullptr);
  EXPECT_EQ(RegionTableLinesWith({"[Critical", "TRegionDefs.GetCrossing", "Undefined terrain type 99 between regions 5 and 9",
                       "please check the region files for erroneous terrain type"}),
            1);
  // The terrain table need not be numbered without gaps: crossing 26 is found among fewer terrains.
  for (int i = 0; i < 12; ++i) TerrainDefs->Delete(5);
  ASSERT_LT(TerrainDefs->Count(), 26);
  ResetLogger();
  EXPECT_EQ(Table.GetCrossingUID(0, 5), 26);
  EXPECT_EQ(RegionTableLinesWith({"[Critical"}), 0);
}

TEST_F(RegionTableTest, CommonRegions) {
  TIntList out;
  out.Add(99);
  Table.GetCommonRegion(0, 1, out);
  EXPECT_EQ(Values(out), (std::vector<int32_t>{2}));
  Table.GetCommonRegion(2, 6, out);
  EXPECT_EQ(Values(out), (std::vector<int32_t>{4}));
  // A region B lists twice counts twice.
  Table.Get(1)->Links.AddLink(2);
  Table.GetCommonRegion(0, 1, out);
  EXPECT_EQ(Values(out), (std::vector<int32_t>{2, 2}));
  Table.GetCommonRegion(0, 42, out);
  EXPECT_EQ(out.Count(), 0);
  EXPECT_EQ(RegionTableLinesWith({"[Critical", "TRegionDefs.GetCommonRegion", "Unknown region 42"}), 1);
}

TEST_F(RegionTableTest, AdjacentLand) {
  TIntList out;
  out.Add(99);
  Table.GetAdjLandRegionsList(0, out, false);
  EXPECT_EQ(Values(out), (std::vector<int32_t>{1, 5}));  // the strait to 3 is closed to feet
  Table.GetAdjLandRegionsList(0, out, true);
  EXPECT_EQ(Values(out), (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(Table.CountAdjLandRegions(0, false), 2);
  EXPECT_EQ(Table.CountAdjLandRegions(2, false), 2);
  EXPECT_EQ(Table.CountAdjLandRegions(6, true), 0);
}

// Opened for a walk, the table answers each region's land neighbours (crossings ignored) from kept lists: the same
// regions in the same order as the full look-up, after a terrain or a link has changed since the lists were made.
// A map whose look-ups would write a line is refused, and its questions are asked in full.
TEST_F(RegionTableTest, KeptLandNeighboursFollowTheMap) {
  struct Case {
    const char* name;
    void (*change)(TRegionDefs&);
    bool opens;
  };
  const Case cases[] = {
      {"as loaded", [](TRegionDefs&) {}, true},
      {"Brume turned to sea", [](TRegionDefs& t) { t.Get(1)->SetTerrainType(1); }, true},
      {"the open sea turned to land", [](TRegionDefs& t) { t.Get(4)->SetTerrainType(0); }, true},
      {"a new link from the bay", [](TRegionDefs& t) { t.Get(2)->Links.AddLink(8); }, true},
      // Refused on the way: Brume's kind, read before the refusal, is no kind any kept list was made from.
      {"Brume land again, a terrain the table lacks",
       [](TRegionDefs& t) {
         t.Get(1)->SetTerrainType(0);
         t.Get(8)->SetTerrainType(77);
       },
       false},
      {"the terrain found again", [](TRegionDefs& t) { t.Get(8)->SetTerrainType(0); }, true},
      {"the bay's new neighbour turned to sea", [](TRegionDefs& t) { t.Get(8)->SetTerrainType(1); }, true},
      {"a link outside the table", [](TRegionDefs& t) { t.Get(6)->Links.AddLink(42); }, false},
  };
  TIntList full, kept;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(Table);
    const bool opened = Table.OpenKeptLandLinks();
    EXPECT_EQ(opened, c.opens);
    for (int32_t r = 0; r < Table.Count(); ++r) {
      SCOPED_TRACE(r);
      Table.GetAdjLandRegionsList(r, kept, true);
      if (opened) {
        EXPECT_EQ(Table.KeptIsWaterRegion(r), Table.IsWaterRegion(r));
      }
      Table.CloseKeptLandLinks();
      Table.GetAdjLandRegionsList(r, full, true);
      EXPECT_EQ(Values(kept), Values(full));
      if (opened) Table.OpenKeptLandLinks();
    }
    Table.CloseKeptLandLinks();
  }
  // The refused map's look-ups still write their lines: the link outside the table, once for each listing of it.
  ResetLogger();
  ASSERT_FALSE(Table.OpenKeptLandLinks());
  Table.GetAdjLandRegionsList(6, kept, true);
  Table.GetAdjLandRegionsList(6, kept, true);
  EXPECT_EQ(RegionTableLinesWith({"[Critical", "RegionDef Index out of range", "42"}), 2);
}

TEST_F(RegionTableTest, AdjacentWater) {
  TIntList out;
  Table.GetAdjWaterRegionsList(2, out, false);
  EXPECT_EQ(Values(out), (std::vector<int32_t>{4, 6}));
  Table.GetAdjWaterRegionsList(2, out, true);
  EXPECT_EQ(Values(out), (std::vector<int32_t>{4}));  // river water is closed to ocean ships
  Table.GetAdjWaterRegionsList(4, out, false);
  EXPECT_EQ(Values(out), (std::vector<int32_t>{2}));  // the pass to 6 is closed to ships
  Table.GetAdjWaterRegionsList(0, out, false);
  EXPECT_EQ(Values(out), (std::vector<int32_t>{2}));

  EXPECT_EQ(Table.GetAdjWaterTerrain(2, 0), 1);
  EXPECT_EQ(Table.GetAdjWaterTerrain(2, 1), 3);
  EXPECT_EQ(Table.GetAdjWaterTerrain(2, 2), -1);
  EXPECT_EQ(Table.GetAdjWaterTerrain(2, -1), -1);

  struct Case {
    int32_t region;
    bool coastal, seaAccess;
    int32_t ocean, coast, river;
  };
  const Case cases[] = {
      {0, true, true, 0, 1, 0}, {1, true, true, 1, 1, 0}, {2, true, true, 1, 0, 1},
      {3, false, false, 0, 0, 0}, {6, true, true, 0, 1, 0}, {7, false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region);
    EXPECT_EQ(Table.IsCoastalRegion(c.region), c.coastal);
    EXPECT_EQ(Table.HasSeaAccess(c.region), c.seaAccess);
    int32_t ocean = -1, coast = -1, river = -1;
    Table.CountAdjWaterByTerrain(c.region, ocean, coast, river);
    EXPECT_EQ(ocean, c.ocean);
    EXPECT_EQ(coast, c.coast);
    EXPECT_EQ(river, c.river);
  }
  // A river mouth: only river water beside it gives no sea access.
  Table.Get(9)->Links.AddLink(6);
  EXPECT_TRUE(Table.IsCoastalRegion(9));
  EXPECT_FALSE(Table.HasSeaAccess(9));
}

TEST_F(RegionTableTest, NearestAdjacentLand) {
  EXPECT_EQ(Table.GetNearestAdjLand(1), 1);  // land answers itself
  EXPECT_EQ(Table.GetNearestAdjLand(2), 0);  // 0 and 1 are both 250 away: the first
  EXPECT_EQ(Table.GetNearestAdjLand(4), 1);
  EXPECT_EQ(Table.GetNearestAdjLand(6), 6);  // only water beside it
  Table.Get(2)->CenterX = 151;
  EXPECT_EQ(Table.GetNearestAdjLand(2), 1);
}

// ---- Link steps ----

// The regions within steps links as the rule states it: every pass expands
// every region found so far.
std::vector<int32_t> ReferenceRegionsList(const TRegionDefs& table, int32_t r, int32_t steps,
                                          const std::vector<int32_t>& exclusion) {
  std::vector<int32_t> work{r};
  if (steps <= 0) return work;
  for (int32_t pass = 0; pass < steps; ++pass) {
    const size_t count = work.size();
    for (size_t i = 0; i < count; ++i)
      for (const auto& link : table.Get(work[i])->Links) {
        const int32_t target = link->RegionUID;
        if (std::find(exclusion.begin(), exclusion.end(), target) != exclusion.end()) continue;
        if (std::find(work.begin(), work.end(), target) != work.end()) continue;
        work.push_back(target);
      }
  }
  return work;
}

TEST_F(RegionTableTest, RegionsWithinSteps) {
  TIntList out, exclusion;
  Table.GetRegionsList(0, out, 0, true, nullptr);
  EXPECT_EQ(Values(out), (std::vector<int32_t>{0}));
  Table.GetRegionsList(0, out, 1, true, nullptr);
  EXPECT_EQ(Values(out), (std::vector<int32_t>{0, 1, 2, 3, 5}));
  exclusion.Add(2);
  exclusion.Add(0);
  Table.GetRegionsList(0, out, 1, true, &exclusion);
  EXPECT_EQ(Values(out), (std::vector<int32_t>{0, 1, 3, 5}));  // R stays even when excluded
  Table.GetRegionsList(0, out, 2, true, nullptr);
  EXPECT_EQ(Values(out), (std::vector<int32_t>{0, 1, 2, 3, 5, 4, 6, 9}));
  // Without clear the list grows.
  Table.GetRegionsList(7, out, 3, false, nullptr);
  EXPECT_EQ(Values(out), (std::vector<int32_t>{0, 1, 2, 3, 5, 4, 6, 9, 7, 8}));
  // A step count far beyond the map ends as soon as nothing new is found.
  const auto start = std::chrono::steady_clock::now();
  Table.GetRegionsList(0, out, 2000000000, true, nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(out.Count(), 8);
}

TEST_F(RegionTableTest, RegionsWithinStepsAgreeWithExpandingEveryRegion) {
  // A random map of 60 regions with a few links each (not symmetric), and random exclusions.
  std::mt19937 random(7);
  TRegionDefs table;
  for (int32_t uid = 0; uid < 60; ++uid) {
    RegionRow row{uid, 0, "R", 0, 0, {}};
    const int links = static_cast<int>(random() % 5);
    for (int i = 0; i < links; ++i) row.links.push_back({static_cast<int32_t>(random() % 60), -1});
    AddRegion(table, row);
  }
  for (int trial = 0; trial < 200; ++trial) {
    const auto r = static_cast<int32_t>(random() % 60);
    const auto steps = static_cast<int32_t>(random() % 7);
    std::vector<int32_t> excluded;
    TIntList exclusion;
    for (int i = static_cast<int>(random() % 6); i > 0; --i) {
      excluded.push_back(static_cast<int32_t>(random() % 60));
      exclusion.Add(excluded.back());
    }
    TIntList out;
    table.GetRegionsList(r, out, steps, true, &exclusion);
    ASSERT_EQ(Values(out), ReferenceRegionsList(table, r, steps, excluded)) << r << " steps " << steps;
  }
}

// The listing by rings is the listing within the steps, and each ring holds
// exactly the regions the listing within d steps adds to the one within
// d - 1; rings past the end of a listing that stopped early are empty.
TEST_F(RegionTableTest, RegionRingsSplitTheListingByStep) {
  std::mt19937 random(11);
  TRegionDefs table;
  for (int32_t uid = 0; uid < 60; ++uid) {
    RegionRow row{uid, 0, "R", 0, 0, {}};
    const int links = static_cast<int>(random() % 4);
    for (int i = 0; i < links; ++i) row.links.push_back({static_cast<int32_t>(random() % 60), -1});
    AddRegion(table, row);
  }
  int stoppedEarly = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const auto r = static_cast<int32_t>(random() % 60);
    const auto steps = static_cast<int32_t>(1 + random() % 8);
    TIntList out, whole;
    std::vector<int32_t> ends{99};
    table.GetRegionRings(r, out, steps, ends);
    table.GetRegionsList(r, whole, steps, true, nullptr);
    ASSERT_EQ(Values(out), Values(whole)) << r << " steps " << steps;
    ASSERT_LE(ends.size(), static_cast<size_t>(steps));
    if (ends.size() < static_cast<size_t>(steps)) ++stoppedEarly;
    for (int32_t d = 1; d <= steps; ++d) {
      TIntList inner, outer;
      table.GetRegionsList(r, inner, d - 1, true, nullptr);
      table.GetRegionsList(r, outer, d, true, nullptr);
      const std::vector<int32_t> outerValues = Values(outer);
      const std::vector<int32_t> expected(outerValues.begin() + inner.Count(), outerValues.end());
      std::vector<int32_t> ring;
      if (static_cast<size_t>(d) <= ends.size()) {
        const int32_t from = d == 1 ? 1 : ends[static_cast<size_t>(d - 2)];
        for (int32_t i = from; i < ends[static_cast<size_t>(d - 1)]; ++i) ring.push_back(out.Get(i));
      }
      ASSERT_EQ(ring, expected) << r << " steps " << steps << " ring " << d;
    }
  }
  EXPECT_GT(stoppedEarly, 0);  // the sparse map has listings that run out
}

// A link to a number the map does not have is listed once and leads nowhere,
// an excluded one is left out, and a listing over a small map after one over
// a larger map (or the other way round) meets nothing the other met.
TEST_F(RegionTableTest, RegionsWithinStepsListLinksOutsideTheMapOnce) {
  TRegionDefs small;
  AddRegion(small, {0, 0, "A", 0, 0, {{1, -1}, {40, -1}, {-3, -1}}});
  AddRegion(small, {1, 0, "B", 0, 0, {{40, -1}, {0, -1}, {-3, -1}, {41, -1}}});
  TIntList out, exclusion;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    small.GetRegionsList(0, out, 3, true, nullptr);
    EXPECT_EQ(Values(out), (std::vector<int32_t>{0, 1, 40, -3, 41}));
    small.GetRegionsList(1, out, 1, true, nullptr);
    EXPECT_EQ(Values(out), (std::vector<int32_t>{1, 40, 0, -3, 41}));
    exclusion.Clear();
    exclusion.Add(41);
    exclusion.Add(-3);
    exclusion.Add(7);
    small.GetRegionsList(0, out, 3, true, &exclusion);
    EXPECT_EQ(Values(out), (std::vector<int32_t>{0, 1, 40}));
    small.GetRegionsList(40, out, 2, true, nullptr);
    EXPECT_EQ(Values(out), (std::vector<int32_t>{40}));
    Table.GetRegionsList(0, out, 2, true, nullptr);
    EXPECT_EQ(Values(out), (std::vector<int32_t>{0, 1, 2, 3, 5, 4, 6, 9}));
  }
}

// The regions exactly some steps away are those the list within that many
// steps adds to the list within one step fewer: the shorter list is the
// start of the longer one.
TEST_F(RegionTableTest, RegionsWithinFewerStepsStartTheLongerList) {
  for (int32_t r = 0; r < 10; ++r) {
    for (int32_t steps = 1; steps <= 4; ++steps) {
      TIntList nearer, within;
      Table.GetRegionsList(r, nearer, steps - 1, true, nullptr);
      Table.GetRegionsList(r, within, steps, true, nullptr);
      ASSERT_LE(nearer.Count(), within.Count());
      const std::vector<int32_t> start(within.begin(), within.begin() + nearer.Count());
      EXPECT_EQ(start, Values(nearer)) << r << " steps " << steps;
    }
  }
}

// ---- Distances and trans-links ----

TEST_F(RegionTableTest, Distances) {
  struct Case {
    RegionRow a, b;
    bool scaled;
    int32_t expected;
  };
  const Case cases[] = {
      {{0, 0, "A", 0, 0, {}}, {1, 0, "B", 300, 0, {}}, false, 300},
      {{0, 0, "A", 0, 0, {}}, {1, 0, "B", 3, 4, {}}, false, 5},
      {{0, 0, "A", 0, 0, {}}, {1, 0, "B", 300, 0, {}}, true, 2},    // 1.5625
      {{0, 0, "A", 0, 0, {}}, {1, 0, "B", 288, 0, {}}, true, 2},    // 1.5
      {{0, 0, "A", 0, 0, {}}, {1, 0, "B", 480, 0, {}}, true, 2},    // 2.5 to even
      {{0, 1, "A", 0, 0, {}}, {1, 1, "B", 960, 0, {}}, true, 2},    // water: 2.5
      {{0, 1, "A", 0, 0, {}}, {1, 13, "B", 300, 400, {}}, true, 1}, // water: 1.30
      {{0, 0, "A", 0, 0, {}}, {1, 1, "B", 10, 0, {}}, true, 1},     // land and water: at least 1
      {{0, 0, "A", 0, 0, {}}, {1, 1, "B", 720, 0, {}}, true, 2},    // 2 x 720 / 576 = 2.5
      {{0, 1, "A", 0, 0, {}}, {1, 0, "B", 1008, 0, {}}, true, 4},   // 3.5
  };
  for (const Case& c : cases) {
    TRegionDefs table;
    AddRegion(table, c.a);
    AddRegion(table, c.b);
    EXPECT_EQ(table.GetDistance(0, 1, c.scaled), c.expected) << c.b.cx << "," << c.b.cy << " scaled " << c.scaled;
    EXPECT_EQ(table.GetDistance(1, 0, c.scaled), c.expected);
    EXPECT_EQ(table.GetDistance(1, 1, c.scaled), 0);
  }
}

TEST_F(RegionTableTest, TransLinks) {
  EXPECT_EQ(Table.GetTransLink(2, 7), 42);
  EXPECT_EQ(Table.GetTransLink(2, 8), -1);
}

// ---- Editor aids ----

TEST_F(RegionTableTest, FindRegionsByName) {
  TMixedDoubleList out;
  Table.FindRegionsByName("b", out);
  EXPECT_EQ(Values(out.Keys()), (std::vector<int32_t>{1, 2, 9}));
  EXPECT_EQ(out.Values(), (std::vector<std::string>{"Brume", "Bay of Vaux", "Bramble"}));
  Table.FindRegionsByName("HAUTE", out);  // adds to what the list holds
  EXPECT_EQ(Values(out.Keys()), (std::vector<int32_t>{1, 2, 9, 5}));
  out.Clear();
  Table.FindRegionsByName("", out);
  EXPECT_EQ(out.Count(), 10);
}

class EditRegionCooTest : public RegionTableTest {
 protected:
  // A folder name with digits of its own, so that they cannot be taken for a region's.
  std::string Folder() const { return Temp.Root + "Regions 12"; }
  void Load() {
    Temp.Write("Regions 12/Regions.Cached", Cache);
    Edited.LoadCachedRegions(Folder());
  }
  static std::string Record(int uid, const std::string& name) {
    return "#RegionStart#\r\nUID = " + std::to_string(uid) + "\r\nName = " + name +
           "\r\nx = 0\r\ny = 0\r\nxc = 0\r\nyc = 0\r\nBitmap = b\r\nWinterBmp = b\r\nDisplayNb = 1\r\nCoo0 = 1|1|0\r\n"
           "#RegionEnd#\r\n";
  }
  std::string Cache = Record(0, "Zero") + Record(1, "One") + Record(2, "Two") + Record(3, "../Three");
  TRegionDefs Edited;
};

TEST_F(EditRegionCooTest, WritesTheDisplayPointOfTheRegionFile) {
  Load();
  Temp.Write("Regions 12/0Zero.rgn", "UID = 0\r\nName = Zero\r\nCoo0 = 1|1|0\r\nCoo1 = 2|2|0\r\n");
  Edited.EditRegionCoo(0, 1, 70, 80);
  EXPECT_EQ(Temp.Read("Regions 12/0Zero.rgn"), "UID = 0\r\nName = Zero\r\nCoo0 = 1|1|0\r\nCoo1             = 70|80|0\r\n");
  EXPECT_TRUE(Services.Dialogs.Messages.empty());
}

TEST_F(EditRegionCooTest, FindsAFileThatStartsWithTheRegionNumber) {
  Load();
  // The only file of region 2, under another name.
  Temp.Write("Regions 12/2Two-old.rgn", "Coo0 = 1|1|0\r\n");
  Edited.EditRegionCoo(2, 0, 5, 6);
  EXPECT_NE(Temp.Read("Regions 12/2Two-old.rgn").find("= 5|6|0"), std::string::npos);
  EXPECT_TRUE(Services.Dialogs.Messages.empty());
  // Region 1 is not region 12, even when region 12's file is the only one found.
  Temp.Write("Regions 12/12Twelve.rgn", "Coo0 = 1|1|0\r\n");
  Edited.EditRegionCoo(1, 0, 7, 8);
  EXPECT_EQ(Temp.Read("Regions 12/12Twelve.rgn"), "Coo0 = 1|1|0\r\n");
  EXPECT_EQ(Services.Dialogs.Messages.size(), 1u);
  // Among files of 1 and of 12, its own number decides.
  Temp.Write("Regions 12/1One-old.rgn", "Coo0 = 1|1|0\r\n");
  Edited.EditRegionCoo(1, 0, 7, 8);
  EXPECT_NE(Temp.Read("Regions 12/1One-old.rgn").find("= 7|8|0"), std::string::npos);
  EXPECT_EQ(Temp.Read("Regions 12/12Twelve.rgn"), "Coo0 = 1|1|0\r\n");
  EXPECT_EQ(Services.Dialogs.Messages.size(), 1u);
}

TEST_F(EditRegionCooTest, AMissingFileIsReportedAndNothingIsWritten) {
  Load();
  Edited.EditRegionCoo(0, 0, 1, 2);
  ASSERT_EQ(Services.Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Services.Dialogs.Messages[0],
            "File " + Folder() + "\\0Zero.rgn does not exist, can't edit coordinate.");
  EXPECT_FALSE(Temp.Exists("Regions 12/0Zero.rgn"));
  // A name that would leave the folder does not: the file outside stays as it is.
  Temp.Write("Three.rgn", "Coo0 = 1|1|0\r\n");
  Edited.EditRegionCoo(3, 0, 1, 2);
  EXPECT_EQ(Temp.Read("Three.rgn"), "Coo0 = 1|1|0\r\n");
  EXPECT_EQ(Services.Dialogs.Messages.size(), 2u);
  for (const std::string& name : platform::ListFolder(Folder(), "*", platform::ListKind::Both))
    EXPECT_EQ(name, "Regions.Cached");
}

// ---- Creation ----

TEST_F(RegionTableTest, CreationPlainNamesAndAreas) {
  std::string cache;
  for (const auto& [uid, name] : std::vector<std::pair<int, std::string>>{{0, "\xCAlan"}, {1, "Br\xFBme"}})
    cache += "#RegionStart#\r\nUID = " + std::to_string(uid) + "\r\nName = " + name +
             "\r\nx = 0\r\ny = 0\r\nxc = 0\r\nyc = 0\r\nBitmap = b\r\nWinterBmp = b\r\nDisplayNb = 0\r\n"
             "#RegionEnd#\r\n";
  Temp.Write("GameData/Regions/Regions.Cached", cache);
  Temp.Write("GameData/Map.ini", "");
  GameDataFolder = Temp.Root + "GameData";
  RegionsFolder = Temp.Root + "GameData\\Regions";
  // One Grand Area and one Mid Area holding both regions.
  Areas = std::make_unique<TAreas>();
  for (int32_t hierarchy : {AreaHierarchyGrand, AreaHierarchyMid}) {
    auto area = std::make_unique<TArea>();
    area->UID = Areas->Count();
    area->Name = "Area" + std::to_string(area->UID);
    area->Hierarchy = hierarchy;
    area->Add(0);
    area->Add(1);
    Areas->Add(std::move(area));
  }
  struct Case {
    int32_t language;
    const char* first;
    const char* second;
  };
  const Case cases[] = {{0, "\xCAlan", "Br\xFBme"}, {4, "Elan", "Brume"}, {6, "Elan", "Brume"}, {5, "\xCAlan", "Br\xFBme"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    Language = c.language;
    CreateRegionDefs();
    ASSERT_NE(RegionDefs, nullptr);
    ASSERT_EQ(RegionDefs->Count(), 2);
    EXPECT_EQ(RegionDefs->Get(0)->Name, c.first);
    EXPECT_EQ(RegionDefs->Get(1)->Name, c.second);
    EXPECT_EQ(RegionDefs->Get(1)->GrandAreaUID, 0);
    EXPECT_EQ(RegionDefs->Get(1)->MidAreaUID, 1);
    ResetRegionDefs();
    EXPECT_EQ(RegionDefs, nullptr);
  }
}

// ---- The demo map ----

TEST(RegionTableDemo, DemoMapAnswersTheQueries) {
  testing::ServiceScope services;
  const std::string mod = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\";
  TFileParser::Reset();
  ResetSettingsToDefaults();
  ChooseWeatherTags();
  GameDataFolder = mod + "GameData";
  RegionsFolder = mod + "GameData\\Regions";
  AreasFile = mod + "GameData\\Areas.ini";
  AreasExtInfosFile = mod + "GameData\\AreasExtInfos.ini";
  TerrainDefs = std::make_unique<TTerrainDefs>(mod + "GameData\\Terrains");
  DoodadDefs = std::make_unique<TDoodadDefs>(mod + "GameData\\Doodads");
  CreateAreasAndTheaters();
  CreateRegionDefs();
  EXPECT_EQ(RegionTableLinesWith({"[Error"}), 0);
  EXPECT_EQ(RegionTableLinesWith({"[Critical"}), 0);

  const TRegionDefs& map = *RegionDefs;
  int32_t land = 0, coastal = 0, crossings = 0;
  for (int32_t uid = 0; uid < map.Count(); ++uid) {
    const TRegionDef& def = *map.Get(uid);
    SCOPED_TRACE(def.Name);
    if (def.Kind != 1) {
      EXPECT_GE(def.GrandAreaUID, 0);
      EXPECT_GE(def.MidAreaUID, 0);
    }
    if (map.IsLandRegion(uid)) {
      ++land;
      EXPECT_EQ(map.GetNearestAdjLand(uid), uid);
      coastal += map.IsCoastalRegion(uid);
    } else {
      const int32_t nearest = map.GetNearestAdjLand(uid);
      EXPECT_TRUE(nearest == uid || map.IsLandRegion(nearest));
    }
    for (const auto& link : def.Links) {
      EXPECT_EQ(map.GetDistance(uid, link->RegionUID, true), map.GetDistance(link->RegionUID, uid, true));
      if (link->JumpLink != -1) {
        ++crossings;
        EXPECT_EQ(map.GetCrossingUID(uid, link->RegionUID), link->JumpLink);
      }
    }
  }
  EXPECT_GT(land, 0);
  EXPECT_LT(land, map.Count());
  EXPECT_GT(coastal, 0);
  EXPECT_GT(crossings, 0);
  // Every region can be reached from the first one, by land or sea.
  TIntList all;
  map.GetRegionsList(0, all, map.Count(), true, nullptr);
  EXPECT_EQ(all.Count(), map.Count());
  EXPECT_EQ(RegionTableLinesWith({"[Critical"}), 0);

  ResetRegionDefs();
  ResetAreasAndTheaters();
  ResetDoodadDefs();
  ResetTerrainDefs();
  ResetDisplayOptions();
  ResetGlobalPaths();
  ResetSettingsToDefaults();
  TFileParser::Reset();
}

}  // namespace
}  // namespace tolk
