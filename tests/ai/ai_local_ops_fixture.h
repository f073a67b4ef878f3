// The demo world at war for the phases of local opportunities, superior groups and damaged units: fresh engine and
// logs per case, the fog of war off so that every enemy stack counts as seen, and the demo's stacks found by name.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "ai/ai_agendas.h"
#include "ai/ai_attack_fixture.h"
#include "core/log.h"
#include "core/random.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk::testing {

class AILocalOpsTest : public AIAttackTest {
 protected:
  void SetUp() override {
    AIAttackTest::SetUp();
    savedFoW_ = FoWActivated;
    savedSupply_ = rulSupply;
    FoWActivated = false;
    StartCase();
    AddWornColumn();
  }
  void TearDown() override {
    FoWActivated = savedFoW_;
    rulSupply = savedSupply_;
  }

  // Each case starts from empty logs, a new engine, no theatres and no agendas on the stacks.
  void StartCase() {
    for (auto& buffer : LogBuffers) buffer.clear();
    Engine = std::make_unique<TAIEngine>(nullptr);
    Engine->GameSim = &Game;
    for (TFaction* faction : {Ard, Vol}) {
      faction->AIAreas.clear();
      for (TGroup* stack : faction->Groups())
        if (stack->Agendas) stack->Agendas->Clear();
    }
    SetRandSeed(7);
  }

  // A Volskayan column back from the border skirmishes, at Borovitsa: a line brigade and its jaegers cut down to a
  // fifth of their men.
  void AddWornColumn() {
    TRegion* borovitsa = Vol->Regions->Fetch(6, true);
    TGroup* column = Vol->CreateGroup(borovitsa, -2, psDefensive, false, 0, LandKind, "VOL Worn Column");
    ASSERT_NE(column, nullptr);
    TUnit* brigade = column->CreateUnit(16, -2, 4, "Volsk Line Brigade");
    ASSERT_NE(brigade, nullptr);
    ASSERT_TRUE(brigade->CreateSubUnitsFromDef(-1, 100, 100, 0));
    TUnit* jaegers = column->CreateUnit(17, -2, 4, "Worn Jaeger Battalion");
    ASSERT_NE(jaegers, nullptr);
    ASSERT_TRUE(jaegers->CreateSubUnitsFromDef(-1, 20, 100, 0));
    column->Update(3);
    column->CalcPower();
    namedUIDs_["VOL Worn Column"] = column->UID;
  }

  // The faction's stack of that name in the demo world; fails the test when there is none. A split or a merge
  // names the stacks again, so the stack is remembered by its UID at the first look-up.
  TGroup& Named(TFaction& faction, const std::string& name) {
    auto known = namedUIDs_.find(name);
    if (known != namedUIDs_.end())
      if (TGroup* stack = faction.GetGroupByUID(known->second, true)) return *stack;
    for (TGroup* stack : faction.Groups())
      if (stack->GetName() == name) {
        namedUIDs_[name] = stack->UID;
        return *stack;
      }
    ADD_FAILURE() << "no stack " << name;
    return *faction.GetGroup(0);
  }

  // The faction's theatre over the area, every region a core region, at the land ratio given.
  TArea& Theatre(TFaction& faction, int32_t areaUID, double landRatio) {
    TArea& theatre = AddTheatre(faction, areaUID);
    theatre.LandRatio = landRatio;
    return theatre;
  }

  // Every element of the unit at the percentage of its full hits.
  static void SetStrength(TUnit& unit, int32_t percent) {
    for (int32_t i = 0; i < unit.Count(); ++i) {
      TSubUnit& element = *unit.GetSubUnit(i);
      element.Hits = std::max(1, element.MaxHits() * percent / 100);
    }
  }

  // The damage measure a split reads of a unit: its strength, or its cohesion when lower.
  static int32_t SplitCondition(const TUnit& unit) {
    return std::min(unit.GetStrengthPct(false), unit.GetAvgCohesionPct());
  }

 private:
  std::map<std::string, int32_t> namedUIDs_;
  bool savedFoW_ = true;
  int32_t savedSupply_ = 2;
};

}  // namespace tolk::testing
