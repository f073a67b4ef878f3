// A hosted turn of the demo game in which the computer opponent, playing Volskaya, sends a commerce ship to its
// convoy box: the orders file carries the ship in a stack of its own in the box, the intake settles it there, and
// no stack is left empty behind it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/log.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosted_ai_fixture.h"

namespace tolk {
namespace {

constexpr int32_t CommerceLienneBight = 21;    // Volskaya's convoy box in the demo's fleet event
constexpr int32_t CommerceVolTransports = 23;  // the Volskayan transport flotilla: its ships carry "*CommerceShip*"

class HostedCommerceShipsTest : public testing::HostedAIDemoTest {};

// Rests on the demo's fleet event (Volskaya's convoy box in the Lienne Bight and its convoy there), brought onto
// the copy before the turn, and on the transport flotilla of Volskaya's home fleet, which lies outside every box:
// a ship outside a box is always sent. Which box gets it hangs on the draws of the rescoring: any of Volskaya's.
TEST_F(HostedCommerceShipsTest, ACommerceShipSentToItsConvoyBoxArrivesThereInAStackOfItsOwn) {
  int32_t flotilla = -1, homeFleet = -1, homeRegion = -1;
  ASSERT_NO_FATAL_FAILURE(CopyDemoGameEditing([&](TGameSim& sim) {
    RunDemoIncludeAt(sim, "DemoAIFleetOps.inc", "1850/01/30");
    TFaction* volskaya = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskaya, nullptr);
    ASSERT_TRUE(volskaya->ConvoyBoxes.HasKey(CommerceLienneBight));
    TGroup* home = Named(volskaya, "VOL Home Fleet");
    ASSERT_NE(home, nullptr);
    ASSERT_GT(home->Count(), 1) << "the flotilla leaves its fleet in a stack of its own";
    homeFleet = home->UID;
    homeRegion = home->StartSubSpace;
    ASSERT_NE(homeRegion, CommerceLienneBight);
    for (int32_t u = 0; u < home->Count(); ++u)
      if (home->GetUnit(u)->UnitType == CommerceVolTransports) flotilla = home->GetUnit(u)->UID;
    ASSERT_NE(flotilla, -1);
  }));

  ResetLogger();
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  EXPECT_EQ(testing::CountLogLinesWith({"Redeploying Commerce Fleet for", "Empire of Volskaya",
                                        std::to_string(flotilla) + " Volsk Transport Flotilla"}),
            1);
  EXPECT_EQ(testing::CountLogLinesWith({std::to_string(flotilla), "can't be attached to group"}), 0);

  InspectHostFile([&](TGameSim& sim) {
    TFaction* volskaya = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskaya, nullptr);
    TUnit* unit = volskaya->GetUnitByUID(flotilla, true);
    ASSERT_NE(unit, nullptr) << "the flotilla is still in the game";
    TGroup* stack = unit->GetParentGroup();
    ASSERT_NE(stack, nullptr);
    EXPECT_TRUE(volskaya->ConvoyBoxes.HasKey(stack->StartSubSpace)) << stack->StartSubSpace;
    EXPECT_NE(stack->StartSubSpace, homeRegion);
    EXPECT_EQ(unit->StartSubSpace, stack->StartSubSpace);
    EXPECT_EQ(stack->GetKind(), NavalKind);
    // The fleet it left (the computer opponent may have renamed it: found by its UID) keeps its other ships, and
    // no stack of Volskaya stands empty.
    TGroup* home = volskaya->GetGroupByUID(homeFleet, true);
    ASSERT_NE(home, nullptr);
    EXPECT_NE(home, stack);
    EXPECT_GT(home->Count(), 0);
    for (const TGroup* group : volskaya->Groups()) EXPECT_GT(group->Count(), 0) << group->GetName();
  });
}

}  // namespace
}  // namespace tolk
