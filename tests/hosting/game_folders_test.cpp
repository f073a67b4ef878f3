// Tests of game folders: file names, new game folders, the host and turn files of a turn, the new scenario and the rotating backups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/uids.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "game/zip_files.h"
#include "hosting/game_folders.h"
#include "hosting/host_file_links.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::ServiceScope;
using testing::TempFolder;
using Names = std::vector<std::string>;

void ResetGameState() {
  ResetGameFactions();
  TForceIndex::Reset();
  ResetUIDCounters();
  ResetSettingsToDefaults();
  ResetFactionDefs();
  ResetLocalStrings();
  TFileParser::Reset();
}

class GameFoldersTest : public ::testing::Test {
 protected:
  GameFoldersTest() {
    ResetGameState();
    SavesFolder = folder.Root + "Saves";
    MPSavesFolder = folder.Root + "MPSaves";
    ExtHost = "hst";
    ExtTurn = "trn";
    ExtOrders = "ord";
    ExtScenario = "scn";
    BackupName = "\\Backup";
    links.GameDataType = [this] { return dataType; };
    links.GameFile = [this] { return gameFile; };
    links.GameOnline = [this] { return online; };
    links.GameSerialize = [this](std::string& text, TFaction* viewing, bool fullView) {
      if (failSerialize) return false;
      text = "{Gamesim}\r\n" + (viewing ? std::to_string(viewing->UID) : std::string("whole game")) + "\r\n" +
             (fullView ? "full view" : "own view") + "\r\n{/Gamesim}\r\n";
      return true;
    };
    links.GameSetViewFactionUID = [this](int32_t uid) { viewSettings.push_back(uid); };
    links.GameSetRandomSeed = [this](int32_t seed) { randomSeed = seed; };
    links.GameShowTimedMessage = [this](const std::string& text) { messages.push_back(text); };
    links.HostRenewSimpleSupply = [this] { return firstTurnSteps.push_back("supply"), true; };
    links.HostCalcWeatherPatterns = [this] { return firstTurnSteps.push_back("weather"), true; };
    links.FactionRandomizeLeaders = [this](TFaction&) { firstTurnSteps.push_back("leaders"); };
    links.PauseMilliseconds = [this](int32_t ms) { pauses.push_back(ms); };
    host_links::SetHostFileLinkOverrides(&links);
  }
  ~GameFoldersTest() override {
    host_links::SetHostFileLinkOverrides(nullptr);
    ResetGameState();
    ResetGlobalPaths();
  }

  // Three factions: ARD and VOL major, CMN minor with its own file identifier.
  void MakeFactions() {
    FactionDefs = std::make_unique<TFactionDefs>();
    const char* tags[] = {"ARD", "VOL", "CMN"};
    for (int32_t i = 0; i < 3; ++i) {
      TFactionDefStruc rec;
      rec.UID = i;
      rec.FactionTag = tags[i];
      rec.FactionFileID = i == 2 ? "CM2" : tags[i];
      rec.IsMajor = i < 2;
      rec.Name = std::string("Nation ") + tags[i];
      FactionDefs->Add(std::make_unique<TFactionDef>(rec));
      TFactions& game = GameFactions();
      game.AddFaction(TFaction::Create(&game, i));
    }
  }
  TFaction* Faction(int32_t index) { return GameFactions().GetFaction(index); }
  std::string GameFolder() { return folder.Root + "Saves\\Campaign"; }

  ServiceScope services;
  TempFolder folder;
  host_links::THostFileLinkOverrides links;
  int32_t dataType = 1;
  std::string gameFile = "\\Saves\\Campaign\\Campaign.hst";
  bool online = false;
  bool failSerialize = false;
  std::vector<int32_t> viewSettings;
  int32_t randomSeed = -1;
  std::vector<std::string> messages;
  std::vector<std::string> firstTurnSteps;
  std::vector<int32_t> pauses;
};

TEST_F(GameFoldersTest, FileNameBuilders) {
  struct Case {
    std::string built;
    const char* expected;
  };
  const Case cases[] = {
      {ScenarioFileName("\\Mod\\Scens\\Campaign.scn"), "Campaign.scn"},
      {HostFileName("\\Saves\\Campaign\\Campaign.hst"), "Campaign.hst"},
      {HostFileName("Campaign"), "Campaign.hst"},
      {TurnFileName("Campaign.hst", "FRA"), "Campaign~FRA.trn"},
      {OrderFileName("\\Saves\\Campaign\\Campaign.hst", "FRA"), "Campaign~FRA.ord"},
      // Identifiers from data never carry a folder into the name.
      {OrderFileName("Campaign.hst", "..\\..\\x"), "Campaign~_.._x.ord"},
      {TurnFileName("Campaign.hst", "A/B"), "Campaign~A_B.trn"},
      {BaseGameName("Campaign~FRA.trn"), "Campaign"},
      {BaseGameName("Campaign.hst"), "Campaign.hst"},
      {BaseGameName("\\Saves\\A~B\\Game~X~FRA.ord"), "Game~X"},
      {FactionTagOfFile("\\Saves\\G\\Campaign~FRA.trn"), "FRA"},
      {FactionTagOfFile("Campaign~FR"), "FR"},
      {FactionTagOfFile("FRAorders.ord"), "FRA"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST_F(GameFoldersTest, NewGameFoldersTakeTheFirstFreeName) {
  folder.Write("Saves/Campaign/old.hst", "x");
  EXPECT_EQ(MakeGameDir("\\Mod\\Scens\\Campaign.scn", false, ""), folder.Root + "Saves\\Campaign0");
  EXPECT_EQ(MakeGameDir("Campaign.scn", false, ""), folder.Root + "Saves\\Campaign1");
  EXPECT_TRUE(platform::FolderExists(folder.Root + "Saves\\Campaign1"));
  EXPECT_EQ(MakeGameDir("Fresh.scn", false, ""), folder.Root + "Saves\\Fresh");
  // A name that is no folder name makes no folder.
  EXPECT_EQ(MakeGameDir("..", false, ""), "");
  EXPECT_EQ(CountLogLines("Not a usable game name:"), 1);
}

TEST_F(GameFoldersTest, OnlineFolderIsEmptiedFirst) {
  folder.Write("MPSaves/KEY42/old.trn", "x");
  folder.Write("MPSaves/KEY42/Backup1/old.hst", "x");
  EXPECT_EQ(MakeGameDir("Campaign.scn", true, "KEY42"), folder.Root + "MPSaves\\KEY42");
  EXPECT_TRUE(platform::FolderExists(folder.Root + "MPSaves\\KEY42"));
  EXPECT_TRUE(platform::ListFolder(folder.Root + "MPSaves\\KEY42", "*", platform::ListKind::Both).empty());
  // A key from outside never reaches another folder.
  EXPECT_EQ(MakeGameDir("Campaign.scn", true, "..\\.."), folder.Root + "MPSaves\\_");
  EXPECT_EQ(MakeGameDir("Campaign.scn", true, ""), "");
}

TEST_F(GameFoldersTest, HostAndTurnFilesOfATurn) {
  MakeFactions();
  Faction(2)->AILevel = 2;
  platform::ForceFolders(GameFolder());
  ASSERT_TRUE(GenerateTurnFiles(GameFolder() + "\\"));
  EXPECT_EQ(platform::ListFolder(GameFolder(), "*"),
            (Names{"Campaign.hst", "Campaign~ARD.trn", "Campaign~CM2.trn", "Campaign~VOL.trn"}));
  EXPECT_EQ(folder.Read("Saves/Campaign/Campaign.hst"), "{Gamesim}\r\nwhole game\r\nfull view\r\n{/Gamesim}\r\n");
  TextLines lines;
  ASSERT_TRUE(LoadGameFileLines(GameFolder() + "\\Campaign~VOL.trn", lines));
  EXPECT_EQ(lines[1], std::to_string(Faction(1)->UID));
  EXPECT_EQ(lines[2], "own view");
  // The viewing faction is set for each turn file and cleared after it.
  EXPECT_EQ(viewSettings, (std::vector<int32_t>{Faction(0)->UID, -1, Faction(1)->UID, -1, Faction(2)->UID, -1}));
  // A host file is not a new game: nothing of the first turn runs.
  EXPECT_TRUE(firstTurnSteps.empty());
  EXPECT_EQ(Faction(2)->AILevel, 2);
}

TEST_F(GameFoldersTest, ZippedOrPlainAsTheSettingsAsk) {
  MakeFactions();
  platform::ForceFolders(GameFolder());
  struct Case {
    bool useZip, editor, online;
    bool hostZipped, turnZipped;
  };
  const Case cases[] = {
      {false, false, false, false, false},
      {true, false, false, true, true},
      {true, true, false, false, false},
      {false, false, true, false, true},
      {true, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.useZip) + std::to_string(c.editor) + std::to_string(c.online));
    UseZip = c.useZip;
    EditorMode = c.editor;
    online = c.online;
    ASSERT_TRUE(GenerateTurnFiles(GameFolder()));
    EXPECT_EQ(folder.Read("Saves/Campaign/Campaign.hst").substr(0, 2) == "PK", c.hostZipped);
    EXPECT_EQ(folder.Read("Saves/Campaign/Campaign~ARD.trn").substr(0, 2) == "PK", c.turnZipped);
  }
}

TEST_F(GameFoldersTest, FactionsWithoutATurnFileLoseTheOldOne) {
  MakeFactions();
  platform::ForceFolders(GameFolder());
  for (const char* name : {"Campaign~ARD.trn", "Campaign~VOL.trn", "Campaign~CM2.trn"})
    folder.Write(std::string("Saves/Campaign/") + name, "old");
  rulNoTurnFileForAI = true;
  Faction(1)->AILevel = 1;      // VOL played by the computer
  Faction(2)->Unselectable = 1; // CMN out of the game
  ASSERT_TRUE(GenerateTurnFiles(GameFolder()));
  EXPECT_EQ(platform::ListFolder(GameFolder(), "*"), (Names{"Campaign.hst", "Campaign~ARD.trn"}));

  // In an online game every faction still in the game gets one.
  online = true;
  ASSERT_TRUE(GenerateTurnFiles(GameFolder()));
  EXPECT_EQ(platform::ListFolder(GameFolder(), "*"), (Names{"Campaign.hst", "Campaign~ARD.trn", "Campaign~VOL.trn"}));

  // Without the computer opponent every faction is played by a person.
  online = false;
  AIActivated = false;
  ASSERT_TRUE(GenerateTurnFiles(GameFolder()));
  EXPECT_EQ(Faction(1)->AILevel, 0);
  EXPECT_TRUE(platform::FileExists(GameFolder() + "\\Campaign~VOL.trn"));
}

TEST_F(GameFoldersTest, FailuresAreNeverSuccess) {
  MakeFactions();
  // No game folder.
  EXPECT_FALSE(GenerateTurnFiles(folder.Root + "Saves\\Missing"));
  EXPECT_EQ(CountLogLines("Game directory doesn't exists"), 1);
  // A turn file loaded: not a game that can be hosted.
  platform::ForceFolders(GameFolder());
  dataType = 2;
  EXPECT_FALSE(GenerateTurnFiles(GameFolder()));
  EXPECT_EQ(CountLogLines("This data type can't be used for hosting, DataType:"), 1);
  EXPECT_TRUE(platform::ListFolder(GameFolder(), "*").empty());
  // A file that cannot be written (a folder holds its name): one retry after
  // a pause, then the player is told, and the writing stops there: the
  // files after it are not written, and the whole write is a failure.
  dataType = 1;
  platform::ForceFolders(GameFolder() + "\\Campaign~VOL.trn");
  EXPECT_FALSE(GenerateTurnFiles(GameFolder()));
  EXPECT_EQ(pauses, std::vector<int32_t>{1000});
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_TRUE(platform::FileExists(GameFolder() + "\\Campaign~ARD.trn"));
  EXPECT_FALSE(platform::FileExists(GameFolder() + "\\Campaign~CM2.trn"));
  // The game could not be written at all.
  failSerialize = true;
  EXPECT_FALSE(GenerateTurnFiles(GameFolder()));
  failSerialize = false;

  // A host file that cannot be written leaves no turn file of the new turn
  // beside the old host file.
  ASSERT_TRUE(platform::DeleteTreeAt(GameFolder()));
  ASSERT_TRUE(platform::ForceFolders(GameFolder()));
  const platform::FileChangeHook fullDisk = [](platform::FileChange change, const std::string& path) {
    return change != platform::FileChange::Write || path.find("Campaign.hst") == std::string::npos;
  };
  platform::SetFileChangeHook(&fullDisk);
  EXPECT_FALSE(GenerateTurnFiles(GameFolder()));
  platform::SetFileChangeHook(nullptr);
  EXPECT_EQ(platform::ListFolder(GameFolder(), "*"), Names{});
}

TEST_F(GameFoldersTest, NewGameFromAScenarioPreparesTheFirstTurn) {
  MakeFactions();
  dataType = 0;
  gameFile = "\\Mod\\Scens\\Campaign.scn";
  DiffLevel = 3;
  RandomGenerals = 1;
  Faction(0)->AILevel = 5;
  const std::string made = StartNewGameFiles(gameFile, "");
  EXPECT_EQ(made, folder.Root + "Saves\\Campaign");
  EXPECT_EQ(platform::ListFolder(made, "*"),
            (Names{"Campaign.hst", "Campaign~ARD.trn", "Campaign~CM2.trn", "Campaign~VOL.trn"}));
  EXPECT_EQ(firstTurnSteps, (std::vector<std::string>{"supply", "leaders", "leaders", "leaders", "weather"}));
  // Major factions are played by people, the others at the difficulty level.
  EXPECT_EQ(Faction(0)->AILevel, 0);
  EXPECT_EQ(Faction(2)->AILevel, 3);
  EXPECT_GE(randomSeed, 10000 - 2047);
  EXPECT_LE(randomSeed, 10000 + 2047);
  // When the files cannot be written the new game has no folder to offer.
  failSerialize = true;
  EXPECT_EQ(StartNewGameFiles(gameFile, ""), "");
}

TEST_F(GameFoldersTest, NewScenarioIsWrittenOverItsFile) {
  gameFile = folder.Root + "Campaign.scn";
  dataType = 1;
  EXPECT_FALSE(GenerateNewScen());
  EXPECT_EQ(CountLogLines("Not a scenario file"), 1);
  dataType = 0;
  ASSERT_TRUE(GenerateNewScen());
  EXPECT_EQ(folder.Read("Campaign.scn"), "{Gamesim}\r\nwhole game\r\nown view\r\n{/Gamesim}\r\n");
  failSerialize = true;
  EXPECT_FALSE(GenerateNewScen());
}

class BackupsTest : public GameFoldersTest {
 protected:
  void FillGameFolder() {
    folder.Write("Saves/Campaign/Campaign.hst", "host");
    folder.Write("Saves/Campaign/Campaign~ARD.ord", "orders");
    folder.Write("Saves/Campaign/Campaign~VOL.ORD", "upper-case orders");
    folder.Write("Saves/Campaign/Campaign~ARD.trn", "turn");
  }
  std::string Backup(int i) { return "Saves/Campaign/Backup" + std::to_string(i); }
};

TEST_F(BackupsTest, FolderFilesGoToANewBackup1) {
  FillGameFolder();
  ASSERT_TRUE(RotateBackups(GameFolder(), gameFile, 8));
  EXPECT_EQ(platform::ListFolder(GameFolder() + "\\Backup1", "*"),
            (Names{"Campaign - Turn7.tag", "Campaign.hst", "Campaign~ARD.ord", "Campaign~ARD.trn",
                   "Campaign~VOL.ORD"}));
  EXPECT_EQ(folder.Read(Backup(1) + "/Campaign - Turn7.tag"), "");
  EXPECT_EQ(folder.Read(Backup(1) + "/Campaign~ARD.ord"), "orders");
  // Orders files leave the game folder; the extension is compared as written.
  EXPECT_EQ(platform::ListFolder(GameFolder(), "*"),
            (Names{"Campaign.hst", "Campaign~ARD.trn", "Campaign~VOL.ORD"}));
}

TEST_F(BackupsTest, FullRotationDropsTheOldest) {
  FillGameFolder();
  sysBackupNum = 12;
  for (int i = 1; i <= 12; ++i) folder.Write(Backup(i) + "/mark.txt", std::to_string(i));
  ASSERT_TRUE(RotateBackups(GameFolder(), gameFile, 20));
  for (int i = 2; i <= 12; ++i) EXPECT_EQ(folder.Read(Backup(i) + "/mark.txt"), std::to_string(i - 1));
  EXPECT_FALSE(folder.Exists(Backup(13)));
  EXPECT_FALSE(folder.Exists(Backup(1) + "/mark.txt"));
  EXPECT_TRUE(folder.Exists(Backup(1) + "/Campaign - Turn19.tag"));
  // Subfolders are not copied into the new backup.
  EXPECT_EQ(platform::ListFolder(GameFolder() + "\\Backup1", "*", platform::ListKind::Folders), Names{});
}

TEST_F(BackupsTest, OneBackupIsMadeAnewEachTurn) {
  FillGameFolder();
  sysBackupNum = 1;
  folder.Write(Backup(1) + "/mark.txt", "old");
  ASSERT_TRUE(RotateBackups(GameFolder(), gameFile, 3));
  EXPECT_FALSE(folder.Exists(Backup(1) + "/mark.txt"));
  EXPECT_FALSE(folder.Exists(Backup(2)));
  EXPECT_TRUE(folder.Exists(Backup(1) + "/Campaign - Turn2.tag"));
}

TEST_F(BackupsTest, TheHostsLockAndTemporaryFilesAreNotBackedUp) {
  FillGameFolder();
  // A write killed half way leaves its temporary file; a host holds its lock.
  folder.Write("Saves/Campaign/Campaign~ARD.trn.4242-0.tmp", "half a file");
  folder.Write("Saves/Campaign/Campaign.TMP", "");
  folder.Write("Saves/Campaign/!Hosting.lock", "");
  ASSERT_TRUE(RotateBackups(GameFolder(), gameFile, 8));
  EXPECT_EQ(platform::ListFolder(GameFolder() + "\\Backup1", "*"),
            (Names{"Campaign - Turn7.tag", "Campaign.hst", "Campaign~ARD.ord", "Campaign~ARD.trn",
                   "Campaign~VOL.ORD"}));
}

// The end of a turn puts the old host and turn files into the new first
// backup as they were, each replaced by its new file or, for a faction that
// gets none, gone from the game folder; a file the turn does not write is
// copied and stays; one named in another case than the turn names its file
// is copied too, and then written over.
TEST_F(BackupsTest, TheFilesATurnReplacesGoToBackup1AsTheyWere) {
  MakeFactions();
  rulNoTurnFileForAI = true;
  Faction(1)->AILevel = 1;  // VOL played by the computer: no turn file
  FillGameFolder();
  folder.Write("Saves/Campaign/Campaign~VOL.trn", "old computer turn");
  folder.Write("Saves/Campaign/Campaign~cm2.trn", "old turn in another case");
  folder.Write("Saves/Campaign/Replay_ARD.rpl", "replay");
  folder.Write(Backup(1) + "/mark.txt", "1");
  ASSERT_TRUE(EndTurnFiles(GameFolder(), gameFile, 8));
  EXPECT_EQ(platform::ListFolder(GameFolder() + "\\Backup1", "*"),
            (Names{"Campaign - Turn7.tag", "Campaign.hst", "Campaign~ARD.ord", "Campaign~ARD.trn", "Campaign~cm2.trn",
                   "Campaign~VOL.ORD", "Campaign~VOL.trn", "Replay_ARD.rpl"}));
  EXPECT_EQ(folder.Read(Backup(1) + "/Campaign.hst"), "host");
  EXPECT_EQ(folder.Read(Backup(1) + "/Campaign~ARD.trn"), "turn");
  EXPECT_EQ(folder.Read(Backup(1) + "/Campaign~VOL.trn"), "old computer turn");
  EXPECT_EQ(folder.Read(Backup(1) + "/Campaign~cm2.trn"), "old turn in another case");
  EXPECT_EQ(folder.Read(Backup(1) + "/Replay_ARD.rpl"), "replay");
  EXPECT_EQ(folder.Read(Backup(2) + "/mark.txt"), "1");
  EXPECT_EQ(platform::ListFolder(GameFolder(), "*"),
            (Names{"Campaign.hst", "Campaign~ARD.trn", "Campaign~cm2.trn", "Campaign~VOL.ORD", "Replay_ARD.rpl"}));
  EXPECT_EQ(folder.Read("Saves/Campaign/Campaign.hst"), "{Gamesim}\r\nwhole game\r\nfull view\r\n{/Gamesim}\r\n");
  EXPECT_EQ(folder.Read("Saves/Campaign/Campaign~ARD.trn"),
            "{Gamesim}\r\n" + std::to_string(Faction(0)->UID) + "\r\nown view\r\n{/Gamesim}\r\n");
  EXPECT_EQ(folder.Read("Saves/Campaign/Campaign~cm2.trn"),
            "{Gamesim}\r\n" + std::to_string(Faction(2)->UID) + "\r\nown view\r\n{/Gamesim}\r\n");
  EXPECT_EQ(folder.Read("Saves/Campaign/Replay_ARD.rpl"), "replay");
  EXPECT_FALSE(folder.Exists("Saves/Campaign/!NextTurn"));
}

// A new backup that cannot be made whole (a full disk) never pushes out the
// oldest one, and the orders files stay in the game folder.
TEST_F(BackupsTest, ABackupThatCannotBeMadeReplacesNothing) {
  FillGameFolder();
  sysBackupNum = 2;
  folder.Write(Backup(1) + "/mark.txt", "1");
  folder.Write(Backup(2) + "/mark.txt", "2");
  for (const char* failing : {"Campaign~ARD.trn", ".tag"}) {
    SCOPED_TRACE(failing);
    const platform::FileChangeHook fullDisk = [&](platform::FileChange change, const std::string& path) {
      return change != platform::FileChange::Write || path.find(failing) == std::string::npos;
    };
    platform::SetFileChangeHook(&fullDisk);
    EXPECT_FALSE(RotateBackups(GameFolder(), gameFile, 8));
    platform::SetFileChangeHook(nullptr);
    EXPECT_EQ(folder.Read(Backup(1) + "/mark.txt"), "1");
    EXPECT_EQ(folder.Read(Backup(2) + "/mark.txt"), "2");
    EXPECT_EQ(platform::ListFolder(GameFolder(), "*", platform::ListKind::Both),
              (Names{"Backup1", "Backup2", "Campaign.hst", "Campaign~ARD.ord", "Campaign~ARD.trn",
                     "Campaign~VOL.ORD"}));
  }
  // Once the disk has room, the rotation is made.
  ASSERT_TRUE(RotateBackups(GameFolder(), gameFile, 8));
  EXPECT_EQ(folder.Read(Backup(2) + "/mark.txt"), "1");
  EXPECT_EQ(folder.Read(Backup(1) + "/Campaign~ARD.ord"), "orders");
}

// A work folder left by an interrupted end of turn: completed when its
// journal was written, removed when not, left alone when the journal is damaged.
TEST_F(BackupsTest, AnInterruptedEndOfTurnIsCompletedOrUndone) {
  const struct {
    const char* name;
    const char* journal;  // nullptr: none
    bool finished;
    const char* backup1;  // the content of Backup1/mark.txt afterwards, nullptr when there is none
  } cases[] = {
      {"no journal", nullptr, true, "old"},
      {"a journal", "Tolk end of turn\r\nM\tBackup1\tBackup2\r\nM\t!NextTurn\\Backup1\tBackup1\r\nEnd\r\n", true,
       "new"},
      {"a journal cut short", "Tolk end of turn\r\nM\tBackup1\tBackup2\r\n", false, "old"},
      {"a step of another kind", "Tolk end of turn\r\nX\tBackup1\tBackup2\r\nEnd\r\n", false, "old"},
      {"a path out of the game folder", "Tolk end of turn\r\nM\t..\\..\\x\tBackup1\r\nEnd\r\n", false, "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (platform::FolderExists(GameFolder())) {
      ASSERT_TRUE(platform::DeleteTreeAt(GameFolder()));
    }
    FillGameFolder();
    folder.Write(Backup(1) + "/mark.txt", "old");
    folder.Write("Saves/Campaign/!NextTurn/Backup1/mark.txt", "new");
    if (c.journal) {
      folder.Write("Saves/Campaign/!NextTurn/Journal.txt", c.journal);
    }
    ResetLogger();
    EXPECT_EQ(FinishInterruptedTurnEnd(GameFolder()), c.finished);
    EXPECT_EQ(folder.Read(Backup(1) + "/mark.txt"), c.backup1);
    EXPECT_EQ(folder.Exists("Saves/Campaign/!NextTurn"), !c.finished);
    // A damaged journal also stops the next end of turn.
    if (!c.finished) {
      EXPECT_EQ(CountLogLines("Damaged journal of an interrupted end of turn:"), 1);
      EXPECT_FALSE(RotateBackups(GameFolder(), gameFile, 8));
      EXPECT_FALSE(folder.Exists(Backup(2)));
    }
  }
  // Completing a journal once more (a kill before its removal) changes nothing more.
  ASSERT_TRUE(platform::DeleteTreeAt(GameFolder()));
  FillGameFolder();
  folder.Write(Backup(1) + "/mark.txt", "old");
  folder.Write("Saves/Campaign/!NextTurn/Backup1/mark.txt", "new");
  for (int run = 0; run < 2; ++run) {
    folder.Write("Saves/Campaign/!NextTurn/Journal.txt", cases[1].journal);
    EXPECT_TRUE(FinishInterruptedTurnEnd(GameFolder()));
  }
  EXPECT_EQ(folder.Read(Backup(1) + "/mark.txt"), "new");
  EXPECT_EQ(folder.Read(Backup(2) + "/mark.txt"), "old");
  EXPECT_FALSE(folder.Exists(Backup(3)));
}

TEST_F(BackupsTest, GapStopsTheShift) {
  FillGameFolder();
  folder.Write(Backup(1) + "/mark.txt", "1");
  folder.Write(Backup(3) + "/mark.txt", "3");
  ASSERT_TRUE(RotateBackups(GameFolder(), gameFile, 3));
  EXPECT_EQ(folder.Read(Backup(2) + "/mark.txt"), "1");
  EXPECT_EQ(folder.Read(Backup(3) + "/mark.txt"), "3");
}

// The backup's read-back check compares a piece of a megabyte at a time: a difference or a length that differs is
// found in any piece, the last byte of the first piece and the first of the second included, and a missing file
// is never the same.
TEST(SameFileContentTest, FindsEveryDifferenceWhateverThePiece) {
  TempFolder folder;
  constexpr size_t Piece = size_t{1} << 20;
  std::string big(Piece * 2 + 17, 'a');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
  auto changedAt = [&](size_t at) {
    std::string text = big;
    text[at] = '#';
    return text;
  };
  struct Case {
    const char* label;
    std::string first, second;
    bool same;
  };
  const Case cases[] = {
      {"two empty files", "", "", true},
      {"a small file and its copy", "{Faction}\r\n", "{Faction}\r\n", true},
      {"three pieces and their copy", big, big, true},
      {"exactly one piece and its copy", big.substr(0, Piece), big.substr(0, Piece), true},
      {"the first byte", big, changedAt(0), false},
      {"the last byte of the first piece", big, changedAt(Piece - 1), false},
      {"the first byte of the second piece", big, changedAt(Piece), false},
      {"the last byte", big, changedAt(big.size() - 1), false},
      {"one piece and one byte more", big.substr(0, Piece), big.substr(0, Piece + 1), false},
      {"a copy cut at the piece", big, big.substr(0, Piece), false},
      {"an empty copy", big, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    folder.Write("first.hst", c.first);
    folder.Write("second.hst", c.second);
    EXPECT_EQ(SameFileContent(folder.Root + "first.hst", folder.Root + "second.hst"), c.same);
    EXPECT_EQ(SameFileContent(folder.Root + "second.hst", folder.Root + "first.hst"), c.same);
  }
  EXPECT_FALSE(SameFileContent(folder.Root + "first.hst", folder.Root + "missing.hst"));
  EXPECT_FALSE(SameFileContent(folder.Root + "missing.hst", folder.Root + "missing.hst"));
}

}  // namespace
}  // namespace tolk
