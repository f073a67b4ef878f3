// Tests of the ability table: keys, defaults and typos, the skipped files, lookups, families, scopes and the demo mod.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/colours.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/not_built.h"
#include "definitions/abilities.h"
#include "platform/files.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// INT32_MIN, written as a subtraction because 2147483648 does not fit a 32-bit int and negating it
// would give a wider type. NumberTyposAreLoggedAndAbsent expects this value in a parameter slot
// whose text was not a number, so a typo stays distinct from a real 0.
constexpr int32_t NoInteger = -2147483647 - 1;

// The log, the parser, the not-built reports and the AbilitiesFolder setting are global, so the
// fixture clears or restores them around each test. Without that, lines logged by one test would
// enter the counts of the next. Most tests write small .abi files to a temporary folder, build a
// table from it and check both the fields and the number of log lines.
class AbilitiesTest : public ::testing::Test {
 protected:
  AbilitiesTest() : savedFolder_(AbilitiesFolder) {
    ResetLogger();
    TFileParser::Reset();
    ResetNotBuiltReports();
  }
  // Runs even when an ASSERT leaves a test early, so the folder and the global table that DemoMod
  // sets do not reach later tests.
  ~AbilitiesTest() override {
    AbilitiesFolder = savedFolder_;
    ResetAbiDefs();
    TFileParser::Reset();
  }
  void Write(const std::string& name, const std::string& text) { temp_.Write("Abilities/" + name + ".abi", text); }
  std::string Folder() const { return temp_.Root + "Abilities"; }
  // A table of one file, and its only ability.
  const TAbiDef* LoadOne(const std::string& text) {
    // The same file name is used on each call, so a new text replaces the old one. A second name
    // would leave two files in the folder, and the check for exactly one ability would fail.
    Write("one", text);
    table_ = std::make_unique<TAbiDefs>(Folder());
    if (table_->Count() != 1) return nullptr;
    // The qualified call reads position 0 of the base list directly. TAbiDefs::Get would instead
    // look up by UID and refuse an entry whose UID differs from its position.
    return static_cast<const TAbiDef*>(table_->TUIDObjectList::Get(0));
  }

  // Declared first, so it is constructed before the constructor body resets the logger and is
  // destroyed after the table and the temporary folder.
  testing::ServiceScope Services;
  // Owns the definition that LoadOne returns. The pointer is good until the next LoadOne replaces
  // the table, so loops must not keep one from an earlier pass.
  std::unique_ptr<TAbiDefs> table_;

 private:
  testing::TempFolder temp_;
  std::string savedFolder_;
};

TEST_F(AbilitiesTest, ReadsEveryKey) {
  const TAbiDef* def = LoadOne(
      "UID = 0\r\nKind = 7\r\nName = Bridging\r\nText = Crosses rivers.\r\nAppliance = leader\r\n"
      "Level = 2\r\nProgRate = 3\r\nMaxUse = 4\r\nFamily = 12\r\nImageID = bridge.png\r\nColor = 1|2|3|4\r\n"
      "Param0 = 10\r\nParam29 = -5\r\nStrParam0 =   *Pontoon*  \r\nStrParam6 = Enemy\r\n"
      "ListParams0 = 18|22|\r\nListParams6 = 1|2|3|\r\nEffectivity = 80\r\nArea = 4\r\n");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->UID, 0);
  EXPECT_EQ(def->Kind, 7);
  EXPECT_EQ(def->Name, "Bridging");
  EXPECT_EQ(def->Text, "Crosses rivers.");
  EXPECT_EQ(def->Appliance, AbiApplyLeader) << "the appliance text is compared without regard to case";
  EXPECT_EQ(def->Level, 2);
  EXPECT_EQ(def->ProgRate, 3);
  EXPECT_EQ(def->MaxUse, 4);
  EXPECT_EQ(def->Family, 12);
  EXPECT_EQ(def->ImageID, "bridge.png");
  EXPECT_EQ(def->Color, PackColor(1, 2, 3, 4));
  EXPECT_EQ(def->Params[0], 10);
  EXPECT_EQ(def->Params[29], -5);
  // Effectivity and Area have keys of their own but are stored in two slots of the same Params
  // array as the numbered parameters.
  EXPECT_EQ(def->Params[AbiEffectivitySlot], 80);
  EXPECT_EQ(def->Params[AbiAreaSlot], 4);
  // The blanks around the value are trimmed, while the asterisks are part of the text and stay.
  EXPECT_EQ(def->StrParams[0], "*Pontoon*");
  EXPECT_TRUE(def->HasStrParam6());
  EXPECT_EQ(def->GetStrParam6(), "Enemy");
  EXPECT_FALSE(def->HasStrParam7());
  // The text form closes each number with a bar, the last one included, so it matches the text in
  // the file.
  EXPECT_EQ(def->ListParams[0].WriteToStr(), "18|22|");
  EXPECT_EQ(def->ListParams[6].WriteToStr(), "1|2|3|");
  EXPECT_EQ(def->ListParams[7].Count(), 0);
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

TEST_F(AbilitiesTest, DefaultsOfAnAlmostEmptyFile) {
  // Kind 5 is used because it leaves the slots alone: kind 0 would put -1 in slots 7 and 8, and
  // kind 2 would force the appliance to group.
  const TAbiDef* def = LoadOne("UID = 0\r\nKind = 5\r\nParam30 = 77\r\n");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Level, 1);
  EXPECT_EQ(def->ProgRate, 0);
  EXPECT_EQ(def->MaxUse, 0);
  EXPECT_EQ(def->Appliance, AbiApplySelf);
  EXPECT_EQ(def->Family, 0);
  EXPECT_EQ(def->ImageID, "NothingBitmap.bmp");
  EXPECT_EQ(def->Color, PackColor(255, 255, 255, 255));
  for (int32_t n = 0; n < AbiEffectivitySlot; ++n) EXPECT_EQ(def->Params[static_cast<size_t>(n)], 0) << n;
  EXPECT_EQ(def->Params[AbiEffectivitySlot], 0) << "a Param30 key never survives";
  EXPECT_EQ(def->Params[AbiAreaSlot], AbiAnyValue);
  EXPECT_TRUE(def->AreaHoldsRegion(0));
  EXPECT_TRUE(def->AreaHoldsRegion(41));
  for (const TIntList& list : def->ListParams) EXPECT_EQ(list.Count(), 0);
  for (const std::string& text : def->StrParams) EXPECT_EQ(text, "");
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

TEST_F(AbilitiesTest, KindsThatForceSlots) {
  struct Case {
    const char* keys;
    int32_t appliance, param7, param8;
  };
  // Kind 2 ends as group whatever the file asks for. Kind 0 puts -1 only in those of slots 7 and 8
  // that have no key, so "Param7 = 4" gives 4 and -1. An unknown appliance word such as "Army"
  // falls back to self.
  const Case cases[] = {
      {"Kind = 2\r\nAppliance = SELF\r\n", AbiApplyGroup, 0, 0},
      {"Kind = 2\r\nAppliance = LEADER\r\n", AbiApplyGroup, 0, 0},
      {"Kind = 0\r\n", AbiApplySelf, -1, -1},
      {"Kind = 0\r\nParam7 = 4\r\n", AbiApplySelf, 4, -1},
      {"Kind = 1\r\nAppliance = Unit\r\n", AbiApplyUnit, 0, 0},
      {"Kind = 1\r\nAppliance = Army\r\n", AbiApplySelf, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // LoadOne rewrites one.abi on each pass, so the parser's state from the previous text is
    // dropped first.
    TFileParser::Reset();
    const TAbiDef* def = LoadOne(std::string("UID = 0\r\n") + c.keys);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Appliance, c.appliance);
    EXPECT_EQ(def->Params[7], c.param7);
    EXPECT_EQ(def->Params[8], c.param8);
  }
}

// A mistyped number is reported with its file, key and text, and never
// turns into a cheap 0.
TEST_F(AbilitiesTest, NumberTyposAreLoggedAndAbsent) {
  struct Case {
    const char* key;
    const char* value;
    bool logged;
  };
  // An empty value counts as a missing key, not as a typo, so "Param3 =" is the one case without a
  // log line. A list with one bad field gives a single error that quotes the whole text, as with
  // "5|x|7|".
  const Case cases[] = {
      {"Level", "2x", true},     {"ProgRate", "x", true},   {"MaxUse", "3 uses", true},
      {"Family", "five", true},  {"Param3", "x", true},     {"Param3", "", false},
      {"Effectivity", "e", true}, {"Area", "a", true},      {"ListParams1", "5|x|7|", true},
      {"ListParams0", "x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    // Each case expects exactly one error, so the lines of the case before must be gone.
    ResetLogger();
    TFileParser::Reset();
    const TAbiDef* def = LoadOne(std::string("UID = 0\r\nKind = 1\r\n") + c.key + " = " + c.value + "\r\n");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(CountLogLines("[Error"), c.logged ? 1 : 0);
    if (c.logged) {
      EXPECT_EQ(CountLogLines(std::string("key: ") + c.key + " value: " + c.value), 1);
      EXPECT_EQ(CountLogLines("one.abi"), 1);
    }
  }
  // The values each typo leaves, checked on one file.
  ResetLogger();
  TFileParser::Reset();
  const TAbiDef* def = LoadOne(
      "UID = 0\r\nKind = 1\r\nLevel = 2x\r\nMaxUse = x\r\nParam3 = x\r\nParam4 =\r\nEffectivity = e\r\n"
      "Area = a\r\nListParams1 = 5|x|7|\r\nListParams0 = x\r\n");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Level, 1);
  EXPECT_EQ(def->MaxUse, 0);
  // The mistyped Param3 holds the marker value, while the empty Param4 below keeps the ordinary
  // default of 0.
  EXPECT_EQ(def->Params[3], NoInteger);
  EXPECT_EQ(def->Params[4], 0);
  EXPECT_EQ(def->Params[AbiEffectivitySlot], 0);
  // -1 is the value AreaHoldsRegion answers yes to without consulting an area, so a mistyped Area
  // leaves the ability unrestricted by area.
  EXPECT_EQ(def->Params[AbiAreaSlot], -1);
  EXPECT_TRUE(def->AreaHoldsRegion(12));
  EXPECT_EQ(def->ListParams[1].WriteToStr(), "5|7|");
  EXPECT_FALSE(def->MatchesListParams1(0)) << "the bad field is left out, not read as 0";
  // A restriction that is all typo matches nothing rather than every terrain.
  EXPECT_FALSE(def->AppliesToTerrain(0));
  EXPECT_FALSE(def->AppliesToTerrain(18));
}

TEST_F(AbilitiesTest, FamilyAboveTheLastSlotIsBroughtDown) {
  // Families index the table's slots 0 to 99, so 150 becomes 99. The ability is kept, and its UID
  // and name appear in the single error line.
  const TAbiDef* def = LoadOne("UID = 0\r\nKind = 1\r\nName = Drill\r\nFamily = 150\r\n");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Family, 99);
  EXPECT_EQ(CountLogLines("Family number to high, set to the maximum: Ability UID/Name, Maximun: 0 Drill 99"), 1);
  EXPECT_EQ(CountLogLines("[Error"), 1);
}

TEST_F(AbilitiesTest, BadFilesAreSkippedAndCounted) {
  // The outcome depends on reading order: a_good must come before d_duplicate, and c_no_kind
  // before e_takes_uid. The letter prefixes give that order when files are taken by name. Of the
  // five files, b, c and d are dropped, which leaves two.
  Write("a_good", "UID = 0\r\nKind = 1\r\nName = First\r\n");
  Write("b_no_uid", "UID = one\r\nKind = 1\r\n");
  Write("c_no_kind", "UID = 1\r\nKind = \r\nName = Broken\r\n");
  Write("d_duplicate", "UID = 0\r\nKind = 1\r\nName = Second\r\n");
  Write("e_takes_uid", "UID = 1\r\nKind = 3\r\nName = Third\r\n");
  TAbiDefs table(Folder());
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table.Get(0)->Name, "First") << "the first file of a UID wins";
  ASSERT_NE(table.Get(1), nullptr);
  EXPECT_EQ(table.Get(1)->Name, "Third") << "a file skipped for its Kind claims no UID";
  EXPECT_EQ(CountLogLines("2  Abilities loaded, out of  5  abilities files."), 1);
  EXPECT_EQ(CountLogLines("Ability UID is not a numeric in file"), 1);
  EXPECT_EQ(CountLogLines("b_no_uid.abi"), 1);
  EXPECT_EQ(CountLogLines("Ability type is not a numeric in file"), 1);
  EXPECT_EQ(CountLogLines("c_no_kind.abi"), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0) << "one bad file is no reason to stop the program";
}

TEST_F(AbilitiesTest, EmptyFolderWritesTheCountLine) {
  TAbiDefs table(Folder());
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(CountLogLines("0  Abilities loaded, out of  0  abilities files."), 1);
}

TEST_F(AbilitiesTest, GetRefusesAGapAndWhatIsBeyond) {
  // The three abilities end at positions 0, 1 and 2, so UIDs 0 and 1 match their positions but UID
  // 3 sits at position 2. Get(2) therefore finds the wrong UID, and Get(3) is already past the
  // count of 3.
  for (int32_t uid : {3, 0, 1}) Write("abi" + std::to_string(uid), "UID = " + std::to_string(uid) + "\r\nKind = 1\r\n");
  TAbiDefs table(Folder());
  ASSERT_EQ(table.Count(), 3);
  EXPECT_EQ(CountLogLines("[Critical"), 0) << "gaps are not reported at load";
  ASSERT_NE(table.Get(1), nullptr);
  EXPECT_EQ(table.Get(1)->UID, 1);

  EXPECT_EQ(table.Get(2), nullptr) << "position 2 holds UID 3";
  EXPECT_EQ(CountLogLines("Data container for abilities definitions has some discrepancies, for UID 2"),
            1);
  EXPECT_EQ(table.Get(3), nullptr);
  EXPECT_EQ(CountLogLines("Ability UID 3 too high"), 1);
  EXPECT_EQ(table.Get(-1), nullptr);
  EXPECT_EQ(CountLogLines("Ability UID -1 too low"), 1);
  // One error for each of the three refused lookups, 2, 3 and -1; the successful one logs nothing.
  EXPECT_EQ(CountLogLines("[Error"), 3);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(AbilitiesTest, FamilySlots) {
  TAbiDefs table(Folder());
  // Plain ints are enough as holders, since the table hands back the same address it was given and
  // the test compares only addresses.
  int holderA = 0, holderB = 0;
  table.SetFamily(0, &holderA);
  table.SetFamily(99, &holderB);
  EXPECT_EQ(table.GetFamily(0), &holderA);
  EXPECT_EQ(table.GetFamily(99), &holderB);
  EXPECT_EQ(table.GetFamily(50), nullptr);

  EXPECT_EQ(table.GetFamily(100), nullptr);
  EXPECT_EQ(CountLogLines("Family Index 100 too high"), 1);
  EXPECT_EQ(table.GetFamily(-1), nullptr);
  EXPECT_EQ(CountLogLines("TAbiDefs.GetFamily"), 2);
  table.SetFamily(100, &holderA);
  table.SetFamily(-1, &holderA);
  EXPECT_EQ(CountLogLines("TAbiDefs.SetFamily"), 2);
  // Slots 0 and 99 are left out because they still hold the two holders; the refused indexes 100
  // and -1 must not have landed in a neighbouring slot.
  for (int32_t i = 1; i < 99; ++i) EXPECT_EQ(table.GetFamily(i), nullptr) << "nothing stored by a bad index";

  table.ClearFamilies();
  EXPECT_EQ(table.GetFamily(0), nullptr);
  EXPECT_EQ(table.GetFamily(99), nullptr);
}

TEST_F(AbilitiesTest, ScopeShownToThePlayer) {
  struct Case {
    int32_t kind, param2, param4, param5, appliance, expected;
  };
  // Kind 23 gives 5 even with its parameters at 0. Kind 19 tests parameters 2, 4 and 5 in that
  // order, and the first equal to 1 gives 5, 6 or 7. A value of 2 does not count, and with no
  // match the stored Appliance is returned, as it is for kind 4.
  const Case cases[] = {
      {23, 0, 0, 0, AbiApplyUnit, 5},  {19, 1, 1, 1, AbiApplyUnit, 5}, {19, 0, 1, 1, AbiApplyUnit, 6},
      {19, 0, 0, 1, AbiApplyUnit, 7},  {19, 0, 0, 0, AbiApplyLeader, AbiApplyLeader},
      {19, 2, 2, 2, AbiApplyUnit, AbiApplyUnit}, {4, 1, 1, 1, AbiApplyGroup, AbiApplyGroup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TAbiDef def;
    def.Kind = c.kind;
    def.Params[2] = c.param2;
    def.Params[4] = c.param4;
    def.Params[5] = c.param5;
    def.Appliance = c.appliance;
    EXPECT_EQ(def.GetAppliance(), c.expected);
  }
}

TEST_F(AbilitiesTest, ListRestrictions) {
  TAbiDef def;
  EXPECT_TRUE(def.AppliesToTerrain(6)) << "no list: every terrain";
  EXPECT_TRUE(def.MatchesListParams1(9));
  def.ListParams[0].ReadFrmStr("5|-999|7|", true);
  EXPECT_TRUE(def.AppliesToTerrain(5));
  EXPECT_TRUE(def.AppliesToTerrain(6)) << "-999 stops the scan with a yes";
  // The second read replaces the first list. If -999 were still in it, terrain 6 would match
  // again.
  def.ListParams[0].ReadFrmStr("5|7|", true);
  EXPECT_FALSE(def.AppliesToTerrain(6));
  EXPECT_TRUE(def.AppliesToTerrain(7));

  def.ListParams[1].ReadFrmStr("1|2|", true);
  def.ListParams[2].ReadFrmStr("-999|", true);
  def.ListParams[3].ReadFrmStr("3|", true);
  EXPECT_TRUE(def.MatchesListParams1(2));
  EXPECT_FALSE(def.MatchesListParams1(3));
  EXPECT_FALSE(def.MatchesListParams2(4)) << "no -999 rule for these lists";
  EXPECT_TRUE(def.MatchesListParams2(-999));
  EXPECT_TRUE(def.MatchesListParams3(3));
  EXPECT_FALSE(def.MatchesListParams3(1));
}

TEST_F(AbilitiesTest, ParamsAndAreas) {
  TAbiDef def;
  EXPECT_EQ(def.UID, -1);
  EXPECT_EQ(def.Kind, -1);
  EXPECT_EQ(def.Name, "InvalidString");
  EXPECT_EQ(def.Level, 1);
  // Each slot holds 100 plus its index, so the value returned tells which slot was read: index -4
  // is raised to slot 0 and gives 100, and 40 is lowered to slot 31 and gives 131.
  for (int32_t n = 0; n < AbiParamCount; ++n) def.Params[static_cast<size_t>(n)] = 100 + n;
  EXPECT_EQ(def.GetParam(0), 100);
  EXPECT_EQ(def.GetParam(31), 131);
  EXPECT_EQ(def.GetParam(-4), 100);
  EXPECT_EQ(def.GetParam(40), 131);

  def.Params[AbiAreaSlot] = -1;
  EXPECT_TRUE(def.AreaHoldsRegion(3));
  // A real area asks the map's area table; until it exists, the ability is
  // held to apply nowhere rather than everywhere.
  def.Params[AbiAreaSlot] = 2;
  EXPECT_FALSE(def.AreaHoldsRegion(3));
  EXPECT_EQ(CountLogLines("TAreas.RegionInList"), 1);
}

TEST_F(AbilitiesTest, ModelAbilityAssign) {
  TAbiDef def;
  TAbiModel source;
  source.AbiUID = 4;
  source.Def = &def;
  source.Level = 2;
  source.MaxUse = 3;
  source.ProgRate = 5;
  TAbiSubU target;
  // Name and Counter belong to the target alone. Assign copies the five fields set on the source,
  // with Def as a plain pointer to the same definition, and must leave these two as they were.
  target.Name = "Kept";
  target.Counter = 7;
  target.Assign(source);
  EXPECT_EQ(target.AbiUID, 4);
  EXPECT_EQ(target.Def, &def);
  EXPECT_EQ(target.Level, 2);
  EXPECT_EQ(target.MaxUse, 3);
  EXPECT_EQ(target.ProgRate, 5);
  EXPECT_EQ(target.Name, "Kept");
  EXPECT_EQ(target.Counter, 7);
  EXPECT_EQ(TAbiSubU().Counter, 0);
}

TEST_F(AbilitiesTest, DemoMod) {
  // CreateAbiDefs fills the global AbiDefs from this folder, so the path has to be set before the
  // call.
  AbilitiesFolder = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\Abilities";
  CreateAbiDefs();
  ASSERT_NE(AbiDefs, nullptr);
  EXPECT_EQ(CountLogLines("7  Abilities loaded, out of  7  abilities files."), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  const char* names[] = {"River crossing", "Forced march", "Entrenchment", "Forest rangers", "Troop transport",
                         "Allied command", "Steppe foragers"};
  std::vector<int32_t> families;
  for (int32_t uid = 0; uid < 7; ++uid) {
    // Get also checks that each UID equals its position, so this loop proves that the mod's UIDs
    // run from 0 to 6 without a gap.
    const TAbiDef* def = AbiDefs->Get(uid);
    ASSERT_NE(def, nullptr) << uid;
    EXPECT_EQ(def->Name, names[uid]);
    EXPECT_EQ(def->Color >> 24, 255u);
    for (int32_t f : families) EXPECT_NE(def->Family, f) << "each ability has its own family";
    families.push_back(def->Family);
  }
  // The river bonus holds on the major river, ferry and canal only.
  EXPECT_TRUE(AbiDefs->Get(0)->AppliesToTerrain(18));
  EXPECT_TRUE(AbiDefs->Get(0)->AppliesToTerrain(28));
  EXPECT_FALSE(AbiDefs->Get(0)->AppliesToTerrain(0));
  EXPECT_EQ(AbiDefs->Get(1)->Appliance, AbiApplyGroup);
  EXPECT_EQ(AbiDefs->Get(1)->GetAppliance(), AbiApplyGroup);
  EXPECT_TRUE(AbiDefs->Get(2)->AppliesToTerrain(11)) << "entrenching works on any ground";
  // The transport ships' hold: ten points of weight per ship, for the whole stack.
  EXPECT_EQ(AbiDefs->Get(4)->Appliance, AbiApplyGroup);
  EXPECT_EQ(AbiDefs->Get(4)->Params[0], 10);
  // A leader's command of allied troops left without a commander.
  EXPECT_EQ(AbiDefs->Get(5)->Kind, 13);
  EXPECT_EQ(AbiDefs->Get(5)->Appliance, AbiApplyLeader);
  // The lancers' foraging: a spawning ability of their own, only during a siege.
  EXPECT_EQ(AbiDefs->Get(6)->Kind, 26);
  EXPECT_EQ(AbiDefs->Get(6)->Appliance, AbiApplySelf);
  EXPECT_EQ(AbiDefs->Get(6)->Params[7], 1);
  // UID 7 is one past the end, and this lookup logs an error, which is why the error count is
  // checked before it.
  EXPECT_EQ(AbiDefs->Get(7), nullptr);
  ResetAbiDefs();
  EXPECT_EQ(AbiDefs, nullptr);
}

}  // namespace
}  // namespace tolk
