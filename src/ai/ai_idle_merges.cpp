// The order in which the idle stacks of a theatre merge before they gather.
#include "ai/ai_idle_merges.h"

#include <unordered_map>

namespace tolk {

// A merge takes a stack out of the list and leaves every other stack where it was in the order, so the positions
// first given keep comparing as the positions in the list would: the pair merged next is the one a walk of the
// list from its end meets first, the region of the highest last position among those with two candidates, and its
// two last candidates.
TIdleMergePairs::TIdleMergePairs(const std::vector<int32_t>& regions, const std::vector<char>& mergeable) {
  std::unordered_map<int32_t, size_t> slots;
  for (size_t i = 0; i < regions.size(); ++i) {
    if (!mergeable[i]) continue;
    const auto [found, added] = slots.try_emplace(regions[i], byRegion_.size());
    if (added) byRegion_.emplace_back();
    byRegion_[found->second].push_back(i);
  }
  for (size_t slot = 0; slot < byRegion_.size(); ++slot)
    if (byRegion_[slot].size() >= 2) lasts_.emplace(byRegion_[slot].back(), slot);
}

bool TIdleMergePairs::Next(size_t& into, size_t& taken) {
  if (hasPending_) {
    hasPending_ = false;
    if (byRegion_[pending_].size() >= 2) lasts_.emplace(byRegion_[pending_].back(), pending_);
  }
  if (lasts_.empty()) return false;
  const size_t slot = lasts_.top().second;
  lasts_.pop();
  std::vector<size_t>& candidates = byRegion_[slot];
  into = candidates.back();
  taken = candidates[candidates.size() - 2];
  candidates.erase(candidates.end() - 2);
  pending_ = slot;
  hasPending_ = true;
  return true;
}

void TIdleMergePairs::IntoStopsMerging() {
  if (hasPending_ && !byRegion_[pending_].empty()) byRegion_[pending_].pop_back();
}

}  // namespace tolk
