// The demo scenario with its main script engine, for tests of the script actions on a region's people: Ardenia
// selected, a region picked as the current one, and the report read back line by line.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/random.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk::testing {

// Demo regions: Ardenia's Valmeuse, Hautrive, Montbrume, Ardenbourg and Port-Aldric, Volskaya's Kamenskoy, and
// the sea of the Gulf of Vaux.
constexpr int32_t PopValmeuse = 1, PopHautrive = 2, PopMontbrume = 3, PopArdenbourg = 8, PopPortAldric = 15;
constexpr int32_t PopKamenskoy = 4, PopGulfOfVaux = 0;
// Demo areas: the Royal Demesne (Valmeuse, Hautrive, Ardenbourg) and the Gulf of Vaux (four seas).
constexpr int32_t PopRoyalDemesne = 0, PopGulfArea = 8;

class PopulationScriptTest : public DemoGameTest {
 protected:
  PopulationScriptTest() : Game(CreateGameSim()) {
    EXPECT_TRUE(LoadDemoScenario(Game, Mod));
    Ardenia = Game.FindFactionByTag("ARD");
    Volskaya = Game.FindFactionByTag("VOL");
    Engine = Game.ScriptEngine.get();
    // A report with an error line is saved at once: never into the demo mod.
    Scratch.Write("Scripts/.keep", "");
    ScriptReportBase = Scratch.Root + "Scripts\\ScriptReport";
    ClearPreRolledDice();
  }

  void SetUp() override {
    ASSERT_NE(Ardenia, nullptr);
    ASSERT_NE(Volskaya, nullptr);
    ASSERT_NE(Engine, nullptr);
    Engine->SelFaction = Ardenia;
  }

  TRegionCmn& Common(int32_t uid) const { return *Game.RegionCmns->Get(uid); }
  // The selected faction's record of the region becomes the current region.
  void Select(int32_t uid) { Engine->SetCurrentRegion(Engine->SelFaction->Regions->Fetch(uid, true)); }
  std::string Name(int32_t uid) const { return Common(uid).Name; }
  // A report line as a handler run directly (line 0) writes it.
  static std::string Line(const std::vector<std::string>& values) {
    std::string text = "Line 0: ";
    for (const std::string& value : values) text += " " + value;
    return text;
  }
  // The report since the last call.
  std::vector<std::string> TakeReport() {
    std::vector<std::string> lines = Engine->Report;
    Engine->Report.clear();
    return lines;
  }
  // The generator seeded so that the next hundred-sided rolls are these.
  static void SeedRolls(const std::vector<int32_t>& rolls) {
    std::vector<DiceDraw> draws;
    for (int32_t roll : rolls) draws.emplace_back(100, roll);
    const uint32_t seed = SeedForDraws(draws);
    ASSERT_NE(seed, 0u);
    SetRandSeed(seed);
  }

  TempFolder Scratch;
  TGameSim& Game;
  TFaction* Ardenia = nullptr;
  TFaction* Volskaya = nullptr;
  TScriptEngine* Engine = nullptr;
};

}  // namespace tolk::testing
