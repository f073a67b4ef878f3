// The regions of one listing (those within some steps of a region), asked whether they hold a region in one step,
// and the listings of several radii around one region taken from one listing of the widest.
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
  void Mark(const TIntList& regions) { Mark(regions, static_cast<size_t>(regions.Count())); }
  // The regions held from now on: the first count of the list (all of it when it holds fewer), and no other.
  void Mark(const TIntList& regions, size_t count) {
    if (++stamp_ == 0) {
      // After four billion listings the marks start again from a cleared table.
      std::fill(marks_.begin(), marks_.end(), 0);
      stamp_ = 1;
    }
    outside_.clear();
    const size_t marked = std::min(count, static_cast<size_t>(regions.Count()));
    const auto end = regions.begin() + static_cast<std::ptrdiff_t>(marked);
    for (auto it = regions.begin(); it != end; ++it) {
      const int32_t uid = *it;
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

// One listing of the regions around a region out to some radius, ring by ring (as the region table's rings give
// it), answering how many of its first regions lie within a smaller radius: the regions a listing of that radius
// holds, in its order.
struct TRegionRings {
  TIntList Regions;
  std::vector<int32_t> Ends;  // the count of regions listed once each ring is added

  size_t Within(int32_t radius) const {
    if (Regions.Count() == 0) return 0;
    if (radius <= 0) return 1;  // the region listed around
    // A listing stops early once a ring adds no region: a wider radius holds all of it.
    if (static_cast<size_t>(radius) <= Ends.size()) return static_cast<size_t>(Ends[static_cast<size_t>(radius) - 1]);
    return static_cast<size_t>(Regions.Count());
  }
};

}  // namespace tolk
