// A battle between two stacks of the demo game's factions at war (Ardenia and Volskaya) in an empty land region, with the battle engine of the game's turn processor.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "battles/battle_display_links.h"
#include "battles/battle_engine.h"
#include "core/random.h"
#include "diplomacy/battle_summary.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk::testing {

class BattleFixture : public DemoGameTest {
 protected:
  // The demo's unit definitions used here: line brigades (three line
  // elements and one light one), light battalions, and single leaders.
  static constexpr int32_t ArdLineBrigade = 4, ArdLightBattalion = 5, ArdMorvelle = 0, ArdBrassac = 1;
  static constexpr int32_t VolLineBrigade = 16, VolLightBattalion = 17, VolStrelnik = 12, VolKolbasin = 13;

  BattleFixture() : game_(CreateGameSim()) {
    loaded_ = LoadDemoScenario(game_, Mod);
    rulDiplomacyMode = 0;
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    region_ = FirstEmptyLandRegion(game_);
    if (!loaded_ || !ardenia_ || !volskaya_ || region_ < 0) return;
    attackers_ = ardenia_->CreateUnitInRegion(region_, ArdLineBrigade, false, false);
    defenders_ = volskaya_->CreateUnitInRegion(region_, VolLineBrigade, false, false);
    attackers_->Posture = 0;
    defenders_->Posture = 1;
    FullCohesion(*attackers_);
    FullCohesion(*defenders_);
    game_.RegionCmns->Update(region_, 4 | 16);
    engine_ = std::make_unique<TBattleEngine>(game_.Host.get());
    battle_display::SetBattleDisplayOverrides(&display_);
  }
  ~BattleFixture() override { battle_display::SetBattleDisplayOverrides(nullptr); }

  // True when the world was built: the tests start with ASSERT_TRUE(Ready()).
  bool Ready() const { return loaded_ && attackers_ && defenders_ && engine_ && ardenia_->IsEnemyOf(volskaya_); }

  // Another unit of the definition in the stack, with all its elements.
  static TUnit* AddUnit(TGroup& stack, int32_t def) {
    TUnit* unit = stack.CreateUnit(def, -2, 2, "_genName");
    if (unit) unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
    stack.Update(2);
    stack.FindLeader();
    return unit;
  }

  static void FullCohesion(TGroup& stack) {
    for (int32_t u = 0; u < stack.Count(); ++u)
      for (int32_t s = 0; s < stack.GetUnit(u)->Count(); ++s) stack.GetUnit(u)->GetSubUnit(s)->SetCohesionPct(100);
  }

  TSubUnit* Element(TGroup& stack, int32_t unit, int32_t element) {
    return stack.GetUnit(unit)->GetSubUnit(element);
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
  int32_t region_ = -1;
  TGroup* attackers_ = nullptr;
  TGroup* defenders_ = nullptr;
  std::unique_ptr<TBattleEngine> engine_;
  battle_display::TBattleDisplayOverrides display_;
};

}  // namespace tolk::testing
