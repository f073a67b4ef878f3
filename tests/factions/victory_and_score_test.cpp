// Tests of a faction's objectives, region VP and victory state, its VP rank and target, its VP and engagement
// income, the morale efficiency, its best objective cities and the score ranks, on the demo scenario's factions and
// regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/percentages.h"
#include "core/rounding.h"
#include "definitions/merchandise.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/research_items.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {
namespace {

// Demo regions: Ardenia's capital city (VP 10, city level 5), its second
// city (VP 3, level 2) and a plain region of VP 1; Volskia's capital (VP 10).
constexpr int32_t ArdCapital = 8, ArdTown = 15, ArdPlain = 1, VolCapital = 11;
// Ardenia's regions hold 21 VP at the start.
constexpr int32_t ArdStartVP = 21;

class VictoryTest : public testing::DemoGameTest {
 protected:
  VictoryTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulNationalMorale = 1;
    rulDiplomacyMode = 1;
    game_.CurrentTurn = 5;
    game_.LastTurn = 36;
    ard_ = game_.FindFactionByTag("ARD");
    vol_ = game_.FindFactionByTag("VOL");
    mar_ = game_.FindFactionByTag("MAR");
    cmn_ = game_.FindFactionByTag("CMN");
    hcl_ = game_.FindFactionByTag("HCL");
    if (!loaded_ || !ard_ || !vol_ || !mar_ || !cmn_ || !hcl_) return;
    for (TFaction* f : All()) {
      f->SetVP(0);
      f->SetMorale(100);
      f->ClearObjectives();
      f->AILevel = 0;
      f->Passive = 0;
      f->SuddenDeath = 0;
      f->VictoryLevel = 0;
      f->RegionsVP = -1;
      f->ObjectivesHeld = -1;
    }
    game_.VPLeader = nullptr;
    game_.VPRunnerUp = nullptr;
  }

  std::vector<TFaction*> All() const { return {ard_, vol_, mar_, cmn_, hcl_}; }
  bool Ready() const { return loaded_ && ard_ && vol_ && mar_ && cmn_ && hcl_; }

  // Hands a region without structures to the faction by control.
  void GiveRegion(int32_t regionUID, TFaction& to) {
    for (TFaction* f : {ard_, vol_, mar_}) f->Regions->Fetch(regionUID, true)->SetControl(f == &to ? 100 : 0);
    // Under the scenario's loyalty rule a loyal population holds the points.
    to.Regions->Fetch(regionUID, true)->SetLoyalty(100);
    game_.RegionCmns->Update(regionUID, 4 | 16);
    ASSERT_EQ(game_.RegionCmns->GetOwner(regionUID), &to);
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ard_ = nullptr;
  TFaction* vol_ = nullptr;
  TFaction* mar_ = nullptr;
  TFaction* cmn_ = nullptr;
  TFaction* hcl_ = nullptr;  // the hill clans, a tribe, last in the list
};

TEST_F(VictoryTest, RegionVPCountTheRegionsTheFactionHoldsAndTheObjectivesItKeeps) {
  ASSERT_TRUE(Ready());
  EXPECT_EQ(ard_->GetRegionsVP(), ArdStartVP);
  EXPECT_EQ(cmn_->GetRegionsVP(), 0) << "a faction without regions";
  GiveRegion(ArdPlain, *vol_);
  // The figures stay cached until they are worked out again.
  EXPECT_EQ(ard_->GetRegionsVP(), ArdStartVP);
  ard_->CalcVictoryCounts();
  vol_->CalcVictoryCounts();
  EXPECT_EQ(ard_->GetRegionsVP(), ArdStartVP - 1);
  EXPECT_EQ(vol_->GetRegionsVP(), ArdStartVP + 1);
  // A blocked region counts for nobody.
  game_.RegionCmns->Get(ArdCapital)->BlockState = 1;
  ard_->CalcRegionsVP();
  EXPECT_EQ(ard_->GetRegionsVP(), ArdStartVP - 1 - 10);
  game_.RegionCmns->Get(ArdCapital)->BlockState = 0;

  // Its own city is held; a rival's capital is not.
  ard_->SetObjective(ArdCapital, 10);
  ard_->SetObjective(VolCapital, 10);
  ard_->CalcRegionsVP();
  EXPECT_EQ(ard_->GetObjectivesHeld(), 1);
  EXPECT_EQ(ard_->GetObjectivesCount(), 2);
}

TEST_F(VictoryTest, ObjectivesKeepValuesOfOneOrMoreAndTheCapitalWeighsOnTheirValue) {
  ASSERT_TRUE(Ready());
  ard_->SetObjective(ArdCapital, 2);
  ard_->SetObjective(ArdTown, 1);
  ard_->SetObjective(ArdPlain, 0);  // never added
  EXPECT_EQ(ard_->GetObjectivesCount(), 2);
  EXPECT_TRUE(ard_->IsObjectiveRegion(ArdTown));
  EXPECT_FALSE(ard_->IsObjectiveRegion(ArdPlain));
  // The capital coefficient of the demo's capital is 100.
  EXPECT_EQ(ard_->GetObjectiveValue(ArdCapital), 200);
  EXPECT_EQ(ard_->GetObjectiveValue(ArdTown), 1);
  EXPECT_EQ(ard_->GetObjectiveValue(ArdPlain), 0);
  EXPECT_EQ(ard_->GetObjectiveRegion(1), ArdTown);
  EXPECT_EQ(ard_->GetObjectiveValueAt(1), 1);
  EXPECT_EQ(ard_->GetObjectiveRegion(2), -1);
  EXPECT_EQ(ard_->GetObjectiveValueAt(2), -1);
  // A value below 1 removes an objective.
  ard_->SetObjective(ArdTown, 0);
  EXPECT_FALSE(ard_->IsObjectiveRegion(ArdTown));
  EXPECT_EQ(ard_->GetObjectivesCount(), 1);

  // Who owns the objectives: their values, or their VP grades.
  vol_->SetObjective(ArdCapital, 6);
  vol_->SetObjective(ArdTown, 5);
  vol_->SetObjective(VolCapital, 9);
  EXPECT_EQ(vol_->GetObjectivesOwnedBy(ard_, false), 11);
  EXPECT_EQ(vol_->GetObjectivesOwnedBy(ard_, true), 3 + 2);
  ard_->ClearObjectives();
  EXPECT_EQ(ard_->GetObjectivesCount(), 0);
}

TEST_F(VictoryTest, TheVictoryStateFollowsTheModeTheTurnAndTheFigures) {
  ASSERT_TRUE(Ready());
  struct Case {
    const char* what;
    int32_t mode, turn, suddenDeath, passive, level, morale, vpOwn, vpVol, expected;
  };
  // The last turn is 36; Ardenia holds 21 region VP and no objectives.
  const Case cases[] = {
      {"before the last turn nothing counts", 1, 35, 0, 0, 0, 100, 0, 0, 0},
      {"sudden death: the level met", 1, 5, 1, 0, ArdStartVP, 100, 0, 0, 1},
      {"sudden death: one below the level", 1, 5, 1, 0, ArdStartVP + 1, 100, 0, 0, 0},
      {"passive, even at the last turn", 1, 36, 1, 1, 0, 100, 0, 0, 0},
      {"last turn, a rival with as many VP", 1, 36, 0, 0, 99, 100, 7, 7, 3},
      {"last turn, every rival below", 1, 36, 0, 0, 99, 100, 8, 7, 5},
      {"past the last turn, a tie", 1, 40, 0, 0, 99, 100, 7, 7, 3},
      {"morale at the win level", 2, 5, 1, 0, 0, 120, 0, 0, 1},
      {"morale one below the win level", 2, 5, 1, 0, 0, 119, 0, 0, 0},
      {"morale at the lose level", 2, 5, 1, 0, 0, 40, 0, 0, 2},
      {"morale one above the lose level", 2, 5, 1, 0, 0, 41, 0, 0, 0},
      {"an unknown mode tests nothing", 4, 5, 1, 0, 0, 100, 0, 0, 0},
  };
  ard_->MoraleWinLevel = 120;
  ard_->MoraleLoseLevel = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rulNationalMorale = c.mode;
    game_.CurrentTurn = c.turn;
    ard_->SuddenDeath = c.suddenDeath;
    ard_->Passive = c.passive;
    ard_->VictoryLevel = c.level;
    ard_->SetMorale(c.morale);
    ard_->SetVP(c.vpOwn);
    vol_->SetVP(c.vpVol);
    EXPECT_EQ(ard_->CheckVictoryConditions(), c.expected);
  }
}

TEST_F(VictoryTest, ObjectivesMustAllBeHeldAndNativesAreNoRivalsAtTheEnd) {
  ASSERT_TRUE(Ready());
  ard_->SuddenDeath = 1;
  ard_->SetObjective(ArdCapital, 10);
  ard_->CalcRegionsVP();
  EXPECT_EQ(ard_->CheckVictoryConditions(), 1);
  ard_->SetObjective(VolCapital, 10);
  ard_->CalcRegionsVP();
  EXPECT_EQ(ard_->CheckVictoryConditions(), 0);

  // At the end a native faction with more VP does not outdo anyone.
  ard_->SuddenDeath = 0;
  game_.CurrentTurn = game_.LastTurn;
  ard_->SetVP(5);
  cmn_->SetFactionKind(3);
  cmn_->SetVP(50);
  EXPECT_EQ(ard_->CheckVictoryConditions(), 5);
  cmn_->SetFactionKind(2);
  EXPECT_EQ(ard_->CheckVictoryConditions(), 3);
}

TEST_F(VictoryTest, InTheVPModeOnlyAFactionOfKindZeroWinsAgainstItsTarget) {
  ASSERT_TRUE(Ready());
  rulNationalMorale = 3;
  game_.VPLeader = vol_;
  vol_->SetVP(100);  // the target is 101
  for (TFaction* f : {ard_, cmn_}) {
    f->SuddenDeath = 1;
    f->SetVP(101);
  }
  EXPECT_EQ(ard_->GetVPTarget(), 101);
  EXPECT_EQ(ard_->CheckVictoryConditions(), 1);
  ard_->SetVP(100);
  EXPECT_EQ(ard_->CheckVictoryConditions(), 0);
  EXPECT_EQ(cmn_->CheckVictoryConditions(), 0) << "kind 2";
  game_.CurrentTurn = game_.LastTurn;
  EXPECT_EQ(cmn_->CheckVictoryConditions(), 0) << "kind 2, even at the last turn";
}

TEST_F(VictoryTest, TheVPTargetIsAShareOfTheLeadersOrTheRunnerUpsVP) {
  ASSERT_TRUE(Ready());
  EXPECT_EQ(ard_->GetVPTarget(), 10000) << "no leader and no player";
  game_.VPLeader = vol_;
  game_.VPRunnerUp = mar_;
  vol_->SetVP(200);
  mar_->SetVP(50);
  struct Case {
    int32_t level, rank, expected;
  };
  // Ranked first, Ardenia chases the runner-up; any other rank, the leader.
  // 101 % of 50 is 50.5, which rounds to the even 50.
  const Case cases[] = {{0, 1, 50}, {0, 2, 202}, {101, 2, 202}, {150, 2, 300}, {150, 1, 75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " rank " << c.rank);
    ard_->VictoryLevel = c.level;
    game_.VPRanksAll.Clear();
    game_.VPRanksAll.Add(ard_->UID, c.rank);
    EXPECT_EQ(ard_->GetVPTarget(), c.expected);
  }
  // A faction of another kind never chases the runner-up.
  cmn_->VictoryLevel = 0;
  game_.VPRanksAll.Add(cmn_->UID, 1);
  EXPECT_EQ(cmn_->GetVPTarget(), 202);
  // A leader without VP still needs one.
  vol_->SetVP(0);
  EXPECT_EQ(cmn_->GetVPTarget(), 1);
}

TEST_F(VictoryTest, EqualVPShareARankAndTheKindZeroRankCountsOnlyThoseRivals) {
  ASSERT_TRUE(Ready());
  ard_->SetVP(10);
  vol_->SetVP(10);
  mar_->SetVP(11);
  cmn_->SetVP(30);
  EXPECT_EQ(ard_->GetVPRank(false), 3);
  EXPECT_EQ(vol_->GetVPRank(false), 3);
  EXPECT_EQ(ard_->GetVPRank(true), 2) << "the rival of kind 2 is not counted";
  EXPECT_EQ(cmn_->GetVPRank(true), 1);
  mar_->SetVP(10);
  EXPECT_EQ(ard_->GetVPRank(true), 1);
}

TEST_F(VictoryTest, MoraleCountsByTensHalvesToTheEvenTen) {
  ASSERT_TRUE(Ready());
  struct Case {
    int32_t morale, efficiency;
  };
  const Case cases[] = {{45, 70}, {55, 80}, {44, 70}, {46, 75}, {94, 95}, {95, 100},
                        {100, 100}, {0, 50}, {150, 125}, {200, 125}};
  for (const Case& c : cases) {
    ard_->SetMorale(c.morale);
    EXPECT_EQ(ard_->GetMoraleEfficiency(), c.efficiency) << c.morale;
  }
}

// The efficiency is worked in integers; over every morale it must equal
// rounding morale / 10 half to even, then 100 - 50 * (100 - tens) / 100,
// capped at 125, as it reads in decimals. The stock is written as a save
// would hold it, so that a negative morale is asked too (SetMorale keeps none
// below 1); the extremes check that nothing overflows.
TEST_F(VictoryTest, MoraleEfficiencyInIntegersAnswersAsTheDecimalFormula) {
  ASSERT_TRUE(Ready());
  std::vector<int32_t> morales = {INT32_MIN, INT32_MIN + 5, INT32_MAX, INT32_MAX - 2, 2147483645, -2147483645};
  for (int32_t m = -260; m <= 260; ++m) morales.push_back(m);
  for (const int32_t morale : morales) {
    ard_->Resources.SetValue(MoraleAssetUID, morale, false, false);
    const int32_t held = ard_->GetMorale();
    ASSERT_EQ(held, morale);
    const double tens = RoundHalfEven(held / 10.0) * 10.0;
    const int32_t decimal = std::min(125, RoundToInt32(100.0 - 50.0 * (100.0 - tens) / 100.0));
    EXPECT_EQ(ard_->GetMoraleEfficiency(), decimal) << morale;
  }
}

TEST_F(VictoryTest, VPIncomeGrowsWithHeldObjectivesRulersAndComputerLevel) {
  ASSERT_TRUE(Ready());
  struct Case {
    const char* what;
    bool objective;
    int32_t aiLevel, coeff, expected;
  };
  // 21 region VP; the capital as an objective of value 10 adds its grade 3.
  // The rulers' diplomacy rating is the neutral 5.
  const Case cases[] = {
      {"regions only", false, 0, 100, 21},
      {"a held objective adds its grade", true, 0, 100, 24},
      {"computer level 1 adds nothing", true, 1, 100, 24},
      {"computer level 2 adds 20 %", true, 2, 100, 29},
      {"computer level 3 adds 30 %", true, 3, 100, 31},
      {"computer level 4 adds 45 %", true, 4, 100, 35},
      {"half the coefficient", false, 0, 50, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ard_->ClearObjectives();
    if (c.objective) ard_->SetObjective(ArdCapital, 10);
    ard_->AILevel = c.aiLevel;
    vicVPGainFromObjCoeff = c.coeff;
    EXPECT_EQ(ard_->CalcVPIncome(), c.expected);
  }
  // An objective held by someone else gives nothing.
  vicVPGainFromObjCoeff = 100;
  ard_->AILevel = 0;
  ard_->ClearObjectives();
  ard_->SetObjective(VolCapital, 10);
  EXPECT_EQ(ard_->CalcVPIncome(), ArdStartVP);
  // Under rated rulers every diplomacy point above the neutral one adds
  // rulerChangeVPAccrualGain percent; below that mode the rating is the neutral one.
  ard_->ClearObjectives();
  rulerNoChangeValue = 4;
  EXPECT_EQ(ard_->CalcVPIncome(), ArdStartVP);
  rulDiplomacyMode = 2;
  ASSERT_EQ(ard_->GetDiplomacyRating(), 9);
  EXPECT_EQ(ard_->CalcVPIncome(), 26);  // 125 % of 21 is 26.25
  rulerNoChangeValue = 5;
  EXPECT_EQ(ard_->CalcVPIncome(), 25);  // 120 % of 21 is 25.2
}

TEST_F(VictoryTest, AnAlliedSupporterWithRegionsAddsHalfItsCapitalLevelUpToAQuarterOfTheVP) {
  ASSERT_TRUE(Ready());
  rulDiplomacyMode = 2;
  ASSERT_EQ(ard_->GetDiplomacyRating(), 9);
  rulerNoChangeValue = 9;  // the income at 100 %
  auto def = std::make_unique<TDiplomacyDef>();
  def->UID = GameDiplomacyDefs().Count();
  def->Name = "Diplomatic Support";
  def->Attributes = "*DipSupport*";
  const int32_t option = GameDiplomacyDefs().Add(std::move(def));
  const auto support = [option](const TFaction* sender, const TFaction* receiver) {
    TDiploObjectStruc record;
    TDiploObject::ResetRecord(record);
    record.SenderUID = sender->UID;
    record.ReceiverUID = receiver->UID;
    record.StartTurn = 1;
    record.EndTurn = 99;
    record.DefIndex = option;
    record.State = DiploInEffect;
    return GameDiploObjects().AddNew(record);
  };
  ASSERT_NE(support(ard_, vol_), nullptr);
  struct Case {
    int32_t relation, expected;
  };
  // Volskia's capital city is of level 5: 5 div 2 = 2 more, while a quarter
  // of Ardenia's 21 VP is 5; an ally only from a relation of 25.
  const Case cases[] = {{25, 23}, {24, ArdStartVP}, {100, 23}};
  for (const Case& c : cases) {
    vol_->AlterRelationship(ard_, c.relation, false);
    EXPECT_EQ(ard_->CalcVPIncome(), c.expected) << c.relation;
  }
  // The supporter is the receiver of the item: the item Volskia sends gives Ardenia nothing.
  vol_->AlterRelationship(ard_, 25, false);
  rulerNoChangeValue = vol_->GetDiplomacyRating();
  EXPECT_EQ(vol_->CalcVPIncome(), 21);
  rulerNoChangeValue = 9;
  // A quarter of the VP caps the support: with 7 region VP, 7 div 4 = 1.
  for (int32_t region : {ArdCapital, ArdTown, ArdPlain}) game_.RegionCmns->Get(region)->BlockState = 1;
  ard_->CalcRegionsVP();
  ASSERT_EQ(ard_->GetRegionsVP(), 7);
  EXPECT_EQ(ard_->CalcVPIncome(), 7 + 1);
  // Below the mode of diplomatic items nobody supports.
  rulDiplomacyMode = 1;
  rulerNoChangeValue = 5;
  EXPECT_EQ(ard_->CalcVPIncome(), 7);
}

TEST_F(VictoryTest, EngagementPointsComeFromRegionVPAndHeldObjectiveGrades) {
  ASSERT_TRUE(Ready());
  ard_->SetObjective(ArdCapital, 10);
  ard_->SetObjective(ArdTown, 3);
  struct Case {
    int32_t strat, obj, expected;
  };
  // 21 region VP; held grades 3 and 2. 50 % of 21 is 10.5, which rounds to the even 10.
  const Case cases[] = {{100, 1, 26}, {50, 1, 15}, {100, 2, 31}, {0, 0, 0}};
  for (const Case& c : cases) {
    eptEngagementPtsStrat = c.strat;
    eptEngagementPtsObj = c.obj;
    EXPECT_EQ(ard_->CalcEPIncome(), c.expected) << c.strat << " " << c.obj;
  }
}

TEST_F(VictoryTest, TheBestObjectiveCityIsLoyalValuedByObjectiveAndCityLevel) {
  ASSERT_TRUE(Ready());
  TRegion* capital = ard_->Regions->Fetch(ArdCapital, true);
  TRegion* town = ard_->Regions->Fetch(ArdTown, true);
  capital->SetLoyalty(50);
  town->SetLoyalty(50);
  ard_->SetObjective(ArdPlain, 20);  // no city
  ard_->SetObjective(ArdCapital, 1);  // 1 + 5 div 2 = 3
  ard_->SetObjective(ArdTown, 2);     // 2 + 2 div 2 = 3
  EXPECT_EQ(ard_->FindBestObjectiveCity(nullptr, false), capital) << "the first of equal scores";
  ard_->SetObjective(ArdTown, 3);
  EXPECT_EQ(ard_->FindBestObjectiveCity(nullptr, false), town);
  town->SetLoyalty(49);
  EXPECT_EQ(ard_->FindBestObjectiveCity(nullptr, false), capital) << "a city below 50 loyalty";
  town->SetLoyalty(50);
  const std::vector<TRegion*> exclusions{town};
  EXPECT_EQ(ard_->FindBestObjectiveCity(&exclusions, false), capital);

  // The list leaves the capitals out and stops when no city is left.
  std::vector<TRegion*> best{capital};
  ard_->ListBestObjectiveCities(3, best);
  EXPECT_EQ(best, std::vector<TRegion*>{town});
  ard_->ListBestObjectiveCities(0, best);
  EXPECT_TRUE(best.empty());
}

TEST_F(VictoryTest, ScoreRanksPutTheLaterPositionFirstOnEqualScoresAndAreComputedOnce) {
  ASSERT_TRUE(Ready());
  // Ardenia first in the list, the hill clans last: all at 0 VP the later
  // position takes the better rank of the victory component.
  std::array<int32_t, TFaction::ScoreFields> scores{};
  ard_->CalcScores(scores);
  EXPECT_EQ(scores[7], 0);
  EXPECT_EQ(scores[15], 5);
  EXPECT_EQ(hcl_->Scores[15], 1);
  EXPECT_EQ(cmn_->Scores[15], 2);
  EXPECT_EQ(mar_->Scores[15], 3);
  EXPECT_EQ(vol_->Scores[15], 4);
  // Every faction has a total rank of its own, 1 to 5, and the total sums the components.
  std::vector<int32_t> totals;
  for (TFaction* f : All()) {
    int32_t sum = 0;
    for (size_t k = 1; k <= 7; ++k) sum += f->Scores[k];
    EXPECT_EQ(f->Scores[0], sum) << f->GetFactionTag();
    totals.push_back(f->Scores[8]);
  }
  std::sort(totals.begin(), totals.end());
  EXPECT_EQ(totals, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  // The records stand until the factions are made anew.
  ard_->SetVP(150);
  ard_->CalcScores(scores);
  EXPECT_EQ(scores[7], 0);
  EXPECT_EQ(scores[15], 5);
}

TEST_F(VictoryTest, TheMilitaryComponentCountsTheSavedLandDomainOneAndNavalPowerByFifties) {
  ASSERT_TRUE(Ready());
  struct Case {
    const char* totals;
    int32_t military;
  };
  // The saved totals: land and domain 1 together, naval, land, domain 1.
  // 75 is 1.5 fifties, which rounds to the even 2; 25 is half a fifty, 0.
  const Case cases[] = {{"999|30|75|25", 3}, {"999|0|50|25", 2}, {"999|0|25|0", 0}, {"0|125|0|0", 2}};
  for (const Case& c : cases) {
    ard_->TextSlots[TFaction::TextPowerTotals] = c.totals;
    ard_->Scores.fill(0);
    std::array<int32_t, TFaction::ScoreFields> scores{};
    ard_->CalcScores(scores);
    EXPECT_EQ(scores[1], c.military) << c.totals;
    EXPECT_EQ(scores[4], ard_->GetResearchScore());
  }
  EXPECT_EQ(ard_->GetResearchScore(), 2 * ard_->Research->Count());
}

TEST_F(VictoryTest, TheVictoryComponentRewardsAWinAndQuartersAMoraleDefeat) {
  ASSERT_TRUE(Ready());
  rulNationalMorale = 2;
  ard_->SuddenDeath = 1;
  ard_->MoraleWinLevel = 150;
  ard_->MoraleLoseLevel = 20;
  struct Case {
    int32_t vp, morale, expected;
  };
  // 22 VP make round(1.47) = 1 point, 23 make 2, 98 make 7 (6.53).
  const Case cases[] = {{22, 100, 1}, {23, 100, 2}, {98, 100, 7}, {98, 150, 1007}, {98, 20, 1}, {45, 20, 0}};
  for (const Case& c : cases) {
    ard_->SetVP(c.vp);
    ard_->SetMorale(c.morale);
    EXPECT_EQ(ard_->GetVictoryScore(), c.expected) << c.vp << " " << c.morale;
  }
  // A better victory score ranks Ardenia first.
  ard_->SetVP(15);
  ard_->SetMorale(100);
  std::array<int32_t, TFaction::ScoreFields> scores{};
  ard_->CalcScores(scores);
  EXPECT_EQ(scores[7], 1);
  EXPECT_EQ(scores[15], 1);
  EXPECT_EQ(hcl_->Scores[15], 2);
  EXPECT_EQ(cmn_->Scores[15], 3);
}

}  // namespace
}  // namespace tolk
