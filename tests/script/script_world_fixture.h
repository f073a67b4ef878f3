// The demo scenario loaded into a game with its main script engine, Ardenia selected: the base of the tests of
// script actions that work on the demo game.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/global_paths.h"
#include "factions/faction.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "script/script_engine.h"
#include "support/test_services.h"

namespace tolk::testing {

class ScriptWorldTest : public DemoGameTest {
 protected:
  explicit ScriptWorldTest(std::string eventTitle = "Rules") : Game(CreateGameSim()), eventTitle_(std::move(eventTitle)) {
    Loaded = LoadDemoScenario(Game, Mod);
    Ard = Game.FindFactionByTag("ARD");
    Vol = Game.FindFactionByTag("VOL");
    Engine = Game.ScriptEngine.get();
    ScriptReportBase = Scratch.Root + "Scripts\\ScriptReport";
    ScriptPreParseFile = Scratch.Root + "Scripts\\ScriptPreParse.txt";
    ScriptPostParseFile = Scratch.Root + "Scripts\\ScriptPostParse.txt";
  }

  void SetUp() override {
    ASSERT_TRUE(Loaded);
    ASSERT_NE(Ard, nullptr);
    ASSERT_NE(Vol, nullptr);
    Engine->SelFaction = Ard;
  }

  std::string Last() const { return Engine->Report.empty() ? std::string() : Engine->Report.back(); }
  // The report line of values as the engine writes it for a handler called directly (line 0).
  static std::string Line(const std::vector<std::string>& values) {
    std::string text = "Line 0: ";
    for (const std::string& value : values) text += " " + value;
    return text;
  }
  // Runs the lines as the actions of one event; the run's errors.
  int32_t RunActions(const std::vector<std::string>& actions) {
    Engine->ScriptLines = {"StartEvent = " + eventTitle_ + "|1|0|NULL|NULL|NULL|NULL", "Actions"};
    for (const std::string& line : actions) Engine->ScriptLines.push_back(line);
    Engine->ScriptLines.push_back("EndEvent");
    return Engine->Parse(ScriptReportBase);
  }
  bool ReportHas(const std::string& text) const {
    for (const std::string& line : Engine->Report)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  TempFolder Scratch;
  TGameSim& Game;
  bool Loaded = false;
  TScriptEngine* Engine = nullptr;
  TFaction* Ard = nullptr;
  TFaction* Vol = nullptr;

 private:
  std::string eventTitle_;
};

}  // namespace tolk::testing
