// Tests of the index of stacks, units and sub-units by UID, and of how the force objects keep it right.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forces/force_fixture.h"

namespace tolk {
namespace {

class ForceIndexTest : public testing::ForceTablesTest {
 protected:
  // A stack of its own with one brigade of the unit UID, registered again under the stack UID: the unit and the stack
  // the index then answers for those UIDs.
  static std::pair<const TUnit*, const TGroup*> StackRegisteredAs(std::vector<std::unique_ptr<TGroup>>& others,
                                                                  const char* name, int32_t unitUID, int32_t stackUID) {
    others.push_back(MakeStack(FactionA, LandRegion, name));
    TGroup* stack = others.back().get();
    const TUnit* unit = stack->CreateUnit(BrigadeDef, unitUID, 2, name);
    TForceIndex::RemoveGroup(stack);
    stack->UID = stackUID;
    static_cast<void>(TForceIndex::AddGroup(stack));
    return {unit, stack};
  }
};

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

// Entries whose first slots are the last two of the table the index starts
// with (its UIDs mixed as the index mixes them) run over the table's end into
// its first slots: taking out any one of them, from any place of that run,
// leaves every other one found.
TEST_F(ForceIndexTest, EntriesRunningOverTheTableEndAreFoundAfterAnyRemoval) {
  constexpr size_t FirstTableSlots = 64;
  const auto firstSlot = [](int32_t uid) {
    // The top six bits of the mixed UID: the slot of a table of 64.
    const uint64_t mixed = static_cast<uint64_t>(static_cast<uint32_t>(uid)) * 0x9E3779B97F4A7C15ULL;
    return static_cast<size_t>(mixed >> 58);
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

// The index answers as a plain map of UIDs would while it grows past several
// sizes, loses entries in a scrambled order (each freed slot taken back by the
// entries placed after it) and takes them again: every UID, present or
// absent, is looked up after each change.
TEST_F(ForceIndexTest, AnswersAsAMapThroughGrowthRemovalsAndReuse) {
  struct Pattern {
    const char* name;
    int32_t first, step, count;
  };
  std::vector<Pattern> patterns = {
      {"a run of close UIDs", 1000001, 1, 700},
      {"UIDs a power of two apart", 1000000, 1024, 600},
      {"UIDs a table's size apart", 0, 1 << 16, 300},
      {"UIDs below zero and around it", -350, 1, 700},
      {"scattered UIDs", 7, 7919, 650},
      // Just under the load that makes the table grow: long runs of taken
      // slots, some running past the table's end and on from its start.
      {"scattered UIDs filling half the table", 11, 104729, 1020},
      {"close UIDs filling half the table", 2000001, 3, 1020},
  };
  // More tables just under their growing load, each of its own spread of UIDs,
  // so that runs past the table's end are met many times.
  for (int32_t step = 101; step < 100000; step = step * 3 + 2)
    patterns.push_back({"scattered UIDs filling half the table, more", step, step, 1020});
  for (const Pattern& pattern : patterns) {
    SCOPED_TRACE(pattern.name);
    TForceIndex::Reset();
    std::vector<std::unique_ptr<TSubUnit>> objects;
    std::map<int32_t, TSubUnit*> expected;
    for (int32_t i = 0; i < pattern.count; ++i) {
      auto object = std::make_unique<TSubUnit>();
      object->UID = static_cast<int32_t>(static_cast<int64_t>(pattern.first) + static_cast<int64_t>(i) * pattern.step);
      objects.push_back(std::move(object));
    }
    const auto checkAll = [&](const char* when) {
      SCOPED_TRACE(when);
      ASSERT_EQ(TForceIndex::SubUnitCount(), static_cast<int32_t>(expected.size()));
      for (const auto& object : objects) {
        const auto found = expected.find(object->UID);
        ASSERT_EQ(TForceIndex::FindSubUnit(object->UID), found == expected.end() ? nullptr : found->second)
            << "UID " << object->UID;
      }
      // UIDs never registered, close to those that are.
      for (const auto& object : objects) {
        if (expected.contains(object->UID + 1) || object->UID == INT32_MAX) continue;
        ASSERT_EQ(TForceIndex::FindSubUnit(object->UID + 1), nullptr) << "UID " << object->UID + 1;
      }
      EXPECT_EQ(TForceIndex::FindUnit(objects.front()->UID), nullptr) << "another kind's table";
    };
    for (size_t i = 0; i < objects.size(); ++i) {
      ASSERT_TRUE(TForceIndex::AddSubUnit(objects[i].get()));
      expected[objects[i]->UID] = objects[i].get();
      if (i % 97 == 0) checkAll("while growing");
    }
    checkAll("all added");
    // A scrambled order of removal: a step prime to the count walks every object once.
    const size_t n = objects.size();
    size_t at = 0;
    for (size_t k = 0; k < n; ++k) {
      at = (at + 389) % n;
      if (k % 3 == 2) continue;
      TForceIndex::RemoveSubUnit(objects[at].get());
      expected.erase(objects[at]->UID);
      if (k % 13 == 0) checkAll("while removing");
    }
    checkAll("two in three removed");
    for (const auto& object : objects)
      if (!expected.contains(object->UID)) {
        ASSERT_TRUE(TForceIndex::AddSubUnit(object.get()));
        expected[object->UID] = object.get();
      }
    checkAll("added again");
    // A clash after the removals: the newcomer holds the UID, and freeing the old object keeps it.
    TSubUnit twin;
    twin.UID = objects[n / 2]->UID;
    EXPECT_FALSE(TForceIndex::AddSubUnit(&twin));
    expected[twin.UID] = &twin;
    TForceIndex::RemoveSubUnit(objects[n / 2].get());
    checkAll("after a clash");
    TForceIndex::RemoveSubUnit(&twin);
    expected.erase(twin.UID);
    checkAll("the twin gone");
    // Freeing the objects empties the index.
    for (auto& object : objects) {
      expected.erase(object->UID);
      object.reset();
    }
    EXPECT_EQ(TForceIndex::SubUnitCount(), 0);
  }
}

// An element freed takes out of the index the entry that is its own and no other: whether it was registered with
// its unit, read as an orders copy outside the index, taken out of its unit, handed to another, displaced by a twin
// of its UID or outlived the index's emptying. After each case the UID answers what the case expects, and freeing
// everything left leaves the index empty.
TEST_F(ForceIndexTest, FreeingAnElementTakesOutItsOwnEntryOnly) {
  struct World {
    std::unique_ptr<TGroup> stack;
    TUnit* brigade = nullptr;
    TSubUnit* element = nullptr;
    int32_t uid = 0;
  };
  struct Case {
    const char* name;
    // Changes the world and answers the element the UID must find afterwards (nil: none).
    std::function<const TSubUnit*(World&, std::vector<std::unique_ptr<TSubUnit>>& others)> run;
  };
  const auto newcomer = [](std::vector<std::unique_ptr<TSubUnit>>& others, int32_t uid, bool registered) {
    others.push_back(std::make_unique<TSubUnit>());
    others.back()->UID = uid;
    if (registered) static_cast<void>(TForceIndex::AddSubUnit(others.back().get()));
    return others.back().get();
  };
  const std::vector<Case> cases = {
      {"freed with its stack",
       [](World& w, auto&) -> const TSubUnit* {
         w.stack.reset();
         return nullptr;
       }},
      {"an element of its UID never registered, freed",
       [&](World& w, auto& others) -> const TSubUnit* {
         newcomer(others, w.uid, false);
         others.clear();
         return w.element;
       }},
      {"an orders copy of its unit read outside the index, freed",
       [](World& w, auto&) -> const TSubUnit* {
         std::unique_ptr<TGroup> orders = MakeStack(FactionA, LandRegion, "Orders");
         {
           GameUIDFreeze outside;
           TUnit* copy = orders->CreateUnit(BrigadeDef, w.brigade->UID, 2, "Copy");
           auto element = std::make_unique<TSubUnit>();
           element->UID = w.uid;
           element->ModelUID = Infantry;
           copy->AppendSubUnit(std::move(element));
         }
         orders.reset();
         return w.element;
       }},
      {"taken out of its unit, a newcomer registered under its UID, then freed",
       [&](World& w, auto& others) -> const TSubUnit* {
         std::unique_ptr<TSubUnit> taken = w.brigade->ExtractSubUnit(w.element);
         const TSubUnit* other = newcomer(others, w.uid, true);
         taken.reset();
         return other;
       }},
      {"handed to another unit, freed with it",
       [](World& w, auto&) -> const TSubUnit* {
         TUnit* general = AddUnitOf(*w.stack, LeaderDef);
         if (!general->AddSubUnit(w.element)) return w.element;
         std::unique_ptr<TUnit> limbo = w.stack->DetachUnit(general);
         limbo.reset();
         return nullptr;
       }},
      {"displaced by a twin registered under its UID, then freed",
       [&](World& w, auto& others) -> const TSubUnit* {
         const TSubUnit* twin = newcomer(others, w.uid, true);
         w.stack.reset();
         return twin;
       }},
      {"displaced by a twin, the twin freed, then a newcomer registered before the element is freed",
       [&](World& w, auto& others) -> const TSubUnit* {
         newcomer(others, w.uid, true);
         others.clear();
         const TSubUnit* other = newcomer(others, w.uid, true);
         w.stack.reset();
         return other;
       }},
      {"the index emptied, a newcomer registered under its UID, then freed",
       [&](World& w, auto& others) -> const TSubUnit* {
         TForceIndex::Reset();
         const TSubUnit* other = newcomer(others, w.uid, true);
         w.stack.reset();
         return other;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForceIndex::Reset();
    World world;
    world.stack = MakeStack(FactionA, LandRegion, "Game");
    world.brigade = AddUnitOf(*world.stack, BrigadeDef);
    ASSERT_NE(world.brigade, nullptr);
    world.element = world.brigade->GetSubUnit(0);
    world.uid = world.element->UID;
    ASSERT_EQ(TForceIndex::FindSubUnit(world.uid), world.element);
    std::vector<std::unique_ptr<TSubUnit>> others;
    const TSubUnit* expected = c.run(world, others);
    EXPECT_EQ(TForceIndex::FindSubUnit(world.uid), expected);
    world.stack.reset();
    others.clear();
    EXPECT_EQ(TForceIndex::FindSubUnit(world.uid), nullptr);
    EXPECT_EQ(TForceIndex::SubUnitCount(), 0);
  }
}

// Units and stacks freed take out of the index the entry that is their own and no other, as elements do: freed
// with their stack or faction, copied for orders outside the index, taken out, or displaced by a twin of their UID.
TEST_F(ForceIndexTest, FreeingAUnitOrAStackTakesOutItsOwnEntryOnly) {
  struct World {
    std::unique_ptr<TGroup> stack;
    TUnit* brigade = nullptr;
    int32_t unitUID = 0, stackUID = 0;
  };
  struct Case {
    const char* name;
    // Changes the world and answers the unit and the stack the UIDs must find afterwards (nil: none).
    std::function<std::pair<const TUnit*, const TGroup*>(World&, std::vector<std::unique_ptr<TGroup>>& others)> run;
  };
  const std::vector<Case> cases = {
      {"freed",
       [](World& w, auto&) -> std::pair<const TUnit*, const TGroup*> {
         w.stack.reset();
         return {nullptr, nullptr};
       }},
      {"an orders copy of the stack and its unit read outside the index, freed",
       [](World& w, auto&) -> std::pair<const TUnit*, const TGroup*> {
         std::unique_ptr<TGroup> orders = MakeStack(FactionA, LandRegion, "Orders");
         {
           GameUIDFreeze outside;
           orders->SetUID(w.stackUID);
           orders->CreateUnit(BrigadeDef, w.unitUID, 2, "Copy");
         }
         orders.reset();
         return {w.brigade, w.stack.get()};
       }},
      {"the unit taken out of its stack, a newcomer of its UID made, then freed",
       [](World& w, auto& others) -> std::pair<const TUnit*, const TGroup*> {
         std::unique_ptr<TUnit> taken = w.stack->DetachUnit(w.brigade);
         others.push_back(MakeStack(FactionA, LandRegion, "Other"));
         const TUnit* newcomer = others.back()->CreateUnit(BrigadeDef, w.unitUID, 2, "Newcomer");
         taken.reset();
         return {newcomer, w.stack.get()};
       }},
      {"displaced by twins registered under their UIDs, then freed",
       [](World& w, auto& others) -> std::pair<const TUnit*, const TGroup*> {
         const auto twin = StackRegisteredAs(others, "Twin", w.unitUID, w.stackUID);
         w.stack.reset();
         return twin;
       }},
      {"the index emptied, newcomers of their UIDs registered, then freed",
       [](World& w, auto& others) -> std::pair<const TUnit*, const TGroup*> {
         TForceIndex::Reset();
         const auto newcomer = StackRegisteredAs(others, "Newcomer", w.unitUID, w.stackUID);
         w.stack.reset();
         return newcomer;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForceIndex::Reset();
    World world;
    world.stack = MakeStack(FactionA, LandRegion, "Game");
    world.brigade = AddUnitOf(*world.stack, BrigadeDef);
    ASSERT_NE(world.brigade, nullptr);
    world.unitUID = world.brigade->UID;
    world.stackUID = world.stack->UID;
    ASSERT_EQ(TForceIndex::FindUnit(world.unitUID), world.brigade);
    ASSERT_EQ(TForceIndex::FindGroup(world.stackUID), world.stack.get());
    std::vector<std::unique_ptr<TGroup>> others;
    const auto [unit, stack] = c.run(world, others);
    EXPECT_EQ(TForceIndex::FindUnit(world.unitUID), unit);
    EXPECT_EQ(TForceIndex::FindGroup(world.stackUID), stack);
    world.stack.reset();
    others.clear();
    EXPECT_EQ(TForceIndex::FindUnit(world.unitUID), nullptr);
    EXPECT_EQ(TForceIndex::FindGroup(world.stackUID), nullptr);
    EXPECT_EQ(TForceIndex::UnitCount(), 0);
    EXPECT_EQ(TForceIndex::GroupCount(), 0);
  }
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
