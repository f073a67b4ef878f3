// Tests of diplomatic items: the "#DO#" form, terms and crisis fields, the list searches, validity codes, answering requests and the cleanup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "definitions/factions.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "diplomacy_fixture.h"
#include "factions/factions.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::DiplomacyTest;

// These are positions in the installed option list and go into items as DefIndex. The table's
// searches also return items in this order, so changing a value changes expected results as well
// as names, such as the 4 in the alliance text below.
constexpr int32_t OptDOW = 0, OptWar = 1, OptPeace = 2, OptPeaceIE = 3, OptAlliance = 4, OptCB = 5, OptGift = 6;

// gtest builds a new fixture for each test, so items, messages and changed options start afresh.
// Three factions are the least that give every item a sender, a receiver and a bystander.
class DiploObjectTest : public DiplomacyTest {
 protected:
  DiploObjectTest() {
    // Mode 2 is one of the item-based modes. The cleanup test drops to 1 to show that nothing is
    // removed there.
    rulDiplomacyMode = 2;
    MakeStandardOptions();
    A = AddFaction("ARD");
    B = AddFaction("VOL");
    C = AddFaction("MAR");
  }
  // The keys of the messages in a faction's list, in order.
  static std::vector<std::string> Titles(const TFaction* faction) {
    std::vector<std::string> titles;
    for (int32_t i = 0; i < faction->Events->Count(); ++i) titles.push_back(faction->Events->GetEvent(i)->Title);
    return titles;
  }
  // The pointers are filled by the constructor and only borrowed: this class does not delete the
  // factions.
  TFaction* A = nullptr;
  TFaction* B = nullptr;
  TFaction* C = nullptr;
};

// ---- Text form ----

TEST_F(DiploObjectTest, ItemAndListTextsRoundTripByteForByte) {
  // With false as the second argument the list has no lookup table. Writing and reading do not
  // need one.
  TDiploObjectList list(nullptr, false);
  TDiploObjectStruc record = Record(A, B, OptPeace, DiploNew);
  record.Spare1 = 4;
  record.SendMargin = 20;
  record.ReplyMargin = 10;
  record.WarScore = -35;
  record.StakeKind = 1;
  record.StakeValue = 12;
  record.Spare4 = 99;
  record.Entries = "VOL&MAR";
  // This text has marks and separators of its own. It shows that an inner "#CRS#" or "&" does not
  // end the item or shift its fields.
  record.Rounds = "#CRS#1&2&-1&-1&4&3&3&40&0&0&5&10&10&0&0&NULL&NULL&NULL&NULL&NULL&NULL&NULL&NULL&NULL&NULL&NULL&NULL&#CRS#";
  record.Terms = "*AskReparations*100&5*AskReparations*";
  record.Outcome = "2&noOOC&noDOW&noStake&0&40&";
  list.AddNew(record);
  list.AddNew(Record(B, C, OptAlliance, DiploInEffect));

  const std::string text = list.Serialize();
  EXPECT_EQ(text.substr(0, 4), "#DO#");
  // An item has 16 numbers and then four texts, between its own pair of marks. Here 10 and 22 are
  // the start and end turns and 4 is OptAlliance; a field added or moved breaks the stored form.
  EXPECT_NE(text.find("#DO#" + std::to_string(B->UID) + "|" + std::to_string(C->UID) + "|10|22|4|6|-1|0|0|0|0|0|0|0|0|0|"
                      "NULL|NULL|NULL|NULL|#DO#"),
            std::string::npos)
      << text;

  TDiploObjectList read(nullptr, false);
  EXPECT_TRUE(read.UnSerialize(text));
  ASSERT_EQ(read.Count(), 2);
  // Writing the read items again compares every stored field at once, including those not checked
  // one by one below.
  EXPECT_EQ(read.Serialize(), text);
  const TDiploObject* first = read.Get(0);
  EXPECT_EQ(first->WarScore, -35);
  EXPECT_EQ(first->Terms, record.Terms);
  EXPECT_EQ(first->Name, "Peace Proposal");
  EXPECT_TRUE(read.Get(1)->Terms.empty()) << "an empty text is written NULL and reads back empty";

  TDiploObjectList empty(nullptr, false);
  EXPECT_EQ(empty.Serialize(), "");
  // The list still holds two items here, so the count of 0 shows that reading replaces the
  // contents, and that an empty text counts as success.
  EXPECT_TRUE(read.UnSerialize(""));
  EXPECT_EQ(read.Count(), 0);
}

TEST_F(DiploObjectTest, DamagedRecordsStillGiveItemsWithDefinedFields) {
  TDiploObjectList list(nullptr, false);
  const std::string good = TDiploObject(nullptr).Serialize();
  // The text holds a record with 3 fields instead of 20, a good one, one with letters in number
  // fields, and then one mark without a partner. Reading goes on past the bad record, so the
  // result is three items and not one or two.
  EXPECT_TRUE(list.UnSerialize("#DO#1|2|3|#DO#" + good + "#DO#x|y|z|1|2|3|4|5|6|7|8|9|0|1|2|3|a|b|c|d|#DO#" + "#DO#"));
  ASSERT_EQ(list.Count(), 3) << "a single mark left over ends the reading";
  const TDiploObject* damaged = list.Get(0);
  // The short record starts with 1, yet the sender is -1: when the field count is wrong none of
  // the fields is taken over, and the item keeps its defaults.
  EXPECT_EQ(damaged->SenderUID, -1);
  EXPECT_EQ(damaged->DefIndex, -1);
  EXPECT_EQ(damaged->Name, "Unknown");
  EXPECT_EQ(CountLogLines("Unable to unserialize the item (wrong number of single elements), string: "), 1);
  EXPECT_EQ(Services.Termination.Requests, 0) << "one damaged record does not end the program";
  // With the right number of fields each one is read by itself. The x gives 0, while the fifth
  // field still lands in DefIndex and the last in Outcome.
  const TDiploObject* numbers = list.Get(2);
  EXPECT_EQ(numbers->SenderUID, 0) << "a field that is not an integer reads 0";
  EXPECT_EQ(numbers->DefIndex, 2);
  EXPECT_EQ(numbers->Outcome, "d");
}

// ---- Terms and crisis fields ----

TEST_F(DiploObjectTest, PeaceTermsAreWrittenAndReadBySection) {
  TDiploObject item(nullptr);
  // The first argument picks the tag: true writes an Ask section, false a Give section.
  item.AddReparationsTerm(true, 250, 4);
  // Only the keys of this list are written, so 17 and 23 appear in the text and the values of 1 do
  // not.
  TDoubleList regions;
  regions.Add(17, 1);
  regions.Add(23, 1);
  item.AddClaimTerm(false, regions);
  TIntList nations;
  nations.Add(B->UID);
  item.AddFreeNationTerm(true, nations);
  // Each call appends a section enclosed by its tag on both sides. Where one section closes and
  // the next opens, two asterisks meet, and that is not an empty section.
  EXPECT_EQ(item.Terms, "*AskReparations*250&4*AskReparations**GiveClaim*17&23*GiveClaim**AskFreeNation*" +
                            std::to_string(B->UID) + "*AskFreeNation*");
  // Tags are compared without regard to case.
  EXPECT_TRUE(item.HasTerm("*askreparations*"));
  EXPECT_FALSE(item.HasTerm("*AskColony*"));
  EXPECT_EQ(item.GetReparations(), std::make_pair(250, 4));
  EXPECT_EQ(item.GetDemobilization(), std::make_pair(0, 0));
  TIntList list;
  list.Add(5);
  item.GetClaims(list);
  ASSERT_EQ(list.Count(), 2) << "the list is cleared first";
  EXPECT_EQ(list.Get(1), 23);
  // There is no colony section, yet the two claims left in the list are gone. A caller can reuse
  // one list without mistaking old entries for new ones.
  item.GetColonies(list);
  EXPECT_EQ(list.Count(), 0);
  item.GetFreeNations(list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0), B->UID);

  TDiploObject demob(nullptr);
  // The second part is no number and reads 0, while the 3 before it is kept. The reader accepts
  // the Self form of the tag here.
  demob.Terms = "*SelfDemobilize*3&x*SelfDemobilize*";
  EXPECT_EQ(demob.GetDemobilization(), std::make_pair(3, 0));
}

TEST_F(DiploObjectTest, WarScoreSidesLeaderAndTrailer) {
  TDiploObject* war = AddInForce(A, B, OptWar);
  war->WarScore = 12;
  // The score is stored from the sender's side and its sign is turned for the receiver only. C,
  // which is not in this war, gets the sender's 12, so the result does not tell a caller that a
  // faction is no party.
  EXPECT_EQ(war->GetWarScoreFor(*A), 12);
  EXPECT_EQ(war->GetWarScoreFor(*B), -12);
  EXPECT_EQ(war->GetWarScoreFor(*C), 12);
  EXPECT_EQ(war->GetLeader(), A);
  EXPECT_EQ(war->GetTrailer(), B);
  // The sender leads only with a score above 0, so a tie makes the receiver the leader.
  war->WarScore = 0;
  EXPECT_EQ(war->GetLeader(), B);
  EXPECT_EQ(war->GetTrailer(), A);

  // The war runs from A to B but is found with the parties in either order. B gains 5, so 0
  // becomes -5; then A gains 8, and -5 becomes 3.
  GameDiploObjects().AddWarScore(*B, *A, 5);
  EXPECT_EQ(war->WarScore, -5) << "the receiver's gain lowers the sender's score";
  GameDiploObjects().AddWarScore(*A, *B, 8);
  EXPECT_EQ(war->WarScore, 3);
  GameDiploObjects().AddWarScore(*A, *C, 8);
  EXPECT_EQ(war->WarScore, 3) << "no war between A and C";
  EXPECT_EQ(war->GetOtherSide(*A), B);
  EXPECT_EQ(war->GetOtherSide(*C), nullptr);
  EXPECT_EQ(CountLogLines("not found in DObj"), 1);
}

TEST_F(DiploObjectTest, CrisisAgendaRoundsAndOutcome) {
  TDiploObject plan(nullptr);
  plan.AddCrisisAgenda();
  // Splitting at "&" gives six fields, the first of them empty. The agenda therefore counts six
  // entries though only five are written out.
  EXPECT_EQ(plan.Entries, "&8&8&8&8&8");
  EXPECT_EQ(plan.AgendaCount(), 6);
  // Agenda entries are numbered from 1, unlike the third parties below, which are numbered from 0.
  ASSERT_NE(plan.GetAgendaEntry(1), nullptr);
  EXPECT_EQ(plan.GetAgendaEntry(1)->UID, 0) << "an empty field counts as option 0";
  EXPECT_EQ(plan.GetAgendaEntry(2)->UID, 8);
  EXPECT_EQ(plan.GetAgendaEntry(7), nullptr);
  // Neither number is the index of an installed option, so the entry is null and a caller has to
  // check for that.
  plan.Entries = "-1&99";
  EXPECT_EQ(plan.GetAgendaEntry(1), nullptr);
  EXPECT_EQ(plan.GetAgendaEntry(2), nullptr);

  TDiploObject crisis(nullptr);
  // Entries holds faction tags in a crisis and option numbers in a plan. A tag no faction has
  // gives null, just as an index outside the list does.
  crisis.Entries = "MAR&XYZ";
  EXPECT_EQ(crisis.GetThirdParty(0), C);
  EXPECT_EQ(crisis.GetThirdParty(1), nullptr);
  EXPECT_EQ(crisis.GetThirdParty(2), nullptr);
  EXPECT_EQ(crisis.GetThirdParty(-1), nullptr);
  EXPECT_TRUE(crisis.IsThirdParty(*C));
  EXPECT_FALSE(crisis.IsThirdParty(*A));
  // In a crisis Terms is four plain numbers, not the tagged sections of a peace proposal.
  crisis.Terms = "40&3&-2&1";
  EXPECT_EQ(crisis.GetCrisisParams(), (std::array<int32_t, 4>{40, 3, -2, 1}));

  TCrisisRoundRec round;
  // Values from -1 to 13 make each number differ from its neighbours, so a shifted field would
  // show at either end.
  for (int32_t i = 0; i < 15; ++i) round.Ints[static_cast<size_t>(i)] = i - 1;
  round.Texts[2] = "note";
  crisis.WriteRound(round);
  // Only the first number changes between the two rounds. Reading 77 and later -1 shows that the
  // second write was appended, and that a round is found by its position, not by a number stored
  // in it.
  round.Ints[0] = 77;
  crisis.WriteRound(round);
  TCrisisRoundRec read;
  ASSERT_TRUE(crisis.ReadRound(2, read));
  EXPECT_EQ(read.Ints[0], 77);
  EXPECT_EQ(read.Ints[14], 13);
  EXPECT_EQ(read.Texts[2], "note");
  EXPECT_TRUE(read.Texts[0].empty());
  ASSERT_TRUE(crisis.ReadRound(1, read));
  EXPECT_EQ(read.Ints[0], -1);
  EXPECT_FALSE(crisis.ReadRound(3, read));

  // The fields are the last round, the out-of-control tag as GetOOCTag returns it, the war and
  // stake flags, two numbers, and then the shares as a tag, a space and an amount. Shares are
  // numbered from 1, so 3 is past the end.
  crisis.Outcome = "2&noOOC&noDOW&noStake&0&40&ARD 13&VOL 13&";
  EXPECT_EQ(crisis.GetLastRound(), 2);
  EXPECT_EQ(crisis.GetOOCTag(), "noOOC");
  EXPECT_FALSE(crisis.IsDOW());
  EXPECT_FALSE(crisis.IsStake());
  std::string tag;
  int32_t amount = 0;
  ASSERT_TRUE(crisis.GetShare(1, tag, amount));
  EXPECT_EQ(tag, "ARD");
  EXPECT_EQ(amount, 13);
  EXPECT_FALSE(crisis.GetShare(3, tag, amount));
}

TEST_F(DiploObjectTest, AgendaWithoutPlaceHolderIsReported) {
  // This replaces the standard options with a single one that cannot fill an agenda slot.
  MakeOptions({{"War", "*War*"}});
  TDiploObject plan(nullptr);
  plan.AddCrisisAgenda();
  EXPECT_TRUE(plan.Entries.empty());
  EXPECT_EQ(CountLogLines("No Agenda place holder found."), 1);
}

TEST_F(DiploObjectTest, CostsArePaidNeverBelowZero) {
  Option(OptGift)->PrestigeCost = 30;
  Option(OptGift)->DiplomatCost = 2;
  VictoryPoints[A->UID] = 20;
  Diplomats[A->UID] = 5;
  TDiploObject gift(nullptr);
  gift.AssignFromRecord(Record(A, B, OptGift, DiploNew));
  // The gift costs 30 and A has 20. The check only answers; it takes nothing.
  EXPECT_FALSE(gift.CanAfford(*A));
  VictoryPoints[A->UID] = 30;
  EXPECT_TRUE(gift.CanAfford(*A));
  VictoryPoints[A->UID] = 20;
  // Paying does not refuse a faction that is short: 20 - 30 is held at 0 and the call still
  // returns true, while the diplomats go from 5 to 3. A caller that must not allow this has to ask
  // CanAfford first.
  EXPECT_TRUE(gift.PayCost(*A));
  EXPECT_EQ(VictoryPoints[A->UID], 0);
  EXPECT_EQ(Diplomats[A->UID], 3);
}

// ---- Lists and look-ups ----

TEST_F(DiploObjectTest, SearchesFindItemsByPartiesOptionAndAttribute) {
  TDiploObjectList& game = GameDiploObjects();
  TDiploObject* ab = AddInForce(A, B, OptAlliance);
  AddInForce(C, A, OptCB);
  TDiploObject* ba = AddInForce(B, A, OptCB);
  std::vector<TDiploObject*> found;
  EXPECT_EQ(game.FetchDiploObjectsBiDir(*A, *B, true, found), 2);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], ab) << "the items from A to B come first";
  EXPECT_EQ(found[1], ba);
  EXPECT_EQ(game.FetchDiploObjectUniDir(*B, *A, OptCB), ba);
  EXPECT_EQ(game.FetchDiploObjectUniDir(*A, *B, OptCB), nullptr);
  // The bar separates alternatives, and one match is enough. Of the two items between A and B only
  // one has either attribute.
  EXPECT_EQ(game.FetchDiploObjectsWithAttribBiDir(*B, *A, true, found, "*Military*|*Peace*"), 1);
  // A is the receiver of both CB items, so this search also covers items sent to the faction, not
  // just those it sent.
  EXPECT_EQ(game.FetchAllDiploObjectsThisAttrib(*A, found, true, "*CB*"), 2);
  EXPECT_EQ(game.FindToReceiver(*B, OptAlliance), ab);

  // Removing an item rebuilds the table: the items after it are still found.
  game.Remove(ab);
  EXPECT_EQ(game.Count(), 2);
  EXPECT_EQ(game.FetchDiploObjectUniDir(*B, *A, OptCB), ba);
  EXPECT_EQ(game.FetchDiploObjectsBiDir(*A, *B, true, found), 1);

  // The faction lists search without a table and give the same answers.
  TDiploObjectList plain(nullptr, false);
  plain.AddNew(Record(A, B, OptAlliance, DiploInEffect));
  plain.AddNew(Record(B, A, OptCB, DiploInEffect));
  EXPECT_EQ(plain.FetchDiploObjectsBiDir(*A, *B, true, found), 2);
  // This search depends on the table. On a plain list it logs a message and finds nothing,
  // although A is a party to both items.
  EXPECT_EQ(plain.FetchAllDiploObjects(*A, found, true), 0);
  EXPECT_EQ(CountLogLines("This function should only be used if a lookup has been built"), 1);
}

// The table's search visits only the options a sender holds items of: the
// items still come in option order, after additions out of order, a rebuild
// and an addition to the rebuilt table, and a receiver's items stay its own.
TEST_F(DiploObjectTest, ASendersItemsComeInOptionOrderWhateverTheOrderOfAdding) {
  TDiploObjectList& game = GameDiploObjects();
  TDiploObject* gift = AddInForce(A, B, OptGift);
  TDiploObject* peace = AddInForce(A, B, OptPeace);
  TDiploObject* alliance = AddInForce(A, C, OptAlliance);
  TDiploObject* cb = AddInForce(A, B, OptCB);
  std::vector<TDiploObject*> found;
  EXPECT_EQ(game.FetchDiploObjectsUniDir(*A, *B, true, found), 3);
  // The items were added as 6, 2, 4 and 5. Those to B come out as 2, 5, 6, and the alliance with
  // C, 4, is left out.
  EXPECT_EQ(found, (std::vector<TDiploObject*>{peace, cb, gift}));
  EXPECT_EQ(game.FetchDiploObjectsUniDir(*A, *C, true, found), 1);
  EXPECT_EQ(found, (std::vector<TDiploObject*>{alliance}));
  EXPECT_EQ(game.FetchDiploObjectsUniDir(*B, *A, true, found), 0);

  game.Remove(peace);
  // Option 1 is added last, after the rebuild, and must still come before 5 and 6.
  TDiploObject* war = AddInForce(A, B, OptWar);
  EXPECT_EQ(game.FetchDiploObjectsUniDir(*A, *B, true, found), 3);
  EXPECT_EQ(found, (std::vector<TDiploObject*>{war, cb, gift}));
  TDiploObject* back = AddInForce(B, A, OptDOW);
  // The direction of the first argument leads, and option order holds within each direction.
  EXPECT_EQ(game.FetchDiploObjectsBiDir(*B, *A, true, found), 4);
  EXPECT_EQ(found, (std::vector<TDiploObject*>{back, war, cb, gift}));
}

// Both directions of a pair are walked together on the game's table: each
// pair, with the list emptied first or added to, gives what the two walks
// of one direction give.
TEST_F(DiploObjectTest, APairsTwoDirectionsGiveWhatEachDirectionGives) {
  // For A and B the walk gives CB (5) from A, then peace (2) and gift (6) from B. The directions
  // follow each other and are not merged into one option order.
  TDiploObjectList& game = GameDiploObjects();
  AddInForce(A, B, OptCB);
  AddInForce(B, A, OptPeace);
  AddInForce(B, A, OptGift);
  AddInForce(A, C, OptAlliance);
  AddInForce(C, B, OptWar);
  struct Case {
    TFaction* First;
    TFaction* Second;
    bool Clear;
    // This counts only the items of the pair, without the one put in beforehand.
    size_t Found;
  };
  // The last two cases name one faction twice. They must give nothing rather than walk the same
  // items in both directions.
  const Case cases[] = {
      {A, B, true, 3}, {B, A, true, 3}, {A, C, true, 1}, {C, A, false, 1},
      {B, C, false, 1}, {C, C, true, 0}, {B, B, false, 0},
  };
  for (const Case& c : cases) {
    TDiploObject* held = game.Get(0);
    // Both lists start with one item, so it shows whether the search empties the list or adds to
    // it.
    std::vector<TDiploObject*> expected{held};
    if (c.Clear) expected.clear();
    game.FetchDiploObjectsUniDir(*c.First, *c.Second, false, expected);
    game.FetchDiploObjectsUniDir(*c.Second, *c.First, false, expected);
    std::vector<TDiploObject*> found{held};
    const int32_t count = game.FetchDiploObjectsBiDir(*c.First, *c.Second, c.Clear, found);
    EXPECT_EQ(found, expected) << c.First->UID << " " << c.Second->UID << " clear " << c.Clear;
    // The return value is the size of the whole list, not the number added. For C and A without
    // clearing it is 1 held + 1 found = 2.
    EXPECT_EQ(count, static_cast<int32_t>(found.size()));
    EXPECT_EQ(found.size(), c.Found + (c.Clear ? 0 : 1));
  }
}

TEST_F(DiploObjectTest, ItemsOutsideTheTableStayInTheListOutOfTheLookup) {
  TDiploObjectList& game = GameDiploObjects();
  TDiploObjectStruc record = Record(A, B, OptCB, DiploInEffect);
  // No faction has this UID, and 57 below is no installed option. Each item is logged once and
  // kept in the list, but only a walk over the list can reach it.
  record.SenderUID = 4242;
  game.AddNew(record);
  record = Record(A, B, 57, DiploInEffect);
  game.AddNew(record);
  EXPECT_EQ(game.Count(), 2);
  EXPECT_EQ(CountLogLines("Can't add uninitialized diplo object"), 2);
  std::vector<TDiploObject*> found;
  EXPECT_EQ(game.FetchDiploObjectsBiDir(*A, *B, true, found), 0);
  EXPECT_EQ(game.Validate(*game.Get(0)), -1) << "a sender that is no faction of the game";
}

TEST_F(DiploObjectTest, TheLookupFollowsDefinitionsReadAfterIt) {
  TDiploObjectList& game = GameDiploObjects();
  TDiploObject* first = AddInForce(A, B, OptCB);
  std::vector<TDiploObject*> found;
  EXPECT_EQ(game.FetchDiploObjectsBiDir(*A, *B, true, found), 1);
  // A faction definition and an option read once the table exists.
  TFactionDefStruc rec;
  // The UID is the count before the definition is added, so it equals the position the definition
  // will take.
  rec.UID = FactionDefs->Count();
  rec.FactionTag = "NEW";
  rec.Name = "New Nation";
  FactionDefs->Add(std::make_unique<TFactionDef>(rec));
  TFactions& factions = GameFactions();
  TFaction* late = factions.GetFaction(factions.AddFaction(TFaction::Create(&factions, rec.UID)));
  auto defs = std::make_unique<TDiplomacyDefList>();
  for (int32_t i = 0; i < 10; ++i) {
    auto def = std::make_unique<TDiplomacyDef>();
    def->UID = i;
    def->Name = "Option " + std::to_string(i);
    // Only option 9 has this attribute, so the treaty check at the end can be met by the new item
    // alone.
    def->Attributes = i == 9 ? "*Late*" : "*Other*";
    defs->Add(std::move(def));
  }
  SetGameDiplomacyDefs(std::move(defs));
  TDiploObject* added = AddInForce(late, A, 9);
  // A table that kept its first size would turn the item away with this message, as it does for
  // unknown factions and options.
  EXPECT_EQ(CountLogLines("Can't add uninitialized diplo object"), 0);
  EXPECT_EQ(game.FetchDiploObjectUniDir(*late, *A, 9), added);
  // The older item must outlive the change of the table as well, still under its old index.
  EXPECT_EQ(game.FetchDiploObjectUniDir(*A, *B, OptCB), first);
  EXPECT_TRUE(late->HasTreatyAttribWith(A, "*Late*", false, 1));
}

// ---- Validity ----

TEST_F(DiploObjectTest, ValidityCodes) {
  TDiploObjectList& game = GameDiploObjects();
  struct Case {
    const char* What;
    TDiploObjectStruc Item;
    int32_t Turn;
    int32_t Expected;
  };
  TDiploObjectStruc self = Record(A, A, OptAlliance, DiploNew);
  // A crisis plan is the exception to the rule that sender and receiver must differ.
  TDiploObjectStruc selfPlan = Record(A, A, OptAlliance, DiploCrisisPlan);
  selfPlan.EndTurn = 12;
  // The alliance ends on turn 22: it is valid on 21 and no longer on 22, so the end turn itself is
  // already outside.
  TDiploObjectStruc lasting = Record(A, C, OptAlliance, DiploInEffect);
  TDiploObjectStruc oneShot = Record(A, C, OptGift, DiploInEffect);
  TDiploObjectStruc over = Record(A, C, OptGift, DiploCrisisOver);
  over.EndTurn = 11;
  const Case cases[] = {
      {"the same faction on both sides", self, 10, -1},
      {"a crisis plan of one faction", selfPlan, 10, 0},
      {"a lasting item at its end turn", lasting, 22, 1},
      {"a lasting item before it", lasting, 21, 0},
      {"a one-shot item on its end turn", oneShot, 10, 6},
      {"an ended crisis past its end", over, 11, 6},
  };
  for (const Case& c : cases) {
    // Validation compares the item with the current turn, so the turn is set for each case and put
    // back to 10 before the checks on duplicates.
    Turn = c.Turn;
    TDiploObject item(nullptr);
    item.AssignFromRecord(c.Item);
    EXPECT_EQ(game.Validate(item), c.Expected) << c.What;
  }
  Turn = 10;

  AddInForce(A, B, OptAlliance);
  AddInForce(A, B, OptCB);
  TDiploObject same(nullptr);
  // These checks run against the game's list. The same direction gives 2 and the reverse gives 3,
  // unless the option is bidirectional.
  same.AssignFromRecord(Record(A, B, OptCB, DiploNew));
  EXPECT_EQ(game.Validate(same), 2) << "the same item exists";
  same.AssignFromRecord(Record(B, A, OptCB, DiploNew));
  EXPECT_EQ(game.Validate(same), 3) << "the other side has it the other way";
  same.AssignFromRecord(Record(B, A, OptAlliance, DiploNew));
  EXPECT_EQ(game.Validate(same), 0) << "a bidirectional option does not block the reverse";

  // DiploObjects holds what a faction proposes and DiploObjects2 what has reached it. Validation
  // looks in both besides the game's list.
  TDiploObject* proposed = A->DiploObjects->AddNew(Record(A, C, OptPeace, DiploNew));
  TDiploObject again(nullptr);
  again.AssignFromRecord(Record(A, C, OptPeace, DiploNew));
  EXPECT_EQ(game.Validate(again), 4) << "already proposed this turn";
  EXPECT_EQ(game.Validate(*proposed), 0) << "an item is not its own duplicate";
  A->DiploObjects2->AddNew(Record(C, A, OptGift, DiploNotAnswered));
  again.AssignFromRecord(Record(A, C, OptGift, DiploNew));
  EXPECT_EQ(game.Validate(again), 3) << "waiting the other way in the sender's incoming list";
  C->DiploObjects2->AddNew(Record(B, C, OptGift, DiploNotAnswered));
  again.AssignFromRecord(Record(B, C, OptGift, DiploNew));
  EXPECT_EQ(game.Validate(again), 5) << "already waiting for the receiver";

  // The same code 5 comes from the parties and the option index, without an item built by the
  // caller.
  EXPECT_EQ(game.ValidateNew(*B, *C, false, OptGift), 5);
  EXPECT_EQ(game.ValidateNew(*C, *B, true, OptAlliance), 0);
  EXPECT_EQ(game.ValidateRecord(Record(A, nullptr, OptGift, DiploNew)), -1);
}

// ---- Answering requests ----

TEST_F(DiploObjectTest, UnilateralItemComesIntoForceAtOnce) {
  TDiploObjectList& game = GameDiploObjects();
  // A gift is one-shot by default. A duration of 3 makes it lasting, so it has to be stored and
  // ends on turn 10 + 3 = 13.
  Option(OptGift)->DIDuration = 3;
  TDiploObject* gift = A->DiploObjects->AddNew(Record(A, B, OptGift, DiploNew));
  TDiploObjectStruc record;
  // The call changes the item's state, applies the effect and sends the messages, but it only
  // hands back a record. The caller has to store it, and a DefIndex of -1 means there is nothing
  // to store.
  game.ProcessDiploRequest(*gift, record);
  EXPECT_EQ(gift->State, DiploInEffect);
  ASSERT_EQ(Applied.size(), 1u);
  EXPECT_EQ(Applied[0], "Gift:" + std::to_string(A->UID) + ">" + std::to_string(B->UID));
  EXPECT_EQ(record.DefIndex, OptGift) << "a lasting item is to be stored";
  EXPECT_EQ(record.StartTurn, 10);
  EXPECT_EQ(record.EndTurn, 13);
  EXPECT_EQ(Titles(A), std::vector<std::string>{"strOurDiploObjUnilateralInEffect"});
  EXPECT_EQ(Titles(B), std::vector<std::string>{"strOtherDiploObjUnilateralInEffect"});
  EXPECT_EQ(Titles(C), std::vector<std::string>{"strCMNDiploObjUnilateralInEffect"});
  EXPECT_EQ(C->Events->GetEvent(0)->EventType, 198) << "category 7 is kind 198";
  EXPECT_EQ(C->Events->GetEvent(0)->Param3, "Gift");

  // A unilateral war item is told to everybody alike; one-shot, nothing to store.
  Option(OptDOW)->Attributes = "*DOW*|*War*";
  TDiploObject* dow = A->DiploObjects->AddNew(Record(A, C, OptDOW, DiploNew));
  game.ProcessDiploRequest(*dow, record);
  // The record still held the gift from the call before, so -1 shows that each call resets it.
  EXPECT_EQ(record.DefIndex, -1);
  EXPECT_EQ(Titles(B).back(), "strCMNDOWInEffect");
  // For this message the third parameter is the name of the faction that war is declared on, not
  // the option's name as for the gift.
  EXPECT_EQ(B->Events->GetEvent(B->Events->Count() - 1)->Param3, C->GetFactionName());
}

TEST_F(DiploObjectTest, BilateralProposalWaitsThenTheAnswerDecides) {
  TDiploObjectList& game = GameDiploObjects();
  TDiploObject* proposal = A->DiploObjects->AddNew(Record(A, B, OptAlliance, DiploNew));
  // The margin offered with the proposal is the upper limit that the reply is measured against
  // later.
  proposal->SendMargin = 10;
  TDiploObjectStruc record;
  game.ProcessDiploRequest(*proposal, record);
  EXPECT_EQ(proposal->State, DiploNotAnswered);
  // The record handed back is the copy to be delivered to the receiver's incoming list.
  EXPECT_EQ(record.State, DiploNotAnswered);
  EXPECT_TRUE(Applied.empty());
  EXPECT_EQ(Titles(A), std::vector<std::string>{"strOurDiploObjBilateralSent"});
  EXPECT_EQ(Titles(B), std::vector<std::string>{"strOtherDiploObjBilateralReceive"});

  // Delivered, answered yes with a margin above what was offered: nothing happens.
  TDiploObject* request = B->DiploObjects2->AddNew(record);
  // The original proposal is dropped so that it does not stand beside its delivered copy;
  // validation also searches this list. The proposal pointer is not used after this.
  A->DiploObjects->Clear();
  request->State = DiploAnsweredYes;
  request->ReplyMargin = 15;
  game.ProcessDiploRequest(*request, record);
  // The state stays at yes after the failed margin, 15 against 10, so the same request can be
  // processed again below.
  EXPECT_EQ(request->State, DiploAnsweredYes);
  EXPECT_EQ(record.DefIndex, -1);
  EXPECT_TRUE(Applied.empty());
  EXPECT_EQ(Titles(A).back(), "strOurDiploObjGenericAnswerMarginFail");

  // A margin equal to the offer is enough; only a larger one fails.
  request->ReplyMargin = 10;
  game.ProcessDiploRequest(*request, record);
  EXPECT_EQ(request->State, DiploInEffect);
  EXPECT_EQ(Applied.size(), 1u);
  EXPECT_EQ(record.State, DiploInEffect);
  EXPECT_EQ(record.EndTurn, 22);
  EXPECT_EQ(Titles(C), std::vector<std::string>{"strCMNDiploObjGenericAnswerYes"});
  EXPECT_EQ(Titles(B).back(), "strOtherDiploObjGenericAnswerYes");
}

TEST_F(DiploObjectTest, InvalidOrWrongStateRequestsChangeNothing) {
  TDiploObjectList& game = GameDiploObjects();
  AddInForce(A, B, OptCB);
  // The same item is already in force, so validation gives 2 and the request stops there: its
  // state stays new and there is nothing to store.
  TDiploObject* duplicate = A->DiploObjects->AddNew(Record(A, B, OptCB, DiploNew));
  TDiploObjectStruc record;
  game.ProcessDiploRequest(*duplicate, record);
  EXPECT_EQ(duplicate->State, DiploNew);
  EXPECT_EQ(record.DefIndex, -1);

  // A refusal is not something to process. It is logged, and the single message counted below
  // shows that the duplicate above ended in another way.
  TDiploObject* refused = B->DiploObjects2->AddNew(Record(C, B, OptGift, DiploAnsweredNo));
  game.ProcessDiploRequest(*refused, record);
  EXPECT_EQ(refused->State, DiploAnsweredNo);
  EXPECT_EQ(CountLogLines("Erroneous logic, can only process requests in New or Yes state."), 1);
  EXPECT_TRUE(Applied.empty());
}

// ---- Cleanup ----

TEST_F(DiploObjectTest, CleanupKeepsTheFirstOfDuplicatesAndEndsWarsAtPeace) {
  TDiploObjectList& game = GameDiploObjects();
  TDiploObject* first = AddInForce(A, B, OptCB);
  AddInForce(A, B, OptCB);
  TDiploObject* alliance = AddInForce(A, C, OptAlliance);
  AddInForce(C, A, OptAlliance);  // the reverse twin of a bidirectional option
  AddInForce(B, C, OptWar);
  // The peace runs the opposite way to the war between B and C and still ends it. A and C have no
  // peace, so their war remains.
  AddInForce(C, B, OptPeaceIE);
  AddInForce(A, C, OptWar);

  rulDiplomacyMode = 1;
  TDiplomacy::CleanUpItems(game);
  EXPECT_EQ(game.Count(), 7) << "nothing is cleaned below the item-based modes";

  rulDiplomacyMode = 2;
  TDiplomacy::CleanUpItems(game);
  // Of seven items three go: the second CB, the reverse alliance and the war between B and C. The
  // other four keep their order.
  ASSERT_EQ(game.Count(), 4);
  // Comparing pointers shows that the earlier of two equal items survives as the same object, not
  // as a copy.
  EXPECT_EQ(game.Get(0), first);
  EXPECT_EQ(game.Get(1), alliance);
  EXPECT_EQ(game.Get(2)->DefIndex, OptPeaceIE);
  EXPECT_EQ(game.Get(3)->DefIndex, OptWar) << "a war without peace stays";
}

}  // namespace
}  // namespace tolk
