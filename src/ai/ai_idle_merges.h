// The order in which the idle stacks of a theatre merge before they gather: pair after pair, the stack listed last
// among those that share their region with another that can merge takes the one listed before it in that region.
#pragma once
#include <cstddef>
#include <cstdint>
#include <queue>
#include <utility>
#include <vector>

namespace tolk {

class TIdleMergePairs {
 public:
  // regions[i] is the region of the list's i-th stack, mergeable[i] whether it can merge (both of one size).
  TIdleMergePairs(const std::vector<int32_t>& regions, const std::vector<char>& mergeable);
  // The next pair, as positions in the list first given: the stack that takes and the stack taken, which leaves the
  // list. False once no two stacks that can merge share a region.
  bool Next(size_t& into, size_t& taken);
  // The stack that took the last pair can no longer merge: it leaves its region's candidates.
  void IntoStopsMerging();

 private:
  // Per region met, the positions of its stacks that can merge, in list order.
  std::vector<std::vector<size_t>> byRegion_;
  // The last position of each region holding two or more such stacks, with the region's slot; the region that took
  // the last pair is put back by the next call, once the taker is known to merge on or not.
  std::priority_queue<std::pair<size_t, size_t>> lasts_;
  size_t pending_ = 0;
  bool hasPending_ = false;
};

}  // namespace tolk
