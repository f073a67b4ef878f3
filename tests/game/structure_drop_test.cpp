// Tests of the player's drop of a structure on the map: the building rules decide, the overall balance pays, the editor builds at once.
#include <gtest/gtest.h>

#include <string>

#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

constexpr int32_t FortSlot = 1;  // the demo's fort is its second definition

class StructureDropTest : public DemoGameTest {
 protected:
  StructureDropTest() : game_(CreateGameSim()) {
    loaded_ = LoadDemoScenario(game_, Mod);
    ard_ = game_.FindFactionByTag("ARD");
    if (!loaded_ || !ard_) return;
    game_.BindSysObjects();
    game_.PlayerFaction = ard_;
    ard_->FacModCells.assign(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots, 0);
    ard_->SetInflation(0);
    rulerChangeStrucCosts = 0;
    for (int32_t r = 0; r < RegionDefs->Count() && region_ < 0; ++r) {
      const TRegionCmn* common = game_.RegionCmns->Get(r);
      if (RegionDefs->IsLandRegion(r) && common->Structures.Count() == 0 && common->Owner == ard_ &&
          common->Groups->Count() == 0)
        region_ = r;
    }
  }
  ~StructureDropTest() override { EditorMode = false; }

  TStructure* Fort() const { return ard_->Regions->Fetch(region_, true)->Structures.GetStrucByDef(FortSlot); }

  // The fort costs the money balance plus extra, and nothing else.
  void PriceFort(int32_t extra) {
    ard_->UpdateOverallBalance();
    TStrucDef& fort = *StrucDefs->Get(FortSlot);
    const int32_t days = fort.BuildCost.Days;
    fort.BuildCost = TAssetsRec{};
    fort.BuildCost.Days = days;
    fort.BuildCost.Money = ard_->GetOverallBalanceValue(MoneyAssetUID) + extra;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ard_ = nullptr;
  int32_t region_ = -1;
};

// A drop the balance covers starts the structure with its whole building
// time ahead and takes its cost off the balance; one unit of money short,
// nothing is built.
TEST_F(StructureDropTest, ADropTheBalanceCoversStartsTheStructure) {
  ASSERT_TRUE(loaded_ && region_ >= 0);
  const int32_t forts = ard_->GetStructureCount(FortSlot, false, true);
  PriceFort(1);
  EXPECT_TRUE(game_.DropStructure(FortSlot, region_));
  EXPECT_EQ(Fort(), nullptr);
  PriceFort(0);
  ASSERT_GT(StrucDefs->Get(FortSlot)->BuildCost.Money, 0);
  EXPECT_TRUE(game_.DropStructure(FortSlot, region_));
  TStructure* fort = Fort();
  ASSERT_NE(fort, nullptr);
  EXPECT_TRUE(fort->IsNotStarted());
  EXPECT_EQ(fort->FactionUID, ard_->UID);
  // Named by the first of the custom fort names the demo gives Ardenia.
  EXPECT_EQ(fort->Name, "Fort Sainte-Claire");
  EXPECT_NE(fort->UID, game_.SampleStructures[FortSlot]->UID);
  EXPECT_EQ(game_.SelStructureUID, game_.SampleStructures[FortSlot]->UID);
  EXPECT_EQ(ard_->GetOverallBalanceValue(MoneyAssetUID), 0) << "the balance now counts the structure not started";
  EXPECT_EQ(ard_->GetStructureCount(FortSlot, false, false), forts + 1) << "the counts are refreshed";
}

// In the editor the structure stands at once, complete and switched on,
// named from the faction's custom names of its family.
TEST_F(StructureDropTest, TheEditorBuildsAtOnce) {
  ASSERT_TRUE(loaded_ && region_ >= 0);
  EditorMode = true;
  // The name is the case's own, not one of the custom names the demo gives Ardenia.
  ard_->CustomStrucNames.Clear();
  ard_->mdlStrucCustName(StrucDefs->Get(FortSlot)->Family, "Fort Valour");
  EXPECT_TRUE(game_.DropStructure(FortSlot, region_));
  TStructure* fort = Fort();
  ASSERT_NE(fort, nullptr);
  EXPECT_TRUE(fort->IsCompleted());
  EXPECT_TRUE(fort->IsActive());
  EXPECT_EQ(fort->Name, "Fort Valour");
  EXPECT_EQ(game_.SelStructureUID, game_.SampleStructures.front()->UID);
}

// No slot, no region, or a refusal of the building rules drops nothing.
TEST_F(StructureDropTest, NothingIsDroppedWithoutASlotARegionOrTheRulesConsent) {
  ASSERT_TRUE(loaded_ && region_ >= 0);
  EditorMode = true;
  const int32_t slots = static_cast<int32_t>(game_.SampleStructures.size());
  EXPECT_FALSE(game_.DropStructure(-1, region_));
  EXPECT_FALSE(game_.DropStructure(slots, region_));
  EXPECT_FALSE(game_.DropStructure(FortSlot, -1));
  int32_t water = -1;
  for (int32_t r = 0; r < RegionDefs->Count() && water < 0; ++r)
    if (RegionDefs->IsWaterRegion(r)) water = r;
  ASSERT_GE(water, 0);
  EXPECT_FALSE(game_.DropStructure(FortSlot, water));
  EXPECT_EQ(ard_->Regions->Fetch(water, true)->Structures.Count(), 0);
  EXPECT_EQ(Fort(), nullptr);
  EXPECT_TRUE(game_.DropStructure(slots - 1 >= FortSlot ? FortSlot : 0, region_));
}

}  // namespace
}  // namespace tolk::testing
