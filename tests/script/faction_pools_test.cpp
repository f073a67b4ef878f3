// Tests of the script actions on a faction's pools and assets, a region's supply stocks and external production,
// and a faction's engagement points, on the demo game.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/random.h"
#include "definitions/merchandise.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "script/faction_forces_fixture.h"

namespace tolk::testing {
namespace {

// Gives the pool tests a region to work on, found by its properties and not by a fixed UID, so
// that they do not depend on the numbering of the demo map. A test finds a region, asserts that
// the UID is not -1 where it needs to, and selects it. It then sets known stocks, calls a handler,
// and compares the error count, the stocks and the report.
class FactionPoolsTest : public FactionForcesTest {
 protected:
  // The first region of the map that is land (or water) and, when asked, holds structures; -1 when none.
  int32_t FindRegion(bool land, bool withStructures) const {
    // The search goes up from UID 0, so the same map yields the same region in each test.
    for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
      if (RegionDefs->IsLandRegion(uid) != land) continue;
      // Without the request the region may or may not hold structures, so a test that needs them
      // must ask.
      if (withStructures && !Game.RegionCmns->HasStructures(uid)) continue;
      return uid;
    }
    return -1;
  }
  // Makes Ardenia's own record of the region the engine's current one and returns it, so that a
  // test can reach the region's common record and its name through the same object.
  TRegion* Select(int32_t uid) {
    TRegion* record = Ard->Regions->Fetch(uid, true);
    Engine->SetCurrentRegion(record);
    return record;
  }
};

TEST_F(FactionPoolsTest, EachPoolStopsAtItsFloor) {
  // The amounts are chosen around the floors. Rail goes 5 - 8 = -3 and stops at 0, while money
  // goes 5 - 3 = 2 and is left alone. The price index has its floor at -90: from -80, -10 just
  // reaches it, -11 would give -91 and is held, and -9 gives -89.
  const struct {
    int32_t (TScriptEngine::*handler)(const TScriptParams&);
    const char* name;
    const char* label;
    std::function<int32_t(TFaction&)> get;
    std::function<void(TFaction&, int32_t)> set;
    int32_t start, amount, result;
  } cases[] = {
      {&TScriptEngine::ChangeRailPool, "ChangeRailPool", "New rail pool is", [](TFaction& f) { return f.GetRailPool(); },
       [](TFaction& f, int32_t v) { f.SetRailPool(v); }, 5, -8, 0},
      {&TScriptEngine::ChangeMoneyPool, "ChangeMoneyPool", "New money reserve is",
       [](TFaction& f) { return f.GetMoney(); }, [](TFaction& f, int32_t v) { f.SetMoney(v); }, 5, -3, 2},
      {&TScriptEngine::ChangeWSUPool, "ChangeWSUPool", "New WSU pool is", [](TFaction& f) { return f.GetWSU(); },
       [](TFaction& f, int32_t v) { f.SetWSU(v); }, 5, -8, 0},
      {&TScriptEngine::ChangeConscriptPool, "ChangeConscriptPool", "New Conscripts pool is",
       [](TFaction& f) { return f.GetConscripts(); }, [](TFaction& f, int32_t v) { f.SetConscripts(v); }, 5, 7, 12},
      {&TScriptEngine::ChangeFacMorale, "ChangeMorale", "New National Morale is",
       [](TFaction& f) { return f.GetMorale(); }, [](TFaction& f, int32_t v) { f.SetMorale(v); }, 5, -6, 0},
      {&TScriptEngine::ChangePriceInc, "ChangePriceInc", "New Price Increase index is",
       [](TFaction& f) { return f.GetInflation(); }, [](TFaction& f, int32_t v) { f.SetInflation(v); }, -80, -10, -90},
      {&TScriptEngine::ChangePriceInc, "ChangePriceInc", "New Price Increase index is",
       [](TFaction& f) { return f.GetInflation(); }, [](TFaction& f, int32_t v) { f.SetInflation(v); }, -80, -11, -90},
      {&TScriptEngine::ChangePriceInc, "ChangePriceInc", "New Price Increase index is",
       [](TFaction& f) { return f.GetInflation(); }, [](TFaction& f, int32_t v) { f.SetInflation(v); }, -80, -9, -89},
  };
  for (const auto& c : cases) {
    c.set(*Ard, c.start);
    // If the start value did not take hold, the result would say nothing about the handler, so the
    // test stops here.
    ASSERT_EQ(c.get(*Ard), c.start) << c.name;
    EXPECT_EQ((testing::Deref(Engine).*c.handler)({std::to_string(c.amount)}), 0) << c.name;
    EXPECT_EQ(c.get(*Ard), c.result) << c.name << " " << c.amount;
    // The text carries the name from the table, which is not always that of the handler:
    // ChangeFacMorale reports as ChangeMorale. The value is read back from the faction, so it is
    // the one after the floor was applied.
    EXPECT_EQ(Last(), Line({c.name, Ard->GetFactionName(), c.label, std::to_string(c.get(*Ard))}));
  }
}

TEST_F(FactionPoolsTest, PoolLinesNeedOneNumberAndAFaction) {
  Ard->SetMoney(40);
  EXPECT_EQ(Engine->ChangeMoneyPool({"1", "2"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeMoneyPool, need to have exactly one parameter: Amount of Money points given (or "
                          "substracted) to the current faction"}));
  EXPECT_EQ(Engine->ChangeFacMorale({}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeMorale, need to have exactly one parameter: Amount of National Morale points "
                          "given (or substracted) to the current faction"}));
  EXPECT_EQ(Engine->ChangeMoneyPool({"some"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeMoneyPool command, Amount is not a number:", "some"}));
  // Covers both money lines above: neither the extra piece nor the text moved the pool from 40.
  EXPECT_EQ(Ard->GetMoney(), 40);
  Engine->SelFaction = nullptr;
  EXPECT_EQ(Engine->ChangeRiverPool({"3"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeRiverPool command, no faction selected"}));
}

TEST_F(FactionPoolsTest, SupplyStocksChangeOnLandUnderTheAdvancedRuleOnly) {
  const int32_t land = FindRegion(true, false), water = FindRegion(false, false);
  ASSERT_GE(land, 0);
  ASSERT_GE(water, 0);
  rulSupply = 2;
  TRegion* record = Select(land);
  TRegionCmn* common = record->GetCommon();
  common->SetSupplyStock(10);
  common->SetAmmoStock(10);
  common->SetPowerStock(10);
  // The three pieces act on stocks of 10 each: 10 + 5 = 15, 10 + 0 = 10, and 10 - 30 = -20, which
  // is held at 0.
  EXPECT_EQ(Engine->ChangeSupply({"5", "0", "-30"}), 0);
  EXPECT_EQ(common->SupplyStock, 15);
  EXPECT_EQ(common->AmmoStock, 10);
  EXPECT_EQ(common->PowerStock, 0);
  // Only two lines are expected: a stock whose amount is 0 is passed over without a report.
  EXPECT_EQ(Engine->Report, (std::vector<std::string>{Line({"SupplyStock in ", record->GetName(), "set to", "15"}),
                                                      Line({"PowerStock in ", record->GetName(), "set to", "0"})}));
  Engine->Report.clear();
  EXPECT_EQ(Engine->ChangeSupply({"5", "0", "x"}), 1);
  EXPECT_EQ(Last(), Line({"=> Change Supply command", "One or more amount is not an integer"}));
  EXPECT_EQ(Engine->ChangeSupply({"y", "0", "1"}), 1);
  // Both refused lines held a good number beside the text. The stock is still 15, so a bad piece,
  // first or last, keeps the supply amount from being applied.
  EXPECT_EQ(common->SupplyStock, 15);
  rulSupply = 1;
  EXPECT_EQ(Engine->ChangeSupply({"5", "0", "1"}), 1);
  EXPECT_EQ(Last(), Line({"=> Change Supply command, not in advanced supply."}));
  EXPECT_EQ(common->SupplyStock, 15);
  rulSupply = 2;
  TRegion* sea = Select(water);
  // A water region is no error, only a line in the report, so a script that meets one still counts
  // 0 errors.
  EXPECT_EQ(Engine->ChangeSupply({"5", "0", "1"}), 0);
  EXPECT_EQ(Last(), Line({"Change Supply Command ignored:", sea->GetName(), "is a non land region"}));
  Engine->SetCurrentRegion(nullptr);
  Engine->Report.clear();
  // Two faults are counted in one call, the missing third piece and the missing region, so the
  // check of the count does not end the work of the handler.
  EXPECT_EQ(Engine->ChangeSupply({"5", "0"}), 2);
  EXPECT_EQ(Engine->Report,
            (std::vector<std::string>{
                Line({"=> Change Supply command, erroneous number of params, Syntax is: ChangeSupply = GenSupply; "
                      "Ammo; Power"}),
                Line({"=> Change Supply command, no region selected"})}));
}

TEST_F(FactionPoolsTest, ExternalProductionNeedsStructuresAndKeepsMoneyAtZero) {
  const int32_t built = FindRegion(true, true);
  ASSERT_GE(built, 0);
  TRegion* record = Select(built);
  TRegionCmn* common = record->GetCommon();
  common->AmmoProd = 2;
  common->SetMoneyProd(3);
  Engine->Report.clear();
  // Six amounts of 0 are a valid line that changes nothing and must not fill the report.
  EXPECT_EQ(Engine->ChangeAssetsProd({"0", "0", "0", "0", "0", "0"}), 0);
  EXPECT_TRUE(Engine->Report.empty());
  // The second piece is ammunition and the fourth money. Ammunition may fall below zero, 2 - 5 =
  // -3, while money, 3 - 5 = -2, is held at 0.
  EXPECT_EQ(Engine->ChangeAssetsProd({"0", "-5", "0", "-5", "0", "0"}), 0);
  EXPECT_EQ(common->AmmoProd, -3);
  EXPECT_EQ(common->MoneyProd, 0);
  EXPECT_EQ(Engine->Report,
            (std::vector<std::string>{Line({"(External) Ammo Production in ", record->GetName(), "changed to", "-3"}),
                                      Line({"(External) Money Generation in ", record->GetName(), "changed to", "0"})}));
  // The bad text is in the last piece, after a good amount for ammunition, and still makes the
  // line an error.
  EXPECT_EQ(Engine->ChangeAssetsProd({"0", "1", "0", "0", "0", "a"}), 1);
  EXPECT_EQ(Last(), Line({"=> Change Assets Production command", "One or more amount is not an integer"}));
  const int32_t water = FindRegion(false, false);
  TRegion* sea = Select(water);
  EXPECT_EQ(Engine->ChangeAssetsProd({"1", "1", "1", "1", "1", "1"}), 0);
  EXPECT_EQ(Last(), Line({"Change Assets Production Command ignored:", sea->GetName(),
                          "has no structure or is a water region"}));
}

TEST_F(FactionPoolsTest, EngagementPointsFromAVariableAreRoundedByTheGamesDie) {
  rulEngagementPts = 1;
  Engine->SetIntVar("esvIntVar(3)", 7);
  bool sawThree = false, sawFour = false;
  for (uint32_t i = 1; i <= 12; ++i) {
    // The product is unsigned and wraps round at 32 bits, which the language defines, so each turn
    // of the loop gets a distinct seed without overflow trouble.
    const uint32_t seed = i * 0x9E3779B9u;
    Ard->SetEngagementPts(10);
    SetRandSeed(seed);
    // Half of 7 is 3.5: 3 points are certain, and a die of 100 showing 50 or less adds the fourth.
    const int32_t expected = 3 + (Dice(100) <= 50 ? 1 : 0);
    // The same seed is set again because the line above used up a draw. The handler must meet the
    // same die that the expected value was worked out from.
    SetRandSeed(seed);
    EXPECT_EQ(Engine->ChgFacEngagementPts({"esvIntVar(3)", " 50"}), 0);
    EXPECT_EQ(Ard->GetEngagementPts(), 10 + expected) << seed;
    sawThree = sawThree || expected == 3;
    sawFour = sawFour || expected == 4;
  }
  // Twelve seeds must show both roundings, otherwise the loop would have tested only one of them.
  EXPECT_TRUE(sawThree && sawFour);
  EXPECT_EQ(Last(), Line({"ChgFacEngagementPts", Ard->GetFactionName(), "New Nb. of Engagement Points are",
                          std::to_string(Ard->GetEngagementPts())}));
  // A single piece is a plain value, not a variable with a share. The 13 or 14 points left by the
  // loop fall far below zero and are held at 0.
  EXPECT_EQ(Engine->ChgFacEngagementPts({"-50"}), 0);
  EXPECT_EQ(Ard->GetEngagementPts(), 0);

  Engine->Report.clear();
  // With two pieces the first must name a variable, so a plain 3 is refused here.
  EXPECT_EQ(Engine->ChgFacEngagementPts({"3", "50"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChgFacEngagementPts: Parameter not recognized as an exposed var", "3"}));
  rulEngagementPts = 0;
  Engine->SelFaction = nullptr;
  Engine->Report.clear();
  // The rule, the count and the faction are checked one after the other and each adds its own
  // error, giving 3 and the three lines below in that order.
  EXPECT_EQ(Engine->ChgFacEngagementPts({}), 3);
  EXPECT_EQ(Engine->Report,
            (std::vector<std::string>{
                Line({"=> ChgFacEngagementPts command, game rule not activated, command ignored"}),
                Line({"=> ChgFacEngagementPts: Wrong number of Parameters. Syntax: ChgFacEngagementPts = Value or "
                      "ChgFacEngagementPts = esvIntVar; Modifier in per cent"}),
                Line({"=> ChgFacEngagementPts command, no faction selected"})}));
  // Puts the rule back to the value it had during the rest of the test.
  rulEngagementPts = 1;
}

TEST_F(FactionPoolsTest, AScriptLineNamesTheVariableAndItsShare) {
  rulEngagementPts = 1;
  Ard->SetEngagementPts(0);
  // Half of 8 is exactly 4, so no fraction is left to round and the result needs no fixed seed.
  Engine->SetIntVar("esvIntVar(3)", 8);
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "ChgFacEngagementPts = esvIntVar(3); 50", "ChangePriceInc = -5"}), 0);
  EXPECT_EQ(Ard->GetEngagementPts(), 4);
}

TEST_F(FactionPoolsTest, ResourceStocksChangeForTheSelectedFactionAKindOrTheTagsGiven) {
  const TMerchandises* merchandises = Game.Merchandises.get();
  ASSERT_NE(merchandises, nullptr);
  const int32_t asset = SteelAssetUID;
  ASSERT_GE(asset, 0);
  const std::string steel = merchandises->Get(asset)->Name;
  const std::string uid = std::to_string(asset);
  Ard->SetResource(asset, 10);
  Vol->SetResource(asset, 10);
  // Two pieces address the selected faction alone: 10 + 5 = 15.
  EXPECT_EQ(Engine->ChangeResStock({uid, "5"}), 0);
  EXPECT_EQ(Ard->GetResource(asset), 15);
  EXPECT_EQ(Last(), Line({"ChangeResStock command (Single Faction), Resource", steel, "changed to", "15"}));
  // An unknown tag among known ones is only a warning.
  Engine->Report.clear();
  // The tags are worked through in the order given, and the unknown one in the middle does not
  // stop the rest. Volskia goes 10 - 20 and Ardenia 15 - 20, both held at 0.
  EXPECT_EQ(Engine->ChangeResStock({uid, "-20", "VOL", "XYZ", "ARD"}), 0);
  EXPECT_EQ(Ard->GetResource(asset), 0);
  EXPECT_EQ(Vol->GetResource(asset), 0);
  EXPECT_EQ(Engine->Report,
            (std::vector<std::string>{
                Line({"ChangeResStock command", Vol->GetFactionName(), "Resource", steel, "changed to", "0"}),
                Line({"=> [Warning] ChangeResStock command, Faction not found", "XYZ"}),
                Line({"ChangeResStock command", Ard->GetFactionName(), "Resource", steel, "changed to", "0"})}));
  // By faction kind: every faction of Ardenia's kind.
  EXPECT_EQ(Engine->ChangeResStock({uid, "4", std::to_string(Ard->GetFactionKind())}), 0);
  EXPECT_EQ(Ard->GetResource(asset), 4);
  // Whether Volskia shares the kind depends on the scenario, so the expected stock is worked out
  // from the two kinds.
  EXPECT_EQ(Vol->GetResource(asset), Vol->GetFactionKind() == Ard->GetFactionKind() ? 4 : 0);
  // Volskia may just have received 4, so it is set back to 0 for the last check of the test.
  Vol->SetResource(asset, 0);
  EXPECT_EQ(Engine->ChangeResStock({uid, "4", "kind"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeResStock command, Erroneous faction kind", "kind"}));
  EXPECT_EQ(Engine->ChangeResStock({"-3", "4"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeResStock command, invalid resource UID, found:", "-3"}));
  // UIDs count from 0, so the count itself is the first value beyond the last resource.
  EXPECT_EQ(Engine->ChangeResStock({std::to_string(merchandises->Count()), "4"}), 1);
  EXPECT_EQ(Engine->ChangeResStock({uid}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeResStock command, erroneous number of params, Syntax is: ChangeResStock = "
                          "ResAlias; Amount<;FAC1><;FAC2> .."}));
  // With no faction selected a single-faction line says so and changes nobody.
  Engine->SelFaction = nullptr;
  EXPECT_EQ(Engine->ChangeResStock({uid, "4"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChangeResStock command, no faction selected"}));
  EXPECT_EQ(Ard->GetResource(asset), 4);
  EXPECT_EQ(Vol->GetResource(asset), 0);
}

}  // namespace
}  // namespace tolk::testing
