// A hosted turn of the demo game with the computer opponent playing Volskaya, one of whose columns stands in the
// winter marshes of Chernovod with its wagons nearly empty: the column falls back to a region where it can resupply,
// as the AI log, the agenda table and the orders file show.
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

constexpr const char* SupplyOrdersBackup = "Demo\\Backup1\\Demo~VOL.ord";
constexpr int32_t SupplyChernovod = 13;
constexpr int32_t SupplyLineBrigade = 16;  // Volskayan unit definitions
constexpr int32_t SupplyJaegers = 17;
constexpr int32_t SupplyColumn = 20;
constexpr int32_t SupplyBelozhar = 19;  // a Volskayan depot

class HostedAISupplyTest : public testing::HostedAIDemoTest {
 protected:

  // The copy of the demo game with a hungry Volskayan column at Chernovod in its host file: a line brigade and its
  // jaegers with a tenth of their general supply left. The demo's own event brings a ragged column there at the end
  // of the first turn; built here before it, the column meets the computer opponent on the turn it plays Volskaya.
  void CopyDemoGameWithHungryColumn() {
    CopyDemoGameEditing([&](TGameSim& sim) {
      TFaction* volskaya = sim.FindFactionByTag("VOL");
      ASSERT_NE(volskaya, nullptr);
      TGroup* column =
          volskaya->CreateGroup(volskaya->Regions->Fetch(SupplyChernovod, true), -2, 1, false, 0, 0, "VOL Hungry Column");
      ASSERT_NE(column, nullptr);
      for (int32_t definition : {SupplyLineBrigade, SupplyJaegers}) {
        TUnit* unit = column->CreateUnit(definition, -2, 4, "_genName");
        ASSERT_NE(unit, nullptr);
        ASSERT_TRUE(unit->CreateSubUnitsFromDef(-1, 100, 100, 0));
      }
      column->Update(3);
      column->TakeSupply(0, column->GetTotalSupplies(0) - column->GetTotalStorage(0) / 10, false);
      ASSERT_LE(column->GetSupplyPercent(0), 10);
      ColumnUID = column->UID;
      BrigadeUID = column->GetUnit(0)->UID;
    });
  }


  int32_t ColumnUID = -1;
  int32_t BrigadeUID = -1;

  // The UID of the stack whose block in an orders text holds the unit; empty when none does.
  static std::string SupplyStackHolding(const std::string& orders, int32_t unitUID) {
    std::istringstream lines(orders);
    std::string stack, previous;
    for (std::string line; std::getline(lines, line);) {
      const size_t first = line.find_first_not_of(" \r");
      const std::string text =
          first == std::string::npos ? "" : line.substr(first, line.find_last_not_of(" \r") - first + 1);
      if (previous == "{Group}") stack = text;
      if (previous == "{Unit}" && text == std::to_string(unitUID)) return stack;
      previous = text;
    }
    return {};
  }
};

TEST_F(HostedAISupplyTest, AHungryColumnFallsBackToResupply) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGameWithHungryColumn());
  ResetLogger();
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  EXPECT_EQ(testing::CountLogLines("TAIEngine.CheckForLandResupply"), 0);

  // Its row of the agenda table takes a resupply in a region other than its marsh, a region the resupply phase
  // named on the AI log.
  std::string csv;
  ASSERT_TRUE(platform::ReadWholeFile(AILogsFolder + "VOL1_Agendas.csv", csv));
  std::vector<std::string> row;
  std::istringstream rows(csv);
  for (std::string line; std::getline(rows, line);) {
    if (line.rfind(std::to_string(ColumnUID) + ";", 0) != 0) continue;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ';');) row.push_back(field);
  }
  ASSERT_GE(row.size(), 7u) << csv;
  const std::string mission = row[6];
  ASSERT_EQ(mission.rfind("Resupply > ", 0), 0u) << mission;
  const std::string target = mission.substr(11, mission.find(' ', 11) - 11);
  EXPECT_NE(target, std::to_string(SupplyChernovod));
  // The log names the stack as it was called then: the reconnaissance phase may since have taken its light troops
  // away and the stack been named anew, so the line is found by its target.
  EXPECT_GE(testing::CountLogLinesWith({"CheckForLandResupply", "will resupply, in region " + target + " "}), 1);

  // Its orders carry the way there: the orders file sends it from Chernovod to that region. A later phase may
  // have merged the column into another stack of the marsh (the log says so): its brigade then stands there in
  // that stack.
  std::string orders;
  ASSERT_TRUE(platform::ReadWholeFile(Saved(SupplyOrdersBackup), orders));
  const std::string holder = SupplyStackHolding(orders, BrigadeUID);
  const std::vector<std::string> head = GroupHead(orders, holder);
  ASSERT_EQ(head.size(), 10u) << orders;
  EXPECT_EQ(head[3], std::to_string(SupplyChernovod));  // where it stands
  if (holder == std::to_string(ColumnUID)) {
    EXPECT_EQ(head[9], target);  // where it goes
  } else {
    EXPECT_EQ(testing::CountLogLinesWith({std::to_string(ColumnUID), "will be merged into", holder}), 1);
  }

  // At the end of the turn the demo's own supply train and ragged column arrive, built by its script without an error.
  const std::string report = Report(turnAfter);
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
  InspectHostFile([](TGameSim& sim) {
    TFaction* volskaya = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskaya, nullptr);
    bool train = false, ragged = false;
    for (TGroup* stack : volskaya->Groups()) {
      // A stack of one unit takes the unit's name.
      if (stack->StartSubSpace == SupplyBelozhar && stack->Count() == 1 && stack->GetUnit(0)->UnitType == SupplyColumn &&
          stack->CountSupplyUnits() == 1)
        train = true;
      if (stack->Name == "VOL Ragged Column" && stack->StartSubSpace == SupplyChernovod && stack->Count() == 2 &&
          stack->GetAvgCohesionPct() < 60)
        ragged = true;
    }
    EXPECT_TRUE(train);
    EXPECT_TRUE(ragged);
  });
}

}  // namespace
}  // namespace tolk
