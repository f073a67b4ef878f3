// A hosted turn of the demo game with its tribe, the hill clans of Capoferro, out of the game: the computer plays
// it by its tribal rules, and a stack's decision goes to the turn processor in the tribe's orders file, which the
// order intake reads as a player's; the turn being the first of the year, the tribe recruits from its people. The
// same turn shows Volskaya, played by the computer, queueing a regional decision in its orders.
//
// The demo content the checks rest on: the hill clans (HCL, faction kind 3, not in the game, not passive, ruled by a
// council of tribal organisation) holding Capoferro with their people wholly loyal, their two passive warbands
// there, their revolt record (up to two companies of hillmen, the definition of their warbands, raised a year until four
// are in the field), and the calendar's twelve turns a year, January being the demo game's first turn.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/log.h"
#include "forces/unit.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_demo_fixture.h"
#include "hosting/order_intake.h"
#include "map/region.h"
#include "platform/files.h"
#include "support/test_services.h"

namespace tolk {
namespace {

constexpr int32_t TribalKind = 3;
constexpr const char* TribalClansTag = "HCL";
constexpr const char* TribalClansName = "Hill Clans of Capoferro";
constexpr int32_t TribalHillmenDef = 29;

class HostedAITribalTest : public testing::HostedDemoGameTest {
 protected:
  HostedAITribalTest() {
    // The others give no orders: the computer plays Volskaya, and the tribe by its own rules.
    OthersGiveTheirOrders = false;
  }

  // The AI log's lines that hold the text.
  static std::vector<std::string> AILines(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : LogBuffers[ChannelAI])
      if (line.find(text) != std::string::npos) lines.push_back(line);
    return lines;
  }

  // The units of the hillmen's definition the tribe has in the game of the host file; the tribe is still one there
  // (its council's rule keeps it so through a turn).
  int32_t HillmenInTheHostFile() {
    TGameSim& sim = CreateGameSim();
    EXPECT_TRUE(ReadHostFile(sim));
    const TFaction* clans = sim.FindFactionByTag(TribalClansTag);
    int32_t hillmen = -1;
    if (clans) {
      EXPECT_EQ(clans->GetFactionKind(), TribalKind);
      hillmen = 0;
      for (const TGroup* stack : clans->Groups())
        for (int32_t i = 0; i < stack->Count(); ++i)
          if (stack->GetUnit(i)->UnitType == TribalHillmenDef) ++hillmen;
    }
    FreeGameSim();
    return hillmen;
  }

  // The tribe's land stacks in the copied game as the demo gives them: out of the game, played by the computer,
  // and passive, so that any posture the behaviour gives shows.
  void TheClansLandStacks(std::vector<int32_t>& stacks) {
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(ReadHostFile(sim));
    TFaction* clans = sim.FindFactionByTag(TribalClansTag);
    ASSERT_NE(clans, nullptr);
    EXPECT_EQ(clans->GetFactionKind(), TribalKind);
    EXPECT_FALSE(clans->IsInGame());
    EXPECT_EQ(clans->Passive, 0);
    EXPECT_NE(clans->AILevel, 0);
    for (TGroup* stack : clans->Groups()) {
      if (stack->GetKind() != LandKind) continue;
      stacks.push_back(stack->UID);
      EXPECT_EQ(stack->Posture, psPassive) << stack->GetName();
      EXPECT_EQ(clans->Regions->Fetch(stack->StartSubSpace, true)->GetLoyalty(), 100) << stack->GetName();
    }
    FreeGameSim();
  }
};

TEST_F(HostedAITribalTest, ATribalStackActsInAHostedTurn) {
  CopyDemoGame();
  std::vector<int32_t> stacks;
  TheClansLandStacks(stacks);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(stacks.empty());
  const int32_t hillmenBefore = HillmenInTheHostFile();
  ASSERT_GT(hillmenBefore, 0);

  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  EXPECT_EQ(AILines("Entering CalcTribalBehavior (_CTB_)").size(), 1u);
  EXPECT_EQ(AILines("Ended CalcTribalBehavior").size(), 1u);
  // The tribe runs its own behaviour, not the phases of a nation.
  EXPECT_EQ(AILines(std::string("*** Starting Process on ") + TribalClansName).size(), 0u);
  // With 12 turns a year the tribe recruits on the year's first turn, the demo game's first, where its stacks stand
  // among loyal people.
  EXPECT_EQ(testing::CountLogLines("Starting CheckTribalReinforcements"), 1);
  EXPECT_GE(testing::CountLogLinesWith({"A tribal recruitment occurs in", TribalClansName}), 1);
  // The recruits stand in the next turn's game: more hillmen than the two warbands had, four at most.
  const int32_t hillmenAfter = HillmenInTheHostFile();
  EXPECT_GT(hillmenAfter, hillmenBefore);
  EXPECT_LE(hillmenAfter, 4);

  // The turn's orders are kept with the turn's host file in the backup: the tribe's file, read by the intake's
  // reader against that game, holds what the behaviour decided for its land stacks.
  const std::string backup = std::string(DemoGameName) + "\\Backup1\\";
  TGameSim& sim = CreateGameSim();
  TextLines hostLines, orderLines;
  ASSERT_TRUE(LoadGameFileLines(Saved(backup + DemoGameName + ".hst"), hostLines));
  ASSERT_TRUE(LoadGameFileLines(Saved(backup + DemoGameName + "~" + TribalClansTag + ".ord"), orderLines));
  sim.DataType = DataTypeHost;
  sim.GameFile = Saved(backup + DemoGameName + ".hst");
  ASSERT_TRUE(sim.UnSerialize(hostLines));
  TFaction* clans = sim.FindFactionByTag(TribalClansTag);
  ASSERT_NE(clans, nullptr);
  EXPECT_EQ(clans->GetFactionKind(), TribalKind);
  TFactions hosts(&sim);
  TFactionBlockContext context = TFactionBlockContext::FromGame();
  context.CurrentTurn = sim.CurrentTurn;
  const TFaction* orders = ReadOrdersLines(hosts, *clans, orderLines, sim.CurrentTurn, context);
  ASSERT_NE(orders, nullptr);
  int32_t acted = 0;
  for (const int32_t uid : stacks) {
    const TGroup* before = clans->GetGroupByUID(uid, true);
    const TGroup* ordered = orders->GetGroupByUID(uid, true);
    ASSERT_NE(before, nullptr) << uid;
    ASSERT_NE(ordered, nullptr) << uid;
    // At loyalty 100 a stack acts on any die but 100: it takes posture 1, or 0 with a raid toward a neighbour.
    std::string raid;
    for (const std::string& line : AILines("_CTB_ CalcTribalBehavior " + std::to_string(uid) + " ")) raid = line;
    if (!raid.empty()) {
      EXPECT_EQ(ordered->Posture, psOffensive) << raid;
      EXPECT_NE(raid.find("is moving toward " + std::to_string(ordered->EndSubSpace) + " "), std::string::npos)
          << raid;
      ++acted;
    } else if (ordered->Posture != psPassive && ordered->EndSubSpace == before->StartSubSpace) {
      ++acted;
    }
  }
  EXPECT_GE(acted, 1);

  // Volskaya's governors may take decisions from the first turn: a decision the phase played is queued for the
  // turn in Volskaya's orders.
  std::vector<std::string> played;
  for (const std::string& line : AILines("_HRD_ Decision "))
    if (line.size() >= 8 && line.compare(line.size() - 8, 8, " played.") == 0) played.push_back(line);
  ASSERT_FALSE(played.empty());
  TFaction* volskaya = sim.FindFactionByTag("VOL");
  ASSERT_NE(volskaya, nullptr);
  TextLines volOrderLines;
  ASSERT_TRUE(LoadGameFileLines(Saved(backup + DemoGameName + "~VOL.ord"), volOrderLines));
  const TFaction* volOrders = ReadOrdersLines(hosts, *volskaya, volOrderLines, sim.CurrentTurn, context);
  ASSERT_NE(volOrders, nullptr);
  int32_t queuedThisTurn = 0, decision = -1, turn = 0;
  for (int32_t i = 0; volOrders->GetRgnDecisionActAt(i, decision, turn) >= 0; ++i)
    if (turn == sim.CurrentTurn) ++queuedThisTurn;
  EXPECT_EQ(queuedThisTurn, static_cast<int32_t>(played.size()));
  FreeGameSim();
}

}  // namespace
}  // namespace tolk
