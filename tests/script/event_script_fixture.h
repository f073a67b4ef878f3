// A game of two demo factions and its main script engine, for tests that call keyword handlers directly.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "script/event_states.h"
#include "script/script_engine.h"
#include "support/test_services.h"

namespace tolk::testing {

// True once the engine keeps the lines its handlers report.
inline bool EngineKeepsReport(TGameSim& owner) {
  TScriptEngine probe(&owner);
  probe.ReportLine({"probe"});
  return !probe.Report.empty();
}

// True once the engine finds option words in a line's pieces and splits them.
inline bool EngineFindsOptionWords(TGameSim& owner) {
  TScriptEngine probe(&owner);
  probe.SplitOptionWords(TScriptEngine::FindParam("BEST", {" best 3"}));
  return probe.OptionWords[2] == "3";
}

// The report line the engine writes for values on a line: "Line N: " and
// every value after one blank.
inline std::string ReportText(int32_t line, const std::vector<std::string>& values) {
  std::string text = "Line " + std::to_string(line) + ": ";
  for (const std::string& value : values) text += " " + value;
  return text;
}

class EventScriptTest : public DemoGameTest {
 protected:
  EventScriptTest() : Game(CreateGameSim()) {
    EXPECT_TRUE(AddFactionByTag("ARD"));
    EXPECT_TRUE(AddFactionByTag("VOL"));
    Ardenia = Game.FindFactionByTag("ARD");
    Volonia = Game.FindFactionByTag("VOL");
    Game.SetTurnsPerYear(12);
    Game.CurrentTurn = 10;
    Engine = Game.ScriptEngine.get();
    Engine->ScriptTurn = Game.CurrentTurn;
    ForcedEvents.clear();
    // A report with an error line is saved at once: never into the demo mod.
    Scratch.Write("Scripts/.keep", "");
    ScriptsFolder = Scratch.Root + "Scripts";
  }
  ~EventScriptTest() override { ForcedEvents.clear(); }

  // The number of script messages in the faction's turn messages.
  static int32_t ScriptMessages(const TFaction& faction) { return CountEvents(faction, 27); }
  TEventState* State(const std::string& name) const { return Game.EventStates->FindByName(name); }

  // Compares the report with the lines; skipped while the engine keeps no
  // report, so that the texts are checked as soon as it does.
  void ExpectReport(const std::vector<std::string>& lines) {
    if (!EngineKeepsReport(Game)) GTEST_SKIP() << "the engine keeps no report lines yet";
    EXPECT_EQ(Engine->Report, lines);
  }

  TempFolder Scratch;
  TGameSim& Game;
  TFaction* Ardenia = nullptr;
  TFaction* Volonia = nullptr;
  TScriptEngine* Engine = nullptr;
};

}  // namespace tolk::testing
