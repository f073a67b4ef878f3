// Tests of the retreat-chance term that the best retreat ability of a stack's leaders gives.
#include <algorithm>

#include <gtest/gtest.h>

#include "definitions/abilities.h"
#include "forces/detection_links.h"
#include "forces/group.h"
#include "map/battle_links.h"
#include "map/region_world.h"

namespace tolk::testing {
namespace {

constexpr int32_t RetreatAbilityBrenn = 1;

// A leaderless stack in Brenn: the region has no leader to lend an ability,
// so the stack's own best ability (a stand-in) counts.
class RetreatAbilityTest : public ::testing::Test {
 protected:
  RetreatAbilityTest() : World(SmallMap()) {
    Aldor = &World.AddFaction(1, "Aldor", "ALD");
    Ability.Def = &Def;
    Ability.EffLevel = 3;
    Def.Kind = 11;
    Def.Params[0] = 5;
    Links.GroupBestLeaderAbility = [this](const TGroup&, int32_t kind, TSubUnit*) {
      AskedKind = kind;
      return Offered ? &Ability : nullptr;
    };
    detection_links::SetDetectionLinkOverrides(&Links);
  }
  ~RetreatAbilityTest() override { detection_links::SetDetectionLinkOverrides(nullptr); }

  RegionWorld World;
  FakeFaction* Aldor = nullptr;
  TAbiDef Def;
  TAbiSubU Ability;
  bool Offered = true;
  int32_t AskedKind = -1;
  detection_links::TDetectionLinkOverrides Links;
};

TEST_F(RetreatAbilityTest, LevelAndBaseCountWithinTheAbilitysLimits) {
  TGroup& stack = World.AddStack(*Aldor, RetreatAbilityBrenn, 10);
  const int32_t need = stack.GetCommandNeed();
  struct Case {
    int32_t MaxNeed, LastRound, Round, Expected;
  };
  // 10 per level above the first plus the base of 5; a Param2 above the
  // stack's command need, or a round after Param1, leaves it out (0: no limit).
  const Case table[] = {
      {0, 0, 0, 25},
      {0, 0, 4, 25},
      {need, 0, 2, 25},
      {std::max(need + 1, 1), 0, 2, 0},
      {0, 2, 2, 25},
      {0, 3, 2, 25},
      {0, 1, 2, 0},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(::testing::Message() << c.MaxNeed << " " << c.LastRound << " " << c.Round);
    Def.Params[2] = c.MaxNeed;
    Def.Params[1] = c.LastRound;
    EXPECT_EQ(battle_links::RetreatAbilityBonus(stack, c.Round), c.Expected);
  }
  EXPECT_EQ(AskedKind, 11);
  Offered = false;
  EXPECT_EQ(battle_links::RetreatAbilityBonus(stack, 0), 0);
}

}  // namespace
}  // namespace tolk::testing
