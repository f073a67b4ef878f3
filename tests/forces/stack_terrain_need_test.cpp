// The weight a stack must have carried over each terrain: the elements that cannot cross it on their own.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/log.h"

#include "movement_world.h"

namespace tolk::testing {
namespace {

class StackTerrainNeedTest : public MovementWorldTest {
 protected:
  StackTerrainNeedTest() {
    Models->Get(Infantry)->Weight = 10;
    Models->Get(Guns)->Weight = 25;
    Models->Get(Leader)->MoveType = mtMediumFoot;
    // Shallow water is passable to the elements that may fall back to it.
    TerrainDefs->Get(Sea)->MoveCosts[0][mtShallow] = 4;
    brigade_ = AddUnitOf(stack_, BrigadeDef, "1st Brigade");  // three infantry, two guns
    detachment_ = AddUnitOf(stack_, SmallDef, "Outpost");     // one infantry
    AddUnitOf(stack_, LeaderDef, "General Brun");             // a leader of weight 1
  }

  int32_t Need(int32_t terrain) {
    stack_.CalcTerrainNeeds();
    return stack_.GetTerrainNeed(terrain);
  }

  TGroup& stack_ = Stack(*own_, LandRegion, "First Corps");
  TUnit* brigade_ = nullptr;
  TUnit* detachment_ = nullptr;
};

// Elements of one model differ by their own flags and by their stack's river order: each element is judged as
// itself, and one element that can never be carried makes the need one no capacity covers.
TEST_F(StackTerrainNeedTest, EachElementCountsByItsOwnPassage) {
  EXPECT_EQ(Need(Plain), 0);
  EXPECT_EQ(Need(Sea), 3 * 10 + 2 * 25 + 10 + 1);

  // One infantry element that may take to shallow water: only its own weight leaves the need.
  detachment_->GetSubUnit(0)->HostWaterFlag = 1;
  EXPECT_EQ(Need(Sea), 3 * 10 + 2 * 25 + 1);
  brigade_->GetSubUnit(1)->HostWaterFlag = 1;
  EXPECT_EQ(Need(Sea), 2 * 10 + 2 * 25 + 1);
  detachment_->GetSubUnit(0)->HostWaterFlag = 0;
  brigade_->GetSubUnit(1)->HostWaterFlag = 0;
  EXPECT_EQ(Need(Sea), 3 * 10 + 2 * 25 + 10 + 1);

  // The river order lets every element of the stack fall back to the water.
  stack_.Orders.Add(soRiverMove);
  EXPECT_EQ(Need(Sea), 0);
  stack_.Orders.Clear();

  // Guns that cannot be carried at all: no capacity covers the stack over the sea, and the plain still needs none.
  Models->Get(Guns)->Weight = -999;
  EXPECT_EQ(Need(Sea), INT_MAX);
  EXPECT_EQ(Need(Plain), 0);
}

// A terrain's need is the sum of the weights of the elements that cannot cross it, taken in the stack's order:
// each step stops at the bound below the mark of a need no capacity covers, and an element that cannot be carried
// sets that mark for good. Elements of one kind may add their weights at once only while no weight is below 0; with
// one below 0 a sum that met the bound comes down from it in the stack's order (the brigade's guns come after its
// infantry, before the outpost's).
TEST_F(StackTerrainNeedTest, TheNeedSumsTheWeightsInTheStacksOrderUpToItsBound) {
  const int32_t terrains = TerrainDefs->Count();
  const auto orderedSum = [&](int32_t terrain) {
    int64_t sum = 0;
    for (int32_t i = 0; i < stack_.Count(); ++i)
      for (int32_t s = 0; s < stack_.GetUnit(i)->Count(); ++s) {
        const TSubUnit& element = *stack_.GetUnit(i)->GetSubUnit(s);
        if (element.GetTerrainCost(terrain, 0) < ImpassableCost || sum == INT_MAX) continue;
        const int32_t weight = element.GetWeight();
        sum = weight == -999 ? INT_MAX : std::min<int64_t>(sum + weight, INT_MAX - 1);
      }
    return sum;
  };
  const int32_t half = INT_MAX / 2;
  struct Case {
    const char* name;
    int32_t infantry, guns;
    int64_t sea;  // the need over the sea
  } cases[] = {
      {"plain weights", 10, 25, 3 * 10 + 2 * 25 + 10 + 1},
      {"guns that cannot be carried", 10, -999, INT_MAX},
      {"infantry that cannot be carried, guns below 0", -999, -20, INT_MAX},
      {"weights below 0", 10, -20, 3 * 10 - 2 * 20 + 10 + 1},
      {"a sum at the bound", half, 25, INT_MAX - 1},
      {"a sum one below the bound", 536870000, 1822, INT_MAX - 2},
      {"a sum one past the bound", 536870000, 1823, INT_MAX - 1},
      {"guns that cannot be carried after a sum at the bound", half, -999, INT_MAX},
      {"infantry that cannot be carried before guns at the bound", -999, half, INT_MAX},
      {"weights of 0", 0, 0, 1},
      {"weights below 0 after the bound", half, -1000, INT_MAX - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Models->Get(Infantry)->Weight = c.infantry;
    Models->Get(Guns)->Weight = c.guns;
    EXPECT_EQ(Need(Sea), c.sea);
    EXPECT_EQ(orderedSum(Sea), c.sea);
    for (int32_t terrain = 0; terrain < terrains; ++terrain) EXPECT_EQ(Need(terrain), orderedSum(terrain)) << terrain;
  }
}

// Elements of one model side by side in two units (the outpost's company and a picket's) take one row of answers
// only while the units name the same stack: a picket whose unit names a stack on the river falls back to the water,
// and one flagged for the water is of a row of its own. Each terrain's need is that of the single costs of the
// stack's elements, in open country and in a town.
TEST_F(StackTerrainNeedTest, ElementsAlikeInUnitsSideBySideShareARowOnlyInTheSameStack) {
  TGroup& pickets = Stack(*own_, LandRegion, "Pickets");
  TUnit* outpost = AddUnitOf(pickets, SmallDef, "Outpost");
  TUnit* picket = AddUnitOf(pickets, SmallDef, "Picket");
  ASSERT_EQ(pickets.GetUnit(0), outpost);
  ASSERT_EQ(pickets.GetUnit(1), picket);
  TGroup& boats = Stack(*own_, LandRegion - 1, "River Boats");
  boats.Orders.Add(soRiverMove);
  TGroup& carts = Stack(*own_, LandRegion - 1, "Carts");
  const int32_t terrains = TerrainDefs->Count();
  const auto singleCosts = [&](int32_t terrain) {
    int64_t need = 0;
    for (int32_t i = 0; i < pickets.Count(); ++i)
      for (int32_t s = 0; s < pickets.GetUnit(i)->Count(); ++s) {
        const TSubUnit& element = *pickets.GetUnit(i)->GetSubUnit(s);
        if (element.GetTerrainCost(terrain, 0) >= ImpassableCost) need += element.GetWeight();
      }
    return need;
  };
  TSubUnit& outpostCompany = *outpost->GetSubUnit(0);
  TSubUnit& picketCompany = *picket->GetSubUnit(0);
  struct Case {
    const char* situation;
    TGroup* picketStack;  // the stack the picket's unit names
    uint8_t outpostWater, picketWater;
    int64_t sea;  // the need over the sea
  } cases[] = {
      {"both in this stack", &pickets, 0, 0, 10 + 10},
      {"the picket's unit naming a stack on the river", &boats, 0, 0, 10},
      {"the picket's unit naming another stack off the river", &carts, 0, 0, 10 + 10},
      {"the picket flagged for the water", &pickets, 0, 1, 10},
      {"the outpost flagged for the water", &pickets, 1, 0, 10},
      {"both flagged for the water", &pickets, 1, 1, 0},
  };
  for (const bool town : {false, true}) {
    if (town) AddStructure(*own_, LandRegion, CityDef, 1);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.situation) + (town ? ", in a town" : ", in open country"));
      picket->ParentGroup = c.picketStack;
      outpostCompany.HostWaterFlag = c.outpostWater;
      picketCompany.HostWaterFlag = c.picketWater;
      pickets.CalcTerrainNeeds();
      EXPECT_EQ(pickets.GetTerrainNeed(Sea), c.sea);
      for (int32_t terrain = 0; terrain < terrains; ++terrain)
        EXPECT_EQ(pickets.GetTerrainNeed(terrain), singleCosts(terrain)) << terrain;
    }
  }
  picket->ParentGroup = &pickets;
}

// The terrains an element cannot cross, listed in one walk over the terrain table, are those its cost over each
// terrain on its own closes: what the walk finds once (the water fallback, the leader) is not carried from one
// terrain to the next, and the town of the stack opens a closed land terrain in the mildest weather that passes.
TEST_F(StackTerrainNeedTest, ImpassableTerrainsAreThoseEachCostCloses) {
  const int32_t terrains = TerrainDefs->Count();
  TSubUnit& infantry = *detachment_->GetSubUnit(0);
  TSubUnit& guns = *brigade_->GetSubUnit(3);
  TSubUnit& leader = *stack_.GetLeader();
  const auto listed = [&](const TSubUnit& subUnit, int32_t weather) {
    std::vector<int32_t> list;
    subUnit.AppendImpassableTerrains(terrains, weather, list);
    return list;
  };
  const auto closedOneByOne = [&](const TSubUnit& subUnit, int32_t weather) {
    std::vector<int32_t> list;
    for (int32_t terrain = 0; terrain < terrains; ++terrain)
      if (subUnit.GetTerrainCost(terrain, weather) >= ImpassableCost) list.push_back(terrain);
    return list;
  };
  std::vector<const TTerrainDef*> lookedUp;
  for (int32_t terrain = 0; terrain < terrains; ++terrain) lookedUp.push_back(TerrainDefs->Get(terrain));
  const auto listedLookedUp = [&](const TSubUnit& subUnit, int32_t weather) {
    std::vector<int32_t> list;
    subUnit.AppendImpassableTerrains(lookedUp, weather, list);
    return list;
  };
  const auto check = [&](const char* situation, int32_t weather, const std::vector<int32_t>& expected) {
    for (const TSubUnit* subUnit : {&infantry, &guns, &leader}) {
      SCOPED_TRACE(std::string(situation) + ", weather " + std::to_string(weather) + ", " + subUnit->Name);
      EXPECT_EQ(listed(*subUnit, weather), expected);
      EXPECT_EQ(listed(*subUnit, weather), closedOneByOne(*subUnit, weather));
      EXPECT_EQ(listedLookedUp(*subUnit, weather), expected);
    }
  };
  // The mire closes in weather 4, the bog from weather 3 on; the sea is open to shallow water in weather 0 only.
  check("open country", 0, {Sea});
  check("open country", 3, {Bog, Sea});
  check("open country", 4, {Mire, Bog, Sea});

  stack_.Orders.Add(soRiverMove);
  check("river order", 0, {});
  check("river order", 4, {Mire, Bog, Sea});
  stack_.Orders.Clear();

  AddStructure(*own_, LandRegion, CityDef, 1);
  check("in a town", 3, {Sea});
  check("in a town", 4, {Sea});

  // The flags of one element change its own list only; the leader's cheaper days never close a terrain.
  infantry.HostWaterFlag = 1;
  EXPECT_EQ(listed(infantry, 0), std::vector<int32_t>{});
  EXPECT_EQ(listed(guns, 0), std::vector<int32_t>{Sea});
  EXPECT_LT(leader.GetTerrainCost(Hills, 0), ImpassableCost);
}

// A terrain table with a gap (a terrain missing at the position of its UID) is looked up terrain by terrain: the
// missing terrain closes to every element, and the terrains found answer as in a table without a gap.
TEST_F(StackTerrainNeedTest, ATableWithAGapGivesTheNeedsOfSingleCosts) {
  const int32_t all = 3 * 10 + 2 * 25 + 10 + 1;
  const int32_t sea = Need(Sea);
  EXPECT_EQ(sea, all);
  AddTerrain(Sea + 3, 0, {2, 2, 2, 2, 2});  // UID 9 at position 7: no terrain of UID 7
  ASSERT_EQ(TerrainDefs->Count(), Sea + 2);
  EXPECT_EQ(Need(Sea + 1), all);
  EXPECT_EQ(Need(Sea), sea);
  EXPECT_EQ(Need(Plain), 0);
  EXPECT_EQ(Need(Mire), 0);
}

// Elements of models of one move type and kind cannot cross the same terrains: the need counts each with its own
// weight over them. A walk that writes log lines (a move type the terrains do not know) is walked again for every
// model, as single costs would write their lines again.
TEST_F(StackTerrainNeedTest, ModelsOfOneMoveTypeShareTheirTerrainsUnlessTheWalkWritesALine) {
  ASSERT_EQ(Models->Get(Infantry)->MoveType, Models->Get(Guns)->MoveType);
  EXPECT_EQ(Need(Sea), 3 * 10 + 2 * 25 + 10 + 1);
  EXPECT_EQ(Need(Plain), 0);

  const int32_t terrains = TerrainDefs->Count();
  const auto linesOf = [&](const TSubUnit& subUnit) {
    const uint64_t before = LogLinesAdded;
    std::vector<int32_t> list;
    subUnit.AppendImpassableTerrains(terrains, 0, list);
    return LogLinesAdded - before;
  };
  for (const int32_t model : {Infantry, Guns}) Models->Get(model)->MoveType = MoveTypeCount + 1;
  const uint64_t infantryLines = linesOf(*detachment_->GetSubUnit(0));
  const uint64_t gunsLines = linesOf(*brigade_->GetSubUnit(3));
  const uint64_t leaderLines = linesOf(*stack_.GetLeader());
  ASSERT_GT(infantryLines, 0u);
  const uint64_t before = LogLinesAdded;
  EXPECT_EQ(Need(Plain), 3 * 10 + 2 * 25 + 10);
  EXPECT_EQ(LogLinesAdded - before, infantryLines + gunsLines + leaderLines);
}

// The terrains closed to a kind of element are kept with the table once a refresh has walked them: another stack's
// elements of that kind take them as their own walk would find them, in a town or not, with the river order or not,
// and an element flagged for the water is of a kind of its own. Whichever stack is refreshed first, and whether the
// table kept them already or not, each terrain's need is that of the single costs of the stack's elements.
TEST_F(StackTerrainNeedTest, KeptClosedTerrainsGiveTheNeedsOfSingleCosts) {
  const int32_t moveType = Models->Get(Infantry)->MoveType;
  // The bog and the mire close to infantry and guns in clear weather, but not in a town.
  TerrainDefs->Get(Bog)->MoveCosts[0][moveType] = ImpassableMoveCost;
  TerrainDefs->Get(Mire)->MoveCosts[0][moveType] = ImpassableMoveCost;
  TGroup& second = Stack(*own_, LandRegion - 1, "Second Corps");
  AddUnitOf(second, BrigadeDef, "2nd Brigade");
  AddUnitOf(second, SmallDef, "Picket");
  const int32_t terrains = TerrainDefs->Count();
  const auto singleCosts = [&](const TGroup& stack, int32_t terrain) {
    int64_t need = 0;
    for (int32_t i = 0; i < stack.Count(); ++i)
      for (int32_t s = 0; s < stack.GetUnit(i)->Count(); ++s) {
        const TSubUnit& element = *stack.GetUnit(i)->GetSubUnit(s);
        if (element.GetTerrainCost(terrain, 0) >= ImpassableCost) need += element.GetWeight();
      }
    return need;
  };
  struct Situation {
    const char* name;
    std::function<void()> change;  // made before the needs are asked, and kept for the next situations
  } situations[] = {
      {"open country", [] {}},
      {"the first stack in a town", [&] { AddStructure(*own_, LandRegion, CityDef, 1); }},
      {"the second stack on the river", [&] { second.Orders.Add(soRiverMove); }},
      {"one element flagged for the water", [&] { detachment_->GetSubUnit(0)->HostWaterFlag = 1; }},
      {"the second stack off the river", [&] { second.Orders.Clear(); }},
  };
  for (const Situation& situation : situations) {
    situation.change();
    for (const bool firstFirst : {true, false})
      for (const bool kept : {false, true}) {
        SCOPED_TRACE(std::string(situation.name) + (firstFirst ? ", first stack first" : ", second stack first") +
                     (kept ? ", terrains kept" : ", terrains not kept"));
        if (!kept) TerrainDefs->PassageMemo = {};
        for (TGroup* stack : firstFirst ? std::vector<TGroup*>{&stack_, &second} : std::vector<TGroup*>{&second, &stack_})
          stack->CalcTerrainNeeds();
        for (const TGroup* stack : {&stack_, &second})
          for (int32_t terrain = 0; terrain < terrains; ++terrain)
            EXPECT_EQ(stack->GetTerrainNeed(terrain), singleCosts(*stack, terrain)) << stack->GetName() << " " << terrain;
      }
  }
  // The needs did go through the kept terrains.
  const auto& closedTo = TerrainDefs->PassageMemo.ClosedTo;
  EXPECT_TRUE(std::any_of(closedTo.begin(), closedTo.end(), [](const auto& closed) { return closed.Known; }));
}

// Rows of one stack whose kinds of element ask whether it stands in a town (the infantry and the guns, drawn on
// wheels here, of two move types the bog and the mire close outside a town) take the answer the first of them had,
// in a town or not: each terrain's need is that of the single costs of the stack's elements.
TEST_F(StackTerrainNeedTest, RowsOfOneStackTakeTheTownAnswerTheFirstHad) {
  Models->Get(Guns)->MoveType = mtWheeled;
  for (const int32_t moveType : {Models->Get(Infantry)->MoveType, Models->Get(Guns)->MoveType}) {
    TerrainDefs->Get(Bog)->MoveCosts[0][moveType] = ImpassableMoveCost;
    TerrainDefs->Get(Mire)->MoveCosts[0][moveType] = ImpassableMoveCost;
  }
  const int32_t terrains = TerrainDefs->Count();
  const auto singleCosts = [&](int32_t terrain) {
    int64_t need = 0;
    for (int32_t i = 0; i < stack_.Count(); ++i)
      for (int32_t s = 0; s < stack_.GetUnit(i)->Count(); ++s) {
        const TSubUnit& element = *stack_.GetUnit(i)->GetSubUnit(s);
        if (element.GetTerrainCost(terrain, 0) >= ImpassableCost) need += element.GetWeight();
      }
    return need;
  };
  std::vector<int64_t> bogNeeds;
  for (const bool town : {false, true}) {
    if (town) AddStructure(*own_, LandRegion, CityDef, 1);
    for (const bool kept : {false, true}) {
      SCOPED_TRACE(std::string(town ? "in a town" : "open country") + (kept ? ", terrains kept" : ", not kept"));
      if (!kept) TerrainDefs->PassageMemo = {};
      const uint64_t before = LogLinesAdded;
      stack_.CalcTerrainNeeds();
      EXPECT_EQ(LogLinesAdded, before);
      for (int32_t terrain = 0; terrain < terrains; ++terrain)
        EXPECT_EQ(stack_.GetTerrainNeed(terrain), singleCosts(terrain)) << terrain;
    }
    bogNeeds.push_back(singleCosts(Bog));
  }
  // Both kinds were asked through the kept terrains, each asking the town.
  const auto& closedTo = TerrainDefs->PassageMemo.ClosedTo;
  EXPECT_EQ(std::count_if(closedTo.begin(), closedTo.end(),
                          [](const auto& closed) { return closed.Known && closed.TownAsks > 0; }),
            2);
  // The town did open the bog to both kinds.
  EXPECT_EQ(bogNeeds, (std::vector<int64_t>{3 * 10 + 2 * 25 + 10 + 1, 0}));
}

// A stack standing outside the map asks whether it stands in a town as often as a walk over the terrains would,
// whose every question writes a line: the kept terrains write the same lines as walking them again.
TEST_F(StackTerrainNeedTest, KeptClosedTerrainsAskTheTownAsOftenAsAWalk) {
  const int32_t moveType = Models->Get(Infantry)->MoveType;
  TerrainDefs->Get(Bog)->MoveCosts[0][moveType] = ImpassableMoveCost;
  TerrainDefs->Get(Mire)->MoveCosts[0][moveType] = ImpassableMoveCost;
  TGroup& lost = Stack(*own_, LandRegion, "Lost Picket");
  TUnit* picket = AddUnitOf(lost, SmallDef, "Picket");
  lost.StartSubSpace = 1000;
  std::vector<int32_t> walked;
  uint64_t before = LogLinesAdded;
  picket->GetSubUnit(0)->AppendImpassableTerrains(TerrainDefs->Count(), 0, walked);
  const uint64_t walkLines = LogLinesAdded - before;
  ASSERT_EQ(walkLines, 2u);  // the bog and the mire each ask
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "terrains kept" : "terrains not kept");
    if (!kept) TerrainDefs->PassageMemo = {};
    before = LogLinesAdded;
    lost.CalcTerrainNeeds();
    EXPECT_EQ(LogLinesAdded - before, walkLines);
    for (const int32_t terrain : walked) EXPECT_EQ(lost.GetTerrainNeed(terrain), 10);
  }
}

}  // namespace
}  // namespace tolk::testing
