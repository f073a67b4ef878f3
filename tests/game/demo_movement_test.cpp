// Tests of the daily movement step on the demo game: the march down the river, the route no land stack can take, the regions refreshed and the stacks removed, and the failure of a step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/daily_movement_step.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::DemoFileLines;

constexpr int32_t DemoMovementDaysPerTurn = 30;
constexpr int32_t GulfOfVaux = 0, Montecalvo = 25, Ombrasca = 24, Portovessa = 31, Ostrakov = 12;

class DemoMovementTest : public testing::DemoGameTest {
 protected:
  DemoMovementTest() : game_(CreateGameSim()) {
    game_.DataType = DataTypeScenario;
    game_.GameFile = Mod + "Scens\\Demo.scn";
    loaded_ = game_.UnSerialize(lines_ = DemoFileLines("Scens\\Demo.scn"));
  }

  TGroup* Stack(const char* tag, const std::string& name) {
    TFaction* faction = game_.FindFactionByTag(tag);
    if (!faction) return nullptr;
    for (TGroup* group : faction->Groups())
      if (group->Name == name) return group;
    return nullptr;
  }

  // Whether the stack left the region or its units gained a day toward the next.
  static bool Progressed(const TGroup& stack, int32_t start) {
    if (stack.StartSubSpace != start) return true;
    for (int32_t i = 0; i < stack.Count(); ++i)
      if (stack.GetUnit(i)->MoveDays > 0) return true;
    return false;
  }

  // Runs the step for each day from first to last; the days a stack's region changed.
  std::vector<int32_t> RunDays(int32_t first, int32_t last, TGroup& watched) {
    std::vector<int32_t> legs;
    for (int32_t day = first; day <= last; ++day) {
      const int32_t before = watched.StartSubSpace;
      EXPECT_TRUE(MoveGroups(game_, day, DemoMovementDaysPerTurn));
      if (watched.StartSubSpace != before) legs.push_back(day);
    }
    return legs;
  }

  TextLines lines_;
  TGameSim& game_;
  bool loaded_ = false;
};

TEST_F(DemoMovementTest, TheFieldArmyMarchesToTheRiverMouthAndArrives) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("MAR", "MAR Field Army");
  ASSERT_NE(army, nullptr);
  ASSERT_EQ(army->StartSubSpace, Montecalvo);
  ASSERT_EQ(army->EndSubSpace, Portovessa);
  const int32_t uid = army->UID;
  TFaction* marisca = game_.FindFactionByTag("MAR");
  const int32_t messagesBefore = marisca->Events->Count();
  const std::vector<int32_t> legs = RunDays(1, DemoMovementDaysPerTurn, *army);
  // Two legs, by the route the faction's search chose on day 1.
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_LT(legs[0], legs[1]);
  EXPECT_NE(army->PrevSubSpace, Montecalvo);
  EXPECT_EQ(army->StartSubSpace, Portovessa);
  EXPECT_FALSE(army->IsMoving());
  EXPECT_EQ(army->Path.Count(), 0);
  // The faction's records follow it, and the faction learns of the arrival.
  EXPECT_EQ(marisca->GetGroupByUID(uid, true), army);
  const TGameEvent* arrived = nullptr;
  int32_t arrivals = 0;
  for (int32_t i = messagesBefore; i < marisca->Events->Count(); ++i)
    if (marisca->Events->GetEvent(i)->Name1 == "MAR Field Army") {
      arrived = marisca->Events->GetEvent(i);
      ++arrivals;
    }
  ASSERT_EQ(arrivals, 1);
  EXPECT_EQ(arrived->EventType, 10);
  EXPECT_EQ(arrived->RegionUID, Portovessa);
  EXPECT_EQ(arrived->Name1, "MAR Field Army");
  EXPECT_EQ(arrived->Value1, legs[1]);
  EXPECT_EQ(CountLogLines("THost.MoveGroups"), 0);
}

TEST_F(DemoMovementTest, AStackSentWhereNoLandRouteLeadsStaysAndDropsItsOrder) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("VOL", "VOL Field Army");
  ASSERT_NE(army, nullptr);
  ASSERT_EQ(army->EndSubSpace, GulfOfVaux);
  // Day one finds no route: nothing moves and the order stands.
  EXPECT_TRUE(MoveGroups(game_, 1, DemoMovementDaysPerTurn));
  EXPECT_EQ(army->StartSubSpace, Ostrakov);
  EXPECT_EQ(army->EndSubSpace, GulfOfVaux);
  // The next day the search fails again and the order is dropped.
  EXPECT_TRUE(MoveGroups(game_, 2, DemoMovementDaysPerTurn));
  EXPECT_EQ(army->StartSubSpace, Ostrakov);
  EXPECT_FALSE(army->IsMoving());
}

TEST_F(DemoMovementTest, OnTheFireDayNobodyMoves) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("MAR", "MAR Field Army");
  ASSERT_NE(army, nullptr);
  rulAllowStaticFire = true;
  // A turn of 2 days has its fire day on day 1: the route is checked, and
  // no progress is made.
  EXPECT_TRUE(MoveGroups(game_, 1, 2));
  EXPECT_FALSE(Progressed(*army, Montecalvo));
  // In a turn of 30 days it is day 15.
  for (int32_t day = 2; day <= 14; ++day) ASSERT_TRUE(MoveGroups(game_, day, DemoMovementDaysPerTurn));
  const int32_t before = army->StartSubSpace;
  std::vector<int32_t> daysBefore;
  for (int32_t i = 0; i < army->Count(); ++i) daysBefore.push_back(army->GetUnit(i)->MoveDays);
  EXPECT_TRUE(MoveGroups(game_, 15, DemoMovementDaysPerTurn));
  EXPECT_EQ(army->StartSubSpace, before);
  for (int32_t i = 0; i < army->Count(); ++i) EXPECT_EQ(army->GetUnit(i)->MoveDays, daysBefore[static_cast<size_t>(i)]);
}

TEST_F(DemoMovementTest, StacksHeldBackDoNotMoveThatDay) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("MAR", "MAR Field Army");
  ASSERT_NE(army, nullptr);
  army->SpecOrderDays = 2;
  EXPECT_TRUE(MoveGroups(game_, 1, DemoMovementDaysPerTurn));
  EXPECT_FALSE(Progressed(*army, Montecalvo));
  EXPECT_EQ(army->SpecOrderDays, 2) << "the delay is counted down elsewhere";
  army->SpecOrderDays = 0;
  army->SpecOrderDoneToday = 1;
  EXPECT_TRUE(MoveGroups(game_, 2, DemoMovementDaysPerTurn));
  EXPECT_EQ(army->SpecOrderDoneToday, 0);
  EXPECT_FALSE(Progressed(*army, Montecalvo));
  EXPECT_TRUE(MoveGroups(game_, 3, DemoMovementDaysPerTurn));
  EXPECT_TRUE(Progressed(*army, Montecalvo));
}

TEST_F(DemoMovementTest, AStackFollowingAMovingUnitOfItsFactionHeadsForItsNextRegion) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("MAR", "MAR Field Army");
  TGroup* garrison = Stack("MAR", "MAR Garrison");
  ASSERT_NE(army, nullptr);
  ASSERT_NE(garrison, nullptr);
  garrison->ClearBothLinking(false);
  garrison->InterceptFactionUID = garrison->FactionUID;
  garrison->InterceptUnitUID = army->GetUnit(0)->UID;
  EXPECT_FALSE(garrison->UpdateInterceptTarget(1));
  EXPECT_EQ(garrison->EndSubSpace, army->GetNextSubSpaceUID());
  EXPECT_NE(garrison->EndSubSpace, garrison->StartSubSpace);
  EXPECT_TRUE(garrison->HasInterceptTarget());
  // A unit that no longer exists ends the pursuit.
  garrison->InterceptUnitUID = 999999999;
  EXPECT_FALSE(garrison->UpdateInterceptTarget(1));
  EXPECT_FALSE(garrison->HasInterceptTarget());
  // An unknown faction is reported and changes nothing.
  garrison->InterceptFactionUID = 424242;
  garrison->InterceptUnitUID = 1;
  EXPECT_FALSE(garrison->UpdateInterceptTarget(1));
  EXPECT_EQ(CountLogLines("Unknown faction"), 1);
}

TEST_F(DemoMovementTest, UndoingWaypointsShortensTheRouteThenCancelsIt) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("MAR", "MAR Field Army");
  ASSERT_NE(army, nullptr);
  ASSERT_EQ(army->Path.Count(), 3);
  EXPECT_TRUE(army->RemoveLastWaypoint());
  EXPECT_EQ(army->Path.Count(), 2);
  EXPECT_EQ(army->EndSubSpace, Ombrasca);
  EXPECT_TRUE(army->RemoveLastWaypoint());
  EXPECT_EQ(army->Path.Count(), 0);
  EXPECT_FALSE(army->IsMoving());
  EXPECT_FALSE(army->RemoveLastWaypoint());
}

TEST_F(DemoMovementTest, AnAssaultOrderOrALineGarrisonTakesTheOffensiveOnArrival) {
  ASSERT_TRUE(loaded_);
  TGroup* garrison = Stack("ARD", "ARD Garrison");
  ASSERT_NE(garrison, nullptr);
  garrison->SetInStructure(0);
  garrison->SetPosture(psDefensive);
  garrison->SetOrder(soAssault, true, false);
  ASSERT_TRUE(garrison->HasOrder(soAssault));
  garrison->CheckPostureOnArrival();
  EXPECT_EQ(garrison->Posture, psOffensive);
  EXPECT_EQ(garrison->ROE, 1);
  // Inside its city and not moving, an offensive stack stands on the defence
  // and gives up the assault.
  garrison->SetInStructure(1);
  garrison->CheckPostureOnArrival();
  EXPECT_EQ(garrison->Posture, psDefensive);
  EXPECT_FALSE(garrison->HasOrder(soAssault));
}

}  // namespace
}  // namespace tolk
