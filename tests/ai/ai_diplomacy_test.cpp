// The computer opponent's diplomat on the demo world: which requests it answers and how, the weights of its
// answers and proposals with the options' AI keys, its losing peace and the new items it sends, with fixed dice.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/ai_diplomacy_fixture.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/ruler_list.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "settings/settings.h"

namespace tolk::testing {

namespace {

constexpr int32_t DiploTestValmeuse = 1;    // an Ardenian region
constexpr int32_t DiploTestArdenbourg = 8;  // Ardenia's capital

void DiploTestForgetLogLines() {
  for (auto& buffer : LogBuffers) buffer.clear();
}

// The AI log lines holding every text.
std::vector<std::string> DiploTestAILines(std::initializer_list<std::string_view> texts) {
  std::vector<std::string> lines;
  for (const std::string& line : LogBuffers[ChannelAI]) {
    bool all = true;
    for (std::string_view text : texts) all = all && line.find(text) != std::string::npos;
    if (all) lines.push_back(line);
  }
  return lines;
}

// The number after "chance" in a line of a proposal not sent.
int32_t DiploTestChanceOf(const std::string& line) {
  const size_t at = line.rfind("chance");
  return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 6);
}

}  // namespace

class AIDiplomacyRulesTest : public AIDiplomacyTest {
 protected:
  // A war in force between the two, the declarer as its sender; a positive score favours the declarer.
  static TDiploObject& War(TFaction& declarer, TFaction& target, int32_t warScore, int32_t startTurn = 1) {
    return AddInForce(declarer, target, DemoWar, warScore, startTurn);
  }
  static TDiploObject& AddInForce(TFaction& sender, TFaction& receiver, int32_t option, int32_t warScore = 0,
                                  int32_t startTurn = 1) {
    TDiploObjectStruc record;
    TDiploObject::ResetRecord(record);
    record.SenderUID = sender.UID;
    record.ReceiverUID = receiver.UID;
    record.StartTurn = startTurn;
    record.EndTurn = startTurn + Def(option).DIDuration;
    record.DefIndex = option;
    record.State = DiploInEffect;
    record.WarScore = warScore;
    return *GameDiploObjects().AddNew(record);
  }
  static void SetRelation(TFaction& a, TFaction& b, int32_t value) { a.AlterRelationship(&b, value, false); }
  // Morale levels that are neither near defeat nor near victory for a morale of 100.
  void NeutralMorale() {
    for (TFaction* faction : {Ard, Vol, Mar}) {
      faction->MoraleLoseLevel = 20;
      faction->MoraleWinLevel = 200;
    }
  }
  int32_t RequestValue(TFaction& receiver, const TDiploObject& request) {
    int32_t value = 0;
    EXPECT_TRUE(Engine->DiploRequestValue(receiver, request, value));
    return value;
  }
  static void GiveDiplomats(TFaction& faction, int32_t count) { faction.SetDiplomats(count); }
};

// ---- Answers ----

// A peace request from a faction the receiver is not at war with is left waiting, whoever else is at war, and no
// die is rolled for it; the whole phase leaves it so too.
TEST_F(AIDiplomacyRulesTest, APeaceRequestWithoutAWarStaysUnanswered) {
  for (bool otherWar : {false, true}) {
    SCOPED_TRACE(otherWar);
    GameDiploObjects().Clear();
    Ard->DiploObjects2->Clear();
    if (otherWar) War(*Vol, *Mar, 30);
    TDiploObject& request = Deliver(*Vol, *Ard, DemoPeaceProposal, 1);
    Ard->AIGuide.SetDiploRelBias(*Vol, 10000);
    SetRandSeed(77);
    Engine->AnswerDiploRequests(*Ard);
    EXPECT_EQ(request.State, DiploNotAnswered);
    EXPECT_EQ(GetRandSeed(), 77u) << "nothing is drawn for a request left waiting";
    EXPECT_TRUE(Engine->HandleAdvancedDiplomacy(*Ard));
    EXPECT_EQ(request.State, DiploNotAnswered);
  }
}

// A request worth 0 after the bias is refused by a faction that likes its sender, and otherwise left waiting,
// whatever the dice.
TEST_F(AIDiplomacyRulesTest, ARequestWorthNothingIsRefusedOnlyWhenTheRelationIsPositive) {
  const struct {
    int32_t relation;
    int32_t state;
  } cases[] = {{40, DiploAnsweredNo}, {1, DiploAnsweredNo}, {0, DiploNotAnswered}, {-60, DiploNotAnswered}};
  for (const auto& c : cases) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::to_string(c.relation) + " seed " + std::to_string(seed));
      Mar->DiploObjects2->Clear();
      SetRelation(*Mar, *Vol, c.relation);
      Mar->AIGuide.SetDiploRelBias(*Vol, 0);
      TDiploObject& request = Deliver(*Vol, *Mar, DemoMilitaryAccess, 1, 20);
      SetRandSeed(seed);
      Engine->AnswerDiploRequests(*Mar);
      EXPECT_EQ(request.State, c.state);
      EXPECT_EQ(request.ReplyMargin, 0);
    }
  }
}

// The value of a request other than peace: a third of the relationship and the option's AIAcceptMod, halved for a
// major nation answering a lesser one and raised by a third the other way round, 50 more without grievance.
TEST_F(AIDiplomacyRulesTest, RequestValuesWeighTheRelationTheAcceptModAndTheKinds) {
  // A relationship of -25 or below is a grievance in itself, so these requests have one.
  const struct {
    int32_t relation, acceptMod, receiverKind, senderKind, value;
  } cases[] = {
      {-50, 0, 0, 0, -16},    // round(-16.5) = -16, halves to even
      {-50, 30, 0, 0, 14},    // the option's AIAcceptMod is added
      {-50, -10, 0, 0, -26},  // and may lower it
      {-60, 40, 0, 1, 10},    // round(-20 + 40) x 50 / 100 for a lesser sender
      {-60, 40, 0, 2, 10},
      {-60, 40, 1, 0, 27},    // round(20 x 133 / 100) = round(26.6)
      {-60, 40, 2, 2, 20},    // two lesser nations: no change
      {-30, 3, 0, 1, -4},     // round(-10 + 3) = -7, x 50 / 100 = -3.5, halves to even
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.relation) + " " + std::to_string(c.acceptMod) + " kinds " +
                 std::to_string(c.receiverKind) + "/" + std::to_string(c.senderKind));
    SetRelation(*Mar, *Vol, c.relation);
    Def(DemoMilitaryAccess).AIAcceptMod = c.acceptMod;
    Mar->SetFactionKind(c.receiverKind);
    Vol->SetFactionKind(c.senderKind);
    Mar->DiploObjects2->Clear();
    const TDiploObject& request = Deliver(*Vol, *Mar, DemoMilitaryAccess, 1);
    EXPECT_EQ(RequestValue(*Mar, request), c.value);
  }
}

// Without any grievance against the sender a request is worth 50 more; one grievance is enough to lose it.
TEST_F(AIDiplomacyRulesTest, ARequestWithoutGrievanceIsWorthFiftyMore) {
  // Ardenia's only matter against the League is its ruler's imperialism: without rulers it has none.
  Mar->Rulers->Clear();
  Def(DemoMilitaryAccess).AIAcceptMod = 5;
  const struct {
    int32_t relation, value;
  } cases[] = {{40, 13 + 5 + 50}, {0, 5 + 50}, {-24, -8 + 5 + 50}, {-25, -8 + 5}};  // -25 and below is a grievance
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relation);
    SetRelation(*Ard, *Mar, c.relation);
    TDoubleList matters;
    Ard->GetContentiousMatters(Mar, matters);
    EXPECT_EQ(matters.Count(), c.relation <= -25 ? 1 : 0);
    Ard->DiploObjects2->Clear();
    const TDiploObject& request = Deliver(*Mar, *Ard, DemoMilitaryAccess, 1);
    for (uint32_t seed : {1u, 2u}) {
      SetRandSeed(seed);
      EXPECT_EQ(RequestValue(*Ard, request), c.value) << seed;
    }
  }
}

// The value of a peace request, from the war between the two: 50 less 15 a level of war, a third of the request's
// war score, the loser's capital held by an enemy of it, the land and naval powers at 1.5 times, the terms for the loser,
// both morales against their levels, and a third of the turns it waited.
TEST_F(AIDiplomacyRulesTest, PeaceRequestValuesWeighTheWarTheForcesAndTheMorale) {
  struct Case {
    const char* name;
    int32_t warLevel = 1, warScore = 0, requestScore = 0;
    int32_t ownLand = 20, senderLand = 20, ownNaval = 20, senderNaval = 20;
    int32_t ownLose = 20, ownWin = 200, senderLose = 20, senderWin = 200;
    int32_t waited = 0;
    bool capitalTaken = false;
    int32_t value = 0;
  };
  std::vector<Case> cases;
  auto add = [&cases](const char* name, auto&& change, int32_t value) {
    Case c;
    c.name = name;
    change(c);
    c.value = value;
    cases.push_back(c);
  };
  add("even", [](Case&) {}, 35);
  add("request war score", [](Case& c) { c.requestScore = -50; }, 51);  // round(16.5) = 16
  add("level 2", [](Case& c) { c.warLevel = 2; }, 20);
  // Ardenia leads with a positive score; Volskia's capital stands in Ardenbourg, held by Ardenia, when taken.
  add("level 3, leading, the loser's capital held by its enemy",
      [](Case& c) { c.warLevel = 3; c.warScore = 10; c.capitalTaken = true; }, 5 + 15);
  add("level 3, leading, the loser's capital its own", [](Case& c) { c.warLevel = 3; c.warScore = 10; }, 5);
  add("level 2, leading, the loser's capital held by its enemy",
      [](Case& c) { c.warLevel = 2; c.warScore = 10; c.capitalTaken = true; }, 20);
  // Behind, the faction gains nothing from the capital, but three times the war score the terms leave.
  add("level 3, behind, the loser's capital held by its enemy",
      [](Case& c) { c.warLevel = 3; c.warScore = -10; c.capitalTaken = true; }, 5 + 30);
  add("sender 1.5 times on land", [](Case& c) { c.senderLand = 30; }, 35);
  add("sender above 1.5 times on land", [](Case& c) { c.senderLand = 31; }, 55);
  add("faction above 1.5 times on land", [](Case& c) { c.ownLand = 31; }, 15);
  add("sender above 1.5 times at sea", [](Case& c) { c.senderNaval = 31; }, 45);
  add("faction above 1.5 times at sea", [](Case& c) { c.ownNaval = 31; }, 25);
  add("own morale at 1.5 times its defeat level", [](Case& c) { c.ownLose = 67; }, 50);
  add("own morale above 1.5 times its defeat level", [](Case& c) { c.ownLose = 66; }, 35);
  add("own morale at 0.9 times its victory level", [](Case& c) { c.ownWin = 111; }, 30);
  add("own morale below 0.9 times its victory level", [](Case& c) { c.ownWin = 112; }, 35);
  add("sender near defeat", [](Case& c) { c.senderLose = 67; }, 25);
  add("sender near victory", [](Case& c) { c.senderWin = 111; }, 45);
  add("waited seven turns", [](Case& c) { c.waited = 7; }, 37);
  add("the waiting adds at most the value", [](Case& c) { c.warLevel = 3; c.waited = 30; }, 10);
  // The faction loses the war: three times the war score the terms leave (the request has none) counts.
  add("losing, no terms", [](Case& c) { c.warScore = -40; c.requestScore = 40; }, 35 + 13 + 120);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDiploObjects().Clear();
    Ard->DiploObjects2->Clear();
    Def(DemoWar).Attributes = c.warLevel == 1 ? "*War*|*LimitedWar*" : "*War* " + std::to_string(c.warLevel);
    // Ardenia declared the war on Volskia: Ardenia leads with a positive score, Volskia otherwise.
    War(*Ard, *Vol, c.warScore);
    Vol->CapitalRegions.Clear();
    Vol->SetCapitalCoeff(c.capitalTaken ? DiploTestArdenbourg : Kresnograd, 100);
    SetPowers(*Ard, c.ownLand, c.ownNaval);
    SetPowers(*Vol, c.senderLand, c.senderNaval);
    Ard->MoraleLoseLevel = c.ownLose;
    Ard->MoraleWinLevel = c.ownWin;
    Vol->MoraleLoseLevel = c.senderLose;
    Vol->MoraleWinLevel = c.senderWin;
    ASSERT_EQ(Ard->GetMorale(), 100);
    ASSERT_EQ(Vol->GetMorale(), 100);
    TDiploObject& request = Deliver(*Vol, *Ard, DemoPeaceProposal, Game.CurrentTurn - c.waited);
    request.WarScore = c.requestScore;
    EXPECT_EQ(RequestValue(*Ard, request), c.value);
  }
}

// Yes takes the sender's margin as the reply margin, so that the turn processor puts it in force; the bias
// rounding is drawn before the answer's die.
TEST_F(AIDiplomacyRulesTest, AnswersDrawTheBiasRoundingThenTheDie) {
  NeutralMorale();
  War(*Vol, *Ard, 0);
  SetPowers(*Ard, 20, 20);
  SetPowers(*Vol, 20, 20);
  bool orderMatters = false;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    Ard->DiploObjects2->Clear();
    TDiploObject& request = Deliver(*Vol, *Ard, DemoPeaceProposal, 1, 17);
    request.WarScore = -50;  // worth 51
    Ard->AIGuide.SetDiploItemBias(*Vol, "*Peace*", 50);  // 25.5 before rounding
    SetRandSeed(seed);
    Engine->AnswerDiploRequests(*Ard);
    auto expect = [](int32_t chance, int32_t roll) {
      // The relationship is -60: a No needs a roll of at most three times the chance.
      return chance >= roll ? DiploAnsweredYes : roll <= 3 * chance ? DiploAnsweredNo : DiploNotAnswered;
    };
    SetRandSeed(seed);
    const int32_t chance = RandomRound(25.5);
    const int32_t roll = Dice(100);
    EXPECT_EQ(request.State, expect(chance, roll));
    EXPECT_EQ(request.ReplyMargin, request.State == DiploAnsweredYes ? 17 : 0);
    SetRandSeed(seed);
    const int32_t firstRoll = Dice(100);
    orderMatters = orderMatters || expect(RandomRound(25.5), firstRoll) != request.State;
  }
  EXPECT_TRUE(orderMatters) << "some seed tells the two orders apart";
}

// ---- Proposals ----

// A war proposal toward a nation with more than three times the faction's land power, its diplomatic supporters'
// quarter and its military allies' half counted, weighs 500 less; more than twice, 20 less.
TEST_F(AIDiplomacyRulesTest, AWarTowardAFarStrongerNationWeighsFiveHundredLess) {
  TDiplomacyDef& war = Def(DemoWar);
  war.AIProposeMod = 0;
  const struct {
    int32_t targetLand, allyLand, penalty;
  } cases[] = {{0, 0, 0}, {20, 0, 0}, {21, 0, 20}, {30, 0, 20}, {31, 0, 500}, {200, 0, 500},
               {20, 21, 20}, {20, 22, 500}};  // an ally's half: 20 + 11 > 30
  SetPowers(*Mar, 10, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.targetLand) + " ally " + std::to_string(c.allyLand));
    GameDiploObjects().Clear();
    SetPowers(*Vol, 0, 0);
    SetPowers(*Ard, 0, 0);
    SetRandSeed(5);
    const int32_t unopposed = Engine->DiploProposalValue(*Mar, *Vol, war);
    SetPowers(*Vol, c.targetLand, 0);
    if (c.allyLand > 0) {
      AddInForce(*Vol, *Ard, DemoMilitaryAlliance);
      SetPowers(*Ard, c.allyLand, 0);
    }
    SetRandSeed(5);
    EXPECT_EQ(Engine->DiploProposalValue(*Mar, *Vol, war), unopposed - c.penalty);
  }
}

// The rest of a war proposal's weight: 4 less a sixth of the relationship, 10 less a war, the graded objectives the
// target holds, and a casus belli (30 or 15 for one given for an ally, by the relationship, else 5).
TEST_F(AIDiplomacyRulesTest, AWarProposalWeighsRelationWarsObjectivesAndCasusBelli) {
  TDiplomacyDef& war = Def(DemoWar);
  war.AIProposeMod = 0;
  SetPowers(*Ard, 100, 0);
  SetPowers(*Vol, 10, 0);
  const int32_t objectives = Ard->GetObjectivesOwnedBy(Vol, true);
  ASSERT_GT(objectives, 0) << "Volskia holds Ardenian objectives";
  const struct {
    int32_t relation;
    int32_t cause;  // 0 none, 7 the turn processor's, 8 one given for an ally
    bool otherWar;
    int32_t value;
  } cases[] = {
      // round(-60 x 33 / 100) = -20, then 4 - round(-10) = 14.
      {-60, 0, false, -20 + 14},
      {-60, 7, false, -20 + 14 + 5},
      {-60, 8, false, -20 + 14 + 30},
      {30, 8, false, 10 + 4 - 5 + 15},  // round(9.9) = 10; round(5) = 5
      {0, 8, false, 4 + 15},
      {-60, 0, true, -20 + 14 - 10},
      {33, 0, false, 11 + 4 - 6},  // round(10.89) = 11; round(5.5) = 6
      {45, 0, false, 15 + 4 - 8},  // round(14.85) = 15; round(7.5) = 8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.relation) + " cause " + std::to_string(c.cause));
    GameDiploObjects().Clear();
    SetRelation(*Ard, *Vol, c.relation);
    if (c.cause != 0) AddInForce(*Vol, *Ard, c.cause);
    if (c.otherWar) War(*Ard, *Mar, 0);
    EXPECT_EQ(Engine->DiploProposalValue(*Ard, *Vol, war), c.value + objectives);
  }
}

// A casus belli is weighed apart: nothing toward a nation above 1.5 times the faction's land power, else 2 less an
// eighth of the relationship, with the graded objectives the target holds when that is positive.
TEST_F(AIDiplomacyRulesTest, ACasusBelliWeighsTheRelationAndTheObjectives) {
  const TDiplomacyDef& grievance = Def(DemoGrievance);
  ASSERT_TRUE(grievance.HasAttrib("*CB*"));
  const int32_t objectives = Ard->GetObjectivesOwnedBy(Vol, true);
  ASSERT_GT(objectives, 0);
  ASSERT_EQ(Mar->GetObjectivesOwnedBy(Vol, true), 0);
  const struct {
    int32_t relation, targetLand, value;
    bool ardenia;
  } cases[] = {
      {-10, 30, 3, false},   // 2 - round(-1.25)
      {-10, 31, 0, false},   // above 1.5 times
      {-60, 0, 10, false},   // 2 - round(-7.5) = 2 + 8
      {-20, 0, 4, false},    // 2 - round(-2.5) = 2 + 2
      {12, 0, 0, false},     // 2 - round(1.5)
      {40, 0, -3, false},
      {-60, 0, 10, true},    // plus the objectives
      {40, 0, -3, true},     // not when negative
  };
  for (const auto& c : cases) {
    TFaction& faction = c.ardenia ? *Ard : *Mar;
    SCOPED_TRACE(faction.GetFactionTag() + " " + std::to_string(c.relation) + " land " +
                 std::to_string(c.targetLand));
    SetPowers(faction, 20, 0);
    SetPowers(*Vol, c.targetLand, 0);
    SetRelation(faction, *Vol, c.relation);
    const int32_t expected = c.value + (c.ardenia && c.value > 0 ? objectives : 0);
    EXPECT_EQ(Engine->DiploProposalValue(faction, *Vol, grievance), expected);
  }
}

// A proposal's weight starts from a third of the relationship and the option's AIProposeMod, times the bias: the
// item bias of its main attribute, else the relation bias, turned round for a one-sided act.
TEST_F(AIDiplomacyRulesTest, ProposalWeightsUseTheProposeModAndTheBias) {
  TDiplomacyDef& access = Def(DemoMilitaryAccess);  // main attribute "*Passage*"
  access.AIProposeMod = 40;
  SetRelation(*Mar, *Vol, 0);
  const struct {
    bool unilateral;
    int32_t itemBias, relationBias, value;
  } cases[] = {
      {false, 100, 100, 40}, {false, 100, 150, 60}, {false, 150, 50, 60},   {true, 100, 100, 40},
      {true, 100, 150, 20},  {true, 100, 250, 0},   {true, 100, 30, 68},    {true, 150, 250, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.unilateral) + " " + std::to_string(c.itemBias) + " " +
                 std::to_string(c.relationBias));
    access.Unilateral = c.unilateral;
    Mar->AIGuide.SetDiploItemBias(*Vol, "*Passage*", c.itemBias);
    Mar->AIGuide.SetDiploRelBias(*Vol, c.relationBias);
    EXPECT_EQ(Engine->DiploProposalValue(*Mar, *Vol, access), c.value);
  }
}

// ---- The phase ----

// Below the item-based diplomacy the phase does nothing: no line, no answer.
TEST_F(AIDiplomacyRulesTest, ThePhaseDoesNothingBelowTheItemDiplomacy) {
  War(*Vol, *Ard, 0);
  TDiploObject& request = Deliver(*Vol, *Ard, DemoPeaceProposal, 1);
  Ard->AIGuide.SetDiploRelBias(*Vol, 10000);
  for (int32_t mode : {0, 1}) {
    rulDiplomacyMode = mode;
    DiploTestForgetLogLines();
    EXPECT_TRUE(Engine->HandleAdvancedDiplomacy(*Ard));
    EXPECT_EQ(request.State, DiploNotAnswered);
    EXPECT_EQ(CountLogLines("HandleAdvancedDiplomacy"), 0);
  }
  rulDiplomacyMode = 2;
  DiploTestForgetLogLines();
  EXPECT_TRUE(Engine->HandleAdvancedDiplomacy(*Ard));
  EXPECT_EQ(request.State, DiploAnsweredYes);
  EXPECT_EQ(CountLogLines("Entering HandleAdvancedDiplomacy (_HAD_)"), 1);
  EXPECT_EQ(CountLogLines("Ended HandleAdvancedDiplomacy"), 1);
}

// A war proposal toward neighbours far stronger on land is practically never sent: every attempt that weighs it is
// logged as failed with its chance, at most one line an attempt, and nothing joins the outgoing list.
TEST_F(AIDiplomacyRulesTest, AWarTowardFarStrongerNeighboursIsNeverSent) {
  TDiplomacyDef& war = Def(DemoWar);
  war.AIRange = 2;
  war.MinDiplomacy = 0;
  Def(DemoGrievance).AIRange = 0;
  GiveDiplomats(*Mar, 3);
  // Every nation around the League, the unaligned included, is more than three times as strong on land.
  SetPowers(*Mar, 10, 0);
  for (int32_t i = 0; i < Game.Factions->Count(); ++i)
    if (TFaction* other = Game.Factions->GetFaction(i); other != Mar) SetPowers(*other, 31, 0);
  int32_t weighed = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Mar->DiploObjects->Clear();
    DiploTestForgetLogLines();
    SetRandSeed(seed);
    EXPECT_TRUE(Engine->HandleAdvancedDiplomacy(*Mar));
    EXPECT_EQ(Mar->DiploObjects->Count(), 0);
    EXPECT_LE(DiploTestAILines({"_HAD_ Send Treaty"}).size(), 4u);
    for (const std::string& line : DiploTestAILines({"_HAD_ Send Treaty"})) {
      EXPECT_NE(line.find("failed sending War toward"), std::string::npos) << line;
      EXPECT_LE(DiploTestChanceOf(line), -400) << line;
      ++weighed;
    }
  }
  EXPECT_GT(weighed, 0);
}

// A proposal likely enough is sent: the item waits in the outgoing list for the orders file, one line says so, and a
// nation picked again in a later attempt is not sent the same option twice.
TEST_F(AIDiplomacyRulesTest, AProposalSentJoinsTheOutgoingListOnceANation) {
  TDiplomacyDef& war = Def(DemoWar);
  war.AIRange = 2;
  war.MinDiplomacy = 0;
  war.AIProposeMod = 300;
  Def(DemoGrievance).AIRange = 0;
  GiveDiplomats(*Mar, 3);
  SetPowers(*Mar, 100, 0);
  for (int32_t i = 0; i < Game.Factions->Count(); ++i)
    if (TFaction* other = Game.Factions->GetFaction(i); other != Mar) SetPowers(*other, 1, 0);
  // The League weighs proposals toward every faction: a tribe drawn as the target is sent nothing and no line, which
  // could leave a seed without a proposal. The demo's hill clans stand as unaligned here, like the common faction.
  TFaction* clans = Game.FindFactionByTag("HCL");
  ASSERT_NE(clans, nullptr);
  clans->SetFactionKind(2);
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    Mar->DiploObjects->Clear();
    DiploTestForgetLogLines();
    SetRandSeed(seed);
    EXPECT_TRUE(Engine->HandleAdvancedDiplomacy(*Mar));
    const std::vector<std::string> sent = DiploTestAILines({"_HAD_ Send Treaty", "sent War toward"});
    ASSERT_GE(sent.size(), 1u);
    EXPECT_EQ(DiploTestAILines({"_HAD_ Send Treaty"}).size(), sent.size());
    ASSERT_EQ(Mar->DiploObjects->Count(), static_cast<int32_t>(sent.size()));
    for (int32_t i = 0; i < Mar->DiploObjects->Count(); ++i) {
      const TDiploObject* item = Mar->DiploObjects->Get(i);
      EXPECT_EQ(item->State, DiploNew);
      EXPECT_EQ(item->DefIndex, DemoWar);
      EXPECT_EQ(item->SenderUID, Mar->UID);
      const TFaction* target = item->GetReceiver();
      ASSERT_NE(target, nullptr);
      EXPECT_NE(sent[static_cast<size_t>(i)].find(Mar->GetFactionName() + " sent War toward " +
                                                   target->GetFactionName()),
                std::string::npos)
          << sent[static_cast<size_t>(i)];
      for (int32_t j = 0; j < i; ++j) EXPECT_NE(Mar->DiploObjects->Get(j)->ReceiverUID, item->ReceiverUID);
    }
  }
}

// Without diplomats, without a capital, or as a tribe, no new item is weighed.
TEST_F(AIDiplomacyRulesTest, NewItemsNeedDiplomatsACapitalAndANation) {
  TDiplomacyDef& war = Def(DemoWar);
  war.AIRange = 2;
  war.MinDiplomacy = 0;
  war.AIProposeMod = 300;
  for (int32_t c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    Mar->DiploObjects->Clear();
    GiveDiplomats(*Mar, c == 0 ? 0 : 3);
    Mar->CapitalRegions.Clear();
    if (c != 1) Mar->SetCapitalCoeff(32, 100);
    Mar->SetFactionKind(c == 2 ? 3 : 0);
    DiploTestForgetLogLines();
    SetRandSeed(9);
    EXPECT_TRUE(Engine->HandleAdvancedDiplomacy(*Mar));
    const size_t lines = DiploTestAILines({"_HAD_ Send Treaty"}).size();
    if (c == 3)
      EXPECT_GE(lines, 1u);
    else
      EXPECT_EQ(lines, 0u);
  }
}

// A lesser nation weighs new items only on the turns its periodic gate opens, one turn in four; a major nation
// every turn.
TEST_F(AIDiplomacyRulesTest, ALesserNationSendsNewItemsOneTurnInFour) {
  TDiplomacyDef& war = Def(DemoWar);
  war.AIRange = 2;
  war.MinDiplomacy = 0;
  GiveDiplomats(*Mar, 3);
  const int32_t start = Game.CurrentTurn;
  for (int32_t kind : {0, 1}) {
    Mar->SetFactionKind(kind);
    int32_t open = 0;
    for (int32_t turn = start; turn < start + 8; ++turn) {
      SCOPED_TRACE(std::to_string(kind) + " turn " + std::to_string(turn));
      Game.CurrentTurn = turn;
      Mar->DiploObjects->Clear();
      DiploTestForgetLogLines();
      SetRandSeed(11);
      EXPECT_TRUE(Engine->HandleAdvancedDiplomacy(*Mar));
      const bool weighed = !DiploTestAILines({"_HAD_ Send Treaty"}).empty();
      const bool gate = kind == 0 || PeriodicGate(*Mar, 4, "HandleAdvancedDiplomacy");
      EXPECT_EQ(weighed, gate);
      open += gate ? 1 : 0;
    }
    EXPECT_EQ(open, kind == 0 ? 8 : 2);
  }
  Game.CurrentTurn = start;
}

// ---- The losing peace ----

// A faction behind in its war offers its winner a peace with terms sized to the score it lags by: the winner's
// claims it can afford, and reparations of a third of its wealth over the fewest turns that cover the rest.
TEST_F(AIDiplomacyRulesTest, AFactionLosingItsWarOffersPeaceWithTerms) {
  // Valmeuse is worth 250 to Ardenia: too dear for a score of 60, within 1.5 times one of 200 or 400.
  const struct {
    int32_t warScore;
    bool claim, ceded;
  } cases[] = {{60, false, false}, {5, false, false}, {60, true, false}, {200, true, true}, {400, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.warScore) + (c.claim ? " with a claim" : ""));
    GameDiploObjects().Clear();
    Ard->DiploObjects->Clear();
    GiveDiplomats(*Ard, 0);
    Vol->ClaimedRegions.Clear();
    if (c.claim) Vol->ClaimedRegions.Add(DiploTestValmeuse);
    War(*Vol, *Ard, c.warScore);
    Ard->AIGuide.SetDiploItemBias(*Vol, "*Peace*", 10000);
    SetRandSeed(3);
    EXPECT_TRUE(Engine->HandleAdvancedDiplomacy(*Ard));
    ASSERT_EQ(Ard->DiploObjects->Count(), 1);
    const TDiploObject& offer = *Ard->DiploObjects->Get(0);
    EXPECT_EQ(offer.DefIndex, DemoPeaceProposal);
    EXPECT_EQ(offer.ReceiverUID, Vol->UID);
    EXPECT_EQ(offer.State, DiploNew);
    EXPECT_EQ(offer.WarScore, -c.warScore);
    int64_t owed = -c.warScore;
    TIntList claims;
    offer.GetClaims(claims);
    if (c.claim) {
      const int32_t worth = Ard->GetRegionCessionValue(DiploTestValmeuse, true, false);
      ASSERT_EQ(worth, 250);
      EXPECT_EQ(claims.Count(), c.ceded ? 1 : 0);
      if (c.ceded) owed += worth;
    } else {
      EXPECT_EQ(claims.Count(), 0);
    }
    const auto [amount, turns] = offer.GetReparations();
    if (owed < 0) {
      EXPECT_TRUE(offer.HasTerm("*GiveReparations*"));
      EXPECT_EQ(amount, Ard->CalcWealth() / 3);
      ASSERT_GE(turns, 1);
      ASSERT_LE(turns, 20);
      if (turns < 20) {
        EXPECT_GE(owed + Ard->GetReparationsCost(amount, turns), 0);
      }
      if (turns > 1) {
        EXPECT_LT(owed + Ard->GetReparationsCost(amount, turns - 1), 0);
      }
    } else {
      EXPECT_FALSE(offer.HasTerm("*GiveReparations*"));
    }
  }
}

// A faction ahead in its war, or level with its enemy, never offers the losing peace; nor when no option carries
// the losing peace.
TEST_F(AIDiplomacyRulesTest, AFactionNotBehindNeverOffersTheLosingPeace) {
  const struct {
    int32_t warScore;
    bool option;
  } cases[] = {{-60, true}, {0, true}, {60, false}};
  for (const auto& c : cases) {
    for (uint32_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(std::to_string(c.warScore) + " seed " + std::to_string(seed));
      GameDiploObjects().Clear();
      Ard->DiploObjects->Clear();
      Def(DemoPeaceProposal).Attributes = c.option ? "*Peace*|*PeaceLoseProp*" : "*Peace*";
      War(*Vol, *Ard, c.warScore);
      Ard->AIGuide.SetDiploItemBias(*Vol, "*Peace*", 10000);
      SetRandSeed(seed);
      EXPECT_TRUE(Engine->HandleAdvancedDiplomacy(*Ard));
      EXPECT_EQ(Ard->DiploObjects->Count(), 0);
    }
  }
}

// The demo's options give the diplomat what it reads: a grievance its nations may voice toward a neighbour, the
// losing peace, and the acceptance weights of the peace and the alliance.
TEST_F(AIDiplomacyRulesTest, TheDemoOptionsCarryTheDiplomatsKeys) {
  const TDiplomacyDef& grievance = Def(DemoGrievance);
  EXPECT_EQ(grievance.Kind, 1);
  EXPECT_EQ(grievance.AIRange, 1);
  EXPECT_TRUE(grievance.Unilateral);
  EXPECT_TRUE(grievance.HasAttrib("*CB*"));
  EXPECT_FALSE(grievance.HasAttrib("*War*"));
  EXPECT_GT(grievance.DIDuration, 0);
  EXPECT_EQ(GameDiplomacyDefs().FindByAttrib("*PeaceLoseProp*"), &Def(DemoPeaceProposal));
  EXPECT_EQ(Def(DemoPeaceProposal).AIAcceptMod, 10);
  EXPECT_EQ(Def(DemoMilitaryAlliance).AIAcceptMod, -10);
}

}  // namespace tolk::testing
