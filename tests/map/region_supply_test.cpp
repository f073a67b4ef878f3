// Tests of the regions' supply stocks: totals, the capacity of their structures, source and room tests, and the decay of stocks beyond the capacity.
#include <gtest/gtest.h>

#include <cstdint>

#include "definitions/structures.h"
#include "map/region_common.h"
#include "map/region_world.h"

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
