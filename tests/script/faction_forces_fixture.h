// The demo game and its main script engine, for the tests of the script actions on a faction's forces, pools,
// loyalty and units; with the check that the factions' lists, the region lists and the UID indexes agree.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "script_world_fixture.h"
#include "force_lists_check.h"
#include "support/test_services.h"

namespace tolk::testing {

class FactionForcesTest : public ScriptWorldTest {
 protected:
  // Ardenia's I Corps in the Marches (region 1) and its line brigade of three regiments.
  static constexpr int32_t Marches = 1;
  static constexpr int32_t FirstCorps = 1001009, CorpsBrigade = 1001012;
  static constexpr int32_t LineBrigadeDef = 4;

  FactionForcesTest() : ScriptWorldTest("Forces") {}

  void ExpectListsAndIndexAgree() { ExpectForceListsAndIndexAgree(Game); }
};

}  // namespace tolk::testing
