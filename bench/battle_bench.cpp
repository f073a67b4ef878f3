// Benchmarks of the battle of a region on the demo game: one large battle of two stacks of 50 units of 10 elements, and a day of many small battles through the daily battle step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battles/battle_engine.h"
#include "core/global_paths.h"
#include "core/random.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "shell/program_tables.h"

namespace {

using namespace tolk;

// The demo's line brigades of the two nations at war.
constexpr int32_t ArdLineBrigade = 4, VolLineBrigade = 16;
constexpr int32_t LargeUnits = 50, ElementsPerUnit = 10;
constexpr int32_t SmallBattles = 20;

const TextLines& BattleScenario() {
  static const TextLines lines = [] {
    // The repository's demo folder must not receive a cache of its tables.
    sysCachedModels = 0;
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

// The demo game afresh, with the rules the battles here are fought under.
TGameSim* FreshGame() {
  // The tables first: the root object reads the models of the folders set.
  TextLines lines = BattleScenario();
  TGameSim& game = CreateGameSim();
  game.DataType = DataTypeScenario;
  if (!game.UnSerialize(lines)) return nullptr;
  rulDiplomacyMode = 0;
  // The demo holds no rules-of-engagement table.
  rulROE = 0;
  SetRandSeed(11);
  return &game;
}

// The land regions with neither stacks nor structures, in map order.
std::vector<int32_t> EmptyLandRegions(const TGameSim& game, size_t wanted) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < game.RegionCmns->Count() && out.size() < wanted; ++i) {
    const TRegionCmn* common = game.RegionCmns->Get(i);
    if (RegionDefs->IsLandRegion(i) && common->Groups->Count() == 0 && common->Structures.Count() == 0)
      out.push_back(i);
  }
  return out;
}

// A stack of the definition's units, each filled up to the number of elements.
TGroup* Stack(TFaction& faction, int32_t region, int32_t def, int32_t units, int32_t elements, int32_t posture) {
  TGroup* stack = faction.CreateUnitInRegion(region, def, false, false);
  if (!stack) return nullptr;
  for (int32_t u = 1; u < units; ++u)
    if (TUnit* unit = stack->CreateUnit(def, -2, 2, "_genName")) unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
  for (int32_t u = 0; u < stack->Count(); ++u) {
    TUnit* unit = stack->GetUnit(u);
    const TModel* model = unit->GetUnitDef() ? unit->GetUnitDef()->GetFirstModel() : nullptr;
    if (model && unit->Count() < elements) unit->CreateSubUnits(model->UID, elements - unit->Count(), -1, -1, "");
  }
  stack->Posture = posture;
  stack->Update(2);
  stack->FindLeader();
  return stack;
}

void BM_Battle_TwoStacksOf50Units(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TGameSim* game = FreshGame();
    TFaction* ardenia = game ? game->FindFactionByTag("ARD") : nullptr;
    TFaction* volskaya = game ? game->FindFactionByTag("VOL") : nullptr;
    const std::vector<int32_t> regions = game ? EmptyLandRegions(*game, 1) : std::vector<int32_t>{};
    if (!ardenia || !volskaya || regions.empty()) {
      state.SkipWithError("the demo game did not load");
      break;
    }
    Stack(*ardenia, regions[0], ArdLineBrigade, LargeUnits, ElementsPerUnit, 0);
    Stack(*volskaya, regions[0], VolLineBrigade, LargeUnits, ElementsPerUnit, 1);
    game->RegionCmns->Update(regions[0], 4 | 16);
    TBattleEngine engine(game->Host.get());
    std::vector<TFaction*> factions;
    state.ResumeTiming();
    benchmark::DoNotOptimize(engine.CheckBattles(regions[0], 0, factions));
  }
  FreeGameSim();
}
BENCHMARK(BM_Battle_TwoStacksOf50Units)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Battle_DayOfSmallBattles(benchmark::State& state) {
  int64_t battles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TGameSim* game = FreshGame();
    TFaction* ardenia = game ? game->FindFactionByTag("ARD") : nullptr;
    TFaction* volskaya = game ? game->FindFactionByTag("VOL") : nullptr;
    const std::vector<int32_t> regions = game ? EmptyLandRegions(*game, SmallBattles) : std::vector<int32_t>{};
    if (!ardenia || !volskaya || regions.empty()) {
      state.SkipWithError("the demo game did not load");
      break;
    }
    for (const int32_t region : regions) {
      Stack(*ardenia, region, ArdLineBrigade, 1, 0, 0);
      Stack(*volskaya, region, VolLineBrigade, 1, 0, 1);
      game->RegionCmns->Update(region, 4 | 16);
    }
    game->Host->CurrentDay = 1;
    battles += static_cast<int64_t>(regions.size());
    state.ResumeTiming();
    benchmark::DoNotOptimize(game->Host->CheckBattle());
  }
  FreeGameSim();
  state.SetItemsProcessed(battles);
}
BENCHMARK(BM_Battle_DayOfSmallBattles)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
