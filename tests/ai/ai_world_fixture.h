// The demo scenario loaded into a game, with a computer opponent's engine on it: the base of the tests of the
// computer opponent's rules, which read the real factions, regions and stacks of the demo game.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ai/ai_engine.h"
#include "core/file_parser.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/order_intake.h"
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

  // The faction's orders block as its orders file carries it (requestMode: written as a request, the form the
  // computer opponent's orders file takes).
  TextLines OrdersBlock(TFaction& faction, bool requestMode = false) {
    TFactionBlockContext context = OrdersContext(faction);
    TextLines block;
    faction.RequestMode = requestMode;
    EXPECT_TRUE(faction.Serialize(block, context));
    faction.RequestMode = false;
    return block;
  }

  // Reads the block back as the faction's orders, every other faction giving none, and runs the order intake's
  // checks on them, as a hosted turn settles a player's orders.
  void SettleOrders(TFaction& faction, const TextLines& block) {
    const TFactionBlockContext context = OrdersContext(faction);
    TFactions hosts(&Game);
    for (int32_t i = 0; i < Game.Factions->Count(); ++i) {
      TFaction* other = Game.Factions->GetFaction(i);
      if (other == &faction) {
        ASSERT_NE(ReadOrdersLines(hosts, faction, block, Game.CurrentTurn, context), nullptr);
      } else {
        ASSERT_NE(ReadFactionOrders(Game, hosts, *other, Scratch.Root + "none.ord"), nullptr);
      }
    }
    TOrderIntake intake(Game, hosts, 0);
    ASSERT_TRUE(intake.CheckStructures());
    ASSERT_TRUE(intake.CheckRegions());
    ASSERT_TRUE(intake.CheckGroups());
    ASSERT_TRUE(intake.CheckUnits());
  }

  TFactionBlockContext OrdersContext(const TFaction& faction) const {
    TFactionBlockContext context = TFactionBlockContext::FromGame();
    context.CurrentTurn = Game.CurrentTurn;
    context.TurnFileFactionUID = faction.UID;
    return context;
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
