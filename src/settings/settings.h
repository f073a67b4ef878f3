// Program-wide settings read from the option files.
#pragma once
#include <cstdint>

namespace tolk {

extern bool FullDebug;          // "FullDebug": full-debug mode of the logger and the checks
extern int32_t YearFirstTurn;   // "YearFirstTurn": the year of turn 1

}  // namespace tolk
