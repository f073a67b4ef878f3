// Reconnaissance and raids on the demo world at war: which factions run the phase, leaders and light units
// detached with fixed dice, stacks never emptied, small scouting stacks gathered, and the faction's, region's
// and game's lists right after every stack formed or merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_attack_fixture.h"
#include "core/dates.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "core/rounding.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "settings/settings.h"
#include "map/map_constants.h"
#include "map/region_common.h"
#include "map/region_table.h"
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

  TGroup& NewStack(const std::vector<int32_t>& defs) { return NewStackOf(*Vol, ReconOstrakov, defs); }

  // Every stack of the faction is found through the faction, the game's index and its region's list, and each of
  // its units through the faction's index and its parent.
  void ExpectListsRight() { ExpectFactionListed(*Vol); }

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
namespace tolk::testing {

namespace {
constexpr int32_t ReconKresnograd = 11;
constexpr int32_t ReconGorelitsa = 10;  // between Kresnograd and the Ardenian places beyond
constexpr int32_t ReconVessaval = 17;   // Ardenian, with a level-1 fort and stocks, two steps from Kresnograd
constexpr int32_t ReconMontbrume = 3;   // Ardenian, with a fort, nothing to take and no one there

// The stack's agendas of a kind.
std::vector<const TAIAgenda*> ReconAgendasOfKind(TGroup& stack, int32_t kind) {
  std::vector<const TAIAgenda*> found;
  TAIAgendas& agendas = TAIEngine::AgendasOf(stack);
  for (int32_t i = 0; i < agendas.Count(); ++i)
    if (agendas.Get(i)->Kind == kind) found.push_back(agendas.Get(i));
  return found;
}
}  // namespace

class ReconTargetTest : public ReconTest {
 protected:
  // One light battalion alone in Kresnograd, the only light stack of the theatre free to act.
  TGroup& LightAtKresnograd() {
    Vol->SetFactionKind(0);
    TGroup* stack = Vol->CreateUnitInRegion(ReconKresnograd, ReconLightBattalion, false, false);
    EXPECT_NE(stack, nullptr);
    stack->Update(3);
    return *stack;
  }
};

// A local attack goes to a region whose danger, (enemy fort level x 200 + 300) x its enemy power / 100, the
// stack's power covers, by a way whose regions on the road pass the same test; one more enemy on the target or on
// the road, and no attack is given.
TEST_F(ReconTargetTest, LocalAttackOnlyWhereThePowerCoversTheDanger) {
  struct Case {
    int32_t targetExtra, roadExtra;  // enemy power beyond the largest the stack's power covers
    bool attacks;
  };
  for (const Case& c : std::vector<Case>{{0, -1, true}, {1, -1, false}, {0, 0, true}, {0, 1, false}}) {
    SCOPED_TRACE(::testing::Message() << "target +" << c.targetExtra << " road +" << c.roadExtra);
    // Light battalions added until the stack's power is a multiple of 5, so that the danger can equal it; none
    // is detached, with a local ratio of 0.
    Record(*Vol, ReconKresnograd).LocalRatio = 0.0;
    TGroup& light = LightAtKresnograd();
    while (light.GetPower() % 5 != 0 && light.Count() < 6) {
      TGroup* more = Vol->CreateUnitInRegion(ReconKresnograd, ReconLightBattalion, false, false);
      ASSERT_NE(more, nullptr);
      light.AddGroup(more, true, false);
      light.Update(3);
    }
    const int32_t power = light.GetPower();
    ASSERT_GT(power, 0);
    ASSERT_EQ(power % 5, 0);
    ASSERT_EQ(Game.RegionCmns->GetEnemyFortLevel(Vol->UID, ReconVessaval), 1);
    // With fort level 1 the danger is 5 x the enemy power: at power / 5 it equals the stack's power.
    Record(*Vol, ReconVessaval).AIOppPower = power / 5 + c.targetExtra;
    Record(*Vol, ReconGorelitsa).AIOppPower = c.roadExtra < 0 ? 0 : power / 5 + c.roadExtra;
    Record(*Vol, ReconMontbrume).AIOppPower = 0;
    ReconForgetLog();
    EXPECT_TRUE(Engine->ReconAndRaids(*Vol, *Theatre));
    const std::vector<const TAIAgenda*> attacks = ReconAgendasOfKind(light, agAttack);
    if (c.attacks) {
      ASSERT_EQ(attacks.size(), 1u);
      const TAIAgenda& attack = *attacks.front();
      EXPECT_EQ(attack.TargetRegionUID, ReconVessaval);
      EXPECT_EQ(attack.BaseValue, 500);
      EXPECT_GE(attack.Fitness, 50);
      EXPECT_EQ(attack.Lock, 50);
      EXPECT_EQ(attack.StartTurn, Game.CurrentTurn);
      EXPECT_EQ(attack.EndTurn, Game.CurrentTurn);
      EXPECT_EQ(attack.Posture, 0);
      EXPECT_EQ(attack.Order1, 6);
      EXPECT_EQ(ReconLinesWith("_RAR_ - Attack "), 1);
      EXPECT_EQ(ReconLinesWith("will target region 17 Vessaval Region AI SelfValue"), 1);
      // Busy now, the stack plans no raid as well.
      EXPECT_TRUE(ReconAgendasOfKind(light, agReconRaid).empty());
    } else {
      EXPECT_TRUE(attacks.empty());
      EXPECT_EQ(ReconLinesWith("_RAR_ - Attack "), 0);
    }
    Hold(light);
  }
}

// A raid or reconnaissance goes to the region before the target on the stack's way when the way holds three
// regions or more, and is taken only by a stack in condition 65 % or better.
TEST_F(ReconTargetTest, ReconStagesBeforeTheTargetAndNeedsCondition) {
  // The stack's condition is the lower of its strength and, under the cohesion rule, its cohesion: a battalion at
  // full strength stands at the edge with a cohesion of 65 %, one below with 64 %, and at 64 % without the rule it
  // counts at full condition.
  struct Case {
    int32_t cohesion;
    bool cohesionRule;
    int32_t condition;
  };
  const bool savedRule = rulCohesion;
  for (const Case& c : std::vector<Case>{{100, true, 100}, {65, true, 65}, {64, true, 64}, {64, false, 100}}) {
    SCOPED_TRACE(::testing::Message() << "cohesion " << c.cohesion << " rule " << c.cohesionRule);
    rulCohesion = c.cohesionRule;
    TGroup& light = LightAtKresnograd();
    TUnit& unit = *light.GetUnit(0);
    for (int32_t i = 0; i < unit.Count(); ++i) unit.GetSubUnit(i)->SetCohesionPct(c.cohesion);
    light.Update(3);
    const int32_t health = std::min(light.GetAvgStrengthPct(false), light.GetAvgCohesionPct());
    ASSERT_EQ(health, c.condition);
    // No local attack: every Ardenian place near is held too strongly for it.
    for (const int32_t r : {ReconVessaval, ReconMontbrume, ReconGorelitsa}) Record(*Vol, r).AIOppPower = 1000;
    for (int32_t r = 1; r <= 41; ++r)
      if (TRegion* record = Vol->Regions->Fetch(r, false); record && r != ReconGorelitsa) record->AIOppPower = 0;
    ReconForgetLog();
    SetRandSeed(SeedForDraws({}));
    EXPECT_TRUE(Engine->ReconAndRaids(*Vol, *Theatre));
    EXPECT_TRUE(ReconAgendasOfKind(light, agAttack).empty());
    const std::vector<const TAIAgenda*> raids = ReconAgendasOfKind(light, agReconRaid);
    if (health < 65) {
      EXPECT_TRUE(raids.empty());
      EXPECT_EQ(ReconLinesWith("_RAR_ - Planify"), 0);
      Hold(light);
      continue;
    }
    ASSERT_EQ(raids.size(), 1u);
    const TAIAgenda& raid = *raids.front();
    EXPECT_EQ(raid.BaseValue, 500);
    EXPECT_EQ(raid.Fitness, 100);
    EXPECT_EQ(raid.Lock, 50);
    EXPECT_EQ(raid.Posture, 1);  // reconnaissance: not a raider stack
    EXPECT_EQ(raid.StartTurn, Game.CurrentTurn);
    // The target named on the log line, and the staging region the agenda holds, lie on the stack's way.
    std::string line;
    for (const auto& buffer : LogBuffers)
      for (const std::string& l : buffer)
        if (l.find("_RAR_ - Planify Recon") != std::string::npos) line = l;
    ASSERT_FALSE(line.empty());
    const size_t at = line.find("recon target being ");
    ASSERT_NE(at, std::string::npos) << line;
    const int32_t target = std::stoi(line.substr(at + 19));
    EXPECT_NE(line.find("will target region " + std::to_string(raid.TargetRegionUID) + " "), std::string::npos)
        << line;
    EXPECT_NE(target, ReconKresnograd);
    EXPECT_TRUE(Game.RegionCmns->HasEnemyStruc(Vol->UID, target, false));
    EXPECT_LE(Engine->GetPathCost(light, Record(*Vol, target), true, true, false), DaysPerTurn);
    const TIntList& path = light.GetPath();
    ASSERT_GE(path.Count(), 2);
    EXPECT_EQ(raid.TargetRegionUID, path.Count() >= 3 ? path.Get(path.Count() - 2) : target) << path.WriteToStr();
    Hold(light);
  }
  rulCohesion = savedRule;
}

// Next to its target, a reconnaissance stages in the target itself: with every region but the stack's own held
// strongly, only the Ardenian places beside Gorelitsa pass the road test.
TEST_F(ReconTargetTest, ReconBesideItsTargetStagesInIt) {
  ASSERT_TRUE(Theatre->InAIRegions(ReconGorelitsa));
  Vol->SetFactionKind(0);
  TGroup* light = Vol->CreateUnitInRegion(ReconGorelitsa, ReconLightBattalion, false, false);
  ASSERT_NE(light, nullptr);
  light->Update(3);
  for (int32_t r = 1; r <= 41; ++r)
    if (TRegion* record = Vol->Regions->Fetch(r, false)) record->AIOppPower = r == ReconGorelitsa ? 0 : 1000;
  ReconForgetLog();
  EXPECT_TRUE(Engine->ReconAndRaids(*Vol, *Theatre));
  EXPECT_TRUE(ReconAgendasOfKind(*light, agAttack).empty());
  const std::vector<const TAIAgenda*> raids = ReconAgendasOfKind(*light, agReconRaid);
  ASSERT_EQ(raids.size(), 1u);
  const int32_t staging = raids.front()->TargetRegionUID;
  EXPECT_TRUE(staging == ReconVessaval || staging == ReconMontbrume) << staging;
  EXPECT_EQ(ReconLinesWith("recon target being " + std::to_string(staging) + " "), 1);
}

// A raider may plan a raid up to twice the days of a turn away, where reconnaissance stays within one turn, and
// skips the road test; with turns of 20 days nothing Ardenian or Mariscan lies within a turn of Ostrakov. The
// battalion's elements are made raiders for the case.
TEST_F(ReconTargetTest, ARaiderReachesTwiceAsFarAsAScout) {
  const int32_t savedDays = DaysPerTurn;
  DaysPerTurn = 20;
  for (const bool raider : {false, true}) {
    SCOPED_TRACE(raider ? "raider" : "scout");
    Vol->SetFactionKind(0);
    TGroup* light = Vol->CreateUnitInRegion(ReconOstrakov, ReconLightBattalion, false, false);
    ASSERT_NE(light, nullptr);
    std::vector<std::pair<TModel*, int32_t>> families;
    if (raider)
      for (int32_t i = 0; i < light->GetUnit(0)->Count(); ++i) {
        TModel* model = const_cast<TModel*>(light->GetUnit(0)->GetSubUnit(i)->GetModel());
        families.emplace_back(model, model->Family);
        model->Family = 34;
      }
    light->Update(3);
    ASSERT_EQ(light->IsRaiderStack(), raider);
    // Every road out of Ostrakov is held strongly: a raider goes all the same, skipping the road test.
    for (int32_t r = 1; r <= 41; ++r)
      if (TRegion* record = Vol->Regions->Fetch(r, false)) record->AIOppPower = r == ReconOstrakov ? 0 : 1000;
    ReconForgetLog();
    EXPECT_TRUE(Engine->ReconAndRaids(*Vol, *Theatre));
    for (auto& [model, family] : families) model->Family = family;
    EXPECT_TRUE(ReconAgendasOfKind(*light, agAttack).empty());
    const std::vector<const TAIAgenda*> raids = ReconAgendasOfKind(*light, agReconRaid);
    if (!raider) {
      EXPECT_TRUE(raids.empty());
      EXPECT_EQ(ReconLinesWith("_RAR_ - Planify"), 0);
      Hold(*light);
      continue;
    }
    ASSERT_EQ(raids.size(), 1u);
    EXPECT_EQ(raids.front()->Posture, 2);
    EXPECT_EQ(ReconLinesWith("_RAR_ - Planify Raid"), 1);
    EXPECT_EQ(ReconLinesWith("raid target being"), 1);
    Hold(*light);
  }
  DaysPerTurn = savedDays;
}

// A stack that already has an agenda, or a lock of 50, is left to it: no attack, no raid.
TEST_F(ReconTargetTest, BusyOrLockedStacksTakeNoAttackOrRaid) {
  for (const int32_t lock : {0, 49, 50}) {
    SCOPED_TRACE(::testing::Message() << "lock " << lock);
    TGroup& light = LightAtKresnograd();
    Record(*Vol, ReconVessaval).AIOppPower = 0;
    Record(*Vol, ReconGorelitsa).AIOppPower = 0;
    TAIADesc desc;
    ResetAIADesc(desc);
    desc.OwnerGroupUID = light.UID;
    desc.Kind = agKeepPosition;
    desc.Lock = lock;
    TAIEngine::AgendasOf(light).AddFromDesc(desc);
    ReconForgetLog();
    EXPECT_TRUE(Engine->ReconAndRaids(*Vol, *Theatre));
    EXPECT_EQ(TAIEngine::AgendasOf(light).Count(), 1);
    EXPECT_EQ(ReconLinesWith("_RAR_ - Attack "), 0);
    EXPECT_EQ(ReconLinesWith("_RAR_ - Planify"), 0);
    Hold(light);
  }
}

}  // namespace tolk::testing
