// Tests of the diplomacy steps on the demo game: the mode that switches them off, relation drift, proposals that
// cannot be paid or fail their roll, answers (only to what the host delivered), items ending, reparations and the
// yearly diplomats.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/log.h"
#include "core/random.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "diplomacy/orders_diplo_items.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "hosted_demo_fixture.h"
#include "hosting/host.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::SeedForDraws;

// The options of these tests, by index.
constexpr int32_t StepTrade = 0, StepWar = 1, StepPeace = 2, StepGift = 3, StepAlliance = 4, StepFriendship = 5,
                  StepCasusBelli = 6;
// Where the tests read the VP that diplomacy moved in a turn. Entries add up over repeated runs in
// the same turn, so tests with several cases compare against the value read beforehand.
constexpr int32_t StepHistoryDiplomacyVP = 1064;

// Each test starts from a freshly copied demo game with no diplomatic items, no messages and all
// relations at zero, plus a small option list of its own. The tests then run single host steps,
// usually after choosing a dice seed that fixes the rolls in question.
class DiplomacyStepsTest : public testing::HostedDemoGameTest {
 protected:
  // The game has to be read before its factions can be looked up, and old items have to go before
  // the option list is replaced, since items refer to options by index.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(ReadHostFile(sim));
    Sim = &sim;
    ClearPreRolledDice();
    // Mode 2 is the one in which items are processed; with mode 1 the steps return without doing
    // anything.
    rulDiplomacyMode = 2;
    TurnsPerYear = 12;
    Ardenia = sim.FindFactionByTag("ARD");
    Volskaya = sim.FindFactionByTag("VOL");
    Marisca = sim.FindFactionByTag("MAR");
    ASSERT_NE(Ardenia, nullptr);
    ASSERT_NE(Volskaya, nullptr);
    ASSERT_NE(Marisca, nullptr);
    GameDiploObjects().Clear();
    for (int32_t i = 0; i < sim.Factions->Count(); ++i) {
      TFaction* faction = sim.Factions->GetFaction(i);
      faction->Events->Clear();
      faction->DiploObjects->Clear();
      faction->DiploObjects2->Clear();
      // Starting at i + 1 visits each pair once, which is enough because a relation reads the same
      // from both sides.
      for (int32_t j = i + 1; j < sim.Factions->Count(); ++j)
        faction->AlterRelationship(sim.Factions->GetFaction(j), 0, false);
    }
    MakeStepOptions();
    Turn = sim.CurrentTurn;
    // Comes last, so that log lines written while loading do not enter the tests' counts.
    ResetLogger();
  }
  // Runs even when a test stops at a failed assertion. The tribe test registers overrides that
  // live on its own stack, so they must not stay registered after it.
  void TearDown() override {
    ClearPreRolledDice();
    map_links::SetMapLinkOverrides(nullptr);
  }

  // The order of the add calls must follow the Step constants: the first option gets index 0
  // (StepTrade), the last index 6 (StepCasusBelli).
  void MakeStepOptions() {
    auto defs = std::make_unique<TDiplomacyDefList>();
    auto add = [&](const std::string& name, const std::string& attributes, bool unilateral, bool bidirectional,
                   int32_t duration) {
      auto def = std::make_unique<TDiplomacyDef>();
      // Count is read before the option is added, so the UID equals the option's index in the
      // list.
      def->UID = defs->Count();
      def->Kind = 0;
      def->Name = name;
      def->Attributes = attributes;
      def->Unilateral = unilateral;
      def->Bidirectional = bidirectional;
      def->DIDuration = duration;
      // Taken before the move empties def. The list owns the option from then on, and the pointer
      // lets the caller fill in further fields.
      TDiplomacyDef* kept = def.get();
      defs->Add(std::move(def));
      return kept;
    };
    TDiplomacyDef* trade = add("Trade Agreement", "*Commerce*", false, false, 10);
    // The price the payment test probes: 10 VP and 2 diplomats have to be at hand, exactly that
    // much being enough.
    trade->PrestigeCost = 10;
    trade->DiplomatCost = 2;
    add("War", "*War*", false, true, 9999);
    add("Peace Treaty", "*PeaceIE*", false, true, 36);
    add("Gift", "*Gift*", true, false, 5);
    TDiplomacyDef* alliance = add("Military Alliance", "*Military* 2", false, true, 4);
    alliance->Reciprocal = true;
    // Ten percent of the sender's VP is lost when the alliance runs out, for example 20 of 205.
    alliance->PrestigePercCostEnd = 10;
    // Counted in hundredths of a relation point, so 250 means two and a half points a turn before
    // rounding.
    add("Friendship", "*Friendship*", false, false, 99)->RelChangeRecurring = 250;
    add("Casus Belli", "*CB*|*AutoCB*", false, false, 6);
    SetGameDiplomacyDefs(std::move(defs));
  }

  // Only builds the record; the caller decides which list it goes into. Resetting first gives
  // defaults to the fields not set here, and callers add Terms themselves where a test needs them.
  static TDiploObjectStruc StepRecord(const TFaction* sender, const TFaction* receiver, int32_t option, int32_t state,
                                      int32_t start, int32_t end) {
    TDiploObjectStruc record;
    TDiploObject::ResetRecord(record);
    record.SenderUID = sender->UID;
    record.ReceiverUID = receiver->UID;
    record.StartTurn = start;
    record.EndTurn = end;
    record.DefIndex = option;
    record.State = state;
    return record;
  }

  // How many dice the relation drift draws before the rest of the step: one per pair whose first faction is no
  // outlaw.
  int32_t DriftDraws() const {
    // With five factions and no outlaw the count is 4 + 3 + 2 + 1 + 0 = 10. If the second faction
    // is an outlaw, its three pairs drop out and 7 remain.
    int32_t draws = 0;
    for (int32_t f = 0; f < Sim->Factions->Count(); ++f) {
      const std::string tag = Sim->Factions->GetFaction(f)->GetFactionTag();
      // Skips only the pairs an outlaw heads. A pair with the outlaw in second place is still
      // counted under the other faction.
      if (tag == "REB" || tag == "NON") continue;
      draws += Sim->Factions->Count() - f - 1;
    }
    return draws;
  }

  // The draw of the drift for the pair (f before g in the list).
  int32_t DriftDrawOf(const TFaction* first, const TFaction* second) const {
    // A zero-based position: with four factions the pairs run 0-1, 0-2, 0-3, 1-2, 1-3, so factions
    // 1 and 3 get 4. Pairs headed by an outlaw are counted as well, so the result equals the
    // number of earlier dice as long as no outlaw stands before the pair's first faction. -1 means
    // the pair is not in the list.
    int32_t index = 0;
    for (int32_t f = 0; f < Sim->Factions->Count(); ++f)
      for (int32_t g = f + 1; g < Sim->Factions->Count(); ++g) {
        const TFaction* a = Sim->Factions->GetFaction(f);
        const TFaction* b = Sim->Factions->GetFaction(g);
        // Accepts the two factions in either order, so callers need not know which comes first in
        // the list.
        if ((a == first && b == second) || (a == second && b == first)) return index;
        ++index;
      }
    return -1;
  }

  // Seeds the game's dice so that, after the drift, the next hundred-sided rolls are the ones given.
  void SeedAfterDrift(const std::vector<int32_t>& rolls) {
    // A wanted value of 0 leaves a die's result open. The drift's dice only have to be counted
    // off, since a relation of zero does not move whatever is rolled.
    std::vector<testing::DiceDraw> draws(static_cast<size_t>(DriftDraws()), {100, 0});
    for (int32_t roll : rolls) draws.push_back({100, roll});
    const uint32_t seed = SeedForDraws(draws);
    // Zero means no fitting seed was found. A fatal assertion leaves only this helper, which is
    // why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(seed, 0u);
    SetRandSeed(seed);
  }

  // Compares whole titles, so a title with an extra ending such as "Postpone" is not counted under
  // its shorter form.
  int32_t MessagesTitled(const TFaction& faction, const std::string& title) const {
    int32_t count = 0;
    for (int32_t i = 0; i < faction.Events->Count(); ++i)
      if (faction.Events->GetEvent(i)->Title == title) ++count;
    return count;
  }
  int32_t MessageCount(const TFaction& faction) const { return faction.Events->Count(); }

  TGameSim* Sim = nullptr;
  TFaction* Ardenia = nullptr;
  TFaction* Volskaya = nullptr;
  TFaction* Marisca = nullptr;
  // The turn the game was loaded at. It stays fixed when a test changes Sim->CurrentTurn, so item
  // dates can be reckoned from it.
  int32_t Turn = 0;
};

// Gives the steps something to do of several kinds: a relation to drift, a new proposal, an
// answered one, and reparations that are due. Mode 1 must leave all of it alone; switching to mode
// 2 then shows that the same setup does move.
TEST_F(DiplomacyStepsTest, BelowItemDiplomacyNoStepChangesAnything) {
  // At 100 every roll of a hundred-sided die is low enough to cause drift, so the later fall to 99
  // needs no chosen seed.
  Ardenia->AlterRelationship(Volskaya, 100, false);
  Ardenia->SetVP(50);
  Ardenia->SetDiplomats(5);
  Volskaya->SetMoney(50);
  Ardenia->DiploObjects->AddNew(StepRecord(Ardenia, Volskaya, StepTrade, DiploNew, Turn, Turn + 10));
  Marisca->DiploObjects2->AddNew(StepRecord(Volskaya, Marisca, StepTrade, DiploAnsweredYes, Turn - 1, Turn + 9));
  // Started exactly one year of 12 turns ago, so a payment would fall due this turn.
  TDiploObjectStruc peace = StepRecord(Ardenia, Volskaya, StepPeace, DiploInEffect, Turn - 12, Turn + 24);
  peace.Terms = "*AskReparations*100&12*AskReparations*";
  GameDiploObjects().AddNew(peace);
  const std::string items = GameDiploObjects().Serialize();
  const std::string outgoing = Ardenia->DiploObjects->Serialize();
  const std::string incoming = Marisca->DiploObjects2->Serialize();
  // The seed changes with any draw, so comparing it later proves that no die was rolled.
  const uint32_t seed = GetRandSeed();

  rulDiplomacyMode = 1;
  ASSERT_TRUE(Sim->Host->CheckDiplomacy());
  ASSERT_TRUE(Sim->Host->GiveCasusBelli());
  // Turn 13 begins a new year, when diplomats would arrive in mode 2, so the step is stopped by
  // the mode and not by the date.
  Sim->CurrentTurn = 13;
  ASSERT_TRUE(Sim->Host->MakeDiplomatsGain());
  EXPECT_EQ(Ardenia->GetRelationship(Volskaya, false), 100);
  EXPECT_EQ(GameDiploObjects().Serialize(), items);
  EXPECT_EQ(Ardenia->DiploObjects->Serialize(), outgoing);
  EXPECT_EQ(Marisca->DiploObjects2->Serialize(), incoming);
  EXPECT_EQ(Ardenia->GetVP(), 50);
  EXPECT_EQ(Ardenia->GetDiplomats(), 5);
  EXPECT_EQ(Volskaya->GetMoney(), 50);
  EXPECT_EQ(GetRandSeed(), seed) << "no die is drawn";
  EXPECT_EQ(MessageCount(*Ardenia) + MessageCount(*Volskaya) + MessageCount(*Marisca), 0);
  EXPECT_EQ(CountLogLines("Starting CheckDiplomacy"), 0);

  // The same world in the item mode moves.
  rulDiplomacyMode = 2;
  // The items were dated from the loaded turn, so the clock goes back there before the step runs
  // again.
  Sim->CurrentTurn = Turn;
  ASSERT_TRUE(Sim->Host->CheckDiplomacy());
  EXPECT_EQ(Ardenia->GetRelationship(Volskaya, false), 99);
  EXPECT_EQ(CountLogLines("Starting CheckDiplomacy"), 1);
  EXPECT_EQ(CountLogLines("Ending CheckDiplomacy"), 1);
}

TEST_F(DiplomacyStepsTest, RelationsDriftTowardZeroWhenTheirSizeReachesTheRoll) {
  const int32_t draw = DriftDrawOf(Ardenia, Volskaya);
  ASSERT_GE(draw, 0);
  struct Case {
    int32_t relation, roll, after;
  };
  // A relation moves one point toward zero when its size is at least the roll: 40 against 40 gives
  // 39, 40 against 41 stays. The sign does not matter, and zero stays zero even on a roll of 1.
  for (const Case& c : std::vector<Case>{{100, 100, 99},
                                         {-100, 100, -99},
                                         {1, 1, 0},
                                         {1, 2, 1},
                                         {-1, 1, 0},
                                         {-1, 2, -1},
                                         {40, 40, 39},
                                         {40, 41, 40},
                                         {0, 1, 0}}) {
    SCOPED_TRACE("relation " + std::to_string(c.relation) + ", roll " + std::to_string(c.roll));
    Ardenia->AlterRelationship(Volskaya, c.relation, false);
    // Counts off the dice of the pairs before this one, so that the chosen roll lands on Ardenia
    // and Volskaya. The dice after it are left open.
    std::vector<testing::DiceDraw> draws(static_cast<size_t>(draw), {100, 0});
    draws.push_back({100, c.roll});
    const uint32_t seed = SeedForDraws(draws);
    ASSERT_NE(seed, 0u);
    SetRandSeed(seed);
    ASSERT_TRUE(Sim->Host->CheckDiplomacy());
    EXPECT_EQ(Ardenia->GetRelationship(Volskaya, false), c.after);
    EXPECT_EQ(Volskaya->GetRelationship(Ardenia, false), c.after);
  }
}

TEST_F(DiplomacyStepsTest, AFactionThatCannotPayGetsOnlyTheMessage) {
  struct Case {
    int32_t vp, diplomats;
    bool pays;
  };
  // The price is 10 VP and 2 diplomats. Having exactly that pays, and one short of either refuses
  // the whole proposal, with nothing taken from the other stock.
  for (const Case& c : std::vector<Case>{{10, 2, true}, {9, 2, false}, {10, 1, false}, {30, 5, true}}) {
    SCOPED_TRACE("VP " + std::to_string(c.vp) + ", diplomats " + std::to_string(c.diplomats));
    Ardenia->Events->Clear();
    Volskaya->Events->Clear();
    // A delivered proposal from the case before would still lie here and spoil the count.
    // Ardenia's outgoing list needs no clearing because the step empties it.
    Volskaya->DiploObjects2->Clear();
    Ardenia->SetVP(c.vp);
    Ardenia->SetDiplomats(c.diplomats);
    Ardenia->DiploObjects->AddNew(StepRecord(Ardenia, Volskaya, StepTrade, DiploNew, Turn, Turn + 10));
    // A sure roll: every rating weighs the full hundred.
    ASSERT_TRUE(Sim->Host->CheckDiplomacy());
    EXPECT_EQ(Ardenia->DiploObjects->Count(), 0) << "the outgoing list is emptied either way";
    if (c.pays) {
      EXPECT_EQ(Ardenia->GetVP(), c.vp - 10);
      EXPECT_EQ(Ardenia->GetDiplomats(), c.diplomats - 2);
      ASSERT_EQ(Volskaya->DiploObjects2->Count(), 1);
      // Delivery turns the state from new to not answered, which is how it waits for the
      // receiver's next orders.
      EXPECT_EQ(Volskaya->DiploObjects2->Get(0)->State, DiploNotAnswered);
      EXPECT_EQ(MessagesTitled(*Ardenia, "strOurDiploObjCantPayCost"), 0);
      EXPECT_EQ(MessagesTitled(*Volskaya, "strOtherDiploObjBilateralReceive"), 1);
    } else {
      EXPECT_EQ(Ardenia->GetVP(), c.vp);
      EXPECT_EQ(Ardenia->GetDiplomats(), c.diplomats);
      EXPECT_EQ(Volskaya->DiploObjects2->Count(), 0);
      EXPECT_EQ(MessagesTitled(*Ardenia, "strOurDiploObjCantPayCost"), 1);
      EXPECT_EQ(MessageCount(*Ardenia), 1);
      EXPECT_EQ(MessageCount(*Volskaya), 0);
      // Still zero although the first case paid 10 VP in the same turn: the ordinary price of a
      // proposal is not entered under this history id.
      EXPECT_EQ(Ardenia->History->GetTurnData(StepHistoryDiplomacyVP, Turn), 0);
    }
  }
}

TEST_F(DiplomacyStepsTest, AUnilateralItemComesIntoEffectAtOnceAndAClashingProposalIsAborted) {
  Ardenia->SetVP(100);
  Ardenia->SetDiplomats(10);
  // The gift is unilateral, so it takes effect without a reply, and it carries no price, which
  // keeps Ardenia's VP a clean measure of the aborted trades.
  Ardenia->DiploObjects->AddNew(StepRecord(Ardenia, Volskaya, StepGift, DiploNew, Turn, Turn + 5));
  // The same proposal twice to Marisca: neither goes out.
  Ardenia->DiploObjects->AddNew(StepRecord(Ardenia, Marisca, StepTrade, DiploNew, Turn, Turn + 10));
  Ardenia->DiploObjects->AddNew(StepRecord(Ardenia, Marisca, StepTrade, DiploNew, Turn, Turn + 10));
  ASSERT_TRUE(Sim->Host->CheckDiplomacy());
  ASSERT_EQ(GameDiploObjects().Count(), 1);
  const TDiploObject* gift = GameDiploObjects().Get(0);
  EXPECT_EQ(gift->DefIndex, StepGift);
  EXPECT_EQ(gift->State, DiploInEffect);
  EXPECT_EQ(gift->StartTurn, Turn);
  EXPECT_EQ(gift->EndTurn, Turn + 5);
  EXPECT_EQ(Volskaya->DiploObjects2->Count(), 0) << "nothing waits for an answer";
  EXPECT_EQ(Marisca->DiploObjects2->Count(), 0);
  // One message for each of the two aborted proposals, on both sides.
  EXPECT_EQ(MessagesTitled(*Ardenia, "strOurDiploObjThisTurnAborted"), 2);
  EXPECT_EQ(MessagesTitled(*Marisca, "strOtherDiploObjThisTurnAborted"), 2);
  EXPECT_EQ(Ardenia->GetVP(), 100) << "an aborted proposal costs nothing";
  EXPECT_EQ(Ardenia->DiploObjects->Count(), 0);
}

TEST_F(DiplomacyStepsTest, AFailedRollCostsPartOfThePriceByTheDiplomacyRating) {
  TDiplomacyDef* trade = GameDiplomacyDefs().Get(StepTrade);
  // With the other two factors at zero, only the diplomacy rating decides, and the chance is ten
  // times that rating.
  trade->SuccessDiplomacy = 10;
  trade->SuccessImperialism = 0;
  trade->SuccessAdministration = 0;
  trade->PrestigeCost = 20;
  trade->DiplomatCost = 0;
  const int32_t rating = Ardenia->GetDiplomacyRating();
  // Keeps the lowest roll tested, 10 x rating - 1, a possible result of the die; a rating of 0
  // would ask for -1.
  ASSERT_GE(rating, 1);
  struct Case {
    int32_t roll;
    bool succeeds;
  };
  // The roll has to be below the chance. With a rating of 4, a 39 succeeds and a 40 already fails.
  for (const Case& c : std::vector<Case>{{10 * rating - 1, true}, {10 * rating, false}, {100, false}}) {
    SCOPED_TRACE("roll " + std::to_string(c.roll) + " against " + std::to_string(10 * rating));
    Ardenia->Events->Clear();
    Volskaya->DiploObjects2->Clear();
    Ardenia->SetVP(100);
    // Losses from earlier cases stay in this turn's history, so each case measures only the
    // difference it adds.
    const int32_t recorded = Ardenia->History->GetTurnData(StepHistoryDiplomacyVP, Turn);
    Ardenia->DiploObjects->AddNew(StepRecord(Ardenia, Volskaya, StepTrade, DiploNew, Turn, Turn + 10));
    ASSERT_NO_FATAL_FAILURE(SeedAfterDrift({c.roll}));
    ASSERT_TRUE(Sim->Host->CheckDiplomacy());
    if (c.succeeds) {
      EXPECT_EQ(Ardenia->GetVP(), 80);
      EXPECT_EQ(Ardenia->History->GetTurnData(StepHistoryDiplomacyVP, Turn), recorded);
      EXPECT_EQ(Volskaya->DiploObjects2->Count(), 1);
      EXPECT_EQ(MessagesTitled(*Ardenia, "strOurDiploObjThisTurnFailChance"), 0);
    } else {
      // (100 - 5 x rating) percent of the 20 points is lost: a whole number, whatever the rounding die.
      EXPECT_EQ(Ardenia->GetVP(), 100 - (20 - rating));
      // With a rating of 4 the loss is 80 percent of 20, which is 16: VP falls to 84 and the
      // history by 16. Unlike the full price of a success, this loss is recorded.
      EXPECT_EQ(Ardenia->History->GetTurnData(StepHistoryDiplomacyVP, Turn) - recorded, -(20 - rating));
      EXPECT_EQ(Volskaya->DiploObjects2->Count(), 0);
      EXPECT_EQ(MessagesTitled(*Ardenia, "strOurDiploObjThisTurnFailChance"), 1);
    }
  }
}

TEST_F(DiplomacyStepsTest, ReparationsPayAtMostEightyPercentOfTheMoneyAndArePostponedOnTheRoll) {
  struct Case {
    int32_t money;
    int32_t roll;  // 0: no roll
    int32_t paid;
    const char* outcome;  // the suffix of the two messages
    int32_t extraTurns;
  };
  // The demand is 100 and the payer gives at most 80 percent of its money: 50 yields 40, 124
  // yields 99 (from 99.2), and 125 yields the full 100. A short payment is followed by a roll that
  // postpones when it reaches the paid amount, so 40 postpones and 39 does not. A full payment
  // needs no roll.
  for (const Case& c : std::vector<Case>{{50, 40, 40, "Postpone", 12},
                                         {50, 39, 40, "NotPostpone", 0},
                                         {50, 100, 40, "Postpone", 12},
                                         {125, 0, 100, "", 0},
                                         {124, 99, 99, "Postpone", 12},
                                         {124, 98, 99, "NotPostpone", 0}}) {
    SCOPED_TRACE("money " + std::to_string(c.money) + ", roll " + std::to_string(c.roll));
    GameDiploObjects().Clear();
    Ardenia->Events->Clear();
    Volskaya->Events->Clear();
    Ardenia->SetMoney(1000);
    Volskaya->SetMoney(c.money);
    // Twelve turns old, so the yearly payment is due, and the end is far enough off that the
    // treaty does not run out in the same step.
    TDiploObjectStruc peace = StepRecord(Ardenia, Volskaya, StepPeace, DiploInEffect, Turn - 12, Turn + 24);
    peace.Terms = "*AskReparations*100&12*AskReparations*";
    GameDiploObjects().AddNew(peace);
    ASSERT_NO_FATAL_FAILURE(SeedAfterDrift(c.roll ? std::vector<int32_t>{c.roll} : std::vector<int32_t>{}));
    ASSERT_TRUE(Sim->Host->CheckDiplomacy());
    EXPECT_EQ(Volskaya->GetMoney(), c.money - c.paid);
    EXPECT_EQ(Ardenia->GetMoney(), 1000 + c.paid);
    ASSERT_EQ(GameDiploObjects().Count(), 1);
    // Postponing lengthens the treaty by one year of 12 turns; the other outcomes leave its end
    // where it was.
    EXPECT_EQ(GameDiploObjects().Get(0)->EndTurn, Turn + 24 + c.extraTurns);
    EXPECT_EQ(MessagesTitled(*Ardenia, std::string("strDiploGainReparations") + c.outcome), 1);
    EXPECT_EQ(MessagesTitled(*Volskaya, std::string("strDiploPayReparations") + c.outcome), 1);
  }
}

TEST_F(DiplomacyStepsTest, ReparationsFallDueOnceAYearFromTheStartAndTheGiverPays) {
  struct Case {
    int32_t age;
    bool give;
    bool due;
  };
  // Payment falls due when the age is a whole number of 12-turn years: 12 and 24 pay, while 6, 11
  // and 13 do not.
  for (const Case& c : std::vector<Case>{{12, false, true}, {11, false, false}, {13, false, false},
                                         {24, true, true}, {6, true, false}}) {
    SCOPED_TRACE("age " + std::to_string(c.age) + (c.give ? ", given" : ", asked"));
    GameDiploObjects().Clear();
    // Far more than the 30 demanded, so the limit of 80 percent, here 800, plays no part.
    Ardenia->SetMoney(1000);
    Volskaya->SetMoney(1000);
    TDiploObjectStruc peace = StepRecord(Ardenia, Volskaya, StepPeace, DiploInEffect, Turn - c.age, Turn + 24);
    peace.Terms = c.give ? "*GiveReparations*30&12*GiveReparations*" : "*AskReparations*30&12*AskReparations*";
    GameDiploObjects().AddNew(peace);
    ASSERT_TRUE(Sim->Host->CheckDiplomacy());
    const int32_t moved = c.due ? 30 : 0;
    // Ardenia sent the treaty. Reparations it gives come out of its own money, and those it asks
    // for come from the receiver, Volskaya.
    TFaction* payer = c.give ? Ardenia : Volskaya;
    TFaction* payee = c.give ? Volskaya : Ardenia;
    EXPECT_EQ(payer->GetMoney(), 1000 - moved);
    EXPECT_EQ(payee->GetMoney(), 1000 + moved);
  }
}

TEST_F(DiplomacyStepsTest, AnItemThatRanItsCourseCostsItsSenderAndIsDeprecatedForBoth) {
  struct Case {
    int32_t endTurn;
    bool ends;
  };
  // An item ends once its end turn is reached or already past; an end turn one later keeps it in
  // force.
  for (const Case& c : std::vector<Case>{{Turn, true}, {Turn - 1, true}, {Turn + 1, false}}) {
    SCOPED_TRACE("end turn " + std::to_string(c.endTurn));
    GameDiploObjects().Clear();
    Ardenia->Events->Clear();
    Volskaya->Events->Clear();
    Marisca->Events->Clear();
    Ardenia->SetVP(205);
    const int32_t recorded = Ardenia->History->GetTurnData(StepHistoryDiplomacyVP, Turn);
    GameDiploObjects().AddNew(StepRecord(Ardenia, Volskaya, StepAlliance, DiploInEffect, Turn - 4, c.endTurn));
    ASSERT_TRUE(Sim->Host->CheckDiplomacy());
    EXPECT_EQ(GameDiploObjects().Count(), c.ends ? 0 : 1);
    // 10 percent of 205, rounded half to even.
    EXPECT_EQ(Ardenia->GetVP(), c.ends ? 205 - 20 : 205);
    // The cost of an ending goes into the history, so it can be told apart from VP spent on
    // sending proposals.
    EXPECT_EQ(Ardenia->History->GetTurnData(StepHistoryDiplomacyVP, Turn) - recorded, c.ends ? -20 : 0);
    EXPECT_EQ(MessagesTitled(*Ardenia, "strDiploObjIEDeprecated"), c.ends ? 1 : 0);
    EXPECT_EQ(MessagesTitled(*Volskaya, "strDiploObjIEDeprecated"), c.ends ? 1 : 0);
    // Marisca has no part in the alliance, so its message shows that third parties hear about the
    // sender's loss.
    EXPECT_EQ(MessagesTitled(*Marisca, "strDiploObjBroadcastDeprecateCost"), c.ends ? 1 : 0);
  }
}

TEST_F(DiplomacyStepsTest, AnswersAreSettledOnlyForRequestsTheHostDelivered) {
  // The host delivered Volskaya's proposal to Ardenia last turn.
  TDiploObjectStruc request = StepRecord(Volskaya, Ardenia, StepTrade, DiploNotAnswered, Turn - 1, Turn + 9);
  Ardenia->DiploObjects2->AddNew(request);
  // Ardenia's orders answer it, and also "accept" a trade Marisca never proposed.
  TFactions copies{nullptr};
  // The orders arrive as a separate copy of the faction. It gets Ardenia's UID so that the
  // receiver named in the records fits both.
  std::unique_ptr<TFaction> orders = TFaction::Create(&copies, Ardenia->DefUID);
  orders->UID = Ardenia->UID;
  // Copying the request keeps sender, option and dates equal, so only the state differs from what
  // the host delivered.
  TDiploObjectStruc answer = request;
  answer.State = DiploAnsweredYes;
  orders->DiploObjects2->AddNew(answer);
  orders->DiploObjects2->AddNew(StepRecord(Marisca, Ardenia, StepTrade, DiploAnsweredYes, Turn - 1, Turn + 9));
  // Only the reply to Volskaya counts. Marisca's trade has no counterpart in Ardenia's incoming
  // list, so it is left out before the step runs.
  EXPECT_EQ(TakeOverOrdersDiploItems(*Ardenia, *orders), 1);

  ASSERT_TRUE(Sim->Host->CheckDiplomacy());
  EXPECT_EQ(Ardenia->DiploObjects2->Count(), 0);
  // One item in force, Volskaya's trade; the invented one from Marisca must not have become a
  // treaty.
  ASSERT_EQ(GameDiploObjects().Count(), 1);
  const TDiploObject* inForce = GameDiploObjects().Get(0);
  EXPECT_EQ(inForce->SenderUID, Volskaya->UID);
  EXPECT_EQ(inForce->ReceiverUID, Ardenia->UID);
  EXPECT_EQ(inForce->State, DiploInEffect);
  EXPECT_EQ(MessagesTitled(*Volskaya, "strOurDiploObjGenericAnswerYes"), 1);
  EXPECT_EQ(MessagesTitled(*Marisca, "strOurDiploObjGenericAnswerYes"), 0);
}

TEST_F(DiplomacyStepsTest, AnItemTheHostNeverDeliveredIsDroppedFromTheIncomingList) {
  struct Case {
    const char* what;
    TDiploObjectStruc item;
  };
  // Each entry breaks one condition for an incoming item: the first two are in a state that is no
  // reply to a request, the third names another receiver, and the last has the receiver as its own
  // sender.
  const std::vector<Case> cases{
      {"a new gift", StepRecord(Marisca, Ardenia, StepGift, DiploNew, Turn, Turn + 5)},
      {"an item in force", StepRecord(Marisca, Ardenia, StepTrade, DiploInEffect, Turn - 1, Turn + 9)},
      {"an accepted request to another faction", StepRecord(Marisca, Volskaya, StepTrade, DiploAnsweredYes, Turn - 1,
                                                            Turn + 9)},
      {"an accepted request from itself", StepRecord(Ardenia, Ardenia, StepTrade, DiploAnsweredYes, Turn - 1,
                                                     Turn + 9)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDiploObjects().Clear();
    ResetLogger();
    Ardenia->Events->Clear();
    Marisca->Events->Clear();
    // Put straight into the list, without the takeover from orders, so that CheckDiplomacy's own
    // test of the item is what drops it.
    Ardenia->DiploObjects2->AddNew(c.item);
    ASSERT_TRUE(Sim->Host->CheckDiplomacy());
    EXPECT_EQ(GameDiploObjects().Count(), 0);
    EXPECT_EQ(Ardenia->DiploObjects2->Count(), 0);
    EXPECT_EQ(MessageCount(*Ardenia) + MessageCount(*Marisca), 0);
    // The log is cleared for every case, so this counts exactly one line for the one dropped item.
    EXPECT_EQ(CountLogLinesWith({"CheckDiplomacy", "holds an item it was never sent, dropped:"}), 1);
  }
}

TEST_F(DiplomacyStepsTest, UnansweredAndRefusedRequestsAreReportedToBothSides) {
  Ardenia->DiploObjects2->AddNew(StepRecord(Volskaya, Ardenia, StepTrade, DiploNotAnswered, Turn - 1, Turn + 9));
  Ardenia->DiploObjects2->AddNew(StepRecord(Marisca, Ardenia, StepTrade, DiploAnsweredNo, Turn - 1, Turn + 9));
  ASSERT_TRUE(Sim->Host->CheckDiplomacy());
  EXPECT_EQ(GameDiploObjects().Count(), 0);
  EXPECT_EQ(MessagesTitled(*Ardenia, "strOurDiploObjGenericNoAnswer"), 1);
  EXPECT_EQ(MessagesTitled(*Volskaya, "strOtherDiploObjGenericNoAnswer"), 1);
  EXPECT_EQ(MessagesTitled(*Ardenia, "strOtherDiploObjGenericAnswerNo"), 1);
  int32_t matters = 0;
  // The refused sender's message title has a varying ending, so only its beginning is compared;
  // rfind with position 0 is a prefix test.
  for (int32_t i = 0; i < Marisca->Events->Count(); ++i)
    if (Marisca->Events->GetEvent(i)->Title.rfind("strContentiousMatter", 0) == 0) ++matters;
  EXPECT_EQ(matters, 1);
}

TEST_F(DiplomacyStepsTest, ARecurringRelationChangeMovesTheRelationEveryTurn) {
  // 250 hundredths: 2, or 3 on a rounding roll of 50 or less.
  struct Case {
    int32_t roll, gain;
  };
  for (const Case& c : std::vector<Case>{{50, 3}, {51, 2}}) {
    SCOPED_TRACE("roll " + std::to_string(c.roll));
    GameDiploObjects().Clear();
    // Starting from zero keeps the drift from touching the relation, so the value afterwards is
    // the recurring gain alone.
    Ardenia->AlterRelationship(Volskaya, 0, false);
    GameDiploObjects().AddNew(StepRecord(Ardenia, Volskaya, StepFriendship, DiploInEffect, Turn - 1, Turn + 90));
    // The rounding roll is the first die after the drift, so a single chosen roll decides between
    // 2 and 3 points.
    ASSERT_NO_FATAL_FAILURE(SeedAfterDrift({c.roll}));
    ASSERT_TRUE(Sim->Host->CheckDiplomacy());
    EXPECT_EQ(Ardenia->GetRelationship(Volskaya, false), c.gain);
  }
}

TEST_F(DiplomacyStepsTest, DiplomatsComeOnceAYearInTheProcessingsLeadingIntoTurnsThirteenTwentyFiveAndThirtySeven) {
  // Room for ten diplomats (modifier 153) and three more a turn (modifier 154, in hundredths).
  if (Ardenia->FacModCells.empty())
    Ardenia->FacModCells.assign(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots, 0);
  // The cells form one flat array, row after row: the modifier number times the slots in a row,
  // plus the slot.
  Ardenia->FacModCells[153 * TFaction::FacModSlots + 199] = 10;
  Ardenia->FacModCells[154 * TFaction::FacModSlots + 199] = 300;
  Ardenia->SetDiplomats(0);
  // Read while Ardenia has no diplomats, the same state each case starts from, so it is the exact
  // amount to expect.
  const int32_t gain = Ardenia->GetDiplomatGain();
  // With a gain of zero, the turns that give diplomats could not be told from those that do not.
  ASSERT_GT(gain, 0);
  struct Case {
    int32_t turnAfter;  // the current turn once the end-of-turn driver advanced it
    bool gains;
  };
  // Diplomats come when the current turn minus one is a multiple of 12, so 1, 13, 25 and 37
  // qualify, and the turns on either side do not.
  for (const Case& c : std::vector<Case>{{12, false}, {13, true}, {14, false}, {24, false}, {25, true},
                                         {26, false}, {37, true}, {1, true}}) {
    SCOPED_TRACE("turn " + std::to_string(c.turnAfter));
    Ardenia->SetDiplomats(0);
    Sim->CurrentTurn = c.turnAfter;
    ASSERT_TRUE(Sim->Host->MakeDiplomatsGain());
    EXPECT_EQ(Ardenia->GetDiplomats(), c.gains ? gain : 0);
  }
  // With 24 turns a year, twice a year.
  TurnsPerYear = 24;
  // The interval stays at 12 turns in the longer year: 13 falls in its middle and 25 starts the
  // next one, while 19 lies between the two.
  for (const Case& c : std::vector<Case>{{13, true}, {25, true}, {19, false}}) {
    SCOPED_TRACE("24 turns a year, turn " + std::to_string(c.turnAfter));
    Ardenia->SetDiplomats(0);
    Sim->CurrentTurn = c.turnAfter;
    ASSERT_TRUE(Sim->Host->MakeDiplomatsGain());
    EXPECT_EQ(Ardenia->GetDiplomats(), c.gains ? gain : 0);
  }
}

TEST_F(DiplomacyStepsTest, OccupiedCapitalsAndObjectivesEarnWarScore) {
  ASSERT_GT(Volskaya->CapitalRegions.Count(), 0);
  const int32_t capital = Volskaya->CapitalRegions.Keys().Get(0);
  // An objective of Volskaya that is none of its capitals.
  int32_t objective = -1;
  // Stops at the first region that fits, because the loop also ends once objective is no longer
  // negative.
  for (int32_t uid = 0; uid < Sim->RegionCmns->Count() && objective < 0; ++uid)
    if (Sim->RegionCmns->GetOwner(uid) == Volskaya && !Volskaya->CapitalRegions.HasKey(uid)) objective = uid;
  ASSERT_GE(objective, 0);
  // Both lists are emptied so that the one objective added below is the only one that can roll;
  // others would draw extra dice and might score as well.
  Ardenia->Objectives.Clear();
  Volskaya->Objectives.Clear();
  Volskaya->Objectives.Add(objective, 8);
  struct Case {
    bool capitalTaken, objectiveTaken;
    int32_t roll;  // the objective's roll against 8 x 5
    int32_t score;
  };
  // A taken capital scores 1 without a roll. A taken objective of weight 8 scores 1 on a roll of
  // up to 8 x 5 = 40, so 41 earns nothing, and both together give 2.
  for (const Case& c : std::vector<Case>{{true, false, 0, 1},
                                         {false, true, 40, 1},
                                         {false, true, 41, 0},
                                         {true, true, 40, 2},
                                         {false, false, 0, 0}}) {
    SCOPED_TRACE(std::string(c.capitalTaken ? "capital" : "") + (c.objectiveTaken ? " objective" : "") +
                 ", roll " + std::to_string(c.roll));
    GameDiploObjects().Clear();
    // The pointer belongs to the game's item list and is good only until the next case clears that
    // list.
    TDiploObject* war =
        GameDiploObjects().AddNew(StepRecord(Volskaya, Ardenia, StepWar, DiploInEffect, Turn - 1, Turn + 9999));
    TRegionCmn* capitalCommon = Sim->RegionCmns->Get(capital);
    TRegionCmn* objectiveCommon = Sim->RegionCmns->Get(objective);
    // Each case sets both owners anew, so no case depends on what the one before it occupied.
    capitalCommon->Owner = c.capitalTaken ? Ardenia : Volskaya;
    objectiveCommon->Owner = c.objectiveTaken ? Ardenia : Volskaya;
    ASSERT_NO_FATAL_FAILURE(SeedAfterDrift(c.roll ? std::vector<int32_t>{c.roll} : std::vector<int32_t>{}));
    ASSERT_TRUE(Sim->Host->CheckDiplomacy());
    // Volskaya declared the war: Ardenia's score counts against the sender.
    EXPECT_EQ(war->GetWarScoreFor(*Ardenia), c.score);
    capitalCommon->Owner = Volskaya;
    objectiveCommon->Owner = Volskaya;
  }
}

TEST_F(DiplomacyStepsTest, ATribeTurnsAgainstWhoeverHoldsItsCapitalUnlessItsAreaIsColonised) {
  TFaction* tribe = Sim->FindFactionByTag("CMN");
  ASSERT_NE(tribe, nullptr);
  // Kind 3 marks a tribe, the only kind this rule is about.
  tribe->SetFactionKind(3);
  // The tribe's capital is where an Ardenian army stands.
  int32_t region = -1;
  // Looks for a non-empty land stack in a region where Ardenia is the strongest on land; a stack
  // merely standing beside a stronger force would not do.
  for (const TGroup* stack : Ardenia->Groups())
    if (stack->GetKind() == LandKind && stack->Count() > 0 &&
        Sim->RegionCmns->GetStrongestFaction(LandKind, stack->StartSubSpace, false, nullptr) == Ardenia) {
      region = stack->StartSubSpace;
      break;
    }
  ASSERT_GE(region, 0);
  tribe->CapitalRegions.Clear();
  tribe->CapitalRegions.Add(region, 10);
  ASSERT_NE(tribe->GetCapitalRegion(false, false), nullptr);
  // The callbacks capture these two by reference, so each case changes the colonial answers
  // without registering the overrides again.
  int32_t areaCapital = -1, areaStatus = 0;
  map_links::TMapLinkOverrides colonial;
  colonial.ColonialAreaCapital = [&](int32_t) { return areaCapital; };
  colonial.ColonialAreaMaxStatus = [&](int32_t) { return areaStatus; };
  map_links::SetMapLinkOverrides(&colonial);
  struct Case {
    int32_t capital, status, relation, after;
    const char* message;  // the key Ardenia gets, without its drawn ending; nullptr: none
  };
  // The area counts as colonised when its capital is the tribe's region and its status is 1: the
  // relation then rises by one, and otherwise it falls by one. A message goes out only when the
  // relation leaves zero, so 0 to -1 is reported, while 1 to 0 and -1 to -2 are not.
  for (const Case& c : std::vector<Case>{{-1, 0, 0, -1, "strTribalAtWar"},
                                         {region, 0, 0, -1, "strTribalAtWar"},
                                         {region, 0, -1, -2, nullptr},
                                         {region, 0, 1, 0, nullptr},
                                         {region, 1, 0, 1, "strTribalAtPeace"},
                                         {region, 1, 1, 2, nullptr},
                                         {region, 1, -5, -4, nullptr}}) {
    SCOPED_TRACE("area capital " + std::to_string(c.capital) + ", status " + std::to_string(c.status) +
                 ", relation " + std::to_string(c.relation));
    areaCapital = c.capital;
    areaStatus = c.status;
    Ardenia->Events->Clear();
    tribe->AlterRelationship(Ardenia, c.relation, false);
    // The drift leaves the pair alone (roll 100 moves only a relation of 100); then the message's die gives 2.
    std::vector<testing::DiceDraw> draws(static_cast<size_t>(DriftDraws()), {100, 0});
    // This pair's die needs a fixed result because some cases start away from zero, where a low
    // roll would drift the relation before the tribe's rule applies.
    draws[static_cast<size_t>(DriftDrawOf(Ardenia, tribe))] = {100, 100};
    // Added only where a message is expected, since the three-sided die picks the ending of its
    // title.
    if (c.message) draws.push_back({3, 2});
    const uint32_t seed = SeedForDraws(draws);
    ASSERT_NE(seed, 0u);
    SetRandSeed(seed);
    ASSERT_TRUE(Sim->Host->CheckDiplomacy());
    EXPECT_EQ(tribe->GetRelationship(Ardenia, false), c.after);
    // Adds up both kinds, so a message of the wrong kind is caught as well as a missing one.
    EXPECT_EQ(MessagesTitled(*Ardenia, "strTribalAtWar2") + MessagesTitled(*Ardenia, "strTribalAtPeace2"),
              c.message ? 1 : 0);
    if (c.message) {
      EXPECT_EQ(MessagesTitled(*Ardenia, std::string(c.message) + "2"), 1);
    }
  }
  // The overrides are a local object, so they have to be unhooked before the test returns.
  map_links::SetMapLinkOverrides(nullptr);
}

TEST_F(DiplomacyStepsTest, HighTariffsSourRelationsWithTheNationsThatCannotInvest) {
  // The factions that roll for their tariffs, in list order: nations holding regions.
  std::vector<TFaction*> rolling;
  // Keeps the order of the faction list, because the tariff dice are drawn in that order and the
  // wanted rolls are added one by one from this vector.
  for (int32_t f = 0; f < Sim->Factions->Count(); ++f) {
    TFaction* faction = Sim->Factions->GetFaction(f);
    if (faction->GetFactionKind() != 3 && faction->OwnsAnyRegion()) rolling.push_back(faction);
  }
  // Every fixed hundred-sided result cuts the fitting seeds to about a hundredth. Of the 2^32
  // seeds, four such results leave about 43 on average, and five would leave fewer than one.
  ASSERT_LE(rolling.size(), 4u);
  struct Case {
    int32_t tariff, roll;
    bool exempt;  // Marisca's attribute 20 is 2
    int32_t withVolskaya, withMarisca;
  };
  // Relations suffer when the roll is at most a tenth of the tariff. Tariffs of 15 and 25 both
  // come to 2 (1.5 and 2.5 rounded half to even), so a 2 hits and a 3 misses for either; 1000 hits
  // even on 100.
  for (const Case& c : std::vector<Case>{{15, 2, false, -1, -1},
                                         {15, 3, false, 0, 0},
                                         {25, 2, false, -1, -1},
                                         {25, 3, false, 0, 0},
                                         {1000, 100, false, -1, -1},
                                         {15, 2, true, -1, 0}}) {
    SCOPED_TRACE("tariff " + std::to_string(c.tariff) + ", roll " + std::to_string(c.roll) +
                 (c.exempt ? ", Marisca exempt" : ""));
    for (TFaction* faction : rolling) faction->SetTariffTax(faction == Ardenia ? c.tariff : 0);
    Marisca->Attributes->SetAttribute20(c.exempt ? 2 : 1);
    Volskaya->Attributes->SetAttribute20(1);
    // Makes sure the value set is the value read back; otherwise Volskaya could be exempt and the
    // expected loss would never come.
    ASSERT_EQ(Volskaya->Attributes->GetAttribute(20), 1);
    Ardenia->AlterRelationship(Volskaya, 0, false);
    Ardenia->AlterRelationship(Marisca, 0, false);
    Volskaya->AlterRelationship(Marisca, 0, false);
    // The others' tariffs of 0 roll against 1: a roll of 50 leaves them quiet.
    std::vector<testing::DiceDraw> draws(static_cast<size_t>(DriftDraws()), {100, 0});
    for (TFaction* faction : rolling) draws.push_back({100, faction == Ardenia ? c.roll : 50});
    const uint32_t seed = SeedForDraws(draws);
    ASSERT_NE(seed, 0u);
    SetRandSeed(seed);
    ResetLogger();
    ASSERT_TRUE(Sim->Host->CheckDiplomacy());
    EXPECT_EQ(Ardenia->GetRelationship(Volskaya, false), c.withVolskaya);
    EXPECT_EQ(Ardenia->GetRelationship(Marisca, false), c.withMarisca);
    // Ardenia's tariff concerns only its own relations, so a pair without Ardenia must stay at
    // zero.
    EXPECT_EQ(Volskaya->GetRelationship(Marisca, false), 0);
    // One line for each failed roll, however many relations it lowers: the exempt case still
    // expects one.
    EXPECT_EQ(CountLogLinesWith({Ardenia->GetFactionName(), "Reducing relations with other factions because of "
                                                            "Tariffs level (check value failed:"}),
              c.withVolskaya ? 1 : 0);
  }
}

// The draws of the tension casus belli that come before the one of the faction against the other: one per other
// faction not a tribe, for every major faction holding regions before it in the list (minor ones roll only every
// sixth turn of the year, which the test avoids).
int32_t TensionDrawOf(const TFactions& factions, const TFaction* faction, const TFaction* other) {
  // Zero-based. With majors A and B, a minor C and a tribe, listed in that order and all holding
  // regions, A rolls against B (0) and C (1), then B against A (2). The result is -1 when the
  // faction does not roll at all or the other is never rolled against.
  int32_t index = 0;
  for (int32_t f = 0; f < factions.Count(); ++f) {
    const TFaction* first = factions.GetFaction(f);
    if (first->GetFactionKind() != 0 || !first->OwnsAnyRegion()) continue;
    for (int32_t g = 0; g < factions.Count(); ++g) {
      const TFaction* second = factions.GetFaction(g);
      // Neither a faction itself nor a tribe takes a die, so these must not advance the index.
      if (second == first || second->GetFactionKind() == 3) continue;
      if (first == faction && second == other) return index;
      ++index;
    }
  }
  return -1;
}

TEST_F(DiplomacyStepsTest, BadRelationsGiveAMajorFactionACasusBelliOnceInAHundred) {
  Sim->CurrentTurn = 2;  // the second turn of the year: the minor factions do not roll
  // A faction without regions draws no dice here, and the index computed next would be -1.
  ASSERT_TRUE(Ardenia->OwnsAnyRegion());
  const int32_t draw = TensionDrawOf(*Sim->Factions, Ardenia, Volskaya);
  ASSERT_GE(draw, 0);
  struct Case {
    int32_t relation, roll;
    bool given;
  };
  // Takes a relation of -25 or worse together with a roll of exactly 1. Either -24 or a roll of 2
  // gives nothing, and a relation of -100 does not improve the odds.
  for (const Case& c : std::vector<Case>{{-25, 1, true}, {-24, 1, false}, {-25, 2, false}, {-100, 1, true}}) {
    SCOPED_TRACE("relation " + std::to_string(c.relation) + ", roll " + std::to_string(c.roll));
    // Removes the casus belli granted in an earlier case, which would otherwise still count as
    // held.
    GameDiploObjects().Clear();
    Marisca->Events->Clear();
    Ardenia->AlterRelationship(Volskaya, c.relation, false);
    ASSERT_FALSE(Ardenia->HasCBAgainst(Volskaya));
    std::vector<testing::DiceDraw> draws(static_cast<size_t>(draw), {100, 0});
    draws.push_back({100, c.roll});
    const uint32_t seed = SeedForDraws(draws);
    ASSERT_NE(seed, 0u);
    SetRandSeed(seed);
    ASSERT_TRUE(Sim->Host->GiveCasusBelli());
    EXPECT_EQ(Ardenia->HasCBAgainst(Volskaya), c.given);
    EXPECT_EQ(MessagesTitled(*Marisca, "strBroadcastGetAutoCBTension"), c.given ? 1 : 0);
  }
  // At war already: no casus belli, whatever the roll.
  GameDiploObjects().Clear();
  GameDiploObjects().AddNew(StepRecord(Ardenia, Volskaya, StepWar, DiploInEffect, Sim->CurrentTurn, 9999));
  Ardenia->AlterRelationship(Volskaya, -100, false);
  std::vector<testing::DiceDraw> draws(static_cast<size_t>(draw), {100, 0});
  draws.push_back({100, 1});
  // The same dice as in the loop's cases with a roll of 1, which have already shown that a fitting
  // seed exists.
  SetRandSeed(SeedForDraws(draws));
  ASSERT_TRUE(Sim->Host->GiveCasusBelli());
  std::vector<TDiploObject*> cbs;
  // Looks for the automatic casus belli item itself between the two, since the war is the only
  // item that should be there.
  EXPECT_FALSE(Ardenia->GetTreatyAttribWith(cbs, Volskaya, "*AutoCB*", true, 1));
}

TEST_F(DiplomacyStepsTest, AMinorFactionClaimsItsLostRegionsOnlyEverySixthTurnOfTheYear) {
  // A region Volskaya holds becomes one of Marisca's de jure regions, and Marisca a minor faction.
  int32_t held = -1;
  for (int32_t uid = 0; uid < Sim->RegionCmns->Count() && held < 0; ++uid)
    if (Sim->RegionCmns->GetOwner(uid) == Volskaya) held = uid;
  ASSERT_GE(held, 0);
  // Kind 1 is a minor faction. As a major one, kind 0, Marisca would not be held to the six-turn
  // rhythm.
  Marisca->SetFactionKind(1);
  Marisca->DeJureRegions.Add(held);
  ASSERT_TRUE(Marisca->OwnsAnyRegion());
  struct Case {
    int32_t turn;  // its place in the year is turn - 1
    bool given;
  };
  // The claim is made when the turn minus one is a multiple of 6: turns 1, 7 and 13 qualify, while
  // 2, 6 and 8 do not.
  for (const Case& c : std::vector<Case>{{1, true}, {7, true}, {2, false}, {6, false}, {8, false}, {13, true}}) {
    SCOPED_TRACE("turn " + std::to_string(c.turn));
    // A casus belli from the case before would make HasCBAgainst true on the quiet turns as well.
    GameDiploObjects().Clear();
    Ardenia->Events->Clear();
    Sim->CurrentTurn = c.turn;
    ASSERT_TRUE(Sim->Host->GiveCasusBelli());
    EXPECT_EQ(Marisca->HasCBAgainst(Volskaya), c.given);
    int32_t broadcasts = 0;
    for (int32_t i = 0; i < Ardenia->Events->Count(); ++i) {
      const TGameEvent* event = Ardenia->Events->GetEvent(i);
      // Other factions' claims can be broadcast in the same step, so only a message naming
      // Marisca, Volskaya and this very region is counted.
      if (event->Title == "strBroadCastGetAutoCB" && event->Param1 == Marisca->GetFactionName() &&
          event->Param2 == Volskaya->GetFactionName() && event->Param3 == Sim->RegionCmns->Get(held)->Name)
        ++broadcasts;
    }
    EXPECT_EQ(broadcasts, c.given ? 1 : 0);
  }
}

}  // namespace
}  // namespace tolk
