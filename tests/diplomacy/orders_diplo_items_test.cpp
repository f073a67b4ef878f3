// Tests of the diplomatic items a faction's orders carry: the faction block's item lists, honest answers and proposals, and forged items refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/save_blocks.h"
#include "core/log.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/orders_diplo_items.h"
#include "diplomacy_fixture.h"
#include "factions/factions.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::DiplomacyTest;

// Checks what the host accepts from the diplomatic items in a player's orders. A test takes
// records the host holds, alters them as a player might, writes them as text into the two item
// lines of A's block and reads that block into a separate faction copy. TakeOverOrdersDiploItems
// then merges the copy into the host's A and returns how many items it refused. The tests compare
// that number, the logged reason and A's lists, where DiploObjects is outgoing and DiploObjects2
// incoming. The option numbers must match the table that MakeStandardOptions sets up.
constexpr int32_t OrdersDiploItemsOptWar = 1, OrdersDiploItemsOptPeace = 2, OrdersDiploItemsOptAlliance = 4, OrdersDiploItemsOptGift = 6, OptPlaceHolder = 8;
// Text slot N is on line N + 62 of a block (1-based).
constexpr size_t DiploObjectsLine = 61 + TFaction::TextDiploObjects;
constexpr size_t DiploObjects2Line = 61 + TFaction::TextDiploObjects2;

class OrdersDiploTest : public DiplomacyTest {
 protected:
  // The option table is made before the records that refer to it by number. Both items below go in
  // at index 0 of their lists, where HostRequest and HostPlan look for them.
  OrdersDiploTest() {
    rulDiplomacyMode = 2;
    MakeStandardOptions();
    A = AddFaction("ARD");
    B = AddFaction("VOL");
    C = AddFaction("MAR");
    // What the host holds for A: a request of B waiting for A's answer, and
    // A's plan for a crisis.
    TDiploObjectStruc request = Record(B, A, OrdersDiploItemsOptAlliance, DiploNotAnswered);
    // The margin is part of the request as sent. An answer has to bring it back unchanged, which
    // the forged case with 50 relies on.
    request.SendMargin = 12;
    request.StartTurn = 9;
    A->DiploObjects2->AddNew(request);
    TDiploObjectStruc plan = Record(A, B, OptPlaceHolder, DiploCrisisPlan);
    plan.EndTurn = 12;
    // Six steps split by five separators, the first step empty. One more "&8" makes the seven
    // steps that are refused below.
    plan.Entries = "&8&8&8&8&8";
    A->DiploObjects->AddNew(plan);
    Client.CurrentTurn = Turn;
    // Only this context is marked as the host's. Client, which writes the orders, keeps the flag's
    // default.
    Hosting.Hosting = true;
  }

  // A's orders block, written by its player.
  TextLines OrdersOf(TFaction* faction) {
    // The flag is on only while writing, because A is also the host's own faction and must be back
    // in its normal state before the orders are merged into it.
    faction->RequestMode = true;
    TextLines lines;
    faction->Serialize(lines, Client);
    faction->RequestMode = false;
    return lines;
  }

  // The host's copy of orders whose two item lines are replaced.
  TFaction* ReadOrders(const std::string& outgoing, const std::string& incoming) {
    // Starts from a complete honest block and swaps just the two item lines, so nothing else in
    // the orders can cause a refusal.
    TextLines lines = OrdersOf(A);
    lines[DiploObjectsLine] = outgoing;
    lines[DiploObjects2Line] = incoming;
    // The block is read into Copies, a list apart from the game's, so the host's A changes only
    // when the test calls TakeOverOrdersDiploItems.
    return Copies.ReadOrdersBlock(lines, A->UID, Turn, Hosting);
  }

  // Gives one item in the form it has within a list. A list's text is its items' texts one after
  // another, so tests build longer lists by joining results with +.
  static std::string Text(const TDiploObjectStruc& record) {
    TDiploObject item(nullptr);
    item.AssignFromRecord(record);
    return item.Serialize();
  }

  // Comparing the whole list as text covers every saved field of every item at once.
  std::string HostIncoming() const { return A->DiploObjects2->Serialize(); }
  std::string HostOutgoing() const { return A->DiploObjects->Serialize(); }
  // Gives a copy to edit: changing the record leaves the host's item alone. It reads the item as
  // it stands now, so after a merge it includes the answer taken.
  TDiploObjectStruc HostRequest() const {
    TDiploObjectStruc record;
    A->DiploObjects2->Get(0)->FillRecord(record);
    return record;
  }
  TDiploObjectStruc HostPlan() const {
    TDiploObjectStruc record;
    A->DiploObjects->Get(0)->FillRecord(record);
    return record;
  }

  TFaction* A = nullptr;
  TFaction* B = nullptr;
  TFaction* C = nullptr;
  TFactionBlockContext Client;
  TFactionBlockContext Hosting;
  TFactions Copies{nullptr};
};

TEST_F(OrdersDiploTest, ItemListsTravelInTheFactionBlockByteForByte) {
  const TextLines lines = OrdersOf(A);
  EXPECT_EQ(lines[DiploObjectsLine], HostOutgoing());
  EXPECT_EQ(lines[DiploObjects2Line], HostIncoming());
  TFactions copies(nullptr);
  TFaction* read = copies.ReadFaction(lines, Hosting);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->DiploObjects2->Count(), 1);
  EXPECT_EQ(read->DiploObjects2->Get(0)->SendMargin, 12);
  EXPECT_EQ(read->DiploObjects->Get(0)->Entries, "&8&8&8&8&8");
  TextLines again;
  // The second writing uses the same mode and context as OrdersOf, so the lines can be compared.
  read->RequestMode = true;
  read->Serialize(again, Client);
  EXPECT_EQ(again[DiploObjectsLine], lines[DiploObjectsLine]);
  EXPECT_EQ(again[DiploObjects2Line], lines[DiploObjects2Line]);
}

TEST_F(OrdersDiploTest, HonestAnswersProposalsAndAgendasAreTaken) {
  // C started this war, so the score of 30 is from C's side. A's own peace proposal must carry it
  // as -30.
  AddInForce(C, A, OrdersDiploItemsOptWar)->WarScore = 30;
  TDiploObjectStruc answer = HostRequest();
  answer.State = DiploAnsweredYes;
  answer.ReplyMargin = 10;
  TDiploObjectStruc plan = HostPlan();
  // Same sender, receiver, option and state as the host's plan, so it matches that plan and only
  // the steps change.
  plan.Entries = "&2&2&8&8&8";
  TDiploObjectStruc peace = Record(A, C, OrdersDiploItemsOptPeace, DiploNew);
  peace.StartTurn = 3;        // the sender's word on turns and score is not taken
  peace.WarScore = 999;
  peace.SendMargin = 5;
  peace.Terms = "*AskReparations*100&4*AskReparations*";
  // Orders hold the full outgoing list, the plan and the new proposal, while the incoming list
  // holds the request with its answer.
  TFaction* copy = ReadOrders(Text(plan) + Text(peace), Text(answer));
  ASSERT_NE(copy, nullptr);

  EXPECT_EQ(TakeOverOrdersDiploItems(*A, *copy), 0);
  const TDiploObject* request = A->DiploObjects2->Get(0);
  EXPECT_EQ(request->State, DiploAnsweredYes);
  EXPECT_EQ(request->ReplyMargin, 10);
  // The plan is updated in place at 0 and the proposal is added after it at 1.
  ASSERT_EQ(A->DiploObjects->Count(), 2);
  EXPECT_EQ(A->DiploObjects->Get(0)->Entries, "&2&2&8&8&8");
  const TDiploObject* proposal = A->DiploObjects->Get(1);
  EXPECT_EQ(proposal->State, DiploNew);
  // The 3 sent is replaced by the host's current turn; the margin and the terms are kept as sent.
  EXPECT_EQ(proposal->StartTurn, Turn);
  EXPECT_EQ(proposal->EndTurn, Turn);
  EXPECT_EQ(proposal->WarScore, -30) << "the war's score as the sender sees it";
  EXPECT_EQ(proposal->SendMargin, 5);
  EXPECT_EQ(proposal->Terms, peace.Terms);

  // The same orders without the answer leave the request waiting; last
  // turn's proposals are not carried over.
  A->DiploObjects2->Get(0)->State = DiploNotAnswered;
  // HostPlan now returns the plan with the steps taken above. The peace proposal is left out, so
  // the outgoing list shrinks from 2 items to 1, and a request sent back unanswered is not counted
  // as refused.
  copy = ReadOrders(Text(HostPlan()), Text(HostRequest()));
  EXPECT_EQ(TakeOverOrdersDiploItems(*A, *copy), 0);
  EXPECT_EQ(A->DiploObjects2->Get(0)->State, DiploNotAnswered);
  EXPECT_EQ(A->DiploObjects->Count(), 1);
}

TEST_F(OrdersDiploTest, AnAnswerNoIsTaken) {
  TDiploObjectStruc answer = HostRequest();
  answer.State = DiploAnsweredNo;
  // 400 is outside 0 to 50 and would be refused with a yes. With a no the host's margin stays 0
  // and the answer is still taken.
  answer.ReplyMargin = 400;  // not read with a refusal
  TFaction* copy = ReadOrders(Text(HostPlan()), Text(answer));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(TakeOverOrdersDiploItems(*A, *copy), 0);
  EXPECT_EQ(A->DiploObjects2->Get(0)->State, DiploAnsweredNo);
  EXPECT_EQ(A->DiploObjects2->Get(0)->ReplyMargin, 0);
}

// Each forged item of an orders file is refused on its own: it is logged on
// the host log and the host's lists stay as they were.
TEST_F(OrdersDiploTest, ForgedItemsAreRefused) {
  struct Case {
    const char* What;
    // Picks the list that carries the forged item. The other list is sent as the host holds it, so
    // exactly one item can be refused.
    bool Outgoing;  // else incoming
    TDiploObjectStruc Item;
    const char* Reason;
  };
  TDiploObjectStruc otherSender = Record(B, C, OrdersDiploItemsOptGift, DiploNew);
  TDiploObjectStruc inForce = Record(A, C, OrdersDiploItemsOptAlliance, DiploInEffect);
  TDiploObjectStruc accepted = Record(A, C, OrdersDiploItemsOptAlliance, DiploAnsweredYes);
  TDiploObjectStruc toItself = Record(A, A, OrdersDiploItemsOptGift, DiploNew);
  TDiploObjectStruc toNobody = Record(A, C, OrdersDiploItemsOptGift, DiploNew);
  // No faction of the game has this UID, so the receiver cannot be found.
  toNobody.ReceiverUID = 4242;
  TDiploObjectStruc noOption = Record(A, C, 99, DiploNew);
  TDiploObjectStruc hostOnly = Record(A, C, OptPlaceHolder, DiploNew);
  TDiploObjectStruc wideMargin = Record(A, C, OrdersDiploItemsOptAlliance, DiploNew);
  // The first value beyond the upper limit of 50; the reply margins below try 51 and -1.
  wideMargin.SendMargin = 51;
  TDiploObjectStruc badTerms = Record(A, C, OrdersDiploItemsOptPeace, DiploNew);
  badTerms.Terms = "*AskClaim*1#2*AskClaim*";
  TDiploObjectStruc strangePlan = HostPlan();
  // The host's plan is from A to B, so one addressed to C matches nothing, and there is no crisis
  // in the game's list to allow it.
  strangePlan.ReceiverUID = C->UID;
  TDiploObjectStruc badAgenda = HostPlan();
  badAgenda.Entries = "&99&8";
  TDiploObjectStruc longAgenda = HostPlan();
  longAgenda.Entries = "&8&8&8&8&8&8";
  // The host holds only a request from B, so an answer to C has nothing to match.
  TDiploObjectStruc notSent = Record(C, A, OrdersDiploItemsOptAlliance, DiploAnsweredYes);
  TDiploObjectStruc changed = HostRequest();
  changed.State = DiploAnsweredYes;
  // 50 is within the limits but differs from the 12 that was sent, so this is no longer the same
  // request.
  changed.SendMargin = 50;
  TDiploObjectStruc madeInForce = HostRequest();
  madeInForce.State = DiploInEffect;
  TDiploObjectStruc greedy = HostRequest();
  greedy.State = DiploAnsweredYes;
  greedy.ReplyMargin = 51;
  TDiploObjectStruc negative = HostRequest();
  negative.State = DiploAnsweredYes;
  negative.ReplyMargin = -1;
  const Case cases[] = {
      {"a proposal in another faction's name", true, otherSender, "a proposal of another sender"},
      {"a treaty put in force by the orders", true, inForce, "an item a faction cannot put in its outgoing list"},
      {"an accepted item in the outgoing list", true, accepted, "an item a faction cannot put in its outgoing list"},
      {"a proposal to itself", true, toItself, "a proposal to no other faction of the game"},
      {"a proposal to no faction", true, toNobody, "a proposal to no other faction of the game"},
      {"an option outside the table", true, noOption, "a proposal of an option outside the table"},
      {"an option of the crisis machinery", true, hostOnly, "a proposal of an option only the host creates"},
      {"a margin beyond the bar", true, wideMargin, "a proposal margin outside 0..50"},
      {"terms that would break the list", true, badTerms, "proposal terms that break the record"},
      {"a crisis plan the host did not make", true, strangePlan, "a crisis plan the host did not make"},
      {"an agenda step outside the table", true, badAgenda, "a crisis agenda of steps outside the table"},
      {"an agenda of seven steps", true, longAgenda, "a crisis agenda of steps outside the table"},
      {"an answer to a request never sent", false, notSent, "an answer to a request the faction was not sent"},
      {"an answer that changes the request", false, changed, "an answer to a request the faction was not sent"},
      {"a request put in force by the receiver", false, madeInForce, "an answer other than yes or no"},
      {"an answer margin beyond the bar", false, greedy, "an answer margin outside 0..50"},
      {"a negative answer margin", false, negative, "an answer margin outside 0..50"},
  };
  // Taken once for all cases, because a refused item must leave both lists as they were and each
  // case then starts from the same state.
  const std::string hostIncoming = HostIncoming();
  const std::string hostOutgoing = HostOutgoing();
  for (const Case& c : cases) {
    // Clears the log, so the count of 1 below belongs to this case alone.
    ResetLogger();
    const std::string forged = Text(c.Item);
    // A forged outgoing item takes the place of the plan's text, so these orders lack the plan.
    // The host's list must still come out unchanged, plan included.
    TFaction* copy = c.Outgoing ? ReadOrders(forged, Text(HostRequest())) : ReadOrders(Text(HostPlan()), forged);
    ASSERT_NE(copy, nullptr) << c.What;
    EXPECT_EQ(TakeOverOrdersDiploItems(*A, *copy), 1) << c.What;
    EXPECT_EQ(CountLogLinesWith({"refused an item of its orders:", c.Reason}), 1) << c.What;
    EXPECT_EQ(HostIncoming(), hostIncoming) << c.What;
    EXPECT_EQ(HostOutgoing(), hostOutgoing) << c.What;
  }
  EXPECT_EQ(GameDiploObjects().Count(), 0) << "no orders reach the game's list";
  EXPECT_TRUE(B->DiploObjects->Count() == 0 && C->DiploObjects2->Count() == 0) << "nor another faction's lists";
}

// A player's plan for a running crisis has no plan of the host's to match (the host makes its own only when the
// crisis is played): it is taken when its faction takes part in the crisis of the initiator it names, for this turn.
TEST_F(OrdersDiploTest, APlayersPlanForARunningCrisisIsTaken) {
  // These must be the indexes the two added options get when MakeStandardOptions makes the table
  // anew, right after OptPlaceHolder at 8.
  constexpr int32_t crisisOption = 9, planOption = 10;
  MakeStandardOptions({{"Crisis", "*CrisisMain*", false, false, 2}, {"Crisis Plan", "*CrisisPlan*", false, false, 0}});
  struct Case {
    const char* What;
    TFaction* Initiator;
    TFaction* Target;
    int32_t CrisisState;
    // Faction tags joined by &, stored in the crisis's Entries. "VOL&ARD" includes A by its tag
    // ARD.
    std::string ThirdParties;
    TFaction* PlanReceiver;
    int32_t PlanOption;
    int32_t PlanTurn;
    const char* Reason;  // nullptr: taken
  };
  // The first three plans are taken, with A as target, initiator and third party. Each of the
  // other five changes one thing from the first: the crisis state, the target, the plan's
  // receiver, its option or its turn. A plan names the initiator as receiver, so in the second
  // case A is both sender and receiver.
  const Case cases[] = {
      {"the target's plan", C, A, DiploInEffect, "", C, planOption, Turn, nullptr},
      {"the initiator's plan", A, C, DiploInEffect, "", A, planOption, Turn, nullptr},
      {"a third party's plan", C, B, DiploInEffect, "VOL&ARD", C, planOption, Turn, nullptr},
      {"a plan for a crisis played out", C, A, DiploCrisisOver, "", C, planOption, Turn, "a crisis plan the host did not make"},
      {"a plan for another nations' crisis", C, B, DiploInEffect, "", C, planOption, Turn, "a crisis plan the host did not make"},
      {"a plan addressed to the target", C, A, DiploInEffect, "", A, planOption, Turn, "a crisis plan the host did not make"},
      {"a plan of another option", C, A, DiploInEffect, "", C, OptPlaceHolder, Turn, "a crisis plan the host did not make"},
      {"a plan of last turn", C, A, DiploInEffect, "", C, planOption, Turn - 1, "a crisis plan of another turn"},
  };
  const std::string hostOutgoing = HostOutgoing();
  for (const Case& c : cases) {
    ResetLogger();
    // Leaves this case's crisis as the only one a plan could match.
    GameDiploObjects().Clear();
    TDiploObjectStruc crisis = Record(c.Initiator, c.Target, crisisOption, c.CrisisState);
    crisis.StartTurn = Turn - 1;
    crisis.Entries = c.ThirdParties;
    GameDiploObjects().AddNew(crisis);
    TDiploObjectStruc plan = Record(A, c.PlanReceiver, c.PlanOption, DiploCrisisPlan);
    plan.StartTurn = c.PlanTurn;
    plan.EndTurn = 99;  // the host sets its own
    plan.Entries = "7&0&7&7&7&7";
    // The host's own plan and request go along unchanged, so only the added plan can be refused.
    TFaction* copy = ReadOrders(Text(HostPlan()) + Text(plan), Text(HostRequest()));
    ASSERT_NE(copy, nullptr) << c.What;
    if (c.Reason) {
      EXPECT_EQ(TakeOverOrdersDiploItems(*A, *copy), 1) << c.What;
      EXPECT_EQ(CountLogLinesWith({"refused an item of its orders:", c.Reason}), 1) << c.What;
      EXPECT_EQ(HostOutgoing(), hostOutgoing) << c.What;
      continue;
    }
    EXPECT_EQ(TakeOverOrdersDiploItems(*A, *copy), 0) << c.What;
    ASSERT_EQ(A->DiploObjects->Count(), 2) << c.What << ": the host's plan for B's crisis stays beside it";
    // Index 0 is still the host's plan from the fixture, so the player's plan is at 1.
    const TDiploObject* taken = A->DiploObjects->Get(1);
    EXPECT_EQ(taken->SenderUID, A->UID) << c.What;
    EXPECT_EQ(taken->ReceiverUID, c.PlanReceiver->UID) << c.What;
    EXPECT_EQ(taken->DefIndex, planOption) << c.What;
    EXPECT_EQ(taken->State, DiploCrisisPlan) << c.What;
    EXPECT_EQ(taken->StartTurn, Turn) << c.What;
    // The 99 sent is replaced by the turn after the current one.
    EXPECT_EQ(taken->EndTurn, Turn + 1) << c.What;
    EXPECT_EQ(taken->Entries, plan.Entries) << c.What;
    // The next orders of the turn bring the plan again, changed: it replaces the one taken.
    TDiploObjectStruc again = plan;
    again.Entries = "7&7";
    copy = ReadOrders(Text(HostPlan()) + Text(again), Text(HostRequest()));
    ASSERT_NE(copy, nullptr) << c.What;
    EXPECT_EQ(TakeOverOrdersDiploItems(*A, *copy), 0) << c.What;
    // Still 2, not 3: the second plan takes the place of the first for the same crisis.
    ASSERT_EQ(A->DiploObjects->Count(), 2) << c.What;
    EXPECT_EQ(A->DiploObjects->Get(1)->Entries, "7&7") << c.What;
    // Puts the list back to the host's plan alone. The refused cases that follow compare it with
    // hostOutgoing, and would fail if this plan stayed.
    A->DiploObjects->Delete(1);
  }
}

// Both answers match the same request on their own. The first in the list settles it, so the yes
// with margin 3 stands and the no is the one item refused.
TEST_F(OrdersDiploTest, OneRequestIsAnsweredOnce) {
  TDiploObjectStruc yes = HostRequest();
  yes.State = DiploAnsweredYes;
  yes.ReplyMargin = 3;
  TDiploObjectStruc no = HostRequest();
  no.State = DiploAnsweredNo;
  TFaction* copy = ReadOrders(Text(HostPlan()), Text(yes) + Text(no));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(TakeOverOrdersDiploItems(*A, *copy), 1);
  EXPECT_EQ(A->DiploObjects2->Get(0)->State, DiploAnsweredYes);
  EXPECT_EQ(A->DiploObjects2->Get(0)->ReplyMargin, 3);
}

}  // namespace
}  // namespace tolk
