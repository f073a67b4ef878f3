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
constexpr const char* SiegesInclude = "DemoAISieges.inc";
constexpr const char* SiegesSummer = "1850/06/01";  // the date of the demo's siege of Drevansk

class HostedAISiegesTest : public testing::HostedAIDemoTest {
 protected:

  // The copy of the demo game with the demo's own siege of Drevansk already laid: the include's events, dated for
  // the summer, run on the copy as at their date, so that the Volskian garrison behind the walls and the column of
  // the Army of the Drevna before them meet the computer opponent on the one turn it plays Volskaya. The demo keeps
  // the siege for the summer: laid from the first turn, it would give Volskaya's staff a siege to break or relieve,
  // with its field army next door at Ostrakov, in every other hosted turn of the demo.
  void CopyDemoGameWithTheSiege() {
    CopyDemoGameEditing([&](TGameSim& sim) {
      ASSERT_NO_FATAL_FAILURE(RunDemoIncludeAt(sim, SiegesInclude, SiegesSummer));
      TFaction* volskaya = sim.FindFactionByTag("VOL");
      TFaction* ardenia = sim.FindFactionByTag("ARD");
      ASSERT_NE(volskaya, nullptr);
      ASSERT_NE(ardenia, nullptr);
      for (const TGroup* stack : volskaya->Groups())
        if (stack->GetName() == "Drevansk Garrison" && stack->StartSubSpace == SiegesDrevanskRegion) {
          EXPECT_EQ(stack->InStructure, 1);
          GarrisonUID = stack->UID;
        }
      ASSERT_GE(GarrisonUID, 0);
      bool column = false;
      for (const TGroup* stack : ardenia->Groups())
        column = column || (stack->GetName() == "Army of the Drevna" && stack->StartSubSpace == SiegesDrevanskRegion);
      ASSERT_TRUE(column);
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

// Rests on the demo's Volskian city of Drevansk (a city-scape structure), the demo's siege of it (DemoAISieges.inc)
// and on Volskaya being played by the computer opponent while Ardenia's player hands in orders.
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
