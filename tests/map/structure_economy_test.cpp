// A structure's production factors, inputs and outputs, what completing a structure does to victory points, colonial penetration and other structures, and the society rules of a region beyond its class counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "map/battle_world.h"
#include "map/map_constants.h"
#include "map/production_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// Drives structures and regions of a small battle world through production, build effects and
// society rules, and compares the results with numbers worked out by hand. The fixture answers the
// lookups about factions, weather and colonial areas with lambdas that read or write its own
// members, so a test sets a member, calls the structure or region, and reads the answer or the
// recorded side effect. Changes to structure definitions act on the shared definition lists, and
// the regions' common records are refreshed after structures are added. Rule settings are globals,
// saved and put back by the tests that change them.
constexpr int32_t StructureEconomyField = 1;
constexpr int32_t Grain = 7;  // a merchandise UID of the extra lists
constexpr int32_t Iron = 8;

// Base of all tests below. The link tables are registered by address and their lambdas capture
// this, so the registration must end before the fixture does; the destructor sees to that. Each
// test gets a fresh fixture, but cases inside one test share it and must reset what they change.
class StructureEconomyTest : public BattleWorldTest {
 protected:
  StructureEconomyTest() {
    ResetNamedAssetUIDs();
    world_.Player = red_;  // structures name their owner UID 0 as the player's faction
    prod_.FactionMoraleEfficiency = [this](const TFaction&) { return morale_; };
    // A row that no test has set counts as 0, so modifiers are neutral by default. The third
    // argument is ignored.
    prod_.FactionModifier = [this](const TFaction&, int32_t row, int32_t) {
      auto it = modifiers_.find(row);
      return it == modifiers_.end() ? 0 : it->second;
    };
    prod_.FactionAdministrationRating = [this](const TFaction&) { return admin_; };
    prod_.FactionCapitalRegionUID = [this](const TFaction&) { return capital_; };
    prod_.FactionHasInvestmentRightIn = [](const TFaction&, const TFaction&) { return true; };
    // Indexing the map inserts 0 for a level that is not listed, so a test that replaces the table
    // gets a coefficient of 0 for the levels it leaves out.
    prod_.FactionTransportProdCoeff = [this](const TFaction&, int32_t level) { return coeffs_[level]; };
    // All or nothing: one good in short supply refuses the whole list. A good never stocked reads
    // as 0, so a positive need for it fails.
    prod_.FactionCanPayResources = [this](TFaction&, const TDoubleList& list) {
      for (int32_t i = 0; i < list.Count(); ++i)
        if (stock_[list.Keys().Get(i)] < list.Values().Get(i)) return false;
      return true;
    };
    // Subtracts without checking the stock and reports success, so a shortage has to be caught by
    // the call above before this one is made.
    prod_.FactionPayResources = [this](TFaction&, const TDoubleList& list) {
      for (int32_t i = 0; i < list.Count(); ++i) stock_[list.Keys().Get(i)] -= list.Values().Get(i);
      return true;
    };
    prod_.RegionWeatherCode = [this](int32_t) { return weather_; };
    production_links::SetProductionLinkOverrides(&prod_);
    rules_.FactionChangeVP = [this](TFaction& faction, int32_t amount) { vp_[FakeFaction::Of(faction).UID] += amount; };
    // Packs faction and item into one number, so that a single comparison checks both: item 1055
    // of faction 1 becomes 11055. This stays unambiguous while items are below 10000.
    rules_.FactionSetHistory = [this](TFaction& faction, int32_t item, int32_t value) {
      history_.push_back({FakeFaction::Of(faction).UID * 10000 + item, value});
    };
    region_rule_links::SetRegionRuleLinkOverrides(&rules_);
    world_.Links.ColonialValue = [this](const TFaction&, int32_t) { return colonialValue_; };
    world_.Links.ColonialAreaRegions = [this](int32_t) { return area_; };
    world_.Links.ColonialAreaMaxStatus = [this](int32_t) { return areaMaxStatus_; };
    world_.Links.ColonialAreaDominant = [this](int32_t) { return dominant_; };
    // Only notes the region, so a test can count how often an update was asked for; no status is
    // recomputed here.
    world_.Links.UpdateColonialStatus = [this](int32_t region) { statusUpdates_.push_back(region); };
    // Red has a state religion and national group no region of the map has.
    world_.Links.FactionStateReligion = [](const TFaction&) { return 99; };
    // With this and the next lambda red accepts no religion and no ethnic group. The growth rate
    // test depends on it for its modifier rows.
    world_.Links.FactionToleratesReligion = [](TFaction&, int32_t) { return false; };
    world_.Links.FactionAcceptsEthnic = [](TFaction&, int32_t) { return false; };
    rules_.FactionNationalEthnic = [](const TFaction&) { return 99; };
    // The neutral rating comes from the settings, so it is copied here instead of being written as
    // a number. A rating at this value leaves the ruler factor at 100.
    admin_ = rulerNoChangeValue;
    farmDef_ = StrucDefs->Get(FarmDef);
    farmDef_->Outputs.Money = 0;
    // Ten units make percentages easy to read: an efficiency of 80 gives 8 grain. Money is set to
    // 0 above so that grain is the output under test.
    farmDef_->OutputGoods.Add(Grain, 10);
  }
  ~StructureEconomyTest() override {
    production_links::SetProductionLinkOverrides(nullptr);
    region_rule_links::SetRegionRuleLinkOverrides(nullptr);
    // A test points this field at a local variable. The definition outlives that variable, so the
    // pointer is cleared here even if the test ended early.
    if (TRegionDef* def = RegionDefs->Get(StructureEconomyField)) def->TradeAreaInfo = nullptr;
  }

  TRegionCmn& Common(int32_t region = StructureEconomyField) { return *Commons().Get(region); }

  // A farm of red in the field, which red holds whole; the field is red's
  // capital, hence a collection point.
  TStructure& RedFarm() {
    TStructure& farm = world_.AddStructure(*red_, StructureEconomyField, FarmDef, 1);
    TRegion& record = world_.Record(*red_, StructureEconomyField);
    record.SetControl(100);
    record.SetLoyalty(50);
    // The refresh comes after the farm, control and loyalty are in place, because the factors are
    // computed from the common record as well as from red's own. Loyalty 50 is the neutral value.
    Commons().Update(StructureEconomyField, RegionUpdateStructures);
    return farm;
  }

  production_links::TProductionLinkOverrides prod_;
  region_rule_links::TRegionRuleLinkOverrides rules_;
  TStrucDef* farmDef_ = nullptr;
  int32_t morale_ = 100, admin_ = 0, capital_ = StructureEconomyField, colonialValue_ = 0, weather_ = 0;
  std::map<int32_t, int32_t> modifiers_;
  // Every level gives 50, so a collection point that counts its own network twice reaches 100 and
  // the supply link drops out of the product.
  std::map<int32_t, int32_t> coeffs_{{0, 50}, {1, 50}, {2, 50}, {3, 50}, {4, 50}, {5, 50}};
  std::map<int32_t, int32_t> stock_;
  std::map<int32_t, int32_t> vp_;
  std::vector<std::pair<int32_t, int32_t>> history_;
  std::vector<int32_t> area_;
  int32_t areaMaxStatus_ = 0;
  TFaction* dominant_ = nullptr;
  std::vector<int32_t> statusUpdates_;
};

// ---- Production factors ----

TEST_F(StructureEconomyTest, OutputEfficiencyIsTheProductOfItsFactorsRoundedOnce) {
  TStructure& farm = RedFarm();
  // Fatal on purpose: without an owner every efficiency below would be 0, and the cases would fail
  // for a reason that has nothing to do with them.
  ASSERT_EQ(Common().Owner, red_->AsFaction());
  struct Case {
    const char* name;
    int32_t loyalty, morale, adminAboveNeutral, modifier79;
    int32_t ruler, efficiency, grain;
  } cases[] = {
      {"every factor neutral", 50, 100, 0, 0, 100, 100, 10},
      {"loyalty 30 gives a loyalty factor of 80", 30, 100, 0, 0, 100, 80, 8},
      {"morale 90 and loyalty 70: 0.9 x 1.2", 70, 90, 0, 0, 100, 108, 11},
      {"two administration points above neutral add twice the setting", 50, 100, 2, 0, 110, 110, 11},
      {"a modifier below -100 gives a ruler factor of 0, never less", 50, 100, 0, -130, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.Record(*red_, StructureEconomyField).SetLoyalty(c.loyalty);
    morale_ = c.morale;
    admin_ = rulerNoChangeValue + c.adminAboveNeutral;
    // Written in every case, also when it is 0, so that no case inherits the modifier of the one
    // before. At -130 the sum 100 - 130 is negative and the factor is held at 0.
    modifiers_[79] = c.modifier79;
    EXPECT_EQ(farm.GetStaffingEfficiency(), 100);  // a farm without staff needs
    EXPECT_EQ(farm.GetSupplyLinkFactor(), 100);    // a collection point: twice 50
    EXPECT_EQ(farm.GetRulerFactor(), c.ruler);
    EXPECT_EQ(farm.GetResourceFactor(), 100);
    EXPECT_EQ(farm.GetOutputEfficiency(), c.efficiency);
    // The amount is rounded after the efficiency is applied: 10 x 108 / 100 = 10.8 gives 11.
    EXPECT_EQ(farm.GetOutputOf(Grain), c.grain);
    EXPECT_EQ(farm.GetOutputOf(Iron), 0);
    // Holds in the last case too, where the efficiency is 0: the question is whether the
    // definition lists outputs, not whether any are produced now.
    EXPECT_TRUE(farm.HasOutputs());
  }
  // Without an owner of the region nothing is produced, though the list stays.
  Common().Owner = nullptr;
  EXPECT_EQ(farm.GetOutputEfficiency(), 0);
  EXPECT_EQ(farm.GetRulerFactor(), 0);
  EXPECT_EQ(farm.GetInputModifier(), 0);
  EXPECT_EQ(farm.GetOutputOf(Grain), 0);
}

TEST_F(StructureEconomyTest, SupplyLinkComesFromACollectionPointHereOrNextDoor) {
  TStructure& farm = RedFarm();
  world_.AddStructure(*red_, 2, ChapelDef, 1);  // region 2 needs a structure to collect
  Commons().Update(2, RegionUpdateStructures);
  Common(2).TransportLvl = 2;
  // The field stays at transport level 0 and region 2 is at level 2. The field alone gives 30 + 30
  // = 60, the neighbour 70 + 30 = 100.
  coeffs_ = {{0, 30}, {2, 70}};
  struct Case {
    const char* name;
    int32_t capital, factor;
  } cases[] = {
      {"the field itself collects: twice its own network", StructureEconomyField, 60},
      {"the neighbour collects: its network plus the field's", 2, 100},
      {"no collection point within reach", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capital_ = c.capital;
    EXPECT_EQ(farm.GetSupplyLinkFactor(), c.factor);
    EXPECT_EQ(farm.GetOwnSupplyLinkFactor(), c.factor);  // red owns both the region and the farm
  }
}

TEST_F(StructureEconomyTest, RegionAndResourceFactors) {
  TStructure& farm = RedFarm();
  const int32_t savedSocial = rulSocialMode;
  // A global that outlives the test, restored after the loop. Keep the checks in between
  // non-fatal: an ASSERT that fails would return before the restore and change the rule for later
  // tests.
  rulSocialMode = 2;
  struct Case {
    const char* name;
    bool national;
    int32_t behavior, colonialValue, efficiency;
  } cases[] = {
      {"a non-national region of colonial value 400", false, 0, 400, 60},
      {"colonial value 900 stops at the floor", false, 0, 900, 15},
      {"a national region of enthusiasts", true, -2, 900, PopBhv_ProdEnthusiast},
      {"a national region on light strike", true, 2, 0, PopBhv_ProdStrikeLight},
      {"an unknown behaviour produces nothing", true, 9, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.national) red_->National.insert(StructureEconomyField);
    else red_->National.erase(StructureEconomyField);
    Common().PopBehavior = c.behavior;
    colonialValue_ = c.colonialValue;
    // Colonial value 400 costs 40 points, while 900 is held at 15. National regions take their
    // figure from the behaviour alone, which is why the enthusiasts keep theirs at colonial value
    // 900.
    EXPECT_EQ(farm.GetRegionEfficiency(), c.efficiency);
    // Morale and loyalty do not count under this social rule.
    EXPECT_EQ(farm.GetOutputEfficiency(), c.efficiency);
  }
  rulSocialMode = savedSocial;

  farmDef_->ResourceNeed = 3;  // no site of it discovered: two short of neutral
  // Being two short costs 10 points: 100 - 10 = 90.
  EXPECT_EQ(farm.GetResourceFactor(), 90);
}

TEST_F(StructureEconomyTest, InputsArePaidOnlyWhenEveryConditionHolds) {
  TStructure& farm = RedFarm();
  EXPECT_FALSE(farm.HasInputs());
  EXPECT_TRUE(farm.CanPayInputs());  // nothing to pay
  farmDef_->InputGoods.Add(Iron, 4);
  int32_t tradeArea = 0;  // only its presence is asked
  RegionDefs->Get(StructureEconomyField)->TradeAreaInfo = reinterpret_cast<TTradeAreaInfo*>(&tradeArea);
  farm.SetActive(true);

  modifiers_[78] = -50;
  EXPECT_EQ(farm.GetInputModifier(), 50);
  EXPECT_EQ(farm.GetInputs().GetValue(Iron), 2);  // 4 x 100 / 100 x 50 / 100
  modifiers_[78] = 0;
  EXPECT_EQ(farm.GetInputs().GetValue(Iron), 4);

  // One short of the 4 needed. The refusal must leave the stock as it was, with no partial
  // payment.
  stock_[Iron] = 3;
  EXPECT_FALSE(farm.PayInputs());
  EXPECT_EQ(stock_[Iron], 3);
  stock_[Iron] = 10;
  // From here each condition is broken alone and then restored, so that a refusal can be traced to
  // that condition and the final payment runs with all of them met. The stock of 10 is enough
  // throughout.
  farm.SetActive(false);
  EXPECT_FALSE(farm.CanPayInputs());
  farm.SetActive(true);
  RegionDefs->Get(StructureEconomyField)->TradeAreaInfo = nullptr;
  EXPECT_FALSE(farm.CanPayInputs());
  RegionDefs->Get(StructureEconomyField)->TradeAreaInfo = reinterpret_cast<TTradeAreaInfo*>(&tradeArea);
  capital_ = 3;  // no collection point within reach: the inputs cost nothing, and still cannot be paid
  EXPECT_EQ(farm.GetInputs().GetValue(Iron), 0);
  EXPECT_FALSE(farm.CanPayInputs());
  capital_ = StructureEconomyField;
  EXPECT_TRUE(farm.PayInputs());
  EXPECT_EQ(stock_[Iron], 6);
}

// ---- Build effects ----

TEST_F(StructureEconomyTest, CompletingAStructureGivesVictoryPointsAndColonialPenetration) {
  const int32_t savedColonial = rulColonialMode;
  farmDef_->VPGainOnStcBuilt = 20;
  farmDef_->OnBuildColCPChgSelf = 30;
  farmDef_->OnBuildColCPChgOther = -5;
  farmDef_->ColCPChgCap = 50;
  struct Case {
    const char* name;
    int32_t colonialMode, ownBefore, ownAfter, otherBefore, otherAfter;
  } cases[] = {
      {"the own penetration rises to the ceiling, the other falls", 1, 40, 50, 20, 15},
      {"a complete colonisation is not touched", 1, 101, 101, 101, 101},
      {"without the colonial rule only victory points move", 0, 10, 10, 20, 20},
  };
  // Own penetration 40 + 30 = 70 is cut to the ceiling of 50, and the other falls 20 - 5 = 15. A
  // value of 101 stays put for both factions, although the ceiling is lower.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rulColonialMode = c.colonialMode;
    // The victory points add up and the history grows with each completion, so both are emptied to
    // let every case expect exactly one gain of 20.
    vp_.clear();
    history_.clear();
    TRegion& own = world_.Record(*red_, StructureEconomyField);
    TRegion& other = world_.Record(*blue_, StructureEconomyField);
    own.ColonialPen = c.ownBefore;
    other.ColonialPen = c.otherBefore;
    Commons().Update(StructureEconomyField, RegionUpdateStructures);
    TStructure& farm = world_.AddStructure(*red_, StructureEconomyField, FarmDef, 1);
    farm.ApplyBuildEffects();
    EXPECT_EQ(own.ColonialPen, c.ownAfter);
    EXPECT_EQ(other.ColonialPen, c.otherAfter);
    EXPECT_EQ(vp_[red_->UID], 20);
    EXPECT_EQ(history_, (std::vector<std::pair<int32_t, int32_t>>{{red_->UID * 10000 + 1055, 20}}));
    // Takes the farm out again so that the next case starts without it.
    own.RemoveStruc(&farm);
  }
  rulColonialMode = savedColonial;
}

TEST_F(StructureEconomyTest, CompletingAStructureRemovesTheStructuresItReplaces) {
  // Two definitions that carry the tag: a shrine, and a temple that replaces shrines.
  constexpr int32_t ShrineDef = 6, TempleDef = 7;
  for (const int32_t uid : {ShrineDef, TempleDef}) {
    TStrucDefStruc rec;
    rec.UID = uid;
    rec.Name = uid == ShrineDef ? "Shrine" : "Temple";
    rec.Kind = skVarious;
    rec.IsExclusive = 0;
    rec.CanDuplicate = 1;
    rec.Attributes = "Shrine";
    // The qualified name selects the base list's Add, which takes a finished definition and
    // becomes its owner. Both definitions must be listed before structures of their kind are
    // added.
    StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(rec));
  }
  TStrucDef* temple = StrucDefs->Get(TempleDef);
  temple->OnBuildRemTheseAttribsSelf = "Shrine";
  // Tags are separated by a bar and one match is enough: the blue shrine has no Altar tag and
  // still goes. The Self list applies to the builder's structures, this one to those of other
  // factions.
  temple->OnBuildRemTheseAttribsOther = "Altar|Shrine";
  world_.AddStructure(*red_, StructureEconomyField, ShrineDef, 1, "Red shrine");
  world_.AddStructure(*red_, StructureEconomyField, ChapelDef, 1, "Red chapel");
  world_.AddStructure(*blue_, StructureEconomyField, ShrineDef, 1, "Blue shrine");
  TStructure& farm = world_.AddStructure(*red_, StructureEconomyField, TempleDef, 1, "Red temple");
  Commons().Update(StructureEconomyField, RegionUpdateStructures);
  farm.ApplyBuildEffects();
  // Both shrines went, the chapel without the tag stayed; the temple carries
  // the tag it removes and stays too.
  const TStructures& red = world_.Record(*red_, StructureEconomyField).Structures;
  // Fatal because the lines below read entries 0 and 1.
  ASSERT_EQ(red.Count(), 2);
  EXPECT_EQ(red.Get(0)->Name, "Red chapel");
  EXPECT_EQ(red.Get(1), &farm);
  EXPECT_EQ(world_.Record(*blue_, StructureEconomyField).Structures.Count(), 0);
  // The common list is checked without another refresh, so the removal itself has to keep it in
  // step with the factions' own lists.
  EXPECT_EQ(Common().Structures.Count(), 2);
}

TEST_F(StructureEconomyTest, CompletingAStructureInTheColonialCapitalRaisesItsStatus) {
  const int32_t savedColonial = rulColonialMode;
  rulColonialMode = 1;
  world_.ColonialCapitals[StructureEconomyField] = StructureEconomyField;
  area_ = {StructureEconomyField, 2};
  farmDef_->OnBuildChangeColStatusTo = 3;
  farmDef_->OnBuildColCPChgSelfArea = 10;
  TRegion& own = world_.Record(*red_, StructureEconomyField);
  own.ColStatus = 1;
  struct Case {
    const char* name;
    int32_t areaMax;
    bool dominant;
    int32_t status;
    size_t updates;
  } cases[] = {
      {"the dominant faction raises the area", 1, true, 3, 1},
      {"the area already has that status", 3, true, 1, 0},
      {"another faction dominates", 1, false, 1, 0},
  };
  // Raising the status takes both a dominant builder and an area whose highest status is below the
  // new one. The second case fails on 3 against 3, the third on dominance; neither may ask for an
  // update.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    own.ColStatus = 1;
    statusUpdates_.clear();
    areaMaxStatus_ = c.areaMax;
    dominant_ = c.dominant ? red_->AsFaction() : blue_->AsFaction();
    TStructure& farm = world_.AddStructure(*red_, StructureEconomyField, FarmDef, 1);
    farm.ApplyBuildEffects();
    EXPECT_EQ(own.ColStatus, c.status);
    EXPECT_EQ(statusUpdates_.size(), c.updates);
    own.RemoveStruc(&farm);
  }
  // The area's other region gained the area change each time, the capital none.
  EXPECT_EQ(world_.Record(*red_, 2).ColonialPen, 30);
  rulColonialMode = savedColonial;
}

// ---- Society ----

TEST_F(StructureEconomyTest, UpperMobilityCapAndEntrenchmentDecay) {
  TStrucDef* chapelDef = StrucDefs->Get(ChapelDef);
  chapelDef->MiddleClass = 10;
  world_.AddStructure(*red_, StructureEconomyField, ChapelDef, 1);
  world_.AddStructure(*red_, StructureEconomyField, CityDef, 6);
  Commons().Update(StructureEconomyField, RegionUpdateStructures);
  // round(10 x 50 / 100) + round((6 - 4) x f) + 0 - 7.
  EXPECT_EQ(Common().GetUpperMobilityCap(true), 5 + 2 - 7);
  // The factor f is 1 with the flag and 2 without it, so the city's two levels above 4 count as 2
  // or 4, and the results are 0 and 2.
  EXPECT_EQ(Common().GetUpperMobilityCap(false), 5 + 4 - 7);

  TRegion& record = world_.Record(*red_, StructureEconomyField);
  struct Case {
    int32_t weather, percent, before, after;
  } cases[] = {{0, 25, 10, 8}, {1, 10, 10, 9}, {4, 50, 7, 3}, {7, 50, 10, 10}};
  // The loss is rounded, with halves going to the even number: 25 percent of 10 is 2.5, loses 2
  // and leaves 8; 50 percent of 7 is 3.5, loses 4 and leaves 3. Weather 7 causes no decay.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weather);
    weather_ = c.weather;
    // All three settings get the same percentage, so a case shows that its weather decays, not
    // which setting it reads.
    trePctDecayClear = trePctDecayMud = trePctDecayBlizzard = c.percent;
    record.SetEntrenchPts(c.before);
    record.SetEntrenchPtsStruct(c.before);
    record.DecayEntrenchments();
    EXPECT_EQ(record.EntrenchPts, c.after);
    EXPECT_EQ(record.EntrenchPtsStruct, c.after);
  }
}

TEST_F(StructureEconomyTest, ReplenishmentNeedsAStructureOfTheKindAtItsLevel) {
  TRegion& record = world_.Record(*red_, StructureEconomyField);
  EXPECT_FALSE(record.CanReplenishKind(0));
  TStrucDef* chapelDef = StrucDefs->Get(ChapelDef);
  chapelDef->RecovKind = 0;
  chapelDef->RplMinLevel = 2;
  TStructure& chapel = world_.AddStructure(*red_, StructureEconomyField, ChapelDef, 1);
  record.SetControl(100);  // the chapel stands in the city scape: the region must be able to supply
  Commons().Update(StructureEconomyField, RegionUpdateStructures);
  EXPECT_FALSE(record.CanReplenishKind(0));
  // The new level counts at once, with no refresh of the commons. Level 1 was below the minimum of
  // 2.
  chapel.SetLevel(2);
  EXPECT_TRUE(record.CanReplenishKind(0));
  EXPECT_FALSE(record.CanReplenishKind(2));
  red_->Kind = 3;  // a tribal faction replenishes anywhere
  EXPECT_TRUE(world_.Record(*red_, 3).CanReplenishKind(2));
}

TEST_F(StructureEconomyTest, GrowthRateAddsTheSocialTermsAndTheFactionModifiers) {
  TRegion& record = world_.Record(*red_, StructureEconomyField);
  // Loyalty, contentment and development enter the sum below as their distance from 100: 40, 30
  // and 80. Education enters directly as 50.
  record.SetLoyalty(60);
  Common().Education = 50;
  Common().Contentment = 70;
  Common().Development = 20;
  Common().Forage = 0;
  // Main religion and ethnic group unknown to red: relation 2, rows 89 and 92.
  modifiers_[89] = 40;
  modifiers_[92] = -20;
  // 100 + 40 x -3 / 10 + 50 x 10 / 10 + 30 x -3 / 10 + 80 x -5 / 10 = 100 - 12 + 50 - 9 - 40 = 89.
  EXPECT_DOUBLE_EQ(record.GetPopGrowthRate(), (89 + 40 - 20) / 100.0);
  // Forage adds its modifier as one more term of the sum, before the division by 100.
  Common().Forage = 1;
  EXPECT_DOUBLE_EQ(record.GetPopGrowthRate(), (89 + popGR_PillageMod + 40 - 20) / 100.0);
}

}  // namespace
}  // namespace tolk::testing
