// Two steps of the turn: the engagement points the major factions gain at its start, and at its end the victory
// points every faction gains, the decision of who has won or lost, the end messages and, once the game is over,
// the reminders of its outcome.
#include <cstdint>
#include <exception>
#include <string>

#include "core/log.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Outcomes kept with each faction.
constexpr int32_t OutcomeNone = 0, OutcomeVictory = 1, OutcomeDefeat = 2, OutcomeEndDefeat = 3,
                  OutcomePartnerVictory = 5;
// Natives take no part in the race for victory.
constexpr int32_t VictoryStepNativeKind = 3;
// Key under which a turn's victory point income is filed in the faction's history.
constexpr int32_t HistoryVPGained = 1058;
constexpr int32_t ModeByVictoryLevel = 1;

bool IsVictory(int32_t outcome) { return outcome == OutcomeVictory || outcome == OutcomePartnerVictory; }
bool IsDefeat(int32_t outcome) { return outcome == OutcomeDefeat || outcome == OutcomeEndDefeat; }

bool TakesPart(const TFaction& faction) { return faction.GetFactionKind() != VictoryStepNativeKind; }

// An outcome that is neither victory nor defeat, OutcomeNone included, falls through to the draw
// text.
const char* ReminderOf(int32_t outcome) {
  if (IsVictory(outcome)) return "strVictoryReminder";
  if (IsDefeat(outcome)) return "strDefeatReminder";
  return "strDrawReminder";
}

// Only writes to the log. With rulNationalMorale above 1 the line shows victory points against
// their target, otherwise the regions' points against VictoryLevel.
void LogQualified(TFaction& faction, const char* verdict) {
  const std::string name = faction.GetFactionName();
  const int32_t held = faction.GetObjectivesHeld();
  const int32_t objectives = faction.GetObjectivesCount();
  if (rulNationalMorale > ModeByVictoryLevel)
    WriteLog({"THost.CheckVictory", "Faction", name, verdict, "VP or Prestige / Coeff Required:", faction.GetVP(), "/",
              faction.GetVPTarget(), "Obj Cities / Total:", held, "/", objectives});
  else
    WriteLog({"THost.CheckVictory", "Faction", name, verdict, "Strat Cities Held / Required:", faction.GetRegionsVP(),
              "/", faction.VictoryLevel, "Obj Cities / Total:", held, "/", objectives});
}

// Serves one pass of CheckVictory. DetermineWinner leaves its best candidates in winner_ and
// loser_, and SettleOthers reads them, so the steps must run in that order on the same object.
class VictoryJudge {
 public:
  VictoryJudge(TGameSim& sim, std::string& stage) : sim_(sim), stage_(stage) {}

  void RemindOutcomes() {
    for (int32_t f = 0; f < Count(); ++f) {
      TFaction& faction = Faction(f);
      if (!TakesPart(faction) || !faction.Events) continue;
      faction.Events->MakeScriptMessageEvent("", ReminderOf(faction.GameEndState), "", 0, -1, -1, false, "", "", "",
                                             "");
    }
  }

  void AccrueVictoryPoints() {
    stage_ = "Starting DoVPMonthlyAccrual";
    for (int32_t f = 0; f < Count(); ++f) {
      TFaction& faction = Faction(f);
      if (!TakesPart(faction)) continue;
      const int32_t gain = faction.CalcVPIncome();
      // The income is computed once, so the history records the very amount that was added here.
      faction.SetVP(faction.GetVP() + gain);
      if (faction.History) faction.History->SetOverTurnsData(HistoryVPGained, sim_.CurrentTurn, gain);
    }
  }

  // Overwrites the outcome of each faction that takes part, using the points just accrued. Several
  // factions may qualify in one turn; each keeps its own verdict, while winner_ and loser_ hold
  // just one apiece.
  void DetermineWinner() {
    stage_ = "Starting Winner determination";
    for (int32_t f = 0; f < Count(); ++f) {
      TFaction& faction = Faction(f);
      if (!TakesPart(faction)) continue;
      faction.CalcVictoryCounts();
      faction.GameEndState = faction.CheckVictoryConditions();
      // A later candidate takes the place only with strictly more (fewer)
      // points: on a tie the one earlier in the list stays.
      if (IsVictory(faction.GameEndState)) {
        // With qualifying factions at 120, 150 and 150 points in list order, the second replaces
        // the first and the third changes nothing.
        if (!winner_ || faction.GetVP() > winner_->GetVP()) winner_ = &faction;
        LogQualified(faction, "qualify has being victorious");
      } else if (IsDefeat(faction.GameEndState)) {
        if (!loser_ || faction.GetVP() < loser_->GetVP()) loser_ = &faction;
        LogQualified(faction, "qualify has being defeated");
      }
    }
  }

  // Gives an outcome to the factions still without one, natives included, once a winner, a loser
  // or the last turn ends the game.
  void SettleOthers() {
    const bool lastTurnReached = sim_.CurrentTurn >= sim_.LastTurn;
    // With LastTurn 100 and no candidate, turn 99 returns here and leaves the outcomes at none,
    // while turn 100 goes on.
    if (!winner_ && !loser_ && !lastTurnReached) return;
    for (int32_t f = 0; f < Count(); ++f) {
      TFaction& faction = Faction(f);
      // A faction that qualified by itself keeps its verdict, even when it is no ally of winner_.
      if (faction.GameEndState != OutcomeNone) continue;
      // A winner takes precedence over a loser: its allies share the victory and the rest are
      // defeated. With only a loser, its enemies win, its allies get the end defeat and neutral
      // factions a partner victory. With neither, time has run out and everyone left gets the end
      // defeat.
      if (winner_)
        faction.GameEndState = faction.IsAlliedWith(winner_) ? OutcomePartnerVictory : OutcomeDefeat;
      else if (loser_)
        faction.GameEndState = faction.IsEnemyOf(loser_)      ? OutcomeVictory
                               : faction.IsAlliedWith(loser_) ? OutcomeEndDefeat
                                                              : OutcomePartnerVictory;
      else
        faction.GameEndState = OutcomeEndDefeat;
    }
  }

  void SendEndMessages() {
    stage_ = "Starting endgame message";
    for (int32_t f = 0; f < Count(); ++f) {
      TFaction& faction = Faction(f);
      if (!faction.Events) continue;
      switch (faction.GameEndState) {
        case OutcomeVictory: faction.Events->MakeVictoryEvent(faction.WinParams); break;
        case OutcomePartnerVictory: faction.Events->MakeVictoryEvent(faction.WinParamsVP); break;
        case OutcomeDefeat: faction.Events->MakeDefeatEvent(faction.LoseParams); break;
        case OutcomeEndDefeat: faction.Events->MakeDefeatEvent(faction.LoseParamsVP); break;
        // OutcomeNone ends up here, so a turn that does not end the game sends no message.
        default: break;
      }
    }
  }

 private:
  int32_t Count() const { return sim_.Factions->Count(); }
  // Dereferences without a check: CheckVictory builds the judge only when Sim and its Factions
  // exist, and callers keep the index below Count().
  TFaction& Faction(int32_t index) const { return *sim_.Factions->GetFaction(index); }

  TGameSim& sim_;
  // Refers to the caller's string, so the stage reached is still readable in its catch block after
  // the judge is destroyed.
  std::string& stage_;
  TFaction* winner_ = nullptr;
  TFaction* loser_ = nullptr;
};

}  // namespace

bool THost::CheckEngagementPtsGain() {
  std::string stage;
  try {
    HostLog({"Starting CheckEngagementPtsGain"}, false, LogReporting);
    stage = "Starting EngagementPtsMonthlyAccrual";
    // Without a game or factions the loop does not run, and the step still returns true.
    for (int32_t f = 0; Sim && Sim->Factions && f < Sim->Factions->Count(); ++f) {
      TFaction& faction = *Sim->Factions->GetFaction(f);
      if (faction.IsMajor()) faction.SetEngagementPts(faction.GetEngagementPts() + faction.CalcEPIncome());
    }
    HostLog({"Ending CheckEngagementPtsGain"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckEngagementPtsGain", "Exception caught:", e.what(), stage}, LogError);
    return false;
  }
}

// Returns false only after a caught exception; changes made to factions before it are not undone.
bool THost::CheckVictory() {
  std::string stage;
  try {
    HostLog({"Starting CheckVictory"}, false, LogReporting);
    if (Sim && Sim->Factions) {
      VictoryJudge judge(*Sim, stage);
      // Once the game has an end state, points and outcomes are no longer touched.
      if (GetGameEndState() != 0) {
        // The game is over: the factions are only reminded of how it ended.
        judge.RemindOutcomes();
      } else {
        judge.AccrueVictoryPoints();
        judge.DetermineWinner();
        judge.SettleOthers();
        judge.SendEndMessages();
        PumpMessages();
      }
    }
    HostLog({"Ending CheckVictory"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckVictory", "Exception caught:", e.what(), stage}, LogError);
    return false;
  }
}

}  // namespace tolk
