// The rout rule of a stack whose combat units are disrupted in battle, apart from the stack so that it can be tested.
#pragma once
#include <cstdint>
#include <string>

namespace tolk {

// Whether a stack holds: combatUnits of its units take part, disruptedUnits
// of them are disrupted, rating is its commander's offensive or defensive
// rating (0 without one). Draws one ten-sided die when the share of
// disrupted units is neither small enough to hold nor large enough to rout
// at once, and logs a rout on the battle channel.
bool StackHoldsAgainstRout(int32_t combatUnits, int32_t disruptedUnits, int32_t rating, int32_t stackUID,
                           const std::string& stackName);

}  // namespace tolk
