// Tests of the cost record: counter order, arithmetic at the 32-bit limits, and the actor pool record resets.
#include "core/assets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace tolk {
namespace {

// Checks the cost record through both its views, named fields and numbered counters, which must
// stay in step because the arithmetic cases walk the counters by index while other checks read
// them by name. Most tests start from a record with a distinct or non-zero value in the counters
// under test, so a skipped or swapped counter shows up. The limits below supply the cases where a
// sum or product leaves the 32-bit range and has to stop at the nearer end. The last two tests
// fill the actor records before clearing them, so default construction cannot pass for a working
// reset.
constexpr int32_t Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Min = std::numeric_limits<int32_t>::min();

// A record whose counter i holds base + i.
TAssetsRec Numbered(int32_t base) {
  TAssetsRec r;
  for (int i = 0; i < AssetCounterCount; ++i) r.At(i) = base + i;
  return r;
}

TEST(AssetsRecTest, CountersFollowRecordOrder) {
  const TAssetsRec r = Numbered(100);
  EXPECT_EQ(r.Money, 100);
  EXPECT_EQ(r.Capital, 101);
  EXPECT_EQ(r.Oil, 107);
  EXPECT_EQ(r.Inflation, 108);
  EXPECT_EQ(r.VictoryPoints, 111);
  EXPECT_EQ(r.WarSupply, 114);
  EXPECT_EQ(r.Supply, 115);
  EXPECT_EQ(r.Power, 117);
  EXPECT_EQ(r.RiverPool, 119);
  EXPECT_EQ(r.Days, 100 + acDays);
  EXPECT_EQ(r.Days, 120);
  EXPECT_EQ(r.EngagementPts, 121);
  EXPECT_EQ(r.ForeignEntry, 122);
  EXPECT_EQ(r.Extra1, 123);
  EXPECT_EQ(r.Extra4, 126);
  // Valid indexes run from 0 to 26, Extra4 being the last, so 27 and -1 are the nearest misses on
  // either side.
  EXPECT_THROW(Numbered(0).At(27), std::out_of_range);
  EXPECT_THROW(Numbered(0).At(-1), std::out_of_range);
}

TEST(AssetsRecTest, ClearAndIsZero) {
  TAssetsRec r = Numbered(5);
  EXPECT_FALSE(IsZeroCost(r));
  ClearCost(r);
  EXPECT_TRUE(IsZeroCost(r));
  EXPECT_EQ(r, TAssetsRec{});
  // Every single counter counts, Days and the extra counters included.
  for (int i = 0; i < AssetCounterCount; ++i) {
    // A fresh record each pass leaves counter i as the sole non-zero one, and -1 rules out a check
    // that looks for positive amounts only.
    TAssetsRec one;
    one.At(i) = -1;
    EXPECT_FALSE(IsZeroCost(one)) << "counter " << i;
  }
}

TEST(AssetsRecTest, AddCostAddsAll27AndClampsAtTheLimits) {
  struct Case {
    // Max + Min is -1 and must come through unclamped, while Max - 1 + 1 lands exactly on the
    // limit.
    int32_t a, b, expected;
  } cases[] = {
      {5, 7, 12},       {-5, 3, -2},       {Max, 1, Max},     {Max, Max, Max},
      {Min, -1, Min},   {Min, Min, Min},   {Max, Min, -1},    {Max - 1, 1, Max},
      {Min + 1, -1, Min},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < AssetCounterCount; ++i) {
      TAssetsRec r, s;
      r.At(i) = c.a;
      s.At(i) = c.b;
      AddCost(r, s);
      EXPECT_EQ(r.At(i), c.expected) << c.a << " + " << c.b << " at counter " << i;
    }
  }
  TAssetsRec r = Numbered(1);
  AddCost(r, Numbered(10));
  // Counter i holds (1 + i) + (10 + i), so counter 3 gives 4 + 13 = 17; adding the wrong counter
  // would break the pattern.
  for (int i = 0; i < AssetCounterCount; ++i) EXPECT_EQ(r.At(i), 11 + 2 * i) << "counter " << i;
}

TEST(AssetsRecTest, ScaleCostRoundsHalvesToEvenAndLeavesDaysUnlessAsked) {
  // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Min x -1 is one
  // more than Max, so it clamps, and a NaN product becomes 0.
  struct Case {
    int32_t value;
    double factor;
    int32_t expected;
  } cases[] = {
      {5, 0.5, 2},     {7, 0.5, 4},      {-5, 0.5, -2},     {-7, 0.5, -4},        {3, 0.5, 2},
      {10, 1.5, 15},   {10, 0.0, 0},     {10, -1.0, -10},   {Max, 2.0, Max},      {Min, 2.0, Min},
      {Max, -2.0, Min}, {Min, -1.0, Max}, {1, 1e300, Max},   {1, std::nan(""), 0}, {Max, 1.0, Max},
  };
  for (const Case& c : cases) {
    TAssetsRec r;
    // Money and Extra4 are the first and last counters, with Days between them, so the loop must
    // step over Days and still reach the end.
    r.Money = c.value;
    r.Extra4 = c.value;
    r.Days = c.value;
    ScaleCost(r, false, c.factor);
    EXPECT_EQ(r.Money, c.expected) << c.value << " x " << c.factor;
    EXPECT_EQ(r.Extra4, c.expected) << c.value << " x " << c.factor;
    EXPECT_EQ(r.Days, c.value) << "Days scaled without being asked";
    ScaleCost(r, true, 1.0);
    EXPECT_EQ(r.Days, c.value);
  }
  TAssetsRec r;
  // 7 x 0.5 is 3.5, which rounds to 4; truncation would give 3.
  r.Days = 7;
  ScaleCost(r, true, 0.5);
  EXPECT_EQ(r.Days, 4);
}

TEST(AssetsRecTest, MaxCostTakesLargerCountersAndDaysOnlyWhenAsked) {
  TAssetsRec a, b;
  a.Money = 10;
  b.Money = -3;
  // Both Steel values are negative, so a maximum that started from 0 would fail here.
  a.Steel = Min;
  b.Steel = Min + 1;
  a.Extra2 = -8;
  b.Extra2 = -9;
  a.Days = 10;
  b.Days = 20;
  const TAssetsRec without = MaxCost(a, b, false);
  EXPECT_EQ(without.Money, 10);
  EXPECT_EQ(without.Steel, Min + 1);
  EXPECT_EQ(without.Extra2, -8);
  EXPECT_EQ(without.Coal, 0);
  EXPECT_EQ(without.Days, 0);
  EXPECT_EQ(MaxCost(a, b, true).Days, 20);
  // Negative days are also replaced by 0 without WithDays.
  a.Days = -4;
  b.Days = -6;
  EXPECT_EQ(MaxCost(a, b, false).Days, 0);
  // With days included, the larger negative value stands and is not raised to 0.
  EXPECT_EQ(MaxCost(a, b, true).Days, -4);
}

TEST(ActorRecordsTest, ClearActorPoolRecSetsItsDefaults) {
  TActorPoolRec rec;
  rec.Cost = Numbered(3);
  rec.MaxUse = 4;
  rec.MaxChoices = 9;
  rec.ResetFreq = 2;
  rec.ImageID = rec.Title = rec.MsgString = rec.ToolString = rec.SubType = "x";
  rec.Param1 = rec.Param2 = rec.Param3 = 5;
  rec.SParam1 = rec.SParam2 = rec.SParam3 = "y";
  rec.TextChoice1 = rec.TextChoice2 = rec.TextChoice3 = rec.TextChoice4 = "t";
  rec.ToolChoice1 = rec.ToolChoice2 = rec.ToolChoice3 = rec.ToolChoice4 = "u";
  ClearActorPoolRec(rec);
  EXPECT_TRUE(IsZeroCost(rec.Cost));
  EXPECT_EQ(rec.MaxUse, 0);
  // One choice is the cleared state here, unlike the other numbers, which go to 0.
  EXPECT_EQ(rec.MaxChoices, 1);
  EXPECT_EQ(rec.ResetFreq, 0);
  for (const std::string* text : {&rec.ImageID, &rec.Title, &rec.MsgString, &rec.ToolString, &rec.SParam1,
                                  &rec.SParam2, &rec.SParam3, &rec.TextChoice1, &rec.TextChoice2, &rec.TextChoice3,
                                  &rec.TextChoice4, &rec.ToolChoice1, &rec.ToolChoice2, &rec.ToolChoice3,
                                  &rec.ToolChoice4})
    EXPECT_EQ(*text, "");
  // SubType resets to the four-letter text NULL, not to an empty string, so it is kept out of the
  // loop above.
  EXPECT_EQ(rec.SubType, "NULL");
  EXPECT_EQ(rec.Param1, 0);
  EXPECT_EQ(rec.Param2, 0);
  EXPECT_EQ(rec.Param3, 0);
}

TEST(ActorRecordsTest, ClearComplexActorEmptiesTextsAndZeroesNumbers) {
  // The braces fill the members in declaration order, so reordering the record's fields means
  // reordering these values too.
  TComplexActor rec{"a", "b", 3, 4, "c", "d", "e", 1, 2, 3, 4, 5, 6};
  ClearComplexActor(rec);
  for (const std::string* text : {&rec.Key1, &rec.Key2, &rec.Text1, &rec.Text2, &rec.Text3}) EXPECT_EQ(*text, "");
  for (int32_t v : {rec.Ordered, rec.InUse, rec.Value1, rec.Value2, rec.Value3, rec.Value4, rec.Value5, rec.Value6})
    EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace tolk
