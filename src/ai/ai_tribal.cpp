// The behaviour of a tribal faction out of the game: it answers its diplomacy, and each of its stacks stands,
// fights, assaults breached defences or raids a loyal neighbouring region, driven by the tribe's loyalty there.
#include <cstdint>
#include <exception>
#include <string>

#include "ai/ai_engine.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "game/map_anchors.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t TribalBreachedSiegeState = 3;
constexpr int32_t TribalAnyKind = -1;

std::string TribalRegionName(const TRegionCmns& commons, int32_t regionUID) {
  const TRegionCmn* common = commons.Get(regionUID);
  return common ? common->Name : std::string();
}

int32_t TribalLoyaltyIn(TFaction& faction, int32_t regionUID) {
  const TRegion* record = faction.Regions ? faction.Regions->Fetch(regionUID, false) : nullptr;
  return record ? record->GetLoyalty() : 0;
}

}  // namespace

void TAIEngine::TribalStackBehavior(TFaction& faction, TGroup& stack) {
  TRegionCmns& commons = *GameSim->RegionCmns;
  const int32_t here = stack.StartSubSpace;
  const int32_t loyalty = TribalLoyaltyIn(faction, here);
  if (Dice(100) >= loyalty) return;

  if (commons.GetEnemyPower(&faction, here, false, false, TribalAnyKind) > 0) {
    stack.SetPosture(Dice(100) <= loyalty / 10.0 ? psOffensive : psDefensive);
    if (stack.CanUseSpecOrder(soAssault) && commons.GetSiegeState(here) == TribalBreachedSiegeState &&
        Dice(100) <= stack.GetPower()) {
      stack.SetOrder(soAssault, true, false);
      stack.SetPosture(psOffensive);
    }
    return;
  }

  stack.SetPosture(psDefensive);
  TIntList neighbours;
  if (RegionDefs) RegionDefs->GetAdjLandRegionsList(here, neighbours, false);
  TRandomBag bag;
  const int32_t power = stack.GetPower();
  for (int32_t i = 0; i < neighbours.Count(); ++i) {
    const int32_t region = neighbours.Get(i);
    const int32_t weight = TribalLoyaltyIn(faction, region);
    if (weight == 0) continue;
    // 64 bits: the powers of large armies added to a die must not wrap.
    const int64_t enemy = static_cast<int64_t>(commons.GetEnemyPower(&faction, region, false, false, TribalAnyKind)) +
                          Dice(100);
    const int64_t allied = static_cast<int64_t>(commons.GetAlliedPower(&faction, region, TribalAnyKind)) + power +
                           Dice(100);
    if (enemy <= allied) bag.Add(region, false, weight);
  }
  if (bag.Count() == 0) return;
  const int32_t target = bag.Pick();
  stack.SetPosture(psOffensive);
  stack.PositionEditable = 1;
  stack.SetEndSubSpace(target);
  stack.PositionEditable = 0;
  int32_t x = -1, y = -1;
  GetCoo(&faction, here, stack.GetKind(), x, y);
  stack.StartX = x;
  stack.StartY = y;
  x = -1;
  y = -1;
  GetCoo(&faction, target, stack.GetKind(), x, y);
  stack.EndX = x;
  stack.EndY = y;
  // The target is a neighbour: the one step is the whole path the movement follows.
  stack.Path.Clear();
  stack.Path.Add(here);
  stack.Path.Add(target);
  AILog({"_CTB_ CalcTribalBehavior", stack.UID, stack.GetName(), "in", here, TribalRegionName(commons, here),
         "is moving toward", target, TribalRegionName(commons, target)});
}

bool TAIEngine::CalcTribalBehavior(TFaction& faction) {
  const bool result = RunPhase("CalcTribalBehavior", "_CTB_", false, [&] {
    HandleAdvancedDiplomacy(faction);
    if (!GameSim || !GameSim->RegionCmns) return true;
    // The stacks present when the tribe starts; none is made or removed below.
    const int32_t count = faction.GroupCount();
    for (int32_t i = 0; i < count; ++i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack || stack->IsLocked(false, 0)) continue;
      NameStackInContext(*stack);
      TribalStackBehavior(faction, *stack);
    }
    return true;
  });
  // The game is read again from its host file after the computer opponent's pass: what the tribe decided reaches
  // it only through its orders file, as every computer-played faction's decisions do.
  if (rulNoOrderFileForAI && !aiFlushOnCalc) return result;
  try {
    WriteOrdersFile(faction);
  } catch (const std::exception& e) {
    WriteLog({"TAIEngine.CalcTribalBehavior", "Exception caught:", e.what()}, LogError);
    return false;
  }
  return result;
}

}  // namespace tolk
