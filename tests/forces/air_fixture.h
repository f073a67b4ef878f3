// The two-faction battle fixture with planes: plane models and definitions of our own, and stacks of them that can fly from an airbase.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle_fixture.h"
#include "battles/air_module.h"
#include "battles/complex_report.h"
#include "core/log.h"
#include "diplomacy/game_events.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/unit_defs.h"
#include "hosting/weather.h"
#include "map/region.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "support/dice_seeds.h"

namespace tolk::testing {

class AirFixture : public BattleFixture {
 protected:
  struct PlaneSpec {
    std::string Name = "Wing";
    int32_t Combat = 10;
    int32_t Bombing = 0;
    int32_t Hits = 20;
    int32_t TacRange = 3;
    std::string Attributes = "*AirFighter*";
  };

  // The demo's own airships stay unmoored, so that they cannot fly: the
  // planes a test makes are the only ones in the air.
  AirFixture() {
    for (int32_t f = 0; f < game_.Factions->Count(); ++f)
      for (TGroup* group : game_.Factions->GetFaction(f)->Groups())
        if (group->CountSubUnitsOfDomain(fdAir) > 0) group->Entrenchment = 0;
    ResetLogger();
  }

  // A plane model and a definition of one plane of it; returns the definition's UID.
  static int32_t PlaneDef(const PlaneSpec& spec) {
    auto model = std::make_unique<TModel>();
    model->UID = Models->Count();
    model->Name = spec.Name;
    model->Family = 81;
    model->Hits = spec.Hits;
    model->Cohesion = 50;
    model->Kind = 0;
    model->Domain = fdAir;
    model->ProgRate = 10;
    model->Initiative = 4;
    model->AirCombat = spec.Combat;
    model->AirBombing = spec.Bombing;
    model->AirMissionNb = 4;
    model->AirTacRange = spec.TacRange;
    model->Attributes = spec.Attributes + "*Airbase*";
    const int32_t modelUID = model->UID;
    Models->Add(std::move(model));
    auto def = std::make_unique<TUnitDef>();
    def->UID = UnitDefs->Count();
    def->Name = spec.Name;
    def->ModelTypes.Add(modelUID, 1);
    const int32_t defUID = def->UID;
    UnitDefs->Add(std::move(def));
    return defUID;
  }

  // A stack of one plane of the definition in the region, able to fly: an
  // airbase (the plane's own attribute and a structure of its faction),
  // not passive, entrenched, with all its missions and its cohesion.
  TSubUnit* Plane(TFaction& faction, int32_t region, int32_t def) {
    TRegion* record = faction.Regions->Fetch(region, true);
    if (!record->HasStructures()) {
      TStructureStruc rec;
      InitStructureStruc(rec, 1, faction.UID);
      record->AddStruc(TStructure::Create(&record->Structures, rec));
    }
    TGroup* stack = faction.CreateUnitInRegion(region, def, false, false);
    stack->Posture = psOffensive;
    stack->Entrenchment = 1;
    stack->Orders.Clear();
    TSubUnit* plane = stack->GetUnit(0)->GetSubUnit(0);
    plane->AirMissions = plane->GetAirMissionNb();
    plane->SetCohesionPct(100);
    game_.RegionCmns->Update(region, 4 | 16);
    return plane;
  }

  // The regions exactly steps link steps from the region.
  static std::vector<int32_t> RegionsAt(int32_t region, int32_t steps) {
    TIntList within, nearer;
    RegionDefs->GetRegionsList(region, within, steps, true, nullptr);
    RegionDefs->GetRegionsList(region, nearer, steps - 1, true, nullptr);
    std::vector<int32_t> out;
    for (int32_t i = 0; i < within.Count(); ++i)
      if (nearer.IndexOf(within.Get(i)) < 0) out.push_back(within.Get(i));
    return out;
  }

  // The first land region exactly steps link steps from the region whose
  // weather lets planes fly all their missions; -1 when none.
  static int32_t LandRegionAt(int32_t region, int32_t steps) {
    for (int32_t uid : RegionsAt(region, steps))
      if (RegionDefs->IsLandRegion(uid) && GameWeather()->GetAirMissionPercent(uid) == 100) return uid;
    return -1;
  }

  // The host log's lines holding the text.
  static std::vector<std::string> HostLines(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : LogBuffers[ChannelHost])
      if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
  }

  // The faction's messages of the kind.
  static std::vector<TGameEvent*> Messages(const TFaction& faction, int32_t kind) {
    std::vector<TGameEvent*> out;
    for (int32_t i = 0; faction.Events && i < faction.Events->Count(); ++i)
      if (faction.Events->GetEvent(i)->EventType == kind) out.push_back(faction.Events->GetEvent(i));
    return out;
  }

  TAirModule& Air() { return *game_.AirModule; }
};

}  // namespace tolk::testing
