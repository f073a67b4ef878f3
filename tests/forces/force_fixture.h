// A small model and unit-definition table for the tests of sub-units, units and stacks, and the state they reset.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/not_built.h"
#include "core/uids.h"
#include "definitions/abilities.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk::testing {

// Models: 0 an unknown element, 1 line infantry (10 hits), 2 a land leader,
// 3 a ship, 4 field guns. Definitions: 0 three infantry and two guns, 1 the
// leader, 2 two ships, 3 one infantry with a limit of two sub-units.
class ForceTablesTest : public ::testing::Test {
 protected:
  static constexpr int32_t Infantry = 1, Leader = 2, Ship = 3, Guns = 4;
  static constexpr int32_t BrigadeDef = 0, LeaderDef = 1, SquadronDef = 2, SmallDef = 3;
  static constexpr int32_t FactionA = 0, FactionB = 1;
  static constexpr int32_t LandRegion = 5, SeaRegion = 7;

  ForceTablesTest() {
    ResetSettingsToDefaults();
    // The factions of these tables hold no national morale (no morale asset
    // exists), which would halve every cohesion; the morale efficiency is
    // tested with the faction rules.
    rulNationalMorale = -1;
    ResetUIDCounters();
    TForceIndex::Reset();
    ResetNotBuiltReports();
    Models = std::make_unique<TModels>();
    AddModel(0, "Unknown element", 199, 1, 10, 0, LandKind);
    AddModel(Infantry, "Line infantry", 21, 10, 50, 0, LandKind);
    AddModel(Leader, "General Brun", FamilyLeader, 1, 60, 2, LandKind);
    AddModel(Ship, "Frigate", 91, 8, 40, 0, NavalKind);
    AddModel(Guns, "Field guns", 41, 4, 30, 0, LandKind);
    Models->Checked = true;
    UnitDefs = std::make_unique<TListUnitDefs>();
    AddDef(BrigadeDef, "Line Brigade", {{Infantry, 3}, {Guns, 2}});
    AddDef(LeaderDef, "General Brun", {{Leader, 1}});
    AddDef(SquadronDef, "Frigate Squadron", {{Ship, 2}});
    AddDef(SmallDef, "Detachment", {{Infantry, 1}})->Reserved1 = 2;
  }
  ~ForceTablesTest() override {
    TForceIndex::Reset();
    ResetUnitDefs();
    ResetModels();
    ResetUIDCounters();
    ResetSettingsToDefaults();
  }

  static TModel* AddModel(int32_t uid, const std::string& name, int32_t family, int32_t hits, int32_t cohesion,
                          int32_t leaderRank, int32_t kind) {
    auto model = std::make_unique<TModel>();
    model->UID = uid;
    model->Name = name;
    model->Family = family;
    model->Hits = hits;
    model->Cohesion = cohesion;
    model->LeaderRank = leaderRank;
    model->LandLeader = leaderRank > 0;
    model->Kind = kind;
    model->Domain = kind == NavalKind ? fdNaval : fdLand;
    model->ProgRate = 10;
    model->SupplyStore = 6;
    model->AmmoStore = 4;
    model->PowerStore = kind == NavalKind ? 9 : 0;
    TModel* raw = model.get();
    Models->Add(std::move(model));
    return raw;
  }

  static TUnitDef* AddDef(int32_t uid, const std::string& name,
                          std::initializer_list<std::pair<int32_t, int32_t>> entries) {
    auto def = std::make_unique<TUnitDef>();
    def->UID = uid;
    def->Name = name;
    for (const auto& [model, count] : entries) def->ModelTypes.Add(model, count);
    TUnitDef* raw = def.get();
    UnitDefs->Add(std::move(def));
    return raw;
  }

  // The model holds the ability of def (which outlives the model's use) at level.
  static void GiveModelAbility(int32_t modelUID, const TAbiDef& def, int32_t level = 1) {
    auto entry = std::make_unique<TAbiModel>();
    entry->AbiUID = def.UID;
    entry->Def = &def;
    entry->Level = level;
    Models->Get(modelUID)->Abilities.push_back(std::move(entry));
  }

  // A faction of that UID in the game's faction list, which owns it.
  static TFaction* AddGameFaction(int32_t uid) {
    auto faction = TFaction::CreateWithUID(&GameFactions(), uid);
    TFaction* added = faction.get();
    GameFactions().AddFaction(std::move(faction));
    return added;
  }

  // A stack of faction in region, named, with no units.
  static std::unique_ptr<TGroup> MakeStack(int32_t faction, int32_t region, const std::string& name) {
    TGroupStruc record;
    InitGroupStruc(record);
    record.StartGameSpace = MainMapUID;
    record.EndGameSpace = MainMapUID;
    record.StartSubSpace = region;
    record.EndSubSpace = region;
    record.FactionUID = faction;
    record.Name = name;
    return TGroup::Create(record, -1);
  }

  // A unit of the definition, with every sub-unit it prescribes, in the
  // stack; the stack is refreshed once the sub-units exist, as the game's
  // creation paths do.
  static TUnit* AddUnitOf(TGroup& stack, int32_t def, const std::string& name = "_genName") {
    TUnit* unit = stack.CreateUnit(def, -2, 2, name);
    if (unit) unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
    stack.Update(2);
    return unit;
  }

  // A UID beyond the model table, for an element of ElementsOfModels.
  static constexpr int32_t ModelPastTheTable = 99;

  // A unit of the stack with one element of each model in turn (of infantry, its UID then set beyond the table,
  // for ModelPastTheTable).
  static TUnit* ElementsOfModels(TGroup& stack, const std::vector<int32_t>& models) {
    TUnit* unit = stack.CreateUnit(BrigadeDef, -2, 2, "U");
    for (const int32_t model : models) {
      unit->CreateSubUnits(model == ModelPastTheTable ? Infantry : model, 1, -1, -1, "E");
      if (model == ModelPastTheTable) unit->GetSubUnit(unit->Count() - 1)->ModelUID = ModelPastTheTable;
    }
    return unit;
  }

  // Asks with the record of model `away` moved off its UID's place (a table at odds with itself; none for -1), and
  // gives the "has some discrepancies" lines the asking wrote.
  template <typename Ask>
  static int DiscrepancyLinesWithModelAway(int32_t away, Ask ask) {
    if (away >= 0) Models->TUIDObjectList::Get(away)->UID = 77;
    const int before = CountLogLines("has some discrepancies");
    ask();
    const int lines = CountLogLines("has some discrepancies") - before;
    if (away >= 0) Models->TUIDObjectList::Get(away)->UID = away;
    return lines;
  }

  ServiceScope services_;
};

}  // namespace tolk::testing
