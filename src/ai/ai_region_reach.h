// The regions of one listing (those within some steps of a region), asked whether they hold a region in one step,
// the listings of several radii around one region taken from one listing of the widest, and the listings of one
// radius kept for every region asked.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/int_lists.h"
#include "map/region_table.h"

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

// The regions within some steps of each region asked, listed once and kept. A listing follows the map's links alone,
// which are read with the map and never change after it, so that a listing made for one faction's pass serves the
// passes of every other faction of the turn. Another map, or another number of steps, starts the listings afresh.
class TRegionListings {
 public:
  // The regions a listing of the table gives within the steps of the region, in its order.
  const TIntList& Around(const TRegionDefs& defs, int32_t uid, int32_t steps) {
    if (&defs != defs_ || steps != steps_ || lists_.size() != static_cast<size_t>(std::max(defs.Count(), 0))) {
      Clear();
      defs_ = &defs;
      steps_ = steps;
      lists_.resize(static_cast<size_t>(std::max(defs.Count(), 0)));
      listed_.assign(lists_.size(), 0);
    }
    // A UID past the table is listed afresh each time: nothing is kept for it.
    if (uid < 0 || static_cast<size_t>(uid) >= lists_.size()) {
      defs.GetRegionsList(uid, outside_, steps, true, nullptr);
      return outside_;
    }
    TIntList& list = lists_[static_cast<size_t>(uid)];
    if (!listed_[static_cast<size_t>(uid)]) {
      defs.GetRegionsList(uid, list, steps, true, nullptr);
      listed_[static_cast<size_t>(uid)] = 1;
    }
    return list;
  }
  void Clear() {
    defs_ = nullptr;
    steps_ = -1;
    lists_.clear();
    listed_.clear();
  }

 private:
  const TRegionDefs* defs_ = nullptr;
  int32_t steps_ = -1;
  std::vector<TIntList> lists_;
  std::vector<char> listed_;
  TIntList outside_;
};

}  // namespace tolk
