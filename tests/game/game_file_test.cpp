// Tests of the game file: its header lines, the rules-options line, reading back to the same bytes, and damaged files refused with the line at fault.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/dates.h"
#include "core/global_paths.h"
#include "core/fields.h"
#include "core/log.h"
#include "core/random.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/uids.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "map/region_common.h"
#include "script/event_states.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;

class GameFileTest : public testing::DemoGameTest {
 protected:
  // A game of two factions with every header field set.
  TGameSim& MakeGame() {
    TGameSim& game = CreateGameSim();
    EXPECT_TRUE(AddFactionByTag("ARD"));
    EXPECT_TRUE(AddFactionByTag("VOL"));
    game.PlayerFaction = game.FindFactionByTag("VOL");
    game.Factions->GetFaction(0)->TextSlots[1] = "The Crown";
    game.CurrentTurn = 5;
    game.LastTurn = 40;
    game.StartTurn = 3;
    game.SetTurnsPerYear(24);
    game.RandomSeed = 777;
    game.GameName = "Spring War";
    game.ScenDispName = "$scnDemo";
    game.ScenText = "Two crowns, one river";
    game.Side1 = "ARD|";
    game.Side2 = "VOL|MAR|";
    game.IsTutorial = true;
    game.ScenFavored = "Ardenia";
    game.ScenBackGround1 = "bg1.png";
    game.ScenBackGround2 = "bg2.png";
    game.LoyaltyRule = true;
    game.GlobSupplyMod1 = 80;
    game.GlobSupplyMod2 = 120;
    game.DataType = DataTypeHost;
    auto state = std::make_unique<TEventState>();
    state->Name = "Battle of X";
    state->Occurences = 2;
    state->MaxOccurs = 3;
    game.EventStates->Add(std::move(state));
    return game;
  }

  TextLines Save(TGameSim& game, const TFaction* viewer = nullptr) {
    TextLines lines;
    EXPECT_TRUE(game.Serialize(lines, viewer));
    return lines;
  }
};

TEST_F(GameFileTest, TheHeaderLinesHoldTheGameInTheirPlaces) {
  GameAcronym = "TLK";
  GameVersion = "";
  TGameSim& game = MakeGame();
  const TextLines lines = Save(game);
  const struct {
    int line;
    std::string text;
  } expected[] = {{0, "{Gamesim}"},
                  {1, std::to_string(game.PlayerFaction->UID)},
                  {2, "5"},
                  {3, "40"},
                  {4, "Spring War"},
                  {5, "$scnDemo"},
                  {6, "Two crowns, one river"},
                  {7, "ARD|"},
                  {8, "VOL|MAR|"},
                  {9, "1"},
                  {10, "Ardenia"},
                  {11, "bg1.png"},
                  {12, "bg2.png"},
                  {13, "The Crown"},
                  {14, game.FindFactionByTag("VOL")->TextSlots[1]},
                  {15, "1"},
                  {16, "TLK 1.03  release candidate 2"},
                  {17, "24"},
                  {18, "3"},
                  {19, "777"},
                  {20, std::to_string(-sysGameSimBorder) + "|" + std::to_string(-sysGameSimBorder) + "|" +
                           std::to_string(sysGameSimWidth + sysGameSimBorder) + "|" +
                           std::to_string(sysGameSimHeight + sysGameSimBorder)},
                  {21, ""},
                  {22, "GlobSupplyMod|80|120"},
                  {26, "0"},
                  {29, "NULL"},
                  {30, "Placeholder3"},
                  {50, "Placeholder23"}};
  ASSERT_GT(lines.size(), 51u);
  for (const auto& e : expected) EXPECT_EQ(lines[static_cast<size_t>(e.line)], e.text) << "line " << e.line;
  EXPECT_EQ(lines.back(), "{/Gamesim}");
  // The blocks, each line indented: two factions first, the event state last.
  EXPECT_EQ(lines[51], "  {Faction}");
  EXPECT_EQ(lines[lines.size() - 2], "  {/EventState}");
  EXPECT_EQ(lines[lines.size() - 5], "  Name=Battle of X");
}

TEST_F(GameFileTest, AScenarioCarriesItsFileNameAndItsCurrentTurnAsStart) {
  TGameSim& game = MakeGame();
  game.DataType = DataTypeScenario;
  game.GameFile = "Tolk\\Scens\\Border Clash.scn";
  const TextLines lines = Save(game);
  EXPECT_EQ(lines[4], "Border Clash");
  EXPECT_EQ(lines[18], "5");
  // A side shorter than a tag has no leading faction.
  game.Side1 = "AR";
  EXPECT_EQ(Save(game)[13], "--");
}

TEST_F(GameFileTest, AGameReadsBackToTheSameBytes) {
  TGameSim& game = MakeGame();
  TextLines first = Save(game);
  const TextLines created = first;
  ASSERT_TRUE(game.UnSerialize(first));
  EXPECT_TRUE(game.GameLoaded);
  EXPECT_FALSE(game.Loading);
  EXPECT_EQ(game.Factions->Count(), 2);
  ASSERT_NE(game.PlayerFaction, nullptr);
  EXPECT_EQ(game.PlayerFaction->GetFactionTag(), "VOL");
  EXPECT_EQ(game.CurrentTurn, 5);
  EXPECT_EQ(game.LastTurn, 40);
  EXPECT_EQ(game.StartTurn, 3);
  EXPECT_EQ(game.TurnsPerYear, 24);
  EXPECT_EQ(DaysPerTurn, 15);
  EXPECT_EQ(game.RandomSeed, 777);
  EXPECT_EQ(game.ScenText, "Two crowns, one river");
  EXPECT_TRUE(game.IsTutorial);
  EXPECT_TRUE(game.LoyaltyRule);
  EXPECT_EQ(game.GlobSupplyMod2, 120);
  ASSERT_EQ(game.EventStates->Count(), 1);
  EXPECT_EQ(game.EventStates->Get(0)->MaxOccurs, 3);
  EXPECT_TRUE(WholeMap);
  // The header reads back as written; a faction made from its definition
  // takes its read defaults on the first reading, so the file read back is
  // compared from the second reading on.
  TextLines written = Save(game);
  ASSERT_EQ(written.size(), created.size());
  for (size_t i = 0; i < GameFileHeaderLines; ++i) EXPECT_EQ(written[i], created[i]) << "line " << i;
  TextLines reread = written;
  ASSERT_TRUE(game.UnSerialize(reread));
  const TextLines again = Save(game);
  ASSERT_EQ(again.size(), written.size());
  for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i], written[i]) << "line " << i;
}

TEST_F(GameFileTest, BlankLinesAroundTheFileArePassedOver) {
  TGameSim& game = MakeGame();
  TextLines lines = Save(game);
  lines.insert(lines.begin(), {"", "   "});
  lines.insert(lines.end(), {"\t", ""});
  EXPECT_TRUE(game.UnSerialize(lines));
  EXPECT_EQ(game.CurrentTurn, 5);
  EXPECT_EQ(game.Factions->Count(), 2);
  // The lines given are read, never changed: a host file is read twice from the same text.
  EXPECT_EQ(lines.front(), "");
  EXPECT_EQ(lines.back(), "");
}

TEST_F(GameFileTest, ATurnFileIsOneFactionsViewWithoutEventStates) {
  TGameSim& game = MakeGame();
  const TFaction* ard = game.FindFactionByTag("ARD");
  TextLines lines = Save(game, ard);
  EXPECT_EQ(lines[1], std::to_string(ard->UID));
  EXPECT_EQ(CountLogLines("EventState"), 0);
  for (const std::string& line : lines) EXPECT_EQ(line.find("{EventState}"), std::string::npos);
  ASSERT_TRUE(game.UnSerialize(lines));
  EXPECT_EQ(game.EventStates->Count(), 0);
  EXPECT_EQ(game.PlayerFaction->GetFactionTag(), "ARD");
}

TEST_F(GameFileTest, WithoutDiplomacyTheReservedTextsStandInItsLines) {
  rulDiplomacyMode = 0;
  TGameSim& game = MakeGame();
  GameFileReservedValue = 9;
  TextLines lines = Save(game);
  for (const size_t i : {24u, 25u, 26u}) EXPECT_EQ(lines[i], "RSV-DIPLO");
  EXPECT_EQ(lines[28], "You don't really want to know what should be there...");
  ASSERT_TRUE(game.UnSerialize(lines));
  EXPECT_EQ(GameFileReservedValue, 9);
  // With diplomacy the relations, treaties and the reserved value are written.
  rulDiplomacyMode = 1;
  lines = Save(game);
  EXPECT_EQ(lines[25], "[TMILM][TMILM][TMTDB]NULL[TMTDB]");
  EXPECT_EQ(lines[26], "9");
}

TEST_F(GameFileTest, TheHeaderOptionsOfTheReaderDecideTheSeedAndTheBounds) {
  TGameSim& game = MakeGame();
  TextLines lines = Save(game);
  lines[20] = "10|20|x|400";
  LimitMapScn = true;
  RenewSeed = true;
  SetRandSeed(5000);
  const int32_t expectedSeed = 10000 + static_cast<int32_t>(GetRandSeed()) % 2048;
  ASSERT_TRUE(game.UnSerialize(lines));
  EXPECT_FALSE(WholeMap);
  EXPECT_EQ(game.MapBoundX1, 10);
  EXPECT_EQ(game.MapBoundY1, 20);
  EXPECT_EQ(game.MapBoundX2, 0);
  EXPECT_EQ(game.MapBoundY2, 400);
  EXPECT_EQ(game.RandomSeed, expectedSeed);
  // A supply line of another shape gives both modifiers back their 100.
  lines = Save(game);
  lines[22] = "GlobSupplyMod|70";
  ASSERT_TRUE(game.UnSerialize(lines));
  EXPECT_EQ(game.GlobSupplyMod1, 100);
  EXPECT_EQ(game.GlobSupplyMod2, 100);
}

TEST(RulesOptionsTest, TheLineHolds42SettingsAndSevenFillers) {
  ResetSettingsToDefaults();
  rulOpReserve = 1;
  rulSupplyFrequency = 0;
  rulProductionIndexes = "";
  rulDiplomacyMode = 2;
  const std::string line = SerializeRulesOptions();
  EXPECT_EQ(FieldCount(line), 49);
  EXPECT_EQ(line.substr(line.size() - 28), "|999|999|999|999|999|999|999");
  EXPECT_EQ(GetField(line, 8, '|', false), "1");
  EXPECT_EQ(GetField(line, 29, '|', false), "2");
  EXPECT_EQ(GetField(line, 38, '|', false), "A");
  EXPECT_EQ(rulProductionIndexes, "A");

  // Read back: the special readings, then the fields that switch rules off.
  const std::string changed = line;
  ResetSettingsToDefaults();
  rulReadFromScen = true;
  rulCohesion = true;
  // Field 2 (rulCohesion) "0", field 37 "PH2", field 5 not a number.
  std::vector<std::string> fields;
  SplitToList(changed, fields, '|', true);
  ASSERT_EQ(fields.size(), 49u);
  fields[1] = "0";
  fields[36] = "PH2";
  fields[4] = "x";
  fields[13] = "2";  // a flag only the integer 1 switches on
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) text += fields[i] + (i + 1 < fields.size() ? "|" : "");
  TGameSim::UnSerializeRulesOptions(text);
  EXPECT_EQ(rulOpReserve, 2);
  EXPECT_EQ(rulSupplyFrequency, 1);
  EXPECT_EQ(rulProductionIndexes, "");
  EXPECT_EQ(rulDiplomacyMode, 2);
  EXPECT_FALSE(rulCohesion);
  EXPECT_EQ(rulUnitMaintainance, 2);
  EXPECT_EQ(rulNationalMorale, 0);
  EXPECT_FALSE(rulWindGauge);
}

TEST(RulesOptionsTest, AShortLineOrASwitchedOffReaderChangesNothing) {
  ResetSettingsToDefaults();
  rulSupply = 3;
  const std::string line = SerializeRulesOptions();
  // 39 fields: ignored as a whole.
  std::string shortLine;
  for (int i = 1; i <= 39; ++i) shortLine += GetField(line, i, '|', false) + (i < 39 ? "|" : "");
  shortLine.replace(shortLine.find("|3|"), 3, "|0|");
  rulReadFromScen = true;
  TGameSim::UnSerializeRulesOptions(shortLine);
  EXPECT_EQ(rulSupply, 3);
  // The whole line, with the reader switched off.
  rulReadFromScen = false;
  std::string zeroSupply = line;
  zeroSupply.replace(zeroSupply.find("|3|"), 3, "|0|");
  TGameSim::UnSerializeRulesOptions(zeroSupply);
  EXPECT_EQ(rulSupply, 3);
  rulReadFromScen = true;
  TGameSim::UnSerializeRulesOptions(zeroSupply);
  EXPECT_EQ(rulSupply, 0);
  ResetSettingsToDefaults();
}

// ---- Damaged files ----

struct Damage {
  const char* what;
  std::function<void(TextLines&)> damage;
  std::pair<const char*, const char*> logged;  // texts of the line that names the fault
  bool headerOnly;                        // refused before the loaded game is dropped
};

TEST_F(GameFileTest, DamagedFilesAreRefusedEachWithItsLine) {
  auto eraseLine = [](size_t index) { return [index](TextLines& l) { l.erase(l.begin() + static_cast<long>(index)); }; };
  auto setLine = [](size_t index, std::string text) { return [index, text](TextLines& l) { l[index] = text; }; };
  auto blockLine = [](const std::string& start) {
    return [start](TextLines& l) {
      for (size_t i = 51; i < l.size(); ++i)
        if (l[i] == start) return i;
      return size_t{0};
    };
  };
  const auto regionBlock = blockLine("  {GlobalRegionData}");
  const auto weatherBlock = blockLine("  {Weather Patterns}");
  const Damage cases[] = {
      {"turn not a number", setLine(2, "five"), {"Header line 2 is not a number: five", ""}, true},
      {"last turn not a number", setLine(3, "4O"), {"Header line 3 is not a number: 4O", ""}, true},
      {"turns a year not a number", setLine(17, ""), {"Header line 17 is not a number:", ""}, true},
      {"player faction not a number", setLine(1, "ARD"), {"Header line 1 is not a number: ARD", ""}, true},
      {"seed not a number", setLine(19, "1e5"), {"Header line 19 is not a number: 1e5", ""}, true},
      {"a header line missing", eraseLine(6), {"Header line 30 found: Placeholder4 expected: Placeholder3", ""}, true},
      {"cut inside the header", [](TextLines& l) { l.resize(20); l.push_back("{/Gamesim}"); },
       {"File cut short: header line 20 is missing", ""}, true},
      {"cut short", [](TextLines& l) { l.resize(l.size() / 2); }, {"Wrong end tag, found:", "expected: {/Gamesim}"},
       true},
      {"no start tag", setLine(0, "{GameSim2}"), {"Wrong start tag, found: {GameSim2} expected: {Gamesim}", ""}, true},
      {"a block without its end",
       [](TextLines& l) {
         l.erase(l.end() - 2);  // the end of the last block
       },
       {"has no end tag:", ""}, false},
      {"a region block that cannot be read",
       [regionBlock](TextLines& l) { l[regionBlock(l) + 1] = "  UID=north"; },
       {"The block could not be read, line", "GlobalRegionData"}, false},
      {"no weather block",
       [weatherBlock](TextLines& l) {
         const size_t at = weatherBlock(l);
         l.erase(l.begin() + static_cast<long>(at), l.begin() + static_cast<long>(at) + 2);
       },
       {"Missing block: {Weather Patterns}", ""}, false},
      {"an unknown block", [](TextLines& l) { l.insert(l.end() - 1, {"  {Stranger}", "  {/Stranger}"}); },
       {"Unknown block on line", "Stranger"}, false},
      {"a line outside any block", [](TextLines& l) { l.insert(l.end() - 1, "stray"); },
       {"is not the start of a block: stray", ""}, false},
      {"a line of one blank and a number inside a block",
       [](TextLines& l) {
         for (size_t i = 51; i < l.size(); ++i)
           if (l[i] == "  {Faction}") {
             l[i + 3] = " 5";
             break;
           }
       },
       {"is not a line of the block opened on line 51", ""}, false},
      {"an empty line inside a block",
       [](TextLines& l) {
         for (size_t i = 51; i < l.size(); ++i)
           if (l[i] == "  {Faction}") {
             l.insert(l.begin() + static_cast<long>(i) + 2, "");
             break;
           }
       },
       {"is not a line of the block opened on line 51", ""}, false},
      {"a faction block ended early by its end line",
       [](TextLines& l) {
         for (size_t i = 51; i < l.size(); ++i)
           if (l[i] == "  {Faction}") {
             l.insert(l.begin() + static_cast<long>(i) + 2, "  {/Faction}");
             break;
           }
       },
       {"is not the start of a block:", ""}, false},
      {"a faction block that cannot be read",
       [](TextLines& l) {
         for (size_t i = 51; i < l.size(); ++i)
           if (l[i] == "  {Faction}") {
             l[i + 1] = "  x";
             break;
           }
       },
       {"The block could not be read, line 51 : Faction", ""}, false},
  };
  TGameSim& game = MakeGame();
  const TextLines good = Save(game);
  // Each damaged file is read as a list of lines and, as a game file is, from
  // its text with either line end: the lines of a text are looked at from
  // their bytes.
  for (const Damage& c : cases)
    for (const char* form : {"list", "\r\n", "\n"}) {
      SCOPED_TRACE(std::string(c.what) + " " + ::testing::PrintToString(std::string(form)));
      TextLines loaded = good;
      ASSERT_TRUE(game.UnSerialize(loaded));
      ASSERT_EQ(game.Factions->Count(), 2);
      ResetLogger();
      TextLines damaged = good;
      c.damage(damaged);
      TFileText file;
      if (std::string_view(form) == "list") {
        EXPECT_FALSE(game.UnSerialize(damaged));
      } else {
        std::string text;
        for (const std::string& line : damaged) text += line + form;
        file.Assign(std::move(text));
        EXPECT_FALSE(game.UnSerialize(file.Lines()));
      }
      EXPECT_EQ(CountLogLinesWith({"TGameSim.UnSerialize", c.logged.first, c.logged.second}), 1);
      EXPECT_FALSE(game.Loading);
      if (c.headerOnly) {
        // Nothing was dropped: the game loaded before is still there.
        EXPECT_TRUE(game.GameLoaded);
        EXPECT_EQ(game.Factions->Count(), 2);
        EXPECT_EQ(game.CurrentTurn, 5);
      } else {
        // Nothing half-read stays.
        EXPECT_FALSE(game.GameLoaded);
        EXPECT_EQ(game.Factions->Count(), 0);
        EXPECT_EQ(game.PlayerFaction, nullptr);
      }
    }
}

// A game file read from its text, with either line end, reads as from its
// list of lines: the lines of its blocks, nested further in, are passed over
// from their first bytes.
TEST_F(GameFileTest, AGameReadFromItsTextReadsAsFromItsLines) {
  TGameSim& game = MakeGame();
  const TextLines good = Save(game);
  TextLines list = good;
  ASSERT_TRUE(game.UnSerialize(list));
  const TextLines fromList = Save(game);
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(end)));
    std::string text;
    for (const std::string& line : good) text += line + end;
    TFileText file;
    file.Assign(std::move(text));
    ASSERT_TRUE(game.UnSerialize(file.Lines()));
    EXPECT_EQ(game.Factions->Count(), 2);
    EXPECT_EQ(game.CurrentTurn, 5);
    const TextLines fromText = Save(game);
    ASSERT_EQ(fromText.size(), fromList.size());
    for (size_t i = 0; i < fromText.size(); ++i) EXPECT_EQ(fromText[i], fromList[i]) << "line " << i;
  }
}

// The lines nested at least two levels in are passed over four at a time:
// a damaged line among them is found at whichever of the four places it
// stands, and named by its own number.
TEST_F(GameFileTest, ADamagedLineAmongDeeplyNestedLinesIsFoundWhereverItStands) {
  TGameSim& game = CreateGameSim();
  ASSERT_TRUE(testing::LoadDemoScenario(game, Mod));
  const TextLines good = Save(game);
  // The first faction block, and in it a run of lines that start with four blanks.
  size_t open = 0;
  while (open < good.size() && good[open] != "  {Faction}") ++open;
  ASSERT_LT(open, good.size());
  const auto deep = [&good](size_t at) { return good[at].compare(0, 4, "    ") == 0; };
  size_t run = open + 1;
  while (run + 16 < good.size() && good[run] != "  {/Faction}") {
    bool all = true;
    for (size_t k = 0; k < 16 && all; ++k) all = deep(run + k);
    if (all) break;
    ++run;
  }
  ASSERT_LT(run + 16, good.size());
  ASSERT_NE(good[run], "  {/Faction}");
  // The file read whole first: the run of deep lines is passed over.
  {
    std::string text;
    for (const std::string& line : good) text += line + "\r\n";
    TFileText file;
    file.Assign(std::move(text));
    ResetLogger();
    ASSERT_TRUE(game.UnSerialize(file.Lines()));
    EXPECT_EQ(CountLogLines("TGameSim.UnSerialize"), 0);
  }
  for (size_t k = 4; k < 12; ++k) {
    const size_t at = run + k;
    const std::string notOfBlock = "Line " + std::to_string(at) + " is not a line of the block opened on line " +
                                   std::to_string(open) + " :";
    const std::string notAStart = "Line " + std::to_string(at + 1) + " is not the start of a block:";
    const struct {
      std::string line;
      std::string logged;
    } damages[] = {{" 5", notOfBlock}, {"", notOfBlock}, {"\t    5", notOfBlock}, {"  {/Faction}", notAStart}};
    for (const auto& damage : damages)
      for (const char* end : {"\r\n", "\n"}) {
        SCOPED_TRACE("line " + std::to_string(at) + " made '" + damage.line + "' " +
                     ::testing::PrintToString(std::string(end)));
        TextLines damaged = good;
        damaged[at] = damage.line;
        std::string text;
        for (const std::string& line : damaged) text += line + end;
        TFileText file;
        file.Assign(std::move(text));
        ResetLogger();
        EXPECT_FALSE(game.UnSerialize(file.Lines()));
        EXPECT_EQ(CountLogLinesWith({"TGameSim.UnSerialize", damage.logged}), 1);
        EXPECT_EQ(game.Factions->Count(), 0);
      }
  }
}

// A host file is read twice from one text: the blocks the first reading
// found are taken again for the next reading of the same text, and for it
// alone. A text assigned in its place, of as many bytes and lines, one
// line's blanks moved to its end, is split anew and refused for that line;
// the lines of a list are split anew. Each reading of the good text gives
// the game the first reading gave.
TEST_F(GameFileTest, TheBlocksOfATextReadBeforeAreTakenForThatTextAlone) {
  TGameSim& game = CreateGameSim();
  ASSERT_TRUE(testing::LoadDemoScenario(game, Mod));
  const TextLines good = Save(game);
  size_t at = 0;
  while (at < good.size() && good[at] != "  {Faction}") ++at;
  while (at < good.size() && (good[at].compare(0, 4, "    ") != 0 || TrimmedView(good[at]).empty())) ++at;
  ASSERT_LT(at, good.size());
  TextLines damaged = good;
  const std::string_view body = TrimmedView(good[at]);
  damaged[at] = std::string(body) + std::string(good[at].size() - body.size(), ' ');
  const auto textOf = [](const TextLines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  };
  ASSERT_EQ(textOf(damaged).size(), textOf(good).size());
  TFileText file;
  file.Assign(textOf(good));
  ASSERT_TRUE(game.UnSerialize(file.Lines()));
  const TextLines first = Save(game);
  enum class Read { SameText, GoodText, DamagedText, GoodList };
  const struct {
    Read read;
    bool loaded;
  } steps[] = {{Read::SameText, true},     {Read::DamagedText, false}, {Read::SameText, false},
               {Read::GoodText, true},     {Read::SameText, true},     {Read::GoodList, true},
               {Read::SameText, true},     {Read::DamagedText, false}, {Read::GoodText, true}};
  for (size_t step = 0; step < std::size(steps); ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    if (steps[step].read == Read::GoodText) file.Assign(textOf(good));
    if (steps[step].read == Read::DamagedText) file.Assign(textOf(damaged));
    ResetLogger();
    TextLines list = good;
    const bool loaded = steps[step].read == Read::GoodList ? game.UnSerialize(list) : game.UnSerialize(file.Lines());
    ASSERT_EQ(loaded, steps[step].loaded);
    EXPECT_EQ(CountLogLinesWith({"TGameSim.UnSerialize", "is not a line of the block"}), loaded ? 0 : 1);
    if (loaded) {
      EXPECT_EQ(Save(game), first);
    }
  }
}

// A game file is written into room for the whole file read before it, even
// when the game now writes less; the bytes are those a text grown line by
// line holds.
TEST_F(GameFileTest, AGameIsWrittenIntoRoomForTheFileReadBefore) {
  TGameSim& game = MakeGame();
  TFaction* faction = game.Factions->GetFaction(0);
  // A text of its own larger than any file the other tests write.
  faction->TextSlots[1] = std::string(4 << 20, 'x');
  std::string big;
  ASSERT_TRUE(game.Serialize(big, nullptr));
  TFileText file;
  file.Assign(big);
  const size_t readBytes = big.size();
  ASSERT_TRUE(game.UnSerialize(file.Lines()));
  faction = game.Factions->GetFaction(0);
  ASSERT_EQ(faction->TextSlots[1].size(), size_t{4} << 20);
  faction->TextSlots[1] = "The Crown";
  std::string small;
  ASSERT_TRUE(game.Serialize(small, nullptr));
  EXPECT_LT(small.size(), size_t{1} << 20);
  EXPECT_GE(small.capacity(), readBytes + readBytes / 8);
  const TextLines lines = Save(game);
  std::string joined;
  for (const std::string& line : lines) joined += line + "\r\n";
  EXPECT_EQ(small, joined);
}

// A player's orders file holds his faction's block as the block's list of
// lines gives it, each line ended by CR LF: a faction of the demo scenario
// with its stacks, units, region records and a text to escape, plain and
// zipped.
TEST_F(GameFileTest, APlayersOrdersFileHoldsHisBlockLineByLine) {
  testing::TempFolder temp;
  TGameSim& game = CreateGameSim();
  ASSERT_TRUE(testing::LoadDemoScenario(game, Mod));
  TFaction* player = nullptr;
  for (int32_t i = 0; i < game.Factions->Count() && !player; ++i)
    if (!game.Factions->GetFaction(i)->Groups().empty()) player = game.Factions->GetFaction(i);
  ASSERT_NE(player, nullptr);
  player->TextSlots[1] = "{A crown} of 100% gold";
  player->Groups().front()->Name = " {First} army ";
  game.PlayerFaction = player;
  game.GameLoaded = true;
  ExtOrders = "ord";
  game.GameFile = temp.Root + "Spring~" + player->GetFactionFileID() + ".trn";
  for (const bool zipped : {false, true}) {
    SCOPED_TRACE(zipped ? "zipped" : "plain");
    UseZip = zipped;
    ASSERT_TRUE(game.OnSaveGame(false));
    TFileText file;
    ASSERT_TRUE(LoadGameFileText(temp.Root + "Spring~" + player->GetFactionFileID() + ".ord", file));
    player->RequestMode = true;
    TextLines lines;
    ASSERT_TRUE(player->Serialize(lines));
    player->RequestMode = false;
    ASSERT_GT(lines.size(), 100u);
    EXPECT_EQ(file.Bytes(), testing::FileText(lines));
    EXPECT_NE(file.Bytes().find("%7BA crown%7D of 100%25 gold\r\n"), std::string::npos);
    EXPECT_NE(file.Bytes().find("%20%7BFirst%7D army%20\r\n"), std::string::npos);
  }
  UseZip = false;
}

TEST_F(GameFileTest, EmptyAndOneLineFilesAreRefused) {
  TGameSim& game = CreateGameSim();
  TextLines empty = {"", "  "};
  EXPECT_FALSE(game.UnSerialize(empty));
  EXPECT_EQ(CountLogLinesWith({"TGameSim.UnSerialize", "Exception caught:", "DebugStep: 0"}), 1);
  EXPECT_EQ(CountLogLines("Too few entries"), 0);
  TextLines one = {"{Gamesim}"};
  EXPECT_FALSE(game.UnSerialize(one));
  EXPECT_EQ(CountLogLinesWith({"TGameSim.UnSerialize", "Too few entries 1"}), 1);
}

TEST_F(GameFileTest, AMissingPlayerFactionIsLoggedAndTheLoadGoesOn) {
  TGameSim& game = MakeGame();
  TextLines lines = Save(game);
  lines[1] = "1000999";
  EXPECT_TRUE(game.UnSerialize(lines));
  EXPECT_EQ(game.PlayerFaction, nullptr);
  EXPECT_EQ(CountLogLinesWith({"TGameSim.UnSerialize", "No current faction"}), 1);
}

TEST_F(GameFileTest, FactionsAreFoundByTheirThreeLetterTag) {
  TGameSim& game = MakeGame();
  EXPECT_EQ(game.FindFactionByTag("VOL"), game.Factions->GetFaction(1));
  EXPECT_EQ(game.FindFactionByTag("vol"), nullptr);
  EXPECT_EQ(game.FindFactionByTag("VO"), nullptr);
  EXPECT_EQ(game.FindFactionByTag("VOLS"), nullptr);
  EXPECT_EQ(game.FindFactionByTag("MAR"), nullptr);
}

}  // namespace
}  // namespace tolk
