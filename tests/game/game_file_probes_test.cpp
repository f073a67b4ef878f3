// Tests of the file picker's probes: valid game files, computer-played files and the scenario texts of a header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dates.h"
#include "core/file_parser.h"
#include "core/text_builders.h"
#include "game/game_file_probes.h"
#include "game/zip_files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::ServiceScope;
using testing::TempFolder;

class GameFileProbesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToDefaults();
    TFileParser::Reset();
    SetCalendar(12);
  }
  void TearDown() override {
    ResetSettingsToDefaults();
    TFileParser::Reset();
    SetCalendar(12);
  }
  void WriteLines(const std::string& name, const TextLines& lines, bool zipped) {
    ASSERT_TRUE(SaveGameFileLines(folder.Root + name, lines, zipped));
  }
  ServiceScope services;
  TempFolder folder;
};

// A header of 51 lines: line 1 the faction, then the fields the picker reads.
TextLines Header(int32_t factionUID) {
  TextLines lines(51, "0");
  lines[0] = "{Gamesim}";
  lines[1] = std::to_string(factionUID);
  lines[2] = "5";
  lines[3] = "17";
  lines[4] = "Campaign";
  lines[5] = "$ScenName";
  lines[6] = "ScenText";
  lines[7] = "AAA Side";
  lines[8] = "BBB Side";
  lines[10] = "ScenFavored";
  lines[13] = "$SideOne";
  lines[14] = "--";
  lines[17] = "4";
  lines[18] = "2";
  return lines;
}

// A faction block as a game file holds it: two leading blanks, UID on line 1, AI level on line 6.
void AddFaction(TextLines& lines, int32_t uid, int32_t aiLevel) {
  lines.push_back("  {Faction}");
  lines.push_back("  " + std::to_string(uid));
  for (int i = 2; i <= 5; ++i) lines.push_back("  x");
  lines.push_back("  " + std::to_string(aiLevel));
  lines.push_back("  {/Faction}");
}

TEST_F(GameFileProbesTest, ValidGameFileNeedsSizeAndLines) {
  struct Case {
    const char* what;
    std::string content;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"101 short lines", [] {
         std::string s;
         for (int i = 0; i < 101; ++i) s += "x\n";
         return s;
       }(), true},
      {"100 lines", [] {
         std::string s;
         for (int i = 0; i < 100; ++i) s += "xy\n";
         return s;
       }(), false},
      {"99 bytes of 99 lines", std::string(99, '\n'), false},
      {"100 bytes of 100 lines", std::string(100, '\n'), false},
      {"100 bytes of 100 lines, the last without its end", std::string(99, '\n') + "x", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("Game.hst", c.content);
    EXPECT_EQ(IsValidGameFile(folder.Root + "Game.hst"), c.valid);
  }
  EXPECT_FALSE(IsValidGameFile(folder.Root + "Missing.hst"));
}

TEST_F(GameFileProbesTest, ZippedFileIsMeasuredThenReadFromItsArchive) {
  TextLines many(150, "  some line of a faction block");
  many.front() = "{Gamesim}";
  WriteLines("Big.trn", many, true);
  EXPECT_TRUE(IsValidGameFile(folder.Root + "Big.trn"));
  // Few lines in a zip archive: the archive is over 99 bytes, its content too short.
  TextLines few(20, "  some line of a faction block that is long enough");
  WriteLines("Few.trn", few, true);
  EXPECT_FALSE(IsValidGameFile(folder.Root + "Few.trn"));
  // A damaged archive is no game file, and ends nothing.
  folder.Write("Bad.hst", "PK\x03\x04" + std::string(200, 'z'));
  EXPECT_FALSE(IsValidGameFile(folder.Root + "Bad.hst"));
  EXPECT_EQ(services.Termination.Requests, 0);
}

TEST_F(GameFileProbesTest, AiFileFollowsTheFilesOwnFactionBlock) {
  struct Case {
    const char* what;
    int32_t fileFaction;
    std::vector<std::pair<int32_t, int32_t>> blocks;  // UID, AI level
    bool ai;
  };
  const std::vector<Case> cases = {
      {"human faction", 7, {{3, 2}, {7, 0}}, false},
      {"computer faction", 7, {{3, 0}, {7, 2}}, true},
      {"first matching block wins", 7, {{7, 0}, {7, 3}}, false},
      {"no block of the faction", 9, {{3, 0}, {7, 0}}, true},
      {"no faction at all", 7, {}, true},
  };
  for (bool zipped : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (zipped ? " zipped" : " plain"));
      TextLines lines = Header(c.fileFaction);
      for (const auto& [uid, level] : c.blocks) AddFaction(lines, uid, level);
      lines.push_back("{/Gamesim}");
      WriteLines("Game~AAA.trn", lines, zipped);
      EXPECT_EQ(IsAiFile(folder.Root + "Game~AAA.trn"), c.ai);
    }
  }
  EXPECT_TRUE(IsAiFile(folder.Root + "Missing.trn"));
  TextLines noNumber = Header(1);
  noNumber[1] = "not a number";
  AddFaction(noNumber, 0, 0);
  WriteLines("Odd.trn", noNumber, false);
  EXPECT_TRUE(IsAiFile(folder.Root + "Odd.trn"));
}

TEST_F(GameFileProbesTest, ScenInfosComeFromTheHeader) {
  TFileParser::AddAlias("$ScenName", "The Demo War");
  TFileParser::AddAlias("$SideOne", "The First Side");
  TFileParser::AddAlias("$ScenFavored", "Nobody");
  WriteLines("Campaign.scn", Header(1), true);
  TScenInfos infos;
  ReadScenInfos(folder.Root + "Campaign.scn", infos);
  EXPECT_EQ(infos.DisplayName, "The Demo War");
  EXPECT_EQ(infos.Description, "ScenText");
  EXPECT_EQ(infos.Side1, "AAA Side");
  EXPECT_EQ(infos.Side2, "BBB Side");
  EXPECT_EQ(infos.Favored, "Nobody");
  EXPECT_EQ(infos.Side1Name, "The First Side");
  EXPECT_EQ(infos.Side2Name, "--");
  EXPECT_EQ(infos.CurrentTurn, 5);
  EXPECT_EQ(infos.TurnsLeft, 12);
  EXPECT_EQ(infos.StartTurn, 2);
  // The file's four turns a year are set before the date texts are made.
  EXPECT_EQ(TurnsPerYear, 4);
  EXPECT_EQ(DaysPerTurn, 90);
  EXPECT_EQ(infos.CurrentDate, TurnToDateText(5, false));
  EXPECT_EQ(infos.LastDate, TurnToDateText(17, false));
  EXPECT_NE(infos.CurrentDate, infos.LastDate);

  // Turns per year 0 reads as 12; damaged numbers read as 0.
  TextLines damaged = Header(1);
  damaged[17] = "0";
  damaged[2] = "five";
  WriteLines("Damaged.hst", damaged, false);
  ReadScenInfos(folder.Root + "Damaged.hst", infos);
  EXPECT_EQ(TurnsPerYear, 12);
  EXPECT_EQ(infos.CurrentTurn, 0);
  EXPECT_EQ(infos.TurnsLeft, 17);

  // A missing file only empties the display name.
  ReadScenInfos(folder.Root + "Missing.scn", infos);
  EXPECT_EQ(infos.DisplayName, "");
  EXPECT_EQ(infos.Side1, "AAA Side");
}

}  // namespace
}  // namespace tolk
