// Tests of the automatic garrisons on the demo scenario: permanent ones paid from the pools in a faction's well-held structures, and free temporary ones mustered once where an enemy land force stands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/random.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

using testing::DemoFileLines;

// Ardenian definitions: the line brigade (first model of family 23) and the chasseurs battalion (family 32).
constexpr int32_t GarBrigadeDef = 4, GarChasseursDef = 5;
constexpr int32_t GarLineFamily = 23, GarLightFamily = 32;
constexpr int32_t GarCityDef = 0, GarFortDef = 1, GarDepotDef = 2;
constexpr int32_t GarFortKind = 1, GarCityKind = 2, GarDepotKind = 3;
constexpr int32_t GarVolBattalion = 17;
constexpr int32_t GarRaisedKind = 28, GarMusteringKind = 194;

class AutoGarrisonStepTest : public testing::DemoGameTest {
 protected:
  AutoGarrisonStepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulDiplomacyMode = 0;  // every faction at war with every other
    rulSupply = 2;
    rulAutoGarrison = 1;
    stcCityMaxLevel = 9;  // a fort or city below level 3 holds no permanent garrison
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    region_ = testing::FirstEmptyLandRegion(game_);
  }

  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(ardenia_, nullptr);
    ASSERT_NE(volskaya_, nullptr);
    ASSERT_GE(region_, 0);
    // Only the test's region may hold a garrison: the others are closed.
    for (int32_t i = 0; i < game_.RegionCmns->Count(); ++i) game_.RegionCmns->Get(i)->BlockState = i == region_ ? 0 : 1;
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      game_.Factions->GetFaction(f)->CurrentRempls.clear();
      game_.Factions->GetFaction(f)->ClearGarrisons();
    }
    Record()->SetControl(100);
    Common()->SupplyStock = 25;
    ardenia_->Events->Clear();
  }

  TRegion* Record() { return ardenia_->Regions->Fetch(region_, true); }
  TRegionCmn* Common() { return game_.RegionCmns->Get(region_); }

  TStructure* AddStructure(int32_t def, int32_t level) {
    TStructureStruc rec;
    InitStructureStruc(rec, def, ardenia_->UID);
    rec.Level = level;
    TRegion* record = Record();
    record->AddStruc(TStructure::Create(&record->Structures, rec));
    game_.RegionCmns->Update(region_, 4 | 16);
    for (int32_t s = 0; s < record->Structures.Count(); ++s)
      if (record->Structures.Get(s)->DefUID == def) return record->Structures.Get(s);
    return nullptr;
  }

  void Enemy() {
    TGroup* stack = volskaya_->CreateUnitInRegion(region_, GarVolBattalion, false, false);
    stack->Posture = 0;
    game_.RegionCmns->Update(region_, 4 | 16);
  }

  // Ardenia's units of the region.
  std::vector<TUnit*> Units() {
    std::vector<TUnit*> units;
    for (TGroup* stack : Record()->Groups)
      for (int32_t u = 0; u < stack->Count(); ++u) units.push_back(stack->GetUnit(u));
    return units;
  }

  int32_t Messages(int32_t kind) const { return testing::CountEvents(*ardenia_, kind); }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
  int32_t region_ = -1;
};

// ---- Permanent garrisons ----

// A city too small for a garrison (below stcCityMaxLevel div 3) leaves it to
// the depot: the depot's entry names the unit; from that level on the city's does.
TEST_F(AutoGarrisonStepTest, AWeakCityLeavesThePermanentGarrisonToTheDepot) {
  struct Case {
    int32_t cityLevel, def, family;
  };
  for (const Case c : {Case{2, GarChasseursDef, GarLightFamily}, Case{3, GarBrigadeDef, GarLineFamily}}) {
    SCOPED_TRACE(c.cityLevel);
    ardenia_->AddGarrisonsInfos(-1, GarDepotKind, GarChasseursDef, 100);
    ardenia_->AddGarrisonsInfos(-1, GarCityKind, GarBrigadeDef, 100);
    ardenia_->SetRemplNumber("ARD", GarLineFamily, 3, true);
    ardenia_->SetRemplNumber("ARD", GarLightFamily, 3, true);
    TStructure* city = AddStructure(GarCityDef, 1);
    city->SetLevel(c.cityLevel);
    ASSERT_EQ(city->Level, c.cityLevel);
    AddStructure(GarDepotDef, 1);
    ASSERT_TRUE(game_.Host->CheckPermAutoGarrisons());
    const std::vector<TUnit*> units = Units();
    ASSERT_EQ(units.size(), 1u);
    TUnit* unit = units[0];
    EXPECT_EQ(unit->UnitType, c.def);
    EXPECT_EQ(unit->LockTurns, 999);
    EXPECT_GT(unit->Count(), 0);
    EXPECT_EQ(unit->GarrisonStrucUID <= 0, true) << "a permanent garrison is not cleared with the temporary ones";
    TGroup* stack = unit->GetParentGroup();
    EXPECT_EQ(stack->InStructure, 1);
    EXPECT_EQ(stack->Entrenchment, static_cast<int32_t>(std::nearbyint(ardenia_->GetMaxEntrench() / 2.0)));
    EXPECT_EQ(ardenia_->GetRemplNumber("ARD", c.family, true), 2);
    ASSERT_EQ(Messages(GarRaisedKind), 1);
    const std::string expected = std::to_string(region_) + "|" + std::to_string(c.def) + "&" + unit->GetName() + "\xA4";
    for (int32_t i = 0; i < ardenia_->Events->Count(); ++i) {
      if (ardenia_->Events->GetEvent(i)->EventType != GarRaisedKind) continue;
      EXPECT_EQ(ardenia_->Events->GetEvent(i)->Param1, expected);
    }
    // Clean slate for the next case.
    ardenia_->KillGroup(stack, false);
    TRegion* record = Record();
    while (record->Structures.Count() > 0) record->RemoveStruc(record->Structures.Get(0));
    ardenia_->ClearGarrisons();
    ardenia_->Events->Clear();
  }
}

// Allied control of 51 and, under advanced supply, a supply stock of 25 are
// needed; a region besieged or closed gets none.
TEST_F(AutoGarrisonStepTest, PermanentGarrisonsNeedControlAndSupply) {
  struct Case {
    int32_t control, stock, supplyRule, blockState;
    bool raised;
  };
  const std::vector<Case> cases = {{51, 25, 2, 0, true},  {50, 25, 2, 0, false}, {51, 24, 2, 0, false},
                                   {51, 24, 1, 0, true},  {51, 25, 2, 1, false}};
  AddStructure(GarDepotDef, 1);
  ardenia_->AddGarrisonsInfos(-1, GarDepotKind, GarChasseursDef, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.control << " " << c.stock << " " << c.supplyRule << " " << c.blockState);
    Record()->SetControl(c.control);
    game_.RegionCmns->Update(region_, 4 | 16);
    ASSERT_EQ(Record()->GetAlliedControl(), c.control);
    Common()->SupplyStock = c.stock;
    Common()->BlockState = c.blockState;
    rulSupply = c.supplyRule;
    ardenia_->SetRemplNumber("ARD", GarLightFamily, 3, true);
    ASSERT_TRUE(game_.Host->CheckPermAutoGarrisons());
    const std::vector<TUnit*> units = Units();
    EXPECT_EQ(units.size(), c.raised ? 1u : 0u);
    EXPECT_EQ(ardenia_->GetRemplNumber("ARD", GarLightFamily, true), c.raised ? 2 : 3);
    for (TUnit* unit : units) {
      TGroup* stack = unit->GetParentGroup();
      ardenia_->KillGroup(stack, false);
    }
  }
}

// The chance is the pool times the rate against a die of 100: with one
// replacement at rate 40 a roll of 40 raises the garrison, 41 does not.
TEST_F(AutoGarrisonStepTest, ThePoolTimesTheRateMustReachTheRoll) {
  AddStructure(GarDepotDef, 1);
  ardenia_->AddGarrisonsInfos(-1, GarDepotKind, GarChasseursDef, 40);
  for (const auto& [roll, raised] : std::vector<std::pair<int32_t, bool>>{{40, true}, {41, false}}) {
    SCOPED_TRACE(roll);
    ardenia_->SetRemplNumber("ARD", GarLightFamily, 1, true);
    // One region in the bag: its draw, then the roll.
    const uint32_t seed = testing::SeedForDraws({{1, 0}, {100, roll}});
    ASSERT_NE(seed, 0u);
    SetRandSeed(seed);
    ASSERT_TRUE(game_.Host->CheckPermAutoGarrisons());
    const std::vector<TUnit*> units = Units();
    EXPECT_EQ(units.size(), raised ? 1u : 0u);
    for (TUnit* unit : units) {
      TGroup* stack = unit->GetParentGroup();
      ardenia_->KillGroup(stack, false);
    }
  }
}

TEST_F(AutoGarrisonStepTest, NoSecondPermanentGarrisonAndNoneUnlessTheRuleIsOn) {
  AddStructure(GarDepotDef, 1);
  ardenia_->AddGarrisonsInfos(-1, GarDepotKind, GarChasseursDef, 100);
  ardenia_->SetRemplNumber("ARD", GarLightFamily, 5, true);
  for (const int32_t mode : {0, 2}) {
    rulAutoGarrison = mode;
    ASSERT_TRUE(game_.Host->CheckPermAutoGarrisons());
    EXPECT_TRUE(Units().empty()) << mode;
  }
  rulAutoGarrison = 1;
  ASSERT_TRUE(game_.Host->CheckPermAutoGarrisons());
  ASSERT_TRUE(game_.Host->CheckPermAutoGarrisons());
  EXPECT_EQ(Units().size(), 1u);
  EXPECT_EQ(ardenia_->GetRemplNumber("ARD", GarLightFamily, true), 4);
}

// ---- Temporary garrisons ----

class TemporaryGarrisonTest : public AutoGarrisonStepTest {
 protected:
  void SetUp() override {
    AutoGarrisonStepTest::SetUp();
    rulAutoGarrison = 2;
    // A fort of level 2 worth 150 per level: three units, no die for a rest.
    StrucDefs->Get(GarFortDef)->Garrison = 150;
    fort_ = AddStructure(GarFortDef, 2);
    ASSERT_NE(fort_, nullptr);
    fort_->Name = "Fort Brisac";
    ardenia_->AddGarrisonsInfos(-1, GarFortKind, GarChasseursDef, 100);
  }
  TStructure* fort_ = nullptr;
};

TEST_F(TemporaryGarrisonTest, MusteredOnlyWhereAnEnemyLandForceStandsAndOnlyOnce) {
  ASSERT_TRUE(game_.Host->CheckTempAutoGarrisons());
  EXPECT_TRUE(Units().empty()) << "no enemy, no garrison";
  Enemy();
  ASSERT_TRUE(game_.Host->CheckTempAutoGarrisons());
  std::vector<TUnit*> units = Units();
  ASSERT_EQ(units.size(), 3u);
  const std::string defName = UnitDefs->Get(GarChasseursDef)->Name;
  for (size_t i = 0; i < units.size(); ++i) {
    EXPECT_EQ(units[i]->UnitType, GarChasseursDef);
    EXPECT_EQ(units[i]->LockTurns, 999);
    EXPECT_EQ(units[i]->GarrisonStrucUID, fort_->UID);
    EXPECT_EQ(units[i]->GetOwnName(), std::to_string(i + 1) + "." + defName + " " + fort_->Name);
    EXPECT_EQ(units[i]->GetParentGroup(), units[0]->GetParentGroup());
  }
  TGroup* stack = units[0]->GetParentGroup();
  EXPECT_EQ(stack->Name, ardenia_->GetShortName() + " " + fort_->Name);
  EXPECT_EQ(stack->InStructure, 1);
  EXPECT_EQ(Messages(GarMusteringKind), 1);
  // The next day the garrison stands: no second one, for this or another structure.
  AddStructure(GarDepotDef, 1);
  ardenia_->AddGarrisonsInfos(-1, GarDepotKind, GarChasseursDef, 100);
  ASSERT_TRUE(game_.Host->CheckTempAutoGarrisons());
  EXPECT_EQ(Units().size(), 3u);
  EXPECT_EQ(Messages(GarMusteringKind), 1);
}

TEST_F(TemporaryGarrisonTest, NoneUnlessTheRuleIsTemporaryAndNoneFromTheFactionsPools) {
  Enemy();
  ardenia_->SetRemplNumber("ARD", GarLightFamily, 5, true);
  rulAutoGarrison = 1;
  ASSERT_TRUE(game_.Host->CheckTempAutoGarrisons());
  EXPECT_TRUE(Units().empty());
  rulAutoGarrison = 2;
  ASSERT_TRUE(game_.Host->CheckTempAutoGarrisons());
  EXPECT_EQ(Units().size(), 3u);
  EXPECT_EQ(ardenia_->GetRemplNumber("ARD", GarLightFamily, true), 5);
}

// The chance is the level times the rate against a die of 100, taken only
// when the roll is below it; the rest of a garrison value under 100 gives a
// unit when a second die is at most the rest.
TEST_F(TemporaryGarrisonTest, TheChanceAndTheRestOfTheGarrisonValueFollowTheDice) {
  Enemy();
  fort_->SetLevel(1);
  StrucDefs->Get(GarFortDef)->Garrison = 130;  // one unit and a rest of 30
  ardenia_->ClearGarrisons();
  ardenia_->AddGarrisonsInfos(-1, GarFortKind, GarChasseursDef, 50);
  struct Case {
    int32_t chanceRoll, restRoll;
    size_t units;
  };
  for (const Case c : {Case{50, 1, 0}, Case{49, 30, 2}, Case{49, 31, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.chanceRoll << " " << c.restRoll);
    const uint32_t seed = testing::SeedForDraws({{100, c.chanceRoll}, {100, c.restRoll}});
    ASSERT_NE(seed, 0u);
    SetRandSeed(seed);
    ASSERT_TRUE(game_.Host->CheckTempAutoGarrisons());
    const std::vector<TUnit*> units = Units();
    EXPECT_EQ(units.size(), c.units);
    if (!units.empty()) {
      TGroup* stack = units[0]->GetParentGroup();
      ardenia_->KillGroup(stack, false);
    }
  }
}

// Under advanced supply a region with a stock below 25 gets no temporary
// garrison unless it is uncolonised.
TEST_F(TemporaryGarrisonTest, ALowSupplyStockKeepsTheGarrisonAway) {
  Enemy();
  Common()->SupplyStock = 24;
  ASSERT_TRUE(game_.Host->CheckTempAutoGarrisons());
  EXPECT_TRUE(Units().empty());
  rulSupply = 1;
  ASSERT_TRUE(game_.Host->CheckTempAutoGarrisons());
  EXPECT_EQ(Units().size(), 3u);
}

// Two threatened structures of one faction in one region muster one garrison on the same day.
TEST_F(TemporaryGarrisonTest, TwoStructuresOfOneFactionMusterOneGarrison) {
  StrucDefs->Get(GarDepotDef)->Garrison = 100;
  AddStructure(GarDepotDef, 2);
  ardenia_->AddGarrisonsInfos(-1, GarDepotKind, GarBrigadeDef, 100);
  Enemy();
  ASSERT_TRUE(game_.Host->CheckTempAutoGarrisons());
  const std::vector<TUnit*> units = Units();
  EXPECT_EQ(units.size(), 3u);
  for (TUnit* unit : units) EXPECT_EQ(unit->GarrisonStrucUID, fort_->UID);
  EXPECT_EQ(Messages(GarMusteringKind), 1);
}

}  // namespace
}  // namespace tolk
