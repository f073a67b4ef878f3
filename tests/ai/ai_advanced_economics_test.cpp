// The computer opponent under the advanced economy on the demo world: the military share and the spending
// allowances, the purchases within the budget, trade entries dropped for dynamism, the sale percentages, the
// constructions within the civilian allowance, and the orders these leave, as the intake settles them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_advanced_economics_fixture.h"
#include "ai/ai_faction_guide.h"
#include "core/assets.h"
#include "core/keyed_lists.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "factions/trade_entries.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "hosting/order_intake.h"
#include "map/region.h"
#include "map/structure.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk::testing {

namespace {

constexpr int32_t EconSteel = 2;
constexpr int32_t EconCoal = 3;
constexpr int32_t EconFarm = 4;
constexpr int32_t EconMine = 5;
constexpr int32_t EconEasternTolkia = 12;  // Volskaya's home trade area

class AdvancedEconomicsTest : public AIAdvancedEconomicsTest {
 protected:
  // Volskaya's land pool holds exactly as many units again as it fields, so that its land fill is 100 % and
  // LandBuild alone sets the fill class; its naval pools are empty.
  void FillLandPoolByHalf() {
    // The first land definition of Volskaya's field army whose pool counts towards the fill.
    TGroup* army = Vol->GetGroupByUID(VolFieldArmy, false);
    ASSERT_NE(army, nullptr);
    int32_t land = 0, naval = 0;
    for (int32_t u = 0; u < army->Count() && land != 100; ++u) {
      const int32_t defUID = army->GetUnit(u)->UnitType;
      const int32_t fielded = Vol->GetUnitDefCount(defUID, true);
      Vol->ForcePools.Clear();
      Vol->SetForcePool(defUID, 2 * fielded);
      Vol->GetForcePoolFill(land, naval);
    }
    ASSERT_EQ(land, 100);
    ASSERT_EQ(naval, 0);
  }

  // Ardenia offers the merchandise in Volskaya's home trade area.
  void ArdeniaSells(int32_t merchandise, int32_t quantity) {
    Ard->ChangeResourceSold(EconEasternTolkia, merchandise, false, -1, quantity);
    GameEcoModule()->RebuildTradeVolumes();
  }

  void SetPrice(int32_t merchandise, int32_t price) {
    GameEcoModule()->PriceTable.SetValue(merchandise, price, false, false);
  }

  // The first turn at or after the current one on which the step's gate opens for Volskaya.
  void OpenGate(const std::string& step) {
    for (int32_t i = 0; i < 4 && !PeriodicGate(*Vol, 4, step); ++i) ++Game.CurrentTurn;
    ASSERT_TRUE(PeriodicGate(*Vol, 4, step));
  }

  static void MakeProductionSite(int32_t defUID) {
    TStrucDef* def = StrucDefs->Get(defUID);
    def->SubKind = 1;
    def->IsSubKind1 = true;
  }

  int32_t CountStructures(int32_t defUID) {
    std::vector<TStructure*> all;
    Vol->ListStructures(all);
    int32_t count = 0;
    for (const TStructure* s : all)
      if (s->DefUID == defUID) ++count;
    return count;
  }
};

// ---- The military share ----

struct ShareCase {
  const char* situation;  // "threatened at war", "at war", "at peace"
  int32_t landBuild;      // with a land fill of 100 %, the fill class itself
  int32_t navalRatio;     // the share's own term, NavBuild being 100
  int32_t expected;
};

TEST_F(AdvancedEconomicsTest, TheMilitaryShareAddsThreatOrWarOnceAndTheFillClassWithinItsBounds) {
  FillLandPoolByHalf();
  const ShareCase cases[] = {
      // A threatened faction at war gets +30, never +30 and +15; a fill of 100 takes 10 off.
      {"threatened at war", 100, 40, 60},
      {"at war", 100, 40, 45},
      {"at peace", 100, 40, 30},
      // The fill classes, at each bound and one beyond (the naval term keeps the sum inside 25..75).
      {"at peace", 25, 0, 50},
      {"at peace", 26, 10, 35},
      {"at peace", 50, 10, 35},
      {"at peace", 51, 20, 30},
      {"at peace", 99, 20, 30},
      {"at peace", 100, 40, 30},
      {"at peace", 150, 40, 30},
      {"at peace", 151, 60, 35},
      {"at peace", 250, 60, 35},
      {"at peace", 251, 80, 30},
      // The bounds.
      {"at peace", 25, 30, 75},
      {"at peace", 251, 20, 25},
  };
  for (const ShareCase& c : cases) {
    SCOPED_TRACE(std::string(c.situation) + " LandBuild " + std::to_string(c.landBuild));
    const std::string situation = c.situation;
    // The demo opens threatened at war with Ardenia; at war with the League alone, with Ardenia as a friend, the
    // nation is not threatened; at peace with both it is at peace.
    if (situation == "threatened at war") {
      Vol->AlterRelationship(Ard, -60, false);
      Vol->AlterRelationship(Mar, -10, false);
    } else if (situation == "at war") {
      Vol->AlterRelationship(Ard, 40, false);
      Vol->AlterRelationship(Mar, -60, false);
    } else {
      Vol->AlterRelationship(Ard, 0, false);
      Vol->AlterRelationship(Mar, 0, false);
    }
    ASSERT_EQ(Vol->IsNationThreatened(), situation == "threatened at war");
    ASSERT_EQ(Vol->IsAtPeace(), situation == "at peace");
    ASSERT_EQ(Vol->GetImperialismRating(), 5);
    Vol->AIGuide.LandPowerRatio = 0;
    Vol->AIGuide.LandBuild = c.landBuild;
    Vol->AIGuide.NavBuild = 100;
    Vol->AIGuide.NavalPowerRatio = c.navalRatio;
    EXPECT_EQ(Engine->CalcMilitaryShare(*Vol), c.expected);
  }
}

// ---- The spending allowances ----

TEST_F(AdvancedEconomicsTest, TheAllowancesSplitEachMerchandiseAndAFullyMilitaryOneHasNoCivilianShare) {
  FillLandPoolByHalf();
  Vol->AIGuide.LandPowerRatio = 0;
  Vol->AIGuide.NavalPowerRatio = 0;
  Vol->AIGuide.LandBuild = 100;
  Vol->AIGuide.NavBuild = 0;
  // Threatened at war, fill 100: 0 + 30 - 10 = 20, raised to the lowest share, 25.
  ASSERT_TRUE(Engine->InitializeAdvancedEconomics(*Vol));
  EXPECT_EQ(CountLogLines("Entering InitializeAdvancedEconomics (_IAE_)"), 1);
  EXPECT_EQ(CountLogLinesWith({"_IAE_", "Empire of Volskaya", "Global Military Usage: 25 %"}), 1);
  EXPECT_EQ(CountLogLines("Ended InitializeAdvancedEconomics"), 1);
  const TMerchandises* table = GameMerchandises();
  for (int32_t m = 0; m < table->Count(); ++m) {
    const auto* merchandise = static_cast<const TMerchandise*>(table->TUIDObjectList::Get(m));
    SCOPED_TRACE(merchandise->Name);
    // An entry only when positive, never above the stock.
    if (Engine->MilSpend.HasKey(m)) {
      EXPECT_GT(Engine->MilSpend.GetValue(m), 0);
    }
    if (Engine->CivSpend.HasKey(m)) {
      EXPECT_GT(Engine->CivSpend.GetValue(m), 0);
    }
    EXPECT_LE(Engine->MilSpend.GetValue(m) + 0, Vol->GetResource(m));
    EXPECT_LE(Engine->CivSpend.GetValue(m) + 0, Vol->GetResource(m));
    if (merchandise->MilitaryUsage == 100) {
      EXPECT_FALSE(Engine->CivSpend.HasKey(m));
    }
    if (merchandise->MilitaryUsage == 0) {
      EXPECT_FALSE(Engine->MilSpend.HasKey(m));
    }
  }
  // Conscripts (usage 100): 80 held, nothing owed, level 4 (65 %): 52 spendable, a quarter of it military.
  ASSERT_EQ(Vol->GetResourceLevel(ConscriptAssetUID), 4);
  EXPECT_EQ(Engine->MilSpend.GetValue(ConscriptAssetUID), 13);
  // Capital (usage 0): 50 held and half its net gain of 2, plentiful (90 % of 51): 46 spendable, three quarters of
  // it civilian: 34.5, rounded half to even.
  ASSERT_EQ(Vol->GetResourceLevel(CapitalAssetUID), 6);
  EXPECT_EQ(Engine->CivSpend.GetValue(CapitalAssetUID), 34);
  EXPECT_EQ(CountLogLinesWith({"_IAE_", "Empire of Volskaya", "Conscripts", "Stock 80", "Expenses 0",
                               "Mil Spend 13", "Civ Spend 0"}),
            1);
}

// Each merchandise's line names the availability of its own level, in the game's words: goods of different levels
// get different words, and goods of one level the same.
TEST_F(AdvancedEconomicsTest, EachAllowanceLineNamesTheAvailabilityOfItsMerchandisesLevel) {
  FillLandPoolByHalf();
  ASSERT_TRUE(Engine->InitializeAdvancedEconomics(*Vol));
  const char* const keys[] = {"strAvailNone", "strAvailVeryLow",  "strAvailLow",      "strAvailAverage",
                              "strAvailHigh", "strAvailVeryHigh", "strAvailPlentyful"};
  std::vector<int32_t> levelsSeen;
  const TMerchandises* table = GameMerchandises();
  for (int32_t m = 0; m < table->Count(); ++m) {
    const auto* merchandise = static_cast<const TMerchandise*>(table->TUIDObjectList::Get(m));
    SCOPED_TRACE(merchandise->Name);
    const int32_t level = std::min(std::max(0, Vol->GetResourceLevel(m)), 6);
    if (std::find(levelsSeen.begin(), levelsSeen.end(), level) == levelsSeen.end()) levelsSeen.push_back(level);
    const std::string word = "Availability " + Localize(keys[level]);
    EXPECT_EQ(CountLogLinesWith({"_IAE_", merchandise->Name, word + " Mil Spend"}), 1);
  }
  EXPECT_GE(levelsSeen.size(), 2u) << "the goods stand at more than one level";
}

// Preserved food is made only while the faction holds less of it than it wants to keep: its converters are set to
// their most, or to nothing once the stock is reached.
TEST_F(AdvancedEconomicsTest, ConvertersOfPreservedFoodStopOnceItsStockIsReached) {
  constexpr int32_t grain = 22, wine = 23;
  TMerchandise* preserved = Game.Merchandises->Get(wine);
  preserved->Attributes += " *PreservedFood*";
  preserved->AIStockpileCoeff = 20;
  TMerchandise* converter = Game.Merchandises->Get(grain);
  converter->ConvertToMerc = wine;
  converter->MaxConversionPerc = 30;
  ASSERT_EQ(Vol->GetEcoBase(), 103);
  // round(20 x 103 / 100) = 21 to hold.
  struct Case {
    int32_t stock, percent;
  };
  for (const Case& c : {Case{20, 30}, Case{21, 0}, Case{400, 0}}) {
    SCOPED_TRACE(c.stock);
    Vol->SetResource(wine, c.stock);
    Vol->SetCurrentConversionPercentage(grain, 15);
    ASSERT_TRUE(Engine->InitializeAdvancedEconomics(*Vol));
    EXPECT_EQ(Vol->GetCurrentConversionPercentage(grain), c.percent);
  }
}

// The step takes the overall balance once for its allowances and its resource levels: the levels it leaves are those
// the levels work out taking the balance themselves, and the levels taken from a balance just worked out write the
// same lines as those that work it out, for stocks short, held and plentiful, kept or stockpiled.
TEST_F(AdvancedEconomicsTest, TheLevelsFromTheStepsBalanceAreThoseTheLevelsWorkOutThemselves) {
  struct Case {
    int32_t stock;  // of every merchandise
    bool stockpile;
  };
  const TMerchandises* table = GameMerchandises();
  ASSERT_GT(table->Count(), 0);
  const auto levels = [&]() {
    std::vector<int32_t> all;
    for (int32_t m = 0; m < table->Count(); ++m) all.push_back(Vol->GetResourceLevel(m));
    return all;
  };
  const auto aiLines = [&]() {
    std::vector<std::string> lines = LogBuffers[ChannelAI];
    for (std::string& line : lines) line = line.substr(std::min(line.find(' '), line.size()));  // the time
    return lines;
  };
  std::vector<std::vector<int32_t>> seen;
  for (const Case& c : {Case{0, false}, Case{5, false}, Case{60, true}, Case{400, false}, Case{100000, true}}) {
    SCOPED_TRACE(c.stock);
    for (int32_t m = 0; m < table->Count(); ++m) Vol->SetResource(m, c.stock);
    ASSERT_TRUE(Engine->InitializeAdvancedEconomics(*Vol));
    const std::vector<int32_t> fromStep = levels();
    Vol->CalcResourcesLevels(false, false, false);
    EXPECT_EQ(levels(), fromStep);
    seen.push_back(fromStep);

    ForgetEconomyLogLines();
    Vol->CalcResourcesLevels(c.stockpile, true, true);
    const std::vector<int32_t> worked = levels();
    const std::vector<std::string> workedLines = aiLines();
    const std::vector<std::string> workedMain = LogBuffers[ChannelMain];
    ForgetEconomyLogLines();
    TDoubleList expenses, income, net;
    Vol->GetOverallBalance(expenses, income, false, true, true, true, false, net);
    Vol->CalcResourcesLevels(c.stockpile, true, true, expenses, income);
    EXPECT_EQ(levels(), worked);
    EXPECT_EQ(aiLines(), workedLines);
    EXPECT_EQ(LogBuffers[ChannelMain].size(), workedMain.size());
    EXPECT_FALSE(workedLines.empty());

    // The levels follow the balance they are given, not one of their own.
    TDoubleList none, heavy;
    for (int32_t m = 0; m < table->Count(); ++m) heavy.Add(m, 10 * c.stock + 1000);
    Vol->CalcResourcesLevels(c.stockpile, false, false, heavy, none);
    EXPECT_NE(levels(), worked);
  }
  // The stocks move the levels: the cases are not all alike.
  EXPECT_NE(seen.front(), seen.back());
}

TEST_F(AdvancedEconomicsTest, ATribalFactionHasNoAllowancesAndTheStepsLeaveIt) {
  Engine->CivSpend.Add(CapitalAssetUID, 100);
  Engine->MilSpend.Add(ConscriptAssetUID, 100);
  Vol->SetFactionKind(3);
  const std::string taxes = Vol->Taxes.Serialize();
  EXPECT_TRUE(Engine->InitializeAdvancedEconomics(*Vol));
  EXPECT_TRUE(Engine->HandleAdvancedFinances(*Vol));
  EXPECT_TRUE(Engine->HandleAdvancedCommerce(*Vol));
  EXPECT_TRUE(Engine->HandleAdvancedStructures(*Vol));
  EXPECT_EQ(Engine->CivSpend.Count(), 0);
  EXPECT_EQ(Engine->MilSpend.Count(), 0);
  EXPECT_EQ(Vol->Taxes.Serialize(), taxes);
  EXPECT_EQ(CountLogLines("Entering"), 0);
}

// Under the simple economy the three steps order and log nothing, whatever the gate says.
TEST_F(AdvancedEconomicsTest, UnderTheSimpleEconomyTheStepsDoNothing) {
  rulEconomyMode = 1;
  Engine->CivSpend.Add(CapitalAssetUID, 1000);
  Vol->SaleEntries->Clear();
  const std::string taxes = Vol->Taxes.Serialize();
  const std::string sales = Vol->SalePercents.Serialize();
  for (int32_t turn = 0; turn < 4; ++turn) {
    ++Game.CurrentTurn;
    EXPECT_TRUE(Engine->HandleAdvancedFinances(*Vol));
    EXPECT_TRUE(Engine->HandleAdvancedCommerce(*Vol));
    EXPECT_TRUE(Engine->HandleAdvancedStructures(*Vol));
  }
  EXPECT_EQ(Vol->Taxes.Serialize(), taxes);
  EXPECT_EQ(Vol->SalePercents.Serialize(), sales);
  EXPECT_EQ(Vol->PurchaseEntries->Count(), 0);
  EXPECT_EQ(CountLogLines("Entering"), 0);
}

// ---- Purchases ----

struct PurchaseCase {
  int32_t budget, price, need, bought, left;
};

TEST_F(AdvancedEconomicsTest, ANeedLargerThanTheBudgetIsLoweredOneUnitAtATime) {
  Vol->InitTradeAreas();
  ArdeniaSells(EconSteel, 50);
  const PurchaseCase cases[] = {
      {100, 30, 5, 3, 10},  // 4 x 30 = 120 is too much, 3 x 30 fits
      {90, 30, 5, 3, 0},    // exactly the budget: the spent entry is removed
      {89, 30, 5, 2, 29},
      {150, 30, 5, 5, 0},
      {10, 0, 5, 5, 10},    // a price of 0 lets the whole need through
      {20, 30, 5, 0, 20},   // not even one unit: skipped
      {0, 30, 5, 0, 0},     // no budget: no purchase at all
  };
  for (const PurchaseCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.budget) + " " + std::to_string(c.price));
    Vol->PurchaseEntries->Clear();
    Engine->CivSpend.Clear();
    if (c.budget > 0) Engine->CivSpend.Add(CapitalAssetUID, c.budget);
    SetPrice(EconSteel, c.price);
    TDoubleList needs;
    needs.Add(EconSteel, c.need);
    ForgetEconomyLogLines();
    Engine->PlacePurchases(*Vol, needs);
    EXPECT_EQ(Vol->GetTotalPurchases(EconSteel), c.bought);
    EXPECT_EQ(Engine->CivSpend.GetValue(CapitalAssetUID), c.left);
    EXPECT_EQ(Engine->CivSpend.HasKey(CapitalAssetUID), c.left > 0);
    EXPECT_EQ(CountLogLines("_HAC_ Want to Buy"), c.bought > 0 ? 1 : 0);
    if (c.bought > 0) {
      EXPECT_EQ(CountLogLinesWith({"_HAC_ Want to Buy", std::to_string(c.bought), "Steel"}), 1);
    }
  }
}

// The first need that finds the budget spent ends the purchases, even of a merchandise that costs nothing.
TEST_F(AdvancedEconomicsTest, ASpentBudgetEndsEveryLaterPurchase) {
  Vol->InitTradeAreas();
  ArdeniaSells(EconSteel, 50);
  ArdeniaSells(EconCoal, 50);
  SetPrice(EconSteel, 30);
  SetPrice(EconCoal, 0);
  Engine->CivSpend.Add(CapitalAssetUID, 90);
  TDoubleList needs;
  needs.Add(EconSteel, 3);
  needs.Add(EconCoal, 4);
  Engine->PlacePurchases(*Vol, needs);
  EXPECT_EQ(Vol->GetTotalPurchases(EconSteel), 3);
  EXPECT_EQ(Vol->GetTotalPurchases(EconCoal), 0);

  Vol->PurchaseEntries->Clear();
  Engine->CivSpend.Clear();
  Engine->CivSpend.Add(CapitalAssetUID, 91);
  Engine->PlacePurchases(*Vol, needs);
  EXPECT_EQ(Vol->GetTotalPurchases(EconSteel), 3);
  EXPECT_EQ(Vol->GetTotalPurchases(EconCoal), 4);
  EXPECT_EQ(Engine->CivSpend.GetValue(CapitalAssetUID), 1);
}

// ---- Commerce ----

// Each trade entry, sales first and each list from its last entry, is dropped on a roll of 10 or less.
TEST_F(AdvancedEconomicsTest, TradeEntriesAreDroppedForDynamismOnTenOrLessInListOrder) {
  Vol->InitTradeAreas();
  Vol->SaleEntries->Clear();
  Vol->PurchaseEntries->Clear();
  Vol->ChangeResourceSold(EconEasternTolkia, 22, false, -1, 7);   // Grain, first sale
  Vol->ChangeResourceSold(EconEasternTolkia, 23, false, -1, 3);   // Wine, last sale
  Vol->ChangeResourceBought(EconEasternTolkia, EconSteel, true, -1, 4);
  ASSERT_EQ(Vol->SaleEntries->Count(), 2);
  ASSERT_EQ(Vol->PurchaseEntries->Count(), 1);
  // Wine rolls 11 and stays, Grain 10 and goes, the steel purchase 1 and goes.
  SetRandSeed(SeedForDraws({{100, 11}, {100, 10}, {100, 1}}));
  Engine->DropTradeEntriesForDynamism(*Vol);
  ASSERT_EQ(Vol->SaleEntries->Count(), 1);
  EXPECT_EQ(Vol->SaleEntries->Get(0)->Merchandise, 23);
  EXPECT_EQ(Vol->PurchaseEntries->Count(), 0);
  EXPECT_EQ(CountLogLinesWith({"_HAC_ Deleting for dynamism Grain in", "Amount 7"}), 1);
  EXPECT_EQ(CountLogLinesWith({"_HAC_ Deleting for dynamism Steel in", "Amount 4"}), 1);
  EXPECT_EQ(CountLogLines("Deleting for dynamism"), 2);
}

struct SaleCase {
  int32_t capitalLevel, level, percent;
};

// The sale percentages follow each merchandise's availability, pulled by the capital's; they stay within the
// 5..100 a player may set, or the intake would refuse them all.
TEST_F(AdvancedEconomicsTest, TheSalePercentagesFollowTheLevelsWithinFiveToAHundred) {
  const SaleCase cases[] = {
      {0, 6, 100},  // 20 + 85 = 105, brought back to 100
      {0, 5, 90},  {1, 0, 30}, {2, 2, 45}, {3, 3, 45}, {4, 4, 55},
      {5, 0, 5},   {6, 6, 80}, {3, 7, 15}, {4, 1, 10},
  };
  for (const SaleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.capitalLevel) + " " + std::to_string(c.level));
    Vol->ResourceLevels.Clear();
    Vol->ResourceLevels.Add(CapitalAssetUID, c.capitalLevel);
    Vol->ResourceLevels.Add(EconSteel, c.level);
    Engine->SetSalePercentages(*Vol);
    EXPECT_EQ(Vol->SalePercents.GetValue(EconSteel), c.percent);
    // Every merchandise gets one.
    EXPECT_EQ(Vol->SalePercents.Count(), GameMerchandises()->Count());
  }
}

// A major faction's commerce runs every turn inside its frame; a minor one's only when its gate opens.
TEST_F(AdvancedEconomicsTest, CommerceRunsEveryTurnForAMajorFactionAndOnItsGateForAMinorOne) {
  for (const int32_t kind : {0, 1}) {
    SCOPED_TRACE(kind);
    Vol->SetFactionKind(kind);
    int32_t runs = 0, gates = 0;
    for (int32_t turn = 0; turn < 4; ++turn) {
      ++Game.CurrentTurn;
      if (PeriodicGate(*Vol, 4, "HandleAdvancedCommerce")) ++gates;
      ForgetEconomyLogLines();
      EXPECT_TRUE(Engine->HandleAdvancedCommerce(*Vol));
      if (CountLogLines("Entering HandleAdvancedCommerce (_HAC_)") == 1) {
        ++runs;
        EXPECT_EQ(CountLogLinesWith({"_HAC_ Identify Resources Need", "Empire of Volskaya", "resources are needed",
                                     "resources in surplus."}),
                  1);
        EXPECT_EQ(CountLogLines("Ended HandleAdvancedCommerce"), 1);
      }
    }
    EXPECT_EQ(gates, 1);
    EXPECT_EQ(runs, kind == 0 ? 4 : 1);
  }
}

// ---- Structures ----

// The best candidate is built beyond the civilian allowance, from the stock; the next one must fit in it.
TEST_F(AdvancedEconomicsTest, TheFirstCandidateMayExceedTheAllowanceButTheNextMustFit) {
  MakeProductionSite(EconFarm);
  MakeProductionSite(EconMine);
  Vol->ChangeStrucPool(EconFarm, 5);
  Vol->ChangeStrucPool(EconMine, 5);
  Vol->SetResource(EconSteel, 100);
  Vol->CalcResourcesLevels(false, false, false);
  OpenGate("HandleAdvancedStructures");
  TDoubleList ranked;
  Vol->IdentifyProductionStrucsBuild(6, ranked, true, false, nullptr);
  ASSERT_EQ(ranked.Count(), 2);
  ASSERT_EQ(ranked.Keys().Get(0), EconMine);  // coal and minerals are worth more than money
  TAssetsRec farmCost;
  Vol->GetStructureCost(EconFarm, -1, farmCost, true);
  ASSERT_GT(farmCost.Money, 0);

  struct Case {
    int32_t money;  // the civilian allowance of money
    int32_t farms;
  };
  for (const Case& c : {Case{0, 0}, Case{farmCost.Money - 1, 0}, Case{farmCost.Money, 1}, Case{1000, 1}}) {
    SCOPED_TRACE(c.money);
    Vol->StrucPool.Clear();
    Vol->ChangeStrucPool(EconFarm, 5);
    Vol->ChangeStrucPool(EconMine, 5);
    const int32_t mines = CountStructures(EconMine), farms = CountStructures(EconFarm);
    const int32_t money = Vol->GetMoney();
    Engine->CivSpend.Clear();
    if (c.money > 0) Engine->CivSpend.Add(MoneyAssetUID, c.money);
    ForgetEconomyLogLines();
    ASSERT_TRUE(Engine->HandleAdvancedStructures(*Vol));
    EXPECT_EQ(CountStructures(EconMine), mines + 1);
    EXPECT_EQ(CountStructures(EconFarm), farms + c.farms);
    EXPECT_EQ(CountLogLinesWith({"_HAS_", "Empire of Volskaya", "has initiated construction of a", "Mine", "in region"}),
              1);
    EXPECT_EQ(CountLogLinesWith({"_HAS_", "has initiated construction of a", "Farm"}), c.farms);
    EXPECT_LT(Vol->GetMoney(), money);
    // The allowance pays only what it covers.
    if (c.farms == 1) {
      EXPECT_EQ(Engine->CivSpend.GetValue(MoneyAssetUID), std::max(0, c.money - farmCost.Money));
    }
  }
}

// A construction is a new structure, not started, in one of the three best regions for it.
TEST_F(AdvancedEconomicsTest, AConstructionStartsInOneOfTheThreeBestRegions) {
  MakeProductionSite(EconFarm);
  Vol->ChangeStrucPool(EconFarm, 5);
  Vol->CalcResourcesLevels(false, false, false);
  OpenGate("HandleAdvancedStructures");
  TDoubleList sites;
  Vol->RankStrucRegions(EconFarm, sites);
  ASSERT_GE(sites.Count(), 3);
  for (int32_t roll = 1; roll <= 3; ++roll) {
    SCOPED_TRACE(roll);
    Vol->StrucPool.Clear();
    Vol->ChangeStrucPool(EconFarm, 5);
    Vol->RankStrucRegions(EconFarm, sites);
    const int32_t wanted = sites.Keys().Get(roll - 1);
    TRegion* record = Vol->Regions->Fetch(wanted, true);
    const int32_t before = record->Structures.Count();
    SetRandSeed(SeedForDraws({{std::min(3, sites.Count()), roll}}));
    ASSERT_TRUE(Engine->HandleAdvancedStructures(*Vol));
    ASSERT_EQ(record->Structures.Count(), before + 1);
    const TStructure* started = record->Structures.Get(before);
    EXPECT_EQ(started->DefUID, EconFarm);
    EXPECT_FALSE(started->IsCompleted());
    EXPECT_EQ(CountLogLinesWith({"_HAS_", "Farm", "in region", std::to_string(wanted)}), 1);
    ForgetEconomyLogLines();
  }
}

// The demo's lumber camps, chartered by Volskaya's event, are what its ministers start when the gate opens.
TEST_F(AdvancedEconomicsTest, TheDemosCharteredLumberCampIsStartedInAVolskayanForest) {
  constexpr int32_t lumberCamp = 7;
  const TStrucDef* def = StrucDefs->Get(lumberCamp);
  ASSERT_NE(def, nullptr);
  ASSERT_EQ(def->Name, "Lumber Camp");
  ASSERT_EQ(def->SubKind, 1);
  Vol->ChangeStrucPool(lumberCamp, 2);  // the charter of the demo's events
  ASSERT_TRUE(Engine->InitializeAdvancedEconomics(*Vol));
  OpenGate("HandleAdvancedStructures");
  ForgetEconomyLogLines();
  ASSERT_TRUE(Engine->HandleAdvancedStructures(*Vol));
  EXPECT_EQ(CountStructures(lumberCamp), 1);
  EXPECT_EQ(CountLogLinesWith({"_HAS_", "Empire of Volskaya", "has initiated construction of a", "Lumber Camp"}), 1);
}

// ---- The orders ----

// What the steps decide reaches the game only through the faction's orders block, read back and settled by the
// intake as a player's: a construction paid there, a purchase entry, the sale percentages and the tax rates.
TEST_F(AdvancedEconomicsTest, TheStepsOrdersReachTheGameThroughTheIntake) {
  MakeProductionSite(EconFarm);
  Vol->ChangeStrucPool(EconFarm, 5);
  Vol->InitTradeAreas();
  ArdeniaSells(EconSteel, 50);
  SetPrice(EconSteel, 30);
  OpenGate("HandleAdvancedStructures");
  const int32_t money = Vol->GetMoney();
  Engine->CivSpend.Add(CapitalAssetUID, 100);
  Engine->CivSpend.Add(MoneyAssetUID, 1000);
  TDoubleList needs;
  needs.Add(EconSteel, 5);
  Engine->PlacePurchases(*Vol, needs);
  Vol->CalcResourcesLevels(false, false, false);
  Engine->SetSalePercentages(*Vol);
  ASSERT_TRUE(Engine->HandleAdvancedFinances(*Vol));
  ASSERT_TRUE(Engine->HandleAdvancedStructures(*Vol));
  ASSERT_EQ(CountLogLinesWith({"_HAS_", "has initiated construction of a", "Farm"}), 1);
  const std::string taxes = Vol->Taxes.Serialize();
  const std::string sales = Vol->SalePercents.Serialize();
  ASSERT_EQ(Vol->GetTotalPurchases(EconSteel), 3);
  const int32_t farms = CountStructures(EconFarm);

  const TextLines block = OrdersBlock(*Vol, true);

  // The game as it was before the computer opponent decided.
  for (int32_t r = 0; r < Vol->Regions->Count(); ++r) {
    TRegion* record = Vol->Regions->Get(r);
    for (int32_t i = record->Structures.Count() - 1; i >= 0; --i)
      if (record->Structures.Get(i)->DefUID == EconFarm && !record->Structures.Get(i)->IsCompleted())
        record->RemoveStruc(record->Structures.Get(i));
  }
  ASSERT_EQ(CountStructures(EconFarm), farms - 1);
  Vol->SetResource(MoneyAssetUID, money);
  Vol->PurchaseEntries->Clear();
  Vol->Taxes.Clear();
  Vol->SalePercents.Clear();

  ASSERT_NO_FATAL_FAILURE(SettleOrders(*Vol, block));
  EXPECT_EQ(CountStructures(EconFarm), farms);
  EXPECT_LT(Vol->GetMoney(), money);
  EXPECT_EQ(Vol->GetTotalPurchases(EconSteel), 3);
  EXPECT_EQ(Vol->SalePercents.Serialize(), sales);
  EXPECT_EQ(Vol->Taxes.Serialize(), taxes);
}

}  // namespace
}  // namespace tolk::testing
