// Tests of a unit placed in a region at once, and of the rail hubs a faction counts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "definitions/structures.h"
#include "map/structure.h"
#include "military_world.h"

namespace tolk::testing {
namespace {

// Checks that placing a unit in a region takes effect at once, and that rail hubs are counted from
// transport level, depots and control. A test builds stacks or depots in a faction's own records
// and calls RefreshCommons so that the shared state agrees with them, then acts through the
// faction. Listed reads the shared state afterwards with no second refresh, which shows that the
// placement itself updated it.
class UnitPlacementTest : public MilitaryWorldTest {
 protected:
  UnitPlacementTest() {
    StrucDefs = std::make_unique<TStrucDefs>(std::string("\\no-such-structures-folder"));
    TStrucDefStruc rec;
    rec.UID = 0;
    rec.Name = "Depot";
    rec.Kind = skDepot;
    rec.MaxLevel = 10;
    StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(rec));
  }
  ~UnitPlacementTest() override {
    ResetGameFactions();
    ResetStrucDefs();
  }

  void AddDepot(TFaction& faction, int32_t region) {
    TRegion& record = *Record(faction, region);
    TStructureStruc rec;
    InitStructureStruc(rec, 0, faction.UID);
    rec.Name = "Depot " + std::to_string(region);
    record.AddStruc(TStructure::Create(&record.Structures, rec));
  }

  // The stacks the shared state lists in the region.
  std::vector<TGroup*> Listed(int32_t region) const {
    std::vector<TGroup*> stacks;
    const TRegionCmn* common = Commons->Get(region);
    // The null test is part of the loop condition, so a region without a shared record gives an
    // empty list.
    for (int32_t g = 0; common && g < common->Groups->Count(); ++g) stacks.push_back(common->Groups->Get(g));
    return stacks;
  }
};

TEST_F(UnitPlacementTest, AUnitSharingItsStackIsSplitOffIntoANewStackPlacedInTheRegion) {
  TGroup* corps = Stack(*Ard, HomeRegion, "Corps", {BrigadeDef, GrenadierDef});
  corps->SetPosture(2);
  RefreshCommons();
  TUnit* grenadiers = corps->GetUnit(1);
  ASSERT_TRUE(Ard->MoveUnitToRegion(*grenadiers, HillsRegion, 3));
  ASSERT_EQ(Ard->GroupCount(), 2);
  TGroup* moved = grenadiers->GetParentGroup();
  ASSERT_NE(moved, corps);
  EXPECT_EQ(moved->StartSubSpace, HillsRegion);
  EXPECT_EQ(moved->Posture, 2);
  EXPECT_EQ(moved->GetKind(), LandKind);
  EXPECT_EQ(moved->Count(), 1);
  // The 3 passed to the call is stored negated.
  EXPECT_EQ(grenadiers->MoveDays, -3);
  EXPECT_EQ(corps->Count(), 1);
  EXPECT_EQ(corps->StartSubSpace, HomeRegion);
  // Both regions' shared state know where the stacks are now.
  EXPECT_EQ(Listed(HillsRegion), std::vector<TGroup*>{moved});
  EXPECT_EQ(Listed(HomeRegion), std::vector<TGroup*>{corps});
}

TEST_F(UnitPlacementTest, AUnitAloneInItsStackMovesWithItsStack) {
  TGroup* fleet = Stack(*Ard, CoastRegion, "Fleet", {SquadronDef}, NavalKind);
  RefreshCommons();
  TUnit* squadron = fleet->GetUnit(0);
  // Starts from a value other than 0, so the check below proves that the call overwrites it with
  // the 0 it was given.
  squadron->MoveDays = 4;
  ASSERT_TRUE(Ard->MoveUnitToRegion(*squadron, NorthSea, 0));
  EXPECT_EQ(Ard->GroupCount(), 1);
  EXPECT_EQ(squadron->GetParentGroup(), fleet);
  EXPECT_EQ(fleet->StartSubSpace, NorthSea);
  EXPECT_EQ(squadron->MoveDays, 0);
  EXPECT_EQ(Listed(NorthSea), std::vector<TGroup*>{fleet});
  EXPECT_TRUE(Listed(CoastRegion).empty());
}

// Levels 3 and 4 qualify if there is a depot or enough control: region 0 has a depot at control 0,
// region 1 only control 25. Levels 2, 5 and 131 (3 + 128) fail even at control 100, so regions 0,
// 1 and 6 make three hubs.
TEST_F(UnitPlacementTest, ARailHubIsARegionOnTheRailroadsWithAStructureOrUsableByRail) {
  struct Case {
    int32_t region, level, control;
    bool depot, hub;
  };
  // Control 25 is enough for the rail to use a region, 24 is not.
  const std::vector<Case> cases{{0, 3, 0, true, true},   {1, 4, 25, false, true}, {2, 4, 24, false, false},
                                {3, 2, 100, true, false}, {4, 5, 100, false, false}, {5, 131, 100, true, false},
                                {6, 3, 100, false, true}};
  for (const Case& c : cases) {
    Record(*Ard, c.region)->Control = c.control;
    if (c.depot) AddDepot(*Ard, c.region);
    Commons->Get(c.region)->TransportLvl = c.level;
  }
  RefreshCommons();
  int32_t hubs = 0;
  for (const Case& c : cases) hubs += c.hub ? 1 : 0;
  EXPECT_EQ(Ard->CountRailHubs(), hubs);
  // The levels are shared by all factions, but the depots and controls set above are in Ard's
  // records alone.
  EXPECT_EQ(Vol->CountRailHubs(), 0);
}

}  // namespace
}  // namespace tolk::testing
