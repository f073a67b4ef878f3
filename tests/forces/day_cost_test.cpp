// The days a sub-unit of a real faction needs to enter a region: its terrain, supply, roads and tracks under
// both road rules, the development and colonial state of the land, and the weather a town lets a unit through.
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "forces/day_cost_memo.h"
#include "forces/movement_links.h"
#include "forces/path_step_memo.h"
#include "forces/unit.h"
#include "movement_world.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

class DayCostTest : public MovementWorldTest {
 protected:
  DayCostTest() {
    stack_ = &Stack(*own_, LandRegion, "First Army");
    brigade_ = AddUnitOf(*stack_, BrigadeDef);
  }

  // The days of the brigade's first infantry to enter the destination over the terrain, from no region.
  int32_t Days(int32_t terrain) const { return brigade_->GetSubUnit(0)->GetDayCost(Destination, terrain, false, -1); }

  TGroup* stack_ = nullptr;
  TUnit* brigade_ = nullptr;
};

TEST_F(DayCostTest, TerrainSupplyRoadsAndTheStateOfTheLand) {
  ASSERT_NE(brigade_, nullptr);
  ASSERT_EQ(brigade_->GetSubUnit(0)->GetModel()->UID, Infantry);
  // The clear terrain (the plain) costs 2 days: a road costs 2 x 100 %, a
  // track 2 x 150 % = 3; the road rule's real shares are 33 % (road) and
  // 50 % (track).
  struct Case {
    const char* name;
    int32_t terrain;
    int32_t roads;             // the destination's transport level
    int32_t newRoadRule;       // terNewRoadCalc
    int32_t clearShare;        // terPercCostPercUseClear
    bool supplied;
    int32_t aiLevel;
    bool devRule;              // rulRgnDevMoveSpeed
    int32_t development;
    int32_t colonialMode;
    int32_t days;
  };
  const Case cases[] = {
      {"hills", Hills, 0, 0, 50, true, 0, false, 0, 0, 9},
      {"plain", Plain, 0, 0, 50, true, 0, false, 0, 0, 2},
      // Unsupplied, a human faction's unit pays its model's 50 % penalty, rounded half to even.
      {"unsupplied hills", Hills, 0, 0, 50, false, 0, false, 0, 0, 14},  // 13.5
      {"unsupplied wood", Wood, 0, 0, 50, false, 0, false, 0, 0, 4},     // 4.5
      {"unsupplied, computer faction", Hills, 0, 0, 50, false, 2, false, 0, 0, 9},
      // Roads start from the terrain's own days, not from the penalty.
      {"unsupplied on a road, new rule", Hills, 2, 1, 50, false, 0, false, 0, 0, 2},
      {"unsupplied on a track, new rule", Hills, 1, 1, 50, false, 0, false, 0, 0, 4},
      {"unsupplied on a road, old rule", Hills, 2, 0, 50, false, 0, false, 0, 0, 2},
      // The old rule: the smaller of the terrain and the road's share of the clear days.
      {"road, old rule", Hills, 2, 0, 50, true, 0, false, 0, 0, 2},
      {"track, old rule", Hills, 1, 0, 50, true, 0, false, 0, 0, 3},
      {"plain under a track, old rule", Plain, 1, 0, 50, true, 0, false, 0, 0, 2},
      // Level 5 without an origin region is an ordinary road (a major road would give 1.32).
      {"major road without origin", Hills, 5, 0, 50, true, 0, false, 0, 0, 2},
      {"ruined rail counts as a road", Hills, 131, 0, 50, true, 0, false, 0, 0, 2},
      // The new rule: (50 % A + 50 % B) with A the real share of the terrain
      // and B the clear share, at most the terrain.
      {"road, new rule", Hills, 2, 1, 50, true, 0, false, 0, 0, 2},    // (2.97 + 2) / 2
      {"track, new rule", Hills, 1, 1, 50, true, 0, false, 0, 0, 4},   // (4.5 + 3) / 2
      {"road, new rule, real share only", Hills, 2, 1, 0, true, 0, false, 0, 0, 3},
      {"road, new rule, clear share only", Hills, 2, 1, 100, true, 0, false, 0, 0, 2},
      // B is at most the terrain's own days: 2, not the track's 3.
      {"plain under a track, new rule, clear share only", Plain, 1, 1, 100, true, 0, false, 0, 0, 2},
      // A is raised to the clear days on any terrain but the clear one itself.
      {"wood on a road, new rule", Wood, 2, 1, 50, true, 0, false, 0, 0, 2},    // A 0.99 -> 2
      {"plain on a road, new rule", Plain, 2, 1, 50, true, 0, false, 0, 0, 1},  // (0.66 + 2) / 2
      {"a crossing has no road", Ford, 2, 0, 50, true, 0, false, 0, 0, 9},
      // Development slows a march by its level: 66, 75, 90, 100 % for 0 to 3
      // (a level per 25 points of development).
      {"wild hills", Hills, 0, 0, 50, true, 0, true, 0, 0, 6},      // 5.94
      {"wild plain", Plain, 0, 0, 50, true, 0, true, 0, 0, 1},      // 1.32
      {"last wild point", Hills, 0, 0, 50, true, 0, true, 24, 0, 6},
      {"cleared hills", Hills, 0, 0, 50, true, 0, true, 25, 0, 7},  // 6.75
      {"developed hills", Hills, 0, 0, 50, true, 0, true, 50, 0, 8},  // 8.1
      {"civilised hills", Hills, 0, 0, 50, true, 0, true, 75, 0, 9},
      {"development rule off", Hills, 0, 0, 50, true, 0, false, 0, 0, 9},
      // After the roads and the supply penalty.
      {"wild hills with a road", Hills, 2, 0, 50, true, 0, true, 0, 0, 1},  // 2 x 66 %
      {"wild hills unsupplied", Hills, 0, 0, 50, false, 0, true, 0, 0, 9},  // 14 x 66 % = 9.24
      // Uncolonised land under the colonial rules: (200 - development) %, in
      // place of the development speed.
      {"uncolonised hills", Hills, 0, 0, 50, true, 0, false, 20, 2, 16},  // 16.2
      {"uncolonised, development rule on", Hills, 0, 0, 50, true, 0, true, 20, 2, 16},
      {"uncolonised plain", Plain, 0, 0, 50, true, 0, false, 50, 2, 3},
      {"colonial mode 1", Hills, 0, 0, 50, true, 0, true, 20, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Common(Destination).TransportLvl = c.roads;
    Common(Destination).SetDevelopment(c.development);
    terNewRoadCalc = c.newRoadRule;
    terPercCostPercUseClear = c.clearShare;
    brigade_->Supplied = c.supplied ? 1 : 0;
    own_->AILevel = c.aiLevel;
    rulRgnDevMoveSpeed = c.devRule;
    rulColonialMode = c.colonialMode;
    EXPECT_EQ(Days(c.terrain), c.days);
  }
}

TEST_F(DayCostTest, AColonisedRegionMovesAtItsDevelopmentSpeed) {
  rulColonialMode = 2;
  rulRgnDevMoveSpeed = true;
  Common(Destination).SetDevelopment(20);
  EXPECT_EQ(Days(Hills), 16);
  // A colonial owner takes the region out of the colonial rule.
  own_->Regions->Fetch(Destination, true)->ColStatus = 5;
  Refresh(Destination);
  ASSERT_FALSE(commons_->IsUncolonized(Destination));
  EXPECT_EQ(Days(Hills), 6);
}

TEST_F(DayCostTest, AnyTownInTheStacksRegionLetsItThroughTheWeather) {
  struct Case {
    const char* name;
    int32_t terrain, weather;
    int32_t cityRegion;  // -1 none
    bool othersCity;
    int32_t days;
  };
  const Case cases[] = {
      {"mire in weather 3", Mire, 3, -1, false, 5},
      {"mire closed in weather 4", Mire, 4, -1, false, ImpassableCost},
      {"another faction's town", Mire, 4, LandRegion, true, 5},
      {"its own town", Mire, 4, LandRegion, false, 5},
      // The mildest weather tried first is 3, then 2.
      {"bog closed in weathers 3 and 4", Bog, 4, LandRegion, true, 4},
      // The town must stand where the stack stands, not where it goes.
      {"a town at the destination only", Mire, 4, Destination, true, ImpassableCost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t region : {LandRegion, Destination}) {
      for (TFaction* faction : {own_, other_}) faction->Regions->Fetch(region, true)->Structures.Clear();
      Refresh(region);
    }
    if (c.cityRegion >= 0) AddStructure(c.othersCity ? *other_ : *own_, c.cityRegion, CityDef, 2);
    weather_->SetWeather(Destination, c.weather);
    EXPECT_EQ(Days(c.terrain), c.days);
  }
}


// A stack looking for a region it may enter keeps the terrains its elements
// cannot cross: every kept answer is the one worked out anew, an answer is
// kept only for the element, terrain and weather it was found for (with or
// without transport alike)
// and only for the stack the memo is open for, and the region's own record is
// still looked up as often as before.
TEST_F(DayCostTest, AStacksSearchKeepsTheTerrainsItsElementsCannotCross) {
  // Ships sail the sea in one day and carry no one; the infantry cannot cross it.
  for (auto& costs : TerrainDefs->Get(Sea)->MoveCosts) costs[mtOcean] = 1;
  Models->Get(Ship)->Weight = 0;
  TUnit* squadron = AddUnitOf(*stack_, SquadronDef);
  ASSERT_NE(squadron, nullptr);
  TSubUnit* infantry = brigade_->GetSubUnit(0);
  TSubUnit* ship = squadron->GetSubUnit(0);
  TGroup& others = Stack(*own_, LandRegion, "Second Army");
  TSubUnit* otherInfantry = AddUnitOf(others, BrigadeDef)->GetSubUnit(0);
  struct Ask {
    const char* name;
    TSubUnit* element;
    int32_t terrain, weather;
    bool transport;
  };
  // In this order: each question follows one a wrongly shared answer would
  // spoil.
  const Ask asks[] = {
      {"mire closed in weather 4", infantry, Mire, 4, false},
      {"the same again", infantry, Mire, 4, false},
      {"the mire open in weather 3", infantry, Mire, 3, false},
      {"closed again", infantry, Mire, 4, false},
      {"closed with transport", infantry, Mire, 4, true},
      {"the hills in weather 4", infantry, Hills, 4, false},
      {"the sea closed to the infantry", infantry, Sea, 0, false},
      {"the sea open to the ship", ship, Sea, 0, false},
      {"the ship in the closed mire", ship, Mire, 4, false},
      {"the other stack's infantry in the closed mire", otherInfantry, Mire, 4, false},
  };
  auto days = [&](const Ask& ask) {
    weather_->SetWeather(Destination, ask.weather);
    return ask.element->GetDayCost(Destination, ask.terrain, ask.transport, -1);
  };
  std::vector<int32_t> worked;
  for (const Ask& ask : asks) worked.push_back(days(ask));
  EXPECT_EQ(worked[0], ImpassableCost);
  EXPECT_EQ(worked[2], 5);
  EXPECT_EQ(worked[5], 9);
  EXPECT_EQ(worked[6], ImpassableCost);
  EXPECT_EQ(worked[7], 1);
  {
    TDayCostMemo memo(*stack_);
    ASSERT_EQ(TDayCostMemo::OpenFor(stack_), &memo);
    EXPECT_EQ(TDayCostMemo::OpenFor(&others), nullptr);
    for (size_t i = 0; i < std::size(asks); ++i) {
      SCOPED_TRACE(asks[i].name);
      EXPECT_EQ(days(asks[i]), worked[i]);
    }
    // Kept: the infantry's closed mire and sea; the others' answers are not.
    EXPECT_TRUE(memo.KnownImpassable(infantry, Mire, 4));
    EXPECT_TRUE(memo.KnownImpassable(infantry, Sea, 0));
    EXPECT_FALSE(memo.KnownImpassable(infantry, Mire, 3));
    EXPECT_FALSE(memo.KnownImpassable(ship, Sea, 0));
    EXPECT_TRUE(memo.KnownImpassable(ship, Mire, 4));
    EXPECT_FALSE(memo.KnownImpassable(otherInfantry, Mire, 4));
    // With a region of origin the answer is not taken from the memo: the
    // memo holds only the infantry's closed mire in weather 4 here.
    weather_->SetWeather(Destination, 4);
    EXPECT_EQ(infantry->GetDayCost(Destination, Mire, false, LandRegion),
              infantry->GetDayCost(Destination, Mire, false, -1));
  }
  EXPECT_EQ(TDayCostMemo::OpenFor(stack_), nullptr);

  // A region off the map: its record is reported missing on each asking,
  // kept answer or not.
  const int32_t offMap = 99;
  const int32_t offMapWeather = movement_links::RegionWeather(offMap);
  const int before = CountLogLinesWith({"Region common infos not found for region UID:"});
  EXPECT_EQ(infantry->GetDayCost(offMap, Sea, false, -1), ImpassableCost);
  const int slowLines = CountLogLinesWith({"Region common infos not found for region UID:"}) - before;
  ASSERT_GT(slowLines, 0);
  {
    TDayCostMemo memo(*stack_);
    weather_->SetWeather(Destination, offMapWeather);
    EXPECT_EQ(infantry->GetDayCost(Destination, Sea, false, -1), ImpassableCost);
    ASSERT_TRUE(memo.KnownImpassable(infantry, Sea, offMapWeather));
    const int start = CountLogLinesWith({"Region common infos not found for region UID:"});
    EXPECT_EQ(infantry->GetDayCost(offMap, Sea, false, -1), ImpassableCost);
    EXPECT_EQ(CountLogLinesWith({"Region common infos not found for region UID:"}) - start, slowLines);
  }
}

// The stacks that look in turn share what they find of the terrains their
// elements cannot cross by themselves, and only where nothing else of the
// answer may differ: an element takes another stack's answer only after it
// noted one of its own, where it may take to the water as the other did, where
// no element of its stack that cannot be carried takes it over, and, where a
// town would let it through, once its stack was found in none. Every answer
// given with the memos open is the one worked out with none.
TEST_F(DayCostTest, StacksThatLookInTurnShareTheTerrainsTheirElementsCannotCross) {
  // Ships sail the sea, and cannot be carried; a land element that may take
  // to the water crosses it in two days. The wood closes in every weather.
  for (auto& costs : TerrainDefs->Get(Sea)->MoveCosts) {
    costs[mtOcean] = 1;
    costs[mtShallow] = 2;
  }
  for (auto& costs : TerrainDefs->Get(Wood)->MoveCosts) costs.fill(ImpassableMoveCost);
  Models->Get(Ship)->Weight = -999;
  const int32_t townRegion = 4;
  AddStructure(*own_, townRegion, CityDef, 2);
  const auto detachment = [this](const std::string& name, int32_t region) {
    TGroup& stack = Stack(*own_, region, name);
    return AddUnitOf(stack, SmallDef)->GetSubUnit(0);
  };
  TSubUnit* a = detachment("A", LandRegion);
  TSubUnit* b = detachment("B", LandRegion);
  TSubUnit* inTown = detachment("In town", townRegion);
  TSubUnit* byRiver = detachment("By river", LandRegion);
  byRiver->GetUnit()->GetParentGroup()->Orders.Add(soRiverMove);
  TSubUnit* wading = detachment("Wading", LandRegion);
  wading->HostWaterFlag = 1;
  TGroup& withShips = Stack(*own_, LandRegion, "With ships");
  TSubUnit* carried = ElementsOfModels(withShips, {Infantry, Ship})->GetSubUnit(0);
  ASSERT_EQ(carried->GetModel()->UID, Infantry);
  struct Ask {
    const char* what;
    TSubUnit* element;
    int32_t terrain, weather;
    bool known;       // given by a memo before it is worked out
    bool freshMemo;   // the stack looks again, with a memo of its own
  };
  const Ask asks[] = {
      {"A: the mire closed in weather 4", a, Mire, 4, false, true},
      {"A: the wood closed in every weather", a, Wood, 0, false, false},
      {"A: the sea closed to it", a, Sea, 0, false, false},
      {"A: the bog closed in weather 4", a, Bog, 4, false, false},
      {"B: its first question is its own", b, Mire, 4, false, true},
      {"B: the sea A found closed", b, Sea, 0, true, false},
      {"B: the wood A found closed", b, Wood, 0, true, false},
      {"B: the bog, once B is known out of a town", b, Bog, 4, true, false},
      {"in town: the sea first", inTown, Sea, 0, false, true},
      {"in town: the town lets it through the mire", inTown, Mire, 4, false, false},
      {"in town: the wood, with the town not asked yet", inTown, Wood, 0, false, false},
      {"in town: the mire again", inTown, Mire, 4, false, false},
      {"by river: the sea, by water", byRiver, Sea, 0, false, true},
      {"by river: the mire", byRiver, Mire, 4, false, false},
      {"by river: the wood, not kept for a unit by water", byRiver, Wood, 0, false, false},
      {"wading: the wood", wading, Wood, 0, false, true},
      {"wading: the sea, by water", wading, Sea, 0, false, false},
      {"wading: the mire, with its town known but not its absence", wading, Mire, 4, false, false},
      {"with ships: the mire", carried, Mire, 4, false, true},
      {"with ships: the ships carry it over the sea", carried, Sea, 0, false, false},
      {"with ships: the wood", carried, Wood, 0, false, false},
      {"A again: its first question is its own again", a, Mire, 4, false, true},
      {"A again: the sea", a, Sea, 0, true, false},
      {"A again: the wood", a, Wood, 0, true, false},
  };
  const auto days = [this](const Ask& ask) {
    weather_->SetWeather(Destination, ask.weather);
    return ask.element->GetDayCost(Destination, ask.terrain, false, -1);
  };
  std::vector<int32_t> worked;
  for (const Ask& ask : asks) worked.push_back(days(ask));
  EXPECT_EQ(worked[0], ImpassableCost);
  EXPECT_EQ(worked[9], 5);
  EXPECT_EQ(worked[12], 2);
  EXPECT_EQ(worked[16], 2);
  EXPECT_EQ(worked[19], 1);
  TDayCostMemo::TShared shared;
  std::optional<TDayCostMemo> memo;
  for (size_t i = 0; i < std::size(asks); ++i) {
    const Ask& ask = asks[i];
    SCOPED_TRACE(ask.what);
    if (ask.freshMemo) {
      memo.reset();
      memo.emplace(*ask.element->GetUnit()->GetParentGroup(), &shared);
    }
    weather_->SetWeather(Destination, ask.weather);
    EXPECT_EQ(memo->KnownImpassable(ask.element, ask.terrain, ask.weather), ask.known);
    EXPECT_EQ(days(ask), worked[i]);
  }
}

// A linked stack's answer depends on the region (its carrier's), so a memo
// open for it keeps nothing.
TEST_F(DayCostTest, ALinkedStacksSearchKeepsNoAnswer) {
  TSubUnit* infantry = brigade_->GetSubUnit(0);
  stack_->LinkGroupUID = 424242;
  weather_->SetWeather(Destination, 4);
  TDayCostMemo memo(*stack_);
  const int32_t first = infantry->GetDayCost(Destination, Mire, false, -1);
  EXPECT_EQ(infantry->GetDayCost(Destination, Mire, false, -1), first);
  EXPECT_FALSE(memo.KnownImpassable(infantry, Mire, 4));
  stack_->LinkGroupUID = 0;
}

TEST_F(DayCostTest, ARouteSearchKeepsNoDaysThatReadTheRegionComeFrom) {
  // Into the destination from regions 2 and 4: by rail, and over a major road, only the way from 2 is open. While a
  // route search's memo is open each side's days are those asked with none; a road that reads no region of origin
  // costs the same from both.
  movement_links::TMovementLinkOverrides links;
  links.FactionCanUseRailBetween = [](int32_t, int32_t from, int32_t, bool) { return from == 2; };
  links.FactionIsLinkUsable = [](int32_t, int32_t from, int32_t) { return from == 2; };
  movement_links::SetMovementLinkOverrides(&links);
  struct Case {
    const char* what;
    int32_t moveType, roads;  // the brigade's elements', the destination's transport level
    bool distinct;            // the two sides differ
  };
  const Case cases[] = {
      {"rail", mtTracked, 0, true},
      {"major road", mtMediumFoot, 5, true},
      {"road", mtMediumFoot, 2, false},
      {"rail again", mtTracked, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Models->Get(Infantry)->MoveType = c.moveType;
    Models->Get(Guns)->MoveType = c.moveType;
    Common(Destination).TransportLvl = c.roads;
    const auto ask = [this] {
      return std::vector<int32_t>{brigade_->GetMoveCost(2, Destination, false),
                                  brigade_->GetMoveCost(4, Destination, false)};
    };
    brigade_->ClearMoveCostCache();
    std::vector<int32_t> memoised;
    {
      const TPathStepMemo memo(*brigade_);
      memoised = ask();
    }
    brigade_->ClearMoveCostCache();
    const std::vector<int32_t> fresh = ask();
    EXPECT_EQ(memoised, fresh);
    EXPECT_EQ(fresh[0] != fresh[1], c.distinct) << fresh[0] << " " << fresh[1];
  }
  Models->Get(Infantry)->MoveType = mtMediumFoot;
  Models->Get(Guns)->MoveType = mtMediumFoot;
  Common(Destination).TransportLvl = 0;
  movement_links::SetMovementLinkOverrides(nullptr);
}

}  // namespace
}  // namespace tolk::testing
