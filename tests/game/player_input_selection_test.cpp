// Tests of the rest of the player's selection on the demo scenario: the selected structure, region and decision, the
// detail cards, the file and replay pickers, and the turn messages a click opens, with stand-in elements and panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/colours.h"
#include "core/view_state.h"
#include "definitions/region_decisions.h"
#include "diplomacy/battle_summary.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "game/ledger_pages.h"
#include "game/player_input_fixture.h"
#include "game/replay.h"
#include "game/ui_elements.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

class PlayerSelectionTest : public PlayerInputFixture {
 protected:
  PlayerSelectionTest()
      : modelStyle_(inoModelDetailsStyle), multiChoice_(inoMultiChoiceGUI), replay_(inoReplay), wholeMap_(WholeMap) {
    if (!loaded_ || !ard_) return;
    home_ = FirstLandStack();
    game_.Interface.Panels["MODELDETAIL"];
    game_.Interface.Panels["TUTORWIN"];
  }
  ~PlayerSelectionTest() override {
    inoModelDetailsStyle = modelStyle_;
    inoMultiChoiceGUI = multiChoice_;
    inoReplay = replay_;
    WholeMap = wholeMap_;
  }

  // The first structure of the player's own records, with its record.
  TStructure* FirstOwnStructure() const {
    for (int32_t i = 0; i < ard_->Regions->Count(); ++i)
      if (TRegion* record = ard_->Regions->Get(i); record && record->Structures.Count() > 0)
        return record->Structures.Get(0);
    return nullptr;
  }

  // Puts the player's turn messages back to count messages of the kind and
  // class, each with its message row UID.
  void PostMessages(int32_t count, int32_t kind, int32_t importance) {
    ard_->Events->Clear();
    game_.MessageRowUIDs.Clear();
    for (int32_t i = 0; i < count; ++i) {
      TGameEvent* message = ard_->Events->AddTextEvent("strTest", home_->StartSubSpace, 1, "", "", "", "");
      ASSERT_NE(message, nullptr);
      message->EventType = kind;
      message->Importance = importance;
      game_.MessageRowUIDs.Add(9000 + i);
    }
  }
  TGameEvent* Message(int32_t row) const { return ard_->Events->GetEvent(row); }

  TPanelState& Card() { return *game_.Interface.Panel("MODELDETAIL"); }

  TGroup* home_ = nullptr;
  const int32_t modelStyle_;
  const bool multiChoice_, replay_, wholeMap_;
};

// ---- The selected structure, region and decision ----

// A structure of a region is found again through its region; a sample
// structure of the build panels through the sample list; a structure taken
// out of the game is no longer the selection.
TEST_F(PlayerSelectionTest, TheSelectedStructureIsLookedUpWhereItLies) {
  ASSERT_TRUE(loaded_ && home_);
  EXPECT_EQ(game_.GetSelStructure(), nullptr);
  TStructure* own = FirstOwnStructure();
  ASSERT_NE(own, nullptr);
  game_.SetSelStructure(own);
  EXPECT_EQ(game_.SelStructureUID, own->UID);
  EXPECT_EQ(game_.SelStructureRegion, own->GetRegionUID());
  EXPECT_EQ(game_.GetSelStructure(), own);

  ASSERT_FALSE(game_.SampleStructures.empty());
  TStructure* sample = game_.SampleStructures.back().get();
  game_.SetSelStructure(sample);
  EXPECT_EQ(game_.GetSelStructure(), sample);
  game_.SelStructureUID = game_.SampleStructures.front()->UID;  // as the build panel's button sets it
  EXPECT_EQ(game_.GetSelStructure(), game_.SampleStructures.front().get());

  game_.ClearSelStructure();
  EXPECT_EQ(game_.SelStructureUID, -1);
  EXPECT_EQ(game_.GetSelStructure(), nullptr);

  game_.SetSelStructure(own);
  TRegion* record = own->GetRegion();
  ASSERT_NE(record, nullptr);
  std::unique_ptr<TStructure> removed = record->Structures.Extract(own);
  ASSERT_NE(removed, nullptr);
  game_.CalcRegionCommons(RegionCommonsFull);
  EXPECT_EQ(game_.GetSelStructure(), nullptr) << "the structure left the game";
}

// The selected region is the player's own record of it, whichever record
// was given; the decision is the definition of the decision panels.
TEST_F(PlayerSelectionTest, TheSelectedRegionIsThePlayersRecordAndTheDecisionItsDefinition) {
  ASSERT_TRUE(loaded_ && home_);
  EXPECT_EQ(game_.GetSelRegion(), nullptr);
  TRegion* own = ard_->Regions->Fetch(home_->StartSubSpace, false);
  ASSERT_NE(own, nullptr);
  game_.SetSelRegion(own);
  EXPECT_EQ(game_.SelRegion, home_->StartSubSpace);
  EXPECT_EQ(game_.GetSelRegion(), own);
  TFaction* mar = game_.FindFactionByTag("MAR");
  ASSERT_NE(mar, nullptr);
  TRegion* theirs = mar->Regions->Fetch(home_->StartSubSpace, true);
  game_.SetSelRegion(theirs);
  EXPECT_EQ(game_.GetSelRegion(), own);
  game_.SetSelRegion(nullptr);
  EXPECT_EQ(game_.SelRegion, -1);
  EXPECT_EQ(game_.GetSelRegion(), nullptr);

  ASSERT_NE(game_.RgnDecisionDefs, nullptr);
  ASSERT_GT(game_.RgnDecisionDefs->Count(), 0);
  TRgnDecisionDef* decision = game_.RgnDecisionDefs->Get(game_.RgnDecisionDefs->Count() - 1);
  game_.SetSelObject(decision);
  EXPECT_EQ(game_.GetSelObject(), decision);
  game_.SelObject = game_.RgnDecisionDefs->Count();  // beyond the definitions
  EXPECT_EQ(game_.GetSelObject(), nullptr);
  game_.SetSelObject(nullptr);
  EXPECT_EQ(game_.SelObject, -1);

  game_.SetHighlightUID(42);
  EXPECT_EQ(game_.HighlightUID, 42);
}

// Selecting a stack brings its units' combinations up to date: a unit left
// with the one element of its combined definition takes that definition's
// entry name, and the entry goes.
TEST_F(PlayerSelectionTest, SelectingAStackChecksItsUnitsCombinations) {
  ASSERT_TRUE(loaded_ && home_);
  TGroup* stack = ard_->CreateGroup(ard_->Regions->Fetch(home_->StartSubSpace, true), -2, 1, false, 0, 0, "Combi");
  TUnit* unit = stack->CreateUnit(home_->GetUnit(0)->UnitType, -2, 2, "Lone unit");
  unit->CreateSubUnitsFromDef(1, -1, -1, 0);
  ASSERT_EQ(unit->Count(), 1);
  unit->CombiList = "Merged|" + std::to_string(unit->UnitType) + "|Title|" + std::to_string(unit->GetSubUnit(0)->UID) + "&";
  ASSERT_EQ(unit->GetCombiCount(), 1);
  game_.Interface.Panel(PanelStackWin)->ScrollRow = 5;
  game_.SetSelGroup(stack);
  EXPECT_EQ(game_.Interface.Panel(PanelStackWin)->ScrollRow, 0) << "the stack panel starts at its first row";
  EXPECT_EQ(unit->GetCombiCount(), 0);
  EXPECT_EQ(unit->Name, "Merged");
  EXPECT_EQ(game_.GetSelUnits(0), unit);
}

// A window opened in the game closes the one open before, unless that is
// the string-edit dialog; outside the main modes nothing is closed.
TEST_F(PlayerSelectionTest, ANewWindowClosesTheOpenOneExceptTheStringEditDialog) {
  ASSERT_TRUE(loaded_);
  TInterfaceState& ui = game_.Interface;
  ui.Panels["OPTIONS"].UID = 501;
  ui.Panels["STRINGEDIT"].UID = 502;
  ui.Panels["LEDGER"].UID = 503;
  struct Case {
    const char* what;
    const char* mode;
    int32_t open;
    bool closed;
  };
  const std::vector<Case> cases = {
      {"options open in the game", "stMilitary", 501, true},
      {"string edit open in the game", "stMilitary", 502, false},
      {"options open outside the main modes", "", 501, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.MainMode = c.mode;
    for (auto& [name, panel] : ui.Panels) panel.Visible = panel.UID == c.open;
    game_.ActiveWindow = c.open;
    game_.SetActiveWindow(503);
    EXPECT_EQ(game_.ActiveWindow, 503);
    const auto open = std::find_if(ui.Panels.begin(), ui.Panels.end(),
                                   [&](const auto& entry) { return entry.second.UID == c.open; });
    ASSERT_NE(open, ui.Panels.end());
    EXPECT_EQ(open->second.Visible, !c.closed) << open->first;
  }
  // With no window open there is nothing to close.
  ui.MainMode = "stMilitary";
  game_.ActiveWindow = -1;
  ui.Panels["OPTIONS"].Visible = true;
  game_.SetActiveWindow(503);
  EXPECT_TRUE(ui.Panels["OPTIONS"].Visible);
}

// A dropped or loaded game starts with no card, message or structure
// selected: the UIDs of the dropped game are given again in the next one.
TEST_F(PlayerSelectionTest, ResettingTheInterfaceClearsCardsMessagesAndTheStructure) {
  ASSERT_TRUE(loaded_ && home_);
  TStructure* own = FirstOwnStructure();
  ASSERT_NE(own, nullptr);
  game_.SetSelStructure(own);
  game_.DetailSubUnitUID = home_->GetUnit(0)->GetSubUnit(0)->UID;
  game_.DetailModelUID = 3;
  game_.DetailIndex = 2;
  game_.LastClickedUID = 9000;
  game_.SelMessage = 1;
  game_.CurrentMessageRow = 1;
  game_.ResetVariables();
  EXPECT_EQ(game_.GetSelStructure(), nullptr);
  EXPECT_EQ(game_.SelStructureRegion, -1);
  EXPECT_EQ(game_.DetailSubUnitUID, -1);
  EXPECT_EQ(game_.DetailModelUID, -1);
  EXPECT_EQ(game_.DetailIndex, -1);
  EXPECT_EQ(game_.LastClickedUID, -1);
  EXPECT_EQ(game_.SelMessage, -1);
  EXPECT_EQ(game_.CurrentMessageRow, -1);
}

// A click on a structure selects the first stack inside it, in the player's
// record of the region, else in the owner's; with Ctrl it selects nothing.
TEST_F(PlayerSelectionTest, AStructureClickSelectsTheFirstStackInsideIt) {
  ASSERT_TRUE(loaded_ && home_);
  const auto noStackInside = [](const TRegion& record) {
    for (const TGroup* group : record.Groups)
      if (group->InStructure == 1) return false;
    return true;
  };
  // A city of a faction (stacks can stand inside it) in a region where none
  // of its stacks is inside.
  const auto structureOf = [&](TFaction& faction) -> TStructure* {
    for (int32_t i = 0; i < faction.Regions->Count(); ++i) {
      TRegion* record = faction.Regions->Get(i);
      if (!record || !noStackInside(*record)) continue;
      TStructure* city = record->GetCityScapeStruc();
      if (city && city != record->Structures.GetHarbor()) return city;
    }
    return nullptr;
  };
  TStructure* fort = structureOf(*ard_);
  ASSERT_NE(fort, nullptr);
  TRegion* record = fort->GetRegion();
  TGroup* outside = ard_->CreateGroup(record, -2, 1, false, 0, 0, "Outside");
  TGroup* inside = ard_->CreateGroup(record, -2, 1, true, 0, 0, "Inside");
  TGroup* second = ard_->CreateGroup(record, -2, 1, true, 0, 0, "Second inside");
  ASSERT_TRUE(outside && inside && second);
  inside->CreateUnit(home_->GetUnit(0)->UnitType, -2, 2, "Garrison")->CreateSubUnitsFromDef(-1, -1, -1, 0);
  const TGameElt click(fort->UID, "{Structure}", record->UID, ard_->UID);

  view_.CtrlDown = true;
  game_.SelectGameElt(click);
  EXPECT_EQ(game_.GetSelGroup(), nullptr) << "Ctrl on a structure selects no stack";
  view_.CtrlDown = false;
  EXPECT_EQ(game_.SelectGameElt(click), inside->UID);
  EXPECT_EQ(game_.GetSelGroup(), inside);
  EXPECT_EQ(game_.SelUnitUID, inside->GetUnit(0)->UID);

  // The player has no stack in a foreign structure: the owner's is chosen.
  TFaction* mar = game_.FindFactionByTag("MAR");
  ASSERT_NE(mar, nullptr);
  TStructure* theirs = structureOf(*mar);
  ASSERT_NE(theirs, nullptr);
  TRegion* theirRecord = theirs->GetRegion();
  TGroup* guest = mar->CreateGroup(theirRecord, -2, 1, true, 0, 0, "Guest");
  ASSERT_NE(guest, nullptr);
  const TRegion* ownRecord = ard_->Regions->Fetch(theirRecord->UID, false);
  ASSERT_TRUE(!ownRecord || noStackInside(*ownRecord));
  game_.UnSelectGameElt();
  EXPECT_EQ(game_.SelectGameElt(TGameElt(theirs->UID, "{Structure}", theirRecord->UID, mar->UID)), guest->UID);
  EXPECT_EQ(game_.GetSelGroup(), guest);
}

// A click on a harbour selects the first of the player's fleets in port
// there, even when a stack inside the city comes first.
TEST_F(PlayerSelectionTest, AHarbourClickSelectsTheFirstFleetInPort) {
  ASSERT_TRUE(loaded_ && home_);
  TRegion* port = nullptr;
  for (int32_t i = 0; i < ard_->Regions->Count() && !port; ++i) {
    TRegion* record = ard_->Regions->Get(i);
    if (record && record->Structures.GetHarbor() && record->GetCityScapeStruc()) port = record;
  }
  ASSERT_NE(port, nullptr) << "the demo gives Ardenia a harbour town";
  const TRegionCmn* common = game_.RegionCmns->Fetch(port->UID);
  ASSERT_NE(common, nullptr);
  const TStructure* harbour = common->Structures.GetHarbor();
  ASSERT_NE(harbour, nullptr);
  int32_t shipDef = -1;
  for (int32_t uid = 0; uid < UnitDefs->Count() && shipDef == -1; ++uid)
    if (UnitDefs->Get(uid)->GetKind() == NavalKind) shipDef = uid;
  ASSERT_NE(shipDef, -1) << "the demo defines ships";
  for (TGroup* group : port->Groups) group->SetInStructure(0);  // the new garrison is the first inside
  TGroup* garrison = ard_->CreateGroup(port, -2, 1, true, 0, LandKind, "Garrison");
  garrison->CreateUnit(home_->GetUnit(0)->UnitType, -2, 2, "Guard")->CreateSubUnitsFromDef(-1, -1, -1, 0);
  TGroup* fleet = ard_->CreateGroup(port, -2, 1, false, 0, NavalKind, "Fleet");
  fleet->CreateUnit(shipDef, -2, 2, "Ship")->CreateSubUnitsFromDef(-1, -1, -1, 0);
  ASSERT_EQ(garrison->InStructure, 1);
  ASSERT_FALSE(garrison->IsInPort());
  ASSERT_TRUE(fleet->IsInPort());
  EXPECT_EQ(game_.SelectGameElt(TGameElt(harbour->UID, "{Structure}", port->UID, harbour->FactionUID)), fleet->UID);
  EXPECT_EQ(game_.GetSelGroup(), fleet);
  // The city itself picks the garrison.
  game_.UnSelectGameElt();
  const TStructure* city = port->GetCityScapeStruc();
  ASSERT_NE(city, harbour);
  game_.SelectGameElt(TGameElt(city->UID, "{Structure}", port->UID, ard_->UID));
  EXPECT_EQ(game_.GetSelGroup(), garrison);
}

// ---- Detail cards ----

// The model look-up needs the owning faction and the unit definition; a
// missing sub-unit is no log line.
TEST_F(PlayerSelectionTest, ModelAndSubUnitLookUpsNeedTheirOwners) {
  ASSERT_TRUE(loaded_ && home_);
  TUnit* unit = home_->GetUnit(0);
  const int32_t model = unit->GetSubUnit(0)->ModelUID;
  ASSERT_NE(Models, nullptr);
  EXPECT_EQ(game_.GetSubModelFromGME(TGameElt(model, "{SubModel}", unit->UnitType, ard_->UID)), Models->Get(model));
  struct Case {
    TGameElt elt;
    const char* line;
  };
  const std::vector<Case> cases = {
      {TGameElt(model, "{SubModel}", unit->UnitType, 4242), "Faction not found"},
      {TGameElt(model, "{SubModel}", UnitDefs->Count(), ard_->UID), "Unit definition not found"},
      {TGameElt(model, "{SubModel}", -1, ard_->UID), "Unit definition not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const int before = CountLogLinesFrom("TGameSim.GetSubModelFromGME", c.line);
    EXPECT_EQ(game_.GetSubModelFromGME(c.elt), nullptr);
    EXPECT_EQ(CountLogLinesFrom("TGameSim.GetSubModelFromGME", c.line), before + 1);
  }
  const int before = CountLogLines("GetSubUnitFromGME");
  EXPECT_EQ(game_.GetSubUnitFromGME(TGameElt(4242, "{SubUnit}", unit->UID, ard_->UID)), nullptr);
  EXPECT_EQ(CountLogLines("GetSubUnitFromGME"), before);
  EXPECT_FALSE(Services.Termination.TerminationRequested());
}

// A click on the same card's item toggles the card; another item opens it;
// the sub-unit and the model cards replace each other. Model cards need the
// model detail style.
TEST_F(PlayerSelectionTest, DetailCardsToggleOnTheSameItemAndReplaceEachOther) {
  ASSERT_TRUE(loaded_ && home_);
  TUnit* unit = home_->GetUnit(0);
  ASSERT_GE(unit->Count(), 1);
  TSubUnit* subUnit = unit->GetSubUnit(0);
  const TGameElt subUnitElt(subUnit->UID, "{SubUnit}", unit->UID, ard_->UID);
  const TGameElt modelElt(subUnit->ModelUID, "{SubModel}", unit->UnitType, ard_->UID);

  game_.SelectGameElt(subUnitElt);
  EXPECT_TRUE(Card().Visible);
  EXPECT_EQ(game_.GetDetailSubUnit(), subUnit);
  game_.SelectGameElt(subUnitElt);
  EXPECT_FALSE(Card().Visible) << "the same sub-unit again closes its card";
  game_.SelectGameElt(subUnitElt);
  EXPECT_TRUE(Card().Visible);

  game_.SelectGameElt(modelElt);
  EXPECT_TRUE(Card().Visible) << "another item keeps the card open";
  EXPECT_EQ(game_.DetailModelUID, subUnit->ModelUID);
  EXPECT_EQ(game_.GetDetailModel(), Models->Get(subUnit->ModelUID));
  EXPECT_EQ(game_.DetailSubUnitUID, -1);
  EXPECT_EQ(game_.GetDetailSubUnit(), nullptr);
  game_.SelectGameElt(modelElt);
  EXPECT_FALSE(Card().Visible);
  game_.SelectGameElt(subUnitElt);
  EXPECT_TRUE(Card().Visible);
  EXPECT_EQ(game_.DetailModelUID, -1);
  EXPECT_EQ(game_.DetailSubUnitUID, subUnit->UID);

  // Without model cards a model click changes nothing; a stale sub-unit neither.
  inoModelDetailsStyle = 0;
  game_.SelectGameElt(modelElt);
  EXPECT_EQ(game_.DetailSubUnitUID, subUnit->UID);
  EXPECT_EQ(game_.DetailModelUID, -1);
  game_.SelectGameElt(TGameElt(4242, "{SubUnit}", unit->UID, ard_->UID));
  EXPECT_EQ(game_.DetailSubUnitUID, subUnit->UID);
  EXPECT_TRUE(Card().Visible);
}

// ---- Look-ups of the frame ----

TEST_F(PlayerSelectionTest, FileRowsAndExportedRegionsAreFoundByUID) {
  ASSERT_TRUE(loaded_ && home_);
  ASSERT_GT(game_.SysObjectUIDs.size(), 8u);
  const std::vector<int32_t>& rows = game_.SysObjectUIDs[8];
  ASSERT_EQ(rows.size(), 128u);
  EXPECT_EQ(game_.GetFileSlot(rows[0]), 0);
  EXPECT_EQ(game_.GetFileSlot(rows[127]), 127);
  EXPECT_EQ(game_.GetFileSlot(game_.SysObjectUIDs[4][0]), -1) << "a build slot is no file row";
  EXPECT_EQ(game_.GetFileSlot(-1), -1);
  EXPECT_NE(game_.GetBuildSlot(rows[0]), 0) << "a file row is no build slot";

  game_.ExportedRegions.Clear();
  EXPECT_FALSE(game_.IsRegionExported(home_->StartSubSpace));
  game_.ExportedRegions.Add(home_->StartSubSpace);
  EXPECT_TRUE(game_.IsRegionExported(home_->StartSubSpace));
  EXPECT_FALSE(game_.IsRegionExported(home_->StartSubSpace + 1));
}

// ---- The pickers ----

class PlayerPickerTest : public PlayerSelectionTest {
 protected:
  PlayerPickerTest() {
    if (!loaded_) return;
    game_.Interface.Shown.insert("stFilePick");
    game_.Interface.Shown.insert("stMainMenu");
  }
  // The file row's element, with the path the picker lists there.
  TGameElt FileRow(int32_t row, const std::string& path) {
    game_.FileListPaths.resize(static_cast<size_t>(row) + 1);
    game_.FileListPaths[static_cast<size_t>(row)] = path;
    return TGameElt(game_.SysObjectUIDs[8][static_cast<size_t>(row)], "{File}");
  }
  // A small replay file whose header scrolls the view to (x, y).
  std::string WriteReplay(int32_t x, int32_t y) {
    TReplay replay(game_.Weather.get());
    replay.Infos->ScenarioName = "Demo";
    replay.Infos->ScrollX = x;
    replay.Infos->ScrollY = y;
    replay.BaseItem = std::make_unique<TReplayItem>(&replay);
    replay.BaseItem->Day = -1;
    temp_.Write("Replay_ARD.rpl", replay.SaveToBytes());
    return temp_.Root + "Replay_ARD.rpl";
  }
  TempFolder temp_;
};

// A replay row of the picker loads the replay and shows it from its header's
// view; without the replay setting the row does nothing; a damaged file shows
// nothing and leaves the cursor as it was.
TEST_F(PlayerPickerTest, AReplayRowLoadsTheReplayAndShowsIt) {
  ASSERT_TRUE(loaded_);
  game_.Interface.FilePickAction = "Replay";
  const TGameElt row = FileRow(2, WriteReplay(-321, 654));

  inoReplay = false;
  game_.SelectGameElt(row);
  EXPECT_EQ(game_.PickedUID, row.UID);
  EXPECT_EQ(game_.Replay, nullptr);
  EXPECT_TRUE(game_.Interface.IsShown("stFilePick"));

  inoReplay = true;
  const int32_t cursors = game_.CursorStack.Count();
  game_.ReplayFiles.push_back(std::make_unique<TReplay>(game_.Weather.get()));
  game_.ReplayPosition = 40;  // left from a longer replay watched before
  game_.ReplayPlayMode = 2;
  game_.SelectGameElt(row);
  ASSERT_NE(game_.Replay, nullptr);
  EXPECT_TRUE(game_.ReplayRunning);
  EXPECT_TRUE(game_.ReplayFiles.empty()) << "the picker's list is freed";
  EXPECT_EQ(game_.ReplayPosition, -1);
  EXPECT_EQ(game_.ReplayPlayMode, 0);
  EXPECT_TRUE(game_.Interface.ReplayViewer);
  EXPECT_EQ(game_.Replay->Infos->ScenarioName, "Demo");
  EXPECT_TRUE(game_.Interface.IsShown("stReplay"));
  EXPECT_FALSE(game_.Interface.IsShown("stFilePick"));
  EXPECT_FALSE(game_.Interface.IsShown("stMainMenu"));
  EXPECT_EQ(view_.ScrollX, -321);
  EXPECT_EQ(view_.ScrollY, 654);
  EXPECT_EQ(game_.CursorStack.Count(), cursors);
}

TEST_F(PlayerPickerTest, ADamagedReplayShowsNothing) {
  ASSERT_TRUE(loaded_);
  game_.Interface.FilePickAction = "Replay";
  temp_.Write("Broken.rpl", "\x03RPX and nothing else");
  const int32_t cursors = game_.CursorStack.Count();
  game_.SelectGameElt(FileRow(0, temp_.Root + "Broken.rpl"));
  EXPECT_EQ(game_.Replay, nullptr);
  EXPECT_FALSE(game_.ReplayRunning);
  EXPECT_FALSE(game_.Interface.IsShown("stReplay"));
  EXPECT_TRUE(game_.Interface.IsShown("stFilePick"));
  EXPECT_EQ(game_.CursorStack.Count(), cursors) << "the hourglass is popped again";
  EXPECT_FALSE(Services.Termination.TerminationRequested());
}

// The empty path takes the picked row.
TEST_F(PlayerPickerTest, TheReplayHandlerTakesThePickedRowForAnEmptyPath) {
  ASSERT_TRUE(loaded_);
  const TGameElt row = FileRow(5, WriteReplay(10, 20));
  game_.PickedUID = row.UID;
  game_.OnLoadReplay_FilePicked("");
  ASSERT_NE(game_.Replay, nullptr);
  EXPECT_EQ(view_.ScrollX, 10);
}

// A scenario row of the new-game picker loads the scenario; the click goes
// on with the faction the scenario names, and ends when no faction is the
// player's after the pick.
TEST_F(PlayerPickerTest, AScenarioRowStartsANewGame) {
  ASSERT_TRUE(loaded_);
  game_.Interface.FilePickAction = "NewGame";
  const std::string scenario = Mod + "Scens\\Demo.scn";
  const TGameElt row = FileRow(1, scenario);
  game_.LastClickedUID = -1;
  game_.SelectGameElt(row);
  ard_ = nullptr;  // the scenario was read again: the old factions are gone
  EXPECT_EQ(game_.PickedUID, row.UID);
  EXPECT_EQ(game_.NewGameScenario, scenario);
  EXPECT_EQ(game_.GameFile, scenario);
  ASSERT_NE(game_.PlayerFaction, nullptr) << "the demo scenario names the player's faction";
  EXPECT_EQ(game_.LastClickedUID, row.UID);

  // A saved game that cannot be read leaves no player faction: the click ends.
  game_.PlayerFaction = nullptr;
  game_.Interface.FilePickAction = "LoadGame";
  const TGameElt missing = FileRow(2, temp_.Root + "Missing.trn");
  game_.SelectGameElt(missing);
  EXPECT_EQ(game_.PickedUID, missing.UID);
  EXPECT_EQ(game_.LastClickedUID, row.UID) << "the click ended after the pick";
  EXPECT_FALSE(Services.Termination.TerminationRequested());
}

// A row without a file picks nothing, whatever the picker lists; a file row
// while the picker is closed is no pick.
TEST_F(PlayerPickerTest, ARowWithoutAFileOrAClosedPickerPicksNothing) {
  ASSERT_TRUE(loaded_);
  game_.Interface.FilePickAction = "LoadGame";
  const std::string gameFile = game_.GameFile;
  const int before = CountLogLinesFrom("TGameSim.SelectGameElt", "No file found.");
  game_.SelectGameElt(FileRow(3, ""));
  EXPECT_EQ(CountLogLinesFrom("TGameSim.SelectGameElt", "No file found."), before + 1);
  EXPECT_EQ(game_.GameFile, gameFile);
  EXPECT_EQ(game_.PlayerFaction, ard_);
  EXPECT_FALSE(Services.Termination.TerminationRequested());

  game_.Interface.Shown.erase("stFilePick");
  game_.PickedUID = -2147483647 - 1;
  game_.SelectGameElt(FileRow(4, temp_.Root + "Elsewhere.trn"));
  EXPECT_EQ(game_.PickedUID, -2147483647 - 1);
  EXPECT_EQ(game_.GameFile, gameFile);
}

// ---- Turn messages ----

TEST_F(PlayerSelectionTest, HighlightedMessagesAreRedTheOthersBlack) {
  ASSERT_TRUE(loaded_ && home_);
  struct Case {
    int32_t importance;
    TColour colour;
  };
  for (const Case c : {Case{1, PackColor(0, 0, 0, 255)}, Case{2, PackColor(255, 0, 0, 255)},
                       Case{3, PackColor(0, 0, 0, 255)}, Case{0, PackColor(0, 0, 0, 255)}}) {
    TGameEvent message;
    message.Importance = c.importance;
    EXPECT_EQ(game_.GetMessageColour(message), c.colour) << c.importance;
  }
}

// Each kind of message opens its own window; the tutorial window is closed
// first, and the opened message becomes the current one.
TEST_F(PlayerSelectionTest, EachMessageKindOpensItsWindow) {
  ASSERT_TRUE(loaded_ && home_);
  struct Case {
    int32_t kind;
    const char* state;
  };
  const std::vector<Case> cases = {
      {65, "stScoreWin"},     {66, "stScoreWin"},     {67, "stTutorWin"},     {199, "stEvtWindow"},
      {200, "stAirBattle"},   {219, "stAirBattle"},   {220, "stCrisisPlan"},  {222, "stCrisisPlan"},
      {223, "stCrisisReport"}, {224, "stEvtWindow"},  {191, "stEvtWindow"},   {26, "stEvtWindow"},
      {184, "stMultiChEvt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    PostMessages(2, c.kind, 2);
    game_.Interface.Shown.clear();
    game_.Interface.Shown.insert("stTutorWin");
    game_.SelMessage = 1;
    game_.CurrentMessageRow = -1;
    game_.OpenMessage(1);
    EXPECT_TRUE(game_.Interface.IsShown(c.state));
    EXPECT_EQ(game_.Interface.Shown.size(), 1u) << "only its own window is shown";
    EXPECT_EQ(game_.CurrentMessageRow, 1);
    EXPECT_EQ(game_.GetCurrentMessage(), Message(1));
  }
  // The tutorial window shows the selected message's row.
  PostMessages(3, 67, 2);
  game_.SelMessage = 2;
  game_.OpenMessage(2);
  EXPECT_EQ(game_.Interface.Panel("TUTORWIN")->ScrollRow, 2);
}

// A multiple-choice event opens the widget window on the player's options
// of that event, or the plain panel without it.
TEST_F(PlayerSelectionTest, AMultipleChoiceEventOpensItsOptions) {
  ASSERT_TRUE(loaded_ && home_);
  PostMessages(1, 184, 2);
  Message(0)->Name1 = "Border crisis";
  for (const bool widget : {false, true}) {
    SCOPED_TRACE(widget ? "widget window" : "panel");
    inoMultiChoiceGUI = widget;
    game_.Interface.Shown.clear();
    game_.Interface.MultiChoiceActorUID = -1;
    game_.Interface.MultiChoiceActorName.clear();
    game_.OpenMessage(0);
    EXPECT_TRUE(game_.Interface.IsShown("stMultiChEvt"));
    EXPECT_EQ(game_.Interface.MultiChoiceActorUID, widget ? MultiChoiceActor : -1);
    EXPECT_EQ(game_.Interface.MultiChoiceActorName, widget ? "Border crisis" : "");
  }
}

// A battle message reads the summary it carries into the player's summary
// before the report opens; a damaged summary opens nothing.
TEST_F(PlayerSelectionTest, ABattleMessageOpensTheReportOnItsSummary) {
  ASSERT_TRUE(loaded_ && home_);
  ASSERT_NE(ard_->BattleSummary, nullptr);
  TBattleSummary fought;
  fought.OwnPower = 77;
  std::string text;
  fought.Serialize(text);
  for (const int32_t kind : {23, 24, 25}) {
    SCOPED_TRACE(kind);
    PostMessages(1, kind, 2);
    Message(0)->Attachment = text;
    ard_->BattleSummary->Reset();
    game_.Interface.Shown.clear();
    game_.OpenMessage(0);
    EXPECT_TRUE(game_.Interface.IsShown("stBattleReport"));
    EXPECT_EQ(ard_->BattleSummary->OwnPower, 77);
  }
  PostMessages(1, 23, 2);
  Message(0)->Attachment = "not a summary";
  game_.Interface.Shown.clear();
  game_.OpenMessage(0);
  EXPECT_FALSE(game_.Interface.IsShown("stBattleReport"));
  EXPECT_TRUE(game_.Interface.Shown.empty());
}

// A message opens only in the highlighted class, under no game window, and
// not on the first day of a turn being processed.
TEST_F(PlayerSelectionTest, AMessageOpensOnlyWhenItsClassAndTheMomentAllowIt) {
  ASSERT_TRUE(loaded_ && home_);
  ASSERT_NE(game_.Host, nullptr);
  struct Case {
    const char* what;
    int32_t importance;
    int32_t window;
    bool processing;
    int32_t day;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"highlighted", 2, -1, false, 0, true},
      {"ordinary", 1, -1, false, 0, false},
      {"class 3", 3, -1, false, 0, false},
      {"under a game window", 2, 77, false, 0, false},
      {"day 0 of a processed turn", 2, -1, true, 0, false},
      {"day 1 of a processed turn", 2, -1, true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PostMessages(1, 191, c.importance);
    game_.Interface.Shown.clear();
    game_.CurrentMessageRow = -1;
    game_.ActiveWindow = c.window;
    game_.Host->Processing = c.processing;
    game_.Host->CurrentDay = c.day;
    game_.OpenMessage(0);
    EXPECT_EQ(game_.Interface.IsShown("stEvtWindow"), c.opens);
    EXPECT_EQ(game_.CurrentMessageRow, c.opens ? 0 : -1);
  }
  game_.ActiveWindow = -1;
  game_.Host->Processing = false;
}

// A click on a message jumps the view to its region: anywhere with the
// default bounds, else only to a point strictly inside the game's bounds.
TEST_F(PlayerSelectionTest, AMessageClickJumpsToItsRegionWithinTheBounds) {
  ASSERT_TRUE(loaded_ && home_);
  PostMessages(1, 191, 1);
  const int32_t x = Message(0)->GetMapX(), y = Message(0)->GetMapY();
  ASSERT_GE(x, 0);
  struct Case {
    const char* what;
    bool wholeMap;
    int32_t x1, y1, x2, y2;
    bool jumps;
  };
  const std::vector<Case> cases = {
      {"default bounds, point outside them", true, x + 1, y + 1, x + 100, y + 100, true},
      {"game bounds around the point", false, x - 1, y - 1, x + 1, y + 1, true},
      {"game bounds ending on the point", false, x - 100, y - 100, x, y + 100, false},
      {"game bounds starting on the point", false, x - 100, y, x + 100, y + 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WholeMap = c.wholeMap;
    game_.MapBoundX1 = c.x1;
    game_.MapBoundY1 = c.y1;
    game_.MapBoundX2 = c.x2;
    game_.MapBoundY2 = c.y2;
    game_.JumpX = game_.JumpY = -1;
    game_.LastClickedUID = -1;
    game_.CurrentMessageRow = -1;
    game_.SelectGameElt(TGameElt(9000, "{Message}"));
    EXPECT_EQ(game_.JumpX, c.jumps ? x : -1);
    EXPECT_EQ(game_.JumpY, c.jumps ? y : -1);
    EXPECT_EQ(game_.CurrentMessageRow, 0) << "the clicked message is the current one";
    EXPECT_EQ(game_.SelMessage, 0);
  }
}

}  // namespace
}  // namespace tolk::testing
