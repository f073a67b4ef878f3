// Tests of the pinning of a moving stack: an enemy holding the region it leaves stops it when it sees it and the next region lacks the control the stack needs.
#include <gtest/gtest.h>

#include "forces/detection_links.h"
#include "forces/group.h"
#include "forces/movement_links.h"
#include "map/region_world.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

constexpr int32_t Brenn = 1, Corvel = 2, GreySound = 4;

// Aldor's stack in Brenn, where Belmar holds the most control; an enemy
// defence of 30 in Corvel makes a stack of evasion 1 need 28 allied control.
class StackPinningTest : public ::testing::Test {
 protected:
  StackPinningTest() : World(SmallMap()) {
    Aldor = &World.AddFaction(1, "Aldor", "ALD");
    Belmar = &World.AddFaction(2, "Belmar", "BEL");
    Aldor->AtWarWith = {2};
    Belmar->AtWarWith = {1};
    World.Record(*Belmar, Brenn).Control = 60;
    World.Record(*Aldor, Brenn).Control = 40;
    World.RebuildCommons();
    Links.RegionEnemyDefence = [](int32_t, int32_t) { return 30; };
    Links.RegionAlliedControl = [this](TFaction&, int32_t) { return AlliedControl; };
    Links.RegionDetectionLevel = [this](int32_t, TFaction* faction, int32_t) {
      Asked = faction;
      return Detection;
    };
    detection_links::SetDetectionLinkOverrides(&Links);
  }
  ~StackPinningTest() override { detection_links::SetDetectionLinkOverrides(nullptr); }

  // A fresh stack each time, so that no cached value carries over.
  TGroup& Mover(int32_t uid) {
    TGroup& stack = World.AddStack(*Aldor, Brenn, uid, 0, 1);  // inside: evasion 1
    stack.HideCache = 5;
    return stack;
  }

  RegionWorld World;
  FakeFaction* Aldor = nullptr;
  FakeFaction* Belmar = nullptr;
  detection_links::TDetectionLinkOverrides Links;
  int32_t AlliedControl = 10;
  int32_t Detection = 5;
  TFaction* Asked = nullptr;
};

TEST_F(StackPinningTest, ASeenStackWithoutEnoughControlIsPinned) {
  EXPECT_TRUE(movement_links::GroupIsPinned(Mover(10), Corvel));
  EXPECT_EQ(Asked, Belmar->AsFaction());  // the holder of Brenn is the one who must see it

  AlliedControl = 28;
  EXPECT_FALSE(movement_links::GroupIsPinned(Mover(11), Corvel));
}

TEST_F(StackPinningTest, NoPinningAtSeaWithoutEnemyHolderOrAfterRetreat) {
  EXPECT_FALSE(movement_links::GroupIsPinned(Mover(10), GreySound));

  TGroup& retreated = Mover(12);
  retreated.RetreatTested = 1;
  retreated.DisengageFactionUID = -1;
  EXPECT_FALSE(movement_links::GroupIsPinned(retreated, Corvel));

  // At peace the holder of the region does not stop anyone.
  Aldor->AtWarWith.clear();
  Belmar->AtWarWith.clear();
  EXPECT_FALSE(movement_links::GroupIsPinned(Mover(13), Corvel));
}

}  // namespace
}  // namespace tolk::testing
