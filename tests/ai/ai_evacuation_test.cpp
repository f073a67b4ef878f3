// Land stacks moved by sea without a planned operation, on the demo world at war: which stacks in a harbour call a
// fleet, which threatened stacks are evacuated and at what chance, which healthy stacks may set out on a simple
// landing, and which fleets are free to carry them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "ai/ai_evacuation_fixture.h"
#include "core/log.h"
#include "core/random.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "map/areas.h"
#include "map/region.h"

namespace tolk::testing {

// ---- Calling a fleet ----
TEST_F(AIEvacuationTest, StacksInAHarbourCallAFleetByTheirSiegeRatiosAndCondition) {
  // Each row sets the hits that produce the strength it expects, and the body asserts that
  // strength before the phase runs, so a row with wrong hits stops the test there and cannot pass
  // by accident.
  struct Case {
    const char* name;
    bool besieged;
    double theatreRatio;
    double localRatio;
    int32_t brigadeHits, artilleryHits, strength;
    bool locked;
    bool calls;
  };
  // Worked strengths: 30 of 36 hits is 83 and 4 of 6 is 67, mean 75, which still calls; 29 of 36
  // is 81, mean 74, which does not. A besieged stack calls even with the theatre at 0.5, while one
  // outside a siege needs the theatre at 1.0. The region's own ratio still holds back a besieged
  // stack at 0.99.
  const std::vector<Case> cases = {
      {"besieged, theatre below parity", true, 0.5, 1.0, 36, 6, 100, false, true},
      {"not besieged, theatre just below parity", false, 0.99, 1.0, 36, 6, 100, false, false},
      {"not besieged, theatre at parity", false, 1.0, 1.0, 36, 6, 100, false, true},
      {"besieged, region just below parity", true, 1.0, 0.99, 36, 6, 100, false, false},
      {"supplied in a city at 75", false, 1.0, 1.0, 30, 4, 75, false, true},
      {"supplied in a city at 74", false, 1.0, 1.0, 29, 4, 74, false, false},
      {"besieged at 50: its condition is not asked", true, 1.0, 1.0, 18, 3, 50, false, true},
      {"locked", true, 1.0, 1.0, 36, 6, 100, true, false},
  };
  // With the cohesion rule off, strength alone is the condition, so the hits of a row decide it.
  // TearDown restores the rule.
  rulCohesion = false;
  ASSERT_TRUE(Port->GetHarbor());
  ASSERT_TRUE(Port->GetCity());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& buffer : LogBuffers) buffer.clear();
    // All rows share one garrison. A flag left raised by the row before would suppress the log
    // line and make HasCalledFleetFor answer true for a row that expects no call.
    Garrison->CallsFleet = 0;
    // IsBesieged follows this field here, as the assertion below confirms, so the siege is
    // switched without moving an enemy stack.
    Garrison->InStructure = c.besieged ? 1 : 0;
    Garrison->SetUnitLocks(c.locked ? 2 : 0);
    SetGarrisonHits(c.brigadeHits, c.artilleryHits);
    ASSERT_EQ(Garrison->IsBesieged(), c.besieged);
    ASSERT_EQ(Garrison->GetAvgStrengthPct(true), c.strength);
    ASSERT_EQ(Garrison->GetSupplyState(), 0);
    Coast->LandCoreRatio = c.theatreRatio;
    Port->LocalRatio = c.localRatio;

    // The return value is true whether or not a stack called; the outcome shows in CallsFleet, in
    // the log and in HasCalledFleetFor.
    EXPECT_TRUE(Engine->CallFleet(*Ard));
    EXPECT_EQ(Garrison->CallsFleet != 0, c.calls);
    EXPECT_EQ(CountAILinesWith(TAIEngine::DescribeForAI(*Garrison), "is calling fleet this turn."), c.calls ? 1 : 0);
    EXPECT_EQ(Engine->HasCalledFleetFor(*Ard, *Port), c.calls);
    EXPECT_EQ(CountAILines("Evaluating CallFleet (_CLF_)"), 1);
    EXPECT_EQ(CountAILines("Ended CallFleet"), 1);
  }
}

TEST_F(AIEvacuationTest, WithCohesionTheLowerOfStrengthAndCohesionDecidesTheCall) {
  Garrison->InStructure = 0;
  Port->LocalRatio = 1.0;
  rulCohesion = true;
  // Cohesion goes to zero while the hits stay full, which pulls the two measures apart: strength
  // 100 would pass, so a refusal can come from cohesion alone.
  for (int32_t i = 0; i < Garrison->Count(); ++i)
    for (int32_t e = 0; e < Garrison->GetUnit(i)->Count(); ++e) Garrison->GetUnit(i)->GetSubUnit(e)->Cohesion = 0;
  ASSERT_EQ(Garrison->GetAvgStrengthPct(true), 100);
  ASSERT_LT(Garrison->GetAvgCohesionPct(), TAIEngine::CallFleetMinCondition);
  EXPECT_FALSE(Engine->WantsFleetCalled(*Ard, *Garrison));
  rulCohesion = false;
  EXPECT_TRUE(Engine->WantsFleetCalled(*Ard, *Garrison));
}

TEST_F(AIEvacuationTest, OnlyAStackInAHarbourOfATheatreCallsAFleet) {
  Coast->LandCoreRatio = 1.0;
  Port->LocalRatio = 1.0;
  // A stack inland, in a core region of the coast without a harbour.
  TRegion& inland = Record(*Ard, 16);
  ASSERT_FALSE(inland.GetHarbor());
  inland.LocalRatio = 1.0;
  TGroup& evacuees = AddEvacuees(36, 36, false);
  // AddEvacuees always founds its stack at Port-Aldric, so it has to be moved inland before the
  // harbour condition can be tested.
  inland.MoveGroupInto(&evacuees, true);
  ASSERT_EQ(evacuees.StartSubSpace, 16);
  // The coast is no theatre of the faction's any more: the harbour is outside every theatre.
  EXPECT_TRUE(Engine->WantsFleetCalled(*Ard, *Garrison));
  Coast->AIRegions.Clear();
  EXPECT_FALSE(Engine->WantsFleetCalled(*Ard, *Garrison));
  // Both regions go back into the theatre, so the inland stack's silence cannot be put down to its
  // standing outside one.
  Coast->AIRegions.Add(EvacPortAldric);
  Coast->AIRegions.Add(16);
  EXPECT_TRUE(Engine->CallFleet(*Ard));
  EXPECT_EQ(evacuees.CallsFleet, 0);
  EXPECT_EQ(Garrison->CallsFleet, 1);
  EXPECT_EQ(CountAILines("is calling fleet this turn."), 1);
}

TEST_F(AIEvacuationTest, AStackCallsOncePerTurnAndNoneCallsAtPeace) {
  Port->LocalRatio = 1.0;
  Engine->AtPeace = true;
  EXPECT_TRUE(Engine->CallFleet(*Ard));
  EXPECT_EQ(Garrison->CallsFleet, 0);
  EXPECT_TRUE(LogBuffers[ChannelAI].empty());

  Engine->AtPeace = false;
  EXPECT_TRUE(Engine->CallFleet(*Ard));
  EXPECT_EQ(Garrison->CallsFleet, 1);
  EXPECT_TRUE(Engine->CallFleet(*Ard));
  // The second run does go through the phase, yet the raised flag keeps the garrison from
  // announcing itself again. The run at peace wrote no opening line, which is why the next count
  // is 2 and not 3.
  EXPECT_EQ(CountAILines("is calling fleet this turn."), 1);
  EXPECT_EQ(CountAILines("Evaluating CallFleet (_CLF_)"), 2);
}

TEST_F(AIEvacuationTest, ACalledFleetIsWaitedForOnlyWhileTheCallersBestPlanStaysInTheHarbour) {
  EXPECT_FALSE(Engine->HasCalledFleetFor(*Ard, *Port));
  // The flag is raised by hand, so the test covers the query alone and does not depend on the
  // conditions of CallFleet.
  Garrison->CallsFleet = 1;
  EXPECT_TRUE(Engine->HasCalledFleetFor(*Ard, *Port));
  // A plan for the harbour itself keeps the caller waiting; the attack added next outranks it with
  // 500 against 100 and points to region 16.
  Engine->AddRegionAgenda(*Garrison, EvacPortAldric, agGarrison, 100, 100, 100);
  EXPECT_TRUE(Engine->HasCalledFleetFor(*Ard, *Port));
  // A better plan elsewhere: the stack no longer waits for the fleet.
  Engine->AddRegionAgenda(*Garrison, 16, agAttack, 500, 100, 100);
  EXPECT_FALSE(Engine->HasCalledFleetFor(*Ard, *Port));
  // Another harbour is not called to.
  Garrison->Agendas->Clear();
  EXPECT_FALSE(Engine->HasCalledFleetFor(*Ard, Record(*Ard, 16)));
}

// ---- Evacuation ----

TEST_F(AIEvacuationTest, TheEvacuationChanceAddsItsReasonsAtTheirEdges) {
  struct Case {
    const char* name;
    bool supplyColumn;
    int32_t hits1, hits2, strength;
    double theatreRatio;
    bool drained;
    int32_t chance;
  };
  // The shares add up: 25 without a supply unit, 30 at strength 50 or less, 30 more at 25 or less,
  // 50 for a theatre below parity, 50 when out of supplies. The last row has them all: 25 + 60 +
  // 50 + 50 = 185, so the sum is not capped at 100. Strength truncates: 9 and 10 hits are 25 and
  // 28, mean 26.5, counted as 26.
  const std::vector<Case> cases = {
      {"no supply unit, no depot", false, 36, 36, 100, 1.0, false, 25},
      {"a supply unit", true, 36, 36, 100, 1.0, false, 0},
      {"strength 25", true, 9, 9, 25, 1.0, false, 60},
      {"strength 26", true, 9, 10, 26, 1.0, false, 30},
      {"strength 50", true, 18, 18, 50, 1.0, false, 30},
      {"strength 51", true, 18, 19, 51, 1.0, false, 0},
      {"theatre just below parity", true, 36, 36, 100, 0.99, false, 50},
      {"theatre at parity", true, 36, 36, 100, 1.0, false, 0},
      {"out of supplies", true, 36, 36, 100, 1.0, true, 50},
      {"everything at once", false, 7, 8, 20, 0.5, true, 185},
  };
  // The theatre's share counts only while the region is below parity too. Holding the region at
  // 0.5 lets the theatre ratio of a row switch that share alone.
  Port->LocalRatio = 0.5;
  ASSERT_FALSE(Port->GetDepot());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row founds a new stack and leaves the earlier ones in the harbour; the chance is asked
    // of this stack only.
    TGroup& stack = AddEvacuees(c.hits1, c.hits2, c.supplyColumn);
    if (c.drained) Drain(stack);
    ASSERT_EQ(stack.GetAvgStrengthPct(true), c.strength);
    ASSERT_EQ(stack.GetSupplyDaysLeft(0) < 1.0, c.drained);
    Coast->LandCoreRatio = c.theatreRatio;
    EXPECT_EQ(Engine->EvacuationChance(*Coast, stack, *Port), c.chance);
  }
  // The region at parity does not add its share, however the theatre stands.
  TGroup& stack = AddEvacuees(36, 36, true);
  Coast->LandCoreRatio = 0.5;
  Port->LocalRatio = 1.0;
  EXPECT_EQ(Engine->EvacuationChance(*Coast, stack, *Port), 0);
}

TEST_F(AIEvacuationTest, OutmatchedStacksBesideADockedFleetAreTheEvacuationCandidates) {
  Port->LocalRatio = 0.99;
  const int32_t power = Garrison->GetPower();
  // The threat must exceed the stack's power: equal is not outmatched, one more is.
  Port->AIThreat = power;
  EXPECT_FALSE(Engine->IsEvacuationCandidate(*Ard, *Coast, *Garrison));
  Port->AIThreat = power + 1;
  EXPECT_TRUE(Engine->IsEvacuationCandidate(*Ard, *Coast, *Garrison));
  Port->LocalRatio = 1.0;
  EXPECT_FALSE(Engine->IsEvacuationCandidate(*Ard, *Coast, *Garrison));
  Port->LocalRatio = 0.5;
  // Outside the theatre's core regions.
  Coast->AIRegions.Clear();
  EXPECT_FALSE(Engine->IsEvacuationCandidate(*Ard, *Coast, *Garrison));
  Coast->AIRegions.Add(EvacPortAldric);
  EXPECT_TRUE(Engine->IsEvacuationCandidate(*Ard, *Coast, *Garrison));
  Lock(*Garrison);
  EXPECT_FALSE(Engine->IsEvacuationCandidate(*Ard, *Coast, *Garrison));
  // The lock is lifted again so that the last refusal comes from the missing fleet and not from
  // the locked units.
  Garrison->SetUnitLocks(0);
  // Without a fleet in the harbour.
  Record(*Ard, 7).MoveGroupInto(Flotilla, true);
  ASSERT_FALSE(Port->HasDockedFleet());
  EXPECT_FALSE(Engine->IsEvacuationCandidate(*Ard, *Coast, *Garrison));
}

TEST_F(AIEvacuationTest, AFleetLockedAbove50EvacuatesNoOne) {
  struct Case {
    int32_t lock;
    bool evacuates;
  };
  Port->AIThreat = 1000;
  Port->LocalRatio = 0.5;
  Coast->LandCoreRatio = 0.5;
  // Worn, out of supplies and outmatched: a chance far above any roll.
  SetGarrisonHits(6, 2);
  // 6 of 36 hits is 17 and 2 of 6 is 33, mean 25, which earns both strength shares. With no supply
  // unit, a weak theatre and empty stores the chance comes to the 185 expected below.
  ASSERT_LE(Garrison->GetAvgStrengthPct(true), TAIEngine::EvacWornStrength);
  Drain(*Garrison);
  // The garrison's lines are known before the phase: once evacuated it is aboard the fleet and gone. The locked
  // fleet is tried first, so the garrison is still there for the free one.
  const std::string chanceLine = "_EVA_ " + TAIEngine::DescribeForAI(*Garrison) + " (Besieged) Loading Chance:";
  for (const Case& c : {Case{51, false}, Case{50, true}}) {
    SCOPED_TRACE(c.lock);
    for (auto& buffer : LogBuffers) buffer.clear();
    // Dropping the old agendas matters: the lock of 51 from the first pass would otherwise stand
    // beside the 50 and still bar the fleet.
    Flotilla->Agendas.reset();
    GiveFleetAgenda(*Flotilla, agNavalDocking, c.lock);
    // This has to be asked before the phase runs, since the phase may take the garrison aboard.
    EXPECT_EQ(Engine->IsEvacuationCandidate(*Ard, *Coast, *Garrison), c.evacuates);
    EXPECT_TRUE(Engine->EvacuateForce(*Ard, *Coast));
    EXPECT_EQ(CountAILines("Entering Evacuate Force (_EVA_)"), 1);
    EXPECT_EQ(CountAILines("Ended Evacuate Force (_EVA_)"), 1);
    EXPECT_EQ(CountAILinesWith(chanceLine, "185"), c.evacuates ? 1 : 0);
    EXPECT_EQ(CountAILines("_EVA_ ARD Port Garrison trying transportation (no further message if not possible)"),
              c.evacuates ? 1 : 0);
    ExpectNoEmptyStack();
  }
}

TEST_F(AIEvacuationTest, AStackWhoseChanceTotals0NeverLeaves) {
  Port->AIThreat = 1000;
  Port->LocalRatio = 0.5;
  // The garrison has no supply unit and would draw a chance of its own; on some seeds it would try
  // to board and spoil the count of zero attempts.
  Lock(*Garrison);
  TGroup& steady = AddEvacuees(36, 36, true);
  // The region is below parity, but SetUp left the theatre at 1.0, so nothing is added for it.
  ASSERT_EQ(Engine->EvacuationChance(*Coast, steady, *Port), 0);
  const std::string steadyText = TAIEngine::DescribeForAI(steady);
  // A roll of 1 is the lowest there is: whatever the seed, the stack stays.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    for (auto& buffer : LogBuffers) buffer.clear();
    SetRandSeed(seed);
    EXPECT_TRUE(Engine->EvacuateForce(*Ard, *Coast));
    EXPECT_EQ(CountAILinesWith(steadyText, "Loading Chance: 0"), 1);
    EXPECT_EQ(CountAILines("trying transportation"), 0);
  }
}

TEST_F(AIEvacuationTest, EveryCandidateIsDrawnOnceAndTheGatesHoldThePhase) {
  Port->AIThreat = 1000;
  Port->LocalRatio = 0.5;
  const std::string evacueesText = TAIEngine::DescribeForAI(AddEvacuees(36, 36, false));
  // A stack of its own in the field lifts the siege of the garrison.
  const std::string garrisonText = "_EVA_ " + TAIEngine::DescribeForAI(*Garrison) + "  Loading Chance:";
  EXPECT_TRUE(Engine->EvacuateForce(*Ard, *Coast));
  // One line for the new stack and one for the garrison. Both are at full strength and supplied,
  // so each has just the 25 for lacking a supply unit; whether a roll succeeds is left open.
  EXPECT_EQ(CountAILines("Loading Chance:"), 2);
  EXPECT_EQ(CountAILinesWith(evacueesText, "Loading Chance: 25"), 1);
  EXPECT_EQ(CountAILinesWith(garrisonText, "25"), 1);
  ExpectNoEmptyStack();

  // A theatre without own land forces in its core, or a faction at peace: the phase does not run.
  for (auto& buffer : LogBuffers) buffer.clear();
  Coast->OwnLandCoreValue = 0;
  EXPECT_TRUE(Engine->EvacuateForce(*Ard, *Coast));
  EXPECT_TRUE(Engine->CheckSimpleLanding(*Ard, *Coast));
  // The value is restored so that peace alone closes the phases in the second half.
  Coast->OwnLandCoreValue = 1;
  Engine->AtPeace = true;
  EXPECT_TRUE(Engine->EvacuateForce(*Ard, *Coast));
  EXPECT_TRUE(Engine->CheckSimpleLanding(*Ard, *Coast));
  EXPECT_TRUE(LogBuffers[ChannelAI].empty());
}

// ---- Simple landings ----

TEST_F(AIEvacuationTest, HealthyStacksHoldingAHarbourWithATransportFleetAreLandingCandidates) {
  Port->LocalRatio = 1.0;
  const int32_t power = Garrison->GetPower();
  // The bounds mirror those of evacuation: a threat up to the stack's power and a region at parity
  // or better qualify here, and the same numbers rule an evacuation out.
  Port->AIThreat = power;
  EXPECT_TRUE(Engine->IsSimpleLandingCandidate(*Ard, *Coast, *Garrison));
  Port->AIThreat = power + 1;
  EXPECT_FALSE(Engine->IsSimpleLandingCandidate(*Ard, *Coast, *Garrison));
  Port->AIThreat = power;
  Port->LocalRatio = 0.99;
  EXPECT_FALSE(Engine->IsSimpleLandingCandidate(*Ard, *Coast, *Garrison));
  Port->LocalRatio = 1.0;
  // The staging harbour keeps its stacks for the planned landing, only while the theatre stages.
  Coast->NavalGatheringRegion = EvacPortAldric;
  EXPECT_TRUE(Engine->IsSimpleLandingCandidate(*Ard, *Coast, *Garrison));
  Coast->StagingEnabled = true;
  EXPECT_FALSE(Engine->IsSimpleLandingCandidate(*Ard, *Coast, *Garrison));
  Coast->NavalGatheringRegion = 16;
  EXPECT_TRUE(Engine->IsSimpleLandingCandidate(*Ard, *Coast, *Garrison));
  Record(*Ard, 7).MoveGroupInto(Flotilla, true);
  EXPECT_FALSE(Engine->IsSimpleLandingCandidate(*Ard, *Coast, *Garrison));
}

TEST_F(AIEvacuationTest, AFleetLockedAbove50CarriesLandingsOnlyUnderATransportMission) {
  struct Case {
    int32_t kind;
    int32_t lock;
    bool evacuation;
    bool landing;
  };
  // A lock of 50 leaves a fleet free for both uses. Above it only a transport agenda still admits
  // landings, however high the lock, and evacuation is refused for either kind.
  const std::vector<Case> cases = {
      {agNavalDocking, 50, true, true},
      {agNavalDocking, 51, false, false},
      {agTransport, 50, true, true},
      {agTransport, 51, false, true},
      {agTransport, 1000, false, true},
  };
  EXPECT_FALSE(TAIEngine::FleetMayCarry(nullptr, true));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.lock));
    Flotilla->Agendas.reset();
    GiveFleetAgenda(*Flotilla, c.kind, c.lock);
    // The second argument names the purpose: false asks for an evacuation, true for a landing.
    EXPECT_EQ(TAIEngine::FleetMayCarry(Flotilla, false), c.evacuation);
    EXPECT_EQ(TAIEngine::FleetMayCarry(Flotilla, true), c.landing);
  }
}

TEST_F(AIEvacuationTest, TheLandingChanceIsTheMeanRatioTimes25RoundedHalfToEven) {
  struct Case {
    double theatreRatio;
    double localRatio;
    int32_t chance;
  };
  // Two halves show the rounding: a mean of 0.5 gives 12.5 and goes down to 12, a mean of 1.5
  // gives 37.5 and goes up to 38. Ratios of 2 and 4 average 3, hence 75.
  for (const Case& c : {Case{1.0, 1.0, 25}, Case{0.5, 0.5, 12}, Case{1.5, 1.5, 38}, Case{2.0, 4.0, 75},
                        Case{0.0, 1.0, 12}}) {
    SCOPED_TRACE(std::to_string(c.theatreRatio) + " " + std::to_string(c.localRatio));
    Coast->LandCoreRatio = c.theatreRatio;
    Port->LocalRatio = c.localRatio;
    EXPECT_EQ(TAIEngine::SimpleLandingChance(*Coast, *Port), c.chance);
  }
}

TEST_F(AIEvacuationTest, ALandingInTheSameTheatreGoesOnlyWhereRatioPerValueIsLower) {
  struct Case {
    const char* name;
    double homeRatio;
    int32_t homeValue;
    double targetRatio;
    int32_t targetValue;
    bool staysHome;
  };
  // The quotient is ratio over value. Home 2.0 / 10 = 0.2 against target 1.0 / 10 = 0.1 lets the
  // stack go; 1.0 / 10 against 2.0 / 20 is a tie, and a tie stays home.
  const std::vector<Case> cases = {
      {"target lower", 2.0, 10, 1.0, 10, false},
      {"equal", 1.0, 10, 2.0, 20, true},
      {"target higher", 1.0, 10, 3.0, 10, true},
      // Without value a region has no finite quotient: a worthless home is left, a worthless target never drawn.
      {"home without value", 1.0, 0, 5.0, 1, false},
      {"target without value", 1.0, 10, 0.1, 0, true},
      {"neither with value", 1.0, 0, 1.0, 0, true},
  };
  TRegion& target = Record(*Ard, 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Port->LocalRatio = c.homeRatio;
    Port->AISelfVal = c.homeValue;
    target.LocalRatio = c.targetRatio;
    target.AISelfVal = c.targetValue;
    EXPECT_EQ(TAIEngine::StaysForSameTheatreLanding(*Port, target), c.staysHome);
  }
}

TEST_F(AIEvacuationTest, TheSimpleLandingPhaseWritesItsFrameAndLeavesThePathFlagAsItWas) {
  Port->LocalRatio = 1.0;
  Port->AIThreat = 0;
  // The fleet is looked up again by UID after each pass, which tests that it is still registered
  // with its faction without relying on the pointer.
  const int32_t flotillaUID = Flotilla->UID;
  ASSERT_TRUE(Engine->IsSimpleLandingCandidate(*Ard, *Coast, *Garrison));
  // Both starting values are needed: a phase that simply cleared or raised the flag at its end
  // would pass one of them and fail the other.
  for (const bool raised : {false, true}) {
    SCOPED_TRACE(raised);
    for (auto& buffer : LogBuffers) buffer.clear();
    Engine->PhaseFlag = raised;
    EXPECT_TRUE(Engine->CheckSimpleLanding(*Ard, *Coast));
    EXPECT_EQ(Engine->PhaseFlag, raised);
    EXPECT_EQ(CountAILines("Entering Check Simple Landing (_CSL_)"), 1);
    EXPECT_EQ(CountAILines("Ended Check Simple Landing (_CSL_)"), 1);
    EXPECT_NE(Ard->GetGroupByUID(flotillaUID, true), nullptr);
    ExpectNoEmptyStack();
  }
}

}  // namespace tolk::testing
