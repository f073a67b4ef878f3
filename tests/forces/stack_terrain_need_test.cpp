// The weight a stack must have carried over each terrain: the elements that cannot cross it on their own.
#include <climits>

#include "movement_world.h"

namespace tolk::testing {
namespace {

class StackTerrainNeedTest : public MovementWorldTest {
 protected:
  StackTerrainNeedTest() {
    Models->Get(Infantry)->Weight = 10;
    Models->Get(Guns)->Weight = 25;
    Models->Get(Leader)->MoveType = mtMediumFoot;
    // Shallow water is passable to the elements that may fall back to it.
    TerrainDefs->Get(Sea)->MoveCosts[0][mtShallow] = 4;
    brigade_ = AddUnitOf(stack_, BrigadeDef, "1st Brigade");  // three infantry, two guns
    detachment_ = AddUnitOf(stack_, SmallDef, "Outpost");     // one infantry
    AddUnitOf(stack_, LeaderDef, "General Brun");             // a leader of weight 1
  }

  int32_t Need(int32_t terrain) {
    stack_.CalcTerrainNeeds();
    return stack_.GetTerrainNeed(terrain);
  }

  TGroup& stack_ = Stack(*own_, LandRegion, "First Corps");
  TUnit* brigade_ = nullptr;
  TUnit* detachment_ = nullptr;
};

// Elements of one model differ by their own flags and by their stack's river order: each element is judged as
// itself, and one element that can never be carried makes the need one no capacity covers.
TEST_F(StackTerrainNeedTest, EachElementCountsByItsOwnPassage) {
  EXPECT_EQ(Need(Plain), 0);
  EXPECT_EQ(Need(Sea), 3 * 10 + 2 * 25 + 10 + 1);

  // One infantry element that may take to shallow water: only its own weight leaves the need.
  detachment_->GetSubUnit(0)->HostWaterFlag = 1;
  EXPECT_EQ(Need(Sea), 3 * 10 + 2 * 25 + 1);
  brigade_->GetSubUnit(1)->HostWaterFlag = 1;
  EXPECT_EQ(Need(Sea), 2 * 10 + 2 * 25 + 1);
  detachment_->GetSubUnit(0)->HostWaterFlag = 0;
  brigade_->GetSubUnit(1)->HostWaterFlag = 0;
  EXPECT_EQ(Need(Sea), 3 * 10 + 2 * 25 + 10 + 1);

  // The river order lets every element of the stack fall back to the water.
  stack_.Orders.Add(soRiverMove);
  EXPECT_EQ(Need(Sea), 0);
  stack_.Orders.Clear();

  // Guns that cannot be carried at all: no capacity covers the stack over the sea, and the plain still needs none.
  Models->Get(Guns)->Weight = -999;
  EXPECT_EQ(Need(Sea), INT_MAX);
  EXPECT_EQ(Need(Plain), 0);
}

}  // namespace
}  // namespace tolk::testing
