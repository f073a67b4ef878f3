// A hosted turn of the demo game with the computer opponent playing Volskaya, whose iron-works railway at Gorelitsa
// lies torn up with a brigade of pioneers beside it: the pioneers are ordered to repair the railway or to set up a
// depot at the works, and the order reaches Volskaya's orders file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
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
#include "map/region_common.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {
namespace {

constexpr const char* DepotsOrdersBackup = "Demo\\Backup1\\Demo~VOL.ord";
constexpr int32_t DepotsHostedGorelitsa = 10;
constexpr int32_t DepotsHostedLineBrigade = 16;  // the Volskayan line brigade's unit definition
constexpr int32_t DepotsHostedDestroyedRail = 131;
constexpr int32_t DepotsHostedRepairedRail = 3;
constexpr int32_t DepotsHostedRepairKind = 33;
constexpr int32_t DepotsHostedDepotKind = 24;
constexpr const char* DepotsHostedPioneers = "VOL Railway Pioneers";
constexpr const char* DepotsHostedBrigadeName = "Volsk Pioneer Brigade";

class HostedAIDepotsTest : public testing::HostedAIDemoTest {
 protected:
  HostedAIDepotsTest() : savedFullLib_(AIFullLib), savedEconomy_(rulEconomyMode) {
    // Without the full library the holding phase stays out: it would offer the pioneers to keep their position.
    AIFullLib = false;
  }
  ~HostedAIDepotsTest() override {
    AIFullLib = savedFullLib_;
    rulEconomyMode = savedEconomy_;
  }

  // The copy of the demo game with the demo's Gorelitsa railway in its host file: the railway torn up, Volskaya's
  // war supplies to pay the repair and the brigade of pioneers at the works. The demo's own events bring the same,
  // the railway at the end of the first turn and the pioneers in the spring; built here before them, they meet the
  // computer opponent on the one turn it plays Volskaya.
  void CopyDemoGameWithTornRailway() {
    CopyDemoGameEditing([&](TGameSim& sim) {
      TFaction* volskaya = sim.FindFactionByTag("VOL");
      ASSERT_NE(volskaya, nullptr);
      sim.RegionCmns->Get(DepotsHostedGorelitsa)->TransportLvl = DepotsHostedDestroyedRail;
      volskaya->SetWSU(volskaya->GetWSU() + 90);
      // The simple economy, where the rail pool is the faction's own stock of rail transport: the demo's advanced
      // economy counts only the levels of the cities on a railway, which leaves every nation of the demo short of a
      // single repair.
      rulEconomyMode = 1;
      volskaya->SetRailPool(std::max(volskaya->GetRailPool(), 30));
      // In winter quarters every stack of the frozen east that is not well supplied and safe falls back to resupply,
      // the pioneers with it; this staff keeps its stacks at work through the winter.
      volskaya->AIGuide.Params[TAIFactionGuide::aiCLR_WinterQuarters] = 0;
      TGroup* pioneers = volskaya->CreateGroup(volskaya->Regions->Fetch(DepotsHostedGorelitsa, true), -2, 1, false, 0,
                                               0, DepotsHostedPioneers);
      ASSERT_NE(pioneers, nullptr);
      TUnit* brigade = pioneers->CreateUnit(DepotsHostedLineBrigade, -2, 4, DepotsHostedBrigadeName);
      ASSERT_NE(brigade, nullptr);
      ASSERT_TRUE(brigade->CreateSubUnitsFromDef(-1, 100, 100, 0));
      pioneers->Update(3);
      PioneersUID = pioneers->UID;
    });
  }


  int32_t PioneersUID = -1;
  bool savedFullLib_;
  int32_t savedEconomy_;
};

// Rests on the demo's Gorelitsa railway (Tolk/Includes/DemoAIDepots.inc): its torn-up rails, Volskaya's war supplies
// and its pioneer brigade at the works, in Volskaya's home theatre.
TEST_F(HostedAIDepotsTest, ThePioneersAreOrderedToRepairTheRailwayOrBuildADepot) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGameWithTornRailway());
  ResetLogger();
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  EXPECT_EQ(testing::CountLogLines("TAIEngine.RepairRailNetwork"), 0);
  EXPECT_EQ(testing::CountLogLines("TAIEngine.BuildAssets"), 0);

  // The rail phase weighs the railway (once in each of Volskaya's theatres that hold it) and sends the pioneers
  // standing there, once for the faction's turn; the depot phase may offer them a depot as well.
  const std::string uid = std::to_string(PioneersUID);
  EXPECT_GE(testing::CountLogLinesWith({"_RRN_ Region", "10 Gorelitsa", "Interest value: "}), 1);
  EXPECT_EQ(testing::CountLogLinesWith({"_RRN_ - Repairing rail", uid + " ", "will repair in region Gorelitsa"}), 1);
  const int depots = testing::CountLogLinesWith({"_BDA_ - Build Depot", uid + " "});
  // Under the copy's simple economy the depot phase runs its body: it counts the supply units of the theatres.
  EXPECT_GE(testing::CountLogLines("Entering Build Depots Assets"), 1);
  EXPECT_GE(testing::CountLogLines("_BDA_ Nb of land supply units in theater"), 1);

  // The pioneers' orders carry the agenda chosen for them, a repair or a depot, into Volskaya's orders file.
  std::string orders;
  ASSERT_TRUE(platform::ReadWholeFile(Saved(DepotsOrdersBackup), orders));
  const std::vector<std::string> block = GroupBlock(orders, uid);
  ASSERT_FALSE(block.empty()) << orders;
  bool repairOrdered = false, depotOrdered = false;
  for (const std::string& line : block) {
    // An agenda's text opens with its stack, a spare field and its kind.
    if (line.find(uid + "|-1|" + std::to_string(DepotsHostedRepairKind) + "|") != std::string::npos)
      repairOrdered = true;
    if (line.find(uid + "|-1|" + std::to_string(DepotsHostedDepotKind) + "|") != std::string::npos)
      depotOrdered = true;
  }
  EXPECT_TRUE(repairOrdered || depotOrdered) << orders;
  if (depotOrdered) {
    EXPECT_EQ(depots, 1);
  }

  // At the end of the turn the demo's own event tears up the same railway, without an error; its pioneers come in
  // the spring.
  const std::string report = Report(turnAfter);
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
  EXPECT_NE(report.find("Transport Level Gorelitsa set to 131"), std::string::npos) << report;
  // The closing step that follows the events may mend the rails at once (the inhabitants' repair is a roll on the
  // region's development; the pioneers' own repair another), so the railway ends torn up or repaired.
  InspectHostFile([](TGameSim& sim) {
    const int32_t level = sim.RegionCmns->Get(DepotsHostedGorelitsa)->TransportLvl;
    EXPECT_TRUE(level == DepotsHostedDestroyedRail || level == DepotsHostedRepairedRail) << level;
  });
}

}  // namespace
}  // namespace tolk
