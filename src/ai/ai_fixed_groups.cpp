// The phases that pin stacks to the ground before any movement is planned: stacks of fixed units and slow units
// become garrisons, capitals keep enough stacks to cover their threat, and the garrison agenda that books a
// stack's power against its region's values.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"

namespace tolk {

namespace {

// Every phase of this family books its garrisons at this lock; a stack at exactly this lock is left alone by the
// static-unit split.
constexpr int32_t GarrisonLock = 1000;
constexpr int32_t GarrisonBaseValue = 100;
constexpr int32_t GarrisonFitness = 100;
// A land garrison's power counts as assigned to its region from this lock on.
constexpr int32_t AssignedPowerLock = 200;
constexpr int32_t StaticUnitRatio = 15;
constexpr int32_t CapitalPowerPercent = 10;

bool RegionHasCityScape(const TAIEngine& engine, int32_t regionUID) {
  const TRegionCmns* commons = engine.GameSim ? engine.GameSim->RegionCmns.get() : nullptr;
  const TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  return common && common->Structures.GetCityScapeStruc();
}

// Whether a stack standing in a capital may be left there as its garrison.
bool CanGarrisonCapital(const TGroup& stack, int32_t wanted) {
  if (stack.GetKind() != LandKind || stack.IsLocked(true, 0)) return false;
  if (stack.IsHQStack() || stack.IsAttachedToHQ()) return false;
  if (stack.IsRaiderStack() || stack.IsScoutStack()) return false;
  if (stack.GetPower() > wanted) return false;
  const int32_t combat = stack.CountCombatUnits(false);
  return stack.CountLeaderUnits(-1, false) < combat && stack.CountSupportUnits(false) < combat;
}

}  // namespace

void TAIEngine::AddGarrisonAgenda(TFaction& /*faction*/, TArea* /*theatre*/, int32_t lock, TRegion* region,
                                  TGroup& stack) {
  if (!region) region = stack.pStartRegion();
  TAIADesc desc;
  ResetAIADesc(desc);
  desc.OwnerGroupUID = stack.UID;
  desc.Kind = agGarrison;
  desc.BaseValue = GarrisonBaseValue;
  desc.TargetRegionUID = region ? region->UID : stack.StartSubSpace;
  desc.Fitness = GarrisonFitness;
  desc.Lock = lock;
  desc.StartTurn = desc.EndTurn = GameSim ? GameSim->CurrentTurn : 0;
  AgendasOf(stack).AddFromDesc(desc);
  if (!region) return;
  // The garrison makes the region less wanted by the later phases, but never by more than the power it brings.
  const int64_t power = stack.GetPower();
  const int64_t old = region->AISelfVal;
  const int64_t lowered = old * 100 / (desc.Fitness + 50);
  region->AISelfVal = static_cast<int32_t>(std::clamp(lowered, old - power, old + power));
  if (stack.GetKind() == LandKind && lock >= AssignedPowerLock)
    region->AssignedPower = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, region->AssignedPower + power));
  region->AINeed = static_cast<int32_t>(std::max<int64_t>(0, region->AINeed - power));
}

bool TAIEngine::LockFixedGroups(TFaction& faction) {
  return RunPhase("LockFixedGroups", "_LFG_", false, [&] {
    // The stacks made here are garrisons already: only those present at the start are examined.
    const int32_t count = faction.GroupCount();
    for (int32_t i = 0; i < count; ++i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack) continue;
      NameStackInContext(*stack);
      if (stack->IsLocked(true, 0) && stack->IsMoving()) stack->CancelMove(false);
      if (!stack->IsLocked(false, 0)) continue;
      if (stack->AreAllUnitsLocked()) {
        AgendasOf(*stack).Clear();
        AddGarrisonAgenda(faction, nullptr, GarrisonLock, nullptr, *stack);
        AILog({"_LFG_", DescribeForAI(*stack), "is fixed (garrisoning)"});
        continue;
      }
      // The fixed units leave in a stack of their own so that the free ones stay available; the last unit
      // always stays.
      TGroup* fixed = nullptr;
      for (int32_t u = stack->Count() - 1; u >= 0 && stack->Count() > 1; --u) {
        TUnit* unit = stack->GetUnit(u);
        if (!unit || !unit->IsLocked()) continue;
        if (!fixed) {
          fixed = faction.CreateGroup(stack->pStartRegion(), -2, stack->Posture, stack->InStructure != 0,
                                      stack->Entrenchment, stack->GetKind(), std::string(GeneratedNameRequest));
          if (!fixed) break;
        }
        fixed->AddUnit(unit, 4);
        if (RegionHasCityScape(*this, fixed->StartSubSpace)) fixed->SetInStructure(1);
      }
      if (!fixed) continue;
      fixed->UpdateName();
      AddGarrisonAgenda(faction, nullptr, GarrisonLock, nullptr, *fixed);
      AILog({"_LFG_", DescribeForAI(*fixed), "created in region and fixed (garrisoning)"});
    }
    return true;
  });
}

bool TAIEngine::SplitStaticUnits(TFaction& faction) {
  return RunPhase("SplitStaticUnits", "_SSU_", false, [&] {
    const int32_t count = faction.GroupCount();
    for (int32_t i = 0; i < count; ++i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack || stack->GetKind() != LandKind || MaxLockOf(*stack) == GarrisonLock) continue;
      if (stack->GetMoveRatio() > StaticUnitRatio && !stack->IsLocked(false, 0)) continue;
      NameStackInContext(*stack);
      if (stack->IsBesieged()) {
        AILog({"_SSU_", DescribeForAI(*stack), "qualify as static but is besieged, eval skipped."});
        continue;
      }
      if (stack->AreAllUnitsLocked()) {
        AgendasOf(*stack).Clear();
        AddGarrisonAgenda(faction, nullptr, GarrisonLock, nullptr, *stack);
        AILog({"_SSU_", DescribeForAI(*stack), "is made entiredly of fixed units (garrisoning)"});
        continue;
      }
      TGroup* slow = stack->SplitSlowUnits(StaticUnitRatio, true);
      if (!slow) continue;
      AddGarrisonAgenda(faction, nullptr, GarrisonLock, nullptr, *slow);
      AILog({"_SSU_", DescribeForAI(*slow), "created in region and locked (garrisoning)"});
    }
    return true;
  });
}

bool TAIEngine::DefendCapitalRegion(TFaction& faction, TArea& theatre) {
  // Without land power of its own in the theatre the faction has nothing to leave behind.
  if (theatre.OwnLandCoreValue == 0) return true;
  return RunPhase("DefendCapitalRegion", "_DCR_", false, [&] {
    for (int32_t r = 0; r < theatre.Count(); ++r) {
      const int32_t uid = theatre.Get(r);
      if (!faction.IsCapitalRegion(uid)) continue;
      TRegion* region = faction.Regions->Fetch(uid, true);
      if (!region || region->Besieged) continue;
      const double share = theatre.OwnPowLand * CapitalPowerPercent / 100.0 / theatre.LandCoreRatio;
      int64_t wanted = static_cast<int64_t>(std::nearbyint(share)) + region->AIThreat - region->AssignedPower;
      if (wanted <= 0) continue;
      const std::vector<TGroup*> present = region->Groups;
      for (TGroup* stack : present) {
        if (!stack) continue;
        NameStackInContext(*stack);
        if (!CanGarrisonCapital(*stack, static_cast<int32_t>(std::min<int64_t>(wanted, INT32_MAX)))) continue;
        AddGarrisonAgenda(faction, &theatre, GarrisonLock, nullptr, *stack);
        AILog({"_DCR_", DescribeForAI(*stack), "will garrison capital"});
        wanted -= stack->GetPower();
      }
    }
    return true;
  });
}

}  // namespace tolk
