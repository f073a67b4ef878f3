// Benchmarks on a generated large game: stacks' route searches across its map (searches per second), a turn of daily movement steps, and a turn of each of the other daily steps.
// The game is the one scripts/make_large_game.py writes; name its mod folder in TOLK_LARGE_GAME_MOD, and run
// these in a process of their own (the program-wide tables are the large mod's):
//   TOLK_LARGE_GAME_MOD=/tmp/large/Tolk build/bench/bin/tolk_bench --benchmark_filter=LargeGame
#include <benchmark/benchmark.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/global_paths.h"
#include "core/int_lists.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosting/daily_movement_step.h"
#include "hosting/host.h"
#include "map/path_finder.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "large_host_file.h"
#include "settings/settings.h"
#include "shell/program_tables.h"

namespace {

using namespace tolk;

constexpr int32_t DaysPerTurn = 30;


// The large game loaded afresh from its host file; nullptr, with the reason
// given to the benchmark, when there is none.
TGameSim* LoadLargeGame(benchmark::State& state) {
  const TextLines& host = LargeGameHostFile();
  if (host.empty()) {
    state.SkipWithError("no large game: set TOLK_LARGE_GAME_MOD to the mod folder make_large_game.py wrote");
    return nullptr;
  }
  TGameSim& game = CreateGameSim();
  game.DataType = DataTypeHost;
  game.GameFile = SavesFolder + "\\Large\\Large.hst";
  TextLines lines = host;
  if (!game.UnSerialize(lines)) {
    state.SkipWithError("the large game did not load");
    return nullptr;
  }
  return &game;
}

// Route searches of the game's land stacks, each from where it stands to a
// land region drawn from a fixed list: the search a stack makes when it is
// given a destination.
void BM_LargeGame_StackRouteSearch(benchmark::State& state) {
  TGameSim* game = LoadLargeGame(state);
  if (!game) return;
  std::vector<TGroup*> stacks;
  for (int32_t f = 0; f < game->Factions->Count(); ++f) {
    TFaction* faction = game->Factions->GetFaction(f);
    for (int32_t g = 0; g < faction->GroupCount(); ++g) stacks.push_back(faction->GetGroup(g));
  }
  std::vector<int32_t> land;
  for (int32_t r = 0; r < RegionDefs->Count(); ++r)
    if (RegionDefs->IsLandRegion(r)) land.push_back(r);
  if (stacks.empty() || land.empty()) {
    state.SkipWithError("the large game has no stacks or no land");
    return;
  }
  size_t trip = 0;
  int64_t found = 0;
  for (auto _ : state) {
    TGroup* stack = stacks[(trip * 7919) % stacks.size()];
    const int32_t destination = land[(trip * 104729 + 13) % land.size()];
    ++trip;
    found += stack->PathExists(destination, true, true, false);
  }
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(std::max<size_t>(trip, 1));
  state.SetItemsProcessed(state.iterations());
  FreeGameSim();
}
BENCHMARK(BM_LargeGame_StackRouteSearch)->Unit(benchmark::kMicrosecond);

// Route searches on the large map's own graph: every region link open, the
// cost of a step the scaled distance between the centres. Unlike the stacks'
// searches above, it does not depend on the factions' route graphs.
int32_t DistanceCost(void*, TPathNode* from, TPathNode* to) {
  return std::max(1, RegionDefs->GetDistance(from->UID, to->UID, true));
}
bool AnyLink(void*, int32_t, int32_t) { return true; }

void BM_LargeGame_MapRouteSearch(benchmark::State& state) {
  if (LargeGameHostFile().empty()) {
    state.SkipWithError("no large game: set TOLK_LARGE_GAME_MOD to the mod folder make_large_game.py wrote");
    return;
  }
  TPathFinder finder("bench", 12.0f / 220, 1000000, false);
  finder.AddMapNodes(*RegionDefs);
  finder.LinkMapNodes(*RegionDefs, &AnyLink, nullptr);
  finder.SetCostCallback(&DistanceCost, nullptr);
  const int32_t count = RegionDefs->Count();
  TIntList route;
  int64_t trip = 0, found = 0;
  for (auto _ : state) {
    const int32_t from = static_cast<int32_t>((trip * 7919) % count);
    const int32_t to = static_cast<int32_t>((trip * 104729 + 13) % count);
    ++trip;
    found += finder.Find(from, to, route, true, false);
  }
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(std::max<int64_t>(trip, 1));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LargeGame_MapRouteSearch)->Unit(benchmark::kMicrosecond);

// One turn of daily movement steps of the large game; the game is loaded
// again, untimed, before each turn so that every turn starts from the same routes.
void BM_LargeGame_MovementStepTurn(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TGameSim* game = LoadLargeGame(state);
    state.ResumeTiming();
    if (!game) break;
    for (int32_t day = 1; day <= DaysPerTurn; ++day) benchmark::DoNotOptimize(MoveGroups(*game, day, DaysPerTurn));
  }
  FreeGameSim();
  state.SetItemsProcessed(state.iterations() * DaysPerTurn);
}
BENCHMARK(BM_LargeGame_MovementStepTurn)->Unit(benchmark::kMillisecond)->Iterations(3);

// One turn of one daily step of the large game (argument: the step), on a
// game loaded afresh, untimed, before each turn.
const std::pair<const char*, bool (THost::*)()> LargeGameDailySteps[] = {
    {"RebuildPathfindersNodes", &THost::RebuildPathfindersNodes},
    {"BuildStructures", &THost::BuildStructures},
    {"CheckTimeUsingSpecOrders", &THost::CheckTimeUsingSpecOrders},
    {"CheckBombardment", &THost::CheckBombardment},
    {"CheckBattle", &THost::CheckBattle},
    {"CheckOMBWarfare", &THost::CheckOMBWarfare},
    {"ChangeControl", &THost::CheckControl},
    {"ChangeStrucOwner", &THost::ChangeStrucOwner},
    {"CheckPillagers", &THost::CheckPillagers},
    {"CheckEjectOrCaptureFleets", &THost::CheckFleets},
    {"UpdateDailyCohesion", &THost::UpdateDailyCohesion},
    {"CheckSpecOrdersByStep", &THost::CheckSpecOrdersByStep},
    {"CheckAirRecons", &THost::CheckAirRecons},
};

void BM_LargeGame_DailyStepTurn(benchmark::State& state) {
  const auto& [name, step] = LargeGameDailySteps[state.range(0)];
  state.SetLabel(name);
  for (auto _ : state) {
    state.PauseTiming();
    TGameSim* game = LoadLargeGame(state);
    state.ResumeTiming();
    if (!game) break;
    for (int32_t day = 1; day <= DaysPerTurn; ++day) {
      game->Host->CurrentDay = day;
      benchmark::DoNotOptimize((game->Host.get()->*step)());
    }
  }
  FreeGameSim();
  state.SetItemsProcessed(state.iterations() * DaysPerTurn);
}
BENCHMARK(BM_LargeGame_DailyStepTurn)
    ->DenseRange(0, static_cast<int>(std::size(LargeGameDailySteps)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
