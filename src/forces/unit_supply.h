// The daily general-supply draw of one sub-unit, shared by the unit's daily consumption and its tests.
#pragma once
#include <cstdint>

namespace tolk {

// What a sub-unit of rounded daily need draws from its stock in a stack of
// usage modifier (percent), before random rounding; negative for a sub-unit
// that makes supply.
double DailySupplyDraw(int32_t need, int32_t modifier);

}  // namespace tolk
