// Tests of a faction's choice of what to build and where on the demo scenario: the worth of the production
// structures of its pool, the candidates it drops, the regions ranked for a definition, the producers of wasting
// goods switched off, and a construction started.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

constexpr int32_t RankingFarm = 4;  // outputs 2 money and 1 conscript
constexpr int32_t RankingMine = 5;  // outputs 3 coal and 1 minerals
constexpr int32_t RankingCoal = 3;

class StructureRankingTest : public DemoGameTest {
 protected:
  StructureRankingTest() : game_(CreateGameSim()) {
    loaded_ = LoadDemoScenario(game_, Mod);
    vol_ = game_.FindFactionByTag("VOL");
    rulEconomyMode = 2;
    // The pool allowance is the entry itself: no modifier, no ruler effect.
    rulerChangeStrucsFP = 0;
    if (vol_) vol_->FacModCells.assign(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots, 0);
  }

  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(vol_, nullptr);
  }

  static void MakeProductionSite(int32_t defUID) {
    TStrucDef* def = StrucDefs->Get(defUID);
    def->SubKind = 1;
    def->IsSubKind1 = true;
  }

  void SetLevel(int32_t merchandise, int32_t level) { vol_->ResourceLevels.SetValue(merchandise, level, false, false); }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* vol_ = nullptr;
};

struct WorthCase {
  int32_t moneyLevel;
  int32_t worth;
};

// A farm is worth 1 + 2 x (18 - 3 x the money level) at a money price of 1 (conscripts cost nothing), times 1.4 for a
// pool of 5 left; a definition outside the sub-kinds 1 to 3 is never a candidate.
TEST_F(StructureRankingTest, TheWorthOfAProductionStructureFollowsTheLevelsOfWhatItMakes) {
  MakeProductionSite(RankingFarm);
  vol_->ChangeStrucPool(RankingFarm, 5);
  vol_->ChangeStrucPool(RankingMine, 5);  // not a production site here
  ASSERT_EQ(vol_->GetStrucFamilyRemaining(RankingFarm, true), 5);
  for (const WorthCase& c : {WorthCase{0, 52}, WorthCase{3, 27}, WorthCase{6, 1}}) {
    SCOPED_TRACE(c.moneyLevel);
    SetLevel(MoneyAssetUID, c.moneyLevel);
    TDoubleList ranked;
    vol_->IdentifyProductionStrucsBuild(6, ranked, true, false, nullptr);
    ASSERT_EQ(ranked.Count(), 1);
    EXPECT_EQ(ranked.Keys().Get(0), RankingFarm);
    EXPECT_EQ(ranked.Values().Get(0), c.worth);
    EXPECT_EQ(CountLogLinesWith({"IdentifyProductionStrucsBuild", "Farm", " Worth:", std::to_string(c.worth)}), 1);
    for (auto& buffer : LogBuffers) buffer.clear();
  }
}

// The best candidate needs half its cost in stock; every other must fit in the budget given; the list is cut to its
// maximum.
TEST_F(StructureRankingTest, CandidatesAreDroppedByStockBudgetAndCount) {
  MakeProductionSite(RankingFarm);
  MakeProductionSite(RankingMine);
  vol_->ChangeStrucPool(RankingFarm, 5);
  vol_->ChangeStrucPool(RankingMine, 5);
  vol_->CalcResourcesLevels(false, false, false);
  TAssetsRec mineCost, farmCost;
  vol_->GetStructureCost(RankingMine, -1, mineCost, true);
  vol_->GetStructureCost(RankingFarm, -1, farmCost, true);
  ASSERT_GT(mineCost.Steel, 0);
  ASSERT_GT(farmCost.Money, 0);
  struct Case {
    int32_t steel;        // the stock of steel: the mine, best, needs half its steel at hand
    int32_t budgetMoney;  // the farm, second, must fit in the budget
    int32_t maxCount;
    std::vector<int32_t> kept;
  };
  const Case cases[] = {
      {2 * mineCost.Steel, farmCost.Money, 6, {RankingMine, RankingFarm}},
      {2 * mineCost.Steel - 2, farmCost.Money, 6, {RankingFarm}},
      {2 * mineCost.Steel, farmCost.Money - 1, 6, {RankingMine}},
      {2 * mineCost.Steel, farmCost.Money, 1, {RankingMine}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.steel) + " " + std::to_string(c.budgetMoney) + " " + std::to_string(c.maxCount));
    vol_->SetResource(SteelAssetUID, c.steel);
    TDoubleList budget;
    budget.Add(MoneyAssetUID, c.budgetMoney);
    TDoubleList ranked;
    vol_->IdentifyProductionStrucsBuild(c.maxCount, ranked, true, false, &budget);
    ASSERT_EQ(ranked.Count(), static_cast<int32_t>(c.kept.size()));
    for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(ranked.Keys().Get(static_cast<int32_t>(i)), c.kept[i]);
  }
}

// Regions are ranked best first, and a region already holding a structure of the same sub-kind loses 25.
TEST_F(StructureRankingTest, SitesAreRankedBestFirstAndCrowdedRegionsLose) {
  MakeProductionSite(RankingFarm);
  vol_->ChangeStrucPool(RankingFarm, 5);
  TDoubleList sites;
  vol_->RankStrucRegions(RankingFarm, sites);
  ASSERT_GE(sites.Count(), 2);
  for (int32_t i = 1; i < sites.Count(); ++i) EXPECT_GE(sites.Values().Get(i - 1), sites.Values().Get(i));
  for (int32_t i = 0; i < sites.Count(); ++i) EXPECT_TRUE(vol_->GetLegitRegions().Contains(sites.Keys().Get(i), false));
  const int32_t best = sites.Keys().Get(0);
  // The new farm adds to the region's importance too; apart from that it costs the region 25.
  const int32_t score = sites.Values().Get(0) - game_.RegionCmns->GetRegionImportance(best);
  ASSERT_NE(vol_->CreateStructure(RankingFarm, best, "Farm", false, false, 100, 1), nullptr);
  vol_->RankStrucRegions(RankingFarm, sites);
  EXPECT_EQ(sites.GetValue(best) - game_.RegionCmns->GetRegionImportance(best), score - 25);
}

// A construction started is a structure of the faction, not yet built, with a name of its own.
TEST_F(StructureRankingTest, AStartedStructureIsNotYetBuilt) {
  const int32_t region = vol_->GetLegitRegions().Get(0);
  TStructure* started = vol_->StartStructure(RankingFarm, region, "_genName");
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->DefUID, RankingFarm);
  EXPECT_EQ(started->FactionUID, vol_->UID);
  EXPECT_FALSE(started->IsCompleted());
  EXPECT_FALSE(started->IsActive());
  EXPECT_FALSE(started->Name.empty());
  EXPECT_NE(started->Name, "_genName");
}

// An active producer whose main product wastes away is switched off when the die rolls under five times the loss.
TEST_F(StructureRankingTest, AProducerOfAWastingGoodIsSwitchedOffUnderFiveTimesTheLoss) {
  MakeProductionSite(RankingMine);
  const int32_t region = vol_->GetLegitRegions().Get(0);
  TStructure* mine = vol_->CreateStructure(RankingMine, region, "Pit", false, false, 100, 1);
  ASSERT_NE(mine, nullptr);
  ASSERT_TRUE(mine->IsActive());
  // The least stock that wastes: four times what the faction wants to hold.
  const int32_t held = static_cast<int32_t>(
      std::nearbyint(static_cast<double>(vol_->GetAIStockpileTarget(RankingCoal)) * vol_->GetEcoBase() / 100.0));
  vol_->SetResource(RankingCoal, 4 * held);
  TDoubleList wastage;
  vol_->CalcMerchandisesWastage(wastage, false, false, false, false);
  const int32_t loss = wastage.GetValue(RankingCoal);
  ASSERT_GT(loss, 0);
  ASSERT_LE(loss * 5, 100);
  struct Case {
    int32_t roll;
    bool active;
  };
  for (const Case& c : {Case{loss * 5 - 1, false}, Case{loss * 5, true}}) {
    SCOPED_TRACE(c.roll);
    mine->SetActive(true);
    SetRandSeed(SeedForDraws({{100, c.roll}}));
    vol_->DeactivateOverstockedProduction();
    EXPECT_EQ(mine->IsActive(), c.active);
  }
  // Below the wasting stock no die is rolled and the mine works on.
  vol_->SetResource(RankingCoal, 4 * held - 1);
  mine->SetActive(true);
  SetRandSeed(SeedForDraws({{100, 1}}));
  vol_->DeactivateOverstockedProduction();
  EXPECT_TRUE(mine->IsActive());
}

}  // namespace
}  // namespace tolk::testing
