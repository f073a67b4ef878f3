// The demo game hosted to its last turn: the Marisc cabinet is elected, the resources table is written while the
// war goes on, and at its end every faction is given its outcome and the end message of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/global_paths.h"
#include "core/keyed_lists.h"
#include "core/local_strings.h"
#include "diplomacy/game_events.h"
#include "definitions/rulers.h"
#include "diplomacy/ruler_list.h"
#include "factions/faction_history.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "hosted_ai_fixture.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

constexpr const char* VictoryInclude = "DemoVictory.inc";
// The date of the demo's dissolution of the Marisc assembly, in the second winter of the war.
constexpr const char* VictoryDissolutionDate = "1851/01/30";
constexpr int32_t VictoryCabinet = 1;
constexpr int32_t VictoryOutcomeMessageWon = 65, VictoryOutcomeMessageLost = 66;
constexpr int32_t VictoryHistoryVPGained = 1058;

class HostedLastTurnTest : public testing::HostedAIDemoTest {
 protected:
  HostedLastTurnTest() {
    // The demo mod's texts, in English, so that the messages are read as a player reads them.
    SettingsFolder = Mod + "Settings";
    LocalStringsMask = Mod + "Settings\\LocalStrings*.csv";
    Language = 0;
    LoadLocalStrings();
  }
  ~HostedLastTurnTest() override { ResetLocalStrings(); }

  // The demo's war runs for three years of monthly turns, far beyond the turns any other hosted check plays, so the
  // shipped demo keeps its own last turn; the copy moves it two turns ahead. The Marisc assembly, dissolved by the
  // demo in the second winter of the war, is dissolved on the copy at once: the vote on its cabinet falls due in the
  // month after, within the two turns.
  void CopyDemoGameToItsEnd() {
    CopyDemoGameEditing([&](TGameSim& sim) {
      startTurn = sim.CurrentTurn;
      sim.LastTurn = sim.CurrentTurn + 2;
      ASSERT_NO_FATAL_FAILURE(RunDemoIncludeAt(sim, VictoryInclude, VictoryDissolutionDate));
      const TFaction* league = sim.FindFactionByTag("MAR");
      ASSERT_NE(league, nullptr);
      EXPECT_EQ(league->NextElection1, 1);
      for (int32_t f = 0; f < sim.Factions->Count(); ++f)
        EXPECT_EQ(sim.Factions->GetFaction(f)->GameEndState, 0) << sim.Factions->GetFaction(f)->GetFactionTag();
      // The unaligned lands lose their rulers on the copy: the political step fills their positions again with the
      // demo's generic rulers of an unstable faction.
      TFaction* unaligned = sim.FindFactionByTag("CMN");
      ASSERT_NE(unaligned, nullptr);
      ASSERT_NE(unaligned->Rulers, nullptr);
      ASSERT_EQ(unaligned->GetFactionKind(), 2);
      unaligned->Rulers->Clear();
    });
  }

  // The pairs of the list whose key is the position.
  static std::vector<int32_t> KeyedAt(const TDoubleList& list, int32_t key) {
    std::vector<int32_t> uids;
    for (int32_t i = 0; i < list.Count(); ++i)
      if (list.Keys().Get(i) == key) uids.push_back(list.Values().Get(i));
    return uids;
  }

  // How many end messages of the faction's outcome, with the title the scenario gave that outcome, its list holds.
  static int32_t EndMessagesOf(const TFaction& faction) {
    const bool won = faction.GameEndState == 1 || faction.GameEndState == 5;
    const std::string& ending = faction.GameEndState == 1   ? faction.WinParams
                                : faction.GameEndState == 5 ? faction.WinParamsVP
                                : faction.GameEndState == 2 ? faction.LoseParams
                                                            : faction.LoseParamsVP;
    const std::string title = ending.substr(0, ending.find('|'));
    EXPECT_FALSE(title.empty()) << faction.GetFactionTag();
    int32_t count = 0;
    for (int32_t i = 0; faction.Events && i < faction.Events->Count(); ++i) {
      const TGameEvent& message = *faction.Events->GetEvent(i);
      if (message.EventType != VictoryOutcomeMessageWon && message.EventType != VictoryOutcomeMessageLost) continue;
      EXPECT_EQ(message.EventType, won ? VictoryOutcomeMessageWon : VictoryOutcomeMessageLost);
      EXPECT_EQ(message.Title, title);
      ++count;
    }
    return count;
  }

  // The faction's messages whose text (or title key) is the key, each read with its template.
  static int32_t MessagesKeyed(const TFaction& faction, const std::string& key, std::string* text = nullptr) {
    int32_t count = 0;
    for (int32_t i = 0; faction.Events && i < faction.Events->Count(); ++i) {
      const TGameEvent& message = *faction.Events->GetEvent(i);
      if (message.Title != key && message.Text != key) continue;
      ++count;
      const std::string read = GetEventText(message);
      EXPECT_EQ(read.find('\xA4'), std::string::npos) << read;
      EXPECT_NE(read.rfind("str", 0), 0u) << read;
      if (text) *text = read;
    }
    return count;
  }

  // The resources table the turn processed wrote into the Logs folder; empty when there is none.
  std::string ResourcesTable(int32_t turn) const {
    std::string text;
    platform::ReadWholeFile(LogsFolder + "\\T" + std::to_string(turn) + "-Resources.csv", text);
    return text;
  }

  int32_t startTurn = 0;
};

// Rests on the demo's rules (victory mode 1, political mode 1 with candidates standing the month before a vote), the
// League's republican government (both of its positions elective) with its two cabinet definitions, the win and lose
// texts the scenario script gives every faction, the demo's generic rulers, and the dissolution of the Marisc assembly
// (DemoVictory.inc).
TEST_F(HostedLastTurnTest, TheDemoGameHostedToItsLastTurnHoldsAnElectionAndEndsForEveryFaction) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGameToItsEnd());

  // The first turn: the candidates of the Marisc cabinet stand, nobody has won or lost yet, and every faction's
  // stock is in the resources table of the turn.
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  std::vector<int32_t> candidates;
  std::vector<std::string> nations;
  InspectHostFile([&](TGameSim& sim) {
    const TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_NE(league, nullptr);
    candidates = KeyedAt(league->Candidates, VictoryCabinet);
    EXPECT_GE(candidates.size(), 2u);
    EXPECT_EQ(league->NextElection1, 0);
    EXPECT_EQ(league->LastElection.Count(), 0);
    const std::string table = ResourcesTable(startTurn);
    for (const char* tag : testing::DemoFactionTags)
      if (const TFaction* nation = sim.FindFactionByTag(tag)) nations.push_back(nation->GetFactionName());
    for (int32_t f = 0; f < sim.Factions->Count(); ++f) {
      const TFaction& faction = *sim.Factions->GetFaction(f);
      SCOPED_TRACE(faction.GetFactionTag());
      EXPECT_EQ(faction.GameEndState, 0);
      EXPECT_NE(table.find(faction.GetFactionName() + " (after turn processing)"), std::string::npos) << table;
    }
    // The demo's generic rulers of an unstable faction took the offices emptied on the copy.
    const TFaction* unaligned = sim.FindFactionByTag("CMN");
    ASSERT_NE(unaligned, nullptr);
    ASSERT_NE(unaligned->Rulers, nullptr);
    for (const auto& [position, word] : {std::pair<int32_t, const char*>{0, "*GenericRulerUnstable*"},
                                         std::pair<int32_t, const char*>{1, "*GenericPMUnstable*"}}) {
      SCOPED_TRACE(position);
      const TRulerItem* holder = unaligned->Rulers->GetByPosition(position);
      ASSERT_NE(holder, nullptr);
      const TRulerDef* def = holder->GetRulerDef();
      ASSERT_NE(def, nullptr);
      EXPECT_TRUE(def->HasAttribute(word)) << def->Name;
    }
  });
  ASSERT_FALSE(candidates.empty());
  ASSERT_EQ(nations.size(), std::size(testing::DemoFactionTags));

  // The last turn: the vote is held among those candidates, and every faction's war is over.
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  EXPECT_EQ(testing::CountLogLines("No valid candidate"), 0);
  std::string elected;
  InspectHostFile([&](TGameSim& sim) {
    EXPECT_EQ(sim.CurrentTurn, sim.LastTurn);
    const TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_NE(league, nullptr);
    EXPECT_TRUE(KeyedAt(league->Candidates, VictoryCabinet).empty());
    EXPECT_EQ(league->NextElection1, rulerElectionFrequencyCabinet);
    // Each candidate has his share of the vote; the one now in office has the largest.
    ASSERT_EQ(league->LastElection.Count(), static_cast<int32_t>(candidates.size()));
    int32_t total = 0, best = -1;
    for (size_t i = 0; i < candidates.size(); ++i) {
      EXPECT_EQ(league->LastElection.Keys().Get(static_cast<int32_t>(i)), candidates[i]);
      const int32_t share = league->LastElection.Values().Get(static_cast<int32_t>(i));
      EXPECT_GE(share, 0);
      EXPECT_LE(share, 100);
      total += share;
      best = std::max(best, share);
    }
    // Each share is rounded on its own: together they make 100 give or take one (0 when nobody had any fitness).
    EXPECT_TRUE(total == 0 || (total >= 99 && total <= 101)) << total;
    ASSERT_NE(league->Rulers, nullptr);
    const TRulerItem* cabinet = league->Rulers->GetByPosition(VictoryCabinet);
    ASSERT_NE(cabinet, nullptr);
    EXPECT_TRUE(league->LastElection.HasKey(cabinet->UID));
    EXPECT_EQ(league->LastElection.GetValue(cabinet->UID), best);
    elected = cabinet->Name;
    // The war is over for every faction: each has its outcome, a victory or a defeat.
    for (int32_t f = 0; f < sim.Factions->Count(); ++f) {
      const TFaction& faction = *sim.Factions->GetFaction(f);
      SCOPED_TRACE(faction.GetFactionTag());
      EXPECT_TRUE(faction.GameEndState == 1 || faction.GameEndState == 2 || faction.GameEndState == 3 ||
                  faction.GameEndState == 5)
          << faction.GameEndState;
      EXPECT_EQ(EndMessagesOf(faction), 1);
    }
  });
  EXPECT_FALSE(elected.empty());
  // The resources table of the last turn holds none of the nations: each has won or lost, and the drifts and the
  // table are for those whose own conditions still give no outcome (the passive unaligned lands).
  const std::string lastTable = ResourcesTable(startTurn + 1);
  for (const std::string& name : nations) EXPECT_EQ(lastTable.find(name + " (after turn processing)"), std::string::npos);

  // The League's player reads who won its vote, in his own turn file, and each nation's player how the war ended.
  for (const char* tag : testing::DemoFactionTags) {
    SCOPED_TRACE(tag);
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(std::string("Demo\\Demo~") + tag + ".trn")));
    const TFaction* own = sim.PlayerFaction;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(EndMessagesOf(*own), 1);
    std::string vote;
    EXPECT_EQ(MessagesKeyed(*own, "strElectionWinner", &vote), std::string(tag) == "MAR" ? 1 : 0);
    if (!vote.empty()) {
      EXPECT_NE(vote.find(elected), std::string::npos) << vote;
    }
    FreeGameSim();
  }

  // A turn after the end: every faction is only reminded of its outcome; no victory points are gained, and the
  // outcomes stay.
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  InspectHostFile([&](TGameSim& sim) {
    for (int32_t f = 0; f < sim.Factions->Count(); ++f) {
      const TFaction& faction = *sim.Factions->GetFaction(f);
      SCOPED_TRACE(faction.GetFactionTag());
      const int32_t outcome = faction.GameEndState;
      EXPECT_TRUE(outcome == 1 || outcome == 2 || outcome == 3 || outcome == 5) << outcome;
      const char* reminder = outcome == 1 || outcome == 5 ? "strVictoryReminder" : "strDefeatReminder";
      // Natives (kind 3) take no part in the race for victory and are not reminded of it.
      EXPECT_EQ(MessagesKeyed(faction, reminder), faction.GetFactionKind() == 3 ? 0 : 1);
      EXPECT_EQ(EndMessagesOf(faction), 0);
      ASSERT_NE(faction.History, nullptr);
      EXPECT_EQ(faction.History->GetTurnData(VictoryHistoryVPGained, sim.CurrentTurn), 0);
    }
  });
}

}  // namespace
}  // namespace tolk
