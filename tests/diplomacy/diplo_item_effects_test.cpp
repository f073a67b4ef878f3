// Tests of what an item does in force: added items, a peace and its terms against the war score, refused peaces, evacuation and a declaration of war's backlash.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "definitions/structures.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/map_constants.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "peace_world.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::PeaceWorldTest;

// Only whole titles count, so a longer key that merely begins with the wanted one is not included.
int32_t CountTitle(const std::vector<std::string>& titles, const std::string& key) {
  return static_cast<int32_t>(std::count(titles.begin(), titles.end(), key));
}

// Each test sets up wars and other items on the game's list, applies the effects of an item that
// stands outside it, and reads the result from the list, the relations, the victory points, the
// events and the log. Most peaces need a war put in force first, or they are refused.
class DiploItemEffectsTest : public PeaceWorldTest {
 protected:
  DiploItemEffectsTest() {
    // B holds region 3 legitimately; its worth is 15.
    SetLegitOwner(3, B);
    // The figure behind the thresholds below: a war score of 15 just pays for region 3, and one of
    // 14 does not.
    SetImportance(3, 15);
    // Starting from 0 lets a test read the war score left after the terms directly as A's relation
    // to B.
    A->AlterRelationship(B, 0, false);
  }

  // An item of the option between the two, not in any list, with its war score and terms.
  static std::unique_ptr<TDiploObject> Item(TFaction* sender, TFaction* receiver, int32_t option, int32_t warScore,
                                            const std::string& terms) {
    // The item names the game's list as its list but is never added to it, so the caller owns it
    // and Find does not see it. War score and terms are set on the item after the record has been
    // assigned.
    auto item = std::make_unique<TDiploObject>(&GameDiploObjects());
    item->AssignFromRecord(Record(sender, receiver, option, DiploInEffect));
    item->WarScore = warScore;
    item->Terms = terms;
    item->RefreshName();
    return item;
  }
  // A peace proposal from sender to receiver, accepted: its effects applied on the game's list.
  void Accept(TFaction* sender, TFaction* receiver, int32_t warScore, const std::string& terms) {
    // Kept in the fixture so that a test can look at the proposal after its effects have run. The
    // next call replaces it and destroys the one before.
    Proposal = Item(sender, receiver, OptProposal, warScore, terms);
    Proposal->ApplyGameEffects(GameDiploObjects());
  }
  std::unique_ptr<TDiploObject> Proposal;
};

// ---- Added items ----

TEST_F(DiploItemEffectsTest, OnlyTheFirstPeaceOptionIsCreatedAndItTakesTheTermsAndWarScore) {
  // Without this war the proposal would be refused before any item is added.
  AddInForce(A, B, OptWar);
  // Reparations of 0 for 0 turns cost nothing, so the full war score of 7 is left to become the
  // relation.
  const std::string terms = "*AskReparations*0&0*AskReparations*";
  Accept(A, B, 7, terms);
  const TDiploObject* treaty = Find(A, B, OptTreaty);
  ASSERT_NE(treaty, nullptr);
  EXPECT_EQ(Find(A, B, OptArmistice), nullptr) << "a later option with the attribute is skipped";
  EXPECT_EQ(treaty->State, DiploInEffect);
  EXPECT_EQ(treaty->StartTurn, 10);
  EXPECT_EQ(treaty->EndTurn, 14);
  EXPECT_EQ(treaty->WarScore, 7);
  EXPECT_EQ(treaty->Terms, terms);
  // The terms and the war score are moved to the treaty, not copied, so they cannot be carried out
  // a second time from the proposal.
  EXPECT_TRUE(Proposal->Terms.empty());
  EXPECT_EQ(Proposal->WarScore, 0);
  EXPECT_EQ(Find(A, B, OptWar), nullptr) << "the treaty removes the war";
  EXPECT_EQ(A->GetRelationship(B, true), 7) << "the war score left";
  EXPECT_EQ(CountLogLines("Adding"), 1);
  EXPECT_EQ(CountLogLines("Peace proposal, with War found between"), 1);
}

TEST_F(DiploItemEffectsTest, AReciprocalOptionInForceEitherWayIsSkipped) {
  AddInForce(A, B, OptWar);
  // The treaty already in force runs from B to A, the opposite way to the proposal. Being
  // reciprocal, it still blocks a second one from A to B.
  AddInForce(B, A, OptTreaty);
  Accept(A, B, 0, "");
  EXPECT_EQ(Find(A, B, OptTreaty), nullptr);
  EXPECT_NE(Find(A, B, OptArmistice), nullptr) << "the next option, not reciprocal, is not in force from A to B";
}

TEST_F(DiploItemEffectsTest, EffectsRunOnlyOnTheGamesList) {
  // With a war in force, a missing war cannot be the reason that nothing happens; only the foreign
  // list can.
  AddInForce(A, B, OptWar);
  Option(OptProposal)->PrestigeChgSuccess = 5;
  TDiploObjectList other(nullptr, false);
  auto item = Item(A, B, OptProposal, 0, "");
  item->ApplyGameEffects(other);
  EXPECT_EQ(CountLogLines("Apply Game Effects should only be used by the GameSim List"), 1);
  EXPECT_EQ(VictoryPoints[A->UID], 0);
  EXPECT_EQ(Find(A, B, OptTreaty), nullptr);
}

TEST_F(DiploItemEffectsTest, VictoryPointsAndFirstRelationChange) {
  Option(OptGift)->PrestigeChgSuccess = 3;
  // The relation change is given in hundredths: 1200 raises the relation from 0 to 12.
  Option(OptGift)->RelChangeInitial = 1200;
  VictoryPoints[A->UID] = 10;
  auto gift = Item(A, B, OptGift, 0, "");
  gift->ApplyGameEffects(GameDiploObjects());
  // Both sides gain the 3 points: the sender goes from 10 to 13 and the receiver from 0 to 3.
  EXPECT_EQ(VictoryPoints[A->UID], 13);
  EXPECT_EQ(VictoryPoints[B->UID], 3);
  EXPECT_EQ(A->GetRelationship(B, true), 12);
}

// ---- Ceded regions against the war score ----

struct CededRegionCase {
  const char* Name;
  bool WinnerAsks;  // else the trailer offers
  // Seen from the side that sends the proposal: positive when the winner asks, negative when the
  // trailer offers.
  int32_t WarScore;
  bool Passes;
  // A's relation to B afterwards, starting from 0. It equals the size of the war score that is
  // left, whichever sign that has.
  int32_t RelationGain;
};

// A region of 15 moves the war score towards 0 by 15. The winner's 16 becomes 1, and the trailer's
// -20 becomes -5, which counts as a gain of 5. A region that cannot be paid for is dropped alone:
// the peace is still made, and a score of 14 passes whole into the relation.
TEST_F(DiploItemEffectsTest, CededRegionIsPaidForOutOfTheWarScore) {
  const CededRegionCase cases[] = {
      {"the winner asks a region of 15 with WS 10: dropped", true, 10, false, 10},
      {"the winner asks with WS 14: dropped", true, 14, false, 14},
      {"the winner asks with WS 15: it passes and spends it all", true, 15, true, 0},
      {"the winner asks with WS 16", true, 16, true, 1},
      {"the trailer offers it at WS -20: WS -5", false, -20, true, 5},
      {"the trailer offers it at WS -15: WS 0", false, -15, true, 0},
  };
  for (const CededRegionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Items, events, the region's owner and the relation are all put back, since a case that
    // passes changes each of them and would distort the next.
    GameDiploObjects().Clear();
    for (TFaction* faction : {A, B, C, D}) faction->Events->Clear();
    SetLegitOwner(3, B);
    A->AlterRelationship(B, 0, false);
    AddInForce(A, B, OptWar);
    // A receives the region in both forms. When the trailer offers, B is the sender, and so the
    // score is negative.
    if (c.WinnerAsks)
      Accept(A, B, c.WarScore, "*AskClaim*3*AskClaim*");
    else
      Accept(B, A, c.WarScore, "*GiveClaim*3*GiveClaim*");
    EXPECT_EQ(Common(3).LegitOwner, c.Passes ? A : B);
    // C takes no part in the peace, so the event in its list shows that the news goes beyond the
    // two parties.
    EXPECT_EQ(CountTitle(Titles(*C), "strDiploRegionChangesOwner"), c.Passes ? 1 : 0) << "every faction is told";
    EXPECT_EQ(A->GetRelationship(B, true), c.RelationGain);
  }
}

TEST_F(DiploItemEffectsTest, RegionNotHeldByTheCederIsLoggedAndSkipped) {
  AddInForce(A, B, OptWar);
  SetLegitOwner(4, C);
  SetImportance(4, 10);
  // Region 4 comes first, so the test also shows that a region its ceder does not hold leaves the
  // later ones in the list unaffected.
  Accept(A, B, 40, "*AskClaim*4&3*AskClaim*");
  EXPECT_EQ(CountLogLines("Legit owner is not the subjected - Head of Alliance case?"), 1);
  EXPECT_EQ(Common(4).LegitOwner, C);
  EXPECT_EQ(Common(3).LegitOwner, A);
  EXPECT_EQ(A->GetRelationship(B, true), 15) << "both were paid for: 40 - 10 - 15";
}

// ---- Reparations ----

TEST_F(DiploItemEffectsTest, ReparationsAreKeptWhileTheWarScorePaysForThem) {
  // 100 a turn for 12 turns costs 46.
  const std::string terms = "*AskReparations*100&12*AskReparations*";
  // The price does not rise in step with the number of turns: 12 turns of 100 cost 46, while the 5
  // turns in the next test are worth 25.
  AddInForce(A, B, OptWar);
  Accept(A, B, 46, terms);
  const TDiploObject* treaty = Find(A, B, OptTreaty);
  ASSERT_NE(treaty, nullptr);
  EXPECT_EQ(treaty->Terms, terms);
  EXPECT_EQ(A->GetRelationship(B, true), 0);
  ASSERT_EQ(CountTitle(Titles(*A), "strDiploReceiveReparations"), 1);
  ASSERT_EQ(CountTitle(Titles(*B), "strDiploGiveReparations"), 1);
  const TGameEvent* told = nullptr;
  for (int32_t i = 0; i < A->Events->Count(); ++i)
    if (A->Events->GetEvent(i)->Title == "strDiploReceiveReparations") told = A->Events->GetEvent(i);
  ASSERT_NE(told, nullptr);
  // The event gives the turns first and the amount second, the reverse of the order in the terms,
  // where 100&12 means 100 for 12 turns.
  EXPECT_EQ(told->Param2, "12");
  EXPECT_EQ(told->Param3, "100");
  EXPECT_EQ(told->Param4, B->GetFactionName());

  // The second half repeats the peace with one point too few. Items, events and relation are reset
  // so that only the new treaty is measured.
  GameDiploObjects().Clear();
  A->Events->Clear();
  A->AlterRelationship(B, 0, false);
  AddInForce(A, B, OptWar);
  Accept(A, B, 45, terms);
  treaty = Find(A, B, OptTreaty);
  ASSERT_NE(treaty, nullptr);
  // The term stays in the treaty but with its numbers set to 0. The unpaid demand leaves the war
  // score of 45 untouched.
  EXPECT_EQ(treaty->Terms, "*AskReparations*0&0*AskReparations*") << "a dropped term is not paid later";
  EXPECT_EQ(CountTitle(Titles(*A), "strDiploReceiveReparations"), 0);
  EXPECT_EQ(A->GetRelationship(B, true), 45);
}

TEST_F(DiploItemEffectsTest, TrailerGivingReparationsEarnsWarScore) {
  AddInForce(A, B, OptWar);
  // B trails by 50 and gives 100 for 5 turns, worth 25.
  Accept(B, A, -50, "*GiveReparations*100&5*GiveReparations*");
  // The gift moves B's score from -50 to -25, and the size of what remains becomes the relation.
  EXPECT_EQ(A->GetRelationship(B, true), 25);
  EXPECT_EQ(CountTitle(Titles(*B), "strDiploGiveReparations"), 1);
  EXPECT_EQ(CountTitle(Titles(*A), "strDiploReceiveReparations"), 1);
}

// ---- Refused peaces ----

TEST_F(DiploItemEffectsTest, PeaceWithoutAWarIsRefusedBeforeAnythingApplies) {
  // Prestige and relation change are set only so that they would show: had any effect run before
  // the refusal, the values checked below would not be 0.
  Option(OptProposal)->PrestigeChgSuccess = 5;
  Option(OptProposal)->RelChangeInitial = 300;
  Accept(A, B, 10, "*AskClaim*3*AskClaim*");
  EXPECT_EQ(CountLogLines("Peace proposal, without a War found between"), 1);
  EXPECT_EQ(VictoryPoints[A->UID], 0);
  EXPECT_EQ(A->GetRelationship(B, true), 0);
  EXPECT_EQ(Find(A, B, OptTreaty), nullptr) << "no peace item is left behind";
  EXPECT_EQ(Common(3).LegitOwner, B);
  // A refused proposal keeps its terms, unlike an accepted one, which hands them to the treaty.
  EXPECT_EQ(Proposal->Terms, "*AskClaim*3*AskClaim*");

  // The peace item itself, applied without a war, does not evacuate either.
  Option(OptTreaty)->PrestigeChgSuccess = 5;
  // A's control in B's region is what an evacuation would take away, so 30 still standing there
  // proves that none ran.
  A->Regions->Fetch(3, true)->Control = 30;
  auto treaty = Item(A, B, OptTreaty, 0, "");
  treaty->ApplyGameEffects(GameDiploObjects());
  EXPECT_EQ(CountLogLines("Peace proposal, without a War found between"), 2);
  EXPECT_EQ(VictoryPoints[A->UID], 0);
  EXPECT_EQ(A->Regions->Fetch(3, false)->Control, 30);
}

// One term with a war score, and the log line expected when the sign of the score does not fit the
// term.
struct WrongSideCase {
  const char* Terms;
  int32_t WarScore;
  const char* Log;  // nullptr: the peace is made
};

// Asking needs a score above 0 and giving needs one below 0, so at 0 both are refused. The terms
// carry zero or trivial numbers, so that the sign decides and not the price.
TEST_F(DiploItemEffectsTest, TermsOnTheWrongSideOfTheWarScoreRefuseThePeace) {
  const WrongSideCase cases[] = {
      {"*AskReparations*0&1*AskReparations*", -10, "Peace proposal, erroneous logic in Peace Treaty - Reparations / Ask"},
      {"*AskReparations*0&1*AskReparations*", 0, "Peace proposal, erroneous logic in Peace Treaty - Reparations / Ask"},
      {"*AskReparations*0&1*AskReparations*", 1, nullptr},
      {"*GiveReparations*0&1*GiveReparations*", 0, "Peace proposal, erroneous logic in Peace Treaty - Reparations / Give"},
      {"*GiveReparations*0&1*GiveReparations*", -1, nullptr},
      {"*AskToDemobilize*0&0*AskToDemobilize*", -1, "Peace proposal, erroneous logic in Peace Treaty - Demobilize / Ask"},
      {"*AskToDemobilize*0&0*AskToDemobilize*", 1, nullptr},
      {"*SelfDemobilize*0&0*SelfDemobilize*", 0, "Peace proposal, erroneous logic in Peace Treaty - Demobilize / Self"},
      {"*SelfDemobilize*0&0*SelfDemobilize*", -1, nullptr},
  };
  Option(OptProposal)->PrestigeChgSuccess = 5;
  for (const WrongSideCase& c : cases) {
    SCOPED_TRACE(std::string(c.Terms) + " at " + std::to_string(c.WarScore));
    GameDiploObjects().Clear();
    // A peace that is made earns A 5 points, which would otherwise be carried into the next case.
    VictoryPoints.clear();
    // The log runs on through the loop and some cases share a message, so each compares with the
    // count taken before it. The second case, for example, finds 1 line and expects 2.
    const int32_t logged = c.Log ? CountLogLines(c.Log) : 0;
    AddInForce(A, B, OptWar);
    Accept(A, B, c.WarScore, c.Terms);
    if (c.Log) {
      EXPECT_EQ(CountLogLines(c.Log), logged + 1);
      EXPECT_EQ(VictoryPoints[A->UID], 0);
      EXPECT_EQ(Find(A, B, OptTreaty), nullptr);
      EXPECT_NE(Find(A, B, OptWar), nullptr) << "the war goes on";
    } else {
      EXPECT_EQ(VictoryPoints[A->UID], 5);
      EXPECT_NE(Find(A, B, OptTreaty), nullptr);
      EXPECT_EQ(Find(A, B, OptWar), nullptr);
    }
  }
}

// ---- Ceded colonies ----

TEST_F(DiploItemEffectsTest, ColonyIsPaidForByTheWorthOfItsRegions) {
  Areas = std::make_unique<TAreas>();
  auto area = std::make_unique<TArea>();
  area->UID = 0;
  area->Name = "Amber Coast";
  area->Add(6);
  area->Add(7);
  Areas->Add(std::move(area));
  SetImportance(6, 2);
  SetImportance(7, 3);  // worth 2 x (2 + 3) = 10
  TFaction* dominant = B;
  std::vector<std::string> transfers;
  PeaceLinks.ColonialAreaExists = [](int32_t uid) { return uid == 0; };
  // Captures the local variable by reference, so each case below can change who dominates the area
  // without setting the link again.
  PeaceLinks.ColonialAreaDominant = [&dominant](int32_t) { return dominant; };
  PeaceLinks.ColonialAreaCapital = [](int32_t) { return 6; };
  PeaceLinks.TransferColonialStanding = [&transfers](int32_t uid, TFaction& gainer, TFaction& ceder) {
    // Records a transfer as area, gainer and ceder: "0:ARD<VOL" means that area 0 went from VOL to
    // ARD.
    transfers.push_back(std::to_string(uid) + ":" + gainer.GetFactionTag() + "<" + ceder.GetFactionTag());
  };
  const struct {
    const char* Name;
    TFaction* Dominant;
    int32_t WarScore;
    bool Passes;
    int32_t RelationGain;
  } cases[] = {
      {"the war score pays exactly", B, 10, true, 0},
      {"one short: dropped", B, 9, false, 9},
      {"another faction dominates the area", C, 40, false, 40},
  };
  // With a price of 10, a score of 10 is used up and a score of 9 is kept whole. When C dominates
  // the area, nothing is charged and all 40 remain, unlike a region its ceder does not hold, which
  // is paid for all the same.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    GameDiploObjects().Clear();
    transfers.clear();
    C->Events->Clear();
    dominant = c.Dominant;
    A->AlterRelationship(B, 0, false);
    AddInForce(A, B, OptWar);
    Accept(A, B, c.WarScore, "*AskColony*0*AskColony*");
    EXPECT_EQ(transfers, c.Passes ? std::vector<std::string>{"0:ARD<VOL"} : std::vector<std::string>{});
    EXPECT_EQ(CountTitle(Titles(*C), "strColonyChangesOwner"), c.Passes ? 1 : 0);
    EXPECT_EQ(A->GetRelationship(B, true), c.RelationGain);
  }
  // Counted over all three cases: only the one with C as dominant logs it, so a colony dropped for
  // its price must not.
  EXPECT_EQ(CountLogLines("Colonial owner is not the subjected - Head of Alliance case?"), 1);
  Areas.reset();
}

TEST_F(DiploItemEffectsTest, PeaceWithATribeLeavesTheRelationAtLeastOne) {
  TFaction* tribe = AddFaction("NAT");
  // Well below 0, so that the raise shows: the war score of 3 alone would only bring the relation
  // to -37.
  A->AlterRelationship(tribe, -40, false);
  AddInForce(A, tribe, OptWar);
  Accept(A, tribe, 3, "");
  EXPECT_EQ(A->GetRelationship(tribe, true), 4) << "raised to 1, then the war score of 3";
}

// ---- Freed nations ----

TEST_F(DiploItemEffectsTest, NationIsFreedOnlyFromItsHolder) {
  // Three peaces in turn: the nation's capital is held by a third faction, then by the ceder, and
  // last the terms name a nation that does not exist.
  MakeCapital(*C, 5);
  SetImportance(5, 20);
  SetLegitOwner(5, D);
  AddInForce(A, B, OptWar);
  Accept(A, B, 100, "*AskFreeNation*" + std::to_string(C->UID) + "*AskFreeNation*");
  EXPECT_EQ(CountLogLines("Nation owner is not the subjected - Head of Alliance case?"), 1);
  EXPECT_EQ(Common(5).LegitOwner, D);
  EXPECT_EQ(A->GetRelationship(C, true), 0) << "no bonus for a nation not freed";
  EXPECT_EQ(CountTitle(Titles(*D), "strNationLiberated"), 0);

  GameDiploObjects().Clear();
  // Now B holds the capital and can give it up. B is also put at war with the nation below, to
  // show that freeing it ends that war.
  SetLegitOwner(5, B);
  A->AlterRelationship(B, 0, false);
  AddInForce(A, B, OptWar);
  AddInForce(B, C, OptWar);
  Accept(A, B, 100, "*AskFreeNation*" + std::to_string(C->UID) + "*AskFreeNation*");
  EXPECT_EQ(Common(5).LegitOwner, C);
  // The liberator gains 50 with the freed nation; this is separate from its relation to B, which
  // takes the 80 left of the war score.
  EXPECT_EQ(A->GetRelationship(C, true), 50);
  EXPECT_EQ(Find(B, C, OptWar), nullptr) << "the nation's war with its holder ends";
  EXPECT_EQ(CountTitle(Titles(*D), "strNationLiberated"), 1);
  EXPECT_EQ(A->GetRelationship(B, true), 80) << "the capital's worth of 20 was spent";

  GameDiploObjects().Clear();
  A->AlterRelationship(B, 0, false);
  AddInForce(A, B, OptWar);
  // No faction has the UID 999. The term is logged and passed over, while the peace itself still
  // goes through.
  Accept(A, B, 30, "*AskFreeNation*999*AskFreeNation*");
  EXPECT_EQ(CountLogLines("The nation to free was not found or has no capital, UID"), 1);
  EXPECT_EQ(A->GetRelationship(B, true), 30) << "nothing was spent on it";
}

// ---- Evacuation ----

TEST_F(DiploItemEffectsTest, EvacuationHandsControlToTheLegitimateOwner) {
  SetLegitOwner(3, B);
  SetLegitOwner(4, A);
  A->Regions->Fetch(3, true)->Control = 30;
  B->Regions->Fetch(3, true)->Control = 50;
  A->Regions->Fetch(4, true)->Control = 40;
  // Called directly, without a peace, to test the handover alone. The first faction leaves the
  // land that legitimately belongs to the second.
  TDiplomacy::Evacuate(*A, *B);
  EXPECT_EQ(A->Regions->Fetch(3, false)->Control, 0);
  // B's 50 and the 30 that A gives up make 80.
  EXPECT_EQ(B->Regions->Fetch(3, false)->Control, 80);
  EXPECT_EQ(A->Regions->Fetch(4, false)->Control, 40) << "A's own region is not evacuated";
  C->Regions->Fetch(3, true)->Control = 90;
  // Put back to 50, so that C's 90 would make 140 and has to meet the limit.
  B->Regions->Fetch(3, false)->Control = 50;
  TDiplomacy::Evacuate(*C, *B);
  EXPECT_EQ(B->Regions->Fetch(3, false)->Control, 100) << "held at 100";
}

TEST_F(DiploItemEffectsTest, EvacuationHandsStructuresToTheLegitimateOwner) {
  // The folder does not exist, so the table holds no definitions from disk, and the single one
  // added below gets UID 0.
  StrucDefs = std::make_unique<TStrucDefs>(std::string("\\no-such-structures-folder"));
  TStrucDefStruc rec;
  rec.UID = 0;
  rec.Name = "Depot";
  // The qualified name calls the base list's Add and not one that TStrucDefs may declare itself.
  StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(rec));
  SetLegitOwner(3, B);
  TRegion* record = A->Regions->Fetch(3, true);
  TStructureStruc structure;
  InitStructureStruc(structure, 0, A->UID);
  record->AddStruc(TStructure::Create(&record->Structures, structure));
  Common(3).Update(RegionUpdateStructures);
  TDiplomacy::Evacuate(*A, *B);
  EXPECT_EQ(A->Regions->Fetch(3, false)->Structures.Count(), 0);
  TRegion* held = B->Regions->Fetch(3, false);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->Structures.Count(), 1);
  while (held->Structures.Count() > 0) held->RemoveStruc(held->Structures.Get(0));
  // The loop above has emptied the region first, so the structure does not outlive the definition
  // it was made from.
  ResetStrucDefs();
}

// The army needs real units, since a stack without any counts as a fleet. Hence the models and the
// unit definition made here before the army itself.
TEST_F(DiploItemEffectsTest, LandStackFallsBackToTheNearestOwnRegion) {
  Models = std::make_unique<TModels>();
  for (int32_t uid : {0, 1}) {
    auto model = std::make_unique<TModel>();
    model->UID = uid;
    model->Name = uid == 0 ? "Unknown element" : "Line infantry";
    model->Family = uid == 0 ? 199 : 21;
    model->Hits = 10;
    model->Cohesion = 50;
    model->Kind = 0;
    model->Domain = fdLand;
    model->NationTag = "ARD";
    Models->Add(std::move(model));
  }
  Models->Checked = true;
  UnitDefs = std::make_unique<TListUnitDefs>();
  auto def = std::make_unique<TUnitDef>();
  def->UID = 0;
  def->Name = "Line Brigade";
  def->ModelTypes.Add(1, 2);
  UnitDefs->Add(std::move(def));
  SetLegitOwner(3, B);
  // Region 1 is the only place A can fall back to. Without it the stack would be destroyed, as in
  // the next test.
  SetLegitOwner(1, A);
  A->Regions->Fetch(1, true);
  TGroup* army = A->CreateGroup(A->Regions->Fetch(3, true), -2, 1, false, 0, 0, "First Army");
  TUnit* unit = army->CreateUnit(0, -2, 2, "Brigade");
  unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
  // Guards the set-up: if the units had not been built, the test would be about a fleet instead of
  // a land stack.
  ASSERT_EQ(army->GetKind(), 0);
  // The stack is looked up again by UID after the evacuation, so a pointer to a destroyed stack is
  // never used.
  const int32_t armyUID = army->UID;
  TDiplomacy::Evacuate(*A, *B);
  TGroup* moved = A->GetGroupByUID(armyUID, true);
  ASSERT_NE(moved, nullptr) << "a land stack with somewhere to go is not destroyed";
  EXPECT_TRUE(A->Regions->Fetch(3, false)->Groups.empty());
  EXPECT_EQ(A->Regions->Fetch(1, false)->Groups.size(), 1u);
  ASSERT_EQ(A->Events->Count(), 1);
  EXPECT_EQ(A->Events->GetEvent(0)->EventType, 62);
  // The event names the region the army reached, not the one it left.
  EXPECT_EQ(A->Events->GetEvent(0)->RegionUID, 1);
  // The factions go first, because their units are built from the unit definitions and models
  // released after them.
  GameFactions().Clear();
  ResetUnitDefs();
  ResetModels();
}

TEST_F(DiploItemEffectsTest, StackWithNowhereToGoIsDestroyedOnEvacuation) {
  SetLegitOwner(3, B);
  // A stack without units counts as a fleet; A has no region of its own to take it.
  TGroup* fleet = A->CreateGroup(A->Regions->Fetch(3, true), -2, 0, false, 0, 2, "Lost Squadron");
  ASSERT_NE(fleet, nullptr);
  // Saved now because the evacuation destroys the stack and leaves the pointer above dangling.
  const int32_t fleetUID = fleet->UID;
  TDiplomacy::Evacuate(*A, *B);
  EXPECT_EQ(A->GetGroupByUID(fleetUID, true), nullptr);
  EXPECT_TRUE(A->Regions->Fetch(3, false)->Groups.empty());
  ASSERT_EQ(A->Events->Count(), 1);
  EXPECT_EQ(A->Events->GetEvent(0)->EventType, 60);
  // The event carries the name itself, as the stack can no longer be looked up. Its type is 60,
  // against 62 for a stack that fell back.
  EXPECT_EQ(A->Events->GetEvent(0)->Name1, "Lost Squadron");
}

// ---- Declaration of war ----

TEST_F(DiploItemEffectsTest, DeclarationOnAFactionBackedByTwoOthersPenalisesEach) {
  // C and D only support B and have no alliance with it, which is the case that costs relations
  // and prestige as well as giving a casus belli.
  AddInForce(C, B, OptSupport);
  AddInForce(D, B, OptSupport);
  TFaction* tribe = AddFaction("NAT");
  AddInForce(tribe, B, OptSupport);
  VictoryPoints[A->UID] = 250;
  VictoryPoints[B->UID] = 10;
  // One point above -25, so the declaration has to lower it. The next test starts at -30 and must
  // stay there.
  A->AlterRelationship(B, -24, false);
  auto declaration = Item(A, B, OptDeclareWar, 0, "");
  declaration->ApplyGameEffects(GameDiploObjects());

  // The declaration writes both sides into its own terms, sender first, joined by an ampersand.
  EXPECT_EQ(declaration->Terms, std::to_string(A->UID) + "&" + std::to_string(B->UID));
  EXPECT_EQ(A->GetRelationship(B, true), -25);
  for (TFaction* supporter : {C, D}) {
    SCOPED_TRACE(supporter->GetFactionTag());
    EXPECT_EQ(supporter->GetRelationship(A, true), -25);
    EXPECT_NE(Find(supporter, A, OptAutoCB), nullptr);
    EXPECT_EQ(CountTitle(Titles(*supporter), "strGetAutoCBBehalfAlly"), 1);
    EXPECT_EQ(CountTitle(Titles(*supporter), "strSupportBackfireOur"), 1);
  }
  // A's 250 points cost B 2 for each supporter, so two of them take B from 10 to 6. The tribe's
  // support does not count, or B would be at 4.
  EXPECT_EQ(VictoryPoints[B->UID], 6) << "250 div 100 lost twice";
  EXPECT_EQ(CountTitle(Titles(*A), "strSupportBackfireThem"), 2);
  EXPECT_EQ(tribe->GetRelationship(A, true), 0) << "a tribe does not take part";
}

TEST_F(DiploItemEffectsTest, MilitaryAllyGetsOnlyACasusBelliAndNobodyGetsASecondOne) {
  AddInForce(C, B, OptAlliance);
  AddInForce(D, B, OptSupport);
  // D already holds a casus belli against A, of another option than the automatic one, and that is
  // enough to keep it from getting a second.
  AddInForce(D, A, OptCasusBelli);
  VictoryPoints[A->UID] = 199;
  VictoryPoints[B->UID] = 10;
  A->AlterRelationship(B, -30, false);
  auto declaration = Item(A, B, OptDeclareWar, 0, "");
  declaration->ApplyGameEffects(GameDiploObjects());
  EXPECT_EQ(A->GetRelationship(B, true), -30) << "already below -25";
  EXPECT_NE(Find(C, A, OptAutoCB), nullptr);
  // As an ally, C gets the casus belli but keeps its relation to A, whereas the supporter D falls
  // to -25 below.
  EXPECT_EQ(C->GetRelationship(A, true), 0);
  EXPECT_EQ(Find(D, A, OptAutoCB), nullptr) << "D holds a casus belli already";
  EXPECT_EQ(CountTitle(Titles(*D), "strGetAutoCBBehalfAlly"), 0);
  EXPECT_EQ(D->GetRelationship(A, true), -25);
  // Only D's support backfires, so the point is lost once: the ally C does not add another.
  EXPECT_EQ(VictoryPoints[B->UID], 9) << "199 div 100 is 1";
}

}  // namespace
}  // namespace tolk
