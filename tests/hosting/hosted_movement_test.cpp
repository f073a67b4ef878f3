// Tests of the stacks' movement in a whole hosted turn of the demo game: the host file and the turn files written at its end show the stacks where their orders took them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_fixture.h"
#include "hosted_demo_fixture.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosting/host.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// Regions of the demo's movement orders.
constexpr int32_t Ostrakov = 12, Montecalvo = 25, Portovessa = 31, Serenza = 32, SantaVesta = 41;

// Where a stack stands in a written game file, and whether it still moves.
struct StackPlace {
  bool found = false;
  int32_t region = -1;
  int32_t destination = -1;
  bool moving = false;
};

class HostedMovementTest : public testing::HostedDemoGameTest {
 protected:
  // Reads a written game file back and tells where the named stack of the
  // faction stands in it.
  StackPlace PlaceIn(const std::string& relative, int32_t dataType, const char* tag, const std::string& name) {
    StackPlace place;
    TextLines lines;
    EXPECT_TRUE(LoadGameFileLines(Saved(relative), lines)) << relative;
    TGameSim& sim = CreateGameSim();
    sim.DataType = dataType;
    sim.GameFile = Saved(relative);
    EXPECT_TRUE(sim.UnSerialize(lines)) << relative;
    if (TFaction* faction = sim.FindFactionByTag(tag))
      for (TGroup* group : faction->Groups())
        if (group->Name == name) {
          place.found = true;
          place.region = group->StartSubSpace;
          place.destination = group->EndSubSpace;
          place.moving = group->IsMoving();
        }
    FreeGameSim();
    return place;
  }
};

TEST_F(HostedMovementTest, AHostedTurnLeavesTheStacksWhereTheirOrdersTookThem) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  const struct {
    const char* tag;
    const char* name;
    int32_t before;    // where the game starts it
    int32_t after;     // where the turn leaves it
    bool movingAfter;  // whether its order is still under way
  } cases[] = {
      // The march to the river mouth makes its first leg, to Serenza, within
      // the turn and goes on the next.
      {"MAR", "MAR Field Army", Montecalvo, Serenza, true},
      // The garrison is carried across the strait by the home fleet.
      {"MAR", "MAR Garrison", Serenza, SantaVesta, false},
      // No land route leads to the gulf: the army stays and its order is dropped.
      {"VOL", "VOL Field Army", Ostrakov, Ostrakov, false},
  };
  for (const auto& c : cases) {
    const StackPlace start = PlaceIn("Demo\\Demo.hst", DataTypeHost, c.tag, c.name);
    ASSERT_TRUE(start.found) << c.name;
    ASSERT_EQ(start.region, c.before) << c.name;
    ASSERT_TRUE(start.moving) << c.name << " has no order in the demo game";
  }

  ResetLogger();
  ASSERT_TRUE(HostTurn("Demo\\Demo~ARD.trn"));
  EXPECT_EQ(CountLogLines("THost.MoveGroups"), 0);
  EXPECT_GT(CountLogLines("Starting MoveGroups"), 0);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The host file, and the turn file of the stack's own faction.
    const std::string turnFile = std::string("Demo\\Demo~") + c.tag + ".trn";
    for (const auto& [file, dataType] : {std::pair{std::string("Demo\\Demo.hst"), DataTypeHost},
                                         std::pair{turnFile, DataTypeTurn}}) {
      SCOPED_TRACE(file);
      const StackPlace end = PlaceIn(file, dataType, c.tag, c.name);
      ASSERT_TRUE(end.found);
      EXPECT_EQ(end.region, c.after);
      EXPECT_EQ(end.moving, c.movingAfter);
      if (c.movingAfter) {
        EXPECT_EQ(end.destination, Portovessa) << "the order stands";
      }
    }
  }
}

}  // namespace
}  // namespace tolk
