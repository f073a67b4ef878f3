// Tests of the demo scenario's factions: their {Faction} blocks, alone and with their region records and a stack nested, read and written back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/uids.h"
#include "definitions/abilities.h"
#include "definitions/doodads.h"
#include "definitions/factions.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "factions/attribute_values.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "settings/startup_configuration.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// The lines of a file of the demo scenario.
TextLines ScenarioLines(const std::string& mod, const std::string& file) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(mod + "Scens\\Demo\\" + file, bytes)) << file;
  return SplitTextLines(bytes);
}

// The top-level blocks of a tag in a list of lines, as written.
std::vector<TextLines> TopBlocks(const TextLines& lines, std::string_view tag) {
  std::vector<TextLines> blocks;
  const std::string start = "{" + std::string(tag) + "}";
  const std::string end = "{/" + std::string(tag) + "}";
  for (const std::string& line : lines) {
    if (line == start) blocks.emplace_back();
    if (!blocks.empty() && (blocks.back().empty() || blocks.back().back() != end)) blocks.back().push_back(line);
  }
  return blocks;
}

class DemoFactionsTest : public ::testing::Test {
 protected:
  DemoFactionsTest() : Mod(platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\") {
    ResetSettingsToDefaults();
    ResetUIDCounters();
    ResetGameFactions();
    TForceIndex::Reset();
    TFileParser::Reset();
    ChooseWeatherTags();
    const std::string data = Mod + "GameData\\";
    GameDataFolder = Mod + "GameData";
    RegionsFolder = data + "Regions";
    AreasFile = data + "Areas.ini";
    AreasExtInfosFile = data + "AreasExtInfos.ini";
    MerchandisesFolder = data + "Merchandises";
    AbilitiesFolder = data + "Abilities";
    ModelsFolder = data + "Models";
    UnitsFolder = data + "Units";
    sysCachedModels = false;
    TerrainDefs = std::make_unique<TTerrainDefs>(data + "Terrains");
    DoodadDefs = std::make_unique<TDoodadDefs>(data + "Doodads");
    StrucDefs = std::make_unique<TStrucDefs>(data + "Structures");
    CreateAreasAndTheaters();
    CreateRegionDefs();
    Merchandises = std::make_unique<TMerchandises>();
    CreateAbiDefs();
    CreateModels();
    CreateUnitDefs();
    FactionDefs = std::make_unique<TFactionDefs>(data + "Factions");
    ResetLogger();
  }
  ~DemoFactionsTest() override {
    ResetGameFactions();
    TForceIndex::Reset();
    ResetFactionDefs();
    ResetUnitDefs();
    ResetModels();
    ResetAbiDefs();
    ResetNamedAssetUIDs();
    Merchandises.reset();
    ResetRegionDefs();
    ResetAreasAndTheaters();
    ResetStrucDefs();
    ResetDoodadDefs();
    ResetTerrainDefs();
    ResetGlobalPaths();
    TFileParser::Reset();
    ResetSettingsToDefaults();
    ResetUIDCounters();
  }

  testing::ServiceScope Services;
  std::string Mod;
  std::unique_ptr<TMerchandises> Merchandises;
};

TEST_F(DemoFactionsTest, TheScenarioFactionsReadAndWriteBackByteForByte) {
  const TextLines file = ScenarioLines(Mod, "Factions.txt");
  const std::vector<TextLines> blocks = TopBlocks(file, "Faction");
  ASSERT_EQ(blocks.size(), 5u);
  TFactionBlockContext context;
  context.CurrentTurn = 1;
  TextLines written;
  for (const TextLines& block : blocks) {
    TFaction* faction = GameFactions().ReadFaction(block, context);
    ASSERT_NE(faction, nullptr);
    TextLines lines;
    faction->Serialize(lines, context);
    written.insert(written.end(), lines.begin(), lines.end());
  }
  EXPECT_EQ(written, file);

  // The three playable factions, the common one and the hill clans (a tribe), with their attributes.
  const struct {
    const char* tag;
    int32_t uid, ai, kind, government;
  } expected[] = {{"ARD", 1000001, 0, 0, 1}, {"VOL", 1000002, 1, 0, 3}, {"MAR", 1000003, 1, 0, 0},
                  {"CMN", 1000004, 1, 2, -1}, {"HCL", 1000005, 1, 3, -1}};
  for (const auto& e : expected) {
    const TFaction* faction = GameFactions().GetFactionByFactionTag(e.tag, true);
    ASSERT_NE(faction, nullptr) << e.tag;
    EXPECT_EQ(faction->UID, e.uid) << e.tag;
    EXPECT_EQ(faction->AILevel, e.ai) << e.tag;
    EXPECT_EQ(faction->GetFactionKind(), e.kind) << e.tag;
    EXPECT_EQ(faction->Attributes->GetAttribute(30), e.government) << e.tag;
  }
  EXPECT_FALSE(GameFactions().GetFactionByFactionTag("CMN", false)->IsInGame());
  // The tribe is out of the game but not passive: the computer plays it by its tribal rules.
  EXPECT_FALSE(GameFactions().GetFactionByFactionTag("HCL", false)->IsInGame());
  EXPECT_EQ(GameFactions().GetFactionByFactionTag("HCL", false)->Passive, 0);
  EXPECT_NE(GameFactions().GetFactionByFactionTag("CMN", false)->Passive, 0);
  EXPECT_TRUE(GameFactions().GetFactionByFactionTag("ARD", false)->IsInGame());
}

TEST_F(DemoFactionsTest, AFactionWithItsRegionRecordsAndAStackReadsAndWritesBack) {
  constexpr int32_t Capital = 8;  // Ardenia's capital, a region it holds
  constexpr int32_t StackUID = 1000901;
  const std::vector<TextLines> factions = TopBlocks(ScenarioLines(Mod, "Factions.txt"), "Faction");
  const TextLines& ard = factions[0];
  ASSERT_EQ(GetBlockUID(ard), 1000001);

  // A field army of Ardenia's first definitions, as its block.
  TextLines stackBlock;
  {
    GameUIDCounter = 1001001;
    TGroupStruc record;
    InitGroupStruc(record);
    record.UID = StackUID;
    record.StartGameSpace = record.EndGameSpace = MainMapUID;
    record.StartSubSpace = record.EndSubSpace = Capital;
    record.FactionUID = 1000001;
    record.Name = "Army of the Vaux";
    std::unique_ptr<TGroup> stack = TGroup::Create(record, -1);
    ASSERT_NE(stack, nullptr);
    for (int32_t def : {1, 4}) {
      TUnit* unit = stack->CreateUnit(def, -2, 2, "Unit " + std::to_string(def));
      ASSERT_NE(unit, nullptr);
      unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
    }
    // Saved as the game saves a stack: refreshed once its units are made.
    stack->Update(3);
    stack->Serialize(stackBlock);
  }
  TForceIndex::Reset();

  // The faction's block with the stack and its region records nested, as
  // the writer nests them.
  TextLines block(ard.begin(), ard.end() - 1);
  for (const std::string& line : stackBlock) block.push_back("  " + line);
  int32_t records = 0;
  for (const TextLines& region : TopBlocks(ScenarioLines(Mod, "Regions_ARD.txt"), "Region")) {
    for (const std::string& line : region) block.push_back("  " + line);
    ++records;
  }
  ASSERT_GT(records, 1);
  block.push_back("{/Faction}");

  TFactionBlockContext context;
  context.CurrentTurn = 1;
  TFaction* faction = GameFactions().ReadFaction(block, context);
  ASSERT_NE(faction, nullptr);
  TextLines written;
  faction->Serialize(written, context);
  // The units' power tags are rebuilt when written, from the sub-units'
  // cohesion against their maximum, which the faction's modifiers raise once
  // the stack is the faction's: only they may differ.
  const auto withoutPowerTags = [](TextLines lines) {
    std::erase_if(lines, [](const std::string& line) { return line.find("#CbtPower#") != std::string::npos; });
    return lines;
  };
  // The power totals (text slot 54, after the tag line and the 60 integers)
  // are those of the units the faction now holds, not the scenario's zeros.
  const size_t powerLine = 1 + TFaction::IntSlotCount + TFaction::TextPowerTotals;
  ASSERT_GT(block.size(), powerLine);
  EXPECT_EQ(block[powerLine], "0|0|0|0");
  const auto& totals = faction->PowerTotals;
  EXPECT_GT(totals[2], 0);
  block[powerLine] = std::to_string(totals[0]) + "|" + std::to_string(totals[1]) + "|" + std::to_string(totals[2]) +
                     "|" + std::to_string(totals[3]);
  EXPECT_EQ(withoutPowerTags(written), withoutPowerTags(block));

  ASSERT_EQ(faction->GroupCount(), 1);
  TGroup* stack = GameFactions().GetGroupByUID(StackUID);
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->Count(), 2);
  EXPECT_EQ(stack->GetFaction(), faction);
  const TRegion* record = faction->Regions->Fetch(Capital, false);
  ASSERT_NE(record, nullptr);
  EXPECT_NE(std::find(record->Groups.begin(), record->Groups.end(), stack), record->Groups.end());
  EXPECT_NE(record->GetCity(), nullptr);
  // The neighbours of the regions held have records of their own, which stay empty and unwritten.
  EXPECT_GT(faction->Regions->Count(), records);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

}  // namespace
}  // namespace tolk
