// The end-of-turn steps of the internal economic crisis (its start, spread, course and end) and of the political
// system (ruler positions filled, elections held, rulers replaced).
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "core/log.h"
#include "core/percentages.h"
#include "core/random.h"
#include "core/rounding.h"
#include "definitions/rulers.h"
#include "diplomacy/game_events.h"
#include "diplomacy/ruler_list.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Factions of this kind stay out of the crisis altogether, but CheckPoliticalSystem skips them
// only while they have no stack.
constexpr int32_t TribalKindOutOfPolitics = 3;
constexpr int32_t MajorFactionKind = 0;
constexpr int32_t CrisisMessageCategory = 6;
constexpr int32_t TradeAttitudeAttribute = 20;
// A trade attitude of this value keeps the crisis out whatever the tariff.
constexpr int32_t ClosedTradeAttitude = 2;
// The crisis ends in its originator only once it has lasted this many turns.
constexpr int32_t OriginatorMinimumTurns = 12;
constexpr int32_t HistoryVPLost = 1066;
constexpr int32_t HistoryMoraleLost = 1309;
constexpr int32_t CrisisVPLoss = 100;
constexpr int32_t CrisisMoraleLoss = 5;
// Taken from the capital region's contentment when the crisis starts in a faction or reaches it,
// and given back when it ends in a faction other than the originator.
constexpr int32_t CapitalRegionContentment = 5;
constexpr int32_t RecoveryCapital = 250;
constexpr int32_t PositionCount = 2;

// Class weights (serviles, peasants, workers, middle class, upper class,
// aristocrats) of the crisis's effect on a region's mood.
struct ClassWeights {
  // The tables below fill these by position, so a changed order here would silently shift every
  // weight to another class.
  int32_t serviles, peasants, workers, middleClass, upperClass, aristocrats;
};
constexpr ClassWeights CrisisContentment = {0, 0, -5, -10, -100, -100};
// The originator gets back less than the crisis took: 3 of 5 for workers and 5 of 10 for the
// middle class. The table for the other factions is the exact reverse of CrisisContentment.
constexpr ClassWeights OriginatorEndContentment = {0, 0, 3, 5, 100, 100};
constexpr ClassWeights OtherEndContentment = {0, 0, 5, 10, 100, 100};
constexpr ClassWeights CrisisMilitancy = {0, 1, 2, 2, 5, 5};

// The generic ruler words, by faction kind (0, 1, 2, any other) and position.
constexpr std::array<std::array<std::string_view, PositionCount>, 4> GenericRulerWords = {{
    {"*GenericRulerMajor*", "*GenericPMVMajor*"},
    {"*GenericRulerMinor*", "*GenericPMMinor*"},
    {"*GenericRulerUnstable*", "*GenericPMUnstable*"},
    {"*GenericRulerTribal*", "*GenericPMTribal*"},
}};
// The definition placed on an empty position when none carries its word.
constexpr int32_t FallbackGenericRuler = 0;

// The null test lets callers pass on what GetFaction returns. The state scan, the reset at a new
// start and the spread loop must share this filter, or a state could be left in a faction that the
// scan does not see.
bool TakesPartInCrisis(const TFaction* faction) {
  return faction && faction->GetFactionKind() != TribalKindOutOfPolitics;
}

// Answers -1 for a faction without a capital region: the messages then carry -1 as their region,
// and ChangeCapitalContentment does nothing. The coefficient is an output that FindCapitalRegion
// demands and nobody here needs.
int32_t CapitalRegionOf(TFaction& faction) {
  int32_t coeff = 0;
  const TRegion* capital = faction.FindCapitalRegion(coeff, false, false);
  return capital ? capital->UID : -1;
}

// The faction's national regions that it owns.
template <typename Action>
void ForEachOwnedNationalRegion(TGameSim& sim, TFaction& faction, Action action) {
  if (!sim.RegionCmns) return;
  const TIntList& national = faction.GetNationalRegions();
  for (int32_t i = 0; i < national.Count(); ++i) {
    const int32_t uid = national.Get(i);
    TRegionCmn* common = sim.RegionCmns->Get(uid);
    // A national region held by another faction is passed over, so the crisis of one faction does
    // not change the mood of land it has lost.
    if (common && sim.RegionCmns->GetOwner(uid) == &faction) action(*common);
  }
}

void ChangeNationalContentment(TGameSim& sim, TFaction& faction, const ClassWeights& w) {
  ForEachOwnedNationalRegion(sim, faction, [&w](TRegionCmn& common) {
    common.ChgContentmentByClass(w.serviles, w.peasants, w.workers, w.middleClass, w.upperClass, w.aristocrats, false);
  });
}

void ChangeNationalMilitancy(TGameSim& sim, TFaction& faction, const ClassWeights& w) {
  ForEachOwnedNationalRegion(sim, faction, [&w](TRegionCmn& common) {
    common.ChgMilitancyByClass(w.serviles, w.peasants, w.workers, w.middleClass, w.upperClass, w.aristocrats, false);
  });
}

void ChangeCapitalContentment(TGameSim& sim, TFaction& faction, int32_t change) {
  const int32_t capital = CapitalRegionOf(faction);
  TRegionCmn* common = sim.RegionCmns && capital >= 0 ? sim.RegionCmns->Get(capital) : nullptr;
  // The sum is made in 64 bits and clamped, so that a contentment near the limits of int32_t
  // cannot wrap round.
  if (common) common->SetContentment(ClampToInt32(int64_t{common->Contentment} + change));
}

// Takes the new total, not a change. Callers work it out in 64 bits and the clamp brings it back
// into range.
void ChangeCapital(TFaction& faction, int64_t capital) { faction.SetCapitalAsset(ClampToInt32(capital)); }

void LowerInflation(TFaction& faction, int32_t amount) {
  // Inflation stops at zero: 3 lowered by 5 gives 0, not -2.
  faction.SetInflation(std::max(0, faction.GetInflation() - amount));
}

// The blow of the crisis to a faction it reaches: morale and victory points, kept in the history.
void TakeCrisisBlow(TFaction& faction, int32_t turn) {
  // The history entries below must record the same amounts as are taken here. The crisis's starter
  // takes these losses in its own branch of CheckForInternalCrisis, so a change here belongs there
  // too.
  faction.SetMorale(faction.GetMorale() - CrisisMoraleLoss);
  faction.SetVP(faction.GetVP() - CrisisVPLoss);
  host_links::FactionHistoryAdd(faction, HistoryVPLost, turn, -CrisisVPLoss);
  host_links::FactionHistoryAdd(faction, HistoryMoraleLost, turn, -CrisisMoraleLoss);
}

void BroadcastCrisisMessage(const std::string& title, int32_t regionUID, const std::string& first,
                            const std::string& second) {
  TGameEvents::AddTextEventToOthers(title, regionUID, CrisisMessageCategory, -1, -1, first, second, "", "", true);
}

}  // namespace

// Runs one turn of the crisis in a single pass: read the state from the factions, perhaps start a
// crisis, perhaps end it in the originator, then spread, continue or end it in each faction. The
// state lives in EconomicCrisis alone: 0 for none, a positive turn for when the crisis reached the
// faction, a negative one for an originator where it has ended. Answers true when the rules switch
// the step off, and false after a caught exception.
bool THost::CheckForInternalCrisis() {
  if (!Sim || !Sim->Factions || Sim->IsTutorial || rulEconomyMode < 2) return true;
  // Serves only to tell the log line of an exception how far the step had come.
  int32_t step = 0;
  bool success = true;
  HostLog({"Starting CheckForInternalCrisis"}, false, LogReporting);
  try {
    TGameSim& sim = *Sim;
    TFactions& factions = *sim.Factions;
    const int32_t turn = sim.CurrentTurn;

    step = 10;
    // The state: the originator holds the smallest positive state; a
    // negative one means the crisis ended in its originator at that start.
    TFaction* originator = nullptr;
    int32_t start = 0;
    bool ended = false;
    int32_t endedStart = 0;
    for (int32_t i = 0; i < factions.Count(); ++i) {
      TFaction* faction = factions.GetFaction(i);
      if (!TakesPartInCrisis(faction)) continue;
      const int32_t state = faction->EconomicCrisis;
      // A spread is dated at least one turn after the start, so the originator's state is the
      // smallest: with a start on turn 40, the first faction reached holds 41 or more.
      if (state > 0 && (!originator || state < start)) {
        originator = faction;
        start = state;
      }
      if (state < 0) {
        ended = true;
        // Negating INT32_MIN would overflow, so it is taken as INT32_MAX.
        endedStart = state == INT32_MIN ? INT32_MAX : -state;
      }
    }
    // The negative mark outweighs positive states, because other factions may still be in crisis
    // after it has ended in the originator.
    bool crisisOn = !ended && originator != nullptr;
    if (crisisOn)
      HostLog({"Eco Crisis is on, initiator", originator->GetFactionName(), "since", turn - start, "turns."}, false,
              LogReporting);
    else if (ended)
      HostLog({"No Eco Crisis going on since", turn - endedStart, "turns."}, false, LogReporting);
    else
      HostLog({"No Eco Crisis ever went on."}, false, LogReporting);
    // Once off, the crisis dates from its originator's start, whether the
    // originator is still in crisis or not.
    int32_t crisisStart = crisisOn ? start : endedStart;

    step = 20;
    // The delay counts from the start of the last crisis, not from its end, and from turn 0 when
    // there has been none.
    if (!crisisOn && int64_t{turn} - (ended ? endedStart : 0) >= iceMinDelayBeforeStart) {
      int64_t capitalSum = 0, inflationSum = 0, majors = 0;
      for (int32_t i = 0; i < factions.Count(); ++i) {
        TFaction* faction = factions.GetFaction(i);
        if (!faction || faction->GetFactionKind() != MajorFactionKind) continue;
        capitalSum += faction->GetCapitalAsset();
        inflationSum += faction->GetInflation();
        ++majors;
      }
      TFaction* starter = nullptr;
      // The average capital of the major factions must exceed the threshold, while inflation
      // counts as a sum: four majors at 10 give 40, so a draw of 20 or less starts the crisis. The
      // divisor of at least 1 covers a game without major factions.
      if (iceAvgCapitalStart < capitalSum / std::max<int64_t>(1, majors) && Dice(100) <= inflationSum / 2) {
        // Draws may hit the same faction again or one that does not qualify. When they run out
        // without a starter, no crisis begins this turn. With no factions there are no draws, so
        // Random is not asked for a number out of none.
        const int32_t draws = ClampToInt32(int64_t{10} * factions.Count());
        for (int32_t n = 0; n < draws && !starter; ++n) {
          TFaction* drawn = factions.GetFaction(Random(factions.Count()));
          if (drawn && drawn->GetFactionKind() == MajorFactionKind &&
              (drawn->GetInflation() > 0 || drawn->GetCapitalAsset() >= iceAvgCapitalStart))
            starter = drawn;
        }
      }
      if (starter) {
        step = 30;
        HostLog({"Crisis is starting from", starter->GetFactionName()}, false, LogWarning);
        const int32_t capitalRegion = CapitalRegionOf(*starter);
        // The message is chosen by the capital before the crisis takes its share, so this must
        // stay ahead of the loss below.
        if (starter->GetCapitalAsset() < iceAvgCapitalStart / 2)
          BroadcastCrisisMessage("strEcoCrisisStart2", capitalRegion, starter->GetFactionName(), "");
        else
          BroadcastCrisisMessage("strEcoCrisisStart1", capitalRegion, starter->GetAdjectiveM(), "");
        for (int32_t i = 0; i < factions.Count(); ++i) {
          TFaction* faction = factions.GetFaction(i);
          // The reset wipes the negative mark of the last crisis and what is left of its spread.
          // If the old mark stayed, the next turn's scan would take the new crisis for an ended
          // one.
          if (TakesPartInCrisis(faction)) faction->EconomicCrisis = faction == starter ? turn : 0;
        }
        ChangeCapitalContentment(sim, *starter, -CapitalRegionContentment);
        ChangeNationalContentment(sim, *starter, CrisisContentment);
        starter->SetMorale(starter->GetMorale() - CrisisMoraleLoss);
        starter->SetInflation(ClampToInt32(int64_t{starter->GetInflation()} + 20));
        starter->SetVP(starter->GetVP() - CrisisVPLoss);
        // The loss is half the threshold, whatever the starter owns: a threshold of 1000 takes
        // 500.
        ChangeCapital(*starter, int64_t{starter->GetCapitalAsset()} - iceAvgCapitalStart / 2);
        host_links::FactionHistoryAdd(*starter, HistoryVPLost, turn, -CrisisVPLoss);
        host_links::FactionHistoryAdd(*starter, HistoryMoraleLost, turn, -CrisisMoraleLoss);
        originator = starter;
        // With a duration of 0 the crisis can neither end nor spread on the turn it starts, but
        // the starter's state is already positive, so the loop below may charge it the cost of a
        // continuing crisis.
        start = crisisStart = turn;
        crisisOn = true;
      }
    }

    step = 40;
    // Past the minimum, the chance of an end grows with age: a crisis begun on turn 40 ends on
    // turn 70 if the draw is 30 or less.
    if (crisisOn && int64_t{turn} - start >= OriginatorMinimumTurns && int64_t{turn} - start >= Dice(100)) {
      // The state is negated rather than cleared, since later turns read from it both that the
      // crisis is over and when it began.
      originator->EconomicCrisis = -originator->EconomicCrisis;
      HostLog({"Crisis has stopped in originator", originator->GetFactionName(), "it lasted", turn - start, "turns."},
              false, LogReporting);
      BroadcastCrisisMessage("strEcoCrisisStop", CapitalRegionOf(*originator), originator->GetFactionName(), "");
      ChangeNationalContentment(sim, *originator, OriginatorEndContentment);
      ChangeCapital(*originator, int64_t{originator->GetCapitalAsset()} + RecoveryCapital);
      LowerInflation(*originator, 3);
      // Takes effect in the loop below on this same turn: no more spreading, and the other
      // factions can begin to recover.
      crisisOn = false;
    }

    step = 50;
    for (int32_t i = 0; i < factions.Count(); ++i) {
      TFaction* faction = factions.GetFaction(i);
      if (!TakesPartInCrisis(faction)) continue;
      // Counted from the originator's start, not from the turn the crisis reached this faction.
      // The log lines and the chance of recovery below use it in that sense.
      const int64_t duration = int64_t{turn} - crisisStart;

      if (crisisOn && faction->EconomicCrisis == 0 && duration >= 1 && faction->OwnsAnyRegion()) {
        // Escaping needs both modest capital and low inflation. With capital 900 and inflation 20,
        // draws of 450 and 35 let the faction escape, as 950 covers 900 and 20 is below 35.
        // Otherwise a tariff at or above a further draw, or a closed trade attitude, can still
        // keep the crisis out.
        const bool escapes =
            Dice(1000) + 500 >= faction->GetCapitalAsset() && faction->GetInflation() < Dice(100);
        if (!escapes && faction->GetTariffTax() < Dice(100) &&
            faction->Attributes->GetAttribute(TradeAttitudeAttribute) != ClosedTradeAttitude) {
          faction->EconomicCrisis = turn;
          HostLog({"Crisis has spread in", faction->GetFactionName(), "it is on since", duration, "turns."}, false,
                  LogReporting);
          BroadcastCrisisMessage("strEcoCrisisSpread", CapitalRegionOf(*faction), originator->GetFactionName(),
                                 faction->GetFactionName());
          ChangeCapitalContentment(sim, *faction, -CapitalRegionContentment);
          ChangeNationalContentment(sim, *faction, CrisisContentment);
          TakeCrisisBlow(*faction, turn);
          // One spread takes half the capital at most, and never more than 1000.
          const int32_t capital = faction->GetCapitalAsset();
          // The larger remainder wins: 3000 falls to 2000, by the limit of 1000, and 800 falls to
          // 400, by the half.
          ChangeCapital(*faction, std::max<int64_t>(int64_t{capital} - 1000, RoundToInt32(capital * 50.0 / 100.0)));
          // The rise shrinks with the AI level: 5 at level 0, 1 at level 1 and nothing from level
          // 2 on.
          faction->SetInflation(
              ClampToInt32(int64_t{faction->GetInflation()} + std::max<int64_t>(0, 5 - int64_t{4} * faction->AILevel)));
          // A faction just reached is not also charged for a continuing crisis on the same turn.
          continue;
        }
      }

      if (crisisOn && faction->EconomicCrisis > 0) {
        // Tariffs shield a faction from the running cost: at 20, a draw above 30 spares it this
        // turn. Its state stays positive either way.
        if (50 - int64_t{faction->GetTariffTax()} >= Dice(100)) {
          ChangeNationalMilitancy(sim, *faction, CrisisMilitancy);
          HostLog({"Crisis continue in", faction->GetFactionName(), "it is on since", duration, "turns."}, false,
                  LogReporting);
          const int32_t capital = faction->GetCapitalAsset();
          // Takes a tenth of the capital, but no more than 250: 1000 falls to 900, and 4000 to
          // 3750 rather than 3600.
          ChangeCapital(*faction, std::max<int64_t>(int64_t{capital} - 250, RoundToInt32(capital * 90.0 / 100.0)));
          LowerInflation(*faction, 5);
          if (faction->Events) {
            faction->Events->AddTextEvent("strEcoCrisisOngoing" + std::to_string(Dice(6)), -1, CrisisMessageCategory,
                                          "", "", "", "");
            // Acts on the last event of the list, so it must directly follow the call that adds
            // the message.
            faction->Events->MoveLastEventTo(0);
          }
        }
        continue;
      }

      // Recovery gets likelier with the crisis's age and with tariffs: 20 turns since the start
      // and a tariff of 25 give 20 + 5, so a draw of 25 or less ends it here.
      if (!crisisOn && faction->EconomicCrisis > 0 &&
          duration + RoundToInt32(faction->GetTariffTax() / 5.0) >= Dice(100)) {
        BroadcastCrisisMessage("strEcoCrisisStop2", CapitalRegionOf(*faction), faction->GetFactionName(), "");
        // Back to 0 and not negative: the negative mark belongs to the originator, whose start the
        // next crisis's delay is counted from.
        faction->EconomicCrisis = 0;
        HostLog({"Crisis stops in", faction->GetFactionName(), "it started", duration, "turns ago."}, false,
                LogReporting);
        ChangeCapitalContentment(sim, *faction, CapitalRegionContentment);
        ChangeNationalContentment(sim, *faction, OtherEndContentment);
        ChangeCapital(*faction, int64_t{faction->GetCapitalAsset()} + RecoveryCapital);
        LowerInflation(*faction, 5);
      }
    }
  } catch (const std::exception& e) {
    // Changes made to factions before the exception stay in place; nothing is rolled back.
    WriteLog({"THost.CheckForInternalCrisis", "Exception caught:", e.what(), step}, LogError);
    success = false;
  }
  HostLog({"Ending CheckForInternalCrisis"}, false, LogReporting);
  return success;
}

// Finds a generic ruler for each faction kind and position, then goes through the factions: an
// empty position is filled first, then either its election is moved on or, where it has none, its
// ruler's death is checked. Answers true when the rules switch politics off, and false after a
// caught exception.
bool THost::CheckPoliticalSystem() {
  if (!Sim || !Sim->Factions || Sim->IsTutorial || rulPoliticalMode < 1) return true;
  int32_t step = 0;
  bool success = true;
  HostLog({"Starting CheckPoliticalSystem"}, false, LogReporting);
  try {
    step = 10;
    // The generic ruler of each kind and position: the last definition that carries its word.
    std::array<std::array<int32_t, PositionCount>, 4> generic{};
    for (auto& kind : generic) kind.fill(FallbackGenericRuler);
    const TRulerDefList* defs = Sim->RulerDefs.get();
    if (defs)
      for (int32_t i = 0; i < defs->Count(); ++i) {
        // The qualified call takes the base list's Get, hence the cast back to a ruler definition.
        const TRulerDef* def = static_cast<const TRulerDef*>(defs->TUIDObjectList::Get(i));
        if (!def) continue;
        // One definition may carry several of the words and so serve several kinds or positions.
        for (size_t kind = 0; kind < GenericRulerWords.size(); ++kind)
          for (size_t position = 0; position < PositionCount; ++position)
            if (def->HasAttribute(GenericRulerWords[kind][position])) generic[kind][position] = def->UID;
      }

    step = 20;
    TFactions& factions = *Sim->Factions;
    for (int32_t i = 0; i < factions.Count(); ++i) {
      TFaction* faction = factions.GetFaction(i);
      if (!faction) continue;
      const int32_t kind = faction->GetFactionKind();
      if (kind == TribalKindOutOfPolitics && faction->GroupCount() == 0) continue;
      // A kind outside 0 to 2, a negative one included, uses the last row, so the index stays
      // within the table.
      const size_t slot = kind >= 0 && kind <= 2 ? static_cast<size_t>(kind) : 3;
      for (int32_t position = 0; position < PositionCount; ++position) {
        step = 30;
        if (faction->IsPositionEmpty(position)) {
          const int32_t uid = generic[slot][static_cast<size_t>(position)];
          // Without any ruler definition there is nobody to place: the
          // position stays empty rather than hold a ruler of no definition.
          if (defs && defs->Exists(uid))
            faction->AssignRuler(uid, position);
          else
            HostLog({faction->GetFactionName(), "No generic ruler for position", position}, false, LogWarning);
        }
        step = 40;
        if (faction->HasElection(position)) {
          if (faction->IsElectionDue(position)) {
            // The election is held while the candidates list still stands; only then are the list
            // emptied and the counter restarted for the next one.
            faction->TriggerElection(position);
            faction->ClearCandidatesList(position);
            faction->RestartElectionCounter(position);
          } else {
            faction->ReduceElectionCounter(position);
          }
          // Asked after the counter has been restarted or lowered, so it judges by this turn's
          // value. It must also follow the clearing above, which would otherwise wipe the
          // candidates just filled in.
          if (faction->IsElectionPreAdvise(position)) faction->FillCandidatesList(position);
        } else if (faction->CheckRulerDeath(position)) {
          step = 50;
          // Reached only for a position without elections; an elected ruler's death is not checked
          // in this step.
          faction->ReplaceRuler(position);
        }
      }
    }
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckPoliticalSystem", "Exception caught:", e.what(), step}, LogError);
    success = false;
  }
  HostLog({"Ending CheckPoliticalSystem"}, false, LogReporting);
  return success;
}

}  // namespace tolk
