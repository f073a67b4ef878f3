// The click dispatcher: build-panel rows, map structures, the fixed elements of the panels, the replay controls, named button commands, panel scrolling, and the drawn state of each button.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/uids.h"
#include "core/view_state.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "game/ledger_pages.h"
#include "game/options_commands.h"
#include "game/updater.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The values GetBtnState returns. DispatchNamedCommand runs a command for the first three and
// ignores a click on a disabled or hidden button.
constexpr int32_t BtnDown = 0;
constexpr int32_t BtnUp = 1;
constexpr int32_t BtnOver = 2;
constexpr int32_t BtnDisabled = 3;
constexpr int32_t BtnHidden = 4;
// The tables of fixed elements the dispatcher reads, by their place in the binding order.
constexpr size_t EconomyTabTable = 1;
constexpr size_t RecruitFilterTable = 2;
constexpr size_t SubFactionFilterTable = 3;
constexpr size_t PostureTable = 9;
constexpr size_t ROETable = 10;
constexpr size_t SpecialOrderTable = 16;
constexpr size_t OptionRowTable = 17;
constexpr size_t UnitListTabTable = 19;
constexpr size_t UnitListColumnTable = 20;
constexpr size_t StackListTabTable = 21;
constexpr size_t StackListColumnTable = 22;
constexpr size_t ForcesListButtonTable = 23;  // the stack list, then the unit list
constexpr size_t ReplacementTable = 25;
constexpr size_t OptionSlotTable = 26;
constexpr size_t InvestmentTable = 27;
constexpr size_t LoyaltyTable = 28;
constexpr size_t OptionSelectorTable = 29;
// The previous and next buttons of the replacements, military-options and various-options lists.
constexpr size_t LedgerPageButtonTable = 30;
constexpr size_t LedgerBookmarkTable = 31;
constexpr size_t MessageCategoryTable = 32;
constexpr size_t MultiChoiceTable = 33;
constexpr size_t ReplayControlTable = 35;
constexpr size_t ReplayBattleButtonTable = 36;
constexpr size_t StackRowTable = 40;
constexpr size_t SpecialOrderTabTable = 41;
constexpr int32_t MultiChoiceMessageType = 184;
// The mouse buttons of the last release.
constexpr int32_t MouseLeft = 0;
constexpr int32_t MouseRight = 1;
// The map's unit filters ("ToUnitFilter1" to "ToUnitFilter4").
constexpr int32_t MapUnitFilterCount = 4;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Everything after the prefix must be digits: "ToFilter12" after "ToFilter" gives 12, while
// "ToFilter" alone and "ToFilter1a" fail. On false, number keeps its old value.
bool EndsInDigitAfter(const std::string& text, const std::string& prefix, int32_t& number) {
  if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string rest = text.substr(prefix.size());
  // Nine digits at most: a longer number from a button's definition would not fit the integer it is read into.
  if (rest.size() > 9 ||
      !std::all_of(rest.begin(), rest.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    return false;
  number = std::stoi(rest);
  return true;
}

// The stack before or after the selected one among the faction's stacks of its kind.
TGroup* NeighbourStack(TFaction& faction, TGroup* selected, int32_t step) {
  // Only stacks of the selected one's kind take part, in the faction's own order, so stepping
  // never leaves that kind.
  std::vector<TGroup*> same;
  for (TGroup* group : faction.Groups())
    if (group->GetKind() == selected->GetKind()) same.push_back(group);
  const auto it = std::find(same.begin(), same.end(), selected);
  // A stack that is not in the faction's list stays selected. This return also keeps count above
  // zero for the remainder below.
  if (it == same.end() || same.empty()) return selected;
  const int32_t count = static_cast<int32_t>(same.size());
  const int32_t index = static_cast<int32_t>(it - same.begin());
  // Adding count before the second remainder is needed because C++ keeps the sign of the dividend.
  // With three stacks, index 0 and step -1, -1 % 3 is -1, then -1 + 3 gives 2, the last stack.
  // From index 2 with step 1, 3 % 3 wraps to 0.
  return same[static_cast<size_t>(((index + step) % count + count) % count)];
}

}  // namespace

// Moves the panel by step rows and clamps at both ends, so a caller may pass a step that goes too
// far. An unknown panel name changes nothing.
void TGameSim::ScrollPanel(const std::string& name, int32_t step) {
  TPanelState* panel = Interface.Panel(name);
  if (!panel) return;
  int32_t row = std::max(0, panel->ScrollRow + step);
  // The last page stays full: with 10 items and a capacity of 4, row 8 is pulled back to 6. When
  // the items are fewer than the capacity, the difference is negative and the inner max holds the
  // row at 0.
  if (row + panel->Capacity > panel->ItemCount) row = std::max(0, panel->ItemCount - panel->Capacity);
  panel->ScrollRow = row;
}

// The state is found in three layers: the button's action decides first, then a modal window may
// disable it, and the mouse has the last word. Hidden results return at once, so the mouse can't
// bring such a button back. DispatchNamedCommand asks here before it runs anything, so a change in
// the drawn state also changes which clicks work.
int32_t TGameSim::GetBtnState(int32_t uid) {
  if (uid < 0) {
    WriteLog({"TGameSim.GetBtnState", "Erroneous Button UID"}, LogError);
    return BtnDisabled;
  }
  const auto found = Interface.Buttons.find(uid);
  // A UID that is no button is logged and reported as disabled, the same as a negative one, so no
  // command can run for it.
  if (found == Interface.Buttons.end()) {
    WriteLog({"TGameSim.GetBtnState", "Not a Button (UID):", uid}, LogError);
    return BtnDisabled;
  }
  const TButtonDef& button = found->second;
  const std::string& action = button.UpAction;
  TPanelState* parent = Interface.Panel(button.ParentPanel);
  int32_t state = BtnUp;
  int32_t number = 0;
  // With the ledger open, its scroll arrows exist on the forces list page alone; other ledger
  // pages hide them before the row tests below are made.
  if (Interface.Ledger.Open && Interface.Ledger.LedgerPage != ledForcesList && button.ParentPanel == "LEDGER" &&
      (action == "ScrollLeft" || action == "ScrollRight"))
    return BtnHidden;
  if (action == "ScrollLeft") {
    if (!parent || parent->ScrollRow == 0) state = BtnDisabled;
  } else if (action == "ScrollRight") {
    // Disabled once the last item is in view: 10 items, a capacity of 4 and row 6 make 6 + 4 >=
    // 10. A list that fits its panel entirely is disabled at row 0 as well.
    if (!parent || parent->ScrollRow + parent->Capacity >= parent->ItemCount) state = BtnDisabled;
  } else if (action == "SeeAIFiles") {
    // This toggle shows only while the file picker is open for loading a game; in any other use of
    // the picker it is hidden.
    TPanelState* picker = Interface.Panel("FILEPICK");
    if (!picker || picker->Action != "LoadGame") return BtnHidden;
    state = Interface.SeeAIFiles ? BtnDown : BtnUp;
  } else if (EndsInDigitAfter(action, "ToFilter", number) && number == Interface.Overlay) {
    // The filter of the current overlay is down. A filter with another number fails the test
    // above, falls through to the last branch and stays up unless a modal window disables it.
    state = BtnDown;
  } else if (action == "InternetGame") {
    return BtnHidden;
  } else if (action == "EnterCode") {
    TPanelState* picker = Interface.Panel("FILEPICK");
    if (!picker || picker->Action != "LoadGame" || !OnlineGame) return BtnHidden;
    state = Interface.IsShown("stEnterCode") ? BtnDown : BtnUp;
  } else if (action == "PolMiniMapClick" && Interface.Overlay != 5 && Interface.Overlay != 6) {
    // The two mini-map buttons exclude each other: PolMiniMapClick shows for overlays 5 and 6,
    // MiniMapClick for the rest. The one that shows skips the modal test in the last branch.
    return BtnHidden;
  } else if (action == "MiniMapClick" && (Interface.Overlay == 5 || Interface.Overlay == 6)) {
    return BtnHidden;
  } else if (action != "PolMiniMapClick" && action != "MiniMapClick") {
    // A modal game window disables every button but its own.
    if (ActiveWindow != -1 && (!parent || parent->UID != ActiveWindow)) return BtnDisabled;
    if (action == "SeeTutoFiles") {
      if (parent && parent->Action == "Replay") return BtnHidden;
      state = Interface.SeeTutoFiles ? BtnDown : BtnUp;
    } else if (EndsInDigitAfter(action, "ChangeOptionTab", number)) {
      state = number == Interface.OptionTab ? BtnDown : BtnUp;
    }
  }
  // The mouse decides last, over the toggles as well: a toggle that is on is
  // drawn "over" while the mouse is on it, and down while it is pressed.
  if (state != BtnDisabled && state != BtnHidden) {
    // Without RenderInfos no button counts as hovered, and the state found above stands.
    const bool hovered = RenderInfos && RenderInfos->HoverUID == uid;
    // A press shows only while the mouse is still on the button. Once it moves off, the button
    // goes back to the state found above, even though PressedUID still names it.
    if (hovered && PressedUID == uid) state = BtnDown;
    else if (hovered) state = BtnOver;
  }
  return state;
}

namespace {

// The step of the dispatcher that took the click; Next when none did.
enum class DispatchStep { Next, Done };

// Gives the position of the UID within its table, which the callers use as the row, tab or column
// number. A table that does not exist and a UID that is not in it both give -1, hence the ">= 0"
// tests. If a UID stands twice, the first place counts.
int32_t TableSlot(const TGameSim& game, size_t table, int32_t uid) {
  if (game.SysObjectUIDs.size() <= table) return -1;
  const std::vector<int32_t>& uids = game.SysObjectUIDs[table];
  const auto it = std::find(uids.begin(), uids.end(), uid);
  return it == uids.end() ? -1 : static_cast<int32_t>(it - uids.begin());
}

// Table 0 differs from the others: each of its places belongs to one particular element, so the
// place is fixed and the UID is compared with it. A table too short for the place simply does not
// match.
bool IsSingleElement(const TGameSim& game, size_t place, int32_t uid) {
  return !game.SysObjectUIDs.empty() && game.SysObjectUIDs[0].size() > place && game.SysObjectUIDs[0][place] == uid;
}

// Any button other than the right one counts as left.
LedgerButton ClickedLedgerButton(const TGameSim& game) {
  return game.MouseButton == MouseRight ? LedgerButton::Right : LedgerButton::Left;
}

// 3. A row of the build, recruit or decision panels.
DispatchStep DispatchBuildSlot(TGameSim& game, int32_t slot) {
  MediaPlaySound("$sndTick");
  TInterfaceState& ui = game.Interface;
  const std::string& mode = ui.MainMode;
  // The same slot number means different things by mode and SubState: a recruit, a unit of the
  // selected stack, a sample structure or a decision. Each branch checks only the upper bound,
  // since DispatchClick passes no negative slot.
  if (mode == "stMilitary" && ui.SubState) {
    if (slot >= game.RecruitSlots.Count()) {
      WriteLog({"TGameSim.DispatchEvent", "Erroneous logic for UnitWidgetSelect"}, LogError);
      return DispatchStep::Done;
    }
    ui.SelectedUnitDef = game.RecruitSlots.Get(slot);
  } else if (mode == "stMilitary") {
    TGroup* group = game.GetSelGroup();
    // The count is checked before GetUnit is reached, because the stack may hold fewer units than
    // the panel has rows. Selecting units ends the click, whereas the other selections let it go
    // on.
    if (!group || slot >= group->Count()) WriteLog({"TGameSim.DispatchEvent", "Erroneous logic for OnMultiSelect"}, LogError);
    else game.OnMultiSelect(group->GetUnit(slot)->UID);
    return DispatchStep::Done;
  } else if (mode == "stEconomy" && ui.SubState) {
    if (slot >= static_cast<int32_t>(game.SampleStructures.size())) {
      WriteLog({"TGameSim.DispatchEvent", "Erroneous logic for WidgetSelect"}, LogError);
      return DispatchStep::Done;
    }
    game.SelStructureUID = game.SampleStructures[static_cast<size_t>(slot)]->UID;
  } else if ((mode == "stDiplomacy" || mode == "stColonial" || mode == "stSocial") && ui.SubState) {
    if (slot >= game.DecisionSlots.Count()) {
      WriteLog({"TGameSim.DispatchEvent", "Erroneous logic for WidgetSelect"}, LogError);
      return DispatchStep::Done;
    }
    game.SelObject = game.DecisionSlots.Get(slot);
  }
  // Also reached when the mode gives the slot no meaning, as in "stEconomy" without SubState; the
  // later steps then try the same UID.
  return DispatchStep::Next;
}

// Whether the current main mode has nothing selected that its panels could
// show; the game-state handler answers it.
bool MainModeShowsNothing() {
  TOLK_NOT_BUILT("TGameStatesHandler.HasNothingToShow");
  return false;
}

// 5. A structure drawn on the map.
void DispatchMapStructure(TGameSim& game, const TStructure& structure) {
  TInterfaceState& ui = game.Interface;
  const bool military = ui.MainMode == "stMilitary";
  // A right click never selects a structure. Its one effect is to drop the selection in the
  // economy mode while SubState is off.
  if (game.MouseButton == MouseRight) {
    if (ui.MainMode == "stEconomy" && !ui.SubState) game.SelStructureUID = -1;
    return;
  }
  if (game.MouseButton != MouseLeft) return;
  const bool fortOrDepot = structure.IsFort() || structure.IsDepot();
  if (structure.IsCity() || structure.IsHarbor() || fortOrDepot) {
    // Outside the military mode a plain left click on one of these only switches to that mode; the
    // structure is not selected. Holding Ctrl skips the switch and goes on to the selection.
    if (!military && !game.CtrlHeld()) {
      ui.SwitchMode("stMilitary");
      return;
    }
    // In the military mode forts and depots need Ctrl to be selected, while cities and harbors go
    // on without it.
    if (fortOrDepot && military && !game.CtrlHeld()) return;
  }
  // -1 means that no structure is selected. The first selection may also open the economy mode,
  // which rulEconomyMode allows from 2 up.
  if (game.SelStructureUID == -1) {
    game.SelStructureUID = structure.UID;
    if (ui.MainMode != "stEconomy" && rulEconomyMode > 1) ui.SwitchMode("stEconomy");
  } else if (ui.MainMode == "stEconomy") {
    // With SubState on, SelStructureUID holds the sample structure picked in DispatchBuildSlot, so
    // a click on the map must not overwrite it.
    if (game.SelStructureUID != structure.UID && !ui.SubState) game.SelStructureUID = structure.UID;
  } else {
    game.SelStructureUID = structure.UID;
    if (rulEconomyMode > 1 && MainModeShowsNothing()) ui.SwitchMode("stEconomy");
  }
  // The region follows the mouse even when the selected structure was kept; the early returns
  // above leave it as it was.
  game.SelRegion = game.HoverRegion;
}

// 6.1 The diplomacy switch: the window on the foreign owner of the region
// under the mouse, else the diplomacy mode.
void DispatchDiplomacySwitch(TGameSim& game) {
  TInterfaceState& ui = game.Interface;
  // The owner is looked up only with a region under the mouse, as a negative HoverRegion means
  // none. Without an owner the click falls to the mode switch below.
  TFaction* owner = game.RegionCmns && game.HoverRegion >= 0 ? game.RegionCmns->GetOwner(game.HoverRegion) : nullptr;
  if (owner && owner != game.PlayerFaction) {
    MediaPlaySound("$sndTick");
    ui.DiplomacyTarget = owner->UID;
    ui.Shown.insert("stGUIDiplomacy");
  } else if (ui.MainMode == "stDiplomacy" && game.MouseButton == MouseRight) {
    // A right click flips SubState only when the diplomacy mode is already on; from another mode
    // either button just switches to it.
    ui.SubState = !ui.SubState;
  } else {
    ui.SwitchMode("stDiplomacy");
  }
}

// 6.10 The ledger's lists, tabs, options and the multiple-choice answers.
DispatchStep DispatchLedgerElement(TGameSim& game, int32_t uid) {
  TLedgerState& ledger = game.Interface.Ledger;
  if (const int32_t button = TableSlot(game, LedgerPageButtonTable, uid); button >= 0) {
    constexpr LedgerList Lists[] = {LedgerList::Replacements, LedgerList::MilOptions, LedgerList::VarOptions};
    // The buttons come in pairs, previous then next, one pair for each list. Button 3 gives 3 / 2
    // = 1, the military options, and its odd number steps forward. The bound keeps the index
    // within Lists; a place from 6 up is taken without effect.
    if (button < 6) StepLedgerListPage(ledger, Lists[button / 2], button % 2 == 0 ? -1 : 1);
    return DispatchStep::Done;
  }
  if (const int32_t tab = TableSlot(game, UnitListTabTable, uid); tab >= 0) {
    SelectUnitListTab(ledger, tab);
    return DispatchStep::Done;
  }
  if (const int32_t column = TableSlot(game, UnitListColumnTable, uid); column >= 0) {
    SelectUnitListColumn(ledger, column);
    return DispatchStep::Done;
  }
  if (const int32_t tab = TableSlot(game, StackListTabTable, uid); tab >= 0) {
    SelectStackListTab(ledger, tab);
    return DispatchStep::Done;
  }
  if (const int32_t column = TableSlot(game, StackListColumnTable, uid); column >= 0) {
    SelectStackListColumn(ledger, column);
    return DispatchStep::Done;
  }
  if (const int32_t list = TableSlot(game, ForcesListButtonTable, uid); list >= 0) {
    OpenForcesList(game, ledger, list == 0 ? ForcesListStacks : ForcesListUnits);
    return DispatchStep::Done;
  }
  // While the ledger is open this takes every UID from FirstGameUID up that got this far, so the
  // steps after it see only smaller ones. A new element with such a UID has to be tested before
  // this point.
  if (ledger.Open && uid >= FirstGameUID) {
    OnLedgerUnitClick(game, ledger, uid);
    return DispatchStep::Done;
  }
  return DispatchStep::Next;
}

DispatchStep DispatchHistoricalOption(TGameSim& game, int32_t uid) {
  TLedgerState& ledger = game.Interface.Ledger;
  const LedgerButton button = ClickedLedgerButton(game);
  // The drafts are drawn under their unit definition's UID, which only the
  // open ledger shows: elsewhere so small a UID is no draft.
  if (ledger.Open && IsHistoricalOptionElement(LedgerTable::UnitDefinitions, uid)) {
    OnHistoricalOptionClick(game, ledger, LedgerTable::UnitDefinitions, uid, button);
    return DispatchStep::Done;
  }
  struct OptionTable {
    size_t Table;
    LedgerTable Kind;
  };
  constexpr OptionTable Tables[] = {{ReplacementTable, LedgerTable::Replacements},
                                    {OptionSlotTable, LedgerTable::OptionSlots},
                                    {InvestmentTable, LedgerTable::Investments},
                                    {LoyaltyTable, LedgerTable::Loyalties}};
  // The UID is looked for in each table in turn, and Kind tells the ledger which list the row
  // number belongs to.
  for (const OptionTable& table : Tables) {
    if (const int32_t row = TableSlot(game, table.Table, uid); row >= 0) {
      OnHistoricalOptionClick(game, ledger, table.Kind, row, button);
      return DispatchStep::Done;
    }
  }
  if (const int32_t selector = TableSlot(game, OptionSelectorTable, uid); selector >= 0) {
    CycleOptionSelector(ledger, selector, button);
    return DispatchStep::Done;
  }
  if (const int32_t answer = TableSlot(game, MultiChoiceTable, uid); answer >= 0) {
    // Only the entries 1 to 4 are answers, of the multiple-choice message shown.
    const TGameEvent* message = game.PlayerFaction && game.PlayerFaction->Events
                                    ? game.PlayerFaction->Events->GetEvent(game.SelMessage)
                                    : nullptr;
    if (answer >= 1 && answer <= 4 && message && message->EventType == MultiChoiceMessageType)
      ChooseMultiChoiceAnswer(game, answer, message->Name1);
    // The click is used up even when no answer was chosen, so an entry outside 1 to 4 can't
    // trigger a later step.
    return DispatchStep::Done;
  }
  return DispatchStep::Next;
}

// 6. The fixed elements of the panels, by their tables; the first that matches runs.
DispatchStep DispatchFixedElement(TGameSim& game, int32_t uid) {
  TInterfaceState& ui = game.Interface;
  if (IsSingleElement(game, TGameSim::SysDiplomacySwitch, uid)) {
    DispatchDiplomacySwitch(game);
    return DispatchStep::Done;
  }
  if (IsSingleElement(game, TGameSim::SysCommercialSwitch, uid)) {
    ui.SwitchMode("stCommercial");
    return DispatchStep::Done;
  }
  if (IsSingleElement(game, TGameSim::SysSeaTradeSwitch, uid)) {
    ui.Shown.insert("stSeaTradeBox");
    MediaPlaySound("$sndToSea");
    return DispatchStep::Done;
  }
  if (IsSingleElement(game, TGameSim::SysColonialSwitch, uid)) {
    ui.SwitchMode("stColonial");
    return DispatchStep::Done;
  }
  if (const int32_t posture = TableSlot(game, PostureTable, uid); posture >= 0) {
    game.SetGroupPosture(posture);
    MediaPlaySound("$sndTick");
    return DispatchStep::Done;
  }
  // The special orders receive the UID, not the position in the table as their neighbours do.
  if (TableSlot(game, SpecialOrderTable, uid) >= 0) {
    game.OnSpecialOrderClick(uid);
    return DispatchStep::Done;
  }
  if (const int32_t row = TableSlot(game, OptionRowTable, uid); row >= 0) {
    // OnOptionClick finds the row's setting through the window's own OptionTab. If that lagged
    // behind the tab on show, the click would change and save a setting of another tab.
    ui.OptionsWindow.OptionTab = ui.OptionTab;
    OnOptionClick(game, ui.OptionsWindow, row);
    return DispatchStep::Done;
  }
  if (const int32_t tab = TableSlot(game, EconomyTabTable, uid); tab >= 0) {
    game.SetEconomyFilter(tab);
    return DispatchStep::Done;
  }
  if (const int32_t filter = TableSlot(game, RecruitFilterTable, uid); filter >= 0) {
    game.SetRecruitFilter(filter);
    return DispatchStep::Done;
  }
  if (const int32_t filter = TableSlot(game, SubFactionFilterTable, uid); filter >= 0) {
    game.SetSubFactionFilter(filter);
    return DispatchStep::Done;
  }
  if (IsSingleElement(game, TGameSim::SysYesNoOK, uid)) {
    // What OK does depends on the YesNoKind stored when the question was opened, so the kind must
    // be set before the dialog shows.
    OnYesNoDialogValidate(game, ui.Dialogs);
    return DispatchStep::Done;
  }
  if (IsSingleElement(game, TGameSim::SysStringEditOK, uid)) {
    OnStringEditValidate(game, ui.Dialogs);
    return DispatchStep::Done;
  }
  if (const int32_t bookmark = TableSlot(game, LedgerBookmarkTable, uid); bookmark >= 0) {
    OnLedgerBookmark(game, ui.Ledger, bookmark);
    return DispatchStep::Done;
  }
  // The helpers that return a step or true have already acted on the click, so their result must
  // end the dispatch here; going on could run a second action for one click.
  if (DispatchLedgerElement(game, uid) == DispatchStep::Done) return DispatchStep::Done;
  if (game.OnRegionJumpClick(uid)) return DispatchStep::Done;
  if (const int32_t category = TableSlot(game, MessageCategoryTable, uid); category >= 0) {
    game.SetMessageCategory(category);
    return DispatchStep::Done;
  }
  if (const int32_t row = TableSlot(game, StackRowTable, uid); row >= 0) {
    game.OnStackPanelRow(row);
    return DispatchStep::Done;
  }
  if (const int32_t tab = TableSlot(game, SpecialOrderTabTable, uid); tab >= 0) {
    game.SetSpecialOrderTab(tab);
    return DispatchStep::Done;
  }
  if (DispatchHistoricalOption(game, uid) == DispatchStep::Done) return DispatchStep::Done;
  if (game.OnStackTabClick(uid, ui.Dialogs)) return DispatchStep::Done;
  if (const int32_t roe = TableSlot(game, ROETable, uid); roe >= 0) {
    // Alt with the left button over a stack tab renames the stack instead.
    if (!game.OpenStackRename(ui.Dialogs)) {
      game.SetGroupROE(roe);
      MediaPlaySound("$sndTick");
    }
    return DispatchStep::Done;
  }
  return DispatchStep::Next;
}

// 7. The replay viewer's controls and its battle button.
DispatchStep DispatchReplayViewer(TGameSim& game, int32_t uid) {
  // Outside the replay viewer its controls are not looked up at all, and the click goes on to the
  // capital button.
  if (!game.Interface.ReplayViewer) return DispatchStep::Next;
  if (const int32_t control = TableSlot(game, ReplayControlTable, uid); control >= 0) {
    game.OnReplayControl(control);
    MediaPlaySound("$sndTick");
    return DispatchStep::Done;
  }
  if (TableSlot(game, ReplayBattleButtonTable, uid) >= 0) {
    game.ReplayBattleRegion = game.HoverRegion;
    game.Interface.Shown.insert("stBattleReport");
    return DispatchStep::Done;
  }
  return DispatchStep::Next;
}

// 8. The capital button: the view jumps to the capital. Any other element:
// a right click on an indicator line takes back the decision queued there.
DispatchStep DispatchCapitalButton(TGameSim& game, int32_t uid) {
  if (!IsSingleElement(game, TGameSim::SysCapitalButton, uid))
    return game.RemoveQueuedDecision(uid) ? DispatchStep::Done : DispatchStep::Next;
  const TRegion* capital = game.PlayerFaction ? game.PlayerFaction->GetCapitalRegion(false, false) : nullptr;
  // The definition is found by the capital's region UID. With no player, capital or definition the
  // view stays where it is, but the click is still used up.
  const TRegionDef* def = capital && RegionDefs ? RegionDefs->Get(capital->UID) : nullptr;
  if (def) {
    game.JumpX = def->CenterX;
    game.JumpY = def->CenterY;
    MediaPlaySound("$sndTick");
  }
  return DispatchStep::Done;
}

// 9. The named commands of a button that reacts (down, up or over).
void DispatchNamedCommand(TGameSim& game, const TButtonDef& button) {
  // The state is worked out again at the moment of the click, so a button that a modal window
  // disables does nothing and makes no sound.
  const int32_t state = game.GetBtnState(button.UID);
  if (state != BtnDown && state != BtnUp && state != BtnOver) return;
  MediaPlaySound(button.ClickSound);
  TInterfaceState& ui = game.Interface;
  const std::string& action = button.UpAction;
  // Group 1.
  if (action == "NewGame") {
    game.OpenNewGamePicker();
  } else if (action == "GeneralOptions") {
    ui.Shown.insert("stOptions");
  } else if (action == "LoadGame") {
    game.OnLoadGame();
  } else if (action == "SaveGame") {
    game.OnSaveGame(game.CtrlHeld());
  } else if (action == "QuitGame") {
    TOLK_NOT_BUILT("TGameSim.OnQuitGame");
  } else if (action == "ContinueGame") {
    game.OnContinueGame();
  } else if (action == "SwitchMilitary") {
    game.OnSwitchMilitary();
  } else if (action == "SwitchEconomy") {
    game.OnSwitchEconomy();
  } else if (action == "SwitchDiplomacy") {
    game.OnSwitchDiplomacy();
  } else if (action == "EndTurn") {
    // An online game ends its turn through the online link, which is switched off.
    if (!game.OnlineGame) game.OnEndTurn();
  } else if (action == "ScrollLeft" || action == "ScrollRight") {
    // The row may be passed beyond either end, since ScrollPanel clamps it.
    game.ScrollPanel(button.ParentPanel, action == "ScrollLeft" ? -1 : 1);
  } else if (action == "SeeAIFiles") {
    ui.SeeAIFiles = !ui.SeeAIFiles;
    // The paths were listed under the old choice, so they are dropped and the list is marked dirty
    // together with the flip.
    game.FileListPaths.clear();
    game.FileListDirty = true;
    TFileParser::WriteValue(SettingsFolder + "\\Display.opt", "SeeAIFiles", false, ui.SeeAIFiles ? "1" : "0");
  } else if (action == "SeeTutoFiles") {
    // Unlike SeeAIFiles, this choice is not written to an option file here.
    ui.SeeTutoFiles = !ui.SeeTutoFiles;
    game.FileListPaths.clear();
    game.FileListDirty = true;
  } else if (action == "EnterCode") {
    ui.Shown.insert("stEnterCode");
  } else if (action == "ToMainMenu") {
    ui.Shown.insert("stMainMenu");
  } else if (Contains(action, "ToSocial")) {
    // The button works both ways: from another mode it opens the social mode, and from the social
    // mode it goes back to the military one. The flip follows SwitchMode and so acts on the
    // SubState which that call leaves.
    if (ui.MainMode != "stSocial") {
      ui.SwitchMode("stSocial");
      ui.SubState = !ui.SubState;
    } else {
      ui.SwitchMode("stMilitary");
    }
  }
  // Group 2.
  if (Contains(action, "ToLedger")) {
    OpenLedger(game, ui.Ledger, action);
  } else if (Contains(action, "ToBuildMode")) {
    ui.SwitchMode("stMilitary");
  } else if (action == "CancelAction") {
    // A button whose parent panel is not found closes nothing.
    if (TPanelState* parent = ui.Panel(button.ParentPanel)) parent->Visible = false;
  }
  // Group 3.
  if (action == "MiniMapClick" || action == "PolMiniMapClick") {
    game.OnMiniMapClick();
  } else if (Contains(action, "ToFilter")) {
    game.SetOverlay(action);
  } else if (Contains(action, "ToUnitFilter")) {
    game.SetUnitFilter(action, MapUnitFilterCount);
  } else if (action == "StringEditOpen") {
    ui.Dialogs.StringEditOpen = true;
  } else if (Contains(action, "ChangeOptionTab")) {
    // "ChangeOptionTab3" sets the window's tab to 3, which is then copied to ui.OptionTab.
    // GetBtnState compares that copy to draw the tab buttons, and a click on an option row reads
    // it back, so the two must stay equal.
    ChangeOptionTab(ui.OptionsWindow, action);
    ui.OptionTab = ui.OptionsWindow.OptionTab;
  } else if (action == "Credits") {
    ui.Shown.insert("stCredits");
  } else if (action == "Update") {
    LaunchUpdater();
  } else if (action == "Progress") {
    ui.Shown.insert("stProgress");
  } else if (action == "Replay") {
    game.OnLoadReplay();
  } else if (action == "PrevPageLedger" || action == "NextPageLedger") {
    StepLedgerPage(game, ui.Ledger, action == "PrevPageLedger" ? -1 : 1);
  } else if (action == "ToReplay") {
    game.OnShowReplay();
  } else if (action == "ToBattleLog") {
    ui.Shown.insert("stBattleLog");
  } else if (Contains(action, "PrevGroupClick") || Contains(action, "NextGroupClick")) {
    TFaction* player = game.PlayerFaction;
    if (ui.MainMode == "stMilitary" && player && player->GroupCount() > 0 && game.ActiveWindow == -1) {
      // With nothing selected, the player's first stack becomes the starting point and the step is
      // taken from there. The selection is read again afterwards, so a null one is never passed to
      // NeighbourStack.
      if (!game.GetSelGroup()) game.SetSelGroup(player->GetGroup(0));
      if (TGroup* selected = game.GetSelGroup())
        game.SetSelGroup(NeighbourStack(*player, selected, Contains(action, "PrevGroupClick") ? -1 : 1));
    }
  } else if (Contains(action, "SentryOneTurn")) {
    TGroup* selected = game.GetSelGroup();
    if (ui.MainMode == "stMilitary" && selected) {
      // Any WaitMode other than 0 counts as on and is cleared by the click. The message follows
      // the new state, not the old one.
      const bool on = selected->WaitMode == 0;
      selected->SetWaitMode(on ? 1 : 0);
      game.ShowTimedMessage(Localize(on ? "strSentryOneTurn" : "strSentryRemoved"), 0);
    }
  }
}

// One click runs through numbered steps, and the first that takes it ends it. The order matters
// because the same UID can mean something to several steps, such as a structure that is both in a
// panel and on the map.
void DispatchClick(TGameSim& game, int32_t uid) {
  const auto found = game.Interface.Buttons.find(uid);
  // Rows, structures and table elements need not be buttons, so a null here is normal. Only step 1
  // and the named commands use it.
  const TButtonDef* button = found == game.Interface.Buttons.end() ? nullptr : &found->second;
  // 1. While a turn is processed only closing a panel and the battle log work.
  if (game.Host && game.Host->Processing) {
    // These two commands run without asking GetBtnState, so an open modal window does not hold
    // them back during processing.
    if (button && button->UpAction == "CancelAction") {
      MediaPlaySound(button->ClickSound);
      if (TPanelState* parent = game.Interface.Panel(button->ParentPanel)) parent->Visible = false;
    } else if (button && button->UpAction == "ToBattleLog") {
      MediaPlaySound(button->ClickSound);
      game.Interface.Shown.insert("stBattleLog");
    }
    return;
  }
  // 2. The structure of that UID drawn on the map in this frame.
  const TStructure* drawn = game.FindExportedStructure(uid);
  // 3. A row of the build, recruit or decision panels.
  if (const int32_t slot = game.GetBuildSlot(uid); slot >= 0)
    if (DispatchBuildSlot(game, slot) == DispatchStep::Done) return;
  // 4. The economy panel's structure list; a left click in one of its columns ends here.
  if (game.OnEconomyListClick(uid)) return;
  // 5. A structure drawn on the map.
  if (drawn) {
    // A drawn structure ends the click even when the call changes nothing, so no fixed element or
    // named command runs after it.
    DispatchMapStructure(game, *drawn);
    return;
  }
  if (DispatchFixedElement(game, uid) == DispatchStep::Done) return;
  if (DispatchReplayViewer(game, uid) == DispatchStep::Done) return;
  if (DispatchCapitalButton(game, uid) == DispatchStep::Done) return;
  if (button) DispatchNamedCommand(game, *button);
}

}  // namespace

// An exception from any step is logged and goes no further, so one failing click does not stop the
// caller. Whatever the step changed before it threw stays changed.
void TGameSim::DispatchEvent(int32_t uid) {
  try {
    DispatchClick(*this, uid);
  } catch (const std::exception& e) {
    WriteLog({"TGameSim.DispatchEvent", "Exception caught:", e.what()}, LogError);
  }
  // Set after a failed click as well, since the handler above lets the code run on.
  LastDispatchedUID = uid;
}

}  // namespace tolk
