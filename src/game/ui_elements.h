// The least of the interface that player input needs: the elements a click or a drag lands on, the panels and the shown states.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "game/ledger_pages.h"
#include "game/options_commands.h"

namespace tolk {

// Something of the draw list under the mouse: a game element or a panel.
class TThing {
 public:
  virtual ~TThing() = default;
};

// A drawn game object (a stack counter, a unit card, a structure, a button
// of a build panel, a message row).
class TGameElt : public TThing {
 public:
  TGameElt() = default;
  TGameElt(int32_t uid, std::string tag, int32_t parent = -1, int32_t superParent = -1, int32_t subSpace = -1)
      : UID(uid), Tag(std::move(tag)), Parent(parent), SuperParent(superParent), SubSpace(subSpace) {}
  int32_t UID = -1;
  std::string Tag;
  int32_t Parent = -1;
  int32_t SuperParent = -1;
  int32_t SubSpace = -1;  // the region a map element stands in
  std::string ImageName;
};

// A panel or window of the front end, by its fixed UID and its name.
class TFrontEndElt : public TThing {
 public:
  TFrontEndElt() = default;
  TFrontEndElt(int32_t uid, std::string name) : UID(uid), Name(std::move(name)) {}
  int32_t UID = -1;
  std::string Name;
};

// The fixed panel UIDs the front-end files bind by name.
constexpr int32_t PanelMainMap = 1;
constexpr const char* PanelMainMapName = "MAINMAP";
constexpr const char* PanelStackWin = "STACKWIN";
constexpr const char* PanelDetailWin = "DETAILWIN";

// A panel definition as the handlers see it: shown or not, and the first row
// of its list.
struct TPanelState {
  bool Visible = false;
  int32_t ScrollRow = 0;
  int32_t UID = -1;
  int32_t Capacity = 0;   // rows shown at once
  int32_t ItemCount = 0;  // rows of the list
  std::string Action;     // the action text the panel was opened with
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;  // where it is drawn, in screen pixels
  std::string ReturnPanel;  // the panel shown again when this one closes (the file picker's)
};

// A button definition as the click dispatcher reads it: its command (the
// UpAction text), the panel it belongs to and its click sound.
struct TButtonDef {
  int32_t UID = -1;
  std::string UpAction;
  std::string ParentPanel;
  std::string ClickSound;
};

// The front end's panels and the game-state handler's shown states, as far
// as the handlers read and switch them. A panel that was never defined is
// missing (the handlers log that); a state is shown while its name is in
// Shown.
class TInterfaceState {
 public:
  std::map<std::string, TPanelState> Panels;
  std::set<std::string> Shown;
  std::string FilePickAction;  // the file picker's action: "NewGame", "LoadGame" or "Replay"
  bool ReplayViewer = false;   // the replay viewer is the current screen
  // The sizes of the counter images in map units, which the drop positions read.
  int32_t CounterWidth = 0, CounterHeight = 0;
  int32_t LandCounterHeight = 0, NavalCounterHeight = 0;

  std::map<int32_t, TButtonDef> Buttons;  // by UID
  std::string MainMode;   // "stMilitary", "stEconomy", "stDiplomacy", "stColonial", "stSocial" or empty
  bool SubState = false;  // the main mode's sub-state (recruit, build, decisions)
  int32_t SelectedUnitDef = -1;  // the recruit panel's selected unit definition
  bool SeeAIFiles = false, SeeTutoFiles = false;
  int32_t Overlay = 0;     // the current map overlay
  int32_t OptionTab = 0;   // the current options tab
  int32_t UnitFilter = -1;  // the map unit filter; -1 none
  int32_t EconomyFilter = 0, RecruitFilter = 0;
  int32_t MessageCategory = 8;  // 8: every category
  int32_t SpecialOrderTab = 0;
  // The recruit panel's sub-faction filter and whether it changed since the panel last read it.
  int32_t SubFactionFilter = 0;
  bool SubFactionFilterChanged = false;
  TLedgerState Ledger;
  // The multiple-choice window: the actor (the option group) and the event
  // name it was opened with.
  int32_t MultiChoiceActorUID = -1;
  std::string MultiChoiceActorName;
  // ---- Click dispatch and button commands ----
  int32_t DiplomacyTarget = -1;  // the faction the diplomacy window shows; -1 none
  TOptionsWindow OptionsWindow;  // its tab follows OptionTab
  TGameDialogs Dialogs;          // the yes/no and string-edit dialogs

  // The main mode becomes mode, its sub-state off; switching to the mode
  // that is active already toggles its sub-state instead.
  void SwitchMode(const std::string& mode) {
    if (mode == MainMode && IsShown(mode)) {
      SubState = !SubState;
      return;
    }
    if (!MainMode.empty()) Shown.erase(MainMode);
    MainMode = mode;
    SubState = false;
    Shown.insert(mode);
  }
  bool IsShown(const std::string& state) const { return Shown.count(state) != 0; }
  // nullptr when the panel was never defined.
  TPanelState* Panel(const std::string& name) {
    auto it = Panels.find(name);
    return it == Panels.end() ? nullptr : &it->second;
  }
  // Defines the panels every game screen has.
  void DefineGamePanels() {
    for (const char* name : {PanelMainMapName, PanelStackWin, PanelDetailWin, "ARMYOUTLINER"}) Panels[name];
  }
};

}  // namespace tolk
