// Tests of the faction modifier groups: keys, scopes, entries, bad values, log texts, effect texts and the demo mod.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/local_string_keys.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "definitions/faction_modifiers.h"
#include "definitions/merchandise.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using Entries = std::vector<std::pair<int32_t, int32_t>>;

// The Kind expected when the key is written but its text is empty or no number. An absent key
// gives -1 instead, so the tests can tell the two apart.
constexpr int32_t FactionModifiersNoInteger = std::numeric_limits<int32_t>::min();

// The values after a log line's source column (which the logger pads), as they appear on the line.
std::string FactionModifiersTail(const std::string& rest) { return " " + rest; }

// Copies the list into a vector so that EXPECT_EQ compares content and order together and prints
// both sides on a mismatch.
std::vector<int32_t> FactionModifiersValues(const TIntList& list) { return {list.begin(), list.end()}; }

// Reads keys and values side by side by index, so file order and repeated keys survive: 15|10,
// 36|-5, 15|3 stays three pairs. A map would merge the two 15s and hide a lost entry.
Entries Pairs(const TDoubleList& list) {
  Entries pairs;
  for (int32_t i = 0; i < list.Count(); ++i) pairs.emplace_back(list.Keys().Get(i), list.Values().Get(i));
  return pairs;
}

// The codes that scope 10000 expands to, in the order the table must give them. The order is not
// numeric (57 is followed by 52 and 53), so sorting this list would break the Scope test. Its 31
// entries are also the count that DemoMod expects.
const std::vector<int32_t> LandCodes = {0,  11, 12, 21, 22, 23, 31, 32, 33, 34, 41, 42, 51, 54, 55, 56,
                                        57, 52, 53, 61, 62, 63, 64, 65, 66, 71, 72, 73, 74, 75, 76};
// The expansion of scope 11000, ten codes, again in a fixed order that is not numeric: 98 comes
// second and 95 last.
const std::vector<int32_t> NavalCodes = {91, 98, 92, 93, 94, 96, 97, 99, 100, 95};
// The expansion of scope 12000, eleven codes in ascending order.
const std::vector<int32_t> AirCodes = {111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121};

// Appends the parts in the order given and drops no duplicates. The land set joined with {91} is
// therefore 32 values with 91 at the end.
std::vector<int32_t> Join(std::vector<std::vector<int32_t>> parts) {
  std::vector<int32_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Points the two folder globals at a temporary folder for the length of one test. The tables take
// no path, so a test has to write its files first and construct the table afterwards.
class FactionModsTest : public ::testing::Test {
 protected:
  // The initializer list saves both globals before the body overwrites them. Reset comes first so
  // that aliases, texts and UIDs left by an earlier test in the same process cannot change what
  // this one reads.
  FactionModsTest() : savedMods_(FacModsFolder), savedMerchandises_(MerchandisesFolder) {
    Reset();
    FacModsFolder = temp_.Root + "FacMods";
    MerchandisesFolder = temp_.Root + "Merchandises";
  }
  // Runs before the members are destroyed, so the globals no longer name the temporary folder by
  // the time temp_ goes away. LocalStringsMask is cleared here only, because Reset does not touch
  // it.
  ~FactionModsTest() override {
    FacModsFolder = savedMods_;
    MerchandisesFolder = savedMerchandises_;
    LocalStringsMask.clear();
    Reset();
  }
  // Clears the state shared by the whole program that a load or a text look-up may depend on.
  // Constructor and destructor both call it, so a test neither inherits nor leaves any of it.
  static void Reset() {
    TFileParser::Reset();
    ResetLocalStrings();
    ResetNamedAssetUIDs();
    Language = 0;
  }
  // The name goes without its extension and may hold a subfolder, as in "Sub/drill". Files must be
  // written before the TFactionMods that is to read them is constructed.
  void Write(const std::string& file, const std::string& text) { temp_.Write("FacMods/" + file + ".fmd", text); }
  // Builds the path in the form the log prints it, with a backslash before the file name. It
  // follows the current value of FacModsFolder, so it names the temporary file only while the
  // fixture's redirection stands.
  static std::string Path(const std::string& file) { return FacModsFolder + "\\" + file + ".fmd"; }
  // A stand-in for the game: the table only checks that it has one.
  TGameSim* Owner() { return reinterpret_cast<TGameSim*>(&ownerStandIn_); }

  // Declared before temp_, so it is built earlier and destroyed later than the folder, and it is
  // already there when the constructor body calls Reset.
  testing::ServiceScope Services;
  testing::TempFolder temp_;

 private:
  std::string savedMods_, savedMerchandises_;
  // Only its address matters, as an owner that is not null. It is no TGameSim, so nothing may be
  // read through the pointer that Owner() makes from it.
  int ownerStandIn_ = 0;
};

// The file lies in a subfolder of FacMods, so finding it under UID 0 also shows that the loader
// searches below the top folder.
TEST_F(FactionModsTest, ReadsEveryKey) {
  Write("Sub/drill",
        "UID = 0\r\nName = Drill regulations\r\nText = New drill for the infantry.\r\nKind = 0\r\n"
        "ImageSmall = drill_s.png\r\nImageMedium = drill_m.png\r\nAttributes = *Reform* 2|\r\n"
        "Scope = 22|23\r\nModifier0 = 15|10\r\nModifier1 = 36|-5\r\nModifier2 = 15|3\r\n");
  TFactionMods mods(Owner());
  EXPECT_EQ(mods.Caption, "Faction modifiers Definitions");
  const TFactionMod* mod = mods.Get(0);
  ASSERT_NE(mod, nullptr);
  EXPECT_EQ(mod->Name, "Drill regulations");
  EXPECT_EQ(mod->Text, "New drill for the infantry.");
  EXPECT_EQ(mod->Kind, 0);
  EXPECT_EQ(mod->ImageSmall, "drill_s.png");
  EXPECT_EQ(mod->ImageMedium, "drill_m.png");
  EXPECT_EQ(mod->Attributes, "*Reform* 2|");
  EXPECT_EQ(FactionModifiersValues(mod->Scope), (std::vector<int32_t>{22, 23}));
  // A row may occur more than once; the pairs keep their key order.
  EXPECT_EQ(Pairs(mod->Entries), (Entries{{15, 10}, {36, -5}, {15, 3}}));
  // The log must hold no error or critical line at all, so a key that is read correctly but also
  // complained about fails here.
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(FactionModsTest, BareFileAndMissingOwner) {
  Write("bare", "UID = 0\r\n");
  TFactionMods mods(nullptr);
  // A missing game is reported; the table loads all the same.
  EXPECT_EQ(CountLogLines(FactionModifiersTail("Owner is not a Gamesim")), 1);
  // The missing owner accounts for the single error, which means that a file with nothing but a
  // UID adds none of its own.
  EXPECT_EQ(CountLogLines("[Error"), 1);
  const TFactionMod* mod = mods.Get(0);
  ASSERT_NE(mod, nullptr);
  EXPECT_EQ(mod->Kind, -1);
  EXPECT_EQ(mod->Name, "");
  EXPECT_EQ(mod->Attributes, "");
  EXPECT_EQ(mod->Scope.Count(), 0);
  EXPECT_EQ(mod->Entries.Count(), 0);
}

// Separates three states of the key: absent gives -1 silently, empty gives the no-integer value
// silently, and text that is no number gives the same value with one error.
TEST_F(FactionModsTest, Kind) {
  struct Case {
    const char* line;
    int32_t expected;
    int errors;
  } cases[] = {
      {"", -1, 0}, {"Kind = 2\r\n", 2, 0}, {"Kind =\r\n", FactionModifiersNoInteger, 0}, {"Kind = naval\r\n", FactionModifiersNoInteger, 1},
  };
  int32_t uid = 0;
  for (const Case& c : cases) {
    // The position of a case serves as its UID and as part of its file name, so the second loop
    // can find both the definition and its log line again.
    const std::string id = std::to_string(uid++);
    Write("k" + id, "UID = " + id + "\r\n" + c.line);
  }
  TFactionMods mods(Owner());
  uid = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string id = std::to_string(uid);
    ASSERT_NE(mods.Get(uid), nullptr);
    EXPECT_EQ(mods.Get(uid++)->Kind, c.expected);
    // One table loads all the case files into one log, so the file path in the expected text is
    // what ties an error to its case. The id was taken before uid moved on.
    EXPECT_EQ(CountLogLines(FactionModifiersTail("Incorrect Value for Kind in file " + Path("k" + id) + " Kind")), c.errors);
  }
}

// Set codes expand in their fixed order; anything that is no slot of the
// faction-modifier table (0..200) is reported and left out.
TEST_F(FactionModsTest, Scope) {
  struct Case {
    const char* value;
    std::vector<int32_t> expected;
    std::vector<const char*> reported;  // the entries named by "Incorrect Value for Scope in file" lines
  } cases[] = {
      {"10000", LandCodes, {}},
      {"10000|91", Join({LandCodes, {91}}), {}},
      {"11000|12000", Join({NavalCodes, AirCodes}), {}},
      {"12000|11000|", Join({AirCodes, NavalCodes}), {}},
      {"", {}, {}},
      {"0|199|200", {0, 199, 200}, {}},
      {"22|cavalry|23", {22, 23}, {"cavalry"}},
      // The parser leaves an alias nobody defined as its bare name.
      {"22|$FamLancers|23", {22, 23}, {"FAMLANCERS"}},
      {"-1|22", {22}, {"-1"}},
      {"201|500|-7|98", {98}, {"201", "500", "-7"}},
      {"13000", {}, {"13000"}},
  };
  // Case n becomes file sn with UID n. All are written before the one table is constructed, and
  // the second loop walks the cases in the same order.
  int32_t uid = 0;
  for (const Case& c : cases) {
    const std::string id = std::to_string(uid++);
    Write("s" + id, "UID = " + id + "\r\nKind = 0\r\nScope = " + c.value + "\r\n");
  }
  // One more file without any Scope key, numbered after the last case. It shows that an absent key
  // gives the same empty list as an empty value.
  Write("none", "UID = " + std::to_string(uid) + "\r\nKind = 0\r\n");
  TFactionMods mods(Owner());
  uid = 0;
  size_t reported = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string file = Path("s" + std::to_string(uid));
    const TFactionMod* mod = mods.Get(uid++);
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(FactionModifiersValues(mod->Scope), c.expected);
    // Each rejected entry has a line of its own: 201|500|-7|98 keeps 98 and logs three lines. The
    // path includes the .fmd extension, so the text for s1 cannot match the line for s10.
    for (const char* entry : c.reported)
      EXPECT_EQ(CountLogLines(FactionModifiersTail("Incorrect Value for Scope in file " + file + " Scope " + entry)), 1) << entry;
    reported += c.reported.size();
  }
  ASSERT_NE(mods.Get(uid), nullptr);
  EXPECT_EQ(mods.Get(uid)->Scope.Count(), 0);
  // The cases name seven bad entries in all. As each was found once above, an equal total proves
  // that no further entry was reported, and the next check that nothing else was logged as an
  // error.
  EXPECT_EQ(CountLogLines("Incorrect Value for Scope in file"), static_cast<int>(reported));
  EXPECT_EQ(CountLogLines("[Error"), static_cast<int>(reported));
}

// Only entries with a row of the faction-modifier table (0..225) are kept; a
// value that is missing or not a number reads as 0, the value of a row that
// nothing modifies. Each fault is an error naming the key and its text.
TEST_F(FactionModsTest, ModifierEntries) {
  Write("entries",
        "UID = 0\r\n"
        "Modifier0 = 0|4\r\n"          // row 0 is a row (the faction reports it when it applies it)
        "Modifier1 = 225|-3\r\n"
        "Modifier2 = 226|5\r\n"        // past the last row: left out
        "Modifier3 = 300|5\r\n"
        "Modifier4 = -1|5\r\n"
        "Modifier5 = $FM_Drill|5\r\n"  // an alias nobody defined: left out
        "Modifier6 = 14\r\n"           // no value: 0
        "Modifier7 = 14|\r\n"
        "Modifier8 = 14|$Bonus\r\n"
        "Modifier9 = 20|2\r\n"
        "Modifier10 = 21|1|99\r\n"     // a third field is not read
        "Modifier11 = 22||7\r\n");     // a run of separators counts as one
  TFactionMods mods(Owner());
  const TFactionMod* mod = mods.Get(0);
  ASSERT_NE(mod, nullptr);
  // Eight of the twelve keys survive. Modifier2 to Modifier5 lack a valid row and vanish, while
  // Modifier6 to Modifier8 have a valid row but no usable value and stay as {14, 0}. A dropped
  // entry does not end the reading of later keys.
  EXPECT_EQ(Pairs(mod->Entries), (Entries{{0, 4}, {225, -3}, {14, 0}, {14, 0}, {14, 0}, {20, 2}, {21, 1}, {22, 7}}));
  const std::string file = Path("entries");
  // Seven keys are reported: the four left out and the three kept with 0. An undefined alias
  // appears without its dollar sign and in capitals, so $Bonus is looked for as BONUS.
  for (const char* bad : {"Modifier2 226|5", "Modifier3 300|5", "Modifier4 -1|5", "Modifier5 FM_DRILL|5",
                          "Modifier6 14", "Modifier7 14|", "Modifier8 14|BONUS"})
    EXPECT_EQ(CountLogLines(FactionModifiersTail("Incorrect Value for database object in file " + file + " " + bad)), 1) << bad;
  // Nothing beyond those seven: rows 0 and 225, the unread third field and the doubled separator
  // pass without an error.
  EXPECT_EQ(CountLogLines("[Error"), 7);
}

// The keys are read from Modifier0 upwards until one is missing or empty. File a loses Modifier3
// because Modifier2 is absent, b stops at its empty Modifier1, and c has no Modifier0 and so
// yields nothing.
TEST_F(FactionModsTest, ModifierKeysStopAtTheFirstGap) {
  Write("a", "UID = 0\r\nModifier0 = 15|1\r\nModifier1 = 16|2\r\nModifier3 = 17|3\r\n");
  Write("b", "UID = 1\r\nModifier0 = 15|1\r\nModifier1 =\r\nModifier2 = 17|3\r\n");
  Write("c", "UID = 2\r\nModifier1 = 16|2\r\n");
  TFactionMods mods(Owner());
  ASSERT_EQ(mods.Count(), 3);
  EXPECT_EQ(Pairs(mods.Get(0)->Entries), (Entries{{15, 1}, {16, 2}}));
  EXPECT_EQ(Pairs(mods.Get(1)->Entries), (Entries{{15, 1}}));
  EXPECT_EQ(mods.Get(2)->Entries.Count(), 0);
  // Stopping at a gap is silent. Whoever removes a key from the middle of a file gets no message
  // about the later ones that are no longer read.
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

// Four files claim the UIDs 1, 0, 1 and 3. The repeated 1 is not added, so three definitions
// remain, and position 2 holds UID 3, which is the break in the numbering reported below.
TEST_F(FactionModsTest, CountLineNumberingAndLookups) {
  Write("a", "UID = 1\r\nName = Second\r\n");
  Write("b", "UID = 0\r\nName = First\r\n");
  Write("c", "UID = 1\r\nName = Duplicate\r\n");
  Write("d", "UID = 3\r\nName = Fourth\r\n");
  // Called right before the load because the expected line includes the elapsed time, "in 0 ms".
  // The other load tests end their expected text before the number.
  InitProfiler();
  TFactionMods mods(Owner());
  EXPECT_EQ(CountLogLines(FactionModifiersTail("3  Faction Modifiers loaded, from  4  files, in 0 ms")), 1);
  ASSERT_EQ(mods.Count(), 3);
  EXPECT_EQ(CountLogLines(FactionModifiersTail("Index: 2 Faction Modifiers definitions structure has some discrepancies, make sure "
                               "that 1 - the UID are numbered in sequence, 2 - Start from zero")),
            1);
  EXPECT_EQ(CountLogLines("[Critical"), 1);
  // Found although only positions 0 to 2 exist, so Get goes by UID and not by position.
  ASSERT_NE(mods.Get(3), nullptr);
  EXPECT_EQ(mods.Get(3)->Name, "Fourth");
  ResetLogger();
  // No definition has UID 2, so the result is null even though the table holds three. The log line
  // gives the requested index and then Count() - 1, here "2 2".
  EXPECT_EQ(mods.Get(2), nullptr);
  EXPECT_EQ(mods.Get(-1), nullptr);
  EXPECT_EQ(CountLogLines(FactionModifiersTail("TFactionMods Index out of range (Index/MaxIndex): 2 2")), 1);
  EXPECT_EQ(CountLogLines(FactionModifiersTail("TFactionMods Index out of range (Index/MaxIndex): -1 2")), 1);
}

TEST_F(FactionModsTest, BadUidAndEmptyFolder) {
  {
    // No file has been written yet. An empty table is a normal result: it logs its load line with
    // zeros and no critical line, and Get(0) returns null.
    TFactionMods mods(Owner());
    EXPECT_EQ(mods.Count(), 0);
    EXPECT_EQ(CountLogLines(FactionModifiersTail("0  Faction Modifiers loaded, from  0  files, in")), 1);
    EXPECT_EQ(mods.Get(0), nullptr);
    EXPECT_EQ(CountLogLines("[Critical"), 0);
  }
  ResetLogger();
  // A UID that is no number does not discard the file. The definition is kept and counted, the
  // file is reported, and index 0 is reported too because its UID does not match its position.
  Write("a", "UID = one\r\nName = Unnumbered\r\n");
  TFactionMods mods(Owner());
  ASSERT_EQ(mods.Count(), 1);
  EXPECT_EQ(CountLogLines(FactionModifiersTail("Incorrect Value for database object in file " + Path("a"))), 1);
  EXPECT_EQ(CountLogLines(FactionModifiersTail("Index: 0 Faction Modifiers")), 1);
}

// The effect texts, against the full texts a small fixture should give.
class FactionModTextsTest : public FactionModsTest {
 protected:
  // Runs after the base constructor, whose Reset would otherwise wipe these aliases. A template is
  // found by its row number, row 5 using strFMText5. The first \xA4 takes the value and the second
  // the scope text: 10 and "units: Elite infantry" give "Cohesion 10 % (units: Elite infantry)".
  FactionModTextsTest() {
    TFileParser::AddAlias("$strFMEffectFacMods", "Effects:");
    TFileParser::AddAlias("$strFMEffectNoModifiers", "No effect.");
    TFileParser::AddAlias("$strFMScopeMilitary", "units: ");
    TFileParser::AddAlias("$strFMScopeIndustrial", "industries: ");
    TFileParser::AddAlias("$strFMScopeCommercial", "goods: ");
    TFileParser::AddAlias("$strFMText5", "Cohesion \xA4 % (\xA4)");
    TFileParser::AddAlias("$strFMText200", "Building cost \xA4 % for \xA4.");
    TFileParser::AddAlias("$strFMText198", "Production \xA4 % (\xA4)");
    TFileParser::AddAlias("$strFMText115", "Police \xA4 %");
    strFamEliteInf = "Elite infantry";
    strFamLineInfantry = "Line infantry";
    strStructFamSteel = "Steelworks";
    strStructFamArms = "Arms factories";
    strUnknown = "Unknown";
  }
  // One group file with the given lines after its UID.
  void Group(int32_t uid, const std::string& lines) {
    // The UID is in the file name too, so groups with different UIDs never overwrite each other.
    Write("g" + std::to_string(uid), "UID = " + std::to_string(uid) + "\r\n" + lines);
  }
};

TEST_F(FactionModTextsTest, EffectTexts) {
  // The merchandise files and the strSilk alias are set up before the table is constructed, since
  // there is no separate load call after it.
  temp_.Write("Merchandises/coal.mer", "UID = 0\r\nName = Coal\r\n");
  // A name that is a localized key.
  temp_.Write("Merchandises/silk.mer", "UID = 1\r\nName = strSilk\r\n");
  TFileParser::AddAlias("$strSilk", "Silk");
  const TMerchandises merchandises;
  // The literals are split after \xA7 because a hex escape swallows the hex digits that follow it:
  // written in one piece, the E and the two f of "Effects" would become part of the number.
  struct Case {
    const char* name;
    const char* lines;
    const char* expected;
    // When false, GetEffectText gets a null table, and each scope code of the group then reads as
    // "Unknown".
    bool withMerchandises = true;
  } cases[] = {
      {"two unit families", "Kind = 0\r\nScope = 22|23\r\nModifier0 = 5|10\r\n",
       "\xA7" "Effects:\xA7" "Cohesion 10 % (units: Elite infantry, Line infantry)\xA7"},
      {"every line closed, negative values", "Kind = 1\r\nScope = 50|58\r\nModifier0 = 200|-15\r\nModifier1 = 5|2\r\n",
       "\xA7" "Effects:\xA7" "Building cost -15 % for industries: Steelworks, Arms factories.\xA7"
       "Cohesion 2 % (industries: Steelworks, Arms factories)\xA7"},
      {"merchandise names, localized", "Kind = 2\r\nScope = 1|0\r\nModifier0 = 198|10\r\n",
       "\xA7" "Effects:\xA7" "Production 10 % (goods: Silk, Coal)\xA7"},
      {"a merchandise the game lacks", "Kind = 2\r\nScope = 0|7\r\nModifier0 = 198|10\r\n",
       "\xA7" "Effects:\xA7" "Production 10 % (goods: Coal, Unknown)\xA7"},
      {"no merchandise table", "Kind = 2\r\nScope = 0\r\nModifier0 = 198|10\r\n",
       "\xA7" "Effects:\xA7" "Production 10 % (goods: Unknown)\xA7", false},
      {"no scope: the label alone", "Kind = 0\r\nModifier0 = 5|1\r\n",
       "\xA7" "Effects:\xA7" "Cohesion 1 % (units: )\xA7"},
      {"no Kind: no scope text even with codes", "Scope = 22\r\nModifier0 = 5|1\r\n",
       "\xA7" "Effects:\xA7" "Cohesion 1 % ()\xA7"},
      {"a template with one placeholder drops the scope", "Kind = 0\r\nScope = 22\r\nModifier0 = 115|25\r\n",
       "\xA7" "Effects:\xA7" "Police 25 %\xA7"},
      {"a row without a text shows its key", "Modifier0 = 7|3\r\n", "\xA7" "Effects:\xA7" "strFMText7\xA7"},
      {"no entries", "Kind = 0\r\nScope = 22\r\n", "No effect."},
      {"only bad entries", "Kind = 0\r\nModifier0 = 900|1\r\n", "No effect."},
  };
  int32_t uid = 0;
  for (const Case& c : cases) Group(uid++, c.lines);
  TFactionMods mods(Owner());
  uid = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFactionMod* mod = mods.Get(uid++);
    ASSERT_NE(mod, nullptr);
    // Kind picks the scope label: 0 units, 1 industries, 2 goods, and without a Kind the scope
    // text is empty. The heading is enclosed in \xA7 and each entry's line ends with one. With no
    // valid entry left, the "No effect." text comes back bare, without \xA7.
    EXPECT_EQ(mod->GetEffectText(c.withMerchandises ? &merchandises : nullptr), c.expected);
  }
}

TEST_F(FactionModsTest, DemoMod) {
  const std::string gameData = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\";
  // Replaces the temporary folders set by the fixture, whose destructor still restores the values
  // saved before the test.
  FacModsFolder = gameData + "FacMods";
  MerchandisesFolder = gameData + "Merchandises";
  // GetEffectText needs the demo's strFM templates. A row whose template is not loaded comes out
  // as its key and would fail the search for "strFM" below.
  testing::LoadDemoModTexts(0);
  const TMerchandises merchandises;
  // Drops what loading the texts and merchandises logged, so the counts that follow concern the
  // modifiers only.
  ResetLogger();
  TFactionMods mods(Owner());
  EXPECT_EQ(CountLogLines(FactionModifiersTail("7  Faction Modifiers loaded, from  7  files, in")), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  ASSERT_EQ(mods.Count(), 7);
  const char* names[] = {"Army reform", "War economy",   "Naval programme", "Free trade",
                         "Public schooling", "Police state", "Society"};
  // The names are listed in UID order, so one number selects both the definition and its expected
  // name.
  for (int32_t uid = 0; uid < 7; ++uid) {
    SCOPED_TRACE(uid);
    const TFactionMod* mod = mods.Get(uid);
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(mod->Name, names[uid]);
    EXPECT_GT(mod->Entries.Count(), 0);
    // Every row the demo uses has its text in both languages.
    const std::string text = mod->GetEffectText(&merchandises);
    EXPECT_EQ(text.find("strFM"), std::string::npos) << text;
  }
  // The counts 31 and 10 are the sizes of LandCodes and NavalCodes.
  EXPECT_EQ(mods.Get(0)->Scope.Count(), 31) << "every land family";
  EXPECT_EQ(mods.Get(2)->Scope.Count(), 10) << "every naval family";
  // Two entries of one group give two lines that repeat the same scope list. Here the labels come
  // from the demo texts and end in \xA0 instead of a plain blank.
  EXPECT_EQ(mods.Get(1)->GetEffectText(&merchandises),
            "\xA7" "Effects of the faction modifiers:\xA7"
            "Construction cost: -15 % (industries:\xA0" "Steelworks, Arms factories, Munitions factories)\xA7"
            "Structure allowance: 1 (industries:\xA0" "Steelworks, Arms factories, Munitions factories)\xA7");
  EXPECT_EQ(mods.Get(3)->GetEffectText(&merchandises),
            "\xA7" "Effects of the faction modifiers:\xA7" "Production: 10 % (goods:\xA0" "Coal, Goods)\xA7");
  EXPECT_EQ(mods.Get(5)->GetEffectText(&merchandises),
            "\xA7" "Effects of the faction modifiers:\xA7" "Police effect on militancy: 25 %\xA7"
            "Police effect on contentment: -10 %\xA7");
  // Repeated after the effect texts were built, so that an error logged while composing them is
  // caught as well.
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

}  // namespace
}  // namespace tolk
