// Tests of the demo's region change in a hosted turn of the demo game: the flight from the marshes lowers Volskia's
// control of Chernovod and takes people from it at the end of the first turn, and the change reaches the host file
// and the turn files.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "factions/faction.h"
#include "game/game_sim.h"
#include "hosted_script_fixture.h"
#include "map/region.h"
#include "map/region_common.h"
#include "script/event_states.h"

namespace tolk {
namespace {

constexpr int32_t Chernovod = 13;
constexpr int32_t FlightControl = 80;
constexpr int32_t FlightPeople = 600;
constexpr const char* FlightEvent = "The Flight from the Marshes";

// Volskia's control of Chernovod and the people living there, as one game file holds them.
struct MarshState {
  int32_t Control = -1;
  int32_t Population = -1;
};

MarshState ReadMarsh(TGameSim& sim) {
  MarshState state;
  TFaction* volskia = sim.FindFactionByTag("VOL");
  EXPECT_NE(volskia, nullptr);
  if (!volskia) return state;
  const TRegion* record = volskia->Regions->Fetch(Chernovod, false);
  EXPECT_NE(record, nullptr) << "Volskia holds no record of Chernovod";
  if (record) state.Control = record->Control;
  if (TRegionCmn* common = sim.RegionCmns->Get(Chernovod)) state.Population = common->GetPopTotal();
  return state;
}

class HostedRegionChangeTest : public testing::HostedScriptTest {
 protected:
  // Loads a turn file of the game and reads the marsh from it.
  MarshState TurnFileMarsh(const std::string& file) {
    TGameSim& sim = CreateGameSim();
    const bool loaded = sim.OnLoadGame_FilePicked(Saved(file));
    EXPECT_TRUE(loaded) << file << " could not be read";
    const MarshState state = loaded ? ReadMarsh(sim) : MarshState{};
    FreeGameSim();
    return state;
  }
};

TEST_F(HostedRegionChangeTest, TheFlightFromTheMarshesReachesTheTurnFiles) {
  CopyDemoGame();
  MarshState before;
  InspectHostFile([&](TGameSim& sim) {
    before = ReadMarsh(sim);
    EXPECT_EQ(sim.EventStates->FindByName(FlightEvent), nullptr);
  });
  ASSERT_EQ(before.Control, 100);
  ASSERT_GT(before.Population, FlightPeople);

  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  const std::string report = Report(turnAfter);
  ASSERT_FALSE(report.empty()) << "no script report for turn " << turnAfter;
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
  EXPECT_NE(report.find("SetControl Chernovod set to 80"), std::string::npos) << report;
  // The report gives the population the event left; the turn files hold that same figure.
  const std::string popLine = "ChgPopulation: Chernovod new population: ";
  const size_t at = report.find(popLine);
  ASSERT_NE(at, std::string::npos) << report;
  const int32_t after = std::stoi(report.substr(at + popLine.size()));
  // A month's growth of the marsh is far smaller than the people who left.
  EXPECT_LT(after, before.Population) << "before the turn " << before.Population;

  MarshState hosted;
  InspectHostFile([&](TGameSim& sim) {
    hosted = ReadMarsh(sim);
    const TEventState* state = sim.EventStates->FindByName(FlightEvent);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->Occurences, 1);
  });
  EXPECT_EQ(hosted.Control, FlightControl);
  EXPECT_EQ(hosted.Population, after);
  for (const char* file : {"Demo\\Demo~VOL.trn", "Demo\\Demo~ARD.trn"}) {
    const MarshState turn = TurnFileMarsh(file);
    EXPECT_EQ(turn.Population, after) << file;
    if (std::string(file) == "Demo\\Demo~VOL.trn") {
      EXPECT_EQ(turn.Control, FlightControl) << file;
    }
  }
}

}  // namespace
}  // namespace tolk
