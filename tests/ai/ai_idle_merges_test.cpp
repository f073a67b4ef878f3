// The idle stacks' merge order: the pairs handed out one after the other are those the walk of the list from its
// end finds pass after pass, with the list shrinking at each merge and a taker that stops merging left out.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ai/ai_idle_merges.h"

namespace tolk::testing {

namespace {

using MergePairs = std::vector<std::pair<size_t, size_t>>;  // (taker, taken) as positions in the list first given
// Whether the taker of the given merge (counted from 1) no longer merges afterwards.
using StopRule = std::function<bool(size_t into, size_t merge)>;

// The pairs as a walk finds them: each pass walks the shrinking list from its end, notes the last two stacks that can
// merge of every region, and merges the pair of the region whose last stack comes latest.
MergePairs WalkedPairs(std::vector<int32_t> regions, std::vector<char> mergeable, const StopRule& stops) {
  std::vector<size_t> first(regions.size());
  std::iota(first.begin(), first.end(), size_t{0});
  MergePairs pairs;
  for (;;) {
    std::unordered_map<int32_t, std::pair<int64_t, int64_t>> lastTwo;
    int64_t a = -1, b = -1;
    for (int64_t i = static_cast<int64_t>(regions.size()) - 1; i >= 0; --i) {
      if (!mergeable[static_cast<size_t>(i)]) continue;
      const auto [kept, added] = lastTwo.try_emplace(regions[static_cast<size_t>(i)], i, -1);
      if (added || kept->second.second != -1) continue;
      kept->second.second = i;
      if (kept->second.first > a) {
        a = kept->second.first;
        b = i;
      }
    }
    if (a < 0) return pairs;
    pairs.emplace_back(first[static_cast<size_t>(a)], first[static_cast<size_t>(b)]);
    const bool stop = stops(first[static_cast<size_t>(a)], pairs.size());
    regions.erase(regions.begin() + b);
    mergeable.erase(mergeable.begin() + b);
    first.erase(first.begin() + b);
    mergeable[static_cast<size_t>(a - 1)] = stop ? 0 : 1;  // the taken stack stood before the taker
  }
}

MergePairs QueuedPairs(const std::vector<int32_t>& regions, const std::vector<char>& mergeable, const StopRule& stops) {
  TIdleMergePairs queue(regions, mergeable);
  MergePairs pairs;
  size_t into = 0, taken = 0;
  while (queue.Next(into, taken)) {
    pairs.emplace_back(into, taken);
    if (stops(into, pairs.size())) queue.IntoStopsMerging();
  }
  return pairs;
}

const StopRule NeverStops = [](size_t, size_t) { return false; };

}  // namespace

// Small lists whose pairs are known: regions are letters' codes, 0 in mergeable a stack that cannot merge.
TEST(AIIdleMergePairs, SmallListsMergeInTheOrderOfTheWalkFromTheEnd) {
  struct Case {
    const char* name;
    std::vector<int32_t> regions;
    std::vector<char> mergeable;
    StopRule stops;
    MergePairs expected;
  };
  const StopRule firstTakerStops = [](size_t, size_t merge) { return merge == 1; };
  const std::vector<Case> cases{
      {"empty", {}, {}, NeverStops, {}},
      {"alone", {1}, {1}, NeverStops, {}},
      {"two apart", {1, 2}, {1, 1}, NeverStops, {}},
      {"two together", {1, 1}, {1, 1}, NeverStops, {{1, 0}}},
      {"one cannot merge", {1, 1, 1}, {1, 1, 0}, NeverStops, {{1, 0}}},
      {"west east east west", {1, 2, 2, 1, 1}, {1, 1, 1, 1, 0}, NeverStops, {{3, 0}, {2, 1}}},
      {"three of one region", {1, 1, 1}, {1, 1, 1}, NeverStops, {{2, 1}, {2, 0}}},
      // A: 2, 5, 9; B: 7, 8. A's taker merges 5 then 2, and B's pair comes last.
      {"latest region first", {0, 3, 1, 3, 3, 1, 3, 2, 2, 1}, {1, 1, 1, 0, 0, 1, 0, 1, 1, 1}, NeverStops,
       {{9, 5}, {9, 2}, {8, 7}}},
      // The same list, A's taker stopping after its first merge: B's pair comes before A's last one.
      {"a taker that stops", {0, 3, 1, 3, 3, 1, 3, 2, 2, 1}, {1, 1, 1, 0, 0, 1, 0, 1, 1, 1}, firstTakerStops,
       {{9, 5}, {8, 7}}},
      // A taker that stops while its region keeps two candidates leaves them to merge when they come latest.
      {"stopped taker's region goes on", {1, 1, 1, 2, 2}, {1, 1, 1, 1, 1},
       [](size_t into, size_t) { return into == 4; }, {{4, 3}, {2, 1}, {2, 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QueuedPairs(c.regions, c.mergeable, c.stops), c.expected) << c.name;
    EXPECT_EQ(WalkedPairs(c.regions, c.mergeable, c.stops), c.expected) << c.name;
  }
}

// Longer lists of interleaved regions, with stacks that cannot merge and takers that stop now and then, give the
// same pairs as the walk.
TEST(AIIdleMergePairs, LongListsGiveThePairsOfTheWalk) {
  uint32_t state = 12345;
  const auto draw = [&state](uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % below;
  };
  for (int layout = 0; layout < 200; ++layout) {
    const size_t size = draw(60);
    const uint32_t regionCount = 1 + draw(8);
    std::vector<int32_t> regions(size);
    std::vector<char> mergeable(size);
    for (size_t i = 0; i < size; ++i) {
      regions[i] = static_cast<int32_t>(draw(regionCount)) * 17 + 3;
      mergeable[i] = draw(6) != 0 ? 1 : 0;
    }
    const uint32_t stopEvery = 2 + draw(5);
    const StopRule stops = [stopEvery](size_t into, size_t merge) { return (into * 7 + merge) % stopEvery == 0; };
    const MergePairs walked = WalkedPairs(regions, mergeable, stops);
    EXPECT_EQ(QueuedPairs(regions, mergeable, stops), walked) << "layout " << layout;
    EXPECT_EQ(QueuedPairs(regions, mergeable, NeverStops), WalkedPairs(regions, mergeable, NeverStops))
        << "layout " << layout;
  }
}

}  // namespace tolk::testing
