// The daily movement step of a hosted turn: every faction's stacks advance one day, the stacks that ceased to exist are removed and the regions they crossed refreshed.
#pragma once
#include <cstdint>
#include <functional>

namespace tolk {

class TGameSim;

// What the turn host lends the step: the redraw of the window and the clock
// of the pause on a seen enemy arrival. Empty members do nothing, and the
// pause then ends at once (the window-less host never waits).
struct TMoveGroupsHost {
  // Redraws the map without a throttle.
  std::function<void()> RefreshDisplay;
  // A millisecond clock that only moves forward.
  std::function<int64_t()> TickMilliseconds;
  // Lets the application handle its pending messages.
  std::function<void()> PumpMessages;
};

// The daily movement step of day (counted from 1) of a turn of daysPerTurn
// days. False after an exception, which the host treats as an aborted turn;
// stacks moved before it stay moved.
bool MoveGroups(TGameSim& game, int32_t day, int32_t daysPerTurn, const TMoveGroupsHost& host = {});

}  // namespace tolk
