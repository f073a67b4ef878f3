// The demo scenario with three empty land regions and an engine standing in a Conditions block whose
// conditions so far held, for the tests of the region and faction conditions.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "definitions/structures.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk::testing {

constexpr uint8_t WorldHeld = 2;
constexpr uint8_t WorldStopped = 1;
// The demo's structure definitions.
constexpr int32_t WorldCityDef = 0, WorldFortDef = 1, WorldDepotDef = 2, WorldHarbourDef = 3, WorldFactoryDef = 6;

class ConditionWorldTest : public DemoGameTest {
 protected:
  ConditionWorldTest() : Game(CreateGameSim()) {
    Loaded = LoadDemoScenario(Game, Mod);
    Ardenia = Game.FindFactionByTag("ARD");
    Volskia = Game.FindFactionByTag("VOL");
    Maritia = Game.FindFactionByTag("MAR");
    for (int32_t i = 0; Loaded && i < Game.RegionCmns->Count() && Empty.size() < 3; ++i) {
      TRegionCmn* common = Game.RegionCmns->Get(i);
      if (!RegionDefs->IsLandRegion(i) || common->Groups->Count() != 0 || common->Structures.Count() != 0) continue;
      Empty.push_back(i);
      // Nobody controls it, so nobody owns it until a test says so.
      for (TFaction* faction : {Ardenia, Volskia, Maritia})
        if (TRegion* record = faction ? faction->Regions->Fetch(i, false) : nullptr) record->SetControl(0);
      Game.RegionCmns->Update(i, RegionUpdateGroups | RegionUpdateStructures);
      common->CalcOwner();
    }
    Engine = std::make_unique<TScriptEngine>(&Game);
    Engine->CurrentEvent = "Test event";
    Engine->InConditions = true;
    Engine->EventStatus = WorldHeld;
    // Loyalty is the record's own value, and only enemy stacks make a siege.
    rulSimpleLoyalty = false;
    Game.LoyaltyRule = false;
  }

  void SetUp() override {
    ASSERT_TRUE(Loaded);
    ASSERT_NE(Ardenia, nullptr);
    ASSERT_NE(Volskia, nullptr);
    ASSERT_NE(Maritia, nullptr);
    ASSERT_EQ(Empty.size(), 3U);
  }

  // Runs a condition from the start of a fresh line: the status back to "held so far", the report emptied.
  int32_t Run(int32_t (TScriptEngine::*handler)(const TScriptParams&), const TScriptParams& params) {
    Engine->EventStatus = WorldHeld;
    Engine->Report.clear();
    return (Engine.get()->*handler)(params);
  }

  TRegion* Record(TFaction& faction, int32_t uid) { return faction.Regions->Fetch(uid, true); }
  TRegion* FoundRecord(TFaction& faction, int32_t uid) { return faction.Regions->Fetch(uid, false); }
  TRegionCmn& Common(int32_t uid) { return *Game.RegionCmns->Get(uid); }

  // A structure of the definition for the faction in the region; the region's owner follows its structures.
  TStructure* AddStructure(int32_t uid, int32_t def, TFaction& faction) {
    TStructureStruc rec;
    InitStructureStruc(rec, def, faction.UID);
    TRegion& record = *Record(faction, uid);
    std::unique_ptr<TStructure> structure = TStructure::Create(&record.Structures, rec);
    TStructure* added = structure.get();
    EXPECT_TRUE(record.AddStruc(std::move(structure)));
    Game.RegionCmns->Update(uid, RegionUpdateStructures);
    Common(uid).CalcOwner();
    return added;
  }

  // A structure definition of the test's own, added to the program's table; its UID.
  static int32_t AddStrucDef(const std::string& name, int32_t kind, const std::string& attributes,
                             int32_t subKind = -1, int32_t family = 0) {
    TStrucDefStruc rec;
    rec.UID = StrucDefs->Count();
    rec.Name = name;
    rec.Kind = kind;
    rec.SubKind = subKind;
    rec.Family = family;
    rec.Attributes = attributes;
    StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(rec));
    return rec.UID;
  }

  // The report line of the line just run, as the engine writes it.
  std::string Line(const std::vector<std::string>& values) const {
    std::string text = "Line 0: ";
    for (const std::string& value : values) text += " " + value;
    return text;
  }

  TGameSim& Game;
  bool Loaded = false;
  TFaction* Ardenia = nullptr;
  TFaction* Volskia = nullptr;
  TFaction* Maritia = nullptr;
  std::vector<int32_t> Empty;
  std::unique_ptr<TScriptEngine> Engine;
};

}  // namespace tolk::testing
