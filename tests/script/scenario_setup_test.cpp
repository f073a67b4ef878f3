// Tests of the script keywords that set a scenario's frame: the game file and display name, turns, calendar, map
// bounds and map offsets, called directly and through a script run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// Drives the setup handlers of the demo game's own script engine with ready-split pieces and
// compares the returned error count, the fields of the sim and the text left in the report. The
// constructor loads the demo, selects faction ARD and points the engine's files at a scratch
// folder; SetUp then stops a test whose load failed. The calendar and the local strings are shared
// by the whole process, so the destructor puts them back for the next test. The last test feeds
// whole lines through Parse instead, where zones and line order matter.
class ScenarioSetupTest : public DemoGameTest {
 protected:
  // GoogleTest's fatal assertions cannot be used in a constructor, so the load result is stored
  // here and asserted in SetUp.
  ScenarioSetupTest() : game_(CreateGameSim()) {
    loaded_ = LoadDemoScenario(game_, Mod);
    Ard = game_.FindFactionByTag("ARD");
    engine_ = game_.ScriptEngine.get();
    engine_->SelFaction = Ard;
    // Error lines are saved at once: into the scratch folder, never the demo mod.
    ScriptReportBase = scratch_.Root + "Scripts\\ScriptReport";
    ScriptPreParseFile = scratch_.Root + "Scripts\\ScriptPreParse.txt";
    ScriptPostParseFile = scratch_.Root + "Scripts\\ScriptPostParse.txt";
    SavesFolder = scratch_.Root + "Saves";
    game_.SetTurnsPerYear(12);
  }
  ~ScenarioSetupTest() override {
    ResetLocalStrings();
    SetCalendar(12);
  }

  void SetUp() override {
    // A fatal failure here keeps the test body from running, so the bodies may use Ard and the
    // loaded game without checking again.
    ASSERT_TRUE(loaded_);
    ASSERT_NE(Ard, nullptr);
  }

  TempFolder scratch_;
  TGameSim& game_;
  bool loaded_ = false;
  // Borrowed from game_.ScriptEngine, which keeps ownership.
  TScriptEngine* engine_ = nullptr;
  TFaction* Ard = nullptr;
};

// Each value is stored as minus its magnitude, so 120 becomes -120 while -40 stays, and text that
// is no number reads as 0. The magnitude of -2147483648 does not fit an int32_t; it is capped at
// 2147483647, which gives -2147483647.
TEST_F(ScenarioSetupTest, MapOffsetsKeepTheNegativeMagnitudeOfBothValues) {
  const struct {
    TScriptParams pieces;
    int32_t errors, x, y;
  } cases[] = {
      {{"120", "-40"}, 0, -120, -40},
      {{"-7", "+5"}, 0, -7, -5},
      {{"0", "abc"}, 0, 0, 0},
      {{"-2147483648", "3"}, 0, -2147483647, -3},
      {{"120"}, 1, 11, 22},
      {{"1", "2", "3"}, 1, 11, 22},
  };
  for (const auto& c : cases) {
    // 11 and 22 are marks that no accepted row produces, so finding them afterwards proves that a
    // wrong piece count stored nothing.
    Ard->ViewX = 11;
    Ard->ViewY = 22;
    EXPECT_EQ(engine_->MapOffSets(c.pieces), c.errors) << c.pieces.front();
    EXPECT_EQ(Ard->ViewX, c.x) << c.pieces.front();
    EXPECT_EQ(Ard->ViewY, c.y) << c.pieces.front();
  }
  engine_->SelFaction = nullptr;
  EXPECT_EQ(engine_->MapOffSets({"5", "6"}), 1);
  EXPECT_EQ(engine_->Report.back(), "Line 0:  => MapOffsets command, no faction selected");
  // The piece count is tested first: one error, no faction message.
  EXPECT_EQ(engine_->MapOffSets({"5"}), 1);
  EXPECT_EQ(engine_->Report.back(),
            "Line 0:  => MapOffsets command, erroneous number of params 1 you need the x and y coordinates");
}

// The shift is added to the last turn, then held between the current turn and the int32_t maximum:
// 12 - 5 = 7 is raised to 10, and 2147483600 + 100 is capped at 2147483647. Once the current turn
// has reached the last one, the end stays put: 12 with a shift of 5 remains 12.
TEST_F(ScenarioSetupTest, ChgScenEndMovesTheEndButNeverBeforeTheTurnBeingPlayed) {
  const struct {
    int32_t current, last;
    const char* turns;
    int32_t expected;
  } cases[] = {
      {10, 12, "-5", 10}, {10, 12, "-2", 10}, {10, 12, "-1", 11}, {10, 12, "3", 15},
      {10, 12, "+5", 17}, {12, 12, "-5", 12}, {12, 12, "5", 12},  {13, 12, "4", 12},
      {10, 2147483600, "100", 2147483647},
  };
  for (const auto& c : cases) {
    game_.CurrentTurn = c.current;
    game_.LastTurn = c.last;
    // Cleared for each row because the whole report is compared with a single line below.
    engine_->Report.clear();
    EXPECT_EQ(engine_->ChgScenEnd({c.turns}), 0);
    EXPECT_EQ(game_.LastTurn, c.expected) << c.current << " " << c.last << " " << c.turns;
    // The end is reported also when nothing changed.
    EXPECT_EQ(engine_->Report, (std::vector<std::string>{"Line 0:  End scenario Turn: " + std::to_string(c.expected)}));
  }
  EXPECT_EQ(engine_->ChgScenEnd({}), 1);
  EXPECT_EQ(engine_->ChgScenEnd({"1", "2"}), 1);
}

TEST_F(ScenarioSetupTest, TurnsPerYearTakesOnlyTheFiveCalendars) {
  const struct {
    TScriptParams pieces;
    int32_t errors, turns, days;
  } cases[] = {
      {{"4"}, 0, 4, 90},   {{"12"}, 0, 12, 30}, {{"24"}, 0, 24, 15},   {{"36"}, 0, 36, 10},
      {{"48"}, 0, 48, 7},  {{"6"}, 1, 12, 30},  {{"0"}, 1, 12, 30},    {{"x"}, 1, 12, 30},
      {{}, 1, 12, 30},     {{"12", "4"}, 1, 12, 30}, {{"6", "4"}, 2, 12, 30},
  };
  for (const auto& c : cases) {
    // Back to 12 before each row, the value that the refused rows must still show.
    game_.SetTurnsPerYear(12);
    // Calling front() on an empty vector is undefined, so the row without pieces gets a label of
    // its own.
    const std::string label = c.pieces.empty() ? "none" : c.pieces.front();
    EXPECT_EQ(engine_->TurnsPerYear(c.pieces), c.errors) << label;
    EXPECT_EQ(game_.TurnsPerYear, c.turns) << label;
    // The sim's field and the process-wide calendar must change together; a mismatch would make
    // date conversion disagree with the game.
    EXPECT_EQ(tolk::TurnsPerYear, c.turns) << label;
    EXPECT_EQ(DaysPerTurn, c.days) << label;
  }
  engine_->Report.clear();
  engine_->TurnsPerYear({"6"});
  EXPECT_EQ(engine_->Report,
            (std::vector<std::string>{"Line 0:  => TurnsPerYear command, the accepted value is 4, 12, 24, 36, 48"}));
}

// The order of the two calendars matters: loading 12 names after 36 overwrites the first twelve
// entries and leaves the rest, which the reverse order could not show.
TEST_F(ScenarioSetupTest, AYearOfThirtySixTurnsLoadsThirtySixTurnNames) {
  std::string text = "Key;English\r\n";
  for (int i = 0; i < 36; ++i) text += "strTurn36_" + std::to_string(i) + ";T" + std::to_string(i) + "\r\n";
  for (int i = 0; i < 12; ++i) text += "strTurn12_" + std::to_string(i) + ";M" + std::to_string(i) + "\r\n";
  scratch_.Write("Settings/LocalStrings.csv", text);
  // Must be set before the keyword runs, since TurnsPerYear loads the names from this file.
  LocalStringsFile = scratch_.Root + "Settings\\LocalStrings.csv";
  EXPECT_EQ(engine_->TurnsPerYear({"36"}), 0);
  EXPECT_EQ(tolk::TurnsPerYear, 36);
  EXPECT_EQ(DaysPerTurn, 10);
  EXPECT_EQ(TurnNames[0], "T0");
  EXPECT_EQ(TurnNames[35], "T35");
  EXPECT_EQ(engine_->Report.back(), "Line 0:  Turns per year fixed to  36 for this scenario");
  EXPECT_EQ(engine_->TurnsPerYear({"12"}), 0);
  EXPECT_EQ(TurnNames[0], "M0");
  EXPECT_EQ(TurnNames[35], "T35") << "names beyond the year stay";
}

TEST_F(ScenarioSetupTest, StartAndEndDatesReadDayFirstAndYearFirstAlike) {
  const int32_t may1800 = DateToTurn("1800/05/01");
  // All four spell 1 May. Read month first, 01/05 would be 5 January and give another turn in the
  // 12-turn calendar.
  for (const char* date : {"01/05/1800", "1800/05/01", "01.05.1800", " 01/05/1800 "}) {
    // Zeroed for each spelling, so the result of the previous one cannot satisfy the checks.
    game_.CurrentTurn = 0;
    engine_->ScriptTurn = 0;
    EXPECT_EQ(engine_->ScenStart({date}), 0) << date;
    EXPECT_EQ(game_.CurrentTurn, may1800) << date;
    EXPECT_EQ(engine_->ScriptTurn, may1800) << date;
    game_.LastTurn = 0;
    EXPECT_EQ(engine_->ScenEnd({date}), 0) << date;
    EXPECT_EQ(game_.LastTurn, may1800) << date;
  }
  // A turn forced by the settings stays the one the date conditions see.
  sysScriptForceTurn = "1805/01/01";
  engine_->ScriptTurn = 7;
  EXPECT_EQ(engine_->ScenStart({"1801/01/01"}), 0);
  EXPECT_EQ(game_.CurrentTurn, DateToTurn("1801/01/01"));
  EXPECT_EQ(engine_->ScriptTurn, 7);
  EXPECT_EQ(engine_->ScenStart({"1801/01/01", "x"}), 1);
  EXPECT_EQ(engine_->ScenEnd({}), 1);
  EXPECT_EQ(engine_->ScenTurns({"3", "40"}), 0);
  EXPECT_EQ(game_.CurrentTurn, 3);
  EXPECT_EQ(game_.LastTurn, 40);
  // A refused line leaves the end turn as the accepted one set it.
  EXPECT_EQ(engine_->ScenTurns({"3"}), 1);
  EXPECT_EQ(game_.LastTurn, 40);
}

TEST_F(ScenarioSetupTest, MapBoundsTakeFourCoordinates) {
  EXPECT_EQ(engine_->MapBounds({"1", "2", "300", "+400"}), 0);
  // One sum checks both values and their order: 1 + 2 * 10 = 21, whereas swapped coordinates would
  // give 12.
  EXPECT_EQ(game_.MapBoundX1 + game_.MapBoundY1 * 10, 21);
  EXPECT_EQ(game_.MapBoundX2, 300);
  EXPECT_EQ(game_.MapBoundY2, 400);
  EXPECT_EQ(engine_->Report.back(), "Line 0:  Map boundaries set to 1 2 300 400");
  EXPECT_EQ(engine_->MapBounds({"9", "9", "9"}), 1);
  EXPECT_EQ(game_.MapBoundX1, 1);
}

// A plain name lands under the scenarios folder; a leading Saves or Scens part, in either case and
// with either slash, is replaced by the configured folder. Parent steps, drive letters, other
// roots, empty parts and a bare folder are refused, and the game file then stays as it was.
TEST_F(ScenarioSetupTest, ScenNameNamesAFileOnlyInTheScenariosOrSavesFolder) {
  const struct {
    const char* name;
    std::string expected;  // empty: refused
  } cases[] = {
      {"Test", ScensFolder + "\\Test"},
      {" Test.scn ", ScensFolder + "\\Test.scn"},
      {"Campaign\\Test", ScensFolder + "\\Campaign\\Test"},
      {"\\Saves\\Test.scn", SavesFolder + "\\Test.scn"},
      {"\\saves\\Old\\Test.scn", SavesFolder + "\\Old\\Test.scn"},
      {"\\Scens\\Test.scn", ScensFolder + "\\Test.scn"},
      {"/Saves/Test.scn", SavesFolder + "\\Test.scn"},
      {"..\\Test", ""},
      {"Campaign\\..\\..\\Test", ""},
      {"\\Saves\\..\\Test", ""},
      {"\\etc\\passwd", ""},
      {"/etc/passwd", ""},
      {"C:\\Test.scn", ""},
      {"C:Test", ""},
      {"\\Saves", ""},
      {"\\Saves\\", ""},
      {"Campaign\\\\Test", ""},
      {"..", ""},
  };
  for (const auto& c : cases) {
    game_.GameFile = "unchanged";
    const int32_t errors = engine_->ScenName({c.name});
    EXPECT_EQ(errors, c.expected.empty() ? 1 : 0) << c.name;
    EXPECT_EQ(game_.GameFile, c.expected.empty() ? std::string("unchanged") : c.expected) << c.name;
    const std::string expectedLine = c.expected.empty()
                                         ? "Line 0:  => ScenName command, the name must be a file of the scenarios or "
                                           "saves folder: " + std::string(c.name)
                                         : "Line 0:  Creating scenario, path & name: " + c.expected;
    EXPECT_EQ(engine_->Report.back(), expectedLine) << c.name;
  }
  EXPECT_EQ(engine_->ScenName({}), 1);
  EXPECT_EQ(engine_->ScenName({"a", "b"}), 1);
  EXPECT_EQ(game_.GameFile, "unchanged");
}

TEST_F(ScenarioSetupTest, AHostedTurnKeepsItsGameFileWhateverTheScriptNames) {
  ASSERT_NE(game_.Host, nullptr);
  game_.GameFile = scratch_.Root + "Games\\Demo\\Demo.hst";
  game_.Host->Processing = true;
  // Returns 0 rather than an error, so a script that names its scenario still runs cleanly while
  // the host is processing.
  EXPECT_EQ(engine_->ScenName({"Other"}), 0);
  EXPECT_EQ(game_.GameFile, scratch_.Root + "Games\\Demo\\Demo.hst");
  EXPECT_EQ(engine_->Report.back(),
            "Line 0:  ScenName command, a hosted turn keeps its game file: " + game_.GameFile);
  // With the flag down the same piece is obeyed, which shows that Processing alone made the
  // difference.
  game_.Host->Processing = false;
  EXPECT_EQ(engine_->ScenName({"Other"}), 0);
  EXPECT_EQ(game_.GameFile, ScensFolder + "\\Other");
}

TEST_F(ScenarioSetupTest, AScriptSetsTheFrameInItsActionsAndTheNamesEverywhere) {
  engine_->ScriptLines = {
      "ScenName = Vaux1805",                          // 0: every zone
      "ScenDispName = strScenVaux",                   // 1
      "MapBounds = 9;9;9;9",                          // 2: an action outside an event is ignored
      "StartEvent = Frame|1|0|NULL|NULL|NULL|NULL",   // 3
      "Actions",                                      // 4
      "TurnsPerYear = 24",                            // 5: before the dates it is to affect
      "ScenStart = 01/05/1805",                       // 6
      "ScenEnd = 1806/05/01",                         // 7
      "MapBounds = 1;2;300;400",                      // 8
      "ScenName = ..\\..\\Vaux",                      // 9: refused, one error
      "EndEvent",                                     // 10
  };
  game_.GameFile = "unchanged";
  // The total of 1 comes from the refused ScenName; the misplaced MapBounds is skipped without
  // counting as an error.
  EXPECT_EQ(engine_->Parse(ScriptReportBase), 1);
  EXPECT_EQ(game_.GameFile, ScensFolder + "\\Vaux1805");
  EXPECT_EQ(game_.ScenDispName, "strScenVaux");
  EXPECT_EQ(game_.TurnsPerYear, 24);
  EXPECT_EQ(game_.MapBoundX1, 1);
  EXPECT_EQ(game_.MapBoundY2, 400);
  // The expected turns must be computed in the calendar the script chose, so it is set before
  // DateToTurn is called.
  SetCalendar(24);
  EXPECT_EQ(game_.CurrentTurn, DateToTurn("1805/05/01"));
  // One year at 24 turns. Had the dates been converted before TurnsPerYear took effect, the
  // 12-turn calendar would have given 12.
  EXPECT_EQ(game_.LastTurn - game_.CurrentTurn, 24);
  bool refused = false;
  for (const std::string& line : engine_->Report)
    refused = refused || line.rfind("Line 9:  => ScenName command, the name must be", 0) == 0;
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace tolk::testing
