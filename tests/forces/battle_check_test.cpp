// The battle of a region on one day, fought by two demo stacks at war: its rounds, ranges and attacks, and the result each side takes home.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battles/battle_engine.h"
#include "core/log.h"
#include "core/random.h"
#include "diplomacy/battle_summary.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/battle_fixture.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/region_common.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

class BattleCheckTest : public testing::BattleFixture {
 protected:
  BattleCheckTest() { SetRandSeed(7); }
};

TEST_F(BattleCheckTest, TwoFactionsFightALandBattleToTheEnd) {
  ASSERT_TRUE(Ready());
  std::vector<TFaction*> factions;
  const bool done = engine_->CheckBattles(region_, 0, factions);
  EXPECT_TRUE(done);
  EXPECT_EQ(factions.size(), 2u);
  EXPECT_TRUE(engine_->DefenderHit);
}

}  // namespace
}  // namespace tolk
