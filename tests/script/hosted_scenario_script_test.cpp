// A hosted turn of the demo game whose events script names another game file and changes a region: the turn's
// files stay in the game's own folder and carry the change.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/global_paths.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "hosting/hosted_demo_fixture.h"
#include "map/region_common.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

class HostedScenarioScriptTest : public HostedDemoGameTest {
 protected:
  HostedScenarioScriptTest() {
    // The events script and any scenario file a script could name lie in the test's folder, never the demo mod.
    EventsFolder = Temp.Root + "Events";
    ScensFolder = Temp.Root + "Scens";
    ScriptReportBase = Temp.Root + "Scripts\\ScriptReport";
    ScriptPreParseFile = Temp.Root + "Scripts\\ScriptPreParse.txt";
    ScriptPostParseFile = Temp.Root + "Scripts\\ScriptPostParse.txt";
    // The turn's logs too.
    Temp.Write("Logs/.keep", "");
    LogsFolder = Temp.Root + "Logs\\";
    AILogsFolder = LogsFolder + "AI\\";
  }
};

TEST_F(HostedScenarioScriptTest, TheTurnsFilesStayInTheGameFolderAndCarryTheEventsChanges) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  int32_t region = -1;
  int32_t turnBefore = 0;
  InspectHostFile([&](TGameSim& sim) {
    turnBefore = sim.CurrentTurn;
    region = FirstEmptyLandRegion(sim);
  });
  ASSERT_GE(region, 0);
  Temp.Write("Events/Demo.sct", "ScenName = Elsewhere\r\n"
                                "ScenName = \\Saves\\Elsewhere\r\n"
                                "StartEvent = Rename|1|0|NULL|NULL|NULL|NULL\r\n"
                                "Actions\r\n"
                                "SelectFaction = ARD\r\n"
                                "SelectRegion = " + std::to_string(region) + "\r\n"
                                "PlannedCityName = Nova Vaux\r\n"
                                "EndEvent\r\n");
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  EXPECT_EQ(turnAfter, turnBefore + 1);
  EXPECT_FALSE(platform::FolderExists(ScensFolder));
  EXPECT_FALSE(platform::FileExists(SavesFolder + "\\Elsewhere"));
  InspectHostFile([&](TGameSim& sim) {
    EXPECT_EQ(sim.CurrentTurn, turnBefore + 1);
    EXPECT_EQ(sim.RegionCmns->Get(region)->PlannedCityName, "Nova Vaux");
  });
}

}  // namespace
}  // namespace tolk::testing
