// The end-of-turn step that runs the scenario's event script: it picks the script file, hands it to the game's script
// engine and records in each faction's history the victory points the events gave or took.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/faction_links.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t HistoryEventsVP = 1057;
constexpr const char* ScriptExtension = "sct";

// The script of a name in the Events folder; empty when the name cannot be
// one safe file name (a game name is the players' text and must not lead
// out of the folder).
std::string EventScriptPath(const std::string& name) {
  const std::string safe = SanitizeFileName(name);
  if (safe.empty()) return {};
  return EventsFolder + "\\" + safe + "." + ScriptExtension;
}

bool ScriptExists(const std::string& path) {
  return !path.empty() && platform::FileExists(platform::NativePath(path));
}

}  // namespace

std::string THost::ChooseEventScript() const {
  if (!Sim) return {};
  // A saved game may carry a script of its own name; else the scenario's,
  // named after the game.
  const std::string ownScript = EventScriptPath(ExtractBaseName(Sim->GameFile));
  if (ScriptExists(ownScript)) return ownScript;
  const std::string scenarioScript = EventScriptPath(Sim->GameName);
  return ScriptExists(scenarioScript) ? scenarioScript : std::string();
}

bool THost::CheckEvents() {
  if (!Sim || !Sim->Factions) return true;
  TGameSim& sim = *Sim;
  std::vector<int32_t> victoryPoints;
  // Settles the VP entries and lowers the flag, whether or not the script threw.
  auto settle = [&]() {
    for (int32_t f = 0; f < sim.Factions->Count() && f < static_cast<int32_t>(victoryPoints.size()); ++f) {
      TFaction* faction = sim.Factions->GetFaction(f);
      if (faction)
        host_links::FactionHistoryAdd(*faction, HistoryEventsVP, sim.CurrentTurn,
                                      faction->GetVP() - victoryPoints[static_cast<size_t>(f)]);
    }
    SetRandomGeneralsFlag(false);
    victoryPoints.clear();
  };
  try {
    HostLog({"Starting CheckEvents"}, false, LogReporting);
    for (int32_t f = 0; f < sim.Factions->Count(); ++f) {
      TFaction* faction = sim.Factions->GetFaction(f);
      victoryPoints.push_back(faction ? faction->GetVP() : 0);
    }
    const std::string script = ChooseEventScript();
    // rulRandomGenerals is a second key of this setting.
    if (RandomGenerals > 0) SetRandomGeneralsFlag(true);
    if (!script.empty() && ScriptLoad(sim, script)) ScriptParse(sim, ScriptReportBase);
    settle();
    HostLog({"Ending CheckEvents"}, false, LogReporting);
    PumpMessages();
    return true;
  } catch (const std::exception& e) {
    settle();
    WriteLog({"THost.CheckEvents", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

}  // namespace tolk
