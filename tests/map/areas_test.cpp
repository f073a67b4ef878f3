// Tests of the areas and theaters: reading, sub-areas, bad items, ext infos, attachment of regions, queries and the demo mod.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/colours.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/not_built.h"
#include "definitions/doodads.h"
#include "definitions/terrains.h"
#include "map/areas.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "settings/startup_configuration.h"
#include "support/test_services.h"

namespace tolk {
namespace {

// Pending log lines holding the text; "Source|rest" asks for the source
// followed, after its padding, by the rest of the line.
int AreasCountLogLines(std::string_view text) {
  const size_t bar = text.find('|');
  if (bar == std::string_view::npos) return testing::CountLogLines(text);
  return testing::CountLogLinesFrom(text.substr(0, bar), text.substr(bar + 1));
}

const std::string Sub = "\xA7";  // the sub-area sign

// Demo terrains used by the fixture map: 0 Clear is land, 1 Ocean is water.
constexpr int32_t Land = 0;
constexpr int32_t Water = 1;

std::string AreaRecord(const std::string& uid, const std::string& name, const std::string& hierarchy,
                       const std::string& list) {
  return "{Area}\r\nUID = " + uid + "\r\nName = " + name + "\r\nHierarchy = " + hierarchy +
         "\r\nListParams = " + list + "\r\n{/Area}\r\n";
}

std::string AreaRecord(int32_t uid, int32_t hierarchy, const std::string& list) {
  return AreaRecord(std::to_string(uid), "Area" + std::to_string(uid), std::to_string(hierarchy), list);
}

std::vector<int32_t> Items(const TIntList& list) { return std::vector<int32_t>(list.begin(), list.end()); }

std::vector<int32_t> UIDs(const std::vector<TArea*>& areas) {
  std::vector<int32_t> uids;
  for (const TArea* area : areas) uids.push_back(area->UID);
  return uids;
}

class AreasTest : public ::testing::Test {
 protected:
  AreasTest() {
    TFileParser::Reset();
    ResetSettingsToDefaults();
    ResetNotBuiltReports();
  }
  ~AreasTest() override {
    ResetAreasAndTheaters();
    ResetRegionDefs();
    ResetDoodadDefs();
    ResetTerrainDefs();
    ResetDisplayOptions();
    ResetLocalStrings();
    ResetSettingsToDefaults();
    TFileParser::Reset();
  }

  std::string Path(const std::string& name) const { return Temp.Root + name; }
  // A table from the two files' texts (an empty ext text writes no ext file).
  std::unique_ptr<TAreas> Load(const std::string& areas, const std::string& ext = "") {
    Temp.Write("Areas.ini", areas);
    if (!ext.empty()) Temp.Write("AreasExtInfos.ini", ext);
    return std::make_unique<TAreas>(Path("Areas.ini"), Path("AreasExtInfos.ini"));
  }
  // The areas of Load, with the ext file present but empty.
  std::unique_ptr<TAreas> LoadPlain(const std::string& areas) { return Load(areas, "// none\r\n"); }

  // The demo terrains, so that the fixture regions have a land or water terrain.
  void LoadTerrains() {
    testing::LoadDemoModTexts(0);
    ChooseWeatherTags();
    TerrainDefs = std::make_unique<TTerrainDefs>(platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\Terrains");
  }
  // An empty program-wide region table to add fixture regions to.
  TRegionDefs& NewMap() {
    LoadTerrains();
    RegionDefs = std::make_unique<TRegionDefs>();
    return *RegionDefs;
  }
  static void AddRegion(TMap& map, int32_t terrain, const std::vector<int32_t>& links, int32_t kind = 0,
                        int32_t minX = 0, int32_t minY = 0) {
    auto def = std::make_unique<TRegionDef>();
    def->UID = map.Count();
    def->Name = "R" + std::to_string(def->UID);
    def->TerrainType = terrain;
    def->Kind = kind;
    def->PolyMinX = minX;
    def->PolyMinY = minY;
    for (int32_t link : links) def->Links.AddLink(link);
    map.Add(std::move(def));
  }
  static TRegionDef& Region(const TMap& map, int32_t uid) {
    return *static_cast<TRegionDef*>(map.TUIDObjectList::Get(uid));
  }

  testing::ServiceScope Services;
  testing::TempFolder Temp;
};

// ---- Reading Areas.ini ----

TEST_F(AreasTest, ReadsRecordsWithCorrections) {
  auto areas = LoadPlain(AreaRecord(0, 1, "1|2|") + AreaRecord("5", "North", "3", "4|") +
                         "{Area}\r\nListParams = 7|\r\nHierarchy = -2\r\nName = Keys in any order\r\nUID = 2\r\n"
                         "{/Area}\r\n" +
                         AreaRecord("3", "Typo", "x", "8|"));
  ASSERT_EQ(areas->Count(), 4);
  const TArea* a0 = areas->Get(0);
  EXPECT_EQ(a0->UID, 0);
  EXPECT_EQ(a0->Name, "Area0");
  EXPECT_EQ(a0->InternalName, "Area0");
  EXPECT_EQ(a0->Hierarchy, 1);
  EXPECT_EQ(a0->ListText, "1|2|");
  EXPECT_EQ(Items(*a0), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(a0->Kind, AreaKindNotGiven);
  EXPECT_EQ(a0->Coo3X, -1000);
  EXPECT_EQ(a0->Coo3Y, -1000);

  // A wrong UID takes the record's index; a hierarchy above 1 becomes 1.
  const TArea* a1 = areas->Get(1);
  EXPECT_EQ(a1->UID, 1);
  EXPECT_EQ(a1->Hierarchy, 1);
  EXPECT_EQ(AreasCountLogLines("Erroneous UID for record 1 found UID = 5 data corrected to 1"), 1);
  EXPECT_EQ(AreasCountLogLines("Too high Hierarchy level for Area 1 North Data corrected to 1"), 1);

  const TArea* a2 = areas->Get(2);
  EXPECT_EQ(a2->Name, "Keys in any order");
  EXPECT_EQ(a2->Hierarchy, -2);
  EXPECT_EQ(Items(*a2), (std::vector<int32_t>{7}));
  EXPECT_EQ(AreasCountLogLines("Erroneous UID"), 1);

  // A hierarchy typo is reported and leaves the area out of every level.
  EXPECT_EQ(areas->Get(3)->Hierarchy, -1);
  EXPECT_EQ(AreasCountLogLines("Hierarchy is not an integer for Area 3 Typo : x"), 1);
  EXPECT_EQ(AreasCountLogLines("[Critical"), 0);
  EXPECT_EQ(Services.Termination.Requests, 0);
}

TEST_F(AreasTest, RecordOfWrongLengthLeavesAnEmptyAreaInItsPlace) {
  auto areas = LoadPlain(AreaRecord(0, 0, "1|") +
                         "{Area}\r\nUID = 1\r\nName = Long\r\nHierarchy = 0\r\nListParams = 2|\r\nExtra = 1\r\n"
                         "{/Area}\r\n" +
                         AreaRecord(2, 0, "3|") + "{Area}\r\nUID = 3\r\nName = Cut\r\n");
  ASSERT_EQ(areas->Count(), 3);
  EXPECT_EQ(AreasCountLogLines("Found 7 fields, expected: 6 in file: " + Path("Areas.ini") + " record: 1"), 1);
  // The bad record's area is empty and belongs to no level...
  const TArea* skipped = areas->Get(1);
  EXPECT_EQ(skipped->UID, 1);
  EXPECT_EQ(skipped->Name, "");
  EXPECT_EQ(skipped->Hierarchy, -1);
  EXPECT_EQ(skipped->Count(), 0);
  // ...and every later area keeps its own number.
  EXPECT_EQ(areas->Get(2)->UID, 2);
  EXPECT_EQ(areas->Get(2)->Name, "Area2");
  EXPECT_EQ(Items(*areas->Get(2)), (std::vector<int32_t>{3}));
  EXPECT_EQ(AreasCountLogLines("Erroneous UID"), 0);
  // A record cut off by the end of the file is reported, not silently lost.
  EXPECT_EQ(AreasCountLogLines("Record without end line in file: " + Path("Areas.ini") + " record: 3"), 1);
  // One bad record is an error the table recovers from, not the end of the program.
  EXPECT_EQ(AreasCountLogLines("[Critical"), 0);
  EXPECT_EQ(Services.Termination.Requests, 0);
}

TEST_F(AreasTest, MissingFilesAreReported) {
  TAreas areas(Path("none.ini"), Path("none either.ini"));
  EXPECT_EQ(areas.Count(), 0);
  EXPECT_EQ(AreasCountLogLines("[Critical ]  TAreas.Create"), 1);
  EXPECT_EQ(AreasCountLogLines("File not found: " + Path("none.ini")), 1);
  EXPECT_EQ(AreasCountLogLines("[Error    ]  TAreas.Create"), 1);
  EXPECT_EQ(AreasCountLogLines("File not found: " + Path("none either.ini")), 1);
}

// ---- Region lists: bad items, aliases and sub-areas ----

TEST_F(AreasTest, BadItemsAreDroppedNeverReadAsRegionZero) {
  TFileParser::AddAlias("Harbour", "12");
  struct Case {
    std::string list;
    std::vector<int32_t> items;
    std::vector<std::string> lines;  // log texts expected once each
  };
  const std::vector<Case> cases = {
      {"1|x|3|", {1, 3}, {"item is not a region number, dropped: x"}},
      {"4|-2|5|", {4, 5}, {"negative region number dropped: -2"}},
      {"|6||7|", {6, 7}, {}},
      {"2-3|8|", {8}, {"item is not a region number, dropped: 2-3"}},
      {"$Harbour|9|", {12, 9}, {}},
      {"$Nowhere|10|", {10}, {"has unconverted alias(es)", "item is not a region number, dropped: NOWHERE"}},
      {"0|0|", {0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    ResetLogger();
    auto areas = LoadPlain(AreaRecord(0, 0, c.list));
    ASSERT_EQ(areas->Count(), 1);
    EXPECT_EQ(Items(*areas->Get(0)), c.items);
    for (const std::string& line : c.lines) EXPECT_EQ(AreasCountLogLines(line), 1) << line;
    EXPECT_EQ(AreasCountLogLines("[Error"), static_cast<int>(c.lines.size()));
  }
}

TEST_F(AreasTest, SubAreasAreInserted) {
  // The edge cases of the description, the nested and the repeated references.
  auto areas = LoadPlain(AreaRecord(0, 0, "1|2|") + AreaRecord(1, 0, Sub + "0|3|") +
                         AreaRecord(2, 1, "4|" + Sub + "1|" + Sub + "0|") + AreaRecord(3, 1, Sub + "4|") +
                         AreaRecord(4, 1, Sub + "2|9|"));
  ASSERT_EQ(areas->Count(), 5);
  EXPECT_EQ(Items(*areas->Get(1)), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Items(areas->Get(1)->SubAreas), (std::vector<int32_t>{0}));
  EXPECT_EQ(Items(*areas->Get(2)), (std::vector<int32_t>{4, 1, 2, 3, 1, 2}));
  EXPECT_EQ(Items(areas->Get(2)->SubAreas), (std::vector<int32_t>{1, 0}));
  // Area 3 takes area 4 before area 4 has resolved its own reference; the
  // reference it brings along is resolved in a later pass.
  EXPECT_EQ(Items(*areas->Get(3)), (std::vector<int32_t>{4, 1, 2, 3, 1, 2, 9}));
  EXPECT_EQ(Items(areas->Get(3)->SubAreas), (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(Items(*areas->Get(4)), (std::vector<int32_t>{4, 1, 2, 3, 1, 2, 9}));
  EXPECT_EQ(AreasCountLogLines("[Error"), 0);
}

TEST_F(AreasTest, BadSubAreasAreDroppedWithOneLine) {
  auto areas = LoadPlain(AreaRecord(0, 0, Sub + "7|") + AreaRecord(1, 0, "5|") +
                         AreaRecord(2, 0, Sub + "7|" + Sub + "1|6|") + AreaRecord(3, 0, Sub + "x|" + Sub + "|2|") +
                         AreaRecord(4, 0, "3|" + Sub + "-1|"));
  ASSERT_EQ(areas->Count(), 5);
  // Never a region 0 for the leftover text, and a bad reference does not
  // keep the good one after it from resolving.
  EXPECT_EQ(Items(*areas->Get(0)), std::vector<int32_t>{});
  EXPECT_EQ(Items(*areas->Get(2)), (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(Items(areas->Get(2)->SubAreas), (std::vector<int32_t>{1}));
  EXPECT_EQ(Items(*areas->Get(3)), (std::vector<int32_t>{2}));
  EXPECT_EQ(Items(*areas->Get(4)), (std::vector<int32_t>{3}));
  EXPECT_EQ(AreasCountLogLines("TAreas.Create, sub-area|7 is out of bounds, in area 0 Area0"), 1);
  EXPECT_EQ(AreasCountLogLines("TAreas.Create, sub-area|7 is out of bounds, in area 2 Area2"), 1);
  EXPECT_EQ(AreasCountLogLines("TAreas.Create, sub-area|-1 is out of bounds, in area 4 Area4"), 1);
  EXPECT_EQ(AreasCountLogLines("[Error    ]  TAreas.Create|x is not a numeric"), 1);
  EXPECT_EQ(AreasCountLogLines("[Error    ]  TAreas.Create|is not a numeric"), 1);
  EXPECT_EQ(AreasCountLogLines("[Error"), 5);
}

TEST_F(AreasTest, SubAreaLoopsAreCut) {
  // 0 and 1 name each other, 2 names itself, 3 leads into the loop without being in it.
  auto areas = LoadPlain(AreaRecord(0, 0, Sub + "1|5|") + AreaRecord(1, 0, Sub + "0|6|") +
                         AreaRecord(2, 0, "7|" + Sub + "2|") + AreaRecord(3, 0, Sub + "0|8|"));
  ASSERT_EQ(areas->Count(), 4);
  EXPECT_EQ(Items(*areas->Get(0)), (std::vector<int32_t>{5}));
  EXPECT_EQ(Items(*areas->Get(1)), (std::vector<int32_t>{6}));
  EXPECT_EQ(Items(*areas->Get(2)), (std::vector<int32_t>{7}));
  EXPECT_EQ(Items(*areas->Get(3)), (std::vector<int32_t>{5, 8}));
  EXPECT_EQ(Items(areas->Get(3)->SubAreas), (std::vector<int32_t>{0}));
  EXPECT_EQ(AreasCountLogLines("TAreas.Create, sub-area|1 leads back to area 0 Area0 and is left out"), 1);
  EXPECT_EQ(AreasCountLogLines("TAreas.Create, sub-area|0 leads back to area 1 Area1 and is left out"), 1);
  EXPECT_EQ(AreasCountLogLines("TAreas.Create, sub-area|2 leads back to area 2 Area2 and is left out"), 1);
  EXPECT_EQ(AreasCountLogLines("[Error"), 3);
}

TEST_F(AreasTest, SubAreaResolutionIsBounded) {
  // Each pass resolves one reference per area, over at most 64 passes.
  std::string many;
  for (int n = 0; n < 70; ++n) many += Sub + "1|";
  auto areas = LoadPlain(AreaRecord(0, 0, many) + AreaRecord(1, 0, "4|"));
  ASSERT_EQ(areas->Count(), 2);
  EXPECT_EQ(areas->Get(0)->Count(), 64);
  EXPECT_EQ(areas->Get(0)->SubAreas.Count(), 64);
  EXPECT_EQ(AreasCountLogLines("unresolved sub-area dropped:"), 6);

  // Areas that each repeat the one before twice would double at every level:
  // the list stops taking sub-areas once it is too long.
  ResetLogger();
  std::string text = AreaRecord(0, 0, "1|");
  for (int32_t level = 1; level <= 24; ++level)
    text += AreaRecord(level, 0, Sub + std::to_string(level - 1) + "|" + Sub + std::to_string(level - 1) + "|");
  areas = LoadPlain(text);
  ASSERT_EQ(areas->Count(), 25);
  EXPECT_GT(AreasCountLogLines("makes the region list too long"), 0);
  for (const auto& area : *areas) {
    EXPECT_LE(area->ListText.size(), size_t{1} << 20);
    for (int32_t uid : *area) ASSERT_EQ(uid, 1);
  }
  EXPECT_EQ(Items(*areas->Get(3)), std::vector<int32_t>(8, 1));
}

// ---- AreasExtInfos.ini ----

TEST_F(AreasTest, ExtInfosCompleteTheAreas) {
  TFileParser::AddAlias("Seas", "1");
  const std::string ext =
      "// Display data of the areas\r\n"
      "{Area}\r\nUID = $Seas\r\nColor = 10|20|30|255\r\nInternalName = seas\r\nKind = 2\r\n"
      "OverallHarshness = 3|south\r\nOutlineImg = Out\\Seas.png|1\r\nMedOutlineImg = Med.png\r\n"
      "SmlOutlineImg = Sml.png\r\nCachePriority = 4\r\nFullName = The Southern Seas\r\nCoo = 100|200\r\n"
      "Coo3 = 300|400\r\n{/Area}\r\n"
      "{Area}\r\nUID = 9\r\nKind = 2\r\n{/Area}\r\n"
      "{Area}\r\nUID = 0\r\nOverallHarshness = 5\r\nKind = naval\r\nCachePriority = high\r\nCoo = 7|y\r\n{/Area}\r\n";
  auto areas = Load(AreaRecord(0, 1, "1|") + AreaRecord("1", "Seas", "1", "2|") + AreaRecord(2, 0, "3|"), ext);
  ASSERT_EQ(areas->Count(), 3);
  const TArea& seas = *areas->Get(1);
  EXPECT_EQ(seas.Color, PackColor(10, 20, 30, 255));
  EXPECT_EQ(seas.InternalName, "seas");
  EXPECT_EQ(seas.Kind, AreaKindNaval);
  EXPECT_EQ(seas.OverallHarshness, 3);
  EXPECT_TRUE(seas.IsSouth);
  EXPECT_EQ(seas.OutlineImg, "Out\\Seas.png|1");
  EXPECT_EQ(seas.MedOutlineImg, "Med.png");
  EXPECT_EQ(seas.SmlOutlineImg, "Sml.png");
  EXPECT_EQ(seas.CachePriority, 4);
  EXPECT_EQ(seas.Name, "The Southern Seas");
  EXPECT_EQ(seas.CooX, 100);
  EXPECT_EQ(seas.CooY, 200);
  EXPECT_EQ(seas.Coo3X, 300);
  EXPECT_EQ(seas.Coo3Y, 400);

  // A record naming no area is skipped; the others still apply.
  EXPECT_EQ(AreasCountLogLines("Erroneous UID (alias parsed incorrectly?) in  {Area} UID = 9 Kind = 2 {/Area}"), 1);
  // Typos are reported and keep the value that says "not given".
  const TArea& first = *areas->Get(0);
  EXPECT_EQ(first.OverallHarshness, 5);
  EXPECT_FALSE(first.IsSouth);
  EXPECT_EQ(first.Kind, AreaKindNotGiven);
  EXPECT_EQ(first.CachePriority, 0);
  EXPECT_EQ(first.CooX, 7);
  EXPECT_EQ(first.CooY, 0);
  EXPECT_EQ(first.Name, "Area0");
  EXPECT_EQ(AreasCountLogLines("Not an integer for key Kind of area 0 : naval"), 1);
  EXPECT_EQ(AreasCountLogLines("Not an integer for key CachePriority of area 0 : high"), 1);
  EXPECT_EQ(testing::CountLogLines("Not an integer for key Coo of area 0 : 7|y"), 1);
  EXPECT_EQ(AreasCountLogLines("[Error"), 4);
  // An area without a record keeps its defaults.
  EXPECT_EQ(areas->Get(2)->InternalName, "Area2");
  EXPECT_EQ(areas->Get(2)->Kind, AreaKindNotGiven);
}

TEST_F(AreasTest, ExtInfosReadingLimitsAndSuspicions) {
  const std::string two = AreaRecord(0, 1, "1|") + AreaRecord(1, 0, "2|");
  // No more records are read than there are areas.
  auto areas = Load(two, "{Area}\r\nUID = 0\r\n{/Area}\r\n{Area}\r\nUID = 1\r\nCachePriority = 1\r\n{/Area}\r\n"
                         "{Area}\r\nUID = 0\r\nCachePriority = 5\r\n{/Area}\r\n");
  EXPECT_EQ(areas->Get(0)->CachePriority, 0);
  EXPECT_EQ(areas->Get(1)->CachePriority, 1);

  for (bool fullDebug : {false, true}) {
    SCOPED_TRACE(fullDebug);
    FullDebug = fullDebug;
    ResetLogger();
    areas = Load(two, "{Area}\r\nUID = 0\r\nKind = 0\r\nOverallHarshness = 0|SOUTH\r\n{/Area}\r\n");
    EXPECT_TRUE(areas->Get(0)->IsSouth);
    EXPECT_EQ(AreasCountLogLines("No area is of the Naval kind, this sounds suspicious! (Kind = 2 in the Ext infos file)"),
              fullDebug ? 1 : 0);
    EXPECT_EQ(AreasCountLogLines("No theaters have a OverallHarshness defined, this sounds suspicious!"),
              fullDebug ? 1 : 0);
    ResetLogger();
    areas = Load(two, "{Area}\r\nUID = 1\r\nKind = 2\r\nOverallHarshness = 2\r\n{/Area}\r\n");
    EXPECT_EQ(AreasCountLogLines("sounds suspicious"), 0);
  }
}

// ---- Cache priorities ----

TEST_F(AreasTest, CachePriorities) {
  const std::string ext = "{Area}\r\nUID = 0\r\nCachePriority = 3\r\n{/Area}\r\n"
                          "{Area}\r\nUID = 1\r\nCachePriority = 5\r\n{/Area}\r\n"
                          "{Area}\r\nUID = 2\r\nCachePriority = -4\r\n{/Area}\r\n";
  auto areas = Load(AreaRecord(0, 0, "1|2|2000000000|") + AreaRecord(1, 1, "2|3|") + AreaRecord(2, 2, "4|3|") +
                        AreaRecord(3, -2, "6|"),
                    ext);
  struct Case {
    int32_t region, priority;
  };
  // The largest priority among the areas listing the region; a very high
  // region number costs no huge table.
  for (const Case& c : std::vector<Case>{
           {1, 3}, {2, 5}, {3, 5}, {4, -4}, {6, 0}, {2000000000, 3}, {0, 0}, {-1, 0}, {1999999999, 0}, {7, 0}}) {
    EXPECT_EQ(areas->GetCachePriority(c.region), c.priority) << c.region;
  }
}

// ---- Queries of the table ----

TEST_F(AreasTest, LookupsAndRegionInList) {
  auto areas = LoadPlain(AreaRecord(0, 0, "1|2|") + AreaRecord(1, 1, "3|3|"));
  EXPECT_EQ(areas->Get(1)->UID, 1);
  EXPECT_EQ(areas->Get(2), nullptr);
  EXPECT_EQ(areas->Get(-1), nullptr);
  EXPECT_EQ(AreasCountLogLines("[Error    ]  TAreas.Get|Out of bounds Area UID 2"),
            1);
  EXPECT_EQ(AreasCountLogLines("Out of bounds Area UID -1"), 1);
  EXPECT_EQ(areas->GetByUID(1), areas->Get(1));
  areas->Get(1)->UID = 7;
  EXPECT_EQ(areas->GetByUID(7), areas->Get(1));
  EXPECT_EQ(areas->GetByUID(1), nullptr);

  EXPECT_TRUE(areas->RegionInList(0, 2));
  EXPECT_FALSE(areas->RegionInList(0, 3));
  EXPECT_TRUE(areas->RegionInList(1, 3));
  EXPECT_FALSE(areas->RegionInList(2, 1));
  EXPECT_EQ(AreasCountLogLines("[Error    ]  TAreas.RegionInList|Out of bounds AreaUID 2"), 1);
  EXPECT_FALSE(areas->RegionInList(-1, 1));
  EXPECT_EQ(AreasCountLogLines("Out of bounds AreaUID -1"), 1);

  // The table's own list is empty before the start-up builds it: every area is unknown.
  ResetLogger();
  EXPECT_FALSE(AreasRegionInList(0, 1));
  EXPECT_EQ(AreasCountLogLines("Out of bounds AreaUID 0"), 1);
  Areas = std::move(areas);
  EXPECT_TRUE(AreasRegionInList(0, 1));
  EXPECT_EQ(AreasCountLogLines("Out of bounds AreaUID"), 1);
}

TEST_F(AreasTest, OverlappingAreas) {
  auto areas = LoadPlain(AreaRecord(0, 0, "1|2|") + AreaRecord(1, 0, "2|3|") + AreaRecord(2, 1, "1|") +
                         AreaRecord(3, 0, "4|") + AreaRecord(4, 0, "5|1|"));
  std::vector<TArea*> out;
  areas->GetOverlappingAreas(*areas->Get(0), out);
  EXPECT_EQ(UIDs(out), (std::vector<int32_t>{1, 4}));
  out.clear();
  areas->GetOverlappingAreas(*areas->Get(3), out);
  EXPECT_TRUE(out.empty());
}

TEST_F(AreasTest, AreaListOperations) {
  auto areas = LoadPlain(AreaRecord(0, 1, "4|" + Sub + "1|") + AreaRecord(1, 0, "5|6|"));
  TArea& source = *areas->Get(0);
  source.Color = PackColor(1, 2, 3, 4);
  source.Kind = AreaKindNaval;
  source.OverallHarshness = 6;
  source.CachePriority = 9;
  source.AIRegions.Add(5);
  source.LandRatio = 2.5;

  TArea copy;
  copy.CopyFrom(source);
  EXPECT_EQ(Items(copy), (std::vector<int32_t>{4, 5, 6}));
  EXPECT_EQ(copy.UID, 0);
  EXPECT_EQ(copy.Name, "Area0");
  EXPECT_EQ(copy.Hierarchy, 1);
  EXPECT_EQ(copy.Color, PackColor(1, 2, 3, 4));
  EXPECT_EQ(copy.Kind, AreaKindNaval);
  EXPECT_EQ(copy.InternalName, "Area0");
  EXPECT_EQ(copy.OverallHarshness, 6);
  EXPECT_EQ(Items(copy.SubAreas), (std::vector<int32_t>{1}));
  EXPECT_EQ(Items(copy.AIRegions), (std::vector<int32_t>{5}));
  EXPECT_EQ(copy.CachePriority, 0);
  EXPECT_EQ(copy.LandRatio, 1.0);
  EXPECT_TRUE(copy.ListText.empty());

  // From a plain integer list only the integers come.
  TIntList plain;
  plain.Add(8);
  copy.CopyFrom(plain);
  EXPECT_EQ(Items(copy), (std::vector<int32_t>{8}));
  EXPECT_EQ(copy.Name, "Area0");

  EXPECT_TRUE(source.Contains(6));
  EXPECT_FALSE(source.Contains(7));
  EXPECT_EQ(source.GetRegionsNb(), 3);
  EXPECT_TRUE(source.IsGrandArea());
  EXPECT_FALSE(areas->Get(1)->IsGrandArea());
  EXPECT_FALSE(source.IsLandArea());
  EXPECT_TRUE(source.InAIRegions(5));
  EXPECT_FALSE(source.InAIRegions(4));
  source.Add(12);
  source.RebuildListText();
  EXPECT_EQ(source.ListText, "4|5|6|12|");
}

TEST_F(AreasTest, AIFields) {
  TArea area;
  EXPECT_EQ(area.LandRatio, 1.0);
  EXPECT_EQ(area.HQRegion, -1);
  area.LandRatio = area.NavCoreRatio = 3.0;
  area.OwnPowLand = 7;
  area.HQRegion = area.NavalGatheringRegion = 12;
  area.StagingEnabled = true;
  area.InitAIFields();
  EXPECT_EQ(area.LandRatio, 1.0);
  EXPECT_EQ(area.NavCoreRatio, 1.0);
  EXPECT_EQ(area.OwnPowLand, 0);
  EXPECT_EQ(area.HQRegion, -1);
  EXPECT_EQ(area.NavalGatheringRegion, -1);
  EXPECT_FALSE(area.StagingEnabled);

  // The most important region is a question for the game's shared region
  // state: without a game, no region stands out.
  EXPECT_EQ(area.GetMostImportantRegion(), -1);
  area.Add(3);
  EXPECT_EQ(area.GetMostImportantRegion(), -1);
}

// ---- Attaching the regions ----

TEST_F(AreasTest, AttachSetsAreasKindsAndChecks) {
  TRegionDefs& map = NewMap();
  AddRegion(map, Land, {1});          // 0
  AddRegion(map, Water, {0, 2});      // 1
  AddRegion(map, Water, {1, 3});      // 2
  AddRegion(map, Water, {2});         // 3
  AddRegion(map, Land, {}, 1);        // 4: closed for ever, in no area
  AddRegion(map, Land, {});           // 5: in no area
  AddRegion(map, Water, {});          // 6: a Mid Area only
  const std::string ext = "{Area}\r\nUID = 3\r\nKind = 0\r\n{/Area}\r\n{Area}\r\nUID = 0\r\nKind = 0\r\n{/Area}\r\n";
  Areas = Load(AreaRecord("0", "Mixed", "1", "0|1|2|3|") + AreaRecord("1", "West", "0", "0|1|") +
                   AreaRecord("2", "East", "0", "2|3|6|") + AreaRecord("3", "Given", "-1", "1|2|") +
                   AreaRecord("4", "Decided", "-1", "0|1|") + AreaRecord("5", "Seas", "1", "6|"),
               ext);
  ResetLogger();
  Areas->AttachRegions(map);

  EXPECT_EQ(Region(map, 0).GrandAreaUID, 0);
  EXPECT_EQ(Region(map, 3).GrandAreaUID, 0);
  EXPECT_EQ(Region(map, 0).MidAreaUID, 1);
  EXPECT_EQ(Region(map, 2).MidAreaUID, 2);
  EXPECT_EQ(Region(map, 6).GrandAreaUID, 5);
  EXPECT_EQ(Region(map, 6).MidAreaUID, 2);
  EXPECT_EQ(Region(map, 5).GrandAreaUID, -1);
  EXPECT_EQ(Region(map, 0).OverlayAreaUID, -1);

  // A Grand Area of three water regions and one land region is naval, but not all water.
  EXPECT_EQ(Areas->Get(0)->Kind, AreaKindNaval);
  EXPECT_FALSE(Areas->Get(0)->IsAllWater);
  EXPECT_TRUE(Areas->Get(5)->IsAllWater);
  // Grand Areas are always decided; other areas keep a Kind the data gave.
  EXPECT_EQ(Areas->Get(3)->Kind, AreaKindLand);
  EXPECT_EQ(Areas->Get(4)->Kind, AreaKindLand);  // one land of two: at least half
  EXPECT_EQ(Areas->Get(2)->Kind, AreaKindNaval);

  // Region 4 (Kind 1) is exempt; region 5 is in nothing.
  EXPECT_EQ(AreasCountLogLines("Region 5 R5 is not attached to any Grand Area"), 1);
  EXPECT_EQ(AreasCountLogLines("Region 5 R5 is not attached to any Mid Area"), 1);
  EXPECT_EQ(AreasCountLogLines("R4"), 0);
  EXPECT_EQ(AreasCountLogLines("[Error"), 2);

  // Queries through the attached regions, the last area of the table included.
  EXPECT_EQ(Areas->GetGrandArea(6), Areas->Get(5));
  EXPECT_EQ(Areas->GetMidArea(6), Areas->Get(2));
  EXPECT_EQ(Areas->GetGrandArea(1), Areas->Get(0));
  EXPECT_EQ(Areas->GetGrandArea(5), nullptr);
  EXPECT_EQ(Areas->GetMidArea(4), nullptr);
  EXPECT_EQ(Areas->GetGrandArea(99), nullptr);
  EXPECT_EQ(Areas->GetGrandArea(-1), nullptr);

  // Land regions of the area, or of its opponent's list.
  EXPECT_EQ(Areas->Get(0)->CountLandRegions(false), 1);
  Areas->Get(0)->AIRegions.Add(0);
  Areas->Get(0)->AIRegions.Add(5);
  Areas->Get(0)->AIRegions.Add(6);
  EXPECT_EQ(Areas->Get(0)->CountLandRegions(true), 2);
}

TEST_F(AreasTest, AttachReportsDoubleAttachmentAndUnknownRegions) {
  TRegionDefs& map = NewMap();
  for (int n = 0; n < 3; ++n) AddRegion(map, Land, {});
  Areas = LoadPlain(AreaRecord("0", "First", "1", "0|1|") + AreaRecord("1", "Second", "1", "1|2|5|") +
                    AreaRecord("2", "Mid", "0", "0|1|2|3|"));
  ResetLogger();
  Areas->AttachRegions(map);
  // The later Grand Area wins, with a line.
  EXPECT_EQ(Region(map, 1).GrandAreaUID, 1);
  EXPECT_EQ(AreasCountLogLines("Region 1 R1 trying to attach to area Second 1 but is already attached to the Grand Area 0"),
            1);
  // Items naming no region of the map are dropped from the area.
  EXPECT_EQ(Items(*Areas->Get(1)), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Items(*Areas->Get(2)), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(AreasCountLogLines("Area 1 Second lists a region the map does not hold, dropped: 5"), 1);
  EXPECT_EQ(AreasCountLogLines("Area 2 Mid lists a region the map does not hold, dropped: 3"), 1);
  EXPECT_EQ(AreasCountLogLines("[Error"), 3);
  EXPECT_FALSE(Areas->RegionInList(1, 5));
}

TEST_F(AreasTest, AttachSettings) {
  TRegionDefs& map = NewMap();
  AddRegion(map, Land, {}, 0, 1000, 2501);
  AddRegion(map, Land, {}, 0, 3000, 1500);
  AddRegion(map, Land, {});
  const std::string areas = AreaRecord("0", "Grand", "1", "0|1|") + AreaRecord("1", "Province", "0", "0|1|") +
                            AreaRecord("2", "Overlay", "-2", "1|2|") + AreaRecord("3", "Overlay2", "-2", "2|");

  // Overlay areas attach only when asked to; without the prototype switch a
  // missing area is an error and stays missing.
  Areas = LoadPlain(areas);
  ResetLogger();
  Areas->AttachRegions(map);
  EXPECT_EQ(Region(map, 2).OverlayAreaUID, -1);
  EXPECT_EQ(Region(map, 2).GrandAreaUID, -1);
  EXPECT_EQ(AreasCountLogLines("[Error    ]  TRegionDefs.Create"), 2);
  EXPECT_EQ(AreasCountLogLines("Compression Factor"), 0);

  RegionDefs = std::make_unique<TRegionDefs>();
  AddRegion(*RegionDefs, Land, {}, 0, 1000, 2501);
  AddRegion(*RegionDefs, Land, {}, 0, 3000, 1500);
  AddRegion(*RegionDefs, Land, {});
  inoReplaceOverlayFour = true;
  sysIsPrototype = true;
  sysMapCompressFactor = 2000;
  Areas = LoadPlain(areas);
  ResetLogger();
  Areas->AttachRegions(*RegionDefs);
  const TMap& again = *RegionDefs;
  EXPECT_EQ(Region(again, 1).OverlayAreaUID, 2);
  EXPECT_EQ(Region(again, 2).OverlayAreaUID, 3);
  EXPECT_EQ(AreasCountLogLines("Region 2 R2 trying to attach to area Overlay2 3 but is already attached to this "
                          "hierarchy -2 area:  2"),
            1);
  // The prototype switch puts the missing areas at 0, reported without an error.
  EXPECT_EQ(Region(again, 2).GrandAreaUID, 0);
  EXPECT_EQ(Region(again, 2).MidAreaUID, 0);
  EXPECT_EQ(AreasCountLogLines("(Reporting)  TRegionDefs.Create|Region 2 R2 is not attached to any Grand Area"),
            1);
  // The compression hint: the smallest corner, and it divided by the factor, halves to even.
  EXPECT_EQ(AreasCountLogLines("(Reporting)  Area|1 Province Min X / Min Y: 1000 1500 Compression Factor 2.000 "
                          "Compress MinX / MinY 500 750"),
            1);
  EXPECT_EQ(AreasCountLogLines("[Error"), 1);  // the double overlay
}

TEST_F(AreasTest, AdjacentAreas) {
  TRegionDefs& map = NewMap();
  // 0-1-2-3 in a row, 4 linked to 0 only, 5 alone.
  AddRegion(map, Land, {1, 4});
  AddRegion(map, Land, {0, 2});
  AddRegion(map, Land, {1, 3});
  AddRegion(map, Land, {2});
  AddRegion(map, Land, {0});
  AddRegion(map, Land, {});
  Areas = LoadPlain(AreaRecord(0, 0, "0|1|") + AreaRecord(1, 0, "2|3|") + AreaRecord(2, 0, "4|") +
                    AreaRecord(3, 0, "5|") + AreaRecord(4, 1, "2|") + AreaRecord(5, 0, "3|"));
  std::vector<TArea*> all;
  for (const auto& area : *Areas) all.push_back(area.get());
  all.push_back(Areas->Get(1));  // a candidate given twice is taken once

  std::vector<TArea*> out;
  Areas->GetAdjacentAreas(*Areas->Get(0), all, out, -1);
  EXPECT_EQ(UIDs(out), (std::vector<int32_t>{1, 2}));
  out.clear();
  Areas->GetAdjacentAreas(*Areas->Get(0), all, out, 1);
  EXPECT_TRUE(out.empty());
  out.clear();
  Areas->GetAdjacentAreas(*Areas->Get(1), all, out, 0);
  EXPECT_EQ(UIDs(out), (std::vector<int32_t>{0, 5}));

  TIntList uids;
  for (int32_t uid : {5, 2, 3, 4, 9}) uids.Add(uid);
  out.clear();
  Areas->GetAdjacentAreas(*Areas->Get(0), uids, out, -1);
  EXPECT_EQ(UIDs(out), (std::vector<int32_t>{2}));
  EXPECT_EQ(AreasCountLogLines("Out of bounds Area UID 9"), 1);
}

TEST_F(AreasTest, SetToRadius) {
  TRegionDefs& map = NewMap();
  AddRegion(map, Land, {1, 3});  // 0
  AddRegion(map, Land, {0, 2});  // 1
  AddRegion(map, Land, {1});     // 2
  AddRegion(map, Land, {0});     // 3
  TArea area;
  area.Add(1);
  area.Add(9);
  TIntList exclusion;
  exclusion.Add(2);
  area.SetToRadius(1, false, &exclusion);
  EXPECT_EQ(Items(area), (std::vector<int32_t>{1, 9, 1, 0}));
  EXPECT_TRUE(area.ListText.empty());
  area.SetToRadius(2, true, nullptr);
  EXPECT_EQ(area.ListText, "1|9|1|0|1|0|2|3|");
}

// ---- Theaters and the program-wide tables ----

TEST_F(AreasTest, Theaters) {
  TRegionDefs& map = NewMap();
  for (int n = 0; n < 4; ++n) AddRegion(map, Land, {});
  Areas = LoadPlain(AreaRecord(0, 0, "0|1|2|3|") + AreaRecord(1, 1, "0|1|") + AreaRecord(2, -2, "0|") +
                    AreaRecord(3, 1, "2|"));
  Areas->AttachRegions(map);
  ResetLogger();
  TTheaters theaters;
  theaters.Fill(*Areas);
  ASSERT_EQ(theaters.Count(), 2);
  EXPECT_EQ(theaters.Get(0), Areas->Get(1));
  EXPECT_EQ(theaters.Get(1), Areas->Get(3));
  EXPECT_EQ(theaters.Get(2), nullptr);
  EXPECT_EQ(AreasCountLogLines("TTheaters.Get"), 1);
  EXPECT_EQ(theaters.IndexOf(Areas->Get(3)), 1);
  EXPECT_EQ(theaters.IndexOf(Areas->Get(0)), -1);
  EXPECT_EQ(theaters.IndexOf(nullptr), -1);
  EXPECT_EQ(theaters.GetTheaterOfRegion(1), Areas->Get(1));
  EXPECT_EQ(theaters.GetTheaterOfRegion(2), Areas->Get(3));
  EXPECT_EQ(theaters.GetTheaterOfRegion(3), nullptr);
  EXPECT_EQ(theaters.GetTheaterOfRegion(40), nullptr);
}

TEST_F(AreasTest, ProgramWideTablesAndRegionTable) {
  const std::string savedAreas = AreasFile, savedExt = AreasExtInfosFile;
  Temp.Write("GameData/Areas.ini", AreaRecord(0, 1, "0|1|") + AreaRecord(1, 0, "0|1|") + AreaRecord(2, 1, "2|"));
  Temp.Write("GameData/AreasExtInfos.ini", "{Area}\r\nUID = 2\r\nKind = 2\r\n{/Area}\r\n");
  AreasFile = Path("GameData\\Areas.ini");
  AreasExtInfosFile = Path("GameData\\AreasExtInfos.ini");
  CreateAreasAndTheaters();
  AreasFile = savedAreas;
  AreasExtInfosFile = savedExt;
  ASSERT_NE(Areas, nullptr);
  ASSERT_NE(Theaters, nullptr);
  EXPECT_EQ(Areas->Count(), 3);
  EXPECT_EQ(Theaters->Count(), 2);
  EXPECT_EQ(Areas->Get(2)->Kind, AreaKindNaval);

  // The region table attaches its regions to the program-wide areas as it is built.
  LoadTerrains();
  ResetLogger();
  Temp.Write("GameData/Regions/Regions.Cached", "");
  auto regions = std::make_unique<TRegionDefs>();
  for (int n = 0; n < 3; ++n) AddRegion(*regions, Land, {});
  AttachRegionsToAreas(*regions);
  EXPECT_EQ(Region(*regions, 2).GrandAreaUID, 2);
  EXPECT_EQ(AreasCountLogLines("is not attached to any Mid Area"), 1);

  // Without an area table nothing is attached, and that is said once.
  ResetAreasAndTheaters();
  EXPECT_EQ(Areas, nullptr);
  EXPECT_EQ(Theaters, nullptr);
  ResetLogger();
  auto alone = std::make_unique<TRegionDefs>();
  AddRegion(*alone, Land, {});
  AttachRegionsToAreas(*alone);
  EXPECT_EQ(Region(*alone, 0).GrandAreaUID, -1);
  EXPECT_EQ(AreasCountLogLines("[Warning  ]  TRegionDefs.Create"), 1);
  EXPECT_EQ(AreasCountLogLines("[Error"), 0);
}

// ---- The demo mod ----

TEST_F(AreasTest, DemoAreasLoadCleanly) {
  const std::string gameData = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData";
  LoadTerrains();
  DoodadDefs = std::make_unique<TDoodadDefs>(gameData + "\\Doodads");
  const std::string savedAreas = AreasFile, savedExt = AreasExtInfosFile, savedData = GameDataFolder;
  AreasFile = gameData + "\\Areas.ini";
  AreasExtInfosFile = gameData + "\\AreasExtInfos.ini";
  GameDataFolder = gameData;
  ResetLogger();
  CreateAreasAndTheaters();
  RegionDefs = std::make_unique<TRegionDefs>(gameData + "\\Regions");
  AreasFile = savedAreas;
  AreasExtInfosFile = savedExt;
  GameDataFolder = savedData;

  EXPECT_EQ(AreasCountLogLines("[Error"), 0);
  EXPECT_EQ(AreasCountLogLines("[Critical"), 0);
  EXPECT_EQ(AreasCountLogLines("[Warning"), 0);
  ASSERT_GT(Areas->Count(), 0);
  ASSERT_GT(RegionDefs->Count(), 0);
  EXPECT_GT(Theaters->Count(), 0);
  bool anySubArea = false;
  for (const auto& area : *Areas) {
    EXPECT_GT(area->Count(), 0) << area->Name;
    if (area->SubAreas.Count() > 0) anySubArea = true;
  }
  EXPECT_TRUE(anySubArea);
  // Every region that can be entered has one Grand and one Mid Area, and each
  // area's list agrees with the attachment.
  for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
    const TRegionDef& region = Region(*RegionDefs, uid);
    if (region.Kind == 1) continue;
    SCOPED_TRACE(region.Name);
    const TArea* grand = Areas->GetGrandArea(uid);
    const TArea* mid = Areas->GetMidArea(uid);
    ASSERT_NE(grand, nullptr);
    ASSERT_NE(mid, nullptr);
    EXPECT_TRUE(grand->IsGrandArea());
    EXPECT_EQ(mid->Hierarchy, AreaHierarchyMid);
    EXPECT_TRUE(grand->Contains(uid));
    EXPECT_TRUE(mid->Contains(uid));
    EXPECT_EQ(Theaters->GetTheaterOfRegion(uid), grand);
  }
}

// The core regions noted answer as the list does, for regions listed twice, of negative UID and beyond the highest
// listed; copying another area's core regions drops the marks, and noting them again follows the new list.
TEST(AreaCoreRegions, NotedMarksAnswerAsTheListAndACopyDropsThem) {
  struct Case {
    const char* label;
    std::vector<int32_t> core;
  };
  const std::vector<Case> cases = {{"empty", {}},
                                   {"unsorted with a repeat", {7, 2, 9, 2, 0}},
                                   {"a negative UID", {-3, 4, 1}},
                                   {"one far region", {40}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TArea area;
    for (int32_t uid : c.core) area.AIRegions.Add(uid);
    std::vector<bool> listed;
    for (int32_t uid = -5; uid <= 45; ++uid) listed.push_back(area.AIRegions.Contains(uid, false));
    area.NoteAIRegions();
    for (int32_t uid = -5; uid <= 45; ++uid)
      EXPECT_EQ(area.InAIRegions(uid), listed[static_cast<size_t>(uid + 5)]) << uid;

    TArea other;
    other.AIRegions.Add(3);
    other.AIRegions.Add(-3);
    area.CopyFrom(other);
    for (int32_t uid = -5; uid <= 45; ++uid) EXPECT_EQ(area.InAIRegions(uid), uid == 3 || uid == -3) << uid;
    area.NoteAIRegions();
    for (int32_t uid = -5; uid <= 45; ++uid) EXPECT_EQ(area.InAIRegions(uid), uid == 3 || uid == -3) << uid;
  }
}

}  // namespace
}  // namespace tolk
