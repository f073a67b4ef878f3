// Benchmark of creation blocks: a scenario script that builds 5,000 units, four to a stack, on the demo game.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/strings.h"
#include "forces/force_index.h"
#include "game/game_sim.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "shell/program_tables.h"

namespace {

using namespace tolk;

constexpr int32_t UnitsBuilt = 5000;
constexpr int32_t UnitsPerStack = 4;
constexpr int32_t LineBrigade = 4;

// The demo mod's tables and scenario, loaded once, as the window-less host loads them.
const TextLines& CreationDemoScenario() {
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

// One event whose actions build the units in stacks spread over the land regions, each stack and unit under a
// bind name of its own, as a scenario's starting armies are written.
std::vector<std::string> CreationScript() {
  std::vector<std::string> lines = {"StartEvent = Armies|1|0|NULL|NULL|NULL|NULL", "Actions", "SelectFaction = ARD",
                                    "SetType = " + std::to_string(LineBrigade)};
  std::vector<int32_t> land;
  for (int32_t r = 0; RegionDefs && r < RegionDefs->Count(); ++r)
    if (RegionDefs->IsLandRegion(r)) land.push_back(r);
  for (int32_t stack = 0; stack * UnitsPerStack < UnitsBuilt; ++stack) {
    lines.push_back("SelectRegion = " + std::to_string(land[static_cast<size_t>(stack) % land.size()]));
    lines.push_back("CreateGroup = Stack" + std::to_string(stack));
    lines.push_back("Apply");
    for (int32_t unit = 0; unit < UnitsPerStack; ++unit) {
      lines.push_back("CreateUnit = Unit" + std::to_string(stack * UnitsPerStack + unit));
      lines.push_back("SUFlavorName = First;Second");
      lines.push_back("Apply");
    }
  }
  lines.push_back("EndEvent");
  return lines;
}

void BM_CreationScript_FiveThousandUnits(benchmark::State& state) {
  const TextLines& scenario = CreationDemoScenario();
  int64_t units = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TGameSim& game = CreateGameSim();
    game.DataType = DataTypeScenario;
    TextLines lines = scenario;
    const bool loaded = game.UnSerialize(lines);
    TScriptEngine* engine = game.ScriptEngine.get();
    if (loaded && engine) engine->ScriptLines = CreationScript();
    const int32_t before = TForceIndex::UnitCount();
    state.ResumeTiming();
    if (!loaded || !engine) {
      state.SkipWithError("the demo scenario did not load");
      break;
    }
    benchmark::DoNotOptimize(engine->Parse(std::string()));
    state.PauseTiming();
    units += TForceIndex::UnitCount() - before;
    state.ResumeTiming();
  }
  FreeGameSim();
  state.SetItemsProcessed(units);
}
BENCHMARK(BM_CreationScript_FiveThousandUnits)->Unit(benchmark::kMillisecond);

}  // namespace
