// Benchmarks of the computer opponent's region values (threat map and theatre maps of one faction) and of its path
// costs (every land stack of one faction to a few regions, with the shared route records), on the generated large
// game. Name its mod folder in TOLK_LARGE_GAME_MOD and run them in a process of their own:
//   TOLK_LARGE_GAME_MOD=/tmp/large/Tolk build/bench/bin/tolk_bench --benchmark_filter=AIValues
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "core/global_paths.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "large_host_file.h"
#include "settings/settings.h"
#include "shell/program_tables.h"

namespace {

using namespace tolk;


// The large game, with the faction that has the most stacks given what the theatre set-up would leave: a copy of
// every theatre, its region records reset, every region allowed.
struct AIValuesWorld {
  TGameSim* Game = nullptr;
  TFaction* Faction = nullptr;
  std::unique_ptr<TAIEngine> Engine;
};

bool MakeAIValuesWorld(benchmark::State& state, AIValuesWorld& world) {
  const TextLines& host = LargeGameHostFile();
  if (host.empty()) {
    state.SkipWithError("no large game: set TOLK_LARGE_GAME_MOD to the mod folder make_large_game.py wrote");
    return false;
  }
  TGameSim& game = CreateGameSim();
  game.DataType = DataTypeHost;
  game.GameFile = SavesFolder + "\\Large\\Large.hst";
  TextLines lines = host;
  if (!game.UnSerialize(lines)) {
    state.SkipWithError("the large game did not load");
    return false;
  }
  world.Game = &game;
  for (int32_t f = 0; f < game.Factions->Count(); ++f) {
    TFaction* faction = game.Factions->GetFaction(f);
    if (!world.Faction || faction->GroupCount() > world.Faction->GroupCount()) world.Faction = faction;
  }
  if (!world.Faction || !Theaters) {
    state.SkipWithError("the large game has no faction or no theatre");
    return false;
  }
  world.Engine = std::make_unique<TAIEngine>(nullptr);
  world.Engine->GameSim = &game;
  world.Engine->RegionAllowed.assign(static_cast<size_t>(RegionDefs->Count() + 1), true);
  TFaction& faction = *world.Faction;
  faction.AIAreas.clear();
  for (TArea* theatre : *Theaters) {
    auto copy = std::make_unique<TArea>();
    copy->CopyFrom(*theatre);
    copy->AIRegions.CopyFrom(*theatre);
    world.Engine->TheaterOrder.Add(static_cast<int32_t>(faction.AIAreas.size()), 100);
    faction.AIAreas.push_back(std::move(copy));
  }
  for (int32_t r = 0; r < RegionDefs->Count(); ++r) faction.Regions->Fetch(r, true)->LocalRatio = 1.0;
  return true;
}

// The threat map and every theatre's map of one faction: the values the phases of its pass read.
void BM_LargeGame_AIValuesOfAFaction(benchmark::State& state) {
  AIValuesWorld world;
  if (!MakeAIValuesWorld(state, world)) return;
  TAIEngine& engine = *world.Engine;
  TFaction& faction = *world.Faction;
  for (auto _ : state) {
    engine.CalcBaseThreat(faction);
    engine.CalcThreatMap(faction, engine.TheaterOrder);
    for (const auto& theatre : faction.AIAreas)
      if (theatre->CountLandRegions(true) > 0) engine.PrepareLandTheater(faction, *theatre);
  }
  state.counters["regions"] = static_cast<double>(faction.Regions->Count());
  state.counters["theatres"] = static_cast<double>(faction.AIAreas.size());
  world.Engine.reset();
  FreeGameSim();
}
BENCHMARK(BM_LargeGame_AIValuesOfAFaction)->Unit(benchmark::kMillisecond);

// Every land stack of the faction priced to eight regions of its realm, caches and shared records empty
// at the start of each pass, as at the start of a faction's pass.
void BM_LargeGame_AIValuesPathCosts(benchmark::State& state) {
  AIValuesWorld world;
  if (!MakeAIValuesWorld(state, world)) return;
  TAIEngine& engine = *world.Engine;
  TFaction& faction = *world.Faction;
  std::vector<TGroup*> stacks;
  for (int32_t g = 0; g < faction.GroupCount(); ++g)
    if (faction.GetGroup(g)->GetKind() == 0) stacks.push_back(faction.GetGroup(g));
  // Regions of its own realm, which even a faction at peace may travel to, spread over the realm.
  std::vector<TRegion*> own;
  for (int32_t r = 0; r < RegionDefs->Count(); ++r)
    if (RegionDefs->IsLandRegion(r) && world.Game->RegionCmns->GetOwner(r) == &faction)
      own.push_back(faction.Regions->Fetch(r, true));
  std::vector<TRegion*> targets;
  for (size_t i = 0; i < 8 && !own.empty(); ++i) targets.push_back(own[i * own.size() / 8]);
  if (stacks.empty() || targets.empty()) {
    state.SkipWithError("the faction has no land stack or no land theatre");
    return;
  }
  int64_t reachable = 0, asked = 0;
  for (auto _ : state) {
    engine.ClearPathRecords();
    for (TGroup* stack : stacks) stack->AIPathCostCache.Clear();
    for (TGroup* stack : stacks)
      for (TRegion* target : targets) {
        // Keeping the route also prices the regions a faction at peace would be refused at once: the
        // generated factions are at peace, and the bench is about the routes.
        reachable += engine.GetPathCost(*stack, *target, true, true, false) < ImpassableCost;
        ++asked;
      }
  }
  state.counters["stacks"] = static_cast<double>(stacks.size());
  state.counters["records"] = static_cast<double>(engine.PathRecords.size());
  state.counters["reachable"] = static_cast<double>(reachable) / static_cast<double>(std::max<int64_t>(asked, 1));
  state.SetItemsProcessed(asked);
  world.Engine.reset();
  FreeGameSim();
}
BENCHMARK(BM_LargeGame_AIValuesPathCosts)->Unit(benchmark::kMillisecond);

}  // namespace
