// The demo game with its main script engine inside a Conditions block, for the tests of the conditions on what a
// faction knows, orders, rules, colonises and holds.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk::testing {

class GameConditionsTest : public DemoGameTest {
 protected:
  GameConditionsTest() : Game(CreateGameSim()) {
    Loaded = LoadDemoScenario(Game, Mod);
    Engine = Game.ScriptEngine.get();
    Ardenia = Game.FindFactionByTag("ARD");
    Volskia = Game.FindFactionByTag("VOL");
    Marisc = Game.FindFactionByTag("MAR");
    // A report with an error line is saved at once: never into the demo mod.
    Scratch.Write("Scripts/.keep", "");
    ScriptsFolder = Scratch.Root + "Scripts";
  }

  void SetUp() override {
    ASSERT_TRUE(Loaded);
    ASSERT_NE(Engine, nullptr);
    ASSERT_NE(Ardenia, nullptr);
    ASSERT_NE(Volskia, nullptr);
    ASSERT_NE(Marisc, nullptr);
    EnterConditions(Ardenia);
  }

  // Inside a running Conditions block with every condition so far holding, the faction selected, no report yet.
  void EnterConditions(TFaction* faction) {
    Engine->CurrentEvent = "Test";
    Engine->InConditions = true;
    Engine->InActions = false;
    Engine->EventStatus = 2;
    Engine->SelFaction = faction;
    Engine->Report.clear();
  }

  // The last report line, without its "Line N: " head; empty when none.
  std::string LastLine() const {
    if (Engine->Report.empty()) return std::string();
    const std::string& line = Engine->Report.back();
    const size_t head = line.find(": ");
    return head == std::string::npos ? line : line.substr(head + 2);
  }
  // The report lines holding the text.
  int32_t LinesWith(const std::string& text) const {
    int32_t count = 0;
    for (const std::string& line : Engine->Report)
      if (line.find(text) != std::string::npos) ++count;
    return count;
  }
  // The values joined as a report line writes them after its head.
  static std::string Values(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& value : values) text += " " + value;
    return text;
  }

  // The first land regions of the map with neither stacks nor structures.
  std::vector<int32_t> EmptyLandRegions(size_t wanted) const {
    std::vector<int32_t> found;
    for (int32_t i = 0; i < Game.RegionCmns->Count() && found.size() < wanted; ++i) {
      const TRegionCmn* common = Game.RegionCmns->Get(i);
      if (RegionDefs->IsLandRegion(i) && common->Groups->Count() == 0 && common->Structures.Count() == 0)
        found.push_back(i);
    }
    return found;
  }

  // A new area of the program-wide table (the fixture puts the table back after the test).
  static int32_t AddArea(const std::string& name, const std::vector<int32_t>& regions) {
    auto area = std::make_unique<TArea>();
    TArea* added = area.get();
    const int32_t uid = Areas->Add(std::move(area));
    added->UID = uid;
    added->Name = name;
    added->Kind = AreaKindLand;
    for (int32_t region : regions) added->Add(region);
    return uid;
  }

  TempFolder Scratch;
  TGameSim& Game;
  bool Loaded = false;
  TScriptEngine* Engine = nullptr;
  TFaction* Ardenia = nullptr;
  TFaction* Volskia = nullptr;
  TFaction* Marisc = nullptr;
};

}  // namespace tolk::testing
