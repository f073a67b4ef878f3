// What the turn processor asks of the computer opponent, the console, the replays and the unit rules; each is marked until it is written.
#include "hosting/host_links.h"

#include "core/not_built.h"
#include "factions/faction.h"
#include "factions/faction_history.h"

namespace tolk::host_links {

bool AIEngineExecute(THost& /*host*/) {
  TOLK_NOT_BUILT("TAIEngine.Execute");
  return true;
}

void ApplyConsoleRequests() { TOLK_NOT_BUILT("THost.ApplyConsoleRequests"); }

namespace {
const TFactionHistoryHook* historyHook = nullptr;
}

void FactionHistoryAdd(TFaction& faction, int32_t dataUID, int32_t turn, int32_t amount) {
  if (historyHook) return (*historyHook)(faction, dataUID, turn, amount);
  if (faction.History) faction.History->SetOverTurnsData(dataUID, turn, amount);
}

void SetFactionHistoryHook(const TFactionHistoryHook* hook) { historyHook = hook; }

void PrepareReplays(THost& /*host*/) { TOLK_NOT_BUILT("TReplay.Create"); }

void TakeReplayShots(THost& /*host*/) { TOLK_NOT_BUILT("TReplayItem.TakeShot"); }

void SaveReplays(THost& /*host*/) { TOLK_NOT_BUILT("TReplay.Save"); }

}  // namespace tolk::host_links
