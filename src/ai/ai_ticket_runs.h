// A drawn bag of integer tickets held as runs of equal tickets, for the phases that draw stack after stack from a
// bag of many tickets each: a draw and a removal walk the runs, not every ticket.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/random_bag.h"

namespace tolk {

// The tickets a TRandomBag filled by the same adds would hold, in its order, each run of equal tickets kept as its
// value and count. A draw takes the same die as the bag's (a roll over the whole ticket count) and finds the same
// ticket, and a removal takes the same tickets, so that the draws and their order are those of the bag.
class TTicketRuns {
 public:
  // As TRandomBag::Add: the same count of tickets, logged alike when a weight is cut.
  void Add(int32_t value, bool uncapped = false, double occurrences = 1.0) {
    const int32_t n =
        random_bag::TicketCount(occurrences, uncapped, -1, count_, "TRandomBag.Add: Too much occurences:");
    if (n <= 0) return;
    if (runs_.empty() || runs_.back().Value != value) runs_.push_back({value, 0});
    runs_.back().Count += static_cast<size_t>(n);
    count_ += static_cast<size_t>(n);
  }

  int32_t Count() const { return static_cast<int32_t>(count_); }

  // As TRandomBag::Pick.
  int32_t Pick(bool remove = false, bool removeAll = false) {
    const int64_t index = random_bag::DrawIndex(count_);
    if (index < 0) return TRandomBag::Empty;
    size_t before = 0;
    size_t k = 0;
    while (before + runs_[k].Count <= static_cast<size_t>(index)) before += runs_[k++].Count;
    const int32_t picked = runs_[k].Value;
    if (remove) Remove(picked, removeAll);
    return picked;
  }

  // As TRandomBag::Remove: the first ticket equal to value, which lies in the first run of it, or every such ticket.
  void Remove(int32_t value, bool all = false) {
    for (size_t k = 0; k < runs_.size();) {
      if (runs_[k].Value != value) {
        ++k;
        continue;
      }
      const size_t taken = all ? runs_[k].Count : 1;
      count_ -= taken;
      runs_[k].Count -= taken;
      if (runs_[k].Count == 0)
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(k));
      else
        ++k;
      if (!all) return;
    }
  }

  // The tickets in order, as the bag would hold them.
  std::vector<int32_t> Items() const {
    std::vector<int32_t> items;
    items.reserve(count_);
    for (const Run& run : runs_) items.insert(items.end(), run.Count, run.Value);
    return items;
  }

 private:
  struct Run {
    int32_t Value;
    size_t Count;
  };
  std::vector<Run> runs_;
  size_t count_ = 0;
};

}  // namespace tolk
