// Tests of the demo's diplomacy events in a hosted turn of the demo game: the Marisc League's declaration of war,
// its war economy, its computer opponent's tuning and its decision pool reach the host and turn files, and its
// lines report no error.
#include <gtest/gtest.h>

#include <string>

#include "ai/ai_faction_guide.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "core/log.h"
#include "hosted_ai_fixture.h"
#include "hosted_script_fixture.h"
#include "platform/files.h"

namespace tolk {
namespace {

using testing::DemoTurnFile;

constexpr int32_t WarDefinition = 1;
constexpr int32_t WarEconomy = 1;
constexpr int32_t EasternTolkia = 12;
constexpr int32_t Kamenskoy = 4;
constexpr int32_t Requisition = 1;

class HostedDiplomacyTest : public testing::HostedScriptTest {
 protected:
};

// With the computer opponent's logs in the test's folder.
class HostedDiplomacyAITest : public testing::HostedAIDemoTest {};

// What the event leaves in a game file read back: the war, the modifier group, the guide and the pool.
void ExpectLeagueAtWar(TGameSim& sim) {
  TFaction* league = sim.FindFactionByTag("MAR");
  TFaction* volskia = sim.FindFactionByTag("VOL");
  ASSERT_NE(league, nullptr);
  ASSERT_NE(volskia, nullptr);
  TDiploObject* war = GameDiploObjects().FetchDiploObjectUniDir(*league, *volskia, WarDefinition);
  ASSERT_NE(war, nullptr) << "the declaration of war is in the game's diplomatic items";
  EXPECT_EQ(war->State, 6);
  EXPECT_TRUE(league->IsAtWarWith(volskia));
  EXPECT_GE(league->GetFacModGroups().IndexOf(WarEconomy), 0);
  EXPECT_EQ(league->AIGuide.Aggro.GetValue(EasternTolkia), 150);
  EXPECT_EQ(league->AIGuide.LocalInterest.GetValue(Kamenskoy), 60);
  EXPECT_GE(league->DecisionUses.GetValue(Requisition), 2);
}

TEST_F(HostedDiplomacyTest, TheLeagueDeclaresWarAndTunesItsOpponentInTheFirstTurn) {
  CopyDemoGame();
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  const std::string report = Report(turnAfter);
  ASSERT_FALSE(report.empty()) << "no script report for turn " << turnAfter;
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
  for (const char* line : {"EvalIsAtPeaceWith: Evaluating against", "AddDiploItem: This Diplo Object 1 War has been added",
                           "AddFacModifiers, list for Faction", "Aggressivity coeff in Theater 12 is now at 150",
                           "Region 4 Interest Coeff.: 60", "Current Region Decisions allowed"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  InspectHostFile([](TGameSim& sim) {
    ExpectLeagueAtWar(sim);
    const TFaction* volskia = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskia, nullptr);
    int32_t told = 0;
    for (int32_t i = 0; i < volskia->Events->Count(); ++i)
      if (volskia->Events->GetEvent(i)->Title == "strOtherDiploObjGenericAnswerYes") ++told;
    EXPECT_EQ(told, 1) << "a war declared in a played game is told to its target";
  });
  // The league's own turn file carries its guide.
  TGameSim& sim = CreateGameSim();
  ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved("Demo\\Demo~MAR.trn")));
  ExpectLeagueAtWar(sim);
  FreeGameSim();
}

TEST_F(HostedDiplomacyTest, APlayersOrdersFileLeavesTheComputerOpponentsGuideAlone) {
  CopyDemoGame();
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  // The league's player saves his turn with a guide of his own making: a new theatre weighed, the old dropped.
  for (const char* file : {"Demo\\Demo~ARD.trn", "Demo\\Demo~VOL.trn", "Demo\\Demo~MAR.trn"}) {
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(file))) << file;
    if (TFaction* league = sim.FindFactionByTag("MAR")) {
      league->AIGuide.Aggro.Clear();
      league->AIGuide.Aggro.SetValue(13, 90, false, false);
    }
    ASSERT_TRUE(sim.OnSaveGame(false)) << file;
    FreeGameSim();
  }
  ASSERT_TRUE(platform::FileExists(Saved("Demo\\Demo~MAR.ord"))) << "the league's player left his orders";
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  InspectHostFile([](TGameSim& sim) {
    const TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_NE(league, nullptr);
    EXPECT_FALSE(league->AIGuide.Aggro.HasKey(13));
    EXPECT_EQ(league->AIGuide.Aggro.GetValue(EasternTolkia), 150);
    EXPECT_EQ(league->AIGuide.LocalInterest.GetValue(Kamenskoy), 60);
  });
}

// The event of the first turn tunes the League's computer opponent; its pass of the second turn weighs the eastern
// theatre with the script's aggressiveness (the theatre line of the AI log) and is at war with Volskia.
TEST_F(HostedDiplomacyAITest, TheLeaguesNextPassReadsTheTuningTheScriptSet) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  ASSERT_EQ(turnAfter, 2);
  ResetLogger();
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  ASSERT_EQ(turnAfter, 3);
  const std::string theatre = "Theater: " + std::to_string(EasternTolkia) + " ";
  int32_t tuned = 0, untuned = 0;
  for (const std::string& line : LogBuffers[ChannelAI]) {
    if (line.find(theatre) == std::string::npos) continue;
    if (line.find("AggroCoeff from script: 150 ") != std::string::npos) ++tuned;
    else if (line.find("AggroCoeff from script: 100 ") != std::string::npos) ++untuned;
  }
  // Only the League's guide holds the coefficient: Volskia weighs the theatre at the neutral 100.
  EXPECT_EQ(tuned, 1);
  EXPECT_GE(untuned, 1);
  InspectHostFile([](TGameSim& sim) { ExpectLeagueAtWar(sim); });
}

}  // namespace
}  // namespace tolk
