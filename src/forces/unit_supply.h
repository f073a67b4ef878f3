// The daily general-supply draw of one sub-unit, shared by the unit's daily consumption and its tests.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace tolk {

class TUnit;

// What a sub-unit of rounded daily need draws from its stock in a stack of
// usage modifier (percent), before random rounding; negative for a sub-unit
// that makes supply.
double DailySupplyDraw(int32_t need, int32_t modifier);

// Takes out of stock what it holds above need; answers that amount, 0 when it holds no more.
inline int32_t TakeAboveNeed(int32_t& stock, int32_t need) {
  if (need >= stock) return 0;
  const int32_t above = stock - need;
  stock = need;
  return above;
}

// The need and the storage of each sub-unit of a unit, kind by kind (Needs[kind][i]). They read the models, the
// faction and the ground the stack stands on, never the stocks: they hold while only stocks move.
struct TUnitSupplyFigures {
  std::array<std::vector<int32_t>, 3> Needs, Stores;
};
void ReadSupplyFigures(const TUnit& unit, TUnitSupplyFigures& figures);
// TUnit::BalanceSupplies, GetSupExcess (kind 0 to 2, with balancing, under the given modifier) and
// GetSupFreeStorage (kind 0 to 2) on figures read from the unit since its sub-units last changed.
void BalanceSuppliesWith(TUnit& unit, const TUnitSupplyFigures& figures);
int32_t SupExcessWith(TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind, int32_t modifier);
int32_t SupFreeStorageWith(TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind);
// TUnit::ConsumeDailySupply on such figures, under the given usage modifier.
bool ConsumeDailySupplyWith(TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind, int32_t modifier);
// The usage modifier (percent) of the stack holding the unit; 100 for a unit in no stack.
int32_t StackSupplyUsageModifier(const TUnit& unit);

// How full (0 to 100) a stack of the given total storage and supplies of a kind is, as TGroup::GetSupplyPercent
// answers; 0 without storage.
int32_t SupplyPercentOf(int32_t storage, int32_t supplies);

}  // namespace tolk
