// A drawn bag of integer tickets held as runs of equal tickets, for the phases that draw stack after stack from a
// bag of many tickets each: a draw and a removal find their run in a tree of the runs' counts, not by walking the
// tickets or the runs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/random_bag.h"

namespace tolk {

// The tickets a TRandomBag filled by the same adds would hold, in its order, each run of equal tickets kept as its
// value and count. A draw takes the same die as the bag's (a roll over the whole ticket count) and finds the same
// ticket, and a removal takes the same tickets, so that the draws and their order are those of the bag. The counts
// are summed in a tree (the running totals of ranges of runs), so that a draw finds its run and a removal takes its
// tickets in steps of the logarithm of the runs, not in a walk over them: a phase draws each of its stacks in turn
// from a bag that holds them all. A run emptied stays in place with no ticket: it holds none of the order.
class TTicketRuns {
 public:
  // As TRandomBag::Add: the same count of tickets, logged alike when a weight is cut.
  void Add(int32_t value, bool uncapped = false, double occurrences = 1.0) {
    const int32_t n =
        random_bag::TicketCount(occurrences, uncapped, -1, count_, "TRandomBag.Add: Too much occurences:");
    if (n <= 0) return;
    // A run emptied is never filled again, so that the first run of a value holding tickets is found by moving on.
    if (runs_.empty() || runs_.back().Value != value || runs_.back().Count == 0) {
      byValue_[value].Runs.push_back(runs_.size());
      runs_.push_back({value, 0});
    }
    runs_.back().Count += static_cast<size_t>(n);
    count_ += static_cast<size_t>(n);
    summed_ = false;
  }

  int32_t Count() const { return static_cast<int32_t>(count_); }

  // As TRandomBag::Pick.
  int32_t Pick(bool remove = false, bool removeAll = false) {
    const int64_t index = random_bag::DrawIndex(count_);
    if (index < 0) return TRandomBag::Empty;
    Sum();
    // The last run whose tickets before it are at most the index drawn: the run that holds that ticket.
    size_t at = 0;
    size_t rest = static_cast<size_t>(index);
    for (size_t step = topStep_; step > 0; step >>= 1)
      if (at + step < tree_.size() && tree_[at + step] <= rest) {
        at += step;
        rest -= tree_[at];
      }
    const int32_t picked = runs_[at].Value;
    if (remove) Remove(picked, removeAll);
    return picked;
  }

  // As TRandomBag::Remove: the first ticket equal to value, which lies in the first run of it holding tickets, or
  // every such ticket.
  void Remove(int32_t value, bool all = false) {
    const auto found = byValue_.find(value);
    if (found == byValue_.end()) return;
    TValueRuns& of = found->second;
    Sum();
    while (of.First < of.Runs.size()) {
      const size_t k = of.Runs[of.First];
      if (runs_[k].Count == 0) {
        ++of.First;
        continue;
      }
      const size_t taken = all ? runs_[k].Count : 1;
      runs_[k].Count -= taken;
      count_ -= taken;
      for (size_t i = k + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] -= taken;
      if (!all) return;
      ++of.First;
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
  // The runs of a value in order, and the first of them that may still hold tickets.
  struct TValueRuns {
    std::vector<size_t> Runs;
    size_t First = 0;
  };

  // The tree summed afresh after adds: entry i (from 1) holds the counts of the runs from i less its lowest bit
  // up to i.
  void Sum() {
    if (summed_) return;
    tree_.assign(runs_.size() + 1, 0);
    for (size_t i = 1; i < tree_.size(); ++i) {
      tree_[i] += runs_[i - 1].Count;
      const size_t up = i + (i & (~i + 1));
      if (up < tree_.size()) tree_[up] += tree_[i];
    }
    topStep_ = 1;
    while (topStep_ * 2 < tree_.size()) topStep_ *= 2;
    summed_ = true;
  }

  std::vector<Run> runs_;
  std::unordered_map<int32_t, TValueRuns> byValue_;
  std::vector<size_t> tree_;
  size_t topStep_ = 0;
  bool summed_ = true;
  size_t count_ = 0;
};

}  // namespace tolk
