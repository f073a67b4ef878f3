// Tests of the index of stacks, units and sub-units by UID, and of how the force objects keep it right.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forces/force_fixture.h"

namespace tolk {
namespace {

class ForceIndexTest : public testing::ForceTablesTest {};

TEST_F(ForceIndexTest, EntriesBelongToTheirObject) {
  TSubUnit first, second;
  first.UID = second.UID = 1000010;
  EXPECT_TRUE(TForceIndex::AddSubUnit(&first));
  EXPECT_TRUE(TForceIndex::AddSubUnit(&first)) << "registering twice is harmless";
  EXPECT_FALSE(TForceIndex::AddSubUnit(&second)) << "a clash is answered";
  EXPECT_EQ(TForceIndex::FindSubUnit(1000010), &second);
  TForceIndex::RemoveSubUnit(&first);  // not the entry's object: nothing happens
  EXPECT_EQ(TForceIndex::FindSubUnit(1000010), &second);
  TForceIndex::RemoveSubUnit(&second);
  EXPECT_EQ(TForceIndex::FindSubUnit(1000010), nullptr);
  EXPECT_EQ(TForceIndex::FindGroup(1000010), nullptr);
  EXPECT_EQ(TForceIndex::SubUnitCount(), 0);
}

// The index answers as a map of UIDs kept beside it, through a long run of
// registrations, clashes, removals (of the entry's object and of another
// object of its UID) and look-ups: UIDs counted up one by one, UIDs whose low
// bits are all alike, and UIDs far apart, so that entries share and pass over
// one another's slots, are taken out from among them and the table grows.
TEST_F(ForceIndexTest, AnswersAsAMapOfItsEntriesThroughManyChanges) {
  std::vector<int32_t> uids;
  for (int32_t i = 0; i < 300; ++i) uids.push_back(1100000 + i);
  for (int32_t i = 1; i <= 300; ++i) uids.push_back(i * 4096);
  for (int32_t i = 1; i <= 100; ++i) uids.push_back(i * 7919 + 2000000000 / i);
  // Two objects for each UID, so that a clash and a removal by the other object happen.
  std::vector<std::unique_ptr<TSubUnit>> objects;
  for (const int32_t uid : uids)
    for (int copy = 0; copy < 2; ++copy) {
      objects.push_back(std::make_unique<TSubUnit>());
      objects.back()->UID = uid;
    }
  std::map<int32_t, const TSubUnit*> expected;
  uint64_t seed = 12345;
  const auto draw = [&seed](size_t n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<size_t>((seed >> 33) % n);
  };
  for (int step = 0; step < 20000; ++step) {
    TSubUnit* object = objects[draw(objects.size())].get();
    const int32_t uid = object->UID;
    const size_t what = draw(10);
    if (what < 6) {
      // Mostly registrations in the first half of the run, mostly removals in the second.
      const bool add = step < 10000 ? what < 5 : what < 2;
      if (add) {
        const auto it = expected.find(uid);
        const bool clean = it == expected.end() || it->second == object;
        EXPECT_EQ(TForceIndex::AddSubUnit(object), clean) << step;
        expected[uid] = object;
      } else {
        TForceIndex::RemoveSubUnit(object);
        if (const auto it = expected.find(uid); it != expected.end() && it->second == object) expected.erase(it);
      }
    } else {
      const auto it = expected.find(uid);
      ASSERT_EQ(TForceIndex::FindSubUnit(uid), it == expected.end() ? nullptr : it->second) << step;
    }
    if (step % 1000 == 999) {
      ASSERT_EQ(TForceIndex::SubUnitCount(), static_cast<int32_t>(expected.size())) << step;
      for (const int32_t each : uids) {
        const auto it = expected.find(each);
        ASSERT_EQ(TForceIndex::FindSubUnit(each), it == expected.end() ? nullptr : it->second) << step;
      }
    }
  }
  EXPECT_EQ(TForceIndex::FindSubUnit(-5), nullptr);
  EXPECT_EQ(TForceIndex::FindUnit(uids[0]), nullptr) << "each kind has its own entries";
  objects.clear();
  EXPECT_EQ(TForceIndex::SubUnitCount(), 0);
  for (const int32_t each : uids) EXPECT_EQ(TForceIndex::FindSubUnit(each), nullptr);
}

// Entries whose first slots are the last two of the table the index starts
// with (its UIDs mixed as the index mixes them) run over the table's end into
// its first slots: taking out any one of them, from any place of that run,
// leaves every other one found.
TEST_F(ForceIndexTest, EntriesRunningOverTheTableEndAreFoundAfterAnyRemoval) {
  constexpr size_t FirstTableSlots = 64;
  const auto firstSlot = [](int32_t uid) {
    const uint64_t mixed = static_cast<uint64_t>(static_cast<uint32_t>(uid)) * 0x9E3779B97F4A7C15ULL;
    return static_cast<size_t>(mixed >> 32) & (FirstTableSlots - 1);
  };
  std::vector<int32_t> run, others;
  for (int32_t uid = 1100000; run.size() < 12; ++uid)
    if (firstSlot(uid) >= FirstTableSlots - 2) run.push_back(uid);
  for (int32_t uid = 1200000; others.size() < 8; ++uid)
    if (firstSlot(uid) < 4) others.push_back(uid);
  // The run alone, then with entries of the first slots registered after it
  // (they stand after the run) and before it (they stand in their own slots
  // and the run goes round them).
  for (int order = 0; order < 3; ++order) {
    std::vector<int32_t> uids = order == 2 ? others : run;
    if (order > 0) uids.insert(uids.end(), order == 2 ? run.begin() : others.begin(), order == 2 ? run.end() : others.end());
    for (size_t gone = 0; gone < uids.size(); ++gone) {
      SCOPED_TRACE("order " + std::to_string(order) + ", removed " + std::to_string(gone));
      TForceIndex::Reset();
      std::vector<std::unique_ptr<TSubUnit>> objects;
      for (const int32_t uid : uids) {
        objects.push_back(std::make_unique<TSubUnit>());
        objects.back()->UID = uid;
        ASSERT_TRUE(TForceIndex::AddSubUnit(objects.back().get()));
      }
      TForceIndex::RemoveSubUnit(objects[gone].get());
      for (size_t i = 0; i < uids.size(); ++i)
        EXPECT_EQ(TForceIndex::FindSubUnit(uids[i]), i == gone ? nullptr : objects[i].get()) << i;
      EXPECT_EQ(TForceIndex::SubUnitCount(), static_cast<int32_t>(uids.size() - 1));
    }
  }
}

// Created, moved, detached, merged and freed objects.
TEST_F(ForceIndexTest, KeptRightAsObjectsComeMoveAndGo) {
  auto a = MakeStack(FactionA, LandRegion, "A");
  auto b = MakeStack(FactionA, LandRegion + 1, "B");
  TUnit* brigade = AddUnitOf(*a, BrigadeDef);
  TUnit* general = AddUnitOf(*a, LeaderDef);
  EXPECT_EQ(TForceIndex::GroupCount(), 2);
  EXPECT_EQ(TForceIndex::UnitCount(), 2);
  EXPECT_EQ(TForceIndex::SubUnitCount(), 6);

  // Moved: the same objects answer, now in the other stack.
  ASSERT_TRUE(b->AddUnit(brigade, 2));
  EXPECT_EQ(a->Count(), 1);
  EXPECT_EQ(b->GetUnit(0), brigade);
  EXPECT_EQ(TForceIndex::FindUnit(brigade->UID), brigade);
  EXPECT_EQ(brigade->GetParentGroup(), b.get());
  EXPECT_EQ(brigade->StartSubSpace, LandRegion + 1);
  EXPECT_EQ(brigade->GetSubUnit(0)->GetGroup(), b.get());
  EXPECT_EQ(b->GetUnitByUID(brigade->UID, true), brigade);
  EXPECT_EQ(a->GetUnitByUID(brigade->UID, true), nullptr);
  EXPECT_EQ(a->GetSubUnitByUID(brigade->GetSubUnit(0)->UID, true), nullptr);
  EXPECT_EQ(b->GetSubUnitByUID(brigade->GetSubUnit(0)->UID, true), brigade->GetSubUnit(0));

  // A sub-unit handed to another unit.
  TSubUnit* gun = brigade->GetSubUnit(4);
  ASSERT_TRUE(general->AddSubUnit(gun));
  EXPECT_EQ(brigade->Count(), 4);
  EXPECT_EQ(gun->UnitUID, general->UID);
  EXPECT_EQ(gun->GetUnit(), general);
  EXPECT_EQ(TForceIndex::FindSubUnit(gun->UID), gun);

  // Merged: every unit of A joins B, and A is freed.
  ASSERT_TRUE(b->AddUnit(general, 3));
  EXPECT_EQ(a->Count(), 0);
  const int32_t aUID = a->UID;
  a.reset();
  EXPECT_EQ(TForceIndex::FindGroup(aUID), nullptr);
  EXPECT_EQ(TForceIndex::UnitCount(), 2);

  // Detached: a unit in limbo answers no look-up; freed, neither do its sub-units.
  std::unique_ptr<TUnit> limbo = b->DetachUnit(general);
  ASSERT_NE(limbo, nullptr);
  EXPECT_EQ(TForceIndex::FindUnit(general->UID), nullptr);
  const int32_t gunUID = gun->UID;
  limbo.reset();
  EXPECT_EQ(TForceIndex::FindSubUnit(gunUID), nullptr);

  // A new UID for the stack.
  const int32_t old = b->UID;
  b->SetUID(1000777);
  EXPECT_EQ(TForceIndex::FindGroup(old), nullptr);
  EXPECT_EQ(TForceIndex::FindGroup(1000777), b.get());
  EXPECT_EQ(brigade->ParentGroupUID, 1000777);

  b.reset();
  EXPECT_EQ(TForceIndex::GroupCount(), 0);
  EXPECT_EQ(TForceIndex::UnitCount(), 0);
  EXPECT_EQ(TForceIndex::SubUnitCount(), 0);
}

TEST_F(ForceIndexTest, ListOfStacksFindsTheUnitsOfItsStacksOnly) {
  TListGroups list;
  auto inList = MakeStack(FactionA, LandRegion, "In");
  auto outside = MakeStack(FactionA, LandRegion, "Out");
  TUnit* mine = AddUnitOf(*inList, BrigadeDef);
  TUnit* other = AddUnitOf(*outside, BrigadeDef);
  list.Add(std::move(inList));
  EXPECT_EQ(list.GetUnitByUID(mine->UID, true), mine);
  EXPECT_EQ(list.GetUnitByUID(other->UID, true), nullptr);
  EXPECT_EQ(testing::CountLogLines("The unit of UID"), 1);
  EXPECT_EQ(list.GetUnitByUID(4242, true), nullptr);
  EXPECT_EQ(list.GetUnitByUID(4243, false), nullptr);
  EXPECT_EQ(testing::CountLogLines("The unit of UID"), 2);
}

}  // namespace
}  // namespace tolk
