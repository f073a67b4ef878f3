// Tests of filling an engine with a script: whole files, one event out of an event file, tag replacement, the
// faction lines repeated per native tag, and event file names that must never leave the Events folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/log.h"
#include "definitions/factions.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "script/script_engine.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using Lines = std::vector<std::string>;

// Fills a script engine from files in a temporary folder and checks which lines end up in
// ScriptLines and what is logged on the way. The fixture points the global EventsFolder at that
// folder and restores the globals afterwards. A test writes its event files through Event, calls
// one of the engine's loading or triggering methods, then compares the lines. Log counts run from
// the last ResetLogger, so tables that count log lines reset it for each row. The last test goes
// further and reads the messages that the event's actions posted.
std::string Crlf(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// An engine of the demo game with an Events folder of the test's own.
class ScriptLoadingTest : public testing::DemoGameTest {
 protected:
  // Temp is declared first and so exists before the body uses its Root. Both globals are saved in
  // the initialisers, before EventsFolder is overwritten.
  ScriptLoadingTest() : game_(CreateGameSim()), savedEvents_(EventsFolder), savedReports_(ResSctReportBase) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    ardenia_ = game_.FindFactionByTag("ARD");
    EventsFolder = Temp.Root + "Events";
    engine_ = std::make_unique<TScriptEngine>(&game_);
    // Comes last, so that lines logged while the scenario loads are not counted by a test.
    ResetLogger();
  }
  // Runs after a failed assertion too, so the changed globals do not reach the next test. The
  // members go afterwards in reverse order: the engine first, the folder last.
  ~ScriptLoadingTest() override {
    EventsFolder = savedEvents_;
    ResSctReportBase = savedReports_;
  }

  // The checks stand here rather than in the constructor because a fatal assertion needs a
  // function returning void; when one fails here, the test body is not run.
  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(ardenia_, nullptr);
    ASSERT_NE(ardenia_->GetFactionDef(), nullptr);
  }

  void Event(const std::string& relative, const Lines& lines) { Temp.Write("Events/" + relative, Crlf(lines)); }
  // Joined with a backslash, while Event writes with a slash; both forms have to reach the same
  // file.
  std::string EventPath(const std::string& name) const { return EventsFolder + "\\" + name; }

  testing::TempFolder Temp;
  TGameSim& game_;
  std::string savedEvents_;
  std::string savedReports_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  std::unique_ptr<TScriptEngine> engine_;
};

TEST_F(ScriptLoadingTest, LoadScriptReplacesTheLinesOnlyWhenTheFileExists) {
  engine_->ScriptLines = {"kept"};
  EXPECT_FALSE(engine_->LoadScript(EventPath("Missing.sct")));
  // A missing file leaves the old lines alone here, whereas LoadEventFromFile empties them.
  EXPECT_EQ(engine_->ScriptLines, Lines{"kept"});
  // The endings are mixed, CRLF and a bare LF, and both must be cut off. The name is written as
  // Crown.sct and loaded as crown.sct, so the lookup has to ignore case.
  Temp.Write("Events/Crown.sct", "// first\r\nStartEvent = A|1|0|NULL|NULL|NULL|NULL\nEndEvent\r\n");
  EXPECT_TRUE(engine_->LoadScript(EventPath("crown.sct")));
  EXPECT_EQ(engine_->ScriptLines, (Lines{"// first", "StartEvent = A|1|0|NULL|NULL|NULL|NULL", "EndEvent"}));
}

TEST_F(ScriptLoadingTest, LoadEventFromFileTakesTheFirstCompleteBlockOfTheName) {
  const std::string start = "StartEvent = Harvest|1|0|NULL|NULL|NULL|NULL";
  const std::string other = "StartEvent = Drought;1;0;NULL;NULL;NULL;NULL";
  // A start line needs seven non-empty pieces. The row with Harvest||1 has eight fields counted by
  // its separators, but the empty one is dropped, which leaves seven and no warning.
  const struct {
    const char* Name;
    Lines File;
    bool Found;
    Lines Loaded;
    int32_t Warnings;
  } cases[] = {
      {"Harvest", {"// x", other, "a", "EndEvent", start, "b", "endevent", "c"}, true, {start, "b", "endevent"}, 0},
      {"HARVEST", {" startevent=Harvest|1|0|NULL|NULL|NULL|NULL", "EndEvent"}, true,
       {" startevent=Harvest|1|0|NULL|NULL|NULL|NULL", "EndEvent"}, 0},
      // An end line written with a blank before it does not close the block.
      {"Harvest", {start, " EndEvent", "x", "EndEvent", "y"}, true, {start, " EndEvent", "x", "EndEvent"}, 0},
      // Six fields: skipped with a warning; the next start line counts.
      {"Harvest", {"StartEvent = Harvest|1|0|NULL|NULL|NULL", "EndEvent", start, "EndEvent"}, true,
       {start, "EndEvent"}, 1},
      {"Harvest", {"StartEvent = Harvest||1|0|NULL|NULL|NULL|NULL", "EndEvent"}, true,
       {"StartEvent = Harvest||1|0|NULL|NULL|NULL|NULL", "EndEvent"}, 0},
      // A block that never ends is dropped with a warning.
      {"Harvest", {start, "a", "b"}, false, {}, 1},
      {"Drought", {start, "EndEvent"}, false, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File[0] + " / " + c.Name);
    ResetLogger();
    Event("Farm.sct", c.File);
    // A stale line is put in first: a failed search must clear it, not just return false.
    engine_->ScriptLines = {"old"};
    EXPECT_EQ(engine_->LoadEventFromFile(c.Name, EventPath("Farm.sct")), c.Found);
    EXPECT_EQ(engine_->ScriptLines, c.Loaded);
    EXPECT_EQ(CountLogLines("TScriptEngine.LoadEventFromFile"), c.Warnings);
    EXPECT_EQ(CountLogLines("[Error"), 0);
  }
  engine_->ScriptLines = {"old"};
  EXPECT_FALSE(engine_->LoadEventFromFile("Harvest", EventPath("Nowhere.sct")));
  EXPECT_TRUE(engine_->ScriptLines.empty());
}

TEST_F(ScriptLoadingTest, ReplaceTagReplacesEveryOccurrenceOnceAndNeverItsOwnValue) {
  engine_->ScriptLines = {"SelectFaction = *FacTag*", "*FacTag* and *FacTag*", "*factag* stays", "XXXX"};
  engine_->ReplaceTag("*FacTag*", "ARD");
  // In "XXXX" the first three letters become "XXX_XXX" and the search goes on behind them, where a
  // single X is left, giving "XXX_XXXX". Searching the inserted value again would never end, as it
  // contains the tag.
  engine_->ReplaceTag("XXX", "XXX_XXX");
  // An empty tag would match at every position, so it must change nothing.
  engine_->ReplaceTag("", "nothing");
  EXPECT_EQ(engine_->ScriptLines, (Lines{"SelectFaction = ARD", "ARD and ARD", "*factag* stays", "XXX_XXXX"}));
}

TEST_F(ScriptLoadingTest, ATriggeredEventGetsTheFactionsTagAndALineForEachNativeTag) {
  // The faction's own tag and the empty piece add no line; only SAV and NAV do.
  ardenia_->GetFactionDef()->NativeTag = "ARD||SAV|NAV";
  Event("Court.sct", {"StartEvent = Wedding|1|0|NULL|NULL|NULL|NULL", "SelectFaction = *FacTag*",
                      "Loyalty _ARD_ of XXX _ARD_", "SetTaxes = 5", "EndEvent"});
  engine_->SelFaction = ardenia_;
  engine_->TriggeredRun = true;
  // The values come before the tags and pair with them by position. The folder and the .res ending
  // are dropped to find Court.sct, and the blanks around the event name do not count.
  engine_->TriggerEvent("Scenario\\Court.res", "  Wedding ", ResSctReportBase + "\\ARD_Court", {"ARD", "ARD"},
                        {"*FacTag*", "XXX"});
  // Only the line holding _ARD_ is repeated, and in each copy only its first _ARD_ changes. The
  // copies stand in the reverse order of the tag list, NAV before SAV.
  EXPECT_EQ(engine_->ScriptLines,
            (Lines{"StartEvent = Wedding|1|0|NULL|NULL|NULL|NULL", "SelectFaction = ARD", "Loyalty _ARD_ of ARD _ARD_",
                   "Loyalty _NAV_ of ARD _ARD_", "Loyalty _SAV_ of ARD _ARD_", "SetTaxes = 5", "EndEvent"}));
  EXPECT_EQ(CountLogLines("TScriptEngine.TriggerEvent"), 0);
}

TEST_F(ScriptLoadingTest, TheEventFileIsFoundByItsBaseNameThenAsGivenInsideTheEventsFolder) {
  Event("Court.sct", {"StartEvent = Wedding|1|0|NULL|NULL|NULL|NULL", "EndEvent"});
  Event("Colonies/Harbor.sct", {"StartEvent = Wedding|1|0|NULL|NULL|NULL|NULL", "x", "EndEvent"});
  // This file really exists one level above Events, so no lines for "..\\Outside" means that the
  // path was turned down, not that the file was absent.
  Temp.Write("Outside.sct", Crlf({"StartEvent = Wedding|1|0|NULL|NULL|NULL|NULL", "EndEvent"}));
  engine_->SelFaction = ardenia_;
  const struct {
    const char* File;
    // The line count tells which file was taken: two for Court, three for Harbor. Plain "Harbor"
    // gives 0 because subfolders are not searched.
    size_t Lines;  // 0: not found
  } cases[] = {
      {"Court", 2},          {"Court.sct", 2},          {"Anything\\Court.res", 2}, {"Colonies\\Harbor", 3},
      {"Colonies/Harbor", 3}, {"..\\Outside", 0},        {"../Outside", 0},          {"Colonies\\..\\..\\Outside", 0},
      {"\\Outside", 0},      {"C:\\Outside", 0},        {"Harbor", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    ResetLogger();
    engine_->ScriptLines.clear();
    engine_->TriggerEvent(c.File, "Wedding", ResSctReportBase + "\\ARD_x", {}, {});
    EXPECT_EQ(engine_->ScriptLines.size(), c.Lines);
    EXPECT_EQ(CountLogLinesWith({"TScriptEngine.TriggerEvent", "Cannot find event file:", c.File}),
              c.Lines == 0 ? 1 : 0);
  }
  // An empty file or event name stops before anything is looked up.
  ResetLogger();
  engine_->TriggerEvent("", "Wedding", Temp.Root + "r", {}, {});
  engine_->TriggerEvent("Court", "", Temp.Root + "r", {}, {});
  EXPECT_EQ(CountLogLines("TScriptEngine.TriggerEvent"), 0);
  // Here the file is found and only the event is missing, which has a message of its own.
  engine_->TriggerEvent("Court", "Funeral", Temp.Root + "r", {}, {});
  EXPECT_EQ(CountLogLinesWith({"This event not found while triggering a specific script", "Funeral"}), 1);
}

TEST_F(ScriptLoadingTest, TagsWithoutValuesStopTheEventWithAnErrorLineNeverACrash) {
  Event("Court.sct", {"StartEvent = Wedding|1|0|NULL|NULL|NULL|NULL", "SelectFaction = *FacTag*", "XXX", "EndEvent"});
  engine_->SelFaction = ardenia_;
  engine_->TriggerEvent("Court", "Wedding", Temp.Root + "r", {"ARD"}, {"*FacTag*", "XXX"});
  EXPECT_EQ(CountLogLinesWith({"TScriptEngine.TriggerEvent", "The TagList has a different length"}), 1);
  // The exception raised for the missing value is caught inside TriggerEvent and logged, so the
  // call returns normally and the lines stay partly replaced.
  EXPECT_EQ(CountLogLinesWith({"TScriptEngine.TriggerEvent", "Exception caught:", "DebugStep:", "20"}), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  // The first tag had its value; the second stopped the run.
  EXPECT_EQ(engine_->ScriptLines[1], "SelectFaction = ARD");
  EXPECT_EQ(engine_->ScriptLines[2], "XXX");
  // More values than tags: only the notice, and the event is prepared.
  ResetLogger();
  engine_->TriggerEvent("Court", "Wedding", Temp.Root + "r", {"ARD", "ARD", "VOL"}, {"*FacTag*", "XXX"});
  EXPECT_EQ(CountLogLinesWith({"TScriptEngine.TriggerEvent", "The TagList has a different length"}), 1);
  EXPECT_EQ(CountLogLines("Exception caught"), 0);
  EXPECT_EQ(engine_->ScriptLines[2], "ARD");
}

// ---- A triggered event run whole: this runs once the engine parses. ----

TEST_F(ScriptLoadingTest, ATriggeredEventRunsItsActionsForTheFactionAndEachNativeTag) {
  {
    // A separate engine takes the probe line, so it never enters the report of the engine under
    // test.
    TScriptEngine probe(&game_);
    probe.ReportLine({"probe"});
    if (probe.Report.empty()) GTEST_SKIP() << "the parser answers with its marker";
  }
  ardenia_->GetFactionDef()->NativeTag = "ARD|SAV";
  // Emptied so that the count of two below covers this run alone.
  ardenia_->Events->Clear();
  // Sends the report into the temporary folder, where its existence is checked at the end; the
  // destructor puts the old base back.
  ResSctReportBase = Temp.Root + "Scripts\\ResSctReport";
  Event("Court.sct", {"StartEvent = Wedding|1|0|NULL|NULL|NULL|NULL", "Actions",
                      "GenMCEvent = Bride of _ARD_;Choice *FacTag*", "EndEvent"});
  engine_->SelFaction = ardenia_;
  engine_->TriggeredRun = true;
  engine_->TriggerEvent("Court", "Wedding", ResSctReportBase + "\\ARD_Court", {"ARD"}, {"*FacTag*"});
  engine_->TriggeredRun = false;
  ASSERT_EQ(ardenia_->Events->Count(), 2);
  // Each message goes first: the copy's message was posted last.
  EXPECT_EQ(ardenia_->Events->GetEvent(0)->Title, "Bride of _SAV_");
  EXPECT_EQ(ardenia_->Events->GetEvent(1)->Title, "Bride of _ARD_");
  EXPECT_EQ(ardenia_->Events->GetEvent(1)->Name1, "Choice ARD");
  EXPECT_TRUE(Temp.Exists("Scripts/ResSctReport/ARD_Court.txt"));
}

}  // namespace
}  // namespace tolk
