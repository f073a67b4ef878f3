// Tests of the map's anchor points, the placement grid and the fog of war on a map of one land and one sea region.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/uids.h"
#include "core/view_state.h"
#include "definitions/factions.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "game/game_file_links.h"
#include "game/map_anchors.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::ServiceScope;

// Region uids. The fixture gives a region the TerrainType equal to its uid, and terrain 0 is land
// and 1 water, so these two values must stay in step with the setup loops.
constexpr int32_t Land = 0;
constexpr int32_t Sea = 1;

// Called at both ends of the fixture's life, because the definitions, factions and settings are
// globals that would otherwise carry over from one test to the next.
void ResetGameState() {
  ResetGameFactions();
  TForceIndex::Reset();
  ResetUIDCounters();
  ResetSettingsToDefaults();
  ResetFactionDefs();
  ResetLocalStrings();
  TFileParser::Reset();
  ResetRegionDefs();
  ResetTerrainDefs();
}

// Tests steer the game through the fields mainMode, detection and player: the link lambdas read
// them at call time, so a change takes effect on the next query without registering anything
// again.
class MapAnchorsTest : public ::testing::Test {
 protected:
  MapAnchorsTest() {
    ResetGameState();
    TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-terrains-folder"));
    for (int32_t uid = 0; uid <= 1; ++uid) {
      auto terrain = std::make_unique<TTerrainDef>();
      terrain->UID = uid;
      terrain->Kind = uid;  // 0 land, 1 water
      // The qualified name picks the base list's Add, whatever TTerrainDefs itself declares under
      // that name.
      TerrainDefs->TUIDObjectList::Add(std::move(terrain));
    }
    RegionDefs = std::make_unique<TRegionDefs>();
    for (int32_t uid = 0; uid <= 1; ++uid) {
      auto def = std::make_unique<TRegionDef>();
      def->UID = uid;
      def->TerrainType = uid;
      // The centre is kept clear of the slot points, so a result of (500, 600) can only mean that
      // no slot was used for the land region.
      def->CenterX = 500 + uid;
      def->CenterY = 600 + uid;
      // Slots 0, 1, 2: (100, 10), (200, 20), (300, 30), offset by the region.
      for (int32_t slot = 0; slot < 3; ++slot) def->DisplayCoos.AddXYZ(100 * (slot + 1) + uid, 10 * (slot + 1), 0);
      def->DisplayMinX = 1000 * uid;
      def->DisplayMaxX = 1000 * uid + 500;
      def->DisplayMinY = 0;
      def->DisplayMaxY = 500;
      RegionDefs->Add(std::move(def));
    }
    FactionDefs = std::make_unique<TFactionDefs>();
    for (int32_t i = 0; i < 3; ++i) {
      TFactionDefStruc rec;
      rec.UID = i;
      rec.FactionTag = std::string("F") + std::to_string(i) + "X";
      rec.Name = "Nation " + rec.FactionTag;
      FactionDefs->Add(std::make_unique<TFactionDef>(rec));
      TFactions& game = GameFactions();
      game.AddFaction(TFaction::Create(&game, i));
    }
    commons = std::make_unique<TRegionCmns>(nullptr, &GameFactions());
    mapLinks.GameRegionCommons = [this] { return commons.get(); };
    mapLinks.GamePlayerFaction = [this] { return player; };
    // The relation runs one way: the player's faction asked about Ally gives true, while Ally
    // asked about the player gives false. A faction counts as its own ally.
    mapLinks.FactionIsAlliedWithUID = [this](const TFaction& f, int32_t other) {
      return f.UID == other || (f.UID == Player()->UID && other == Ally()->UID);
    };
    // The address of a member is registered, so the destructor has to withdraw it before the
    // fixture goes away.
    map_links::SetMapLinkOverrides(&mapLinks);
    gameLinks.GameMainMode = [this] { return mainMode; };
    gameLinks.GameCounterImageSize = [](int32_t kind, int32_t& w, int32_t& h) {
      // The tests on centred counters depend on half of these sizes: 20 and 15 for a land stack,
      // 30 and 25 for other kinds.
      w = kind == AnchorLandStack ? 40 : 60;
      h = kind == AnchorLandStack ? 30 : 50;
    };
    gameLinks.RegionDetectionLevel = [this](int32_t region, TFaction* faction, int32_t medium) {
      // Queries are recorded so that the fog test can check both the medium asked for and that a
      // cached answer asks nothing.
      detectionAsked.push_back({region, medium});
      return faction == Player() ? detection : 5;
    };
    SetGameFileLinkOverrides(&gameLinks);
    // Slots: cityscape 0, enemy force 1, harbour 2; no counter shift.
    riCityscape = 0;
    riEnemyForce = 1;
    riHarbor = 2;
    ino2DArmyShiftX = ino2DArmyShiftY = ino2DFleetShiftX = ino2DFleetShiftY = 0;
    ino3DArmyShiftX = ino3DArmyShiftY = ino3DFleetShiftX = ino3DFleetShiftY = 0;
    player = Player();
  }
  ~MapAnchorsTest() override {
    map_links::SetMapLinkOverrides(nullptr);
    SetGameFileLinkOverrides(nullptr);
    // The commons were built with a pointer to the game factions, so they go before ResetGameState
    // clears those.
    commons.reset();
    ResetGameState();
  }
  static TFaction* Player() { return GameFactions().GetFaction(0); }
  static TFaction* Ally() { return GameFactions().GetFaction(1); }
  static TFaction* Enemy() { return GameFactions().GetFaction(2); }
  std::pair<int32_t, int32_t> Coo(TFaction* faction, int32_t region, int32_t kind) {
    // No slot or centre in the fixture has a coordinate of -1, so an output left unwritten shows
    // up in the comparison.
    int32_t x = -1, y = -1;
    GetCoo(faction, region, kind, x, y);
    return {x, y};
  }

  // Members are built before the constructor body and destroyed after the destructor body, so the
  // services exist during both calls of ResetGameState.
  ServiceScope services;
  std::unique_ptr<TRegionCmns> commons;
  map_links::TMapLinkOverrides mapLinks;
  TGameFileLinkOverrides gameLinks;
  TFaction* player = nullptr;
  int32_t mainMode = 0;
  int32_t detection = 0;
  std::vector<std::pair<int32_t, int32_t>> detectionAsked;
};

using Point = std::pair<int32_t, int32_t>;

TEST_F(MapAnchorsTest, StackSlotsFollowOwnerAlliesAndWater) {
  // With Ally as owner, the player's stack gets the cityscape slot through the alliance and
  // Enemy's gets the enemy slot. At sea the alliance does not help: Ally's fleet still gets slot
  // 1.
  commons->Get(Land)->Owner = Ally();
  struct Case {
    const char* what;
    TFaction* faction;
    int32_t region, kind;
    int32_t slot;
  };
  const Case cases[] = {
      {"own side's land region", Player(), Land, AnchorLandStack, 0},
      {"enemy of the owner", Enemy(), Land, AnchorLandStack, 1},
      {"the owner itself", Ally(), Land, AnchorLandStack, 0},
      {"fleet in a port", Enemy(), Land, AnchorNavalStack, 2},
      {"fleet at sea, the player's", Player(), Sea, AnchorNavalStack, 0},
      {"fleet at sea, another's", Ally(), Sea, AnchorNavalStack, 1},
      {"indicator: siege", Player(), Land, 10, riSiege},
      {"indicator: unknown kind", Player(), Land, 99, riHarbor},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetCooSlot(c.faction, c.region, c.kind, 0), c.slot) << c.what;
    // Mode 4 must give the same slot as mode 0.
    EXPECT_EQ(GetCooSlot(c.faction, c.region, c.kind, 4), c.slot) << c.what;
  }
  // A region nobody owns is the cityscape for everybody.
  commons->Get(Land)->Owner = nullptr;
  // Enemy got slot 1 here while the region had an owner.
  EXPECT_EQ(GetCooSlot(Enemy(), Land, AnchorLandStack, 0), 0);
  // The main menu and modes past the panels have no slot at all.
  for (int32_t mode : {1, 8, -1}) EXPECT_EQ(GetCooSlot(Player(), Land, 5, mode), -1) << mode;
}

TEST_F(MapAnchorsTest, IndicatorSlotsComeFromTheirSettings) {
  const std::vector<std::pair<int32_t, int32_t*>> table = {
      {5, &riCityscape}, {7, &riCountryscape}, {8, &riPillage}, {9, &riMiniFlag},  {10, &riSiege},
      {11, &riRail},     {12, &riRD},          {13, &riResource}, {14, &riBlockade}, {15, &riPopulation},
      {16, &riAirfield}, {17, &riMapAlea},     {18, &riWaypoint}, {0, &riHarbor},   {6, &riHarbor}};
  // Counting up before each use gives the settings the values 41 to 55, so a kind that read
  // another setting would return a different number. Kinds 0 and 6 share riHarbor, which is why
  // the check follows each write directly.
  int32_t value = 40;
  for (const auto& [kind, setting] : table) {
    *setting = ++value;
    EXPECT_EQ(GetIndicatorSlot(kind), value) << kind;
  }
}

TEST_F(MapAnchorsTest, PointsOfStacksAndIndicators) {
  // Without a faction the result is the region's centre.
  EXPECT_EQ(Coo(nullptr, Land, AnchorLandStack), (Point{500, 600}));
  EXPECT_EQ(Coo(Player(), Land, AnchorLandStack), (Point{100, 10}));
  // Slot 1 of the sea region: x is 200 plus the region's uid 1.
  EXPECT_EQ(Coo(Enemy(), Sea, AnchorNavalStack), (Point{201, 20}));
  // A slot past the list takes the last point for a stack; an indicator stays at the centre.
  riEnemyForce = 9;
  riPopulation = 9;
  EXPECT_EQ(Coo(Enemy(), Sea, AnchorNavalStack), (Point{301, 30}));
  EXPECT_EQ(Coo(Player(), Land, 15), (Point{500, 600}));
  riPopulation = 1;
  EXPECT_EQ(Coo(Player(), Land, 15), (Point{200, 20}));
}

TEST_F(MapAnchorsTest, RegionCodeAsksTheAnchorPoints) {
  int32_t x = -1, y = -1;
  EXPECT_TRUE(map_links::RegionAnchorPoint(Enemy(), Sea, AnchorNavalStack, x, y));
  EXPECT_EQ((Point{x, y}), (Point{201, 20}));
  // An unknown region has no anchor: the caller keeps its point.
  x = y = 7;
  // The uids 5 and -1 lie on either side of the valid range 0 to 1.
  EXPECT_FALSE(map_links::RegionAnchorPoint(Enemy(), 5, AnchorNavalStack, x, y));
  EXPECT_FALSE(map_links::RegionAnchorPoint(Enemy(), -1, AnchorNavalStack, x, y));
  EXPECT_EQ((Point{x, y}), (Point{7, 7}));
}

TEST_F(MapAnchorsTest, CounterShifts) {
  // Eight different shifts, so the sum shows which pair was applied: 100 + 3 and 10 + 4 for a 2D
  // army, 101 + 9 and 10 + 10 for a 3D fleet.
  ino2DArmyShiftX = 3;
  ino2DArmyShiftY = 4;
  ino2DFleetShiftX = 5;
  ino2DFleetShiftY = 6;
  ino3DArmyShiftX = 7;
  ino3DArmyShiftY = 8;
  ino3DFleetShiftX = 9;
  ino3DFleetShiftY = 10;
  Use3D = false;
  EXPECT_EQ(Coo(Player(), Land, AnchorLandStack), (Point{103, 14}));
  EXPECT_EQ(Coo(Player(), Sea, AnchorNavalStack), (Point{106, 16}));
  Use3D = true;
  EXPECT_EQ(Coo(Player(), Land, AnchorLandStack), (Point{107, 18}));
  EXPECT_EQ(Coo(Player(), Sea, AnchorNavalStack), (Point{110, 20}));
  // -999 centres the counter image on its point; indicators never shift.
  ino2DArmyShiftX = -999;
  // Use3D is still true and only the 2D army x shift holds -999, yet army and fleet are both
  // centred: that one value switches the mode for either kind and either view.
  EXPECT_EQ(Coo(Player(), Land, AnchorLandStack), (Point{100 - 20, 10 - 15}));
  EXPECT_EQ(Coo(Player(), Sea, AnchorNavalStack), (Point{101 - 30, 10 - 25}));
  // Kind 7 reads riCountryscape, which the fixture leaves at its default, so this point also
  // relies on that default being slot 1.
  EXPECT_EQ(Coo(Player(), Land, 7), (Point{200, 20}));
}

TEST_F(MapAnchorsTest, MainMenuLeavesStacksAtTheCentre) {
  mainMode = 1;
  EXPECT_EQ(Coo(Player(), Land, AnchorLandStack), (Point{500, 600}));
  EXPECT_EQ(CountLogLines("Coordinate not found for region"), 1);
  EXPECT_EQ(Coo(Player(), Land, 5), (Point{500, 600}));
  // The count stays at 1 because an indicator without a slot falls back to the centre silently,
  // while the stack above logged a line.
  EXPECT_EQ(CountLogLines("Coordinate not found for region"), 1);
  EXPECT_FALSE(HasCooSlot(1, 5));
}

TEST_F(MapAnchorsTest, EachFactionClaimsItsOwnFleetSlot) {
  TRegionDef* sea = RegionDefs->Get(Sea);
  sea->UsesFleetSlots = true;
  // The lookup itself claims a slot, so the order of these calls matters: Ally comes first and
  // takes slot 0, Enemy takes slot 1, and Ally's second call finds its earlier claim instead of
  // taking slot 2.
  EXPECT_EQ(Coo(Ally(), Sea, AnchorNavalStack), (Point{101, 10}));
  EXPECT_EQ(Coo(Enemy(), Sea, AnchorNavalStack), (Point{201, 20}));
  EXPECT_EQ(Coo(Ally(), Sea, AnchorNavalStack), (Point{101, 10}));
  EXPECT_EQ(sea->FleetSlotOwners[0], Ally()->UID);
  EXPECT_EQ(sea->FleetSlotOwners[1], Enemy()->UID);
  // Every slot taken by others: the tenth, which is past the list, so the last point.
  sea->FleetSlotOwners.fill(12345);
  EXPECT_EQ(Coo(Player(), Sea, AnchorNavalStack), (Point{301, 30}));
  // Land stacks do not use the table.
  EXPECT_EQ(Coo(Player(), Sea, AnchorLandStack), (Point{101, 10}));
}

TEST_F(MapAnchorsTest, HasCooSlotUsesTheFirstFactionWithRegions) {
  EXPECT_FALSE(HasCooSlot(0, 5));  // nobody holds a region record yet
  // HasCooSlot takes no faction, so it needs one that holds a region record. Enemy with the sea
  // region is enough for the cityscape slot 0.
  Enemy()->Regions->Fetch(Sea, true);
  EXPECT_TRUE(HasCooSlot(0, 5));
  EXPECT_FALSE(HasCooSlot(1, 5));
  // The player's faction comes before Enemy, so from here on its land region is the one tested.
  Player()->Regions->Fetch(Land, true);
  riCityscape = -1;
  EXPECT_FALSE(HasCooSlot(0, AnchorLandStack));  // the player's own land region, no cityscape slot
}

TEST_F(MapAnchorsTest, GridMapAndTerrainClasses) {
  struct Snap {
    int32_t x, y, sx, sy;
  };
  // Snapping cuts towards zero to a multiple of 10: 19 gives 10, and -19 gives -10 rather than
  // -20.
  for (const Snap& s : {Snap{0, 0, 0, 0}, Snap{19, 25, 10, 20}, Snap{-19, -5, -10, 0}, Snap{10, -10, 10, -10}}) {
    int32_t x = s.x, y = s.y;
    SnapToGrid(x, y);
    EXPECT_EQ(x, s.sx);
    EXPECT_EQ(y, s.sy);
  }
  // Both points are snapped first and the straight-line distance follows: (39, 49) becomes (30,
  // 40), which is 50 away. Below, (1, 1) and (15, 15) become (0, 0) and (10, 10), and 14.14 gives
  // 14.
  EXPECT_EQ(GetGridDistance(0, 0, 39, 49), 50);
  EXPECT_EQ(GetGridDistance(1, 1, 15, 15), 14);
  // The true distance is about 6.07 billion, beyond int32_t, so the result is capped at the
  // largest value.
  EXPECT_EQ(GetGridDistance(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), INT32_MAX);

  sysGameSimWidth = 100;
  sysGameSimHeight = 50;
  EXPECT_TRUE(IsPointOnMap(0, 0));
  // The far edges belong to the map: with a width of 100, x runs from 0 to 100 inclusive.
  EXPECT_TRUE(IsPointOnMap(100, 50));
  EXPECT_FALSE(IsPointOnMap(101, 50));
  EXPECT_FALSE(IsPointOnMap(-1, 0));

  // The values 4, 9 and 33 sit next to class 3 codes and pin down where the runs 5 to 8 and 32
  // end.
  const std::vector<std::pair<int32_t, int32_t>> classes = {{0, 2},  {31, 2}, {5, 3},  {6, 3}, {7, 3}, {8, 3},
                                                            {16, 3}, {32, 3}, {1, 1},  {4, 1}, {9, 1}, {33, 1}};
  for (const auto& [terrain, imageClass] : classes) EXPECT_EQ(GetTerrainImageClass(terrain), imageClass) << terrain;
}

TEST_F(MapAnchorsTest, FogOfWar) {
  FoWActivated = true;
  TRegionCmn* land = commons->Get(Land);
  // FogCache holds 0 for clear, 1 for fog and -1 for not computed yet.
  land->FogCache = 0;
  EXPECT_FALSE(IsRegionInFog(Land));
  land->FogCache = 1;
  EXPECT_TRUE(IsRegionInFog(Land));
  // Off, or in the editor, nothing is in fog.
  FoWActivated = false;
  EXPECT_FALSE(IsRegionInFog(Land));
  FoWActivated = true;
  EXPECT_TRUE(IsRegionInFog(Land));
  EditorMode = true;
  EXPECT_FALSE(IsRegionInFog(Land));
  EditorMode = false;
  // A region blocked for good is in fog for everybody, whatever the cache.
  land->FogCache = 0;
  land->BlockState = 2;
  EXPECT_TRUE(IsRegionInFog(Land));
  land->BlockState = 0;
  // Without a player faction everything is in fog.
  player = nullptr;
  // The cache still says clear and the block is lifted, so the fog comes from the missing player
  // alone.
  EXPECT_TRUE(IsRegionInFog(Land));
  player = Player();
  // Not computed yet: the player's detection decides (sea detection at sea),
  // and the answer is kept until the cache is cleared.
  struct Case {
    int32_t region, level, medium;
    bool fog;
  };
  for (const Case& c : {Case{Sea, 0, DetectSea, true}, Case{Sea, -3, DetectSea, true}, Case{Sea, 2, DetectSea, false},
                        Case{Land, 1, DetectLand, false}, Case{Land, 0, DetectLand, true}}) {
    TRegionCmn* common = commons->Get(c.region);
    // Forces a fresh computation. A detection level above 0 clears the fog; 0 or a negative level
    // leaves it.
    common->FogCache = -1;
    detection = c.level;
    detectionAsked.clear();
    EXPECT_EQ(IsRegionInFog(c.region), c.fog) << c.region << " " << c.level;
    EXPECT_EQ(common->FogCache, c.fog ? 1 : 0);
    EXPECT_EQ(detectionAsked, (std::vector<std::pair<int32_t, int32_t>>{{c.region, c.medium}}));
    // Set to the level that would give the opposite answer, so a recomputation would fail the next
    // check.
    detection = c.fog ? 7 : 0;
    EXPECT_EQ(IsRegionInFog(c.region), c.fog);  // the cache answers
    EXPECT_EQ(detectionAsked.size(), 1u);
  }
}

TEST_F(MapAnchorsTest, RegionsOffView) {
  // An 800 by 600 view at full size from the map's corner: the land region's
  // box (0..500) is in it, the sea's (1000..1500) beyond its right edge.
  TRenderInfos view(800, 600);
  view.ScrollX = 0;
  view.ScrollY = 0;
  EXPECT_FALSE(IsRegionOffView(Land, view));
  EXPECT_TRUE(IsRegionOffView(Sea, view));
  // Scroll is the negated left edge: the 800 wide view covers 900 to 1700, past the land box that
  // ends at 500 and around the sea box.
  view.ScrollX = -900;  // the view now starts at x 900
  EXPECT_TRUE(IsRegionOffView(Land, view));
  EXPECT_FALSE(IsRegionOffView(Sea, view));
}

}  // namespace
}  // namespace tolk
