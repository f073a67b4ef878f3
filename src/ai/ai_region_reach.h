// The regions of one listing (those within some steps of a region), asked whether they hold a region in one step.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/int_lists.h"

namespace tolk {

// A mark per region UID, each listing marking with a number of its own, so that nothing is cleared or freed from
// one listing to the next. A UID below zero (the region of a stack standing nowhere) is kept apart.
class TRegionReach {
 public:
  // The regions held from now on: those of the list, and no other.
  void Mark(const TIntList& regions) {
    if (++stamp_ == 0) {
      // After four billion listings the marks start again from a cleared table.
      std::fill(marks_.begin(), marks_.end(), 0);
      stamp_ = 1;
    }
    outside_.clear();
    for (const int32_t uid : regions) {
      if (uid < 0) {
        outside_.push_back(uid);
        continue;
      }
      if (static_cast<size_t>(uid) >= marks_.size()) marks_.resize(static_cast<size_t>(uid) + 1, 0);
      marks_[static_cast<size_t>(uid)] = stamp_;
    }
  }
  bool Contains(int32_t uid) const {
    if (uid < 0) return std::find(outside_.begin(), outside_.end(), uid) != outside_.end();
    return static_cast<size_t>(uid) < marks_.size() && marks_[static_cast<size_t>(uid)] == stamp_;
  }

 private:
  std::vector<uint32_t> marks_;
  uint32_t stamp_ = 0;
  std::vector<int32_t> outside_;
};

}  // namespace tolk
