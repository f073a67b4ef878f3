// The computer opponent's seaborne operations: where a carried force goes ashore, how troops land from a stack at
// sea and board a fleet, and the four phases of an invasion (targets, staging theatre, gathering, launch).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "ai/ai_faction_guide.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Carries computer-controlled land forces over water and puts them ashore. The agendas on each
// stack carry the plan from step to step. CalcPlannedLandingRegions leaves a score in each
// candidate's AIWork4 and fills the guide's target list, which PickLandingTarget reads.
// EnableStagingRegions marks at most one theatre with StagingEnabled, and AmpibiousStaging and
// AmphibiousLaunching do nothing for a theatre without that mark. Staging hands out
// agPrepAmphibious agendas, launching turns their holders into one loaded fleet with an
// agAmphibOperation agenda, and PrepareForDisembark splits the troops off again at the shore, so
// the steps depend on running in that order.
constexpr int32_t AmphibPowerMeasure = 0;
constexpr int32_t AmphibFreeCapacityMeasure = 2;
constexpr int32_t AmphibAnyKind = -1;
// A stack whose MaxLockOf is above 50 is left out of a gathering. The two locks below, 100 and
// 200, both lie above that limit.
constexpr int32_t AmphibMaxFreeLock = 50;
constexpr int32_t AmphibPrepLock = 100;
constexpr int32_t AmphibGatherLock = 200;
constexpr int32_t AmphibFullFitness = 100;
constexpr int32_t AmphibSupplyFamily = 72;
constexpr int32_t AmphibReadyTurns = 2;     // launch with transports enough after this wait
constexpr int32_t AmphibStrongWaitTurns = 4;  // launch with four times the need after this wait

// The unit classes loaded after the combat units: artillery (4) and supply (5).
constexpr int32_t AmphibArtilleryClass = 4;
constexpr int32_t AmphibSupplyClass = 5;
// Picks of PickUnitByRule: combat units only, weighted by hits; PickUnitOfClasses with equal weights.
constexpr int32_t AmphibCombatByHits = 16 + 4;
constexpr int32_t AmphibFlatPick = 0;
constexpr int32_t AmphibSplitLandMode = 3;

// Without a game both turns read as 0, so turn arithmetic needs no null test at the call sites.
int32_t TurnOf(const TAIEngine& engine) { return engine.GameSim ? engine.GameSim->CurrentTurn : 0; }
int32_t LastTurnOf(const TAIEngine& engine) { return engine.GameSim ? engine.GameSim->LastTurn : 0; }

// The engine's own game comes first and the faction's game is the fallback. The result is nullptr
// when neither has the table, so callers test it before use.
TRegionCmns* AmphibCommons(const TAIEngine& engine, const TFaction& faction) {
  if (engine.GameSim && engine.GameSim->RegionCmns) return engine.GameSim->RegionCmns.get();
  return faction.Sim ? faction.Sim->RegionCmns.get() : nullptr;
}

// A region whose only water neighbours are rivers gives false. PickLandingTarget compares this
// answer for harbour and target, so that both lie on the same sort of water.
bool TouchesOpenSea(int32_t regionUID) {
  int32_t ocean = 0, coastal = 0, river = 0;
  RegionDefs->CountAdjWaterByTerrain(regionUID, ocean, coastal, river);
  return ocean + coastal > 0;
}

bool HasAgendaOf(const TGroup& stack, int32_t kind) {
  return stack.Agendas && stack.Agendas->HasKinds(TAgendaKindSet{kind});
}

// The stack's first agenda of the kind, or of the kind aiming at the region when regionUID is not -1.
TAIAgenda* FindAgenda(const TGroup& stack, int32_t kind, int32_t regionUID) {
  if (!stack.Agendas) return nullptr;
  for (int32_t i = 0; i < stack.Agendas->Count(); ++i) {
    TAIAgenda* agenda = stack.Agendas->Get(i);
    if (agenda && agenda->Kind == kind && (regionUID == -1 || agenda->TargetRegionUID == regionUID)) return agenda;
  }
  return nullptr;
}

// Both ends of the family range are included: 54 to 57 sets four families.
int32_t CountFamilies(const TGroup& stack, int32_t first, int32_t last) {
  TCodeSet families;
  for (int32_t f = first; f <= last; ++f) families.set(static_cast<size_t>(f));
  return stack.CountSubUnitsOfFamilies(families);
}
int32_t SupplyElements(const TGroup& stack) { return CountFamilies(stack, AmphibSupplyFamily, AmphibSupplyFamily); }
// Vehicles (families 54 to 57) and artillery (62 to 64) weigh on a landing.
int32_t HeavyElements(const TGroup& stack) { return CountFamilies(stack, 54, 57) + CountFamilies(stack, 62, 64); }

// The comparison is strict, so a unit exactly at the percentage does not qualify.
bool IsLandCombatAbove(const TUnit& unit, int32_t percent) {
  return unit.GetKind() == LandKind && unit.IsCombatUnit() && unit.GetStrengthPct(false) > percent;
}

}  // namespace

// AIWork4 is a working field that CalcPlannedLandingRegions overwrites. It has to run before
// scores are read here, or they are whatever the field last held.
int32_t TAIEngine::LandingScore(const TRegion& region) { return region.AIWork4; }

// True when the home region is at least as good as the target, measured as LocalRatio per point of
// AISelfVal, where lower is better. A home of ratio 4 and value 2 gives 2, a target of ratio 3 and
// value 1 gives 3, and 2 <= 3 means staying. The target is tested for missing value first, which
// is why two worthless regions also mean staying.
bool TAIEngine::StaysForSameTheatreLanding(const TRegion& home, const TRegion& target) {
  // A region without value stands for an infinite quotient; two such regions compare equal.
  const bool homeInfinite = home.AISelfVal <= 0;
  const bool targetInfinite = target.AISelfVal <= 0;
  if (targetInfinite) return true;
  if (homeInfinite) return false;
  return home.LocalRatio / home.AISelfVal <= target.LocalRatio / target.AISelfVal;
}

// ---- Landing regions ----

TRegion* TAIEngine::PickLandingRegion(TFaction& faction, TGroup& carrier, bool evacuation, TGroup* source) {
  // Theatres are ranked by score, then tried in that order until one yields a region. The source
  // stack, when given, is the force whose strength is judged, while the carrier is still the stack
  // handed to PickRegion.
  try {
    const TGroup& force = source ? *source : carrier;
    bool strong = false;
    // One land combat unit above LandingStrongPercent is enough to make the force strong. An
    // evacuation skips the test and so is treated as weak whatever it carries.
    if (!evacuation)
      for (int32_t i = 0; i < force.Count() && !strong; ++i)
        strong = IsLandCombatAbove(*force.GetUnit(i), LandingStrongPercent);

    // Score of each land theatre: its strategic value over its land ratio (at least 1 unless the force is strong).
    std::vector<std::pair<int64_t, int32_t>> order;  // score, theatre index
    for (size_t t = 0; t < faction.AIAreas.size(); ++t) {
      const TArea* theatre = faction.AIAreas[t].get();
      if (!theatre || !theatre->IsLandArea()) continue;
      double ratio = theatre->LandRatio;
      // The floor keeps a weak force from being drawn to a theatre merely because its ratio is
      // small. With a strategic value of 300 and a ratio of 0.5, a strong force scores 600 and a
      // weak one 300.
      if (!strong) ratio = std::max(ratio, 1.0);
      // A strong force in a theatre without land power of its own has a ratio of 0: the theatre counts as
      // wanted without limit rather than through a division by zero.
      int64_t score = ratio > 0 ? RoundToInt32(theatre->StratValueAll / ratio) : std::numeric_limits<int32_t>::max();
      if (theatre->StagingEnabled) score = RoundToInt32(static_cast<double>(score) * LandingStagingPercent / 100.0);
      order.emplace_back(score, static_cast<int32_t>(t));
    }
    // Equal scores go to the higher theatre index, which keeps the order reproducible.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second > b.second;
    });

    const int32_t turn = TurnOf(*this);
    // Aggressive criteria need a strong force that is not evacuating, and then either the last
    // LandingLateTurns turns with CheckVictoryConditions still at 0, or less enemy than own land
    // power overall.
    const bool aggressive =
        !evacuation && strong &&
        ((turn + LandingLateTurns >= LastTurnOf(*this) && faction.CheckVictoryConditions() == 0) ||
         AllOppPowLand < AllOwnPowLand);
    for (const auto& [score, index] : order) {
      TArea& theatre = *faction.AIAreas[static_cast<size_t>(index)];
      TIntList picked;
      // A theatre yields a region only when the choice is aggressive or the theatre counts more
      // than LandingMinCoreLand land regions here. Otherwise the search goes on to the next
      // theatre in score order.
      const bool normalAllowed = theatre.CountLandRegions(true) > LandingMinCoreLand;
      for (int32_t attempt = 0; attempt < LandingPickTries; ++attempt) {
        TRegion* region = PickRegion(*this, faction, theatre, &carrier,
                                     aggressive ? LandingAggressiveCriteria : LandingNormalCriteria, &picked);
        if (!region) break;
        picked.Add(region->UID);
        if (aggressive || normalAllowed) return region;
      }
    }
    return nullptr;
  } catch (const std::exception& e) {
    WriteLog({"TAIEngine.PickLandingRegion", "Exception caught:", e.what(), "Faction", faction.GetFactionName(),
              "Group", carrier.UID, carrier.GetName()},
             LogError);
    return nullptr;
  }
}

// The troops are split off before the shores are judged, because both the entry test and the power
// comparison need them as a stack of their own. The refusals that follow the split therefore have
// to call reembark before returning false. True means that a target was chosen and the landing
// handed to the new stack.
bool TAIEngine::PrepareForDisembark(TFaction& faction, TGroup& stack, TArea& /*theatre*/) {
  try {
    if (!stack.IsMixedDomain() || RegionDefs->IsLandRegion(stack.StartSubSpace)) return false;
    // The troops go ashore only if there is a land unit that is more than a lone leader, and at
    // least one unit aboard, ship or troop, has no leader.
    bool carriesTroops = false, allLed = true;
    for (int32_t i = 0; i < stack.Count(); ++i) {
      const TUnit& unit = *stack.GetUnit(i);
      if (unit.GetKind() == LandKind && !unit.IsLeaderOnly()) carriesTroops = true;
      if (!unit.HasLeader()) allLed = false;
    }
    if (!carriesTroops || allLed) return false;
    TIntList shores;
    RegionDefs->GetAdjLandRegionsList(stack.StartSubSpace, shores, false);
    if (shores.Count() == 0) return false;
    // AmphibiousLaunching aims its operation at a sea region. Until the fleet stands in that very
    // region the troops stay aboard, even if it passes other shores on the way.
    if (stack.Agendas)
      for (int32_t i = 0; i < stack.Agendas->Count(); ++i) {
        const TAIAgenda* agenda = stack.Agendas->Get(i);
        if (agenda->Kind == agAmphibOperation && agenda->TargetRegionUID != stack.StartSubSpace) return false;
      }

    // 1-2. A transport mission still on its way keeps the troops aboard; one that can no longer arrive is dropped.
    if (const TAIAgenda* transport = FindAgenda(stack, agTransport, -1)) {
      // Only the first transport agenda is tested for reach, but when its target is out of reach
      // all transport agendas are deleted, so the loop below finds nothing left to hold the troops
      // back.
      TRegion* target = faction.Regions->Fetch(transport->TargetRegionUID, true);
      if (target && GetPathCost(stack, *target, true, false, false) >= ImpassableCost) {
        AILog({"_PFD_ PrepareForDisembark", stack.UID, DescribeForAI(stack),
               "a previous landing was planned, but objective can't be reached anymore, recalculating another "
               "objective"});
        stack.Agendas->DeleteKinds(TAgendaKindSet{agTransport});
      }
    }
    if (stack.Agendas)
      for (int32_t i = 0; i < stack.Agendas->Count(); ++i) {
        const TAIAgenda* agenda = stack.Agendas->Get(i);
        if (agenda->Kind == agTransport && agenda->TargetRegionUID != stack.StartSubSpace) return false;
      }

    // 3. The troops leave the ship as a stack of their own.
    TGroup* troops = stack.SplitLandFromNav(AmphibSplitLandMode);
    if (!troops) return false;
    troops->UpdateName();
    // The UID is kept so that the stack can be looked up again later. A lookup that finds nothing
    // is handled both in reembark and before the landing.
    const int32_t troopsUID = troops->UID;
    auto reembark = [&] {
      TGroup* back = faction.GetGroupByUID(troopsUID, true);
      if (back) stack.AddGroup(back, true, false);
    };

    // 4. Each shore the troops may land on, unless its defenders outweigh the share of their power.
    const int32_t turn = TurnOf(*this);
    TRegionCmns* commons = AmphibCommons(*this, faction);
    const int64_t power = troops->GetPower();
    TRandomBag bag;
    for (const int32_t uid : shores) {
      if (!troops->CanEnterRegion(uid, true)) continue;
      TRegion* shore = faction.Regions->Fetch(uid, true);
      if (!shore) continue;
      // Near the end of the game an objective region is judged by LandingObjectiveShare instead of
      // the usual share. Without the region table no shore counts as an objective.
      const bool lateObjective =
          turn + LandingObjectiveTurns >= LastTurnOf(*this) && commons && commons->IsObjectiveRegion(&faction, uid);
      const int32_t share = lateObjective ? LandingObjectiveShare : LandingShare;
      // A shore is refused when the scaled landing power is below the net enemy power. With power
      // 200 and a share of 50 the troops count for 100: enemy 180 against own 60 leaves 120 and is
      // refused, enemy 150 leaves 90 and is accepted.
      if (static_cast<double>(power) * share / 100.0 < static_cast<double>(shore->AIOppPower) - shore->AIOwnPower)
        continue;
      // The floor of 1 keeps a shore with a PickValue of 0 or less in the draw, since it may still
      // qualify through a neighbour.
      bag.Add(uid, false, std::max(1, shore->PickValue));
    }
    if (bag.Count() == 0) {
      AILog({"_PFD_ PrepareForDisembark", "Landing aborted:", DescribeForAI(stack), "all regions are too defended."});
      reembark();
      return false;
    }

    // 5-7. The first drawn shore of interest, itself or by a neighbour.
    TRegion* target = nullptr;
    // The loop ends when a target is found or the bag runs out, so it relies on each draw taking
    // its entry out of the bag.
    while (!target && bag.Count() > 0) {
      const int32_t uid = bag.Pick(true, true);
      TRegion* shore = faction.Regions->Fetch(uid, true);
      if (!shore) continue;
      bool interesting = shore->PickValue >= LandingMinPick;
      if (!interesting) {
        TIntList around;
        RegionDefs->GetAdjLandRegionsList(uid, around, false);
        for (const int32_t n : around) {
          const TRegion* neighbour = faction.Regions->Fetch(n, true);
          if (neighbour && neighbour->PickValue >= LandingMinPick) {
            interesting = true;
            break;
          }
        }
      }
      if (interesting) target = shore;
    }
    if (!target) {
      reembark();
      AILog({"PrepareForDisembark", "Landing aborted:", DescribeForAI(stack), "no region has any interest."});
      return false;
    }

    // 8. The landing.
    troops = faction.GetGroupByUID(troopsUID, true);
    if (!troops) return false;
    stack.MakeLinking(troops);
    TAIADesc desc;
    ResetAIADesc(desc);
    desc.OwnerGroupUID = troops->UID;
    desc.Kind = agLanding;
    // Read before AISelfVal is lowered further down, so the agenda carries the region's
    // undiminished value.
    desc.BaseValue = target->AISelfVal;
    desc.TargetRegionUID = target->UID;
    // A region without a ratio (0 or below) gives the highest fitness, as a vanishing ratio would.
    desc.Fitness = target->LocalRatio > 0 ? std::min(RoundToInt32(100.0 / target->LocalRatio), 100) : 100;
    desc.Lock = LandingLock;
    // The landing starts and ends on the current turn.
    desc.StartTurn = desc.EndTurn = turn;
    TAIAgenda* agenda = AgendasOf(*troops).AddFromDesc(desc);
    // The region's value is adjusted so that later choices this turn see a landing already
    // assigned. The new value is the old one divided by fitness plus bonus, times 100, and may
    // move by no more than the landing power. With fitness plus bonus at 150, a value of 600 would
    // become 400, but a power of 50 limits it to 550.
    const int64_t old = target->AISelfVal;
    const int64_t lowered =
        static_cast<int64_t>(std::trunc(static_cast<double>(old) / (desc.Fitness + LandingFitnessBonus) * 100.0));
    target->AISelfVal = ClampToInt32(std::clamp(lowered, old - power, old + power));
    // The need drops by the power that lands and stops at 0 when the troops exceed it.
    target->AINeed = ClampToInt32(std::max<int64_t>(0, target->AINeed - power));
    AILog({"_PFD_ Prepare for Disembark", DescribeForAI(*troops), "will land in", target->UID, target->GetName(),
           "from", stack.UID, stack.GetName()});
    if (agenda) AILog({agenda->Describe()});
    // The fleet's operation ends here, once the troops hold their own landing agenda. The refusals
    // above leave it in place.
    if (stack.Agendas) stack.Agendas->DeleteKinds(TAgendaKindSet{agAmphibOperation});
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TAIEngine.PrepareForDisembark", "Exception caught:", e.what(), "Faction", faction.GetFactionName(),
              "Group", stack.UID, stack.GetName()},
             LogError);
    return false;
  }
}

// ---- Embarkation ----

bool TAIEngine::EmbarkLandStack(TGroup& landStack, TGroup& fleet) {
  // Three ways are tried in turn: the whole stack, one balanced part made by Split, and finally
  // single units gathered in a new stack. After a true result the caller should not go on using
  // landStack, which may have been merged into the fleet or, once emptied, passed to KillGroup.
  TFaction* faction = landStack.GetFaction();
  if (!faction) return false;
  const int32_t total = landStack.GetTotalWeight();
  // This has to come before the capacity test, which a negative weight would pass: a free capacity
  // of 10 is at least -1.
  if (total < 0) return false;
  TGroup* source = &landStack;
  if (fleet.GetFreeCapacity() >= total) {
    fleet.AddGroup(source, true, false);
    return true;
  }

  const int32_t perRound = ldrCommandMaximaRank1;
  TSplitOrder order;
  InitSplitOrder(order);
  order.LineCount = perRound;
  order.LineKeep = order.ArtilleryCount = order.ArtilleryKeep = order.SupplyCount = order.SupplyKeep = 1;
  if (TGroup* part = landStack.Split(order)) {
    const int32_t partWeight = part->GetTotalWeight();
    // The part is loaded only if it fits as a whole. If not, it is merged back below, so that the
    // unit-by-unit loading starts from the complete stack.
    if (partWeight >= 0 && fleet.GetFreeCapacity() >= partWeight) {
      fleet.AddGroup(part, true, false);
      if (source->Count() == 0) faction->KillGroup(source, true);
      return true;
    }
    source->AddGroup(part, true, false);
  }

  // Unit by unit into a new stack, as long as the fleet's free capacity holds what was gathered.
  TGroup* gathered = faction->CreateGroup(fleet.pStartRegion(), -2, landStack.Posture, landStack.InStructure != 0,
                                          landStack.Entrenchment, LandKind, std::string(GeneratedNameRequest));
  if (!gathered) return false;
  // Read once, because nothing boards the fleet until the gathered stack is merged at the end.
  // Until then the room left is this figure less the gathered weight: with 10 of capacity and 7
  // gathered, a unit of 3 still fits and one of 4 does not.
  const int32_t capacity = fleet.GetFreeCapacity();
  // A unit that cannot be carried has a negative weight: it never fits, however much room is left.
  auto fits = [&](TUnit* unit) {
    const int32_t weight = unit ? unit->GetWeight() : -1;
    return weight >= 0 && static_cast<int64_t>(capacity) >= static_cast<int64_t>(gathered->GetTotalWeight()) + weight;
  };
  // A unit that does not fit stays in the source stack and the result is false. The numbered
  // rounds carry on with further picks after such a refusal.
  auto moveIfFits = [&](TUnit* unit) {
    if (!unit || !fits(unit)) return false;
    return gathered->AddUnit(unit, 4);
  };
  auto combatPick = [&] { return source->Count() > 0 ? source->PickUnitByRule(TCodeSet(), AmphibCombatByHits) : nullptr; };
  auto classPick = [&](int32_t unitClass) {
    return source->Count() > 0
               ? source->PickUnitOfClasses(TCodeSet().set(static_cast<size_t>(unitClass)), true, AmphibFlatPick)
               : nullptr;
  };
  auto leaderPick = [&] {
    return source->Count() > 0 ? source->PickLeaderUnit(-1, false, false, false, LandKind, true) : nullptr;
  };
  // Another leader is worth its weight only while the command balance is negative and the need is
  // still below the cap.
  auto commandShort = [&] {
    return gathered->GetCommandBalance() < 0 && gathered->GetCommandNeed() < gathered->GetCommandCap();
  };

  // First round: combat units, then a supply unit, an artillery unit and a leader.
  bool moved = false;
  // The move stands on the left of the || so that it is tried on each pass. The other way round,
  // the first success would stop further units from being moved.
  for (int32_t i = 0; i < perRound; ++i) moved = moveIfFits(combatPick()) || moved;
  if (moved) {
    // Supply, artillery and a leader follow only if a combat unit was taken in this round, so
    // support does not use up the room by itself.
    moveIfFits(classPick(AmphibSupplyClass));
    moveIfFits(classPick(AmphibArtilleryClass));
    moveIfFits(leaderPick());
  }
  if (gathered->Count() > 0 && commandShort()) moveIfFits(leaderPick());
  // Second round: combat units, a supply unit, artillery, leaders.
  moved = false;
  for (int32_t i = 0; i < perRound; ++i) moved = moveIfFits(combatPick()) || moved;
  if (moved) {
    moveIfFits(classPick(AmphibSupplyClass));
    // Unlike the first round, this one tries for as many artillery units as combat units.
    for (int32_t i = 0; i < perRound; ++i) moveIfFits(classPick(AmphibArtilleryClass));
    moveIfFits(leaderPick());
    if (commandShort()) moveIfFits(leaderPick());
  }
  // Then one combat unit and one artillery unit at a time, until one does not fit.
  while (source->Count() > 0) {
    // Each pass takes a combat unit out of the source or leaves the loop, so the loop ends. An
    // artillery unit that does not fit does not stop it.
    if (!moveIfFits(combatPick())) break;
    moveIfFits(classPick(AmphibArtilleryClass));
  }

  bool loaded = false;
  // Neither an emptied source nor an unused gathering stack may remain as a stack without units. A
  // source with units left over stays where it is, and the result is still true if anything was
  // loaded.
  if (source->Count() == 0) faction->KillGroup(source, true);
  if (gathered->Count() == 0) {
    faction->KillGroup(gathered, true);
  } else {
    fleet.AddGroup(gathered, true, false);
    loaded = true;
  }
  if (TRegionCmns* commons = AmphibCommons(*this, *faction)) commons->Update(fleet.StartSubSpace, RegionUpdateStructures);
  return loaded;
}

// ---- Landing targets ----

TRegion* TAIEngine::GetLandingSeaRegion(TFaction& faction, TRegion& landing) {
  // The second query, with the flag off, runs only when the first finds no water. The result is
  // nullptr when both find none, which StagingPlaces treats as a reason to stop.
  TIntList waters;
  RegionDefs->GetAdjWaterRegionsList(landing.UID, waters, true);
  if (waters.Count() == 0) RegionDefs->GetAdjWaterRegionsList(landing.UID, waters, false);
  TRegion* best = nullptr;
  int64_t bestValue = 0;
  for (const int32_t uid : waters) {
    TRegion* water = faction.Regions->Fetch(uid, true);
    if (!water) continue;
    // The water with the lowest sum of enemy power and AISelfNav wins: 30 + 20 beats 10 + 45. The
    // comparison is strict, so the earlier region keeps a tie, and the sum is made in 64 bits so
    // that it cannot overflow.
    const int64_t value = int64_t{water->AIOppPower} + water->AISelfNav;
    if (!best || value < bestValue) {
      best = water;
      bestValue = value;
    }
  }
  return best;
}

// The choice is not stored with the theatre. EnableStagingRegions and StagingPlaces each call this
// again, so the phases agree on a target only while the scores, ratios and powers read here stay
// the same.
TRegion* TAIEngine::PickLandingTarget(TFaction& faction, TRegion& harbour) {
  TRegionCmns* commons = AmphibCommons(*this, faction);
  const bool harbourOpen = TouchesOpenSea(harbour.UID);
  TRegion* best = nullptr;
  int32_t bestScore = 0;
  // The planned targets come first and the alternative ones second, with a single best score for
  // both. An alternative therefore has to beat the best planned target strictly.
  for (int32_t pass = 0; pass < 2; ++pass) {
    const TIntList& list = pass == 0 ? faction.AIGuide.LandingOps.TargetRegions
                                     : faction.AIGuide.LandingOps.AltTargetRegions;
    for (TRegion* target : faction.AIGuide.LandingOps.Records(list)) {
      if (TouchesOpenSea(target->UID) != harbourOpen) continue;
      const bool seen = commons && commons->GetDetectionLevel(target->UID, &faction, DetectLand) > 0;
      double score = LandingScore(*target);
      if (pass == 0) {
        // An unseen target costs score only when the harbour is weaker than the target's need, and
        // then by own power over twice the need. Own power 100, need 200 and score 400 give 100 *
        // 400 / 400 = 100.
        if (!seen) {
          if (harbour.AIOwnPower < target->AINeed && target->AINeed > 0)
            score = RoundToInt32(harbour.AIOwnPower * score / (target->AINeed * 200.0 / 100.0));
        } else {
          // For a planned target that is seen, a higher LocalRatio raises the score. For an
          // alternative target below, it lowers it.
          score = RoundToInt32(score * target->LocalRatio);
        }
      } else {
        // Alternative targets count only while their land forces are detected.
        if (!seen) continue;
        // A ratio of 0 or below would divide by zero: the score is then left as it is.
        if (target->LocalRatio > 0) score = RoundToInt32(score / target->LocalRatio);
      }
      const int32_t distance = RegionDefs->GetDistance(harbour.UID, target->UID, true);
      // Each step of distance takes AmphibDistancePercent off the score: at 5 percent, a score of
      // 200 four steps away becomes 160. A target too far away falls to 0 and is dropped, because
      // only a score above 0 can win, so the result may be nullptr.
      const int32_t final =
          std::max(RoundToInt32(score * (100.0 - static_cast<double>(distance) * AmphibDistancePercent) / 100.0), 0);
      if (final > 0 && final > bestScore) {
        best = target;
        bestScore = final;
      }
    }
  }
  return best;
}

// Candidates are unblocked coastal land regions in the faction's theatres that hold an enemy
// structure. Missing tables count as nothing to do and return true, leaving the old list alone.
bool TAIEngine::CalcPlannedLandingRegions(TFaction& faction) {
  // No opening or closing line: the step only refreshes the guide's target list.
  try {
    TRegionCmns* commons = AmphibCommons(*this, faction);
    if (!commons || !RegionDefs || !faction.Regions) return true;
    std::vector<std::pair<int32_t, int32_t>> scored;  // score, region UID
    std::vector<bool> seen(static_cast<size_t>(RegionDefs->Count()), false);
    for (const auto& theatre : faction.AIAreas) {
      if (!theatre) continue;
      for (const int32_t uid : *theatre) {
        // A region shared by two theatres is one target, not two entries taking two of the kept places.
        if (uid < 0 || uid >= RegionDefs->Count() || seen[static_cast<size_t>(uid)]) continue;
        seen[static_cast<size_t>(uid)] = true;
        const TRegionCmn* common = commons->Get(uid);
        if (!common || common->BlockState != 0 || !RegionDefs->IsLandRegion(uid)) continue;
        if (!commons->HasEnemyStruc(faction.UID, uid, false) || !RegionDefs->IsCoastalRegion(uid)) continue;
        TRegion* record = faction.Regions->Fetch(uid, true);
        if (!record) continue;
        // Harbour value counts twice, city level once and the region's AI value four times: 30, 10
        // and 20 give 60 + 10 + 80 = 150.
        const int64_t score = int64_t{RoundToInt32(record->AIOppHarbor * 200.0 / 100.0)} +
                              RoundToInt32(commons->GetCityLevel(uid) * 100.0 / 100.0) +
                              RoundToInt32(commons->GetRegionAIValue(&faction, uid, true) * 400.0 / 100.0);
        // The score is written for each candidate, including those that are cut from the list
        // below.
        record->AIWork4 = ClampToInt32(score);
        scored.emplace_back(record->AIWork4, uid);
      }
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    // The list grows with the number of theatres: 8 theatres at 50 percent keep the 4 best
    // regions. Ties at the cut go to the higher region UID.
    const size_t kept = static_cast<size_t>(
        std::max(0, RoundToInt32(static_cast<double>(faction.AIAreas.size()) * AmphibTargetsPercent / 100.0)));
    if (scored.size() > kept) scored.resize(kept);
    TIntList& targets = faction.AIGuide.LandingOps.TargetRegions;
    // The old list is cleared only once the new one is ready, so an exception during scoring
    // leaves the previous targets in place.
    targets.Clear();
    for (const auto& entry : scored) targets.Add(entry.second);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TAIEngine.CalcPlannedLandingRegions", "Exception caught:", e.what(), "Faction",
              faction.GetFactionName()},
             LogError);
    return false;
  }
}

// ---- The staging theatre ----

bool TAIEngine::EnableStagingRegions(TFaction& faction) {
  // At peace the marks and agendas are left as they were. The later phases test AtPeace themselves
  // and do not act on an old mark.
  if (AtPeace) return true;
  const std::string name = faction.GetFactionName();
  return RunPhase(TPhaseLines{"TAIEngine.EnableStagingRegions", "Entering EnableStagingRegions (_ESR_)",
                              "Ended EnableStagingRegions (_ESR_)", false, true},
                  [&] {
                    PhaseContext = "Faction " + name + " LogStep: Init";
                    // The old mark has to go before the choice, or a theatre chosen earlier would
                    // stay enabled beside the new one.
                    for (const auto& theatre : faction.AIAreas)
                      if (theatre) theatre->StagingEnabled = false;
                    PhaseContext = "Faction " + name + " LogStep: Best Staging";
                    std::vector<std::pair<int64_t, int32_t>> candidates;  // value, theatre index
                    for (size_t t = 0; t < faction.AIAreas.size(); ++t) {
                      TArea& theatre = *faction.AIAreas[t];
                      if (!theatre.IsLandArea() || theatre.NavalGatheringRegion < 0) continue;
                      TRegion* harbour = faction.Regions->Fetch(theatre.NavalGatheringRegion, true);
                      if (!harbour) continue;
                      if (!(theatre.LandCoreRatio > AmphibStagingRatio && harbour->LocalRatio > AmphibStagingRatio))
                        continue;
                      // The minimum applies to the target's stored score, not to the
                      // distance-adjusted one by which PickLandingTarget chose it.
                      TRegion* target = PickLandingTarget(faction, *harbour);
                      if (!target || LandingScore(*target) < AmphibMinScore) continue;
                      // Superiority is required at both ends of the crossing, at the harbour and
                      // at the target.
                      if (!HasNavalSuperiority(faction, *harbour, AmphibSuperiority) ||
                          !HasNavalSuperiority(faction, *target, AmphibSuperiority))
                        continue;
                      const int32_t h = harbour->UID;
                      // Forces already bound to the harbour favour its theatre, which helps a
                      // gathering under way to be continued. The sum mixes combat power with the
                      // free capacity of ships, so it is a measure of commitment, not of strength.
                      const int64_t committed =
                          int64_t{GetCommittedForce(faction, h, {agPrepAmphibious, agNoGoal}, AmphibPowerMeasure,
                                                    AmphibAnyKind, true, false)} +
                          GetCommittedForce(faction, h, {agPrepAmphibious, agNoGoal}, AmphibFreeCapacityMeasure,
                                            NavalKind, true, false) +
                          GetCommittedForce(faction, h, {agWaitForEmbarkment}, AmphibPowerMeasure, LandKind, true,
                                            false) +
                          GetCommittedForce(faction, h, {agKeepPosition}, AmphibPowerMeasure, AmphibAnyKind, true,
                                            false);
                      // Commitment becomes a percentage above 100: 400 points at 10 percent give
                      // 140.
                      const double factor =
                          RoundToInt32(static_cast<double>(committed) * AmphibCommittedPercent / 100.0 + 100.0);
                      // Averages the two ratios, applies the factor and rounds before multiplying
                      // by the score. Ratios 1.5 and 2.5 with factor 140 give 2.8, rounded to 3,
                      // and a score of 150 makes 450. Because of the early rounding, the value
                      // moves in whole multiples of the score.
                      const int64_t value =
                          int64_t{RoundToInt32((theatre.LandRatio + harbour->LocalRatio) * factor / 100.0 / 2.0)} *
                          LandingScore(*target);
                      AILog({"_ESR_", theatre.UID, theatre.InternalName, harbour->UID, harbour->GetName(),
                             "Staging Value:", value});
                      candidates.emplace_back(value, static_cast<int32_t>(t));
                    }
                    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
                      return a.first != b.first ? a.first > b.first : a.second > b.second;
                    });
                    if (candidates.empty()) {
                      AILog({"_ESR_", "No theater can have a staging region."});
                    } else {
                      TArea& chosen = *faction.AIAreas[static_cast<size_t>(candidates.front().second)];
                      chosen.StagingEnabled = true;
                      TRegion* harbour = faction.Regions->Fetch(chosen.NavalGatheringRegion, true);
                      TRegion* target = harbour ? PickLandingTarget(faction, *harbour) : nullptr;
                      if (harbour && target) {
                        StagingList.Add(target->UID);
                        AILog({"_ESR_", "Amphibious Staging Region:", harbour->UID, harbour->GetName(),
                               "Preparing a Landing on:", target->UID, target->GetName()});
                      }
                    }
                    // Stacks in a theatre that was not chosen give up their preparation, so a
                    // gathering ends when the choice moves elsewhere or no theatre qualifies.
                    // Stacks without a theatre record keep theirs.
                    for (TGroup* stack : faction.Groups()) {
                      const TArea* theatre = stack->GetFactionAreaRecord();
                      if (theatre && !theatre->StagingEnabled && stack->Agendas)
                        stack->Agendas->DeleteKinds(TAgendaKindSet{agPrepAmphibious});
                    }
                    return true;
                  });
}

// ---- Gathering and launch ----

namespace {

// The staging harbour, its landing target and the sea region off the target of a staging theatre.
struct TAmphibPlaces {
  TRegion* Harbour = nullptr;
  TRegion* Target = nullptr;
  TRegion* Sea = nullptr;
};

// The landing need of the target: its force need scaled down, or the enemy power seen there when larger.
int32_t LandingNeed(TAIEngine& engine, TFaction& faction, const TRegion& target) {
  // Once the target is seen, only half of this scaled need is kept, and the enemy power there sets
  // the minimum. A scaled need of 300 becomes 150 against a seen power of 100, and 200 against a
  // power of 200.
  int32_t need = RoundToInt32(static_cast<double>(target.AINeed) / TAIEngine::AmphibNeedDivisor);
  TRegionCmns* commons = AmphibCommons(engine, faction);
  if (commons && commons->GetDetectionLevel(target.UID, &faction, DetectLand) > 0)
    need = std::max(need / 2, target.AIOppPower);
  return need;
}

}  // namespace

// Each place follows from the one before: the harbour from the theatre, the target from the
// harbour, the sea from the target. After false some of the three may still be null, so callers
// must stop there.
bool TAIEngine::StagingPlaces(TFaction& faction, TArea& theatre, const char* tag, TRegion*& harbour, TRegion*& target,
                              TRegion*& sea) {
  harbour = theatre.NavalGatheringRegion >= 0 ? faction.Regions->Fetch(theatre.NavalGatheringRegion, true) : nullptr;
  target = harbour ? PickLandingTarget(faction, *harbour) : nullptr;
  if (!harbour || !target) return false;
  sea = GetLandingSeaRegion(faction, *target);
  if (!sea) {
    AILog({tag, "Something wrong, no  water region adjacent to the landing - Exiting"});
    return false;
  }
  return true;
}

// First the stacks standing in the harbour are signed up, then what is gathered is weighed against
// the need and the transports, and only then are land stacks from the surroundings drawn in.
// Finding nothing to do counts as success and returns true.
bool TAIEngine::AmpibiousStaging(TFaction& faction, TArea& theatre) {
  if (!theatre.StagingEnabled || theatre.OwnLandCoreValue == 0 || AtPeace) return true;
  return RunPhase(TPhaseLines{"TAIEngine.AmpibiousStaging", "Entering AmpibiousStaging (_AMS_)",
                              "Ended AmpibiousStaging", false, true},
                  [&] {
    TRegion *harbour = nullptr, *target = nullptr, *sea = nullptr;
    if (!StagingPlaces(faction, theatre, "_AMS_", harbour, target, sea)) return true;
    const int32_t turn = TurnOf(*this);
    const int32_t h = harbour->UID;
    const bool openHarbour = TouchesOpenSea(h);
    const bool openTarget = TouchesOpenSea(target->UID);
    TIntList gathering;
    RegionDefs->GetRegionsList(h, gathering, AmphibGatherSteps, true, nullptr);
    // The headquarters region is searched even when it lies beyond AmphibGatherSteps. The Contains
    // test keeps its stacks from being entered in the draw twice.
    if (theatre.HQRegion >= 0 && !gathering.Contains(theatre.HQRegion, false)) gathering.Add(theatre.HQRegion);

    auto prepDesc = [&](const TGroup& stack, int32_t lock) {
      TAIADesc desc;
      ResetAIADesc(desc);
      desc.OwnerGroupUID = stack.UID;
      desc.Kind = agPrepAmphibious;
      desc.BaseValue = RoundToInt32(target->AISelfVal * static_cast<double>(AmphibPrepValuePercent) / 100.0);
      // The agenda aims at the harbour, not at the landing region. The count of gathered forces
      // and the abort in AmphibiousLaunching both find their stacks by this UID.
      desc.TargetRegionUID = h;
      desc.Fitness = AmphibFullFitness;
      desc.Lock = lock;
      desc.StartTurn = turn;
      desc.EndTurn = turn + AmphibPrepTurns;
      return desc;
    };
    auto givePrep = [&](TGroup& stack, int32_t lock) {
      TAIAgenda* agenda = AgendasOf(stack).AddFromDesc(prepDesc(stack, lock));
      AILog({DescribeForAI(stack)});
      if (agenda) AILog({agenda->Describe()});
    };

    // 4. The stacks in the harbour join the preparation.
    for (TGroup* stack : std::vector<TGroup*>(harbour->Groups)) {
      // A stack that already prepares is left alone and so keeps its StartTurn. A new agenda each
      // turn would blur how long the operation has been waiting.
      if (!stack || HasAgendaOf(*stack, agPrepAmphibious)) continue;
      NameStackInContext(*stack);
      TAIAgenda* waiting = FindAgenda(*stack, agWaitForEmbarkment, -1);
      if (!waiting) waiting = FindAgenda(*stack, agKeepPosition, -1);
      // A waiting or position-keeping agenda is converted in place instead of a second one being
      // added beside it.
      if (waiting) {
        waiting->SetKind(agPrepAmphibious);
        continue;
      }
      if (stack->GetKind() == LandKind) {
        if (MaxLockOf(*stack) <= AmphibMaxFreeLock && stack->GetPower() > 0 && stack->CountCombatUnits(false) > 0 &&
            !stack->IsLocked(true, 0))
          givePrep(*stack, AmphibPrepLock);
      } else if (stack->GetKind() == NavalKind && stack->GetFreeCapacity() > 0) {
        const bool ocean = stack->HasMoveType7();
        // A fleet with move type 7 joins only when both harbour and target touch open sea, and not
        // at all if it also has move type 8.
        if (ocean && !(openHarbour && openTarget)) continue;
        if (ocean && stack->HasMoveType8()) continue;
        // A fleet suited to the water at both ends joins without a path test. Any other must have
        // a passable path to the sea region off the target.
        const bool suited = (stack->HasNoMoveType8Or10() && openHarbour && openTarget) ||
                            (stack->HasNoMoveType7() && !openHarbour && !openTarget);
        if (!suited && GetPathCost(*stack, *sea, true, false, false) >= ImpassableCost) continue;
        givePrep(*stack, AmphibPrepLock);
      }
    }
    PhaseContext.clear();

    // 5-7. What is gathered already, against what the landing needs.
    int64_t gathered = 0;
    int32_t supplies = 0, heavies = 0;
    for (const TGroup* stack : faction.Groups()) {
      // Stacks still marching through the theatre count as well as those in the harbour, so the
      // drawing below does not call up more than is needed.
      if (stack->GetKind() != LandKind || !theatre.Contains(stack->StartSubSpace)) continue;
      if (!FindAgenda(*stack, agPrepAmphibious, h)) continue;
      gathered += stack->GetPower();
      supplies += SupplyElements(*stack);
      heavies += HeavyElements(*stack);
    }
    const int64_t need = LandingNeed(*this, faction, *target);
    AILog({"_AMS_", "Staging region", harbour->UID, harbour->GetName(), " - Landing Region:", target->UID,
           target->GetName(), "Base AINeed (x1):", target->AINeed});
    AILog({"_AMS_", "Already Gathered/ en route:", gathered, "cbt pts", "Supply Elts:", supplies, "Hvy Elts:",
           heavies});
    const TAgendaKindSet transportKinds{agNavalDocking, agNavalCalling, agPrepAmphibious};
    // The two calls differ only in their last two flags, which separate ships already in the
    // harbour from those on their way. Both count towards what may be gathered.
    const int64_t inHarbour =
        GetCommittedForce(faction, h, transportKinds, AmphibFreeCapacityMeasure, NavalKind, true, false);
    const int64_t enRoute =
        GetCommittedForce(faction, h, transportKinds, AmphibFreeCapacityMeasure, NavalKind, false, true);
    AILog({"_AMS_", "Transports points gathered:", inHarbour, "and en route:", enRoute});

    // 8-9. Enough gathered: the gathering stops.
    if (gathered > need * 6 || (gathered > need * 4 && supplies >= AmphibEnoughSupply)) {
      // With a need of 100, more than 600 gathered stops the staging outright, and more than 400
      // does so once there are AmphibEnoughSupply supply elements.
      AILog({"_AMS_", "Sufficient land forces gathered, exiting AmpibiousStaging"});
      return true;
    }

    // 10. What the transports can carry. Without unlocked land weight there is no carrying ratio: nothing more
    // may join.
    const TAIFactionGuide& guide = faction.AIGuide;
    const int64_t transport = inHarbour + enRoute;
    // Turns transport capacity into combat power through the guide's power per weight. With 200
    // points of transport at 150 percent, land power 500 and land weight 250, the limit is 200 *
    // 1.5 * 500 / 250 = 600.
    const int64_t allowed =
        guide.LandWeight > 0
            ? RoundToInt32(static_cast<double>(transport) * AmphibAllowedPercent / 100.0 * guide.LandPower /
                           guide.LandWeight)
            : 0;
    AILog({"_AMS_", "Transport pts in or going to staging:", transport, "Allowed Land strength:", allowed});

    // 11-12. More land stacks are drawn towards the harbour.
    if (transport > 0) {
      TRandomBag bag;
      for (const int32_t uid : gathering) {
        TRegion* region = faction.Regions->Fetch(uid, true);
        if (!region) continue;
        for (TGroup* stack : std::vector<TGroup*>(region->Groups)) {
          if (!stack || stack->GetKind() != LandKind || MaxLockOf(*stack) > AmphibMaxFreeLock) continue;
          double power = stack->GetPower();
          // Once supply is plentiful, each supply element takes a share off the stack's weight in
          // the draw: power 200 with 3 elements at 10 percent counts as 140. Heavy elements are
          // treated likewise below, and a stack pushed under 0 is left out.
          if (supplies > AmphibEnoughSupply) power -= power * AmphibElementPercent / 100.0 * SupplyElements(*stack);
          if (heavies > AmphibHeavyLimit) power -= power * AmphibElementPercent / 100.0 * HeavyElements(*stack);
          if (power < 0) continue;
          ChooseMarchModes(*stack, h);
          const int32_t cost = GetPathCost(*stack, *harbour, true, false, false);
          // Strong and near stacks are drawn more readily: power 250 at a path cost of 40 gives
          // 150, and the whole-number division by 10 makes 15. Costs above 100 turn the weight
          // negative and exclude the stack, except that a result from -9 to -1 is cut to 0 and
          // still enters.
          const int32_t weight = RoundToInt32(power * (100.0 - cost) / 100.0) / 10;
          if (weight >= 0) bag.Add(stack->UID, false, weight);
        }
      }
      for (int32_t draw = 0; draw < AmphibMaxDraws && gathered <= allowed && bag.Count() > 0; ++draw) {
        const int32_t uid = bag.Pick(true, true);
        TGroup* stack = faction.GetGroupByUID(uid, true);
        if (!stack) continue;
        const int64_t power = stack->GetPower();
        // A stack that would exceed either limit is passed over without ending the draw, so a
        // smaller one drawn later can still fill the gap.
        if (gathered + power > need * 6 || gathered + power > allowed) continue;
        givePrep(*stack, AmphibGatherLock);
        gathered += power;
      }
    }
    AILog({"_AMS_", "Also Gathering:", gathered, "additional cbt pts"});
    return true;
  });
}

// Only forces already in the harbour can sail. Each call ends in one of three ways: the gathering
// goes on, an overdue gathering is called off, or the fleets are merged, loaded and sent to the
// sea region. All of them return true.
bool TAIEngine::AmphibiousLaunching(TFaction& faction, TArea& theatre) {
  if (!theatre.StagingEnabled || theatre.OwnLandCoreValue == 0 || AtPeace) return true;
  return RunPhase(TPhaseLines{"TAIEngine.AmphibiousLaunching", "Entering AmphibiousLaunching (_AML_)",
                              "Ended AmphibiousLaunching", false, true},
                  [&] {
    TRegion *harbour = nullptr, *target = nullptr, *sea = nullptr;
    if (!StagingPlaces(faction, theatre, "_AML_", harbour, target, sea)) return true;
    const int32_t turn = TurnOf(*this);
    const int32_t h = harbour->UID;
    // The need sets the scale for the launch. With a need of 100, a force of 600 sails at once,
    // 400 after AmphibStrongWaitTurns and 200 after AmphibPrepTurns.
    const int64_t need = LandingNeed(*this, faction, *target);

    // 3-4. What stands ready in the harbour.
    int64_t gathered = 0, weight = 0, capacity = 0;
    // Starts at the current turn and only moves back, so the wait is counted from the oldest
    // preparation found in the harbour.
    int32_t earliest = turn;
    std::vector<int32_t> landUIDs, fleetUIDs;
    for (TGroup* stack : harbour->Groups) {
      if (!stack) continue;
      const TAIAgenda* prep = FindAgenda(*stack, agPrepAmphibious, -1);
      if (!prep) continue;
      if (stack->GetKind() == LandKind) {
        gathered += stack->GetPower();
        // A negative weight counts as 0, so that one such stack does not make the whole load look
        // lighter.
        weight += std::max(0, stack->GetTotalWeight());
        landUIDs.push_back(stack->UID);
      } else if (stack->GetKind() == NavalKind) {
        capacity += stack->GetAbilityTotal();
        fleetUIDs.push_back(stack->UID);
      }
      if (stack->Agendas)
        for (int32_t i = 0; i < stack->Agendas->Count(); ++i) {
          const TAIAgenda* agenda = stack->Agendas->Get(i);
          if (agenda->Kind == agPrepAmphibious) earliest = std::min(earliest, agenda->StartTurn);
        }
    }
    // Ships on their way are only reported here. The launch decision rests on the capacity in the
    // harbour.
    const int64_t enRoute = GetCommittedForce(faction, h, {agNavalDocking, agNavalCalling, agPrepAmphibious},
                                              AmphibFreeCapacityMeasure, NavalKind, false, true);
    AILog({"_AML_", "Staging region", harbour->UID, harbour->GetName(), " - Landing Region:", target->UID,
           target->GetName(), "Base AINeed (x1):", target->AINeed, "Gathered", gathered});
    AILog({"_AML_", "Transports points gathered:", capacity, "and en route:", enRoute});
    if (capacity == 0) {
      AILog({"_AML_", "Still gathering forces for operation, Strength in Staging Region:", gathered,
             "but no transport capacity."});
      return true;
    }

    // 6. The launch condition: patience, strength, or transports enough for what waits.
    bool launch = (earliest + AmphibPrepTurns <= turn && gathered >= need * 2) ||
                  (earliest + AmphibStrongWaitTurns <= turn && gathered >= need * 4) || gathered >= need * 6;
    // A force of twice the need may leave early if the ships suffice. Gathered power 600 at weight
    // 300 is 2 per weight point, so a need of 200 asks for a capacity of 200 * 2 / 2 = 200. The
    // ships must also reach a set share of the theatre's transport points. The weight test guards
    // the division.
    if (!launch && gathered > 0 && weight > 0) {
      const double perWeight = static_cast<double>(gathered) / static_cast<double>(weight);
      launch = capacity >= static_cast<int64_t>(theatre.TransportPoints) * AmphibLaunchTransportPercent / 100 &&
               static_cast<double>(capacity) >= static_cast<double>(need) * 2.0 / perWeight &&
               earliest + AmphibReadyTurns <= turn && gathered >= need * 2;
    }
    // The comparison is strict while the launch test accepts equality, so on the turn when
    // AmphibPrepTurns have just passed the force gets a last chance to sail. An abort also reaches
    // stacks still marching to the harbour.
    if (earliest + AmphibPrepTurns < turn && !launch) {
      AILog({"_AML_", "Insufficient forces gathered in due time, Operation aborted"});
      for (TGroup* stack : faction.Groups()) {
        if (!FindAgenda(*stack, agPrepAmphibious, h)) continue;
        // Runs backwards so that a deletion does not shift the agendas still to be looked at.
        for (int32_t i = stack->Agendas->Count() - 1; i >= 0; --i) {
          const TAIAgenda* agenda = stack->Agendas->Get(i);
          if (agenda->Kind == agPrepAmphibious && agenda->TargetRegionUID == h) stack->Agendas->Delete(i);
        }
        AILog({"_AML_", stack->UID, stack->GetName(), "Mission aborted"});
      }
    }
    if (!launch || gathered == 0 || capacity == 0) {
      AILog({"_AML_", "Still gathering forces for operation, Strength in Staging Region:", gathered, "Capacity:",
             capacity});
      return true;
    }

    // 9.1. The fleets that can reach the sea off the target.
    PhaseFlag = true;
    std::vector<TGroup*> fleets;
    for (const int32_t uid : fleetUIDs) {
      TGroup* fleet = faction.GetGroupByUID(uid, true);
      if (fleet && GetPathCost(*fleet, *sea, true, false, false) < ImpassableCost) fleets.push_back(fleet);
    }
    PhaseFlag = false;
    if (fleets.empty()) {
      AILog({"_AML_", "No fleets can reach the water region adjacent to landing - Exiting"});
      return true;
    }
    // 9.2. One fleet.
    TGroup* fleet = fleets.front();
    // The first fleet able to make the crossing takes in the others that can. Fleets that cannot
    // reach the sea region stay behind as they are.
    const int32_t fleetUID = fleet->UID;
    PhaseContext = std::to_string(fleetUID) + " " + fleet->GetName();
    for (size_t i = 1; i < fleets.size(); ++i) {
      TGroup* other = fleets[i];
      fleet->AddGroup(other, true, false);
    }
    TRegionCmns* commons = AmphibCommons(*this, faction);
    if (commons) commons->Update(h, RegionUpdateStructures);
    fleet->UpdateName();
    AILog({"_AML_", "All fleets gathered into", DescribeForAI(*fleet)});

    // 9.3-9.5. The troops go aboard.
    bool loaded = false;
    // Free capacity is read from the merged fleet, because the capacity summed earlier may include
    // fleets left out for want of a path. The choice between whole stacks and piecemeal loading is
    // made once, for the total weight of all of them.
    const bool wholeStacks = fleet->GetFreeCapacity() >= weight;
    for (auto it = landUIDs.rbegin(); it != landUIDs.rend(); ++it) {
      TGroup* stack = faction.GetGroupByUID(*it, true);
      if (!stack || stack == fleet) continue;
      if (wholeStacks) {
        fleet->AddGroup(stack, true, false);
        loaded = true;
      } else if (EmbarkLandStack(*stack, *fleet)) {
        loaded = true;
      }
    }
    // Leaving here keeps the fleet's preparation agenda, which is deleted only after something was
    // loaded.
    if (!loaded) {
      AILog({"_AML_", "No land force can be loaded into the fleet - Exiting"});
      return true;
    }
    if (commons) commons->Update(h, RegionUpdateStructures);
    fleet->UpdateName();
    if (fleet->Agendas) fleet->Agendas->DeleteKinds(TAgendaKindSet{agPrepAmphibious});
    AILog({"_AML_", "Invasion force gathered into", DescribeForAI(*fleet)});

    // 9.6-9.7. The invasion sails for the sea off the target.
    PhaseFlag = true;
    // The path is tested again because the fleet now carries troops, and the earlier test was made
    // on the separate fleets before merging and loading.
    const int32_t cost = GetPathCost(*fleet, *sea, true, false, true);
    PhaseFlag = false;
    if (cost >= ImpassableCost) {
      AILog({"_AML_", "The loaded fleet can no longuer reach the target region- Exiting"});
      return true;
    }
    TAIADesc desc;
    ResetAIADesc(desc);
    desc.OwnerGroupUID = fleet->UID;
    desc.Kind = agAmphibOperation;
    desc.BaseValue = RoundToInt32(target->AISelfVal * static_cast<double>(AmphibOperationValuePercent) / 100.0);
    // The operation aims at the water off the target, not at the land itself. PrepareForDisembark
    // compares this UID with the fleet's position to know when the troops may leave.
    desc.TargetRegionUID = sea->UID;
    desc.Fitness = AmphibFullFitness;
    desc.Lock = LandingLock;
    desc.StartTurn = turn;
    desc.EndTurn = turn + AmphibOperationTurns;
    TAIAgenda* agenda = AgendasOf(*fleet).AddFromDesc(desc);
    AILog({DescribeForAI(*fleet)});
    if (agenda) AILog({agenda->Describe()});
    return true;
  });
}

}  // namespace tolk
