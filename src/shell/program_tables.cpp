// The program-wide definition tables the main window builds at start-up, in their order.
#include "shell/program_tables.h"

#include <functional>
#include <memory>
#include <string>

#include "core/global_paths.h"
#include "core/log.h"
#include "definitions/abilities.h"
#include "definitions/doodads.h"
#include "definitions/factions.h"
#include "definitions/fonts.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "map/areas.h"
#include "map/region_table.h"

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

void LoadAreasAndTheaters() { CreateAreasAndTheaters(); }

void LoadAbilities() { CreateAbiDefs(); }

void LoadCommonTables() {
  TimedStep("Terrains", LoadTerrains);
  TimedStep("Areas and theaters", LoadAreasAndTheaters);
  TimedStep("Abilities", LoadAbilities);
  TimedStep("Structures", CreateStrucDefs);
  TimedStep("Factions", CreateFactionDefs);
}

// The region table binds each region's decorations to their definitions, so
// the doodads come before it.
void LoadMap() {
  TimedStep("Doodads", CreateDoodadDefs);
  TimedStep("Regions", CreateRegionDefs);
}

}  // namespace

void LoadProgramTables() {
  TimedStep("Fonts", CreateZmFonts);
  LoadCommonTables();
  LoadMap();
}

void LoadHostProgramTables() {
  auto creating = [](const char* name) {
    WriteLog({"BgHosting", std::string("Creating ") + name}, LogReporting, ChannelMain, false, true);
  };
  creating("TerrainDefs");
  LoadTerrains();
  creating("Areas");
  Theaters.reset();
  Areas = std::make_unique<TAreas>(AreasFile, AreasExtInfosFile);
  creating("Theaters");
  Theaters = std::make_unique<TTheaters>();
  Theaters->Fill(*Areas);
  creating("AbiDefs");
  CreateAbiDefs();
  creating("StrucDefs");
  CreateStrucDefs();
  creating("FactionDefs");
  CreateFactionDefs();
  // Nothing is drawn without a window: the decorations of the map are read
  // with the regions but bound to no definition.
  DoodadDefs.reset();
  DoodadsLeftOut = true;
  creating("RegionDefs");
  CreateRegionDefs();
}

}  // namespace tolk
