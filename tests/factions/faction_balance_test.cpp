// A faction's overall balance, its affordability tests, its resource levels, the computer's tax setting and the internal market penalty.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/assets.h"
#include "core/dates.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "definitions/merchandise.h"
#include "economy_fixture.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/trade_entries.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// Checks how a nation's income, expenses and net are worked out, and what follows from its means:
// affordability, resource levels and tax rates. A test puts fixed answers into EconomyLinks, sets
// stocks, taxes or rules on Ard and calls GetOverallBalance, then compares the three lists with
// the numbered figures and detail lists left in BalanceDetails. Vol is there because the market
// penalty averages over other nations of kind 0. The level and tax tests read their results from
// Ard after CalcResourcesLevels or AlterTaxes instead.
class FactionBalanceTest : public EconomyTest {
 protected:
  FactionBalanceTest() {
    Vol = AddFaction(1);  // a second nation of kind 0 for the market penalty
    rulEconomyMode = 2;
    RuleLinks.FactionTaxBase = [](const TFaction&, int32_t) { return 30; };
  }

  TMerchandise& Merc(int32_t uid) { return *Merchandises.Get(uid); }

  // The market values of the population's purchases, national and colonial, by product kind.
  void Markets(std::vector<int32_t> national, std::vector<int32_t> colonial) {
    // The vectors are captured by value because the links are called long after Markets has
    // returned. Each needs an entry for kinds 0, 1 and 2, since the index isn't checked.
    EconomyLinks.NationalPurchasesValue = [national](TFaction&, int32_t kind) { return national[static_cast<size_t>(kind)]; };
    EconomyLinks.ColonialPurchasesValue = [colonial](TFaction&, int32_t kind) { return colonial[static_cast<size_t>(kind)]; };
  }

  // Figures are numbered from 1 in the tests but stored from 0, so Figure(12) reads index 11; n
  // must be at least 1.
  int32_t Figure(int32_t n) const { return Ard->BalanceDetails.Figures[static_cast<size_t>(n - 1)]; }

  TFaction* Vol = nullptr;
  // Reused from one balance call to the next within a test, which works because a call replaces
  // their contents instead of adding to them.
  TDoubleList expenses, income, net;
};

// ---- Market gains ----

TEST_F(FactionBalanceTest, MarketTaxesComeFromTheMarketValuesBeforeTheirDeductions) {
  // Q = 1000 with 200 of luxuries; the penalty is 100 (Volskaya) + 5 - 5 (tariff) - 50 = 50.
  Markets({500, 300, 200}, {0, 0, 0});
  // The yields use the full values: corporate 20 percent of 1000 is 200, tariff 10 percent of 1000
  // is 100 and half of it is lost to the penalty of 50, excise 30 percent of the 200 luxuries is
  // 60. Together they make the 310 money. The excise deduction differs from its yield: it takes 48
  // from the 160 left after corporate tax.
  SetFacModCell(*Ard, 162, TFaction::FacModSlots - 2, 5);
  Ard->SetCorporateTax(20);
  Ard->SetTariffTax(10);
  Ard->SetExciseTax(30);
  ASSERT_EQ(Ard->GetInternalMarketPenalty(), 50);
  Ard->GetOverallBalance(expenses, income, false, false, false, true, false, net);
  EXPECT_EQ(Figure(12), 200) << "corporate yield";
  EXPECT_EQ(Figure(14), 50) << "tariff yield";
  EXPECT_EQ(Figure(13), 60) << "excise yield";
  EXPECT_EQ(Figure(1), 400);
  EXPECT_EQ(Figure(2), 240);
  EXPECT_EQ(Figure(3), 112) << "luxuries lose corporate, then excise: 200, 160, 112";
  EXPECT_EQ(Figure(4), 752);
  EXPECT_EQ(Figure(8), 0);
  EXPECT_EQ(Figure(9), 752);
  EXPECT_EQ(income.GetValue(Capital), 752);
  EXPECT_EQ(income.GetValue(Money), 310);
  EXPECT_EQ(net.GetValue(Money), 310);
}

// The amounts are picked to land on halves: 2.5 goes down to 2, 1.5 up to 2 and 22.5 down to 22.
// Rounding halves upwards would give 22 instead of 23 for both Figure(5) and Figure(7), so this
// test tells the two ways apart.
TEST_F(FactionBalanceTest, ColonialLuxuriesPayExciseAndEveryValueRoundsToEven) {
  Markets({0, 0, 0}, {25, 15, 50});
  Ard->SetCorporateTax(10);
  Ard->SetTariffTax(0);
  Ard->SetExciseTax(50);
  Ard->GetOverallBalance(expenses, income, false, false, false, true, false, net);
  EXPECT_EQ(Figure(12), 9) << "10 percent of 90";
  EXPECT_EQ(Figure(13), 25) << "half of 50";
  EXPECT_EQ(Figure(5), 23) << "25 - round(2.5) = 25 - 2";
  EXPECT_EQ(Figure(6), 13) << "15 - round(1.5) = 15 - 2";
  EXPECT_EQ(Figure(7), 23) << "50 - 5 = 45, then 45 - round(22.5) = 45 - 22";
}

TEST_F(FactionBalanceTest, TheInternalMarketPenaltyIsClampedAndAveragesOtherNations) {
  struct Case {
    // Vol's trade modifier shifts the average of 100, while half of Ard's own is taken off: 100 -
    // 40 / 2 - 50 = 30. With Vol at -100 the sum would be -50, which is held at 0.
    const char* name;
    int32_t volTrade, ownTrade, row162, tariff, maxPen, penalty;
  } cases[] = {
      {"neutral: 100 - 50", 0, 0, 0, 0, 50, 50},
      {"the cap", 0, 0, 20, 0, 60, 60},
      {"one beyond the cap", 0, 0, 21, 0, 70, 70},
      {"own trade modifier halves", 0, 40, 0, 0, 50, 30},
      {"a tariff of 20 takes 10", 0, 0, 0, 20, 50, 40},
      {"never below 0", -100, 0, 0, 0, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFacModCell(*Vol, 80, TFaction::FacModSlots - 2, c.volTrade);
    SetFacModCell(*Ard, 80, TFaction::FacModSlots - 2, c.ownTrade);
    SetFacModCell(*Ard, 162, TFaction::FacModSlots - 2, c.row162);
    Ard->Taxes.SetValue(3, c.tariff, false, false);  // the tariff, even at 0
    comInternalMarketMaxPen = c.maxPen;
    // The expected value is cut at maxPen here, so both rows with a maximum of 60 expect 60,
    // whatever their penalty column says above that.
    EXPECT_EQ(Ard->GetInternalMarketPenalty(), std::min(c.penalty, c.maxPen));
  }
  comInternalMarketMaxPen = 50;
  Vol->SetFactionKind(2);
  Ard->Taxes.SetValue(3, 0, false, false);
  // The last row left Vol's modifier at -100, which gives a penalty of 0 by itself. Back at 0, a
  // counted Vol would give 50, so the 0 below can only come from its new kind.
  SetFacModCell(*Vol, 80, TFaction::FacModSlots - 2, 0);
  SetFacModCell(*Ard, 80, TFaction::FacModSlots - 2, 0);
  SetFacModCell(*Ard, 162, TFaction::FacModSlots - 2, 0);
  EXPECT_EQ(Ard->GetInternalMarketPenalty(), 0) << "no other nation of kind 0: the average is 0";
}

TEST_F(FactionBalanceTest, CensusIncomeAndMaritimeYieldsComeOnlyOnTaxTurns) {
  Markets({0, 0, 0}, {0, 0, 0});
  EconomyLinks.PopTaxYields = [](TFaction&, int32_t& census, int32_t& incomeYield) {
    census = 7;
    incomeYield = 11;
  };
  EconomyLinks.MaritimeTaxYield = [](TFaction&) { return 13; };
  TurnsPerYear = 12;  // without a game the turn is 0, its index in the year 1
  for (const int32_t frequency : {1, 2}) {
    SCOPED_TRACE(frequency);
    popTaxesContFrequency = frequency;
    Ard->GetOverallBalance(expenses, income, false, false, false, true, false, net);
    // Index 1 is a tax turn at frequency 1 but not at frequency 2. On a tax turn the three yields
    // add up to 7 + 11 + 13 = 31 money; otherwise nothing comes in, as the markets are empty.
    const bool taxTurn = frequency == 1;
    EXPECT_EQ(Figure(10), taxTurn ? 7 : 0);
    EXPECT_EQ(Figure(11), taxTurn ? 11 : 0);
    EXPECT_EQ(Figure(15), taxTurn ? 13 : 0);
    EXPECT_EQ(income.GetValue(Money), taxTurn ? 31 : 0);
  }
}

// ---- The other causes ----

TEST_F(FactionBalanceTest, UpkeepConversionWastageInvestmentAndOrdersFillTheirListsAndFigures) {
  Markets({0, 0, 0}, {0, 0, 0});
  // The four amounts are money, goods, conscripts and officers, in that order. They differ so that
  // a swapped pair would show in the lists or figures.
  EconomyLinks.UnitsUpkeep = [](TFaction&) { return economy_links::TUnitsUpkeep{5, 6, 7, 8}; };
  EconomyLinks.ColonialMoneyCost = [](TFaction&) { return 9; };
  EconomyLinks.AllPowerUsage = [](TFaction&) { return 4; };
  // The link is asked by kind of order, and answering for only two kinds shows that each cost
  // reaches its own detail list: steel under UnitBuilds, money under ResearchCosts.
  EconomyLinks.OrderedCosts = [](TFaction&, economy_links::OrderedCost kind, TDoubleList& out) {
    if (kind == economy_links::OrderedCost::UnitBuilds) out.SetValue(Steel, 12, true, false);
    if (kind == economy_links::OrderedCost::Research) out.SetValue(Money, 3, true, false);
  };
  Merc(Grain).AIStockpileCoeff = 50;
  Ard->SetResource(Grain, 200);  // wastes 10
  Ard->SetCapitalAsset(1500);    // invests 75
  Ard->SetResource(Steel, 20);
  Ard->SetResource(Money, 100);
  Ard->GetOverallBalance(expenses, income, false, false, true, true, false, net);
  EXPECT_EQ(expenses.GetValue(Money), 5 + 9 + 3);
  EXPECT_EQ(expenses.GetValue(Goods), 6);
  EXPECT_EQ(expenses.GetValue(Conscripts), 7);
  EXPECT_EQ(expenses.GetValue(Officers), 8);
  EXPECT_EQ(expenses.GetValue(Grain), 10);
  EXPECT_EQ(expenses.GetValue(Capital), 75);
  EXPECT_EQ(expenses.GetValue(Coal), 4) << "power paid in coal";
  EXPECT_EQ(expenses.GetValue(Steel), 12);
  // The 20 steel in stock would have turned this into 8.
  EXPECT_EQ(net.GetValue(Steel), -12) << "without the stock";
  // Costs are positive in the expenses list but negative in the figures and in the detail lists
  // checked below.
  EXPECT_EQ(Figure(23), -5);
  EXPECT_EQ(Figure(24), -6);
  EXPECT_EQ(Figure(21), -7);
  EXPECT_EQ(Figure(22), -8);
  EXPECT_EQ(Figure(17), -9);
  EXPECT_EQ(Figure(20), -75);
  EXPECT_EQ(Figure(18), -4);
  EXPECT_EQ(Ard->BalanceDetails.Lists[TBalanceDetails::Wastage].GetValue(Grain), -10);
  EXPECT_EQ(Ard->BalanceDetails.Lists[TBalanceDetails::UnitBuilds].GetValue(Steel), -12);
  EXPECT_EQ(Ard->BalanceDetails.Lists[TBalanceDetails::ResearchCosts].GetValue(Money), -3);

  // The same usage of 4 now moves from coal to oil. Coal reading 0 also proves that the second
  // call started from empty lists.
  rulPowerUsageIsCoal = false;
  Ard->GetOverallBalance(expenses, income, false, false, true, true, false, net);
  EXPECT_EQ(expenses.GetValue(Oil), 4);
  EXPECT_EQ(expenses.GetValue(Coal), 0);
  EXPECT_EQ(Figure(19), -4);
}

TEST_F(FactionBalanceTest, TradeEntriesCountAtTheMinistrysSharesWithTheirPrices) {
  Markets({0, 0, 0}, {0, 0, 0});
  // The prices of the game's economy module: the definitions' own.
  TEcoModule module(nullptr, "\\no-such-folder\\TradeAreas.ini");
  SetGameEcoModule(&module);
  // Takes the module out of the global pointer when the test ends, even through a failed
  // assertion. It must be declared after module, since locals are destroyed in reverse order and
  // the pointer would otherwise outlive what it points to.
  struct Unset {
    ~Unset() { SetGameEcoModule(nullptr); }
  } unset;
  Merc(Grain).Price = 7;
  Merc(Steel).Price = 7;
  const auto entry = [this](int32_t merchandise, int32_t quantity) {
    auto e = std::make_unique<TEcoResourceInfos>();
    e->Merchandise = merchandise;
    e->Quantity = quantity;
    e->AreaUID = 0;
    e->OwnerUID = Ard->UID;
    return e;
  };
  Ard->PurchaseEntries->Add(entry(Grain, 10));
  Ard->SaleEntries->Add(entry(Steel, 4));
  struct Case {
    // At a price of 7, 10 grain cost 70 capital and 4 steel earn 28. At 50 percent, 5 grain cost
    // 35 and 2 steel earn 14. The last row has a sale share of 0, so the steel stays and only the
    // purchase counts.
    int32_t salePercent, purchasePercent, grain, steel, capitalPaid, capitalEarned;
  } cases[] = {{100, 100, 10, 4, 70, 28}, {50, 50, 5, 2, 35, 14}, {0, 100, 10, 0, 70, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.salePercent << " " << c.purchasePercent);
    EconomyLinks.TradeBalancePercents = [c](int32_t& sale, int32_t& purchase) {
      sale = c.salePercent;
      purchase = c.purchasePercent;
    };
    Ard->GetOverallBalance(expenses, income, false, false, false, true, false, net);
    EXPECT_FALSE(net.HasKey(Grain)) << "without the trade flag";
    Ard->GetOverallBalance(expenses, income, true, false, false, true, false, net);
    EXPECT_EQ(income.GetValue(Grain), c.grain);
    // Goods and payment go opposite ways: bought grain is income paid for with capital, sold steel
    // is an expense that earns capital. In the first row net capital is 28 - 70 = -42.
    EXPECT_EQ(expenses.GetValue(Steel), c.steel);
    EXPECT_EQ(net.GetValue(Grain), c.grain);
    EXPECT_EQ(net.GetValue(Steel), -c.steel);
    EXPECT_EQ(net.GetValue(Capital), c.capitalEarned - c.capitalPaid);
    EXPECT_EQ(Ard->BalanceDetails.Lists[TBalanceDetails::Purchases].GetValue(Capital), -c.capitalPaid);
    // The Sales list holds the sold steel as a positive amount, although it lowers net.
    EXPECT_EQ(Ard->BalanceDetails.Lists[TBalanceDetails::Sales].GetValue(Steel), c.steel);
  }
}

TEST_F(FactionBalanceTest, TribesGetNothingAndABalanceOfNoKindIsReported) {
  Markets({100, 0, 0}, {0, 0, 0});
  Ard->SetCorporateTax(10);
  Ard->SetFactionKind(3);
  // A leftover entry, to prove that the lists are emptied for kind 3 and not just left unfilled.
  net.Add(Money, 5);
  Ard->GetOverallBalance(expenses, income, false, false, true, true, true, net);
  EXPECT_EQ(expenses.Count() + income.Count() + net.Count(), 0);
  Ard->SetFactionKind(0);
  ResetLogger();
  // Stock alone is not enough: with every cause switched off the call logs the error and leaves
  // net empty, despite these 40 money.
  Ard->SetResource(Money, 40);
  Ard->GetOverallBalance(expenses, income, false, false, false, false, true, net);
  EXPECT_EQ(CountLogLinesWith({"TFaction.Get OverallBalance", "At least one type of costs must be used."}), 1);
  EXPECT_EQ(net.Count(), 0);
}

TEST_F(FactionBalanceTest, TheStoredBalanceDecidesWhatIsStillAffordable) {
  Ard->SetResource(Money, 100);
  Ard->SetResource(Steel, 30);
  int32_t ordered = 80;
  // Captures ordered by reference so that the test can raise the cost later without setting the
  // link again.
  EconomyLinks.OrderedCosts = [&ordered](TFaction&, economy_links::OrderedCost kind, TDoubleList& out) {
    if (kind == economy_links::OrderedCost::UnitBuilds) out.SetValue(Money, ordered, true, false);
  };
  Ard->UpdateOverallBalance();
  EXPECT_EQ(Ard->GetOverallBalanceValue(Money), 20);
  EXPECT_EQ(Ard->GetOverallBalanceValue(Steel), 30);
  TAssetsRec cost{};
  // Exactly the 100 - 80 = 20 left over, so a cost equal to the balance is still affordable and 21
  // is the first that isn't.
  cost.Money = 20;
  EXPECT_TRUE(Ard->CanAffordByBalance(cost));
  cost.Money = 21;
  EXPECT_FALSE(Ard->CanAffordByBalance(cost));
  TAssetsRec prestige{};
  prestige.VictoryPoints = 1000;
  prestige.Inflation = 50;
  EXPECT_TRUE(Ard->CanAffordByBalance(prestige)) << "victory points and inflation never block";
  EXPECT_TRUE(Ard->BalanceCovers(Steel, 0));
  EXPECT_FALSE(Ard->BalanceCovers(Coal, 1));
  ordered = 120;
  // The balance is stored, so the higher order cost counts only after this update: 100 - 120 =
  // -20, which is kept negative and not raised to 0.
  Ard->UpdateOverallBalance();
  EXPECT_EQ(Ard->GetOverallBalanceValue(Money), -20);
  cost.Money = 1;
  EXPECT_FALSE(Ard->CanAffordByBalance(cost));
  TAssetsRec record{};
  Ard->GetOverallBalanceRec(record);
  EXPECT_EQ(record.Steel, 30);
}

// ---- Resource levels ----

TEST_F(FactionBalanceTest, LevelsOfUnspentMerchandisesFollowTheirContentment) {
  // The rows sit on both sides of each step: 0 gives level 4, 1 to 3 give 3, 4 to 6 give 2, and
  // from 7 on it is 1.
  struct Case {
    int32_t contentment, level;
  } cases[] = {{0, 4}, {1, 3}, {3, 3}, {4, 2}, {6, 2}, {7, 1}, {12, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contentment);
    Merc(Grain).Contentment = c.contentment;
    Ard->CalcResourcesLevels(true, false, false);
    EXPECT_EQ(Ard->GetResourceLevel(Grain), c.level);
  }
}

TEST_F(FactionBalanceTest, LevelsFollowStockPlusBalanceAndMoveWithALargeBalance) {
  // Coal pays the power usage; its target is 100 at base 100.
  Merc(Coal).AIStockpileCoeff = 100;
  // What remains after usage, against the target, gives the level, and usage that a third of the
  // stock doesn't exceed costs one more step. With a stock of 100 the third is 33: usage 32 stays
  // below it and keeps level 2, usage 33 doesn't and falls to 1.
  struct Case {
    const char* name;
    int32_t stock, usage, level;
  } cases[] = {
      {"90 of 100, a third of the stock covers 10", 100, 10, 3},
      {"30 of 100 is level 1", 40, 10, 1},
      {"31 of 100 is level 2", 41, 10, 2},
      {"a third of the stock just covers 32: stays", 100, 32, 2},
      {"33 is not exceeded: one step down", 100, 33, 1},
      {"never below 1", 20, 10, 1},
      {"nothing left: level 1", 10, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ard->SetResource(Coal, c.stock);
    EconomyLinks.AllPowerUsage = [usage = c.usage](TFaction&) { return usage; };
    // Drops the usage remembered from the previous row, so that the new link is asked.
    Ard->PowerUsageCache = 0;
    Ard->CalcResourcesLevels(true, false, false);
    EXPECT_EQ(Ard->GetResourceLevel(Coal), c.level);
  }
  // The maintain target is read without the stockpile flag.
  Merc(Coal).AIMaintainCoeff = 50;
  // A coefficient of 50 halves the target to 50, so the same 90 that gave level 3 against 100 now
  // gives 4.
  Ard->SetResource(Coal, 100);
  EconomyLinks.AllPowerUsage = [](TFaction&) { return 10; };
  Ard->PowerUsageCache = 0;
  Ard->CalcResourcesLevels(false, true, false);
  EXPECT_EQ(Ard->GetResourceLevel(Coal), 4) << "90 of 50 is 1.8";
}

TEST_F(FactionBalanceTest, MilitaryAssetsDropALevelAtWar) {
  Merc(Coal).AIStockpileCoeff = 100;
  Merc(Coal).Attributes = "*CoalAsset*|ASSET";
  Ard->SetResource(Coal, 300);
  EconomyLinks.AllPowerUsage = [](TFaction&) { return 10; };
  // 39 and 40 lie on either side of the military usage from which war matters.
  for (const int32_t usage : {39, 40}) {
    SCOPED_TRACE(usage);
    Merc(Coal).MilitaryUsage = usage;
    rulDiplomacyMode = 1;  // at peace
    Ard->CalcResourcesLevels(true, false, false);
    const int32_t atPeace = Ard->GetResourceLevel(Coal);
    EXPECT_EQ(atPeace, 5) << "290 of 100";
    rulDiplomacyMode = 0;  // everybody at war
    // Must be read after the switch to war, because the threat depends on the diplomacy mode. War
    // costs one level and a threat one more, so 5 becomes 4 or 3.
    const int32_t threats = 1 + (Ard->IsNationThreatened() ? 1 : 0);
    Ard->CalcResourcesLevels(true, false, false);
    EXPECT_EQ(Ard->GetResourceLevel(Coal), usage >= 40 ? atPeace - threats : atPeace);
  }
}

// ---- Taxes ----

TEST_F(FactionBalanceTest, TaxLevelsFollowWarContentmentAndMoney) {
  rulDiplomacyMode = 1;  // at peace, unthreatened
  struct Case {
    const char* name;
    int32_t contentment, moneyLevel, crisis;
    int32_t corporate, excise, tariff, census, income, maritime;
  } cases[] = {
      // Levels start at 1; a base of 30 gives round(30 x level x 33 / 100): 10, 20, 30 (29.7).
      {"average", 50, 3, 0, 10, 10, 10, 10, 10, 10},
      {"content: 70", 70, 3, 0, 20, 20, 20, 20, 20, 10},
      {"69 is not", 69, 3, 0, 10, 10, 10, 10, 10, 10},
      {"unhappy: 25", 25, 3, 0, 0, 0, 0, 0, 0, 10},
      {"26 to 40 lower corporate and census", 40, 3, 0, 0, 10, 10, 0, 10, 10},
      {"41 is average", 41, 3, 0, 10, 10, 10, 10, 10, 10},
      {"no money", 50, 1, 0, 30, 30, 30, 20, 30, 30},
      {"little money", 50, 2, 0, 20, 20, 20, 20, 20, 20},
      {"plenty of money", 50, 5, 0, 10, 10, 10, 0, 0, 10},
      {"level 4 is not plenty", 50, 4, 0, 10, 10, 10, 10, 10, 10},
      {"an economic crisis fixes the tariff", 50, 3, 1, 10, 10, 30, 10, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EconomyLinks.AverageContentment = [v = c.contentment](TFaction&) { return v; };
    // The money level is put in by hand, without CalcResourcesLevels, so a row depends on no stock
    // or balance. Clearing first removes the previous row's entry.
    Ard->ResourceLevels.Clear();
    Ard->ResourceLevels.Add(Money, c.moneyLevel);
    Ard->EconomicCrisis = c.crisis;
    Ard->AlterTaxes(true);
    EXPECT_EQ(Ard->GetCorporateTax(), c.corporate);
    EXPECT_EQ(Ard->GetExciseTax(), c.excise);
    EXPECT_EQ(Ard->GetTariffTax(), c.tariff);
    EXPECT_EQ(Ard->GetCensusTax(), c.census);
    EXPECT_EQ(Ard->Taxes.GetValue(4), c.income);
    EXPECT_EQ(Ard->GetMaritimeTax(), c.maritime);
  }
  // At war with contentment 80 and no money: clamped at 3 except census.
  rulDiplomacyMode = 0;
  // Start level 1, one for contentment and two for lack of money already make 4, which would give
  // round(39.6) = 40. The expected 30 shows the clamp at 3.
  EconomyLinks.AverageContentment = [](TFaction&) { return 80; };
  Ard->ResourceLevels.Clear();
  Ard->ResourceLevels.Add(Money, 1);
  Ard->EconomicCrisis = 0;
  Ard->AlterTaxes(false);
  EXPECT_EQ(Ard->GetCorporateTax(), 30);
  EXPECT_EQ(Ard->GetExciseTax(), 30);
  EXPECT_EQ(Ard->GetMaritimeTax(), 30);
}

}  // namespace
}  // namespace tolk::testing
