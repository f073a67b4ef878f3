// Damage dealt to a stack: destroyed sub-units, units and the stack leave every list and the index through one path.
#include <memory>

#include "core/random.h"
#include "factions/factions.h"
#include "force_fixture.h"
#include "map/region.h"

namespace tolk::testing {
namespace {

class StackDamageTest : public ForceTablesTest {
 protected:
  StackDamageTest() {
    ResetGameFactions();
    faction_ = AddGameFaction(40);
    SetRandSeed(7);
  }
  ~StackDamageTest() override { ResetGameFactions(); }

  // A stack of the faction in the land region, listed by the faction and its region record.
  TGroup* FactionStack() {
    auto stack = MakeStack(faction_->UID, LandRegion, "Target");
    TGroup* raw = stack.get();
    faction_->AddGroup(std::move(stack));
    faction_->Regions->Fetch(LandRegion, true)->AttachGroup(raw, true);
    return raw;
  }

  TFaction* faction_ = nullptr;
};

TEST_F(StackDamageTest, DamageDestroysASubUnitThenAUnitThenTheWholeStack) {
  TGroup* stack = FactionStack();
  TUnit* small = AddUnitOf(*stack, SmallDef);  // one infantry of 10 hits
  ASSERT_NE(small, nullptr);
  const int32_t smallUID = small->UID;
  const int32_t soldierUID = small->GetSubUnit(0)->UID;
  TUnit* brigade = AddUnitOf(*stack, BrigadeDef);
  ASSERT_EQ(brigade->Count(), 5);
  // Eight hits on the lone infantry: nothing destroyed yet.
  TDamageOrder order;
  InitDamageOrder(order);
  order.Hits = 8;
  order.HitsPerPick = 8;
  // Only the small unit can be picked while the brigade is kept out of the bag.
  std::unique_ptr<TUnit> kept = stack->ExtractUnit(brigade);
  EXPECT_FALSE(stack->MakeDamage(order));
  EXPECT_EQ(order.HitsTaken, 8);
  EXPECT_EQ(order.Hits, 0);
  EXPECT_EQ(small->GetSubUnit(0)->Hits, 2);
  ASSERT_TRUE(stack->AddUnit(kept.release(), 2));
  // A brigade loses its guns one sub-unit at a time (4 hits each).
  TSubUnit* guns = brigade->GetSubUnit(4);
  const int32_t gunsUID = guns->UID;
  guns->Hits = 1;
  // Enough hits to end every unit: the stack is destroyed and left empty.
  InitDamageOrder(order);
  order.Hits = 200;
  EXPECT_TRUE(stack->MakeDamage(order));
  EXPECT_EQ(stack->Count(), 0);
  EXPECT_EQ(TForceIndex::FindUnit(smallUID), nullptr);
  EXPECT_EQ(TForceIndex::FindSubUnit(soldierUID), nullptr);
  EXPECT_EQ(TForceIndex::FindSubUnit(gunsUID), nullptr);
  EXPECT_GT(order.HitsTaken, 0);
  // The one removal path of the emptied stack.
  const int32_t stackUID = stack->UID;
  EXPECT_TRUE(RemoveDestroyedGroup(stack));
  EXPECT_EQ(stack, nullptr);
  EXPECT_EQ(faction_->GroupCount(), 0);
  EXPECT_EQ(TForceIndex::FindGroup(stackUID), nullptr);
  EXPECT_TRUE(faction_->Regions->Fetch(LandRegion, false)->Groups.empty());
}

TEST_F(StackDamageTest, AStackOfLeadersOnlyIsDestroyedWithoutHitsWhenAskedToStopThere) {
  TGroup* stack = FactionStack();
  AddUnitOf(*stack, LeaderDef);
  TDamageOrder order;
  InitDamageOrder(order);
  order.Hits = 5;
  order.StopAtLeadersOnly = true;
  EXPECT_TRUE(stack->MakeDamage(order));
  EXPECT_EQ(order.HitsTaken, 0);
  EXPECT_EQ(stack->Count(), 1);
  // A stack that still holds units is never removed as destroyed.
  EXPECT_FALSE(RemoveDestroyedGroup(stack));
  EXPECT_NE(stack, nullptr);
}

}  // namespace
}  // namespace tolk::testing
