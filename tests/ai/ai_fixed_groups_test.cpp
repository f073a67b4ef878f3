// Fixed groups, static units and capital defence on the demo world: which stacks become garrisons, how fixed
// units leave a stack, how a garrison books its power against its region, and the phases' lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_attack_fixture.h"
#include "core/log.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"

namespace tolk::testing {

namespace {

constexpr int32_t VolFieldArmyStack = 1001051;  // five units, power 28, in Ostrakov (12)
constexpr int32_t VolGarrisonStack = 1001067;   // two combat units, power 14, in the capital Kresnograd (11)
constexpr int32_t VolAirshipStack = 1001213;    // one unit, in Kamenskoy (4)

void ForgetLogLines() {
  for (auto& buffer : LogBuffers) buffer.clear();
}

}  // namespace

class FixedGroupsTest : public AIAttackTest {
 protected:
  TGroup& Stack(int32_t uid) { return *Vol->GetGroupByUID(uid, false); }
  static void Lock(TGroup& stack, std::initializer_list<int32_t> units) {
    for (int32_t index : units) stack.GetUnit(index)->LockTurns = 1;
  }
};

// A one-unit stack whose unit is fixed becomes a garrison as a whole, inside the phase's opening and closing lines.
TEST_F(FixedGroupsTest, ALockedOneUnitStackGarrisonsWhole) {
  TGroup& airship = Stack(VolAirshipStack);
  Lock(airship, {0});
  const int32_t stacks = Vol->GroupCount();
  ForgetLogLines();
  EXPECT_TRUE(Engine->LockFixedGroups(*Vol));
  EXPECT_EQ(Vol->GroupCount(), stacks);
  EXPECT_EQ(airship.Count(), 1);
  ASSERT_NE(airship.Agendas, nullptr);
  ASSERT_EQ(airship.Agendas->Count(), 1);
  EXPECT_EQ(airship.Agendas->Get(0)->Kind, agGarrison);
  EXPECT_EQ(airship.Agendas->Get(0)->Lock, 1000);
  EXPECT_EQ(airship.Agendas->Get(0)->TargetRegionUID, 4);
  EXPECT_EQ(CountLogLinesWith({"_LFG_", "is fixed (garrisoning)"}), 1);
  EXPECT_EQ(CountLogLines("Entering LockFixedGroups (_LFG_)"), 1);
  EXPECT_EQ(CountLogLines("Ended LockFixedGroups"), 1);
}

// Fixed units leave in a new garrison stack; the last unit always stays, so a stack fixed but for its first unit
// keeps that first unit.
TEST_F(FixedGroupsTest, FixedUnitsLeaveInANewGarrisonStackAndOneUnitStays) {
  struct Case {
    std::vector<int32_t> locked;
    int32_t left, moved;
  };
  for (const Case& c : std::vector<Case>{{{1, 2, 3, 4}, 1, 4}, {{4}, 4, 1}, {{0}, 4, 1}}) {
    SCOPED_TRACE(c.locked.size());
    Vol->AIAreas.clear();
    TGroup& army = Stack(VolFieldArmyStack);
    for (int32_t i = 0; i < army.Count(); ++i) army.GetUnit(i)->LockTurns = 0;
    for (int32_t index : c.locked) army.GetUnit(index)->LockTurns = 1;
    const int32_t firstUID = army.GetUnit(0)->UID;
    const bool firstLocked = army.GetUnit(0)->IsLocked();
    const int32_t stacks = Vol->GroupCount();
    ForgetLogLines();
    EXPECT_TRUE(Engine->LockFixedGroups(*Vol));
    ASSERT_EQ(Vol->GroupCount(), stacks + 1);
    TGroup* created = Vol->GetGroup(stacks);
    EXPECT_EQ(army.Count(), c.left);
    EXPECT_EQ(created->Count(), c.moved);
    EXPECT_EQ(created->StartSubSpace, army.StartSubSpace);
    EXPECT_TRUE(created->AreAllUnitsLocked());
    EXPECT_EQ(army.GetUnit(0)->UID == firstUID, !firstLocked);
    ASSERT_NE(created->Agendas, nullptr);
    EXPECT_EQ(created->Agendas->GetMaxLock(), 1000);
    EXPECT_EQ(CountLogLinesWith({"_LFG_", "created in region and fixed (garrisoning)"}), 1);
    // Put the units back for the next case.
    TGroup* back = created;
    army.AddGroup(back, true, false);
  }
}

// The static split leaves a stack at lock 1000 alone and handles one at 1500; a stack of fixed units only becomes a
// garrison of its own.
TEST_F(FixedGroupsTest, StaticSplitSkipsLockThousandAndHandlesFifteenHundred) {
  for (const auto& [lock, handled] : std::vector<std::pair<int32_t, bool>>{{1000, false}, {1500, true}, {999, true}}) {
    SCOPED_TRACE(lock);
    TGroup& garrison = Stack(VolGarrisonStack);
    Lock(garrison, {0, 1});
    TAIEngine::AgendasOf(garrison).Clear();
    Engine->AddRegionAgenda(garrison, 11, agDefend, 10, lock, 50);
    ForgetLogLines();
    EXPECT_TRUE(Engine->SplitStaticUnits(*Vol));
    EXPECT_EQ(CountLogLinesWith({"_SSU_", "is made entiredly of fixed units (garrisoning)"}), handled ? 1 : 0);
    ASSERT_EQ(garrison.Agendas->Count(), 1);
    EXPECT_EQ(garrison.Agendas->Get(0)->Kind, handled ? agGarrison : agDefend);
    EXPECT_EQ(CountLogLines("Entering SplitStaticUnits (_SSU_)"), 1);
    EXPECT_EQ(CountLogLines("Ended SplitStaticUnits"), 1);
  }
}

// A garrison lowers the region's value to two thirds but never by more than its power, books its power at lock 200
// and above, and never leaves a negative need.
TEST_F(FixedGroupsTest, AGarrisonBooksItsPowerWithinBounds) {
  TGroup& garrison = Stack(VolGarrisonStack);
  const int32_t power = garrison.GetPower();
  ASSERT_EQ(power, 14);
  struct Case {
    int32_t selfVal, need, lock, selfAfter, needAfter, assignedAfter;
  };
  for (const Case& c : std::vector<Case>{{30, 20, 1000, 20, 6, 14},    // two thirds: 30 -> 20
                                         {300, 10, 1000, 286, 0, 14},  // held at the power: 300 - 14
                                         {42, 14, 200, 28, 0, 14},     // 42 -> 28 exactly the power
                                         {42, 15, 199, 28, 1, 0}}) {  // below 200 no power is booked
    SCOPED_TRACE(c.selfVal);
    TRegion& region = Record(*Vol, 11);
    region.AISelfVal = c.selfVal;
    region.AINeed = c.need;
    region.AssignedPower = 0;
    Engine->AddGarrisonAgenda(*Vol, nullptr, c.lock, nullptr, garrison);
    EXPECT_EQ(region.AISelfVal, c.selfAfter);
    EXPECT_EQ(region.AINeed, c.needAfter);
    EXPECT_EQ(region.AssignedPower, c.assignedAfter);
    const TAIAgenda* agenda = garrison.Agendas->Get(garrison.Agendas->Count() - 1);
    EXPECT_EQ(agenda->Kind, agGarrison);
    EXPECT_EQ(agenda->BaseValue, 100);
    EXPECT_EQ(agenda->Fitness, 100);
    EXPECT_EQ(agenda->Lock, c.lock);
    EXPECT_EQ(agenda->StartTurn, Game.CurrentTurn);
    EXPECT_EQ(agenda->EndTurn, Game.CurrentTurn);
  }
}

// The capital keeps a stack that covers 10 % of the theatre's land power over its core ratio plus its threat, less
// what is assigned; a besieged capital or one already covered keeps none.
TEST_F(FixedGroupsTest, TheCapitalKeepsAStackThatCoversItsThreat) {
  struct Case {
    const char* name;
    int32_t ownPower, threat, assigned;
    bool besieged, taken;
  };
  for (const Case& c : std::vector<Case>{{"threat equals the power", 0, 14, 0, false, true},
                                         {"threat one short", 0, 13, 0, false, false},
                                         {"theatre share and threat", 100, 4, 0, false, true},
                                         {"already assigned", 0, 14, 14, false, false},
                                         {"besieged", 0, 14, 0, true, false}}) {
    SCOPED_TRACE(c.name);
    Vol->AIAreas.clear();
    Engine->TheaterOrder.Clear();
    TArea& theatre = AddTheatre(*Vol, 12);
    theatre.OwnPowLand = c.ownPower;
    theatre.LandCoreRatio = 1.0;
    TGroup& garrison = Stack(VolGarrisonStack);
    garrison.Agendas.reset();
    TRegion& capital = Record(*Vol, 11);
    capital.AIThreat = c.threat;
    capital.AssignedPower = c.assigned;
    capital.Besieged = c.besieged;
    ForgetLogLines();
    EXPECT_TRUE(Engine->DefendCapitalRegion(*Vol, theatre));
    EXPECT_EQ(CountLogLinesWith({"_DCR_", "will garrison capital"}), c.taken ? 1 : 0);
    EXPECT_EQ(TAIEngine::MaxLockOf(garrison), c.taken ? 1000 : 0);
    EXPECT_EQ(CountLogLines("Entering DefendCapitalRegion (_DCR_)"), 1);
  }
}

// Without land power of its own in the theatre the capital phase does not run and writes no line.
TEST_F(FixedGroupsTest, TheCapitalPhaseIsClosedWithoutOwnLandPower) {
  TArea& theatre = AddTheatre(*Vol, 12);
  theatre.OwnLandCoreValue = 0;
  Record(*Vol, 11).AIThreat = 14;
  ForgetLogLines();
  EXPECT_TRUE(Engine->DefendCapitalRegion(*Vol, theatre));
  EXPECT_EQ(CountLogLines("DefendCapitalRegion"), 0);
  EXPECT_EQ(TAIEngine::MaxLockOf(Stack(VolGarrisonStack)), 0);
}

}  // namespace tolk::testing
