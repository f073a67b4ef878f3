// The redeployment of a faction's commerce ships, as the computer opponent's commerce asks it on the demo world:
// which stacks give up a merchantman (crowded waters, waters outside a convoy box, a box only on a roll of 96 or
// more, one per box), and where the merchantmen go (the convoy boxes by interest, one ship each).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_fleet_ops_fixture.h"
#include "core/random.h"
#include "forces/unit.h"

namespace tolk::testing {
namespace {

class CommerceShipsTest : public AIFleetOpsTest {
 protected:
  void SetUp() override {
    AIFleetOpsTest::SetUp();
    // Volskaya's merchantmen of the demo (its Home Fleet's transports) out of the way: only the merchantmen of
    // each case sail.
    for (TGroup* stack : Vol->Groups())
      if (stack->GetKind() == NavalKind && stack->GetAttributeValue("*CommerceShip*") > 0) {
        TGroup* merchantmen = stack;
        ASSERT_TRUE(Vol->KillGroup(merchantmen, false)) << stack->GetName();
      }
    Vol->ConvoyBoxes.Clear();
  }
  void TearDown() override {
    PreRolledIndex = -1;
    PreRolledDice.clear();
    AIFleetOpsTest::TearDown();
  }
  // Every roll of the hundred-sided die gives the value.
  static void RollEvery100(int32_t value) {
    PreRolledDice.assign(400, value);
    PreRolledIndex = 0;
  }
  // The commerce-ship elements of Volskaya's naval stacks in the region.
  int32_t ElementsIn(int32_t regionUID) const {
    int32_t elements = 0;
    for (const TGroup* stack : Vol->Groups())
      if (stack->GetKind() == NavalKind && stack->StartSubSpace == regionUID)
        elements += stack->GetAttributeValue("*CommerceShip*");
    return elements;
  }
  // The region each merchantman of the list stands in after the call.
  static std::vector<int32_t> WhereTheyStand(const std::vector<TUnit*>& units) {
    std::vector<int32_t> regions;
    for (const TUnit* unit : units) regions.push_back(unit->GetParentGroup()->StartSubSpace);
    return regions;
  }
};

// A merchantman in a convoy box stays unless the roll is 96 or more, or more than two commerce-ship elements share
// the waters; outside a box it is always taken. A taken ship goes to a box. (A transport unit of the demo holds two
// commerce-ship elements.)
TEST_F(CommerceShipsTest, AShipLeavesABoxOnlyOnARollOf96OrWhenTheWatersAreCrowded) {
  struct Case {
    const char* name;
    int32_t units;  // transport units in one stack
    bool inABox;    // the stack stands in Corlay Bight, a convoy box, else in the Gulf of Vaux
    int32_t roll;
    int32_t moved;
  } cases[] = {
      {"two elements in a box, roll 95", 1, true, 95, 0},
      {"two elements in a box, roll 96", 1, true, 96, 1},
      {"four elements in a box, roll 1", 2, true, 1, 1},
      {"two elements outside the boxes, roll 1", 1, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Vol->ConvoyBoxes.Add(FleetOpsCorlayBight, 10);
    Vol->ConvoyBoxes.Add(FleetOpsAldricRoads, 10);
    const int32_t origin = c.inABox ? FleetOpsCorlayBight : FleetOpsGulfOfVaux;
    AddFleet(*Vol, origin, "VOL Merchantmen", std::vector<int32_t>(static_cast<size_t>(c.units), FleetOpsTransports));
    const int32_t before = ElementsIn(origin);
    ASSERT_EQ(before, 2 * c.units);
    RollEvery100(c.roll);
    EXPECT_EQ(Vol->RedeployCommerceShips(true), c.moved);
    const int32_t inBoxes = ElementsIn(FleetOpsCorlayBight) + ElementsIn(FleetOpsAldricRoads);
    if (c.moved == 0) {
      EXPECT_EQ(ElementsIn(origin), before);
    } else if (c.inABox) {
      EXPECT_EQ(inBoxes, before) << "the ship stays within the boxes";
      EXPECT_EQ(ElementsIn(FleetOpsAldricRoads), 2) << "the other box, unserved, is wanted more";
    } else {
      EXPECT_EQ(ElementsIn(origin), 0);
      EXPECT_EQ(inBoxes, 2);
    }
    EXPECT_EQ(CountAILines("Redeploying Commerce Fleet for"), c.moved);
    EXPECT_EQ(CountAILines("will be relocated"), c.moved);
    TearDown();
  }
}

// Two stacks in one box give one ship between them; stacks outside the boxes each give one; the ships go to the
// boxes one each, the most wanted first, as long as there are boxes.
TEST_F(CommerceShipsTest, OneShipPerBoxAndOneBoxPerShip) {
  Vol->ConvoyBoxes.Add(FleetOpsCorlayBight, 10);
  Vol->ConvoyBoxes.Add(FleetOpsAldricRoads, 10);
  TGroup& first = AddFleet(*Vol, FleetOpsCorlayBight, "VOL First", {FleetOpsTransports});
  TGroup& second = AddFleet(*Vol, FleetOpsCorlayBight, "VOL Second", {FleetOpsTransports});
  TGroup& away1 = AddFleet(*Vol, FleetOpsGulfOfVaux, "VOL Away One", {FleetOpsTransports});
  TGroup& away2 = AddFleet(*Vol, FleetOpsGulfOfVaux, "VOL Away Two", {FleetOpsTransports});
  const std::vector<TUnit*> ships{first.GetUnit(0), second.GetUnit(0), away1.GetUnit(0), away2.GetUnit(0)};
  const int32_t stacks = Vol->GroupCount();
  const std::vector<int32_t> stackUIDs{first.UID, second.UID, away1.UID, away2.UID};
  RollEvery100(100);
  // Three ships are taken (one of the box's two, both from outside); two boxes take one each.
  EXPECT_EQ(Vol->RedeployCommerceShips(false), 2);
  EXPECT_EQ(CountAILines("Redeploying Commerce Fleet for"), 0) << "nothing is logged without the log flag";
  const std::vector<int32_t> regions = WhereTheyStand(ships);
  int32_t inCorlay = 0, inAldric = 0, inGulf = 0;
  for (int32_t region : regions) {
    inCorlay += region == FleetOpsCorlayBight;
    inAldric += region == FleetOpsAldricRoads;
    inGulf += region == FleetOpsGulfOfVaux;
  }
  EXPECT_EQ(inAldric, 1);
  EXPECT_EQ(inGulf, 1) << "the third ship taken finds no box left";
  EXPECT_EQ(inCorlay, 2);
  // A ship alone in its stack sails in a new stack of its own (the orders file never moves a stack of the map to
  // another region), and the stack it leaves is not kept empty.
  EXPECT_EQ(Vol->GroupCount(), stacks);
  for (const TGroup* stack : Vol->Groups()) EXPECT_GT(stack->Count(), 0) << stack->GetName();
  int32_t kept = 0;
  for (const TUnit* ship : ships)
    for (const int32_t uid : stackUIDs) kept += ship->GetParentGroup()->UID == uid;
  EXPECT_EQ(kept, 2) << "the two ships that sailed left their stacks";
  // The boxes are kept by interest, the highest first.
  ASSERT_EQ(Vol->ConvoyBoxes.Count(), 2);
  EXPECT_GE(Vol->ConvoyBoxes.Values().Get(0), Vol->ConvoyBoxes.Values().Get(1));
}

// Without a merchantman to take, nothing moves and the boxes keep their interests.
TEST_F(CommerceShipsTest, WithoutMerchantmenTheBoxesKeepTheirInterests) {
  Vol->ConvoyBoxes.Add(FleetOpsCorlayBight, 10);
  Vol->ConvoyBoxes.Add(FleetOpsAldricRoads, 30);
  EXPECT_EQ(Vol->RedeployCommerceShips(true), 0);
  EXPECT_EQ(Vol->ConvoyBoxes.GetValue(FleetOpsCorlayBight), 10);
  EXPECT_EQ(Vol->ConvoyBoxes.GetValue(FleetOpsAldricRoads), 30);
}

}  // namespace
}  // namespace tolk::testing
