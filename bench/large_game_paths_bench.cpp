// Benchmarks on a generated large game: stacks' route searches across its map (searches per second), a turn of daily movement steps, a turn of each of the other daily steps, and the supply distribution of a turn.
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
#include "definitions/structures.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosting/daily_movement_step.h"
#include "hosting/host.h"
#include "map/path_finder.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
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

// The generated game has no structure: its realms get a network of depots, untimed, before the distribution runs.
// Every third region a faction holds whole gets a depot of level 1 to 3 (the demo mod's definition); every other
// depot starts with full stores and sends, the others start empty and call for supply. Returns the depots built.
int32_t BuildDepotNetworks(TGameSim& game) {
  const TStrucDef* depot = nullptr;
  for (int32_t i = 0; i < StrucDefs->Count() && !depot; ++i)
    if (StrucDefs->Get(i)->Name == "Depot") depot = StrucDefs->Get(i);
  if (!depot) return 0;
  int32_t built = 0;
  for (int32_t f = 0; f < game.Factions->Count(); ++f) {
    TFaction* faction = game.Factions->GetFaction(f);
    if (!faction || !faction->Regions) continue;
    int32_t held = 0;
    for (int32_t r = 0; r < faction->Regions->Count(); ++r) {
      TRegion* record = faction->Regions->Get(r);
      if (!record || record->Control < 100 || !RegionDefs->IsLandRegion(record->UID) || held++ % 3 != 0) continue;
      TStructureStruc rec;
      InitStructureStruc(rec, depot->UID, faction->UID);
      rec.Level = 1 + built % 3;
      record->AddStruc(TStructure::Create(&record->Structures, rec));
      game.RegionCmns->Update(record->UID, RegionUpdateStructures);
      TRegionCmn& common = *game.RegionCmns->Get(record->UID);
      for (int32_t i = 0; i < common.Structures.Count(); ++i) common.Structures.Get(i)->SetActive(true);
      if (built % 2 == 0) {
        common.SetSupplyStock(depot->SupplyWant * rec.Level * 6);
        common.SetAmmoStock(depot->AmmoWant * rec.Level * 6);
      }
      ++built;
    }
  }
  return built;
}

// The supply distribution of one turn's start on the large game, loaded afresh, given its depot networks and the
// turn's supply production, untimed, before each run. First argument 0: the game's first turn, on which the
// distribution makes fewer rounds; 1: a later turn, with every round the settings give. Second argument 0: the
// settings' longest distance; 1: no limit, so that a target its sender finds no path to (3000 days) is served too.
// On the generated map few routes are found (see the stacks' route searches), so only the second form moves much.
// Counted: the depots, and the supply and ammunition that reached regions and supply stacks by land and by sea.
void BM_LargeGame_SupplyDistribution(benchmark::State& state) {
  const int32_t settingsDistance = supMaxDistanceInDays;
  int64_t moved = 0;
  int32_t depots = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TGameSim* game = LoadLargeGame(state);
    if (game) {
      if (state.range(0) == 1) game->CurrentTurn = game->StartTurn + 2;
      supMaxDistanceInDays = state.range(1) == 1 ? 3000 : settingsDistance;
      depots = BuildDepotNetworks(*game);
      game->Host->CheckSupplyProduction();
    }
    state.ResumeTiming();
    if (!game) break;
    benchmark::DoNotOptimize(game->Host->MakeSupplyDistribution(game->CurrentTurn + 1));
    state.PauseTiming();
    moved = 0;
    for (int32_t uid = 0; uid < game->RegionCmns->Count(); ++uid) {
      const TRegionCmn& common = *game->RegionCmns->Get(uid);
      moved += int64_t{common.SupplyIn} + common.AmmoIn + common.SupplyIn2 + common.AmmoIn2;
    }
    state.ResumeTiming();
  }
  supMaxDistanceInDays = settingsDistance;
  FreeGameSim();
  state.counters["depots"] = depots;
  state.counters["moved"] = static_cast<double>(moved);
  state.SetLabel(std::string(state.range(0) == 1 ? "later turn" : "first turn") +
                 (state.range(1) == 1 ? ", no distance limit" : ""));
}
BENCHMARK(BM_LargeGame_SupplyDistribution)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
