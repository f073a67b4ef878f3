// The click dispatcher: build-panel rows, named button commands, panel scrolling, and the drawn state of each button.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/local_strings.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/view_state.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "game/ledger_pages.h"
#include "hosting/host.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t BtnDown = 0;
constexpr int32_t BtnUp = 1;
constexpr int32_t BtnOver = 2;
constexpr int32_t BtnDisabled = 3;
constexpr int32_t BtnHidden = 4;
// The tables of fixed elements the dispatcher reads, by their place in the binding order.
constexpr size_t EconomyTabTable = 1;
constexpr size_t RecruitFilterTable = 2;
constexpr size_t PostureTable = 9;
constexpr size_t ROETable = 10;
constexpr size_t SpecialOrderTable = 16;
constexpr size_t MessageCategoryTable = 30;
constexpr size_t StackRowTable = 40;
constexpr size_t SpecialOrderTabTable = 41;
// The map's unit filters ("ToUnitFilter1" to "ToUnitFilter4").
constexpr int32_t MapUnitFilterCount = 4;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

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
  std::vector<TGroup*> same;
  for (TGroup* group : faction.Groups())
    if (group->GetKind() == selected->GetKind()) same.push_back(group);
  const auto it = std::find(same.begin(), same.end(), selected);
  if (it == same.end() || same.empty()) return selected;
  const int32_t count = static_cast<int32_t>(same.size());
  const int32_t index = static_cast<int32_t>(it - same.begin());
  return same[static_cast<size_t>(((index + step) % count + count) % count)];
}

}  // namespace

void TGameSim::ScrollPanel(const std::string& name, int32_t step) {
  TPanelState* panel = Interface.Panel(name);
  if (!panel) return;
  int32_t row = std::max(0, panel->ScrollRow + step);
  if (row + panel->Capacity > panel->ItemCount) row = std::max(0, panel->ItemCount - panel->Capacity);
  panel->ScrollRow = row;
}

int32_t TGameSim::GetBtnState(int32_t uid) {
  if (uid < 0) {
    WriteLog({"TGameSim.GetBtnState", "Erroneous Button UID"}, LogError);
    return BtnDisabled;
  }
  const auto found = Interface.Buttons.find(uid);
  if (found == Interface.Buttons.end()) {
    WriteLog({"TGameSim.GetBtnState", "Not a Button (UID):", uid}, LogError);
    return BtnDisabled;
  }
  const TButtonDef& button = found->second;
  const std::string& action = button.UpAction;
  TPanelState* parent = Interface.Panel(button.ParentPanel);
  int32_t state = BtnUp;
  int32_t number = 0;
  if (Interface.Ledger.Open && Interface.Ledger.LedgerPage != ledForcesList && button.ParentPanel == "LEDGER" &&
      (action == "ScrollLeft" || action == "ScrollRight"))
    return BtnHidden;
  if (action == "ScrollLeft") {
    if (!parent || parent->ScrollRow == 0) state = BtnDisabled;
  } else if (action == "ScrollRight") {
    if (!parent || parent->ScrollRow + parent->Capacity >= parent->ItemCount) state = BtnDisabled;
  } else if (action == "SeeAIFiles") {
    TPanelState* picker = Interface.Panel("FILEPICK");
    if (!picker || picker->Action != "LoadGame") return BtnHidden;
    return Interface.SeeAIFiles ? BtnDown : BtnUp;
  } else if (EndsInDigitAfter(action, "ToFilter", number) && number == Interface.Overlay) {
    return BtnDown;
  } else if (action == "InternetGame") {
    return BtnHidden;
  } else if (action == "EnterCode") {
    TPanelState* picker = Interface.Panel("FILEPICK");
    if (!picker || picker->Action != "LoadGame" || !OnlineGame) return BtnHidden;
    return Interface.IsShown("stEnterCode") ? BtnDown : BtnUp;
  } else if (action == "PolMiniMapClick" && Interface.Overlay != 5 && Interface.Overlay != 6) {
    return BtnHidden;
  } else if (action == "MiniMapClick" && (Interface.Overlay == 5 || Interface.Overlay == 6)) {
    return BtnHidden;
  } else if (action != "PolMiniMapClick" && action != "MiniMapClick") {
    // A modal game window disables every button but its own.
    if (ActiveWindow != -1 && (!parent || parent->UID != ActiveWindow)) return BtnDisabled;
    if (action == "SeeTutoFiles") {
      if (parent && parent->Action == "Replay") return BtnHidden;
      return Interface.SeeTutoFiles ? BtnDown : BtnUp;
    }
    if (EndsInDigitAfter(action, "ChangeOptionTab", number)) return number == Interface.OptionTab ? BtnDown : BtnUp;
  }
  if (state != BtnDisabled && state != BtnHidden) {
    const bool hovered = RenderInfos && RenderInfos->HoverUID == uid;
    if (hovered && PressedUID == uid) state = BtnDown;
    else if (hovered) state = BtnOver;
  }
  return state;
}

void TGameSim::DispatchEvent(int32_t uid) {
  try {
    const auto found = Interface.Buttons.find(uid);
    const TButtonDef* button = found == Interface.Buttons.end() ? nullptr : &found->second;
    // 1. While a turn is processed only closing a panel and the battle log work.
    if (Host && Host->Processing) {
      if (button && button->UpAction == "CancelAction") {
        MediaPlaySound(button->ClickSound);
        if (TPanelState* parent = Interface.Panel(button->ParentPanel)) parent->Visible = false;
      } else if (button && button->UpAction == "ToBattleLog") {
        MediaPlaySound(button->ClickSound);
        Interface.Shown.insert("stBattleLog");
      }
      LastDispatchedUID = uid;
      return;
    }
    // 3. A row of the build, recruit or decision panels.
    const int32_t slot = GetBuildSlot(uid);
    if (slot >= 0) {
      MediaPlaySound("$sndTick");
      const std::string& mode = Interface.MainMode;
      if (mode == "stMilitary" && Interface.SubState) {
        if (slot >= RecruitSlots.Count()) {
          WriteLog({"TGameSim.DispatchEvent", "Erroneous logic for UnitWidgetSelect"}, LogError);
          LastDispatchedUID = uid;
          return;
        }
        Interface.SelectedUnitDef = RecruitSlots.Get(slot);
      } else if (mode == "stMilitary") {
        TGroup* group = GetSelGroup();
        if (!group || slot >= group->Count()) WriteLog({"TGameSim.DispatchEvent", "Erroneous logic for OnMultiSelect"}, LogError);
        else OnMultiSelect(group->GetUnit(slot)->UID);
        LastDispatchedUID = uid;
        return;
      } else if (mode == "stEconomy" && Interface.SubState) {
        if (slot >= static_cast<int32_t>(SampleStructures.size())) {
          WriteLog({"TGameSim.DispatchEvent", "Erroneous logic for WidgetSelect"}, LogError);
          LastDispatchedUID = uid;
          return;
        }
        SelStructureUID = SampleStructures[static_cast<size_t>(slot)]->UID;
      } else if ((mode == "stDiplomacy" || mode == "stColonial" || mode == "stSocial") && Interface.SubState) {
        if (slot >= DecisionSlots.Count()) {
          WriteLog({"TGameSim.DispatchEvent", "Erroneous logic for WidgetSelect"}, LogError);
          LastDispatchedUID = uid;
          return;
        }
        SelObject = DecisionSlots.Get(slot);
      }
    }
    // 6. Fixed elements of the panels, by their tables.
    const auto tableSlot = [&](size_t table) -> int32_t {
      if (SysObjectUIDs.size() <= table) return -1;
      const std::vector<int32_t>& uids = SysObjectUIDs[table];
      const auto it = std::find(uids.begin(), uids.end(), uid);
      return it == uids.end() ? -1 : static_cast<int32_t>(it - uids.begin());
    };
    if (const int32_t posture = tableSlot(PostureTable); posture >= 0) {
      SetGroupPosture(posture);
      MediaPlaySound("$sndTick");
      LastDispatchedUID = uid;
      return;
    }
    if (const int32_t roe = tableSlot(ROETable); roe >= 0) {
      SetGroupROE(roe);
      MediaPlaySound("$sndTick");
      LastDispatchedUID = uid;
      return;
    }
    if (tableSlot(SpecialOrderTable) >= 0) {
      OnSpecialOrderClick(uid);
      LastDispatchedUID = uid;
      return;
    }
    if (const int32_t tab = tableSlot(EconomyTabTable); tab >= 0) {
      SetEconomyFilter(tab);
      LastDispatchedUID = uid;
      return;
    }
    if (const int32_t filter = tableSlot(RecruitFilterTable); filter >= 0) {
      SetRecruitFilter(filter);
      LastDispatchedUID = uid;
      return;
    }
    if (const int32_t row = tableSlot(StackRowTable); row >= 0) {
      OnStackPanelRow(row);
      LastDispatchedUID = uid;
      return;
    }
    if (const int32_t category = tableSlot(MessageCategoryTable); category >= 0) {
      SetMessageCategory(category);
      LastDispatchedUID = uid;
      return;
    }
    if (const int32_t tab = tableSlot(SpecialOrderTabTable); tab >= 0) {
      SetSpecialOrderTab(tab);
      LastDispatchedUID = uid;
      return;
    }
    // 9. Named commands of buttons that react (down, up or over).
    if (button) {
      const int32_t state = GetBtnState(uid);
      if (state == BtnDown || state == BtnUp || state == BtnOver) {
        MediaPlaySound(button->ClickSound);
        const std::string& action = button->UpAction;
        // Group 1.
        if (action == "NewGame") {
          if (TPanelState* picker = Interface.Panel("FILEPICK")) picker->Action = "NewGame";
          Interface.FilePickAction = "NewGame";
          DataType = DataTypeScenario;
          Interface.Shown.insert("stFilePick");
        } else if (action == "GeneralOptions") {
          Interface.Shown.insert("stOptions");
        } else if (action == "LoadGame") {
          TOLK_NOT_BUILT("TGameSim.OnLoadGame");
        } else if (action == "SaveGame") {
          OnSaveGame(CtrlHeld());
        } else if (action == "QuitGame") {
          TOLK_NOT_BUILT("TGameSim.OnQuitGame");
        } else if (action == "ContinueGame") {
          TOLK_NOT_BUILT("TGameSim.OnContinueGame");
        } else if (action == "SwitchMilitary") {
          Interface.SwitchMode("stMilitary");
        } else if (action == "SwitchEconomy") {
          Interface.SwitchMode("stEconomy");
        } else if (action == "SwitchDiplomacy") {
          Interface.SwitchMode("stDiplomacy");
        } else if (action == "EndTurn") {
          // An online game ends its turn through the online link, which is switched off.
          if (!OnlineGame) OnEndTurn();
        } else if (action == "ScrollLeft" || action == "ScrollRight") {
          ScrollPanel(button->ParentPanel, action == "ScrollLeft" ? -1 : 1);
        } else if (action == "SeeAIFiles") {
          Interface.SeeAIFiles = !Interface.SeeAIFiles;
          FileListPaths.clear();
          FileListDirty = true;
        } else if (action == "SeeTutoFiles") {
          Interface.SeeTutoFiles = !Interface.SeeTutoFiles;
          FileListPaths.clear();
          FileListDirty = true;
        } else if (action == "EnterCode") {
          Interface.Shown.insert("stEnterCode");
        } else if (action == "ToMainMenu") {
          Interface.Shown.insert("stMainMenu");
        } else if (Contains(action, "ToSocial")) {
          if (Interface.MainMode != "stSocial") {
            Interface.SwitchMode("stSocial");
            Interface.SubState = !Interface.SubState;
          } else {
            Interface.SwitchMode("stMilitary");
          }
        }
        // Group 2.
        if (Contains(action, "ToLedger")) {
          OpenLedger(*this, Interface.Ledger, action);
        } else if (Contains(action, "ToBuildMode")) {
          Interface.SwitchMode("stMilitary");
        } else if (action == "CancelAction") {
          if (TPanelState* parent = Interface.Panel(button->ParentPanel)) parent->Visible = false;
        }
        // Group 3.
        if (action == "MiniMapClick" || action == "PolMiniMapClick") {
          OnMiniMapClick();
        } else if (Contains(action, "ToUnitFilter")) {
          SetUnitFilter(action, MapUnitFilterCount);
        } else if (Contains(action, "ToFilter")) {
          SetOverlay(action);
        } else if (action == "ToBattleLog") {
          Interface.Shown.insert("stBattleLog");
        } else if (action == "Credits") {
          Interface.Shown.insert("stCredits");
        } else if (action == "Progress") {
          Interface.Shown.insert("stProgress");
        } else if (action == "PrevPageLedger" || action == "NextPageLedger") {
          StepLedgerPage(*this, Interface.Ledger, action == "PrevPageLedger" ? -1 : 1);
        } else if (Contains(action, "PrevGroupClick") || Contains(action, "NextGroupClick")) {
          if (Interface.MainMode == "stMilitary" && PlayerFaction && PlayerFaction->GroupCount() > 0 &&
              ActiveWindow == -1) {
            if (!GetSelGroup()) SetSelGroup(PlayerFaction->GetGroup(0));
            if (TGroup* selected = GetSelGroup())
              SetSelGroup(NeighbourStack(*PlayerFaction, selected, Contains(action, "PrevGroupClick") ? -1 : 1));
          }
        } else if (Contains(action, "SentryOneTurn")) {
          TGroup* selected = GetSelGroup();
          if (Interface.MainMode == "stMilitary" && selected) {
            const bool on = selected->WaitMode == 0;
            selected->SetWaitMode(on ? 1 : 0);
            ShowTimedMessage(Localize(on ? "strSentryOneTurn" : "strSentryRemoved"), 0);
          }
        }
      }
    }
    LastDispatchedUID = uid;
  } catch (const std::exception& e) {
    WriteLog({"TGameSim.DispatchEvent", "Exception caught:", e.what()}, LogError);
  }
}

}  // namespace tolk
