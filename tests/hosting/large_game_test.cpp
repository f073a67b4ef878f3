// Tests of the generated large game of the benchmarks, at a tiny size on the demo map: it loads, the seed decides its bytes, and its new game hosts a turn.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/global_paths.h"
#include "core/log.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "large_game/large_game.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using large_game::MakeLargeScenario;
using large_game::TLargeGameOptions;
using testing::CountLogLines;
using testing::TempFolder;

// Each test starts from the small options set in the constructor and changes only what it checks.
// MakeLargeScenario turns them into scenario lines in memory, which are compared or parsed
// straight into a game. WriteLargeGame instead puts files on disk, so the last test first points
// the global folders and extensions at a temporary root, then loads a player's turn file and steps
// the host until it stops processing.
class LargeGameTest : public testing::DemoGameTest {
 protected:
  LargeGameTest() {
    options.Seed = 11;
    options.Factions = 3;
    options.Stacks = 12;
    options.MovingPercent = 50;
    options.TemplateFolder = Mod + "Scens\\Demo";
  }

  TLargeGameOptions options;
};

TEST_F(LargeGameTest, TheSeedDecidesTheScenarioBytes) {
  TextLines first, again, reseeded;
  std::string error;
  ASSERT_TRUE(MakeLargeScenario(options, first, error)) << error;
  ASSERT_TRUE(MakeLargeScenario(options, again, error)) << error;
  EXPECT_EQ(first, again);
  options.Seed = 12;
  ASSERT_TRUE(MakeLargeScenario(options, reseeded, error)) << error;
  // Only the seed differs between the two calls, so any difference in the lines comes from it.
  EXPECT_NE(first, reseeded);
}

TEST_F(LargeGameTest, TheScenarioLoadsWithItsFactionsAndStacksOnTheirOwnLand) {
  TextLines scenario;
  std::string error;
  ASSERT_TRUE(MakeLargeScenario(options, scenario, error)) << error;
  TGameSim& game = CreateGameSim();
  // The lines are parsed from memory, so the data type and file name are set by hand before
  // UnSerialize.
  game.DataType = DataTypeScenario;
  game.GameFile = Mod + "Scens\\Large.scn";
  ASSERT_TRUE(game.UnSerialize(scenario));

  // The three playable factions and the unaligned one; every stack kept
  // (a UID given twice would have been refused), on land, some of them walking.
  ASSERT_EQ(game.Factions->Count(), 4);
  EXPECT_EQ(game.PlayerFaction, game.Factions->GetFaction(0));
  int32_t stacks = 0, walking = 0;
  std::set<int32_t> uids;
  for (int32_t f = 0; f < game.Factions->Count(); ++f) {
    TFaction* faction = game.Factions->GetFaction(f);
    for (int32_t g = 0; g < faction->GroupCount(); ++g) {
      const TGroup* group = faction->GetGroup(g);
      ++stacks;
      uids.insert(group->UID);
      EXPECT_TRUE(RegionDefs->IsLandRegion(group->StartSubSpace)) << group->UID;
      EXPECT_EQ(group->FactionUID, faction->UID);
      // The comparison adds 1 for a stack whose end region differs from its start, otherwise 0.
      walking += group->EndSubSpace != group->StartSubSpace;
    }
  }
  EXPECT_EQ(stacks, options.Stacks);
  // The set drops duplicates across all factions, so 12 stacks must leave 12 UIDs.
  EXPECT_EQ(static_cast<int32_t>(uids.size()), options.Stacks);
  EXPECT_GT(walking, 0);
  // At 50 percent moving, the 12 stacks must include both walking and standing ones.
  EXPECT_LT(walking, stacks);
  // Indexes 0 to 2 are the playable factions; the unaligned one comes last and gets none of the 12
  // stacks.
  EXPECT_EQ(game.Factions->GetFaction(3)->GroupCount(), 0);
  EXPECT_EQ(CountLogLines("refused"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(LargeGameTest, AskingForMoreFactionsThanTheModDefinesFails) {
  options.Factions = 4;  // the demo mod defines three playable factions
  TextLines scenario;
  std::string error;
  EXPECT_FALSE(MakeLargeScenario(options, scenario, error));
  EXPECT_TRUE(scenario.empty());
  EXPECT_NE(error.find("3 playable factions"), std::string::npos) << error;
}

TEST_F(LargeGameTest, TheNewGameIsWrittenAndHostsATurn) {
  TempFolder temp;
  // These globals must be set before WriteLargeGame, as the paths checked below are built from
  // them.
  ScensFolder = temp.Root + "Scens";
  SavesFolder = temp.Root + "Saves";
  MPSavesFolder = temp.Root + "MPSaves";
  ExtHost = "hst";
  ExtTurn = "trn";
  ExtOrders = "ord";
  ExtScenario = "scn";
  BackupName = "\\Backup";
  ASSERT_TRUE(platform::ForceFolders(ScensFolder));
  std::string error;
  ASSERT_TRUE(large_game::WriteLargeGame(options, error)) << error;
  FreeGameSim();
  EXPECT_TRUE(platform::FileExists(ScensFolder + "\\Large.scn"));
  EXPECT_TRUE(platform::FileExists(SavesFolder + "\\Large\\Large.hst"));
  ASSERT_TRUE(platform::FileExists(SavesFolder + "\\Large\\Large~ARD.trn"));

  // With this set, OnEndTurn returns while the host is still processing, and the loop below drives
  // it step by step.
  BackgroundHosting = true;
  TGameSim& sim = CreateGameSim();
  ASSERT_TRUE(sim.OnLoadGame_FilePicked(SavesFolder + "\\Large\\Large~ARD.trn"));
  const int32_t turn = sim.CurrentTurn;
  sim.OnEndTurn();
  ASSERT_TRUE(sim.Host->Processing);
  do {
    sim.Host->MakeStep();
  } while (sim.Host->Processing);
  // The loop ends whenever processing stops, so an aborted turn has to be ruled out separately.
  EXPECT_FALSE(sim.Host->Aborted);
  EXPECT_EQ(sim.CurrentTurn, turn + 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

}  // namespace
}  // namespace tolk
