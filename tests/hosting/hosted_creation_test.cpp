// Tests of creation blocks in a hosted turn of the demo game: the Royal Volunteers' event builds a stack, its
// brigade with two extra companies and a depot without an error, and they are in the host file and in Ardenia's
// turn file.
#include <gtest/gtest.h>

#include <string>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosted_script_fixture.h"
#include "map/region.h"
#include "map/structure.h"
#include "platform/files.h"

namespace tolk {
namespace {

using testing::DemoTurnFile;

constexpr int32_t Hautrive = 2;
constexpr int32_t DepotDefUID = 2;

class HostedCreationTest : public testing::HostedScriptTest {
 protected:
  // The volunteers' stack, brigade and depot as the game holds them.
  static void ExpectVolunteers(TGameSim& sim) {
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    ASSERT_NE(ardenia, nullptr);
    // A stack of one unit goes by its unit's name: the brigade is found by its name.
    TGroup* volunteers = nullptr;
    for (TGroup* group : ardenia->Groups())
      if (group->Count() > 0 && group->GetUnit(0)->Name == "Royal Volunteer Brigade") volunteers = group;
    ASSERT_NE(volunteers, nullptr) << "the stack is not in the file";
    EXPECT_EQ(volunteers->StartSubSpace, Hautrive);
    ASSERT_EQ(volunteers->Count(), 1);
    const TUnit* brigade = volunteers->GetUnit(0);
    // The brigade's four elements and the two chasseur companies of the sub-unit block.
    ASSERT_EQ(brigade->Count(), 6);
    EXPECT_EQ(brigade->GetSubUnit(0)->Name, "Hautrive Grenadiers");
    EXPECT_EQ(brigade->GetSubUnit(1)->Name, "Vessa Fusiliers");
    const TRegion* record = ardenia->Regions->Fetch(Hautrive, false);
    ASSERT_NE(record, nullptr);
    const TStructure* depot = record->Structures.GetStrucByDef(DepotDefUID);
    ASSERT_NE(depot, nullptr) << "the depot is not in the file";
    EXPECT_EQ(depot->Name, "Hautrive Magazine");
    EXPECT_EQ(depot->FactionUID, ardenia->UID);
  }
};

TEST_F(HostedCreationTest, TheVolunteersAreBuiltAndWrittenToTheTurnFiles) {
  CopyDemoGame();
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  const std::string report = Report(turnAfter);
  ASSERT_FALSE(report.empty()) << "no script report for turn " << turnAfter;
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
  for (const char* line : {"Royal Volunteers created in region Hautrive", "SubUnit(s) created in unit",
                           "Hautrive Magazine created in region Hautrive"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  InspectHostFile([](TGameSim& sim) { ExpectVolunteers(sim); });
  TGameSim& sim = CreateGameSim();
  ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(DemoTurnFile)));
  ExpectVolunteers(sim);
  FreeGameSim();
}

}  // namespace
}  // namespace tolk::testing
