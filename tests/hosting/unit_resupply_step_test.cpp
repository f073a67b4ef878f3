// Tests of the start-of-turn unit supply on the demo scenario: what a region's stock hands out, what a
// neighbour receives, when a supply stack gives to another, and what a stack that starves leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_supply.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/weather.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::DemoFileLines;

// Demo unit definitions: a line battalion (supply 20, ammunition 10 per
// element), a battalion whose first element starves, a supply train (supply
// 200) and two ships (the second with ammunition and power stores).
constexpr int32_t ResupplyBattalion = 5, ResupplyStarving = 4, ResupplyTrain = 8, ResupplyFrigate = 9,
                  ResupplySteamer = 10, ResupplyFort = 1;

class UnitResupplyStepTest : public testing::DemoGameTest {
 protected:
  UnitResupplyStepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulDiplomacyMode = 0;
    ardenia_ = game_.FindFactionByTag("ARD");
  }

  bool Empty(int32_t uid) const {
    const TRegionCmn* common = game_.RegionCmns->Get(uid);
    return RegionDefs->IsLandRegion(uid) && common->Groups->Count() == 0 && common->Structures.Count() == 0;
  }

  // Whether no region next to the region of this UID holds a stack Ardenia may supply.
  bool NoStackToSupplyAround(int32_t uid) const {
    for (const auto& link : RegionDefs->Get(uid)->Links) {
      const TRegionCmn* there = game_.RegionCmns->Get(link->RegionUID);
      for (int32_t g = 0; g < there->Groups->Count(); ++g)
        if (ardenia_->HasSupplyRightIn(there->Groups->Get(g)->GetFaction())) return false;
    }
    return true;
  }
  // An empty land region with an empty land neighbour (-1 when the test needs none).
  void FindRegions(bool withNeighbour, const std::function<bool(int32_t)>& accept = nullptr) {
    for (int32_t i = 0; i < game_.RegionCmns->Count() && region_ < 0; ++i) {
      if (!Empty(i) || (accept && !accept(i))) continue;
      if (!withNeighbour) {
        region_ = i;
        break;
      }
      for (const auto& link : RegionDefs->Get(i)->Links)
        if (Empty(link->RegionUID)) {
          region_ = i;
          neighbour_ = link->RegionUID;
          break;
        }
    }
  }

  TGroup* Stack(int32_t def, int32_t regionUID) {
    TGroup* stack = ardenia_->CreateUnitInRegion(regionUID, def, false, false);
    stack->Posture = 0;
    game_.RegionCmns->Update(regionUID, 4 | 16);
    return stack;
  }

  // A fort of Ardenia: its owner may use the region's stock.
  TRegionCmn& Depot(int32_t regionUID, int32_t supply, int32_t ammo, int32_t power) {
    TRegion* record = ardenia_->Regions->Fetch(regionUID, true);
    TStructureStruc rec;
    InitStructureStruc(rec, ResupplyFort, ardenia_->UID);
    rec.Level = 2;
    record->AddStruc(TStructure::Create(&record->Structures, rec));
    record->SetControl(100);
    game_.RegionCmns->Update(regionUID, 4 | 16);
    TRegionCmn& common = *game_.RegionCmns->Get(regionUID);
    common.SetSupplyStock(supply);
    common.SetAmmoStock(ammo);
    common.SetPowerStock(power);
    return common;
  }

  static void Empty(TGroup& stack, int32_t kind) {
    for (int32_t u = 0; u < stack.Count(); ++u)
      for (int32_t s = 0; s < stack.GetUnit(u)->Count(); ++s) {
        TSubUnit& element = *stack.GetUnit(u)->GetSubUnit(s);
        (kind == 0 ? element.Supply : kind == 1 ? element.Ammo : element.Power) = 0;
      }
  }

  // No stock anywhere: only the stacks of the test hand out supplies.
  void EmptyEveryStock() {
    for (int32_t i = 0; i < game_.RegionCmns->Count(); ++i) {
      TRegionCmn& common = *game_.RegionCmns->Get(i);
      common.SetSupplyStock(0);
      common.SetAmmoStock(0);
      common.SetPowerStock(0);
    }
  }

  // The scenario's own supply stacks emptied as well: nothing next door gives to the stacks of the test.
  void EmptyEveryStockAndSupplyStack() {
    EmptyEveryStock();
    for (int32_t f = 0; f < game_.Factions->Count(); ++f)
      for (TGroup* stack : game_.Factions->GetFaction(f)->Groups())
        for (int32_t kind = 0; kind <= 2; ++kind)
          if (stack->GetSupplyUnitStorage(kind) > 0) Empty(*stack, kind);
  }

  static int32_t Stock(const TGroup& stack, int32_t kind) { return stack.GetTotalSupplies(kind); }

  int32_t CountEvents(int32_t type, int32_t regionUID) const {
    int32_t n = 0;
    for (int32_t i = 0; i < ardenia_->Events->Count(); ++i) {
      const TGameEvent* event = ardenia_->Events->GetEvent(i);
      if (event->EventType == type && event->RegionUID == regionUID) ++n;
    }
    return n;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  int32_t region_ = -1;
  int32_t neighbour_ = -1;
};

// Any kind of stock makes a region serve: one holding only supply, only ammunition or only power hands that
// kind out (and a region holding nothing is passed over before its owner's access is asked).
TEST_F(UnitResupplyStepTest, ARegionHoldingOneKindAloneServesThatKind) {
  ASSERT_TRUE(loaded_);
  FindRegions(false);
  ASSERT_GE(region_, 0);
  TGroup* steamer = Stack(ResupplySteamer, region_);
  ASSERT_NE(steamer, nullptr);
  TRegionCmn& common = Depot(region_, 0, 0, 0);
  for (int32_t kind = 0; kind <= 2; ++kind) {
    SCOPED_TRACE(kind);
    for (int32_t each = 0; each <= 2; ++each) Empty(*steamer, each);
    common.SetSupplyStock(kind == 0 ? 100 : 0);
    common.SetAmmoStock(kind == 1 ? 100 : 0);
    common.SetPowerStock(kind == 2 ? 100 : 0);
    const int32_t room = steamer->GetUnit(0)->GetSupFreeStorage(kind);
    ASSERT_GT(room, 0);
    ASSERT_LT(room, 100);
    SetRandSeed(11);
    ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
    const int32_t left = kind == 0 ? common.SupplyStock : kind == 1 ? common.AmmoStock : common.PowerStock;
    if (kind == 0) {
      // General supply is used the same day: what the unit holds after the step is less than it drew.
      EXPECT_LE(left, 100 - room);
      EXPECT_GT(Stock(*steamer, 0), 0);
    } else {
      EXPECT_EQ(left, 100 - room);
      EXPECT_EQ(Stock(*steamer, kind), room);
    }
  }
}

// The hand-outs from the regions' stocks look only into the records of regions holding stock, and a record of a
// number outside the region table still reports, in each of the two hand-outs, that its region has no shared
// record, as a walk over every record would.
TEST_F(UnitResupplyStepTest, RecordsOutsideTheTableReportInEachHandOutWhileStockedOnesServe) {
  ASSERT_TRUE(loaded_);
  EmptyEveryStockAndSupplyStack();
  FindRegions(false);
  ASSERT_GE(region_, 0);
  TGroup* battalion = Stack(ResupplyBattalion, region_);
  ASSERT_NE(battalion, nullptr);
  Empty(*battalion, 0);
  TRegionCmn& common = Depot(region_, 1000, 0, 0);
  const int32_t past = game_.RegionCmns->Count();
  for (const int32_t uid : {-1, past})
    ASSERT_GE(ardenia_->Regions->Add(std::make_unique<TRegion>(uid, ardenia_->Regions.get())), 0);
  const auto reports = [&](int32_t uid) {
    return testing::CountLogLinesWith({"Region common infos not found for region UID:", " " + std::to_string(uid)});
  };
  const int32_t before[] = {reports(-1), reports(past)};
  SetRandSeed(11);
  ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
  EXPECT_EQ(reports(-1), before[0] + 2);
  EXPECT_EQ(reports(past), before[1] + 2);
  EXPECT_LT(common.SupplyStock, 1000);
  EXPECT_GT(Stock(*battalion, 0), 0);
}

// Under the colonial rule, units standing in an uncolonized region that their faction's weight there outweighs are
// supplied by their circumstances, every one of them (the region is asked once and answers each unit alike);
// without the rule the same units, holding nothing, go unsupplied.
TEST_F(UnitResupplyStepTest, EveryUnitOfAnUncolonizedRegionIsSuppliedByItsCircumstances) {
  ASSERT_TRUE(loaded_);
  const int32_t mode = rulColonialMode;
  const int32_t level = ardenia_->AILevel;
  const bool countrySide = CountrySideSupply;
  CountrySideSupply = false;  // no foraging: only the circumstances supply a unit holding nothing
  rulColonialMode = 2;
  FindRegions(false, [this](int32_t uid) { return game_.RegionCmns->IsUncolonized(uid); });
  ASSERT_GE(region_, 0);
  struct Case {
    int32_t colonialMode;
    bool supplied;
  };
  for (const Case& c : {Case{2, true}, Case{0, false}}) {
    SCOPED_TRACE(c.colonialMode);
    rulColonialMode = c.colonialMode;
    EmptyEveryStockAndSupplyStack();
    std::vector<TGroup*> stacks;
    for (int32_t n = 0; n < 3; ++n) {
      stacks.push_back(Stack(ResupplyBattalion, region_));
      ASSERT_NE(stacks.back(), nullptr);
      Empty(*stacks.back(), 0);
    }
    EXPECT_EQ(game_.RegionCmns->IsUncolonized(region_), c.colonialMode > 0);
    ardenia_->AILevel = 1000;  // outweighs every element standing there
    SetRandSeed(5);
    const bool ran = game_.Host->CheckAdvResupplyUnits();
    ardenia_->AILevel = level;
    ASSERT_TRUE(ran);
    for (TGroup* stack : stacks)
      for (int32_t u = 0; u < stack->Count(); ++u) EXPECT_EQ(stack->GetUnit(u)->IsSupplied(), c.supplied) << u;
  }
  rulColonialMode = mode;
  CountrySideSupply = countrySide;
}

// Each step reads the units' needs and storage afresh: a store raised or a need grown between two steps is what
// the second one fills to and tests against.
TEST_F(UnitResupplyStepTest, TheNextStepReadsStoresAndNeedsChangedSinceTheLast) {
  ASSERT_TRUE(loaded_);
  FindRegions(false, [&](int32_t uid) { return ardenia_->Regions->Fetch(uid, true)->GetSupplyLevel() == 0; });
  ASSERT_GE(region_, 0);
  TGroup* steamer = Stack(ResupplySteamer, region_);
  TGroup* battalion = Stack(ResupplyBattalion, region_);
  TRegionCmn& common = Depot(region_, 0, 0, 1000);
  TUnit& hungry = *battalion->GetUnit(0);
  const auto modelsOf = [](const TUnit& unit) {
    std::vector<TModel*> models;
    for (int32_t s = 0; s < unit.Count(); ++s)
      if (std::find(models.begin(), models.end(), unit.GetSubUnit(s)->GetModel()) == models.end())
        models.push_back(unit.GetSubUnit(s)->GetModel());
    return models;
  };
  // The battalion's elements need one point a day and hold two days of it, with no general supply anywhere
  // to add to it.
  for (TModel* model : modelsOf(hungry)) model->SupplyUsage = 1;
  const auto twoDays = [&] {
    Empty(*battalion, 0);
    for (int32_t s = 0; s < hungry.Count(); ++s) hungry.GetSubUnit(s)->Supply = 2;
  };
  Empty(*steamer, 2);
  twoDays();
  const int32_t room = steamer->GetUnit(0)->GetSupFreeStorage(2);
  ASSERT_GT(room, 0);
  SetRandSeed(11);
  ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
  EXPECT_EQ(Stock(*steamer, 2), room);
  EXPECT_TRUE(hungry.IsSupplied());

  for (TModel* model : modelsOf(*steamer->GetUnit(0))) model->PowerStore *= 2;
  for (TModel* model : modelsOf(hungry)) model->SupplyUsage = 3;
  Empty(*steamer, 2);
  twoDays();
  const int32_t stock = common.PowerStock;
  SetRandSeed(11);
  ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
  EXPECT_EQ(Stock(*steamer, 2), 2 * room);
  EXPECT_EQ(common.PowerStock, stock - 2 * room);
  EXPECT_FALSE(hungry.IsSupplied());
}

// Next door, ships take supplies but never ammunition; the flow is counted
// on both regions.
TEST_F(UnitResupplyStepTest, ANavalUnitNextDoorGetsNoAmmunition) {
  ASSERT_TRUE(loaded_);
  FindRegions(true);
  ASSERT_GE(neighbour_, 0);
  TGroup* battalion = Stack(ResupplyBattalion, neighbour_);
  TGroup* frigate = Stack(ResupplyFrigate, neighbour_);
  ardenia_->Regions->Fetch(neighbour_, true)->SetControl(100);
  game_.RegionCmns->Update(neighbour_, 4 | 16);
  TRegionCmn& depot = Depot(region_, 1000, 1000, 0);
  for (TGroup* stack : {battalion, frigate}) {
    Empty(*stack, 0);
    Empty(*stack, 1);
  }
  SetRandSeed(11);
  ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
  EXPECT_GT(Stock(*battalion, 1), 0);
  EXPECT_GT(Stock(*frigate, 0), 0);
  EXPECT_EQ(Stock(*frigate, 1), 0);
  EXPECT_EQ(depot.AmmoOut, 1000 - depot.AmmoStock);
  EXPECT_GT(depot.SupplyOut, 0);
  EXPECT_EQ(game_.RegionCmns->Get(neighbour_)->SupplyIn, depot.SupplyOut);
  EXPECT_EQ(game_.RegionCmns->Get(neighbour_)->AmmoIn, depot.AmmoOut);
}

// A supply train gives five points at a time while it keeps 26 % of its
// storage: at 26 % it gives once, at 25 % not at all.
TEST_F(UnitResupplyStepTest, ASupplyTrainGivesInItsRegionDownTo26Percent) {
  ASSERT_TRUE(loaded_);
  EmptyEveryStockAndSupplyStack();
  FindRegions(false);
  ASSERT_GE(region_, 0);
  struct Case {
    int32_t percent;
    int32_t given;
  };
  for (const Case c : {Case{26, 5}, Case{25, 0}, Case{30, 10}}) {
    SCOPED_TRACE(c.percent);
    TGroup* train = Stack(ResupplyTrain, region_);
    TGroup* battalion = Stack(ResupplyBattalion, region_);
    const int32_t storage = train->GetSupplyUnitStorage(0);
    ASSERT_EQ(storage, 200);
    Empty(*battalion, 0);
    Empty(*train, 0);
    train->GetUnit(0)->GetSubUnit(0)->Supply = storage * c.percent / 100;
    ASSERT_EQ(train->GetSupplyPercent(0), c.percent);
    SetRandSeed(11);
    ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
    EXPECT_EQ(Stock(*train, 0), storage * c.percent / 100 - c.given);
    for (TGroup* stack : {train, battalion}) {
      while (stack->Count() > 0) stack->RemoveUnit(stack->GetUnit(0), false);
      ardenia_->KillGroup(stack, true);
    }
    game_.RegionCmns->Update(region_, 4 | 16);
  }
}

// A train's storage is read afresh by each step: a store raised between two steps leaves the same stock too
// small a share to give from.
TEST_F(UnitResupplyStepTest, AStoreRaisedBetweenTwoStepsDecidesWhatATrainGives) {
  ASSERT_TRUE(loaded_);
  EmptyEveryStockAndSupplyStack();
  FindRegions(false);
  ASSERT_GE(region_, 0);
  TGroup* train = Stack(ResupplyTrain, region_);
  TGroup* battalion = Stack(ResupplyBattalion, region_);
  ASSERT_EQ(train->GetSupplyUnitStorage(0), 200);
  struct Case {
    int32_t storeTimes, given;
  };
  for (const Case c : {Case{1, 10}, Case{4, 0}}) {
    SCOPED_TRACE(c.storeTimes);
    if (c.storeTimes != 1) {
      TModel* model = train->GetUnit(0)->GetSubUnit(0)->GetModel();
      for (int32_t s = 0; s < train->GetUnit(0)->Count(); ++s) ASSERT_EQ(train->GetUnit(0)->GetSubUnit(s)->GetModel(), model);
      model->SupplyStore *= c.storeTimes;
    }
    Empty(*battalion, 0);
    Empty(*train, 0);
    train->GetUnit(0)->GetSubUnit(0)->Supply = 60;
    SetRandSeed(11);
    ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
    EXPECT_EQ(Stock(*train, 0), 60 - c.given);
  }
}

// A supplied unit whose elements carry full pillage pillages the region it stands in; what its elements carry
// is read afresh by each step, in both directions.
TEST_F(UnitResupplyStepTest, WhatAUnitCarriesIsReadAgainByEachStepBeforeItPillages) {
  ASSERT_TRUE(loaded_);
  FindRegions(false);
  ASSERT_GE(region_, 0);
  TGroup* battalion = Stack(ResupplyBattalion, region_);
  TUnit& unit = *battalion->GetUnit(0);
  TRegionCmn& common = *game_.RegionCmns->Get(region_);
  std::vector<TModel*> models;
  for (int32_t s = 0; s < unit.Count(); ++s)
    if (std::find(models.begin(), models.end(), unit.GetSubUnit(s)->GetModel()) == models.end())
      models.push_back(unit.GetSubUnit(s)->GetModel());
  const std::string kept = models.front()->Attributes;
  for (const bool full : {false, true, false}) {
    SCOPED_TRACE(full);
    models.front()->Attributes = full ? kept + " *fullpillage*" : kept;
    unit.AddStock(0, unit.GetSupFreeStorage(0));
    common.Forage = 0;
    SetRandSeed(11);
    ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
    ASSERT_TRUE(unit.IsSupplied());
    EXPECT_EQ(common.Forage, full ? 1 : 0);
  }
  models.front()->Attributes = kept;
}

// The countryside feeds the foragers of a region only where their faction is not besieged. With two regions in one
// step, one besieged and one free, only the units of the free one forage, whichever region the siege is in; the
// second step, with the siege moved to the other region, sees it there.
TEST_F(UnitResupplyStepTest, OnlyTheUnitsOfARegionNotBesiegedForage) {
  ASSERT_TRUE(loaded_);
  TFaction* volskaya = game_.FindFactionByTag("VOL");
  ASSERT_NE(volskaya, nullptr);
  EmptyEveryStockAndSupplyStack();
  // Two empty land regions whose countryside feeds Ardenia once she controls them.
  std::vector<int32_t> regions;
  for (int32_t i = 0; i < game_.RegionCmns->Count() && regions.size() < 2; ++i) {
    if (!Empty(i)) continue;
    TRegion* record = ardenia_->Regions->Fetch(i, true);
    record->SetControl(100);
    if (record->GetSupplyLevel() >= 3) regions.push_back(i);
  }
  ASSERT_EQ(regions.size(), 2u);
  std::vector<int32_t> own;  // UIDs of Ardenia's passive stacks, which lift no siege
  std::vector<std::vector<int32_t>> hits;
  for (const int32_t region : regions) {
    TGroup* stack = Stack(ResupplyBattalion, region);
    stack->Posture = psPassive;
    own.push_back(stack->UID);
    hits.emplace_back();
    for (int32_t s = 0; s < stack->GetUnit(0)->Count(); ++s) hits.back().push_back(stack->GetUnit(0)->GetSubUnit(s)->Hits);
  }
  TGroup* besiegers = nullptr;
  for (const size_t besieged : {size_t{0}, size_t{1}}) {
    SCOPED_TRACE(besieged);
    if (besiegers) {
      ASSERT_TRUE(volskaya->KillGroup(besiegers, false));
    }
    besiegers = volskaya->CreateUnitInRegion(regions[besieged], ResupplyBattalion, false, false);
    ASSERT_NE(besiegers, nullptr);
    besiegers->Posture = psDefensive;
    game_.RegionCmns->Update(regions[besieged], 4 | 16);
    for (size_t r = 0; r < 2; ++r)
      ASSERT_EQ(ardenia_->Regions->Fetch(regions[r], false)->IsBesieged(), r == besieged) << r;
    int32_t foraged[2] = {0, 0};
    for (uint32_t seed = 1; seed <= 10; ++seed) {
      TUnit* units[2];
      for (size_t r = 0; r < 2; ++r) {
        TGroup* stack = ardenia_->GetGroupByUID(own[r], true);
        ASSERT_NE(stack, nullptr);
        Empty(*stack, 0);
        units[r] = stack->GetUnit(0);
        for (int32_t s = 0; s < units[r]->Count(); ++s)
          units[r]->GetSubUnit(s)->SetHits(hits[r][static_cast<size_t>(s)]);
        game_.RegionCmns->Get(regions[r])->Forage = 0;
      }
      TUnit& besieger = *besiegers->GetUnit(0);
      besieger.AddStock(0, besieger.GetSupFreeStorage(0));
      SetRandSeed(seed);
      ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
      for (size_t r = 0; r < 2; ++r) foraged[r] += units[r]->IsSupplied() ? 1 : 0;
    }
    EXPECT_EQ(foraged[besieged], 0);
    EXPECT_GT(foraged[1 - besieged], 0);
  }
}

// A stack is shared again within a step once its stocks moved since its last sharing. Two battalions whose elements
// share their supplies stand empty, which the first sharing leaves as they are; the depot holds what one of them
// stores and fills the one it serves; the next sharing covers the other's need from it, and both pass the test.
TEST_F(UnitResupplyStepTest, AStackIsSharedAgainOnceItsStocksMoved) {
  ASSERT_TRUE(loaded_);
  EmptyEveryStockAndSupplyStack();
  FindRegions(false, [&](int32_t uid) { return ardenia_->Regions->Fetch(uid, true)->GetSupplyLevel() == 0; });
  ASSERT_GE(region_, 0);
  TGroup* stack = Stack(ResupplyBattalion, region_);
  TGroup* joining = Stack(ResupplyBattalion, region_);
  stack->AddGroup(joining, true, false);
  ASSERT_EQ(stack->Count(), 2);
  std::vector<TModel*> models;
  for (int32_t u = 0; u < stack->Count(); ++u)
    for (int32_t s = 0; s < stack->GetUnit(u)->Count(); ++s)
      if (TModel* model = stack->GetUnit(u)->GetSubUnit(s)->GetModel();
          std::find(models.begin(), models.end(), model) == models.end())
        models.push_back(model);
  std::vector<bool> shared;
  for (TModel* model : models) {
    shared.push_back(model->ShareSupply);
    model->ShareSupply = true;
  }
  for (int32_t kind = 0; kind <= 2; ++kind) Empty(*stack, kind);
  const int32_t room = stack->GetUnit(0)->GetSupFreeStorage(0);
  ASSERT_EQ(stack->GetUnit(1)->GetSupFreeStorage(0), room);
  Depot(region_, room, 0, 0);
  SetRandSeed(11);
  ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
  for (int32_t u = 0; u < 2; ++u) {
    EXPECT_TRUE(stack->GetUnit(u)->IsSupplied()) << u;
    EXPECT_GT(stack->GetUnit(u)->GetTotalCurrentSupplies(0), 0) << u;
  }
  for (size_t m = 0; m < models.size(); ++m) models[m]->ShareSupply = shared[m];
}

// A sharing that writes a line is made at every turn of the step, whether or not it moved a stock: a stack holding
// a unit without elements says so at each of the step's three sharings.
TEST_F(UnitResupplyStepTest, ASharingThatWritesALineIsMadeEachTime) {
  ASSERT_TRUE(loaded_);
  EmptyEveryStockAndSupplyStack();
  FindRegions(false);
  ASSERT_GE(region_, 0);
  TGroup* stack = Stack(ResupplyBattalion, region_);
  TGroup* joining = Stack(ResupplyBattalion, region_);
  stack->AddGroup(joining, true, false);
  ASSERT_EQ(stack->Count(), 2);
  TUnit& hollow = *stack->GetUnit(1);
  while (hollow.Count() > 0) hollow.ExtractSubUnit(hollow.GetSubUnit(0));
  const auto said = [] {
    int32_t lines = 0;
    for (const std::string& line : LogBuffers[ChannelMain])
      if (line.find("has no sub units") != std::string::npos) ++lines;
    return lines;
  };
  const int32_t before = said();
  SetRandSeed(11);
  ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
  EXPECT_EQ(said() - before, 3);
}

// Each stack's storage is asked once for the kind's pass and kept: a taker fed over several rounds stops when it
// passes 75 % of its storage, the next train passes it over, and a train drained below 75 % by the first gift
// is fed by the next one in turn until it passes 75 % of its own, larger storage.
TEST_F(UnitResupplyStepTest, TrainsFeedEachTakerUntilItPasses75PercentOfItsOwnStorage) {
  ASSERT_TRUE(loaded_);
  EmptyEveryStock();
  // No stack next door that the trains could give to once they are above half full.
  FindRegions(false, [&](int32_t uid) { return NoStackToSupplyAround(uid); });
  ASSERT_GE(region_, 0);
  TGroup* first = Stack(ResupplyTrain, region_);
  TGroup* battalion = Stack(ResupplyBattalion, region_);
  TGroup* second = Stack(ResupplyTrain, region_);
  const std::vector<TGroup*> order = ardenia_->Groups();
  ASSERT_LT(std::find(order.begin(), order.end(), first), std::find(order.begin(), order.end(), second));
  Empty(*battalion, 0);
  const int32_t trainStorage = first->GetTotalStorage(0);
  const int32_t battalionStorage = battalion->GetTotalStorage(0);
  ASSERT_EQ(trainStorage, 200);
  ASSERT_GT(battalionStorage, 0);
  ASSERT_EQ(Stock(*first, 0), trainStorage);
  ASSERT_EQ(Stock(*second, 0), trainStorage);
  // Five points a transfer until the taker is above 75 % (rounded) of what it can hold.
  const auto fedUntilFull = [](int32_t storage, int32_t held) {
    int32_t given = 0;
    while (SupplyPercentOf(storage, held + given) <= 75 && held + given < storage) given += 5;
    return given;
  };
  const int32_t toBattalion = fedUntilFull(battalionStorage, 0);
  const int32_t toFirst = fedUntilFull(trainStorage, trainStorage - toBattalion);
  ASSERT_GT(toBattalion, 0);
  SetRandSeed(11);
  ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
  EXPECT_EQ(Stock(*first, 0), trainStorage - toBattalion + toFirst);
  EXPECT_EQ(Stock(*second, 0), trainStorage - toFirst);
  EXPECT_GT(SupplyPercentOf(battalionStorage, toBattalion), 75);
}

// A train found too full to take is asked again once it has given itself: the first train fills the empty one
// and finds the second full, the second then gives the first (now short) what it needs, which leaves the second
// itself short, and the last train, coming after, must find it able to take again.
TEST_F(UnitResupplyStepTest, ATrainThatGaveIsAskedAgainByTheGiversAfterIt) {
  ASSERT_TRUE(loaded_);
  EmptyEveryStock();
  FindRegions(false, [&](int32_t uid) { return NoStackToSupplyAround(uid); });
  ASSERT_GE(region_, 0);
  TGroup* first = Stack(ResupplyTrain, region_);
  TGroup* second = Stack(ResupplyTrain, region_);
  TGroup* empty = Stack(ResupplyTrain, region_);
  TGroup* last = Stack(ResupplyTrain, region_);
  const std::vector<TGroup*> order = ardenia_->Groups();
  const auto at = [&](const TGroup* stack) { return std::find(order.begin(), order.end(), stack) - order.begin(); };
  ASSERT_LT(at(first), at(second));
  ASSERT_LT(at(second), at(empty));
  ASSERT_LT(at(empty), at(last));
  Empty(*empty, 0);
  const int32_t storage = first->GetTotalStorage(0);
  ASSERT_EQ(storage, 200);
  for (const TGroup* train : {first, second, last}) ASSERT_EQ(Stock(*train, 0), storage);
  SetRandSeed(11);
  ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
  // The first gave the empty one down to its reserve of a quarter; the second gave both above three quarters
  // and is left below that itself.
  EXPECT_GT(SupplyPercentOf(storage, Stock(*empty, 0)), 75);
  EXPECT_GT(SupplyPercentOf(storage, Stock(*first, 0)), 75);
  // The last gave the second its share in turn.
  EXPECT_LT(Stock(*last, 0), storage);
  EXPECT_GT(SupplyPercentOf(storage, Stock(*second, 0)), 75);
  EXPECT_EQ(Stock(*first, 0) + Stock(*second, 0) + Stock(*empty, 0) + Stock(*last, 0), 3 * storage);
}

// A unit's day of general supply, taken element by element in the supply test, leaves its elements uneven: the
// sharing that follows evens them out again, though the test had balanced the other kinds just before. The
// battalion's elements share nothing with the stack, so that only that balancing moves their stocks; the whole
// stock is laid on the last element, as a day's use of every element, two days, or the full storage.
TEST_F(UnitResupplyStepTest, TheSharingAfterTheTestEvensOutTheGeneralSupplyTheDayTook) {
  ASSERT_TRUE(loaded_);
  EmptyEveryStockAndSupplyStack();
  FindRegions(false, [&](int32_t uid) { return ardenia_->Regions->Fetch(uid, true)->GetSupplyLevel() == 0; });
  ASSERT_GE(region_, 0);
  TGroup* battalion = Stack(ResupplyBattalion, region_);
  ASSERT_NE(battalion, nullptr);
  TUnit& unit = *battalion->GetUnit(0);
  const int32_t count = unit.Count();
  ASSERT_GE(count, 2);
  for (int32_t s = 0; s < count; ++s) {
    TModel* model = unit.GetSubUnit(s)->GetModel();
    model->SupplyUsage = 3;
    model->ShareSupply = false;
  }
  const int32_t store = unit.GetSubUnit(count - 1)->GetSupplyStore();
  ASSERT_GT(store, 6);
  for (const int32_t total : {0, 3 * count, 6 * count, store * count}) {
    SCOPED_TRACE(total);
    Empty(*battalion, 0);
    unit.GetSubUnit(count - 1)->Supply = total;
    SetRandSeed(11);
    ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
    EXPECT_EQ(unit.IsSupplied(), total > 0);
    std::vector<int32_t> after, evened;
    for (int32_t s = 0; s < count; ++s) after.push_back(unit.GetSubUnit(s)->Supply);
    unit.BalanceSupplies();
    for (int32_t s = 0; s < count; ++s) evened.push_back(unit.GetSubUnit(s)->Supply);
    EXPECT_EQ(after, evened);
    EXPECT_LE(Stock(*battalion, 0), total);
  }
}

// A stack whose units all die unsupplied leaves the dead-without-supply
// message (35) only; one that lives on unsupplied says it is out of supply (34).
TEST_F(UnitResupplyStepTest, AStackThatStarvesToDeathLeavesMessage35Not34) {
  ASSERT_TRUE(loaded_);
  EmptyEveryStock();
  FindRegions(false, [&](int32_t uid) { return ardenia_->Regions->Fetch(uid, true)->GetSupplyLevel() == 0; });
  ASSERT_GE(region_, 0);
  TGroup* starving = Stack(ResupplyStarving, region_);
  TGroup* hungry = Stack(ResupplyBattalion, region_);
  for (TGroup* stack : {starving, hungry}) Empty(*stack, 0);
  TUnit& unit = *starving->GetUnit(0);
  // The elements that do not starve are spent already; the last hit of the
  // one that starves kills the unit.
  int32_t starvers = 0;
  for (int32_t s = 0; s < unit.Count(); ++s) {
    const bool starves = unit.GetSubUnit(s)->GetSupHitPen() > 0;
    starvers += starves ? 1 : 0;
    unit.GetSubUnit(s)->SetHits(starves ? 1 : 0);
  }
  ASSERT_GT(starvers, 0);
  const int32_t starvingUID = starving->UID;
  ardenia_->Events->Clear();
  SetRandSeed(11);
  ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
  EXPECT_EQ(ardenia_->GetGroupByUID(starvingUID, true), nullptr);
  EXPECT_EQ(CountEvents(35, region_), 1);
  EXPECT_EQ(CountEvents(34, region_), 1);  // the battalion's, which lives on
  EXPECT_EQ(CountEvents(33, region_), 0);
  EXPECT_FALSE(hungry->GetUnit(0)->IsSupplied());
}

// Under the simple rule a region's supply feeds the units standing in it,
// five points a draw; the advanced step then does nothing.
TEST_F(UnitResupplyStepTest, TheSimpleRuleFeedsUnitsFromTheRegionsSupply) {
  ASSERT_TRUE(loaded_);
  rulSupply = 1;
  FindRegions(false);
  ASSERT_GE(region_, 0);
  TGroup* battalion = Stack(ResupplyBattalion, region_);
  Depot(region_, 0, 0, 0);
  TRegion* record = ardenia_->Regions->Fetch(region_, false);
  ASSERT_GT(record->GetSupplyAvailable(), 0);
  Empty(*battalion, 0);
  TUnit& unit = *battalion->GetUnit(0);
  unit.Supplied = 0;
  SetRandSeed(11);
  ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
  EXPECT_EQ(Stock(*battalion, 0), 0);
  ASSERT_TRUE(game_.Host->CheckUnitsSupply());
  EXPECT_TRUE(unit.IsSupplied());
  EXPECT_GT(Stock(*battalion, 0), 0);
}

// A pillaged region recovers with a third of a chance on a growth turn in
// mild weather, and never in its winter.
TEST_F(UnitResupplyStepTest, PillagedRegionsRecoverOnlyOnGrowthTurns) {
  ASSERT_TRUE(loaded_);
  FindRegions(false);
  ASSERT_GE(region_, 0);
  TWeather& weather = *game_.Weather;
  weather.SetWeather(region_, 0);
  ASSERT_LE(weather.GetRegionHarshness(region_), 1);
  int32_t winter = -1, growth = -1;
  for (int32_t turn = 1; turn <= 48 && (winter < 0 || growth < 0); ++turn)
    (weather.IsNoGrowthTurn(region_, turn) ? winter : growth) = turn;
  ASSERT_GE(winter, 0);
  ASSERT_GE(growth, 0);
  TRegionCmn& common = *game_.RegionCmns->Get(region_);
  for (const int32_t turn : {winter, growth}) {
    SCOPED_TRACE(turn);
    game_.CurrentTurn = turn;
    int32_t recovered = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      common.Forage = 1;
      SetRandSeed(seed);
      ASSERT_TRUE(game_.Host->CheckAdvResupplyUnits());
      recovered += common.Forage == 0 ? 1 : 0;
    }
    if (turn == winter) {
      EXPECT_EQ(recovered, 0);
    } else {
      EXPECT_GT(recovered, 0);
      EXPECT_LT(recovered, 20);
    }
  }
}

}  // namespace
}  // namespace tolk
