// The stack rules that the faction block calls, gathered in one place until the stacks provide them.
#pragma once
#include <cstdint>

namespace tolk {

class TFaction;
class TGroup;
class TUnit;
struct TDamageOrder;
struct TDetectionMemo;

// The stack's command points and need, worked out again.
void CalcStackCommands(TGroup& group);
// The stack's power value, worked out again.
void CalcStackPower(TGroup& group);
// True when the viewer's forces see the stack in the weather of its region.
bool StackSeenBy(const TGroup& group, TFaction* viewer);
// As above, keeping the regions' records and standings found in memo (see TDetectionMemo).
bool StackSeenBy(const TGroup& group, TFaction* viewer, TDetectionMemo& memo);

// The stack, unit and region rules the faction's stack operations and work
// lists call. Until they are written a combination cannot be broken, a
// damage order destroys nothing, and each figure reads 0 (no region counts
// as uncolonised).
bool UnitCanBreakCombination(const TUnit& unit);
bool UnitBreakCombination(TUnit& unit, bool takeAllSurplus, bool updateStack);
void UnitCheckCombiConsistency(TUnit& unit);
int32_t UnitAvgCohesion(const TUnit& unit);
bool StackMakeDamage(TGroup& group, TDamageOrder& order);
bool StackHasUnitOfDomain(const TGroup& group, int32_t kind, bool skipLeaderOnly);
int32_t StackAvgStrengthPct(const TGroup& group);
int32_t StackAvgCohesionPct(const TGroup& group);
int32_t StackPower(const TGroup& group);
bool RegionIsUncolonized(int32_t regionUID);

}  // namespace tolk
