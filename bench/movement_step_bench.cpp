// Benchmark of the daily movement step: a whole turn of days on the demo game, its stacks under their movement orders.
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "core/global_paths.h"
#include "core/strings.h"
#include "game/game_sim.h"
#include "hosting/daily_movement_step.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "shell/program_tables.h"

namespace {

using namespace tolk;

constexpr int32_t DaysPerTurn = 30;

// The demo mod's tables, loaded once, as the window-less host loads them.
const TextLines& DemoScenario() {
  static const TextLines lines = [] {
    const std::string mod = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\";
    SetGameDataFolders(mod);
    ScensFolder = mod + "Scens";
    LoadHostProgramTables();
    std::string bytes;
    platform::ReadWholeFile(mod + "Scens\\Demo.scn", bytes);
    return SplitTextLines(bytes);
  }();
  return lines;
}

// One turn of daily movement steps; the scenario is read again, untimed,
// before each turn so that every turn starts from the same orders.
void BM_MovementStep_DemoTurn(benchmark::State& state) {
  const TextLines& scenario = DemoScenario();
  for (auto _ : state) {
    state.PauseTiming();
    TGameSim& game = CreateGameSim();
    game.DataType = DataTypeScenario;
    TextLines lines = scenario;
    const bool loaded = game.UnSerialize(lines);
    state.ResumeTiming();
    if (!loaded) {
      state.SkipWithError("the demo scenario did not load");
      break;
    }
    for (int32_t day = 1; day <= DaysPerTurn; ++day) benchmark::DoNotOptimize(MoveGroups(game, day, DaysPerTurn));
  }
  FreeGameSim();
  state.SetItemsProcessed(state.iterations() * DaysPerTurn);
}
BENCHMARK(BM_MovementStep_DemoTurn)->Unit(benchmark::kMillisecond);

}  // namespace
