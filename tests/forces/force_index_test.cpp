// Tests of the index of stacks, units and sub-units by UID, and of how the force objects keep it right.
#include <gtest/gtest.h>

#include <memory>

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
