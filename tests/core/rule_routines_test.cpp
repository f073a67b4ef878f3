// Tests of the shared rule routines: the OMB percentage, the family-code check and tag requirements.
#include "core/rule_routines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/shared_constants.h"
#include "settings/settings.h"

namespace tolk {
namespace {

class RuleRoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettingsToDefaults(); }
  void TearDown() override { ResetSettingsToDefaults(); }
};

TEST_F(RuleRoutinesTest, OMBHandlingPercentFollowsTheSetting) {
  struct Case {
    int32_t setting;
    int32_t percent;
  } cases[] = {{0, 100}, {1, 75}, {2, 66}, {3, 50}, {4, 100}, {-1, 100}, {INT32_MAX, 100}};
  for (const Case& c : cases) {
    OMBHandling = c.setting;
    EXPECT_EQ(OMBHandlingPercent(), c.percent) << c.setting;
  }
}

TEST_F(RuleRoutinesTest, OMBHandlingPercentAtTheDefaultIsFull) { EXPECT_EQ(OMBHandlingPercent(), 100); }

TEST_F(RuleRoutinesTest, IsKnownFamilyAcceptsExactlyTheFamilyOrderCodes) {
  struct Case {
    int32_t code;
    bool known;
  } cases[] = {{199, false}, {0, true},   {121, true},  {13, false}, {-1, false}, {95, true},
               {98, true},   {100, true}, {101, false}, {122, false}, {52, true}, {77, false}};
  for (const Case& c : cases) EXPECT_EQ(IsKnownFamily(c.code), c.known) << c.code;
  for (int32_t code : FamilyOrder) EXPECT_TRUE(IsKnownFamily(code)) << code;
  int known = 0;
  for (int32_t code = -5; code <= 300; ++code) known += IsKnownFamily(code) ? 1 : 0;
  EXPECT_EQ(known, 52);
}

TEST_F(RuleRoutinesTest, MeetsRequirementComparesNameAndLevelOfTheFirstMatch) {
  struct Case {
    std::string requirement;
    std::string list;
    bool met;
  } cases[] = {
      {"Elite 2", "elite", false},                // a missing level counts as 1
      {"Elite 2", "elite 3", true},
      {"Elite 2", "ELITE 2", true},               // equal level is enough
      {"Elite 2", "Elite 1|Elite 5", false},      // only the first match counts
      {"Elite 2", "Guard 4|Elite 5|", true},
      {"Elite", "Guard|Elite 0", false},          // level 0 is below the missing level 1
      {"Elite 0", "Elite 0", true},
      {"Elite", "Elite", true},
      {"Elite", "EliteGuard", false},             // names compare whole
      {"Elite", "Elite Guard", true},             // a level that is no integer counts as 1
      {"Elite 2", "Elite Guard", false},
      {"Elite x", "Elite", true},
      {"Elite 2 extra", "Elite 2 more", true},    // only the first two words matter
      {"  Elite 2", "|| Elite  2||", true},       // leading blanks and empty items are skipped
      {"*Mobilize*", "*Infantry*|*mobilize*|", true},
      {"*Mobilize*", "*Infantry*|", false},
      {"Elite", "", false},
      {"Elite -1", "Elite -3", false},
      {"Elite -3", "Elite -1", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MeetsRequirement(c.requirement, c.list), c.met) << c.requirement << " in " << c.list;
}

TEST_F(RuleRoutinesTest, MeetsAnyRequirementTriesEachAlternative) {
  struct Case {
    std::string requirements;
    std::string list;
    bool met;
  } cases[] = {
      {"*AskReparations*|*GiveReparations*", "*Peace*|*GiveReparations*|", true},  // only the second is there
      {"*AskReparations*|*GiveReparations*", "*askreparations*", true},
      {"*AskReparations*|*GiveReparations*", "*Peace*|", false},
      {"Elite 3|Guard 2", "Elite 2|Guard 2", true},
      {"Elite 3|Guard 3", "Elite 2|Guard 2", false},
      {"||Guard||", "Guard", true},
      {"", "Guard|", false},  // no alternative is never met
      {"", "", false},
      {"Guard", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MeetsAnyRequirement(c.requirements, c.list), c.met) << c.requirements << " in " << c.list;
}

}  // namespace
}  // namespace tolk
