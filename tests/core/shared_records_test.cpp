// Tests of the small shared records: losses, region links, supply bookkeeping, battle bonuses and replacement pools.
#include "core/shared_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "core/log.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

constexpr int32_t SharedRecordsMax = std::numeric_limits<int32_t>::max();
constexpr int32_t SharedRecordsMin = std::numeric_limits<int32_t>::min();

// The descriptor only keeps the address of its ability definition and never
// reads through it, so any address stands in for one here.
const TAbiDef* SomeAbility() {
  // Static, so the address stays valid after the function returns. An int lies behind it, so the
  // pointer may be stored and compared but not dereferenced.
  static const int standIn = 0;
  return reinterpret_cast<const TAbiDef*>(&standIn);
}

class SharedRecordsTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so this scope is created before the test body and
  // destroyed after it.
  testing::ServiceScope services;
};

TEST_F(SharedRecordsTest, LossStartsWithNoCountsAndEmptyLists) {
  const TLoss loss(12, "1st Army", 345, 7, 3);
  EXPECT_EQ(loss.GroupUID, 12);
  EXPECT_EQ(loss.GroupName, "1st Army");
  EXPECT_EQ(loss.RegionUID, 345);
  EXPECT_EQ(loss.Day, 7);
  EXPECT_EQ(loss.Kind, 3);
  EXPECT_EQ(loss.LostCount, 0);
  EXPECT_EQ(loss.LostMinorCount, 0);
  EXPECT_TRUE(loss.LandNames.empty());
  EXPECT_TRUE(loss.NavalNames.empty());
  EXPECT_TRUE(loss.AirNames.empty());
  EXPECT_TRUE(loss.ExtraNames.empty());
}

TEST_F(SharedRecordsTest, EachKindTestAnswersForItsOwnKindOnly) {
  using Test = bool (TLoss::*)() const;
  // The position in this table is the kind number the method must accept, from 0 for weather to 5
  // for forced march. Reordering the entries breaks the comparison below.
  const Test tests[6] = {&TLoss::IsWeatherLoss, &TLoss::IsBombardmentLoss, &TLoss::IsRetreatLoss,
                         &TLoss::IsSiegeLoss,   &TLoss::IsOutOfSupplyLoss, &TLoss::IsForcedMarchLoss};
  // Runs one past the last known kind: for kind 6 no test index matches, so all six methods must
  // answer false.
  for (uint8_t kind = 0; kind <= 6; ++kind) {
    const TLoss loss(1, "G", 2, 0, kind);
    for (int test = 0; test < 6; ++test) EXPECT_EQ((loss.*tests[test])(), test == kind) << int(kind) << " " << test;
  }
}

TEST_F(SharedRecordsTest, LossListGetsInRecordedOrder) {
  TLossList list;
  // The list takes ownership through the unique_ptr. Uids 10, 11 and 12 land at indexes 0, 1 and
  // 2, which is why the loop below expects 10 + i.
  for (int32_t uid = 10; uid < 13; ++uid) list.Add(std::make_unique<TLoss>(uid, "G", 1, 0, 0));
  ASSERT_EQ(list.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_NE(list.Get(i), nullptr);
    EXPECT_EQ(list.Get(i)->GroupUID, 10 + i);
  }
  // A null loss is refused with -1 in place of an index. The count stays at 3 and nothing is
  // logged under the list's name.
  EXPECT_EQ(list.Add(nullptr), -1);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(CountLogLines("TLossList"), 0);
}

TEST_F(SharedRecordsTest, LossListBadIndexLogsAnErrorAndGivesTheFirstLoss) {
  TLossList list;
  for (int32_t uid = 10; uid < 13; ++uid) list.Add(std::make_unique<TLoss>(uid, "G", 1, 0, 0));
  struct Case {
    int32_t index;
    // The logged pair is the requested index and the highest valid one. With three losses the
    // latter is 2, so asking for -1 logs "-1 2".
    std::string logged;
  } cases[] = {{-1, "Index/MaxIndex): -1 2"}, {3, "Index/MaxIndex): 3 2"}, {SharedRecordsMin, "Index/MaxIndex): -2147483648 2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Emptied for each case, since the counts below expect exactly one line; otherwise the second
    // case would also count the first one's error.
    LogBuffers[ChannelMain].clear();
    TLoss* loss = list.Get(c.index);
    ASSERT_NE(loss, nullptr);
    EXPECT_EQ(loss->GroupUID, 10);
    ASSERT_EQ(CountLogLines("TLossList.Get"), 1);
    EXPECT_EQ(CountLogLines("[Error    ]"), 1);
    EXPECT_EQ(CountLogLines("[Critical"), 0);
    EXPECT_EQ(CountLogLines(c.logged), 1);
  }
}

TEST_F(SharedRecordsTest, EmptyLossListLogsOnceAndGivesNothing) {
  TLossList list;
  // With no first loss to fall back on, the result is null, so callers must check it. The highest
  // index is the count less one, which gives the -1 in the logged "0 -1".
  EXPECT_EQ(list.Get(0), nullptr);
  EXPECT_EQ(CountLogLines("TLossList Index out of range (Index/MaxIndex): 0 -1"), 1);
  EXPECT_EQ(CountLogLines("[Error    ]"), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(SharedRecordsTest, RegionLinksFindTheFirstLinkToARegion) {
  TRegionLinks links;
  EXPECT_EQ(links.FindLink(5), nullptr);
  TRegionLink* first = links.AddLink(5);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->RegionUID, 5);
  // -1 marks a link whose jump has not been set.
  EXPECT_EQ(first->JumpLink, -1);
  first->JumpLink = 2;
  auto other = std::make_unique<TRegionLink>(7);
  // Add returns the index of the new link: one link is already stored, so this one gets 1.
  EXPECT_EQ(links.Add(std::move(other)), 1);
  TRegionLink* second = links.AddLink(5);
  EXPECT_EQ(links.Count(), 3);
  // Both links to region 5 are kept, but the search stops at the earlier one. The pointer from the
  // first AddLink still matches after two more additions, so growth of the list does not move the
  // links.
  EXPECT_EQ(links.FindLink(5), first);
  EXPECT_NE(links.FindLink(5), second);
  EXPECT_EQ(links.FindLink(7), links.Get(1));
  EXPECT_EQ(links.FindLink(6), nullptr);
  EXPECT_EQ(links.Get(2), second);
  // Out of range reads nothing instead of past the end.
  EXPECT_EQ(links.Get(3), nullptr);
  EXPECT_EQ(links.Get(-1), nullptr);
}

TEST_F(SharedRecordsTest, SupplyInfoStartsUnknown) {
  const TSupplyInfo info;
  EXPECT_EQ(info.Key, -1);
  EXPECT_EQ(info.Value, -1);
  EXPECT_EQ(info.UIDs.Count(), 0);
  EXPECT_FALSE(info.RailUsable);
  EXPECT_FALSE(info.RiverUsable);
}

TEST_F(SharedRecordsTest, SupplyInfosFindCreatesOnlyWhenAskedAndOnlyOnce) {
  TSupplyInfos infos;
  // With false the call is a pure lookup: a miss gives null and adds no record.
  EXPECT_EQ(infos.Find(42, false), nullptr);
  EXPECT_EQ(infos.Count(), 0);

  TSupplyInfo* created = infos.Find(42, true);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(infos.Count(), 1);
  EXPECT_EQ(created->Key, 42);
  // A record made by the lookup has its key filled in, while its value stays at the unknown marker
  // -1 until the caller sets it.
  EXPECT_EQ(created->Value, -1);
  created->Value = 3;
  // Asking for creation again returns the existing record with its value intact, so true is
  // harmless when the key is already there.
  EXPECT_EQ(infos.Find(42, true), created);
  EXPECT_EQ(infos.Find(42, false), created);
  EXPECT_EQ(infos.Count(), 1);

  // A second record of the same key is never reached: the first wins.
  auto duplicate = std::make_unique<TSupplyInfo>(42);
  infos.Add(std::move(duplicate));
  EXPECT_EQ(infos.Find(42, false), created);
  TSupplyInfo* another = infos.Find(43, true);
  // Add does not check for equal keys, so the three records are 42, its duplicate and 43, the last
  // at index 2.
  EXPECT_EQ(infos.Count(), 3);
  EXPECT_EQ(another, infos.Get(2));
}

TEST_F(SharedRecordsTest, BattleBonusDefaultsAreNeutral) {
  TBattleBonusAbiDesc desc;
  // Shared by the two checks below, so that Reset is held to the same values as a newly built
  // descriptor.
  const auto expectDefaults = [](const TBattleBonusAbiDesc& d) {
    EXPECT_EQ(d.OffFirePct, 100);
    EXPECT_EQ(d.DefFirePct, 100);
    EXPECT_EQ(d.Initiative, 0);
    EXPECT_EQ(d.ROF, 0);
    EXPECT_EQ(d.ProtBonus, 0);
    EXPECT_EQ(d.TQBonus, 0);
    EXPECT_EQ(d.AssaultPct, 100);
    EXPECT_EQ(d.RiverCrossingPct, 100);
    EXPECT_EQ(d.BeachLandingPct, 100);
    EXPECT_EQ(d.ChargeBonus, 0);
    EXPECT_EQ(d.CounterChargeBonus, 0);
    EXPECT_EQ(d.Ability, nullptr);
    EXPECT_EQ(d.Index, -1);
    EXPECT_FALSE(d.IsModified());
  };
  expectDefaults(desc);

  desc.Ability = SomeAbility();
  desc.Index = 4;
  // Ability and Index tell where an entry comes from and have no effect of their own, so setting
  // them leaves the descriptor unmodified.
  EXPECT_FALSE(desc.IsModified());

  desc.OffFirePct = 90;
  desc.CounterChargeBonus = -2;
  // Reset must clear the ability and index set above along with the changed numbers.
  desc.Reset();
  expectDefaults(desc);
}

TEST_F(SharedRecordsTest, AnySingleFactorOrBonusMakesTheDescriptorModified) {
  using Field = int32_t TBattleBonusAbiDesc::*;
  // Member pointers let one loop try each factor and bonus alone. A new numeric field has to be
  // added here too, or a gap in IsModified would go unnoticed.
  const Field fields[] = {&TBattleBonusAbiDesc::OffFirePct,       &TBattleBonusAbiDesc::DefFirePct,
                          &TBattleBonusAbiDesc::Initiative,       &TBattleBonusAbiDesc::ROF,
                          &TBattleBonusAbiDesc::ProtBonus,        &TBattleBonusAbiDesc::TQBonus,
                          &TBattleBonusAbiDesc::AssaultPct,       &TBattleBonusAbiDesc::RiverCrossingPct,
                          &TBattleBonusAbiDesc::BeachLandingPct,  &TBattleBonusAbiDesc::ChargeBonus,
                          &TBattleBonusAbiDesc::CounterChargeBonus};
  for (size_t i = 0; i < std::size(fields); ++i) {
    SCOPED_TRACE(i);
    TBattleBonusAbiDesc desc;
    // One step off neutral is enough: a factor goes from 100 to 101, a bonus from 0 to 1.
    desc.*fields[i] += 1;
    EXPECT_TRUE(desc.IsModified());
    desc.*fields[i] -= 1;
    EXPECT_FALSE(desc.IsModified());
  }
}

TEST_F(SharedRecordsTest, SummedEntriesMultiplyFactorsAndAddBonuses) {
  TBattleBonusAbiDesc sum;
  TBattleBonusAbiDesc first;
  first.OffFirePct = 110;
  first.DefFirePct = 95;
  first.AssaultPct = 120;
  first.RiverCrossingPct = 50;
  // A zero factor keeps the product at 0 whatever the other entry holds.
  first.BeachLandingPct = 0;
  first.Initiative = 1;
  first.ROF = 2;
  first.ProtBonus = 3;
  first.TQBonus = -1;
  first.ChargeBonus = 4;
  first.CounterChargeBonus = 5;
  // The copy keeps the bonuses and the zero beach factor, so each bonus doubles in the sum, such
  // as 2 + 2 = 4 for ROF.
  TBattleBonusAbiDesc second = first;
  second.OffFirePct = 115;
  second.DefFirePct = 103;
  second.AssaultPct = 100;
  second.RiverCrossingPct = 33;
  second.Ability = SomeAbility();
  second.Index = 9;

  // The sum starts at the neutral 100, so the first entry passes through unchanged: 100 x 110 /
  // 100 = 110. The second then multiplies that result.
  sum.AddEntry(first);
  sum.AddEntry(second);
  EXPECT_EQ(sum.OffFirePct, 126);       // 110 x 115 / 100 = 126.5, truncated
  EXPECT_EQ(sum.DefFirePct, 97);        // 95 x 103 / 100 = 97.85
  EXPECT_EQ(sum.AssaultPct, 120);
  EXPECT_EQ(sum.RiverCrossingPct, 16);  // 50 x 33 / 100 = 16.5
  EXPECT_EQ(sum.BeachLandingPct, 0);
  EXPECT_EQ(sum.Initiative, 2);
  EXPECT_EQ(sum.ROF, 4);
  EXPECT_EQ(sum.ProtBonus, 6);
  EXPECT_EQ(sum.TQBonus, -2);
  EXPECT_EQ(sum.ChargeBonus, 8);
  EXPECT_EQ(sum.CounterChargeBonus, 10);
  // The sum is no entry of its own.
  EXPECT_EQ(sum.Ability, nullptr);
  EXPECT_EQ(sum.Index, -1);
}

TEST_F(SharedRecordsTest, SummingExtremeEntriesSaturatesInsteadOfWrapping) {
  TBattleBonusAbiDesc sum;
  TBattleBonusAbiDesc entry;
  entry.OffFirePct = SharedRecordsMax;
  entry.DefFirePct = SharedRecordsMin;
  entry.Initiative = SharedRecordsMax;
  entry.ROF = SharedRecordsMin;
  sum.AddEntry(entry);
  // The second addition is the one that leaves the int32_t range. The product and the sum need a
  // wider type before being clamped, or the maximum added to itself would wrap to -2.
  sum.AddEntry(entry);
  EXPECT_EQ(sum.OffFirePct, SharedRecordsMax);
  EXPECT_EQ(sum.DefFirePct, SharedRecordsMax);  // two negative factors give a positive product
  EXPECT_EQ(sum.Initiative, SharedRecordsMax);
  EXPECT_EQ(sum.ROF, SharedRecordsMin);
}

TEST_F(SharedRecordsTest, CommanderModifiersStartUnset) {
  const TCICAbiMods mods;
  EXPECT_EQ(mods.Key, -1);
  for (int32_t mod : mods.Mods) EXPECT_EQ(mod, 0);
}

TEST_F(SharedRecordsTest, ReplacementPoolIsEmptyOnlyWhileEveryCountIsZero) {
  EXPECT_TRUE(TRempls().IsEmpty());
  struct Case {
    // A negative count also makes the pool non-empty, so the test is for non-zero, not for greater
    // than zero. Families 0 and 199 check that the scan reaches both low and high indexes.
    int family;
    int32_t count;
  } cases[] = {{0, 1}, {199, 1}, {100, -1}, {57, SharedRecordsMax}, {121, SharedRecordsMin}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    TRempls pool;
    pool.Counts[c.family] = c.count;
    EXPECT_FALSE(pool.IsEmpty());
    // Setting the count back to zero empties the pool again, so the answer follows the present
    // counts and not an earlier state.
    pool.Counts[c.family] = 0;
    EXPECT_TRUE(pool.IsEmpty());
  }
}

}  // namespace
}  // namespace tolk
