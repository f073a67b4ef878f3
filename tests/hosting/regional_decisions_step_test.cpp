// Tests of the regional decisions step on the demo scenario with fixed dice: invalid decisions, the success roll, postponed and repeated effects, a triggered revolt, messages to every faction and the turn's history.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "definitions/region_decisions.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "core/uids.h"
#include "game/game_fixture.h"
#include "game/zip_files.h"
#include "hosted_demo_fixture.h"
#include "platform/files.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

using testing::SeedForDraws;

// Flat copy of one event's title and three parameters. Run clears the factions' event lists each
// time, so the tests compare copies rather than pointers into those lists.
struct Sent {
  std::string Key, P1, P2, P3;
};

// The arguments of one call to the revolt hook. The pointers are kept only to compare identity
// with the scenario's factions; nothing is owned here.
struct RevoltCall {
  TFaction* Receiver = nullptr;
  TFaction* ListOwner = nullptr;
  int32_t Region = -1;
  int32_t Kind = -1;
};

// Fixture for running the decisions step by itself on the loaded scenario. AddDecision defines a
// decision, the test queues it and seeds the dice, Run plays the step for one turn, and Messages
// or Keys read what the factions were told. Revolts and history entries go to hooks that only
// record them.
class RegionalDecisionsStepTest : public testing::DemoGameTest {
 protected:
  RegionalDecisionsStepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    ClearPreRolledDice();
    rulSimpleLoyalty = false;
    rulExploration = 0;
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    // Takes the first land region Ardenia owns with a transport level of at most 4. If there is
    // none, region_ stays -1, which is why the tests assert region_ >= 0 before using it.
    for (int32_t r = 0; r < game_.RegionCmns->Count() && region_ < 0; ++r)
      if (RegionDefs->IsLandRegion(r) && game_.RegionCmns->GetOwner(r) == ardenia_ &&
          game_.RegionCmns->Get(r)->TransportLvl <= 4)
        region_ = r;
    game_.CurrentTurn = 5;
    // Empties every faction's queue, so that only decisions queued by a test can draw dice or send
    // messages.
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) game_.Factions->GetFaction(f)->DecisionQueue.Clear();
    // Reads revolter_ when called, not now, so a test can choose the revolter after the fixture is
    // built. Until then the answer is null.
    hooks_.LikeliestRevolter = [this](int32_t) { return revolter_; };
    // Records the call and reports success without starting a revolt, so the scenario's factions
    // and groups stay as they were for the next case.
    hooks_.TriggerAdvRevolt = [this](TFaction& receiver, TFaction& owner, int32_t region, int32_t kind) {
      revolts_.push_back({&receiver, &owner, region, kind});
      return true;
    };
    // Registered by address. The crisis test fills in one more hook after this point and relies on
    // it being seen.
    host_links::SetRegionalDecisionHooks(&hooks_);
    // Keeps only Ardenia's entries for the turn being run; entries for other factions or turns
    // would upset the exact comparison in the history test.
    history_ = [this](TFaction& faction, int32_t data, int32_t turn, int32_t amount) {
      if (&faction == ardenia_ && turn == game_.CurrentTurn) recorded_.push_back({data, amount});
    };
    host_links::SetFactionHistoryHook(&history_);
  }
  // The registered hooks point at members of this fixture, so they must be withdrawn before those
  // members are destroyed. Leftover pre-rolled dice are dropped too, so they cannot reach the next
  // test.
  ~RegionalDecisionsStepTest() override {
    host_links::SetRegionalDecisionHooks(nullptr);
    host_links::SetFactionHistoryHook(nullptr);
    ClearPreRolledDice();
  }

  // Adds a definition to the game's table and returns the index the tests queue it by. The
  // callback runs after the defaults and may override them, for example the duration of 3.
  // Definitions are not removed again, so each case of a loop gets an index of its own.
  int32_t AddDecision(const std::function<void(TRgnDecisionDef&)>& set) {
    auto def = std::make_unique<TRgnDecisionDef>();
    def->Name = "Test decision";
    def->Kind = 1;
    def->Duration = 3;
    set(*def);
    // The UID is the table's count before the add, which is the index the new entry will take. It
    // has to be set before the move, which leaves def empty.
    def->UID = game_.RgnDecisionDefs->Count();
    return game_.RgnDecisionDefs->Add(std::move(def));
  }

  // Plays the decisions step for the given turn. Old events and recorded history are cleared
  // first, so what a test reads afterwards comes from this run alone. The dice are not seeded
  // here; a test that depends on a roll must set the seed before calling.
  bool Run(int32_t turn) {
    game_.CurrentTurn = turn;
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) game_.Factions->GetFaction(f)->Events->Clear();
    recorded_.clear();
    return game_.Host->CheckRegionalDecisions();
  }

  // Copies the events in list order, which lets the tests check the order of messages as well as
  // their content.
  static std::vector<Sent> Messages(const TFaction& faction) {
    std::vector<Sent> out;
    for (int32_t i = 0; i < faction.Events->Count(); ++i) {
      const TGameEvent* event = faction.Events->GetEvent(i);
      out.push_back({event->Title, event->Param1, event->Param2, event->Param3});
    }
    return out;
  }
  static std::vector<std::string> Keys(const TFaction& faction) {
    std::vector<std::string> keys;
    for (const Sent& sent : Messages(faction)) keys.push_back(sent.Key);
    return keys;
  }

  std::string RegionName() const { return game_.RegionCmns->Get(region_)->Name; }
  int32_t Development() const { return game_.RegionCmns->Get(region_)->Development; }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
  int32_t region_ = -1;
  TFaction* revolter_ = nullptr;
  std::vector<RevoltCall> revolts_;
  std::vector<std::pair<int32_t, int32_t>> recorded_;
  host_links::TRegionalDecisionHooks hooks_;
  host_links::TFactionHistoryHook history_;
};

// Each case breaks one condition of an otherwise runnable decision and expects the same result:
// one message carrying the code, the decision gone from the queue, the money untouched and the
// random seed unchanged.
TEST_F(RegionalDecisionsStepTest, AnInvalidDecisionIsRemovedBeforeAnyRollOrPayment) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  // A survey that runs every turn without dice, for the attribute conditions.
  const int32_t survey = AddDecision([](TRgnDecisionDef& def) {
    def.Attributes = "*Survey*";
    // Being repeated and 20 turns long, the survey is still running on turn 5 after being queued
    // for turn 4, and its attribute is there for the conditions to find. It has no message keys,
    // so it adds nothing to the expected single message.
    def.Effect_IsOneShot = false;
    def.Duration = 20;
  });
  struct Case {
    std::function<void(TRgnDecisionDef&)> Set;
    bool WithSurvey;
    // The expected refusal code, which is also the end of the message key: 22 gives
    // strRGDReturnCode22.
    int32_t Code;
    std::string Attribute;
  };
  // Only the survey's attribute is in play. Needing Harbour therefore fails, excluding Survey
  // fails, and needing Survey from another faction fails because Ardenia itself holds it. The
  // price of 1001 is one more than the treasury of 1000, and the last case demands water for a
  // region chosen as land.
  const Case cases[] = {
      {[](TRgnDecisionDef& d) { d.NeedThisAttribSelf = "*Harbour*"; }, true, 22, "*Harbour*"},
      {[](TRgnDecisionDef& d) { d.ExcludeThisAttribSelf = "*Survey*"; }, true, 23, "*Survey*"},
      {[](TRgnDecisionDef& d) { d.NeedThisAttribOther = "*Survey*"; }, true, 24, "*Survey*"},
      {[](TRgnDecisionDef& d) { d.NeedThisStrucAttribAny = "*NoSuchWorks*"; }, false, 40, "*NoSuchWorks*"},
      {[](TRgnDecisionDef& d) { d.InputCostAbs.Money = 1001; }, false, 12, ""},
      {[](TRgnDecisionDef& d) { d.MustBeWater = true; }, false, 11, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    ardenia_->DecisionQueue.Clear();
    ardenia_->SetMoney(1000);
    // Queued for turn 4 and run on turn 5, the survey is past its first turn and makes no success
    // roll. A roll here would change the seed checked below.
    if (c.WithSurvey) {
      ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, survey, 4));
    }
    const int32_t d = AddDecision([&](TRgnDecisionDef& def) {
      def.Name = "Tested";
      def.Effect_Str_Initiate = "decStarted";
      // Set before the case's own change, so the money case can replace 10 with 1001. In the other
      // cases the price is affordable, and an unchanged 1000 shows that it was not charged.
      def.InputCostAbs.Money = 10;
      c.Set(def);
    });
    ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, 5));
    SetRandSeed(12345);
    ASSERT_TRUE(Run(5));
    EXPECT_EQ(GetRandSeed(), 12345u);  // no die was drawn
    EXPECT_EQ(ardenia_->GetMoney(), 1000);
    EXPECT_FALSE(ardenia_->IsRgnDecisionActQueued(region_, d, false));
    const std::vector<Sent> sent = Messages(*ardenia_);
    // Exactly one message also proves that decStarted was not sent.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Key, "strRGDReturnCode" + std::to_string(c.Code));
    EXPECT_EQ(sent[0].P1, "Tested");
    EXPECT_EQ(sent[0].P2, RegionName());
    EXPECT_EQ(sent[0].P3, c.Attribute);
  }
}

// The roll succeeds when it is at most BaseSuccess. Payment follows the roll, so a failed decision
// costs nothing, and it leaves the queue at once.
TEST_F(RegionalDecisionsStepTest, TheFirstTurnRollsForSuccessThenPays) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  struct Case {
    int32_t BaseSuccess;
    int32_t Roll;
    bool Succeeds;
  };
  // The pairs sit on the boundary: with 60, a roll of 60 succeeds and 61 fails. With 0 even the
  // lowest roll, 1, fails, and with 100 even the highest succeeds.
  const Case cases[] = {{100, 100, true}, {100, 1, true}, {60, 60, true}, {60, 61, false}, {0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.BaseSuccess << " roll " << c.Roll);
    ardenia_->DecisionQueue.Clear();
    ardenia_->SetMoney(1000);
    const int32_t d = AddDecision([&](TRgnDecisionDef& def) {
      def.BaseSuccess = c.BaseSuccess;
      def.InputCostAbs.Money = 25;
      def.Effect_Str_Initiate = "decStarted";
      def.Effect_Str_Success = "decDone";
      def.Effect_DevLevelMod = 1;
      def.DevLevelCap = 100;
    });
    ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, 5));
    game_.RegionCmns->Get(region_)->SetDevelopment(10);
    // Picks a seed whose first draw on a 100-sided die shows the wanted roll. If the step drew
    // another die before the success roll, these cases would test the wrong draw.
    SetRandSeed(SeedForDraws({{100, c.Roll}}));
    ASSERT_TRUE(Run(5));
    if (c.Succeeds) {
      // 1000 less the price of 25; the failing branch keeps the full 1000.
      EXPECT_EQ(ardenia_->GetMoney(), 975);
      EXPECT_EQ(Keys(*ardenia_), (std::vector<std::string>{"decStarted", "decDone"}));
      EXPECT_EQ(Development(), 11);
      // Three turns long, it stays queued after its effects.
      EXPECT_TRUE(ardenia_->IsRgnDecisionActQueued(region_, d, false));
    } else {
      EXPECT_EQ(ardenia_->GetMoney(), 1000);
      EXPECT_EQ(Keys(*ardenia_), (std::vector<std::string>{"rgd_Msg_NoSuccess"}));
      EXPECT_EQ(Development(), 10);
      EXPECT_FALSE(ardenia_->IsRgnDecisionActQueued(region_, d, false));
    }
  }
}

// With Effect_PostponeEnd the effects wait for the last turn. Started on turn 5 and lasting 3
// turns, the decision ends on 5 + 3 - 1 = 7.
TEST_F(RegionalDecisionsStepTest, APostponedDecisionReportsUntilItsLastTurn) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  const int32_t d = AddDecision([](TRgnDecisionDef& def) {
    def.Duration = 3;
    def.Effect_PostponeEnd = true;
    def.Effect_Str_Initiate = "decStarted";
    def.Effect_Str_Ongoing = "decOngoing";
    def.Effect_Str_Success = "decDone";
    def.Effect_DevLevelMod = 5;
  });
  game_.RegionCmns->Get(region_)->SetDevelopment(10);
  ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, 5));
  SetRandSeed(77);
  struct Step {
    int32_t Turn;
    std::vector<std::string> Keys;
    int32_t Development;
    bool Queued;
  };
  // Development stays at 10 through turns 5 and 6, becomes 10 + 5 = 15 on turn 7 with the success
  // message, and stays there on turn 8, when the decision has left the queue.
  const Step steps[] = {{5, {"decStarted", "decOngoing"}, 10, true},
                        {6, {"decOngoing"}, 10, true},
                        {7, {"decDone"}, 15, false},
                        {8, {}, 15, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Turn);
    ASSERT_TRUE(Run(s.Turn));
    EXPECT_EQ(Keys(*ardenia_), s.Keys);
    EXPECT_EQ(Development(), s.Development);
    EXPECT_EQ(ardenia_->IsRgnDecisionActQueued(region_, d, false), s.Queued);
  }
}

TEST_F(RegionalDecisionsStepTest, AOneShotDecisionDecaysAfterItsEffects) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  struct Case {
    int32_t Decay;
    int32_t Roll;
    bool Decays;
  };
  // A roll of at most BaseDecay ends the decision: 30 against 30 decays, 31 does not, and a decay
  // of 0 never triggers, even on a 1.
  const Case cases[] = {{30, 30, true}, {30, 31, false}, {0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Decay << " roll " << c.Roll);
    ardenia_->DecisionQueue.Clear();
    const int32_t d = AddDecision([&](TRgnDecisionDef& def) {
      def.Duration = 5;
      def.BaseDecay = c.Decay;
      def.Effect_RemoveFromFP = true;
      def.Effect_Str_Success = "decDone";
      def.Effect_DevLevelMod = 5;
    });
    // Starts the count at 2 so that the removal shows: a decay takes it to 1, and a decision that
    // survives leaves it at 2.
    ardenia_->ChangeRgnDecisionFP(d, 2);
    game_.RegionCmns->Get(region_)->SetDevelopment(10);
    // Queued a turn before the run, so the success roll is already past and the seeded draw below
    // is the decay roll.
    ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, 4));
    SetRandSeed(SeedForDraws({{100, c.Roll}}));
    ASSERT_TRUE(Run(5));
    // Past its first turn a one-shot decision applies nothing more.
    EXPECT_EQ(Development(), 10);
    EXPECT_EQ(ardenia_->IsRgnDecisionActQueued(region_, d, false), !c.Decays);
    EXPECT_EQ(ardenia_->GetRgnDecisionFP(d, true), c.Decays ? 1 : 2);
    EXPECT_EQ(Keys(*ardenia_), c.Decays ? std::vector<std::string>{"rgd_Msg_Decay"} : std::vector<std::string>{});
  }
}

// The success message belongs to the first turn only, while the development change and its message
// return every turn.
TEST_F(RegionalDecisionsStepTest, ARepeatedDecisionAppliesEveryTurnButSucceedsOnce) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  const int32_t d = AddDecision([](TRgnDecisionDef& def) {
    def.Duration = 4;
    def.Effect_IsOneShot = false;
    def.Effect_Str_Success = "decDone";
    def.Effect_Str_DevLevelChg = "decDev";
    def.Effect_DevLevelMod = 5;
    def.DevLevelCap = 20;
  });
  game_.RegionCmns->Get(region_)->SetDevelopment(10);
  ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, 5));
  SetRandSeed(5);
  struct Step {
    int32_t Turn;
    std::vector<std::string> Keys;
    int32_t Development;  // a gain past the cap changes nothing, yet is reported
  };
  // The gain of 5 meets the cap of 20: 10 becomes 15, then 20, and on turn 7 the sum of 25 is held
  // at 20. A duration of 4 would run to turn 8, so the decision is still active in all three
  // steps.
  const Step steps[] = {{5, {"decDone", "decDev"}, 15}, {6, {"decDev"}, 20}, {7, {"decDev"}, 20}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Turn);
    ASSERT_TRUE(Run(s.Turn));
    EXPECT_EQ(Keys(*ardenia_), s.Keys);
    EXPECT_EQ(Development(), s.Development);
  }
}

TEST_F(RegionalDecisionsStepTest, HostileNativesEndADecisionWhereTheFactionIsBesieged) {
  ASSERT_TRUE(loaded_);
  rulDiplomacyMode = 0;  // every faction at war with every other
  // An empty region is used instead of region_, so the unit placed below is the only force there
  // and the siege comes from it alone.
  const int32_t region = testing::FirstEmptyLandRegion(game_);
  ASSERT_GE(region, 0);
  constexpr int32_t VolLightBattalion = 17;
  TGroup* besiegers = volskaya_->CreateUnitInRegion(region, VolLightBattalion, false, false);
  ASSERT_NE(besiegers, nullptr);
  besiegers->Posture = 0;
  // The region has to be updated after the unit and its posture are set, because the check below
  // reads the siege from Ardenia's record of the region.
  game_.RegionCmns->Update(region, 4 | 16);
  ASSERT_TRUE(ardenia_->Regions->Fetch(region, true)->IsBesieged());
  struct Case {
    int32_t Roll;
    bool Ends;
  };
  // The natives end the decision on a roll of 5 or less; 6 is the first roll that spares it.
  const Case cases[] = {{5, true}, {6, false}, {1, true}, {100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Roll);
    ardenia_->DecisionQueue.Clear();
    const int32_t d = AddDecision([](TRgnDecisionDef& def) {
      def.Name = "Tested";
      def.Effect_Str_Initiate = "decStarted";
    });
    ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region, d, 5));
    // The natives' die, then the success roll when they spare the decision.
    SetRandSeed(SeedForDraws({{100, c.Roll}, {100, 1}}));
    ASSERT_TRUE(Run(5));
    if (c.Ends) {
      EXPECT_FALSE(ardenia_->IsRgnDecisionActQueued(region, d, false));
      const std::vector<Sent> sent = Messages(*ardenia_);
      // The natives' message stands alone, so the decision ended before it could announce its
      // start.
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].Key, "strRGDReturnCode35");
      EXPECT_EQ(sent[0].P1, "Tested");
    } else {
      EXPECT_EQ(Keys(*ardenia_), (std::vector<std::string>{"decStarted"}));
    }
  }
}

// The revolt is checked after the success roll has passed but before the effects. A triggered
// revolt cancels them, reports failure, takes the decision off the queue and lowers its count, as
// a failed decision would.
TEST_F(RegionalDecisionsStepTest, ATriggeredRevoltEndsTheDecisionWithoutSuccess) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  revolter_ = volskaya_;
  struct Case {
    int32_t TriggerRoll;
    int32_t KindRoll;  // 0: not drawn
    int32_t Kind;      // -1: no revolt
  };
  // With a chance of 40, trigger rolls 40 and 1 start a revolt and 41 does not. The second roll
  // picks the kind: up to 40 gives 5, and 41 or more gives 10.
  const Case cases[] = {{40, 40, 5}, {40, 41, 10}, {1, 100, 10}, {41, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.TriggerRoll << " then " << c.KindRoll);
    ardenia_->DecisionQueue.Clear();
    revolts_.clear();
    const int32_t d = AddDecision([](TRgnDecisionDef& def) {
      def.Effect_RevoltTriggerChance = 40;
      def.Effect_RemoveFromFP = true;
      def.Effect_Str_RevoltTrigger = "decRevolt";
      def.Effect_Str_Success = "decDone";
      def.Effect_DevLevelMod = 5;
    });
    ardenia_->ChangeRgnDecisionFP(d, 2);
    game_.RegionCmns->Get(region_)->SetDevelopment(10);
    ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, 5));
    // The draws follow the order in the step: success, trigger, then kind. The 0 leaves the
    // success roll open, since these decisions succeed on any roll. The kind is drawn only when a
    // revolt starts, so it is added only then.
    std::vector<testing::DiceDraw> draws = {{100, 0}, {100, c.TriggerRoll}};
    if (c.KindRoll > 0) draws.push_back({100, c.KindRoll});
    SetRandSeed(SeedForDraws(draws));
    ASSERT_TRUE(Run(5));
    if (c.Kind < 0) {
      EXPECT_TRUE(revolts_.empty());
      EXPECT_EQ(Keys(*ardenia_), (std::vector<std::string>{"decDone"}));
      EXPECT_EQ(Development(), 15);
      continue;
    }
    ASSERT_EQ(revolts_.size(), 1u);
    EXPECT_EQ(revolts_[0].Receiver, volskaya_);
    EXPECT_EQ(revolts_[0].ListOwner, volskaya_);
    EXPECT_EQ(revolts_[0].Region, region_);
    EXPECT_EQ(revolts_[0].Kind, c.Kind);
    // Both messages are expected in this order, and decDone must be missing although the success
    // roll passed.
    EXPECT_EQ(Keys(*ardenia_), (std::vector<std::string>{"decRevolt", "rgd_Msg_NoSuccess"}));
    EXPECT_EQ(Development(), 10);
    EXPECT_FALSE(ardenia_->IsRgnDecisionActQueued(region_, d, false));
    EXPECT_EQ(ardenia_->GetRgnDecisionFP(d, true), 1);
  }
}

TEST_F(RegionalDecisionsStepTest, TheRegionEffectsStayWithinTheirCaps) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  rulSocialMode = 2;  // the people are counted by class
  TRegionCmn& common = *game_.RegionCmns->Get(region_);
  struct Case {
    int32_t Network, NetworkCap, Education, EducationCap;
    int32_t NetworkAfter, EducationAfter;
  };
  // Network gains 1 and education 5, each held at its cap. The second case gives 2 + 1 = 3 and 46
  // + 5 = 51 cut to 50; the last two start at their caps and must not move.
  const Case cases[] = {{1, 3, 40, 50, 2, 45}, {2, 3, 46, 50, 3, 50}, {3, 3, 50, 50, 3, 50}, {1, 1, 10, 10, 1, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Network << " " << c.Education);
    ardenia_->DecisionQueue.Clear();
    common.TransportLvl = c.Network;
    common.SetEducation(c.Education);
    common.Forage = 0;
    common.ResSites.Clear();
    common.ResDiscovered.Clear();
    // Puts a value of 2 at resource 0 with nothing discovered yet, so one successful discovery
    // shows as exactly 1.
    common.ResSites.SetValue(0, 2, false, false);
    // Read anew for each case, because the 600 people added by the previous case are still in the
    // region.
    const int32_t people = common.GetPopTotal();
    const int32_t d = AddDecision([&](TRgnDecisionDef& def) {
      def.Effect_TrsptLevelMod = 1;
      def.Effect_TrsptLevelCap = c.NetworkCap;
      def.Effect_Str_TrsptLevelChg = "decNetwork";
      def.Effect_EduMod = 5;
      def.Effect_EduCap = c.EducationCap;
      def.Effect_ChangeLocalPop = 600;
      def.Effect_Pillage = true;
      // A certain discovery, which is why any seed will do below.
      def.Effect_ResDiscoverChance = 100;
      def.Effect_Str_ResDiscover = "decFound";
    });
    ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, 5));
    SetRandSeed(11);
    ASSERT_TRUE(Run(5));
    EXPECT_EQ(common.TransportLvl, c.NetworkAfter);
    EXPECT_EQ(common.Education, c.EducationAfter);
    EXPECT_EQ(common.GetPopTotal(), people + 600);
    EXPECT_EQ(common.Forage, 1);
    EXPECT_EQ(game_.RegionCmns->GetDiscoveredResource(region_, 0), 1);
    const std::vector<Sent> sent = Messages(*ardenia_);
    // Both messages are sent even when the network is already at its cap, and the discovery comes
    // first.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Key, "decFound");
    EXPECT_EQ(sent[0].P3, RegionName());
    EXPECT_EQ(sent[1].Key, "decNetwork");
  }
}

// A faction stirring its own people raises the rebels; a game without rebels
// has nobody to raise, and the decision goes on.
TEST_F(RegionalDecisionsStepTest, AFactionThatWouldRevoltItselfNeedsRebels) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  // The test rests on the scenario having no rebels; with them present, the revolt hook could be
  // called.
  ASSERT_EQ(game_.FindFactionByTag("REB"), nullptr);
  revolter_ = ardenia_;
  const int32_t d = AddDecision([](TRgnDecisionDef& def) {
    // At 100 the trigger cannot miss, so the missing revolt can only come from having nobody to
    // raise.
    def.Effect_RevoltTriggerChance = 100;
    def.Effect_Str_RevoltTrigger = "decRevolt";
    def.Effect_Str_Success = "decDone";
  });
  ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, 5));
  SetRandSeed(21);
  ASSERT_TRUE(Run(5));
  EXPECT_TRUE(revolts_.empty());
  EXPECT_EQ(Keys(*ardenia_), (std::vector<std::string>{"decDone"}));
}

// Raising the status updates the area once and may let the strongest rival start a crisis against
// the faction that decided.
TEST_F(RegionalDecisionsStepTest, RisingTheOwnStatusInTheAreaCapitalMayStartACrisis) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  // The region is the capital of a colonial area of its own.
  int32_t updates = 0;
  map_links::TMapLinkOverrides colonial;
  colonial.ColonialAreaCapital = [this](int32_t) { return region_; };
  colonial.ColonialAreaRegions = [this](int32_t) { return std::vector<int32_t>{region_}; };
  colonial.UpdateColonialStatus = [&updates](int32_t) { ++updates; };
  map_links::SetMapLinkOverrides(&colonial);
  std::vector<std::pair<TFaction*, TFaction*>> crises;
  hooks_.GenerateNewCrisis = [&crises](TFaction& initiator, TFaction& target, int32_t) {
    crises.emplace_back(&initiator, &target);
  };
  struct Case {
    int32_t Value;
    int32_t RivalPen;
    int32_t Roll;  // 0: no crisis die
    bool Rises;
    bool Crisis;
  };
  // Ardenia's own value is 50. A rival at 25 brings the crisis die, where 25 starts a crisis and
  // 26 does not, while a rival at 24 brings no die at all. A target of 0 equals the present
  // status, so nothing rises, no update runs and no message is sent.
  const Case cases[] = {{1, 25, 25, true, true},  {1, 25, 26, true, false}, {1, 24, 0, true, false},
                        {0, 25, 0, false, false}, {2, 0, 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Value << " rival " << c.RivalPen);
    ardenia_->DecisionQueue.Clear();
    crises.clear();
    updates = 0;
    // Wipes the status and colonial values left by the scenario or the previous case, so that only
    // Ardenia and Volskaya count. Factions without a record of the region are skipped rather than
    // given one.
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      TRegion* record = game_.Factions->GetFaction(f)->Regions->Fetch(region_, false);
      if (!record) continue;
      record->ColStatus = -1;
      record->ColonialPen = 0;
    }
    TRegion& own = *ardenia_->Regions->Fetch(region_, true);
    own.ColStatus = 0;
    own.ColonialPen = 50;
    volskaya_->Regions->Fetch(region_, true)->ColonialPen = c.RivalPen;
    // The top status and leading faction are read from the region, so it must be updated after the
    // records change. The two asserts confirm the starting position before the decision runs.
    game_.RegionCmns->Update(region_, 4 | 16);
    ASSERT_EQ(game_.RegionCmns->GetMaxColStatus(region_), 0);
    ASSERT_EQ(game_.RegionCmns->GetTopColonialFaction(region_), ardenia_);
    const int32_t d = AddDecision([&](TRgnDecisionDef& def) {
      def.Effect_RiseOwnColStatusTo = c.Value;
      def.Effect_Str_RiseOwnStatus = "decRise";
    });
    ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, 5));
    std::vector<testing::DiceDraw> draws = {{100, 0}};
    if (c.Roll > 0) draws.push_back({100, c.Roll});
    SetRandSeed(SeedForDraws(draws));
    ASSERT_TRUE(Run(5));
    EXPECT_EQ(ardenia_->Regions->Fetch(region_, true)->ColStatus, c.Rises ? c.Value : 0);
    EXPECT_EQ(updates, c.Rises ? 1 : 0);
    EXPECT_EQ(Keys(*ardenia_), c.Rises ? std::vector<std::string>{"decRise"} : std::vector<std::string>{});
    ASSERT_EQ(crises.size(), c.Crisis ? 1u : 0u);
    if (c.Crisis) {
      // The rival is the initiator and the deciding faction the target, not the other way round.
      EXPECT_EQ(crises[0].first, volskaya_);
      EXPECT_EQ(crises[0].second, ardenia_);
    }
  }
  map_links::SetMapLinkOverrides(nullptr);
}

// A key containing CMN goes to every faction and names the decider first and the region second. An
// ordinary key goes to the decider alone and has the region as its first parameter.
TEST_F(RegionalDecisionsStepTest, ACommonKeyTellsEveryFactionWhoDecided) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  const int32_t d = AddDecision([](TRgnDecisionDef& def) {
    def.Effect_Str_Initiate = "decCMNStarted";
    def.Effect_Str_Success = "decDone";
  });
  ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, 5));
  SetRandSeed(3);
  ASSERT_TRUE(Run(5));
  for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
    const TFaction& faction = *game_.Factions->GetFaction(f);
    SCOPED_TRACE(faction.GetFactionTag());
    const std::vector<Sent> sent = Messages(faction);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].Key, "decCMNStarted");
    EXPECT_EQ(sent[0].P1, ardenia_->GetFactionName());
    EXPECT_EQ(sent[0].P2, RegionName());
  }
  const std::vector<Sent> own = Messages(*ardenia_);
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[1].Key, "decDone");
  EXPECT_EQ(own[1].P1, RegionName());
  // Volskaya got the common message but not Ardenia's decDone.
  EXPECT_EQ(Messages(*volskaya_).size(), 1u);
}

TEST_F(RegionalDecisionsStepTest, TheTurnsChangesOfAssetsGoToTheHistory) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  const int32_t d = AddDecision([](TRgnDecisionDef& def) {
    def.InputCostAbs.Money = 40;
    def.OutputGainAbs.VictoryPoints = 3;
    def.OutputGainAbs.Morale = 2;
  });
  ardenia_->SetMoney(1000);
  ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, 5));
  SetRandSeed(9);
  ASSERT_TRUE(Run(5));
  // Entries are compared in order as pairs of data number and amount: the 3 victory points, the 2
  // morale, and the price of 40 as a negative change.
  EXPECT_EQ(recorded_, (std::vector<std::pair<int32_t, int32_t>>{{1052, 3}, {1306, 2}, {1105, -40}}));
}

// ---- Hosted turns of the demo game ----

// The demo mod's requisition: Ardenia's own regions, no price, a success roll.
constexpr int32_t DemoRequisition = 1;
// This text is itself the event title that HostWithRequisition looks for, so it must match the
// demo mod word for word or a success would go uncounted.
constexpr const char* RequisitionSuccess = "Our quartermasters have filled the depots.";

// Runs a decision through the whole chain: the player's turn file is loaded, the queue changed,
// the orders saved and the turn hosted. The result is then read from the host's file and from the
// files on disk.
class HostedDecisionsTest : public testing::HostedDemoGameTest {
 protected:
  // A player's machine: the turn file loaded, the change made, the orders saved.
  void SaveOrders(const std::function<void(TGameSim&)>& change) {
    // The player's simulation lasts only for this call and is freed after saving, so the change
    // reaches the host through the orders file and not through memory.
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(testing::DemoTurnFile)));
    ASSERT_NE(sim.PlayerFaction, nullptr);
    change(sim);
    ASSERT_TRUE(sim.OnSaveGame(false));
    FreeGameSim();
  }

  // The first region where the player may requisition this turn.
  static int32_t RequisitionRegion(TGameSim& sim) {
    // Asks the game's own validity check, where 0 means allowed, for each region in turn. Returns
    // -1 when no region qualifies, and the caller asserts against that.
    TFaction& player = *sim.PlayerFaction;
    for (int32_t r = 0; r < sim.RegionCmns->Count(); ++r)
      if (player.IsRgnDecisionActValid(r, DemoRequisition, sim.CurrentTurn, true) == 0) return r;
    return -1;
  }

  // Maps each file's path within the game folder to its content. Files starting with the zip mark
  // PK are unpacked to text first, because archives also store details such as file times that can
  // differ between two equal turns.
  testing::FolderContent Folder() {
    testing::FolderContent content;
    const std::string folder = Saved(DemoGameName);
    for (const std::string& path : platform::ListFilesRecursive(folder, "*")) {
      std::string bytes;
      EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
      if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K') {
        TextLines lines;
        EXPECT_TRUE(LoadGameFileLines(path, lines)) << path;
        bytes = testing::FileText(lines);
      }
      content[path.substr(folder.size())] = bytes;
    }
    return content;
  }

  // Hosts a fresh copy of the demo game with the requisition queued in the
  // orders at the turn offset (0: this turn); the files written.
  testing::FolderContent HostWithRequisition(int32_t turnOffset) {
    // Factions and UID counters outlive a hosted game within the process. Without these resets a
    // second hosting would start from different numbers and its files would not match the first.
    ResetGameFactions();
    ResetUIDCounters();
    CopyDemoGame();
    SaveOrders([&](TGameSim& sim) {
      region_ = RequisitionRegion(sim);
      ASSERT_GE(region_, 0);
      // Writes the queue entry directly, as decision number and turn: on turn 5 an offset of -1
      // gives 1&4. This lets a test put any date into the orders, whatever the game's own checks
      // would say.
      sim.PlayerFaction->DecisionQueue.Add(
          region_, std::to_string(DemoRequisition) + "&" + std::to_string(sim.CurrentTurn + turnOffset));
    });
    EXPECT_TRUE(HostTurn(testing::DemoTurnFile));
    InspectHostFile([this](TGameSim& sim) {
      const TFaction& ardenia = *sim.FindFactionByTag("ARD");
      outcome_.clear();
      for (int32_t i = 0; i < ardenia.Events->Count(); ++i) {
        const TGameEvent* event = ardenia.Events->GetEvent(i);
        // Keeps only messages about the chosen region with one of the requisition's possible
        // endings, so an empty outcome_ means that the decision never ran.
        if (event->RegionUID == region_ && (event->Title == RequisitionSuccess || event->Title == "rgd_Msg_NoSuccess" ||
                                            event->Title.starts_with("strRGDReturnCode")))
          outcome_.push_back(event->Title);
      }
    });
    // The files must be read before the folder is deleted; deleting it lets the next call start
    // from a clean copy.
    testing::FolderContent files = Folder();
    EXPECT_TRUE(platform::DeleteTreeAt(Saved(DemoGameName)));
    return files;
  }

  int32_t region_ = -1;
  std::vector<std::string> outcome_;  // the requisition's messages to Ardenia
};

TEST_F(HostedDecisionsTest, AQueuedDecisionHostedTwiceWritesTheSameFiles) {
  const testing::FolderContent first = HostWithRequisition(0);
  // Without this check two turns in which the requisition never ran would also compare equal.
  ASSERT_EQ(outcome_.size(), 1u) << "the requisition ran once, succeeding or failing";
  const testing::FolderContent second = HostWithRequisition(0);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(testing::FirstDifference(first, second), "");
}

TEST_F(HostedDecisionsTest, AnOrdersFileCannotDateADecisionInAnotherTurn) {
  // Dated a turn back it would skip its success roll; dated ahead it would
  // wait unpaid. The host refuses both, and the decision never runs.
  for (const int32_t offset : {-1, 1}) {
    SCOPED_TRACE(offset);
    // The log keeps growing across the loop, so the test counts before and after and expects
    // exactly one new refusal.
    const int refusals = testing::CountLogLinesWith({"Decision", "refused, code"});
    HostWithRequisition(offset);
    EXPECT_TRUE(outcome_.empty());
    EXPECT_EQ(testing::CountLogLinesWith({"Decision", "refused, code"}), refusals + 1);
  }
  // The counterpart with a valid date: it shows that outcome_ does fill when the requisition runs,
  // so the empty results above come from the date.
  HostWithRequisition(0);
  EXPECT_EQ(outcome_.size(), 1u);
}

}  // namespace
}  // namespace tolk
