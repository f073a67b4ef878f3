// The check that scripts which create, move or remove forces leave every list and index right.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"

namespace tolk::testing {

// Every stack, unit and sub-unit of every faction is the one the index gives for its UID, every stack (holding
// units, when asked: a script may leave a stack empty until its next line) stands once in its faction's record of its region and in the shared region list, the index holds nothing
// else, and no two objects share a UID.
inline void ExpectForceListsAndIndexAgree(TGameSim& game, bool stacksHoldUnits = false) {
  std::vector<int32_t> uids;
  int32_t groups = 0, units = 0, subUnits = 0;
  for (int32_t f = 0; f < game.Factions->Count(); ++f) {
    TFaction* faction = game.Factions->GetFaction(f);
    for (TGroup* group : faction->Groups()) {
      ++groups;
      uids.push_back(group->UID);
      EXPECT_EQ(TForceIndex::FindGroup(group->UID), group) << group->Name;
      if (stacksHoldUnits) {
        EXPECT_GT(group->Count(), 0) << group->Name;
      }
      const TRegion* record = faction->Regions->Fetch(group->StartSubSpace, false);
      ASSERT_NE(record, nullptr) << group->Name;
      EXPECT_EQ(std::count(record->Groups.begin(), record->Groups.end(), group), 1) << group->Name;
      const TListGroups& shared = *game.RegionCmns->Get(group->StartSubSpace)->Groups;
      int32_t listed = 0;
      for (int32_t i = 0; i < shared.Count(); ++i) listed += shared.Get(i) == group ? 1 : 0;
      EXPECT_EQ(listed, 1) << group->Name;
      for (int32_t u = 0; u < group->Count(); ++u) {
        TUnit* unit = group->GetUnit(u);
        ++units;
        uids.push_back(unit->UID);
        EXPECT_EQ(TForceIndex::FindUnit(unit->UID), unit);
        EXPECT_EQ(unit->GetParentGroup(), group);
        for (int32_t s = 0; s < unit->Count(); ++s) {
          ++subUnits;
          uids.push_back(unit->GetSubUnit(s)->UID);
          EXPECT_EQ(TForceIndex::FindSubUnit(unit->GetSubUnit(s)->UID), unit->GetSubUnit(s));
        }
      }
    }
  }
  EXPECT_EQ(TForceIndex::GroupCount(), groups);
  EXPECT_EQ(TForceIndex::UnitCount(), units);
  EXPECT_EQ(TForceIndex::SubUnitCount(), subUnits);
  std::sort(uids.begin(), uids.end());
  EXPECT_EQ(std::adjacent_find(uids.begin(), uids.end()), uids.end()) << "two objects share a UID";
}

}  // namespace tolk::testing
