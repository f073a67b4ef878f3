// Tests of a faction's blockade level and sphere of influence over a small map with real enemy fleets, region records and areas.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "national_world.h"
#include "settings/settings.h"

namespace tolk {
namespace {

// Regions 0 .. 5 in a row; areas 0 {0, 1, 2} and 1 {2, 3}. Ardenia and
// Borovia on different sides, so that each is the other's enemy. Borovian
// frigates bring a blockade of 10 each, ships of the line 40.
class BlockadeInfluenceTest : public testing::NationalWorldTest {
 protected:
  // Models and unit definitions are numbered apart: model 0 is the unknown element, so the frigate
  // is model 1 but definition 0. Squadron takes definitions.
  static constexpr int32_t FrigateModel = 1, LineShipModel = 2;
  static constexpr int32_t FrigateDef = 0, LineShipDef = 1;

  // The factions come last. AddFaction goes by the position in the list given to MakeDefs: 0 is
  // Ardenia, 1 Borovia.
  BlockadeInfluenceTest() {
    rulBlockade = true;
    rulSimpleLoyalty = true;
    OMBHandling = 0;
    MakeDefs({{"ARD", 0, "Ardenia"}, {"BOR", 0, "Borovia"}});
    BuildRow(6);
    Areas = std::make_unique<TAreas>();
    // Region 2 lies in both areas, so that the test of the spread can tell which of two values a
    // shared region gets. Regions 4 and 5 lie in none.
    const std::vector<std::vector<int32_t>> regions = {{0, 1, 2}, {2, 3}};
    for (int32_t uid = 0; uid < static_cast<int32_t>(regions.size()); ++uid) {
      auto area = std::make_unique<TArea>();
      area->UID = uid;
      area->Name = "Coast " + std::to_string(uid);
      for (int32_t region : regions[static_cast<size_t>(uid)]) area->Add(region);
      Areas->Add(std::move(area));
    }
    Models = std::make_unique<TModels>();
    AddModel(0, "Unknown element", 199, 1, 0, LandKind, "CMN");
    AddModel(FrigateModel, "Frigate", 92, 8, 0, NavalKind, "BOR");
    AddModel(LineShipModel, "Ship of the line", 91, 20, 0, NavalKind, "BOR");
    Models->Get(FrigateModel)->Blockade = 10;
    Models->Get(LineShipModel)->Blockade = 40;
    Models->Checked = true;
    UnitDefs = std::make_unique<TListUnitDefs>();
    AddDef(FrigateDef, "Frigate", FrigateModel, 1, true);
    AddDef(LineShipDef, "Ship of the line", LineShipModel, 1, true);
    Ard = AddFaction(0);
    Bor = AddFaction(1);
    Ard->Side = 1;
    Bor->Side = 2;
  }
  ~BlockadeInfluenceTest() override {
    // The factions go first, while the definitions and models their ships were built from still
    // exist.
    ResetGameFactions();
    TForceIndex::Reset();
    ResetUnitDefs();
    ResetModels();
    ResetAreasAndTheaters();
  }

  // A Borovian squadron in the region of one ship of each definition given.
  void Squadron(int32_t region, const std::vector<int32_t>& defs) {
    TGroup* group = Bor->CreateGroup(&Record(*Bor, region), -2, 1, false, 0, NavalKind, "Squadron");
    for (int32_t def : defs) group->CreateUnit(def, -2, 2, "Ship")->CreateSubUnitsFromDef(-1, -1, -1, 0);
    // The ships must exist before the region's shared summary is refreshed, or the refresh would
    // not count them.
    Common(region).Update(RegionUpdateGroups | RegionUpdateStructures);
  }

  TFaction* Ard = nullptr;
  TFaction* Bor = nullptr;
};

// The weakest zone counts double, so a gap in the ring costs the enemy much: 40 in each of two
// zones gives 11, while 80 in one and nothing in the other gives 7, though the total is the same.
TEST_F(BlockadeInfluenceTest, EnemyFleetsInTheZonesSetTheLevel) {
  struct Case {
    std::vector<std::vector<int32_t>> zones;  // per zone, the ships there
    int32_t level;
  };
  // One zone: its strength. Several: round((total / (n - 1) + 2 x weakest) / 3);
  // then round(a ^ 0.6).
  const std::vector<Case> cases = {
      {{{FrigateDef}}, 4},                                           // 10 ^ 0.6 = 3.98
      {{{FrigateDef}, {LineShipDef}}, 7},                            // a = round(70 / 3) = 23
      {{{LineShipDef}, {FrigateDef}}, 7},                            // the order of the zones does not count
      {{{LineShipDef}, {LineShipDef}}, 11},                          // a = round(160 / 3) = 53
      {{{FrigateDef}, {FrigateDef}, {LineShipDef}}, 5},              // a = round((60 / 2 + 20) / 3) = 17
      {{{}, {LineShipDef, LineShipDef}}, 7},                         // a = round(80 / 3) = 27
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.zones.size()) + " zones, level " + std::to_string(c.level));
    // Takes the first group each time because KillGroup shortens the list; an index counting up
    // would skip groups. Without this the squadrons of the case before would add to the strengths.
    while (Bor->GroupCount() > 0) {
      TGroup* group = Bor->GetGroup(0);
      Bor->KillGroup(group, false);
    }
    Ard->BlockadeZones.Clear();
    for (int32_t z = 0; z < static_cast<int32_t>(c.zones.size()); ++z) {
      // Zone z lies in region z + 1, so three zones fill regions 1 to 3.
      Ard->BlockadeZones.Add(z + 1, 0);
      // Squadron refreshes the region itself. A zone without ships needs its own refresh, so that
      // the summary drops the squadron killed above.
      if (!c.zones[static_cast<size_t>(z)].empty()) Squadron(z + 1, c.zones[static_cast<size_t>(z)]);
      else Common(z + 1).Update(RegionUpdateGroups);
    }
    Ard->CalcBlockadeLevel();
    EXPECT_EQ(Ard->BlockadeLevel, c.level);
  }
}

// One ship of the line stays in region 1 throughout, and only the sides and the rule change.
// BlockadeLevel is a stored result, so CalcBlockadeLevel has to run again after each change.
TEST_F(BlockadeInfluenceTest, OwnAndFriendlyFleetsBlockadeNothing) {
  Squadron(1, {LineShipDef});
  Bor->BlockadeZones.Add(1, 0);
  Bor->CalcBlockadeLevel();
  EXPECT_EQ(Bor->BlockadeLevel, 0);
  Ard->Side = 2;
  Ard->BlockadeZones.Add(1, 0);
  Ard->CalcBlockadeLevel();
  EXPECT_EQ(Ard->BlockadeLevel, 0);
  Ard->Side = 1;
  Ard->CalcBlockadeLevel();
  EXPECT_EQ(Ard->BlockadeLevel, 9);  // 40 ^ 0.6 = 9.14
  rulBlockade = false;
  // With the rule off the call still writes the level: the 9 from above falls to 0 rather than
  // staying.
  Ard->CalcBlockadeLevel();
  EXPECT_EQ(Ard->BlockadeLevel, 0);
}

// The zone brings nothing, so the level is the harbour's value held between 0 and 95: -10 gives 0,
// 94 stays 94, and 96 and 200 both give 95.
TEST_F(BlockadeInfluenceTest, HarbourValuesAddAndTheLevelStaysWithinZeroAndNinetyFive) {
  struct Case {
    int32_t blockaded;
    int32_t level;
  };
  // One empty zone (strength 0) and a blockaded harbour of the value.
  for (const Case& c : std::vector<Case>{
           {-10, 0}, {-1, 0}, {0, 0}, {1, 1}, {94, 94}, {95, 95}, {96, 95}, {99, 95}, {100, 95}, {200, 95}}) {
    SCOPED_TRACE(c.blockaded);
    Ard->BlockadeZones.Clear();
    Ard->HarboursBlockaded.Clear();
    // The zone is needed even though it is empty: without one the harbour's value would not count,
    // as the next test shows.
    Ard->BlockadeZones.Add(1, 0);
    Ard->HarboursBlockaded.Add(4, c.blockaded);
    Ard->CalcBlockadeLevel();
    EXPECT_EQ(Ard->BlockadeLevel, c.level);
  }
}

TEST_F(BlockadeInfluenceTest, HarbourValuesCountOnlyWithZonesAndByTheHarboursState) {
  // Both lists take a region and its value. With no zone yet, neither the 30 of region 4 nor the
  // 20 of region 5 reaches the level.
  Ard->HarboursBlockaded.Add(4, 30);
  Ard->HarboursNoBlock.Add(5, 20);
  Ard->CalcBlockadeLevel();
  EXPECT_EQ(Ard->BlockadeLevel, 0);
  Ard->BlockadeZones.Add(1, 0);
  // Region 4 has no harbour: its value counts. Region 5's harbour does not
  // operate: its value does not.
  Ard->CalcBlockadeLevel();
  EXPECT_EQ(Ard->BlockadeLevel, 30);
  // Once the harbour operates, its 20 joins the 30 of region 4, which gives the 50 below.
  Record(*Ard, 5).HarborOperating = true;
  Ard->CalcBlockadeLevel();
  EXPECT_EQ(Ard->BlockadeLevel, 50);
}

// Half the level is taken from 100, and halves round to even: level 1 leaves 99.5, hence 100;
// level 3 leaves 98.5, hence 98; level 95 leaves 52.5, hence 52.
TEST_F(BlockadeInfluenceTest, ProductionLeftByTheBlockade) {
  struct Case {
    int32_t level, percent;
  };
  for (const Case& c : std::vector<Case>{{0, 100}, {1, 100}, {3, 98}, {7, 96}, {50, 75}, {95, 52}}) {
    SCOPED_TRACE(c.level);
    Ard->BlockadeLevel = c.level;
    EXPECT_EQ(Ard->GetBlockadeProductionPerc(), c.percent);
  }
}

TEST_F(BlockadeInfluenceTest, BelowColonialModeTwoEveryRegionHasTheDefault) {
  // Area 0 has a value of 3, yet in modes 0 and 1 it reaches no region: SOIRegionValues stays
  // empty and GetSOIValue falls back on the default.
  Ard->SOIValues.SetValue(0, 3, false, false);
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    rulColonialMode = mode;
    Ard->CalcSOIRegionValues();
    EXPECT_TRUE(Ard->SOIRegionValues.empty());
    for (int32_t region = 0; region < 6; ++region) EXPECT_EQ(Ard->GetSOIValue(region), colSOIValDefault);
    // The default is read when GetSOIValue is called: the -3 shows without another
    // CalcSOIRegionValues.
    colSOIValDefault = -3;
    EXPECT_EQ(Ard->GetSOIValue(0), -3);
    // Puts back the -5 that the second round and the tests after this one count on.
    colSOIValDefault = -5;
    Record(*Ard, 0).ColonialPen = 50;
    EXPECT_EQ(Ard->GetColonialVPGain(), 0);
  }
  rulColonialMode = 2;
  // In mode 2 a faction without area values has an empty list too, so an empty list does not tell
  // the mode.
  Ard->SOIValues.Clear();
  Ard->CalcSOIRegionValues();
  EXPECT_TRUE(Ard->SOIRegionValues.empty());
}

TEST_F(BlockadeInfluenceTest, AreaValuesSpreadOverTheirRegionsLaterAreasWinning) {
  rulColonialMode = 2;
  Ard->SOIValues.SetValue(0, 3, false, false);
  Ard->SOIValues.SetValue(1, -2, false, false);
  // Region 3 is held fully by someone: it is worth nothing to anybody.
  Record(*Bor, 3).ColStatus = 5;
  // The status was written straight into Borovia's record; Ardenia's calculation learns of it
  // through the region's summary, which has to be refreshed first.
  Common(3).Update(RegionUpdateStructures);
  Ard->CalcSOIRegionValues();
  // Region 2 gets the -2 of area 1 although area 0 offers 3: the later area wins, not the higher
  // value. Region 3 would have -2 as well but for Borovia's status 5. Regions 4 and 5 keep the
  // default.
  EXPECT_EQ(Ard->SOIRegionValues, (std::vector<int32_t>{3, 3, -2, 0, -5, -5}));
  // With this rule at 1 the negative values become 0, the default's -5 as well as the -2 of region
  // 2.
  rulUIExtSOI = 1;
  Ard->CalcSOIRegionValues();
  EXPECT_EQ(Ard->SOIRegionValues, (std::vector<int32_t>{3, 3, 0, 0, 0, 0}));
  rulUIExtSOI = 0;
}

TEST_F(BlockadeInfluenceTest, IncomeByPenetrationAndStatus) {
  rulColonialMode = 2;
  Ard->SOIValues.SetValue(0, 4, false, false);
  Ard->SOIValues.SetValue(1, -2, false, false);
  Ard->CalcSOIRegionValues();
  // At penetration 50 and status 1, x is 2 and 70 % of it 1.4, hence 1; at 100 it is 2.8, hence 3.
  // At status 0, 35 % of 4 is 1.4, hence 1. Regions 2 and 4 have negative values and yield 0, not
  // a loss, and penetration 101 yields 0 at any value.
  struct Case {
    int32_t region, pen, status, income;
  };
  // Value 4 in regions 0 and 1, -2 in 2 and 3; x = 4 x p / 100, times 35 %
  // below protectorate, 70 % at protectorate, whole above.
  for (const Case& c : std::vector<Case>{{0, 0, 0, 0},
                                        {0, 101, 5, 0},
                                        {0, 100, 2, 4},
                                        {0, 50, 2, 2},
                                        {0, 50, 1, 1},
                                        {0, 100, 1, 3},
                                        {0, 100, 0, 1},
                                        {0, 1, 4, 0},
                                        {2, 50, 2, 0},
                                        {4, 50, 2, 0}}) {
    SCOPED_TRACE("region " + std::to_string(c.region) + " at " + std::to_string(c.pen));
    TRegion& record = Record(*Ard, c.region);
    record.ColonialPen = c.pen;
    record.ColStatus = c.status;
    EXPECT_EQ(Ard->GetSOIIncome(c.region), c.income);
  }
  // The test has set nothing for region 5, which must read as no income.
  EXPECT_EQ(Ard->GetSOIIncome(5), 0);
}

TEST_F(BlockadeInfluenceTest, AFullyPenetratedRegionYieldsNoSphereIncome) {
  rulColonialMode = 2;
  Ard->SOIValues.SetValue(0, 5, false, false);
  Ard->CalcSOIRegionValues();
  // A percentage of the sphere income: half of the 5 from region 1 is 2.5, which rounds to the
  // even 2.
  colVPGainFromColCoeff = 50;
  TRegion& record = Record(*Ard, 1);
  record.ColStatus = 2;
  record.ColonialPen = 100;
  EXPECT_EQ(Ard->GetSOIIncome(1), 5);
  EXPECT_EQ(Ard->GetColonialVPGain(), 2);  // round(2.5)
  // One point above 100 marks the region as fully taken, and income drops from its highest to
  // nothing.
  record.ColonialPen = 101;
  EXPECT_EQ(Ard->GetSOIIncome(1), 0);
  EXPECT_EQ(Ard->GetColonialVPGain(), 0);
  // Puts the coefficient back, since it outlives this test.
  colVPGainFromColCoeff = 3;
}

}  // namespace
}  // namespace tolk
