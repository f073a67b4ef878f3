// What the turn processor asks of the computer opponent, the console, the replays and the unit rules; each is marked until it is written.
#include "hosting/host_links.h"

#include "ai/ai_engine.h"

#include "battles/air_module.h"
#include "core/not_built.h"
#include "diplomacy/battle_summary.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/replay.h"
#include "hosting/host.h"

namespace tolk::host_links {

// Without an engine the answer is false, the same as for a failed run, so the result alone does
// not tell the two cases apart.
bool AIEngineExecute(THost& host) { return host.AIEngine ? host.AIEngine->Execute() : false; }

void ApplyConsoleRequests() { TOLK_NOT_BUILT("THost.ApplyConsoleRequests"); }

namespace {
// Points at the installer's function and does not own it, so that function must outlive its use
// here or be removed with nullptr first.
const TFactionHistoryHook* historyHook = nullptr;
}

// An installed hook takes the whole call, even when the faction has a history of its own. Without
// a hook, a faction that keeps no history drops the amount silently.
void FactionHistoryAdd(TFaction& faction, int32_t dataUID, int32_t turn, int32_t amount) {
  if (historyHook) return (*historyHook)(faction, dataUID, turn, amount);
  if (faction.History) faction.History->SetOverTurnsData(dataUID, turn, amount);
}

void SetFactionHistoryHook(const TFactionHistoryHook* hook) { historyHook = hook; }

bool GroupIsPassageCovered(TGroup& group, int32_t fromUID, int32_t toUID) {
  return group.IsPassageCovered(fromUID, toUID);
}

int32_t GroupCheckAssaultCallOff(TGroup& group, int32_t regionUID) { return group.CheckAssaultCallOff(regionUID); }

// A faction without a battle summary gives an empty text.
std::string FactionBattleSummaryText(TFaction& faction) {
  std::string text;
  if (faction.BattleSummary) faction.BattleSummary->Serialize(text);
  return text;
}

bool UnitCompleteTraining(TUnit& unit) { return unit.ReleaseReadySubUnits(); }

// Each sub-unit counts as one replacement under its own nation tag and its model's family, so a
// unit of two sub-units of one family and one of another adds 2 and 1 when their tags match.
// Sub-units without a model add nothing. The unit itself is only read here; taking it out of play
// is left to the caller.
void UnitToReplacements(TFaction& faction, TUnit& unit) {
  for (int32_t i = 0; i < unit.Count(); ++i) {
    const TSubUnit* subUnit = unit.GetSubUnit(i);
    const TModel* model = subUnit->GetModel();
    if (model) faction.ChangeRemplNumber(subUnit->GetNationTag(), model->Family, 1, true);
  }
}

void GroupDisbandPoliticalCost(TGroup& group, TAssetsRec& cost) { group.GetDisbandPoliticalCost(cost); }

void GroupBuildCost(TGroup& group, TAssetsRec& cost) { group.GetBuildCost(cost); }

void AirModuleMakeAirBattle(int32_t regionUID, int32_t turn, int32_t flag, std::vector<TSubUnit*>& counters,
                            std::vector<TSubUnit*>& missions, int32_t day) {
  // Without an air module no battle is fought and both lists stay as they were.
  if (TAirModule* module = GameAirModule()) module->MakeAirBattle(regionUID, turn, flag, counters, missions, day);
}

int32_t GroupSiegeAttackValue(TGroup& group) { return group.GetSiegeAttackValue(); }

int32_t GroupSiegeDefenceValue(TGroup& group) { return group.GetSiegeDefenceValue(); }

int32_t GroupVPValue(TGroup& group) { return group.GetTotalVPValue(); }

int32_t GroupConscriptValue(TGroup& group) { return group.GetConscriptValue(); }

void FactionTriggerRulesOnAttack(TFaction& faction, int32_t regionUID) { faction.TriggerRulesOnAttack(regionUID); }

void PrepareReplays(THost& host) {
  // The recording is dated by the turn being played, so this must run before the end of the turn
  // advances CurrentTurn.
  if (host.Sim) StartReplayRecording(*host.Sim, ReplayRecordDate(host.Sim->CurrentTurn));
}

void TakeReplayShots(THost& host) {
  if (host.Sim) TakeReplayDayShots(*host.Sim, host.CurrentDay);
}

void PackReplays(THost&) { PackRecordedReplays(); }

void SaveReplays(THost& host) {
  if (host.Sim) SaveRecordedReplays(*host.Sim);
}

}  // namespace tolk::host_links
