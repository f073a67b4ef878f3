// Tests of the demo's reserve muster in a hosted turn: its lines report no error, and Ardenia's automatic raising
// table, force pool and the pioneers' supply column in a stack of its own are in the host file and in Ardenia's
// turn file.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosted_script_fixture.h"
#include "platform/files.h"

namespace tolk {
namespace {

using testing::DemoTurnFile;

constexpr int32_t MusterBattalionDef = 5;
// MusterPioneers is compared with stack UIDs, while the other two are unit UIDs looked up through
// GetUnitByUID.
constexpr int32_t MusterPioneers = 1001135, MusterSupplyColumn = 1001139, MusterPioneerBattalion = 1001136;
constexpr int32_t MusterHautrive = 2;

class HostedFactionForcesTest : public testing::HostedScriptTest {
 protected:
  // What the muster changes, as a game file holds it.
  struct TMuster {
    // A field stays at -1 when the faction, the unit or its parent stack is not found, so a failed
    // lookup shows up as a wrong value in the comparisons.
    int32_t AutoRaiseMax = -1, AutoRaiseDismiss = -1, Pool = -1;
    int32_t MovedRegion = -1, MovedStack = -1, StayingStack = -1;
  };
  // Copies plain numbers out of the game, because the game root and its objects are freed once the
  // caller has finished with the file.
  static TMuster Read(TGameSim& sim) {
    TMuster muster;
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    if (!ardenia) return muster;
    muster.AutoRaiseMax = ardenia->GetAutoRaiseMax(MusterBattalionDef);
    muster.AutoRaiseDismiss = ardenia->GetAutoRaiseDismissPerc(MusterBattalionDef);
    muster.Pool = ardenia->ForcePools.GetValue(MusterBattalionDef);
    // Region and stack are set together from the parent group, so either both are known or both
    // stay -1.
    if (const TUnit* moved = ardenia->GetUnitByUID(MusterSupplyColumn, true); moved && moved->GetParentGroup()) {
      muster.MovedRegion = moved->GetParentGroup()->StartSubSpace;
      muster.MovedStack = moved->GetParentGroup()->UID;
    }
    if (const TUnit* staying = ardenia->GetUnitByUID(MusterPioneerBattalion, true); staying && staying->GetParentGroup())
      muster.StayingStack = staying->GetParentGroup()->UID;
    return muster;
  }
};

TEST_F(HostedFactionForcesTest, TheMusterChangesArdeniasTablesAndMovesTheSupplyColumn) {
  CopyDemoGame();
  TMuster before;
  InspectHostFile([&before](TGameSim& sim) { before = Read(sim); });
  // These two must hold first: if the column already stood apart or in region 2, the checks after
  // the turn would prove no move.
  ASSERT_EQ(before.MovedStack, MusterPioneers);
  ASSERT_NE(before.MovedRegion, MusterHautrive);
  EXPECT_EQ(before.AutoRaiseMax, 0);

  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  const std::string report = Report(turnAfter);
  ASSERT_FALSE(report.empty()) << "no script report for turn " << turnAfter;
  // Searching backwards from position 0 can match only at the start, so the result 0 means the
  // report opens with this text.
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
  for (const char* line : {"SetAutoRaise", "ChangeUnitPool", "MoveUnit:"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;

  auto expectMuster = [&before](const TMuster& after, const char* file) {
    EXPECT_EQ(after.AutoRaiseMax, 2) << file;
    EXPECT_EQ(after.AutoRaiseDismiss, 10) << file;
    // The pool is measured against the starting game: a pool of 3 before the turn must read 5
    // after it.
    EXPECT_EQ(after.Pool, before.Pool + 2) << file;
    EXPECT_EQ(after.MovedRegion, MusterHautrive) << file;
    // A missing column would pass this line with -1, but the region check above fails in that
    // case.
    EXPECT_NE(after.MovedStack, MusterPioneers) << file;
    EXPECT_EQ(after.StayingStack, MusterPioneers) << file;
  };
  // The same expectations run on the host file and then on Ardenia's turn file, so a value written
  // to only one of them is caught.
  InspectHostFile([&](TGameSim& sim) { expectMuster(Read(sim), "host file"); });
  TGameSim& sim = CreateGameSim();
  ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(DemoTurnFile)));
  expectMuster(Read(sim), "Ardenia's turn file");
  FreeGameSim();
}

}  // namespace
}  // namespace tolk
