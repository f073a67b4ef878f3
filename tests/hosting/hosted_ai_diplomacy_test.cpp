// The computer opponent's diplomat in hosted turns of the demo game: Ardenia's request to the Marisc League reaches
// the League, whose computer opponent answers it in its orders file, and the turn settles the answer as a player's.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/file_parser.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_script_fixture.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::DemoTurnFile;

constexpr int32_t HostedDiplomaticSupport = 11;

class HostedAIDiplomacyTest : public testing::HostedScriptTest {
 protected:
  HostedAIDiplomacyTest() {
    // Nobody but Ardenia's player gives orders: the computer opponent plays Volskia and the League.
    OthersGiveTheirOrders = false;
    UseZip = false;
  }

  // Ardenia's player ends the turn with a proposal of diplomatic support to the League.
  void ProposeSupportToTheLeague() {
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(DemoTurnFile)));
    ASSERT_NE(sim.PlayerFaction, nullptr);
    TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_NE(league, nullptr);
    ASSERT_NE(sim.PlayerFaction->CreateDiploItem(league, HostedDiplomaticSupport), nullptr);
    ASSERT_TRUE(sim.OnSaveGame(false));
    FreeGameSim();
  }

  // The request from Ardenia in the League's incoming list of a faction block; nullptr when none.
  static TDiploObject* RequestFromArdenia(TFaction& league, const TFaction& ardenia) {
    for (int32_t i = 0; i < league.DiploObjects2->Count(); ++i) {
      TDiploObject* item = league.DiploObjects2->Get(i);
      if (item->SenderUID == ardenia.UID && item->DefIndex == HostedDiplomaticSupport) return item;
    }
    return nullptr;
  }

  static bool HasMessage(const TFaction& faction, const std::string& titleStart) {
    for (int32_t i = 0; i < faction.Events->Count(); ++i)
      if (faction.Events->GetEvent(i)->Title.rfind(titleStart, 0) == 0) return true;
    return false;
  }
};

TEST_F(HostedAIDiplomacyTest, ARequestFromArdeniaIsAnsweredByTheLeaguesComputerOpponent) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ASSERT_NO_FATAL_FAILURE(ProposeSupportToTheLeague());
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  // The demo's envoys reach the computer-played nations at the end of the first turn: they may propose from the next.
  const std::string report = Report(turnAfter);
  for (const char* line : {"ChangeResStock command Empire of Volskaya Resource Diplomats changed to 3",
                           "ChangeResStock command Republic of Marisca Resource Diplomats changed to 3"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  // The turn delivered the request: it waits in the League's incoming list.
  int32_t ardeniaUID = -1, leagueUID = -1;
  InspectHostFile([&](TGameSim& sim) {
    TFaction* league = sim.FindFactionByTag("MAR");
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    ASSERT_NE(league, nullptr);
    ASSERT_NE(ardenia, nullptr);
    ardeniaUID = ardenia->UID;
    leagueUID = league->UID;
    const TDiploObject* request = RequestFromArdenia(*league, *ardenia);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->State, DiploNotAnswered);
    EXPECT_GT(league->GetRelationship(ardenia, true), 0) << "a friend's request is always answered, yes or no";
    EXPECT_EQ(league->GetDiplomats(), 3);
  });

  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  // The League's orders file of that turn carries the answer in its incoming list, as a player's would.
  TextLines lines;
  ASSERT_TRUE(LoadGameFileLines(Saved("Demo\\Backup1\\Demo~MAR.ord"), lines));
  std::string orders;
  for (const std::string& line : lines) orders += line + "\n";
  const std::string head = "#DO#" + std::to_string(ardeniaUID) + "|" + std::to_string(leagueUID) + "|";
  const size_t at = orders.find(head);
  ASSERT_NE(at, std::string::npos) << orders;
  const size_t end = orders.find("#DO#", at + 4);
  ASSERT_NE(end, std::string::npos);
  TDiploObject request(nullptr);
  ASSERT_TRUE(request.UnSerialize(orders.substr(at + 4, end - at - 4)));
  EXPECT_EQ(request.DefIndex, HostedDiplomaticSupport);
  const int32_t answer = request.State;
  if (answer == DiploAnsweredYes) {
    EXPECT_EQ(request.ReplyMargin, request.SendMargin);
  }
  ASSERT_TRUE(answer == DiploAnsweredYes || answer == DiploAnsweredNo) << answer;
  // The turn settled it: the support in force and Ardenia told so, or Ardenia told why it was refused.
  InspectHostFile([answer](TGameSim& sim) {
    TFaction* league = sim.FindFactionByTag("MAR");
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    ASSERT_NE(league, nullptr);
    ASSERT_NE(ardenia, nullptr);
    EXPECT_EQ(RequestFromArdenia(*league, *ardenia), nullptr) << "nothing is left waiting";
    const TDiploObject* support = GameDiploObjects().FetchDiploObjectUniDir(*ardenia, *league, HostedDiplomaticSupport);
    if (answer == DiploAnsweredYes) {
      ASSERT_NE(support, nullptr);
      EXPECT_EQ(support->State, DiploInEffect);
      EXPECT_TRUE(HasMessage(*ardenia, "strOurDiploObjGenericAnswerYes"));
    } else {
      EXPECT_EQ(support, nullptr);
      EXPECT_TRUE(HasMessage(*ardenia, "strContentiousMatter"));
    }
  });
}

}  // namespace
}  // namespace tolk
