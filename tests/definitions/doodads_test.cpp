// Tests of the doodads: loading the definitions, the binary search by UID, and placements bound to them.
#include <gtest/gtest.h>

#include <string>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "definitions/doodads.h"
#include "platform/files.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// Loads doodad definitions from .dod files in a temporary folder and checks the table, its lookups
// and the placements that refer to it. Get goes by position in the sorted table, while Fetch
// searches by UID; UIDs may have gaps here, and faulty records stay in the table after their error
// lines. Most tests build a table of their own, but placements bind through the global DoodadDefs,
// so the destructor resets that table and the folder paths along with the parser.
class DoodadsTest : public ::testing::Test {
 protected:
  DoodadsTest() { TFileParser::Reset(); }
  ~DoodadsTest() override {
    TFileParser::Reset();
    ResetDoodadDefs();
    ResetGlobalPaths();
  }

  void Doodad(const std::string& file, const std::string& text) { Temp.Write("Doodads/" + file, text); }
  std::string Folder() const { return Temp.Root + "Doodads"; }
  // Walks the table by position, so the string shows the sorted order, with repeated UIDs and the
  // -1 of unreadable ones.
  std::string UIDs(const TDoodadDefs& table) const {
    std::string uids;
    for (int32_t i = 0; i < table.Count(); ++i) uids += std::to_string(table.Get(i)->UID) + " ";
    return uids;
  }

  testing::ServiceScope Services;
  testing::TempFolder Temp;
};

// The UIDs 5, 17 and 300 are far from consecutive, and no error line is expected for that.
TEST_F(DoodadsTest, LoadsSortsAndReadsItsKeys) {
  Doodad("a.dod", "UID = 300\r\nz = 2\r\nName = Lighthouse\r\nImageID = Light.png\r\nAltImageID = Light2.png\r\n");
  Doodad("b.dod", "UID = 5\r\nz = 1\r\nName = Windmill\r\nImageID = Mill.png\r\n");
  Doodad("Sub/c.dod", "UID = 17\r\nz = 0\r\nImageID = Tree.png\r\n");
  Doodad("readme.txt", "UID = 1\r\n");
  TDoodadDefs table(Folder());
  EXPECT_EQ(UIDs(table), "5 17 300 ");
  EXPECT_EQ(CountLogLines("3  doodads definitions loaded, out of  3  files."), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);

  const TDoodadDef& light = *table.Fetch(300);
  EXPECT_EQ(light.Name, "Lighthouse");
  EXPECT_EQ(light.Layer, 2);
  EXPECT_EQ(light.ImageID, "Light.png");
  EXPECT_EQ(light.AltImageID, "Light2.png");
  // The file gives no kind, so this is the value a definition starts with.
  EXPECT_EQ(light.Kind, 0);
  // Without a second picture the first serves for both.
  EXPECT_EQ(table.Fetch(5)->AltImageID, "Mill.png");
  EXPECT_EQ(table.Fetch(5)->Layer, 1);
  // A doodad without a name is named after its place in the listing.
  EXPECT_EQ(table.Fetch(17)->Name, "Doodad2");
  // Positions run from 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(table.Get(3), nullptr);
  EXPECT_EQ(table.Get(-1), nullptr);
}

TEST_F(DoodadsTest, FaultyDefinitionsStayAfterTheirLines) {
  Doodad("a.dod", "UID = 4\r\nz = 1\r\nImageID = A.png\r\n");
  Doodad("b.dod", "Name = Nothing\r\n");
  Doodad("c.dod", "UID = 4\r\nz = 1x\r\nImageID = C.png\r\n");
  Doodad("d.dod", "UID = 2b\r\nz = 3\r\nImageID = D.png\r\n");
  TDoodadDefs table(Folder());
  // Bad UIDs read -1 and sort first; a repeated UID is kept twice.
  EXPECT_EQ(UIDs(table), "-1 -1 4 4 ");
  EXPECT_EQ(CountLogLines("4  doodads definitions loaded, out of  4  files."), 1);
  EXPECT_EQ(CountLogLines("Invalid UID for DoodadDef  Nothing"), 1);
  EXPECT_EQ(CountLogLines("no layer specified for DoodadDef  Nothing"), 1);
  EXPECT_EQ(CountLogLines("Invalid image for DoodadDef  Nothing"), 1);
  EXPECT_EQ(CountLogLines("no layer specified for DoodadDef  Doodad2"), 1);
  EXPECT_EQ(CountLogLines("Invalid UID for DoodadDef  Doodad3"), 1);
  // A typo names the key, the text and the file.
  EXPECT_EQ(CountLogLines("Not an integer value for key z 1x in file " + Folder() + "\\c.dod"), 1);
  // The key, the text and the path follow each other on the line. The path has a backslash before
  // the file name, although the test wrote it with a slash.
  EXPECT_EQ(CountLogLines("Not an integer value for key UID 2b in file " + Folder() + "\\d.dod"), 1);
  // Three lines for b.dod (UID, layer, image), two for c.dod (the typo and the missing layer) and
  // two for d.dod (the typo and the invalid UID).
  EXPECT_EQ(CountLogLines("[Error"), 7);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  // Two records hold UID 4, and the search may stop at either, so just the UID is checked.
  const TDoodadDef* found = table.Fetch(4);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->UID, 4);
}

TEST_F(DoodadsTest, FetchMisses) {
  Doodad("a.dod", "UID = 3\r\nz = 1\r\nImageID = A.png\r\n");
  Doodad("b.dod", "UID = 9\r\nz = 1\r\nImageID = B.png\r\n");
  TDoodadDefs table(Folder());
  struct Case {
    int32_t uid;
    const char* line;
  } cases[] = {
      {-1, "Undefined doodad"},
      {-2147483647 - 1, "Undefined doodad"},
      {4, "DoodadDef UID 4 not found"},
      {0, "DoodadDef UID 0 not found"},
      {10, "DoodadDef UID 10 not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uid);
    ResetLogger();
    EXPECT_EQ(table.Fetch(c.uid), nullptr);
    EXPECT_EQ(CountLogLines(c.line), 1);
    EXPECT_EQ(CountLogLines("[Error"), 1);
  }
  EXPECT_EQ(table.Fetch(9)->ImageID, "B.png");
}

TEST_F(DoodadsTest, EmptyFolder) {
  TDoodadDefs table(Folder());
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(CountLogLines("0  doodads definitions loaded, out of  0  files."), 1);
  EXPECT_EQ(table.Fetch(0), nullptr);
}

TEST_F(DoodadsTest, PlacementsBindTheirDefinition) {
  // Before the table exists a placement keeps no definition.
  TDoodad early(0, 10, 20);
  EXPECT_EQ(early.Def, nullptr);
  EXPECT_EQ(CountLogLines("DoodadDefs is not initialized"), 1);

  Doodad("mill.dod", "UID = 7\r\nz = 1\r\nName = Windmill\r\nImageID = Mill.png\r\n");
  // The folder has to be set before the global table is created, since that call takes no path.
  DoodadsFolder = Folder();
  CreateDoodadDefs();
  ASSERT_NE(DoodadDefs, nullptr);

  TDoodads region;
  // Add takes ownership and returns the new placement's position.
  EXPECT_EQ(region.Add(std::make_unique<TDoodad>(7, 120, 340)), 0);
  // An unknown UID does not keep a placement out: it is added at position 1 with a null Def and
  // one log line. A null placement is refused with -1 and leaves the count at 2.
  EXPECT_EQ(region.Add(std::make_unique<TDoodad>(8, 1, 2)), 1);
  EXPECT_EQ(region.Add(nullptr), -1);
  ASSERT_EQ(region.Count(), 2);
  const TDoodad& mill = *region.Get(0);
  EXPECT_EQ(mill.DefUID, 7);
  EXPECT_EQ(mill.X, 120);
  EXPECT_EQ(mill.Y, 340);
  ASSERT_NE(mill.Def, nullptr);
  EXPECT_EQ(mill.Def->Name, "Windmill");
  EXPECT_EQ(region.Get(1)->Def, nullptr);
  EXPECT_EQ(CountLogLines("DoodadDef UID 8 not found"), 1);
  EXPECT_EQ(region.Get(2), nullptr);

  // The destructor does this as well, which covers a test that an ASSERT ends early.
  ResetDoodadDefs();
  EXPECT_EQ(DoodadDefs, nullptr);
}

TEST_F(DoodadsTest, DemoDoodads) {
  // Reads the demo mod's own files, so adding a doodad there means changing the counts below.
  TDoodadDefs table(platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\Doodads");
  EXPECT_EQ(CountLogLines("2  doodads definitions loaded, out of  2  files."), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  ASSERT_NE(table.Fetch(0), nullptr);
  EXPECT_EQ(table.Fetch(0)->Name, "Windmill");
  ASSERT_NE(table.Fetch(1), nullptr);
  EXPECT_EQ(table.Fetch(1)->Name, "Lighthouse");
  EXPECT_EQ(table.Fetch(1)->AltImageID, table.Fetch(1)->ImageID);
}

}  // namespace
}  // namespace tolk
