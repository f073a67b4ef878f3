// Strategic redeployment on a copy of the demo world at war, in the transport mode: which units of a theatre's
// key regions become candidates, and how many are sent at once to a headquarters region.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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
#include "settings/settings.h"

namespace tolk::testing {

namespace {

constexpr int32_t RedeployEasternTheatre = 12;
constexpr int32_t RedeployOstrakov = 12;
constexpr int32_t RedeployQuiet = 6;          // a Volskian region without stacks or structures
constexpr int32_t RedeployLineBrigade = 16;   // power 12

void RedeployForgetLog() {
  for (auto& buffer : LogBuffers) buffer.clear();
}

}  // namespace

class RedeploymentTest : public AIAttackTest {
 protected:
  void SetUp() override {
    AIAttackTest::SetUp();
    savedMode_ = rulStratRedeploy;
    rulStratRedeploy = 2;
    Vol->AILevel = 2;
    Theatre = &AddTheatre(*Vol, RedeployEasternTheatre);
    Theatre->HQRegion = Theatre->MaxValueRegion = Theatre->MaxPickRegion = -1;
    Theatre->OwnLandCoreValue = 1000;
    Theatre->OppLandCoreValue = 100;
  }
  void TearDown() override { rulStratRedeploy = savedMode_; }

  TGroup& NewStack(int32_t regionUID, int32_t def) { return *Vol->CreateUnitInRegion(regionUID, def, false, false); }

  int32_t Candidates() const { return Engine->PhaseList1.Count(); }

  TArea* Theatre = nullptr;

 private:
  int32_t savedMode_ = 1;
};

// In the per-rank quota mode, the default, neither phase acts and no stack may be redeployed by the engine.
TEST_F(RedeploymentTest, TheDefaultModeLeavesBothPhasesIdle) {
  rulStratRedeploy = 1;
  Theatre->MaxValueRegion = RedeployQuiet;
  Record(*Vol, RedeployQuiet).LocalRatio = 3.0;
  TGroup& stack = NewStack(RedeployQuiet, RedeployLineBrigade);
  Engine->PhaseList1.Add(stack.GetUnit(0)->UID);
  Theatre->HQRegion = Kresnograd;
  RedeployForgetLog();
  EXPECT_TRUE(Engine->PrepStratRedeployment(*Vol, *Theatre));
  EXPECT_TRUE(Engine->ExecStratRedeployment(*Vol, *Theatre));
  EXPECT_EQ(Candidates(), 1);
  EXPECT_EQ(stack.StartSubSpace, RedeployQuiet);
  EXPECT_FALSE(Engine->CanStratRedeploy(stack, Kresnograd));
  EXPECT_EQ(CountLogLines("Strategic Redeployment"), 0);
}

// A land unit of a quiet key region is spare only when the theatre's own land value without it is at least 1.5
// times the enemy's, and only by its power beyond round(100 / o); without enemy land value it is wholly spare.
TEST_F(RedeploymentTest, ALandUnitIsSpareOnlyByItsPowerBeyondTheShareKeptBack) {
  struct Case {
    int32_t own, opp;
    double localRatio;
    bool candidate;
  };
  // Power 12: o = 10 keeps 10 back, o = 9.09 keeps 11, o = 8.33 keeps 12 (nothing spare); a threatened region
  // (local ratio below 1.5) spares no land unit by its power.
  for (const Case& c : std::vector<Case>{{1012, 100, 2.0, true},
                                         {921, 100, 2.0, true},
                                         {845, 100, 2.0, false},
                                         {1012, 100, 1.49, false},
                                         {1012, 100, 1.5, true},
                                         {1012, 0, 2.0, true}}) {
    SCOPED_TRACE(std::to_string(c.own) + "/" + std::to_string(c.opp) + " at " + std::to_string(c.localRatio));
    Engine->PhaseList1.Clear();
    Theatre->MaxValueRegion = RedeployQuiet;
    Theatre->OwnLandCoreValue = c.own;
    Theatre->OppLandCoreValue = c.opp;
    Record(*Vol, RedeployQuiet).LocalRatio = c.localRatio;
    TGroup& stack = NewStack(RedeployQuiet, RedeployLineBrigade);
    ASSERT_EQ(stack.GetUnit(0)->GetPower(), 12);
    RedeployForgetLog();
    EXPECT_TRUE(Engine->PrepStratRedeployment(*Vol, *Theatre));
    EXPECT_EQ(Candidates(), c.candidate ? 1 : 0);
    EXPECT_EQ(CountLogLinesWith({"_PSR_", "is candidate for SR in"}), c.candidate ? 1 : 0);
    EXPECT_EQ(CountLogLines("Evaluating Prepare Strategic Redeployment (_PSR_)"), 1);
    EXPECT_EQ(CountLogLines("Ended Prepare Strategic Redeployment"), 1);
    TGroup* doomed = &stack;
    Vol->KillGroup(doomed, false);
  }
}

// At most three candidates are chosen per theatre, each once, among the units of stacks without agendas.
TEST_F(RedeploymentTest, AtMostThreeCandidatesLeaveATheatre) {
  Theatre->MaxValueRegion = RedeployQuiet;
  Theatre->MaxPickRegion = RedeployQuiet;  // the same region is examined once
  Record(*Vol, RedeployQuiet).LocalRatio = 3.0;
  std::vector<TGroup*> stacks;
  for (int32_t i = 0; i < 6; ++i) stacks.push_back(&NewStack(RedeployQuiet, RedeployLineBrigade));
  // A stack with an agenda has a use already.
  Engine->AddRegionAgenda(*stacks[0], RedeployQuiet, agDefend, 100, 10, 100);
  SetRandSeed(9);
  EXPECT_TRUE(Engine->PrepStratRedeployment(*Vol, *Theatre));
  ASSERT_EQ(Candidates(), 3);
  std::vector<int32_t> uids(Engine->PhaseList1.begin(), Engine->PhaseList1.end());
  std::sort(uids.begin(), uids.end());
  EXPECT_EQ(std::unique(uids.begin(), uids.end()), uids.end());
  EXPECT_FALSE(Engine->PhaseList1.Contains(stacks[0]->GetUnit(0)->UID, false));
}

// At most three candidates enter a headquarters region per call; a candidate already there stays, and the moved
// stacks are found through the faction, the game's index and the region's list.
TEST_F(RedeploymentTest, AtMostThreeUnitsEnterAHeadquartersRegionPerCall) {
  Theatre->HQRegion = Kresnograd;
  Record(*Vol, Kresnograd).LocalRatio = 2.0;
  std::vector<TGroup*> stacks;
  // Ten candidates: the list alone would allow more draws than the three moves.
  for (int32_t i = 0; i < 10; ++i) {
    stacks.push_back(&NewStack(RedeployOstrakov, RedeployLineBrigade));
    Engine->PhaseList1.Add(stacks.back()->GetUnit(0)->UID);
  }
  TGroup& home = NewStack(Kresnograd, RedeployLineBrigade);
  Engine->PhaseList1.Add(home.GetUnit(0)->UID);
  SetRandSeed(21);
  RedeployForgetLog();
  EXPECT_TRUE(Engine->ExecStratRedeployment(*Vol, *Theatre));
  int32_t arrived = 0;
  for (TGroup* stack : stacks) {
    if (stack->StartSubSpace != Kresnograd) continue;
    ++arrived;
    EXPECT_EQ(Vol->GetGroupByUID(stack->UID, true), stack);
    EXPECT_EQ(Game.Factions->GetGroupByUID(stack->UID), stack);
    const TRegion& record = Record(*Vol, Kresnograd);
    EXPECT_EQ(std::count(record.Groups.begin(), record.Groups.end(), stack), 1);
    EXPECT_FALSE(Engine->PhaseList1.Contains(stack->GetUnit(0)->UID, false));
  }
  EXPECT_EQ(arrived, 3);
  EXPECT_EQ(CountLogLinesWith({"_ESR_", "Unit SR as group"}), arrived);
  EXPECT_EQ(Candidates(), 11 - arrived);
  EXPECT_TRUE(Engine->PhaseList1.Contains(home.GetUnit(0)->UID, false));
  EXPECT_EQ(CountLogLines("Ended Execute Strategic Redeployment"), 1);

  // A second call may bring three more, never more.
  RedeployForgetLog();
  EXPECT_TRUE(Engine->ExecStratRedeployment(*Vol, *Theatre));
  EXPECT_LE(CountLogLinesWith({"_ESR_", "Unit SR"}), 3);
}

// A leader alone is never sent as a plain unit: with no stack in the headquarters region short of command, it
// stays a candidate where it is.
TEST_F(RedeploymentTest, ALeaderWithNoStackToCommandStaysACandidate) {
  constexpr int32_t strelnik = 12;  // a Volskian marshal
  Theatre->HQRegion = Kresnograd;
  Record(*Vol, Kresnograd).LocalRatio = 2.0;
  TGroup& leader = NewStack(RedeployOstrakov, strelnik);
  ASSERT_TRUE(leader.GetUnit(0)->IsLeaderOnly());
  Engine->PhaseList1.Add(leader.GetUnit(0)->UID);
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SetRandSeed(seed);
    RedeployForgetLog();
    EXPECT_TRUE(Engine->ExecStratRedeployment(*Vol, *Theatre));
    EXPECT_EQ(leader.StartSubSpace, RedeployOstrakov);
    EXPECT_EQ(Candidates(), 1);
    EXPECT_EQ(CountLogLines("Leader SR") + CountLogLines("Unit SR"), 0);
  }
}

// A leader joins the first land stack of the headquarters region whose command shortfall is at least half its own
// command, and leaves the list; a smaller shortfall does not call it.
TEST_F(RedeploymentTest, ALeaderJoinsAStackShortOfCommand) {
  constexpr int32_t strelnik = 12;
  constexpr int32_t volGarrison = 1001067;  // two line brigades and no leader, in Kresnograd
  Theatre->HQRegion = Kresnograd;
  TGroup& garrison = *Vol->GetGroupByUID(volGarrison, false);
  garrison.Update(3);
  TGroup& leader = NewStack(RedeployOstrakov, strelnik);
  const int32_t uid = leader.GetUnit(0)->UID;
  const int32_t command = leader.GetUnit(0)->GetLeader()->GetCommand();
  ASSERT_LT(-2 * garrison.GetCommandBalance(), command);
  Engine->PhaseList1.Add(uid);
  SetRandSeed(2);
  EXPECT_TRUE(Engine->ExecStratRedeployment(*Vol, *Theatre));
  EXPECT_EQ(Candidates(), 1);
  EXPECT_EQ(Vol->GetUnitByUID(uid, true)->GetParentGroup(), &leader);

  // More troops: the shortfall reaches half the leader's command.
  while (-2 * garrison.GetCommandBalance() < command) {
    TGroup* more = Vol->CreateUnitInRegion(Kresnograd, RedeployLineBrigade, false, false);
    garrison.AddGroup(more, true, false);
    garrison.Update(3);
  }
  SetRandSeed(2);
  RedeployForgetLog();
  EXPECT_TRUE(Engine->ExecStratRedeployment(*Vol, *Theatre));
  EXPECT_EQ(CountLogLinesWith({"_ESR_", "Leader SR"}), 1);
  EXPECT_EQ(Candidates(), 0);
  ASSERT_NE(Vol->GetUnitByUID(uid, true), nullptr);
  EXPECT_EQ(Vol->GetUnitByUID(uid, true)->GetParentGroup(), &garrison);
  EXPECT_EQ(Vol->GetGroupByUID(garrison.UID, true), &garrison);
  EXPECT_EQ(Game.Factions->GetGroupByUID(garrison.UID), &garrison);
}

// A headquarters region without any structure receives nothing.
TEST_F(RedeploymentTest, AHeadquartersRegionWithoutStructureReceivesNothing) {
  Theatre->HQRegion = RedeployQuiet;
  TGroup& stack = NewStack(RedeployOstrakov, RedeployLineBrigade);
  Engine->PhaseList1.Add(stack.GetUnit(0)->UID);
  RedeployForgetLog();
  EXPECT_TRUE(Engine->ExecStratRedeployment(*Vol, *Theatre));
  EXPECT_EQ(stack.StartSubSpace, RedeployOstrakov);
  EXPECT_EQ(Candidates(), 1);
  EXPECT_EQ(CountLogLines("Execute Strategic Redeployment"), 0);
}

}  // namespace tolk::testing
