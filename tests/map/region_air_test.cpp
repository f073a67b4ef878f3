// Tests of the air operations of a faction's region record: range, airbase, the reconnaissance target and the elements sent or gathered.
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/int_lists.h"
#include "core/random.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "map/region_air_links.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"
#include "map/region_world.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// The tests lean on the map's layout: Ardmoor, Corvel and Grey Sound all border Brenn, and Grey
// Sound is sea.
constexpr int32_t Ardmoor = 0, RegionAirBrenn = 1, RegionAirCorvel = 2, RegionAirGreySound = 4;

// How a stand-in stack sorts its air elements.
struct AirGrades {
  // Index 0 holds grade 1, index 2 grade 3. The pointers are borrowed from the fixture's Planes.
  std::vector<TSubUnit*> Mission[3];
  std::vector<TSubUnit*> Escort[3];
  std::vector<TSubUnit*> Combat[3];  // grade 1, 2, 3
};

// The small map with factions 1 (Aldor) and 2 (Belmar); the stacks' air
// values, the weather and the enemy power answer through the stand-ins.
class RegionAirTest : public ::testing::Test {
 protected:
  RegionAirTest() : World(SmallMap()) {
    Aldor = &World.AddFaction(1, "Aldor", "ALD");
    Belmar = &World.AddFaction(2, "Belmar", "BEL");
    // The flag is ignored: a region has enemies when the test put it in Opposing.
    RuleLinks.HasOpposingForces = [this](int32_t region, bool) { return Opposing.count(region) > 0; };
    region_rule_links::SetRegionRuleLinkOverrides(&RuleLinks);
    // A region without an entry has full flying weather, 100, so a test writes down only the
    // exceptions.
    AirLinks.AirMissionPercent = [this](int32_t region) {
      const auto found = AirShare.find(region);
      return found == AirShare.end() ? 100 : found->second;
    };
    AirLinks.RegionEnemyPower = [this](TFaction*, int32_t region) {
      const auto found = EnemyPower.find(region);
      return found == EnemyPower.end() ? 0 : found->second;
    };
    AirLinks.GroupHasAttribute = [this](const TGroup& group, const std::string& tag) {
      return tag == "*Airbase*" && Airbases.count(&group) > 0;
    };
    // The same set that grants the airbase attribute also gives a stack two elements of domain 1,
    // so one entry in Airbases drives both HasAirbase and HasAirUnits.
    AirLinks.GroupCountSubUnitsOfDomain = [this](const TGroup& group, int32_t domain) {
      return domain == 1 && Airbases.count(&group) > 0 ? 2 : 0;
    };
    AirLinks.SubUnitAirCombat = [this](const TSubUnit& element) { return Combat[&element]; };
    AirLinks.SubUnitAirRecon = [this](const TSubUnit& element) { return Recon[&element]; };
    // The output lists arrive interleaved: best, second and third take the mission grades, while
    // enabled, fourth and fifth take the escort grades. Swapping two of them would still compile,
    // as the element type is the same.
    AirLinks.GroupAirMissionElements = [this](const TGroup& group, std::vector<TSubUnit*>& best,
                                              std::vector<TSubUnit*>& second, int32_t target,
                                              std::vector<TSubUnit*>& third, std::vector<TSubUnit*>& fourth,
                                              std::vector<TSubUnit*>* enabled, std::vector<TSubUnit*>& fifth) {
      MissionTargets.push_back(target);
      const AirGrades& grades = Grades[&group];
      Append(best, grades.Mission[0]);
      Append(second, grades.Mission[1]);
      Append(third, grades.Mission[2]);
      // A null enabled list means that no escorts are wanted, so the fourth and fifth lists are
      // left untouched as well.
      if (!enabled) return;
      Append(*enabled, grades.Escort[0]);
      Append(fourth, grades.Escort[1]);
      Append(fifth, grades.Escort[2]);
    };
    // Here the lists run from low to high, the reverse of the grade index: high receives index 0
    // and low index 2. Type and target are noted so that the test can check them after the calls.
    AirLinks.GroupAirCombatElements = [this](const TGroup& group, int32_t type, int32_t, int32_t target,
                                             std::vector<TSubUnit*>& low, std::vector<TSubUnit*>& middle,
                                             std::vector<TSubUnit*>& high) {
      CombatCalls.push_back({type, target});
      const AirGrades& grades = Grades[&group];
      Append(high, grades.Combat[0]);
      Append(middle, grades.Combat[1]);
      Append(low, grades.Combat[2]);
    };
    // The links are registered by address and their lambdas capture this fixture, so the
    // destructor must unregister them before the members they read are destroyed.
    region_air_links::SetRegionAirLinkOverrides(&AirLinks);
  }
  ~RegionAirTest() override {
    region_air_links::SetRegionAirLinkOverrides(nullptr);
    region_rule_links::SetRegionRuleLinkOverrides(nullptr);
  }

  // Adds to the end and never clears, so the elements of several stacks can collect in one list,
  // in stack order.
  static void Append(std::vector<TSubUnit*>& to, const std::vector<TSubUnit*>& from) {
    to.insert(to.end(), from.begin(), from.end());
  }

  // A plane with its air combat and reconnaissance values.
  TSubUnit* Plane(int32_t combat, int32_t recon) {
    // Each plane is allocated on its own, so its address stays valid when the vector grows. The
    // value maps and the grades use that address to identify it.
    Planes.push_back(std::make_unique<TSubUnit>());
    TSubUnit* plane = Planes.back().get();
    Combat[plane] = combat;
    Recon[plane] = recon;
    return plane;
  }

  RegionWorld World;
  FakeFaction* Aldor = nullptr;
  FakeFaction* Belmar = nullptr;
  region_rule_links::TRegionRuleLinkOverrides RuleLinks;
  region_air_links::TRegionAirLinkOverrides AirLinks;
  std::set<int32_t> Opposing;
  std::map<int32_t, int32_t> AirShare, EnemyPower;
  std::set<const TGroup*> Airbases;
  std::map<const TGroup*, AirGrades> Grades;
  std::vector<std::unique_ptr<TSubUnit>> Planes;
  std::map<const TSubUnit*, int32_t> Combat, Recon;
  std::vector<int32_t> MissionTargets;
  std::vector<std::pair<int32_t, int32_t>> CombatCalls;
};

TEST_F(RegionAirTest, RangeNeededGrowsWithDistanceAndBadWeather) {
  const TRegion& base = World.Record(*Aldor, RegionAirBrenn);
  AirShare[RegionAirCorvel] = 50;
  AirShare[RegionAirBrenn] = 0;
  EXPECT_EQ(base.GetRangeNeeded(RegionAirBrenn), 1);  // its own weather does not matter
  EXPECT_EQ(base.GetRangeNeeded(Ardmoor), 2);
  // Corvel borders Brenn just as Ardmoor does, so the third point comes from its 50 percent
  // weather alone.
  EXPECT_EQ(base.GetRangeNeeded(RegionAirCorvel), 3);
}

TEST_F(RegionAirTest, AirbaseNeedsAStructureOnLandButNotAtSea) {
  TGroup& land = World.AddStack(*Aldor, RegionAirBrenn, 10);
  TGroup& carrier = World.AddStack(*Aldor, RegionAirGreySound, 11);
  TRegion& landRecord = World.Record(*Aldor, RegionAirBrenn);
  TRegion& seaRecord = World.Record(*Aldor, RegionAirGreySound);
  EXPECT_FALSE(landRecord.HasAirbase());
  EXPECT_FALSE(seaRecord.HasAirbase());
  EXPECT_FALSE(landRecord.HasAirUnits());

  Airbases = {&land, &carrier};
  EXPECT_FALSE(landRecord.HasAirbase());  // no structure on land: no field to fly from
  EXPECT_TRUE(seaRecord.HasAirbase());
  // Air units count even where they have no field, so this holds while HasAirbase is still false.
  EXPECT_TRUE(landRecord.HasAirUnits());

  World.AddStructure(*Aldor, RegionAirBrenn, FortDef);
  EXPECT_TRUE(landRecord.HasAirbase());
  // The fort stays, but without a stack that has the attribute there is no airbase: on land both
  // are needed.
  Airbases.erase(&land);
  EXPECT_FALSE(landRecord.HasAirbase());
}

TEST_F(RegionAirTest, ReconTargetIsTheOwnRegionWhileItHoldsUnreconnoitredEnemies) {
  TRegion& base = World.Record(*Aldor, RegionAirBrenn);
  Opposing = {RegionAirBrenn};
  EnemyPower[RegionAirCorvel] = 40;
  // The own region wins although Corvel shows an enemy power of 40 and Brenn has none entered;
  // opposing forces at home are enough.
  EXPECT_EQ(base.PickAirRecoTarget(5, 1), &base);

  // Reconnoitred this turn, or weather that grounds every plane there:
  // the richest neighbour in enemy power is flown over instead.
  for (const bool grounded : {false, true}) {
    SCOPED_TRACE(grounded);
    // Each pass tests one reason by itself. A record of turn 5 matches the turn asked about, so
    // Brenn is done; with turn 4 it is still due, and only the weather of 0 rules it out.
    base.AirRecoTurn = grounded ? 4 : 5;
    AirShare[RegionAirBrenn] = grounded ? 0 : 100;
    TRegion* target = base.PickAirRecoTarget(5, 1);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->UID, RegionAirCorvel);
  }
}

TEST_F(RegionAirTest, ReconTargetSkipsReconnoitredGroundedAndClosedRegions) {
  TRegion& base = World.Record(*Aldor, RegionAirBrenn);
  // Brenn is out from the start. The neighbours are then closed one by one from the strongest
  // down, 40, 25, 10, each for a different reason, and the next strongest must be chosen.
  base.AirRecoTurn = 5;
  EnemyPower = {{Ardmoor, 10}, {RegionAirCorvel, 40}, {RegionAirGreySound, 25}};

  World.Record(*Aldor, RegionAirCorvel).AirRecoTurn = 5;
  TRegion* target = base.PickAirRecoTarget(5, 1);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->UID, RegionAirGreySound);

  AirShare[RegionAirGreySound] = 0;
  target = base.PickAirRecoTarget(5, 1);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->UID, Ardmoor);

  // A blocked region is no target. It was the last one left, so the answer is null.
  World.Commons().Get(Ardmoor)->BlockState = 2;
  EXPECT_EQ(base.PickAirRecoTarget(5, 1), nullptr);
  // The regions looked at get a record of the faction, as any visit does.
  EXPECT_NE(Aldor->Regions->Fetch(Ardmoor, false), nullptr);
}

TEST_F(RegionAirTest, ReconTargetAmongQuietRegionsIsDrawnByTheLinkCount) {
  TRegion& base = World.Record(*Aldor, RegionAirBrenn);
  base.AirRecoTurn = 5;
  // With no enemy anywhere the first region counted is taken, and each later
  // one replaces it on a roll of 1 on a die of Brenn's three links.
  std::vector<int32_t> order;
  TIntList regions;
  // The expected draw must walk the regions in the order the method sees them, so the list is
  // taken from the same table instead of being written out.
  RegionDefs->GetRegionsList(RegionAirBrenn, regions, 1, true, nullptr);
  // Brenn itself was reconnoitred this turn and is not counted.
  for (int32_t i = 0; i < regions.Count(); ++i)
    if (regions.Get(i) != RegionAirBrenn) order.push_back(regions.Get(i));
  // With a single candidate no die would be rolled and the test would prove nothing.
  ASSERT_GE(order.size(), 2u);
  for (const uint32_t seed : {1u, 7u, 12345u}) {
    SCOPED_TRACE(seed);
    SetRandSeed(seed);
    int32_t expected = order[0];
    for (size_t i = 1; i < order.size(); ++i)
      if (Dice(3) == 1) expected = order[i];
    // Seeding again replays the same rolls for the method. This works only while it rolls once for
    // each region after the first and draws nothing else; another random call in it would shift
    // the sequence and break the test.
    SetRandSeed(seed);
    TRegion* target = base.PickAirRecoTarget(5, 1);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->UID, expected);
  }
}

TEST_F(RegionAirTest, ReconElementsFollowTheEscortAndMissionThresholds) {
  TGroup& wing = World.AddStack(*Aldor, RegionAirBrenn, 10);
  TRegion& base = World.Record(*Aldor, RegionAirBrenn);
  TRegion& target = World.Record(*Aldor, RegionAirCorvel);
  TSubUnit* escortA = Plane(30, 0);
  TSubUnit* escortB = Plane(100, 0);
  TSubUnit* escortC = Plane(10, 0);
  TSubUnit* escortD = Plane(5, 0);
  TSubUnit* scout1 = Plane(0, 10);
  TSubUnit* scout2 = Plane(0, 10);
  TSubUnit* scout3 = Plane(0, 10);
  TSubUnit* spare1 = Plane(0, 10);
  TSubUnit* spare2 = Plane(0, 10);
  TSubUnit* spare3 = Plane(0, 5);
  AirGrades& grades = Grades[&wing];
  grades.Escort[0] = {escortA};
  grades.Escort[1] = {escortB, escortC};
  grades.Escort[2] = {escortD};
  grades.Mission[0] = {scout1, scout2, scout3};
  grades.Mission[1] = {spare1, spare2};
  grades.Mission[2] = {spare3};

  // Defaults: escorts of grade 2 until 125 combat, of grade 3 until 50;
  // grade-1 scouts until 18 reconnaissance, then the others until 31.
  std::vector<TSubUnit*> sent{spare3};
  base.GetAirReconElements(sent, &target, true);
  // Escorts: A gives 30, B makes it 130, so C (limit 125) and D (limit 50) stay home. Scouts: two
  // give 20, which passes 18, so scout3 stays; spare1 makes 30, still under 31, spare2 makes 40,
  // and spare3 is not needed.
  EXPECT_EQ(sent, (std::vector<TSubUnit*>{escortA, escortB, scout1, scout2, spare1, spare2}));
  EXPECT_EQ(MissionTargets, std::vector<int32_t>{RegionAirCorvel});

  base.GetAirReconElements(sent, &target, false);
  EXPECT_EQ(sent, (std::vector<TSubUnit*>{scout1, scout2, spare1, spare2}));

  // Without a target the list is still emptied; it held four elements from the call before.
  base.GetAirReconElements(sent, nullptr, true);
  EXPECT_TRUE(sent.empty());
}

TEST_F(RegionAirTest, EscortsWithoutAnyScoutAreSentHome) {
  TGroup& wing = World.AddStack(*Aldor, RegionAirBrenn, 10);
  TRegion& base = World.Record(*Aldor, RegionAirBrenn);
  TRegion& target = World.Record(*Aldor, RegionAirCorvel);
  TSubUnit* escort = Plane(60, 2);
  TSubUnit* weakScout = Plane(0, 2);
  Grades[&wing].Escort[0] = {escort};

  std::vector<TSubUnit*> sent;
  base.GetAirReconElements(sent, &target, true);
  EXPECT_TRUE(sent.empty());  // 2 reconnaissance is below a third of 25 and no scout flies

  Grades[&wing].Mission[2] = {weakScout};
  base.GetAirReconElements(sent, &target, true);
  // Together they see only 4, still under a third of 25, but one scout in the air is enough to
  // keep the escort.
  EXPECT_EQ(sent, (std::vector<TSubUnit*>{escort, weakScout}));

  // An escort that sees well enough flies alone.
  Grades[&wing].Mission[2].clear();
  // 9 is just above a third of 25, about 8.3.
  Recon[escort] = 9;
  base.GetAirReconElements(sent, &target, true);
  EXPECT_EQ(sent, std::vector<TSubUnit*>{escort});
}

TEST_F(RegionAirTest, CombatElementsAreGatheredUntilTheStrengthIsMatched) {
  TGroup& first = World.AddStack(*Aldor, RegionAirBrenn, 10);
  TGroup& second = World.AddStack(*Aldor, RegionAirBrenn, 11);
  TRegion& base = World.Record(*Aldor, RegionAirBrenn);
  TSubUnit* h1 = Plane(30, 0);
  TSubUnit* h2 = Plane(30, 0);
  TSubUnit* h3 = Plane(30, 0);
  TSubUnit* m1 = Plane(20, 0);
  TSubUnit* m2 = Plane(20, 0);
  TSubUnit* low = Plane(100, 0);
  Grades[&first].Combat[0] = {h1, h2};
  Grades[&first].Combat[2] = {low};
  Grades[&second].Combat[0] = {h3};
  Grades[&second].Combat[1] = {m1, m2};

  // Defaults: grade 1 while the strength is above twice the gathered value,
  // grade 2 while it is above 125 % of it; grade 3 never.
  struct Case {
    int32_t Strength;
    std::vector<TSubUnit*> Expected;
  };
  // At 40, h1 gives 30; twice that is 60, so grade 1 stops, but 125 % is 37.5, so m1 joins. At
  // 100, h1 and h2 give 60, and m1 brings 80, whose 125 % is exactly 100, so m2 stays. At 1000 the
  // grade 1 planes of both stacks come before any of grade 2.
  const std::vector<Case> cases = {
      {20, {h1}},
      {40, {h1, m1}},
      {100, {h1, h2, m1}},
      {1000, {h1, h2, h3, m1, m2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Strength);
    std::vector<TSubUnit*> gathered{low};
    base.GetAirCombatElements(gathered, c.Strength, true);
    EXPECT_EQ(gathered, c.Expected);
  }
  for (const auto& [type, target] : CombatCalls) {
    EXPECT_EQ(type, 0);  // fighters
    EXPECT_EQ(target, RegionAirBrenn);
  }

  std::vector<TSubUnit*> kept{low};
  base.GetAirCombatElements(kept, 20, false);
  // With false the old content stays in front, but its strength is not counted: low alone has 100
  // against the 20 asked for, and h1 is still added.
  EXPECT_EQ(kept, (std::vector<TSubUnit*>{low, h1}));
}

}  // namespace
}  // namespace tolk::testing
