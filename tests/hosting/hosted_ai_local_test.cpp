// A hosted turn of the demo game with the computer opponent playing Volskaya, two of whose stacks came back worn from
// the border: the damaged jaegers of one split off and head for a region to recover in, and a stack of its army
// seizes a local opportunity, as the agenda table, the AI log and the orders file show.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_faction_guide.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/uids.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_ai_fixture.h"
#include "map/region.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {
namespace {

constexpr const char* LocalOpsOrdersBackup = "Demo\\Backup1\\Demo~VOL.ord";
constexpr int32_t LocalOpsBorovitsa = 6;
constexpr int32_t LocalOpsLisseau = 9;
constexpr int32_t LocalOpsLineBrigade = 16;  // Volskayan unit definitions
constexpr int32_t LocalOpsJaegers = 17;

class HostedAILocalTest : public testing::HostedAIDemoTest {
 protected:
  HostedAILocalTest() : savedFullLib_(AIFullLib) {
    // Without the full library the holding phase stays out: it would offer every stack, the split-off jaegers
    // too, to keep its position, and the turn's draw would decide between staying and recovering.
    AIFullLib = false;
  }
  ~HostedAILocalTest() override {
    AIFullLib = savedFullLib_;
  }

  // A new Volskayan land stack in the region, of units of the definitions given at the health and cohesion given.
  static void AddWornStack(TFaction& faction, int32_t regionUID, const char* name,
                           std::initializer_list<std::pair<int32_t, int32_t>> units, int32_t cohesion) {
    TGroup* stack = faction.CreateGroup(faction.Regions->Fetch(regionUID, true), -2, 1, false, 0, 0, name);
    ASSERT_NE(stack, nullptr);
    for (const auto& [definition, health] : units) {
      TUnit* unit = stack->CreateUnit(definition, -2, 4, "_genName");
      ASSERT_NE(unit, nullptr);
      ASSERT_TRUE(unit->CreateSubUnitsFromDef(-1, health, cohesion, 0));
    }
    stack->Update(3);
  }

  // The copy of the demo game with Volskaya's worn stacks in its host file: a column at Borovitsa whose jaegers are
  // cut down to a fifth of their men, and a brigade spent by its march into Lisseau, beside the Ardenian pioneers.
  // The demo's own event brings the same stacks at the end of the first turn; built here before it, they meet the
  // computer opponent on the one turn it plays Volskaya.
  void CopyDemoGameWithWornStacks() {
    CopyDemoGameEditing([&](TGameSim& sim) {
      TFaction* volskaya = sim.FindFactionByTag("VOL");
      ASSERT_NE(volskaya, nullptr);
      AddWornStack(*volskaya, LocalOpsBorovitsa, "VOL Tired Column", {{LocalOpsLineBrigade, 100}, {LocalOpsJaegers, 20}},
                   100);
      AddWornStack(*volskaya, LocalOpsLisseau, "VOL Spent Brigade",
                   {{LocalOpsLineBrigade, 100}, {LocalOpsLineBrigade, 100}}, 38);
      // In winter quarters every stack of the frozen east that is not well supplied and safe falls back to resupply,
      // the worn jaegers with it; this staff keeps its stacks in the field through the winter.
      volskaya->AIGuide.Params[TAIFactionGuide::aiCLR_WinterQuarters] = 0;
    });
  }

  // The rows of the agenda table whose chosen mission starts with the kind's name.
  static std::vector<std::string> RowsChoosing(const std::string& csv, const std::string& kind) {
    std::vector<std::string> rows;
    std::istringstream lines(csv);
    for (std::string row; std::getline(lines, row);)
      if (row.find(";" + kind + " > ") != std::string::npos) rows.push_back(row);
    return rows;
  }

  // The fields of a row of the agenda table.
  static std::vector<std::string> Fields(const std::string& row) {
    std::vector<std::string> fields;
    std::istringstream parts(row);
    for (std::string field; std::getline(parts, field, ';');) fields.push_back(field);
    return fields;
  }


  bool savedFullLib_;
};

TEST_F(HostedAILocalTest, DamagedJaegersSplitOffToRecoverAndAStackAttacksLocally) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGameWithWornStacks());
  ResetLogger();
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  EXPECT_EQ(testing::CountLogLines("TAIEngine.DetachDamagedUnits"), 0);
  EXPECT_EQ(testing::CountLogLines("TAIEngine.CheckLocalOpportunities"), 0);
  EXPECT_EQ(testing::CountLogLines("TAIEngine.MakeSuperiorGroup"), 0);

  std::string csv;
  ASSERT_TRUE(platform::ReadWholeFile(AILogsFolder + "VOL1_Agendas.csv", csv));
  // The worn jaegers leave their column in a stack of their own, bound for a region to recover in: light troops,
  // they are taken out by the reconnaissance phase, which runs first, or else by the damaged-unit phase.
  EXPECT_EQ(testing::CountLogLinesWith({"_RAR_", "Jaeger Battalion, 6 Borovitsa", "created in region"}) +
                testing::CountLogLinesWith({"_DDU_", "created in region Borovitsa with 1 unit(s)"}),
            1);
  const std::vector<std::string> recovering = RowsChoosing(csv, "Recover");
  ASSERT_EQ(recovering.size(), 1u) << csv;
  const std::vector<std::string> row = Fields(recovering.front());
  ASSERT_GE(row.size(), 7u);
  EXPECT_NE(row[1].find("Jaeger"), std::string::npos) << row[1];
  EXPECT_EQ(row[4], "Borovitsa");
  const std::string mission = row[6];
  const std::string destination = mission.substr(mission.find(" > ") + 3, mission.find(' ', mission.find(" > ") + 3) -
                                                                            mission.find(" > ") - 3);
  EXPECT_NE(destination, "6");
  EXPECT_EQ(testing::CountLogLinesWith({"_DDU_, Standard Recover segment: Group", row[0], "will recover in region"}),
            1);

  // Its orders carry the way there: the orders file sends it from Borovitsa to that region.
  std::string orders;
  ASSERT_TRUE(platform::ReadWholeFile(Saved(LocalOpsOrdersBackup), orders));
  const std::vector<std::string> head = GroupHead(orders, row[0]);
  ASSERT_EQ(head.size(), 10u);
  EXPECT_EQ(head[3], "6");          // where it stands
  EXPECT_EQ(head[9], destination);  // where it goes

  // A stack seizes a local opportunity: its attack is on the AI log and in its row of the table.
  std::string attacker;
  for (const std::string& line : LogBuffers[ChannelAI]) {
    const size_t at = line.find("_CLO_ ");
    if (at == std::string::npos) continue;
    attacker = line.substr(at + 6, line.find(' ', at + 6) - at - 6);
    break;
  }
  ASSERT_FALSE(attacker.empty());
  bool found = false;
  std::istringstream lines(csv);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(attacker + ";", 0) != 0) continue;
    found = true;
    EXPECT_NE(line.find("Attack: "), std::string::npos) << line;
  }
  EXPECT_TRUE(found) << attacker << "\n" << csv;

  // At the end of the turn the demo's own worn stacks come back from the border, built by its script without an
  // error: the jaegers at a fifth of their men at Borovitsa, the spent brigade in Lisseau.
  const std::string report = Report(turnAfter);
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
  InspectHostFile([](TGameSim& sim) {
    TFaction* volskaya = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskaya, nullptr);
    const TUnit* jaegers = nullptr;
    const TGroup* brigade = nullptr;
    for (TGroup* stack : volskaya->Groups()) {
      for (int32_t i = 0; i < stack->Count(); ++i)
        if (stack->GetUnit(i)->Name == "Worn Jaeger Battalion") jaegers = stack->GetUnit(i);
      if (stack->Name == "VOL Border Brigade" && stack->StartSubSpace == LocalOpsLisseau && stack->Count() == 2)
        brigade = stack;
    }
    ASSERT_NE(jaegers, nullptr);
    EXPECT_EQ(jaegers->GetParentGroup()->StartSubSpace, LocalOpsBorovitsa);
    EXPECT_LE(jaegers->GetStrengthPct(false), 20);
    ASSERT_NE(brigade, nullptr);
    EXPECT_LT(brigade->GetAvgCohesionPct(), 40);
  });
}

}  // namespace
}  // namespace tolk
