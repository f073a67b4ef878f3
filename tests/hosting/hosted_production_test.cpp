// Tests of structure production in a hosted turn of the demo game: the nations' production sites produce into their own entries, and a factory short of coal neither pays nor produces.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/trade_entries.h"
#include "game/game_sim.h"
#include "hosted_demo_fixture.h"
#include "map/region.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::DemoTurnFile;

// The demo's factory takes steel and coal and turns out goods.
constexpr int32_t HostedFactoryDef = 6;

struct FactoryState {
  int32_t Count = 0, Paid = 0;
};

FactoryState LeagueFactories(TFaction& league) {
  FactoryState state;
  for (int32_t r = 0; r < league.Regions->Count(); ++r) {
    const TRegion* record = league.Regions->Get(r);
    for (int32_t s = 0; s < record->Structures.Count(); ++s) {
      const TStructure* structure = record->Structures.Get(s);
      if (structure->DefUID != HostedFactoryDef) continue;
      ++state.Count;
      if (structure->IsInputsPaid()) ++state.Paid;
    }
  }
  return state;
}

class HostedProductionTest : public testing::HostedDemoGameTest {};

TEST_F(HostedProductionTest, TheNationsStructuresProduceInAHostedTurn) {
  ASSERT_EQ(rulEconomyMode, 2) << "the mod's rules";
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  InspectHostFile([&](TGameSim& sim) {
    int32_t producing = 0;
    for (int32_t i = 0; i < sim.Factions->Count(); ++i) {
      TFaction* faction = sim.Factions->GetFaction(i);
      if (faction->TurnProduction->Count() == 0) continue;
      ++producing;
      // Every entry of the turn's production is the faction's own, in a trade area.
      for (const auto& entry : *faction->TurnProduction) {
        EXPECT_EQ(entry->OwnerUID, faction->UID);
        EXPECT_GE(entry->AreaUID, 0);
        EXPECT_GT(entry->Quantity, 0);
      }
    }
    EXPECT_GE(producing, 2) << "the turn's production of at least two nations";
    // The League has no coal: its factory neither paid nor produced.
    TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_NE(league, nullptr);
    const FactoryState factories = LeagueFactories(*league);
    ASSERT_GE(factories.Count, 1);
    EXPECT_EQ(factories.Paid, 0);
  });
}

}  // namespace
}  // namespace tolk
