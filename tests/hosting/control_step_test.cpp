// Tests of the daily control of regions on the demo scenario with fixed dice: the days it runs, the rolls patrols buy, the contested floor, the losses under siege, the patrol overrun and the region nobody holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/random.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "definitions/structures.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::DemoFileLines;

// Demo unit definitions of one model each: the light battalions.
constexpr int32_t ArdLightBattalion = 5, VolLightBattalion = 17;

// The seed whose next draws of a three-sided die are the rolls given.
uint32_t SeedForRolls(const std::vector<int32_t>& rolls) {
  for (uint32_t seed = 1;; ++seed) {
    TRandomGenerator generator;
    generator.Seed = seed;
    bool match = true;
    for (int32_t roll : rolls) match = match && generator.Next(3) + 1 == roll;
    if (match) return seed;
  }
}

// The seed after n draws from seed.
uint32_t ControlSeedAfter(uint32_t seed, int32_t n) {
  TRandomGenerator generator;
  generator.Seed = seed;
  for (int32_t i = 0; i < n; ++i) generator.Next(3);
  return generator.Seed;
}

class ControlStepTest : public testing::DemoGameTest {
 protected:
  ControlStepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    DaysPerTurn = 30;
    rulDiplomacyMode = 0;  // every faction at war with every other
    ctlChgControlCoeff = 1;
    ctlContested = 5;
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    // Patrols come only from the light battalions' model, as the tests set it.
    for (int32_t i = 0; i < Models->Count(); ++i) Models->Get(i)->Patrol = 0;
    // The scenario's own light battalions would patrol their regions too.
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      TFaction* faction = game_.Factions->GetFaction(f);
      for (int32_t g = faction->GroupCount() - 1; g >= 0; --g) {
        TGroup* group = faction->GetGroup(g);
        bool light = false;
        for (int32_t u = 0; u < group->Count(); ++u) {
          const int32_t def = group->GetUnit(u)->UnitType;
          light = light || def == ArdLightBattalion || def == VolLightBattalion;
        }
        if (!light) continue;
        const int32_t region = group->StartSubSpace;
        faction->KillGroup(group, false);
        game_.RegionCmns->Update(region, 4 | 16);
      }
    }
    region_ = testing::FirstEmptyLandRegion(game_);
  }

  // A stack of one light-battalion sub-unit whose patrol is the value.
  TGroup* Patrol(TFaction& faction, int32_t patrol) {
    TGroup* stack = faction.CreateUnitInRegion(region_, &faction == ardenia_ ? ArdLightBattalion : VolLightBattalion,
                                               false, false);
    TUnit* unit = stack->GetUnit(0);
    while (unit->Count() > 1) faction.RemoveSubUnit(unit->GetSubUnit(unit->Count() - 1));
    Models->Get(unit->GetSubUnit(0)->ModelUID)->Patrol = patrol;
    stack->Posture = 0;
    game_.RegionCmns->Update(region_, 4 | 16);
    return stack;
  }

  TRegion& Record(TFaction& faction) { return *faction.Regions->Fetch(region_, true); }

  void SetControl(TFaction& faction, int32_t control) {
    Record(faction).SetControl(control);
    game_.RegionCmns->Update(region_, 4 | 16);
  }

  bool Check(int32_t day) {
    game_.Host->CurrentDay = day;
    return game_.Host->CheckControl();
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
  int32_t region_ = -1;
};

TEST_F(ControlStepTest, ControlIsCheckedEveryThirdDayOfTheTurn) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  Patrol(*ardenia_, 0);
  SetControl(*ardenia_, 50);
  struct Case {
    int32_t DaysPerTurn;
    std::vector<int32_t> Days;
  };
  // A turn shorter than the interval is checked on its last day.
  const Case cases[] = {{30, {3, 6, 9, 12, 15, 18, 21, 24, 27, 30}}, {13, {3, 6, 9, 12}}, {2, {2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.DaysPerTurn);
    DaysPerTurn = c.DaysPerTurn;
    std::vector<int32_t> checked;
    for (int32_t day = 1; day <= c.DaysPerTurn; ++day) {
      Record(*ardenia_).LastCheckControl = -1;
      ASSERT_TRUE(Check(day));
      if (Record(*ardenia_).LastCheckControl != -1) checked.push_back(day);
    }
    EXPECT_EQ(checked, c.Days);
  }
}

// Each started 100 patrol points buy a roll; each roll brings at least to the contested level.
TEST_F(ControlStepTest, PatrolsBuyRollsAndGainsReachTheContestedLevel) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  TGroup* own = Patrol(*ardenia_, 0);
  struct Case {
    int32_t Patrol, Coeff, Before;
    std::vector<int32_t> Rolls;
    int32_t After;
  };
  const Case cases[] = {
      {0, 1, 50, {}, 50},          // no patrol, no roll
      {1, 1, 50, {2}, 52},         // 1 point: one roll
      {100, 1, 50, {3}, 53},       // 100 points: still one roll
      {101, 1, 50, {3, 1}, 54},    // 101 points: two rolls
      {200, 1, 50, {1, 1}, 52},
      {10, 10, 50, {2}, 52},       // 10 patrol times 10 is 100 points
      {11, 10, 50, {2, 2}, 54},
      {1, 1, 1, {1}, 5},           // 1 plus a roll of 1 reaches the contested level, not 2
      {1, 1, 3, {2}, 5},
      {1, 1, 4, {2}, 6},
      {300, 1, 98, {3, 3, 3}, 100},  // never above 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("patrol " + std::to_string(c.Patrol) + " x " + std::to_string(c.Coeff) + " from " +
                 std::to_string(c.Before));
    Models->Get(own->GetUnit(0)->GetSubUnit(0)->ModelUID)->Patrol = c.Patrol;
    ctlChgControlCoeff = c.Coeff;
    SetControl(*ardenia_, c.Before);
    const uint32_t seed = SeedForRolls(c.Rolls);
    SetRandSeed(seed);
    ASSERT_TRUE(Check(3));
    EXPECT_EQ(Record(*ardenia_).Control, c.After);
    EXPECT_EQ(Record(*ardenia_).LastCheckControl, c.Before);
    EXPECT_EQ(GetRandSeed(), ControlSeedAfter(seed, static_cast<int32_t>(c.Rolls.size()))) << "the number of rolls";
  }
}

// Under siege each roll takes control away; the gainer gets only what was lost.
TEST_F(ControlStepTest, UnderSiegeControlIsLostToTheBesieger) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  Patrol(*volskaya_, 1);
  struct Case {
    int32_t Before;
    int32_t Roll;
    int32_t After, Gained;
  };
  for (const Case& c : {Case{2, 3, 0, 2}, Case{3, 3, 0, 3}, Case{4, 3, 1, 3}, Case{10, 1, 9, 1}}) {
    SCOPED_TRACE(std::to_string(c.Before) + " less a roll of " + std::to_string(c.Roll));
    SetControl(*volskaya_, 0);
    SetControl(*ardenia_, c.Before);
    ASSERT_TRUE(Record(*ardenia_).IsBesieged(false, false));
    SetRandSeed(SeedForRolls({c.Roll}));
    ASSERT_TRUE(Check(3));
    EXPECT_EQ(Record(*ardenia_).Control, c.After);
    EXPECT_EQ(Record(*volskaya_).Control, c.Gained);
  }
}

// On the last day an enemy patrol five times the own one overruns it, taking
// enemy / own points, at most 15.
TEST_F(ControlStepTest, APatrolOverrunOnTheLastDay) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  TGroup* own = Patrol(*ardenia_, 10);
  TGroup* enemy = Patrol(*volskaya_, 1000);
  // Each side's patrol is its own model's.
  ASSERT_NE(own->GetUnit(0)->GetSubUnit(0)->ModelUID, enemy->GetUnit(0)->GetSubUnit(0)->ModelUID);
  Models->Get(own->GetUnit(0)->GetSubUnit(0)->ModelUID)->Patrol = 10;
  struct Case {
    int32_t EnemyPatrol;
    int32_t Day;
    int32_t Loss;
  };
  const Case cases[] = {
      {1000, 30, 15},  // 100 to 1, held at 15
      {120, 30, 12},   // 12 to 1
      {50, 30, 5},     // exactly five times
      {49, 30, 0},     // one below
      {1000, 27, 0},   // not the last day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.EnemyPatrol) + " on day " + std::to_string(c.Day));
    Models->Get(enemy->GetUnit(0)->GetSubUnit(0)->ModelUID)->Patrol = c.EnemyPatrol;
    SetControl(*volskaya_, 10);
    SetControl(*ardenia_, 50);
    ASSERT_TRUE(Check(c.Day));
    EXPECT_EQ(Record(*ardenia_).Control, 50 - c.Loss);
    EXPECT_EQ(Record(*volskaya_).Control, 10 + c.Loss);
  }
  DaysPerTurn = 13;
  SetControl(*volskaya_, 10);
  SetControl(*ardenia_, 50);
  for (int32_t day = 1; day <= 13; ++day) ASSERT_TRUE(Check(day));
  EXPECT_EQ(Record(*ardenia_).Control, 50) << "day 13 is never checked: no overrun in a 13-day turn";
}

TEST_F(ControlStepTest, ARegionNobodyHoldsGoesToTheStrongestLandForce) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  Patrol(*volskaya_, 1);
  SetControl(*ardenia_, 0);
  SetControl(*volskaya_, 0);
  ASSERT_TRUE(Check(3));
  EXPECT_EQ(Record(*volskaya_).Control, 100);
  EXPECT_EQ(Record(*ardenia_).Control, 0);
}

// An undefended structure goes to the enemy standing at it; a defender, in
// the field or inside, keeps it.
TEST_F(ControlStepTest, UndefendedStructuresChangeHands) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  constexpr int32_t Fort = 1;
  StrucDefs->Get(Fort)->PillagerCanCapture = true;
  struct Case {
    const char* What;
    bool Defender;
    int32_t DefenderInStructure;
    bool Captured;
  };
  const Case cases[] = {{"nobody defends", false, 0, true},
                        {"a stack in the field defends", true, 0, false},
                        {"a stack inside defends", true, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TRegion& record = Record(*ardenia_);
    TStructureStruc rec;
    InitStructureStruc(rec, Fort, ardenia_->UID);
    record.AddStruc(TStructure::Create(&record.Structures, rec));
    SetControl(*ardenia_, 100);
    TGroup* attacker = Patrol(*volskaya_, 1);
    TGroup* defender = c.Defender ? Patrol(*ardenia_, 1) : nullptr;
    if (defender) defender->InStructure = c.DefenderInStructure;
    game_.RegionCmns->Update(region_, 4 | 16);
    game_.Host->CurrentDay = 5;
    ASSERT_TRUE(game_.Host->ChangeStrucOwner());
    TStructure* fort = game_.RegionCmns->Get(region_)->Structures.GetFort();
    ASSERT_NE(fort, nullptr);
    EXPECT_EQ(fort->FactionUID, c.Captured ? volskaya_->UID : ardenia_->UID);
    // Clear the region for the next case.
    for (TFaction* faction : {ardenia_, volskaya_}) {
      TRegion& r = Record(*faction);
      while (r.Structures.Count() > 0) r.RemoveStruc(r.Structures.Get(0));
    }
    volskaya_->KillGroup(attacker, false);
    if (defender) ardenia_->KillGroup(defender, false);
    game_.RegionCmns->Update(region_, 4 | 16);
  }
}

// Pillagers destroy structures below their no-raze level when nobody of the
// owner's side stands by; under the supply rule 2 they take 90 % of the stocks.
TEST_F(ControlStepTest, PillagersDestroySmallUndefendedStructures) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  constexpr int32_t Depot = 2;
  rulSupply = 2;
  struct Case {
    const char* What;
    int32_t Level, NoRaze;
    bool Pillager, Defended;
    bool Destroyed;
  };
  const Case cases[] = {{"below the no-raze level", 1, 2, true, false, true},
                        {"at the no-raze level", 2, 2, true, false, false},
                        {"no pillager", 1, 2, false, false, false},
                        {"defended", 1, 2, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    StrucDefs->Get(Depot)->NoRazeLevel = c.NoRaze;
    TRegion& record = Record(*ardenia_);
    TStructureStruc rec;
    InitStructureStruc(rec, Depot, ardenia_->UID);
    rec.Level = c.Level;
    record.AddStruc(TStructure::Create(&record.Structures, rec));
    SetControl(*ardenia_, 100);
    TGroup* raider = Patrol(*volskaya_, 1);
    UnitDefs->Get(raider->GetUnit(0)->UnitType)->Pillage = c.Pillager ? 1 : 0;
    TGroup* defender = c.Defended ? Patrol(*ardenia_, 1) : nullptr;
    TRegionCmn* common = game_.RegionCmns->Get(region_);
    common->SupplyStock = 200;
    common->AmmoStock = 100;
    game_.Host->CurrentDay = 4;
    ASSERT_TRUE(game_.Host->CheckPillagers());
    EXPECT_EQ(Record(*ardenia_).Structures.GetDepot() == nullptr, c.Destroyed);
    EXPECT_EQ(common->SupplyStock, c.Destroyed ? 20 : 200);
    EXPECT_EQ(common->AmmoStock, c.Destroyed ? 10 : 100);
    TRegion& r = Record(*ardenia_);
    while (r.Structures.Count() > 0) r.RemoveStruc(r.Structures.Get(0));
    volskaya_->KillGroup(raider, false);
    if (defender) ardenia_->KillGroup(defender, false);
    game_.RegionCmns->Update(region_, 4 | 16);
  }
}

}  // namespace
}  // namespace tolk
