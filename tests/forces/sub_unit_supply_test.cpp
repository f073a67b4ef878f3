// Supply usage, giving back the excess, power, build rate and element counts of sub-units.
#include <cstdint>

#include <gtest/gtest.h>

#include "core/dates.h"
#include "force_fixture.h"

namespace tolk::testing {
namespace {

// Checks how a sub-unit's stocks and counts follow from its model's per-day and per-hit figures.
// The fixture puts usage rates on the shared infantry and ship models, then builds one land stack
// and one fleet; the tests set stocks, hits or model fields directly and read the results through
// the sub-units.
class SubUnitSupplyTest : public ForceTablesTest {
 protected:
  SubUnitSupplyTest() {
    Models->Get(Infantry)->SupplyUsage = 3;
    Models->Get(Infantry)->AmmoUsage = 1;
    Models->Get(Ship)->PowerUsage = 4;
    Models->Get(Ship)->HitsPerShip = 3;
    army_ = MakeStack(FactionA, LandRegion, "First Army");
    infantry_ = AddUnitOf(*army_, BrigadeDef)->GetSubUnit(0);
    fleet_ = MakeStack(FactionA, SeaRegion, "First Fleet");
    ship_ = AddUnitOf(*fleet_, SquadronDef)->GetSubUnit(0);
  }

  std::unique_ptr<TGroup> army_, fleet_;
  // Borrowed from units held by the two stacks above, so they are valid only while those stacks
  // live.
  TSubUnit* infantry_ = nullptr;
  TSubUnit* ship_ = nullptr;
};

TEST_F(SubUnitSupplyTest, GivingBackKeepsOneDaysUsage) {
  ASSERT_EQ(infantry_->GetSupplyUsage(), 3);
  ASSERT_EQ(infantry_->GetAmmoUsage(), 1);
  EXPECT_EQ(infantry_->GetPowerUsage(), 0);
  struct Case {
    int32_t type, stock, given, kept;
  };
  // Supply of 10 with a usage of 3 gives back 7; a stock at or below the usage gives nothing.
  // Power has a usage of 0 here, so all 9 go.
  const Case cases[] = {{0, 10, 7, 3}, {0, 2, 0, 2}, {0, 3, 0, 3}, {1, 4, 3, 1}, {1, 0, 0, 0}, {2, 9, 9, 0}};
  for (const Case& c : cases) {
    // Bound by reference so that the later check reads what GiveExcess left in the same field.
    int32_t& stock = c.type == 0 ? infantry_->Supply : c.type == 1 ? infantry_->Ammo : infantry_->Power;
    stock = c.stock;
    EXPECT_EQ(infantry_->GiveExcess(c.type), c.given) << c.type << " " << c.stock;
    EXPECT_EQ(stock, c.kept);
  }
  // 8 is above the usage of 3, so an unknown type treated as supply would show up as 5 given.
  infantry_->Supply = 8;
  EXPECT_EQ(infantry_->GiveExcess(3), 0);
  EXPECT_EQ(infantry_->Supply, 8);
}

TEST_F(SubUnitSupplyTest, PowerUsesTheModelsOwnStore) {
  ship_->Power = 9;
  EXPECT_DOUBLE_EQ(ship_->GetPowerMissing(), 0.0);
  // Usage is 4 a call: 9, 5, 1, and then the last 1 is used up without going below 0.
  const int32_t expected[] = {5, 1, 0, 0};
  for (int32_t left : expected) {
    ship_->ConsumePower();
    EXPECT_EQ(ship_->Power, left);
  }
  EXPECT_DOUBLE_EQ(ship_->GetPowerMissing(), 9.0);
  ship_->RefillPower();
  EXPECT_EQ(ship_->Power, 9);

  infantry_->Power = 2;  // a land model without a power store
  infantry_->ConsumePower();
  infantry_->RefillPower();
  EXPECT_EQ(infantry_->Power, 2);
  EXPECT_DOUBLE_EQ(infantry_->GetPowerMissing(), 0.0);
}

TEST_F(SubUnitSupplyTest, BuildRateNeverDividesByZeroDays) {
  SetCalendar(12);
  TModel* model = Models->Get(Infantry);
  model->Cost.Days = 15;
  EXPECT_DOUBLE_EQ(infantry_->GetBuildRate(), 200.0);
  // Zero days count as 1, giving 3000 / 1, and the call writes that 1 back into the model.
  model->Cost.Days = 0;
  EXPECT_DOUBLE_EQ(infantry_->GetBuildRate(), 3000.0);
  EXPECT_EQ(model->Cost.Days, 1);
  // A Reserved3 of 7 replaces the rate worked out from the days.
  model->Reserved3 = 7;
  EXPECT_DOUBLE_EQ(infantry_->GetBuildRate(), 7.0);
}

TEST_F(SubUnitSupplyTest, ElementCountsOfTheCurrentHits) {
  TModel* model = Models->Get(Infantry);
  model->MenPerHit = 1;
  model->GunsPerHit = 0;
  infantry_->Hits = 0;
  EXPECT_EQ(infantry_->GetMen(), 1);
  EXPECT_EQ(infantry_->GetGuns(), 0);
  EXPECT_EQ(infantry_->GetNominalMen(), 10);
  EXPECT_EQ(infantry_->GetNominalGuns(), 0);
  infantry_->Hits = 6;
  EXPECT_EQ(infantry_->GetMen(), 6);

  model->MenPerHit = 400;
  // 500 hits x 400 men is 200000, far above the 4000 of full strength, so the nominal count must
  // rise to the current one.
  infantry_->Hits = 500;
  const int32_t men = infantry_->GetMen();
  EXPECT_EQ(infantry_->GetMen(), men);  // the same within a turn
  // At most a twentieth of the full count is taken off or added.
  EXPECT_GE(men, 200000 - 200000 / 20);
  EXPECT_LE(men, 200000 + 200000 / 20);
  EXPECT_EQ(infantry_->GetNominalMen(), std::max(men, 4000));
}

TEST_F(SubUnitSupplyTest, ShipCountsNeverReachZeroForAShipModel) {
  struct Case {
    int32_t hits, ships;
  };
  // At 3 hits per ship, 7 hits round down to 2 and 8 round up to 3; 0 and 1 hit are lifted to one
  // ship.
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{7, 2}, Case{8, 3}}) {
    ship_->Hits = c.hits;
    EXPECT_EQ(ship_->GetShips(), c.ships) << c.hits;
  }
  EXPECT_EQ(ship_->GetNominalShips(), 3);
  EXPECT_EQ(infantry_->GetShips(), 0);
  EXPECT_EQ(infantry_->GetNominalShips(), 0);
}

}  // namespace
}  // namespace tolk::testing
