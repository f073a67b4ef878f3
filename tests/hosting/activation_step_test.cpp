// Tests of what stacks may do this turn on the demo scenario: the forced march and its toll, rail destruction, the orders an inactive stack loses, and units released from fixation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

using testing::DemoFileLines;
using testing::SeedForDraws;

constexpr int32_t ActLightBattalion = 5, ActLineBrigade = 4, ActBrassac = 1, ActSailSquadron = 9, ActKervadec = 2;

class ActivationStepTest : public testing::DemoGameTest {
 protected:
  ActivationStepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulDiplomacyMode = 0;
    ActivationLevel = 1;
    ardenia_ = game_.FindFactionByTag("ARD");
    region_ = testing::FirstEmptyLandRegion(game_);
  }
  ~ActivationStepTest() override { ActivationLevel = 1; }

  TGroup* Stack(int32_t def) {
    TGroup* stack = ardenia_->CreateUnitInRegion(region_, def, false, false);
    stack->Posture = psDefensive;
    game_.RegionCmns->Update(region_, 4 | 16);
    return stack;
  }

  // The kinds of the messages Ardenia received about the test's region.
  std::vector<int32_t> Messages() const {
    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < ardenia_->Events->Count(); ++i) {
      const TGameEvent* event = ardenia_->Events->GetEvent(i);
      if (event->RegionUID == region_) kinds.push_back(event->EventType);
    }
    return kinds;
  }

  static int32_t Hits(const TGroup& stack) {
    int32_t hits = 0;
    for (int32_t u = 0; u < stack.Count(); ++u)
      for (int32_t s = 0; s < stack.GetUnit(u)->Count(); ++s) hits += stack.GetUnit(u)->GetSubUnit(s)->Hits;
    return hits;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  int32_t region_ = -1;
};

// A forced march that fails the first roll ends; one that fails only the
// second goes on; both cost the stack a hit per element. Passing both is free.
TEST_F(ActivationStepTest, AForcedMarchCostsAttritionUnlessBothRollsPass) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  const int32_t probeUID = Stack(ActLightBattalion)->UID;
  TGroup* probe = ardenia_->GetGroupByUID(probeUID, true);
  const int32_t chance = probe->GetForcedMarchChance();
  ASSERT_GT(chance, 0);
  ASSERT_LT(chance, 100);
  ardenia_->KillGroup(probe, false);
  struct Case {
    int32_t first, second;
    bool keeps;
    int32_t message;
    bool damaged;
  };
  for (const Case& c : std::vector<Case>{{chance + 1, 0, false, 76, true},
                                         {chance, chance + 1, true, 75, true},
                                         {chance, chance, true, 74, false},
                                         {1, 100, true, 75, true}}) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    TGroup* stack = Stack(ActLightBattalion);
    stack->SetOrder(7, true, false);
    const int32_t before = Hits(*stack);
    const int32_t uid = stack->UID;
    ardenia_->Events->Clear();
    SetRandSeed(SeedForDraws({{100, c.first}, {100, c.second}}));
    ASSERT_TRUE(game_.Host->CheckSpecOrders());
    stack = ardenia_->GetGroupByUID(uid, true);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->HasOrder(7), c.keeps);
    EXPECT_EQ(Messages(), std::vector<int32_t>{c.message});
    if (c.damaged)
      EXPECT_LT(Hits(*stack), before);
    else
      EXPECT_EQ(Hits(*stack), before);
    EXPECT_EQ(ardenia_->LossCause, 6);
    ardenia_->KillGroup(stack, false);
  }
}

// Rail destruction wrecks only railroads (levels 3 and 4 become 131 and 132);
// the roll must not exceed the stack's power, and the order goes either way.
TEST_F(ActivationStepTest, RailDestructionWrecksOnlyRailroadsWithinTheStacksPower) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  TRegionCmn* common = game_.RegionCmns->Get(region_);
  const int32_t uid = Stack(ActLineBrigade)->UID;
  const int32_t power = ardenia_->GetGroupByUID(uid, true)->GetPower();
  ASSERT_GT(power, 0);
  ASSERT_LT(power, 100);
  rulSimpleLoyalty = 0;
  TRegion* record = ardenia_->Regions->Fetch(region_, true);
  // War supply comes only from a wrecked railroad in a region loyal from 51 on.
  struct Case {
    int32_t level, roll, loyalty, after, warSupply;
  };
  for (const Case& c : std::vector<Case>{{3, power, 51, 131, 2},
                                         {4, power, 51, 132, 2},
                                         {3, power, 50, 131, 0},
                                         {3, power + 1, 100, 3, 0},
                                         {4, power + 1, 100, 4, 0},
                                         {2, 1, 100, 2, 0},
                                         {5, 1, 100, 5, 0},
                                         {131, 1, 100, 131, 0}}) {
    SCOPED_TRACE(std::to_string(c.level) + " rolled " + std::to_string(c.roll) + " loyalty " +
                 std::to_string(c.loyalty));
    common->TransportLvl = c.level;
    record->Loyalty = c.loyalty;
    TGroup* stack = ardenia_->GetGroupByUID(uid, true);
    stack->ResetSpecOrderFlags();
    stack->SetOrder(27, true, false);
    const int32_t warSupply = ardenia_->GetWSU();
    SetRandSeed(SeedForDraws({{100, c.roll}}));
    ASSERT_TRUE(game_.Host->CheckSpecOrders());
    EXPECT_EQ(common->TransportLvl, c.after);
    EXPECT_EQ(ardenia_->GetWSU() - warSupply, c.warSupply);
    EXPECT_FALSE(stack->HasOrder(27));
  }
}

// An ambush is laid when the roll falls below the stack's chance: the margin
// is kept for the battle and the stack attacks; either way its units may
// attack and the order stays.
TEST_F(ActivationStepTest, AnAmbushLaidBelowTheChanceSetsTheMarginAndTheAttack) {
  ASSERT_TRUE(loaded_);
  int32_t chance = 0;
  TGroup* stack = nullptr;
  for (int32_t r = 0; r < game_.RegionCmns->Count() && chance < 2; ++r) {
    if (!RegionDefs->IsLandRegion(r) || game_.RegionCmns->Get(r)->Groups->Count() != 0) continue;
    region_ = r;
    stack = Stack(ActLightBattalion);
    chance = stack->GetAmbushChance(stack->GetWeather());
    if (chance < 2) ardenia_->KillGroup(stack, false);
  }
  ASSERT_GE(chance, 2) << "a region where light infantry may lie in ambush";
  ASSERT_LE(chance, 100);
  struct Case {
    int32_t roll;
    bool laid;
  };
  for (const Case& c : std::vector<Case>{{chance - 1, true}, {chance, false}, {100, false}}) {
    SCOPED_TRACE(c.roll);
    stack->Posture = psDefensive;
    stack->SetOrder(8, true, false);
    for (int32_t u = 0; u < stack->Count(); ++u) stack->GetUnit(u)->ActedFlag = 0;
    ardenia_->Events->Clear();
    SetRandSeed(SeedForDraws({{100, c.roll}}));
    ASSERT_TRUE(game_.Host->CheckSpecOrders());
    EXPECT_EQ(stack->SurpriseValue, chance - c.roll);
    EXPECT_EQ(stack->Posture, c.laid ? psOffensive : psDefensive);
    EXPECT_EQ(Messages(), std::vector<int32_t>{c.laid ? 77 : 78});
    EXPECT_EQ(stack->GetUnit(0)->ActedFlag, 1);
    EXPECT_TRUE(stack->HasOrder(8));
  }
}

// With a power of 100 or more even the highest roll wrecks the railroad.
TEST_F(ActivationStepTest, RailDestructionByAStackOfPowerHundredAlwaysSucceeds) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  TRegionCmn* common = game_.RegionCmns->Get(region_);
  TGroup* stack = Stack(ActLineBrigade);
  while (stack->GetPower() < 100 && stack->Count() < 60) {
    TGroup* more = Stack(ActLineBrigade);
    stack->AddGroup(more, true, false);
    stack->CalcPower();
  }
  ASSERT_GE(stack->GetPower(), 100);
  for (int32_t level : {3, 4}) {
    common->TransportLvl = level;
    stack->ResetSpecOrderFlags();
    stack->SetOrder(27, true, false);
    SetRandSeed(SeedForDraws({{100, 100}}));
    ASSERT_TRUE(game_.Host->CheckSpecOrders());
    EXPECT_EQ(common->TransportLvl, level + 128);
  }
}

// A stack whose leader failed activation keeps only the orders an inactive
// stack may carry out and gives up its attack; not in a tutorial nor with
// activation off, and an activated stack in attack may attack.
TEST_F(ActivationStepTest, AnInactiveStackLosesItsAttackAndMostOrders) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  struct Case {
    int32_t level;
    bool tutorial, activated, stripped;
  };
  for (const Case& c : std::vector<Case>{{1, false, false, true},
                                         {2, false, false, true},
                                         {0, false, false, false},
                                         {1, true, false, false},
                                         {1, false, true, false}}) {
    SCOPED_TRACE(std::to_string(c.level) + (c.tutorial ? " tutorial" : "") + (c.activated ? " activated" : ""));
    ActivationLevel = c.level;
    game_.IsTutorial = c.tutorial;
    TGroup* stack = Stack(ActLightBattalion);
    TGroup* leader = Stack(ActBrassac);
    stack->AddGroup(leader, true, false);
    stack->FindLeader();
    ASSERT_NE(stack->GetLeaderUnit(), nullptr);
    stack->GetLeaderUnit()->Activated = c.activated ? 1 : 0;
    for (int32_t u = 0; u < stack->Count(); ++u) stack->GetUnit(u)->ActedFlag = 0;
    stack->Posture = psOffensive;
    for (int32_t code : {2, 7, 8, 27}) stack->SetOrder(code, true, false);
    ardenia_->Events->Clear();
    ASSERT_TRUE(game_.Host->CheckActivation());
    EXPECT_EQ(stack->Posture, c.stripped ? psDefensive : psOffensive);
    EXPECT_TRUE(stack->HasOrder(2));
    EXPECT_TRUE(stack->HasOrder(27));
    EXPECT_EQ(stack->HasOrder(7), !c.stripped);
    EXPECT_EQ(stack->HasOrder(8), !c.stripped);
    EXPECT_EQ(Messages(), c.stripped ? std::vector<int32_t>{56} : std::vector<int32_t>{});
    EXPECT_EQ(stack->GetUnit(0)->ActedFlag, c.stripped ? 0 : 1);
    ardenia_->KillGroup(stack, false);
  }
  game_.IsTutorial = false;
}

// A fleet leaving port waits two days per point its die beats its admiral's
// strategic rating, at most the turn, under the wait order; at 6 it never waits.
TEST_F(ActivationStepTest, AFleetLeavingPortWaitsByItsAdmiralsRating) {
  ASSERT_TRUE(loaded_);
  int32_t port = -1;
  for (int32_t r = 0; r < game_.RegionCmns->Count() && port < 0; ++r)
    if (game_.RegionCmns->GetDockableHarbor(ardenia_, r)) port = r;
  ASSERT_GE(port, 0) << "an Ardenian harbour in the scenario";
  region_ = port;
  TGroup* fleet = Stack(ActSailSquadron);
  TGroup* admiral = Stack(ActKervadec);
  fleet->AddGroup(admiral, true, false);
  fleet->FindLeader();
  TSubUnit* leader = fleet->GetLeader();
  ASSERT_NE(leader, nullptr);
  ASSERT_EQ(fleet->GetKind(), NavalKind);
  ASSERT_TRUE(fleet->IsInPort());
  struct Case {
    int32_t strategic, roll, delay;
  };
  for (const Case& c : std::vector<Case>{{3, 3, 0},
                                         {3, 4, 2},
                                         {3, 6, 6},
                                         {6, 6, 0},
                                         {0, 6, std::min(DaysPerTurn, 12)},
                                         {2, 6, std::min(DaysPerTurn, 8)}}) {
    SCOPED_TRACE(std::to_string(c.strategic) + " rolled " + std::to_string(c.roll));
    leader->StrategicMod = 0;
    leader->StrategicMod = c.strategic - leader->Strategic();
    ASSERT_EQ(fleet->GetStrategicValue(), c.strategic);
    fleet->KeepOrders(TCodeSet());
    fleet->SpecOrderDays = 0;
    fleet->Path.Clear();
    fleet->Path.Add(port);
    fleet->Path.Add(port + 1);
    ASSERT_TRUE(fleet->IsMoving());
    ardenia_->Events->Clear();
    SetRandSeed(SeedForDraws({{6, c.roll}}));
    ASSERT_TRUE(game_.Host->CheckActivation());
    EXPECT_EQ(fleet->SpecOrderDays, c.delay);
    EXPECT_EQ(fleet->HasOrder(11), c.delay > 0);
    EXPECT_EQ(Messages(), c.delay > 0 ? std::vector<int32_t>{39} : std::vector<int32_t>{});
  }
}

// Fixation counts toward 0 from either side and frees the unit there; from
// 999 and -999 on it never moves. A negative count is cut short by each
// stack of the faction in the region whose strongest free unit is stronger.
TEST_F(ActivationStepTest, FixationCountsDownAndStrongerStacksReleaseEarly) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  struct Case {
    int32_t counter, strongerStacks, weakerStacks, after, released;
  };
  for (const Case& c : std::vector<Case>{{999, 1, 0, 999, 0},
                                         {-999, 1, 0, -999, 0},
                                         {998, 1, 0, 997, 0},
                                         {1, 0, 0, 0, 1},
                                         {-1, 0, 0, 0, 1},
                                         {-2, 0, 0, -1, 0},
                                         {-2, 0, 1, -1, 0},
                                         {-2, 1, 0, 0, 1},
                                         {-2, 2, 0, 0, 2},
                                         {2, 1, 0, 1, 0}}) {
    SCOPED_TRACE(std::to_string(c.counter) + " with " + std::to_string(c.strongerStacks) + " stronger");
    TGroup* pinned = Stack(ActLightBattalion);
    std::vector<TGroup*> others;
    for (int32_t i = 0; i < c.strongerStacks; ++i) others.push_back(Stack(ActLineBrigade));
    for (int32_t i = 0; i < c.weakerStacks; ++i) others.push_back(Stack(ActLightBattalion));
    TUnit* unit = pinned->GetUnit(0);
    if (c.strongerStacks > 0) {
      ASSERT_LT(unit->GetPower(), others.front()->GetStrongestFreeUnit(true)->GetPower());
    }
    if (c.weakerStacks > 0) {
      ASSERT_GE(unit->GetPower(), others.back()->GetStrongestFreeUnit(true)->GetPower());
    }
    unit->LockTurns = c.counter;
    ardenia_->Events->Clear();
    ASSERT_TRUE(game_.Host->CheckUnFixation());
    EXPECT_EQ(unit->LockTurns, c.after);
    EXPECT_EQ(Messages(), std::vector<int32_t>(static_cast<size_t>(c.released), 57));
    ardenia_->KillGroup(pinned, false);
    for (TGroup*& other : others) ardenia_->KillGroup(other, false);
  }
}

}  // namespace
}  // namespace tolk
