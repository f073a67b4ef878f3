// Tests of the region picks the game's main script engine lends to the turn's rules (raising ordered and mustered
// units, investments): the pick is the faction's own, and the engine's selection is left as it was, so that the
// turn's event script, run by the same engine afterwards, still speaks to every nation from an event that selects
// none. On the demo scenario.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/game_actors_links.h"
#include "hosting/host_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "script/script_engine.h"

namespace tolk {
namespace {

// Volskaya's steppe lancers, raised in the cities of their area.
constexpr int32_t LendingLancersDef = 18;

class RegionPickLendingTest : public testing::DemoGameTest {
 protected:
  RegionPickLendingTest() : game_(CreateGameSim()) { loaded_ = testing::LoadDemoScenario(game_, Mod); }

  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    ASSERT_NE(ardenia_, nullptr);
    ASSERT_NE(volskaya_, nullptr);
    engine_ = game_.ScriptEngine.get();
    ASSERT_NE(engine_, nullptr);
    lancers_ = UnitDefs ? UnitDefs->Get(LendingLancersDef) : nullptr;
    ASSERT_NE(lancers_, nullptr);
    // Build capacity is not what these tests are about: lancers that weigh nothing may stand up in any city of
    // their area that passes the other checks.
    buildWeight_ = lancers_->BuildWeight;
    lancers_->BuildWeight = 0;
    // The raising rules count the units the faction fields, as the turn does before it raises.
    volskaya_->BuildUnitsList(0, 0);
    volskaya_->CountUnitsByDef();
  }

  void TearDown() override {
    if (lancers_) lancers_->BuildWeight = buildWeight_;
  }

  TGameSim& game_;
  bool loaded_ = false;
  int32_t buildWeight_ = 0;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
  TScriptEngine* engine_ = nullptr;
  TUnitDef* lancers_ = nullptr;
};

// Each rule that borrows the engine, as it asks for Volskaya's region.
struct LendingCase {
  const char* Rule;
  std::function<int32_t(TFaction&, const TUnitDef&)> Pick;
};

TEST_F(RegionPickLendingTest, ARulesPickLeavesTheEnginesSelectionAsItWas) {
  const std::vector<LendingCase> cases = {
      {"raising an ordered unit",
       [](TFaction& f, const TUnitDef& d) {
         const TRegion* r = f.FindRaiseRegion(d);
         return r ? r->UID : -1;
       }},
      {"mustering by the raising rules",
       [](TFaction& f, const TUnitDef& d) {
         return host_links::ScriptSelectRegInArea(f, d.Area, "OwnedVPCities;NotEnemy", true, true);
       }},
      {"an investment",
       [](TFaction& f, const TUnitDef& d) {
         const TRegion* r = game_actors_links::InvestmentRegion(f, d.Area);
         return r ? r->UID : -1;
       }},
  };
  TRegion* scriptsRegion = ardenia_->Regions->Fetch(8, true);
  ASSERT_NE(scriptsRegion, nullptr);
  for (const LendingCase& c : cases) {
    SCOPED_TRACE(c.Rule);
    // Between two runs nothing is selected; inside a running script its own choice is.
    for (TFaction* selected : {static_cast<TFaction*>(nullptr), ardenia_}) {
      engine_->SelFaction = selected;
      engine_->SetCurrentRegion(selected ? scriptsRegion : nullptr);
      // The pick is one of Volskaya's own cities, whatever the engine had selected.
      const int32_t picked = c.Pick(*volskaya_, *lancers_);
      ASSERT_GE(picked, 0);
      EXPECT_EQ(game_.RegionCmns->Get(picked)->Owner, volskaya_) << picked;
      EXPECT_EQ(engine_->SelFaction, selected);
      EXPECT_EQ(engine_->SelRegion, selected ? scriptsRegion : nullptr);
    }
  }
}

// The fault a leftover selection made: the turn's script, after a unit was raised, sent an event that selects no
// faction to the raising faction only.
TEST_F(RegionPickLendingTest, AnEventThatSelectsNoFactionStillReachesEveryNationAfterARaise) {
  engine_->SelFaction = nullptr;
  ASSERT_NE(volskaya_->FindRaiseRegion(*lancers_), nullptr);
  engine_->ScriptLines = {"StartEvent = The Fair of the Vaux|1|1|NULL|NULL|NULL|NULL", "Conditions", "Actions",
                          "GenMsg", "EndEvent"};
  engine_->Parse("");
  for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
    const TFaction* faction = game_.Factions->GetFaction(f);
    int32_t told = 0;
    for (int32_t i = 0; i < faction->Events->Count(); ++i)
      if (faction->Events->GetEvent(i)->Title == "The Fair of the Vaux") ++told;
    EXPECT_EQ(told, 1) << faction->GetFactionName();
  }
}

}  // namespace
}  // namespace tolk
