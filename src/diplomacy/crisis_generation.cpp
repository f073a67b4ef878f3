// The start of new crises: who confronts whom, over which stake, with which pool, intensity and dominance.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/strings.h"
#include "definitions/region_decisions.h"
#include "diplomacy/crisis_links.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/diplomacy_links.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "diplomacy/peace_links.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/command_links.h"
#include "game/game_sim.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr const char* GenerationSource = "TDiplomacy.GenerateNewCrisis";
// Crises are generated only when the diplomacy mode setting is at least this value.
constexpr int32_t CrisisDiplomacyMode = 2;
constexpr int32_t MajorKind = 0;
constexpr int32_t MinorKind = 1;
constexpr int32_t DisorganizedKind = 2;
constexpr int32_t SharedAreaPenetration = 15;
// Caps what each side pays in. It is reached at 20000 combined victory points: 20000 / 20 is 1000,
// and half of that is 500.
constexpr int32_t PoolCap = 500;
constexpr int32_t LeastIntensity = 5;
// Marks that no stake has been found yet during generation; a crisis is never started with it.
constexpr int32_t StakeNone = -1;
constexpr int32_t StakeRegion = 0;
constexpr int32_t StakeGeneric = 1;
constexpr int32_t BroadcastCategory = 5;
constexpr const char* ContestStake = "*ContestStake*";

// With runningOnly only a crisis in effect counts; without it a crisis item in whatever state
// does, including one that is already over but still listed.
bool InvolvedInCrisis(const TFaction& faction, bool runningOnly) {
  std::vector<TDiploObject*> items;
  GameDiploObjects().FetchAllDiploObjectsThisAttrib(faction, items, true, "*CrisisMain*");
  if (!runningOnly) return !items.empty();
  return std::any_of(items.begin(), items.end(), [](const TDiploObject* item) { return item->State == DiploInEffect; });
}

bool ContestStakeDecisionExists() {
  const TGameSim* sim = GameSim();
  return sim && sim->RgnDecisionDefs && sim->RgnDecisionDefs->FindByAttribute(ContestStake) >= 0;
}

// The dominant faction of the colonial area holding the region; nullptr when none.
TFaction* AreaDominantOf(int32_t regionUID) {
  // PickDecisionRegion reports "none" as -1, and passing that straight in gives nullptr, so
  // callers need no test of their own.
  if (regionUID == -1) return nullptr;
  const int32_t area = crisis_links::ColonialAreaOfRegion(regionUID);
  return area == -1 ? nullptr : peace_links::ColonialAreaDominant(area);
}

int32_t FactionAttribute(const TFaction& faction, int32_t code) {
  // A faction without attributes reads as -1, which matches none of the values that
  // GenerateNewCrisis excludes.
  return faction.Attributes ? faction.Attributes->GetAttribute(code) : -1;
}

int32_t GenerationClamp32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

bool IsNeighbour(TFaction& faction, const TFaction* other) {
  std::vector<TFaction*> neighbours;
  faction.GetNeighbourFactions(neighbours, false);
  return std::find(neighbours.begin(), neighbours.end(), other) != neighbours.end();
}

std::string StakeRegionName(int32_t regionUID) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->Name : std::string("InvalidString");
}

// Each party gets its own planning event and the other factions get a broadcast. A region stake is
// announced by the region's name. A generic stake has no region, so its number completes the text
// key: stake 3 uses strCrisisBroadcastPP3.
void AnnounceCrisis(TFaction& initiator, TFaction& target, int32_t stakeKind, int32_t stakeValue) {
  if (stakeKind == StakeRegion) {
    initiator.Events->MakeCrisisInitiatorPlanningEvent(target.UID, stakeValue);
    target.Events->MakeCrisisTargetPlanningEvent(initiator.UID, stakeValue);
    TGameEvents::AddTextEventToOthers("strCrisisBroadcast", stakeValue, BroadcastCategory, initiator.UID, target.UID,
                                      "", StakeRegionName(stakeValue), target.GetFactionName(),
                                      initiator.GetFactionName(), false);
    return;
  }
  initiator.Events->MakeCrisisInitiatorPlanningPPEvent(target.UID, stakeValue);
  target.Events->MakeCrisisTargetPlanningPPEvent(initiator.UID, stakeValue);
  TGameEvents::AddTextEventToOthers("strCrisisBroadcastPP" + IntToText(stakeValue), -1, BroadcastCategory,
                                    initiator.UID, target.UID, "", "", target.GetFactionName(),
                                    initiator.GetFactionName(), false);
}

// Creates the crisis between the two over the stake and makes them pay into its pool.
void StartCrisis(const TDiplomacyDef& option, TFaction& initiator, TFaction& target, int32_t stakeKind,
                 int32_t stakeValue, int32_t relation) {
  TDiploObjectStruc record;
  TDiploObject::ResetRecord(record);
  record.SenderUID = initiator.UID;
  record.ReceiverUID = target.UID;
  record.StartTurn = diplomacy_links::CurrentTurn();
  // The crisis starts on turn N, is played by ProcessCrisis on N + 1, and is found by
  // GetEndedCrisis on N + 2.
  record.EndTurn = record.StartTurn + 2;
  record.DefIndex = option.UID;
  // In effect from the start, so that GetActiveCrisis already finds it while the sides make their
  // plans.
  record.State = DiploInEffect;
  record.StakeKind = stakeKind;
  record.StakeValue = stakeValue;
  record.SubItem = 0;
  // Entries later holds the tags of third parties, separated by ampersands; a new crisis has none.
  record.Entries.clear();
  TDiploObject* crisis = GameDiploObjects().AddNew(record);
  crisis->Name = option.Name;
  // Points are held in 64 bits so that adding the two totals can't overflow.
  const int64_t initiatorPoints = diplomacy_links::FactionVictoryPoints(initiator);
  const int64_t targetPoints = diplomacy_links::FactionVictoryPoints(target);
  // Both sides pay the same amount. With 1000 and 3000 points the sum 4000 / 20 is 200, and half
  // of it, 100, is taken from each.
  const int64_t stake = std::min<int64_t>(
      static_cast<int64_t>(std::nearbyint(static_cast<double>(initiatorPoints + targetPoints) / 20)) / 2, PoolCap);
  diplomacy_links::SetFactionVictoryPoints(initiator, GenerationClamp32(initiatorPoints - stake));
  diplomacy_links::SetFactionVictoryPoints(target, GenerationClamp32(targetPoints - stake));
  const int32_t pool = GenerationClamp32(stake + Dice(50));
  const int64_t initiatorLeft = diplomacy_links::FactionVictoryPoints(initiator);
  const int64_t targetLeft = diplomacy_links::FactionVictoryPoints(target);
  // Compares the points left after payment, and not evenly: the initiator starts ahead with any
  // lead, the target only with more than double. 900 against 1700 gives 0, 900 against 1900 gives
  // -1.
  const int32_t dominance = initiatorLeft > targetLeft ? 1 : targetLeft > 2 * initiatorLeft ? -1 : 0;
  // Negative values stand for the target, so the target opens the crisis holding the just cause.
  const int32_t justCause = -1;
  // Bad relations heat the crisis: at -100 the result lies between 31 and 80. Good relations can
  // push the sum below the floor of 5, which then applies.
  const int32_t intensity = std::max(LeastIntensity, Dice(50) + 10 - relation / 5);
  // The order is pool, intensity, dominance, just cause, the same in which CrisisPlay::Play reads
  // the four values back.
  crisis->Terms = IntToText(pool) + "&" + IntToText(intensity) + "&" + IntToText(dominance) + "&" +
                  IntToText(justCause);
  AnnounceCrisis(initiator, target, stakeKind, stakeValue);
}

}  // namespace

// With an initiator it tries just that pair; without one it pairs off factions and may start
// several crises in one call. True means that at least one was created.
bool TDiplomacy::GenerateNewCrisis(TFaction* initiator, TFaction* target, int32_t stakeRegion) {
  if (GameIsTutorial() || rulDiplomacyMode < CrisisDiplomacyMode) return false;
  const TDiplomacyDef* option = GameDiplomacyDefs().FindByAttrib("*CrisisMain*");
  if (!option) {
    WriteLog({GenerationSource,
              "Can't generate new crisis, the Diplomacy DB don't have the required crisis items."},
             LogError);
    return false;
  }
  // A target given without an initiator is not an error, but it is ignored and the factions are
  // drawn as usual.
  if (initiator && !target) {
    WriteLog({GenerationSource, "If the initiator is forced, the target must be too."}, LogError);
    return false;
  }
  const bool forced = initiator != nullptr;
  TRandomPntBag<TFaction> candidates;
  // Admits only major and minor factions without a running crisis. When a forced party is turned
  // away here, fewer than two candidates remain, the loop never runs, and the call returns false.
  auto consider = [&](TFaction* faction) {
    if (!faction) return;
    const int32_t kind = faction->GetFactionKind();
    if ((kind == MajorKind || kind == MinorKind) && !InvolvedInCrisis(*faction, true)) candidates.Add(faction);
  };
  if (forced) {
    consider(initiator);
    consider(target);
  } else {
    const TFactions& factions = GameFactions();
    for (int32_t i = 0; i < factions.Count(); ++i) consider(factions.GetFaction(i));
  }
  const bool contestDecisions = !forced && ContestStakeDecisionExists();
  bool created = false;
  // Nothing but the picks reduces the candidates, so the loop depends on every pass taking at
  // least one out. A pass that ends in continue therefore also uses up the factions it drew.
  while (candidates.Count() >= 2) {
    TFaction* c = candidates.Pick(true, true);
    // Only a major faction can open a crisis; a minor drawn first is dropped for this call.
    if (c->GetFactionKind() != MajorKind) continue;
    TFaction* d = nullptr;
    // The dominant faction of a contested area is preferred to a drawn one. It doesn't come from
    // the bag, so its kind and crisis state are unchecked at this point.
    if (contestDecisions) d = AreaDominantOf(crisis_links::PickDecisionRegion(*c, ContestStake));
    if (!d) d = candidates.Pick(true, true);
    // The bag may yield the two forced parties in either order, so the roles are set again here.
    if (forced) {
      c = initiator;
      d = target;
    }
    if (!d || c == d) continue;
    if (c->CapitalRegions.Count() == 0 || d->CapitalRegions.Count() == 0) continue;
    // Stricter than the admission test, since a finished crisis still in the list also counts. It
    // also catches factions that got a crisis earlier in this loop or came in as an area's
    // dominant faction.
    if (InvolvedInCrisis(*c, false) || InvolvedInCrisis(*d, false)) continue;
    if (c->IsAtWarWith(d)) continue;
    if (!forced && (FactionAttribute(*c, 20) == 2 || FactionAttribute(*c, 80) == 3 || FactionAttribute(*d, 20) == 2)) continue;
    const int32_t relation = c->GetRelationship(d, true);
    if (!forced && relation >= dipCrisisRelNo) continue;
    // Worse relations raise the chance: with the setting at 50, a relation of -80 gives 40
    // percent. Zero or better gives 0, leaving just the minimum chance.
    const int32_t base = relation < 0 ? RandomRound(std::abs(relation) * static_cast<double>(dipCrisisPercHRelNeg) / 100)
                                      : 0;
    int32_t chance = std::max(base, dipCrisisMinChance);
    const int32_t targetKind = d->GetFactionKind();
    // The scaling comes after the minimum, so a minor or disorganized target can end up with a
    // chance below dipCrisisMinChance.
    if (targetKind == MinorKind) chance = RandomRound(chance * static_cast<double>(dipCrisisTwMinors) / 100);
    if (targetKind == DisorganizedKind) chance = RandomRound(chance * static_cast<double>(dipCrisisTwDisorg) / 100);
    if (forced) chance = 100;
    int32_t stakeKind = StakeNone;
    int32_t stakeValue = -1;
    if (contestDecisions) {
      // This is a second draw and may give another region than the one that led to d, so the
      // area's dominant faction is compared with d before the stake is accepted.
      const int32_t contested = crisis_links::PickDecisionRegion(*c, ContestStake);
      const int32_t area = contested == -1 ? -1 : crisis_links::ColonialAreaOfRegion(contested);
      if (area != -1 && peace_links::ColonialAreaDominant(area) == d) {
        stakeKind = StakeRegion;
        // The stake is the capital of the area, not the contested region itself.
        stakeValue = peace_links::ColonialAreaCapital(area);
        chance = 100;
      }
    }
    // A region passed by the caller overrides the contested stake but leaves the chance as it
    // stands.
    if (stakeRegion != -1) {
      stakeKind = StakeRegion;
      stakeValue = stakeRegion;
    }
    // The dice run from 1 to 100, so a chance of 100 always passes and a chance of 0 never does.
    if (Dice(100) > chance) continue;
    if (stakeKind == StakeNone) {
      // Colonial rivalry comes before a generic stake: one of the shared areas is drawn and its
      // capital becomes the stake.
      const std::vector<int32_t> shared = crisis_links::SharedColonialAreas(*c, *d, SharedAreaPenetration);
      if (!shared.empty()) {
        stakeKind = StakeRegion;
        stakeValue = peace_links::ColonialAreaCapital(shared[static_cast<size_t>(Dice(static_cast<int32_t>(shared.size())) - 1)]);
      }
    }
    // Generic stakes are for neighbours only, numbered from 1 up to the setting; 0 in the setting
    // turns them off.
    if (stakeKind == StakeNone && dipCrisisNumGeneric > 0 && IsNeighbour(*c, d)) {
      stakeKind = StakeGeneric;
      stakeValue = Dice(dipCrisisNumGeneric);
    }
    // Passing the dice is not enough: without a stake there is no crisis, even for a forced pair.
    if (stakeKind == StakeNone) continue;
    StartCrisis(*option, *c, *d, stakeKind, stakeValue, relation);
    created = true;
  }
  return created;
}

}  // namespace tolk
