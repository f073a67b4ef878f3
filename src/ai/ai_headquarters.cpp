// The phases that build the computer opponent's land command chain: stacks pooled into their army headquarters,
// armies formed around three-star leaders, headquarters stacks reformed, kept in step and attached anew.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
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

}  // namespace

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
    TOLK_NOT_BUILT("TAIEngine.ManageGHQ (stranded headquarters units)");
    return true;
  });
}

bool TAIEngine::ManageHQStacks(TFaction& faction, TArea& theatre) {
  if (!HQChainActive(theatre)) return true;
  (void)faction;
  return RunPhase("ManageHQStacks", "_MHS_", false, [&] {
    TOLK_NOT_BUILT("TAIEngine.ManageHQStacks");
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
