// Tests of the start-of-turn supply steps on the demo map: the rounds of the distribution, the shares of the
// senders, the distance limit, full supply trains, the distance after transport runs out, spoilage and decay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "core/random.h"
#include "core/shared_records.h"
#include "definitions/factions.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::DemoFileLines;

// The demo's Ardenian supply column: a supply unit, and the unit of the faction's supply network.
constexpr int32_t DistSupplyColumnDef = 8;
constexpr int32_t DistStoreSupplyWant = 30;

// A sender region A and a receiving region B next to it, both empty land
// regions of the demo map held by Ardenia, with every other stock of the map
// emptied, the demo's structures calling for nothing and Ardenia's own supply
// columns gone, so that A is the only sender and only the test's targets receive.
class SupplyDistributionTest : public testing::DemoGameTest {
 protected:
  SupplyDistributionTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulDiplomacyMode = 0;
    rulSupply = 2;
    rulSupplyFrequency = 1;
    supNbIter = 2;
    supMaxDistanceInDays = 3000;
    game_.StartTurn = 1;
    game_.CurrentTurn = 5;
    game_.IsTutorial = false;
    ardenia_ = game_.FindFactionByTag("ARD");
    if (!loaded_ || !ardenia_) return;
    ardenia_->AILevel = 0;
    ardenia_->TextSlots[TFaction::TextTransportAssets] = "-1|-1|" + std::to_string(DistSupplyColumnDef) + "|-1";
    for (int32_t i = ardenia_->GroupCount() - 1; i >= 0; --i) {
      TGroup* stack = ardenia_->GetGroup(i);
      if (stack && stack->CountSupplyUnits() > 0) ardenia_->KillGroup(stack, false);
    }
    TRegionCmns& commons = *game_.RegionCmns;
    for (int32_t uid = 0; uid < commons.Count(); ++uid) {
      commons.Get(uid)->SetSupplyStock(0);
      commons.Get(uid)->SetAmmoStock(0);
      commons.Get(uid)->SetPowerStock(0);
    }
    for (int32_t a = 0; a < commons.Count() && b_ < 0; ++a) {
      if (!EmptyLand(a)) continue;
      TIntList near;
      RegionDefs->GetRegionsList(a, near, 1, true, nullptr);
      for (int32_t i = 0; i < near.Count() && b_ < 0; ++i)
        if (near.Get(i) != a && EmptyLand(near.Get(i))) a_ = a, b_ = near.Get(i);
    }
    // The demo's depots and cities call for supply; their calls would take shares of A's stock meant for the
    // test's targets.
    for (int32_t i = 0; i < StrucDefs->Count(); ++i) {
      TStrucDef* def = StrucDefs->Get(i);
      def->SupplyWant = def->AmmoWant = def->PowerWant = 0;
    }
    auto store = std::make_unique<TStrucDef>();
    store->UID = StrucDefs->Count();
    store->Name = "Test Store";
    store->SupplyWant = DistStoreSupplyWant;
    storeDef_ = store.get();
    StrucDefs->Add(std::move(store));
  }

  bool EmptyLand(int32_t uid) const {
    const TRegionCmn* common = game_.RegionCmns->Get(uid);
    return RegionDefs->IsLandRegion(uid) && common->Groups->Count() == 0 && common->Structures.Count() == 0 &&
           common->BlockState == 0;
  }

  bool Ready() const { return loaded_ && ardenia_ && a_ >= 0 && b_ >= 0; }

  TRegion* Hold(int32_t region) {
    TRegion* record = ardenia_->Regions->Fetch(region, true);
    record->SetControl(100);
    return record;
  }

  // A store of the test's definition at that level, held by Ardenia.
  void Store(int32_t region, int32_t level) {
    TRegion* record = Hold(region);
    TStructureStruc rec;
    InitStructureStruc(rec, storeDef_->UID, ardenia_->UID);
    rec.Level = level;
    record->AddStruc(TStructure::Create(&record->Structures, rec));
    game_.RegionCmns->Update(region, RegionUpdateStructures);
    TRegionCmn* common = game_.RegionCmns->Get(region);
    for (int32_t i = 0; i < common->Structures.Count(); ++i) common->Structures.Get(i)->SetActive(true);
  }

  // An Ardenian supply column in the region, carrying supply up to room points below its storage.
  TGroup* Column(int32_t region, int32_t room) {
    Hold(region);
    TGroup* stack = ardenia_->CreateUnitInRegion(region, DistSupplyColumnDef, false, false);
    game_.RegionCmns->Update(region, RegionUpdateGroups);
    for (int32_t kind = 0; kind < 3; ++kind) stack->FillSupply(kind, stack->GetSupplyUnitRoom(kind), true);
    stack->TakeSupply(0, room, true);
    return stack;
  }

  TRegionCmn& Common(int32_t region) { return *game_.RegionCmns->Get(region); }

  bool Distribute() {
    SetRandSeed(7);
    return game_.Host->MakeSupplyDistribution(game_.CurrentTurn + 1);
  }

  // The distance A's distribution found to B; -1 when it has none.
  int32_t DistanceToB() {
    TSupplyInfo* info = Common(a_).SupplyInfos.Find(b_, false);
    return info ? info->Value : -1;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TStrucDef* storeDef_ = nullptr;
  int32_t a_ = -1, b_ = -1;
};

// A holds a store of level 1 (want 30), B one of level 3 (want 90): each
// round B receives round(90 × A's stock / 120), half to even. Nothing here
// reaches 12 times a want, so nothing spoils.
struct RoundsCase {
  int32_t nbIter, startTurn, currentTurn, receivedByB;
};

TEST_F(SupplyDistributionTest, TheNumberOfRoundsFollowsTheTurnAndEachRoundSharesWhatIsLeft) {
  ASSERT_TRUE(Ready());
  const RoundsCase cases[] = {
      {2, 1, 5, 750 + 188},        // two rounds: 750 of 1000, then 188 (187.5) of 250
      {2, 5, 5, 750},              // the start turn: max(1, 2 - 2) = one round
      {2, 6, 5, 750},              // the turn before the start: max(1, 2 - 1) = one round
      {3, 1, 5, 750 + 188 + 46},   // three rounds: then 46 (46.5) of 62, above A's reserve of 22
      {4, 5, 5, 750 + 188},        // the start turn with four: two rounds
      {3, 6, 5, 750 + 188},        // the turn before the start with three: two rounds
  };
  Store(a_, 1);
  Store(b_, 3);
  for (const RoundsCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "supNbIter " << c.nbIter << " start " << c.startTurn << " current "
                                    << c.currentTurn);
    supNbIter = c.nbIter;
    game_.StartTurn = c.startTurn;
    game_.CurrentTurn = c.currentTurn;
    Common(a_).SetSupplyStock(1000);
    Common(b_).SetSupplyStock(0);
    ASSERT_TRUE(Distribute());
    EXPECT_EQ(Common(b_).SupplyStock, c.receivedByB);
    EXPECT_EQ(Common(a_).SupplyStock, 1000 - c.receivedByB);
    EXPECT_EQ(Common(b_).SupplyIn, c.receivedByB);
    EXPECT_EQ(Common(a_).SupplyOut, c.receivedByB);
  }
}

TEST_F(SupplyDistributionTest, AKindNobodyWantsStaysWhereItIs) {
  ASSERT_TRUE(Ready());
  supNbIter = 1;
  Store(a_, 1);
  Store(b_, 3);
  Common(a_).SetSupplyStock(1000);
  Common(a_).SetAmmoStock(500);
  ASSERT_TRUE(Distribute());
  EXPECT_EQ(Common(b_).SupplyStock, 750);
  EXPECT_EQ(Common(b_).AmmoStock, 0);
  EXPECT_EQ(Common(a_).AmmoOut, 0);

  // Once the stores want ammunition too, it flows by the same shares.
  storeDef_->AmmoWant = 20;
  Common(a_).SetSupplyStock(1000);
  Common(b_).SetSupplyStock(0);
  Common(a_).SetAmmoStock(500);
  ASSERT_TRUE(Distribute());
  EXPECT_EQ(Common(b_).AmmoStock, 375);
  EXPECT_EQ(Common(b_).AmmoIn, 375);
}

TEST_F(SupplyDistributionTest, ATargetBeyondTheLongestTravelLosesItsShareAndItsWant) {
  ASSERT_TRUE(Ready());
  supNbIter = 1;
  Store(a_, 1);
  Store(b_, 3);
  Common(a_).SetSupplyStock(1000);
  ASSERT_TRUE(Distribute());
  const int32_t days = DistanceToB();
  ASSERT_GE(days, 1);
  ASSERT_LT(days, 3000);

  struct Case {
    int32_t maxDays, receivedByB, senderCall;
  };
  // At the limit B is served; one day short, B's want of 90 leaves the sender's total of 120.
  for (const Case& c : {Case{days, 750, 120}, Case{days - 1, 0, 30}}) {
    SCOPED_TRACE(c.maxDays);
    supMaxDistanceInDays = c.maxDays;
    Common(a_).SetSupplyStock(1000);
    Common(b_).SetSupplyStock(0);
    ASSERT_TRUE(Distribute());
    EXPECT_EQ(Common(b_).SupplyStock, c.receivedByB);
    EXPECT_EQ(Common(a_).SupplyCall, c.senderCall);
  }
}

// Tribal factions never distribute; a minor faction does only at war or
// when a person plays it.
TEST_F(SupplyDistributionTest, OnlyFactionsThatMayDistributeSendTheirStocks) {
  ASSERT_TRUE(Ready());
  supNbIter = 1;
  Store(a_, 1);
  Store(b_, 3);
  const int32_t kind = ardenia_->GetFactionKind();
  ASSERT_NE(kind, 3);
  // Diplomacy mode 0 puts every faction at war; find a mode under which the
  // demo leaves Ardenia at peace.
  int32_t peace = -1;
  for (int32_t mode = 1; mode <= 3 && peace < 0; ++mode) {
    rulDiplomacyMode = mode;
    if (ardenia_->IsAtPeace()) peace = mode;
  }
  ASSERT_GE(peace, 1);
  struct Case {
    int32_t diplomacyMode;
    bool major;
    int32_t aiLevel, factionKind;
    bool sends;
  };
  const Case cases[] = {
      {0, false, 1, kind, true},   // at war
      {peace, false, 1, kind, false},  // at peace, minor, computer-played
      {peace, true, 1, kind, true},    // at peace, major
      {peace, false, 0, kind, true},   // at peace, minor, played by a person
      {0, true, 0, 3, false},      // tribal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.diplomacyMode << " " << c.major << " " << c.aiLevel << " "
                                      << c.factionKind);
    rulDiplomacyMode = c.diplomacyMode;
    ardenia_->GetFactionDef()->IsMajor = c.major;
    ardenia_->AILevel = c.aiLevel;
    ardenia_->SetFactionKind(c.factionKind);
    ASSERT_EQ(ardenia_->IsAtPeace(), c.diplomacyMode != 0);
    Common(a_).SetSupplyStock(1000);
    Common(b_).SetSupplyStock(0);
    ASSERT_TRUE(Distribute());
    EXPECT_EQ(Common(b_).SupplyStock, c.sends ? 750 : 0);
  }
}

// Once the faction's rail rounds are spent, a distance found with rail in
// use is not searched again under the advanced rule 2: it doubles.
TEST_F(SupplyDistributionTest, ADistanceFoundByRailDoublesInTheFirstRoundWithoutIt) {
  ASSERT_TRUE(Ready());
  Store(a_, 1);
  Store(b_, 3);
  rulEconomyMode = 1;
  rulRailMove = true;
  rulRiverMove = false;
  rulRiverFreeTrpstSup = true;
  const auto railRounds = [&] {
    ardenia_->SupplyStockCache = -1;
    ardenia_->AmmoStockCache = -1;
    ardenia_->PowerStockCache = -1;
    ardenia_->RailUsedCache = -1;
    return ardenia_->GetRailSupplyIterations();
  };
  // 1000 points need round(sqrt(1000) / 2) = 16 rail a round: a free rail
  // pool of 16 carries them one round.
  Common(a_).SetSupplyStock(1000);
  ardenia_->SetResource(RailAssetUID, 0);
  const int32_t used = ardenia_->GetRailUsed();
  ardenia_->SetResource(RailAssetUID, used + 16);
  supNbIter = 2;
  ASSERT_EQ(railRounds(), 1);

  supNbIter = 1;
  ASSERT_TRUE(Distribute());
  const int32_t byRail = DistanceToB();
  ASSERT_GE(byRail, 1);
  ASSERT_LT(byRail, 3000);
  EXPECT_TRUE(Common(a_).SupplyInfos.Find(b_, false)->RailUsable);

  supNbIter = 2;
  Common(a_).SetSupplyStock(1000);
  Common(b_).SetSupplyStock(0);
  ASSERT_EQ(railRounds(), 1);
  ASSERT_TRUE(Distribute());
  EXPECT_EQ(DistanceToB(), byRail * 2);
  EXPECT_FALSE(Common(a_).SupplyInfos.Find(b_, false)->RailUsable);
  EXPECT_EQ(Common(b_).SupplyStock, 750 + 188);
}

// A column with room takes what fits; once full it is put out of reach for
// the rest of the step, and its call leaves the sender's total. A column
// full from the start is never a target.
TEST_F(SupplyDistributionTest, ASupplyTrainIsLoadedUpToItsRoomThenPutOutOfReach) {
  ASSERT_TRUE(Ready());
  Store(a_, 1);
  TGroup* column = Column(b_, 5);
  const int32_t demand = column->GetSupplyUnitShare(0);
  ASSERT_GE(demand, 1);
  Common(a_).SetSupplyStock(300);
  ASSERT_TRUE(Distribute());
  EXPECT_EQ(column->GetSupplyUnitRoom(0), 0);
  EXPECT_EQ(Common(a_).SupplyStock, 295);
  EXPECT_EQ(Common(a_).SupplyOut, 5);
  EXPECT_EQ(Common(b_).SupplyIn, 5);
  EXPECT_EQ(DistanceToB(), 3000);
  EXPECT_EQ(Common(a_).SupplyCall, DistStoreSupplyWant);

  Common(a_).SetSupplyStock(300);
  ASSERT_TRUE(Distribute());
  EXPECT_EQ(DistanceToB(), -1);
  EXPECT_EQ(Common(a_).SupplyStock, 300);
  EXPECT_EQ(Common(a_).SupplyCall, DistStoreSupplyWant);
}

// A sender keeps a reserve of 75 % of its own want (22 of 30): it sends
// only from a stock above it. Below 5 times its want it wants supply itself,
// so its want counts twice in its total (30 + 30 + 90): B gets round(0.6 ×
// the stock), and the sender is never taken below nothing.
TEST_F(SupplyDistributionTest, SmallStocksAreSharedByRoundingAndTheSenderKeepsItsReserve) {
  ASSERT_TRUE(Ready());
  supNbIter = 1;
  Store(a_, 1);
  Store(b_, 3);
  struct Case {
    int32_t stock, receivedByB;
  };
  for (const Case& c : {Case{22, 0}, Case{23, 14}, Case{26, 16}, Case{30, 18}, Case{31, 19}}) {
    SCOPED_TRACE(c.stock);
    Common(a_).SetSupplyStock(c.stock);
    Common(b_).SetSupplyStock(0);
    ASSERT_TRUE(Distribute());
    EXPECT_EQ(Common(b_).SupplyStock, c.receivedByB);
    EXPECT_EQ(Common(a_).SupplyStock, c.stock - c.receivedByB);
  }
}

TEST_F(SupplyDistributionTest, NoDistributionInATutorialNorUnderTheSimpleRule) {
  ASSERT_TRUE(Ready());
  Store(a_, 1);
  Store(b_, 3);
  struct Case {
    bool tutorial;
    int32_t rule, frequency, receivedByB;
  };
  for (const Case& c : {Case{true, 2, 1, 0}, Case{false, 1, 1, 0}, Case{false, 2, 0, 0}, Case{false, 3, 1, 938}}) {
    SCOPED_TRACE(::testing::Message() << c.tutorial << " " << c.rule << " " << c.frequency);
    game_.IsTutorial = c.tutorial;
    rulSupply = c.rule;
    rulSupplyFrequency = c.frequency;
    Common(a_).SetSupplyStock(1000);
    Common(b_).SetSupplyStock(0);
    ASSERT_TRUE(Distribute());
    EXPECT_EQ(Common(b_).SupplyStock, c.receivedByB);
  }
}

TEST_F(SupplyDistributionTest, TheHostStackAndTheNetworkDoNotOutliveTheStepAndTheSupplyLogStaysAsSet) {
  ASSERT_TRUE(Ready());
  Store(a_, 1);
  Store(b_, 3);
  const int32_t stacks = ardenia_->GroupCount();
  for (const bool verbosity : {false, true}) {
    Verbosity_Supp = verbosity;
    Common(a_).SetSupplyStock(1000);
    ASSERT_TRUE(Distribute());
    EXPECT_EQ(Verbosity_Supp, verbosity);
    EXPECT_EQ(ardenia_->GroupCount(), stacks);
    EXPECT_TRUE(ardenia_->SupplyPass.empty());
    EXPECT_EQ(Common(a_).Groups->Count(), 0);
    EXPECT_EQ(game_.HostingProgress, -1);
  }
  Verbosity_Supp = false;

  // Without a unit for its supply network the faction cannot send at all.
  ardenia_->TextSlots[TFaction::TextTransportAssets] = "-1|-1|-1|-1";
  Common(a_).SetSupplyStock(1000);
  Common(b_).SetSupplyStock(0);
  ASSERT_TRUE(Distribute());
  EXPECT_EQ(Common(b_).SupplyStock, 0);
  EXPECT_EQ(ardenia_->GroupCount(), stacks);
}

TEST_F(SupplyDistributionTest, StocksFarAboveTheWantSpoilAfterTheDistribution) {
  ASSERT_TRUE(Ready());
  Store(a_, 1);
  // Nobody to send to: 1000 supply over 12 × 30 loses 25 % of 640, 500
  // ammunition over 0 loses 10 %, 121 power 10 % of 121 (12.1).
  Common(a_).SetSupplyStock(1000);
  Common(a_).SetAmmoStock(500);
  Common(a_).SetPowerStock(121);
  ASSERT_TRUE(Distribute());
  EXPECT_EQ(Common(a_).SupplyStock, 1000 - 160);
  EXPECT_EQ(Common(a_).AmmoStock, 450);
  EXPECT_EQ(Common(a_).PowerStock, 109);
  // At exactly 12 times the want nothing spoils; 4 points above it lose 1.
  for (const auto& [stock, left] : {std::pair{360, 360}, std::pair{364, 363}}) {
    Common(a_).SetSupplyStock(stock);
    Common(a_).SetAmmoStock(0);
    Common(a_).SetPowerStock(0);
    ASSERT_TRUE(Distribute());
    EXPECT_EQ(Common(a_).SupplyStock, left);
  }
}

// A region's supply stock beyond the storage limit decays by its owner's
// percentage, unless the rule is off or the turn does not fit.
TEST_F(SupplyDistributionTest, StocksBeyondTheStorageLimitDecayWhereTheRuleIsOn) {
  ASSERT_TRUE(Ready());
  Store(a_, 1);
  struct Case {
    int32_t rule;
    bool decay;
    int32_t frequency;
    bool decays;
  };
  const Case cases[] = {{2, true, 1, true}, {1, true, 1, true}, {-3, true, 1, false}, {2, false, 1, false},
                        {2, true, 0, false}, {2, true, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rule << " " << c.decay << " " << c.frequency);
    rulSupply = c.rule;
    rulSupplyDecay = c.decay;
    rulSupplyFrequency = c.frequency;
    Common(a_).SetSupplyStock(1000000);
    const int32_t p = game_.RegionCmns->GetSupplyDecayPerc(a_, 0, ardenia_);
    ASSERT_GT(p, 0);
    ASSERT_TRUE(game_.Host->CheckSupplyDecay());
    const int32_t lost = static_cast<int32_t>(std::nearbyint(1000000.0 * p / 100.0));
    EXPECT_EQ(Common(a_).SupplyStock, c.decays ? 1000000 - lost : 1000000);
  }
}

TEST_F(SupplyDistributionTest, ProductionFillsTheStocksOnlyUnderTheAdvancedRule) {
  ASSERT_TRUE(Ready());
  storeDef_->SupplyProd = 10;
  storeDef_->AmmoProd = 5;
  Store(a_, 2);
  struct Case {
    int32_t rule, frequency;
    bool produces;
  };
  for (const Case& c : {Case{2, 1, true}, Case{3, 1, true}, Case{1, 1, false}, Case{2, 0, false}, Case{2, 2, false}}) {
    SCOPED_TRACE(::testing::Message() << c.rule << " " << c.frequency);
    rulSupply = c.rule;
    rulSupplyFrequency = c.frequency;
    Common(a_).SetSupplyStock(0);
    Common(a_).SetAmmoStock(0);
    ASSERT_TRUE(game_.Host->CheckSupplyProduction());
    EXPECT_EQ(Common(a_).SupplyStock > 0, c.produces);
    EXPECT_EQ(Common(a_).AmmoStock > 0, c.produces);
  }
}

TEST_F(SupplyDistributionTest, TheSimpleRuleRenewsTheRegionsSupplyOnlyWhenItIsOn) {
  ASSERT_TRUE(Ready());
  storeDef_->Supply = 12;
  Store(a_, 2);
  TRegion* record = ardenia_->Regions->Fetch(a_, false);
  for (const auto& [rule, renews] : {std::pair{2, false}, std::pair{1, true}}) {
    SCOPED_TRACE(rule);
    rulSupply = rule;
    record->StrucSupplyCache = -1;
    record->SupplyLevelCache = -1;
    ASSERT_TRUE(game_.Host->RenewSimpleSupply());
    EXPECT_EQ(record->StrucSupplyCache != -1, renews);
    EXPECT_EQ(record->SupplyLevelCache != -1, renews);
  }
}

TEST(SupplyDistanceTest, ADistanceGrowsAsRailThenRiverTransportRunOut) {
  struct Case {
    int32_t days;
    bool foundWithRail, foundWithRiver, railNow, riverNow;
    int32_t expected;
  };
  const Case cases[] = {
      {10, true, true, false, true, 20},     // rail ran out
      {10, true, true, false, false, 30},    // both ran out
      {20, false, true, false, false, 30},   // river ran out after rail did
      {10, false, false, false, false, 10},  // neither was in use
      {10, true, false, true, false, 10},    // river was not in use
      {10, false, true, true, true, 10},     // still available
      {3000, true, true, false, false, 3000},
      {7, true, false, false, false, 14},
      {7, false, true, false, false, 10},  // integer division: 10.5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.days << " " << c.foundWithRail << c.foundWithRiver << c.railNow
                                    << c.riverNow);
    EXPECT_EQ(SupplyDistanceAfterTransportLoss(c.days, c.foundWithRail, c.foundWithRiver, c.railNow, c.riverNow),
              c.expected);
  }
}

}  // namespace
}  // namespace tolk
