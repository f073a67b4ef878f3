// Tests of the research definitions: reading res files with their reports, numbering, look-ups and the attribute modifiers.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "definitions/merchandise.h"
#include "diplomacy/research_defs.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::TempFolder;

// Puts the process-wide state (settings, file parser, named asset UIDs, log) back to its start
// before each test and gives a temporary folder to write res files into. A test writes definition
// texts under Research, loads them into a TResearchDefs and then checks both the fields read and
// the number of matching log lines. Faulty input is expected to show in the log, so the counts
// matter as much as the values.
class ResearchDefsTest : public ::testing::Test {
 protected:
  ResearchDefsTest() {
    ResetSettingsToDefaults();
    TFileParser::Reset();
    ResetNamedAssetUIDs();
    ResetLogger();
  }
  // This body runs before the members are destroyed. It is needed because tests assign globals
  // such as MoneyAssetUID and rulResearches directly, and a test that stops at a failed ASSERT
  // never reaches its own restoring lines.
  ~ResearchDefsTest() override {
    ResetSettingsToDefaults();
    TFileParser::Reset();
    ResetNamedAssetUIDs();
  }

  // The file name may hold a subfolder, as Sub/c.res does. Root is joined here and in ResearchPath
  // without a separator, so it has to end with one.
  void WriteResearch(const std::string& file, const std::string& body) { Folder.Write("Research/" + file, body); }
  std::string ResearchPath() const { return Folder.Root + "Research"; }
  // A file with every faction-modifier pair, so that only the keys a case is about are reported. The
  // keys of more come first: the first line of a key is the one read.
  static std::string Complete(int32_t uid, const std::string& name, const std::string& more = "") {
    return "UID = " + std::to_string(uid) + "\r\nKind = 1\r\nName = " + name + "\r\n" + more +
           "ModByFriendlyFaction = 0|0\r\nModByCooperativeFaction = 0|0\r\nModByFriendlyMonopol = 0|0\r\n"
           "ModByHostileFactionOnly = 0|0\r\nModByHostileMonopol = 0|0\r\nModByNeutralMonopol = 0|0\r\n"
           "ModByNeutralFaction = 0|0\r\n";
  }
  // Loads a table of one file.
  const TResearchDef* LoadOne(const std::string& more) {
    // Every call overwrites the same file with UID 0, so the definition is always found at index
    // 0.
    WriteResearch("one.res", Complete(0, "Steam engines", more));
    TFileParser::Reset();  // the file was read before under the same name
    // The assignment destroys the table of the previous call and its definitions with it, so a
    // pointer from an earlier LoadOne must not be used after this.
    table = std::make_unique<TResearchDefs>();
    table->LoadFromFile(ResearchPath());
    // The table keeps ownership of the definition. Null means that the load did not give exactly
    // one definition, which is why callers assert on the pointer before reading it.
    return table->Count() == 1 ? table->Get(0) : nullptr;
  }

  // Members are built in this order and destroyed in reverse: the services exist before the folder
  // and the table, and outlive both.
  testing::ServiceScope Services;
  TempFolder Folder;
  std::unique_ptr<TResearchDefs> table;
};

TEST_F(ResearchDefsTest, UidsInAnyFileOrderGiveIndexEqualToUid) {
  // In file name order the UIDs are 2, 0, 1, so index equal to UID can only come from ordering by
  // UID. The file in Sub shows that subfolders are read too.
  WriteResearch("a.res", Complete(2, "Railways"));
  WriteResearch("b.res", Complete(0, "Steam engines"));
  WriteResearch("Sub/c.res", Complete(1, "Telegraph"));
  TResearchDefs defs;
  EXPECT_EQ(defs.LoadFromFile(ResearchPath()), 3);
  ASSERT_EQ(defs.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(defs.Get(i)->UID, i);
  EXPECT_EQ(defs.Get(1)->Name, "Telegraph");
  EXPECT_EQ(CountLogLines("discrepancies"), 0);
  // The line carries two counts, definitions loaded and files found. Both are 3 here; the test
  // with a duplicate tells them apart.
  EXPECT_EQ(CountLogLinesWith({"TResearchDefs.LoadFromFile", "3", "Research loaded from", "3", "Research files, in",
                               "ms"}),
            1);
  EXPECT_EQ(defs.Last(), defs.Get(2));
}

TEST_F(ResearchDefsTest, ADuplicateKeepsTheFirstAndOnlyItCounts) {
  WriteResearch("a.res", Complete(0, "First zero"));
  WriteResearch("b.res", Complete(0, "Second zero"));
  TResearchDefs defs;
  EXPECT_EQ(defs.LoadFromFile(ResearchPath()), 1);
  ASSERT_EQ(defs.Count(), 1);
  EXPECT_EQ(defs.Get(0)->Name, "First zero");
  // Two files were read but one definition was kept, so the log line has 1 for the definitions and
  // 2 for the files, while the return value counts definitions only.
  EXPECT_EQ(CountLogLinesWith({"TResearchDefs.LoadFromFile", "1", "Research loaded from", "2", "Research files"}), 1);
}

TEST_F(ResearchDefsTest, AGapInTheUidsGivesOneCriticalLineNamingItsIndex) {
  // With UIDs 0, 1 and 3, index 2 is the first position without a definition of the same UID, and
  // that is the index the critical line has to name.
  WriteResearch("a.res", Complete(0, "Steam engines"));
  WriteResearch("b.res", Complete(1, "Telegraph"));
  WriteResearch("c.res", Complete(3, "Railways"));
  TResearchDefs defs;
  defs.LoadFromFile(ResearchPath());
  EXPECT_EQ(CountLogLines("discrepancies"), 1);
  EXPECT_EQ(CountLogLinesWith({"[Critical", "TResearchDefs.LoadFromFile", "Index 2", "discrepancies"}), 1);
  // The definition of UID 3 is still found by its UID; UID 2 is none.
  ASSERT_NE(defs.GetByUID(3), nullptr);
  EXPECT_EQ(defs.GetByUID(3)->Name, "Railways");
  EXPECT_EQ(defs.GetByUID(2), nullptr);
}

TEST_F(ResearchDefsTest, AnEmptyFolderOrResearchOffGivesAnEmptyTableWithoutReport) {
  // Nothing has been written to Research yet, so this load finds no files at all and has to return
  // 0 without a log line about discrepancies.
  TResearchDefs empty;
  EXPECT_EQ(empty.LoadFromFile(ResearchPath()), 0);
  EXPECT_EQ(empty.Count(), 0);
  WriteResearch("a.res", Complete(0, "Steam engines"));
  // The switch is read by the constructor that takes a path: when it is off, neither the
  // definitions nor the caption are filled, although a.res is there.
  rulResearches = false;
  TResearchDefs off(nullptr, ResearchPath());
  EXPECT_EQ(off.Count(), 0);
  EXPECT_TRUE(off.Caption.empty());
  rulResearches = true;
  TResearchDefs on(nullptr, ResearchPath());
  EXPECT_EQ(on.Count(), 1);
  EXPECT_EQ(on.Caption, "Research Definitions");
  EXPECT_EQ(CountLogLines("discrepancies"), 0);
  // A table left empty must not ask for the program to end.
  EXPECT_EQ(Services.Termination.Requests, 0);
}

TEST_F(ResearchDefsTest, LookupsOutsideTheTableGiveNothingWithAnErrorLine) {
  TResearchDefs empty;
  EXPECT_EQ(empty.Get(0), nullptr);
  EXPECT_EQ(empty.Last(), nullptr);
  // Get(0) on an empty table writes the one line counted here; Last() gives null without a report.
  EXPECT_EQ(CountLogLines("Research Index out of range (Index/MaxIndex):"), 1);

  WriteResearch("a.res", Complete(0, "Steam engines"));
  WriteResearch("b.res", Complete(1, "Telegraph"));
  TResearchDefs defs;
  defs.LoadFromFile(ResearchPath());
  // Drops the line written by the empty table above, so that the count after the loop covers the
  // GetByUID calls only.
  ResetLogger();
  struct Case {
    int32_t uid;
    bool found;
  } cases[] = {{-1, false}, {0, true}, {1, true}, {2, false}, {INT_MIN, false}, {INT_MAX, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uid);
    const TResearchDef* def = defs.GetByUID(c.uid);
    EXPECT_EQ(def != nullptr, c.found);
    if (def) {
      EXPECT_EQ(def->UID, c.uid) << "never another research in place of the one asked for";
    }
  }
  // One error line for each miss: -1, 2, INT_MIN and INT_MAX. The two UIDs that exist add none.
  EXPECT_EQ(CountLogLinesWith({"[Error", "TResearchDefs.Get", "Research Index out of range (Index/MaxIndex):"}), 4);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_EQ(Services.Termination.Requests, 0);
}

TEST_F(ResearchDefsTest, KeysTakeTheirValuesAndDefaults) {
  const TResearchDef* def = LoadOne(
      "ShortName = Steam\r\nText = Engines // not a comment\r\nCategory = 3\r\nBasePerc = 5\r\nProgressive = 1\r\n"
      "MinPerc = 10\r\nMaxPerc = 80\r\nBaseProg = 250\r\nMinProg = 50\r\nModByFriendlyFaction = 100|300\r\n"
      "BoostBonus = 1000\r\nTriggers = SteamAge\r\nTemplateFile = Research.sct\r\nFacModAdd = 3|4\r\n"
      "FacModRem = 1\r\nFactionTagMustBe = ard|VOL\r\nRIMustMaster = 7|8\r\nMinDate = 1850/01/01\r\n"
      "ModByEducation = -20\r\n");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Kind, 1);
  EXPECT_EQ(def->ShortName, "Steam");
  // The text after the two slashes belongs to the value; the parser must not cut it off.
  EXPECT_EQ(def->Text, "Engines // not a comment");
  EXPECT_EQ(def->Category, 3);
  EXPECT_EQ(def->BasePerc, 5);
  EXPECT_TRUE(def->Progressive);
  EXPECT_EQ(def->MinPerc, 10);
  EXPECT_EQ(def->MaxPerc, 80);
  EXPECT_EQ(def->BaseProg, 250);
  EXPECT_EQ(def->MinProg, 50);
  // A faction modifier is written as Value|Limit, so 100|300 fills both parts. It wins over the
  // 0|0 that Complete appends because it stands earlier in the file.
  EXPECT_EQ(def->ModByFriendlyFaction.Value, 100);
  EXPECT_EQ(def->ModByFriendlyFaction.Limit, 300);
  EXPECT_EQ(def->BoostBonus, 1000);
  EXPECT_EQ(def->Triggers, "SteamAge");
  EXPECT_EQ(def->TemplateFile, "Research.sct");
  // WriteToStr puts the separator after each number, the last one included, so the list 3|4 comes
  // back as "3|4|".
  EXPECT_EQ(def->FacModAdd.WriteToStr(), "3|4|");
  EXPECT_EQ(def->FacModRem.WriteToStr(), "1|");
  EXPECT_EQ(def->FactionTagMustBe, (std::vector<std::string>{"ard", "VOL"}));
  // The prerequisites are the numbers given under RIMustMaster.
  EXPECT_EQ(def->GetPrerequisites().WriteToStr(), "7|8|");
  EXPECT_EQ(def->MinDate, "1850/01/01");
  EXPECT_EQ(def->ModByEducation, 0) << "never below 0";
  // Absent keys.
  EXPECT_EQ(def->MaxDate, "9999/00/00");
  EXPECT_EQ(def->AutoGiveDate, "9999/01/01");
  EXPECT_EQ(def->FactionKindMustBe.Count(), 0);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("Incorrect"), 0);

  // This replaces the table, so def is dangling from here on and only invention may be read.
  const TResearchDef* invention = LoadOne("Progressive = 0\r\n");
  ASSERT_NE(invention, nullptr);
  EXPECT_FALSE(invention->Progressive);
  EXPECT_EQ(invention->MaxPerc, 100);
}

TEST_F(ResearchDefsTest, MissingFactionModifierPairsAreReportedOneByOne) {
  // Written without Complete, which would supply the seven pairs. Six keys are absent and the
  // seventh has three fields instead of two; both faults give the same report, once for each key.
  WriteResearch("bare.res", "UID = 0\r\nKind = 0\r\nName = Bare research\r\nModByNeutralFaction = 5|6|7\r\n");
  TResearchDefs defs;
  defs.LoadFromFile(ResearchPath());
  ASSERT_EQ(defs.Count(), 1);
  for (const char* key : {"ModByFriendlyFaction", "ModByCooperativeFaction", "ModByFriendlyMonopol",
                          "ModByHostileFactionOnly", "ModByHostileMonopol", "ModByNeutralMonopol",
                          "ModByNeutralFaction"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(CountLogLines(std::string("Incorrect number of parameters (") + key + ") in file"), 1);
  }
  const TResearchDef* def = defs.Get(0);
  // A pair with a wrong number of fields is dropped whole: 5|6|7 does not leave 5 and 6 behind.
  EXPECT_EQ(def->ModByNeutralFaction.Value, 0);
  EXPECT_EQ(def->ModByNeutralFaction.Limit, 0);
  EXPECT_EQ(CountLogLines("[Error"), 0) << "reports are errors only in full-debug mode";
}

TEST_F(ResearchDefsTest, UidKindAndNameReports) {
  struct Case {
    const char* body;
    const char* report;  // nullptr: none
  } cases[] = {
      {"UID = 0\r\nKind = x\r\nName = Long enough\r\n", "Incorrect Value for database object (Kind) in file"},
      {"UID = 0\r\nName = Long enough\r\n", "Incorrect Value for database object (Kind) in file"},
      {"UID = 0\r\nKind = 0\r\nName = abc\r\n", "Incorrect entry for database object (Name): Length < 3"},
      {"UID = 0\r\nKind = 0\r\n", "Incorrect entry for database object (Name): Length < 3"},
      {"UID = zero\r\nKind = 0\r\nName = Long enough\r\n", "Incorrect Value for database object (UID) in file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ResetLogger();
    // A new folder for each case gives the file a new path, so the parser needs no reset here,
    // unlike in LoadOne, which reuses one name.
    TempFolder folder;
    folder.Write("Research/a.res", c.body);
    TResearchDefs defs;
    defs.LoadFromFile(folder.Root + "Research");
    // A faulty field is reported but does not throw the definition out, not even when the UID
    // cannot be read.
    ASSERT_EQ(defs.Count(), 1);
    // The full report text is matched because these bodies also lack the faction modifier pairs,
    // which add "Incorrect" lines of their own.
    EXPECT_EQ(CountLogLinesWith({"TResearchDefs.LoadFromFile", c.report}), 1);
  }
  // Four characters are enough; three stay, reported.
  ResetLogger();
  const TResearchDef* four = LoadOne("");
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(CountLogLines("Length < 3"), 0);
}

TEST_F(ResearchDefsTest, IntegerListsDropMinusOneAndReportAFieldThatIsNotANumber) {
  struct Case {
    const char* value;  // nullptr: the key is absent
    const char* list;
    int reports;
  } cases[] = {{nullptr, "", 0}, {"-1", "", 0}, {"2|-1|3", "2|3|", 0}, {"2|x|y", "2|-2147483648|-2147483648|", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "absent");
    ResetLogger();
    const TResearchDef* def = LoadOne(c.value ? std::string("FactionKindMustBe = ") + c.value + "\r\n" : "");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->FactionKindMustBe.WriteToStr(), c.list);
    EXPECT_EQ(CountLogLines("FactionKindMustBe: non-numerical parameter found (Alias correct?). File"), c.reports);
  }
  ResetLogger();
  const TResearchDef* def = LoadOne("FacModRem = 1|one\r\nRIMustNotKnow = a\r\n");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(CountLogLines("FacModRem: non-numerical parameter found"), 1);
  EXPECT_EQ(CountLogLines("RIMustNotKnow: non-numerical parameter found"), 1);
}

TEST_F(ResearchDefsTest, AttributeModifiersGoToTheirOwnAttributeOnly) {
  const TResearchDef* def =
      LoadOne("ModByFacAttribute1 = 10|0|10|20|30\r\nModByFacAttribute2 = 40|5|5|5|5\r\n"
              "ModByFacAttribute3 = 20|1|2|3|4\r\nModByFacAttribute4 = 70|7|x|9\r\nModByFacAttribute5 = 55|1|1|1|1\r\n"
              "ModByFacAttribute6 = abc|1|1\r\n");
  ASSERT_NE(def, nullptr);
  const TResearchFacAttMod& mod = def->ModByFacAttribute;
  for (int32_t v = 0; v < 4; ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(mod.getModFatTech(v), v * 10);
    EXPECT_EQ(mod.getModFatSocial(v), 5);
    EXPECT_EQ(mod.getModFatReligion(v), 0);
    EXPECT_EQ(mod.getModFatGovernment(v), 0) << "a modifier value never acts as a code";
  }
  for (int32_t v = 0; v < 3; ++v) EXPECT_EQ(mod.getModFatTrade(v), 0) << "five fields for a three-valued attribute";
  EXPECT_EQ(CountLogLines("Incorrect number of parameters for ModByFacAttribute (fatTrade) in file"), 1);
  // From 70|7|x|9 the field x becomes 0, while 7 and 9 around it keep their places. A bad modifier
  // costs only its own value, not the whole line.
  EXPECT_EQ(mod.getModFatMilitary(0), 7);
  EXPECT_EQ(mod.getModFatMilitary(1), 0);
  EXPECT_EQ(mod.getModFatMilitary(2), 9);
  // The file holds two texts where numbers belong, x in the fourth line and abc as a code in the
  // sixth, yet the total is one.
  EXPECT_EQ(CountLogLines("ModByFacAttribute contains non-numerical parameter in file"), 1);
  EXPECT_EQ(CountLogLines("fatEconomy"), 0) << "an unknown code is skipped silently";
}

TEST_F(ResearchDefsTest, AttributeGettersOutsideTheirRangeGiveZero) {
  TResearchFacAttMod mod;
  // Trade has the values 0 to 2, while technology and organization go up to 3. Index 3 is
  // therefore out of range for trade and valid for organization.
  mod.setModFatTrade(2, 40);
  mod.setModFatTrade(4, 99);  // beside the storage: ignored
  mod.setModFatOrganization(3, 12);
  EXPECT_EQ(mod.getModFatTrade(2), 40);
  EXPECT_EQ(mod.getModFatOrganization(3), 12);
  EXPECT_EQ(mod.getModFatTrade(3), 0);
  EXPECT_EQ(mod.getModFatTrade(-1), 0);
  EXPECT_EQ(CountLogLines("Index out of bounds"), 0) << "reported only in full-debug mode";
  // The same reads give the same zeros in this mode; only the reporting changes. Of the three
  // reads below, those with 3 and 4 write a line each and the one with -1 does not.
  FullDebug = true;
  EXPECT_EQ(mod.getModFatTrade(3), 0);
  EXPECT_EQ(mod.getModFatTrade(-1), 0);
  EXPECT_EQ(mod.getModFatTech(4), 0);
  EXPECT_EQ(CountLogLinesWith({"TResearchFacAttMod.getModFatTrade:", "Index out of bounds,", "3"}), 1);
  EXPECT_EQ(CountLogLinesWith({"TResearchFacAttMod.getModFatTech:", "Index out of bounds,", "4"}), 1);
  EXPECT_EQ(CountLogLines("Index out of bounds"), 2) << "-1 is never reported";
}

TEST_F(ResearchDefsTest, NumberedSeriesStopAtTheFirstGapAndCheckTheirFields) {
  const TResearchDef* def = LoadOne(
      "ModBySocialClass1 = 2|30\r\nModBySocialClass3 = 4|50\r\nModByEthnic1 = 1|x\r\nModByEthnic2 = 3|4|5\r\n"
      "ModByEthnic3 = 6|7\r\nModByStrucLevel1 = *Factory*|10|300|2\r\nModByStrucLevel2 = *Port*|10|300\r\n"
      "ModByMaxStruc1 = *University*|25\r\nModBySUAttrNb1 = *Steam*|5\r\nModBySUAttrNb2 = *Steam*|5\r\n"
      "ModBySUFamilyNb1 = 12|7\r\nModBySUFamilyCbt1 = 12|3\r\nModBySUAttribCbt1 = *Artillery*|2\r\n"
      "ModByReligion1 = 2\r\n");
  ASSERT_NE(def, nullptr);
  // ModBySocialClass2 is absent, so reading ends there and the 4|50 of ModBySocialClass3 is never
  // reached.
  EXPECT_EQ(def->ModBySocialClass.Serialize(), "2|30|");
  // Only an absent number ends a series. ModByEthnic1 has a text as its modifier and ModByEthnic2
  // one field too many; both are passed over with a report and ModByEthnic3 is still read.
  EXPECT_EQ(def->ModByEthnic.Serialize(), "6|7|") << "a bad line is skipped, the series goes on";
  EXPECT_EQ(CountLogLines("ModByEthnic: non-numerical parameter in file"), 1);
  // The part in brackets is a fixed pattern showing the expected form, so it names ModByEthnic1
  // although the line at fault is ModByEthnic2.
  EXPECT_EQ(CountLogLines("ModByEthnic: Incorrect number of parameters (ModByEthnic1 = EthnicUID|x)"), 1);
  // ModByStrucLevel needs four fields: a name pattern and three numbers kept in A, B and C. The
  // second line has three fields and is dropped with a report.
  ASSERT_EQ(def->ModByStrucLevel.Count(), 1);
  EXPECT_EQ(def->ModByStrucLevel.Strings()[0], "*Factory*");
  EXPECT_EQ(def->ModByStrucLevel.A().Get(0), 10);
  EXPECT_EQ(def->ModByStrucLevel.B().Get(0), 300);
  EXPECT_EQ(def->ModByStrucLevel.C().Get(0), 2);
  EXPECT_EQ(CountLogLines("ModByStrucLevel: Incorrect number of parameters"), 1);
  ASSERT_EQ(def->ModByMaxStruc.Count(), 1);
  EXPECT_EQ(def->ModByMaxStruc.Keys().Get(0), 25) << "the modifier is the key";
  EXPECT_EQ(def->ModByMaxStruc.Values()[0], "*University*");
  // Both lines hold the same modifier and the same pattern. Since the modifier is the key, the
  // list has to accept equal keys, or a second entry with the same modifier would be lost.
  EXPECT_EQ(def->ModBySUAttrNb.Count(), 2) << "repeated keys are kept";
  EXPECT_EQ(def->ModBySUFamilyNb.Serialize(), "12|7|");
  // The count and combat series use the same family number 12, so the different modifiers 7 and 3
  // show that each goes to its own list.
  EXPECT_EQ(def->ModBySUFamilyCbt.Serialize(), "12|3|");
  EXPECT_EQ(def->ModBySUAttribCbt.Values()[0], "*Artillery*");
  EXPECT_EQ(def->ModByReligion.Count(), 0);
  EXPECT_EQ(CountLogLines("ModByReligion: Incorrect number of parameters (ModByReligion1 = ReligionUID|x)"), 1);
}

TEST_F(ResearchDefsTest, BoostCostFillsMoneyAndCapital) {
  // Set before loading, because BoostCost is matched against these two UIDs while the file is
  // read.
  MoneyAssetUID = 12;
  CapitalAssetUID = 7;
  struct Case {
    const char* value;
    int32_t money, capital;
    int reports;
  } cases[] = {
      {"12 300|7 2", 300, 2, 0},
      {"7 2|12 300", 300, 2, 0},
      {"5 900|12 40", 40, 0, 0},
      {"12 300|7", 300, 0, 1},
      {"12  300 | 7 2 4", 300, 0, 1},
      {"-1 10", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ResetLogger();
    const TResearchDef* def = LoadOne(std::string("BoostCost = ") + c.value + "\r\n");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->BoostCost.Money, c.money);
    EXPECT_EQ(def->BoostCost.Capital, c.capital);
    EXPECT_EQ(def->BoostCost.Steel, 0);
    EXPECT_EQ(CountLogLines("BoostCost: Incorrect number of parameters, must be paired: Asset Value"), c.reports);
  }
}

TEST_F(ResearchDefsTest, DatesOfAnotherLengthAreReportedAndStoredEmpty) {
  const TResearchDef* def =
      LoadOne("MinDate = 1850/1/1\r\nMaxDate = 1900/12/30\r\nAutoGiveDate = 18600101\r\n");
  ASSERT_NE(def, nullptr);
  // Only the length is checked, and 1850/1/1 has 8 characters instead of 10. The result is an
  // empty text, not the default that an absent key would give.
  EXPECT_EQ(def->MinDate, "");
  EXPECT_EQ(def->MaxDate, "1900/12/30");
  EXPECT_EQ(def->AutoGiveDate, "");
  EXPECT_EQ(CountLogLinesWith({"MinDate: Wrong date length (expected 10)", "1850/1/1"}), 1);
  EXPECT_EQ(CountLogLinesWith({"AutoGiveDate: Wrong date length (expected 10)", "18600101"}), 1);
  EXPECT_EQ(CountLogLines("MaxDate: Wrong date length"), 0);
}

TEST_F(ResearchDefsTest, DependantsListEveryDefinitionThatNeedsOne) {
  WriteResearch("a.res", Complete(0, "Steam engines"));
  WriteResearch("b.res", Complete(1, "Railways", "RIMustMaster = 0\r\n"));
  // Research 2 names research 0 twice. GetDependants adds an entry for each mention, so the
  // dependants of 0 are 1, 2 and 2, and a caller must expect repeated numbers.
  WriteResearch("c.res", Complete(2, "Ironclads", "RIMustMaster = 1|0|0\r\n"));
  TResearchDefs defs;
  defs.LoadFromFile(ResearchPath());
  EXPECT_EQ(defs.GetDependants(0).WriteToStr(), "1|2|2|");
  EXPECT_EQ(defs.GetDependants(1).WriteToStr(), "2|");
  EXPECT_EQ(defs.GetDependants(2).Count(), 0);
}

TEST_F(ResearchDefsTest, TheDemoModsResearchLoadsCleanly) {
  const std::string mod = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\";
  // The folder must be set before the merchandises are constructed, and they must come before the
  // research, whose boost costs need the bound asset UIDs.
  MerchandisesFolder = mod + "GameData\\Merchandises";
  TMerchandises merchandises;  // binds the money and capital assets
  ASSERT_GE(MoneyAssetUID, 0);
  ASSERT_GE(CapitalAssetUID, 0);
  // Lines written while the merchandises loaded must not count against the research.
  ResetLogger();
  TResearchDefs defs;
  const int32_t loaded = defs.LoadFromFile(mod + "GameData\\Research");
  // A lower bound, so that research can be added to the mod without changing this test.
  EXPECT_GE(loaded, 4);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_EQ(CountLogLines("Incorrect"), 0);
  // Each flag turns true as soon as one definition has the feature, so different definitions may
  // supply them. Together they make sure that the mod still contains an example of each.
  bool boosted = false, invention = false, groups = false, triggered = false, prerequisites = false;
  for (int32_t i = 0; i < defs.Count(); ++i) {
    const TResearchDef* def = defs.Get(i);
    ASSERT_NE(def, nullptr);
    // Both amounts must be in the same progressive definition; they stay 0 when the asset UIDs in
    // the file do not match the bound ones.
    boosted |= def->Progressive && def->BoostCost.Money > 0 && def->BoostCost.Capital > 0;
    invention |= !def->Progressive;
    groups |= def->FacModAdd.Count() > 0;
    triggered |= !def->Triggers.empty() && !def->TemplateFile.empty();
    prerequisites |= def->RIMustMaster.Count() > 0;
  }
  EXPECT_TRUE(boosted && invention && groups && triggered && prerequisites);
}

}  // namespace
}  // namespace tolk
