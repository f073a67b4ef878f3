// The computer opponent's test world: the demo game it is built on.
#include "ai/ai_world_fixture.h"

#include "map/areas.h"

namespace tolk::testing {

// The rules of the computer opponent need the demo's three nations and their theatres; a demo that lost them
// would leave every test of those rules returning early.
TEST_F(AIWorldTest, TheDemoGameHasTheNationsAndTheatresTheRulesRead) {
  EXPECT_EQ(Engine->GameSim, &Game);
  ASSERT_NE(Theaters, nullptr);
  EXPECT_GE(Theaters->Count(), 2);
}

}  // namespace tolk::testing
