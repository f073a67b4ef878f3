// A test fixture with the demo mod's program-wide tables loaded (shared by the game and hosting tests).
#include "game/game_fixture.h"

#include <initializer_list>
#include <utility>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/strings.h"
#include "core/uids.h"
#include "definitions/abilities.h"
#include "definitions/doodads.h"
#include "definitions/factions.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "settings/startup_configuration.h"
#include "shell/program_tables.h"

namespace tolk::testing {

// Brings the program-wide tables to a known state and fills them from the demo mod, so that game
// tests can share one set-up. The constructor clears what earlier tests left, sets the folders and
// then loads the tables; the destructor clears them again. The free functions load the demo
// scenario into a game and answer simple questions about it.
DemoGameTest::DemoGameTest() {
  ResetSettingsToDefaults();
  ResetUIDCounters();
  ResetGameFactions();
  // A test of another fixture may have left tables of its own (a game root
  // makes empty ones when none exist): the demo's are read afresh.
  ResetUnitDefs();
  ResetModels();
  TForceIndex::Reset();
  TFileParser::Reset();
  ResetNotBuiltReports();
  // The tags depend on a setting, so they are chosen after the settings are reset.
  ChooseWeatherTags();
  Mod = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\";
  SetGameDataFolders(Mod);
  ScensFolder = Mod + "Scens";
  ScriptsFolder = Mod + "Scripts";
  ScriptIniFile = ScriptsFolder + "\\Script.ini";
  ScriptBatchFile = ScriptsFolder + "\\scriptbatch.ini";
  sysCachedModels = false;
  LoadHostProgramTables();
  // Comes last, so that log lines from the loading are not counted among the test's own.
  ResetLogger();
}

DemoGameTest::~DemoGameTest() {
  // The game goes before the definition tables, since its regions are looked up in them by index.
  FreeGameSim();
  ResetGameFactions();
  TForceIndex::Reset();
  ResetFactionDefs();
  ResetUnitDefs();
  ResetModels();
  ResetAbiDefs();
  ResetNamedAssetUIDs();
  ResetRegionDefs();
  ResetAreasAndTheaters();
  ResetStrucDefs();
  ResetDoodadDefs();
  ResetTerrainDefs();
  ResetGlobalPaths();
  TFileParser::Reset();
  ResetSettingsToDefaults();
  ResetUIDCounters();
  // These plain variables have no reset function here, so they are set back one by one.
  BackgroundHosting = false;
  WholeMap = true;
  GameFileReservedValue = 0;
}

// A failed read is reported but does not stop the test; the caller still gets the lines of
// whatever was read.
TextLines DemoFileLines(const std::string& relative) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\" + relative, bytes)) << relative;
  return SplitTextLines(bytes);
}

// The mod path must end in '\' and serves only to name GameFile; the text itself is read from the
// demo mod.
bool LoadDemoScenario(TGameSim& game, const std::string& mod) {
  game.DataType = DataTypeScenario;
  game.GameFile = mod + "Scens\\Demo.scn";
  TextLines lines = DemoFileLines("Scens\\Demo.scn");
  return game.UnSerialize(lines);
}

// One index serves both RegionCmns and RegionDefs. The lowest match is returned, or -1 when every
// land region holds a group or structure.
int32_t FirstEmptyLandRegion(const TGameSim& game) {
  for (int32_t i = 0; i < game.RegionCmns->Count(); ++i) {
    const TRegionCmn* common = game.RegionCmns->Get(i);
    if (RegionDefs->IsLandRegion(i) && common->Groups->Count() == 0 && common->Structures.Count() == 0) return i;
  }
  return -1;
}

int32_t CountEvents(const TFaction& faction, int32_t kind) {
  int32_t count = 0;
  // A faction without an event list counts as having no events.
  for (int32_t i = 0; faction.Events && i < faction.Events->Count(); ++i)
    if (faction.Events->GetEvent(i)->EventType == kind) ++count;
  return count;
}

// Every line gets "\r\n", the last one too; no lines give an empty text.
std::string FileText(const TextLines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace tolk::testing
