// The demo world at war, with a faction's own copy of a theatre as the computer opponent's steps read it: the
// base of the tests of the attack-defence step and of the garrison phases.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "ai/ai_world_fixture.h"
#include "map/areas.h"
#include "map/region.h"

namespace tolk::testing {

class AIAttackTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    // The demo opens at war between Ardenia and Volskia; every case below reads that war.
    ASSERT_TRUE(Vol->IsAtWarWith(Ard));
    ASSERT_TRUE(Ard->IsAtWarWith(Vol));
  }

  // The faction's copy of the program-wide theatre, its regions as core regions, with land power of its own, put
  // in the engine's theatre order.
  TArea& AddTheatre(TFaction& faction, int32_t areaUID) {
    const TArea* source = Areas->Get(areaUID);
    auto area = std::make_unique<TArea>();
    area->CopyFrom(*source);
    area->Kind = AreaKindLand;
    area->AIRegions.Clear();
    for (int32_t i = 0; i < source->Count(); ++i) area->AIRegions.Add(source->Get(i));
    area->OwnPowLand = 1;
    area->OwnLandCoreValue = 1;
    Engine->TheaterOrder.Add(static_cast<int32_t>(faction.AIAreas.size()), 100);
    faction.AIAreas.push_back(std::move(area));
    return *faction.AIAreas.back();
  }

  TRegion& Record(TFaction& faction, int32_t regionUID) { return *faction.Regions->Fetch(regionUID, true); }
};

}  // namespace tolk::testing
