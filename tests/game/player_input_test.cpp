// Tests of the player's selection and drag-and-drop orders on the demo scenario, with stand-in elements and panels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/local_strings.h"
#include "core/view_state.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/player_input_fixture.h"
#include "game/game_sim.h"
#include "game/ui_elements.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

class PlayerInputTest : public PlayerInputFixture {
 protected:
  PlayerInputTest() {
    if (!loaded_ || !ard_) return;
    home_ = FirstLandStack();
    if (home_) unitDef_ = home_->GetUnit(0)->UnitType;
  }
  ~PlayerInputTest() override {
    EditorMode = false;
    AllAI = false;
  }

  // A new stack of the player in the home stack's region, holding count units.
  TGroup* NewStack(int32_t count, const std::string& name = "Test") {
    TGroup* group =
        ard_->CreateGroup(ard_->Regions->Fetch(home_->StartSubSpace, true), -2, 1, false, 0, 0, name);
    for (int32_t i = 0; i < count; ++i)
      group->CreateUnit(unitDef_, -2, 2, name + " unit " + std::to_string(i))->CreateSubUnitsFromDef(-1, -1, -1, 0);
    return group;
  }

  TGroup* home_ = nullptr;
  int32_t unitDef_ = -1;
};

// A foreign stack is selectable only with intelligence from its faction
// (Marisca gives it, Volskaya does not); the editor and the all-AI mode
// override the refusal and make the stack's faction the player's.
TEST_F(PlayerInputTest, AForeignStackNeedsIntelligenceUnlessTheEditorOverrides) {
  ASSERT_TRUE(loaded_ && home_);
  TFaction* vol = game_.FindFactionByTag("VOL");
  TFaction* mar = game_.FindFactionByTag("MAR");
  ASSERT_TRUE(vol && mar && vol->GroupCount() > 0 && mar->GroupCount() > 0);
  ASSERT_FALSE(ard_->GetsIntelFrom(vol));
  ASSERT_TRUE(ard_->GetsIntelFrom(mar));
  const TGameElt volStack = GroupElt(*vol->GetGroup(0));
  EXPECT_TRUE(game_.CanSelectGameElt(GroupElt(*home_)));
  EXPECT_TRUE(game_.CanSelectGameElt(GroupElt(*mar->GetGroup(0))));
  EXPECT_FALSE(game_.CanSelectGameElt(volStack));
  EXPECT_EQ(game_.PlayerFaction, ard_);
  EXPECT_TRUE(game_.CurrentStatusText().empty());

  struct Case {
    const char* mode;
    bool* flag;
  };
  for (const Case c : {Case{"editor", &EditorMode}, Case{"all AI", &AllAI}}) {
    SCOPED_TRACE(c.mode);
    game_.PlayerFaction = ard_;
    *c.flag = true;
    EXPECT_TRUE(game_.CanSelectGameElt(volStack));
    EXPECT_EQ(game_.PlayerFaction, vol);
    EXPECT_EQ(game_.CurrentStatusText(), "Editor/ All AI mode : unauthorized selection overriden");
    *c.flag = false;
  }
}

// Units are selectable only when they are the player's and no window is open;
// nothing is selectable while a turn is processed.
TEST_F(PlayerInputTest, UnitsAndStacksAreNotSelectableUnderAWindowOrWhileATurnRuns) {
  ASSERT_TRUE(loaded_ && home_);
  TFaction* mar = game_.FindFactionByTag("MAR");
  const TGameElt own = UnitElt(*home_->GetUnit(0));
  const TGameElt foreign = UnitElt(*mar->GetGroup(0)->GetUnit(0));
  EXPECT_TRUE(game_.CanSelectGameElt(own));
  EXPECT_FALSE(game_.CanSelectGameElt(foreign));
  game_.ActiveWindow = 77;
  EXPECT_FALSE(game_.CanSelectGameElt(own));
  EXPECT_FALSE(game_.CanSelectGameElt(GroupElt(*home_)));
  EXPECT_TRUE(game_.CanSelectGameElt(TGameElt(5, "{RegionDecision}")));
  game_.ActiveWindow = -1;
  ASSERT_NE(game_.Host, nullptr);
  game_.Host->Processing = true;
  EXPECT_FALSE(game_.CanSelectGameElt(GroupElt(*home_)));
  game_.Host->Processing = false;
  game_.Interface.ReplayViewer = true;
  EXPECT_FALSE(game_.CanSelectGameElt(GroupElt(*home_)));
}

// Clicking a stack selects it with its first unit; Ctrl-clicking units adds
// and removes them, but the only selected unit stays selected.
TEST_F(PlayerInputTest, CtrlClicksToggleUnitsButKeepTheLastOne) {
  ASSERT_TRUE(loaded_ && home_);
  TGroup* stack = NewStack(3);
  EXPECT_EQ(game_.SelectGameElt(GroupElt(*stack)), stack->UID);
  EXPECT_EQ(game_.GetSelGroup(), stack);
  ASSERT_EQ(game_.GetSelUnitCount(), 1);
  EXPECT_EQ(game_.GetSelUnits(0), stack->GetUnit(0));
  EXPECT_EQ(game_.SelUnitUID, stack->GetUnit(0)->UID);

  view_.CtrlDown = true;
  game_.SelectGameElt(UnitElt(*stack->GetUnit(0)));
  EXPECT_EQ(game_.GetSelUnitCount(), 1) << "the only selected unit stays";
  game_.SelectGameElt(UnitElt(*stack->GetUnit(2)));
  EXPECT_EQ(game_.GetSelUnitCount(), 2);
  EXPECT_EQ(game_.IndexOfSelUnit(stack->GetUnit(2)), 1);
  game_.SelectGameElt(UnitElt(*stack->GetUnit(0)));
  ASSERT_EQ(game_.GetSelUnitCount(), 1);
  EXPECT_EQ(game_.GetSelUnits(0), stack->GetUnit(2));
  EXPECT_EQ(game_.GetSelUnits(1), nullptr) << "an index past the end gives nothing";

  view_.CtrlDown = false;
  game_.SelectGameElt(UnitElt(*stack->GetUnit(1)));
  ASSERT_EQ(game_.GetSelUnitCount(), 1);
  EXPECT_EQ(game_.GetSelUnits(0), stack->GetUnit(1));

  // Ctrl on a stack steps to the faction's next stack.
  view_.CtrlDown = true;
  TGroup* next = ard_->GetNextGroup(stack);
  game_.SelectGameElt(GroupElt(*stack));
  EXPECT_EQ(game_.GetSelGroup(), next);
}

// Selecting another stack starts its selection afresh; unselecting clears
// everything and closes the stack panels.
TEST_F(PlayerInputTest, UnselectingClearsTheSelectionAndClosesTheStackPanels) {
  ASSERT_TRUE(loaded_ && home_);
  TGroup* stack = NewStack(2);
  game_.SelectGameElt(GroupElt(*stack));
  game_.Interface.Panel(PanelStackWin)->Visible = true;
  game_.DetailIndex = 1;
  game_.PendingOrderKind = 31;
  game_.SetSelGroup(home_);
  EXPECT_EQ(game_.DetailIndex, -1);
  EXPECT_EQ(game_.PendingOrderKind, 0) << "a pending region-click order belonged to the other stack";
  EXPECT_EQ(game_.GetSelUnits(0), home_->GetUnit(0));
  game_.HighlightUID = 5;
  game_.UnSelectGameElt();
  EXPECT_EQ(game_.GetSelGroup(), nullptr);
  EXPECT_EQ(game_.GetSelUnitCount(), 0);
  EXPECT_EQ(game_.HighlightUID, -1);
  EXPECT_FALSE(game_.Interface.Panel(PanelStackWin)->Visible);
}

// A message opens on the second click in a row; a click on another message
// in between starts again.
TEST_F(PlayerInputTest, AMessageClickedTwiceInARowOpens) {
  ASSERT_TRUE(loaded_ && home_);
  ard_->Events->Clear();
  for (int32_t i = 0; i < 2; ++i) {
    TGameEvent* message = ard_->Events->AddTextEvent("strTest", home_->StartSubSpace, 1, "", "", "", "");
    ASSERT_NE(message, nullptr);
    message->Importance = 2;
    game_.MessageRowUIDs.Add(9000 + i);
  }
  const TGameElt first(9000, "{Message}"), second(9001, "{Message}");
  game_.SelectGameElt(first);
  EXPECT_EQ(game_.SelMessage, 0);
  EXPECT_FALSE(game_.Interface.IsShown("stEvtWindow"));
  game_.SelectGameElt(second);
  game_.SelectGameElt(first);
  EXPECT_FALSE(game_.Interface.IsShown("stEvtWindow")) << "another message was clicked in between";
  game_.SelectGameElt(first);
  EXPECT_TRUE(game_.Interface.IsShown("stEvtWindow"));
  EXPECT_EQ(game_.SelMessage, 0);
}

// A status text stays for its duration plus 2000 ms by the clock service;
// a new one replaces it at once.
TEST_F(PlayerInputTest, AStatusTextStaysItsDurationAndTwoSeconds) {
  ASSERT_TRUE(loaded_);
  struct Case {
    int32_t duration;
    uint32_t elapsed;
    bool shown;
  };
  for (const Case c : {Case{0, 2000, true}, Case{0, 2001, false}, Case{3000, 5000, true}, Case{3000, 5001, false}}) {
    SCOPED_TRACE(std::to_string(c.duration) + " ms, " + std::to_string(c.elapsed) + " ms later");
    Services.Clock.Tick = 100000;
    game_.ShowTimedMessage("Hello", c.duration);
    Services.Clock.Tick += c.elapsed;
    EXPECT_EQ(game_.CurrentStatusText(), c.shown ? "Hello" : "");
  }
  game_.ShowTimedMessage("First", 0);
  game_.ShowTimedMessage("Second", 0);
  EXPECT_EQ(game_.CurrentStatusText(), "Second");
}

// A click on an element whose stack, unit or faction no longer exists is an
// error line and changes nothing: the program goes on.
TEST_F(PlayerInputTest, AStaleElementIsAnErrorLineAndNothingElse) {
  ASSERT_TRUE(loaded_ && home_);
  game_.SetSelGroup(home_);
  struct Case {
    TGameElt elt;
    const char* line;
  };
  const std::vector<Case> cases = {
      {TGameElt(home_->UID, "{Group}", 4242), "Faction not found"},
      {TGameElt(4242, "{Group}", ard_->UID), "Group definition not found"},
      {TGameElt(4242, "{Unit}", home_->UID, ard_->UID), "Unit definition not found"},
      {TGameElt(4242, "{Unit}", 4242, 4242), "Faction not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elt.Tag + " " + c.line);
    const int before = CountLogLines(c.line);
    game_.SelectGameElt(c.elt);
    EXPECT_EQ(CountLogLines(c.line), before + 1);
    EXPECT_EQ(game_.GetSelGroup(), home_);
  }
  EXPECT_FALSE(Services.Termination.TerminationRequested());
  // A stack panel that was never defined: the unselection is an error line and changes nothing.
  game_.Interface.Panels.erase(PanelStackWin);
  game_.UnSelectGameElt();
  EXPECT_EQ(CountLogLines("Unable to fetch Stack Panel"), 1);
  EXPECT_EQ(game_.GetSelGroup(), home_);
  EXPECT_EQ(game_.GetStrucFromGME(TGameElt(4242, "{Structure}", home_->StartSubSpace, ard_->UID)), nullptr);
  EXPECT_FALSE(Services.Termination.TerminationRequested());
}

}  // namespace
}  // namespace tolk::testing
