// Tests of the terrain table: keys and defaults, weather records, special terrains, lookups and the demo terrains.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/local_strings.h"
#include "core/local_texts.h"
#include "core/log.h"
#include "definitions/terrains.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "settings/startup_configuration.h"
#include "support/test_services.h"

namespace tolk {
namespace {

// Pending log lines holding the text; "Source|rest" asks for the source
// followed, after its padding, by the rest of the line.
int TerrainsCountLogLines(std::string_view text) {
  const size_t bar = text.find('|');
  if (bar == std::string_view::npos) return testing::CountLogLines(text);
  return testing::CountLogLinesFrom(text.substr(0, bar), text.substr(bar + 1));
}

void UseWeatherTags(bool advanced) {
  weaAdvancedTerrains = advanced;
  ChooseWeatherTags();
}

// A weather record holding the given lines between the tags.
std::string TerrainsTestRecord(const std::string& tag, const std::string& body) {
  return "{" + tag + "}\r\n" + body + "{/" + tag + "}\r\n";
}

// The five plain records, each with a full set of day costs of the given value.
std::string PlainRecords(int cost) {
  std::string movers;
  for (const char* key : {"Ranger", "LitFoot", "MedFoot", "HvyFoot", "MedHorse", "HvyHorse", "Wheeled", "Ocean",
                          "Shallow", "AllWater", "Coastal", "LitHorse", "Tracked", "RailRoad"})
    movers += std::string("  ") + key + " = " + std::to_string(cost) + "\r\n";
  std::string all;
  for (const char* tag : {"Clear", "Mud", "Snow", "Frozen", "Blizzard"})
    all += TerrainsTestRecord(tag, "  WeatherName = " + std::string(tag) + "\r\n" + movers);
  return all;
}

class TerrainTest : public ::testing::Test {
 protected:
  TerrainTest() {
    TFileParser::Reset();
    ResetSettingsToDefaults();
    UseWeatherTags(false);
  }
  ~TerrainTest() override {
    ResetTerrainDefs();
    WeatherTagsOpen = {};
    WeatherTagsClose = {};
    ResetSettingsToDefaults();
    ResetLocalStrings();
    TFileParser::Reset();
  }

  std::string Folder() const { return Temp.Root + "Terrains"; }
  void Terrain(const std::string& file, int uid, const std::string& keys, const std::string& records) {
    Temp.Write("Terrains/" + file, "UID = " + std::to_string(uid) + "\r\nName = T" + std::to_string(uid) +
                                       "\r\n" + keys + records);
  }
  TTerrainDefs Load() { return TTerrainDefs(Folder()); }

  testing::ServiceScope Services;
  testing::TempFolder Temp;
};

TEST_F(TerrainTest, ReadsTheTopLevelAndWeatherKeys) {
  Terrain("forest.ter", 6,
          "Text = Deep woods\r\nKind = 0\r\nIsCrossing = 1\r\nIsBeach = yes\r\nIsOpenTerrain = 1\r\n"
          "IsWildTerrain = 0\r\nWeatherCategory = Woodland\r\nWeatherHierarchy = 4\r\nColor = 10|20|30\r\n",
          TerrainsTestRecord("Clear",
                 "  WeatherName = Sunny\r\n  ImageName = Forest_Clear.jpg\r\n  Ranger = 5\r\n  RailRoad = 2\r\n"
                 "  ATKFire0 = 80\r\n  ATKFire6 = 70\r\n  DefFire3 = 90\r\n  ATKProt1 = 1\r\n  DEFProt2 = 2\r\n"
                 "  ATKTQ4 = -1\r\n  DEFTQ5 = 3\r\n  HideBonus = 2\r\n  RangeMod = -1\r\n  MaxRange = 4\r\n"
                 "  Supply = 1\r\n  Harshness = 2\r\n  FatigueLevel = 5\r\n  ExtraSupply = 7\r\n"
                 "  Combat_Units_Quota = 180\r\n  Support_Units_Quota = 90\r\n  Combat_Units_OffCost = 110\r\n"
                 "  Support_Units_OffCost = 120\r\n") +
              TerrainsTestRecord("Mud", "  Ranger = 8\r\n  WeatherName = Muddy\r\n") + TerrainsTestRecord("Snow", "  Ranger = 9\r\n") +
              TerrainsTestRecord("Frozen", "  Ranger = 10\r\n") + TerrainsTestRecord("Blizzard", "  Ranger = 11\r\n"));
  TTerrainDefs table = Load();
  ASSERT_EQ(table.Count(), 1);
  const TTerrainDef& t = *table.Get(6);
  EXPECT_EQ(t.Name, "T6");
  EXPECT_EQ(t.Text, "Deep woods");
  EXPECT_EQ(t.Kind, 0);
  EXPECT_TRUE(t.IsCrossing);
  EXPECT_FALSE(t.IsBeach);  // only "1" sets a flag
  EXPECT_FALSE(t.IsFort);
  EXPECT_TRUE(t.IsOpenTerrain());
  EXPECT_FALSE(t.IsWildTerrain());
  EXPECT_FALSE(t.ExtraFlag1);
  EXPECT_EQ(t.WeatherCategory, "Woodland");
  EXPECT_EQ(t.GetWeatherHierarchy(), 4);
  EXPECT_EQ(t.Color, PackColor(10, 20, 30, 0));
  EXPECT_EQ(t.GetWeatherName(0), "Sunny");
  EXPECT_EQ(t.GetWeatherName(1), "Muddy");
  EXPECT_EQ(t.GetWeatherName(2), "");
  EXPECT_EQ(t.GetImageName(0), "Forest_Clear.jpg");
  EXPECT_EQ(t.GetDayCost(0, 0), 5);
  EXPECT_EQ(t.GetDayCost(0, 13), 2);
  EXPECT_EQ(t.GetDayCost(0, 1), ImpassableMoveCost);
  for (int w = 1; w < 5; ++w) EXPECT_EQ(t.GetDayCost(w, 0), 7 + w) << w;
  EXPECT_EQ(t.GetATKFire(0, 0, 1), 80);
  EXPECT_EQ(t.GetATKFire(0, 6, 1), 70);
  EXPECT_EQ(t.GetATKFire(0, 1, 1), 100);
  EXPECT_EQ(t.GetDEFFire(0, 3, 1), 90);
  EXPECT_EQ(t.GetATKProt(0, 1, 10), 10);
  EXPECT_EQ(t.GetDEFProt(0, 2, 10), 20);
  EXPECT_EQ(t.GetATKTQ(0, 4, 10), -10);
  EXPECT_EQ(t.GetDEFTQ(0, 5, 10), 30);
  EXPECT_EQ(t.GetHideBonus(0), 2);
  EXPECT_EQ(t.GetRangeMod(0), -1);
  EXPECT_EQ(t.GetMaxRange(0), 4);
  EXPECT_EQ(t.GetSupply(0), 1);
  EXPECT_EQ(t.GetHarshness(0), 2);
  EXPECT_EQ(t.GetFatigueLevel(0), 5);
  EXPECT_EQ(t.ExtraSupply[0], 7);
  EXPECT_EQ(t.GetCombatUnitsQuota(0), 180);
  EXPECT_EQ(t.GetSupportUnitsQuota(0), 90);
  EXPECT_EQ(t.GetCombatUnitsOffCost(0), 110);
  EXPECT_EQ(t.GetSupportUnitsOffCost(0), 120);
  EXPECT_EQ(TerrainsCountLogLines("Not an integer"), 0);
  EXPECT_EQ(TerrainsCountLogLines("Missing weather"), 0);
}

// A terrain file reads the same whatever its line ends: line feeds alone,
// carriage returns before them, blanks before those, blank lines of a
// carriage return alone, and a last line without a line end. The texts read
// are the values the parser itself reads for their keys.
TEST_F(TerrainTest, EveryKindOfLineEndReadsAlike) {
  const std::vector<std::string> lines = {
      "UID = 0", "Name = Heath", "Text = Open moor", "", "{Clear}",
      "  WeatherName = Dry", "  ImageName = Heath.jpg", "  Ranger = 4", "  ATKFire2 = 55", "{/Clear}",
      "{Mud}", "  Ranger = 6", "  WeatherName = Wet", "{/Mud}", "Kind = 2", "WeatherCategory = Moor"};
  const struct {
    const char* name;
    const char* lineEnd;
    bool endsLastLine;
  } cases[] = {{"line feeds", "\n", true},
               {"carriage returns", "\r\n", true},
               {"blanks before the carriage returns", " \t\r\n", true},
               {"no line end after the last line", "\r\n", false},
               {"no line end after the last line, line feeds", "\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFileParser::Reset();
    testing::TempFolder fresh;
    std::string content;
    for (size_t i = 0; i < lines.size(); ++i)
      content += lines[i] + (i + 1 < lines.size() || c.endsLastLine ? c.lineEnd : "");
    fresh.Write("Terrains/t.ter", content);
    const int missingBefore = TerrainsCountLogLines("Missing weather");
    TTerrainDefs table(fresh.Root + "Terrains");
    ASSERT_NE(table.Get(0), nullptr);
    const TTerrainDef& t = *table.Get(0);
    const std::string file = fresh.Root + "Terrains/t.ter";
    EXPECT_EQ(t.Name, TFileParser::ReadValue(file, "Name", "<def>", false));
    EXPECT_EQ(t.Name, "Heath");
    EXPECT_EQ(t.Text, "Open moor");
    EXPECT_EQ(t.Kind, 2);
    EXPECT_EQ(t.WeatherCategory, TFileParser::ReadValue(file, "WeatherCategory", "<def>", false));
    EXPECT_EQ(t.WeatherCategory, "Moor");
    EXPECT_EQ(t.GetWeatherName(0), "Dry");
    EXPECT_EQ(t.GetImageName(0), "Heath.jpg");
    EXPECT_EQ(t.GetWeatherName(1), "Wet");
    EXPECT_EQ(t.GetDayCost(0, 0), 4);
    EXPECT_EQ(t.GetDayCost(1, 0), 6);
    EXPECT_EQ(t.GetATKFire(0, 2, 1), 55);
    EXPECT_EQ(TerrainsCountLogLines("Not an integer"), 0);
    EXPECT_EQ(TerrainsCountLogLines("Missing weather"), missingBefore + 3);  // snow, frost and blizzard
  }
}

TEST_F(TerrainTest, WeatherKeysTakeTheirDefaults) {
  Terrain("t.ter", 0, "Kind = 2\r\n",
          TerrainsTestRecord("Clear", "  Ranger = 1\r\n  Harshness = 4\r\n") + TerrainsTestRecord("Mud", "  Ranger = 1\r\n  \r\n") +
              TerrainsTestRecord("Snow", "  Ranger = 1\r\n") + TerrainsTestRecord("Frozen", "  Ranger = 1\r\n") +
              TerrainsTestRecord("Blizzard", "  Ranger = 1\r\n"));
  TTerrainDefs table = Load();
  const TTerrainDef& t = *table.Get(0);
  EXPECT_EQ(t.Kind, 2);
  EXPECT_EQ(t.Text, "");
  EXPECT_EQ(t.WeatherHierarchy, 0);
  EXPECT_EQ(t.Color, 0u);
  for (int w = 0; w < 5; ++w) {
    SCOPED_TRACE(w);
    for (int s = 0; s < 7; ++s) {
      EXPECT_EQ(t.GetATKFire(w, s, 1), 100);
      EXPECT_EQ(t.GetDEFFire(w, s, 1), 100);
      EXPECT_EQ(t.GetATKProt(w, s, 1), 0);
      EXPECT_EQ(t.GetDEFProt(w, s, 1), 0);
      EXPECT_EQ(t.GetATKTQ(w, s, 1), 0);
      EXPECT_EQ(t.GetDEFTQ(w, s, 1), 0);
    }
    EXPECT_EQ(t.GetHideBonus(w), 0);
    EXPECT_EQ(t.GetRangeMod(w), 0);
    EXPECT_EQ(t.GetMaxRange(w), 99);
    EXPECT_EQ(t.GetSupply(w), DefaultTerrainSupply);
    EXPECT_EQ(t.ExtraSupply[w], 0);
    EXPECT_EQ(t.GetCombatUnitsQuota(w), 230);
    EXPECT_EQ(t.GetSupportUnitsQuota(w), 120);
    EXPECT_EQ(t.GetCombatUnitsOffCost(w), 100);
    EXPECT_EQ(t.GetSupportUnitsOffCost(w), 100);
    EXPECT_EQ(t.GetImageName(w), "");
    // Fatigue follows the same weather's harshness, also when that is absent.
    EXPECT_EQ(t.GetFatigueLevel(w), w == 0 ? 4 : 0);
    for (int m = 1; m < MoveTypeCount; ++m) EXPECT_EQ(t.GetDayCost(w, m), ImpassableMoveCost);
  }
}

TEST_F(TerrainTest, DayCostsOfTheMoverKeys) {
  struct Case {
    const char* key;
    const char* line;  // nullptr: the key is absent
    int32_t stored;
    int32_t dayCost;
    bool logged;
  } cases[] = {
      {"Ranger", nullptr, ImpassableMoveCost, ImpassableMoveCost, false},
      {"LitFoot", "-999", ImpassableMoveCost, ImpassableMoveCost, false},
      {"MedFoot", "0", 0, 1, false},
      {"HvyFoot", "1x", ImpassableMoveCost, ImpassableMoveCost, true},  // a typo is never cheap
      {"MedHorse", "7", 7, 7, false},
      {"HvyHorse", "", ImpassableMoveCost, ImpassableMoveCost, true},
      {"Wheeled", "-5", -5, 1, false},
      {"Ocean", "3000", ImpassableMoveCost, ImpassableMoveCost, false},
  };
  std::string body;
  for (const Case& c : cases)
    if (c.line) body += std::string("  ") + c.key + " = " + c.line + "\r\n";
  Terrain("costs.ter", 0, "", TerrainsTestRecord("Clear", body));
  TTerrainDefs table = Load();
  const TTerrainDef& t = *table.Get(0);
  for (int m = 0; m < static_cast<int>(std::size(cases)); ++m) {
    const Case& c = cases[m];
    SCOPED_TRACE(c.key);
    EXPECT_EQ(t.MoveCosts[0][m], c.stored);
    EXPECT_EQ(t.GetDayCost(0, m), c.dayCost);
    if (c.logged) {
      // The line names the file, the key and the text.
      const std::string value = *c.line ? std::string(" value: ") + c.line : std::string(" value:");
      EXPECT_EQ(TerrainsCountLogLines("Not an integer in file " + Folder() + "\\costs.ter key: " + c.key + value), 1);
    }
  }
  EXPECT_EQ(TerrainsCountLogLines("Not an integer in file"), 2);
}

// A number of a terrain file reads as the data's one integer reader reads
// it, whatever its form: a plain one of any length or sign, one too large
// either way, or a text that is none.
TEST_F(TerrainTest, NumbersReadAsTheIntegerReaderReadsThem) {
  const char* texts[] = {"-",          "-0",         "123456789",   "-123456789", "1234567890",
                         "2147483647", "-2147483648", "2147483648", "-2147483649", "+5",
                         "5-",         "--5",        "0009",        "12a"};
  static_assert(std::size(texts) == MoveTypeCount);
  const char* movers[] = {"Ranger", "LitFoot", "MedFoot",  "HvyFoot", "MedHorse", "HvyHorse", "Wheeled",
                          "Ocean",  "Shallow", "AllWater", "Coastal", "LitHorse", "Tracked",  "RailRoad"};
  std::string body;
  for (size_t m = 0; m < std::size(texts); ++m) body += std::string("  ") + movers[m] + " = " + texts[m] + "\r\n";
  Terrain("numbers.ter", 0, "", TerrainsTestRecord("Clear", body));
  TTerrainDefs table = Load();
  ASSERT_NE(table.Get(0), nullptr);
  int typos = 0;
  for (size_t m = 0; m < std::size(texts); ++m) {
    int32_t expected = 0;
    if (!TryParseInteger(texts[m], expected)) {
      expected = ImpassableMoveCost;  // a typo is never cheap
      ++typos;
    }
    EXPECT_EQ(table.Get(0)->MoveCosts[0][m], expected) << texts[m];
  }
  EXPECT_EQ(typos, 6);
  EXPECT_EQ(TerrainsCountLogLines("Not an integer in file"), typos);
}

TEST_F(TerrainTest, MissingWeatherRecords) {
  const std::string advancedOnly = TerrainsTestRecord("Fair", "  Ranger = 4\r\n") + TerrainsTestRecord("Mud", "  Ranger = 6\r\n") +
                                   TerrainsTestRecord("Snow", "  Ranger = 7\r\n") + TerrainsTestRecord("HarshWeather", "  Ranger = 8\r\n") +
                                   TerrainsTestRecord("VHarshWeather", "  Ranger = 9\r\n");
  Terrain("advanced.ter", 0, "", advancedOnly);
  // An empty record (its two tag lines only) counts as missing.
  Terrain("empty.ter", 1, "", TerrainsTestRecord("Clear", "") + TerrainsTestRecord("Mud", "  Ranger = 6\r\n"));
  {
    TTerrainDefs table = Load();
    const TTerrainDef& t = *table.Get(0);
    for (int w : {0, 3, 4}) {
      EXPECT_EQ(TerrainsCountLogLines("Missing weather " + std::to_string(w) + " " + Folder() + "\\advanced.ter 0"), 1) << w;
      EXPECT_EQ(t.GetDayCost(w, 0), 1) << w;  // a missing record leaves zero costs, raised to 1
      EXPECT_EQ(t.GetATKFire(w, 0, 1), 0) << w;
      EXPECT_EQ(t.GetSupply(w), 0) << w;
    }
    EXPECT_EQ(t.GetDayCost(1, 0), 6);
    EXPECT_EQ(t.GetDayCost(2, 0), 7);
    EXPECT_EQ(TerrainsCountLogLines("Missing weather 0 " + Folder() + "\\empty.ter 2"), 1);
    EXPECT_EQ(TerrainsCountLogLines("Missing weather"), 3 + 4);
    EXPECT_EQ(TerrainsCountLogLines("[Critical"), 3);  // beach, fort and city, not the missing weathers
  }
  ResetLogger();
  UseWeatherTags(true);
  TTerrainDefs table = Load();
  const TTerrainDef& t = *table.Get(0);
  const int32_t expected[] = {4, 6, 7, 8, 9};
  for (int w = 0; w < 5; ++w) EXPECT_EQ(t.GetDayCost(w, 0), expected[w]) << w;
  EXPECT_EQ(TerrainsCountLogLines("advanced.ter"), 0);
}

TEST_F(TerrainTest, UnclosedRecordRunsToTheEndOfTheFile) {
  Terrain("t.ter", 0, "", "{Clear}\r\n  Ranger = 4\r\n" + TerrainsTestRecord("Mud", "  Ranger = 6\r\n"));
  TTerrainDefs table = Load();
  EXPECT_EQ(table.Get(0)->GetDayCost(0, 0), 4);
  EXPECT_EQ(table.Get(0)->GetDayCost(1, 0), 6);
}

// The records of all weathers are found in one pass over a file's lines;
// each must be the record the parser's own record search finds for its tags
// (the first start line, up to the first end line after it), wherever the
// records lie, however their tag lines are written, and whatever else starts
// with a tag's first byte.
TEST_F(TerrainTest, EachWeatherReadsTheRecordTheParserFindsForItsTags) {
  const auto rec = [](const std::string& open, const std::string& ranger, const std::string& close) {
    return open + "\r\n  Ranger = " + ranger + "\r\n" + close + "\r\n";
  };
  const std::string cases[] = {
      // The records in the reverse order of the weathers.
      rec("{Blizzard}", "11", "{/Blizzard}") + rec("{Frozen}", "10", "{/Frozen}") + rec("{Snow}", "9", "{/Snow}") +
          rec("{Mud}", "8", "{/Mud}") + rec("{Clear}", "7", "{/Clear}"),
      // Tags in another case, indented, with text after them, blank lines between.
      rec("  {clear} // fair", "4", "\t{/CLEAR} end") + "\r\n   \r\n" + rec("{MUD}", "5", "  {/mud}") +
          rec("{sNoW}", "6", "{/Snow}") + rec("{Frozen}x", "7", "{/Frozen}") + rec(" {Blizzard}", "8", "{/Blizzard}"),
      // Lines that start with a tag's first byte, or are shorter than a tag, are no tags.
      "{Note}\r\n{\r\n{/\r\nClear = 1\r\n" + rec("{Clear}", "3", "{/Clear}") + "{Mu}\r\n" + rec("{Mud}", "4", "{/Mu d}") +
          "  Ranger = 5\r\n{/Mud}\r\n" + rec("{Snow}", "6", "{/Snow}") + rec("{Frozen}", "7", "{/Frozen}") +
          rec("{Blizzard}", "8", "{/Blizzard}"),
      // A second record of a weather is not read; an end line of another weather does not end a record.
      rec("{Clear}", "2", "{/Mud}") + "  Supply = 3\r\n{/Clear}\r\n" + rec("{Clear}", "9", "{/Clear}") +
          rec("{Mud}", "4", "{/Mud}") + rec("{Mud}", "5", "{/Mud}") + rec("{Snow}", "6", "{/Snow}") +
          rec("{Frozen}", "7", "{/Frozen}") + rec("{Blizzard}", "8", "{/Blizzard}"),
      // Records that overlap: the outer one ends at its own end line, the inner one is read too.
      "{Clear}\r\n  Ranger = 2\r\n" + rec("{Mud}", "3", "{/Clear}") + "  Ranger = 4\r\n{/Mud}\r\n" +
          rec("{Snow}", "5", "{/Snow}") + "{Frozen}\r\n" + rec("{Blizzard}", "6", "{/Blizzard}") + "{/Frozen}\r\n",
      // An end line before its record's start line ends nothing; the record ends at the next one.
      "{/Clear}\r\n{/Mud}\r\n{/Snow}\r\n" + rec("{Clear}", "3", "{/Clear}") + "{Mud}\r\n  Ranger = 4\r\n{/Clear}\r\n" +
          "  Ranger = 5\r\n{/Mud}\r\n" + rec("{Snow}", "6", "{/Snow}") + rec("{Frozen}", "7", "{/Frozen}") +
          rec("{Blizzard}", "8", "{/Blizzard}"),
      // Missing and empty records, and one without its end line running to the end of the file.
      rec("{Mud}", "3", "{/Mud}") + "{Snow}\r\n{/Snow}\r\n" + "{Blizzard}\r\n  Ranger = 5\r\n{/Clear}\r\n",
  };
  for (size_t i = 0; i < std::size(cases); ++i) Terrain("case" + std::to_string(i) + ".ter", static_cast<int>(i), "", cases[i]);
  TTerrainDefs table = Load();
  ASSERT_EQ(table.Count(), static_cast<int32_t>(std::size(cases)));
  int missing = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string file = Folder() + "\\case" + std::to_string(i) + ".ter";
    for (int w = 0; w < 5; ++w) {
      std::vector<std::string> record;
      TFileParser::ReadRecordFromFile(file, WeatherTagsOpen[static_cast<size_t>(w)], record, 0,
                                      WeatherTagsClose[static_cast<size_t>(w)]);
      int32_t expected = 1;  // a missing record leaves zero costs, raised to 1
      if (record.size() > 2) {
        const std::string ranger = TFileParser::ReadValueFromList(record, "Ranger", "");
        expected = ranger.empty() ? ImpassableMoveCost : std::stoi(ranger);
      } else {
        ++missing;
        EXPECT_EQ(TerrainsCountLogLines("Missing weather " + std::to_string(w) + " " + file), 1) << i << " " << w;
      }
      EXPECT_EQ(table.Get(static_cast<int32_t>(i))->GetDayCost(w, 0), expected) << "case " << i << ", weather " << w;
    }
  }
  EXPECT_EQ(missing, 3);
  EXPECT_EQ(TerrainsCountLogLines("Missing weather"), missing);
}

TEST_F(TerrainTest, WithoutWeatherTagsNoRecordIsRead) {
  WeatherTagsOpen = {};
  WeatherTagsClose = {};
  Terrain("t.ter", 0, "", PlainRecords(5));
  TTerrainDefs table = Load();
  EXPECT_EQ(table.Get(0)->GetDayCost(0, 0), 1);
  EXPECT_EQ(TerrainsCountLogLines("Missing weather"), 5);
}

TEST_F(TerrainTest, UidChecksAndTheCountLine) {
  Terrain("a.ter", 0, "", PlainRecords(4));
  Temp.Write("Terrains/b.ter", "UID = abc\r\nName = Bad\r\n" + PlainRecords(4));
  Temp.Write("Terrains/c.ter", "Name = NoUID\r\n" + PlainRecords(4));
  Terrain("d.ter", 0, "Text = second\r\n", PlainRecords(4));
  Terrain("Sub/e.ter", 1, "", PlainRecords(4));
  Temp.Write("Terrains/notes.txt", "UID = 2\r\n");
  TTerrainDefs table = Load();
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.TerrainCount, 2);
  EXPECT_EQ(table.Get(0)->Text, "");  // the first file to claim a UID wins
  EXPECT_EQ(TerrainsCountLogLines("TTerrainDefs.Create|2  Terrains definitions loaded, out of  5  terrains files."), 1);
  // A skipped file is an error, not a reason to end the program.
  EXPECT_EQ(TerrainsCountLogLines("Terrain UID is not a numeric in file " + Folder() + "\\b.ter"), 1);
  EXPECT_EQ(TerrainsCountLogLines("Terrain UID is not a numeric in file " + Folder() + "\\c.ter"), 1);
  EXPECT_EQ(TerrainsCountLogLines("[Error    ]  TTerrainDefs.Create|Terrain UID is not a numeric in file"), 2);
  EXPECT_EQ(TerrainsCountLogLines("[Critical ]  TTerrainDefs.Create|Terrain UID"), 0);
}

TEST_F(TerrainTest, EmptyFolder) {
  TTerrainDefs table = Load();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.TerrainCount, 0);
  EXPECT_EQ(TerrainsCountLogLines("TTerrainDefs.Create|0  Terrains definitions loaded, out of  0  terrains files."), 1);
  EXPECT_EQ(TerrainsCountLogLines("Terrain UID 0 too high"), 1);
  EXPECT_EQ(TerrainsCountLogLines("[Critical"), 4);
}

TEST_F(TerrainTest, SpecialTerrains) {
  const char* const messages[] = {
      "TTerrainDefs.Create: You must define one terrain as the beach battleground.",
      "TTerrainDefs.Create: You must define one terrain as the fort battleground.",
      "TTerrainDefs.Create: You must define one terrain as the city battleground.",
      "TTerrainDefs.Create: You must define one terrain as the clear terrain.",
  };
  struct Case {
    const char* name;
    std::vector<int> uids;
    std::vector<int> beaches, forts;
    int beach, fort, city, clear;  // expected UIDs, -1 for none
  } cases[] = {
      {"all found; the last flagged terrain wins", {0, 1, 2, 3, 23, 4}, {3, 1}, {2}, 3, 2, 23, 0},
      {"23 terrains: no city", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22},
       {}, {}, -1, -1, -1, 0},
      {"no clear terrain, a gap below the city", {1, 23}, {1}, {1}, 1, 1, 23, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder fresh;
    ResetLogger();
    TFileParser::Reset();
    for (int uid : c.uids) {
      std::string keys;
      for (int b : c.beaches) if (b == uid) keys += "IsBeach = 1\r\n";
      for (int f : c.forts) if (f == uid) keys += "IsFort = 1\r\n";
      fresh.Write("Terrains/t" + std::to_string(uid) + ".ter",
                  "UID = " + std::to_string(uid) + "\r\n" + keys + PlainRecords(3));
    }
    TTerrainDefs table(fresh.Root + "Terrains");
    auto uidOf = [](const TTerrainDef* def) { return def ? def->UID : -1; };
    EXPECT_EQ(uidOf(table.BeachTerrain), c.beach);
    EXPECT_EQ(uidOf(table.FortTerrain), c.fort);
    EXPECT_EQ(uidOf(table.CityTerrain), c.city);
    EXPECT_EQ(uidOf(table.ClearTerrain), c.clear);
    const int expected[] = {c.beach, c.fort, c.city, c.clear};
    int missing = 0;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(TerrainsCountLogLines(messages[i]), expected[i] < 0 ? 1 : 0) << messages[i];
      if (expected[i] < 0) ++missing;
    }
    EXPECT_EQ(TerrainsCountLogLines("[Critical"), missing);
    EXPECT_EQ(TerrainsCountLogLines("Terrain UID 23 too high"), c.city < 0 ? 1 : 0);
  }
}

TEST_F(TerrainTest, GetFindsByUidOrGivesNothing) {
  for (int uid : {0, 1, 2, 5}) Terrain("t" + std::to_string(uid) + ".ter", uid, "", PlainRecords(2));
  TTerrainDefs table = Load();
  ResetLogger();
  EXPECT_EQ(table.Get(5)->UID, 5);  // beyond Count-1, but a terrain has that UID
  struct Case {
    int32_t index;
    const char* line;
  } cases[] = {
      {-1, "TTerrainDefs.Get|Terrain UID -1 too low"},
      {4, "TTerrainDefs.Get|Terrain UID 4 too high"},
      {3, "TTerrainDefs.Get|Terrain UID 3 not found"},  // a gap inside the table
      {std::numeric_limits<int32_t>::min(), "Terrain UID -2147483648 too low"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table.Get(c.index), nullptr) << c.index;
    EXPECT_EQ(TerrainsCountLogLines(c.line), 1) << c.line;
  }
  EXPECT_EQ(TerrainsCountLogLines("[Error"), 4);
}

TEST_F(TerrainTest, FireIsAppliedTimesOver) {
  Terrain("t.ter", 0, "",
          TerrainsTestRecord("Clear", "  ATKFire0 = 80\r\n  ATKFire6 = 120\r\n  DefFire2 = 50\r\n  DefFire3 = 100\r\n"
                          "  ATKProt0 = 2\r\n  DEFProt6 = -3\r\n  ATKTQ0 = 1000000\r\n  DEFTQ0 = 4\r\n"));
  TTerrainDefs table = Load();
  const TTerrainDef& t = *table.Get(0);
  struct Case {
    int32_t subType, times, atk;
  } atk[] = {
      {0, 3, 51},    // 80 x 80 / 100 = 64, 80 x 64 / 100 = 51.2
      {0, 2, 64},    {0, 1, 80}, {0, 0, 80}, {0, -4, 80},
      {6, 2, 144},   {6, 3, 173},  // 172.8
      {6, 1000000000, std::numeric_limits<int32_t>::max()},  // grows past 32 bits: saturates, ends at once
      {-3, 2, 64},   // sub-types outside 0..6 are clamped
      {9, 3, 173},
  };
  for (const Case& c : atk) EXPECT_EQ(t.GetATKFire(0, c.subType, c.times), c.atk) << c.subType << " " << c.times;
  EXPECT_EQ(t.GetDEFFire(0, 2, 2), 25);
  EXPECT_EQ(t.GetDEFFire(0, 2, 2000000000), 0);
  EXPECT_EQ(t.GetDEFFire(0, 3, 2000000000), 100);
  EXPECT_EQ(t.GetATKProt(0, 0, 7), 14);
  EXPECT_EQ(t.GetDEFProt(0, 6, 7), -21);
  EXPECT_EQ(t.GetDEFProt(0, 12, 7), -21);
  EXPECT_EQ(t.GetDEFTQ(0, 0, -2), -8);
  // The product would leave 32 bits: it saturates rather than wrap to the other sign.
  EXPECT_EQ(t.GetATKTQ(0, 0, 1000000), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(t.GetATKTQ(0, 0, -1000000), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(TerrainsCountLogLines("Erroneous ModelSubType:"), 0);  // only logged in full-debug mode

  ResetLogger();
  FullDebug = true;
  t.GetATKFire(0, -3, 1);
  t.GetDEFFire(0, 7, 1);
  t.GetATKProt(0, 0, 1);
  t.GetDEFTQ(0, 8, 1);
  EXPECT_EQ(TerrainsCountLogLines("[Error    ]  TTerrainDef.GetATKFire"), 1);  // level 2
  EXPECT_EQ(TerrainsCountLogLines("TTerrainDef.GetATKFire|Erroneous ModelSubType: -3"), 1);
  EXPECT_EQ(TerrainsCountLogLines("TTerrainDef.GetDEFFire|Erroneous ModelSubType: 7"), 1);
  EXPECT_EQ(TerrainsCountLogLines("TTerrainDef.GetDEFTQ|Erroneous ModelSubType: 8"), 1);
  EXPECT_EQ(TerrainsCountLogLines("Erroneous ModelSubType:"), 3);
}

TEST_F(TerrainTest, DayCostAndWeatherGuards) {
  Terrain("t.ter", 0, "", PlainRecords(6));
  TTerrainDefs table = Load();
  const TTerrainDef& t = *table.Get(0);
  ResetLogger();
  EXPECT_EQ(t.GetDayCost(-1, 0), ImpassableMoveCost);  // unknown weather: no line
  EXPECT_EQ(TerrainsCountLogLines("TTerrainDef"), 0);
  EXPECT_EQ(t.GetDayCost(0, 13), 6);
  EXPECT_EQ(t.GetDayCost(0, 14), ImpassableMoveCost);
  EXPECT_EQ(t.GetDayCost(0, -1), ImpassableMoveCost);
  EXPECT_EQ(TerrainsCountLogLines("TTerrainDef.GetDayCost|Erroneous MoveType: 14"), 1);
  EXPECT_EQ(TerrainsCountLogLines("TTerrainDef.GetDayCost|Erroneous MoveType: -1"), 1);
  // A weather code outside 0..4 would read outside the record: it is logged.
  EXPECT_EQ(t.GetDayCost(5, 0), ImpassableMoveCost);
  EXPECT_EQ(t.GetSupply(-1), t.GetSupply(0));
  EXPECT_EQ(t.GetWeatherName(9), "Clear");
  EXPECT_EQ(TerrainsCountLogLines("TTerrainDef.GetDayCost|Erroneous Weather: 5"), 1);
  EXPECT_EQ(TerrainsCountLogLines("TTerrainDef.GetSupply|Erroneous Weather: -1"), 1);
  EXPECT_EQ(TerrainsCountLogLines("TTerrainDef.GetWeatherName|Erroneous Weather: 9"), 1);
}

TEST_F(TerrainTest, ImageAndWeatherNames) {
  std::string records;
  const char* tags[] = {"Clear", "Mud", "Snow", "Frozen", "Blizzard"};
  for (const char* tag : tags)
    records += TerrainsTestRecord(tag, std::string("  Ranger = 2\r\n  ImageName = Img_") + tag + ".jpg\r\n  WeatherName = " +
                               tag + " weather\r\n");
  Terrain("t.ter", 4, "", records);
  TTerrainDefs table = Load();
  const TTerrainDef& t = *table.Get(4);
  for (int w = 0; w < 5; ++w) EXPECT_EQ(t.GetImageName(w), std::string("Img_") + tags[w] + ".jpg");
  ResetLogger();
  EXPECT_EQ(t.GetImageName(7), "Img_Clear.jpg");
  EXPECT_EQ(t.GetImageName(-1), "Img_Clear.jpg");
  EXPECT_EQ(TerrainsCountLogLines("Erroneous Weather"), 0);  // the image guards silently
  strUnknown = "Unknown";
  EXPECT_EQ(table.GetWeatherName(4, -1), "Unknown");
  EXPECT_EQ(table.GetWeatherName(4, 2), "Snow weather");
  EXPECT_EQ(table.GetWeatherName(8, 2), "Unknown");
  EXPECT_EQ(TerrainsCountLogLines("Terrain UID 8 too high"), 1);
}

TEST_F(TerrainTest, WeatherCategories) {
  const std::pair<int, const char*> fixed[] = {
      {0, "Other"},  {1, "NoFreezeOcean"}, {2, "FreezeOcean"},    {3, "FreezeShallow"}, {4, "NoFreezeShallow"},
      {5, "Other"},  {8, "Wilderness"},    {9, "Mountain"},       {10, "Other"},        {11, "Alpine"},
      {12, "Marsh"}, {13, "CoastalWaters"}, {14, "Hills"},        {15, "Wooded Hills"}, {16, "Swamp"},
      {30, "Alpine"}, {31, "Other"},       {32, "Moors"},         {33, "Other"},
  };
  for (const auto& [uid, category] : fixed)
    Terrain("t" + std::to_string(uid) + ".ter", uid, "WeatherCategory = Own" + std::to_string(uid) + "\r\n",
            PlainRecords(2));
  TTerrainDefs table = Load();
  for (const auto& [uid, category] : fixed) {
    weaAdvancedTerrains = false;
    EXPECT_EQ(table.Get(uid)->GetWeatherCategory(), category) << uid;
    weaAdvancedTerrains = true;
    EXPECT_EQ(table.Get(uid)->GetWeatherCategory(), "Own" + std::to_string(uid)) << uid;
  }
}

TEST_F(TerrainTest, WeatherResistanceLists) {
  for (int uid : {0, 3, 12, 13}) Terrain("t" + std::to_string(uid) + ".ter", uid, "", PlainRecords(2));
  TTerrainDefs table = Load();
  Winterized = "3|12|";
  Tropicalized = "";
  Desert_Trained = "x|13";
  struct Case {
    int uid;
    bool winter, tropical, desert;
  } cases[] = {{0, false, false, false}, {3, true, false, false}, {12, true, false, false},
               {13, false, false, true}};
  for (const Case& c : cases) {
    const TTerrainDef& t = *table.Get(c.uid);
    EXPECT_EQ(t.IsWinterizedTerrain(), c.winter) << c.uid;
    EXPECT_EQ(t.IsTropicalizedTerrain(), c.tropical) << c.uid;
    EXPECT_EQ(t.IsDesertTrainedTerrain(), c.desert) << c.uid;
  }
}

TEST_F(TerrainTest, AliasesAreReplacedInTheFile) {
  for (bool onLoad : {true, false}) {
    SCOPED_TRACE(onLoad);
    TFileParser::Reset();
    TFileParser::AddAlias("$SlowGoing", "9");
    TFileParser::AddAlias("$WoodName", "Pine forest");
    TFileParser::ReplaceAliasesOnLoad = onLoad;
    testing::TempFolder fresh;
    fresh.Write("Terrains/t.ter", "UID = 0\r\nName = $WoodName\r\n" + TerrainsTestRecord("Clear", "  LitFoot = $SlowGoing\r\n"));
    TTerrainDefs table(fresh.Root + "Terrains");
    ASSERT_NE(table.Get(0), nullptr);
    EXPECT_EQ(table.Get(0)->Name, "Pine forest");
    EXPECT_EQ(table.Get(0)->GetDayCost(0, 1), 9);
  }
}

// The top-level keys are found as the parser finds them, whether the lines are
// the parser's own (aliases replaced on loading) or a copy replaced after it:
// the first line holding the key, in any case, also one inside a weather record.
TEST_F(TerrainTest, TopLevelKeysComeFromTheFirstLineHoldingThem) {
  for (bool onLoad : {true, false}) {
    SCOPED_TRACE(onLoad);
    TFileParser::Reset();
    TFileParser::ReplaceAliasesOnLoad = onLoad;
    testing::TempFolder fresh;
    fresh.Write("Terrains/t.ter", "UID = 0\r\n  NAME  = First\r\nName = Second\r\nText=  Plain \r\n"
                                  "IsFortress = 1\r\nIsBeac = 1\r\n" +
                                      TerrainsTestRecord("Clear", "\tkind = 3\r\n  Ranger = 4\r\n  ranger = 5\r\n"
                                                                  "  isbeach=1\r\n") +
                                      TerrainsTestRecord("Mud", "  Ranger = 6\r\n") +
                                      TerrainsTestRecord("Snow", "  Ranger = 6\r\n") +
                                      TerrainsTestRecord("Frozen", "  Ranger = 6\r\n") +
                                      TerrainsTestRecord("Blizzard", "  Ranger = 6\r\n") +
                                      "Kind = 7\r\nColor\r\nIsBeach = 0\r\nWeatherHierarchy = 6\r\n");
    TTerrainDefs table(fresh.Root + "Terrains");
    ASSERT_NE(table.Get(0), nullptr);
    const TTerrainDef& t = *table.Get(0);
    EXPECT_EQ(t.Name, "First");
    EXPECT_EQ(t.Text, "Plain");
    EXPECT_EQ(t.Kind, 3);
    EXPECT_EQ(t.Color, StrToColor(""));  // a line without "=" holds no key
    EXPECT_TRUE(t.IsBeach);
    EXPECT_FALSE(t.IsFort);  // only a longer name is there
    EXPECT_EQ(t.GetDayCost(0, 0), 4);
    EXPECT_EQ(t.GetWeatherHierarchy(), 6);  // after every weather's record
  }
}

// A weather record's keys are found in any case, blanks around them or not,
// each from the first line of the record that holds it; a key only like one
// of them (a longer or shorter name, a sub-type past the last) is no key of
// the weather, and a line without "=" holds no key.
TEST_F(TerrainTest, WeatherKeysComeFromTheFirstLineOfTheRecordHoldingThem) {
  Terrain("t.ter", 0, "",
          TerrainsTestRecord("Clear",
                             "  RANGER = 4\r\n  Ranger = 5\r\n  atkfire2 = 55\r\n  ATKFire2 = 66\r\n"
                             "  \tdefFIRE6 =  77\r\n  ATKFire7 = 1\r\n  ATKFire = 2\r\n  ATKFire22 = 3\r\n"
                             "  Supplies = 9\r\n  supply=  8\r\n  WEATHERNAME =  Dry \r\n  WeatherName = Wet\r\n"
                             "  MaxRange\r\n  MaxRange == 12\r\n  imagename = a.jpg\r\n") +
              TerrainsTestRecord("Mud", "  Ranger = 6\r\n  ATKFire2 = 44\r\n"));
  TTerrainDefs table = Load();
  ASSERT_NE(table.Get(0), nullptr);
  const TTerrainDef& t = *table.Get(0);
  EXPECT_EQ(t.MoveCosts[0][0], 4);
  EXPECT_EQ(t.MoveCosts[1][0], 6);
  EXPECT_EQ(t.GetATKFire(0, 2, 1), 55);
  EXPECT_EQ(t.GetATKFire(1, 2, 1), 44);
  EXPECT_EQ(t.GetDEFFire(0, 6, 1), 77);
  for (int s : {0, 1, 3, 4, 5, 6}) EXPECT_EQ(t.GetATKFire(0, s, 1), 100) << s;
  EXPECT_EQ(t.GetSupply(0), 8);
  EXPECT_EQ(t.GetMaxRange(0), 12);
  EXPECT_EQ(t.GetWeatherName(0), "Dry");
  EXPECT_EQ(t.GetImageName(0), "a.jpg");
  EXPECT_EQ(t.GetWeatherName(1), "");
  EXPECT_EQ(TerrainsCountLogLines("Not an integer"), 0);
}

// Each record may write its keys in another order than the record before,
// in another case, or a key of the same length as the one the order before
// would give next: every key line still reads into its own key. The files
// are read one after another, the second after a first of another order.
TEST_F(TerrainTest, KeysInAnotherOrderInEachRecordReadAlike) {
  struct Case {
    const char* tag;
    const char* body;
    int32_t lit, med, hvy, shallow;
  };
  const Case cases[] = {
      {"Clear", "  LitFoot = 1\r\n  MedFoot = 2\r\n  HvyFoot = 3\r\n  Shallow = 4\r\n", 1, 2, 3, 4},
      {"Mud", "  HvyFoot = 6\r\n  LitFoot = 4\r\n  MedFoot = 5\r\n  Coastal = 9\r\n", 4, 5, 6, ImpassableMoveCost},
      {"Snow", "  medfoot = 8\r\n  LitFoot = 7\r\n  HVYFOOT = 9\r\n  Shallow = 2\r\n", 7, 8, 9, 2},
      {"Frozen", "  LitFoot = 10\r\n  HvyFoot = 12\r\n  Shallow = 13\r\n  MedFoot = 11\r\n", 10, 11, 12, 13},
      {"Blizzard", "  LitFoot = 14\r\n  LitFoot = 15\r\n  MedFoot = 16\r\n  HvyFoot = 17\r\n", 14, 16, 17,
       ImpassableMoveCost},
  };
  std::string records, reversed;
  for (const Case& c : cases) records += TerrainsTestRecord(c.tag, c.body);
  for (size_t i = std::size(cases); i-- > 0;) reversed += TerrainsTestRecord(cases[i].tag, cases[i].body);
  Terrain("a.ter", 0, "", records);
  Terrain("b.ter", 1, "", reversed);
  TTerrainDefs table = Load();
  for (int32_t uid : {0, 1}) {
    ASSERT_NE(table.Get(uid), nullptr);
    const TTerrainDef& t = *table.Get(uid);
    for (int32_t w = 0; w < 5; ++w) {
      const Case& c = cases[w];
      SCOPED_TRACE(std::string(c.tag) + " of " + std::to_string(uid));
      EXPECT_EQ(t.MoveCosts[static_cast<size_t>(w)][1], c.lit);
      EXPECT_EQ(t.MoveCosts[static_cast<size_t>(w)][2], c.med);
      EXPECT_EQ(t.MoveCosts[static_cast<size_t>(w)][3], c.hvy);
      EXPECT_EQ(t.MoveCosts[static_cast<size_t>(w)][8], c.shallow);
    }
  }
  EXPECT_EQ(TerrainsCountLogLines("Not an integer"), 0);
}

// The demo mod's terrains: every terrain the rules name by UID, each with its
// weather records in both tag sets.
class DemoTerrainTest : public TerrainTest {
 protected:
  std::string DemoFolder() const { return platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\Terrains"; }
};

TEST_F(DemoTerrainTest, LoadsWithEitherWeatherModel) {
  testing::LoadDemoModTexts(0);
  std::vector<std::vector<std::array<int32_t, MoveTypeCount>>> costs(2);
  for (bool advanced : {false, true}) {
    SCOPED_TRACE(advanced);
    ResetLogger();
    UseWeatherTags(advanced);
    weaAdvancedTerrains = advanced;
    TerrainDefs = std::make_unique<TTerrainDefs>(DemoFolder());
    const TTerrainDefs& table = *TerrainDefs;
    EXPECT_EQ(TerrainsCountLogLines("TTerrainDefs.Create|35  Terrains definitions loaded, out of  35  terrains files."), 1);
    EXPECT_EQ(TerrainsCountLogLines("[Error"), 0);
    EXPECT_EQ(TerrainsCountLogLines("[Critical"), 0);
    EXPECT_EQ(TerrainsCountLogLines("[Warning"), 0);
    ASSERT_EQ(table.TerrainCount, 35);

    // Per-terrain tables elsewhere are sized by the count and indexed by UID.
    for (int32_t i = 0; i < table.Count(); ++i) EXPECT_EQ(table.TUIDObjectList::Get(i)->UID, i);
    ASSERT_NE(table.CityTerrain, nullptr);
    EXPECT_EQ(table.CityTerrain->UID, 23);
    EXPECT_EQ(table.CityTerrain->Name, "City");
    ASSERT_NE(table.ClearTerrain, nullptr);
    EXPECT_EQ(table.ClearTerrain->Name, "Clear");
    ASSERT_NE(table.BeachTerrain, nullptr);
    EXPECT_EQ(table.BeachTerrain->Name, "Beach");
    ASSERT_NE(table.FortTerrain, nullptr);
    EXPECT_EQ(table.FortTerrain->Name, "Fortress");

    const std::vector<int> water = {1, 2, 3, 4, 13};
    const std::vector<int> crossings = {17, 18, 21, 22, 24, 25, 26, 27, 28};
    for (const auto& item : table) {
      const auto& t = static_cast<const TTerrainDef&>(*item);
      SCOPED_TRACE(t.Name);
      const bool isWater = std::find(water.begin(), water.end(), t.UID) != water.end();
      const bool isCrossing = std::find(crossings.begin(), crossings.end(), t.UID) != crossings.end();
      EXPECT_EQ(t.IsCrossing, isCrossing);
      if (isWater) {
        EXPECT_NE(t.Kind, 0);
        EXPECT_EQ(t.GetDayCost(0, 2), ImpassableMoveCost);  // no marching on water
        EXPECT_LT(t.GetDayCost(0, 9), ImpassableMoveCost);  // every water is open to some boats
      } else if (!isCrossing) {
        EXPECT_EQ(t.Kind, 0);
        EXPECT_EQ(t.GetDayCost(0, 7), ImpassableMoveCost);
        EXPECT_LT(t.GetDayCost(0, 0), ImpassableMoveCost);  // rangers go everywhere on land
      }
      // Both weather models agree on the patterns' categories.
      EXPECT_EQ(t.WeatherCategory, t.GetWeatherCategory());
      for (int w = 0; w < 5; ++w) {
        EXPECT_FALSE(t.GetWeatherName(w).empty()) << w;
        EXPECT_FALSE(t.GetImageName(w).empty()) << w;
        costs[advanced ? 1 : 0].push_back(t.MoveCosts[static_cast<size_t>(w)]);
      }
    }
    EXPECT_EQ(table.GetWeatherName(0, -1), "Unknown");
    EXPECT_EQ(table.Get(2)->GetDayCost(3, 7), ImpassableMoveCost);  // the northern sea freezes over
    EXPECT_LT(table.Get(1)->GetDayCost(3, 7), ImpassableMoveCost);  // the ocean does not
    EXPECT_EQ(table.Get(11)->GetDayCost(0, 2), ImpassableMoveCost);  // high peaks
    ResetTerrainDefs();
    EXPECT_EQ(TerrainDefs, nullptr);
  }
  // The plain and advanced records of a file describe the same ground.
  EXPECT_EQ(costs[0], costs[1]);
  weaAdvancedTerrains = false;
}

}  // namespace
}  // namespace tolk
