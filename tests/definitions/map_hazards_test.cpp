// Tests of the map hazard table: keys, defaults, typos, its log texts, lookups and the demo mod.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/colours.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "definitions/map_hazards.h"
#include "platform/files.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// The values after a log line's source column (which the logger pads), as they appear on the line.
std::string MapHazardsTail(const std::string& rest) { return " " + rest; }

// Building a TMapAleaDefs loads the .ale files below MapAleasFolder, so a test first writes its
// files and then creates the table. The fixture points that global at a temporary folder and puts
// the old value back afterwards.
class MapAleaDefsTest : public ::testing::Test {
 protected:
  // saved_ copies the folder in the initialiser list, before the body replaces it.
  MapAleaDefsTest() : saved_(MapAleasFolder) {
    ResetLogger();
    TFileParser::Reset();
    MapAleasFolder = temp_.Root + "MapAleas";
  }
  ~MapAleaDefsTest() override {
    MapAleasFolder = saved_;
    TFileParser::Reset();
  }
  // The name may hold a subfolder, as in "Sub/locusts". Files written after the table is built are
  // not in it.
  void Write(const std::string& file, const std::string& text) { temp_.Write("MapAleas/" + file + ".ale", text); }

  testing::ServiceScope Services;

 private:
  testing::TempFolder temp_;
  std::string saved_;
};

TEST_F(MapAleaDefsTest, ReadsEveryKey) {
  // The file lies in a subfolder, so this also shows that the search goes below the top folder.
  // Apart from the UID, the numbers differ from the defaults, so a key that was not read would
  // show.
  Write("Sub/locusts",
        "UID = 0\r\nKind = 2\r\nName = Locusts\r\nText = A cloud of locusts.\r\nColor = 10|20|30|40\r\n"
        "ImageSmall = loc_s.png\r\nImageMedium = loc_m.png\r\nAttributes = *Crops*\r\nTurnIndexes = 0|6|\r\n"
        "TurnProba = 30\r\nMinSUTrigger = 10\r\nRegionProba = 45\r\nRgnProbaChgPerSU = 250\r\nMinWeather = 2\r\n"
        "MaxWeather = 4\r\nRegion_Icon = locust.png\r\nRegion_Tooltip = strLocusts\r\nSound_Over = 7\r\n"
        "SoundProba_Over = 12\r\nSoundRare_Over = 8\r\nEffect_OnlyIfAttrib = 1\r\nEffect_CohLossPerc = 5\r\n"
        "Effect_HitLossPerc = 6\r\nEffect_SupLossPerc = 70\r\nEffect_CanKill = 1\r\nEffect_MaxOccurs = 0\r\n"
        "Effect_LockDuration = 2\r\nEffect_AreaDesc = Locusts devour the fields.\r\n"
        "Effect_UnitDesc = Locusts in our supplies\r\n");
  TMapAleaDefs defs;
  EXPECT_EQ(defs.Caption, "Map Aleas Definitions");
  const TMapAleaDef* def = defs.Get(0);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Kind, 2);
  EXPECT_EQ(def->Name, "Locusts");
  EXPECT_EQ(def->Description, "A cloud of locusts.");
  // The Text key fills Description; the field named Text stays empty.
  EXPECT_EQ(def->Text, "");
  EXPECT_EQ(def->Color, PackColor(10, 20, 30, 40));
  EXPECT_EQ(def->ImageSmall, "loc_s.png");
  EXPECT_EQ(def->ImageMedium, "loc_m.png");
  EXPECT_EQ(def->Attributes, "*Crops*");
  EXPECT_EQ(def->TurnIndexes, "0|6|");
  EXPECT_EQ(def->TurnProba, 30);
  EXPECT_EQ(def->MinSUTrigger, 10);
  EXPECT_EQ(def->RegionProba, 45);
  // The value is kept as written and not capped at 100.
  EXPECT_EQ(def->RgnProbaChgPerSU, 250);
  EXPECT_EQ(def->MinWeather, 2);
  EXPECT_EQ(def->MaxWeather, 4);
  EXPECT_EQ(def->Region_Icon, "locust.png");
  EXPECT_EQ(def->Region_Tooltip, "strLocusts");
  EXPECT_EQ(def->Sound_Over, 7);
  EXPECT_EQ(def->SoundProba_Over, 12);
  EXPECT_EQ(def->SoundRare_Over, 8);
  EXPECT_TRUE(def->Effect_OnlyIfAttrib);
  EXPECT_EQ(def->Effect_CohLossPerc, 5);
  EXPECT_EQ(def->Effect_HitLossPerc, 6);
  EXPECT_EQ(def->Effect_SupLossPerc, 70);
  EXPECT_TRUE(def->Effect_CanKill);
  // A written 0 is kept and is not taken for an absent value, which would give 9999.
  EXPECT_EQ(def->Effect_MaxOccurs, 0);
  EXPECT_EQ(def->Effect_LockDuration, 2);
  EXPECT_EQ(def->Effect_AreaDesc, "Locusts devour the fields.");
  EXPECT_EQ(def->Effect_UnitDesc, "Locusts in our supplies");
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(MapAleaDefsTest, UidOnlyGivesTheDefaults) {
  Write("bare", "UID = 0\r\n");
  // An empty value is read as an absent one.
  Write("empty", "UID = 1\r\nTurnProba =\r\nMinWeather =\r\nMaxWeather = \r\nEffect_MaxOccurs =\r\n");
  TMapAleaDefs defs;
  ASSERT_EQ(defs.Count(), 2);
  // Both files must give the same record: one leaves the keys out, the other has them with nothing
  // after the equals sign.
  for (int32_t uid = 0; uid < 2; ++uid) {
    SCOPED_TRACE(uid);
    const TMapAleaDef* def = defs.Get(uid);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Kind, 0);
    EXPECT_EQ(def->TurnProba, 0);
    EXPECT_EQ(def->TurnIndexes, "");
    EXPECT_EQ(def->MinSUTrigger, 0);
    EXPECT_EQ(def->RegionProba, 0);
    EXPECT_EQ(def->RgnProbaChgPerSU, 0);
    // The default weather range runs from -1 to 99, so it sets no limit for the weathers between.
    EXPECT_EQ(def->MinWeather, -1);
    EXPECT_EQ(def->MaxWeather, 99);
    EXPECT_EQ(def->Sound_Over, -1);
    EXPECT_EQ(def->SoundProba_Over, 0);
    EXPECT_EQ(def->SoundRare_Over, -1);
    EXPECT_FALSE(def->Effect_OnlyIfAttrib);
    EXPECT_FALSE(def->Effect_CanKill);
    EXPECT_EQ(def->Effect_CohLossPerc, 0);
    EXPECT_EQ(def->Effect_HitLossPerc, 0);
    EXPECT_EQ(def->Effect_SupLossPerc, 0);
    // The default is a high number standing for no limit, which is why a typo in this key must not
    // fall back to it.
    EXPECT_EQ(def->Effect_MaxOccurs, 9999);
    EXPECT_EQ(def->Effect_LockDuration, 0);
    EXPECT_EQ(def->Color, StrToColor("0|0|0|0"));
    EXPECT_EQ(def->Name, "");
    EXPECT_EQ(def->Description, "");
    EXPECT_EQ(def->Region_Icon, "");
    EXPECT_EQ(def->Region_Tooltip, "");
    EXPECT_EQ(def->Effect_AreaDesc, "");
    EXPECT_EQ(def->Effect_UnitDesc, "");
  }
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

// A typo never lets the hazard strike more often, in more places or harder
// than the author meant: chances and losses fall to their default, and a
// limit whose default means "no limit" becomes one the hazard cannot pass.
TEST_F(MapAleaDefsTest, NumberTyposAreLoggedAndNeverWidenTheHazard) {
  // The two extremes close a range. A MinWeather typo gives the highest int32 and a MaxWeather
  // typo the lowest, so no ordinary weather lies within the limits.
  constexpr int32_t Lowest = std::numeric_limits<int32_t>::min();
  constexpr int32_t Highest = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* key;
    const char* text;
    // A pointer to member lets one loop check a different field in each case.
    int32_t TMapAleaDef::*field;
    int32_t expected;
  } cases[] = {
      {"TurnProba", "5O", &TMapAleaDef::TurnProba, 0},
      {"RegionProba", "40%", &TMapAleaDef::RegionProba, 0},
      {"RgnProbaChgPerSU", "2,5", &TMapAleaDef::RgnProbaChgPerSU, 0},
      {"MinSUTrigger", "1o", &TMapAleaDef::MinSUTrigger, Highest},
      {"MinWeather", "two", &TMapAleaDef::MinWeather, Highest},
      {"MaxWeather", "4 // dry", &TMapAleaDef::MaxWeather, Lowest},
      {"Effect_MaxOccurs", "many", &TMapAleaDef::Effect_MaxOccurs, -1},
      {"Effect_HitLossPerc", "10x", &TMapAleaDef::Effect_HitLossPerc, 0},
      {"Effect_LockDuration", "l", &TMapAleaDef::Effect_LockDuration, 0},
      {"Sound_Over", "bell", &TMapAleaDef::Sound_Over, -1},
      {"Kind", "flood", &TMapAleaDef::Kind, 0},
  };
  int32_t uid = 0;
  for (const Case& c : cases) {
    // The UID follows the order of the cases, so the second loop finds each record by counting
    // again from 0.
    const std::string id = std::to_string(uid++);
    Write(std::string("typo_") + c.key, "UID = " + id + "\r\n" + c.key + " = " + c.text + "\r\n");
  }
  TMapAleaDefs defs;
  uid = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const TMapAleaDef* def = defs.Get(uid++);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->*c.field, c.expected);
    // The log line carries file, key and raw text, such as "typo_TurnProba.ale TurnProba 5O". For
    // MaxWeather the text is "4 // dry": a comment after a value is part of the value.
    EXPECT_EQ(CountLogLines(std::string("typo_") + c.key + ".ale " + c.key + " " + c.text), 1);
  }
  // One line for each of the 11 cases; the equal count of errors shows that nothing else was
  // logged as an error.
  EXPECT_EQ(CountLogLines("MapAleaDef value is not a numeric in file"), 11);
  EXPECT_EQ(CountLogLines("[Error"), 11);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(MapAleaDefsTest, FlagsAndNullAttributes) {
  struct Case {
    const char* value;
    bool expected;
  } cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {"1 // deadly", false}, {"2", false}};
  int32_t uid = 0;
  for (const Case& c : cases) {
    const std::string id = std::to_string(uid++);
    // Both flags get the same text. The spelling of NULL follows the expected flag, so the "1"
    // case tests the exact word and the others the lower-case one.
    Write("f" + id, "UID = " + id + "\r\nEffect_CanKill = " + c.value + "\r\nEffect_OnlyIfAttrib = " + c.value +
                        "\r\nAttributes = " + (c.expected ? "NULL" : "null") + "\r\n");
  }
  TMapAleaDefs defs;
  uid = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const TMapAleaDef* def = defs.Get(uid++);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Effect_CanKill, c.expected);
    EXPECT_EQ(def->Effect_OnlyIfAttrib, c.expected);
    // Only the exact word NULL means no attribute.
    EXPECT_EQ(def->Attributes, c.expected ? "" : "null");
  }
  // Unlike number typos, a flag text such as "yes" or "2" reads as false without a log line.
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

TEST_F(MapAleaDefsTest, CountLineNumberingAndLookups) {
  // The files are named out of UID order, so the table has to sort by UID and not keep the order
  // of the files.
  Write("a", "UID = 1\r\nName = Second\r\n");
  Write("b", "UID = 0\r\nName = First\r\n");
  Write("c", "UID = 1\r\nName = Duplicate\r\n");
  Write("d", "UID = x\r\nName = Unnumbered\r\n");
  TMapAleaDefs defs;
  // Four files give three records: "c" repeats UID 1 and is dropped, while "d", whose UID is no
  // number, is kept. The two spaces after "from" are part of the text.
  EXPECT_EQ(CountLogLines(MapHazardsTail("3 TMapAleaDef loaded, from  4 files.")), 1);
  EXPECT_EQ(CountLogLines("Incorrect Value for database object in file"), 1);
  ASSERT_EQ(defs.Count(), 3);
  // The record kept without a number sorts first and fails the check at position 0.
  EXPECT_EQ(CountLogLines(MapHazardsTail("Index: 0 Definitions structure has some discrepancies, make sure that 1 - the UID "
                               "are numbered in sequence, 2 - Start from zero")),
            1);
  // The records after the first are also one place off, yet only one critical line appears, so the
  // check stops at the first mismatch.
  EXPECT_EQ(CountLogLines("[Critical"), 1);
  ASSERT_NE(defs.Get(1), nullptr);
  // Position 1 holds "First" here, because the unnumbered record sorts ahead of it. Getting
  // "Second" shows that the lookup goes by UID, and that the first file with a repeated UID wins.
  EXPECT_EQ(defs.Get(1)->Name, "Second");
  // Clears the lines of the load, so that the next count sees only the failed lookup.
  ResetLogger();
  EXPECT_EQ(defs.Get(7), nullptr);
  // The last number is the highest index, one less than the count of 3.
  EXPECT_EQ(CountLogLines(MapHazardsTail("xxxx Index out of range (Index/MaxIndex): 7 2")), 1);
}

TEST_F(MapAleaDefsTest, EmptyFolder) {
  // No file was written, so the table finds nothing to load, which is a normal result and not a
  // failure.
  TMapAleaDefs defs;
  EXPECT_EQ(defs.Count(), 0);
  EXPECT_EQ(CountLogLines(MapHazardsTail("0 TMapAleaDef loaded, from  0 files.")), 1);
  EXPECT_EQ(defs.Get(0), nullptr);
  // Counted after the lookup, so neither an empty table nor a Get outside it is critical.
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(MapAleaDefsTest, DemoMod) {
  // Replaces the temporary folder set by the fixture; the destructor still restores the first
  // value.
  MapAleasFolder = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\MapAleas";
  TMapAleaDefs defs;
  EXPECT_EQ(CountLogLines(MapHazardsTail("3 TMapAleaDef loaded, from  3 files.")), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  ASSERT_EQ(defs.Count(), 3);
  // Only the two seasonal hazards share the checks in the loop. The third has no turn indexes and
  // is checked on its own below.
  const char* names[] = {"Cholera outbreak", "Spring floods"};
  for (int32_t uid = 0; uid < 2; ++uid) {
    SCOPED_TRACE(uid);
    const TMapAleaDef* def = defs.Get(uid);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Name, names[uid]);
    EXPECT_GT(def->TurnProba, 0);
    EXPECT_LE(def->TurnProba, 100);
    EXPECT_GT(def->RegionProba, 0);
    EXPECT_NE(def->TurnIndexes, "") << "a seasonal hazard";
    EXPECT_GT(def->Effect_AreaDesc.size(), 4u) << "announced to every faction";
    // The top byte of the packed colour must be 255.
    EXPECT_EQ(def->Color >> 24, 255u);
  }
  // The floods need the wet weathers; cholera strikes in any weather.
  EXPECT_LE(defs.Get(1)->MinWeather, defs.Get(1)->MaxWeather);
  EXPECT_EQ(defs.Get(0)->MinWeather, -1);
  // Camp fever strikes every turn, in any weather, every stack it reaches.
  const TMapAleaDef* fever = defs.Get(2);
  // An assertion rather than an expectation, because the lines below dereference the pointer.
  ASSERT_NE(fever, nullptr);
  EXPECT_EQ(fever->Name, "Camp fever");
  EXPECT_EQ(fever->TurnIndexes, "");
  EXPECT_EQ(fever->TurnProba, 100);
  EXPECT_EQ(fever->RegionProba, 100);
  EXPECT_EQ(fever->MinWeather, -1);
  // The default is 99, so a -1 here must come from the file.
  EXPECT_EQ(fever->MaxWeather, -1);
  EXPECT_GT(fever->Effect_AreaDesc.size(), 4u);
}

}  // namespace
}  // namespace tolk
