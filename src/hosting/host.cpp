// The turn processor (THost): its life, the start of a turn with the host file's load, the abort and its services.
#include "hosting/host.h"

#include "ai/ai_engine.h"
#include "battles/battle_engine.h"

#include <cmath>
#include <exception>

#include "core/assets.h"
#include "core/dates.h"
#include "core/file_utils.h"
#include "core/local_string_keys.h"
#include "core/not_built.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosting/game_folders.h"
#include "hosting/host_file_links.h"
#include "hosting/host_links.h"
#include "hosting/order_intake.h"
#include "hosting/weather.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

int32_t SpeedHostingLevel = 0;

namespace {

const THostStepHook* StepHook = nullptr;

// Profiler slots of the whole processing and of the computer opponent's pass.
constexpr int HostingTimerSlot = 14;
constexpr int AITimerSlot = 11;

}  // namespace

void SetHostStepHook(const THostStepHook* hook) { StepHook = hook; }

THost* GameHost() { return GameSim() ? GameSim()->Host.get() : nullptr; }

THost::THost(TGameSim* owner) : Sim(owner) {
  Processing = false;
  if (!owner) WriteLog({"GameSim.Create", "Owner is not a GameSim"}, LogCritical);
  HostFactions = std::make_unique<TFactions>(owner);
  BattleEngine = std::make_unique<TBattleEngine>(this);
  AIEngine = std::make_unique<TAIEngine>(this);
  AnomalyLogLevel = FullDebug ? 1 : 0;
  ViewFactionUID = -1;
}

THost::~THost() {
  FolderLock.reset();
  Intake.reset();
  HostFactions.reset();
  BattleEngine.reset();
  AIEngine.reset();
  NewUnits.clear();
}

bool THost::RunStep(std::string_view label, const std::function<bool()>& step) {
  TraceData(label, 0);
  if (StepHook && *StepHook && !(*StepHook)(label)) return false;
  return step();
}

// Locks the game folder of the loaded host or turn file for this turn,
// completes or undoes an end of turn that was interrupted in it before the
// host file is read, and checks that a turn file may be hosted (not one in a
// backup folder, nor one of another turn). A scenario has no game folder: it
// is written back over itself.
std::string THost::HoldGameFolder() {
  if (!Sim || !Sim->GameLoaded || Sim->DataType == DataTypeScenario) return std::string();
  const std::string folder = ExtractFilePath(Sim->GameFile);
  FolderLock = std::make_unique<platform::FileLock>();
  if (!LockGameFolder(folder, *FolderLock)) {
    WriteLog({"THost.StartProcess", "Another host is hosting the game in", folder}, LogError);
    return "LockGameFolder";
  }
  if (!FinishInterruptedTurnEnd(folder)) return "FinishInterruptedTurnEnd";
  if (Sim->DataType == DataTypeTurn) {
    if (const std::string refusal = TurnFileRefusal(Sim->GameFile); !refusal.empty()) {
      WriteLog({"THost.StartProcess", refusal}, LogError);
      return "CheckTurnFile";
    }
  }
  return std::string();
}

bool THost::StartProcess() {
  Aborted = false;
  AbortLabel.clear();
  if (const std::string refused = HoldGameFolder(); !refused.empty()) {
    AbortProcess(refused);
    return false;
  }
  StartTimer(HostingTimerSlot);
  const int32_t turn = Sim ? Sim->CurrentTurn - Sim->StartTurn : 0;
  WriteLog({"Starting Hosting Phase", "Turn", turn});
  HostLog({"Starting Hosting Phase", "Turn", turn}, false, LogReporting);
  TraceData("StartProcess", 0);
  if (!LoadHostFile()) {
    AbortProcess("LoadHostFile");
    return false;
  }
  if (FullDebug && aiFlushOnCalc && AIFactionCount > 0) {
    Processing = false;
    Sim->Flush();
    host_links::GameShowTimedMessage("AI computing finished");
    RefreshDisplay(-1);
    return true;
  }
  // A step that throws leaves the start of the turn half done: the turn is
  // dropped rather than stepped on from there.
  bool started = false;
  try {
    started = PreHostProcess();
  } catch (const std::exception& e) {
    WriteLog({"THost.PreHostProcess", "Exception caught:", e.what()}, LogError);
    started = false;
  }
  if (!started) {
    AbortProcess("PreHostProcess");
    return false;
  }
  return true;
}

bool THost::LoadHostFile() {
  if (!Sim || !Sim->GameLoaded) {
    WriteLog({"THost.ProcessTurn", "GameSim has yet to be loaded."}, LogError);
    return false;
  }
  Processing = true;
  BusyLevel = 0;
  FromHostFile = true;
  AIPlayedFactions.clear();
  Sim->PushCursor(CursorHourglass);
  try {
    if (Sim->DataType == DataTypeTurn) {
      // A turn file is named after the game and its faction; the host file after the game alone.
      const std::string hostFile = ExtractFilePath(Sim->GameFile) + HostFileName(BaseGameName(Sim->GameFile));
      if (!platform::FileExists(hostFile)) {
        Sim->PopCursor(false);
        return false;
      }
      Sim->GameFile = hostFile;
      Sim->DataType = DataTypeHost;
      // The file is read twice from the same text: nothing of it is copied for the second reading.
      TFileText file;
      if (!LoadGameFileText(hostFile, file)) {
        Sim->PopCursor(false);
        return false;
      }
      host_links::GameShowTimedMessage(strLoadingHostFile);
      RefreshDisplay(-1);
      const int32_t playerUID = Sim->PlayerFaction ? Sim->PlayerFaction->UID : -1;
      auto restorePlayer = [&] {
        if (TFaction* player = Sim->Factions->GetFactionByUID(playerUID, false)) {
          Sim->PlayerFaction = player;
          player->AILevel = 0;
        }
      };
      const int32_t turnOfTurnFile = Sim->CurrentTurn;
      if (!Sim->UnSerialize(file.Lines())) {
        Sim->PopCursor(false);
        return false;
      }
      // A turn file of another turn (an old one copied from a backup) would
      // end this turn without the other players' orders.
      if (Sim->CurrentTurn != turnOfTurnFile) {
        WriteLog({"THost.LoadHostFile", "The turn file is of turn", turnOfTurnFile, "and its host file of turn",
                  Sim->CurrentTurn, ": nothing is hosted"},
                 LogError);
        Sim->PopCursor(false);
        return false;
      }
      restorePlayer();
      AIFactionCount = 0;
      RecordFactionHistory(1050, acVictoryPoints, true);

      host_links::GameShowTimedMessage(strGenAIFiles);
      RefreshDisplay(-1);
      HostLog({"Host: Starting AIs."}, false, LogReporting);
      WriteLog({"Host: Starting AIs."});
      TraceData("Before AIs", 0);
      StartTimer(AITimerSlot);
      if (!host_links::AIEngineExecute(*this))
        WriteLog({"THost.LoadHostFile", "One or more error while generating AI files. Check the logs"}, LogError);
      const int64_t aiMs = static_cast<int64_t>(std::nearbyint(StopTimer(AITimerSlot, "", false) / 1000.0));
      HostLog({"Host: AI files done.", aiMs, "ms"}, false, LogReporting);
      WriteLog({"Host: AI files done.", aiMs, "ms"});
      TraceData("After AIs", 0);
      // Who plays each faction is known only now: reading the host file again below restores the saved levels.
      for (int32_t i = 0; i < Sim->Factions->Count(); ++i)
        if (const TFaction* faction = Sim->Factions->GetFaction(i); faction && faction->AILevel != 0)
          AIPlayedFactions.push_back(faction->UID);

      host_links::GameShowTimedMessage(strLoadingHostFile);
      RefreshDisplay(-1);
      // What the computer opponent decided reaches the game only through its orders files.
      if (AIActivated && !rulNoOrderFileForAI) {
        if (!Sim->UnSerialize(file.Lines())) {
          Sim->PopCursor(false);
          return false;
        }
      }
      WriteLog({"THost.ProcessTurn", "Host file loaded, # of entries:", static_cast<int64_t>(file.LineCount())});
      WriteLog({"THost.ProcessTurn", "Starting hosting of turn", Sim->CurrentTurn, "-", TurnToDate(Sim->CurrentTurn)});
      restorePlayer();
    } else {
      host_links::GameShowTimedMessage(strNotATurn);
      RefreshDisplay(-1);
      if (Sim->DataType == DataTypeScenario) FromHostFile = false;
    }
  } catch (const std::exception& e) {
    WriteLog({"THost.LoadHostFile", "Exception caught:", e.what()}, LogError);
    Sim->PopCursor(false);
    return false;
  }
  Sim->PopCursor(false);
  PumpMessages();
  return true;
}

void THost::AbortProcess(const std::string& label) {
  Processing = false;
  Aborted = true;
  // The first label names the step that failed; a phase aborts again with its own.
  if (AbortLabel.empty()) AbortLabel = label;
  FolderLock.reset();
  CurrentDay = 0;
  BusyLevel = 0;
  // The units the intake holds belong to the game about to be dropped.
  Intake.reset();
  // The computer opponent's orders of a dropped turn are no player's: left in the folder, the turn hosted again
  // would read them as the orders of human players.
  if (AIEngine) AIEngine->RemoveWrittenOrdersFiles();
  HostFactions->Clear();
  if (Sim) Sim->Flush();
  WriteLog({"THost.AbortProcess", "Hosting aborted while performing", label}, LogError);
}

void THost::HostLog(std::initializer_list<LogValue> values, bool forceFlush, int level) {
  WriteLog(std::span<const LogValue>(values.begin(), values.size()), level, ChannelHost, forceFlush, false);
}

void THost::HostLogText(std::string_view line, bool forceFlush, int level) {
  WriteLogText(line, level, ChannelHost, forceFlush);
}

// No display is drawn by the turn processor itself: the window's frame hook
// would be called here, and the window-less host has none.
bool THost::RefreshDisplay(int32_t interval) {
  const int64_t now = platform::TickCount();
  if (interval != -1 && now < LastRefreshTick + interval) return false;
  LastRefreshTick = now;
  ++BusyLevel;
  --BusyLevel;
  return true;
}

void THost::PumpMessages() {}

bool THost::AIPlanning() const { return AIEngine && AIEngine->InProcess; }

void THost::SetBusyLevel(int32_t value) {
  if (BusyLevel != value) BusyLevel = value;
}

void THost::TraceData(std::string_view /*label*/, int32_t /*number*/) {}

void RecordFactionHistory(int32_t historyDataUID, int32_t assetIndex, bool skipKind3) {
  TGameSim* sim = GameSim();
  if (!sim || !sim->Factions || assetIndex < 0 || assetIndex >= AssetCounterCount) return;
  for (int32_t f = 0; f < sim->Factions->Count(); ++f) {
    TFaction* faction = sim->Factions->GetFaction(f);
    if (!faction || (skipKind3 && faction->GetFactionKind() == 3)) continue;
    TAssetsRec assets;
    faction->GetAssetsRec(assets);
    host_links::FactionHistoryAdd(*faction, historyDataUID, sim->CurrentTurn, assets.At(assetIndex));
  }
}

bool THost::CalcWeatherPatterns() {
  try {
    const int32_t turn = Sim ? Sim->CurrentTurn : 0;
    // A frequency of 0 or less would divide by zero: the weather is then drawn every turn.
    if (rulSupplyFrequency > 0 && turn % rulSupplyFrequency != 0) return true;
    HostLog({"Starting CalcWeatherPatterns"}, false, LogReporting);
    if (TWeather* weather = Sim ? Sim->Weather.get() : nullptr) {
      if (AltWeatherCalc)
        weather->CalcWeathersAlt(turn);
      else
        weather->CalcWeathers(turn);
    }
    HostLog({"Ending CalcWeatherPatterns"}, false, LogReporting);
    PumpMessages();
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CalcWeatherPatterns", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

}  // namespace tolk
