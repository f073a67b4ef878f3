// Tests of the root game object: what it makes and frees, the system UIDs of the fixed interface, the calendar, the flush and the faction UID of a file.
#include <gtest/gtest.h>

#include <numeric>

#include "core/dates.h"
#include "core/random.h"
#include "core/uids.h"
#include "definitions/ai_agents.h"
#include "definitions/ethnics.h"
#include "definitions/faction_attributes.h"
#include "definitions/faction_modifiers.h"
#include "definitions/map_hazards.h"
#include "definitions/merchandise.h"
#include "definitions/region_decisions.h"
#include "definitions/rulers.h"
#include "definitions/structures.h"
#include "factions/factions.h"
#include "forces/models.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "script/event_states.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// Adds nothing to the base fixture. Tests that need a game create it themselves, because some must
// set a global first or free the game halfway through.
class GameSimTest : public testing::DemoGameTest {};

TEST_F(GameSimTest, TheRootObjectIsCreatedAndFreedTwiceWithEverythingItOwns) {
  // The second round shows that freeing leaves nothing behind that hinders a new game, and that
  // program-wide objects are tied to the new root instead of the old one.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TGameSim& game = CreateGameSim();
    EXPECT_EQ(GameSim(), &game);
    // The per-game tables are loaded from the demo's data.
    ASSERT_NE(game.Merchandises, nullptr);
    EXPECT_GT(game.Merchandises->Count(), 0);
    EXPECT_GT(game.Ethnics->Count(), 0);
    EXPECT_GT(game.Religions->Count(), 0);
    EXPECT_GT(game.FacAttribDefs->Count(), 0);
    EXPECT_GT(game.FacAttribOverrides->Count(), 0);
    EXPECT_GT(game.FactionMods->Count(), 0);
    EXPECT_GT(game.RgnDecisionDefs->Count(), 0);
    EXPECT_GT(game.MapAleaDefs->Count(), 0);
    EXPECT_GT(game.AIAgentDefs->Count(), 0);
    ASSERT_NE(game.ScriptEngine, nullptr);
    EXPECT_EQ(game.ScriptEngine->Owner, &game);
    ASSERT_NE(Models, nullptr);
    ASSERT_NE(UnitDefs, nullptr);
    EXPECT_GT(UnitDefs->Count(), 0);
    // The game's faction list is the program-wide one, owned by the root.
    EXPECT_EQ(game.Factions, &GameFactions());
    EXPECT_EQ(game.Factions->Owner, &game);
    // Both names point to the same list, not to a copy, so a faction added through one is seen
    // through the other.
    EXPECT_EQ(game.ActiveFactions, game.Factions);
    EXPECT_EQ(game.Factions->Count(), 0);
    // One region common and one claims text per region definition.
    ASSERT_NE(game.RegionCmns, nullptr);
    EXPECT_EQ(game.RegionCmns->Count(), RegionDefs->Count());
    // The region code reaches this game's region state, not the last game's.
    EXPECT_EQ(map_links::GameRegionCommons(), game.RegionCmns.get());
    EXPECT_EQ(static_cast<int32_t>(game.RegionClaims.size()), RegionDefs->Count());
    EXPECT_NE(game.ActiveMapAleas, nullptr);
    EXPECT_NE(game.EventStates, nullptr);
    EXPECT_FALSE(game.GameLoaded);
    EXPECT_TRUE(game.GameFile.empty());
    // The bounds reach one border beyond the map: the low edge is minus the border, the high edges
    // are the map's size plus the border.
    EXPECT_EQ(game.MapBoundX1, -sysGameSimBorder);
    EXPECT_EQ(game.MapBoundX2, sysGameSimWidth + sysGameSimBorder);
    EXPECT_EQ(game.MapBoundY2, sysGameSimHeight + sysGameSimBorder);

    FreeGameSim();
    EXPECT_EQ(GameSim(), nullptr);
    EXPECT_EQ(map_links::GameRegionCommons(), nullptr);
    // The unit definitions go with the game; the models stay for the program.
    EXPECT_EQ(UnitDefs, nullptr);
    EXPECT_NE(Models, nullptr);
    // The faction list outlives the game, so its link back to the root must be cleared; otherwise
    // it would point to a freed object until the next game is made.
    EXPECT_EQ(GameFactions().Owner, nullptr);
  }
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(GameSimTest, TheRegionCodeReachesTheGamesRegionStateUnlessAStandInAnswers) {
  TGameSim& game = CreateGameSim();
  ASSERT_NE(game.RegionCmns, nullptr);
  // Stand-ins that leave the region state alone still find the game's.
  map_links::TMapLinkOverrides links;
  links.GameIsReplaying = [] { return true; };
  // The overrides are held by pointer: the changes made to links below take effect without a
  // second call. For the same reason links must stay alive until the overrides are reset.
  map_links::SetMapLinkOverrides(&links);
  EXPECT_EQ(map_links::GameRegionCommons(), game.RegionCmns.get());
  // A stand-in for it answers instead of the game.
  links.GameRegionCommons = [] { return static_cast<TRegionCmns*>(nullptr); };
  EXPECT_EQ(map_links::GameRegionCommons(), nullptr);
  links.GameRegionCommons = nullptr;
  EXPECT_EQ(map_links::GameRegionCommons(), game.RegionCmns.get());
  // Once the game is freed there is none, with or without the stand-ins.
  FreeGameSim();
  EXPECT_EQ(map_links::GameRegionCommons(), nullptr);
  map_links::SetMapLinkOverrides(nullptr);
  EXPECT_EQ(map_links::GameRegionCommons(), nullptr);
}

TEST_F(GameSimTest, TheAreasAreCheckedAndTheTheatersKnowTheirNeighbours) {
  CreateGameSim();
  EXPECT_EQ(CountLogLines("reference an unknown region:"), 0);
  int32_t theaters = 0;
  for (const auto& area : *Areas) {
    // Only areas with Hierarchy 1 have neighbours; on the other levels the list must be empty.
    if (area->Hierarchy != 1) {
      EXPECT_TRUE(area->NeighbourAreas.empty()) << area->Name;
      continue;
    }
    ++theaters;
    for (const TArea* other : area->NeighbourAreas) {
      EXPECT_NE(other, area.get());
      EXPECT_EQ(other->Hierarchy, 1);
    }
  }
  // With one theater or none the loops above could pass without having compared a single
  // neighbour.
  ASSERT_GT(theaters, 1);
}

TEST_F(GameSimTest, TheFixedInterfaceTakesItsSystemUIDsOnceInOneRun) {
  const int32_t before = SystemUIDCounter;
  TGameSim& game = CreateGameSim();
  ASSERT_TRUE(game.SysObjectsBound);
  int32_t total = 0;
  for (const auto& table : game.SysObjectUIDs) total += static_cast<int32_t>(table.size());
  // The 46 tables of the binding order and one sample structure per definition.
  EXPECT_EQ(game.SysObjectUIDs.size(), 46u);
  EXPECT_EQ(static_cast<int32_t>(game.SampleStructures.size()), StrucDefs->Count());
  // One term or product for each group of bound tables, some of them taken from settings such as
  // ledBookmarkNb. A change to the size of a bound table needs the same change here. The
  // structures are added separately because their number comes from the loaded definitions.
  const int32_t fixed = 29 + 8 + 11 + inoMaxSubFactionFilterNumber + 128 + 4 * 128 + 2 * 4 + 256 + 12 + 48 + 15 +
                        cbtReportModelsNb * 8 + 105 + 12 + 32 + (14 + 24 + 9 + 11 + 2) +
                        (12 + 255 + 100 + 50 + 50 + 4 + 6) + ledBookmarkNb + 6 + 5 + 7 + 10 + 5 + 24 + 64 + 3 +
                        1 + 33 + 24 + 32;
  EXPECT_EQ(total, fixed + StrucDefs->Count());
  // Consecutive from the first one, in binding order.
  int32_t expected = game.SysObjectUIDs.front().front();
  for (const auto& table : game.SysObjectUIDs)
    for (const int32_t uid : table) EXPECT_EQ(uid, expected++);
  EXPECT_EQ(game.SampleStructures.front()->DefUID, 0);
  EXPECT_EQ(game.SampleStructures.front()->Level, 1);
  // Binding again takes nothing more.
  const int32_t counter = SystemUIDCounter;
  game.BindSysObjects();
  EXPECT_EQ(SystemUIDCounter, counter);
  // More UIDs were taken than the tables hold, since some, like the hint box's, are drawn outside
  // the binding.
  EXPECT_GT(counter - before, total);
}

TEST_F(GameSimTest, TheWindowLessHostBindsNoInterfaceButStillNumbersTheHintBox) {
  // This must be set before the game is created, because the interface is bound during creation.
  BackgroundHosting = true;
  TGameSim& game = CreateGameSim();
  EXPECT_FALSE(game.SysObjectsBound);
  EXPECT_TRUE(game.SysObjectUIDs.empty());
  EXPECT_GE(game.HintBoxUID, FirstSystemUID);
  const int32_t hint = game.HintBoxUID;
  game.ResetVariables();
  // A reset draws a fresh UID for the hint box. Exactly one more is expected, so the reset may
  // take no other system UID in this mode.
  EXPECT_EQ(game.HintBoxUID, hint + 1);
}

TEST_F(GameSimTest, TurnsPerYearSetTheDaysPerTurn) {
  TGameSim& game = CreateGameSim();
  // The days fit a year of 360, rounded down: 360 / 24 is 15 and 360 / 48 is 7.5, giving 7. Two
  // turns would come to 180 days but are held at 90, and 0 turns is taken as 12.
  const struct {
    int32_t given, turnsPerYear, days;
  } cases[] = {{0, 12, 30}, {12, 12, 30}, {4, 4, 90}, {2, 2, 90}, {24, 24, 15}, {48, 48, 7}};
  for (const auto& c : cases) {
    game.SetTurnsPerYear(c.given);
    EXPECT_EQ(game.TurnsPerYear, c.turnsPerYear) << c.given;
    EXPECT_EQ(DaysPerTurn, c.days) << c.given;
  }
}

TEST_F(GameSimTest, FlushDropsTheFactionsAndStartsTheGameUIDsAgain) {
  TGameSim& game = CreateGameSim();
  ASSERT_TRUE(AddFactionByTag("ARD"));
  ASSERT_TRUE(AddFactionByTag("vol"));
  // The player faction points into the faction list, so the flush has to clear it together with
  // the list or it would point to a freed faction.
  game.PlayerFaction = game.Factions->GetFaction(0);
  game.SelGroupUID = 1001234;
  // Shows that the two factions really took game UIDs; otherwise the restart checked at the end
  // would prove nothing.
  EXPECT_GT(GameUIDCounter, FirstGameUID);
  game.Flush();
  EXPECT_EQ(game.Factions->Count(), 0);
  EXPECT_EQ(game.PlayerFaction, nullptr);
  EXPECT_FALSE(game.GameLoaded);
  EXPECT_EQ(game.SelGroupUID, -1);
  EXPECT_EQ(MakeGameUID(-2), FirstGameUID);
}

TEST_F(GameSimTest, FinalizingALoadSeedsTheDiceFromTheSeedOrTheTurn) {
  TGameSim& game = CreateGameSim();
  game.CurrentTurn = 7;
  // Neither 0 nor a negative number counts as a seed, so the dice are seeded with the current
  // turn, 7.
  for (const int32_t seed : {0, -5}) {
    game.RandomSeed = seed;
    game.FinalizeLoading();
    EXPECT_EQ(GetRandSeed(), 7u) << seed;
  }
  game.RandomSeed = 4242;
  game.FinalizeLoading();
  EXPECT_EQ(GetRandSeed(), 4242u);
  EXPECT_TRUE(game.GameLoaded);
}

// Needs no game, since the function works from the lines alone. INT32_MIN stands for "no faction"
// because -1 is itself a value the file may hold.
TEST(GameFileFactionUIDTest, TheSecondLineIsTheFactionOrNothing) {
  const struct {
    TextLines lines;
    // Blanks around the number are ignored, but "12a" is refused as a whole instead of being read
    // as 12. A missing second line gives the same answer as an unreadable one.
    int32_t uid;
  } cases[] = {{{"{Gamesim}", "1000002"}, 1000002},
               {{"{Gamesim}", " -1 "}, -1},
               {{"{Gamesim}", "12a"}, INT32_MIN},
               {{"{Gamesim}", ""}, INT32_MIN},
               {{"{Gamesim}"}, INT32_MIN},
               {{}, INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(GetFileFactionUID(c.lines), c.uid);
}

}  // namespace
}  // namespace tolk
