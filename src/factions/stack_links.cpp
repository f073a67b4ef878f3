// The stack rules that the faction block calls, until the stacks provide them.
#include "factions/stack_links.h"

#include "forces/group.h"
#include "map/region_common.h"
#include "map/faction_links.h"
#include "forces/unit.h"

namespace tolk {

// Each function here hands its call to one method of the stack, unit or region table and returns
// the answer unchanged. The header only names those classes, so the faction code that includes it
// need not know their definitions. Nothing is kept between calls.
void CalcStackCommands(TGroup& group) { group.CalcCommands(); }

void CalcStackPower(TGroup& group) { group.CalcPowerAfterRefresh(); }

bool StackSeenBy(const TGroup& group, TFaction* viewer) { return group.IsSeenBy(viewer, -1); }

// The memo goes in by address, so that findings can serve later calls given the same memo; viewer
// and -1 are passed as in the plain form.
bool StackSeenBy(const TGroup& group, TFaction* viewer, TDetectionMemo& memo) {
  return group.IsSeenBy(viewer, -1, &memo);
}

bool UnitCanBreakCombination(const TUnit& unit) { return unit.CanBreakCombination(); }

bool UnitBreakCombination(TUnit& unit, bool takeAllSurplus, bool updateStack) {
  return unit.BreakCombination(takeAllSurplus, updateStack);
}

void UnitCheckCombiConsistency(TUnit& unit) { unit.CheckCombiConsistency(); }

int32_t UnitAvgCohesion(const TUnit& unit) { return unit.GetAvgCohesion(); }

bool StackMakeDamage(TGroup& group, TDamageOrder& order) { return group.MakeDamage(order); }

bool StackHasUnitOfDomain(const TGroup& stack, int32_t kind, bool skipLeaderOnly) {
  return stack.HasUnitOfDomain(kind, skipLeaderOnly);
}

int32_t StackAvgStrengthPct(const TGroup& group) { return group.GetAvgStrengthPct(true); }

int32_t StackAvgCohesionPct(const TGroup& group) { return group.GetAvgCohesionPct(); }

int32_t StackPower(const TGroup& group) { return group.GetPower(); }

// Without a region table the answer is false, so a region then reads as colonised.
bool RegionIsUncolonized(int32_t regionUID) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons && commons->IsUncolonized(regionUID);
}

}  // namespace tolk
