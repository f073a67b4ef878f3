// Tests of the start-of-turn training step on the demo game: experience gained by level, training upgrades earned
// by experience, and the stacks that get none (a tutorial game, a moving stack).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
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

class TrainingStepTest : public testing::HostedDemoGameTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(ReadHostFile(sim));
    Sim = &sim;
    Ardenia = sim.FindFactionByTag("ARD");
    ASSERT_NE(Ardenia, nullptr);
    Ardenia->Events->Clear();
    for (TGroup* stack : Ardenia->Groups())
      if (!stack->IsMoving() && stack->Count() > 0 && Trainee(*stack)) Stack = stack;
    ASSERT_NE(Stack, nullptr);
    expAutoGainXPChance = 100;
    expAutoGainXPMaxLevel = 99;
    ResetLogger();
  }
  void TearDown() override {
    for (auto [model, upgrade] : savedUpgrades_) model->TrainUpg = upgrade;
  }

  // The stack's first supplied element that is not a leader.
  static TSubUnit* Trainee(const TGroup& stack) {
    for (int32_t i = 0; i < stack.Count(); ++i)
      for (int32_t k = 0; k < stack.GetUnit(i)->Count(); ++k) {
        TSubUnit* subUnit = stack.GetUnit(i)->GetSubUnit(k);
        if (!subUnit->IsLeader() && stack.GetUnit(i)->IsSupplied() && subUnit->GetModel()) return subUnit;
      }
    return nullptr;
  }
  void SetTrainUpgrade(TModel* model, int32_t upgrade) {
    savedUpgrades_.emplace_back(model, model->TrainUpg);
    model->TrainUpg = upgrade;
  }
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
  Stack->EndSubSpace = home + 1;
  ASSERT_TRUE(Stack->IsMoving());
  const std::vector<int32_t> moving = Experience(*Stack);
  ASSERT_TRUE(Sim->Host->CheckTrainingAndUpgrades());
  EXPECT_EQ(Experience(*Stack), moving);
  Stack->EndSubSpace = home;
  EXPECT_EQ(testing::CountLogLinesWith({"Starting CheckTrainingAndUpgrades"}), 3);
  EXPECT_EQ(testing::CountLogLinesWith({"Ending CheckTrainingAndUpgrades"}), 3);
}

TEST_F(TrainingStepTest, AnExperiencedElementEarnsItsTrainingUpgradeWithItsMessage) {
  TSubUnit* trainee = Trainee(*Stack);
  TModel* model = trainee->GetModel();
  ASSERT_GT(model->UID, 0);
  const int32_t upgrade = model->UID == 1 ? 2 : 1;
  SetTrainUpgrade(model, upgrade);
  expAutoGainXPMaxLevel = -1;  // no point gained by level here
  expChancePerXPLevelTrain = 100;
  expXPLevelUpgRetainPerc = 50;
  // Level 2 is not enough.
  int32_t experience = 0;
  for (; experience < 100000 && (trainee->SetExperience(experience), trainee->GetExpLevel() < 2); ++experience) {
  }
  ASSERT_EQ(trainee->GetExpLevel(), 2);
  ASSERT_TRUE(Sim->Host->CheckTrainingAndUpgrades());
  EXPECT_EQ(trainee->ModelUID, model->UID);
  // Level 3 upgrades whatever the die.
  for (; experience < 100000 && (trainee->SetExperience(experience), trainee->GetExpLevel() < 3); ++experience) {
  }
  ASSERT_EQ(trainee->GetExpLevel(), 3);
  const int32_t points = trainee->Experience;
  SetRandSeed(5);
  ASSERT_TRUE(Sim->Host->CheckTrainingAndUpgrades());
  EXPECT_EQ(trainee->ModelUID, upgrade);
  EXPECT_EQ(trainee->Experience, points * 50 / 100);
  int32_t upgrades = 0;
  for (int32_t i = 0; i < Ardenia->Events->Count(); ++i)
    if (Ardenia->Events->GetEvent(i)->EventType == 83) ++upgrades;
  EXPECT_GE(upgrades, 1);
}

}  // namespace
}  // namespace tolk
