// Tests of the sea phase of the supply distribution on the demo map: Ardenia's naval pool in the Gulf of Vaux
// carries stocks from its harbour city on the coast to its capital, within the pool's capacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "core/random.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/sea_supply_phase.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace {

// In the demo: the Gulf of Vaux (sea 7) is Ardenia's naval pool, where its fleets stand; its harbour city 15 on the
// gulf holds spare stocks; its capital 8, also on the gulf, has a depot and gets a harbour here.
constexpr int32_t PoolSea = 7, HarbourCity = 15, Capital = 8;

class SeaSupplyPhaseTest : public testing::DemoGameTest {
 protected:
  SeaSupplyPhaseTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    ardenia_ = game_.FindFactionByTag("ARD");
    if (!loaded_ || !ardenia_) return;
    ardenia_->ConvoyBoxes.Clear();
    ardenia_->ConvoyBoxes.SetValue(PoolSea, 1, false, true);
    for (const char* tag : {"VOL", "MAR"}) game_.FindFactionByTag(tag)->ConvoyBoxes.Clear();
    for (int32_t uid = 0; uid < Commons().Count(); ++uid)
      for (int32_t kind = 0; kind < 3; ++kind) SetStock(uid, kind, 0);
    AddHarbour(Capital);
  }
  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(ardenia_, nullptr);
    ASSERT_GT(Initial(), 0);
  }

  TRegionCmns& Commons() { return *game_.RegionCmns; }
  TRegionCmn& Common(int32_t region) { return *Commons().Get(region); }
  TRegion& Record(int32_t region) { return *ardenia_->Regions->Fetch(region, true); }
  int32_t Initial() { return ardenia_->GetNavalFreeCapacity(0) * 20; }

  void SetStock(int32_t region, int32_t kind, int32_t value) {
    TRegionCmn& common = Common(region);
    if (kind == 0) common.SetSupplyStock(value);
    if (kind == 1) common.SetAmmoStock(value);
    if (kind == 2) common.SetPowerStock(value);
  }
  // The stock that leaves exactly `left` after the region's reserve and the daily use of its stacks.
  void SetStockLeaving(int32_t region, int32_t kind, int32_t left) {
    SetStock(region, kind, 0);
    SetStock(region, kind, left - Record(region).GetStockAfterReserve(kind));
    ASSERT_EQ(Record(region).GetStockAfterReserve(kind), left);
  }

  void AddHarbour(int32_t region) {
    const TStrucDef* harbour = nullptr;
    for (int32_t i = 0; i < StrucDefs->Count() && !harbour; ++i)
      if (StrucDefs->Get(i)->Kind == skHarbor) harbour = StrucDefs->Get(i);
    ASSERT_NE(harbour, nullptr);
    TRegion& record = Record(region);
    TStructureStruc rec;
    InitStructureStruc(rec, harbour->UID, ardenia_->UID);
    rec.Level = 1;
    record.AddStruc(TStructure::Create(&record.Structures, rec));
    Commons().Update(region, RegionUpdateStructures);
    for (int32_t i = 0; i < Common(region).Structures.Count(); ++i) Common(region).Structures.Get(i)->SetActive(true);
  }

  void RunSeaPhase() {
    SetRandSeed(11);
    MakeSeaSupplyDistribution(*game_.Host, game_);
  }

  // The last naval-pool message of Ardenia; nullptr when none.
  const TGameEvent* PoolMessage() {
    const TGameEvents& events = *ardenia_->Events;
    for (int32_t i = events.Count() - 1; i >= 0; --i)
      if (events.GetEvent(i)->Title == "strNPSUsed") return events.GetEvent(i);
    return nullptr;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
};

TEST_F(SeaSupplyPhaseTest, SupplyCrossesTheGulfToACoastalHarbourThatLacksIt) {
  SetStock(HarbourCity, 0, 100000);
  SetStock(HarbourCity, 1, 100000);
  SetStock(HarbourCity, 2, 100000);
  RunSeaPhase();
  const int32_t supply = Common(Capital).SupplyStock, ammo = Common(Capital).AmmoStock,
                power = Common(Capital).PowerStock;
  EXPECT_GT(supply, 0);
  EXPECT_EQ(Common(Capital).SupplyIn2, supply);
  EXPECT_EQ(Common(Capital).AmmoIn2, ammo);
  EXPECT_EQ(Common(Capital).PowerIn2, power);
  EXPECT_EQ(Common(HarbourCity).SupplyOut2, supply);
  EXPECT_EQ(Common(HarbourCity).SupplyStock, 100000 - supply);
  EXPECT_EQ(Common(HarbourCity).AmmoStock, 100000 - ammo);
  EXPECT_EQ(Common(Capital).SupplyIn, 0);  // nothing of it counts as carried by land
  // The pool carries no more than its capacity, and tells the faction what is left of it.
  const int32_t moved = supply + ammo + power;
  EXPECT_LE(moved, Initial());
  const TGameEvent* message = PoolMessage();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->RegionUID, PoolSea);
  EXPECT_EQ(message->Param2, std::to_string(Initial() - moved));
  EXPECT_EQ(message->Param3, std::to_string(Initial()));
}

TEST_F(SeaSupplyPhaseTest, EachShipmentTakesAtMostHalfThePool) {
  // One kind to carry, from a source of one ticket per harbour level plus one, to a capital that asks for more
  // than the pool holds: each pair drawn moves half the pool, so two tickets fill it and one leaves half.
  SetStock(HarbourCity, 0, 1000000);
  ardenia_->CapitalRegions.Clear();  // the capital's home waters would add their harbours as sources
  TStructure* harbour = Commons().GetHarbor(HarbourCity);
  ASSERT_NE(harbour, nullptr);
  for (int32_t level : {0, 1}) {
    SCOPED_TRACE(level);
    harbour->Level = level;
    SetStock(Capital, 0, 0);
    RunSeaPhase();
    EXPECT_EQ(Common(Capital).SupplyStock, std::min(Initial(), (level + 1) * (Initial() / 2)));
  }
}

TEST_F(SeaSupplyPhaseTest, ADestinationNeedsSupplyOrAmmunitionBelowOneAfterItsReserve) {
  struct Case {
    int32_t supplyLeft, ammoLeft;
    bool served;
  };
  for (const Case& c : {Case{1, 1, false}, Case{0, 1, true}, Case{1, 0, true}, Case{5, 5, false}}) {
    SCOPED_TRACE(::testing::Message() << "supply left " << c.supplyLeft << ", ammunition left " << c.ammoLeft);
    SetStock(HarbourCity, 0, 100000);
    SetStock(HarbourCity, 1, 100000);
    SetStockLeaving(Capital, 0, c.supplyLeft);
    SetStockLeaving(Capital, 1, c.ammoLeft);
    Common(Capital).SupplyIn2 = Common(Capital).AmmoIn2 = 0;
    RunSeaPhase();
    EXPECT_EQ(Common(Capital).SupplyIn2 + Common(Capital).AmmoIn2 > 0, c.served);
  }
}

TEST_F(SeaSupplyPhaseTest, NothingSailsForATribalFaction) {
  SetStock(HarbourCity, 0, 100000);
  ardenia_->SetFactionKind(3);
  RunSeaPhase();
  EXPECT_EQ(Common(Capital).SupplyStock, 0);
  EXPECT_EQ(PoolMessage(), nullptr);
}

TEST_F(SeaSupplyPhaseTest, APoolWithoutFleetsCarriesNothing) {
  SetStock(HarbourCity, 0, 100000);
  ardenia_->ConvoyBoxes.Clear();
  ardenia_->ConvoyBoxes.SetValue(21, 1, false, true);  // another sea of the same waters, where no fleet stands
  ASSERT_EQ(ardenia_->GetNavalFreeCapacity(0), 0);
  RunSeaPhase();
  EXPECT_EQ(Common(Capital).SupplyStock, 0);
  EXPECT_EQ(PoolMessage(), nullptr);
}

TEST_F(SeaSupplyPhaseTest, TheWholeDistributionCarriesSupplyBySea) {
  rulSupply = 2;
  rulSupplyFrequency = 1;
  game_.IsTutorial = false;
  SetStock(HarbourCity, 0, 100000);
  SetRandSeed(11);
  ASSERT_TRUE(game_.Host->MakeSupplyDistribution(game_.CurrentTurn + 1));
  EXPECT_GT(Common(Capital).SupplyIn2, 0);
  EXPECT_EQ(Common(HarbourCity).SupplyOut2, Common(Capital).SupplyIn2);
}

}  // namespace
}  // namespace tolk
