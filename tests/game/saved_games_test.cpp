// Tests of the saved-game folder operations on copies of the demo's saved game: delete, step back, copy and rename.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/file_utils.h"
#include "core/global_paths.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "game/saved_games.h"
#include "hosting/game_folders.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using SavedGamesNames = std::vector<std::string>;

// The demo's saved game (Tolk/Saves/Demo): its host file and the turn files
// of its three factions ARD, MAR and VOL.
const SavedGamesNames SavedGamesDemoFiles = {"Demo.hst", "Demo~ARD.trn", "Demo~MAR.trn", "Demo~VOL.trn"};

class SavedGamesTest : public testing::DemoGameTest {
 protected:
  SavedGamesTest() {
    SavesFolder = temp.Root + "Saves";
    MPSavesFolder = temp.Root + "MPSaves";
    BackupName = "\\Backup";
    ExtHost = "hst";
    ExtTurn = "trn";
    ExtOrders = "ord";
    sysBackupNum = 12;
    platform::ForceFolders(SavesFolder);
    game = &CreateGameSim();
    game->DataType = DataTypeTurn;
  }

  // The demo's saved game copied into a folder below the temporary root,
  // its files named after name instead of "Demo"; the folder's game path.
  std::string CopyDemoGame(const std::string& relativeFolder, const std::string& name) {
    const std::string folder = temp.Root + relativeFolder;
    EXPECT_TRUE(platform::ForceFolders(folder));
    for (const std::string& file : SavedGamesDemoFiles)
      EXPECT_TRUE(platform::CopyFileTo(Mod + "Saves\\Demo\\" + file,
                                       folder + "\\" + ReplaceTextAnyCase(file, "Demo", name), false));
    return folder;
  }
  // Ends turns 1 .. count of the game the way the host does: each time the
  // host file is a little different (blank lines after its end, which a
  // reader passes over), then the backups rotate.
  void EndTurns(const std::string& folder, const std::string& name, int32_t count) {
    for (int32_t turn = 1; turn <= count; ++turn) {
      platform::WriteFileAtomic(folder + "\\" + name + ".hst", HostOfTurn(turn));
      ASSERT_TRUE(RotateBackups(folder, folder + "\\" + name + "~ARD.trn", turn + 1)) << turn;
    }
  }
  std::string HostOfTurn(int32_t turn) const {
    std::string text;
    platform::ReadWholeFile(Mod + "Saves\\Demo\\Demo.hst", text);
    return text + std::string(static_cast<size_t>(turn) * 2, '\n');
  }
  std::string Read(const std::string& path) const {
    std::string text;
    if (!platform::ReadWholeFile(path, text)) return "<missing>";
    return text;
  }
  // Every file below the folder, relative to it.
  SavedGamesNames Tree(const std::string& folder) const {
    SavedGamesNames names;
    for (const std::string& path : platform::ListFilesRecursive(folder, "*"))
      names.push_back(path.substr(IncludeTrailingBackslash(folder).size()));
    return names;
  }
  // The names of the files that reached the trash.
  SavedGamesNames Trashed() const {
    return platform::ListFolder(platform::GamePath(temp.NativeRoot) + "\\share\\Trash\\files", "*");
  }
  // The picker lists the file; its row.
  int32_t Row(const std::string& file) {
    game->FileListPaths.push_back(file);
    return static_cast<int32_t>(game->FileListPaths.size()) - 1;
  }

  testing::TempFolder temp;
  testing::ScopedEnv dataHome{"XDG_DATA_HOME", temp.NativeRoot + "/share"};
  TGameSim* game = nullptr;
};

TEST_F(SavedGamesTest, StepBackPutsBackupOneInPlaceAndShiftsTheOthersDownUpToTheBackupCount) {
  struct Case {
    int32_t backupCount;
    SavedGamesNames backups;  // the backup folders left, each with its turn marker
  };
  const Case cases[] = {
      {12, {"Backup1\\Demo~ARD - Turn2.tag", "Backup2\\Demo~ARD - Turn1.tag"}},
      {3, {"Backup1\\Demo~ARD - Turn2.tag", "Backup2\\Demo~ARD - Turn1.tag"}},
      // Backup3 is beyond the count: it stays where it is.
      {2, {"Backup1\\Demo~ARD - Turn2.tag", "Backup3\\Demo~ARD - Turn1.tag"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.backupCount);
    const std::string folder = CopyDemoGame("Saves\\Demo", "Demo");
    EndTurns(folder, "Demo", 2);
    // The player's orders of turn 3, then the end of turn 3.
    platform::WriteFileAtomic(folder + "\\Demo~ARD.ord", "orders of turn 3");
    platform::WriteFileAtomic(folder + "\\Demo.hst", HostOfTurn(3));
    ASSERT_TRUE(RotateBackups(folder, folder + "\\Demo~ARD.trn", 4));
    platform::WriteFileAtomic(folder + "\\Demo.hst", HostOfTurn(4));
    sysBackupNum = c.backupCount;
    game->FileListFilter = "De";

    game->RestorePreviousTurn(Row(folder + "\\Demo~ARD.trn"));

    EXPECT_EQ(Read(folder + "\\Demo.hst"), HostOfTurn(3));
    EXPECT_EQ(Read(folder + "\\Demo~ARD.ord"), "orders of turn 3");
    SavedGamesNames tree = Tree(folder);
    SavedGamesNames backupMarkers;
    for (const std::string& name : tree)
      if (name.find(".tag") != std::string::npos) backupMarkers.push_back(name);
    // The marker of turn 3 did not come back into the game folder.
    EXPECT_EQ(backupMarkers, c.backups);
    EXPECT_TRUE(platform::FileExists(folder + "\\Backup1\\Demo.hst"));
    EXPECT_EQ(Read(folder + "\\Backup1\\Demo.hst"), HostOfTurn(2));
    // What Backup1 held went to the trash, not into nothing.
    const SavedGamesNames trashed = Trashed();
    EXPECT_NE(std::find(trashed.begin(), trashed.end(), "Demo~ARD - Turn3.tag"), trashed.end());
    EXPECT_TRUE(game->FileListDirty);
    EXPECT_EQ(game->FileListFilter, "");
    ASSERT_TRUE(platform::DeleteTreeAt(folder));
    game->FileListDirty = false;
  }
}

TEST_F(SavedGamesTest, StepBackWithOnlyBackupOneEmptiesTheBackupsAndWithoutOneChangesNothing) {
  const std::string folder = CopyDemoGame("Saves\\Demo", "Demo");
  EndTurns(folder, "Demo", 1);
  platform::WriteFileAtomic(folder + "\\Demo.hst", HostOfTurn(2));
  game->RestorePreviousTurn(Row(folder + "\\Demo~ARD.trn"));
  EXPECT_EQ(Read(folder + "\\Demo.hst"), HostOfTurn(1));
  EXPECT_FALSE(platform::FolderExists(folder + "\\Backup1"));
  const SavedGamesNames restored = Tree(folder);
  EXPECT_EQ(restored, SavedGamesDemoFiles);

  game->RestorePreviousTurn(0);
  EXPECT_EQ(Tree(folder), restored);
  EXPECT_EQ(Read(folder + "\\Demo.hst"), HostOfTurn(1));
}

TEST_F(SavedGamesTest, AGameWhoseNameHoldsTagGetsItsHostAndTurnFilesBack) {
  // Only the turn marker stays in the backup: "Heritage" holds the letters
  // "tag", and its host file must come back with the previous turn.
  const std::string folder = CopyDemoGame("Saves\\Heritage", "Heritage");
  EndTurns(folder, "Heritage", 2);
  platform::WriteFileAtomic(folder + "\\Heritage.hst", HostOfTurn(3));
  game->RestorePreviousTurn(Row(folder + "\\Heritage~ARD.trn"));
  EXPECT_EQ(Read(folder + "\\Heritage.hst"), HostOfTurn(2));
  EXPECT_FALSE(platform::FileExists(folder + "\\Heritage~ARD - Turn2.tag"));
  EXPECT_TRUE(platform::FileExists(folder + "\\Backup1\\Heritage~ARD - Turn1.tag"));
}

TEST_F(SavedGamesTest, DeleteSendsTheGameWithItsBackupsToTheTrashAndLeavesTheOthers) {
  const std::string folder = CopyDemoGame("Saves\\Demo", "Demo");
  const std::string other = CopyDemoGame("Saves\\Other", "Other");
  EndTurns(folder, "Demo", 2);
  const int32_t row = Row(folder + "\\Demo~ARD.trn");
  game->DeleteSavedGame(row);
  EXPECT_FALSE(platform::FolderExists(folder));
  EXPECT_EQ(Tree(other).size(), SavedGamesDemoFiles.size());
  const SavedGamesNames trashed = Trashed();
  for (const char* name : {"Demo~ARD - Turn1.tag", "Demo~ARD - Turn2.tag", "Demo~ARD.trn"})
    EXPECT_NE(std::find(trashed.begin(), trashed.end(), name), trashed.end()) << name;
  EXPECT_TRUE(game->FileListDirty);
}

TEST_F(SavedGamesTest, FoldersNamedSavesOrOutsideTheSavesFoldersAreNeverTouched) {
  // Each case's row file names a folder that no operation may change.
  struct Case {
    const char* folder;  // below the temporary root
    const char* file;    // the row's file in it
  };
  const Case cases[] = {
      {"Saves\\My Saves 2", "Game~ARD.trn"},
      {"Saves\\old saves", "Game~ARD.trn"},
      {"Saves", "Game~ARD.trn"},
      {"MPSaves", "Game~ARD.trn"},
      {"Elsewhere\\Game", "Game~ARD.trn"},
      {"Saves\\Game\\..\\..\\Elsewhere\\Game", "Game~ARD.trn"},
  };
  CopyDemoGame("Saves\\My Saves 2", "Game");
  CopyDemoGame("Saves\\old saves", "Game");
  CopyDemoGame("Saves", "Game");
  CopyDemoGame("MPSaves", "Game");
  const std::string elsewhere = CopyDemoGame("Elsewhere\\Game", "Game");
  for (const char* f : {"Saves\\My Saves 2", "Saves\\old saves", "Saves", "MPSaves", "Elsewhere\\Game"}) {
    EndTurns(temp.Root + f, "Game", 1);
    platform::WriteFileAtomic(temp.Root + f + "\\Game.hst", HostOfTurn(2));
  }
  const SavedGamesNames before = Tree(temp.Root);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string file = temp.Root + c.folder + "\\" + c.file;
    game->GameFile = file;
    game->DeleteSavedGame(Row(file));
    game->RestorePreviousTurn(Row(file));
    game->EditedGameName = "Renamed";
    game->CopySavedGame(Row(file));
    game->EditedGameName = "Copied";
    game->CopySavedGame(-1);
    EXPECT_EQ(Tree(temp.Root), before);
    EXPECT_EQ(Read(elsewhere + "\\Game.hst"), HostOfTurn(2));
    EXPECT_EQ(game->EditedGameName, "");
  }
  EXPECT_TRUE(Trashed().empty());
}

TEST_F(SavedGamesTest, NothingHappensInTheScenarioPickerOrForARowBeyondTheList) {
  const std::string folder = CopyDemoGame("Saves\\Demo", "Demo");
  EndTurns(folder, "Demo", 1);
  const SavedGamesNames before = Tree(temp.Root);
  const int32_t row = Row(folder + "\\Demo~ARD.trn");
  struct Case {
    int32_t dataType;
    int32_t row;
  };
  const Case cases[] = {{DataTypeScenario, row}, {DataTypeTurn, row + 1}, {DataTypeTurn, -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dataType << " " << c.row);
    game->DataType = c.dataType;
    game->GameFile = folder + "\\Demo~ARD.trn";
    game->FileListDirty = false;
    game->DeleteSavedGame(c.row);
    EXPECT_TRUE(game->FileListDirty);  // the ending steps run all the same
    game->RestorePreviousTurn(c.row);
    game->EditedGameName = "Other";
    game->CopySavedGame(c.row);
    if (c.dataType == DataTypeScenario) game->CopySavedGame(-1);
    EXPECT_EQ(Tree(temp.Root), before);
  }
}

TEST_F(SavedGamesTest, RenamingMovesTheFolderAndRenamesItsFilesNumberingANameThatExists) {
  struct Case {
    SavedGamesNames existing;  // game folders of that name already in Saves
    const char* target;
  };
  const Case cases[] = {
      {{}, "Campaign"},
      {{"Campaign"}, "Campaign0"},
      {{"Campaign", "Campaign0"}, "Campaign1"},
      {{"campaign", "Campaign1"}, "Campaign0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ASSERT_TRUE(platform::DeleteTreeAt(SavesFolder));
    const std::string folder = CopyDemoGame("Saves\\Demo", "Demo");
    EndTurns(folder, "Demo", 1);
    for (const std::string& name : c.existing) CopyDemoGame("Saves\\" + name, name);
    game->GameFile = folder + "\\Demo~MAR.trn";
    game->EditedGameName = "Campaign";
    game->CopySavedGame(Row(folder + "\\Demo~ARD.trn"));
    const std::string target = SavesFolder + "\\" + c.target;
    EXPECT_FALSE(platform::FolderExists(folder));
    EXPECT_EQ(Tree(target), (SavedGamesNames{"Backup1\\Demo.hst", "Backup1\\Demo~ARD - Turn1.tag", "Backup1\\Demo~ARD.trn",
                                             "Backup1\\Demo~MAR.trn", "Backup1\\Demo~VOL.trn", "Campaign.hst",
                                             "Campaign~ARD.trn", "Campaign~MAR.trn", "Campaign~VOL.trn"}));
    // The loaded game was the renamed one: it follows.
    EXPECT_EQ(game->GameFile, target + "\\Campaign~MAR.trn");
    EXPECT_EQ(game->EditedGameName, "");
    for (const std::string& name : c.existing)
      EXPECT_EQ(Tree(SavesFolder + "\\" + name).size(), SavedGamesDemoFiles.size()) << name;
  }
}

TEST_F(SavedGamesTest, RenamingAnotherGameLeavesTheLoadedGameWhereItIs) {
  const std::string loaded = CopyDemoGame("Saves\\Demo", "Demo");
  const std::string other = CopyDemoGame("Saves\\Other", "Other");
  game->GameFile = loaded + "\\Demo~ARD.trn";
  game->EditedGameName = "Renamed";
  game->CopySavedGame(Row(other + "\\Other~VOL.trn"));
  EXPECT_TRUE(platform::FileExists(SavesFolder + "\\Renamed\\Renamed~VOL.trn"));
  EXPECT_EQ(game->GameFile, loaded + "\\Demo~ARD.trn");
}

TEST_F(SavedGamesTest, CopyingTheLoadedGameCopiesItsWholeFolderUnderTheNewName) {
  struct Case {
    SavedGamesNames existing;
    const char* target;
  };
  const Case cases[] = {{{}, "Copy"}, {{"Copy"}, "Copy0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ASSERT_TRUE(platform::DeleteTreeAt(SavesFolder));
    const std::string folder = CopyDemoGame("Saves\\Demo", "Demo");
    EndTurns(folder, "Demo", 1);
    for (const std::string& name : c.existing) CopyDemoGame("Saves\\" + name, "Other");
    const SavedGamesNames before = Tree(folder);
    game->GameFile = folder + "\\Demo~ARD.trn";
    game->EditedGameName = "copy";
    game->CopySavedGame(-1);
    const std::string target = SavesFolder + "\\" + c.target;
    EXPECT_EQ(Tree(folder), before);
    EXPECT_EQ(Tree(target), (SavedGamesNames{"Backup1\\copy.hst", "Backup1\\copy~ARD - Turn1.tag", "Backup1\\copy~ARD.trn",
                                             "Backup1\\copy~MAR.trn", "Backup1\\copy~VOL.trn", "copy.hst",
                                             "copy~ARD.trn", "copy~MAR.trn", "copy~VOL.trn"}));
    EXPECT_EQ(Read(target + "\\copy.hst"), Read(folder + "\\Demo.hst"));
    EXPECT_EQ(game->GameFile, folder + "\\Demo~ARD.trn");
    // A game already in a folder of that name keeps its files alone.
    for (const std::string& name : c.existing) EXPECT_EQ(Tree(SavesFolder + "\\" + name).size(), 4u);
  }
}

TEST_F(SavedGamesTest, ATypedNameBecomesOneSafeNameInsideTheSavesFolder) {
  struct Case {
    const char* typed;
    const char* folder;  // the new game's folder in Saves; empty: nothing is made
  };
  const Case cases[] = {
      {"..\\..\\Evil", "_.._Evil"},
      {"../Evil", "_Evil"},
      {"..", ""},
      {"  ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(platform::DeleteTreeAt(SavesFolder));
    const std::string folder = CopyDemoGame("Saves\\Demo", "Demo");
    game->GameFile = folder + "\\Demo~ARD.trn";
    game->EditedGameName = c.typed;
    game->CopySavedGame(-1);
    SavedGamesNames expected = {"Demo"};
    if (*c.folder) expected.push_back(c.folder);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(platform::ListFolder(SavesFolder, "*", platform::ListKind::Folders), expected);
    EXPECT_EQ(platform::ListFolder(temp.Root, "*", platform::ListKind::Both), (SavedGamesNames{"Saves"}));
  }
}

}  // namespace
}  // namespace tolk
