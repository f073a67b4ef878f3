// Hit losses of units with their floor, removal of the destroyed, unsupplied attrition, caps and the release of halted sub-units.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/random.h"
#include "force_fixture.h"

namespace tolk::testing {
namespace {

// Builds small units in one stack, writes hits, cohesion or halted flags straight into their
// sub-units, and checks what the damage, attrition and recovery calls leave behind. Units live in
// stack_, so those of earlier cases stay beside the current one unless a test makes a new stack.
// Case tables use a new unit per row, except the stack cohesion test, whose rows run on one unit,
// each from where the last left it. The expected values rest on an infantry sub-unit being full at
// 10 hits and 50 cohesion.
class UnitDamageTest : public ForceTablesTest {
 protected:
  static constexpr int32_t PairDef = 4, StaffDef = 5;

  UnitDamageTest() {
    // A fixed seed makes the random draws repeat from run to run.
    SetRandSeed(2024);
    AddDef(PairDef, "Pair", {{Infantry, 2}});
    // The leader is listed first because the leader test reads it as sub-unit 0.
    AddDef(StaffDef, "Staff", {{Leader, 1}, {Infantry, 1}});
    stack_ = MakeStack(FactionA, LandRegion, "First Army");
  }

  TUnit* UnitWithHits(int32_t def, std::vector<int32_t> hits) {
    TUnit* unit = AddUnitOf(*stack_, def);
    // The count must match before the loop indexes hits by sub-unit; a mismatch fails the test and
    // yields null.
    if (!unit || unit->Count() != static_cast<int32_t>(hits.size())) {
      ADD_FAILURE() << "unexpected unit of definition " << def;
      return nullptr;
    }
    // Written directly, so a value may exceed the model's 10 hits, as the 200 in the caps test
    // does.
    for (int32_t i = 0; i < unit->Count(); ++i) unit->GetSubUnit(i)->Hits = hits[i];
    return unit;
  }

  static TDamageOrder Order(int32_t hits, int32_t floorPct) {
    TDamageOrder order;
    order.Hits = hits;
    order.Spare = floorPct;
    return order;
  }

  std::unique_ptr<TGroup> stack_;
};

TEST_F(UnitDamageTest, HitLossesStopAtTheFloor) {
  struct Case {
    std::vector<int32_t> start;
    int32_t hits, floorPct;
    std::vector<int32_t> end;
  };
  const Case cases[] = {
      {{10, 2}, 100, 50, {5, 2}},  // the first stops at half its model's 10 hits, the second is below it
      {{10, 10}, 6, 0, {}},        // 6 hits dealt in all, checked below
      {{10, 10}, 0, 0, {10, 10}},
      {{10, 10}, -3, 0, {10, 10}},
  };
  for (const Case& c : cases) {
    TUnit* unit = UnitWithHits(PairDef, c.start);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->ApplyHitLosses(Order(c.hits, c.floorPct)), 0);
    // How the 6 hits are split between the two elements is left open; only the total, 20 - 6 = 14,
    // is checked.
    if (c.end.empty()) {
      EXPECT_EQ(unit->GetHits(false), 20 - c.hits);
      continue;
    }
    EXPECT_EQ(unit->GetSubUnit(0)->Hits, c.end[0]);
    EXPECT_EQ(unit->GetSubUnit(1)->Hits, c.end[1]);
  }
}

TEST_F(UnitDamageTest, DestroyedElementsLeaveTheUnit) {
  TUnit* unit = UnitWithHits(PairDef, {2, 3});
  // Both elements fall, yet the result is 1, so it is no count of the destroyed.
  EXPECT_EQ(unit->ApplyHitLosses(Order(50, 0)), 1);
  EXPECT_EQ(unit->Count(), 0);

  unit = UnitWithHits(PairDef, {0, 3});
  TSubUnit* dead = unit->GetSubUnit(0);
  TSubUnit* alive = unit->GetSubUnit(1);
  // The dead element is listed twice to show that each of its entries is nulled while the survivor
  // keeps its place.
  std::vector<TSubUnit*> removed = {dead, alive, dead};
  EXPECT_EQ(unit->CheckDamages(removed, true), 0);
  EXPECT_EQ(removed, (std::vector<TSubUnit*>{nullptr, alive, nullptr}));
  ASSERT_EQ(unit->Count(), 1);
  EXPECT_EQ(unit->GetSubUnit(0), alive);
}

TEST_F(UnitDamageTest, DestroyedLeadersStayWithTheirUnit) {
  struct Case {
    int32_t def;
    std::vector<int32_t> hits;
    uint8_t result;
    int32_t count, leaderHits;
  };
  const Case cases[] = {
      {LeaderDef, {0}, 2, 1, 0},     // only a destroyed leader is left
      {StaffDef, {0, 4}, 0, 2, 1},   // the troops survive: the leader gets a hit back
      {StaffDef, {0, 0}, 2, 1, 0},   // the troops are gone, the leader stays
      {StaffDef, {1, 4}, 0, 2, 1},
  };
  for (const Case& c : cases) {
    TUnit* unit = UnitWithHits(c.def, c.hits);
    ASSERT_NE(unit, nullptr);
    // The result is 2 when only a destroyed leader remains and 0 while troops survive.
    EXPECT_EQ(unit->RunCheckDamages(false), c.result) << c.def;
    EXPECT_EQ(unit->Count(), c.count) << c.def;
    EXPECT_EQ(unit->GetSubUnit(0)->Hits, c.leaderHits) << c.def;
  }
}

TEST_F(UnitDamageTest, UnsuppliedAttritionGrowsWithEveryStep) {
  Models->Get(Infantry)->SupHitPen = 10;
  // For example, 4 earlier steps give 10 + 20 = 30 percent, 3 of 10 hits. The minimum of 1 does
  // not reach a sub-unit already at 0 hits.
  struct Case {
    int32_t count, hits, lost;
  };
  // P = 10 + 5 per earlier unsupplied step, in percent of the hits; at least 1.
  const Case cases[] = {{0, 20, 2}, {1, 20, 3}, {2, 20, 4}, {4, 10, 3}, {0, 1, 1}, {0, 0, 0}};
  for (const Case& c : cases) {
    stack_ = MakeStack(FactionA, LandRegion, "First Army");
    TUnit* unit = UnitWithHits(SmallDef, {c.hits});
    TSubUnit& s = *unit->GetSubUnit(0);
    s.UnsuppliedCount = c.count;
    s.Cohesion = 12;
    EXPECT_EQ(unit->ApplyUnsuppliedAttrition(nullptr), c.lost) << c.count << " " << c.hits;
    EXPECT_EQ(s.Hits, c.hits - c.lost);
    EXPECT_EQ(s.UnsuppliedCount, c.count + 1);
    // Cohesion falls by 5 per hit lost, and by 5 even when none is: 2 hits take 12 to 2, 3 hits
    // stop at 0.
    EXPECT_EQ(s.GetCohesion(), std::max(0, 12 - 5 * std::max(1, c.lost)));
  }

  // Without a penalty the step does not count as unsupplied either: the counter stays at 3.
  Models->Get(Infantry)->SupHitPen = 0;
  TUnit* unit = UnitWithHits(SmallDef, {10});
  unit->GetSubUnit(0)->UnsuppliedCount = 3;
  EXPECT_EQ(unit->ApplyUnsuppliedAttrition(nullptr), 0);
  EXPECT_EQ(unit->GetSubUnit(0)->Hits, 10);
  EXPECT_EQ(unit->GetSubUnit(0)->UnsuppliedCount, 3);
}

TEST_F(UnitDamageTest, CapsSnapshotAndHits) {
  TUnit* unit = UnitWithHits(PairDef, {3, 10});
  // The cap also raises: 3 becomes 6 just as 10 does.
  unit->CapHits(6);
  EXPECT_EQ(unit->GetSubUnit(0)->Hits, 6);
  EXPECT_EQ(unit->GetSubUnit(1)->Hits, 6);
  // Above the model's maximum the cap gives full hits, 10 each.
  unit->CapHits(40);
  EXPECT_EQ(unit->GetHits(false), 20);
  unit->CapCohesion(30);
  EXPECT_EQ(unit->GetSubUnit(0)->GetCohesion(), 30);
  unit->CapCohesion(90);
  EXPECT_EQ(unit->GetSubUnit(1)->GetCohesion(), 50);
  unit->GetSubUnit(0)->Cohesion = 17;
  unit->SnapshotCohesion();
  EXPECT_EQ(unit->GetSubUnit(0)->TurnStartCohesion, 17);
  EXPECT_EQ(unit->GetSubUnit(0)->TurnStartMaxCohesion, 50);
  EXPECT_GE(unit->GetSignature(false), 1);

  TUnit* big = UnitWithHits(PairDef, {200, 100});
  EXPECT_EQ(big->GetHits(false), 300);
  // With true the total stops at 256; with false it is the plain sum.
  EXPECT_EQ(big->GetHits(true), 256);
  EXPECT_LE(big->GetSignature(true), 256);
}

TEST_F(UnitDamageTest, HaltedSubUnitsAreReleasedAtTheirReadyCohesion) {
  struct Case {
    std::vector<int32_t> cohesion;
    std::vector<int32_t> halted;
    bool result;
    std::vector<int32_t> haltedAfter;
  };
  // Maximum cohesion 50: 24 is 48 percent, 25 is 50.
  const Case cases[] = {
      {{24, 25}, {1, 1}, false, {1, 0}},
      {{25, 40}, {1, 1}, true, {0, 0}},
      {{10, 10}, {1, 0}, false, {1, 0}},
      {{50, 50}, {0, 0}, false, {0, 0}},  // nothing was halted: nothing released
  };
  for (const Case& c : cases) {
    TUnit* unit = UnitWithHits(PairDef, {2, 2});
    for (int32_t i = 0; i < 2; ++i) {
      unit->GetSubUnit(i)->Cohesion = c.cohesion[i];
      unit->GetSubUnit(i)->Halted = c.halted[i];
    }
    // True needs at least one release and nobody left halted: in the first row the second sub-unit
    // is released, but the first still waits, so the result is false.
    EXPECT_EQ(unit->ReleaseReadySubUnits(), c.result);
    for (int32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(unit->GetSubUnit(i)->Halted, c.haltedAfter[i]);
      // Release also restores full hits, from 2 to 10; a sub-unit still halted, or never halted,
      // keeps its 2.
      EXPECT_EQ(unit->GetSubUnit(i)->Hits, c.halted[i] == 1 && c.haltedAfter[i] == 0 ? 10 : 2);
    }
  }
}

TEST_F(UnitDamageTest, StackCohesionChangesStayWithinTheirBounds) {
  TUnit* unit = UnitWithHits(PairDef, {10, 10});
  unit->GetSubUnit(0)->Cohesion = 20;
  unit->GetSubUnit(1)->Cohesion = 48;
  struct Case {
    bool percent;
    int32_t change, first, second;
  };
  // Maximum cohesion 50: 10 percent is 5.
  const Case cases[] = {{false, -25, 0, 23}, {false, 5, 5, 28},  {true, 10, 10, 33},
                        {true, -100, 1, 1},  {true, 200, 50, 50}};
  // The rows build on each other, so their order matters: 20 and 48 become 0 and 23, then 5 and
  // 28, then 10 and 33. A plain loss stops at 0, a percentage loss at 1, and gains stop at 50.
  for (const Case& c : cases) {
    if (c.percent)
      stack_->ChangeCohesionPct(c.change);
    else
      stack_->ChangeCohesion(c.change);
    EXPECT_EQ(unit->GetSubUnit(0)->GetCohesion(), c.first) << c.change;
    EXPECT_EQ(unit->GetSubUnit(1)->GetCohesion(), c.second) << c.change;
  }
  rulCohesion = false;
  stack_->ChangeCohesionPct(-50);
  // With the cohesion rule off it still reads 50, where the loss of 50 percent would have left 25.
  EXPECT_EQ(unit->GetSubUnit(0)->GetCohesion(), 50);
}

}  // namespace
}  // namespace tolk::testing
