// Tests of the engagement points the major factions gain at the start of a turn and of the victory step at its end
// on the demo scenario: the VP income and its history, the winner and loser among the qualified factions, the
// outcomes of the others, the end messages, and the reminders once the game is over.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosting/host.h"
#include "hosted_demo_fixture.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {
namespace {

// Ardenia and Volskia hold 21 region VP each at the start, the Marisc League
// one fewer (the hill clans hold Capoferro); this plain region of Ardenia
// holds 1 of them.
constexpr int32_t VictoryStepStartVP = 21;
constexpr int32_t VictoryStepPlainRegion = 1;
constexpr int32_t VictoryEventKind = 65, DefeatEventKind = 66;
constexpr int32_t HistoryVPGainedItem = 1058;

class VictoryStepTest : public testing::DemoGameTest {
 protected:
  VictoryStepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulNationalMorale = 1;
    // Relations make allies (25 or more) and enemies (below 0).
    rulDiplomacyMode = 1;
    eptEngagementPtsStrat = 100;
    eptEngagementPtsObj = 1;
    game_.CurrentTurn = 5;
    game_.LastTurn = 36;
    ard_ = game_.FindFactionByTag("ARD");
    vol_ = game_.FindFactionByTag("VOL");
    mar_ = game_.FindFactionByTag("MAR");
    cmn_ = game_.FindFactionByTag("CMN");
    hcl_ = game_.FindFactionByTag("HCL");
    if (!Ready()) return;
    for (TFaction* f : All()) {
      for (TFaction* g : All()) f->AlterRelationship(g, 0, false);
      f->SetVP(0);
      f->SetMorale(100);
      f->SetEngagementPts(0);
      f->ClearObjectives();
      f->AILevel = 0;
      f->Passive = 0;
      f->SuddenDeath = 0;
      f->VictoryLevel = 999;
      f->GameEndState = 0;
      f->Events->Clear();
      f->WinParams = "Triumph|1|" + f->GetFactionTag() + " wins|win.bmp|0|";
      f->WinParamsVP = "Shared triumph|1|" + f->GetFactionTag() + " shares|win.bmp|0|";
      f->LoseParams = "Ruin|1|" + f->GetFactionTag() + " falls|lose.bmp|0|";
      f->LoseParamsVP = "Eclipse|1|" + f->GetFactionTag() + " fades|lose.bmp|0|";
    }
    game_.VPLeader = nullptr;
    game_.VPRunnerUp = nullptr;
  }

  std::vector<TFaction*> All() const { return {ard_, vol_, mar_, cmn_, hcl_}; }
  static void Relate(TFaction* a, TFaction* b, int32_t value) { a->AlterRelationship(b, value, false); }
  bool Ready() const { return loaded_ && ard_ && vol_ && mar_ && cmn_ && hcl_; }

  std::vector<int32_t> Outcomes() const {
    std::vector<int32_t> outcomes;
    for (const TFaction* f : All()) outcomes.push_back(f->GameEndState);
    return outcomes;
  }

  // Hands a region without structures to the faction, with a loyal population.
  void GiveRegion(int32_t regionUID, TFaction& to) {
    for (TFaction* f : All()) f->Regions->Fetch(regionUID, true)->SetControl(f == &to ? 100 : 0);
    to.Regions->Fetch(regionUID, true)->SetLoyalty(100);
    game_.RegionCmns->Update(regionUID, 4 | 16);
    ASSERT_EQ(game_.RegionCmns->GetOwner(regionUID), &to);
    for (TFaction* f : All()) f->CalcRegionsVP();
  }

  // The faction's messages of a kind, and those whose text is the key.
  static int32_t CountKind(const TFaction& f, int32_t kind) { return testing::CountEvents(f, kind); }
  static int32_t CountText(const TFaction& f, const std::string& text) {
    int32_t n = 0;
    for (int32_t i = 0; i < f.Events->Count(); ++i) n += f.Events->GetEvent(i)->Text == text ? 1 : 0;
    return n;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ard_ = nullptr;
  TFaction* vol_ = nullptr;
  TFaction* mar_ = nullptr;
  TFaction* cmn_ = nullptr;
  TFaction* hcl_ = nullptr;  // the hill clans, a tribe holding Capoferro
};

TEST_F(VictoryStepTest, EngagementPointsGoToMajorFactionsOnlyEveryTurn) {
  ASSERT_TRUE(Ready());
  ASSERT_FALSE(cmn_->IsMajor());
  GiveRegion(VictoryStepPlainRegion, *cmn_);
  ASSERT_EQ(cmn_->GetRegionsVP(), 1);
  ASSERT_TRUE(game_.Host->CheckEngagementPtsGain());
  EXPECT_EQ(ard_->GetEngagementPts(), VictoryStepStartVP - 1);
  EXPECT_EQ(vol_->GetEngagementPts(), VictoryStepStartVP);
  EXPECT_EQ(cmn_->GetEngagementPts(), 0) << "not a major faction";
  ASSERT_TRUE(game_.Host->CheckEngagementPtsGain());
  EXPECT_EQ(vol_->GetEngagementPts(), 2 * VictoryStepStartVP);
}

TEST_F(VictoryStepTest, EveryFactionButNativesGainsItsVPIncomeAndTheHistoryRecordsIt) {
  ASSERT_TRUE(Ready());
  GiveRegion(VictoryStepPlainRegion, *cmn_);
  cmn_->SetFactionKind(3);
  // The commons meet their level at once, yet a native faction never qualifies.
  cmn_->SuddenDeath = 1;
  cmn_->VictoryLevel = 1;
  ASSERT_EQ(cmn_->CheckVictoryConditions(), 1);
  ASSERT_TRUE(game_.Host->CheckVictory());
  EXPECT_EQ(ard_->GetVP(), VictoryStepStartVP - 1);
  EXPECT_EQ(mar_->GetVP(), VictoryStepStartVP - 1);
  EXPECT_EQ(ard_->History->GetTurnData(HistoryVPGainedItem, game_.CurrentTurn), VictoryStepStartVP - 1);
  EXPECT_EQ(cmn_->GetVP(), 0) << "a native faction";
  // Nobody qualified before the last turn: no outcome and no end message.
  EXPECT_EQ(Outcomes(), (std::vector<int32_t>{0, 0, 0, 0, 0}));
  for (TFaction* f : All()) {
    EXPECT_EQ(CountKind(*f, VictoryEventKind), 0);
    EXPECT_EQ(CountKind(*f, DefeatEventKind), 0);
  }
  // Of another kind the commons win.
  cmn_->SetFactionKind(2);
  ASSERT_TRUE(game_.Host->CheckVictory());
  EXPECT_EQ(cmn_->GameEndState, 1);
}

TEST_F(VictoryStepTest, OfTwoWinnersWithEqualVPTheEarlierWinsAndItsAlliesShareTheVictory) {
  ASSERT_TRUE(Ready());
  struct Case {
    const char* what;
    int32_t volHeadStart;
    std::vector<int32_t> outcomes;
  };
  // Ardenia and Volskia both meet their level; the Marisc League is Ardenia's
  // ally, the commons nobody's.
  const Case cases[] = {
      {"equal VP: Ardenia, earlier in the list", 0, {1, 1, 5, 2, 2}},
      {"one VP more: Volskia", 1, {1, 1, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (TFaction* f : All()) {
      f->GameEndState = 0;
      f->SetVP(0);
      f->Events->Clear();
    }
    for (TFaction* f : {ard_, vol_}) {
      f->SuddenDeath = 1;
      f->VictoryLevel = VictoryStepStartVP;
    }
    Relate(mar_, ard_, 25);
    vol_->SetVP(c.volHeadStart);
    ASSERT_TRUE(game_.Host->CheckVictory());
    EXPECT_EQ(Outcomes(), c.outcomes);
    EXPECT_EQ(CountKind(*ard_, VictoryEventKind), 1);
    EXPECT_EQ(CountText(*ard_, "ARD wins"), 1);
    EXPECT_EQ(CountText(*mar_, "MAR shares"), c.outcomes[2] == 5 ? 1 : 0);
    EXPECT_EQ(CountText(*mar_, "MAR falls"), c.outcomes[2] == 2 ? 1 : 0);
    EXPECT_EQ(CountText(*cmn_, "CMN falls"), 1);
  }
}

TEST_F(VictoryStepTest, ALoserByMoraleMakesItsEnemiesWinnersAndItsAlliesLosers) {
  ASSERT_TRUE(Ready());
  rulNationalMorale = 2;
  for (TFaction* f : All()) {
    f->MoraleWinLevel = 150;
    f->MoraleLoseLevel = 20;
  }
  ard_->SuddenDeath = 1;
  ard_->SetMorale(20);
  Relate(vol_, ard_, -1);
  Relate(mar_, ard_, 25);
  Relate(cmn_, ard_, 24);
  ASSERT_TRUE(game_.Host->CheckVictory());
  // Volskia is Ardenia's enemy, the Marisc League its ally, the commons and the clans neither.
  EXPECT_EQ(Outcomes(), (std::vector<int32_t>{2, 1, 3, 5, 5}));
  EXPECT_EQ(CountText(*ard_, "ARD falls"), 1);
  EXPECT_EQ(CountText(*mar_, "MAR fades"), 1);
  EXPECT_EQ(CountText(*vol_, "VOL wins"), 1);

  // One morale point above the lose level nobody loses.
  for (TFaction* f : All()) f->GameEndState = 0;
  ard_->SetMorale(21);
  ASSERT_TRUE(game_.Host->CheckVictory());
  EXPECT_EQ(Outcomes(), (std::vector<int32_t>{0, 0, 0, 0, 0}));
}

TEST_F(VictoryStepTest, OfTwoLosersTheOneWithFewerVPDecidesAndEqualVPKeepTheEarlier) {
  ASSERT_TRUE(Ready());
  rulNationalMorale = 2;
  for (TFaction* f : All()) {
    f->MoraleWinLevel = 150;
    f->MoraleLoseLevel = 20;
  }
  for (TFaction* f : {ard_, vol_}) {
    f->SuddenDeath = 1;
    f->SetMorale(10);
  }
  // The Marisc League stands with Volskia: it shares the defeat only when
  // Volskia is the loser. The commons are at war with both.
  Relate(mar_, vol_, 25);
  Relate(cmn_, vol_, -10);
  Relate(cmn_, ard_, -10);
  vol_->SetVP(-1);  // one fewer after both gain their 21
  ASSERT_TRUE(game_.Host->CheckVictory());
  EXPECT_EQ(Outcomes(), (std::vector<int32_t>{2, 2, 3, 1, 5}));
  for (TFaction* f : All()) {
    f->GameEndState = 0;
    f->SetVP(0);
  }
  ASSERT_TRUE(game_.Host->CheckVictory());
  EXPECT_EQ(Outcomes(), (std::vector<int32_t>{2, 2, 5, 1, 5})) << "Ardenia, earlier, is the loser";
}

TEST_F(VictoryStepTest, AtTheLastTurnEveryFactionGetsAnOutcome) {
  ASSERT_TRUE(Ready());
  cmn_->Passive = 1;
  // The League holds one region VP fewer than the other two: two VP of its own make up for the two turns' income.
  mar_->SetVP(2);
  game_.CurrentTurn = game_.LastTurn - 1;
  ASSERT_TRUE(game_.Host->CheckVictory());
  EXPECT_EQ(Outcomes(), (std::vector<int32_t>{0, 0, 0, 0, 0})) << "one turn before the last";

  // At the last turn the three nations tie at 42 VP: each is outdone, the
  // earliest decides as loser, and the commons, its enemy, win.
  game_.CurrentTurn = game_.LastTurn;
  Relate(cmn_, ard_, -1);
  ASSERT_TRUE(game_.Host->CheckVictory());
  EXPECT_EQ(Outcomes(), (std::vector<int32_t>{3, 3, 3, 1, 5}));

  // With every faction out of the race, all end defeated.
  for (TFaction* f : All()) {
    f->GameEndState = 0;
    f->Passive = 1;
  }
  ASSERT_TRUE(game_.Host->CheckVictory());
  EXPECT_EQ(Outcomes(), (std::vector<int32_t>{3, 3, 3, 3, 3}));
}

TEST_F(VictoryStepTest, OnceTheGameHasEndedTheFactionsAreOnlyReminded) {
  ASSERT_TRUE(Ready());
  vol_->GameEndState = 1;
  mar_->GameEndState = 2;
  cmn_->SetFactionKind(3);
  ASSERT_TRUE(game_.Host->CheckVictory());
  EXPECT_EQ(ard_->GetVP(), 0) << "no VP income any more";
  EXPECT_EQ(CountText(*ard_, "strDrawReminder"), 1);
  EXPECT_EQ(CountText(*vol_, "strVictoryReminder"), 1);
  EXPECT_EQ(CountText(*mar_, "strDefeatReminder"), 1);
  EXPECT_EQ(cmn_->Events->Count(), 0) << "natives get no reminder";
  EXPECT_EQ(Outcomes(), (std::vector<int32_t>{0, 1, 2, 0, 0}));
  // The outcome of a partner's victory is a victory too.
  vol_->GameEndState = 5;
  for (TFaction* f : All()) f->Events->Clear();
  ASSERT_TRUE(game_.Host->CheckVictory());
  EXPECT_EQ(CountText(*vol_, "strVictoryReminder"), 1);
}

// ---- A hosted turn of the demo game ----

class HostedVictoryTest : public testing::HostedDemoGameTest {};

TEST_F(HostedVictoryTest, AHostedTurnGivesTheNationsTheirVPAndEngagementPointsAndEndsNothing) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile));
  EXPECT_EQ(testing::CountLogLines("CheckVictory is not built yet"), 0);
  TextLines lines;
  ASSERT_TRUE(LoadGameFileLines(Saved(testing::DemoHostFile), lines));
  TGameSim& sim = CreateGameSim();
  sim.DataType = DataTypeHost;
  sim.GameFile = Saved(testing::DemoHostFile);
  ASSERT_TRUE(sim.UnSerialize(lines));
  for (const char* tag : testing::DemoFactionTags) {
    SCOPED_TRACE(tag);
    TFaction* nation = sim.FindFactionByTag(tag);
    ASSERT_NE(nation, nullptr);
    // The turn's income is recorded; the diplomacy of the same turn may
    // spend or bring victory points besides it.
    EXPECT_GT(nation->History->GetTurnData(HistoryVPGainedItem, sim.CurrentTurn), 0);
    EXPECT_GT(nation->GetEngagementPts(), 0);
    EXPECT_EQ(nation->GameEndState, 0);
  }
  EXPECT_EQ(sim.FindFactionByTag("CMN")->GetEngagementPts(), 0) << "not a major faction";
  EXPECT_EQ(GetGameEndState(), 0);
}

}  // namespace
}  // namespace tolk
