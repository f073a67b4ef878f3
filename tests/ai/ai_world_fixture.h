// The demo scenario loaded into a game, with a computer opponent's engine on it: the base of the tests of the
// computer opponent's rules, which read the real factions, regions and stacks of the demo game.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ai/ai_engine.h"
#include "factions/faction.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "support/test_services.h"

namespace tolk::testing {

// Places of the demo map that several tests of the computer opponent name.
constexpr int32_t Montbrume = 3;   // an Ardenian pass fort, with a Volskian corps before it
constexpr int32_t Kresnograd = 11;  // Volskaya's capital: a fort, a city and a harbour
constexpr int32_t SouthernTolkia = 13;  // a land theatre
constexpr int32_t TolkianSeas = 14;     // the naval theatre
// Stacks of the demo game.
constexpr int32_t VolFieldArmy = 1001051;

class AIWorldTest : public DemoGameTest {
 protected:
  AIWorldTest() : Game(CreateGameSim()) {
    Loaded = LoadDemoScenario(Game, Mod);
    Ard = Game.FindFactionByTag("ARD");
    Vol = Game.FindFactionByTag("VOL");
    Mar = Game.FindFactionByTag("MAR");
    // No turn processor: the rules below the driver need only the game.
    Engine = std::make_unique<TAIEngine>(nullptr);
    Engine->GameSim = &Game;
  }

  void SetUp() override {
    ASSERT_TRUE(Loaded);
    ASSERT_NE(Ard, nullptr);
    ASSERT_NE(Vol, nullptr);
    ASSERT_NE(Mar, nullptr);
  }

  TempFolder Scratch;
  TGameSim& Game;
  bool Loaded = false;
  TFaction* Ard = nullptr;
  TFaction* Vol = nullptr;
  TFaction* Mar = nullptr;
  std::unique_ptr<TAIEngine> Engine;
};

}  // namespace tolk::testing
