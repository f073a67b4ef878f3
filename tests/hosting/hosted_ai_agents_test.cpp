// A hosted turn of the demo game with the computer opponent playing Volskaya, whose guide charges General Kolbasin
// with leading the field army through Gorelitsa to Lisseau and Ardenbourg: the agent's census shows its leader bound
// and an objective picked, his stack is sent on it, and the agent travels on in Volskaya's guide.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ai/ai_agents.h"
#include "core/int_lists.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/uids.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_ai_fixture.h"
#include "platform/files.h"

namespace tolk {
namespace {

class HostedAIAgentsTest : public testing::HostedAIDemoTest {
 protected:

  // The copy of the demo game with the agent in Volskaya's guide, as the script keyword AI.AddLeaderAgent makes it:
  // the demo's "Leader offensive" definition (UID 1) on the leader of the field army, priority 500, objectives
  // Gorelitsa, Lisseau and Ardenbourg. Kept out of the demo's own scenario: a field army committed to its agent every
  // turn would no longer take the defences and local attacks the other hosted checks of the demo look for.
  void CopyDemoGameWithAgent() {
    CopyDemoGameEditing([&](TGameSim& sim) {
      TFaction* volskaya = sim.FindFactionByTag("VOL");
      ASSERT_NE(volskaya, nullptr);
      TGroup* army = volskaya->GetGroupByUID(FieldArmy, true);
      ASSERT_NE(army, nullptr);
      ASSERT_NE(army->GetLeader(), nullptr);
      TIntList objectives;
      for (int32_t region : {10, 9, 8}) objectives.Add(region);
      ASSERT_TRUE(AddLeaderAgent(*volskaya, army->GetLeader()->UID, 1, 500, objectives));
    });
  }

  static constexpr int32_t FieldArmy = 1001051;  // the demo's VOL Field Army, led by General Yuri Kolbasin
};

// Rests on the demo's VOL Field Army under General Yuri Kolbasin at Ostrakov, the "Leader offensive" agent
// definition (Tolk/GameData/AI/Offensive.aia) and the agent CopyDemoGameWithAgent adds.
TEST_F(HostedAIAgentsTest, KolbasinsAgentSendsHisStackOnItsObjectives) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGameWithAgent());
  ResetLogger();
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  EXPECT_EQ(testing::CountLogLines("TAIEngine.CheckAgents"), 0);
  EXPECT_EQ(testing::CountLogLines("TAIEngine.ProcessAgents"), 0);

  std::string census;
  ASSERT_TRUE(platform::ReadWholeFile(AILogsFolder + "VOL1_Agents.txt", census));
  EXPECT_EQ(census.rfind("Active: 1 Dormant: 0 Dead: 0\r\n", 0), 0u) << census;
  EXPECT_NE(census.find(" Valid Host General Yuri Kolbasin in region "), std::string::npos) << census;
  // The leader advances: an objective not yet held is picked for his stack, which is given an Attack agenda on it.
  const size_t picked = census.find(" Picked region (FIFO) ");
  ASSERT_NE(picked, std::string::npos) << census;
  const bool onObjective = census.find(" Picked region (FIFO) 10 ") != std::string::npos ||
                           census.find(" Picked region (FIFO) 9 ") != std::string::npos ||
                           census.find(" Picked region (FIFO) 8 ") != std::string::npos;
  EXPECT_TRUE(onObjective) << census;
  int entered = 0;
  for (const std::string& line : LogBuffers[ChannelAI])
    if (line.find("Entering ProcessAgents (_PCA_)") != std::string::npos) ++entered;
  // Only Volskaya walks agents: the League, played after it, has none.
  EXPECT_EQ(entered, 1);
  // Ardenia, without agents, has no census.
  EXPECT_FALSE(platform::FileExists(AILogsFolder + "ARD1_Agents.txt"));

  // The agent reaches the next turn in Volskaya's guide through its orders file. The demo's own script gives
  // Volskaya a second agent at the end of the first turn (Tolk/Includes/DemoAIAgents.inc, priority 10): this one
  // is found by the general it is hosted by.
  InspectHostFile([](TGameSim& sim) {
    TFaction* volskaya = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskaya, nullptr);
    const TGroup* army = volskaya->GetGroupByUID(FieldArmy, true);
    ASSERT_NE(army, nullptr);
    ASSERT_NE(army->GetLeader(), nullptr);
    const TAIAgent* agent = nullptr;
    for (int32_t i = 0; i < volskaya->AIGuide.Agents.Count(); ++i)
      if (volskaya->AIGuide.Agents.At(i)->HostUID == army->GetLeader()->UID) {
        EXPECT_EQ(agent, nullptr) << "one agent hosted by General Kolbasin";
        agent = volskaya->AIGuide.Agents.At(i);
      }
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->DefUID, 1);
    EXPECT_GT(agent->Objectives.Count(), 0);
  });
}

}  // namespace
}  // namespace tolk
