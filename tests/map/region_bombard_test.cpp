// The bombarding stacks on the shores of a water region: the enemy and friendly fire a faction's record of the water meets.
#include <cstdint>
#include <set>

#include <gtest/gtest.h>

#include "core/log.h"
#include "forces/group.h"
#include "map/region.h"
#include "map/region_rule_links.h"
#include "map/region_world.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

constexpr int32_t BombardBrenn = 1, BombardCorvel = 2, BombardGreySound = 4;

// The small map's Grey Sound, with the shores Brenn and Corvel; Aldor holds a
// record of the water. Every stack may bombard with a power of 10 plus its
// UID's last digit, and every question whether a faction is an enemy of
// another is counted.
class RegionBombardTest : public ::testing::Test {
 protected:
  RegionBombardTest() : World(SmallMap()) {
    Aldor = &World.AddFaction(1, "Aldor", "ALD");
    Belmar = &World.AddFaction(2, "Belmar", "BEL");
    Cyrin = &World.AddFaction(3, "Cyrin", "CYR");
    RuleLinks.GroupCanBombard = [](const TGroup&) { return true; };
    RuleLinks.GroupPower = [](const TGroup& group) { return 10 + group.UID % 10; };
    region_rule_links::SetRegionRuleLinkOverrides(&RuleLinks);
    World.Links.FactionIsEnemyOfUID = [this](const TFaction& f, int32_t other) {
      ++Asked;
      if (LoggingFaction == FakeFaction::Of(f).UID) WriteLog({"RegionBombardTest", "asked"}, LogError);
      return FakeFaction::Of(f).AtWarWith.count(other) > 0;
    };
  }
  ~RegionBombardTest() override { region_rule_links::SetRegionRuleLinkOverrides(nullptr); }

  RegionWorld World;
  region_rule_links::TRegionRuleLinkOverrides RuleLinks;
  FakeFaction* Aldor = nullptr;
  FakeFaction* Belmar = nullptr;
  FakeFaction* Cyrin = nullptr;
  int32_t Asked = 0;
  int32_t LoggingFaction = -1;
};

// Belmar's and Cyrin's stacks on both shores: the enemy fire sums the power of
// the stacks whose faction is at war with Aldor, and each faction is asked
// once for all its stacks.
TEST_F(RegionBombardTest, EnemyFireSumsTheEnemyStacksOfBothShoresAskingEachFactionOnce) {
  struct Case {
    const char* name;
    std::set<int32_t> belmarWars, cyrinWars;
    bool found;
    int32_t power;
  } cases[] = {
      {"no enemy", {}, {}, false, 0},
      {"Belmar at war", {1}, {}, true, 11 + 12 + 15 + 16},
      {"Cyrin at war", {}, {1}, true, 13 + 14 + 17},
      {"both at war", {1}, {1}, true, 11 + 12 + 13 + 14 + 15 + 16 + 17},
  };
  World.AddStack(*Belmar, BombardBrenn, 11);
  World.AddStack(*Belmar, BombardBrenn, 12);
  World.AddStack(*Cyrin, BombardBrenn, 13);
  World.AddStack(*Cyrin, BombardCorvel, 14);
  World.AddStack(*Belmar, BombardCorvel, 15);
  World.AddStack(*Belmar, BombardCorvel, 16);
  World.AddStack(*Cyrin, BombardCorvel, 17);
  const TRegion& water = World.Record(*Aldor, BombardGreySound);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Belmar->AtWarWith = c.belmarWars;
    Cyrin->AtWarWith = c.cyrinWars;
    Asked = 0;
    int32_t power = 0;
    EXPECT_EQ(water.GetAdjEnemyBombard(power), c.found);
    EXPECT_EQ(power, c.power);
    EXPECT_EQ(Asked, 2);  // Belmar and Cyrin, once each
    EXPECT_EQ(water.HasAdjEnemyBombard(), c.found);
  }
  // An answer that writes a log line is asked again by each stack of its faction.
  LoggingFaction = Belmar->UID;
  const int before = CountLogLinesWith({"RegionBombardTest", "asked"});
  int32_t power = 0;
  EXPECT_TRUE(water.GetAdjEnemyBombard(power));
  EXPECT_EQ(CountLogLinesWith({"RegionBombardTest", "asked"}) - before, 4);
}

}  // namespace
}  // namespace tolk::testing
