// Splits and supports on the demo world at war: how many support units a stack needs, detachments that never
// empty their stack and keep the faction's, region's and game's lists right, support reserves and their takers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_attack_fixture.h"
#include "core/log.h"
#include "core/random.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/region_table.h"

namespace tolk::testing {

namespace {

constexpr int32_t SplitsOstrakov = 12;       // where Volskaya's field army stands
constexpr int32_t SplitsEasternTheatre = 12;  // the land theatre holding Ostrakov
constexpr int32_t SplitsLineBrigade = 16;    // a Volskian regular line unit, command cost 2
constexpr int32_t SplitsLightBattalion = 17; // an irregular unit of command cost 1
constexpr int32_t SplitsArtillery = 19;      // Volsk Field Artillery
constexpr int32_t SplitsSupplyColumn = 20;   // Volsk Supply Column

void SplitsForgetLog() {
  for (auto& buffer : LogBuffers) buffer.clear();
}

// The text of the first pending line holding the text; empty when none.
std::string SplitsLineWith(const std::string& text) {
  for (const auto& buffer : LogBuffers)
    for (const std::string& line : buffer)
      if (line.find(text) != std::string::npos) return line;
  return {};
}

}  // namespace

class SplitsTest : public AIAttackTest {
 protected:
  void SetUp() override {
    AIAttackTest::SetUp();
    Theatre = &AddTheatre(*Vol, SplitsEasternTheatre);
    ASSERT_TRUE(Theatre->InAIRegions(SplitsOstrakov));
    Engine->AtPeace = false;
    Engine->FullPeace = false;
  }

  // A new Volskian land stack in the region holding one unit of each definition, raised one by one and merged.
  TGroup& NewStack(int32_t regionUID, const std::vector<int32_t>& defs) { return NewStackOf(*Vol, regionUID, defs); }

  void Drop(TGroup& stack) {
    TGroup* doomed = &stack;
    Vol->KillGroup(doomed, false);
  }

  static std::vector<int32_t> Repeat(int32_t def, int32_t n) { return std::vector<int32_t>(static_cast<size_t>(n), def); }

  // Every stack and unit of the faction is found through the faction, the game's index and its region's list.
  void ExpectListsRight(const TGroup& stack) { ExpectStackListed(*Vol, stack); }

  // Fixes every unit of the faction's other stacks, so that only the stacks kept can receive.
  void LockAllBut(const std::vector<TGroup*>& keep) {
    for (int32_t i = 0; i < Vol->GroupCount(); ++i) {
      TGroup* stack = Vol->GetGroup(i);
      if (std::find(keep.begin(), keep.end(), stack) != keep.end()) continue;
      for (int32_t u = 0; u < stack->Count(); ++u) stack->GetUnit(u)->LockTurns = 1;
    }
  }

  int32_t TotalUnits() const {
    int32_t total = 0;
    for (int32_t i = 0; i < Vol->GroupCount(); ++i) total += Vol->GetGroup(i)->Count();
    return total;
  }

  static int32_t CountKind(const TGroup& stack, int32_t kind) {
    int32_t n = 0;
    if (stack.Agendas)
      for (int32_t a = 0; a < stack.Agendas->Count(); ++a)
        if (stack.Agendas->Get(a)->Kind == kind) ++n;
    return n;
  }

  TArea* Theatre = nullptr;
};

// Two free units, then one support unit for each four more, rounded half to even: 2, 4, 6 and 10 units need 1, 1,
// 2 and 3; a lone unit needs none; the same for supply over the units that are not leaders only.
TEST_F(SplitsTest, NeededSupportGrowsByOneForEachFourUnitsPastTwo) {
  struct Case {
    int32_t units, needed;
  };
  for (const Case& c : std::vector<Case>{{1, 0}, {2, 1}, {3, 1}, {4, 1}, {6, 2}, {10, 3}}) {
    SCOPED_TRACE(c.units);
    TGroup& stack = NewStack(SplitsOstrakov, Repeat(SplitsLightBattalion, c.units));
    ASSERT_EQ(stack.CountCombatUnits(true), c.units);
    EXPECT_EQ(Engine->GetNeededSupport(stack, 4), c.needed);
    EXPECT_EQ(Engine->GetNeededSupport(stack, 5), c.needed);
  }
  // A leader does not count for supply; the field army's leader, line, cavalry, artillery and supply column are
  // two combat units and four that are not leaders only.
  // Weighted by command cost: two line brigades count as four.
  EXPECT_EQ(Engine->GetNeededSupport(NewStack(SplitsOstrakov, Repeat(SplitsLineBrigade, 2)), 4), 1);
  EXPECT_EQ(Engine->GetNeededSupport(NewStack(SplitsOstrakov, Repeat(SplitsLineBrigade, 3)), 4), 2);
  // Supply counts every unit but leaders: the field army's leader, line, cavalry, artillery and supply column.
  TGroup& army = *Vol->GetGroupByUID(VolFieldArmy, false);
  EXPECT_EQ(Engine->GetNeededSupport(army, 5), 1);
  SplitsForgetLog();
  EXPECT_EQ(Engine->GetNeededSupport(army, 3), 0);
  EXPECT_EQ(CountLogLinesWith({"TAIEngine.GetNeededSupport", "Unsupported (!) support type"}), 1);
}

// Artillery the stack does not need leaves in reserve stacks of their own, two at most per call; the source keeps
// its line units and what it needs, and every list and index stays right.
TEST_F(SplitsTest, SpareArtilleryLeavesInReservesAndTheListsStayRight) {
  Record(*Vol, SplitsOstrakov).LocalRatio = 3.0;  // safe: no escort
  // Eight combat units (artillery counts) need three guns: one of four leaves, then one of three for seven.
  std::vector<int32_t> defs = Repeat(SplitsLightBattalion, 4);
  for (int32_t i = 0; i < 4; ++i) defs.push_back(SplitsArtillery);
  TGroup& stack = NewStack(SplitsOstrakov, defs);
  const int32_t stacks = Vol->GroupCount();
  const int32_t units = TotalUnits();
  SetRandSeed(7);
  SplitsForgetLog();
  EXPECT_TRUE(Engine->SplitSupports(*Vol, *Theatre));
  ASSERT_EQ(Vol->GroupCount(), stacks + 2);
  EXPECT_EQ(TotalUnits(), units);
  TCodeSet artillery;
  artillery.set(4);
  EXPECT_EQ(stack.Count(), 6);
  EXPECT_EQ(stack.CountUnitsOfClasses(artillery, false), 2);
  ExpectListsRight(stack);
  for (int32_t i = stacks; i < stacks + 2; ++i) {
    TGroup& reserve = *Vol->GetGroup(i);
    ExpectListsRight(reserve);
    EXPECT_EQ(reserve.Count(), 1);
    EXPECT_EQ(reserve.StartSubSpace, SplitsOstrakov);
    ASSERT_EQ(CountKind(reserve, agReserveArty), 1);
    const TAIAgenda& agenda = *reserve.Agendas->Get(0);
    EXPECT_EQ(agenda.Lock, 50);
    EXPECT_EQ(agenda.TargetRegionUID, SplitsOstrakov);
  }
  EXPECT_EQ(CountLogLinesWith({"_SSP_", "Created Arty Reserve: "}), 2);
  EXPECT_EQ(CountLogLines("Start of AI Split Supports (_SSP_)"), 1);
  EXPECT_EQ(CountLogLines("Ended Split Supports"), 1);
}

// A small stack with spare artillery becomes a reserve as a whole; a stack whose region is not above a local ratio
// of 1.0, or a faction at peace, or a theatre without own land value, keeps its supports.
TEST_F(SplitsTest, SmallStacksBecomeReservesWholeAndUnsafeOrPeacefulOnesKeepTheirSupports) {
  struct Case {
    double localRatio;
    bool atPeace;
    int32_t coreValue;
    int32_t reserves;
  };
  for (const Case& c : std::vector<Case>{{1.5, false, 1, 1}, {1.0, false, 1, 0}, {1.01, false, 1, 1},
                                         {1.5, true, 1, 0}, {1.5, false, 0, 0}}) {
    SCOPED_TRACE(c.localRatio);
    Record(*Vol, SplitsOstrakov).LocalRatio = c.localRatio;
    Engine->AtPeace = c.atPeace;
    Theatre->OwnLandCoreValue = c.coreValue;
    TGroup& stack = NewStack(SplitsOstrakov, {SplitsLightBattalion, SplitsArtillery, SplitsArtillery});
    const int32_t stacks = Vol->GroupCount();
    SplitsForgetLog();
    EXPECT_TRUE(Engine->SplitSupports(*Vol, *Theatre));
    EXPECT_EQ(Vol->GroupCount(), stacks);
    EXPECT_EQ(stack.Count(), 3);
    EXPECT_EQ(CountKind(stack, agReserveArty), c.reserves);
    EXPECT_EQ(CountLogLinesWith({"_SSP_", "Created Arty Reserve (whole group): "}), c.reserves);
    if (c.atPeace || c.coreValue == 0) {
      EXPECT_EQ(CountLogLines("Split Supports"), 0);
    }
    Drop(stack);
  }
}

// Spare supply units leave like artillery; where the region is not safe (local ratio at most 2.5) a reserve takes
// a regular escort along when the ratio is above 1.5, and the source always keeps a unit.
TEST_F(SplitsTest, SpareSupplyLeavesWithAnEscortWhereTheRegionIsNotSafe) {
  struct Case {
    double localRatio;
    int32_t reserves;
    int32_t firstUnits;
  };
  // Nine units need three supply units of four; with the line brigade gone as an escort, seven need two of three.
  for (const Case& c : std::vector<Case>{{3.0, 1, 1}, {2.5, 2, 2}, {1.5, 1, 1}}) {
    SCOPED_TRACE(c.localRatio);
    Record(*Vol, SplitsOstrakov).LocalRatio = c.localRatio;
    std::vector<int32_t> defs = Repeat(SplitsLightBattalion, 4);
    defs.push_back(SplitsLineBrigade);
    for (int32_t i = 0; i < 4; ++i) defs.push_back(SplitsSupplyColumn);
    TGroup& stack = NewStack(SplitsOstrakov, defs);
    ASSERT_EQ(stack.CountSupplyUnits(), 4);
    const int32_t stacks = Vol->GroupCount();
    const int32_t units = TotalUnits();
    SetRandSeed(11);
    SplitsForgetLog();
    EXPECT_TRUE(Engine->SplitSupports(*Vol, *Theatre));
    ASSERT_EQ(Vol->GroupCount(), stacks + c.reserves);
    EXPECT_EQ(TotalUnits(), units);
    TGroup& first = *Vol->GetGroup(stacks);
    EXPECT_EQ(first.Count(), c.firstUnits);
    for (int32_t i = stacks; i < Vol->GroupCount(); ++i) {
      TGroup& reserve = *Vol->GetGroup(i);
      EXPECT_EQ(reserve.CountSupplyUnits(), 1);
      EXPECT_EQ(CountKind(reserve, agReserveSupply), 1);
      ExpectListsRight(reserve);
    }
    EXPECT_EQ(stack.CountSupplyUnits(), 4 - c.reserves);
    ExpectListsRight(stack);
    EXPECT_EQ(CountLogLinesWith({"_SSP_", "Created Supply Reserve: "}), c.reserves);
    for (int32_t i = Vol->GroupCount() - 1; i >= stacks; --i) Drop(*Vol->GetGroup(i));
    Drop(stack);
  }
}

// Reserve agendas nobody takes disappear at the end of the receiving phases, one line for each.
TEST_F(SplitsTest, UnusedReserveAgendasDisappearWithOneLineEach) {
  TGroup& arty = NewStack(SplitsOstrakov, {SplitsArtillery});
  Engine->AddReserveAgenda(arty);
  Engine->AddReserveAgenda(arty);
  TGroup& supply = NewStack(SplitsOstrakov, {SplitsSupplyColumn});
  Engine->AddReserveAgenda(supply);
  // Nobody can take them: the only stack left free is the supply reserve, which has no power to weigh.
  LockAllBut({&supply});
  ASSERT_EQ(CountKind(arty, agReserveArty), 2);
  ASSERT_EQ(CountKind(supply, agReserveSupply), 1);
  SplitsForgetLog();
  EXPECT_TRUE(Engine->ReceiveArties(*Vol, *Theatre));
  EXPECT_TRUE(Engine->ReceiveSupplies(*Vol, *Theatre));
  EXPECT_EQ(CountKind(arty, agReserveArty), 0);
  EXPECT_EQ(CountKind(supply, agReserveSupply), 0);
  EXPECT_EQ(CountLogLinesWith({"_RCA_ Arty", "had one RCA agenda removed."}), 2);
  EXPECT_EQ(CountLogLinesWith({"_RCS_ Supply", "had one RCS agenda removed."}), 1);
  EXPECT_EQ(CountLogLinesWith({"_RCA_ Artilleries found: ", "in core Area"}), 1);
  EXPECT_EQ(CountLogLines("Evaluating Receive Arties (_RCA_)"), 1);
  EXPECT_EQ(CountLogLines("Ended Receive Arties"), 1);
  EXPECT_EQ(CountLogLines("Evaluating Receive Supplies (_RCS_)"), 1);
  EXPECT_EQ(CountLogLines("Ended Receive Supplies"), 1);
}

// A stack holding a defence agenda calls the artillery reserve beside it: the reserve's agenda becomes a merge
// with the receiver for three turns; a supply reserve merges at the higher lock.
TEST_F(SplitsTest, AReceiverCallsTheReserveBesideItToMerge) {
  TGroup& receiver = NewStack(SplitsOstrakov, Repeat(SplitsLightBattalion, 3));
  Engine->AddRegionAgenda(receiver, SplitsOstrakov, agDefend, 100, 10, 100);
  TGroup& arty = NewStack(SplitsOstrakov, {SplitsArtillery});
  Engine->AddReserveAgenda(arty);
  TGroup& supply = NewStack(SplitsOstrakov, {SplitsSupplyColumn});
  Engine->AddReserveAgenda(supply);
  LockAllBut({&receiver, &arty, &supply});
  SetRandSeed(5);
  SplitsForgetLog();
  EXPECT_TRUE(Engine->ReceiveArties(*Vol, *Theatre));
  // The artillery on its way is no taker of supply.
  LockAllBut({&receiver, &supply});
  EXPECT_TRUE(Engine->ReceiveSupplies(*Vol, *Theatre));
  for (TGroup* reserve : {&arty, &supply}) {
    ASSERT_EQ(reserve->Agendas->Count(), 1);
    const TAIAgenda& merge = *reserve->Agendas->Get(0);
    EXPECT_EQ(merge.Kind, agMergeSlave);
    EXPECT_EQ(merge.TargetRegionUID, SplitsOstrakov);
    EXPECT_EQ(merge.TargetFactionUID, Vol->UID);
    EXPECT_EQ(merge.EndTurn, merge.StartTurn + 2);
    EXPECT_EQ(merge.BaseValue, receiver.GetPower());
    EXPECT_NE(receiver.GetUnitByUID(merge.TargetUnitUID, true), nullptr);
    EXPECT_EQ(merge.Lock, reserve == &arty ? 50 : 100);
  }
  EXPECT_EQ(CountLogLinesWith({"_RCA_ Artillery", "moving toward"}), 1);
  EXPECT_EQ(CountLogLinesWith({"_RCS_ Resupplying:", "moving toward"}), 1);
  EXPECT_EQ(CountLogLines("had one RCA agenda removed."), 0);
}

// Detachments split off a strong stack never empty it; each new stack is in the faction's list, the game's index
// and its region's list, and the phase times its own work.
TEST_F(SplitsTest, SplitGroupsNeverEmptiesAStackAndTimesItsOwnWork) {
  for (int32_t r = 0; r < Theatre->Count(); ++r) Record(*Vol, Theatre->Get(r)).AIThreat = 0;
  TGroup& stack = NewStack(SplitsOstrakov, Repeat(SplitsLightBattalion, 8));
  const int32_t stacks = Vol->GroupCount();
  const int32_t units = TotalUnits();
  SetRandSeed(3);
  // A phase before this one started the shared timer long ago; the closing line must not count that time.
  StartTimer(5);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  SplitsForgetLog();
  EXPECT_TRUE(Engine->SplitGroups(*Vol, *Theatre));
  EXPECT_GT(Vol->GroupCount(), stacks);
  EXPECT_EQ(TotalUnits(), units);
  EXPECT_GE(stack.Count(), 1);
  for (int32_t i = 0; i < Vol->GroupCount(); ++i) ExpectListsRight(*Vol->GetGroup(i));
  EXPECT_EQ(CountLogLinesWith({"_SPG_", "created"}), Vol->GroupCount() - stacks);
  EXPECT_EQ(CountLogLines("Entering SplitGroups (_SPG_)"), 1);
  const std::string closing = SplitsLineWith("Ended SplitGroups");
  ASSERT_FALSE(closing.empty());
  const size_t at = closing.find("Ended SplitGroups") + std::string("Ended SplitGroups").size();
  EXPECT_LT(std::stoll(closing.substr(at)), 300) << closing;
}

// Without own land value in the theatre the split phase writes nothing and splits nothing.
TEST_F(SplitsTest, SplitGroupsIsSilentWithoutOwnLandValue) {
  Theatre->OwnLandCoreValue = 0;
  NewStack(SplitsOstrakov, Repeat(SplitsLightBattalion, 8));
  const int32_t stacks = Vol->GroupCount();
  SplitsForgetLog();
  EXPECT_TRUE(Engine->SplitGroups(*Vol, *Theatre));
  EXPECT_TRUE(Engine->ReceiveArties(*Vol, *Theatre));
  EXPECT_EQ(Vol->GroupCount(), stacks);
  EXPECT_EQ(CountLogLines("SplitGroups"), 0);
  EXPECT_EQ(CountLogLines("Receive Arties"), 0);
}

}  // namespace tolk::testing

namespace tolk::testing {

// A stack splits only while the regions around want more own stacks than stand there, and only when it keeps its
// region's threat covered after giving up one unit's share.
TEST_F(SplitsTest, SplitGroupsLeavesStacksAloneWhenCoveredOrNeededAtHome) {
  struct Case {
    int32_t extraStacks;  // own one-unit stacks already standing in the region
    int32_t homeThreatOver;  // the region's threat is the stack's power less one unit's share, plus this; -1: none
    bool splits;
  };
  for (const Case& c : std::vector<Case>{{0, -1, true}, {60, -1, false}, {0, 1, false}}) {
    SCOPED_TRACE(c.extraStacks * 10 + c.homeThreatOver);
    for (int32_t r = 0; r < Theatre->Count(); ++r) Record(*Vol, Theatre->Get(r)).AIThreat = 0;
    TGroup& stack = NewStack(SplitsOstrakov, Repeat(SplitsLightBattalion, 8));
    for (int32_t i = 0; i < c.extraStacks; ++i) NewStack(SplitsOstrakov, {SplitsLightBattalion});
    // u is the power each combat unit brings on average.
    const int32_t power = stack.GetPower();
    const int32_t u = power / 8;
    if (c.homeThreatOver >= 0) Record(*Vol, SplitsOstrakov).AIThreat = power - u + c.homeThreatOver;
    const int32_t stacks = Vol->GroupCount();
    SetRandSeed(3);
    SplitsForgetLog();
    EXPECT_TRUE(Engine->SplitGroups(*Vol, *Theatre));
    EXPECT_EQ(Vol->GroupCount() > stacks, c.splits);
    EXPECT_EQ(stack.Count() < 8, c.splits);
    for (int32_t i = Vol->GroupCount() - 1; i >= stacks; --i) Drop(*Vol->GetGroup(i));
    Drop(stack);
  }
}

// Each own stack with fighting units within reach lowers by one how many more stacks the regions around want,
// whether it stood there before the phase or was just split off: among a few more one-unit stacks the phase makes
// as many fewer detachments, and the stack keeps the rest of its units.
TEST_F(SplitsTest, EveryDetachmentCountsAgainstTheNextOnes) {
  constexpr int32_t units = 12;
  int32_t wanted = -1;
  for (int32_t extras : {12, 13, 14}) {
    SCOPED_TRACE(extras);
    for (int32_t r = 0; r < Theatre->Count(); ++r) Record(*Vol, Theatre->Get(r)).AIThreat = 0;
    TGroup& stack = NewStack(SplitsOstrakov, Repeat(SplitsLightBattalion, units));
    std::vector<TGroup*> standing;
    for (int32_t i = 0; i < extras; ++i) standing.push_back(&NewStack(SplitsOstrakov, {SplitsLightBattalion}));
    const int32_t stacks = Vol->GroupCount();
    SetRandSeed(3);
    EXPECT_TRUE(Engine->SplitGroups(*Vol, *Theatre));
    const int32_t detached = Vol->GroupCount() - stacks;
    EXPECT_GT(detached, 0);
    EXPECT_GT(stack.Count(), 1);
    if (wanted < 0) wanted = detached + extras;
    EXPECT_EQ(detached + extras, wanted);
    for (int32_t i = Vol->GroupCount() - 1; i >= stacks; --i) Drop(*Vol->GetGroup(i));
    for (TGroup* one : standing) Drop(*one);
    Drop(stack);
  }
}

// A class 5 unit that carries no supply is drawn again by its weight and never leaves as a supply reserve.
TEST_F(SplitsTest, OnlyRealSupplyUnitsLeaveAsSupplyReserves) {
  Record(*Vol, SplitsOstrakov).LocalRatio = 3.0;
  constexpr int32_t staff = 15;  // class 5, no supply carried
  std::vector<int32_t> defs = Repeat(SplitsLightBattalion, 4);
  defs.push_back(staff);
  for (int32_t i = 0; i < 4; ++i) defs.push_back(SplitsSupplyColumn);
  TGroup& stack = NewStack(SplitsOstrakov, defs);
  TCodeSet supplyClass;
  supplyClass.set(5);
  const int32_t stacks = Vol->GroupCount();
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SetRandSeed(seed);
    EXPECT_TRUE(Engine->SplitSupports(*Vol, *Theatre));
    for (int32_t i = stacks; i < Vol->GroupCount(); ++i) {
      EXPECT_EQ(Vol->GetGroup(i)->CountSupplyUnits(), 1);
      EXPECT_EQ(CountKind(*Vol->GetGroup(i), agReserveSupply), 1);
    }
  }
  // Nine units need three supply units of four: one leaves, and the staff never does.
  EXPECT_EQ(Vol->GroupCount(), stacks + 1);
  EXPECT_EQ(stack.CountSupplyUnits(), 3);
  EXPECT_EQ(stack.CountUnitsOfClasses(supplyClass, false), 4);
}

}  // namespace tolk::testing

namespace tolk::testing {

// A supply reserve run dry refills itself at a safe supply region near it; with none safe around, it stays a
// reserve and still goes to a receiver.
TEST_F(SplitsTest, ADrySupplyReserveResuppliesOnlyWhereItIsSafe) {
  for (bool safeAround : {true, false}) {
    SCOPED_TRACE(safeAround);
    TGroup& receiver = NewStack(SplitsOstrakov, Repeat(SplitsLightBattalion, 3));
    TGroup& supply = NewStack(SplitsOstrakov, {SplitsSupplyColumn});
    for (int32_t s = 0; s < supply.GetUnit(0)->Count(); ++s) supply.GetUnit(0)->GetSubUnit(s)->Supply = 0;
    ASSERT_LE(supply.GetSupplyPercent(0), 20);
    Engine->AddReserveAgenda(supply);
    LockAllBut({&receiver, &supply});
    TIntList around;  // beyond the resupply radius of ten regions
    RegionDefs->GetRegionsList(SplitsOstrakov, around, 12, true, nullptr);
    for (int32_t r : around) Record(*Vol, r).LocalRatio = safeAround ? 2.0 : 0.5;
    Record(*Vol, SplitsOstrakov).LocalRatio = 1.0;  // the reserve's own region is safe enough to leave
    SetRandSeed(4);
    SplitsForgetLog();
    EXPECT_TRUE(Engine->ReceiveSupplies(*Vol, *Theatre));
    ASSERT_EQ(supply.Agendas->Count(), 1);
    EXPECT_EQ(supply.Agendas->Get(0)->Kind, safeAround ? agResupply : agMergeSlave);
    EXPECT_EQ(CountLogLinesWith({"_RCS_ Receive Supplies", "is depleted and will instead resupply, in region"}),
              safeAround ? 1 : 0);
    if (safeAround) {
      EXPECT_EQ(supply.Agendas->Get(0)->Lock, 100);
      EXPECT_NE(supply.Agendas->Get(0)->TargetRegionUID, -1);
    }
    Drop(receiver);
    Drop(supply);
  }
}

}  // namespace tolk::testing
