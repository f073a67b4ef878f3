// Tests of the command of forces on the demo scenario: commanders taking over passive allied stacks, headquarters bonuses by distance and rating, and the political cost of appointments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/random.h"
#include "definitions/abilities.h"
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
#include "hosting/host_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

using testing::DemoFileLines;
using testing::SeedForDraws;

constexpr int32_t CmdLightBattalion = 5, CmdVolBattalion = 17, CmdBrassac = 1, CmdMorvelle = 0, CmdFerrand = 36;

class CommandBonusStepTest : public testing::DemoGameTest {
 protected:
  CommandBonusStepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulDiplomacyMode = 0;
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    region_ = testing::FirstEmptyLandRegion(game_);
    if (ardenia_) ardenia_->AILevel = 0;
  }

  TGroup* Stack(TFaction& faction, int32_t def, int32_t regionUID) {
    TGroup* stack = faction.CreateUnitInRegion(regionUID, def, false, false);
    stack->Posture = psDefensive;
    game_.RegionCmns->Update(regionUID, 4 | 16);
    return stack;
  }

  // A battalion under a leader, its commander found.
  TGroup* LedStack(int32_t leaderDef, int32_t regionUID) {
    TGroup* stack = Stack(*ardenia_, CmdLightBattalion, regionUID);
    TGroup* leader = Stack(*ardenia_, leaderDef, regionUID);
    stack->AddGroup(leader, true, false);
    stack->FindLeader();
    return stack;
  }

  // A land region at exactly steps link steps from the test's region; -1 when none.
  int32_t RegionAtSteps(int32_t steps) const {
    TIntList nearer, within;
    RegionDefs->GetRegionsList(region_, nearer, steps - 1, true, nullptr);
    RegionDefs->GetRegionsList(region_, within, steps, true, nullptr);
    for (int32_t i = 0; i < within.Count(); ++i) {
      const int32_t uid = within.Get(i);
      if (nearer.IndexOf(uid) < 0 && RegionDefs->IsLandRegion(uid)) return uid;
    }
    return -1;
  }

  std::vector<int32_t> Messages(TFaction& faction, int32_t first, int32_t last) const {
    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < faction.Events->Count(); ++i) {
      const int32_t type = faction.Events->GetEvent(i)->EventType;
      if (type >= first && type <= last) kinds.push_back(type);
    }
    return kinds;
  }

  // Brings a leader's rating to the value through his personal modifier.
  static void SetStrategic(TSubUnit& leader, int32_t value) {
    leader.StrategicMod = 0;
    leader.StrategicMod = value - leader.Strategic();
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
  int32_t region_ = -1;
};

// ---- Allied stacks ----

class AlliedTakeOverTest : public CommandBonusStepTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_GE(region_, 0);
    takeOver_.Kind = 13;
    takeOver_.Appliance = AbiApplyLeader;
    rulSimpleLoyalty = 1;
    volskaya_->Side = ardenia_->Side;
    ASSERT_TRUE(ardenia_->IsAlliedWithUID(volskaya_->UID));
    commander_ = LedStack(CmdBrassac, region_);
  }

  void GiveTakeOverAbility() {
    auto ability = std::make_unique<TAbiSubU>();
    ability->Def = &takeOver_;
    ability->Level = 1;
    commander_->GetLeader()->Abilities.push_back(std::move(ability));
  }

  TAbiDef takeOver_;
  TGroup* commander_ = nullptr;
};

TEST_F(AlliedTakeOverTest, OnlyACommanderWithTheAbilityTakesOverPassiveLeaderlessAllies) {
  struct Case {
    bool ability;
    int32_t posture, inStructure;
    bool allyLed, taken;
  };
  for (const Case& c : std::vector<Case>{{true, psPassive, 0, false, true},
                                         {false, psPassive, 0, false, false},
                                         {true, psDefensive, 0, false, false},
                                         {true, psPassive, 1, false, false},
                                         {true, psPassive, 2, false, true},
                                         {true, psPassive, 0, true, false}}) {
    SCOPED_TRACE(std::string(c.ability ? "able" : "unable") + " posture " + std::to_string(c.posture) +
                 " structure " + std::to_string(c.inStructure) + (c.allyLed ? " led" : ""));
    commander_->GetLeader()->Abilities.clear();
    if (c.ability) GiveTakeOverAbility();
    TGroup* ally = Stack(*volskaya_, CmdVolBattalion, region_);
    if (c.allyLed) {
      TGroup* leader = Stack(*volskaya_, 13, region_);
      ally->AddGroup(leader, true, false);
      ally->FindLeader();
      ASSERT_NE(ally->GetLeader(), nullptr);
    }
    ally->Posture = c.posture;
    ally->InStructure = c.inStructure;
    const int32_t allyUID = ally->UID, before = commander_->Count();
    ASSERT_TRUE(game_.Host->GetUnitsFromAllies());
    EXPECT_EQ(volskaya_->GetGroupByUID(allyUID, true) == nullptr, c.taken);
    EXPECT_EQ(commander_->Count(), before + (c.taken ? 1 : 0));
    if (c.taken) {
      EXPECT_EQ(commander_->GetUnit(commander_->Count() - 1)->FactionUID, ardenia_->UID);
    } else if (TGroup* left = volskaya_->GetGroupByUID(allyUID, true)) {
      volskaya_->KillGroup(left, false);
    }
  }
}

// A commander's stack with room for one more unit takes one; the ally keeps the rest.
TEST_F(AlliedTakeOverTest, AFullCommanderTakesOnlyWhatFits) {
  GiveTakeOverAbility();
  TGroup* ally = Stack(*volskaya_, CmdVolBattalion, region_);
  TGroup* second = Stack(*volskaya_, CmdVolBattalion, region_);
  ally->AddGroup(second, true, false);
  ASSERT_EQ(ally->Count(), 2);
  ally->Posture = psPassive;
  commander_->Capacity = commander_->Count() + 1;
  const int32_t allyUID = ally->UID, before = commander_->Count();
  ASSERT_TRUE(game_.Host->GetUnitsFromAllies());
  EXPECT_EQ(commander_->Count(), before + 1);
  TGroup* left = volskaya_->GetGroupByUID(allyUID, true);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->Count(), 1);
}

// ---- Headquarters bonus ----

class HeadquartersBonusTest : public CommandBonusStepTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_GE(region_, 0);
    // The action reaches one step from the headquarters, the bonus only its own region.
    ldrGHQStackActnMinRange = 1;
    ldrGHQStackActnCoeffRange = 0;
    ldrGHQStackActnBonusRange = 0;
    ldrGHQStackMinRange = 0;
    ldrGHQStackCoeffRange = 0;
    ldrGHQStackBonusRange = 0;
    // Only the test's stacks answer to a headquarters, so that theirs are the only rolls.
    for (int32_t f = 0; f < game_.Factions->Count(); ++f)
      for (TGroup* stack : game_.Factions->GetFaction(f)->Groups()) stack->ParentHQ = nullptr;
    hq_ = LedStack(CmdMorvelle, region_);
    hq_->GetLeaderUnit()->HQTag = "ARD1";
    hq_->SetGHQStackIndex(0);
    hqLeader_ = hq_->GetHQLeader();
    ASSERT_NE(hqLeader_, nullptr);
  }

  TGroup* Attached(int32_t regionUID) {
    TGroup* stack = LedStack(CmdBrassac, regionUID);
    stack->ParentHQ = hq_;
    EXPECT_TRUE(stack->IsAttachedToHQ());
    return stack;
  }

  TGroup* hq_ = nullptr;
  TSubUnit* hqLeader_ = nullptr;
};

// Without rolls a leader keeps the start his headquarters leader's strategic
// rating gives him: -2 at 1 or less, -1 at 2, 0 above.
TEST_F(HeadquartersBonusTest, AWeakHeadquartersLeaderStartsTheStrategicBonusBelowZero) {
  ldrGHQBonusMaxIter = 0;
  TGroup* stack = Attached(region_);
  TSubUnit* leader = stack->GetLeader();
  ASSERT_NE(leader, nullptr);
  struct Case {
    int32_t hqStrategic, bonus;
  };
  for (const Case& c : std::vector<Case>{{0, -2}, {1, -2}, {2, -1}, {3, 0}, {6, 0}}) {
    SCOPED_TRACE(c.hqStrategic);
    SetStrategic(*hqLeader_, c.hqStrategic);
    ASSERT_EQ(hqLeader_->Strategic(), c.hqStrategic);
    leader->OffensiveBonus = leader->DefensiveBonus = 7;
    ASSERT_TRUE(game_.Host->GrantGHQStackBonus());
    EXPECT_EQ(leader->StrategicBonus, c.bonus);
    EXPECT_EQ(leader->OffensiveBonus, 0);
    EXPECT_EQ(leader->DefensiveBonus, 0);
  }
}

// Inside the bonus radius each passed roll brings the leader a point nearer
// his headquarters leader, until he reaches him: a leader at 2 under one at 5
// climbs three points on three low rolls.
TEST_F(HeadquartersBonusTest, PassedRollsBringTheLeaderUpToHisHeadquartersRating) {
  TGroup* stack = Attached(region_);
  TSubUnit* leader = stack->GetLeader();
  SetStrategic(*hqLeader_, 5);
  SetStrategic(*leader, 2);
  ASSERT_EQ(leader->Strategic(), 2);
  leader->OffensiveMod = leader->DefensiveMod = 20;  // already above the headquarters: no offensive or defensive climb
  struct Case {
    std::vector<testing::DiceDraw> rolls;
    int32_t bonus;
  };
  for (const Case& c : std::vector<Case>{{{{6, 1}, {6, 1}, {6, 1}}, 3},
                                         {{{6, 5}, {6, 3}, {6, 1}}, 3},
                                         {{{6, 5}, {6, 4}}, 1},
                                         {{{6, 6}}, 0}}) {
    SCOPED_TRACE(c.bonus);
    SetRandSeed(SeedForDraws(c.rolls));
    ASSERT_TRUE(game_.Host->GrantGHQStackBonus());
    EXPECT_EQ(leader->StrategicBonus, c.bonus);
    EXPECT_EQ(leader->OffensiveBonus, 0);
    EXPECT_EQ(leader->DefensiveBonus, 0);
  }
  ldrGHQBonusMaxIter = 0;
  SetRandSeed(SeedForDraws({{6, 1}, {6, 1}, {6, 1}}));
  ASSERT_TRUE(game_.Host->GrantGHQStackBonus());
  EXPECT_EQ(leader->StrategicBonus, 0);
}

// One step away is inside the action but outside the bonus radius: -1
// strategic and offensive. Two steps away is beyond the action: nothing.
TEST_F(HeadquartersBonusTest, DistanceFromTheHeadquartersDecidesTheBonus) {
  const int32_t near = RegionAtSteps(1), far = RegionAtSteps(2);
  ASSERT_GE(near, 0);
  ASSERT_GE(far, 0);
  SetStrategic(*hqLeader_, 6);
  TSubUnit* nearLeader = Attached(near)->GetLeader();
  TSubUnit* farLeader = Attached(far)->GetLeader();
  for (TSubUnit* leader : {nearLeader, farLeader}) leader->StrategicBonus = leader->DefensiveBonus = 5;
  ASSERT_TRUE(game_.Host->GrantGHQStackBonus());
  EXPECT_EQ(nearLeader->StrategicBonus, -1);
  EXPECT_EQ(nearLeader->OffensiveBonus, -1);
  EXPECT_EQ(nearLeader->DefensiveBonus, 0);
  EXPECT_EQ(farLeader->StrategicBonus, 0);
  EXPECT_EQ(farLeader->OffensiveBonus, 0);
  EXPECT_EQ(farLeader->DefensiveBonus, 0);
}

// ---- Political cost ----

class PoliticalCostTest : public CommandBonusStepTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_GE(region_, 0);
    ardenia_->SetMorale(100);
    // Only the test's appointments and headquarters count.
    for (TGroup* stack : ardenia_->Groups())
      for (int32_t u = 0; u < stack->Count(); ++u) {
        stack->GetUnit(u)->HQLeaderUID = 0;
        stack->GetUnit(u)->HQTag.clear();
      }
    history_ = [this](TFaction& faction, int32_t dataUID, int32_t, int32_t amount) {
      if (&faction == ardenia_) recorded_.push_back({dataUID, amount});
    };
    host_links::SetFactionHistoryHook(&history_);
  }
  void TearDown() override { host_links::SetFactionHistoryHook(nullptr); }

  // Sets the leader's political value to the target through his modifier.
  static void SetPOL(TSubUnit& leader, int32_t target) {
    for (leader.POLMod = -100; leader.POLMod < 200 && leader.POLValue() < target; ++leader.POLMod) {
    }
  }

  host_links::TFactionHistoryHook history_;
  std::vector<std::pair<int32_t, int32_t>> recorded_;
};

// An appointed leader who moved away from a leaderless unit costs his
// political value: a fifth of it in morale and the value scaled by victory
// points; a faction the computer plays pays a quarter, rounded half to even.
TEST_F(PoliticalCostTest, AnAppointedLeaderWhoLeftCostsHisPoliticalValueAndAIPaysAQuarter) {
  struct Case {
    int32_t aiLevel;
    int32_t morale;
  };
  for (const Case& c : std::vector<Case>{{0, 10}, {1, 2}, {4, 2}}) {
    SCOPED_TRACE(c.aiLevel);
    ardenia_->AILevel = c.aiLevel;
    TGroup* unitStack = Stack(*ardenia_, CmdLightBattalion, region_);
    TGroup* leaderStack = LedStack(CmdFerrand, region_);
    TSubUnit* named = leaderStack->GetLeader();
    ASSERT_NE(named, nullptr);
    SetPOL(*named, 50);
    ASSERT_EQ(named->POLValue(), 50);
    unitStack->GetUnit(0)->HQLeaderUID = named->UID;
    const int32_t vpCost = ardenia_->ScaleByVP(50);
    const int32_t vp = c.aiLevel == 0 ? vpCost : static_cast<int32_t>(std::nearbyint(vpCost * 25 / 100.0));
    const int32_t moraleBefore = ardenia_->GetMorale(), vpBefore = ardenia_->GetVP();
    ardenia_->Events->Clear();
    recorded_.clear();
    ASSERT_TRUE(game_.Host->PayPoliticalCost());
    EXPECT_EQ(moraleBefore - ardenia_->GetMorale(), c.morale);
    EXPECT_EQ(vpBefore - ardenia_->GetVP(), vp);
    EXPECT_EQ(recorded_, (std::vector<std::pair<int32_t, int32_t>>{{1061, -vp}, {1305, -c.morale}}));
    EXPECT_EQ(Messages(*ardenia_, 91, 93), std::vector<int32_t>{91});
    EXPECT_EQ(unitStack->GetUnit(0)->HQLeaderUID, -1);
    ardenia_->KillGroup(unitStack, false);
    ardenia_->KillGroup(leaderStack, false);
  }
}

// An appointment that names no element of the faction stays; one already
// carried out (the unit's own leader) stays and costs nothing.
TEST_F(PoliticalCostTest, AppointmentsThatCannotBeHandledStay) {
  TGroup* unitStack = Stack(*ardenia_, CmdLightBattalion, region_);
  TGroup* led = LedStack(CmdFerrand, region_);
  unitStack->GetUnit(0)->HQLeaderUID = 987654;
  TUnit* leaderUnit = led->GetLeaderUnit();
  leaderUnit->HQLeaderUID = led->GetLeader()->UID;
  const int32_t moraleBefore = ardenia_->GetMorale();
  ASSERT_TRUE(game_.Host->PayPoliticalCost());
  EXPECT_EQ(unitStack->GetUnit(0)->HQLeaderUID, 987654);
  EXPECT_EQ(leaderUnit->HQLeaderUID, led->GetLeader()->UID);
  EXPECT_EQ(ardenia_->GetMorale(), moraleBefore);
  EXPECT_TRUE(recorded_.empty());
}

// A headquarters led by a junior while a senior leader is free costs the
// senior's value (message 93), unless the headquarters leader is himself
// appointed to some unit.
TEST_F(PoliticalCostTest, AJuniorHeadquartersLeaderCostsUnlessAppointed) {
  TGroup* hq = LedStack(CmdBrassac, region_);
  hq->GetLeaderUnit()->HQTag = "ARD1";
  TSubUnit* junior = hq->GetLeader();
  LedStack(CmdMorvelle, region_);
  ardenia_->Events->Clear();
  const int32_t moraleAtFirst = ardenia_->GetMorale();
  ASSERT_TRUE(game_.Host->PayPoliticalCost());
  ASSERT_EQ(Messages(*ardenia_, 91, 93), std::vector<int32_t>{93});
  ASSERT_EQ(recorded_.size(), 2u);
  EXPECT_LT(recorded_[0].second, 0);
  EXPECT_EQ(ardenia_->GetMorale(), moraleAtFirst + recorded_[1].second);

  TGroup* appointing = Stack(*ardenia_, CmdLightBattalion, region_);
  appointing->GetUnit(0)->HQLeaderUID = junior->UID;
  ardenia_->Events->Clear();
  recorded_.clear();
  const int32_t moraleBefore = ardenia_->GetMorale();
  ASSERT_TRUE(game_.Host->PayPoliticalCost());
  EXPECT_TRUE(Messages(*ardenia_, 91, 93).empty());
  EXPECT_TRUE(recorded_.empty());
  EXPECT_EQ(ardenia_->GetMorale(), moraleBefore);
  EXPECT_EQ(appointing->GetUnit(0)->HQLeaderUID, -1);
}

}  // namespace
}  // namespace tolk
