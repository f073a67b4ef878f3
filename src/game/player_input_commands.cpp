// The game commands behind the buttons: the pickers for a new game, a load and a replay, continuing the last game, the main map modes, and the replay viewer's controls.
#include <algorithm>
#include <memory>
#include <string>

#include "core/local_string_keys.h"
#include "core/view_state.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "game/replay.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr const char* FilePickerPanel = "FILEPICK";

// The replay viewer's controls, by their slot in the control table.
constexpr int32_t ReplayToLast = 0;
constexpr int32_t ReplayToFirst = 1;
constexpr int32_t ReplayForward = 2;
constexpr int32_t ReplayModeZero = 3;
constexpr int32_t ReplayModeOne = 4;
constexpr int32_t ReplayBack = 5;
constexpr int32_t ReplayModeTwo = 6;

// The file picker lists what its action names: scenarios, saved turns or replays.
void OpenFilePicker(TGameSim& game, const std::string& action) {
  if (TPanelState* picker = game.Interface.Panel(FilePickerPanel)) picker->Action = action;
  game.Interface.FilePickAction = action;
  game.Interface.Shown.insert("stFilePick");
}

}  // namespace

TStructure* TGameSim::FindExportedStructure(int32_t uid) const {
  if (!RegionCmns) return nullptr;
  for (int32_t i = 0; i < ExportedRegions.Count(); ++i) {
    const TRegionCmn* common = RegionCmns->Fetch(ExportedRegions.Get(i));
    if (!common) continue;
    if (TStructure* structure = common->Structures.GetStrucByUID(uid, true)) return structure;
  }
  return nullptr;
}

void TGameSim::OpenNewGamePicker() {
  if (TPanelState* picker = Interface.Panel(FilePickerPanel)) picker->ReturnPanel = "MAINMENU";
  DataType = DataTypeScenario;
  OpenFilePicker(*this, "NewGame");
}

void TGameSim::OnLoadGame() {
  // The editor saves scenarios, not turns: the player is told, and may still pick a turn to look at.
  if (EditorMode) ShowTimedMessage(strNotInEditMode, 1000);
  DataType = DataTypeTurn;
  PopCursor(false);
  OpenFilePicker(*this, "LoadGame");
}

void TGameSim::OnContinueGame() {
  if (GameStarted && !aiFlushOnCalc) {
    Interface.SwitchMode("stMilitary");
  } else if (!LastPlayedGame.empty() && platform::FileExists(LastPlayedGame)) {
    OnLoadGame_FilePicked(LastPlayedGame);
  }
  if (!PlayerFaction) return;
  OnlineGame = !PlayerFaction->TextSlots[TFaction::TextOnlineKey].empty();
  if (OnlineGame) InterfaceSetMPStatusWin(true);
}

void TGameSim::OnLoadReplay() { OpenFilePicker(*this, "Replay"); }

void TGameSim::OnShowReplay() {
  if (!PlayerFaction) return;
  const std::string file = ReplayFileName(*this, *PlayerFaction);
  if (!platform::FileExists(file)) return;
  auto replay = std::make_unique<TReplay>(Weather.get());
  if (!replay->LoadInfos(file) || !replay->Infos->Valid) return;
  // A replay that does not read whole is not shown, and the one watched before stays.
  if (!replay->Load(file)) return;
  WatchReplay(std::move(replay), true);
}

void TGameSim::WatchReplay(std::unique_ptr<TReplay> replay, bool fromGame) {
  Replay = std::move(replay);
  ReplayRunning = true;
  ReplayFiles.clear();
  ReplayFromGame = fromGame;
  // A replay starts before its first day: a position left from another
  // replay could lie past this one's last snapshot.
  ReplayPosition = -1;
  ReplayPlayMode = 0;
  if (RenderInfos && Replay->Infos) {
    RenderInfos->ScrollX = Replay->Infos->ScrollX;
    RenderInfos->ScrollY = Replay->Infos->ScrollY;
  }
  Interface.ReplayViewer = true;
  Interface.Shown.insert("stReplay");
}

void TGameSim::OnSwitchMilitary() { Interface.SwitchMode("stMilitary"); }

void TGameSim::OnSwitchEconomy() {
  SetSelGroup(nullptr);
  Interface.SwitchMode("stEconomy");
}

void TGameSim::OnSwitchDiplomacy() {
  SetSelGroup(nullptr);
  Interface.SwitchMode("stDiplomacy");
}

void TGameSim::OnReplayControl(int32_t slot) {
  const int32_t count = Replay ? Replay->Count() : 0;
  switch (slot) {
    case ReplayToLast: ReplayPosition = count - 1; break;
    case ReplayToFirst: ReplayPosition = 0; break;
    case ReplayForward: ReplayPosition = std::min(ReplayPosition + 1, count); break;
    case ReplayModeZero: ReplayPlayMode = 0; break;
    case ReplayModeOne: ReplayPlayMode = 1; break;
    case ReplayBack: ReplayPosition = std::max(ReplayPosition - 1, -1); break;
    case ReplayModeTwo: ReplayPlayMode = 2; break;
    default: break;
  }
}

}  // namespace tolk
