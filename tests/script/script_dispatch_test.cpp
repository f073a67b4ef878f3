// Tests of the dispatcher: the keyword table, the cutting of values into
// parameters, and which keywords run at which point of an event.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/not_built.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "script/script_engine.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesFrom;

TEST(ScriptKeywordTest, TheTableKnowsEveryZoneAndTheIgnoredWords) {
  const struct {
    const char* word;
    bool known;
  } cases[] = {
      {"StartEvent", true},     {" startevent ", true},  {"AI.SetAggro", true},   {"ai.setaggro", true},
      {"GenName", true},        {"EvalDiploItem", true}, {"ResetSelUnit", true},  {"Conditions", true},
      {"Actions", true},        {"SelRegFromArea", true}, {"Remplacement", true}, {"Replacement", true},
      {"LooseParams", true},    {"Entranch", true},      {"RegSumNum", true},     {"EvalMoney", true},
      {"ChgPopContentEx", true}, {"CreatePop", true},    {"NULL", false},         {"Foo", false},
      {"", false},              {"AISetAggro", false},   {"Start Event", false},  {"StartEvent=", false},
      // The last words of the tables, in both zones and in one.
      {"EvalStrucCount", true}, {"RemDeJureRegions", true}, {"SETDEJURE", true}, {"RegEvalNum", true},
      {"SelectSubUnit", true},  {"AddDIToAllFac", true},
      // Hashed alike with the case bit of every byte dropped, yet no keyword.
      {"AI\x0e" "SetAggro", false}, {"AI\x0e" "ChgAggro", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TScriptEngine::IsKeyword(c.word), c.known) << c.word;
}

TEST(ScriptKeywordTest, ValuesAreCutAtEverySeparatorKeepingTheirBlanks) {
  const struct {
    const char* value;
    TScriptParams pieces;
  } cases[] = {
      {" a ;; b|", {"a ", " b"}},
      {"E1|1|0|NULL|NULL|NULL|NULL", {"E1", "1", "0", "NULL", "NULL", "NULL", "NULL"}},
      {"|;a||b;", {"a", "b"}},
      {"a; ;b", {"a", " ", "b"}},
      {";|;", {}},
      {"", {}},
      {"  ", {}},
      {"one piece", {"one piece"}},
  };
  for (const auto& c : cases) EXPECT_EQ(TScriptEngine::SplitParams(c.value), c.pieces) << c.value;
}

TEST(ScriptKeywordTest, ValuesCutOneAfterAnotherIntoTheSameListGiveTheirOwnPieces) {
  // Line after line the list and its spare texts are reused: more pieces
  // than before, fewer, none, long texts kept in the spare and short ones
  // written over long ones; each cut must be what a fresh one gives.
  const char* const values[] = {
      "a;b;c",
      "a piece longer than a short text;x",
      "",
      "one",
      "p1|p2|p3|p4|p5|p6|p7|p8",
      "another piece longer than a short text|y|another long piece, the third one",
      ";|;",
      "z",
      "E1|1|0|NULL|NULL|NULL|NULL",
      " a ;; b|",
  };
  TScriptParams params;
  std::vector<std::string> spare;
  for (const char* value : values) {
    TScriptEngine::SplitParamsInto(value, params, spare);
    EXPECT_EQ(params, TScriptEngine::SplitParams(value)) << value;
  }
}

// The engine's event fields at one point of a script.
struct ScriptPoint {
  const char* name;
  const char* event;
  bool inConditions, inActions;
  uint8_t status;
};

constexpr ScriptPoint Outside{"outside", "", false, false, 0};
constexpr ScriptPoint Opened{"opened", "E1", false, false, 0};
constexpr ScriptPoint InConditions{"conditions", "E1", true, false, 2};
constexpr ScriptPoint ConditionsStopped{"conditions, stopped", "E1", true, false, 1};
constexpr ScriptPoint InActions{"actions", "E1", false, true, 0};
constexpr ScriptPoint ActionsStopped{"actions, stopped", "E1", false, true, 1};
constexpr ScriptPoint AllPoints[] = {Outside, Opened, InConditions, ConditionsStopped, InActions, ActionsStopped};

class ScriptDispatchTest : public ::testing::Test {
 protected:
  ScriptDispatchTest() { ResetNotBuiltReports(); }
  ~ScriptDispatchTest() override { ResetNotBuiltReports(); }

  void Place(TScriptEngine& engine, const ScriptPoint& point) {
    engine.CurrentEvent = point.event;
    engine.InConditions = point.inConditions;
    engine.InActions = point.inActions;
    engine.EventStatus = point.status;
  }

  testing::ServiceScope services_;
};

// Whether the keyword's handler ran at each point. A handler still waiting
// for its rules shows in the log; a built one shows by the errors it reports
// for a line it cannot use (no faction selected, no parameter).
TEST_F(ScriptDispatchTest, EachKeywordRunsOnlyInItsZones) {
  const struct {
    const char* key;
    const char* value;
    const char* marker;       // the handler's marker, or "" for a built handler
    int32_t errorsWhenRun;    // what a built handler reports for the line
    std::vector<const char*> runsAt;
  } cases[] = {
      {"RegInit", "", "", 1,
       {"outside", "opened", "conditions", "conditions, stopped", "actions", "actions, stopped"}},
      {"FixedDate", "", "", 1, {"conditions"}},
      {"fixeddate", "", "", 1, {"conditions"}},
      // The key is taken as given: blanks around it make no keyword.
      {" FixedDate", "", "", 1, {}},
      {"RegInit ", "", "", 1, {}},
      {"ChangeMoneyPool", " 1 ; 2 ", "", 1, {"actions"}},
      {"SelRegFromArea", "3", "", 1, {"conditions", "actions"}},
      {"LooseParamsVP", "", "", 2, {"actions"}},
      {"WinParams", "", "", 2, {"actions"}},
      {"AI.SetAggro", " 1 ; 2 ", "", 1, {"actions"}},
      {"Apply", "", "", 1, {"actions"}},
  };
  for (const auto& c : cases) {
    for (const ScriptPoint& point : AllPoints) {
      testing::ServiceScope services;
      ResetNotBuiltReports();
      TScriptEngine engine(nullptr);
      Place(engine, point);
      bool expected = false;
      for (const char* name : c.runsAt) expected = expected || std::string(name) == point.name;
      const int32_t errors = engine.ExecuteLine(c.key, c.value);
      if (c.marker[0]) {
        EXPECT_EQ(errors, 0) << c.key << " " << point.name;
        EXPECT_EQ(CountLogLinesFrom(c.marker, "is not built yet"), expected ? 1 : 0) << c.key << " " << point.name;
      } else {
        EXPECT_EQ(errors, expected ? c.errorsWhenRun : 0) << c.key << " " << point.name;
      }
    }
  }
}

TEST_F(ScriptDispatchTest, IgnoredWordsRunNothing) {
  for (const ScriptPoint& point : AllPoints) {
    TScriptEngine engine(nullptr);
    Place(engine, point);
    EXPECT_EQ(engine.ExecuteLine("GenName", "x"), 0);
    // The forced-event check follows every line of a running Conditions block.
    EXPECT_EQ(CountLogLines("is not built yet") - CountLogLines("TScriptEngine.CheckForcedEvent"), 0) << point.name;
  }
}

TEST_F(ScriptDispatchTest, ResetSelUnitClearsTheUnitInsideEveryEventOnly) {
  TScriptEngine engine(nullptr);
  int anything = 0;
  TUnit* const unit = reinterpret_cast<TUnit*>(&anything);  // never used as a unit
  for (const ScriptPoint& point : AllPoints) {
    Place(engine, point);
    engine.SelUnit = unit;
    EXPECT_EQ(engine.ExecuteLine("resetselunit", ""), 0);
    EXPECT_EQ(engine.SelUnit, point.event[0] ? nullptr : unit) << point.name;
  }
}

TEST_F(ScriptDispatchTest, TheCreationKeywordsTellWhetherTheUnitIsCustom) {
  const struct {
    const char* key;
    bool before, after;
  } cases[] = {
      {"CreateUnit", true, false}, {"CustomUnit", false, true}, {"CreateGroup", true, true},
      {"CreateGroup", false, false},
  };
  for (const auto& c : cases) {
    for (const ScriptPoint& point : AllPoints) {
      TScriptEngine engine(nullptr);
      Place(engine, point);
      engine.PendingCustom = c.before;
      engine.ExecuteLine(c.key, "");
      const bool runs = std::string(point.name) == "actions";
      EXPECT_EQ(engine.PendingCustom, runs ? c.after : c.before) << c.key << " " << point.name;
    }
  }
}

// The register keywords run outside events too, where the condition keywords
// are ignored.
TEST_F(ScriptDispatchTest, ARegisterLineOutsideEventsRuns) {
  TScriptEngine engine(nullptr);
  EXPECT_EQ(engine.ExecuteLine("RegSumNum", "0;5"), 0);
  EXPECT_EQ(engine.Registers[0], 5);
  engine.ExecuteLine("EvalMoney", "> 5");
  EXPECT_EQ(engine.EventStatus, 0);
}

// ---- With the demo game ----

class ScriptEngineDemoTest : public testing::DemoGameTest {
 protected:
  ScriptEngineDemoTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    ScriptReportBase = folder_.Root + "Scripts\\ScriptReport";
    ScriptPreParseFile = folder_.Root + "Scripts\\ScriptPreParse.txt";
    ScriptPostParseFile = folder_.Root + "Scripts\\ScriptPostParse.txt";
    EventsFolder = folder_.Root + "Events";
    IncludesFolder = folder_.Root + "Includes";
  }

  testing::TempFolder folder_;
  TGameSim& game_;
  bool loaded_ = false;
};

TEST_F(ScriptEngineDemoTest, FactionsAreFoundByTagInAnyCase) {
  ASSERT_TRUE(loaded_);
  TScriptEngine& engine = *game_.ScriptEngine;
  TFaction* found = engine.FindFactionByTag("  mar ");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetFactionTag(), "MAR");
  EXPECT_EQ(engine.FindFactionByTag("XYZ"), nullptr);
  EXPECT_EQ(engine.FindFactionByTag(""), nullptr);
}

TEST_F(ScriptEngineDemoTest, TheMainReportIsNamedAfterTheTurnAndTheColonialRulesSeeTheRun) {
  ASSERT_TRUE(loaded_);
  TScriptEngine& engine = *game_.ScriptEngine;
  game_.CurrentTurn = 12;
  engine.ScriptLines = {"Foo = 1"};
  EXPECT_EQ(engine.Parse(ScriptReportBase), 0);
  EXPECT_TRUE(folder_.Exists("Scripts/ScriptReport12.txt"));
  EXPECT_EQ(engine.ScriptTurn, 12);
  EXPECT_FALSE(ScriptEngineParsing());
  engine.Parsing = true;
  EXPECT_TRUE(ScriptEngineParsing());
  engine.Parsing = false;
  // An error line of a handler goes to the same file.
  engine.ReportLine({"=> late"});
  EXPECT_NE(folder_.Read("Scripts/ScriptReport12.txt").find("Line 0:  => late\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tolk
