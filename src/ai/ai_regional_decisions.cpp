// The computer opponent's political options (moving the capital, foreign-entry pressure, prisoner exchange,
// minority policy and recruitment) and the regional decisions it queues in weighted random regions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "core/assets.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "definitions/merchandise.h"
#include "definitions/region_decisions.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The national options of the political phase.
constexpr int32_t PoliticalCapitalFirst = 5017;  // 5017..5019: the first, second or third capital candidate
constexpr int32_t PoliticalCapitalLast = 5019;
constexpr int32_t PoliticalForeignPressure = 5020;
constexpr int32_t PoliticalCommercialAgreement = 5021;
constexpr int32_t PoliticalTerritorialAgreement = 5022;
constexpr int32_t PoliticalPrisonerExchange = 5023;
constexpr int32_t PoliticalMinorityPolicy = 5024;
constexpr int32_t PoliticalRecruitMinority = 5007;

// Capital safety.
constexpr int32_t CapitalMovePercentPerDanger = 15;  // percent of move chance per unit of danger above 1.0
constexpr int32_t CapitalNoStructureDanger = 100;    // percent of 1.0
constexpr int32_t CapitalBesiegedDanger = 50;        // percent of 1.0; also the margin a candidate must beat
constexpr int32_t CapitalCandidates = 3;
// Foreign entry.
constexpr int32_t ForeignEntryFreeMargin = 20;   // up to this margin an option is always used
constexpr int32_t ForeignEntryAnywayChance = 10;  // percent chance to use one anyway above it
// The lowest 32-bit value stands for no margin at all, so the log shows it apart from an ordinary
// difference between a maximum and an amount.
constexpr int32_t ForeignEntryNoMargin = std::numeric_limits<int32_t>::min();
constexpr int32_t ForeignEntryUser = 1;
constexpr int32_t ForeignEntryCounterer = 2;
// Prisoners.
constexpr int32_t PrisonerExchangeChance = 25;

// Regional decisions.
constexpr int32_t DecisionsTribalKind = 3;
constexpr int32_t DecisionsMajorKind = 0;
constexpr int32_t DecisionsGatePeriod = 4;
constexpr int32_t DecisionsBaseQuota = 2;
constexpr int32_t DecisionsMajorQuota = 2;
constexpr int32_t DecisionsAttributeCode = 80;  // the faction's appetite for decisions: 1 or 2 raise the quota
// The tries are limited as well as the queue: a quota of 4 allows 60 draws, and a draw that ends
// in a refusal is spent like any other.
constexpr int32_t DecisionsDrawsPerQuota = 15;
constexpr int32_t DecisionsOwnedImportanceDivisor = 8;
constexpr int32_t DecisionsLoyalImportanceDivisor = 20;
constexpr int32_t DecisionsBaseTickets = 2;
// An inclusive bound, tested only for regions of which the faction is not the legitimate owner.
constexpr int32_t DecisionsLeastLoyalty = 25;
constexpr int32_t DecisionsSOIColonialCapitalFactor = 8;
constexpr int32_t DecisionsSOIFactor = 2;

std::vector<int32_t> OptionRange(int32_t first, int32_t last) {
  std::vector<int32_t> list;
  for (int32_t uid = first; uid <= last; ++uid) list.push_back(uid);
  return list;
}

bool OptionsInPool(const TFaction& faction, const std::vector<int32_t>& options) {
  return faction.HasAnyActorPool(options);
}

// Tells whether one of the options is already running. Both outputs start at -1, so a search that
// finds nothing reads as not in use; only the first output decides.
bool OptionsInUse(const TFaction& faction, const std::vector<int32_t>& options) {
  int32_t inUse = -1, ordered = -1;
  faction.FindActorUnderUse(options, "", "", inUse, ordered);
  return inUse != -1;
}

// Fetches the costs and parameters of one option. The lookup's outcome is not reported, so callers
// must rely on the entry only once OptionsInPool has confirmed the option.
TActorPoolRec PoolEntry(const TFaction& faction, int32_t option) {
  TActorPoolRec pool;
  faction.GetActorPoolRec(option, "NULL", pool);
  return pool;
}

// Serves the log lines only. An unknown region or a game without region commons gives an empty
// name, and no decision depends on it.
std::string RegionNameOf(const TGameSim* game, int32_t regionUID) {
  const TRegionCmns* commons = game ? game->RegionCmns.get() : nullptr;
  const TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  return common ? common->Name : std::string();
}

// The region's capital safety: 1.0 when balanced, higher is safer.
double RatioOf(TFaction& faction, int32_t regionUID) {
  // A region without a record counts as 0.0, the same as one without friendly strength. For the
  // current capital this makes the danger infinite; for a candidate it is a very poor score.
  const TRegion* record = faction.Regions ? faction.Regions->Fetch(regionUID, true) : nullptr;
  return record ? record->LocalRatio : 0.0;
}

// A chance computed in reals, brought into the 32-bit range: a capital without any friendly strength around it has
// an infinite danger, which as an integer would be undefined rather than certain.
int32_t ChanceFrom(double value) {
  // NaN compares false with both bounds below and would reach the cast, where its conversion is
  // undefined. It counts as no chance.
  if (std::isnan(value)) return 0;
  const double rounded = std::nearbyint(value);
  if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

// The bonus of the mean availability of capital and money to the decision quota.
int32_t AvailabilityQuotaBonus(int32_t average) {
  // The average comes from an integer division, so levels 4 and 5 average 4 and add 2. Any average
  // outside 3 to 6, above as well as below, takes 2 away.
  switch (average) {
    case 3: return 0;
    case 4: return 2;
    case 5: return 4;
    case 6: return 6;
    default: return -2;
  }
}

}  // namespace

// ---- Political options ----

void TAIEngine::ConsiderCapitalMove(TFaction& faction) {
  // Works in two steps: a roll on the danger of the present capital decides whether to move at
  // all, then the safest candidate is chosen and must still be clearly better than the present
  // capital. Nothing is ordered unless both steps agree.
  const std::vector<int32_t> moves = OptionRange(PoliticalCapitalFirst, PoliticalCapitalLast);
  if (!OptionsInPool(faction, moves)) return;
  std::vector<TRegion*> candidates;
  faction.ListBestObjectiveCities(CapitalCandidates, candidates);
  // The candidates are dereferenced without further checks below, so null entries have to go
  // before the emptiness test.
  candidates.erase(std::remove(candidates.begin(), candidates.end(), nullptr), candidates.end());
  int32_t coeff = 0;
  TRegion* capital = faction.FindCapitalRegion(coeff, false, false);
  if (OptionsInUse(faction, moves) || !capital || candidates.empty()) return;

  // Danger is the inverse of safety: a ratio of 0.5 gives 2.0, and a ratio of 0 gives infinity,
  // which ChanceFrom later turns into the largest chance.
  double danger = 1.0 / RatioOf(faction, capital->UID);
  const TRegionCmns* commons = GameSim ? GameSim->RegionCmns.get() : nullptr;
  // The penalties add up on the danger, not on the chance. A ratio of 0.5 without structures gives
  // 2.0 + 1.0 = 3.0, hence (3.0 - 1.0) * 15 = 30 percent; a siege would add another 0.5. Missing
  // commons count as no structures.
  if (!commons || !commons->HasStructures(capital->UID)) danger += CapitalNoStructureDanger / 100.0;
  const TRegion* record = faction.Regions->Fetch(capital->UID, true);
  if (record && record->Besieged) danger += CapitalBesiegedDanger / 100.0;
  const int32_t chance = ChanceFrom((danger - 1.0) * CapitalMovePercentPerDanger);
  AILog({"_HPO_", chance, "% to move Capital this turn"});
  // A capital safer than balanced has a danger below 1.0 and thus a chance of zero or less, which
  // no roll from one upward can meet.
  if (Dice(100) > chance) {
    AILog({"_HDO_ Capital won't be moved"});
    return;
  }
  AILog({"_HDO_ Capital should be moved"});
  size_t best = 0;
  double bestRatio = RatioOf(faction, candidates[0]->UID);
  for (size_t i = 1; i < candidates.size(); ++i) {
    const double ratio = RatioOf(faction, candidates[i]->UID);
    // The strict comparison keeps the earlier candidate on a tie, so the order of the list
    // matters.
    if (ratio > bestRatio) {
      best = i;
      bestRatio = ratio;
    }
  }
  const int32_t target = candidates[best]->UID;
  const std::string name = RegionNameOf(GameSim, target);
  // The candidate must beat the capital by more than 0.5, equality not being enough: a capital at
  // 0.8 is left only for a city above 1.3. The plain ratio is compared here, without the penalties
  // that raised the danger.
  if (RatioOf(faction, capital->UID) + CapitalBesiegedDanger / 100.0 >= bestRatio) {
    AILog({"_HDO_", target, name, "is the best candidate, but is not safe enough."});
    return;
  }
  AILog({"_HDO_ Moving Capital to", target, name});
  // The position in the candidate list selects the option: index 0 orders 5017 and index 2 orders
  // 5019. Sorting or filtering the list after the choice would send the order to another city.
  OrderOption(faction, PoliticalCapitalFirst + static_cast<int32_t>(best));
}

// Returns how far the watched faction's foreign entry is below its maximum. The faction watched is
// itself or its strongest enemy, depending on its kind. The caller must check rollOn before using
// the margin.
int32_t TAIEngine::ForeignEntryMargin(TFaction& faction, bool& rollOn) {
  rollOn = false;
  // A counterer watches the foreign entry of its strongest enemy when that enemy uses it.
  TFaction* subject = nullptr;
  const int32_t kind = faction.GetForeignEntryKind();
  if (kind == ForeignEntryUser) {
    subject = &faction;
  } else if (kind == ForeignEntryCounterer) {
    TFaction* enemy = faction.GetStrongestEnemy();
    if (enemy && enemy->GetForeignEntryKind() == ForeignEntryUser) subject = enemy;
  }
  // rollOn is still false here, so the caller stops before it compares this sentinel with
  // anything.
  if (!subject) return ForeignEntryNoMargin;
  const int32_t amount = subject->GetForeignEntry();
  const int32_t lower = subject->GetForeignEntryMin();
  const int32_t upper = subject->GetForeignEntryMax();
  // At either end of the scale the matter is closed. With bounds 0 and 100, an amount of 85 gives
  // a margin of 15 and keeps the roll on, while 0 or 100 turns it off.
  rollOn = amount != lower && amount != upper;
  return upper - amount;
}

void TAIEngine::ConsiderForeignEntry(TFaction& faction) {
  const std::vector<int32_t> options = OptionRange(PoliticalForeignPressure, PoliticalTerritorialAgreement);
  if (!OptionsInPool(faction, options) || faction.GetForeignEntryKind() == 0) return;
  const int32_t morale = GetMoraleLevel(faction);
  const int32_t money = GetMoneyLevel(faction);
  bool rollOn = false;
  const int32_t margin = ForeignEntryMargin(faction, rollOn);
  AILog({"_HDO_ Foreign Entry margin", margin, "FE Roll activated", rollOn ? "True" : "False"});
  if (!rollOn) return;

  TRandomBag bag;
  // Read before the pool check, but its fields count only after that check succeeds, since the
  // condition below tests the pool first.
  const TActorPoolRec pressure = PoolEntry(faction, PoliticalForeignPressure);
  // An option that costs morale needs a morale level above 3. The margin must also reach half of
  // Param2, halved in reals: a Param2 of 15 asks for 7.5, so a margin of 8 passes and 7 does not.
  if (OptionsInPool(faction, {PoliticalForeignPressure}) && (pressure.Cost.Morale <= 0 || morale > 3) &&
      static_cast<double>(margin) >= pressure.Param2 / 2.0) {
    bag.Add(PoliticalForeignPressure);
    AILog({"_HDO_ Applying Foreign Pressure is considered", PoliticalForeignPressure});
  }
  // Shared test for both agreements: each cost matters only when it is at least 1, and then needs
  // a money level above 2 or a morale level above 3. Unlike pressure, the margin plays no part
  // here.
  const auto agreement = [&](int32_t option, const char* line) {
    if (!OptionsInPool(faction, {option})) return;
    const TActorPoolRec pool = PoolEntry(faction, option);
    if ((pool.Cost.Money < 1 || money > 2) && (pool.Cost.Morale < 1 || morale > 3)) {
      bag.Add(option);
      AILog({line, option});
    }
  };
  agreement(PoliticalCommercialAgreement, "_HDO_ Using a commercial agreement is considered");
  agreement(PoliticalTerritorialAgreement, "_HDO_ Using a territorial agreement is considered");

  // The empty bag is tested first, and the die is thrown only for a margin above 20. A margin of
  // 15 therefore always leads to an option once the bag holds one.
  if (bag.Count() == 0 || (margin > ForeignEntryFreeMargin && Dice(100) > ForeignEntryAnywayChance)) {
    AILog({"_HDO_ No Foreign Entry option used this turn"});
    return;
  }
  // Options were added with equal weight, so each one that passed its tests has the same claim to
  // the draw.
  const int32_t chosen = bag.Pick();
  AILog({"_HDO_ Triggering Foreign Entry", chosen});
  OrderOption(faction, chosen);
}

void TAIEngine::ConsiderPrisonerExchange(TFaction& faction) {
  const std::vector<int32_t> option{PoliticalPrisonerExchange};
  if (!OptionsInPool(faction, option) || OptionsInUse(faction, option)) return;
  AILog({"_HPO_", PrisonerExchangeChance, "% to exchange prisoners this turn"});
  if (Dice(100) <= PrisonerExchangeChance) {
    AILog({"_HDO_ Exchange initiated"});
    OrderOption(faction, PoliticalPrisonerExchange);
  } else {
    AILog({"_HDO_ no exchange"});
  }
}

void TAIEngine::ConsiderMinorityPolicy(TFaction& faction) {
  const std::vector<int32_t> option{PoliticalMinorityPolicy};
  if (!OptionsInPool(faction, option) || OptionsInUse(faction, option)) return;
  // There is no roll here: the policy is ordered as soon as it costs no morale, and a positive
  // cost always rules it out.
  if (PoolEntry(faction, PoliticalMinorityPolicy).Cost.Morale <= 0) {
    AILog({"_HDO_ Minority Change of Policy is triggered"});
    OrderOption(faction, PoliticalMinorityPolicy);
  } else {
    AILog({"_HDO_ Minority Change of Policy won't be done"});
  }
}

void TAIEngine::ConsiderMinorityRecruitment(TFaction& faction) {
  const std::vector<int32_t> option{PoliticalRecruitMinority};
  if (!OptionsInPool(faction, option) || OptionsInUse(faction, option)) return;
  const int32_t moraleCost = PoolEntry(faction, PoliticalRecruitMinority).Cost.Morale;
  // The chance falls as the morale cost rises: a cost of 4 gives 25 percent, a cost of 1 gives
  // 100. Testing for zero or less first avoids the division by zero and makes a free option
  // certain while conscripts are below level 3.
  if (GetConscriptsLevel(faction) < 3 && (moraleCost <= 0 || Dice(100) <= 100.0 / moraleCost)) {
    AILog({"_HDO_ Recruit Minority triggered"});
    OrderOption(faction, PoliticalRecruitMinority);
  } else {
    AILog({"_HDO_ Recruit Minority  won't be done"});
  }
}

bool TAIEngine::HandlePoliticalOptions(TFaction& faction) {
  if (!NationalOptions) return true;
  // The options are weighed one after the other, and a refusal in one does not stop the next. The
  // phase reports success whatever was ordered.
  return RunPhase("HandlePoliticalOptions", "_HPO_", false, [&] {
    ConsiderCapitalMove(faction);
    ConsiderForeignEntry(faction);
    ConsiderPrisonerExchange(faction);
    ConsiderMinorityPolicy(faction);
    ConsiderMinorityRecruitment(faction);
    return true;
  });
}

// ---- Regional decisions ----

int32_t TAIEngine::RegionsDecisionsQuota(TFaction& faction) {
  int32_t quota = DecisionsBaseQuota;
  if (faction.GetFactionKind() == DecisionsMajorKind) quota += DecisionsMajorQuota;
  const int32_t appetite = faction.Attributes ? faction.Attributes->GetAttribute(DecisionsAttributeCode) : 0;
  if (appetite == 1) quota += 2;
  if (appetite == 2) quota += 3;
  const int32_t average = (faction.GetResourceLevel(CapitalAssetUID) + faction.GetResourceLevel(MoneyAssetUID)) / 2;
  return quota + AvailabilityQuotaBonus(average);
}

// Weighs a region for the draw; 0 keeps it out of the bag. Legitimate ownership or sufficient
// loyalty gives a base share, and a sphere of influence adds to it, even for a region that earned
// no base share.
int32_t TAIEngine::RegionDecisionTickets(TFaction& faction, int32_t regionUID) {
  const TRegionCmns* commons = GameSim ? GameSim->RegionCmns.get() : nullptr;
  const TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  if (!common || !RegionDefs || !RegionDefs->IsLandRegion(regionUID)) return 0;
  int64_t tickets = 0;
  if (common->LegitOwnerUID == faction.UID) {
    // The smaller divisor favours owned regions: an importance of 40 gives 40 / 8 + 2 = 7 tickets
    // here, against 40 / 20 + 2 = 4 for one that is merely loyal.
    tickets = commons->GetRegionImportance(regionUID) / DecisionsOwnedImportanceDivisor + DecisionsBaseTickets;
  } else {
    const TRegion* record = faction.Regions ? faction.Regions->Fetch(regionUID, false) : nullptr;
    if (record && record->GetLoyalty() >= DecisionsLeastLoyalty)
      tickets = commons->GetRegionImportance(regionUID) / DecisionsLoyalImportanceDivisor + DecisionsBaseTickets;
  }
  if (rulColonialMode >= 1) {
    const int32_t soi = faction.GetSOIValue(regionUID);
    if (soi > 0) {
      const bool colonialCapital = map_links::ColonialAreaCapital(regionUID) == regionUID;
      // A sphere value of 3 adds 6 tickets, or 24 where the region is the capital of its own
      // colonial area. The product is taken in 64 bits so that it cannot overflow before the
      // clamp.
      tickets += static_cast<int64_t>(soi) * (colonialCapital ? DecisionsSOIColonialCapitalFactor : DecisionsSOIFactor);
    }
  }
  return static_cast<int32_t>(std::clamp<int64_t>(tickets, 0, random_bag::TicketCap));
}

bool TAIEngine::HandleRegionsDecisions(TFaction& faction) {
  const int32_t kind = faction.GetFactionKind();
  if (kind == DecisionsTribalKind) return true;
  // Major factions act every turn; the test of the kind comes first, so the gate is consulted for
  // the others only.
  if (kind != DecisionsMajorKind && !PeriodicGate(faction, DecisionsGatePeriod, "HandleRegionsDecisions")) return true;
  TRgnDecisionDefs* defs = GameSim ? GameSim->RgnDecisionDefs.get() : nullptr;
  const int32_t quota = RegionsDecisionsQuota(faction);
  return RunPhase("HandleRegionsDecisions", "_HRD_", false, [&] {
    // Without a decision to take, or with the queue full already, the phase has nothing to weigh: it leaves its
    // opening line alone on the log, as the players' reports of the AI expect.
    if (faction.DecisionUses.Count() == 0 || !defs || defs->Count() == 0 ||
        faction.DecisionQueue.Count() >= 2 * quota) {
      PhaseEndsSilently = true;
      return true;
    }
    TRandomBag bag;
    // GameSim needs no test of its own here: defs was found through it and is known to be set at
    // this point.
    const TRegionCmns* commons = GameSim->RegionCmns.get();
    const int32_t regions = commons ? commons->Count() : 0;
    for (int32_t r = 0; r < regions; ++r) {
      const int32_t tickets = RegionDecisionTickets(faction, r);
      if (tickets > 0) bag.Add(r, false, tickets);
    }
    const int32_t turn = GameSim->CurrentTurn;
    const int32_t draws = DecisionsDrawsPerQuota * quota;
    for (int32_t d = 0; d < draws; ++d) {
      // Checked anew at each draw, because the queue can fill up during the loop. With a quota of
      // 4 the loop stops at 8 queued decisions, including those queued before the phase.
      if (faction.DecisionQueue.Count() >= 2 * quota || bag.Count() == 0) break;
      // The roll counts from one and the definitions from zero. The count is known to be positive
      // from the test at the start of the phase.
      const int32_t decision = Dice(defs->Count()) - 1;
      // A decision the faction has no uses of is dropped before a region is picked, at the price
      // of one draw.
      if (faction.GetRgnDecisionFP(decision, false) <= 0) continue;
      const int32_t region = bag.Pick();
      // Zero means the act is allowed; any other result refuses it. Asking before the roll keeps
      // impossible pairs out of the log.
      if (faction.IsRgnDecisionActValid(region, decision, turn, true) != 0) continue;
      const TRgnDecisionDef* def = defs->Get(decision);
      const std::string decisionName = def ? def->Name : std::string();
      const std::string regionName = RegionNameOf(GameSim, region);
      // Tickets serve twice: they weigh the region in the pick, and the number the bag reports for
      // it afterwards is read as a percentage. A count of 7 means 7 percent, and 100 or more makes
      // the decision certain.
      const int32_t chance = bag.CountOf(region);
      AILog({"_HRD_", "Decision", decision, decisionName, "has", chance, "% to be played in", region, regionName});
      if (Dice(100) <= chance) {
        AILog({"_HRD_", "Decision", decision, decisionName, "played."});
        faction.AddRgnDecisionAct(region, decision, turn);
      } else {
        AILog({"_HRD_", "Decision", decision, decisionName, "aborted."});
      }
    }
    return true;
  });
}

}  // namespace tolk
