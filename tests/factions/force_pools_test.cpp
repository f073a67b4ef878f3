// Tests of a faction's force pools: the limits, what is still available, pool edits, costs and demobilisation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/assets.h"
#include "core/random.h"
#include "factions/economy_links.h"
#include "forces/unit.h"
#include "military_fixture.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// Builds small forces on the shared military fixture and checks what the faction Ard then reports
// about its pools. A test typically enters pools with SetForcePool or fields units with Stack,
// alters definitions or models in place, and reads limits, lists, costs or money back. What can
// still be raised is the pool limit less the units already fielded. Type and generation changes
// move entries within ForcePools and take the matching entry of UnitPoolFigures along to the
// replacement.
class ForcePoolsTest : public MilitaryTest {
 protected:
  // gtest constructs a new fixture object for each test, so the setting is back at 0 before each
  // body runs.
  ForcePoolsTest() { rulerChangeUnitToForcePool = 0; }
};

TEST_F(ForcePoolsTest, ThePoolLimitScalesThePoolAndStopsAt999) {
  struct Case {
    int32_t pool, extension, limit;
  };
  // Extension 1 adds half (10 gives 15), 2 doubles, 3 triples, and 4 leaves the pool as it is. The
  // cap applies after the scaling: 700 with extension 1 comes to 1050 and reads 999.
  for (const Case& c : std::vector<Case>{{5, 0, 5}, {10, 1, 15}, {10, 2, 20}, {10, 3, 30}, {10, 4, 10},
                                         {998, 0, 998}, {999, 0, 999}, {1000, 0, 999}, {700, 1, 999}}) {
    SCOPED_TRACE(std::to_string(c.pool) + " ext " + std::to_string(c.extension));
    rulUIExtForcePool = c.extension;
    Ard->SetForcePool(BrigadeDef, c.pool);
    EXPECT_EQ(Ard->GetUnitPoolLimit(BrigadeDef, false), c.limit);
  }
  EXPECT_EQ(Ard->GetUnitPoolLimit(SquadronDef, false), 0);  // no pool entry
}

TEST_F(ForcePoolsTest, ALimitOf999IsUnlimitedWhateverIsFielded) {
  // Two brigades and one general are fielded, so a general pool of 3 leaves 2, while the brigade
  // pool of 999 is not reduced.
  Stack(*Ard, HomeRegion, "Corps", {BrigadeDef, BrigadeDef, GeneralDef});
  Ard->SetForcePool(BrigadeDef, 999);
  Ard->SetForcePool(GeneralDef, 3);
  Ard->SetForcePool(SquadronDef, 2);
  Ard->SetForcePool(OldBrigadeDef, 1);
  Stack(*Ard, CoastRegion, "Old", {OldBrigadeDef});
  TDoubleList pools;
  Ard->GetUnitsCurrentForcePool(pools, false);
  EXPECT_EQ(pools.GetValue(BrigadeDef), 999);
  EXPECT_EQ(pools.GetValue(GeneralDef), 2);
  EXPECT_EQ(pools.GetValue(SquadronDef), 2);
  EXPECT_FALSE(pools.HasKey(OldBrigadeDef));  // all fielded
  Ard->SetForcePool(BrigadeDef, 998);
  // The list still holds the first answer. The second call replaces the 999 with 998 - 2 = 996 and
  // does not add to it.
  Ard->GetUnitsCurrentForcePool(pools, false);
  EXPECT_EQ(pools.GetValue(BrigadeDef), 996);
}

TEST_F(ForcePoolsTest, AnEntryOfAnAreaTheFactionHoldsNothingInIsDroppedAndTheScanGoesOn) {
  // The entry to be dropped is entered first, so the two pools after it show that the scan
  // continues past it.
  UnitDefs->Get(BrigadeDef)->Area = 40;
  UnitDefs->Get(SquadronDef)->Area = -5;  // a bad area is mended to none
  Ard->SetForcePool(BrigadeDef, 4);
  Ard->SetForcePool(SquadronDef, 4);
  Ard->SetForcePool(GeneralDef, 4);
  TDoubleList pools;
  Ard->GetUnitsCurrentForcePool(pools, false);
  EXPECT_FALSE(pools.HasKey(BrigadeDef));
  EXPECT_EQ(pools.GetValue(SquadronDef), 4);
  EXPECT_EQ(pools.GetValue(GeneralDef), 4);
  // The mended area is written back to the definition itself, not just used for this one scan.
  EXPECT_EQ(UnitDefs->Get(SquadronDef)->Area, -1);
  EXPECT_EQ(CountLogLinesWith({"TFaction.GetUnitsCurrentForcePool", "has an incorrect area"}), 1);
}

TEST_F(ForcePoolsTest, AMobilisationUnitIsOutOfReachOfAPersonAtPeaceUnlessMobilising) {
  UnitDefs->Get(BrigadeDef)->Attributes = "*Mobilize*";
  Ard->SetForcePool(BrigadeDef, 6);
  // The pool itself still holds 6. The limit reads 0 because the second argument, which tells
  // whether the faction is mobilising, is false.
  EXPECT_EQ(Ard->GetUnitPoolLimit(BrigadeDef, false), 0);
  EXPECT_EQ(Ard->GetUnitPoolLimit(BrigadeDef, true), 6);
  // A faction run by the computer is not held back, so the same question that gave 0 now gives the
  // full 6.
  Ard->AILevel = 1;
  EXPECT_EQ(Ard->GetUnitPoolLimit(BrigadeDef, false), 6);
}

TEST_F(ForcePoolsTest, PoolEditsRemoveEntriesBelowOne) {
  Ard->SetForcePool(BrigadeDef, 3);
  // 3 - 2 leaves 1, the smallest value an entry keeps. The next change brings it to 0 and takes
  // the key out, so HasKey can be read as "at least one in the pool".
  Ard->ChangeForcePool(BrigadeDef, -2);
  EXPECT_EQ(Ard->ForcePools.GetValue(BrigadeDef), 1);
  Ard->ChangeForcePool(BrigadeDef, -1);
  EXPECT_FALSE(Ard->ForcePools.HasKey(BrigadeDef));
  // A change to a definition without an entry counts from 0 and makes the entry anew.
  Ard->ChangeForcePool(BrigadeDef, 2);
  EXPECT_EQ(Ard->ForcePools.GetValue(BrigadeDef), 2);
  Ard->SetForcePool(BrigadeDef, 0);
  EXPECT_FALSE(Ard->ForcePools.HasKey(BrigadeDef));
}

TEST_F(ForcePoolsTest, ChangingTheUnitTypeMovesThePoolAndDeletesAnEntryGivingUpAll) {
  struct Case {
    int32_t count, oldLeft, moved;
  };
  // The old pool holds 5. Asking for 6 moves just those 5, and -1 stands for the whole pool. Where
  // nothing is left, the old entry is removed instead of staying at 0.
  for (const Case& c : std::vector<Case>{{2, 3, 2}, {4, 1, 4}, {5, 0, 5}, {6, 0, 5}, {-1, 0, 5}}) {
    SCOPED_TRACE(c.count);
    Ard->ForcePools.Clear();
    // Without this the 40 carried over in one case would still be there to satisfy the check in
    // the next.
    Ard->UnitPoolFigures.Clear();
    Ard->SetForcePool(OldBrigadeDef, 5);
    Ard->UnitPoolFigures.SetValue(OldBrigadeDef, 40, false, false);
    // The target starts with 1 of its own, so a result of 1 + moved shows that the pools are added
    // and not overwritten.
    Ard->SetForcePool(BrigadeDef, 1);
    EXPECT_TRUE(Ard->ChangeUnitType(OldBrigadeDef, BrigadeDef, c.count));
    EXPECT_EQ(Ard->ForcePools.GetValue(OldBrigadeDef), c.oldLeft);
    EXPECT_EQ(Ard->ForcePools.HasKey(OldBrigadeDef), c.oldLeft > 0);
    EXPECT_EQ(Ard->ForcePools.GetValue(BrigadeDef), 1 + c.moved);
    // The figure goes to the new definition even when part of the old pool stays behind.
    EXPECT_EQ(Ard->UnitPoolFigures.GetValue(BrigadeDef), 40);
  }
  // There is no squadron pool to move from, so the call reports failure.
  EXPECT_FALSE(Ard->ChangeUnitType(SquadronDef, BrigadeDef, 1));
}

TEST_F(ForcePoolsTest, AGenerationChangeReplacesEachOfItsDefinitionsInPlaceAndMergesThePools) {
  UnitDefs->Get(OldBrigadeDef)->PoolGeneration = "Musket";
  // A forward change follows TechAutoUpg and a backward one TechUpgAlt, so the two directions lead
  // to different definitions.
  UnitDefs->Get(OldBrigadeDef)->TechAutoUpg = BrigadeDef;
  UnitDefs->Get(OldBrigadeDef)->TechUpgAlt = GrenadierDef;
  UnitDefs->Get(StrayDef)->PoolGeneration = "Musket";  // of the generation, but without replacements
  struct Case {
    std::string generation;
    bool forward, found;
    std::vector<int32_t> keys, values;
  };
  // Forward, the 5 old brigades join the 2 brigades already there, giving 7 under one key.
  // Backward, the grenadiers take the first place with 5 and the brigades keep their 2. The stray
  // entry stays at 1 in each case, and a generation that is not found leaves the pools untouched.
  for (const Case& c : std::vector<Case>{
           {"Musket", true, true, {BrigadeDef, StrayDef}, {7, 1}},
           {"Musket", false, true, {GrenadierDef, BrigadeDef, StrayDef}, {5, 2, 1}},
           {"musket", true, false, {OldBrigadeDef, BrigadeDef, StrayDef}, {5, 2, 1}},  // compared exactly
           {"Rifle", true, false, {OldBrigadeDef, BrigadeDef, StrayDef}, {5, 2, 1}}}) {
    SCOPED_TRACE(c.generation + (c.forward ? " forward" : " back"));
    Ard->ForcePools.Clear();
    Ard->UnitPoolFigures.Clear();
    Ard->SetForcePool(OldBrigadeDef, 5);
    Ard->SetForcePool(BrigadeDef, 2);
    Ard->SetForcePool(StrayDef, 1);
    Ard->UnitPoolFigures.SetValue(OldBrigadeDef, 40, false, false);
    EXPECT_EQ(Ard->ChangeUnitTypeByGen(c.generation, c.forward), c.found);
    // Read by index and not by key, because the order of the entries is part of what is checked.
    std::vector<int32_t> keys, values;
    for (int32_t i = 0; i < Ard->ForcePools.Count(); ++i) {
      keys.push_back(Ard->ForcePools.Keys().Get(i));
      values.push_back(Ard->ForcePools.Values().Get(i));
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(values, c.values);
    if (c.found) {
      EXPECT_EQ(Ard->UnitPoolFigures.GetValue(c.forward ? BrigadeDef : GrenadierDef), 40);
    }
  }
  // A definition without a ratio of its own hands on the default ratio.
  Ard->ForcePools.Clear();
  // The last case left a figure of 40 on the old brigade; it has to go for the default of 100 to
  // be what is handed on.
  Ard->UnitPoolFigures.Clear();
  Ard->SetForcePool(OldBrigadeDef, 3);
  EXPECT_TRUE(Ard->ChangeUnitTypeByGen("Musket", false));
  EXPECT_EQ(Ard->UnitPoolFigures.GetValue(GrenadierDef), 100);
}

TEST_F(ForcePoolsTest, APoolDefinitionIsDrawnByItsPoolValueAmongThoseCarryingTheTag) {
  Models->Get(Frigate)->Attributes = "*Merchant*";           // found on the first model, case aside
  UnitDefs->Get(GrenadierDef)->Attributes = "*merchant*";    // found in the definition's own text
  UnitDefs->Get(BrigadeDef)->Attributes = "*Line*";
  Ard->SetForcePool(SquadronDef, 1);
  Ard->SetForcePool(GrenadierDef, 9);
  Ard->SetForcePool(BrigadeDef, 50);
  // The draw uses the display generator, apart from the game's own. Fixing both seeds makes the
  // run repeatable and lets the game's seed be compared afterwards.
  DisplayRandom().Seed = 11;
  SetRandSeed(4);
  const uint32_t gameSeed = GetRandSeed();
  int32_t squadrons = 0, grenadiers = 0;
  for (int32_t draw = 0; draw < 200; ++draw) {
    const TUnitDef* def = Ard->PickPoolUnitDef("merchant");
    ASSERT_NE(def, nullptr);
    // The brigades have by far the largest pool, 50, so they would soon turn up if the tag were
    // not checked.
    ASSERT_NE(def->UID, BrigadeDef);
    (def->UID == SquadronDef ? squadrons : grenadiers)++;
  }
  EXPECT_GT(squadrons, 0);
  // At 1 to 9, about 20 squadrons are expected in 200 draws. The check still passes with 33
  // squadrons to 167 grenadiers, and fails for an even draw.
  EXPECT_GT(grenadiers, 5 * squadrons);  // nine tickets to one
  EXPECT_EQ(GetRandSeed(), gameSeed);     // the game's dice are not touched
  EXPECT_EQ(Ard->PickPoolUnitDef("Convoy"), nullptr);
  Ard->ForcePools.Clear();
  EXPECT_EQ(Ard->PickPoolUnitDef("merchant"), nullptr);
}

TEST_F(ForcePoolsTest, ProductionListsAndTheCommittedProductionOfARegion) {
  UnitDefs->Get(BrigadeDef)->BuildWeight = 3;
  UnitDefs->Get(GrenadierDef)->BuildWeight = 4;
  UnitDefs->Get(SquadronDef)->BuildWeight = 5;
  TGroup* corps = Stack(*Ard, HomeRegion, "Corps", {BrigadeDef, GrenadierDef, BrigadeDef});
  TGroup* fleet = Stack(*Ard, HomeRegion, "Fleet", {SquadronDef}, NavalKind);
  TGroup* far = Stack(*Ard, HillsRegion, "Far", {BrigadeDef});
  corps->GetUnit(0)->InProduction = 1;
  corps->GetUnit(1)->InProduction = 1;
  fleet->GetUnit(0)->InProduction = 1;
  far->GetUnit(0)->InProduction = 1;
  // One halted subunit is enough to put the whole unit on the production list, but its weight is
  // not counted as committed.
  corps->GetUnit(2)->GetSubUnit(1)->Halted = 1;
  struct Case {
    int32_t region, domain, need;
  };
  // Home has 3 + 4 in the corps and 5 in the fleet, 12 in all. Domain -1 takes every domain, 0 the
  // corps alone and 2 the fleet alone.
  for (const Case& c : std::vector<Case>{{HomeRegion, -1, 12}, {HomeRegion, 0, 7}, {HomeRegion, 2, 5},
                                         {HomeRegion, 1, 0}, {HillsRegion, -1, 3}, {CoastRegion, -1, 0}}) {
    SCOPED_TRACE(std::to_string(c.region) + " domain " + std::to_string(c.domain));
    EXPECT_EQ(Ard->GetCommittedProduction(c.region, c.domain), c.need);
  }
  // The order is part of the check: stacks as they were created, then units as they stand in the
  // stack.
  EXPECT_EQ(Ard->GetUnitsBeingBuiltList(),
            (std::vector<TUnit*>{corps->GetUnit(0), corps->GetUnit(1), fleet->GetUnit(0), far->GetUnit(0)}));
  EXPECT_EQ(Ard->GetUnitsInProductionList(), std::vector<TUnit*>{corps->GetUnit(2)});
}

TEST_F(ForcePoolsTest, TheBalanceCountsTheCostOfEveryUnitBeingBuilt) {
  Models->Get(Infantry)->Cost.Money = 100;
  Models->Get(Grenadier)->Cost.Money = 70;
  Models->Get(Grenadier)->Cost.Goods = 5;
  TGroup* corps = Stack(*Ard, HomeRegion, "Corps", {BrigadeDef, GrenadierDef, BrigadeDef});
  corps->GetUnit(0)->InProduction = 1;
  corps->GetUnit(1)->InProduction = 1;
  corps->GetUnit(2)->GetSubUnit(0)->Halted = 1;  // refitted, not built: costs nothing here
  TDoubleList costs;
  economy_links::OrderedCosts(*Ard, economy_links::OrderedCost::UnitBuilds, costs);
  // A brigade is three infantry models at 100, and the grenadier unit two models at 70 money and 5
  // goods each.
  EXPECT_EQ(costs.GetValue(Money), 300 + 140);
  EXPECT_EQ(costs.GetValue(Goods), 10);
}

TEST_F(ForcePoolsTest, ModelCostsCarryInflationAndADefinitionTakesItsLongestBuild) {
  Models->Get(Infantry)->Cost.Money = 100;
  Models->Get(Infantry)->Cost.Days = 30;
  Models->Get(General)->Cost.Money = 50;
  Models->Get(General)->Cost.Days = 60;
  Ard->SetInflation(10);
  TAssetsRec cost;
  Ard->GetModelCost(*Models->Get(Infantry), cost);
  // Inflation of 10 percent raises the money from 100 to 110 but leaves the days alone.
  EXPECT_EQ(cost.Money, 110);
  EXPECT_EQ(cost.Days, 30);
  // The record is used again and is overwritten: three models at 110 give 330, with nothing left
  // of the 110 read before.
  Ard->GetUnitDefCost(BrigadeDef, cost);
  EXPECT_EQ(cost.Money, 330);
  EXPECT_EQ(cost.Days, 30);  // the longest single model, not the sum
}

TEST_F(ForcePoolsTest, DemobilisingNoneDisbandsNothingAndAllDisbandsEveryUnitWithARefund) {
  Models->Get(Infantry)->Cost.Money = 100;
  Stack(*Ard, HomeRegion, "Corps", {BrigadeDef, BrigadeDef});
  Stack(*Ard, CoastRegion, "Fleet", {SquadronDef}, NavalKind);
  SetRandSeed(7);
  const int32_t money = Ard->GetMoney();
  EXPECT_EQ(Ard->Demobilize(0, ""), 0);
  EXPECT_EQ(Ard->GroupCount(), 2);
  EXPECT_EQ(Ard->GetMoney(), money);
  // The money and stacks are still untouched here, so the figure taken before the first call
  // remains the base for the refund.
  EXPECT_EQ(Ard->Demobilize(100, "Line"), 0);  // no definition carries the attribute
  UnitDefs->Get(BrigadeDef)->Attributes = "*Line*";
  EXPECT_EQ(Ard->Demobilize(100, "*Line*"), 2);
  EXPECT_EQ(Ard->GroupCount(), 1);  // the emptied stack is gone
  // Two brigades of three models at 100 each are paid back in full: 2 * 300 = 600. The squadron
  // lacks the attribute and stays.
  EXPECT_EQ(Ard->GetMoney(), money + 600);
}

TEST_F(ForcePoolsTest, RaiseRegionFiltersByPlaceKind) {
  // NotEnemy is part of each result checked here; the place kind decides which terms are put
  // around it.
  EXPECT_EQ(TFaction::RaiseRegionFilter(0), "OwnedCities;NotEnemy;Squared");
  EXPECT_EQ(TFaction::RaiseRegionFilter(5), "WildTerrains;NotEnemy");
  // A capital-only definition searches owned objective cities when no capital is found.
  EXPECT_EQ(TFaction::RaiseRegionFilter(7), "OwnedObjCities;NotEnemy");
  EXPECT_EQ(TFaction::RaiseRegionFilter(8), "NotEnemy");
}

}  // namespace
}  // namespace tolk::testing
