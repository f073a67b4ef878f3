// The daily movement of a faction's stacks: which stacks move on a day of the turn, in which order, and what follows an arrival.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tolk {

class TGroup;

// What one day of movement leaves for the turn host.
struct TDailyMoveResult {
  // Stacks that may have ceased to exist, in the order they were found; the
  // host kills those left empty (only-if-empty), from the last to the first.
  std::vector<TGroup*> Removals;
  // Two regions per completed leg, the region left then the region entered;
  // the host refreshes each (update flag 16), duplicates included.
  std::vector<int32_t> RefreshRegions;
};

// Runs the stack procedure of the day on the faction's stacks, from the last
// to the first. day counts from 1. Stacks are neither freed nor removed here.
void MoveFactionStacksOneDay(const std::vector<TGroup*>& stacks, int32_t day, int32_t daysPerTurn,
                             TDailyMoveResult& result);

}  // namespace tolk
