// Tests of a faction's battle hooks on real factions and stacks: the combat stance with the game's dice, the retreats counted, the start-of-battle figures and the guard commitment.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../forces/movement_world.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random.h"
#include "definitions/abilities.h"
#include "map/map_constants.h"
#include "diplomacy/battle_summary.h"
#include "map/battle_links.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;

constexpr int32_t Retreat = 0, AutoRetreat = 1, Stay = 2, Rout = 5;

// The integer after key on the last battle-log line that holds key; -999 when none.
int32_t LastLogged(std::string_view key) {
  const auto& lines = LogBuffers[ChannelBattle];
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const size_t at = line->find(key);
    if (at == std::string::npos) continue;
    return static_cast<int32_t>(std::strtol(line->c_str() + at + key.size(), nullptr, 10));
  }
  return -999;
}

// Two factions at war (the war-with-everybody diplomacy mode) in the land
// region: the own side's stacks and the other side's, each of one brigade,
// every stack engaged with a stack of the other side.
class CombatStanceTest : public testing::MovementWorldTest {
 protected:
  CombatStanceTest() {
    rulDiplomacyMode = 0;
    links_.GameIsTutorial = [this] { return tutorial_; };
    battle_links::SetBattleLinkOverrides(&links_);
    SetRandSeed(20261214);
  }
  ~CombatStanceTest() override { battle_links::SetBattleLinkOverrides(nullptr); }

  // own and opposing stacks of one brigade each; the opposing ones all target
  // own stacks, and each own stack targets an opposing one.
  void Battle(int32_t ownCount, int32_t oppCount) {
    for (int32_t i = 0; i < ownCount; ++i) {
      TGroup& stack = Stack(*own_, LandRegion, "Own " + std::to_string(i));
      AddUnitOf(stack, BrigadeDef);
      own.push_back(&stack);
    }
    for (int32_t i = 0; i < oppCount; ++i) {
      TGroup& stack = Stack(*other_, LandRegion, "Opp " + std::to_string(i));
      AddUnitOf(stack, BrigadeDef);
      opp.push_back(&stack);
    }
    for (int32_t i = 0; i < oppCount; ++i) opp[i]->SetTarget(own[static_cast<size_t>(i) % own.size()]);
    for (int32_t i = 0; i < ownCount; ++i) own[i]->SetTarget(opp[static_cast<size_t>(i) % opp.size()]);
    Refresh(LandRegion);
    ASSERT_GT(own[0]->GetPower(), 0);
    ASSERT_EQ(own[0]->GetPower(), opp[0]->GetPower()) << "both sides field the same brigade";
  }

  int32_t Stance(int32_t round) { return own_->CheckCombatStance(LandRegion, round); }

  battle_links::TBattleLinkOverrides links_;
  bool tutorial_ = false;
  std::vector<TGroup*> own, opp;
};

TEST_F(CombatStanceTest, WithoutTheRetreatRuleEveryStanceIsStay) {
  Battle(1, 5);
  RetreatRule = false;
  const uint32_t seed = GetRandSeed();
  EXPECT_EQ(Stance(0), Stay);
  EXPECT_EQ(Stance(3), Stay);
  EXPECT_EQ(GetRandSeed(), seed);
  EXPECT_EQ(CountLogLinesWith({"Checking combat stance for"}), 0);
  RetreatRule = true;
  Stance(0);
  EXPECT_EQ(CountLogLinesWith({"Checking combat stance for"}), 1);
}

TEST_F(CombatStanceTest, InATutorialTheFirstRoundAlwaysStays) {
  Battle(1, 1);
  for (TGroup* stack : own) {
    stack->ClearTargets();
    stack->SetPosture(psPassive);
  }
  Refresh(LandRegion);
  tutorial_ = true;
  EXPECT_EQ(Stance(0), Stay);
  EXPECT_EQ(Stance(1), Retreat);  // from round 1 on the side at 0 power leaves
  tutorial_ = false;
  EXPECT_EQ(Stance(0), Retreat);
}

// A side at 0 power retreats at once; against 0 power it stays, whatever
// the hits it took.
TEST_F(CombatStanceTest, ZeroPowerRetreatsAndAgainstZeroPowerTheSideStays) {
  Battle(2, 2);
  // The own stacks stand passive outside the battle: no power counts.
  for (TGroup* stack : own) {
    stack->ClearTargets();
    stack->SetPosture(psPassive);
  }
  Refresh(LandRegion);
  EXPECT_EQ(Stance(1), Retreat);
  EXPECT_EQ(CountLogLinesWith({"Retreating from this battle (we are at 0 power)."}), 1);
  EXPECT_EQ(own_->BattleSummary->OwnRetreats, 1);

  // Nobody targets the own side any more.
  for (TGroup* stack : opp) stack->ClearTargets();
  for (TGroup* stack : own) {
    stack->SetPosture(psDefensive);
    stack->SetTarget(opp[0]);
  }
  other_->BattleSummary->OwnHitsInflicted1 = 100000;
  const uint32_t seed = GetRandSeed();
  EXPECT_EQ(Stance(1), Stay);
  EXPECT_EQ(CountLogLinesWith({"No need to retreat from this battle (enemy at 0 power)."}), 1);
  EXPECT_EQ(GetRandSeed(), seed);
  EXPECT_EQ(own_->BattleSummary->OwnRetreats, 1);
}

// The preliminary test stays at any ratio up to 100, without a die; above
// it the side's chance is drawn. With every stack on order 8 the chance from
// round 1 on is 100, so that the edge shows in the result.
TEST_F(CombatStanceTest, ARatioOfExactly100StaysAndJustAboveGoesOnToTheDice) {
  Battle(100, 101);
  for (TGroup* stack : own) stack->SetOrder(soAmbush, true, false);
  const struct {
    int32_t oppStacks;
    bool prelim;
  } cases[] = {{99, true}, {100, true}, {101, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.oppStacks);
    // The opposing stacks past the count stand aside.
    for (size_t i = 0; i < opp.size(); ++i) {
      if (static_cast<int32_t>(i) < c.oppStacks)
        opp[i]->SetTarget(own[i % own.size()]);
      else
        opp[i]->ClearTargets();
    }
    ResetLogger();
    const uint32_t seed = GetRandSeed();
    const int32_t stance = Stance(1);
    if (c.prelim) {
      EXPECT_EQ(stance, Stay);
      EXPECT_EQ(CountLogLinesWith({"Preliminary test: No need to retreat from this battle"}), 1);
      EXPECT_EQ(GetRandSeed(), seed) << "no die is drawn";
    } else {
      EXPECT_EQ(CountLogLinesWith({"Preliminary test"}), 0);
      EXPECT_EQ(LastLogged("Base Retreat Will:"), 100);
      const int32_t roll = LastLogged("Dice rolled:");
      EXPECT_EQ(stance, roll < 100 ? Retreat : Stay);
    }
  }
}

// All stacks on order 8: the side stays in round 0 and faces a chance of 100 afterwards.
TEST_F(CombatStanceTest, StacksAllOnOrder8StayInRoundZeroAndFaceAChanceOf100After) {
  Battle(2, 3);
  for (TGroup* stack : own) stack->SetOrder(soAmbush, true, false);
  EXPECT_EQ(Stance(0), Stay);
  EXPECT_EQ(LastLogged("Base Retreat Will:"), 0);
  for (int32_t round = 1; round <= 3; ++round) {
    const int32_t stance = Stance(round);
    EXPECT_EQ(LastLogged("Base Retreat Will:"), 100);
    EXPECT_EQ(stance, LastLogged("Dice rolled:") < 100 ? Retreat : Stay);
  }
  // One stack without the order: the chance is the odds' own again.
  own[1]->SetOrder(soAmbush, false, false);
  Stance(1);
  EXPECT_LT(LastLogged("Base Retreat Will:"), 100);
}

// All engaged stacks passive: the chance doubles, capped at 100.
TEST_F(CombatStanceTest, AllPassiveDoublesTheChanceUpTo100) {
  const struct {
    int32_t own, opp;
  } odds[] = {{5, 6}, {10, 17}};
  for (const auto& o : odds) {
    SCOPED_TRACE(o.opp);
    for (TGroup* stack : own) own_->KillGroup(stack, false);
    for (TGroup* stack : opp) other_->KillGroup(stack, false);
    own.clear();
    opp.clear();
    Battle(o.own, o.opp);
    SetRandSeed(77);
    Stance(1);
    const int32_t chance = LastLogged("Base Retreat Will:");
    ASSERT_GT(chance, 0);
    for (TGroup* stack : own) stack->SetPosture(psPassive);
    SetRandSeed(77);
    Stance(1);
    EXPECT_EQ(LastLogged("Base Retreat Will:"), std::min(2 * chance, 100));
    if (o.opp == 17) {
      EXPECT_GT(2 * chance, 100) << "the cap is reached";
    }
  }
}

// The dice of the decision in their order: the rounding of the entrenched
// chance, the rounding by the retreat will, then the roll.
TEST_F(CombatStanceTest, TheDiceAreDrawnInTheirOrder) {
  Battle(2, 3);
  for (TGroup* stack : own) stack->SetEntrenchment(1);
  SetRandSeed(4242);
  const int32_t stance = Stance(1);
  const int32_t will = LastLogged("New Retreat Will %:");
  ASSERT_EQ(LastLogged("Weighted average of Trench levels:"), 1);
  // Replayed: 150 % odds give a chance of 50, 85 % of it kept by one level of entrenchment.
  SetRandSeed(4242);
  int32_t chance = std::min(100, RandomRound(CompoundPercent(85, 1) * 50.0 / 100.0));
  chance = std::min(100, RandomRound(static_cast<double>(will) * chance / 100.0));
  const int32_t roll = Dice(100);
  EXPECT_EQ(LastLogged("Base Retreat Will:"), chance);
  EXPECT_EQ(LastLogged("Dice rolled:"), roll);
  EXPECT_EQ(stance, chance > 0 && chance > roll ? Retreat : Stay);
}

// A negative power is a fault of the figures: an error line on the battle
// and the main log, and the side stays; the program goes on.
TEST_F(CombatStanceTest, ANegativePowerIsAnErrorAndTheSideStays) {
  Battle(1, 1);
  own_->BattleSummary->OwnHitsInflicted1 = -100000;
  ResetLogger();
  const int requests = services_.Termination.Requests;
  const uint32_t seed = GetRandSeed();
  EXPECT_EQ(Stance(1), Stay);
  EXPECT_EQ(CountLogLinesWith({"[Error", "TFaction.CheckCombatStance: Erroneous logic, FacPower"}), 2);
  EXPECT_EQ(CountLogLinesWith({"[Critical"}), 0);
  EXPECT_EQ(services_.Termination.Requests, requests);
  EXPECT_EQ(GetRandSeed(), seed);
  EXPECT_EQ(own_->BattleSummary->OwnRetreats, 0);
}

// The hits the enemies inflicted beyond the side's auto-retreat limit make
// it leave, unless all its engaged stacks are in CS.
TEST_F(CombatStanceTest, HitsTakenBeyondTheLimitAutoRetreatUnlessEveryoneIsInCS) {
  Battle(1, 1);
  const TGroup& stack = *own[0];
  const int32_t core = stack.GetTotalHits(true);
  const int32_t support = static_cast<int32_t>(std::nearbyint((stack.GetTotalHits(false) - core) * 50 / 100.0));
  const int32_t remaining = core + support;
  // The settings put the limit at exactly the hits remaining, so that the
  // edge is an integer: (coefficient + average cohesion) x hits / 100 x 100 %.
  cbtBasePercentAutoRet = 100;
  cbtCohBonusrAutoRetCoeff = 100 - stack.GetAvgCohesionPct();
  const int32_t atLimit = remaining;
  ASSERT_GT(atLimit, 0);

  other_->BattleSummary->OwnHitsInflicted1 = atLimit;
  EXPECT_NE(Stance(1), AutoRetreat);
  EXPECT_EQ(CountLogLinesWith({"Auto retreat triggered"}), 0);

  other_->BattleSummary->OwnHitsInflicted2 = 1;
  const int32_t ownRetreats = own_->BattleSummary->OwnRetreats;
  const int32_t oppRetreats = other_->BattleSummary->OppRetreats;
  EXPECT_EQ(Stance(1), AutoRetreat);
  EXPECT_EQ(CountLogLinesWith({"Auto retreat triggered"}), 1);
  EXPECT_EQ(own_->BattleSummary->OwnRetreats, ownRetreats + 1);
  EXPECT_EQ(other_->BattleSummary->OppRetreats, oppRetreats + 1);

  own[0]->SetInStructure(1);
  EXPECT_NE(Stance(1), AutoRetreat);
  EXPECT_EQ(CountLogLinesWith({"Auto retreat deactivated, everyone in CS."}), 1);
}

// Staying in battle drops the first unrouted stack's failed retreat.
TEST_F(CombatStanceTest, StayingDropsTheFirstUnroutedFailedRetreat) {
  Battle(3, 3);
  // Odds just above even: the chance rounds to 0 or 1, and no roll is below 1.
  other_->BattleSummary->OwnHitsInflicted1 = 1;
  for (TGroup* stack : {own[0], own[1]}) {
    stack->RetreatTested = 1;
    stack->DisengageFactionUID = other_->UID;
    stack->SetPosture(psOffensive);
  }
  own[0]->Routed = 1;
  ASSERT_EQ(own[1]->GetTargetMode(), tmDisengaging);
  EXPECT_EQ(Stance(1), Stay);
  EXPECT_EQ(CountLogLinesWith({"=> We want to stay in battle"}), 1);
  EXPECT_EQ(own[0]->GetTargetMode(), tmDisengaging);
  EXPECT_EQ(own[1]->GetTargetMode(), tmEngaged);
  EXPECT_EQ(own[1]->DisengageFactionUID, -1);
  EXPECT_EQ(own[1]->Posture, psDefensive);
  EXPECT_EQ(own[0]->Posture, psOffensive);
  EXPECT_EQ(CountLogLinesWith({"Own 1", "is no longer willing to retreat, switching to Defensive posture"}), 1);
}

// More than half the side's weight routed: the side routs.
TEST_F(CombatStanceTest, TheSideRoutsWhenMoreThanHalfOfItIsRouted) {
  Battle(3, 3);
  own[0]->Routed = 1;
  EXPECT_NE(Stance(1), Rout);  // a third routed
  own[1]->Routed = 1;
  EXPECT_EQ(Stance(1), Rout);
  EXPECT_EQ(own_->SideRouted, 1);
  EXPECT_EQ(CountLogLinesWith({"is routing!"}), 1);
  EXPECT_EQ(own_->BattleSummary->OwnRetreats, 1);
  rulCohesion = false;
  own_->SideRouted = 0;
  EXPECT_NE(Stance(1), Rout);
}

TEST_F(CombatStanceTest, HalfTheSideRoutedIsNoRout) {
  Battle(2, 2);
  own[0]->Routed = 1;
  EXPECT_NE(Stance(1), Rout);
  EXPECT_EQ(own_->SideRouted, 0);
}

// A retreat counts once for the side, and once for each faction its stacks fight.
TEST_F(CombatStanceTest, ARetreatCountsOnceForEachFactionFought) {
  Battle(3, 3);
  own_->RegisterRetreat(LandRegion);
  EXPECT_EQ(own_->BattleSummary->OwnRetreats, 1);
  EXPECT_EQ(other_->BattleSummary->OppRetreats, 1);
  for (TGroup* stack : own) stack->ClearTargets();
  own_->RegisterRetreat(LandRegion);
  EXPECT_EQ(own_->BattleSummary->OwnRetreats, 2);
  EXPECT_EQ(other_->BattleSummary->OppRetreats, 1);
}

// A stack that finds no region to retreat to counts in its side's summary
// and in the summary of the faction it fought.
TEST_F(CombatStanceTest, ARetreatWithoutRoomCountsOnBothSides) {
  Battle(1, 1);
  own[0]->LastTargetFactionUID = other_->UID;
  EXPECT_EQ(own[0]->MakeRetreat(0), -1);
  EXPECT_EQ(own_->BattleSummary->OwnRetreatsFailed, 1);
  EXPECT_EQ(own_->BattleSummary->OppRetreatsFailed, 0);
  EXPECT_EQ(other_->BattleSummary->OppRetreatsFailed, 1);
  EXPECT_EQ(other_->BattleSummary->OwnRetreatsFailed, 0);
}

// ---- Start-of-battle figures ----

TEST_F(CombatStanceTest, TheStartFiguresCountBothSides) {
  Battle(2, 1);
  TUnit* leader = AddUnitOf(*own[0], LeaderDef);
  ASSERT_NE(leader, nullptr);
  own[0]->Update(2);
  own[1]->SetOrder(soForcedMarch, true, false);
  own[1]->SetPosture(psOffensive);
  own[0]->SetEntrenchment(2);
  opp[0]->SetOrder(soAssault, true, false);
  Refresh(LandRegion);
  own_->BattleSummary->Reset();
  other_->BattleSummary->Reset();
  own_->StoreInitialCombatInfos(LandRegion);
  const TBattleSummary& s = *own_->BattleSummary;

  EXPECT_EQ(s.OwnAtStart.CountOf(Infantry), 6);
  EXPECT_EQ(s.OwnAtStart.CountOf(Guns), 4);
  EXPECT_EQ(s.OwnAtStart.CountOf(Leader), 1);
  EXPECT_EQ(s.OppAtStart.CountOf(Infantry), 3);
  EXPECT_EQ(s.OwnUnits, 10);  // the leader alone is not counted
  EXPECT_EQ(other_->BattleSummary->OppUnits, 10);
  EXPECT_EQ(s.OwnPower, own[0]->GetPower() + own[1]->GetPower());
  EXPECT_EQ(other_->BattleSummary->OppPower, s.OwnPower);
  EXPECT_EQ(s.OwnPosture, psOffensive);
  EXPECT_EQ(other_->BattleSummary->OppPosture, psOffensive);
  EXPECT_EQ(s.OwnCommanderModel, Leader);
  EXPECT_EQ(s.OwnLeadersText.substr(0, 2), "2|");
  EXPECT_EQ(std::count(s.OwnLeadersText.begin(), s.OwnLeadersText.end(), '|'), 6);
  EXPECT_EQ(s.OwnMen, own[0]->GetTotalMen() + own[1]->GetTotalMen());
  EXPECT_EQ(s.OppMen, opp[0]->GetTotalMen());
  // Eleven own sub-units: five of the stack on order 7, six of the entrenched one.
  EXPECT_EQ(s.OwnOrder7Perc, 5 * 100 / 11);
  EXPECT_EQ(s.OwnEntrenchment, 6 * 2 * 100 / 11);
  // The opposing side counted into this faction's figures.
  EXPECT_EQ(s.OppOrder7Perc, 0);
  EXPECT_EQ(s.Weather, weather_->GetWeather(LandRegion));
  // An assault order marks the opposing side's posture statistic.
  own_->BattleSummary->Reset();
  other_->StoreInitialCombatInfos(LandRegion);
  EXPECT_EQ(other_->BattleSummary->OwnPosture, -1);
  EXPECT_EQ(own_->BattleSummary->OppPosture, -1);
}

TEST_F(CombatStanceTest, WithoutARecordOfTheRegionNoFigureIsTaken) {
  Battle(1, 1);
  own_->BattleSummary->Reset();
  own_->StoreInitialCombatInfos(LandRegion - 1);
  EXPECT_EQ(CountLogLinesWith({"TFaction.StoreInitialCombatInfos", "Missing region data"}), 1);
  EXPECT_EQ(own_->BattleSummary->Weather, -1);
}

// ---- Guard commitment ----

// The side's leader carries a guard ability (kind 22, leader scope); the
// infantry are guards.
class GuardCommitTest : public CombatStanceTest {
 protected:
  GuardCommitTest() {
    guard_.UID = 70;
    guard_.Kind = 22;
    guard_.Appliance = AbiApplyLeader;
    // Param0..3 the rout thresholds, 4 the damage before the end, 5 the
    // percentage, 6 the value at commitment, 7 the value at the end, 8 the most guards.
    const int32_t params[] = {0, 0, 101, 101, 30, 60, 7, 9, 6};
    for (size_t i = 0; i < std::size(params); ++i) guard_.Params[i] = params[i];
    auto ability = std::make_unique<TAbiModel>();
    ability->AbiUID = guard_.UID;
    ability->Def = &guard_;
    ability->Level = 1;
    Models->Get(Leader)->Abilities.push_back(std::move(ability));
    Models->Get(Infantry)->Attributes = "*Guard*";
    Battle(1, 1);  // six guards on the own side: two brigades of three infantry
    AddUnitOf(*own[0], BrigadeDef);
    leader_ = AddUnitOf(*own[0], LeaderDef);
    own[0]->Update(2);
    Refresh(LandRegion);
  }
  ~GuardCommitTest() override {
    if (Models) Models->Get(Leader)->Abilities.clear();
  }
  TAbiDef guard_;
  TUnit* leader_ = nullptr;
};

TEST_F(GuardCommitTest, GuardsCommitWithinTheirNumberAndRoutThresholds) {
  ASSERT_TRUE(own_->CheckCommitGuard(LandRegion));
  EXPECT_EQ(own_->CommitCounter, 0);
  EXPECT_EQ(own_->CommitValue, 7);
  EXPECT_EQ(own_->CommitPercent, 60);

  guard_.Params[8] = 5;  // one guard too many
  EXPECT_FALSE(own_->CheckCommitGuard(LandRegion));
  guard_.Params[8] = 6;

  // Half the side routed: the first pair of thresholds at the edge and one beyond.
  TGroup& second = Stack(*own_, LandRegion, "Second line");
  AddUnitOf(second, BrigadeDef);
  second.SetTarget(opp[0]);
  Refresh(LandRegion);
  guard_.Params[8] = 9;
  const int32_t routed = commons_->GetRoutedPercent(own_, LandRegion, rrSelf);
  ASSERT_EQ(routed, 0);
  second.Routed = 1;
  const int32_t share = commons_->GetRoutedPercent(own_, LandRegion, rrSelf);
  ASSERT_GT(share, 0);
  guard_.Params[0] = share;
  EXPECT_TRUE(own_->CheckCommitGuard(LandRegion));
  guard_.Params[0] = share + 1;
  EXPECT_FALSE(own_->CheckCommitGuard(LandRegion));
  // The second pair alone.
  guard_.Params[2] = share;
  guard_.Params[3] = 0;
  EXPECT_TRUE(own_->CheckCommitGuard(LandRegion));
  guard_.Params[3] = 1;  // the enemy side is not routed
  EXPECT_FALSE(own_->CheckCommitGuard(LandRegion));
}

TEST_F(GuardCommitTest, ACommitmentUnderWayOrEndedIsNotCheckedAgain) {
  for (const uint8_t state : {uint8_t{1}, uint8_t{2}}) {
    own_->CommitState = state;
    EXPECT_FALSE(own_->CheckCommitGuard(LandRegion));
  }
  EXPECT_EQ(CountLogLinesWith({"TFaction.CheckCommitGuard", "Unexpected value to Faction commit"}), 2);
}

TEST_F(GuardCommitTest, TheCommitmentEndsPastItsDamageOrWhenForced) {
  own_->CommitState = 0;
  own_->UpdateCommitGuard(LandRegion, 50, true);
  EXPECT_EQ(own_->CommitCounter, 0) << "nothing counts before the commitment";

  own_->CommitState = 1;
  own_->CommitValue = 7;
  own_->UpdateCommitGuard(LandRegion, 30, false);
  EXPECT_EQ(own_->CommitCounter, 30);
  EXPECT_EQ(own_->CommitState, 1) << "30 is not past 30";
  own_->UpdateCommitGuard(LandRegion, 1, false);
  EXPECT_EQ(own_->CommitState, 2);
  EXPECT_EQ(own_->CommitValue, 9);

  own_->CommitState = 1;
  own_->CommitCounter = 0;
  own_->UpdateCommitGuard(LandRegion, 0, true);
  EXPECT_EQ(own_->CommitState, 2);
  EXPECT_EQ(own_->CommitValue, 9);
}

TEST_F(GuardCommitTest, WithoutALeaderTheCommitmentFlipsAndDoubles) {
  own[0]->RemoveUnit(leader_, false);
  own[0]->Update(2);
  own_->CommitState = 1;
  own_->CommitValue = 7;
  own_->UpdateCommitGuard(LandRegion, 1, false);
  EXPECT_EQ(own_->CommitValue, -14);
  EXPECT_EQ(own_->CommitState, 2);
  own_->CommitState = 0;
  EXPECT_FALSE(own_->CheckCommitGuard(LandRegion));
}

}  // namespace
}  // namespace tolk
