// Tests of the script parser: the framed report and its file, skipped and
// unknown lines, the dumps, includes and the names they may not use, aliases,
// and the report lines the handlers write.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/not_built.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using Lines = std::vector<std::string>;

std::string WithCrLf(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// An engine without a game (turn 0) whose folders lie in a scratch folder.
class ScriptParserTest : public ::testing::Test {
 protected:
  ScriptParserTest() {
    TFileParser::Reset();
    ResetNotBuiltReports();
    EventsFolder = folder_.Root + "Events";
    IncludesFolder = folder_.Root + "Includes";
    ScriptReportBase = folder_.Root + "Scripts\\ScriptReport";
    ScriptPreParseFile = folder_.Root + "Scripts\\ScriptPreParse.txt";
    ScriptPostParseFile = folder_.Root + "Scripts\\ScriptPostParse.txt";
  }
  ~ScriptParserTest() override {
    ResetGlobalPaths();
    TFileParser::Reset();
    ResetSettingsToDefaults();
    ResetNotBuiltReports();
  }

  // Runs the lines as the main engine's script; the report's lines between
  // its start line and its separator.
  Lines RunBody(const Lines& lines) {
    engine_.ScriptLines = lines;
    errors_ = engine_.Parse(ScriptReportBase);
    const Lines& report = engine_.Report;
    EXPECT_GE(report.size(), 6u);
    if (report.size() < 6) return {};
    return Lines(report.begin() + 2, report.end() - 4);
  }

  testing::ServiceScope services_;
  testing::TempFolder folder_;
  TScriptEngine engine_{nullptr};
  int32_t errors_ = -1;
};

TEST_F(ScriptParserTest, AnEmptyScriptGivesTheBareFrameOnDisk) {
  const Lines expected = {"No error in this script",
                          "--------------START OF SCRIPT----------------",
                          "------------------------------",
                          "Error(s) found: 0",
                          "Warning(s) found: 0",
                          "--------------END OF SCRIPT----------------"};
  EXPECT_EQ(engine_.Parse(ScriptReportBase), 0);
  EXPECT_EQ(engine_.Report, expected);
  EXPECT_EQ(folder_.Read("Scripts/ScriptReport0.txt"), WithCrLf(expected));
  EXPECT_FALSE(engine_.Parsing);
}

TEST_F(ScriptParserTest, SkippedLinesSayNothingAndUnknownWordsAreListedUncounted) {
  const Lines script = {
      "// a comment",     // 0
      "{EventState}",     // 1
      "NULL",             // 2
      "null",             // 3: only the upper-case word is skipped
      "ScriptName = X",   // 4
      "",                 // 5
      "#note",            // 6
      "Foo = 3",          // 7
      "(aside)",          // 8
      "GenName = Bob",    // 9: accepted and ignored
      "  ScenName = Demo",  // 10: a keyword, its handler reached
      "SCRIPTNAME",       // 11
  };
  const Lines body = RunBody(script);
  // Line 10 reaches its handler, which has no game file to name in an engine without a game: no line, no error.
  EXPECT_EQ(body, (Lines{"=> Unknown keyword at line 3 null", "=> Unknown keyword at line 7 Foo"}));
  EXPECT_EQ(errors_, 0);
  EXPECT_EQ(engine_.Report.front(), "No error in this script");
  EXPECT_EQ(CountLogLines("Unknown Keyword: "), 2);
  // The unknown-keyword entries are not saved on their own: only the framed
  // report is on disk.
  EXPECT_EQ(folder_.Read("Scripts/ScriptReport0.txt"), WithCrLf(engine_.Report));
}

// A handler's error is counted in both counts of the frame.
TEST_F(ScriptParserTest, HandlerErrorsAreCountedInTheFrame) {
  FullDebug = true;
  const Lines body = RunBody({"", "", "", "", "", "", "// six lines before", "RegInit"});
  EXPECT_EQ(body, (Lines{"Line 7:  => RegInit command, need to have the registry number]"}));
  EXPECT_EQ(errors_, 1);
  EXPECT_EQ(engine_.Report.front(), "Error(s) found: 1");
  EXPECT_EQ(engine_.Report[engine_.Report.size() - 3], "Error(s) found: 1");
  EXPECT_EQ(CountLogLines("FullDebug: Script Engine Error(s), while parsing line"), 1);
  EXPECT_EQ(CountLogLines("Errors found in script:"), 1);
}

TEST_F(ScriptParserTest, WarningsAreCountedInAnyCaseOverTheWholeReport) {
  RunBody({"[Warning]x = 1", "[WARNING]y", "plain = 2"});
  ASSERT_EQ(engine_.Report.size(), 9u);
  EXPECT_EQ(engine_.Report[7], "Warning(s) found: 2");
}

TEST_F(ScriptParserTest, OtherReportPathsAreWrittenAsGiven) {
  const std::string path = folder_.Root + "ResSctReport\\FRA_School.txt";
  engine_.TriggeredRun = true;
  engine_.ScriptLines = {"Foo"};
  engine_.Parse(path);
  EXPECT_EQ(folder_.Read("ResSctReport/FRA_School.txt"), WithCrLf(engine_.Report));
  EXPECT_FALSE(folder_.Exists("Scripts/ScriptReport0.txt"));
}

TEST_F(ScriptParserTest, DumpsNumberTheLinesBeforeAndAfterIncludes) {
  folder_.Write("Includes/common.inc", "A = 1\r\nB = 2\r\n");
  RunBody({"  common.inc", "Foo"});
  EXPECT_EQ(folder_.Read("Scripts/ScriptPreParse.txt"), WithCrLf({"000000   common.inc", "000001 Foo"}));
  EXPECT_EQ(folder_.Read("Scripts/ScriptPostParse.txt"),
            WithCrLf({"000000 A = 1", "000001 B = 2", "000002 ", "000003 Foo"}));
  // The include line became one blank, which the next pass trims; the
  // unknown line stands after the included ones.
  EXPECT_EQ(engine_.Report[2], "=> Unknown keyword at line 0 A");
  EXPECT_EQ(engine_.Report[4], "=> Unknown keyword at line 3 Foo");
}

// The index keeps six digits as it grows, each line after its own index.
TEST_F(ScriptParserTest, DumpsPadEveryIndexToSixDigits) {
  Lines body, numbered;
  for (int i = 0; i < 12; ++i) {
    body.push_back("// line " + std::to_string(i));
    numbered.push_back((i < 10 ? "00000" : "0000") + std::to_string(i) + " // line " + std::to_string(i));
  }
  RunBody(body);
  EXPECT_EQ(folder_.Read("Scripts/ScriptPreParse.txt"), WithCrLf(numbered));
  EXPECT_EQ(folder_.Read("Scripts/ScriptPostParse.txt"), WithCrLf(numbered));
}

// Past six digits the index grows by one digit at a time, never cut.
TEST_F(ScriptParserTest, DumpsWriteLongerIndexesWhole) {
  constexpr size_t Count = 1000002;
  RunBody(Lines(Count, "#"));
  const std::string dump = folder_.Read("Scripts/ScriptPostParse.txt");
  // Six digits, a blank, "#" and the line end for each of the first million,
  // one digit more for the two after them.
  EXPECT_EQ(dump.size(), 1000000u * 10 + 2 * 11);
  EXPECT_EQ(dump.substr(0, 20), "000000 #\r\n000001 #\r\n");
  const std::string tail = "999999 #\r\n1000000 #\r\n1000001 #\r\n";
  ASSERT_GE(dump.size(), tail.size());
  EXPECT_EQ(dump.substr(dump.size() - tail.size()), tail);
}

TEST_F(ScriptParserTest, ATriggeredRunWritesNoDumps) {
  engine_.TriggeredRun = true;
  engine_.ScriptLines = {"Foo"};
  engine_.Parse(ScriptReportBase);
  EXPECT_FALSE(folder_.Exists("Scripts/ScriptPreParse.txt"));
  EXPECT_FALSE(folder_.Exists("Scripts/ScriptPostParse.txt"));
  EXPECT_TRUE(folder_.Exists("Scripts/ScriptReport0.txt"));
}

TEST_F(ScriptParserTest, EventFilesAndIncludeFilesIncludeEachOther) {
  // An events file in a subfolder that takes an include file, which takes an
  // events file in its turn: every level is expanded.
  folder_.Write("Events/Sub/outer.sct", "Outer1\r\nshared.inc\r\n");
  folder_.Write("Includes/shared.inc", "Shared1\r\ninner.sct\r\n");
  folder_.Write("Events/inner.sct", "Inner1\r\n");
  const Lines body = RunBody({"outer.sct", "Last"});
  EXPECT_EQ(body, (Lines{"=> Unknown keyword at line 0 Outer1", "=> Unknown keyword at line 1 Shared1",
                         "=> Unknown keyword at line 2 Inner1", "=> Unknown keyword at line 6 Last"}));
}

TEST_F(ScriptParserTest, IncludeNamesThatLeaveTheirFoldersAreRefusedAndReported) {
  folder_.Write("secret.inc", "Stolen = 1\r\n");
  folder_.Write("Events/Sub/deep.sct", "Stolen = 2\r\n");
  folder_.Write("Includes/ok.inc", "Fine\r\n");
  const std::string outside = folder_.Root + "secret.inc";
  const Lines hostile[] = {
      {"..\\secret.inc"}, {"../secret.inc"}, {outside}, {"C:\\secret.inc"}, {"Sub\\deep.sct"},
      {"*.inc"},          {"s?cret.inc"},    {"/secret.inc"},
  };
  for (const Lines& script : hostile) {
    const Lines body = RunBody(script);
    ASSERT_EQ(body.size(), 1u) << script[0];
    EXPECT_EQ(body[0], "=> Include refused at line 0 " + script[0] +
                           " : only a file of the Events or Includes folders can be included");
    for (const std::string& line : engine_.ScriptLines) EXPECT_EQ(line.find("Stolen"), std::string::npos);
  }
  // Comments and values that mention a file are no include lines.
  EXPECT_TRUE(RunBody({"// see ../secret.inc", "# ../secret.inc"}).empty());
  EXPECT_EQ(RunBody({"ok.inc"}), (Lines{"=> Unknown keyword at line 0 Fine"}));
}

TEST_F(ScriptParserTest, SelfInclusionStopsAtTheLimit) {
  folder_.Write("Includes/self.inc", "Again\r\nself.inc\r\n");
  RunBody({"self.inc"});
  EXPECT_LE(engine_.ScriptLines.size(), 2u * (TFileParser::incMaxNumber + 1) + 1);
  EXPECT_EQ(CountLogLines("has reached the maximum number of includes allowed:"), 1);
  // Two files that include each other through the two kinds of include.
  folder_.Write("Includes/ping.inc", "Ping\r\npong.sct\r\n");
  folder_.Write("Events/pong.sct", "Pong\r\nping.inc\r\n");
  RunBody({"ping.inc"});
  EXPECT_LE(engine_.ScriptLines.size(), 4u * (TFileParser::incMaxNumber + 1) + 1);
  EXPECT_EQ(CountLogLines("the script's includes refer to each other"), 1);
  // An events file that includes itself stops in its own pass.
  ResetLogger();
  folder_.Write("Events/Sub/again.sct", "Again\r\nagain.sct\r\n");
  RunBody({"again.sct"});
  EXPECT_EQ(CountLogLines("has reached the maximum number of includes allowed:"), 1);
  EXPECT_EQ(CountLogLines("the script's includes refer to each other"), 0);
}

TEST_F(ScriptParserTest, FilesThatIncludeEachOtherAmidLinesNamingNoIncludeStopInAFewSeconds) {
  // Two files that include each other, with lines that mention an events
  // file without being an include (values, a wildcard): every round repeats
  // those lines, and each one was looked up in the folders again, walking the
  // Events folder's subfolders, so such a script took minutes to parse.
  std::string mentions;
  for (int i = 0; i < 8; ++i) mentions += "Note" + std::to_string(i) + " = see pong.sct\r\n*.sct\r\n";
  folder_.Write("Includes/ping.inc", "Ping\r\n" + mentions + "pong.sct\r\n");
  folder_.Write("Events/Sub/Deeper/pong.sct", "Pong\r\n" + mentions + "ping.inc\r\n");
  for (int i = 0; i < 40; ++i) folder_.Write("Events/Sub/other" + std::to_string(i) + ".txt", "");
  const auto start = std::chrono::steady_clock::now();
  RunBody({"ping.inc"});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(CountLogLines("the script's includes refer to each other"), 1);
  // The wildcard names a file and is refused each time it is met; the
  // values name none and pass without a word.
  const int refused = CountLogLines("Include refused, not a plain file name of the folder:");
  EXPECT_GT(refused, 128);
  EXPECT_EQ(CountLogLines("Include refused, not a plain file name of the folder: *.sct"), refused);
  // About a second in a Debug build, three under the address sanitizer; 74 s before.
  EXPECT_LT(seconds, 30.0);
}

TEST_F(ScriptParserTest, AliasesAreReplacedExceptInSubUnitSelections) {
  TFileParser::AddAlias("Hidden Name", "Foo");
  const Lines body = RunBody({"$Hidden Name", "SelectSubUnit $Hidden Name", "SelectSubUnits $Hidden Name"});
  EXPECT_EQ(body, (Lines{"=> Unknown keyword at line 0 Foo", "=> Unknown keyword at line 1 SelectSubUnit $Hidden Name",
                         "=> Unknown keyword at line 2 SelectSubUnits $Hidden Name"}));
  const struct {
    const char* line;
    bool allows;
  } cases[] = {
      {"SelectSubUnit = $A", false}, {"SelectSubUnits = $A", false}, {"selectsubunit = $A", true},
      {"SelectUnit = $A", true},     {"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(TScriptEngine::AllowsAliases(c.line), c.allows) << c.line;
}

TEST_F(ScriptParserTest, TheTwoAccentlessLanguagesStripAccents) {
  for (const int32_t language : {0, 4, 6}) {
    Language = language;
    const Lines body = RunBody({"Caf\xe9"});
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0], language == 0 ? "=> Unknown keyword at line 0 Caf\xe9" : "=> Unknown keyword at line 0 Cafe")
        << language;
  }
}

TEST_F(ScriptParserTest, TheForcedDateSetsTheScriptTurn) {
  engine_.ScriptLines = {"Foo"};
  engine_.Parse(ScriptReportBase);
  EXPECT_EQ(engine_.ScriptTurn, 0);
  sysScriptForceTurn = "1850/03/01";
  engine_.Parse(ScriptReportBase);
  EXPECT_EQ(engine_.ScriptTurn, DateToTurn("1850/03/01"));
}

// A keyword line's value is what follows its key and the "=" signs, however
// they are spaced; a line without "=" or with nothing after it gives none.
TEST_F(ScriptParserTest, AKeywordLineGivesItsHandlerWhatFollowsTheKey) {
  RunBody({"RegSumNum=0;5", "  regsumnum ==  1;7 ", "RegSumNum  =  2;4 = 9", "RegSumNum", "RegSumNum =  "});
  EXPECT_EQ(engine_.Registers[0], 5);
  EXPECT_EQ(engine_.Registers[1], 7);
  // "4 = 9" is no number.
  EXPECT_EQ(engine_.Registers[2], 0);
  EXPECT_EQ(errors_, 2);
}

// ---- Report lines of the handlers ----

TEST_F(ScriptParserTest, AReportLineNamesTheLineWithTwoBlanksAfterTheColon) {
  engine_.CurrentLine = 7;
  engine_.ReportLine({"=> RegInit command, need to have the registry number]"});
  engine_.ReportLine({"Started processing event:", "E1"});
  EXPECT_EQ(engine_.Report,
            (Lines{"Line 7:  => RegInit command, need to have the registry number]", "Line 7:  Started processing event: E1"}));
}

// A list written in the call and a list kept by the handler give the same
// line, whatever the line number and however long or empty the values.
TEST_F(ScriptParserTest, AReportLineIsTheSameFromAWrittenListOrAKeptOne) {
  const std::string longValue(40, 'x');
  for (const int32_t line : {0, -1, 12345, 2147483647}) {
    engine_.Report.clear();
    engine_.CurrentLine = line;
    engine_.ReportLine({"Value:", "", longValue, std::to_string(line)});
    engine_.ReportLine(Lines{"Value:", "", longValue, std::to_string(line)});
    engine_.ReportLine({});
    const std::string expected = "Line " + std::to_string(line) + ":  Value:  " + longValue + " " + std::to_string(line);
    EXPECT_EQ(engine_.Report, (Lines{expected, expected, "Line " + std::to_string(line) + ": "})) << line;
  }
}

TEST_F(ScriptParserTest, ErrorLinesReachTheDiskAtOnceByAppending) {
  engine_.CurrentLine = 1;
  engine_.ReportLine({"information"});
  EXPECT_FALSE(folder_.Exists("Scripts/ScriptReport0.txt"));
  engine_.ReportLine({"=> first error"});
  EXPECT_EQ(folder_.Read("Scripts/ScriptReport0.txt"), WithCrLf(engine_.Report));
  // What is on disk is never written again: a mark put into the file stays,
  // and the later lines come after it.
  folder_.Write("Scripts/ScriptReport0.txt", folder_.Read("Scripts/ScriptReport0.txt") + "MARK\r\n");
  engine_.ReportLine({"more information"});
  engine_.ReportLine({"=> second error"});
  EXPECT_EQ(folder_.Read("Scripts/ScriptReport0.txt"),
            WithCrLf({"Line 1:  information", "Line 1:  => first error", "MARK", "Line 1:  more information",
                      "Line 1:  => second error"}));
}

TEST_F(ScriptParserTest, EachRunStartsItsReportFileAfresh) {
  engine_.ReportLine({"=> left from before"});
  engine_.ScriptLines = {"Foo"};
  engine_.Parse(ScriptReportBase);
  // An error line of the next run starts the file from that run's lines.
  engine_.Report.clear();
  engine_.ReportFileOnDisk.clear();
  engine_.ReportLine({"=> new run"});
  EXPECT_EQ(folder_.Read("Scripts/ScriptReport0.txt"), WithCrLf({"Line 0:  => new run"}));
}

// ---- Services ----

TEST(ScriptServicesTest, FindParamGivesTheFirstPieceHoldingTheName) {
  const TScriptParams params = {" best 3", "REGISTRY 2", "Best 5"};
  EXPECT_EQ(TScriptEngine::FindParam("BEST", params), "best 3");
  EXPECT_EQ(TScriptEngine::FindParam("registry", params), "REGISTRY 2");
  EXPECT_EQ(TScriptEngine::FindParam("WORST", params), "");
  EXPECT_EQ(TScriptEngine::FindParam("BEST", {}), "");
}

TEST(ScriptServicesTest, SplitOptionWordsKeepsWordsTwoOnward) {
  testing::ServiceScope services;
  TScriptEngine engine(nullptr);
  engine.SplitOptionWords("REGISTRY   12");
  EXPECT_EQ(engine.OptionWords[2], "12");
  for (size_t i = 0; i < engine.OptionWords.size(); ++i) EXPECT_EQ(engine.OptionWords[i], i == 2 ? "12" : "") << i;
  engine.SplitOptionWords("ONEWORD");
  for (const std::string& word : engine.OptionWords) EXPECT_EQ(word, "");
  // Words past the last entry are dropped.
  std::string many = "NAME";
  for (int i = 2; i <= 140; ++i) many += " w" + std::to_string(i);
  engine.SplitOptionWords(many);
  EXPECT_EQ(engine.OptionWords[2], "w2");
  EXPECT_EQ(engine.OptionWords[129], "w129");
}

TEST(ScriptServicesTest, UnitKindsAreNumbersLandOrNav) {
  // The error lines are not saved: no scripts folder is set.
  ASSERT_TRUE(ScriptReportBase.empty());
  const struct {
    const char* text;
    int32_t kind;
    int32_t result;
  } cases[] = {
      {"nav", 2, 0}, {"LAND", 0, 0}, {" Land ", 0, 0}, {"1", 1, 0}, {"2", 2, 0},
      {"0", 0, 0},   {"5", 5, 1},    {"-1", -1, 1},    {"3", 3, 1}, {"Air", -1, 1},
  };
  for (const auto& c : cases) {
    testing::ServiceScope services;
    TScriptEngine engine(nullptr);
    engine.CurrentLine = 4;
    int32_t kind = 99;
    EXPECT_EQ(engine.ParseUnitKind(c.text, kind), c.result) << c.text;
    EXPECT_EQ(kind, c.kind) << c.text;
    if (c.result == 0) {
      EXPECT_TRUE(engine.Report.empty()) << c.text;
    } else {
      EXPECT_EQ(engine.Report, (Lines{std::string("Line 4:  => SetKind command, failed to recognize this kind:  ") + c.text}))
          << c.text;
    }
  }
}

TEST(ScriptServicesTest, AFreshEngineWorksOnRegisterZero) {
  testing::ServiceScope services;
  TScriptEngine engine(nullptr);
  EXPECT_EQ(engine.ActiveRegister, 0);
  EXPECT_EQ(engine.PendingName, "_genName");
  EXPECT_EQ(engine.PendingType, -1);
  EXPECT_EQ(CountLogLines("Owner is not a TGameSim"), 1);
}

}  // namespace
}  // namespace tolk
