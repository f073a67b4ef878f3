// A stack the computer opponent sends somewhere carries its route in its orders, even when the attack-defence step
// had already asked what the journey costs: a cost answered from the stack's cache gives no route, and the order
// intake drops a destination that comes without one.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "ai/ai_world_fixture.h"
#include "core/random.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_table.h"

namespace tolk::testing {
namespace {

constexpr int32_t RouteOstrakov = 12;    // where Volskia's field army stands
constexpr int32_t RouteEasternTheatre = 12;

class RouteKeepingTest : public AIWorldTest {
 protected:
  TGroup& FieldArmy() { return *Vol->GetGroupByUID(VolFieldArmy, false); }
  TRegion& Record(int32_t regionUID) { return *Vol->Regions->Fetch(regionUID, true); }

  // Asks the cost of the way to the region without keeping the route, as the attack-defence step does for every
  // candidate; the stack's route and destination stay as they were.
  int32_t AskCost(TGroup& stack, int32_t regionUID) {
    const std::string route = stack.Path.WriteToStr();
    const int32_t end = stack.EndSubSpace;
    const int32_t cost = Engine->GetPathCost(stack, Record(regionUID), true, false, false);
    EXPECT_EQ(stack.Path.WriteToStr(), route);
    EXPECT_EQ(stack.EndSubSpace, end);
    EXPECT_TRUE(stack.AIPathCostCache.HasKey(regionUID));
    return cost;
  }

  // The route runs from where the stack stands to the region.
  static void ExpectRoute(const TGroup& stack, int32_t regionUID) {
    ASSERT_GE(stack.Path.Count(), 2) << stack.Path.WriteToStr();
    EXPECT_EQ(stack.Path.Get(0), stack.StartSubSpace);
    EXPECT_EQ(stack.Path.Get(stack.Path.Count() - 1), regionUID);
  }
};

// Asked again with the route kept, the cost is the one cached, and the stack now carries the route, whether the
// shared records answer (no new record) or the route is searched again (a new record).
TEST_F(RouteKeepingTest, KeepingTheRouteOfACostAlreadyCachedGivesTheStackTheRoute) {
  struct Case {
    const char* name;
    bool useShared;
    size_t newRecords;
  };
  for (const Case& c : {Case{"from the shared records", true, 0}, Case{"searched again", false, 1}}) {
    SCOPED_TRACE(c.name);
    TGroup& army = FieldArmy();
    ASSERT_EQ(army.StartSubSpace, RouteOstrakov);
    army.AIPathCostCache.Clear();
    army.Path.Clear();
    Engine->ClearPathRecords();
    const int32_t cost = AskCost(army, Kresnograd);
    ASSERT_GT(cost, 0);
    ASSERT_LT(cost, ImpassableCost);
    const size_t records = Engine->PathRecords.size();
    EXPECT_EQ(Engine->GetPathCost(army, Record(Kresnograd), c.useShared, true, false), cost);
    ExpectRoute(army, Kresnograd);
    EXPECT_EQ(Engine->PathRecords.size(), records + c.newRecords);
    EXPECT_EQ(army.AIPathCostCache.GetValue(Kresnograd), cost);
    EXPECT_EQ(Engine->PathRegion, -1);
  }
}

// The resolution of a defence agenda whose journey the stack had already priced sends the stack with its route:
// destination and route both reach the stack's orders.
TEST_F(RouteKeepingTest, AStackSentWhereItsCostWasAskedGoesWithItsRoute) {
  auto theatre = std::make_unique<TArea>();
  theatre->CopyFrom(*Areas->GetByUID(RouteEasternTheatre));
  theatre->AIRegions.CopyFrom(*theatre);
  Vol->AIAreas.clear();
  Vol->AIAreas.push_back(std::move(theatre));
  Engine->TheaterOrder.Clear();
  Engine->TheaterOrder.Add(0, 100);

  TGroup& army = FieldArmy();
  army.Path.Clear();
  ASSERT_LT(AskCost(army, Kresnograd), ImpassableCost);
  TAIADesc defend;
  defend.Kind = agDefend;
  defend.BaseValue = 100;
  defend.TargetRegionUID = Kresnograd;
  defend.Fitness = 100;
  defend.Lock = 1;
  defend.OwnerGroupUID = army.UID;
  if (!army.Agendas) army.Agendas = std::make_shared<TAIAgendas>();
  army.Agendas->Clear();
  army.Agendas->AddFromDesc(defend);
  SetRandSeed(1);
  ASSERT_TRUE(Engine->ApplyAgenda(*Vol));
  EXPECT_EQ(army.EndSubSpace, Kresnograd);
  ExpectRoute(army, Kresnograd);
}

}  // namespace
}  // namespace tolk::testing
