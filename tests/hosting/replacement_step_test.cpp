// Tests of the start-of-turn replacements on the demo scenario: one element per family up to the faction's cap, passive stacks first, a depot for a human faction under hard attrition, and the messages of each economy mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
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

// The Ardenian line brigade: three line regiments (family 23) and a company of chasseurs (family 32).
constexpr int32_t ReplBrigadeDef = 4;
constexpr int32_t ReplLineFamily = 23, ReplLightFamily = 32;
constexpr int32_t ReplFortDef = 1, ReplDepotDef = 2, ReplHarbourDef = 3;
// The Ardenian channel squadron: two ships of the line (family 92).
constexpr int32_t ReplSquadronDef = 9, ReplShipFamily = 92, ReplNavalKind = 2;
constexpr int32_t ReplLandCapRow = 195, ReplNoScopeSlot = 199;
constexpr int32_t ReplMessageKind = 36, ReplTotalMessageKind = 194;

class ReplacementStepTest : public testing::DemoGameTest {
 protected:
  ReplacementStepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulEconomyMode = 1;
    rulSupply = 2;
    HardAttrition = 0;
    ardenia_ = game_.FindFactionByTag("ARD");
    region_ = testing::FirstEmptyLandRegion(game_);
    // Only the pools a test fills are drawn from.
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) game_.Factions->GetFaction(f)->CurrentRempls.clear();
    // Only the units a test makes are short of elements: the demo's worn garrison brigade would draw on the pools.
    if (ardenia_)
      for (int32_t i = ardenia_->GroupCount() - 1; i >= 0; --i) {
        TGroup* stack = ardenia_->GetGroup(i);
        bool short_ = false;
        for (int32_t u = 0; u < stack->Count(); ++u) short_ = short_ || stack->GetUnit(u)->NeedsMoreElements();
        if (short_) ardenia_->KillGroup(stack, false);
      }
  }

  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(ardenia_, nullptr);
    ASSERT_GE(region_, 0);
    // A fort whose definition refits land stacks from level 1, so that the
    // brigade (not light troops) may be refilled in the region.
    StrucDefs->Get(ReplFortDef)->RplMinLevel = 1;
    AddStructure(ReplFortDef, 2);
    ardenia_->Events->Clear();
  }

  void AddStructure(int32_t def, int32_t level) {
    TRegion* record = ardenia_->Regions->Fetch(region_, true);
    TStructureStruc rec;
    InitStructureStruc(rec, def, ardenia_->UID);
    rec.Level = level;
    record->AddStruc(TStructure::Create(&record->Structures, rec));
    game_.RegionCmns->Update(region_, 4 | 16);
  }

  // A brigade in the test's region short of that many line regiments and chasseurs.
  TUnit* Brigade(int32_t posture, int32_t lineMissing, int32_t lightMissing) {
    TGroup* stack = ardenia_->CreateUnitInRegion(region_, ReplBrigadeDef, false, false);
    stack->Posture = posture;
    TUnit* unit = stack->GetUnit(0);
    for (int32_t k = unit->Count() - 1; k >= 0; --k) {
      const int32_t family = unit->GetSubUnit(k)->GetModel()->Family;
      int32_t& missing = family == ReplLineFamily ? lineMissing : lightMissing;
      if (missing > 0 && (family == ReplLineFamily || family == ReplLightFamily)) {
        unit->ExtractSubUnit(unit->GetSubUnit(k));
        --missing;
      }
    }
    game_.RegionCmns->Update(region_, 4 | 16);
    return unit;
  }

  void SetLandCap(int32_t extra) {
    ardenia_->FacModCells.resize(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots);
    ardenia_->FacModCells[static_cast<size_t>(ReplLandCapRow) * TFaction::FacModSlots + ReplNoScopeSlot] = extra;
  }

  int32_t Pool(int32_t family) const { return ardenia_->GetRemplNumber("ARD", family, true); }

  int32_t Messages(int32_t kind) const { return testing::CountEvents(*ardenia_, kind); }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  int32_t region_ = -1;
};

// A unit short of two line regiments and one chasseur gets at most one
// element of each family, line first, until its cap of 1 + the faction's
// modifier is reached.
TEST_F(ReplacementStepTest, OneElementPerFamilyUpToTheCapInFamilyOrder) {
  struct Case {
    int32_t extraCap, line, light;
  };
  for (const Case c : {Case{0, 1, 0}, Case{1, 1, 1}, Case{2, 1, 1}}) {
    SCOPED_TRACE(c.extraCap);
    SetLandCap(c.extraCap);
    TUnit* unit = Brigade(psDefensive, 2, 1);
    ASSERT_TRUE(unit->NeedsMoreElements());
    ardenia_->SetRemplNumber("ARD", ReplLineFamily, 5, true);
    ardenia_->SetRemplNumber("ARD", ReplLightFamily, 5, true);
    ardenia_->Events->Clear();
    const int32_t lineBefore = unit->CountFamily(ReplLineFamily), lightBefore = unit->CountFamily(ReplLightFamily);
    SetRandSeed(7);
    ASSERT_TRUE(game_.Host->CheckReplacements());
    EXPECT_EQ(unit->CountFamily(ReplLineFamily) - lineBefore, c.line);
    EXPECT_EQ(unit->CountFamily(ReplLightFamily) - lightBefore, c.light);
    EXPECT_EQ(Pool(ReplLineFamily), 5 - c.line);
    EXPECT_EQ(Pool(ReplLightFamily), 5 - c.light);
    EXPECT_EQ(Messages(ReplMessageKind), c.line + c.light);
    TGroup* stack = unit->GetParentGroup();
    ardenia_->KillGroup(stack, false);
  }
}

TEST_F(ReplacementStepTest, AnEmptyPoolGivesNothing) {
  TUnit* unit = Brigade(psDefensive, 1, 0);
  ardenia_->SetRemplNumber("ARD", ReplLightFamily, 3, true);
  ASSERT_TRUE(game_.Host->CheckReplacements());
  EXPECT_EQ(unit->CountFamily(ReplLineFamily), 2);
  EXPECT_EQ(Pool(ReplLightFamily), 3);
  EXPECT_EQ(Messages(ReplMessageKind), 0);
}

// With one regiment in the pool, the passive stack takes it whatever the dice,
// though the offensive stack comes first in the list.
TEST_F(ReplacementStepTest, PassiveStacksAreServedFirst) {
  TUnit* offensive = Brigade(psOffensive, 1, 0);
  TUnit* defensive = Brigade(psDefensive, 1, 0);
  TUnit* passive = Brigade(psPassive, 1, 0);
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    ardenia_->SetRemplNumber("ARD", ReplLineFamily, 1, true);
    SetRandSeed(seed);
    ASSERT_TRUE(game_.Host->CheckReplacements());
    EXPECT_EQ(passive->CountFamily(ReplLineFamily), 3);
    EXPECT_EQ(defensive->CountFamily(ReplLineFamily), 2);
    EXPECT_EQ(offensive->CountFamily(ReplLineFamily), 2);
    EXPECT_EQ(Pool(ReplLineFamily), 0);
    passive->ExtractSubUnit(passive->GetSubUnit(passive->Count() - 1));
    ASSERT_EQ(passive->CountFamily(ReplLineFamily), 2);
  }
  // Two in the pool: the passive stack's one, then a defensive one before any offensive one.
  ardenia_->SetRemplNumber("ARD", ReplLineFamily, 2, true);
  ASSERT_TRUE(game_.Host->CheckReplacements());
  EXPECT_EQ(passive->CountFamily(ReplLineFamily), 3);
  EXPECT_EQ(defensive->CountFamily(ReplLineFamily), 3);
  EXPECT_EQ(offensive->CountFamily(ReplLineFamily), 2);
}

// Under hard attrition a human faction refits only where it has a depot; a
// computer faction, or any faction without hard attrition, refits anywhere it may.
TEST_F(ReplacementStepTest, AHumanFactionUnderHardAttritionRefitsOnlyAtADepot) {
  struct Case {
    int32_t aiLevel, hardAttrition;
    bool depot, refilled;
  };
  const std::vector<Case> cases = {
      {0, 1, false, false}, {0, 1, true, true}, {0, 0, false, true}, {1, 1, false, true}, {0, 2, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.aiLevel << " " << c.hardAttrition << " " << c.depot);
    ardenia_->AILevel = c.aiLevel;
    HardAttrition = c.hardAttrition;
    if (c.depot) AddStructure(ReplDepotDef, 1);
    TUnit* unit = Brigade(psDefensive, 1, 0);
    ardenia_->SetRemplNumber("ARD", ReplLineFamily, 1, true);
    ASSERT_TRUE(game_.Host->CheckReplacements());
    EXPECT_EQ(unit->CountFamily(ReplLineFamily), c.refilled ? 3 : 2);
    TGroup* stack = unit->GetParentGroup();
    ardenia_->KillGroup(stack, false);
    TRegion* record = ardenia_->Regions->Fetch(region_, true);
    if (TStructure* depot = record->GetDepot()) record->RemoveStruc(depot);
  }
}

// Without a structure that refits land stacks, a brigade of the line is not refilled.
TEST_F(ReplacementStepTest, NoRefitStructureNoRefillForLineTroops) {
  StrucDefs->Get(ReplFortDef)->RplMinLevel = 3;  // the level-2 fort no longer refits
  TUnit* unit = Brigade(psDefensive, 1, 0);
  ASSERT_NE(unit->GetClass(), 1);
  ardenia_->SetRemplNumber("ARD", ReplLineFamily, 1, true);
  ASSERT_TRUE(game_.Host->CheckReplacements());
  EXPECT_EQ(unit->CountFamily(ReplLineFamily), 2);
  StrucDefs->Get(ReplFortDef)->RplMinLevel = 2;
  ASSERT_TRUE(game_.Host->CheckReplacements());
  EXPECT_EQ(unit->CountFamily(ReplLineFamily), 3);
}

// From economy mode 2 a faction hears once, at its capital, how many elements it received.
TEST_F(ReplacementStepTest, EconomyModeTwoTellsTheTotalAtTheCapital) {
  TRegion* capital = ardenia_->GetCapitalRegion(false, false);
  ASSERT_NE(capital, nullptr);
  SetLandCap(1);
  Brigade(psDefensive, 1, 1);
  Brigade(psPassive, 1, 0);
  ardenia_->SetRemplNumber("ARD", ReplLineFamily, 5, true);
  ardenia_->SetRemplNumber("ARD", ReplLightFamily, 5, true);
  rulEconomyMode = 2;
  ASSERT_TRUE(game_.Host->CheckReplacements());
  EXPECT_EQ(Messages(ReplMessageKind), 0);
  ASSERT_EQ(Messages(ReplTotalMessageKind), 1);
  for (int32_t i = 0; i < ardenia_->Events->Count(); ++i) {
    const TGameEvent* event = ardenia_->Events->GetEvent(i);
    if (event->EventType != ReplTotalMessageKind) continue;
    EXPECT_EQ(event->RegionUID, capital->UID);
    EXPECT_EQ(event->Attachment, "strTotalReplReceived");
  }
  EXPECT_EQ(Pool(ReplLineFamily) + Pool(ReplLightFamily), 7);
  // Nothing received: no total.
  ardenia_->Events->Clear();
  ASSERT_TRUE(game_.Host->CheckReplacements());
  EXPECT_EQ(Messages(ReplTotalMessageKind), 0);
}

// A squadron refits only in a harbour that operates; under advanced supply
// only a passive one, and each new ship starts worn (1 hit, 1 cohesion) and halted.
TEST_F(ReplacementStepTest, ASquadronRefitsInAnOperatingHarbourAndItsNewShipStartsWorn) {
  TStrucDef* harbourDef = StrucDefs->Get(ReplHarbourDef);
  harbourDef->RecovKind = ReplNavalKind;
  harbourDef->RplMinLevel = 1;
  AddStructure(ReplHarbourDef, 2);
  TRegion* record = ardenia_->Regions->Fetch(region_, true);
  TGroup* stack = ardenia_->CreateUnitInRegion(region_, ReplSquadronDef, false, false);
  ASSERT_EQ(stack->GetKind(), ReplNavalKind);
  TUnit* unit = stack->GetUnit(0);
  unit->ExtractSubUnit(unit->GetSubUnit(unit->Count() - 1));
  ASSERT_EQ(unit->CountFamily(ReplShipFamily), 1);
  struct Case {
    bool operating;
    int32_t posture, supplyRule;
    bool refilled;
  };
  for (const Case c : {Case{false, psPassive, 2, false}, Case{true, psDefensive, 2, false},
                       Case{true, psPassive, 2, true}}) {
    SCOPED_TRACE(::testing::Message() << c.operating << " " << c.posture << " " << c.supplyRule);
    record->HarborOperating = c.operating;
    stack->Posture = c.posture;
    rulSupply = c.supplyRule;
    ardenia_->SetRemplNumber("ARD", ReplShipFamily, 1, true);
    ASSERT_TRUE(game_.Host->CheckReplacements());
    EXPECT_EQ(unit->CountFamily(ReplShipFamily), c.refilled ? 2 : 1);
  }
  TSubUnit* ship = unit->GetSubUnit(unit->Count() - 1);
  EXPECT_EQ(ship->Hits, 1);
  EXPECT_EQ(ship->GetCohesion(), 1);
  EXPECT_TRUE(unit->HasHaltedSubUnit());
  // Without advanced supply a defensive squadron refits too, and its ship comes whole.
  unit->ExtractSubUnit(ship);
  unit->SetSubUnitsHalted(false);
  stack->Posture = psDefensive;
  rulSupply = 1;
  ardenia_->SetRemplNumber("ARD", ReplShipFamily, 1, true);
  ASSERT_TRUE(game_.Host->CheckReplacements());
  ASSERT_EQ(unit->CountFamily(ReplShipFamily), 2);
  EXPECT_GT(unit->GetSubUnit(unit->Count() - 1)->Hits, 1);
  EXPECT_FALSE(unit->HasHaltedSubUnit());
}

}  // namespace
}  // namespace tolk
