// Tests of the demo game's air reconnaissance in a hosted turn: the airships fly their reconnaissance on one day of the turn and each flight leaves its outcome in its nation's messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "hosting/hosted_demo_fixture.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::DemoTurnFile;

// The air battle messages of a reconnaissance met by enemy planes.
constexpr int32_t HostedAirReconMission = 200, HostedAirReconCounter = 201;

class HostedAirTest : public testing::HostedDemoGameTest {
 protected:
  static bool IsReconOutcome(const TGameEvent& event) {
    return event.Title == "strAirRecoFail" || event.Title == "strAirRecoSuccess" ||
           event.Title == "strAirRecoMajorSuccess";
  }
};

// Rests on the demo's airships: Ardenia's aerostats at Valmeuse and Volskaya's airships at Kamenskoy, each in
// reach of the other's army. Whatever the dice, the reconnaissance flies on one day of the turn, and every flight
// leaves its outcome, or the report of the air battle that turned it back, in its nation's messages.
TEST_F(HostedAirTest, TheAirshipsScoutOnOneDayOfTheTurn) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  // The demo game that every hosted test, the one hosting it twice included, starts from holds them.
  InspectHostFile([](TGameSim& sim) {
    ASSERT_NE(Named(sim.FindFactionByTag("ARD"), "ARD Aerostat Section"), nullptr);
    ASSERT_NE(Named(sim.FindFactionByTag("VOL"), "VOL Airship Detachment"), nullptr);
  });

  ResetLogger();
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  EXPECT_EQ(CountLogLines("Exception caught"), 0);
  EXPECT_EQ(CountLogLines("Starting CheckAirRecons"), 1) << "the reconnaissance flies on one day only";

  InspectHostFile([](TGameSim& sim) {
    TFaction* ard = sim.FindFactionByTag("ARD");
    TFaction* vol = sim.FindFactionByTag("VOL");
    ASSERT_NE(ard, nullptr);
    ASSERT_NE(vol, nullptr);
    std::set<std::string> reconDays;
    int32_t flights = 0;
    for (TFaction* faction : {ard, vol})
      for (int32_t i = 0; i < faction->Events->Count(); ++i) {
        const TGameEvent& event = *faction->Events->GetEvent(i);
        if (IsReconOutcome(event)) {
          reconDays.insert(event.Param2);
          ++flights;
        } else if (event.EventType == HostedAirReconMission || event.EventType == HostedAirReconCounter) {
          ++flights;
        }
      }
    EXPECT_GT(flights, 0) << "no reconnaissance flew";
    EXPECT_LE(reconDays.size(), 1u) << "every outcome names the one day of the reconnaissance";
  });
}

}  // namespace
}  // namespace tolk
