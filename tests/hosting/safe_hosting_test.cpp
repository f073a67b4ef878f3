// Tests of hosting the demo game safely: turn files of another turn or place refused, one host at a time on a game folder, and the end of a turn that a kill or a full disk leaves whole or undone.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "core/uids.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_demo_fixture.h"
#include "hosting/game_folders.h"
#include "hosting/host.h"
#include "hosting/host_file_links.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::DemoFactionTags;
using testing::DemoHostFile;
using testing::DemoTurnFile;
using testing::FirstDifference;
using testing::FolderContent;



class SafeHostingTest : public testing::HostedDemoGameTest {
 protected:
  SafeHostingTest() {
    // What a refused or failed turn leaves in the folder is looked at here: nobody else's orders are written.
    OthersGiveTheirOrders = false;
    UseZip = false;
    // A write retried after a failure waits for nothing here.
    links.PauseMilliseconds = [](int32_t) {};
    host_links::SetHostFileLinkOverrides(&links);
  }
  ~SafeHostingTest() override {
    platform::SetFileChangeHook(nullptr);
    host_links::SetHostFileLinkOverrides(nullptr);
  }

  std::string GameFolderPath() { return Saved(DemoGameName); }

  FolderContent GameFolder() {
    FolderContent content;
    const std::string folder = GameFolderPath();
    for (const std::string& path : platform::ListFilesRecursive(folder, "*")) {
      std::string bytes;
      EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
      content[path.substr(folder.size())] = bytes;
    }
    return content;
  }

  // A fresh copy of the demo game, with the game's counters as a new run has them.
  void FreshDemoGame() {
    if (platform::FolderExists(GameFolderPath())) {
      ASSERT_TRUE(platform::DeleteTreeAt(GameFolderPath()));
    }
    ResetGameFactions();
    ResetUIDCounters();
    ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  }

  int32_t TurnOf(const std::string& relative) {
    TextLines lines;
    int32_t turn = 0;
    EXPECT_TRUE(LoadGameFileLines(Saved(relative), lines)) << relative;
    EXPECT_TRUE(lines.size() > 2 && ParseHeaderInt(lines[2], turn)) << relative;
    return turn;
  }

  host_links::THostFileLinkOverrides links;
};


// ---- Turn files that are not hosted ----

TEST_F(SafeHostingTest, TurnFilesOfAnotherTurnOrPlaceAreRefusedAndNothingIsWritten) {
  // A game at its second turn, with the first turn's files in Backup1. The other nations' players gave their
  // orders for the first turn: they are human, and the second turn waits for them.
  ASSERT_NO_FATAL_FAILURE(FreshDemoGame());
  GiveTheOthersTheirOrders(DemoTurnFile);
  ASSERT_TRUE(HostTurn(DemoTurnFile));
  ASSERT_EQ(TurnOf("Demo\\Backup1\\Demo~VOL.trn") + 1, TurnOf("Demo\\Demo.hst"));

  const struct {
    const char* name;
    const char* file;        // the file hosted
    const char* handIn;      // a backup's file copied over the one hosted first, or nullptr
    const char* refusal;     // the start of the reason, nullptr when it is hosted
  } cases[] = {
      {"an old turn file handed in", "Demo\\Demo~VOL.trn", "Demo\\Backup1\\Demo~VOL.trn", "The turn file is of turn 1"},
      {"a turn file in a backup folder", "Demo\\Backup1\\Demo~ARD.trn", nullptr,
       "A turn file in a backup folder is not hosted"},
      {"the host file", "Demo\\Demo.hst", nullptr, "A host file is not hosted"},
      {"a backup's host file", "Demo\\Backup1\\Demo.hst", nullptr, "A host file is not hosted"},
      {"a backup folder's name in another case", "Demo\\BACKUP1\\Demo~MAR.trn", nullptr,
       "A turn file in a backup folder is not hosted"},
      // The current turn file is taken; the turn then waits for the other
      // players' orders, as it always did.
      {"the current turn file", DemoTurnFile, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.handIn) {
      ASSERT_TRUE(platform::CopyFileTo(Saved(c.handIn), Saved(c.file), true));
    }
    const FolderContent before = GameFolder();
    ResetLogger();
    EXPECT_FALSE(HostTurn(c.file));
    if (c.refusal) {
      EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << refusal;
      EXPECT_EQ(CountLogLines(c.refusal), 1);
      // Nothing is processed: not even the player's orders are saved.
      EXPECT_EQ(FirstDifference(before, GameFolder()), "");
      EXPECT_EQ(CountLogLines("Starting Hosting Phase"), 0);
    } else {
      EXPECT_EQ(refusal, "");
      EXPECT_EQ(CountLogLines("Orders file missing:"), 1);
    }
    EXPECT_FALSE(platform::FileExists(Saved("Demo\\!Hosting.lock")));
  }
}

// The End Turn of the window with an old turn file is refused by the turn
// processor: by the check of the turn file on disk, or, when the file on disk
// is of the current turn again, by the host file's load. No step runs and no
// file is written.
TEST_F(SafeHostingTest, TheTurnProcessorRefusesATurnFileOfAnotherTurn) {
  ASSERT_NO_FATAL_FAILURE(FreshDemoGame());
  ASSERT_TRUE(HostTurn(DemoTurnFile));
  std::string current;
  ASSERT_TRUE(platform::ReadWholeFile(Saved(DemoTurnFile), current));
  const struct {
    bool currentOnDisk;  // the current turn file is back on disk once the old one is loaded
    const char* label;
    const char* logged;
  } cases[] = {
      {false, "CheckTurnFile", "The turn file is of turn 1, its host file of turn 2"},
      {true, "LoadHostFile", "The turn file is of turn 1 and its host file of turn 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(platform::CopyFileTo(Saved("Demo\\Backup1\\Demo~ARD.trn"), Saved(DemoTurnFile), true));
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(DemoTurnFile)));
    if (c.currentOnDisk) {
      ASSERT_TRUE(platform::WriteFileAtomic(Saved(DemoTurnFile), current));
    }
    const FolderContent before = GameFolder();
    ResetLogger();
    EXPECT_FALSE(sim.Host->StartProcess());
    EXPECT_TRUE(sim.Host->Aborted);
    EXPECT_EQ(sim.Host->AbortLabel, c.label);
    EXPECT_EQ(CountLogLines(c.logged), 1);
    EXPECT_EQ(CountLogLines("Starting CheckStructures"), 0);
    FreeGameSim();
    EXPECT_EQ(FirstDifference(before, GameFolder()), "");
  }
}

// ---- One host at a time ----

TEST_F(SafeHostingTest, ASecondHostIsRefusedWhileTheFolderIsLocked) {
  ASSERT_NO_FATAL_FAILURE(FreshDemoGame());
  const FolderContent before = GameFolder();
  // Another program holds the game folder's lock.
  const std::string lockFile = platform::NativePath(Saved("Demo\\!Hosting.lock"));
  const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);

  ResetLogger();
  EXPECT_FALSE(HostTurn(DemoTurnFile));
  EXPECT_EQ(refusal, "Another host is hosting the game in " + GameFolderPath());
  EXPECT_EQ(CountLogLines("Starting Hosting Phase"), 0);
  // The End Turn of the window is refused by the turn processor itself.
  TGameSim& sim = CreateGameSim();
  ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(DemoTurnFile)));
  EXPECT_FALSE(sim.Host->StartProcess());
  EXPECT_EQ(sim.Host->AbortLabel, "LockGameFolder");
  EXPECT_EQ(CountLogLines("Starting CheckStructures"), 0);
  FreeGameSim();
  FolderContent after = GameFolder();
  EXPECT_EQ(after.erase("\\!Hosting.lock"), 1u);
  EXPECT_EQ(FirstDifference(before, after), "");

  // Once it lets go the turn is hosted, and no lock file is left behind.
  close(fd);
  ASSERT_TRUE(platform::DeleteFileAt(Saved("Demo\\!Hosting.lock")));
  EXPECT_TRUE(HostTurn(DemoTurnFile));
  EXPECT_FALSE(platform::FileExists(Saved("Demo\\!Hosting.lock")));
}

// ---- The end of a turn as one unit ----

// How a failure is injected at the nth change of the game folder.
enum class Fault {
  Kill,      // the program is killed: that change and every later one never happen
  DiskFull,  // the disk is full: that write and every later write fail
};

class TurnEndFaultTest : public SafeHostingTest, public ::testing::WithParamInterface<Fault> {
 protected:
  TurnEndFaultTest() {
    sysBackupNum = 2;
    // The replays are written once the turn has ended, outside its end as
    // one unit: a kill while they are written loses only them.
    inoReplay = false;
  }

  // The demo game with two backups already, the most that are kept: the
  // turn's end shifts one and drops the other.
  // The other nations' players have given their orders: the turn is theirs and the player's, and the turn after
  // it waits for them.
  void FreshGameWithBackups() {
    ASSERT_NO_FATAL_FAILURE(FreshDemoGame());
    GiveTheOthersTheirOrders(DemoTurnFile);
    for (const char* backup : {"Backup1", "Backup2"}) {
      ASSERT_TRUE(platform::ForceFolders(Saved(std::string("Demo\\") + backup)));
      ASSERT_TRUE(platform::WriteFileAtomic(Saved(std::string("Demo\\") + backup + "\\mark.txt"), backup));
    }
  }
};

// A turn hosted with a failure at each change of the game folder in turn
// (each write and rename, the player's orders saved first), then hosted again
// as a player would after it: the game folder ends as the undisturbed turn
// leaves it, byte for byte.
TEST_P(TurnEndFaultTest, AFailureAtAnyChangeLeavesTheTurnWholeOrUndone) {
  const Fault fault = GetParam();
  const std::string folderPrefix = platform::NativePath(GameFolderPath()) + "/";
  std::vector<platform::FileChange> kinds;  // the changes of the game folder, in order
  int failAt = 0;
  const platform::FileChangeHook hook = [&](platform::FileChange change, const std::string& path) {
    if (path.rfind(folderPrefix, 0) != 0) return true;
    kinds.push_back(change);
    const bool failing = failAt > 0 && static_cast<int>(kinds.size()) >= failAt;
    return !failing || (fault == Fault::DiskFull && change != platform::FileChange::Write);
  };

  // The undisturbed turn, and the changes it makes.
  ASSERT_NO_FATAL_FAILURE(FreshGameWithBackups());
  platform::SetFileChangeHook(&hook);
  ASSERT_TRUE(HostTurn(DemoTurnFile));
  platform::SetFileChangeHook(nullptr);
  const std::vector<platform::FileChange> undisturbedChanges = kinds;
  const FolderContent undisturbed = GameFolder();
  ASSERT_GT(undisturbedChanges.size(), 20u);
  ASSERT_TRUE(undisturbed.count("\\Backup1\\Demo~ARD.ord"));
  ASSERT_EQ(undisturbed.at("\\Backup2\\mark.txt"), "Backup1");
  ASSERT_FALSE(undisturbed.count("\\Backup3\\mark.txt"));

  int undone = 0, completed = 0, failed = 0;
  for (size_t n = 1; n <= undisturbedChanges.size(); ++n) {
    // A full disk is met by a write.
    if (fault == Fault::DiskFull && undisturbedChanges[n - 1] != platform::FileChange::Write) continue;
    SCOPED_TRACE("failure at change " + std::to_string(n));
    ASSERT_NO_FATAL_FAILURE(FreshGameWithBackups());
    failAt = static_cast<int>(n);
    kinds.clear();
    platform::SetFileChangeHook(&hook);
    const bool firstHosted = HostTurn(DemoTurnFile);
    platform::SetFileChangeHook(nullptr);
    if (!firstHosted) ++failed;
    // A full disk leaves the program running: it removes its work folder itself.
    if (fault == Fault::DiskFull) {
      EXPECT_FALSE(platform::FolderExists(Saved("Demo\\!NextTurn")));
    }

    ResetLogger();
    ResetGameFactions();
    ResetUIDCounters();
    const bool retried = HostTurn(DemoTurnFile);
    const bool finished = CountLogLines("End of turn completed in") == 1;
    if (CountLogLines("Undoing the end of turn interrupted in") == 1) ++undone;
    if (finished) ++completed;
    FolderContent after = GameFolder();
    if (!retried) {
      // The turn had ended with the first run (or was completed now): the
      // retry is the next turn's, which saves the player's orders and waits
      // for the others.
      EXPECT_TRUE(firstHosted || finished);
      EXPECT_EQ(CountLogLines("Orders file missing:"), 1);
      EXPECT_EQ(after.erase("\\Demo~ARD.ord"), 1u);
    }
    // What a kill left in the middle of a write is no file of the game, and
    // never reaches a backup.
    for (auto it = after.begin(); it != after.end();) {
      const bool temporary = SameText(ExtractFileExt(it->first), ".tmp");
      if (temporary) {
        EXPECT_EQ(it->first.find('\\', 1), std::string::npos) << it->first;
      }
      it = temporary ? after.erase(it) : std::next(it);
    }
    EXPECT_EQ(FirstDifference(undisturbed, after), "");
    EXPECT_FALSE(platform::FolderExists(Saved("Demo\\!NextTurn")));
  }
  EXPECT_GT(failed, 0);
  // A kill comes both before the turn's end is decided and after it.
  if (fault == Fault::Kill) {
    EXPECT_GT(undone, 0);
    EXPECT_GT(completed, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(KillAndFullDisk, TurnEndFaultTest, ::testing::Values(Fault::Kill, Fault::DiskFull),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                           return info.param == Fault::Kill ? "Kill" : "DiskFull";
                         });

}  // namespace
}  // namespace tolk
