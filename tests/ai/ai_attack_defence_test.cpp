// The main attack-defence step on the demo world at war: the fitness of a stack for an operation, the candidates'
// lock penalty, the regions drawn and skipped, the agendas proposed and the services the phases share.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_attack_fixture.h"
#include "core/log.h"
#include "core/random.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {

namespace {

constexpr int32_t VolRaidingCorps = 1001165;  // power 18, in Ardenia's Port-Aldric (15)
constexpr int32_t ArdPioneers = 1001135;      // power 4, one combat and one support unit, in Lisseau (9)
constexpr int32_t EasternTheatre = 12;

// Puts the discard thresholds back as the test found them.
class DiscardScope {
 public:
  DiscardScope() : defence_(aiGGF_FitDiscardDef), attack_(aiGGF_FitDiscardAtk) {}
  ~DiscardScope() {
    aiGGF_FitDiscardDef = defence_;
    aiGGF_FitDiscardAtk = attack_;
  }

 private:
  int32_t defence_, attack_;
};

void ClearLogBuffers() {
  for (auto& buffer : LogBuffers) buffer.clear();
}

}  // namespace

class AttackDefenceTest : public AIAttackTest {
 protected:
  TGroup& Stack(TFaction& faction, int32_t uid) { return *faction.GetGroupByUID(uid, false); }
};

// The oversize rule, the squaring of an outnumbered attacker, the small-stack cap and the discard thresholds, at
// the edge and one beyond.
TEST_F(AttackDefenceTest, AStacksDescriptionGivesItsPlaceAndCounts) {
  // A stack of one combat and one support unit, and the largest stack of the demo game.
  const std::pair<TFaction*, int32_t> stacks[] = {{Ard, ArdPioneers}, {Vol, VolFieldArmy}, {Vol, VolRaidingCorps}};
  for (const auto& [faction, uid] : stacks) {
    const TGroup* stack = faction->GetGroupByUID(uid, false);
    ASSERT_NE(stack, nullptr) << uid;
    const std::string expected =
        std::to_string(stack->UID) + " " + stack->GetName() + ", " + std::to_string(stack->StartSubSpace) + " " +
        stack->GetStartRegionName() + ", Pow:" + std::to_string(stack->GetPower()) + ", Count: " +
        std::to_string(stack->Count()) + "(l " + std::to_string(stack->CountLeaderUnits(-1, false)) + "/L " +
        std::to_string(stack->CountCombatUnits(false)) + "/S " + std::to_string(stack->CountSupportUnits(false)) + ")";
    EXPECT_EQ(TAIEngine::DescribeForAI(*stack), expected);
  }
  const TGroup* pioneers = Ard->GetGroupByUID(ArdPioneers, false);
  ASSERT_NE(pioneers, nullptr);
  EXPECT_NE(TAIEngine::DescribeForAI(*pioneers).find(", Pow:4, Count: 2(l 0/L 1/S 1)"), std::string::npos)
      << TAIEngine::DescribeForAI(*pioneers);
}

TEST_F(AttackDefenceTest, FitnessFollowsPowerNeedCapsAndThresholds) {
  // Port-Aldric without victory points is worth nothing to Volskia's strategy, so no valued-target cap applies.
  Game.RegionCmns->Get(15)->VP = 0;
  ASSERT_EQ(Game.RegionCmns->GetRegionAIValue(Vol, 15, false), 0);
  struct Case {
    const char* name;
    bool volskian;
    int32_t stack, region, extraPower, need, defenceDiscard, attackDiscard, fitness;
  };
  const std::vector<Case> cases = {
      // Need 100 against power 400 elsewhere: 35, kept for a defence at 30 and at 35, dropped at 36.
      {"defence oversize", true, VolFieldArmy, 11, 372, 100, 30, 50, 35},
      {"defence oversize at the threshold", true, VolFieldArmy, 11, 372, 100, 35, 50, 35},
      {"defence oversize one beyond", true, VolFieldArmy, 11, 372, 100, 36, 50, 0},
      // The same numbers for an attack are dropped at 50, kept when the threshold is 35.
      {"attack oversize", true, VolRaidingCorps, 15, 382, 100, 30, 50, 0},
      {"attack oversize kept", true, VolRaidingCorps, 15, 382, 100, 30, 35, 35},
      // Power 40 against an effective need of 100 (fire 103): 40, squared to 16.
      {"outnumbered attacker squared", true, VolRaidingCorps, 15, 22, 103, 30, 16, 16},
      {"outnumbered attacker below", true, VolRaidingCorps, 15, 22, 103, 30, 17, 0},
      {"outnumbered attacker at 50", true, VolRaidingCorps, 15, 22, 103, 30, 50, 0},
      // A small stack defending where it stands would pass 80; it is capped at 65.
      {"small stack capped", false, ArdPioneers, 9, 0, 2, 30, 50, 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiscardScope discard;
    aiGGF_FitDiscardDef = c.defenceDiscard;
    aiGGF_FitDiscardAtk = c.attackDiscard;
    TFaction& faction = c.volskian ? *Vol : *Ard;
    TArea& theatre = AddTheatre(faction, c.volskian ? EasternTheatre : 11);
    TRegion& region = Record(faction, c.region);
    region.AINeed = c.need;
    const bool own = Game.RegionCmns->GetOwner(c.region) == &faction;
    const int32_t type = own ? TAIEngine::OperationDefence : TAIEngine::OperationAttack;
    EXPECT_EQ(Engine->GetOperationFitness(faction, theatre, region, type, Stack(faction, c.stack), c.extraPower),
              c.fitness);
  }
}

// A region without need at peace gives no stack any fitness, and a negative need is brought back to 0.
TEST_F(AttackDefenceTest, NoNeedAtPeaceGivesNoFitnessAndANegativeNeedIsCleared) {
  TArea& theatre = AddTheatre(*Vol, EasternTheatre);
  TRegion& region = Record(*Vol, 11);
  region.AINeed = -40;
  EXPECT_EQ(Engine->GetOperationFitness(*Vol, theatre, region, TAIEngine::OperationDefence,
                                        Stack(*Vol, VolFieldArmy), 0),
            0);
  EXPECT_EQ(region.AINeed, 0);
}

// Agendas locked at 100 or more beyond the first two cost the candidate 5 points each.
TEST_F(AttackDefenceTest, CommittedAgendasCostACandidateFivePointsEachBeyondTwo) {
  TArea& theatre = AddTheatre(*Vol, EasternTheatre);
  TRegion& target = Record(*Vol, 11);
  TRegion& scan = Record(*Vol, 12);
  target.AINeed = 28;
  TGroup& army = Stack(*Vol, VolFieldArmy);
  auto fitnessWith = [&](int32_t agendas, int32_t lock) {
    TAIEngine::AgendasOf(army).Clear();
    for (int32_t i = 0; i < agendas; ++i) Engine->AddRegionAgenda(army, 13, agDefend, 10, lock, 50);
    TDoubleList candidates;
    int32_t best = 0;
    Engine->BestCandidateInRegion(*Vol, theatre, scan, target, TAIEngine::OperationDefence, 0, best, candidates);
    EXPECT_EQ(candidates.IndexOfKey(army.UID) >= 0, true);
    return candidates.GetValue(army.UID);
  };
  const int32_t base = fitnessWith(0, 100);
  ASSERT_GT(base, 10);
  EXPECT_EQ(fitnessWith(2, 100), base);
  EXPECT_EQ(fitnessWith(3, 100), base - 5);
  EXPECT_EQ(fitnessWith(4, 100), base - 10);
  EXPECT_EQ(fitnessWith(4, 99), base);
}

// A garrison locked at 1000 and a stack without units never become candidates; the empty one is deleted.
TEST_F(AttackDefenceTest, GarrisonsAreNotCandidatesAndEmptyStacksAreDeleted) {
  TArea& theatre = AddTheatre(*Vol, EasternTheatre);
  TRegion& target = Record(*Vol, 11);
  TRegion& scan = Record(*Vol, 12);
  target.AINeed = 28;
  TGroup& army = Stack(*Vol, VolFieldArmy);
  Engine->AddRegionAgenda(army, 12, agGarrison, 100, 1000, 100);
  TGroup* empty = Vol->CreateGroup(&scan, -2, 1, false, 0, 0, "Empty");
  ASSERT_NE(empty, nullptr);
  const int32_t emptyUID = empty->UID;
  TDoubleList candidates;
  int32_t best = -1;
  EXPECT_EQ(Engine->BestCandidateInRegion(*Vol, theatre, scan, target, TAIEngine::OperationDefence, 0, best,
                                          candidates),
            nullptr);
  EXPECT_EQ(best, 0);
  EXPECT_EQ(candidates.Count(), 0);
  EXPECT_EQ(Vol->GetGroupByUID(emptyUID, true), nullptr);
}

// An own region gets a defence proposal from the stack next door, its value held at 500.
TEST_F(AttackDefenceTest, AnOwnRegionReceivesADefenceAgendaFromTheFittestStack) {
  TArea& theatre = AddTheatre(*Vol, EasternTheatre);
  TRegion& target = Record(*Vol, 11);
  target.AINeed = 28;
  target.AISelfVal = 700;
  TGroup* chosen = Engine->CheckRegionForOperation(*Vol, theatre, target);
  ASSERT_NE(chosen, nullptr);
  ASSERT_NE(chosen->Agendas, nullptr);
  const TAIAgenda* agenda = chosen->Agendas->Get(chosen->Agendas->Count() - 1);
  EXPECT_EQ(agenda->Kind, agDefend);
  EXPECT_EQ(agenda->TargetRegionUID, 11);
  EXPECT_EQ(agenda->BaseValue, 500);
  EXPECT_GE(agenda->Fitness, aiGGF_FitDiscardDef);
  EXPECT_EQ(CountLogLinesWith({"CheckRegionForOperation", std::to_string(chosen->UID)}), 1);
  EXPECT_EQ(Engine->OperationCall, nullptr);
}

// An enemy region gets an attack proposal; the stack standing there is found at home.
TEST_F(AttackDefenceTest, AnEnemyRegionReceivesAnAttackAgenda) {
  TArea& theatre = AddTheatre(*Vol, EasternTheatre);
  theatre.Add(15);
  TRegion& target = Record(*Vol, 15);
  target.AINeed = 18;
  target.AISelfVal = 120;
  TGroup* chosen = Engine->CheckRegionForOperation(*Vol, theatre, target);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->UID, VolRaidingCorps);
  const TAIAgenda* agenda = chosen->Agendas->Get(chosen->Agendas->Count() - 1);
  EXPECT_EQ(agenda->Kind, agAttack);
  EXPECT_EQ(agenda->TargetRegionUID, 15);
  EXPECT_EQ(agenda->BaseValue, 120);
  EXPECT_GE(agenda->Fitness, aiGGF_FitDiscardAtk);
}

// The distance fitness of the agenda constructors: 10 points per distance unit, never below 10.
TEST_F(AttackDefenceTest, RegionAgendaFitnessFallsWithDistance) {
  TGroup& corps = Stack(*Vol, VolRaidingCorps);
  struct Case {
    int32_t region, distance, fitness;
  };
  for (const Case& c : std::vector<Case>{{0, 3, 70}, {4, 8, 20}, {19, 9, 10}, {20, 11, 10}}) {
    SCOPED_TRACE(c.region);
    ASSERT_EQ(RegionDefs->GetDistance(15, c.region, true), c.distance);
    TAIEngine::AgendasOf(corps).Clear();
    Engine->AddRegionAgenda(corps, c.region, agAttack, 40, 100, -1);
    EXPECT_EQ(corps.Agendas->Get(0)->Fitness, c.fitness);
    EXPECT_EQ(corps.Agendas->Get(0)->TargetRegionUID, c.region);
    EXPECT_EQ(corps.Agendas->Get(0)->StartTurn, Game.CurrentTurn);
  }
  TAIEngine::AgendasOf(corps).Clear();
  Engine->AddRegionAgenda(corps, 20, agAttack, 40, 100, 55);
  EXPECT_EQ(corps.Agendas->Get(0)->Fitness, 55);
}

// Committed force: idle stacks count for kind 0, agendas count where they point, and no place means nothing.
TEST_F(AttackDefenceTest, CommittedForceCountsIdleStacksAndAgendasWherAsked) {
  TGroup& army = Stack(*Vol, VolFieldArmy);
  EXPECT_EQ(Engine->GetCommittedForce(*Vol, 12, {agNoGoal}, 0, -1, true, false), army.GetPower());
  EXPECT_EQ(Engine->GetCommittedForce(*Vol, 12, {agNoGoal}, 0, -1, false, false), 0);
  Engine->AddRegionAgenda(army, 11, agDefend, 10, 100, 50);
  EXPECT_EQ(Engine->GetCommittedForce(*Vol, 12, {agNoGoal}, 0, -1, true, false), 0);
  EXPECT_EQ(Engine->GetCommittedForce(*Vol, 11, {agDefend}, 0, -1, false, true), army.GetPower());
  EXPECT_EQ(Engine->GetCommittedForce(*Vol, 11, {agDefend}, 0, NavalKind, false, true), 0);
}

// The idle stacks of a theatre and their lines.
TEST_F(AttackDefenceTest, IdleStacksAreTheUnlockedStacksOfTheKindInTheTheatre) {
  TArea& theatre = AddTheatre(*Vol, EasternTheatre);
  std::vector<std::string> lines;
  TAIEngine::ListIdleStacks(*Vol, theatre, lines, LandKind);
  EXPECT_EQ(TAIEngine::CountIdleStacks(*Vol, theatre, LandKind), static_cast<int32_t>(lines.size()));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "1001051 VOL Field Army (Pow.28)");
  EXPECT_EQ(TAIEngine::CountIdleStacks(*Vol, theatre, NavalKind), 0);
}

class AttackDefenceDrawTest : public AttackDefenceTest {
 protected:
  // Volskia's eastern theatre where only the region given can be drawn.
  TArea& TheatreDrawing(int32_t regionUID, int32_t pick, bool core) {
    TArea& theatre = AddTheatre(*Vol, EasternTheatre);
    for (int32_t i = 0; i < theatre.Count(); ++i) Record(*Vol, theatre.Get(i)).PickValue = 0;
    Record(*Vol, regionUID).PickValue = pick;
    if (!core) theatre.AIRegions.RemoveValue(regionUID);
    return theatre;
  }
};

// The secondary-region skip: pick 40, threat 300, ratio 1.50: garrison 200 skips, 199 examines.
TEST_F(AttackDefenceDrawTest, AWellGarrisonedRegionIsSkippedAndOneShortIsExamined) {
  struct Case {
    int32_t pick, need, garrison;
    const char* skipLine;
  };
  for (const Case& c : std::vector<Case>{{40, 10, 200, "Secondary Region"},
                                         {40, 10, 199, nullptr},
                                         {50, 0, 0, "Primary Region"},
                                         {50, 1, 1000, "Secondary Region"},
                                         {49, 0, 199, nullptr}}) {
    SCOPED_TRACE(std::to_string(c.pick) + " " + std::to_string(c.garrison));
    Vol->AIAreas.clear();
    Engine->TheaterOrder.Clear();
    ClearLogBuffers();
    TArea& theatre = TheatreDrawing(11, c.pick, true);
    theatre.LandRatio = 1.5;
    TRegion& region = Record(*Vol, 11);
    region.AIThreat = 300;
    region.AINeed = c.need;
    region.AssignedPower = c.garrison;
    EXPECT_TRUE(Engine->MainAttackDefence(*Vol));
    EXPECT_EQ(CountLogLines("Primary Region"), c.skipLine && std::string(c.skipLine) == "Primary Region" ? 1 : 0);
    EXPECT_EQ(CountLogLines("Secondary Region"), c.skipLine && std::string(c.skipLine) == "Secondary Region" ? 1 : 0);
    const int examined = CountLogLines("no group candidate found") + CountLogLinesWith({"CheckRegionForOperation", "Kresnograd"});
    EXPECT_EQ(examined, c.skipLine ? 0 : 1);
    EXPECT_EQ(CountLogLines("Start of Main Attack-Defense"), 1);
    EXPECT_EQ(CountLogLines("Ended Main Attack-Defense"), 1);
  }
}

// Outside the core a region has 35 % of its pick as tickets: 2 gives none and is never drawn, 3 gives one.
TEST_F(AttackDefenceDrawTest, OutsideTheCoreAPickOfTwoGivesNoTicket) {
  for (const auto& [pick, drawn] : std::vector<std::pair<int32_t, int>>{{2, 0}, {3, 1}}) {
    SCOPED_TRACE(pick);
    Vol->AIAreas.clear();
    Engine->TheaterOrder.Clear();
    ClearLogBuffers();
    TheatreDrawing(11, pick, false);
    Engine->MainAttackDefence(*Vol);
    EXPECT_EQ(CountLogLinesWith({"Region", "11", "Kresnograd"}), drawn);
  }
}

// A theatre without an idle land stack still examines one drawn region, and only one.
TEST_F(AttackDefenceDrawTest, ATheatreWithoutIdleStacksExaminesOneRegion) {
  TArea& theatre = AddTheatre(*Vol, 13);
  ASSERT_EQ(TAIEngine::CountIdleStacks(*Vol, theatre, LandKind), 0);
  for (int32_t i = 0; i < theatre.Count(); ++i) Record(*Vol, theatre.Get(i)).PickValue = 100;
  SetRandSeed(7);
  Engine->MainAttackDefence(*Vol);
  EXPECT_EQ(CountLogLines("no group candidate found"), 1);
}

}  // namespace tolk::testing
