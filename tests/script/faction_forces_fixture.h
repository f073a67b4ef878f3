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
#include "rules_world_fixture.h"
#include "support/test_services.h"

namespace tolk::testing {

class FactionForcesTest : public RulesWorldTest {
 protected:
  // Ardenia's I Corps in the Marches (region 1) and its line brigade of three regiments.
  static constexpr int32_t Marches = 1;
  static constexpr int32_t FirstCorps = 1001009, CorpsBrigade = 1001012;
  static constexpr int32_t LineBrigadeDef = 4;

  FactionForcesTest() : RulesWorldTest("Forces") {}

  // Every stack, unit and sub-unit of every faction is the one the index gives for its UID, every stack stands
  // once in its faction's record of its region and in the shared region list, and the index holds nothing else.
  void ExpectListsAndIndexAgree() {
    int32_t groups = 0, units = 0, subUnits = 0;
    for (int32_t f = 0; f < Game.Factions->Count(); ++f) {
      TFaction* faction = Game.Factions->GetFaction(f);
      for (TGroup* group : faction->Groups()) {
        ++groups;
        EXPECT_EQ(TForceIndex::FindGroup(group->UID), group) << group->Name;
        const TRegion* record = faction->Regions->Fetch(group->StartSubSpace, false);
        ASSERT_NE(record, nullptr) << group->Name;
        EXPECT_EQ(std::count(record->Groups.begin(), record->Groups.end(), group), 1) << group->Name;
        const TListGroups& shared = *Game.RegionCmns->Get(group->StartSubSpace)->Groups;
        int32_t listed = 0;
        for (int32_t i = 0; i < shared.Count(); ++i) listed += shared.Get(i) == group ? 1 : 0;
        EXPECT_EQ(listed, 1) << group->Name;
        for (int32_t u = 0; u < group->Count(); ++u) {
          TUnit* unit = group->GetUnit(u);
          ++units;
          EXPECT_EQ(TForceIndex::FindUnit(unit->UID), unit);
          EXPECT_EQ(unit->GetParentGroup(), group);
          for (int32_t s = 0; s < unit->Count(); ++s) {
            ++subUnits;
            EXPECT_EQ(TForceIndex::FindSubUnit(unit->GetSubUnit(s)->UID), unit->GetSubUnit(s));
          }
        }
      }
    }
    EXPECT_EQ(TForceIndex::GroupCount(), groups);
    EXPECT_EQ(TForceIndex::UnitCount(), units);
    EXPECT_EQ(TForceIndex::SubUnitCount(), subUnits);
  }
};

}  // namespace tolk::testing
