// A hosted turn of the demo game with the computer opponent playing Volskaya, whose garrison of Drevansk is shut in
// behind the city's walls by the Ardenian Army of the Drevna: the garrison breaks out or holds on until help comes,
// as the AI log, the agenda table and the orders file show.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>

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
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

constexpr const char* SiegesOrdersBackup = "Demo\\Backup1\\Demo~VOL.ord";
constexpr int32_t SiegesDrevanskRegion = 5;  // a Volskian city
constexpr int32_t SiegesVolLineBrigade = 16;
constexpr int32_t SiegesArdLineBrigade = 4;
constexpr int32_t SiegesArdDragoons = 6;

class HostedAISiegesTest : public testing::HostedAIDemoTest {
 protected:

  // A new land stack of the faction in the region, of units of the definitions given, inside the city's walls when
  // asked.
  static TGroup* AddStack(TFaction& faction, int32_t regionUID, const char* name, bool inStructure,
                          std::initializer_list<int32_t> definitions) {
    TGroup* stack =
        faction.CreateGroup(faction.Regions->Fetch(regionUID, true), -2, 0, inStructure, 0, 0, name);
    EXPECT_NE(stack, nullptr);
    if (!stack) return nullptr;
    for (int32_t definition : definitions) {
      TUnit* unit = stack->CreateUnit(definition, -2, 4, "_genName");
      EXPECT_NE(unit, nullptr);
      if (unit) {
        EXPECT_TRUE(unit->CreateSubUnitsFromDef(-1, 100, 100, 0));
      }
    }
    stack->Update(3);
    return stack;
  }

  // The copy of the demo game with the siege of Drevansk in its host file: the Volskian garrison behind the walls and
  // a column of the Army of the Drevna before them. The demo's own events lay the same siege in the summer; built here
  // at once, the siege meets the computer opponent on the one turn it plays Volskaya.
  void CopyDemoGameWithTheSiege() {
    CopyDemoGameEditing([&](TGameSim& sim) {
      TFaction* volskaya = sim.FindFactionByTag("VOL");
      TFaction* ardenia = sim.FindFactionByTag("ARD");
      ASSERT_NE(volskaya, nullptr);
      ASSERT_NE(ardenia, nullptr);
      TGroup* garrison = AddStack(*volskaya, SiegesDrevanskRegion, "Drevansk Garrison", true,
                                  {SiegesVolLineBrigade, SiegesVolLineBrigade});
      ASSERT_NE(garrison, nullptr);
      GarrisonUID = garrison->UID;
      ASSERT_NE(AddStack(*ardenia, SiegesDrevanskRegion, "Army of the Drevna", false,
                         {SiegesArdLineBrigade, SiegesArdDragoons}),
                nullptr);
    });
  }

  // The row of the agenda table of the stack; empty when there is none.
  static std::string RowOf(const std::string& csv, int32_t uid) {
    std::istringstream lines(csv);
    for (std::string row; std::getline(lines, row);)
      if (row.rfind(std::to_string(uid) + ";", 0) == 0) return row;
    return {};
  }

  int32_t GarrisonUID = -1;
};

// Rests on the demo's Volskian city of Drevansk (a city-scape structure) and on Volskaya being played by the computer
// opponent while Ardenia's player hands in orders.
TEST_F(HostedAISiegesTest, TheGarrisonShutInDrevanskBreaksOutOrHoldsOn) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGameWithTheSiege());
  ResetLogger();
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  EXPECT_EQ(testing::CountLogLines("TAIEngine.CheckBesiegedGroups"), 0);
  EXPECT_EQ(testing::CountLogLines("TAIEngine.CheckBesieging"), 0);

  // The phase examined the garrison and decided: out alone, or wait for help.
  const std::string uid = std::to_string(GarrisonUID);
  // (The pass names its stacks anew: the garrison is found by its UID.)
  const int holds = testing::CountLogLinesWith({"_CBG_ " + uid + " ", "5 Drevansk", "Will wait for help"});
  const int breaks = testing::CountLogLinesWith({"_CBG_ " + uid + " ", "5 Drevansk", "Will break siege alone"});
  ASSERT_EQ(holds + breaks, 1);

  // The decision is among the garrison's agendas in the table of the turn.
  std::string csv;
  ASSERT_TRUE(platform::ReadWholeFile(AILogsFolder + "VOL1_Agendas.csv", csv));
  const std::string row = RowOf(csv, GarrisonUID);
  ASSERT_FALSE(row.empty()) << csv;
  EXPECT_NE(row.find(holds == 1 ? ";Wait for help: " : ";Break Siege: "), std::string::npos) << row;

  // Its orders reach the turn through Volskaya's orders file.
  std::string orders;
  ASSERT_TRUE(platform::ReadWholeFile(Saved(SiegesOrdersBackup), orders));
  std::istringstream lines(orders);
  bool listed = false;
  bool inGroup = false;
  for (std::string line; std::getline(lines, line);) {
    const size_t first = line.find_first_not_of(" \r");
    const std::string text =
        first == std::string::npos ? "" : line.substr(first, line.find_last_not_of(" \r") - first + 1);
    if (inGroup && text == uid) listed = true;
    inGroup = text == "{Group}";
  }
  EXPECT_TRUE(listed) << orders;

  // The demo's events, the siege of the summer among them, read without an error.
  const std::string report = Report(turnAfter);
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
}

}  // namespace
}  // namespace tolk
