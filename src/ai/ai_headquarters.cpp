// The phases that build the computer opponent's land command chain: stacks pooled into their army headquarters,
// armies formed around three-star leaders, headquarters stacks reformed, kept in step and attached anew.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "core/dates.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/random_bag.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_table.h"
#include "forces/forces_constants.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// A stack whose agendas hold it at this lock or more is left to the phase that locked it.
constexpr int32_t HQFreeLock = 50;
constexpr int32_t HQArmyLeaderRank = 3;
constexpr int32_t HQMaxRank2InGHQ = 3;
constexpr int32_t HQMaxRank1InGHQ = 5;
constexpr int32_t HQIsolationPercent = 100;
constexpr int32_t HQSeekMergeValue = 500;
constexpr int32_t HQMergeLock = 50;
constexpr int32_t HQDeclareMaxLock = 200;
constexpr int32_t HQDeclareLeastRadius = 3;
constexpr int32_t HQMarchTogetherOrder = 13;
constexpr int32_t HQPickIndependentPower = pgcIndependentOnly | pgcPower | pgcTravelToTarget;

int32_t HQAttempts() { return AIExtendTime ? 5 : 3; }

// Whether the chain phases may touch the faction's stacks in this theatre at all.
bool HQChainActive(const TArea& theatre) { return theatre.OwnLandCoreValue != 0 && rulCommandChain != 0; }

bool HQInTheatre(const TArea& theatre, const TGroup& stack) { return theatre.InAIRegions(stack.StartSubSpace); }

bool HQHoldsLeaderOfRank(const TGroup& stack, int32_t rank) { return stack.CountLeaderUnits(rank, false) > 0; }

constexpr int32_t HQLeastCombatForCorps = 4;
constexpr int32_t HQLeastCorpsRank = 2;
constexpr int32_t HQFlockPercent = 25;
constexpr int32_t HQFlockLock = 100;
constexpr int32_t HQFlockTurns = 2;
constexpr int32_t HQArtilleryClass = 4;
constexpr int32_t HQSupportClass = 5;
constexpr int32_t HQDistanceFitness = 10;

constexpr int32_t HQGiveLimit = 8;
constexpr int32_t HQSmallNeed = 16;
constexpr int32_t HQSearchSteps = 3;
constexpr int32_t HQCorpsMergeValue = 100;
constexpr int32_t HQBalanceMaxLock = 50;
constexpr int32_t HQPickCorpsPower = pgcIndependentOnly | pgcPower | pgcTravelToTarget;
constexpr int32_t HQPickAnyPower = pgcPower | pgcTravelToTarget;
constexpr int32_t HQCandidateLeastUnits = 8;
constexpr double HQCandidateLeastRatio = 0.5;

// The unit a stack hands to another of its chain: a random one that is not a lone leader, else one weighted by hits,
// else the one damage would strike; nothing when even that holds a leader, so that no stack is robbed of its
// commanders.
TUnit* HQUnitToGive(const TGroup& giver) {
  TUnit* unit = giver.PickUnitOfClasses(TCodeSet(), true, 0);
  if (unit && unit->HasLeader()) unit = giver.PickUnitByHits(false, true);
  if (unit && unit->HasLeader()) unit = giver.PickUnitForDamage();
  return unit && !unit->HasLeader() ? unit : nullptr;
}

// The first unit of the stack that carries a general-headquarters element without being its headquarters unit.
TUnit* HQStrandedUnit(const TGroup& stack) {
  for (int32_t i = 0; i < stack.Count(); ++i) {
    TUnit* unit = stack.GetUnit(i);
    if (unit->CountFamily(FamilyHQ) > 0 && !unit->IsHQUnit()) return unit;
  }
  return nullptr;
}

int32_t HQCurrentTurn(const TAIEngine& engine) { return engine.GameSim ? engine.GameSim->CurrentTurn : 0; }

int32_t HQScaledDistance(int32_t fromUID, int32_t toUID) {
  return RegionDefs ? RegionDefs->GetDistance(fromUID, toUID, true) : 0;
}

bool HQHasAgendaOf(const TGroup& stack, const TAgendaKindSet& kinds) {
  return stack.Agendas && stack.Agendas->HasKinds(kinds);
}

// The army's best leader for a corps: rank 2 or more, not the headquarters unit, the highest total rating; on equal
// ratings the later unit.
TUnit* HQBestCorpsLeader(const TGroup& army) {
  TUnit* best = nullptr;
  int32_t bestRating = 0;
  for (int32_t i = 0; i < army.Count(); ++i) {
    TUnit* unit = army.GetUnit(i);
    const TSubUnit* leader = unit->HasLeader() ? unit->GetLeader() : nullptr;
    if (!leader || unit->IsHQUnit() || leader->GetLeaderRank() < HQLeastCorpsRank) continue;
    const int32_t rating = leader->Strategic() + leader->Offensive() + leader->Defensive();
    if (!best || rating >= bestRating) {
      best = unit;
      bestRating = rating;
    }
  }
  return best;
}

int32_t HQFreeCommand(const TGroup& stack) { return stack.GetCommandPoints() - stack.GetCommandNeed(); }

// The march orders a new stack takes from the one it leaves: forced, river and rail moves, marching together,
// assault, bombardment and code 29.
constexpr int32_t HQCopiedMoveOrders[] = {7, 21, 20, 13, 6, 12, 29};

// A stack split off another in the same region goes where the other goes: posture, destination, path and march
// orders. Nothing else is taken: the full orders copy would hand the new stack the other's name, AI comment and
// agendas, each agenda still naming the other stack as its owner, so that both stacks carried the same plan into
// the orders file.
void HQCopyMoveFrom(TGroup& stack, const TGroup& other) {
  stack.Posture = other.Posture;
  stack.Path.Clear();
  if (other.Path.Count() > 0 && other.Path.Get(0) == stack.StartSubSpace) stack.Path.CopyFrom(other.Path);
  stack.EndGameSpace = other.EndGameSpace;
  stack.EndSubSpace = other.EndSubSpace;
  stack.EndX = other.EndX;
  stack.EndY = other.EndY;
  for (const int32_t code : HQCopiedMoveOrders) stack.SetOrder(code, other.HasOrder(code), true);
}

// Fills a new corps from its army in three passes; true when a combat, artillery or support unit moved. The army
// always keeps at least one unit.
bool HQFillCorps(TGroup& army, TGroup& corps) {
  bool moved = false;
  const TSubUnit* hqLeader = army.GetHQLeader();
  const int32_t strategic = hqLeader ? hqLeader->Strategic() : 0;
  const auto take = [&](TUnit* unit, bool counts) {
    if (!unit || army.Count() <= 1) return;
    if (corps.AddUnit(unit, 4) && counts) moved = true;
  };
  const auto overCommand = [&] {
    return static_cast<int64_t>(corps.GetCommandCap()) + strategic + ldrGHQCommandModifier < corps.GetCommandNeed();
  };
  const auto leaderOfRank = [&](int32_t rank) {
    if (HQFreeCommand(corps) < 0 && army.Count() > 1) take(army.PickLeaderUnit(rank, true, false, false, 0, true), false);
  };
  const auto pass = [&](int32_t iterations, bool artillery, bool support) {
    for (int32_t i = 0; i < iterations; ++i) {
      take(army.PickUnitByHits(true, true), true);
      if (artillery) take(army.PickUnitOfClasses(TCodeSet().set(HQArtilleryClass), true, 0), true);
      if (support) take(army.PickUnitOfClasses(TCodeSet().set(HQSupportClass), true, 0), true);
      if (army.Count() <= 1) return false;
      if (artillery) leaderOfRank(1);
      if (overCommand()) return false;
    }
    return true;
  };
  const auto afterPass = [&] {
    leaderOfRank(2);
    return HQFreeCommand(corps) >= 0 && !overCommand();
  };
  if (!pass(2, true, true) || army.Count() <= 1 || !afterPass()) return moved;
  if (!pass(1, true, false) || army.Count() <= 1 || !afterPass()) return moved;
  if (!pass(3, false, false) || army.Count() <= 1) return moved;
  for (int32_t rank = 1; rank <= HQArmyLeaderRank; ++rank) leaderOfRank(rank);
  return moved;
}

}  // namespace

bool TAIEngine::HQBalanceCorps(TFaction& faction, TGroup& corps, TGroup& army) {
  if (corps.GetCommandNeed() > HQGiveLimit) {
    // The giver is tested once, before the walk: each small corps of its region then receives one unit.
    if (HQFreeCommand(corps) >= 0 || corps.Count() <= 1) return true;
    const TRegion* record = faction.Regions->Fetch(corps.StartSubSpace, false);
    if (!record) return true;
    const std::vector<TGroup*> present = record->Groups;
    for (TGroup* receiver : present) {
      if (!receiver || receiver == &corps || !corps.ShareParentHQ(receiver)) continue;
      if (receiver->GetCommandNeed() >= HQSmallNeed - HQGiveLimit) continue;
      // A corps that handed out everything would be an empty stack on the map.
      if (corps.Count() <= 1) break;
      TUnit* unit = HQUnitToGive(corps);
      if (!unit) continue;
      const int32_t unitUID = unit->UID;
      const std::string unitName = unit->GetName();
      if (!receiver->AddUnit(unit, 4)) continue;
      AILog({"_MHS_ (HQStack gives)", receiver->UID, receiver->GetName(), "received", unitUID, unitName, "from",
             corps.UID, corps.GetName()});
    }
    return true;
  }
  if (army.StartSubSpace == corps.StartSubSpace && army.GetCommandNeed() >= HQGiveLimit && army.Count() > 1)
    if (TUnit* unit = HQUnitToGive(army)) {
      const int32_t unitUID = unit->UID;
      const std::string unitName = unit->GetName();
      if (corps.AddUnit(unit, 4))
        AILog({"_MHS_ (GHQStack gives)", corps.UID, corps.GetName(), "received", unitUID, unitName, "from",
               army.UID, army.GetName()});
    }
  TRegion* region = corps.pStartRegion();
  if (!region) return false;
  TIntList tried;
  TGroup* reinforcement = nullptr;
  while (TGroup* pick = PickGroup(faction, &corps, *region, HQSearchSteps, LandKind, HQBalanceMaxLock, {agAllGoals},
                                  HQPickCorpsPower, &tried)) {
    tried.Add(pick->UID);
    if (MaxLockOf(*pick) <= HQBalanceMaxLock && pick->GetCommandNeed() < HQSmallNeed) {
      reinforcement = pick;
      break;
    }
  }
  if (reinforcement) {
    if (reinforcement->StartSubSpace == corps.StartSubSpace) {
      AILog({"_MHS_", reinforcement->UID, reinforcement->GetName(), "has been transferred into", corps.UID,
             corps.GetName(), corps.StartSubSpace, corps.GetStartRegionName()});
      corps.AddGroup(reinforcement, true, false);
    } else {
      AddMergeAgenda(*reinforcement, corps, agMergeSlave, HQSeekMergeValue, HQMergeLock, -1);
      AILog({"_MHS_ (Call distant Indep Stack)", reinforcement->UID, reinforcement->GetName(), "will reinforce",
             corps.UID, corps.GetName(), corps.StartSubSpace, corps.GetStartRegionName()});
    }
    return false;
  }
  TIntList triedCorps;
  TGroup* partner = nullptr;
  while (TGroup* pick = PickGroup(faction, &corps, *region, HQSearchSteps, LandKind, HQDeclareMaxLock, {agAllGoals},
                                  HQPickAnyPower, &triedCorps)) {
    triedCorps.Add(pick->UID);
    if (corps.ShareParentHQ(pick) && pick->GetCommandNeed() < HQSmallNeed) {
      partner = pick;
      break;
    }
  }
  if (partner) {
    AddMergeAgenda(corps, *partner, agMergeSlave, HQCorpsMergeValue, HQMergeLock, -1);
    AILog({"_MHS_ (Merge distant HQ Stack)", corps.UID, corps.GetName(), "will reinforce HQ Stack", partner->UID,
           partner->GetName(), partner->StartSubSpace, partner->GetStartRegionName()});
    return false;
  }
  TRegion* armyRegion = army.pStartRegion();
  if (armyRegion && army.StartSubSpace != corps.StartSubSpace &&
      GetPathCost(corps, *armyRegion, true, false, false) != ImpassableCost) {
    AddMergeAgenda(corps, army, agMergeSlave, HQCorpsMergeValue, HQMergeLock, -1);
    AILog({"_MHS_ (Merge distant GHQ Stack)", corps.UID, corps.GetName(), "will reinforce GHQ Stack", army.UID,
           army.GetName(), army.StartSubSpace, army.GetStartRegionName()});
  }
  return true;
}

void TAIEngine::HQSplitCorps(TGroup& corps, TGroup& army) {
  if (HQFreeCommand(corps) >= 0 || corps.Count() < 2 || HQHasAgendaOf(corps, {agInterceptMaster})) return;
  TSplitOrder order;
  InitSplitOrder(order);
  order.LineCount = order.LineKeep = 1;
  order.ArtilleryCount = order.ArtilleryKeep = 1;
  order.SupplyCount = order.SupplyKeep = 1;
  order.MoveLeaders = true;
  TGroup* created = corps.Split(order);
  if (!created) return;
  while (HQFreeCommand(corps) < 0 && corps.Count() >= 2 &&
         created->CountCombatUnits(true) < corps.CountCombatUnits(true)) {
    TUnit* unit = corps.PickUnitByHits(true, false);
    if (!unit || !created->AddUnit(unit, 4)) break;
  }
  const auto leaderOfRank = [&](int32_t rank, int32_t least) {
    if (corps.Count() <= 1 || HQFreeCommand(*created) >= 0 || corps.GetLeadersCommandSurplus() < least) return;
    if (TUnit* unit = corps.PickLeaderUnit(rank, true, true, false, 0, true)) created->AddUnit(unit, 4);
  };
  leaderOfRank(2, ldrCommandMaximaRank2);
  leaderOfRank(1, ldrCommandMaximaRank1);
  if (corps.IsAttachedToHQ() && corps.CanUseSpecOrder(HQMarchTogetherOrder))
    corps.SetOrder(HQMarchTogetherOrder, true, true);
  if (created->CanAttachHQ(false)) created->CreateHQStack(&army, false, false);
  HQCopyMoveFrom(*created, corps);
  AILog({"_MHS_ (HQStack create new)", created->UID, created->GetName(), "created from", corps.UID,
         corps.GetName()});
}

bool TAIEngine::PoolToGHQStack(TFaction& faction, TArea& theatre) {
  if (!HQChainActive(theatre)) return true;
  return RunPhase("PoolToGHQStack", "_PGS_", false, [&] {
    std::vector<TGroup*> armies;
    for (TGroup* stack : faction.Groups())
      if (stack && stack->IsHQStack() && HQInTheatre(theatre, *stack) && MaxLockOf(*stack) < HQFreeLock &&
          !stack->IsLocked(true, 0)) {
        stack->SetOrder(HQMarchTogetherOrder, true, true);
        armies.push_back(stack);
      }
    for (TGroup* army : armies) {
      std::vector<TGroup*> attached;
      army->GetChildHQStackListInRadius(army->StartSubSpace, attached, true, 0);
      for (TGroup* child : attached) {
        if (child == army) continue;
        if (child->IsHQStack()) {
          child->DetachFromHQ();
        } else {
          TGroup* merged = child;
          army->AddGroup(merged, true, false);
        }
      }
      AILog({"_PGS_", "Gathered this stack", DescribeForAI(*army)});
    }
    for (TGroup* army : armies) {
      if (army->IsOverCommanded()) continue;
      const TRegion* record = faction.Regions->Fetch(army->StartSubSpace, false);
      if (!record) continue;
      // Merging empties the region's list as it goes: walk a copy, from the last stack to the first.
      const std::vector<TGroup*> present = record->Groups;
      const bool manyRank2 = army->CountLeaderUnits(2, false) > HQMaxRank2InGHQ;
      const bool manyRank1 = army->CountLeaderUnits(1, false) > HQMaxRank1InGHQ;
      for (auto it = present.rbegin(); it != present.rend(); ++it) {
        if (army->IsOverCommanded()) break;
        TGroup* stack = *it;
        if (!stack || stack == army || stack->GetKind() == NavalKind) continue;
        if (MaxLockOf(*stack) > HQFreeLock - 1 || stack->IsLocked(true, 0) || !stack->IsIndependent()) continue;
        if (HQHoldsLeaderOfRank(*stack, HQArmyLeaderRank)) continue;
        if (manyRank2 && HQHoldsLeaderOfRank(*stack, 2)) continue;
        if (manyRank1 && HQHoldsLeaderOfRank(*stack, 1)) continue;
        AILog({"_PGS_", "Adding this stack", DescribeForAI(*stack)});
        TGroup* merged = stack;
        army->AddGroup(merged, true, false);
        AILog({"_PGS_", "GHQ Stack after add:", DescribeForAI(*army)});
      }
    }
    return true;
  });
}

bool TAIEngine::ManageGHQ(TFaction& faction, TArea& theatre, bool firstTheater) {
  if (!HQChainActive(theatre)) return true;
  return RunPhase("ManageGHQ", "_GHQ_", false, [&] {
    // Forming an army changes no list; the walk still takes the stacks present at its start.
    const std::vector<TGroup*> stacks = faction.Groups();
    for (TGroup* stack : stacks) {
      if (!stack || stack->GetKind() != LandKind || !HQInTheatre(theatre, *stack)) continue;
      if (MaxLockOf(*stack) >= HQFreeLock || stack->IsLocked(true, 0)) continue;
      if (stack->IsIndependent() && stack->CanFormGHQ(false) && stack->CreateGHQStack(-1, false))
        AILog({"_GHQ_", stack->UID, stack->GetName(), "has been formed up into an army"});
      if (!stack->IsHQStack() || stack->IsBesieged()) continue;
      stack->RefreshChildStacks();
      int64_t remote = 0;
      const int64_t home = stack->GetPowerWithChildren(0);
      std::vector<TGroup*> candidates;
      for (TGroup* child : stack->ChildStacks) {
        if (!child || child == stack || child->StartSubSpace == stack->StartSubSpace || child->IsLocked(true, 0))
          continue;
        remote += child->GetPower();
        candidates.push_back(child);
      }
      if (remote * 100 <= home * HQIsolationPercent) continue;
      AILog({"_GHQ_", stack->UID, stack->GetName(), "is isolated."});
      TGroup* best = nullptr;
      for (TGroup* candidate : candidates) {
        TRegion* region = candidate->pStartRegion();
        if (!region || (best && candidate->GetPower() <= best->GetPower())) continue;
        if (GetPathCost(*stack, *region, true, false, false) != ImpassableCost) best = candidate;
      }
      if (!best) continue;
      AddMergeAgenda(*stack, *best, agMergeSlave, HQSeekMergeValue, HQMergeLock, -1);
      ChooseMarchModes(*stack, best->StartSubSpace);
      AILog({"_GHQ_ (Isolated GHQ)", stack->UID, stack->GetName(), "will seek", best->UID, best->GetName(),
             best->StartSubSpace, best->GetStartRegionName()});
    }
    if (!firstTheater) return true;
    // Stranded headquarters units, once per faction and turn, over all its stacks: a unit that could command an
    // army but stands where no army can form around it goes looking for a three-star leader.
    std::vector<int32_t> seekers;
    const std::vector<TGroup*> all = faction.Groups();
    for (TGroup* stack : all) {
      if (!stack || stack->GetKind() != LandKind || MaxLockOf(*stack) >= HQFreeLock || stack->IsLocked(true, 0))
        continue;
      if (!stack->HasFamily(FamilyHQ) || stack->IsBesieged()) continue;
      if (stack->IsIndependent() && HQHoldsLeaderOfRank(*stack, HQArmyLeaderRank)) continue;
      if (stack->Count() == 1 && stack->GetUnit(0)->IsHQUnit()) continue;
      if (stack->Count() == 1) {
        AILog({"_GHQ_", stack->UID, stack->GetName(), "in", stack->StartSubSpace, stack->GetStartRegionName(),
               "ready to seek another group"});
        seekers.push_back(stack->UID);
        continue;
      }
      TUnit* unit = HQStrandedUnit(*stack);
      if (!unit) continue;
      TGroup* created = faction.CreateGroup(stack->pStartRegion(), -2, stack->Posture, stack->InStructure != 0,
                                            stack->Entrenchment, LandKind, std::string(GeneratedNameRequest));
      if (!created) continue;
      if (!created->AddUnit(unit, 4)) continue;
      created->UpdateName();
      AILog({"_GHQ_ (Splitting GHQ)", created->UID, created->GetName(), "created in", created->StartSubSpace,
             created->GetStartRegionName()});
      seekers.push_back(created->UID);
    }
    if (seekers.empty()) return true;
    std::vector<int32_t> candidates;
    for (TGroup* stack : faction.Groups()) {
      if (!stack || stack->GetKind() != LandKind || stack->IsLocked(true, 0)) continue;
      const TRegion* region = stack->pStartRegion();
      if (!region || region->LocalRatio <= HQCandidateLeastRatio || stack->IsBesieged()) continue;
      if (!stack->PickLeaderUnit(HQArmyLeaderRank, false, false, true, 0, false)) continue;
      if (stack->HasFamily(FamilyHQ)) continue;
      if (stack->CountCombatUnits(true) + stack->CountSupportUnits(true) < HQCandidateLeastUnits) continue;
      AILog({"_GHQ_ (Finding 3* Candidates)", stack->UID, stack->GetName(), "added, in", stack->StartSubSpace,
             stack->GetStartRegionName()});
      candidates.push_back(stack->UID);
    }
    while (!seekers.empty() && !candidates.empty()) {
      const int32_t seekerUID = seekers.back();
      seekers.pop_back();
      TGroup* seeker = faction.GetGroupByUID(seekerUID, true);
      if (!seeker) continue;
      TGroup* best = nullptr;
      for (int32_t uid : candidates) {
        TGroup* candidate = faction.GetGroupByUID(uid, true);
        if (!candidate || (best && candidate->GetPower() <= best->GetPower())) continue;
        if (CanStratRedeploy(*seeker, candidate->StartSubSpace)) best = candidate;
      }
      if (!best) {
        AILog({"_GHQ_ (GHQ Redeployment", seeker->UID, seeker->GetName(), "failed to redeploy"});
        continue;
      }
      AILog({"_GHQ_ (GHQ Redeployment", seeker->UID, seeker->GetName(), "redeploying to", best->StartSubSpace,
             best->GetStartRegionName()});
      candidates.erase(std::find(candidates.begin(), candidates.end(), best->UID));
      StratRedeployIntoGroup(*seeker, *best);
    }
    return true;
  });
}

bool TAIEngine::ManageHQStacks(TFaction& faction, TArea& theatre) {
  if (!HQChainActive(theatre)) return true;
  return RunPhase("ManageHQStacks", "_MHS_", false, [&] {
    // Reform: corps split off armies around their best two-star leaders, while the faction may command more.
    const std::vector<TGroup*> stacks = faction.Groups();
    for (TGroup* army : stacks) {
      if (!army->IsHQStack() || !HQInTheatre(theatre, *army) || army->IsLocked(true, 0)) continue;
      if (army->CountCombatUnits(true) < HQLeastCombatForCorps || army->GetHQFreeSlots() < 1) continue;
      if (faction.GetFreeCommandSlots(false) < 1) break;
      bool moved = true;
      while (moved && army->CountCombatUnits(true) >= HQLeastCombatForCorps && army->Count() > 1 &&
             army->GetHQFreeSlots() > 0) {
        moved = false;
        TUnit* chosen = HQBestCorpsLeader(*army);
        if (!chosen) break;
        TSubUnit* leader = chosen->GetLeader();
        AILog({"_MHS_ (Reform HQStack)", leader ? leader->UID : -1, leader ? leader->GetName() : chosen->GetName(),
               "will form a stack from", army->UID, army->GetName()});
        TGroup* corps = faction.CreateGroup(army->pStartRegion(), -2, army->Posture, army->InStructure != 0,
                                            army->Entrenchment, LandKind, std::string(GeneratedNameRequest));
        if (!corps) break;
        HQCopyMoveFrom(*corps, *army);
        if (!corps->AddUnit(chosen, 4)) break;
        // The stack just made holds the chosen leader and nothing else: one that still cannot take an attachment
        // would be filled with troops no headquarters commands, so it is left as it is.
        if (!corps->CanAttachHQ(false)) {
          WriteLog({"ManageHQStacks", "Erroneous Logic while forming HQStacks.", corps->UID, corps->GetName()},
                   LogError);
          break;
        }
        corps->CreateHQStack(army, false, false);
        moved = HQFillCorps(*army, *corps);
        AILog({"_MHS_ (Reform HQStack)", DescribeForAI(*corps), "formed"});
      }
    }
    // Balance: large corps give units to the small ones beside them, small ones draw on their army, on independent
    // stacks near by or on another small corps, and a corps still short of command splits. Merges free stacks, so
    // the walk goes by UID, from the last corps to the first.
    std::vector<int32_t> corpsUIDs;
    for (TGroup* stack : faction.Groups())
      if (stack && stack->IsAttachedToHQ() && HQInTheatre(theatre, *stack)) corpsUIDs.push_back(stack->UID);
    for (auto it = corpsUIDs.rbegin(); it != corpsUIDs.rend(); ++it) {
      TGroup* corps = faction.GetGroupByUID(*it, true);
      if (!corps || !corps->IsAttachedToHQ()) continue;
      corps->FindParentHQ(true);
      TGroup* army = corps->GetParentHQ();
      if (corps->IsLocked(true, 0) || !army) continue;
      if (!HQBalanceCorps(faction, *corps, *army)) continue;
      HQSplitCorps(*corps, *army);
    }
    // Flocking: a corps away from its army is called back when the march to it is longer than the army's reach.
    const int32_t days = std::max(1, DaysPerTurn);
    for (TGroup* corps : faction.Groups()) {
      if (!corps->IsAttachedToHQ() || !HQInTheatre(theatre, *corps) || corps->IsLocked(true, 0)) continue;
      corps->FindParentHQ(true);
      TGroup* army = corps->GetParentHQ();
      TRegion* armyRegion = army ? army->pStartRegion() : nullptr;
      const TRegion* corpsRegion = corps->pStartRegion();
      if (!armyRegion || !corpsRegion || army->StartSubSpace == corps->StartSubSpace) continue;
      if (HQHasAgendaOf(*corps, {agResupply, agTransport, agRecover, agBreakSiege})) continue;
      const double ratio = (armyRegion->LocalRatio + corpsRegion->LocalRatio) / 2.0;
      const int32_t limit =
          std::max<int32_t>(days, static_cast<int32_t>(std::nearbyint(ratio * HQFlockPercent / 100.0 * days)));
      const int32_t cost = GetPathCost(*corps, *armyRegion, true, false, false);
      if (cost == ImpassableCost || cost <= limit) continue;
      TAIADesc desc;
      ResetAIADesc(desc);
      desc.OwnerGroupUID = corps->UID;
      desc.Kind = agConcentrate;
      desc.BaseValue = corps->GetPower();
      desc.TargetRegionUID = army->StartSubSpace;
      desc.Fitness = std::min(100, HQDistanceFitness * HQScaledDistance(corps->StartSubSpace, army->StartSubSpace));
      desc.Lock = HQFlockLock;
      desc.StartTurn = HQCurrentTurn(*this);
      desc.EndTurn = desc.StartTurn + HQFlockTurns;
      desc.TargetFactionUID = army->FactionUID;
      const TUnit* target = army->PickUnitForDamage();
      desc.TargetUnitUID = target ? target->UID : -1;
      TAIAgenda* added = AgendasOf(*corps).AddFromDesc(desc);
      AILog({"_MHS_ (Flocking)", added ? added->Describe() : std::string(), "concentrating toward", army->UID,
             army->GetName(), "in region:", army->GetStartRegionName()});
    }
    return true;
  });
}

bool TAIEngine::SynchHQStacks(TFaction& faction, TArea& theatre) {
  if (!HQChainActive(theatre)) return true;
  return RunPhase("SynchHQStacks", "_SHS_", false, [&] {
    const std::vector<TGroup*> stacks = faction.Groups();
    for (TGroup* stack : stacks) {
      if (!stack || !stack->IsHQStack() || !HQInTheatre(theatre, *stack) || !stack->IsMoving()) continue;
      stack->SetOrder(HQMarchTogetherOrder, true, true);
      stack->MarchTogether();
    }
    return true;
  });
}

bool TAIEngine::DeclareNewHQStacks(TFaction& faction, TArea& theatre) {
  if (!HQChainActive(theatre)) return true;
  return RunPhase("DeclareNewHQStacks", "_DNH_", false, [&] {
    TRandomBag bag;
    for (TGroup* stack : faction.Groups()) {
      if (!stack || !stack->IsHQStack() || !HQInTheatre(theatre, *stack) || stack->IsLocked(true, 0)) continue;
      const int32_t slots = stack->GetHQFreeSlots();
      if (slots <= 0) continue;
      const TSubUnit* leader = stack->GetHQLeader();
      bag.Add(stack->UID, false, std::max(leader ? leader->Strategic() : 0, slots));
    }
    TIntList tried;
    while (bag.Count() > 0) {
      const int32_t uid = bag.Pick(true, true);
      TGroup* army = faction.GetGroupByUID(uid, true);
      TRegion* region = army ? army->pStartRegion() : nullptr;
      if (!region) continue;
      const int32_t radius =
          std::min(std::max(HQDeclareLeastRadius, army->GetHQFreeSlots()), army->GetHQRadius(true));
      for (int32_t attempt = 0; attempt < HQAttempts(); ++attempt) {
        TGroup* pick = PickGroup(faction, army, *region, radius, LandKind, HQDeclareMaxLock, {agAllGoals},
                                 HQPickIndependentPower, &tried);
        if (!pick) break;
        tried.Add(pick->UID);
        if (!pick->CanAttachHQ(false) || pick->CountCombatUnits(false) <= 0) continue;
        AILog({"_DNH_", DescribeForAI(*pick), "is attached to GHQ", army->UID, army->GetName()});
        pick->CreateHQStack(army, false, false);
      }
    }
    return true;
  });
}

}  // namespace tolk
