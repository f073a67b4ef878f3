// A faction's stock-wide economy: its economic base, intrinsic production, conversion, wastage, stock targets and capital investment, through a real faction with its regions and structures.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "economy_fixture.h"
#include "factions/faction.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// Builds small economies on the faction Ard, calls one stock-wide calculation at a time and
// compares the result with figures worked out by hand. Cities, other structures, national regions
// and stock levels are the inputs, while merchandise records and rule variables are shared state
// that a test sets before it calls the faction. Several tests run a list of cases against the same
// faction, so a later expectation may rest on what an earlier case left behind. The calculations
// fill a key and value list, and those that take an apply flag change the stock only when it is
// set. Many expected values sit on a rounding tie or a band edge, so changing an input by one can
// change what the check proves.
class IntrinsicProductionTest : public EconomyTest {
 protected:
  // Production and conversion do nothing in mode 1, so without this setting most expectations of
  // both fixtures would fail.
  IntrinsicProductionTest() { rulEconomyMode = 2; }

  // Hands out the shared record itself, so an assignment through it is what the faction's
  // calculations then read. The uid must exist, because the lookup is dereferenced directly.
  TMerchandise& Merc(int32_t uid) { return *Merchandises.Get(uid); }

  // Keeps the list's own order, so a comparison with the result checks the order of the entries as
  // well as their amounts.
  static std::vector<std::pair<int32_t, int32_t>> Pairs(const TDoubleList& list) {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t i = 0; i < list.Count(); ++i) pairs.emplace_back(list.Keys().Get(i), list.Values().Get(i));
    return pairs;
  }

  // A seed whose first hundred-sided roll is (or, with hit false, is not) a 1.
  static uint32_t SeedRollingOne(bool hit) {
    // The search starts at 1, which leaves 0 free to mean that no seed was found.
    for (uint32_t seed = 1; seed < 100000; ++seed) {
      SetRandSeed(seed);
      // This roll uses up the first number of the sequence, so a caller has to set the returned
      // seed again before the code under test rolls.
      if ((Dice(100) == 1) == hit) return seed;
    }
    return 0;
  }
};

// ---- Economic base ----

TEST_F(IntrinsicProductionTest, EconomicBaseCountsCitiesAndLargerStructuresAndTheKind) {
  EXPECT_EQ(Ard->GetEcoBase(), 100) << "an empty faction of kind 0";
  AddStructure(*Ard, 0, CityDef, 5);
  EXPECT_EQ(Ard->GetEcoBase(), 103) << "a level-5 city adds its level minus 2";
  struct Case {
    const char* name;
    int32_t def, level, added;
  } cases[] = {
      // round(12/5) = 2, round(14/4) = round(3.5) = 4 (to even), round(12/3) = 4.
      {"sub-kind 1 at level 2", ChapelDef, 2, 4},
      {"sub-kind 2 at level 3", MarketDef, 3, 12},
      {"sub-kind 3 at level 2", AcademyDef, 2, 8},
      {"a fort adds nothing", FortDef, 4, 0},
      {"a depot adds nothing", DepotDef, 2, 0},
  };
  int32_t expected = 103;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddStructure(*Ard, 1, c.def, c.level);
    // The structures stay, so the total runs on from case to case: 103, 107, 119, 127, and then
    // 127 twice more for the fort and the depot.
    expected += c.added;
    EXPECT_EQ(Ard->GetEcoBase(), expected);
  }
  // A level-1 city takes one off; kind 1 adds 50 instead of 100, kind 2 nothing.
  AddStructure(*Ard, 2, CityDef, 1);
  // The rule of level minus 2 has no floor: 1 - 2 = -1 brings 127 down to 126. The two kinds below
  // then give 76 and 26.
  expected -= 1;
  EXPECT_EQ(Ard->GetEcoBase(), expected);
  Ard->SetFactionKind(1);
  EXPECT_EQ(Ard->GetEcoBase(), expected - 50);
  Ard->SetFactionKind(2);
  EXPECT_EQ(Ard->GetEcoBase(), expected - 100);
}

// The base is summed over the records that hold structures, found once and kept: after every change of which
// records hold some, of their order or of a structure's level, it is what it would be from every record.
TEST_F(IntrinsicProductionTest, EconomicBaseFollowsEveryChangeOfTheRecordsHoldingStructures) {
  // Goes through every region before any structure exists, so that later cases can turn an empty
  // record into one that holds a structure.
  for (int32_t region = 0; region < RegionCount; ++region) Record(*Ard, region);
  // The reference is kept because later cases raise this city's level in place and then take the
  // city out. With the market below, the base starts at 100 + 3 + 12 = 115.
  TStructure& city = AddStructure(*Ard, 1, CityDef, 5);  // 3
  AddStructure(*Ard, 2, MarketDef, 3);                   // 12
  TFaction* vol = AddFaction(1);
  struct Case {
    const char* What;
    std::function<void()> Make;
    int32_t Base;
  };
  // The cases must run in this order, since each base builds on the one before. The city at level
  // 7 counts 5 instead of 3 (127 to 129), its removal takes off those 5 (124), the market's record
  // takes 12 with it (112), and a level-1 market adds 4 (116).
  const std::vector<Case> cases = {
      {"two middle records holding structures", [] {}, 115},
      {"a chapel of level 2 in the first record, which held none", [&] { AddStructure(*Ard, 0, ChapelDef, 2); }, 119},
      {"an academy of level 2 in the last record, which held none",
       [&] { AddStructure(*Ard, RegionCount - 1, AcademyDef, 2); }, 127},
      {"the city raised to level 7, no record taking or letting go of one", [&] { city.Level = 7; }, 129},
      {"the other faction's market in its own record", [&] { AddStructure(*vol, 1, MarketDef, 3); }, 129},
      {"the city taken out of its record",
       [&] {
         Record(*Ard, 1).RemoveStruc(&city);
         Commons->Update(1, 16);
       },
       124},
      {"the market's record freed from the list",
       [&] {
         Ard->Regions->Remove(&Record(*Ard, 2));
         Commons->Update(2, 16);
       },
       112},
      {"the list in the other order",
       [&] { Ard->Regions->Sort([](const TUIDObject& a, const TUIDObject& b) { return b.UID - a.UID; }); }, 112},
      {"and in its own order again",
       [&] { Ard->Regions->Sort([](const TUIDObject& a, const TUIDObject& b) { return a.UID - b.UID; }); }, 112},
      {"the freed record made again with a market of level 1", [&] { AddStructure(*Ard, 2, MarketDef, 1); }, 116},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    c.Make();
    EXPECT_EQ(Ard->GetEcoBase(), c.Base);
    // The second call has no change before it, so it checks that the kept result agrees with the
    // one just worked out.
    EXPECT_EQ(Ard->GetEcoBase(), c.Base) << "asked again";
  }
}

// ---- Intrinsic production ----

TEST_F(IntrinsicProductionTest, MoneyBaseIsTheCapitalCityLevelHalvedForTribesAndCapped) {
  struct Case {
    const char* name;
    int32_t kind, cityLevel, base;
  } cases[] = {
      {"no capital: the floor", 0, 0, 5},
      {"a level-4 city: the floor", 0, 4, 5},
      {"a level-5 city", 0, 5, 5},
      {"a level-6 city", 0, 6, 6},
      {"a level-9 city for a tribe: 9 div 2", 3, 9, 4},
      {"a small city for a tribe: 5 div 2, never below 2", 3, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both lists are emptied so that a city or capital from the previous case cannot answer for
    // this one, above all in cases without a city.
    Ard->Regions->Clear();
    Ard->CapitalRegions.Clear();
    Ard->SetFactionKind(c.kind);
    if (c.cityLevel > 0) {
      AddStructure(*Ard, 0, CityDef, c.cityLevel);
      MakeCapital(*Ard, 0);
    }
    EXPECT_EQ(Ard->GetIntrinsicProdBase(true), c.base);
  }
  // The last case left a tribe with a level-2 capital city. The kind goes back to 0 so that
  // nothing is halved, and the same city is then raised to either side of the cap.
  Ard->SetFactionKind(0);
  Ard->GetCapitalCity(false, false)->Level = 25;
  EXPECT_EQ(Ard->GetIntrinsicProdBase(true), 25);
  Ard->GetCapitalCity(false, false)->Level = 26;
  EXPECT_EQ(Ard->GetIntrinsicProdBase(true), 25) << "capped at 25";
}

TEST_F(IntrinsicProductionTest, NationBaseIsTheNationalRegionCountButNoneForComputerPlayedMinorsAndTribes) {
  for (int32_t r = 0; r < 26; ++r) Ard->NationalRegions.Add(r);
  EXPECT_EQ(Ard->GetIntrinsicProdBase(false), 25) << "26 regions are capped at 25";
  // Deletes by position, so each call takes the entry now in front. Two are needed: 25 regions
  // would give the same result as the cap, and only 24 shows the true count.
  Ard->NationalRegions.Delete(0);
  Ard->NationalRegions.Delete(0);
  EXPECT_EQ(Ard->GetIntrinsicProdBase(false), 24);
  struct Case {
    // Only a kind of 2 or 3 together with an AI level above 0 gives no base. Level 0 and level -1
    // both keep the count of 24, and so does kind 1 at level 1.
    int32_t kind, aiLevel, base;
  } cases[] = {{2, 1, 0}, {3, 2, 0}, {2, 0, 24}, {1, 1, 24}, {3, -1, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " AI level " << c.aiLevel);
    Ard->SetFactionKind(c.kind);
    Ard->AILevel = c.aiLevel;
    EXPECT_EQ(Ard->GetIntrinsicProdBase(false), c.base);
  }
}

TEST_F(IntrinsicProductionTest, IntrinsicProductionScalesTheCoefficientByBaseAndPercentage) {
  AddStructure(*Ard, 0, CityDef, 6);  // money base 6
  MakeCapital(*Ard, 0);
  for (int32_t r = 0; r < 11; ++r) Ard->NationalRegions.Add(r);  // nation base 11, half of it round(5.5) = 6
  Merc(Money).IntrinsicProdCoeff = 125;   // 125 x 6 x 100 / 10000 = 7.5, to the even 8
  Merc(Capital).IntrinsicProdCoeff = 75;  // 4.5 to the even 4
  Merc(Grain).IntrinsicProdCoeff = 100;
  Merc(Coal).IntrinsicProdCoeff = 100;
  Merc(Steel).IntrinsicProdCoeff = 100;
  Ard->SetResource(Coal, 119);   // 11 - 119 div 20 = 6 against round(5.5) = 6
  Ard->SetResource(Steel, 400);  // 11 - 20 falls below the half: 6
  Ard->ChangeIntrinsicProdCoeff(Grain, 30);  // 130 percent of 11 = 14.3
  TDoubleList list;
  Ard->GetIntrinsicProds(list);
  // The stock of Coal and Steel lowers their base, but not below half of 11, which is why both
  // come to 6 although Steel has far more in stock.
  EXPECT_EQ(Pairs(list), (std::vector<std::pair<int32_t, int32_t>>{{Money, 8}, {Capital, 4}, {Steel, 6}, {Coal, 6}, {Grain, 14}}));
  EXPECT_EQ(Ard->GetIntrinsicProd(Grain), 14);
  Ard->SetResource(Coal, 79);  // 11 - 3 = 8
  EXPECT_EQ(Ard->GetIntrinsicProd(Coal), 8);

  // A modifier that takes the percentage to 0 or below drops the merchandise.
  SetFacModCell(*Ard, 198, Grain, -130);
  // Grain still has the 30 added above, so the percentage is 100 + 30 - 130 = 0. With -129 it is
  // 1, and 11 x 1 / 100 = 0.11 rounds to 0, yet the entry is made.
  EXPECT_EQ(Ard->GetIntrinsicProd(Grain), 0);
  Ard->GetIntrinsicProds(list);
  EXPECT_FALSE(list.HasKey(Grain));
  SetFacModCell(*Ard, 198, Grain, -129);
  EXPECT_EQ(Ard->GetIntrinsicProd(Grain), 0) << "1 percent of 11 rounds to 0 but the pair is listed";
  Ard->GetIntrinsicProds(list);
  EXPECT_TRUE(list.HasKey(Grain));

  // The list still holds Grain from the call above, so the count of 0 shows that it is emptied
  // even when nothing is produced.
  rulEconomyMode = 1;
  Ard->GetIntrinsicProds(list);
  EXPECT_EQ(list.Count(), 0) << "only the second economy mode produces";
}

TEST_F(IntrinsicProductionTest, CoefficientChangesMakeRaiseAndDropEntries) {
  Ard->ChangeIntrinsicProdCoeff(Grain, -5);
  EXPECT_FALSE(Ard->IntrinsicProdCoeffs.HasKey(Grain)) << "a negative change makes no entry";
  Ard->ChangeIntrinsicProdCoeff(Grain, 5);
  Ard->ChangeIntrinsicProdCoeff(Grain, 3);
  EXPECT_EQ(Ard->GetIntrinsicProdCoeff(Grain), 8);
  // 5 + 3 - 7 = 1 is the lowest value that keeps its entry. The next step reaches 0 and removes
  // the key instead of storing a zero.
  Ard->ChangeIntrinsicProdCoeff(Grain, -7);
  EXPECT_EQ(Ard->GetIntrinsicProdCoeff(Grain), 1) << "1 stays";
  Ard->ChangeIntrinsicProdCoeff(Grain, -1);
  EXPECT_FALSE(Ard->IntrinsicProdCoeffs.HasKey(Grain)) << "below 1 the entry goes";
  Ard->ChangeResDiscoveryPerc(Coal, 12);
  Ard->ChangeResDiscoveryPerc(Coal, -2);
  EXPECT_EQ(Ard->GetResDiscoveryPerc(Coal), 10);
  EXPECT_EQ(Ard->GetResDiscoveryPerc(Steel), 0);

  ResetLogger();
  // The count is the first uid past the valid range and -1 the last one before it, so the two
  // calls try both ends. Each has to log one line, and the first must leave no entry.
  Ard->ChangeIntrinsicProdCoeff(MerchandiseCount, 5);
  Ard->ChangeResDiscoveryPerc(-1, 5);
  EXPECT_EQ(CountLogLinesWith({"TFaction.ChangeIntrinsicProdCoeff", "Erroneous UID:", std::to_string(MerchandiseCount)}), 1);
  EXPECT_EQ(CountLogLinesWith({"TFaction.ChangeResDiscoveryPerc", "Erroneous UID:", "-1"}), 1);
  EXPECT_FALSE(Ard->IntrinsicProdCoeffs.HasKey(MerchandiseCount));
}

// ---- Conversion ----

class ConversionTest : public IntrinsicProductionTest {
 protected:
  // The base fixture's constructor has already chosen mode 2. The capital is set up here because
  // conversion yields nothing without one, and the price function reads coalPrice at each call, so
  // a change to the field takes effect at once.
  ConversionTest() {
    AddStructure(*Ard, 0, CityDef, 5);
    MakeCapital(*Ard, 0);
    RuleLinks.MerchandisePrice = [this](int32_t uid) { return uid == Coal ? coalPrice : 3; };
    Merc(Coal).MaxConversionPerc = 40;
    Merc(Coal).ConvertToMerc = Capital;
  }
  int32_t coalPrice = 7;
};

TEST_F(ConversionTest, PercentageDefaultsToHalfTheMaximumAndSmallStocksStay) {
  EXPECT_EQ(Ard->GetCurrentConversionPercentage(Coal), 20);
  Merc(Coal).MaxConversionPerc = 45;
  EXPECT_EQ(Ard->GetCurrentConversionPercentage(Coal), 22) << "22.5 to the even 22";
  Ard->SetCurrentConversionPercentage(Coal, 40);
  // Setting 40 first gives the 0 an existing choice to replace. Were 0 taken as not chosen, the
  // answer would fall back to the default of 22.
  Ard->SetCurrentConversionPercentage(Coal, 0);
  EXPECT_EQ(Ard->GetCurrentConversionPercentage(Coal), 0) << "a chosen 0 is kept";
  Ard->SetCurrentConversionPercentage(Coal, 40);
  // Steel is received one for one, so its stock shows directly how many units of Coal were
  // converted.
  Merc(Coal).ConvertToMerc = Steel;
  struct Case {
    // At 40 percent the amounts round to the nearest unit: 1 gives 0.4 and so 0, 2 gives 0.8 and
    // so 1, 3 gives 1.2 and so 1, and 4 gives 1.6 and so 2.
    int32_t stock, converted;
  } cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {10, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stock);
    Ard->SetResource(Coal, c.stock);
    // Converted units are added to what is there, so Steel has to start from 0 in each case.
    Ard->SetResource(Steel, 0);
    TDoubleList list;
    Ard->ConvertMerchandises(list, false, true);
    EXPECT_EQ(Ard->GetResource(Coal), c.stock - c.converted);
    EXPECT_EQ(Ard->GetResource(Steel), c.converted);
    EXPECT_EQ(list.GetValue(Coal), -c.converted);
  }
  // A single unit stays even when all of it is to be converted.
  Ard->SetCurrentConversionPercentage(Coal, 100);
  Ard->SetResource(Coal, 1);
  TDoubleList list;
  Ard->ConvertMerchandises(list, false, true);
  EXPECT_EQ(Ard->GetResource(Coal), 1);
  Ard->SetResource(Coal, 2);
  Ard->ConvertMerchandises(list, false, true);
  EXPECT_EQ(Ard->GetResource(Coal), 0);
}

TEST_F(ConversionTest, IntoMoneyOrCapitalAtThePriceIntoGoodsOneForOneIntoSupplyInTheCapitalRegion) {
  // 100 is above Coal's maximum of 40 and still takes full effect: the maximum sets the default
  // but does not limit a chosen percentage.
  Ard->SetCurrentConversionPercentage(Coal, 100);
  Ard->SetResource(Coal, 10);
  TDoubleList list;
  Ard->ConvertMerchandises(list, false, false);
  // Units taken are listed as negative and the yield as positive: 10 Coal at the price of 7 give
  // 70 Capital.
  EXPECT_EQ(Pairs(list), (std::vector<std::pair<int32_t, int32_t>>{{Coal, -10}, {Capital, 70}}));
  EXPECT_EQ(Ard->GetResource(Coal), 10) << "without apply the stock stays";
  Ard->ConvertMerchandises(list, false, true);
  EXPECT_EQ(Ard->GetResource(Capital), 70);
  EXPECT_EQ(Ard->GetResource(Coal), 0);

  Merc(Coal).ConvertToMerc = Steel;
  Ard->SetResource(Coal, 10);
  Ard->ConvertMerchandises(list, false, true);
  EXPECT_EQ(Ard->GetResource(Steel), 10);

  Merc(Coal).ConvertToMerc = Supply;
  ecoSupplyConversion = 10;
  Ard->SetResource(Coal, 10);
  Ard->ConvertMerchandises(list, false, true);
  // The same list has served every call so far, and only the newest entry is in it, so each
  // conversion starts it afresh. Supply has no entry of its own because it goes to the region.
  EXPECT_EQ(Pairs(list), (std::vector<std::pair<int32_t, int32_t>>{{Coal, -10}}));
  // The capital is in region 0, and 10 Coal times the conversion factor of 10 make 100. Ammo uses
  // the same factor below: 3 x 10 = 30.
  EXPECT_EQ(Commons->Get(0)->SupplyStock, 100);
  EXPECT_EQ(Ard->GetResource(Supply), 0) << "supply goes to the capital region, not the stock";
  Merc(Coal).ConvertToMerc = Ammo;
  Ard->SetResource(Coal, 3);
  Ard->ConvertMerchandises(list, false, true);
  EXPECT_EQ(Commons->Get(0)->AmmoStock, 30);
}

TEST_F(ConversionTest, StartStockIsConvertedWhenAskedAndNothingWithoutCapitalOrForTribes) {
  Ard->SetCurrentConversionPercentage(Coal, 50);
  Ard->SetResource(Coal, 10);
  // The two stocks differ so that the result tells which was read: half of the start stock is 10,
  // while half of the current stock would be 5.
  Ard->StartStock.Add(Coal, 20);
  TDoubleList list;
  Ard->ConvertMerchandises(list, true, false);
  EXPECT_EQ(list.GetValue(Coal), -10);
  EXPECT_EQ(list.GetValue(Capital), 70);

  // Grain takes no part in the conversion and serves as a marker: it survives if the call returns
  // before touching the list and disappears if the list is emptied first.
  list.Add(Grain, 1);
  Ard->SetFactionKind(3);
  Ard->ConvertMerchandises(list, false, true);
  EXPECT_EQ(list.GetValue(Grain), 1) << "a tribe leaves the list untouched";
  Ard->SetFactionKind(0);
  rulEconomyMode = 1;
  Ard->ConvertMerchandises(list, false, true);
  EXPECT_EQ(list.GetValue(Grain), 1);
  rulEconomyMode = 2;
  Ard->CapitalRegions.Clear();
  Ard->ConvertMerchandises(list, false, true);
  EXPECT_EQ(list.Count(), 0) << "without a capital the list is emptied and nothing converts";
  // Three calls with apply set have run by now, and none of them took any Coal.
  EXPECT_EQ(Ard->GetResource(Coal), 10);
}

TEST_F(ConversionTest, InflatingMerchandiseRaisesInflationOnARollOfOne) {
  Merc(Coal).Attributes = "*GenerateInflation*";
  Ard->SetCurrentConversionPercentage(Coal, 50);
  for (const bool hit : {true, false}) {
    SCOPED_TRACE(hit);
    const uint32_t seed = SeedRollingOne(hit);
    ASSERT_NE(seed, 0u);
    Ard->SetResource(Coal, 10);
    Ard->SetInflation(4);
    // The search for the seed has rolled dice itself, so the seed is set again right before the
    // conversion to make its roll the first of the sequence.
    SetRandSeed(seed);
    TDoubleList list;
    Ard->ConvertMerchandises(list, false, true);
    EXPECT_EQ(Ard->GetInflation(), hit ? 5 : 4);
  }
  // Without apply no die is rolled.
  const uint32_t seed = SeedRollingOne(true);
  SetRandSeed(seed);
  Ard->SetResource(Coal, 10);
  TDoubleList list;
  Ard->ConvertMerchandises(list, false, false);
  // The seed's first roll is a 1, so drawing it here shows that the conversion before it used no
  // number.
  EXPECT_EQ(Dice(100), 1);
}

// ---- Wastage ----

TEST_F(IntrinsicProductionTest, WastageTakesFivePercentPerTargetHeldBeyondFourTimesIt) {
  Merc(Grain).AIStockpileCoeff = 50;  // target 50 at base 100
  struct Case {
    // The loss is 5 percent for each whole target held after the first three. 300 div 50 = 6
    // leaves 3 steps, 15 percent or 45; 249 div 50 = 4 leaves one step, and 12.45 rounds to 12. At
    // 199 only 3 whole targets are held, so nothing is lost.
    int32_t stock, lost;
  } cases[] = {{300, 45}, {250, 25}, {249, 12}, {200, 10}, {199, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stock);
    Ard->SetResource(Grain, c.stock);
    TDoubleList list;
    Ard->CalcMerchandisesWastage(list, false, false, false, true);
    EXPECT_EQ(list.GetValue(Grain), c.lost);
    // A merchandise that loses nothing gets no entry at all, rather than one with the value 0.
    EXPECT_EQ(list.HasKey(Grain), c.lost > 0);
    EXPECT_EQ(Ard->GetResource(Grain), c.stock - c.lost);
  }
}

TEST_F(IntrinsicProductionTest, WastageScalesWithTheEconomicBaseAndSparesWhatCannotBeTraded) {
  // A level-7 city: base 105, target round(52.5) = 52, four times 208.
  AddStructure(*Ard, 0, CityDef, 7);
  Merc(Grain).AIStockpileCoeff = 20;  // below 50: counted as 50
  Ard->SetResource(Grain, 207);
  TDoubleList list;
  Ard->CalcMerchandisesWastage(list, false, false, false, false);
  EXPECT_EQ(list.Count(), 0);
  Ard->SetResource(Grain, 208);
  Ard->CalcMerchandisesWastage(list, false, true, true, false);
  // 208 div 52 = 4 is one step beyond the free three, and 5 percent of 208 is 10.4, rounded to 10.
  EXPECT_EQ(list.GetValue(Grain), 10);
  EXPECT_EQ(Ard->GetResource(Grain), 208) << "without apply the stock stays";
  EXPECT_EQ(CountLogLinesWith({"Resources Wastage", "Grain", "lost:", "10"}), 2) << "one line per log flag";

  // Modifier 224 raises the target: 100 + 100 percent of 50 at base 105.
  SetFacModCell(*Ard, 224, Grain, 100);
  Merc(Grain).AIStockpileCoeff = 50;
  // The economic base is not part of this target, which is 100 although the base is 105. Even four
  // times 100 is more than the 208 in stock, so the wastage seen above is gone.
  EXPECT_EQ(Ard->GetAIStockpileTarget(Grain), 100);
  Ard->CalcMerchandisesWastage(list, false, false, false, false);
  EXPECT_EQ(list.Count(), 0);

  // Untradeable or immaterial merchandises never waste; the start stock is read when asked.
  Merc(Coal).AIStockpileCoeff = 50;
  Merc(Coal).Immaterial = true;
  Ard->SetResource(Coal, 1000);
  Ard->SetResource(Rare, 1000);
  // 1000 div 52 = 19 whole targets, less the free three, make 16 steps of 5 percent, so 800 units
  // are lost.
  Ard->StartStock.Add(Steel, 1000);
  Ard->CalcMerchandisesWastage(list, true, false, false, true);
  EXPECT_EQ(Pairs(list), (std::vector<std::pair<int32_t, int32_t>>{{Steel, 800}}))
      << "16 steps of 52 from 1000: 80 percent";
}

TEST_F(IntrinsicProductionTest, StockTargetsFollowTheirModifiers) {
  Merc(Steel).AIStockpileCoeff = 30;
  Merc(Steel).AIMaintainCoeff = 15;
  EXPECT_EQ(Ard->GetAIStockpileTarget(Steel), 30);
  EXPECT_EQ(Ard->GetAIMaintainTarget(Steel), 15);
  // Each modifier acts on one target only: 224 halves the stockpile target from 30 to 15, and 225
  // raises the maintain target to 110 percent of 15.
  SetFacModCell(*Ard, 224, Steel, -50);
  SetFacModCell(*Ard, 225, Steel, 10);
  EXPECT_EQ(Ard->GetAIStockpileTarget(Steel), 15);
  EXPECT_EQ(Ard->GetAIMaintainTarget(Steel), 16) << "16.5 to the even 16";
  EXPECT_EQ(Ard->GetAIStockpileTarget(Coal), 0) << "another merchandise's scope is not read";
}

// ---- Capital investment ----

TEST_F(IntrinsicProductionTest, CapitalInvestmentByBand) {
  struct Case {
    int32_t capital, investment;
  } cases[] = {{0, 0},        {1499, 0},     {1500, 75},    {2000, 75},     {2001, 100},   {2350, 100},
               {2351, 150},   {2750, 150},   {2751, 200},   {3500, 200},    {3501, 300},   {4250, 300},
               {4251, 500},   {5000, 500},   {5001, 750},   {10000, 750},   {10001, 1000}, {15000, 1000},
               {15001, 1500}, {15099, 1500}, {15100, 1510}, {99999, 9990}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capital);
    Ard->SetCapitalAsset(c.capital);
    EXPECT_EQ(Ard->GetCapitalInvestment(), c.investment);
  }
}

// ---- Capital choice ----

TEST_F(IntrinsicProductionTest, CapitalIsTheFirstStrictlyHighestEntryThatQualifies) {
  // Region 2 alone gets a city. It ties with region 1 at 5, so it can only be chosen when the
  // search asks for a city.
  AddStructure(*Ard, 2, CityDef, 3);
  Ard->CapitalRegions.Add(1, 5);
  Ard->CapitalRegions.Add(2, 5);
  Ard->CapitalRegions.Add(3, 4);
  int32_t coeff = 0;
  EXPECT_EQ(Ard->FindCapitalRegion(coeff, false, false)->UID, 1) << "ties go to the first";
  EXPECT_EQ(coeff, 5);
  EXPECT_EQ(Ard->FindCapitalRegion(coeff, true, false)->UID, 2) << "only region 2 has a city";
  Ard->CapitalRegions.Clear();
  EXPECT_EQ(Ard->FindCapitalRegion(coeff, false, false), nullptr);
  // The calls above left a value in coeff, so the 0 shows that a search without a result resets
  // it.
  EXPECT_EQ(coeff, 0);
}

}  // namespace
}  // namespace tolk::testing
