// Tests of the click dispatcher's fixed elements and game commands on the demo scenario: map structures, the mode switches, option rows and dialogs, the ledger's elements, the replay viewer, the capital button and the pickers.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/local_string_keys.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/ledger_pages.h"
#include "game/options_commands.h"
#include "game/player_input_fixture.h"
#include "game/replay.h"
#include "game/ui_elements.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// The tables of fixed elements, by their place in the binding order.
constexpr size_t OptionRows = 17, UnitListTabs = 19, UnitListColumns = 20, ForcesListButtons = 23, Investments = 27, Loyalties = 28,
                 OptionSelectors = 29, LedgerPageButtons = 30, Bookmarks = 31, MessageCategories = 32,
                 MultiChoiceAnswers = 33, ReplayControls = 35, ReplayBattleButton = 36;

class PlayerCommandsTest : public PlayerInputFixture {
 protected:
  PlayerCommandsTest() {
    if (!loaded_ || !ard_) return;
    SettingsFolder = folder_.Root + "Settings";
    platform::ForceFolders(SettingsFolder);
    game_.Interface.Panels["FILEPICK"].UID = 20;
    game_.Interface.Panels["MAINMENU"].UID = 21;
  }
  ~PlayerCommandsTest() override { EditorMode = false; }

  int32_t Single(size_t place) const { return game_.SysObjectUIDs[0][place]; }
  int32_t Slot(size_t table, size_t slot) const { return game_.SysObjectUIDs[table][slot]; }
  // A button of the panel with the command; its UID, outside the system UIDs.
  int32_t Button(const std::string& action, const std::string& panel = "MAINMENU") {
    const int32_t uid = nextUID_++;
    game_.Interface.Buttons[uid] = TButtonDef{uid, action, panel, "$sndClick"};
    return uid;
  }
  // The first structure of the map that the test accepts, with its region; nullptr when none.
  template <typename Accept>
  TStructure* FindStructure(Accept accept, int32_t& region) const {
    for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
      const TRegionCmn* common = game_.RegionCmns->Fetch(uid);
      if (!common) continue;
      for (int32_t i = 0; i < common->Structures.Count(); ++i) {
        TStructure* structure = common->Structures.Get(i);
        if (structure && accept(*structure)) {
          region = uid;
          return structure;
        }
      }
    }
    return nullptr;
  }
  // A region of the map whose owner is a faction other than the player's; -1 when none.
  int32_t ForeignRegion() const {
    for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid)
      if (TFaction* owner = game_.RegionCmns->GetOwner(uid); owner && owner != ard_) return uid;
    return -1;
  }
  int32_t OwnRegion() const {
    for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid)
      if (game_.RegionCmns->GetOwner(uid) == ard_) return uid;
    return -1;
  }

  TempFolder folder_;
  int32_t nextUID_ = 900000;
};

// ---- Structures drawn on the map ----

// A structure counts only when its region is drawn in this frame.
TEST_F(PlayerCommandsTest, AStructureIsFoundOnlyAmongTheRegionsDrawn) {
  ASSERT_TRUE(loaded_);
  int32_t region = -1;
  TStructure* city = FindStructure([](const TStructure& s) { return s.IsCity(); }, region);
  ASSERT_NE(city, nullptr);
  game_.ExportedRegions.Clear();
  EXPECT_EQ(game_.FindExportedStructure(city->UID), nullptr);
  game_.ExportedRegions.Add(region == 0 ? 1 : 0);
  EXPECT_EQ(game_.FindExportedStructure(city->UID), nullptr) << "another region drawn";
  game_.ExportedRegions.Add(region);
  EXPECT_EQ(game_.FindExportedStructure(city->UID), city);
  EXPECT_EQ(game_.FindExportedStructure(city->UID + 1000000), nullptr);
}

struct MapStructureCase {
  const char* Name;
  bool City;  // else a fort or a depot
  const char* Mode;
  bool Ctrl;
  bool Selected;         // it becomes the selected structure
  const char* ModeAfter;
};

// Cities, harbours, forts and depots count only in the military mode or with
// Ctrl; otherwise the click switches to the military mode. A fort or depot
// clicked in the military mode without Ctrl does nothing.
TEST_F(PlayerCommandsTest, MapStructuresOfTheMilitaryKindsNeedTheMilitaryModeOrCtrl) {
  ASSERT_TRUE(loaded_);
  int32_t cityRegion = -1, fortRegion = -1;
  TStructure* city = FindStructure([](const TStructure& s) { return s.IsCity(); }, cityRegion);
  TStructure* fort = FindStructure([](const TStructure& s) { return s.IsFort() || s.IsDepot(); }, fortRegion);
  ASSERT_TRUE(city && fort);
  game_.ExportedRegions.Clear();
  game_.ExportedRegions.Add(cityRegion);
  game_.ExportedRegions.Add(fortRegion);
  rulEconomyMode = 1;  // no switch to the economy mode
  const MapStructureCase cases[] = {
      {"city, economy mode", true, "stEconomy", false, false, "stMilitary"},
      {"city, economy mode, Ctrl", true, "stEconomy", true, true, "stEconomy"},
      {"city, military mode", true, "stMilitary", false, true, "stMilitary"},
      {"fort, diplomacy mode", false, "stDiplomacy", false, false, "stMilitary"},
      {"fort, military mode", false, "stMilitary", false, false, "stMilitary"},
      {"fort, military mode, Ctrl", false, "stMilitary", true, true, "stMilitary"},
  };
  for (const MapStructureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStructure* structure = c.City ? city : fort;
    game_.Interface.SwitchMode(c.Mode);
    game_.SelStructureUID = -1;
    game_.SelRegion = -1;
    game_.HoverRegion = c.City ? cityRegion : fortRegion;
    game_.MouseButton = 0;
    view_.CtrlDown = c.Ctrl;
    game_.DispatchEvent(structure->UID);
    EXPECT_EQ(game_.SelStructureUID, c.Selected ? structure->UID : -1);
    EXPECT_EQ(game_.SelRegion, c.Selected ? game_.HoverRegion : -1);
    EXPECT_EQ(game_.Interface.MainMode, c.ModeAfter);
  }
}

// The first structure selected switches to the economy mode when the rule
// has one; in the economy mode a right click drops the selection, a left
// click replaces it only while the sub-state is off.
TEST_F(PlayerCommandsTest, AStructureSelectedFirstOpensTheEconomyModeWhereItsRuleSaysSo) {
  ASSERT_TRUE(loaded_);
  // A city of a region that holds a second structure.
  int32_t region = -1;
  TStructure* first = nullptr;
  TStructure* second = nullptr;
  for (int32_t uid = 0; uid < RegionDefs->Count() && !second; ++uid) {
    const TRegionCmn* common = game_.RegionCmns->Fetch(uid);
    if (!common || !common->Structures.GetCity() || common->Structures.Count() < 2) continue;
    region = uid;
    first = common->Structures.GetCity();
    for (int32_t i = 0; i < common->Structures.Count(); ++i)
      if (common->Structures.Get(i) != first) second = common->Structures.Get(i);
  }
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  game_.ExportedRegions.Clear();
  game_.ExportedRegions.Add(region);
  game_.HoverRegion = region;
  game_.Interface.SwitchMode("stMilitary");
  game_.MouseButton = 0;

  rulEconomyMode = 1;
  game_.DispatchEvent(first->UID);
  EXPECT_EQ(game_.SelStructureUID, first->UID);
  EXPECT_EQ(game_.Interface.MainMode, "stMilitary") << "rulEconomyMode 1 keeps the mode";
  game_.SelStructureUID = -1;
  rulEconomyMode = 2;
  game_.DispatchEvent(first->UID);
  EXPECT_EQ(game_.Interface.MainMode, "stEconomy");

  view_.CtrlDown = true;  // a city or harbour counts outside the military mode only with Ctrl
  game_.Interface.SubState = true;
  game_.DispatchEvent(second->UID);
  EXPECT_EQ(game_.SelStructureUID, first->UID) << "the economy sub-state keeps the selection";
  game_.Interface.SubState = false;
  game_.DispatchEvent(second->UID);
  EXPECT_EQ(game_.SelStructureUID, second->UID);
  game_.MouseButton = 1;
  game_.Interface.SubState = true;
  game_.DispatchEvent(first->UID);
  EXPECT_NE(game_.SelStructureUID, -1) << "a right click under the sub-state keeps it";
  game_.Interface.SubState = false;
  game_.DispatchEvent(first->UID);
  EXPECT_EQ(game_.SelStructureUID, -1);
}

// ---- The switches of the main bar ----

// The diplomacy switch opens the window on the foreign owner of the region
// under the mouse; otherwise it switches to the diplomacy mode, and a right
// click in that mode toggles its sub-state.
TEST_F(PlayerCommandsTest, TheDiplomacySwitchTargetsTheForeignOwnerUnderTheMouse) {
  ASSERT_TRUE(loaded_);
  const int32_t foreign = ForeignRegion();
  const int32_t own = OwnRegion();
  ASSERT_TRUE(foreign >= 0 && own >= 0);
  game_.Interface.SwitchMode("stMilitary");
  game_.HoverRegion = foreign;
  game_.DispatchEvent(Single(TGameSim::SysDiplomacySwitch));
  EXPECT_TRUE(game_.Interface.IsShown("stGUIDiplomacy"));
  EXPECT_EQ(game_.Interface.DiplomacyTarget, game_.RegionCmns->GetOwner(foreign)->UID);
  EXPECT_EQ(game_.Interface.MainMode, "stMilitary");

  game_.HoverRegion = own;
  game_.DispatchEvent(Single(TGameSim::SysDiplomacySwitch));
  EXPECT_EQ(game_.Interface.MainMode, "stDiplomacy");
  EXPECT_FALSE(game_.Interface.SubState);
  game_.MouseButton = 1;
  game_.DispatchEvent(Single(TGameSim::SysDiplomacySwitch));
  EXPECT_TRUE(game_.Interface.SubState);
  game_.DispatchEvent(Single(TGameSim::SysDiplomacySwitch));
  EXPECT_FALSE(game_.Interface.SubState);
}

// A mode switch to the mode that is active already toggles its sub-state;
// to another mode it starts that mode with its sub-state off.
TEST_F(PlayerCommandsTest, SwitchingToTheActiveModeTogglesItsSubState) {
  ASSERT_TRUE(loaded_);
  game_.OnSwitchMilitary();
  ASSERT_EQ(game_.Interface.MainMode, "stMilitary");
  ASSERT_FALSE(game_.Interface.SubState);
  game_.OnSwitchMilitary();
  EXPECT_TRUE(game_.Interface.SubState);
  EXPECT_TRUE(game_.Interface.IsShown("stMilitary"));
  game_.OnSwitchEconomy();
  EXPECT_EQ(game_.Interface.MainMode, "stEconomy");
  EXPECT_FALSE(game_.Interface.SubState);
  EXPECT_FALSE(game_.Interface.IsShown("stMilitary"));
  game_.OnSwitchEconomy();
  EXPECT_TRUE(game_.Interface.SubState);
  game_.OnSwitchEconomy();
  EXPECT_FALSE(game_.Interface.SubState);
}

TEST_F(PlayerCommandsTest, TheCommercialSeaTradeAndColonialSwitches) {
  ASSERT_TRUE(loaded_);
  game_.DispatchEvent(Single(TGameSim::SysCommercialSwitch));
  EXPECT_EQ(game_.Interface.MainMode, "stCommercial");
  game_.DispatchEvent(Single(TGameSim::SysSeaTradeSwitch));
  EXPECT_TRUE(game_.Interface.IsShown("stSeaTradeBox"));
  EXPECT_EQ(game_.Interface.MainMode, "stCommercial") << "the sea trade box opens over the mode";
  game_.DispatchEvent(Single(TGameSim::SysColonialSwitch));
  EXPECT_EQ(game_.Interface.MainMode, "stColonial");
  EXPECT_FALSE(game_.Interface.IsShown("stCommercial"));
}

// The capital button centres the view on the capital; without one nothing moves.
TEST_F(PlayerCommandsTest, TheCapitalButtonJumpsToTheCapitalsCentre) {
  ASSERT_TRUE(loaded_);
  TRegion* capital = ard_->GetCapitalRegion(false, false);
  ASSERT_NE(capital, nullptr);
  game_.DispatchEvent(Single(TGameSim::SysCapitalButton));
  EXPECT_EQ(game_.JumpX, RegionDefs->Get(capital->UID)->CenterX);
  EXPECT_EQ(game_.JumpY, RegionDefs->Get(capital->UID)->CenterY);

  game_.JumpX = game_.JumpY = -1;
  game_.PlayerFaction = nullptr;
  game_.DispatchEvent(Single(TGameSim::SysCapitalButton));
  EXPECT_EQ(game_.JumpX, -1);
  EXPECT_EQ(game_.JumpY, -1);
}

// ---- Options window and dialogs ----

// An option row changes the row's setting on the tab shown, and writes it.
TEST_F(PlayerCommandsTest, AnOptionRowChangesTheSettingOfTheTabShown) {
  ASSERT_TRUE(loaded_);
  const bool before = AIActivated;
  game_.DispatchEvent(Button("ChangeOptionTab2"));
  EXPECT_EQ(game_.Interface.OptionTab, OptionTabComputer);
  game_.DispatchEvent(Slot(OptionRows, 0));
  EXPECT_EQ(AIActivated, !before);
  TFileParser::ForceReload = true;
  EXPECT_EQ(TFileParser::ReadValue(SettingsFolder + "\\General.opt", "AIActivated", "<none>", true),
            before ? "0" : "1");
  TFileParser::ForceReload = false;
  const int32_t rowsOfTab = OptionRowCount - 1;
  game_.DispatchEvent(Slot(OptionRows, static_cast<size_t>(rowsOfTab)));
  EXPECT_EQ(AIActivated, !before) << "a row the tab does not show changes nothing";
}

// The tab buttons: the tab of the button's number is drawn down.
TEST_F(PlayerCommandsTest, TheOptionTabButtonOfTheCurrentTabIsDrawnDown) {
  ASSERT_TRUE(loaded_);
  const int32_t rules = Button("ChangeOptionTab1", "OPTIONS");
  const int32_t technical = Button("ChangeOptionTab3", "OPTIONS");
  game_.DispatchEvent(technical);
  EXPECT_EQ(game_.Interface.OptionTab, 3);
  EXPECT_EQ(game_.GetBtnState(technical), 0);
  EXPECT_EQ(game_.GetBtnState(rules), 1);
}

// The OK of the yes/no dialog validates its question; that of the string-edit
// dialog acts by the dialog's kind, here the renaming of the selected stack.
TEST_F(PlayerCommandsTest, TheDialogOKButtonsValidateByTheirKind) {
  ASSERT_TRUE(loaded_);
  TGameDialogs& dialogs = game_.Interface.Dialogs;
  dialogs.YesNoOpen = true;
  dialogs.YesNoKind = YesNoUnknown;
  game_.DispatchEvent(Single(TGameSim::SysYesNoOK));
  EXPECT_FALSE(dialogs.YesNoOpen);
  EXPECT_EQ(CountLogLines("YesNo Dialog visible, but in unknown state"), 1);

  TGroup* stack = FirstLandStack();
  ASSERT_NE(stack, nullptr);
  game_.SetSelGroup(stack);
  game_.DispatchEvent(Button("StringEditOpen"));
  EXPECT_TRUE(dialogs.StringEditOpen);
  dialogs.StringEditKind = EditStackName;
  dialogs.EditText = "Army of the Coast";
  game_.DispatchEvent(Single(TGameSim::SysStringEditOK));
  EXPECT_EQ(stack->CustomName, "Army of the Coast");
  EXPECT_FALSE(dialogs.StringEditOpen);
}

// ---- The ledger ----

TEST_F(PlayerCommandsTest, LedgerBookmarksPageButtonsTabsAndListsAct) {
  ASSERT_TRUE(loaded_);
  TLedgerState& ledger = game_.Interface.Ledger;
  game_.DispatchEvent(Slot(Bookmarks, 4));
  EXPECT_EQ(ledger.LedgerPage, 4);

  // The three pairs of page buttons: replacements, military options, various options.
  game_.DispatchEvent(Slot(LedgerPageButtons, 1));
  game_.DispatchEvent(Slot(LedgerPageButtons, 1));
  game_.DispatchEvent(Slot(LedgerPageButtons, 3));
  game_.DispatchEvent(Slot(LedgerPageButtons, 5));
  game_.DispatchEvent(Slot(LedgerPageButtons, 4));
  EXPECT_EQ(ledger.ReplacementsPage, 2);
  EXPECT_EQ(ledger.MilOptionsPage, 1);
  EXPECT_EQ(ledger.VarOptionsPage, 0);
  game_.DispatchEvent(Slot(LedgerPageButtons, 0));
  EXPECT_EQ(ledger.ReplacementsPage, 1);

  game_.DispatchEvent(Slot(UnitListTabs, 5));
  EXPECT_EQ(ledger.UnitListTab, 5);
  game_.DispatchEvent(Slot(UnitListColumns, 7));
  EXPECT_EQ(ledger.UnitListColumn, 7);
  game_.DispatchEvent(Slot(UnitListColumns, 7));
  EXPECT_EQ(ledger.UnitListColumn, -1) << "the current column clicked again is none";

  game_.DispatchEvent(Slot(ForcesListButtons, 1));
  EXPECT_EQ(ledger.ForcesListMode, ForcesListUnits);
  EXPECT_EQ(ledger.LedgerPage, ledForcesList);
  game_.DispatchEvent(Slot(ForcesListButtons, 0));
  EXPECT_EQ(ledger.ForcesListMode, ForcesListStacks);
}

// While the ledger is open a unit of its lists selects that unit alone and
// closes the ledger; while it is closed the same UID does nothing.
TEST_F(PlayerCommandsTest, AUnitOfTheLedgerListsIsSelectedOnlyWhileTheLedgerIsOpen) {
  ASSERT_TRUE(loaded_);
  TGroup* stack = FirstLandStack();
  ASSERT_NE(stack, nullptr);
  TUnit* unit = stack->GetUnit(stack->Count() - 1);
  game_.DispatchEvent(unit->UID);
  EXPECT_EQ(game_.GetSelGroup(), nullptr);
  game_.Interface.Ledger.Open = true;
  game_.DispatchEvent(unit->UID);
  EXPECT_FALSE(game_.Interface.Ledger.Open);
  EXPECT_EQ(game_.GetSelGroup(), stack);
  ASSERT_EQ(game_.GetSelUnitCount(), 1);
  EXPECT_EQ(game_.GetSelUnits(0), unit);
}

// The option selectors move with the mouse button: left forward, right back, round at the ends.
TEST_F(PlayerCommandsTest, OptionSelectorsCycleByTheMouseButton) {
  ASSERT_TRUE(loaded_);
  TLedgerState& ledger = game_.Interface.Ledger;
  ledger.OptionCounts[1] = 3;
  game_.MouseButton = 1;
  game_.DispatchEvent(Slot(OptionSelectors, 1));
  EXPECT_EQ(ledger.OptionSelectors[1], 2);
  game_.MouseButton = 0;
  game_.DispatchEvent(Slot(OptionSelectors, 1));
  EXPECT_EQ(ledger.OptionSelectors[1], 0);
}

// The two fifty-row tables order investments (at most 3) and loyalty (at most 2)
// in the area of the row: a left click adds one, a right click takes one back.
TEST_F(PlayerCommandsTest, TheAreaTablesOfTheLedgerAddAndTakeBackByTheMouseButton) {
  ASSERT_TRUE(loaded_);
  struct AreaTableCase {
    size_t Table;
    int32_t Actor, Limit;
  };
  for (const AreaTableCase c : {AreaTableCase{Investments, InvestmentOrderActor, 3},
                                AreaTableCase{Loyalties, LoyaltyOrderActor, 2}}) {
    SCOPED_TRACE(c.Actor);
    game_.MouseButton = 0;
    for (int32_t i = 0; i <= c.Limit; ++i) game_.DispatchEvent(Slot(c.Table, 0));
    ASSERT_GT(ard_->AreasWithCities.Count(), 0);
    const std::string area = std::to_string(ard_->AreasWithCities.Get(0));
    const auto ordered = [&] {
      TComplexActor actor;
      ard_->GetComplexActor(c.Actor, area, actor, "NULL");
      return actor.Ordered;
    };
    EXPECT_EQ(ordered(), c.Limit) << "one click past the limit adds nothing";
    game_.MouseButton = 1;
    game_.DispatchEvent(Slot(c.Table, 0));
    EXPECT_EQ(ordered(), c.Limit - 1);
  }
}

// The multiple-choice answers 1 to 4 record the answer to the message shown;
// entry 0 is no answer.
TEST_F(PlayerCommandsTest, AMultipleChoiceAnswerIsRecordedForTheMessageShown) {
  ASSERT_TRUE(loaded_ && ard_->Events);
  ard_->Events->MakeMultiChoiceEvent("evtBorderCrisis", "mcBorder");
  game_.SelMessage = 0;
  const auto answer = [&] {
    TComplexActor actor;
    ard_->GetComplexActor(MultiChoiceActor, "mcBorder", actor, "NULL");
    return actor.Ordered;
  };
  game_.DispatchEvent(Slot(MultiChoiceAnswers, 0));
  EXPECT_EQ(answer(), 0);
  game_.DispatchEvent(Slot(MultiChoiceAnswers, 3));
  EXPECT_EQ(answer(), 3);
  game_.DispatchEvent(Slot(MultiChoiceAnswers, 1));
  EXPECT_EQ(answer(), 1);
}

// The message categories sit after the ledger's bookmarks.
TEST_F(PlayerCommandsTest, TheMessageCategoriesFollowTheLedgerBookmarks) {
  ASSERT_TRUE(loaded_);
  game_.DispatchEvent(Slot(MessageCategories, 4));
  EXPECT_EQ(game_.Interface.MessageCategory, 4);
  game_.DispatchEvent(Slot(LedgerPageButtons, 4));
  EXPECT_EQ(game_.Interface.MessageCategory, 4) << "a ledger page button is no category";
}

// ---- The replay viewer ----

struct ReplayControlCase {
  int32_t Start, Slot, Position, PlayMode;
};

// The controls move the position between -1 and one past the last snapshot
// and set the play mode; outside the viewer they do nothing.
TEST_F(PlayerCommandsTest, ReplayControlsMoveWithinTheSnapshots) {
  ASSERT_TRUE(loaded_);
  game_.Replay = std::make_unique<TReplay>(game_.Weather.get());
  for (int i = 0; i < 4; ++i) game_.Replay->Items.push_back(std::make_unique<TReplayItem>(game_.Replay.get()));
  game_.ReplayPosition = 1;
  game_.DispatchEvent(Slot(ReplayControls, 0));
  EXPECT_EQ(game_.ReplayPosition, 1) << "not in the viewer";

  game_.Interface.ReplayViewer = true;
  const ReplayControlCase cases[] = {
      {1, 0, 3, 0},   // to the last snapshot
      {3, 1, 0, 0},   // to the first
      {2, 2, 3, 0},   // forward
      {3, 2, 4, 0},   // to one past the last
      {4, 2, 4, 0},   // and no further
      {0, 5, -1, 0},  // back
      {-1, 5, -1, 0}, // and no further
      {2, 4, 2, 1},   // play mode 1
      {2, 6, 2, 2},   // play mode 2
      {2, 3, 2, 0},   // play mode 0
      {2, 8, 2, 0},   // a slot without a control
  };
  for (const ReplayControlCase& c : cases) {
    SCOPED_TRACE("slot " + std::to_string(c.Slot) + " from " + std::to_string(c.Start));
    game_.ReplayPosition = c.Start;
    game_.ReplayPlayMode = c.Slot == 3 ? 1 : 0;
    game_.DispatchEvent(Slot(ReplayControls, static_cast<size_t>(c.Slot)));
    EXPECT_EQ(game_.ReplayPosition, c.Position);
    EXPECT_EQ(game_.ReplayPlayMode, c.PlayMode);
  }
}

TEST_F(PlayerCommandsTest, TheReplayBattleButtonOpensTheReportOfTheRegionUnderTheMouse) {
  ASSERT_TRUE(loaded_);
  game_.HoverRegion = 3;
  game_.DispatchEvent(Slot(ReplayBattleButton, 0));
  EXPECT_FALSE(game_.Interface.IsShown("stBattleReport")) << "only in the viewer";
  game_.Interface.ReplayViewer = true;
  game_.DispatchEvent(Slot(ReplayBattleButton, 0));
  EXPECT_TRUE(game_.Interface.IsShown("stBattleReport"));
  EXPECT_EQ(game_.ReplayBattleRegion, 3);
}

// "ToReplay" shows the replay of the player's faction from the game's
// folder; without its file nothing changes.
TEST_F(PlayerCommandsTest, TheReplayOfThePlayerIsShownWhenItsFileIsThere) {
  ASSERT_TRUE(loaded_);
  const int32_t toReplay = Button("ToReplay");
  game_.GameFile = folder_.Root + "Game\\Demo~ARD.trn";
  platform::ForceFolders(folder_.Root + "Game");
  game_.DispatchEvent(toReplay);
  EXPECT_FALSE(game_.ReplayRunning);
  EXPECT_EQ(game_.Replay, nullptr);

  TReplay recorded(game_.Weather.get());
  recorded.Infos->Valid = true;
  recorded.Infos->Version = ReplayVersion;
  recorded.Infos->ScrollX = 321;
  recorded.Infos->ScrollY = 654;
  recorded.BaseItem = std::make_unique<TReplayItem>(&recorded);
  for (int i = 0; i < 3; ++i) recorded.Items.push_back(std::make_unique<TReplayItem>(&recorded));
  UseZip = false;
  ASSERT_TRUE(recorded.Save(ReplayFileName(game_, *ard_)));
  game_.ReplayPosition = 7;  // left from a replay watched before
  game_.ReplayFiles.push_back(std::make_unique<TReplay>(game_.Weather.get()));
  game_.DispatchEvent(toReplay);
  ASSERT_NE(game_.Replay, nullptr);
  EXPECT_TRUE(game_.ReplayRunning);
  EXPECT_TRUE(game_.ReplayFromGame);
  EXPECT_EQ(game_.Replay->Count(), 3);
  EXPECT_EQ(game_.ReplayPosition, -1);
  EXPECT_TRUE(game_.ReplayFiles.empty()) << "the picker's list is freed";
  EXPECT_EQ(view_.ScrollX, 321);
  EXPECT_EQ(view_.ScrollY, 654);
  EXPECT_TRUE(game_.Interface.IsShown("stReplay"));
  EXPECT_TRUE(game_.Interface.ReplayViewer);
}

// ---- The pickers and the game commands ----

struct PickerCase {
  const char* Action;
  int32_t DataTypeAfter;
};

TEST_F(PlayerCommandsTest, ThePickerButtonsOpenTheFilePickerOnTheirAction) {
  ASSERT_TRUE(loaded_);
  for (const PickerCase c : {PickerCase{"NewGame", DataTypeScenario}, PickerCase{"LoadGame", DataTypeTurn},
                             PickerCase{"Replay", -5}}) {
    SCOPED_TRACE(c.Action);
    game_.Interface.Shown.erase("stFilePick");
    game_.DataType = -5;
    game_.DispatchEvent(Button(c.Action));
    EXPECT_TRUE(game_.Interface.IsShown("stFilePick"));
    EXPECT_EQ(game_.Interface.Panel("FILEPICK")->Action, c.Action);
    EXPECT_EQ(game_.Interface.FilePickAction, c.Action);
    EXPECT_EQ(game_.DataType, c.DataTypeAfter) << "the replay picker leaves the data type";
  }
  EXPECT_EQ(game_.Interface.Panel("FILEPICK")->ReturnPanel, "MAINMENU");
}

TEST_F(PlayerCommandsTest, LoadingInTheEditorWarnsAndStillOpensThePicker) {
  ASSERT_TRUE(loaded_);
  EditorMode = true;
  game_.DispatchEvent(Button("LoadGame"));
  EXPECT_EQ(game_.CurrentStatusText(), strNotInEditMode);
  EXPECT_TRUE(game_.Interface.IsShown("stFilePick"));
}

// The economy and diplomacy switches drop the selected stack; the military one keeps it.
TEST_F(PlayerCommandsTest, TheModeSwitchesOfTheEconomyAndDiplomacyDropTheSelectedStack) {
  ASSERT_TRUE(loaded_);
  TGroup* stack = FirstLandStack();
  ASSERT_NE(stack, nullptr);
  game_.SetSelGroup(stack);
  game_.DispatchEvent(Button("SwitchMilitary"));
  EXPECT_EQ(game_.Interface.MainMode, "stMilitary");
  EXPECT_EQ(game_.GetSelGroup(), stack);
  game_.DispatchEvent(Button("SwitchEconomy"));
  EXPECT_EQ(game_.Interface.MainMode, "stEconomy");
  EXPECT_EQ(game_.GetSelGroup(), nullptr);
  game_.SetSelGroup(stack);
  game_.DispatchEvent(Button("SwitchDiplomacy"));
  EXPECT_EQ(game_.Interface.MainMode, "stDiplomacy");
  EXPECT_EQ(game_.GetSelGroup(), nullptr);
}

// Continue goes back to the game being played; with none, the last game
// played is loaded when its file is there. The player's online code makes it
// an online game.
TEST_F(PlayerCommandsTest, ContinueReturnsToTheGameOrLoadsTheLastOne) {
  ASSERT_TRUE(loaded_);
  const int32_t continueGame = Button("ContinueGame");
  game_.GameStarted = true;
  ard_->TextSlots[TFaction::TextOnlineKey] = "ABC123";
  game_.DispatchEvent(continueGame);
  EXPECT_EQ(game_.Interface.MainMode, "stMilitary");
  EXPECT_TRUE(game_.OnlineGame);

  ard_->TextSlots[TFaction::TextOnlineKey].clear();
  game_.GameStarted = false;
  game_.Interface.SwitchMode("stEconomy");
  LastPlayedGame = folder_.Root + "Missing~ARD.trn";
  game_.DispatchEvent(continueGame);
  EXPECT_EQ(game_.Interface.MainMode, "stEconomy") << "no file: nothing is loaded";
  EXPECT_EQ(game_.PlayerFaction, ard_);
  EXPECT_FALSE(game_.OnlineGame);
}

// Without a game started, Continue loads the last game played.
TEST_F(PlayerCommandsTest, ContinueLoadsTheLastGamePlayedWhenNoneIsStarted) {
  ASSERT_TRUE(loaded_);
  ExtTurn = "trn";  // the loader names the game file with the turn extension
  ExtOrders = "ord";
  game_.DataType = DataTypeTurn;
  std::string text;
  ASSERT_TRUE(game_.Serialize(text, ard_));
  folder_.Write("Saves/Last/Last~ARD.trn", text);
  LastPlayedGame = folder_.Root + "Saves\\Last\\Last~ARD.trn";
  game_.GameStarted = false;
  game_.GameFile.clear();
  game_.DispatchEvent(Button("ContinueGame"));
  EXPECT_TRUE(game_.GameStarted);
  EXPECT_EQ(game_.GameFile, LastPlayedGame);
  ASSERT_NE(game_.PlayerFaction, nullptr);
  EXPECT_EQ(game_.PlayerFaction->GetFactionTag(), "ARD");
}

// The AI-files toggle flips, empties the file list and is written to the display options.
TEST_F(PlayerCommandsTest, TheAIFilesToggleIsWrittenToTheDisplayOptions) {
  ASSERT_TRUE(loaded_);
  game_.Interface.Panel("FILEPICK")->Action = "LoadGame";
  game_.FileListPaths = {"Saves\\A\\A~ARD.trn"};
  game_.DispatchEvent(Button("SeeAIFiles", "FILEPICK"));
  EXPECT_TRUE(game_.Interface.SeeAIFiles);
  EXPECT_TRUE(game_.FileListPaths.empty());
  TFileParser::ForceReload = true;
  EXPECT_EQ(TFileParser::ReadValue(SettingsFolder + "\\Display.opt", "SeeAIFiles", "<none>", true), "1");
  TFileParser::ForceReload = false;
}

}  // namespace
}  // namespace tolk::testing
