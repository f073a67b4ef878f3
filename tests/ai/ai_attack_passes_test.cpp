// The later passes of an operation search on the demo world at war: two stacks unfit alone sent together, the
// auxiliary stack that joins a main stack below the accept-at-once fitness, and the merge agenda's distance fitness.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_attack_fixture.h"
#include "core/log.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "core/dates.h"
#include "game/game_sim.h"
#include "hosting/weather.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {

namespace {

constexpr int32_t PassesVolGarrison = 1001067;   // power 14, in Kresnograd (11)
constexpr int32_t PassesVolAirship = 1001213;    // power 2, in region 4, next to Kresnograd
constexpr int32_t PassesVolCorps = 1001165;      // power 18, in Port-Aldric (15)
constexpr int32_t PassesEasternTheatre = 12;
constexpr int32_t PassesVolMountainCorps = 1001201;  // power 18, before Montbrume (3)
constexpr int32_t PassesWesternTheatre = 11;

// A weather code that gives the region the harshness asked for; -1 when none does.
int32_t WeatherCodeFor(TWeather& weather, int32_t regionUID, int32_t harshness) {
  for (int32_t code = 0; code < 64; ++code) {
    weather.SetWeather(regionUID, code);
    if (weather.GetRegionHarshness(regionUID) == harshness) return code;
  }
  return -1;
}

// Puts the discard thresholds back as the test found them.
class PassesDiscardScope {
 public:
  PassesDiscardScope() : defence_(aiGGF_FitDiscardDef), attack_(aiGGF_FitDiscardAtk) {}
  ~PassesDiscardScope() {
    aiGGF_FitDiscardDef = defence_;
    aiGGF_FitDiscardAtk = attack_;
  }

 private:
  int32_t defence_, attack_;
};

}  // namespace

class AttackPassesTest : public AIAttackTest {
 protected:
  TGroup& Stack(int32_t uid) { return *Vol->GetGroupByUID(uid, false); }

  // Each case of a table starts from empty logs, a new engine and no theatres of Volskaya.
  void StartCase() {
    for (auto& buffer : LogBuffers) buffer.clear();
    Engine = std::make_unique<TAIEngine>(nullptr);
    Engine->GameSim = &Game;
    Vol->AIAreas.clear();
    Engine->TheaterOrder.Clear();
  }

  // The airship next to Kresnograd held by a garrison agenda at 1000, so that only the field army and the
  // garrison compete for Kresnograd.
  void HoldAirship() { Engine->AddRegionAgenda(Stack(PassesVolAirship), 4, agGarrison, 0, 1000, 100); }

  static const TAIAgenda* LastAgenda(const TGroup& stack) {
    if (!stack.Agendas || stack.Agendas->Count() == 0) return nullptr;
    return stack.Agendas->Get(stack.Agendas->Count() - 1);
  }
};

// Two stacks that are unfit alone are tried together: the garrison, given two of the field army's units (power
// 31), and the rest of the field army (power 8) reach 84 together against a need of 50, so the pair is sent when
// 120 % of the threshold is at most 84 (threshold 70) and not beyond (71).
TEST_F(AttackPassesTest, TwoStacksUnfitAloneAreSentTogetherUpToTheirPairFitness) {
  struct Case {
    int32_t threshold;
    bool paired;
  };
  for (const Case& c : std::vector<Case>{{68, true}, {70, true}, {71, false}}) {
    SCOPED_TRACE(c.threshold);
    StartCase();
    PassesDiscardScope discard;
    TGroup& army = Stack(VolFieldArmy);
    TGroup& garrison = Stack(PassesVolGarrison);
    if (garrison.Count() == 2) {
      for (int k = 0; k < 2; ++k) garrison.BorrowUnit(army.GetUnit(0), false, false);
      army.CalcPower();
      garrison.CalcPower();
    }
    ASSERT_EQ(army.GetPower(), 8);
    ASSERT_EQ(garrison.GetPower(), 31);
    TAIEngine::AgendasOf(army).Clear();
    TAIEngine::AgendasOf(garrison).Clear();
    TAIEngine::AgendasOf(Stack(PassesVolAirship)).Clear();
    HoldAirship();
    TArea& theatre = AddTheatre(*Vol, PassesEasternTheatre);
    TRegion& target = Record(*Vol, Kresnograd);
    target.AINeed = 50;
    aiGGF_FitDiscardDef = c.threshold;
    TGroup* chosen = Engine->CheckRegionForOperation(*Vol, theatre, target);
    if (!c.paired) {
      EXPECT_EQ(chosen, nullptr);
      EXPECT_EQ(LastAgenda(garrison), nullptr);
      EXPECT_EQ(LastAgenda(army), nullptr);
      continue;
    }
    // Both unfit alone, the higher UID leads: the garrison defends, the field army joins it.
    ASSERT_EQ(chosen, &garrison);
    const TAIAgenda* main = LastAgenda(garrison);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Kind, agDefend);
    EXPECT_EQ(main->TargetRegionUID, Kresnograd);
    EXPECT_EQ(main->Fitness, 84);
    const TAIAgenda* joining = LastAgenda(army);
    ASSERT_NE(joining, nullptr);
    EXPECT_EQ(joining->Kind, agMergeSlave);
    EXPECT_EQ(joining->Fitness, 84);
    EXPECT_EQ(joining->TargetRegionUID, garrison.StartSubSpace);
    EXPECT_EQ(CountLogLinesWith({"Mobilizing auxiliary group", std::to_string(army.UID)}), 1);
  }
}

// The pair is not formed when the second stack is larger than 66 % of the first: the field army (28) cannot join
// the garrison (14), though together they would be fit.
TEST_F(AttackPassesTest, ALargerSecondStackIsNoAuxiliaryOfThePair) {
  PassesDiscardScope discard;
  HoldAirship();
  TArea& theatre = AddTheatre(*Vol, PassesEasternTheatre);
  TRegion& target = Record(*Vol, Kresnograd);
  target.AINeed = 50;
  aiGGF_FitDiscardDef = 70;
  TGroup& garrison = Stack(PassesVolGarrison);
  ASSERT_GE(Engine->GetOperationFitness(*Vol, theatre, target, TAIEngine::OperationDefence, garrison,
                                        Stack(VolFieldArmy).GetPower()),
            84);
  EXPECT_EQ(Engine->CheckRegionForOperation(*Vol, theatre, target), nullptr);
  EXPECT_EQ(LastAgenda(garrison), nullptr);
  EXPECT_EQ(LastAgenda(Stack(VolFieldArmy)), nullptr);
}

// A main stack below 80 takes an auxiliary: the field army (45 for Kresnograd at need 50) takes the garrison
// standing there. The auxiliary must be uncommitted (lock below 50), must not guard reserve artillery where no
// enemy structure stands, and the two together must reach 120 % of the threshold.
TEST_F(AttackPassesTest, AMainStackBelowEightyTakesAnUncommittedAuxiliary) {
  struct Case {
    const char* name;
    int32_t threshold, garrisonLock, garrisonKind;
    bool joins;
  };
  const std::vector<Case> cases = {
      {"plain", 30, 0, agNoGoal, true},
      {"lock below commitment", 30, 49, agDefend, true},
      {"committed", 30, 50, agDefend, false},
      {"reserve artillery without enemy structure", 30, 10, agReserveArty, false},
      // The garrison is below the threshold alone (30 < 37) and adds 0: 45 reaches 37 x 120 % = 44.4 ...
      {"pair threshold at the edge", 37, 0, agNoGoal, true},
      // ... but not 38 x 120 % = 45.6.
      {"pair threshold one beyond", 38, 0, agNoGoal, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase();
    PassesDiscardScope discard;
    TGroup& army = Stack(VolFieldArmy);
    TGroup& garrison = Stack(PassesVolGarrison);
    TAIEngine::AgendasOf(army).Clear();
    TAIEngine::AgendasOf(garrison).Clear();
    TAIEngine::AgendasOf(Stack(PassesVolAirship)).Clear();
    HoldAirship();
    if (c.garrisonKind != agNoGoal) Engine->AddRegionAgenda(garrison, 13, c.garrisonKind, 10, c.garrisonLock, 50);
    const int32_t before = garrison.Agendas ? garrison.Agendas->Count() : 0;
    TArea& theatre = AddTheatre(*Vol, PassesEasternTheatre);
    TRegion& target = Record(*Vol, Kresnograd);
    target.AINeed = 50;
    target.AISelfVal = 90;
    aiGGF_FitDiscardDef = c.threshold;
    TGroup* chosen = Engine->CheckRegionForOperation(*Vol, theatre, target);
    ASSERT_EQ(chosen, &army);
    ASSERT_NE(LastAgenda(army), nullptr);
    EXPECT_EQ(LastAgenda(army)->Fitness, 45);
    if (!c.joins) {
      EXPECT_EQ(garrison.Agendas ? garrison.Agendas->Count() : 0, before);
      EXPECT_EQ(CountLogLines("Mobilizing auxiliary group"), 0);
      continue;
    }
    ASSERT_EQ(garrison.Agendas->Count(), before + 1);
    const TAIAgenda* joining = LastAgenda(garrison);
    EXPECT_EQ(joining->Kind, agMergeSlave);
    EXPECT_EQ(joining->TargetRegionUID, army.StartSubSpace);
    EXPECT_EQ(joining->Lock, 200);
    EXPECT_EQ(joining->Fitness, 45);
    EXPECT_EQ(joining->BaseValue, 90);
    EXPECT_EQ(joining->TargetFactionUID, army.FactionUID);
    EXPECT_EQ(joining->MasterGroupUID, garrison.UID);
    EXPECT_EQ(joining->StartTurn, Game.CurrentTurn);
    EXPECT_EQ(joining->EndTurn, Game.CurrentTurn);
    EXPECT_NE(army.GetUnitByUID(joining->TargetUnitUID, true), nullptr);
    EXPECT_EQ(CountLogLinesWith({"Mobilizing auxiliary group", std::to_string(garrison.UID)}), 1);
  }
}

// A merge agenda without a given fitness loses 10 points per distance unit between the two stacks, never below 10.
TEST_F(AttackPassesTest, MergeAgendaFitnessFallsWithTheDistanceBetweenTheStacks) {
  TGroup& corps = Stack(PassesVolCorps);
  TGroup& army = Stack(VolFieldArmy);
  struct Case {
    int32_t region, distance, fitness;
  };
  for (const Case& c : std::vector<Case>{{0, 3, 70}, {4, 8, 20}, {19, 9, 10}, {20, 11, 10}}) {
    SCOPED_TRACE(c.region);
    ASSERT_EQ(RegionDefs->GetDistance(15, c.region, true), c.distance);
    army.StartSubSpace = c.region;
    TAIEngine::AgendasOf(army).Clear();
    Engine->AddMergeAgenda(army, corps, agMergeSlave, 40, 150, -1);
    const TAIAgenda* agenda = LastAgenda(army);
    ASSERT_NE(agenda, nullptr);
    EXPECT_EQ(agenda->Fitness, c.fitness);
    EXPECT_EQ(agenda->TargetRegionUID, 15);
    EXPECT_EQ(agenda->Lock, 150);
    EXPECT_EQ(agenda->TargetFactionUID, corps.FactionUID);
    EXPECT_EQ(agenda->MasterGroupUID, -1);
    EXPECT_NE(corps.GetUnitByUID(agenda->TargetUnitUID, true), nullptr);
  }
  TAIEngine::AgendasOf(army).Clear();
  Engine->AddMergeAgenda(army, corps, agMergeSlave, 40, 150, 55);
  EXPECT_EQ(LastAgenda(army)->Fitness, 55);
}

// Weather: an attack keeps 80 % of its fitness for each harsh region and 60 % for each very harsh one, counting
// the region the stack leaves and the region it attacks, each rounded; harsher grades cut nothing. The Mountain Corps (power 18) attacking
// region 2 at need 18, that region being the theatre's largest need, is held at exactly 65.
TEST_F(AttackPassesTest, HarshWeatherCutsAnAttackInBothRegionsAndADefenceOnlyAtTheTarget) {
  PassesDiscardScope discard;
  aiGGF_FitDiscardAtk = 1;
  aiGGF_FitDiscardDef = 1;
  TWeather& weather = *Game.Weather;
  TArea& theatre = AddTheatre(*Vol, PassesWesternTheatre);
  TRegion& target = Record(*Vol, 2);
  target.AINeed = 18;
  theatre.MaxNeedRegion = 2;
  TGroup& corps = Stack(PassesVolMountainCorps);
  ASSERT_EQ(corps.StartSubSpace, Montbrume);
  struct Case {
    int32_t leftHarshness, targetHarshness, fitness;
  };
  for (const Case& c : std::vector<Case>{
           {3, 0, 65}, {1, 0, 52}, {2, 0, 39}, {3, 1, 52}, {3, 2, 39}, {3, 3, 65}, {2, 1, 31}, {1, 2, 31}, {2, 2, 23}}) {
    SCOPED_TRACE(std::to_string(c.leftHarshness) + " " + std::to_string(c.targetHarshness));
    ASSERT_GE(WeatherCodeFor(weather, Montbrume, c.leftHarshness), 0);
    ASSERT_GE(WeatherCodeFor(weather, 2, c.targetHarshness), 0);
    EXPECT_EQ(Engine->GetOperationFitness(*Vol, theatre, target, TAIEngine::OperationAttack, corps, 0), c.fitness);
  }
  // A defence reads only the target's weather: very harsh weather where the field army stands changes nothing.
  TArea& eastern = AddTheatre(*Vol, PassesEasternTheatre);
  TRegion& kresnograd = Record(*Vol, Kresnograd);
  kresnograd.AINeed = 50;
  TGroup& army = Stack(VolFieldArmy);
  ASSERT_GE(WeatherCodeFor(weather, Kresnograd, 0), 0);
  ASSERT_GE(WeatherCodeFor(weather, army.StartSubSpace, 0), 0);
  const int32_t clear = Engine->GetOperationFitness(*Vol, eastern, kresnograd, TAIEngine::OperationDefence, army, 0);
  ASSERT_GT(clear, 0);
  ASSERT_GE(WeatherCodeFor(weather, army.StartSubSpace, 2), 0);
  EXPECT_EQ(Engine->GetOperationFitness(*Vol, eastern, kresnograd, TAIEngine::OperationDefence, army, 0), clear);
  ASSERT_GE(WeatherCodeFor(weather, Kresnograd, 2), 0);
  EXPECT_LT(Engine->GetOperationFitness(*Vol, eastern, kresnograd, TAIEngine::OperationDefence, army, 0), clear);
}

class AttackExtendedPassTest : public AttackPassesTest {
 protected:
  // Volskia defends region 4 with every stack there and next door held, so that only the field army two steps
  // away, found by the extended pass, can take the operation.
  TRegion& DefendRegionFour() {
    HoldAirship();
    Engine->AddRegionAgenda(Stack(PassesVolGarrison), Kresnograd, agGarrison, 0, 1000, 100);
    Engine->AddRegionAgenda(Stack(PassesVolMountainCorps), Montbrume, agGarrison, 0, 1000, 100);
    TRegion& target = Record(*Vol, 4);
    target.AINeed = 50;
    return target;
  }
};

// The extended pass scans the stacks two or more steps away that stand in the theatre's widened regions; a stack
// outside them is not scanned there, nor by the distant pass when its region lies within the search radius.
TEST_F(AttackExtendedPassTest, AStackTwoStepsAwayIsFoundOnlyInsideTheTheatre) {
  TGroup& army = Stack(VolFieldArmy);
  for (const bool inside : {true, false}) {
    SCOPED_TRACE(inside);
    Vol->AIAreas.clear();
    Engine->TheaterOrder.Clear();
    TAIEngine::AgendasOf(army).Clear();
    TArea& theatre = AddTheatre(*Vol, PassesEasternTheatre);
    if (!inside) theatre.RemoveValue(army.StartSubSpace);
    TRegion& target = DefendRegionFour();
    ASSERT_FALSE(RegionDefs->RegionAreLinked(4, army.StartSubSpace, false, false));
    TGroup* chosen = Engine->CheckRegionForOperation(*Vol, theatre, target);
    if (!inside) {
      EXPECT_EQ(chosen, nullptr);
      EXPECT_EQ(army.Agendas->Count(), 0);
      continue;
    }
    ASSERT_EQ(chosen, &army);
    const TAIAgenda* agenda = LastAgenda(army);
    ASSERT_NE(agenda, nullptr);
    EXPECT_EQ(agenda->Kind, agDefend);
    EXPECT_EQ(agenda->TargetRegionUID, 4);
    EXPECT_GE(agenda->Fitness, aiGGF_FitDiscardDef);
  }
}

// Travel beyond the first turn decays the fitness once it lasts three turns or more: the field army's road of 48
// days to region 4 decays with turns of 16 days (exactly three turns) and not with turns of 17 (51 > 48); a road
// no longer than one turn never decays.
TEST_F(AttackExtendedPassTest, ThreeTurnsOfTravelDecayTheFitness) {
  const int32_t savedDays = DaysPerTurn;
  TArea& theatre = AddTheatre(*Vol, PassesEasternTheatre);
  TRegion& target = DefendRegionFour();
  TGroup& army = Stack(VolFieldArmy);
  ASSERT_EQ(Engine->GetPathCost(army, target, true, false, false), 48);
  ASSERT_LT(48.0 / 16, army.GetSupplyDaysLeft(0));
  auto fitnessWithTurnsOf = [&](int32_t days) {
    DaysPerTurn = days;
    const int32_t fitness = Engine->GetOperationFitness(*Vol, theatre, target, TAIEngine::OperationDefence, army, 0);
    DaysPerTurn = savedDays;
    return fitness;
  };
  const int32_t undecayed = fitnessWithTurnsOf(30);
  ASSERT_GT(undecayed, 0);
  EXPECT_EQ(fitnessWithTurnsOf(17), undecayed);
  EXPECT_LT(fitnessWithTurnsOf(16), undecayed);
  EXPECT_EQ(fitnessWithTurnsOf(48), undecayed);
}

}  // namespace tolk::testing
