// Stacks on a small map: routes and their costs over plain, river crossings, a strait and the sea, the day-by-day march with units of different speeds, and a land stack carried by a fleet.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/log.h"
#include "definitions/terrains.h"
#include "forces/daily_movement.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/movement_links.h"
#include "forces/path_step_memo.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/path_finder.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "region_world.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// Terrains added to the world's plain (0, 2 days) and sea (1, closed to land).
constexpr int32_t Hills = 2;       // 4 days for foot, 8 for horse
constexpr int32_t RiverFord = 17;  // a crossing: 3 days
constexpr int32_t Strait = 18;     // a crossing no land unit passes
// Models: foot (move type 2) and horse (move type 4) land units, a ship.
constexpr int32_t Foot = 1, Horse = 2, Ship = 3;
constexpr int32_t FootDef = 0, HorseDef = 1, ShipDef = 2;

// 0 Ardmoor - 1 Brenn - 2 Corvel - 3 Dunmere in a row of plain (3 is hills),
// a ford between 1 and 2, the sea 4 along 1 and 2, a strait from 3 to the
// island 5, and 6 beyond the sea with no link at all.
std::vector<WorldRegion> MovementMap() {
  return {
      {"Ardmoor", LandTerrain, {1}, {}},
      {"Brenn", LandTerrain, {0, 2, 4}, {}},
      {"Corvel", LandTerrain, {1, 3, 4}, {}},
      {"Dunmere", Hills, {2, 5}, {}},
      {"Grey Sound", WaterTerrain, {1, 2}, {}},
      {"Skerry", LandTerrain, {3}, {}},
      {"Farholm", LandTerrain, {}, {}},
  };
}

void AddTerrain(int32_t uid, const std::string& name, int32_t foot, int32_t horse, bool crossing) {
  auto terrain = std::make_unique<TTerrainDef>();
  terrain->UID = uid;
  terrain->Name = name;
  terrain->IsCrossing = crossing;
  for (auto& weather : terrain->MoveCosts) {
    weather.fill(ImpassableMoveCost);
    weather[mtMediumFoot] = foot;
    weather[mtMediumHorse] = horse;
  }
  TerrainDefs->TUIDObjectList::Add(std::move(terrain));
}

class StackMovementTest : public ::testing::Test {
 protected:
  StackMovementTest() : world_(MovementMap()) {
    // The world's terrains must stay sorted by UID for look-ups.
    for (int32_t uid = 2; uid < 17; ++uid) AddTerrain(uid, uid == Hills ? "Hills" : "Unused", 4, 8, false);
    AddTerrain(RiverFord, "Ford", 3, 3, true);
    AddTerrain(Strait, "Strait", ImpassableMoveCost, ImpassableMoveCost, true);
    // The plain: 2 days for both, as the world made it.
    RegionDefs->Get(1)->Links.FindLink(2)->JumpLink = RiverFord;
    RegionDefs->Get(2)->Links.FindLink(1)->JumpLink = RiverFord;
    RegionDefs->Get(3)->Links.FindLink(5)->JumpLink = Strait;
    RegionDefs->Get(5)->Links.FindLink(3)->JumpLink = Strait;
    Models = std::make_unique<TModels>();
    AddModel(0, "Unknown", mtMediumFoot, LandKind);
    AddModel(Foot, "Foot", mtMediumFoot, LandKind);
    AddModel(Horse, "Horse", mtMediumHorse, LandKind);
    AddModel(Ship, "Ship", mtOcean, NavalKind);
    Models->Checked = true;
    UnitDefs = std::make_unique<TListUnitDefs>();
    AddDef(FootDef, "Foot regiment", Foot);
    AddDef(HorseDef, "Horse regiment", Horse);
    AddDef(ShipDef, "Squadron", Ship);
    faction_ = &world_.AddFaction(1, "Astoria", "AST");
    finder_.AddMapNodes(*RegionDefs);
    finder_.LinkMapNodes(*RegionDefs, nullptr, nullptr);
    links_.FactionPathFinder = [this](int32_t) { return &finder_; };
    links_.FactionStackMessage = [this](int32_t, int32_t kind, const std::string& name, const std::string&,
                                        int32_t region, int32_t day) {
      messages_.push_back(std::to_string(kind) + ":" + name + ":" + std::to_string(region) + ":" +
                          std::to_string(day));
    };
    links_.GroupLinkGroup = [this](TGroup& group) -> TGroup* {
      for (auto& stack : faction_->Stacks)
        if (stack->UID == group.LinkGroupUID) return stack.get();
      return nullptr;
    };
    // What the region's SetGroupHome does for a stack arriving on the main map.
    links_.GroupSetHome = [this](TGroup& group, int32_t region) {
      world_.Record(*faction_, group.StartSubSpace).DetachGroup(&group, true);
      group.PositionEditable = 1;
      group.PrevSubSpace = group.StartSubSpace;
      group.SetStartSubSpace(region);
      group.PositionEditable = 0;
      world_.Record(*faction_, region).AttachGroup(&group, true);
      group.TrimPathToPosition();
      return true;
    };
    movement_links::SetMovementLinkOverrides(&links_);
    map_links::SetMapLinkOverrides(&world_.Links);
  }
  ~StackMovementTest() override {
    movement_links::SetMovementLinkOverrides(nullptr);
    UnitDefs.reset();
    Models.reset();
  }

  static void AddModel(int32_t uid, const std::string& name, int32_t moveType, int32_t kind) {
    auto model = std::make_unique<TModel>();
    model->UID = uid;
    model->Name = name;
    model->Family = kind == NavalKind ? 91 : 21;
    model->Hits = 10;
    model->Cohesion = 50;
    model->Kind = kind;
    model->Domain = kind == NavalKind ? fdNaval : fdLand;
    model->MoveType = moveType;
    model->Weight = kind == NavalKind ? -999 : 1;
    Models->Add(std::move(model));
  }
  static void AddDef(int32_t uid, const std::string& name, int32_t model) {
    auto def = std::make_unique<TUnitDef>();
    def->UID = uid;
    def->Name = name;
    def->ModelTypes.Add(model, 1);
    UnitDefs->Add(std::move(def));
  }
  TGroup& Stack(int32_t region, int32_t uid, std::initializer_list<int32_t> defs) {
    TGroup& stack = world_.AddStack(*faction_, region, uid);
    stack.Capacity = -1;
    stack.LinkGroupUID = -1;
    for (int32_t def : defs) {
      TUnit* unit = stack.CreateUnit(def, -2, 0, "_genName");
      EXPECT_NE(unit, nullptr);
      if (unit) unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
    }
    return stack;
  }
  void Order(TGroup& stack, int32_t destination) {
    stack.PositionEditable = 1;
    stack.SetEndSubSpace(destination);
    stack.PositionEditable = 0;
  }
  std::vector<TGroup*> Stacks() {
    std::vector<TGroup*> out;
    for (auto& stack : faction_->Stacks) out.push_back(stack.get());
    return out;
  }
  static std::vector<int32_t> Values(const TIntList& list) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
    return out;
  }

  RegionWorld world_;
  FakeFaction* faction_ = nullptr;
  TPathFinder finder_{"AST", 12.0f / 220, ImpassableMoveCost, false};
  movement_links::TMovementLinkOverrides links_;
  std::vector<std::string> messages_;
};

TEST_F(StackMovementTest, RoutesAndCostsOverPlainRiverStraitAndSea) {
  struct Case {
    const char* what;
    int32_t def, from, to;
    bool found;
    std::vector<int32_t> route;
    int32_t cost;  // of the whole route; -1 when not asked
  } cases[] = {
      {"plain", FootDef, 0, 1, true, {0, 1}, 2},
      // Entering the plain over the ford: the larger of the plain's 2 days and 2 + 3.
      {"river", FootDef, 0, 2, true, {0, 1, 2}, 2 + 5},
      {"hills", HorseDef, 0, 3, true, {0, 1, 2, 3}, 2 + 5 + 8},
      {"strait", FootDef, 2, 5, false, {2, 1, 0}, -1},
      {"sea", FootDef, 1, 4, false, {1, 0}, -1},
      {"unreachable", FootDef, 0, 6, false, {0, 1}, -1},
  };
  int32_t uid = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TGroup& stack = Stack(c.from, ++uid, {c.def});
    EXPECT_EQ(stack.PathExists(c.to, true, false, true), c.found);
    EXPECT_EQ(Values(stack.Path), c.found ? c.route : std::vector<int32_t>{});
    TIntList route;
    EXPECT_EQ(stack.GetUnit(0)->PathExists(c.from, c.to, true, &route), c.found);
    EXPECT_EQ(Values(route), c.route);
    if (c.cost >= 0) {
      EXPECT_EQ(stack.GetPathCost(true, 0), c.cost);
    }
  }
  // Why the sea was refused, for the tooltips.
  TGroup& stack = Stack(1, 200, {FootDef});
  EXPECT_FALSE(stack.CanEnterRegion(4, false));
  std::string cause;
  stack.GetMoveCostCauseText(cause);
  EXPECT_EQ(cause, "strImpWrongLand");
}

TEST_F(StackMovementTest, AStackMarchesDayByDayAtThePaceOfItsSlowestUnit) {
  // Foot needs 2, 5 and 4 days for the three legs, horse 2, 5 and 8.
  TGroup& stack = Stack(0, 300, {FootDef, HorseDef});
  Order(stack, 3);
  ASSERT_TRUE(stack.PathExists(3, true, false, false));
  EXPECT_EQ(Values(stack.Path), (std::vector<int32_t>{0, 1, 2, 3}));
  std::vector<int32_t> arrivals;
  std::vector<int32_t> refreshed;
  EXPECT_EQ(TDailyMoveResult().TraceText(), "") << "no stack under way yet";
  for (int32_t day = 1; day <= 30 && stack.StartSubSpace != 3; ++day) {
    const int32_t before = stack.StartSubSpace;
    TDailyMoveResult result;
    MoveFactionStacksOneDay(Stacks(), day, 30, result);
    if (stack.StartSubSpace != before) arrivals.push_back(day);
    // What the host's failure line would name: the stack, then the last sub-step it reached that day.
    EXPECT_EQ(result.TraceText(), "300 " + stack.GetName() +
                                (stack.StartSubSpace != before ? " | TriggerGameRulesOnArrival" : " | MoveTowardDestination"))
        << "day " << day;
    refreshed.insert(refreshed.end(), result.RefreshRegions.begin(), result.RefreshRegions.end());
    EXPECT_TRUE(result.Removals.empty());
  }
  EXPECT_EQ(arrivals, (std::vector<int32_t>{2, 7, 15}));
  EXPECT_EQ(refreshed, (std::vector<int32_t>{0, 1, 1, 2, 2, 3}));
  EXPECT_EQ(stack.StartSubSpace, 3);
  EXPECT_FALSE(stack.IsMoving());
  EXPECT_EQ(stack.Path.Count(), 0);
  EXPECT_EQ(stack.PrevSubSpace, 2);
  // The region records follow the stack.
  EXPECT_EQ(world_.Record(*faction_, 3).GetGroupByUID(1, 300), &stack);
  EXPECT_EQ(world_.Record(*faction_, 0).GetGroupByUID(1, 300), nullptr);
  EXPECT_EQ(messages_, (std::vector<std::string>{"10:AST stack 300:3:15"}));
}

TEST_F(StackMovementTest, AFinderFreesEveryLinkAndCostWhateverMadeThem) {
  // A finder of the map's nodes, then what each case does to it before it is cleared: after the clearing no node
  // has a link or a cost kept, and the finder links and finds again as a new one does.
  struct Case {
    const char* what;
    bool mapLinks;    // LinkMapNodes
    bool handLink;    // a link made on a node
    bool search;      // costs kept by a search
    bool addedNode;   // a node added by hand, with a link of its own
    int32_t clears;   // how many times it is cleared first
  };
  const Case cases[] = {
      {"new", false, false, false, false, 1},           {"cleared twice", false, false, false, false, 2},
      {"linked", true, false, false, false, 1},         {"linked after a clearing", true, false, false, false, 0},
      {"a link by hand", false, true, false, false, 1}, {"searched", true, false, true, false, 1},
      {"a node added", false, false, false, true, 1},   {"searched after a clearing", true, true, true, false, 0},
  };
  int32_t calls = 0;
  const TPathCostFn cost = [](void* context, TPathNode*, TPathNode*) {
    ++*static_cast<int32_t*>(context);
    return 1;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPathFinder finder{"AST", 0.0f, ImpassableMoveCost, false};
    finder.AddMapNodes(*RegionDefs);
    finder.SetCostCallback(cost, &calls);
    // "after a clearing": cleared while new, then made dirty.
    if (c.clears == 0) finder.ClearAllNeighbors();
    // The node added is linked while it belongs to another finder.
    TPathFinder other{"AST", 0.0f, ImpassableMoveCost, false};
    if (c.addedNode) {
      other.AddMapNodes(*RegionDefs);
      auto node = std::make_unique<TPathNode>(&other);
      node->UID = 7;
      ASSERT_TRUE(node->AddNeighborByUID(0, true));
      ASSERT_EQ(finder.Add(std::move(node), true), 7);
    }
    if (c.mapLinks) finder.LinkMapNodes(*RegionDefs, nullptr, nullptr);
    if (c.handLink) {
      ASSERT_TRUE(finder.GetNode(6)->AddNeighborByUID(0, true));
    }
    TIntList route;
    if (c.search) {
      ASSERT_TRUE(finder.Find(0, 3, route, true, true));
    }
    for (int32_t i = 0; i < std::max(1, c.clears); ++i) finder.ClearAllNeighbors();
    for (int32_t i = 0; i < finder.Count(); ++i) {
      const TPathNode& node = *finder.Get(i);
      for (const TPathNode* neighbour : node.Neighbours) EXPECT_EQ(neighbour, nullptr) << "node " << node.UID;
      for (const int32_t kept : node.CostCache) EXPECT_EQ(kept, TPathNode::CostUnknown) << "node " << node.UID;
    }
    EXPECT_FALSE(finder.Find(0, 3, route, false, true));
    finder.LinkMapNodes(*RegionDefs, nullptr, nullptr);
    calls = 0;
    ASSERT_TRUE(finder.Find(0, 3, route, false, true));
    EXPECT_EQ(Values(route), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_GT(calls, 0) << "no cost is kept from before the clearing";
  }
}

TEST_F(StackMovementTest, ARouteSearchWorksOutWhatAStepReadsOfTheRegionEnteredOnceAndNoLonger) {
  // Corvel (2) is entered from Brenn (1) over the ford and from Dunmere (3) over the plain. Each case asks both
  // steps while a memo is open, as a search does, and again with none: the answers and the cause they name agree,
  // and a memo of an earlier case serves nothing to a later one.
  struct Case {
    const char* what;
    int32_t ratio;  // the horse's
    bool blockade;  // of Corvel
  };
  const Case cases[] = {
      {"as it stands", 100, false}, {"slower", 50, false},     {"blockaded", 50, true},
      {"opened again", 100, false}, {"unable to move", 0, false}, {"blockaded again", 100, true},
  };
  TGroup& stack = Stack(1, 600, {HorseDef});
  TUnit& unit = *stack.GetUnit(0);
  TGroup& other = Stack(1, 601, {FootDef});
  TModel* horse = Models->Get(Horse);
  TRegionCmn* corvel = world_.Commons().Get(2);
  ASSERT_NE(corvel, nullptr);
  const auto ask = [&stack, &unit](std::vector<int32_t>& answers) {
    for (const int32_t from : {1, 3}) {
      stack.MoveCostCause = mcNone;
      answers.push_back(unit.GetMoveCost(from, 2, true));
      answers.push_back(stack.MoveCostCause);
    }
  };
  std::vector<int32_t> previous;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    horse->MoveRatio = c.ratio;
    corvel->BlockState = c.blockade ? 1 : 0;
    unit.ClearMoveCostCache();
    std::vector<int32_t> memoised, fresh;
    {
      const TPathStepMemo memo(unit);
      ASSERT_EQ(TPathStepMemo::OpenFor(&unit), &memo);
      // A memo opened inside another keeps nothing.
      const TPathStepMemo inner(*other.GetUnit(0));
      EXPECT_EQ(TPathStepMemo::OpenFor(other.GetUnit(0)), nullptr);
      ask(memoised);
    }
    EXPECT_EQ(TPathStepMemo::OpenFor(&unit), nullptr);
    unit.ClearMoveCostCache();
    ask(fresh);
    EXPECT_EQ(memoised, fresh);
    EXPECT_NE(fresh, previous) << "each case changes what the steps cost";
    previous = fresh;
  }
  EXPECT_EQ(previous, (std::vector<int32_t>{ImpassableMoveCost, mcBlockState, ImpassableMoveCost, mcBlockState}));
  horse->MoveRatio = 100;
  corvel->BlockState = 0;
}

TEST_F(StackMovementTest, AStandingStackIsHeldByItsLocksOnlyWhereTheyDecideSomething) {
  // Two standing stacks: the one walked first (the list's second) ends its day early when nothing it could do
  // depends on its locks; the one walked last is asked as ever, as its trace outlives the day.
  struct Case {
    bool Locked, Intercepts, FireDay, LastLocked;
    int32_t Fired, LinesAdded;  // its fire exchanges; the lines its interception wrote (of a faction unknown)
    const char* Trace;          // the last stack's, after the walk
  };
  const Case cases[] = {
      {false, false, false, false, 0, 0, " | UpdateInterceptTarget"},
      {true, false, false, false, 0, 0, " | UpdateInterceptTarget"},
      {false, true, false, false, 0, 1, " | UpdateInterceptTarget"},
      {true, true, false, false, 0, 0, " | UpdateInterceptTarget"},
      {false, false, true, false, 1, 0, " | UpdateInterceptTarget"},
      {true, false, true, false, 0, 0, " | UpdateInterceptTarget"},
      {false, true, true, true, 1, 1, ""},
      {true, false, false, true, 0, 0, ""},
  };
  const bool staticFire = rulAllowStaticFire;
  rulAllowStaticFire = true;
  std::vector<int32_t> fired;
  links_.GroupExchangeFire = [&fired](TGroup& group, bool) {
    fired.push_back(group.UID);
    return false;
  };
  TGroup& last = Stack(1, 400, {FootDef});
  TGroup& first = Stack(2, 401, {FootDef});
  for (const Case& c : cases) {
    first.GetUnit(0)->LockTurns = c.Locked ? 2 : 0;
    last.GetUnit(0)->LockTurns = c.LastLocked ? 2 : 0;
    first.InterceptFactionUID = c.Intercepts ? 99 : -1;
    first.InterceptUnitUID = c.Intercepts ? 7 : -1;
    fired.clear();
    const uint64_t lines = LogLinesAdded;
    TDailyMoveResult result;
    MoveFactionStacksOneDay(Stacks(), c.FireDay ? 15 : 2, 30, result);
    const int32_t firstFired = static_cast<int32_t>(std::count(fired.begin(), fired.end(), 401));
    EXPECT_EQ(firstFired, c.Fired) << c.Locked << c.Intercepts << c.FireDay;
    EXPECT_EQ(LogLinesAdded - lines, static_cast<uint64_t>(c.LinesAdded)) << c.Locked << c.Intercepts << c.FireDay;
    EXPECT_EQ(result.TraceText(), "400 " + last.GetName() + c.Trace) << c.Locked << c.Intercepts << c.FireDay;
    EXPECT_EQ(first.StartSubSpace, 2);
    EXPECT_TRUE(result.Removals.empty());
  }
  rulAllowStaticFire = staticFire;
}

TEST_F(StackMovementTest, TheTraceNamesTheLastStackWalkedAsItWasNamedDuringTheWalk) {
  // The walk reads the name of a stack whose day ends early from the stack itself; after the walk the host may rename
  // or free the last stack walked, so the trace then holds its own copy of that stack's name, whatever the stack's
  // day was: standing, locked, given a custom name, moving, or ended at once by its days of order or an order done
  // today.
  struct Case {
    bool LastLocked, LastCustom, LastMoves, FirstMoves;
    int32_t LastOrderDays;
    bool LastDoneToday;
    int32_t Day;
  };
  const Case cases[] = {
      {false, false, false, false, 0, false, 2}, {true, false, false, false, 0, false, 2},
      {false, true, false, false, 0, false, 2},  {false, false, true, false, 0, false, 2},
      {false, false, false, true, 0, false, 2},  {false, true, false, true, 0, false, 1},
      {true, true, true, true, 0, false, 1},     {false, false, false, false, 3, false, 2},
      {false, true, false, true, 1, false, 1},   {false, false, false, false, 0, true, 2},
  };
  int32_t uid = 410;
  for (const Case& c : cases) {
    TGroup& last = Stack(1, uid, {FootDef});
    TGroup& first = Stack(2, uid + 1, {FootDef});
    last.GetUnit(0)->LockTurns = c.LastLocked ? 2 : 0;
    if (c.LastCustom) last.CustomName = "Guard";
    if (c.LastMoves) Order(last, 2);
    if (c.FirstMoves) Order(first, 3);
    last.SpecOrderDays = c.LastOrderDays;
    last.SpecOrderDoneToday = c.LastDoneToday ? 1 : 0;
    const std::string name = last.GetName();
    TDailyMoveResult result;
    // The walk goes from the end of the list: the first stack of the list is the last walked.
    MoveFactionStacksOneDay({&last, &first}, c.Day, 30, result);
    last.SetName("Renamed");
    if (c.LastCustom) last.CustomName = "Renamed";
    const std::string trace = result.TraceText();
    EXPECT_EQ(trace.rfind(std::to_string(uid) + " " + name, 0), 0u) << trace;
    EXPECT_EQ(trace.find("Renamed"), std::string::npos) << trace;
    uid += 2;
  }
}

TEST_F(StackMovementTest, TheSlowerUnitHoldsTheFasterToItsFraction) {
  // On the hills leg the horse needs 8 days and the foot 4.
  TGroup& stack = Stack(2, 310, {FootDef, HorseDef});
  Order(stack, 3);
  ASSERT_TRUE(stack.PathExists(3, true, false, false));
  const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 1}, {1, 2}, {2, 3}, {2, 4}};
  for (const auto& [foot, horse] : expected) {
    EXPECT_FALSE(stack.MoveTowardDestination(2));
    EXPECT_EQ(stack.GetUnit(0)->MoveDays, foot);
    EXPECT_EQ(stack.GetUnit(1)->MoveDays, horse);
  }
  for (int32_t day = 0; day < 3; ++day) EXPECT_FALSE(stack.MoveTowardDestination(2));
  EXPECT_TRUE(stack.MoveTowardDestination(2));
  EXPECT_EQ(stack.GetUnit(0)->MoveTarget, -1);
}

TEST_F(StackMovementTest, ABlockedRouteCancelsTheMove) {
  TGroup& stack = Stack(2, 320, {FootDef});
  Order(stack, 5);
  // Day 1 finds no route and leaves the order as it is.
  TDailyMoveResult result;
  MoveFactionStacksOneDay(Stacks(), 1, 30, result);
  EXPECT_EQ(stack.StartSubSpace, 2);
  EXPECT_EQ(stack.EndSubSpace, 5);
  // The next day the route is searched again and the order dropped.
  MoveFactionStacksOneDay(Stacks(), 2, 30, result);
  EXPECT_EQ(stack.StartSubSpace, 2);
  EXPECT_EQ(stack.EndSubSpace, 2);
  EXPECT_FALSE(stack.IsMoving());
  EXPECT_TRUE(result.RefreshRegions.empty());
}

TEST_F(StackMovementTest, ALandStackCarriedByAFleetEmbarksAndLands) {
  TGroup& army = Stack(1, 400, {FootDef});
  TGroup& fleet = Stack(1, 401, {ShipDef});
  army.LinkGroupUID = fleet.UID;
  fleet.LinkGroupUID = army.UID;
  // Heading for the sea it cannot enter alone: transported, the fleet bound.
  Order(army, 4);
  Order(fleet, 4);
  EXPECT_EQ(army.GetLinkState(), lsTransported);
  EXPECT_EQ(fleet.GetLinkState(), lsCarrierBoundCargo);
  EXPECT_EQ(army.GetRgnToBeLoaded(false), 1);
  EXPECT_EQ(army.GetUnit(0)->GetMoveCost(1, 4, true), 5);
  // Heading for the coast beyond: it could land by itself, the unloading costs 5 days.
  Order(army, 2);
  army.Path.Clear();
  for (int32_t r : {1, 2}) army.Path.Add(r);
  EXPECT_EQ(army.GetLinkState(), lsCarriedFree);
  EXPECT_EQ(fleet.GetLinkState(), lsCarrierFreeCargo);
  EXPECT_EQ(army.GetRgnToBeUnloaded(false), 2);
  EXPECT_EQ(army.GetMoveCost(1, 2, true), 5);
  // A carrier with its cargo does not sail by itself.
  fleet.Path.Clear();
  for (int32_t r : {1, 4}) fleet.Path.Add(r);
  EXPECT_FALSE(fleet.MoveTowardDestination(1));
  EXPECT_EQ(fleet.StartSubSpace, 1);
  // A land unit aboard a fleet's own stack costs a day a step.
  TGroup& convoy = Stack(4, 402, {ShipDef, FootDef});
  EXPECT_EQ(convoy.GetUnit(1)->GetMoveCost(4, 2, true), 1);
  // Landing states of a land stack by where it came from.
  TGroup& landed = Stack(2, 403, {FootDef});
  struct {
    int32_t prev;
    int32_t state;
  } landings[] = {{-1, ldNone}, {4, ldLanding}, {1, ldCrossing}, {3, ldArrival}};
  for (const auto& l : landings) {
    landed.PrevSubSpace = l.prev;
    EXPECT_EQ(landed.GetLandingState(), l.state) << l.prev;
  }
}

// A land unit that boards a fleet while the turn is processed prices its steps as carried: the cost it learnt
// ashore, the sea closed to it, is not kept, or the loaded fleet could sail nowhere for the rest of the turn.
TEST_F(StackMovementTest, ALandUnitBoardingAFleetForgetsTheStepCostsItLearntAshore) {
  world_.Processing = true;  // step costs are kept only while a turn is processed
  TGroup& army = Stack(1, 420, {FootDef, FootDef});
  TGroup& fleet = Stack(1, 421, {ShipDef});
  TUnit* foot = army.GetUnit(0);
  ASSERT_EQ(foot->GetMoveCost(1, 4, true), ImpassableCost);
  ASSERT_TRUE(fleet.AddUnit(foot, 3));
  EXPECT_EQ(foot->GetMoveCost(1, 4, true), 1);
  // A unit added to the stack that holds it already keeps what it knows.
  TUnit* other = army.GetUnit(0);
  ASSERT_EQ(other->GetMoveCost(1, 4, true), ImpassableCost);
  ASSERT_TRUE(army.AddUnit(other, 3));
  EXPECT_EQ(other->GetMoveCost(1, 4, true), ImpassableCost);
  world_.Processing = false;
}

TEST_F(StackMovementTest, GoingAshoreFromACarrierCostsCohesion) {
  TGroup& army = Stack(1, 410, {FootDef});
  TGroup& fleet = Stack(1, 411, {ShipDef});
  // Only the cost of going ashore is measured here, not the day's losses on the move.
  links_.GroupAttritionOnMove = [](TGroup&) {};
  army.LinkGroupUID = fleet.UID;
  fleet.LinkGroupUID = army.UID;
  links_.GroupClearBothLinking = [&](TGroup&, bool) {
    army.LinkGroupUID = fleet.LinkGroupUID = -1;
    return false;
  };
  Order(army, 2);
  for (int32_t r : {1, 2}) army.Path.Add(r);
  ASSERT_EQ(army.GetLinkState(), lsCarriedFree);
  TSubUnit* soldier = army.GetUnit(0)->GetSubUnit(0);
  soldier->Cohesion = 40;
  bool entered = false;
  for (int32_t day = 1; day <= 10 && !entered; ++day) entered = army.MoveTowardDestination(day);
  ASSERT_TRUE(entered);
  EXPECT_EQ(army.LinkGroupUID, -1);
  EXPECT_EQ(soldier->Cohesion, 30);
  // Without the cohesion rule nothing is lost.
  rulCohesion = false;
  army.LinkGroupUID = fleet.UID;
  fleet.LinkGroupUID = army.UID;
  army.Path.Clear();
  for (int32_t r : {1, 2}) army.Path.Add(r);
  entered = false;
  for (int32_t day = 1; day <= 10 && !entered; ++day) entered = army.MoveTowardDestination(day);
  ASSERT_TRUE(entered);
  EXPECT_EQ(soldier->Cohesion, 30);
  rulCohesion = true;
}

}  // namespace
}  // namespace tolk::testing

namespace tolk::testing {
namespace {

class MarchTogetherTest : public StackMovementTest {
 protected:
  static constexpr int32_t General = 4, GeneralDef = 3;
  MarchTogetherTest() {
    AddModel(General, "General Hale", mtMediumHorse, LandKind);
    TModel* general = Models->Get(General);
    general->Family = 0;
    general->Hits = 1;
    general->LeaderRank = 2;
    general->LandLeader = true;
    AddDef(GeneralDef, "General Hale", General);
    rulOpReserve = 1;
  }
  ~MarchTogetherTest() override { ResetSettingsToDefaults(); }
};

TEST_F(MarchTogetherTest, StacksMarchingTogetherArriveOnTheSameDay) {
  // From Corvel to the hills of Dunmere: horse 8 days, foot 4.
  TGroup& lead = Stack(2, 500, {GeneralDef, HorseDef});
  TGroup& foot = Stack(2, 501, {FootDef});
  TGroup& other = Stack(2, 502, {GeneralDef, FootDef});  // same rank: left to itself
  Order(lead, 3);
  ASSERT_TRUE(lead.PathExists(3, true, false, false));
  lead.SetOrder(13, true, true);
  lead.MarchTogetherWith(Stacks());
  EXPECT_EQ(foot.EndSubSpace, 3);
  EXPECT_EQ(Values(foot.Path), Values(lead.Path));
  EXPECT_TRUE(foot.HasOrder(13));
  EXPECT_FALSE(other.HasOrder(13));
  EXPECT_EQ(other.EndSubSpace, 2);

  // The other general heads the same way without the order: not counted.
  Order(other, 3);
  ASSERT_TRUE(other.PathExists(3, true, false, false));
  for (TGroup* stack : Stacks()) stack->SynchronizeMarchWith(Stacks());
  EXPECT_TRUE(foot.HasOrder(11));
  EXPECT_EQ(foot.SpecOrderDays, 4);
  EXPECT_FALSE(lead.HasOrder(11));
  EXPECT_EQ(lead.SpecOrderDays, 0);
  EXPECT_FALSE(other.HasOrder(11));
  EXPECT_EQ(other.SpecOrderDays, 0);
}

TEST_F(MarchTogetherTest, LockedStacksAndTheWrongChainStayBehind) {
  TGroup& lead = Stack(2, 510, {GeneralDef, HorseDef});
  TGroup& locked = Stack(2, 511, {FootDef});
  locked.GetUnit(0)->LockTurns = 1;
  Order(lead, 3);
  ASSERT_TRUE(lead.PathExists(3, true, false, false));
  lead.MarchTogetherWith(Stacks());  // without order 13 nothing happens
  EXPECT_EQ(locked.EndSubSpace, 2);
  lead.SetOrder(13, true, true);
  lead.MarchTogetherWith(Stacks());
  EXPECT_EQ(locked.EndSubSpace, 2);
  // Following the chain, a stack that is no headquarters leads nobody.
  rulOpReserve = 2;
  locked.GetUnit(0)->LockTurns = 0;
  lead.MarchTogetherWith(Stacks());
  EXPECT_EQ(locked.EndSubSpace, 2);
  EXPECT_FALSE(locked.HasOrder(13));
}

}  // namespace
}  // namespace tolk::testing
