// Tests of the script action that brings a faction of the definitions into the running game.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "script/script_engine.h"
#include "event_script_fixture.h"

namespace tolk::testing {
namespace {

// A game of Ardenia and Volskia: the Marisc League is defined but not yet in it.
class FactionCreationTest : public EventScriptTest {
 protected:
  // The third check is what the tests rest on: with MAR already in the game, a later lookup of
  // that tag would prove nothing. Volonia is selected so that a command which wrongly changed the
  // selection would be seen.
  void SetUp() override {
    ASSERT_NE(Ardenia, nullptr);
    ASSERT_NE(Volonia, nullptr);
    ASSERT_EQ(Game.FindFactionByTag("MAR"), nullptr);
    Engine->SelFaction = Volonia;
    ScriptReportBase = Scratch.Root + "Scripts\\ScriptReport";
    ScriptPreParseFile = Scratch.Root + "Scripts\\ScriptPreParse.txt";
    ScriptPostParseFile = Scratch.Root + "Scripts\\ScriptPostParse.txt";
  }
  int32_t FactionCount() const { return Game.Factions->Count(); }
};

TEST_F(FactionCreationTest, ATagInAnyCaseCreatesTheDefinedFactionAtTheEndOfTheList) {
  Game.DataType = DataTypeHost;
  // The list is counted from 0, so the count taken before the command is also the index the new
  // faction must get when it is added at the end.
  const int32_t before = FactionCount();
  EXPECT_EQ(Engine->CreateFaction({"mar"}), 0);
  ASSERT_EQ(FactionCount(), before + 1);
  TFaction* league = Game.FindFactionByTag("MAR");
  ASSERT_NE(league, nullptr);
  EXPECT_EQ(Game.Factions->GetFaction(before), league);
  EXPECT_EQ(league->AILevel, 3) << "a faction joining a running game is played by the computer";
  EXPECT_EQ(Engine->SelFaction, Volonia) << "the new faction is not selected";
  EXPECT_EQ(Engine->Report, (std::vector<std::string>{"Line 0:  Faction mar created."}));
}

TEST_F(FactionCreationTest, AFactionAlreadyThereIsAWarningOrARefusalByTheCaseOfItsTag) {
  const int32_t before = FactionCount();
  // The exact tag of a faction in the game is only a warning with 0 errors. Another case or a
  // leading blank is refused, and the blank shows in the text as a second space.
  const struct {
    TScriptParams pieces;
    int32_t errors;
    std::string line;
  } cases[] = {
      {{"ARD"}, 0, "[WARNING] CreateFaction command, this faction already exists, exiting silently ARD"},
      {{"ard"}, 1,
       "=> CreateFaction command, parameter ard is not a known Faction Tag or the Faction tag was already existing."},
      {{" ARD"}, 1,
       "=> CreateFaction command, parameter  ARD is not a known Faction Tag or the Faction tag was already existing."},
      {{"XYZ"}, 1,
       "=> CreateFaction command, parameter XYZ is not a known Faction Tag or the Faction tag was already existing."},
      {{"MAR", "VOL"}, 1, "=> CreateFaction command, erroneous number of params 2"},
      {{}, 1, "=> CreateFaction command, erroneous number of params 0"},
  };
  for (const auto& c : cases) {
    // The whole report is compared with a single line, so nothing from the row before may remain
    // in it.
    Engine->Report.clear();
    EXPECT_EQ(Engine->CreateFaction(c.pieces), c.errors) << c.line;
    EXPECT_EQ(Engine->Report, (std::vector<std::string>{"Line 0:  " + c.line}));
    EXPECT_EQ(FactionCount(), before) << c.line;
  }
  // The row with MAR and VOL is refused as a whole: its first tag, good by itself, creates
  // nothing.
  EXPECT_EQ(Game.FindFactionByTag("MAR"), nullptr);
}

TEST_F(FactionCreationTest, AScriptCreatesItsFactionOnceAndRunsAgainWithoutErrors) {
  Engine->ScriptLines = {"StartEvent = League|999|0|NULL|NULL|NULL|NULL", "Actions", "CreateFaction = MAR",
                         "SelectFaction = MAR", "SetFactionAttribute = 20; 2", "EndEvent"};
  // A copy is kept so that the second run gets the same lines whatever the first leaves in
  // ScriptLines.
  const std::vector<std::string> lines = Engine->ScriptLines;
  EXPECT_EQ(Engine->Parse(ScriptReportBase), 0);
  TFaction* league = Game.FindFactionByTag("MAR");
  ASSERT_NE(league, nullptr);
  EXPECT_EQ(league->Attributes->GetAttribute(20), 2) << "the script goes on with the faction it made";
  const int32_t count = FactionCount();
  Engine->ScriptLines = lines;
  EXPECT_EQ(Engine->Parse(ScriptReportBase), 0);
  EXPECT_EQ(FactionCount(), count);
  // A run may report more than this warning, so the report is searched. The line number counts
  // from 0: StartEvent is 0, Actions 1 and CreateFaction 2.
  bool warned = false;
  for (const std::string& line : Engine->Report)
    if (line == "Line 2:  [WARNING] CreateFaction command, this faction already exists, exiting silently MAR")
      warned = true;
  EXPECT_TRUE(warned);
}

}  // namespace
}  // namespace tolk::testing
