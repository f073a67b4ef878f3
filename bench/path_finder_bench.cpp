// Benchmarks of the region path finder: route searches across a map of 5,000 regions, with and without the per-link cost caches kept.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "core/int_lists.h"
#include "map/path_finder.h"

namespace {

using namespace tolk;

constexpr int32_t Columns = 100, Rows = 50;  // 5,000 regions

// Day costs by region: mostly plain, some hills, a few regions closed.
struct Terrain {
  std::vector<int32_t> Cost;
  // The context is the Terrain given to SetCostCallback. The cost depends only on the region
  // entered, and its UID must be a valid index into Cost.
  static int32_t Step(void* context, TPathNode*, TPathNode* to) {
    return static_cast<Terrain*>(context)->Cost[static_cast<size_t>(to->UID)];
  }
};

// The finder is given the address of Costs, so a Graph must stay where it was built; SharedGraph
// keeps it in a static.
struct Graph {
  TPathFinder Finder{"bench", 12.0f / 220, 3000, false};
  Terrain Costs;
  std::vector<std::pair<int32_t, int32_t>> Trips;

  Graph() {
    std::mt19937 random(7);
    for (int32_t uid = 0; uid < Columns * Rows; ++uid) {
      auto node = std::make_unique<TPathNode>(&Finder);
      node->UID = uid;
      node->X = (uid % Columns) * 300;
      node->Y = (uid / Columns) * 300;
      Finder.Add(std::move(node), false);
      const uint32_t roll = random() % 100;
      // Rolls 0 to 4 give 3000 (about 5% of regions), 5 to 29 give 6 (25%) and the rest 3. One
      // entry is added per node, in UID order, which is what lets Step index by UID.
      Costs.Cost.push_back(roll < 5 ? 3000 : roll < 30 ? 6 : 3);
    }
    // A second pass, so that every neighbour UID, also those of later rows, names a node already
    // added.
    for (int32_t uid = 0; uid < Columns * Rows; ++uid) {
      const int32_t x = uid % Columns, y = uid / Columns;
      TPathNode* node = Finder.GetNode(uid);
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          // Without the column test, x = 99 with dx = 1 would link to the first region of the next
          // row. Region 101 ends up with neighbours 0, 1, 100, 102, 201 and 202.
          if ((dx == 0 && dy == 0) || x + dx < 0 || x + dx >= Columns || y + dy < 0 || y + dy >= Rows) continue;
          // A hexagon-like map: six neighbours.
          if (dx != 0 && dy != 0 && dx != dy) continue;
          node->AddNeighborByUID((y + dy) * Columns + x + dx, false);
        }
    }
    Finder.SetCostCallback(&Terrain::Step, &Costs);
    for (int i = 0; i < 64; ++i)
      Trips.emplace_back(static_cast<int32_t>(random() % (Columns * Rows)),
                         static_cast<int32_t>(random() % (Columns * Rows)));
  }
};

Graph& SharedGraph() {
  static Graph graph;
  return graph;
}

void Search(benchmark::State& state, bool heuristic, bool resetCache) {
  Graph& graph = SharedGraph();
  // Set on every run, as the three benchmarks share one finder and would otherwise inherit the
  // previous setting.
  graph.Finder.UseHeuristic = heuristic;
  TIntList route;
  size_t trip = 0;
  for (auto _ : state) {
    const auto& [from, to] = graph.Trips[trip++ % graph.Trips.size()];
    benchmark::DoNotOptimize(graph.Finder.Find(from, to, route, resetCache, false));
  }
  state.SetItemsProcessed(state.iterations());
}

// A unit's search: every search starts with empty link caches.
void BM_PathSearch_UnitSearch(benchmark::State& state) { Search(state, false, true); }
BENCHMARK(BM_PathSearch_UnitSearch)->Unit(benchmark::kMicrosecond);

// Link costs stay cached from one search to the next, and the 64 trips repeat, so later rounds can
// reuse them.
void BM_PathSearch_CachedCosts(benchmark::State& state) { Search(state, false, false); }
BENCHMARK(BM_PathSearch_CachedCosts)->Unit(benchmark::kMicrosecond);

void BM_PathSearch_Heuristic(benchmark::State& state) { Search(state, true, true); }
BENCHMARK(BM_PathSearch_Heuristic)->Unit(benchmark::kMicrosecond);

}  // namespace
