// Tests of the regions' supply stocks: totals, the capacity of their structures, source and room tests, and the decay of stocks beyond the capacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "core/random.h"
#include "definitions/structures.h"
#include "map/region_common.h"
#include "map/region_supply.h"
#include "map/region_world.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::FakeFaction;
using testing::RegionWorld;

class RegionSupplyTest : public ::testing::Test {
 protected:
  RegionSupplyTest() : World(testing::SmallMap()), Ard(World.AddFaction(1000101, "Ardenia", "ARD")) {
    TStrucDef* depot = StrucDefs->Get(testing::DepotDef);
    depot->SupplyWant = 20;
    depot->AmmoWant = 5;
    depot->MinLevelSend = 3;
    depot->MinLevelWant = 1;
  }

  // Region 1 with an Ardenian depot of the level and the stocks given.
  TRegionCmn& DepotRegion(int32_t level, int32_t supply, int32_t ammo, int32_t power) {
    World.AddStructure(Ard, 1, testing::DepotDef, level).SetActive(true);
    World.RebuildCommons();
    EXPECT_TRUE(World.Commons().BaseUpdates());
    TRegionCmn& common = *World.Commons().Get(1);
    common.SetSupplyStock(supply);
    common.SetAmmoStock(ammo);
    common.SetPowerStock(power);
    return common;
  }

  RegionWorld World;
  FakeFaction& Ard;
};

TEST_F(RegionSupplyTest, StocksCapacityAndSources) {
  TRegionCmn& common = DepotRegion(3, 100, 20, 5);
  TRegionCmns& commons = World.Commons();
  EXPECT_EQ(commons.GetStocksTotal(1), 125);
  EXPECT_TRUE(commons.HasStocks(1));
  EXPECT_FALSE(commons.HasStocks(0));
  EXPECT_EQ(commons.GetStrucStockCapacity(1, 0), 60);
  EXPECT_EQ(commons.GetStrucStockCapacity(1, 1), 15);
  EXPECT_EQ(commons.GetStrucStockCapacity(1, 2), 0);
  EXPECT_EQ(commons.GetStrucStockCapacity(0, 0), 0);
  EXPECT_TRUE(commons.IsSupplySource(1));  // the depot's level reaches its sending level
  // Room: 20 x 3 x 500 / 100 = 300.
  EXPECT_TRUE(commons.HasSupplyRoom(1));
  common.SetSupplyStock(300);
  EXPECT_FALSE(commons.HasSupplyRoom(1));
  EXPECT_FALSE(commons.HasSupplyRoom(0));  // no structure
  common.Structures.Get(0)->SetActive(false);
  EXPECT_EQ(commons.GetStrucStockCapacity(1, 0), 0);
  EXPECT_FALSE(commons.HasSupplyRoom(1));
}

TEST_F(RegionSupplyTest, SourceByStocksBeyondFiveTimesTheCapacity) {
  TRegionCmn& common = DepotRegion(2, 200, 0, 0);  // capacity 40, level below its sending level
  EXPECT_FALSE(World.Commons().IsSupplySource(1));
  common.SetSupplyStock(201);
  EXPECT_TRUE(World.Commons().IsSupplySource(1));
}

TEST_F(RegionSupplyTest, StocksDecayBeyondTwelveTimesTheCapacity) {
  TRegionCmn& common = DepotRegion(3, 0, 0, 0);
  struct Case {
    int32_t supply, ammo, power;
    int32_t supplyAfter, ammoAfter, powerAfter;
  };
  // Capacity 60 supply, 15 ammunition, 0 power: limits 720, 180, 0.
  const Case cases[] = {
      {800, 180, 0, 780, 180, 0},   // 80 above: a quarter of it goes
      {720, 200, 10, 720, 198, 9},  // ammunition and power lose a tenth of their excess
      {722, 185, 5, 722, 185, 5},   // a quarter of 2 and a tenth of 5 round half to even to 0
      {100, 0, 15, 100, 0, 13},     // 1.5 rounds to 2
  };
  for (const Case& c : cases) {
    common.SetSupplyStock(c.supply);
    common.SetAmmoStock(c.ammo);
    common.SetPowerStock(c.power);
    EXPECT_EQ(World.Commons().DecayStocks(1), 0);
    EXPECT_EQ(common.SupplyStock, c.supplyAfter) << c.supply;
    EXPECT_EQ(common.AmmoStock, c.ammoAfter) << c.ammo;
    EXPECT_EQ(common.PowerStock, c.powerAfter) << c.power;
  }
  // A region without an owner of exclusive structures keeps its stocks.
  TRegionCmn& empty = *World.Commons().Get(2);
  empty.SetSupplyStock(900);
  World.Commons().DecayStocks(2);
  EXPECT_EQ(empty.SupplyStock, 900);
}

}  // namespace
}  // namespace tolk

namespace tolk {
namespace {

// The roll the next Dice(n) gives, without moving the generator.
int32_t NextRoll(int32_t n) {
  const uint32_t seed = GetRandSeed();
  const int32_t roll = Dice(n);
  SetRandSeed(seed);
  return roll;
}

TEST(RegionSupplyRulesTest, CaptureKeepsTenPercentPerEvasionPointLessTheLosersShare) {
  testing::ServiceScope services;
  struct Case {
    int32_t evasion, lossPct;
    int32_t dieSides;  // 0: no die is drawn
    int32_t keptBeforeDie;
  };
  const Case cases[] = {
      {4, 40, 20, 40},    // 100 - (1..20) - 20 is 60 to 79: 40 is kept
      {10, 40, 20, 100},  // the die decides: 60 to 79
      {12, 0, 0, 100},
      {12, 1, 0, 100},  // half of 1 is 0: no die of no sides
      {0, 10, 5, 0},
      {10, 300, 150, 100},  // nothing can be kept
  };
  for (const Case& c : cases) {
    SetRandSeed(31337);
    const int32_t roll = c.dieSides > 0 ? NextRoll(c.dieSides) : 0;
    const int32_t expected = std::clamp(std::min(c.keptBeforeDie, 100 - roll - c.lossPct / 2), 0, 100);
    EXPECT_EQ(CaptureKeptPercent(c.evasion, c.lossPct), expected) << c.evasion << " " << c.lossPct;
    if (c.dieSides == 0) {
      EXPECT_EQ(GetRandSeed(), 31337u) << c.lossPct;
    } else {
      EXPECT_NE(GetRandSeed(), 31337u) << c.lossPct;
    }
  }
}

// Base 20, increase 5, bounds 0 and 90 (the defaults).
TEST(RegionSupplyRulesTest, StackSupplyDecayPercent) {
  testing::ServiceScope services;
  ResetSettingsToDefaults();
  struct Case {
    int64_t limit, friendly, owned;
    bool lowest;
    int32_t percent;
  };
  const Case cases[] = {
      {100, 100, 100, true, 0},   // within the limit
      {50, 100, 100, false, 20},
      {50, 100, 50, false, 10},   // the faction owns half the stocks
      {50, 100, 100, true, 20},   // one layer of excess
      {50, 200, 200, true, 25},   // a second layer
      {50, 1000, 1000, true, 45}, // 950 above: layers cost 100, 150, 200, 250, then 50 is left
      {0, 100, 100, true, 85},    // no room: counted with a limit of 1, 13 further layers
      {-10, 100, 100, true, 90},  // 14 further layers: the maximum
      {-10, 0, 0, true, 0},       // no stocks: nothing to divide by
      {-10, 100, 100, false, 20},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SupplyDecayPercent(c.limit, c.friendly, c.owned, c.lowest), c.percent)
        << c.limit << " " << c.friendly << " " << c.owned;
}

}  // namespace
}  // namespace tolk
