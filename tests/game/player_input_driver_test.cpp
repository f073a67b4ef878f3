// The demo's player nation given its orders through the input handlers alone, with stand-in elements; its turn then hosted and the next turn checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/int_lists.h"
#include "core/view_state.h"
#include "diplomacy/game_events.h"
#include "definitions/region_decisions.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "forces/forces_constants.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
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

// The special orders that detach a stack from its headquarters, form a leader's unit into a command and start a
// redeployment.
constexpr int32_t DriverDetachOrder = 19, DriverFormOrder = 30, DriverRedeployOrder = 31;
// The control a redeployment's target region needs.
constexpr int32_t DriverRedeployControl = 25;

class PlayerInputDriverTest : public HostedDemoGameTest {
 protected:
  // The driver redeploys unit by unit, as a game played under that rule would; the demo's own rule comes back after.
  PlayerInputDriverTest() : savedRedeploy_(rulStratRedeploy) { rulStratRedeploy = 1; }
  ~PlayerInputDriverTest() override { rulStratRedeploy = savedRedeploy_; }

  // What the driver ordered, to be found again in the next turn.
  struct Orders {
    std::string movedName;
    int32_t moveTarget = -1;
    int32_t decision = -1, decisionRegion = -1;
    int32_t fortRegion = -1;
    std::string ambushName;
    // The recruit: its definition, the name it was raised under, and the UIDs of the units of that definition
    // Ardenia had before (the recruit is none of them).
    int32_t recruitDef = -1;
    std::string recruitName;
    std::set<int32_t> unitsOfDefBefore;
    // The combination: the unit that received and the one it took in, with the sub-units that came with it.
    int32_t receiverUID = -1, absorbedUID = -1;
    std::set<int32_t> absorbedSubUnits;
    // The redeployed unit and the region it was sent to.
    int32_t redeployedUID = -1, redeployTarget = -1;
  };

  // What a player of the demo game would need to recruit: room in the force pool for one more unit of a definition
  // Ardenia may raise in its capital, and the money to pay for it. Chosen on the player's turn file, then given to
  // Ardenia in the host file as well, so that both sides of the game agree.
  struct RecruitMeans {
    int32_t def = -1;
    int32_t pool = 0;
    int32_t money = 0;
  };

  // Opens a game file of the copy, lets edit change it and writes it back.
  void EditGameFile(const std::string& relative, int32_t dataType, const std::function<void(TGameSim&)>& edit) {
    TextLines lines;
    ASSERT_TRUE(LoadGameFileLines(Saved(relative), lines)) << relative;
    TGameSim& sim = CreateGameSim();
    sim.DataType = dataType;
    sim.GameFile = Saved(relative);
    ASSERT_TRUE(sim.UnSerialize(lines)) << relative;
    edit(sim);
    if (!::testing::Test::HasFatalFailure()) {
      TextLines written;
      EXPECT_TRUE(sim.Serialize(written));
      EXPECT_TRUE(SaveGameFileLines(Saved(relative), written, false));
    }
    FreeGameSim();
  }

  // A definition of troops: neither a leader nor a headquarters' staff.
  static bool DriverTroopDef(int32_t def) {
    const TUnitDef* unitDef = UnitDefs->Get(def);
    const TModel* model = unitDef ? unitDef->GetFirstModel() : nullptr;
    return model && !model->IsLeader() && model->Family != FamilyHQ && model->Family != FamilySubordinateHQ;
  }

  // Ardenia's means to recruit, chosen on its turn file and written to both files.
  void GiveArdeniaTheMeansToRecruit(RecruitMeans& means) {
    ASSERT_NO_FATAL_FAILURE(EditGameFile(DemoTurnFile, DataTypeTurn, [&](TGameSim& sim) {
      TFaction* ard = sim.FindFactionByTag("ARD");
      ASSERT_NE(ard, nullptr);
      const TRegion* capital = ard->GetCapitalRegion(false, false);
      ASSERT_NE(capital, nullptr);
      for (int32_t d = 0; d < UnitDefs->Count() && means.def < 0; ++d) {
        if (!DriverTroopDef(d)) continue;
        const int32_t pool = static_cast<int32_t>(ard->ForcePools.GetValue(d));
        ard->SetForcePool(d, ard->GetUnitDefCount(d, true) + 1);
        if (ard->CheckRaiseUnitInRegion(capital->UID, d) == 0) {
          means.def = d;
          means.pool = ard->GetUnitDefCount(d, true) + 1;
        } else {
          ard->SetForcePool(d, pool);
        }
      }
      ASSERT_GE(means.def, 0) << "no unit definition Ardenia may raise in its capital";
      TAssetsRec cost;
      ard->GetUnitDefCost(means.def, cost);
      means.money = cost.Money;
      ard->SetMoney(ard->GetMoney() + means.money);
    }));
    ASSERT_NO_FATAL_FAILURE(EditGameFile(DemoHostFile, DataTypeHost, [&](TGameSim& sim) {
      TFaction* ard = sim.FindFactionByTag("ARD");
      ASSERT_NE(ard, nullptr);
      ard->SetForcePool(means.def, means.pool);
      ard->SetMoney(ard->GetMoney() + means.money);
    }));
  }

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
    Recruit(sim, ard, map, out);
    Combine(sim, ard, out);
    Redeploy(sim, ard, out);
  }

  // The recruit dragged from the recruitment panel onto the capital.
  void Recruit(TGameSim& sim, TFaction& ard, const TFrontEndElt& map, Orders& out) {
    if (out.recruitDef < 0) return;
    const TRegion* capital = ard.GetCapitalRegion(false, false);
    if (!capital) return;
    for (TUnit* unit : AllUnits(ard))
      if (unit->UnitType == out.recruitDef) out.unitsOfDefBefore.insert(unit->UID);
    sim.RecruitSlots.Clear();
    sim.RecruitSlots.Add(out.recruitDef);
    sim.HoverRegion = capital->UID;
    if (!sim.DropGameObject(TGameElt(SlotButton(sim, 0), "{UnitDef}"), map)) return;
    for (TUnit* unit : AllUnits(ard))
      if (unit->UnitType == out.recruitDef && !out.unitsOfDefBefore.count(unit->UID)) out.recruitName = unit->Name;
  }

  // A leader's unit formed into a command (order 30), then combined with another unit of its stack.
  void Combine(TGameSim& sim, TFaction& ard, Orders& out) {
    for (TGroup* group : ard.Groups()) {
      if (out.receiverUID >= 0 || group->GetKind() != 0 || group->Count() < 2 || group->Name == out.movedName) continue;
      TUnit* leader = nullptr;
      for (int32_t i = 0; i < group->Count() && !leader; ++i)
        if (group->GetUnit(i)->HasLeader()) leader = group->GetUnit(i);
      if (!leader) continue;
      sim.SelectGameElt(GroupElt(*group));
      // A leader attached to a headquarters keeps its unit as it is: the stack is detached first (order 19).
      if (!leader->HQAttachTag.empty()) sim.DispatchEvent(OrderButton(sim, DriverDetachOrder));
      sim.SelectSingleUnit(leader);
      sim.DispatchEvent(OrderButton(sim, DriverFormOrder));
      for (int32_t i = 0; i < group->Count() && out.receiverUID < 0; ++i) {
        TUnit* other = group->GetUnit(i);
        if (other == leader || other->HasLeader() || other->IsInProduction()) continue;
        sim.SelectSingleUnit(other);
        sim.OnMultiSelect(leader->UID);
        if (sim.GetSelUnitCount() != 2 || !sim.CanCombineSelUnits()) continue;
        std::set<int32_t> subUnits;
        for (int32_t k = 0; k < other->Count(); ++k) subUnits.insert(other->GetSubUnit(k)->UID);
        const int32_t otherUID = other->UID, leaderUID = leader->UID;
        sim.CombineSelUnits();
        if (!ard.GetUnitByUID(otherUID, true) && ard.GetUnitByUID(leaderUID, true)) {
          out.receiverUID = leaderUID;
          out.absorbedUID = otherUID;
          out.absorbedSubUnits = subUnits;
        }
      }
    }
  }

  // A unit the per-unit rule lets go redeployed from a stack of several (which stays) to another region of the
  // player's at the control the order needs, with the special order's button and a click on the region.
  void Redeploy(TGameSim& sim, TFaction& ard, Orders& out) {
    for (TGroup* group : ard.Groups()) {
      if (out.redeployedUID >= 0 || group->GetKind() != 0 || group->Count() < 2 || group->IsMoving() ||
          !ard.CanStratRedeploy(*group))
        continue;
      sim.SelectGameElt(GroupElt(*group));
      // A leader attached to a headquarters is not redeployed on its own: the stack is detached first (order 19).
      if (group->GetLeaderUnit() && !group->GetLeaderUnit()->HQAttachTag.empty())
        sim.DispatchEvent(OrderButton(sim, DriverDetachOrder));
      TUnit* unit = nullptr;
      for (int32_t i = 0; i < group->Count() && !unit; ++i) {
        TUnit* candidate = group->GetUnit(i);
        if (candidate->UID != out.receiverUID && !candidate->IsInProduction() && ard.IsUnitRedeployable(*candidate))
          unit = candidate;
      }
      if (!unit) continue;
      int32_t target = -1;
      for (int32_t r = 0; r < RegionDefs->Count() && target < 0; ++r) {
        const TRegion* record = ard.Regions->Fetch(r, false);
        if (r != group->StartSubSpace && RegionDefs->IsLandRegion(r) && ard.IsRegionKnown(r) && record &&
            record->Control >= DriverRedeployControl && unit->CanEnterRegion(r, false))
          target = r;
      }
      if (target < 0) continue;
      sim.SelectGameElt(GroupElt(*group));
      sim.SelectSingleUnit(unit);
      sim.DispatchEvent(OrderButton(sim, DriverRedeployOrder));
      sim.HoverRegion = target;
      sim.LeftReleased = true;
      sim.ExportRegionFirstClick();
      sim.LeftReleased = false;
      const TGroup* now = unit->GetParentGroup();
      if (now && now->StartSubSpace == target && unit->RedeployFrom == group->StartSubSpace) {
        out.redeployedUID = unit->UID;
        out.redeployTarget = target;
      }
    }
  }

  static std::vector<TUnit*> AllUnits(const TFaction& faction) {
    std::vector<TUnit*> units;
    for (TGroup* group : faction.Groups())
      for (int32_t i = 0; i < group->Count(); ++i) units.push_back(group->GetUnit(i));
    return units;
  }

 private:
  int32_t savedRedeploy_;
};

// The player's orders given through the handlers reach the next turn: the
// move, the fort, the decision, the recruit, the combination and the
// redeployment (the ambush is checked as it is given). Rests on the demo
// game's Ardenia having land stacks with known neighbours, a fort pool, a
// regional decision it may take, stacks of a leader's unit and troops, and
// regions at full control besides the one each stack stands in. The demo
// game gives Ardenia no force pool on its first turn: the copy gives it room
// for one unit it may raise in its capital, and the money for it.
TEST_F(PlayerInputDriverTest, OrdersGivenThroughTheHandlersReachTheNextTurn) {
  CopyDemoGame();
  RecruitMeans means;
  ASSERT_NO_FATAL_FAILURE(GiveArdeniaTheMeansToRecruit(means));
  GiveTheOthersTheirOrders(DemoTurnFile);
  Orders orders;
  orders.recruitDef = means.def;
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
  EXPECT_FALSE(orders.recruitName.empty()) << "the recruit of definition " << orders.recruitDef << " was not raised";
  EXPECT_GE(orders.receiverUID, 0) << "no leader's unit took in another unit";
  EXPECT_GE(orders.redeployedUID, 0) << "no unit was redeployed";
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
    if (!orders.recruitName.empty()) {
      // A unit of the recruit's definition and name that Ardenia did not have before: in the field, or still in
      // training.
      bool raised = false;
      for (TUnit* unit : AllUnits(*ard))
        raised = raised || (unit->UnitType == orders.recruitDef && unit->Name == orders.recruitName &&
                            !orders.unitsOfDefBefore.count(unit->UID));
      EXPECT_TRUE(raised) << "the recruit " << orders.recruitName << " is not among Ardenia's units";
    }
    if (orders.receiverUID >= 0) {
      // The absorbed unit is a unit no more; its sub-units serve in the receiver.
      EXPECT_EQ(ard->GetUnitByUID(orders.absorbedUID, true), nullptr) << "the absorbed unit still stands alone";
      const TUnit* receiver = ard->GetUnitByUID(orders.receiverUID, true);
      ASSERT_NE(receiver, nullptr) << "the receiving unit is gone";
      bool took = false;
      for (int32_t k = 0; k < receiver->Count(); ++k)
        took = took || orders.absorbedSubUnits.count(receiver->GetSubUnit(k)->UID) > 0;
      EXPECT_TRUE(took) << "the receiver holds none of the absorbed unit's sub-units";
    }
    if (orders.redeployedUID >= 0) {
      const TUnit* unit = ard->GetUnitByUID(orders.redeployedUID, true);
      const TGroup* stack = unit ? unit->GetParentGroup() : nullptr;
      ASSERT_NE(stack, nullptr) << "the redeployed unit is gone";
      EXPECT_TRUE(stack->StartSubSpace == orders.redeployTarget || stack->EndSubSpace == orders.redeployTarget)
          << "the redeployed unit is in region " << stack->StartSubSpace << ", not on its way to "
          << orders.redeployTarget;
    }
  });
}

}  // namespace
}  // namespace tolk::testing
