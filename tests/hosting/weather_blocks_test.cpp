// Tests of the weather's save block: what it writes, what it reads back (older lines included), and the blocks it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/save_blocks.h"
#include "core/log.h"
#include "hosting/weather.h"
#include "hosting/weather_world.h"
#include "map/region_table.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::WeatherWorld;

// Checks that region weather survives the trip into lines of text and back, and what becomes of
// lines that cannot be read. Tests set codes through SetWeather or hand lines to UnSerialize, then
// compare RegionWeather, which holds one code per region UID, 0 to 4. Two kinds of failure are
// kept apart: a bad line costs only its own region and the call still succeeds, while a block with
// a wrong frame makes the call fail and leaves the weather as it was. Messages are counted in the
// shared log, so it must be emptied before the step being measured.
class WeatherBlockTest : public ::testing::Test {
 protected:
  WeatherBlockTest() {
    World.WriteWeatherFile("Patterns.ini", {});
    Weather = World.MakeWeather();
    // Drops whatever building the weather logged, so the counts in the tests see only messages of
    // the calls they make.
    ResetLogger();
  }

  // Declared before Weather because members are destroyed in reverse order: the weather goes
  // first, while the world it was made from still stands.
  WeatherWorld World;
  std::unique_ptr<TWeather> Weather;
};

TEST_F(WeatherBlockTest, OnlyRegionsOutOfClearWeatherAreWrittenAndTheyReadBack) {
  Weather->SetWeather(1, 2);
  Weather->SetWeather(4, 4);
  // A code of -1 is written as well, so a region is left out only when its code is exactly 0.
  Weather->SetWeather(3, -1);
  TextLines lines = {"left over"};
  ASSERT_TRUE(Weather->Serialize(lines));
  const TextLines expected = {"{Weather Patterns}", "1 Brenn = 2", "3 Dunmere = -1", "4 Grey Sound = 4",
                              "{/Weather Patterns}"};
  EXPECT_EQ(lines, expected);

  auto other = World.MakeWeather();
  // Region 0 has no line in the block, so its 3 must turn into 0: reading clears the regions the
  // block does not name.
  other->SetWeather(0, 3);
  ASSERT_TRUE(other->UnSerialize(lines));
  EXPECT_EQ(other->RegionWeather, (std::vector<int32_t>{0, 2, 0, -1, 4}));
  TextLines again;
  ASSERT_TRUE(other->Serialize(again));
  EXPECT_EQ(again, lines);
  EXPECT_EQ(CountLogLines("[Warning"), 0);
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

TEST_F(WeatherBlockTest, AllClearWritesAnEmptyBlock) {
  TextLines lines;
  ASSERT_TRUE(Weather->Serialize(lines));
  EXPECT_EQ(lines, (TextLines{"{Weather Patterns}", "{/Weather Patterns}"}));
  Weather->SetWeather(2, 1);
  ASSERT_TRUE(Weather->UnSerialize(lines));
  EXPECT_EQ(Weather->RegionWeather, std::vector<int32_t>(5, 0));
}

TEST_F(WeatherBlockTest, ARegionNameThatBeginsWithADigitOrHoldsSignsKeepsItsUID) {
  RegionDefs->Get(1)->Name = "3rd Ford = North";
  RegionDefs->Get(2)->Name = "{Corvel}";
  Weather->SetWeather(1, 3);
  Weather->SetWeather(2, 1);
  TextLines lines;
  ASSERT_TRUE(Weather->Serialize(lines));
  // Two tags and two regions make four lines, which puts region 2 with its braces at index 2.
  ASSERT_EQ(lines.size(), 4u);
  // A brace would make the line look like a tag to the game file's reader.
  EXPECT_EQ(lines[2].find('{'), std::string::npos) << lines[2];
  auto other = World.MakeWeather();
  ASSERT_TRUE(other->UnSerialize(lines));
  EXPECT_EQ(other->RegionWeather, (std::vector<int32_t>{0, 3, 1, 0, 0}));
}

TEST_F(WeatherBlockTest, OlderLinesWithTheNameStraightAfterTheUIDStillRead) {
  // As the game file hands it over: the block's lines indented by two blanks.
  const TextLines lines = {"  {Weather Patterns}", "  1Brenn = 2", "  4Grey Sound =3", "  2 = 1 ",
                           "  {/Weather Patterns}"};
  // The UID is the run of leading digits, with or without a name after it, and blanks around the
  // code do not matter: "4Grey Sound =3" gives region 4 the code 3.
  ASSERT_TRUE(Weather->UnSerialize(lines));
  EXPECT_EQ(Weather->RegionWeather, (std::vector<int32_t>{0, 2, 1, 0, 3}));
}

TEST_F(WeatherBlockTest, BadLinesAreLoggedAndLeaveTheirRegionClear) {
  const TextLines lines = {"{Weather Patterns}",
                           "Brenn = 2",          // no UID (the code is none)
                           "1 Brenn = snow",     // not a number: clear
                           "2 Corvel",           // no code: clear
                           "3 Dunmere = 9",      // not a weather code
                           "7 Nowhere = 2",      // not a region
                           "99999999999 X = 1",  // far beyond the regions
                           "4 Grey Sound = 4",
                           "{/Weather Patterns}"};
  // Region 1 starts as blizzard, so the 0 expected below shows that its unreadable line leaves it
  // clear rather than at its old code.
  Weather->SetWeather(1, 4);
  ASSERT_TRUE(Weather->UnSerialize(lines));
  EXPECT_EQ(Weather->RegionWeather, (std::vector<int32_t>{0, 0, 0, 0, 4}));
  EXPECT_EQ(CountLogLinesWith({"[Warning", "TWeather.UnSerialize", "no UID found in string", "Brenn = 2",
                               "weather ignored"}),
            1);
  EXPECT_EQ(CountLogLinesWith({"[Warning", "TWeather.UnSerialize", "3 Dunmere = 9", "weather ignored"}), 1);
  // A well-formed line for region 7 gets as far as SetWeather, which refuses the UID as an error
  // of its own.
  EXPECT_EQ(CountLogLinesWith({"[Error", "TWeather.SetWeather", "not a valid region UID:", " 7 weather ignored"}), 1);
  // The oversized UID ends up as the largest 32-bit value instead of wrapping round to some
  // smaller number.
  EXPECT_EQ(CountLogLinesWith({"[Error", "TWeather.SetWeather", "not a valid region UID:", "2147483647"}), 1);
}

TEST_F(WeatherBlockTest, ABlockThatIsNotOneIsRefusedAndKeepsTheWeather) {
  struct Case {
    TextLines lines;
    std::vector<std::string> logged;
  };
  const std::vector<Case> cases = {
      {{}, {"Too few entries", "0"}},
      {{"{Weather Patterns}"}, {"Too few entries", "1"}},
      {{"{Weather}", "1 Brenn = 2", "{/Weather Patterns}"},
       {"Wrong start tag, found:", "{Weather}", "expected:", "{Weather Patterns}"}},
      {{"{Weather Patterns}", "1 Brenn = 2"},
       {"Wrong end tag, found:", "1 Brenn = 2", "expected:", "{/Weather Patterns}"}},
  };
  Weather->SetWeather(3, 2);
  for (const Case& c : cases) {
    ResetLogger();
    EXPECT_FALSE(Weather->UnSerialize(c.lines));
    // Checked after each refusal: region 3 keeps its 2 and region 1 stays 0, so "1 Brenn = 2" was
    // not applied before the wrong end tag was found.
    EXPECT_EQ(Weather->RegionWeather, (std::vector<int32_t>{0, 0, 0, 2, 0}));
    std::vector<std::string_view> texts = {"[Warning", "TWeather.UnSerialize",
                                           "Error while unserializing weather patterns:"};
    for (const std::string& text : c.logged) texts.push_back(text);
    int matching = 0;
    for (const std::string& line : LogBuffers[ChannelMain]) {
      bool all = true;
      // A line counts only if it holds all the texts, so the prefix, the reason and the tags must
      // stand together in one message.
      for (const std::string_view text : texts) all = all && line.find(text) != std::string::npos;
      matching += all ? 1 : 0;
    }
    EXPECT_EQ(matching, 1) << c.logged.front();
  }
}

}  // namespace
}  // namespace tolk
