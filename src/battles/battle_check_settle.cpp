// The result of a battle in which a defender was hit: each side's score and enemy, who won, the morale, supplies, prisoners and victory points it brings, and the summaries and messages of every side.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "battles/battle_day.h"
#include "battles/battle_engine.h"
#include "battles/damage_action.h"
#include "core/log.h"
#include "core/rounding.h"
#include "core/view_state.h"
#include "diplomacy/battle_summary.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t SettleLandKind = 0, SettleNavalKind = 2;
// Stacks that still engage (neither retreated nor breaking away).
constexpr int32_t StandingInBattleFilter = 512;
constexpr int32_t OwnStacksRelation = 0;
constexpr int32_t StandingScore = 5, AutoRetreatScore = 5;
// Both best and tie start here in DecideWinners, so any score above it counts as a lead until
// another side equals it.
constexpr int32_t NoScore = -1000;
// A beaten side keeps a fifth of what it lost in supplies and a quarter of
// its men lost; a winner takes a fifth of the supplies and a quarter of the men.
constexpr double SupplyShare = 20 / 100.0, MenShare = 25 / 100.0;

// With several enemies the first in list order is the one scored against and rewarded against.
// SettleBattle asks again in each of its loops, so the answer stays the same only while the
// relations and the list do not change in between.
TFaction* FirstBattleEnemy(const std::vector<TFaction*>& factions, const TFaction* f) {
  for (TFaction* other : factions)
    if (other && other != f && f->IsEnemyOf(other)) return other;
  return nullptr;
}

void LogNoEnemy() {
  WriteLog({"TBattleEngine.CheckBattles", "Erroneous logic (2) while saving battle summary"}, LogError, ChannelMain);
}

int32_t StandingStacks(const TBattleDay& d, int32_t kind, TFaction* faction) {
  return d.Commons.CountGroups(kind, faction, false, StandingInBattleFilter, 0, OwnStacksRelation, d.RegionUID);
}

// The score is relative to one enemy. A side with 2 stacks standing against none, whose enemy
// auto-retreated and whose summary holds 3 points, gets 5 + 5 + 3 = 13; with rulNationalMorale
// below 0 only the first 5 counts.
int32_t BattleScore(const TBattleDay& d, int32_t kind, TFaction* f, TFaction* enemy) {
  int32_t score = 0;
  const int32_t own = StandingStacks(d, kind, f), theirs = StandingStacks(d, kind, enemy);
  // When both sides still stand, or neither does, the stacks move the score in neither direction.
  if (own == 0 && theirs >= 1) score -= StandingScore;
  if (own >= 1 && theirs == 0) score += StandingScore;
  if (rulNationalMorale >= 0) {
    // The side's own retreat is tested first, so if both retreated each loses 5 and neither gains
    // from the other.
    if (f->AutoRetreated)
      score -= AutoRetreatScore;
    else if (enemy->AutoRetreated)
      score += AutoRetreatScore;
    if (f->BattleSummary) score += f->BattleSummary->OwnPoints;
  }
  return score;
}

// Finds the highest score and whether sides that are not allied share it. Scores of 8 and 8
// between enemies leave tie equal to best, while 8, 8 and 10 leave tie at 8 and best at 10, so the
// third side wins.
void DecideWinners(const std::vector<TFaction*>& factions, const std::vector<int32_t>& scores) {
  int32_t best = NoScore, tie = NoScore;
  TFaction* holder = nullptr;
  for (size_t i = 0; i < factions.size(); ++i) {
    if (scores[i] > best) {
      best = scores[i];
      holder = factions[i];
    } else if (scores[i] == best && holder && !factions[i]->IsAlliedWith(holder)) {
      tie = best;
    }
  }
  // On a shared best score every BattleResult keeps the 0 that SettleBattle set, which is a draw.
  if (best <= tie) return;
  // Allies of the holder win with it whatever their own score: with 10 and an ally's -5, both get
  // 1.
  for (size_t i = 0; i < factions.size(); ++i)
    factions[i]->BattleResult = scores[i] == best || (holder && factions[i]->IsAlliedWith(holder)) ? 1 : -1;
}

void ClearLeaderBattleXP(const TBattleDay& d, TFaction& faction) {
  TRegion* record = faction.Regions ? faction.Regions->Fetch(d.RegionUID, false) : nullptr;
  if (!record) return;
  for (TGroup* stack : record->Groups) {
    if (!stack) continue;
    for (int32_t u = 0; u < stack->Count(); ++u) {
      TUnit* unit = stack->GetUnit(u);
      for (int32_t s = 0; s < unit->Count(); ++s)
        if (unit->GetSubUnit(s)->LeaderBattleXP >= 1) unit->GetSubUnit(s)->LeaderBattleXP = 0;
    }
  }
}

// Takes draws as well as defeats, since SettleBattle sends every result but 1 here. Points are
// capped at 0, so 4 points become 0 and -6 stays -6, and morale never gains from them.
void RewardLoser(TBattleDay& d, TFaction& f, TFaction& enemy, TBattleSummary& s) {
  s.OwnPoints = std::min(0, s.OwnPoints);
  if (enemy.BattleSummary) enemy.BattleSummary->OppPoints = s.OwnPoints;
  f.SetMorale(f.GetMorale() + s.OwnPoints);
  d.Engine.RecordBattleMoraleHistory(&f, s.OwnPoints);
  damage::PrisonersTaken(s) = 0;
  damage::SupplyTaken(s) = 0;
  // The summary's figures are reduced in place, so 40 supplies lost become 8 and 100 men lost
  // become 25 in the text written later.
  damage::SupplyLost(s) = RoundHalfEven(damage::SupplyLost(s) * SupplyShare);
  damage::MenLost(s) = RoundHalfEven(damage::MenLost(s) * MenShare);
  if (f.AutoRetreated) ClearLeaderBattleXP(d, f);
  // A beaten side gives back the victory points it gained in the battle.
  if (f.BattleResult == -1 && damage::VPGained(s) >= 1) d.Engine.ChangeBattleVP(&f, -damage::VPGained(s));
}

// The mirror of RewardLoser: points have a floor of 0, so a winner with -3 neither loses morale
// nor adds to the war score.
void RewardWinner(TBattleDay& d, TFaction& f, TFaction& enemy, TBattleSummary& s) {
  s.OwnPoints = std::max(0, s.OwnPoints);
  if (enemy.BattleSummary) enemy.BattleSummary->OppPoints = s.OwnPoints;
  f.SetMorale(f.GetMorale() + s.OwnPoints);
  d.Engine.RecordBattleMoraleHistory(&f, s.OwnPoints);
  GameDiploObjects().AddWarScore(f, enemy, s.OwnPoints);
  // Supplies and prisoners change hands only in a land region.
  if (d.LandRegion) {
    // A reference into the summary, so the reduced share is both what the faction receives and
    // what its summary reports.
    int32_t& supplies = damage::SupplyTaken(s);
    supplies = RoundHalfEven(supplies * SupplyShare);
    if (supplies >= 1) {
      if (aseWSUorSteelInDB)
        f.SetWSU(f.GetWSU() + supplies);
      else
        f.SetMoney(f.GetMoney() + supplies);
      if (f.Events) f.Events->MakeCaptureEquipmentsEvent(supplies, d.RegionUID);
    }
    int32_t& prisoners = damage::PrisonersTaken(s);
    prisoners = RoundHalfEven(prisoners * MenShare);
    if (prisoners >= 1) {
      // BattleEnemyTag must already name the enemy; the first loop of SettleBattle sets it.
      f.ChangePrisoners(f.BattleEnemyTag, prisoners);
      // The faction receives the prisoners themselves; the points serve only the message, which is
      // left out when they round to 0.
      const int32_t points = PrisonerConscriptPoints(prisoners, cbtMenPerConscriptPt);
      if (points != 0 && f.Events) f.Events->MakeCapturePrisonersEvent(points, d.RegionUID, false);
    }
  }
  damage::MenLost(s) = 0;
  damage::SupplyLost(s) = 0;
}

// The summary must be fully stamped before Serialize, because the text is a copy that later
// changes do not reach.
void PostResult(TBattleDay& d, TFaction& f, TFaction& enemy, TBattleSummary& s) {
  s.Result = f.BattleResult;
  s.RegionUID = d.RegionUID;
  s.Turn = d.Sim.CurrentTurn;
  s.OwnFactionDef = f.DefUID;
  s.OppFactionDef = enemy.DefUID;
  const TRenderInfos* view = d.Sim.RenderInfos;
  s.EndFigure81 = view ? view->ScrollX : 0;
  s.EndFigure82 = view ? view->ScrollY : 0;
  if (!f.Events) return;
  std::string text;
  s.Serialize(text);
  // The same text goes to the engine and to the event, so both show the same settled result.
  d.Engine.SettledTexts.push_back({&f, text});
  const int32_t points = rulNationalMorale < 0 ? TGameEvents::NoBattlePoints : s.OwnPoints;
  if (f.BattleResult == -1)
    f.Events->MakeBattleLostEvent(d.RegionUID, enemy.UID, d.Sim.CurrentTurn, d.Day, text, points);
  else if (f.BattleResult == 0)
    f.Events->MakeBattleDrawEvent(d.RegionUID, enemy.UID, d.Sim.CurrentTurn, d.Day, text);
  else
    f.Events->MakeBattleWonEvent(d.RegionUID, enemy.UID, d.Sim.CurrentTurn, d.Day, text, points);
}

}  // namespace

int32_t PrisonerConscriptPoints(int32_t prisoners, int32_t menPerConscriptPct) {
  // No men to a conscript point makes no point at all; more than a whole
  // point's worth of men still counts one prisoner per point.
  if (menPerConscriptPct <= 0) return 0;
  // The integer division drops the remainder: a setting of 30 gives 100 / 30 = 3, so 7 prisoners
  // make 2.33, rounded to 2.
  const int32_t divisor = std::max(1, 100 / menPerConscriptPct);
  return RoundHalfEven(static_cast<double>(prisoners) / divisor);
}

void SettleBattle(TBattleDay& d) {
  std::vector<TFaction*> factions;
  for (TFaction* f : d.Factions)
    if (f) factions.push_back(f);
  if (factions.size() < 2) {
    // One side alone has nobody to have won against.
    WriteLog({"TBattleEngine.CheckBattles", "Erroneous logic while saving battle summary"}, LogError, ChannelMain);
    return;
  }
  const int32_t kind =
      RegionDefs && RegionDefs->IsClosedToShips(d.RegionUID, d.Weather) ? SettleLandKind : SettleNavalKind;

  // A faction without an enemy keeps the score 0 and is still compared with the others in
  // DecideWinners.
  std::vector<int32_t> scores(factions.size(), 0);
  for (size_t i = 0; i < factions.size(); ++i) {
    TFaction* f = factions[i];
    f->BattleResult = 0;
    TFaction* enemy = FirstBattleEnemy(factions, f);
    if (!enemy) {
      LogNoEnemy();
      continue;
    }
    f->BattleEnemyTag = enemy->GetFactionTag();
    scores[i] = BattleScore(d, kind, f, enemy);
  }
  DecideWinners(factions, scores);

  // Runs only after all scores are known, because BattleScore reads the OwnPoints that the rewards
  // cap here.
  for (TFaction* f : factions) {
    TFaction* enemy = FirstBattleEnemy(factions, f);
    TBattleSummary* s = f->BattleSummary.get();
    if (!enemy || !s) continue;
    if (f->BattleResult != 1)
      RewardLoser(d, *f, *enemy, *s);
    else
      RewardWinner(d, *f, *enemy, *s);
    f->BattleMoraleResults.Add(s->OwnPoints);
  }

  // A separate loop, since rewarding one side also writes OppPoints into its enemy's summary;
  // posting inside the loop above could serialize a summary before its enemy had been handled.
  for (TFaction* f : factions) {
    TFaction* enemy = FirstBattleEnemy(factions, f);
    if (!enemy) {
      LogNoEnemy();
      continue;
    }
    f->BattleEnemyTag = enemy->GetFactionTag();
    if (TBattleSummary* s = f->BattleSummary.get()) PostResult(d, *f, *enemy, *s);
  }
}

}  // namespace tolk
