// Tests of a stack's posture fitted to its ground on the demo scenario: shelter, assault orders, contested ground and
// landings, the rules of engagement that follow, and what it means for a stack that failed its activation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {
namespace {

// In the demo: Ardenia's coastal region 1 on the Gulf of Vaux (sea 7); definition 4 is a line brigade, 1 a general.
constexpr int32_t PostureCoast = 1, PostureGulf = 7, PostureLineBrigade = 4, PostureGeneral = 1;
constexpr int32_t AssaultOrder = 6;

class StackPostureTest : public testing::DemoGameTest {
 protected:
  StackPostureTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulDiplomacyMode = 0;
    ActivationLevel = 1;
    ardenia_ = game_.FindFactionByTag("ARD");
  }
  ~StackPostureTest() override { ActivationLevel = 1; }
  // A fatal assertion here keeps the test body from running, so the tests can use ardenia_ without
  // checking it.
  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(ardenia_, nullptr);
  }

  // Makes a new stack on the coast and refreshes the region's common record once it stands there.
  // Callers set their own posture afterwards.
  TGroup* Brigade() {
    TGroup* stack = ardenia_->CreateUnitInRegion(PostureCoast, PostureLineBrigade, false, false);
    stack->Posture = psDefensive;
    game_.RegionCmns->Update(PostureCoast, 4 | 16);
    const int32_t cls = stack->GetUnit(0)->GetClass();
    // A non-fatal check, since a fatal one can't be used in a function that returns a value.
    EXPECT_TRUE(cls != 1 && cls != 3) << "the brigade must be line troops";
    return stack;
  }

  // Changes control in Ardenia's own record of the region, then updates the common record to
  // match.
  void SetControl(int32_t control) {
    ardenia_->Regions->Fetch(PostureCoast, true)->SetControl(control);
    game_.RegionCmns->Update(PostureCoast, 16);
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
};

TEST_F(StackPostureTest, ThePostureFollowsTheStacksGround) {
  // Fields ending in 2 are the expected results; the others set up the stack and its ground.
  struct Case {
    std::string what;
    int32_t posture, roe;
    bool sheltered, assault, landed;
    int32_t control, posture2, roe2;
    bool assault2;
  };
  // Rows pair up around the limits: control equal to ctlContested forces the offensive and one
  // more does not, while a landing is forced only below ctlNoBeachHead, not at it. The marched-in
  // row has the same control as the first landing and differs only in how the stack arrived.
  // Expected rules of engagement go with the final posture: 1 for offensive, 2 for defensive, 3
  // for passive.
  const std::vector<Case> cases = {
      {"sheltered and offensive", psOffensive, 2, true, true, false, 100, psDefensive, 2, false},
      {"ordered to assault", psDefensive, 2, false, true, false, 100, psOffensive, 1, true},
      {"on contested ground", psDefensive, 2, false, false, false, ctlContested, psOffensive, 1, false},
      {"on ground held one above contested", psDefensive, 2, false, false, false, ctlContested + 1, psDefensive, 2,
       false},
      {"passive on contested ground", psPassive, 1, false, false, false, 0, psPassive, 3, false},
      {"sheltered on contested ground", psDefensive, 2, true, false, false, 0, psDefensive, 2, false},
      {"landed below a beachhead", psDefensive, 2, false, false, true, ctlNoBeachHead - 1, psOffensive, 1, false},
      {"landed on a beachhead", psDefensive, 2, false, false, true, ctlNoBeachHead, psDefensive, 2, false},
      {"marched in below a beachhead", psDefensive, 2, false, false, false, ctlNoBeachHead - 1, psDefensive, 2,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetControl(c.control);
    TGroup* stack = Brigade();
    stack->Posture = c.posture;
    stack->SetROE(c.roe);
    stack->InStructure = c.sheltered ? 1 : 0;
    if (c.assault) stack->SetOrder(AssaultOrder, true, false);
    // Having the gulf as its previous place is what makes the stack count as landed from the sea.
    if (c.landed) stack->PrevSubSpace = PostureGulf;
    // Reads the posture, order, shelter, origin and control set above, so it has to come after
    // them.
    stack->FixPosture();
    EXPECT_EQ(stack->Posture, c.posture2);
    EXPECT_EQ(stack->GetROE(), c.roe2);
    EXPECT_EQ(stack->HasOrder(AssaultOrder), c.assault2);
    // Removes the stack so that the next row starts without it on the same coast.
    ardenia_->KillGroup(stack, false);
  }
}

// A stack that failed its activation loses its offensive posture and is told so, unless its ground forces it to fight.
TEST_F(StackPostureTest, AnInactiveStackOnContestedGroundStaysOffensive) {
  // Here posture and roe are expected results, unlike the inputs of the same name in the test
  // above.
  struct Case {
    int32_t control, posture, roe;
    bool told;
  };
  // Both rows start offensive with rules of engagement 1. At ctlContested the stack stays
  // offensive, moves to 2 and gets no message; one point higher it turns defensive, keeps 1 and is
  // told.
  for (const Case& c : std::vector<Case>{{ctlContested, psOffensive, 2, false},
                                         {ctlContested + 1, psDefensive, 1, true}}) {
    SCOPED_TRACE(c.control);
    SetControl(c.control);
    TGroup* stack = Brigade();
    TGroup* leader = ardenia_->CreateUnitInRegion(PostureCoast, PostureGeneral, false, false);
    // The general is created as a group of its own and joined to the brigade; FindLeader then has
    // to pick it before the leader unit can be marked inactive.
    stack->AddGroup(leader, true, false);
    stack->FindLeader();
    ASSERT_NE(stack->GetLeaderUnit(), nullptr);
    stack->GetLeaderUnit()->Activated = 0;
    stack->Posture = psOffensive;
    stack->SetROE(1);
    // The demo's own stacks on the coast stay out of it.
    for (TGroup* other : ardenia_->Regions->Fetch(PostureCoast, true)->Groups)
      if (other != stack) other->Posture = psDefensive;
    // Cleared after the setup, so that only messages from the activation check are counted.
    ardenia_->Events->Clear();
    ASSERT_TRUE(game_.Host->CheckActivation());
    EXPECT_EQ(stack->Posture, c.posture);
    EXPECT_EQ(stack->GetROE(), c.roe);
    // The count covers the whole faction, not this stack alone, so another offensive stack on the
    // coast could disturb it.
    int32_t told = 0;
    for (int32_t i = 0; i < ardenia_->Events->Count(); ++i)
      if (ardenia_->Events->GetEvent(i)->EventType == 56) ++told;
    EXPECT_EQ(told, c.told ? 1 : 0);
    ardenia_->KillGroup(stack, false);
  }
}

}  // namespace
}  // namespace tolk
