// Tests of the faction attribute and override tables: keys, bad values, look-ups, log texts and the demo mod.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "definitions/faction_attributes.h"
#include "definitions/faction_modifiers.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// Tests two tables that work together: faction attribute definitions, found by kind and subtype,
// and overrides, which can replace a ruler's value for a kind. The fixture points the folder
// globals at a temporary folder, where tests write .att and .fao files; building a table then
// loads them, and the tests check the records and the exact log lines. The log texts carry paths
// built from the same globals, so these must be set before the files are written or named. The
// constant is what a missing or unreadable number becomes, election keys excepted.
constexpr int32_t FactionAttributesNoInteger = std::numeric_limits<int32_t>::min();

// The values after a log line's source column (which the logger pads), as they appear on the line.
std::string FactionAttributesTail(const std::string& rest) { return " " + rest; }

// Copied into a vector so that a whole list can be compared, order included, and printed when a
// check fails.
std::vector<int32_t> Values(const TIntList& list) { return {list.begin(), list.end()}; }

class FactionAttributesTest : public ::testing::Test {
 protected:
  // The initialisers save the real folders before the body replaces them. The temporary folder is
  // declared as an earlier member than the saved paths and is ready when the body uses its root.
  FactionAttributesTest()
      : savedAttribs_(FacAttribsFolder), savedOverrides_(FacAttOverrideFolder), savedMods_(FacModsFolder) {
    ResetLogger();
    TFileParser::Reset();
    FacAttribsFolder = temp_.Root + "FacAttribs";
    FacAttOverrideFolder = temp_.Root + "FacAttOverride";
  }
  ~FactionAttributesTest() override {
    FacAttribsFolder = savedAttribs_;
    FacAttOverrideFolder = savedOverrides_;
    FacModsFolder = savedMods_;
    // Reset here and not in the test that sets it, so that a failed ASSERT cannot leave full debug
    // on for later tests.
    FullDebug = false;
    TFileParser::Reset();
  }
  // Adds folder and extension, so "Sub/parliament" lands in a subfolder of FacAttribs.
  void Attrib(const std::string& file, const std::string& text) {
    temp_.Write("FacAttribs/" + file + ".att", text);
  }
  void Override(const std::string& file, const std::string& text) {
    temp_.Write("FacAttOverride/" + file + ".fao", text);
  }
  // The game paths the loaders name in their lines.
  static std::string AttribPath(const std::string& file) { return FacAttribsFolder + "\\" + file + ".att"; }
  // Joined with a backslash because that is how the path appears in the log, although the files
  // are written with a slash.
  static std::string OverridePath(const std::string& file) { return FacAttOverrideFolder + "\\" + file + ".fao"; }
  // A complete attribute file but for the extra lines.
  static std::string AttribText(int32_t uid, int32_t kind, int32_t subType, const std::string& extra = "") {
    // The name "Value <uid>" is longer than three characters, so files made this way never cause
    // the short-name report. The extra lines come last, after the standard keys.
    return "UID = " + std::to_string(uid) + "\r\nKind = " + std::to_string(kind) +
           "\r\nSubType = " + std::to_string(subType) + "\r\nName = Value " + std::to_string(uid) + "\r\n" + extra;
  }

  testing::ServiceScope Services;

 private:
  testing::TempFolder temp_;
  std::string savedAttribs_, savedOverrides_, savedMods_;
};

TEST_F(FactionAttributesTest, ReadsEveryAttributeKey) {
  Attrib("Sub/parliament",
         "UID = 0\r\nKind = 30\r\nSubType = 1\r\nName = Parliamentary monarchy\r\n"
         "Text = The crown reigns; parliament governs.\r\nImageSmall = gov1_s.png\r\nImageMedium = gov1_m.png\r\n"
         "ImageLarge = gov1_l.png\r\nElectionRuler = 0\r\nElectionCabinet = 1\r\n"
         "Modifier0 = 4\r\nModifier1 = 2\r\nModifier2 = 4 // twice\r\n");
  int ownerStandIn = 0;
  TGameSim* owner = reinterpret_cast<TGameSim*>(&ownerStandIn);
  TFacAttribDefs defs(owner);
  EXPECT_EQ(defs.Owner, owner);
  EXPECT_EQ(defs.Caption, "Faction Attributes Definitions");
  const TFacAttribDef* def = defs.Get(0);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Kind, 30);
  EXPECT_EQ(def->SubType, 1);
  EXPECT_EQ(def->Name, "Parliamentary monarchy");
  EXPECT_EQ(def->Text, "The crown reigns; parliament governs.");
  EXPECT_EQ(def->ImageSmall, "gov1_s.png");
  EXPECT_EQ(def->ImageMedium, "gov1_m.png");
  EXPECT_EQ(def->ImageLarge, "gov1_l.png");
  EXPECT_EQ(def->ElectionRuler, 0);
  EXPECT_EQ(def->ElectionCabinet, 1);
  // The keys are read without cutting comments: "4 // twice" is no group UID.
  EXPECT_EQ(Values(def->Modifiers), (std::vector<int32_t>{4, 2}));
  // The third modifier is skipped with this line, not cut down to 4, which is why the list above
  // holds just 4 and 2.
  EXPECT_EQ(CountLogLines(FactionAttributesTail("Alias not parsed correctly 4 // twice")), 1);
  EXPECT_EQ(CountLogLines(FactionAttributesTail("1  Faction Atttributes loaded from  1  Attributes Definition files.")), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(FactionAttributesTest, MissingKeysKeepTheirEmptyValues) {
  // Without election keys a government type elects neither position.
  Attrib("bare", "UID = 0\r\n");
  // A null owner will do, because these tests load and search without one.
  TFacAttribDefs defs(nullptr);
  const TFacAttribDef* def = defs.Get(0);
  ASSERT_NE(def, nullptr);
  // The lowest integer marks a missing number, so that 0 remains an ordinary value. The election
  // fields fall back to 0 instead, which means no election.
  EXPECT_EQ(def->Kind, FactionAttributesNoInteger);
  EXPECT_EQ(def->SubType, FactionAttributesNoInteger);
  EXPECT_EQ(def->Name, "");
  EXPECT_EQ(def->Text, "");
  EXPECT_EQ(def->ImageLarge, "");
  EXPECT_EQ(def->ElectionRuler, 0);
  EXPECT_EQ(def->ElectionCabinet, 0);
  EXPECT_EQ(def->Modifiers.Count(), 0);
  // Missing keys are data messages: reported, not errors, outside full debug.
  EXPECT_EQ(CountLogLines(FactionAttributesTail("Incorrect entry for Kind in DB file")), 1);
  EXPECT_EQ(CountLogLines(FactionAttributesTail("Incorrect entry for SubType in DB file")), 1);
  // An empty name has length 0 and is reported like any name under three characters.
  EXPECT_EQ(CountLogLines(FactionAttributesTail("Incorrect entry for database object (Name): Length < 3")), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  // In full debug they are errors.
  ResetLogger();
  // The second load reads the same file again, so the parser starts afresh.
  TFileParser::Reset();
  // Must be set before the table is built, because loading happens in the constructor.
  FullDebug = true;
  TFacAttribDefs again(nullptr);
  // The same three reports as above, for Kind, SubType and Name. The missing election keys are not
  // reported in either mode.
  EXPECT_EQ(CountLogLines("[Error"), 3);
}

// A number typo is an error naming the file, the key and the text; the
// value then matches no attribute value and elects nobody.
TEST_F(FactionAttributesTest, NumberTyposAreErrors) {
  struct Case {
    const char* key;
    const char* text;
    // A pointer to the member, so that one loop can check four different fields.
    int32_t TFacAttribDef::*field;
    int32_t expected;
    const char* message;
  } cases[] = {
      {"Kind", "3O", &TFacAttribDef::Kind, FactionAttributesNoInteger, "Incorrect entry for Kind in DB file"},
      {"SubType", "two", &TFacAttribDef::SubType, FactionAttributesNoInteger, "Incorrect entry for SubType in DB file"},
      {"ElectionRuler", "yes", &TFacAttribDef::ElectionRuler, 0, "Incorrect entry for ElectionRuler in DB file"},
      {"ElectionCabinet", "1x", &TFacAttribDef::ElectionCabinet, 0, "Incorrect entry for ElectionCabinet in DB file"},
  };
  int32_t uid = 0;
  for (const Case& c : cases) {
    // The parser takes a key's first line: the typo comes before the line of the complete file.
    Attrib(std::string("typo_") + c.key,
           std::string(c.key) + " = " + c.text + "\r\n" + AttribText(uid++, 30, 0, ""));
  }
  // Each file holds one typo. The proper Kind or SubType line further down does not replace it,
  // since the first line of a key counts.
  TFacAttribDefs defs(nullptr);
  // Starts again at 0, because the files were numbered in the order of the cases.
  uid = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const TFacAttribDef* def = defs.Get(uid++);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->*c.field, c.expected);
    // The full line has message, path, key and text, for example "Incorrect entry for Kind in DB
    // file <path> Kind 3O".
    EXPECT_EQ(CountLogLines(std::string(c.message) + " " + AttribPath(std::string("typo_") + c.key) + " " + c.key +
                            " " + c.text),
              1);
  }
  // One error for each file, so a typo is not reported a second time as a missing key.
  EXPECT_EQ(CountLogLines("[Error"), 4);
}

TEST_F(FactionAttributesTest, ModifierKeysStopAtTheFirstGap) {
  Attrib("a", AttribText(0, 60, 2,
                         "Modifier0 = 3\r\nModifier1 = $WarEconomy\r\nModifier2 = 5\r\nModifier3 =\r\n"
                         "Modifier4 = 8\r\n"));
  // Modifier2 is absent, so the scan ends after 1 and 2, and the 9 stays unread.
  Attrib("b", AttribText(1, 60, 3, "Modifier0 = 1\r\nModifier1 = 2\r\nModifier3 = 9\r\n"));
  // Without Modifier0 the scan ends at once and the list is empty.
  Attrib("c", AttribText(2, 60, 1, "Modifier1 = 7\r\n"));
  TFacAttribDefs defs(nullptr);
  ASSERT_EQ(defs.Count(), 3);
  // An alias nobody defined (which the parser leaves as its bare name) is
  // reported with the text read and skipped; an empty key ends the scan.
  EXPECT_EQ(Values(defs.Get(0)->Modifiers), (std::vector<int32_t>{3, 5}));
  // The line ends with the record's Kind, 60.
  EXPECT_EQ(CountLogLines(FactionAttributesTail("Alias not parsed correctly WARECONOMY " + AttribPath("a") + " 60")), 1);
  // A key after a gap is never read.
  EXPECT_EQ(Values(defs.Get(1)->Modifiers), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(defs.Get(2)->Modifiers.Count(), 0);
  EXPECT_EQ(CountLogLines("Alias not parsed correctly"), 1);
  // The undefined alias is the one error. Gaps and empty keys end the list without a line.
  EXPECT_EQ(CountLogLines("[Error"), 1);
}

// Three characters are the shortest name accepted without a report. A shorter one is reported but
// still stored, in both tables.
TEST_F(FactionAttributesTest, NameLength) {
  struct Case {
    const char* name;
    bool reported;
  } cases[] = {{"Ab", true}, {"Abc", false}, {"", true}, {"Free trade", false}};
  int32_t uid = 0;
  for (const Case& c : cases) {
    const std::string id = std::to_string(uid++);
    Attrib("n" + id, "UID = " + id + "\r\nKind = 20\r\nSubType = " + id + "\r\nName = " + c.name + "\r\n");
    // The other keys are complete, so that the name is the one thing in the file to report.
    Override("n" + id, "UID = " + id + "\r\nKind = 20\r\nValue = 0\r\nPriority = 5\r\nName = " + c.name + "\r\n");
  }
  TFacAttribDefs defs(nullptr);
  TFacAttribsOverrides overrides(nullptr);
  uid = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "n" + std::to_string(uid);
    const std::string message = "Incorrect entry for database object (Name): Length < 3 ";
    // Both loaders use the same message, so the path tells their lines apart.
    EXPECT_EQ(CountLogLines(FactionAttributesTail(message + AttribPath(id))), c.reported ? 1 : 0);
    EXPECT_EQ(CountLogLines(FactionAttributesTail(message + OverridePath(id))), c.reported ? 1 : 0);
    ASSERT_NE(defs.Get(uid), nullptr);
    EXPECT_EQ(defs.Get(uid)->Name, c.name);
    ASSERT_NE(overrides.Get(uid), nullptr);
    // The number moves on here, after its last use in the round; the checks above rely on the old
    // value.
    EXPECT_EQ(overrides.Get(uid++)->Name, c.name);
  }
  // The lines carry each loader's own name.
  EXPECT_EQ(CountLogLines("TFacAttribDefs.LoadFromFile"), 3);
  // Two reports, for "Ab" and for the empty name, plus the count line.
  EXPECT_EQ(CountLogLines("TFacAttribsOverride.LoadFromFile"), 3);
}

TEST_F(FactionAttributesTest, CountLineNumberingAndLookups) {
  Attrib("a", AttribText(1, 30, 2));
  Attrib("b", AttribText(0, 30, 2));
  // Has the same UID as a.att and is dropped, so 3 of the 4 files are loaded.
  Attrib("c", AttribText(1, 30, 3));
  // Kept with the lowest integer as its UID, unlike the duplicate.
  Attrib("d", "UID = first\r\nKind = 10\r\nSubType = 0\r\nName = Unnumbered\r\n");
  TFacAttribDefs defs(nullptr);
  EXPECT_EQ(CountLogLines(FactionAttributesTail("3  Faction Atttributes loaded from  4  Attributes Definition files.")), 1);
  EXPECT_EQ(CountLogLines(FactionAttributesTail("Incorrect Value for database object (UID) in file " + AttribPath("d"))), 1);
  ASSERT_EQ(defs.Count(), 3);
  // The record kept without a number sorts first and fails the check at position 0.
  EXPECT_EQ(CountLogLines(FactionAttributesTail("Index 0 Faction Attributes definitions structure has some discrepancies, make sure "
                               "that 1 - the UID are numbered in sequence, 2 - Start from zero")),
            1);
  EXPECT_EQ(CountLogLines("[Critical"), 1);
  // Records are still found by UID.
  ASSERT_NE(defs.Get(1), nullptr);
  // SubType 2 comes from a.att, so the first file won over c.att with its 3. The record stands at
  // position 2, behind the unnumbered one and UID 0, and is found by its UID.
  EXPECT_EQ(defs.Get(1)->SubType, 2);
  ResetLogger();
  EXPECT_EQ(defs.Get(5), nullptr);
  // First the index asked for, then the highest position in a table of three.
  EXPECT_EQ(CountLogLines(FactionAttributesTail("Index out of range (Index/MaxIndex): 5 2")), 1);
}

// Both numbers must match: kind 30 with subtype 5 finds nothing although kind 30 exists, and
// neither does kind 40 with subtype 2.
TEST_F(FactionAttributesTest, FindByKind) {
  Attrib("a", AttribText(0, 30, 2));
  Attrib("b", AttribText(1, 30, 1));
  Attrib("c", AttribText(2, 30, 2));
  Attrib("d", AttribText(3, 20, 2));
  // A subtype of -1 is an ordinary value to the table, so it can be found when a file defines it.
  Attrib("e", AttribText(4, 70, -1));
  TFacAttribDefs defs(nullptr);
  struct Case {
    int32_t kind, subType, uid;
  } cases[] = {
      {30, 2, 0},  // of two, the lower UID
      {30, 1, 1}, {20, 2, 3},
      {70, -1, 4},  // a ruler's missing value finds a definition only when the data has one
      {30, -1, -1}, {30, 5, -1}, {40, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.subType));
    const TFacAttribDef* def = defs.FindByKind(c.kind, c.subType);
    // A UID of -1 in a case stands for no match.
    if (c.uid < 0) {
      EXPECT_EQ(def, nullptr);
    } else {
      ASSERT_NE(def, nullptr);
      EXPECT_EQ(def->UID, c.uid);
    }
  }
  // A search by kind that finds nothing is a normal answer and logs no error, unlike a lookup by
  // an unknown UID.
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

TEST_F(FactionAttributesTest, EmptyFolders) {
  TFacAttribDefs defs(nullptr);
  TFacAttribsOverrides overrides(nullptr);
  EXPECT_EQ(defs.Count(), 0);
  EXPECT_EQ(overrides.Count(), 0);
  // The search gives null on an empty table as well, without a line of its own.
  EXPECT_EQ(defs.FindByKind(30, 0), nullptr);
  EXPECT_EQ(CountLogLines(FactionAttributesTail("0  Faction Atttributes loaded from  0  Attributes Definition files.")), 1);
  EXPECT_EQ(CountLogLines(FactionAttributesTail("0  F.A. Overrides loaded from  0  Attributes Definition files.")), 1);
  EXPECT_EQ(defs.Get(0), nullptr);
  EXPECT_EQ(overrides.Get(0), nullptr);
  // The empty tables pass the numbering check, as there is no position that could hold a wrong
  // UID.
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(FactionAttributesTest, ReadsEveryOverrideKey) {
  Override("Sub/martial_law",
           "UID = 0\r\nName = Martial law\r\nKind = 30\r\nValue = 3\r\nPriority = 7\r\n"
           "Text = The army governs until order returns.\r\n");
  TFacAttribsOverrides overrides(nullptr);
  EXPECT_EQ(overrides.Caption, "Faction Attributes Override Definitions");
  // Overrides are numbered from 0 like the attributes, though the two tables count separately.
  const TFacAttribsOverride* def = overrides.Get(0);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Name, "Martial law");
  EXPECT_EQ(def->Kind, 30);
  EXPECT_EQ(def->Value, 3);
  EXPECT_EQ(def->Priority, 7);
  EXPECT_EQ(def->Text, "The army governs until order returns.");
  EXPECT_EQ(CountLogLines(FactionAttributesTail("1  F.A. Overrides loaded from  1  Attributes Definition files.")), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("(Reporting)"), 1) << "the count line alone";
}

// A priority above 10 is stored as 10; a negative one, or none, is reported
// and kept, so that it never rules over a ruler.
TEST_F(FactionAttributesTest, OverridePriority) {
  struct Case {
    const char* line;
    int32_t expected;
    int missing;   // "Incorrect entry for Priority in DB file" lines naming the file alone
    int typo;      // the same line naming the key and the text
    int negative;  // "..., must be a positive value" lines
  } cases[] = {
      {"", FactionAttributesNoInteger, 1, 0, 1},
      {"Priority = 15\r\n", 10, 0, 0, 0},
      {"Priority = 10\r\n", 10, 0, 0, 0},
      {"Priority = 0\r\n", 0, 0, 0, 0},
      {"Priority = -3\r\n", -3, 0, 0, 1},
      {"Priority = high\r\n", FactionAttributesNoInteger, 0, 1, 1},
      {"Priority =\r\n", FactionAttributesNoInteger, 1, 0, 1},
  };
  int32_t uid = 0;
  for (const Case& c : cases) {
    const std::string id = std::to_string(uid++);
    // The case's line goes in last, with its own line ending; the empty text of the first case
    // leaves the key out altogether.
    Override("p" + id, "UID = " + id + "\r\nName = Override " + id + "\r\nKind = 30\r\nValue = 1\r\n" + c.line);
  }
  TFacAttribsOverrides overrides(nullptr);
  uid = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string file = OverridePath("p" + std::to_string(uid));
    const TFacAttribsOverride* def = overrides.Get(uid++);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Priority, c.expected);
    const std::string message = "Incorrect entry for Priority in DB file";
    // Counts the lines that go on with the key after the path, which happens when the key held an
    // unreadable text.
    const int typo = CountLogLines(FactionAttributesTail(message + " " + file + " Priority"));
    EXPECT_EQ(typo, c.typo);
    // The shorter text also matches the typo lines, so those are subtracted. For "high" one line
    // matches both, leaving 1 - 1 = 0 missing.
    EXPECT_EQ(CountLogLines(FactionAttributesTail(message + " " + file)) - typo, c.missing);
    // A missing or unreadable priority is stored as the lowest integer, which is negative, so it
    // gets this line as well as its own. A priority of 0 is not reported.
    EXPECT_EQ(CountLogLines(FactionAttributesTail(message + ", must be a positive value " + file)), c.negative);
  }
}

TEST_F(FactionAttributesTest, OverrideKindAndValue) {
  // Kind is left out and Value is a typo, which gives the two forms of the message: the first ends
  // with the path, the second adds key and text.
  Override("a", "UID = 0\r\nName = Broken\r\nPriority = 5\r\nValue = x\r\n");
  TFacAttribsOverrides overrides(nullptr);
  const TFacAttribsOverride* def = overrides.Get(0);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Kind, FactionAttributesNoInteger);
  EXPECT_EQ(def->Value, FactionAttributesNoInteger);
  EXPECT_EQ(CountLogLines(FactionAttributesTail("Incorrect entry for Kind in DB file " + OverridePath("a"))), 1);
  EXPECT_EQ(CountLogLines(FactionAttributesTail("Incorrect entry for Value in DB file " + OverridePath("a") + " Value x")), 1);
}

TEST_F(FactionAttributesTest, OverrideCountLineAndNumbering) {
  Override("a", "UID = 0\r\nName = First\r\nKind = 10\r\nValue = 1\r\nPriority = 4\r\n");
  Override("b", "UID = 2\r\nName = Third\r\nKind = 10\r\nValue = 2\r\nPriority = 4\r\n");
  Override("c", "UID = 0\r\nName = Again\r\nKind = 10\r\nValue = 3\r\nPriority = 4\r\n");
  TFacAttribsOverrides overrides(nullptr);
  // UID 0 occurs twice, so c.fao is dropped and 2 of 3 files remain.
  EXPECT_EQ(CountLogLines(FactionAttributesTail("2  F.A. Overrides loaded from  3  Attributes Definition files.")), 1);
  // The count line uses the singular name. The dot after "Override" keeps this search from
  // matching the plural name checked next.
  EXPECT_EQ(CountLogLines("TFacAttribsOverride.LoadFromFile "), 1);
  // The check names the table, not its records.
  EXPECT_EQ(CountLogLines("TFacAttribsOverrides.LoadFromFile"), 1);
  // UIDs 0 and 2 stand at positions 0 and 1, so position 1 is the first to fail.
  EXPECT_EQ(CountLogLines(" Index 1 F.A. Overrides definitions structure has some discrepancies, make sure that 1 - "
                          "the UID are numbered in sequence, 2 - Start from zero"),
            1);
  EXPECT_EQ(CountLogLines("[Critical"), 1);
  EXPECT_EQ(overrides.Get(0)->Name, "First");
  // UID 2 is past the last position, 1, and is found by searching.
  EXPECT_EQ(overrides.Get(2)->Name, "Third");
  ResetLogger();
  // Position 1 exists but holds UID 2, so the lookup for 1 gives nothing and does not return
  // "Third".
  EXPECT_EQ(overrides.Get(1), nullptr);
  EXPECT_EQ(CountLogLines(FactionAttributesTail("Index out of range (Index/MaxIndex): 1 1")), 1);
}

// Which override rules a kind: the last active one of that kind, and only
// when its priority is above the head ruler's administration rating.
TEST_F(FactionAttributesTest, FindApplyingOverride) {
  const struct {
    // The UIDs follow the order of the rows, so the active lists in the cases can be read as row
    // numbers: row 1 is kind 30, value 2, priority 4.
    int32_t kind, value, priority;
  } rows[] = {{30, 3, 10}, {30, 2, 4}, {60, 1, 6}, {30, 0, 1}, {60, 2, -5}};
  int32_t uid = 0;
  for (const auto& r : rows) {
    const std::string id = std::to_string(uid++);
    Override("o" + id, "UID = " + id + "\r\nName = Override " + id + "\r\nKind = " + std::to_string(r.kind) +
                           "\r\nValue = " + std::to_string(r.value) + "\r\nPriority = " + std::to_string(r.priority) +
                           "\r\n");
  }
  // Written apart from the rows because it has no Priority line; its stored priority is the lowest
  // integer.
  Override("o5", "UID = 5\r\nName = No priority\r\nKind = 80\r\nValue = 1\r\n");
  TFacAttribsOverrides overrides(nullptr);
  ASSERT_EQ(overrides.Count(), 6);
  struct Case {
    const char* name;
    // The order matters. With {0, 1} and a rating of 3, override 1 rules, since 4 > 3. At a rating
    // of 5 it is too weak and nothing rules: the search does not go back to override 0 and its
    // priority of 10.
    std::vector<int32_t> active;
    // The priority must be strictly higher than the rating: priority 4 wins against 3 but not
    // against 4, and priority 1 wins against 0 but not against 1.
    int32_t kind, administration, expected;  // expected: the override's UID, -1 for the ruler's own value
  } cases[] = {
      {"none active", {}, 30, 1, -1},
      {"strong enough", {1}, 30, 3, 1},
      {"equal to the rating is not enough", {1}, 30, 4, -1},
      {"10 beats the best administrator", {0}, 30, 9, 0},
      {"the last of the kind rules", {0, 1}, 30, 3, 1},
      {"the last of the kind rules, too weak or not", {0, 1}, 30, 5, -1},
      {"other kinds do not count", {1, 2}, 30, 3, 1},
      {"a priority of 1 never wins", {3}, 30, 0, 3},
      {"a priority of 1 never wins over a rating", {3}, 30, 1, -1},
      {"a negative priority never wins", {4}, 60, 1, -1},
      {"a missing priority never wins", {5}, 80, 1, -1},
      {"an unknown UID is passed over", {1, 9}, 30, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIntList active;
    // Added in the order of the case, because the last one of a kind decides.
    for (int32_t value : c.active) active.Add(value);
    const TFacAttribsOverride* found = overrides.FindApplying(c.kind, c.administration, active);
    if (c.expected < 0) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->UID, c.expected);
    }
  }
  // Comes from the case with UID 9 and is logged once, while the search goes on with the other
  // override. The log is not reset between the cases, so this covers them all.
  EXPECT_EQ(CountLogLines(FactionAttributesTail("Index out of range (Index/MaxIndex): 9 5")), 1);
}

TEST_F(FactionAttributesTest, DemoMod) {
  const std::string gameData = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\";
  FacAttribsFolder = gameData + "FacAttribs";
  FacAttOverrideFolder = gameData + "FacAttOverride";
  FacModsFolder = gameData + "FacMods";
  // As above, the address only serves as an owner to pass on.
  int ownerStandIn = 0;
  TGameSim* owner = reinterpret_cast<TGameSim*>(&ownerStandIn);
  TFacAttribDefs defs(owner);
  TFacAttribsOverrides overrides(owner);
  // The modifier groups are loaded too, so that the UIDs named by the attributes can be looked up
  // below.
  TFactionMods groups(owner);
  EXPECT_EQ(CountLogLines(FactionAttributesTail("48  Faction Atttributes loaded from  48  Attributes Definition files.")), 1);
  EXPECT_EQ(CountLogLines(FactionAttributesTail("1  F.A. Overrides loaded from  1  Attributes Definition files.")), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_EQ(CountLogLines("(Reporting)"), 3) << "the three count lines alone";
  // Every kind has its four values, as the national summary shows them, and
  // every group an attribute value grants exists.
  for (int32_t kind = 10; kind <= 120; kind += 10) {
    // Twelve kinds with four subtypes each make the 48 definitions in the count line, so there are
    // no extra ones and no duplicates of a pair.
    for (int32_t subType = 0; subType < 4; ++subType) {
      SCOPED_TRACE(std::to_string(kind) + "/" + std::to_string(subType));
      const TFacAttribDef* def = defs.FindByKind(kind, subType);
      ASSERT_NE(def, nullptr);
      EXPECT_GE(def->Name.size(), 3u);
      EXPECT_FALSE(def->Text.empty());
      // The UID is printed on failure, which shows the group that a definition names and the table
      // lacks.
      for (int32_t group : def->Modifiers) EXPECT_NE(groups.Get(group), nullptr) << group;
    }
  }
  // Government types: a republic elects both positions, a constitutional
  // monarchy its cabinet, the two autocracies nobody.
  const int32_t electsRuler[] = {1, 0, 0, 0};
  const int32_t electsCabinet[] = {1, 1, 0, 0};
  for (int32_t subType = 0; subType < 4; ++subType) {
    // Compares just whether each value is above 0, so the data may use any positive number for an
    // elected position.
    EXPECT_EQ(defs.FindByKind(30, subType)->ElectionRuler > 0, electsRuler[subType] > 0) << subType;
    EXPECT_EQ(defs.FindByKind(30, subType)->ElectionCabinet > 0, electsCabinet[subType] > 0) << subType;
  }
  // The override imposes a value the attribute table defines, strongly enough to beat most rulers.
  const TFacAttribsOverride* override = overrides.Get(0);
  ASSERT_NE(override, nullptr);
  EXPECT_NE(defs.FindByKind(override->Kind, override->Value), nullptr);
  // The priority has to exceed the rating, so at least 6 is needed to beat a ruler rated 5; the
  // loader stores nothing above 10.
  EXPECT_GT(override->Priority, 5);
  EXPECT_LE(override->Priority, 10);
}

}  // namespace
}  // namespace tolk
