// Tests of the root object's look-ups and small services: region claims, the map text font, adding a faction by tag, the end of the game, production turns, hosting hints, the cursor stack and scenario building.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/random.h"
#include "core/view_state.h"
#include "core/sym_matrix.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {
namespace {

// Adds nothing to the base fixture. Each test makes its own root object with CreateGameSim and
// sets the few fields it needs by hand, so no test builds on the state another one left.
class GameServicesTest : public testing::DemoGameTest {};

TEST_F(GameServicesTest, RegionClaimsListEveryQueuedDecisionByFactionPosition) {
  TGameSim& game = CreateGameSim();
  ASSERT_TRUE(AddFactionByTag("ARD"));
  ASSERT_TRUE(AddFactionByTag("VOL"));
  TFaction& ard = *game.Factions->GetFaction(0);
  TFaction& vol = *game.Factions->GetFaction(1);
  // The key is the region and the number before the ampersand is the decision: region 3 with "2&5"
  // is later read back as decision 2.
  ard.DecisionQueue.Add(3, "2&5");
  ard.DecisionQueue.Add(4, "7&5");
  vol.DecisionQueue.Add(3, "1&6");
  vol.DecisionQueue.Add(5, "x&6");
  game.CalcRegionClaims();
  // Each claim is a pair, faction position and then decision, with a bar after each number. ARD at
  // position 0 with decision 2 and VOL at position 1 with decision 1 give "0|2|1|1|", so the count
  // is pairs, not numbers.
  EXPECT_EQ(game.RegionClaims[3], "0|2|1|1|");
  EXPECT_EQ(game.GetRegionClaimCount(3), 2);
  EXPECT_EQ(game.GetRegionClaimCount(5), 1);
  EXPECT_EQ(game.GetRegionClaimCount(6), 0);
  EXPECT_TRUE(game.RegionClaims[6].empty());
  int32_t decision = 0;
  // The second argument is the position among the region's claims, not a faction position. Claim 1
  // of region 3 is the pair "1|1|", hence VOL with decision 1.
  EXPECT_EQ(game.GetRegionClaim(3, 1, decision), &vol);
  EXPECT_EQ(decision, 1);
  EXPECT_EQ(game.GetRegionClaim(4, 0, decision), &ard);
  EXPECT_EQ(decision, 7);
  // A decision that cannot be read still counts as a claim and still names its faction; only the
  // number falls back to 0.
  EXPECT_EQ(game.GetRegionClaim(5, 0, decision), &vol);
  EXPECT_EQ(decision, 0);  // not a number
  // Past the last claim the decision is overwritten with -1, so a caller does not go on with the 0
  // left by the call before.
  EXPECT_EQ(game.GetRegionClaim(3, 2, decision), nullptr);
  EXPECT_EQ(decision, -1);
  // A second pass starts from empty texts.
  ard.DecisionQueue.Clear();
  game.CalcRegionClaims();
  // VOL keeps its position 1 although it is now the only claimant, because the first number is its
  // place in the faction list.
  EXPECT_EQ(game.RegionClaims[3], "1|1|");
}

TEST_F(GameServicesTest, TradeBoxRegionsAreGatheredOverEveryFactionWithRepeats) {
  TGameSim& game = CreateGameSim();
  ASSERT_TRUE(AddFactionByTag("ARD"));
  ASSERT_TRUE(AddFactionByTag("VOL"));
  game.Factions->GetFaction(0)->ConvoyBoxes.Add(7, 1);
  game.Factions->GetFaction(0)->BlockadeZones.Add(9, 1);
  game.Factions->GetFaction(1)->ConvoyBoxes.Add(3, 1);
  game.Factions->GetFaction(1)->ConvoyBoxes.Add(7, 1);
  game.TradeBoxRegions2.Add(99);  // left from an earlier pass
  game.CalcUserInterfaceLookups();
  // Convoy boxes go to the first list and blockade zones to the second, in faction order: 7 from
  // the first faction, then 3 and 7 from the second. The repeated 7 stays, and the old 99 is gone
  // because the lists are rebuilt.
  EXPECT_EQ(game.TradeBoxRegions1.WriteToStr(), "7|3|7|");
  EXPECT_EQ(game.TradeBoxRegions2.WriteToStr(), "9|");
  // Without a player faction no region is marked for airbases.
  for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) EXPECT_EQ(RegionDefs->Get(uid)->UILookup, -1);
}

TEST_F(GameServicesTest, TheMapTextFontFollowsTheZoom) {
  TGameSim& game = CreateGameSim();
  TRenderInfos view;
  game.RenderInfos = &view;
  // The cases sit on both sides of each font change: 79 gives "6" and 80 gives "0", 120 still
  // gives "0" and 121 gives "1". The offset also moves within one font, from -7 at zoom 30 to -4
  // at 60.
  const struct {
    int32_t zoom;
    const char* font;
    int32_t offset;
  } cases[] = {{60, "6", -4}, {100, "0", 0}, {130, "1", 1}, {30, "6", -7}, {79, "6", -1}, {80, "0", -1},
               {120, "0", 1}, {121, "1", 1}, {200, "1", 5}};
  for (const auto& c : cases) {
    view.Zoom = c.zoom;
    std::string font;
    // No case expects 99, so an offset that is never written fails the comparison.
    int32_t offset = 99;
    game.GetMapTextFont(font, offset);
    EXPECT_EQ(font, c.font) << c.zoom;
    EXPECT_EQ(offset, c.offset) << c.zoom;
  }
}

TEST_F(GameServicesTest, AFactionIsAddedByItsTagOnce) {
  TGameSim& game = CreateGameSim();
  // The tag is given in lower case and stored in capitals, which is why "MAR" is refused further
  // down as already present.
  EXPECT_TRUE(AddFactionByTag("mar"));
  ASSERT_EQ(game.Factions->Count(), 1);
  const TFaction* mar = game.Factions->GetFaction(0);
  EXPECT_EQ(mar->GetFactionTag(), "MAR");
  EXPECT_EQ(mar->AILevel, 0);  // a scenario being built keeps the definition's player
  EXPECT_EQ(GameRelations().GetValueByUID(mar->UID, mar->UID, 0), -999);
  EXPECT_FALSE(AddFactionByTag("MAR"));
  EXPECT_FALSE(AddFactionByTag("XYZ"));
  EXPECT_EQ(game.Factions->Count(), 1);
  // Outside a scenario the new faction is played by the computer.
  game.DataType = DataTypeHost;
  ASSERT_TRUE(AddFactionByTag("VOL"));
  EXPECT_EQ(game.Factions->GetFaction(1)->AILevel, 3);
  // The pair of a new faction and an older one starts at -999, just like a faction's relation to
  // itself.
  EXPECT_EQ(GameRelations().GetValueByUID(mar->UID, game.Factions->GetFaction(1)->UID, 0), -999);
}

TEST_F(GameServicesTest, TheGameEndsPastItsLastTurnOrOnAVictory) {
  TGameSim& game = CreateGameSim();
  ASSERT_TRUE(AddFactionByTag("ARD"));
  game.LastTurn = 20;
  game.CurrentTurn = 21;
  // One turn past the last is still open: with LastTurn 20 the game goes on at 21 and ends at 22.
  EXPECT_EQ(GetGameEndState(), 0);
  game.CurrentTurn = 22;
  EXPECT_EQ(GetGameEndState(), 4);
  game.CurrentTurn = 10;
  // Turn 10 is well within the limit, so the 4 can only come from the faction's own end state.
  game.Factions->GetFaction(0)->GameEndState = 1;
  EXPECT_EQ(GetGameEndState(), 4);
}

TEST_F(GameServicesTest, ProductionTurnsFollowTheIndexesOfTheYear) {
  TGameSim& game = CreateGameSim();
  game.SetTurnsPerYear(12);
  // The indexes count from 0 within the year. Turn 2 has index 1 and turn 11 has index 10; turn 14
  // is index 1 again, since 13 modulo 12 is 1.
  rulProductionIndexes = "1 4 7 10";
  std::set<int32_t> production;
  for (int32_t turn = 1; turn <= 24; ++turn) {
    game.CurrentTurn = turn;
    if (IsProductionTurn()) production.insert(turn);
  }
  EXPECT_EQ(production, (std::set<int32_t>{2, 5, 8, 11, 14, 17, 20, 23}));
  for (const char* every : {"", "A"}) {
    rulProductionIndexes = every;
    // Turn 3 has index 2, which the list above leaves out, so it is a production turn here only
    // because of the new text.
    game.CurrentTurn = 3;
    EXPECT_TRUE(IsProductionTurn()) << every;
  }
}

TEST_F(GameServicesTest, HintsAreDrawnWithoutRepeatUntilAllWereShown) {
  TGameSim& game = CreateGameSim();
  // The hints are program-wide, so they are kept here and put back at the end for the tests that
  // follow.
  const std::vector<std::string> saved = Tips;
  Tips.assign(31, std::string());
  for (int i = 0; i < 5; ++i) Tips[static_cast<size_t>(i)] = "Hint " + std::to_string(i);
  SetRandSeed(99);
  std::set<std::string> shown;
  for (int i = 0; i < 5; ++i) {
    PickRandomName("<", ">", true);
    shown.insert(game.CurrentHint);
    EXPECT_EQ(game.HostingTip, "<" + game.CurrentHint + ">");
  }
  EXPECT_EQ(shown.size(), 5u);
  EXPECT_EQ(game.UsedHints.Count(), 5);
  PickRandomName("", "", true);
  // The sixth draw finds the five hints used up, so the record is emptied and starts again with
  // this one. If the 26 entries without text counted as hints, it would hold 6.
  EXPECT_EQ(game.UsedHints.Count(), 1);
  // Without a draw the same hint shows with the new frame.
  const std::string hint = game.CurrentHint;
  PickRandomName("[", "]", false);
  EXPECT_EQ(game.HostingTip, "[" + hint + "]");
  Tips = saved;
}

TEST_F(GameServicesTest, TheCursorStackGivesBackTheNewestOrTheOldest) {
  TGameSim& game = CreateGameSim();
  game.ScreenCursor = 0;
  game.PopCursor(false);  // harmless when empty
  EXPECT_EQ(game.ScreenCursor, 0);
  game.PushCursor(CursorHourglass);
  game.PushCursor(5);
  game.PushCursor(6);
  EXPECT_EQ(game.ScreenCursor, 6);
  game.PopCursor(false);
  EXPECT_EQ(game.ScreenCursor, 5);
  // With true the pop goes back to the cursor from before the first push. The hourglass, which one
  // more plain pop would have shown, is skipped and the stack is left empty.
  game.PopCursor(true);
  EXPECT_EQ(game.ScreenCursor, 0);
  EXPECT_EQ(game.CursorStack.Count(), 0);
}

TEST_F(GameServicesTest, ScenarioBuildingWaitsForTheEditorAndAScript) {
  testing::TempFolder folder;
  TGameSim& game = CreateGameSim();
  // The script paths are globals. They point into the temporary folder so that CheckScript meets
  // the files written below.
  ScriptsFolder = folder.Root + "Scripts";
  ScriptIniFile = ScriptsFolder + "\\Script.ini";
  ScriptBatchFile = ScriptsFolder + "\\scriptbatch.ini";
  EditorMode = false;
  folder.Write("Scripts/Script.ini", "ScenName = Demo\r\n");
  EXPECT_FALSE(game.CheckScript());
  EXPECT_FALSE(game.ScenarioBuilt);
  EditorMode = true;
  // A batch naming a missing file and one whose extension is in capitals
  // runs nothing; the script engine is asked for no file.
  folder.Write("Scripts/scriptbatch.ini", "Missing.ini\r\nOTHER.INI\r\n..\\Script.ini\r\n");
  folder.Write("Scripts/OTHER.INI", "ScenName = Other\r\n");
  // Script.ini from the first part is still in the folder, and the test expects that it is not
  // built in place of the batch either.
  EXPECT_FALSE(game.CheckScript());
  EXPECT_FALSE(game.ScenarioBuilt);
  EXPECT_TRUE(game.LoyaltyRule);
}

}  // namespace
}  // namespace tolk
