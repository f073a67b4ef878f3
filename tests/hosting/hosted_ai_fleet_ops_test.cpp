// A hosted turn of the demo game with the computer opponent playing Volskaya, whose merchantmen wait in the Lienne
// Bight, its convoy box, while Ardenia's roads before Port-Aldric are a blockade box: the fleets get their missions,
// the agenda table shows them and the orders file carries them.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/uids.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_ai_fixture.h"
#include "map/region.h"
#include "platform/files.h"

namespace tolk {
namespace {

constexpr const char* FleetOpsOrdersBackup = "Demo\\Backup1\\Demo~VOL.ord";
constexpr int32_t FleetOpsLienneBight = 21;   // a trade hub of the demo map: a convoy box under its commerce rules
constexpr int32_t FleetOpsAldricRoads = 7;
constexpr int32_t FleetOpsVolTransports = 23;  // Volskayan unit definition

class HostedAIFleetOpsTest : public testing::HostedAIDemoTest {
 protected:

  // The copy of the demo game with what the demo's fleet event brings at the end of the first turn already in its
  // host file: Volskaya's convoy box and merchantmen in the Lienne Bight, Ardenia's blockade box on the Aldric
  // Roads. Built here before the event, they meet the computer opponent on the one turn it plays Volskaya.
  void CopyDemoGameWithBoxes() {
    CopyDemoGameEditing([&](TGameSim& sim) {
      TFaction* volskaya = sim.FindFactionByTag("VOL");
      TFaction* ardenia = sim.FindFactionByTag("ARD");
      ASSERT_NE(volskaya, nullptr);
      ASSERT_NE(ardenia, nullptr);
      volskaya->ConvoyBoxes.Add(FleetOpsLienneBight, 1);
      ardenia->BlockadeZones.Add(FleetOpsAldricRoads, 5);
      TGroup* convoy = volskaya->CreateGroup(volskaya->Regions->Fetch(FleetOpsLienneBight, true), -2, 1, false, 0,
                                             NavalKind, "VOL Lienne Convoy");
      ASSERT_NE(convoy, nullptr);
      for (int32_t i = 0; i < 2; ++i) {
        TUnit* unit = convoy->CreateUnit(FleetOpsVolTransports, -2, 4, "Volsk Transport Flotilla");
        ASSERT_NE(unit, nullptr);
        ASSERT_TRUE(unit->CreateSubUnitsFromDef(-1, 100, 100, 0));
      }
      convoy->Update(3);
      convoy->SetName("VOL Lienne Convoy");
    });
  }

  // The rows of the agenda table of naval stacks.
  static std::vector<std::string> NavalRows(const std::string& csv) {
    std::vector<std::string> rows;
    std::istringstream lines(csv);
    for (std::string row; std::getline(lines, row);)
      if (row.find(";NAV;") != std::string::npos) rows.push_back(row);
    return rows;
  }

};

TEST_F(HostedAIFleetOpsTest, VolskayasFleetsGetTheirMissionsIntoTheOrdersFile) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGameWithBoxes());
  ResetLogger();
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  EXPECT_EQ(testing::CountLogLines("TAIEngine.AssignFleetsOperations"), 0);
  EXPECT_GE(testing::CountLogLinesWith({"Start of AssignFleetsOperations (_AFO_)", "Tolkian Seas"}), 1);
  // The blockade box is weighed for Volskaya's fleets.
  EXPECT_GE(testing::CountLogLinesWith({"_AFO_", "% Chance Blockader Need In Blockade Box", "in Aldric Roads"}), 1);

  // The merchantmen in their convoy box patrol it: a naval mission in their row of the agenda table.
  std::string csv;
  ASSERT_TRUE(platform::ReadWholeFile(AILogsFolder + "VOL1_Agendas.csv", csv));
  const std::vector<std::string> naval = NavalRows(csv);
  ASSERT_FALSE(naval.empty()) << csv;
  // The commerce rules may have sent one of its flotillas on to a convoy box in a stack of its own, and the
  // computer opponent may then have merged the ships left in the bight into one stack: the merchantmen are the
  // stack that stands in the bight, whatever its UID.
  std::string convoyRow;
  for (const std::string& row : naval)
    if (row.find(";Lienne Bight;") != std::string::npos) convoyRow = row;
  ASSERT_FALSE(convoyRow.empty()) << csv;
  const std::string convoyUID = convoyRow.substr(0, convoyRow.find(';'));
  EXPECT_NE(convoyRow.find(";Patrol Convoy Box > 21 Lienne Bight;"), std::string::npos) << convoyRow;
  EXPECT_NE(convoyRow.find("Patrol Convoy Box: "), std::string::npos) << convoyRow;
  // The computer opponent names its stacks anew: the convoy is known by its UID.
  EXPECT_EQ(testing::CountLogLinesWith({"_AFA_", convoyUID, "has been given the mission",
                                        "Agenda: Patrol Convoy Box", "Region: 21 Lienne Bight"}),
            1);

  // Its orders carry the mission: the orders file holds the convoy kept in the bight with its patrol agenda.
  std::string orders;
  ASSERT_TRUE(platform::ReadWholeFile(Saved(FleetOpsOrdersBackup), orders));
  const std::vector<std::string> block = GroupBlock(orders, convoyUID);
  ASSERT_GE(block.size(), 10u) << orders;
  EXPECT_EQ(block[3], "21");  // where it stands
  EXPECT_EQ(block[9], "21");  // where it goes
  bool agenda = false;
  for (const std::string& line : block) agenda = agenda || line.find(convoyUID + "|-1|28|") != std::string::npos;
  EXPECT_TRUE(agenda) << orders;

  // At the end of the turn the demo's own event sets the boxes and brings the merchantmen, without a script error.
  const std::string report = Report(turnAfter);
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
  InspectHostFile([&](TGameSim& sim) {
    TFaction* volskaya = sim.FindFactionByTag("VOL");
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    ASSERT_NE(volskaya, nullptr);
    ASSERT_NE(ardenia, nullptr);
    EXPECT_TRUE(volskaya->ConvoyBoxes.HasKey(FleetOpsLienneBight));
    EXPECT_TRUE(ardenia->BlockadeZones.HasKey(FleetOpsAldricRoads));
    int convoys = 0;
    for (const TGroup* stack : volskaya->Groups())
      if (stack->StartSubSpace == FleetOpsLienneBight &&
          (stack->GetName() == "VOL Lienne Convoy" || std::to_string(stack->UID) == convoyUID))
        ++convoys;
    EXPECT_EQ(convoys, 2);
  });
}

}  // namespace
}  // namespace tolk
