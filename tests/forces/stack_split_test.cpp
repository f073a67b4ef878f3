// Splitting stacks: the split order's counts, keeps and class limits, the land and naval parts of a mixed stack, and copying a stack's state.
#include <memory>

#include "core/random.h"
#include "factions/factions.h"
#include "force_fixture.h"
#include "map/region.h"

namespace tolk::testing {
namespace {

// Drives stack splitting and state copying on real units and checks both halves afterwards. A
// fixture builds a faction and registers a class 1 unit beside the unit definitions it inherits,
// and each test fills a source stack, runs one operation and compares parent pointers, counts and
// copied fields. The faction list and the random generator are shared state, so the fixture resets
// the list and sets the seed before a test body runs.
constexpr int32_t LightInfantry = 5, LightDef = 4;  // class 1 units

class StackSplitTest : public ForceTablesTest {
 protected:
  // The class is set on the model, and the tests read it back through GetClass on units built from
  // LightDef, so both registrations must come before any such unit is added.
  StackSplitTest() {
    ResetGameFactions();
    faction_ = AddGameFaction(40);
    AddModel(LightInfantry, "Light infantry", 22, 10, 50, 0, LandKind)->ModelClass = 1;
    AddDef(LightDef, "Light Battalion", {{LightInfantry, 1}});
    SetRandSeed(11);
  }
  // This body runs before the base fixture's destructor, so the factions are reset while the
  // inherited part of the fixture still exists.
  ~StackSplitTest() override { ResetGameFactions(); }

  // The raw pointer is taken before the move because the local smart pointer is empty afterwards.
  // The stack is both added to the faction and attached to its region, which lets a test look for
  // a split-off stack in that region's group list.
  TGroup* FactionStack(int32_t region = LandRegion) {
    auto stack = MakeStack(faction_->UID, region, "Source");
    TGroup* raw = stack.get();
    raw->Posture = psOffensive;
    faction_->AddGroup(std::move(stack));
    faction_->Regions->Fetch(region, true)->AttachGroup(raw, true);
    return raw;
  }
  static int32_t CountClass(const TGroup& stack, int32_t unitClass) {
    int32_t n = 0;
    for (int32_t i = 0; i < stack.Count(); ++i)
      if (stack.GetUnit(i)->GetClass() == unitClass) ++n;
    return n;
  }

  // Non-owning, and set anew for each test because GoogleTest constructs a fresh fixture every
  // time.
  TFaction* faction_ = nullptr;
};

TEST_F(StackSplitTest, LineCountsKeepsAndTheClassZeroLimit) {
  struct Case {
    const char* what;
    int32_t class0, class1;
    int32_t lineCount, lineKeep, class0Count;
    bool onlyClass1;
    // In the first row six units are asked for, but the limit of two on class 0 lets 2 + 2 = 4 go.
    // A Class0Count of 0 sets no limit while OnlyClass1 is off: the keep row moves 5 - 3 = 2 class
    // 0 units. With OnlyClass1 on, 0 bars class 0 entirely.
    int32_t moved, movedClass0;  // moved -1: no new stack
  } cases[] = {
      {"two class 0 at most, then classes 1 to 3", 4, 2, 6, 0, 2, false, 4, 2},
      {"only class 1", 3, 2, 6, 0, 0, true, 2, 0},
      {"only class 1 with two class 0 allowed", 3, 2, 6, 0, 2, true, 4, 2},
      {"the keep leaves three", 5, 0, 6, 3, 0, false, 2, 2},
      {"the source keeps one unit", 2, 0, 9, 0, 0, false, 1, 1},
      {"nothing asked", 3, 0, 0, 0, 0, false, -1, 0},
      {"a single unit is never split", 1, 0, 3, 0, 0, false, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case adds another source to the same faction and region, and stacks from earlier cases
    // stay there.
    TGroup* source = FactionStack();
    for (int32_t i = 0; i < c.class0; ++i) AddUnitOf(*source, SmallDef);
    for (int32_t i = 0; i < c.class1; ++i) AddUnitOf(*source, LightDef);
    // Taken before the split, since the units that move leave the source's own count.
    const int32_t before = source->Count();
    TSplitOrder order;
    InitSplitOrder(order);
    order.MoveLeaders = false;
    order.LineCount = c.lineCount;
    order.LineKeep = c.lineKeep;
    order.Class0Count = c.class0Count;
    order.OnlyClass1 = c.onlyClass1;
    TGroup* created = source->Split(order);
    if (c.moved < 0) {
      EXPECT_EQ(created, nullptr);
      EXPECT_EQ(source->Count(), before);
      continue;
    }
    // Must be a fatal check because the pointer is dereferenced below; a failure also ends the
    // remaining cases.
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Count(), c.moved);
    EXPECT_EQ(CountClass(*created, 0), c.movedClass0);
    EXPECT_EQ(source->Count(), before - c.moved);
    EXPECT_GE(source->Count(), 1);
    // The new stack is the faction's, stands beside the source and holds its units.
    EXPECT_EQ(created->FactionUID, faction_->UID);
    EXPECT_EQ(created->StartSubSpace, LandRegion);
    EXPECT_EQ(created->Posture, psOffensive);
    EXPECT_EQ(faction_->Regions->Fetch(LandRegion, false)->Groups.back(), created);
    // A moved unit has to agree in two places: its parent pointer names the new stack, and the
    // lookup by UID still returns the same object.
    for (int32_t i = 0; i < created->Count(); ++i) {
      EXPECT_EQ(created->GetUnit(i)->GetParentGroup(), created);
      EXPECT_EQ(TForceIndex::FindUnit(created->GetUnit(i)->UID), created->GetUnit(i));
    }
  }
}

TEST_F(StackSplitTest, ConditionAndPowerFiltersLeaveUnitsBehind) {
  TGroup* source = FactionStack();
  TUnit* worn = AddUnitOf(*source, SmallDef);
  TUnit* fresh = AddUnitOf(*source, SmallDef);
  AddUnitOf(*source, SmallDef);
  worn->GetSubUnit(0)->SetCohesion(20);  // 40 % cohesion
  TSplitOrder order;
  InitSplitOrder(order);
  order.MoveLeaders = false;
  // Asks for as many units as the stack holds, so the count cannot be what limits the result to
  // one; the percentage ceiling of 50 does that.
  order.LineCount = 3;
  order.MaxPercent = 50;
  TGroup* created = source->Split(order);
  ASSERT_NE(created, nullptr);
  ASSERT_EQ(created->Count(), 1);
  EXPECT_EQ(created->GetUnit(0), worn);
  EXPECT_EQ(fresh->GetParentGroup(), source);
}

TEST_F(StackSplitTest, TheNavalPartOfAMixedStackSailsApart) {
  TGroup* source = FactionStack();
  TUnit* brigade = AddUnitOf(*source, BrigadeDef);
  TUnit* squadron = AddUnitOf(*source, SquadronDef);
  // A nonzero value makes the later check for 0 meaningful: the fleet must not inherit the
  // entrenchment.
  source->Entrenchment = 2;
  TGroup* fleet = source->SplitNavFromLand(-1);
  ASSERT_NE(fleet, nullptr);
  EXPECT_EQ(fleet->Count(), 1);
  EXPECT_EQ(squadron->GetParentGroup(), fleet);
  EXPECT_EQ(brigade->GetParentGroup(), source);
  EXPECT_EQ(fleet->Entrenchment, 0);
  EXPECT_EQ(fleet->InStructure, 0);
  EXPECT_EQ(fleet->GetKind(), NavalKind);
  // A stack of one domain has nothing to separate.
  EXPECT_EQ(source->SplitNavFromLand(-1), nullptr);
  EXPECT_EQ(fleet->SplitNavFromLand(-1), nullptr);
}

// Here the land units leave and the naval unit stays in the source, the reverse of the previous
// test. The squadron is added first, so the source's first unit is one that stays.
TEST_F(StackSplitTest, TheLandPartOfAFleetDisembarks) {
  TGroup* source = FactionStack();
  TUnit* squadron = AddUnitOf(*source, SquadronDef);
  TUnit* brigade = AddUnitOf(*source, BrigadeDef);
  TUnit* second = AddUnitOf(*source, SmallDef);
  // Differs from the offensive posture FactionStack sets, so the check on the landed stack shows
  // that the current value was carried over.
  source->Posture = psDefensive;
  source->ROE = 2;
  TGroup* landed = source->SplitLandFromNav(-1);
  ASSERT_NE(landed, nullptr);
  EXPECT_EQ(landed->Count(), 2);
  EXPECT_EQ(brigade->GetParentGroup(), landed);
  EXPECT_EQ(second->GetParentGroup(), landed);
  EXPECT_EQ(squadron->GetParentGroup(), source);
  EXPECT_EQ(landed->Posture, psDefensive);
  EXPECT_EQ(landed->ROE, 2);
  // Nothing naval left to leave: nothing to do.
  EXPECT_EQ(landed->SplitLandFromNav(-1), nullptr);
}

TEST_F(StackSplitTest, CopyingTakesTheOtherStacksStateAndMergingOrdersStopsAtALockedStack) {
  TGroup* source = FactionStack();
  AddUnitOf(*source, SmallDef);
  source->Posture = psPassive;
  source->ROE = 3;
  source->Entrenchment = 2;
  source->SpecOrderDays = 4;
  source->WaitMode = 1;
  source->AuxText = "aux";
  source->SetName("Old Guard");
  source->Path.ReadFrmStr("5|6|7", true);
  source->Orders.ReadFrmStr("12|20", true);
  // Starts in another region, so the StartSubSpace check proves that the position is copied too.
  auto copy = MakeStack(faction_->UID, SeaRegion, "Copy");
  copy->CopyFrom(*source);
  EXPECT_EQ(copy->StartSubSpace, LandRegion);
  EXPECT_EQ(copy->Posture, psPassive);
  EXPECT_EQ(copy->ROE, 3);
  EXPECT_EQ(copy->Entrenchment, 2);
  EXPECT_EQ(copy->SpecOrderDays, 4);
  EXPECT_EQ(copy->WaitMode, 1);
  EXPECT_EQ(copy->AuxText, "aux");
  EXPECT_EQ(copy->GetName(), "Old Guard");
  // The list was read without a final separator, but ToSepString writes one after every entry.
  EXPECT_EQ(copy->Path.ToSepString('|'), "5|6|7|");
  EXPECT_EQ(copy->Orders.ToSepString('|'), "12|20|");
  EXPECT_EQ(copy->PositionEditable, 0);

  // The orders file's copy of a locked stack gives it only its names.
  auto ordered = MakeStack(faction_->UID, LandRegion, "Ordered");
  // Posture and path both differ from the source's, so a refused merge and an accepted one give
  // different results.
  ordered->Posture = psOffensive;
  ordered->CustomName = "Vanguard";
  ordered->Path.ReadFrmStr("5|6", true);
  TUnit* unit = source->GetUnit(0);
  // The source holds just this unit, and its lock alone is enough to hold back the posture and
  // path.
  unit->LockTurns = 2;
  source->MergeOrders(*ordered);
  EXPECT_EQ(source->CustomName, "Vanguard");
  EXPECT_EQ(source->Posture, psPassive);
  EXPECT_EQ(source->Path.ToSepString('|'), "5|6|7|");
  unit->LockTurns = 0;
  // The same orders are merged again once the lock is cleared. The path is replaced rather than
  // extended: 5|6|7| becomes 5|6|.
  source->MergeOrders(*ordered);
  EXPECT_EQ(source->Posture, psOffensive);
  EXPECT_EQ(source->Path.ToSepString('|'), "5|6|");
}

}  // namespace
}  // namespace tolk::testing
