// Tests of the economy module and the trade entries: the trade areas file, price coefficients and prices, the entry text with markup, a faction's entries and trade management.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "core/rounding.h"
#include "core/save_blocks.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/trade_entries.h"
#include "map/areas.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "trade_world.h"

namespace tolk::testing {
namespace {

// ---- The trade areas file ----

class TradeAreasFileTest : public FactionTest {
 protected:
  // Makes regions 0 to 341 and areas 0 to 12, each area holding the region of its own number.
  // Boxes 340 and 341 are thus the last two regions, and the area numbers 13 and -1 fall just
  // outside the list.
  TradeAreasFileTest() {
    RegionDefs = std::make_unique<TRegionDefs>();
    for (int32_t uid = 0; uid < 342; ++uid) {
      auto def = std::make_unique<TRegionDef>();
      def->UID = uid;
      RegionDefs->Add(std::move(def));
    }
    Areas = std::make_unique<TAreas>();
    for (int32_t uid = 0; uid <= 12; ++uid) {
      auto area = std::make_unique<TArea>();
      area->UID = uid;
      area->Name = "Area " + std::to_string(uid);
      area->Hierarchy = 0;
      area->Add(uid);
      Areas->Add(std::move(area));
    }
  }
  // The areas and region definitions are globals filled by this fixture, so they are emptied here
  // for the tests that follow.
  ~TradeAreasFileTest() override {
    ResetAreasAndTheaters();
    ResetRegionDefs();
  }

  // Writes the text to the one file name used by this fixture and builds a module from it. The
  // caller owns the module and decides when it dies, which matters because the module puts
  // pointers to its trade areas into the global areas and region definitions.
  std::unique_ptr<TEcoModule> Load(const std::string& text) {
    Folder.Write("TradeAreas.ini", text);
    return std::make_unique<TEcoModule>(nullptr, Folder.Root + "TradeAreas.ini");
  }

  TempFolder Folder;
};

TEST_F(TradeAreasFileTest, ALineMakesItsRegionsConvoyBoxesOfItsArea) {
  {
    // The first line is a remark and makes no trade area. The second names area 12 and then its
    // two boxes. The module lives in this inner block so that its destruction can be checked after
    // the closing brace.
    auto module = Load("// the areas\r\n12|340|341\r\n");
    ASSERT_EQ(module->Count(), 1);
    const TTradeAreaInfo* tradeArea = module->GetTradeAreaByUID(12);
    ASSERT_NE(tradeArea, nullptr);
    EXPECT_EQ(tradeArea->Name, "Area 12");
    EXPECT_EQ(tradeArea->Area, Areas->Get(12));
    EXPECT_EQ(Areas->Get(12)->TradeAreaInfo, tradeArea);
    ASSERT_EQ(tradeArea->ConvoyBoxRegions.Count(), 2);
    EXPECT_EQ(tradeArea->ConvoyBoxRegions.Get(0), 340);
    EXPECT_EQ(tradeArea->ConvoyBoxRegions.Get(1), 341);
    for (int32_t box : {340, 341}) {
      const TRegionDef* def = RegionDefs->Get(box);
      EXPECT_TRUE(def->IsTradeHub);
      ASSERT_EQ(def->TradeAreas.size(), 1u);
      EXPECT_EQ(def->TradeAreas[0], tradeArea);
      EXPECT_TRUE(RegionDefs->TradeHubRegions.Contains(box, false));
    }
    EXPECT_FALSE(RegionDefs->Get(339)->IsTradeHub);
    EXPECT_EQ(RegionDefs->Get(12)->TradeAreaInfo, tradeArea);
    EXPECT_EQ(module->GetTradeAreaOfRegion(12), tradeArea);
    // Region 11 does belong to an area, but no line of the file made a trade area of it, so the
    // lookup gives null.
    EXPECT_EQ(module->GetTradeAreaOfRegion(11), nullptr);
    EXPECT_EQ(CountLogLines("[Error"), 0);
  }
  // Freed with its game, the module leaves no reference to itself behind.
  EXPECT_EQ(Areas->Get(12)->TradeAreaInfo, nullptr);
  EXPECT_FALSE(RegionDefs->Get(340)->IsTradeHub);
  EXPECT_TRUE(RegionDefs->Get(340)->TradeAreas.empty());
  EXPECT_EQ(RegionDefs->Get(12)->TradeAreaInfo, nullptr);
}

TEST_F(TradeAreasFileTest, ALineNamingNoAreaIsSkippedWithItsLogLine) {
  // An alias that cannot be resolved and a number without an area take different log texts. 13 is
  // one above the last area, and -1 is below the first.
  struct Case {
    const char* Line;
    const char* LogText;
  };
  const Case cases[] = {
      {"Nowhere|340", "Unable to find the UID for Trade Area of alias"},
      {"$Nowhere|340", "Unable to find the UID for Trade Area of alias"},
      {"13|340", "is not defined as an area"},
      {"-1|340", "is not defined as an area"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    ResetLogger();
    // A good line goes in front of the bad one. A count of 1 then shows that the bad line is
    // dropped without taking the rest of the file with it.
    auto module = Load(std::string("3|7\r\n") + c.Line + "\r\n");
    EXPECT_EQ(module->Count(), 1);
    EXPECT_EQ(module->TradeAreaUIDs.Count(), 1);
    EXPECT_NE(module->GetTradeAreaByUID(3), nullptr);
    EXPECT_FALSE(RegionDefs->Get(340)->IsTradeHub) << "the skipped line's box";
    EXPECT_EQ(CountLogLinesWith({"TEcoModule.Create", c.LogText}), 1);
    // A bad line is logged, but it does not ask the program to end.
    EXPECT_EQ(Services.Termination.Requests, 0);
  }
}

TEST_F(TradeAreasFileTest, BadBoxesAreReportedAndTheLineStillMakesItsArea) {
  // The alias Bay gives two log lines: it cannot be found, and the 0 it then reads as is a wrong
  // box. The literal 0 on the second line gives the wrong box message alone, so that message
  // appears twice and the other once.
  auto module = Load("4|Bay\r\n5|0|6\r\n");
  ASSERT_EQ(module->Count(), 2);
  EXPECT_EQ(CountLogLines("Unable to find the UID of the MTB for Trade Area of alias"), 1);
  // A box of 0 (what a bad alias reads as) is reported and still taken.
  EXPECT_EQ(CountLogLines("Wrong alias for a MTB in string"), 2);
  const TTradeAreaInfo* five = module->GetTradeAreaByUID(5);
  ASSERT_NE(five, nullptr);
  ASSERT_EQ(five->ConvoyBoxRegions.Count(), 2);
  EXPECT_EQ(five->ConvoyBoxRegions.Get(0), 0);
  EXPECT_EQ(five->ConvoyBoxRegions.Get(1), 6);
}

TEST_F(TradeAreasFileTest, AnEmptyFileIsReportedAndAMissingOneIsNot) {
  // Lines holding nothing but blanks count as no content, so this file is as empty as one of zero
  // length.
  auto empty = Load("\r\n  \r\n");
  EXPECT_EQ(empty->Count(), 0);
  EXPECT_EQ(CountLogLinesWith({"[Error", "Trade areas definition file exists, but is empty."}), 1);
  ResetLogger();
  // The flag turns the same finding from an error into a report, which the two counts below tell
  // apart by the prefix of the log line.
  sysIsPrototype = true;
  auto prototype = Load("");
  EXPECT_EQ(CountLogLinesWith({"(Reporting)", "Trade areas definition file exists, but is empty."}), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  ResetLogger();
  TEcoModule none(nullptr, Folder.Root + "NoSuchFile.ini");
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(CountLogLines("TEcoModule"), 0);
}

TEST_F(TradeAreasFileTest, GetOutsideTheListGivesNothingWithAnErrorLine) {
  auto module = Load("3|7\r\n");
  EXPECT_EQ(module->Get(0)->AreaUID, 3);
  // The list has one element, so 1 is the first index past its end and -1 the one before its
  // start. Both give null and a log line.
  for (int32_t index : {-1, 1}) {
    ResetLogger();
    EXPECT_EQ(module->Get(index), nullptr);
    EXPECT_EQ(CountLogLinesWith({"[Error", "TEcoModule.Get", "Index out of range (Index/MaxIndex):"}), 1);
  }
  TEcoResources entries;
  ResetLogger();
  EXPECT_EQ(entries.Get(0), nullptr);
  EXPECT_EQ(CountLogLinesWith({"[Error", "TEcoResources.Get", "EcoResources Index out of range (Index/MaxIndex):"}), 1);
  EXPECT_EQ(Services.Termination.Requests, 0);
}

// ---- Price coefficients ----

class PriceTest : public TradeTest {
 protected:
  // The coefficient of grain after one area with the given volumes.
  int32_t AlterOnce(const std::vector<int32_t>& wanted, const std::vector<int32_t>& offered) {
    // The coefficients live in the module and carry over from call to call, so two calls without a
    // Reset behave like two areas settled one after the other. The requests belong to one faction
    // and the offers to another, all in the same area.
    TEcoResources purchases, sales;
    for (int32_t q : wanted) AddEntry(purchases, Grain, q, AreaWest, Vol->UID);
    for (int32_t q : offered) AddEntry(sales, Grain, q, AreaWest, Mar->UID);
    Module->AlterNewPricesCoeffs(purchases, sales);
    return Module->PriceCoeffs.GetValue(Grain);
  }
  // Puts the coefficients back to 100, the value from which the expected changes are counted.
  void Reset() { Module->ResetPricesCoeffs(); }
};

TEST_F(PriceTest, TheCoefficientMovesByTheRatioOfWantedToOffered) {
  struct Case {
    int32_t Wanted, Offered, Change;
  };
  // The step depends on wanted / offered: +10 from 0.9, +6 from 0.8, +3 from 0.7, +2 from 0.5,
  // then -2 down to 0.3, -3 down to 0.2, -6 down to 0.1 and -10 below that. The pairs such as 90
  // and 89, or 50 and 49, stand on both sides of a bound. A small offer holds the rise down: 90
  // wanted against 4 gives +4 and not +10.
  const Case cases[] = {
      {90, 100, 10}, {90, 4, 4},   {200, 100, 10}, {89, 100, 6},  {80, 100, 6},  {79, 100, 3},  {70, 100, 3},
      {69, 100, 2},  {50, 100, 2}, {49, 100, -2},  {30, 100, -2}, {29, 100, -3}, {20, 100, -3}, {19, 100, -6},
      {10, 100, -6}, {9, 100, -10}, {0, 100, -10}, {0, 4, -3},    {1, 3, -2},   {1, 1, 1}, {0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Wanted) + " against " + std::to_string(c.Offered));
    Reset();
    EXPECT_EQ(AlterOnce({c.Wanted}, {c.Offered}), 100 + c.Change);
  }
  // Nothing offered moves nothing.
  Reset();
  EXPECT_EQ(AlterOnce({50}, {}), 100);
}

TEST_F(PriceTest, AnAreasVolumesAreTheTotalsOfItsEntries) {
  Reset();
  // 90 wanted against 60 + 60 offered is a ratio of 0.75: +3. The first
  // offer alone (0 1.5) would give +10.
  EXPECT_EQ(AlterOnce({90}, {60, 60}), 103);
  Reset();
  // 40 + 50 wanted against 100 offered: +10.
  EXPECT_EQ(AlterOnce({40, 50}, {100}), 110);
}

TEST_F(PriceTest, CoefficientsStayWithin25And125) {
  Reset();
  // No Reset between the three calls: the coefficient goes from 100 to 110 and 120, and the third
  // step, which would give 130, is cut to 125.
  EXPECT_EQ(AlterOnce({90}, {100}), 110);
  EXPECT_EQ(AlterOnce({90}, {100}), 120);
  EXPECT_EQ(AlterOnce({90}, {100}), 125);
  Reset();
  // A step of -10 from 30 would give 20, so this start is low enough to reach the lower bound in a
  // single call.
  Module->PriceCoeffs.SetValue(Grain, 30, false, false);
  EXPECT_EQ(AlterOnce({0}, {100}), 25);
  // At 25 a coefficient stays there for the rest of the turn's areas.
  EXPECT_EQ(AlterOnce({90}, {100}), 25);
}

TEST_F(PriceTest, GoodsAboveTheirBasePriceRiseSlowerAndFallFaster) {
  // At 20 against a base of 10, the usual +10 is halved to +5 and the usual -10 doubled to -20,
  // which pulls a high price back towards its base.
  Module->SetMerchandisePrice(Grain, 20);  // twice the base price
  Reset();
  EXPECT_EQ(AlterOnce({90}, {100}), 105);
  Reset();
  EXPECT_EQ(AlterOnce({0}, {100}), 80);
}

TEST_F(PriceTest, NewPricesAreClampedToTheirBounds) {
  struct Case {
    int32_t Base, Price, Coeff, Expected;
    const char* Message;
  };
  // A new price is the old one times the coefficient in percent, held between 55 percent of the
  // base, rounded up, and twice the base. For a base of 10 and a price of 8 at 25 the product is
  // 2, so the lower bound of 5.5 applies and gives 6. In the first row the price is already at its
  // ceiling and does not move, so no message is expected.
  const Case cases[] = {
      {10, 20, 150, 20, nullptr},                  // 30, above twice the base
      {10, 19, 110, 20, "strMerchPriceUp"},        // 20.9 rounds to 20 or 21
      {10, 10, 120, 12, "strMerchPriceUp"},
      {10, 8, 25, 6, "strMerchPriceDown"},         // the ceiling of 5.5
      {11, 8, 25, 7, "strMerchPriceDown"},         // the ceiling of 6.05, not its rounding
      {10, 12, 90, 11, "strMerchPriceDown"},       // 10.8 rounds at random, 11 at the most
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Price) + " at " + std::to_string(c.Coeff));
    // The events are emptied for each case because the checks below count messages, and those of
    // the case before would be counted too.
    for (TFaction* faction : {Ard, Vol, Mar}) faction->Events->Clear();
    Merchandises.Get(Grain)->Price = c.Base;
    Module->SetMerchandisePrice(Grain, c.Price);
    Reset();
    Module->PriceCoeffs.SetValue(Grain, c.Coeff, false, false);
    Module->ApplyNewPrices();
    // The product 10.8 is rounded by chance, so this row accepts both neighbours instead of the
    // single expected price.
    if (c.Coeff == 90) {
      EXPECT_GE(Module->GetMerchandisePrice(Grain), 10);
      EXPECT_LE(Module->GetMerchandisePrice(Grain), 11);
    } else {
      EXPECT_EQ(Module->GetMerchandisePrice(Grain), c.Expected);
    }
    if (c.Message) {
      // 10.8 may round down to the base price, which is told as its return.
      const std::string message = Module->GetMerchandisePrice(Grain) == c.Base ? "strMerchPriceNominal" : c.Message;
      EXPECT_EQ(CountMessages(*Ard, message), 1);
      EXPECT_EQ(CountMessages(*Vol, message), 1) << "every faction is told";
    } else {
      EXPECT_EQ(Ard->Events->Count(), 0);
    }
  }
}

TEST_F(PriceTest, AtAnEvenCoefficientAPriceDriftsBackToItsBaseOnATenPercentRoll) {
  Module->SetMerchandisePrice(Grain, 12);
  Reset();
  // The list holds the same value throughout, so it does not matter which of the draws belongs to
  // the grain. The index goes back to 0 with each new list, to start reading at its beginning.
  PreRolledDice.assign(60, 11);
  PreRolledIndex = 0;
  Module->ApplyNewPrices();
  EXPECT_EQ(Module->GetMerchandisePrice(Grain), 12) << "a roll of 11 keeps the price";
  EXPECT_EQ(Ard->Events->Count(), 0);
  PreRolledDice.assign(60, 10);
  PreRolledIndex = 0;
  Module->ApplyNewPrices();
  EXPECT_EQ(Module->GetMerchandisePrice(Grain), 11);
  EXPECT_EQ(CountMessages(*Ard, "strMerchPriceDown"), 1);
  // The dice are still at 10, so the price takes a second step from 11 to 10. That is the base,
  // and the move is told as a return to the nominal price instead of another fall.
  Module->ApplyNewPrices();
  EXPECT_EQ(Module->GetMerchandisePrice(Grain), 10);
  const TGameEvent* nominal = FindMessage(*Ard, "strMerchPriceNominal");
  ASSERT_NE(nominal, nullptr);
  EXPECT_EQ(nominal->Param1, "10");
  EXPECT_EQ(nominal->Param2, "Grain");
  // The prepared dice are global and would otherwise feed the rolls of later tests.
  ClearPreRolledDice();
}

TEST_F(PriceTest, PricesAreSavedAsAKeyedListAndNeverBelow1) {
  EXPECT_EQ(Module->SerializePrices(), "NULL");
  EXPECT_EQ(Module->GetMerchandisePrice(Grain), 10) << "the base price without an entry";
  // A price of 0 is raised to 1 when it is set, and the saved text below holds that 1.
  Module->SetMerchandisePrice(Grain, 0);
  EXPECT_EQ(Module->GetMerchandisePrice(Grain), 1);
  Module->SetMerchandisePrice(Steel, 14);
  const std::string text = Module->SerializePrices();
  // Pairs of merchandise and price: grain is 22 at 1, steel is 2 at 14.
  EXPECT_EQ(text, "22|1|2|14|");
  TEcoModule other(nullptr, Folder.Root + "TradeAreas.ini");
  other.UnSerializePrices(text);
  EXPECT_EQ(other.GetMerchandisePrice(Steel), 14);
  // A price below 1 in the text is logged and not taken over. The steel then reads as its base
  // price of 10, not as the 14 loaded just before.
  other.UnSerializePrices("2|-5|");
  EXPECT_EQ(other.GetMerchandisePrice(Steel), 10);
  EXPECT_EQ(CountLogLines("Price below 1"), 1);
}

// ---- The entry text ----

class EntryTextTest : public TradeTest {};

TEST_F(EntryTextTest, AMarkedUpEntryKeepsItsBasePriceThroughSaveCopyAndReload) {
  TEcoResources list;
  AddEntry(list, Grain, 30, AreaEast, Ard->UID, 12, true);
  EXPECT_EQ(list.Get(0)->GetUnitPrice(), 15);
  const std::string text = list.Serialize();
  // The fields are merchandise, quantity, area, owner, price, markup flag and turns left, followed
  // by three placeholders. The price written is 12, not the 15 a buyer pays: a saved 15 would be
  // marked up again after loading and come to 19.
  EXPECT_EQ(text, "22|30|1|" + std::to_string(Ard->UID) + "|12|1|9999|PH1|PH2|PH3&");
  TEcoResources read;
  read.UnSerialize(text);
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(read.Get(0)->Price, 12);
  EXPECT_TRUE(read.Get(0)->Markup);
  EXPECT_EQ(read.Get(0)->GetUnitPrice(), 15);
  auto copy = TEcoResourceInfos::CreateCopy(*read.Get(0));
  EXPECT_EQ(copy->Price, 12);
  TEcoResourceInfos assigned;
  assigned.Assign(*copy);
  EXPECT_EQ(assigned.Price, 12);
  // Written again, the same text: the markup never compounds.
  TEcoResources again;
  again.AddFrom(read, true);
  EXPECT_EQ(again.Serialize(), text);

  // Through the faction block as well.
  AddEntry(*Ard->SaleEntries, Grain, 30, AreaEast, Ard->UID, 12, true);
  TextLines lines;
  ASSERT_TRUE(Ard->Serialize(lines));
  TextLines block(lines.begin(), lines.end());
  // The list is emptied before reading, so the one entry found afterwards must have come from the
  // block.
  Ard->SaleEntries->Clear();
  BlockLines blockLines(block);
  ASSERT_TRUE(Ard->UnSerialize(blockLines));
  ASSERT_EQ(Ard->SaleEntries->Count(), 1);
  EXPECT_EQ(Ard->SaleEntries->Get(0)->Price, 12);
  EXPECT_TRUE(Ard->SaleEntries->Get(0)->Markup);
}

TEST_F(EntryTextTest, EmptyAndDamagedTextsReadAsWhatTheyHold) {
  TEcoResources list;
  // A text that begins with NULL, even after blanks, holds no entries at all, whatever follows the
  // first separator.
  for (const char* empty : {"", "NULL", "  NULL&22|5|", "&&"}) {
    // An entry is put in first, so a count of 0 also shows that reading replaces the contents of
    // the list instead of adding to them.
    AddEntry(list, Grain, 1, AreaWest, Ard->UID);
    list.UnSerialize(empty);
    EXPECT_EQ(list.Count(), 0) << empty;
  }
  EXPECT_EQ(list.Serialize(), "");
  // The first entry breaks off after its quantity, so its area reads as -1 and its turns as 0. In
  // the second, the unreadable merchandise becomes -1, and the 2 in the place of the markup flag
  // does not count as set.
  list.UnSerialize("22|5&x|y|z|w|v|2|q&");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0)->Merchandise, 22);
  EXPECT_EQ(list.Get(0)->Quantity, 5);
  EXPECT_EQ(list.Get(0)->AreaUID, -1);
  EXPECT_EQ(list.Get(0)->TurnsLeft, 0);
  EXPECT_FALSE(list.Get(0)->Markup);
  EXPECT_EQ(list.Get(1)->Merchandise, -1);
  EXPECT_FALSE(list.Get(1)->Markup) << "only 1 sets the flag";
}

TEST_F(EntryTextTest, TheUnitPriceWithMarkupIsARoundedQuarterMoreAndAtLeast1) {
  struct Case {
    int32_t Price, Unit;
  };
  // Halves go to the even number: 2 x 1.25 is 2.5 and gives 2, while 6 x 1.25 is 7.5 and gives 8.
  // A price of 0 would stay at 0, so the lower bound of 1 takes over.
  for (const Case& c : {Case{0, 1}, Case{2, 2}, Case{6, 8}, Case{12, 15}, Case{60, 75}}) {
    TEcoResourceInfos entry;
    entry.Price = c.Price;
    EXPECT_EQ(entry.GetUnitPrice(), c.Price);
    entry.Markup = true;
    EXPECT_EQ(entry.GetUnitPrice(), c.Unit) << c.Price;
  }
  TEcoResources list;
  AddEntry(list, Grain, 1, AreaWest, Ard->UID, 20);
  AddEntry(list, Grain, 1, AreaWest, Ard->UID, 14, true);
  AddEntry(list, Steel, 1, AreaWest, Ard->UID, 3);
  // The prices compared are those with markup: 14 becomes 17.5 and then 18, still below the plain
  // 20. The steel at 3 is left out as another merchandise.
  EXPECT_EQ(MinUnitPrice(Grain, list), 18);
  // With no entry for the merchandise the result is the largest 32-bit number, so an absent offer
  // loses against any real price in a comparison.
  EXPECT_EQ(MinUnitPrice(Coal, list), 2147483647);
}

// ---- A faction's entries ----

class FactionTradeTest : public TradeTest {
 protected:
  // Gives Ard a city and its capital in region 0 and makes the western area its home. The eastern
  // area stays unlinked, which is the contrast many of these tests use.
  FactionTradeTest() {
    MakeCapital(*Ard, 0);
    AddStructure(*Ard, 0, CityDef, 3);
    Ard->CapitalRegionUID = 0;
    Ard->HomeTradeArea = Module->GetTradeAreaByUID(AreaWest);
    Ard->MetropolitanAreas.push_back(Areas->Get(AreaWest));
  }
};

TEST_F(FactionTradeTest, ASaleEntryChangesWithinWhatTheFactionCanDeliver) {
  EXPECT_TRUE(Ard->ChangeResourceSold(AreaEast, Grain, false, -1, 30));
  ASSERT_NE(Ard->FindSaleInArea(AreaEast, Grain), nullptr);
  EXPECT_EQ(Ard->FindSaleInArea(AreaEast, Grain)->Price, 10) << "the current price";
  // The last argument is a change and not a new quantity. 30 less 50 falls below zero, and the
  // entry is deleted instead of being kept at 0 or less.
  EXPECT_TRUE(Ard->ChangeResourceSold(AreaEast, Grain, false, -1, -50));
  EXPECT_EQ(Ard->FindSaleInArea(AreaEast, Grain), nullptr);
  // With no entry present, a change of 0 succeeds but leaves no empty offer behind.
  EXPECT_TRUE(Ard->ChangeResourceSold(AreaEast, Grain, false, -1, 0));
  EXPECT_EQ(Ard->SaleEntries->Count(), 0);

  // Capped: what is produced in the area, plus the stock in the home area.
  AddEntry(*Ard->ProductionEntries, Grain, 40, AreaEast, Ard->UID);
  AddEntry(*Ard->ProductionEntries, Grain, 15, AreaWest, Ard->UID);
  Ard->SetResource(Grain, 25);
  // In the east the cap is the 40 produced there, as the stock lies in the home area. In the west
  // it is 15 produced plus 25 in stock, which makes 40 as well.
  EXPECT_TRUE(Ard->ChangeResourceSold(AreaEast, Grain, true, 7, 100));
  EXPECT_EQ(Ard->FindSaleInArea(AreaEast, Grain)->Quantity, 40);
  EXPECT_EQ(Ard->FindSaleInArea(AreaEast, Grain)->Price, 7);
  EXPECT_TRUE(Ard->ChangeResourceSold(AreaWest, Grain, true, -1, 100));
  EXPECT_EQ(Ard->FindSaleInArea(AreaWest, Grain)->Quantity, 40);
  // An offer capped to nothing is not made.
  EXPECT_TRUE(Ard->ChangeResourceSold(AreaEast, Coal, true, -1, 10));
  EXPECT_EQ(Ard->FindSaleInArea(AreaEast, Coal), nullptr);
}

TEST_F(FactionTradeTest, ABuyRequestNeedsATradeAreaTheFactionIsLinkedTo) {
  // An area that does not exist is refused and logged as a logic error, while an existing area
  // without a link is just refused. The third argument lifts the second of these refusals.
  EXPECT_FALSE(Ard->ChangeResourceBought(7, Grain, false, -1, 10));
  EXPECT_EQ(CountLogLinesWith({"TFaction.ChangeResourceBought", "Erroneous logic for faction"}), 1);
  EXPECT_FALSE(Ard->ChangeResourceBought(AreaEast, Grain, false, -1, 10)) << "not linked";
  EXPECT_EQ(Ard->PurchaseEntries->Count(), 0);
  EXPECT_TRUE(Ard->ChangeResourceBought(AreaEast, Grain, true, -1, 10)) << "forced";
  EXPECT_TRUE(Ard->ChangeResourceBought(AreaWest, Grain, false, -1, 10));
  ASSERT_NE(Ard->FindPurchaseInArea(AreaWest, Grain), nullptr);
  EXPECT_EQ(Ard->FindPurchaseInArea(AreaWest, Grain)->OwnerUID, Ard->UID);
  EXPECT_TRUE(Ard->ChangeResourceBought(AreaWest, Grain, false, -1, -4));
  EXPECT_EQ(Ard->FindPurchaseInArea(AreaWest, Grain)->Quantity, 6);
  EXPECT_TRUE(Ard->ChangeResourceBought(AreaWest, Grain, false, -1, -6));
  EXPECT_EQ(Ard->FindPurchaseInArea(AreaWest, Grain), nullptr);
  // The 10 forced in the east are what remains, since the western request went from 10 to 6 and
  // then to 0.
  EXPECT_EQ(Ard->GetTotalPurchases(Grain), 10);
}

TEST_F(FactionTradeTest, ABuyRequestIsLoweredToWhatIsOfferedOrWithdrawn) {
  AddEntry(*Vol->SaleEntries, Grain, 5, AreaWest, Vol->UID);
  AddEntry(*Ard->PurchaseEntries, Grain, 20, AreaWest, Ard->UID);
  AddEntry(*Ard->PurchaseEntries, Coal, 20, AreaWest, Ard->UID);
  AddEntry(*Ard->PurchaseEntries, Steel, 5, AreaWest, Ard->UID);
  AddEntry(*Vol->SaleEntries, Steel, 5, AreaWest, Vol->UID);
  // The three requests show the three outcomes: 20 grain against 5 offered is lowered to 5, coal
  // that nobody offers is withdrawn, and 5 steel against 5 is left alone without a message.
  Ard->UpdateTradeEntries(false, false, false);
  ASSERT_NE(Ard->FindPurchaseInArea(AreaWest, Grain), nullptr);
  EXPECT_EQ(Ard->FindPurchaseInArea(AreaWest, Grain)->Quantity, 5);
  const TGameEvent* lowered = FindMessage(*Ard, "strLowerBuyRequest");
  ASSERT_NE(lowered, nullptr);
  EXPECT_EQ(lowered->Param1, "West");
  EXPECT_EQ(lowered->Param2, "Grain");
  EXPECT_EQ(lowered->Param3, "5");
  EXPECT_EQ(CountMessages(*Ard, "strLowerBuyRequest"), 1) << "5 against 5 offered is no change";
  EXPECT_EQ(Ard->FindPurchaseInArea(AreaWest, Coal), nullptr);
  EXPECT_EQ(CountMessages(*Ard, "strAbortBuyRequest"), 1);
  EXPECT_EQ(Ard->FindPurchaseInArea(AreaWest, Steel)->Quantity, 5);
}

TEST_F(FactionTradeTest, AgeingSparesStandingEntriesAndEndsTheLastTurn) {
  // 9999 marks a standing entry, which does not age. The other two lose a turn: the one at 1
  // reaches 0 and is deleted, the one at 2 goes on with 1.
  AddEntry(*Ard->SaleEntries, Grain, 5, AreaWest, Ard->UID).TurnsLeft = 9999;
  AddEntry(*Ard->SaleEntries, Coal, 5, AreaWest, Ard->UID).TurnsLeft = 1;
  AddEntry(*Ard->SaleEntries, Steel, 5, AreaWest, Ard->UID).TurnsLeft = 2;
  // The entry was made at the earlier price. No current price is set for steel in the module, so
  // its base price is the one the repricing finds.
  Merchandises.Get(Steel)->Price = 17;
  Ard->UpdateTradeEntries(false, true, true);
  ASSERT_EQ(Ard->SaleEntries->Count(), 2);
  EXPECT_EQ(Ard->FindSaleInArea(AreaWest, Grain)->TurnsLeft, 9999);
  EXPECT_EQ(Ard->FindSaleInArea(AreaWest, Coal), nullptr);
  EXPECT_EQ(Ard->FindSaleInArea(AreaWest, Steel)->TurnsLeft, 1);
  EXPECT_EQ(Ard->FindSaleInArea(AreaWest, Steel)->Price, 17) << "repriced";
  // Without a capital every sale and purchase entry goes.
  Ard->CapitalRegionUID = -1;
  Ard->UpdateTradeEntries(false, false, false);
  EXPECT_EQ(Ard->SaleEntries->Count(), 0);
}

TEST_F(FactionTradeTest, EntriesFromOrdersAreTheFactionsOwn) {
  // Vol stands for the faction's orders copy: only the entries that are
  // Ardenia's own, of known merchandises and trade areas, pass.
  AddEntry(*Vol->SaleEntries, Grain, 5, AreaWest, Ard->UID);
  AddEntry(*Vol->SaleEntries, Grain, 5, AreaWest, Vol->UID);
  AddEntry(*Vol->SaleEntries, 99, 5, AreaWest, Ard->UID);
  // A quantity of 0 is accepted, while the -3 further down is rejected, so the bound lies below
  // zero.
  AddEntry(*Vol->PurchaseEntries, Coal, 0, AreaEast, Ard->UID);
  AddEntry(*Vol->PurchaseEntries, Coal, 5, 7, Ard->UID);
  AddEntry(*Vol->PurchaseEntries, Coal, -3, AreaEast, Ard->UID);
  // This offer stood before the orders came in. It is gone afterwards, which shows that the
  // accepted entries take the place of the old list.
  AddEntry(*Ard->SaleEntries, Steel, 5, AreaWest, Ard->UID);
  Ard->TakeOrdersTradeEntries(*Vol);
  ASSERT_EQ(Ard->SaleEntries->Count(), 1);
  EXPECT_EQ(Ard->SaleEntries->Get(0)->Merchandise, Grain);
  EXPECT_EQ(Ard->SaleEntries->Get(0)->OwnerUID, Ard->UID);
  ASSERT_EQ(Ard->PurchaseEntries->Count(), 1);
  EXPECT_EQ(Ard->PurchaseEntries->Get(0)->Quantity, 0);
  EXPECT_EQ(CountLogLinesWith({"TFaction.TakeOrdersTradeEntries", "owned by another faction"}), 1);
  EXPECT_EQ(CountLogLinesWith({"TFaction.TakeOrdersTradeEntries", "unknown merchandise"}), 1);
  EXPECT_EQ(CountLogLinesWith({"TFaction.TakeOrdersTradeEntries", "unknown trade area"}), 1);
  EXPECT_EQ(CountLogLinesWith({"TFaction.TakeOrdersTradeEntries", "negative quantity"}), 1);
}

TEST_F(FactionTradeTest, BalancesCountTheGoodsAndTheirCapital) {
  AddEntry(*Ard->PurchaseEntries, Grain, 10, AreaWest, Ard->UID);
  AddEntry(*Ard->SaleEntries, Steel, 8, AreaWest, Ard->UID);
  Module->SetMerchandisePrice(Steel, 30);
  TDoubleList bought;
  // The second argument is a percentage. Half of the 10 grain is 5, and at a price of 10 those
  // cost 50 capital, so goods and capital carry opposite signs.
  Ard->GetPurchasesBalance(bought, 50);
  EXPECT_EQ(bought.GetValue(Grain), 5);
  EXPECT_EQ(bought.GetValue(Capital), -50);
  TDoubleList sold;
  // At 100 percent the 8 steel leave the stock and bring in 8 x 30 = 240 capital, at the current
  // price of 30 and not the base price.
  Ard->GetSalesBalance(sold, 100);
  EXPECT_EQ(sold.GetValue(Steel), -8);
  EXPECT_EQ(sold.GetValue(Capital), 240);
}

TEST_F(FactionTradeTest, ProductionReachesTheStockOnlyFromLinkedAreasOrWhenImmaterial) {
  // State 3 lets the western goods through and state 1 holds the eastern ones back. The 7 grain
  // made in the east are therefore missing from the stock, yet the 4 coal arrive because coal is
  // marked immaterial here.
  Ard->TradeAreaStates.Add(AreaWest, 3);
  Ard->TradeAreaStates.Add(AreaEast, 1);
  Merchandises.Get(Coal)->Immaterial = true;
  AddEntry(*Ard->ProductionEntries, Grain, 10, AreaWest, Ard->UID);
  AddEntry(*Ard->ProductionEntries, Grain, 7, AreaEast, Ard->UID);
  AddEntry(*Ard->ProductionEntries, Coal, 4, AreaEast, Ard->UID);
  Ard->ProductionToStock();
  EXPECT_EQ(Ard->GetResource(Grain), 10);
  EXPECT_EQ(Ard->GetResource(Coal), 4);
  // The list is emptied whether or not the goods reached the stock, so the undelivered 7 grain do
  // not wait for a later turn.
  EXPECT_EQ(Ard->ProductionEntries->Count(), 0);
  // The tradeable stock goes into the home area's production, the stock to 0.
  Ard->SetResource(Money, 100);
  // Works on the stock left by the first half of the test: 10 grain and 4 coal move over, while
  // the money stays at 100 because it is not traded.
  Ard->AddStockToProduction(true);
  EXPECT_EQ(Ard->GetProducedAmount(Grain, AreaWest), 10);
  EXPECT_EQ(Ard->GetProducedAmount(Coal, AreaWest), 4) << "coal, tradeable, follows the grain";
  EXPECT_EQ(Ard->GetResource(Grain), 0);
  EXPECT_EQ(Ard->GetResource(Coal), 0);
  EXPECT_EQ(Ard->GetResource(Money), 100);
}

// Zeroing the stock must not take pairs out of the list it walks: every
// tradeable merchandise reaches the production, not only every other one, and
// the stock's pairs stay, at 0.
TEST_F(FactionTradeTest, EveryTradeableStockReachesTheProductionWhenTheStockIsZeroed) {
  // Two goods are needed for this check: with a single pair in the stock, a walk that skips the
  // next pair after each removal would go unnoticed.
  Ard->SetResource(Steel, 5);
  Ard->SetResource(Grain, 10);
  Ard->AddStockToProduction(true);
  EXPECT_EQ(Ard->GetProducedAmount(Steel, AreaWest), 5);
  EXPECT_EQ(Ard->GetProducedAmount(Grain, AreaWest), 10);
  EXPECT_EQ(Ard->GetResource(Steel), 0);
  EXPECT_EQ(Ard->GetResource(Grain), 0);
  EXPECT_TRUE(Ard->Resources.HasKey(Steel));
}

// ---- Trade management ----

TEST(TradeLevelTest, LevelsFollowTheRatioWithEachBoundInTheLowerLevel) {
  struct Case {
    int32_t Amount, Expected, Level;
  };
  // The upper bounds of levels 1 to 5 are 30, 80, 150, 225 and 350 percent of the expected amount,
  // and above that comes level 6. An amount of 0 or less is level 0. A positive amount with
  // nothing expected is level 6, which also avoids a division by zero.
  const Case cases[] = {{0, 100, 0},   {-5, 100, 0},  {1, 100, 1},   {30, 100, 1},  {31, 100, 2},
                        {80, 100, 2},  {81, 100, 3},  {150, 100, 3}, {151, 100, 4}, {225, 100, 4},
                        {226, 100, 5}, {350, 100, 5}, {351, 100, 6}, {5, 0, 6},     {5, -1, 6}};
  for (const Case& c : cases)
    EXPECT_EQ(LevelFromRatio(c.Amount, c.Expected), c.Level) << c.Amount << " of " << c.Expected;
}

TEST_F(FactionTradeTest, ReducingSalesTakesOffWholeEntriesAndReturnsWhatIsLeft) {
  struct Case {
    int32_t Amount, Quantity, Result, Left;  // Left -1: the entry is deleted
  };
  // Taking 10 off an offer of 10 deletes it and leaves nothing over. Taking 10 off an offer of 4
  // deletes it and returns 6 still to be found. Taking 3 off 10 keeps the entry at 7.
  for (const Case& c : {Case{10, 10, 0, -1}, Case{10, 4, 6, -1}, Case{3, 10, 0, 7}}) {
    SCOPED_TRACE(std::to_string(c.Amount) + " off " + std::to_string(c.Quantity));
    Ard->SaleEntries->Clear();
    AddEntry(*Ard->SaleEntries, Grain, c.Quantity, AreaWest, Ard->UID);
    AddEntry(*Ard->SaleEntries, Coal, 50, AreaWest, Ard->UID);
    EXPECT_EQ(Ard->ReduceSellTrades(Grain, c.Amount), c.Result);
    const TEcoResourceInfos* entry = Ard->FindSaleInArea(AreaWest, Grain);
    if (c.Left < 0) {
      EXPECT_EQ(entry, nullptr);
    } else {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->Quantity, c.Left);
    }
    EXPECT_EQ(Ard->FindSaleInArea(AreaWest, Coal)->Quantity, 50) << "another merchandise";
  }
  AddEntry(*Ard->PurchaseEntries, Grain, 4, AreaWest, Ard->UID);
  EXPECT_EQ(Ard->ReduceBuyTrades(Grain, 10), 6);
  EXPECT_EQ(Ard->PurchaseEntries->Count(), 0);
}

TEST_F(FactionTradeTest, NewBuyRequestsTakeAtMost5APickAnd50Picks) {
  AddEntry(*Vol->SaleEntries, Grain, 1000, AreaWest, Vol->UID);
  // Entries put straight into a faction's list do not reach the totals of the trade areas, so
  // these are rebuilt before new trades are looked for.
  Module->RebuildTradeVolumes();
  EXPECT_EQ(Module->GetTradeAreaByUID(AreaWest)->Sold.GetValue(Grain), 1000);
  // The request of 1000 and the offer of 1000 would allow more, but 50 picks of 5 end at 250. The
  // area's wanted total is checked below without another rebuild, so AddNewTrades must keep it up
  // to date itself.
  EXPECT_EQ(Ard->AddNewTrades(Grain, 1000, false), 250);
  EXPECT_EQ(Ard->FindPurchaseInArea(AreaWest, Grain)->Quantity, 250);
  EXPECT_EQ(Module->GetTradeAreaByUID(AreaWest)->Wanted.GetValue(Grain), 250);
  // An area where the faction sells the merchandise, or is not linked, is not asked.
  Ard->PurchaseEntries->Clear();
  // One grain on offer is enough to keep the faction from asking for grain in that area, even
  // though another faction offers 1000. Once this offer is gone, the full 12 are found.
  AddEntry(*Ard->SaleEntries, Grain, 1, AreaWest, Ard->UID);
  Module->RebuildTradeVolumes();
  EXPECT_EQ(Ard->AddNewTrades(Grain, 12, false), 0);
  Ard->SaleEntries->Clear();
  Module->RebuildTradeVolumes();
  EXPECT_EQ(Ard->AddNewTrades(Grain, 12, false), 12);
}

TEST_F(FactionTradeTest, TradeAreaStatesFollowMembershipAndCollectionPoints) {
  // Without national regions the capital is what ties the faction to an area, so the metropolitan
  // list holds the western area and nothing else.
  Ard->NationalRegions.Clear();
  Ard->BaseNationalRegions.Clear();
  ASSERT_TRUE(Ard->InitTradeAreas());
  ASSERT_EQ(Ard->MetropolitanAreas.size(), 1u);
  EXPECT_EQ(Ard->MetropolitanAreas[0], Areas->Get(AreaWest)) << "the capital's area";
  ASSERT_EQ(Ard->AdjacentTradeAreas.size(), 1u);
  EXPECT_EQ(Ard->AdjacentTradeAreas[0], Areas->Get(AreaEast)) << "region 1 links to region 2";
  // The capital is a collection point: metropolitan with land export only.
  EXPECT_EQ(Ard->GetTradeAreaState(AreaWest), 3);
  // Lying next to the home area is not enough for a state: without a structure there, the eastern
  // area reads as -1.
  EXPECT_EQ(Ard->GetTradeAreaState(AreaEast), -1);
  AddStructure(*Ard, 3, FarmDef);
  // The states are worked out by this call, so it is repeated after the farm is added. State 0
  // still counts as linked, in contrast to the -1 before.
  ASSERT_TRUE(Ard->InitTradeAreas());
  EXPECT_EQ(Ard->GetTradeAreaState(AreaEast), 0) << "a structure, no collection point";
  EXPECT_TRUE(Module->GetTradeAreaByUID(AreaEast)->IsLinked(*Ard));
  EXPECT_FALSE(Module->GetTradeAreaByUID(AreaWest)->IsLinked(*Vol));
}

}  // namespace
}  // namespace tolk::testing

namespace tolk::testing {
namespace {

TEST_F(FactionTradeTest, TradeNeedsFollowLevelsStockTargetsAndTheCapitalsLevel) {
  Merchandises.Get(Grain)->AIStockpileCoeff = 30;
  Merchandises.Get(Steel)->AIStockpileCoeff = 10;
  const int32_t base = Ard->GetEcoBase();
  ASSERT_GT(base, 0);
  // The expected values are rounded at the same stages as the calculation. Rounding once at the
  // end could differ by one.
  const int32_t grainTarget = RoundHalfEven(base * 30 / 100.0);
  const int32_t steelTarget = RoundHalfEven(base * 10 / 100.0);
  Ard->SetResource(Steel, 300);
  AddEntry(*Ard->PurchaseEntries, Grain, 2, AreaWest, Ard->UID);
  struct Case {
    // WantFactor scales what is wished for and StockFactor what is counted as held. With capital
    // short, at level 2, less is bought and more sold; with capital plentiful, at level 4, it is
    // the reverse.
    int32_t CapitalLevel;
    double WantFactor, StockFactor;
  };
  for (const Case& c : {Case{3, 1.0, 1.0}, Case{2, 0.5, 1.5}, Case{4, 1.25, 0.75}}) {
    SCOPED_TRACE(c.CapitalLevel);
    Ard->ResourceLevels.Clear();
    Ard->ResourceLevels.Add(Grain, 1);
    Ard->ResourceLevels.Add(Steel, 6);
    Ard->ResourceLevels.Add(Capital, c.CapitalLevel);
    TDoubleList buy, sell;
    // For a base of 100 at capital level 2, the grain target of 30 is halved to 15, a third of
    // that is 5, and less the 2 already asked 3 remain. The 300 steel count as 450, which is 440
    // above the target of 10, and a third of that is 147.
    Ard->CalcTradeNeeds(1, buy, false, true, sell);
    const int32_t wanted = RoundHalfEven(grainTarget * c.WantFactor);
    EXPECT_EQ(buy.GetValue(Grain), RoundHalfEven(wanted / 3.0) - 2) << "less what is already asked";
    EXPECT_FALSE(buy.HasKey(Steel)) << "only the scarcest one";
    const int32_t counted = RoundHalfEven(300 * c.StockFactor);
    EXPECT_EQ(sell.GetValue(Steel), RoundHalfEven((counted - steelTarget) / 3.0));
    EXPECT_FALSE(sell.HasKey(Capital)) << "capital is no tradeable good";
  }
}

}  // namespace
}  // namespace tolk::testing

namespace tolk::testing {
namespace {

TEST_F(FactionTradeTest, BuyersInterestCountsMarkupShipsAndTheSellersMaritimeTax) {
  TEcoResources requests;
  AddEntry(requests, Grain, 5, AreaEast, Vol->UID);
  AddEntry(requests, Grain, 5, AreaEast, Mar->UID, 10, true);
  const TTradeAreaInfo& east = *Module->GetTradeAreaByUID(AreaEast);
  // The comparison below needs equal relations with both buyers, so that the extra 100 for the
  // second request can come from its markup alone.
  ASSERT_EQ(Ard->GetRelationship(Vol, false), Ard->GetRelationship(Mar, false));
  const double relation = Ard->GetRelationship(Vol, false) / 2.0;
  Ard->CalcBuyersInterest(requests, east);
  EXPECT_EQ(requests.Get(0)->Interest, RoundHalfEven(100 + relation));
  EXPECT_EQ(requests.Get(1)->Interest, RoundHalfEven(200 + relation));
  // The tax is set on the seller and comes off the interest point for point: 100 less 30 is 70,
  // with the relation added as before.
  Ard->SetMaritimeTax(30);
  Ard->CalcBuyersInterest(requests, east);
  EXPECT_EQ(requests.Get(0)->Interest, RoundHalfEven(70 + relation));
}

TEST_F(FactionTradeTest, CappedSalesInAnAreaAreCutToItsProductionAndDroppedAtNothing) {
  AddEntry(*Ard->SaleEntries, Grain, 100, AreaEast, Ard->UID);
  AddEntry(*Ard->SaleEntries, Coal, 100, AreaEast, Ard->UID);
  AddEntry(*Ard->ProductionEntries, Grain, 40, AreaEast, Ard->UID);
  TEcoResources offers;
  // Read first without the cap, which also shows that this leaves the faction's own offers at 100.
  // The capped call after it starts the result list afresh and changes the standing offers along
  // with it.
  Ard->GetSalesInArea(offers, AreaEast, false, true, false);
  EXPECT_EQ(offers.Count(), 2) << "uncapped, every offer as it stands";
  Ard->GetSalesInArea(offers, AreaEast, false, true, true);
  ASSERT_EQ(offers.Count(), 1);
  EXPECT_EQ(offers.Get(0)->Merchandise, Grain);
  EXPECT_EQ(offers.Get(0)->Quantity, 40);
  EXPECT_EQ(Ard->FindSaleInArea(AreaEast, Grain)->Quantity, 40) << "the standing offer is cut too";
  EXPECT_EQ(Ard->FindSaleInArea(AreaEast, Coal), nullptr) << "nothing to deliver: the offer goes";
}

// ---- The resources table ----

// Each block is the header and the goods held, appended to what the table
// already holds (a line end first where its last line has none); a table
// not appended to starts anew.
TEST_F(TradeTest, TheResourcesTableAppendsEachBlockToWhatTheFileHolds) {
  TDoubleList held;
  held.SetValue(Coal, 4, false, false);
  held.SetValue(Grain, 7, false, false);
  struct Case {
    const char* before;  // nullptr: no file yet
    bool append;
    const char* after;
  };
  // The third row lacks its last line end, and one is added so that the new header does not run on
  // from "Steel;2". The empty file gets no blank line in front of its first block.
  const Case cases[] = {
      {nullptr, true, "Ard\r\nCoal;4\r\nGrain;7\r\n"},
      {"Mar\r\nSteel;2\r\n", true, "Mar\r\nSteel;2\r\nArd\r\nCoal;4\r\nGrain;7\r\n"},
      {"Mar\r\nSteel;2", true, "Mar\r\nSteel;2\r\nArd\r\nCoal;4\r\nGrain;7\r\n"},
      {"", true, "Ard\r\nCoal;4\r\nGrain;7\r\n"},
      {"Mar\r\nSteel;2\r\n", false, "Ard\r\nCoal;4\r\nGrain;7\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before ? c.before : "(no file)");
    const std::string file = Folder.Root + "Table.csv";
    // The file of the case before is removed, so that the case without earlier text really starts
    // with no file.
    platform::DeleteFileAt(file);
    if (c.before) Folder.Write("Table.csv", c.before);
    Module->WriteResourcesFile("Ard", held, c.append, true, file);
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(file, text));
    EXPECT_EQ(text, c.after);
  }
  // Two blocks in a row, the second appended after the first.
  Module->WriteResourcesFile("Vol", held, true, false, Folder.Root + "Table.csv");
  // The table still holds the single block of the last case. The block added to it was written
  // with the fourth argument off, which lists goods not held as well, hence its "Money;0".
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(Folder.Root + "Table.csv", text));
  EXPECT_EQ(text.rfind("Ard\r\nCoal;4\r\nGrain;7\r\nVol\r\nMoney;0\r\n", 0), 0u);
  // The search starts at the second header, since the first block has the same grain line and
  // would satisfy a search from the beginning.
  EXPECT_NE(text.find("Grain;7\r\n", text.find("Vol")), std::string::npos);
}

}  // namespace
}  // namespace tolk::testing
