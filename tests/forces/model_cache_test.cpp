// Tests of the model text cache: its line format, the escaped separator, and loads from the cache equal to loads from the files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/cache_text.h"
#include "core/colours.h"
#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "definitions/abilities.h"
#include "definitions/merchandise.h"
#include "forces/models.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace model_tests {

std::vector<int32_t> Items(const TIntList& list) { return {list.begin(), list.end()}; }

// Every field of two models, one by one, so that a field that a load loses
// or changes is named in the failure. The identity (UID, names) is compared
// only when asked, so that a templated model can be compared with its base.
void ExpectSameModel(const TModel& a, const TModel& b, bool withIdentity) {
  SCOPED_TRACE("model " + std::to_string(a.UID) + " " + a.Name);
  if (withIdentity) {
    EXPECT_EQ(a.UID, b.UID);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.ShortName, b.ShortName);
    EXPECT_EQ(a.Text, b.Text);
  }
  EXPECT_EQ(a.Kind, b.Kind);
  EXPECT_EQ(a.Domain, b.Domain);
  EXPECT_EQ(a.ImageID, b.ImageID);
  EXPECT_EQ(a.Portrait, b.Portrait);
  EXPECT_EQ(a.Color, b.Color);
  EXPECT_EQ(a.NationTag, b.NationTag);
  EXPECT_EQ(a.Sound_FactionTag, b.Sound_FactionTag);
  EXPECT_EQ(a.Attributes, b.Attributes);
  EXPECT_EQ(a.OffFire, b.OffFire);
  EXPECT_EQ(a.DefFire, b.DefFire);
  EXPECT_EQ(a.Initiative, b.Initiative);
  EXPECT_EQ(a.Range, b.Range);
  EXPECT_EQ(a.ROF, b.ROF);
  EXPECT_EQ(a.Protection, b.Protection);
  EXPECT_EQ(a.TQ, b.TQ);
  EXPECT_EQ(a.Assault, b.Assault);
  EXPECT_EQ(a.Police, b.Police);
  EXPECT_EQ(a.Patrol, b.Patrol);
  EXPECT_EQ(a.Evasion, b.Evasion);
  EXPECT_EQ(a.Hits, b.Hits);
  EXPECT_EQ(a.MenPerHit, b.MenPerHit);
  EXPECT_EQ(a.GunsPerHit, b.GunsPerHit);
  EXPECT_EQ(a.HorsesPerHit, b.HorsesPerHit);
  EXPECT_EQ(a.PlanesPerHit, b.PlanesPerHit);
  EXPECT_EQ(a.ArmouredPerHit, b.ArmouredPerHit);
  EXPECT_EQ(a.VehiclesPerHit, b.VehiclesPerHit);
  EXPECT_EQ(a.HitsPerShip, b.HitsPerShip);
  EXPECT_EQ(a.Cohesion, b.Cohesion);
  EXPECT_EQ(a.CohMove, b.CohMove);
  EXPECT_EQ(a.AtrMove, b.AtrMove);
  EXPECT_EQ(a.DmgDone, b.DmgDone);
  EXPECT_EQ(a.AsltDmgDone, b.AsltDmgDone);
  EXPECT_EQ(a.CohDone, b.CohDone);
  EXPECT_EQ(a.AsltCohDone, b.AsltCohDone);
  EXPECT_EQ(a.TargetType, b.TargetType);
  EXPECT_EQ(a.Blockade, b.Blockade);
  EXPECT_EQ(a.HomeArea, b.HomeArea);
  EXPECT_EQ(a.CbtSignature, b.CbtSignature);
  EXPECT_EQ(a.BaseCohLoss, b.BaseCohLoss);
  EXPECT_EQ(a.BaseAttrition, b.BaseAttrition);
  EXPECT_EQ(a.UsesWindGauge, b.UsesWindGauge);
  EXPECT_EQ(a.Generation, b.Generation);
  EXPECT_EQ(a.MoveType, b.MoveType);
  EXPECT_EQ(a.MoveRatio, b.MoveRatio);
  EXPECT_EQ(a.DetectLand, b.DetectLand);
  EXPECT_EQ(a.DetectSea, b.DetectSea);
  EXPECT_EQ(a.HideValue, b.HideValue);
  EXPECT_EQ(a.IsSupport, b.IsSupport);
  EXPECT_EQ(a.Weight, b.Weight);
  EXPECT_EQ(a.ProgRate, b.ProgRate);
  EXPECT_EQ(a.Reserved1, b.Reserved1);
  EXPECT_EQ(a.TechUpg, b.TechUpg);
  EXPECT_EQ(a.TrainUpg, b.TrainUpg);
  EXPECT_EQ(a.TechLevel, b.TechLevel);
  EXPECT_EQ(a.TechUpgCost, b.TechUpgCost);
  EXPECT_EQ(a.ModelClass, b.ModelClass);
  EXPECT_EQ(a.Family, b.Family);
  EXPECT_EQ(a.natoSize, b.natoSize);
  EXPECT_EQ(a.VPValue, b.VPValue);
  EXPECT_EQ(a.POLValue, b.POLValue);
  EXPECT_EQ(a.CapturePerc, b.CapturePerc);
  EXPECT_EQ(a.LeaderRank, b.LeaderRank);
  EXPECT_EQ(a.Seniority, b.Seniority);
  EXPECT_EQ(a.CombatDeathChance, b.CombatDeathChance);
  EXPECT_EQ(a.DeathChance, b.DeathChance);
  EXPECT_EQ(a.DeathChanceInc, b.DeathChanceInc);
  EXPECT_EQ(a.DeathBySicknessThresold, b.DeathBySicknessThresold);
  EXPECT_EQ(a.DateIn, b.DateIn);
  EXPECT_EQ(a.DateOut, b.DateOut);
  EXPECT_EQ(a.LandLeader, b.LandLeader);
  EXPECT_EQ(a.NavalLeader, b.NavalLeader);
  EXPECT_EQ(a.Reserved2, b.Reserved2);
  EXPECT_EQ(a.Strategic, b.Strategic);
  EXPECT_EQ(a.Offensive, b.Offensive);
  EXPECT_EQ(a.Defensive, b.Defensive);
  EXPECT_EQ(a.Title, b.Title);
  EXPECT_EQ(a.GenPromotable, b.GenPromotable);
  EXPECT_EQ(a.CanBeGHQStack, b.CanBeGHQStack);
  EXPECT_EQ(a.CanBeHQStack, b.CanBeHQStack);
  EXPECT_EQ(a.ProvLeaderTag, b.ProvLeaderTag);
  EXPECT_EQ(a.SoundRangedRare, b.SoundRangedRare);
  EXPECT_EQ(a.SoundRangedCmn, b.SoundRangedCmn);
  EXPECT_EQ(a.SoundCloseRare, b.SoundCloseRare);
  EXPECT_EQ(a.SoundCloseCmn, b.SoundCloseCmn);
  EXPECT_EQ(a.SoundDamaged, b.SoundDamaged);
  EXPECT_EQ(a.SoundDestroyed, b.SoundDestroyed);
  EXPECT_EQ(a.FirstShockCoeff, b.FirstShockCoeff);
  EXPECT_EQ(a.UpkeepCoeff, b.UpkeepCoeff);
  EXPECT_EQ(a.SupplyUsage, b.SupplyUsage);
  EXPECT_EQ(a.PowerUsage, b.PowerUsage);
  EXPECT_EQ(a.AmmoUsage, b.AmmoUsage);
  EXPECT_EQ(a.SupplyStore, b.SupplyStore);
  EXPECT_EQ(a.PowerStore, b.PowerStore);
  EXPECT_EQ(a.AmmoStore, b.AmmoStore);
  EXPECT_EQ(a.ShareSupply, b.ShareSupply);
  EXPECT_EQ(a.SupHitPen, b.SupHitPen);
  EXPECT_EQ(a.SupMovePen, b.SupMovePen);
  EXPECT_EQ(a.SupCbtPen, b.SupCbtPen);
  EXPECT_EQ(a.Reserved3, b.Reserved3);
  EXPECT_EQ(a.AirCombat, b.AirCombat);
  EXPECT_EQ(a.AirRecon, b.AirRecon);
  EXPECT_EQ(a.AirSpotting, b.AirSpotting);
  EXPECT_EQ(a.AirBombing, b.AirBombing);
  EXPECT_EQ(a.AirTacRange, b.AirTacRange);
  EXPECT_EQ(a.AirStratRange, b.AirStratRange);
  EXPECT_EQ(a.AirMissionNb, b.AirMissionNb);
  EXPECT_EQ(a.AIRole_Raider, b.AIRole_Raider);
  EXPECT_EQ(a.AIRole_Skirmisher, b.AIRole_Skirmisher);
  EXPECT_EQ(a.AIAffinity, b.AIAffinity);
  for (int i = 0; i < AssetCounterCount; ++i) EXPECT_EQ(a.Cost.At(i), b.Cost.At(i)) << "cost counter " << i;
  EXPECT_EQ(Items(a.CostList.Keys()), Items(b.CostList.Keys()));
  EXPECT_EQ(Items(a.CostList.Values()), Items(b.CostList.Values()));
  EXPECT_EQ(a.RangeBands, b.RangeBands);
  ASSERT_EQ(a.Abilities.size(), b.Abilities.size());
  for (size_t i = 0; i < a.Abilities.size(); ++i) {
    SCOPED_TRACE("ability " + std::to_string(i));
    EXPECT_EQ(a.Abilities[i]->AbiUID, b.Abilities[i]->AbiUID);
    EXPECT_EQ(a.Abilities[i]->Def, b.Abilities[i]->Def);
    EXPECT_EQ(a.Abilities[i]->Level, b.Abilities[i]->Level);
    EXPECT_EQ(a.Abilities[i]->ProgRate, b.Abilities[i]->ProgRate);
    EXPECT_EQ(a.Abilities[i]->MaxUse, b.Abilities[i]->MaxUse);
  }
  EXPECT_EQ(Items(a.CustomNames.Keys()), Items(b.CustomNames.Keys()));
  EXPECT_EQ(a.CustomNames.Values(), b.CustomNames.Values());
}

void ExpectSameTables(const TModels& a, const TModels& b) {
  ASSERT_EQ(a.Count(), b.Count());
  for (int32_t i = 0; i < a.Count(); ++i)
    ExpectSameModel(static_cast<const TModel&>(*a.TUIDObjectList::Get(i)),
                    static_cast<const TModel&>(*b.TUIDObjectList::Get(i)), true);
}

}  // namespace model_tests

namespace {

using model_tests::ExpectSameModel;
using model_tests::ExpectSameTables;
using testing::CountLogLines;
using testing::CountLogLinesFrom;
using testing::CountLogLinesWith;
namespace fs = std::filesystem;

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A line in the earlier format, field by field (the 120 fields, each
// followed by the separator).
std::string EarlierFormatLine(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields) line += field + "&";
  return line;
}

class ModelCacheTest : public ::testing::Test {
 protected:
  ModelCacheTest() {
    ResetSettingsToDefaults();
    TFileParser::Reset();
    sysCachedModels = true;
    // The merchandise of the named assets, as the demo numbers them.
    MoneyAssetUID = 0;
    SteelAssetUID = 2;
    ConscriptAssetUID = 12;
    SupplyAssetUID = 15;
    AmmoAssetUID = 16;
    DayAssetUID = 19;
    AbiDefs = std::make_unique<TAbiDefs>(temp_.Root + "NoAbilities");
    for (int32_t uid = 0; uid < 3; ++uid) {
      auto def = std::make_unique<TAbiDef>();
      def->UID = uid;
      def->Kind = uid;
      def->Name = "Ability " + std::to_string(uid);
      def->Level = 1 + uid;
      def->ProgRate = 2 + uid;
      def->MaxUse = 3 + uid;
      AbiDefs->Add(std::move(def));
    }
    ResetLogger();
  }
  ~ModelCacheTest() override {
    ResetModels();
    ResetAbiDefs();
    ResetNamedAssetUIDs();
    ResetSettingsToDefaults();
    TFileParser::Reset();
  }

  void Write(const std::string& name, const std::string& text) { temp_.Write("Models/" + name + ".mdl", text); }
  std::string Folder() const { return temp_.Root + "Models"; }
  bool CacheExists() const { return temp_.Exists("Models/Models.Cached"); }
  std::string CacheText() const { return temp_.Read("Models/Models.Cached"); }
  void WriteCache(const std::string& text) { temp_.Write("Models/Models.Cached", text); }

  // A model made in memory with every text and list filled.
  static std::unique_ptr<TModel> FullModel(int32_t uid) {
    auto m = std::make_unique<TModel>();
    m->UID = uid;
    m->Kind = 2;
    m->Domain = 2;
    m->Name = "Ship " + std::to_string(uid);
    m->ShortName = "Ship";
    m->Text = "A ship of the line carrying many guns and a large crew.";
    m->ImageID = "Ship.png";
    m->Portrait = "Nav_Ship_ARD";
    m->Color = PackColor(10, 20, 30, 40);
    m->NationTag = "ARD";
    m->Sound_FactionTag = "ARD";
    m->Attributes = "*Sail*";
    m->Hits = 12;
    m->HitsPerShip = 6;
    m->Family = 92;
    m->ModelClass = 6;
    m->Weight = -999;
    m->Title = "Captain";
    m->Generation = "First";
    m->TechUpgCost = "250";
    m->DateIn = "1850/01/01";
    m->DateOut = "1870/12/31";
    m->ProvLeaderTag = "ARD";
    m->Reserved1 = true;
    m->Reserved3 = 7;
    m->RangeBands[3][7] = 9;
    m->RangeBands[0][0] = -4;
    m->Cost.Money = 300;
    m->Cost.Steel = 10;
    m->Cost.Supply = 5;
    m->Cost.Extra4 = -3;
    AssetsRecToList(m->Cost, m->CostList, true);
    for (int32_t a = 0; a < 3; ++a) {
      auto ability = std::make_unique<TAbiModel>();
      ability->AbiUID = a;
      ability->Def = AbiDefs->Get(a);
      ability->Level = 10 + a;
      ability->ProgRate = 20 + a;
      ability->MaxUse = 30 + a;
      m->Abilities.push_back(std::move(ability));
    }
    m->CustomNames.Add(-1, "Valiant");
    m->CustomNames.Add(3, "Resolute");
    return m;
  }  // The cache line of FullModel(0), written by a table that holds it alone.
  static std::string FullModelLine() {
    TModels table;
    table.Add(FullModel(0));
    std::vector<std::string> lines;
    table.Serialize(lines);
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? std::string() : lines[0];
  }


  testing::ServiceScope services_;
  testing::TempFolder temp_;
};

// ---- The line format ----

TEST_F(ModelCacheTest, WritesTheEarlierFieldsThenTheWholeCostAndAbilityValues) {
  const std::string line = FullModelLine();
  EXPECT_EQ(FieldCount(line, '&'), 122);
  EXPECT_EQ(GetField(line, 1, '&'), "0");
  EXPECT_EQ(GetField(line, 3, '&'), "Ship 0");
  EXPECT_EQ(GetField(line, 9, '&') + GetField(line, 10, '&') + GetField(line, 11, '&') + GetField(line, 12, '&'),
            "10203040");
  EXPECT_EQ(GetField(line, 61, '&'), "92");
  // The merchandise list leaves supply and the extra counters out.
  EXPECT_EQ(GetField(line, 94, '&'), "0|300|2|10|");
  // Three abilities, then -1 up to 25 entries.
  std::string abilities = "0|1|2|";
  for (int i = 0; i < 22; ++i) abilities += "-1|";
  EXPECT_EQ(GetField(line, 95, '&'), abilities);
  EXPECT_EQ(FieldCount(GetField(line, 96, '&'), '|'), 32);
  EXPECT_EQ(GetField(line, 97, '&'), "-1|Valiant|3|Resolute|");
  EXPECT_EQ(GetField(line, 109, '&'), "1850/01/01");
  EXPECT_EQ(GetField(line, 120, '&'), "100");
  EXPECT_EQ(GetField(line, 121, '&'), "300|0|10|0|0|0|0|0|0|0|0|0|0|0|0|5|0|0|0|0|0|0|0|0|0|0|-3|");
  EXPECT_EQ(GetField(line, 122, '&'), "0|10|20|30|1|11|21|31|2|12|22|32|");
}

// Awkward texts: separators anywhere in a text, texts that are nothing but
// separators, empty texts, short and very long descriptions.
TEST_F(ModelCacheTest, EveryFieldSurvivesTheRoundTripWhateverTheTexts) {
  struct Case {
    const char* label;
    std::string name, text, attributes, title, customName;
  };
  const std::string longText(5000, 'x');
  const std::vector<Case> cases = {
      {"separator inside", "Guns & Rifles", "Fire & movement, the two arts of the soldier.", "*A*&*B*", "Pro & Con",
       "Bold & Brave"},
      {"separators at the ends", "&Lead", "Trailing separator here&", "&", "&&", "&Start"},
      {"separators only", "&&&", "&", "&&", "&", "&&"},
      {"empty texts", "", "", "", "", "Plain"},
      {"short description", "Short", "Staff officers.", "*X*", "T", "N"},
      {"fourteen characters", "Fourteen", "Fourteen chars", "", "", "N"},
      {"long description", "Long", longText + "&" + longText, "*L*", "Title", "Name"},
      {"other separators", "A|B", "Semi;colon | bar \xA7 section \xA4", "*a*|*b*", "x|y", "N"},
      {"escape sign", "100% & more", "Literal %26, %25, %2 and a last %", "%", "%%26", "50% & 50%"},
  };
  int32_t uid = 0;
  TModels table;
  for (const Case& c : cases) {
    auto m = FullModel(uid++);
    m->Name = c.name;
    m->Text = c.text;
    m->Attributes = c.attributes;
    m->Title = c.title;
    m->CustomNames.Add(7, c.customName);
    table.Add(std::move(m));
  }
  std::vector<std::string> lines;
  table.Serialize(lines);
  ASSERT_EQ(lines.size(), cases.size());
  TModels read;
  read.Unserialize(lines);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  ASSERT_EQ(read.Count(), table.Count());
  for (int32_t i = 0; i < table.Count(); ++i) {
    SCOPED_TRACE(cases[static_cast<size_t>(i)].label);
    const TModel& written = static_cast<const TModel&>(*table.TUIDObjectList::Get(i));
    const TModel& back = static_cast<const TModel&>(*read.TUIDObjectList::Get(i));
    ExpectSameModel(written, back, true);
    EXPECT_EQ(back.CustomNames.Values().back(), cases[static_cast<size_t>(i)].customName);
  }
  // An empty name is written "NULL" and the model keeps "NULL"; an empty
  // title or attribute text stays empty on both sides.
  const TModel& empty = static_cast<const TModel&>(*read.TUIDObjectList::Get(3));
  EXPECT_EQ(empty.Name, "NULL");
  EXPECT_EQ(empty.Text, "NULL");
  EXPECT_EQ(empty.Title, "");
  EXPECT_EQ(empty.Attributes, "");
  EXPECT_EQ(static_cast<const TModel&>(*read.TUIDObjectList::Get(4)).Text, "Staff officers.");
  EXPECT_EQ(static_cast<const TModel&>(*read.TUIDObjectList::Get(6)).Text.size(), 10001u);
  // A separator inside a text is written so that every separator of a line ends a field.
  EXPECT_NE(lines[0].find("&Guns %26 Rifles&"), std::string::npos);
  for (const std::string& line : lines) EXPECT_EQ(FieldCount(line, '&'), 122);
}

TEST_F(ModelCacheTest, TheModelInMemoryHoldsWhatTheCacheGivesBack) {
  TModels table;
  auto m = std::make_unique<TModel>();
  m->UID = 0;
  m->Family = 23;
  m->Title.clear();
  m->DateOut.clear();
  m->TechUpgCost.clear();
  m->Generation.clear();
  m->Sound_FactionTag.clear();
  m->ProvLeaderTag.clear();
  TModel& model = *m;
  table.Add(std::move(m));
  std::vector<std::string> lines;
  table.Serialize(lines);
  EXPECT_EQ(GetField(lines[0], 77, '&'), "NULL");
  EXPECT_EQ(GetField(lines[0], 110, '&'), "NULL");
  EXPECT_EQ(model.Title, "");
  EXPECT_EQ(model.DateOut, "NULL") << "the turn processor reads a DateOut of NULL as no date";
  EXPECT_EQ(model.ProvLeaderTag, "NULL");
  EXPECT_EQ(model.TechUpgCost, "100");
  EXPECT_EQ(model.Generation, "");
  EXPECT_EQ(model.Sound_FactionTag, "");
  TModels read;
  read.Unserialize(lines);
  ExpectSameModel(model, static_cast<const TModel&>(*read.TUIDObjectList::Get(0)), true);
}

// A file in the earlier format, without a separator inside its texts,
// reads as it always did; only the short description is kept now.
TEST_F(ModelCacheTest, ReadsLinesOfTheEarlierFormat) {
  std::vector<std::string> f(120, "0");
  f[0] = "4";                 // UID
  f[1] = "0";                 // Kind
  f[2] = "Line Infantry";     // Name
  f[3] = "Drilled troops";    // Text, 14 characters
  f[5] = "Inf.png";           // ImageID
  f[6] = "Inf_Line";          // Portrait
  f[7] = "Line";              // ShortName
  f[8] = "255";               // red
  f[11] = "128";              // alpha
  f[12] = "ARD";              // NationTag
  f[13] = "NULL";             // Sound_FactionTag
  f[14] = "NULL";             // Attributes
  f[26] = "10";               // Hits
  f[60] = "23";               // Family
  f[76] = "NULL";             // Title
  f[93] = "0|60|12|10|15|5|"; // CostList: money, conscripts, and the supply merchandise
  f[94] = "1|2|-1|-1|";       // abilities
  f[95] = "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|3|";
  f[96] = "-1|Anna|-1|Berta|";
  f[97] = "NULL";             // Generation
  f[98] = "NULL";             // TechUpgCost
  f[108] = "1850/01/01";
  f[109] = "NULL";
  f[111] = "NULL";            // ProvLeaderTag
  TModels read;
  read.Unserialize({EarlierFormatLine(f), "", EarlierFormatLine(f)});
  EXPECT_EQ(CountLogLines("[Error"), 0);
  ASSERT_EQ(read.Count(), 2) << "an empty line is skipped";
  const TModel& m = static_cast<const TModel&>(*read.TUIDObjectList::Get(0));
  EXPECT_EQ(m.UID, 4);
  EXPECT_EQ(m.Name, "Line Infantry");
  EXPECT_EQ(m.Text, "Drilled troops") << "a short description is no longer replaced";
  EXPECT_EQ(m.ShortName, "Line");
  EXPECT_EQ(m.Color, PackColor(255, 0, 0, 128));
  EXPECT_EQ(m.Sound_FactionTag, "");
  EXPECT_EQ(m.Attributes, "");
  EXPECT_EQ(m.Title, "");
  EXPECT_EQ(m.Generation, "");
  EXPECT_EQ(m.TechUpgCost, "100");
  EXPECT_EQ(m.DateIn, "1850/01/01");
  EXPECT_EQ(m.DateOut, "NULL");
  EXPECT_EQ(m.ProvLeaderTag, "NULL");
  EXPECT_EQ(m.Hits, 10);
  EXPECT_EQ(m.Family, 23);
  EXPECT_EQ(m.RangeBands[3][7], 3);
  // Without the whole cost record, the counters come from the merchandise
  // list; the supply stock is no counter of a merchandise.
  EXPECT_EQ(m.Cost.Money, 60);
  EXPECT_EQ(m.Cost.Conscripts, 10);
  EXPECT_EQ(m.Cost.Supply, 0);
  // Without the ability values, the definitions' own.
  ASSERT_EQ(m.Abilities.size(), 2u);
  EXPECT_EQ(m.Abilities[0]->AbiUID, 1);
  EXPECT_EQ(m.Abilities[0]->Def, AbiDefs->Get(1));
  EXPECT_EQ(m.Abilities[0]->Level, 2);
  EXPECT_EQ(m.Abilities[0]->ProgRate, 3);
  EXPECT_EQ(m.Abilities[0]->MaxUse, 4);
  EXPECT_EQ(m.Abilities[1]->AbiUID, 2);
  ASSERT_EQ(m.CustomNames.Count(), 2);
  EXPECT_EQ(m.CustomNames.Values()[1], "Berta");
}

TEST_F(ModelCacheTest, DamagedLinesAreReportedAndReadAsZero) {
  std::string line = FullModelLine();
  // Family -5, a Hits that is no number, and a line cut after field 100.
  const std::vector<std::string_view> parts = [&] {
    std::vector<std::string_view> p;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i)
      if (line[i] == '&') {
        p.emplace_back(line.data() + start, i - start);
        start = i + 1;
      }
    return p;
  }();
  std::string damaged;
  for (size_t i = 0; i < 100; ++i) {
    std::string field(parts[i]);
    if (i == 26) field = "ten";
    if (i == 60) field = "-5";
    damaged += field + "&";
  }
  TModels read;
  read.Unserialize({damaged});
  ASSERT_EQ(read.Count(), 1);
  const TModel& m = static_cast<const TModel&>(*read.TUIDObjectList::Get(0));
  EXPECT_EQ(m.Family, 1);
  EXPECT_EQ(CountLogLinesWith({"TModels.Unserialize", "Erroneous Family"}), 1);
  EXPECT_EQ(m.Hits, 0);
  EXPECT_EQ(CountLogLinesWith({"TModels.Unserialize", "Not an integer in field", "ten"}), 1);
  EXPECT_EQ(m.UpkeepCoeff, 0) << "a missing field reads as 0";
  EXPECT_EQ(CountLogLinesWith({"TModels.Unserialize", "has", "100", "fields instead of"}), 1);
}

// The lines of one cache are read one after another: a line keeps none of
// the fields of a longer one read before it, and a line of more fields than
// the format's is read whole.
TEST_F(ModelCacheTest, EachLineOfACacheIsReadWithItsOwnFieldsWhateverTheLineBefore) {
  const std::string full = FullModelLine();
  // The same model with three more fields: not the current format, so its
  // texts are taken as written, and both its cost record and its ability
  // values are still read.
  const std::string longer = full + "&7&8&9";
  std::string cut;
  int32_t kept = 0;
  for (size_t i = 0; i < full.size() && kept < 100; ++i) {
    cut += full[i];
    if (full[i] == '&') ++kept;
  }
  TModels read;
  read.Unserialize({longer, full, cut});
  ASSERT_EQ(read.Count(), 3);
  const auto model = [&](int32_t n) -> const TModel& {
    return static_cast<const TModel&>(*read.TUIDObjectList::Get(n));
  };
  const auto original = FullModel(0);
  for (int32_t n : {0, 1}) {
    EXPECT_EQ(model(n).Hits, original->Hits) << n;
    EXPECT_EQ(model(n).UpkeepCoeff, original->UpkeepCoeff) << n;
    EXPECT_EQ(model(n).Abilities.size(), original->Abilities.size()) << n;
  }
  // The cut line lacks its last fields although the lines before had them.
  EXPECT_EQ(model(2).Hits, original->Hits);
  EXPECT_EQ(model(2).UpkeepCoeff, 0);
  EXPECT_EQ(CountLogLinesWith({"TModels.Unserialize", "has", "100", "fields instead of"}), 1);
}

// The range bands are read in place from their field: a band that is no
// integer, and those the field lacks, are 0; bands past the 32nd are left;
// a list that holds no integer is refused whole.
TEST_F(ModelCacheTest, RangeBandsAndListsAreReadFieldByField) {
  std::vector<std::string> fields;
  {
    const std::string line = FullModelLine();
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i)
      if (line[i] == '&') {
        fields.emplace_back(line, start, i - start);
        start = i + 1;
      }
  }
  ASSERT_EQ(fields.size(), 122u);
  const auto joined = [&] {
    std::string line;
    for (const std::string& field : fields) line += field + "&";
    return line;
  };
  fields[95] = "|7|x||-2|";
  const std::string fewBands = joined();
  std::string manyBands;
  for (int i = 1; i <= 40; ++i) manyBands += std::to_string(i) + "|";
  fields[95] = manyBands;
  fields[120] = "1|2|z|";  // the whole cost record, damaged
  const std::string damagedCost = joined();
  TModels read;
  read.Unserialize({fewBands, damagedCost});
  ASSERT_EQ(read.Count(), 2);
  const TModel& few = static_cast<const TModel&>(*read.TUIDObjectList::Get(0));
  EXPECT_EQ(few.RangeBands[0][0], 7);
  EXPECT_EQ(few.RangeBands[0][1], 0);
  EXPECT_EQ(few.RangeBands[0][2], -2);
  EXPECT_EQ(few.RangeBands[3][7], 0);
  const TModel& many = static_cast<const TModel&>(*read.TUIDObjectList::Get(1));
  EXPECT_EQ(many.RangeBands[0][0], 1);
  EXPECT_EQ(many.RangeBands[3][7], 32);
  EXPECT_EQ(CountLogLinesWith({"TModels.Unserialize", "Erroneous cost record for model", "1|2|z|"}), 1);
  EXPECT_EQ(CountLogLinesWith({"TModels.Unserialize", "Erroneous cost record for model"}), 1);
}

// ---- Loads from the files and from the cache ----

TEST_F(ModelCacheTest, ACacheLoadEqualsTheFileLoadThatWroteIt) {
  TFileParser::AddAlias("mdlName", "Aliased Name");
  TFileParser::AddAlias("mdlYear", "1853");
  Write("a", Lines({"UID = 0", "Name = Base & Co", "Text = Short text", "Family = 23", "Hits = 8", "Supply = 5",
                    "Ammo = 2", "Money = 40", "Conscript = 3", "Morale = -2", "Ability0 = 1 |7|8|9", "Ability1 = 2",
                    "CustomNames = 2|Anna & Berta|Carl\xA7-1|Dora", "ProvLeaderTag = ARD", "Color = 1|2|3|4",
                    "Attributes = *Line*"}));
  Write("b", Lines({"UID = 1", "TemplateUID = 0", "Name = $mdlName", "Title = Colonel", "DateIn = $mdlYear",
                    "Hits = 9", "Family = 92"}));
  Write("c", Lines({"UID = 2", "Name = Third", "TechUpg = 1", "Generation = Late", "Day = 12", "VPTotal = 4"}));
  TModels fromFiles(Folder());
  ASSERT_TRUE(CacheExists());
  EXPECT_TRUE(fromFiles.Checked);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  // The cache keeps the aliases; the models in memory have them resolved.
  EXPECT_NE(CacheText().find("&$mdlName&"), std::string::npos);
  const TModel* b = fromFiles.Get(1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Name, "Aliased Name");
  EXPECT_EQ(b->DateIn, "1853/01/01") << "a year given through an alias is completed too";
  ASSERT_EQ(b->Abilities.size(), 2u);
  EXPECT_EQ(b->Abilities[0]->MaxUse, 9);
  EXPECT_EQ(b->Cost.Supply, 5);

  ResetLogger();
  TModels fromCache(Folder());
  EXPECT_EQ(CountLogLines("(Cached) Models loaded in"), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  // The cache load is sorted and checked as the file load is.
  EXPECT_TRUE(fromCache.Checked);
  ExpectSameTables(fromFiles, fromCache);
}

TEST_F(ModelCacheTest, AMissingCacheIsRebuiltAndAPresentOneIsNeverRewritten) {
  Write("a", Lines({"UID = 0", "Name = First"}));
  EXPECT_FALSE(CacheExists());
  TModels first(Folder());
  ASSERT_TRUE(CacheExists());
  const std::string written = CacheText();
  EXPECT_EQ(written.substr(written.size() - 3), "&\r\n") << "one CRLF line per model";

  // A changed model file is not seen while the cache exists.
  Write("a", Lines({"UID = 0", "Name = Changed"}));
  TModels second(Folder());
  ASSERT_EQ(second.Count(), 1);
  EXPECT_EQ(second.Get(0)->Name, "First");
  EXPECT_EQ(CacheText(), written);

  // Without the cache setting the files are read and nothing is written.
  fs::remove(fs::path(temp_.NativeRoot) / "Models" / "Models.Cached");
  sysCachedModels = false;
  TModels third(Folder());
  EXPECT_EQ(third.Get(0)->Name, "Changed");
  EXPECT_FALSE(CacheExists());
}

TEST_F(ModelCacheTest, TheCacheFileHoldsTheSerializedLinesEachEndedByCRLF) {
  auto twin = [](TModels& table) {
    table.Add(FullModel(0));
    auto coded = FullModel(1);
    coded->Name = "Guns & 50%";
    coded->Title = "A&B";
    coded->Abilities.clear();
    table.Add(std::move(coded));
    auto bare = std::make_unique<TModel>();
    bare->UID = 2;
    bare->Family = 23;
    table.Add(std::move(bare));
  };
  TModels byLines;
  twin(byLines);
  TModels byFile;
  twin(byFile);
  std::vector<std::string> lines;
  byLines.Serialize(lines);
  ASSERT_EQ(lines.size(), 3u);
  std::string joined;
  for (const std::string& line : lines) joined += line + "\r\n";
  EXPECT_EQ(byFile.SerializeFile(), joined);
  // Both leave the models holding what reading the lines back gives.
  for (int32_t uid = 0; uid < 3; ++uid) ExpectSameModel(*byLines.Get(uid), *byFile.Get(uid), true);
}

// Each text of the cache file is written as the escaping rule writes it,
// whether a code sign stands first, last, alone or not at all.
TEST_F(ModelCacheTest, TheCacheFileWritesEachTextAsTheEscapingRuleDoes) {
  const std::vector<std::string> texts = {"Plain", "P", "%", "&", "%Lead", "&Lead", "Trail%", "Trail&",
                                          "Mid%dle", "Mid&dle", "%&", "", "NULL", "NULLs", "%4EULL"};
  TModels table;
  for (size_t i = 0; i < texts.size(); ++i) {
    auto m = FullModel(static_cast<int32_t>(i));
    m->Name = texts[i];
    m->Title = texts[i];
    m->Attributes = texts[i];
    table.Add(std::move(m));
  }
  const std::string file = table.SerializeFile();
  const std::vector<std::string_view> lines = ExactFields(file, '\n');
  ASSERT_EQ(lines.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE("text \"" + texts[i] + "\"");
    const std::string line(lines[i].substr(0, lines[i].size() - 1));
    ASSERT_EQ(FieldCount(line, '&'), 122);
    // The name's reader keeps "NULL": the empty text and the word are both the word.
    const std::string name = texts[i].empty() || texts[i] == "NULL" ? std::string("NULL") : EncodeCacheText(texts[i]);
    EXPECT_EQ(GetField(line, 3, '&'), name);
    EXPECT_EQ(GetField(line, 15, '&'), CacheTextField(texts[i]));
    EXPECT_EQ(GetField(line, 77, '&'), CacheTextField(texts[i]));
  }
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
}

TEST_F(ModelCacheTest, TheWordNullAsATextReadsBackAsItself) {
  TModels table;
  auto m = std::make_unique<TModel>();
  m->UID = 0;
  m->Family = 23;
  for (std::string* text : {&m->Name, &m->Title, &m->Sound_FactionTag, &m->Attributes, &m->Generation,
                            &m->TechUpgCost, &m->DateOut})
    *text = "NULL";
  TModel& model = *m;
  table.Add(std::move(m));
  std::vector<std::string> lines;
  table.Serialize(lines);
  TModels read;
  read.Unserialize(lines);
  ASSERT_EQ(read.Count(), 1);
  const TModel& back = static_cast<const TModel&>(*read.TUIDObjectList::Get(0));
  // Fields whose reader empties "NULL" keep the word all the same.
  EXPECT_EQ(back.Title, "NULL");
  EXPECT_EQ(back.Sound_FactionTag, "NULL");
  EXPECT_EQ(back.Attributes, "NULL");
  EXPECT_EQ(back.Generation, "NULL");
  EXPECT_EQ(back.TechUpgCost, "NULL");
  // The others write the word as it is, as they write an empty text.
  EXPECT_EQ(GetField(lines[0], 3, '&'), "NULL");
  EXPECT_EQ(GetField(lines[0], 110, '&'), "NULL");
  ExpectSameModel(model, back, true);
}

TEST_F(ModelCacheTest, AFailedCheckWritesNoCache) {
  Write("a", Lines({"UID = 0"}));
  Write("b", Lines({"UID = 1"}));
  Write("c", Lines({"UID = 3"}));
  TModels table(Folder());
  EXPECT_EQ(CountLogLines("has an erroneous UID"), 1);
  EXPECT_TRUE(services_.Termination.TerminationRequested());
  EXPECT_FALSE(CacheExists()) << "a cache would hand the gap to the next start, unchecked";
}

TEST_F(ModelCacheTest, ACacheLoadIsSortedAndChecked) {
  TModels written;
  for (int32_t uid : {0, 1, 2, 3}) written.Add(FullModel(uid));
  std::vector<std::string> lines;
  written.Serialize(lines);
  const auto cacheOf = [&lines](std::initializer_list<int32_t> uids) {
    std::string text;
    for (int32_t uid : uids) text += lines[static_cast<size_t>(uid)] + "\r\n";
    return text;
  };

  // Lines out of order are sorted: every model sits at its UID.
  WriteCache(cacheOf({2, 0, 3, 1}));
  {
    TModels table(Folder());
    EXPECT_TRUE(table.Checked);
    ASSERT_EQ(table.Count(), 4);
    for (int32_t uid = 0; uid < 4; ++uid) EXPECT_EQ(table.Get(uid)->UID, uid);
    EXPECT_EQ(CountLogLines("[Critical"), 0);
    EXPECT_FALSE(services_.Termination.TerminationRequested());
  }

  // A gap is found, and no lookup answers with the model of another UID.
  WriteCache(cacheOf({0, 1, 3}));
  TModels table(Folder());
  EXPECT_EQ(CountLogLines("The entry 3"), 1);
  EXPECT_EQ(CountLogLines("Error(s) while checking datas, the application will now terminate."), 1);
  EXPECT_TRUE(services_.Termination.TerminationRequested());
  EXPECT_EQ(table.Get(2), nullptr);
  EXPECT_EQ(CountLogLines("has some discrepancies, for UID 2"), 1);
}

TEST_F(ModelCacheTest, AnUnreadableCacheFallsBackToTheFiles) {
  Write("a", Lines({"UID = 0", "Name = From the file"}));
  // A cache far larger than any the game writes is not read (a sparse file:
  // it takes no room on the disk).
  WriteCache("0&");
  const fs::path cache = fs::path(temp_.NativeRoot) / "Models" / "Models.Cached";
  fs::resize_file(cache, 300ull * 1024 * 1024);
  TModels table(Folder());
  EXPECT_EQ(CountLogLinesWith({"[Error", "Could not read the model cache"}), 1);
  ASSERT_EQ(table.Count(), 1);
  EXPECT_EQ(table.Get(0)->Name, "From the file");
  EXPECT_TRUE(table.Checked);
  EXPECT_EQ(fs::file_size(cache), 300ull * 1024 * 1024) << "an existing cache is never rewritten";
}

// The demo mod's models, loaded from a copy of its folder, equal field by
// field whether they come from the files or from the cache the first load wrote.
TEST_F(ModelCacheTest, DemoModelsLoadTheSameFromTheFilesAndFromTheCache) {
  ResetNamedAssetUIDs();
  const std::string demo = platform::GamePath(TOLK_DEMO_MOD_DIR);
  TMerchandises merchandise;
  merchandise.LoadFromFile(demo + "\\GameData\\Merchandises");
  AbiDefs = std::make_unique<TAbiDefs>(demo + "\\GameData\\Abilities");
  const fs::path copy = fs::path(temp_.NativeRoot) / "Models";
  fs::copy(fs::path(TOLK_DEMO_MOD_DIR) / "GameData" / "Models", copy, fs::copy_options::recursive);
  fs::remove(copy / "Models.Cached");
  ResetLogger();

  TModels fromFiles(Folder());
  EXPECT_EQ(CountLogLinesFrom("TListModels.Create", "57  models loaded, out of  57  models files in"), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  ASSERT_TRUE(CacheExists());
  ResetLogger();
  TModels fromCache(Folder());
  EXPECT_EQ(CountLogLinesFrom("TModels.Create", "57  (Cached) Models loaded in"), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  ExpectSameTables(fromFiles, fromCache);
}

}  // namespace
}  // namespace tolk
