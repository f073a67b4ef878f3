// Tests of the scenario's events in hosted turns of the demo game: the events file runs with its include and its
// alias, its report shows no error, the congress reaches every nation once and sleeps afterwards, and the event
// states travel in the host file.
#include <gtest/gtest.h>

#include <string>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "hosted_script_fixture.h"
#include "platform/files.h"
#include "script/event_states.h"

namespace tolk {
namespace {

using testing::DemoTurnFile;

constexpr const char* Congress = "The Congress of the Vaux";
constexpr const char* Review = "The King's Review";
constexpr int32_t Ardenbourg = 8;
constexpr int32_t ScriptMessageType = 27;

class HostedEventsTest : public testing::HostedScriptTest {
 protected:
  // Every player ends the turn without changing anything.
  void SaveAllOrders() {
    for (const char* file : {"Demo\\Demo~ARD.trn", "Demo\\Demo~VOL.trn", "Demo\\Demo~MAR.trn"}) {
      TGameSim& sim = CreateGameSim();
      ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(file))) << file;
      ASSERT_TRUE(sim.OnSaveGame(false)) << file;
      FreeGameSim();
    }
  }

  static int32_t CountMessages(const TFaction& faction, const std::string& title) {
    int32_t count = 0;
    for (int32_t i = 0; i < faction.Events->Count(); ++i) {
      const TGameEvent* event = faction.Events->GetEvent(i);
      if (event->EventType == ScriptMessageType && event->Title == title) ++count;
    }
    return count;
  }
};

TEST_F(HostedEventsTest, TheCongressReachesEveryNationOnceAndThenSleeps) {
  CopyDemoGame();
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  // The events run at the end of the turn, once the game has reached its next turn.
  const std::string first = Report(turnAfter);
  ASSERT_FALSE(first.empty()) << "no script report for turn " << turnAfter;
  EXPECT_EQ(first.rfind("No error in this script", 0), 0u) << first;
  EXPECT_NE(first.find("This event is not yet referenced, base number of allowed occurences 1"), std::string::npos);
  // The windfall comes from the Includes folder and its chance from the demo's alias.
  EXPECT_NE(first.find("Probability evaluated: Probability 35 rolled"), std::string::npos) << first;
  // The review picks the brigade by its corps' UID and its own name, the worn
  // companies by family and health, and a city of the Royal Demesne for its news.
  for (const char* line : {"SelectGroups, 1 Group selected: ARD I Corps",
                           "Select Unique Unit, found: Kingdom of Ardenia ARD I Corps", "added, List Count now at:",
                           "SelectRegInArea, Ardenbourg selected"})
    EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;
  InspectHostFile([](TGameSim& sim) {
    const TFaction* ardenia = sim.FindFactionByTag("ARD");
    ASSERT_NE(ardenia, nullptr);
    int32_t reviews = 0;
    for (int32_t i = 0; i < ardenia->Events->Count(); ++i) {
      const TGameEvent* event = ardenia->Events->GetEvent(i);
      if (event->EventType != ScriptMessageType || event->Title != Review) continue;
      ++reviews;
      EXPECT_EQ(event->RegionUID, Ardenbourg);
    }
    EXPECT_EQ(reviews, 1);
    for (const char* tag : {"ARD", "VOL", "MAR"}) {
      const TFaction* faction = sim.FindFactionByTag(tag);
      ASSERT_NE(faction, nullptr);
      EXPECT_EQ(CountMessages(*faction, Congress), 1) << tag;
    }
    const TEventState* state = sim.EventStates->FindByName(Congress);
    ASSERT_NE(state, nullptr) << "the event's state is kept in the host file";
    EXPECT_EQ(state->Occurences, 1);
    EXPECT_EQ(state->MaxOccurs, 1);
  });

  ASSERT_NO_FATAL_FAILURE(SaveAllOrders());
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  const std::string second = Report(turnAfter);
  EXPECT_EQ(second.rfind("No error in this script", 0), 0u) << second;
  EXPECT_NE(second.find("Max allowed: 1   >>Sleeping<<"), std::string::npos) << second;
  InspectHostFile([](TGameSim& sim) {
    const TFaction* volskia = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskia, nullptr);
    EXPECT_EQ(CountMessages(*volskia, Congress), 0) << "a sleeping event posts nothing";
    EXPECT_EQ(sim.EventStates->FindByName(Congress)->Occurences, 1);
  });
}

}  // namespace
}  // namespace tolk
