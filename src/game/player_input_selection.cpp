// The player's selection: clicks on game elements, the selected stack, units, structure, region and decision, the element look-ups, the pickers and the status line.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/not_built.h"
#include "core/view_state.h"
#include "definitions/region_decisions.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "game/replay.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "platform/clock.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// A status text stays this long after its own duration has run out.
constexpr uint64_t StatusLinger = 2000;
// Bits of KeyShift, so they are tested with a mask and hold whatever other keys are down.
constexpr int32_t ShiftBit = 1;
constexpr int32_t CtrlBit = 4;
// The file picker's rows take the last of the five tables of 128 UIDs (the
// first is the build slots, the next three the economy list's columns).
constexpr size_t FileListTable = 8;

// A look-up that fails leaves the click without effect: a stale element of
// the draw list (a stack merged away this frame) must never end the program,
// so the line is an error, not a critical one.
void LogEltMiss(const char* where, const char* what, const TGameElt& elt) {
  // Writes the element's whole identity, since what Parent and SuperParent refer to depends on its
  // kind.
  WriteLog({where, what, elt.UID, elt.Tag, elt.Parent, elt.SuperParent, elt.ImageName}, LogError);
}

TFaction* FactionOf(int32_t uid) { return GameFactions().GetFactionByUID(uid, false); }

}  // namespace

// ---- The status line ----

void TGameSim::ShowTimedMessage(const std::string& text, int32_t duration) {
  StatusText = text;
  // With a duration of 1500 the expiry is 1500 ticks from now, and with the linger of 2000 the
  // text goes after 3500.
  StatusExpiry = static_cast<uint64_t>(platform::TickCount()) + static_cast<uint64_t>(static_cast<int64_t>(duration));
}

std::string TGameSim::CurrentStatusText() {
  // The text is cleared when it is next read after its time, so no timer is needed. A newer
  // message simply replaces the text and the expiry.
  if (!StatusText.empty() && static_cast<uint64_t>(platform::TickCount()) > StatusExpiry + StatusLinger)
    StatusText.clear();
  return StatusText;
}

// Either source is enough, so the key also counts when there is no RenderInfos.
bool TGameSim::ShiftHeld() const { return (RenderInfos && RenderInfos->ShiftDown) || (KeyShift & ShiftBit) != 0; }
bool TGameSim::CtrlHeld() const { return (RenderInfos && RenderInfos->CtrlDown) || (KeyShift & CtrlBit) != 0; }

// ---- Selection accessors ----

TGroup* TGameSim::GetSelGroup() const { return SelGroupUID == -1 ? nullptr : TForceIndex::FindGroup(SelGroupUID); }

void TGameSim::SetSelGroup(TGroup* group) {
  const int32_t uid = group ? group->UID : -1;
  // Selecting the same stack again keeps the selected units, which Ctrl clicks on several units of
  // one stack depend on. Callers that need a fresh selection call UnSelectGameElt first.
  if (uid == SelGroupUID && (group || SelGroupUID == -1)) return;
  // The UID is kept and not the pointer. GetSelGroup looks the stack up each time, so callers must
  // be ready for nullptr when it no longer exists.
  SelGroupUID = uid;
  SelUnits.Clear();
  SelUnitUID = -1;
  PendingOrderKind = 0;  // a pending region-click order belongs to the stack it was given to
  PendingOrderRegion = -1;
  DetailIndex = -1;
  if (!group) return;
  // A stack with units starts with its first one selected; an empty stack leaves no unit selected.
  if (group->Count() > 0) SelectSingleUnit(group->GetUnit(0));
  if (TPanelState* panel = Interface.Panel(PanelStackWin)) panel->ScrollRow = 0;
  // The path, the ability caches and the units' combinations are brought up to date on selection,
  // before the panels and orders use them.
  group->PathExists(group->EndSubSpace, true, false, false);
  group->ResetAbilityCaches();
  for (int32_t i = 0; i < group->Count(); ++i) group->GetUnit(i)->CheckCombiConsistency();
}

void TGameSim::SelectSingleUnit(TUnit* unit) {
  // Keeps SelUnitUID and the list in step. A null unit empties both.
  SelUnits.Clear();
  SelUnitUID = unit ? unit->UID : -1;
  if (unit) SelUnits.Add(unit->UID);
}

TUnit* TGameSim::GetSelUnits(int32_t index) const {
  // Callers test the count first, because an index out of range is logged as an error. A valid
  // index can still give nullptr if the unit is gone.
  if (index < 0 || index >= SelUnits.Count()) {
    WriteLog({"TGameSim.GetSelUnits", "Index too high"}, LogError);
    return nullptr;
  }
  return TForceIndex::FindUnit(SelUnits.Get(index));
}

int32_t TGameSim::IndexOfSelUnit(const TUnit* unit) const { return unit ? SelUnits.IndexOf(unit->UID) : -1; }

void TGameSim::SetActiveWindow(int32_t panelUID) {
  // A new window in the game closes the open one, except the string-edit
  // dialog, which stays open under it.
  const TPanelState* stringEdit = Interface.Panel("STRINGEDIT");
  const bool stringEditOpen = stringEdit && stringEdit->UID == ActiveWindow;
  // Nothing is closed when no window is open, outside the main mode, or when the open window is
  // the string edit.
  if (ActiveWindow != -1 && !Interface.MainMode.empty() && !stringEditOpen) {
    TPanelState* open = nullptr;
    // ActiveWindow holds a UID while the panels are kept by name, so the open one has to be
    // searched for.
    for (auto& [name, panel] : Interface.Panels)
      if (panel.UID == ActiveWindow) open = &panel;
    if (open) open->Visible = false;
    else TOLK_NOT_BUILT("TGameStatesHandler.CloseModalDialog");  // a widget window
  }
  ActiveWindow = panelUID;
}

// Drops the details, the message and the structure, but leaves the selected stack and its units
// alone.
void TGameSim::ResetSelectionDetails() {
  DetailSubUnitUID = -1;
  DetailModelUID = -1;
  DetailIndex = -1;
  LastClickedUID = -1;
  SelMessage = -1;
  CurrentMessageRow = -1;
  ClearSelStructure();
}

TStructure* TGameSim::GetSelStructure() const {
  if (SelStructureUID == -1) return nullptr;
  // Samples are matched by UID alone. Other structures are looked up in their region, so
  // SelStructureUID and SelStructureRegion must be set together.
  for (const auto& sample : SampleStructures)
    if (sample && sample->UID == SelStructureUID) return sample.get();
  const TRegionCmn* common = RegionCmns && SelStructureRegion != -1 ? RegionCmns->Fetch(SelStructureRegion) : nullptr;
  return common ? common->Structures.GetStrucByUID(SelStructureUID, true) : nullptr;
}

void TGameSim::SetSelStructure(TStructure* structure) {
  // When the stored UID no longer finds a structure, GetSelStructure gives nullptr and equals a
  // null argument. The second test lets that case through, so the stale UID is cleared.
  if (structure == GetSelStructure() && (structure || SelStructureUID == -1)) return;
  SelStructureUID = structure ? structure->UID : -1;
  SelStructureRegion = structure ? structure->GetRegionUID() : -1;
}

void TGameSim::ClearSelStructure() {
  SelStructureUID = -1;
  SelStructureRegion = -1;
}

TRegion* TGameSim::GetSelRegion() const {
  // The record comes from the player's own faction, so a change of PlayerFaction changes the
  // result for the same SelRegion.
  if (SelRegion == -1 || !PlayerFaction || !PlayerFaction->Regions) return nullptr;
  return PlayerFaction->Regions->Fetch(SelRegion, false);
}

void TGameSim::SetSelRegion(TRegion* region) {
  const int32_t uid = region ? region->UID : -1;
  if (uid != SelRegion) SelRegion = uid;
}

TRgnDecisionDef* TGameSim::GetSelObject() const {
  // SelObject is an index into the decision definitions, checked at both ends because it may be -1
  // or left from another table.
  if (SelObject < 0 || !RgnDecisionDefs || SelObject >= RgnDecisionDefs->Count()) return nullptr;
  return RgnDecisionDefs->Get(SelObject);
}

void TGameSim::SetSelObject(const TRgnDecisionDef* definition) {
  const int32_t uid = definition ? definition->UID : -1;
  if (uid != SelObject) SelObject = uid;
}

void TGameSim::SetHighlightUID(int32_t uid) {
  if (uid != HighlightUID) HighlightUID = uid;
}

// ---- Element look-ups ----

TGroup* TGameSim::GetGroupFromGME(const TGameElt& elt) const {
  // For a stack, Parent is the faction. For units and sub-units the faction is in SuperParent.
  TFaction* faction = FactionOf(elt.Parent);
  if (!faction) {
    LogEltMiss("TGameSim.GetGroupFromGME", "Faction not found, (GME UID/EltType/Parent/Supar/BmpID):", elt);
    return nullptr;
  }
  TGroup* group = faction->GetGroupByUID(elt.UID, true);
  if (!group) LogEltMiss("TGameSim.GetGroupFromGME", "Group definition not found, (GME UID/EltType/Parent/Supar/BmpID):", elt);
  return group;
}

TUnit* TGameSim::GetUnitFromGME(const TGameElt& elt) const {
  TFaction* faction = FactionOf(elt.SuperParent);
  if (!faction) {
    LogEltMiss("TGameSim.GetUnitFromGME", "Faction not found, (GME UID/EltType/Parent/Supar/BmpID):", elt);
    return nullptr;
  }
  // For a unit, Parent is its stack. An element drawn before the unit changed stacks therefore
  // finds nothing, which is logged.
  TGroup* group = faction->GetGroupByUID(elt.Parent, true);
  if (!group) {
    LogEltMiss("TGameSim.GetUnitFromGME", "Group definition not found, (GME UID/EltType/Parent/Supar/BmpID):", elt);
    return nullptr;
  }
  TUnit* unit = group->GetUnitByUID(elt.UID, true);
  if (!unit) LogEltMiss("TGameSim.GetUnitFromGME", "Unit definition not found, (GME UID/EltType/Parent/Supar/BmpID):", elt);
  return unit;
}

TSubUnit* TGameSim::GetSubUnitFromGME(const TGameElt& elt) const {
  TFaction* faction = FactionOf(elt.SuperParent);
  if (!faction) {
    LogEltMiss("TGameSim.GetSubUnitFromGME", "Faction not found, (GME UID/EltType/Parent/Supar/BmpID):", elt);
    return nullptr;
  }
  // For a sub-unit, Parent is the unit, looked up in the faction directly without going through a
  // stack.
  TUnit* unit = faction->GetUnitByUID(elt.Parent, true);
  if (!unit) {
    LogEltMiss("TGameSim.GetSubUnitFromGME", "Unit definition not found, (GME UID/EltType/Parent/Supar/BmpID):", elt);
    return nullptr;
  }
  return unit->GetByUID(elt.UID, true);
}

TStructure* TGameSim::GetStrucFromGME(const TGameElt& elt) const {
  // The faction merely has to exist. The structure itself comes from the shared data of its
  // region, which is Parent here.
  if (!FactionOf(elt.SuperParent)) {
    WriteLog({"TGameSim.GetStrucFromGME", "Faction not found"}, LogError);
    return nullptr;
  }
  const TRegionCmn* common = RegionCmns ? RegionCmns->Fetch(elt.Parent) : nullptr;
  TStructure* structure = common ? common->Structures.GetStrucByUID(elt.UID, true) : nullptr;
  if (!structure)
    LogEltMiss("TGameSim.GetStrucFromGME", "Structure definition not found, (GME UID/EltType/Parent/Supar/BmpID):",
               elt);
  return structure;
}

TModel* TGameSim::GetSubModelFromGME(const TGameElt& elt) const {
  if (!FactionOf(elt.SuperParent)) {
    LogEltMiss("TGameSim.GetSubModelFromGME", "Faction not found, (GME UID/EltType/Parent/Supar/BmpID):", elt);
    return nullptr;
  }
  // For a model, Parent is the index of a unit definition, checked before use.
  if (!UnitDefs || elt.Parent < 0 || elt.Parent >= UnitDefs->Count() || !UnitDefs->Get(elt.Parent)) {
    LogEltMiss("TGameSim.GetSubModelFromGME", "Unit definition not found, (GME UID/EltType/Parent/Supar/BmpID):", elt);
    return nullptr;
  }
  // A model index out of range gives nullptr without a log line, unlike the failures above.
  return Models && elt.UID >= 0 && elt.UID < Models->Count() ? Models->Get(elt.UID) : nullptr;
}

int32_t TGameSim::GetFileSlot(int32_t uid) const {
  // The position of the uid in the table is the row, and the callers use that row as the index
  // into FileListPaths.
  if (SysObjectUIDs.size() <= FileListTable) return -1;
  const std::vector<int32_t>& table = SysObjectUIDs[FileListTable];
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == uid) return static_cast<int32_t>(i);
  return -1;
}

bool TGameSim::IsRegionExported(int32_t regionUID) const { return ExportedRegions.IndexOf(regionUID) >= 0; }

// ---- Clicks on game elements ----

bool TGameSim::CanSelectGameElt(const TGameElt& elt) {
  // An element of a kind not named below can be selected, unless the host is processing or a
  // replay is shown.
  bool result = true;
  const int32_t playerUID = PlayerFaction ? PlayerFaction->UID : -1;
  if ((Host && Host->Processing) || Interface.ReplayViewer) {
    result = false;
  } else if (elt.Tag == "{Group}") {
    if (ActiveWindow != -1) {
      result = false;
    } else if (elt.Parent != playerUID) {
      // A foreign stack can be selected when the player gets intelligence from its faction; with
      // no player faction it cannot.
      result = PlayerFaction && PlayerFaction->GetsIntelFrom(FactionOf(elt.Parent));
    }
  } else if (elt.Tag == "{Unit}") {
    result = ActiveWindow == -1 && elt.SuperParent == playerUID;
  } else if (elt.Tag == "{UnitDef}" || elt.Tag == "{Structure}") {
    // A SuperParent of -1 means that the element belongs to no faction, and such elements are open
    // to the player.
    result = elt.SuperParent == playerUID || elt.SuperParent == -1;
  }
  // In editor or all-AI mode each refusal above is overridden, the ones for a processing host and
  // a replay included.
  if (!result && (EditorMode || AllAI)) {
    ShowTimedMessage("Editor/ All AI mode : unauthorized selection overriden", 0);
    // This check has a side effect: overriding a refused stack makes its owner the player's
    // faction, so the look-ups that follow use that faction.
    if (elt.Tag == "{Group}")
      if (TFaction* owner = FactionOf(elt.Parent)) PlayerFaction = owner;
    result = true;
  }
  return result;
}

namespace {

// The first stack of the record that lies in port (at the harbour) or inside
// the region's structure.
TGroup* FirstStackAt(const TRegion* record, bool harbour) {
  if (!record) return nullptr;
  // The first match in the order of the record wins, so stacks further down are reached by other
  // clicks.
  for (TGroup* group : record->Groups)
    if (harbour ? group->IsInPort() : group->InStructure == 1) return group;
  return nullptr;
}

}  // namespace

int32_t TGameSim::SelectGameElt(const TGameElt& elt) {
  // For stacks the result becomes the UID of the stack really selected, which differs from the
  // element clicked when a structure was clicked or Ctrl was held.
  int32_t result = elt.UID;
  try {
    // Pickers.
    if (elt.Tag == "{File}" && Interface.IsShown("stFilePick")) {
      // PickedUID is kept because OnLoadReplay_FilePicked can find the file from it when it is
      // given no path.
      PickedUID = elt.UID;
      const int32_t row = GetFileSlot(elt.UID);
      const std::string path =
          row >= 0 && row < static_cast<int32_t>(FileListPaths.size()) ? FileListPaths[static_cast<size_t>(row)] : "";
      // A row without a file (a stale element of the last frame) picks nothing.
      if (path.empty()) {
        WriteLog({"TGameSim.SelectGameElt", "No file found."}, LogError);
        return result;
      }
      const std::string& action = Interface.FilePickAction;
      if (action == "NewGame") OnNewGame_FilePicked(path);
      else if (action == "LoadGame") OnLoadGame_FilePicked(path);
      else if (action == "Replay" && inoReplay) OnLoadReplay_FilePicked(path);
      // Without a player faction there is nothing to select yet, so the rest is skipped.
      if (!PlayerFaction) return result;
    }
    if (elt.Tag == "{Faction}" && Interface.IsShown("stFactionPick")) {
      PickedUID = elt.UID;
      OnNewGame_FactionPicked(elt.UID);
      if (!PlayerFaction) return result;
    }
    // A structure selects a stack in it.
    TGroup* chosen = nullptr;
    // Holding Ctrl keeps the click on the structure itself.
    if (elt.Tag == "{Structure}" && elt.Parent != -1 && elt.SuperParent != -1 && !CtrlHeld() && PlayerFaction) {
      const TRegionCmn* common = RegionCmns ? RegionCmns->Fetch(elt.Parent) : nullptr;
      const TStructure* harbour = common ? common->Structures.GetHarbor() : nullptr;
      const TRegion* own = PlayerFaction->Regions ? PlayerFaction->Regions->Fetch(elt.Parent, true) : nullptr;
      // The player's own stacks come first. For the harbour the stacks in port are searched, for
      // other structures those inside.
      chosen = FirstStackAt(own, harbour && harbour->UID == elt.UID);
      if (!chosen) {
        // With no stack of the player's there, the structure's owner is searched the same way in
        // its own record of the region.
        TFaction* owner = FactionOf(elt.SuperParent);
        const TRegion* theirs = owner && owner->Regions ? owner->Regions->Fetch(elt.Parent, true) : nullptr;
        const TStructure* theirHarbour = theirs ? theirs->Structures.GetHarbor() : nullptr;
        chosen = FirstStackAt(theirs, theirHarbour && theirHarbour->UID == elt.UID);
      }
      if (chosen) MediaPlaySound("$sndTab");
    }
    if (chosen || elt.Tag == "{Group}") {
      TGroup* group = chosen ? chosen : GetGroupFromGME(elt);
      if (!group) {
        WriteLog({"TGameSim.SelectGameElt", "Unable to fetch group"}, LogError);
        return result;
      }
      TGroup* selected = GetSelGroup();
      if (!selected) {
        SetSelGroup(group);
      } else if (CtrlHeld()) {
        TFaction* faction = selected->GetFaction();
        if (!faction) {
          WriteLog({"TGameSim.SelectGameElt", "Unable to fetch parent faction"}, LogError);
          return result;
        }
        // With Ctrl held the click moves on to the next stack after the selected one, in that
        // stack's faction, and not to the stack clicked.
        SetSelGroup(faction->GetNextGroup(selected));
      } else {
        SetSelGroup(group);
      }
      selected = GetSelGroup();
      if (selected) {
        // SetSelGroup changes nothing for a stack already selected, so the first unit is set here
        // for that case too.
        SelUnitUID = selected->Count() > 0 ? selected->GetUnit(0)->UID : -1;
        result = selected->UID;
      }
    } else if (elt.Tag == "{Unit}") {
      TUnit* unit = GetUnitFromGME(elt);
      if (!unit) {
        WriteLog({"TGameSim.SelectGameElt", "Unable to fetch unit"}, LogError);
        return result;
      }
      SelUnitUID = unit->UID;
      TGroup* group = unit->GetParentGroup();
      if (!group) {
        WriteLog({"TGameSim.SelectGameElt", "Unable to fetch group"}, LogError);
        return result;
      }
      // Selecting the stack selects its first unit: the clicked one is put back after.
      SetSelGroup(group);
      SelUnitUID = unit->UID;
      if (CtrlHeld()) {
        // OnMultiSelect works on the selected stack, so the unit must belong to it.
        if (unit->GetParentGroup() != GetSelGroup()) WriteLog({"TGameSim.SelectGameElt", "Unable to fetch unit"}, LogError);
        else OnMultiSelect(unit->UID);
      } else if (SelUnits.IndexOf(unit->UID) < 0) {
        // A plain click on a unit that is already part of a multiple selection leaves the
        // selection whole.
        SelUnits.Clear();
        SelUnits.Add(unit->UID);
      }
    } else if (elt.Tag == "{Message}") {
      // The element's UID is turned into a row, and the row is the index of the event in the
      // faction's list.
      const int32_t row = MessageRowUIDs.IndexOf(elt.UID);
      TGameEvent* message = row >= 0 && PlayerFaction && PlayerFaction->Events ? PlayerFaction->Events->GetEvent(row)
                                                                               : nullptr;
      if (message) {
        CurrentMessageRow = row;
        SelMessage = row;
        if (message->RegionUID >= 0) {
          const int32_t x = message->GetMapX(), y = message->GetMapY();
          // With the default bounds (none read from the game file) the view
          // may go anywhere; bounds of the game file hold the jump inside.
          if (WholeMap || (x > MapBoundX1 && x < MapBoundX2 && y > MapBoundY1 && y < MapBoundY2)) {
            JumpX = x;
            JumpY = y;
          }
        }
        // The first click selects the message and jumps, and the second one in a row opens it.
        // This works because LastClickedUID still holds the previous click here and is updated at
        // the end.
        if (elt.UID == LastClickedUID) OpenMessage(row);
      }
    } else if (elt.Tag == "{SubUnit}") {
      if (const TSubUnit* subUnit = GetSubUnitFromGME(elt)) ShowSubUnitDetail(subUnit->UID);
    } else if (elt.Tag == "{SubModel}" && inoModelDetailsStyle > 0) {
      if (const TModel* model = GetSubModelFromGME(elt)) ShowModelDetail(model->UID);
    }
    // Clicks that failed and returned early do not count as the last click.
    LastClickedUID = elt.UID;
  } catch (const std::exception& e) {
    WriteLog({"TGameSim.SelectGameElt", "Exception caught:", e.what()}, LogError);
  }
  return result;
}

void TGameSim::UnSelectGameElt() {
  if (GetSelGroup()) {
    TPanelState* stack = Interface.Panel(PanelStackWin);
    TPanelState* detail = Interface.Panel(PanelDetailWin);
    // If either panel is missing, the method returns before clearing anything, so the selection
    // stays as it was.
    if (!stack || !detail) {
      WriteLog({"TGameSim.UnSelectGameElt", !stack ? "Unable to fetch Stack Panel" : "Unable to fetch Stack Detail"},
               LogError);
      return;
    }
    stack->Visible = false;
    detail->Visible = false;
    // The army outliner comes back once the stack panels are hidden.
    if (inoArmyOutlinerDefined)
      if (TPanelState* outliner = Interface.Panel("ARMYOUTLINER")) outliner->Visible = true;
  }
  // A pending region-click order is not touched here; OnFinalizeStratRedeployOrder clears its own
  // before calling.
  SelGroupUID = -1;
  SelUnitUID = -1;
  DetailSubUnitUID = -1;
  SelUnits.Clear();
  DetailIndex = -1;
  HighlightUID = -1;
}

void TGameSim::OnMultiSelect(int32_t unitUID) {
  // The unit has to belong to the player's faction, so units of a foreign stack cannot be
  // gathered.
  TUnit* unit = PlayerFaction ? PlayerFaction->GetUnitByUID(unitUID, true) : nullptr;
  if (!unit) {
    WriteLog({"TGameSim.OnMultiSelect", "UID", unitUID, "is not a unit for faction",
              PlayerFaction ? PlayerFaction->GetFactionName() : std::string()},
             LogError);
    return;
  }
  // SetSelGroup selects a first unit before this is called, so an empty list points to a wrong
  // order of calls.
  if (SelUnits.Count() == 0) {
    WriteLog({"TGameSim.OnMultiSelect",
              "Erroneous logic, there must be at least one unit selected when accessing this function"},
             LogError);
    return;
  }
  // Toggles the unit, but keeps the last one: clicking the second of two leaves one, and clicking
  // that one again changes nothing.
  const int32_t index = SelUnits.IndexOf(unitUID);
  if (index < 0) SelUnits.Add(unitUID);
  else if (SelUnits.Count() > 1) SelUnits.Delete(index);
}

int32_t TGameSim::GetBuildSlot(int32_t uid) const {
  constexpr size_t BuildSlotTable = 4;
  if (SysObjectUIDs.size() <= BuildSlotTable) return -1;
  // Works as in GetFileSlot: the position in the table is the build slot, and -1 means that the
  // uid is not one of them.
  const std::vector<int32_t>& table = SysObjectUIDs[BuildSlotTable];
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == uid) return static_cast<int32_t>(i);
  return -1;
}

// ---- The replay picker ----

void TGameSim::OnLoadReplay_FilePicked(const std::string& path) {
  std::string file = path;
  if (file.empty()) {
    // The lowest int stands for no pick made. It is written as a subtraction because 2147483648
    // does not fit an int before the minus sign is applied.
    if (PickedUID == -2147483647 - 1) {
      WriteLog({"TGameSim.OnLoadReplay_FilePicked", "Erroneous logic, AfterModalResult called with no ModalResult set."},
               LogCritical);
      return;
    }
    // With no path given, the file is found from the row picked last.
    const int32_t row = GetFileSlot(PickedUID);
    if (row >= 0 && row < static_cast<int32_t>(FileListPaths.size())) file = FileListPaths[static_cast<size_t>(row)];
    if (file.empty()) {
      WriteLog({"TGameSim.OnLoadReplay_FilePicked", "No file found."}, LogCritical);
      return;
    }
  }
  // Each way out below pops this cursor once; a new return has to do the same.
  PushCursor(CursorHourglass);
  auto replay = std::make_unique<TReplay>(Weather.get());
  // A replay that does not load is dropped whole: half of one must not be
  // shown, and the cursor must not stay an hourglass.
  if (!replay->Load(file)) {
    PopCursor(false);
    return;
  }
  // The picker and the main menu are closed after a successful load, so a failed one leaves the
  // player in the picker to choose again.
  Interface.Shown.erase("stFilePick");
  Interface.Shown.erase("stMainMenu");
  // Ownership of the replay passes on here, and the local pointer is empty afterwards.
  WatchReplay(std::move(replay), false);
  PopCursor(false);
}

}  // namespace tolk
