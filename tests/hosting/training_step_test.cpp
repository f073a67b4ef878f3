// Tests of the start-of-turn training step on the demo game: experience gained by level, training upgrades earned
// by experience, and the stacks that get none (a tutorial game, a moving stack); the promotion of leaders, the anger
// of those passed over and the seniority of the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "core/rounding.h"
#include "factions/faction_history.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosted_demo_fixture.h"
#include "hosting/host.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

// Runs single host steps directly on a demo game and checks what they change. Both fixtures copy
// the demo game, read its host file into a new sim and keep pointers into the faction tagged ARD;
// one picks a stack with an element to train, the other finds two leaders by model. A test then
// sets rule globals, model fields and modifiers so that the outcome is certain or predictable,
// calls the step, and compares elements, events and log lines. Changes to the models are written
// back in TearDown. The log is reset at the end of SetUp, so line counts cover the test's own
// calls.
class TrainingStepTest : public testing::HostedDemoGameTest {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper only returns from that helper; the macro makes SetUp stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(ReadHostFile(sim));
    Sim = &sim;
    Ardenia = sim.FindFactionByTag("ARD");
    ASSERT_NE(Ardenia, nullptr);
    Ardenia->Events->Clear();
    // The loop does not stop at a match, so the last stack that stands still and has a trainee is
    // the one kept.
    for (TGroup* stack : Ardenia->Groups())
      if (!stack->IsMoving() && stack->Count() > 0 && Trainee(*stack)) Stack = stack;
    ASSERT_NE(Stack, nullptr);
    // At a chance of 100 the gain does not hang on the die, so a test can expect exactly one more
    // point without setting a seed.
    expAutoGainXPChance = 100;
    expAutoGainXPMaxLevel = 99;
    ResetLogger();
  }
  void TearDown() override {
    // Googletest calls TearDown even when SetUp stopped at a failed assertion; the list is then
    // empty and nothing is written back.
    for (auto [model, upgrade] : savedUpgrades_) model->TrainUpg = upgrade;
  }

  // The stack's first supplied element that is not a leader.
  static TSubUnit* Trainee(const TGroup& stack) {
    for (int32_t i = 0; i < stack.Count(); ++i)
      for (int32_t k = 0; k < stack.GetUnit(i)->Count(); ++k) {
        TSubUnit* subUnit = stack.GetUnit(i)->GetSubUnit(k);
        // Supply is asked of the whole unit, the other conditions of the element. The model check
        // lets tests use GetModel() on the result without testing it again.
        if (!subUnit->IsLeader() && stack.GetUnit(i)->IsSupplied() && subUnit->GetModel()) return subUnit;
      }
    return nullptr;
  }
  // Call this once per model in a test: a second call would save the value already changed, and
  // TearDown, which goes through the list in order, would leave that one in place.
  void SetTrainUpgrade(TModel* model, int32_t upgrade) {
    savedUpgrades_.emplace_back(model, model->TrainUpg);
    model->TrainUpg = upgrade;
  }
  // Lists the points unit by unit, then element by element, so two lists can be compared by
  // position as long as the stack's make-up stays the same between them.
  std::vector<int32_t> Experience(const TGroup& stack) {
    std::vector<int32_t> all;
    for (int32_t i = 0; i < stack.Count(); ++i)
      for (int32_t k = 0; k < stack.GetUnit(i)->Count(); ++k) all.push_back(stack.GetUnit(i)->GetSubUnit(k)->Experience);
    return all;
  }

  TGameSim* Sim = nullptr;
  TFaction* Ardenia = nullptr;
  TGroup* Stack = nullptr;
  std::vector<std::pair<TModel*, int32_t>> savedUpgrades_;
};

TEST_F(TrainingStepTest, ElementsGainExperienceButNotInATutorialNorInAMovingStack) {
  TSubUnit* trainee = Trainee(*Stack);
  const int32_t before = trainee->Experience;
  Sim->IsTutorial = true;
  const std::vector<int32_t> untouched = Experience(*Stack);
  ASSERT_TRUE(Sim->Host->CheckTrainingAndUpgrades());
  EXPECT_EQ(Experience(*Stack), untouched);
  Sim->IsTutorial = false;
  ASSERT_TRUE(Sim->Host->CheckTrainingAndUpgrades());
  EXPECT_EQ(trainee->Experience, before + 1);
  // A moving stack gets nothing.
  const int32_t home = Stack->EndSubSpace;
  // A difference of one is enough to make the stack count as moving, which the next line confirms;
  // the old value is put back after the check.
  Stack->EndSubSpace = home + 1;
  ASSERT_TRUE(Stack->IsMoving());
  // Taken anew, because the call before this one has already raised the experience.
  const std::vector<int32_t> moving = Experience(*Stack);
  ASSERT_TRUE(Sim->Host->CheckTrainingAndUpgrades());
  EXPECT_EQ(Experience(*Stack), moving);
  Stack->EndSubSpace = home;
  // Three calls, three pairs of lines: the step logs its start and end in a tutorial game too.
  EXPECT_EQ(testing::CountLogLinesWith({"Starting CheckTrainingAndUpgrades"}), 3);
  EXPECT_EQ(testing::CountLogLinesWith({"Ending CheckTrainingAndUpgrades"}), 3);
}

TEST_F(TrainingStepTest, AnExperiencedElementEarnsItsTrainingUpgradeWithItsMessage) {
  TSubUnit* trainee = Trainee(*Stack);
  TModel* model = trainee->GetModel();
  ASSERT_GT(model->UID, 0);
  // The target must differ from the element's own model, or the change of ModelUID could not be
  // seen: model 1 goes to 2, every other model to 1.
  const int32_t upgrade = model->UID == 1 ? 2 : 1;
  SetTrainUpgrade(model, upgrade);
  expAutoGainXPMaxLevel = -1;  // no point gained by level here
  expChancePerXPLevelTrain = 100;
  expXPLevelUpgRetainPerc = 50;
  // Level 2 is not enough.
  int32_t experience = 0;
  // The comma expression sets the points first and then reads the level they give, so the loop
  // ends at the lowest experience that reaches level 2. The cap only prevents an endless loop; the
  // assertion after it tells the two exits apart. The second search carries on from the points
  // reached here.
  for (; experience < 100000 && (trainee->SetExperience(experience), trainee->GetExpLevel() < 2); ++experience) {
  }
  ASSERT_EQ(trainee->GetExpLevel(), 2);
  ASSERT_TRUE(Sim->Host->CheckTrainingAndUpgrades());
  EXPECT_EQ(trainee->ModelUID, model->UID);
  // Level 3 upgrades whatever the die.
  for (; experience < 100000 && (trainee->SetExperience(experience), trainee->GetExpLevel() < 3); ++experience) {
  }
  ASSERT_EQ(trainee->GetExpLevel(), 3);
  // Read before the step, since the upgrade itself cuts the experience.
  const int32_t points = trainee->Experience;
  SetRandSeed(5);
  ASSERT_TRUE(Sim->Host->CheckTrainingAndUpgrades());
  EXPECT_EQ(trainee->ModelUID, upgrade);
  // Half is kept in integer arithmetic, rounded down: 7 points would leave 3.
  EXPECT_EQ(trainee->Experience, points * 50 / 100);
  int32_t upgrades = 0;
  for (int32_t i = 0; i < Ardenia->Events->Count(); ++i)
    if (Ardenia->Events->GetEvent(i)->EventType == 83) ++upgrades;
  // Not exactly one: other elements of the faction with the same model may earn the upgrade in the
  // same call.
  EXPECT_GE(upgrades, 1);
}

// ---- Leader promotion ----

// Ardenia's two generals of rank 2: Ferrand (model 48, seniority 3) and Brassac (model 13, seniority 2). Both may
// rise a rank through the generic promotions.
class LeaderPromotionTest : public testing::HostedDemoGameTest {
 protected:
  static constexpr int32_t FerrandModel = 48, BrassacModel = 13;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(ReadHostFile(sim));
    Sim = &sim;
    Ardenia = sim.FindFactionByTag("ARD");
    ASSERT_NE(Ardenia, nullptr);
    Ferrand = Leader(FerrandModel);
    Brassac = Leader(BrassacModel);
    ASSERT_NE(Ferrand, nullptr);
    ASSERT_NE(Brassac, nullptr);
    for (TSubUnit* leader : {Ferrand, Brassac}) {
      TModel* model = leader->GetModel();
      // The values must be saved before the next line overwrites GenPromotable. The two leaders
      // have different models, so no model is saved twice.
      saved_.push_back({model, model->Seniority, model->GenPromotable});
      model->GenPromotable = 3;
      leader->Promotable = 1;
      leader->RankMod = 0;
    }
    rulGenericPromotions = 1;
    ResetLogger();
  }
  void TearDown() override {
    for (const Saved& s : saved_) {
      s.Model->Seniority = s.Seniority;
      s.Model->GenPromotable = s.GenPromotable;
    }
  }

  // Gives the first element with that model in stack, unit and element order, or null when the
  // faction has none; SetUp asserts on the result.
  TSubUnit* Leader(int32_t modelUID) const {
    for (TGroup* stack : Ardenia->Groups())
      for (int32_t i = 0; i < stack->Count(); ++i)
        for (int32_t k = 0; k < stack->GetUnit(i)->Count(); ++k)
          if (stack->GetUnit(i)->GetSubUnit(k)->ModelUID == modelUID) return stack->GetUnit(i)->GetSubUnit(k);
    return nullptr;
  }
  // The leader must be in a unit that belongs to a stack; neither step is checked for null.
  // Promotion orders are given to this stack, not to the leader.
  static TGroup* StackOf(TSubUnit* leader) { return leader->GetUnit()->GetParentGroup(); }
  int32_t CountEvents(int32_t kind) const { return testing::CountEvents(*Ardenia, kind); }

  struct Saved {
    TModel* Model;
    int32_t Seniority, GenPromotable;
  };
  TGameSim* Sim = nullptr;
  TFaction* Ardenia = nullptr;
  TSubUnit* Ferrand = nullptr;
  TSubUnit* Brassac = nullptr;
  std::vector<Saved> saved_;
};

TEST_F(LeaderPromotionTest, ALeaderPromotedOverAMoreSeniorOneBeyondTheMarginAngersHimAndCostsTheFaction) {
  // Ferrand's model puts his readiness far out: at seniority 10 he may be promoted (20 >= 10 + 4).
  Ferrand->GetModel()->Seniority = 20;
  struct Case {
    int32_t brassacModifier;  // Brassac's seniority is 2 + this
    bool angered;
  };
  // 5 + 4 is below 10: angered; 6 + 4 is not.
  for (const Case& c : std::vector<Case>{{3, true}, {4, false}}) {
    SCOPED_TRACE(c.brassacModifier);
    // The promotion in the previous case raised his rank and rewrote his seniority modifier and
    // experience, so all three are set again for each case.
    Ferrand->RankMod = 0;
    Ferrand->SeniorityMod = -10;
    Ferrand->SetExperience(40);
    Brassac->SeniorityMod = c.brassacModifier;
    ASSERT_TRUE(Ferrand->CanBePromoted());
    ASSERT_FALSE(Brassac->CanBePromoted());
    StackOf(Ferrand)->SetOrder(soPromoteLeader, true, false);
    Ardenia->Events->Clear();
    const int32_t political = Brassac->POLValue();
    const int32_t vpCost = Ardenia->ScaleByVP(political);
    // This comes to a tenth of the political value, computed in floating point because of the 5.0
    // and rounded half to even: 25 gives 2.5 and costs 2 points.
    const int32_t moraleCost = RoundHalfEven(political / 5.0 * 50 / 100);
    const int32_t vp = Ardenia->GetVP(), morale = Ardenia->GetMorale();
    // The turn's entries may already hold something, so the test expects the costs to be
    // subtracted from what is read here.
    const int32_t vpHistory = Ardenia->History->GetTurnData(1061, Sim->CurrentTurn);
    const int32_t moraleHistory = Ardenia->History->GetTurnData(1305, Sim->CurrentTurn);
    // The die is drawn once to learn its value, then the same seed is set again so that the step
    // draws it too. This holds only while the roll for Brassac is the step's first draw; an
    // earlier draw would break the expected modifier below.
    SetRandSeed(3);
    const int32_t die = Dice(4);
    SetRandSeed(3);

    ASSERT_TRUE(Sim->Host->CheckLeaderPromotion());

    EXPECT_FALSE(StackOf(Ferrand)->HasOrder(soPromoteLeader));  // the order is spent
    EXPECT_EQ(Ferrand->GetLeaderRank(), 3);
    EXPECT_EQ(Ferrand->SeniorityMod, 4);
    EXPECT_EQ(Ferrand->Experience, 20);
    EXPECT_EQ(CountEvents(84), 1);
    EXPECT_EQ(testing::CountLogLinesWith({"CheckLeaderPromotion", "has been promoted"}), 1);
    EXPECT_EQ(CountEvents(94), c.angered ? 1 : 0);
    EXPECT_EQ(Ardenia->GetVP(), vp - (c.angered ? vpCost : 0));
    EXPECT_EQ(Ardenia->GetMorale(), morale - (c.angered ? moraleCost : 0));
    EXPECT_EQ(Ardenia->History->GetTurnData(1061, Sim->CurrentTurn), vpHistory - (c.angered ? vpCost : 0));
    EXPECT_EQ(Ardenia->History->GetTurnData(1305, Sim->CurrentTurn), moraleHistory - (c.angered ? moraleCost : 0));
    EXPECT_EQ(Brassac->SeniorityMod, c.brassacModifier + (c.angered ? die : 0));
    EXPECT_EQ(testing::CountLogLinesWith({"CheckLeaderPromotion", "is angered by", "promotion."}), c.angered ? 1 : 0);
    EXPECT_EQ(testing::CountLogLinesWith({"Ending CheckLeaderPromotion"}), 1);
    if (c.angered) {
      // With a cost of zero the comparisons of VP above would pass even if nothing had been
      // charged.
      ASSERT_GT(vpCost, 0);
      // The message of the anger stands first in the list, ahead of the promotion's own event 84.
      const TGameEvent& message = *Ardenia->Events->GetEvent(0);
      EXPECT_EQ(message.EventType, 94);
      EXPECT_EQ(message.Value2, vpCost);
      EXPECT_EQ(message.Value3, moraleCost);
    }
    // Each case expects exact counts of log lines, so the lines of this one must not carry over.
    ResetLogger();
  }
}

TEST_F(LeaderPromotionTest, ALeaderPutForwardHimselfIsNeverTheOnePassedOver) {
  // Ferrand stands at 20 - 10 = 10 and Brassac will stand at 2 - 1 = 1. As 1 + 4 is below 10, the
  // margin alone would have him angered; only his own order keeps him out of it.
  Ferrand->GetModel()->Seniority = 20;
  Ferrand->SeniorityMod = -10;
  // Brassac is ready too (seniority 1) and put forward in the same turn.
  Brassac->SeniorityMod = -1;
  ASSERT_TRUE(Brassac->CanBePromoted());
  StackOf(Ferrand)->SetOrder(soPromoteLeader, true, false);
  StackOf(Brassac)->SetOrder(soPromoteLeader, true, false);
  const int32_t vp = Ardenia->GetVP();
  Ardenia->Events->Clear();
  ASSERT_TRUE(Sim->Host->CheckLeaderPromotion());
  EXPECT_EQ(Ardenia->GetVP(), vp);
  EXPECT_EQ(CountEvents(94), 0);
  EXPECT_EQ(CountEvents(84), 2);
  EXPECT_EQ(Ferrand->GetLeaderRank(), 3);
  EXPECT_EQ(Brassac->GetLeaderRank(), 3);
}

TEST_F(LeaderPromotionTest, AReadyLeaderNotPromotedGivesBackAPointOfSeniorityATurnUntilHisModelsOwn) {
  // Brassac's model seniority 2 is the ceiling; his own 0 is two points above it, and he is ready.
  Brassac->SeniorityMod = -2;
  // GetSeniority also writes the correction back: 2 - 2 = 0 is lifted to 1 and the modifier goes
  // from -2 to -1. The next assertion therefore depends on this call coming first.
  ASSERT_EQ(Brassac->GetSeniority(), 1);  // the sum is kept at 1 or more
  ASSERT_EQ(Brassac->SeniorityMod, -1);
  ASSERT_TRUE(Brassac->CanBePromoted());
  // Ferrand is below his ceiling too but may not be promoted: he keeps his seniority.
  Ferrand->SeniorityMod = -1;
  Ferrand->Promotable = 0;
  // Put forward though he may not rise, he is passed by and the order is spent all the same.
  ASSERT_NE(StackOf(Ferrand), StackOf(Brassac));
  StackOf(Ferrand)->SetOrder(soPromoteLeader, true, false);
  std::vector<int32_t> brassac, ferrand;
  // Brassac climbs from 1 to 2 in the first call; the other two show that he stops at his model's
  // 2. Ferrand stays at 3 - 1 = 2 throughout.
  for (int32_t turn = 0; turn < 3; ++turn) {
    ASSERT_TRUE(Sim->Host->CheckLeaderPromotion());
    brassac.push_back(Brassac->GetSeniority());
    ferrand.push_back(Ferrand->GetSeniority());
  }
  EXPECT_EQ(brassac, (std::vector<int32_t>{2, 2, 2}));
  EXPECT_EQ(ferrand, (std::vector<int32_t>{2, 2, 2}));
  EXPECT_EQ(Brassac->GetLeaderRank(), 2);  // he was not put forward
  EXPECT_EQ(Ferrand->GetLeaderRank(), 2);
  EXPECT_FALSE(StackOf(Ferrand)->HasOrder(soPromoteLeader));
  EXPECT_EQ(testing::CountLogLinesWith({"Starting CheckLeaderPromotion"}), 3);
  EXPECT_EQ(testing::CountLogLinesWith({"Ending CheckLeaderPromotion"}), 3);
}

}  // namespace
}  // namespace tolk
