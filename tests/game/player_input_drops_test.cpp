// Tests of the player's drag-and-drop orders on the demo scenario: stacks and unit cards on the map and on stacks, recruits and decisions on regions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/int_lists.h"
#include "core/local_strings.h"
#include "core/view_state.h"
#include "definitions/region_decisions.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/group.h"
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

class PlayerDropTest : public PlayerInputFixture {
 protected:
  PlayerDropTest() {
    if (!loaded_ || !ard_) return;
    home_ = FirstLandStack();
    if (!home_) return;
    unitDef_ = home_->GetUnit(0)->UnitType;
    region_ = home_->StartSubSpace;
    TIntList around;
    RegionDefs->GetAdjLandRegionsList(region_, around, true);
    for (int32_t i = 0; i < around.Count() && neighbour_ < 0; ++i)
      if (ard_->IsRegionKnown(around.Get(i))) neighbour_ = around.Get(i);
  }

  TGroup* NewStack(int32_t count, const std::string& name = "Test") {
    TGroup* group = ard_->CreateGroup(ard_->Regions->Fetch(region_, true), -2, 1, false, 0, 0, name);
    for (int32_t i = 0; i < count; ++i)
      group->CreateUnit(unitDef_, -2, 2, name + " unit " + std::to_string(i))->CreateSubUnitsFromDef(-1, -1, -1, 0);
    return group;
  }
  static bool LeaderDef(int32_t def) {
    const TUnitDef* unitDef = UnitDefs->Get(def);
    const TModel* model =
        unitDef && unitDef->ModelTypes.Count() > 0 ? Models->Get(unitDef->ModelTypes.Keys().Get(0)) : nullptr;
    return !model || model->IsLeader();
  }
  // The button of the build, recruit and decision panels in a slot.
  int32_t SlotButton(int32_t slot) const { return game_.SysObjectUIDs[4][static_cast<size_t>(slot)]; }

  const TFrontEndElt map_{PanelMainMap, PanelMainMapName};
  TGroup* home_ = nullptr;
  int32_t unitDef_ = -1;
  int32_t region_ = -1;
  int32_t neighbour_ = -1;
};

// Dragging a unit card while every unit of its stack is selected changes
// nothing: there is nothing left to split from.
TEST_F(PlayerDropTest, AUnitCardWithEveryUnitSelectedChangesNothing) {
  ASSERT_TRUE(loaded_ && home_);
  TGroup* stack = NewStack(2);
  game_.SetSelGroup(stack);
  game_.OnMultiSelect(stack->GetUnit(1)->UID);
  ASSERT_EQ(game_.GetSelUnitCount(), 2);
  const int32_t stacks = ard_->GroupCount();
  game_.HoverRegion = neighbour_;
  EXPECT_FALSE(game_.DropGameObject(UnitElt(*stack->GetUnit(0)), map_));
  EXPECT_EQ(ard_->GroupCount(), stacks);
  EXPECT_EQ(stack->Count(), 2);
  EXPECT_FALSE(stack->IsMoving());

  // With one of the two selected, the card splits off a new stack bound for the region.
  game_.SelectSingleUnit(stack->GetUnit(1));
  const int32_t moving = stack->GetUnit(1)->UID;
  game_.DropGameObject(UnitElt(*stack->GetUnit(1)), map_);
  EXPECT_EQ(ard_->GroupCount(), stacks + 1);
  EXPECT_EQ(stack->Count(), 1);
  TGroup* split = TForceIndex::FindUnit(moving)->GetParentGroup();
  ASSERT_NE(split, stack);
  EXPECT_EQ(split->EndSubSpace, neighbour_);
  EXPECT_EQ(game_.GetSelGroup(), split);
  EXPECT_EQ(game_.CurrentStatusText(), FormatLocal(Localize("strNewGroupCreated"), {split->GetName()}));
}

// A stack dropped on a panel other than the main map shows the refusal and
// stays as it was.
TEST_F(PlayerDropTest, AStackDroppedOffTheMapIsRefused) {
  ASSERT_TRUE(loaded_ && home_ && neighbour_ >= 0);
  TGroup* stack = NewStack(1);
  game_.HoverRegion = neighbour_;
  EXPECT_FALSE(game_.DropGameObject(GroupElt(*stack), TFrontEndElt(2, PanelStackWin)));
  EXPECT_EQ(game_.CurrentStatusText(), Localize("strDropOnMapOnly"));
  EXPECT_EQ(stack->EndSubSpace, region_);
  EXPECT_FALSE(stack->IsMoving());
  // On the main map the same drop is a move to the region under the mouse.
  game_.DropGameObject(GroupElt(*stack), map_);
  EXPECT_EQ(stack->EndSubSpace, neighbour_);
  EXPECT_TRUE(stack->IsMoving());
}

// A drop in the stack's own region moves only its counter, to the grid; a
// moving stack loses its move unless Shift is held.
TEST_F(PlayerDropTest, ADropInTheOwnRegionMovesOnlyTheCounter) {
  ASSERT_TRUE(loaded_ && home_ && neighbour_ >= 0);
  struct Case {
    bool shift;
    bool keepsMove;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.shift ? "Shift held" : "no Shift");
    TGroup* stack = NewStack(1);
    game_.HoverRegion = neighbour_;
    game_.DropGameObject(GroupElt(*stack), map_);
    ASSERT_TRUE(stack->IsMoving());
    view_.ShiftDown = c.shift;
    game_.HoverRegion = region_;
    game_.MouseMapX = 1237;
    game_.MouseMapY = 884;
    game_.DropGameObject(GroupElt(*stack), map_);
    view_.ShiftDown = false;
    // 1237 - 10 - 15 and 884 + 15, snapped down to the grid of 10.
    EXPECT_EQ(stack->StartX, 1210);
    EXPECT_EQ(stack->StartY, 890);
    EXPECT_EQ(stack->EndX, 1210);
    EXPECT_EQ(stack->EndY, 890);
    EXPECT_EQ(stack->StartSubSpace, region_);
    EXPECT_EQ(stack->IsMoving(), c.keepsMove);
  }
}

// A merge moves units from the end of the dragged stack until the target is
// full; what does not fit stays, and the shortfall is logged.
TEST_F(PlayerDropTest, AMergeIntoAFullStackMovesWhatFits) {
  ASSERT_TRUE(loaded_ && home_);
  struct Case {
    int32_t room;  // free places in the target
    int32_t moved;
    bool logged;
  };
  for (const Case c : {Case{1, 1, true}, Case{2, 2, true}, Case{3, 3, false}}) {
    SCOPED_TRACE("room " + std::to_string(c.room));
    TGroup* target = NewStack(1, "Target");
    target->Capacity = 1 + c.room;
    TGroup* dragged = NewStack(3, "Dragged");
    const int32_t draggedUID = dragged->UID;
    game_.SetSelGroup(dragged);
    game_.HoverRegion = region_;
    const int before = CountLogLines("Unable to complete the merge order");
    game_.DropGameObject(GroupElt(*dragged), GroupElt(*target));
    EXPECT_EQ(target->Count(), 1 + c.moved);
    EXPECT_EQ(CountLogLines("Unable to complete the merge order"), before + (c.logged ? 1 : 0));
    TGroup* left = ard_->GetGroupByUID(draggedUID, true);
    if (c.moved == 3) {
      EXPECT_EQ(left, nullptr) << "the emptied stack is freed";
      EXPECT_EQ(game_.GetSelGroup(), target);
    } else {
      ASSERT_NE(left, nullptr);
      EXPECT_EQ(left->Count(), 3 - c.moved);
    }
  }
}

// A decision queued on a region once: dropping it there again in the same
// turn shows the refusal and queues nothing more.
TEST_F(PlayerDropTest, ADecisionDroppedTwiceOnARegionIsRefused) {
  ASSERT_TRUE(loaded_ && home_);
  int32_t decision = -1, region = -1;
  for (int32_t d = 0; d < game_.RgnDecisionDefs->Count() && decision < 0; ++d)
    for (int32_t r = 0; r < RegionDefs->Count() && decision < 0; ++r)
      if (ard_->IsRgnDecisionActValid(r, d, game_.CurrentTurn, true) == 0) {
        decision = d;
        region = r;
      }
  ASSERT_GE(decision, 0) << "the demo has a decision the player may take";
  game_.DecisionSlots.Add(decision);
  const TGameElt button(SlotButton(0), "{RegionDecision}");
  game_.HoverRegion = -1;
  EXPECT_FALSE(game_.DropGameObject(button, map_)) << "no region under the mouse";
  game_.HoverRegion = region;
  EXPECT_TRUE(game_.DropGameObject(button, map_));
  EXPECT_TRUE(game_.CurrentStatusText().empty());
  game_.DropGameObject(button, map_);
  EXPECT_EQ(game_.CurrentStatusText(), Localize("strNoDropDecision"));
  // A button beyond the decision slots drops nothing.
  EXPECT_FALSE(game_.DropGameObject(TGameElt(SlotButton(1), "{RegionDecision}"), map_));
}

// A recruit dropped on a region the faction may raise it in and can pay for
// makes a new selected stack of one unit there.
TEST_F(PlayerDropTest, ARecruitDroppedOnARegionRaisesAUnit) {
  ASSERT_TRUE(loaded_ && home_);
  // The demo's factions start without force pools: every unit definition is given room for a few.
  ard_->ForcePools.Clear();
  // The scenario's structures have no building capacity before the first
  // turn: the units are made weightless.
  for (int32_t d = 0; d < UnitDefs->Count(); ++d) {
    ard_->ForcePools.Add(d, 50);
    UnitDefs->Get(d)->BuildWeight = 0;
  }
  int32_t region = -1, def = -1;
  for (int32_t d = 0; d < UnitDefs->Count() && region < 0; ++d)
    for (int32_t r = 0; r < RegionDefs->Count() && region < 0; ++r)
      if (!LeaderDef(d) && ard_->CheckRaiseUnitInRegion(r, d) == 0) {
        region = r;
        def = d;
      }
  ASSERT_GE(region, 0) << "the demo lets the player raise a unit somewhere";
  ard_->UpdateOverallBalance();
  TAssetsRec cost;
  ard_->GetUnitDefCost(def, cost);
  ASSERT_TRUE(ard_->CanAffordByBalance(cost));
  game_.RecruitSlots.Add(def);
  const int32_t stacks = ard_->GroupCount();
  const int32_t ofDef = ard_->GetUnitDefCount(def, true);
  // A region the rules refuse (a water region) raises nothing.
  int32_t water = -1;
  for (int32_t r = 0; r < RegionDefs->Count() && water < 0; ++r)
    if (RegionDefs->IsWaterRegion(r)) water = r;
  game_.HoverRegion = water;
  EXPECT_FALSE(game_.DropGameObject(TGameElt(SlotButton(0), "{UnitDef}"), map_));
  EXPECT_EQ(ard_->GroupCount(), stacks);
  game_.HoverRegion = region;
  EXPECT_TRUE(game_.DropGameObject(TGameElt(SlotButton(0), "{UnitDef}"), map_));
  ASSERT_EQ(ard_->GroupCount(), stacks + 1);
  TGroup* raised = game_.GetSelGroup();
  ASSERT_NE(raised, nullptr);
  EXPECT_EQ(raised->StartSubSpace, region);
  ASSERT_EQ(raised->Count(), 1);
  EXPECT_EQ(raised->GetUnit(0)->UnitType, def);
  EXPECT_TRUE(raised->GetUnit(0)->IsInProduction());
  EXPECT_EQ(ard_->GetUnitDefCount(def, false), ofDef + 1) << "the count by definition follows at once";
  // A freshly raised stack can be disbanded again.
  EXPECT_TRUE(game_.DisbandNewRecruits(raised));
  EXPECT_EQ(ard_->GroupCount(), stacks);
  EXPECT_EQ(game_.GetSelGroup(), nullptr);
  EXPECT_FALSE(game_.DisbandNewRecruits(home_)) << "a stack of trained units is not disbanded";
}

// Only stacks, unit cards of stacks of more than one unit and the build
// panels' buttons can be dragged; an unknown tag drops nothing.
TEST_F(PlayerDropTest, OnlyOrderElementsAreDraggable) {
  ASSERT_TRUE(loaded_ && home_);
  TGroup* single = NewStack(1);
  TGroup* pair = NewStack(2);
  EXPECT_TRUE(game_.IsDraggable(GroupElt(*single)));
  EXPECT_FALSE(game_.IsDraggable(UnitElt(*single->GetUnit(0))));
  EXPECT_TRUE(game_.IsDraggable(UnitElt(*pair->GetUnit(0))));
  EXPECT_TRUE(game_.IsDraggable(TGameElt(1, "{StructEco}")));
  EXPECT_FALSE(game_.IsDraggable(TGameElt(1, "{Structure}")));
  EXPECT_FALSE(game_.IsDraggable(map_));
  const int before = CountLogLines("Unknown game object - no drop");
  EXPECT_FALSE(game_.DropGameObject(TGameElt(1, "{Structure}"), map_));
  EXPECT_EQ(CountLogLines("Unknown game object - no drop"), before + 1);
}

}  // namespace
}  // namespace tolk::testing

namespace tolk::testing {
namespace {

// A stack dropped on another faction's stack in a neighbouring region is
// ordered to intercept it: the target's faction and one of its units are
// noted, and no merge is attempted.
TEST_F(PlayerDropTest, AStackDroppedOnAForeignStackNearbyInterceptsIt) {
  ASSERT_TRUE(loaded_ && home_);
  TFaction* vol = game_.FindFactionByTag("VOL");
  ASSERT_NE(vol, nullptr);
  TGroup* hunter = nullptr;
  TGroup* prey = nullptr;
  for (TGroup* own : ard_->Groups()) {
    if (prey || own->GetKind() != 0 || own->Count() == 0 || own->IsLocked(false, 0)) continue;
    TIntList around;
    RegionDefs->GetAdjLandRegionsList(own->StartSubSpace, around, true);
    for (TGroup* theirs : vol->Groups())
      if (!prey && theirs->GetKind() == 0 && theirs->Count() > 0 && around.IndexOf(theirs->StartSubSpace) >= 0 &&
          ard_->IsRegionKnown(theirs->StartSubSpace) && own->CanEnterRegion(theirs->StartSubSpace, false)) {
        hunter = own;
        prey = theirs;
      }
  }
  ASSERT_NE(prey, nullptr) << "the demo has a Volskayan stack next to an Ardenian one";
  const int32_t preyUnits = prey->Count();
  game_.SetSelGroup(hunter);
  game_.HoverRegion = prey->StartSubSpace;
  game_.DropGameObject(GroupElt(*hunter), GroupElt(*prey));
  EXPECT_EQ(hunter->InterceptFactionUID, vol->UID);
  ASSERT_NE(hunter->InterceptUnitUID, -1);
  EXPECT_NE(prey->GetUnitByUID(hunter->InterceptUnitUID, true), nullptr);
  EXPECT_EQ(prey->Count(), preyUnits) << "no units change hands";
  EXPECT_EQ(hunter->EndSubSpace, prey->StartSubSpace) << "the stack moves on towards its prey";
  EXPECT_EQ(game_.CurrentStatusText(), FormatLocal(Localize("StrIntercept"), {prey->GetName(), hunter->GetName()}));
}

}  // namespace
}  // namespace tolk::testing
