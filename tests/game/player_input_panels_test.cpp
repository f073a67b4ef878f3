// Tests of the panel clicks on the demo scenario: stack tabs and renaming, the sub-faction filter, the region jump,
// the economy list's columns, razing a structure and taking back a queued decision.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/local_strings.h"
#include "core/view_state.h"
#include "definitions/region_decisions.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/options_commands.h"
#include "game/player_input_fixture.h"
#include "game/game_sim.h"
#include "game/ui_elements.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// The places in the binding order of the tables these clicks read.
constexpr size_t ActivationTable = 6;
constexpr size_t Upgrade1Table = 7;
constexpr size_t Upgrade2Table = 8;
constexpr size_t SpecialOrders = 16;
constexpr int32_t Left = 0, Right = 1;
constexpr int32_t ShiftKey = 1, AltKey = 2, CtrlKey = 4;

class PlayerPanelsTest : public PlayerInputFixture {
 protected:
  PlayerPanelsTest() {
    if (!loaded_ || !ard_) return;
    game_.GameStarted = true;
    home_ = FirstLandStack();
    if (home_) region_ = home_->StartSubSpace;
  }
  ~PlayerPanelsTest() override { ledObjectives = -1; }

  int32_t Column(size_t table, int32_t slot) const { return game_.SysObjectUIDs[table][static_cast<size_t>(slot)]; }

  // A structure of the player's, completed or not started, made in the region from the first definition that may
  // stand beside others (no exclusive structure, which would make the player the region's structure holder).
  TStructure* NewStructure(int32_t region, bool completed) {
    const TStrucDef* chosen = nullptr;
    for (int32_t d = 0; d < StrucDefs->Count() && !chosen; ++d) {
      const TStrucDef* def = StrucDefs->Get(d);
      if (def && def->BuildCost.Days > 0 && !def->IsExclusive) chosen = def;
    }
    if (!chosen) return nullptr;
    TStructureStruc rec;
    InitStructureStruc(rec, chosen->UID, ard_->UID);
    TRegion* record = ard_->Regions->Fetch(region, true);
    auto made = TStructure::Create(&record->Structures, rec);
    made->RemainingCost = completed ? 0 : chosen->BuildCost.Days;
    TStructure* structure = made.get();
    if (record->Structures.Add(std::move(made)) < 0) return nullptr;
    structure->BindFaction();
    game_.RegionCmns->Update(region, RegionUpdateStructures);
    return structure;
  }

  // The economy mode on the region, the structure at list position 0 and its row 0.
  void ShowInEconomyList(int32_t region, const TStructure& structure) {
    game_.Interface.SwitchMode("stEconomy");
    game_.SelRegion = region;
    game_.EconomyListStructures.Clear();
    game_.EconomyListStructures.Add(structure.UID);
    game_.EconomyRowUIDs.Clear();
    game_.EconomyRowUIDs.Add(RowUID);
  }

  bool InSharedList(int32_t region, int32_t uid) const {
    const TRegionCmn* common = game_.RegionCmns->Fetch(region);
    return common && common->Structures.GetStrucByUID(uid, true) != nullptr;
  }

  static constexpr int32_t RowUID = 777001;
  TGroup* home_ = nullptr;
  int32_t region_ = -1;
  TGameDialogs dialogs_;
};

// A right click on a stack tab flips the tab of the stack clicked, the selected one or another of the player's;
// a foreign stack's tab and a click away from any tab image change nothing.
TEST_F(PlayerPanelsTest, ARightClickOnAStackTabFlipsItsTab) {
  ASSERT_TRUE(loaded_ && home_);
  TGroup* other = nullptr;
  for (TGroup* group : ard_->Groups())
    if (group != home_) other = group;
  ASSERT_NE(other, nullptr) << "Ardenia has a second stack";
  TGroup* foreign = nullptr;
  for (TGroup* group : game_.FindFactionByTag("VOL")->Groups()) foreign = group;
  ASSERT_NE(foreign, nullptr);
  game_.SetSelGroup(home_);
  game_.MouseButton = Right;
  struct Case {
    const char* image;
    TGroup* clicked;
    bool taken;
  };
  for (const Case& c : {Case{"GroupTab.png", home_, true}, Case{"GroupTab_ArmyOn.png", other, true},
                        Case{"GroupTab_Corps.png", foreign, false}, Case{"Army_Frame.png", home_, false}}) {
    SCOPED_TRACE(c.image);
    const bool before = c.clicked->IsTabbed();
    view_.HoverImage = c.image;
    EXPECT_EQ(game_.OnStackTabClick(c.clicked->UID, dialogs_), c.taken);
    EXPECT_EQ(c.clicked->IsTabbed(), c.taken ? !before : before);
  }
  // Without a selected stack a tab does nothing.
  game_.SetSelGroup(nullptr);
  view_.HoverImage = "GroupTab.png";
  const bool before = other->IsTabbed();
  EXPECT_FALSE(game_.OnStackTabClick(other->UID, dialogs_));
  EXPECT_EQ(other->IsTabbed(), before);
}

// Renaming opens on a left click with Alt alone over a tab of a stack that is no headquarters stack; the same
// click on an ROE button then leaves the rules of engagement as they were.
TEST_F(PlayerPanelsTest, AnAltClickOnAStackTabOpensTheRenaming) {
  ASSERT_TRUE(loaded_);
  TGroup* hq = nullptr;
  TGroup* plain = nullptr;
  for (TGroup* group : ard_->Groups()) (group->IsHQStack() ? hq : plain) = group;
  ASSERT_TRUE(hq && plain) << "Ardenia has a headquarters stack and a plain one";
  game_.SetSelGroup(hq);
  game_.MouseButton = Left;
  game_.KeyShift = AltKey;
  view_.HoverImage = "GroupTab.png";
  EXPECT_FALSE(game_.OpenStackRename(dialogs_)) << "a headquarters stack keeps its name";
  EXPECT_FALSE(dialogs_.StringEditOpen);
  home_ = plain;
  game_.SetSelGroup(home_);
  struct Case {
    int32_t button, keys;
    const char* image;
    bool opens;
  };
  for (const Case& c : {Case{Left, AltKey, "GroupTabOn.png", true}, Case{Left, AltKey | ShiftKey, "GroupTab.png", false},
                        Case{Left, AltKey | CtrlKey, "GroupTab.png", false}, Case{Left, 0, "GroupTab.png", false},
                        Case{Left, AltKey, "NothingBitmap.bmp", false}}) {
    SCOPED_TRACE(std::string(c.image) + " keys " + std::to_string(c.keys));
    dialogs_ = TGameDialogs();
    game_.MouseButton = c.button;
    game_.KeyShift = c.keys;
    view_.HoverImage = c.image;
    EXPECT_EQ(game_.OpenStackRename(dialogs_), c.opens);
    EXPECT_EQ(dialogs_.StringEditOpen, c.opens);
    if (c.opens) {
      EXPECT_EQ(dialogs_.StringEditKind, EditStackName);
      EXPECT_EQ(dialogs_.EditText, home_->GetName());
    }
  }
  // Through the tab itself, and the dialog's OK renames the stack.
  dialogs_ = TGameDialogs();
  game_.KeyShift = AltKey;
  view_.HoverImage = "GroupTab.png";
  ASSERT_TRUE(game_.OnStackTabClick(home_->UID, dialogs_));
  dialogs_.EditText = "Northern Watch";
  OnStringEditValidate(game_, dialogs_);
  EXPECT_EQ(home_->GetName(), "Northern Watch");
  EXPECT_FALSE(dialogs_.StringEditOpen);
}

TEST_F(PlayerPanelsTest, ASubFactionFilterButtonSetsTheFilterAndMarksItChanged) {
  ASSERT_TRUE(loaded_);
  ASSERT_FALSE(game_.Interface.SubFactionFilterChanged);
  game_.SetSubFactionFilter(5);
  EXPECT_EQ(game_.Interface.SubFactionFilter, 5);
  EXPECT_TRUE(game_.Interface.SubFactionFilterChanged);
}

// The region jump works from the ledger's objectives page and from the event window on a region-list message,
// for a UID below the number of regions; it closes both.
TEST_F(PlayerPanelsTest, TheRegionJumpGoesToTheRegionsCentre) {
  ASSERT_TRUE(loaded_ && region_ >= 0);
  const TRegionDef* target = RegionDefs->Get(region_);
  ledObjectives = 3;
  struct Case {
    bool ledgerOpen;
    int32_t page;
    int32_t uid;
    bool jumps;
  };
  const int32_t regions = RegionDefs->Count();
  for (const Case& c : {Case{true, 3, region_, true}, Case{true, 2, region_, false}, Case{false, 3, region_, false},
                        Case{true, 3, regions - 1, true}, Case{true, 3, regions, false}, Case{true, 3, -1, false}}) {
    SCOPED_TRACE("page " + std::to_string(c.page) + " uid " + std::to_string(c.uid));
    game_.JumpX = game_.JumpY = -1;
    game_.Interface.Ledger.Open = c.ledgerOpen;
    game_.Interface.Ledger.LedgerPage = c.page;
    EXPECT_EQ(game_.OnRegionJumpClick(c.uid), c.jumps);
    if (c.jumps) {
      const TRegionDef* def = RegionDefs->Get(c.uid);
      EXPECT_EQ(game_.JumpX, def->CenterX);
      EXPECT_EQ(game_.JumpY, def->CenterY);
      EXPECT_FALSE(game_.Interface.Ledger.Open);
    } else {
      EXPECT_EQ(game_.JumpX, -1);
      EXPECT_EQ(game_.Interface.Ledger.Open, c.ledgerOpen);
    }
  }
  // The event window, on a message of type 28 and of another type.
  game_.Interface.Ledger.Open = false;
  ASSERT_TRUE(ard_->Events);
  ard_->Events->AddTextEvent("strTest", region_, 1, "", "", "", "");
  const int32_t row = ard_->Events->Count() - 1;
  TGameEvent* message = ard_->Events->GetEvent(row);
  game_.SelMessage = row;
  for (const int32_t type : {28, 27}) {
    SCOPED_TRACE(type);
    message->EventType = type;
    game_.JumpX = -1;
    game_.Interface.Shown.insert("stEvtWindow");
    EXPECT_EQ(game_.OnRegionJumpClick(region_), type == 28);
    EXPECT_EQ(game_.JumpX, type == 28 ? target->CenterX : -1);
    EXPECT_EQ(game_.Interface.IsShown("stEvtWindow"), type != 28);
  }
}

// The release that pressed a special order waiting for a region click is not that click: the order stays waiting
// in the same frame.
TEST_F(PlayerPanelsTest, AnOrderWaitingForARegionIgnoresTheReleaseThatStartedIt) {
  ASSERT_TRUE(loaded_ && home_);
  game_.SetSelGroup(home_);
  game_.LeftReleased = true;
  game_.HoverRegion = region_;
  game_.OnSpecialOrderClick(game_.SysObjectUIDs[SpecialOrders][14]);
  EXPECT_EQ(game_.PendingOrderKind, 2);
  EXPECT_FALSE(game_.LeftReleased);
  game_.ExportRegionFirstClick();
  EXPECT_EQ(game_.PendingOrderRegion, -999);
}

// Slot 0 of the special orders adds and removes nothing; it settles the exclusive orders.
TEST_F(PlayerPanelsTest, TheFirstSpecialOrderSlotOnlySettlesTheExclusiveOrders) {
  ASSERT_TRUE(loaded_ && home_);
  game_.SetSelGroup(home_);
  home_->SetOrder(8, true, false);
  home_->SetOrder(7, true, false);
  game_.OnSpecialOrderClick(game_.SysObjectUIDs[SpecialOrders][0]);
  EXPECT_TRUE(home_->HasOrder(8));
  EXPECT_FALSE(home_->HasOrder(7)) << "ambush removes the forced march";
}

// The activation column switches a completed structure of the player's on and off; the other columns and a right
// click go on to the map, and a row only selects.
TEST_F(PlayerPanelsTest, TheActivationColumnSwitchesACompletedStructure) {
  ASSERT_TRUE(loaded_ && region_ >= 0);
  TStructure* structure = NewStructure(region_, true);
  ASSERT_NE(structure, nullptr);
  ASSERT_GT(structure->GetRegionEfficiency(), 0) << "the home region works for its owner";
  ShowInEconomyList(region_, *structure);
  structure->SetActive(true);
  const bool alwaysOn = StrucDefs->Get(structure->DefUID)->IsAlwaysActive();
  game_.MouseButton = Right;
  EXPECT_FALSE(game_.OnEconomyListClick(Column(ActivationTable, 0)));
  EXPECT_TRUE(structure->IsActive());
  game_.MouseButton = Left;
  EXPECT_TRUE(game_.OnEconomyListClick(Column(ActivationTable, 0)));
  EXPECT_EQ(game_.SelStructureUID, structure->UID);
  EXPECT_EQ(structure->IsActive(), alwaysOn);
  EXPECT_TRUE(game_.OnEconomyListClick(Column(ActivationTable, 0)));
  EXPECT_TRUE(structure->IsActive());
  // A row selects and lets the click go on; in the build sub-state it does not even select.
  game_.SelStructureUID = -1;
  EXPECT_FALSE(game_.OnEconomyListClick(RowUID));
  EXPECT_EQ(game_.SelStructureUID, structure->UID);
  game_.SelStructureUID = -1;
  game_.Interface.SubState = true;
  EXPECT_FALSE(game_.OnEconomyListClick(RowUID));
  EXPECT_EQ(game_.SelStructureUID, -1);
  // Outside the economy mode the list is not there.
  game_.Interface.SwitchMode("stMilitary");
  EXPECT_FALSE(game_.OnEconomyListClick(Column(ActivationTable, 0)));
  EXPECT_TRUE(structure->IsActive());
}

// A region whose production works for nobody cannot have a structure switched: the player is told why.
TEST_F(PlayerPanelsTest, TheActivationColumnRefusesInARegionThatWorksForNobody) {
  ASSERT_TRUE(loaded_ && region_ >= 0);
  TStructure* structure = NewStructure(region_, true);
  ASSERT_NE(structure, nullptr);
  ShowInEconomyList(region_, *structure);
  structure->SetActive(true);
  TRegionCmn* common = game_.RegionCmns->Fetch(region_);
  common->Owner = nullptr;
  common->LegitOwner = nullptr;
  ASSERT_EQ(structure->GetRegionEfficiency(), 0);
  game_.MouseButton = Left;
  EXPECT_TRUE(game_.OnEconomyListClick(Column(ActivationTable, 0)));
  EXPECT_TRUE(structure->IsActive());
  EXPECT_EQ(game_.CurrentStatusText(), Localize("strStrucNoReactivateStrike"));
}

// The list position is the slot less the panel's first row; a position beyond the list selects nothing.
TEST_F(PlayerPanelsTest, AColumnBeyondTheListChangesNothing) {
  ASSERT_TRUE(loaded_ && region_ >= 0);
  TStructure* structure = NewStructure(region_, true);
  ASSERT_NE(structure, nullptr);
  ShowInEconomyList(region_, *structure);
  game_.Interface.Panels["ECONWIN"].ScrollRow = 2;
  structure->SetActive(true);
  game_.MouseButton = Left;
  struct Case {
    int32_t slot;
    bool acts;
  };
  for (const Case c : {Case{2, true}, Case{1, false}, Case{3, false}}) {
    SCOPED_TRACE(c.slot);
    game_.SelStructureUID = -1;
    const bool before = structure->IsActive();
    EXPECT_TRUE(game_.OnEconomyListClick(Column(ActivationTable, c.slot)));
    EXPECT_EQ(game_.SelStructureUID, c.acts ? structure->UID : -1);
    EXPECT_EQ(structure->IsActive() != before, c.acts && !StrucDefs->Get(structure->DefUID)->IsAlwaysActive());
  }
}

// Another faction's structure in the list is selected but never switched or upgraded.
TEST_F(PlayerPanelsTest, TheColumnsLeaveAnotherFactionsStructureAlone) {
  ASSERT_TRUE(loaded_);
  TFaction* vol = game_.FindFactionByTag("VOL");
  TStructure* foreign = nullptr;
  int32_t region = -1;
  for (int32_t i = 0; i < vol->Regions->Count() && !foreign; ++i) {
    TRegion* record = vol->Regions->Get(i);
    for (int32_t s = 0; s < record->Structures.Count() && !foreign; ++s)
      if (record->Structures.Get(s)->IsCompleted()) {
        foreign = record->Structures.Get(s);
        region = record->UID;
      }
  }
  ASSERT_NE(foreign, nullptr) << "Volskia has a completed structure";
  ShowInEconomyList(region, *foreign);
  const int32_t active = foreign->Active, upgrade = foreign->UpgradeOrder;
  game_.MouseButton = Left;
  for (const size_t table : {ActivationTable, Upgrade1Table, Upgrade2Table}) {
    SCOPED_TRACE(table);
    EXPECT_TRUE(game_.OnEconomyListClick(Column(table, 0)));
    EXPECT_EQ(game_.SelStructureUID, foreign->UID);
    EXPECT_EQ(foreign->Active, active);
    EXPECT_EQ(foreign->UpgradeOrder, upgrade);
  }
}

// An upgrade is requested when the overall balance covers its cost, to the unit; one short, the player is told
// he cannot pay; a second click takes a request back.
TEST_F(PlayerPanelsTest, AnUpgradeIsRequestedOnlyWhenTheBalanceCoversIt) {
  ASSERT_TRUE(loaded_ && region_ >= 0);
  TStructure* structure = NewStructure(region_, true);
  ASSERT_NE(structure, nullptr);
  // The demo's structures do not upgrade: this one upgrades to another definition for the test.
  TStrucDef* def = StrucDefs->Get(structure->DefUID);
  const int32_t savedUpgrade = def->UpgradeTo1;
  for (int32_t d = 0; d < StrucDefs->Count() && def->UpgradeTo1 == -1; ++d)
    if (d != def->UID && StrucDefs->Get(d)->Kind == def->Kind) def->UpgradeTo1 = d;
  ASSERT_NE(def->UpgradeTo1, -1);
  ShowInEconomyList(region_, *structure);
  TDoubleList cost;
  ard_->GetUpgradeCost1(structure->DefUID, cost);
  int32_t asset = -1, amount = 0;
  for (int32_t i = 0; i < cost.Count() && asset < 0; ++i)
    if (cost.Values().Get(i) > 0) {
      asset = cost.Keys().Get(i);
      amount = cost.Values().Get(i);
    }
  ASSERT_GE(asset, 0) << "the upgrade costs something";
  // Everything but that asset is plentiful.
  for (int32_t i = 0; i < cost.Count(); ++i) ard_->SetResource(cost.Keys().Get(i), 1000000);
  ard_->UpdateOverallBalance();
  const int32_t ordered = ard_->GetResource(asset) - ard_->GetOverallBalanceValue(asset);
  game_.MouseButton = Left;
  struct Case {
    int32_t spare;
    int32_t request;
  };
  for (const Case c : {Case{0, 1}, Case{-1, 0}}) {
    SCOPED_TRACE(c.spare);
    structure->UpgradeOrder = 0;
    game_.StatusText.clear();
    ard_->SetResource(asset, amount + ordered + c.spare);
    ard_->UpdateOverallBalance();
    EXPECT_TRUE(game_.OnEconomyListClick(Column(Upgrade1Table, 0)));
    EXPECT_EQ(structure->UpgradeOrder, c.request);
    EXPECT_EQ(game_.CurrentStatusText(), c.request ? "" : "You can't pay for this structure upgrade.");
  }
  ard_->SetResource(asset, amount + ordered);
  ard_->UpdateOverallBalance();
  ASSERT_TRUE(game_.OnEconomyListClick(Column(Upgrade1Table, 0)));
  ASSERT_EQ(structure->UpgradeOrder, 1);
  EXPECT_EQ(ard_->GetOverallBalanceValue(asset), 0) << "the request is paid from the balance";
  EXPECT_TRUE(game_.OnEconomyListClick(Column(Upgrade2Table, 0)));
  EXPECT_EQ(structure->UpgradeOrder, 0) << "any column takes a request back";
  EXPECT_EQ(ard_->GetOverallBalanceValue(asset), amount);
  def->UpgradeTo1 = savedUpgrade;
}

// A column whose upgrade the structure's definition lacks orders nothing.
TEST_F(PlayerPanelsTest, AnUpgradeTheDefinitionLacksIsNeverRequested) {
  ASSERT_TRUE(loaded_ && region_ >= 0);
  TStructure* structure = NewStructure(region_, true);
  ASSERT_NE(structure, nullptr);
  ShowInEconomyList(region_, *structure);
  game_.MouseButton = Left;
  for (const size_t table : {Upgrade1Table, Upgrade2Table}) {
    SCOPED_TRACE(table);
    const bool lacks = (table == Upgrade1Table ? structure->GetUpgradeTo1() : structure->GetUpgradeTo2()) == -1;
    if (!lacks) continue;
    EXPECT_TRUE(game_.OnEconomyListClick(Column(table, 0)));
    EXPECT_EQ(structure->UpgradeOrder, 0);
  }
}

// Razing: a structure not started yet is taken away at once (from the shared region state too), any other has
// its raze request flipped; at the definition's no-raze level nothing happens.
TEST_F(PlayerPanelsTest, RazingCancelsAFreshStructureAndFlipsTheRequestOfOthers) {
  ASSERT_TRUE(loaded_ && region_ >= 0);
  TStructure* fresh = NewStructure(region_, false);
  TStructure* built = NewStructure(region_, true);
  ASSERT_TRUE(fresh && built);
  TStrucDef* def = StrucDefs->Get(built->DefUID);
  const int32_t savedLevel = def->NoRazeLevel;
  game_.SelRegion = region_;
  struct Case {
    int32_t noRazeLevel;
    std::vector<int32_t> requests;  // after each of two toggles
  };
  for (const Case& c : {Case{built->Level + 1, {1, 0}}, Case{built->Level, {0, 0}}}) {
    SCOPED_TRACE(c.noRazeLevel);
    def->NoRazeLevel = c.noRazeLevel;
    for (const int32_t request : c.requests) {
      game_.SelStructureUID = built->UID;
      game_.ToggleStructureRaze();
      EXPECT_EQ(built->DestroyOrder, request);
    }
  }
  def->NoRazeLevel = fresh->Level + 1;
  const int32_t uid = fresh->UID;
  ASSERT_TRUE(InSharedList(region_, uid));
  game_.SelStructureUID = uid;
  game_.ToggleStructureRaze();
  EXPECT_EQ(ard_->Regions->Fetch(region_, false)->Structures.GetStrucByUID(uid, true), nullptr);
  EXPECT_FALSE(InSharedList(region_, uid));
  EXPECT_EQ(game_.SelStructureUID, -1);
  def->NoRazeLevel = savedLevel;
}

// The activation column cancels a structure not started yet.
TEST_F(PlayerPanelsTest, TheActivationColumnCancelsAStructureNotStarted) {
  ASSERT_TRUE(loaded_ && region_ >= 0);
  TStructure* fresh = NewStructure(region_, false);
  ASSERT_NE(fresh, nullptr);
  TStrucDef* def = StrucDefs->Get(fresh->DefUID);
  const int32_t savedLevel = def->NoRazeLevel;
  def->NoRazeLevel = fresh->Level + 1;
  const int32_t uid = fresh->UID;
  ShowInEconomyList(region_, *fresh);
  game_.MouseButton = Left;
  EXPECT_TRUE(game_.OnEconomyListClick(Column(ActivationTable, 0)));
  EXPECT_FALSE(InSharedList(region_, uid));
  EXPECT_EQ(game_.SelStructureUID, -1);
  def->NoRazeLevel = savedLevel;
}

// In a region held by an enemy, a structure already started is razed only in the player's legitimate regions; a
// structure not started is always cancelled.
TEST_F(PlayerPanelsTest, RazingInAnEnemysRegionNeedsALegitimateRegion) {
  ASSERT_TRUE(loaded_);
  TFaction* vol = game_.FindFactionByTag("VOL");
  ASSERT_TRUE(ard_->IsAtWarWith(vol));
  int32_t region = -1;
  for (int32_t r = 0; r < RegionDefs->Count() && region < 0; ++r)
    if (RegionDefs->IsLandRegion(r) && game_.RegionCmns->GetMaxControlFaction(r, nullptr) == vol &&
        !game_.RegionCmns->Fetch(r)->Structures.GetExclusiveStruc())
      region = r;
  ASSERT_GE(region, 0) << "Volskia holds a region without an exclusive structure";
  TStructure* built = NewStructure(region, true);
  ASSERT_NE(built, nullptr);
  ASSERT_EQ(game_.RegionCmns->GetMaxControlFaction(region, nullptr), vol);
  TStrucDef* def = StrucDefs->Get(built->DefUID);
  const int32_t savedLevel = def->NoRazeLevel;
  def->NoRazeLevel = built->Level + 1;
  game_.SelRegion = region;
  ard_->LegitRegions.RemoveValue(region);
  game_.SelStructureUID = built->UID;
  game_.ToggleStructureRaze();
  EXPECT_EQ(built->DestroyOrder, 0) << "not one of Ardenia's own regions";
  ard_->LegitRegions.Add(region);
  game_.ToggleStructureRaze();
  EXPECT_EQ(built->DestroyOrder, 1);
  ard_->LegitRegions.RemoveValue(region);
  TStructure* fresh = NewStructure(region, false);
  ASSERT_NE(fresh, nullptr);
  const int32_t uid = fresh->UID;
  game_.SelStructureUID = uid;
  game_.ToggleStructureRaze();
  EXPECT_FALSE(InSharedList(region, uid));
  def->NoRazeLevel = savedLevel;
}

class QueuedDecisionTest : public PlayerPanelsTest {
 protected:
  QueuedDecisionTest() {
    if (!loaded_ || !ard_) return;
    for (int32_t d = 0; d < game_.RgnDecisionDefs->Count() && decision_ < 0; ++d)
      for (int32_t r = 0; r < RegionDefs->Count() && decision_ < 0; ++r)
        if (ard_->IsRgnDecisionActValid(r, d, game_.CurrentTurn, true) == 0) {
          decision_ = d;
          region_ = r;
        }
    game_.RegionIndicatorRowUIDs.Clear();
    game_.RegionIndicatorRowUIDs.Add(LineUID);
  }
  static constexpr int32_t LineUID = 778001;
  int32_t decision_ = -1;
};

// A right click on an indicator line takes the decision back when it was queued this turn, or earlier when its
// definition allows; otherwise the player is told and the decision stays.
TEST_F(QueuedDecisionTest, ARightClickOnAnIndicatorLineTakesTheDecisionBack) {
  ASSERT_TRUE(loaded_ && decision_ >= 0);
  TRgnDecisionDef* def = game_.RgnDecisionDefs->Get(decision_);
  const bool savedAbort = def->CanAbortPostRequest;
  const std::vector<std::string> names = {def->Name, RegionDefs->Get(region_)->Name};
  struct Case {
    int32_t queuedTurnsAgo;
    bool canAbort;
    bool removed;
  };
  for (const Case c : {Case{0, false, true}, Case{1, false, false}, Case{1, true, true}}) {
    SCOPED_TRACE(std::to_string(c.queuedTurnsAgo) + (c.canAbort ? " may abort" : " may not abort"));
    def->CanAbortPostRequest = c.canAbort;
    ard_->RemRgnDecisionAct(region_, decision_);
    ASSERT_TRUE(ard_->AddRgnDecisionAct(region_, decision_, game_.CurrentTurn - c.queuedTurnsAgo));
    game_.HoverRegion = region_;
    game_.MouseButton = Right;
    EXPECT_TRUE(game_.RemoveQueuedDecision(LineUID));
    EXPECT_EQ(ard_->FindRgnDecisionAct(region_, decision_) < 0, c.removed);
    EXPECT_EQ(game_.CurrentStatusText(),
              FormatLocal(Localize(c.removed ? "rgd_Msg_DecisionRemoved" : "rgd_Msg_DecisionCantRemove"), names));
  }
  def->CanAbortPostRequest = savedAbort;
}

// Only a right click on an indicator line of the region under the mouse, with a decision queued there, counts.
TEST_F(QueuedDecisionTest, OtherClicksLeaveTheQueuedDecision) {
  ASSERT_TRUE(loaded_ && decision_ >= 0);
  ASSERT_TRUE(ard_->AddRgnDecisionAct(region_, decision_, game_.CurrentTurn));
  struct Case {
    const char* what;
    int32_t button, hover, uid;
  };
  for (const Case& c : {Case{"left click", Left, region_, LineUID}, Case{"no region", Right, -1, LineUID},
                        Case{"not a line", Right, region_, LineUID + 1}}) {
    SCOPED_TRACE(c.what);
    game_.MouseButton = c.button;
    game_.HoverRegion = c.hover;
    EXPECT_FALSE(game_.RemoveQueuedDecision(c.uid));
    EXPECT_GE(ard_->FindRgnDecisionAct(region_, decision_), 0);
  }
  // The second line of a region with one decision queued.
  game_.RegionIndicatorRowUIDs.Add(LineUID + 1);
  game_.MouseButton = Right;
  game_.HoverRegion = region_;
  EXPECT_FALSE(game_.RemoveQueuedDecision(LineUID + 1));
  EXPECT_GE(ard_->FindRgnDecisionAct(region_, decision_), 0);
}

// The click dispatch routes a right click on an indicator line to the decision's removal, and a
// sub-faction filter button to the filter.
TEST_F(QueuedDecisionTest, TheClickDispatchReachesTheLineAndTheSubFactionFilter) {
  ASSERT_TRUE(loaded_ && decision_ >= 0);
  ASSERT_TRUE(ard_->AddRgnDecisionAct(region_, decision_, game_.CurrentTurn));
  game_.HoverRegion = region_;
  game_.MouseButton = Right;
  game_.DispatchEvent(LineUID);
  EXPECT_LT(ard_->FindRgnDecisionAct(region_, decision_), 0);

  ASSERT_GT(game_.SysObjectUIDs[3].size(), 2u);
  game_.MouseButton = Left;
  game_.DispatchEvent(game_.SysObjectUIDs[3][2]);
  EXPECT_EQ(game_.Interface.SubFactionFilter, 2);
  EXPECT_TRUE(game_.Interface.SubFactionFilterChanged);
}

}  // namespace
}  // namespace tolk::testing
