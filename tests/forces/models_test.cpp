// Tests of the unit models: keys and defaults, templates, corrections, bad values, the table's checks and lookups, the upgrade chain and the demo mod.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/colours.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "definitions/abilities.h"
#include "definitions/merchandise.h"
#include "definitions/terrains.h"
#include "forces/forces_constants.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace model_tests {
// Every field of two models, one by one (defined with the cache tests).
void ExpectSameModel(const TModel& a, const TModel& b, bool withIdentity);
}  // namespace model_tests

namespace {

using model_tests::ExpectSameModel;
using testing::CountLogLines;
using testing::CountLogLinesFrom;
using testing::CountLogLinesWith;

// Ends each line with a carriage return and line feed, the last one too, so a caller can append
// further key lines straight to the result.
std::string ModelsLines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Owns what a test needs and puts the globals in a known state on both sides of it. The members
// are built before the constructor's body and destroyed after the destructor's, so both bodies can
// rely on the services and the temporary folder being there.
class ModelsTest : public ::testing::Test {
 protected:
  // Sets the globals before a test loads a model: a loaded ability takes its definition from
  // AbiDefs, and the asset UIDs decide which costs enter a model's CostList. Both must therefore
  // stand before Load or LoadOne runs.
  ModelsTest() {
    ResetSettingsToDefaults();
    TFileParser::Reset();
    // With the cache off, a test that rewrites the same file several times gets its new text read
    // at the next load.
    sysCachedModels = false;
    // These numbers are the keys that the cost test looks up in CostList. Coal and the other
    // counters not named here have no merchandise bound, so they must stay out of that list.
    MoneyAssetUID = 0;
    CapitalAssetUID = 1;
    SteelAssetUID = 2;
    VPAssetUID = 11;
    ConscriptAssetUID = 12;
    SupplyAssetUID = 15;
    AmmoAssetUID = 16;
    DayAssetUID = 19;
    // Abilities 0..3: kinds 1, 0, 9 and 5, each with its own level,
    // progression rate and maximum use.
    AbiDefs = std::make_unique<TAbiDefs>(temp_.Root + "NoAbilities");
    // The position in this array is the ability's UID. With the offsets below, ability 2 has kind
    // 9, level 3, rate 4 and maximum use 5: four different numbers, so that a mix-up of fields
    // shows in a test.
    const int32_t kinds[] = {1, 0, 9, 5};
    for (int32_t uid = 0; uid < 4; ++uid) {
      auto def = std::make_unique<TAbiDef>();
      def->UID = uid;
      def->Kind = kinds[uid];
      def->Level = 1 + uid;
      def->ProgRate = 2 + uid;
      def->MaxUse = 3 + uid;
      AbiDefs->Add(std::move(def));
    }
    // Drops whatever the setup logged, because the tests count log lines and expect exact numbers.
    ResetLogger();
  }
  // The tables reset here are globals that outlive the fixture. Without this, the models,
  // definitions and settings of one test would leak into the next.
  ~ModelsTest() override {
    ResetModels();
    ResetAbiDefs();
    ResetTerrainDefs();
    ResetNamedAssetUIDs();
    ResetSettingsToDefaults();
    TFileParser::Reset();
  }

  // Writing the same name again replaces the file's text, which lets a loop of cases keep a single
  // file in the folder.
  void Write(const std::string& name, const std::string& text) { temp_.Write("Models/" + name + ".mdl", text); }
  std::string Folder() const { return temp_.Root + "Models"; }
  // Loads the folder into table_.
  TModels& Load() {
    // Replaces the table of an earlier load, which destroys its models: a pointer taken from that
    // table must not be used after this call.
    table_ = std::make_unique<TModels>(Folder());
    return *table_;
  }
  // The only model of a folder holding one file.
  const TModel* LoadOne(const std::string& text) {
    // The fixed file name makes a second call in the same test overwrite the first file, so the
    // folder still holds one model.
    Write("one", text);
    Load();
    // The base class's Get reads by position. The table's own Get wants the record at position N
    // to carry UID N, which fails for the tests that load a single file with UID 1. The result is
    // null if the file gave no model, hence the ASSERT_NE after the calls.
    return table_->Count() == 1 ? static_cast<const TModel*>(table_->TUIDObjectList::Get(0)) : nullptr;
  }
  // A table of models made in memory, position = UID, with those TechUpg values.
  TModels& Chain(std::initializer_list<int32_t> techUpgs) {
    // Starts an empty table that reads no folder. The argument may be empty too, and the caller
    // then adds its own models.
    table_ = std::make_unique<TModels>();
    int32_t uid = 0;
    for (int32_t upg : techUpgs) {
      auto m = std::make_unique<TModel>();
      m->UID = uid++;
      m->TechUpg = upg;
      table_->Add(std::move(m));
    }
    // A table built by hand has not gone through the check at loading, so the flag is set here. It
    // makes Get compare the record's UID with its position, as it does in a loaded table.
    table_->Checked = true;
    return *table_;
  }

  // Declared first, so destroyed last: the folder and the table below go away while the services
  // still exist.
  testing::ServiceScope services_;
  testing::TempFolder temp_;
  std::unique_ptr<TModels> table_;
};

// ---- Keys and defaults ----

TEST_F(ModelsTest, ANewModelHoldsTheBuiltInValues) {
  // These are the values of a bare object, not those of a file with missing keys. The two sets
  // differ: Cohesion is 10 here and 100 from a file, BaseAttrition 100 against 20, and DetectSea
  // -1 against 2.
  const TModel m;
  EXPECT_EQ(m.UID, -1);
  EXPECT_EQ(m.Name, "InvalidString");
  EXPECT_EQ(m.ImageID, "InvalidBitmap.bmp");
  EXPECT_EQ(m.Color, PackColor(255, 255, 255, 255));
  EXPECT_EQ(m.DateIn, "0001\\01\\01");
  EXPECT_EQ(m.DateOut, "9999\\01\\01");
  EXPECT_EQ(m.Cohesion, 10);
  EXPECT_EQ(m.MenPerHit, 50);
  EXPECT_EQ(m.BaseAttrition, 100);
  EXPECT_EQ(m.MoveType, -1);
  EXPECT_EQ(m.Family, -1);
  EXPECT_EQ(m.DetectLand, 2);
  EXPECT_EQ(m.DetectSea, -1);
  EXPECT_EQ(m.natoSize, 4);
  EXPECT_EQ(m.TechUpgCost, "100");
  EXPECT_EQ(m.SoundDestroyed, -1);
  EXPECT_TRUE(m.UsesWindGauge);
  EXPECT_TRUE(m.IsSupport);
  EXPECT_TRUE(m.ShareSupply);
  EXPECT_EQ(m.AIAffinity, 0);
  EXPECT_TRUE(IsZeroCost(m.Cost));
  EXPECT_TRUE(m.Abilities.empty());
}

// Fixes the value that reading gives to an absent key when there is no template. Mod files leave
// keys out on purpose, so a change to one of these numbers changes models whose files stay the
// same.
TEST_F(ModelsTest, AFileWithOnlyAUIDTakesTheDefaultOfEveryKey) {
  const TModel* m = LoadOne(ModelsLines({"UID = 0"}));
  ASSERT_NE(m, nullptr);
  // The first number counts the models kept and the second the files found. The doubled blanks
  // belong to the message and must match.
  EXPECT_EQ(CountLogLinesFrom("TListModels.Create", "1  models loaded, out of  1  models files in"), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_TRUE(table_->Checked);
  EXPECT_EQ(m->Name, "InvalidString");
  EXPECT_EQ(m->ShortName, "InvalidString");
  EXPECT_EQ(m->Hits, 1);
  EXPECT_EQ(m->Cohesion, 100);
  EXPECT_EQ(m->MoveType, mtMediumFoot);
  EXPECT_EQ(m->Family, FamilyNone);
  EXPECT_EQ(m->Kind, LandKind);
  EXPECT_EQ(m->Domain, fdLand);
  EXPECT_EQ(m->ModelClass, 5);
  EXPECT_TRUE(m->IsSupport);
  EXPECT_FALSE(m->UsesWindGauge) << "land models never use the wind gauge";
  EXPECT_EQ(m->DateIn, "0001\\01\\01");
  EXPECT_EQ(m->DateOut, "9999\\01\\01");
  EXPECT_EQ(m->BaseAttrition, 20);
  EXPECT_EQ(m->CombatDeathChance, 20);
  EXPECT_EQ(m->DeathBySicknessThresold, 10000);
  EXPECT_EQ(m->DetectSea, 2);
  EXPECT_EQ(m->HideValue, 1);
  EXPECT_EQ(m->ProgRate, -1);
  EXPECT_EQ(m->TechLevel, -1);
  EXPECT_EQ(m->AIAffinity, -1);
  EXPECT_EQ(m->HomeArea, -1);
  EXPECT_EQ(m->SoundCloseCmn, 0);
  // An absent SoundDestroyed copies SoundDamaged, which is itself absent here and therefore 0, not
  // the -1 of a bare object.
  EXPECT_EQ(m->SoundDestroyed, 0);
  EXPECT_EQ(m->Portrait, "InvalidBitmap.bmp") << "an empty portrait takes the image";
  EXPECT_FALSE(m->CanBeHQStack);
  EXPECT_TRUE(m->Abilities.empty());
  EXPECT_EQ(m->CustomNames.Count(), 0);
}

TEST_F(ModelsTest, ReadsEveryKindOfKey) {
  const TModel* m = LoadOne(ModelsLines(
      {"UID = 0", "name = Royal Guard", "ShortName = Guard", "Title = Colonel", "Text = Picked men.",
       "DateIn = 1850", "DateOut = 1915", "ProvLeaderTag = ARD", "OffFire = 4", "Hits = 12", "MenPerHit = 80",
       "Cohesion = 70", "HomeArea = 3", "NoWindGauge = 1", "Move Type = 11", "Move Ratio = 130", "IsSupport = 0",
       "Family = 52", "LeaderRank = 2", "Seniority = 3", "LandLeader = 1", "Strategic = 4", "Offensive = 5",
       "Defensive = 6", "SoundCloseCmn = 7", "SoundDamaged = 9", "Color = 1|2|3|4", "ImageID = Guard.png",
       "NationTag = ARD", "Attributes = *Guard*", "AIRole_Raider = 1", "TechUpgCost = 250", "Generation = II"}));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Name, "Royal Guard") << "keys ignore case";
  EXPECT_EQ(m->Title, "Colonel");
  // A bare year is completed in opposite directions: DateIn gets the first day of its year and
  // DateOut the last, so that both years count in full.
  EXPECT_EQ(m->DateIn, "1850/01/01");
  EXPECT_EQ(m->DateOut, "1915/12/31");
  EXPECT_EQ(m->OffFire, 4);
  EXPECT_EQ(m->Hits, 12);
  EXPECT_EQ(m->HomeArea, 3);
  EXPECT_EQ(m->MoveType, mtLightHorse);
  EXPECT_EQ(m->MoveRatio, 130);
  // The class follows from Family = 52 and is not a key of the file. The family test further down
  // has the other ranges.
  EXPECT_EQ(m->ModelClass, 3);
  EXPECT_EQ(m->Seniority, 3);
  // The file says IsSupport = 0, but LeaderRank = 2 overrules it. The correction is logged once,
  // under the model's name.
  EXPECT_TRUE(m->IsSupport) << "a leader is always a support element";
  EXPECT_EQ(CountLogLinesWith({"TModels.Create", "Royal Guard", "must be a support."}), 1);
  EXPECT_TRUE(m->CanBeHQStack) << "absent: a leader may head a headquarters";
  EXPECT_TRUE(m->CanBeGHQStack);
  // The file gives no key for this sound, so it falls back on SoundCloseCmn = 7.
  EXPECT_EQ(m->SoundRangedRare, 7);
  EXPECT_EQ(m->SoundDamaged, 9);
  EXPECT_EQ(m->SoundDestroyed, 9) << "absent: the damaged sound";
  EXPECT_EQ(m->Color, PackColor(1, 2, 3, 4));
  EXPECT_EQ(m->Portrait, "Guard.png");
  EXPECT_EQ(m->TechUpgCost, "250");
  EXPECT_EQ(m->Generation, "II");
  // The sum of Strategic 4, Offensive 5 and Defensive 6. It counts because the rank is above 0;
  // without a rank the value is 0.
  EXPECT_EQ(m->GetLeaderValue(), 15);
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

TEST_F(ModelsTest, DatesAreCompletedFromAYearAndNULLStays) {
  struct Case {
    const char* in;
    const char* out;
    const char* dateIn;
    const char* dateOut;
  };
  // Only a text of four characters is completed as a year. "NULL" also has four and must still
  // stay as it is, while "185" and "19150", one short and one over, pass through unchanged.
  const Case cases[] = {
      {"1850", "1915", "1850/01/01", "1915/12/31"},
      {"NULL", "NULL", "NULL", "NULL"},
      {"1850/06/01", "1915/03/02", "1850/06/01", "1915/03/02"},
      {"185", "19150", "185", "19150"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const TModel* m = LoadOne(ModelsLines({"UID = 0", std::string("DateIn = ") + c.in, std::string("DateOut = ") + c.out}));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->DateIn, c.dateIn);
    EXPECT_EQ(m->DateOut, c.dateOut);
  }
}

TEST_F(ModelsTest, CostKeysFillTheirCountersAndTheMerchandiseList) {
  // Each key gets a number of its own, so a value that lands in the wrong counter is noticed. Days
  // and Day both feed one counter and are given together to show which of them wins.
  const TModel* m = LoadOne(ModelsLines({"UID = 0", "Money = 60", "Capital = 2", "Steel = 3", "Coal = 4", "Supply = 5",
                                   "Ammo = 6", "Inflation = 7", "Morale = 8", "Conscript = 10", "WarSupply = 11",
                                   "ForeignEntry = 12", "Rare = 13", "Diplomat = 14", "Officer = 15",
                                   "Engagement = 16", "Mineral = 17", "Goods = 18", "Oil = 19", "VPTotal = 20",
                                   "Days = 30", "Day = 31"}));
  ASSERT_NE(m, nullptr);
  const TAssetsRec& c = m->Cost;
  EXPECT_EQ(c.Money, 60);
  EXPECT_EQ(c.Capital, 2);
  EXPECT_EQ(c.Steel, 3);
  EXPECT_EQ(c.Coal, 4);
  EXPECT_EQ(c.Supply, 5);
  EXPECT_EQ(c.Ammo, 6);
  EXPECT_EQ(c.Inflation, 7);
  EXPECT_EQ(c.Morale, 8);
  EXPECT_EQ(c.Conscripts, 10);
  EXPECT_EQ(c.WarSupply, 11);
  EXPECT_EQ(c.ForeignEntry, 12);
  EXPECT_EQ(c.Rare, 13);
  EXPECT_EQ(c.Diplomats, 14);
  EXPECT_EQ(c.Officers, 15);
  EXPECT_EQ(c.EngagementPts, 16);
  EXPECT_EQ(c.Minerals, 17);
  EXPECT_EQ(c.Goods, 18);
  EXPECT_EQ(c.Oil, 19);
  EXPECT_EQ(c.VictoryPoints, 20) << "VPTotal alone keeps its value";
  EXPECT_EQ(c.Days, 31) << "Day wins over Days";
  // Only the counters of bound merchandise enter the list; supply and
  // ammunition are stocks, not merchandise.
  EXPECT_EQ(m->CostList.GetValue(0), 60);
  EXPECT_EQ(m->CostList.GetValue(2), 3);
  EXPECT_EQ(m->CostList.GetValue(11), 20);
  EXPECT_EQ(m->CostList.GetValue(12), 10);
  EXPECT_EQ(m->CostList.GetValue(19), 31);
  EXPECT_FALSE(m->CostList.HasKey(15));
  EXPECT_FALSE(m->CostList.HasKey(16));
  // The six are money, capital, steel, victory points, conscripts and days, under the UIDs 0, 1,
  // 2, 11, 12 and 19 bound by the fixture.
  EXPECT_EQ(m->CostList.Count(), 6) << "coal has no merchandise bound in this test";
}

TEST_F(ModelsTest, VictoryPointsFromVPTotalAndPrestige) {
  Write("0", ModelsLines({"UID = 0", "VPTotal = 9"}));
  // The 4 is stored first and then replaced by the template's 9 when the absent Prestige is
  // handled, so the model ends with 9.
  Write("1", ModelsLines({"UID = 1", "TemplateUID = 0", "VPTotal = 4"}));
  Write("2", ModelsLines({"UID = 2", "TemplateUID = 0", "Prestige = 5"}));
  Write("3", ModelsLines({"UID = 3", "TemplateUID = 0"}));
  // With both keys present Prestige is read last, so 6 replaces 2 whatever the order of the lines
  // in the file.
  Write("4", ModelsLines({"UID = 4", "VPTotal = 2", "Prestige = 6"}));
  Load();
  // A templated model that gives only "VPTotal" ends with its template's
  // counter: the absent "Prestige" comes later and copies it.
  const int32_t expected[] = {9, 9, 5, 9, 6};
  for (int32_t uid = 0; uid < 5; ++uid)
    EXPECT_EQ(table_->Get(uid)->Cost.VictoryPoints, expected[uid]) << "model " << uid;
}

// ---- Templates ----

TEST_F(ModelsTest, ATemplatedModelTakesEveryAbsentKeyFromItsTemplate) {
  // The values are chosen to differ from the defaults, for example Hits 9 against 1 and Cohesion
  // 55 against 100. A key that fell back on its default in the copy would therefore show up in the
  // comparison.
  Write("base", ModelsLines({"UID = 7", "Name = Base", "ShortName = B", "Title = Major", "Text = The base model.",
                       "DateIn = 1850", "DateOut = 1870", "ProvLeaderTag = ARD", "OffFire = 5", "DefFire = 6",
                       "Hits = 9", "HitsPerShip = 3", "Cohesion = 55", "HomeArea = 4", "NoWindGauge = 0",
                       "Move Type = 7", "IsSupport = 0", "Weight = 3", "Family = 93", "LeaderRank = 1",
                       "Seniority = 2", "NavalLeader = 1", "Generation = Old", "TechUpgCost = 300", "ShareSupply = 0",
                       "AIAffinity = 5", "Money = 90", "Supply = 4", "Day = 20", "VPTotal = 3", "ImageID = Base.png",
                       "Portrait = Base_Portrait", "NationTag = VOL", "Sound_FactionTag = VOL",
                       "Attributes = *Steam*", "Color = 9|8|7|6", "AirRecon = 2", "SoundCloseCmn = 4",
                       "SoundDamaged = 6", "FirstShockCoeff = 90", "Ability0 = 1 |5|6|7", "Ability1 = 2",
                       "CustomNames = 1|Anna|Berta\xA7-1|Carl"}));
  for (int32_t uid = 0; uid < 7; ++uid)
    Write("filler" + std::to_string(uid), ModelsLines({"UID = " + std::to_string(uid)}));
  // The template's file must come before this one in the listing, since a template is looked up
  // among the models already loaded; "base" sorts before "copy".
  Write("copy", ModelsLines({"UID = 8", "TemplateUID = 7", "Name = Copy"}));
  Load();
  EXPECT_EQ(CountLogLines("[Error"), 0);
  // The numbering must have no hole, which is why the filler models carry UIDs 0 to 6. Once
  // loaded, the table has to answer by UID whatever the order in which the files were read.
  const TModel* base = table_->Get(7);
  const TModel* copy = table_->Get(8);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name, "Copy");
  EXPECT_EQ(copy->ShortName, "B");
  EXPECT_EQ(copy->ProvLeaderTag, "ARD");
  // The last argument is false because UID and Name differ between the two models by design.
  ExpectSameModel(*base, *copy, false);
  ASSERT_EQ(copy->Abilities.size(), 2u);
  EXPECT_NE(copy->Abilities[0].get(), base->Abilities[0].get()) << "abilities are copied, not shared";
  // The template's line "1 |5|6|7" gives level 5, progression rate 6 and maximum use 7, where the
  // definition of ability 1 would give 4.
  EXPECT_EQ(copy->Abilities[0]->MaxUse, 7);
  // The first group holds the two names Anna and Berta under key 1, and the second holds Carl
  // under key -1. That makes three entries, as a key may repeat.
  ASSERT_EQ(copy->CustomNames.Count(), 3);
  EXPECT_EQ(copy->CustomNames.Keys().Get(2), -1);
  EXPECT_EQ(copy->CustomNames.Values()[2], "Carl");
}

TEST_F(ModelsTest, TemplatesThatNoModelCarriesOrThatComeLater) {
  Write("a", ModelsLines({"UID = 0", "Hits = 2"}));
  Write("b", ModelsLines({"UID = 1", "TemplateUID = 0", "Hits = 5"}));
  Write("c", ModelsLines({"UID = 2", "TemplateUID = 1"}));
  // Model 4 exists, but its file "e" is read after this one. A template has to be loaded earlier,
  // so what counts is the order of the files and not that of the UIDs.
  Write("d", ModelsLines({"UID = 3", "TemplateUID = 4"}));
  Write("e", ModelsLines({"UID = 4", "TemplateUID = 0", "Hits = 7"}));
  Write("f", ModelsLines({"UID = 5", "TemplateUID = 99"}));
  Write("g", ModelsLines({"UID = 6", "TemplateUID = x7", "Hits = 3"}));
  Load();
  // Model 2 gets the 5 that model 1 set itself, not the 2 of model 1's own template: inheritance
  // goes one step at a time, from models already completed.
  EXPECT_EQ(table_->Get(2)->Hits, 5) << "the templated template was listed earlier";
  EXPECT_EQ(table_->Get(3)->Hits, 2) << "model 4 is not loaded yet: the model at position 0 serves";
  EXPECT_EQ(table_->Get(5)->Hits, 2) << "no model 99: the model at position 0 serves";
  EXPECT_EQ(table_->Get(6)->Hits, 3);
  // A UID that is not a number differs from an unknown one: position 0 does not step in, and the
  // model is read as if it had no template.
  EXPECT_EQ(CountLogLinesWith({"[Error", "TemplateUID", "x7"}), 1) << "a bad template is logged, none is used";
}

// ---- Abilities and custom names ----

TEST_F(ModelsTest, AbilitiesTakeTheirValuesFromTheFileOrTheDefinition) {
  struct Case {
    const char* value;
    int32_t uid, level, progRate, maxUse;
  };
  // The UID ends at the first blank, and the fields after the first bar are level, rate and
  // maximum use. A 0 written in a field is a value and is kept, as in the second case. In the last
  // case the word before the blank is the whole text, so the UID becomes 0 while 3, 0 and 5 are
  // still read.
  const Case cases[] = {
      {"2", 2, 3, 4, 5},           // the definition's values
      {"2 |9|0|8", 2, 9, 0, 8},    // the file's values
      {"3 |7", 3, 7, 5, 6},        // missing fields: the definition's
      {"1 |x|1|2", 1, 2, 1, 2},    // a bad field: the definition's, logged
      {"2|3|0|5", 0, 3, 0, 5},     // no blank: the first word is no UID
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Clearing the log at each pass means that the count after the loop sees the last case alone.
    ResetLogger();
    const TModel* m = LoadOne(ModelsLines({"UID = 0", std::string("Ability0 = ") + c.value}));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Abilities.size(), 1u);
    const TAbiModel& a = *m->Abilities[0];
    EXPECT_EQ(a.AbiUID, c.uid);
    // Compares pointers: the ability refers to the definition held by AbiDefs, not to a copy of
    // it. AbiDefs must therefore outlive the models that use it.
    EXPECT_EQ(a.Def, AbiDefs->Get(c.uid));
    EXPECT_EQ(a.Level, c.level);
    EXPECT_EQ(a.ProgRate, c.progRate);
    EXPECT_EQ(a.MaxUse, c.maxUse);
  }
  EXPECT_EQ(CountLogLinesWith({"[Error", "Ability0", "2|3|0|5"}), 1);
}

TEST_F(ModelsTest, AnUnknownAbilityEndsTheListWithAnError) {
  // Switches on the report about models that use ability 0, which Ability1 = 0 triggers below.
  sysErroneousZero = true;
  const TModel* m = LoadOne(ModelsLines({"UID = 0", "Name = Erring", "Ability0 = 1", "Ability1 = 0", "Ability2 = 9",
                                   "Ability3 = 2", "Ability5 = 3"}));
  ASSERT_NE(m, nullptr);
  // Ability2 = 9 has no definition, as the fixture has 0 to 3. Reading stops there, so the list
  // keeps the first two, and Ability3 = 2 is left out although ability 2 exists.
  ASSERT_EQ(m->Abilities.size(), 2u);
  EXPECT_EQ(m->Abilities[1]->AbiUID, 0);
  EXPECT_EQ(CountLogLinesWith({"(Reporting)", "is using the Erroneous Ability of UID 0"}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Error", "Wrong abilities definition for model", "Erring"}), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  // A wrong ability is an error in the data of one model; it must not ask the program to end as a
  // numbering fault does.
  EXPECT_EQ(services_.Termination.Requests, 0);
}

TEST_F(ModelsTest, CustomNamesInBothForms) {
  struct Case {
    const char* value;
    std::vector<int32_t> keys;
    std::vector<std::string> names;
    int errors;
  };
  // Without a key the names get -1, and blank names are dropped. With keys, the byte A7 separates
  // the groups. A group with a key and no name adds nothing and is logged, while a key that is not
  // a number becomes -1 and keeps its names. The literals are split after \xA7 because the digit
  // that follows would otherwise be taken into the escape.
  const std::vector<Case> cases = {
      {"Anna|Berta", {-1, -1}, {"Anna", "Berta"}, 0},
      {" Anna | | Berta ", {-1, -1}, {"Anna", "Berta"}, 0},
      {"3|Anna|Berta\xA7" "4|Carl", {3, 3, 4}, {"Anna", "Berta", "Carl"}, 0},
      {"3|Anna\xA7" "5", {3}, {"Anna"}, 1},
      {"x|Anna\xA7" "4|Carl", {-1, 4}, {"Anna", "Carl"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ResetLogger();
    const TModel* m = LoadOne(ModelsLines({"UID = 0", std::string("CustomNames = ") + c.value}));
    ASSERT_NE(m, nullptr);
    // Keys and names are two parallel lists: the key at an index belongs to the name at the same
    // index, so both contents and order are compared.
    EXPECT_EQ(std::vector<int32_t>(m->CustomNames.Keys().begin(), m->CustomNames.Keys().end()), c.keys);
    EXPECT_EQ(m->CustomNames.Values(), c.names);
    EXPECT_EQ(CountLogLines("[Error"), c.errors);
  }
}

// ---- Corrections ----

TEST_F(ModelsTest, ValuesAreCorrectedWithTheirMessages) {
  struct Case {
    const char* label;
    std::vector<std::string> keys;
    // A pointer to a member lets one table of cases check a different field of the model in each
    // row.
    int32_t TModel::*field;
    int32_t expected;
    const char* message;
  };
  // Most rows use UID 1 because model 0 is exempt from the check on too few hits: with UID 0, Hits
  // = 0 stays 0 and nothing is logged. A null message marks a value that is changed or kept
  // silently, such as the lower limit of -999 for Weight, or HitsPerShip taking the 8 of Hits for
  // a naval family.
  const std::vector<Case> cases = {
      {"too many hits", {"UID = 1", "Hits = 150"}, &TModel::Hits, 99,
       "(Value corrected to 99, if the value is correct, change modMaxHitsCheck_"},
      {"no hits", {"UID = 1", "Hits = 0"}, &TModel::Hits, 1, "has to few Hits:"},
      {"no hits, model 0", {"UID = 0", "Hits = 0"}, &TModel::Hits, 0, nullptr},
      {"bad move type", {"UID = 1", "Move Type = 20"}, &TModel::MoveType, mtWheeled,
       "has an erroneous Move Type (Value corrected to Wheeled)"},
      {"negative move type", {"UID = 1", "Move Type = -1"}, &TModel::MoveType, mtWheeled, "Wheeled"},
      {"no cohesion", {"UID = 1", "Cohesion = -4"}, &TModel::Cohesion, 1, "has a Max Cohesion of 0 or less"},
      {"seniority without rank", {"UID = 1", "Seniority = 3"}, &TModel::Seniority, 0,
       "has some values pertaining to a leader, but the leader rank is 0 (Value corrected)"},
      {"bad training upgrade", {"UID = 1", "TrainUpg = -5"}, &TModel::TrainUpg, -1, "has a TrainUpg value of "},
      {"bad technology upgrade", {"UID = 1", "TechUpg = -7"}, &TModel::TechUpg, -1, "has a TechUpg value of "},
      {"naval weight", {"UID = 1", "Family = 95", "Weight = 5"}, &TModel::Weight, -999, nullptr},
      {"lowest weight", {"UID = 1", "Weight = -5000"}, &TModel::Weight, -999, nullptr},
      {"naval hits per ship", {"UID = 1", "Family = 92", "Hits = 8"}, &TModel::HitsPerShip, 8, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ResetLogger();
    std::string text;
    for (const std::string& key : c.keys) text += key + "\r\n";
    const TModel* m = LoadOne(text);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->*c.field, c.expected);
    // A row without a message demands that no correction line at all was logged, not merely that a
    // certain one is missing.
    if (c.message)
      EXPECT_EQ(CountLogLinesWith({"TModel.Create", "The model", c.message}), 1);
    else
      EXPECT_EQ(CountLogLines("TModel.Create"), 0);
  }
}

TEST_F(ModelsTest, TheFamilyDecidesKindDomainAndClass) {
  struct Case {
    int32_t family, kind, domain, modelClass;
  };
  // The columns are family, kind, domain and class. Class 5 is also what codes outside the known
  // ranges get: 41 falls back to 5 where 42 gives 2, and 101, just past the naval 100, is a land
  // model again.
  const Case cases[] = {{0, 0, 0, 5},   {11, 0, 0, 5},  {23, 0, 0, 0},  {33, 0, 0, 1},  {42, 0, 0, 2},
                        {57, 0, 0, 3},  {62, 0, 0, 4},  {72, 0, 0, 5},  {92, 2, 2, 6},  {100, 2, 2, 6},
                        {112, 0, 1, 5}, {121, 0, 1, 5}, {101, 0, 0, 5}, {199, 0, 0, 5}, {41, 0, 0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    // NoWindGauge = 0 asks for the gauge in each case, so the last check shows that the family has
    // the final word: the naval families keep it and the others lose it.
    const TModel* m = LoadOne(ModelsLines({"UID = 0", "Family = " + std::to_string(c.family), "NoWindGauge = 0"}));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Kind, c.kind);
    EXPECT_EQ(m->Domain, c.domain);
    EXPECT_EQ(m->ModelClass, c.modelClass);
    EXPECT_EQ(m->UsesWindGauge, c.kind == NavalKind);
  }
}

// A typo never ends the program and never leaves a stray number: it is
// logged (file, key, text) and the key gets the value it has when absent.
TEST_F(ModelsTest, ABadValueIsLoggedAndGetsItsDefault) {
  // LeaderRank = 1 is needed for the Seniority: without a rank the correction would set it to 0,
  // and the template would have no 2 to hand on.
  Write("base", ModelsLines({"UID = 0", "Hits = 7", "OffFire = 4", "Seniority = 2", "LeaderRank = 1", "Money = 30"}));
  Write("own", ModelsLines({"UID = 1", "Hits = 1x", "OffFire = abc", "Seniority = high", "LeaderRank = 1",
                      "IsSupport = yes", "HomeArea = $missingArea", "Color = 1|2|three|4", "Money = 9.5",
                      "Move Type = fast", "Family = -3"}));
  // Repeats the bad values of the model above, but with a template. "1x" must give the template's
  // 7: for the model without a template the expected 1 is both the default and the digit before
  // the x, so that row alone would not prove that the digit is ignored.
  Write("templated", ModelsLines({"UID = 2", "TemplateUID = 0", "Hits = 1x", "OffFire = abc", "Seniority = ?",
                            "Money = lots"}));
  Load();
  const TModel* own = table_->Get(1);
  const TModel* templated = table_->Get(2);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(templated, nullptr);
  EXPECT_EQ(own->Hits, 1);
  EXPECT_EQ(own->OffFire, 1);
  EXPECT_EQ(own->Seniority, 0);
  EXPECT_TRUE(own->IsSupport);
  EXPECT_EQ(own->HomeArea, -1);
  EXPECT_EQ(own->Color, PackColor(255, 255, 255, 255));
  // Costs are whole numbers, so 9.5 is a bad value and gives 0; it is not cut down to 9.
  EXPECT_EQ(own->Cost.Money, 0);
  EXPECT_EQ(own->MoveType, mtMediumFoot);
  EXPECT_EQ(own->Family, FamilyNone) << "family codes are never negative";
  EXPECT_EQ(templated->Hits, 7);
  EXPECT_EQ(templated->OffFire, 4);
  EXPECT_EQ(templated->Seniority, 2);
  EXPECT_EQ(templated->Cost.Money, 30);
  EXPECT_EQ(CountLogLinesWith({"[Error", "own.mdl", "key:", "Hits", "1x"}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Error", "own.mdl", "OffFire", "abc"}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Error", "own.mdl", "IsSupport", "yes"}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Error", "own.mdl", "Color", "three"}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Error", "own.mdl", "Money", "9.5"}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Error", "own.mdl", "Move Type", "fast"}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Error", "own.mdl", "Family", "-3"}), 1);
  // Two lines, one for "high" and one for "?": Seniority has a message of its own and is not
  // counted with the general one.
  EXPECT_EQ(CountLogLinesWith({"[Error", "Erroneous Seniority for"}), 2);
  // The alias was not defined, so its text cannot become a number, and HomeArea falls back on -1.
  EXPECT_EQ(CountLogLinesWith({"[Error", "Bad HomeArea alias for Model of UID", "1"}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Error", "templated.mdl", "Money", "lots"}), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_EQ(services_.Termination.Requests, 0);
}

// A key written with nothing after its "=" is in the file, unlike one left
// out: a text takes the empty value and a number or flag is logged as bad
// (then taken from the template), where a key left out takes the template's
// value without a word. A value of one byte is read as written.
TEST_F(ModelsTest, AKeyWrittenWithoutAValueIsNotAKeyLeftOut) {
  // Each value differs from what a model without a template would get, IsSupport excepted, so a
  // value that came through the template can be told from a default. The name also sorts first,
  // which makes the template ready for the other files.
  Write("base", ModelsLines({"UID = 0", "Title = Major", "Hits = 9", "IsSupport = 1", "Money = 30"}));
  struct Case {
    std::string file;
    std::vector<std::string> keys;
    std::string title;
    int32_t hits;
    bool support;
    int32_t money;
    int32_t badValues;
  };
  // The three bad values are Hits, IsSupport and Money. Title is left empty without a message,
  // since an empty text is valid. Blanks and tabs after the "=" count as no value.
  const Case cases[] = {
      {"leftout", {}, "Major", 9, true, 30, 0},
      {"novalue", {"Title =", "Hits =", "IsSupport =", "Money ="}, "", 9, true, 30, 3},
      {"blanks", {"Title =  ", "Hits = \t", "IsSupport =   ", "Money = "}, "", 9, true, 30, 3},
      {"onebyte", {"Title = M", "Hits = 5", "IsSupport = 0", "Money = 7"}, "M", 5, false, 7, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The base model has UID 0, so the cases are numbered from 1 to keep the UIDs without a hole.
    std::string text = ModelsLines({"UID = " + std::to_string(i + 1), "TemplateUID = 0"});
    for (const std::string& key : cases[i].keys) text += key + "\r\n";
    Write(cases[i].file, text);
  }
  Load();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const TModel* model = table_->Get(static_cast<int32_t>(i + 1));
    ASSERT_NE(model, nullptr) << c.file;
    EXPECT_EQ(model->Title, c.title) << c.file;
    EXPECT_EQ(model->Hits, c.hits) << c.file;
    EXPECT_EQ(model->IsSupport, c.support) << c.file;
    EXPECT_EQ(model->Cost.Money, c.money) << c.file;
    // All files are loaded in one go, so the file name in the message is what separates the errors
    // of one case from those of the others.
    EXPECT_EQ(CountLogLinesWith({"[Error", c.file + ".mdl", "Not a valid value"}), c.badValues) << c.file;
  }
}

// A key is found on the first line whose text before its first "=",
// trimmed, is the key case aside, however the line writes it: and a line
// that only looks like it (a byte short or over, another blank, the same
// length and end letters) is no such line. Each file is read with and
// without the cache's text pass, whose lines keep their aliases: an alias
// that brings its own "=" makes a key line only once replaced.
TEST_F(ModelsTest, KeysAreFoundHoweverTheirLinesWriteThem) {
  // The replacement text carries both key and value. The line "$mdlHitsLine" has no "=" of its
  // own, so a search for keys has to look at the line after its aliases are replaced.
  TFileParser::AddAlias("mdlHitsLine", "Hits = 12");
  struct Case {
    std::vector<std::string> lines;
    int32_t offFire, moveType, hits;
  };
  // The expected values are OffFire, Move Type and Hits, with 1, mtMediumFoot and 1 as defaults,
  // so a default in a row means that its line was not taken for the key. "OzzFire" has the length,
  // first and last letters of OffFire and must still fail. Of two matching lines the first wins: 6
  // over 8, and Hits 3 over the alias's 12.
  const Case cases[] = {
      {{"OffFire = 4"}, 4, mtMediumFoot, 1},
      {{"offfire = 4"}, 4, mtMediumFoot, 1},
      {{"OFFFIRE = 4"}, 4, mtMediumFoot, 1},
      {{"oFFFIRe = 4"}, 4, mtMediumFoot, 1},
      {{" \t OffFire \t = 4"}, 4, mtMediumFoot, 1},
      {{"OffFire=4"}, 4, mtMediumFoot, 1},
      {{"OffFir = 4"}, 1, mtMediumFoot, 1},
      {{"OffFiree = 4"}, 1, mtMediumFoot, 1},
      {{"OzzFire = 4", "OxxFirE = 5"}, 1, mtMediumFoot, 1},
      {{"= 4", "OffFire = 6"}, 6, mtMediumFoot, 1},
      {{"OffFire = 6", "offfire = 8"}, 6, mtMediumFoot, 1},
      {{"Move Type = 11"}, 1, mtLightHorse, 1},
      {{"MOVE TYPE = 11"}, 1, mtLightHorse, 1},
      {{"Move  Type = 11"}, 1, mtMediumFoot, 1},
      {{"MoveType = 11"}, 1, mtMediumFoot, 1},
      {{"$mdlHitsLine"}, 1, mtMediumFoot, 12},
      {{"Hits = 3", "$mdlHitsLine"}, 1, mtMediumFoot, 3},
  };
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cache pass" : "no cache pass");
    sysCachedModels = cached;
    // Clears the files of the pass before, and with them a cache that may lie in the folder, so
    // that the models come from the texts written next.
    platform::DeleteTreeAt(Folder());
    for (size_t i = 0; i < std::size(cases); ++i) {
      std::string text = ModelsLines({"UID = " + std::to_string(i)});
      for (const std::string& line : cases[i].lines) text += line + "\r\n";
      Write("case" + std::to_string(i), text);
    }
    Load();
    // Checked before the lookups: a file left out would move the later models to other positions,
    // and the comparisons below would then mislead.
    ASSERT_EQ(table_->Count(), static_cast<int32_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      const TModel* model = table_->Get(static_cast<int32_t>(i));
      ASSERT_NE(model, nullptr) << c.lines.front();
      EXPECT_EQ(model->OffFire, c.offFire) << c.lines.front();
      EXPECT_EQ(model->MoveType, c.moveType) << c.lines.front();
      EXPECT_EQ(model->Hits, c.hits) << c.lines.front();
    }
    EXPECT_EQ(CountLogLines("[Error"), 0);
  }
}

// A file without a usable UID, or with one already taken, is skipped and the first holder stays.
// What remains here is 0 and 1, a numbering without a hole, so the table passes its check.
TEST_F(ModelsTest, BadAndRepeatedUIDsLeaveTheirFileOut) {
  Write("a", ModelsLines({"UID = 0", "Name = First"}));
  Write("b", ModelsLines({"UID = zero", "Name = Bad"}));
  Write("c", ModelsLines({"UID = 0", "Name = Second"}));
  Write("d", ModelsLines({"UID = 1", "Name = Other"}));
  Load();
  ASSERT_EQ(table_->Count(), 2);
  EXPECT_EQ(table_->Get(0)->Name, "First");
  EXPECT_EQ(CountLogLinesWith({"[Error", "Model UID is not a numeric in file", "b.mdl"}), 1);
  EXPECT_EQ(CountLogLinesFrom("TListModels.Create", "2  models loaded, out of  4  models files in"), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  // Leaving a file out is not fatal in itself. The program is asked to end when the models left
  // over do not number from 0 without a hole.
  EXPECT_EQ(services_.Termination.Requests, 0);
}

TEST_F(ModelsTest, AHoleInTheNumberingAsksTheProgramToEnd) {
  Write("a", ModelsLines({"UID = 0"}));
  Write("b", ModelsLines({"UID = 1"}));
  // With no model 2, this one lands at position 2. UIDs serve as positions in the table, so the
  // mismatch is critical and not just one missing model.
  Write("c", ModelsLines({"UID = 3", "Name = Third"}));
  Load();
  EXPECT_EQ(CountLogLinesWith({"[Critical", "Models.CheckDatas", "The entry", "3", "Third", "has an erroneous UID"}),
            1);
  EXPECT_EQ(CountLogLinesWith({"[Critical", "Error(s) while checking datas, the application will now terminate."}),
            1);
  // The request is recorded by the test's services and does not stop the process, which is why the
  // checks can go on. One or more requests are accepted.
  EXPECT_GE(services_.Termination.Requests, 1);
  EXPECT_EQ(table_->Get(2), nullptr) << "position 2 holds model 3";
  // This error line comes from the Get(2) just above, not from the load, so the two checks must
  // stay in this order.
  EXPECT_EQ(CountLogLinesWith({"[Error", "Data container for models definitions has some discrepancies, for UID"}),
            1);
}

// A sub-unit reads the record at its model UID's position at once; any other case must answer as the table's
// own look-up does.
TEST_F(ModelsTest, ASubUnitsModelIsTheTablesAnswerForItsUIDOrModel0OutsideTheTable) {
  TSubUnit subUnit;
  // A sub-unit looks in the global Models, not in the fixture's table_. The destructor resets it.
  Models = std::make_unique<TModels>();
  subUnit.ModelUID = 1;
  EXPECT_EQ(subUnit.GetModel(), nullptr);  // an empty table
  for (int32_t uid = 0; uid < 4; ++uid) {
    auto model = std::make_unique<TModel>();
    model->UID = uid;
    Models->Add(std::move(model));
  }
  Models->Checked = true;
  for (const int32_t uid : {0, 1, 3}) {
    subUnit.ModelUID = uid;
    EXPECT_EQ(subUnit.GetModel(), Models->Get(uid)) << uid;
  }
  // UIDs outside the table give model 0. The two extremes of the type are there to catch
  // arithmetic or a conversion that would turn them into a valid position.
  for (const int32_t uid : {4, 99, -1, INT32_MIN, INT32_MAX}) {
    subUnit.ModelUID = uid;
    EXPECT_EQ(subUnit.GetModel(), Models->Get(0)) << uid;
  }
  // The table's own Get logs a "too high" line for UID 4, but a sub-unit falls back on model 0
  // without a word.
  EXPECT_EQ(CountLogLines("TListModels.Get"), 0);

  // Position 2 holding model 7: a checked table answers nothing, with its line at every look-up; a table
  // still being read answers the record there.
  TModel* moved = Models->Get(2);
  // Changes the record behind the table's back: it stays at position 2 while its UID says 7, the
  // mismatch that a checked table has to detect.
  moved->UID = 7;
  subUnit.ModelUID = 2;
  EXPECT_EQ(subUnit.GetModel(), nullptr);
  EXPECT_EQ(subUnit.GetModel(), nullptr);
  EXPECT_EQ(CountLogLinesWith({"[Error", "Data container for models definitions has some discrepancies, for UID", "2"}),
            2);
  Models->Checked = false;
  EXPECT_EQ(subUnit.GetModel(), moved);
  // Still the two lines from before: while the table is unchecked, the mismatch is neither refused
  // nor logged.
  EXPECT_EQ(CountLogLines("TListModels.Get"), 2);
}

// The record at the model UID's position is read at once only where that is the full look-up's answer: in every
// state of the table (none, empty, still being read, checked, a position holding another UID) and for every UID
// (inside, at and past the end, negative), the model and the log lines are those of the full look-up.
TEST_F(ModelsTest, ASubUnitsModelReadAtOnceIsTheFullLookUpsAnswer) {
  TSubUnit subUnit;
  // Covers the inside of a table of four, the first position past it, UIDs far beyond it, negative
  // ones and the limits of the type.
  const int32_t uids[] = {0, 1, 2, 3, 4, 99, -1, -2, INT32_MIN, INT32_MAX};
  // Runs both lookups for each UID with a log cleared in between, so model and line count can be
  // compared. It reads the global Models at the time of the call; the caller sets the state first,
  // and the text names that state when a check fails.
  const auto compare = [&](const char* state) {
    for (const int32_t uid : uids) {
      SCOPED_TRACE(std::string(state) + " UID " + std::to_string(uid));
      subUnit.ModelUID = uid;
      ResetLogger();
      // The full lookup serves as the reference; GetModel may take a shorter way but has to agree
      // with it.
      const TModel* full = subUnit.GetModelOutsideTable();
      const int32_t fullLines = CountLogLines("TListModels.Get");
      ResetLogger();
      EXPECT_EQ(subUnit.GetModel(), full);
      EXPECT_EQ(CountLogLines("TListModels.Get"), fullLines);
    }
  };
  Models.reset();
  compare("no table");
  // A fixed answer beside the comparison: if both lookups were wrong in the same way, the
  // comparison alone would still pass.
  EXPECT_EQ(subUnit.GetModel(), nullptr);
  Models = std::make_unique<TModels>();
  compare("empty");
  for (int32_t uid = 0; uid < 4; ++uid) {
    auto model = std::make_unique<TModel>();
    model->UID = uid;
    Models->Add(std::move(model));
  }
  compare("being read");
  Models->Checked = true;
  compare("checked");
  // Position 2 holding model 7.
  Models->Get(2)->UID = 7;
  compare("checked, position 2 holding 7");
  // compare leaves the last UID of its list in the sub-unit, so the UID has to be set again before
  // a direct check.
  subUnit.ModelUID = 2;
  ResetLogger();
  EXPECT_EQ(subUnit.GetModel(), nullptr);
  EXPECT_EQ(CountLogLines("TListModels.Get"), 1);
  Models->Checked = false;
  compare("being read, position 2 holding 7");
  subUnit.ModelUID = 2;
  // The base class's Get gives the record at position 2 without looking at its UID, which is the
  // answer expected while the table is still being read.
  EXPECT_EQ(subUnit.GetModel(), Models->TUIDObjectList::Get(2));
}

TEST_F(ModelsTest, AccentsAreStrippedInTheLanguagesThatNeedIt) {
  // One of the language settings that need plain letters. It has to be set before the load, since
  // the stripping is done to the texts as they are read.
  Language = 4;
  const TModel* m =
      LoadOne(ModelsLines({"UID = 0", "Name = Hon\xE9r\xE9", "ShortName = \xCAlite", "Title = G\xE9n\xE9ral",
                     "Text = Caf\xE9", "NationTag = \xCAT"}));
  ASSERT_NE(m, nullptr);
  // The accented bytes become their plain letter and keep their case: E9 gives a small e, and CA
  // in the next check a capital E.
  EXPECT_EQ(m->Name, "Honere");
  EXPECT_EQ(m->ShortName, "Elite");
  EXPECT_EQ(m->Title, "General");
  EXPECT_EQ(m->Text, "Cafe");
  EXPECT_EQ(m->NationTag, "\xCAT") << "tags keep their letters";
}

TEST_F(ModelsTest, AWarningWhenNoModelHasAnAIRoleInFullDebug) {
  // The warning belongs to the full debug checks made at loading, so the flag must be set before
  // Load.
  FullDebug = true;
  Write("a", ModelsLines({"UID = 0"}));
  Load();
  EXPECT_EQ(CountLogLines("No models have an AIRole Raider or Skirmisher, this sounds suspicious!"), 1);
  ResetLogger();
  // The first file is still in the folder, so the second load has both models. One model with an
  // affinity is enough to silence the warning.
  Write("b", ModelsLines({"UID = 1", "AIAffinity = 3"}));
  Load();
  EXPECT_EQ(CountLogLines("No models have an AIRole"), 0);
}

// ---- Lookups and the upgrade chain ----

TEST_F(ModelsTest, LookupsOutsideTheTableGiveNothing) {
  TModels& t = Chain({-1, -1});
  EXPECT_EQ(t.Get(1)->UID, 1);
  EXPECT_EQ(t.Get(2), nullptr);
  // A UID at or past the count is an error with a line of its own, while -1 gives null without a
  // critical message.
  EXPECT_EQ(CountLogLinesWith({"[Error", "TListModels.Get", "Model UID", "2", "too high"}), 1);
  EXPECT_EQ(t.Get(-1), nullptr);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_EQ(t.FindTemplate(1)->UID, 1);
  // Unlike Get, the template lookup falls back on the model at position 0 for an unknown UID. It
  // gives null when the table is empty and has no such model.
  EXPECT_EQ(t.FindTemplate(5)->UID, 0);
  EXPECT_EQ(TModels().FindTemplate(0), nullptr);
}

TEST_F(ModelsTest, TheUpgradeChainEndsWhateverLoopTheDataHolds) {
  struct Case {
    const char* label;
    std::vector<int32_t> techUpgs;
    int32_t start, last;
    const char* message;
  };
  // The numbers are the TechUpg of models 0, 1, 2 and so on, with -1 for no upgrade. In "loop
  // further on" the walk goes 0, 1, 2, 3, 4, 5 and back to 2, so it ends at 2, the first model met
  // twice. In "beyond the table" model 1 points to 9, which does not exist, so model 1 is the
  // last.
  const std::vector<Case> cases = {
      {"plain chain", {1, 2, -1}, 0, 2, nullptr},
      {"no upgrade", {-1, -1}, 1, 1, nullptr},
      {"self reference", {1, 1}, 0, 1, "Self Referencing in the TechUpg data"},
      {"two models", {1, 0}, 0, 0, "Circular Reference in the TechUpg data"},
      {"three models", {1, 2, 0}, 0, 0, "Circular Reference in the TechUpg data"},
      {"loop further on", {1, 2, 3, 4, 5, 2}, 0, 2, "Circular Reference in the TechUpg data"},
      {"beyond the table", {1, 9}, 0, 1, "too high"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ResetLogger();
    // Chain takes a list written in the code and cannot be given the vector of a case, so it makes
    // an empty table and the models are added here.
    TModels& t = Chain({});
    for (size_t i = 0; i < c.techUpgs.size(); ++i) {
      auto m = std::make_unique<TModel>();
      m->UID = static_cast<int32_t>(i);
      m->TechUpg = c.techUpgs[i];
      t.Add(std::move(m));
    }
    // The walk has to end for a loop anywhere in the data and still return a model, because
    // callers use the result as the unit's latest form.
    const TModel* last = t.GetLastTechModel(t.Get(c.start));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->UID, c.last);
    if (c.message)
      EXPECT_EQ(CountLogLines(c.message), 1);
    else
      EXPECT_EQ(CountLogLines("TListModels"), 0);
    EXPECT_TRUE(t.CheckDatas()) << "a loop is reported, not a numbering fault";
  }
  // A null start gives null, so a failed Get can be passed straight in.
  EXPECT_EQ(Chain({}).GetLastTechModel(nullptr), nullptr);
}

TEST_F(ModelsTest, ALoopInTheFilesIsReportedAtLoadInFullDebug) {
  FullDebug = true;
  Write("a", ModelsLines({"UID = 0", "TechUpg = 1"}));
  Write("b", ModelsLines({"UID = 1", "TechUpg = 2"}));
  Write("c", ModelsLines({"UID = 2", "TechUpg = 0"}));
  Load();
  // Under full debug the load follows the chain from each model. All three lie on the loop 0, 1,
  // 2, so each start reports it once.
  EXPECT_EQ(CountLogLinesWith({"[Error", "TListModels.GetLastTechModel", "Circular Reference"}), 3);
  EXPECT_EQ(services_.Termination.Requests, 0);
}

// ---- Queries ----

TEST_F(ModelsTest, LeaderAttributeAndNameQueries) {
  TModel m;
  m.LeaderRank = 2;
  m.Hits = 1;
  m.Strategic = 3;
  m.Offensive = 2;
  m.Defensive = 1;
  EXPECT_TRUE(m.IsLeader());
  EXPECT_TRUE(m.IsLeaderOnly());
  // 3 + 2 + 1. The same values count for nothing further down, once the rank is 0.
  EXPECT_EQ(m.GetLeaderValue(), 6);
  // A leader with more than one hit is also a fighting element, so it is no longer a leader only.
  m.Hits = 4;
  EXPECT_FALSE(m.IsLeaderOnly());
  m.LeaderRank = 0;
  EXPECT_FALSE(m.IsLeader());
  EXPECT_EQ(m.GetLeaderValue(), 0);
  m.Attributes = "*ConstEngineer* *Steam*";
  EXPECT_TRUE(m.HasAttribute("*constengineer*"));
  // The search is for a part of the text, so a tag without its asterisks matches too. The
  // asterisks keep a tag from matching inside a longer one.
  EXPECT_TRUE(m.HasAttribute("STEAM"));
  EXPECT_FALSE(m.HasAttribute("*Sail*"));
  // An empty tag would be found in any text by a plain search, so it has to be refused explicitly.
  EXPECT_FALSE(m.HasAttribute(""));
  m.SetShortName("Short");
  EXPECT_EQ(m.ShortName, "Short");
}

// The attribute search compares A-Z without regard to case and every other
// byte (accented letters included) exactly; each case is also checked against
// lowering both texts and searching, so the in-place search answers alike.
TEST_F(ModelsTest, HasAttributeIgnoresOnlyAsciiCase) {
  // The texts are std::string and not char pointers because one case holds a zero byte, which
  // would cut a C string short.
  struct Case {
    std::string attributes;
    std::string tag;
    bool has;
  };
  // The brackets and the "@" pair differ from their partners by the same single bit as a capital
  // from its small letter. A comparison that merely ignored that bit would wrongly call them
  // equal.
  const std::vector<Case> cases = {
      {"*Horse*", "*horse*", true},
      {"*horse*", "*HORSE*", true},
      {"*Horse*", "*Horse* ", false},
      {"", "x", false},
      {"", "", false},
      {"abc", "abcd", false},
      {"xxABC", "bc", true},
      {"aab", "ab", true},  // a partial match before the real one
      {"*\xC9lite*", "*\xC9LITE*", true},
      {"*\xC9lite*", "*\xE9lite*", false},  // accented letters keep their case
      {"[Guard]", "{guard}", false},         // brackets are not letters of another case
      {"@Z", "`z", false},
      {std::string("a\0b", 3), std::string("A\0B", 3), true},
  };
  for (const Case& c : cases) {
    TModel m;
    m.Attributes = c.attributes;
    EXPECT_EQ(m.HasAttribute(c.tag), c.has) << c.attributes << " / " << c.tag;
    // The plain way of computing the answer, used as a reference. The test for an empty tag is
    // needed because find would report it at position 0.
    const bool lowered = !c.tag.empty() && LowerCase(c.attributes).find(LowerCase(c.tag)) != std::string::npos;
    EXPECT_EQ(m.HasAttribute(c.tag), lowered) << c.attributes << " / " << c.tag;
  }
}

TEST_F(ModelsTest, PowerValue) {
  TModel m;
  m.OffFire = 8;
  m.DefFire = 8;
  m.Assault = 10;
  m.Protection = 6;
  m.Hits = 10;
  m.TQ = 8;
  m.Initiative = 8;
  m.Range = 4;
  m.Family = 23;
  // A = 1 + 1 + 1 + 3 + 1 = 7; B = 1 + 1 + 1 + 1 + 0.5 = 4.5; P = 31.5.
  EXPECT_DOUBLE_EQ(m.GetPowerValue(), 31.5 * 10.5 / 10);
  // Adds the fixture's abilities of kinds 1, 0, 9 and 5. The two of kinds 0 and 9 raise 31.5 by 4
  // to 35.5, before the factor of 10.5 / 10 is applied.
  for (int32_t uid : {0, 1, 2, 3}) {
    auto a = std::make_unique<TAbiModel>();
    a->AbiUID = uid;
    a->Def = AbiDefs->Get(uid);
    m.Abilities.push_back(std::move(a));
  }
  // Abilities of kind 0 and 9 add 2 each; kinds 1 and 5 nothing.
  EXPECT_DOUBLE_EQ(m.GetPowerValue(), 35.5 * 10.5 / 10);
  // The family is changed alone, with the other values still in place, so the 0 comes from the
  // supply family and not from missing strength.
  m.Family = FamilySupply;
  EXPECT_EQ(m.GetPowerValue(), 0.0);
  m.Family = 23;
  m.LeaderRank = 1;
  // Rank 1 with a single hit makes a leader only, and such a model has no power whatever its fire
  // values are.
  m.Hits = 1;
  EXPECT_EQ(m.GetPowerValue(), 0.0) << "a pure leader";
  m.LeaderRank = 0;
  m.Hits = 0;
  EXPECT_EQ(m.GetPowerValue(), 0.0) << "no hits: no power, no division by zero";
}

TEST_F(ModelsTest, TerrainCost) {
  // The folder does not exist, so the table starts empty and the one terrain added below is the
  // whole of it.
  TerrainDefs = std::make_unique<TTerrainDefs>(temp_.Root + "NoTerrains");
  auto terrain = std::make_unique<TTerrainDef>();
  terrain->UID = 0;
  // The first index is the weather and the second the move type. Entries not set here stay at 0,
  // which the last case below relies on.
  terrain->MoveCosts[0][mtMediumFoot] = 5;
  terrain->MoveCosts[0][mtWheeled] = 1;
  terrain->MoveCosts[0][mtOcean] = ImpassableMoveCost;
  terrain->MoveCosts[1][mtMediumFoot] = 8;
  TerrainDefs->Add(std::move(terrain));
  ResetLogger();
  struct Case {
    int32_t moveType, moveRatio, weather, cost;
  };
  // The cost is the terrain's value times 100 divided by the ratio: 5 at ratio 40 gives 12.5, and
  // 5 at ratio 3 gives 166.67, rounded to 167. Impassable ground is not made cheaper by a ratio of
  // 200, and a ratio of 0 or less counts as impassable instead of being divided by.
  const Case cases[] = {
      {mtMediumFoot, 100, 0, 5},
      {mtMediumFoot, 200, 0, 2},   // 2.5 rounds to the even 2
      {mtMediumFoot, 40, 0, 12},   // 12.5 rounds to the even 12
      {mtMediumFoot, 100, 1, 8},
      {mtWheeled, 400, 0, 1},      // 0.25: at least one day
      {mtOcean, 200, 0, ImpassableMoveCost},
      {mtMediumFoot, 0, 0, ImpassableMoveCost},
      {mtMediumFoot, -5, 0, ImpassableMoveCost},
      {mtMediumFoot, 3, 0, 167},
      {mtHeavyFoot, 100, 0, 1},    // a cost of 0 in the data: at least one day
  };
  for (const Case& c : cases) {
    TModel m;
    m.MoveType = c.moveType;
    m.MoveRatio = c.moveRatio;
    EXPECT_EQ(m.GetTerrainCost(0, c.weather), c.cost) << c.moveType << " at " << c.moveRatio;
  }
  TModel m;
  m.MoveType = mtMediumFoot;
  // Terrain 7 is not in the table; treating it as impassable keeps units off ground whose cost is
  // not known.
  EXPECT_EQ(m.GetTerrainCost(7, 0), ImpassableMoveCost) << "an unknown terrain";
}

// ---- The demo mod ----

TEST_F(ModelsTest, DemoModels) {
  // The folder is a global path, so it is kept here and put back at the end for the tests that
  // follow.
  const std::string savedFolder = ModelsFolder;
  // Drops the numbers bound by the fixture, so that they cannot be mixed with the UIDs of the demo
  // mod's own merchandise.
  ResetNamedAssetUIDs();
  const std::string demo = platform::GamePath(TOLK_DEMO_MOD_DIR);
  TMerchandises merchandise;
  merchandise.LoadFromFile(demo + "\\GameData\\Merchandises");
  // Merchandise and abilities come before the models, because reading a model looks up both: its
  // costs go into CostList and its abilities need their definitions.
  AbiDefs = std::make_unique<TAbiDefs>(demo + "\\GameData\\Abilities");
  ModelsFolder = demo + "\\GameData\\Models";
  ResetLogger();
  // The cache stays off: the repository's folder must not receive one.
  CreateModels();
  ASSERT_NE(Models, nullptr);
  EXPECT_EQ(CountLogLinesFrom("TListModels.Create", "57  models loaded, out of  57  models files in"), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_FALSE(platform::FileExists(ModelsFolder + "\\Models.Cached"));
  struct Expect {
    int32_t uid;
    const char* nation;
    int32_t family;
  };
  // Each faction fields the same twelve roles, built on the shared bases.
  const int32_t roles[] = {0, 0, 0, 23, 32, 52, 62, 72, 11, 92, 93, 95};
  const char* nations[] = {"ARD", "VOL", "MAR"};
  for (int32_t f = 0; f < 3; ++f)
    for (int32_t r = 0; r < 12; ++r) {
      // The factions take the UIDs 12 to 23, 24 to 35 and 36 to 47, with the roles in the same
      // order. The naval leader of the second faction, for example, is 12 + 12 + 2 = 26.
      const TModel* m = Models->Get(12 + f * 12 + r);
      ASSERT_NE(m, nullptr);
      SCOPED_TRACE(m->Name);
      EXPECT_EQ(m->NationTag, nations[f]);
      EXPECT_EQ(m->Family, roles[r]);
      EXPECT_EQ(m->Kind, roles[r] >= 92 ? NavalKind : LandKind);
      EXPECT_GT(m->Cost.Money, 0);
      EXPECT_GT(m->CostList.Count(), 0);
      // The first three roles are the leaders, two for land and one for the sea. Their family is
      // 0, so they count as land models in the kind check above.
      EXPECT_EQ(m->IsLeader(), r < 3);
      EXPECT_EQ(m->LandLeader, r < 2);
      EXPECT_EQ(m->NavalLeader, r == 2);
      EXPECT_GE(m->MoveType, 0);
      EXPECT_NE(m->Portrait.find('_'), std::string::npos) << "unit pictures take the part from the first _";
    }
  // The sailing warships are upgraded to the steam ones of their faction.
  for (int32_t sail : {21, 33, 45}) {
    // Role 9 of each faction is the sailing ship: 12 + 9 = 21, then 33 and 45. Its upgrade stands
    // right after it, at UID + 1, and ends the chain.
    const TModel* last = Models->GetLastTechModel(Models->Get(sail));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->UID, sail + 1);
    EXPECT_FALSE(last->UsesWindGauge);
    EXPECT_TRUE(Models->Get(sail)->UsesWindGauge);
  }
  EXPECT_EQ(Models->Get(22)->DateIn, "1852/01/01") << "from the steam frigate base";
  // Model 16 is role 4 of the first faction. This check and the next two read single values
  // through the whole path from file to table.
  EXPECT_EQ(Models->Get(16)->Abilities.at(0)->Level, 2);
  EXPECT_EQ(Models->Get(45)->CustomNames.Count(), 4);
  EXPECT_EQ(Models->Get(27)->Hits, 12);
  // Destroys the global table and leaves the pointer null, so the model pointers taken above are
  // no longer valid after this line.
  ResetModels();
  EXPECT_EQ(Models, nullptr);
  ModelsFolder = savedFolder;
}

}  // namespace
}  // namespace tolk
