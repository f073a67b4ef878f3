// Tests of the demo game's first-turn battles in a hosted turn: the airships' reconnaissance fights an air battle whose
// report travels in the turn messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "battles/complex_report.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "hosted_demo_fixture.h"

namespace tolk {
namespace {

using testing::DemoTurnFile;

// The air battle messages of a reconnaissance: the mission's and the counter's.
constexpr int32_t ReconMissionMessage = 200, ReconCounterMessage = 201;
// Where Ardenia's army and airships stand, and the two nations' airships as the reports name them.
constexpr int32_t Valmeuse = 1;
constexpr const char* ArdAirship = "Royal Aerostat";
constexpr const char* VolAirship = "Imperial Airship";

class HostedBattlesTest : public testing::HostedDemoGameTest {
 protected:
  // The faction's messages of the kinds given.
  static std::vector<const TGameEvent*> Messages(const TFaction& faction, std::initializer_list<int32_t> kinds) {
    std::vector<const TGameEvent*> found;
    for (int32_t i = 0; i < faction.Events->Count(); ++i) {
      const TGameEvent* event = faction.Events->GetEvent(i);
      for (int32_t kind : kinds)
        if (event->EventType == kind) found.push_back(event);
    }
    return found;
  }
};

// Volskaya's airships at Kamenskoy scout the strongest Ardenian force in
// their reach, the army at Valmeuse, where Ardenia's airships rise against
// them: the turn's reconnaissance fights an air battle over Valmeuse. Its
// report is a "#CoRe#" text in a message to each side, which the host file
// and each side's turn file keep and give back whole, with the planes of
// both sides in their lists.
TEST_F(HostedBattlesTest, TheReconnaissanceFightsAnAirBattleWhoseReportSurvivesSaveAndLoad) {
  CopyDemoGame();
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  std::map<std::string, std::string> hostReports;
  InspectHostFile([&hostReports](TGameSim& sim) {
    for (const char* tag : {"ARD", "VOL"}) {
      SCOPED_TRACE(tag);
      const TFaction* faction = sim.FindFactionByTag(tag);
      ASSERT_NE(faction, nullptr);
      const auto reports = Messages(*faction, {ReconMissionMessage, ReconCounterMessage});
      ASSERT_EQ(reports.size(), 1u);
      const TGameEvent& event = *reports[0];
      EXPECT_EQ(event.RegionUID, Valmeuse);
      const TFaction* enemy = sim.FindFactionByTag(std::string(tag) == "ARD" ? "VOL" : "ARD");
      EXPECT_EQ(event.OtherFactionUID, enemy->UID);
      ASSERT_EQ(event.Attachment.rfind("#CoRe#", 0), 0u) << event.Attachment;
      TComplexReport report;
      report.FromText(event.Attachment);
      EXPECT_EQ(report.ToText(), event.Attachment) << "read back, the report writes the same text";
      // The planes at the start: the faction's own two, then the enemy's two.
      const char* own = std::string(tag) == "ARD" ? ArdAirship : VolAirship;
      const char* other = std::string(tag) == "ARD" ? VolAirship : ArdAirship;
      ASSERT_EQ(report.Planes[0].size(), 2u);
      ASSERT_EQ(report.Planes[1].size(), 2u);
      EXPECT_EQ(report.Planes[0][0].Name, own);
      EXPECT_EQ(report.Planes[1][0].Name, other);
      hostReports[tag] = event.Attachment;
    }
  });
  // Each side's turn file carries the same report.
  for (const char* tag : {"ARD", "VOL"}) {
    SCOPED_TRACE(tag);
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(std::string("Demo\\Demo~") + tag + ".trn")));
    const TFaction* faction = sim.FindFactionByTag(tag);
    ASSERT_NE(faction, nullptr);
    const auto reports = Messages(*faction, {ReconMissionMessage, ReconCounterMessage});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->Attachment, hostReports[tag]);
    FreeGameSim();
  }
}

}  // namespace
}  // namespace tolk
