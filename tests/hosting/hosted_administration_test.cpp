// Tests of the military administration in a whole hosted turn of the demo game: upkeep paid and kept in the
// history, conscripts varied, power burnt with its message, the redeploying stack arrived, and a seasoned regiment
// retrained with its message.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/log.h"
#include "core/uids.h"
#include "definitions/merchandise.h"
#include "forces/force_index.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "game/game_sim.h"
#include "hosted_demo_fixture.h"
#include "hosting/host.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;

// The demo's redeploying stack, where it starts and where it is sent; the seasoned regiment.
constexpr int32_t VolGarrison = 1001067, Kresnograd = 11, Gorelitsa = 10;
constexpr int32_t SeasonedRegiment = 1001013, RoyalLine = 15, Chasseurs = 16;
constexpr int32_t UpkeepHistory = 1102;
constexpr int32_t UpgradedMessage = 83;

// The fuel a nation burnt this turn, as its power message tells it; -1 without the message.
int32_t AdministrationPowerBurnt(TFaction& faction) {
  for (int32_t i = 0; i < faction.Events->Count(); ++i) {
    const TGameEvent* event = faction.Events->GetEvent(i);
    if (event->Title == "strEcoPowerCoalConsumption") return std::stoi(event->Param1);
  }
  return -1;
}

class HostedAdministrationTest : public testing::HostedDemoGameTest {};

// Rests on the demo's rules (upkeep, redeployment by rail, power burnt as coal), its railway cities (every nation
// owns one, so every nation burns power) and the coal each nation starts with.
TEST_F(HostedAdministrationTest, AHostedTurnPaysUpkeepAndPowerVariesConscriptsRedeploysAndRetrains) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ASSERT_TRUE(rulUnitMaintainance);
  ASSERT_EQ(rulStratRedeploy, 2);
  ASSERT_EQ(rulPowerUsage, 1);
  ASSERT_TRUE(rulPowerUsageIsCoal);
  int32_t turn = 0;
  int32_t conscriptsBefore = 0;
  InspectHostFile([&](TGameSim& sim) {
    turn = sim.CurrentTurn;
    TFaction* volskia = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskia, nullptr);
    conscriptsBefore = volskia->GetConscripts();
    TGroup* garrison = volskia->GetGroupByUID(VolGarrison, true);
    ASSERT_NE(garrison, nullptr);
    EXPECT_EQ(garrison->StartSubSpace, Kresnograd);
    EXPECT_TRUE(garrison->HasOrder(soStrategicRedeploy));
    EXPECT_EQ(garrison->RedeployRegionUID, Gorelitsa);
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    ASSERT_NE(ardenia, nullptr);
    TSubUnit* regiment = ardenia->GetSubUnitByUID(SeasonedRegiment, true);
    ASSERT_NE(regiment, nullptr);
    EXPECT_EQ(regiment->ModelUID, RoyalLine);
    EXPECT_GT(regiment->GetExpLevel(), 2);
  });

  ResetLogger();
  ASSERT_TRUE(HostTurn("Demo\\Demo~ARD.trn"));
  EXPECT_EQ(CountLogLinesWith({"THost.CalcUpkeepCosts"}), 0);
  EXPECT_EQ(CountLogLinesWith({"THost.CheckStratRedeployments"}), 0);
  EXPECT_GE(CountLogLinesWith({"UnitUpkeep:", "Money,"}), 3);
  EXPECT_GE(CountLogLinesWith({"- Conscripts production:", "- Conscripts decay:"}), 3);
  EXPECT_EQ(CountLogLinesWith({"THost.CheckPowerConsumption"}), 0);
  EXPECT_GE(CountLogLinesWith({"CheckPowerConsumption, AllPowerUsage"}), 3);
  // The demo's nations hold the coal their usage needs: none pays for it in capital, money or victory points.
  EXPECT_GE(CountLogLinesWith({"We have enough Power, will consume "}), 3);
  EXPECT_EQ(CountLogLinesWith({"Not enough power, will consume all"}), 0);

  InspectHostFile([&](TGameSim& sim) {
    EXPECT_EQ(sim.CurrentTurn, turn + 1);
    for (const char* tag : {"ARD", "VOL", "MAR"}) {
      SCOPED_TRACE(tag);
      TFaction* faction = sim.FindFactionByTag(tag);
      ASSERT_NE(faction, nullptr);
      EXPECT_LT(faction->History->GetTurnData(UpkeepHistory, turn), 0) << "the upkeep paid is kept, negative";
      EXPECT_GT(AdministrationPowerBurnt(*faction), 0) << "the coal burnt is reported to the nation";
    }
    TFaction* volskia = sim.FindFactionByTag("VOL");
    EXPECT_NE(volskia->GetConscripts(), conscriptsBefore);
    TGroup* garrison = volskia->GetGroupByUID(VolGarrison, true);
    ASSERT_NE(garrison, nullptr);
    EXPECT_EQ(garrison->StartSubSpace, Gorelitsa);
    EXPECT_FALSE(garrison->HasOrder(soStrategicRedeploy));
    EXPECT_EQ(garrison->RedeployRegionUID, -1);
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    TSubUnit* regiment = ardenia->GetSubUnitByUID(SeasonedRegiment, true);
    ASSERT_NE(regiment, nullptr);
    EXPECT_EQ(regiment->ModelUID, Chasseurs);
    bool told = false;
    for (int32_t i = 0; i < ardenia->Events->Count(); ++i)
      if (ardenia->Events->GetEvent(i)->EventType == UpgradedMessage) told = true;
    EXPECT_TRUE(told) << "the upgrade is reported to Ardenia";
    bool redeployReported = false;
    for (int32_t i = 0; i < volskia->Events->Count(); ++i)
      if (volskia->Events->GetEvent(i)->Title.find("Strategic redeployment finished") == 0) redeployReported = true;
    EXPECT_TRUE(redeployReported);
  });
}

TEST_F(HostedAdministrationTest, TheRedeploymentProbeLeavesNoTraceBehindItsPathTest) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  InspectHostFile([&](TGameSim& sim) {
    TFaction* volskia = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskia, nullptr);
    TGroup* garrison = volskia->GetGroupByUID(VolGarrison, true);
    ASSERT_NE(garrison, nullptr);
    const int32_t groups = volskia->GroupCount();
    const int32_t indexed = TForceIndex::GroupCount();
    const int32_t counter = GameUIDCounter;
    TextLines before;
    ASSERT_TRUE(volskia->Serialize(before));
    EXPECT_TRUE(volskia->StratRedeploy(*garrison, Gorelitsa));
    EXPECT_FALSE(volskia->HasRedeployProbe());
    EXPECT_EQ(volskia->GroupCount(), groups);
    EXPECT_EQ(TForceIndex::GroupCount(), indexed);
    EXPECT_EQ(GameUIDCounter, counter);
    TextLines after;
    ASSERT_TRUE(volskia->Serialize(after));
    EXPECT_EQ(after, before);
    // Without rail transport left the stack may not start. Under the demo's
    // advanced economy the rail pool is the cached sum of its railway cities.
    ASSERT_EQ(rulEconomyMode, 2);
    volskia->RailPoolCache = garrison->GetTransportWeight() - 1;
    EXPECT_FALSE(volskia->StratRedeploy(*garrison, Gorelitsa));
    volskia->RailPoolCache = garrison->GetTransportWeight();
    EXPECT_TRUE(volskia->StratRedeploy(*garrison, Gorelitsa));
    // A target at a lower transport level is refused.
    volskia->RailPoolCache = 50;
    EXPECT_FALSE(volskia->StratRedeploy(*garrison, 12));
  });
}

}  // namespace
}  // namespace tolk
