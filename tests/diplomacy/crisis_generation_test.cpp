// Tests of crisis generation: who may start a crisis, its chance by relation and kind, the stake, the pool paid in, the dominance, the intensity and the messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/random.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "crisis_world.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CrisisWorldTest;
using testing::DiceDraw;
using testing::SeedForDraws;

// Checks when TDiplomacy::GenerateNewCrisis starts a crisis and what it writes into it. The
// fixture gives A, B and C capitals, leaves A and B one national region each, and turns shared
// colonial areas off, so a test has to ask for such a stake. A test sets relations, victory points
// or settings, forces the dice by a seed that yields the wanted rolls, makes the call and reads
// the new crisis from the game's list. The order of the listed draws must match the order in which
// generation rolls, or the seed forces the wrong decision.
class CrisisGenerationTest : public CrisisWorldTest {
 protected:
  CrisisGenerationTest() {
    MakeCapital(*A, 0);
    MakeCapital(*B, 1);
    MakeCapital(*C, 5);
    // A single region each makes contact between A and B depend on regions 0 and 1 alone, so a
    // test can cut it by moving one region.
    for (auto [faction, region] : {std::pair{A, 0}, std::pair{B, 1}}) {
      faction->NationalRegions.Clear();
      faction->NationalRegions.Add(region);
      SetOwner(region, faction);
    }
    CrisisLinks.SharedColonialAreas = [](const TFaction&, const TFaction&, int32_t) { return std::vector<int32_t>{}; };
  }
  // Keeps C out of the candidates: it is in a running crisis with D.
  void SideLineC() { AddCrisis(C, D, Turn, "0&0&0&-1"); }
  void SetRelation(TFaction* a, TFaction* b, int32_t value) { a->AlterRelationship(b, value, false); }
  void Seed(const std::vector<DiceDraw>& draws) {
    // A seed of 0 is taken to mean that no seed gives these draws. Rolls run from 1 up, so a 0 in
    // a draw marks a roll whose value does not matter to the test.
    const uint32_t seed = SeedForDraws(draws);
    ASSERT_NE(seed, 0u);
    SetRandSeed(seed);
  }
  // The crises of the game's list.
  std::vector<TDiploObject*> Crises() const {
    std::vector<TDiploObject*> found;
    TDiploObjectList& list = GameDiploObjects();
    for (int32_t i = 0; i < list.Count(); ++i)
      if (list.Get(i)->DefIndex == OptMain) found.push_back(list.Get(i));
    return found;
  }
  // Matches the pair in either direction, since a free draw may make either side the initiator.
  // Tests that care who started it check SenderUID themselves.
  TDiploObject* CrisisBetween(const TFaction* a, const TFaction* b) const {
    for (TDiploObject* item : Crises())
      if ((item->SenderUID == a->UID && item->ReceiverUID == b->UID) ||
          (item->SenderUID == b->UID && item->ReceiverUID == a->UID))
        return item;
    return nullptr;
  }
};

TEST_F(CrisisGenerationTest, AHostileRelationGivesATenthOfItAsChance) {
  SideLineC();
  struct Case {
    int32_t TargetKind, RoundRoll, Roll;
    bool Created;
  };
  // Relation -60: chance RandomRound(6) = 6 against a nation; against a minor
  // RandomRound(2.4), 3 at a roll below 40 (2.4 is not exact in binary), 2 above it.
  for (const Case& c : {Case{0, 0, 6, true}, Case{0, 0, 7, false}, Case{1, 39, 3, true}, Case{1, 41, 3, false},
                        Case{1, 39, 4, false}, Case{1, 41, 2, true}}) {
    // Clearing the list also removes the crisis that kept C out, so it has to be added again
    // before each draw, or C would become a third candidate and change the first roll.
    GameDiploObjects().Clear();
    SideLineC();
    B->SetFactionKind(c.TargetKind);
    SetRelation(A, B, -60);
    std::vector<DiceDraw> draws{{2, 1}, {1, 1}, {100, 0}};
    // Only the minor's chance has a fraction that decides the case, so only there is the second
    // rounding roll fixed before the roll for the crisis itself.
    if (c.TargetKind == 1) draws.push_back({100, c.RoundRoll});
    draws.push_back({100, c.Roll});
    Seed(draws);
    EXPECT_EQ(TDiplomacy::GenerateNewCrisis(nullptr, nullptr, -1), c.Created)
        << "kind " << c.TargetKind << " roll " << c.Roll;
    EXPECT_EQ(CrisisBetween(A, B) != nullptr, c.Created);
  }
}

TEST_F(CrisisGenerationTest, AFriendlyRelationKeepsCrisesAwayUnlessForced) {
  struct Case {
    int32_t Relation, Roll;
    bool Created;
  };
  // At 25 no free crisis, whatever the roll; at 24 the least chance of 5 holds.
  for (const Case& c : {Case{25, 1, false}, Case{24, 5, true}, Case{24, 6, false}}) {
    GameDiploObjects().Clear();
    SideLineC();
    SetRelation(A, B, c.Relation);
    // No rounding roll is listed here, as a relation that is not negative goes straight to the
    // roll against the least chance.
    Seed({{2, 0}, {1, 0}, {100, c.Roll}});
    EXPECT_EQ(TDiplomacy::GenerateNewCrisis(nullptr, nullptr, -1), c.Created) << c.Relation << " rolled " << c.Roll;
  }
  GameDiploObjects().Clear();
  SetRelation(A, B, 80);
  // Naming both parties skips the limit at 25 and the roll against the chance. The named initiator
  // becomes the sender.
  EXPECT_TRUE(TDiplomacy::GenerateNewCrisis(A, B, 3));
  ASSERT_NE(CrisisBetween(A, B), nullptr);
  EXPECT_EQ(CrisisBetween(A, B)->SenderUID, A->UID);
}

TEST_F(CrisisGenerationTest, BothSidesPayIntoThePoolAndThePoorerSideIsDominated) {
  struct Case {
    int32_t Initiator, Target, LeftInitiator, LeftTarget;
    std::string Terms;
  };
  // Pool: min(round(sum / 20) div 2, 500) + a roll of 1; intensity 50 + 10 at relation 0.
  for (const Case& c : {Case{500, 300, 480, 280, "21&60&1&-1"}, Case{300, 700, 275, 675, "26&60&-1&-1"},
                        Case{400, 400, 380, 380, "21&60&0&-1"}, Case{20000, 0, 19500, -500, "501&60&1&-1"},
                        Case{20040, 0, 19540, -500, "501&60&1&-1"}, Case{19980, 0, 19481, -499, "500&60&1&-1"}}) {
    GameDiploObjects().Clear();
    VictoryPoints[A->UID] = c.Initiator;
    VictoryPoints[B->UID] = c.Target;
    Seed({{2, 0}, {1, 0}, {100, 0}, {50, 1}, {50, 50}});
    ASSERT_TRUE(TDiplomacy::GenerateNewCrisis(A, B, 3));
    const TDiploObject* crisis = CrisisBetween(A, B);
    ASSERT_NE(crisis, nullptr);
    EXPECT_EQ(VictoryPoints[A->UID], c.LeftInitiator) << c.Initiator << " against " << c.Target;
    EXPECT_EQ(VictoryPoints[B->UID], c.LeftTarget);
    EXPECT_EQ(crisis->Terms, c.Terms);
  }
}

TEST_F(CrisisGenerationTest, IntensityRisesAsTheRelationSours) {
  struct Case {
    int32_t Relation, Roll, Intensity;
  };
  // The cases fit the roll plus 10 minus a fifth of the relation, and at least 5. At -30 a roll of
  // 1 gives 1 + 10 + 6 = 17; at 30 it gives 1 + 10 - 6 = 5; at 35 the sum is 4 and is raised to 5.
  for (const Case& c : {Case{-30, 1, 17}, Case{-30, 50, 66}, Case{30, 1, 5}, Case{30, 2, 6}, Case{35, 1, 5}}) {
    GameDiploObjects().Clear();
    SetRelation(A, B, c.Relation);
    std::vector<DiceDraw> draws{{2, 0}, {1, 0}};
    // A negative relation costs one more roll, the rounding of its chance, even when the crisis is
    // forced. Left out, the later draws would be one place off.
    if (c.Relation < 0) draws.push_back({100, 0});
    draws.insert(draws.end(), {{100, 0}, {50, 0}, {50, c.Roll}});
    Seed(draws);
    ASSERT_TRUE(TDiplomacy::GenerateNewCrisis(A, B, 3));
    EXPECT_EQ(CrisisBetween(A, B)->GetCrisisParams()[1], c.Intensity) << c.Relation << " rolled " << c.Roll;
  }
}

TEST_F(CrisisGenerationTest, ACrisisStartsOnTheTurnWithItsStakeAndIsAnnounced) {
  ASSERT_TRUE(TDiplomacy::GenerateNewCrisis(A, B, 3));
  const TDiploObject* crisis = CrisisBetween(A, B);
  ASSERT_NE(crisis, nullptr);
  EXPECT_EQ(crisis->StartTurn, Turn);
  EXPECT_EQ(crisis->EndTurn, Turn + 2);
  EXPECT_EQ(crisis->State, DiploInEffect);
  // Kind 0 means the stake is a region, here the region 3 given in the call.
  EXPECT_EQ(crisis->StakeKind, 0);
  EXPECT_EQ(crisis->StakeValue, 3);
  EXPECT_TRUE(crisis->Entries.empty());
  // Initiator and target get different event types, each naming the other side, while the two
  // outsiders get just the broadcast.
  ASSERT_EQ(A->Events->Count(), 1);
  EXPECT_EQ(A->Events->GetEvent(0)->EventType, 220);
  EXPECT_EQ(A->Events->GetEvent(0)->OtherFactionUID, B->UID);
  EXPECT_EQ(A->Events->GetEvent(0)->RegionUID, 3);
  ASSERT_EQ(B->Events->Count(), 1);
  EXPECT_EQ(B->Events->GetEvent(0)->EventType, 221);
  EXPECT_EQ(B->Events->GetEvent(0)->OtherFactionUID, A->UID);
  for (TFaction* other : {C, D}) {
    ASSERT_EQ(other->Events->Count(), 1);
    EXPECT_EQ(other->Events->GetEvent(0)->Title, "strCrisisBroadcast");
  }
}

TEST_F(CrisisGenerationTest, NeighboursWithoutASharedAreaContendForAGenericStake) {
  SideLineC();
  SetRelation(A, B, -100);
  // A least chance of 100 makes the roll for the crisis certain, so these tests depend only on
  // whether a stake can be found.
  dipCrisisMinChance = 100;
  Seed({{2, 0}, {1, 0}, {100, 0}, {100, 0}, {6, 4}});
  ASSERT_TRUE(TDiplomacy::GenerateNewCrisis(nullptr, nullptr, -1));
  const TDiploObject* crisis = CrisisBetween(A, B);
  ASSERT_NE(crisis, nullptr);
  // Kind 1 is the generic stake. Its value is the roll among six, and the same number ends the
  // broadcast's title.
  EXPECT_EQ(crisis->StakeKind, 1);
  EXPECT_EQ(crisis->StakeValue, 4);
  EXPECT_EQ(C->Events->GetEvent(C->Events->Count() - 1)->Title, "strCrisisBroadcastPP4");
  // Without neighbours and without a shared area there is nothing to contend for.
  GameDiploObjects().Clear();
  SideLineC();
  // Region 1 goes to D and B is left with region 5, which does not touch A's region 0. The chance
  // is still 100, so the refusal comes from the missing stake.
  SetOwner(1, D);
  B->NationalRegions.Clear();
  B->NationalRegions.Add(5);
  SetOwner(5, B);
  EXPECT_FALSE(TDiplomacy::GenerateNewCrisis(nullptr, nullptr, -1));
}

TEST_F(CrisisGenerationTest, ASharedColonialAreaGivesItsCapitalAsStake) {
  SideLineC();
  SetRelation(A, B, -100);
  dipCrisisMinChance = 100;
  CrisisLinks.SharedColonialAreas = [this](const TFaction& a, const TFaction& b, int32_t minimum) {
    EXPECT_EQ(minimum, 15);
    return (&a == A || &a == B) && (&b == A || &b == B) ? std::vector<int32_t>{7, 8} : std::vector<int32_t>{};
  };
  PeaceLinks.ColonialAreaCapital = [](int32_t area) { return area == 8 ? 6 : 4; };
  // The last draw picks the second of the two shared areas, 8, whose capital is region 6. The
  // region, not the area, is stored as the stake.
  Seed({{2, 0}, {1, 0}, {100, 0}, {100, 0}, {2, 2}});
  ASSERT_TRUE(TDiplomacy::GenerateNewCrisis(nullptr, nullptr, -1));
  EXPECT_EQ(CrisisBetween(A, B)->StakeKind, 0);
  EXPECT_EQ(CrisisBetween(A, B)->StakeValue, 6);
}

TEST_F(CrisisGenerationTest, OneCrisisAtMostPerCallAndNoneForAFactionWithAnyCrisis) {
  dipCrisisMinChance = 100;
  CrisisLinks.SharedColonialAreas = [](const TFaction&, const TFaction&, int32_t) { return std::vector<int32_t>{7}; };
  PeaceLinks.ColonialAreaCapital = [](int32_t) { return 4; };
  for (TFaction* a : {A, B, C})
    for (TFaction* b : {A, B, C})
      if (a != b) SetRelation(a, b, -100);
  // The relations and the least chance make any pair succeed, so the number of crises does not
  // hang on which seed is used.
  SetRandSeed(3);
  EXPECT_TRUE(TDiplomacy::GenerateNewCrisis(nullptr, nullptr, -1));
  EXPECT_EQ(Crises().size(), 1u) << "three candidates make one pair";
  EXPECT_FALSE(TDiplomacy::GenerateNewCrisis(nullptr, nullptr, -1)) << "one candidate is left";
  // An ended crisis still keeps its parties out.
  GameDiploObjects().Clear();
  SideLineC();
  // C and D are busy with a running crisis and A has an ended one, so B is the only candidate and
  // finds no partner.
  AddCrisis(A, D, Turn - 2, "0&0&0&-1")->State = DiploCrisisOver;
  EXPECT_FALSE(TDiplomacy::GenerateNewCrisis(nullptr, nullptr, -1));
}

TEST_F(CrisisGenerationTest, ForcedGenerationNeedsBothPartiesAndANationDrawnFirst) {
  EXPECT_FALSE(TDiplomacy::GenerateNewCrisis(A, nullptr, 3));
  EXPECT_EQ(testing::CountLogLinesWith({"TDiplomacy.GenerateNewCrisis", "If the initiator is forced"}), 1);
  B->SetFactionKind(1);
  // Even a forced pair is drawn in random order. Here the roll of 2 takes B first, and a minor in
  // that place stops the generation; the next seed takes A first and succeeds.
  Seed({{2, 2}});
  EXPECT_FALSE(TDiplomacy::GenerateNewCrisis(A, B, 3)) << "the minor drawn first ends the draws";
  Seed({{2, 1}, {1, 1}, {100, 0}, {50, 0}, {50, 0}});
  EXPECT_TRUE(TDiplomacy::GenerateNewCrisis(A, B, 3));
}

TEST_F(CrisisGenerationTest, NoCrisisInATutorialOrWithoutItemDiplomacy) {
  Sim->IsTutorial = true;
  EXPECT_FALSE(TDiplomacy::GenerateNewCrisis(A, B, 3));
  // Each setting is put back before the next one is tried, so every refusal has a single cause.
  Sim->IsTutorial = false;
  rulDiplomacyMode = 1;
  EXPECT_FALSE(TDiplomacy::GenerateNewCrisis(A, B, 3));
  rulDiplomacyMode = 2;
  Option(OptMain)->Attributes = "*Other*";
  EXPECT_FALSE(TDiplomacy::GenerateNewCrisis(A, B, 3));
  EXPECT_EQ(testing::CountLogLinesWith({"TDiplomacy.GenerateNewCrisis", "Can't generate new crisis"}), 1);
  EXPECT_TRUE(Crises().empty());
}

}  // namespace
}  // namespace tolk
