// Reconnaissance and raids on the demo world at war: which factions run the phase, leaders and light units
// detached with fixed dice, stacks never emptied, small scouting stacks gathered, and the faction's, region's
// and game's lists right after every stack formed or merged.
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
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk::testing {

namespace {

constexpr int32_t ReconOstrakov = 12;        // a Volskian region of the eastern theatre
constexpr int32_t ReconEasternTheatre = 12;  // the land theatre holding Ostrakov
constexpr int32_t ReconLineBrigade = 16;     // regular line infantry: not light
constexpr int32_t ReconLightBattalion = 17;  // forest jaegers, light infantry
constexpr int32_t ReconLeaderKolbasin = 13;  // a unit holding one pure leader

void ReconForgetLog() {
  for (auto& buffer : LogBuffers) buffer.clear();
}

int32_t ReconLinesWith(const std::string& text) {
  int32_t n = 0;
  for (const auto& buffer : LogBuffers)
    for (const std::string& line : buffer)
      if (line.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace

class ReconTest : public AIAttackTest {
 protected:
  void SetUp() override {
    AIAttackTest::SetUp();
    Theatre = &AddTheatre(*Vol, ReconEasternTheatre);
    ASSERT_TRUE(Theatre->InAIRegions(ReconOstrakov));
    Engine->AtPeace = false;
    Engine->FullPeace = false;
    SavedMajor = aiRAR_ReconAndRaidActive;
    SavedUnOrg = aiRAR_ReconAndRaidActiveUnOrg;
    // The demo's own stacks are held by a lock no step of the phase touches, so the dice go to the cases' stacks.
    for (int32_t i = 0; i < Vol->GroupCount(); ++i) Hold(*Vol->GetGroup(i));
  }

  void TearDown() override {
    aiRAR_ReconAndRaidActive = SavedMajor;
    aiRAR_ReconAndRaidActiveUnOrg = SavedUnOrg;
    AIAttackTest::TearDown();
  }

  void Hold(TGroup& stack) {
    TAIADesc desc;
    ResetAIADesc(desc);
    desc.OwnerGroupUID = stack.UID;
    desc.Kind = agNoGoal;
    desc.Lock = 200;
    TAIEngine::AgendasOf(stack).AddFromDesc(desc);
  }

  TGroup& NewStack(const std::vector<int32_t>& defs) {
    TGroup* stack = Vol->CreateUnitInRegion(ReconOstrakov, defs.front(), false, false);
    EXPECT_NE(stack, nullptr);
    for (size_t i = 1; i < defs.size(); ++i) {
      TGroup* one = Vol->CreateUnitInRegion(ReconOstrakov, defs[i], false, false);
      EXPECT_NE(one, nullptr);
      stack->AddGroup(one, true, false);
    }
    stack->Update(3);
    return *stack;
  }

  // Every stack of the faction is found through the faction, the game's index and its region's list, and each of
  // its units through the faction's index and its parent.
  void ExpectListsRight() {
    for (int32_t i = 0; i < Vol->GroupCount(); ++i) {
      const TGroup& stack = *Vol->GetGroup(i);
      EXPECT_GE(stack.Count(), 1);
      EXPECT_EQ(Vol->GetGroupByUID(stack.UID, true), &stack);
      EXPECT_EQ(Game.Factions->GetGroupByUID(stack.UID), &stack);
      const TRegion& record = Record(*Vol, stack.StartSubSpace);
      EXPECT_EQ(std::count(record.Groups.begin(), record.Groups.end(), &stack), 1);
      for (int32_t u = 0; u < stack.Count(); ++u) {
        const TUnit* unit = stack.GetUnit(u);
        EXPECT_EQ(unit->GetParentGroup(), &stack);
        EXPECT_EQ(Vol->GetUnitByUID(unit->UID, true), unit);
      }
    }
  }

  TModel& LeaderModel(TGroup& stack) {
    for (int32_t u = 0; u < stack.Count(); ++u)
      if (TSubUnit* leader = stack.GetUnit(u)->GetLeader())
        if (leader->IsPureLeader()) return *leader->GetModel();
    ADD_FAILURE() << "no pure leader";
    return *stack.GetUnit(0)->GetSubUnit(0)->GetModel();
  }

  TArea* Theatre = nullptr;
  bool SavedMajor = true, SavedUnOrg = true;
};

// The switch of the faction's kind decides: majors follow one, unorganised factions the other, other kinds never run.
TEST_F(ReconTest, EachKindFollowsItsOwnSwitch) {
  struct Case {
    int32_t kind;
    bool major, unorganised, runs;
  };
  for (const Case& c : std::vector<Case>{{0, true, true, true},
                                         {0, false, true, false},
                                         {0, true, false, true},
                                         {2, false, true, true},
                                         {2, true, false, false},
                                         {1, true, true, false},
                                         {3, true, true, false}}) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " major " << c.major << " unorg " << c.unorganised);
    Vol->SetFactionKind(c.kind);
    ASSERT_EQ(Vol->GetFactionKind(), c.kind);
    aiRAR_ReconAndRaidActive = c.major;
    aiRAR_ReconAndRaidActiveUnOrg = c.unorganised;
    ReconForgetLog();
    EXPECT_TRUE(Engine->ReconAndRaids(*Vol, *Theatre));
    EXPECT_EQ(ReconLinesWith("Entering ReconAndRaids (_RAR_)"), c.runs ? 1 : 0);
    EXPECT_EQ(ReconLinesWith("Ended ReconAndRaids"), c.runs ? 1 : 0);
  }
  // Neither at full peace nor without land power of its own in the theatre.
  Vol->SetFactionKind(0);
  aiRAR_ReconAndRaidActive = true;
  ReconForgetLog();
  Engine->FullPeace = true;
  EXPECT_TRUE(Engine->ReconAndRaids(*Vol, *Theatre));
  Engine->FullPeace = false;
  Theatre->OwnPowLand = 0;
  EXPECT_TRUE(Engine->ReconAndRaids(*Vol, *Theatre));
  EXPECT_EQ(ReconLinesWith("ReconAndRaids"), 0);
}

// A light unit leaves its stack when the roll is at most LocalRatio x 100: always at 1.0, on 30 or less at 0.3.
TEST_F(ReconTest, LightUnitDetachedOnRollWithinLocalRatio) {
  struct Case {
    double ratio;
    int32_t roll;
  };
  for (const Case& c : std::vector<Case>{{1.0, 100}, {1.5, 100}, {0.3, 30}, {0.3, 31}, {0.3, 1}, {0.0, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.ratio << " roll " << c.roll);
    const bool expected = c.roll <= c.ratio * 100.0;
    Vol->SetFactionKind(0);
    TGroup& stack = NewStack({ReconLineBrigade, ReconLineBrigade, ReconLightBattalion});
    TUnit* light = stack.GetUnit(2);
    ASSERT_TRUE(light->IsFamilyMixB());
    Record(*Vol, ReconOstrakov).LocalRatio = c.ratio;
    const int32_t before = Vol->GroupCount();
    ReconForgetLog();
    SetRandSeed(SeedForDraws({{100, c.roll}}));
    EXPECT_TRUE(Engine->ReconAndRaids(*Vol, *Theatre));
    EXPECT_EQ(stack.Count(), expected ? 2 : 3);
    EXPECT_EQ(Vol->GroupCount(), before + (expected ? 1 : 0));
    EXPECT_EQ(light->GetParentGroup() != &stack, expected);
    EXPECT_EQ(ReconLinesWith("created in region"), expected ? 1 : 0);
    if (expected) {
      TGroup* scout = light->GetParentGroup();
      EXPECT_EQ(scout->Count(), 1);
      EXPECT_EQ(scout->StartSubSpace, ReconOstrakov);
      EXPECT_EQ(scout->Posture, stack.Posture);
      EXPECT_NE(scout->GetName(), "_genName");
    }
    ExpectListsRight();
    Hold(stack);
    if (expected) Hold(*light->GetParentGroup());
  }
}

// A leader with a scouting or raiding role leaves on a roll of at most its larger role; both at 0, it never does.
TEST_F(ReconTest, LeaderDetachedOnRollWithinItsRole) {
  struct Case {
    int32_t raider, skirmisher, roll;
    bool detached;
  };
  for (const Case& c : std::vector<Case>{{60, 0, 60, true},
                                         {60, 0, 61, false},
                                         {0, 60, 60, true},
                                         {10, 60, 1, true},
                                         {0, 0, 1, false}}) {
    SCOPED_TRACE(::testing::Message() << c.raider << "/" << c.skirmisher << " roll " << c.roll);
    Vol->SetFactionKind(0);
    TGroup& stack = NewStack({ReconLineBrigade, ReconLineBrigade, ReconLeaderKolbasin});
    TUnit* leaderUnit = nullptr;
    for (int32_t u = 0; u < stack.Count(); ++u)
      if (stack.GetUnit(u)->IsLeaderOnly()) leaderUnit = stack.GetUnit(u);
    ASSERT_NE(leaderUnit, nullptr);
    ASSERT_TRUE(leaderUnit->GetLeader() && leaderUnit->GetLeader()->IsPureLeader());
    TModel& model = LeaderModel(stack);
    model.AIRole_Raider = c.raider;
    model.AIRole_Skirmisher = c.skirmisher;
    // A role above 50 lets the leader go whatever the stack's command needs.
    ReconForgetLog();
    SetRandSeed(SeedForDraws({{100, c.roll}}));
    EXPECT_TRUE(Engine->ReconAndRaids(*Vol, *Theatre));
    EXPECT_EQ(leaderUnit->GetParentGroup() != &stack, c.detached);
    EXPECT_EQ(stack.Count(), c.detached ? 2 : 3);
    EXPECT_EQ(ReconLinesWith(" leader detached in region"), c.detached ? 1 : 0);
    ExpectListsRight();
    model.AIRole_Raider = model.AIRole_Skirmisher = 0;
    Hold(stack);
    if (c.detached) Hold(*leaderUnit->GetParentGroup());
  }
}

// Detaching never empties a stack, and the small stacks it makes are gathered by two: three jaegers end as a
// stack of two and one of one, every list and index right.
TEST_F(ReconTest, DetachKeepsLastUnitAndGatheringStopsAtTwoCombatUnits) {
  Vol->SetFactionKind(0);
  TGroup& stack = NewStack({ReconLightBattalion, ReconLightBattalion, ReconLightBattalion});
  const int32_t stackUID = stack.UID;
  Record(*Vol, ReconOstrakov).LocalRatio = 1.0;
  const int32_t before = Vol->GroupCount();
  ReconForgetLog();
  SetRandSeed(SeedForDraws({{100, 100}, {100, 100}}));
  EXPECT_TRUE(Engine->ReconAndRaids(*Vol, *Theatre));
  EXPECT_EQ(ReconLinesWith("created in region"), 2);
  ASSERT_NE(Vol->GetGroupByUID(stackUID, true), nullptr);
  // Two stacks made, one merged back by gathering.
  EXPECT_EQ(Vol->GroupCount(), before + 1);
  EXPECT_EQ(ReconLinesWith("_RAR_ - GatherForRecon"), 1);
  EXPECT_EQ(ReconLinesWith("will join in same region"), 1);
  std::vector<int32_t> sizes;
  for (int32_t i = before - 1; i < Vol->GroupCount(); ++i) sizes.push_back(Vol->GetGroup(i)->Count());
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int32_t>{1, 2}));
  ExpectListsRight();
}

// A one-unit stack with more than three agendas, or with a lock above 50, is not gathered; one with three, or a lock
// of 50, is. The busy stack is made first, so the free one, last in the list, gathers first.
TEST_F(ReconTest, GatheringLeavesLockedOrBusyStacks) {
  struct Case {
    int32_t lock, agendas;
    bool busyJoins, freeJoins;
  };
  for (const Case& c : std::vector<Case>{
           {50, 1, true, false}, {51, 1, false, false}, {0, 3, true, false}, {0, 4, false, true}}) {
    SCOPED_TRACE(::testing::Message() << "lock " << c.lock << " agendas " << c.agendas);
    Vol->SetFactionKind(0);
    TGroup& busy = NewStack({ReconLightBattalion});
    TGroup& free = NewStack({ReconLightBattalion});
    for (int32_t a = 0; a < c.agendas; ++a) {
      TAIADesc desc;
      ResetAIADesc(desc);
      desc.OwnerGroupUID = busy.UID;
      desc.Kind = agNoGoal;
      desc.Lock = c.lock;
      desc.BaseValue = a + 1;
      desc.TargetRegionUID = a + 1;
      TAIEngine::AgendasOf(busy).AddFromDesc(desc);
    }
    ASSERT_EQ(busy.Agendas->Count(), c.agendas);
    const int32_t busyUID = busy.UID, freeUID = free.UID;
    ReconForgetLog();
    EXPECT_TRUE(Engine->ReconAndRaids(*Vol, *Theatre));
    TGroup* busyNow = Vol->GetGroupByUID(busyUID, true);
    TGroup* freeNow = Vol->GetGroupByUID(freeUID, true);
    EXPECT_EQ(busyNow == nullptr, c.busyJoins);
    EXPECT_EQ(freeNow == nullptr, c.freeJoins);
    ExpectListsRight();
    if (busyNow) Hold(*busyNow);
    if (freeNow) Hold(*freeNow);
  }
}

}  // namespace tolk::testing

namespace tolk::testing {

namespace {
constexpr int32_t ReconLeaderStrelnik = 12;  // another unit of one pure leader, of its own model
}  // namespace

// A one-unit light stack joins a strong stack of its region at once, and a stack takes at most one scout a call.
TEST_F(ReconTest, ScoutJoinsStrongStackOncePerCall) {
  Vol->SetFactionKind(0);
  TGroup& strong = NewStack(std::vector<int32_t>(4, ReconLineBrigade));
  ASSERT_EQ(strong.CountCombatUnits(false), ldrCommandMaximaRank2);
  TGroup& first = NewStack({ReconLightBattalion});
  TGroup& second = NewStack({ReconLightBattalion});
  const int32_t firstUID = first.UID, secondUID = second.UID;
  ReconForgetLog();
  EXPECT_TRUE(Engine->ReconAndRaids(*Vol, *Theatre));
  // The last stack of the list is walked first.
  EXPECT_EQ(Vol->GetGroupByUID(secondUID, true), nullptr);
  ASSERT_NE(Vol->GetGroupByUID(firstUID, true), nullptr);
  EXPECT_EQ(strong.Count(), 5);
  EXPECT_EQ(ReconLinesWith("_RAR_ - ReconHelper"), 1);
  EXPECT_EQ(ReconLinesWith("will join in same region"), 1);
  ExpectListsRight();
}

// One short of the strong size, a stack takes no scout.
TEST_F(ReconTest, StackBelowStrongSizeTakesNoScout) {
  Vol->SetFactionKind(0);
  TGroup& weak = NewStack(std::vector<int32_t>(3, ReconLineBrigade));
  TGroup& scout = NewStack({ReconLightBattalion});
  const int32_t scoutUID = scout.UID;
  ReconForgetLog();
  EXPECT_TRUE(Engine->ReconAndRaids(*Vol, *Theatre));
  EXPECT_NE(Vol->GetGroupByUID(scoutUID, true), nullptr);
  EXPECT_EQ(weak.Count(), 3);
  EXPECT_EQ(ReconLinesWith("ReconHelper"), 0);
  ExpectListsRight();
}

// A lone leader made for the role (100) leads first, though it stands before a leader of a lower role in the list.
TEST_F(ReconTest, FullRoleLeaderLeadsBeforeOthers) {
  Vol->SetFactionKind(0);
  TGroup& light = NewStack({ReconLightBattalion});
  TGroup& full = NewStack({ReconLeaderKolbasin});
  TGroup& partial = NewStack({ReconLeaderStrelnik});
  TModel& fullModel = LeaderModel(full);
  TModel& partialModel = LeaderModel(partial);
  ASSERT_NE(&fullModel, &partialModel);
  fullModel.AIRole_Skirmisher = 100;
  partialModel.AIRole_Skirmisher = 60;
  const int32_t fullUID = full.UID, partialUID = partial.UID;
  ReconForgetLog();
  EXPECT_TRUE(Engine->ReconAndRaids(*Vol, *Theatre));
  EXPECT_EQ(Vol->GetGroupByUID(fullUID, true), nullptr);
  EXPECT_NE(Vol->GetGroupByUID(partialUID, true), nullptr);
  EXPECT_EQ(light.Count(), 2);
  EXPECT_EQ(ReconLinesWith("_RAR_ - LeadForRecon"), 1);
  EXPECT_EQ(ReconLinesWith("will lead in same region"), 1);
  ExpectListsRight();
  fullModel.AIRole_Skirmisher = partialModel.AIRole_Skirmisher = 0;
}

}  // namespace tolk::testing

namespace tolk::testing {

// A stack short of command keeps a leader whose roles are 50 or less, whatever the roll; a role above 50 lets the
// leader go all the same.
TEST_F(ReconTest, StackShortOfCommandKeepsLeaderUnlessRoleAboveHalf) {
  struct Case {
    int32_t raider, skirmisher, roll;
    bool detached;
  };
  for (const Case& c : std::vector<Case>{{50, 0, 1, false}, {0, 50, 1, false}, {51, 0, 51, true}, {0, 60, 60, true}}) {
    SCOPED_TRACE(::testing::Message() << c.raider << "/" << c.skirmisher << " roll " << c.roll);
    Vol->SetFactionKind(0);
    TGroup& stack = NewStack({ReconLineBrigade, ReconLineBrigade, ReconLineBrigade, ReconLineBrigade,
                              ReconLeaderKolbasin});
    TUnit* leaderUnit = nullptr;
    for (int32_t u = 0; u < stack.Count(); ++u)
      if (stack.GetUnit(u)->IsLeaderOnly()) leaderUnit = stack.GetUnit(u);
    ASSERT_NE(leaderUnit, nullptr);
    // The case needs a stack that cannot spare the leader's command.
    ASSERT_LT(stack.GetCommandBalance(), leaderUnit->GetLeader()->GetCommand());
    TModel& model = LeaderModel(stack);
    model.AIRole_Raider = c.raider;
    model.AIRole_Skirmisher = c.skirmisher;
    ReconForgetLog();
    SetRandSeed(SeedForDraws({{100, c.roll}}));
    EXPECT_TRUE(Engine->ReconAndRaids(*Vol, *Theatre));
    EXPECT_EQ(leaderUnit->GetParentGroup() != &stack, c.detached);
    EXPECT_EQ(ReconLinesWith(" leader detached in region"), c.detached ? 1 : 0);
    ExpectListsRight();
    model.AIRole_Raider = model.AIRole_Skirmisher = 0;
    Hold(stack);
    if (c.detached) Hold(*leaderUnit->GetParentGroup());
  }
}

}  // namespace tolk::testing
