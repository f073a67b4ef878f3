// Tests of the panel clicks and region-click orders on the demo scenario: special orders, overlays, the minimap, redeployment and combining.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/code_texts.h"
#include "core/file_parser.h"
#include "core/int_lists.h"
#include "core/local_strings.h"
#include "core/view_state.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/forces_constants.h"
#include "forces/models.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/player_input_fixture.h"
#include "game/game_sim.h"
#include "game/ui_elements.h"
#include "map/region.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

constexpr size_t OrdersSpecialTable = 16;

class PlayerOrdersTest : public PlayerInputFixture {
 protected:
  PlayerOrdersTest() {
    if (!loaded_ || !ard_) return;
    game_.GameStarted = true;
    home_ = FirstLandStack();
    if (!home_) return;
    region_ = home_->StartSubSpace;
    for (int32_t i = 0; i < home_->Count(); ++i) {
      TUnit* unit = home_->GetUnit(i);
      if (unit->HasLeader() && leaderDef_ < 0) leaderDef_ = unit->UnitType;
      if (!unit->HasLeader() && troopDef_ < 0) troopDef_ = unit->UnitType;
    }
    // Another land region of the player's, away from the home region.
    for (int32_t r = 0; r < RegionDefs->Count() && far_ < 0; ++r)
      if (r != region_ && RegionDefs->IsLandRegion(r) && ard_->IsRegionKnown(r) &&
          ard_->Regions->Fetch(r, true)->Control >= 25)
        far_ = r;
  }
  ~PlayerOrdersTest() override {
    LimitMapScn = false;
    rulStratRedeploy = 1;
  }

  TGroup* NewStack(const std::vector<int32_t>& defs, const std::string& name = "Test") {
    TGroup* group = ard_->CreateGroup(ard_->Regions->Fetch(region_, true), -2, 1, false, 0, 0, name);
    for (int32_t def : defs) group->CreateUnit(def, -2, 2, name + " unit")->CreateSubUnitsFromDef(-1, -1, -1, 0);
    return group;
  }
  // The special-order button: slots 1 to 34 add the order, 35 to 68 remove order slot - 34.
  int32_t OrderButton(int32_t slot) const { return game_.SysObjectUIDs[OrdersSpecialTable][static_cast<size_t>(slot)]; }

  TGroup* home_ = nullptr;
  int32_t region_ = -1, far_ = -1;
  int32_t leaderDef_ = -1, troopDef_ = -1;
};

// A locked stack accepts shore bombardment (order 12) and ignores every other
// order; an unlocked one takes them.
TEST_F(PlayerOrdersTest, ALockedStackAcceptsOnlyShoreBombardment) {
  ASSERT_TRUE(loaded_ && home_ && troopDef_ >= 0);
  struct Case {
    bool locked;
    int32_t order;
    bool added;
  };
  for (const Case c : {Case{true, 12, true}, Case{true, 8, false}, Case{true, 2, false}, Case{false, 8, true},
                       Case{false, 2, true}}) {
    SCOPED_TRACE(std::string(c.locked ? "locked, order " : "free, order ") + std::to_string(c.order));
    TGroup* stack = NewStack({troopDef_});
    if (c.locked) stack->GetUnit(0)->LockTurns = 3;
    ASSERT_EQ(stack->IsLocked(false, 0), c.locked);
    game_.SetSelGroup(stack);
    game_.DispatchEvent(OrderButton(c.order));
    EXPECT_EQ(stack->HasOrder(c.order), c.added);
  }
}

// Ambush and forced march exclude each other: ambush removes a forced march,
// and a forced march chosen under ambush is taken away again at once.
TEST_F(PlayerOrdersTest, AmbushAndForcedMarchExcludeEachOther) {
  ASSERT_TRUE(loaded_ && home_ && troopDef_ >= 0);
  TGroup* stack = NewStack({troopDef_});
  game_.SetSelGroup(stack);
  game_.OnSpecialOrderClick(OrderButton(7));
  EXPECT_TRUE(stack->HasOrder(7));
  game_.OnSpecialOrderClick(OrderButton(8));
  EXPECT_TRUE(stack->HasOrder(8));
  EXPECT_FALSE(stack->HasOrder(7)) << "ambush removed the forced march";
  game_.OnSpecialOrderClick(OrderButton(7));
  EXPECT_FALSE(stack->HasOrder(7)) << "the forced march leaves no trace";
  EXPECT_TRUE(stack->HasOrder(8));
  // Removing the ambush (slot 34 + 8) lets a forced march stand, which then removes entrenching.
  game_.OnSpecialOrderClick(OrderButton(2));
  game_.OnSpecialOrderClick(OrderButton(34 + 8));
  game_.OnSpecialOrderClick(OrderButton(7));
  EXPECT_TRUE(stack->HasOrder(7));
  EXPECT_FALSE(stack->HasOrder(2));
}

// Posture buttons: slot 0 attacks with an assault order, the others drop it.
TEST_F(PlayerOrdersTest, PostureButtonsSetThePostureAndTheAssaultOrder) {
  ASSERT_TRUE(loaded_ && home_ && troopDef_ >= 0);
  TGroup* stack = NewStack({troopDef_});
  game_.SetSelGroup(stack);
  ASSERT_TRUE(stack->IsActivated()) << "the demo's fresh stacks are activated";
  struct Case {
    int32_t slot;
    int32_t posture;
    bool assault;
  };
  for (const Case c : {Case{0, 0, true}, Case{1, 0, false}, Case{2, 1, false}, Case{3, 2, false}}) {
    SCOPED_TRACE("slot " + std::to_string(c.slot));
    game_.DispatchEvent(game_.SysObjectUIDs[9][static_cast<size_t>(c.slot)]);
    EXPECT_EQ(stack->Posture, c.posture);
    EXPECT_EQ(stack->HasOrder(6), c.assault);
  }
}

// The same overlay clicked twice turns off; the loyalty overlay needs the
// loyalty rule; a number beyond the overlays does nothing.
TEST_F(PlayerOrdersTest, TheSameOverlayTwiceTurnsItOff) {
  ASSERT_TRUE(loaded_);
  struct Case {
    const char* action;
    int32_t overlay;
    const char* text;
  };
  game_.LoyaltyRule = false;
  const std::vector<Case> cases = {{"ToFilter2", 2, "strSupplyLevel"}, {"ToFilter2", 0, "strNoOverlay"},
                                   {"ToFilter3", 3, "strVPOverlay"},   {"ToFilter6", 6, "strGrdRegionsOverlay"},
                                   {"ToFilter4", 0, "strNoOverlay"},   {"ToFilter7", 0, "strNoOverlay"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    game_.SetOverlay(c.action);
    EXPECT_EQ(game_.Interface.Overlay, c.overlay);
    EXPECT_EQ(game_.CurrentStatusText(), Localize(c.text));
  }
  game_.LoyaltyRule = true;
  game_.SetOverlay("ToFilter4");
  EXPECT_EQ(game_.Interface.Overlay, 4);
}

// A minimap click beyond the map bounds jumps to the nearest point inside
// them and says so, unless LimitMapScn is set.
TEST_F(PlayerOrdersTest, AMinimapClickOutsideTheMapIsBroughtInside) {
  ASSERT_TRUE(loaded_);
  TPanelState& minimap = game_.Interface.Panels["MINIMAP"];
  minimap.Visible = true;
  minimap.Left = 10;
  minimap.Top = 20;
  minimap.Width = 100;
  minimap.Height = 100;
  game_.MapBoundX1 = 100;
  game_.MapBoundY1 = 200;
  game_.MapBoundX2 = 5000;
  game_.MapBoundY2 = 4000;
  struct Case {
    int32_t mouseX, mouseY;
    bool limit;
    int32_t jumpX, jumpY;
    bool told;
  };
  // 9621 x 50 / 100 = 4810.5 rounds to even: 4810; 6820 x 40 / 100 = 2728.
  const std::vector<Case> cases = {{60, 60, false, 4810, 2728, false}, {110, 120, false, 5000, 4000, true},
                                   {10, 20, false, 100, 200, true},    {110, 120, true, 9621, 6820, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mouseX) + "," + std::to_string(c.mouseY));
    LimitMapScn = c.limit;
    game_.StatusText.clear();
    view_.MouseX = c.mouseX;
    view_.MouseY = c.mouseY;
    game_.OnMiniMapClick();
    EXPECT_EQ(game_.JumpX, c.jumpX);
    EXPECT_EQ(game_.JumpY, c.jumpY);
    EXPECT_EQ(game_.CurrentStatusText(), c.told ? Localize("strMapJumpBounded") : "");
  }
  game_.JumpX = game_.JumpY = -1;
  view_.MouseX = 111;  // one beyond the minimap
  game_.OnMiniMapClick();
  EXPECT_EQ(game_.JumpX, -1);
}

// A per-unit redeployment needs a control of 25 in the chosen region: at 24
// it is refused and the unit stays; at 25 the unit leaves in a stack of its
// own, or the stack itself moves when the unit is alone in it.
TEST_F(PlayerOrdersTest, ARedeploymentNeedsControlOf25) {
  ASSERT_TRUE(loaded_ && home_ && troopDef_ >= 0 && far_ >= 0);
  TRegion* target = ard_->Regions->Fetch(far_, true);
  struct Case {
    int32_t control;
    int32_t units;
    bool moved;
  };
  for (const Case c : {Case{24, 2, false}, Case{25, 2, true}, Case{25, 1, true}}) {
    SCOPED_TRACE("control " + std::to_string(c.control) + ", units " + std::to_string(c.units));
    target->Control = c.control;
    TGroup* stack = NewStack(std::vector<int32_t>(static_cast<size_t>(c.units), troopDef_));
    TUnit* unit = stack->GetUnit(c.units - 1);
    const int32_t made = ard_->StratRedeploysMade;
    game_.SetSelGroup(stack);
    game_.SelectSingleUnit(unit);
    game_.StartRegionClickOrder(1);
    game_.HoverRegion = far_;
    game_.LeftReleased = true;
    game_.ExportRegionFirstClick();
    EXPECT_EQ(game_.PendingOrderKind, 0);
    EXPECT_EQ(game_.PendingOrderRegion, -1);
    TGroup* now = unit->GetParentGroup();
    ASSERT_NE(now, nullptr);
    if (c.moved) {
      EXPECT_EQ(now->StartSubSpace, far_);
      EXPECT_EQ(unit->RedeployFrom, region_);
      EXPECT_EQ(ard_->StratRedeploysMade, made + 1);
      EXPECT_EQ(now == stack, c.units == 1) << "the only unit moves its stack";
      EXPECT_EQ(game_.GetSelGroup(), now);
    } else {
      EXPECT_EQ(now, stack);
      EXPECT_EQ(now->StartSubSpace, region_);
      EXPECT_EQ(unit->RedeployFrom, -1);
      EXPECT_EQ(game_.CurrentStatusText(), Localize("strIllegalRegionChoosen"));
    }
  }
}

// Without a left release the waiting order keeps waiting.
TEST_F(PlayerOrdersTest, AWaitingOrderWaitsForTheClick) {
  ASSERT_TRUE(loaded_ && home_);
  game_.SetSelGroup(home_);
  game_.StartRegionClickOrder(1);
  game_.HoverRegion = far_;
  game_.ExportRegionFirstClick();
  EXPECT_EQ(game_.PendingOrderRegion, -999);
  EXPECT_EQ(game_.PendingOrderKind, 1);
  game_.SetSelGroup(nullptr);
  EXPECT_EQ(game_.PendingOrderKind, 0) << "another selection cancels it";
}

// Two selected units where the second has a leader and the first lacks the
// sub-headquarters family: the second is put first and receives.
TEST_F(PlayerOrdersTest, CombiningPutsTheLeaderFirst) {
  ASSERT_TRUE(loaded_ && home_);
  ASSERT_TRUE(leaderDef_ >= 0 && troopDef_ >= 0) << "the demo's first stack has a leader and troops";
  TGroup* stack = NewStack({troopDef_, leaderDef_});
  TUnit* troops = stack->GetUnit(0);
  TUnit* leader = stack->GetUnit(1);
  ASSERT_FALSE(troops->HasSubHQFamily());
  ASSERT_TRUE(leader->HasLeader());
  // The leader's unit is made a formed command, as order 30 does, so that it may receive.
  game_.SetSelGroup(stack);
  game_.SelectSingleUnit(leader);
  game_.OnSpecialOrderClick(OrderButton(30));
  ASSERT_EQ(leader->FormedLevel, 3);
  game_.SelectSingleUnit(troops);
  game_.OnMultiSelect(leader->UID);
  ASSERT_EQ(game_.GetSelUnitCount(), 2);
  ASSERT_TRUE(game_.CanCombineSelUnits());
  const int32_t leaderUID = leader->UID;
  game_.CombineSelUnits();
  ASSERT_EQ(stack->Count(), 1);
  EXPECT_EQ(stack->GetUnit(0)->UID, leaderUID);
  EXPECT_EQ(stack->GetUnit(0)->GetCombiCount(), 1) << "a command keeps the record of the unit it took in";
  EXPECT_EQ(game_.GetSelUnitCount(), 1);
  EXPECT_EQ(game_.SelUnitUID, leaderUID);
  game_.SelectSingleUnit(stack->GetUnit(0));
  EXPECT_FALSE(game_.CanCombineSelUnits()) << "one unit cannot combine";
}

// The combine button's tooltip: one unit asks for another; a selection with a
// unit that can receive tells what that unit takes, family by family; a
// selection without one lists every unit and ends with the generic refusal.
TEST_F(PlayerOrdersTest, TheCombineHintTellsWhatTheSelectionCanForm) {
  ASSERT_TRUE(loaded_ && home_);
  ASSERT_TRUE(leaderDef_ >= 0 && troopDef_ >= 0);
  const std::vector<std::pair<const char*, const char*>> texts = {
      {"strCombOnlyOneSelected", "Select two units"},  {"strCombSelectionHasHQ", "A command is selected"},
      {"strCombMaxAllowed", "at most \xA4 elements in \xA4 units"}, {"strCombNbInCuSelect", "\xA4 elements selected"},
      {"strCombHQCanReceiveTitle", "\xA4 takes:"},       {"strCombMustHave", "must have \xA4 \xA4"},
      {"strCombOptionally", "may have \xA4 \xA4"},      {"strCombMandatory", "needs \xA4 \xA4"},
      {"strCombCantGeneric", "These units cannot combine"}};
  for (const auto& [key, text] : texts) TFileParser::AddParseVar(key, text);
  // Troops of a definition that lists the families it is formed of.
  int32_t familyDef = -1;
  for (int32_t d = 0; d < UnitDefs->Count() && familyDef < 0; ++d)
    if (const TUnitDef* def = UnitDefs->Get(d))
      if (def->FamilyTypes.Count() > 0 && def->GetKind() == 0) familyDef = d;
  ASSERT_GE(familyDef, 0) << "the demo has a definition with a family list";
  TGroup* stack = NewStack({familyDef, leaderDef_});
  TUnit* troops = stack->GetUnit(0);
  TUnit* leader = stack->GetUnit(1);
  troops->Name = "Grenadiers";
  leader->Name = "General";
  const std::string elements = std::to_string(troops->Count() + leader->Count());
  game_.SetSelGroup(stack);
  game_.SelectSingleUnit(troops);
  std::string hint;
  game_.GetCombineHint(hint);
  EXPECT_EQ(hint, "Select two units");

  // Neither can receive yet.
  ASSERT_FALSE(troops->IsCombiCapable());
  ASSERT_FALSE(leader->IsCombiCapable());
  game_.OnMultiSelect(leader->UID);
  game_.GetCombineHint(hint);
  auto lines = [](const TUnit& unit, const char* subHQ) {
    std::string text;
    const TUnitDef* def = unit.GetUnitDef();
    for (int32_t i = 0; def && i < def->FamilyTypes.Count(); ++i) {
      const int32_t family = def->FamilyTypes.Keys().Get(i);
      text += std::string("\xA7") + (family == FamilySubordinateHQ ? subHQ : "may have") + " " +
              std::to_string(def->FamilyTypes.Values().Get(i)) + " " + UnitFamilyText(family);
    }
    return text;
  };
  ASSERT_NE(lines(*troops, "needs"), "");
  EXPECT_EQ(hint, elements + " elements selected\xA7\xA7" + troops->Name + " takes:" + lines(*troops, "needs") +
                      "\xA7\xA7" + leader->Name + " takes:" + lines(*leader, "needs") +
                      "\xA7\xA7These units cannot combine");

  // The leader's unit made a formed command receives.
  game_.SelectSingleUnit(leader);
  game_.OnSpecialOrderClick(OrderButton(30));
  ASSERT_TRUE(leader->IsCombiCapable());
  game_.SelectSingleUnit(troops);
  game_.OnMultiSelect(leader->UID);
  game_.GetCombineHint(hint);
  EXPECT_EQ(hint, "A command is selected\xA7" "at most 33 elements in " + std::to_string(ldrMaxNbCombiUnits) +
                      " units\xA7" + elements + " elements selected\xA7\xA7" + leader->Name + " takes:" +
                      lines(*leader, "must have"));
}

}  // namespace
}  // namespace tolk::testing

namespace tolk::testing {
namespace {

// A distant unload: the fleet's troops are split off; a coastal region next to
// the fleet links the landed stack to the fleet at once, a distant coast
// keeps the troops aboard with the order, and a region that is no coast
// undoes the split and drops the order.
TEST_F(PlayerOrdersTest, ADistantUnloadNextToTheFleetLinksTheLandedStack) {
  ASSERT_TRUE(loaded_ && home_ && troopDef_ >= 0);
  int32_t shipDef = -1;
  for (int32_t d = 0; d < UnitDefs->Count() && shipDef < 0; ++d) {
    const TUnitDef* def = UnitDefs->Get(d);
    const TModel* model = def && def->ModelTypes.Count() > 0 ? Models->Get(def->ModelTypes.Keys().Get(0)) : nullptr;
    if (model && model->Kind == NavalKind && !model->IsLeader()) shipDef = d;
  }
  ASSERT_GE(shipDef, 0) << "the demo has ships";
  // A water region next to a known coastal land region, and a known coast further off.
  int32_t sea = -1, nearCoast = -1, farCoast = -1;
  for (int32_t r = 0; r < RegionDefs->Count() && sea < 0; ++r) {
    if (!RegionDefs->IsWaterRegion(r)) continue;
    TIntList coast;
    RegionDefs->GetAdjLandRegionsList(r, coast, true);
    for (int32_t i = 0; i < coast.Count() && sea < 0; ++i)
      if (ard_->IsRegionKnown(coast.Get(i)) && RegionDefs->IsCoastalRegion(coast.Get(i))) {
        sea = r;
        nearCoast = coast.Get(i);
      }
    for (int32_t c = 0; c < RegionDefs->Count() && sea >= 0 && farCoast < 0; ++c)
      if (coast.IndexOf(c) < 0 && RegionDefs->IsLandRegion(c) && RegionDefs->IsCoastalRegion(c) &&
          ard_->IsRegionKnown(c))
        farCoast = c;
  }
  ASSERT_TRUE(sea >= 0 && farCoast >= 0);
  int32_t inland = -1;
  for (int32_t r = 0; r < RegionDefs->Count() && inland < 0; ++r)
    if (RegionDefs->IsLandRegion(r) && !RegionDefs->IsCoastalRegion(r) && ard_->IsRegionKnown(r)) inland = r;
  ASSERT_GE(inland, 0) << "the demo has an inland region";

  struct Case {
    int32_t region;
    bool linked;       // the landed stack stays, linked to the fleet
    bool keepsOrder;   // the fleet keeps order 14
    const char* text;
  };
  const std::vector<Case> cases = {{nearCoast, true, false, "strDistUnloadRegionChoosen"},
                                   {farCoast, false, true, "strDistUnloadRegionChoosen"},
                                   {inland, false, false, "strIllegalRegionChoosen"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("region " + std::to_string(c.region));
    TGroup* fleet = ard_->CreateGroup(ard_->Regions->Fetch(sea, true), -2, 1, false, 0, NavalKind, "Fleet");
    fleet->CreateUnit(shipDef, -2, 2, "Ship")->CreateSubUnitsFromDef(-1, -1, -1, 0);
    fleet->CreateUnit(troopDef_, -2, 2, "Troops")->CreateSubUnitsFromDef(-1, -1, -1, 0);
    const int32_t stacks = ard_->GroupCount();
    game_.SetSelGroup(fleet);
    fleet->SetOrder(14, true, false);
    game_.StartRegionClickOrder(2);
    game_.HoverRegion = c.region;
    game_.LeftReleased = true;
    game_.ExportRegionFirstClick();
    EXPECT_EQ(game_.PendingOrderKind, 0);
    EXPECT_EQ(fleet->HasOrder(14), c.keepsOrder);
    const std::string text = Localize(c.text);
    EXPECT_EQ(game_.CurrentStatusText().substr(0, text.find('\xA4')), text.substr(0, text.find('\xA4')));
    if (c.linked) {
      ASSERT_EQ(ard_->GroupCount(), stacks + 1);
      TGroup* landed = fleet->GetLinkGroup();
      ASSERT_NE(landed, nullptr);
      EXPECT_EQ(landed->EndSubSpace, c.region);
      EXPECT_EQ(fleet->Count(), 1);
      EXPECT_EQ(fleet->Tabbed, -1);
    } else {
      EXPECT_EQ(ard_->GroupCount(), stacks) << "the split is undone";
      EXPECT_EQ(fleet->Count(), 2);
      EXPECT_EQ(fleet->Tabbed, c.keepsOrder ? c.region : -1);
    }
  }
}

}  // namespace
}  // namespace tolk::testing
