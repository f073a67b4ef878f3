// What regions are worth to the computer opponent, and the area queries that count sub-units by family or class and find the best leader.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "forces/group.h"
#include "forces/models.h"
#include "map/areas.h"
#include "map/battle_world.h"
#include "map/map_constants.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"

namespace tolk::testing {
namespace {

constexpr int32_t RegionAreaValuesField = 1;
constexpr int32_t Sea = 4;

class RegionAreaValuesTest : public BattleWorldTest {
 protected:
  RegionAreaValuesTest() {
    world_.Player = red_;  // structures name their owner UID 0 as the player's faction
    rules_.FactionHasCapital = [this](const TFaction& f, int32_t region) {
      return capitals_.count({FakeFaction::Of(f).UID, region}) > 0;
    };
    rules_.FactionObjectiveValue = [this](const TFaction&, int32_t) { return objectiveValue_; };
    rules_.FactionAIWeights = [](const TFaction&, int32_t& objective, int32_t& vp) {
      objective = 150;
      vp = 75;
    };
    region_rule_links::SetRegionRuleLinkOverrides(&rules_);
  }
  ~RegionAreaValuesTest() override { region_rule_links::SetRegionRuleLinkOverrides(nullptr); }

  region_rule_links::TRegionRuleLinkOverrides rules_;
  std::set<std::pair<int32_t, int32_t>> capitals_;  // faction UID, region UID
  int32_t objectiveValue_ = 0;
};

TEST_F(RegionAreaValuesTest, RegionValueAddsGradesFortsDepotsAndManyLevels) {
  TRegionCmn& field = *Commons().Get(RegionAreaValuesField);
  struct Case {
    const char* name;
    int32_t vp;
    bool capital, objective;
    int32_t objectiveVP, value;
  } cases[] = {
      {"nothing of worth", 0, false, false, 0, 0},
      {"VP grade 2: round(1.414)", 4, false, false, 0, 1},
      {"VP grade 3: round(1.732)", 9, false, false, 0, 2},
      {"a capital: grade 3 at 150 / 75", 0, true, false, 0, 6},
      {"an objective of grade 1", 0, false, true, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    field.VP = c.vp;
    capitals_.clear();
    if (c.capital) capitals_.insert({red_->UID, RegionAreaValuesField});
    if (c.objective) red_->Objectives.insert(RegionAreaValuesField);
    else red_->Objectives.erase(RegionAreaValuesField);
    objectiveValue_ = c.objectiveVP;
    EXPECT_EQ(Commons().GetRegionAIValue(red_->AsFaction(), RegionAreaValuesField, false), c.value);
  }
  field.VP = 0;
  red_->Objectives.clear();
  // Another faction's capital counts only over all factions.
  capitals_ = {{blue_->UID, RegionAreaValuesField}};
  EXPECT_EQ(Commons().GetRegionAIValue(red_->AsFaction(), RegionAreaValuesField, false), 0);
  EXPECT_EQ(Commons().GetRegionAIValue(red_->AsFaction(), RegionAreaValuesField, true), 6);
  capitals_.clear();

  // A fort of level 3 adds 3, a depot 1; with a city of 6 the levels reach 10.
  world_.AddStructure(*red_, RegionAreaValuesField, FortDef, 3);
  world_.AddStructure(*red_, RegionAreaValuesField, DepotDef, 1);
  Commons().Update(RegionAreaValuesField, RegionUpdateStructures);
  EXPECT_EQ(Commons().GetRegionAIValue(red_->AsFaction(), RegionAreaValuesField, false), 4);
  EXPECT_EQ(Commons().GetRegionAIValue(blue_->AsFaction(), RegionAreaValuesField, false), 0);
  world_.AddStructure(*red_, RegionAreaValuesField, CityDef, 6);
  Commons().Update(RegionAreaValuesField, RegionUpdateStructures);
  EXPECT_EQ(Commons().GetRegionAIValue(red_->AsFaction(), RegionAreaValuesField, false), 5);
  EXPECT_EQ(Commons().GetRegionAIValue(blue_->AsFaction(), RegionAreaValuesField, true), 5);

  // Water and regions closed for good are worth nothing.
  capitals_ = {{red_->UID, Sea}};
  EXPECT_EQ(Commons().GetRegionAIValue(red_->AsFaction(), Sea, false), 0);
  field.BlockState = 2;
  EXPECT_EQ(Commons().GetRegionAIValue(red_->AsFaction(), RegionAreaValuesField, false), 0);
  field.BlockState = 0;

  // Over an area's list for the opponent: kind-0 factions value every region.
  auto areas = std::make_unique<TAreas>();
  auto area = std::make_unique<TArea>();
  area->UID = 0;
  area->AIRegions.Add(RegionAreaValuesField);
  area->AIRegions.Add(2);
  areas->Add(std::move(area));
  Areas = std::move(areas);
  capitals_ = {{red_->UID, 2}};
  EXPECT_EQ(Commons().GetRegionsAIValue(red_->AsFaction(), 0, false), 5 + 6);
  // A faction of kind 2 or more values only the regions it has a record of:
  // the field, not red's capital next to it.
  blue_->Kind = 2;
  world_.Record(*blue_, RegionAreaValuesField);
  ASSERT_EQ(blue_->Regions->Fetch(2, false), nullptr);
  EXPECT_EQ(Commons().GetRegionsAIValue(blue_->AsFaction(), 0, true), 5);
  EXPECT_EQ(blue_->Regions->Fetch(2, false), nullptr);
  Areas.reset();
}

TEST_F(RegionAreaValuesTest, SubUnitsCountByFamilyAndClass) {
  TGroup& army = Stack(*red_, RegionAreaValuesField, 501, 1, 1, BrigadeDef);
  TUnit* leader = army.CreateUnit(LeaderDef, -2, 2, "_genName");
  ASSERT_NE(leader, nullptr);
  leader->CreateSubUnitsFromDef(-1, -1, -1, 0);
  Stack(*blue_, RegionAreaValuesField, 502, 1, 2, BrigadeDef);
  TIntList regions;
  regions.Add(RegionAreaValuesField);
  std::bitset<256> infantry, leaders, every, nonLeaders;
  infantry.set(21);
  leaders.set(FamilyLeader);
  every.set(255);
  nonLeaders.set(254);
  EXPECT_EQ(Commons().GetNumOfSubUnitsFamiliesInArea(red_->UID, regions, false, infantry), 2);
  EXPECT_EQ(Commons().GetNumOfSubUnitsFamiliesInArea(blue_->UID, regions, false, infantry), 4);
  // Weighted, a leader counts its rank.
  EXPECT_EQ(Commons().GetNumOfSubUnitsFamiliesInArea(red_->UID, regions, true, leaders), 2);
  EXPECT_EQ(Commons().GetNumOfSubUnitsSubTypesInArea(red_->UID, regions, false, false, every), 3);
  EXPECT_EQ(Commons().GetNumOfSubUnitsSubTypesInArea(red_->UID, regions, false, false, nonLeaders), 2);
  // Only stacks that called a fleet this turn, when asked.
  EXPECT_EQ(Commons().GetNumOfSubUnitsSubTypesInArea(red_->UID, regions, true, false, every), 0);
  army.CallsFleet = 1;
  EXPECT_EQ(Commons().GetNumOfSubUnitsSubTypesInArea(red_->UID, regions, true, false, every), 3);
}

TEST_F(RegionAreaValuesTest, CommerceFactionsAreThoseWithATradingShipEachListedOnce) {
  Models->Get(Ship)->Attributes = "*CommerceShip* 1";
  Stack(*red_, Sea, 601, 1, 1, BrigadeDef);  // no trading ship
  Stack(*blue_, Sea, 602, 1, 1, SquadronDef);
  Stack(*blue_, Sea, 603, 1, 1, SquadronDef);
  std::vector<TFaction*> out{red_->AsFaction()};
  Commons().GetCommerceFactionsList(Sea, out, true);
  EXPECT_EQ(out, std::vector<TFaction*>{blue_->AsFaction()});
  // Without clearing, the factions already listed count as met.
  out = {red_->AsFaction()};
  Commons().GetCommerceFactionsList(Sea, out, false);
  EXPECT_EQ(out, (std::vector<TFaction*>{red_->AsFaction(), blue_->AsFaction()}));
  out = {blue_->AsFaction()};
  Commons().GetCommerceFactionsList(Sea, out, false);
  EXPECT_EQ(out, std::vector<TFaction*>{blue_->AsFaction()});
}

}  // namespace
}  // namespace tolk::testing
