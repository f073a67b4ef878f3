// Tests of the demo's trade compact in a hosted turn of the demo game: Ardenia's sale and purchase in Western Tolkia,
// its claim on CompactClaim and the telegraph mastered by script, whose event runs, reach the host and turn files.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "diplomacy/research_items.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/trade_entries.h"
#include "game/game_sim.h"
#include "hosted_script_fixture.h"
#include "platform/files.h"
#include "script/event_states.h"

namespace tolk {
namespace {

using testing::DemoTurnFile;

constexpr int32_t CompactArea = 11;
constexpr int32_t CompactMinerals = 5;
constexpr int32_t CompactWine = 23;
// The claim is a region and the telegraph a research item; that both are 4 is a coincidence of
// separate numberings.
constexpr int32_t CompactClaim = 4;
constexpr int32_t CompactTelegraph = 4;
constexpr const char* CompactTelegraphEvent = "TelegraphLines";

class HostedFactionTradeTest : public testing::HostedScriptTest {
 protected:
  // ResSctReportBase is a global, so its value is saved in the initializer list, before the body
  // points it into the test's own temporary folder.
  HostedFactionTradeTest() : savedResearch_(ResSctReportBase) {
    ResSctReportBase = Temp.Root + "ResReports";
    Temp.Write("ResReports/.keep", "");
  }
  // Puts the global back, so that tests run later in the same process do not use this test's
  // temporary path.
  ~HostedFactionTradeTest() override { ResSctReportBase = savedResearch_; }

  // Loads the player's turn file and hands Ardenia, as that file holds it, to the check.
  void InspectTurnFile(const std::function<void(TFaction&)>& check) {
    TGameSim& sim = CreateGameSim();
    const bool loaded = sim.OnLoadGame_FilePicked(Saved(DemoTurnFile));
    EXPECT_TRUE(loaded) << "the turn file could not be read";
    // A failed load gives a null faction, so the check is skipped. EXPECT is used instead of
    // ASSERT so that control still reaches FreeGameSim; the faction passed to the check must not
    // be kept after it returns.
    TFaction* ardenia = loaded ? sim.FindFactionByTag("ARD") : nullptr;
    EXPECT_NE(ardenia, nullptr);
    if (ardenia) check(*ardenia);
    FreeGameSim();
  }

  // Shared by the host file and turn file checks. Each ASSERT guards the pointer used after it
  // and, on failure, leaves only this function, so the caller still frees its game.
  static void ExpectCompact(TFaction& ardenia) {
    const TEcoResourceInfos* sale = ardenia.FindSale(CompactMinerals, CompactArea);
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->Quantity, 12);
    const TEcoResourceInfos* purchase = ardenia.FindPurchase(CompactWine, CompactArea);
    ASSERT_NE(purchase, nullptr);
    EXPECT_EQ(purchase->Quantity, 4);
    // Only the purchase has its price checked; for the sale the quantity alone is fixed here.
    EXPECT_EQ(purchase->Price, 95);
    EXPECT_TRUE(ardenia.BaseClaimedRegions.Contains(CompactClaim, false));
    ASSERT_NE(ardenia.Research, nullptr);
    EXPECT_TRUE(ardenia.Research->IsMastered(CompactTelegraph));
  }

 private:
  std::string savedResearch_;
};

TEST_F(HostedFactionTradeTest, TheCompactChangesArdeniaInTheFirstTurnAndTheTelegraphOpensItsEvent) {
  CopyDemoGame();
  // The starting game must hold no part of the compact, otherwise the checks after the turn could
  // pass without the event having done anything.
  InspectHostFile([](TGameSim& sim) {
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    ASSERT_NE(ardenia, nullptr);
    EXPECT_EQ(ardenia->FindSale(CompactMinerals, CompactArea), nullptr);
    EXPECT_EQ(ardenia->FindPurchase(CompactWine, CompactArea), nullptr);
    EXPECT_FALSE(ardenia->BaseClaimedRegions.Contains(CompactClaim, false));
    // A faction without a research object counts as not having mastered the telegraph.
    EXPECT_FALSE(ardenia->Research && ardenia->Research->IsMastered(CompactTelegraph));
    EXPECT_EQ(sim.EventStates->FindByName(CompactTelegraphEvent), nullptr);
  });

  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  const std::string report = Report(turnAfter);
  ASSERT_FALSE(report.empty()) << "no script report for turn " << turnAfter;
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
  // The numbers in these lines match the constants, such as area 11, amounts 12 and 4, and price
  // 95. The sale's line stops before its price, which is left open.
  for (const char* line :
       {"ChangeSellTransaction This resource: Minerals is sold by Kingdom of Ardenia in 11 Western Tolkia with this "
        "amount: 12 and Price:",
        "ChangeBuyTransaction This resource: Wine is bought by Kingdom of Ardenia in 11 Western Tolkia with this "
        "amount: 4 and Price: 95",
        "AddClaimedRegions Kingdom of Ardenia Claimed region added 4 Kamenskoy",
        "SetTechDiscovery: RI not known, will be added",
        "SetTechDiscovery: Discovery Percentage for RI 4 set to 100"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;

  InspectHostFile([](TGameSim& sim) {
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    ASSERT_NE(ardenia, nullptr);
    ExpectCompact(*ardenia);
    // The telegraph's own event ran once, in an engine of its own.
    const TEventState* state = sim.EventStates->FindByName(CompactTelegraphEvent);
    ASSERT_NE(state, nullptr);
    // One hosted turn is enough for both steps: the telegraph is mastered and the event that
    // depends on it has already run, exactly once.
    EXPECT_EQ(state->Occurences, 1);
  });
  // Ardenia's player must see the same compact as the host; the event's state is checked in the
  // host file only.
  InspectTurnFile([](TFaction& ardenia) { ExpectCompact(ardenia); });
}

}  // namespace
}  // namespace tolk
