// The orders that wait for a region click (strategic redeployment and distant unload), and combining and detaching the selected units.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/local_strings.h"
#include "core/code_texts.h"
#include "core/log.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "game/map_anchors.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t RedeployOrder = 31;
constexpr int32_t RailOrder = 20;
constexpr int32_t UnloadOrder = 14;
constexpr int32_t MinRedeployControl = 25;
constexpr int32_t HighLeaderRank = 3;

// The range is tested before the region is looked up, so a click outside the table or a null
// faction gives false. Both region-click orders check their target through this.
bool IsKnownLandRegion(TFaction* faction, int32_t regionUID) {
  return RegionDefs && regionUID >= 0 && regionUID < RegionDefs->Count() && RegionDefs->IsLandRegion(regionUID) &&
         faction && faction->IsRegionKnown(regionUID);
}

// Does not check the range. The callers have passed the region through IsKnownLandRegion first.
std::string RegionName(int32_t regionUID) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->Name : std::string();
}

// The stack the unit leaves in: its own when it is alone there, else a new
// stack of the same posture and kind in the same region.
TGroup* StackOfItsOwn(TFaction& faction, TGroup& stack, TUnit& unit) {
  // A count of 1 is taken to mean that the unit is the one in the stack, so callers must pass a
  // unit of that same stack. The result is nullptr when no new stack could be made.
  if (stack.Count() == 1) return &stack;
  TGroup* made = faction.CreateGroup(faction.Regions->Fetch(stack.StartSubSpace, true), -2, stack.Posture, false, 0,
                                     stack.GetKind(), "_genName");
  if (made) made->AddUnit(&unit, 4);
  return made;
}

}  // namespace

void TGameSim::ExportRegionFirstClick() {
  // Takes the first left release over a region. A release over no region leaves -999 standing, and
  // the order goes on waiting.
  if (PendingOrderRegion == -999 && LeftReleased && HoverRegion >= 0) PendingOrderRegion = HoverRegion;
  if (!GameStarted || PendingOrderRegion < 0) return;
  // Both methods set PendingOrderRegion back to -1, which keeps one click from being carried out
  // again on the next call.
  if (PendingOrderKind == 1) OnFinalizeStratRedeployOrder();
  else if (PendingOrderKind == 2) OnFinalizeDistantUnloadOrder();
}

void TGameSim::OnFinalizeStratRedeployOrder() {
  // The step reached is written to the log with an exception, to show how far the order got.
  int32_t step = 0;
  TGroup* moved = nullptr;
  try {
    step = 10;
    // Under rule 1 the first selected unit is moved at once. Under rule 2 the stack as a whole is
    // given the region as its target.
    const int32_t region = PendingOrderRegion;
    TGroup* stack = GetSelGroup();
    if (rulStratRedeploy == 1) {
      TUnit* unit = SelUnits.Count() > 0 ? GetSelUnits(0) : nullptr;
      TRegion* record = PlayerFaction && IsKnownLandRegion(PlayerFaction, region)
                            ? PlayerFaction->Regions->Fetch(region, true)
                            : nullptr;
      step = 20;
      // The player's control of the region must be at least 25: 24 is refused and 25 is accepted.
      // A region that is not known land has no record here and is refused the same way.
      if (!record || !unit || !stack || record->Control < MinRedeployControl) {
        ShowTimedMessage(Localize("strIllegalRegionChoosen"), 0);
      } else {
        step = 30;
        ShowTimedMessage(FormatLocal(Localize("strFinalizeRedeploy"), {unit->Name, RegionName(region)}), 0);
        // The origin is noted before the move, because OnRollBackStratRedeployOrder sends the unit
        // back to this region and treats -1 as not redeployed.
        unit->RedeployFrom = stack->StartSubSpace;
        // Counted here and counted down again by the rollback; the two must stay paired.
        ++PlayerFaction->StratRedeploysMade;
        step = 40;
        moved = StackOfItsOwn(*PlayerFaction, *stack, *unit);
        if (moved) record->MoveGroupInto(moved, true);
      }
      step = 50;
      // An illegal region ends the order too. The player has to press the button again to choose
      // another.
      PendingOrderKind = 0;
      PendingOrderRegion = -1;
      // A unit that was alone moves with its own stack, and SetSelGroup returns early for a stack
      // already selected. Clearing the selection first makes it select the stack afresh, with its
      // path and caches renewed.
      UnSelectGameElt();
      if (moved) SetSelGroup(moved);
    } else if (rulStratRedeploy == 2) {
      const bool valid = PlayerFaction && stack && stack->Count() > 0 && IsKnownLandRegion(PlayerFaction, region);
      step = 20;
      // StratRedeploy is asked last, once the stack is known to hold units and the region to be
      // known land.
      if (valid && PlayerFaction->StratRedeploy(*stack, region)) {
        ShowTimedMessage(FormatLocal(Localize("strFinalizeRedeploy"), {stack->GetName(), RegionName(region)}), 0);
        // While this is not -1, a further click on the order does not ask for another region.
        stack->RedeployRegionUID = region;
      } else {
        ShowTimedMessage(Localize("strIllegalRegionChoosen"), 0);
      }
      PendingOrderKind = 0;
      PendingOrderRegion = -1;
    }
  } catch (const std::exception& e) {
    // The order is dropped and the click does nothing: a failed redeployment
    // must not end the game the player is giving orders in.
    PendingOrderKind = 0;
    // Without this reset ExportRegionFirstClick would run the failed order again on its next call.
    PendingOrderRegion = -1;
    WriteLog({"TGameSim.OnFinalizeStratRedeployOrder", "Exception caught", e.what(), "ExportStep:", step}, LogError);
  }
}

void TGameSim::OnRollBackStratRedeployOrder() {
  int32_t step = 0;
  try {
    step = 10;
    TGroup* stack = GetSelGroup();
    if (rulStratRedeploy == 1) {
      TUnit* unit = SelUnits.Count() > 0 ? GetSelUnits(0) : nullptr;
      TGroup* moved = nullptr;
      // The unit must have been redeployed, so it has an origin, and the faction must still allow
      // it to be moved.
      if (unit && stack && PlayerFaction && unit->RedeployFrom != -1 && PlayerFaction->IsUnitRedeployable(*unit)) {
        step = 20;
        ShowTimedMessage(FormatLocal(Localize("strAbortedRedeploy"), {unit->Name}), 0);
        --PlayerFaction->StratRedeploysMade;
        // The origin is read first and RedeployFrom is cleared after the move, so the field is not
        // lost while it is still needed.
        const int32_t origin = unit->RedeployFrom;
        moved = StackOfItsOwn(*PlayerFaction, *stack, *unit);
        step = 30;
        // The way back is the same as the way out: the unit leaves in a stack of its own unless it
        // is already alone.
        if (moved) PlayerFaction->Regions->Fetch(origin, true)->MoveGroupInto(moved, true);
        unit->RedeployFrom = -1;
        stack->SetOrder(RedeployOrder, false, false);
      }
      step = 40;
      // Cleared before selecting for the same reason as in OnFinalizeStratRedeployOrder: the moved
      // stack may be the one already selected.
      UnSelectGameElt();
      if (moved) SetSelGroup(moved);
    } else if (rulStratRedeploy == 2 && stack && stack->HasOrder(RedeployOrder)) {
      ShowTimedMessage(FormatLocal(Localize("strAbortedRedeploy"), {stack->GetName()}), 0);
      // No unit is moved under rule 2. The target is dropped, and both flags that were set with
      // the order, redeploy and rail, are cleared.
      stack->RedeployRegionUID = -1;
      stack->SetOrder(RedeployOrder, false, false);
      stack->SetOrder(RailOrder, false, false);
    }
  } catch (const std::exception& e) {
    WriteLog({"TGameSim.OnRollBackStratRedeployOrder", "Exception caught", e.what(), "ExportStep:", step}, LogError);
  }
}

void TGameSim::OnFinalizeDistantUnloadOrder() {
  int32_t step = 0;
  try {
    step = 10;
    const int32_t region = PendingOrderRegion;
    // The pending order is cleared before anything can return or throw, so no way out of this
    // method leaves it waiting.
    PendingOrderKind = 0;
    PendingOrderRegion = -1;
    TGroup* fleet = GetSelGroup();
    if (!fleet) return;
    // Tabbed holds the target region for this order. It goes back to -1 when the target is
    // refused, when the fleet already has a linked stack, and when the landing is set up at once.
    fleet->Tabbed = region;
    // The troops are split off before the region is judged, because CanEnterRegion has to be asked
    // of the land stack without its ships.
    TGroup* land = fleet->SplitLandFromNav(0);
    if (!land) {
      if (FullDebug)
        WriteLog({"TGameSim.OnFinalizeDistantUnloadOrder: SplitLandFromNav: LandGroup is nil!"}, LogWarning);
      return;
    }
    step = 20;
    TIntList around;
    RegionDefs->GetAdjLandRegionsList(fleet->StartSubSpace, around, true);
    // Puts the troops back aboard and removes the stack made for them, so land must not be used
    // after the call. Counting down keeps the remaining indices valid as units leave the stack.
    auto undoSplit = [&]() {
      for (int32_t i = land->Count() - 1; i >= 0; --i) fleet->AddUnit(land->GetUnit(i), 4);
      if (TFaction* faction = land->GetFaction()) faction->KillGroup(land, false);
    };
    // The target must be land the player knows, lie on a coast, and be open to the troops.
    const bool valid = IsKnownLandRegion(PlayerFaction, region) && RegionDefs->IsCoastalRegion(region) &&
                       land->CanEnterRegion(region, false);
    step = 40;
    if (!valid) {
      ShowTimedMessage(Localize("strIllegalRegionChoosen"), 0);
      undoSplit();
      fleet->Tabbed = -1;
      fleet->SetOrder(UnloadOrder, false, false);
      return;
    }
    ShowTimedMessage(FormatLocal(Localize("strDistUnloadRegionChoosen"), {RegionName(region)}), 0);
    // A region absent from the neighbours of the fleet's own is too far to land in directly. The
    // unload order and the target in Tabbed stay set for it.
    if (around.IndexOf(region) < 0) {
      // A distant coast: the troops stay aboard and land there during the turn.
      undoSplit();
      return;
    }
    // From here the region is adjacent and the landing is set up now, so the order is no longer
    // needed.
    fleet->SetOrder(UnloadOrder, false, false);
    // A fleet takes part in one linked operation at a time. If it already has one, the target is
    // dropped and the troops go back aboard.
    if (fleet->LinkGroupUID != -1) {
      ShowTimedMessage(Localize("strOnlyOneNavGrpOp"), 2000);
      fleet->Tabbed = -1;
      undoSplit();
      return;
    }
    fleet->MakeLinking(land);
    // PositionEditable is raised just around the change of destination and lowered again before
    // the end coordinates are set.
    land->PositionEditable = 1;
    land->EndGameSpace = MainMapUID;
    land->SetEndSubSpace(region);
    land->PositionEditable = 0;
    int32_t x = -1, y = -1;
    // Gives the point on the map for the target region, looked up by the fleet's faction and kind.
    // The -1 values are placeholders until then.
    GetCoo(fleet->GetFaction(), region, fleet->GetKind(), x, y);
    land->SetEndX(x);
    land->SetEndY(y);
    land->Update(4);
    fleet->Tabbed = -1;
  } catch (const std::exception& e) {
    WriteLog({"TGameSim.OnFinalizeDistantUnloadOrder", "Exception caught", "ExportStep:", step, e.what()}, LogError);
  }
}

// ---- Combining and detaching ----

namespace {

std::vector<TUnit*> SelectedUnits(const TGameSim& game) {
  std::vector<TUnit*> units;
  // Keeps the order of selection, which decides the receiver in FindReceiver. A UID that no longer
  // finds a unit is left out, so the list can be shorter than SelUnits.
  for (int32_t i = 0; i < game.SelUnits.Count(); ++i)
    if (TUnit* unit = game.GetSelUnits(i)) units.push_back(unit);
  return units;
}

// The first unit, in list order, that can take all the others; nullptr when none.
TUnit* FindReceiver(const std::vector<TUnit*>& units) {
  for (TUnit* receiver : units) {
    std::vector<TUnit*> others;
    for (TUnit* unit : units)
      if (unit != receiver) others.push_back(unit);
    // The candidate must take the whole rest at once; a unit that could take some of them does not
    // qualify.
    if (receiver->CanCombine(others)) return receiver;
  }
  return nullptr;
}

}  // namespace

bool TGameSim::CanCombineSelUnits() {
  const std::vector<TUnit*> units = SelectedUnits(*this);
  // At least two units are needed, which also makes the access to units[1] below valid.
  if (units.size() < 2 || units[0]->IsLocked()) return false;
  TUnit* a = units[0];
  TUnit* b = units[1];
  // A headquarters unit may not be joined with one whose leader has rank 3 or higher, whichever of
  // the two was selected first.
  if ((a->HasHQFamily() && b->GetLeaderRank() >= HighLeaderRank) ||
      (b->HasHQFamily() && a->GetLeaderRank() >= HighLeaderRank) || b->IsLocked())
    return false;
  return FindReceiver(units) != nullptr;
}

void TGameSim::CombineSelUnits() {
  if (!CanCombineSelUnits()) return;
  std::vector<TUnit*> units = SelectedUnits(*this);
  // FindReceiver takes the first unit that fits, so the order matters when either could receive.
  // With two units the headquarters is put first; a unit that merely has a leader goes first
  // unless the other is a sub-headquarters.
  if (units.size() == 2) {
    TUnit* second = units[1];
    if (second->HasSubHQFamily() || second->HasHQFamily() || (second->HasLeader() && !units[0]->HasSubHQFamily()))
      std::swap(units[0], units[1]);
  }
  TUnit* receiver = FindReceiver(units);
  if (!receiver) return;
  std::vector<TUnit*> others;
  for (TUnit* unit : units)
    if (unit != receiver) others.push_back(unit);
  // Fetched before the combination, so its ability caches can be reset once the units have
  // changed.
  TGroup* stack = receiver->GetParentGroup();
  // Leaders stay in the combination when someone in it leads or forms commands.
  bool keepLeaders = receiver->IsCombiCapable() || receiver->HasLeader();
  for (const TUnit* unit : others) keepLeaders = keepLeaders || unit->IsCombiCapable() || unit->HasLeader();
  receiver->Combine(others, keepLeaders, false);
  receiver->CheckCombiConsistency();
  // Replaces the whole selection with the receiver, so SelUnits does not go on naming units that
  // were merged into it.
  SelectSingleUnit(receiver);
  // The stack may now have fewer rows than the panel was scrolled down.
  if (TPanelState* panel = Interface.Panel(PanelStackWin)) panel->ScrollRow = 0;
  if (stack) stack->ResetAbilityCaches();
}

bool TGameSim::CanDetachSelUnit() {
  TUnit* unit = SelUnits.Count() > 0 ? GetSelUnits(0) : nullptr;
  if (!unit || unit->IsLocked()) return false;
  // A tagged headquarters under a leader of rank 3 or higher is not split up.
  if (!unit->HQTag.empty() && unit->HasHQFamily() && unit->GetLeaderRank() >= HighLeaderRank) return false;
  // Such a unit can be sliced into its elements even without a combination to break, the last step
  // of DetachSelUnit.
  if ((unit->HasSubHQFamily() || unit->HasLeader()) && unit->Count() > 1) return true;
  return unit->CanBreakCombination();
}

void TGameSim::DetachSelUnit() {
  TUnit* unit = SelUnits.Count() > 0 ? GetSelUnits(0) : nullptr;
  if (!unit) return;
  TGroup* stack = unit->GetParentGroup();
  // The move is stopped first, before the make-up of the stack changes.
  if (stack && stack->IsMoving()) stack->CancelMove(false);
  while (unit->CanBreakCombination()) {
    // A failed break has to leave the loop: CanBreakCombination could stay true and the loop would
    // never end.
    if (!unit->BreakCombination(unit->HasLeader(), true)) break;
    unit->CheckCombiConsistency();
  }
  unit->CheckLeaderConsistency();
  unit->CheckCombiConsistency();
  // Comes after the loop, so that what is left when the combinations are broken is sliced, and a
  // single element is left as it is.
  if ((unit->HasSubHQFamily() || unit->HasLeader()) && unit->Count() > 1) unit->SliceToElements(false);
}

}  // namespace tolk

namespace tolk {

namespace {

// One mark starts a new line of the hint and two start a new block.
constexpr char HintLine[] = "\xA7";
constexpr char HintBlock[] = "\xA7\xA7";

// The lines of a receiver's combination list: one per family of its unit
// definition, with the count; the sub-headquarters family with its own text.
std::string CombinationLines(const TUnit& unit, const char* subHQKey) {
  std::string lines;
  const TUnitDef* def = unit.GetUnitDef();
  if (!def) return lines;
  // FamilyTypes pairs each family with its count, keys and values sharing an index. Each line
  // brings its own leading mark, so the result can be added straight after a title.
  for (int32_t i = 0; i < def->FamilyTypes.Count(); ++i) {
    const int32_t family = def->FamilyTypes.Keys().Get(i);
    const int32_t count = def->FamilyTypes.Values().Get(i);
    const char* key = family == FamilySubordinateHQ ? subHQKey : "strCombOptionally";
    lines += HintLine;
    lines += FormatLocal(Localize(key), {std::to_string(count), UnitFamilyText(family)});
  }
  return lines;
}

}  // namespace

void TGameSim::GetCombineHint(std::string& text) {
  const std::vector<TUnit*> units = SelectedUnits(*this);
  if (units.size() < 2) {
    text = Localize("strCombOnlyOneSelected");
    return;
  }
  // Counts elements and not units: two units of 3 and 4 elements give 7.
  int64_t total = 0;
  for (const TUnit* unit : units) total += unit->Count();
  const std::string selected = FormatLocal(Localize("strCombNbInCuSelect"), {std::to_string(total)});
  const auto receiver =
      std::find_if(units.begin(), units.end(), [](const TUnit* unit) { return unit->IsCombiCapable(); });
  // The first unit able to form a combination is described alone, along with the limits. Without
  // one, each selected unit gets its own block, with a different text for the sub-headquarters
  // family.
  if (receiver != units.end()) {
    text = Localize("strCombSelectionHasHQ");
    text += HintLine;
    text += FormatLocal(Localize("strCombMaxAllowed"),
                        {std::to_string(MaxCombinedSubUnits), std::to_string(ldrMaxNbCombiUnits)});
    text += HintLine;
    text += selected;
    text += HintBlock;
    text += FormatLocal(Localize("strCombHQCanReceiveTitle"), {(*receiver)->Name});
    text += CombinationLines(**receiver, "strCombMustHave");
    return;
  }
  text = selected;
  for (const TUnit* unit : units) {
    text += HintBlock;
    text += FormatLocal(Localize("strCombHQCanReceiveTitle"), {unit->Name});
    text += CombinationLines(*unit, "strCombMandatory");
  }
  text += HintBlock;
  text += Localize("strCombCantGeneric");
}

}  // namespace tolk
