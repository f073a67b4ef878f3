// Tests of what a faction may propose to another (kinds, items in effect, proposals pending, ratings, war score,
// required and forbidden attributes, declarations of war), of new proposals and of the list of what a faction sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/log.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy_fixture.h"
#include "factions/factions.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::DiplomacyTest;
using testing::OptionSpec;

// The options of these tests, by index.
constexpr int32_t OfferTrade = 0, OfferAlliance = 1, OfferWar = 2, OfferCB = 3, OfferDOW = 4, OfferPeace = 5,
                  OfferTreaty = 6;

// Fixture with four factions, the seven options above and ruler ratings of 5 each. The ratings are
// high enough for the options whose minimums a test leaves alone, so a refusal comes from what the
// test itself sets up.
class DiploOffersTest : public DiplomacyTest {
 protected:
  DiploOffersTest() {
    // Offers are tested in mode 2, the mode in which diplomacy runs on items. Verbosity must be 1,
    // because most tests count the "Skipped" lines to learn which rule held an option back.
    rulDiplomacyMode = 2;
    Verbosity_Diplo = 1;
    // A spec's position becomes the option's UID and index, so this order must match the Offer
    // constants: "War" is third and therefore OfferWar = 2.
    MakeOptions({{"Trade Agreement", "*Commerce*", false, false, 10},
                 {"Military Alliance", "*Military* 2", false, true, 12},
                 {"War", "*War*", false, true, 999},
                 {"Casus Belli", "*CB*|*AutoCB*", false, false, 6},
                 {"Declaration of War", "*DOW*", true, false, 0},
                 {"Peace Proposal", "*Peace*", false, false, 0},
                 {"Friendship Treaty", "*Friendship*", false, false, 10}});
    // Every option is one of the asked kind 0 unless a test says otherwise.
    A = AddFaction("ARD");
    B = AddFaction("VOL");
    C = AddFaction("MAR");
    Tribe = AddFaction("NAT");
    // The three links read the members through this at the time of the call, so a test can change
    // a rating between two queries and the next one sees it. The faction argument is ignored: all
    // rulers share the same ratings.
    Links.FactionDiplomacyRating = [this](const TFaction&) { return Diplomacy; };
    Links.FactionImperialismRating = [this](const TFaction&) { return Imperialism; };
    Links.FactionAdministrationRating = [this](const TFaction&) { return Administration; };
  }

  // Returns names in the order the query produced them, so a test can compare the whole list at
  // once. With the verbosity on, each call also adds reason lines to the log, which matters to the
  // tests that count them.
  std::vector<std::string> Offered(TFaction* sender, TFaction* receiver, int32_t askedKind = 0) {
    std::vector<TDiplomacyDef*> result;
    sender->GetAvailableDiploObjects(receiver, askedKind, &result);
    std::vector<std::string> names;
    for (const TDiplomacyDef* def : result) names.push_back(def->Name);
    return names;
  }

  // Matches by name, so the options in the table need distinct names. One call runs the query over
  // the whole table, not just over the option asked about.
  bool IsOffered(TFaction* sender, TFaction* receiver, int32_t option, int32_t askedKind = 0) {
    const std::vector<std::string> names = Offered(sender, receiver, askedKind);
    return std::find(names.begin(), names.end(), Option(option)->Name) != names.end();
  }

  TFaction* A = nullptr;
  TFaction* B = nullptr;
  TFaction* C = nullptr;
  TFaction* Tribe = nullptr;
  int32_t Diplomacy = 5, Imperialism = 5, Administration = 5;
};

// An option passes when its Kind equals the asked kind or is 2. Kind 3 is refused even when 3 is
// asked: four options have that kind here, yet the answer is the treaty of kind 2 alone.
TEST_F(DiploOffersTest, KindTwoIsOfferedWhateverIsAskedAndKindThreeNever) {
  Option(OfferTrade)->Kind = 0;
  Option(OfferAlliance)->Kind = 1;
  Option(OfferTreaty)->Kind = 2;
  Option(OfferPeace)->Kind = 3;
  Option(OfferWar)->Kind = 3;
  Option(OfferCB)->Kind = 3;
  Option(OfferDOW)->Kind = 3;
  struct Case {
    int32_t asked;
    std::vector<std::string> offered;
  };
  // For asked kind 1 the alliance matches by its own kind and the treaty by kind 2. Names come in
  // table order, so index 0 stands before index 6 in the first row.
  for (const Case& c : std::vector<Case>{{0, {"Trade Agreement", "Friendship Treaty"}},
                                         {1, {"Military Alliance", "Friendship Treaty"}},
                                         {2, {"Friendship Treaty"}},
                                         {3, {"Friendship Treaty"}},
                                         {4, {"Friendship Treaty"}}}) {
    SCOPED_TRACE("asked kind " + std::to_string(c.asked));
    EXPECT_EQ(Offered(A, B, c.asked), c.offered);
  }
}

// The four cases cover both flags in full. Only the last one, a bidirectional option whose item
// runs from the other side, leaves the option on offer.
TEST_F(DiploOffersTest, AnOptionInEffectIsOfferedAgainOnlyReversedAndBidirectional) {
  struct Case {
    bool bidirectional;
    bool fromSender;  // the item in effect runs from the asking faction
    bool offered;
  };
  for (const Case& c : std::vector<Case>{
           {false, true, false}, {true, true, false}, {false, false, false}, {true, false, true}}) {
    SCOPED_TRACE(std::string(c.bidirectional ? "bidirectional" : "one-way") + (c.fromSender ? ", ours" : ", theirs"));
    // Drops the previous case's item. Without this the A to B item of the second case would still
    // block the last case, which expects an offer.
    GameDiploObjects().Clear();
    // The flag belongs to the option, not to the record, so it is set before the item is added and
    // before the offer is asked.
    Option(OfferTrade)->Bidirectional = c.bidirectional;
    if (c.fromSender)
      AddInForce(A, B, OfferTrade);
    else
      AddInForce(B, A, OfferTrade);
    EXPECT_EQ(IsOffered(A, B, OfferTrade), c.offered);
    // A third faction is never held back by the pair's item.
    EXPECT_TRUE(IsOffered(A, C, OfferTrade));
  }
}

// A proposal passes through three places, each blocking in its own way: the sender's outgoing list
// DiploObjects, the receiver's DiploObjects2 while it waits for an answer, and the asking
// faction's own DiploObjects2 when it is the one to answer.
TEST_F(DiploOffersTest, AProposalIsNotOfferedTwiceInATurnNorBeforeItsAnswer) {
  // Sent this turn, to B only.
  A->CreateDiploItem(B, OfferTrade);
  EXPECT_FALSE(IsOffered(A, B, OfferTrade));
  EXPECT_TRUE(IsOffered(A, C, OfferTrade));
  EXPECT_EQ(CountLogLinesWith({"Receiver:", B->GetFactionName(), "Trade Agreement", "Skipped: Already sent this turn."}),
            1);
  // Empties the outgoing list so that the next refusal can only come from the record waiting with
  // B.
  A->DiploObjects->Clear();

  // Delivered last turn, still waiting for B's answer.
  B->DiploObjects2->AddNew(Record(A, B, OfferTrade, DiploNotAnswered));
  EXPECT_FALSE(IsOffered(A, B, OfferTrade));
  EXPECT_FALSE(IsOffered(B, A, OfferTrade)) << "B answers A's proposal before it makes its own";
  // Two queries were refused above but this reason is counted once: it is given to A, who sent the
  // proposal, while B's refusal is logged in other words.
  EXPECT_EQ(CountLogLinesWith({"Trade Agreement", "Skipped: Already sent last turn - waiting for reply."}), 1);
  B->DiploObjects2->Clear();

  // A has B's proposal to answer: one item per couple, unless bidirectional.
  ResetLogger();
  // Both records run from B to A and wait for A's answer. Trade is one-way and is held back; the
  // alliance is bidirectional and may still be proposed by A.
  A->DiploObjects2->AddNew(Record(B, A, OfferTrade, DiploNotAnswered));
  A->DiploObjects2->AddNew(Record(B, A, OfferAlliance, DiploNotAnswered));
  // A single query serves both checks, so the reason is logged once and the count of 1 below
  // holds. Two IsOffered calls would log it twice.
  const std::vector<std::string> offered = Offered(A, B);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "Trade Agreement"), 0);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "Military Alliance"), 1);
  EXPECT_EQ(CountLogLinesWith({"Trade Agreement", "Skipped: Already in our list of reply-to-do this turn and one "
                                                  "allowed per couple of faction."}),
            1);
}

// The minimums are inclusive: with MinImperialism 4 a rating of 4 passes and 3 fails. Each rating
// has its own reason text.
TEST_F(DiploOffersTest, RulerRatingsMustReachTheOptionsMinimums) {
  struct Case {
    const char* rating;
    int32_t value;
    bool offered;
    const char* reason;
  };
  Option(OfferTrade)->MinImperialism = 4;
  Option(OfferTrade)->MinDiplomacy = 6;
  Option(OfferTrade)->MinAdministration = 3;
  for (const Case& c : std::vector<Case>{{"imperialism", 4, true, nullptr},
                                         {"imperialism", 3, false, "Skipped: Imperialism of faction ruler too low."},
                                         {"diplomacy", 6, true, nullptr},
                                         {"diplomacy", 5, false, "Skipped: Diplomacy of faction ruler too low."},
                                         {"administration", 3, true, nullptr},
                                         {"administration", 2, false,
                                          "Skipped: Administration of faction ruler too low."}}) {
    SCOPED_TRACE(std::string(c.rating) + " " + std::to_string(c.value));
    // All three ratings go back to exactly their minimums for each case, so the one changed below
    // decides alone and nothing is carried over from the case before.
    Imperialism = 4;
    Diplomacy = 6;
    Administration = 3;
    if (std::string(c.rating) == "imperialism") Imperialism = c.value;
    if (std::string(c.rating) == "diplomacy") Diplomacy = c.value;
    if (std::string(c.rating) == "administration") Administration = c.value;
    ResetLogger();
    EXPECT_EQ(IsOffered(A, B, OfferTrade), c.offered);
    // Offered cases have a null reason and no log line to look for.
    if (c.reason) {
      EXPECT_EQ(CountLogLinesWith({"Trade Agreement", c.reason}), 1);
    }
  }
}

// The score is stored once, on the war item, as seen by its sender. For the receiver the sign is
// turned round before it is compared with the window, whose two ends are inclusive.
TEST_F(DiploOffersTest, TheWarScoreWindowHoldsOnlyDuringAWar) {
  Option(OfferPeace)->MinWarscore = 10;
  Option(OfferPeace)->MaxWarscore = 20;
  // Without a war the window is not asked.
  EXPECT_TRUE(IsOffered(A, B, OfferPeace));
  // The returned pointer is kept so the score can be changed in place. The war must run from A to
  // B, or the two expected columns below would change places.
  TDiploObject* war = AddInForce(A, B, OfferWar);
  struct Case {
    int32_t score;  // the war item's score, for its sender A
    bool offeredByA;
    bool offeredByB;
  };
  // With -10, A stands at -10, below 10, and is refused, while B stands at 10 and is allowed. With
  // -21, B stands at 21, above 20, and A is far too low, so neither may propose.
  for (const Case& c : std::vector<Case>{{10, true, false},
                                         {9, false, false},
                                         {20, true, false},
                                         {21, false, false},
                                         {-10, false, true},
                                         {-20, false, true},
                                         {-21, false, false}}) {
    SCOPED_TRACE("war score " + std::to_string(c.score));
    war->WarScore = c.score;
    ResetLogger();
    EXPECT_EQ(IsOffered(A, B, OfferPeace), c.offeredByA);
    EXPECT_EQ(IsOffered(B, A, OfferPeace), c.offeredByB);
  }
  // Only A asks here, so each reason is written once; asking for B as well would log further
  // lines. The two texts differ, so the log need not be reset between them.
  war->WarScore = 9;
  ResetLogger();
  IsOffered(A, B, OfferPeace);
  EXPECT_EQ(CountLogLines("Skipped: Warscore of current war too low (and there is a war)."), 1);
  war->WarScore = 21;
  IsOffered(A, B, OfferPeace);
  EXPECT_EQ(CountLogLines("Skipped: Warscore of current war too high (and there is a war)."), 1);
}

// Both conditions are tested against the items in force between the two factions. With no item at
// all a requirement fails and a ban passes, which is checked first, before any alliance exists.
TEST_F(DiploOffersTest, RequiredAndForbiddenAttributesLookAtItemsBetweenThePairInEitherDirection) {
  Option(OfferTreaty)->MustHaveAttribs = "*Military*";
  Option(OfferTrade)->MustNotHaveAttribs = "*Military* 3";
  EXPECT_FALSE(IsOffered(A, B, OfferTreaty));
  EXPECT_EQ(CountLogLinesWith({"Friendship Treaty", "Skipped: MustHaveAttribs"}), 1);
  EXPECT_TRUE(IsOffered(A, B, OfferTrade));

  // A military alliance (level 2) from B to A: required level 1 met, forbidden level 3 not reached.
  AddInForce(B, A, OfferAlliance);
  EXPECT_TRUE(IsOffered(A, B, OfferTreaty));
  EXPECT_TRUE(IsOffered(A, B, OfferTrade));
  EXPECT_FALSE(IsOffered(A, C, OfferTreaty)) << "the alliance is between A and B only";

  // At the forbidden level the option is held back, under the same reason text.
  Option(OfferTrade)->MustNotHaveAttribs = "*Military* 2";
  ResetLogger();
  EXPECT_FALSE(IsOffered(A, B, OfferTrade));
  EXPECT_EQ(CountLogLinesWith({"Trade Agreement", "Skipped: MustHaveAttribs"}), 1);
  // Required at a level above the alliance's: not met.
  Option(OfferTreaty)->MustHaveAttribs = "*Military* 3";
  EXPECT_FALSE(IsOffered(A, B, OfferTreaty));
}

TEST_F(DiploOffersTest, ADeclarationOfWarNeedsACasusBelliExceptAgainstATribe) {
  // Tribe is made from the definition NAT, of kind 3 in the fixture's table, and needs no casus
  // belli. B is of kind 0 and does.
  EXPECT_TRUE(IsOffered(A, Tribe, OfferDOW));
  EXPECT_FALSE(IsOffered(A, B, OfferDOW));
  EXPECT_EQ(CountLogLinesWith({"Declaration of War", "Skipped: Has DOW attribute and lacks CB"}), 1);
  // The casus belli is an item in force sent by A, and it counts against its receiver alone, which
  // is why the declaration against C is still refused afterwards.
  AddInForce(A, B, OfferCB);
  EXPECT_TRUE(IsOffered(A, B, OfferDOW));
  EXPECT_FALSE(IsOffered(A, C, OfferDOW));
}

TEST_F(DiploOffersTest, ReasonsReachTheHostLogOnlyWithTheDiplomacyVerbosity) {
  A->CreateDiploItem(B, OfferTrade);
  // The setting governs the log, not the decision: at 0 the proposal already sent still blocks the
  // offer, but no line is written.
  Verbosity_Diplo = 0;
  ResetLogger();
  EXPECT_FALSE(IsOffered(A, B, OfferTrade));
  EXPECT_EQ(CountLogLines("GetAvailableDiploObjects:"), 0);
  Verbosity_Diplo = 1;
  EXPECT_TRUE(IsOffered(A, C, OfferTrade));
  EXPECT_EQ(CountLogLinesWith({"GetAvailableDiploObjects:", "Sender:", A->GetFactionName(), "Receiver:",
                               C->GetFactionName(), "DD:", "Trade Agreement", "*** Adding DI ***"}),
            1);
}

TEST_F(DiploOffersTest, AMissingReceiverOrResultIsAnErrorLineAndNothingMore) {
  // The list starts with one entry so that a query clearing it before checking the receiver would
  // be noticed.
  std::vector<TDiplomacyDef*> result{Option(OfferTrade)};
  A->GetAvailableDiploObjects(nullptr, 0, &result);
  EXPECT_EQ(result.size(), 1u) << "the list is left alone";
  A->GetAvailableDiploObjects(B, 0, nullptr);
  // Each of the two bad calls writes one error line, hence 2, and neither is logged as critical.
  EXPECT_EQ(CountLogLinesWith({"TFaction.GetAvailableDiploObjects", "Invalid parameter."}), 2);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  // A null receiver gives a null item, and the outgoing list stays empty.
  EXPECT_EQ(A->CreateDiploItem(nullptr, OfferTrade), nullptr);
  EXPECT_EQ(A->DiploObjects->Count(), 0);
}

// Covers the two ways into the outgoing list, from a receiver and option or from a filled record.
// Both return the entry held by the list itself, and both take the name from the option.
TEST_F(DiploOffersTest, NewProposalsGoToTheOutgoingListNamedAfterTheirOption) {
  TDiploObject* item = A->CreateDiploItem(B, OfferAlliance);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(A->DiploObjects->Count(), 1);
  EXPECT_EQ(A->DiploObjects->Get(0), item);
  EXPECT_EQ(item->SenderUID, A->UID);
  EXPECT_EQ(item->ReceiverUID, B->UID);
  EXPECT_EQ(item->DefIndex, OfferAlliance);
  EXPECT_EQ(item->State, DiploNew);
  EXPECT_EQ(item->Name, "Military Alliance");
  // A proposal made this way has no start turn yet and holds -1, unlike one built from a record,
  // which keeps the record's turn, 10 below.
  EXPECT_EQ(item->StartTurn, -1);

  TDiploObjectStruc record = Record(A, C, OfferPeace, DiploNew);
  record.Terms = "*AskReparations*100&12*AskReparations*";
  record.SendMargin = 7;
  TDiploObject* peace = A->AddDiploItemFromRecord(record);
  EXPECT_EQ(A->DiploObjects->Count(), 2);
  EXPECT_EQ(peace->Name, "Peace Proposal");
  EXPECT_EQ(peace->Terms, record.Terms);
  EXPECT_EQ(peace->SendMargin, 7);
  EXPECT_EQ(peace->StartTurn, 10);
}

// Three of the six items count for A: the outgoing trade, the alliance waiting with B and the
// treaty with C, which still counts once answered. B's proposals to C and to A are not A's, and
// the war in force is left out although A sent it.
TEST_F(DiploOffersTest, OwnItemsAreTheOutgoingListAndWhatWaitsForAnAnswerElsewhere) {
  A->CreateDiploItem(B, OfferTrade);
  B->DiploObjects2->AddNew(Record(A, B, OfferAlliance, DiploNotAnswered));
  C->DiploObjects2->AddNew(Record(A, C, OfferTreaty, DiploAnsweredYes));
  C->DiploObjects2->AddNew(Record(B, C, OfferTrade, DiploNotAnswered));
  A->DiploObjects2->AddNew(Record(B, A, OfferPeace, DiploNotAnswered));
  AddInForce(A, B, OfferWar);
  // The null entry shows that the result is replaced and not appended to: the size must be 3
  // afterwards, not 4.
  std::vector<TDiploObject*> own{nullptr};
  EXPECT_EQ(A->GetOwnDiploItems(own), 3);
  ASSERT_EQ(own.size(), 3u);
  // The order is the outgoing list first, then the items found with the other factions, B before
  // C.
  EXPECT_EQ(own[0]->Name, "Trade Agreement");
  EXPECT_EQ(own[1]->Name, "Military Alliance");
  EXPECT_EQ(own[2]->Name, "Friendship Treaty");
  // B's two are the trade waiting with C and the peace waiting with A.
  EXPECT_EQ(B->GetOwnDiploItems(own), 2);
}

}  // namespace
}  // namespace tolk
