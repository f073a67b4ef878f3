// Fuzz target of the definition tables: arbitrary bytes as the definition files of one table, chosen by the first byte.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "definitions/abilities.h"
#include "definitions/ai_agents.h"
#include "definitions/doodads.h"
#include "definitions/ethnics.h"
#include "definitions/faction_attributes.h"
#include "definitions/faction_modifiers.h"
#include "definitions/factions.h"
#include "definitions/fonts.h"
#include "definitions/map_hazards.h"
#include "definitions/merchandise.h"
#include "definitions/region_decisions.h"
#include "definitions/rulers.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "settings/settings.h"
#include "settings/startup_configuration.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using fuzzing::Check;

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("definitions");
  return folder;
}

// A table numbered 0, 1, 2 ... gives for each index the record of that UID
// or nothing: never another record as if it were the one asked for.
template <typename Table>
void CheckNumbered(const Table& table) {
  for (int32_t index = -1; index <= table.Count(); ++index) {
    const auto* record = table.Get(index);
    Check(record == nullptr || record->UID == index);
  }
}

void LoadAbilities(const std::string& folder) {
  TAbiDefs table(folder);
  CheckNumbered(table);
  for (const auto& item : table) {
    const auto& def = static_cast<const TAbiDef&>(*item);
    Check(def.Family >= 0 && def.Family < AbiFamilyCount);
    def.GetAppliance();
    def.AppliesToTerrain(0);
    def.AreaHoldsRegion(0);
  }
}

void LoadAIAgents(const std::string& folder) {
  AIAgentsFolder = folder;
  TAIAgentDefs table;
  CheckNumbered(table);
}

void LoadDoodads(const std::string& folder) {
  TDoodadDefs table(folder);
  for (int32_t index = -1; index <= table.Count(); ++index) {
    table.Get(index);
    const TDoodadDef* def = table.Fetch(index);
    Check(def == nullptr || def->UID == index);
  }
}

void LoadEthnics(const std::string& folder) {
  EthnicsFolder = folder;
  TEthnics table;
  CheckNumbered(table);
}

void LoadReligions(const std::string& folder) {
  ReligionsFolder = folder;
  TReligions table;
  CheckNumbered(table);
}

void LoadFactionAttributes(const std::string& folder) {
  FacAttribsFolder = folder;
  TFacAttribDefs table(nullptr);
  CheckNumbered(table);
  for (int32_t kind = -1; kind <= 2; ++kind) table.FindByKind(kind, 0);
}

void LoadFactionAttributeOverrides(const std::string& folder) {
  FacAttOverrideFolder = folder;
  TFacAttribsOverrides table(nullptr);
  CheckNumbered(table);
  TIntList active;
  active.Add(0);
  active.Add(1);
  for (int32_t kind = -1; kind <= 2; ++kind) table.FindApplying(kind, 0, active);
}

void LoadFactionModifiers(const std::string& folder) {
  FacModsFolder = folder;
  TFactionMods table(nullptr);
  CheckNumbered(table);
  for (const auto& item : table) static_cast<const TFactionMod&>(*item).GetEffectText(nullptr);
}

void LoadFactions(const std::string& folder) {
  TFactionDefs table(folder);
  CheckNumbered(table);
}

void LoadFonts(const fuzzing::ScratchFolder& scratch, std::string_view first) {
  // The fonts file is one file; the faces it names are looked for in an
  // empty fonts folder.
  scratch.Write("Fonts.ini", first);
  FontsFolder = scratch.Game("NoFonts");
  TZmFonts table(scratch.Game("Fonts.ini"));
  for (int32_t index = -1; index <= table.Count(); ++index) {
    table.Get(index);
    Check(table.TextWidth(index, "Tolk") >= 0);
  }
}

void LoadMapHazards(const std::string& folder) {
  MapAleasFolder = folder;
  TMapAleaDefs table;
  CheckNumbered(table);
}

void LoadMerchandises(const std::string& folder) {
  MerchandisesFolder = folder;
  TMerchandises table;
  CheckNumbered(table);
  table.FindByAttribute("*Money*");
  table.GetMoney();
}

void LoadRegionDecisions(const std::string& folder) {
  RgnDecisionsFolder = folder;
  TRgnDecisionDefs table(nullptr);
  CheckNumbered(table);
  TIntList kinds;
  for (int32_t kind = -1; kind <= 2; ++kind) table.ListByKind(kind, &kinds);
  table.FindByAttribute("*Fort*");
  for (const auto& item : table) {
    const auto& def = static_cast<const TRgnDecisionDef&>(*item);
    Check(def.Duration >= 1 && def.MustHaveNumQualify >= 1);
    def.PickSound();
    def.GetLargeImage();
  }
}

void LoadRulers(const std::string& folder) {
  RulersFolder = folder;
  TRulerDefList table(nullptr);
  CheckNumbered(table);
  for (int32_t uid = -1; uid <= table.Count(); ++uid) table.Exists(uid);
}

void LoadStructures(const std::string& folder) {
  TStrucDefs table(folder);
  CheckNumbered(table);
}

void LoadTerrains(const std::string& folder) {
  TTerrainDefs table(folder);
  CheckNumbered(table);
  for (const auto& item : table) {
    const auto& def = static_cast<const TTerrainDef&>(*item);
    for (int32_t weather = -1; weather <= 5; weather += 3)
      for (int32_t moveType = -1; moveType <= 14; moveType += 5) def.GetDayCost(weather, moveType);
  }
}

struct TableEntry {
  const char* Extension;
  void (*Load)(const std::string& folder);
};

// Every table read from a folder of files, with the extension of its files.
// The tables that load the folder of their global path when they are made
// are given the scratch folder that way, as the start-up gives them theirs.
constexpr TableEntry Tables[] = {
    {"abi", LoadAbilities},          {"aia", LoadAIAgents},
    {"dod", LoadDoodads},            {"eth", LoadEthnics},
    {"rel", LoadReligions},          {"att", LoadFactionAttributes},
    {"fao", LoadFactionAttributeOverrides},
    {"fmd", LoadFactionModifiers},   {"fac", LoadFactions},
    {"ale", LoadMapHazards},         {"mer", LoadMerchandises},
    {"rgd", LoadRegionDecisions},    {"rul", LoadRulers},
    {"str", LoadStructures},         {"ter", LoadTerrains},
};
constexpr size_t TableCount = sizeof Tables / sizeof Tables[0];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  const fuzzing::ScratchFolder& scratch = Folder();
  for (size_t table = 0; table < TableCount; ++table) scratch.Empty("T" + std::to_string(table) + "/sub");
  scratch.Empty("NoFonts");
  // The rulers are read only in the diplomacy mode that has them; the
  // terrains read their weather records under the tags of the weather setting.
  rulDiplomacyMode = 2;
  ChooseWeatherTags();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses the table (one past the last: the fonts file);
  // the rest is its first file, and after a NUL byte its second file, in a
  // subfolder.
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto [first, second] = fuzzing::CutAt(bytes, std::string_view("\0", 1));
  const size_t choice = data[0] % (TableCount + 1);

  fuzzing::StartInput();
  TFileParser::Reset();
  const fuzzing::ScratchFolder& scratch = Folder();
  if (choice == TableCount) {
    LoadFonts(scratch, first);
  } else {
    const TableEntry& table = Tables[choice];
    const std::string folder = "T" + std::to_string(choice);
    const std::string extension = table.Extension;
    scratch.Write(folder + "/a." + extension, first);
    if (second.empty())
      scratch.Remove(folder + "/sub/b." + extension);
    else
      scratch.Write(folder + "/sub/b." + extension, second);
    table.Load(scratch.Game(folder));
  }
  // Nothing is kept for the next input: the parser would otherwise hold the
  // last file and its aliases.
  TFileParser::Reset();
  ResetLogger();
  return 0;
}
