// The demo game with its main script engine, for the tests of creation blocks: scripts run as one event's
// actions, and checks that every stack, unit and sub-unit stands in its lists and the UID index.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "script/script_engine.h"
#include "force_lists_check.h"
#include "support/test_services.h"

namespace tolk::testing {

// Demo data the creation tests use: Ardenia's unit definitions and models, its regions.
constexpr int32_t MarshalDef = 0, GeneralDef = 1, StaffDef = 3, LineBrigadeDef = 4, DragoonDef = 6;
constexpr int32_t RoyalLineModel = 15, ChasseurModel = 16;
constexpr int32_t OpenLandRegion = 2, MarchesRegion = 1, SeaRegion = 7, ArdTownRegion = 8;
constexpr int32_t CityDef = 0, FortDef = 1, DepotDef = 2, HarbourDef = 3, FarmDef = 4;

class CreationTest : public DemoGameTest {
 protected:
  CreationTest() : game_(CreateGameSim()) {
    loaded_ = LoadDemoScenario(game_, Mod);
    Ard = game_.FindFactionByTag("ARD");
    Vol = game_.FindFactionByTag("VOL");
    engine_ = game_.ScriptEngine.get();
    ScriptReportBase = scratch_.Root + "Scripts\\ScriptReport";
    ScriptPreParseFile = scratch_.Root + "Scripts\\ScriptPreParse.txt";
    ScriptPostParseFile = scratch_.Root + "Scripts\\ScriptPostParse.txt";
  }

  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(Ard, nullptr);
    ASSERT_NE(Vol, nullptr);
  }

  // Selects the faction and its record of the region, as SelectFaction and SelectRegion do.
  void Select(TFaction* faction, int32_t regionUID) {
    engine_->SelFaction = faction;
    engine_->SetCurrentRegion(faction->Regions->Fetch(regionUID, true));
  }

  // Runs the lines as the actions of one event; the run's errors.
  int32_t RunActions(const std::vector<std::string>& actions) {
    // Each run is an event of its own name: an event runs once.
    const std::string title = "Creation" + std::to_string(++runs_);
    engine_->ScriptLines = {"StartEvent = " + title + "|1|0|NULL|NULL|NULL|NULL", "Actions"};
    for (const std::string& line : actions) engine_->ScriptLines.push_back(line);
    engine_->ScriptLines.push_back("EndEvent");
    return engine_->Parse(ScriptReportBase);
  }

  // The report lines that hold the text.
  std::vector<std::string> LinesWith(const std::string& text) const {
    std::vector<std::string> lines;
    for (const std::string& line : engine_->Report)
      if (line.find(text) != std::string::npos) lines.push_back(line);
    return lines;
  }
  std::string Last() const { return engine_->Report.empty() ? std::string() : engine_->Report.back(); }

  void ExpectListsAndIndexAgree() { ExpectForceListsAndIndexAgree(game_); }

  TempFolder scratch_;
  TGameSim& game_;
  bool loaded_ = false;
  int32_t runs_ = 0;
  TScriptEngine* engine_ = nullptr;
  TFaction* Ard = nullptr;
  TFaction* Vol = nullptr;
};

}  // namespace tolk::testing
