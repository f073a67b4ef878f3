// The demo world at war for the phases that move land stacks by sea: Ardenia's theatre of the coast as a computer
// opponent's theatre, its besieged garrison of Port-Aldric, and its landing flotilla brought into that harbour.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ai/ai_agendas.h"
#include "ai/ai_attack_fixture.h"
#include "core/log.h"
#include "core/random.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk::testing {

// Demo places and stacks these tests rest on.
constexpr int32_t EvacCoastArea = 1;    // ArdenianCoast: Port-Aldric and its hinterland
constexpr int32_t EvacPortAldric = 15;  // an Ardenian harbour town with a city, no depot, besieged by a Volskian corps
constexpr int32_t EvacGulfOfVaux = 8;   // the sea before Port-Aldric
constexpr int32_t EvacArdLineBrigade = 4;  // unit types of Ardenia's army
constexpr int32_t EvacArdSupplyColumn = 8;

class AIEvacuationTest : public AIAttackTest {
 protected:
  void SetUp() override {
    AIAttackTest::SetUp();
    savedCohesion_ = rulCohesion;
    for (auto& buffer : LogBuffers) buffer.clear();
    Engine = std::make_unique<TAIEngine>(nullptr);
    Engine->GameSim = &Game;
    Ard->AIAreas.clear();
    for (TGroup* stack : Ard->Groups())
      if (stack->Agendas) stack->Agendas->Clear();
    SetRandSeed(11);
    Coast = &AddTheatre(*Ard, EvacCoastArea);
    Coast->LandCoreRatio = 1.0;
    AddSeaTheatre();
    Port = &Record(*Ard, EvacPortAldric);
    Garrison = Named("ARD Port Garrison");
    Flotilla = Named("ARD Landing Flotilla");
    ASSERT_NE(Garrison, nullptr);
    ASSERT_NE(Flotilla, nullptr);
    ASSERT_EQ(Garrison->StartSubSpace, EvacPortAldric);
    ASSERT_TRUE(Garrison->IsBesieged());
    // The flotilla sails in from the Gulf of Vaux and docks: the harbour's transport fleet.
    Port->MoveGroupInto(Flotilla, true);
    ASSERT_TRUE(Port->HasDockedFleet());
    ASSERT_EQ(Port->GetBestTransportFleet(), Flotilla);
  }
  void TearDown() override { rulCohesion = savedCohesion_; }

  // Ardenia's theatre of the Gulf of Vaux, its own fleets there unopposed: the harbour of Port-Aldric has the
  // naval superiority that calling a fleet and landing from it ask for.
  void AddSeaTheatre() {
    const TArea* source = Areas->Get(EvacGulfOfVaux);
    auto area = std::make_unique<TArea>();
    area->CopyFrom(*source);
    area->Kind = AreaKindNaval;
    area->AIRegions.Clear();
    for (int32_t i = 0; i < source->Count(); ++i) area->AIRegions.Add(source->Get(i));
    area->OwnPowNav = 100;
    area->OppPowNav = 0;
    Ard->AIAreas.push_back(std::move(area));
  }

  TGroup* Named(const std::string& name) {
    for (TGroup* stack : Ard->Groups())
      if (stack->GetName() == name) return stack;
    ADD_FAILURE() << "no stack " << name;
    return nullptr;
  }

  // A new Ardenian stack at Port-Aldric: two line brigades of the hits given (36 at full strength), with a supply
  // column or not. A brigade's strength is its hits over 36, rounded; the stack's is the mean of the two, truncated.
  TGroup& AddEvacuees(int32_t hits1, int32_t hits2, bool supplyColumn) {
    TGroup* stack = Ard->CreateGroup(Port, -2, psDefensive, false, 0, LandKind, "ARD Evacuees");
    EXPECT_NE(stack, nullptr);
    for (int32_t hits : {hits1, hits2}) {
      TUnit* brigade = stack->CreateUnit(EvacArdLineBrigade, -2, 4, "Royal Line Brigade");
      EXPECT_NE(brigade, nullptr);
      EXPECT_TRUE(brigade->CreateSubUnitsFromDef(-1, 100, 100, 0));
      SetHits(*brigade, hits);
    }
    if (supplyColumn) {
      TUnit* column = stack->CreateUnit(EvacArdSupplyColumn, -2, 4, "Ardenian Supply Column");
      EXPECT_NE(column, nullptr);
      EXPECT_TRUE(column->CreateSubUnitsFromDef(-1, 100, 100, 0));
    }
    stack->Update(3);
    stack->CalcPower();
    return *stack;
  }

  // The unit's elements filled in order up to their full hits with the hits given, each keeping at least one.
  static void SetHits(TUnit& unit, int32_t hits) {
    int32_t left = hits;
    for (int32_t i = 0; i < unit.Count(); ++i) {
      TSubUnit& element = *unit.GetSubUnit(i);
      const int32_t reserved = unit.Count() - i - 1;
      element.Hits = std::clamp(left - reserved, 1, element.MaxHits());
      left -= element.Hits;
    }
  }

  // The port garrison's line brigade (36 hits at full strength) and foot artillery (6) at the hits given.
  void SetGarrisonHits(int32_t brigadeHits, int32_t artilleryHits) {
    SetHits(*Garrison->GetUnit(0), brigadeHits);
    SetHits(*Garrison->GetUnit(1), artilleryHits);
  }

  // Empties the general supplies and the ammunition of every element of the stack.
  static void Drain(TGroup& stack) {
    for (int32_t i = 0; i < stack.Count(); ++i) {
      TUnit& unit = *stack.GetUnit(i);
      for (int32_t e = 0; e < unit.Count(); ++e) {
        unit.GetSubUnit(e)->Supply = 0;
        unit.GetSubUnit(e)->Ammo = 0;
      }
    }
  }

  // Holds the stack out of every phase: its units locked for two turns.
  static void Lock(TGroup& stack) { stack.SetUnitLocks(2); }

  // Gives the fleet an agenda of the kind at the lock, aimed at its own region.
  void GiveFleetAgenda(TGroup& fleet, int32_t kind, int32_t lock) {
    Engine->AddRegionAgenda(fleet, fleet.StartSubSpace, kind, 100, lock, 100);
  }

  // Whatever the phases embarked, every stack of the faction still holds a unit and is found by its UID.
  void ExpectNoEmptyStack() {
    for (TGroup* stack : Ard->Groups()) {
      EXPECT_GT(stack->Count(), 0) << stack->UID;
      EXPECT_EQ(Ard->GetGroupByUID(stack->UID, true), stack);
    }
  }

  // The AI log lines holding every one of the texts.
  static int CountAILinesWith(const std::string& first, const std::string& second) {
    int found = 0;
    for (const std::string& line : LogBuffers[ChannelAI])
      if (line.find(first) != std::string::npos && line.find(second) != std::string::npos) ++found;
    return found;
  }

  TArea* Coast = nullptr;
  TRegion* Port = nullptr;
  TGroup* Garrison = nullptr;
  TGroup* Flotilla = nullptr;

 private:
  bool savedCohesion_ = true;
};

}  // namespace tolk::testing
