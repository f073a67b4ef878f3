// The demo world at war for the seaborne operations of the computer opponent: Ardenia's coast at Port-Aldric as
// the staging harbour, a convoy of transports made there, the fog of war off, fresh logs and engine per case.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_attack_fixture.h"
#include "core/log.h"
#include "core/random.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {

// Regions of the demo map: Ardenia's harbour of Port-Aldric, the Aldric Roads off it, the marsh coast of
// Saint-Lienne to the south with the Lienne Bight off it, and Ardenbourg inland.
constexpr int32_t AmphibPortAldric = 15;
constexpr int32_t AmphibAldricRoads = 7;
constexpr int32_t AmphibSaintLienne = 22;
constexpr int32_t AmphibArdenbourg = 8;
// Demo unit definitions: Ardenia's transport flotilla, its line infantry and its supply column.
constexpr int32_t AmphibTransportDef = 11;
constexpr int32_t AmphibLineDef = 4;
constexpr int32_t AmphibSupplyDef = 8;

class AIAmphibTest : public AIAttackTest {
 protected:
  void SetUp() override {
    AIAttackTest::SetUp();
    savedFoW_ = FoWActivated;
    FoWActivated = false;
    for (auto& buffer : LogBuffers) buffer.clear();
    Engine = std::make_unique<TAIEngine>(nullptr);
    Engine->GameSim = &Game;
    for (TGroup* stack : Ard->Groups())
      if (stack->Agendas) stack->Agendas->Clear();
    Ard->AIAreas.clear();
    SetRandSeed(11);
  }
  void TearDown() override {
    FoWActivated = savedFoW_;
    for (auto& [model, weight] : savedWeights_) model->Weight = weight;
  }

  // A land theatre of Ardenia: the listed regions, the core regions given, land power of its own.
  TArea& AmphibTheatre(const std::vector<int32_t>& regions, const std::vector<int32_t>& core) {
    auto area = std::make_unique<TArea>();
    area->UID = static_cast<int32_t>(Ard->AIAreas.size());
    area->Kind = AreaKindLand;
    area->InternalName = "Test Coast";
    for (const int32_t uid : regions) area->Add(uid);
    for (const int32_t uid : core) area->AIRegions.Add(uid);
    area->OwnPowLand = 1;
    area->OwnLandCoreValue = 1;
    area->StratValueAll = 10;
    Ard->AIAreas.push_back(std::move(area));
    return *Ard->AIAreas.back();
  }

  // A new Ardenian stack in the region holding `count` fresh units of the definition.
  TGroup* NewStack(int32_t regionUID, int32_t kind, int32_t unitDef, int32_t count, const std::string& name) {
    TGroup* stack = Ard->CreateGroup(&Record(*Ard, regionUID), -2, psDefensive, false, 0, kind, name);
    EXPECT_NE(stack, nullptr);
    if (!stack) return nullptr;
    for (int32_t i = 0; i < count; ++i) {
      TUnit* unit = stack->CreateUnit(unitDef, -2, 4, name + " " + std::to_string(i + 1));
      EXPECT_NE(unit, nullptr);
      if (unit) {
        EXPECT_TRUE(unit->CreateSubUnitsFromDef(-1, 100, 100, 0));
      }
    }
    stack->Update(3);
    stack->CalcPower();
    return stack;
  }

  // Gives every element of the stack the weight (restored after the case): the stack then weighs exactly
  // weight x its element count.
  void SetElementWeight(TGroup& stack, int32_t weight) {
    for (int32_t i = 0; i < stack.Count(); ++i)
      for (int32_t s = 0; s < stack.GetUnit(i)->Count(); ++s) {
        TModel* model = stack.GetUnit(i)->GetSubUnit(s)->GetModel();
        ASSERT_NE(model, nullptr);
        bool known = false;
        for (const auto& entry : savedWeights_) known = known || entry.first == model;
        if (!known) savedWeights_.emplace_back(model, model->Weight);
        model->Weight = weight;
      }
    stack.ResetCaches();
  }

  static int32_t ElementCount(const TGroup& stack) {
    int32_t count = 0;
    for (int32_t i = 0; i < stack.Count(); ++i) count += stack.GetUnit(i)->Count();
    return count;
  }

  // Every stack of the faction holds units, every unit is indexed under its UID and knows its stack, and every
  // stack is indexed and listed in its region.
  void ExpectListsAndIndexesRight(TFaction& faction) {
    for (TGroup* stack : faction.Groups()) {
      EXPECT_GT(stack->Count(), 0) << "empty stack " << stack->UID << " " << stack->GetName();
      EXPECT_EQ(TForceIndex::FindGroup(stack->UID), stack);
      const TRegion* region = faction.Regions->Fetch(stack->StartSubSpace, false);
      ASSERT_NE(region, nullptr);
      EXPECT_NE(std::find(region->Groups.begin(), region->Groups.end(), stack), region->Groups.end());
      for (int32_t i = 0; i < stack->Count(); ++i) {
        TUnit* unit = stack->GetUnit(i);
        EXPECT_EQ(TForceIndex::FindUnit(unit->UID), unit);
        EXPECT_EQ(unit->GetParentGroup(), stack);
        EXPECT_EQ(unit->ParentGroupUID, stack->UID);
      }
    }
  }

  // Gives the stack the preparation agenda of a landing staged in the harbour, started at the turn.
  void GivePrep(TGroup& stack, int32_t harbourUID, int32_t startTurn) {
    TAIADesc desc;
    ResetAIADesc(desc);
    desc.OwnerGroupUID = stack.UID;
    desc.Kind = agPrepAmphibious;
    desc.BaseValue = 100;
    desc.TargetRegionUID = harbourUID;
    desc.Fitness = 100;
    desc.Lock = 100;
    desc.StartTurn = startTurn;
    desc.EndTurn = startTurn + 8;
    TAIEngine::AgendasOf(stack).AddFromDesc(desc);
  }

  static const TAIAgenda* AmphibAgendaOf(const TGroup& stack, int32_t kind) {
    if (!stack.Agendas) return nullptr;
    for (int32_t i = 0; i < stack.Agendas->Count(); ++i)
      if (stack.Agendas->Get(i)->Kind == kind) return stack.Agendas->Get(i);
    return nullptr;
  }

  static int CountAmphibLines(const std::string& text) {
    int found = 0;
    for (const std::string& line : LogBuffers[ChannelAI])
      if (line.find(text) != std::string::npos) ++found;
    return found;
  }

 private:
  bool savedFoW_ = true;
  std::vector<std::pair<TModel*, int32_t>> savedWeights_;
};

}  // namespace tolk::testing
