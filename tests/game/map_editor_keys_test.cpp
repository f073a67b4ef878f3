// Tests of the map editor's keys on a copy of the demo's region files: the moves of each key, the region file found and rewritten, the modes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/file_utils.h"
#include "definitions/doodads.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "game/map_editor_keys.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

// Demo regions the cases rest on: 1 Valmeuse (display point Coo0 548|200,
// one doodad Doodad0 of kind 0 at 628|240) and 10 Gorelitsa (Coo1 1494|558).
constexpr int32_t MapKeysValmeuse = 1;
constexpr int32_t MapKeysGorelitsa = 10;

// Each test works on its own copy of the region files in a temporary folder, with RegionDefs
// loaded from that copy. An edit can so be checked on both sides: in memory through RegionDefs,
// and in the file through FileValue or FolderState.
class MapEditorKeysTest : public testing::DemoGameTest {
 protected:
  MapEditorKeysTest() {
    // The region files are copied: the editor writes into them.
    regions = temp.Root + "Regions";
    platform::ForceFolders(regions);
    for (const std::string& name : platform::ListFolder(Mod + "GameData\\Regions", "*.rgn"))
      platform::CopyFileTo(Mod + "GameData\\Regions\\" + name, regions + "\\" + name, false);
    // The definitions are loaded only after the copy is complete, so the points in memory and the
    // lines in the files start out the same.
    RegionDefs = std::make_unique<TRegionDefs>(regions);
    game = &CreateGameSim();
    // What loading told of parts of the program not written yet is no
    // message of the editor's.
    Services.Dialogs.Messages.clear();
  }

  // The value of the key's line in the region file, trimmed; "<none>" without one.
  std::string FileValue(const std::string& file, const std::string& key) const {
    // Goes through the text line by line and returns the value of the first line whose name
    // matches. Blanks are taken off the end of the name and the start of the value, so "Coo0 =
    // 548|200|0" gives "548|200|0". A file that cannot be read gives "<missing>", which a test can
    // tell from a file without the key.
    std::string text;
    if (!platform::ReadWholeFile(regions + "\\" + file, text)) return "<missing>";
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      // The last line may have no line end; it then reaches to the end of the text, and start =
      // end + 1 below ends the loop.
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      // The files may have CR LF line ends; a CR left on would make every comparison of the value
      // fail.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t equals = line.find('=');
      if (equals != std::string::npos) {
        std::string name = line.substr(0, equals);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        // The whole name must match, so asking for "Coo1" does not stop at a line "Coo10".
        if (name == key) {
          std::string value = line.substr(equals + 1);
          while (!value.empty() && value.front() == ' ') value.erase(0, 1);
          return value;
        }
      }
      start = end + 1;
    }
    return "<none>";
  }
  // Every file of the regions folder with its content.
  std::vector<std::string> FolderState() const {
    // Two snapshots are compared as whole vectors, so a file added, removed, renamed or rewritten
    // shows up as a difference. The order in which ListFolder gives the names counts as well.
    std::vector<std::string> state;
    for (const std::string& name : platform::ListFolder(regions, "*")) {
      std::string text;
      platform::ReadWholeFile(regions + "\\" + name, text);
      state.push_back(name + ":" + text);
    }
    return state;
  }
  // Gives the live point inside RegionDefs, not a copy. After RegionDefs is replaced the point
  // must be fetched again.
  TCoo& DisplayPoint(int32_t region, int32_t index) const { return RegionDefs->Get(region)->DisplayCoos.Get(index); }

  testing::TempFolder temp;
  std::string regions;
  TGameSim* game = nullptr;
};

TEST_F(MapEditorKeysTest, EachArrowAndKeypadKeyMovesTheDisplayPointItsOwnWay) {
  struct Case {
    int32_t key;
    int32_t dx, dy;
  };
  // The moves add up from case to case, as nothing is reset between them. Left, up, right and down
  // cancel out, so the point is back at 548|200 after each row of four. Keypad 1, 5 and 9 move
  // nothing, yet the key still counts as handled.
  const Case cases[] = {
      {ekLeft, -5, 0},    {ekUp, 0, -5},      {ekRight, 5, 0},    {ekDown, 0, 5},
      {ekNumpad4, -5, 0}, {ekNumpad8, 0, -5}, {ekNumpad6, 5, 0},  {ekNumpad2, 0, 5},
      {ekNumpad1, 0, 0},  {ekNumpad5, 0, 0},  {ekNumpad9, 0, 0},
  };
  TMapEditModes modes;
  modes.RegionCoo = true;
  modes.Index = 0;
  game->HoverRegion = MapKeysValmeuse;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TCoo& point = DisplayPoint(MapKeysValmeuse, 0);
    // Copies of the values before the key: point is a reference and changes under the test.
    const int32_t x = point.X, y = point.Y;
    EXPECT_TRUE(HandleMapEditorKey(*game, modes, c.key));
    EXPECT_EQ(point.X, x + c.dx);
    EXPECT_EQ(point.Y, y + c.dy);
    EXPECT_EQ(FileValue("1Valmeuse.rgn", "Coo0"),
              std::to_string(x + c.dx) + "|" + std::to_string(y + c.dy) + "|0");
  }
  // Keys that are neither arrows nor keypad 1 to 9 are left to the others.
  for (int32_t key : {int32_t{ekNumpad0}, 36, 41, 65, 106}) EXPECT_FALSE(HandleMapEditorKey(*game, modes, key)) << key;
  EXPECT_TRUE(Services.Dialogs.Messages.empty());
}

TEST_F(MapEditorKeysTest, WithNoRegionUnderTheMouseOrNoItemChosenNoKeyChangesAnything) {
  // Gives the dynamic graphics mode an item at index 0 which a key could move; without it that
  // mode would have nothing to change.
  game->RegionCmns->Get(MapKeysValmeuse)->AddDynGraphic("Fort.png", "", -1, 100, 200, "", 0);
  Services.Dialogs.Messages.clear();
  const std::vector<std::string> files = FolderState();
  const int32_t facing = RegionDefs->Get(MapKeysValmeuse)->SprFacing;
  struct Case {
    int32_t hover;
    int32_t index;
  };
  // Each case lacks one thing only: the first has a valid index but no region, the second a region
  // but no chosen item.
  const Case cases[] = {{-1, 0}, {MapKeysValmeuse, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hover << " " << c.index);
    game->HoverRegion = c.hover;
    for (int mode = 0; mode < 4; ++mode) {
      TMapEditModes modes;
      modes.RegionCoo = mode == 0;
      modes.Doodad = mode == 1;
      modes.DynGx = mode == 2;
      modes.Sprite = mode == 3;
      modes.Index = c.index;
      for (int32_t key : {ekLeft, ekUp, ekRight, ekDown, ekNumpad2, ekNumpad8, ekNumpad4, ekNumpad6}) {
        // The sprite mode works on the region and needs no item, so with Valmeuse under the mouse
        // keypad 2 would rightly set the facing to 2. It is therefore tried only without a region.
        if (c.hover == -1 || mode != 3) HandleMapEditorKey(*game, modes, key);
      }
      // Keypad 3 is a facing key that the list of arrows above does not hold.
      if (c.hover == -1) HandleMapEditorKey(*game, modes, ekNumpad3);
    }
    EXPECT_EQ(DisplayPoint(MapKeysValmeuse, 0).X, 548);
    EXPECT_EQ(DisplayPoint(MapKeysValmeuse, 0).Y, 200);
    EXPECT_EQ(RegionDefs->Get(MapKeysValmeuse)->Doodads.Get(0)->X, 628);
    EXPECT_EQ(game->RegionCmns->Get(MapKeysValmeuse)->DynX[0], 100);
    EXPECT_EQ(RegionDefs->Get(MapKeysValmeuse)->SprFacing, facing);
    EXPECT_EQ(FolderState(), files);
    EXPECT_EQ(game->EditorStatusText, "");
    EXPECT_EQ(Services.Dialogs.Messages, std::vector<std::string>{});
  }
}

TEST_F(MapEditorKeysTest, AFileWithAnotherNamePartButTheRegionsNumberIsFoundAndRewrittenWhole) {
  // Region 1's file under another name: the files of regions 10 to 19 also
  // match "1*.rgn" and come first; none of them may be written.
  ASSERT_TRUE(platform::MoveFileAt(regions + "\\1Valmeuse.rgn", regions + "\\1Old name.rgn"));
  // Taken after the renaming, so that the new name is part of the state compared with.
  std::vector<std::string> before = FolderState();
  game->HoverRegion = MapKeysValmeuse;
  game->NudgeRegionCoo(0, ekNumpad6);
  game->NudgeDoodad(0, ekNumpad2);
  EXPECT_EQ(FileValue("1Old name.rgn", "Coo0"), "553|200|0");
  // A doodad line holds the kind before the coordinates, so one step down turns 0|628|240 into
  // 0|628|245.
  EXPECT_EQ(FileValue("1Old name.rgn", "Doodad0"), "0|628|245");
  // Only that file changed, and no temporary file stays beside it.
  std::vector<std::string> after = FolderState();
  // A temporary file left behind would make the counts differ. The check must stop the test here,
  // because the loop indexes both lists with the same i.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i].rfind("1Old name.rgn:", 0) != 0) {
      EXPECT_EQ(after[i], before[i]);
    }
  // The rest of the file is as it was.
  EXPECT_EQ(FileValue("1Old name.rgn", "Coo1"), "554|110|0");
  EXPECT_TRUE(Services.Dialogs.Messages.empty());
}

TEST_F(MapEditorKeysTest, WithoutARegionFileTheMoveIsShownAsAMessageAndStaysInMemory) {
  // The new name neither starts with the region's number nor ends in .rgn, so no file is found for
  // region 1.
  ASSERT_TRUE(platform::MoveFileAt(regions + "\\1Valmeuse.rgn", regions + "\\Valmeuse.rgn.old"));
  const std::vector<std::string> before = FolderState();
  game->HoverRegion = MapKeysValmeuse;
  game->NudgeRegionCoo(0, ekNumpad8);
  game->NudgeDoodad(0, ekNumpad4);
  // The facing changes in memory like the two moves, but without a message: three edits, two
  // messages below.
  game->SetSpriteFacing(2);
  EXPECT_EQ(DisplayPoint(MapKeysValmeuse, 0).Y, 195);
  EXPECT_EQ(RegionDefs->Get(MapKeysValmeuse)->Doodads.Get(0)->X, 623);
  EXPECT_EQ(RegionDefs->Get(MapKeysValmeuse)->SprFacing, 2);
  const std::string path = regions + "\\1Valmeuse.rgn";
  EXPECT_EQ(Services.Dialogs.Messages,
            (std::vector<std::string>{"File " + path + " does not exist, can't edit coordinate.",
                                      "File " + path + " does not exist, can't edit doodad."}));
  EXPECT_EQ(FolderState(), before);
}

TEST_F(MapEditorKeysTest, CoordinatesGoBackToTheFileInFileScale) {
  struct Case {
    int32_t mapValue;
    int32_t coefficient;
    int32_t fileValue;
  };
  // The file value is the map value times 100 divided by the coefficient, and halves go to the
  // even neighbour: at 200, 3 gives 1.5 and so 2, 5 gives 2.5 and so 2, 7 gives 3.5 and so 4. A
  // coefficient of 0 leaves the value as it is.
  const Case cases[] = {
      {1593, 100, 1593}, {1593, 50, 3186}, {3, 200, 2}, {5, 200, 2}, {7, 200, 4}, {-5, 200, -2}, {9, 0, 9},
  };
  for (const Case& c : cases) {
    sysMapCoordinatesCoeff = c.coefficient;
    EXPECT_EQ(MapToFileCoordinate(c.mapValue), c.fileValue) << c.mapValue << " " << c.coefficient;
  }
  // Read at 50 (the map at half the file's scale), a point and a doodad
  // written back keep their place in the file: read again, they come back
  // where the editor left them.
  sysMapCoordinatesCoeff = 50;
  // The coefficient is applied while the files are read, so it has to be set before this load: 548
  // at 50 becomes 274.
  RegionDefs = std::make_unique<TRegionDefs>(regions);
  game->HoverRegion = MapKeysValmeuse;
  EXPECT_EQ(DisplayPoint(MapKeysValmeuse, 0).X, 274);
  game->NudgeRegionCoo(0, ekNumpad6);
  game->NudgeDoodad(0, ekNumpad6);
  // The step of 5 is in map units and counts double in the file: 274 + 5 = 279, written as 558.
  // The doodad goes from 314 to 319, written as 638.
  EXPECT_EQ(FileValue("1Valmeuse.rgn", "Coo0"), "558|200|0");
  EXPECT_EQ(FileValue("1Valmeuse.rgn", "Doodad0"), "0|638|240");
  RegionDefs = std::make_unique<TRegionDefs>(regions);
  EXPECT_EQ(DisplayPoint(MapKeysValmeuse, 0).X, 279);
  EXPECT_EQ(RegionDefs->Get(MapKeysValmeuse)->Doodads.Get(0)->X, 319);
}

TEST_F(MapEditorKeysTest, DynamicGraphicsMoveOneUnitInMemoryAndTheStatusSaysWhere) {
  TRegionCmn* common = game->RegionCmns->Get(MapKeysGorelitsa);
  common->AddDynGraphic("Fort.png", "", -1, 100, 200, "", 0);
  common->AddDynGraphic("Camp.png", "", -1, 300, 400, "", 0);
  const std::vector<std::string> files = FolderState();
  game->HoverRegion = MapKeysGorelitsa;
  TMapEditModes modes;
  modes.DynGx = true;
  modes.Index = 1;
  EXPECT_TRUE(HandleMapEditorKey(*game, modes, ekRight));
  EXPECT_TRUE(HandleMapEditorKey(*game, modes, ekUp));
  EXPECT_EQ(common->DynX[1], 301);
  EXPECT_EQ(common->DynY[1], 399);
  EXPECT_EQ(common->DynX[0], 100);
  // The text is compared exactly, with no blank between the x value and "y:".
  EXPECT_EQ(game->EditorStatusText, "DynGx Idx 1 x: 301y: 399");
  // Index 2 is the first one past the two graphics. The key still counts as handled, and the
  // status text says why nothing moved.
  modes.Index = 2;
  EXPECT_TRUE(HandleMapEditorKey(*game, modes, ekDown));
  EXPECT_EQ(game->EditorStatusText, "Only 2 Dyn Gx exists in region 10 , so you can't edit index 2");
  EXPECT_EQ(FolderState(), files);
}

TEST_F(MapEditorKeysTest, TheActiveModeTakesTheKeyInItsOrderAndTheSpriteModeSetsTheFacing) {
  game->HoverRegion = MapKeysGorelitsa;
  game->RegionCmns->Get(MapKeysGorelitsa)->AddDynGraphic("Fort.png", "", -1, 100, 200, "", 0);
  // Coordinates before doodads before dynamic graphics.
  TMapEditModes modes;
  // With three modes on at once, the status text shows which one took the key: it stays empty
  // unless the dynamic graphics mode is reached.
  modes.RegionCoo = modes.Doodad = modes.DynGx = true;
  modes.Index = 1;
  HandleMapEditorKey(*game, modes, ekNumpad2);
  EXPECT_EQ(FileValue("10Gorelitsa.rgn", "Coo1"), "1494|563|0");
  EXPECT_EQ(game->EditorStatusText, "");
  modes.RegionCoo = false;
  // Index 0 is valid for the graphic added above, so a key passed on by the doodad mode would move
  // it and fill the status text.
  modes.Index = 0;
  HandleMapEditorKey(*game, modes, ekNumpad2);
  EXPECT_EQ(game->EditorStatusText, "");  // Gorelitsa has no doodad: the doodad mode took the key
  modes.Doodad = false;
  HandleMapEditorKey(*game, modes, ekNumpad2);
  EXPECT_EQ(game->EditorStatusText, "DynGx Idx 0 x: 100y: 201");

  TMapEditModes sprite;
  sprite.Sprite = true;
  for (int32_t facing = 0; facing <= 3; ++facing) {
    // Counts on the codes of keypad 0 to 3 following one another. Keypad 0 is a facing key here,
    // though the coordinate mode leaves it alone.
    EXPECT_TRUE(HandleMapEditorKey(*game, sprite, ekNumpad0 + facing));
    EXPECT_EQ(RegionDefs->Get(MapKeysGorelitsa)->SprFacing, facing);
    EXPECT_EQ(FileValue("10Gorelitsa.rgn", "SprFacing"), std::to_string(facing));
  }
  EXPECT_FALSE(HandleMapEditorKey(*game, sprite, ekNumpad4));
  EXPECT_EQ(RegionDefs->Get(MapKeysGorelitsa)->SprFacing, 3);
}

TEST_F(MapEditorKeysTest, TheSpriteFacingIsWrittenOnlyUnderTheRegionsExactFileName) {
  // The new name still starts with the region's number, which is enough for the coordinate and
  // doodad edits but not for the facing. That one changes in memory only, and no message tells of
  // it.
  ASSERT_TRUE(platform::MoveFileAt(regions + "\\10Gorelitsa.rgn", regions + "\\10Old name.rgn"));
  const std::vector<std::string> before = FolderState();
  game->HoverRegion = MapKeysGorelitsa;
  game->SetSpriteFacing(3);
  EXPECT_EQ(RegionDefs->Get(MapKeysGorelitsa)->SprFacing, 3);
  EXPECT_EQ(FolderState(), before);
  EXPECT_TRUE(Services.Dialogs.Messages.empty());
}

}  // namespace
}  // namespace tolk
