// The demo scenario loaded with Ardenia as the player, the interface's system objects bound and its game panels
// defined: what the tests of the player's input start from, with stand-in elements for its stacks and units.
#pragma once

#include "core/view_state.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "game/ui_elements.h"

namespace tolk::testing {

class PlayerInputFixture : public DemoGameTest {
 protected:
  PlayerInputFixture() : game_(CreateGameSim()) {
    loaded_ = LoadDemoScenario(game_, Mod);
    ard_ = game_.FindFactionByTag("ARD");
    if (!loaded_ || !ard_) return;
    game_.BindSysObjects();
    game_.PlayerFaction = ard_;
    game_.RenderInfos = &view_;
    game_.Interface.DefineGamePanels();
  }

  // The player's first land stack that holds units, or none.
  TGroup* FirstLandStack() const {
    for (TGroup* group : ard_->Groups())
      if (group->GetKind() == 0 && group->Count() > 0) return group;
    return nullptr;
  }

  static TGameElt GroupElt(const TGroup& group) { return TGameElt(group.UID, "{Group}", group.FactionUID); }
  static TGameElt UnitElt(const TUnit& unit) {
    return TGameElt(unit.UID, "{Unit}", unit.GetParentGroup()->UID, unit.FactionUID);
  }

  TGameSim& game_;
  TRenderInfos view_;
  bool loaded_ = false;
  TFaction* ard_ = nullptr;
};

}  // namespace tolk::testing
