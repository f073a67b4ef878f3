// A hosted turn of the demo game with the computer opponent playing the nations that gave no orders: it writes
// their orders files as a player's end of turn would, the turn reads them like any player's, its logs and dumps go
// to the Logs folder, and the same game hosted twice gives the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/uids.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosting/host.h"
#include "hosted_demo_fixture.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::DemoTurnFile;
using testing::FirstDifference;
using testing::FolderContent;

class HostedAITest : public testing::HostedDemoGameTest {
 protected:
  HostedAITest() : savedLogs_(LogsFolder), savedAILogs_(AILogsFolder) {
    // Nobody but the hosting player gives orders: the computer opponent plays the others on the first turn.
    OthersGiveTheirOrders = false;
    UseZip = false;
    LogsFolder = Temp.Root + "Logs";
    AILogsFolder = LogsFolder + "\\AI\\";
    platform::ForceFolders(LogsFolder);
  }
  ~HostedAITest() override {
    LogsFolder = savedLogs_;
    AILogsFolder = savedAILogs_;
  }

  // Every file of the game folder by its path below it.
  FolderContent GameFolder() const {
    FolderContent content;
    const std::string folder = Saved(DemoGameName);
    for (const std::string& path : platform::ListFilesRecursive(folder, "*")) {
      std::string bytes;
      EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
      content[path.substr(folder.size())] = bytes;
    }
    return content;
  }

  // A fresh copy of the demo game, hosted from the player's turn file with fresh factions and UID counters.
  bool HostFreshTurn() {
    ResetGameFactions();
    ResetUIDCounters();
    ResetLogger();
    EXPECT_NO_FATAL_FAILURE(CopyDemoGame());
    return HostTurn(DemoTurnFile);
  }

  // How many lines of the AI log hold the text.
  static int CountAILines(const std::string& text) {
    int count = 0;
    for (const std::string& line : LogBuffers[ChannelAI])
      if (line.find(text) != std::string::npos) ++count;
    return count;
  }

  // The computer level each nation is saved with in the host file of the next turn, by file tag.
  std::map<std::string, int32_t> SavedAILevels() {
    std::map<std::string, int32_t> levels;
    InspectHostFile([&](TGameSim& sim) {
      for (const char* tag : testing::DemoFactionTags)
        if (const TFaction* faction = sim.FindFactionByTag(tag)) levels[tag] = faction->AILevel;
    });
    return levels;
  }

  // The names of the files in the folder the tests run in.
  static std::set<std::string> CurrentFolderFiles() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
      names.insert(entry.path().filename().string());
    return names;
  }

  static std::string Backup1(const std::string& tag) { return "Demo\\Backup1\\Demo~" + tag + ".ord"; }

  std::string savedLogs_, savedAILogs_;
};

class HostedAIZipTest : public HostedAITest, public ::testing::WithParamInterface<bool> {};

// Each nation without orders is played: its orders file is written in the game folder (zipped under UseZip, as a
// player's), taken by the turn without a refusal and kept in the backup with the player's; the computer level it
// carries reaches the game.
TEST_P(HostedAIZipTest, EachComputerNationGetsItsOrdersFileReadByTheTurn) {
  UseZip = GetParam();
  ASSERT_TRUE(HostFreshTurn()) << refusal;
  EXPECT_EQ(CountLogLines("THost.AbortProcess"), 0);
  EXPECT_EQ(CountLogLines("no orders"), 0);
  EXPECT_EQ(CountLogLines("has no host-side copy this turn"), 0);
  EXPECT_EQ(CountLogLines("One or more error while generating AI files"), 0);
  for (const char* tag : {"VOL", "MAR"}) {
    SCOPED_TRACE(tag);
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(Saved(Backup1(tag)), bytes));
    EXPECT_EQ(bytes.rfind("PK", 0) == 0, GetParam());
    TextLines lines;
    ASSERT_TRUE(LoadGameFileLines(Saved(Backup1(tag)), lines));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "{/Faction}");
    // Written in the game folder and moved on with the turn's files: none is left for the next turn.
    EXPECT_FALSE(platform::FileExists(Saved("Demo\\Demo~" + std::string(tag) + ".ord")));
  }
  // The player's nation ended its own turn: played by nobody else.
  const std::map<std::string, int32_t> levels = SavedAILevels();
  EXPECT_EQ(levels.at("ARD"), 0);
  EXPECT_NE(levels.at("VOL"), 0);
  EXPECT_NE(levels.at("MAR"), 0);
}

INSTANTIATE_TEST_SUITE_P(PlainAndZipped, HostedAIZipTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Zipped" : "Plain"; });

// The pass logs what it does on the AI log and writes the resources table and each played nation's data dump in
// the Logs folder; a nation whose player handed in orders is not played: no phases, no dump, its file untouched.
TEST_F(HostedAITest, AFactionWithOrdersIsNotPlayedAndTheLogsGoToTheLogsFolder) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ResetGameFactions();
  ResetUIDCounters();
  // Volskia's player ends the turn first; the League gives nothing.
  {
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved("Demo\\Demo~VOL.trn")));
    ASSERT_TRUE(sim.OnSaveGame(false));
    FreeGameSim();
  }
  std::string volOrders;
  ASSERT_TRUE(platform::ReadWholeFile(Saved("Demo\\Demo~VOL.ord"), volOrders));
  ResetLogger();
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;

  // Each of the three nations is looked at once, in the game's order of factions.
  for (const char* uid : {"1000001", "1000002", "1000003"})
    EXPECT_EQ(CountLogLinesWith({"Processing ", uid}), 1) << uid;
  EXPECT_EQ(CountAILines("*** Starting Process on"), 3);
  // Only the League is played: its level is set, the players' nations keep 0.
  EXPECT_EQ(CountLogLinesWith({"*** Starting Process on", "AILevel 0"}), 2);
  std::string played;
  ASSERT_TRUE(platform::ReadWholeFile(Saved(Backup1("MAR")), played));
  std::string kept;
  ASSERT_TRUE(platform::ReadWholeFile(Saved(Backup1("VOL")), kept));
  EXPECT_EQ(kept, volOrders);
  const std::map<std::string, int32_t> levels = SavedAILevels();
  EXPECT_EQ(levels.at("VOL"), 0);
  EXPECT_NE(levels.at("MAR"), 0);

  // The logs: the resources table of the turn (every nation before the pass), the dump of the played nation only.
  const std::string logs = LogsFolder + "\\";
  std::string table;
  ASSERT_TRUE(platform::ReadWholeFile(logs + "T1-Resources.csv", table));
  for (const char* name : {"(before AI spending)", "(after AI spending)", "(after turn processing)"})
    EXPECT_NE(table.find(name), std::string::npos) << name;
  EXPECT_TRUE(platform::FileExists(AILogsFolder + "!MAR1_DataDump.txt"));
  EXPECT_FALSE(platform::FileExists(AILogsFolder + "!VOL1_DataDump.txt"));
  EXPECT_FALSE(platform::FileExists(AILogsFolder + "!ARD1_DataDump.txt"));
  EXPECT_TRUE(platform::FileExists(AILogsFolder + "MAR1_Agendas.csv"));
  EXPECT_FALSE(platform::FileExists(AILogsFolder + "VOL1_Agendas.csv"));
}

// Without a Logs folder the pass still plays and writes its orders, but no dump, table or agenda file lands
// anywhere: not in the game folder, nor in the folder the host runs in.
TEST_F(HostedAITest, WithoutALogsFolderNothingIsWrittenOutsideTheGame) {
  // As a host started without its folders made: neither the Logs folder nor the AI logs folder is known.
  LogsFolder.clear();
  AILogsFolder.clear();
  const std::set<std::string> before = CurrentFolderFiles();
  ASSERT_TRUE(HostFreshTurn()) << refusal;
  EXPECT_TRUE(platform::FileExists(Saved(Backup1("MAR"))));
  EXPECT_EQ(CurrentFolderFiles(), before);
  for (const auto& [path, bytes] : GameFolder()) {
    EXPECT_EQ(path.find("DataDump"), std::string::npos) << path;
    EXPECT_EQ(path.find("Resources"), std::string::npos) << path;
    EXPECT_EQ(path.find("Agendas"), std::string::npos) << path;
  }
}

// The same turn hosted twice, each from a fresh copy of the game folder, writes the same bytes: the next turn's
// files and the computer opponent's orders files alike.
TEST_F(HostedAITest, HostingTheSameTurnTwiceGivesTheSameBytes) {
  ASSERT_TRUE(HostFreshTurn()) << refusal;
  const FolderContent first = GameFolder();
  ASSERT_TRUE(first.count("\\Backup1\\Demo~MAR.ord"));
  ASSERT_TRUE(first.count("\\Backup1\\Demo~VOL.ord"));
  ASSERT_TRUE(platform::DeleteTreeAt(Saved(DemoGameName)));
  ASSERT_TRUE(HostFreshTurn()) << refusal;
  const FolderContent second = GameFolder();
  EXPECT_EQ(FirstDifference(first, second), "");
}

// A turn dropped after the pass removes the orders files the pass wrote: hosted again, the same nations are
// played again rather than read as players who handed in those orders.
TEST_F(HostedAITest, ADroppedTurnLeavesNoComputerOrdersBehind) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ResetGameFactions();
  ResetUIDCounters();
  const THostStepHook hook = [](std::string_view label) { return label != "CheckStructures"; };
  SetHostStepHook(&hook);
  const bool hosted = HostTurn(DemoTurnFile);
  SetHostStepHook(nullptr);
  EXPECT_FALSE(hosted);
  EXPECT_GE(CountLogLines("THost.AbortProcess"), 1);
  EXPECT_GE(CountAILines("*** Starting Process on"), 1);
  EXPECT_FALSE(platform::FileExists(Saved("Demo\\Demo~VOL.ord")));
  EXPECT_FALSE(platform::FileExists(Saved("Demo\\Demo~MAR.ord")));
  // Hosted again, the turn plays them again.
  ResetLogger();
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  EXPECT_EQ(CountLogLinesWith({"*** Starting Process on", "AILevel 0"}), 1);
  EXPECT_TRUE(platform::FileExists(Saved(Backup1("MAR"))));
}

}  // namespace
}  // namespace tolk
