// The ethnic and religious shares of a region's population, and its undiscovered and discovered resource sites.
#include <gtest/gtest.h>

#include "core/keyed_lists.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "map/region_common.h"
#include "map/region_world.h"

namespace tolk {
namespace {

using testing::RegionWorld;

constexpr int32_t Region = 1;
constexpr int32_t Franks = 10, Saxons = 11, Celts = 12;

class PopulationSharesTest : public ::testing::Test {
 protected:
  // The seed is fixed before anything is drawn, because picks and share rounding use random
  // numbers. The destructor sets it to 0 again so that 7 does not carry over into the tests that
  // follow.
  PopulationSharesTest() : World(testing::SmallMap()) { SetRandSeed(7); }
  ~PopulationSharesTest() override { SetRandSeed(0); }

  // Hands out the live record, so a test enters shares and sites directly. Region must exist on
  // the small map, since the pointer is not checked.
  TRegionCmn& Record() { return *World.Commons().Get(Region); }

  RegionWorld World;
};

TEST_F(PopulationSharesTest, MainAndSecondShares) {
  TRegionCmns& commons = World.Commons();
  EXPECT_EQ(commons.GetMainEthnic(Region), -1);
  // An empty region answers a main-group query with -1, but a pick with the random bag's own Empty
  // mark.
  EXPECT_EQ(commons.PickEthnic(Region, false), TRandomBag::Empty);
  Record().Ethnics.Add(Franks, 40);
  Record().Ethnics.Add(Saxons, 40);
  Record().Ethnics.Add(Celts, 20);
  EXPECT_EQ(commons.GetMainEthnic(Region), Franks);  // the first of equal shares
  EXPECT_EQ(commons.GetSecondEthnic(Region), Saxons);
  EXPECT_EQ(commons.GetEthnicShare(Region, Celts), 20);
  EXPECT_EQ(commons.GetEthnicShare(Region, 99), 0);
  EXPECT_EQ(commons.GetEthnicTotal(Region), 100);
  // The flag leaves the main group out of the draw. Franks hold 40 of 100, so 20 draws that
  // ignored the flag would almost surely hit them.
  for (int32_t i = 0; i < 20; ++i) EXPECT_NE(commons.PickEthnic(Region, true), Franks);
  Record().Religions.Add(1, 70);
  Record().Religions.Add(2, 30);
  EXPECT_EQ(commons.GetMainReligion(Region, -1), 1);
  // The second argument names a religion to leave out: without 1 and its 70, religion 2 leads with
  // 30.
  EXPECT_EQ(commons.GetMainReligion(Region, 1), 2);
  for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(commons.PickReligion(Region, true), 2);
}

TEST_F(PopulationSharesTest, ChangingAShareRescalesTheOthers) {
  TRegionCmns& commons = World.Commons();
  Record().Ethnics.Add(Franks, 60);
  Record().Ethnics.Add(Saxons, 40);
  commons.ChangeEthnicShare(Region, Franks, 20);
  // The changed group takes its new value as it is, 60 + 20 = 80; only the other one is scaled.
  EXPECT_EQ(commons.GetEthnicShare(Region, Franks), 80);
  const int32_t saxons = commons.GetEthnicShare(Region, Saxons);  // 40 x 100 / 120, rounded at random
  EXPECT_TRUE(saxons == 33 || saxons == 34) << saxons;
  // A share that falls to nothing goes; the rest fills the whole.
  commons.ChangeEthnicShare(Region, Franks, -80);
  EXPECT_FALSE(Record().Ethnics.HasKey(Franks));
  // Saxons, alone on 33 or 34, scale to exactly 100, so the earlier random rounding does not
  // matter here.
  EXPECT_EQ(commons.GetEthnicShare(Region, Saxons), 100);
  // A change of 0 does nothing; a new group needs at least 1.
  commons.ChangeEthnicShare(Region, Celts, 0);
  commons.ChangeEthnicShare(Region, Celts, -5);
  EXPECT_FALSE(Record().Ethnics.HasKey(Celts));
}

TEST_F(PopulationSharesTest, ResourceSites) {
  TRegionCmns& commons = World.Commons();
  EXPECT_EQ(commons.PickUndiscoveredResource(Region), -1);
  EXPECT_EQ(commons.PickDiscoveredResource(Region), -1);
  Record().ResSites.Add(3, 2);
  Record().ResSites.Add(4, 1);
  commons.DiscoverResource(Region, 4);
  EXPECT_EQ(commons.GetDiscoveredResource(Region, 4), 1);
  TDoubleList undiscovered;
  commons.GetUndiscoveredResources(Region, undiscovered);
  // Resource 4 had a single site, now discovered, so it drops out and only resource 3 is listed.
  ASSERT_EQ(undiscovered.Count(), 1);
  EXPECT_EQ(undiscovered.GetValue(3), 2);
  EXPECT_TRUE(commons.HasUndiscoveredResources(Region));
  EXPECT_EQ(commons.PickUndiscoveredResource(Region), 3);
  // One call for each of the two sites of resource 3.
  commons.DiscoverResource(Region, 3);
  commons.DiscoverResource(Region, 3);
  EXPECT_FALSE(commons.HasUndiscoveredResources(Region));
  EXPECT_EQ(commons.PickUndiscoveredResource(Region), -1);
  const int32_t picked = commons.PickDiscoveredResource(Region);
  EXPECT_TRUE(picked == 3 || picked == 4) << picked;
  EXPECT_EQ(commons.GetFreeResourceSites(Region, 3), 2);  // no structure uses them
  EXPECT_EQ(commons.GetFreeResourceSites(Region, -1), 0);
}

}  // namespace
}  // namespace tolk
