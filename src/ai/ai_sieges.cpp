// Sieges from both sides: a stack shut in a besieged structure breaks out, is relieved or waits for help, and a
// region where the faction faces an enemy structure gets a stack to assault it, or at least to cover the siege.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "core/dates.h"
#include "core/int_lists.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/weather.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t SiegesCommittedLock = 200;  // a break-out and a single relief
constexpr int32_t SiegesBreakOutMinFitness = 50;
constexpr int32_t SiegesWaitLock = 50;
constexpr int32_t SiegesWaitFitness = 100;
constexpr int32_t SiegesMaxPickLock = 200;     // a stack locked this high is committed elsewhere
constexpr int32_t SiegesReliefForceLock = 100;
constexpr int32_t SiegesReliefForceValue = 500;
constexpr int32_t SiegesAssaultLock = 200;
constexpr int32_t SiegesAssaultFitness = 100;
constexpr int32_t SiegesBreachedState = 3;
constexpr int32_t SiegesFromDistance = -1;     // AddRegionAgenda's fitness from the distance

int32_t SiegesTurn(const TAIEngine& engine) { return engine.GameSim ? engine.GameSim->CurrentTurn : 0; }

int32_t SiegesBaseValue(const TRegion& region) { return std::min(TAIEngine::SiegeMaxBaseValue, region.AISelfVal); }

// The stack's power booked against the region: assigned there and no longer needed; the need never goes below 0.
void SiegesBook(TRegion& region, const TGroup& stack) {
  const int64_t power = stack.GetPower();
  region.AssignedPower = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, region.AssignedPower + power));
  region.AINeed = static_cast<int32_t>(std::max<int64_t>(0, region.AINeed - power));
}

// An agenda on the region for this turn only.
TAIADesc SiegesDesc(const TAIEngine& engine, const TGroup& stack, const TRegion& region, int32_t kind, int32_t lock,
                    int32_t fitness) {
  TAIADesc desc;
  ResetAIADesc(desc);
  desc.OwnerGroupUID = stack.UID;
  desc.Kind = kind;
  desc.BaseValue = SiegesBaseValue(region);
  desc.TargetRegionUID = region.UID;
  desc.Lock = lock;
  desc.Fitness = fitness;
  desc.StartTurn = desc.EndTurn = SiegesTurn(engine);
  return desc;
}

// Whether the power reaches the percent of the threat; in 64 bits, so that a large army never wraps.
bool SiegesReaches(int64_t power, int64_t threat, int32_t percent) { return power * 100 >= threat * percent; }

bool SiegesFreeLandStack(const TGroup& stack) {
  return stack.GetKind() == LandKind && !stack.IsLocked(true, 0);
}

}  // namespace

bool TAIEngine::CheckBesiegedGroups(TFaction& faction, TArea& theatre) {
  // Without land power of its own in the theatre the faction has nobody shut in there.
  if (theatre.OwnLandCoreValue == 0) return true;
  return RunPhase("CheckBesiegedGroups", "_CBG_", false, [&] {
    if (!GameSim || !GameSim->RegionCmns) return true;
    TRegionCmns& commons = *GameSim->RegionCmns;
    // No stack is made or removed below: the stacks present at the start are all there are.
    const int32_t count = faction.GroupCount();
    for (int32_t i = 0; i < count; ++i) {
      TGroup* besieged = faction.GetGroup(i);
      if (!besieged || !theatre.InAIRegions(besieged->StartSubSpace)) continue;
      TGroup& b = *besieged;
      NameStackInContext(b);
      if (!SiegesFreeLandStack(b)) continue;
      if (MaxLockOf(b) >= SiegesMaxPickLock || b.IsLeadersOnly()) continue;
      // Only a stack shut in its own besieged walls: a stack besieging an enemy city also stands beside enemies
      // and a city, and would otherwise be told to wait for help there and book its power as that city's garrison.
      if (!b.IsBesieged()) continue;
      const int32_t here = b.StartSubSpace;
      if (!commons.PickEnemyGroup(faction.UID, here, b.GetKind())) continue;
      if (!commons.HasCityScapeStruc(here)) continue;
      TRegion* record = faction.Regions->Fetch(here, true);
      if (!record || record->AIThreat == 0) continue;
      TRegion& region = *record;
      const int64_t threat = region.AIThreat;

      // 1. How far the stack outmatches the threat; shut in without supply behind breached walls (or no walls at
      // all) it has nothing to lose by going out, which doubles the ratio.
      const int32_t value = commons.GetRegionAIValue(&faction, here, false);
      // In 64 bits: a large stack against a threat of 1 must not wrap when doubled.
      int64_t ratio = static_cast<int64_t>(std::nearbyint(static_cast<double>(b.GetPower()) / threat * 100.0));
      const TStructure* main = commons.GetOwnerMainStruc(here);
      if (main && !main->IsCity() && !main->IsFort()) main = nullptr;
      if (b.GetSupplyState() != 0 && (!main || main->IsBreached())) ratio *= 2;

      // 2. Strong enough: out alone.
      if (ratio >= BreakOutRatio) {
        const int32_t fitness =
            std::max(SiegesBreakOutMinFitness, GetOperationFitness(faction, theatre, region, OperationAttack, b, 0));
        AgendasOf(b).AddFromDesc(SiegesDesc(*this, b, region, agBreakSiege, SiegesCommittedLock, fitness));
        b.SetInStructure(0);
        SiegesBook(region, b);
        AILog({"_CBG_", DescribeForAI(b), "Will break siege alone"});
        continue;
      }

      // 3. Look for relief: one stack that raises the siege with the garrison, else a force of several.
      int32_t allowed = value;
      int64_t relieverPower = 0;
      std::vector<int32_t> relievers;  // stack UIDs, in the order picked
      TGroup* single = nullptr;
      TIntList exclusion;
      exclusion.Add(b.UID);
      const int32_t radius = std::clamp(value, ReliefRadiusMin, ReliefRadiusMax) * ReliefRadiusSteps;
      while (TGroup* pick = PickGroup(faction, nullptr, region, radius, LandKind, ReliefPickMaxLock, {},
                                      ReliefPickCriteria, &exclusion)) {
        exclusion.Add(pick->UID);
        if (MaxLockOf(*pick) > ReliefPassOverLock) continue;
        const int64_t pickPower = pick->GetPower();
        const int64_t together = static_cast<int64_t>(b.GetPower()) + pickPower;
        if (SiegesReaches(together, threat, BreakOutRatio) && together * 100 <= threat * ReliefMaxRatio &&
            pickPower >= region.AIOppPower) {
          single = pick;
          break;
        }
        if (allowed > 0 && pickPower * ReliefJoinDivisor >= threat) {
          --allowed;
          relievers.push_back(pick->UID);
          relieverPower += pickPower;
        }
      }

      if (single) {
        // 4. The single relief attacks the besiegers.
        NameStackInContext(*single);
        const int32_t fitness = std::max(
            SiegesBreakOutMinFitness, GetOperationFitness(faction, theatre, region, OperationAttack, *single, 0));
        AgendasOf(*single).AddFromDesc(SiegesDesc(*this, *single, region, agAttack, SiegesCommittedLock, fitness));
        AILog({"_CBG_", DescribeForAI(*single), "Sent as relief in region", region.UID, region.GetName()});
      } else {
        // 5. A relief force goes only when it is strong enough, or when the capital itself is shut in.
        int32_t coeff = 0;
        const TRegion* capital = faction.FindCapitalRegion(coeff, false, false);
        const bool isCapital = capital && capital->UID == here;
        auto worthSending = [&] { return SiegesReaches(relieverPower, threat, BreakOutRatio) || isCapital; };
        if (worthSending()) {
          // A reliever that would starve on the way before arriving is left out.
          const double days = std::max(1, DaysPerTurn);
          std::vector<TGroup*> kept;
          for (int32_t uid : relievers) {
            TGroup* reliever = faction.GetGroupByUID(uid, true);
            if (!reliever) continue;
            NameStackInContext(*reliever);
            const double travel = GetPathCost(*reliever, region, true, false, false) / days;
            if (travel > std::max(reliever->GetSupplyDaysLeft(0), static_cast<double>(ReliefMinSupplyDays))) {
              relieverPower -= reliever->GetPower();
              continue;
            }
            kept.push_back(reliever);
          }
          if (worthSending())
            for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
              NameStackInContext(**it);
              AddRegionAgenda(**it, here, agAttack, SiegesReliefForceValue, SiegesReliefForceLock,
                              SiegesFromDistance);
            }
        }
      }

      // 6. The garrison holds on until help comes.
      NameStackInContext(b);
      AgendasOf(b).AddFromDesc(SiegesDesc(*this, b, region, agWaitForHelp, SiegesWaitLock, SiegesWaitFitness));
      SiegesBook(region, b);
      AILog({"_CBG_", DescribeForAI(b), "Will wait for help"});
    }
    return true;
  });
}

bool TAIEngine::CheckBesieging(TFaction& faction, TArea& theatre) {
  if (!AIFullLib || theatre.OwnLandCoreValue == 0 || AtPeace) return true;
  return RunPhase("CheckBesieging", "_CBE_", false, [&] {
    if (!GameSim || !GameSim->RegionCmns) return true;
    TRegionCmns& commons = *GameSim->RegionCmns;
    const TWeather* weather = GameSim->Weather.get();
    // A split below appends a stack to its region's list but never a region record: the records present at the
    // start are all there are.
    const int32_t records = faction.Regions->Count();
    for (int32_t r = 0; r < records; ++r) {
      TRegion* record = faction.Regions->Get(r);
      if (!record || !theatre.InAIRegions(record->UID)) continue;
      TRegion& region = *record;
      if (region.Groups.empty() || region.PickValue == 0 || region.AIOppPower == 0) continue;
      if (!commons.HasEnemyStruc(faction.UID, region.UID, false)) continue;

      // 1. The assault need: the enemy there, more for every level of a fort still standing, and never less than
      // the threat.
      const int64_t e = static_cast<int64_t>(std::nearbyint(region.AIOppPower * 100.0 / 100.0));
      const int32_t fort =
          commons.GetSiegeState(region.UID) == SiegesBreachedState ? 0 : commons.GetEnemyFortLevel(faction.UID, region.UID);
      const int64_t need = std::max<int64_t>(
          static_cast<int64_t>(std::nearbyint(
              static_cast<double>(AssaultOppShare + AssaultBase + AssaultFortShare * static_cast<int64_t>(fort)) * e /
              100.0)),
          region.AIThreat);

      // 2. Walls that still stand are not stormed in harsh weather.
      if (rulBreachForAssault > 0 && fort >= rulBreachForAssault && weather &&
          weather->GetRegionHarshness(region.UID) > 0)
        continue;

      const std::vector<TGroup*> present = region.Groups;
      auto withinNeed = [&](const TGroup& stack) {
        const int64_t power = stack.GetPower();
        return power >= need && power * 100 <= need * AssaultMaxRatio;
      };

      auto canStormAlone = [&](const TGroup& stack) {
        return SiegesFreeLandStack(stack) && stack.CountCombatUnits(false) > 0 &&
               stack.CanPillageRegion(region.UID) && withinNeed(stack);
      };

      // 3. A stack of the right size storms the place alone.
      TGroup* chosen = nullptr;
      for (TGroup* stack : present) {
        if (!stack) continue;
        NameStackInContext(*stack);
        if (!canStormAlone(*stack)) continue;
        chosen = stack;
        break;
      }
      if (chosen) {
        AILog({"_CBE_ Check Besieging, stand-alone assault step (1)."});
        GiveAssaultAgenda(region, *chosen, true);
        continue;
      }

      // 4. A larger stack detaches an assault force of the size needed.
      for (TGroup* stack : present) {
        if (!stack) continue;
        NameStackInContext(*stack);
        if (!stack->IsIndependent() || !SiegesFreeLandStack(*stack) || !stack->CanPillageRegion(region.UID) ||
            stack->CountCombatUnits(false) < ldrCommandMaximaRank1 || stack->GetPower() < need)
          continue;
        TSplitOrder order;
        InitSplitOrder(order);
        order.LineCount = 2;
        order.LineKeep = 1;
        order.ArtilleryCount = 2 * fort + 2;
        order.ArtilleryKeep = 0;
        order.SupplyCount = 1;
        order.SupplyKeep = 1;
        order.LeaderMode = false;
        // Only the first stack fit to detach is split; when it yields nothing the siege is covered instead.
        TGroup* detached = stack->Split(order);
        if (!detached) break;
        while (stack->Count() > 1 && stack->CountCombatUnits(false) > 0 && detached->GetPower() < need) {
          TUnit* unit = stack->PickUnitByHits(true, true);
          if (!unit || !detached->AddUnit(unit, 4)) break;
        }
        // A detachment without a commander worth the name would storm the walls at a command penalty; the source
        // lends it one only when it can spare him without falling under a penalty of its own.
        if (detached->GetCmdPenalty() > 0 && stack->GetCmdPenalty() == 0 && stack->Count() > 1)
          if (TUnit* leader = stack->PickLeaderUnitByCommand(ldrCommandMaximaRank1, true, false, false, LandKind, true))
            detached->AddUnit(leader, 4);
        detached->UpdateName();
        AILog({"Check Besieging, Detach for assault step (2)."});
        GiveAssaultAgenda(region, *detached, true);
        chosen = detached;
        break;
      }
      if (chosen) continue;

      // A second look for a stand-alone assault among the stacks locked at most 50. Any stack it could find would
      // have been taken by step 3, so it never acts; it is kept as it stands.
      for (TGroup* stack : present) {
        if (!stack) continue;
        NameStackInContext(*stack);
        if (MaxLockOf(*stack) > ReliefPassOverLock || !canStormAlone(*stack)) continue;
        chosen = stack;
        break;
      }
      if (chosen) {
        AILog({"_CBE_ Check Besieging, stand-alone assault step (1)."});
        GiveAssaultAgenda(region, *chosen, true);
        continue;
      }

      // 5. At least cover the siege.
      for (TGroup* stack : present) {
        if (!stack) continue;
        NameStackInContext(*stack);
        if (!SiegesFreeLandStack(*stack) || MaxLockOf(*stack) > ReliefPassOverLock ||
            !stack->CanPillageRegion(region.UID) || stack->CountCombatUnits(false) < ldrCommandMaximaRank1 ||
            stack->GetPower() < e)
          continue;
        AILog({"Check Besieging, Cover siege step (3)."});
        GiveAssaultAgenda(region, *stack, false);
        break;
      }
    }
    return true;
  });
}

void TAIEngine::GiveAssaultAgenda(TRegion& region, TGroup& stack, bool withAttackOrder) {
  TAIADesc desc = SiegesDesc(*this, stack, region, agAttack, SiegesAssaultLock, SiegesAssaultFitness);
  if (withAttackOrder && stack.IsActivated()) {
    desc.Posture = psOffensive;
    desc.Order1 = soAssault;
  }
  AgendasOf(stack).AddFromDesc(desc);
  AILog({"_CBE_ Cover/Besiege/Assault:", stack.UID, stack.GetName(), "in", region.UID, region.GetName(), "PickVal:",
         region.PickValue, "SelfVal", region.AISelfVal, "Opp Power:", region.AIOppPower});
  region.PickValue = 0;
}

}  // namespace tolk
