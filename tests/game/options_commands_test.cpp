// Tests of the options window's clicks: the rows of each tab, the value steps at their ends, the one key written to the option files, and what a change sets beyond the setting.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "game/map_anchors.h"
#include "game/options_commands.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// Settings are globals, so the fixture points SettingsFolder at a temporary folder before a test
// clicks: the clicks then write there. A test sets the globals it depends on, calls OnOptionClick,
// and looks at three results: the key returned, the global in memory and the text in the option
// file.
class OptionsCommandsTest : public DemoGameTest {
 protected:
  OptionsCommandsTest() : game_(CreateGameSim()) {
    SettingsFolder = folder_.Root + "Settings";
    platform::ForceFolders(SettingsFolder);
    // A player's file with a line of its own and a comment, which a click
    // must leave as they are.
    folder_.Write("Settings/General.opt", "LastPlayedGame  = Demo\r\n// the player's note\r\nMemUsage  = 30\r\n");
  }
  // The FullDebug row changes these two process-wide log settings, and its test ends with level 3
  // and termination on. They are put back here, or a critical line logged by a later test in the
  // same process could end the run.
  ~OptionsCommandsTest() override {
    ErrorBoxLevel = 1;
    TerminateOnCritical = false;
  }

  // The value of key in the file, as the settings loader would read it.
  std::string FileValue(const std::string& file, const std::string& key) {
    TFileParser::ForceReload = true;
    const std::string value = TFileParser::ReadValue(SettingsFolder + "\\" + file, key, "<none>", true);
    TFileParser::ForceReload = false;
    return value;
  }

  TGameSim& game_;
  TempFolder folder_;
  TOptionsWindow window_;
};

// ---- How each row steps, at the ends of its values ----

struct OptionsStepCase {
  int32_t Tab, Row;
  const char* Key;
  // Points at the global setting itself, so the loop can put in the starting value and read back
  // the stepped one without naming the variable.
  int32_t* Number;
  // Before is stored straight into the global, so it may be a value that no click could reach,
  // such as 76 or -1.
  int32_t Before, After;
};

TEST_F(OptionsCommandsTest, NumberRowsStepThroughTheirValuesAndWriteTheNewOne) {
  // The out-of-range DiffLevel cases tell a range check from a bare remainder: value % 4 + 1 would
  // turn 5 into 2 and -1 into 0, while both must give 1. The rules rows depend on the RuleRows of
  // a new window, where HardAttrition, rule 7, is on row 7.
  const OptionsStepCase cases[] = {
      // MemUsage: the four sizes round, and a value that is none of them goes to the first.
      {OptionTabTechnical, 3, "MemUsage", &MemUsage, 30, 10},
      {OptionTabTechnical, 3, "MemUsage", &MemUsage, 10, 25},
      {OptionTabTechnical, 3, "MemUsage", &MemUsage, 50, 75},
      {OptionTabTechnical, 3, "MemUsage", &MemUsage, 75, 10},
      {OptionTabTechnical, 3, "MemUsage", &MemUsage, 76, 10},
      // DiffLevel: 1 to 4 and round, never 0.
      {OptionTabComputer, 2, "DiffLevel", &DiffLevel, 3, 4},
      {OptionTabComputer, 2, "DiffLevel", &DiffLevel, 4, 1},
      {OptionTabComputer, 2, "DiffLevel", &DiffLevel, 0, 1},
      {OptionTabComputer, 2, "DiffLevel", &DiffLevel, 5, 1},
      {OptionTabComputer, 2, "DiffLevel", &DiffLevel, -1, 1},
      // Cycles: up to their top, then 0.
      {OptionTabComputer, 1, "AIDetectBonus", &AIDetectBonus, 3, 4},
      {OptionTabComputer, 1, "AIDetectBonus", &AIDetectBonus, 4, 0},
      {OptionTabComputer, 3, "AIAgressivity", &AIAgressivity, 2, 0},
      {OptionTabComputer, 6, "ActivLevel", &ActivLevel, 3, 0},
      {OptionTabTechnical, 5, "TextureLevel", &TextureLevel, 2, 3},
      {OptionTabGeneral, 0, "MusicDelay", &MusicDelay, 3, 0},
      {OptionTabRules, 2, "ActivationLevel", &ActivationLevel, 2, 0},
      {OptionTabRules, 7, "HardAttrition", &HardAttrition, 1, 2},
      {OptionTabRules, 10, "rulUIExtSOI", &rulUIExtSOI, 1, 0},
      {OptionTabRules, 11, "rulUIExtClaims", &rulUIExtClaims, 0, 1},
  };
  for (const OptionsStepCase& c : cases) {
    // All cases share the same assertions, so the trace is what tells which key and starting value
    // failed.
    SCOPED_TRACE(std::string(c.Key) + " from " + std::to_string(c.Before));
    window_.OptionTab = c.Tab;
    *c.Number = c.Before;
    // The return value is the key of the setting that was changed. Comparing it first shows a
    // wrong row as such, not just as a wrong number.
    EXPECT_EQ(OnOptionClick(game_, window_, c.Row), c.Key);
    EXPECT_EQ(*c.Number, c.After);
    EXPECT_EQ(FileValue("General.opt", c.Key), std::to_string(c.After));
  }
  // The player's own lines stay.
  const std::string text = folder_.Read("Settings/General.opt");
  // The search text spans both lines with their double space and CRLF endings, so it also fails if
  // the writer reformats, reorders or separates lines it was not asked to change.
  EXPECT_NE(text.find("LastPlayedGame  = Demo\r\n// the player's note\r\n"), std::string::npos);
}

TEST_F(OptionsCommandsTest, ToggleRowsFlipTheirFlagAndWriteOneOrZero) {
  window_.OptionTab = OptionTabComputer;
  AIActivated = true;
  EXPECT_EQ(OnOptionClick(game_, window_, 0), "AIActivated");
  EXPECT_FALSE(AIActivated);
  // A flag is stored as a digit, not as a word, and the second click below must replace this 0 in
  // the file with 1.
  EXPECT_EQ(FileValue("General.opt", "AIActivated"), "0");
  OnOptionClick(game_, window_, 0);
  EXPECT_TRUE(AIActivated);
  EXPECT_EQ(FileValue("General.opt", "AIActivated"), "1");
}

TEST_F(OptionsCommandsTest, EachClickWritesOnlyItsOwnKeyAndLeavesNoTemporaryFile) {
  window_.OptionTab = OptionTabTechnical;
  // Both values are set in memory without a write. The file still holds MemUsage 30 from the
  // fixture, so the 10 read below can come from nothing but the click.
  MemUsage = 30;
  CPUSleepMode = false;
  OnOptionClick(game_, window_, 3);
  // Another key changed in memory only is not written by this click.
  NoWinterBitmaps = true;
  OnOptionClick(game_, window_, 2);
  EXPECT_EQ(FileValue("General.opt", "MemUsage"), "10");
  EXPECT_EQ(FileValue("General.opt", "CPUSleepMode"), "1");
  EXPECT_EQ(FileValue("General.opt", "NoWinterBitmaps"), "<none>");
  // The whole listing is compared, so a work file left behind by either write would show up as a
  // second name.
  EXPECT_EQ(platform::ListFolder(SettingsFolder, "*", platform::ListKind::Files),
            std::vector<std::string>{"General.opt"});
}

TEST_F(OptionsCommandsTest, TheDisplayKeyGoesToDisplayOptionsAndTheBorderKeyToTheOneGeneralFile) {
  window_.OptionTab = OptionTabTechnical;
  fntUse120DPI = false;
  RegionsBorders = true;
  // Cleared first, so that the check after the border click proves that this click asked for the
  // map to be rebuilt.
  game_.MapRebuild = false;
  EXPECT_EQ(OnOptionClick(game_, window_, 6), "fntUse120DPI");
  // The fixture creates no Display.opt, so this also shows that a click creates an option file
  // that does not exist yet.
  EXPECT_EQ(FileValue("Display.opt", "fntUse120DPI"), "1");
  EXPECT_EQ(FileValue("General.opt", "fntUse120DPI"), "<none>");
  EXPECT_EQ(OnOptionClick(game_, window_, 7), "RegionsBorders");
  EXPECT_EQ(FileValue("General.opt", "RegionsBorders"), "0");
  EXPECT_TRUE(game_.MapRebuild);
  // No second general file under the small name.
  EXPECT_EQ(platform::ListFolder(SettingsFolder, "*", platform::ListKind::Files),
            (std::vector<std::string>{"Display.opt", "General.opt"}));
}

TEST_F(OptionsCommandsTest, AFileThatCannotBeWrittenStillChangesTheValueInMemory) {
  // The Settings "folder" is a file: nothing can be written below it.
  folder_.Write("Blocked", "x");
  // Replaces the folder set by the fixture, so the write has to fail. The click must still return
  // its key and step 30 to 10, and the failure is seen in the log alone.
  SettingsFolder = folder_.Root + "Blocked";
  window_.OptionTab = OptionTabTechnical;
  MemUsage = 30;
  EXPECT_EQ(OnOptionClick(game_, window_, 3), "MemUsage");
  EXPECT_EQ(MemUsage, 10);
  EXPECT_GE(CountLogLines("TFileParser.WriteValue"), 1);
}

// ---- Which key each row is ----

struct OptionsLayoutCase {
  // A ThirdLanguageValue of -1 means that there is no third language. 0 is a real one, as the
  // second case shows: it keeps the language row.
  int32_t ThirdLanguageValue, LanguageValue;
  bool Can3D;
  // Each list ends with an empty key, which checks that the row after the last one is unused.
  // Without it, an extra row at the end would go unnoticed.
  std::vector<const char*> Keys;  // the general tab's rows from row 2 on
};

TEST_F(OptionsCommandsTest, TheGeneralTabDropsTheLanguageAnd3DRowsAndMovesTheRowsAfterThemUp) {
  const OptionsLayoutCase cases[] = {
      {2, 0, true,
       {"Language", "RegroupArmies", "PauseAfterBattle", "ToolTipDelay", "HostScaleDelay", "FocusDelay", "Use3D",
        "UseZip", "inoReplay", ""}},
      {0, 1, true,
       {"Language", "RegroupArmies", "PauseAfterBattle", "ToolTipDelay", "HostScaleDelay", "FocusDelay", "Use3D",
        "UseZip", "inoReplay", ""}},
      // No third language, or the fifth language current: no language row.
      {-1, 0, true,
       {"RegroupArmies", "PauseAfterBattle", "ToolTipDelay", "HostScaleDelay", "FocusDelay", "Use3D", "UseZip",
        "inoReplay", ""}},
      {2, 4, true,
       {"RegroupArmies", "PauseAfterBattle", "ToolTipDelay", "HostScaleDelay", "FocusDelay", "Use3D", "UseZip",
        "inoReplay", ""}},
      {2, 3, false,
       {"Language", "RegroupArmies", "PauseAfterBattle", "ToolTipDelay", "HostScaleDelay", "FocusDelay", "UseZip",
        "inoReplay", ""}},
  };
  window_.OptionTab = OptionTabGeneral;
  for (const OptionsLayoutCase& c : cases) {
    SCOPED_TRACE("third language " + std::to_string(c.ThirdLanguageValue) + ", language " +
                 std::to_string(c.LanguageValue));
    ThirdLanguage = c.ThirdLanguageValue;
    Language = c.LanguageValue;
    inoCanUse3DStuff = c.Can3D;
    EXPECT_EQ(OptionRowKey(window_, 0), "MusicDelay");
    EXPECT_EQ(OptionRowKey(window_, 1), "LoadSounds");
    // List index i is row i + 2, as rows 0 and 1 are the same in every case. With the language and
    // 3D rows present, inoReplay is index 8, so row 10, and row 11 must be empty. Without the
    // language row it moves up to row 9.
    for (size_t i = 0; i < c.Keys.size(); ++i) EXPECT_EQ(OptionRowKey(window_, static_cast<int32_t>(i) + 2), c.Keys[i]);
  }
}

TEST_F(OptionsCommandsTest, WithoutAThirdLanguageRowTwoTogglesRegroupArmies) {
  ThirdLanguage = -1;
  RegroupArmies = false;
  window_.OptionTab = OptionTabGeneral;
  EXPECT_EQ(OnOptionClick(game_, window_, 2), "RegroupArmies");
  EXPECT_TRUE(RegroupArmies);
  // Row 2 is the language row when a third language exists, so an unchanged Language shows that
  // the click followed the shifted layout.
  EXPECT_EQ(Language, 0);
}

TEST_F(OptionsCommandsTest, TheLanguageRowGoesToTheSecondLanguageThenTheThirdThenBack) {
  // The second language is number 1, but the third is whatever ThirdLanguage holds. With 3 the
  // steps are 0, 1, 3 and back to 0. A plain increment would stop at 2 on the way.
  ThirdLanguage = 3;
  Language = 0;
  window_.OptionTab = OptionTabGeneral;
  std::vector<int32_t> seen;
  for (int i = 0; i < 3; ++i) {
    OnOptionClick(game_, window_, 2);
    seen.push_back(Language);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 3, 0}));
  EXPECT_EQ(FileValue("General.opt", "Language"), "0");
}

TEST_F(OptionsCommandsTest, RowsOutsideTheTableOrEmptyOnTheTabDoNothing) {
  MemUsage = 30;
  window_.OptionTab = OptionTabTechnical;
  // The technical tab ends with RegionsBorders on row 7, so 8 and 11 are empty rows, while -1 and
  // 12 lie outside the table. The row is streamed into the message because the loop has no trace.
  for (int32_t row : {-1, 8, 11, 12}) EXPECT_EQ(OnOptionClick(game_, window_, row), "") << row;
  window_.OptionTab = OptionTabComputer;
  EXPECT_EQ(OnOptionClick(game_, window_, 7), "");
  // Row 3 is MemUsage on the technical tab. With the tab at 4 the same row must find no key, and
  // not fall back to another tab's setting.
  window_.OptionTab = 4;
  EXPECT_EQ(OnOptionClick(game_, window_, 3), "");
  EXPECT_EQ(MemUsage, 30);
  EXPECT_FALSE(platform::FileExists(SettingsFolder + "\\Display.opt"));
  EXPECT_EQ(FileValue("General.opt", "MemUsage"), "30");
}

TEST_F(OptionsCommandsTest, TheRulesTabActsOnTheOptionLaidOutOnTheClickedRow) {
  // The window shows only some rules: ForeignEntry on row 0, HardAttrition on row 1.
  window_.RuleRows.fill(-1);
  // RuleRows is indexed by the rule and holds the row it is shown on, with -1 for a rule that is
  // not shown. A click therefore has to search for the entry equal to its row: row 1 leads to rule
  // 7, not to rule 1.
  window_.RuleRows[5] = 0;
  window_.RuleRows[7] = 1;
  window_.OptionTab = OptionTabRules;
  ForeignEntry = 3;
  HardAttrition = 0;
  FoWActivated = true;
  EXPECT_EQ(OnOptionClick(game_, window_, 0), "ForeignEntry");
  EXPECT_EQ(OnOptionClick(game_, window_, 1), "HardAttrition");
  // No entry holds row 2, so nothing happens, although ActivationLevel is on row 2 in a new
  // window's layout.
  EXPECT_EQ(OnOptionClick(game_, window_, 2), "");
  EXPECT_EQ(ForeignEntry, 0);
  EXPECT_EQ(HardAttrition, 1);
  EXPECT_TRUE(FoWActivated);
}

// ---- What a change sets beyond the setting ----

TEST_F(OptionsCommandsTest, PauseAfterBattleSetsTheGamesPauseState) {
  // Without a third language the rows move up by one, which puts PauseAfterBattle on row 3.
  ThirdLanguage = -1;
  window_.OptionTab = OptionTabGeneral;
  PauseAfterBattle = false;
  OnOptionClick(game_, window_, 3);
  // The first click turns the setting on and gives 0, the second turns it off and gives -1. The
  // game's pause state must follow at once, without the option file being read again.
  EXPECT_EQ(game_.BattlePause, 0);
  OnOptionClick(game_, window_, 3);
  EXPECT_EQ(game_.BattlePause, -1);
}

TEST_F(OptionsCommandsTest, FullDebugShowsErrorsAndKeepsTheProgramOnACriticalLine) {
  window_.OptionTab = OptionTabTechnical;
  // Starting from off, the first click turns full debug on, which lowers the error box level to 1
  // and stops termination. The second click brings back 3 and termination.
  FullDebug = false;
  OnOptionClick(game_, window_, 0);
  EXPECT_EQ(ErrorBoxLevel, 1);
  EXPECT_FALSE(TerminateOnCritical);
  OnOptionClick(game_, window_, 0);
  EXPECT_EQ(ErrorBoxLevel, 3);
  EXPECT_TRUE(TerminateOnCritical);
}

TEST_F(OptionsCommandsTest, TheMusicDelayDecidesWhetherMusicPlays) {
  window_.OptionTab = OptionTabGeneral;
  // 3 is the top value, so the first click wraps to 0, which turns music off. The second gives 1,
  // and any music needs a delay above 0.
  MusicDelay = 3;
  OnOptionClick(game_, window_, 0);
  EXPECT_FALSE(MusicEnabled);
  OnOptionClick(game_, window_, 0);
  EXPECT_TRUE(MusicEnabled);
  EXPECT_EQ(MusicDelay, 1);
}

TEST_F(OptionsCommandsTest, RegroupingPutsThePlayersStacksInTheOpenBackOnTheirAnchors) {
  ASSERT_TRUE(LoadDemoScenario(game_, Mod));
  TFaction* ard = game_.FindFactionByTag("ARD");
  ASSERT_NE(ard, nullptr);
  game_.PlayerFaction = ard;
  // Demo content: Ardenia starts with stacks in the open.
  TGroup* open = nullptr;
  TGroup* inside = nullptr;
  for (int32_t i = 0; i < ard->GroupCount(); ++i) {
    TGroup* group = ard->GetGroup(i);
    // The first stack outside a port becomes open and the second becomes inside. The names
    // describe the InStructure values assigned below, not the state in which the stacks were
    // found.
    if (!group->IsInPort() && !open) open = group;
    else if (!group->IsInPort() && !inside) inside = group;
  }
  ASSERT_NE(open, nullptr);
  ASSERT_NE(inside, nullptr);
  open->InStructure = 0;
  inside->InStructure = 1;
  for (TGroup* group : {open, inside}) {
    // An unlikely marker coordinate in all four fields, so that a stack which was moved can be
    // told from one left alone.
    group->StartX = group->StartY = group->EndX = group->EndY = -12345;
  }
  int32_t x = -1, y = -1;
  // The expected anchor is worked out before the click, from the faction, the stack's subspace and
  // its kind, so the check does not depend on fixed map coordinates.
  GetCoo(ard, open->StartSubSpace, open->GetKind(), x, y);

  ThirdLanguage = -1;
  RegroupArmies = false;
  window_.OptionTab = OptionTabGeneral;
  OnOptionClick(game_, window_, 2);
  EXPECT_EQ(open->StartX, x);
  EXPECT_EQ(open->StartY, y);
  EXPECT_NE(open->EndX, -12345);
  EXPECT_EQ(inside->StartX, -12345);
  EXPECT_EQ(inside->EndY, -12345);
  // Turning it off moves nothing.
  open->StartX = -12345;
  // The first click left RegroupArmies on, so this one turns it off. The marker put back into
  // StartX must survive it.
  OnOptionClick(game_, window_, 2);
  EXPECT_EQ(open->StartX, -12345);
}

// ---- The tab ----

TEST_F(OptionsCommandsTest, TheFirstNumberOfTheActionTextBecomesTheTab) {
  ChangeOptionTab(window_, "OptionTab2");
  EXPECT_EQ(window_.OptionTab, 2);
  // Text without digits keeps the current tab. "x3y1" then gives 3, so reading stops at the end of
  // the first number and neither takes the last one nor joins them to 31.
  ChangeOptionTab(window_, "Tab");
  EXPECT_EQ(window_.OptionTab, 2);
  ChangeOptionTab(window_, "x3y1");
  EXPECT_EQ(window_.OptionTab, 3);
  ChangeOptionTab(window_, "");
  EXPECT_EQ(window_.OptionTab, 3);
  // This number is above 2147483647, the largest int32_t, so it cannot become a tab and the old
  // one stays.
  ChangeOptionTab(window_, "99999999999");
  EXPECT_EQ(window_.OptionTab, 3);
}

// ---- The yes/no and string-edit dialogs ----

TEST_F(OptionsCommandsTest, AYesNoDialogWithoutAQuestionIsLoggedAndCloses) {
  TGameDialogs dialogs;
  for (int32_t kind : {YesNoUninvoked, YesNoUnknown}) {
    dialogs.YesNoOpen = true;
    dialogs.YesNoKind = kind;
    OnYesNoDialogValidate(game_, dialogs);
    EXPECT_FALSE(dialogs.YesNoOpen);
  }
  EXPECT_EQ(CountLogLines("YesNo Dialog visible, but in uninvoked state"), 1);
  EXPECT_EQ(CountLogLines("YesNo Dialog visible, but in unknown state"), 1);
  // A kind without an action leaves the dialog open.
  dialogs.YesNoOpen = true;
  dialogs.YesNoKind = 5;
  OnYesNoDialogValidate(game_, dialogs);
  EXPECT_TRUE(dialogs.YesNoOpen);
}

class OptionsDialogsTurnTest : public OptionsCommandsTest {
 protected:
  // The times the question was put (the logger may ask its own about a burst
  // of error lines).
  size_t TimesAsked(const std::string& text) const {
    size_t count = 0;
    for (const auto& asked : Services.Dialogs.Asked) count += asked.Text == text ? 1 : 0;
    return count;
  }
  OptionsDialogsTurnTest() {
    // GoogleTest's ASSERT macros cannot be used in a constructor, so the result is kept and the
    // tests assert it before they touch the faction.
    loaded_ = LoadDemoScenario(game_, Mod);
    game_.PlayerFaction = game_.FindFactionByTag("ARD");
    // A game of this machine's player, without the host file: ending the
    // turn writes the player's orders and goes no further.
    ExtTurn = "trn";
    ExtOrders = "ord";
    ExtHost = "hst";
    game_.GameFile = folder_.Root + "Demo~ARD.trn";
    game_.DataType = DataTypeTurn;
  }
  bool loaded_ = false;
};

TEST_F(OptionsDialogsTurnTest, ConfirmingTheMissingOrdersQuestionForcesTheEndOfTurn) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(game_.PlayerFaction, nullptr);
  TGameDialogs dialogs;
  Services.Dialogs.Answers = {platform::DialogResult::Yes};
  // AskYesNoDialog puts the question and, on Yes, carries out the action of that kind. By the time
  // it returns, the dialog is closed and the orders are written.
  EXPECT_TRUE(AskYesNoDialog(game_, dialogs, YesNoMissingOrders, "Some factions gave no orders."));
  EXPECT_FALSE(dialogs.YesNoOpen);
  EXPECT_TRUE(game_.ForceEndTurn);
  EXPECT_TRUE(folder_.Exists("Demo~ARD.ord"));
}

TEST_F(OptionsDialogsTurnTest, ANoOrAQuestionWithoutAWindowEndsNoTurn) {
  ASSERT_TRUE(loaded_);
  TGameDialogs dialogs;
  Services.Dialogs.Answers = {platform::DialogResult::No};
  EXPECT_FALSE(AskYesNoDialog(game_, dialogs, YesNoMissingOrders, "Some factions gave no orders."));
  EXPECT_EQ(TimesAsked("Some factions gave no orders."), 1u);
  BackgroundHosting = true;
  // Even with Yes as the default answer, background hosting must give false. The count staying at
  // 1 shows that the question was never put a second time, and the log line records it instead.
  Services.Dialogs.DefaultAnswer = platform::DialogResult::Yes;
  EXPECT_FALSE(AskYesNoDialog(game_, dialogs, YesNoMissingOrders, "Some factions gave no orders."));
  EXPECT_EQ(TimesAsked("Some factions gave no orders."), 1u);
  EXPECT_EQ(CountLogLines("Not asked without a window:"), 1);
  EXPECT_FALSE(dialogs.YesNoOpen);
  EXPECT_FALSE(game_.ForceEndTurn);
  EXPECT_FALSE(folder_.Exists("Demo~ARD.ord"));
}

TEST_F(OptionsDialogsTurnTest, InAnOnlineGameTheConfirmationLeavesTheTurnToTheServer) {
  ASSERT_TRUE(loaded_);
  game_.OnlineGame = true;
  TGameDialogs dialogs;
  dialogs.YesNoOpen = true;
  dialogs.YesNoKind = YesNoMissingOrders;
  OnYesNoDialogValidate(game_, dialogs);
  EXPECT_TRUE(game_.ForceEndTurn);
  EXPECT_FALSE(dialogs.YesNoOpen);
  // The forced end of turn is still marked, but no orders file appears locally. That is the
  // difference from the offline case, where the same confirmation writes one.
  EXPECT_FALSE(folder_.Exists("Demo~ARD.ord"));
}

TEST_F(OptionsDialogsTurnTest, TheStringEditDialogNamesANewGameOrRenamesTheSelectedStack) {
  ASSERT_TRUE(loaded_);
  TGameDialogs dialogs;
  dialogs.StringEditOpen = true;
  dialogs.StringEditKind = EditNewGameName;
  dialogs.EditText = "Spring Campaign";
  OnStringEditValidate(game_, dialogs);
  EXPECT_EQ(game_.EditedGameName, "Spring Campaign");
  EXPECT_EQ(dialogs.EditText, "");
  EXPECT_FALSE(dialogs.StringEditOpen);
  EXPECT_TRUE(dialogs.FactionPickOpen);

  TGroup* stack = game_.PlayerFaction->GetGroup(0);
  ASSERT_NE(stack, nullptr);
  game_.SelGroupUID = stack->UID;
  // Confirming the name that the stack already generates must leave CustomName empty, so that it
  // does not become a fixed custom name.
  const std::string generated = stack->GetName();
  dialogs.StringEditOpen = true;
  dialogs.StringEditKind = EditStackName;
  dialogs.EditText = generated;
  OnStringEditValidate(game_, dialogs);
  EXPECT_EQ(stack->CustomName, "");
  // StringEditKind is not set again, so this step also needs the previous validation to have left
  // it at EditStackName.
  dialogs.StringEditOpen = true;
  dialogs.EditText = "Guard of the Ford";
  OnStringEditValidate(game_, dialogs);
  EXPECT_EQ(stack->GetName(), "Guard of the Ford");
  EXPECT_FALSE(dialogs.StringEditOpen);

  dialogs.StringEditOpen = true;
  dialogs.StringEditKind = EditClose;
  OnStringEditValidate(game_, dialogs);
  EXPECT_FALSE(dialogs.StringEditOpen);
}

}  // namespace
}  // namespace tolk::testing
