// A faction's objectives, its region VP and victory state, its VP rank and target, its VP and engagement income, the morale efficiency, its best objective cities and the seven-part score.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/keyed_lists.h"
#include "core/percentages.h"
#include "core/rounding.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/research_items.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Victory states.
constexpr int32_t VictoryNone = 0, VictoryMet = 1, MoraleDefeat = 2, GameEndOutdone = 3, GameEndAhead = 5;
// Victory modes (rulNationalMorale).
constexpr int32_t ModeByMorale = 2, ModeByVP = 3;
constexpr int32_t VictoryNativeKind = 3;
// The VP target: at least this percentage of the reference faction's VP, and
// the amount (in hundredths) when there is no reference at all.
constexpr int32_t MinTargetPercent = 101;
constexpr double TargetWithoutReference = 1000000.0;
// Diplomatic support counts from an ally at this relationship.
constexpr int32_t AllianceThreshold = 25;
constexpr int32_t ModifierVPAccrual = 202;
// Bonus percentages of the VP income by the computer player's level.
int32_t AILevelAccrualBonus(int32_t level) {
  switch (level) {
    case 2: return 20;
    case 3: return 30;
    case 4: return 45;
    default: return 0;
  }
}
// An objective city must be at least this loyal to be offered.
constexpr int32_t ObjectiveCityLoyalty = 50;
// Score fields.
constexpr size_t ScoreTotal = 0, ScoreTotalRankField = 8;
constexpr int32_t ScoreComponents = 7;
constexpr int32_t ScorePowerLand = 2, ScorePowerDomain1 = 3, ScorePowerNavalCopy = 4;
constexpr double PowerPerMilitaryPoint = 50.0, ShipsPerCommercePoint = 20.0, VPPerVictoryPoint = 15.0;
constexpr int32_t VictoryScoreBonus = 1000;
// Colonial score per lead area, by the area's status 0 .. 4.
constexpr std::array<int32_t, 5> ColonialStatusPoints{1, 3, 9, 6, 12};

TGameSim* GameRootOfFaction(const TFaction& faction) { return faction.Sim ? faction.Sim : GameSim(); }

const TRegionCmns* VictoryCommons() { return map_links::GameRegionCommons(); }

// The objective entries to walk: a key met again later is skipped, so that a
// list read with a duplicate counts each region once, as a walk of the map would.
bool FirstEntryOfItsRegion(const TDoubleList& objectives, int32_t index) {
  return objectives.IndexOfKey(objectives.Keys().Get(index)) == index;
}

}  // namespace

// ---- Objectives ----

bool TFaction::IsObjectiveRegion(int32_t regionUID) const { return Objectives.HasKey(regionUID); }

int32_t TFaction::GetObjectiveValue(int32_t regionUID) const {
  const int32_t value = Objectives.GetValue(regionUID);
  const int32_t coeff = CapitalRegions.GetValue(regionUID);
  if (value != 0 && coeff != 0) return ClampToInt32(int64_t{value} * coeff);
  return value;
}

int32_t TFaction::GetObjectiveRegion(int32_t index) const {
  return index >= 0 && index < Objectives.Count() ? Objectives.Keys().Get(index) : -1;
}

int32_t TFaction::GetObjectiveValueAt(int32_t index) const {
  return index >= 0 && index < Objectives.Count() ? Objectives.Values().Get(index) : -1;
}

int32_t TFaction::GetObjectivesCount() const { return Objectives.Count(); }

void TFaction::SetObjective(int32_t regionUID, int32_t value) { Objectives.SetValue(regionUID, value, false, true); }

void TFaction::ClearObjectives() { Objectives.Clear(); }

int32_t TFaction::GetObjectivesOwnedBy(const TFaction* other, bool grades) const {
  const TRegionCmns* commons = VictoryCommons();
  if (!commons || !other) return 0;
  int64_t sum = 0;
  for (int32_t i = 0; i < Objectives.Count(); ++i) {
    if (commons->GetOwner(Objectives.Keys().Get(i)) != other) continue;
    const int32_t value = Objectives.Values().Get(i);
    sum += grades ? TRegionCmns::GetVPLevel(value) : value;
  }
  return ClampToInt32(sum);
}

// ---- Region VP and victory ----

// Only the regions the faction has a record of can be its own: a region's
// owner holds its exclusive structure or has the most control there, both
// kept in its records. Walking them, and the objectives for the objectives
// held, gives the totals of a walk of the whole map at a fraction of its
// cost, which the turn pays for every faction.
void TFaction::CalcRegionsVP() {
  RegionsVP = 0;
  ObjectivesHeld = 0;
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons) return;
  int64_t vp = 0;
  for (int32_t i = 0; Regions && i < Regions->Count(); ++i)
    if (const TRegion* record = Regions->Get(i)) vp += commons->GetFactionVP(this, record->UID);
  RegionsVP = ClampToInt32(vp);
  for (int32_t i = 0; i < Objectives.Count(); ++i)
    if (FirstEntryOfItsRegion(Objectives, i) && commons->IsObjectiveHeld(this, Objectives.Keys().Get(i), false))
      ++ObjectivesHeld;
}

int32_t TFaction::GetRegionsVP() {
  if (RegionsVP == -1) CalcRegionsVP();
  return RegionsVP;
}

int32_t TFaction::GetObjectivesHeld() {
  if (ObjectivesHeld == -1) CalcRegionsVP();
  return ObjectivesHeld;
}

void TFaction::CalcVictoryCounts() { CalcRegionsVP(); }

int32_t TFaction::CheckVictoryConditions() {
  if (Passive == 1) return VictoryNone;
  const int32_t mode = rulNationalMorale;
  if (mode == ModeByVP && GetFactionKind() != 0) return VictoryNone;
  const TGameSim* game = GameRootOfFaction(*this);
  const int32_t turn = game ? game->CurrentTurn : 0;
  const int32_t lastTurn = game ? game->LastTurn : 0;
  if (SuddenDeath == 1 || turn >= lastTurn) {
    if (mode <= 1) {
      if (GetRegionsVP() >= VictoryLevel && GetObjectivesHeld() >= GetObjectivesCount()) return VictoryMet;
    } else if (mode == ModeByMorale) {
      const int32_t morale = GetMorale();
      if (morale >= MoraleWinLevel) return VictoryMet;
      if (morale <= MoraleLoseLevel) return MoraleDefeat;
    } else if (mode == ModeByVP) {
      if (GetVP() >= GetVPTarget()) return VictoryMet;
    }
  }
  if (turn < lastTurn) return VictoryNone;
  const int32_t own = GetVP();
  for (int32_t i = 0; Factions && i < Factions->Count(); ++i) {
    TFaction* other = Factions->GetFaction(i);
    if (!other || other == this || other->GetFactionKind() == VictoryNativeKind) continue;
    if (other->GetVP() >= own) return GameEndOutdone;
  }
  return GameEndAhead;
}

int32_t TFaction::GetVPRank(bool kind0Only) {
  const int32_t own = GetVP();
  int32_t rank = 1;
  for (int32_t i = 0; Factions && i < Factions->Count(); ++i) {
    TFaction* other = Factions->GetFaction(i);
    if (!other || other == this || (kind0Only && other->GetFactionKind() != 0)) continue;
    if (other->GetVP() > own) ++rank;
  }
  return rank;
}

int32_t TFaction::GetVPTarget() {
  const double level = std::max(MinTargetPercent, VictoryLevel);
  const TGameSim* game = GameRootOfFaction(*this);
  TFaction* leader = game ? game->VPLeader : nullptr;
  TFaction* runnerUp = game ? game->VPRunnerUp : nullptr;
  const int32_t rank = game ? game->VPRanksAll.GetValue(UID) : 0;
  double amount = TargetWithoutReference;
  if (GetFactionKind() == 0 && rank == 1 && runnerUp)
    amount = level * runnerUp->GetVP();
  else if (leader)
    amount = level * leader->GetVP();
  return std::max(RoundToInt32(amount / 100.0), 1);
}

// ---- Income and scaling ----

namespace {

// VP grades of the objectives the faction holds.
int32_t HeldObjectiveGrades(TFaction& faction) {
  const TRegionCmns* commons = VictoryCommons();
  if (!commons) return 0;
  int64_t grades = 0;
  for (int32_t i = 0; i < faction.Objectives.Count(); ++i) {
    if (!FirstEntryOfItsRegion(faction.Objectives, i)) continue;
    if (commons->IsObjectiveHeld(&faction, faction.Objectives.Keys().Get(i), false))
      grades += TRegionCmns::GetVPLevel(faction.Objectives.Values().Get(i));
  }
  return ClampToInt32(grades);
}

// Half the city level of the supporter's capital; 0 without a capital city.
int32_t CapitalCityHalfLevel(TFaction& supporter) {
  const TRegion* capital = supporter.GetCapitalRegion(false, false);
  const TStructure* city = capital ? capital->GetCity() : nullptr;
  return city ? city->Level / 2 : 0;
}

}  // namespace

int32_t TFaction::CalcVPIncome() {
  const int64_t a = int64_t{GetRegionsVP()} + HeldObjectiveGrades(*this);
  int64_t support = 0;
  if (rulDiplomacyMode > 1) {
    std::vector<TDiploObject*> items;
    GetTreatyAttrib(items, "*DipSupport*", 1);
    for (const TDiploObject* item : items) {
      TFaction* receiver = item->GetReceiver();
      int64_t s = 0;
      if (receiver && receiver != this && receiver->GetRelationship(this, true) >= AllianceThreshold &&
          receiver->OwnsAnyRegion())
        s = CapitalCityHalfLevel(*receiver);
      support += std::min(s, a / 4);
    }
  }
  const int64_t b = std::min(a, support);
  const int64_t c = int64_t{FM_GetFacModValue(ModifierVPAccrual)} +
                    (int64_t{GetDiplomacyRating()} - rulerNoChangeValue) * rulerChangeVPAccrualGain + 100 +
                    AILevelAccrualBonus(AILevel);
  const double income = static_cast<double>(c) * static_cast<double>(a + b) / 100.0 * vicVPGainFromObjCoeff / 100.0;
  return RoundToInt32(income);
}

int32_t TFaction::CalcEPIncome() {
  const int32_t fromRegions = RoundToInt32(static_cast<double>(GetRegionsVP()) * eptEngagementPtsStrat / 100.0);
  return ClampToInt32(int64_t{fromRegions} + int64_t{HeldObjectiveGrades(*this)} * eptEngagementPtsObj);
}

int32_t TFaction::GetMoraleEfficiency() {
  // Morale counts by tens, halves to the even ten: 45 counts as 40 and 55 as 60.
  // Each counted ten below or above 100 takes or gives 5 points around 100, so
  // the efficiency is 50 plus 5 per ten. Worked in integers, as the element
  // values ask it of every sub-unit: the remainder has the sign of the morale,
  // and even the extreme morales stay far inside 32 bits.
  const int32_t morale = GetMorale();
  const int32_t away = morale < 0 ? -1 : 1;
  int32_t tens = morale / 10;
  const int32_t rest = (morale % 10) * away;
  if (rest > 5 || (rest == 5 && tens % 2 != 0)) tens += away;
  return std::min(125, 50 + 5 * tens);
}

// ---- Objective cities ----

TRegion* TFaction::FindBestObjectiveCity(const std::vector<TRegion*>* exclusions, bool noCapitals) {
  TRegion* best = nullptr;
  int64_t bestScore = 0;
  for (int32_t i = 0; Regions && i < Objectives.Count(); ++i) {
    const int32_t regionUID = Objectives.Keys().Get(i);
    TRegion* record = Regions->Fetch(regionUID, true);
    if (!record || record->GetLoyalty() < ObjectiveCityLoyalty) continue;
    const TStructure* city = record->GetCity();
    if (!city) continue;
    if (exclusions && std::find(exclusions->begin(), exclusions->end(), record) != exclusions->end()) continue;
    if (noCapitals && CapitalRegions.HasKey(regionUID)) continue;
    const int64_t score = int64_t{Objectives.Values().Get(i)} + city->Level / 2;
    if (!best || score > bestScore) {
      best = record;
      bestScore = score;
    }
  }
  return best;
}

void TFaction::ListBestObjectiveCities(int32_t count, std::vector<TRegion*>& result) {
  result.clear();
  for (int32_t i = 0; i < count; ++i) {
    TRegion* city = FindBestObjectiveCity(&result, true);
    if (!city) break;
    result.push_back(city);
  }
}

// ---- Score ----

int32_t TFaction::GetMilitaryScore() const {
  const int64_t power = int64_t{PowerTotals[ScorePowerLand]} + PowerTotals[ScorePowerDomain1] + PowerTotals[ScorePowerNavalCopy];
  return RoundToInt32(static_cast<double>(power) / PowerPerMilitaryPoint);
}

int32_t TFaction::GetEconomyScore() { return GetEcoBase(); }

int32_t TFaction::GetCommerceScore() const {
  return RoundToInt32(GetCommerceShipsCount() / ShipsPerCommercePoint);
}

int32_t TFaction::GetResearchScore() const { return Research ? ClampToInt32(int64_t{2} * Research->Count()) : 0; }

int32_t TFaction::GetColonialScore() const {
  const TColonialModule* module = GameColonialModule();
  if (!module) return 0;
  std::array<int32_t, 5> areas{};
  module->CountLeadAreasByStatus(this, areas[0], areas[1], areas[2], areas[3], areas[4]);
  int64_t score = 0;
  for (size_t status = 0; status < areas.size(); ++status)
    score += int64_t{areas[status]} * ColonialStatusPoints[status];
  return ClampToInt32(score);
}

int32_t TFaction::GetSocietyScore() {
  return ClampToInt32((int64_t{GetAvgContentment(true)} + GetAvgEducation(true) / 2) * 2);
}

int32_t TFaction::GetVictoryScore() {
  const int32_t v = RoundToInt32(GetVP() / VPPerVictoryPoint);
  switch (CheckVictoryConditions()) {
    case VictoryMet: return ClampToInt32(int64_t{v} + VictoryScoreBonus);
    case MoraleDefeat: return v / 4;
    default: return v;
  }
}

void TFaction::CalcScores(std::array<int32_t, ScoreFields>& result) {
  if (Scores[ScoreTotalRankField] == 0 && Factions) {
    Factions->RestorePowerValues();
    // One list per component and an eighth for the totals, faction position
    // to value.
    std::array<TDoubleList, ScoreComponents + 1> lists;
    for (int32_t i = 0; i < Factions->Count(); ++i) {
      TFaction& faction = *Factions->GetFaction(i);
      const std::array<int32_t, ScoreComponents> parts{
          faction.GetMilitaryScore(), faction.GetEconomyScore(),  faction.GetCommerceScore(),
          faction.GetResearchScore(), faction.GetColonialScore(), faction.GetSocietyScore(),
          faction.GetVictoryScore()};
      int64_t total = 0;
      for (int32_t k = 0; k < ScoreComponents; ++k) {
        faction.Scores[static_cast<size_t>(k + 1)] = parts[static_cast<size_t>(k)];
        lists[static_cast<size_t>(k)].Add(i, parts[static_cast<size_t>(k)]);
        total += parts[static_cast<size_t>(k)];
      }
      faction.Scores[ScoreTotal] = ClampToInt32(total);
      lists[ScoreComponents].Add(i, faction.Scores[ScoreTotal]);
    }
    // Highest first; an equal value puts the later position first, so that
    // every faction gets a rank of its own.
    for (size_t k = 0; k < lists.size(); ++k) {
      lists[k].Sort(true, true);
      const size_t field = k == ScoreComponents ? ScoreTotalRankField : ScoreTotalRankField + 1 + k;
      for (int32_t j = 0; j < lists[k].Count(); ++j)
        Factions->GetFaction(lists[k].Keys().Get(j))->Scores[field] = j + 1;
    }
  }
  result = Scores;
}

}  // namespace tolk
