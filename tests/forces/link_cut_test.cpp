// Crossings cut by enemy fleets, the routes a faction's graph keeps, rail use between regions, and the regions item-based diplomacy lets a faction's stacks enter.
#include <climits>
#include <string>

#include "forces/movement_links.h"
#include "map/path_finder.h"
#include "movement_world.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// The roll is a wrapping 64-bit product, taken mod 100 with the product's sign.
TEST(LinkCutRollTest, HandComputedValues) {
  struct Case {
    int32_t Turn, A, B, Common;
    int32_t Roll;
  };
  const Case cases[] = {
      {5, 2, 3, 4, 0},     // 5 x 3 x 4 x 5 = 300
      {0, 2, 3, 4, 60},    // turn 0 counts as 1: 3 x 4 x 5 = 60
      {-7, 0, 0, 0, 7},    // |turn| = 7
      {12, 10, 11, 40, 44},  // 12 x 11 x 12 x 41 = 64944
      // (2^31 - 1)^4 wraps to 9223372028264841217.
      {INT32_MAX, INT32_MAX - 1, INT32_MAX - 1, INT32_MAX - 1, 17},
      // 2^31 x (2^31 - 1)^2 x 1001 wraps to -9223369887223644160: the
      // remainder keeps the product's sign.
      {INT32_MIN, INT32_MAX - 1, INT32_MAX - 1, 1000, -60},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LinkCutRoll(c.Turn, c.A, c.B, c.Common), c.Roll)
        << c.Turn << " " << c.A << " " << c.B << " " << c.Common;
}

class LinkCutTest : public MovementWorldTest {
 protected:
  // Region 1 and 2 are land joined by a strait (crossing terrain 21); the sea
  // lane (6) touches both.
  static constexpr int32_t WestShore = 1, EastShore = 2;
  static constexpr int32_t Strait = 21, Shallows = 13;
  LinkCutTest() {
    rulDiplomacyMode = 0;  // every faction at war with every other
    bloValueBySU_LinkCut = 23;
    bloMaxPerc_LinkCut = 90;
    rulAllowStaticFire = false;
    AddTerrain(Shallows, 1, {ImpassableMoveCost, ImpassableMoveCost, ImpassableMoveCost, ImpassableMoveCost,
                             ImpassableMoveCost});
    AddTerrain(Strait, 0, {9, 9, 9, 9, 9})->IsCrossing = true;
    RegionDefs->Get(SeaLane)->TerrainType = Shallows;
    RegionDefs->Get(WestShore)->Links.AddLink(EastShore)->JumpLink = Strait;
    RegionDefs->Get(EastShore)->Links.AddLink(WestShore)->JumpLink = Strait;
    for (int32_t shore : {WestShore, EastShore}) {
      RegionDefs->Get(shore)->Links.AddLink(SeaLane);
      RegionDefs->Get(SeaLane)->Links.AddLink(shore);
    }
  }
  // A fleet of the other faction on the sea lane: one squadron is two ships.
  TGroup& Fleet(int32_t squadrons, int32_t posture) {
    TGroup& fleet = Stack(*other_, SeaLane, "Fleet");
    for (int32_t i = 0; i < squadrons; ++i) AddUnitOf(fleet, SquadronDef);
    fleet.Posture = posture;
    Refresh(SeaLane);
    return fleet;
  }
};

// The roll for the strait in turn 0 is 2 x 3 x 7 = 42: a chance of 23 per
// ship must beat it.
TEST_F(LinkCutTest, AFleetCutsTheStraitWhenItsChanceBeatsTheRoll) {
  struct Case {
    const char* What;
    int32_t Squadrons;
    int32_t Posture;
    bool StaticFire;
    int32_t PerShip;
    int32_t Cap;
    int32_t SeaTerrain;
    bool Cut;
  };
  const Case cases[] = {
      {"two ships, 46 against 42", 1, 0, false, 23, 90, Shallows, true},
      {"at the roll: 42 is not above 42", 1, 0, false, 21, 90, Shallows, false},
      {"one above the roll", 1, 0, false, 22, 90, Shallows, true},
      {"the cap holds the chance at the roll", 2, 0, false, 23, 42, Shallows, false},
      {"the cap one above the roll", 2, 0, false, 23, 43, Shallows, true},
      {"a passive fleet cuts nothing", 1, 2, false, 23, 90, Shallows, false},
      {"a defensive fleet cuts", 1, 1, false, 23, 90, Shallows, true},
      {"with static fire only an offensive fleet", 1, 1, true, 23, 90, Shallows, false},
      {"with static fire an offensive fleet cuts", 1, 0, true, 23, 90, Shallows, true},
      {"a sea of another terrain", 1, 0, false, 23, 90, Sea, false},
      {"no fleet", 0, 0, false, 23, 90, Shallows, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    bloValueBySU_LinkCut = c.PerShip;
    bloMaxPerc_LinkCut = c.Cap;
    rulAllowStaticFire = c.StaticFire;
    RegionDefs->Get(SeaLane)->TerrainType = c.SeaTerrain;
    TGroup* fleet = c.Squadrons > 0 ? &Fleet(c.Squadrons, c.Posture) : nullptr;
    EXPECT_EQ(own_->IsLinkCut(WestShore, EastShore), c.Cut);
    EXPECT_EQ(own_->IsLinkCut(EastShore, WestShore), c.Cut) << "the roll is the same both ways";
    EXPECT_FALSE(other_->IsLinkCut(WestShore, EastShore)) << "a faction's own fleet never cuts its crossing";
    if (fleet) other_->KillGroup(fleet, false);
    Refresh(SeaLane);
  }
}

TEST_F(LinkCutTest, OnlyStraitsBetweenLandsOfOneKindAreCut) {
  Fleet(3, 0);
  EXPECT_TRUE(own_->IsLinkCut(WestShore, EastShore));
  RegionDefs->Get(WestShore)->Links.FindLink(EastShore)->JumpLink = Ford;
  EXPECT_FALSE(own_->IsLinkCut(WestShore, EastShore)) << "a ford is no strait";
  RegionDefs->Get(WestShore)->Links.FindLink(EastShore)->JumpLink = -1;
  EXPECT_FALSE(own_->IsLinkCut(WestShore, EastShore)) << "no crossing at all";
}

// The faction's graph leaves a cut crossing out, and keeps it when the fleet is gone.
TEST_F(LinkCutTest, TheRouteGraphLeavesCutCrossingsOut) {
  Stack(*own_, WestShore, "Army");
  TGroup* fleet = &Fleet(1, 0);
  ASSERT_NE(own_->GetPathFinder(), nullptr);
  EXPECT_FALSE(own_->LinkingExsts(WestShore, EastShore));
  EXPECT_TRUE(own_->LinkingExsts(WestShore, SeaLane));
  other_->KillGroup(fleet, false);
  Refresh(SeaLane);
  own_->CalcPFLinks();
  EXPECT_TRUE(own_->LinkingExsts(WestShore, EastShore));
}

// The graph asks whether a link is cut only where the region has a crossing on some link (or the link leads to no
// region): each shore's links, with the strait on both sides, on one, nowhere, a crossing no fleet cuts, and a link
// toward region -1 from a shore with no crossing, which is still looked up and reported.
TEST_F(LinkCutTest, TheGraphAsksOnlyWhereARegionHasACrossing) {
  struct Case {
    const char* What;
    int32_t WestCrossing, EastCrossing;  // on the link of each shore toward the other; -1 none
    bool LinkToNoRegion;                 // the west shore also links to region -1
    bool WestToEast, EastToWest;         // the links the graph keeps
    int32_t UndefinedLines;
  };
  const Case cases[] = {
      {"the strait on both sides", Strait, Strait, false, false, false, 0},
      {"the strait on the east side only", -1, Strait, false, true, false, 0},
      {"the strait on the west side only", Strait, -1, false, false, true, 0},
      {"no crossing", -1, -1, false, true, true, 0},
      {"a ford is never cut", Ford, Ford, false, true, true, 0},
      {"a link toward no region", -1, -1, true, true, true, 1},
  };
  Stack(*own_, WestShore, "Army");
  Fleet(1, 0);
  ASSERT_NE(own_->GetPathFinder(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    RegionDefs->Get(WestShore)->Links.FindLink(EastShore)->JumpLink = c.WestCrossing;
    RegionDefs->Get(EastShore)->Links.FindLink(WestShore)->JumpLink = c.EastCrossing;
    if (c.LinkToNoRegion) RegionDefs->Get(WestShore)->Links.AddLink(-1);
    const int before = CountLogLinesWith({"TRegionDefs.GetCrossing", "Undefined regions"});
    own_->CalcPFLinks();
    EXPECT_EQ(own_->LinkingExsts(WestShore, EastShore), c.WestToEast);
    EXPECT_EQ(own_->LinkingExsts(EastShore, WestShore), c.EastToWest);
    EXPECT_TRUE(own_->LinkingExsts(WestShore, SeaLane));
    EXPECT_TRUE(own_->LinkingExsts(SeaLane, EastShore));
    EXPECT_EQ(CountLogLinesWith({"TRegionDefs.GetCrossing", "Undefined regions"}) - before, c.UndefinedLines);
  }
}

TEST_F(LinkCutTest, RailNeedsRailedRegionsAnOpenLinkAndControlForTheTable) {
  rulDirectionalLinkON = true;
  for (int32_t region : {WestShore, EastShore}) Common(region).TransportLvl = 3;
  EXPECT_FALSE(own_->CanUseRailBetween(WestShore, EastShore, false)) << "no trans-link value";
  RegionDefs->Get(WestShore)->TransLinks.Add(EastShore, 1);
  EXPECT_TRUE(own_->CanUseRailBetween(WestShore, EastShore, false));
  EXPECT_FALSE(own_->CanUseRailBetween(EastShore, WestShore, false)) << "the link is directional";
  EXPECT_TRUE(own_->CanUseRailBetween(EastShore, EastShore, false)) << "a region to itself needs no link";
  Common(EastShore).TransportLvl = 132;
  EXPECT_TRUE(own_->CanUseRailBetween(WestShore, EastShore, false)) << "a destroyed double track still counts";
  Common(EastShore).TransportLvl = 2;
  EXPECT_FALSE(own_->CanUseRailBetween(WestShore, EastShore, false));
  Common(EastShore).TransportLvl = 4;

  // The table also asks for allied control of 25.
  own_->Regions->Fetch(WestShore, true)->Control = 25;
  own_->Regions->Fetch(EastShore, true)->Control = 24;
  Refresh(WestShore);
  Refresh(EastShore);
  own_->CalcRailRegions();
  EXPECT_FALSE(own_->CanUseRailBetween(WestShore, EastShore, true));
  own_->Regions->Fetch(EastShore, true)->Control = 25;
  Refresh(EastShore);
  own_->CalcRailRegions();
  EXPECT_TRUE(own_->CanUseRailBetween(WestShore, EastShore, true));
  rulDirectionalLinkON = false;
  EXPECT_TRUE(own_->CanUseRailBetween(EastShore, WestShore, true));
}

// Under item-based diplomacy a region whose legitimate owner holds it at 50
// is shut unless the owner grants passage (or, to ships and lone leaders, supply).
TEST_F(LinkCutTest, EnteringARegionUnderItemDiplomacy) {
  struct Case {
    const char* What;
    int32_t Mode;
    bool Owned;
    int32_t OwnerControl;
    bool Passage, Supply, Naval;
    bool MayEnter;
  };
  const Case cases[] = {
      {"mode 1 lets everybody in", 1, true, 100, false, false, false, true},
      {"no legitimate owner", 2, false, 100, false, false, false, true},
      {"owner at 50", 2, true, 50, false, false, false, false},
      {"owner at 49, no enemy loyalty", 2, true, 49, false, false, false, false},
      {"passage granted", 2, true, 100, true, false, false, true},
      {"supply granted, a land stack", 2, true, 100, false, true, false, false},
      {"supply granted, ships", 2, true, 100, false, true, true, true},
  };
  const int32_t region = Destination;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    rulDiplomacyMode = c.Mode;
    Common(region).LegitOwner = c.Owned ? other_ : nullptr;
    other_->Regions->Fetch(region, true)->Control = c.OwnerControl;
    own_->PassageGranterUIDs.clear();
    own_->SupplyGranterUIDs.clear();
    if (c.Passage) own_->PassageGranterUIDs.push_back(other_->UID);
    if (c.Supply) own_->SupplyGranterUIDs.push_back(other_->UID);
    // With item diplomacy and no war item, the two factions are at peace.
    EXPECT_EQ(own_->MayEnterRegion(region, c.Naval, false), c.MayEnter);
    EXPECT_EQ(movement_links::FactionMayEnterRegion(own_->UID, region, c.Naval, false), c.MayEnter);
  }
  Common(region).LegitOwner = own_;
  EXPECT_TRUE(own_->MayEnterRegion(region, false, false)) << "its own region";
}

// An uncolonized land region of a colonial area nobody has begun to colonise
// is open whatever its owner holds; the area's status is asked whenever the
// answer rests on it, and also whenever the look-up could report something (a
// region of a colonial area), but not for a region outside every colonial area
// that is open anyway, having no owner or being the faction's own.
TEST_F(LinkCutTest, TheColonialRuleOpensUncolonizedLand) {
  enum Owner { Nobody, Other, Own };
  struct Case {
    const char* What;
    int32_t ColonialMode;
    int32_t Region;
    Owner LegitOwner;  // the other faction holds it at 50
    bool Passage;      // the other faction grants passage
    bool Colonised;    // the other faction is its colonial owner
    int32_t AreaStatus;
    int32_t AreaUID;   // the region's colonial area, -1 none
    bool MayEnter;
    int32_t StatusAsked;
  };
  const Case cases[] = {
      {"uncolonized land, the owner's hold does not count", 1, Destination, Other, false, false, 0, -1, true, 1},
      {"colonised land: the owner's hold shuts it", 1, Destination, Other, false, true, 0, -1, false, 0},
      {"the area's colonisation has begun", 1, Destination, Other, false, false, 1, -1, false, 1},
      {"water is never uncolonized", 1, SeaLane, Other, false, false, 0, -1, false, 0},
      {"colonial mode off", 0, Destination, Other, false, false, 0, -1, false, 0},
      {"the owner grants passage", 1, Destination, Other, true, false, 1, -1, true, 1},
      {"no owner, no colonial area", 1, Destination, Nobody, false, false, 0, -1, true, 0},
      {"no owner in a colonial area", 1, Destination, Nobody, false, false, 0, 0, true, 1},
      {"colonised land of a colonial area with no owner", 1, Destination, Nobody, false, true, 0, 0, true, 0},
      {"its own region, no colonial area", 1, Destination, Own, false, false, 1, -1, true, 0},
      {"its own region in a colonial area", 1, Destination, Own, false, false, 0, 0, true, 1},
  };
  int32_t asked = 0, status = 0;
  mapLinks_.ColonialAreaMaxStatus = [&](int32_t) {
    ++asked;
    return status;
  };
  rulDiplomacyMode = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    rulColonialMode = c.ColonialMode;
    status = c.AreaStatus;
    asked = 0;
    RegionDefs->Get(c.Region)->ColonialAreaUID = c.AreaUID;
    Common(c.Region).LegitOwner = c.LegitOwner == Other ? other_ : c.LegitOwner == Own ? own_ : nullptr;
    TRegion* held = other_->Regions->Fetch(c.Region, true);
    held->Control = 50;
    held->ColStatus = c.Colonised ? 5 : 0;
    Refresh(c.Region);
    if (c.ColonialMode >= 1) {
      ASSERT_EQ(commons_->GetColonialOwner(c.Region), c.Colonised ? other_ : nullptr);
    }
    own_->PassageGranterUIDs.clear();
    if (c.Passage) own_->PassageGranterUIDs.push_back(other_->UID);
    EXPECT_EQ(own_->MayEnterRegion(c.Region, false, false), c.MayEnter);
    EXPECT_EQ(asked, c.StatusAsked);
    RegionDefs->Get(c.Region)->ColonialAreaUID = -1;
  }
}

}  // namespace
}  // namespace tolk::testing
