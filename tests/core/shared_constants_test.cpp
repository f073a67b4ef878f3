// Tests of the shared constants' shapes and the user and machine name queries.
#include "core/shared_constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "platform/system_info.h"

namespace tolk {
namespace {

TEST(SharedConstantsTest, RelationBounds) {
  // Valid relations run from -100 to 100. The unset marker -999 must stay below that range, or an
  // unset relation could be taken for a real, very bad one.
  EXPECT_EQ(RelationMax, 100);
  EXPECT_EQ(RelationMin, -100);
  EXPECT_EQ(RelationUnset, -999);
  EXPECT_LT(RelationUnset, RelationMin);
}

TEST(SharedConstantsTest, RangeNamesBuildTheModelKeys) {
  // A model key is the range name plus a suffix, so the spelling and the index of each name both
  // matter: index 0 gives "Close", hence "Close_OffFire".
  EXPECT_EQ(RangeNames[0] + "_OffFire", "Close_OffFire");
  EXPECT_EQ(RangeNames[3], "Long");
  EXPECT_EQ(RangeNames[1], "Short");
  EXPECT_EQ(RangeNames[2], "Medium");
}

TEST(SharedConstantsTest, FamilySetsSplitTheFamilyOrder) {
  std::vector<int32_t> joined(LandFamilies.begin(), LandFamilies.end());
  joined.insert(joined.end(), NavalFamilies.begin(), NavalFamilies.end());
  joined.insert(joined.end(), AirFamilies.begin(), AirFamilies.end());
  // The joining order land, naval, air is part of the check. This form of std::equal also fails
  // when the two lengths differ, so a family missing from one side is caught.
  EXPECT_TRUE(std::equal(joined.begin(), joined.end(), FamilyOrder.begin(), FamilyOrder.end()));
  EXPECT_EQ(std::set<int32_t>(FamilyOrder.begin(), FamilyOrder.end()).size(), 52u);
  EXPECT_EQ(LandFamilies.front(), 0);
  EXPECT_EQ(LandFamilies.back(), 76);
  // 52 and 53 follow 57; naval 98 comes second and 95 last.
  const auto at57 = std::find(FamilyOrder.begin(), FamilyOrder.end(), 57);
  // Stops the test here if 57 is gone, because the next lines read past the iterator.
  ASSERT_NE(at57, FamilyOrder.end());
  EXPECT_EQ(*(at57 + 1), 52);
  EXPECT_EQ(*(at57 + 2), 53);
  EXPECT_EQ(NavalFamilies[1], 98);
  EXPECT_EQ(NavalFamilies.back(), 95);
  EXPECT_EQ(AirFamilies.front(), 111);
  EXPECT_EQ(AirFamilies.back(), 121);
}

TEST(SharedConstantsTest, AFamilysRankIsItsPlaceInTheOrderAndTheOrdersSizeOutsideIt) {
  for (size_t i = 0; i < FamilyOrder.size(); ++i) EXPECT_EQ(FamilyOrderRank(FamilyOrder[i]), i) << FamilyOrder[i];
  // Covers gaps between listed ids as well as both ends of int32_t. The size is one past the last
  // valid rank, so a caller must compare before using the rank as an index.
  for (const int32_t outside : {-1, 1, 13, 77, 101, 122, 127, 128, 1000, INT32_MIN, INT32_MAX})
    EXPECT_EQ(FamilyOrderRank(outside), FamilyOrder.size()) << outside;
}

TEST(SharedConstantsTest, AgendaApplyOrderIsKeptExactly) {
  EXPECT_EQ(AgendaApplyOrder[4], 11);
  EXPECT_EQ(AgendaApplyOrder[18], 11);
  // Id 11 is in the list twice, at places 4 and 18, so the list must not be sorted or stripped of
  // duplicates. The set below counts it once among its 33 ids.
  EXPECT_EQ(std::count(AgendaApplyOrder.begin(), AgendaApplyOrder.end(), 11), 2);
  for (int32_t absent : {7, 10, 15})
    EXPECT_EQ(std::count(AgendaApplyOrder.begin(), AgendaApplyOrder.end(), absent), 0) << absent;
  EXPECT_EQ(AgendaApplyOrder.front(), 1);
  EXPECT_EQ(AgendaApplyOrder.back(), 36);
  EXPECT_EQ(std::set<int32_t>(AgendaApplyOrder.begin(), AgendaApplyOrder.end()).size(), 33u);
}

TEST(SharedConstantsTest, UserAndMachineNamesComeFromTheSystem) {
  // Compared with the platform query instead of a fixed name, so the test holds on whichever
  // machine runs it.
  EXPECT_EQ(GetLoginUserName(), platform::UserName());
  EXPECT_EQ(GetMachineName(), platform::ComputerName());
}

}  // namespace
}  // namespace tolk
