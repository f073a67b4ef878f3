// Tests of the end-of-turn events step on the demo scenario: which script file it picks, that names from the game
// never lead out of the Events folder, the history of victory points it records, and the random-generals flag.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "forces/faction_links.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "hosting/host.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

// The item number under which the tests here read a turn's entry from a faction's History.
constexpr int32_t HistoryEventsVPItem = 1057;

}  // namespace

namespace testing {
// Puts a stand-in for the script engine's loading and parsing for the scope.
class ScriptStandInScope {
 public:
  // Hands SetScriptStandIn the address of this object's own member, so the object must stay alive
  // and in place while scripts run.
  ScriptStandInScope(std::function<bool(TGameSim&, const std::string&)> load,
                     std::function<int32_t(TGameSim&, const std::string&)> parse) {
    standIn_.Load = std::move(load);
    standIn_.Parse = std::move(parse);
    SetScriptStandIn(&standIn_);
  }
  ~ScriptStandInScope() { SetScriptStandIn(nullptr); }
  ScriptStandInScope(const ScriptStandInScope&) = delete;
  ScriptStandInScope& operator=(const ScriptStandInScope&) = delete;

 private:
  TScriptStandIn standIn_;
};
}  // namespace testing

namespace {

class ScenarioEventsTest : public testing::DemoGameTest {
 protected:
  ScenarioEventsTest() : game_(CreateGameSim()) {
    // Fatal assertions can't be used in a constructor, so the result is kept and the tests assert
    // it first.
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    // Root is joined with no separator, so it has to end in one; EventsFolder itself ends without,
    // which is why the expected paths add a backslash.
    EventsFolder = Events.Root + "Events";
    // The two names differ, so the chosen path shows its source: Crown.sct comes from GameName,
    // Spring.sct from the base name of GameFile.
    game_.GameName = "Crown";
    game_.GameFile = Events.Root + "Saves\\Spring.hst";
  }

  void Script(const std::string& name) { Events.Write("Events/" + name, "// an event script\r\n"); }

  testing::TempFolder Events;
  TGameSim& game_;
  bool loaded_ = false;
};

TEST_F(ScenarioEventsTest, TheScriptNamedAfterTheGameFileWinsOverTheGamesName) {
  ASSERT_TRUE(loaded_);
  // Neither: no script, and the step still succeeds.
  EXPECT_EQ(game_.Host->ChooseEventScript(), "");
  ASSERT_TRUE(game_.Host->CheckEvents());
  Script("Crown.sct");
  EXPECT_EQ(game_.Host->ChooseEventScript(), EventsFolder + "\\Crown.sct");
  // Crown.sct is still in the folder, so this shows precedence and not just that the only script
  // is found.
  Script("Spring.sct");
  EXPECT_EQ(game_.Host->ChooseEventScript(), EventsFolder + "\\Spring.sct");
}

TEST_F(ScenarioEventsTest, ANameFromTheGameNeverLeadsOutOfTheEventsFolder) {
  ASSERT_TRUE(loaded_);
  // A script beside the Events folder that a crafted game name would reach.
  Events.Write("Outside.sct", "// not an event script\r\n");
  for (const char* name : {"..\\Outside", "../Outside", "..", "Events\\..\\..\\Outside"}) {
    SCOPED_TRACE(name);
    // Both sources of the script name carry the same text, so neither can hide what the other
    // leads to.
    game_.GameName = name;
    game_.GameFile = Events.Root + "Saves\\" + std::string(name) + ".hst";
    const std::string chosen = game_.Host->ChooseEventScript();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // an empty result, meaning no script, is fine too.
    EXPECT_TRUE(chosen.empty() || chosen.rfind(EventsFolder + "\\", 0) == 0) << chosen;
    // The prefix alone is not enough: a path such as Events\..\Outside.sct begins correctly and
    // still leads out.
    EXPECT_EQ(chosen.find(".."), std::string::npos) << chosen;
  }
}

TEST_F(ScenarioEventsTest, TheChosenScriptIsLoadedIntoTheGamesMainEngine) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(game_.ScriptEngine, nullptr);
  // A line is planted first so that the full comparison below fails if loading appends instead of
  // replacing.
  game_.ScriptEngine->ScriptLines = {"left from an earlier run"};
  Events.Write("Events/Crown.sct", "// the crown's events\r\nStartEvent = Fair|1|0|NULL|NULL|NULL|NULL\r\nEndEvent\r\n");
  ASSERT_TRUE(game_.Host->CheckEvents());
  EXPECT_EQ(game_.ScriptEngine->ScriptLines,
            (std::vector<std::string>{"// the crown's events", "StartEvent = Fair|1|0|NULL|NULL|NULL|NULL", "EndEvent"}));
}

TEST_F(ScenarioEventsTest, EveryFactionGetsItsEventsVictoryPointsAndTheFlagIsDownAfterward) {
  ASSERT_TRUE(loaded_);
  game_.CurrentTurn = 4;
  // The last test sees the flag up during a script only when this is above 0, so with 0 the check
  // that it is down would show little.
  RandomGenerals = 1;
  ASSERT_TRUE(game_.Host->CheckEvents());
  EXPECT_FALSE(TurnEventsRunning());
  for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
    const TFaction* faction = game_.Factions->GetFaction(f);
    ASSERT_NE(faction->History, nullptr);
    // No script changed anything: an entry of 0, natives included.
    EXPECT_EQ(faction->History->GetTurnData(HistoryEventsVPItem, 4), 0) << faction->GetFactionName();
  }
}

TEST_F(ScenarioEventsTest, TheVictoryPointsTheScriptGivesOrTakesAreRecordedEvenWhenItFails) {
  ASSERT_TRUE(loaded_);
  Script("Crown.sct");
  TFaction* ard = game_.FindFactionByTag("ARD");
  TFaction* vol = game_.FindFactionByTag("VOL");
  ASSERT_NE(ard, nullptr);
  ASSERT_NE(vol, nullptr);
  struct Case {
    int32_t RandomGenerals;
    bool Throws;
  };
  // Raised before use, so the three cases run on turns 6, 7 and 8 and read separate history
  // entries.
  int32_t turn = 5;
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{1, true}}) {
    SCOPED_TRACE(::testing::Message() << c.RandomGenerals << (c.Throws ? " throws" : ""));
    RandomGenerals = c.RandomGenerals;
    game_.CurrentTurn = ++turn;
    std::string loaded;
    bool generalsDuringScript = false;
    // Built anew in each pass and destroyed before the locals its lambdas capture by reference,
    // which are declared above it.
    testing::ScriptStandInScope standIn(
        [&](TGameSim&, const std::string& file) {
          loaded = file;
          return true;
        },
        [&](TGameSim&, const std::string&) -> int32_t {
          // Sampled while the script runs, because the flag is down again once CheckEvents
          // returns.
          generalsDuringScript = TurnEventsRunning();
          ard->SetVP(ard->GetVP() + 7);
          vol->SetVP(vol->GetVP() - 3);
          // Thrown after the points have changed, so the failing case shows that the change is
          // still recorded.
          if (c.Throws) throw std::runtime_error("a script fault");
          return 0;
        });
    EXPECT_EQ(game_.Host->CheckEvents(), !c.Throws);
    EXPECT_EQ(loaded, EventsFolder + "\\Crown.sct");
    EXPECT_EQ(generalsDuringScript, c.RandomGenerals > 0);
    EXPECT_FALSE(TurnEventsRunning());
    // The points add up over the cases, 21 for ARD after three, yet the entry stays 7: it holds
    // the change made in that turn's step, not the total.
    EXPECT_EQ(ard->History->GetTurnData(HistoryEventsVPItem, turn), 7);
    EXPECT_EQ(vol->History->GetTurnData(HistoryEventsVPItem, turn), -3);
  }
}

}  // namespace
}  // namespace tolk
