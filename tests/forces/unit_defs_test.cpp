// Tests of the unit definitions: keys, corrections, lookups, model queries, the text cache and the demo mod.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/colours.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "definitions/abilities.h"
#include "definitions/merchandise.h"
#include "forces/forces_constants.h"
#include "forces/models.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;

// The fixture fills Areas with UIDs 0 to 5. Area 5 is therefore the last valid one in these tests
// and 6 the first invalid one, which AreaCorrections relies on at both edges.
constexpr int32_t AreaCount = 6;

// Copies the list into a vector so that EXPECT_EQ can compare it with a literal and print it on
// failure. Order and repeated entries are kept, so both count in the comparison.
std::vector<int32_t> Items(const TIntList& list) { return {list.begin(), list.end()}; }

// Every field of two definitions, one by one, so that a field the cache
// loses or changes is named in the failure.
void ExpectSameDef(const TUnitDef& a, const TUnitDef& b) {
  // The checks below use EXPECT, so one run reports all differing fields. The trace adds the UID
  // and name of the definition to each of those failures.
  SCOPED_TRACE("unit definition " + std::to_string(a.UID) + " " + a.Name);
  EXPECT_EQ(a.UID, b.UID);
  EXPECT_EQ(a.Kind, b.Kind);
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.Text, b.Text);
  EXPECT_EQ(a.PictureSuffix, b.PictureSuffix);
  EXPECT_EQ(a.Bitmap, b.Bitmap);
  EXPECT_EQ(a.ShortName, b.ShortName);
  EXPECT_EQ(a.SymbolID, b.SymbolID);
  EXPECT_EQ(a.Reserved1, b.Reserved1);
  // Keys and values are compared as two ordered lists. Entries that changed places or a repeated
  // key merged into one entry therefore fail, even if the totals still agree.
  EXPECT_EQ(Items(a.ModelTypes.Keys()), Items(b.ModelTypes.Keys()));
  EXPECT_EQ(Items(a.ModelTypes.Values()), Items(b.ModelTypes.Values()));
  EXPECT_EQ(Items(a.FamilyTypes.Keys()), Items(b.FamilyTypes.Keys()));
  EXPECT_EQ(Items(a.FamilyTypes.Values()), Items(b.FamilyTypes.Values()));
  EXPECT_EQ(Items(a.CustomNames.Keys()), Items(b.CustomNames.Keys()));
  EXPECT_EQ(a.CustomNames.Values(), b.CustomNames.Values());
  EXPECT_EQ(a.ForcePool, b.ForcePool);
  EXPECT_EQ(a.AutoRaise, b.AutoRaise);
  EXPECT_EQ(a.Area, b.Area);
  EXPECT_EQ(a.AltArea, b.AltArea);
  EXPECT_EQ(a.HomeArea, b.HomeArea);
  EXPECT_EQ(a.NationTag, b.NationTag);
  EXPECT_EQ(a.OverrideTag, b.OverrideTag);
  EXPECT_EQ(a.Color, b.Color);
  EXPECT_EQ(a.ArmyNames, b.ArmyNames);
  EXPECT_EQ(a.CmdCost, b.CmdCost);
  EXPECT_EQ(a.Pillage, b.Pillage);
  EXPECT_EQ(a.TechAutoUpg, b.TechAutoUpg);
  EXPECT_EQ(a.TrainAutoUpg, b.TrainAutoUpg);
  EXPECT_EQ(a.RaiseRule, b.RaiseRule);
  EXPECT_EQ(a.BuildWeight, b.BuildWeight);
  EXPECT_EQ(a.DoubleLength, b.DoubleLength);
  EXPECT_EQ(a.PoolGeneration, b.PoolGeneration);
  EXPECT_EQ(a.TechUpgAlt, b.TechUpgAlt);
  EXPECT_EQ(a.Attributes, b.Attributes);
  EXPECT_EQ(a.BuildAttributes, b.BuildAttributes);
  EXPECT_EQ(a.AIColAffinity, b.AIColAffinity);
}

// Pairs the records by position, not by UID, so two tables with the same records in another order
// fail as well. The qualified TUIDObjectList::Get takes a position, while TListUnitDefs::Get takes
// a UID.
void ExpectSameTables(const TListUnitDefs& a, const TListUnitDefs& b) {
  // ASSERT leaves only this helper. It protects the loop from reading past the shorter table, but
  // the calling test goes on after the failure.
  ASSERT_EQ(a.Count(), b.Count());
  for (int32_t i = 0; i < a.Count(); ++i)
    ExpectSameDef(static_cast<const TUnitDef&>(*a.TUIDObjectList::Get(i)),
                  static_cast<const TUnitDef&>(*b.TUIDObjectList::Get(i)));
}

// Each entry gets its own line end, the last one included. An entry may hold a line end itself:
// "Area = -2\r\nAltArea = 4" gives two keys, which AreaCorrections uses to set several keys in one
// case.
std::string UnitDefsLines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Gives each test a fresh log, an empty parser, the cache switched off and a small area table, all
// of them global state. Definition files and the cache go to a temporary folder, so a test can
// load the same folder twice, first from the files and then from the cache.
class UnitDefsTest : public ::testing::Test {
 protected:
  // The initialisers save the global settings before the body changes sysCachedModels, so the
  // destructor can put back what was there before the test. Tests may then set the language, the
  // cache switch or the units folder freely.
  UnitDefsTest()
      : savedCached_(sysCachedModels), savedLanguage_(Language), savedPrototype_(sysIsPrototype),
        savedUnitsFolder_(UnitsFolder) {
    ResetLogger();
    TFileParser::Reset();
    sysCachedModels = false;
    Areas = std::make_unique<TAreas>();
    // Each area's UID equals its position. The unit definitions are checked against this table
    // while loading, so it must be filled before a test builds a TListUnitDefs.
    for (int32_t i = 0; i < AreaCount; ++i) {
      auto area = std::make_unique<TArea>();
      area->UID = i;
      Areas->Add(std::move(area));
    }
  }
  // Runs before the members are destroyed, so the program-wide tables are dropped while Services
  // is still in place. Without these resets a table or alias of one test would reach the next.
  ~UnitDefsTest() override {
    sysCachedModels = savedCached_;
    Language = savedLanguage_;
    sysIsPrototype = savedPrototype_;
    UnitsFolder = savedUnitsFolder_;
    ResetUnitDefs();
    ResetModels();
    ResetAreasAndTheaters();
    TFileParser::Reset();
  }

  // Writing a name a second time replaces the file, as
  // ACacheIsWrittenOnlyFromACheckedTableAndChecked does with "c" to fill the gap it made.
  void Write(const std::string& name, const std::string& text) { temp_.Write("Units/" + name + ".uni", text); }
  // Nothing is put between the two parts, so temp_.Root has to end with its separator. Calls of
  // std::filesystem need temp_.NativeRoot instead.
  std::string Folder() const { return temp_.Root + "Units"; }
  // The full path in the program's own form, for platform::FileExists. The helpers below name the
  // same file relative to the temporary folder, with a forward slash.
  std::string CacheFile() const { return Folder() + "\\Units.Cached"; }
  bool CacheExists() const { return temp_.Exists("Units/Units.Cached"); }
  std::string CacheText() const { return temp_.Read("Units/Units.Cached"); }
  void WriteCache(const std::string& text) { temp_.Write("Units/Units.Cached", text); }

  // The only definition of a table loaded from one file.
  const TUnitDef* LoadOne(const std::string& text) {
    // Uses the same file name on each call, so a second call in one test replaces the first
    // definition instead of adding to it.
    Write("one", text);
    // The table owns the definition that is returned. The pointer stays good until the next
    // LoadOne replaces table_ or the test ends.
    table_ = std::make_unique<TListUnitDefs>(Folder());
    // A refused file leaves the table empty and gives nullptr, so callers assert the result before
    // they read a field.
    if (table_->Count() != 1) return nullptr;
    // The UID is taken from the first record by position and then looked up, so this works
    // whatever UID the text gives.
    return table_->Get(table_->TUIDObjectList::Get(0)->UID);
  }

  // A model table of count models, each a land line-infantry element
  // unless changed; position = UID.
  std::vector<TModel*> MakeModels(int32_t count) {
    // Replaces the global model table that the definitions query. The returned pointers are owned
    // by Models; they let a test change a model after it was added and must not outlive the table.
    Models = std::make_unique<TModels>();
    std::vector<TModel*> made;
    for (int32_t i = 0; i < count; ++i) {
      auto model = std::make_unique<TModel>();
      model->UID = i;
      model->Name = "Model " + std::to_string(i);
      model->Family = 23;
      model->Kind = LandKind;
      model->Domain = fdLand;
      model->IsSupport = false;
      // The raw pointer has to be taken before the move below, which leaves model empty.
      made.push_back(model.get());
      Models->Add(std::move(model));
    }
    return made;
  }

  // Declared first, so it is built before the constructor's body runs and destroyed after table_
  // and temp_. It counts termination requests in Termination.Requests, which lets the tests of a
  // broken table go on and check the number.
  testing::ServiceScope Services;
  std::unique_ptr<TListUnitDefs> table_;
  testing::TempFolder temp_;

 private:
  bool savedCached_;
  int32_t savedLanguage_;
  bool savedPrototype_;
  std::string savedUnitsFolder_;
};

// ---- Reading the files ----

TEST_F(UnitDefsTest, ReadsEveryKey) {
  // The areas lie within 0 to 5, so no correction changes them. RaiseRule and BuildRule are both
  // given, with 4 and 6, to show which of the two ends up in the one field they share.
  const TUnitDef* def = LoadOne(UnitDefsLines({
      "UID = 0", "Bitmap = UD_Line.png", "SymbolID = INF", "Name = Royal Line Brigade", "ShortName = Line Bde",
      "Text = Three battalions.", "ForcePool = 4", "PoolGeneration = 1850|3", "AutoRaise = 2", "Area = 1",
      "AltArea = 2", "HomeArea = 5", "NationTag =  ARD ", "OverrideTag =  CMN ", "Color = 10|20|30|40",
      "Attributes = *Line*", "BuildAttributes = *Port*", "ArmyNames = Army of the Vaux", "CmdCost = 3",
      "Pillage = 2", "TechAutoUpg = 7", "TrainAutoUpg = 8", "TechUpgAlt = 9", "RaiseRule = 4", "BuildRule = 6",
      "BuildWeight = 50", "AIColAffinity = 150", "DoubleLength = 1", "ModelType0 = 12|3", "ModelType1 = 15|1",
      "FamilyType0 = 23|3", "FamilyType1 = 32|1", "CustomNames = Anna|Berta"}));
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->UID, 0);
  EXPECT_EQ(def->Bitmap, "UD_Line.png");
  EXPECT_EQ(def->SymbolID, "INF");
  EXPECT_EQ(def->Name, "Royal Line Brigade");
  EXPECT_EQ(def->ShortName, "Line Bde");
  EXPECT_EQ(def->Text, "Three battalions.");
  EXPECT_EQ(def->ForcePool, 4);
  EXPECT_EQ(def->PoolGeneration, "1850|3");
  EXPECT_EQ(def->AutoRaise, 2);
  EXPECT_EQ(def->Area, 1);
  EXPECT_EQ(def->AltArea, 2);
  EXPECT_EQ(def->HomeArea, 5);
  // The file has spaces on both sides of the tag. They must go, because tags are compared as whole
  // texts, as DemoMod does with "ARD".
  EXPECT_EQ(def->NationTag, "ARD");
  EXPECT_EQ(def->OverrideTag, "CMN");
  // Going through PackColor ties the test to the order of the four numbers in the file and not to
  // how they are packed.
  EXPECT_EQ(def->Color, PackColor(10, 20, 30, 40));
  EXPECT_EQ(def->Attributes, "*Line*");
  EXPECT_EQ(def->BuildAttributes, "*Port*");
  EXPECT_EQ(def->ArmyNames, "Army of the Vaux");
  EXPECT_EQ(def->CmdCost, 3);
  EXPECT_EQ(def->Pillage, 2);
  EXPECT_EQ(def->TechAutoUpg, 7);
  EXPECT_EQ(def->TrainAutoUpg, 8);
  EXPECT_EQ(def->TechUpgAlt, 9);
  EXPECT_EQ(def->RaiseRule, 6) << "BuildRule wins over RaiseRule";
  EXPECT_EQ(def->BuildWeight, 50);
  EXPECT_EQ(def->AIColAffinity, 150);
  EXPECT_TRUE(def->DoubleLength);
  // None of the keys above sets this field, so a load from files leaves it at -1.
  // CacheRoundTripOfAwkwardTexts gives it another value to show that the cache keeps it.
  EXPECT_EQ(def->Reserved1, -1);
  EXPECT_EQ(Items(def->ModelTypes.Keys()), (std::vector<int32_t>{12, 15}));
  EXPECT_EQ(Items(def->ModelTypes.Values()), (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(Items(def->FamilyTypes.Keys()), (std::vector<int32_t>{23, 32}));
  EXPECT_EQ(Items(def->FamilyTypes.Values()), (std::vector<int32_t>{3, 1}));
  // Names given without a number in front get the key -1, one entry for each name, so keys and
  // values stay the same length.
  EXPECT_EQ(Items(def->CustomNames.Keys()), (std::vector<int32_t>{-1, -1}));
  EXPECT_EQ(def->CustomNames.Values(), (std::vector<std::string>{"Anna", "Berta"}));
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

TEST_F(UnitDefsTest, AbsentKeysGiveTheirDefaults) {
  // UID has to be there, because a file without one is skipped. NationTag and Area are given to
  // show what OverrideTag and AltArea take over from them when absent.
  const TUnitDef* def = LoadOne(UnitDefsLines({"UID = 0", "NationTag =  VOL  ", "Area = 1"}));
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Name, "");
  EXPECT_EQ(def->Text, "");
  EXPECT_EQ(def->ForcePool, -1);
  EXPECT_EQ(def->AutoRaise, -1);
  EXPECT_EQ(def->HomeArea, -1);
  EXPECT_EQ(def->OverrideTag, "VOL") << "the NationTag when absent";
  EXPECT_EQ(def->Color, PackColor(255, 255, 255, 255));
  // Not all absent numbers read as -1: the command cost falls back to 1 and AIColAffinity further
  // down to 100, while Pillage, RaiseRule and BuildWeight fall back to 0. A cache line with
  // missing fields behaves differently, see CacheReadsPlainLines.
  EXPECT_EQ(def->CmdCost, 1);
  EXPECT_EQ(def->Pillage, 0);
  EXPECT_EQ(def->TechAutoUpg, -1);
  EXPECT_EQ(def->TrainAutoUpg, -1);
  EXPECT_EQ(def->TechUpgAlt, -1);
  EXPECT_EQ(def->RaiseRule, 0);
  EXPECT_EQ(def->BuildWeight, 0);
  EXPECT_EQ(def->AIColAffinity, 100);
  EXPECT_FALSE(def->DoubleLength);
  EXPECT_EQ(def->ModelTypes.Count(), 0);
  EXPECT_EQ(def->FamilyTypes.Count(), 0);
  EXPECT_EQ(def->CustomNames.Count(), 0);
  EXPECT_EQ(def->AltArea, 1) << "one area given stands for both";
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

TEST_F(UnitDefsTest, RaiseRuleAloneAndAccentsStripped) {
  // The escapes are single-byte characters, \xE9 for a small accented e and \xCA for a capital
  // one. In "\xCAlite" the escape ends by itself because l is not a hex digit. The fixture's
  // destructor restores the language.
  Language = 4;
  const TUnitDef* def =
      LoadOne(UnitDefsLines({"UID = 0", "RaiseRule = 3", "Name = Honor\xE9", "ShortName = \xCAlite", "Text = Caf\xE9"}));
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->RaiseRule, 3);
  EXPECT_EQ(def->Name, "Honore");
  EXPECT_EQ(def->ShortName, "Elite");
  EXPECT_EQ(def->Text, "Cafe");
}

// A mistyped number is logged and read as if the key were absent: never an
// area, pool or upgrade nobody asked for.
TEST_F(UnitDefsTest, NumberTyposAreLoggedAndReadAsAbsent) {
  // The pointer to member lets one loop check many fields. RaiseRule and BuildRule appear as two
  // keys with the same field, since a typo in either must leave it at 0.
  struct Case {
    const char* key;
    int32_t TUnitDef::*field;
    int32_t absent;
  };
  // The value absent repeats the default of AbsentKeysGiveTheirDefaults. Area and AltArea stay at
  // -1 here because no AutoRaise is given; with one, a definition without any area would be
  // corrected to area 0.
  const Case cases[] = {
      {"ForcePool", &TUnitDef::ForcePool, -1},     {"AutoRaise", &TUnitDef::AutoRaise, -1},
      {"HomeArea", &TUnitDef::HomeArea, -1},       {"CmdCost", &TUnitDef::CmdCost, 1},
      {"Pillage", &TUnitDef::Pillage, 0},          {"TechAutoUpg", &TUnitDef::TechAutoUpg, -1},
      {"TechUpgAlt", &TUnitDef::TechUpgAlt, -1},   {"RaiseRule", &TUnitDef::RaiseRule, 0},
      {"BuildRule", &TUnitDef::RaiseRule, 0},      {"BuildWeight", &TUnitDef::BuildWeight, 0},
      {"AIColAffinity", &TUnitDef::AIColAffinity, 100}, {"Area", &TUnitDef::Area, -1},
      {"AltArea", &TUnitDef::AltArea, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ResetLogger();
    // Each key has its own folder, such as "TypoForcePool", so each table finds just one file and
    // its log lines belong to that key alone.
    temp_.Write(std::string("Typo") + c.key + "/one.uni", UnitDefsLines({"UID = 0", std::string(c.key) + " = 1x"}));
    TListUnitDefs table(temp_.Root + "Typo" + c.key);
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.Get(0)->*c.field, c.absent);
    // The count must be exactly one: zero would mean that the typo was swallowed, two that the
    // same key was parsed and reported twice.
    EXPECT_EQ(CountLogLinesWith({"[Error", "Not an integer in file", c.key, "1x"}), 1);
  }
  ResetLogger();
  // TrainAutoUpg is kept out of the loop because its value can be an alias. No alias GUARDS is
  // registered here, so the text cannot be turned into a number and gets a message of its own.
  const TUnitDef* def = LoadOne(UnitDefsLines({"UID = 0", "Name = Guards", "TrainAutoUpg = $GUARDS"}));
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->TrainAutoUpg, -1);
  EXPECT_EQ(CountLogLinesWith({"[Error", "Unit Definitions", "Guards", "TrainAutoUpg alias is incorrect"}), 1);
}

TEST_F(UnitDefsTest, AreaCorrections) {
  struct Case {
    const char* keys;
    int32_t area, altArea;
    const char* message;  // the line expected, or nullptr for none
  };
  // "Area = 6" must end as 0 in both fields, so AltArea has to take the corrected value and not
  // the 6 of the file. In the last case an AltArea of 2 alone satisfies the autoraise rule: Area
  // takes the 2, and nothing is logged.
  const Case cases[] = {
      {"AutoRaise = 2", 0, 0, "has an autoraise rule but no area defined. Corrected to Area 0"},
      {"Area = 5", 5, 5, nullptr},
      {"AltArea = 3", 3, 3, nullptr},
      {"Area = 6", 0, 0, "This unit has an invalid area. Corrected to Area 0"},
      {"Area = -2\r\nAltArea = 4", 0, 4, "This unit has an invalid area. Corrected to Area 0"},
      {"AltArea = 99", 99, 99, nullptr},  // the alternative area is not checked
      {"AutoRaise = 1\r\nAltArea = 2", 2, 2, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ResetLogger();
    // The folder is numbered because the keys themselves hold spaces and line ends. Sharing one
    // folder would bring the same UID into one table several times.
    const std::string folder = "Areas" + std::to_string(n++);
    temp_.Write(folder + "/one.uni", UnitDefsLines({"UID = 0", "Name = Militia", c.keys}));
    TListUnitDefs table(temp_.Root + folder);
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.Get(0)->Area, c.area);
    EXPECT_EQ(table.Get(0)->AltArea, c.altArea);
    // A corrected definition logs one error and no more, and an accepted one none. The check
    // further down then ties that single line to the unit's name and the right reason.
    EXPECT_EQ(CountLogLines("[Error"), c.message ? 1 : 0);
    if (c.message) {
      EXPECT_EQ(CountLogLinesWith({"TListUnitDefs.Create", "This unit", "Militia", c.message}), 1);
    }
  }
}

TEST_F(UnitDefsTest, ModelAndFamilyTypeKeys) {
  // ModelType3 is left out on purpose, so "9|9" under ModelType4 is never reached. ModelType1 and
  // FamilyType0 lack their count, and the entries after them are still read.
  const TUnitDef* def = LoadOne(UnitDefsLines({"UID = 0", "Name = Odd", "ModelType0 = 12|3", "ModelType1 = 12",
                                       "ModelType2 = 7|2", "ModelType4 = 9|9", "FamilyType0 = 52",
                                       "FamilyType1 = 62|2", "FamilyType2 = 62|1"}));
  ASSERT_NE(def, nullptr);
  // "12" alone is reported, passed on and refused by the pair reader; the
  // walk stops at the first missing number.
  EXPECT_EQ(Items(def->ModelTypes.Keys()), (std::vector<int32_t>{12, 7}));
  // Of the four model lines two remain, 12|3 and 7|2. GetElementCount adds their counts, 3 + 2 =
  // 5.
  EXPECT_EQ(Items(def->ModelTypes.Values()), (std::vector<int32_t>{3, 2}));
  EXPECT_EQ(CountLogLinesWith({"While loading unit definition: ", "No Specified number of models"}), 1);
  // Two lines, one for "12" under ModelType1 and one for "52" under FamilyType0, since both lists
  // go through the same pair reader.
  EXPECT_EQ(CountLogLinesWith({"TDoubleList.AddEltFromString", "Invalid string", "UD: 0 Odd"}), 2);
  EXPECT_EQ(CountLogLinesWith({"While loading unit definition: ", "No Specified number of families"}), 1);
  // The family given twice stays as two entries, so totals have to be summed over the list: 2 + 1
  // = 3. A lookup that stopped at the first entry would answer 2.
  EXPECT_EQ(Items(def->FamilyTypes.Keys()), (std::vector<int32_t>{62, 62}));
  EXPECT_EQ(def->GetFamilyTotal(), 3);
  EXPECT_EQ(def->GetFamilyCount(62), 3);
  EXPECT_EQ(def->GetFamilyCount(52), 0);
  EXPECT_TRUE(def->HasFamily(62));
  EXPECT_FALSE(def->HasFamily(52));
  EXPECT_EQ(def->GetElementCount(), 5);
  EXPECT_TRUE(def->HasModel(7));
  EXPECT_FALSE(def->HasModel(9));
  // The definition holds three of model 12, so 10 - 3 = 7 remain. A model it does not hold leaves
  // the number as it was.
  EXPECT_EQ(def->SubtractModelCount(12, 10), 7);
  EXPECT_EQ(def->SubtractModelCount(9, 10), 10);
}

TEST_F(UnitDefsTest, CustomNames) {
  struct Case {
    const char* value;
    std::vector<int32_t> keys;
    std::vector<std::string> names;
    int errors;
  };
  // The byte \xA7 separates groups, and a number at the head of a group becomes the key of each
  // name in it. A head that is no number is dropped and gives -1. "3" without a name is reported
  // and skipped, and the next group is still read. The literals are split after \xA7 because the
  // digit that follows would otherwise count as part of the hex escape.
  const Case cases[] = {
      {"Anna | Berta", {-1, -1}, {"Anna", "Berta"}, 0},
      {"Anna||Berta", {-1, -1, -1}, {"Anna", "", "Berta"}, 0},  // empty names are kept
      {"3|Anna|Berta\xA7" "4|Carl", {3, 3, 4}, {"Anna", "Berta", "Carl"}, 0},
      {"x|Anna\xA7" "4|Carl", {-1, 4}, {"Anna", "Carl"}, 0},
      {"3\xA7" "4|Carl", {4}, {"Carl"}, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ResetLogger();
    const std::string folder = "Names" + std::to_string(n++);
    temp_.Write(folder + "/one.uni", UnitDefsLines({"UID = 0", std::string("CustomNames = ") + c.value}));
    TListUnitDefs table(temp_.Root + folder);
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(Items(table.Get(0)->CustomNames.Keys()), c.keys);
    EXPECT_EQ(table.Get(0)->CustomNames.Values(), c.names);
    EXPECT_EQ(CountLogLinesWith(
                  {"While loading unit definition: ", "Error when reading CustomNames string, check format"}),
              c.errors);
  }
}

// ---- The table: skipped files, order, numbering, lookups ----

TEST_F(UnitDefsTest, BadAndRepeatedUIDsAreSkipped) {
  // The files are read in the order a to d, so "First" claims UID 0 before "Second" is seen. A
  // missing UID, as in d, is reported in the same way as one that is not a number.
  Write("a", UnitDefsLines({"UID = 0", "Name = First"}));
  Write("b", UnitDefsLines({"UID = zero", "Name = Bad"}));
  Write("c", UnitDefsLines({"UID = 0", "Name = Second"}));
  Write("d", UnitDefsLines({"Name = NoUID"}));
  TListUnitDefs table(Folder());
  ASSERT_EQ(table.Count(), 1);
  EXPECT_EQ(table.Get(0)->Name, "First") << "the first file of a UID wins";
  EXPECT_EQ(CountLogLinesWith({"[Error", "UnitDef UID is not a numeric in file", "b.uni"}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Error", "UnitDef UID is not a numeric in file", "d.uni"}), 1);
  EXPECT_EQ(CountLogLines("1  UnitDef loaded, out of  4  UnitDef files in"), 1);
  // Skipping files is no reason to stop as long as the remaining UIDs run from 0 without a gap,
  // which holds for the single UID 0 here.
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_EQ(Services.Termination.Requests, 0);
}

TEST_F(UnitDefsTest, FilesOutOfOrderAreSortedAndTheCacheKeepsFileOrder) {
  // The cache must be switched on for the first load to write it. The files are read in the order
  // UID 2, 0, 1, and two of them lie in subfolders, so the search has to go below the folder
  // itself.
  sysCachedModels = true;
  temp_.Write("Units/a/x.uni", UnitDefsLines({"UID = 2", "Name = Two"}));
  temp_.Write("Units/b.uni", UnitDefsLines({"UID = 0", "Name = Zero"}));
  temp_.Write("Units/c/y.uni", UnitDefsLines({"UID = 1", "Name = One"}));
  TListUnitDefs table(Folder());
  ASSERT_EQ(table.Count(), 3);
  // Read by position: after loading, the record at position i must have UID i, although the files
  // came in another order.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(table.TUIDObjectList::Get(i)->UID, i);
  EXPECT_TRUE(table.CheckDatas());
  EXPECT_EQ(CountLogLines("3  UnitDef loaded, out of  3  UnitDef files in"), 1);
  ASSERT_TRUE(CacheExists());
  const std::string cache = CacheText();
  // Compares where the entries start in the text. The written order is 2, 0, 1, as read, and not
  // the sorted order of the table.
  EXPECT_LT(cache.find("2&Two&"), cache.find("0&Zero&"));
  EXPECT_LT(cache.find("0&Zero&"), cache.find("1&One&"));
  EXPECT_EQ(std::count(cache.begin(), cache.end(), '\n'), 3);

  ResetLogger();
  // Same folder again, this time answered by the cache. Its lines are unsorted, so this load has
  // to sort as well before positions and UIDs agree.
  TListUnitDefs cached(Folder());
  ASSERT_EQ(cached.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(cached.TUIDObjectList::Get(i)->UID, i);
  EXPECT_EQ(CountLogLines("3  (Cached) Units loaded in"), 1);
  ExpectSameTables(table, cached);
}

TEST_F(UnitDefsTest, AGapInTheNumberingAsksToTerminate) {
  // The UIDs 0, 1 and 3 put "Stray" at position 2. The rule being broken is that a record's UID
  // equals its position.
  Write("a", UnitDefsLines({"UID = 0"}));
  Write("b", UnitDefsLines({"UID = 1"}));
  Write("c", UnitDefsLines({"UID = 3", "Name = Stray"}));
  TListUnitDefs table(Folder());
  EXPECT_EQ(table.Count(), 3);
  EXPECT_FALSE(table.CheckDatas());
  // At least one and not exactly one, because the load has already run the check once before the
  // explicit CheckDatas call above.
  EXPECT_GE(
      CountLogLinesWith({"[Critical", "UnitDefs.CheckDatas", "The entry", "3", "Stray", "has an erroneous UID"}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Critical", "UnitDefs.LoadFromFile",
                               "Error(s) while checking datas, the application will now terminate."}),
            1);
  EXPECT_GE(Services.Termination.Requests, 1);
  // The records that exist are still found by UID.
  ASSERT_NE(table.Get(3), nullptr);
  EXPECT_EQ(table.Get(3)->Name, "Stray");
  // Position 2 is occupied, by UID 3, so a lookup that merely used the UID as an index would
  // wrongly return "Stray" here.
  EXPECT_EQ(table.Get(2), nullptr);
}

TEST_F(UnitDefsTest, ACacheIsWrittenOnlyFromACheckedTableAndChecked) {
  sysCachedModels = true;
  Write("a", UnitDefsLines({"UID = 0"}));
  Write("b", UnitDefsLines({"UID = 1"}));
  Write("c", UnitDefsLines({"UID = 3", "Name = Stray"}));
  {
    TListUnitDefs table(Folder());
    // The request count runs on through the whole test. It is 1 after this load, stays 1 after the
    // filled table below and reaches 2 only with the damaged cache.
    EXPECT_EQ(Services.Termination.Requests, 1);
    EXPECT_FALSE(CacheExists()) << "a cache would hand the gap to the next start, unchecked";
  }

  // A cache with the same gap is checked as the files are.
  Write("c", UnitDefsLines({"UID = 2", "Name = Filled"}));
  {
    TListUnitDefs table(Folder());
    ASSERT_TRUE(CacheExists());
    EXPECT_EQ(Services.Termination.Requests, 1);
  }
  const std::string cache = CacheText();
  // Finds the start of the third line so that just its UID digit is replaced, 2 becoming 3. The
  // rest of the line stays valid, which leaves the numbering as the only thing the load can object
  // to.
  const size_t third = cache.find("2&Filled&");
  ASSERT_NE(third, std::string::npos);
  WriteCache(cache.substr(0, third) + "3" + cache.substr(third + 1));
  ResetLogger();
  TListUnitDefs cached(Folder());
  // The gap does not prevent the lines from being read: all three are loaded first, and the table
  // is checked afterwards.
  EXPECT_EQ(CountLogLines("3  (Cached) Units loaded in"), 1);
  EXPECT_EQ(CountLogLinesWith({"[Critical", "UnitDefs.CheckDatas", "The entry", "3", "Filled", "has an erroneous UID"}),
            1);
  EXPECT_EQ(CountLogLinesWith({"[Critical", "UnitDefs.LoadFromFile",
                               "Error(s) while checking datas, the application will now terminate."}),
            1);
  EXPECT_EQ(Services.Termination.Requests, 2);
}

TEST_F(UnitDefsTest, LookupsOutsideTheTableGiveNothing) {
  Write("a", UnitDefsLines({"UID = 0"}));
  TListUnitDefs table(Folder());
  ResetLogger();
  EXPECT_EQ(table.Get(-1), nullptr);
  EXPECT_EQ(table.Get(1), nullptr);
  // One line for each of the two lookups. The text "1" also matches the -1 of the first, and "0"
  // is the highest valid index of a table with one record.
  EXPECT_EQ(CountLogLinesWith(
                {"[Error", "TListUnitDefs.Get", "ListUnitDefs Index out of range (Index/MaxIndex):", "1", "0"}),
            2);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(UnitDefsTest, FindSingleModelDefSearchesFromTheEnd) {
  // Single means one model entry, not one element: "5|2" counts as a single-model definition.
  // Definitions 2 and 3 hold two entries each and never answer, so from the end the first match
  // for model 5 is UID 1, ahead of UID 0.
  Write("a", UnitDefsLines({"UID = 0", "ModelType0 = 5|1"}));
  Write("b", UnitDefsLines({"UID = 1", "ModelType0 = 5|2"}));
  Write("c", UnitDefsLines({"UID = 2", "ModelType0 = 5|1", "ModelType1 = 6|1"}));
  Write("d", UnitDefsLines({"UID = 3", "ModelType0 = 6|1", "ModelType1 = 5|1"}));
  TListUnitDefs table(Folder());
  ASSERT_NE(table.FindSingleModelDef(5), nullptr);
  EXPECT_EQ(table.FindSingleModelDef(5)->UID, 1);
  EXPECT_EQ(table.FindSingleModelDef(6), nullptr);
  EXPECT_EQ(TListUnitDefs().FindSingleModelDef(5), nullptr);
}

// The answers follow the table as it grows after a search, as a definition changes, and for any model UID.
TEST_F(UnitDefsTest, FindSingleModelDefFollowsTheTableAfterASearch) {
  Write("a", UnitDefsLines({"UID = 0", "ModelType0 = 5|1"}));
  Write("b", UnitDefsLines({"UID = 1", "ModelType0 = 5|1"}));
  TListUnitDefs table(Folder());
  ASSERT_NE(table.FindSingleModelDef(5), nullptr);
  EXPECT_EQ(table.FindSingleModelDef(5)->UID, 1);
  // A search without a result comes before model 7 is added below. The miss must not be
  // remembered, or the later search would still give nothing.
  EXPECT_EQ(table.FindSingleModelDef(7), nullptr);
  // Adds a definition of one model directly to the table, without a file. The returned pointer is
  // owned by the table and serves to change the definition later on.
  const auto add = [&table](int32_t uid, int32_t model) {
    auto def = std::make_unique<TUnitDef>();
    def->UID = uid;
    def->ModelTypes.Add(model, 1);
    TUnitDef* raw = def.get();
    table.Add(std::move(def));
    return raw;
  };
  TUnitDef* later = add(2, 5);
  add(3, 7);
  // 1 << 22 is 4194304, far above the other UIDs, and -3 further down lies below zero. Neither may
  // be treated as an index into a small array, and neither may upset the answers for the other
  // models.
  constexpr int32_t FarModel = 1 << 22;
  add(4, FarModel);
  add(5, -3);
  // The definition with UID 2 now stands behind UID 1 and holds model 5 alone, so the answer moves
  // to it even though the same search ran before the table grew.
  EXPECT_EQ(table.FindSingleModelDef(5), later);
  ASSERT_NE(table.FindSingleModelDef(7), nullptr);
  EXPECT_EQ(table.FindSingleModelDef(7)->UID, 3);
  ASSERT_NE(table.FindSingleModelDef(FarModel), nullptr);
  EXPECT_EQ(table.FindSingleModelDef(FarModel)->UID, 4);
  ASSERT_NE(table.FindSingleModelDef(-3), nullptr);
  EXPECT_EQ(table.FindSingleModelDef(-3)->UID, 5);
  EXPECT_EQ(table.FindSingleModelDef(6), nullptr);
  EXPECT_EQ(table.FindSingleModelDef(FarModel + 1), nullptr);
  // The last definition of model 5 now holds another model: the one before it answers.
  later->ModelTypes.Clear();
  // The change goes straight into the definition, without any call to the table. The answer
  // therefore cannot rest on a stored result alone; it has to match what the definition holds now.
  later->ModelTypes.Add(8, 1);
  ASSERT_NE(table.FindSingleModelDef(5), nullptr);
  EXPECT_EQ(table.FindSingleModelDef(5)->UID, 1);
  ASSERT_NE(table.FindSingleModelDef(8), nullptr);
  EXPECT_EQ(table.FindSingleModelDef(8)->UID, 2);
}

TEST_F(UnitDefsTest, CountFittingUnits) {
  Write("a", UnitDefsLines({"UID = 0"}));
  Write("b", UnitDefsLines({"UID = 1", "DoubleLength = 1"}));
  TListUnitDefs table(Folder());
  struct Case {
    std::vector<int32_t> defs;
    int32_t start, slots, expected;
  };
  // A double-length definition takes two slots. In the first case 1 + 2 = 3 slots are used after
  // two entries, so the third no longer fits. The start counts entries of the list, not slots.
  const Case cases[] = {
      {{0, 1, 0}, 0, 3, 2},     // single, double: the slots are used up
      {{1}, 0, 1, 0},           // a double does not fit one slot
      {{0, 0, 0, 0}, 1, 2, 2},  // from the second entry on
      {{0, 1, 0}, 3, 5, 0},     // start beyond the last entry
      {{}, 0, 5, 0},
      {{0, 0}, 0, 9, 2},        // the list ends first
      {{0, 1}, -1, 9, 0},       // a start before the list
  };
  for (const Case& c : cases) {
    TDoubleList list;
    // The key of each entry is the UID of the definition. The same UID may come more than once,
    // and each entry takes up its own slots.
    for (int32_t uid : c.defs) list.Add(uid, 1);
    EXPECT_EQ(table.CountFittingUnits(list, c.start, c.slots), c.expected)
        << "start " << c.start << ", slots " << c.slots << ", entries " << c.defs.size();
  }
}

// ---- Queries through the models ----

TEST_F(UnitDefsTest, ModelQueries) {
  // Model 1 becomes a naval support model, model 2 a land support model, and model 3 stays an
  // ordinary land one. "Mixed" then holds a support and a combat model, "Support" nothing but
  // support.
  std::vector<TModel*> models = MakeModels(4);
  models[1]->IsSupport = true;
  models[1]->Kind = NavalKind;
  models[1]->Domain = fdNaval;
  models[2]->IsSupport = true;
  Write("a", UnitDefsLines({"UID = 0", "Name = Mixed", "ModelType0 = 1|2", "ModelType1 = 3|1", "Attributes = *Guard*"}));
  Write("b", UnitDefsLines({"UID = 1", "Name = Support", "ModelType0 = 2|1", "ModelType1 = 1|1"}));
  Write("c", UnitDefsLines({"UID = 2", "Name = Empty"}));
  TListUnitDefs table(Folder());
  const TUnitDef& mixed = *table.Get(0);
  const TUnitDef& support = *table.Get(1);
  const TUnitDef& empty = *table.Get(2);
  EXPECT_EQ(mixed.GetFirstModel(), models[1]);
  EXPECT_EQ(mixed.GetSecondModel(), models[3]);
  // Kind and domain follow the first entry, model 1, although the second model of the definition
  // is a land one.
  EXPECT_EQ(mixed.GetKind(), NavalKind);
  EXPECT_EQ(mixed.GetDomain(), fdNaval);
  EXPECT_TRUE(mixed.HasNonSupportModel());
  EXPECT_FALSE(mixed.IsSupportOnly());
  EXPECT_TRUE(support.IsSupportOnly());
  // The file writes *Guard*, while the query passes the bare word. An empty word must not match by
  // accident.
  EXPECT_TRUE(mixed.HasAttribute("Guard"));
  EXPECT_FALSE(mixed.HasAttribute("guard")) << "case-sensitive";
  EXPECT_FALSE(mixed.HasAttribute(""));

  ResetLogger();
  EXPECT_EQ(empty.GetFirstModel(), nullptr);
  EXPECT_EQ(empty.GetSecondModel(), nullptr);
  EXPECT_EQ(CountLogLinesWith({"[Error", "TUnitDef.GetFirstModel", "Empty", "has no models registered"}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Error", "TUnitDef.GetSecondModel", "Empty", "has no models registered"}), 1);
  // Without models the queries fall back to a land unit and to actor class -1. IsSupportOnly is
  // true as well, because no entry contradicts it; callers that need a real support unit have to
  // look at the models themselves.
  EXPECT_EQ(empty.GetKind(), LandKind);
  EXPECT_EQ(empty.GetDomain(), fdLand);
  EXPECT_EQ(empty.GetGameActorClass(), -1);
  EXPECT_TRUE(empty.IsSupportOnly());

  // The file joins the three already in the folder, and UID 3 continues their numbering, so the
  // new table has no gap.
  Write("d", UnitDefsLines({"UID = 3", "ModelType0 = 0|1"}));
  TListUnitDefs one(Folder());
  EXPECT_EQ(one.Get(3)->GetSecondModel(), models[0]) << "one entry: the first model";
}

TEST_F(UnitDefsTest, PowerAndCost) {
  std::vector<TModel*> models = MakeModels(3);
  // A = 8/8 + 8/8 + 10/10 + 0/2 + 10/10 = 4; B = 8/8 + 8/8 + 4/4 + 0 + 10/20 = 3.5;
  // power = 4 x 3.5 x 10.5 / 10 = 14.7 per element.
  for (TModel* m : models) {
    m->OffFire = 8, m->DefFire = 8, m->Assault = 10, m->Protection = 0, m->Hits = 10;
    m->TQ = 8, m->Initiative = 8, m->Range = 4;
  }
  // Makes sure the hand-worked value per element holds first. If the formula changes, the failure
  // shows up here and not only in the rounded sums below.
  ASSERT_DOUBLE_EQ(models[1]->GetPowerValue(), 14.7);
  models[1]->Cost.Money = 100;
  models[1]->Cost.Goods = 5;
  models[2]->Cost.Money = 40;
  models[2]->Cost.Conscripts = 2;
  Write("a", UnitDefsLines({"UID = 0", "ModelType0 = 1|1", "ModelType1 = 1|1", "ModelType2 = 2|3"}));
  // The count of 2000000000 is far beyond what a product can keep within 32 bits, and -4 tests a
  // count below zero in the same definition.
  Write("b", UnitDefsLines({"UID = 1", "ModelType0 = 2|2000000000", "ModelType1 = 1|-4"}));
  TListUnitDefs table(Folder());
  // Each product is rounded on its own: 15 + 15 + Round(44.1), not Round(88.2).
  EXPECT_EQ(table.Get(0)->GetPowerValue(), 15 + 15 + 44);

  TAssetsRec cost;
  cost.Steel = 77;  // cleared first
  EXPECT_EQ(table.Get(0)->GetCost(10, cost), 352);  // (100 + 100 + 120) x 110%
  EXPECT_EQ(cost.Money, 352);
  // The percentage applies to the money only: goods stay at 5 + 5 = 10 and conscripts at 3 x 2 =
  // 6.
  EXPECT_EQ(cost.Goods, 10);
  EXPECT_EQ(cost.Conscripts, 6);
  EXPECT_EQ(cost.Steel, 0);
  // A negative percentage lowers the price: 320 x 50% = 160.
  EXPECT_EQ(table.Get(0)->GetCost(-50, cost), 160);
  // A huge number stops at the 32-bit limit at once; a negative one adds nothing.
  EXPECT_EQ(table.Get(1)->GetCost(0, cost), 2147483647);
  // 2 x 2000000000 = 4000000000 does not fit into 32 signed bits, so the sum stays at the largest
  // value instead of wrapping round to a negative one.
  EXPECT_EQ(cost.Conscripts, 2147483647);
  // Only model 1 has goods, and its count is -4. The result is 0 and not -20.
  EXPECT_EQ(cost.Goods, 0);
}

TEST_F(UnitDefsTest, GameActorClass) {
  struct Case {
    int32_t family, modelClass, moveType, expected;
  };
  // The family alone does not settle the result. Families 91 and 94 give 7 with move type 7, while
  // 92 and 93 with move types 8 and 10 give 6. Family 199 gives 6 in one row and -1 in another,
  // where model class and move type differ.
  const Case cases[] = {
      {0, 5, 2, 5},   {11, 5, 2, 5},  {12, 5, 2, 5},  {71, 5, 2, 5},  {76, 5, 2, 5},  {21, 0, 2, 0},
      {23, 0, 2, 0},  {31, 1, 2, 1},  {34, 1, 2, 1},  {41, 2, 2, 2},  {42, 2, 2, 2},  {51, 3, 2, 3},
      {53, 3, 2, 3},  {61, 4, 2, 4},  {64, 4, 2, 4},  {91, 6, 7, 7},  {92, 6, 8, 6},  {93, 6, 10, 6},
      {94, 6, 7, 7},  {199, 5, 2, -1}, {54, 3, 2, 5}, {113, 5, 2, 5}, {199, 6, 8, 6},
  };
  std::vector<TModel*> models = MakeModels(1);
  Write("a", UnitDefsLines({"UID = 0", "ModelType0 = 0|1"}));
  TListUnitDefs table(Folder());
  // One table serves all rows because the class is worked out from the model on each call. Storing
  // it in the definition, as the picture suffix is stored, would make the second row fail.
  for (const Case& c : cases) {
    models[0]->Family = c.family;
    models[0]->ModelClass = c.modelClass;
    models[0]->MoveType = c.moveType;
    EXPECT_EQ(table.Get(0)->GetGameActorClass(), c.expected) << "family " << c.family;
  }
}

TEST_F(UnitDefsTest, PictureSuffix) {
  // The portraits are set before the first query, since a suffix once found is kept. Sixteen
  // models are needed so that UIDs 12 and 15 exist.
  std::vector<TModel*> models = MakeModels(16);
  models[12]->Portrait = "Inf_Line_Blue";
  models[15]->Portrait = "Inf_Light_Blue";
  models[3]->Portrait = "Ldr_Morvelle";
  models[3]->Family = FamilyLeader;
  models[4]->Portrait = "Hq_Staff";
  models[4]->Family = FamilyHQ;
  models[4]->IsSupport = true;
  models[5]->Portrait = "Plain";
  models[6]->Portrait = "Ship_Sail";
  models[6]->Family = 92;
  models[6]->Kind = NavalKind;
  models[7]->Portrait = "Inf_" + std::string(300, 'x');
  // Model 12 appears twice with 2 + 1 = 3 elements and so ties with the 3 of model 15. Its entries
  // have to be added up, or model 15 would win outright. The suffix starts at the first "_" of the
  // portrait: "Inf_Line_Blue" gives "_Line_Blue".
  Write("a", UnitDefsLines({"UID = 0", "ModelType0 = 15|3", "ModelType1 = 12|2", "ModelType2 = 12|1"}));
  // The nine elements of model 12 do not outvote the single leader, because a leader in first
  // place decides before any counting.
  Write("b", UnitDefsLines({"UID = 1", "ModelType0 = 3|1", "ModelType1 = 12|9"}));
  Write("c", UnitDefsLines({"UID = 2", "ModelType0 = 4|1", "ModelType1 = 4|1"}));
  Write("d", UnitDefsLines({"UID = 3", "ModelType0 = 4|1", "ModelType1 = 12|5"}));
  Write("e", UnitDefsLines({"UID = 4", "ModelType0 = 5|1"}));
  Write("f", UnitDefsLines({"UID = 5", "ModelType0 = 6|2"}));
  Write("g", UnitDefsLines({"UID = 6", "ModelType0 = 7|2"}));
  Write("h", UnitDefsLines({"UID = 7"}));
  TListUnitDefs table(Folder());
  EXPECT_EQ(table.Get(0)->GetPictureSuffix(), "_Line_Blue") << "a tie of totals: the smaller UID";
  EXPECT_EQ(table.Get(0)->GetUnitBitmap(), "Unit_Line_Blue");
  EXPECT_EQ(table.Get(0)->GetStackBitmap(), "Army_Line_Blue");
  EXPECT_EQ(table.Get(1)->GetPictureSuffix(), "_Morvelle") << "a leader first: its own";
  EXPECT_EQ(table.Get(2)->GetPictureSuffix(), "_Staff") << "a support-only HQ";
  EXPECT_EQ(table.Get(3)->GetPictureSuffix(), "_Line_Blue") << "an HQ with combat models: the most numerous";
  EXPECT_EQ(table.Get(4)->GetPictureSuffix(), "Plain") << "no \"_\": the whole portrait";
  EXPECT_EQ(table.Get(5)->GetStackBitmap(), "Fleet_Sail");
  // The suffix would be "_" and 300 letters, 301 characters in all. After the cut the "_" and 254
  // letters remain.
  EXPECT_EQ(table.Get(6)->GetPictureSuffix(), "_" + std::string(254, 'x')) << "cut to 255 characters";
  EXPECT_EQ(table.Get(7)->GetPictureSuffix(), "");

  // Found once and kept: a later change of the model is not seen.
  models[12]->Portrait = "Inf_Other";
  EXPECT_EQ(table.Get(0)->GetPictureSuffix(), "_Line_Blue");
  // Without a model table there is nothing to find; an empty result is
  // looked for again next time.
  auto saved = std::move(Models);
  EXPECT_EQ(table.Get(4)->PictureSuffix, "Plain");
  // Clearing the field makes the next call search again, as an empty suffix counts as not yet
  // found. With no model table the result is empty and is not kept as an answer.
  table.Get(4)->PictureSuffix.clear();
  EXPECT_EQ(table.Get(4)->GetPictureSuffix(), "");
  Models = std::move(saved);
  EXPECT_EQ(table.Get(4)->GetPictureSuffix(), "Plain");
}

// ---- The text cache ----

TEST_F(UnitDefsTest, CacheLineFormat) {
  // A lone UID 4 breaks the numbering rule, which does not matter here, since only the line
  // written for it is examined.
  Write("a", UnitDefsLines({"UID = 4", "Name = Line", "ModelType0 = 12|3", "ModelType1 = 15|1", "Color = 1|2|3|4",
                    "Area = 2", "DoubleLength = 1", "CustomNames = Anna|Berta", "HomeArea = 5"}));
  TListUnitDefs table(Folder());
  std::vector<std::string> lines;
  table.Serialize(lines);
  ASSERT_EQ(lines.size(), 1u);
  // NULL stands for an empty text or an empty list, and lists are written as key|value| pairs.
  // Area 2 appears twice because AltArea took it over, and HomeArea 5 comes last. Each of the 34
  // fields ends with "&", the last one included, so a new field changes this line and the count in
  // CacheRoundTripOfAwkwardTexts.
  EXPECT_EQ(lines[0],
            "4&Line&NULL&NULL&NULL&NULL&NULL&NULL&NULL&NULL&NULL&NULL&-1&-1&-1&2&2&1&2&3&4&1&0&-1&-1&0&0&1&-1&"
            "12|3|15|1|&NULL&-1|Anna|-1|Berta|&100&5&");
}

// Texts holding the separator (also where one text ends with it and the
// next starts with it), the escape sign or the word NULL, empty texts and
// long ones all come back as they were.
TEST_F(UnitDefsTest, CacheRoundTripOfAwkwardTexts) {
  // Built in memory because a load from a file would trim or correct some of these values before
  // the cache ever saw them.
  auto def = std::make_unique<TUnitDef>();
  def->UID = 0;
  def->Name = "Guns & Roses &";
  def->Text = "&" + std::string(3000, 'w') + " & more %26 100% " + std::string(500, 'z');
  def->Bitmap = "NULL";
  // Reads like a text that is already escaped: %4E is the code of N, so decoding it would give
  // "NULL". It survives only if the percent sign itself is escaped on writing.
  def->ShortName = "%4EULL";
  def->NationTag = "";
  def->OverrideTag = "A&&B";
  def->ArmyNames = "&";
  def->SymbolID = "%";
  def->PoolGeneration = "1850|2";
  def->Attributes = "*Line*&*Guard*";
  def->BuildAttributes = "%25";
  def->Reserved1 = 17;
  def->ForcePool = 3, def->AutoRaise = 4, def->Area = 5, def->AltArea = -1, def->HomeArea = 6;
  def->Color = PackColor(250, 1, 128, 0);
  def->CmdCost = -7, def->Pillage = 8, def->TechAutoUpg = 9, def->TrainAutoUpg = 10, def->RaiseRule = 11;
  def->BuildWeight = 12, def->DoubleLength = true, def->TechUpgAlt = 13, def->AIColAffinity = -14;
  // The same model twice must come back as two entries with 2 and 1, not as one with 3.
  def->ModelTypes.Add(5, 2);
  def->ModelTypes.Add(5, 1);
  def->FamilyTypes.Add(23, 4);
  def->CustomNames.Add(-1, "Brave & Bold");
  // Inside the list an empty name and the literal word NULL stand side by side under the same key,
  // so the two must be written differently to be told apart again.
  def->CustomNames.Add(3, "");
  def->CustomNames.Add(3, "NULL");
  def->CustomNames.Add(4, "50%");
  TListUnitDefs table;
  table.Add(std::move(def));
  auto second = std::make_unique<TUnitDef>();
  second->UID = 1;
  second->Name = "";
  table.Add(std::move(second));

  std::vector<std::string> lines;
  table.Serialize(lines);
  ASSERT_EQ(lines.size(), 2u);
  // The number of "&" must equal the number of fields whatever the texts hold. One more would mean
  // that a text's own "&" got through unescaped and shifted all fields after it.
  for (const std::string& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), '&'), 34) << line;
  TListUnitDefs back;
  back.Unserialize(lines);
  ExpectSameTables(table, back);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  // Writing changed nothing in the definitions.
  EXPECT_EQ(table.Get(0)->CustomNames.Values()[0], "Brave & Bold");
  EXPECT_EQ(table.Get(1)->Name, "");
}

// A line written without escapes (no "&" inside a text, a description's
// "&" already written as "_") reads as before.
TEST_F(UnitDefsTest, CacheReadsPlainLines) {
  // The blank lines must not become records. UID 1 comes before UID 0, so the lookups below also
  // show that the order of the lines does not matter.
  const std::vector<std::string> lines = {
      "",
      "1&Rifles&Skirmish_and hold&UD.png&Rif&ARD&NULL&Army&INF&NULL&*Light*&NULL&-1&-1&-1&0&0&40&90&200&255&2&"
      "0&-1&-1&0&20&0&-1&16|2|&32|2|&-1|Alpha|-1|Beta|&100&11&",
      "0&Line&NULL&NULL&NULL&NULL&NULL&NULL&NULL&NULL&NULL&NULL&-1&-1&-1&x&0&",
      "   ",
  };
  TListUnitDefs table;
  table.Unserialize(lines);
  ASSERT_EQ(table.Count(), 2);
  const TUnitDef& rifles = *table.Get(1);
  EXPECT_EQ(rifles.Name, "Rifles");
  EXPECT_EQ(rifles.Text, "Skirmish_and hold");
  EXPECT_EQ(rifles.Bitmap, "UD.png");
  EXPECT_EQ(rifles.NationTag, "ARD");
  // NULL in the line gives an empty text. The cache does not fill the tag from NationTag as a load
  // from a file does; it returns the field as written.
  EXPECT_EQ(rifles.OverrideTag, "");
  EXPECT_EQ(rifles.Color, PackColor(40, 90, 200, 255));
  EXPECT_EQ(rifles.CmdCost, 2);
  EXPECT_EQ(rifles.BuildWeight, 20);
  EXPECT_EQ(Items(rifles.ModelTypes.Keys()), std::vector<int32_t>{16});
  EXPECT_EQ(rifles.CustomNames.Values(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(rifles.HomeArea, 11);
  // Missing fields and a bad number read as 0; texts stay empty.
  const TUnitDef& line = *table.Get(0);
  EXPECT_EQ(line.Name, "Line");
  EXPECT_EQ(line.Area, 0);
  // A field missing from the line is not the same as a key missing from a file: there the cost
  // would be 1 and the affinity 100. The cache is expected to hold values that are already filled
  // in.
  EXPECT_EQ(line.CmdCost, 0);
  EXPECT_EQ(line.AIColAffinity, 0);
  EXPECT_EQ(line.ModelTypes.Count(), 0);
}

TEST_F(UnitDefsTest, CacheReplacesAliasesInNames) {
  TFileParser::AddAlias("RIFLENAME", "Jaegers");
  // The alias stands in the first four text fields, which are the name, the description, the
  // bitmap and the short name, in that order.
  const std::vector<std::string> lines = {
      "0&$RIFLENAME&$RIFLENAME&$RIFLENAME&$RIFLENAME&NULL&NULL&NULL&NULL&NULL&NULL&NULL&-1&-1&-1&0&0&255&255&255&"
      "255&1&0&-1&-1&0&0&0&-1&NULL&NULL&NULL&100&-1&"};
  TListUnitDefs table;
  table.Unserialize(lines);
  ASSERT_EQ(table.Count(), 1);
  EXPECT_EQ(table.Get(0)->Name, "Jaegers");
  EXPECT_EQ(table.Get(0)->Text, "Jaegers");
  EXPECT_EQ(table.Get(0)->ShortName, "Jaegers");
  EXPECT_EQ(table.Get(0)->Bitmap, "$RIFLENAME") << "only the names and the description";
}

// Every field after a load from the files equals the same field after a
// load from the cache those files wrote.
TEST_F(UnitDefsTest, FolderLoadAndCacheLoadAgree) {
  sysCachedModels = true;
  // The alias brings an "&" into the name that the file itself does not show, so escaping has to
  // work on the text after the alias was replaced.
  TFileParser::AddAlias("GUARDNAME", "Royal & Imperial Guard");
  Write("guard", UnitDefsLines({"UID = 1", "Name = $GUARDNAME", "ShortName = Guard", "Text = Elite & proud",
                        "Bitmap = UD_Guard.png", "SymbolID = INF", "ForcePool = 2", "PoolGeneration = 3",
                        "AutoRaise = 1", "AltArea = 4", "HomeArea = 5", "NationTag = ARD", "Color = 9|8|7|6",
                        "Attributes = *Guard*", "BuildAttributes = *City*", "ArmyNames = Army & Navy",
                        "CmdCost = 3", "Pillage = 1", "TechAutoUpg = 0", "TrainAutoUpg = 0", "TechUpgAlt = 0",
                        "BuildRule = 2", "BuildWeight = 9", "AIColAffinity = 50", "DoubleLength = 1",
                        "ModelType0 = 3|2", "ModelType1 = 4|1", "ModelType2 = 3|1", "FamilyType0 = 23|3",
                        "CustomNames = 4|Old & Bold||Grey\xA7" "5|Young"}));
  Write("plain", UnitDefsLines({"UID = 0", "NationTag = NULL"}));
  Write("empty", UnitDefsLines({"UID = 2", "Name = NULL", "CustomNames = |"}));
  TListUnitDefs fromFiles(Folder());
  ASSERT_EQ(fromFiles.Count(), 3);
  EXPECT_EQ(fromFiles.Get(1)->Name, "Royal & Imperial Guard");
  // The word NULL in a definition file is an ordinary text. Only in the cache does it mean empty,
  // so it has to be written there in an escaped form to survive the second load.
  EXPECT_EQ(fromFiles.Get(0)->NationTag, "NULL");
  ASSERT_TRUE(CacheExists()) << "a missing cache is written";
  EXPECT_EQ(CountLogLines("[Error"), 0);

  ResetLogger();
  TListUnitDefs fromCache(Folder());
  EXPECT_EQ(CountLogLines("3  (Cached) Units loaded in"), 1);
  EXPECT_EQ(CountLogLines("UnitDef loaded, out of"), 0) << "the files are not read again";
  ExpectSameTables(fromFiles, fromCache);
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

TEST_F(UnitDefsTest, CacheUseFollowsTheSetting) {
  Write("a", UnitDefsLines({"UID = 0", "Name = From the file"}));
  // File and cache give the same UID different names, so the name alone tells which of the two was
  // read.
  WriteCache("0&From the cache&NULL&NULL&NULL&NULL&NULL&NULL&NULL&NULL&NULL&NULL&-1&-1&-1&0&0&255&255&255&255&1&"
             "0&-1&-1&0&0&0&-1&NULL&NULL&NULL&100&-1&\r\n");
  sysCachedModels = false;
  const std::string before = CacheText();
  EXPECT_EQ(TListUnitDefs(Folder()).Get(0)->Name, "From the file");
  // With the setting off the cache is neither read nor written, even though its content no longer
  // agrees with the files.
  EXPECT_EQ(CacheText(), before) << "the cache is never refreshed";
  sysCachedModels = true;
  EXPECT_EQ(TListUnitDefs(Folder()).Get(0)->Name, "From the cache");
}

TEST_F(UnitDefsTest, AnUnwritableCacheIsReported) {
  sysCachedModels = true;
  Write("a", UnitDefsLines({"UID = 0"}));
  // A folder in the cache's place cannot be replaced by the file.
  temp_.Write("Units/Units.Cached/blocker.txt", "x");
  // The cache is only a shortcut: failing to write it costs an error line, but the table read from
  // the files stays usable.
  TListUnitDefs table(Folder());
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(CountLogLinesWith({"[Error", "Cannot write the cache file", "Units.Cached"}), 1);
}

TEST_F(UnitDefsTest, AnUnreadableCacheFallsBackToTheFiles) {
  sysCachedModels = true;
  Write("a", UnitDefsLines({"UID = 0", "Name = From the file"}));
  // A file that exists but whose reading fails (memory of the process at address 0).
  std::error_code error;
  std::filesystem::create_symlink("/proc/self/mem", std::filesystem::path(temp_.NativeRoot) / "Units" / "Units.Cached",
                                  error);
  // Where the link cannot be made or its target is not there, the failing read cannot be produced,
  // so the test is skipped instead of passing without having tested anything.
  if (error || !platform::FileExists(CacheFile())) GTEST_SKIP() << "no unreadable file to point at";
  TListUnitDefs table(Folder());
  ASSERT_EQ(table.Count(), 1);
  // The cache exists, so the load tries it first. When the read fails, the files must be used
  // instead of leaving an empty table.
  EXPECT_EQ(table.Get(0)->Name, "From the file");
  EXPECT_EQ(CountLogLinesWith({"[Error", "Cannot read the cache file", "Units.Cached"}), 1);
  EXPECT_EQ(CountLogLines("1  UnitDef loaded, out of  1  UnitDef files in"), 1);
}

TEST_F(UnitDefsTest, ProgramWideTable) {
  Write("a", UnitDefsLines({"UID = 0", "Name = Only"}));
  // CreateUnitDefs takes no folder; it reads this global, which therefore has to be set before the
  // call.
  UnitsFolder = Folder();
  CreateUnitDefs();
  ASSERT_NE(UnitDefs, nullptr);
  EXPECT_EQ(UnitDefs->Get(0)->Name, "Only");
  ResetUnitDefs();
  EXPECT_EQ(UnitDefs, nullptr);
}

// ---- The demo mod ----

// The demo's unit definitions load from their files and from the cache those
// files wrote, without an error, and fit the demo's models. Both folders are
// copied so that the caches written here stay out of the repository.
TEST_F(UnitDefsTest, DemoMod) {
  // The fixture restores only UnitsFolder, so the other three folders are saved here and put back
  // at the end of the test.
  const std::string savedModels = ModelsFolder, savedMerch = MerchandisesFolder, savedAbilities = AbilitiesFolder;
  const std::filesystem::path demo = TOLK_DEMO_MOD_DIR;
  const std::filesystem::path target = temp_.NativeRoot;
  std::filesystem::copy(demo / "GameData" / "Units", target / "DemoUnits", std::filesystem::copy_options::recursive);
  std::filesystem::copy(demo / "GameData" / "Models", target / "DemoModels", std::filesystem::copy_options::recursive);
  // Drops a cache that may have been copied along, because the first load has to come from the
  // files. Removing a file that is not there is no error.
  std::filesystem::remove(target / "DemoUnits" / "Units.Cached");
  std::filesystem::remove(target / "DemoModels" / "Models.Cached");
  const std::string demoData = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\";
  sysCachedModels = true;
  MerchandisesFolder = demoData + "Merchandises";
  AbilitiesFolder = demoData + "Abilities";
  ModelsFolder = temp_.Root + "DemoModels";
  UnitsFolder = temp_.Root + "DemoUnits";
  auto merchandises = std::make_unique<TMerchandises>();
  CreateAbiDefs();
  // Replaces the fixture's six areas. The definitions are checked against this table, and the
  // demo's area numbers need the demo's own areas.
  Areas = std::make_unique<TAreas>(demoData + "Areas.ini", demoData + "AreasExtInfos.ini");
  CreateModels();
  ASSERT_NE(Models, nullptr);
  // The counts below are to cover the unit definitions only, not what the supporting tables
  // logged.
  ResetLogger();

  CreateUnitDefs();
  ASSERT_NE(UnitDefs, nullptr);
  // The number is the full count of the demo's unit files. Adding or removing one means changing
  // it here and in the check of the cached load below.
  EXPECT_EQ(CountLogLines("44  UnitDef loaded, out of  44  UnitDef files in"), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_TRUE(temp_.Exists("DemoUnits/Units.Cached"));
  // Moving the table out keeps it alive for the comparison, while CreateUnitDefs fills the empty
  // global again, this time from the cache.
  std::unique_ptr<TListUnitDefs> fromFiles = std::move(UnitDefs);

  ResetLogger();
  CreateUnitDefs();
  ASSERT_NE(UnitDefs, nullptr);
  EXPECT_EQ(CountLogLines("44  (Cached) Units loaded in"), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  ExpectSameTables(*fromFiles, *UnitDefs);

  // Every definition is made of models of its own nation, and each leader
  // and staff model has its single-model definition.
  for (const auto& item : *UnitDefs) {
    const auto& def = static_cast<const TUnitDef&>(*item);
    SCOPED_TRACE(def.Name);
    EXPECT_TRUE(def.NationTag == "ARD" || def.NationTag == "VOL" || def.NationTag == "MAR");
    ASSERT_GT(def.ModelTypes.Count(), 0);
    for (int32_t uid : def.ModelTypes.Keys()) {
      const TModel* model = Models->Get(uid);
      ASSERT_NE(model, nullptr);
      EXPECT_EQ(model->NationTag, def.NationTag);
    }
    const TModel* first = def.GetFirstModel();
    ASSERT_NE(first, nullptr);
    if (first->Family == FamilyLeader || first->Family == FamilyHQ) {
      // Compared by address: the definition must hold this model alone, and no later definition
      // may do the same, since the search runs from the end.
      EXPECT_EQ(UnitDefs->FindSingleModelDef(first->UID), &def);
      EXPECT_EQ(def.GetGameActorClass(), 5);
    } else {
      TAssetsRec cost;
      EXPECT_GT(def.GetCost(0, cost), 0) << "a unit that is raised costs money";
    }
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the name begins with the prefix.
    EXPECT_EQ(def.GetStackBitmap().rfind(first->Kind == NavalKind ? "Fleet" : "Army", 0), 0u);
    EXPECT_FALSE(def.GetPictureSuffix().empty());
    if (def.TechAutoUpg != -1) {
      const TUnitDef* upgrade = UnitDefs->Get(def.TechAutoUpg);
      ASSERT_NE(upgrade, nullptr);
      // The upgrade is stated twice in the data, as a definition here and as a model in TechUpg.
      // The first model of the upgraded definition must be the one that the present first model
      // leads to.
      EXPECT_EQ(upgrade->GetFirstModel()->UID, first->TechUpg) << "the unit upgrades as its ships do";
    }
  }
  int32_t leaders = 0;
  for (const auto& item : *Models) {
    const auto& model = static_cast<const TModel&>(*item);
    // Models tagged CMN are left out; of the others only leaders and HQ models are counted. This
    // looks from the models to the definitions and so finds a leader that has no definition, which
    // the loop above cannot notice.
    if (model.NationTag == "CMN" || !(model.IsLeader() || model.Family == FamilyHQ)) continue;
    ++leaders;
    EXPECT_NE(UnitDefs->FindSingleModelDef(model.UID), nullptr) << model.Name;
  }
  EXPECT_EQ(leaders, 18);  // four of each nation, Ardenia's second corps commander and five of the steppe army
  // A line brigade takes two slots of three.
  TDoubleList row;
  // Definition 4 uses two slots and 5 one more, which fills the three slots before definition 6
  // has its turn, hence the 2 expected below.
  row.Add(4, 1);
  row.Add(5, 1);
  row.Add(6, 1);
  EXPECT_TRUE(UnitDefs->Get(4)->DoubleLength);
  EXPECT_EQ(UnitDefs->CountFittingUnits(row, 0, 3), 2);
  EXPECT_EQ(CountLogLines("[Error"), 0);

  // Clears the global tables made only in this test, which the fixture's destructor does not
  // reset.
  ResetAbiDefs();
  ResetNamedAssetUIDs();
  merchandises.reset();
  ModelsFolder = savedModels;
  MerchandisesFolder = savedMerch;
  AbilitiesFolder = savedAbilities;
}

}  // namespace
}  // namespace tolk
