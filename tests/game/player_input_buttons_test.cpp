// Tests of the click dispatcher on the demo scenario: named button commands, their drawn states, panel scrolling and build-panel rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/local_strings.h"
#include "core/view_state.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/player_input_fixture.h"
#include "game/game_sim.h"
#include "game/ui_elements.h"
#include "hosting/host.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

class PlayerButtonsTest : public PlayerInputFixture {
 protected:
  PlayerButtonsTest() {
    if (!loaded_ || !ard_) return;
    TPanelState& menu = game_.Interface.Panels["MAINMENU"];
    menu.UID = 10;
    TPanelState& options = game_.Interface.Panels["OPTIONS"];
    options.UID = 11;
    for (TGroup* group : ard_->Groups())
      if (!stack_ && group->GetKind() == 0 && group->Count() > 1) stack_ = group;
  }
  ~PlayerButtonsTest() override { EditorMode = false; }

  // A button of the panel with the command; its UID.
  int32_t Button(const std::string& action, const std::string& panel = "MAINMENU") {
    const int32_t uid = nextUID_++;
    game_.Interface.Buttons[uid] = TButtonDef{uid, action, panel, "$sndClick"};
    return uid;
  }

  TGroup* stack_ = nullptr;
  int32_t nextUID_ = 900000;  // above the system UIDs of the fixed elements
};

// While a turn is processed End Turn does nothing; the battle log still
// opens and a panel can still be closed; other commands are ignored.
TEST_F(PlayerButtonsTest, WhileATurnIsProcessedOnlyTheBattleLogAndCancelWork) {
  ASSERT_TRUE(loaded_ && stack_);
  EditorMode = true;  // End Turn in the editor only drops the selection: no files are written
  const int32_t endTurn = Button("EndTurn");
  const int32_t battleLog = Button("ToBattleLog");
  const int32_t cancel = Button("CancelAction", "OPTIONS");
  const int32_t credits = Button("Credits");
  game_.Interface.Panel("OPTIONS")->Visible = true;
  game_.SetSelGroup(stack_);
  game_.Host->Processing = true;
  game_.DispatchEvent(endTurn);
  EXPECT_EQ(game_.GetSelGroup(), stack_) << "End Turn did nothing";
  game_.DispatchEvent(credits);
  EXPECT_FALSE(game_.Interface.IsShown("stCredits"));
  game_.DispatchEvent(battleLog);
  EXPECT_TRUE(game_.Interface.IsShown("stBattleLog"));
  game_.DispatchEvent(cancel);
  EXPECT_FALSE(game_.Interface.Panel("OPTIONS")->Visible);
  EXPECT_EQ(game_.LastDispatchedUID, cancel);

  game_.Host->Processing = false;
  game_.DispatchEvent(endTurn);
  EXPECT_EQ(game_.GetSelGroup(), nullptr) << "End Turn ran";
  game_.DispatchEvent(credits);
  EXPECT_TRUE(game_.Interface.IsShown("stCredits"));
}

// Under a modal game window the buttons of other panels are drawn disabled
// and ignore clicks; the window's own buttons work.
TEST_F(PlayerButtonsTest, AModalWindowDisablesTheButtonsOfOtherPanels) {
  ASSERT_TRUE(loaded_);
  const int32_t outside = Button("Credits", "MAINMENU");
  const int32_t inside = Button("Progress", "OPTIONS");
  game_.ActiveWindow = game_.Interface.Panel("OPTIONS")->UID;
  EXPECT_EQ(game_.GetBtnState(outside), 3);
  EXPECT_EQ(game_.GetBtnState(inside), 1);
  game_.DispatchEvent(outside);
  EXPECT_FALSE(game_.Interface.IsShown("stCredits"));
  game_.DispatchEvent(inside);
  EXPECT_TRUE(game_.Interface.IsShown("stProgress"));
  game_.ActiveWindow = -1;
  EXPECT_EQ(game_.GetBtnState(outside), 1);
}

// Scrolling: the right button is disabled once the last row is shown, the
// left one at the first row, and the first row is never negative.
TEST_F(PlayerButtonsTest, ScrollButtonsStopAtTheEndsOfTheList) {
  ASSERT_TRUE(loaded_);
  TPanelState& list = game_.Interface.Panels["LIST"];
  list.Capacity = 5;
  const int32_t left = Button("ScrollLeft", "LIST");
  const int32_t right = Button("ScrollRight", "LIST");
  struct Case {
    int32_t items;
    int32_t rightState;
  };
  for (const Case c : {Case{4, 3}, Case{5, 3}, Case{6, 1}}) {
    SCOPED_TRACE(std::to_string(c.items) + " rows");
    list.ItemCount = c.items;
    list.ScrollRow = 0;
    EXPECT_EQ(game_.GetBtnState(right), c.rightState);
    EXPECT_EQ(game_.GetBtnState(left), 3);
  }
  game_.DispatchEvent(right);
  EXPECT_EQ(list.ScrollRow, 1);
  EXPECT_EQ(game_.GetBtnState(right), 3);
  game_.DispatchEvent(right);
  EXPECT_EQ(list.ScrollRow, 1) << "a disabled button ignores the click";
  game_.ScrollPanel("LIST", 1);
  EXPECT_EQ(list.ScrollRow, 1) << "scrolling stops at the last full page";
  game_.DispatchEvent(left);
  EXPECT_EQ(list.ScrollRow, 0);
  game_.ScrollPanel("LIST", -1);
  EXPECT_EQ(list.ScrollRow, 0);
  list.ItemCount = 2;
  list.ScrollRow = 3;
  game_.ScrollPanel("LIST", 1);
  EXPECT_EQ(list.ScrollRow, 0) << "a list shorter than the panel shows its first row";
}

// A "ToLedger" action is found inside a longer text and a final digit picks the page.
TEST_F(PlayerButtonsTest, ALedgerButtonEndingInADigitOpensThatPage) {
  ASSERT_TRUE(loaded_);
  game_.DispatchEvent(Button("OpenToLedger3"));
  EXPECT_TRUE(game_.Interface.Ledger.Open);
  EXPECT_EQ(game_.Interface.Ledger.LedgerPage, 3);
  game_.DispatchEvent(Button("ToLedger"));
  EXPECT_EQ(game_.Interface.Ledger.LedgerPage, 3) << "without a digit the page stays";
}

// The drawn states: down when pressed under the mouse or a toggle on, up,
// over when only under the mouse, disabled, hidden; a bad UID is disabled
// and an error line, never the end of the program.
TEST_F(PlayerButtonsTest, ButtonStatesFollowTheMouseTheTogglesAndTheirPanels) {
  ASSERT_TRUE(loaded_);
  const int32_t plain = Button("Credits");
  const int32_t internet = Button("InternetGame");
  const int32_t overlay = Button("ToFilter2");
  EXPECT_EQ(game_.GetBtnState(plain), 1);
  view_.HoverUID = plain;
  EXPECT_EQ(game_.GetBtnState(plain), 2);
  game_.PressedUID = plain;
  EXPECT_EQ(game_.GetBtnState(plain), 0);
  view_.HoverUID = -1;
  EXPECT_EQ(game_.GetBtnState(plain), 1) << "pressed but no longer under the mouse";
  EXPECT_EQ(game_.GetBtnState(internet), 4);
  game_.Interface.Overlay = 2;
  EXPECT_EQ(game_.GetBtnState(overlay), 0);
  game_.Interface.Overlay = 3;
  EXPECT_EQ(game_.GetBtnState(overlay), 1);
  // A filter number longer than an integer holds, from a button's definition, is no filter: the button is drawn up.
  EXPECT_EQ(game_.GetBtnState(Button("ToFilter99999999999")), 1);
  game_.ActiveWindow = 11;
  EXPECT_EQ(game_.GetBtnState(plain), 3);
  game_.ActiveWindow = -1;

  const int before = CountLogLines("Not a Button (UID):");
  EXPECT_EQ(game_.GetBtnState(12345), 3);
  EXPECT_EQ(CountLogLines("Not a Button (UID):"), before + 1);
  EXPECT_EQ(game_.GetBtnState(-1), 3);
  EXPECT_EQ(CountLogLines("Erroneous Button UID"), 1);
  EXPECT_FALSE(Services.Termination.TerminationRequested());
}

struct ToggleHoverCase {
  const char* Name;
  bool On, Hovered, Pressed;
  int32_t State;
};

// A toggle's own state is only the start: the mouse over it draws it "over",
// pressed on it "down", whether the toggle is on or off.
TEST_F(PlayerButtonsTest, TogglesFollowTheMouseLikeEveryOtherButton) {
  ASSERT_TRUE(loaded_);
  game_.Interface.Panels["FILEPICK"].Action = "LoadGame";
  const int32_t aiFiles = Button("SeeAIFiles", "FILEPICK");
  const int32_t tab = Button("ChangeOptionTab2", "OPTIONS");
  const ToggleHoverCase cases[] = {
      {"off", false, false, false, 1},
      {"on", true, false, false, 0},
      {"off, under the mouse", false, true, false, 2},
      {"on, under the mouse", true, true, false, 2},
      {"on, pressed", true, true, true, 0},
      {"off, pressed", false, true, true, 0},
      {"on, pressed elsewhere", true, false, true, 0},
  };
  for (const ToggleHoverCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const int32_t uid : {aiFiles, tab}) {
      game_.Interface.SeeAIFiles = c.On;
      game_.Interface.OptionTab = c.On ? 2 : 0;
      view_.HoverUID = c.Hovered ? uid : -1;
      game_.PressedUID = c.Pressed ? uid : -1;
      EXPECT_EQ(game_.GetBtnState(uid), c.State) << (uid == tab ? "option tab" : "AI files");
    }
  }
}

// In the military mode a row of the stack panel toggles that unit in the
// selection; a row past the stack's units is an error line.
TEST_F(PlayerButtonsTest, AStackRowTogglesItsUnitInTheMilitaryMode) {
  ASSERT_TRUE(loaded_ && stack_);
  game_.Interface.SwitchMode("stMilitary");
  game_.SetSelGroup(stack_);
  const std::vector<int32_t>& rows = game_.SysObjectUIDs[4];
  game_.DispatchEvent(rows[1]);
  EXPECT_EQ(game_.GetSelUnitCount(), 2);
  game_.DispatchEvent(rows[1]);
  EXPECT_EQ(game_.GetSelUnitCount(), 1);
  game_.DispatchEvent(rows[static_cast<size_t>(stack_->Count())]);
  EXPECT_EQ(CountLogLines("Erroneous logic for OnMultiSelect"), 1);
  EXPECT_EQ(game_.GetSelUnitCount(), 1);
}

// Sentry flips the selected stack's wait mode and says which way.
TEST_F(PlayerButtonsTest, SentryFlipsTheWaitModeOfTheSelectedStack) {
  ASSERT_TRUE(loaded_ && stack_);
  const int32_t sentry = Button("SentryOneTurn");
  game_.SetSelGroup(stack_);
  game_.DispatchEvent(sentry);
  EXPECT_EQ(stack_->WaitMode, 0) << "only in the military mode";
  game_.Interface.SwitchMode("stMilitary");
  game_.DispatchEvent(sentry);
  EXPECT_EQ(stack_->WaitMode, 1);
  EXPECT_EQ(game_.CurrentStatusText(), Localize("strSentryOneTurn"));
  game_.DispatchEvent(sentry);
  EXPECT_EQ(stack_->WaitMode, 0);
  EXPECT_EQ(game_.CurrentStatusText(), Localize("strSentryRemoved"));
}

}  // namespace
}  // namespace tolk::testing

namespace tolk::testing {
namespace {

// A row of the stack panel selects its unit alone; the same row again steps
// through the unit's sub-unit cards and closes the card past the last one.
TEST_F(PlayerButtonsTest, StackPanelRowsSelectAUnitAndStepThroughItsCards) {
  ASSERT_TRUE(loaded_ && stack_);
  game_.Interface.Panels["MODELDETAIL"];
  game_.SetSelGroup(stack_);
  const std::vector<int32_t>& rows = game_.SysObjectUIDs[40];
  TUnit* unit = stack_->GetUnit(1);
  game_.DispatchEvent(rows[1]);
  ASSERT_EQ(game_.GetSelUnitCount(), 1);
  EXPECT_EQ(game_.GetSelUnits(0), unit);
  EXPECT_EQ(game_.DetailIndex, 0);
  EXPECT_EQ(game_.DetailSubUnitUID, unit->GetSubUnit(0)->UID);
  for (int32_t i = 1; i < unit->Count(); ++i) game_.DispatchEvent(rows[1]);
  EXPECT_EQ(game_.DetailIndex, unit->Count() - 1) << "the card of the last sub-unit";
  game_.DispatchEvent(rows[1]);
  EXPECT_EQ(game_.DetailIndex, -1) << "past the last sub-unit the card closes";
  EXPECT_FALSE(game_.Interface.Panel("MODELDETAIL")->Visible);
  game_.DispatchEvent(rows[0]);
  EXPECT_EQ(game_.GetSelUnits(0), stack_->GetUnit(0));
  EXPECT_EQ(game_.DetailIndex, 0) << "another unit starts at its first card";
}

// A message category button chooses its category, and again all of them.
TEST_F(PlayerButtonsTest, AMessageCategoryClickedTwiceShowsAllAgain) {
  ASSERT_TRUE(loaded_);
  const std::vector<int32_t>& categories = game_.SysObjectUIDs[32];
  game_.LastClickedUID = 77;
  game_.DispatchEvent(categories[2]);
  EXPECT_EQ(game_.Interface.MessageCategory, 2);
  EXPECT_EQ(game_.LastClickedUID, -1);
  game_.DispatchEvent(categories[2]);
  EXPECT_EQ(game_.Interface.MessageCategory, 8);
  game_.DispatchEvent(game_.SysObjectUIDs[41][2]);
  EXPECT_EQ(game_.Interface.SpecialOrderTab, 2);
}

}  // namespace
}  // namespace tolk::testing
