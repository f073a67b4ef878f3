// Tests of the start-up configuration's log files and Logs folder.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "platform/display.h"
#include "platform/files.h"
#include "core/log.h"
#include "settings/settings.h"
#include "settings/startup_configuration.h"
#include "support/test_services.h"

namespace tolk {
namespace {

// Runs the start-up code and the display options loader against scratch folders and checks what
// they leave in program-wide variables, in the log file and on disk. A test that reads option
// files first points SettingsFolder at its folder and resets the settings and TFileParser where
// earlier values could show through. Because those variables outlive a test, they are put back at
// its end. The display tests go through a fixture whose Load method writes one option text and
// reads it back under a fake screen.
TEST(StartupConfiguration, NamesTheLogFilesAndEmptiesOnlyTheLogsFolder) {
  testing::ServiceScope services;
  testing::TempFolder temp;
  temp.Write("Tolk/Logs/!Main log.txt", "last run\r\n");
  temp.Write("Tolk/Logs/AI/dump.txt", "last run\r\n");
  temp.Write("Tolk/Settings/General.opt", "kept\r\n");
  // Folder variables hold game paths with '\', while the TempFolder methods take native relative
  // paths with '/'. Root already ends in '\', so none is added before "Tolk".
  LogsFolder = temp.Root + "Tolk\\Logs";
  SettingsFolder = temp.Root + "Tolk\\Settings";
  OpenLogChannels();
  WriteLog({"Before the configuration"});

  StartupConfiguration();

  EXPECT_EQ(LogFileNames[0], LogsFolder + "\\!Main log.txt");
  EXPECT_EQ(LogFileNames[1], LogsFolder + "\\!HostLog.txt");
  EXPECT_EQ(LogFileNames[2], LogsFolder + "\\!BattleLog.txt");
  EXPECT_EQ(LogFileNames[3], LogsFolder + "\\!AILog.txt");
  EXPECT_EQ(LogFileNames[4], LogsFolder + "\\!Profiler4.txt");
  const std::string log = temp.Read("Tolk/Logs/!Main log.txt");
  EXPECT_EQ(log.find("last run"), std::string::npos);
  // The line written before the configuration must come out ahead of the configuration's own. If
  // it were lost, find would give npos, the largest value, and the comparison would fail.
  EXPECT_LT(log.find("Before the configuration"), log.find("  User: "));
  EXPECT_NE(log.find("(Reporting)  Loading general settings"), std::string::npos);
  EXPECT_FALSE(temp.Exists("Tolk/Logs/AI/dump.txt"));
  EXPECT_TRUE(temp.Exists("Tolk/Logs/AI"));
  EXPECT_FALSE(temp.Exists("Tolk/Logs/!Profiler0.txt"));
  EXPECT_EQ(temp.Read("Tolk/Settings/General.opt"), "kept\r\n");
  // The scratch folder is removed when this test ends, so the program-wide paths must not go on
  // naming it.
  LogsFolder.clear();
  SettingsFolder.clear();
}

TEST(StartupConfiguration, FullDebugDecidesBoxesAndEndOnCritical) {
  testing::ServiceScope services;
  // True is tried first so that the second half sees both results change back; the test also ends
  // with FullDebug off.
  FullDebug = true;
  ApplyFullDebugMode();
  EXPECT_EQ(ErrorBoxLevel, 1);
  EXPECT_FALSE(TerminateOnCritical);
  FullDebug = false;
  ApplyFullDebugMode();
  EXPECT_EQ(ErrorBoxLevel, 3);
  EXPECT_TRUE(TerminateOnCritical);
}

// A screen of 1920 by 1080 that records the mode changes asked of it.
class FakeDisplay final : public platform::DisplayService {
 public:
  platform::ScreenSize CurrentScreenSize() override { return {1920, 1080}; }
  // Every request gets the answer false, so the full-screen test sees the display size that
  // remains after that answer.
  bool ChangeDisplayMode(int width, int height, int frequency) override {
    Changes.push_back({width, height, frequency});
    return false;
  }
  std::vector<std::array<int, 3>> Changes;
};

class DisplayOptionsTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so Display and Temp can already be used here.
  DisplayOptionsTest() {
    platform::SetDisplayService(&Display);
    SettingsFolder = Temp.Root + "Settings";
    ResetDisplayOptions();
    TFileParser::Reset();
  }
  // This body runs before the members are destroyed, so the service pointer is withdrawn while
  // Display still exists.
  ~DisplayOptionsTest() override {
    platform::SetDisplayService(nullptr);
    SettingsFolder.clear();
    ResetDisplayOptions();
    TFileParser::Reset();
  }
  // Going back to the defaults first keeps a key from an earlier text from showing through when
  // the new text leaves it out. Every call rewrites the same Display.opt, hence the parser reset
  // as well.
  void Load(const std::string& text) {
    ResetDisplayOptions();
    TFileParser::Reset();
    Temp.Write("Settings/Display.opt", text);
    LoadDisplayOptions();
  }

  testing::ServiceScope Services;
  testing::TempFolder Temp;
  FakeDisplay Display;
};

TEST_F(DisplayOptionsTest, KeysAndTheirRules) {
  // A frequency of 60 is raised to 75, 100 stays, and "abc" also ends as 75, while "default" or no
  // key gives -1. Text after a value belongs to it, so "1 // small" does not switch Windowed on.
  // "Software" with a capital is not "software". A height of 0 takes the screen's 1080, while the
  // given width of 1280 stands.
  struct Case {
    const char* text;
    int32_t frequency;
    bool windowed, cursor;
    int32_t width, height;
  } cases[] = {
      {"", -1, false, true, 1920, 1080},
      {"ScreenFrequency = default\r\n", -1, false, true, 1920, 1080},
      {"ScreenFrequency = 60\r\n", 75, false, true, 1920, 1080},
      {"ScreenFrequency = 100\r\n", 100, false, true, 1920, 1080},
      {"ScreenFrequency = abc\r\n", 75, false, true, 1920, 1080},
      {"Windowed = 1 // small\r\n", -1, false, true, 1920, 1080},
      {"Windowed = 1\r\nCursor = software\r\n", -1, true, false, 1920, 1080},
      {"Cursor = Software\r\n", -1, false, true, 1920, 1080},
      {"ScreenWidth = 1280\r\nScreenHeight = 0\r\n", -1, false, true, 1280, 1080},
  };
  for (const Case& c : cases) {
    Load(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ScreenFrequency, c.frequency);
    EXPECT_EQ(Windowed, c.windowed);
    EXPECT_EQ(SoftwareCursor, c.cursor);
    EXPECT_EQ(ScreenWidth, c.width);
    EXPECT_EQ(ScreenHeight, c.height);
    // In a window the program takes the chosen size.
    EXPECT_EQ(DisplayWidth, c.width);
  }
  // Changes gathers requests over all the cases, and none of their texts sets FullScreen, so a
  // single entry would mean an unasked mode change.
  EXPECT_TRUE(Display.Changes.empty());
}

TEST_F(DisplayOptionsTest, FullScreenAsksForTheModeAndKeepsTheDesktopSize) {
  Load("FullScreen = 1\r\nScreenWidth = 1280\r\nScreenHeight = 720\r\nScreenFrequency = 60\r\n");
  // ASSERT rather than EXPECT, because the next check reads element 0 and must not run on an empty
  // list.
  ASSERT_EQ(Display.Changes.size(), 1u);
  EXPECT_EQ(Display.Changes[0], (std::array<int, 3>{1280, 720, 75}));
  EXPECT_EQ(DisplayWidth, 1920);
  EXPECT_EQ(DisplayHeight, 1080);
}

TEST(StartupConfiguration, WeatherTagsFollowTheAdvancedTerrainsSwitch) {
  testing::ServiceScope services;
  testing::TempFolder temp;
  LogsFolder = temp.Root + "Logs";
  SettingsFolder = temp.Root + "Settings";
  // Both values run through the same folder, so each round resets the settings and the parser
  // before it reads the rewritten Rules.opt.
  for (bool advanced : {true, false}) {
    ResetSettingsToDefaults();
    temp.Write("Settings/Rules.opt", std::string("weaAdvancedTerrains = ") + (advanced ? "1" : "0") + "\r\n");
    TFileParser::Reset();
    StartupConfiguration();
    EXPECT_EQ(WeatherTagsOpen[0], advanced ? "{Fair}" : "{Clear}");
    EXPECT_EQ(WeatherTagsClose[4], advanced ? "{/VHarshWeather}" : "{/Blizzard}");
    // Tags 1 and 2 are the same in both rounds; the switch changes tags 0 and 4.
    EXPECT_EQ(WeatherTagsOpen[1], "{Mud}");
    EXPECT_EQ(WeatherTagsOpen[2], "{Snow}");
  }
  ResetSettingsToDefaults();
  ResetDisplayOptions();
  TFileParser::Reset();
  LogsFolder.clear();
  SettingsFolder.clear();
}

TEST(StartupConfiguration, DemoModOptionFilesTakeEffect) {
  testing::ServiceScope services;
  testing::TempFolder temp;
  // Write creates the parent folders, so this empty file is there to bring the Logs folder into
  // being.
  temp.Write("Logs/.made", "");
  LogsFolder = temp.Root + "Logs";
  // Settings come from the demo mod in the source tree; only the logs go to the scratch folder.
  SettingsFolder = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\Settings";
  LocalStringsMask = SettingsFolder + "\\LocalStrings*.csv";
  ResetSettingsToDefaults();
  TFileParser::Reset();
  StartupConfiguration();
  EXPECT_EQ(YearFirstTurn, 1850);
  EXPECT_EQ(sysBackupNum, 4);
  EXPECT_EQ(GameAcronym, "TLK");
  EXPECT_TRUE(Windowed);
  EXPECT_EQ(DisplayWidth, 1280);
  const std::string log = temp.Read("Logs/!Main log.txt");
  EXPECT_NE(log.find("settings loaded, out of  4  settings files."), std::string::npos) << log;
  ResetSettingsToDefaults();
  ResetDisplayOptions();
  TFileParser::Reset();
  LogsFolder.clear();
  SettingsFolder.clear();
  LocalStringsMask.clear();
}

}  // namespace
}  // namespace tolk
