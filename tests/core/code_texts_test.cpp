// Tests of the localized names of codes: every table, its ends, its gaps and codes out of range.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/code_texts.h"
#include "core/dates.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/local_texts.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::ServiceScope;
using testing::TempFolder;

using CodeTextFunction = std::function<std::string(int32_t)>;

// One member of the family: every code it names with its key, and codes it
// must not name (gaps, neighbours of the ends, extremes).
struct CodeTable {
  // Used in failure messages only: a std::function cannot tell which function it wraps, so a
  // failing code would otherwise have no table to belong to.
  const char* Name;
  CodeTextFunction Text;
  // Pairs a code with the name of its key, not with a displayed text. The list may be empty, as
  // for AnyCodeText; loops over it then check nothing.
  std::vector<std::pair<int32_t, const char*>> Named;
  // Every code here must give the strUnknown text. When a code is added to a function, it has to
  // move from this list to Named if it stands here.
  std::vector<int32_t> Unnamed;
};

// Gives the one list that both the key test and the demo mod test walk through, so a new code
// entered here is checked by both. The codes are not dense: NetworkTypeText goes from 5 to 131 and
// 132. Its unnamed codes include 259, which is 256 + 3, so a function that cut its argument to one
// byte would wrongly give the text of code 3. Two functions may share a key, as code 3 of
// UnitTypeText and code 51 of UnitFamilyText do with strCavalryType.
const std::vector<CodeTable>& Tables() {
  // Built at the first call and kept until the program ends, so the returned reference stays valid
  // for every caller.
  static const std::vector<CodeTable> tables = {
      {"UnitTypeText",
       UnitTypeText,
       {{0, "strRegularType"}, {1, "strIrregularType"}, {2, "strMiliciaType"}, {3, "strCavalryType"},
        {4, "strArtilleryType"}, {5, "strSupplyType"}, {6, "strShipType"}},
       {-1, 7, INT32_MIN, INT32_MAX}},
      {"MoveTypeText",
       MoveTypeText,
       {{0, "strMoveSkirm"}, {1, "strMoveLitFoot"}, {2, "strMoveMedFoot"}, {3, "strMoveHvyFoot"},
        {4, "strMoveMedHorse"}, {5, "strMoveHvyHorse"}, {6, "strMoveWheeled"}, {7, "strMoveOcean"},
        {8, "strMoveShallow"}, {9, "strMoveAllWater"}, {10, "strMoveCoastalWater"}, {11, "strMoveLitHorse"},
        {12, "strRailBound"}, {13, "strTracked"}},
       {-1, 14, INT32_MIN, INT32_MAX}},
      {"PostureText",
       PostureText,
       {{0, "strPostureAssault"}, {1, "strPostureAgressive"}, {2, "strPostureDefensive"},
        {3, "strPosturePassive"}},
       {-1, 4, INT32_MIN, INT32_MAX}},
      {"CivLevelText",
       CivLevelText,
       {{0, "strCivLevelWild"}, {1, "strCivLevelCleared"}, {2, "strCivLevelCivilized"},
        {3, "strCivLevelCivRoad"}},
       {-1, 4, INT32_MIN, INT32_MAX}},
      {"ColonialStatusText",
       ColonialStatusText,
       {{-3, "strColTypeUnknown"}, {-2, "strColTypeWild"}, {-1, "strColTypeUnclaimed"},
        {0, "strColTypeInfluenced"}, {1, "strColTypeProtectorat"}, {2, "strColTypeColony"},
        {3, "strColTypeVassal"}, {4, "strColTypeDominion"}, {5, "strColTypeOtherNonNat"},
        {6, "strColTypeNational"}},
       {-4, 7, INT32_MIN, INT32_MAX}},
      {"NetworkTypeText",
       NetworkTypeText,
       {{0, "strNoNetwork"}, {1, "strTrack"}, {2, "strRoad"}, {3, "strRailRoad"}, {4, "strDRailRoad"},
        {5, "strMajorRoad"}, {131, "strRailRoadDestroy"}, {132, "strDRailRoadDestroy"}},
       {-1, 6, 128, 130, 133, 259, INT32_MIN, INT32_MAX}},
      {"UnitFamilyText",
       UnitFamilyText,
       {{0, "strFamLeader"},           {198, "strIsNavLdr"},           {11, "strFamGHQ"},
        {12, "strFamHQDiv"},           {199, "strFamNone"},            {21, "strRegularType"},
        {22, "strFamEliteInf"},        {23, "strFamLineInfantry"},     {31, "strFamIrregular"},
        {32, "strFamLightInf"},        {33, "strFamSkirmisher"},       {34, "strFamRaider"},
        {41, "strMiliciaType"},        {42, "strFamMilitia"},          {51, "strCavalryType"},
        {52, "strFamCavalry"},         {53, "strFamHvyCavalry"},       {54, "strFamLightVehicle"},
        {55, "strFamMedVehicle"},      {56, "strFamHvyVehicle"},       {57, "strFamSHvyVehicle"},
        {61, "strArtilleryType"},      {62, "strFamLightArtillery"},   {63, "strFamMedArtillery"},
        {64, "strFamHvyArtillery"},    {65, "strFamSHvyArtillery"},    {66, "strFamArmoredTrain"},
        {71, "strFamSupport"},         {72, "strFamSupply"},           {73, "strFamGoods"},
        {74, "strFamService"},         {75, "strFamEngineer"},         {76, "strFamNavalEng"},
        {91, "strShipType"},           {92, "strFamHvyWarship"},       {93, "strFamLightWarship"},
        {94, "strFamRaiderShip"},      {95, "strFamTransportShip"},    {96, "strFamHvyCoastalShip"},
        {97, "strFamLitCoastalShip"},  {98, "strFamCarrierShip"},      {99, "strFamSubmarine"},
        {100, "strFamSubTransport"},   {112, "strFamAirRecon"},        {113, "strFamAirFighter"},
        {114, "strFamAirFightBomb"},   {115, "strFamAirNightFighter"}, {116, "strFamAirDiveBomber"},
        {117, "strFamAirNavBomber"},   {118, "strFamAirLevelBomber"},  {119, "strFamAirStratBomber"},
        {120, "strFamAirNukeBomber"},  {121, "strFamAirTransport"},    {10000, "strFamAllLand"},
        {11000, "strFamAllNaval"},     {12000, "strFamAllAir"}},
       {-1, 1, 10, 13, 20, 24, 35, 43, 58, 67, 77, 90, 101, 111, 122, 197, 200, 9999, 10001, 12001, INT32_MIN,
        INT32_MAX}},
      {"StructureFamilyText",
       StructureFamilyText,
       {{0, "strStructFamCereal"},          {1, "strStructFamRice"},          {2, "strStructFamVineyard"},
        {3, "strStructFamFish"},            {4, "strStructFamCotton"},        {5, "strStructFamRubber"},
        {6, "strStructFamSugar"},           {7, "strStructFamTobbaco"},       {8, "strStructFamCoffee"},
        {9, "strStructFamTropicalFruit"},   {10, "strStructFamTea"},          {11, "strStructFamSilk"},
        {12, "strStructFamOpium"},          {13, "strStructFamCattle"},       {14, "strStructFamWool"},
        {15, "strStructFamWood"},           {16, "strStructFamFruits"},       {17, "strStructFamRum"},
        {30, "strStructFamIron"},           {31, "strStructFamCoal"},         {32, "strStructFamMinerals"},
        {33, "strStructFamNitrates"},       {34, "strStructFamGold"},         {35, "strStructFamGems"},
        {36, "strStructFamDyes"},           {37, "strStructFamOil"},          {50, "strStructFamSteel"},
        {51, "strStructFamTextile"},        {52, "strStructFamChemical"},     {53, "strStructFamElectrical"},
        {54, "strStructFamMechanical"},     {55, "strStructFamAutomobile"},   {56, "strStructFamAirplane"},
        {57, "strStructFamShipbuilding"},   {58, "strStructFamArms"},         {59, "strStructFamAmmo"},
        {60, "strStructFamGoods"},          {61, "strStructFamLuxury"},       {62, "strStructFamMilitaryGear"},
        {63, "strStructFamFurniture"},      {64, "strStructFamCannedFood"},   {100, "strStructFamHarbor"},
        {101, "strStructFamVarious"},       {102, "strStructFamCity"},        {103, "strStructFamFort"},
        {104, "strStructFamColonialMinor"}, {105, "strStructFamColonialMajor"}, {106, "strStructFamColonialFort"},
        {107, "strStructFamDepot"},         {108, "strStructFamRailroad"},    {109, "strStructFamCollectionPoint"},
        {110, "strStructFamAcedemy"},       {111, "strStructFamHarborUpg"},   {112, "strStructFamFortUpg"},
        {113, "strStructFamDepotUpg"},      {114, "strStructFamLandAcademy"}, {115, "strStructFamNavalAcademy"}},
       {-1, 18, 29, 38, 49, 65, 99, 116, INT32_MIN, INT32_MAX}},
      {"ForceFilterText",
       ForceFilterText,
       {{501, "strFilLand"}, {502, "strFilNaval"}, {503, "strFilLowSupply"}, {504, "strFilLowAmmo"},
        {505, "strFilLowHealth"}, {506, "strFilLowCohesion"}, {507, "strFilCPPenalty"},
        {508, "strFilInCommandChain"}, {509, "strFilIndependent"}, {510, "strFilUnfixed"}, {511, "strFilFixed"}},
       {0, 1, 500, 512, -501, INT32_MIN, INT32_MAX}},
      {"DiploRequestStatusText",
       DiploRequestStatusText,
       {{0, "strDiploRequestNew"}, {4, "strDiploRequestAnsweredYes"}, {5, "strDiploRequestAnsweredNo"},
        {6, "strDiploTreatyInEffect"}, {7, "strDiploRequestNotAnswered"}},
       {-1, 1, 2, 3, 8, INT32_MIN, INT32_MAX}},
      {"AvailabilityText",
       AvailabilityText,
       {{0, "strAvailNone"}, {1, "strAvailVeryLow"}, {2, "strAvailLow"}, {3, "strAvailAverage"},
        {4, "strAvailHigh"}, {5, "strAvailVeryHigh"}, {6, "strAvailPlentyful"}},
       {-1, 7, INT32_MIN, INT32_MAX}},
      {"AbilityScopeText",
       AbilityScopeText,
       {{0, "strabiApplySelf"}, {1, "strabiApplyUnit"}, {2, "strabiApplyGroup"}, {3, "strabiApplyLeader"},
        {5, "strabiApplyAllTheaterIfCIC"}, {6, "strabiApplyStackIfGHQ"}, {7, "strabiApplyStackIfHQ"}},
       {-1, 4, 8, INT32_MIN, INT32_MAX}},
      {"AnyCodeText", AnyCodeText, {}, {-1, 0, 1, 7, 501, INT32_MIN, INT32_MAX}},
  };
  return tables;
}

// A clean parser and clean text globals for every test.
class CodeTextsTest : public ::testing::Test {
 protected:
  // The texts, aliases and settings are globals that outlive a test, so the fixture cannot rely on
  // what the test before it left behind.
  CodeTextsTest() { Reset(); }
  // The two paths are cleared here and not in Reset, because NamesInBothLanguages sets them once
  // and then calls Reset before each language. Clearing them in Reset would lose the place of its
  // file before the load.
  ~CodeTextsTest() override {
    Reset();
    SettingsFolder.clear();
    LocalStringsMask.clear();
  }
  // Also called inside tests, between two languages, so that a text or alias of the first language
  // cannot stand in for one missing in the second. It sets Language back to 0, so a test has to
  // choose its language after this call.
  static void Reset() {
    TFileParser::Reset();
    ResetLocalStrings();
    Language = 0;
    TurnsPerYear = 12;
  }
  // Every key global holds its own key name, so a result names the key it came from.
  static void NameEveryGlobalAfterItsKey() {
    // Writes through Target into the global itself, so the functions under test see the change at
    // once. A row may have no Target, and those rows are passed over because there is nothing to
    // write to.
    for (const LocalStringRow& row : LocalStringTable())
      if (row.Target) *row.Target = row.Key;
  }

  // As a member it is built before the constructor's body runs and destroyed after the
  // destructor's body, so both calls of Reset happen while it exists.
  ServiceScope Services;
};

// Every code of every table gives the text of its own key; the three that go
// through Localize give the key name itself while no alias names it.
TEST_F(CodeTextsTest, EveryCodeGivesItsKeyAndOtherCodesGiveUnknown) {
  // This also puts the text "strUnknown" into the strUnknown global, which is why the unnamed
  // codes below can be compared with that literal.
  NameEveryGlobalAfterItsKey();
  for (const CodeTable& table : Tables()) {
    // EXPECT and not ASSERT, so one run lists every wrong code of every table. The comparison is
    // by content, since Text returns a std::string.
    for (const auto& [code, key] : table.Named) EXPECT_EQ(table.Text(code), key) << table.Name << " " << code;
    for (int32_t code : table.Unnamed) EXPECT_EQ(table.Text(code), "strUnknown") << table.Name << " " << code;
  }
}

// The Localize members read aliases, not the key globals; the others read
// the globals; an unnamed code reads the strUnknown global either way.
TEST_F(CodeTextsTest, TheLocalizedMembersReadAliases) {
  // These texts differ from their key names, so a result shows whether it came from a global, from
  // an alias or from the fallback to the key name.
  strUnknown = "?";
  strRegularType = "Regular";
  TFileParser::AddAlias("$strAvailAverage", "Average");
  TFileParser::AddAlias("$strabiApplyStackIfHQ", "Stack if HQ");
  TFileParser::AddAlias("$strDiploRequestNew", "New");
  // A decoy: UnitTypeText must read the global of this key. If it went through the aliases, code 0
  // would give "not this one" instead of "Regular".
  TFileParser::AddAlias("$strRegularType", "not this one");
  EXPECT_EQ(AvailabilityText(3), "Average");
  // Code 2 is named but has no alias, so the result is its key without the '$'. Code 7 on the next
  // line is not named at all and gives the strUnknown global, here "?". The two kinds of missing
  // text must stay apart.
  EXPECT_EQ(AvailabilityText(2), "strAvailLow");
  EXPECT_EQ(AvailabilityText(7), "?");
  EXPECT_EQ(AbilityScopeText(7), "Stack if HQ");
  EXPECT_EQ(AbilityScopeText(4), "?");
  EXPECT_EQ(DiploRequestStatusText(0), "New");
  EXPECT_EQ(DiploRequestStatusText(1), "?");
  EXPECT_EQ(UnitTypeText(0), "Regular");
  EXPECT_EQ(UnitTypeText(-1), "?");
  EXPECT_EQ(AnyCodeText(0), "?");
}

// Texts and aliases loaded from a LocalStrings file in English and in French.
TEST_F(CodeTextsTest, NamesInBothLanguages) {
  // Declared before the loads and alive until the test ends, as the file read in both rounds lies
  // in this folder. Root is joined to "Settings" directly, so it has to end with a separator.
  TempFolder temp;
  SettingsFolder = temp.Root + "Settings";
  LocalStringsMask = temp.Root + "Settings\\LocalStrings*.csv";
  // The columns are key, English and French. The rows above GAMESTRINGS fill the key globals, the
  // '$' row below it becomes an alias. \xE9 is a single byte, not UTF-8, and the expected texts
  // hold the same byte, so loading must not convert it. A hex escape takes in all hex digits that
  // follow, so a letter from a to f right after it would need a split literal.
  temp.Write("Settings/LocalStrings.csv",
             "strUnknown;Unknown;Inconnu\r\n"
             "strCavalryType;Cavalry;Cavalerie\r\n"
             "strRailRoadDestroy;Destroyed railroad;Chemin de fer d\xE9truit\r\n"
             "strFamAllAir;All air units;Toutes unit\xE9s a\xE9riennes\r\n"
             "strColTypeUnknown;unexplored;inexplor\xE9\r\n"
             "GAMESTRINGS\r\n"
             "$strAvailPlentyful;Plentiful;Abondante\r\n");
  struct Expected {
    std::function<std::string(int32_t)> Text;
    int32_t Code;
    const char* English;
    const char* French;
  };
  // The cases cover both sources and both kinds of missing text. ColonialStatusText names -3, with
  // a text of its own, but not -4, which gives the unknown text. AvailabilityText 5 is named but
  // has no row in the file, so its key comes back in both languages.
  const std::vector<Expected> cases = {
      {UnitTypeText, 3, "Cavalry", "Cavalerie"},
      {UnitFamilyText, 51, "Cavalry", "Cavalerie"},
      {UnitFamilyText, 12000, "All air units", "Toutes unit\xE9s a\xE9riennes"},
      {NetworkTypeText, 131, "Destroyed railroad", "Chemin de fer d\xE9truit"},
      {ColonialStatusText, -3, "unexplored", "inexplor\xE9"},
      {ColonialStatusText, -4, "Unknown", "Inconnu"},
      {AvailabilityText, 6, "Plentiful", "Abondante"},
      {AvailabilityText, 5, "strAvailVeryHigh", "strAvailVeryHigh"},
      {PostureText, 9, "Unknown", "Inconnu"},
  };
  for (int32_t language : {0, 1}) {
    Reset();
    // Must stand between its neighbours: Reset would set it back to 0, and LoadLocalStrings needs
    // it to pick the column, as a global holds one text at a time.
    Language = language;
    LoadLocalStrings();
    for (const Expected& c : cases)
      EXPECT_EQ(c.Text(c.Code), language == 0 ? c.English : c.French) << c.Code << ", language " << language;
  }
}

// The demo mod names every code of every table in English and in French:
// each gives a text of its own, neither empty, nor the unknown text, nor a
// bare key name.
TEST_F(CodeTextsTest, DemoModNamesEveryCode) {
  for (int32_t language : {0, 1}) {
    Reset();
    // Follows Reset so that what the French round finds was loaded in that round and not left from
    // the English one.
    testing::LoadDemoModTexts(language);
    // With an empty strUnknown the comparison with it below would prove nothing, so the test stops
    // here instead of going on.
    ASSERT_FALSE(strUnknown.empty());
    for (const CodeTable& table : Tables()) {
      for (const auto& [code, key] : table.Named) {
        const std::string text = table.Text(code);
        EXPECT_FALSE(text.empty()) << table.Name << " " << code << ", language " << language;
        EXPECT_NE(text, strUnknown) << table.Name << " " << code << ", language " << language;
        // Catches a missing alias: Localize then gives the key name, which is neither empty nor
        // the unknown text and would pass the two checks above.
        EXPECT_NE(text, key) << table.Name << " " << code << ", language " << language;
      }
    }
  }
}

}  // namespace
}  // namespace tolk
