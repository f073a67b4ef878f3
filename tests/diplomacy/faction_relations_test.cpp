// Tests of relations and war state: relation values, the predicates over the diplomacy modes, war, peace and casus belli, partners and enemies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "core/sym_matrix.h"
#include "definitions/factions.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy_fixture.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::DiplomacyTest;

// Numbers of options in the table MakeStandardOptions makes, passed to AddInForce and Option. They
// hold only while that table stands: a test that calls MakeOptions with its own list can no longer
// rely on them.
constexpr int32_t FactionRelationsOptWar = 1, FactionRelationsOptAlliance = 4, FactionRelationsOptCB = 5, OptSupport = 7;

// GoogleTest builds the fixture anew for each test, so A, B and C start with no relation set and
// no items between them. The option table is made first, because the items the tests add refer to
// it.
class RelationsTest : public DiplomacyTest {
 protected:
  RelationsTest() {
    MakeStandardOptions();
    A = AddFaction("ARD");
    B = AddFaction("VOL");
    C = AddFaction("MAR");
  }
  // Writes straight into the relation matrix, past the limits AlterRelationship keeps, so a test
  // can also store a value out of range. One call serves both directions: the pair is read alike
  // from x and from y.
  void SetRelation(const TFaction* x, const TFaction* y, int32_t value) {
    GameRelations().SetValueByUID(value, x->UID, y->UID);
  }
  TFaction* A = nullptr;
  TFaction* B = nullptr;
  TFaction* C = nullptr;
};

TEST_F(RelationsTest, RelationValuesAndTheirChanges) {
  EXPECT_EQ(A->GetRelationship(A, true), 100);
  EXPECT_EQ(A->GetRelationship(B, true), 0) << "a pair never set reads 0";
  A->AlterRelationship(B, 30, true);
  EXPECT_EQ(B->GetRelationship(A, true), 30);
  A->AlterRelationship(B, 90, true);
  EXPECT_EQ(A->GetRelationship(B, true), 100) << "held at the maximum";
  // From 100, a change of -250 would give -150; the result is held at the minimum of -100.
  A->AlterRelationship(B, -250, false);
  EXPECT_EQ(A->GetRelationship(B, true), -100);
  // A faction's relation to itself reads 100 whatever change is asked.
  A->AlterRelationship(A, -50, false);
  EXPECT_EQ(A->GetRelationship(A, true), 100);
  A->AlterRelationshipByTag("MAR", -40, false);
  EXPECT_EQ(C->GetRelationship(A, true), -40);
  // A tag no faction bears changes nothing, and reading it gives -999, which lies outside -100 to
  // 100 and so cannot be taken for a relation.
  A->AlterRelationshipByTag("XYZ", -40, false);
  EXPECT_EQ(A->GetRelationshipByTag("XYZ"), -999);

  // Reading does not clamp: the bad value comes back as stored and is only logged, once for the
  // single read made here.
  SetRelation(A, C, 250);
  EXPECT_EQ(A->GetRelationship(C, true), 250) << "returned unchanged";
  EXPECT_EQ(CountLogLines("Wrong relationship value:"), 1);

  // No relation was set for this pair; the tag alone gives -100, in both directions.
  TFaction* rebels = AddFaction("REB");
  EXPECT_EQ(A->GetRelationship(rebels, true), -100);
  EXPECT_EQ(rebels->GetRelationship(A, true), -100);
}

// Every predicate for one pair in each mode, from a relation value and the
// items between them.
TEST_F(RelationsTest, PredicatesOverTheDiplomacyModes) {
  // Mode, Relation and the two item flags are the input, the remaining flags the expected answers.
  // HostileAtMinus10 is the answer of IsHostileAtOrBelow for a threshold of -10.
  struct Case {
    const char* What;
    int32_t Mode;
    int32_t Relation;
    bool WarItem;
    bool AllianceItem;
    bool AtWar, Allied, Neutral, MilitaryAlly, HostileAtMinus10;
  };
  // In mode 1 the relation alone decides: -10 is war, 0 neutral, 25 allied. In mode 2 war needs an
  // item, so -10 stays neutral, while relation 30 with a war item is war and no longer allied. An
  // alliance item makes a military ally without making the pair allied, and relation 30 does the
  // reverse. Hostility only compares the relation with the threshold, so -24 is both neutral and
  // hostile in mode 2.
  const Case cases[] = {
      {"mode 0: everybody at war", 0, 50, false, false, true, false, false, false, true},
      {"mode 1, friendly", 1, 30, false, false, false, true, false, true, false},
      {"mode 1, neutral", 1, 0, false, false, false, false, true, false, false},
      {"mode 1, bounds of neutrality", 1, -25, false, false, true, false, false, false, true},
      // 25 is the alliance threshold: at 25 a pair is allied, no longer neutral.
      {"mode 1, one below the alliance threshold", 1, 24, false, false, false, false, true, false, false},
      {"mode 1, at the alliance threshold", 1, 25, false, false, false, true, false, true, false},
      {"mode 2, one below the alliance threshold", 2, 24, false, false, false, false, true, false, false},
      {"mode 2, at the alliance threshold", 2, 25, false, false, false, true, false, false, false},
      // -25 is the lower bound of neutrality, itself outside it.
      {"mode 2, one above the lower bound", 2, -24, false, false, false, false, true, false, true},
      {"mode 2, at the lower bound", 2, -25, false, false, false, false, false, false, true},
      {"mode 1, hostile", 1, -10, false, false, true, false, false, false, true},
      {"mode 2, friendly without items", 2, 30, false, false, false, true, false, false, false},
      {"mode 2, relation 30 and a war item", 2, 30, true, false, true, false, false, false, false},
      {"mode 2, negative relation without war", 2, -10, false, false, false, false, true, false, true},
      {"mode 2, alliance item", 2, 0, false, true, false, false, true, true, false},
  };
  for (const Case& c : cases) {
    // Items of the row before must go first, or a war item would carry over and turn the later
    // mode 2 rows into wars. The relation needs no reset, since each row overwrites it.
    GameDiploObjects().Clear();
    rulDiplomacyMode = c.Mode;
    SetRelation(A, B, c.Relation);
    // B sends the war item, yet A is asked as well: a war counts for both sides, whichever of them
    // sent it.
    if (c.WarItem) AddInForce(B, A, FactionRelationsOptWar);
    if (c.AllianceItem) AddInForce(A, B, FactionRelationsOptAlliance);
    EXPECT_EQ(A->IsAtWarWith(B), c.AtWar) << c.What;
    EXPECT_EQ(B->IsAtWarWith(A), c.AtWar) << c.What;
    EXPECT_EQ(A->IsEnemyOf(B), c.AtWar) << c.What;
    EXPECT_EQ(A->IsEnemyOfUID(B->UID), c.AtWar) << c.What;
    EXPECT_EQ(A->IsAtPeaceWith(B), !c.AtWar) << c.What;
    EXPECT_EQ(A->IsAlliedWith(B), c.Allied) << c.What;
    EXPECT_EQ(A->IsAlliedWithUID(B->UID), c.Allied) << c.What;
    EXPECT_EQ(A->IsOtherAlly(B), c.Allied) << c.What;
    EXPECT_EQ(A->IsNeutralTo(B), c.Neutral) << c.What;
    EXPECT_EQ(A->IsMilitaryAllyOf(B), c.MilitaryAlly) << c.What;
    EXPECT_EQ(A->IsHostileAtOrBelow(B, -10), c.HostileAtMinus10) << c.What;
  }
}

// While a war-state scope is open, each ordered pair's war state is found
// once and kept: inside it the kept answer stands (a war item added there,
// which the scope's users never do, is not seen), another pair is found
// afresh, and once the scope closes every answer is found afresh. An answer
// whose finding wrote a log line is not kept: asked again, it reports again.
TEST_F(RelationsTest, AWarStateScopeKeepsEachPairsAnswerFoundQuietly) {
  rulDiplomacyMode = 2;
  SetRelation(A, B, 0);
  SetRelation(A, C, 0);
  SetRelation(B, C, 0);
  AddInForce(B, A, FactionRelationsOptWar);
  {
    TWarStateScope scope;
    EXPECT_TRUE(A->IsAtWarWith(B));
    EXPECT_TRUE(B->IsAtWarWith(A));
    EXPECT_FALSE(A->IsAtWarWith(C));
    EXPECT_FALSE(C->IsAtWarWith(B)) << "kept by both factions, not by the other alone";
    EXPECT_TRUE(A->IsAtWarWith(B));
    // Four ordered pairs were asked: A-B, B-A, A-C and C-B. The second question about A-B was
    // answered from the kept entry and adds none.
    EXPECT_EQ(scope.Answers.size(), 4u);
    // A-C was already asked and keeps its old answer, while C-A was not and is found with the new
    // item. The two directions therefore disagree until the scope closes.
    AddInForce(C, A, FactionRelationsOptWar);
    EXPECT_FALSE(A->IsAtWarWith(C));
    EXPECT_TRUE(C->IsAtWarWith(A));
  }
  EXPECT_TRUE(A->IsAtWarWith(C));
  EXPECT_TRUE(A->IsAtWarWith(B));

  // In mode 1 a relation out of range is reported each time it is read.
  rulDiplomacyMode = 1;
  // The war item between C and A is still there, but mode 1 goes by the relation, so 250 means no
  // war. Each of the two questions below reads the relation again and logs, which makes the two
  // lines counted at the end.
  SetRelation(A, C, 250);
  {
    TWarStateScope scope;
    EXPECT_FALSE(A->IsAtWarWith(C));
    EXPECT_FALSE(A->IsAtWarWith(C));
    EXPECT_TRUE(scope.Answers.empty());
  }
  EXPECT_EQ(CountLogLines("Wrong relationship value:"), 2);
}

// The answers of the item queries follow the option's attributes as they
// stand, each asked twice: changed in place, in another case, at level 0,
// emptied, and in a table made anew, whose options may take the place of
// the freed ones.
TEST_F(RelationsTest, ItemQueriesFollowTheOptionsAttributesAsTheyStand) {
  rulDiplomacyMode = 2;
  struct Case {
    const char* What;
    const char* Attributes;  // of the option of the item, set in place
    bool NewTable;           // the whole table made anew first
    bool AtWar, MilitaryAlly, CB;
  };
  // The rows build on each other: a null Attributes leaves the option as the row before left it.
  // After the emptied row, war can come back only through the new table, so the order of the rows
  // matters.
  const Case cases[] = {
      {"as made", nullptr, false, true, false, false},
      {"another word", "*Peace*", false, false, false, false},
      {"the word in another case", "*war*", false, true, false, false},
      {"at level 0", "*War* 0", false, false, false, false},
      {"among other words", "*Military* 2|*CB*|*War*", false, true, true, true},
      {"emptied", "", false, false, false, false},
      {"a table made anew", nullptr, true, true, false, false},
      {"changed in the new table", "*CB*", false, false, false, true},
      {"the same words again", "*CB*", false, false, false, true},
  };
  // This one item stays in force through all rows; only the option behind it changes, so every
  // change of an answer comes from the attributes.
  AddInForce(A, B, FactionRelationsOptWar);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    if (c.NewTable) MakeStandardOptions();
    if (c.Attributes) Option(FactionRelationsOptWar)->Attributes = c.Attributes;
    // The first round would show an answer wrongly kept from the row before, the second one
    // wrongly kept from the first round.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(A->IsAtWarWith(B), c.AtWar);
      // A sent the item, so B finds it only because the third argument asks for both directions.
      // The query from A below passes false and still finds it, being the sender.
      EXPECT_EQ(B->HasTreatyAttribWith(A, "*War*", true, 1), c.AtWar);
      EXPECT_EQ(A->IsMilitaryAllyOf(B), c.MilitaryAlly);
      EXPECT_EQ(A->HasCBAgainst(B), c.CB);
      std::vector<TDiploObject*> items;
      EXPECT_EQ(A->GetTreatyAttribWith(items, B, "*War*", false, 1), c.AtWar);
      EXPECT_EQ(items.size(), c.AtWar ? 1u : 0u);
      EXPECT_EQ(A->GetTreatyAttrib(items, "*War*", 1), c.AtWar);
    }
  }
}

TEST_F(RelationsTest, ThemselvesOutlawsAndNatives) {
  for (int32_t mode : {0, 1, 2}) {
    rulDiplomacyMode = mode;
    EXPECT_FALSE(A->IsEnemyOf(A));
    EXPECT_FALSE(A->IsAtWarWith(A));
    EXPECT_TRUE(A->IsAlliedWith(A));
    EXPECT_FALSE(A->IsOtherAlly(A));
    EXPECT_FALSE(A->IsNeutralTo(A));
    // The relation to itself is 100, which a plain comparison with a threshold of 100 would call
    // hostile; a faction is excluded before that.
    EXPECT_FALSE(A->IsHostileAtOrBelow(A, 100));
    EXPECT_TRUE(A->IsAlliedWithUID(A->UID));
    EXPECT_FALSE(A->IsEnemyOfUID(A->UID));
    EXPECT_FALSE(A->IsAtWarWith(nullptr));
  }
  TFaction* rebels = AddFaction("REB");
  TFaction* natives = AddFaction("NAT");
  for (int32_t mode : {0, 1, 2}) {
    rulDiplomacyMode = mode;
    EXPECT_TRUE(A->IsAtWarWith(rebels)) << mode;
    EXPECT_TRUE(rebels->IsEnemyOf(B)) << mode;
  }
  rulDiplomacyMode = 1;
  // C has no war item and no bad relation with A or B; the fixed -100 towards the rebels is enough
  // in mode 1.
  EXPECT_TRUE(C->IsAtWar()) << "any faction of a game with rebels is at war in mode 1";
  rulDiplomacyMode = 2;
  // For other factions a negative relation without a war item is no war in mode 2, so this tests
  // the exception made for natives.
  SetRelation(A, natives, -5);
  EXPECT_TRUE(A->IsAtWarWith(natives)) << "a native faction fights on a negative relation";
  EXPECT_TRUE(natives->IsAtWar());
  // The natives are at war through relations alone, without any war item, and that does not count
  // as a limited war.
  EXPECT_FALSE(natives->IsInLimitedWar());
  SetRelation(A, natives, 5);
  EXPECT_FALSE(A->IsAtWarWith(natives));
  // A UID no faction has is answered with false and one log line, and does not ask the program to
  // end.
  EXPECT_FALSE(A->IsEnemyOfUID(987654));
  EXPECT_EQ(CountLogLines("The faction of UID"), 1);
  EXPECT_EQ(Services.Termination.Requests, 0);
}

TEST_F(RelationsTest, OnlyTheExactOutlawTagsMakeTheLowestRelationAndWar) {
  rulDiplomacyMode = 2;
  TFaction* other = AddFaction("REB");
  // The tag is changed in the definition itself, so the same faction is tested under each tag and
  // any answer tied to the old tag would show.
  TFactionDef* def = FactionDefs->GetFactionByUID(other->DefUID, false);
  ASSERT_NE(def, nullptr);
  struct Case {
    const char* Tag;
    bool Outlaw;
  };
  const Case cases[] = {{"REB", true}, {"NON", true},  {"reb", false}, {"Non", false},
                        {"REBX", false}, {"RE", false}, {"SLV", false}, {"", false}};
  for (const Case& c : cases) {
    def->FactionTag = c.Tag;
    // 40 lies above the alliance threshold of 25, so a faction that is no outlaw must come out
    // allied. For an outlaw the stored 40 is ignored in favour of -100.
    SetRelation(A, other, 40);
    EXPECT_EQ(A->GetRelationship(other, true), c.Outlaw ? -100 : 40) << c.Tag;
    EXPECT_EQ(other->GetRelationship(A, true), c.Outlaw ? -100 : 40) << c.Tag;
    EXPECT_EQ(A->IsAtWarWith(other), c.Outlaw) << c.Tag;
    EXPECT_EQ(other->IsAtWarWith(A), c.Outlaw) << c.Tag;
    EXPECT_EQ(A->IsAlliedWith(other), !c.Outlaw) << c.Tag;
    EXPECT_EQ(A->IsAlliedWithUID(other->UID), !c.Outlaw) << c.Tag;
  }
  // A faction whose definition is missing has no tag: its relation counts.
  TFaction* untagged = AddFaction("no such tag");
  ASSERT_TRUE(untagged->GetFactionTag().empty());
  SetRelation(A, untagged, 30);
  EXPECT_EQ(A->GetRelationship(untagged, true), 30);
  EXPECT_EQ(untagged->GetRelationship(A, true), 30);
  EXPECT_FALSE(untagged->IsAtWarWith(A));
  EXPECT_EQ(B->GetRelationship(untagged, true), 0) << "a relation never set counts as 0";
  // The unaligned faction is no outlaw.
  TFaction* unaligned = AddFaction("CMN");
  // The same kind of negative relation would mean war with natives; an unaligned faction gets no
  // such exception and needs a war item in mode 2.
  SetRelation(A, unaligned, -10);
  EXPECT_EQ(A->GetRelationship(unaligned, true), -10);
  EXPECT_EQ(unaligned->GetRelationship(A, true), -10);
  EXPECT_FALSE(A->IsAtWarWith(unaligned));
  EXPECT_EQ(Services.Termination.Requests, 0);
}

TEST_F(RelationsTest, SimpleLoyaltySidesDecide) {
  rulSimpleLoyalty = true;
  A->Side = 1;
  B->Side = 2;
  C->Side = 1;
  TFaction* rebels = AddFaction("REB");
  rebels->Side = 1;
  for (int32_t mode : {0, 1, 2}) {
    rulDiplomacyMode = mode;
    EXPECT_TRUE(A->IsAtWarWith(B));
    EXPECT_FALSE(A->IsAtWarWith(rebels)) << "sides decide, even for the rebels";
    EXPECT_TRUE(A->IsAlliedWith(C));
    // Same side makes a pair allied and neutral at once, which no row of the relation-based table
    // above does.
    EXPECT_TRUE(A->IsNeutralTo(C));
    EXPECT_TRUE(A->IsMilitaryAllyOf(C));
    EXPECT_TRUE(A->IsHostileAtOrBelow(B, -100)) << "the threshold plays no part";
    EXPECT_EQ(A->GetRelationship(B, true), -100);
    EXPECT_EQ(A->GetRelationship(C, true), 100);
  }
  // The rebels share A's side and are not at war with it, yet their relation still reads -100: the
  // outlaw rule comes before the sides here.
  EXPECT_EQ(A->GetRelationship(rebels, true), -100);
  B->Side = 3;
  C->Side = 4;
  EXPECT_EQ(B->GetRelationship(C, true), -100);
}

TEST_F(RelationsTest, WarStateOfTheFaction) {
  rulDiplomacyMode = 2;
  // These factions hold no morale asset; at full morale only hostile power
  // nearby can threaten the nation.
  Links.FactionMorale = [](const TFaction&) { return 100; };
  EXPECT_FALSE(A->IsAtWar());
  EXPECT_TRUE(A->IsAtPeace());
  EXPECT_TRUE(A->IsAtPeaceWithAll());
  EXPECT_TRUE(A->IsAtPeaceUnthreatened());
  AddInForce(B, A, FactionRelationsOptWar);
  EXPECT_TRUE(A->IsAtWar());
  EXPECT_TRUE(B->IsAtWar());
  EXPECT_FALSE(C->IsAtWar());
  EXPECT_TRUE(A->IsInLimitedWar());
  EXPECT_FALSE(A->IsInTotalWar());
  EXPECT_FALSE(A->IsAtPeaceWithAll());
  EXPECT_FALSE(A->GetNationalThreats());
  EXPECT_FALSE(A->IsNationThreatened()) << "no hostile power nearby";
  EXPECT_TRUE(A->IsAtWarUnthreatened());

  std::vector<TFaction*> opponents;
  // With the second flag false, only wars the faction itself sent count. The single item from B to
  // A thus gives A none and B one.
  EXPECT_EQ(A->GetWarOpponents(opponents, true, true, 1), 1);
  EXPECT_EQ(opponents[0], B);
  EXPECT_EQ(A->CountWarOpponents(true, false, 1), 0) << "A did not declare";
  EXPECT_EQ(B->CountWarOpponents(true, false, 1), 1);

  // Morale still reads 100 here, so the threat comes from the setting alone. It is put back to 0
  // before morale drops to 50, so that each cause is tested by itself.
  rulSocialMode = -3;
  EXPECT_TRUE(A->IsNationThreatened());
  rulSocialMode = 0;
  Links.FactionMorale = [](const TFaction&) { return 50; };
  EXPECT_TRUE(A->IsNationThreatened());

  rulDiplomacyMode = 0;
  EXPECT_TRUE(C->IsAtWar());
  EXPECT_TRUE(C->IsInLimitedWar());
  EXPECT_TRUE(C->IsInTotalWar());
}

TEST_F(RelationsTest, DeclaringWarSettlingPeaceAndCasusBelli) {
  rulDiplomacyMode = 2;
  EXPECT_TRUE(A->DeclareWarTo(B));
  ASSERT_EQ(Applied.size(), 1u);
  EXPECT_EQ(Applied[0], "Declaration of War:" + std::to_string(A->UID) + ">" + std::to_string(B->UID));
  EXPECT_EQ(B->DiploObjects2->Count(), 0) << "the declaration is never kept as an item";
  EXPECT_FALSE(A->SettleWhitePeace(B)) << "no war item yet";

  // The declaration was only recorded in Applied and left no war item, so the test adds one
  // itself. Peace can then be settled, even by B, who did not send it.
  AddInForce(A, B, FactionRelationsOptWar);
  EXPECT_FALSE(A->DeclareWarTo(B)) << "already at war";
  EXPECT_EQ(Applied.size(), 1u);
  EXPECT_TRUE(B->SettleWhitePeace(A));
  EXPECT_EQ(Applied.back(), "Peace in Effect:" + std::to_string(B->UID) + ">" + std::to_string(A->UID));

  EXPECT_TRUE(A->GiveCBAgainst(C, "*AutoCB*"));
  EXPECT_FALSE(A->GiveCBAgainst(C, "*AutoCB*")) << "one casus belli only";
  EXPECT_TRUE(A->HasCBAgainst(C));
  EXPECT_TRUE(C->HasCBAgainst(A)) << "a casus belli item lies between the two";
  std::vector<TDiploObject*> items;
  ASSERT_TRUE(A->GetTreatyAttribWith(items, C, "*CB*", false, 1));
  EXPECT_EQ(items[0]->EndTurn, Turn + 6);
  EXPECT_EQ(items[0]->State, DiploInEffect);
  EXPECT_EQ(CountLogLinesWith({"TFaction.GiveCBAgainst", "Adding", "Casus Belli"}), 1);

  // The item given above still exists, but in mode 1 it is not counted as a casus belli.
  rulDiplomacyMode = 1;
  EXPECT_FALSE(A->HasCBAgainst(C));
  EXPECT_TRUE(A->GiveCBAgainst(C, "*AutoCB*")) << "below mode 2 every call creates an item";

  // The new table holds neither a declaration of war nor a casus belli option, so both calls must
  // fail with a log line instead of creating an item.
  MakeOptions({{"Gift", "*Gift*"}});
  rulDiplomacyMode = 2;
  EXPECT_FALSE(C->DeclareWarTo(B));
  EXPECT_FALSE(B->GiveCBAgainst(C, "*AutoCBPen*"));
  EXPECT_EQ(CountLogLines("Unable to find Declaration of War in DB."), 1);
  EXPECT_EQ(CountLogLines("Unable to find the Auto CB item in DB."), 1);
}

TEST_F(RelationsTest, DuplicateWarsLeaveOneAndQueriesByLevel) {
  rulDiplomacyMode = 2;
  AddInForce(A, B, FactionRelationsOptWar);
  TDiploObject* last = AddInForce(B, A, FactionRelationsOptWar);
  // The two items, one sent from each side, make a duplicate war. GetWarObject reports it and
  // returns the later one, after which the query over both directions finds a single war.
  EXPECT_EQ(A->GetWarObject(B), last);
  EXPECT_EQ(CountLogLines("At least two wars exist between these factions:"), 1);
  std::vector<TDiploObject*> wars;
  EXPECT_TRUE(A->GetTreatyAttribWith(wars, B, "*War*", true, 1));
  EXPECT_EQ(wars.size(), 1u);

  AddInForce(A, C, FactionRelationsOptAlliance);
  AddInForce(C, A, FactionRelationsOptCB);
  EXPECT_EQ(A->CountNonWarItemsWith(C), 2);
  EXPECT_EQ(A->CountNonWarItemsWith(B), 0);
  // The standard alliance option carries this word at level 2: a query passes up to the level held
  // and fails at 3.
  EXPECT_TRUE(A->HasTreatyAttribWith(C, "*Military*", false, 2));
  EXPECT_FALSE(A->HasTreatyAttribWith(C, "*Military*", false, 3));
  EXPECT_FALSE(C->HasTreatyAttribWith(A, "*Military*", false, 1)) << "one way: only what C sent";
  EXPECT_TRUE(A->HasTreatyAttribWith(C, "*Military*|*CB*", true, 1));
  EXPECT_FALSE(A->HasTreatyAttribWith(C, "*Military*|*CB*", true, 2)) << "a list keeps nothing above level 1";
  // The list held one war before the call and has two entries after it: the war with B and the
  // casus belli C sent. It is refilled, not added to.
  EXPECT_TRUE(A->GetTreatyAttrib(wars, "*CB*|*War*", 1));
  EXPECT_EQ(wars.size(), 2u);
}

TEST_F(RelationsTest, PartnersSupportersAndTheStrongestEnemy) {
  rulDiplomacyMode = 2;
  TFaction* D = AddFaction("CMN");
  // The figures are picked to tell the kinds apart. Kind -1 gives 30+50+5 = 85 for B, 10+70+5 = 85
  // for C and 84 for D. Kind 0 goes by the third entry (50, 70, 80), kind 1 by the second (30, 10,
  // 0) and kind 2 by the fourth (5, 5, 4).
  B->PowerTotals = {0, 30, 50, 5, 0};
  C->PowerTotals = {0, 10, 70, 5, 0};
  D->PowerTotals = {0, 0, 80, 4, 0};
  AddInForce(A, B, FactionRelationsOptAlliance);
  AddInForce(C, A, FactionRelationsOptAlliance);
  AddInForce(D, A, OptSupport);
  AddInForce(A, C, OptSupport);
  std::vector<TFaction*> list;
  A->GetMilitaryPartners(list);
  EXPECT_EQ(list, (std::vector<TFaction*>{B, C}));
  // Both partners give 80, 30+50 for B and 10+70 for C; the 5 each holds in the fourth entry is
  // left out.
  EXPECT_EQ(A->GetMilitaryPartnersPower(), 160);
  A->GetDipSupporters(list);
  EXPECT_EQ(list, std::vector<TFaction*>{D}) << "only those supporting A";
  EXPECT_EQ(A->GetDipSupportersPower(), 80);

  GameDiploObjects().Clear();
  EXPECT_EQ(A->FindStrongestEnemy(-1), nullptr);
  AddInForce(B, A, FactionRelationsOptWar);
  AddInForce(A, C, FactionRelationsOptWar);
  AddInForce(D, A, FactionRelationsOptWar);
  EXPECT_EQ(A->FindStrongestEnemy(-1), B) << "85 for B and C alike: the earlier wins";
  EXPECT_EQ(A->FindStrongestEnemy(0), D);
  EXPECT_EQ(A->FindStrongestEnemy(1), B);
  EXPECT_EQ(A->FindStrongestEnemy(2), B) << "5 for B and C alike";
  // With every power at 0 the first enemy found stays, since a later one must be strictly stronger
  // to replace it. The bad kind is logged once for each of the three enemies.
  EXPECT_EQ(A->FindStrongestEnemy(7), B) << "an unknown kind counts every power as 0";
  EXPECT_EQ(CountLogLines("Erroneous entry parameter."), 3);
}

}  // namespace
}  // namespace tolk
