// Tests of a faction's transport assets and rail use, its conscript figures, the upkeep of its units, the attrition
// a shortfall causes, its power usage and the refuelling of its ships.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "military_world.h"
#include "core/rounding.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

using TransportUpkeepTest = MilitaryTest;

// The asset text holds unit definitions split by "|", in the order rail, river, supply network,
// naval. A field that is not there reads as -1 and is logged with the whole text.
TEST_F(TransportUpkeepTest, TransportAssetsNeedTheirFields) {
  Ard->TextSlots[TFaction::TextTransportAssets] = "4|5|6";
  EXPECT_EQ(Ard->GetRailAssetUnitUID(), 4);
  EXPECT_EQ(Ard->GetRiverAssetUnitUID(), 5);
  EXPECT_EQ(Ard->GetSupplyNetworkUnitUID(), 6);
  EXPECT_EQ(Ard->GetNavalUnitUID(), -1);
  EXPECT_EQ(CountLogLinesWith({"TFaction.GetNavalUnitUID", "Incomplete informations:", "4|5|6"}), 1);
  // With two fields even the rail asset reads -1, though its own field is present: the first three
  // need a text of at least three fields, the naval one a fourth.
  Ard->TextSlots[TFaction::TextTransportAssets] = "4|5";
  EXPECT_EQ(Ard->GetRailAssetUnitUID(), -1);
  Ard->SetTransportAssetsUnitDef(1, 2, BrigadeDef, 3);
  // The third argument is a brigade, not a supply unit, so it is stored as 0 and logged, while the
  // other three values are still written.
  EXPECT_EQ(Ard->TextSlots[TFaction::TextTransportAssets], "1|2|0|3");
  EXPECT_EQ(Ard->GetNavalUnitUID(), 3);
  EXPECT_EQ(CountLogLinesWith({"TFaction.SetTransportAssetsUnitDef", "UnitDef must be of supply subtype"}), 1);
}

TEST_F(TransportUpkeepTest, WithoutRailMovesThePoolReadsMinusOneAndRailOrdersAreDropped) {
  TGroup* first = Stack(*Ard, HomeRegion, "First", {BrigadeDef});
  TGroup* second = Stack(*Ard, CoastRegion, "Second", {BrigadeDef});
  const int32_t weight = first->GetTransportWeight();
  ASSERT_GT(weight, 0);
  // The pool equals the weight of a single stack, so two stacks of the same definition can never
  // both be carried.
  Ard->SetRailPool(weight);
  for (TGroup* stack : {first, second}) stack->SetOrder(soRailMove, true, false);
  rulRailMove = false;
  EXPECT_EQ(Ard->GetRailPoolIfRuled(), -1);
  Ard->CalcTransportUsage();
  EXPECT_FALSE(first->HasOrder(soRailMove));
  EXPECT_FALSE(second->HasOrder(soRailMove));
  // With the rule off, one form of the free rail figure gives 0 and the other keeps the -1 marker,
  // so callers must know which they ask for.
  EXPECT_EQ(Ard->GetFreeRail(false), 0);
  EXPECT_EQ(Ard->GetFreeRail(true), -1);

  // With rail moves the first stack takes the pool and the second finds none left.
  rulRailMove = true;
  // The orders must be given again, because the calculation above removed them from both stacks.
  for (TGroup* stack : {first, second}) stack->SetOrder(soRailMove, true, false);
  Ard->CalcTransportUsage();
  EXPECT_TRUE(first->HasOrder(soRailMove));
  EXPECT_FALSE(second->HasOrder(soRailMove));
  EXPECT_EQ(Ard->GetRailUsed(), weight);
  EXPECT_EQ(Ard->GetFreeRail(false), 0);
}

TEST_F(TransportUpkeepTest, ConscriptDecayDoublesWhenMoraleHalves) {
  rulUnitMaintainance = 1;
  Ard->SetConscripts(1000);
  Ard->SetMorale(100);
  const double atFull = Ard->GetConscriptDecay();
  // 1 % of 1000 conscripts is 10; morale 50 makes it 20.
  EXPECT_DOUBLE_EQ(atFull, 100.0 / 10000.0 * 1000);  // the peace base 100
  Ard->SetMorale(50);
  EXPECT_DOUBLE_EQ(Ard->GetConscriptDecay(), 2 * atFull);
  Ard->SetMorale(0);  // counted as 1
  EXPECT_DOUBLE_EQ(Ard->GetConscriptDecay(), 100 * atFull);
  Ard->SetMorale(50);
  // The decay is applied as a percentage of the conscripts: 20 at morale 50 leaves 800 of 1000, a
  // loss of 200.
  EXPECT_EQ(Ard->GetConscriptLoss(), 1000 - RoundHalfEven(1000 * (1 - 2 * atFull / 100)));
  rulUnitMaintainance = 0;
  EXPECT_EQ(Ard->GetConscriptDecay(), 0);
  EXPECT_EQ(Ard->GetConscriptLoss(), 0);
}

TEST_F(TransportUpkeepTest, UpkeepOfAnEntrenchedStackFallsToTenPercentAndNoLower) {
  rulUnitMaintainance = 1;
  milPercUnitUpkeep = 100;
  milMilitaryUnitUpkeepGobalCoeffH = 100;
  milTrenchReductionUpkeep = 10;
  Models->Get(Infantry)->Cost.Money = 100;
  Models->Get(Infantry)->Cost.Conscripts = 10;
  TGroup* stack = Stack(*Ard, HomeRegion, "Corps", {BrigadeDef});
  struct Case {
    int32_t entrenchment, money, conscripts;
  };
  // Each level of entrenchment takes 10 % off. Level 8 leaves 20 % of 300, which is 60; level 9
  // leaves 10 %, which is 30; levels 10 and 12 would leave nothing or less and are held at 10 %.
  for (const Case& c : std::vector<Case>{{0, 300, 30}, {8, 60, 6}, {9, 30, 3}, {10, 30, 3}, {12, 30, 3}}) {
    SCOPED_TRACE(c.entrenchment);
    stack->Entrenchment = c.entrenchment;
    int32_t money = 0, materials = 0, conscripts = 0, officers = 0;
    Ard->CalcUnitsUpkeep(money, materials, conscripts, officers);
    EXPECT_EQ(money, c.money);
    EXPECT_EQ(conscripts, c.conscripts);
    EXPECT_EQ(materials, 0);
    EXPECT_EQ(officers, 0);
  }
  rulUnitMaintainance = 0;
  // The figures start at 1 to show that the call clears them even when the rule is off.
  int32_t money = 1, materials = 1, conscripts = 1, officers = 1;
  Ard->CalcUnitsUpkeep(money, materials, conscripts, officers);
  EXPECT_EQ(money + materials + conscripts + officers, 0);
}

TEST_F(TransportUpkeepTest, UpkeepAttritionReachesTheUnitsBelowEachShareAndStopsAboveBoth) {
  for (int32_t i = 0; i < 4; ++i) Stack(*Ard, HomeRegion, "Corps " + std::to_string(i), {BrigadeDef});
  // Four units stand at 25, 50, 75 and 100 %: hits below 50 %, cohesion below 25 % (none).
  const int32_t reached = Ard->ApplyUpkeepAttrition(5, 3, 25, 50);
  // Three is returned though only one unit loses hits: 75 is the first figure above both shares,
  // so the fourth unit is not counted.
  EXPECT_EQ(reached, 3);
  std::vector<int32_t> hits;
  for (TUnit* unit : Ard->UnitsWorkList) hits.push_back(unit->GetSubUnit(0)->Hits);
  // Both comparisons are strict. The unit at 25 loses 3 of its 10 hits, the one at exactly 50
  // loses none, and 25 is not below the cohesion share of 25.
  EXPECT_EQ(hits, (std::vector<int32_t>{7, 10, 10, 10}));
  for (TUnit* unit : Ard->UnitsWorkList) EXPECT_EQ(unit->GetSubUnit(0)->GetCohesion(), 50);
  // A loss never takes a sub-unit below 1.
  Ard->ApplyUpkeepAttrition(99, 99, 101, 101);
  // Shares of 101 put even the unit at 100 % below both, so all four are hit.
  for (TUnit* unit : Ard->UnitsWorkList) {
    EXPECT_EQ(unit->GetSubUnit(0)->Hits, 1);
    EXPECT_EQ(unit->GetSubUnit(0)->GetCohesion(), 1);
  }
}

TEST_F(TransportUpkeepTest, PowerIsUsedOnlyInTheSecondEconomyAndNeverByAFactionOfKind3) {
  rulPowerUsage = 1;
  rulEconomyMode = 2;
  rulRailMove = true;
  TGroup* stack = Stack(*Ard, HomeRegion, "Corps", {BrigadeDef});
  Ard->RailPoolCache = 100;  // in the second economy the pool comes from the cities' rail levels
  stack->SetOrder(soRailMove, true, false);
  Ard->CalcTransportUsage();
  const int32_t used = Ard->GetRailUsed();
  // A stack that was not carried would use no rail, and the power checks below would then pass on
  // zeros.
  ASSERT_GT(used, 0);
  // Power is 5 % of the rail weight used, and computer level 3 halves it: a weight of 40 would
  // take 2, or 1 at that level.
  EXPECT_EQ(Ard->GetAllPowerUsage(false), RoundHalfEven(used * 0.05));
  Ard->AILevel = 3;
  EXPECT_EQ(Ard->GetAllPowerUsage(false), RoundHalfEven(RoundHalfEven(used * 0.05 * 50 / 100.0)));
  Ard->AILevel = 0;
  Ard->SetFactionKind(3);
  EXPECT_EQ(Ard->GetAllPowerUsage(false), 0);
  // The kind is set back first, so that the next zero can come from the economy mode alone.
  Ard->SetFactionKind(0);
  rulEconomyMode = 1;
  EXPECT_EQ(Ard->GetAllPowerUsage(false), 0);
}

using RefuelTest = MilitaryWorldTest;

TEST_F(RefuelTest, ShipsRefuelInPortAndInTheFactionsOwnConvoyBoxesOnly) {
  Models->Get(Frigate)->PowerStore = 40;
  struct Case {
    int32_t region;
    bool refuelled;
  };
  // The coast needs no convoy box, the northern sea counts through the faction's own box, and the
  // southern sea has only a rival's.
  const std::vector<Case> cases{{CoastRegion, true}, {NorthSea, true}, {SouthSea, false}};
  std::vector<TGroup*> fleets;
  for (const Case& c : cases) fleets.push_back(Stack(*Ard, c.region, "Fleet", {SquadronDef}, NavalKind));
  TGroup* corps = Stack(*Ard, HomeRegion, "Corps", {BrigadeDef});
  Ard->ConvoyBoxes.SetValue(NorthSea, 1, false, false);
  // A box in the land stack's region shows that the box alone gives its elements no power.
  Ard->ConvoyBoxes.SetValue(HomeRegion, 1, false, false);
  Vol->ConvoyBoxes.SetValue(SouthSea, 1, false, false);  // another faction's box refuels nobody else
  // Starting at 5, neither empty nor the full 40, tells a refuelled ship from an untouched one.
  for (TGroup* fleet : fleets)
    for (int32_t k = 0; k < fleet->GetUnit(0)->Count(); ++k) fleet->GetUnit(0)->GetSubUnit(k)->Power = 5;
  Ard->RefuelShips();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].region);
    for (int32_t k = 0; k < fleets[i]->GetUnit(0)->Count(); ++k)
      EXPECT_EQ(fleets[i]->GetUnit(0)->GetSubUnit(k)->Power, cases[i].refuelled ? 40 : 5);
  }
  EXPECT_EQ(corps->GetUnit(0)->GetSubUnit(0)->Power, 0);  // land elements store no power
}

}  // namespace
}  // namespace tolk::testing
