// Tests of the localized strings: the key table, loading the LocalStrings files, Localize, FormatLocal and the turn names.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/local_texts.h"
#include "core/log.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::ServiceScope;
using testing::TempFolder;

// Every line gets a line end, the last one too, so an empty text in the list becomes a blank line
// in the file.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The number of pending log lines that hold both texts.
int LocalStringsLogLinesWith(const std::string& first, const std::string& second) {
  // All log buffers are searched, and a line counts once if it holds both texts, in whatever order
  // they stand.
  int found = 0;
  for (const auto& buffer : LogBuffers)
    for (const std::string& line : buffer)
      if (line.find(first) != std::string::npos && line.find(second) != std::string::npos) ++found;
  return found;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  // The length test must come first: for a tail longer than the text the unsigned subtraction
  // would wrap to a huge position and compare would throw.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A clean parser, clean text globals and a Settings folder in a scratch folder.
class LocalStringsTest : public ::testing::Test {
 protected:
  // Parser, texts and settings are program-wide, so each test sets them itself instead of relying
  // on what ran before. Temp is a member and is therefore already built here, which lets the body
  // use its root for the paths.
  LocalStringsTest() {
    TFileParser::Reset();
    ResetLocalStrings();
    SettingsFolder = Temp.Root + "Settings";
    LocalStringsMask = Temp.Root + "Settings\\LocalStrings*.csv";
    Language = 0;
    GameAcronym = "TLK";
    GameVersion = "0.2";
    TurnsPerYear = 12;
  }
  // The globals outlive the fixture, so they are put back for tests that do not use it. This body
  // runs before Temp is destroyed; afterwards no global path should still point into the scratch
  // folder.
  ~LocalStringsTest() override {
    TFileParser::Reset();
    ResetLocalStrings();
    SettingsFolder.clear();
    LocalStringsMask.clear();
    Language = 0;
    GameAcronym.clear();
    GameVersion.clear();
    TurnsPerYear = 12;
  }
  // LoadLocalStrings finds its files by mask, so a name must match LocalStrings*.csv to be loaded;
  // any other name can be reached just by its path.
  void WriteStrings(const std::string& name, const std::vector<std::string>& lines) {
    Temp.Write("Settings/" + name, Lines(lines));
  }

  ServiceScope Services;
  TempFolder Temp;
};

// ---- The key table ----

TEST(LocalStringTable, HoldsEveryKeyOnceAndTheFamiliesBetweenStrTempAndStrTurnName) {
  const auto table = LocalStringTable();
  std::set<std::string> keys;
  std::set<const std::string*> targets;
  // The row numbers start at -1 for "not met yet", which is also how a second Tips or TurnNames
  // row is noticed.
  int tipsRow = -1, turnsRow = -1, tempRow = -1, turnNameRow = -1, capitalStr = 0, images = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    const LocalStringRow& row = table[i];
    if (row.Kind == LocalStringRowKind::Tips) {
      EXPECT_EQ(tipsRow, -1) << "tips read twice";
      tipsRow = static_cast<int>(i);
      continue;
    }
    if (row.Kind == LocalStringRowKind::TurnNames) {
      EXPECT_EQ(turnsRow, -1) << "turn names read twice";
      turnsRow = static_cast<int>(i);
      continue;
    }
    ASSERT_NE(row.Target, nullptr) << row.Key;
    const std::string key = row.Key;
    // A repeated key is skipped before the target check and the counters, so the totals below
    // count distinct keys and a key may fill a second global.
    if (!keys.insert(key).second) continue;  // a second header set reading a key again
    EXPECT_TRUE(targets.insert(row.Target).second) << key << " shares its global";
    if (key == "strTemp") tempRow = static_cast<int>(i);
    if (key == "strTurnName") turnNameRow = static_cast<int>(i);
    // The comparison minds case: "Str" and "str" are different prefixes here, and a key that
    // starts with neither of these nor "Img" fails the test.
    if (key.rfind("Str", 0) == 0) ++capitalStr;
    else if (key.rfind("Img", 0) == 0) ++images;
    else { EXPECT_EQ(key.rfind("str", 0), 0u) << key; }
  }
  // Adding a key to the table or removing one changes this total, so the number has to be updated
  // along with the table.
  EXPECT_EQ(keys.size(), 1414u);
  EXPECT_EQ(capitalStr, 3);
  EXPECT_EQ(images, 2);
  ASSERT_NE(tempRow, -1);
  // These four rows must follow each other directly: strTemp, the tips, the turn names,
  // strTurnName. If tempRow were still -1, the first comparison would pass for a tips row at 0,
  // hence the assertion before it.
  EXPECT_EQ(tipsRow, tempRow + 1);
  EXPECT_EQ(turnsRow, tipsRow + 1);
  EXPECT_EQ(turnNameRow, turnsRow + 1);
}

TEST(LocalStringTable, FillsTheGlobalsTheLoggerAndTheDialogShow) {
  const struct {
    const char* Key;
    const std::string* Global;
  } expected[] = {
      {"strCriticalErrorPart1", &strCriticalErrorPart1},       {"strCriticalErrorPart2", &strCriticalErrorPart2},
      {"strCriticalErrorPart3", &strCriticalErrorPart3},       {"strCriticalErrorFDBPart1", &strCriticalErrorFDBPart1},
      {"strCriticalErrorFDBPart2", &strCriticalErrorFDBPart2}, {"strCriticalErrorFDBPart3", &strCriticalErrorFDBPart3},
      {"strCriticalErrorFDBPart4", &strCriticalErrorFDBPart4}, {"strStallingErrorPart1", &strStallingErrorPart1},
      {"strStallingErrorPart2", &strStallingErrorPart2},       {"strAccessErrorPart1", &strAccessErrorPart1},
      {"strAccessErrorPart2", &strAccessErrorPart2},           {"strBtnYesCaption", &strBtnYesCaption},
      {"strDlgMessageCaption", &strDlgMessageCaption},         {"strVersionUpd", &strVersionUpd},
      {"strMailSend", &strMailSend},                           {"StrIntercept", &StrIntercept},
      {"ImgSplishScreen", &ImgSplishScreen},
  };
  for (const auto& e : expected) {
    // Addresses are compared, not texts, so a row that fills some other string with the same
    // contents would not pass. The count also catches a key that is absent or listed twice.
    int rows = 0;
    for (const LocalStringRow& row : LocalStringTable())
      if (row.Kind == LocalStringRowKind::Key && std::string(row.Key) == e.Key) {
        ++rows;
        EXPECT_EQ(row.Target, e.Global) << e.Key;
      }
    EXPECT_EQ(rows, 1) << e.Key;
  }
}

TEST(LocalStringTable, SecondSortListHeadersReadTheSharedKeysInOrder) {
  const std::vector<std::string> keys = {"strSortColumn0",   "strSortColumn1", "strSortColumnGL2",
                                         "strSortColumn3",   "strSortColumn5", "strSortColumn7",
                                         "strSortColumn8",   "strSortColumnGL7", "strSortColumnGL8"};
  // Each header is found by the address of its array element. An element that no row fills leaves
  // its text here empty, and the comparison with the expected keys then fails.
  std::vector<std::string> read(keys.size());
  for (const LocalStringRow& row : LocalStringTable())
    for (size_t i = 0; i < keys.size(); ++i)
      if (row.Target == &SecondSortListHeaders[i]) read[i] = row.Key;
  EXPECT_EQ(read, keys);
}

// ---- Loading ----

// Two files in two languages: first file wins for ordinary keys, the last for
// tips and turn names; empty columns are skipped; a record without ";" is
// the same in every language.
class TwoFilesTest : public LocalStringsTest {
 protected:
  // The two files overlap on purpose: strYes, strGameEnded, strTip_0_3 and strTurn12_0 stand in
  // both, so the tests can tell which file supplied a text. The first file also holds the odd
  // records, such as an empty English column, a key in capitals and a line with "=" and no
  // columns.
  void WriteTwoFiles() {
    WriteStrings("LocalStrings1.csv",
                 {
                     "Key;English;French",
                     "strYes;Yes;Oui",
                     "strNo;;Non",
                     "strUnknown = Unknown",
                     "strDay;  =\tDay  ;Jour",
                     "strDays;Days // plural;Jours // pluriel",
                     "STRTURNS;Turns;Tours",
                     "strGameEnded;;",
                     "strPrice;Cost $5 each;Prix $5",
                     "strMailSend;Line one\xA7Line two;Ligne un\xA7Ligne deux",
                     "strSortColumn0;Name;Nom",
                     "strSortColumnGL2;Group;Groupe",
                     "strTip_0_0;Tip A0;Astuce A0",
                     "strTip_0_3;Tip A3;Astuce A3",
                     "strTurn12_0;JanA;JanvA",
                     "strTurn12_1;FebA;FevA",
                 });
    // From the GAMESTRINGS line on, records define game strings, whose names are found with or
    // without "$". The commented record must not register, and $Inf and $Ab are there to be
    // refused.
    WriteStrings("LocalStrings2.csv",
                 {
                     "strYes;Yes B;Oui B",
                     "strGameEnded;Over;Fini",
                     "strCredits0;Credits;G\xE9n\xE9rique",
                     "strTip_0_3;Tip B3;Astuce B3",
                     "strTurn12_0;JanB;JanvB",
                     "== GAMESTRINGS ==",
                     "$Infantry;Foot;Infanterie",
                     "$Inf;Short;Court",
                     "// $Skipped;Skipped;Saut\xE9",
                     "$Ab;x;y",
                     "\t Cannon  ;Gun;Canon",  // blanks about a name are not part of it
                 });
  }
};

TEST_F(TwoFilesTest, ReadsTheChosenColumnOfEachKey) {
  struct Case {
    int32_t Language;
    // The texts are fetched through functions because the table is built before anything is
    // loaded; a string copied into it here would hold the value from before the load.
    std::string (*Read)();
    std::string Expected;
  } cases[] = {
      {0, [] { return strYes; }, "Yes"},
      {1, [] { return strYes; }, "Oui"},
      {0, [] { return strNo; }, "Non"},  // the empty English column does not count
      {1, [] { return strNo; }, ""},     // too few columns
      {0, [] { return strUnknown; }, "Unknown"},
      {1, [] { return strUnknown; }, "Unknown"},
      {0, [] { return strDay; }, "Day"},
      {1, [] { return strDay; }, "Jour"},
      {0, [] { return strDays; }, "Days // plural"},
      {1, [] { return strDays; }, "Jours // pluriel"},
      {0, [] { return strTurns; }, "Turns"},
      {1, [] { return strTurns; }, "Tours"},
      {0, [] { return strGameEnded; }, "Over"},  // empty in the first file, filled by the second
      {1, [] { return strGameEnded; }, "Fini"},
      {0, [] { return strPrice; }, "Cost 5 EACH"},  // an unknown "$" name runs to the ";" and is upper-cased
      {1, [] { return strPrice; }, "Prix 5"},
      {0, [] { return strMailSend; }, "Line one\rLine two"},
      {1, [] { return strMailSend; }, "Ligne un\rLigne deux"},
      {0, [] { return strCredits0; }, "Credits"},
      {1, [] { return strCredits0; }, "G\xE9n\xE9rique"},
      {0, [] { return strCredits1; }, ""},
      {0, [] { return strSortColumn0; }, "Name"},
      {1, [] { return SecondSortListHeaders[0]; }, "Nom"},
      {0, [] { return SecondSortListHeaders[2]; }, "Group"},
      {0, [] { return strSortColumnGL2; }, "Group"},
      {0, [] { return SecondSortListHeaders[1]; }, ""},
      {0, [] { return Tips[0]; }, "Tip A0"},
      {1, [] { return Tips[3]; }, "Astuce B3"},
      {0, [] { return TurnNames[0]; }, "JanB"},
      {1, [] { return TurnNames[0]; }, "JanvB"},
      {0, [] { return TurnNames[1]; }, "FebA"},
      {0, [] { return TurnNames[2]; }, ""},
  };
  WriteTwoFiles();
  // Both resets are needed in each round: an ordinary key keeps the first text it gets, so English
  // texts or cached lines left behind could hide what the French column gives.
  for (int32_t language : {0, 1}) {
    TFileParser::Reset();
    ResetLocalStrings();
    Language = language;
    LoadLocalStrings();
    // The cases index Tips directly, so a wrong size has to stop the test before they run.
    ASSERT_EQ(Tips.size(), 31u);
    for (const Case& c : cases) {
      if (c.Language == language) {
        EXPECT_EQ(c.Read(), c.Expected) << "language " << language << ", expected " << c.Expected;
      }
    }
    // After loading, the global names the last file read. LoadTurnNames takes its names from the
    // file this global points to.
    EXPECT_TRUE(EndsWith(LocalStringsFile, "LocalStrings2.csv")) << LocalStringsFile;
    EXPECT_EQ(TurnsPerYear, 12);
  }
}

// Localize looks in what the parser registered, not in the globals, and the two can differ. With
// both files loaded strGameEnded holds "Over" while Localize gives the empty text registered
// first, and TurnNames[0] is "JanB" while strTurn12_0 gives "JanA". A key found nowhere comes back
// exactly as it was asked for, "$" included.
TEST_F(TwoFilesTest, RegistersKeysAndGameStringsForLocalize) {
  WriteTwoFiles();
  LoadLocalStrings();
  struct Case {
    std::string Key, Expected;
  } cases[] = {
      {"", ""},
      {"strYes", "Yes"},
      {"$strYes", "Yes"},
      {"STRYES", "Yes"},
      {"strGameEnded", ""},  // the empty text registered by the first file stays
      {"strNoSuchKey", "strNoSuchKey"},
      {"strCredits1", "strCredits1"},  // a key no file holds
      {"$Infantry", "Foot"},
      {"Infantry", "Foot"},
      {"$Inf", "$Inf"},  // refused as too short
      {"$Skipped", "$Skipped"},
      {"$Ab", "$Ab"},
      {"$Cannon", "Gun"},
      {"cannon", "Gun"},
      {"strTurn12_0", "JanA"},  // the parse variable keeps the first text
      {"$", "$"},
  };
  for (const Case& c : cases) EXPECT_EQ(Localize(c.Key), c.Expected) << c.Key;
  EXPECT_EQ(CountLogLines("Alias too short at line"), 1);
  EXPECT_EQ(CountLogLines("Alias too short at line 7 need at least 3 chars (ignored): INF Short in file:"), 1);
  EXPECT_EQ(LocalStringsLogLinesWith("(Reporting)  System local strings loaded from", LocalStringsFile), 1);
  EXPECT_EQ(VersionCaption, "TLK 0.2");
  // Neither file sets strVersionUpd, so this is the built-in default.
  EXPECT_EQ(strVersionUpd, "0.7.5.0");
}

TEST_F(LocalStringsTest, LocalizeFallsBackOnAliasesAndGivesTheKeyBack) {
  TFileParser::AddParseVar("strYes", "Yes");
  TFileParser::AddAlias("BasePrice", "100");
  // An alias that leads to another "$" name is not followed: asking for "Loop" gives "Loop" back,
  // not "$Other".
  TFileParser::AddAlias("Loop", "$Other");
  struct Case {
    std::string Key, Expected;
  } cases[] = {
      {"strYes", "Yes"},       {"$STRYES", "Yes"},      {"BasePrice", "100"}, {"$baseprice", "100"},
      {"$NoSuch", "$NoSuch"}, {"NoSuch", "NoSuch"},    {"Loop", "Loop"},     {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Localize(c.Key), c.Expected) << c.Key;
}

TEST_F(LocalStringsTest, AnEarlierAliasTurnsAGameStringNameIntoItsValue) {
  // Names of known aliases are replaced by their value before the record is registered. "$Cavalry"
  // turns into "3", which is too short for a name, so the record is refused and Localize later
  // finds the old alias.
  TFileParser::AddAlias("Cavalry", "3");
  Language = 1;
  WriteStrings("LocalStrings.csv", {"strYes;Yes;Oui", "GAMESTRINGS", "$Cavalry;Cavalry;Cavalerie",
                                    "$Lancers;Lancers;Lanciers"});
  LoadLocalStrings();
  EXPECT_EQ(Localize("$Cavalry"), "3");
  EXPECT_EQ(Localize("$Lancers"), "Lanciers");
  EXPECT_EQ(CountLogLines("need at least 3 chars (ignored): 3 Cavalerie in file:"), 1);
  // Game-string names are definitions: no unknown-alias report for them, and
  // the report is on again afterwards.
  EXPECT_EQ(CountLogLines("Unknown alias"), 0);
  // The load switches this report off while it reads the names, so it must be switched on again
  // before returning, or later mistakes in other files would go unlogged.
  EXPECT_TRUE(TFileParser::ReportUnknownAliases);
}

TEST_F(LocalStringsTest, WithoutAFileNothingIsReadAndTheFailureIsCritical) {
  LoadLocalStrings();
  // The blank before the mask belongs to the searched text, so the path must stand as a separate
  // word in the message.
  EXPECT_EQ(LocalStringsLogLinesWith("[Critical ]  ULocalize.LoadLocalStrings, file not", " " + LocalStringsMask), 1);
  // The closing line is logged even when no file was found, so its presence alone does not prove
  // that texts were loaded.
  EXPECT_EQ(CountLogLines("System local strings loaded from"), 1);
  // Without a file neither the caption nor the version default is filled in, although GameVersion
  // is set.
  EXPECT_EQ(VersionCaption, "");
  EXPECT_EQ(strVersionUpd, "");
  EXPECT_EQ(Tips.size(), 31u);
}

TEST_F(LocalStringsTest, VersionCaptionAndVersionDefaults) {
  struct Case {
    std::string Version, FileVersionUpd, Caption, VersionUpd;
  } cases[] = {
      {"0.2", "", "TLK 0.2", "0.7.5.0"},
      {"", "", "TLK 1.03  release candidate 2", "0.7.5.0"},
      {"0.2", "0.1.0.0", "TLK 0.2", "0.1.0.0"},
  };
  for (const Case& c : cases) {
    // The same file is rewritten in each round and strVersionUpd keeps its text between loads, so
    // without the resets the third round could still see the default of the second.
    TFileParser::Reset();
    ResetLocalStrings();
    GameVersion = c.Version;
    // An empty version writes a blank line in place of the record, so the key is missing from the
    // file and the default applies.
    WriteStrings("LocalStrings.csv", {"strYes;Yes", c.FileVersionUpd.empty() ? "" : "strVersionUpd;" + c.FileVersionUpd});
    LoadLocalStrings();
    EXPECT_EQ(VersionCaption, c.Caption);
    EXPECT_EQ(strVersionUpd, c.VersionUpd);
  }
}

TEST_F(LocalStringsTest, TipsFollowTipCount) {
  // The count limits what is read as well as the size of the list: with 2, strTip_0_2 is neither
  // stored nor registered, so Localize hands its key back.
  TipCount = 2;
  WriteStrings("LocalStrings.csv", {"strTip_0_0;First", "strTip_0_1;Second", "strTip_0_2;Third"});
  LoadLocalStrings();
  EXPECT_EQ(Tips, (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(Localize("strTip_0_2"), "strTip_0_2");
}

TEST_F(LocalStringsTest, PrepareLocalFileRewritesRecordsForTheLanguage) {
  Language = 1;
  // Empty columns do not count, and the key is word 0, so the text is word Language + 1. For
  // language 1, ";;strA;;B;C" has the words strA, B and C, and word 2 gives "strA=C"; "strB;;" has
  // just its key and gives "strB=". Lines without ";" pass through unchanged.
  WriteStrings("LocalStrings.csv", {"strYes;Yes;Oui", "plain line", "strNo = No", ";;strA;;B;C", "strB;;"});
  LocalStringsFile = Temp.Root + "Settings\\LocalStrings.csv";
  const std::vector<std::string>* lines = PrepareLocalFile();
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(*lines, (std::vector<std::string>{"strYes=Oui", "plain line", "strNo = No", "strA=C", "strB="}));
  // A language whose column is the key's gives the key; one before it or past the last gives no text.
  const struct {
    // The same count explains these rows: language -1 picks word 0, the key itself, while -5 and 2
    // pick words -4 and 3, which do not exist.
    int32_t Language;
    std::vector<std::string> Expected;
  } others[] = {
      {-1, {"strYes=strYes", "plain line", "strNo = No", "strA=strA", "strB=strB"}},
      {-5, {"strYes=", "plain line", "strNo = No", "strA=", "strB="}},
      {2, {"strYes=", "plain line", "strNo = No", "strA=", "strB="}},
  };
  for (const auto& other : others) {
    Language = other.Language;
    lines = PrepareLocalFile();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(*lines, other.Expected) << other.Language;
  }
  Language = 1;

  LocalStringsFile = Temp.Root + "Settings\\Missing.csv";
  // A path that cannot be read and an empty path both give a null pointer, so callers must test
  // the result before using the lines.
  EXPECT_EQ(PrepareLocalFile(), nullptr);
  LocalStringsFile.clear();
  EXPECT_EQ(PrepareLocalFile(), nullptr);
}

// The demo mod's texts: every text the program shows so far, in both languages.
TEST_F(LocalStringsTest, DemoModHasTheTextsTheProgramShows) {
  for (int32_t language : {0, 1}) {
    TFileParser::Reset();
    ResetLocalStrings();
    // The loop over the year lengths below leaves 48 here, and the check of TurnNames[1] needs the
    // twelve month names.
    TurnsPerYear = 12;
    testing::LoadDemoModTexts(language);
    // The list is built anew after each load because it holds the address of Tips[0]; resizing
    // that vector may move its elements and leave an older address dangling.
    for (const std::string* text :
         {&strCriticalErrorPart1, &strCriticalErrorPart2, &strCriticalErrorPart3, &strCriticalErrorFDBPart1,
          &strCriticalErrorFDBPart2, &strCriticalErrorFDBPart3, &strCriticalErrorFDBPart4, &strStallingErrorPart1,
          &strStallingErrorPart2, &strAccessErrorPart1, &strAccessErrorPart2, &strBtnYesCaption, &strBtnNoCaption,
          &strBtnOkCaption, &strBtnCancelCaption, &strBtnAbortCaption, &strBtnIgnoreCaption, &strBtnAllCaption,
          &strBtnNoToAllCaption, &strBtnYesToAllCaption, &strDlgWarningCaption, &strDlgErrorCaption,
          &strDlgInformationCaption, &strDlgConfirmationCaption, &strDlgMessageCaption, &strYes, &strNo,
          &strUnknown, &Tips[0]})
      EXPECT_FALSE(text->empty()) << "language " << language;
    const bool french = language == 1;
    EXPECT_EQ(strYes, french ? "Oui" : "Yes");
    // The texts hold accented letters as single bytes. A \x escape swallows every hexadecimal
    // digit that follows it, so when adding a text whose next letter is a to f, split the literal
    // after the escape.
    EXPECT_EQ(TurnNames[1], french ? "F\xE9vrier" : "February");
    EXPECT_EQ(Localize("$Forest"), french ? "For\xEAt" : "Forest");
    EXPECT_EQ(Localize("$BasePrice"), "100");
    // The section sign (0xA7) in a file text becomes a carriage return on loading, so this fails
    // if the demo text loses its line marks.
    EXPECT_NE(strMailSend.find('\r'), std::string::npos);
    // Each of these year lengths has its own set of keys, strTurn4_, strTurn12_, strTurn24_ and
    // strTurn48_, and the files need names for all of them in both languages.
    for (int turns : {4, 12, 24, 48}) {
      TurnsPerYear = turns;
      LoadTurnNames();
      for (int i = 0; i < turns; ++i) EXPECT_FALSE(TurnNames[i].empty()) << turns << " turns, " << i;
    }
    EXPECT_EQ(CountLogLines("Alias too short"), 0);
    EXPECT_EQ(CountLogLines("[Error"), 0);
  }
}

// The status texts of the interface handlers: each one must be found in both
// languages (a key missing from the file is shown bare to the player) and hold
// one placeholder (0xA4) for each value its handler fills in, no fewer, no more.
TEST_F(LocalStringsTest, DemoModHasTheInterfaceStatusTexts) {
  struct Case {
    std::string key;
    // A text added here needs the exact number of values its handler passes: FormatLocal leaves
    // surplus placeholders visible and drops surplus values.
    int places;
  };
  std::vector<Case> cases = {
      {"strNotEnoughAssetsUnits", 0}, {"strNoDropDecision", 0}, {"strDropOnMapOnly", 0}, {"strOnlyOneLandGrpOp", 0},
      {"strOnlyOneNavGrpOp", 0}, {"strAbortingDisembark", 0}, {"strLoadingGrpNewOp", 0},
      {"strNoLandMoveAfterFleet", 0}, {"strExcludingTransport", 0}, {"strNotEnoughTransport", 0},
      {"strHasBoardedFleet", 2}, {"strWillBoardFleet", 2}, {"strNewGroupCreated", 1}, {"strNoPathFoundArmy", 0},
      {"strNoPathFoundFleet", 0}, {"strNoPathFoundGeneric", 0}, {"strImpossibleCost", 0}, {"strImpBlockState", 0},
      {"strImpAreaBound", 0}, {"strImpStraitBlock", 0}, {"strImpWrongWater", 0}, {"strImpWrongLand", 0},
      {"strImpSurrounded", 0}, {"strUnitRedeployProcedure", 0}, {"strFinalizeRedeploy", 2}, {"strAbortedRedeploy", 1},
      {"strIllegalRegionChoosen", 0}, {"strDistUnloadChooseRegion", 0}, {"strDistUnloadRegionChoosen", 1},
      {"strCombOnlyOneSelected", 0}, {"strCombSelectionHasHQ", 0}, {"strCombMaxAllowed", 2},
      {"strCombNbInCuSelect", 1}, {"strCombHQCanReceiveTitle", 1}, {"strCombMustHave", 2}, {"strCombOptionally", 2},
      {"strCombMandatory", 2}, {"strCombCantGeneric", 0}, {"strSentryOneTurn", 0}, {"strSentryRemoved", 0},
      {"strStrucNoReactivateStrike", 0}, {"rgd_Msg_DecisionCantRemove", 2}, {"rgd_Msg_DecisionRemoved", 2},
      {"strMapJumpBounded", 0}};
  for (const char* overlay :
       {"strNoOverlay", "strAllControlsOverlay", "strSupplyLevel", "strVPOverlay", "strLoyaltyLevel",
        "strStatesOverlay", "strGrdRegionsOverlay", "strWeatherZoneOverlay", "strWeatherStatusOverlay",
        "strEcoCollPointsOverlay", "strTradeAreaStatusOverlay", "strTradeAreaOverlay", "strColPenOverlay",
        "strColoniesOverlay", "strSOIWorthOverlay", "strRevoltRisksOverlay", "strPopEthnicsBehavOverlay",
        "strDiploStatusOverlay", "strMetropolOverlay", "strDeJureOverlay", "strRelationshipsOverlay"})
    cases.push_back({overlay, 0});
  // The keys are composed from the filter number: strMapFilter0Hint to strMapFilter3Hint.
  for (int filter = 0; filter <= 3; ++filter) cases.push_back({"strMapFilter" + std::to_string(filter) + "Hint", 0});
  for (int32_t language : {0, 1}) {
    TFileParser::Reset();
    ResetLocalStrings();
    testing::LoadDemoModTexts(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key + " in language " + std::to_string(language));
      const std::string text = Localize(c.key);
      ASSERT_FALSE(text.empty());
      // Localize hands an unknown key back unchanged, so a result equal to the key means that the
      // file has no such record.
      EXPECT_NE(text, c.key) << "the text is missing";
      EXPECT_EQ(std::count(text.begin(), text.end(), '\xA4'), c.places) << text;
    }
    EXPECT_EQ(CountLogLines("[Error"), 0);
  }
}

// ---- Turn names ----

class TurnNamesTest : public LocalStringsTest {
 protected:
  // Each year length has its own letter (M for 12, S for 4, W for 48), so a name shows which set
  // it came from: strTurn4_2 gives "S2". There are no names for 24 turns in this file.
  TurnNamesTest() {
    std::vector<std::string> lines;
    for (int i = 0; i < 12; ++i) lines.push_back("strTurn12_" + std::to_string(i) + ";M" + std::to_string(i));
    for (int i = 0; i < 4; ++i) lines.push_back("strTurn4_" + std::to_string(i) + ";S" + std::to_string(i));
    for (int i = 0; i < 48; ++i) lines.push_back("strTurn48_" + std::to_string(i) + ";W" + std::to_string(i));
    WriteStrings("LocalStrings.csv", lines);
    // These tests call LoadTurnNames without LoadLocalStrings, which would otherwise set the
    // current file.
    LocalStringsFile = Temp.Root + "Settings\\LocalStrings.csv";
  }
  // The count must not exceed the size of TurnNames, since the iterator range is not checked; the
  // tests go up to 48.
  std::vector<std::string> Names(int count) const { return {TurnNames.begin(), TurnNames.begin() + count}; }
  // The end is exclusive: Numbered("M", 4, 12) gives M4 to M11.
  static std::vector<std::string> Numbered(const std::string& prefix, int from, int to) {
    std::vector<std::string> names;
    for (int i = from; i < to; ++i) names.push_back(prefix + std::to_string(i));
    return names;
  }
};

TEST_F(TurnNamesTest, ReadsTheNamesOfTheYearAndKeepsTheRest) {
  TurnsPerYear = 12;
  LoadTurnNames();
  EXPECT_EQ(Names(12), Numbered("M", 0, 12));
  EXPECT_EQ(TurnNames[12], "");

  TurnsPerYear = 4;
  LoadTurnNames();
  EXPECT_EQ(TurnsPerYear, 4);
  // Going from 12 to 4 turns overwrites just the first four places, so the list reads S0 to S3
  // followed by the old M4 to M11. Code that shows turn names must therefore stay below
  // TurnsPerYear.
  std::vector<std::string> expected = Numbered("S", 0, 4);
  for (const std::string& name : Numbered("M", 4, 12)) expected.push_back(name);
  EXPECT_EQ(Names(12), expected);

  TurnsPerYear = 48;
  LoadTurnNames();
  EXPECT_EQ(Names(48), Numbered("W", 0, 48));
}

TEST_F(TurnNamesTest, AnInvalidNumberOfTurnsBecomesTwelve) {
  for (int32_t turns : {0, 5, -4, 1000}) {
    // Names are not cleared by a load, so without this the M names of the previous round would
    // satisfy the check even if nothing were read.
    for (std::string& name : TurnNames) name.clear();
    TurnsPerYear = turns;
    LoadTurnNames();
    EXPECT_EQ(TurnsPerYear, 12) << turns;
    EXPECT_EQ(Names(12), Numbered("M", 0, 12)) << turns;
  }
}

TEST_F(TurnNamesTest, RereadsTheFileWhenTheCacheHoldsAnother) {
  // The other file holds the same key with a wrong text. If LoadTurnNames took whatever the parser
  // had cached, TurnNames[0] would become "Wrong".
  Temp.Write("Other.ini", "strTurn12_0 = Wrong\r\n");
  TFileParser::PreLoad(Temp.Root + "Other.ini");
  LoadTurnNames();
  EXPECT_EQ(TurnNames[0], "M0");
  EXPECT_EQ(TFileParser::CachedFileName(), LocalStringsFile);
}

TEST_F(TurnNamesTest, AMissingFileLeavesTheNames) {
  TurnNames[0] = "Kept";
  LocalStringsFile = Temp.Root + "Settings\\Gone.csv";
  // The number of turns is corrected before or regardless of the reading: 7 becomes 12 although
  // the file does not exist, and the names stay as they were.
  TurnsPerYear = 7;
  LoadTurnNames();
  EXPECT_EQ(TurnsPerYear, 12);
  EXPECT_EQ(TurnNames[0], "Kept");
}

// ---- FormatLocal ----

TEST(FormatLocal, FillsOnePlaceholderPerValue) {
  // Values are filled in one after another, each at the first placeholder then in the text. In the
  // third case the first value turns the template into x, sign, sign; "y" then takes the sign that
  // came with the first value, which leaves "xy" and one sign. Values holding the placeholder thus
  // shift those after them.
  struct Case {
    std::string Template;
    std::vector<std::string> Values;
    char Placeholder;
    std::string Expected;
  } cases[] = {
      {"A \xA4 B \xA4", {"1"}, '\xA4', "A 1 B \xA4"},         // too few values
      {"A \xA4", {"1", "2"}, '\xA4', "A 1"},                  // too many: the rest is dropped
      {"\xA4\xA4", {"x\xA4", "y"}, '\xA4', "xy\xA4"},         // a value's own sign is filled next
      {"\xA4 of \xA4", {"3", "5"}, '\xA4', "3 of 5"},
      {"", {"a"}, '\xA4', ""},
      {"none", {}, '\xA4', "none"},
      {"%-%", {"a", "b"}, '%', "a-b"},
      {"\xA4", {""}, '\xA4', ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatLocal(c.Template, c.Values, c.Placeholder), c.Expected) << c.Template;
}

// A key is found on the first prepared line that holds it, whatever the case
// of either and the blanks around the line's key; a line with neither ";"
// nor "=" holds no key, and a key no line holds leaves its text as it was.
TEST_F(LocalStringsTest, AKeyIsReadFromTheFirstLineThatHoldsItInAnyCase) {
  // Within one file the first line wins for tips too, unlike between files, where the last one
  // does. The bare "strDay" line must be passed over so that the record below it is found.
  WriteStrings("LocalStrings.csv", {
                                       "STRYES;Upper;Haut",
                                       "strYes;Lower;Bas",
                                       "  strNo  ;No spaced;Non espace",
                                       "strDay",
                                       "strDay;Day;Jour",
                                       "strTip_0_1;Tip one;Astuce un",
                                       "STRTIP_0_1;Other;Autre",
                                   });
  struct Case {
    int32_t Language;
    std::string (*Read)();
    std::string Expected;
  } cases[] = {
      {0, [] { return strYes; }, "Upper"},   {1, [] { return strYes; }, "Haut"},
      {0, [] { return strNo; }, "No spaced"}, {1, [] { return strNo; }, "Non espace"},
      {0, [] { return strDay; }, "Day"},     {1, [] { return strDay; }, "Jour"},
      {0, [] { return Tips[1]; }, "Tip one"}, {1, [] { return Tips[1]; }, "Astuce un"},
      {0, [] { return strUnknown; }, ""},    {1, [] { return strUnknown; }, ""},
  };
  for (int32_t language : {0, 1}) {
    TFileParser::Reset();
    ResetLocalStrings();
    Language = language;
    LoadLocalStrings();
    for (const Case& c : cases) {
      if (c.Language == language) {
        EXPECT_EQ(c.Read(), c.Expected) << "language " << language;
      }
    }
  }
}

// A second preparation of the same file gives the lines of the first without
// making them again while the parser holds the same lines and the language
// is the same; a change of either gives lines made afresh.
TEST_F(LocalStringsTest, APreparationIsMadeAgainOnlyWhenItsSourceChanged) {
  WriteStrings("LocalStrings.csv", {"strA;  alpha ;alfa", "strB;beta;  beta2", "  strC = x  "});
  WriteStrings("Other.csv", {"strA;other"});
  LocalStringsFile = Temp.Root + "Settings\\LocalStrings.csv";
  const std::vector<std::string>* first = PrepareLocalFile();
  ASSERT_NE(first, nullptr);
  // A copy is kept because the pointer leads to lines owned by the localization code, which a
  // later preparation may replace.
  const std::vector<std::string> english = *first;
  // Blanks inside the chosen column survive the preparation; "  alpha " keeps its own. Trimming is
  // left to the later reading of the value.
  EXPECT_EQ(english, (std::vector<std::string>{"strA=  alpha ", "strB=beta", "  strC = x  "}));
  const uint64_t version = TFileParser::CacheVersion();
  // The same address and an unchanged cache version together show that the second call neither
  // built new lines nor touched the parser's cache.
  EXPECT_EQ(PrepareLocalFile(), first);
  EXPECT_EQ(*PrepareLocalFile(), english);
  EXPECT_EQ(TFileParser::CacheVersion(), version);

  // Another language.
  Language = 1;
  EXPECT_EQ(*PrepareLocalFile(), (std::vector<std::string>{"strA=alfa", "strB=  beta2", "  strC = x  "}));
  Language = 0;
  EXPECT_EQ(*PrepareLocalFile(), english);

  // A read that trims a cached line, or another file loaded meanwhile.
  EXPECT_EQ(TFileParser::ReadValue(LocalStringsFile, "strC", "", false), "x");
  EXPECT_NE(TFileParser::CacheVersion(), version);
  EXPECT_EQ(*PrepareLocalFile(), (std::vector<std::string>{"strA=  alpha ", "strB=beta", "strC = x"}));
  // Loading another file pushes the first out of the parser's cache, so the rewritten text is read
  // from disk by the next preparation.
  ASSERT_TRUE(TFileParser::PreLoad(Temp.Root + "Settings\\Other.csv"));
  Temp.Write("Settings/LocalStrings.csv", Lines({"strA;changed"}));
  EXPECT_EQ(*PrepareLocalFile(), (std::vector<std::string>{"strA=changed"}));
  // No file: nothing, and no lines kept from before.
  LocalStringsFile = Temp.Root + "Settings\\Missing.csv";
  EXPECT_EQ(PrepareLocalFile(), nullptr);
  LocalStringsFile = Temp.Root + "Settings\\LocalStrings.csv";
  // The failed call in between must not spoil the next one: with the path back in place, the lines
  // are prepared again in full.
  EXPECT_EQ(*PrepareLocalFile(), (std::vector<std::string>{"strA=changed"}));
}

}  // namespace
}  // namespace tolk
