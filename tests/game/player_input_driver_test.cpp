// The demo's player nation given its orders through the input handlers alone, with stand-in elements; its turn then hosted and the next turn checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/int_lists.h"
#include "core/view_state.h"
#include "diplomacy/game_events.h"
#include "definitions/region_decisions.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/ui_elements.h"
#include "hosting/game_folders.h"
#include "hosting/host.h"
#include "hosting/hosted_demo_fixture.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// The demo's fort: its build-panel slot is its definition's place in the table.
constexpr int32_t DriverFortDef = 1;

class PlayerInputDriverTest : public HostedDemoGameTest {
 protected:
  // What the driver ordered, to be found again in the next turn.
  struct Orders {
    std::string movedName;
    int32_t moveTarget = -1;
    int32_t decision = -1, decisionRegion = -1;
    int32_t fortRegion = -1;
    std::string ambushName;
  };

  static TGameElt GroupElt(const TGroup& group) { return TGameElt(group.UID, "{Group}", group.FactionUID); }
  static int32_t SlotButton(const TGameSim& sim, int32_t slot) { return sim.SysObjectUIDs[4][static_cast<size_t>(slot)]; }
  static int32_t OrderButton(const TGameSim& sim, int32_t slot) { return sim.SysObjectUIDs[16][static_cast<size_t>(slot)]; }

  // The player's orders for the turn, given as clicks and drops.
  void Play(TGameSim& sim, TFaction& ard, Orders& out) {
    const TFrontEndElt map(PanelMainMap, PanelMainMapName);
    // A land stack of the player with a known land region next to it: selected, then dragged there.
    for (TGroup* group : ard.Groups()) {
      if (!out.movedName.empty() || group->GetKind() != 0 || group->Count() == 0 || group->IsMoving()) continue;
      TIntList around;
      RegionDefs->GetAdjLandRegionsList(group->StartSubSpace, around, true);
      for (int32_t i = 0; i < around.Count() && out.movedName.empty(); ++i) {
        const int32_t target = around.Get(i);
        if (!ard.IsRegionKnown(target) || !group->CanEnterRegion(target, false)) continue;
        sim.SelectGameElt(GroupElt(*group));
        sim.HoverRegion = target;
        sim.DropGameObject(GroupElt(*group), map);
        if (group->EndSubSpace == target) {
          out.movedName = group->Name;
          out.moveTarget = target;
        }
      }
    }
    // A regional decision queued on the first region that allows one.
    for (int32_t d = 0; d < sim.RgnDecisionDefs->Count() && out.decision < 0; ++d)
      for (int32_t r = 0; r < RegionDefs->Count() && out.decision < 0; ++r)
        if (ard.IsRgnDecisionActValid(r, d, sim.CurrentTurn, true) == 0) {
          sim.DecisionSlots.Clear();
          sim.DecisionSlots.Add(d);
          sim.HoverRegion = r;
          if (sim.DropGameObject(TGameElt(SlotButton(sim, 0), "{RegionDecision}"), map) &&
              ard.FindRgnDecisionAct(r, d) >= 0) {
            out.decision = d;
            out.decisionRegion = r;
          }
        }
    // A fort dragged from the build panel onto the first region of the player where one may be built, beside the
    // decision's (a fort under way there would make a fortifying decision void).
    for (int32_t r = 0; r < RegionDefs->Count() && out.fortRegion < 0; ++r) {
      if (r == out.decisionRegion || !ard.Regions->Fetch(r, false) ||
          ard.CheckBuildStructure(r, nullptr, false, true, StrucDefs->Get(DriverFortDef)) != 0)
        continue;
      sim.HoverRegion = r;
      if (sim.DropGameObject(TGameElt(SlotButton(sim, DriverFortDef), "{StructEco}"), map)) out.fortRegion = r;
    }
    // An ambush set on a stack that stays.
    for (TGroup* group : ard.Groups()) {
      if (!out.ambushName.empty() || group->GetKind() != 0 || group->IsMoving() || group->Count() == 0) continue;
      sim.SelectGameElt(GroupElt(*group));
      sim.DispatchEvent(OrderButton(sim, 8));
      if (group->HasOrder(8)) out.ambushName = group->Name;
    }
  }
};

// The player's orders given through the handlers reach the next turn: the
// move, the fort and the decision (the ambush is checked as it is given).
// Rests on the demo game's Ardenia having land stacks with known neighbours,
// a fort pool and a regional decision it may take. The demo game gives
// Ardenia no force pool and no rail network on its first turn, so no recruit
// or per-stack redeployment can be ordered there yet.
TEST_F(PlayerInputDriverTest, OrdersGivenThroughTheHandlersReachTheNextTurn) {
  CopyDemoGame();
  GiveTheOthersTheirOrders(DemoTurnFile);
  Orders orders;
  {
    THostingHold hold;
    ASSERT_TRUE(hold.Take(Saved(DemoTurnFile))) << hold.Refusal();
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(DemoTurnFile)));
    TRenderInfos view;
    sim.RenderInfos = &view;
    sim.BindSysObjects();
    sim.Interface.DefineGamePanels();
    sim.Interface.SwitchMode("stMilitary");
    ASSERT_NE(sim.PlayerFaction, nullptr);
    Play(sim, *sim.PlayerFaction, orders);
    sim.OnEndTurn();
    ASSERT_TRUE(sim.Host->Processing);
    do {
      sim.Host->MakeStep();
    } while (sim.Host->Processing);
    EXPECT_FALSE(sim.Host->Aborted);
    sim.RenderInfos = nullptr;
    FreeGameSim();
  }
  EXPECT_FALSE(orders.movedName.empty());
  EXPECT_GE(orders.decision, 0);
  EXPECT_GE(orders.fortRegion, 0) << "Ardenia's fort pool (the scenario script) allows a fort somewhere";
  EXPECT_FALSE(orders.ambushName.empty());
  InspectHostFile([&](TGameSim& next) {
    TFaction* ard = next.FindFactionByTag("ARD");
    ASSERT_NE(ard, nullptr);
    if (TGroup* moved = Named(ard, orders.movedName))
      EXPECT_TRUE(moved->StartSubSpace == orders.moveTarget || moved->EndSubSpace == orders.moveTarget)
          << "the stack arrived or is still on its way";
    else
      ADD_FAILURE() << "the moved stack " << orders.movedName << " is gone";
    if (orders.fortRegion >= 0) {
      // The fort is under construction, or finished if its days are already over.
      const TRegion* record = ard->Regions->Fetch(orders.fortRegion, false);
      bool started = false;
      for (int32_t i = 0; record && i < record->Structures.Count(); ++i)
        started = started || record->Structures.Get(i)->DefUID == DriverFortDef;
      EXPECT_TRUE(started) << "no fort in region " << orders.fortRegion;
    }
    if (orders.decision >= 0) {
      // The decision was settled on its region, by its success message or the failure one (the demo's decisions
      // succeed on a roll), or it is still under way.
      const std::string done = next.RgnDecisionDefs->Get(orders.decision)->Effect_Str_Success;
      bool told = false;
      for (int32_t i = 0; i < ard->Events->Count(); ++i) {
        const TGameEvent* message = ard->Events->GetEvent(i);
        told = told || (message->RegionUID == orders.decisionRegion &&
                         (message->Title == done || message->Title == "rgd_Msg_NoSuccess"));
      }
      EXPECT_TRUE(told || ard->FindRgnDecisionAct(orders.decisionRegion, orders.decision) >= 0)
          << "the decision " << orders.decision << " in region " << orders.decisionRegion
          << " was neither settled nor under way";
    }
  });
}

}  // namespace
}  // namespace tolk::testing
