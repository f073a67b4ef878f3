// Tests of the diplomatic options database: reading dpl files, numbering, look-ups, attribute tests and the window texts.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "core/file_parser.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/global_paths.h"
#include "diplomacy/diplomacy_defs.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::TempFolder;

// Gives each test a temporary folder for option files. The settings, the file parser and the local
// strings are shared by the whole process, so they are reset both before and after a test, keeping
// one test from changing the result of another.
class DiplomacyDefsTest : public ::testing::Test {
 protected:
  DiplomacyDefsTest() {
    ResetSettingsToDefaults();
    TFileParser::Reset();
    ResetLocalStrings();
  }
  ~DiplomacyDefsTest() override {
    ResetSettingsToDefaults();
    TFileParser::Reset();
    ResetLocalStrings();
  }

  // Writes an option file under the folder's "Diplomacy" subfolder.
  void WriteOption(const std::string& file, const std::string& body) { Folder.Write("Diplomacy/" + file, body); }
  // Root is joined without a separator, so it has to end with one.
  std::string DiplomacyPath() const { return Folder.Root + "Diplomacy"; }

  testing::ServiceScope Services;
  TempFolder Folder;
};

// One file holds one option. A number that cannot be read becomes INT_MIN, except for IsAbortedBy,
// which becomes -1, while an absent key takes its default. A bad PrestigeCost can therefore still
// be told from one that was left out.
TEST_F(DiplomacyDefsTest, KeysReadWithTheirDefaultsFlagsAndBadNumbers) {
  WriteOption("war.dpl",
              "UID = 0\r\nKind = 3\r\nName = Declaration of War\r\nUnilateral = 2\r\nCrisisMobilize = 1\r\n"
              "PrestigeCost = lots\r\nIsAbortedBy = none\r\nAttributes = *DOW*|*War* 2\r\n"
              "Text = A text // with what looks like a comment\r\n");
  TDiplomacyDefList defs;
  EXPECT_EQ(defs.LoadFromFile(DiplomacyPath()), 1);
  ASSERT_EQ(defs.Count(), 1);
  const TDiplomacyDef* def = defs.Get(0);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->UID, 0);
  EXPECT_EQ(def->Kind, 3);
  EXPECT_EQ(def->Name, "Declaration of War");
  EXPECT_FALSE(def->Unilateral) << "only the value 1 sets a flag";
  EXPECT_TRUE(def->CrisisMobilize);
  EXPECT_EQ(def->PrestigeCost, INT_MIN) << "a value that is not a number";
  EXPECT_EQ(def->IsAbortedBy, -1) << "IsAbortedBy that is not a number reads as none";
  EXPECT_EQ(def->Text, "A text // with what looks like a comment");
  // Absent keys take their defaults.
  EXPECT_EQ(def->MinWarscore, -1000);
  EXPECT_EQ(def->MaxWarscore, 1000);
  EXPECT_EQ(def->Crisis3PSide, -2);
  EXPECT_EQ(def->SuccessDiplomacy, 100);
  EXPECT_EQ(def->DIDuration, 0);
  EXPECT_TRUE(def->ShortName.empty());
  EXPECT_EQ(CountLogLinesWith({"TDiplomacyDefList.LoadFromFile", "1", "Diplomatic Options loaded from", "1",
                               "Diplomacy Definition files."}),
            1);
}

// The files are named in a different order from their UIDs (0, 2, 1), so a correct result can only
// come from sorting by UID. Diplomatic items refer to their option by this number, so the table
// has to run 0, 1, 2 without gaps.
TEST_F(DiplomacyDefsTest, FilesSortByUidAndAGapTripsTheNumberingCheck) {
  WriteOption("a.dpl", "UID = 0\r\nKind = 0\r\nName = Option zero\r\n");
  WriteOption("b.dpl", "UID = 2\r\nKind = 0\r\nName = Option two\r\n");
  WriteOption("c.dpl", "UID = 1\r\nKind = 0\r\nName = Option one\r\n");
  TDiplomacyDefList defs;
  defs.LoadFromFile(DiplomacyPath());
  ASSERT_EQ(defs.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(defs.Get(i)->UID, i);
  EXPECT_EQ(CountLogLines("discrepancies"), 0);
  EXPECT_EQ(Services.Termination.Requests, 0);

  TempFolder other;
  // Neither entry is in its place here: index 0 holds UID 1 and index 1 holds UID 2. The check
  // below looks for the line about index 0.
  other.Write("Diplomacy/x.dpl", "UID = 1\r\nKind = 0\r\nName = Option one\r\n");
  other.Write("Diplomacy/y.dpl", "UID = 2\r\nKind = 0\r\nName = Option two\r\n");
  TDiplomacyDefList gapped;
  gapped.LoadFromFile(other.Root + "Diplomacy");
  EXPECT_EQ(CountLogLinesWith({"TDiplomacyDefList.LoadFromFile", "Index 0", "discrepancies"}), 1);
}

// A bad Kind or a name under three letters is reported but the option is kept. A repeated UID
// costs the later file its place, so three files leave two options.
TEST_F(DiplomacyDefsTest, BadUidKindAndNameAreReportedAndADuplicateIsDropped) {
  WriteOption("a.dpl", "UID = 0\r\nKind = x\r\nName = ab\r\n");
  WriteOption("b.dpl", "UID = 0\r\nKind = 0\r\nName = Second zero\r\n");
  WriteOption("c.dpl", "UID = one\r\nKind = 0\r\nName = Bad uid\r\n");
  TDiplomacyDefList defs;
  defs.LoadFromFile(DiplomacyPath());
  EXPECT_EQ(CountLogLines("Incorrect Value for database object (Kind) in file"), 1);
  EXPECT_EQ(CountLogLines("Incorrect entry for database object (Name): Length < 3"), 1);
  EXPECT_EQ(CountLogLines("Incorrect Value for database object (UID) in file"), 1);
  // The first file of UID 0 wins; the bad UID stays and sorts first.
  ASSERT_EQ(defs.Count(), 2);
  // With INT_MIN at the front, position and UID no longer agree: begin() gives the entry with the
  // bad UID, while Get(0) still gives the option whose UID is 0.
  EXPECT_EQ((*defs.begin())->UID, INT_MIN);
  const TDiplomacyDef* zero = defs.Get(0);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->Name, "ab");
  EXPECT_EQ(zero->Kind, INT_MIN);
}

TEST_F(DiplomacyDefsTest, LookupsOnEmptyOrShortTablesGiveNothing) {
  TDiplomacyDefList empty;
  EXPECT_EQ(empty.Get(0), nullptr);
  EXPECT_EQ(empty.Get(-1), nullptr);
  EXPECT_EQ(empty.FindByAttrib("*DOW*"), nullptr);
  // The two Get calls write one line each; the failed search by attribute writes none of these.
  EXPECT_EQ(CountLogLines("Research Index out of range (Index/MaxIndex):"), 2);

  TDiplomacyDefList one;
  auto def = std::make_unique<TDiplomacyDef>();
  def->UID = 0;
  def->Attributes = "*War*";
  // The list takes over ownership, so def is null from here on and the option is reached through
  // the list.
  one.Add(std::move(def));
  EXPECT_NE(one.Get(0), nullptr);
  EXPECT_EQ(one.Get(1), nullptr) << "never another option in place of the one asked for";
  EXPECT_EQ(one.FindByAttrib("*War*"), one.Get(0));
  // An attribute without a number stands at level 1, which does not meet the 2 asked for.
  EXPECT_EQ(one.FindByAttrib("*War* 2"), nullptr);
  EXPECT_EQ(Services.Termination.Requests, 0);
}

// The constructor with a parent argument loads by itself from DiplomacyFolder, so the folder and
// the mode must be set before the list is created. In mode 1 the same files are there but the list
// stays empty.
TEST_F(DiplomacyDefsTest, TheGameTableLoadsOnlyInItemBasedModes) {
  WriteOption("a.dpl", "UID = 0\r\nKind = 0\r\nName = Option zero\r\n");
  DiplomacyFolder = DiplomacyPath();
  rulDiplomacyMode = 1;
  EXPECT_EQ(TDiplomacyDefList(nullptr).Count(), 0);
  rulDiplomacyMode = 2;
  TDiplomacyDefList loaded(nullptr);
  EXPECT_EQ(loaded.Count(), 1);
  EXPECT_EQ(loaded.ListName, "Diplomatic Options Definitions");
  // The fixture's destructor does not call this one, so the folder set above is put back here
  // rather than left pointing into the temporary folder.
  ResetGlobalPaths();
}

// An entry is a word with an optional level: no number means 1 and an unreadable one means 0. An
// attribute is present when its level is at least the level asked, and case does not matter.
TEST(DiplomacyDefAttribs, LevelsWordsAndCase) {
  struct Case {
    const char* Attributes;
    const char* Asked;
    bool Has;
  };
  // "*MILITARY* 3" meets "*Military* 2" because 3 is at least 2. "*War* x" has level 0 and fails
  // even the plain "*War*", which asks for 1.
  const Case cases[] = {
      {"*military*", "*Military* 2", false},
      {"*MILITARY* 3", "*Military* 2", true},
      {"*Military*", "*Military*", true},
      {"*Military* 1", "*Military* 1", true},
      {"*Peace*|*War* 2", "*War* 2", true},
      {"*Peace*|*War*", "*war*", true},
      {"*Peace*", "*War*", false},
      {"*War* x", "*War*", false},
      {"", "*War*", false},
      {"*War*", "", false},
      // Runs of separators count as one, and entries are trimmed.
      {"||  *War*   2 |*Peace*", "  *War* 2 ", true},
      {"*Peace*|| *War*\t|", "*War*", true},
      {"*Peace*|  |*War* 1", "*War* 2", false},
  };
  for (const Case& c : cases) {
    TDiplomacyDef def;
    def.Attributes = c.Attributes;
    EXPECT_EQ(def.HasAttrib(c.Asked), c.Has) << c.Attributes << " asked " << c.Asked;
  }
  TDiplomacyDef def;
  def.Attributes = "*War*|*Military* 3|*Bad* x";
  EXPECT_EQ(def.GetAttribLevel("*War*"), 1);
  EXPECT_EQ(def.GetAttribLevel("*MILITARY*"), 3);
  // Level 0 is returned both for a word with an unreadable level and for a word that is not there,
  // so the level alone does not tell the two apart.
  EXPECT_EQ(def.GetAttribLevel("*Bad*"), 0);
  EXPECT_EQ(def.GetAttribLevel("*Peace*"), 0);
  // HasAnyAttrib respects the levels in the list it is given: *Military* stands at 3, which meets
  // 2 but not 4. One match is enough.
  EXPECT_TRUE(def.HasAnyAttrib("*Peace*|*Military* 2"));
  EXPECT_FALSE(def.HasAnyAttrib("*Peace*|*Military* 4"));
  // The words of a list are asked at level 1, whatever level they name.
  EXPECT_TRUE(def.HasAnyWord("*Peace* 9|| *Military* 5"));
  // *Bad* is among the attributes but at level 0, below the 1 at which words are asked.
  EXPECT_FALSE(def.HasAnyWord("*Peace* 1|*Bad*"));
  EXPECT_EQ(def.GetAttribLevel(" *Military*\t"), 3);
  EXPECT_EQ(def.GetMainAttrib(), "*War*");
  def.Attributes = "*CB*|*Military*";
  EXPECT_EQ(def.GetMainAttrib(), "*Military*") << "the main attributes are tried in their fixed order";
  // A word outside that fixed order is not a main attribute, so the result is empty even though
  // the option has an attribute.
  def.Attributes = "*Gift*";
  EXPECT_EQ(def.GetMainAttrib(), "");
}

// Sub-proposals are numbered from 0 and come back in capitals whatever their spelling. An index
// past the end gives an empty string, and a word that is not found gives -1.
TEST(DiplomacyDefAttribs, SubProposalsAndRequirements) {
  TDiplomacyDef def;
  def.SubProposals = "*AskReparations*|*giveclaim*|*AskLoan*|*Commerce* 2|*Other*";
  EXPECT_EQ(def.SubProposalCount(), 5);
  EXPECT_EQ(def.GetSubProposal(1), "*GIVECLAIM*");
  EXPECT_EQ(def.GetSubProposal(5), "");
  EXPECT_TRUE(def.HasSubProposal("*GiveClaim*"));
  EXPECT_EQ(def.IndexOfSubProposal("*AskLoan*"), 2);
  EXPECT_EQ(def.IndexOfSubProposal("*AskColony*"), -1);
  EXPECT_EQ(def.GetSubProposalKey(0), "strProposalReparations");
  EXPECT_EQ(def.GetSubProposalKey(1), "strProposalClaimed");
  EXPECT_EQ(def.GetSubProposalKey(2), "strProposalLoan");
  // The level behind *Commerce* does not get in the way of finding its text key. A word without a
  // key of its own is returned as it is, in capitals.
  EXPECT_EQ(def.GetSubProposalKey(3), "strProposalComAgree");
  EXPECT_EQ(def.GetSubProposalKey(4), "*OTHER*");

  def.MustHaveAttribs = "*War*|*Military* 2";
  def.MustNotHaveAttribs = "*PeaceIE* x";
  EXPECT_EQ(def.MustHaveCount(), 2);
  EXPECT_EQ(def.GetMustHave(1), "*MILITARY*");
  EXPECT_EQ(def.GetMustHaveLevel(0), 1);
  EXPECT_EQ(def.GetMustHaveLevel(1), 2);
  // An entry with an unreadable level is still counted; only its level drops to 0.
  EXPECT_EQ(def.MustNotHaveCount(), 1);
  EXPECT_EQ(def.GetMustNotHaveLevel(0), 0);
}

// After the reset the local strings give back their keys, so the expected texts are the keys of
// the parts, joined in the order they are put together.
TEST(DiplomacyDefTexts, CostLineAndCrisisEffects) {
  ResetLocalStrings();
  TDiplomacyDef def;
  def.SuccessImperialism = def.SuccessDiplomacy = def.SuccessAdministration = 50;
  EXPECT_EQ(def.GetCostText(), "strDiploCostIsFree") << "free, and nothing else, even with low weights";
  def.DiplomatCost = 1;
  def.PrestigeCost = 30;
  EXPECT_EQ(def.GetCostText(),
            "strDiploCostOneDiplomatstrDiploCostPrestigestrDiploCostSuccessFormula");
  def.DiplomatCost = 3;
  // With this one weight at 100 the success formula disappears, although the other two are still
  // 50. The diplomat part changes from the singular to the plural text at the same time.
  def.SuccessAdministration = 100;
  EXPECT_EQ(def.GetCostText(), "strDiploCostSeveralDiplomatsstrDiploCostPrestige");

  TDiplomacyDef step;
  // The sign picks the wording: -5 gives the loss text and 2 the gain text. The mobilization flag
  // adds its own part at the end.
  step.CrisisDominance = -5;
  step.CrisisPrestige = 2;
  step.CrisisMobilize = true;
  EXPECT_EQ(step.GetCrisisText(), "strCrisisDominanceLossstrCrisisPrestigeAddstrCrisisPartialMobilize");
}

}  // namespace
}  // namespace tolk
