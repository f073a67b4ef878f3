// Tests of the merchandise table: its keys, the binding of the named assets, its lookups and cost records as lists.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "definitions/merchandise.h"
#include "platform/files.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// INT32_MIN, written as a subtraction because the literal 2147483648 does not fit an int32_t
// before the minus sign is applied. The tests expect it in number fields that have no default to
// fall back on, such as Price, so that a failed read stays distinct from a real 0.
constexpr int32_t MerchandiseNoInteger = -2147483647 - 1;
// A fragment, not a whole log line: CountLogLines is given it to count the rejected values
// whatever file, key or text follows.
constexpr const char* BadValue = "Incorrect Value for database object in file";
// The tests append the index asked for and the highest valid index to this fragment, for example "
// 3 2" for index 3 in a table of three.
constexpr const char* OutOfRange = "Merchandises Index out of range (Index/MaxIndex):";

// Every tag with its integer, written out here so that the table in the
// product code is checked against an independent copy.
struct TagUID {
  const char* Tag;
  // Points at the global itself, not at a copy of its value, so a test can read the binding after
  // a table has been built and can also write one in by hand.
  int32_t* UID;
};
// The order matters: OnePerTag numbers its files by it and AssetsRecToListTest derives its UIDs
// from it, with money at position 0 and days at 21. The tests also spell out the size, as 22
// entries, and as 21 where missing tags are counted, because an absent *OfficerAsset* is not
// reported.
const std::vector<TagUID> AllTags = {
    {"*MoneyAsset*", &MoneyAssetUID},         {"*CapitalAsset*", &CapitalAssetUID},
    {"*SteelAsset*", &SteelAssetUID},         {"*CoalAsset*", &CoalAssetUID},
    {"*SupplyAsset*", &SupplyAssetUID},       {"*AmmoAsset*", &AmmoAssetUID},
    {"*InflationAsset*", &InflationAssetUID}, {"*VPAsset*", &VPAssetUID},
    {"*RailAsset*", &RailAssetUID},           {"*TrsptAsset*", &TrsptAssetUID},
    {"*MoraleAsset*", &MoraleAssetUID},       {"*ConscriptAsset*", &ConscriptAssetUID},
    {"*WSUAsset*", &WSUAssetUID},             {"*FEAsset*", &FEAssetUID},
    {"*RareAsset*", &RareAssetUID},           {"*DiplomatAsset*", &DiplomatAssetUID},
    {"*OfficerAsset*", &OfficerAssetUID},     {"*EPAsset*", &EPAssetUID},
    {"*MineralAsset*", &MineralAssetUID},     {"*MfgAsset*", &MfgAssetUID},
    {"*OilAsset*", &OilAssetUID},             {"*DayAsset*", &DayAssetUID},
};

// Points the global merchandise folder at a temporary one and clears the parser and the asset
// bindings on both sides of a test. Files must be written before a TMerchandises is created, since
// its constructor does the loading and binding.
class MerchandiseTest : public ::testing::Test {
 protected:
  // The old folder is copied in the initializer list, before the body overwrites the global. The
  // body can already use Temp because members are constructed first.
  MerchandiseTest() : savedFolder_(MerchandisesFolder) {
    TFileParser::Reset();
    ResetNamedAssetUIDs();
    MerchandisesFolder = Temp.Root + "Merchandises";
  }
  // Runs before the members are destroyed, so savedFolder_ is still valid and the global no longer
  // names the temporary folder when Temp goes away.
  ~MerchandiseTest() override {
    MerchandisesFolder = savedFolder_;
    ResetNamedAssetUIDs();
    TFileParser::Reset();
  }

  // A file with the keys every merchandise needs, then the extra lines.
  void Mer(const std::string& file, const std::string& uid, const std::string& attributes,
           const std::string& extra = "") const {
    // The lines of extra come last and must carry their own line ends. Attributes is written even
    // when empty, and two files given the same uid also share their name, "Item 1" for uid 1.
    Temp.Write("Merchandises/" + file, "UID = " + uid + "\r\nKind = 3\r\nName = Item " + uid +
                                           "\r\nPrice = 10\r\nAttributes = " + attributes + "\r\n" + extra);
  }
  // One merchandise per tag, UIDs in the order of AllTags, except the tags skipped.
  void OnePerTag(const std::set<std::string>& skipped = {}) const {
    // Advances only for tags that are written, so the UIDs stay without a hole whatever is
    // skipped. Without *MoneyAsset*, *CapitalAsset* becomes 0; with two tags skipped the UIDs are
    // 0 to 19. A hole would leave the whole table unbound, as ANumberingHoleLeavesEveryTagUnbound
    // shows.
    int uid = 0;
    for (const TagUID& tag : AllTags) {
      if (skipped.count(tag.Tag)) continue;
      Mer("m" + std::to_string(uid) + ".mer", std::to_string(uid), tag.Tag);
      ++uid;
    }
  }

  testing::ServiceScope Services;
  testing::TempFolder Temp;

 private:
  std::string savedFolder_;
};

TEST_F(MerchandiseTest, ReadsEveryKey) {
  // The file lies in a subfolder, so the test also fails if loading stops at the top folder.
  // CanTrade carries a trailing remark after its 1 and must still read as true.
  Temp.Write("Merchandises/Sub/cloth.mer",
             "UID = 0\r\nKind = 1\r\nName = Cloth\r\nText = Woven cloth.\r\nPercentUse = 60\r\n"
             "Contentment = 25\r\nPrice = 40\r\nCanTrade = 1 // sold abroad\r\nImmaterial = 1\r\n"
             "DisplayTab = 2\r\nIntrinsicProdCoeff = 15\r\nMilitaryUsage = 30\r\nAIStockpileCoeff = 7\r\n"
             "AIMaintainCoeff = 4\r\nConvertToMerc = 0\r\nMaxConversionPerc = 20\r\nImageSmall = cloth_s.png\r\n"
             "ImageMedium = cloth_m.png\r\nAttributes = *MfgAsset* *Textile*\r\n");
  TMerchandises table;
  ASSERT_EQ(table.Count(), 1);
  const TMerchandise* m = table.Get(0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->UID, 0);
  EXPECT_EQ(m->Kind, 1);
  EXPECT_EQ(m->Name, "Cloth");
  EXPECT_EQ(m->DisplayName, "Cloth");
  // The key Text lands in Description, and the field named Text stays empty.
  EXPECT_EQ(m->Description, "Woven cloth.");
  EXPECT_EQ(m->Text, "");
  EXPECT_EQ(m->PercentUse, 60);
  EXPECT_EQ(m->Contentment, 25);
  EXPECT_EQ(m->Price, 40);
  EXPECT_TRUE(m->CanTrade);
  EXPECT_TRUE(m->Immaterial);
  EXPECT_EQ(m->DisplayTab, 2);
  EXPECT_EQ(m->IntrinsicProdCoeff, 15);
  EXPECT_EQ(m->MilitaryUsage, 30);
  EXPECT_EQ(m->AIStockpileCoeff, 7);
  EXPECT_EQ(m->AIMaintainCoeff, 4);
  EXPECT_EQ(m->ConvertToMerc, 0);
  EXPECT_EQ(m->MaxConversionPerc, 20);
  EXPECT_EQ(m->ImageSmall, "cloth_s.png");
  EXPECT_EQ(m->ImageMedium, "cloth_m.png");
  EXPECT_EQ(m->Attributes, "*MfgAsset* *Textile*");
  EXPECT_EQ(table.Caption, "Merchandises Definitions");
  // Creating the table also binds the assets: *MfgAsset* stands in the attributes of UID 0, next
  // to a tag that names no asset.
  EXPECT_EQ(MfgAssetUID, 0);
  EXPECT_EQ(CountLogLines(BadValue), 0);
}

TEST_F(MerchandiseTest, MissingKeysTakeTheirDefaults) {
  Mer("a.mer", "0", "*MoneyAsset*", "AIStockpileCoeff = 5\r\n");
  TMerchandises table;
  const TMerchandise* m = table.Get(0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Description, "");
  EXPECT_EQ(m->PercentUse, 0);
  EXPECT_EQ(m->Contentment, 0);
  EXPECT_EQ(m->IntrinsicProdCoeff, 0);
  EXPECT_FALSE(m->CanTrade);
  EXPECT_FALSE(m->Immaterial);
  EXPECT_EQ(m->DisplayTab, 0);
  EXPECT_EQ(m->MilitaryUsage, 0);
  EXPECT_EQ(m->AIStockpileCoeff, 5);
  EXPECT_EQ(m->AIMaintainCoeff, 5);  // the stockpile coefficient when not given
  // The default is -1 and not 0, because 0 is the UID of a real merchandise and would read as a
  // conversion target.
  EXPECT_EQ(m->ConvertToMerc, -1);
  EXPECT_EQ(m->MaxConversionPerc, 0);
  EXPECT_EQ(m->ImageSmall, "");
  EXPECT_EQ(CountLogLines(BadValue), 0);
}

// Two outcomes are told apart. Fields without a usable default become MerchandiseNoInteger, while
// the others keep their default or, for AIMaintainCoeff, take the stockpile value: "q" beside a
// stockpile of 6 gives 6. An absent Price or Kind is logged like a typo, an absent PercentUse is
// not.
TEST_F(MerchandiseTest, BadValuesAreLoggedWithTheirKeyAndNeverReadAsZero) {
  struct Case {
    const char* name;
    std::string lines;  // extra lines; Kind and Price come from Mer unless replaced
    bool withoutKindAndPrice;
    // A pointer to member lets one loop check a different field in each row; it is applied to the
    // loaded record as m->*c.field.
    int32_t TMerchandise::*field;
    int32_t expected;
    const char* logged;  // the key and text the error line names; nullptr for none
  } cases[] = {
      {"percentage with a letter", "PercentUse = 12a\r\n", false, &TMerchandise::PercentUse, MerchandiseNoInteger,
       "PercentUse 12a"},
      {"contentment not a number", "Contentment = much\r\n", false, &TMerchandise::Contentment, MerchandiseNoInteger,
       "Contentment much"},
      {"intrinsic coefficient typo", "IntrinsicProdCoeff = 1x\r\n", false, &TMerchandise::IntrinsicProdCoeff,
       MerchandiseNoInteger, "IntrinsicProdCoeff 1x"},
      {"display tab typo keeps the default", "DisplayTab = 2b\r\n", false, &TMerchandise::DisplayTab, 0,
       "DisplayTab 2b"},
      {"empty military usage keeps the default", "MilitaryUsage =\r\n", false, &TMerchandise::MilitaryUsage, 0,
       "MilitaryUsage"},
      {"conversion target typo means none", "ConvertToMerc = three\r\n", false, &TMerchandise::ConvertToMerc, -1,
       "ConvertToMerc three"},
      {"maintain typo falls back to the stockpile", "AIStockpileCoeff = 6\r\nAIMaintainCoeff = q\r\n", false,
       &TMerchandise::AIMaintainCoeff, 6, "AIMaintainCoeff q"},
      {"price absent", "Kind = 3\r\n", true, &TMerchandise::Price, MerchandiseNoInteger, "Price"},
      {"price not a number", "Kind = 3\r\nPrice = cheap\r\n", true, &TMerchandise::Price, MerchandiseNoInteger,
       "Price cheap"},
      {"kind absent", "Price = 10\r\n", true, &TMerchandise::Kind, MerchandiseNoInteger, "Kind"},
      {"percentage absent is 0 whatever the kind", "", false, &TMerchandise::PercentUse, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder per row keeps the previous x.mer out of the table. The logger is reset as well,
    // because the counts below are exact and would otherwise add up over the rows.
    testing::TempFolder fresh;
    ResetLogger();
    TFileParser::Reset();
    MerchandisesFolder = fresh.Root + "Merchandises";
    // Rows about Kind or Price bring those keys themselves, so the head leaves both out. Otherwise
    // the file would hold the key twice, or hold one that the row needs absent.
    const std::string head = c.withoutKindAndPrice ? "UID = 0\r\nName = X\r\n"
                                                   : "UID = 0\r\nKind = 3\r\nName = X\r\nPrice = 10\r\n";
    fresh.Write("Merchandises/x.mer", head + c.lines);
    TMerchandises table;
    const TMerchandise* m = table.Get(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->*c.field, c.expected);
    EXPECT_EQ(CountLogLines(BadValue), c.logged ? 1 : 0);
    if (c.logged) {
      // File, key and text must stand together on one line. With an empty or absent value the
      // fragment ends at the key, as in "x.mer Price".
      EXPECT_EQ(CountLogLines(std::string("x.mer ") + c.logged), 1);
      // Exactly one error, so the bad value causes no second one. The missing asset tags of this
      // one-file table do not count here, since they are logged as [Critical.
      EXPECT_EQ(CountLogLines("[Error"), 1);
    }
  }
}

// A flag is true for 1, with or without a trailing remark. "11" must be false, which rules out a
// check of the first character alone, and "yes" is false too.
TEST_F(MerchandiseTest, TradeFlagsNeedExactlyOne) {
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {{"1", true}, {"1 // can be sold", true}, {"yes", false}, {"0", false}, {"11", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testing::TempFolder fresh;
    TFileParser::Reset();
    MerchandisesFolder = fresh.Root + "Merchandises";
    fresh.Write("Merchandises/x.mer", std::string("UID = 0\r\nKind = 3\r\nPrice = 1\r\nCanTrade = ") + c.text +
                                          "\r\nImmaterial = " + c.text + "\r\n");
    TMerchandises table;
    ASSERT_NE(table.Get(0), nullptr);
    EXPECT_EQ(table.Get(0)->CanTrade, c.expected);
    EXPECT_EQ(table.Get(0)->Immaterial, c.expected);
  }
}

TEST_F(MerchandiseTest, CountLine) {
  Mer("a.mer", "0", "");
  Mer("b.mer", "1", "");
  Mer("c.mer", "1", "");  // a duplicate: listed, not loaded
  // Has another extension, so it must not appear in the count of files: the line below says 3, not
  // 4.
  Temp.Write("Merchandises/notes.txt", "UID = 2\r\n");
  TMerchandises table;
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(CountLogLines("TMerchandises.LoadFromFile"), 1 + 21);  // the count line and 21 missing tags
  EXPECT_EQ(CountLogLines("2  Merchandises loaded, from  3  Merchandises files."), 1);
}

TEST_F(MerchandiseTest, BindsEveryTag) {
  OnePerTag();
  TMerchandises table;
  ASSERT_EQ(table.Count(), 22);
  // File i carries tag i and UID i, so the position in AllTags is the expected binding.
  for (size_t i = 0; i < AllTags.size(); ++i) EXPECT_EQ(*AllTags[i].UID, static_cast<int32_t>(i)) << AllTags[i].Tag;
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_EQ(CountLogLines("Missing merchandise equivalent"), 0);
  EXPECT_EQ(table.GetMoney()->Attributes, "*MoneyAsset*");
  EXPECT_EQ(table.GetOil()->Attributes, "*OilAsset*");
  EXPECT_EQ(table.GetOfficer()->Attributes, "*OfficerAsset*");
}

// Twenty tags take the UIDs 0 to 19. Money is then carried by 20 and 21 and binds to 21, while
// victory points are carried by 20 alone. The text "Coin" before the tag shows that the tag need
// not be the whole attribute string.
TEST_F(MerchandiseTest, HighestUidCarryingATagWinsAndOneMerchandiseMayCarrySeveral) {
  OnePerTag({"*MoneyAsset*", "*VPAsset*"});  // UIDs 0 .. 19
  Mer("x.mer", "20", "*MoneyAsset* *VPAsset*");
  Mer("y.mer", "21", "Coin *MoneyAsset*");
  TMerchandises table;
  EXPECT_EQ(MoneyAssetUID, 21);
  EXPECT_EQ(VPAssetUID, 20);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

// Leaves out one tag per row and gives the other 21 the UIDs 0 to 20. The messages are written out
// in full because their asset names differ from the tags, for example "River/Trspt pt." for
// *TrsptAsset*.
TEST_F(MerchandiseTest, MissingTags) {
  struct Case {
    const char* tag;
    const char* message;  // nullptr: the absence is not reported
    int32_t* uid;
  } cases[] = {
      {"*MoneyAsset*", "Missing merchandise equivalent for asset Money.", &MoneyAssetUID},
      {"*TrsptAsset*", "Missing merchandise equivalent for asset River/Trspt pt.", &TrsptAssetUID},
      {"*VPAsset*", "Missing merchandise equivalent for asset VP/Prestige.", &VPAssetUID},
      {"*DayAsset*", "Missing merchandise equivalent for asset Day.", &DayAssetUID},
      {"*OfficerAsset*", nullptr, &OfficerAssetUID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    testing::TempFolder fresh;
    ResetLogger();
    TFileParser::Reset();
    MerchandisesFolder = fresh.Root + "Merchandises";
    int uid = 0;
    for (const TagUID& tag : AllTags) {
      // Skips before uid is advanced, so the numbering has no hole. With a hole no tag would be
      // bound and the missing one would not be reported by name.
      if (std::string(tag.Tag) == c.tag) continue;
      fresh.Write("Merchandises/m" + std::to_string(uid) + ".mer",
                  "UID = " + std::to_string(uid) + "\r\nKind = 3\r\nPrice = 1\r\nAttributes = " + tag.Tag + "\r\n");
      ++uid;
    }
    TMerchandises table;
    EXPECT_EQ(*c.uid, -1);
    EXPECT_EQ(CountLogLines("[Critical"), c.message ? 1 : 0);
    if (c.message) {
      EXPECT_EQ(CountLogLines(c.message), 1);
    }
    if (c.uid == &OfficerAssetUID) {
      // An unbound asset gives nothing, with the table's line, never another merchandise.
      EXPECT_EQ(table.GetOfficer(), nullptr);
      EXPECT_EQ(CountLogLines(std::string(OutOfRange) + " -1 20"), 1);
    }
  }
}

// The UIDs are 0 and 2, so position 1 holds UID 2 and the numbering check names index 1. Binding
// is then skipped as a whole: even money, whose UID 0 is in its place, stays at -1, and no missing
// tags are listed.
TEST_F(MerchandiseTest, ANumberingHoleLeavesEveryTagUnbound) {
  Mer("a.mer", "0", "*MoneyAsset*");
  Mer("b.mer", "2", "*CapitalAsset*");
  TMerchandises table;
  EXPECT_EQ(MoneyAssetUID, -1);
  EXPECT_EQ(CapitalAssetUID, -1);
  EXPECT_EQ(CountLogLines("Index: 1 Merchandises definitions structure has some discrepancies"), 1);
  EXPECT_EQ(CountLogLines("Missing merchandise equivalent"), 0);
  EXPECT_EQ(table.GetMoney(), nullptr);
  // The record itself is still found by its UID.
  ASSERT_NE(table.Get(2), nullptr);
  EXPECT_EQ(table.Get(2)->Attributes, "*CapitalAsset*");
}

TEST_F(MerchandiseTest, CreatingATableUnbindsFirst) {
  // Values as an earlier table could have left them. Without the unbinding at the start they would
  // survive, since no merchandise is there to replace them.
  MoneyAssetUID = 7;
  OfficerAssetUID = 3;
  TMerchandises table;  // an empty folder
  EXPECT_EQ(table.Count(), 0);
  for (const TagUID& tag : AllTags) EXPECT_EQ(*tag.UID, -1) << tag.Tag;
  // One line less than the 22 unbound tags, as the officer tag is left at -1 without a message.
  EXPECT_EQ(CountLogLines("Missing merchandise equivalent"), 21);
  EXPECT_EQ(CountLogLines("0  Merchandises loaded, from  0  Merchandises files."), 1);
}

TEST_F(MerchandiseTest, Lookups) {
  Mer("a.mer", "0", "*GenerateInflation*");
  Mer("b.mer", "1", "*Textile* *GenerateInflation*");
  Mer("c.mer", "2", "*moneyasset*");
  TMerchandises table;
  // Drops the lines about missing tags that loading wrote, so that the counts below cover the two
  // failed look-ups alone.
  ResetLogger();
  EXPECT_EQ(table.Get(1)->Name, "Item 1");
  for (int32_t index : {-1, 3}) EXPECT_EQ(table.Get(index), nullptr) << index;
  EXPECT_EQ(CountLogLines("TMerchandises.Get"), 2);
  EXPECT_EQ(CountLogLines(std::string(OutOfRange) + " 3 2"), 1);
  EXPECT_EQ(CountLogLines("[Error"), 2);

  // Here the lowest UID wins, 0 before 1. This is the opposite of the binding of the named assets,
  // where the highest UID carrying a tag is taken.
  EXPECT_EQ(table.FindByAttribute("*GenerateInflation*")->UID, 0);
  EXPECT_EQ(table.FindByAttribute("*Textile*")->UID, 1);
  EXPECT_EQ(table.FindByAttribute("*textile*"), nullptr);
  EXPECT_EQ(table.FindByAttribute("*Grain*"), nullptr);

  // The tag is in lower case. IsAsset accepts it, but HasAttribute compares with case and so does
  // not find *MoneyAsset*; it does accept a part of a tag, "*money".
  const TMerchandise* coin = table.Get(2);
  EXPECT_TRUE(coin->IsAsset());
  EXPECT_FALSE(coin->HasAttribute("*MoneyAsset*"));
  EXPECT_TRUE(coin->HasAttribute("*money"));
  EXPECT_FALSE(table.Get(1)->IsAsset());
}

// Binds counter assets to distinct UIDs, so that every pair's key says which counter it came from.
class AssetsRecToListTest : public ::testing::Test {
 protected:
  AssetsRecToListTest() {
    ResetNamedAssetUIDs();
    // Money becomes 100 and days 121, without loading a table. Starting at 100 keeps the UIDs
    // clear of the plain 7 that a test below adds as another merchandise.
    for (size_t i = 0; i < AllTags.size(); ++i) *AllTags[i].UID = 100 + static_cast<int32_t>(i);
  }
  ~AssetsRecToListTest() override { ResetNamedAssetUIDs(); }
  testing::ServiceScope Services;
};

TEST_F(AssetsRecToListTest, EachMerchandiseCounterGoesToItsAsset) {
  TAssetsRec rec;
  // Counter i holds i + 1, so no counter is 0, which would be left out, and each value in the list
  // tells its counter.
  for (int i = 0; i < AssetCounterCount; ++i) rec.At(i) = i + 1;
  TDoubleList list;
  AssetsRecToList(rec, list, false);
  // Pairs are expected in the order of the counters, not of the UIDs: Mfg, UID 119, comes before
  // mineral, UID 118. The values jump from 15 to 19 because counters 16 to 18 go to no pair.
  const std::vector<std::pair<int32_t*, int32_t>> expected = {
      {&MoneyAssetUID, 1},      {&CapitalAssetUID, 2},    {&SteelAssetUID, 3},     {&CoalAssetUID, 4},
      {&MfgAssetUID, 5},        {&MineralAssetUID, 6},    {&RareAssetUID, 7},      {&OilAssetUID, 8},
      {&InflationAssetUID, 9},  {&DiplomatAssetUID, 10},  {&MoraleAssetUID, 11},   {&VPAssetUID, 12},
      {&ConscriptAssetUID, 13}, {&OfficerAssetUID, 14},   {&WSUAssetUID, 15},      {&RailAssetUID, 19},
      {&TrsptAssetUID, 20},     {&DayAssetUID, 21},       {&EPAssetUID, 22},       {&FEAssetUID, 23},
  };
  ASSERT_EQ(list.Count(), static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(list.Keys().Get(static_cast<int32_t>(i)), *expected[i].first) << i;
    EXPECT_EQ(list.Values().Get(static_cast<int32_t>(i)), expected[i].second) << i;
  }
  // Supply, ammunition and power are regional stocks, not merchandise of the stock.
  EXPECT_FALSE(list.HasKey(SupplyAssetUID));
  EXPECT_FALSE(list.HasKey(AmmoAssetUID));
}

// A counter is added to the pair already there and the pair goes once the sum falls below 1: 5 - 3
// leaves 2, 5 - 5 removes it. With clear set the old 5 is dropped first, so 3 gives 3 and not 8.
TEST_F(AssetsRecToListTest, AccumulatesAndRemoves) {
  struct Case {
    const char* name;
    int32_t before;  // the money pair already in the list; 0 for none
    int32_t money;
    bool clear;
    int32_t after;  // the money pair afterwards; 0 for none
  } cases[] = {
      {"adds to a present pair", 5, 3, false, 8},
      {"clearing first", 5, 3, true, 3},
      {"a sum below 1 removes the pair", 5, -5, false, 0},
      {"a smaller loss keeps it", 5, -3, false, 2},
      {"a negative value adds no pair", 0, -3, false, 0},
      {"a zero counter leaves the pair alone", 5, 0, false, 5},
      {"clearing with nothing to add empties the list", 5, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDoubleList list;
    list.Add(7, 70);  // a pair of another merchandise, which only clearing removes
    if (c.before) list.Add(MoneyAssetUID, c.before);
    TAssetsRec rec;
    rec.Money = c.money;
    AssetsRecToList(rec, list, c.clear);
    // For an absent pair GetValue is expected to give 0, which is why the next check asks HasKey:
    // a pair stored with the value 0 would pass here.
    EXPECT_EQ(list.GetValue(MoneyAssetUID), c.after);
    EXPECT_EQ(list.HasKey(MoneyAssetUID), c.after != 0);
    EXPECT_EQ(list.HasKey(7), !c.clear);
  }
}

TEST_F(AssetsRecToListTest, CountersOfOneMerchandiseAddUpAndUnboundOnesAreLeftOut) {
  // Money and victory points now share a UID, so 4 and 6 must add up to one pair of 10. Officers
  // and days are unbound; without a check for that, their 2 and 30 would gather under the key -1.
  VPAssetUID = MoneyAssetUID;
  OfficerAssetUID = -1;
  DayAssetUID = -1;
  TAssetsRec rec;
  rec.Money = 4;
  rec.VictoryPoints = 6;
  rec.Officers = 2;
  rec.Days = 30;
  TDoubleList list;
  AssetsRecToList(rec, list, true);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetValue(MoneyAssetUID), 10);
  EXPECT_FALSE(list.HasKey(-1));
}

TEST_F(MerchandiseTest, DemoMod) {
  MerchandisesFolder = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\Merchandises";
  TMerchandises table;
  EXPECT_EQ(CountLogLines("24  Merchandises loaded, from  24  Merchandises files."), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  ASSERT_EQ(table.Count(), 24);
  // A set, so an asset sharing its merchandise with another would make it smaller than 22, even
  // though each binding on its own passes the loop.
  std::set<int32_t> bound;
  for (const TagUID& tag : AllTags) {
    SCOPED_TRACE(tag.Tag);
    ASSERT_GE(*tag.UID, 0);
    EXPECT_TRUE(table.Get(*tag.UID)->HasAttribute(tag.Tag));
    bound.insert(*tag.UID);
  }
  EXPECT_EQ(bound.size(), 22u);  // one merchandise per asset
  EXPECT_EQ(table.GetMoney()->Name, "Money");
  EXPECT_EQ(table.GetMfg()->Name, "Goods");
  EXPECT_EQ(table.GetRare()->Name, "Rare materials");
  // The table iterates over owned base records, hence the cast. The trace by name tells which
  // merchandise failed, as the loop runs over all 24.
  for (const auto& item : table) {
    const auto* m = static_cast<const TMerchandise*>(item.get());
    SCOPED_TRACE(m->Name);
    // Every merchandise but the traded food and luxury stands for a named asset.
    EXPECT_EQ(m->IsAsset(), m->Name != "Grain" && m->Name != "Wine");
    EXPECT_GE(m->Price, 0);
    EXPECT_FALSE(m->Description.empty());
    // A conversion names a merchandise of the table.
    if (m->MaxConversionPerc > 0) {
      EXPECT_NE(table.Get(m->ConvertToMerc), nullptr);
    }
  }
  // The population buys food, goods and luxuries, one traded merchandise of each kind.
  EXPECT_EQ(table.GetMfg()->Kind, 1);
  EXPECT_EQ(table.GetMfg()->PercentUse, 100);
  const TMerchandise* grain = table.Get(22);
  const TMerchandise* wine = table.Get(23);
  ASSERT_TRUE(grain && wine);
  EXPECT_EQ(grain->Kind, 0);
  EXPECT_EQ(wine->Kind, 2);
  EXPECT_TRUE(grain->CanTrade && wine->CanTrade && table.GetMfg()->CanTrade);
  EXPECT_GT(grain->Price, 0);
  EXPECT_TRUE(wine->HasAttribute("*GenerateInflation*"));

  // Three counters are set and the rest stay 0, so exactly three pairs must come out, found under
  // the UIDs that the demo files gave to money, steel and days.
  TAssetsRec cost;
  cost.Money = 50;
  cost.Steel = 4;
  cost.Days = 6;
  TDoubleList list;
  AssetsRecToList(cost, list, true);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetValue(table.GetMoney()->UID), 50);
  EXPECT_EQ(list.GetValue(table.GetSteel()->UID), 4);
  EXPECT_EQ(list.GetValue(DayAssetUID), 6);
}

}  // namespace
}  // namespace tolk
