// A faction's political positions: filling them, the election counters, candidates and their fitness, elections,
// the end of a ruler's time and his succession.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random.h"
#include "core/rounding.h"
#include "core/strings.h"
#include "definitions/rulers.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "diplomacy/political_links.h"
#include "diplomacy/ruler_list.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "forces/supply_links.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t HeadOfState = 0;
constexpr int32_t HeadOfGovernment = 1;
constexpr int32_t MajorFactionKind = 0;
constexpr int32_t PoliticalMessageCategory = 7;
// A definition of this seniority or more never succeeds anyone.
constexpr int32_t NoSuccessionSeniority = 999;
// The starting points of an election: below any fitness a candidate can reach.
constexpr int32_t NoFitness = -999;
constexpr int32_t NoWinner = -999;
// The largest commerce fleet of the major factions before any is counted.
constexpr int32_t NoLargestFleet = -999;
constexpr int32_t ServilesClass = 0;
constexpr int32_t TaxCount = 6;

// The election words, in the order the fitness adds their components.
constexpr std::array<std::string_view, 9> FitnessWords = {
    "*eaTaxes*",       "*eaAntiSlavery*", "*eaMilitarism*",         "*eaFreeTrade*",        "*eaMinorities*",
    "*eaWorldProjection*", "*eaColonialism*", "*eaOfficialOpposition*", "*eaOfficialCandidate*"};

// Writes a trace line of the political system to the host log, led by the faction's name.
void PoliticalLog(const TFaction& faction, std::initializer_list<LogValue> values) {
  std::vector<LogValue> line;
  line.reserve(values.size() + 1);
  line.emplace_back(faction.GetFactionName());
  line.insert(line.end(), values.begin(), values.end());
  WriteLog(std::span<const LogValue>(line.data(), line.size()), LogReporting, ChannelHost, false, false);
}

const TRulerDef* RulerDefOf(const TFaction& faction, int32_t uid) {
  const TRulerDefList* defs = GameRulerDefs(faction.Sim);
  return defs && defs->Exists(uid) ? defs->Get(uid) : nullptr;
}

std::string RulerDefName(const TFaction& faction, int32_t uid) {
  const TRulerDef* def = RulerDefOf(faction, uid);
  return def ? def->Name : std::string();
}

int32_t* ElectionCounter(TFaction& faction, int32_t position) {
  if (position == HeadOfState) return &faction.NextElection0;
  if (position == HeadOfGovernment) return &faction.NextElection1;
  return nullptr;
}

// The list without the pairs the test picks, walked from the last to the first.
template <typename Pick>
void DeletePairsFromLast(TDoubleList& list, Pick pick) {
  for (int32_t i = list.Count() - 1; i >= 0; --i)
    if (pick(list.Keys().Get(i))) list.Delete(i);
}

// ---- The nine components of a candidate's fitness ----

// 33 for a tax at most a third of its base, 66 at most two thirds, else 100;
// the six taken as one percentage.
int32_t TaxesComponent(TFaction& faction) {
  const int32_t rates[TaxCount] = {faction.GetCensusTax(), faction.GetCorporateTax(), faction.GetExciseTax(),
                                   faction.GetTariffTax(), faction.GetIncomeTax(),    faction.GetMaritimeTax()};
  int32_t sum = 0;
  for (int32_t key = 0; key < TaxCount; ++key) {
    const double base = faction.GetTaxBase(key);
    const double rate = rates[key];
    sum += rate <= base / 3.0 ? 33 : rate <= 2.0 * base / 3.0 ? 66 : 100;
  }
  return RoundHalfEven(sum / 600.0 * 100.0);
}

// How full the faction's limited force pools are: the mean of the land and
// naval fill percentages, at most 100, like every other component.
int32_t MilitarismComponent(TFaction& faction) {
  int32_t land = 0, naval = 0;
  faction.GetForcePoolFill(land, naval);
  return std::min(RoundToInt32((static_cast<double>(land) + naval) / 2.0), 100);
}

// The faction's commerce fleet against the largest of the major factions.
// Without a major faction, or when none of them holds a ship, there is no
// fleet to measure against and the component is 0.
int32_t FreeTradeComponent(TFaction& faction) {
  int32_t largest = NoLargestFleet;
  const TFactions* factions = faction.Factions;
  if (factions)
    for (int32_t i = 0; i < factions->Count(); ++i) {
      const TFaction* other = factions->GetFaction(i);
      if (other && other->GetFactionKind() == MajorFactionKind)
        largest = std::max(largest, other->GetCommerceShipsCount());
    }
  if (largest <= 0) return 0;
  // The ratio is rounded before it is scaled.
  const int64_t ratio = RoundToInt32(static_cast<double>(faction.GetCommerceShipsCount()) / largest);
  return static_cast<int32_t>(std::min<int64_t>(ratio * 100, 100));
}

int32_t WorldProjectionComponent(const TFaction& faction) {
  std::vector<TDiploObject*> items;
  const int32_t n = GameDiploObjects().FetchAllDiploObjectsThisAttrib(faction, items, true, "*Military*");
  if (n <= 0) return 0;
  if (n <= 2) return 25;
  if (n <= 5) return 50;
  if (n <= 8) return 75;
  if (n <= 10) return 90;
  return 100;
}

int32_t ColonialismComponent(const TFaction& faction) {
  const political_links::TLeadAreaCounts s = political_links::CountLeadAreasByStatus(faction);
  const int64_t weighted = int64_t{s[1]} + 2 * int64_t{s[2]} + 2 * int64_t{s[3]} + 2 * int64_t{s[4]};
  return std::min(RoundToInt32(static_cast<double>(weighted) / 100.0), 100);
}

std::array<int32_t, 9> FitnessComponents(TFaction& faction) {
  const int32_t militancy = faction.GetAvgMilitancy(true);
  const int32_t contentment = faction.GetAvgContentment(true);
  return {TaxesComponent(faction),
          faction.GetAvgSocialPerc(ServilesClass, true),
          MilitarismComponent(faction),
          FreeTradeComponent(faction),
          100 - faction.GetAvgEthnicPerc(faction.GetNationalEthnic(), true),
          WorldProjectionComponent(faction),
          ColonialismComponent(faction),
          RoundHalfEven((militancy + 100.0 - contentment) / 2.0),
          RoundHalfEven((100.0 - militancy + contentment) / 2.0)};
}

}  // namespace

// ---- Positions ----

bool TFaction::IsPositionEmpty(int32_t position) {
  if (Rulers->GetByPosition(position)) return false;
  PoliticalLog(*this, {"Position", position, " is EMPTY!: "});
  return true;
}

void TFaction::AssignRuler(int32_t rulerDefUID, int32_t position) {
  const TRulerItem* item = Rulers->PlaceRuler(rulerDefUID, position, true, true);
  PoliticalLog(*this, {"New RulerItem", item ? item->Name : std::string(), " assigned to this faction on position: ",
                       position});
}

bool TFaction::IsRulerAvailable(const TRulerDef& def, int32_t position) {
  if (!SameText(def.FactionTag, GetFactionTag()) || def.Position != position) return false;
  const int32_t turn = GameCurrentTurn();
  if (DateToTurn(def.StartDate) > turn || turn > DateToTurn(def.AbsEndDate)) return false;
  int32_t state = def.IsActive;
  RulerActiveStates.TryGetValue(def.UID, state, def.IsActive);
  return state >= 1;
}

// ---- Election counters ----

bool TFaction::IsElectionDue(int32_t position) {
  const int32_t* counter = ElectionCounter(*this, position);
  const bool due = counter && *counter == 0;
  PoliticalLog(*this, {"Checking Election Trigger Conditions for Position: ", position, due});
  return due;
}

bool TFaction::IsElectionPreAdvise(int32_t position) {
  const int32_t* counter = ElectionCounter(*this, position);
  const bool due = counter && *counter == rulerElectionPreAdvise;
  PoliticalLog(*this, {"Checking Election Pre Advise for Position: ", position, due});
  return due;
}

void TFaction::ReduceElectionCounter(int32_t position) {
  int32_t* counter = ElectionCounter(*this, position);
  if (!counter) return;
  // Below 0 the counter keeps going down: only a restart or a script sets it again.
  *counter = ClampToInt32(int64_t{*counter} - 1);
  PoliticalLog(*this, {"Reduced Next Election Counter for Position: ", position, " New value: ", *counter});
}

void TFaction::RestartElectionCounter(int32_t position) {
  int32_t* counter = ElectionCounter(*this, position);
  if (!counter) return;
  *counter = position == HeadOfState ? rulerElectionFrequencyRuler : rulerElectionFrequencyCabinet;
  PoliticalLog(*this, {"Restarted Next Election Counter for Position: ", position, " New value: ", *counter});
}

void TFaction::SetNextElection(int32_t position, int32_t turns) {
  int32_t* counter = ElectionCounter(*this, position);
  if (!counter) return;
  *counter = turns;
  PoliticalLog(*this, {"SetNextElection for Position: ", position, ", Turns:", turns});
}

// ---- Candidates ----

void TFaction::FillCandidatesList(int32_t position) {
  PoliticalLog(*this, {"Filling candidates list for position: ", position});
  const TRulerDefList* defs = GameRulerDefs(Sim);
  if (!defs) return;
  for (int32_t i = 0; i < defs->Count(); ++i) {
    const TRulerDef* def = static_cast<const TRulerDef*>(defs->TUIDObjectList::Get(i));
    if (!def || !IsRulerAvailable(*def, position)) continue;
    Candidates.Add(position, def->UID);
    PoliticalLog(*this, {"Added to the candidates list: ", def->Name});
  }
}

void TFaction::ClearCandidatesList(int32_t position) {
  PoliticalLog(*this, {"Clearing Candidates List for position: ", position});
  DeletePairsFromLast(Candidates, [position](int32_t key) { return key == position; });
}

void TFaction::ClearLastElectionList(int32_t position) {
  PoliticalLog(*this, {"Clearing Last Election List for position: ", position});
  DeletePairsFromLast(LastElection, [this, position](int32_t uid) {
    const TRulerDef* def = RulerDefOf(*this, uid);
    return def && def->Position == position;
  });
}

void TFaction::TriggerElection(int32_t position) {
  PoliticalLog(*this, {"Triggering new election: ", position});
  int32_t maxFitness = NoFitness;
  int32_t winner = NoWinner;
  int64_t total = 0;
  ClearLastElectionList(position);
  // The pairs are read first: the candidates list is not changed while they are counted.
  std::vector<int32_t> candidates;
  for (int32_t i = 0; i < Candidates.Count(); ++i)
    if (Candidates.Keys().Get(i) == position) candidates.push_back(Candidates.Values().Get(i));
  for (const int32_t uid : candidates) {
    const std::string name = RulerDefName(*this, uid);
    PoliticalLog(*this, {"Calculating fitness for: ", name});
    const int32_t fitness = CalcCandidateFitness(uid);
    total += fitness;
    if (fitness > maxFitness) {
      maxFitness = fitness;
      winner = uid;
    }
    PoliticalLog(*this, {name, "Candidate Election Fitness: ", fitness});
    LastElection.Add(uid, fitness);
  }

  PoliticalLog(*this, {"Candidates Fitness for Position: ", position});
  // Each candidate's share in percent. When every fitness is 0 there is no
  // whole to share: every candidate keeps a share of 0.
  TDoubleList shares;
  std::vector<std::string> lines;
  for (int32_t i = LastElection.Count() - 1; i >= 0; --i) {
    const int32_t uid = LastElection.Keys().Get(i);
    const TRulerDef* def = RulerDefOf(*this, uid);
    if (!def || def->Position != position) continue;
    const int32_t value = LastElection.Values().Get(i);
    const int32_t share = total > 0 ? RoundToInt32(static_cast<double>(value) / static_cast<double>(total) * 100.0) : 0;
    PoliticalLog(*this, {" > ", def->Name, " > Percentage: ", share, "%"});
    shares.Add(i, share);
  }
  if (shares.Count() > 0) {
    TDoubleList rewritten;
    for (int32_t i = 0; i < LastElection.Count(); ++i) {
      int32_t value = LastElection.Values().Get(i);
      shares.TryGetValue(i, value, value);
      rewritten.Add(LastElection.Keys().Get(i), value);
    }
    LastElection = rewritten;
  }

  if (maxFitness < 0) {
    PoliticalLog(*this, {"No valid candidate to win the election. Something is suspicious! MaxFitness =", maxFitness});
    return;
  }
  const TRulerItem* item = Rulers->PlaceRuler(winner, position, true, true);
  const std::string winnerName = item ? item->Name : RulerDefName(*this, winner);
  PoliticalLog(*this, {"Winner of the election:", winnerName, "with fitness: ", maxFitness});
  const TRulerDef* def = RulerDefOf(*this, winner);
  if (Events)
    Events->AddTextEvent("strElectionWinner", -1, PoliticalMessageCategory, GetFactionName(),
                         def ? def->Title : std::string(), winnerName, "");
}

int32_t TFaction::CalcCandidateFitness(int32_t rulerDefUID) {
  const TRulerDef* def = RulerDefOf(*this, rulerDefUID);
  const std::string name = def ? def->Name : std::string();
  const std::array<int32_t, 9> components = FitnessComponents(*this);
  int64_t fitness = 0;
  for (size_t k = 0; k < components.size(); ++k) {
    // A word's value is a percentage of the component, rounded to a whole
    // multiple: 150 counts it twice, 50 or a word alone not at all.
    int64_t multiplier = 1;
    if (def && def->HasElectionAttribute(FitnessWords[k]))
      multiplier = RoundToInt32(def->ElectionAttributeValue(FitnessWords[k]) / 100.0);
    fitness += multiplier * components[k];
    const std::string label = " Step " + std::to_string(k + 1) + "\xB0:";
    PoliticalLog(*this, {name, label, ClampToInt32(fitness)});
  }
  return ClampToInt32(fitness);
}

// ---- The end of a ruler and his succession ----

bool TFaction::CheckRulerDeath(int32_t position) {
  PoliticalLog(*this, {"Checking if Ruler on Position: ", position, "should be replaced"});
  const TRulerItem* item = Rulers->GetByPosition(position);
  const TRulerDef* def = item ? RulerDefOf(*this, item->UID) : nullptr;
  if (!def) return false;
  const int32_t absEnd = DateToTurn(def->AbsEndDate);
  const int32_t end = DateToTurn(def->EndDate);
  const int32_t turn = GameCurrentTurn();
  bool goes = false;
  if (absEnd < turn) {
    goes = true;
  } else if (turn < absEnd && end < turn) {
    const int32_t roll = Dice(100);
    PoliticalLog(*this, {"Probability evaluated:", "Probability", def->RemChanceEndDate, "rolled", roll});
    goes = roll <= def->RemChanceEndDate;
  }
  if (goes)
    PoliticalLog(*this, {item->Name, "dies"});
  else
    PoliticalLog(*this, {item->Name, "lives another turn"});
  return goes;
}

void TFaction::ReplaceRuler(int32_t position) {
  PoliticalLog(*this, {"Replacing RulerItem On Position: ", position});
  const TRulerItem* outgoing = Rulers->GetByPosition(position);
  const int32_t outgoingUID = outgoing ? outgoing->UID : -1;
  const TRulerDefList* defs = GameRulerDefs(Sim);
  const TRulerDef* chosen = nullptr;
  if (defs)
    for (int32_t i = 0; i < defs->Count(); ++i) {
      const TRulerDef* def = static_cast<const TRulerDef*>(defs->TUIDObjectList::Get(i));
      // The ruler who leaves cannot succeed himself, even while his dates still fit.
      if (!def || def->UID == outgoingUID || !IsRulerAvailable(*def, position)) continue;
      if (def->Seniority >= NoSuccessionSeniority || (chosen && def->Seniority >= chosen->Seniority)) continue;
      chosen = def;
      PoliticalLog(*this, {"Winner for the moment:", def->Name, " Seniority: ", def->Seniority});
    }
  if (!chosen) {
    PoliticalLog(*this,
                 {"We failed to find a suitable replacement for the current RulerItem on this position: ", position});
    return;
  }
  if (outgoingUID >= 0) SetRulerActiveState(outgoingUID, 0);
  const TRulerItem* item = Rulers->PlaceRuler(chosen->UID, position, true, true);
  const std::string name = item ? item->Name : chosen->Name;
  PoliticalLog(*this, {"New RulerItem", name, " took the place on this position: ", position});
  if (Events)
    Events->AddTextEvent("strRulerPositionReplaced", -1, PoliticalMessageCategory, GetFactionName(), chosen->Title,
                         name, "");
}

void TFaction::SetRulerActiveState(int32_t rulerDefUID, int32_t state) {
  PoliticalLog(*this, {"Overriding Active State for: ", RulerDefName(*this, rulerDefUID), "- new state:", state});
  RulerActiveStates.SetValue(rulerDefUID, state, false, false);
}

}  // namespace tolk
