// Where a unit may pass: regions closed to its faction, canals and the water a river-borne unit takes to under
// siege, the supply carrier's passage table, and the walls that stop an assault until they are breached.
#include <functional>
#include <set>
#include <string>

#include "core/log.h"
#include "forces/movement_links.h"
#include "map/path_finder.h"
#include "movement_world.h"

namespace tolk::testing {
namespace {

// A land region with room for a canal.
constexpr int32_t CanalRegion = 4;
// A land region on the shore of the sea lane.
constexpr int32_t Shore = 2;

class StackPassageTest : public MovementWorldTest {
 protected:
  StackPassageTest() {
    // The faction's own rule of which regions it may enter is not the
    // subject here: the regions in closed_ are shut to it.
    moveLinks_.FactionMayEnterRegion = [this](int32_t, int32_t region, bool, bool) {
      return closed_.count(region) == 0;
    };
    movement_links::SetMovementLinkOverrides(&moveLinks_);
    // Every faction is at war with every other, so an enemy stack besieges.
    rulDiplomacyMode = 0;
    Models->Get(Ship)->MoveRatio = 100;
    TerrainDefs->Get(Sea)->MoveCosts[0][mtOcean] = 1;
    RegionDefs->Get(Shore)->Links.AddLink(SeaLane);
    RegionDefs->Get(SeaLane)->Links.AddLink(Shore);
    // Guns that reach far enough to fire on the water from the shore.
    Models->Get(Guns)->Range = bmbRange;
  }
  ~StackPassageTest() override { movement_links::SetMovementLinkOverrides(nullptr); }

  // An enemy stack of one unit of the definition in the region.
  TGroup* Besiege(int32_t region, int32_t def) {
    TGroup& enemy = Stack(*other_, region, "Enemy");
    AddUnitOf(enemy, def);
    Refresh(region);
    return &enemy;
  }
  void Lift(TGroup* enemy, int32_t region) {
    if (enemy) other_->KillGroup(enemy, false);
    Refresh(region);
  }

  movement_links::TMovementLinkOverrides moveLinks_;
  std::set<int32_t> closed_;
};

TEST_F(StackPassageTest, CanalsAndRiverBorneUnitsUnderSiege) {
  enum Mover { Ships, Brigade, LoneLeader, RiverBrigade };
  struct Case {
    const char* name;
    Mover mover;
    int32_t region;
    bool canal, closedToFaction, besieged;
    bool closed;
  };
  const Case cases[] = {
      {"ships through a canal", Ships, CanalRegion, true, true, false, false},
      {"ships, no canal", Ships, CanalRegion, false, true, false, true},
      {"a lone leader through a canal", LoneLeader, CanalRegion, true, true, false, false},
      {"a brigade may not use a canal", Brigade, CanalRegion, true, true, false, true},
      // A besieged canal shuts, even to a faction that may enter the region.
      {"ships through a besieged canal", Ships, CanalRegion, true, true, true, true},
      {"a besieged canal of an open region", Ships, CanalRegion, true, false, true, true},
      {"a besieged region without canal", Ships, CanalRegion, false, false, true, false},
      // A land unit under the river order takes to the water unless the
      // enemy holds it there.
      {"river order onto open water", RiverBrigade, SeaLane, false, false, false, false},
      {"river order onto besieged water", RiverBrigade, SeaLane, false, false, true, true},
      {"no river order, besieged water", Brigade, SeaLane, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool naval = c.mover == Ships;
    TGroup& stack = Stack(*own_, naval ? SeaRegion : LandRegion, c.name);
    TUnit* unit = AddUnitOf(stack, naval ? SquadronDef : c.mover == LoneLeader ? LeaderDef : BrigadeDef);
    ASSERT_NE(unit, nullptr);
    if (c.mover == RiverBrigade) stack.SetOrder(soRiverMove, true, false);
    if (c.canal) AddStructure(*other_, c.region, CanalDef, 1);
    if (c.closedToFaction) closed_.insert(c.region);
    // Ships besiege the water, a brigade the land.
    TGroup* enemy = c.besieged ? Besiege(c.region, c.region == SeaLane ? SquadronDef : BrigadeDef) : nullptr;
    EXPECT_EQ(unit->IsRegionClosed(c.region), c.closed);
    Lift(enemy, c.region);
    closed_.clear();
    other_->Regions->Fetch(c.region, true)->Structures.Clear();
    Refresh(c.region);
  }
}

TEST_F(StackPassageTest, ABlockedRegionIsClosedToAllButTheSupplyCarrier) {
  TGroup& stack = Stack(*own_, LandRegion, "First Army");
  TUnit* brigade = AddUnitOf(stack, BrigadeDef);
  ASSERT_NE(brigade, nullptr);
  Common(Destination).BlockState = 1;
  stack.MoveCostCause = -1;
  EXPECT_TRUE(brigade->IsRegionClosed(Destination));
  EXPECT_EQ(stack.MoveCostCause, mcBlockState);
  brigade->GetSubUnit(0)->HostCarrier = 1;
  EXPECT_FALSE(brigade->IsRegionClosed(Destination));
}

// A unit that may not enter a region, or whose step into it costs too much,
// tells its stack why: the wrong water for ships on water, the wrong land
// otherwise. The land question asked while checking whether the region is
// closed decides it, and follows the region's terrain from one question to the
// next.
TEST_F(StackPassageTest, AStackThatMayNotEnterTellsWhy) {
  constexpr int32_t Peaks = 8, Reef = 9;
  AddTerrain(Peaks, 0, {ImpassableMoveCost, ImpassableMoveCost, ImpassableMoveCost, ImpassableMoveCost,
                        ImpassableMoveCost});
  AddTerrain(Reef, 1, {ImpassableMoveCost, ImpassableMoveCost, ImpassableMoveCost, ImpassableMoveCost,
                       ImpassableMoveCost});
  TGroup& army = Stack(*own_, LandRegion, "First Army");
  TUnit* brigade = AddUnitOf(army, BrigadeDef);
  TGroup& fleet = Stack(*own_, SeaRegion, "First Fleet");
  TUnit* squadron = AddUnitOf(fleet, SquadronDef);
  ASSERT_NE(brigade, nullptr);
  ASSERT_NE(squadron, nullptr);
  struct Case {
    const char* name;
    bool ships;
    int32_t terrain;  // of the destination
    bool mayEnter;
    int32_t cause;
  };
  const Case cases[] = {
      {"a brigade on open land", false, Plain, true, -1},
      {"a brigade on closed land", false, Peaks, false, mcWrongLand},
      {"a brigade on closed water", false, Reef, false, mcWrongLand},
      {"ships on closed land", true, Peaks, false, mcWrongLand},
      {"ships on closed water", true, Reef, false, mcWrongWater},
      // The same questions again, the region's terrain changed in between.
      {"ships on closed land again", true, Peaks, false, mcWrongLand},
      {"a brigade on closed water again", false, Reef, false, mcWrongLand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegionDefs->Get(Destination)->TerrainType = c.terrain;
    TGroup& stack = c.ships ? fleet : army;
    TUnit* unit = c.ships ? squadron : brigade;
    unit->ResetCostCaches();
    stack.MoveCostCause = -1;
    EXPECT_EQ(unit->CanEnterRegion(Destination, false), c.mayEnter);
    EXPECT_EQ(stack.MoveCostCause, c.cause);
    // The cost of the step into it tells the same.
    stack.MoveCostCause = -1;
    unit->ClearMoveCostCache();
    EXPECT_EQ(unit->GetMoveCost(stack.StartSubSpace, Destination, false) < ImpassableCost, c.mayEnter);
    EXPECT_EQ(stack.MoveCostCause, c.cause);
  }
}

// A region the tables lack is reported by every question that looks it up:
// the closure's land question, the day cost, and the land question of why the
// unit may not enter, which is asked again because the first found no land.
TEST_F(StackPassageTest, ARegionTheTablesLackIsReportedByEachLookUp) {
  TGroup& fleet = Stack(*own_, SeaRegion, "First Fleet");
  TUnit* squadron = AddUnitOf(fleet, SquadronDef);
  ASSERT_NE(squadron, nullptr);
  // A region without a table entry is costed on the clear terrain, shut to ships here.
  for (auto& days : TerrainDefs->Get(Plain)->MoveCosts) days[mtOcean] = ImpassableMoveCost;
  const int32_t missing = RegionDefs->Count() + 3;
  const int before = CountLogLines("TMap.Get:");
  fleet.MoveCostCause = -1;
  EXPECT_FALSE(squadron->CanEnterRegion(missing, false));
  EXPECT_EQ(fleet.MoveCostCause, mcWrongWater);
  EXPECT_EQ(CountLogLines("TMap.Get:") - before, 3);
}

TEST_F(StackPassageTest, TheSupplyCarrierFollowsTheFactionsPassageTable) {
  struct Case {
    const char* name;
    bool carrier;
    int32_t region;
    bool record;  // the faction keeps a record of the region
    int32_t control;
    bool besieged;
    int32_t shoreEntrenchment;  // of an enemy brigade with guns on the shore, -1 none
    int32_t cost;
  };
  const Case cases[] = {
      {"controlled land", true, Destination, true, 25, false, -1, 2},
      {"control one short", true, Destination, true, 24, false, -1, ImpassableCost},
      {"besieged land", true, Destination, true, 80, true, -1, ImpassableCost},
      {"a region never seen", true, Destination, false, 0, false, -1, ImpassableCost},
      {"open water", true, SeaLane, true, 0, false, -1, 1},
      {"besieged water", true, SeaLane, true, 0, true, -1, ImpassableCost},
      {"water never seen", true, SeaLane, false, 0, false, -1, ImpassableCost},
      // Guns dug in on the shore bombard the water; not yet dug in, they do not.
      {"water under the enemy's guns", true, SeaLane, true, 0, false, bmbMinEntrenchLevel, ImpassableCost},
      {"guns not dug in", true, SeaLane, true, 0, false, bmbMinEntrenchLevel - 1, 1},
      // Any other unit keeps its own step cost.
      {"a brigade ignores the table", false, Destination, false, 0, false, -1, 2},
  };
  TPathNode from(nullptr);
  TPathNode to(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool naval = c.region == SeaLane;
    TGroup& stack = Stack(*own_, naval ? SeaRegion : LandRegion, c.name);
    TUnit* unit = AddUnitOf(stack, naval ? SquadronDef : BrigadeDef);
    ASSERT_NE(unit, nullptr);
    unit->GetSubUnit(0)->HostCarrier = c.carrier ? 1 : 0;
    if (c.record) own_->Regions->Fetch(c.region, true)->SetControl(c.control);
    TGroup* enemy = c.besieged ? Besiege(c.region, naval ? SquadronDef : BrigadeDef) : nullptr;
    TGroup* battery = c.shoreEntrenchment >= 0 ? Besiege(Shore, BrigadeDef) : nullptr;
    if (battery) battery->Entrenchment = c.shoreEntrenchment;
    Refresh(c.region);
    // The shared state's refresh gives a faction in play a record of the
    // region; a region the faction never saw has none.
    if (!c.record) own_->Regions->Remove(own_->Regions->Fetch(c.region, false));
    own_->SupplyPass.clear();  // built anew from the records as they are now
    from.UID = stack.StartSubSpace;
    to.UID = c.region;
    EXPECT_EQ(unit->GetNodeCost(&from, &to), c.cost);
    Lift(enemy, c.region);
    Lift(battery, Shore);
    own_->Regions->Fetch(c.region, true)->SetControl(0);
  }
}

TEST_F(StackPassageTest, TheSupplyPassageTableIsReadAsBuilt) {
  TGroup& stack = Stack(*own_, LandRegion, "Supply host");
  TUnit* unit = AddUnitOf(stack, BrigadeDef);
  ASSERT_NE(unit, nullptr);
  unit->GetSubUnit(0)->HostCarrier = 1;
  TPathNode from(nullptr);
  TPathNode to(nullptr);
  from.UID = LandRegion;
  to.UID = Destination;
  own_->Regions->Fetch(Destination, true)->SetControl(60);
  Refresh(Destination);
  // A table too short for the region is built on the spot; only in full-debug
  // mode is the slip reported.
  FullDebug = true;
  EXPECT_EQ(unit->GetNodeCost(&from, &to), 2);
  EXPECT_EQ(CountLogLinesWith({"TUnit.GetNodeCost", "Erroneous logic in Supply pathfinding."}), 1);
  ASSERT_EQ(own_->SupplyPass.size(), static_cast<size_t>(RegionDefs->Count()));
  // Once built, the table answers until the supply rules build it again.
  own_->Regions->Fetch(Destination, true)->SetControl(0);
  Refresh(Destination);
  EXPECT_EQ(unit->GetNodeCost(&from, &to), 2);
  own_->BuildSupplyPass();
  EXPECT_EQ(unit->GetNodeCost(&from, &to), ImpassableCost);
  EXPECT_EQ(CountLogLinesWith({"TUnit.GetNodeCost", "Erroneous logic in Supply pathfinding."}), 1);
  FullDebug = false;
  own_->SupplyPass.clear();
  EXPECT_EQ(unit->GetNodeCost(&from, &to), ImpassableCost);
  EXPECT_EQ(CountLogLinesWith({"TUnit.GetNodeCost", "Erroneous logic in Supply pathfinding."}), 1);
}

// The table's water cells ask whether an enemy battery stands on a land neighbour. Built again after the map has
// changed, they follow the map as it is: a new link, a shore turned to sea and back; on a map with a link to a region
// it lacks, each build writes the look-up's line again.
TEST_F(StackPassageTest, TheSupplyPassageTableFollowsTheShoresAsTheyChange) {
  TGroup* battery = Besiege(Shore, BrigadeDef);
  battery->Entrenchment = bmbMinEntrenchLevel;
  for (int32_t water : {SeaLane, SeaRegion}) own_->Regions->Fetch(water, true);
  Refresh(Shore);
  const int32_t missing = RegionDefs->Count() + 3;
  struct Case {
    const char* name;
    std::function<void()> change;
    bool shoreListed;   // among the lane's land neighbours, asked between two builds
    uint8_t lane, sea;  // the cells of the two waters
    int missingLines;   // "TMap.Get:" lines each build writes
  };
  const Case cases[] = {
      {"the battery on the lane's shore", [] {}, true, 0, 1, 0},
      {"the other sea linked to the shore",
       [] {
         RegionDefs->Get(SeaRegion)->Links.AddLink(Shore);
         RegionDefs->Get(Shore)->Links.AddLink(SeaRegion);
       },
       true, 0, 0, 0},
      {"the shore turned to sea", [] { RegionDefs->Get(Shore)->SetTerrainType(Sea); }, false, 1, 1, 0},
      {"the shore land again", [] { RegionDefs->Get(Shore)->SetTerrainType(Plain); }, true, 0, 0, 0},
      {"a link to a region the map lacks", [missing] { RegionDefs->Get(SeaLane)->Links.AddLink(missing); }, true, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    // A build leaves no kept answer behind: the map's own questions see the change at once.
    TIntList lands;
    RegionDefs->GetAdjLandRegionsList(SeaLane, lands, true);
    EXPECT_EQ(lands.Contains(Shore, false), c.shoreListed);
    for (int build = 0; build < 2; ++build) {
      const int before = CountLogLines("TMap.Get:");
      own_->BuildSupplyPass();
      ASSERT_EQ(own_->SupplyPass.size(), static_cast<size_t>(RegionDefs->Count()));
      EXPECT_EQ(own_->SupplyPass[SeaLane], c.lane);
      EXPECT_EQ(own_->SupplyPass[SeaRegion], c.sea);
      EXPECT_EQ(CountLogLines("TMap.Get:") - before, c.missingLines);
    }
  }
}

TEST_F(StackPassageTest, AnAssaultWaitsForTheDefendersWallsToBeBreached) {
  Models->Get(Leader)->Attributes = "";
  struct Case {
    const char* name;
    int32_t breachRule;  // rulBreachForAssault
    int32_t fortLevel;   // the enemy's fort in the region, 0 none
    int32_t damage;
    bool assaultLeader;  // the commander carries "*Assault*"
    int32_t answer;
  };
  const Case cases[] = {
      {"walls standing", 3, 3, 0, false, 1},
      {"higher walls", 3, 4, 0, false, 1},
      {"walls below the rule's level", 3, 2, 0, false, 0},
      {"walls damaged, not breached", 3, 3, 2, false, 1},
      {"walls breached", 3, 3, 3, false, 0},
      {"no walls", 3, 0, 0, false, 0},
      {"rule off", 0, 3, 0, false, 0},
      {"a commander who storms walls", 3, 3, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rulBreachForAssault = c.breachRule;
    Models->Get(Leader)->Attributes = c.assaultLeader ? "*Assault*" : "";
    TGroup& stack = Stack(*own_, Destination, c.name);
    ASSERT_NE(AddUnitOf(stack, LeaderDef), nullptr);
    ASSERT_NE(AddUnitOf(stack, BrigadeDef), nullptr);
    ASSERT_NE(stack.GetLeader(), nullptr);
    stack.SetOrder(soAssault, true, false);
    if (c.fortLevel > 0) AddStructure(*other_, Destination, FortDef, c.fortLevel).Damage = c.damage;
    EXPECT_EQ(stack.CheckAssaultOrder(Destination), c.answer);
    EXPECT_EQ(stack.HasOrder(soAssault), c.answer == 0);
    other_->Regions->Fetch(Destination, true)->Structures.Clear();
    Refresh(Destination);
  }
}

}  // namespace
}  // namespace tolk::testing
