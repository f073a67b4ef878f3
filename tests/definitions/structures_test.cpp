// Tests of the structure definitions: kinds, keys and their defaults, typos, attributes, goods lists and look-ups.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// Checks that structure definition files load into the right fields, log lines and look-ups. A
// test writes small key/value files into a temporary folder, builds a TStrucDefs table from it,
// then compares the fields of the definitions and counts matching lines in the log. Parser
// aliases, settings, asset numbers and the program-wide table are shared state, so the fixture
// resets them around the tests. Log counts hold only from the last ResetLogger call, which is why
// single-definition loads clear the log before they build their table.
constexpr int32_t StructuresLowest = std::numeric_limits<int32_t>::min();
// The two limits stand in the typo tests as the results of numbers that cannot be read: the
// highest where a big value makes the structure dearer or harder to get, the lowest where a small
// one does.
constexpr int32_t StructuresHighest = std::numeric_limits<int32_t>::max();

// A complete, quiet structure file around the given extra lines.
std::string StructureFile(int32_t uid, const std::string& extra) {
  // The extra lines come last and the first line of a key wins, so they cannot replace the UID,
  // name, bitmap or layer written here. Extra lines must bring their own line ends.
  return "UID = " + std::to_string(uid) + "\r\nName = Structure " + std::to_string(uid) +
         "\r\nBitmap = s.bmp\r\nz = 2\r\n" + extra;
}

// Gives a test its service scope, its temporary folder and clean shared state. The members are
// built before the constructor body and destroyed after the destructor body, so the resets run
// while the services exist. The destructor also undoes the asset numbers and the program-wide
// table, which only some tests set, so a test that fails half-way leaves nothing of these to the
// next one.
class StructuresTest : public ::testing::Test {
 protected:
  StructuresTest() {
    TFileParser::Reset();
    ResetSettingsToDefaults();
  }
  ~StructuresTest() override {
    TFileParser::Reset();
    ResetSettingsToDefaults();
    ResetNamedAssetUIDs();
    ResetStrucDefs();
  }

  void Write(const std::string& file, const std::string& text) { Temp.Write("Structures/" + file, text); }
  // Builds a new table from whatever Write has put into the folder so far, so a test can load, add
  // a file and load again. Unlike LoadOne it keeps the log and adds no aliases.
  TStrucDefs Load() { return TStrucDefs(Temp.Root + "Structures"); }
  // One definition of UID 0 from the extra lines; the log starts empty.
  std::unique_ptr<TStrucDefs> LoadOne(const std::string& extra) {
    // A folder of its own keeps files from Write and from earlier calls out of this table, so
    // Get(0) is the only definition. The aliases go in after the parser reset, which gives
    // repeated loads in one test the same starting point.
    testing::TempFolder fresh;
    fresh.Write("Structures/a.str", StructureFile(0, extra));
    ResetLogger();
    TFileParser::Reset();
    AddTestAliases();
    return std::make_unique<TStrucDefs>(fresh.Root + "Structures");
  }
  // Structure texts write these as $merWool and $amtWool; an entry using both reads as merchandise
  // 4 with amount 7.
  static void AddTestAliases() {
    TFileParser::AddAlias("merWool", "4");
    TFileParser::AddAlias("amtWool", "7");
  }

  testing::ServiceScope Services;
  testing::TempFolder Temp;
};

// ---- Kinds and the flags that follow from them ----

TEST_F(StructuresTest, KindFlagsExclusivityAndCapture) {
  // The columns follow the initializers by position, so a new field must be added to all rows. The
  // rows show the order of decision: a readable Kind of 0 or more settles it and the Is keys are
  // ignored; otherwise exactly one Is key should be 1. With none the kind is 5 without IsVarious,
  // while a written Kind of 7 becomes 5 with IsVarious set.
  struct Case {
    const char* name;
    std::string extra;
    int32_t kind;
    bool harbor, fort, city, depot, prodSite, various;
    bool exclusive, duplicate, pillager;
    int erroneous;
  } cases[] = {
      {"no Kind, IsFort: a fort, exclusive whatever the file says", "IsFort = 1\r\nIsExclusive = 0\r\nCanDuplicate = 1\r\n",
       1, false, true, false, false, false, false, true, false, false, 0},
      {"no Kind, no Is key: various without a flag", "", 5, false, false, false, false, false, false, true, false, false,
       1},
      {"Kind 7: various", "Kind = 7\r\n", 5, false, false, false, false, false, true, true, false, false, 0},
      {"Kind -1 written: as if absent", "Kind = -1\r\nIsCity = 1\r\n", 2, false, false, true, false, false, false, true,
       false, false, 0},
      {"Kind 0: harbour, exclusive by default", "Kind = 0\r\nCanDuplicate = 1\r\n", 0, true, false, false, false, false,
       false, true, false, false, 0},
      {"two Is keys: logged, the first of the order wins", "IsFort = 1\r\nIsHarbor = 1\r\n", 0, true, true, false,
       false, false, false, true, false, false, 1},
      {"Is key at 2 is not set, and the sum is not 1", "IsDepot = 2\r\n", 5, false, false, false, false, false, false,
       true, false, false, 1},
      {"not exclusive: duplicates allowed, pillagers capture", "Kind = 4\r\nIsExclusive = 0\r\nCanDuplicate = 1\r\n"
       "PillagerCanCapture = 0\r\n", 4, false, false, false, false, true, false, false, true, true, 0},
      {"Kind 3 with the Is keys ignored", "Kind = 3\r\nIsHarbor = 1\r\n", 3, false, false, false, true, false, false,
       true, false, false, 0},
      {"exclusive keeps the file's capture flag", "Kind = 4\r\nPillagerCanCapture = 1\r\n", 4, false, false, false,
       false, true, false, true, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table owns the definition, so it is kept in a variable for as long as the reference
    // below is used.
    const auto table = LoadOne(c.extra);
    ASSERT_EQ(table->Count(), 1);
    const TStrucDef& def = *table->Get(0);
    EXPECT_EQ(def.Kind, c.kind);
    EXPECT_EQ(def.IsHarbor, c.harbor);
    EXPECT_EQ(def.IsFort, c.fort);
    EXPECT_EQ(def.IsCity, c.city);
    EXPECT_EQ(def.IsDepot, c.depot);
    EXPECT_EQ(def.IsProdSite, c.prodSite);
    EXPECT_EQ(def.IsVarious, c.various);
    EXPECT_EQ(def.IsExclusive, c.exclusive);
    EXPECT_EQ(def.CanDuplicate, c.duplicate);
    EXPECT_EQ(def.PillagerCanCapture, c.pillager);
    // The message is expected for three rows only, those where the kind comes from the Is keys and
    // their sum is not 1: no key gives 0, fort and harbour give 2, IsDepot = 2 gives 2.
    EXPECT_EQ(CountLogLines("StrucDef kind definition is erroneous for: (UID/Name): 0 Structure 0"), c.erroneous);
  }
}

// SubKind n from 1 to 7 must turn on flag n and leave the other six off. The whole set of flags is
// compared, so a second flag turned on by mistake fails too.
TEST_F(StructuresTest, SubKindSetsOnlyItsOwnFlag) {
  auto flags = [](const TStrucDef& d) {
    return std::vector<bool>{d.IsSubKind1, d.IsSubKind2, d.IsSubKind3, d.IsSubKind4,
                             d.IsSubKind5, d.IsSubKind6, d.IsSubKind7};
  };
  const std::vector<bool> none(7, false);
  // 8 lies just past the last flag, so nothing is set. The temporary table lives until the end of
  // the statement, which is long enough for the lambda to copy the flags out.
  EXPECT_EQ(flags(*LoadOne("SubKind = 8\r\n")->Get(0)), none);
  EXPECT_EQ(LoadOne("")->Get(0)->SubKind, -1);
  for (int32_t sub = 1; sub <= 7; ++sub) {
    const auto table = LoadOne("SubKind = " + std::to_string(sub) + "\r\n");
    std::vector<bool> expected = none;
    // Sub kinds count from 1 and the vector from 0: sub kind 3 expects true at index 2.
    expected[static_cast<size_t>(sub - 1)] = true;
    EXPECT_EQ(flags(*table->Get(0)), expected) << sub;
    EXPECT_EQ(table->Get(0)->SubKind, sub);
  }
}

TEST_F(StructuresTest, CityScapeSpellingsAndAbsence) {
  struct Case {
    const char* extra;
    bool inCityScape;
  } cases[] = {
      {"", true},
      {"InCityScape = 0\r\n", false},
      {"IsCityScape = 0\r\n", false},
      {"InCityScape = 1\r\nIsCityScape = 0\r\n", false},
      {"InCityScape = 0\r\nIsCityScape = 1\r\n", true},
  };
  // IsCityScape decides when both spellings are present, whichever value InCityScape has, and a
  // file with neither counts as in the cityscape.
  for (const Case& c : cases) EXPECT_EQ(LoadOne(c.extra)->Get(0)->InCityScape, c.inCityScape) << c.extra;

  // A file without either key does not inherit the value of the file read before it.
  Write("a.str", StructureFile(0, "InCityScape = 0\r\nInCountrySide = 1\r\n"));
  // The file before this one sets both keys to the opposite of their defaults, so a value carried
  // over from it would show in UID 1.
  Write("b.str", StructureFile(1, ""));
  const TStrucDefs table = Load();
  EXPECT_FALSE(table.Get(0)->InCityScape);
  EXPECT_TRUE(table.Get(0)->InCountrySide);
  EXPECT_TRUE(table.Get(1)->InCityScape);
  EXPECT_FALSE(table.Get(1)->InCountrySide);
}

// ---- Keys and defaults ----

TEST_F(StructuresTest, FileWithoutOptionalKeysTakesTheDefaults) {
  // Kind is given because a file without it and without Is keys would log a kind error and upset
  // the error count below.
  const auto table = LoadOne("Kind = 4\r\n");
  const TStrucDef& d = *table->Get(0);
  EXPECT_EQ(CountLogLines("[Error"), 2);  // the start-up checks find no fort and no depot
  EXPECT_EQ(d.Name, "Structure 0");
  EXPECT_EQ(d.Layer, 2);
  EXPECT_EQ(d.Sprite, "NothingBitmap.bmp");
  EXPECT_EQ(d.SpriteAlone, "NothingBitmap.bmp");
  EXPECT_EQ(d.Text, "");
  TAssetsRec cost;
  // Only the build time has a default other than that of an empty cost record: 15 days.
  cost.Days = 15;
  EXPECT_EQ(d.BuildCost, cost);
  EXPECT_TRUE(IsZeroCost(d.Inputs));
  EXPECT_TRUE(IsZeroCost(d.Outputs));
  EXPECT_EQ(d.InputGoods.Count() + d.OutputGoods.Count() + d.ChangeOutputs.Count(), 0);
  EXPECT_FALSE(d.HasElements());
  // The amounts default to 999, yet the total is 0 because an element with sub type -1 is not in
  // use and adds nothing.
  EXPECT_EQ(d.GetElementTotal(), 0);
  for (int i = 0; i < StructureElementCount; ++i) {
    EXPECT_EQ(d.EltSubType[i], -1);
    EXPECT_EQ(d.EltAmount[i], 999);
  }
  // Fields and expected numbers are matched by position, so an entry added to one list must go to
  // the same place in the other. Where fields are added together, one 0 stands for the whole
  // group.
  const std::vector<int32_t> values = {
      d.MaxLevel, d.BuildLevel, d.UpgradeTo1, d.UpgradeTo2, d.MinCityLvl, d.MinCP, d.MaxCP, d.MinDev, d.MaxDev,
      d.ResourceNeed, d.RplMinLevel, d.Serviles + d.Peasants + d.Workers + d.MiddleClass + d.UpperClass + d.Aristocrats,
      d.ReplServiles, d.ReplPeasants, d.ReplWorkers, d.MinEffMiddleClass, d.ReplUpperClass, d.ReplAristocrats,
      d.MinControl, d.LoseControl, d.Supply, d.RecoverRate, d.RecovKind, d.SupplyProd + d.AmmoProd + d.PowerProd,
      d.SupplyWant + d.AmmoWant + d.PowerWant, d.MinLevelSend, d.MinLevelWant, d.Family};
  EXPECT_EQ(values, (std::vector<int32_t>{10, 1, -1, -1, 0, 0, 101, 0, 100, -1, 99, 0, 50, 50, 50, 50, 50, 50, 0,
                                          100, 0, 0, 0, 0, 0, 1, 1, 0}));
  // The values other than 0 are the ones to watch: ColCPChgCap is 100, ExcludeColAreaStatusOther
  // and OnBuildChangeColStatusTo are -1, and AIBuildCoeff is 100.
  const std::vector<int32_t> colonial = {
      d.ColCPChgTurn, d.ColCPChgCap, d.ColRRChgTurn, d.ColRRChgTurnMin, d.ColRRChange, d.OnBuildColCPChgSelf,
      d.OnBuildColCPChgOther, d.OnBuildColCPChgSelfArea, d.OnBuildColCPChgOtherArea, d.MinAvgCPColArea,
      d.ColTradePost, d.ExcludeColAreaStatusOther, d.ColonialProductionChange, d.ColonialProductionChangeArea,
      d.OnBuildChangeColStatusTo, d.NoRazeLevel, d.CPLossOnStcLost, d.VPGainOnStcBuilt, d.VPLossOnStcLost,
      d.Garrison, d.OnGarrisonLossChanceLoseLvl, d.ChanceLoseLvlModPerLevel, d.CostChangeCoastal,
      d.CostChangeInland, d.CostIncreaseTerrainPerc, d.BuildWeightLand, d.BuildWeightAir, d.BuildWeightNaval,
      d.AIBuildCoeff};
  EXPECT_EQ(colonial, (std::vector<int32_t>{0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0,
                                            0, 0, 0, 0, 0, 0, 100}));
  const std::vector<bool> flags = {d.RecovUseLevel, d.FillAmmo, d.FillPower, d.AllowEnemyPresence,
                                   d.ColonialStructure, d.ColonialCapitalOnly, d.AllowUnorganized,
                                   d.DestroyedNoFP, d.AltPlateNameOffs, d.PillagerCanCapture};
  EXPECT_EQ(flags, std::vector<bool>(10, false));
  // The joined text is empty only if all eight strings are empty, so one comparison covers them.
  EXPECT_EQ(d.Generation + d.Attributes + d.RequireOtherAttribs + d.ExcludeOtherAttribs +
                d.OnBuildRemTheseAttribsSelf + d.OnBuildRemTheseAttribsOther + d.OnBuildRemTheseAttribsSelfArea +
                d.OnBuildRemTheseAttribsOtherArea,
            "");
}

TEST_F(StructuresTest, KeysReachTheirFields) {
  // The values differ from the defaults, so a key that does not reach its field leaves the default
  // behind and fails. Old and new spellings of the element keys are mixed on purpose.
  const auto table = LoadOne(
      "Kind = 4\r\nText = Makes things\r\nSprite = sp.bmp\r\nSpriteAlone = spa.bmp\r\nFamily = 3\r\n"
      "StateFunds = 100\r\nCapitalFunds = 20\r\nSteel = 5\r\nCoal = 6\r\nGoods = 7\r\nDayCost = 40\r\n"
      "UnitCost0 = 4\r\nEltAmount0 = 6\r\nEltSubType0 = 11\r\nModelType1 = 2\r\nModelType2 = 5\r\nUnitCost2 = 3\r\n"
      "MaxLevel = 5\r\nBuildLevel = 2\r\nUpgradeTo1 = 4\r\nMinCityLvl = 1\r\nMaxCP = 80\r\nResourceNeed = 6\r\n"
      "Generation = Steam\r\nWorkers = 300\r\nReplWorkers = 25\r\nMinEffMiddleClass = 10\r\n"
      "SupplyWant = 2\r\nMinLevelSend = 3\r\nFillAmmo = 1\r\nRecovUseLevel = 1\r\nRecoverRate = 12\r\n"
      "ColonialStructure = 1\r\nColCPChgCap = 60\r\nOnBuildColCPChgOtherArea = -5\r\nExcludeColAreaStatusOther = 2\r\n"
      "AllowEnemyPresence = 1\r\nDestroyedNoFP = 1\r\nVPLossOnStcLost = 4\r\nGarrison = 8\r\n"
      "RequireOtherAttribs = *Road*\r\nCostChangeCoastal = -10\r\nBuildWeightNaval = 3\r\nAIBuildCoeff = 150\r\n"
      "AltPlateNameOffs = 1\r\nInp_Coal = 2\r\nInp_PHAsset1 = 9\r\nOut_Mfg = 3\r\nOut_EngagementPts = 1\r\n");
  const TStrucDef& d = *table->Get(0);
  EXPECT_EQ(d.Text, "Makes things");
  EXPECT_EQ(d.Sprite + " " + d.SpriteAlone, "sp.bmp spa.bmp");
  EXPECT_EQ(d.Family, 3);
  EXPECT_EQ((std::vector<int32_t>{d.BuildCost.Money, d.BuildCost.Capital, d.BuildCost.Steel, d.BuildCost.Coal,
                                  d.BuildCost.Goods, d.BuildCost.Days}),
            (std::vector<int32_t>{100, 20, 5, 6, 7, 40}));
  // The newer spelling wins; an element without an amount key needs 999.
  EXPECT_EQ(d.EltSubType, (std::array<int32_t, 3>{11, 2, 5}));
  // Slot 0 has UnitCost0 = 4 and EltAmount0 = 6 and keeps 6, although the older key stands first
  // in the file. Slot 1 has a model type but no amount, and slot 2 takes its 3 from UnitCost2.
  EXPECT_EQ(d.EltAmount, (std::array<int32_t, 3>{6, 999, 3}));
  EXPECT_TRUE(d.HasElements());
  EXPECT_EQ(d.GetElementTotal(), 6 + 999 + 3);
  EXPECT_EQ((std::vector<int32_t>{d.MaxLevel, d.BuildLevel, d.UpgradeTo1, d.MinCityLvl, d.MaxCP, d.ResourceNeed,
                                  d.Workers, d.ReplWorkers, d.MinEffMiddleClass, d.SupplyWant, d.MinLevelSend,
                                  d.RecoverRate}),
            (std::vector<int32_t>{5, 2, 4, 1, 80, 6, 300, 25, 10, 2, 3, 12}));
  EXPECT_EQ(d.Generation, "Steam");
  EXPECT_TRUE(d.FillAmmo && d.RecovUseLevel && d.ColonialStructure && d.AllowEnemyPresence && d.DestroyedNoFP &&
              d.AltPlateNameOffs);
  EXPECT_EQ((std::vector<int32_t>{d.ColCPChgCap, d.OnBuildColCPChgOtherArea, d.ExcludeColAreaStatusOther,
                                  d.VPLossOnStcLost, d.Garrison, d.CostChangeCoastal, d.BuildWeightNaval,
                                  d.AIBuildCoeff}),
            (std::vector<int32_t>{60, -5, 2, 4, 8, -10, 3, 150}));
  EXPECT_EQ(d.RequireOtherAttribs, "*Road*");
  // Some keys and fields differ in name: Inp_PHAsset1 fills Extra1 and Out_Mfg fills Goods. Whole
  // records are compared, so an amount that lands in the wrong counter fails as well.
  TAssetsRec inputs, outputs;
  inputs.Coal = 2;
  inputs.Extra1 = 9;
  outputs.Goods = 3;
  outputs.EngagementPts = 1;
  EXPECT_EQ(d.Inputs, inputs);
  EXPECT_EQ(d.Outputs, outputs);
  EXPECT_EQ(CountLogLines("StrucDef value is not a numeric"), 0);
}

// Flags are compared as text and not read as numbers. That is why 01 stays off although its number
// is 1, and why yes or an empty value is off without a log line.
TEST_F(StructuresTest, FlagsAreOnOnlyForTheTextOne) {
  for (const char* text : {"1", "yes", "2", "01", "-1", ""}) {
    const auto table = LoadOne(std::string("AllowEnemyPresence = ") + text + "\r\nFillPower = " + text + "\r\n");
    const bool on = std::string(text) == "1";
    EXPECT_EQ(table->Get(0)->AllowEnemyPresence, on) << text;
    EXPECT_EQ(table->Get(0)->FillPower, on) << text;
    EXPECT_EQ(CountLogLines("StrucDef value is not a numeric"), 0) << text;
  }
}

// A number that cannot be read is logged and never makes the structure cheaper.
TEST_F(StructuresTest, NumberTyposAreLoggedAndNeverCheap) {
  // The lambda picks the field that the line should change. The expected value depends on what the
  // field does: costs and minimums go to the highest number, MaxCP to the lowest so that no level
  // fits, outputs to 0, and fields such as ReplPeasants, UpgradeTo1 and AIBuildCoeff fall back to
  // their defaults.
  struct Case {
    const char* line;
    std::function<int32_t(const TStrucDef&)> field;
    int32_t expected;
  } cases[] = {
      {"StateFunds = 1x", [](const TStrucDef& d) { return d.BuildCost.Money; }, StructuresHighest},
      {"DayCost = ten", [](const TStrucDef& d) { return d.BuildCost.Days; }, StructuresHighest},
      {"EltAmount0 = 4 sub-units", [](const TStrucDef& d) { return d.EltAmount[0]; }, StructuresHighest},
      {"EltSubType0 = x", [](const TStrucDef& d) { return d.EltSubType[0]; }, StructuresLowest},
      {"MinCityLvl = 2a", [](const TStrucDef& d) { return d.MinCityLvl; }, StructuresHighest},
      {"MinCP = 1 // comments are not cut", [](const TStrucDef& d) { return d.MinCP; }, StructuresHighest},
      {"MaxCP = 5o", [](const TStrucDef& d) { return d.MaxCP; }, StructuresLowest},
      {"Peasants = lots", [](const TStrucDef& d) { return d.Peasants; }, StructuresHighest},
      {"ReplPeasants = half", [](const TStrucDef& d) { return d.ReplPeasants; }, 50},
      {"UpgradeTo1 = Fortress", [](const TStrucDef& d) { return d.UpgradeTo1; }, -1},
      {"Inp_Money = 3k", [](const TStrucDef& d) { return d.Inputs.Money; }, StructuresHighest},
      {"Out_Money = 3k", [](const TStrucDef& d) { return d.Outputs.Money; }, 0},
      {"VPLossOnStcLost = x", [](const TStrucDef& d) { return d.VPLossOnStcLost; }, 0},
      {"CPLossOnStcLost = x", [](const TStrucDef& d) { return d.CPLossOnStcLost; }, 0},
      {"CostChangeInland = -10%", [](const TStrucDef& d) { return d.CostChangeInland; }, StructuresHighest},
      {"MinAvgCPColArea = x", [](const TStrucDef& d) { return d.MinAvgCPColArea; }, StructuresHighest},
      {"AIBuildCoeff = x", [](const TStrucDef& d) { return d.AIBuildCoeff; }, 100},
      {"Garrison =", [](const TStrucDef& d) { return d.Garrison; }, StructuresLowest},
      {"Kind = fort", [](const TStrucDef& d) { return d.Kind; }, skVarious},
  };
  for (const Case& c : cases) {
    // The trace names the line in a failure, since all rows share the checks below.
    SCOPED_TRACE(c.line);
    // The case's line comes first: the first line of a key wins.
    const auto table = LoadOne(std::string(c.line) + "\r\nKind = 1\r\n");
    EXPECT_EQ(c.field(*table->Get(0)), c.expected);
    // The key is the text before the first blank, so StateFunds = 1x gives StateFunds. The log is
    // searched for it with a blank on both sides, so a longer key that merely contains it does not
    // count.
    const std::string key = std::string(c.line).substr(0, std::string(c.line).find(' '));
    EXPECT_EQ(CountLogLines("StrucDef value is not a numeric in file"), 1);
    EXPECT_EQ(CountLogLines(" " + key + " "), 1);
  }
  // Three amounts at the limit add up to the limit, not to a negative total.
  const auto table = LoadOne("EltSubType0 = 1\r\nEltSubType1 = 1\r\nEltSubType2 = 1\r\nEltAmount0 = x\r\n"
                             "EltAmount1 = x\r\nEltAmount2 = x\r\n");
  // The sub types are set because unused elements add nothing. A plain 32-bit sum of three highest
  // values would overflow, so the total must stop at the limit.
  EXPECT_EQ(table->Get(0)->GetElementTotal(), StructuresHighest);
}

TEST_F(StructuresTest, IncompleteDefinitionsAreKeptAndLogged) {
  testing::TempFolder fresh;
  // Written by hand because StructureFile would supply the missing name and bitmap and a readable
  // layer. The definition must stay in the table with substitutes, layer 1 and NothingBitmap.bmp,
  // and one log line for each gap.
  fresh.Write("Structures/a.str", "UID = 0\r\nKind = 2\r\nz = high\r\n");
  const TStrucDefs table(fresh.Root + "Structures");
  ASSERT_EQ(table.Count(), 1);
  EXPECT_EQ(table.Get(0)->Layer, 1);
  EXPECT_EQ(table.Get(0)->Bitmap, "NothingBitmap.bmp");
  EXPECT_EQ(CountLogLines("StrucDef layer is not a numeric in file"), 1);
  EXPECT_EQ(CountLogLines("StrucDef definition is not complete, (UID/Name): 0"), 1);
  EXPECT_EQ(CountLogLines("StrucDef definition is not complete, (UID/Bitmap): 0 NothingBitmap.bmp"), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

// ---- Attributes ----

TEST_F(StructuresTest, AttributeEntriesWithAliasParameters) {
  // The third entry shows the order of the parameters: merchandise, amount, level. With the
  // aliases put in it reads 4 7 3, which gives the pair 4 and 7 in ChangeOutputs and 3 in
  // ChangeOutputLevels.
  const auto table = LoadOne("Attributes = *ECC* | *Road* 2 | *ChangeOutput2* $merWool $amtWool 3\r\n");
  const TStrucDef& d = *table->Get(0);
  EXPECT_TRUE(d.IsECC());
  ASSERT_EQ(d.ChangeOutputs.Count(), 1);
  EXPECT_EQ(d.ChangeOutputs.Keys().Get(0), 4);
  EXPECT_EQ(d.ChangeOutputs.Values().Get(0), 7);
  EXPECT_EQ(d.ChangeOutputLevels.Count(), 1);
  EXPECT_EQ(d.ChangeOutputLevels.Get(0), 3);
  // The alias blank-ending mode ends with the load.
  EXPECT_TRUE(TFileParser::BlanksInAliasNames);

  // One case rule for every attribute query: a tag in another case still gives its parameters.
  const auto lower = LoadOne("Attributes = *ecc* | *changeoutput2* $merWool $amtWool 3\r\n");
  EXPECT_TRUE(lower->Get(0)->IsECC());
  ASSERT_EQ(lower->Get(0)->ChangeOutputs.Count(), 1);
  EXPECT_EQ(lower->Get(0)->ChangeOutputs.Keys().Get(0), 4);
  EXPECT_EQ(lower->Get(0)->ChangeOutputLevels.Get(0), 3);
}

// The attribute text is untidy on purpose: repeated blanks, an empty entry between two bars and
// bars without blanks around them must not change the answers. Parameter n counts the words after
// the tag from 1, and 0 gives the tag as written in the file, but only for an entry that has
// parameters. Text that is missing or not an integer reads as 0.
TEST_F(StructuresTest, AttributeQueries) {
  const auto table =
      LoadOne("Attributes = *LevelUp* |  *Road*   2  x | *Road* 9 | |*ChangeOutput1* 5 2 4|*ChangeOutput3* 6 1 7\r\n");
  const TStrucDef& d = *table->Get(0);
  struct Case {
    const char* tag;
    int32_t n;
    bool has;
    std::string text;
    int32_t value;
  } cases[] = {
      {"*LevelUp*", 1, true, "", 0},    // a single word has no parameters
      {"*levelup*", 0, true, "", 0},
      {"*ROAD*", 1, true, "2", 2},      // the first entry of the tag answers
      {"*Road*", 2, true, "x", 0},      // not an integer
      {"*Road*", 3, true, "", 0},       // past the end of the entry
      {"*Road*", 0, true, "*Road*", 0},
      {"*Road*", -1, true, "", 0},
      {"Road", 1, false, "", 0},
      {"", 1, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.n));
    EXPECT_EQ(d.HasAttribute(c.tag), c.has);
    EXPECT_EQ(d.GetAttributeText(c.tag, c.n), c.text);
    EXPECT_EQ(d.GetAttributeInt(c.tag, c.n), c.value);
  }
  EXPECT_FALSE(d.IsECC());
  // Change-output entries in tag order, pairs and levels aligned.
  ASSERT_EQ(d.ChangeOutputs.Count(), 2);
  // Entry 1 is 5 2 4 and entry 3 is 6 1 7, so the pairs are 5|2 and 6|1 with levels 4 and 7. The
  // missing *ChangeOutput2* does not end the search.
  EXPECT_EQ(d.ChangeOutputs.Serialize(), "5|2|6|1|");
  EXPECT_EQ(d.ChangeOutputLevels.WriteToStr(), "4|7|");
}

// The first call fixes the result for the definition. At 7 pixels a character the name needs 77
// and does not fit 40, so it is cut and ends in a dot. Later calls return that same text whatever
// arguments they pass, even with room for the full name.
TEST_F(StructuresTest, FittedNameIsWorkedOutOnce) {
  const auto table = LoadOne("");
  const TStrucDef& d = *table->Get(0);  // "Structure 0", 11 characters of 7 pixels
  const std::string first = d.GetFittedName("0", 40);
  EXPECT_LT(first.size(), d.Name.size());
  EXPECT_EQ(first.back(), '.');
  EXPECT_EQ(d.GetFittedName("0", 1000), first);
  EXPECT_EQ(table->Get(0)->GetFittedName("3", 5), first);
}

// ---- Goods lists, activity, inputs and outputs ----

TEST_F(StructuresTest, GoodsListsRunFromZeroToTheFirstEmptyValue) {
  // An entry is merchandise|amount, and reading stops at the first number that is absent or empty.
  // In the third row -1 is refused as a merchandise, the entry without an amount and the one with
  // -2 are refused for their amount, 6|2 is kept, and the empty Out_Goods4 hides Out_Goods5. That
  // makes one bad UID and two bad amounts. NULL is the text of an empty list.
  struct Case {
    const char* name;
    std::string extra;
    std::string inputs, outputs;
    int improperUid, improperAmount;
  } cases[] = {
      {"amount 0 is kept", "Inp_Goods0 = 7|5\r\nInp_Goods1 = 8|0\r\nInp_Goods3 = 9|1\r\n", "7|5|8|0|", "NULL", 0, 0},
      {"numbering starts at 0", "Inp_Goods1 = 7|5\r\n", "NULL", "NULL", 0, 0},
      {"bad entries are skipped, the list goes on",
       "Out_Goods0 = -1|3\r\nOut_Goods1 = 4\r\nOut_Goods2 = 5|-2\r\nOut_Goods3 = 6|2\r\nOut_Goods4 =\r\n"
       "Out_Goods5 = 1|1\r\n",
       "NULL", "6|2|", 1, 2},
      {"an alias as the merchandise, the same one twice, other negatives pass",
       "Out_Goods0 = $merWool|2\r\nOut_Goods1 = $merWool | 3\r\nOut_Goods2 = -4|1\r\n", "NULL", "4|2|4|3|-4|1|", 0,
       0},
      {"text where a number belongs", "Inp_Goods0 = wool|2\r\nInp_Goods1 = 3|two\r\n", "NULL", "NULL", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto table = LoadOne(c.extra);
    const TStrucDef& d = *table->Get(0);
    EXPECT_EQ(d.InputGoods.Serialize(), c.inputs);
    EXPECT_EQ(d.OutputGoods.Serialize(), c.outputs);
    EXPECT_EQ(CountLogLines("has an improper UID, check the alias used."), c.improperUid);
    EXPECT_EQ(CountLogLines("has an improper amount, check the value used."), c.improperAmount);
  }
  // Only the log matters here, so the table is dropped. The messages must name the structure and
  // say whether the bad entry was an input or an output.
  LoadOne("Out_Goods0 = -1|3\r\nInp_Goods0 = 2\r\n");
  EXPECT_EQ(CountLogLines("0 Structure 0 a merchandise (Output) has an improper UID, check the alias used."), 1);
  EXPECT_EQ(CountLogLines("0 Structure 0 a merchandise (Input) has an improper amount, check the value used."), 1);
}

TEST_F(StructuresTest, AlwaysActive) {
  struct Case {
    const char* extra;
    bool active;
  } cases[] = {
      {"Kind = 3\r\n", false},                       // a depot
      {"Kind = 4\r\n", true},                        // a production site that produces nothing
      {"Kind = 4\r\nOut_Money = 2\r\n", false},
      {"Kind = 4\r\nOut_PHAsset4 = 1\r\n", false},
      {"Kind = 4\r\nOut_Goods0 = 3|0\r\n", false},
      {"Kind = 4\r\nInp_Coal = 2\r\n", true},
      {"Kind = 1\r\nOut_Money = 2\r\n", true},
      {"Kind = 0\r\n", true},
      {"Kind = 2\r\nOut_Money = 2\r\n", true},
      {"Kind = 6\r\n", true},
  };
  // Only depots and production sites with some output can be inactive. A goods entry with amount 0
  // still counts as output, as 3|0 shows, while inputs have no say: Inp_Coal alone leaves a
  // production site always active.
  for (const Case& c : cases) EXPECT_EQ(LoadOne(c.extra)->Get(0)->IsAlwaysActive(), c.active) << c.extra;
}

TEST_F(StructuresTest, InputsAndOutputsAsMerchandise) {
  // These globals tie the counters to merchandise numbers, so 5 money becomes the pair 0|5 and 1
  // coal becomes 3|1. The fixture's destructor resets them.
  MoneyAssetUID = 0;
  CoalAssetUID = 3;
  MfgAssetUID = 4;
  const auto table = LoadOne(
      "Inp_Money = 5\r\nInp_Coal = 1\r\nInp_PHAsset2 = 8\r\nInp_Goods0 = 7|2\r\nInp_Goods1 = 3|4\r\n"
      "Out_Mfg = 6\r\nOut_Goods0 = 9|1\r\n");
  const TStrucDef& d = *table->Get(0);
  TDoubleList list;
  // A leftover pair shows that GetInputs empties the list before filling it. The later calls reuse
  // the same list to show this for GetOutputs, also when there is nothing to put in.
  list.Add(99, 99);
  d.GetInputs(list);
  // Counters first, in counter order, then the goods pairs appended as they are.
  EXPECT_EQ(list.Serialize(), "0|5|3|1|7|2|3|4|");
  d.GetOutputs(list);
  EXPECT_EQ(list.Serialize(), "4|6|9|1|");
  const auto none = LoadOne("");
  none->Get(0)->GetOutputs(list);
  EXPECT_EQ(list.Count(), 0);
}

// ---- The table ----

TEST_F(StructuresTest, LoadCountsSkipsAndSorts) {
  // The first file has UID 1 and the second UID 0, so finding the fort at 0 shows that the table
  // is sorted by UID and not left in file order.
  Write("a.str", StructureFile(1, "Kind = 3\r\nEltSubType0 = 4\r\nEltAmount0 = 2\r\n"));
  Write("b.str", StructureFile(0, "Kind = 1\r\nEltSubType0 = 4\r\nEltAmount0 = 5\r\n"));
  Write("c.str", "UID = first\r\nName = Broken\r\n");
  Write("d.str", StructureFile(1, "Kind = 2\r\n"));
  Write("Sub/e.str", StructureFile(2, "Kind = 2\r\n"));
  Write("notes.txt", StructureFile(3, ""));
  const TStrucDefs table = Load();
  ASSERT_EQ(table.Count(), 3);
  EXPECT_EQ(table.Get(0)->Kind, skFort);
  EXPECT_EQ(table.Get(1)->Kind, skDepot);  // the first file of UID 1 wins
  EXPECT_EQ(table.Get(2)->Kind, skCity);
  // Five files count: a, b, c, d and the one in the subfolder, but not notes.txt. The unreadable
  // UID of c and the repeated UID 1 of d bring the loaded number down to 3.
  EXPECT_EQ(CountLogLines("3  StrucDef loaded, out of  5  StrucDef files."), 1);
  EXPECT_EQ(CountLogLines("StrucDef UID is not a numeric in file"), 1);
  EXPECT_EQ(CountLogLines("c.str"), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  // The start-up checks found their fort and depot.
  EXPECT_EQ(CountLogLines("has no related structure"), 0);
}

// UIDs must run from 0 without a gap. With 0, 1 and 3 the item at position 2 has UID 3, which is
// logged as critical. The table has no fort or depot either, so the absent start-up messages show
// that those checks did not run.
TEST_F(StructuresTest, NumberingGapKeepsDefinitionsAndSkipsStartUpChecks) {
  Write("a.str", StructureFile(0, ""));
  Write("b.str", StructureFile(1, ""));
  Write("c.str", StructureFile(3, ""));
  const TStrucDefs table = Load();
  EXPECT_EQ(table.Count(), 3);
  EXPECT_EQ(CountLogLines("[Critical ]"), 1);
  EXPECT_EQ(CountLogLines("Start from zero\n\rItem 2 UID: 3"), 1);
  EXPECT_EQ(CountLogLines("has no related structure"), 0);
  EXPECT_EQ(table.Get(2), nullptr);
  // The table holds three items, so 3 is past the last position; that it is found shows that a
  // look-up goes by UID even when the numbering has a gap.
  ASSERT_NE(table.Get(3), nullptr);
  EXPECT_EQ(table.Get(3)->UID, 3);
}

TEST_F(StructuresTest, EmptyFolderAndOutOfRangeLookups) {
  const TStrucDefs empty = Load();
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_EQ(CountLogLines("0  StrucDef loaded, out of  0  StrucDef files."), 1);
  EXPECT_EQ(empty.Get(0), nullptr);
  EXPECT_EQ(empty.GetCity(), nullptr);
  EXPECT_EQ(empty.GetFirstDepot(), nullptr);

  Write("a.str", StructureFile(0, "Kind = 2\r\n"));
  const TStrucDefs table = Load();
  // Clears the messages from the look-ups in the empty table, so the counts below belong to this
  // table alone.
  ResetLogger();
  for (int32_t index : {-1, 1, StructuresHighest, StructuresLowest}) EXPECT_EQ(table.Get(index), nullptr) << index;
  EXPECT_EQ(CountLogLines("StrucDefs Index out of range (Index/MaxIndex): -1 0"), 1);
  EXPECT_EQ(CountLogLines("StrucDefs Index out of range (Index/MaxIndex): 1 0"), 1);
  // One message for each of the four failed look-ups. The highest index in a table of one is 0,
  // which is the second number in the messages.
  EXPECT_EQ(CountLogLines("StrucDefs Index out of range"), 4);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

// The files are laid out so that the first match differs between look-ups: UIDs 1 and 2 have no
// elements, UIDs 3 and 4 do, two cities exist, and two structures share the walls tag in different
// case.
TEST_F(StructuresTest, SpecialLookUps) {
  Write("0.str", StructureFile(0, "Kind = 2\r\nAttributes = *Capital*\r\n"));
  Write("1.str", StructureFile(1, "Kind = 1\r\n"));  // a fort no stack can build
  Write("2.str", StructureFile(2, "Kind = 3\r\n"));  // a depot no stack can build
  // Sub type 0 in the last slot is enough to make the fort buildable; only -1 means an unused
  // slot.
  Write("3.str", StructureFile(3, "Kind = 1\r\nEltSubType2 = 0\r\nAttributes = *Walls* 2\r\n"));
  Write("4.str", StructureFile(4, "Kind = 3\r\nModelType1 = 3\r\nAttributes = *walls*\r\n"));
  Write("5.str", StructureFile(5, "Kind = 2\r\n"));
  // Must be set before the load, because the start-up checks count the cities under this rule.
  rulSocialMode = 1;
  const TStrucDefs table = Load();
  // Loading checked them once: two cities under the social rules.
  EXPECT_EQ(CountLogLines("There must be one and only one structure defined as a city. Nb found: 2"), 1);
  EXPECT_EQ(CountLogLines("has no related structure"), 0);
  ResetLogger();

  // Build orders pass over structures without elements, so the fort is 3 and not 1, and the depot
  // is 4 and not 2. GetFirstDepot makes no such demand and returns 2.
  EXPECT_EQ(table.GetSpecOpStruc(SpecOrderBuildFort)->UID, 3);
  EXPECT_EQ(table.GetSpecOpStruc(SpecOrderBuildDepot)->UID, 4);
  EXPECT_EQ(table.GetFirstDepot()->UID, 2);
  EXPECT_EQ(table.GetCity()->UID, 0);
  EXPECT_EQ(table.GetByAttribute("*WALLS*")->UID, 3);
  EXPECT_EQ(table.GetByAttribute("*Capital*")->UID, 0);
  EXPECT_EQ(table.GetByAttribute("*Moat*"), nullptr);
  // GetCity still returns the first city after logging the wrong count. The other look-ups so far
  // log no error, not even the tag that nobody has.
  EXPECT_EQ(CountLogLines("[Error"), 1);  // the second city count
  for (int32_t order : {0, 2, 5, -1}) EXPECT_EQ(table.GetSpecOpStruc(order), nullptr) << order;
  EXPECT_EQ(CountLogLines("Spec Order 5 has no related structure"), 1);

  rulSocialMode = 0;
  ResetLogger();
  // Without the social rules the first city is returned and the cities are not counted, so two of
  // them raise no message.
  EXPECT_EQ(table.GetCity()->UID, 0);
  EXPECT_EQ(CountLogLines("Nb found"), 0);
}

TEST_F(StructuresTest, ProgramWideTable) {
  Write("a.str", StructureFile(0, "Kind = 2\r\n"));
  // CreateStrucDefs takes no argument and reads this global, so the folder must be set first.
  StructuresFolder = Temp.Root + "Structures";
  CreateStrucDefs();
  ASSERT_NE(StrucDefs, nullptr);
  EXPECT_EQ(StrucDefs->Count(), 1);
  EXPECT_EQ(StrucDefs->GetCity(), StrucDefs->Get(0));
  ResetStrucDefs();
  EXPECT_EQ(StrucDefs, nullptr);
  // The fixture's destructor makes no call for the global paths, so the test restores the folder
  // itself.
  ResetGlobalPaths();
}

// ---- The demo mod ----

TEST_F(StructuresTest, DemoModStructures) {
  // The aliases come first so that names with the marker in the structure files can be replaced
  // while those files are read.
  TFileParser::MakeAliases(platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\Aliases", TFileParser::AliasMarker);
  rulSocialMode = 1;
  ResetLogger();
  const TStrucDefs table(platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\Structures");
  // A lower bound, so the mod can gain structures without breaking the test. The same number on
  // both sides of the log line then shows that no file was skipped.
  ASSERT_GE(table.Count(), 7);
  const std::string count = std::to_string(table.Count());
  EXPECT_EQ(CountLogLines(count + "  StrucDef loaded, out of  " + count +
                          "  StrucDef files."),
            1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);

  ASSERT_NE(table.GetCity(), nullptr);
  EXPECT_EQ(table.GetCity()->Name, "City");
  const TStrucDef* fort = table.GetSpecOpStruc(SpecOrderBuildFort);
  ASSERT_NE(fort, nullptr);
  EXPECT_EQ(fort->Name, "Fort");
  const TStrucDef* depot = table.GetSpecOpStruc(SpecOrderBuildDepot);
  ASSERT_NE(depot, nullptr);
  EXPECT_EQ(depot->Name, "Depot");
  // Both look-ups meet at one definition only if the first depot in the table has elements, so
  // that a stack can build it.
  EXPECT_EQ(table.GetFirstDepot(), depot);
  ASSERT_NE(table.GetByAttribute("*Harbour*"), nullptr);
  EXPECT_TRUE(table.GetByAttribute("*Harbour*")->IsHarbor);
  EXPECT_EQ(CountLogLines("[Error"), 0);

  // Each production site produces something and stays switchable.
  for (const char* name : {"Farm", "Mine", "Factory"}) {
    // The table hands out its items by their base type, hence the cast. The search is by name
    // because the test does not rely on the UIDs of the mod.
    const TStrucDef* site = nullptr;
    for (const auto& item : table)
      if (item->Name == name) site = static_cast<const TStrucDef*>(item.get());
    ASSERT_NE(site, nullptr) << name;
    EXPECT_TRUE(site->IsProdSite) << name;
    // A production site is always active only when it has no output, so this check also shows that
    // the site produces something.
    EXPECT_FALSE(site->IsAlwaysActive()) << name;
    EXPECT_GT(site->BuildCost.Money, 0) << name;
  }
}

}  // namespace
}  // namespace tolk
