// The regions of a listing answered from marks: after each listing of a sequence, every UID asked is held exactly
// when the last listing holds it, whatever the listings before held.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "ai/ai_region_reach.h"
#include "core/int_lists.h"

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

}  // namespace tolk::testing
