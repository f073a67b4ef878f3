// Tests of the population's market and tax steps of the turn on the demo game: the national market's sales, taxes and history, the stock restraint, the foreign-investment tax, the turns taxes are levied on and the contentment marks they cross, transport fees and the maritime tax.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "core/keyed_lists.h"
#include "core/random.h"
#include "core/rounding.h"
#include "core/text_builders.h"
#include "diplomacy/game_events.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "factions/trade_entries.h"
#include "game/game_sim.h"
#include "hosted_demo_fixture.h"
#include "hosting/host.h"
#include "hosting/population_fixture.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::HostedDemoGameTest;

// These UIDs index resources, merchandise prices and StartStock alike. In these tests grain meets
// the foods demand, while wine is a luxury that can also cover part of the foods demand.
constexpr int32_t GrainUID = 22;
constexpr int32_t WineUID = 23;
// Row indexes into PopNeedsGoodsMatrix and PopContentTaxMatrix, not numbers of people.
constexpr int32_t Peasants = 1, Aristocrats = 5;
// Last index of PopNeedsGoodsMatrix for national regions; the colonial test fills index 1 instead,
// for a colony of status 1.
constexpr int32_t NationalColumn = 5;

// Counts the events with exactly this title. A regionUID of -2 accepts events of any region, which
// leaves -1 free to be asked for as a value of its own.
int32_t CountText(const TFaction& faction, const std::string& title, int32_t regionUID = -2) {
  int32_t count = 0;
  for (int32_t i = 0; i < faction.Events->Count(); ++i) {
    const TGameEvent* event = faction.Events->GetEvent(i);
    if (event->Title == title && (regionUID == -2 || event->RegionUID == regionUID)) ++count;
  }
  return count;
}

// Returns the first match in list order, or null. A negative kind and an empty title each match
// everything, so a caller can search by either one alone. The event belongs to the faction's list,
// so don't keep the pointer past FreeGameSim.
const TGameEvent* FindEvent(const TFaction& faction, int32_t kind, const std::string& title = {}) {
  for (int32_t i = 0; i < faction.Events->Count(); ++i) {
    const TGameEvent* event = faction.Events->GetEvent(i);
    if ((kind < 0 || event->EventType == kind) && (title.empty() || event->Title == title)) return event;
  }
  return nullptr;
}

class PopulationMarketStepsTest : public HostedDemoGameTest {
 protected:
  // The matrices are globals shared by all tests. Starting from zero means that only the cells a
  // test fills create demand or cost contentment.
  PopulationMarketStepsTest() {
    PopNeedsGoodsMatrix = {};
    PopContentTaxMatrix = {};
  }
  // Also runs when an ASSERT has left a test before its own FreeGameSim, so the simulation does
  // not outlive the test. After tests that free it on each pass this is one more call.
  ~PopulationMarketStepsTest() override {
    FreeGameSim();
    PopNeedsGoodsMatrix = {};
    PopContentTaxMatrix = {};
  }

  // The demo game loaded under the advanced economic, commercial and social
  // rules, Ardenia's people gathered in its capital region alone: the other
  // regions are emptied so that only the capital's figures count.
  TFaction& Load() {
    // The modes are set again on every Load, so a test that lowers one of them in a loop starts
    // its next pass with all three back at 2.
    rulEconomyMode = 2;
    rulCommerceMode = 2;
    rulSocialMode = 2;
    TGameSim& sim = CreateGameSim();
    CopyDemoGame();
    // EXPECT is used rather than ASSERT throughout this method because a failing ASSERT returns
    // without a value, which a function returning a reference cannot do.
    EXPECT_TRUE(sim.OnLoadGame_FilePicked(Saved(testing::DemoTurnFile)));
    Sim = &sim;
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    EXPECT_NE(ardenia, nullptr);
    // Empties the regions of every faction, not just Ardenia's. Tests then add people only where
    // they want demand, and the expected amounts stay exact.
    for (int32_t r = 0; r < sim.RegionCmns->Count(); ++r) {
      TRegionCmn* common = sim.RegionCmns->Get(r);
      if (!common) continue;
      common->Serviles = common->Peasants = common->Workers = common->MiddleClass = common->UpperClass =
          common->Aristocrats = 0;
    }
    const TIntList& national = ardenia->GetNationalRegions();
    EXPECT_GT(national.Count(), 0);
    Capital = -1;
    // A national region may be held by another faction, so the first one Ardenia really owns is
    // taken. Capital stays -1 if there is none.
    for (const int32_t uid : national)
      if (sim.RegionCmns->Get(uid)->Owner == ardenia) {
        Capital = uid;
        break;
      }
    EXPECT_GE(Capital, 0);
    // Loading may leave events in the lists; clearing them for all factions lets the tests count
    // only what the step under test reports.
    for (int32_t i = 0; i < sim.Factions->Count(); ++i) sim.Factions->GetFaction(i)->Events->Clear();
    return *ardenia;
  }

  // Each call overwrites the same slot of the row, so a test can try one value after another in a
  // loop.
  static void SetFacMod(TFaction& faction, int32_t row, int32_t value) { testing::SetNoScopeModifier(faction, row, value); }

  // Usable only after Load, which sets both Sim and Capital.
  TRegionCmn& CapitalCommon() { return *Sim->RegionCmns->Get(Capital); }

  // Not owned. It is stale from FreeGameSim until the next Load, as nothing resets it.
  TGameSim* Sim = nullptr;
  int32_t Capital = -1;
};

// ---- The national market ----

TEST_F(PopulationMarketStepsTest, TheNationalMarketSellsFromTheStockTaxesTheSalesAndRecordsThem) {
  TFaction& ardenia = Load();
  // 30 foods and 10 luxuries of demand, none of it bought abroad.
  PopNeedsGoodsMatrix[Peasants][0][NationalColumn] = 1000;
  // The second index is the kind of goods, 0 for foods and 2 for luxuries. Demand is people times
  // the cell over a million: 30000 * 1000 gives 30 foods, 10000 * 1000 gives 10 luxuries.
  PopNeedsGoodsMatrix[Aristocrats][2][NationalColumn] = 1000;
  CapitalCommon().Peasants = 30000;
  CapitalCommon().Aristocrats = 10000;
  // With tariff and excise at zero, the corporate tax is the only one that can reach the faction's
  // money.
  ardenia.SetTariffTax(0);
  ardenia.SetExciseTax(0);
  ardenia.SetCorporateTax(10);
  // Row 162 drives the internal market penalty, the percentage of demand bought abroad. A value
  // this low brings it to 0, so the full 30 are bought at home.
  SetFacMod(ardenia, 162, -1000);
  ASSERT_EQ(ardenia.GetInternalMarketPenalty(), 0);
  TFaction* investor = nullptr;
  // An investment in Ardenia would be taxed in the same step and spoil the exact money check
  // below.
  ASSERT_EQ(ardenia.GetForeignInvestment(investor), 0) << "no foreign structure in Ardenia";
  // The stock the turn began with offers wine that the stock no longer holds.
  ardenia.SetResource(GrainUID, 100);
  ardenia.SetResource(WineUID, 0);
  // StartStock is what the market offers and the resource is what the faction still holds. They
  // are set apart here so that wine is on offer but cannot be delivered.
  ardenia.StartStock.Clear();
  ardenia.StartStock.Add(GrainUID, 100);
  ardenia.StartStock.Add(WineUID, 50);
  const int32_t price = GameEcoModule()->GetMerchandisePrice(GrainUID);
  const int32_t money = ardenia.GetMoney();
  const int32_t capital = ardenia.GetCapitalAsset();
  const int32_t turn = Sim->CurrentTurn;
  ASSERT_TRUE(Sim->Host->CheckNational_Colonial_Markets());
  // 30 grain at the price, 10 % of it in corporate tax, the rest as capital.
  const int32_t value = 30 * price;
  // At a price of 7 the sales are 210, the tax 21, and 189 go to the capital.
  const int32_t tax = RoundHalfEven(value / 10.0);
  EXPECT_EQ(ardenia.GetResource(GrainUID), 70);
  EXPECT_EQ(ardenia.GetResource(WineUID), 0) << "wine no longer held is neither sold nor taken";
  EXPECT_EQ(ardenia.GetMoney(), money + tax);
  EXPECT_EQ(ardenia.GetCapitalAsset(), capital + value - tax);
  // Rows 1010 to 1012 keep the net sales, the taxes and the units sold. Row 1013 keeps the
  // contentment in hundredths, so its 80 is the "0.80" of the result event.
  EXPECT_EQ(ardenia.History->GetTurnData(1010, turn), value - tax);
  EXPECT_EQ(ardenia.History->GetTurnData(1011, turn), tax);
  EXPECT_EQ(ardenia.History->GetTurnData(1012, turn), 30);
  // Grain's need is a fifth of the 30: bought in full, it brings its contentment.
  EXPECT_EQ(ardenia.History->GetTurnData(1013, turn), 80);
  // Event type 181 reports the national market and 182 the colonial one.
  const TGameEvent* result = FindEvent(ardenia, 181);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Value3, value - tax);
  EXPECT_EQ(result->Value2, 30);
  EXPECT_EQ(result->Param4, "0.80");
  const TGameEvent* taxes = FindEvent(ardenia, -1, "strNationalMarketTaxesResult");
  ASSERT_NE(taxes, nullptr);
  // Param1 is the corporate tax and Param4 the sum of all taxes; they are equal here because
  // nothing else was levied.
  EXPECT_EQ(taxes->Param1, std::to_string(tax));
  EXPECT_EQ(taxes->Param4, std::to_string(tax));
  EXPECT_EQ(FindEvent(ardenia, 182), nullptr) << "nothing was sold on the colonial market";
}

TEST_F(PopulationMarketStepsTest, APurchaseAboveTheStockStillHeldIsCutToIt) {
  TFaction& ardenia = Load();
  PopNeedsGoodsMatrix[Peasants][0][NationalColumn] = 1000;
  CapitalCommon().Peasants = 30000;
  SetFacMod(ardenia, 162, -1000);
  // The excise can stay as loaded because it falls on luxuries, and only foods are in demand here.
  // With no other tax, the whole value of the sale reaches the capital.
  ardenia.SetCorporateTax(0);
  ardenia.SetTariffTax(0);
  // The turn began with 100 grain; 20 are left when the market opens.
  ardenia.StartStock.Clear();
  // Demand is 30 and the offer 100, so neither limits the sale; only the 20 still held do.
  ardenia.StartStock.Add(GrainUID, 100);
  ardenia.SetResource(GrainUID, 20);
  const int32_t capital = ardenia.GetCapitalAsset();
  ASSERT_TRUE(Sim->Host->CheckNational_Colonial_Markets());
  EXPECT_EQ(ardenia.GetResource(GrainUID), 0);
  EXPECT_EQ(ardenia.GetCapitalAsset(), capital + 20 * GameEcoModule()->GetMerchandisePrice(GrainUID));
  EXPECT_EQ(ardenia.History->GetTurnData(1012, Sim->CurrentTurn), 20);
}

TEST_F(PopulationMarketStepsTest, TheTariffTakesTheForeignShareOfTheSalesAndLeavesTheNetSalesWhole) {
  TFaction& ardenia = Load();
  PopNeedsGoodsMatrix[Peasants][0][NationalColumn] = 1000;
  CapitalCommon().Peasants = 30000;
  ardenia.SetCorporateTax(0);
  ardenia.SetExciseTax(0);
  ardenia.SetTariffTax(10);
  // The internal market modifier that makes the foreign share 20 %.
  for (int32_t modifier = -300; modifier <= 300 && ardenia.GetInternalMarketPenalty() != 20; ++modifier)
    SetFacMod(ardenia, 162, modifier);
  // The search above also ends when no modifier gives 20, so the result has to be checked before
  // the numbers below can rest on it.
  ASSERT_EQ(ardenia.GetInternalMarketPenalty(), 20);
  ardenia.SetResource(GrainUID, 100);
  ardenia.StartStock.Clear();
  ardenia.StartStock.Add(GrainUID, 100);
  const int32_t price = GameEcoModule()->GetMerchandisePrice(GrainUID);
  const int32_t money = ardenia.GetMoney();
  const int32_t capital = ardenia.GetCapitalAsset();
  ASSERT_TRUE(Sim->Host->CheckNational_Colonial_Markets());
  // A fifth of the 30 is bought abroad; the tariff is 10 % of the foreign share of the 24 sold.
  EXPECT_EQ(ardenia.GetResource(GrainUID), 76);
  const int32_t value = 24 * price;
  // At a price of 10 the sales are 240, the foreign share of them 48, and 10 % of that is 4.8,
  // rounded to 5.
  const int32_t tariff = RoundHalfEven(0.1 * value * 20 / 100.0);
  // At a price of 1 the tariff would be 0.48 and round to 0, and the checks below would hold even
  // if no tariff were taken.
  ASSERT_GT(tariff, 0);
  EXPECT_EQ(ardenia.GetMoney(), money + tariff);
  // Unlike the corporate tax, the tariff is not deducted from what the capital receives.
  EXPECT_EQ(ardenia.GetCapitalAsset(), capital + value);
  const TGameEvent* taxes = FindEvent(ardenia, -1, "strNationalMarketTaxesResult");
  ASSERT_NE(taxes, nullptr);
  EXPECT_EQ(taxes->Param1, "0");
  EXPECT_EQ(taxes->Param2, "0");
  EXPECT_EQ(taxes->Param3, std::to_string(tariff));
}

TEST_F(PopulationMarketStepsTest, TheColonialMarketSellsAndTaxesWithoutContentmentOrInvestmentTax) {
  TFaction& ardenia = Load();
  // A second region of Ardenia's becomes a colony of status 1.
  int32_t colony = -1;
  // Without a break the last match wins. The region is taken off the national list only after the
  // loop, so the list does not change while it is being walked.
  for (const int32_t uid : ardenia.GetNationalRegions())
    if (uid != Capital && Sim->RegionCmns->Get(uid)->Owner == &ardenia) colony = uid;
  ASSERT_GE(colony, 0);
  ardenia.NationalRegions.RemoveValue(colony);
  TRegion* record = ardenia.Regions->Fetch(colony, false);
  record->ColStatus = 1;
  record->ColonialPen = 30;
  TRegionCmn& common = *Sim->RegionCmns->Get(colony);
  // 20 foods and 30 luxuries of colonial demand.
  PopNeedsGoodsMatrix[Peasants][0][1] = 1000;
  PopNeedsGoodsMatrix[Aristocrats][2][1] = 1000;
  common.Peasants = 20000;
  common.Aristocrats = 30000;
  // Kept to show that colonial sales leave contentment as it was, where national sales raise it.
  const int32_t contentment = common.Contentment;
  ardenia.SetTariffTax(0);
  ardenia.SetCorporateTax(10);
  ardenia.SetExciseTax(20);
  ardenia.SetResource(GrainUID, 100);
  ardenia.SetResource(WineUID, 100);
  ardenia.StartStock.Clear();
  ardenia.StartStock.Add(GrainUID, 100);
  ardenia.StartStock.Add(WineUID, 100);
  const int32_t grainPrice = GameEcoModule()->GetMerchandisePrice(GrainUID);
  const int32_t winePrice = GameEcoModule()->GetMerchandisePrice(WineUID);
  const int32_t money = ardenia.GetMoney();
  const int32_t capital = ardenia.GetCapitalAsset();
  const int32_t turn = Sim->CurrentTurn;
  ASSERT_TRUE(Sim->Host->CheckNational_Colonial_Markets());
  // Wine may cover 40 % of the colonial foods demand, 8 bottles: bought in
  // portions of 5 until that is reached, 10 (a cap from the luxuries demand
  // would be 12, reached at 15).
  EXPECT_EQ(ardenia.GetResource(GrainUID), 80);
  EXPECT_EQ(ardenia.GetResource(WineUID), 90);
  const int32_t foods = 20 * grainPrice, luxuries = 10 * winePrice;
  const int32_t corporate = RoundHalfEven((foods + luxuries) / 10.0);
  // The excise is charged on the luxuries alone and on their full value, before the corporate tax
  // comes off.
  const int32_t excise = RoundHalfEven(luxuries / 5.0);
  // The net sales round each deduction separately and take the excise from what the corporate tax
  // left. With grain at 10 and wine at 20, foods and luxuries are 200 each: 180 remain of both, 36
  // of excise come off the luxuries, and the net is 324.
  const int32_t luxuriesAfterCorporate = luxuries - RoundHalfEven(luxuries / 10.0);
  const int32_t net = foods - RoundHalfEven(foods / 10.0) + luxuriesAfterCorporate -
                      RoundHalfEven(luxuriesAfterCorporate / 5.0);
  EXPECT_EQ(ardenia.GetMoney(), money + corporate + excise);
  EXPECT_EQ(ardenia.GetCapitalAsset(), capital + net);
  // Rows 1014 to 1016 are the colonial counterparts of 1010 to 1012: net sales, taxes and units,
  // here 20 grain plus 10 wine.
  EXPECT_EQ(ardenia.History->GetTurnData(1014, turn), net);
  EXPECT_EQ(ardenia.History->GetTurnData(1015, turn), corporate + excise);
  EXPECT_EQ(ardenia.History->GetTurnData(1016, turn), 30);
  EXPECT_EQ(ardenia.History->GetTurnData(1012, turn), 0);
  EXPECT_EQ(common.Contentment, contentment);
  const TGameEvent* result = FindEvent(ardenia, 182);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Value3, net);
  EXPECT_EQ(result->Value2, 30);
  const TGameEvent* taxes = FindEvent(ardenia, -1, "strColonialMarketTaxesResult");
  ASSERT_NE(taxes, nullptr);
  EXPECT_EQ(taxes->Param1, std::to_string(corporate));
  EXPECT_EQ(taxes->Param2, std::to_string(excise));
  EXPECT_EQ(taxes->Param3, "0");
  EXPECT_EQ(taxes->Param4, std::to_string(corporate + excise));
  // The capital has no people in this test, so the national market has no sale to report.
  EXPECT_EQ(FindEvent(ardenia, 181), nullptr);
}

TEST_F(PopulationMarketStepsTest, TheMarketsNeedAllThreeAdvancedRules) {
  for (const int32_t mode : {0, 1, 2}) {
    TFaction& ardenia = Load();
    PopNeedsGoodsMatrix[Peasants][0][NationalColumn] = 1000;
    CapitalCommon().Peasants = 30000;
    ardenia.SetResource(GrainUID, 100);
    ardenia.StartStock.Clear();
    ardenia.StartStock.Add(GrainUID, 100);
    // Pointers to the globals let each pass lower a different rule. Load has just set all three to
    // 2, so exactly one is at 1 when the market runs.
    int32_t* const modes[] = {&rulEconomyMode, &rulCommerceMode, &rulSocialMode};
    *modes[mode] = 1;
    ASSERT_TRUE(Sim->Host->CheckNational_Colonial_Markets());
    // Under all three rules the 30 foods of demand would have been sold. The step still returns
    // true when it does nothing.
    EXPECT_EQ(ardenia.GetResource(GrainUID), 100) << "mode " << mode;
    FreeGameSim();
  }
}

// ---- The foreign-investment tax ----

TEST_F(PopulationMarketStepsTest, AForeignInvestmentTaxOfNineOrLessNeverAngersTheInvestor) {
  constexpr int32_t FarmDefUID = 4;
  // Over twenty seeds: a tax of 9 angers Volskaya on none, a tax of 10 on some.
  for (const int32_t target : {9, 10}) {
    int32_t angered = 0;
    // Whether the investor is angered is drawn at random, so the test compares many seeds and asks
    // only for none or at least one.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE("a tax of " + std::to_string(target) + ", seed " + std::to_string(seed));
      TFaction& ardenia = Load();
      TFaction* volskaya = Sim->FindFactionByTag("VOL");
      ASSERT_NE(volskaya, nullptr);
      // Volskaya's farm in Ardenia's capital region.
      TRegion* record = volskaya->Regions->Fetch(Capital, true);
      TStructureStruc rec;
      InitStructureStruc(rec, FarmDefUID, volskaya->UID);
      rec.Name = "Foreign farm";
      std::unique_ptr<TStructure> farm = TStructure::Create(&record->Structures, rec);
      farm->SetActive(true);
      record->AddStruc(std::move(farm));
      // People to work it.
      CapitalCommon().Peasants = 50000;
      CapitalCommon().Workers = 50000;
      Sim->RegionCmns->Update(Capital, 16);
      // The farm counts as foreign investment only while the region belongs to someone other than
      // Volskaya.
      ASSERT_EQ(CapitalCommon().Owner, &ardenia);
      // Leaves the relationship at 10, the level the check at the end expects to stay or to drop
      // to 9.
      volskaya->AlterRelationship(&ardenia, 10, false);
      const auto priceAll = [](int32_t price) {
        for (int32_t uid = 0; uid <= WineUID; ++uid) GameEcoModule()->SetMerchandisePrice(uid, price);
      };
      // At a price of 1 for all goods, the value of the investment equals the quantity produced,
      // which the search below multiplies by its trial prices.
      priceAll(1);
      TFaction* investor = nullptr;
      const int32_t produced = ardenia.GetForeignInvestment(investor);
      ASSERT_EQ(investor, volskaya);
      ASSERT_GT(produced, 0);
      // A price and a corporate rate whose tax on the investment is the target.
      int32_t corporate = 0, price = 0;
      // Both loops stop at the first hit because the rate is then no longer 0. With 30 produced
      // and a target of 9, price 1 and rate 29 give 8.7, which rounds to 9.
      for (int32_t p = 1; p <= 100 && corporate == 0; ++p)
        for (int32_t c = 1; c <= 100 && corporate == 0; ++c)
          if (RoundHalfEven(c / 100.0 * (produced * p)) == target) corporate = c, price = p;
      ASSERT_GT(corporate, 0);
      priceAll(price);
      // Confirms that the value grows in proportion to the price, as the search assumed.
      ASSERT_EQ(ardenia.GetForeignInvestment(investor), produced * price);
      ardenia.SetCorporateTax(corporate);
      // Seeded last, so random draws made while loading or setting up cannot shift the outcome.
      SetRandSeed(seed);
      ASSERT_TRUE(Sim->Host->CheckNational_Colonial_Markets());
      const bool bad = CountText(ardenia, "strTaxOnForeignInvestmentBad") == 1;
      EXPECT_EQ(CountText(ardenia, "strTaxOnForeignInvestmentNorm"), bad ? 0 : 1);
      EXPECT_EQ(volskaya->GetRelationship(&ardenia, false), bad ? 9 : 10);
      if (bad) {
        ++angered;
        // A faction that is neither the taxer nor the investor stands for the rest.
        EXPECT_EQ(CountText(*Sim->FindFactionByTag("MAR"), "strTaxOnForeignInvestmentBad"), 1) << "every faction is told";
      }
      FreeGameSim();
    }
    if (target == 9) {
      EXPECT_EQ(angered, 0);
    } else {
      EXPECT_GT(angered, 0);
    }
  }
}

// ---- Census, income and maritime taxes, and the contentment taxes cost ----

class OtherTaxesTest : public PopulationMarketStepsTest {
 protected:
  // Ardenia's capital: 100000 peasants, who pay 10 % census at a factor of
  // 10 (100 money) and feel every tax level at 4 % less contentment per tax
  // effect point given; the turn is the fourth of its year.
  TFaction& Prepare(int32_t peasantEffect, int32_t contentment) {
    TFaction& ardenia = Load();
    // TurnOfYear counts from 0, so 3 is the fourth turn. The guard ends the loop if that value
    // never comes up. History is written under the moved turn, so tests must read it with
    // Sim->CurrentTurn.
    for (int32_t guard = 0; TurnOfYear(Sim->CurrentTurn) != 3 && guard < 400; ++guard) ++Sim->CurrentTurn;
    EXPECT_EQ(TurnOfYear(Sim->CurrentTurn), 3);
    EXPECT_EQ(ardenia.Regions->Fetch(Capital, false)->ColStatus, 6);
    ardenia.Regions->Fetch(Capital, false)->Control = 100;
    CapitalCommon().Peasants = 100000;
    CapitalCommon().Contentment = contentment;
    ardenia.SetCensusTax(10);
    ardenia.SetIncomeTax(0);
    ardenia.SetMaritimeTax(0);
    SetFacMod(ardenia, 175, 10);
    // The same effect at every tax level makes the result independent of which level applies. The
    // cell is in hundredths of a point: 400 takes contentment from 52 to 48.
    for (int32_t level = 0; level < 3; ++level) PopContentTaxMatrix[Peasants][level][0] = peasantEffect;
    return ardenia;
  }
};

TEST_F(OtherTaxesTest, TaxesAreLeviedAndFeltOnlyOnTurnsOfTheYearThatAreMultiplesOfTheFrequency) {
  struct Case {
    int32_t frequency;
    // The turn of the year is 3, which 1 and 3 divide and 2 and 4 do not. A frequency of 0 means
    // the taxes are never levied.
    bool levied;
  } cases[] = {{1, true}, {3, true}, {2, false}, {4, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("frequency " + std::to_string(c.frequency));
    TFaction& ardenia = Prepare(400, 52);
    popTaxesContFrequency = c.frequency;
    const int32_t money = ardenia.GetMoney();
    ASSERT_TRUE(Sim->Host->CheckOthersTaxes());
    EXPECT_EQ(ardenia.GetMoney(), money + (c.levied ? 100 : 0));
    // Row 1017 holds the census income and reads 0 on a turn without a levy.
    EXPECT_EQ(ardenia.History->GetTurnData(1017, Sim->CurrentTurn), c.levied ? 100 : 0);
    EXPECT_EQ(CountText(ardenia, "strPopulationTaxOnCensus"), c.levied ? 1 : 0);
    // The income tax rate is 0, and a tax that brings nothing sends no message even on a levy
    // turn.
    EXPECT_EQ(CountText(ardenia, "strPopulationTaxOnIncome"), 0);
    EXPECT_EQ(CapitalCommon().Contentment, c.levied ? 48 : 52);
    FreeGameSim();
  }
}

TEST_F(OtherTaxesTest, CrossingAContentmentMarkTellsTheFactionWhichWay) {
  popTaxesContFrequency = 1;
  struct Case {
    // A positive effect lowers contentment and a negative one raises it. The mark of 50 belongs to
    // its upper side: 51 to 50 is silent, 50 to 49 loses it and 49 to 50 gains it. In the last
    // case 98 plus 5 is held at 100.
    int32_t before, effect, after;
    const char* message;
  } cases[] = {
      {52, 400, 48, "strPopulationContentTaxLose"},
      {52, 100, 51, nullptr},
      {50, 100, 49, "strPopulationContentTaxLose"},
      {51, 100, 50, nullptr},
      {49, -100, 50, "strPopulationContentTaxGain"},
      {55, -400, 59, nullptr},
      {6, 200, 4, "strPopulationContentTaxLose"},
      {98, -500, 100, "strPopulationContentTaxGain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " moved by " + std::to_string(-c.effect / 100));
    TFaction& ardenia = Prepare(c.effect, c.before);
    ASSERT_TRUE(Sim->Host->CheckOthersTaxes());
    EXPECT_EQ(CapitalCommon().Contentment, c.after);
    const int32_t lose = CountText(ardenia, "strPopulationContentTaxLose", Capital);
    const int32_t gain = CountText(ardenia, "strPopulationContentTaxGain", Capital);
    // Adding both counts also catches a message sent the wrong way or sent twice. A null message
    // in the table means neither may appear.
    EXPECT_EQ(lose + gain, c.message ? 1 : 0);
    if (c.message) {
      const TGameEvent* event = FindEvent(ardenia, -1, c.message);
      ASSERT_NE(event, nullptr);
      EXPECT_EQ(event->RegionUID, Capital);
      EXPECT_EQ(event->Param1, CapitalCommon().Name);
      EXPECT_EQ(event->Param2, std::to_string(c.before));
      EXPECT_EQ(event->Param3, std::to_string(c.after));
    }
    FreeGameSim();
  }
}

TEST_F(OtherTaxesTest, TheMaritimeTaxComesFromTheCommerceShipsAtTheMaritimeRate) {
  popTaxesContFrequency = 1;
  TFaction& ardenia = Prepare(0, 52);
  // Prepare turns the census on; without this its 100 money would hide the few that the ships
  // bring.
  ardenia.SetCensusTax(0);
  // Flotillas of two transports are raised in the Aldric Roads until they make ten commerce ships.
  constexpr int32_t AldricRoads = 7;
  constexpr int32_t TransportFlotilla = 11;
  // Stops at ten ships or after ten flotillas, whichever comes first, so a fleet that does not
  // grow cannot keep the loop running. The next check tells the two apart.
  for (int32_t guard = 0; ardenia.GetCommerceShipsCount() < 10 && guard < 10; ++guard)
    ASSERT_NE(ardenia.CreateUnitInRegion(AldricRoads, TransportFlotilla, false, false), nullptr);
  ASSERT_EQ(ardenia.GetCommerceShipsCount(), 10);
  ardenia.SetMaritimeTax(50);
  // Row 81 is the shipping modifier that also scales the transport fees. The 100 set here makes
  // the factor 300 / 200, or 1.5.
  SetFacMod(ardenia, 81, 100);
  // round(10^0.9) = 8 ships taxed at 50 %: 4, raised by (100 + 200) / 200.
  const int32_t money = ardenia.GetMoney();
  ASSERT_TRUE(Sim->Host->CheckOthersTaxes());
  EXPECT_EQ(ardenia.GetMoney(), money + 6);
  EXPECT_EQ(ardenia.History->GetTurnData(1021, Sim->CurrentTurn), 6);
  const TGameEvent* event = FindEvent(ardenia, -1, "strTaxMaritime");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->Param1, "6");
}

// ---- Transport fees ----

TEST_F(PopulationMarketStepsTest, CarriersShareTheFeesOfAnAreasVolumeByTheirShips) {
  constexpr int32_t WesternTolkia = 11;
  constexpr int32_t AldricRoads = 7;
  constexpr int32_t TransportFlotilla = 11;
  struct Case {
    bool volskayaShips;
    // The fee value is a percentage of the fee, and the modifier is added to 200 and divided by
    // 200: the first three cases give factors of 1, 0.5 and 1.5.
    int32_t feeValue, shippingModifier;
  } cases[] = {{false, 100, 0}, {false, 50, 0}, {false, 100, 100}, {true, 100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.volskayaShips ? "two carriers" : "one carrier") + ", fee value " +
                 std::to_string(c.feeValue) + ", shipping modifier " + std::to_string(c.shippingModifier));
    TFaction& ardenia = Load();
    TFaction* volskaya = Sim->FindFactionByTag("VOL");
    ASSERT_NE(volskaya, nullptr);
    comTransportFeeValueH = c.feeValue;
    SetFacMod(ardenia, 81, c.shippingModifier);
    if (c.volskayaShips) {
      ASSERT_NE(volskaya->CreateUnitInRegion(AldricRoads, TransportFlotilla, false, false), nullptr);
    }
    const TTradeAreaInfo* area = GameEcoModule()->GetTradeAreaByUID(WesternTolkia);
    ASSERT_NE(area, nullptr);
    std::vector<TFaction*> carriers;
    area->GetShippingFactions(carriers, true);
    ASSERT_EQ(carriers.size(), c.volskayaShips ? 2u : 1u);
    ASSERT_EQ(carriers[0], &ardenia);
    // The ship counts are read from the game, so the volume and the shares below follow whatever
    // fleets the demo holds.
    const int32_t ardeniaShips = area->GetCommerceShips(ardenia);
    const int32_t volskayaShips = area->GetCommerceShips(*volskaya);
    ASSERT_GT(ardeniaShips, 0);
    // The volume: 100 per ship in full from Ardenia, a member of the area,
    // and half of 100 from Volskaya, which is not.
    for (int32_t i = 0; i < Sim->Factions->Count(); ++i) Sim->Factions->GetFaction(i)->TurnProduction->Clear();
    // Adds one production entry of grain in the area to the faction's list, which takes ownership
    // of it.
    const auto produce = [WesternTolkia](TFaction& faction, int32_t quantity) {
      auto entry = std::make_unique<TEcoResourceInfos>();
      entry->Merchandise = GrainUID;
      entry->Quantity = quantity;
      entry->AreaUID = WesternTolkia;
      entry->OwnerUID = faction.UID;
      faction.TurnProduction->Add(std::move(entry));
    };
    // State 2 makes Ardenia a member, whose goods count in full; state 1 leaves Volskaya outside,
    // and its goods count for half.
    ardenia.TradeAreaStates.SetValue(WesternTolkia, 2, false, false);
    volskaya->TradeAreaStates.SetValue(WesternTolkia, 1, false, false);
    produce(ardenia, 100 * (ardeniaShips + volskayaShips));
    produce(*volskaya, 100);
    const int32_t volume = 100 * (ardeniaShips + volskayaShips) + 50;
    const int32_t ardeniaCapital = ardenia.GetCapitalAsset();
    const int32_t volskayaCapital = volskaya->GetCapitalAsset();
    ASSERT_TRUE(Sim->Host->CheckTransportFees());
    // Ardenia's share of the volume at (100 + 100 + modifier) / 200 and the fee value.
    const double factor = (200.0 + c.shippingModifier) / 200.0 * c.feeValue / 100.0;
    // This equals the volume times Ardenia's part of the ships. With 4 ships against 2 the volume
    // is 650, and 400 plus 50 * 4 / 6 gives 433.3, the same as 650 * 4 / 6.
    const double ardeniaShare = c.volskayaShips ? 100.0 * ardeniaShips + 50.0 * ardeniaShips / (ardeniaShips + volskayaShips)
                                                : volume;
    const int32_t fee = ardenia.GetCapitalAsset() - ardeniaCapital;
    // The fee is whole while the share may not be, so either neighbour is accepted: 433 or 434 for
    // a share of 433.3 at a factor of 1.
    EXPECT_GE(fee, static_cast<int32_t>(ardeniaShare * factor));
    EXPECT_LE(fee, static_cast<int32_t>(ardeniaShare * factor) + 1);
    EXPECT_EQ(ardenia.History->GetTurnData(1000, Sim->CurrentTurn), fee);
    const TGameEvent* event = FindEvent(ardenia, -1, "strTransportFees");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Param1, std::to_string(fee));
    // Volskaya produces goods in every case but earns fees only when it has ships in the area.
    EXPECT_EQ(volskaya->GetCapitalAsset() > volskayaCapital, c.volskayaShips);
    FreeGameSim();
  }
}

}  // namespace
}  // namespace tolk
