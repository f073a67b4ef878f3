// The program-wide definition tables the main window builds at start-up, in their order.
#include "shell/program_tables.h"

#include <functional>
#include <memory>

#include "core/global_paths.h"
#include "core/log.h"
#include "core/not_built.h"
#include "definitions/abilities.h"
#include "definitions/doodads.h"
#include "definitions/factions.h"
#include "definitions/fonts.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"

namespace tolk {

namespace {

constexpr int LoadTimerSlot = 1;

// One start-up step, timed, with its milliseconds in the main log.
void TimedStep(const char* name, const std::function<void()>& step) {
  StartTimer(LoadTimerSlot);
  step();
  const int64_t microseconds = StopTimer(LoadTimerSlot, name, false);
  WriteLog({name, "loaded in", microseconds / 1000, "ms"});
}

void LoadTerrains() { TerrainDefs = std::make_unique<TTerrainDefs>(TerrainsFolder); }

void LoadAreasAndTheaters() { TOLK_NOT_BUILT("TAreas.Create"); }

void LoadAbilities() { CreateAbiDefs(); }

void LoadCommonTables() {
  TimedStep("Terrains", LoadTerrains);
  TimedStep("Areas and theaters", LoadAreasAndTheaters);
  TimedStep("Abilities", LoadAbilities);
  TimedStep("Structures", CreateStrucDefs);
  TimedStep("Factions", CreateFactionDefs);
}

}  // namespace

void LoadProgramTables() {
  TimedStep("Fonts", CreateZmFonts);
  LoadCommonTables();
  TimedStep("Doodads", CreateDoodadDefs);
}

void LoadHostProgramTables() { LoadCommonTables(); }

}  // namespace tolk
