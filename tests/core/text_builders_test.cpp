// Tests of the texts built from numbers: costs, turn dates, remaining days and colonial labels, in two languages.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "core/assets.h"
#include "core/dates.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/local_texts.h"
#include "core/text_builders.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::ServiceScope;
using testing::TempFolder;

// Key, English, French: the texts the builders print. Every name differs
// from the others so that a swapped key shows.
const std::vector<std::string> TestStrings = {
    "strMoney;crown;couronne",
    "strMoneys;crowns;couronnes",
    "strCapital;capital;capital",
    "strCapitals;capitals;capitaux",
    "strOfficer;officer;officier",
    "strOfficers;officers;officiers",
    "strConscript;conscript;conscrit",
    "strConscripts;conscripts;conscrits",
    "strWSU;WSU;USG",
    "strWSUs;WSUs;USGs",
    "strSteel;steel;acier",
    "strSteels;steels;aciers",
    "strCoal;coal;charbon",
    "strCoals;coals;charbons",
    "strGoods;goods;biens",
    "strMineral;mineral;minerai",
    "strMinerals;minerals;minerais",
    "strRare;rare;rare",
    "strRares;rares;rares",
    "strOil;oil;p\xE9trole",
    "strOils;oils;p\xE9troles",
    "strSupplyAsset;supply;ravitaillement",
    "strSuppliesAsset;supplies;ravitaillements",
    "strAmmoAsset;ammo;munition",
    "strAmmosAsset;ammos;munitions",
    "strPowerAsset;power;\xE9nergie",
    "strPowersAsset;powers;\xE9nergies",
    "strMorale;morale;moral",
    "strVicPoints;VP;PV",
    "strPriceVar;inflation;hausse des prix",
    "strRiverPool;river;fluvial",
    "strRailPool;rail;ferroviaire",
    "strDiplomat;diplomat;diplomate",
    "strDiplomats;diplomats;diplomates",
    "strEngagementPt;EP;PE",
    "strEngagementPts;EPs;PEs",
    "strIsActive;active;actif",
    "strDay;day;jour",
    "strDays;days;jours",
    "strRemain;left;restants",
    "strUnknown;Unknown;Inconnu",
    "strColTypeProtectorat;protectorate;protectorat",
    "strColTypeColony;colony;colonie",
    "strTurn12_0;January;Janvier",
    "strTurn12_1;February;F\xE9vrier",
};

// A clean parser and clean text globals; texts loaded from a scratch
// Settings folder in the language asked for.
class TextBuildersTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so Temp.Root already names the scratch folder.
  // The paths have to point there before LoadTexts runs. Turn 1 falls in 1750 unless a test sets
  // another first year.
  TextBuildersTest() {
    Reset();
    SettingsFolder = Temp.Root + "Settings";
    LocalStringsMask = Temp.Root + "Settings\\LocalStrings*.csv";
    YearFirstTurn = 1750;
  }
  // Puts the globals back, because the tests of one program share them. This body runs before Temp
  // is destroyed.
  ~TextBuildersTest() override {
    Reset();
    SettingsFolder.clear();
    LocalStringsMask.clear();
    YearFirstTurn = 0;
  }
  // Also called between languages within a test. It leaves the paths and YearFirstTurn alone, so
  // the constructor's values survive a LoadTexts.
  static void Reset() {
    TFileParser::Reset();
    ResetLocalStrings();
    Language = 0;
    TurnsPerYear = 12;
  }
  // Writes TestStrings as a file with one key per row and reads it through the real loader.
  // Language must be set before LoadLocalStrings, since it chooses the column, and after Reset,
  // which puts it back to 0. A second call writes the same rows and loads the column of the new
  // language.
  void LoadTexts(int32_t language) {
    Reset();
    std::string file;
    for (const std::string& line : TestStrings) file += line + "\r\n";
    Temp.Write("Settings/LocalStrings.csv", file);
    Language = language;
    LoadLocalStrings();
  }

  ServiceScope Services;
  TempFolder Temp;
};

// Counters that are not listed stay 0, so an empty list is a cost of nothing. The order of the
// list has no effect on the text.
TAssetsRec Cost(const std::vector<std::pair<int, int32_t>>& counters) {
  TAssetsRec cost;
  for (const auto& [counter, value] : counters) cost.At(counter) = value;
  return cost;
}

// ---- Costs ----

struct CostCase {
  const char* Name;
  std::vector<std::pair<int, int32_t>> Counters;
  // Puts an "@" before each amount, not just before the first.
  bool WithAt;
  const char* English;
  const char* French;
};

TEST_F(TextBuildersTest, CostToTextPrintsTheNonZeroCountersInBothLanguages) {
  // A counter is printed only when it is not 0. Exactly 1 takes the singular, so -1 gives "-1
  // crowns". Counters such as acDays and acExtra1 leave no trace, not even a comma. The order is
  // the builder's own: the last case lists rail first, yet river is printed first.
  const std::vector<CostCase> cases = {
      {"empty", {}, false, "", ""},
      {"money 1 and steel 5", {{acMoney, 1}, {acSteel, 5}}, false, "1 crown, 5 steels", "1 couronne, 5 aciers"},
      {"with at", {{acMoney, 1}, {acSteel, 5}}, true, "@1 crown, @5 steels", "@1 couronne, @5 aciers"},
      {"minus one is plural", {{acMoney, -1}}, false, "-1 crowns", "-1 couronnes"},
      {"negative with at", {{acCoal, -40}}, true, "@-40 coals", "@-40 charbons"},
      {"inflation", {{acInflation, 3}}, false, "3 % inflation", "3 % hausse des prix"},
      {"inflation of one", {{acInflation, 1}}, true, "@1 % inflation", "@1 % hausse des prix"},
      {"largest", {{acMoney, INT32_MAX}}, false, "2147483647 crowns", "2147483647 couronnes"},
      {"smallest", {{acOil, INT32_MIN}}, false, "-2147483648 oils", "-2147483648 p\xE9troles"},
      {"never shown",
       {{acDays, 10}, {acForeignEntry, 1}, {acExtra1, 2}, {acExtra2, -3}, {acExtra3, 4}, {acExtra4, 5}},
       true, "", ""},
      {"hidden next to shown", {{acDays, 30}, {acOfficers, 1}, {acExtra4, 9}}, false, "1 officer", "1 officier"},
      {"river before rail", {{acRailPool, 2}, {acRiverPool, 1}}, false, "1 river, 2 rail", "1 fluvial, 2 ferroviaire"},
  };
  for (int32_t language : {0, 1}) {
    LoadTexts(language);
    for (const CostCase& c : cases)
      EXPECT_EQ(CostToText(Cost(c.Counters), c.WithAt), language == 0 ? c.English : c.French)
          << c.Name << ", language " << language;
  }
}

// Every counter set, once to 1 and once to 2: the whole display order, the
// singular and plural names, and the counters that never show.
TEST_F(TextBuildersTest, CostToTextFollowsTheDisplayOrder) {
  LoadTexts(0);
  TAssetsRec ones, twos;
  for (int i = 0; i < AssetCounterCount; ++i) {
    ones.At(i) = 1;
    twos.At(i) = 2;
  }
  // The counters that never show are set here as well, and 21 amounts are printed. Goods, morale,
  // VP, inflation, river and rail have one form for both 1 and 2.
  EXPECT_EQ(CostToText(ones, false),
            "1 crown, 1 capital, 1 officer, 1 conscript, 1 WSU, 1 steel, 1 coal, 1 goods, 1 mineral, 1 rare, "
            "1 oil, 1 supply, 1 ammo, 1 power, 1 morale, 1 VP, 1 % inflation, 1 river, 1 rail, 1 diplomat, 1 EP");
  EXPECT_EQ(CostToText(twos, true),
            "@2 crowns, @2 capitals, @2 officers, @2 conscripts, @2 WSUs, @2 steels, @2 coals, @2 goods, "
            "@2 minerals, @2 rares, @2 oils, @2 supplies, @2 ammos, @2 powers, @2 morale, @2 VP, @2 % inflation, "
            "@2 river, @2 rail, @2 diplomats, @2 EPs");
}

// ---- Turns as dates ----

struct CalendarCase {
  int32_t TurnsPerYear;
  int32_t Turn;
  int32_t Period;
  const char* Year;
};

TEST_F(TextBuildersTest, TurnOfYearAndYearFollowTheCalendar) {
  for (int i = 0; i < MaxTurnsPerYear; ++i) TurnNames[i] = "P" + std::to_string(i);
  // With n = Turn - 1, the period is |n| modulo the turns per year, and the year is 1750 plus n
  // divided by them, rounded toward zero. With 12 turns, turn -12 gives n = -13, period 1 and
  // 1749; turn 0 gives n = -1, period 1 and still 1750. For INT32_MIN, n lies one below the 32-bit
  // range and needs a wider type: with 4 turns the period is 1, where a wrapped n would give 3.
  const std::vector<CalendarCase> cases = {
      {4, 1, 0, "1750"},     {4, 4, 3, "1750"},     {4, 5, 0, "1751"},    {4, 0, 1, "1750"},
      {4, -1, 2, "1750"},    {4, -4, 1, "1749"},    {4, 13, 0, "1753"},
      {4, INT32_MAX, 2, "536872661"},  {4, INT32_MIN, 1, "-536869162"},
      {12, 1, 0, "1750"},    {12, 12, 11, "1750"},  {12, 13, 0, "1751"},  {12, 0, 1, "1750"},
      {12, -1, 2, "1750"},   {12, -11, 0, "1749"},  {12, -12, 1, "1749"}, {12, 29, 4, "1752"},
      {12, INT32_MAX, 6, "178958720"}, {12, INT32_MIN, 9, "-178955220"},
      {24, 1, 0, "1750"},    {24, 24, 23, "1750"},  {24, 25, 0, "1751"},  {24, 0, 1, "1750"},
      {24, -24, 1, "1749"},  {24, INT32_MAX, 6, "89480235"}, {24, INT32_MIN, 9, "-89476735"},
      {48, 1, 0, "1750"},    {48, 48, 47, "1750"},  {48, 49, 0, "1751"},  {48, 0, 1, "1750"},
      {48, 100, 3, "1752"},  {48, INT32_MAX, 30, "44740992"}, {48, INT32_MIN, 33, "-44737492"},
  };
  for (const CalendarCase& c : cases) {
    TurnsPerYear = c.TurnsPerYear;
    const std::string where = std::to_string(c.TurnsPerYear) + " turns a year, turn " + std::to_string(c.Turn);
    EXPECT_EQ(TurnOfYear(c.Turn), c.Period) << where;
    EXPECT_EQ(TurnYearText(c.Turn), c.Year) << where;
    EXPECT_EQ(TurnPeriodText(c.Turn), "P" + std::to_string(c.Period)) << where;
  }
}

TEST_F(TextBuildersTest, TurnYearTextStartsFromYearFirstTurn) {
  TurnsPerYear = 12;
  YearFirstTurn = 0;
  EXPECT_EQ(TurnYearText(13), "1");
  YearFirstTurn = -5;
  EXPECT_EQ(TurnYearText(1), "-5");
  // The sum goes past the 32-bit range without wrapping.
  YearFirstTurn = INT32_MAX;
  // 2147483646 / 12 gives 178956970 full years, which are added to 2147483647.
  EXPECT_EQ(TurnYearText(INT32_MAX), "2326440617");
}

// A calendar set without loading the turn names must neither divide by zero
// nor read past the names.
TEST_F(TextBuildersTest, AnUnloadedCalendarStaysInBounds) {
  for (int i = 0; i < MaxTurnsPerYear; ++i) TurnNames[i] = "P" + std::to_string(i);
  // A value of 0 or less counts as 12 turns a year: turn 14 comes 13 turns after the first, which
  // is one year and one period.
  for (int32_t turnsPerYear : {0, -12}) {
    TurnsPerYear = turnsPerYear;
    EXPECT_EQ(TurnOfYear(14), 1) << turnsPerYear;
    EXPECT_EQ(TurnYearText(14), "1751") << turnsPerYear;
    EXPECT_EQ(TurnPeriodText(14), "P1") << turnsPerYear;
  }
  // More turns a year than there are names. TurnOfYear counts on past the last name, while
  // TurnPeriodText gives "" from index 48 up, so turn 48 still reads "P47" and turn 49 reads
  // nothing. The year does use 100 turns: turn 101 is the first of 1751.
  TurnsPerYear = 100;
  EXPECT_EQ(TurnOfYear(48), 47);
  EXPECT_EQ(TurnPeriodText(48), "P47");
  EXPECT_EQ(TurnOfYear(49), 48);
  EXPECT_EQ(TurnPeriodText(49), "");
  EXPECT_EQ(TurnPeriodText(100), "");
  EXPECT_EQ(TurnYearText(101), "1751");
}

struct DateCase {
  int32_t Language;
  int32_t Turn;
  bool WithComma;
  const char* Expected;
};

// French and German put the period first; English, Spanish and further
// languages the year.
TEST_F(TextBuildersTest, TurnToDateTextOrdersTheWordsByLanguage) {
  // The names are set directly and not loaded, so Language changes only the order of the words.
  TurnNames[0] = "Jan";
  TurnNames[1] = "Feb";
  // Languages 1 and 3 put the period first. Values outside 0 to 3, here 4 and -1, put the year
  // first as 0 does. Without the comma the blank between the words stays.
  const std::vector<DateCase> cases = {
      {0, 1, true, "1750, Jan"},  {0, 1, false, "1750 Jan"},  {0, 14, true, "1751, Feb"},
      {1, 1, true, "Jan, 1750"},  {1, 1, false, "Jan 1750"},  {1, 14, false, "Feb 1751"},
      {2, 1, true, "1750, Jan"},  {3, 1, true, "Jan, 1750"},  {3, 0, false, "Feb 1750"},
      {4, 1, false, "1750 Jan"},  {-1, 1, true, "1750, Jan"},
  };
  for (const DateCase& c : cases) {
    Language = c.Language;
    EXPECT_EQ(TurnToDateText(c.Turn, c.WithComma), c.Expected)
        << "language " << c.Language << ", turn " << c.Turn << ", comma " << c.WithComma;
  }
}

TEST_F(TextBuildersTest, TurnToDateTextInBothLanguagesFromTheTexts) {
  LoadTexts(0);
  // The names come from the strTurn12_ keys, which fit the 12 turns a year that Reset sets. Turn
  // 14 is one year and one period after turn 1.
  EXPECT_EQ(TurnToDateText(1, true), "1750, January");
  EXPECT_EQ(TurnToDateText(14, false), "1751 February");
  LoadTexts(1);
  EXPECT_EQ(TurnToDateText(1, true), "Janvier, 1750");
  EXPECT_EQ(TurnToDateText(14, false), "F\xE9vrier 1751");
}

// ---- Remaining days ----

struct DaysCase {
  int32_t Days;
  const char* English;
  const char* French;
};

TEST_F(TextBuildersTest, RemainingDaysTextInBothLanguages) {
  // Zero days print the text for active without a number. Otherwise only exactly 1 takes the
  // singular, so negative counts are plural. The last word is one text for every count, hence "1
  // jour restants".
  const std::vector<DaysCase> cases = {
      {0, "active", "actif"},
      {1, "1 day left", "1 jour restants"},
      {2, "2 days left", "2 jours restants"},
      {-1, "-1 days left", "-1 jours restants"},
      {-2, "-2 days left", "-2 jours restants"},
      {365, "365 days left", "365 jours restants"},
      {INT32_MAX, "2147483647 days left", "2147483647 jours restants"},
      {INT32_MIN, "-2147483648 days left", "-2147483648 jours restants"},
  };
  for (int32_t language : {0, 1}) {
    LoadTexts(language);
    for (const DaysCase& c : cases)
      EXPECT_EQ(RemainingDaysText(c.Days), language == 0 ? c.English : c.French)
          << c.Days << " days, language " << language;
  }
}

// ---- Colonial labels ----

struct LabelCase {
  int32_t TextsFrom;  // the column the texts are loaded from
  int32_t Language;   // the language that orders the words
  // 1 is a protectorate and 2 a colony; others, such as 9 and -7, print the text for unknown.
  int32_t Status;
  const char* Expected;
};

// French and Spanish put the adjective after the status, feminine for a
// colony; the other languages put the masculine adjective first.
TEST_F(TextBuildersTest, ColonialStatusLabelOrdersAndAgreesByLanguage) {
  // "F" and "M" are the feminine and masculine adjectives passed in; an unknown status takes the
  // masculine. The test texts have only two language columns, so languages 2, 3 and 4 borrow one
  // of them and check the word order and the choice of adjective.
  const std::vector<LabelCase> cases = {
      {0, 0, 2, "Sahel: M colony"},     {0, 0, 1, "Sahel: M protectorate"}, {0, 0, 9, "Sahel: M Unknown"},
      {0, 3, 2, "Sahel: M colony"},     {0, 4, 1, "Sahel: M protectorate"},
      {1, 1, 2, "Sahel: colonie F"},    {1, 1, 1, "Sahel: protectorat M"},  {1, 1, -7, "Sahel: Inconnu M"},
      {1, 2, 2, "Sahel: colonie F"},    {1, 2, 1, "Sahel: protectorat M"},
  };
  for (const LabelCase& c : cases) {
    LoadTexts(c.TextsFrom);
    // Must come after LoadTexts, which sets Language to the column it loads and would overwrite
    // this value.
    Language = c.Language;
    EXPECT_EQ(ColonialStatusLabel("Sahel", c.Status, "F", "M"), c.Expected)
        << "language " << c.Language << ", status " << c.Status;
  }
}

// ---- The demo mod ----

// The text global of a key of the key table.
const std::string& TextOf(const std::string& key) {
  // Rows without a target are passed over. The result refers to the live global, so it follows
  // later loads.
  for (const LocalStringRow& row : LocalStringTable())
    if (row.Target && key == row.Key) return *row.Target;
  // A missing key fails the test without ending it, so the other keys are still checked. The
  // static empty text outlives the call, as the returned reference requires.
  ADD_FAILURE() << key << " is not in the key table";
  static const std::string none;
  return none;
}

// Every text the builders print exists in English and in French.
TEST_F(TextBuildersTest, DemoModHasTheTextsOfCostsDatesAndDays) {
  const char* keys[] = {
      "strMoney",      "strMoneys",        "strCapital",      "strCapitals",      "strOfficer",
      "strOfficers",   "strConscript",     "strConscripts",   "strWSU",           "strWSUs",
      "strSteel",      "strSteels",        "strCoal",         "strCoals",         "strGoods",
      "strMineral",    "strMinerals",      "strRare",         "strRares",         "strOil",
      "strOils",       "strSupplyAsset",   "strSuppliesAsset", "strAmmoAsset",    "strAmmosAsset",
      "strPowerAsset", "strPowersAsset",   "strMorale",       "strVicPoints",     "strPriceVar",
      "strRiverPool",  "strRailPool",      "strDiplomat",     "strDiplomats",     "strEngagementPt",
      "strEngagementPts", "strIsActive",   "strDay",          "strDays",          "strRemain",
      "strUnknown",
  };
  for (int32_t language : {0, 1}) {
    // Without this a text missing in French could still hold the English one loaded just before,
    // and pass.
    Reset();
    testing::LoadDemoModTexts(language);
    for (const char* key : keys) EXPECT_FALSE(TextOf(key).empty()) << key << ", language " << language;
    const bool french = language == 1;
    TAssetsRec cost;
    cost.Money = 1;
    cost.Steel = 5;
    cost.Inflation = 3;
    // These are the mod's own words, not those of TestStrings: its plural of steel carries no s,
    // and its French inflation text begins with "d'".
    EXPECT_EQ(CostToText(cost, false),
              french ? "1 couronne, 5 acier, 3 % d'inflation" : "1 crown, 5 steel, 3 % inflation");
    EXPECT_EQ(RemainingDaysText(1), french ? "1 jour restant(s)" : "1 day left");
    EXPECT_EQ(RemainingDaysText(3), french ? "3 jours restant(s)" : "3 days left");
    EXPECT_EQ(TurnToDateText(1, true), french ? "Janvier, 1750" : "1750, January");
  }
}

}  // namespace
}  // namespace tolk
