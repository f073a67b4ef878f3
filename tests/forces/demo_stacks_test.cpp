// Tests of the demo mod's stacks: each faction's {Group} blocks read and written back byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/uids.h"
#include "definitions/abilities.h"
#include "definitions/merchandise.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// A faction of the demo: its tag and UID, where its definitions start (each
// nation has twelve in the same order), and the regions of its field army,
// its garrison and its fleet.
struct DemoFaction {
  const char* tag;
  int32_t uid;
  int32_t firstDef;
  int32_t armyRegion, garrisonRegion, fleetRegion;
};
const DemoFaction DemoFactions[] = {
    {"ARD", 1000001, 0, 1, 8, 7},
    {"VOL", 1000002, 12, 12, 11, 0},
    {"MAR", 1000003, 24, 25, 32, 38},
};
constexpr int32_t FirstDemoForceUID = 1001001;
// Offsets of the definitions within a nation's twelve.
constexpr int32_t CorpsLeader = 1, Admiral = 2, LineBrigade = 4, LightBattalion = 5, Cavalry = 6, Artillery = 7,
                  SupplyColumn = 8, SailSquadron = 9, Transport = 11;

std::string StacksFile(const DemoFaction& faction) {
  return platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\Scens\\Demo\\Stacks_" + faction.tag + ".txt";
}

class DemoStacksTest : public ::testing::Test {
 protected:
  DemoStacksTest() {
    ResetSettingsToDefaults();
    ResetUIDCounters();
    // The demo scenario's factions hold the game UIDs 1000001 to 1000004 and
    // its structures 1000101 on; its stacks, units and sub-units come after.
    GameUIDCounter = FirstDemoForceUID;
    TForceIndex::Reset();
    const std::string demoData = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\";
    sysCachedModels = false;
    MerchandisesFolder = demoData + "Merchandises";
    AbilitiesFolder = demoData + "Abilities";
    ModelsFolder = demoData + "Models";
    UnitsFolder = demoData + "Units";
    merchandises_ = std::make_unique<TMerchandises>();
    CreateAbiDefs();
    Areas = std::make_unique<TAreas>(demoData + "Areas.ini", demoData + "AreasExtInfos.ini");
    CreateModels();
    CreateUnitDefs();
    ResetLogger();
  }
  ~DemoStacksTest() override {
    TForceIndex::Reset();
    ResetUnitDefs();
    ResetModels();
    ResetAreasAndTheaters();
    ResetAbiDefs();
    ResetNamedAssetUIDs();
    merchandises_.reset();
    ResetUIDCounters();
    ResetSettingsToDefaults();
  }

  // A stack of the faction in the region with a unit of each definition.
  static std::unique_ptr<TGroup> BuildStack(const DemoFaction& faction, int32_t region, const std::string& name,
                                            int32_t posture, std::initializer_list<int32_t> defs) {
    TGroupStruc record;
    InitGroupStruc(record);
    record.StartGameSpace = record.EndGameSpace = MainMapUID;
    record.StartSubSpace = record.EndSubSpace = region;
    record.FactionUID = faction.uid;
    record.Posture = posture;
    record.Name = name;
    auto stack = TGroup::Create(record, -1);
    for (int32_t def : defs) {
      TUnit* unit = stack->CreateUnit(faction.firstDef + def, -2, 2, "_genName");
      if (unit) unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
    }
    return stack;
  }

  // The faction's field army with its leader, its garrison and its fleet
  // with a transport, as a scenario holds them.
  static std::vector<std::unique_ptr<TGroup>> BuildFactionStacks(const DemoFaction& f) {
    std::vector<std::unique_ptr<TGroup>> stacks;
    stacks.push_back(BuildStack(f, f.armyRegion, std::string(f.tag) + " Field Army", psOffensive,
                                {CorpsLeader, LineBrigade, Cavalry, Artillery, SupplyColumn}));
    stacks.push_back(
        BuildStack(f, f.garrisonRegion, std::string(f.tag) + " Garrison", psDefensive, {LineBrigade, LightBattalion}));
    stacks.push_back(BuildStack(f, f.fleetRegion, std::string(f.tag) + " Home Fleet", psDefensive,
                                {Admiral, SailSquadron, Transport}));
    return stacks;
  }

  static std::string Join(const TextLines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }

  std::unique_ptr<TMerchandises> merchandises_;
  testing::ServiceScope services_;
};

// Writes the files the mod ships; run by hand after a change of the demo's
// definitions, with --gtest_also_run_disabled_tests.
TEST_F(DemoStacksTest, DISABLED_WriteStackFiles) {
  ASSERT_NE(UnitDefs, nullptr);
  ASSERT_TRUE(platform::ForceFolders(platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\Scens\\Demo"));
  for (const DemoFaction& faction : DemoFactions) {
    std::string text;
    TextLines block;
    for (const auto& stack : BuildFactionStacks(faction)) {
      ASSERT_TRUE(stack->Serialize(block));
      text += Join(block);
    }
    ASSERT_TRUE(platform::WriteFileAtomic(StacksFile(faction), text));
  }
}

TEST_F(DemoStacksTest, EachFactionsStacksReadAndWriteBackByteForByte) {
  ASSERT_NE(UnitDefs, nullptr);
  ASSERT_NE(Models, nullptr);
  for (const DemoFaction& faction : DemoFactions) {
    SCOPED_TRACE(faction.tag);
    std::string original;
    ASSERT_TRUE(platform::ReadWholeFile(StacksFile(faction), original));
    TextLines lines;
    size_t start = 0;
    for (size_t end; (end = original.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(original.substr(start, end - start));
    ASSERT_EQ(start, original.size()) << "every line ends with CR LF";
    // The blocks of the file, as the faction's block holds them.
    lines.insert(lines.begin(), "{Faction}");
    lines.push_back("{/Faction}");
    const std::vector<TextLines> blocks = NestedBlocks(lines, "Group");
    ASSERT_EQ(blocks.size(), 3u);

    std::string written;
    std::vector<std::unique_ptr<TGroup>> stacks;
    for (const TextLines& block : blocks) {
      auto stack = TGroup::Create(block);
      ASSERT_NE(stack, nullptr);
      EXPECT_EQ(stack->FactionUID, faction.uid);
      EXPECT_GE(stack->Count(), 2);
      for (int32_t i = 0; i < stack->Count(); ++i) {
        const TUnit* unit = stack->GetUnit(i);
        ASSERT_NE(unit->GetUnitDef(), nullptr);
        EXPECT_EQ(unit->GetUnitDef()->NationTag, faction.tag);
        EXPECT_EQ(unit->Count(), unit->GetUnitDef()->GetElementCount());
        EXPECT_EQ(unit->GetSubUnit(0)->GetUnit(), unit);
      }
      TextLines again;
      ASSERT_TRUE(stack->Serialize(again));
      written += Join(again);
      stacks.push_back(std::move(stack));
    }
    EXPECT_EQ(written, original);
    // The fleet carries a transport and is led by an admiral.
    EXPECT_EQ(stacks[2]->GetKind(), NavalKind);
    EXPECT_TRUE(stacks[2]->GetUnit(0)->GetSubUnit(0)->IsNavalLeader());
    EXPECT_TRUE(stacks[0]->GetUnit(0)->HasLeader());
  }
  // No UID is shared between the factions' files.
  EXPECT_EQ(CountLogLines("already in use"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

// The files hold what the demo's definitions build today.
TEST_F(DemoStacksTest, FilesMatchTheStacksTheDefinitionsBuild) {
  ASSERT_NE(UnitDefs, nullptr);
  for (const DemoFaction& faction : DemoFactions) {
    SCOPED_TRACE(faction.tag);
    std::string expected;
    TextLines block;
    for (const auto& stack : BuildFactionStacks(faction)) {
      ASSERT_TRUE(stack->Serialize(block));
      expected += Join(block);
    }
    std::string original;
    ASSERT_TRUE(platform::ReadWholeFile(StacksFile(faction), original));
    EXPECT_EQ(original, expected);
  }
}

}  // namespace
}  // namespace tolk
