// Two hosted turns of the demo game with the computer opponent playing Volskaya: at the end of the first, the demo's
// script raises the Morozets Brigade under a general of its own and gives him the "Leader offensive" agent; in the
// second, the agent's census shows its leader bound and an objective picked, and the brigade is offered the attack on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ai_agents.h"
#include "core/global_paths.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_script_fixture.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {
namespace {

// What the demo's script names: the brigade, its general (of the common general's model, whose name he takes) and
// the agent's objectives, Vessaval, Lisseau and Ardenbourg.
constexpr const char* AgentDemoBrigade = "VOL Morozets Brigade";
constexpr const char* AgentDemoGeneral = "General";
constexpr int32_t AgentDemoMorozets = 20;
constexpr int32_t AgentDemoObjectives[] = {17, 9, 8};
constexpr int32_t AgentDemoDefinition = 1;  // "Leader offensive"

class HostedAIAgentsDemoTest : public testing::HostedScriptTest {
 protected:
  HostedAIAgentsDemoTest() : savedLogs_(LogsFolder), savedAILogs_(AILogsFolder) {
    // Only the player of Ardenia gives orders: the computer opponent plays Volskaya.
    OthersGiveTheirOrders = false;
    UseZip = false;
    LogsFolder = Temp.Root + "Logs";
    AILogsFolder = LogsFolder + "\\AI\\";
    platform::ForceFolders(LogsFolder);
  }
  ~HostedAIAgentsDemoTest() override {
    LogsFolder = savedLogs_;
    AILogsFolder = savedAILogs_;
  }

  // The Selected Mission and the agenda columns of the stack's row in an agenda table; empty when it has no row.
  static std::vector<std::string> AgendaRowOf(const std::string& csv, int32_t uid) {
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(std::to_string(uid) + ";", 0) != 0) continue;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> fields;
      std::istringstream in(line);
      for (std::string field; std::getline(in, field, ';');) fields.push_back(field);
      if (fields.size() < 7) return {};
      return std::vector<std::string>(fields.begin() + 6, fields.end());
    }
    return {};
  }

  std::string savedLogs_, savedAILogs_;
};

// Rests on the demo's include DemoAIAgents.inc, the "Leader offensive" definition (Tolk/GameData/AI/Offensive.aia)
// and Volskaya being played by the computer opponent while Ardenia's player hands in orders.
TEST_F(HostedAIAgentsDemoTest, TheScriptsAgentSendsTheMorozetsBrigadeOnItsObjectives) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  ASSERT_EQ(turnAfter, 2);
  // Before the script runs, Volskaya has no agent and writes no census.
  EXPECT_FALSE(platform::FileExists(AILogsFolder + "VOL1_Agents.txt"));
  const std::string report = Report(turnAfter);
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
  EXPECT_NE(report.find("AI.AddLeaderAgent Added successfully Agent 1 Leader offensive on leader "), std::string::npos)
      << report;

  // The brigade stands at Morozets with its general, who hosts the agent the script gave Volskaya's guide.
  int32_t brigade = -1, general = -1;
  InspectHostFile([&](TGameSim& sim) {
    TFaction* volskaya = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskaya, nullptr);
    for (TGroup* stack : volskaya->Groups()) {
      if (stack->Name != AgentDemoBrigade) continue;
      EXPECT_EQ(brigade, -1) << "one Morozets Brigade";
      brigade = stack->UID;
      EXPECT_EQ(stack->StartSubSpace, AgentDemoMorozets);
      stack->BuildSubUnitList();
      for (TSubUnit* subUnit : stack->SubUnits)
        if (subUnit->IsLeader()) {
          EXPECT_EQ(subUnit->GetName(), AgentDemoGeneral);
          general = subUnit->UID;
        }
    }
    ASSERT_EQ(volskaya->AIGuide.Agents.Count(), 1);
    const TAIAgent* agent = volskaya->AIGuide.Agents.At(0);
    EXPECT_EQ(agent->DefUID, AgentDemoDefinition);
    EXPECT_EQ(agent->Priority, 500);
    EXPECT_EQ(agent->HostUID, general);
    ASSERT_EQ(agent->Objectives.Count(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(agent->Objectives.Get(i), AgentDemoObjectives[i]);
  });
  ASSERT_NE(brigade, -1) << "the Morozets Brigade was not raised";
  ASSERT_NE(general, -1) << "the Morozets Brigade has no general";
  // Volskaya's turn file carries its guide with the agent.
  {
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved("Demo\\Demo~VOL.trn")));
    const TFaction* volskaya = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskaya, nullptr);
    ASSERT_EQ(volskaya->AIGuide.Agents.Count(), 1);
    EXPECT_EQ(volskaya->AIGuide.Agents.At(0)->HostUID, general);
    FreeGameSim();
  }

  ResetLogger();
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  ASSERT_EQ(turnAfter, 3);
  EXPECT_EQ(testing::CountLogLines("TAIEngine.CheckAgents"), 0);
  EXPECT_EQ(testing::CountLogLines("TAIEngine.ProcessAgents"), 0);

  // The census of the second turn: the agent is active, its general bound where he stands, and an objective picked.
  std::string census;
  ASSERT_TRUE(platform::ReadWholeFile(AILogsFolder + "VOL2_Agents.txt", census));
  EXPECT_EQ(census.rfind("Active: 1 Dormant: 0 Dead: 0\r\n", 0), 0u) << census;
  EXPECT_NE(census.find(" Valid Host " + std::string(AgentDemoGeneral) + " in region " +
                        std::to_string(AgentDemoMorozets) + "\r\n"),
            std::string::npos)
      << census;
  int32_t picked = -1;
  for (int32_t region : AgentDemoObjectives)
    if (census.find(" Picked region (FIFO) " + std::to_string(region) + " ") != std::string::npos) {
      EXPECT_EQ(picked, -1) << census;
      picked = region;
    }
  ASSERT_NE(picked, -1) << census;
  // The brigade is strong enough to march alone: it calls no other stack to it, so the other stacks keep the
  // missions the other checks of the demo look for.
  EXPECT_EQ(census.find("_ALA_"), std::string::npos) << census;

  // The brigade got the agent's Attack agenda. Which of its agendas it takes is weighed afterwards with the others
  // it was offered (in the demo's winter a resupply may outweigh the march), so only the offer is checked.
  std::string csv;
  ASSERT_TRUE(platform::ReadWholeFile(AILogsFolder + "VOL2_Agendas.csv", csv));
  const std::vector<std::string> row = AgendaRowOf(csv, brigade);
  ASSERT_FALSE(row.empty()) << csv;
  bool attack = false;
  for (size_t i = 1; i < row.size(); ++i) attack = attack || row[i].rfind("Attack: ", 0) == 0;
  EXPECT_TRUE(attack) << csv;
}

}  // namespace
}  // namespace tolk
