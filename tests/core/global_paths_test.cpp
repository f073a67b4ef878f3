// Tests of the mod folder choice, the folder table, user mode and the fallback folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/global_paths.h"
#include "core/log.h"
#include "core/random.h"
#include "platform/files.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::ServiceScope;
using testing::TempFolder;

using testing::ScopedEnv;

// The paths are global variables, so they are reset before and after each test. Both environment
// variables point below the temporary folder, which keeps user and fallback folders out of the
// real home directory.
class GlobalPathsTest : public ::testing::Test {
 protected:
  GlobalPathsTest()
      : Documents("XDG_DOCUMENTS_DIR", Temp.NativeRoot + "/docs"),
        State("XDG_STATE_HOME", Temp.NativeRoot + "/state") {
    ResetGlobalPaths();
    Temp.Write("game/Tolk/GameData/.made", "");
  }
  ~GlobalPathsTest() override { ResetGlobalPaths(); }
  // Only the folder part matters, and no program file is created. Temp.Root already ends in a
  // separator, while NativeRoot above needs a "/" added.
  std::string Program() const { return Temp.Root + "game\\tolk"; }
  // Sets the arguments on each call, so those of an earlier build in the same test do not carry
  // over. The list starts with the first real argument, not the program name.
  void Build(std::vector<std::string> args = {}) {
    CommandLineArgs = std::move(args);
    BuildGlobalPathsFrom(Program());
  }

  ServiceScope Services;
  // Must stay declared before Documents and State: members are built in declaration order, and
  // their initialisers read Temp.NativeRoot.
  TempFolder Temp;
  ScopedEnv Documents, State;
};

TEST_F(GlobalPathsTest, DefaultModAndFolderTable) {
  Build();
  // ProgramFolder and ModFolder end in a backslash so they can be joined directly. GraphicsFolder
  // and LogsFolder do not, but AILogsFolder does.
  EXPECT_EQ(ProgramFolder, Temp.Root + "game\\");
  EXPECT_EQ(ProgramFolderName, "game");
  EXPECT_FALSE(UserMode);
  EXPECT_EQ(ModFolder, "Tolk\\");
  const std::string mod = ProgramFolder + "Tolk\\";
  EXPECT_EQ(GraphicsFolder, mod + "Graphics");
  EXPECT_EQ(EventImagesFolder, mod + "Graphics\\Events");
  EXPECT_EQ(RulersFolder, mod + "GameData\\Rulers102");
  EXPECT_EQ(AIAgentsFolder, mod + "GameData\\AI");
  EXPECT_EQ(AreasFile, mod + "GameData\\Areas.ini");
  EXPECT_EQ(ScriptBatchFile, mod + "Scripts\\scriptbatch.ini");
  EXPECT_EQ(LogsFolder, mod + "Logs");
  EXPECT_EQ(SavesFolder, mod + "Saves");
  EXPECT_EQ(LocalStringsMask, mod + "Settings\\LocalStrings*.csv");
  EXPECT_EQ(AILogsFolder, mod + "Logs\\AI\\");
  EXPECT_EQ(ScriptReportBase, mod + "Scripts\\ScriptReport");
  EXPECT_EQ(BackupName, "\\Backup");
  EXPECT_EQ(ExtHost, "hst");
  EXPECT_EQ(ExtReplay, "rpl");
  // The fixture made only GameData, so Logs and Saves exist because the build created them.
  EXPECT_TRUE(platform::FolderExists(LogsFolder));
  EXPECT_TRUE(platform::FolderExists(SavesFolder));
  ASSERT_EQ(AIAffinity.size(), 64u);
  EXPECT_EQ(AIAffinity[63][200], -1);
  EXPECT_EQ(SpecOrder, std::vector<int32_t>(35, 0));
  EXPECT_FALSE(Services.Termination.TerminationRequested());
}

TEST_F(GlobalPathsTest, ModFolderFromTheFirstArgument) {
  // The "-mod" prefix matches in either case, and trailing separators are cut down to one
  // backslash. An empty result means that no mod was chosen or the name was refused, as with ".."
  // or a separator inside the name.
  struct Case {
    std::string arg, expected;
  } cases[] = {
      {"-modDemo", "Demo\\"},
      {"-MODDemo", "Demo\\"},
      {"-mod Demo", "Demo\\"},
      {"MOD Demo", "Demo\\"},
      {"x MOD Demo", "MOD\\"},  // the second word, whatever it is
      {"-mod   Demo extra", "Demo\\"},
      {"play", ""},
      {"-mod", ""},
      {"-mod..", ""},
      {"-mod../../etc", ""},
      {"-modA\\B", ""},
      {"-modDemo\\", "Demo\\"},  // a trailing separator is accepted as from "modpath"
      {"-modDemo\\\\", "Demo\\"},
      {"-mod Demo/", "Demo\\"},
      {"-mod\\", ""},
      {"-mod ..", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ModFolderFromArgument(c.arg), c.expected) << c.arg;
}

TEST_F(GlobalPathsTest, ModFolderFromModPath) {
  EXPECT_EQ(ModFolderFromModPath("Demo"), "Demo\\");
  EXPECT_EQ(ModFolderFromModPath("Demo\\\\"), "Demo\\");
  EXPECT_EQ(ModFolderFromModPath("Demo/"), "Demo\\");
  EXPECT_EQ(ModFolderFromModPath(".."), "");
  EXPECT_EQ(ModFolderFromModPath("/etc"), "");
}

TEST_F(GlobalPathsTest, ModChoiceOrder) {
  // A mod folder set by "modpath" before the build wins over everything.
  Temp.Write("game/ModPath.ini", "FromIni\r\nignored\r\n");
  ModFolder = "Chosen\\";
  Build({"-modDemo"});
  EXPECT_EQ(ModFolder, "Chosen\\");

  // Without this reset, the folder chosen by the previous build would count as already set and win
  // again.
  ResetGlobalPaths();
  Build({"-modDemo"});
  EXPECT_EQ(ModFolder, "Demo\\");
  EXPECT_EQ(GraphicsFolder, ProgramFolder + "Demo\\Graphics");

  ResetGlobalPaths();
  // An argument that names no mod leaves the choice to ModPath.ini, of which only the first line
  // is used.
  Build({"something"});
  EXPECT_EQ(ModFolder, "FromIni\\");

  // A refused argument falls through to ModPath.ini, with a warning.
  ResetGlobalPaths();
  Build({"-mod.."});
  EXPECT_EQ(ModFolder, "FromIni\\");

  // ModPath.ini may end the name with a separator too.
  ResetGlobalPaths();
  Temp.Write("game/ModPath.ini", "FromIni\\\r\n");
  Build();
  EXPECT_EQ(ModFolder, "FromIni\\");

  ResetGlobalPaths();
  Temp.Write("game/ModPath.ini", "");
  Build();
  EXPECT_EQ(ModFolder, "Tolk\\");

  ResetGlobalPaths();
  // A name leading out of the program folder is refused, and the built-in "Tolk" is used, as for
  // an empty file.
  Temp.Write("game/ModPath.ini", "../../outside\r\n");
  Build();
  EXPECT_EQ(ModFolder, "Tolk\\");
}

TEST_F(GlobalPathsTest, UserModeMovesWhatThePlayerWrites) {
  // The file is empty, so its presence alone switches user mode on.
  Temp.Write("game/UserPath.ini", "");
  Build();
  EXPECT_TRUE(UserMode);
  const std::string user = Temp.Root + "docs\\game\\";
  EXPECT_EQ(UserFolder, user);
  EXPECT_EQ(LogsFolder, user + "Tolk\\Logs");
  EXPECT_EQ(SettingsFolder, user + "Tolk\\Settings");
  EXPECT_EQ(ScriptReportsFolder, user + "Tolk\\Scripts");
  // Multiplayer saves and game data stay in the program folder even in user mode.
  EXPECT_EQ(MPSavesFolder, ProgramFolder + "Tolk\\MPSaves");
  EXPECT_EQ(GameDataFolder, ProgramFolder + "Tolk\\GameData");
  EXPECT_TRUE(platform::FolderExists(LogsFolder));
}

TEST_F(GlobalPathsTest, UnwritableProgramFolderFallsBackToThePerUserFolder) {
  // A program folder below a plain file can be neither written nor created,
  // even by root.
  Temp.Write("blocked", "");
  CommandLineArgs = {};
  BuildGlobalPathsFrom(Temp.Root + "blocked\\game\\tolk");
  // The fallback path contains neither the program's nor the mod's folder name.
  const std::string fallback = Temp.Root + "state\\TLK\\";
  EXPECT_EQ(LogsFolder, fallback + "Logs");
  EXPECT_EQ(SavesFolder, fallback + "Saves");
  EXPECT_EQ(ScriptReportsFolder, fallback + "Scripts");
  EXPECT_EQ(AILogsFolder, fallback + "Logs\\AI\\");
  // Settings keep their place under the program folder; the fallback does not move them.
  EXPECT_EQ(SettingsFolder, Temp.Root + "blocked\\game\\Tolk\\Settings");
  EXPECT_TRUE(platform::FolderExists(LogsFolder));
  EXPECT_FALSE(Services.Termination.TerminationRequested());
}

TEST_F(GlobalPathsTest, NoLogsFolderAtAllEndsTheProgram) {
  Temp.Write("blocked", "");
  // Hides the fixture's State and puts the fallback below a plain file too, so neither place can
  // hold a Logs folder.
  ScopedEnv blockedState("XDG_STATE_HOME", Temp.NativeRoot + "/blocked/state");
  BuildGlobalPathsFrom(Temp.Root + "blocked\\game\\tolk");
  EXPECT_TRUE(Services.Termination.TerminationRequested());
  // Must stop the test when empty, because calling back() on an empty container is undefined.
  ASSERT_FALSE(LogBuffers[0].empty());
  EXPECT_NE(LogBuffers[0].back().find("[Critical ]  Unable to create log&save directories"),
            std::string::npos);
}

TEST_F(GlobalPathsTest, PreRolledDiceAreLoadedWhenPresent) {
  Build();
  // -1 means that no prepared dice were loaded; 0 points at the first of them.
  EXPECT_EQ(PreRolledIndex, -1);
  ResetGlobalPaths();
  Temp.Write("game/Tolk/GameData/PRDices.ini", "17\r\n42\r\n99\r\n");
  Build();
  EXPECT_EQ(PreRolledDice, (std::vector<int32_t>{17, 42, 99}));
  EXPECT_EQ(PreRolledIndex, 0);
}

}  // namespace
}  // namespace tolk
