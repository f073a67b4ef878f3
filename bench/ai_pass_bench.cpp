// Benchmarks of the computer opponent's pass over one faction on the generated large game: the whole pass
// (`TAIEngine::Process`), and alone the main attack-defence step and the agenda resolution, each after what the
// pass does before it. Every faction is at war with every other (diplomacy mode 0), so that the attack-defence
// step has enemies to weigh. Name the game's mod folder in TOLK_LARGE_GAME_MOD and run them in a process of their
// own:
//   TOLK_LARGE_GAME_MOD=/tmp/large/Tolk build/bench/bin/tolk_bench --benchmark_filter=AIPass
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "core/global_paths.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "large_host_file.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace {

using namespace tolk;

// The settings the bench changes, put back when it ends.
class AIPassSettingsScope {
 public:
  AIPassSettingsScope()
      : diplomacy_(rulDiplomacyMode), noOrders_(rulNoOrderFileForAI), flush_(aiFlushOnCalc),
        aiLogs_(AILogsFolder), logs_(LogsFolder) {
    // Everyone at war; no orders file (the bench would leave it in the game's folder for its next hosted turn);
    // no dumps or agenda files.
    rulDiplomacyMode = 0;
    rulNoOrderFileForAI = true;
    aiFlushOnCalc = false;
    AILogsFolder.clear();
    LogsFolder.clear();
  }
  ~AIPassSettingsScope() {
    rulDiplomacyMode = diplomacy_;
    rulNoOrderFileForAI = noOrders_;
    aiFlushOnCalc = flush_;
    AILogsFolder = aiLogs_;
    LogsFolder = logs_;
  }

 private:
  int32_t diplomacy_;
  bool noOrders_, flush_;
  std::string aiLogs_, logs_;
};

// A fresh copy of the large game, its faction with the most stacks played by the computer, and an engine on it
// with every faction's totals made, as the pass of a hosted turn starts.
struct AIPassWorld {
  TGameSim* Game = nullptr;
  TFaction* Faction = nullptr;
  std::unique_ptr<TAIEngine> Engine;

  ~AIPassWorld() { Free(); }
  void Free() {
    Engine.reset();
    if (Game) FreeGameSim();
    Game = nullptr;
    Faction = nullptr;
  }
};

bool MakeAIPassWorld(benchmark::State& state, AIPassWorld& world) {
  world.Free();
  const TextLines& host = LargeGameHostFile();
  if (host.empty()) {
    state.SkipWithError("no large game: set TOLK_LARGE_GAME_MOD to the mod folder make_large_game.py wrote");
    return false;
  }
  TGameSim& game = CreateGameSim();
  world.Game = &game;
  game.DataType = DataTypeHost;
  game.GameFile = SavesFolder + "\\Large\\Large.hst";
  TextLines lines = host;
  if (!game.UnSerialize(lines)) {
    state.SkipWithError("the large game did not load");
    return false;
  }
  TFactions& factions = *game.Factions;
  for (int32_t f = 0; f < factions.Count(); ++f) {
    TFaction* faction = factions.GetFaction(f);
    faction->AILevel = 0;
    if (!world.Faction || faction->GroupCount() > world.Faction->GroupCount()) world.Faction = faction;
  }
  if (!world.Faction) {
    state.SkipWithError("the large game has no faction");
    return false;
  }
  world.Faction->AILevel = 2;
  world.Engine = std::make_unique<TAIEngine>(nullptr);
  world.Engine->GameSim = &game;
  for (int32_t f = 0; f < factions.Count(); ++f) factions.GetFaction(f)->CalcGuidePowers();
  for (int32_t f = 0; f < factions.Count(); ++f) {
    factions.GetFaction(f)->CalcPowerValues();
    world.Engine->CalcGuideRatios(*factions.GetFaction(f));
  }
  SetRandSeed(7);
  return true;
}

// What the pass does before its main attack-defence step, without the phases between (they answer with their
// markers or move nothing the step reads): the theatres and their values, and the pass's random bag.
bool PrepareForTheStep(AIPassWorld& world) {
  TAIEngine& engine = *world.Engine;
  TFaction& faction = *world.Faction;
  engine.AtPeace = faction.IsAtPeace();
  engine.FullPeace = faction.IsAtFullPeace();
  engine.Dormant = faction.IsDormant();
  faction.CalcPFLinks();
  if (!engine.InitAndDumpData(faction)) return false;
  engine.Bag = std::make_unique<TRandomBag>();
  return true;
}

void Count(benchmark::State& state, const AIPassWorld& world, int64_t agendas) {
  state.counters["regions"] = RegionDefs ? static_cast<double>(RegionDefs->Count()) : 0.0;
  state.counters["stacks"] = static_cast<double>(world.Faction ? world.Faction->GroupCount() : 0);
  state.counters["agendas"] = static_cast<double>(agendas) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

int64_t CountAgendas(const TFaction& faction) {
  int64_t count = 0;
  for (const TGroup* stack : faction.Groups())
    if (stack->Agendas) count += stack->Agendas->Count();
  return count;
}

// The whole pass over the faction, as a hosted turn plays it (the orders file left out).
void BM_LargeGame_AIPassOfAFaction(benchmark::State& state) {
  AIPassSettingsScope settings;
  AIPassWorld world;
  int64_t agendas = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool made = MakeAIPassWorld(state, world);
    state.ResumeTiming();
    if (!made) return;
    benchmark::DoNotOptimize(world.Engine->Process(world.Faction->UID));
    state.PauseTiming();
    agendas += CountAgendas(*world.Faction);
    state.ResumeTiming();
  }
  Count(state, world, agendas);
}
BENCHMARK(BM_LargeGame_AIPassOfAFaction)->Unit(benchmark::kMillisecond)->Iterations(3);

// The main attack-defence step alone, on the theatres and values the pass set up before it.
void BM_LargeGame_AIPassAttackDefence(benchmark::State& state) {
  AIPassSettingsScope settings;
  AIPassWorld world;
  int64_t agendas = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool made = MakeAIPassWorld(state, world) && PrepareForTheStep(world);
    state.ResumeTiming();
    if (!made) return;
    benchmark::DoNotOptimize(world.Engine->MainAttackDefence(*world.Faction));
    state.PauseTiming();
    agendas += CountAgendas(*world.Faction);
    state.ResumeTiming();
  }
  Count(state, world, agendas);
}
BENCHMARK(BM_LargeGame_AIPassAttackDefence)->Unit(benchmark::kMillisecond)->Iterations(3);

// The agenda resolution alone, on the agendas the attack-defence step proposed.
void BM_LargeGame_AIPassResolution(benchmark::State& state) {
  AIPassSettingsScope settings;
  AIPassWorld world;
  int64_t agendas = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bool made = MakeAIPassWorld(state, world) && PrepareForTheStep(world);
    if (made) made = world.Engine->MainAttackDefence(*world.Faction);
    if (made) agendas += CountAgendas(*world.Faction);
    state.ResumeTiming();
    if (!made) return;
    benchmark::DoNotOptimize(world.Engine->ApplyAgenda(*world.Faction));
  }
  Count(state, world, agendas);
}
BENCHMARK(BM_LargeGame_AIPassResolution)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
