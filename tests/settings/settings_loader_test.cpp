// Tests of the settings loader: value kinds, file order, alias keys, families and the count line.
#include <gtest/gtest.h>

#include <string>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "settings/settings.h"
#include "settings/settings_loader.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// Writes small .opt files into a temporary folder, loads the folder and checks the global settings
// and the log's count line. The settings, the family tables and the parser's state are shared by
// the whole program, so the fixture resets them both before and after a test. Option has to come
// before the Load that is to see its file, and within a test values carry over from one load to
// the next unless they are reset.
class SettingsLoaderTest : public ::testing::Test {
 protected:
  SettingsLoaderTest() {
    ResetSettingsToDefaults();
    ResetSettingFamilies();
    TFileParser::Reset();
    // The -1 marks a cell that no setting has written, which the family test relies on; the 35
    // places of SpecOrder run from 0 to 34, the highest key used here.
    AIAffinity.assign(AIAffinityRows, {});
    for (auto& row : AIAffinity) row.fill(-1);
    SpecOrder.assign(35, 0);
  }
  ~SettingsLoaderTest() override {
    ResetSettingsToDefaults();
    ResetSettingFamilies();
    TFileParser::Reset();
    AIAffinity.clear();
    SpecOrder.clear();
  }
  void Load() { LoadSettings(Temp.Root + "Settings"); }
  void Option(const std::string& file, const std::string& text) { Temp.Write("Settings/" + file, text); }

  testing::ServiceScope Services;
  testing::TempFolder Temp;
};

TEST_F(SettingsLoaderTest, EmptyFolderKeepsEveryDefault) {
  Temp.Write("Settings/readme.txt", "sysBackupNum = 3\r\n");
  Load();
  EXPECT_EQ(sysBackupNum, 12);
  EXPECT_EQ(colFoW, PackColor(175, 175, 175, 255));
  EXPECT_EQ(CountLogLines("0  settings loaded, out of  0  settings files."), 1);
}

TEST_F(SettingsLoaderTest, EachKindConvertsItsText) {
  struct Case {
    const char* line;
    std::function<void()> check;
  };
  // Bad text falls back to a value of the setting's own: 0 for sysBackupNum, 1 for FocusDelay, the
  // lowest 32-bit number for LogBatch. The whole text must be a number, so 12abc gives 0 and not
  // 12. A colour piece keeps its low eight bits, 300 - 256 = 44; a missing fourth piece gives
  // alpha 0, and colSOIFilterColorLow ends with 125 even when 200 is given.
  const Case cases[] = {
      {"FullDebug = 1", [] { EXPECT_TRUE(FullDebug); }},
      {"FullDebug = true", [] { EXPECT_FALSE(FullDebug); }},
      {"sysBackupNum = 7 // seven backups", [] { EXPECT_EQ(sysBackupNum, 7); }},
      {"sysBackupNum = 12abc", [] { EXPECT_EQ(sysBackupNum, 0); }},
      {"sysBackupNum = 1.5", [] { EXPECT_EQ(sysBackupNum, 0); }},
      {"sysBackupNum = -", [] { EXPECT_EQ(sysBackupNum, 0); }},
      {"sysBackupNum = 99999999999", [] { EXPECT_EQ(sysBackupNum, 0); }},
      {"FocusDelay = abc", [] { EXPECT_EQ(FocusDelay, 1); }},
      {"FocusDelay = 7x", [] { EXPECT_EQ(FocusDelay, 1); }},
      {"LogBatch = x", [] { EXPECT_EQ(LogBatch, -2147483648); }},
      {"colFoW = 255|0|0", [] { EXPECT_EQ(colFoW, PackColor(255, 0, 0, 0)); }},
      {"colFoW = 300|0|0|255", [] { EXPECT_EQ(colFoW, PackColor(44, 0, 0, 255)); }},
      {"colSOIFilterColorLow = 1|2|3|200", [] { EXPECT_EQ(colSOIFilterColorLow, PackColor(1, 2, 3, 125)); }},
      {"GameAcronym = TLK demo", [] { EXPECT_EQ(GameAcronym, "TLK demo"); }},
  };
  for (const Case& c : cases) {
    ResetSettingsToDefaults();
    TFileParser::Reset();
    Option("Game.opt", std::string(c.line) + "\r\n");
    Load();
    SCOPED_TRACE(c.line);
    c.check();
  }
  LogBatch = 1;
}

TEST_F(SettingsLoaderTest, LaterFileWinsAndFirstLineWithinAFile) {
  Option("A.opt", "sysBackupNum = 3\r\nsysBackupNum = 4\r\nTextureLevel = 1\r\n");
  Option("b.opt", "sysBackupNum = 5\r\n");
  Option("Sub/c.opt", "TextureLevel = 2\r\n");
  Load();
  EXPECT_EQ(sysBackupNum, 5);
  EXPECT_EQ(TextureLevel, 2);
  // The files give 2, 1 and 1 settings: the second sysBackupNum line in A.opt is not counted, and
  // the file in the subfolder is.
  EXPECT_EQ(CountLogLines("4  settings loaded, out of  3  settings files."), 1);
}

TEST_F(SettingsLoaderTest, KeysAreFoundInAnyCaseAndAmongBlanks) {
  // Keys in another case, with blanks and tabs about them, after lines that
  // are no setting at all; reading one trims its line, and the keys of the
  // lines after it are still found, in this file and in the next.
  Option("a.opt",
         "no key here\r\n"
         "= 9\r\n"
         "NotASetting = 1\r\n"
         "  SYSBACKUPNUM\t =  6  \r\n"
         "\ttexturelevel=3\r\n"
         "  specorder3 = 4\r\n");
  Option("b.opt", "cityPOP2 = 8\r\n  Sysbackupnum = 7\r\n");
  Load();
  EXPECT_EQ(sysBackupNum, 7);
  EXPECT_EQ(TextureLevel, 3);
  EXPECT_EQ(SpecOrder[3], 4);
  ASSERT_GT(CityPop.size(), 2u);
  EXPECT_EQ(CityPop[2], 8);
  EXPECT_EQ(CountLogLines("5  settings loaded, out of  2  settings files."), 1);
}

TEST_F(SettingsLoaderTest, SecondKeyOfAnAliasPairWins) {
  Option("Rules.opt", "AIDiffLevel = 1\r\nDiffLevel = 3\r\nrulForeignEntry = x\r\n");
  Load();
  // DiffLevel takes the value given under AIDiffLevel although DiffLevel = 3 stands later in the
  // file, so line order does not decide between the two keys.
  EXPECT_EQ(DiffLevel, 1);
  EXPECT_EQ(ForeignEntry, -2147483648);
}

TEST_F(SettingsLoaderTest, OrderRulesBetweenKeys) {
  // The city bound of a pass is the one left by earlier files.
  Option("a.opt", "stcCityMaxLevel = 30\r\nCityPop25 = 7\r\nCityPop2 = 9\r\n");
  Load();
  EXPECT_EQ(stcCityMaxLevel, 30);
  // The bound of 20 still holds during this pass, so the table has places 0 to 20 and CityPop25 is
  // left out, though the same file raises the bound to 30.
  ASSERT_EQ(CityPop.size(), 21u);
  EXPECT_EQ(CityPop[2], 9);

  // 3D is read only while it can be used; music follows its delay.
  TFileParser::Reset();
  Option("a.opt", "inoCanUse3DStuff = 0\r\nUse3D = 0\r\nMusicDelay = 0\r\naiAutoTurn = 4\r\n");
  Option("b.opt", "Use3D = 0\r\n");
  Load();
  EXPECT_TRUE(Use3D);
  EXPECT_FALSE(MusicEnabled);
  EXPECT_EQ(AIAutoTurnsLeft, 4);
}

TEST_F(SettingsLoaderTest, RangedSettingKeepsItsValueOnBadText) {
  for (const char* bad : {"abc", "-1", "5000000"}) {
    Option("a.opt", std::string("stcCityMaxLevel = ") + bad + "\r\n");
    Load();
    EXPECT_EQ(stcCityMaxLevel, 20) << bad;
  }
  EXPECT_EQ(CountLogLines("Value out of range, setting unchanged:"), 3);
}

TEST_F(SettingsLoaderTest, Families) {
  Option("fam.opt",
         "AIAffinity5 = 3|50|x|20\r\n"
         "AIAffinity6 = 500|1|7|8\r\n"
         "PopBehaviorMatrix3 = 1|2|3|4|5|6|7|8|9\r\n"
         "PopBehaviorMatrix4 = 1|2|3|4|5|6|7|8|9|10\r\n"
         "PopNeedsGoodsMatrix1 = 1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18\r\n"
         "roeRetreatWill2 =\r\n"
         "roeRetreatChance0 = 10|20|30\r\n"
         "SpecOrder34 = 12\r\n");
  Load();
  // Pieces are read in pairs of column and value: 3|50 sets column 3, while x|20 leaves column 20
  // at -1. In the next row 500|1 does not stop 7|8 from being stored.
  EXPECT_EQ(AIAffinity[5][3], 50);
  EXPECT_EQ(AIAffinity[5][20], -1);
  EXPECT_EQ(AIAffinity[6][7], 8);
  EXPECT_EQ(CountLogLines("Erroneous value or family alias while reading an AI Affinity"), 1);
  EXPECT_EQ(PopBehaviorMatrix[3][0], 0);
  EXPECT_EQ(PopBehaviorMatrix[4][9], 10);
  // The 18 values fill three rows of six: place [2][5] is 2 * 6 + 5 = 17 counting from 0, which
  // holds 18, and [1][0] is place 6, which holds 7.
  EXPECT_EQ(PopNeedsGoodsMatrix[1][2][5], 18);
  EXPECT_EQ(PopNeedsGoodsMatrix[1][1][0], 7);
  EXPECT_TRUE(roeRetreatWill[2].empty());
  EXPECT_EQ(roeRetreatChance[0], (std::vector<int32_t>{10, 20, 30}));
  EXPECT_EQ(SpecOrder[34], 12);
  // Two affinity keys, three rules-of-engagement values and one special order.
  EXPECT_EQ(CountLogLines("6  settings loaded, out of  1  settings files."), 1);
}

}  // namespace
}  // namespace tolk
