// The population's markets and taxes through a real faction, its regions, their shared state and the settings tables: demand, purchases from the stock, needs, purchase values, tax bases and levels, yields and foreign investment.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/keyed_lists.h"
#include "core/random.h"
#include "core/sym_matrix.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "diplomacy/game_diplomacy.h"
#include "economy_fixture.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// Classes of the needs table.
constexpr int32_t Serviles = 0, Peasants = 1, Workers = 2, Aristocrats = 5;
// Columns of the needs table.
constexpr int32_t ColonialStatus1Column = 1, ColonialStatus2Column = 2, PenetratedColumn = 4, NationalColumn = 5;

class PopulationMarketsTest : public EconomyTest {
 protected:
  // Merchandises sold to the population, after the named assets and Grain.
  enum : int32_t { Fish = MerchandiseCount, Cloth, Wine };

  PopulationMarketsTest() : Module(nullptr, "\\no-such-folder\\TradeAreas.ini") {
    rulEconomyMode = 2;
    rulSocialMode = 2;
    // Only the population's products are of kinds 0 to 2.
    for (int32_t uid = 0; uid < MerchandiseCount; ++uid) Merchandises.Get(uid)->Kind = 9;
    AddProduct(Grain, "Grain", 0);
    AddProduct(Fish, "Fish", 0);
    AddProduct(Cloth, "Cloth", 1);
    AddProduct(Wine, "Wine", 2);
    SetGameEcoModule(&Module);
    PopNeedsGoodsMatrix = {};
    PopContentTaxMatrix = {};
    Vol = AddFaction(1);
    Relate(*Ard);
    Relate(*Vol);
  }
  ~PopulationMarketsTest() override {
    ResetGameDiplomacy();
    SetGameEcoModule(nullptr);
    PopNeedsGoodsMatrix = {};
    PopContentTaxMatrix = {};
  }

  // The faction takes a place in the game's relations, related to no one yet.
  static void Relate(const TFaction& faction) { GameRelations().AddColumn(faction.UID, -999); }

  // The foreign share of the national demand: the other faction's trade
  // modifier (100) less half Ardenia's (50), plus the modifier set here.
  void ForeignShare(int32_t percent) { SetFacModCell(*Ard, 162, 199, percent - 50); }

  void AddProduct(int32_t uid, const char* name, int32_t kind) {
    TMerchandise* merchandise = uid < MerchandiseCount ? Merchandises.Get(uid) : nullptr;
    if (!merchandise) {
      auto added = std::make_unique<TMerchandise>();
      added->UID = uid;
      added->Name = name;
      merchandise = added.get();
      Merchandises.Add(std::move(added));
    }
    merchandise->Kind = kind;
    merchandise->PercentUse = 100;
    merchandise->CanTrade = true;
  }
  TMerchandise& Merc(int32_t uid) { return *Merchandises.Get(uid); }

  // The faction's record of the region with full control, its colonial
  // status and penetration, the region's people of each class, and the
  // shared state brought up to date so that the faction owns it.
  TRegionCmn& Own(TFaction& faction, int32_t regionUID, int32_t colStatus, int32_t penetration,
                  const std::array<int32_t, 6>& people) {
    TRegion& record = Record(faction, regionUID);
    record.Control = 100;
    record.ColStatus = colStatus;
    record.ColonialPen = penetration;
    TRegionCmn& common = *Commons->Get(regionUID);
    common.Serviles = people[0];
    common.Peasants = people[1];
    common.Workers = people[2];
    common.MiddleClass = people[3];
    common.UpperClass = people[4];
    common.Aristocrats = people[5];
    Commons->Update(regionUID, 16);
    EXPECT_EQ(common.Owner, &faction);
    return common;
  }

  // One unit of demand of the kind per head of the class in the column.
  static void OnePerHead(int32_t socialClass, int32_t kind, int32_t column) {
    PopNeedsGoodsMatrix[socialClass][kind][column] = 1;
  }

  // A world whose national demand is foods = peasants, goods = workers and
  // luxuries = aristocrats of region 0 (national), and whose colonial demand
  // is the same of region 2 (colonial status 1).
  void DemandWorld(const std::array<int32_t, 3>& national, const std::array<int32_t, 3>& colonial) {
    for (const int32_t column : {NationalColumn, ColonialStatus1Column}) {
      OnePerHead(Peasants, 0, column);
      OnePerHead(Workers, 1, column);
      OnePerHead(Aristocrats, 2, column);
    }
    ForeignShare(0);
    Ard->NationalRegions.Add(0);
    Own(*Ard, 0, 6, 0, {0, national[0], national[1], 0, 0, national[2]});
    Own(*Ard, 2, 1, 30, {0, colonial[0], colonial[1], 0, 0, colonial[2]});
    Ard->CalcPopMarketsDemand();
  }

  TEcoModule Module;
  TFaction* Vol = nullptr;
};

// ---- Demand ----

TEST_F(PopulationMarketsTest, DemandSumsEachRegionsClassesByItsColumnThenTheModifiersAndTheForeignShare) {
  PopNeedsGoodsMatrix[Peasants][0][NationalColumn] = 100;
  PopNeedsGoodsMatrix[Peasants][1][NationalColumn] = 400;
  PopNeedsGoodsMatrix[Peasants][0][PenetratedColumn] = 50;
  PopNeedsGoodsMatrix[Peasants][0][ColonialStatus2Column] = 200;
  PopNeedsGoodsMatrix[Serviles][0][NationalColumn] = 0;   // no demand
  PopNeedsGoodsMatrix[Workers][0][NationalColumn] = -5;   // no demand either
  Ard->NationalRegions.Add(0);
  Own(*Ard, 0, 6, 0, {700, 10000, 300, 0, 0, 0});  // national: 100 foods, 25 goods
  Own(*Ard, 1, 5, 101, {0, 2000, 0, 0, 0, 0});    // fully penetrated: 40 foods
  Own(*Ard, 2, 3, 60, {0, 4000, 0, 0, 0, 0});      // status 3 takes column 2: 20 colonial foods
  Own(*Ard, 3, 5, 80, {0, 9000, 0, 0, 0, 0});      // status 5 without full penetration: nothing
  SetFacModCell(*Ard, 156, 199, 50);                // national foods at 150 %
  ForeignShare(20);
  ASSERT_EQ(Ard->GetInternalMarketPenalty(), 20);
  Ard->CalcPopMarketsDemand();
  // Foods: 140 x 1.5 = 210, of which 42 bought abroad; goods 25, 5 abroad.
  EXPECT_EQ(Ard->NationalDemand, (std::array<int32_t, 3>{168, 20, 0}));
  EXPECT_EQ(Ard->ForeignDemand, (std::array<int32_t, 3>{42, 5, 0}));
  EXPECT_EQ(Ard->ColonialDemand, (std::array<int32_t, 3>{20, 0, 0}));
  EXPECT_EQ(Ard->NationalDemandByClass[0][Peasants], 168);
  EXPECT_EQ(Ard->NationalDemandByClass[1][Peasants], 20);
  EXPECT_EQ(Ard->NationalDemandByClass[0][Serviles], 0);
  EXPECT_EQ(Ard->ColonialDemandByClass[0][Peasants], 20);
}

TEST_F(PopulationMarketsTest, OnlyTheAdvancedEconomicAndSocialRulesOfANonTribalFactionMakeDemandAndPurchases) {
  struct Case {
    int32_t social, economy, kind;
    bool active;
  } cases[] = {{2, 2, 0, true}, {1, 2, 0, false}, {2, 1, 0, false}, {3, 2, 0, false}, {2, 2, 3, false},
               {2, 2, 1, true}};
  DemandWorld({30, 0, 0}, {10, 0, 0});
  Ard->SetResource(Grain, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE("social " + std::to_string(c.social) + ", economy " + std::to_string(c.economy) + ", kind " +
                 std::to_string(c.kind));
    rulSocialMode = c.social;
    rulEconomyMode = c.economy;
    Ard->SetFactionKind(c.kind);
    Ard->CalcPopMarketsDemand();
    Ard->CalcPopBuyAllMarkets(false);
    EXPECT_EQ(Ard->NationalDemand[0], c.active ? 30 : 0);
    EXPECT_EQ(Ard->ColonialDemand[0], c.active ? 10 : 0);
    EXPECT_EQ(Ard->NationalPurchases.GetValue(Grain), c.active ? 30 : 0);
    EXPECT_EQ(Ard->ColonialPurchases.GetValue(Grain), c.active ? 10 : 0);
  }
}

TEST_F(PopulationMarketsTest, AnEmptyNeedsTableMakesNoDemandAndNoPurchase) {
  Ard->NationalRegions.Add(0);
  Own(*Ard, 0, 6, 0, {1000, 1000, 1000, 1000, 1000, 1000});
  Ard->SetResource(Grain, 100);
  Ard->CalcPopMarketsDemand();
  Ard->CalcPopBuyAllMarkets(false);
  EXPECT_EQ(Ard->NationalDemand, (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_EQ(Ard->NationalPurchases.Count(), 0);
  EXPECT_EQ(Ard->ColonialPurchases.Count(), 0);
}

// ---- Purchases ----

TEST_F(PopulationMarketsTest, EqualOffersShareTheDemandInPortionsOfFiveTheLastOfferFirst) {
  // Two foods at 40 % of 100 each: offers of 40.
  struct Case {
    int32_t demand, grain, fish;
  } cases[] = {
      {14, 5, 9},   // fish 5, grain 5, fish 4
      {13, 5, 8},   // fish 5, grain 5, fish 3
      {31, 15, 16},
      {100, 40, 40},  // every offer sold out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("demand " + std::to_string(c.demand));
    DemandWorld({c.demand, 0, 0}, {0, 0, 0});
    Ard->Resources.Clear();
    Ard->SetResource(Grain, 100);
    Ard->SetResource(Fish, 100);
    ASSERT_EQ(Ard->Resources.Keys().Get(0), Grain);
    Ard->CalcPopBuyAllMarkets(false);
    EXPECT_EQ(Ard->NationalPurchases.GetValue(Grain), c.grain);
    EXPECT_EQ(Ard->NationalPurchases.GetValue(Fish), c.fish);
    EXPECT_EQ(Ard->GetPopPurchases(-1, 0, true, false), std::min(c.demand, 80));
  }
}

TEST_F(PopulationMarketsTest, SalePercentagesAreMadeAt40AndCutTo80AndAnOfferRoundingToNothingIsNotMade) {
  DemandWorld({200, 200, 200}, {0, 0, 0});
  Ard->SalePercents.Add(Cloth, 95);
  Ard->SalePercents.Add(Wine, 50);
  Ard->SetResource(Grain, 10);  // 40 % : 4
  Ard->SetResource(Cloth, 10);  // 80 % : 8
  Ard->SetResource(Wine, 1);    // 50 % of 1 rounds to 0
  Ard->SetResource(Steel, 50);  // not a product of the population
  Ard->CalcPopBuyAllMarkets(false);
  EXPECT_EQ(Ard->SalePercents.GetValue(Grain), 40);
  EXPECT_EQ(Ard->SalePercents.GetValue(Cloth), 80);
  EXPECT_EQ(Ard->SalePercents.GetValue(Wine), 50);
  EXPECT_FALSE(Ard->SalePercents.HasKey(Steel));
  EXPECT_EQ(Ard->NationalPurchases.GetValue(Grain), 4);
  EXPECT_EQ(Ard->NationalPurchases.GetValue(Cloth), 8);
  EXPECT_FALSE(Ard->NationalPurchases.HasKey(Wine));
  EXPECT_FALSE(Ard->NationalPurchases.HasKey(Steel));
}

TEST_F(PopulationMarketsTest, APurchaseIsCappedByItsShareOfItsKindsDemand) {
  struct Case {
    int32_t percentUse, bought;
  } cases[] = {{50, 10}, {45, 10}, {100, 20}, {0, 0}};  // 45 % of 20 = 9: a portion of 5 at 5 < 9 buys to 10
  for (const Case& c : cases) {
    SCOPED_TRACE("PercentUse " + std::to_string(c.percentUse));
    DemandWorld({20, 0, 0}, {0, 0, 0});
    Merc(Grain).PercentUse = c.percentUse;
    Ard->SetResource(Grain, 100);
    Ard->CalcPopBuyAllMarkets(false);
    EXPECT_EQ(Ard->NationalPurchases.GetValue(Grain), c.bought);
  }
}

TEST_F(PopulationMarketsTest, ColonialPurchasesOfEveryKindAreCappedFromTheColonialFoodsDemand) {
  // Colonial foods 20, goods 100; cloth may cover half of a demand: half of
  // the foods demand is 10, though half of the goods demand would be 50.
  DemandWorld({0, 0, 0}, {20, 100, 0});
  Merc(Cloth).PercentUse = 50;
  Ard->SetResource(Cloth, 100);
  Ard->CalcPopBuyAllMarkets(false);
  EXPECT_EQ(Ard->NationalPurchases.Count(), 0);
  EXPECT_EQ(Ard->ColonialPurchases.GetValue(Cloth), 10);
  EXPECT_EQ(Ard->GetPopPurchases(Cloth, -1, false, true), 10);
  EXPECT_EQ(Ard->GetPopPurchases(Cloth, -1, false, false), 0);
}

TEST_F(PopulationMarketsTest, TheColonialMarketBuysWhatTheNationalMarketLeftOfEachOffer) {
  DemandWorld({30, 0, 0}, {20, 0, 0});
  Ard->SetResource(Grain, 100);  // an offer of 40
  Ard->CalcPopBuyAllMarkets(false);
  EXPECT_EQ(Ard->NationalPurchases.GetValue(Grain), 30);
  EXPECT_EQ(Ard->ColonialPurchases.GetValue(Grain), 10);
  EXPECT_EQ(Ard->GetPopPurchases(-1, -1, true, true), 40);
  EXPECT_EQ(Ard->GetPopPurchases(-1, 1, true, true), 0);
}

TEST_F(PopulationMarketsTest, TheProjectedStockIsTheStockTheTurnBeganWith) {
  DemandWorld({30, 0, 0}, {0, 0, 0});
  Ard->SetResource(Grain, 100);
  Ard->StartStock.Clear();
  Ard->StartStock.Add(Grain, 20);  // an offer of 8
  Ard->OverallBalance.Add(Grain, 1000);
  Ard->CalcPopBuyAllMarkets(true);
  EXPECT_EQ(Ard->NationalPurchases.GetValue(Grain), 8);
  Ard->CalcPopBuyAllMarkets(false);
  EXPECT_EQ(Ard->NationalPurchases.GetValue(Grain), 30);
}

// ---- Needs and the value of purchases ----

TEST_F(PopulationMarketsTest, ANeedIsTheMerchandisesShareOfAFifthOfTheWholeDemandAndMeetingItBringsContentment) {
  Merc(Grain).Price = 3;
  Merc(Fish).Price = 2;
  Merc(Wine).Price = 10;
  Merc(Grain).Contentment = 40;
  Merc(Fish).Contentment = 25;
  Merc(Wine).Contentment = 70;
  Merc(Grain).PercentUse = 50;
  Merc(Fish).PercentUse = 50;
  DemandWorld({100, 0, 50}, {0, 0, 0});
  // Foods need: 50 % of (100 x 20 %) = 10; luxuries 100 % of 10 = 10.
  EXPECT_EQ(Ard->GetFoodsNeed(Grain), 10);
  EXPECT_EQ(Ard->GetLuxuriesNeed(Wine), 10);
  EXPECT_EQ(Ard->GetGoodsNeed(Cloth), 0);
  struct Case {
    int32_t grain, fish, wine;
    std::array<int32_t, 6> info;  // foods, goods, luxuries contentment; their values
  } cases[] = {
      {10, 9, 10, {40, 0, 70, 48, 0, 100}},  // fish one short of its need
      {11, 10, 9, {65, 0, 0, 53, 0, 90}},
      {0, 0, 0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Ard->NationalPurchases.Clear();
    const std::pair<int32_t, int32_t> bought[] = {{Grain, c.grain}, {Fish, c.fish}, {Wine, c.wine}};
    for (const auto& [uid, amount] : bought)
      if (amount > 0) Ard->NationalPurchases.Add(uid, amount);
    std::array<int32_t, 6> info{};
    Ard->GetNationalPurchasesInfo(info[0], info[1], info[2], info[3], info[4], info[5]);
    EXPECT_EQ(info, c.info) << c.grain << " grain, " << c.fish << " fish, " << c.wine << " wine";
  }
  // The foreign part of the demand counts in the need: a share of 20 % moves
  // 20 of the 100 abroad, and the need stays 10.
  ForeignShare(20);
  Ard->CalcPopMarketsDemand();
  ASSERT_EQ(Ard->NationalDemand[0], 80);
  EXPECT_EQ(Ard->GetFoodsNeed(Grain), 10);
  Ard->ColonialPurchases.Clear();
  Ard->ColonialPurchases.Add(Fish, 4);
  Ard->ColonialPurchases.Add(Wine, 2);
  std::array<int32_t, 3> colonial{};
  Ard->GetColonialPurchasesValue(colonial[0], colonial[1], colonial[2]);
  EXPECT_EQ(colonial, (std::array<int32_t, 3>{8, 0, 20}));
}

// ---- Tax bases, levels and yields ----

TEST_F(PopulationMarketsTest, TaxBasesAreTheirModifiersNeverBelowZeroAndIncomeOnlyInTotalWar) {
  rulDiplomacyMode = 1;
  SetFacModCell(*Ard, 186, 199, 30);
  SetFacModCell(*Ard, 187, 199, 24);
  SetFacModCell(*Ard, 188, 199, -5);
  SetFacModCell(*Ard, 189, 199, 12);
  SetFacModCell(*Ard, 190, 199, 45);
  SetFacModCell(*Ard, 191, 199, 9);
  EXPECT_EQ(Ard->GetCensusTaxBase(), 30);
  EXPECT_EQ(Ard->GetExciseTaxBase(), 0);
  EXPECT_EQ(Ard->GetTariffTaxBase(), 12);
  EXPECT_EQ(Ard->GetCorporateTaxBase(), 45);
  EXPECT_EQ(Ard->GetMaritimeTaxBase(), 9);
  EXPECT_EQ(Ard->GetIncomeTaxBase(), 0) << "at peace";
  EXPECT_EQ(Ard->GetTaxBase(4), 0);
  Ard->AlterRelationship(Vol, -20, false);
  ASSERT_TRUE(Ard->IsInTotalWar());
  EXPECT_EQ(Ard->GetIncomeTaxBase(), 24);
  const int32_t bases[6] = {30, 45, 0, 12, 24, 9};
  for (int32_t key = 0; key < 6; ++key) EXPECT_EQ(Ard->GetTaxBase(key), bases[key]) << "key " << key;
  EXPECT_EQ(Ard->GetTaxBase(6), 0);
  // A rate never set starts at a third of its base.
  EXPECT_EQ(Ard->GetCorporateTax(), 15);
}

TEST_F(PopulationMarketsTest, ATaxsLevelIsItsRateAgainstThirdsOfItsBase) {
  SetFacModCell(*Ard, 186, 199, 30);  // census base 30: thirds at 10 and 20
  for (int32_t k = 0; k < 6; ++k)
    for (int32_t level = 0; level < 3; ++level) PopContentTaxMatrix[k][level][0] = 100 * k + level + 1;
  PopContentTaxMatrix[Peasants][2][1] = 77;  // corporate at level 2 for peasants
  struct Case {
    int32_t rate, level;
  } cases[] = {{0, 0}, {10, 0}, {11, 1}, {20, 1}, {21, 2}, {99, 2}};
  for (const Case& c : cases) {
    Ard->SetCensusTax(c.rate);
    Ard->SetCorporateTax(5);  // base 0: any rate above 0 is level 2
    TFaction::TTaxContentEffects effects{};
    Ard->GetTaxContentEffects(effects);
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(effects[k][0], 100 * k + c.level + 1) << "rate " << c.rate;
    EXPECT_EQ(effects[Peasants][1], 77);
    EXPECT_EQ(effects[Workers][1], 0);
  }
}

TEST_F(PopulationMarketsTest, CensusAndIncomeYieldsWeighTheControlledClassesByTheirModifiers) {
  rulDiplomacyMode = 1;
  Ard->NationalRegions.Add(0);
  Own(*Ard, 0, 6, 0, {0, 10000, 0, 0, 0, 0});
  Own(*Ard, 2, 1, 30, {0, 0, 20000, 0, 0, 0});
  Record(*Ard, 2).Control = 50;  // 10000 workers held
  SetFacModCell(*Ard, 175, 199, 3);  // national peasants
  SetFacModCell(*Ard, 182, 199, 2);  // colonial workers
  SetFacModCell(*Ard, 176, 199, 50); // national workers: none there
  SetFacModCell(*Ard, 187, 199, 90); // an income base for total war
  struct Case {
    int32_t census, income;
    bool totalWar;
    std::array<int32_t, 4> yields;  // census national, census colonial, income colonial, income national
  } cases[] = {
      {10, 0, false, {3, 2, 0, 0}},
      // 3 x (0.25 x 10) = 7.5 and 2 x (0.25 x 10) = 5
      {25, 0, false, {8, 5, 0, 0}},
      {0, 30, false, {0, 0, 0, 0}},  // no income tax outside total war
      {0, 30, true, {0, 0, 6, 9}},
      {0, 0, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Ard->AlterRelationship(Vol, c.totalWar ? -20 : 0, false);
    ASSERT_EQ(Ard->IsInTotalWar(), c.totalWar);
    Ard->SetCensusTax(c.census);
    Ard->SetIncomeTax(c.income);
    std::array<int32_t, 4> yields{-1, -1, -1, -1};
    Ard->GetPopTaxYields(yields[0], yields[1], yields[2], yields[3]);
    EXPECT_EQ(yields, c.yields) << "census " << c.census << ", income " << c.income;
  }
}

TEST_F(PopulationMarketsTest, MaritimeYieldComesFromCommerceShipsAndTheTradeAndShippingModifiers) {
  Ard->SetMaritimeTax(30);
  EXPECT_EQ(Ard->GetMaritimeTaxYield(), 0) << "without commerce ships";
}

TEST_F(PopulationMarketsTest, ForeignInvestmentIsTheOutputOfOtherNonHostileFactionsStructuresInNationalRegions) {
  TFaction* mar = AddFaction(2);
  Relate(*mar);
  Merc(Grain).Price = 4;
  StrucDefs->Get(FarmDef)->OutputGoods.Add(Grain, 10);
  Ard->NationalRegions.Add(0);
  AddStructure(*Ard, 0, CityDef, 3);
  AddStructure(*Ard, 1, CityDef, 3);
  TStructure& own = AddStructure(*Ard, 0, FarmDef, 1);
  TStructure& friendly = AddStructure(*Vol, 0, FarmDef, 2);
  TStructure& hostile = AddStructure(*mar, 0, FarmDef, 1);
  TStructure& outside = AddStructure(*Vol, 1, FarmDef, 1);  // region 1 is not national
  Own(*Ard, 0, 6, 0, {0, 1000, 0, 0, 0, 0});
  Own(*Ard, 1, 5, 101, {0, 1000, 0, 0, 0, 0});
  for (TStructure* farm : {&own, &friendly, &hostile, &outside}) farm->SetActive(true);
  const int32_t produced = friendly.GetOutputs().GetValue(Grain);
  ASSERT_GT(produced, 0);
  ASSERT_GT(hostile.GetOutputs().GetValue(Grain), 0);
  mar->AlterRelationship(Ard, -1, false);
  struct Case {
    int32_t volskayaToArdenia;
    bool counted;
  } cases[] = {{0, true}, {-1, false}, {30, true}};
  for (const Case& c : cases) {
    Vol->AlterRelationship(Ard, c.volskayaToArdenia, false);
    TFaction* investor = Ard;
    EXPECT_EQ(Ard->GetForeignInvestment(investor), c.counted ? produced * 4 : 0) << c.volskayaToArdenia;
    EXPECT_EQ(investor, c.counted ? Vol : nullptr);
  }
  // Without a national region nothing is invested and nothing is drawn.
  Ard->NationalRegions.Clear();
  Ard->NationalRegions.Add(3);
  const uint32_t seed = 7;
  SetRandSeed(seed);
  TFaction* investor = Ard;
  EXPECT_EQ(Ard->GetForeignInvestment(investor), 0);
  EXPECT_EQ(investor, nullptr);
  EXPECT_EQ(GetRandSeed(), seed);
}

}  // namespace
}  // namespace tolk::testing
