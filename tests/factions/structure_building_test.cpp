// Tests of a faction's structure building rules on the demo scenario: the pool, the costs, the build test's reason codes, availability, upgrades and counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/keyed_lists.h"
#include "definitions/structures.h"
#include "factions/economy_links.h"
#include "factions/faction.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// A family number within the definition table once the test adds its first definition (families beyond it are not
// counted), used by no demo definition.
constexpr int32_t TestFamily = 7;

class StructureBuildingTest : public DemoGameTest {
 protected:
  StructureBuildingTest() : game_(CreateGameSim()) {
    loaded_ = LoadDemoScenario(game_, Mod);
    ard_ = game_.FindFactionByTag("ARD");
    if (!loaded_ || !ard_) return;
    // A faction without modifiers, inflation or ruler effect: costs are the
    // definition's own unless a case changes them.
    ard_->FacModCells.assign(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots, 0);
    ard_->SetInflation(0);
    rulerChangeStrucCosts = 0;
    rulerChangeStrucsFP = 0;
    land_ = FirstEmptyLandRegion(game_);
    for (int32_t r = 0; r < RegionDefs->Count() && coastal_ < 0; ++r) {
      int32_t ocean = 0, coast = 0, river = 0;
      if (!RegionDefs->IsLandRegion(r) || game_.RegionCmns->Get(r)->Structures.Count() > 0) continue;
      RegionDefs->CountAdjWaterByTerrain(r, ocean, coast, river);
      if (ocean + coast > 0) coastal_ = r;
    }
    for (int32_t r = 0; r < RegionDefs->Count() && water_ < 0; ++r)
      if (RegionDefs->IsWaterRegion(r)) water_ = r;
  }
  ~StructureBuildingTest() override { map_links::SetMapLinkOverrides(nullptr); }

  // A new definition of the test family, non-exclusive, that the faction's pool allows 999 times.
  TStrucDef& AddDef(const std::string& name, const std::string& attributes = "") {
    TStrucDefStruc rec;
    rec.Attributes = attributes;
    rec.UID = StrucDefs->Count();
    rec.Name = name;
    rec.Kind = 5;
    rec.Family = TestFamily;
    rec.IsExclusive = 0;
    rec.BuildCost = TStrucDefStruc::DefaultBuildCost();
    rec.BuildCost.Money = 100;
    rec.BuildCost.Days = 20;
    StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(rec));
    TStrucDef& def = *StrucDefs->Get(rec.UID);
    ard_->StrucPool.SetValue(def.UID, 999, false, false);
    return def;
  }

  int32_t Check(int32_t region, const TStrucDef& def, bool strict = true) {
    return ard_->CheckBuildStructure(region, nullptr, false, strict, &def);
  }

  TAssetsRec Cost(const TStrucDef& def, int32_t region) {
    TAssetsRec cost;
    ard_->GetStructureCost(def.UID, region, cost, false);
    return cost;
  }

  void SetModifier(int32_t row, int32_t slot, int32_t value) {
    ard_->FacModCells[static_cast<size_t>(row) * TFaction::FacModSlots + static_cast<size_t>(slot)] = value;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ard_ = nullptr;
  int32_t land_ = -1, coastal_ = -1, water_ = -1;
};

// Pool: an allowance of 999 never refuses; a smaller one refuses once the
// family has as many as it allows, one more when the structure tested is
// already counted; the wider interface pools raise it.
TEST_F(StructureBuildingTest, ThePoolRefusesOnlyWhenNothingRemains) {
  ASSERT_TRUE(loaded_ && land_ >= 0);
  rulEconomyMode = 2;
  TStrucDef& mill = AddDef("Mill");
  mill.CanDuplicate = true;
  for (int32_t i = 0; i < 5; ++i) ASSERT_NE(ard_->CreateStructure(mill.UID, land_, "Mill", false, false, 100, 1), nullptr);
  ard_->RecountStructures();
  EXPECT_EQ(ard_->GetStrucPoolAllowance(mill.UID), 999);
  EXPECT_EQ(ard_->GetStrucFamilyRemaining(mill.UID, false), 999);
  EXPECT_EQ(Check(land_, mill), 0);
  struct Case {
    int32_t entry, extPool;
    bool alreadyCounted;
    int32_t expected;
  };
  for (const Case& c : std::vector<Case>{{5, 0, false, 1}, {6, 0, false, 0}, {5, 0, true, 0}, {4, 1, false, 0},
                                         {0, 0, false, 1}}) {
    SCOPED_TRACE(std::to_string(c.entry) + " ext " + std::to_string(c.extPool));
    ard_->StrucPool.Clear();
    if (c.entry > 0) ard_->StrucPool.SetValue(mill.UID, c.entry, false, false);
    rulUIExtStrucPool = c.extPool;
    EXPECT_EQ(ard_->CheckBuildStructure(land_, nullptr, c.alreadyCounted, true, &mill), c.expected);
  }
  rulUIExtStrucPool = 0;
  // The pool modifier of the family scales the entry: 5 at 120 % allows 6.
  ard_->StrucPool.SetValue(mill.UID, 5, false, false);
  SetModifier(207, TestFamily, 20);
  EXPECT_EQ(ard_->GetStrucPoolAllowance(mill.UID), 6);
  EXPECT_EQ(Check(land_, mill), 0);
}

// A definition kept out of the interface shows nothing remaining there, yet
// the build test that passes no filter lets it be built.
TEST_F(StructureBuildingTest, AHiddenDefinitionShowsNothingLeftButMayBeBuilt) {
  ASSERT_TRUE(loaded_ && land_ >= 0);
  rulEconomyMode = 2;
  TStrucDef& hidden = AddDef("Secret works", "*HideGUI*");
  TStrucDef& shown = AddDef("Works");
  ard_->StrucPool.SetValue(hidden.UID, 3, false, false);
  EXPECT_EQ(ard_->GetStrucDefRemaining(shown.UID, true), 999);
  EXPECT_EQ(ard_->GetStrucDefRemaining(hidden.UID, false), 3);
  EXPECT_EQ(Check(land_, hidden), 0);
  EXPECT_NE(ard_->CreateStructure(hidden.UID, land_, "_genName", false, true, 100, 1), nullptr);
}

// The coastal change applies next to water of terrains 1, 2 and 13; water of
// terrains 3 and 4 leaves the region inland.
TEST_F(StructureBuildingTest, TheCoastalCostFollowsTheTerrainOfTheWaterAround) {
  ASSERT_TRUE(loaded_ && coastal_ >= 0);
  TStrucDef& yard = AddDef("Yard");
  yard.CostChangeCoastal = 20;
  yard.CostChangeInland = -10;
  TIntList waters;
  RegionDefs->GetAdjWaterRegionsList(coastal_, waters, false);
  ASSERT_GT(waters.Count(), 0);
  for (const auto& [terrain, money] :
       std::vector<std::pair<int32_t, int32_t>>{{1, 120}, {2, 120}, {13, 120}, {3, 90}, {4, 90}}) {
    SCOPED_TRACE(terrain);
    for (int32_t w : waters) RegionDefs->Get(w)->SetTerrainType(terrain);
    EXPECT_EQ(Cost(yard, coastal_).Money, money);
  }
  EXPECT_EQ(Cost(yard, -1).Money, 100) << "without a region there is no water to look at";
}

// No change takes the cost below a quarter; the building days follow only
// the days modifier, never the cost percentage.
TEST_F(StructureBuildingTest, CostsStopAtAQuarterAndDaysFollowOnlyTheirOwnPercentage) {
  ASSERT_TRUE(loaded_ && land_ >= 0);
  int32_t ocean = 0, coast = 0, river = 0;
  RegionDefs->CountAdjWaterByTerrain(land_, ocean, coast, river);
  ASSERT_EQ(ocean + coast, 0) << "an inland region";
  TStrucDef& hut = AddDef("Hut");
  for (const auto& [inland, money] :
       std::vector<std::pair<int32_t, int32_t>>{{-74, 26}, {-75, 25}, {-76, 25}, {-95, 25}}) {
    SCOPED_TRACE(inland);
    hut.CostChangeInland = inland;
    const TAssetsRec cost = Cost(hut, land_);
    EXPECT_EQ(cost.Money, money);
    EXPECT_EQ(cost.Days, 20);
  }
  hut.CostChangeInland = 0;
  SetModifier(200, TestFamily, 50);  // cost only
  EXPECT_EQ(Cost(hut, land_).Money, 150);
  EXPECT_EQ(Cost(hut, land_).Days, 20);
  SetModifier(201, TestFamily, -50);  // days only
  EXPECT_EQ(Cost(hut, land_).Money, 150);
  EXPECT_EQ(Cost(hut, land_).Days, 10);
}

// Production sites beyond five of the family cost 20 % more each, counting
// the one priced when asked.
TEST_F(StructureBuildingTest, ProductionSitesBeyondFiveCostMore) {
  ASSERT_TRUE(loaded_ && land_ >= 0);
  TStrucDef& farm = AddDef("Farm");
  farm.IsProdSite = true;
  farm.CanDuplicate = true;
  for (int32_t i = 0; i < 5; ++i) ASSERT_NE(ard_->CreateStructure(farm.UID, land_, "Farm", false, false, 100, 1), nullptr);
  ard_->RecountStructures();
  TAssetsRec cost;
  ard_->GetStructureCost(farm.UID, -1, cost, false);
  EXPECT_EQ(cost.Money, 100) << "five owned";
  ard_->GetStructureCost(farm.UID, -1, cost, true);
  EXPECT_EQ(cost.Money, 120) << "the sixth";
}

// The reason codes of the build test, each at its edge and one beyond.
TEST_F(StructureBuildingTest, TheBuildTestGivesItsReasonCodes) {
  ASSERT_TRUE(loaded_ && land_ >= 0 && water_ >= 0);
  TRegionCmn* common = game_.RegionCmns->Get(land_);
  TStrucDef& def = AddDef("Workshop");
  EXPECT_EQ(Check(water_, def), 2);
  EXPECT_EQ(Check(water_, def, false), 2);
  def.IsHarbor = true;
  EXPECT_EQ(Check(land_, def), 20);
  EXPECT_EQ(Check(land_, def, false), 0) << "a harbour is checked for the coast only when building";
  def.IsHarbor = false;
  common->BlockState = 1;
  EXPECT_EQ(Check(land_, def), 3);
  common->BlockState = 0;
  def.MinDev = 30;
  def.MaxDev = 60;
  for (const auto& [development, code] :
       std::vector<std::pair<int32_t, int32_t>>{{29, 24}, {30, 0}, {60, 0}, {61, 23}}) {
    SCOPED_TRACE(development);
    common->Development = development;
    EXPECT_EQ(Check(land_, def), code);
  }
  EXPECT_EQ(Check(land_, def, false), 23) << "the upper limit holds for standing structures too";
  common->Development = 30;
  common->Peasants = common->Workers = 0;
  def.Workers = 10;
  EXPECT_EQ(Check(land_, def), 18);
  common->Workers = 1;
  EXPECT_EQ(Check(land_, def), 0);
  TStrucDef& rail = AddDef("Rail yard", "*Railroad2*");
  common->TransportLvl = 4;
  EXPECT_EQ(Check(land_, rail), 27);
  common->TransportLvl = 3;
  EXPECT_EQ(Check(land_, rail), 0);
  // A structure already there that excludes the new one's neighbours.
  TStrucDef& chapel = AddDef("Chapel", "*Holy*");
  ASSERT_NE(ard_->CreateStructure(chapel.UID, land_, "Chapel", false, false, 100, 1), nullptr);
  def.ExcludeOtherAttribs = "*Profane*|*Holy*";
  EXPECT_EQ(Check(land_, def, false), 29);
  def.ExcludeOtherAttribs.clear();
  def.RequireOtherAttribs = "*Market*";
  EXPECT_EQ(Check(land_, def), 28);
  def.RequireOtherAttribs = "*Market*|*Holy*";
  EXPECT_EQ(Check(land_, def), 0);
  // A second one of a definition that stands alone in its region.
  EXPECT_EQ(Check(land_, chapel), 21);
  chapel.CanDuplicate = true;
  EXPECT_EQ(Check(land_, chapel), 0);
}

// While the faction is read from a save every test passes.
TEST_F(StructureBuildingTest, NothingIsRefusedWhileASaveIsRead) {
  ASSERT_TRUE(loaded_ && water_ >= 0);
  TStrucDef& def = AddDef("Pier");
  ard_->Loading = true;
  EXPECT_EQ(Check(water_, def), 0);
  ard_->Loading = false;
  EXPECT_EQ(Check(water_, def), 2);
}

// With the colonial rules on, a structure for the area's capital only is
// refused elsewhere with 34, before the test of the colonial region.
TEST_F(StructureBuildingTest, ACapitalOnlyStructureOutsideTheCapitalGivesThirtyFour) {
  ASSERT_TRUE(loaded_ && land_ >= 0);
  rulColonialMode = 1;
  const int32_t capital = land_ + 1;
  // The colonial areas are not loaded by these tests: the area of the region is given here.
  map_links::TMapLinkOverrides links;
  links.ColonialAreaCapital = [capital](int32_t) { return capital; };
  links.ColonialAreaRegions = [this, capital](int32_t) { return std::vector<int32_t>{land_, capital}; };
  links.ColonialAreaMaxStatus = [](int32_t) { return 0; };
  links.ColonialAreaDominant = [](int32_t) { return nullptr; };
  map_links::SetMapLinkOverrides(&links);
  TStrucDef& post = AddDef("Trading post");
  post.ColonialStructure = true;
  post.ColonialCapitalOnly = true;
  const bool uncolonized = game_.RegionCmns->IsUncolonized(land_);
  EXPECT_EQ(Check(land_, post), 34);
  post.ColonialCapitalOnly = false;
  EXPECT_EQ(Check(land_, post), uncolonized ? 0 : 30);
  post.AllowUnorganized = true;
  EXPECT_EQ(Check(land_, post), 0);
  // Penetration outside MinCP .. MaxCP comes first of all colonial codes.
  post.ColonialCapitalOnly = true;
  post.MinCP = ard_->Regions->Fetch(land_, true)->ColonialPen + 1;
  EXPECT_EQ(Check(land_, post), 25);
}

// Availability needs an upgrade path and a generation the faction knows.
TEST_F(StructureBuildingTest, ADefinitionIsAvailableWithAKnownGenerationAndAnUpgrade) {
  ASSERT_TRUE(loaded_);
  TStrucDef& def = AddDef("Lodge");
  ard_->AvailableGenerations = "Early|Modern";
  struct Case {
    std::string generation;
    int32_t up1, up2;
    bool available;
  };
  for (const Case& c : std::vector<Case>{{"Modern", 1, -1, true},
                                         {"Modern", -1, 1, true},
                                         {"Modern", -1, -1, false},
                                         {"", 1, -1, false},
                                         {"Mod", 1, -1, false},
                                         {"Late", 1, 1, false}}) {
    SCOPED_TRACE(c.generation + " " + std::to_string(c.up1) + " " + std::to_string(c.up2));
    def.Generation = c.generation;
    def.UpgradeTo1 = c.up1;
    def.UpgradeTo2 = c.up2;
    EXPECT_EQ(ard_->IsStrucDefAvailable(def.UID), c.available);
  }
}

// An upgrade costs its target less the refunded share of the current
// definition: half by default, the modifier moving it within 0 .. 100 %.
TEST_F(StructureBuildingTest, AnUpgradeCostsTheTargetLessARefund) {
  ASSERT_TRUE(loaded_);
  TStrucDef& small = AddDef("Small");
  TStrucDef& large = AddDef("Large");
  large.BuildCost.Money = 300;
  small.UpgradeTo2 = large.UID;
  TDoubleList list;
  ard_->GetUpgrade1Cost(small.UID, list);
  EXPECT_EQ(list.Count(), 0) << "no first upgrade";
  for (const auto& [modifier, money] :
       std::vector<std::pair<int32_t, int32_t>>{{0, 250}, {50, 200}, {51, 200}, {-50, 300}, {-51, 300}}) {
    SCOPED_TRACE(modifier);
    SetModifier(192, 199, modifier);
    ard_->GetUpgrade2Cost(small.UID, list);
    EXPECT_EQ(list.GetValue(0), money);
  }
}

// Counts per definition and per family; a family number beyond the table has no count.
TEST_F(StructureBuildingTest, CountsFollowTheFactionsStructures) {
  ASSERT_TRUE(loaded_ && land_ >= 0);
  TStrucDef& a = AddDef("A");
  TStrucDef& b = AddDef("B");
  a.CanDuplicate = b.CanDuplicate = true;
  ard_->CreateStructure(a.UID, land_, "A", false, false, 100, 1);
  ard_->CreateStructure(a.UID, land_, "A", false, false, 100, 1);
  ard_->CreateStructure(b.UID, land_, "B", false, false, 1, 1);
  EXPECT_EQ(ard_->GetStructureCount(a.UID, false, true), 2);
  EXPECT_EQ(ard_->GetStructureCount(b.UID, false, false), 1);
  EXPECT_EQ(ard_->GetStructureCount(b.UID, true, false), 3);
  std::vector<TStructure*> list;
  ard_->ListNotStartedStructures(list);
  EXPECT_NE(std::find_if(list.begin(), list.end(), [&](const TStructure* s) { return s->DefUID == b.UID; }),
            list.end());
  b.Family = StrucDefs->Count();
  EXPECT_EQ(ard_->GetStructureCount(b.UID, true, true), 0);
  EXPECT_EQ(ard_->GetStructureCount(a.UID, true, false), 2);
}

// The overall balance counts what the structures not yet started and the
// upgrade requests will cost: the first at its price in its region, the
// second at the upgrade's price.
TEST_F(StructureBuildingTest, TheBalanceCountsStructuresNotStartedAndUpgradeRequests) {
  ASSERT_TRUE(loaded_ && land_ >= 0);
  TStrucDef& small = AddDef("Small shop");
  TStrucDef& large = AddDef("Large shop");
  large.BuildCost.Money = 300;
  small.UpgradeTo1 = large.UID;
  small.CostChangeInland = 10;
  small.CanDuplicate = true;
  TDoubleList before;
  economy_links::OrderedCosts(*ard_, economy_links::OrderedCost::StructureBuilds, before);
  ASSERT_NE(ard_->CreateStructure(small.UID, land_, "Shop", false, false, 1, 1), nullptr);
  TDoubleList builds, expected;
  economy_links::OrderedCosts(*ard_, economy_links::OrderedCost::StructureBuilds, builds);
  ard_->GetStructureCostList(small.UID, land_, false, expected);
  ASSERT_GT(expected.Count(), 0);
  for (int32_t i = 0; i < expected.Count(); ++i)
    EXPECT_EQ(builds.GetValue(expected.Keys().Get(i)) - before.GetValue(expected.Keys().Get(i)),
              expected.Values().Get(i));
  TStructure* done = ard_->CreateStructure(small.UID, land_, "Shop", false, false, 100, 1);
  ASSERT_NE(done, nullptr);
  done->UpgradeOrder = 1;
  TDoubleList upgrades, upgradeCost;
  economy_links::OrderedCosts(*ard_, economy_links::OrderedCost::Upgrades, upgrades);
  ard_->GetUpgrade1Cost(small.UID, upgradeCost);
  ASSERT_GT(upgradeCost.Count(), 0);
  for (int32_t i = 0; i < upgradeCost.Count(); ++i)
    EXPECT_EQ(upgrades.GetValue(upgradeCost.Keys().Get(i)), upgradeCost.Values().Get(i));
}

}  // namespace
}  // namespace tolk::testing
