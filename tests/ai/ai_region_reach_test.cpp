// The regions of a listing answered from marks: after each listing of a sequence, every UID asked is held exactly
// when the last listing holds it, whatever the listings before held; and the listings of the radii around a region
// taken from one listing of the widest radius.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "ai/ai_region_reach.h"
#include "ai/ai_world_fixture.h"
#include "core/int_lists.h"
#include "map/region_table.h"

namespace tolk::testing {

namespace {

TIntList RegionList(const std::vector<int32_t>& uids) {
  TIntList list;
  for (const int32_t uid : uids) list.Add(uid);
  return list;
}

}  // namespace

TEST(AIRegionReach, EachListingHoldsItsOwnRegionsOnly) {
  struct Case {
    const char* name;
    std::vector<int32_t> regions;
  };
  // One after the other on the same marks: a wide listing, a narrower one inside it, one reaching past every UID
  // marked so far, one with a stack's region of nowhere, an empty one, and the wide one again.
  const std::vector<Case> sequence{
      {"wide", {4, 0, 7, 3, 12, 9, 1}},
      {"narrow", {7, 3}},
      {"past the marks", {3, 40, 41, 2}},
      {"nowhere", {-1, 5}},
      {"empty", {}},
      {"wide again", {4, 0, 7, 3, 12, 9, 1}},
      {"repeated", {6, 6, 6}},
  };
  TRegionReach reach;
  for (const Case& c : sequence) {
    reach.Mark(RegionList(c.regions));
    const std::unordered_set<int32_t> expected(c.regions.begin(), c.regions.end());
    for (int32_t uid = -3; uid <= 45; ++uid)
      EXPECT_EQ(reach.Contains(uid), expected.contains(uid)) << c.name << ", region " << uid;
  }
}

TEST(AIRegionReach, APartOfAListingHoldsItsFirstRegionsOnly) {
  const TIntList wide = RegionList({4, 0, 7, 3, 12, 9, 1});
  TRegionReach reach;
  for (size_t count = 0; count <= 9; ++count) {
    reach.Mark(wide, count);
    for (int32_t uid = -1; uid <= 13; ++uid) {
      bool expected = false;
      for (size_t i = 0; i < count && i < static_cast<size_t>(wide.Count()); ++i)
        expected = expected || wide.Get(static_cast<int32_t>(i)) == uid;
      EXPECT_EQ(reach.Contains(uid), expected) << "first " << count << ", region " << uid;
    }
  }
}

// Around every region of the demo map, each radius from none to past the map's width (where the rings stop before
// the widest radius) holds from the one listing exactly the regions a listing of that radius gives.
TEST_F(AIWorldTest, TheRingsOfTheWidestRadiusGiveTheRegionsOfEverySmallerOne) {
  ASSERT_NE(RegionDefs, nullptr);
  constexpr int32_t Widest = 14;
  TRegionReach reach;
  bool stoppedEarly = false;
  for (int32_t region = 0; region < RegionDefs->Count(); ++region) {
    TRegionRings rings;
    RegionDefs->GetRegionRings(region, rings.Regions, Widest, rings.Ends);
    stoppedEarly = stoppedEarly || rings.Ends.size() < static_cast<size_t>(Widest);
    for (int32_t radius = 0; radius <= Widest; ++radius) {
      TIntList listed;
      RegionDefs->GetRegionsList(region, listed, radius, true, nullptr);
      ASSERT_EQ(rings.Within(radius), static_cast<size_t>(listed.Count()))
          << "region " << region << ", radius " << radius;
      reach.Mark(rings.Regions, rings.Within(radius));
      const std::unordered_set<int32_t> expected(listed.begin(), listed.end());
      for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid)
        EXPECT_EQ(reach.Contains(uid), expected.contains(uid)) << "region " << region << ", radius " << radius;
    }
  }
  EXPECT_TRUE(stoppedEarly);
  // Without a listing (no map), no radius holds a region.
  EXPECT_EQ(TRegionRings{}.Within(0), 0u);
  EXPECT_EQ(TRegionRings{}.Within(3), 0u);
}

// The listings kept per region give, one ask after another, what a fresh listing of the table gives: for regions
// asked again, for another number of steps (which starts the listings afresh), for UIDs outside the table and once
// emptied.
TEST_F(AIWorldTest, KeptListingsGiveTheRegionsOfAFreshListing) {
  ASSERT_NE(RegionDefs, nullptr);
  struct Ask {
    int32_t region, steps;
    bool clearFirst;
  };
  std::vector<Ask> asks;
  for (int32_t region = 0; region < RegionDefs->Count(); ++region) asks.push_back({region, 3, false});
  for (int32_t region = RegionDefs->Count() - 1; region >= 0; region -= 3) asks.push_back({region, 3, false});
  asks.push_back({-1, 3, false});
  asks.push_back({RegionDefs->Count(), 3, false});
  for (int32_t region = 0; region < RegionDefs->Count(); region += 2) asks.push_back({region, 1, false});
  for (int32_t region = 0; region < RegionDefs->Count(); region += 5) asks.push_back({region, 3, false});
  asks.push_back({0, 0, false});
  asks.push_back({2, 3, true});
  asks.push_back({2, 3, false});
  TRegionListings listings;
  for (const Ask& ask : asks) {
    if (ask.clearFirst) listings.Clear();
    TIntList fresh;
    RegionDefs->GetRegionsList(ask.region, fresh, ask.steps, true, nullptr);
    const TIntList& kept = listings.Around(*RegionDefs, ask.region, ask.steps);
    EXPECT_EQ(std::vector<int32_t>(kept.begin(), kept.end()), std::vector<int32_t>(fresh.begin(), fresh.end()))
        << "region " << ask.region << ", steps " << ask.steps;
  }
}

}  // namespace tolk::testing
