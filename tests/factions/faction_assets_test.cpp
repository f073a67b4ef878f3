// Tests of a faction's asset stock: setting and changing amounts, paying lists and cost records, and the list helpers.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "asset_fixture.h"
#include "core/assets.h"
#include "core/keyed_lists.h"
#include "factions/asset_lists.h"
#include "factions/faction.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

using FactionAssetsTest = AssetTest;

constexpr int32_t Absent = -999999;  // no entry in the stock

struct StockCase {
  const char* What;
  int32_t Asset;
  int32_t Start;  // Absent: no entry before the operation
  bool Set;       // SetResource, else ChangeResource
  int32_t Argument;
  int32_t Expected;  // Absent: no entry after it
};

TEST_F(FactionAssetsTest, SetAndChangeFollowTheRemovalAndFloorRules) {
  const StockCase cases[] = {
      {"money set to 0 is removed", Money, 25, true, 0, Absent},
      {"money set to -5 is removed", Money, 25, true, -5, Absent},
      {"money set to 40 is kept", Money, Absent, true, 40, 40},
      {"victory points set negative are kept", VP, Absent, true, -20, -20},
      {"victory points changed below 0 are kept", VP, -20, false, -30, -50},
      {"victory points changed from nothing start at the delta", VP, Absent, false, -5, -5},
      {"inflation set below the floor stops at -90", Inflation, Absent, true, -150, -90},
      {"inflation changed below the floor stops at -90", Inflation, -50, false, -100, -90},
      {"inflation changed to 0 is kept", Inflation, 4, false, -4, 0},
      {"foreign entry set negative is kept", Foreign, Absent, true, -3, -3},
      {"foreign entry changed to 0 is removed", Foreign, 5, false, -5, Absent},
      {"foreign entry changed below 0 is removed", Foreign, 5, false, -8, Absent},
      {"steel changed negative from nothing adds nothing", Steel, Absent, false, -4, Absent},
      {"steel changed positive from nothing is added", Steel, Absent, false, 7, 7},
      {"steel changed to 0 is removed", Steel, 10, false, -10, Absent},
      {"money near the top of the range stops at its end", Money, INT32_MAX - 5, false, 1000, INT32_MAX},
      {"victory points near the bottom stop at its end", VP, INT32_MIN + 5, false, -1000, INT32_MIN},
  };
  for (const StockCase& c : cases) {
    SCOPED_TRACE(c.What);
    Ard->Resources.Clear();
    if (c.Start != Absent) Ard->Resources.Add(c.Asset, c.Start);
    if (c.Set)
      Ard->SetResource(c.Asset, c.Argument);
    else
      Ard->ChangeResource(c.Asset, c.Argument);
    EXPECT_EQ(Ard->Resources.HasKey(c.Asset), c.Expected != Absent);
    EXPECT_EQ(Ard->GetResource(c.Asset), c.Expected == Absent ? 0 : c.Expected);
  }
}

TEST_F(FactionAssetsTest, AnAssetOutsideTheMerchandiseTableIsRefusedAndLogged) {
  Ard->SetResource(MerchandiseCount, 10);
  Ard->ChangeResource(-1, 10);
  Ard->ChangeResource(MerchandiseCount + 4, 3, 2);
  EXPECT_EQ(Ard->Resources.Count(), 0);
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "TFaction.SetResource", "Erroneous UID:", "23"}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "TFaction.ChangeResource", "Erroneous UID:", "-1"}), 1);
  EXPECT_EQ(CountLogLinesWith({"TFaction.ChangeResource", "Erroneous UID:", "27"}), 1);
  // Without a merchandise table nothing is a valid asset.
  GameLinks.GameMerchandises = [] { return static_cast<const TMerchandises*>(nullptr); };
  Ard->SetResource(Money, 10);
  EXPECT_EQ(Ard->GetResource(Money), 0);
}

TEST_F(FactionAssetsTest, ListsArePaidWholeOrNotAtAll) {
  Ard->Resources.Add(Steel, 10);
  Ard->Resources.Add(Coal, 3);
  Ard->Resources.Add(Inflation, 5);
  TDoubleList price;
  price.Add(Steel, 4);
  price.Add(Days, 30);       // a duration: always covered
  price.Add(VP, 50);         // may go negative: always covered
  price.Add(Inflation, 2);   // a rise the payer suffers
  price.Add(Money, 0);       // an amount below 1 is always covered
  price.Add(Coal, 3);
  EXPECT_TRUE(Ard->HasResource(Days, 1000));
  EXPECT_TRUE(Ard->CanPayResources(price));
  EXPECT_EQ(Ard->MissingAsset, -1);
  EXPECT_TRUE(Ard->PayResources(price));
  EXPECT_EQ(Ard->GetResource(Steel), 6);
  EXPECT_FALSE(Ard->Resources.HasKey(Coal));  // paid down to 0: removed
  EXPECT_EQ(Ard->GetResource(VP), -50);
  EXPECT_EQ(Ard->GetResource(Inflation), 7);
  EXPECT_EQ(Ard->GetResource(Days), 0);  // a duration is never taken from the stock

  TDoubleList tooDear;
  tooDear.Add(Steel, 2);
  tooDear.Add(Oil, 1);
  tooDear.Add(Coal, 1);
  EXPECT_FALSE(Ard->PayResources(tooDear));
  EXPECT_EQ(Ard->MissingAsset, Oil);  // the first pair not covered
  EXPECT_EQ(Ard->GetResource(Steel), 6);
}

TEST_F(FactionAssetsTest, AddingAListRemovesWhatFallsBelowOneWhateverTheAsset) {
  Ard->Resources.Add(VP, 3);
  TDoubleList gains;
  gains.Add(Steel, 5);
  gains.Add(VP, -3);     // no exception for the list form: removed at 0
  gains.Add(Coal, -2);   // nothing to remove from, nothing added
  Ard->AddResources(gains, nullptr);
  EXPECT_EQ(Ard->GetResource(Steel), 5);
  EXPECT_FALSE(Ard->Resources.HasKey(VP));
  EXPECT_FALSE(Ard->Resources.HasKey(Coal));
  TDoubleList target;
  target.Add(Steel, 1);
  Ard->AddResources(gains, &target);
  EXPECT_EQ(target.GetValue(Steel), 6);
  EXPECT_EQ(Ard->GetResource(Steel), 5);  // the stock is not the target
  Ard->AddResources(Ard->Resources, nullptr);  // the stock added to itself doubles
  EXPECT_EQ(Ard->GetResource(Steel), 10);
}

// One payment or income of a cost record, and what it leaves.
struct RecordCase {
  const char* What;
  int32_t Money, Steel, Vp;  // the stock before
  TAssetsRec Cost;
  int32_t Margin;
  bool Force;
  bool Earn;  // AddAssets, else PayAssets
  bool CanChange;
  int32_t MoneyAfter, SteelAfter, VpAfter;
};

TAssetsRec Cost(int32_t money, int32_t steel, int32_t vp) {
  TAssetsRec r;
  r.Money = money;
  r.Steel = steel;
  r.VictoryPoints = vp;
  return r;
}

TEST_F(FactionAssetsTest, CostRecordsArePaidWhenCoveredAndAlwaysWhenForced) {
  const RecordCase cases[] = {
      {"a covered cost is paid", 100, 10, 0, Cost(50, 4, 0), 0, false, false, true, 50, 6, 0},
      {"the margin refuses what would leave less money", 150, 0, 0, Cost(100, 0, 0), 100, false, false, false, 150, 0, 0},
      {"the margin is met exactly", 200, 0, 0, Cost(100, 0, 0), 100, false, false, true, 100, 0, 0},
      {"steel below 0 is refused", 100, 5, 0, Cost(0, 6, 0), 0, false, false, false, 100, 5, 0},
      {"victory points are not tested", 10, 0, 0, Cost(0, 0, 10), 0, false, false, true, 10, 0, -10},
      {"forced payment removes money instead of going negative", 30, 0, 0, Cost(50, 0, 0), 0, true, false, false, 0, 0, 0},
      {"an income adds, though it could not be paid", 10, 2, 5, Cost(40, 3, 1), 0, false, true, false, 50, 5, 6},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.What);
    Ard->Resources.Clear();
    Ard->SetMoney(c.Money);
    Ard->SetSteel(c.Steel);
    Ard->SetVP(c.Vp);
    Ard->SetCapitalAsset(100);  // capital too must stay at the margin
    EXPECT_EQ(Ard->CanChangeAssets(c.Cost, c.Margin), c.CanChange);
    if (c.Earn)
      Ard->AddAssets(c.Cost);
    else
      Ard->PayAssets(c.Cost, c.Margin, c.Force);
    EXPECT_EQ(Ard->GetMoney(), c.MoneyAfter);
    EXPECT_GE(Ard->GetResource(Money), 0);
    EXPECT_EQ(Ard->Resources.HasKey(Money), c.MoneyAfter > 0);
    EXPECT_EQ(Ard->GetSteel(), c.SteelAfter);
    EXPECT_EQ(Ard->GetVP(), c.VpAfter);
  }
}

TEST_F(FactionAssetsTest, ARefusedPaymentChangesNothingAndIsLoggedAtTheFullDebugLevel) {
  Ard->SetMoney(10);
  Ard->PHAsset2 = 4;
  TAssetsRec cost;
  cost.Money = 5;
  cost.Extra2 = 5;  // the placeholder counters are tested too
  EXPECT_FALSE(Ard->CanChangeAssets(cost, 0));
  Ard->PayAssets(cost, 0, false);
  EXPECT_EQ(Ard->GetMoney(), 10);
  EXPECT_EQ(Ard->PHAsset2, 4);
  EXPECT_EQ(CountLogLinesWith({"TFaction.PayAssets", "The faction (UID/Name)", "can't have the requested cost "
                                                                              "substracted to its assets"}),
            1);
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "TFaction.PayAssets"}), 0);
  FullDebug = true;
  Ard->PayAssets(cost, 0, false);
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "TFaction.PayAssets"}), 1);
}

TEST_F(FactionAssetsTest, InflationOfACostRecordIsGatheredAsARiseWhetherPaidOrEarned) {
  TAssetsRec record;
  record.Inflation = 2;
  Ard->PendingInflation = 1;
  Ard->AddAssets(record);
  EXPECT_EQ(Ard->PendingInflation, 3);
  Ard->PayAssets(record, 0, true);
  EXPECT_EQ(Ard->PendingInflation, 5);
  EXPECT_EQ(Ard->GetInflation(), 0);  // the stock's inflation is not raised here
  record.Inflation = -500;
  Ard->AddAssets(record);
  EXPECT_EQ(Ard->PendingInflation, -90);
}

TEST_F(FactionAssetsTest, ForeignEntryAndPlaceholdersOfACostRecordPassThroughTheirOwnRules) {
  ForeignEntry = 1;  // bounds -100 .. 100
  TAssetsRec record;
  record.ForeignEntry = 150;
  record.Extra1 = 7;
  record.Days = 20;
  Ard->AddAssets(record);
  EXPECT_EQ(Ard->GetForeignEntry(), 100);
  EXPECT_EQ(Ard->PHAsset1, 7);
  EXPECT_EQ(Ard->GetResource(Days), 0);
  Ard->AddAssets(record);  // held at its bound
  EXPECT_EQ(Ard->GetForeignEntry(), 100);
  Ard->PayAssets(record, 0, true);
  EXPECT_EQ(Ard->GetForeignEntry(), 100);
  EXPECT_EQ(Ard->PHAsset1, 7);
}

TEST_F(FactionAssetsTest, TheFactionsAmountsFormACostRecord) {
  Ard->SetMoney(11);
  Ard->SetCoal(3);
  Ard->SetVP(-4);
  Ard->SetForeignEntry(12);
  Ard->PHAsset4 = 9;
  Ard->LegacyOil = 6;  // an old file's amount moves into the stock
  TAssetsRec record;
  record.Supply = 77;  // left as the caller set it
  Ard->GetAssetsRec(record);
  EXPECT_EQ(record.Money, 11);
  EXPECT_EQ(record.Coal, 3);
  EXPECT_EQ(record.VictoryPoints, -4);
  EXPECT_EQ(record.ForeignEntry, 12);
  EXPECT_EQ(record.Extra4, 9);
  EXPECT_EQ(record.Oil, 6);
  EXPECT_EQ(Ard->LegacyOil, 0);
  EXPECT_EQ(record.Supply, 77);
}

TEST_F(FactionAssetsTest, StockValueCountsTradeableMerchandiseAtItsPrice) {
  RuleLinks.MerchandisePrice = [](int32_t uid) { return uid == Grain ? 3 : 10; };
  Ard->Resources.Add(Grain, 5);
  Ard->Resources.Add(Steel, 2);
  Ard->Resources.Add(Money, 1000);  // not tradeable
  EXPECT_EQ(Ard->GetStockValue(), 35);
  Ard->Resources.Clear();
  Ard->Resources.Add(Grain, INT32_MAX);
  EXPECT_EQ(Ard->GetStockValue(), INT32_MAX);  // stops at the end of the range
}

TEST_F(FactionAssetsTest, ListsCoverCostsAtAPercentage) {
  TDoubleList stock;
  stock.Add(Money, 100);
  stock.Add(Steel, 9);
  stock.Add(VP, -5);
  TAssetsRec cost;
  cost.Money = 50;
  cost.Steel = 5;
  cost.VictoryPoints = 10;  // not tested
  cost.Days = 30;           // not tested
  EXPECT_TRUE(CanCoverAssets(stock, cost, 100));
  EXPECT_FALSE(CanCoverAssets(stock, cost, 50));  // steel: 9 x 50% = 4.5 rounds to 4
  EXPECT_TRUE(CanCoverAssets(stock, cost, 56));   // steel: 5.04 rounds to 5; money 56

  PayAssetsFromList(stock, cost);
  EXPECT_EQ(stock.GetValue(Money), 50);
  EXPECT_EQ(stock.GetValue(Steel), 4);
  EXPECT_EQ(stock.GetValue(VP), -15);  // may stand below 0
  EXPECT_FALSE(stock.HasKey(Days));
  cost.Steel = 4;
  cost.Money = 0;
  PayAssetsFromList(stock, cost);
  EXPECT_FALSE(stock.HasKey(Steel));  // paid to 0: removed
  cost.Money = 51;
  PayAssetsFromList(stock, cost);  // not covered: nothing paid
  EXPECT_EQ(stock.GetValue(Money), 50);
  EXPECT_EQ(stock.GetValue(VP), -25);
}

TEST_F(FactionAssetsTest, AssetListsReadAsText) {
  TDoubleList list;
  list.Add(Money, 12);
  list.Add(Coal, 0);    // no amount: left out
  list.Add(99, 4);      // no such merchandise: left out
  list.Add(VP, -3);
  std::string text;
  AssetsListToText(list, false, false, text);
  EXPECT_EQ(text, "12 Money, -3 VP");
  AssetsListToText(list, true, true, text);
  EXPECT_EQ(text, "@12 Money\xA7, @-3 VP\xA7");
}

// Half the victory points, in percent, are added; the value never drops.
TEST_F(FactionAssetsTest, ScaleByVPRaisesWithVictoryPoints) {
  struct Case {
    int32_t vp, value, scaled;
  };
  const Case cases[] = {
      {300, 10, 15},  // 10 x 300 / 100 x 50 / 100
      {100, 10, 10},  // 5, below the value
      {0, 10, 10},    {-200, 10, 10},
      {500, 5, 12},   // 12.5, halves to even
      {500, 7, 18},   // 17.5
      {400, 0, 0},
  };
  for (const Case& c : cases) {
    Ard->Resources.Clear();
    Ard->SetVP(c.vp);
    EXPECT_EQ(Ard->ScaleByVP(c.value), c.scaled) << c.vp << " " << c.value;
  }
}

}  // namespace
}  // namespace tolk::testing
