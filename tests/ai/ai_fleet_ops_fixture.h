// The demo world at war for the fleet missions: Volskaya's own copy of the sea theatre, its fleets in the Gulf of
// Vaux, the naval boxes each case needs, the box flags read from the factions' own lists, and seeded dice.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_attack_fixture.h"
#include "core/log.h"
#include "definitions/abilities.h"
#include "forces/sub_unit.h"
#include "core/random.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk::testing {

// Places and unit definitions of the demo that the fleet cases use.
constexpr int32_t FleetOpsGulfOfVaux = 0;    // sea: Volskaya's fleets at the start
constexpr int32_t FleetOpsAldricRoads = 7;   // sea before Port-Aldric, the Ardenian fleets' anchorage
constexpr int32_t FleetOpsCorlayBight = 14;  // sea of the Gulf, beside the Corlay coast
constexpr int32_t FleetOpsGorelitsa = 10;    // a Volskayan land region, out of a fleet's reach
constexpr int32_t FleetOpsFrigates = 21;     // Volskayan unit definitions
constexpr int32_t FleetOpsTransports = 23;
constexpr int32_t FleetOpsShipsOfTheLine = 9;  // Ardenian unit definition
constexpr int32_t FleetOpsPortAldric = 15;     // Ardenia's harbour on the Gulf
constexpr int32_t FleetOpsCarryingAbility = 1;  // the demo's ability of the transport kind

class AIFleetOpsTest : public AIAttackTest {
 protected:
  void SetUp() override {
    AIAttackTest::SetUp();
    savedEconomy_ = rulEconomyMode;
    savedCommerce_ = rulCommerceMode;
    savedSupply_ = rulSupply;
    savedCohesion_ = rulCohesion;
    savedFoW_ = FoWActivated;
    savedRunner_ = omwMinEvadeForRunner;
    savedRaider_ = omwMinEvadeForRaider;
    savedKind_ = Vol->GetFactionKind();
    // The boxes are the factions' own lists, not the trade hubs of the map; the simple economy sends convoys.
    rulCommerceMode = 0;
    rulEconomyMode = 1;
    rulSupply = 2;
    rulCohesion = true;
    FoWActivated = false;
    // The demo's ships evade poorly: any ship may run a blockade or raid.
    omwMinEvadeForRunner = 1;
    omwMinEvadeForRaider = 1;
    Vol->StrongestEnemyUID = Ard->UID;
    Ard->StrongestEnemyUID = Vol->UID;
    for (TFaction* faction : {Ard, Vol, Mar}) {
      faction->ConvoyBoxes.Clear();
      faction->BlockadeZones.Clear();
      faction->AIAreas.clear();
      for (TGroup* stack : faction->Groups())
        if (stack->Agendas) stack->Agendas->Clear();
    }
    for (auto& buffer : LogBuffers) buffer.clear();
    Engine = std::make_unique<TAIEngine>(nullptr);
    Engine->GameSim = &Game;
    Engine->AtPeace = false;
    Sea = &SeaTheatre(*Vol);
    SetRandSeed(11);
  }
  void TearDown() override {
    rulEconomyMode = savedEconomy_;
    rulCommerceMode = savedCommerce_;
    rulSupply = savedSupply_;
    rulCohesion = savedCohesion_;
    FoWActivated = savedFoW_;
    omwMinEvadeForRunner = savedRunner_;
    omwMinEvadeForRaider = savedRaider_;
    Vol->SetFactionKind(savedKind_);
  }

  // The faction's copy of the sea theatre, every region a core region, with naval power of its own and superior
  // at sea.
  TArea& SeaTheatre(TFaction& faction) {
    TArea& theatre = AddTheatre(faction, TolkianSeas);
    theatre.Kind = AreaKindNaval;
    theatre.OwnNavCoreValue = 1;
    theatre.OwnPowNav = 100;
    theatre.OppPowNav = 50;
    theatre.NavRatio = 2.0;
    return theatre;
  }

  // The faction's stack of that name; fails the test when there is none.
  TGroup& Named(TFaction& faction, const std::string& name) {
    for (TGroup* stack : faction.Groups())
      if (stack->GetName() == name) return *stack;
    ADD_FAILURE() << "no stack " << name;
    return *faction.GetGroup(0);
  }

  // A new naval stack of the faction in the region, of units of the definitions given.
  TGroup& AddFleet(TFaction& faction, int32_t regionUID, const std::string& name, std::vector<int32_t> units) {
    TGroup* stack = faction.CreateGroup(faction.Regions->Fetch(regionUID, true), -2, 1, false, 0, NavalKind, name);
    EXPECT_NE(stack, nullptr);
    for (int32_t definition : units) {
      TUnit* unit = stack->CreateUnit(definition, -2, 4, "_genName");
      EXPECT_NE(unit, nullptr);
      if (unit) { EXPECT_TRUE(unit->CreateSubUnitsFromDef(-1, 100, 100, 0)); }
    }
    stack->Update(3);
    stack->SetName(name);
    return *stack;
  }

  // Gives every element of the unit the demo's ability of the transport kind, so that it carries troops.
  static void GiveTransportCapacity(TGroup& stack, TUnit& unit) {
    const TAbiDef* def = AbiDefs ? AbiDefs->Get(FleetOpsCarryingAbility) : nullptr;
    ASSERT_NE(def, nullptr);
    for (int32_t i = 0; i < unit.Count(); ++i) {
      auto ability = std::make_unique<TAbiSubU>();
      ability->AbiUID = def->UID;
      ability->Def = def;
      ability->Level = 1;
      unit.GetSubUnit(i)->Abilities.push_back(std::move(ability));
    }
    stack.Update(3);
    stack.CalcAbilityTotal();
    ASSERT_GT(unit.GetAbilityTotal(), 0);
  }

  // The faction's agendas of the kind, over all its stacks.
  static std::vector<const TAIAgenda*> AgendasOfKind(const TFaction& faction, int32_t kind) {
    std::vector<const TAIAgenda*> found;
    for (const TGroup* stack : faction.Groups())
      if (stack->Agendas)
        for (int32_t i = 0; i < stack->Agendas->Count(); ++i)
          if (stack->Agendas->Get(i)->Kind == kind) found.push_back(stack->Agendas->Get(i));
    return found;
  }

  TArea* Sea = nullptr;

 private:
  int32_t savedEconomy_ = 1, savedCommerce_ = 0, savedSupply_ = 2, savedRunner_ = 4, savedRaider_ = 4, savedKind_ = 0;
  bool savedCohesion_ = true, savedFoW_ = true;
};

}  // namespace tolk::testing
