// The days a unit's halted sub-units still need to be ready, the days a terrain costs a sub-unit in battle, and the stack of one class-2 unit.
#include <cstdint>
#include <memory>
#include <string>

#include "core/dates.h"
#include "definitions/factions.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "force_fixture.h"
#include "map/region_table.h"
#include "one_terrain_world.h"

namespace tolk::testing {
namespace {

using UnitReadinessTest = ForceTablesTest;

// Outside a faction a sub-unit regains no cohesion, so each halted company
// is counted at the floor of a tenth of a point a day.
TEST_F(UnitReadinessTest, DaysToReadyTakeTheSlowestHaltedElement) {
  auto stack = MakeStack(FactionA, LandRegion, "Depot");
  TUnit* brigade = AddUnitOf(*stack, BrigadeDef);
  TUnit* general = AddUnitOf(*stack, LeaderDef);
  ASSERT_EQ(brigade->Count(), 5);
  TSubUnit& first = *brigade->GetSubUnit(0);
  TSubUnit& second = *brigade->GetSubUnit(1);
  const int32_t ready = first.GetReadyCohesion();
  ASSERT_GT(ready, 6);
  ASSERT_EQ(first.GetCohesionRegain(), 0.0);
  for (int32_t i = 0; i < brigade->Count(); ++i) brigade->GetSubUnit(i)->SetCohesion(ready);
  EXPECT_EQ(brigade->GetDaysToReady(), 0);

  first.Halted = 1;
  first.SetCohesion(ready - 2);
  second.SetCohesion(ready - 6);  // short of cohesion but not halted: ready
  EXPECT_EQ(brigade->GetDaysToReady(), 20);
  second.Halted = 1;
  EXPECT_EQ(brigade->GetDaysToReady(), 60);
  first.SetCohesion(ready + 5);  // past its ready cohesion: nothing missing
  second.Halted = 0;
  EXPECT_EQ(brigade->GetDaysToReady(), 0);

  // A halted leader is never waited for.
  general->GetSubUnit(0)->Halted = 1;
  general->GetSubUnit(0)->SetCohesion(0);
  EXPECT_EQ(general->GetDaysToReady(), 0);
  std::unique_ptr<TUnit> empty = stack->DetachUnit(general);
  empty->ClearSubUnits();
  EXPECT_EQ(empty->GetDaysToReady(), 0);

  second.Halted = 1;
  EXPECT_LT(CompareUnitsByDaysToReady(empty.get(), brigade), 0);
  EXPECT_GT(CompareUnitsByDaysToReady(brigade, nullptr), 0);
  EXPECT_EQ(CompareUnitsByDaysToReady(nullptr, empty.get()), 0);
}

TEST_F(UnitReadinessTest, OneUnitOfClassTwoMakesASingleClassTwoStack) {
  Models->Get(Infantry)->ModelClass = 2;
  Models->Get(Guns)->ModelClass = 4;
  constexpr int32_t CompanyDef = 4, BatteryDef = 5;
  AddDef(CompanyDef, "Company", {{Infantry, 1}});
  AddDef(BatteryDef, "Battery", {{Guns, 1}});
  auto stack = MakeStack(FactionA, LandRegion, "Pickets");
  EXPECT_FALSE(stack->IsSingleClass2Unit());
  AddUnitOf(*stack, CompanyDef);
  EXPECT_TRUE(stack->IsSingleClass2Unit());
  AddUnitOf(*stack, CompanyDef);
  EXPECT_FALSE(stack->IsSingleClass2Unit());
  auto guns = MakeStack(FactionA, LandRegion, "Guns");
  AddUnitOf(*guns, BatteryDef);
  EXPECT_FALSE(guns->IsSingleClass2Unit());
}

// A turn of 90 days (four turns a year) and one terrain whose fair-weather
// cost for the infantry's move type is set per case.
class TerrainDaysTest : public ForceTablesTest {
 protected:
  static constexpr int32_t Ground = 0;

  TerrainDaysTest() : savedDays_(DaysPerTurn) {
    DaysPerTurn = 90;
    faction_ = AddArdeniaFaction();
    terrain_ = &MakeOneTerrainMap(Ground, LandRegion);
  }
  ~TerrainDaysTest() override {
    stack_.reset();
    ResetGameFactions();
    ResetFactionDefs();
    ResetRegionDefs();
    ResetTerrainDefs();
    DaysPerTurn = savedDays_;
  }

  void SetCost(int32_t moveType, int32_t cost) { terrain_->MoveCosts[0][static_cast<size_t>(moveType)] = cost; }

  int32_t savedDays_;
  TFaction* faction_ = nullptr;
  TTerrainDef* terrain_ = nullptr;
  std::unique_ptr<TGroup> stack_;
};

TEST_F(TerrainDaysTest, GarrisonedOutsideTheStructureAndCappedAtTheTurn) {
  constexpr int32_t moveType = 1;
  Models->Get(Infantry)->MoveType = moveType;
  stack_ = MakeStack(faction_->UID, LandRegion, "Line");
  TUnit* brigade = AddUnitOf(*stack_, BrigadeDef);
  TSubUnit& company = *brigade->GetSubUnit(0);
  struct Case {
    int32_t cost;
    bool garrisoned, inStructure;
    int32_t days;
  } cases[] = {
      {9, false, false, 9},    {9, true, false, 12},    // 11.97
      {9, true, true, 9},      {25, true, false, 33},   // 33.25
      {50, true, false, 66},   // 66.5 to the even 66
      {68, true, false, 90},   // 90.44 capped at the turn
      {90, false, false, 90},  {91, false, false, 90},
      {3000, false, false, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cost) + (c.garrisoned ? " garrisoned" : "") + (c.inStructure ? " inside" : ""));
    SetCost(moveType, c.cost);
    brigade->GarrisonRegion = c.garrisoned ? LandRegion : -1;
    stack_->InStructure = c.inStructure ? 1 : 0;
    EXPECT_EQ(company.GetTerrainDays(Ground, 0), c.days);
  }
  // Outside any faction the answer is the whole turn.
  auto stray = MakeStack(faction_->UID + 100, LandRegion, "Stray");
  TUnit* strayUnit = AddUnitOf(*stray, BrigadeDef);
  SetCost(moveType, 9);
  EXPECT_EQ(strayUnit->GetSubUnit(0)->GetTerrainDays(Ground, 0), 90);
}

}  // namespace
}  // namespace tolk::testing
