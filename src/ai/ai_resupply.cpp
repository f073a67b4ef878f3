// Where the land stacks go when no operation claims them: stacks short of supply fall back to a region that can
// resupply them, weak or threatened stacks concentrate on their headquarters or a strong stack near them, and the
// stacks left without any goal gather toward the theatre's headquarters region.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "ai/ai_faction_guide.h"
#include "ai/ai_idle_merges.h"
#include "ai/ai_ticket_runs.h"
#include "core/dates.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/random_bag.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/weather.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t ResupplyCriteria = rpcSupply + rpcTravel;                                // 36
constexpr int32_t ConcentrateCriteria = pgcTravelFromGroup + pgcPower + pgcPowerVsThreat;  // 49
constexpr int32_t GatherStrongCriteria = pgcNoIndependent + pgcPower + pgcTravelToTarget;  // 16402
constexpr int32_t GatherNearCriteria = pgcPower + pgcTravelToTarget;                       // 18
constexpr int32_t ResupplyLock = 200;
constexpr int32_t ResupplyTurns = 2;
constexpr int32_t ResupplyGarrisonLock = 1000;  // a garrison no later phase moves
constexpr int32_t ConcentrateMaxLock = 200;
constexpr int32_t ConcentrateWeakMaxLock = 1000;
constexpr int32_t GatherMaxLock = 50;
constexpr int32_t GatherPickMaxLock = 200;
constexpr int32_t GatherLock = 25;
constexpr int32_t GatherWaitLock = 50;
constexpr int32_t GatherCommonsRefresh = 16;
constexpr int32_t GatherTicketCap = 255;
constexpr int32_t ResupplyWinterQuarters = 999;  // days: every stack of a harsh region falls back

int32_t ResupplyTurn(const TAIEngine& engine) { return engine.GameSim ? engine.GameSim->CurrentTurn : 0; }

TRegionCmns* ResupplyCommons(const TAIEngine& engine) {
  return engine.GameSim ? engine.GameSim->RegionCmns.get() : nullptr;
}

bool HoldsTroops(const TGroup& stack) {
  for (int32_t i = 0; i < stack.Count(); ++i)
    if (!stack.GetUnit(i)->IsLeaderOnly()) return true;
  return false;
}

bool HoldsUnitWithElements(const TGroup& stack) {
  for (int32_t i = 0; i < stack.Count(); ++i)
    if (stack.GetUnit(i)->Count() > 0) return true;
  return false;
}

// A stack of lone leaders whose first leader commands at sea only: it waits for a fleet, never for a land column.
bool IsNavalLeaderStack(const TGroup& stack) {
  if (stack.Count() == 0 || !stack.IsLeadersOnly()) return false;
  const TSubUnit* leader = stack.GetUnit(0)->GetLeader();
  return leader && leader->IsNavalLeader() && !leader->IsLandLeader();
}

bool IsCarriedStack(TGroup& stack) {
  const int32_t state = stack.GetLinkState();
  return state == lsCarriedFree || state == lsTransported;
}

// Region distance between the centres, in regions.
int32_t RegionsApart(int32_t a, int32_t b) { return RegionDefs ? RegionDefs->GetDistance(a, b, true) : 0; }

int32_t DistanceFitness(int32_t a, int32_t b) {
  return std::max(1, 100 - RegionsApart(a, b) * TAIEngine::ConcDistanceFitness);
}

// Whether the stack stands where it can refill: a depot, a big city, or a city-scape structure with few own units.
bool IsLocalSupplyPoint(const TAIEngine& engine, const TFaction& faction, const TRegion& region) {
  const TAIFactionGuide& guide = faction.AIGuide;
  if (region.GetDepot()) return true;
  const TStructure* city = region.GetCity();
  if (city && city->Level >= guide.Params[TAIFactionGuide::aiCLR_BigCity]) return true;
  if (!region.GetCityScapeStruc()) return false;
  const TRegionCmns* commons = ResupplyCommons(engine);
  const int32_t units = commons ? commons->GetOwnedUnitsNb(LandKind, faction.UID, false, 0, region.UID) : 0;
  return units <= ldrCommandMaximaRank1;
}

void SetSpecialMoves(TGroup& stack, bool on) {
  for (int32_t code : {soRailMove, soRiverMove})
    if (!on || stack.CanUseSpecOrder(code)) stack.SetOrder(code, on, false);
}

}  // namespace

// ---- Land resupply ----

bool TAIEngine::CheckForLandResupply(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0) return true;
  return RunPhase(
      TPhaseLines{"TAIEngine.CheckForLandResupply", "Start of AI Check for Land Resupply", "Ended CheckForLandResupply"},
      [&] {
        if (rulSupply <= 0) {
          // Without supply nobody runs short: the opening line is all the phase has to say.
          PhaseEndsSilently = true;
          return true;
        }
        const TAIFactionGuide& guide = faction.AIGuide;
        auto param = [&](TAIFactionGuide::Param p) { return guide.Params[p]; };
        const TWeather* weather = GameSim ? GameSim->Weather.get() : nullptr;
        const int32_t turn = ResupplyTurn(*this);
        for (int32_t i = 0; i < faction.GroupCount(); ++i) {
          TGroup* stack = faction.GetGroup(i);
          if (!stack || !theatre.InAIRegions(stack->StartSubSpace) || stack->GetKind() != LandKind ||
              stack->IsLocked(true, 0) || MaxLockOf(*stack) == ResupplyGarrisonLock || !HoldsTroops(*stack))
            continue;
          TRegion* here = stack->pStartRegion();
          if (!here) continue;
          NameStackInContext(*stack);
          const int32_t supplyPercent = stack->GetSupplyPercent(0);
          if (supplyPercent >= param(TAIFactionGuide::aiCLR_SupplyPerc) &&
              stack->GetAvgCohesionPct() > param(TAIFactionGuide::aiCLR_SupplyPerc) &&
              here->GetLoyalty() >= param(TAIFactionGuide::aiCLR_LoyMCPerc) &&
              here->GetAlliedControl() >= param(TAIFactionGuide::aiCLR_LoyMCPerc))
            continue;

          TRegion* target = nullptr;
          int32_t distanceClass = 0;
          if ((rulSupply < 2 || here->GetStockAfterReserve(0) > 0) && IsLocalSupplyPoint(*this, faction, *here)) {
            target = here;
          } else {
            target = PickRegionAround(*this, faction, here->UID, param(TAIFactionGuide::aiCLR_LocalDistance), stack,
                                      ResupplyCriteria, nullptr);
            distanceClass = target ? 1 : 3;
          }

          double threshold = (param(TAIFactionGuide::aiCLR_AutonomyStd) + theatre.OverallHarshness) / 100.0;
          if (supplyPercent == 100) threshold = std::min(threshold, stack->GetSupplyDaysLeft(0));
          const int32_t harshness = weather ? weather->GetRegionHarshness(here->UID) : 0;
          if (harshness >= 2)
            threshold += param(TAIFactionGuide::aiCLR_AutonomyVHarsh) / 100.0;
          else if (harshness == 1)
            threshold += param(TAIFactionGuide::aiCLR_AutonomyHarsh) / 100.0;
          // The no-growth turns are the winter window of the region's hemisphere.
          if (weather && weather->IsNoGrowthTurn(here->UID, turn))
            threshold += param(TAIFactionGuide::aiCLR_AutonomyNoGrowth) / 100.0;
          if (harshness > 0 && stack->CountSupplyUnits() == 0)
            threshold += param(TAIFactionGuide::aiCLR_AutonomyNoSupply) / 100.0;
          if (distanceClass > 1) threshold += param(TAIFactionGuide::aiCLR_AutonomyNoCloseGoal) / 100.0;
          if (param(TAIFactionGuide::aiCLR_WinterQuarters) == 1 && harshness > 0) threshold = ResupplyWinterQuarters;
          if (stack->GetMinSupplyDaysLeft() >= threshold) continue;

          if (!target) {
            target = PickRegionAround(*this, faction, here->UID, param(TAIFactionGuide::aiCLR_StdDistance), stack,
                                      ResupplyCriteria, nullptr);
            if (!target && stack->CountCombatUnits(true) >= param(TAIFactionGuide::aiCLR_BigGroup))
              target = PickRegion(*this, faction, theatre.AIRegions, stack, ResupplyCriteria, nullptr);
          }
          if (!target) continue;

          TAIADesc desc;
          ResetAIADesc(desc);
          desc.OwnerGroupUID = stack->UID;
          desc.Kind = agResupply;
          desc.BaseValue = MergeBaseValue;
          desc.TargetRegionUID = target->UID;
          desc.Fitness = 100;
          desc.Lock = ResupplyLock;
          desc.StartTurn = turn;
          desc.EndTurn = turn + ResupplyTurns;
          AgendasOf(*stack).AddFromDesc(desc);
          AILog({"CheckForLandResupply", stack->GetName(), "will resupply, in region", target->UID, target->GetName()});
        }
        return true;
      });
}

// ---- Concentration ----

bool TAIEngine::AcceptsConcentration(TFaction& faction, const TGroup& stack, const TGroup& candidate) const {
  // Strong enough to be worth joining, and able to command the newcomers without a penalty the faction does not
  // accept of its stacks.
  const int64_t share = static_cast<int64_t>(stack.GetPower()) * ConcPowerShare;
  return static_cast<int64_t>(candidate.GetPower()) * 100 >= share &&
         candidate.GetCmdPenalty() < faction.GetLevelFactor();
}

TGroup* TAIEngine::FindConcentrationTarget(TFaction& faction, TGroup& stack, TRegion& region, int32_t maxLock) {
  const int32_t radius = ConcSearchRadius + (AIExtendTime ? 3 : 0);
  TIntList exclusion;
  // Every candidate returned goes on the exclusion list, so that each search asks for a new one: the search ends
  // at the first accepted stack or when the region's surroundings hold no candidate left.
  while (TGroup* candidate =
             PickGroup(faction, &stack, region, radius, LandKind, maxLock, {}, ConcentrateCriteria, &exclusion)) {
    if (exclusion.Contains(candidate->UID, false)) break;
    exclusion.Add(candidate->UID);
    if (AcceptsConcentration(faction, stack, *candidate)) return candidate;
  }
  return nullptr;
}

bool TAIEngine::Concentrate(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0 || AtPeace) return true;
  return RunPhase(
      TPhaseLines{"TAIEngine.Concentrate Stacks", "Evaluating Concentrate Stacks (_CSS_)", "Ended Concentrate Stacks"},
      [&] {
        const int32_t days = std::max(1, DaysPerTurn);
        const int32_t turn = ResupplyTurn(*this);
        const TAgendaKindSet claimed{agResupply, agTransport, agRecover, agBreakSiege};
        for (int32_t i = 0; i < faction.GroupCount(); ++i) {
          TGroup* stack = faction.GetGroup(i);
          if (!stack || !theatre.InAIRegions(stack->StartSubSpace) || stack->GetKind() != LandKind ||
              stack->IsLocked(true, 0) || stack->IsLeadersOnly() || MaxLockOf(*stack) >= ConcentrateMaxLock)
            continue;
          if (stack->Agendas && stack->Agendas->GetBestOfKinds(claimed)) continue;
          if (stack->IsScoutStack() || stack->IsRaiderStack() || stack->IsBesieged() || IsCarriedStack(*stack)) continue;
          TRegion* here = stack->pStartRegion();
          if (!here || here->LocalRatio * 100 >= ConcMaxLocalRatio || theatre.LandRatio * 100 >= ConcMaxTheaterRatio)
            continue;
          NameStackInContext(*stack);
          const int32_t maxLock =
              stack->GetAvgConditionPct(true) > ConcWeakCondition ? ConcentrateMaxLock : ConcentrateWeakMaxLock;

          TGroup* target = nullptr;
          if (stack->IsAttachedToHQ()) {
            stack->FindParentHQ(true);
            TGroup* hq = stack->GetParentHQ();
            TRegion* hqRegion = hq ? hq->pStartRegion() : nullptr;
            if (hqRegion) {
              const double meanRatio = (hqRegion->LocalRatio + here->LocalRatio) / 2;
              const int32_t reach = std::max(
                  static_cast<int32_t>(std::nearbyint(meanRatio * ConcHQReachShare / 100 * days)), days);
              if (GetPathCost(*stack, *hqRegion, true, false, false) <= reach) target = hq;
            }
          }
          if (!target) target = FindConcentrationTarget(faction, *stack, *here, maxLock);
          if (!target) continue;

          int32_t lock = 50;
          if (here->LocalRatio >= 2.0)
            lock = 25;
          else if (here->LocalRatio <= 0.5)
            lock = 200;
          else if (here->LocalRatio <= 0.75)
            lock = 100;
          TAIADesc desc;
          ResetAIADesc(desc);
          desc.OwnerGroupUID = stack->UID;
          desc.Kind = agConcentrate;
          desc.BaseValue = stack->GetPower();
          desc.TargetRegionUID = target->StartSubSpace;
          desc.Fitness = DistanceFitness(stack->StartSubSpace, target->StartSubSpace);
          desc.Lock = lock;
          desc.StartTurn = desc.EndTurn = turn;
          if (!stack->IsHQStack()) {
            desc.TargetFactionUID = target->FactionUID;
            const TUnit* unit = target->PickUnitForDamage();
            desc.TargetUnitUID = unit ? unit->UID : -1;
          }
          TAIAgenda* added = AgendasOf(*stack).AddFromDesc(desc);
          AILog({" "});
          AILog({"_CSS_", added ? added->Describe() : std::string()});
          AILog({"_CSS_", DescribeForAI(*stack), "will target", target->GetName(), "currently in region",
                 target->GetStartRegionName()});
        }
        return true;
      });
}

// ---- Gathering ----

void TAIEngine::ListIdleStacksToGather(TFaction& faction, TArea& theatre, int32_t gatheringRegion,
                                       std::vector<TGroup*>& idle) {
  for (int32_t i = 0; i < faction.GroupCount(); ++i) {
    TGroup* stack = faction.GetGroup(i);
    if (!stack || !theatre.InAIRegions(stack->StartSubSpace) || stack->GetKind() != LandKind ||
        MaxLockOf(*stack) >= GatherMaxLock || (stack->Agendas && stack->Agendas->Count() > 0) ||
        stack->StartSubSpace == gatheringRegion || !HoldsUnitWithElements(*stack))
      continue;
    if (IsNavalLeaderStack(*stack)) continue;
    if (stack->IsLocked(true, 0)) {
      AILog({"_GTU_", DescribeForAI(*stack), "Erroneous logic, the group is fixed but is not assigned to Static"});
      continue;
    }
    AILog({"_GTU_", DescribeForAI(*stack), "has no agenda for now, trying to gather"});
    idle.push_back(stack);
  }
}

void TAIEngine::MergeIdleStacks(std::vector<TGroup*>& idle) {
  auto mergeable = [](const TGroup& stack) { return HoldsUnitWithElements(stack) && !IsNavalLeaderStack(stack); };
  // Whether each stack can merge, and its region, are asked once, not for every pair the search tries. A merge
  // changes the units of the two stacks it joins only (the refreshes and the relinking of headquarters it brings
  // touch other stacks' links, never their units nor where they stand): the stack merged leaves the list and the one
  // that took it is asked again.
  std::vector<int32_t> regions(idle.size());
  std::vector<char> canMerge(idle.size());
  for (size_t i = 0; i < idle.size(); ++i) {
    regions[i] = idle[i]->StartSubSpace;
    canMerge[i] = mergeable(*idle[i]) ? 1 : 0;
  }
  // The pass merges the pair met first when walking the list from its end, each stack against every other from the
  // end: the last stack that shares its region with another that can merge, taking the last of those others.
  TIdleMergePairs pairs(regions, canMerge);
  // The stack that takes the stacks of a region one after the other is refreshed once they have all joined, where
  // their units leave its commander in command.
  TGroup::TMergeRun run;
  size_t a = 0, b = 0;
  while (pairs.Next(a, b)) {
    TGroup* into = idle[a];
    TGroup* other = idle[b];
    PhaseContext.NameStacks("Merge ", other->UID, other->ShownName(), " into ", into->UID, into->ShownName());
    // The merged stack leaves the list before its faction may free it, so that no pointer to it is read again.
    idle[b] = nullptr;
    into->AddGroup(other, true, false, &run);
    if (!mergeable(*into)) pairs.IntoStopsMerging();
  }
  run.Finish();
  std::erase(idle, nullptr);
  if (TRegionCmns* commons = ResupplyCommons(*this))
    for (TGroup* stack : idle) commons->Update(stack->StartSubSpace, GatherCommonsRefresh);
}

void TAIEngine::DecideGathering(TFaction& faction, TGroup& stack, TRegion& gathering, TIntList& exclusion,
                                int32_t& longDecisions) {
  NameStackInContext(stack, "Gather ");
  SetSpecialMoves(stack, true);
  const int32_t days = std::max(1, DaysPerTurn);
  const int32_t turn = ResupplyTurn(*this);
  const int32_t levelFactor = faction.GetLevelFactor();
  TRegion* here = stack.pStartRegion();
  TRegion* region = nullptr;
  TGroup* strong = nullptr;

  if (stack.CallsFleet && here) {
    TAgendaKindSet calling{agNavalCalling};
    const int32_t capacity = GetCommittedForce(faction, here->UID, calling, 2, -1, true, true);
    if (capacity > stack.GetTotalWeight() / 2) {
      region = here;
      AILog({"_GTU_", stack.GetName(), "A transport fleet is heading toward the group, setting it to Wait for load"});
    }
  }
  if (!AtPeace && !region && stack.IsIndependent()) {
    TGroup* candidate = PickGroup(faction, nullptr, gathering, GatherSeekRadius + (AIExtendTime ? 2 : 0), LandKind,
                                  GatherPickMaxLock, {}, GatherStrongCriteria, &exclusion);
    TRegion* candidateRegion = candidate ? candidate->pStartRegion() : nullptr;
    if (candidateRegion && candidateRegion->LocalRatio >= 1.0 && candidate->GetCmdPenalty() < levelFactor) {
      strong = candidate;
      region = candidateRegion;
      AILog({"_GTU_", stack.GetName(), "seeking", DescribeForAI(*strong)});
    }
  }
  if (!AtPeace && !region && here && RegionsApart(here->UID, gathering.UID) <= GatherShortDistance &&
      GetPathCost(stack, gathering, true, false, false) < ImpassableCost) {
    region = &gathering;
    AILog({"_GTU_", stack.GetName(), "gathering toward primary region (short distance)"});
  }
  if (!AtPeace && !region) {
    for (int32_t attempt = 0; attempt < GatherGroupTries; ++attempt) {
      TGroup* candidate = PickGroup(faction, nullptr, gathering, GatherNearRadius, LandKind, GatherPickMaxLock, {},
                                    GatherNearCriteria, &exclusion);
      if (!candidate) break;
      exclusion.Add(candidate->UID);
      TRegion* candidateRegion = candidate->pStartRegion();
      if (candidateRegion && candidate->GetCmdPenalty() < levelFactor &&
          GetPathCost(stack, *candidateRegion, true, false, false) <= stack.GetSupplyDaysLeft(0) * days) {
        strong = candidate;
        region = candidateRegion;
        AILog({"_GTU_", stack.GetName(), "gathering toward a group near primary region", DescribeForAI(*strong)});
        break;
      }
    }
  }
  if (!AtPeace && !region && longDecisions <= GatherLongCount + (AIExtendTime ? 3 : 0)) {
    ++longDecisions;
    // Asked afresh and past the closed regions of a faction at peace, the price keeps the route it found: the
    // stack's own route and destination are put back, or a stack left idle would march off along it.
    const TKeptRoute kept(stack);
    const int32_t fresh = GetPathCost(stack, gathering, false, true, true);
    kept.Restore(stack);
    if (fresh < ImpassableCost) {
      const double turns = static_cast<double>(GetPathCost(stack, gathering, true, false, false)) / days;
      if (turns < stack.GetSupplyDaysLeft(0) * GatherLongAutonomy / 100) {
        region = &gathering;
        AILog({"_GTU_", stack.GetName(), "gathering toward primary region (long distance)"});
      }
    }
  }

  TAIADesc desc;
  ResetAIADesc(desc);
  desc.OwnerGroupUID = stack.UID;
  desc.StartTurn = turn;
  if (region && region->UID == stack.StartSubSpace) {
    desc.Kind = agWaitForEmbarkment;
    desc.BaseValue = WaitLoadBaseValue;
    desc.TargetRegionUID = stack.StartSubSpace;
    desc.Lock = GatherWaitLock;
    desc.Fitness = 100;
    desc.EndTurn = turn + WaitLoadTurns;
    TAIAgenda* added = AgendasOf(stack).AddFromDesc(desc);
    AILog({"_GTU_", "Wait for Load", added ? added->Describe() : std::string()});
  } else if (strong && region) {
    desc.Kind = stack.IsHQStack() ? agGatherToGHQ : agMergeSlave;
    desc.BaseValue = GatherBaseValue;
    desc.TargetRegionUID = region->UID;
    desc.Lock = GatherLock;
    desc.Fitness = DistanceFitness(stack.StartSubSpace, region->UID);
    desc.EndTurn = turn;
    desc.TargetFactionUID = strong->FactionUID;
    const TUnit* unit = strong->PickUnitForDamage();
    desc.TargetUnitUID = unit ? unit->UID : -1;
    TAIAgenda* added = AgendasOf(stack).AddFromDesc(desc);
    AILog({"_GTU_", added ? added->Describe() : std::string(), "Seek Strong Group", strong->UID, strong->GetName(),
           "in region:", strong->GetStartRegionName()});
  } else if (region) {
    const TRegionCmns* commons = ResupplyCommons(*this);
    const TFaction* owner = commons ? commons->GetOwner(region->UID) : nullptr;
    desc.Kind = owner != &faction ? agAttack : agGatherToGHQ;
    desc.BaseValue = GatherBaseValue;
    desc.TargetRegionUID = region->UID;
    desc.Lock = GatherLock;
    desc.Fitness = DistanceFitness(stack.StartSubSpace, region->UID);
    desc.EndTurn = turn;
    TAIAgenda* added = AgendasOf(stack).AddFromDesc(desc);
    AILog({"_GTU_", added ? added->Describe() : std::string(), "Gather to region:", region->UID, region->GetName()});
  } else {
    AILog({"_GTU_", DescribeForAI(stack), "no gathering goal found, will be iddle this turn."});
    SetSpecialMoves(stack, false);
  }
}

bool TAIEngine::GatherUnits(TFaction& faction, TArea& theatre) {
  if (theatre.OwnLandCoreValue == 0 || !theatre.IsLandArea()) return true;
  AILog({" "});
  return RunPhase(TPhaseLines{"TAIEngine.GatherUnits", "Evaluating Gather Units (_GTU_)", "Ended AI Gather Units"}, [&] {
    TRegion* gathering = theatre.HQRegion >= 0 ? faction.Regions->Fetch(theatre.HQRegion, true) : nullptr;
    if (!gathering) {
      PhaseEndsSilently = true;
      return true;
    }
    AILog({"_GTU_ Gathering Region", gathering->UID, gathering->GetName(), "in theater", theatre.UID, theatre.Name});
    std::vector<TGroup*> idle;
    ListIdleStacksToGather(faction, theatre, gathering->UID, idle);
    AILog({"_GTU_ Starting merge", static_cast<int32_t>(idle.size()), "at start"});
    if (idle.empty()) {
      AILog({"End of AI Gather Units"});
      PhaseEndsSilently = true;
      return true;
    }
    MergeIdleStacks(idle);
    AILog({"_GTU_ Finished merge", static_cast<int32_t>(idle.size()), "now"});

    // A stack holds up to the cap of tickets: drawn and removed by runs, a draw walks the stacks, not the tickets.
    TTicketRuns bag;
    TIntList exclusion;
    for (TGroup* stack : idle) {
      if (stack->GetKind() == NavalKind) continue;
      const int64_t units = stack->Count();
      bag.Add(stack->UID, false, static_cast<double>(std::min<int64_t>(GatherTicketCap, units * units)));
      exclusion.Add(stack->UID);
    }
    int32_t longDecisions = 0;
    while (bag.Count() > 0) {
      const int32_t uid = bag.Pick(true, true);
      if (TGroup* stack = faction.GetGroupByUID(uid, true)) DecideGathering(faction, *stack, *gathering, exclusion,
                                                                            longDecisions);
    }
    return true;
  });
}

}  // namespace tolk
