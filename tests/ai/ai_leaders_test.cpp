// The leaders phase on the demo world at war: leaders split off stacks of leaders only, the free leaders' merge
// agendas and merges, the lone leader that stays put, and the faction's, region's and UID indexes after each
// stack is formed or merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_attack_fixture.h"
#include "core/log.h"
#include "core/random.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk::testing {

namespace {

constexpr int32_t LeadersEasternTheatre = 12;
constexpr int32_t LeadersOstrakov = 12;
constexpr int32_t LeadersQuiet = 6;      // a Volskian region without stacks or structures
constexpr int32_t LeadersStrelnik = 12;  // a Volskian marshal
constexpr int32_t LeadersLineBrigade = 16;

void LeadersForgetLog() {
  for (auto& buffer : LogBuffers) buffer.clear();
}

}  // namespace

class LeadersTest : public AIAttackTest {
 protected:
  void SetUp() override {
    AIAttackTest::SetUp();
    Vol->AILevel = 2;
    Theatre = &AddTheatre(*Vol, LeadersEasternTheatre);
    Theatre->LeaderValue = 3;
    Theatre->OwnLandCoreValue = 1000;
  }

  TGroup& NewStack(int32_t regionUID, int32_t def) { return *Vol->CreateUnitInRegion(regionUID, def, false, false); }

  // Frees every stack of the faction in the quiet region; true when the region is left without one.
  bool EmptyQuietRegion() {
    const std::vector<TGroup*> here = Record(*Vol, LeadersQuiet).Groups;
    for (TGroup* s : here) Vol->KillGroup(s, false);
    return Record(*Vol, LeadersQuiet).Groups.empty();
  }

  // Every stack of the faction is found by its UID through the faction, the program-wide index and the faction's
  // record of the region it stands in; every unit through the program-wide index, inside its stack.
  void ExpectIndexesRight() {
    for (TGroup* stack : Vol->Groups()) {
      ASSERT_NE(stack, nullptr);
      SCOPED_TRACE("stack " + std::to_string(stack->UID));
      EXPECT_EQ(Vol->GetGroupByUID(stack->UID, true), stack);
      EXPECT_EQ(TForceIndex::FindGroup(stack->UID), stack);
      EXPECT_EQ(Record(*Vol, stack->StartSubSpace).GetGroupByUID(Vol->UID, stack->UID), stack);
      EXPECT_GT(stack->Count(), 0);
      for (int32_t u = 0; u < stack->Count(); ++u) {
        EXPECT_EQ(TForceIndex::FindUnit(stack->GetUnit(u)->UID), stack->GetUnit(u));
        EXPECT_EQ(stack->GetUnit(u)->GetParentGroup(), stack);
      }
    }
  }

  // A stack made of the given number of leaders, formed as a player would by merging single leader stacks.
  TGroup& LeaderOnlyStack(int32_t regionUID, int32_t leaders, std::vector<int32_t>& unitUIDs) {
    TGroup& keeper = NewStack(regionUID, LeadersStrelnik);
    unitUIDs.push_back(keeper.GetUnit(0)->UID);
    for (int32_t i = 1; i < leaders; ++i) {
      TGroup* other = &NewStack(regionUID, LeadersStrelnik);
      unitUIDs.push_back(other->GetUnit(0)->UID);
      keeper.AddGroup(other, true, false);
    }
    keeper.Update(4);
    return keeper;
  }

  TArea* Theatre = nullptr;
};

// Without leaders in the theatre the phase does not even open.
TEST_F(LeadersTest, ATheatreWithoutLeadersRunsNothing) {
  Theatre->LeaderValue = 0;
  std::vector<int32_t> units;
  TGroup& stack = LeaderOnlyStack(LeadersQuiet, 3, units);
  LeadersForgetLog();
  EXPECT_TRUE(Engine->CheckLeaders(*Vol, *Theatre));
  EXPECT_EQ(stack.Count(), 3);
  EXPECT_EQ(CountLogLines("Entering Checking Leaders (_CLD_)"), 0);
}

// A stack of three leaders only sends leaders away until one unit is left; every leader then stands in a stack
// of its own or has joined a stack with troops, and the indexes follow every stack formed and merged.
TEST_F(LeadersTest, AStackOfThreeLeadersDetachesUntilOneIsLeft) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<int32_t> units;
    TGroup& stack = LeaderOnlyStack(LeadersQuiet, 3, units);
    ASSERT_TRUE(stack.IsLeadersOnly());
    ASSERT_EQ(stack.Count(), 3);
    SetRandSeed(seed);
    LeadersForgetLog();
    EXPECT_TRUE(Engine->CheckLeaders(*Vol, *Theatre));
    EXPECT_EQ(CountLogLines("Entering Checking Leaders (_CLD_)"), 1);
    EXPECT_EQ(CountLogLines("Ended Check Leaders"), 1);
    EXPECT_EQ(CountLogLinesWith({"_CLD_ Leader (Split Segment I)", "has been detached from group"}), 2);
    std::vector<const TGroup*> holders;
    for (int32_t uid : units) {
      TUnit* unit = TForceIndex::FindUnit(uid);
      ASSERT_NE(unit, nullptr);
      const TGroup* holder = unit->GetParentGroup();
      ASSERT_NE(holder, nullptr);
      if (holder->IsLeadersOnly()) {
        EXPECT_EQ(holder->Count(), 1) << "a leader-only stack keeps a single leader";
        EXPECT_EQ(std::count(holders.begin(), holders.end(), holder), 0);
      }
      holders.push_back(holder);
    }
    ExpectIndexesRight();
    for (int32_t uid : units) {
      TGroup* holder = TForceIndex::FindUnit(uid)->GetParentGroup();
      if (holder->Count() == 1) Vol->KillGroup(holder, false);
    }
  }
}

// A leader alone in a region with no friendly stack stays where it is and writes no idle-leader line.
TEST_F(LeadersTest, ALoneLeaderWithoutAFriendlyStackStaysPut) {
  Theatre->AIRegions.Clear();
  Theatre->AIRegions.Add(LeadersQuiet);
  TGroup& leader = NewStack(LeadersQuiet, LeadersStrelnik);
  const int32_t uid = leader.UID;
  Engine->FreeLeaders.clear();
  LeadersForgetLog();
  SetRandSeed(5);
  EXPECT_TRUE(Engine->CheckLeaders(*Vol, *Theatre));
  EXPECT_EQ(CountLogLines("_CLD_ Idle Leader"), 0);
  ASSERT_EQ(Vol->GetGroupByUID(uid, true), &leader);
  EXPECT_EQ(leader.StartSubSpace, LeadersQuiet);
  EXPECT_TRUE(Engine->FreeLeaders.empty());
  ExpectIndexesRight();
}

// Assigning a leader: in the stack's region it is merged at once; elsewhere (redeployment impossible in the
// default mode) it gets a merge agenda toward the stack and the stack counts the command it will bring.
TEST_F(LeadersTest, AnAssignedLeaderMergesHereOrGetsAMergeAgenda) {
  ASSERT_EQ(rulStratRedeploy, 1);
  TGroup& troops = NewStack(LeadersOstrakov, LeadersLineBrigade);
  troops.Update(4);

  TGroup& near = NewStack(LeadersOstrakov, LeadersStrelnik);
  const int32_t nearUID = near.UID;
  const int32_t nearUnit = near.GetUnit(0)->UID;
  Engine->FreeLeaders = {nearUID};
  LeadersForgetLog();
  Engine->AssignLeader(near, troops, "step here");
  EXPECT_EQ(CountLogLines("step here"), 1);
  EXPECT_EQ(Vol->GetGroupByUID(nearUID, true), nullptr);
  EXPECT_EQ(TForceIndex::FindGroup(nearUID), nullptr);
  EXPECT_EQ(TForceIndex::FindUnit(nearUnit)->GetParentGroup(), &troops);
  EXPECT_TRUE(Engine->FreeLeaders.empty());
  ExpectIndexesRight();

  TGroup& far = NewStack(LeadersQuiet, LeadersStrelnik);
  Engine->FreeLeaders = {far.UID};
  const int32_t margin = far.GetCommandBalance();
  const int32_t before = Engine->PendingCommandOf(troops);
  Engine->AssignLeader(far, troops, "step far");
  EXPECT_EQ(far.StartSubSpace, LeadersQuiet);
  EXPECT_EQ(Engine->PendingCommandOf(troops), before + margin);
  ASSERT_NE(far.Agendas, nullptr);
  TAgendaKindSet kinds;
  kinds.Include(agMergeSlave);
  const TAIAgenda* agenda = far.Agendas->GetBestOfKinds(kinds);
  ASSERT_NE(agenda, nullptr);
  EXPECT_EQ(agenda->BaseValue, TAIEngine::MergeBaseValue);
  EXPECT_EQ(agenda->TargetRegionUID, LeadersOstrakov);
  EXPECT_EQ(agenda->Lock, 200);
  EXPECT_EQ(agenda->EndTurn, Game.CurrentTurn + 2);
  EXPECT_EQ(agenda->TargetFactionUID, Vol->UID);
  EXPECT_TRUE(Engine->FreeLeaders.empty());
  ExpectIndexesRight();
}

// An inactive leader is unwelcome in an activated stack that runs well without him; an activated one never is.
TEST_F(LeadersTest, AnInactiveLeaderIsUnwelcomeInAnActivatedStackOnly) {
  TGroup& troops = NewStack(LeadersOstrakov, LeadersLineBrigade);
  troops.Update(4);
  TGroup& leader = NewStack(LeadersOstrakov, LeadersStrelnik);
  ASSERT_TRUE(troops.IsActivated());
  ASSERT_LT(troops.GetStackCmdPenalty(false), Vol->GetLevelFactor() * TAIEngine::UnwelcomeShare / 100);
  leader.GetUnit(0)->Activated = 0;
  EXPECT_TRUE(Engine->IsLeaderUnwelcome(leader, &troops));
  EXPECT_FALSE(Engine->IsLeaderUnwelcome(leader, nullptr));
  leader.GetUnit(0)->Activated = 1;
  EXPECT_FALSE(Engine->IsLeaderUnwelcome(leader, &troops));
}

}  // namespace tolk::testing

namespace tolk::testing {

// Free leaders standing with a friendly stack of troops find a command: each ends inside a stack with troops or
// under way to one with a merge agenda, and the indexes follow every stack formed and merged.
TEST_F(LeadersTest, FreeLeadersBesideTroopsFindACommand) {
  for (uint32_t seed : {1u, 7u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TGroup& troops = NewStack(LeadersQuiet, LeadersLineBrigade);
    troops.Update(4);
    std::vector<int32_t> units;
    LeaderOnlyStack(LeadersQuiet, 2, units);
    SetRandSeed(seed);
    LeadersForgetLog();
    EXPECT_TRUE(Engine->CheckLeaders(*Vol, *Theatre));
    EXPECT_EQ(CountLogLinesWith({"_CLD_ Leader (Split Segment I)", "has been detached from group"}), 1);
    TAgendaKindSet merge;
    merge.Include(agMergeSlave);
    for (int32_t uid : units) {
      TGroup* holder = TForceIndex::FindUnit(uid)->GetParentGroup();
      ASSERT_NE(holder, nullptr);
      const bool commands = !holder->IsLeadersOnly();
      const bool underWay = holder->Agendas && holder->Agendas->GetBestOfKinds(merge) != nullptr;
      EXPECT_TRUE(commands || underWay) << "leader unit " << uid;
    }
    EXPECT_TRUE(Engine->FreeLeaders.empty());
    ExpectIndexesRight();
    TGroup* doomed = &troops;
    Vol->KillGroup(doomed, false);
    for (int32_t uid : units)
      if (TUnit* unit = TForceIndex::FindUnit(uid)) {
        TGroup* holder = unit->GetParentGroup();
        Vol->KillGroup(holder, false);
      }
  }
}

}  // namespace tolk::testing

namespace tolk::testing {

namespace {
constexpr int32_t LeadersKolbasin = 13;  // a Volskian general of rank 2
}  // namespace

// A stack with troops and two leaders of one rank sends one away while its leaders' free command is at least half
// the rank's command maximum, and keeps both once brigades enough take it below: rank 3 in segment III, rank 2 in
// segment IV.
TEST_F(LeadersTest, ASurplusLeaderLeavesWhileHalfTheRanksMaximumIsFree) {
  struct Case {
    int32_t leaderDef;
    const char* line;
    int32_t maximum;
  };
  for (const Case& c : {Case{LeadersStrelnik, "_CLD_ Leader (Split Segment III)", ldrCommandMaximaRank3},
                        Case{LeadersKolbasin, "_CLD_ Leader (Split Segment IV)", ldrCommandMaximaRank2}}) {
    // The stack of the two leaders and n brigades.
    auto build = [&](int32_t brigades) -> TGroup& {
      TGroup& stack = NewStack(LeadersQuiet, c.leaderDef);
      for (int32_t b = 0; b <= brigades; ++b) {
        TGroup* joining = &NewStack(LeadersQuiet, b == 0 ? c.leaderDef : LeadersLineBrigade);
        stack.AddGroup(joining, true, false);
      }
      // Its commander passed his activation: an inactive one would leave first, by another rule.
      for (int32_t u = 0; u < stack.Count(); ++u) stack.GetUnit(u)->Activated = 1;
      stack.Update(4);
      return stack;
    };
    auto holdAll = [&] {
      for (TGroup* s : Vol->Groups()) {
        TAIADesc hold;
        ResetAIADesc(hold);
        hold.OwnerGroupUID = s->UID;
        hold.Lock = 200;
        TAIEngine::AgendasOf(*s).AddFromDesc(hold);
      }
    };
    // The most brigades with which half the maximum is still free.
    int32_t edge = -1;
    for (int32_t n = 1; n <= 40 && edge < 0; ++n) {
      TGroup& probe = build(n + 1);
      if (probe.GetLeadersCommandSurplus() < c.maximum / 2) edge = n;
      holdAll();
    }
    ASSERT_GE(edge, 1) << c.line;
    for (const int32_t brigades : {edge, edge + 1}) {
      SCOPED_TRACE(::testing::Message() << c.line << ", " << brigades << " brigades");
      TGroup& stack = build(brigades);
      const bool leaves = stack.GetLeadersCommandSurplus() >= c.maximum / 2;
      ASSERT_EQ(leaves, brigades == edge) << stack.GetLeadersCommandSurplus();
      const int32_t stackUID = stack.UID;
      LeadersForgetLog();
      EXPECT_TRUE(Engine->CheckLeaders(*Vol, *Theatre));
      EXPECT_EQ(CountLogLinesWith({c.line, "has been detached from group", std::to_string(stackUID)}), leaves ? 1 : 0);
      ExpectIndexesRight();
      // The case's stacks are held from here on, so that the next case's leaders find none of them.
      holdAll();
    }
  }
}

}  // namespace tolk::testing

namespace tolk::testing {

namespace {
constexpr int32_t LeadersJaegers = 17;       // a Volskian light battalion, command cost 1
constexpr int32_t LeadersArtillery = 19;     // a Volskian battery, command cost 1
constexpr int32_t LeadersStaffColonel = 43;  // a Volskian colonel of rank 1
}  // namespace

// A commander of rank 1 or 2 who failed his activation gives way when his stack is independent, keeps at least one
// point of its leaders' command free and he is a leader alone in his unit; a general of rank 2 only when another
// leader stands in the region to take the stack. An activated commander, or one whose stack needs all his command,
// stays.
TEST_F(LeadersTest, AnInactiveCommanderGivesWayWhenOthersCanTakeHisStack) {
  struct Case {
    const char* name;
    int32_t commander;
    int32_t brigades, light, batteries;  // the troops under him
    bool otherLeaderHere;
    bool activated;
    int32_t surplus;  // the stack's leaders' free command
    bool leaves;
  };
  const Case cases[] = {
      {"general, one point free, a colonel beside", LeadersKolbasin, 1, 1, 0, true, false, 1, true},
      {"general, no point free", LeadersKolbasin, 2, 0, 0, true, false, 0, false},
      {"general alone in the region", LeadersKolbasin, 1, 1, 0, false, false, 1, false},
      {"general activated", LeadersKolbasin, 1, 1, 0, true, true, 1, false},
      // A colonel over light troops only is left to the scouting phase: his batteries keep him in this one.
      {"colonel alone in the region, one point free", LeadersStaffColonel, 0, 0, 1, false, false, 1, true},
      {"colonel, no point free", LeadersStaffColonel, 0, 0, 2, false, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGroup& stack = NewStack(LeadersQuiet, c.commander);
    for (int32_t b = 0; b < c.brigades + c.light + c.batteries; ++b) {
      const int32_t def = b < c.brigades             ? LeadersLineBrigade
                          : b < c.brigades + c.light ? LeadersJaegers
                                                     : LeadersArtillery;
      TGroup* joining = &NewStack(LeadersQuiet, def);
      stack.AddGroup(joining, true, false);
    }
    for (int32_t u = 0; u < stack.Count(); ++u) stack.GetUnit(u)->Activated = c.activated ? 1 : 0;
    stack.Update(4);
    if (c.otherLeaderHere) NewStack(LeadersQuiet, LeadersStaffColonel).Update(4);
    ASSERT_EQ(stack.GetLeadersCommandSurplus(), c.surplus);
    ASSERT_EQ(stack.IsActivated(), c.activated);
    const int32_t stackUID = stack.UID;
    LeadersForgetLog();

    EXPECT_TRUE(Engine->CheckLeaders(*Vol, *Theatre));
    EXPECT_EQ(CountLogLinesWith({"_CLD_ Leader (Split Segment II)", "has been detached from group",
                                 std::to_string(stackUID)}),
              c.leaves ? 1 : 0);
    ExpectIndexesRight();
    // The case's stacks go, so that the next case finds the region empty.
    ASSERT_TRUE(EmptyQuietRegion());
  }
}

}  // namespace tolk::testing

namespace tolk::testing {

// The split phase passes over a stack only when none of its units holds a leader: troops without one give no one
// away, while a leader alone in his stack beside them, one leader unit more, is freed and finds his command with
// them. Both stacks are activated; the troops are of one unit, then of several, the two ways the pass-over reads.
TEST_F(LeadersTest, ALoneLeaderIsFreedWhileTroopsWithoutALeaderGiveNoOneAway) {
  struct Case {
    const char* name;
    int32_t brigades;  // the troops' units, none of them a leader
  };
  for (const Case& c : {Case{"one brigade", 1}, Case{"three brigades", 3}}) {
    SCOPED_TRACE(c.name);
    TGroup& troops = NewStack(LeadersQuiet, LeadersLineBrigade);
    for (int32_t b = 1; b < c.brigades; ++b) {
      TGroup* joining = &NewStack(LeadersQuiet, LeadersLineBrigade);
      troops.AddGroup(joining, true, false);
    }
    troops.Update(4);
    TGroup& leader = NewStack(LeadersQuiet, LeadersStaffColonel);
    leader.GetUnit(0)->Activated = 1;
    leader.Update(4);
    ASSERT_EQ(troops.CountLeaderUnits(-1, false), 0);
    ASSERT_EQ(leader.CountLeaderUnits(-1, false), 1);
    ASSERT_TRUE(troops.IsActivated());
    ASSERT_TRUE(leader.IsActivated());
    const int32_t troopsUID = troops.UID;
    const int32_t leaderUnitUID = leader.GetUnit(0)->UID;
    SetRandSeed(3);
    LeadersForgetLog();

    EXPECT_TRUE(Engine->CheckLeaders(*Vol, *Theatre));
    EXPECT_EQ(CountLogLines("_CLD_ Leader (Split Segment"), 0);
    TGroup* kept = Vol->GetGroupByUID(troopsUID, true);
    ASSERT_NE(kept, nullptr);
    const TGroup* holder = TForceIndex::FindUnit(leaderUnitUID)->GetParentGroup();
    EXPECT_EQ(holder, kept) << "the freed leader joins the troops beside him";
    EXPECT_EQ(kept->Count(), c.brigades + 1);
    EXPECT_TRUE(Engine->FreeLeaders.empty());
    ExpectIndexesRight();
    // The case's stacks go, so that the next case finds the region empty.
    ASSERT_TRUE(EmptyQuietRegion());
  }
}

}  // namespace tolk::testing

namespace tolk::testing {

namespace {
constexpr int32_t LeadersWesternTheatre = 11;
}  // namespace

// Leaders that find no command in their own theatre go to an overlapping one, two a pass at most: of two leaders
// both are sent, of three the third stays.
TEST_F(LeadersTest, AnOverlappingTheatreTakesTwoLeadersAPassAtMost) {
  struct Case {
    int32_t leaders;
    int32_t sent;
  };
  const auto clearLand = [&] {
    const std::vector<TGroup*> stacks = Vol->Groups();
    for (TGroup* stack : stacks)
      if (stack->GetKind() == LandKind) Vol->KillGroup(stack, false);
  };
  TArea& other = AddTheatre(*Vol, LeadersWesternTheatre);
  ASSERT_GT(other.CountLandRegions(true), TAIEngine::PanTheaterMinLandRegions);
  other.HQRegion = other.AIRegions.Get(0);
  other.OwnLandCoreValueFull = 1000;
  Theatre->HQRegion = LeadersOstrakov;
  ASSERT_NE(other.HQRegion, Theatre->HQRegion);
  Theatre->OverlappingAreas = {&other};
  for (const Case c : {Case{2, 2}, Case{3, 2}}) {
    SCOPED_TRACE(std::to_string(c.leaders) + " leaders");
    // Nothing else of the empire stands on land: the leaders find no command near by nor in their theatre.
    clearLand();
    std::vector<int32_t> units;
    LeaderOnlyStack(LeadersQuiet, c.leaders, units);
    SetRandSeed(3);
    LeadersForgetLog();

    EXPECT_TRUE(Engine->CheckLeaders(*Vol, *Theatre));
    EXPECT_EQ(CountLogLines("_CLD_ (Pan-Theater Redeploy Segment)"), 1);
    EXPECT_EQ(CountLogLinesWith({"_CLD_ Leader", "redeploying to theater", other.InternalName}), c.sent);
    TAgendaKindSet gather;
    gather.Include(agGatherToGHQ);
    int32_t sent = 0;
    for (int32_t uid : units) {
      const TGroup* holder = TForceIndex::FindUnit(uid)->GetParentGroup();
      ASSERT_NE(holder, nullptr);
      const TAIAgenda* agenda = holder->Agendas ? holder->Agendas->GetBestOfKinds(gather) : nullptr;
      if (!agenda) continue;
      ++sent;
      EXPECT_EQ(agenda->TargetRegionUID, other.HQRegion);
    }
    EXPECT_EQ(sent, c.sent);
    ExpectIndexesRight();
  }
}

// What the leaders' fit works out once of a leader's stack answers as the stacks themselves would: for every pair of
// the demo world's stacks (own and foreign, leaders and troops) and for lists of tags made up to reach the edges (no
// tag, empty fields, a tag that is part of a nation's name), whether a tag of the stack is a nation of the leader
// stack's leaders, and whether the stack holds every tag of the leader stack's units.
TEST_F(LeadersTest, TheLeaderTagsWorkedOutOnceFitAsTheStacksAnswer) {
  std::vector<TGroup*> stacks;
  for (TFaction* faction : {Ard, Vol, Mar})
    for (TGroup* stack : faction->Groups()) stacks.push_back(stack);
  stacks.push_back(&NewStack(LeadersQuiet, LeadersStrelnik));
  stacks.push_back(&NewStack(LeadersQuiet, LeadersLineBrigade));
  ASSERT_GT(stacks.size(), 4u);
  const std::vector<std::string> madeUp = {"", "|", "||", "VOL", "|VOL||", "VO", "L|A", "XYZ|VOL", "XYZ", "ARD|MAR|"};
  int32_t matched = 0, unmatched = 0, held = 0, unheld = 0;
  for (TGroup* leaderStack : stacks) {
    const TAIEngine::TLeaderTags tags = TAIEngine::LeaderTagsOf(*leaderStack);
    for (TGroup* stack : stacks) {
      SCOPED_TRACE("stack " + std::to_string(leaderStack->UID) + " toward " + std::to_string(stack->UID));
      std::string stackTags;
      stack->GetUnitNationTags(stackTags);
      const TAIEngine::TLeaderTagsFit fit = TAIEngine::LeaderTagsFit(tags, stackTags);
      EXPECT_EQ(fit.MatchesLeaders, leaderStack->MatchesUnitTags(stackTags));
      EXPECT_EQ(fit.HoldsUnitTags, stack->HasUnitTags(*leaderStack));
      ++(fit.MatchesLeaders ? matched : unmatched);
      ++(fit.HoldsUnitTags ? held : unheld);
    }
    for (const std::string& list : madeUp) {
      SCOPED_TRACE("stack " + std::to_string(leaderStack->UID) + " toward \"" + list + "\"");
      EXPECT_EQ(TAIEngine::LeaderTagsFit(tags, list).MatchesLeaders, leaderStack->MatchesUnitTags(list));
    }
  }
  // Both answers of both questions were met.
  EXPECT_GT(matched, 0);
  EXPECT_GT(unmatched, 0);
  EXPECT_GT(held, 0);
  EXPECT_GT(unheld, 0);
}

}  // namespace tolk::testing
