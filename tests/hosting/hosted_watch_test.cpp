// Tests of the demo's events that wait for the game, in hosted turns of the demo game: each event holds back, its
// condition reported False, until the state it watches is reached (Lessovka passing to Ardenia, Volskaya's patrols
// holding Port-Aldric, the telegraph mastered, the Volskayan treasury passing a thousand), then posts its message
// to its nation's turn file once and sleeps; the fall of Montbrume, which Volskaya's mountain corps assaulting its fort
// brings or not as the draws go, stays False until it comes, then does the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "hosted_script_fixture.h"
#include "map/region_common.h"
#include "script/event_states.h"

namespace tolk {
namespace {

using testing::DemoTurnFile;

constexpr int32_t WatchMessageType = 27;
constexpr int32_t WatchLessovka = 18;
constexpr int32_t WatchMontbrume = 3;
constexpr int32_t WatchPortAldric = 15;
constexpr int32_t NeverFires = 0;

// One watching event of the demo: the nation told, the region its message points at, the hosted turn (counted
// from 1) at whose end its state is first reached, and the start of its condition's report line.
struct WatchEvent {
  const char* title;
  const char* tag;
  int32_t region;
  int32_t firingTurn;
  const char* condition;
  // The first hosted turn whose end may already reach the state, when the draws of the turns decide between it and
  // firingTurn (the control that patrols gain); 0 when only firingTurn does.
  int32_t earliest = 0;
};

constexpr int32_t WatchedTurns = 3;

const WatchEvent WatchEvents[] = {
    {"Lessovka Changes Hands", "ARD", WatchLessovka, 1, "EvalRgnOwned: Checking 18 Lessovka is owned"},
    {"The Hold on Port-Aldric", "VOL", WatchPortAldric, 2,
     "EvalControl (with allies): Port-Aldric for Empire of Volskaya Test done:", 1},
    {"Wires to the Front", "ARD", WatchMontbrume, 2, "EvalTechKnown: Kingdom of Ardenia RI UID 4"},
    {"The Imperial Treasury Overflows", "VOL", -1, 3, "EvalMoney: Empire of Volskaya Money:"},
    {"The Fall of Montbrume", "VOL", WatchMontbrume, WatchedTurns + 1, "EvalRgnOwned: Checking 3 Montbrume is owned",
     1},
};

class HostedWatchTest : public testing::HostedScriptTest {
 protected:
  HostedWatchTest() : savedResearch_(ResSctReportBase) {
    ResSctReportBase = Temp.Root + "ResReports";
    Temp.Write("ResReports/.keep", "");
  }
  ~HostedWatchTest() override { ResSctReportBase = savedResearch_; }

  // Every player ends the turn without changing anything.
  void SaveAllOrders() {
    for (const char* tag : testing::DemoFactionTags) {
      TGameSim& sim = CreateGameSim();
      ASSERT_TRUE(sim.OnLoadGame_FilePicked(TurnFile(tag))) << tag;
      ASSERT_TRUE(sim.OnSaveGame(false)) << tag;
      FreeGameSim();
    }
  }

  std::string TurnFile(const std::string& tag) const { return Saved("Demo\\Demo~" + tag + ".trn"); }

  // The messages titled so in the nation's own turn file, handed one by one to the check.
  void ForEachMessage(const WatchEvent& watch, const std::function<void(const TGameEvent&)>& check) {
    TGameSim& sim = CreateGameSim();
    const bool loaded = sim.OnLoadGame_FilePicked(TurnFile(watch.tag));
    EXPECT_TRUE(loaded) << "the turn file of " << watch.tag << " could not be read";
    const TFaction* faction = loaded ? sim.FindFactionByTag(watch.tag) : nullptr;
    EXPECT_NE(faction, nullptr) << watch.tag;
    if (faction && faction->Events) {
      for (int32_t i = 0; i < faction->Events->Count(); ++i) {
        const TGameEvent* event = faction->Events->GetEvent(i);
        if (event->EventType == WatchMessageType && event->Title == watch.title) check(*event);
      }
    }
    FreeGameSim();
  }

  // The report's lines of one event, from its start to its end; empty when the event is not in the report.
  static std::string EventBlock(const std::string& report, const std::string& title) {
    const size_t start = report.find("Started processing event: " + title);
    if (start == std::string::npos) return {};
    const size_t end = report.find("Finished processing event: " + title, start);
    return report.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }

  // The verdict ending the condition's line in the block ("True" or "False"); empty without that line.
  static std::string Verdict(const std::string& block, const std::string& condition) {
    const size_t at = block.find(condition);
    if (at == std::string::npos) return {};
    std::string line = block.substr(at, block.find('\n', at) - at);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    const size_t blank = line.rfind(' ');
    return blank == std::string::npos ? line : line.substr(blank + 1);
  }

  // What the hosted turn (counted from 1) shows of each watching event: its report lines, its message in the
  // nation's turn file and its state in the host file.
  void ExpectWatchedTurn(int32_t turn) {
    const std::string report = Report(turnAfter);
    ASSERT_FALSE(report.empty()) << "no script report for turn " << turnAfter;
    EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
    for (WatchEvent& watch : events_) {
      SCOPED_TRACE(std::string(watch.title) + ", hosted turn " + std::to_string(turn));
      const std::string block = EventBlock(report, watch.title);
      ASSERT_FALSE(block.empty()) << report;
      if (watch.earliest > 0 && watch.earliest <= turn && turn < watch.firingTurn &&
          Verdict(block, watch.condition) == "True")
        watch.firingTurn = turn;
      const bool fires = watch.firingTurn == turn;
      const bool fired = watch.firingTurn != NeverFires && watch.firingTurn < turn;
      if (fired) {
        EXPECT_NE(block.find(">>Sleeping<<"), std::string::npos) << block;
        EXPECT_EQ(block.find(watch.condition), std::string::npos) << "a sleeping event tests nothing\n" << block;
      } else {
        EXPECT_EQ(Verdict(block, watch.condition), fires ? "True" : "False") << block;
      }
      EXPECT_EQ(block.find(std::string("Entering triggered actions for event ") + watch.title) != std::string::npos,
                fires)
          << block;

      int32_t messages = 0;
      ForEachMessage(watch, [&](const TGameEvent& event) {
        ++messages;
        EXPECT_EQ(event.RegionUID, watch.region);
      });
      EXPECT_EQ(messages, fires ? 1 : 0);
    }
    InspectHostFile([this, turn](TGameSim& sim) {
      for (const WatchEvent& watch : events_) {
        const TEventState* state = sim.EventStates->FindByName(watch.title);
        ASSERT_NE(state, nullptr) << watch.title << " is kept in the host file from its first test on";
        const bool reached = watch.firingTurn != NeverFires && watch.firingTurn <= turn;
        EXPECT_EQ(state->Occurences, reached ? 1 : 0) << watch.title << ", hosted turn " << turn;
        EXPECT_EQ(state->MaxOccurs, 1) << watch.title;
      }
    });
  }

  // The watched events, with the turn each fires in once the draws have shown it.
  std::vector<WatchEvent> events_{std::begin(WatchEvents), std::end(WatchEvents)};

 private:
  std::string savedResearch_;
};

TEST_F(HostedWatchTest, EachEventWaitsForItsStateThenTellsItsNationOnce) {
  CopyDemoGame();
  // Before the first turn nothing watched is reached: Lessovka is Volskaya's, the telegraph unknown.
  InspectHostFile([](TGameSim& sim) {
    const TFaction* volskia = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskia, nullptr);
    EXPECT_EQ(sim.RegionCmns->GetOwner(WatchLessovka), volskia);
    for (const WatchEvent& watch : WatchEvents) EXPECT_EQ(sim.EventStates->FindByName(watch.title), nullptr);
  });

  for (int32_t turn = 1; turn <= WatchedTurns; ++turn) {
    if (turn > 1) {
      ASSERT_NO_FATAL_FAILURE(SaveAllOrders());
    }
    ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
    ASSERT_NO_FATAL_FAILURE(ExpectWatchedTurn(turn));
  }
}

}  // namespace
}  // namespace tolk
