// The player's drag-and-drop orders: stacks and unit cards dropped on the map or on stacks, recruits and regional decisions dropped on regions.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/assets.h"
#include "core/view_state.h"
#include "core/not_built.h"
#include "core/random.h"
#include "definitions/region_decisions.h"
#include "forces/unit_defs.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group_move_sound.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "game/map_anchors.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "definitions/terrains.h"
#include "forces/models.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Two separate sets of numbers: DropOrder values name orders in HasOrder, SetOrder and KeepOrders,
// DropKind values are compared with GetKind. The 2 of DropOrderEntrench and the 2 of DropKindNaval
// have nothing to do with each other.
constexpr int32_t DropOrderAmbush = 8;
constexpr int32_t DropOrderEntrench = 2;
constexpr int32_t DropOrderRail = 20;
constexpr int32_t DropOrderRiver = 21;
constexpr int32_t DropOrderDisband = 33;
constexpr int32_t DropOrderSurrender = 34;
constexpr int32_t DropKindLand = 0;
constexpr int32_t DropKindNaval = 2;
constexpr int32_t DropOrderInStructure = 11;
// The sub-unit families of guns and trains, recruited to the sound of guns.
constexpr int32_t FirstGunFamily = 54;
// Both ends belong to the range: RecruitSound tests from 54 up to and including 66.
constexpr int32_t LastGunFamily = 66;
constexpr int32_t AirDomain = 1;

// A UID of 0 or below means that the stack has no partner. The same field serves the carrier and
// the carried stack, so the test holds for either side.
bool IsLinked(const TGroup& group) { return group.LinkGroupUID > 0; }

// Whether the fleet's free capacity takes the stack's need for the water next
// to the stack's region: the first water region, else the second.
bool FitsAboard(const TGroup& cargo, const TGroup& fleet) {
  if (!RegionDefs) return false;
  for (int32_t n = 0; n < 2; ++n) {
    const int32_t terrain = RegionDefs->GetAdjWaterTerrain(cargo.StartSubSpace, n);
    // A negative terrain means no such water and is skipped. With a free capacity of 10, a need of
    // 12 on the first water and 8 on the second, the first pass fails and the second returns true.
    if (terrain >= 0 && fleet.GetFreeCapacity() >= cargo.GetTerrainNeed(terrain)) return true;
  }
  return false;
}

// A land stack bound for a fleet at sea must reach the last shore of its
// path on its own feet.
bool LandsWhereItCan(TGroup& stack, const TGroup& fleet) {
  // Other pairings, such as a fleet dropped on a fleet, have no shore to reach and pass untested.
  if (stack.GetKind() != DropKindLand || fleet.GetKind() != DropKindNaval) return true;
  const TIntList& path = stack.GetPath();
  // The step before the last is the shore to test: for a path of 5 entries that is index 3. With
  // two entries or fewer no shore lies between the start and the fleet.
  if (path.Count() <= 2) return true;
  return stack.CanEnterRegion(path.Get(path.Count() - 2), false);
}

// The text of the stack's last refusal to enter a region.
std::string PathRefusalText(const TGroup& group) {
  // The order of the keys is the meaning of MoveCostCause 0 to 5, so entries must not be sorted or
  // inserted in between. UnifiedDrop asks for the text straight after CanEnterRegion has refused.
  static const char* const keys[] = {"strImpBlockState", "strImpAreaBound", "strImpStraitBlock",
                                     "strImpWrongWater", "strImpWrongLand", "strImpSurrounded"};
  const int32_t cause = group.MoveCostCause;
  if (cause >= 0 && cause < 6) return Localize(keys[cause]);
  return Localize("strImpossibleCost");
}

std::string NoPathText(const TGroup& group) {
  const int32_t kind = group.GetKind();
  if (kind == DropKindLand) return Localize("strNoPathFoundArmy");
  if (kind == 2) return Localize("strNoPathFoundFleet");
  return Localize("strNoPathFoundGeneric");
}

// The stack's destination changes only inside its set-up window.
void SetDestination(TGroup& group, int32_t regionUID) {
  // The flag is raised for these writes only and lowered again at once, so a caller must not
  // return or add other work in between.
  group.PositionEditable = 1;
  group.EndGameSpace = MainMapUID;
  group.SetEndSubSpace(regionUID);
  group.PositionEditable = 0;
}

// A structure of the player's, or of a faction that lets the player pass,
// dropped on: a harbour gives its first fleet in port as the target; another
// structure in the land stack's own region takes the stack inside. The
// destination becomes the structure's region.
TGroup* StructureDropTarget(TGameSim& game, const TGameElt& elt, TGroup& M, int32_t& r1) {
  // The result is the target stack or null, and null does not mean that nothing happened: r1 may
  // have been changed and the stack may have gone inside. UnifiedDrop then treats the drop as one
  // on the bare region r1.
  TFaction* player = game.PlayerFaction;
  const TStructure* structure = game.GetStrucFromGME(elt);
  TFaction* owner = structure ? GameFactions().GetFactionByUID(elt.SuperParent, false) : nullptr;
  if (!player || !player->Regions || !owner || (owner != player && !player->HasPassageRightIn(owner))) return nullptr;
  // Set only after the test of ownership and passage, so a structure that is refused leaves the
  // caller's hovered region as it was.
  r1 = elt.Parent;
  // The record is the player's own, also for a harbour of another faction, so the fleet found is
  // one listed for the player there.
  TRegion* record = player->Regions->Fetch(r1, true);
  if (structure->IsHarbor()) {
    if (record)
      for (TGroup* group : record->Groups)
        if (group->IsInPort()) return group;
    // Without a fleet in port the harbour is no target, but r1 already names its region, so the
    // drop goes on as a plain move there.
    return nullptr;
  }
  if (M.GetKind() == DropKindLand && M.StartSubSpace == r1) {
    M.SetInStructure(1);
    // The saved level comes back only if it belongs to a stay in a structure: a saved 3 gives 3
    // with WasInStructure set and 0 without it. UnifiedDrop makes the opposite choice when the
    // stack leaves for the open map.
    M.SetEntrenchment(M.SavedEntrenchment > 0 && M.WasInStructure ? M.SavedEntrenchment : 0);
    M.KeepOrders(TCodeSet().set(DropOrderInStructure));
  }
  return nullptr;
}

// The presentation explains a refused recruitment; until it exists the
// status line stays empty.
std::string RaiseRefusalText(int32_t) {
  TOLK_NOT_BUILT("TGameSim.GetRaiseRefusalText");
  return std::string();
}

}  // namespace

bool TGameSim::IsDraggable(const TThing& thing) const {
  const auto* elt = dynamic_cast<const TGameElt*>(&thing);
  if (!elt) return false;
  if (elt->Tag != "{Group}" && elt->Tag != "{Unit}" && elt->Tag != "{UnitDef}" && elt->Tag != "{RegionDecision}" &&
      elt->Tag != "{StructEco}")
    return false;
  // In the economy mode nothing can be dragged until a sub-state is open, whatever its tag.
  if (Interface.MainMode == "stEconomy" && !Interface.SubState) return false;
  if (elt->Tag == "{Unit}") {
    const TUnit* unit = TForceIndex::FindUnit(elt->UID);
    const TGroup* group = unit ? unit->GetParentGroup() : nullptr;
    // Taking a unit out must leave something behind. A lone unit is moved by dragging its stack
    // instead; a unit without a parent stack cannot be dragged at all.
    return group && group->Count() > 1;
  }
  return true;
}

// Sorts the drop by the tag of what was dragged. Only stacks and units look at the target;
// structures, recruits and decisions go to HoverRegion, so that must be current when this is
// called.
bool TGameSim::DropGameObject(const TThing& dragged, const TThing& target) {
  const auto* elt = dynamic_cast<const TGameElt*>(&dragged);
  if (elt && (elt->Tag == "{Group}" || elt->Tag == "{Unit}")) {
    UnifiedDrop(*elt, target);
    // UnifiedDrop tells the player about refusals itself and its result is not passed on: a drop
    // of a stack or unit gives false here even when the order was carried out.
    return false;
  }
  if (elt && elt->Tag == "{StructEco}") return DropStructure(GetBuildSlot(elt->UID), HoverRegion);
  if (elt && elt->Tag == "{UnitDef}") return DropUnit(*elt);
  if (elt && elt->Tag == "{RegionDecision}") return DropDecision(*elt);
  WriteLog({"TGameSim.DropGameObject", "Unknown game object - no drop"}, LogWarning);
  return false;
}

// M is the stack that moves, S the stack that units are split from (null when a whole stack is
// dragged), T the target stack; r0 and r1 are the start and destination regions. Once M exists, a
// refusal clears go instead of returning, so that step 8 can still put split units back, choose
// the selection and refresh the regions. The result is false only when a split was undone.
bool TGameSim::UnifiedDrop(const TGameElt& dragged, const TThing& target) {
  TGroup* M = nullptr;
  TGroup* S = nullptr;
  TGroup* T = nullptr;
  TFaction* faction = nullptr;
  int32_t r0 = -1, r1 = -1;
  bool undoSplit = false;
  bool result = true;
  try {
    // 1. The dragged object.
    if (dragged.Tag == "{Group}") {
      M = GetGroupFromGME(dragged);
      if (!M) return true;
      faction = M->GetFaction();
      r0 = M->StartSubSpace;
    } else if (dragged.Tag == "{Unit}") {
      TUnit* unit = GetUnitFromGME(dragged);
      S = unit ? unit->GetParentGroup() : nullptr;
      if (!S) return true;
      faction = unit->GetFaction();
      r0 = S->StartSubSpace;
      // With every unit selected there is nothing to split: 2 of 5 units make a new stack, 5 of 5
      // end the drop here.
      if (SelUnits.Count() == S->Count()) return true;
    } else {
      WriteLog({"TGameSim.UnifiedDrop", "Unable to handle this game element:", dragged.Tag, "no update"}, LogError);
      return true;
    }
    if (!faction || !faction->Regions) return true;
    // 2. The destination.
    r1 = HoverRegion;
    // A known region passes and an unknown one ends the drop. With no region under the mouse, the
    // drop ends if rulExploration is on; otherwise it goes on and the next step takes the stack's
    // own region.
    if (PlayerFaction && (r1 != -1 || rulExploration != 0) && (r1 == -1 || !PlayerFaction->IsRegionKnown(r1)))
      return true;
    if (r1 == -1) r1 = r0;
    if (r1 == -1) {
      WriteLog({"TGameSim.UnifiedDrop", "Dest Region instance not found, no update"}, LogError);
      return true;
    }
    faction->Regions->Fetch(r1, true);
    // For a unit drag M does not exist yet, so the kind is read from the stack it will leave.
    const bool naval = (S ? S : M)->GetKind() == DropKindNaval;
    // 3. Split the selected units off into a new stack.
    if (S) {
      // The new counter ends one counter height below the mouse, on the grid. A fleet split while
      // in a land region has no place on the map, which -1 for both coordinates stands for.
      int32_t endX = MouseMapX, endY = MouseMapY + (naval ? Interface.NavalCounterHeight : Interface.LandCounterHeight);
      SnapToGrid(endX, endY);
      if (naval && RegionDefs && RegionDefs->IsLandRegion(r0)) endX = endY = -1;
      M = faction->CreateGroupFrom(r0, r0, *S, S->StartX, S->StartY, endX, endY);
      if (!M) return true;
      std::vector<TUnit*> moving;
      for (int32_t i = 0; i < SelUnits.Count(); ++i)
        if (TUnit* unit = S->GetUnitByUID(SelUnits.Get(i), true)) moving.push_back(unit);
      // The units were listed before the first one moves, so the lookup in S works on an unchanged
      // stack.
      for (TUnit* unit : moving) M->AddUnit(unit, 4);
      M->SetName(faction->GetGroupLabel(*M, false));
    }
    // Read before step 4, which may take the stack into or out of a structure. The posture of a
    // stack leaving a besieged region depends on where it was at first.
    const bool wasInside = M->InStructure == 1;
    // 4. The target.
    bool go = true;
    if (const auto* panel = dynamic_cast<const TFrontEndElt*>(&target)) {
      if (panel->UID != PanelMainMap) {
        ShowTimedMessage(Localize("strDropOnMapOnly"), 2000);
        go = false;
      } else if (M->InStructure == 1) {
        M->SetInStructure(0);
        // The mirror of the choice in StructureDropTarget: a saved 3 is restored when
        // WasInStructure is not set and becomes 0 when it is.
        M->SetEntrenchment(M->SavedEntrenchment < 1 || M->WasInStructure ? 0 : M->SavedEntrenchment);
      }
    } else if (const auto* elt = dynamic_cast<const TGameElt*>(&target)) {
      if (elt->UID == SelGroupUID && elt->Tag == "{Group}") {
        // Dropped on itself: no target.
      } else if (elt->Tag == "{Structure}") {
        // This call can also move r1 to the structure's region, so r1 must not be used for
        // decisions before it.
        T = StructureDropTarget(*this, *elt, *M, r1);
      } else if (elt->Tag == "{Group}" && !M->IsTabbed()) {
        const TRegion* there = faction->Regions->Fetch(r1, true);
        T = there ? there->GetGroupByUID(elt->Parent, elt->UID) : nullptr;
        // The stack is looked for where it was dropped, then in the start region, and at last in
        // the index of all forces, but that only if M stands outside r1. A tabbed stack found this
        // way is no target.
        if (!T) {
          const TRegion* here = faction->Regions->Fetch(r0, true);
          T = here ? here->GetGroupByUID(elt->Parent, elt->UID) : nullptr;
        }
        if (!T && M->StartSubSpace != r1) T = TForceIndex::FindGroup(elt->UID);
        if (T && T->IsTabbed()) T = nullptr;
      }
    }
    // 5. A target decides the regions; a stack that can go ashore but not stay
    // where it is, or that is carried and free to land, is disembarking.
    if (T) {
      // The target may stand in another region than the one under the mouse, and its own region
      // counts. The test for disembarking needs both final values, so it comes after this.
      r1 = T->StartSubSpace;
      r0 = M->StartSubSpace;
    }
    const bool disembarking =
        (M->CanEnterRegion(r1, false) && !M->CanEnterRegion(r0, false)) || M->GetLinkState() == lsCarriedFree;
    // 6. Refusals and the special cases.
    if (go && T && IsLinked(*M) && M->LinkGroupUID != T->UID) {
      // A linked stack may be dropped on its partner only; another target would mean a second
      // link.
      ShowTimedMessage(Localize("strOnlyOneLandGrpOp"), 2000);
      go = false;
    } else if (go && T && M->HasOrder(DropOrderRiver) && T->GetKind() == DropKindNaval) {
      ShowTimedMessage("Can't use river move before loading", 2000);
      go = false;
    } else if (go && T && T->GetKind() == DropKindNaval && S && IsLinked(*T) && T->LinkGroupUID != S->UID) {
      ShowTimedMessage(Localize("strOnlyOneNavGrpOp"), 2000);
      go = false;
    } else if (go && S && IsLinked(*S) && (!T || T->UID != S->LinkGroupUID)) {
      // Units may leave a linked stack only towards that stack's partner. The split is already
      // done at this point, so it is marked for undoing.
      ShowTimedMessage(Localize("strOnlyOneNavGrpOp"), 2000);
      undoSplit = true;
      go = false;
    } else if (go && disembarking && r1 == r0) {
      go = false;
      // Dropping a disembarking stack back on its own region is how the player calls the landing
      // off: the links of both sides are cleared.
      if (M->GetLinkGroup()) {
        M->ClearBothLinking(false);
        ShowTimedMessage(Localize("strAbortingDisembark"), 2000);
      } else {
        // A carried stack without its carrier is a broken link, not a reason
        // to end the game: the drop does nothing.
        WriteLog({"TGameSim.UnifiedDrop", "Group is disembarking, but can't find linked group"}, LogError);
      }
    } else if (go && M->GetLinkState() == lsTransported && r1 != r0) {
      // A new destination given during loading cancels the loading and is not itself carried out;
      // the player has to drop again.
      ShowTimedMessage(Localize("strLoadingGrpNewOp"), 2000);
      M->CancelMove(false);
      go = false;
    } else if (go && !T) {
      TGroup* linked = M->GetLinkGroup();
      if (!M->CanEnterRegion(r1, false)) {
        // The text must be read before another entry test on M, since it tells the cause of the
        // last refusal.
        ShowTimedMessage(PathRefusalText(*M), 2000);
        undoSplit = true;
        go = false;
      } else if (M->GetKind() == DropKindLand && ((linked && linked->IsMoving()) ||
                                                  (S && S->GetKind() == DropKindNaval && S->IsMoving()))) {
        // Units cannot go ashore from a fleet that is under way. The carrier is either the linked
        // stack or, when units were split off, the stack they came from.
        ShowTimedMessage(Localize("strNoLandMoveAfterFleet"), 2000);
        go = false;
      } else if (r1 != r0 && !M->PathExists(r1, false, ShiftHeld(), false)) {
        ShowTimedMessage(NoPathText(*M), 2000);
        go = false;
      }
    }
    // 7. Transport checks and the order itself.
    if (go && S && !S->CanEnterRegion(S->StartSubSpace, false) && S->GetKind() != DropKindNaval) {
      // A land stack that could not stand in its region by itself is being carried, and units may
      // not be split from it.
      ShowTimedMessage(Localize("strExcludingTransport"), 2000);
      undoSplit = true;
      go = false;
    }
    if (go && T && T->GetCurrentTerrainNeed() >= 1 && T->GetAbilityTotal() == 0) {
      ShowTimedMessage(Localize("strExcludingTransport"), 2000);
      undoSplit = true;
      go = false;
    }
    if (go && T && PlayerFaction && PlayerFaction->AILevel == 0 && T->GetFreeCapacity() < 0) {
      // This applies only while the player faction's AILevel is 0. A free capacity of exactly 0
      // still passes; only an overloaded target is refused.
      ShowTimedMessage(Localize("strExcludingTransport"), 2000);
      undoSplit = true;
      go = false;
    }
    // A stack of another faction can be shifted within its region but not sent to a different one.
    // No message is shown.
    if (go && PlayerFaction && M->FactionUID != PlayerFaction->UID && r1 != r0) go = false;
    if (go && T) {
      // Either side may be dragged: an army dropped on a fleet in port and a fleet in port dropped
      // on an army are measured alike, with cargo and carrier swapped.
      const bool mBoardsT = M->GetKind() == DropKindLand && T->GetKind() == DropKindNaval && T->IsInPort();
      const bool tBoardsM = T->GetKind() == DropKindLand && M->GetKind() == DropKindNaval && M->IsInPort();
      if ((mBoardsT && !FitsAboard(*M, *T)) || (tBoardsM && !FitsAboard(*T, *M))) {
        ShowTimedMessage(Localize("strNotEnoughTransport"), 2000);
        go = false;
      }
    }
    // A target that carries or is carried by another stack elsewhere is busy.
    if (go && T && IsLinked(*T) && T->LinkGroupUID != M->UID && T->StartSubSpace != M->StartSubSpace) go = false;
    bool boarding = false;
    // T stays set after an interception or a boarding, so this flag, not T, tells the later steps
    // whether the two stacks become one.
    bool mergeWithT = T != nullptr;
    if (go && T && !M->CanEnterRegion(r1, true)) {
      const TRegionCmn* shared = RegionCmns ? RegionCmns->Fetch(r1) : nullptr;
      const int32_t blockState = shared ? shared->BlockState : 0;
      // Refused only when all three hold: the region is not blocked, T cannot carry M, and T has
      // no partner. A blocked region or an existing link lets the order go on to boarding.
      if (blockState == 0 && !T->CanCarry(r1, nullptr, M) && !T->GetLinkGroup()) {
        ShowTimedMessage(Localize("strNotEnoughTransport"), 2000);
        go = false;
      } else if (r1 == r0) {
        ShowTimedMessage(FormatLocal(Localize("strHasBoardedFleet"), {M->GetName(), T->GetName()}), 0);
      } else {
        ShowTimedMessage(FormatLocal(Localize("strWillBoardFleet"), {M->GetName(), T->GetName()}), 0);
        boarding = true;
        // Destination and link are in place before the path is tested, so a failure has to go
        // through CancelMove and not just clear go.
        SetDestination(*M, r1);
        M->MakeLinking(T);
        if (!M->PathExists(r1, false, ShiftHeld(), false) || !LandsWhereItCan(*M, *T)) {
          ShowTimedMessage(NoPathText(*M), 2000);
          M->CancelMove(false);
          go = false;
        }
      }
    }
    // In the editor this is skipped and the flag for merging stays set, so a stack dropped on one
    // in another region joins it at once.
    if (go && T && !EditorMode && T->StartSubSpace != M->StartSubSpace && !boarding) {
      // A stack in another region is intercepted, not merged with.
      if (!M->PathExists(r1, false, ShiftHeld(), false)) {
        ShowTimedMessage(NoPathText(*M), 2000);
        go = false;
      } else {
        ShowTimedMessage(FormatLocal(Localize("StrIntercept"), {T->GetName(), M->GetName()}), 2000);
        M->InterceptFactionUID = T->FactionUID;
        TUnit* picked = T->PickUnitForDamage();
        // The target is remembered by its faction and one of its units; -1 stands for a target
        // that offered no unit.
        M->InterceptUnitUID = picked ? picked->UID : -1;
        // No longer a merge target: the stack moves on towards it.
        mergeWithT = false;
      }
    }
    // Shift in the own region keeps the move under way: only the counter moves.
    if (go && !EditorMode && r1 != r0 && (!mergeWithT || boarding)) {
      if (!boarding) {
        SetDestination(*M, r1);
        const TRegion* start = faction->Regions->Fetch(r0, true);
        if (wasInside && start && start->IsBesieged()) M->SetPosture(0);
        if (S) ShowTimedMessage(FormatLocal(Localize("strNewGroupCreated"), {M->GetName()}), 2000);
      } else {
        // A boarding stack ends where the fleet's counter ends. With the merge flag cleared and
        // boarding set, none of the three branches below runs, so the counter is not placed again.
        M->SetEndX(T->EndX);
        M->SetEndY(T->EndY);
        mergeWithT = false;
      }
      // Units landing from a split keep a link to the stack they leave.
      if (disembarking && S) M->MakeLinking(S);
    }
    // The counter's end: none for a fleet dropped on land, else a place of the
    // placement grid, which a move inside its own region also starts from.
    const auto placeCounter = [&](bool alsoStart) {
      if (M->GetKind() == DropKindNaval && RegionDefs && RegionDefs->IsLandRegion(r1)) {
        M->SetEndX(-1);
        M->SetEndY(-1);
        return;
      }
      int32_t x = 0, y = 0;
      // A unit drag is recognised by S, which picks the other set of shifts in DropPosition.
      DropPosition(*M, S != nullptr, x, y);
      M->SetEndX(x);
      M->SetEndY(y);
      if (alsoStart) {
        M->SetStartX(x);
        M->SetStartY(y);
      }
    };
    if (go && mergeWithT) {
      // The merge: units move from the end of M until M is empty or T is full.
      MediaPlaySound(DropMoveSound(*M, r1));
      // A target of another faction is left alone here: only the sound is played and M stays as it
      // is.
      if (T != M && T->FactionUID == M->FactionUID) {
        TGroup* moving = M;
        if (T->AddGroup(moving, false, false)) {
          T->Update(1);
          // M is about to be killed, so it must first stop being the selection and leave its
          // region's list. Setting M to null afterwards keeps step 8 away from it.
          if (SelGroupUID == M->UID || S) SelGroupUID = -1;
          if (TRegion* here = faction->Regions->Fetch(M->StartSubSpace, true)) here->DetachGroup(M, false);
          faction->KillGroup(M, false);
          M = nullptr;
          SetSelGroup(T);
        } else {
          WriteLog({"TGameSim.UnifiedDrop", "Unable to complete the merge order", M->UID, M->GetName(), ">", T->UID,
                    T->GetName()},
                   LogError);
        }
      }
    } else if (go && !boarding && !T && r1 == r0) {
      // A new place in the same region: only the counter moves.
      if (S) ShowTimedMessage(FormatLocal(Localize("strNewGroupCreated"), {M->GetName()}), 2000);
      MediaPlaySound("$sndTick");
      // Dropping in the own region ends a move under way, unless Shift is held.
      if (!ShiftHeld() && M->IsMoving()) M->CancelMove(false);
      placeCounter(true);
      // The counter of a stack carried along, or of its carrier, follows.
      if (TGroup* linked = M->GetLinkGroup()) {
        // The partner's state decides which end of its counter follows: the end point for
        // lsCarrierBoundCargo, the start point for lsCarrierFreeCargo. In other states the partner
        // stays put.
        const int32_t state = linked->GetLinkState();
        if (state == lsCarrierBoundCargo) {
          linked->SetEndX(M->StartX);
          linked->SetEndY(M->StartY);
        } else if (state == lsCarrierFreeCargo) {
          linked->SetStartX(M->StartX);
          linked->SetStartY(M->StartY);
        }
      }
    } else if (go && !boarding && (!T || !mergeWithT)) {
      // A move to another region.
      MediaPlaySound(DropMoveSound(*M, r1));
      placeCounter(false);
      M->MarchTogether();
    }
  } catch (const std::exception& e) {
    // The failure is logged and control goes on to step 8, which works with whatever M, S and T
    // hold by then.
    WriteLog({"TGameSim.UnifiedDrop", "Exception caught:", e.what()}, LogError);
  }
  // 8. The closing step runs after every outcome.
  try {
    if (undoSplit && S && M && M != S) {
      // The units are listed first because they are read by index, and moving them during the loop
      // would shift the places.
      std::vector<TUnit*> back;
      for (int32_t i = 0; i < M->Count(); ++i) back.push_back(M->GetUnit(i));
      for (TUnit* unit : back) S->AddUnit(unit, 4);
      if (faction) faction->KillGroup(M, false);
      M = nullptr;
      result = false;
    }
    TGroup* chosen = nullptr;
    // The first stack with units wins, in the order M, S, T. After a split that merged into T, M
    // is null and so the source S is selected again; after a whole stack merged, T is.
    for (TGroup* group : {M, S, T})
      if (!chosen && group && group->Count() > 0) chosen = group;
    if (chosen) SetSelGroup(chosen);
    else UnSelectGameElt();
    if (faction && M && M->Count() == 0) faction->KillGroup(M, false);
    if (faction && S && S->Count() == 0) faction->KillGroup(S, false);
    for (TGroup* group : {S, M, T})
      if (group) group->Update(1);
    if (RegionCmns) {
      if (r0 >= 0) RegionCmns->Update(r0, RegionUpdateGroups);
      if (r1 >= 0 && r1 != r0) RegionCmns->Update(r1, RegionUpdateGroups);
    }
    if (TPanelState* panel = Interface.Panel(PanelStackWin)) panel->ScrollRow = std::max(0, panel->ScrollRow - 1);
    if (TGroup* selected = GetSelGroup()) {
      // A locked stack may not keep a move, so it is cancelled; otherwise the path costs are
      // worked out anew for the changed stack.
      if (selected->IsLocked(false, 0)) selected->CancelMove(false);
      else selected->CalcPathCosts();
      if (TFaction* owner = selected->GetFaction()) {
        // A move the rail or river network cannot carry any more goes on foot.
        owner->CalcTransportUsage();
        // A pool of 40 with 45 used takes the rail order away, 45 with 45 keeps it. Both tests use
        // the sums made just before, and the sums are made again afterwards because an order may
        // have gone.
        if (int64_t{owner->GetRailPoolIfRuled()} < owner->GetRailUsed()) selected->SetOrder(DropOrderRail, false, false);
        if (int64_t{owner->GetRiverPoolIfRuled()} < owner->GetRiverUsed())
          selected->SetOrder(DropOrderRiver, false, false);
        owner->CalcTransportUsage();
      }
      // A moving stack can neither lie in ambush nor entrench. Disbanding and surrender are
      // cleared after it in every case, moving or not.
      if (selected->IsMoving()) {
        selected->SetOrder(DropOrderAmbush, false, false);
        selected->SetOrder(DropOrderEntrench, false, false);
      }
      selected->SetOrder(DropOrderDisband, false, false);
      selected->SetOrder(DropOrderSurrender, false, false);
    }
    if (PlayerFaction) {
      // The top bar's sums follow the orders just given.
      PlayerFaction->CalcAssetRecords();
      PlayerFaction->PowerUsage = PlayerFaction->GetAllPowerUsage(false);
    }
  } catch (const std::exception& e) {
    WriteLog({"TGameSim.UnifiedDrop", "Exception caught:", e.what()}, LogError);
  }
  return result;
}

// Turns the mouse position into the counter's corner. With a counter of 60 by 40 and the mouse at
// 500, 300, a unit drag gives 455, 295, the military mode with a sub-state 485, 295, and the other
// case 445, 235, before the settings' shifts and the grid.
void TGameSim::DropPosition(const TGroup& group, bool unitDrag, int32_t& x, int32_t& y) const {
  const int32_t w = Interface.CounterWidth, h = Interface.CounterHeight;
  if (unitDrag) {
    x = MouseMapX - w / 2;
    y = MouseMapY - h / 2;
  } else if (Interface.MainMode == "stMilitary" && Interface.SubState) {
    x = MouseMapX - w / 2 + 30;
    y = MouseMapY - h / 2;
  } else {
    x = MouseMapX - w / 2 - 10;
    y = MouseMapY - 2 * h;
  }
  x -= 15;
  y += 15;
  const bool land = group.GetKind() == DropKindLand;
  // The shift for units comes first, so a unit drag uses the 2D setting even when Use3D is on.
  if (unitDrag) {
    x += ino2DUnitDropShiftX;
    y += ino2DUnitDropShiftY;
  } else if (Use3D) {
    x += land ? ino3DArmyDropShiftX : ino3DFleetDropShiftX;
    y += land ? ino3DArmyDropShiftY : ino3DFleetDropShiftY;
  } else {
    x += land ? ino2DArmyDropShiftX : ino2DFleetDropShiftX;
    y += land ? ino2DArmyDropShiftY : ino2DFleetDropShiftY;
  }
  // Snapping comes last; a shift added after it would push the counter off the grid.
  SnapToGrid(x, y);
}

std::string TGameSim::DropMoveSound(const TGroup& group, int32_t regionUID) const {
  if (group.GetKind() != DropKindNaval) return MoveSoundName(group);
  TRandomGenerator& dice = DisplayRandom();
  const bool steam = group.HasHeavyProtection();
  if (RegionDefs && RegionDefs->IsLandRegion(regionUID)) {
    // Of the ten draws, 0 gives the first steam sound, 1 and 2 the second, 3 to 7 the third, 8 and
    // 9 the fourth. Without steam, 0 to 5 give the second sound and the rest the first.
    const int32_t draw = dice.Next(10);
    if (steam) {
      if (draw < 1) return "$sndToHarbor";
      if (draw < 3) return "$sndToHarbor2";
      if (draw < 8) return "$sndToHarbor3";
      return "$sndToHarbor4";
    }
    return draw < 6 ? "$sndToHarbor2" : "$sndToHarbor";
  }
  if (steam) {
    // The open-sea terrains sound like the sea, every other water like a river.
    const TTerrainDef* terrain = RegionDefs ? RegionDefs->GetTerrainDef(regionUID) : nullptr;
    const bool sea = terrain && (terrain->UID == 1 || terrain->UID == 2);
    return sea ? "$sndSteamSea" : "$sndSteamRiver";
  }
  return dice.Next(2) == 0 ? "$sndToSea" : "$sndToSea2";
}

// The tests run from the broadest to the narrowest: ship, aircraft, guns by the family of the
// first model, else soldiers. A definition without models therefore sounds like soldiers.
std::string TGameSim::RecruitSound(const TUnitDef& def) {
  if (def.GetKind() == DropKindNaval) return "$sndShipRecruit";
  if (def.GetDomain() == AirDomain) return "$sndAirRecruit";
  const TModel* model = def.ModelTypes.Count() > 0 ? def.GetFirstModel() : nullptr;
  if (model && model->Family >= FirstGunFamily && model->Family <= LastGunFamily) return "$sndGunRecruit";
  return "$sndSoldierRecruit";
}

// Splits the names at each bar and draws one. Empty parts are skipped, so "a||b" gives a and b,
// and "a|" gives only a. An empty result means that nothing is to be played.
std::string TGameSim::DecisionSound(const std::string& soundsPlayed) {
  std::vector<std::string> sounds;
  size_t from = 0;
  while (from <= soundsPlayed.size()) {
    const size_t bar = soundsPlayed.find('|', from);
    const std::string name = soundsPlayed.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
    if (!name.empty()) sounds.push_back(name);
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  if (sounds.empty()) return std::string();
  // A single name needs no draw, so the generator is left untouched.
  if (sounds.size() == 1) return sounds.front();
  return sounds[static_cast<size_t>(DisplayRandom().Next(static_cast<int32_t>(sounds.size())))];
}

// True means that the drop got as far as the cost check, not that a unit was raised: lacking
// assets also gives true, after a message. A bad slot, no region, a refusal or an exception gives
// false.
bool TGameSim::DropUnit(const TGameElt& dragged) {
  bool result = false;
  try {
    const int32_t slot = GetBuildSlot(dragged.UID);
    if (slot < 0 || slot >= RecruitSlots.Count() || !PlayerFaction) return false;
    const int32_t defUID = RecruitSlots.Get(slot);
    const TUnitDef* def = UnitDefs ? UnitDefs->Get(defUID) : nullptr;
    if (!def) {
      WriteLog({"TGameSim.DropUnit", "Widget unit of UID", dragged.UID, "was not found"}, LogError);
      return false;
    }
    if (HoverRegion == -1) return false;
    TFaction& faction = *PlayerFaction;
    // Zero means that the unit may be raised here; another value is the reason for the refusal.
    const int32_t reason = faction.CheckRaiseUnitInRegion(HoverRegion, defUID);
    if (reason != 0) {
      ShowTimedMessage(RaiseRefusalText(reason), 3000);
      return false;
    }
    TAssetsRec cost;
    faction.GetUnitDefCost(defUID, cost);
    if (faction.CanAffordByBalance(cost)) {
      if (TGroup* group = faction.CreateUnitInRegion(HoverRegion, defUID, true, true)) SetSelGroup(group);
      // The force pool and the recruit panel count the new unit at once.
      faction.CountUnitsByDef();
      // Comes after the unit is created, so that its cost is in the balance before the next drop
      // is checked against it.
      faction.UpdateOverallBalance();
      MediaPlaySound(RecruitSound(*def));
    } else {
      ShowTimedMessage(Localize("strNotEnoughAssetsUnits"), 0);
    }
    if (RegionCmns) RegionCmns->Update(HoverRegion, RegionUpdateGroups);
    result = true;
  } catch (const std::exception& e) {
    WriteLog({"TGameSim.DropUnit", "Exception caught:", e.what()}, LogError);
  }
  return result;
}

// Like DropUnit, gives true once the decision has passed the checks, even if it was not queued and
// the player only got the message.
bool TGameSim::DropDecision(const TGameElt& dragged) {
  bool result = false;
  try {
    const int32_t slot = GetBuildSlot(dragged.UID);
    if (slot < 0 || slot >= DecisionSlots.Count() || !PlayerFaction) return false;
    const int32_t decisionUID = DecisionSlots.Get(slot);
    if (!RgnDecisionDefs || !RgnDecisionDefs->Get(decisionUID)) {
      WriteLog({"TGameSim.DropDecision", "Widget Decision of UID", dragged.UID, "was not found"}, LogError);
      return false;
    }
    if (HoverRegion == -1) return false;
    TFaction& faction = *PlayerFaction;
    // A decision queued already would be refused by the validity test without
    // a word; the player is told why instead.
    const bool queued = faction.FindRgnDecisionAct(HoverRegion, decisionUID) >= 0;
    // Zero means valid. Other refusals end the drop in silence; a decision already queued skips
    // this test to reach the message below.
    if (!queued && faction.IsRgnDecisionActValid(HoverRegion, decisionUID, CurrentTurn, true) != 0) return false;
    if (!queued && faction.AddRgnDecisionAct(HoverRegion, decisionUID, CurrentTurn)) {
      faction.UpdateOverallBalance();
      const std::string sound = DecisionSound(RgnDecisionDefs->Get(decisionUID)->SoundsPlayed);
      if (!sound.empty()) MediaPlaySound(sound);
    } else {
      // Reached for a decision already queued and for one that could not be added; the region is
      // refreshed in both cases.
      ShowTimedMessage(Localize("strNoDropDecision"), 0);
    }
    if (RegionCmns) RegionCmns->Update(HoverRegion, RegionUpdateStructures);
    CalcRegionClaims();
    result = true;
  } catch (const std::exception& e) {
    WriteLog({"TGameSim.DropDecision", "Exception caught:", e.what()}, LogError);
  }
  return result;
}

// All or nothing: a single unit no longer in production leaves the whole stack untouched. A stack
// without units passes the loop and is removed.
bool TGameSim::DisbandNewRecruits(TGroup* group) {
  if (!group || !PlayerFaction) return false;
  for (int32_t i = 0; i < group->Count(); ++i)
    if (!group->GetUnit(i)->IsInProduction()) return false;
  // The selection is dropped while the stack still exists, before KillGroup removes it.
  if (group->UID == SelGroupUID) UnSelectGameElt();
  PlayerFaction->KillGroup(group, false);
  PlayerFaction->UpdateOverallBalance();
  MediaPlaySound("$sndSoldierRecruit");
  return true;
}

}  // namespace tolk
