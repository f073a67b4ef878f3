// Tests of the rights treaties grant between factions: the predicates over the diplomacy modes, the items in each direction, and the cached lists with their rebuilds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sym_matrix.h"
#include "definitions/factions.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy_fixture.h"
#include "factions/factions.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::DiplomacyTest;

// The numbers must follow the order of the specs in RightsTest. Rights come in pairs: with a Give
// option the sender grants the right, with a Get option the sender receives it.
constexpr int32_t RightsOptWar = 0, RightsOptGiveIntel = 1, RightsOptGetIntel = 2, RightsOptGivePassage = 3, RightsOptGetPassage = 4,
                  RightsOptGiveSupply = 5, RightsOptGetSupply = 6, RightsOptGiveInvest = 7, RightsOptGetInvest = 8;

// Sets up two ordinary factions, A and B, plus Unstable from a definition of kind 2 and Native
// from one of kind 3. The mode is left to each test, since the rules for the same right differ
// between modes.
class RightsTest : public DiplomacyTest {
 protected:
  RightsTest() {
    MakeOptions({{"War", "*War*", false, true, 999},
                 {"Intel given", "*GiveIntelRight*", false, false, 10},
                 {"Intel asked", "*GetIntelRight*", false, false, 10},
                 {"Passage given", "*GivePassageRight*", false, false, 10},
                 {"Passage asked", "*GetPassageRight*", false, false, 10},
                 {"Supply given", "*GiveSupplyRight*", false, false, 10},
                 {"Supply asked", "*GetSupplyRight*", false, false, 10},
                 {"Investment given", "*GiveInvestmentRight*", false, false, 10},
                 {"Investment asked", "*GetInvestmentRight*", false, false, 10}});
    A = AddFaction("ARD");
    B = AddFaction("VOL");
    Unstable = AddFaction("CMN");
    Native = AddFaction("NAT");
  }
  // The matrix call takes the value first and then the two UIDs. Both factions must have come from
  // AddFaction, which enters them in the matrix.
  static void SetRelation(const TFaction* x, const TFaction* y, int32_t value) {
    GameRelations().SetValueByUID(value, x->UID, y->UID);
  }
  TFaction* A = nullptr;
  TFaction* B = nullptr;
  TFaction* Unstable = nullptr;
  TFaction* Native = nullptr;
};

// Mode 1: the relation alone decides, 25 granting everything and 24 nothing
// but investment in unstable and native factions; mode 0 grants nothing.
TEST_F(RightsTest, RelationDecidesInModeOneAndNothingInModeZero) {
  struct Case {
    int32_t Mode;
    int32_t Relation;
    bool Granted;
  };
  // 24 and 25 stand on either side of the limit. The last row repeats a relation of 100 in mode 0
  // to show that the mode, not the relation, refuses it.
  const Case cases[] = {{1, 25, true}, {1, 24, false}, {1, 100, true}, {1, -30, false}, {0, 100, false}};
  for (const Case& c : cases) {
    rulDiplomacyMode = c.Mode;
    for (TFaction* other : {B, Unstable, Native}) {
      SCOPED_TRACE("mode " + std::to_string(c.Mode) + ", relation " + std::to_string(c.Relation) + ", with " +
                   other->GetFactionTag());
      SetRelation(A, other, c.Relation);
      EXPECT_EQ(A->GivesIntelTo(other), c.Granted);
      EXPECT_EQ(A->GrantsPassageTo(other), c.Granted);
      EXPECT_EQ(A->GrantsSupplyTo(other), c.Granted);
      // Investment in Unstable and Native is open in every row, including mode 0 and a relation of
      // -30, where the other three rights are refused.
      const bool unstableOrNative = other != B;
      EXPECT_EQ(A->HasInvestmentRightIn(other), c.Granted || unstableOrNative);
      // In these two modes no relation brings a casus belli, not even -30.
      EXPECT_FALSE(A->HasCBAgainst(other));
    }
  }
  // Towards itself a faction has these rights in all three modes, without needing an item or a
  // relation.
  for (int32_t mode : {0, 1, 2}) {
    rulDiplomacyMode = mode;
    EXPECT_TRUE(A->GivesIntelTo(A));
    EXPECT_TRUE(A->GrantsPassageTo(A));
    EXPECT_TRUE(A->GrantsSupplyTo(A));
    EXPECT_TRUE(A->HasInvestmentRightIn(A));
  }
}

// Mode 2: only items grant, each serving the one side it names.
TEST_F(RightsTest, ItemsGrantOneWayInModeTwo) {
  rulDiplomacyMode = 2;
  // A relation of 100 would grant everything in mode 1, so the refusals below show that mode 2
  // does not go by it between ordinary factions.
  SetRelation(A, B, 100);
  EXPECT_FALSE(A->GrantsSupplyTo(B)) << "a friendly relation alone grants nothing";
  EXPECT_FALSE(A->GrantsPassageTo(B));
  EXPECT_FALSE(A->GivesIntelTo(B));
  EXPECT_FALSE(A->HasInvestmentRightIn(B));

  // The first three flags describe what A grants to B. The last is asked from the other side, as
  // B's right to invest in A, so that all four describe the same flow from A to B.
  struct Case {
    const char* What;
    int32_t Option;
    bool SentByA;  // else sent by B
    bool AIntelToB, APassageToB, ASupplyToB, BInvestsInA;
  };
  // The rows come in pairs with the same result: A giving supply and B asking for it both end with
  // A supplying B. The other columns stay false, so an item must not bring a second right along.
  const Case cases[] = {
      {"A gives supply", RightsOptGiveSupply, true, false, false, true, false},
      {"B asks supply", RightsOptGetSupply, false, false, false, true, false},
      {"A gives passage", RightsOptGivePassage, true, false, true, false, false},
      {"B asks passage", RightsOptGetPassage, false, false, true, false, false},
      {"A gives intelligence", RightsOptGiveIntel, true, true, false, false, false},
      {"B asks intelligence", RightsOptGetIntel, false, true, false, false, false},
      {"A gives investment", RightsOptGiveInvest, true, false, false, false, true},
      {"B asks investment", RightsOptGetInvest, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Without clearing, the grants of earlier rows would add up and the columns expected to be
    // false would fail.
    GameDiploObjects().Clear();
    if (c.SentByA) {
      AddInForce(A, B, c.Option);
    } else {
      AddInForce(B, A, c.Option);
    }
    EXPECT_EQ(A->GivesIntelTo(B), c.AIntelToB);
    EXPECT_EQ(A->GrantsPassageTo(B), c.APassageToB);
    EXPECT_EQ(A->GrantsSupplyTo(B), c.ASupplyToB);
    EXPECT_EQ(B->HasInvestmentRightIn(A), c.BInvestsInA);
    // Nothing flows the other way.
    EXPECT_FALSE(B->GivesIntelTo(A));
    EXPECT_FALSE(B->GrantsPassageTo(A));
    EXPECT_FALSE(B->GrantsSupplyTo(A));
    EXPECT_FALSE(A->HasInvestmentRightIn(B));
  }
}

// These are the exceptions in mode 2 that need no treaty item; the test adds none.
TEST_F(RightsTest, NativesAreOpenToPassageAndInvestmentAndSupplyTheirFriends) {
  rulDiplomacyMode = 2;
  EXPECT_TRUE(A->GrantsPassageTo(Native)) << "every faction lets natives pass";
  // Passage is open in one direction only: natives may enter A's land, but A gets no such right in
  // theirs.
  EXPECT_FALSE(Native->GrantsPassageTo(A));
  EXPECT_TRUE(A->HasInvestmentRightIn(Native));
  EXPECT_TRUE(A->HasInvestmentRightIn(Unstable));
  SetRelation(Native, A, 24);
  EXPECT_FALSE(Native->GrantsSupplyTo(A));
  // The limit is the same 25 as in mode 1, but in mode 2 it helps only when the native faction is
  // the supplier. At the same relation A still does not supply Native.
  SetRelation(Native, A, 25);
  EXPECT_TRUE(Native->GrantsSupplyTo(A)) << "a native faction supplies a friend";
  EXPECT_FALSE(A->GrantsSupplyTo(Native));
}

// The cached predicates answer from the lists, which change only when rebuilt.
TEST_F(RightsTest, CachedListsFollowTheirRebuilds) {
  // B is due supply and passage from A, and A is due intelligence from B, so each faction has
  // something to find when its lists are rebuilt.
  rulDiplomacyMode = 2;
  AddInForce(A, B, RightsOptGiveSupply);
  AddInForce(A, B, RightsOptGivePassage);
  AddInForce(B, A, RightsOptGiveIntel);
  EXPECT_FALSE(B->HasSupplyRightIn(A)) << "nothing is seen before the lists are built";
  // A faction's right in itself does not depend on the lists and holds before the first rebuild.
  EXPECT_TRUE(B->HasSupplyRightIn(B));
  // A rebuild serves only the faction it is called on, so both are called here.
  B->UpdateRightsLists();
  A->UpdateRightsLists();
  EXPECT_TRUE(B->HasSupplyRightIn(A));
  EXPECT_FALSE(A->HasSupplyRightIn(B));
  EXPECT_TRUE(B->HasPassageRightIn(A));
  EXPECT_FALSE(A->HasPassageRightIn(B));
  EXPECT_TRUE(A->GetsIntelFrom(B));
  EXPECT_FALSE(B->GetsIntelFrom(A));
  ASSERT_EQ(B->PassageGranters().size(), 1u);
  EXPECT_EQ(B->PassageGranters()[0], A);
  ASSERT_EQ(A->IntelGivers().size(), 1u);
  EXPECT_EQ(A->IntelGivers()[0], B);
  // Rebuilding B also records whom B itself informs, held as UIDs, whereas the givers and granters
  // are held as faction pointers.
  EXPECT_EQ(B->IntelReceiverUIDs, std::vector<int32_t>{A->UID});

  GameDiploObjects().Clear();
  EXPECT_TRUE(B->HasSupplyRightIn(A)) << "a treaty's end is seen from the next rebuild on";
  // Only B is rebuilt and only B is asked. The lists follow the items both ways, dropping rights
  // as well as adding them.
  B->UpdateRightsLists();
  EXPECT_FALSE(B->HasSupplyRightIn(A));
  EXPECT_FALSE(B->HasPassageRightIn(A));
}

// A native faction, and a minor one at peace, keep whatever their lists held.
TEST_F(RightsTest, NativesAndMinorsAtPeaceKeepTheirLists) {
  rulDiplomacyMode = 2;
  // This item would give Native supply from A if its lists were rebuilt. They stay as they were,
  // empty, so the call has no visible effect.
  AddInForce(A, Native, RightsOptGiveSupply);
  Native->UpdateRightsLists();
  EXPECT_FALSE(Native->HasSupplyRightIn(A));

  // IsMajor belongs to the definition and so applies to every faction made from it. The fixture
  // resets the definitions after the test.
  FactionDefs->Get(B->DefUID)->IsMajor = false;
  AddInForce(A, B, RightsOptGiveSupply);
  B->UpdateRightsLists();
  EXPECT_FALSE(B->HasSupplyRightIn(A)) << "a minor at peace is skipped";
  // The war is with Unstable, not with the supplier A, and that is enough for the rebuild to run.
  // The supply item has been in force since before the skipped rebuild and is only picked up now.
  AddInForce(B, Unstable, RightsOptWar);
  B->UpdateRightsLists();
  EXPECT_TRUE(B->HasSupplyRightIn(A)) << "at war the minor's lists are rebuilt";
}

}  // namespace
}  // namespace tolk
