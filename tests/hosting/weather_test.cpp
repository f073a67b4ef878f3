// Tests of the weather model: its files, the two draws under a fixed seed, the spread, the seasons, the queries and the save block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dates.h"
#include "core/file_parser.h"
#include "core/log.h"
#include "core/random.h"
#include "hosting/weather.h"
#include "hosting/weather_world.h"
#include "map/areas.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CoastTerrain;
using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::ExpectedDraws;
using testing::PlainTerrain;
using testing::SeedGiving;
using testing::WeatherWorld;

// ---- Names, months and categories ----

TEST(WeatherNamesTest, WeatherCodesAreCaseSensitiveAndAnyOtherNameIsClear) {
  // Two codes have two names each: HarshWeather equals Frozen (3) and VHarshWeather equals
  // Blizzard (4). The trailing blank in "Snow " is not trimmed, which makes it an unknown name and
  // so clear.
  const std::vector<std::pair<const char*, int32_t>> cases = {
      {"Mud", 1},    {"Snow", 2},     {"Frozen", 3}, {"HarshWeather", 3}, {"Blizzard", 4}, {"VHarshWeather", 4},
      {"Clear", 0},  {"snow", 0},     {"MUD", 0},    {"Snow ", 0},        {"", 0},         {"Rain", 0}};
  for (const auto& [name, code] : cases) EXPECT_EQ(WeatherCode(name), code) << name;
}

TEST(WeatherNamesTest, MonthNamesFollowTheCalendar) {
  struct Case {
    int32_t turnsPerYear, turn;
    const char* month;
  };
  // The month comes from the distance to turn 1, taken without its sign and spread over the year.
  // With 48 turns a month lasts four, so turn 5 gives (5 - 1) / 4 = 1, February; with 4 turns each
  // step is three months, so turn 2 is April. A calendar of 6 turns or 1 turn has no month names
  // and gives an empty string.
  const std::vector<Case> cases = {
      {4, 1, "January"},   {4, 2, "April"},     {4, 3, "July"},      {4, 4, "October"}, {4, 5, "January"},
      {12, 1, "January"},  {12, 12, "December"}, {12, 13, "January"}, {12, 0, "February"},  // |0 - 1| = 1
      {12, -1, "March"},   {24, 1, "January"},  {24, 2, "January"},  {24, 3, "February"}, {24, 24, "December"},
      {48, 4, "January"},  {48, 5, "February"}, {48, 48, "December"}, {6, 1, ""},          {1, 1, ""},
      {12, INT32_MIN, "October"},  // |-2147483649| mod 12 = 9, the tenth month, worked out in 64 bits
  };
  for (const Case& c : cases) {
    SetCalendar(c.turnsPerYear);
    EXPECT_EQ(MonthName(c.turn), c.month) << c.turnsPerYear << " turns a year, turn " << c.turn;
  }
  // The calendar is shared state that outlives the test, so the last case's value must not be left
  // behind for the tests that count on 12 turns a year.
  SetCalendar(12);
}

// ---- Creation ----

TEST(WeatherCreateTest, WithoutAnAreasFileEveryGrandAreaIsAWeatherAreaAndEveryPatternFileIsRead) {
  WeatherWorld world;
  // The weight "x" is no number, yet loading keeps it as text; the value list below still holds
  // "Frozen|x".
  world.WriteWeatherFile("North.ini", {"North|January|Other|Snow|20", "North|January|Hills|Frozen|x"});
  world.WriteWeatherFile("Deep/Sea.ini", {"Sea|January|CoastalWaters|Mud|3", "", "Sea|May|Short"});
  // Its row is missing from the keys below, so a .txt file in the weather folder is not read for
  // patterns.
  world.WriteWeatherFile("notes.txt", {"North|January|Other|Mud|1"});
  auto weather = world.MakeWeather();

  EXPECT_EQ(weather->WeatherAreas.WriteToStr(), "0|1|");
  EXPECT_EQ(RegionDefs->Get(0)->WeatherArea, 0);
  EXPECT_EQ(RegionDefs->Get(3)->WeatherArea, 0);
  EXPECT_EQ(RegionDefs->Get(4)->WeatherArea, 1);
  // The sorted listing puts the subfolder's file first; keys and values keep
  // their text as written, and a short row gets empty fields.
  const std::vector<std::string> keys = {"Sea|January|CoastalWaters", "Sea|May|Short", "North|January|Other",
                                         "North|January|Hills"};
  const std::vector<std::string> values = {"Mud|3", "|", "Snow|20", "Frozen|x"};
  // Four entries come from five lines, as the blank line in the sea's file adds none. Keys and
  // values are parallel lists: the same index in both belongs to one row.
  EXPECT_EQ(weather->PatternKeys, keys);
  EXPECT_EQ(weather->PatternValues, values);
  EXPECT_EQ(weather->PatternFileCount, 2);
  EXPECT_EQ(CountLogLinesWith({"TWeather.Create", " 2  Weathers patterns loaded, from  1 files."}), 1);
  EXPECT_EQ(std::vector<int32_t>(5, 0), weather->RegionWeather);
}

TEST(WeatherCreateTest, TheAreasFileNamesTheWeatherAreasAndItsBadLinesAreLogged) {
  WeatherWorld world;
  // The alias has to exist before MakeWeather, since the areas file is read while the weather is
  // created.
  TFileParser::AddAlias("$NorthArea", "0");
  world.WriteWeatherFile("WeatherAreas.ini", {"$NorthArea", "", "1", "$Nowhere", "2"});
  // The areas file is recognised in a subfolder and in lower case too. The row inside looks like a
  // valid pattern on purpose: if the file were taken for a pattern file, there would be two keys
  // instead of one.
  world.WriteWeatherFile("Sub/weatherareas.ini", {"North|January|Other|Snow|20"});
  world.WriteWeatherFile("Patterns.ini", {"North|January|Other|Snow|20"});
  {
    auto weather = world.MakeWeather();
    // The unknown alias counts as area 0; area 2 is a weather area although
    // it is no Grand Area. A region in several weather areas keeps the last.
    EXPECT_EQ(weather->WeatherAreas.WriteToStr(), "0|1|0|2|");
    EXPECT_EQ(RegionDefs->Get(0)->WeatherArea, 2);
    EXPECT_EQ(RegionDefs->Get(2)->WeatherArea, 0);
    EXPECT_EQ(CountLogLinesWith({"[Error", "Unable to find the UID for Weather Area of alias", "$Nowhere"}), 1);
    EXPECT_EQ(CountLogLines("has no internal name set"), 0);
    // Neither spelling of the areas file is read as patterns.
    EXPECT_EQ(weather->PatternKeys.size(), 1u);
    EXPECT_EQ(CountLogLines(" 1  Weathers patterns loaded, from  2 files."), 1);
  }
  // The missing name is reported during creation, so the name is cleared first and a second
  // weather is built to bring the message out.
  Areas->Get(1)->InternalName.clear();
  ResetLogger();
  auto weather = world.MakeWeather();
  EXPECT_EQ(CountLogLinesWith({"[Error", "Area #", "1", "has no internal name set (AreasExtInfos file)"}), 1);
}

TEST(WeatherCreateTest, AnEmptyAreasFileLeavesNoWeatherAreaAndIsReportedByPrototypeMode) {
  for (const bool prototype : {false, true}) {
    WeatherWorld world;
    sysIsPrototype = prototype;
    world.WriteWeatherFile("WeatherAreas.ini", {});
    auto weather = world.MakeWeather();
    // An existing but empty areas file does not fall back to the Grand Areas as a missing file
    // does; the list simply stays empty.
    EXPECT_EQ(weather->WeatherAreas.Count(), 0);
    // Prototype mode changes only the level the message is logged at, not its text or the
    // resulting list.
    const char* level = prototype ? "(Reporting)" : "[Error";
    EXPECT_EQ(CountLogLinesWith({level, "Weather definition file exists, but is empty."}), 1) << prototype;
  }
}

TEST(WeatherCreateTest, AMissingOwnerIsCritical) {
  WeatherWorld world;
  // Built directly instead of through the world, so that a null owner can be passed in; the
  // constructor must log this and return.
  TWeather weather(nullptr, 1);
  EXPECT_EQ(CountLogLinesWith({"[Critical", "TWeather.Create", "Owner is not a GameSim"}), 1);
}

TEST(WeatherCreateTest, CandidatesAreTheFirstFiveMatchesInFileOrderWhateverTheCase) {
  WeatherWorld world;
  std::vector<std::string> lines;
  for (int i = 0; i < 7; ++i) lines.push_back("North|January|Other|Mud|" + std::to_string(i));
  // Inserted at index 2, the upper-case row becomes the third match. Eight rows then share the key
  // when case is ignored, and the limit of five cuts off Mud|4 to Mud|6.
  lines.insert(lines.begin() + 2, "NORTH|january|OTHER|Snow|9");
  lines.push_back("North|February|Other|Mud|1");
  world.WriteWeatherFile("North.ini", lines);
  auto weather = world.MakeWeather();

  const std::vector<int32_t> first = weather->FindCandidates("north|JANUARY|other");
  ASSERT_EQ(first.size(), 5u);
  std::vector<std::string> values;
  for (const int32_t index : first) values.push_back(weather->PatternValues[static_cast<size_t>(index)]);
  EXPECT_EQ(values, (std::vector<std::string>{"Mud|0", "Mud|1", "Snow|9", "Mud|2", "Mud|3"}));
  EXPECT_EQ(weather->FindCandidates("North|February|Other").size(), 1u);
  EXPECT_TRUE(weather->FindCandidates("North|March|Other").empty());
  // SearchText builds the key in upper case from the area's name, the month and the category of
  // the region's terrain. FindCandidates ignores case, so such a key matches rows written in any
  // case.
  EXPECT_EQ(weather->SearchText(0, "January", 1), "NORTH|JANUARY|HILLS");
  EXPECT_EQ(weather->SearchText(1, "May", 4), "SEA|MAY|COASTALWATERS");
}

TEST(WeatherCreateTest, AKeyThatComesBackAfterAnotherOrInTheNextFileAddsToItsOwnCandidates) {
  WeatherWorld world;
  // The January rows are split by a February row and go on in the second file. An index that kept
  // only one unbroken run of rows for a key would lose some of them.
  world.WriteWeatherFile("North1.ini", {"North|January|Other|Mud|0", "North|February|Other|Mud|1",
                                        "north|january|other|Snow|2", "North|January|Other|Rain|3"});
  world.WriteWeatherFile("North2.ini", {"NORTH|JANUARY|OTHER|Clear|4", "North|February|Other|Snow|5"});
  auto weather = world.MakeWeather();

  auto valuesOf = [&](const std::string& text) {
    std::vector<std::string> values;
    for (const int32_t index : weather->FindCandidates(text))
      values.push_back(weather->PatternValues[static_cast<size_t>(index)]);
    return values;
  };
  // Candidates stay in the order the rows were read, North1.ini before North2.ini. That order
  // matters to the severity draw, which goes by a row's position.
  EXPECT_EQ(valuesOf("North|January|Other"), (std::vector<std::string>{"Mud|0", "Snow|2", "Rain|3", "Clear|4"}));
  EXPECT_EQ(valuesOf("North|February|Other"), (std::vector<std::string>{"Mud|1", "Snow|5"}));
}

TEST(WeatherCreateTest, RowsOfAnyFieldCountGiveTheirFirstFiveFieldsAndNeighbourKeysStayApart) {
  WeatherWorld world;
  // Rows are cut or padded to five fields, the first three forming the key and the last two the
  // value. "North" alone becomes the key "North||" with the value "|", and "|||Fog|4" has three
  // empty key fields, so its key is "||".
  world.WriteWeatherFile("Rows.ini", {"North|January|Other|Mud|1|extra|more", "North|January|Otter|Snow|2",
                                      "North|January|Other|Rain|3|", "North|January|Other|Clear",
                                      "North|January|", "North|January", "North", "|||Fog|4"});
  auto weather = world.MakeWeather();

  const std::vector<std::string> keys = {"North|January|Other", "North|January|Otter", "North|January|Other",
                                         "North|January|Other", "North|January|",      "North|January|",
                                         "North||",             "||"};
  const std::vector<std::string> values = {"Mud|1", "Snow|2", "Rain|3", "Clear|", "|", "|", "|", "Fog|4"};
  EXPECT_EQ(weather->PatternKeys, keys);
  EXPECT_EQ(weather->PatternValues, values);
  auto valuesOf = [&](const std::string& text) {
    std::vector<std::string> found;
    for (const int32_t index : weather->FindCandidates(text))
      found.push_back(weather->PatternValues[static_cast<size_t>(index)]);
    return found;
  };
  // A key of the same length as the row before's, one letter apart, is a key of its own.
  EXPECT_EQ(valuesOf("North|January|Other"), (std::vector<std::string>{"Mud|1", "Rain|3", "Clear|"}));
  EXPECT_EQ(valuesOf("North|January|Otter"), (std::vector<std::string>{"Snow|2"}));
  // "North|January|" and "North|January" end up with the same key once padded, so both rows are
  // found under it.
  EXPECT_EQ(valuesOf("north|january|"), (std::vector<std::string>{"|", "|"}));
  EXPECT_EQ(valuesOf("||"), (std::vector<std::string>{"Fog|4"}));
}

// ---- The plain draw ----

class WeatherDrawTest : public ::testing::Test {
 protected:
  // GoogleTest creates a new fixture object for each test, so files, areas and regions altered by
  // one test do not reach the next through this world.
  WeatherWorld World;
};

TEST_F(WeatherDrawTest, ThePlainDrawPicksEachRegionByWeightAndSpreadsToItsCategory) {
  // January (turn 1 of 12). Region order in North: 0 plain, 1 hills, 2 plain, 3 woods.
  std::vector<std::string> lines = WeatherWorld::Rows("North", "January", "Other", {50, 30, 20, 0, 0});
  for (const auto& row : WeatherWorld::Rows("North", "January", "Hills", {10, 10, 80, 0, 0})) lines.push_back(row);
  // The sea has only two rows. The plain draw works with however many it finds, unlike the
  // severity draw, which needs all five.
  for (const auto& row : WeatherWorld::Rows("Sea", "January", "CoastalWaters", {60, 40})) lines.push_back(row);
  World.WriteWeatherFile("Patterns.ini", lines);
  auto weather = World.MakeWeather();

  for (const uint32_t seed : {7u, 123456789u, 4000000000u}) {
    SetRandSeed(seed);
    ASSERT_TRUE(weather->CalcWeathers(1));
    // Ardmoor draws first among 100 tickets (50 clear, 30 mud, 20 snow) and
    // hands its weather to Corvel and Dunmere, whose category is also
    // "Other"; Brenn, not drawn yet when the plain spread, draws among its
    // own 100 (10 clear, 10 mud, 80 snow); Grey Sound among 100 (60 clear,
    // 40 mud). Three draws in all.
    const std::vector<int32_t> draws = ExpectedDraws(seed, {100, 100, 100});
    // Tickets are numbered from 0, so draws 0 to 49 are clear, 50 to 79 mud and 80 to 99 snow.
    const int32_t plain = draws[0] < 50 ? 0 : draws[0] < 80 ? 1 : 2;
    const int32_t hills = draws[1] < 10 ? 0 : draws[1] < 20 ? 1 : 2;
    const int32_t sea = draws[2] < 60 ? 0 : 1;
    EXPECT_EQ(weather->RegionWeather, (std::vector<int32_t>{plain, hills, plain, plain, sea})) << seed;
    // Exactly three draws for five regions: passing weather on to regions of the same category
    // must not consume random numbers, or later draws would shift for a given seed.
    EXPECT_EQ(GetRandSeed(), testing::SeedAfter(seed, 3)) << seed;
  }
}

TEST_F(WeatherDrawTest, TheSameSeedDrawsTheSameWeather) {
  std::vector<std::string> lines = WeatherWorld::Rows("North", "March", "Other", {20, 20, 20, 20, 20});
  for (const auto& row : WeatherWorld::Rows("North", "March", "Hills", {20, 20, 20, 20, 20})) lines.push_back(row);
  for (const auto& row : WeatherWorld::Rows("Sea", "March", "CoastalWaters", {20, 20, 20, 20, 20}))
    lines.push_back(row);
  World.WriteWeatherFile("Patterns.ini", lines);
  auto weather = World.MakeWeather();
  for (const bool severity : {false, true}) {
    SetRandSeed(99);
    ASSERT_TRUE(severity ? weather->CalcWeathersAlt(3) : weather->CalcWeathers(3));
    // A copy is needed, because the second draw writes into the same vector.
    const std::vector<int32_t> first = weather->RegionWeather;
    const uint32_t after = GetRandSeed();
    SetRandSeed(99);
    ASSERT_TRUE(severity ? weather->CalcWeathersAlt(3) : weather->CalcWeathers(3));
    EXPECT_EQ(weather->RegionWeather, first);
    // An equal seed afterwards shows that both runs also took the same number of random draws,
    // which equal weather alone would not prove.
    EXPECT_EQ(GetRandSeed(), after);
  }
}

TEST_F(WeatherDrawTest, WeightsOfZeroNeverWinAndNoTicketsMeansClear) {
  std::vector<std::string> lines = WeatherWorld::Rows("North", "January", "Other", {0, 0, 5, 0, -3});
  for (const auto& row : WeatherWorld::Rows("North", "January", "Hills", {0, 0, 0, 0, 0})) lines.push_back(row);
  // A weight that is not a number holds no tickets, so the sea has an empty bag and stays clear.
  lines.push_back("Sea|January|CoastalWaters|Mud|many");
  World.WriteWeatherFile("Patterns.ini", lines);
  auto weather = World.MakeWeather();
  for (const uint32_t seed : {1u, 2u, 3u, 77u, 31337u}) {
    SetRandSeed(seed);
    ASSERT_TRUE(weather->CalcWeathers(1));
    // Only the plain's snow holds tickets; the hills, drawn after the plain,
    // hold none and stay clear.
    EXPECT_EQ(weather->RegionWeather, (std::vector<int32_t>{2, 0, 2, 2, 0})) << seed;
  }
  // Only the plain's bag was drawn from.
  SetRandSeed(5);
  ASSERT_TRUE(weather->CalcWeathers(1));
  // The hills and the sea have no tickets, and an empty bag takes no draw. The random sequence
  // therefore moves on by one step only.
  EXPECT_EQ(GetRandSeed(), testing::SeedAfter(5, 1));
}

TEST_F(WeatherDrawTest, HigherGroundKeepsAtLeastTheWeatherOfLowerGroundDrawnAfterIt) {
  // The area lists the hills before the plain: the hills draw mud first,
  // then the plain draws snow and lifts them. The woods, "Other" like the
  // plain, take the plain's snow by the spread.
  Areas->Get(0)->Clear();
  // Regions are drawn in the order they are added here, so this order decides which ground is
  // drawn first.
  for (const int32_t region : {1, 0, 3}) Areas->Get(0)->Add(region);
  // With a single ticket in the bag the result is certain: the hills must draw mud. No seed has to
  // be chosen.
  std::vector<std::string> lines = WeatherWorld::Rows("North", "January", "Hills", {0, 1, 0, 0, 0});
  for (const auto& row : WeatherWorld::Rows("North", "January", "Other", {0, 0, 1, 0, 0})) lines.push_back(row);
  World.WriteWeatherFile("Patterns.ini", lines);
  auto weather = World.MakeWeather();
  ASSERT_TRUE(weather->CalcWeathers(1));
  // Corvel (2) is in no weather area's list now and is never drawn.
  EXPECT_EQ(weather->RegionWeather, (std::vector<int32_t>{2, 2, -1, 2, 0}));

  // Weather drawn on the high ground is never lowered by the plain.
  World.WriteWeatherFile("Patterns.ini", [] {
    // This time the hills draw frozen (3) and the plain mud (1). Raising takes the higher of the
    // two codes, so the hills must keep their 3.
    std::vector<std::string> rows = WeatherWorld::Rows("North", "January", "Hills", {0, 0, 0, 1, 0});
    for (const auto& row : WeatherWorld::Rows("North", "January", "Other", {0, 1, 0, 0, 0})) rows.push_back(row);
    return rows;
  }());
  // Pattern files are read at creation only, so the rewritten file takes effect through a new
  // weather object.
  weather = World.MakeWeather();
  ASSERT_TRUE(weather->CalcWeathers(1));
  EXPECT_EQ(weather->RegionWeather[1], 3);
  EXPECT_EQ(weather->RegionWeather[0], 1);
}

// Only strictly higher ground is raised: the coast, at the plain's
// hierarchy (0), keeps the mud it drew before the plain drew snow. (The hills,
// above the plain, are raised: HigherGroundKeepsAtLeastTheWeatherOfLowerGroundDrawnAfterIt.)
TEST_F(WeatherDrawTest, GroundAtTheSameHierarchyIsNotRaised) {
  Areas->Get(0)->Clear();
  // The coast joins North's list ahead of the plain. It is therefore looked up under North's name,
  // which is why its rows below are written for North, and it has its mud before the plain draws.
  for (const int32_t region : {4, 0}) Areas->Get(0)->Add(region);
  std::vector<std::string> lines = WeatherWorld::Rows("North", "January", "CoastalWaters", {0, 1, 0, 0, 0});
  for (const auto& row : WeatherWorld::Rows("North", "January", "Other", {0, 0, 1, 0, 0})) lines.push_back(row);
  World.WriteWeatherFile("Patterns.ini", lines);
  auto weather = World.MakeWeather();
  ASSERT_TRUE(weather->CalcWeathers(1));
  EXPECT_EQ(weather->RegionWeather[4], 1) << "Grey Sound keeps its mud";
  EXPECT_EQ(weather->RegionWeather[0], 2);
}

TEST_F(WeatherDrawTest, ATutorialIsClearEverywhere) {
  // Snow holds the only ticket, so an ordinary game would have snow on the plain. The clear result
  // can come only from the tutorial setting.
  World.WriteWeatherFile("Patterns.ini", WeatherWorld::Rows("North", "January", "Other", {0, 0, 1, 0, 0}));
  World.Tutorial = true;
  auto weather = World.MakeWeather();
  SetRandSeed(11);
  ASSERT_TRUE(weather->CalcWeathers(1));
  EXPECT_EQ(weather->RegionWeather, std::vector<int32_t>(5, 0));
  // The untouched seed shows that a tutorial skips the draw altogether instead of drawing and
  // discarding the result.
  EXPECT_EQ(GetRandSeed(), 11u);
  ASSERT_TRUE(weather->CalcWeathersAlt(1));
  EXPECT_EQ(weather->RegionWeather, std::vector<int32_t>(5, 0));
}

TEST_F(WeatherDrawTest, WithoutWeatherAreasEveryRegionIsClearAfterEitherDraw) {
  World.WriteWeatherFile("WeatherAreas.ini", {});
  World.WriteWeatherFile("Patterns.ini", WeatherWorld::Rows("North", "January", "Other", {0, 0, 1, 0, 0}));
  auto weather = World.MakeWeather();
  // Region 2 is given a blizzard before each of the two draws. Without it the clear result could
  // be just the starting state and would not show that the draw resets the regions.
  weather->SetWeather(2, 4);
  ASSERT_TRUE(weather->CalcWeathers(1));
  EXPECT_EQ(weather->RegionWeather, std::vector<int32_t>(5, 0));
  weather->SetWeather(2, 4);
  ASSERT_TRUE(weather->CalcWeathersAlt(1));
  EXPECT_EQ(weather->RegionWeather, std::vector<int32_t>(5, 0));
}

TEST_F(WeatherDrawTest, EachDrawWritesItsSettingsToTheHostLog) {
  World.WriteWeatherFile("Patterns.ini", {});
  auto weather = World.MakeWeather();
  AltWeatherCalc = false;
  // The two settings get opposite values, so a log that mixed them up would not pass.
  weaUniqueDiceRoll = true;
  ASSERT_TRUE(weather->CalcWeathers(1));
  // The host log holds exactly two lines, one for each setting, even though no pattern was loaded.
  EXPECT_EQ(LogBuffers[ChannelHost].size(), 2u);
  EXPECT_EQ(CountLogLinesWith({"AltWeatherCalc", "False"}), 1);
  EXPECT_EQ(CountLogLinesWith({"weaUniqueDiceRoll", "True"}), 1);
}

// ---- The severity draw ----

TEST_F(WeatherDrawTest, TheSeverityDieFindsTheFirstCumulativeWeightAtOrAboveIt) {
  // Weights 40, 30, 20, 10 give the sums 40, 70, 90, 100; the blizzard row
  // must be there but is never drawn.
  World.WriteWeatherFile("WeatherAreas.ini", {"1"});
  // Only the sea is a weather area here, so one die is thrown and it is the first draw after the
  // seed is set.
  World.WriteWeatherFile("Patterns.ini", WeatherWorld::Rows("Sea", "January", "CoastalWaters", {40, 30, 20, 10, 50}));
  auto weather = World.MakeWeather();
  // Each pair of dice stands on either side of a sum: 40 is still clear and 41 is mud, 70 is mud
  // and 71 snow, 90 is snow and 91 frozen. A die equal to a sum belongs to that row.
  const std::vector<std::pair<int32_t, int32_t>> cases = {{1, 0},  {40, 0}, {41, 1},  {70, 1},
                                                          {71, 2}, {90, 2}, {91, 3}, {100, 3}};
  for (const auto& [die, code] : cases) {
    // The generator yields 0 to 99 and the die runs from 1 to 100, hence the draw that is wanted
    // is one less than the die.
    SetRandSeed(SeedGiving({100}, {die - 1}));
    ASSERT_TRUE(weather->CalcWeathersAlt(1));
    EXPECT_EQ(weather->GetWeather(4), code) << "die " << die;
    EXPECT_EQ(CountLogLinesWith({"Weather severity dice for area", "1", "Sea", ":", std::to_string(die)}), 1);
    // The log would otherwise pile up over the cases, and the dice messages of earlier passes
    // would still be there to be counted.
    ResetLogger();
  }
}

TEST_F(WeatherDrawTest, AboveTheFourthSumTheSeverityDrawGivesBlizzard) {
  World.WriteWeatherFile("WeatherAreas.ini", {"1"});
  // The sums are 10, 20, 30 and 40. Any die above 40 falls through to blizzard, although the
  // blizzard row itself has weight 0: its weight is not looked at.
  World.WriteWeatherFile("Patterns.ini", WeatherWorld::Rows("Sea", "January", "CoastalWaters", {10, 10, 10, 10, 0}));
  auto weather = World.MakeWeather();
  for (const int32_t die : {41, 100}) {
    SetRandSeed(SeedGiving({100}, {die - 1}));
    ASSERT_TRUE(weather->CalcWeathersAlt(1));
    EXPECT_EQ(weather->GetWeather(4), 4) << die;
  }
}

TEST_F(WeatherDrawTest, OneDiePerAreaOrOneForAllWithTheUniqueRoll) {
  std::vector<std::string> lines = WeatherWorld::Rows("North", "January", "Other", {50, 50, 0, 0, 0});
  for (const auto& row : WeatherWorld::Rows("North", "January", "Hills", {50, 50, 0, 0, 0})) lines.push_back(row);
  for (const auto& row : WeatherWorld::Rows("Sea", "January", "CoastalWaters", {50, 50, 0, 0, 0}))
    lines.push_back(row);
  World.WriteWeatherFile("Patterns.ini", lines);
  auto weather = World.MakeWeather();

  // Separate dice: North throws 30 (clear everywhere), the sea 80 (mud).
  weaUniqueDiceRoll = false;
  // Draws 29 and 79 are the dice 30 and 80. With the sums 50 and 100, a die of 30 is clear and a
  // die of 80 is mud.
  SetRandSeed(SeedGiving({100, 100}, {29, 79}));
  ASSERT_TRUE(weather->CalcWeathersAlt(1));
  EXPECT_EQ(weather->RegionWeather, (std::vector<int32_t>{0, 0, 0, 0, 1}));
  EXPECT_EQ(CountLogLinesWith({"Weather severity dice for area", "North", "30"}), 1);
  EXPECT_EQ(CountLogLinesWith({"Weather severity dice for area", "Sea", "80"}), 1);

  // One die for all: the sea takes North's 30.
  ResetLogger();
  weaUniqueDiceRoll = true;
  // The same pair of draws as above, so the second would again make the sea muddy. Only the
  // changed setting can explain that the sea is clear now.
  const uint32_t seed = SeedGiving({100, 100}, {29, 79});
  SetRandSeed(seed);
  ASSERT_TRUE(weather->CalcWeathersAlt(1));
  EXPECT_EQ(weather->RegionWeather, (std::vector<int32_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(CountLogLinesWith({"Weather severity dice for area", "Sea", "30"}), 1);
  // One step of the generator for two areas: the second die is not thrown and thrown away, it is
  // not thrown at all.
  EXPECT_EQ(GetRandSeed(), testing::SeedAfter(seed, 1));
}

TEST_F(WeatherDrawTest, TooFewPatternsAreAnErrorAndTheRegionIsClearWithoutEndingTheProgram) {
  std::vector<std::string> lines = WeatherWorld::Rows("North", "January", "Other", {0, 0, 100, 0, 0});
  // Only four rows, though they already hold the whole weight of 100. The missing row alone makes
  // the hills fall back to clear, whatever the die shows.
  for (const auto& row : WeatherWorld::Rows("North", "January", "Hills", {0, 0, 100, 0})) lines.push_back(row);
  World.WriteWeatherFile("Patterns.ini", lines);
  auto weather = World.MakeWeather();
  for (const bool fullDebug : {false, true}) {
    // Full debug mode must change neither the weather nor the messages, and above all must not
    // turn the missing row into a request to end the program.
    FullDebug = fullDebug;
    ResetLogger();
    // Draw 49 is die 50. The plain's sums are 0, 0 and 100, so the third row, snow, is the first
    // to reach it.
    SetRandSeed(SeedGiving({100}, {49}));
    ASSERT_TRUE(weather->CalcWeathersAlt(1));
    // The plain draws snow (die 50) and hands it on to the other "Other"
    // regions; the hills, missing their fifth row, fall back to clear, and so
    // does the sea, which has no rows at all.
    EXPECT_EQ(weather->RegionWeather, (std::vector<int32_t>{2, 0, 2, 2, 0}));
    EXPECT_EQ(CountLogLinesWith({"[Error", "CalcWeathers", "Missing entries when searching this pattern",
                                 "NORTH|JANUARY|HILLS", "when checking region", "1"}),
              1);
    EXPECT_EQ(CountLogLinesWith({"Missing entries", "SEA|JANUARY|COASTALWATERS", "when checking region", "4"}), 1);
    EXPECT_EQ(CountLogLines("[Critical"), 0);
    EXPECT_EQ(World.Services.Termination.Requests, 0);
  }
  // FullDebug is a global switch and the loop leaves it on, so it is turned off for the tests that
  // follow.
  FullDebug = false;
}

TEST_F(WeatherDrawTest, ACandidateOutOfItsPlaceIsReportedAndStillStandsForItsPosition) {
  World.WriteWeatherFile("WeatherAreas.ini", {"1"});
  // Snow and mud have changed places. The severity draw expects the rows in the order of the
  // weather codes, so the second and third are out of place while the other three are right.
  World.WriteWeatherFile("Patterns.ini", {"Sea|January|CoastalWaters|Clear|10", "Sea|January|CoastalWaters|Snow|10",
                                          "Sea|January|CoastalWaters|Mud|10", "Sea|January|CoastalWaters|Frozen|10",
                                          "Sea|January|CoastalWaters|Blizzard|60"});
  auto weather = World.MakeWeather();
  // Die 15 lies between the sums 10 and 20, which selects the second row.
  SetRandSeed(SeedGiving({100}, {14}));
  ASSERT_TRUE(weather->CalcWeathersAlt(1));
  EXPECT_EQ(weather->GetWeather(4), 1);  // die 15: the second row, whatever it names
  EXPECT_EQ(CountLogLinesWith({"[Error", "TWeather.CalcWeathers", "Data error in pattern", "Snow|10", "Region", "4"}),
            1);
  EXPECT_EQ(CountLogLinesWith({"Data error in pattern", "Mud|10"}), 1);
  // Both misplaced rows are reported, not just the one the die selected, and the rows in their
  // right place cause no message.
  EXPECT_EQ(CountLogLines("Data error in pattern"), 2);
}

// ---- Setting and reading a region's weather ----

TEST_F(WeatherDrawTest, SetAndGetWeatherCheckTheRegionUID) {
  World.WriteWeatherFile("Patterns.ini", {});
  auto weather = World.MakeWeather();
  weather->SetWeather(3, 4);
  EXPECT_EQ(weather->GetWeather(3), 4);
  // The valid UIDs are 0 to 4, so these are one below the range, one above it and the largest
  // 32-bit value.
  for (const int32_t uid : {-1, 5, INT32_MAX}) {
    ResetLogger();
    weather->SetWeather(uid, 2);
    EXPECT_EQ(CountLogLinesWith({"[Error", "TWeather.SetWeather", "not a valid region UID:", std::to_string(uid),
                                 "weather ignored"}),
              1);
    // Reading a bad UID gives 0, the code of clear weather, and logs an error under GetWeather's
    // own name. A caller cannot tell it from a clear region by the value alone.
    EXPECT_EQ(weather->GetWeather(uid), 0);
    EXPECT_EQ(CountLogLinesWith({"[Error", "TWeather.GetWeather", std::to_string(uid)}), 1);
  }
  // None of the refused calls changed a region or made the list longer.
  EXPECT_EQ(weather->RegionWeather, (std::vector<int32_t>{0, 0, 0, 4, 0}));
}

TEST_F(WeatherDrawTest, AirMissionsFollowTheWeatherSettings) {
  World.WriteWeatherFile("Patterns.ini", {});
  auto weather = World.MakeWeather();
  airPercMissionNbWeather2 = 40;
  // Only the figure for code 2 comes from the setting assigned above. Code -1, a region no draw
  // has reached, counts like clear weather and lets the full 100 percent fly.
  const std::vector<std::pair<int32_t, int32_t>> cases = {{0, 100}, {1, 25}, {2, 40}, {3, 66}, {4, 0}, {-1, 100}};
  for (const auto& [code, percent] : cases) {
    weather->SetWeather(0, code);
    EXPECT_EQ(weather->GetAirMissionPercent(0), percent) << code;
  }
}

TEST_F(WeatherDrawTest, TerrainValuesAreReadUnderTheRegionsWeather) {
  World.WriteWeatherFile("Patterns.ini", {});
  auto weather = World.MakeWeather();
  weather->SetWeather(1, 3);  // hills in frozen weather
  EXPECT_EQ(weather->GetRegionHarshness(1), 142);
  EXPECT_EQ(weather->GetRegionFatigue(1), 243);
  EXPECT_EQ(weather->GetRegionHideBonus(1), 343);
  EXPECT_EQ(weather->GetRegionHarshness(0), 0);  // plain in clear weather
  // The terrain queries take the weather as an argument and need no region, while the region
  // queries look up the region's terrain and its current code first.
  EXPECT_EQ(weather->GetTerrainHarshness(PlainTerrain, 4), 3);
  EXPECT_EQ(weather->GetTerrainFatigue(CoastTerrain, 2), 232);
  // Region 9 does not exist, and its harshness is read as 0.
  EXPECT_EQ(weather->GetRegionHarshness(9), 0);
}

// ---- Seasons ----

TEST_F(WeatherDrawTest, WinterWindowsByCalendarAndHemisphere) {
  World.WriteWeatherFile("Patterns.ini", {});
  auto weather = World.MakeWeather();
  struct Case {
    int32_t turnsPerYear, turn;
    bool winter, secondPart;
  };
  // Winter wraps round the end of the year. With 12 turns, turns 12 to 14 lie in its first part
  // and 9 to 11 in its second, so 15 and 8 are just outside. The longer calendars are tested at
  // such edges as well, for example turns 5 and 6 of 24. Turn -3 is no winter although turn 9, a
  // year later, is: the pattern does not carry on below zero.
  const std::vector<Case> cases = {
      {12, 12, true, false}, {12, 13, true, false}, {12, 14, true, false}, {12, 15, false, false},
      {12, 4, false, false}, {12, 9, true, true},   {12, 11, true, true},  {12, 8, false, false},
      {4, 4, true, false},   {4, 3, true, true},    {4, 1, false, false},  {4, 2, false, false},
      {24, 5, true, false},  {24, 6, false, false}, {24, 19, true, true},  {24, 18, false, false},
      {48, 11, true, false}, {48, 12, false, false}, {48, 31, true, true}, {48, 30, false, false},
      {12, -3, false, false},
  };
  for (const Case& c : cases) {
    SetCalendar(c.turnsPerYear);
    const std::string label = std::to_string(c.turnsPerYear) + " turns, turn " + std::to_string(c.turn);
    // Region 0 lies in the northern Grand Area.
    EXPECT_EQ(weather->IsNoGrowthTurn(0, c.turn), c.winter) << label;
    // Growth is the exact opposite of no growth, so every turn is one or the other.
    EXPECT_EQ(weather->IsGrowthTurn(0, c.turn), !c.winter) << label;
    EXPECT_EQ(weather->IsSeasonWindowTurn(0, c.turn), c.secondPart) << label;
    // The season window is the second part of winter in the north and the first part in the south.
    // No turn belongs to both parts.
    const bool firstPart = c.winter && !c.secondPart;
    // Region 4 lies in a southern Grand Area.
    Areas->Get(1)->IsSouth = true;
    // The south has its no-growth turns exactly when the north has none, so the same table serves
    // both with the winter value reversed.
    EXPECT_EQ(weather->IsNoGrowthTurn(4, c.turn), !c.winter) << label;
    EXPECT_EQ(weather->IsSeasonWindowTurn(4, c.turn), firstPart) << label;
    Areas->Get(1)->IsSouth = false;
  }
  SetCalendar(12);
  // A region without a Grand Area counts as southern.
  RegionDefs->Get(2)->GrandAreaUID = -1;
  // Turn 12 is in the first part of the northern winter. A northern region would answer true and
  // then false here; the opposite answers are those of the south.
  EXPECT_FALSE(weather->IsNoGrowthTurn(2, 12));
  EXPECT_TRUE(weather->IsSeasonWindowTurn(2, 12));
}

TEST_F(WeatherDrawTest, AnUnknownCalendarIsLoggedAndHasNoWinter) {
  World.WriteWeatherFile("Patterns.ini", {});
  auto weather = World.MakeWeather();
  SetCalendar(6);
  EXPECT_FALSE(weather->IsNoGrowthTurn(0, 6));
  // Without a known calendar no turn counts as winter, so each turn is a growth turn.
  EXPECT_TRUE(weather->IsGrowthTurn(0, 6));
  EXPECT_FALSE(weather->IsSeasonWindowTurn(4, 6));
  // Three queries were made but only two messages carry the name of IsNoGrowthTurn, so the count
  // is not one for each query.
  EXPECT_EQ(CountLogLinesWith({"[Error", "TWeather.IsNoGrowthTurn", "This number of turns per year (", "6",
                               ") is not handled"}),
            2);
  SetCalendar(12);
}

}  // namespace
}  // namespace tolk
