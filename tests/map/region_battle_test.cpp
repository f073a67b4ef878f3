// Tests of the shelter capacity, the overcrowding coefficient and the rules-of-engagement tables of a region's battle.
#include <gtest/gtest.h>

#include <memory>

#include "definitions/structures.h"
#include "forces/group.h"
#include "map/region_common.h"
#include "map/region_world.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;
using testing::RegionWorld;

// Fixed tables of cases check how a region's battle scales combat by crowding in a shelter and by
// a group's rules of engagement. The fixture builds a small world with one faction, whose UID owns
// each structure that Make creates. Those structures go by pointer into the capacity and
// overcrowding queries, while the engagement test sets process-wide rule variables and restores
// them at its end.
class RegionBattleTest : public ::testing::Test {
 protected:
  RegionBattleTest() : World(testing::SmallMap()), Ard(World.AddFaction(1000101, "Ardenia", "ARD")) {}

  // The caller owns the result. Level is set after InitStructureStruc has filled the record, so
  // the requested level is the one Create sees.
  std::unique_ptr<TStructure> Make(int32_t defUID, int32_t level) {
    TStructureStruc rec;
    InitStructureStruc(rec, defUID, Ard.UID);
    rec.Level = level;
    return TStructure::Create(&List, rec);
  }

  RegionWorld World;
  // Must stay declared after World: members are initialised in declaration order, and this
  // reference is bound from World.AddFaction.
  testing::FakeFaction& Ard;
  TStructures List{2};
  TRegionCmns Commons{nullptr, nullptr};
};

TEST_F(RegionBattleTest, ShelterCapacityAndOvercrowding) {
  const auto city1 = Make(testing::CityDef, 1);
  const auto city2 = Make(testing::CityDef, 2);
  const auto fort2 = Make(testing::FortDef, 2);
  // Capacity grows with level: a city of level 2 holds 20 and a fort of level 2 holds 50, and a
  // null structure gives 0.
  EXPECT_EQ(Commons.GetShelterCapacity(city2.get()), 20);
  EXPECT_EQ(Commons.GetShelterCapacity(fort2.get()), 50);
  EXPECT_EQ(Commons.GetShelterCapacity(nullptr), 0);
  const auto fort1 = Make(testing::FortDef, 1);
  // The excess over capacity, divided by capacity, is multiplied by a factor for the side: -10
  // inside, -20 inside in an assault, 20 outside, 30 outside in an assault. For 42 in city1 of
  // capacity 10, 32 / 10 x -20 = -64 gives 36.
  struct Case {
    int32_t sheltered;
    TStructure* structure;
    bool inside, assault;
    float coeff;
  } cases[] = {
      // The coefficient keeps its fraction: 3 over a capacity of 20 is 0.15.
      {23, city2.get(), true, false, 98.5f},    // 100 + 0.15 x -10
      {23, city2.get(), false, true, 104.5f},   // 100 + 0.15 x 30
      {23, city2.get(), true, true, 97.0f},     // 100 + 0.15 x -20
      {21, city2.get(), false, false, 101.0f},  // one over the capacity already counts
      {26, fort1.get(), false, false, 100.8f},  // 100 + 1 / 25 x 20
      {25, fort1.get(), false, false, 100.0f},  // at the capacity
      // The bounds: 36 and 298 stay, 34 and 301 are held at 35 and 300.
      {42, city1.get(), true, true, 36.0f},
      {43, city1.get(), true, true, 35.0f},
      {76, city1.get(), false, true, 298.0f},
      {77, city1.get(), false, true, 300.0f},
      {30, city2.get(), true, true, 90},     // 100 + 0.5 x -20
      {30, city2.get(), false, true, 115},   // 100 + 0.5 x 30
      {30, city2.get(), true, false, 95},    // 100 + 0.5 x -10
      {30, city2.get(), false, false, 110},  // 100 + 0.5 x 20
      {120, city1.get(), true, true, 35},    // -120 is held at 35
      {120, city1.get(), false, true, 300},  // 430 is held at 300
      {20, city2.get(), true, true, 100},    // not above the capacity
      {0, city2.get(), true, true, 100},
      {30, nullptr, true, true, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sheltered << (c.inside ? " inside" : " outside")
                                      << (c.assault ? " assault" : ""));
    // Compared with a tolerance of a few float steps, since values such as 100.8 have no exact
    // binary form.
    EXPECT_FLOAT_EQ(Commons.GetOvercrowdingCoeff(c.sheltered, c.structure, c.inside, c.assault), c.coeff);
  }
}

TEST_F(RegionBattleTest, RulesOfEngagementReadTheListOfRoeAndPosture) {
  rulROE = true;
  // With ROE 2, posture 0 reads list 2, while postures 1 and 2 both read list 6. Each list holds
  // one value per round, from round 0.
  roeCombatCoeffOwn[2] = {90, 80, 70};
  roeCombatCoeffOwn[6] = {60, 50, 40};
  TGroup group;
  group.ROE = 2;
  struct Case {
    int32_t posture, round, value;
  } cases[] = {{0, 0, 90}, {0, 2, 70}, {1, 0, 60}, {2, 1, 50}, {0, 3, 100}, {1, 3, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.posture * 10 + c.round);
    group.Posture = c.posture;
    EXPECT_EQ(Commons.ROE_GetCombatCoeffOwn(&group, c.round), c.value);
  }
  // Both cases of round 3 run past the three entries: each falls back to 100 and logs one line.
  EXPECT_EQ(CountLogLinesWith({"TRegionCmns.ROE_GetCombatCoeffOwn", "Round number not defined", "3"}), 2);
  // With the rule off the lists are ignored: round 0 gives 100, not a listed value.
  rulROE = false;
  EXPECT_EQ(Commons.ROE_GetCombatCoeffOwn(&group, 0), 100);
  // The lists outlive the test, so they are emptied for whichever test runs next.
  roeCombatCoeffOwn[2].clear();
  roeCombatCoeffOwn[6].clear();
}

}  // namespace
}  // namespace tolk
