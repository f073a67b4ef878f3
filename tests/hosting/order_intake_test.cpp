// Tests of order intake: the orders file reader's refusals and the merge of host-side factions into the demo game.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_faction_guide.h"
#include "core/fields.h"
#include "core/file_parser.h"
#include "core/local_strings.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/uids.h"
#include "factions/factions.h"
#include "factions/faction.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "definitions/structures.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "hosting/game_folders.h"
#include "hosting/order_intake.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::DemoFileLines;

class OrderIntakeTest : public testing::DemoGameTest {
 protected:
  OrderIntakeTest() { EXPECT_TRUE(LoadDemoScenario()); }

  // The demo scenario read afresh into a new game as the host reads it, with new host-side factions: false when
  // it could not be read.
  bool LoadDemoScenario() {
    Hosts.reset();
    Game = &CreateGameSim();
    Game->DataType = DataTypeHost;
    Game->GameFile = Mod + "Scens\\Demo.scn";
    TextLines lines = DemoFileLines("Scens\\Demo.scn");
    if (!Game->UnSerialize(lines)) return false;
    Hosts = std::make_unique<TFactions>(Game);
    Ard = Game->FindFactionByTag("ARD");
    Vol = Game->FindFactionByTag("VOL");
    return true;
  }
  // Two cases load the demo's texts for their refusals: they go with the case, or a hosted game of a later case
  // would name its new stacks from them, drawing dice it would otherwise not draw.
  ~OrderIntakeTest() override {
    Hosts.reset();
    ResetLocalStrings();
    TFileParser::ClearAliases();
  }

  // The faction's own block, as its player's machine writes it.
  TextLines OwnBlock(TFaction& faction) {
    TFactionBlockContext context = TFactionBlockContext::FromGame();
    context.CurrentTurn = Game->CurrentTurn;
    context.TurnFileFactionUID = faction.UID;
    TextLines lines;
    EXPECT_TRUE(faction.Serialize(lines, context));
    return lines;
  }
  std::string OrdersPath(const TFaction& faction) {
    return Folder.Root + OrderFileName("Demo game.hst", faction.GetFactionFileID());
  }
  TFaction* ReadOrders(TFaction& faction, const TextLines& lines, const std::string& path) {
    EXPECT_TRUE(SaveGameFileLines(path, lines, false));
    return ReadFactionOrders(*Game, *Hosts, faction, path);
  }
  // Every faction's orders are its own state; then the four steps.
  void ReadAllOwnStates() {
    for (int32_t i = 0; i < Game->Factions->Count(); ++i) {
      TFaction* faction = Game->Factions->GetFaction(i);
      if (!Hosts->GetFactionByUID(faction->UID, false)) {
        ASSERT_NE(ReadFactionOrders(*Game, *Hosts, *faction, OrdersPath(*faction)), nullptr);
      }
    }
  }
  // The log emptied and every faction's orders read again into empty host copies: Ard's copy, null when the
  // reading failed.
  TFaction* FreshArdHost() {
    ResetLogger();
    Hosts->Clear();
    ReadAllOwnStates();
    if (::testing::Test::HasFatalFailure()) return nullptr;
    return Hosts->GetFactionByUID(Ard->UID, false);
  }
  void RunIntake() {
    ReadAllOwnStates();
    TOrderIntake intake(*Game, *Hosts, 0);
    ASSERT_TRUE(intake.CheckStructures());
    ASSERT_TRUE(intake.CheckRegions());
    ASSERT_TRUE(intake.CheckGroups());
    ASSERT_TRUE(intake.CheckUnits());
  }
  static TGroup* LastStackOfTwoUnitsOrMore(const TFaction& faction) {
    TGroup* found = nullptr;
    for (TGroup* group : faction.Groups())
      if (group->Count() >= 2) found = group;
    return found;
  }
  static int32_t UnitTotal(const TFaction& faction) {
    int32_t total = 0;
    for (TGroup* group : faction.Groups()) total += group->Count();
    return total;
  }

  testing::TempFolder Folder;
  TGameSim* Game = nullptr;
  std::unique_ptr<TFactions> Hosts;
  TFaction* Ard = nullptr;
  TFaction* Vol = nullptr;
};

// The rights lists are never saved: loading the game builds them from the
// treaties in force (the demo's Marisca grants Ardenia passage and supply),
// and the intake of the orders builds them again, so that lists gone stale
// since are right for the turn.
TEST_F(OrderIntakeTest, RightsListsAreRebuiltOnLoadAndInCheckUnits) {
  rulDiplomacyMode = 2;
  ASSERT_TRUE(LoadDemoScenario());
  TFaction* mar = Game->FindFactionByTag("MAR");
  ASSERT_TRUE(Ard && Vol && mar);
  const auto granted = [&] {
    return std::vector<bool>{Ard->HasPassageRightIn(mar), Ard->HasSupplyRightIn(mar), mar->HasPassageRightIn(Ard),
                             mar->HasSupplyRightIn(Ard), Ard->HasPassageRightIn(Vol)};
  };
  const std::vector<bool> expected = {true, true, false, false, false};
  EXPECT_EQ(granted(), expected) << "built on load";
  for (int32_t i = 0; i < Game->Factions->Count(); ++i) {
    TFaction* faction = Game->Factions->GetFaction(i);
    faction->PassageGranterUIDs.clear();
    faction->SupplyGranterUIDs.clear();
  }
  ASSERT_EQ(granted(), (std::vector<bool>{false, false, false, false, false}));
  RunIntake();
  EXPECT_EQ(granted(), expected) << "built again by the intake";
}

TEST_F(OrderIntakeTest, TheFactionsOwnOrdersFileIsRead) {
  ASSERT_NE(Ard, nullptr);
  TextLines lines = OwnBlock(*Ard);
  ASSERT_GT(Ard->GroupCount(), 0);
  TFaction* host = ReadOrders(*Ard, lines, OrdersPath(*Ard));
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->UID, Ard->UID);
  EXPECT_EQ(host->GroupCount(), Ard->GroupCount());
  EXPECT_TRUE(host->RequestMode);
  EXPECT_EQ(CountLogLines("no orders"), 0);
}

// The check of an orders file's shape notes the regions, stacks and messages
// it passes and every tag line between them, and the reader of the file's
// text takes them from it rather than searching the lines again: the copy is
// the one read from the same lines held apart, which the reader searches,
// whatever the indentation of the tag lines, the line ends, the blank lines
// after the block, a stack without units, a region listed twice or faction
// texts that stop short.
TEST_F(OrderIntakeTest, ACopyReadWithWhatTheShapeCheckFoundIsTheOneASearchReads) {
  ASSERT_NE(Ard, nullptr);
  const TextLines written = OwnBlock(*Ard);
  const auto lineOf = [&written](std::string_view text) {
    const auto at = std::find_if(written.begin(), written.end(),
                                 [text](const std::string& line) { return TrimmedView(line) == text; });
    return static_cast<size_t>(at - written.begin());
  };
  const size_t firstRegion = lineOf("{Region}");
  const size_t firstRegionEnd = lineOf("{/Region}");
  const size_t firstUnit = lineOf("{Unit}");
  const size_t firstGroupEnd = lineOf("{/Group}");
  ASSERT_LT(firstRegionEnd, written.size());
  ASSERT_LT(firstGroupEnd, written.size());
  ASSERT_LT(firstUnit, firstGroupEnd);
  ASSERT_NE(lineOf("{SubUnit}"), written.size());
  const size_t firstNested = std::min({firstRegion, lineOf("{Group}"), lineOf("{Event}")});
  struct Case {
    const char* label;
    std::function<void(TextLines&)> change;
    const char* lineEnd;
  };
  const std::vector<Case> cases = {
      {"as written", [](TextLines&) {}, "\r\n"},
      {"line feeds alone", [](TextLines&) {}, "\n"},
      {"tag lines one blank further in",
       [](TextLines& l) {
         for (std::string& line : l)
           if (!TrimmedView(line).empty() && TrimmedView(line).front() == '{') line.insert(0, " ");
       },
       "\r\n"},
      {"end tag lines one blank further in than their start",
       [](TextLines& l) {
         for (std::string& line : l)
           if (TrimmedView(line).starts_with("{/")) line.insert(0, " ");
       },
       "\r\n"},
      {"blank lines after the block", [](TextLines& l) { l.insert(l.end(), {"", "  "}); }, "\r\n"},
      {"a stack without units",
       [&](TextLines& l) {
         l.erase(l.begin() + static_cast<std::ptrdiff_t>(firstUnit),
                 l.begin() + static_cast<std::ptrdiff_t>(firstGroupEnd));
       },
       "\r\n"},
      {"a region listed twice",
       [&](TextLines& l) {
         const TextLines region(l.begin() + static_cast<std::ptrdiff_t>(firstRegion),
                                l.begin() + static_cast<std::ptrdiff_t>(firstRegionEnd) + 1);
         l.insert(l.begin() + static_cast<std::ptrdiff_t>(firstRegionEnd) + 1, region.begin(), region.end());
       },
       "\r\n"},
      {"faction texts that stop short",
       [&](TextLines& l) {
         l.erase(l.begin() + static_cast<std::ptrdiff_t>(firstNested) - 2,
                 l.begin() + static_cast<std::ptrdiff_t>(firstNested));
       },
       "\r\n"},
  };
  TFactionBlockContext context = TFactionBlockContext::FromGame();
  context.CurrentTurn = Game->CurrentTurn;
  TFactionBlockContext writeContext = context;
  writeContext.TurnFileFactionUID = Ard->UID;
  // Each copy read as the intake reads it, with the game's active list pointing at the copies.
  const auto read = [&](TFactions& copies, const auto& lines) {
    TFactions* const saved = Game->ActiveFactions;
    Game->ActiveFactions = &copies;
    TFaction* copy = ReadOrdersLines(copies, *Ard, lines, Game->CurrentTurn, context);
    Game->ActiveFactions = saved;
    return copy;
  };
  const auto block = [&](TFaction& copy) {
    TextLines lines;
    EXPECT_TRUE(copy.Serialize(lines, writeContext));
    return lines;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TextLines lines = written;
    c.change(lines);
    std::string bytes;
    for (const std::string& line : lines) bytes += line + c.lineEnd;
    TFileText file;
    file.Assign(bytes);
    TFactions fromText(Game);
    TFactions fromLines(Game);
    TFaction* const checked = read(fromText, file.Lines());
    TFaction* const searched = read(fromLines, lines);
    ASSERT_EQ(checked == nullptr, searched == nullptr);
    if (!checked) continue;
    EXPECT_EQ(checked->GroupCount(), searched->GroupCount());
    EXPECT_EQ(UnitTotal(*checked), UnitTotal(*searched));
    EXPECT_EQ(checked->Regions->Count(), searched->Regions->Count());
    EXPECT_EQ(block(*checked), block(*searched));
  }
}

// A number line of the orders passes the check of the file's shape exactly
// when the integer conversion takes it, whether it is the usual sign and
// digits or another form.
TEST_F(OrderIntakeTest, NumberLinesPassTheShapeCheckAsTheConversionTakesThem) {
  ASSERT_NE(Ard, nullptr);
  const TextLines written = OwnBlock(*Ard);
  // The last number line of the first stack's block: a reserved field, read and never bounded.
  const auto group = std::find(written.begin(), written.end(), "  {Group}");
  ASSERT_NE(group, written.end());
  const size_t reserved = static_cast<size_t>(group - written.begin()) + GroupSavedIntCount;
  const struct {
    const char* line;
    bool taken;
  } cases[] = {
      {"7", true},           {"  -123456789 ", true}, {"000000012", true},  {"1234567890", true},
      {"-2147483648", true}, {"+5", true},            {"$10", true},        {"2147483648", false},
      {"12a", false},        {"-", false},            {"--1", false},       {"1 2", false},
      {"-1234567890x", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ResetLogger();
    Hosts->Clear();
    TextLines lines = written;
    lines[reserved] = std::string("    ") + c.line;
    ReadOrders(*Ard, lines, OrdersPath(*Ard));
    EXPECT_EQ(CountLogLinesWith({"Orders file damaged at line", std::to_string(reserved + 1)}), c.taken ? 0 : 1);
    EXPECT_EQ(CountLogLines("Orders file damaged"), c.taken ? 0 : 1);
  }
}

// The shape check reads the lines several bytes at a time: a number line
// passes whatever its indentation's width, and only with blanks in it; a
// text line is refused for one control character, DEL or brace wherever it
// stands, and passes with the bytes next to those.
TEST_F(OrderIntakeTest, LinesOfEveryWidthPassTheShapeCheckByEachOfTheirBytes) {
  ASSERT_NE(Ard, nullptr);
  const TextLines written = OwnBlock(*Ard);
  const auto group = std::find(written.begin(), written.end(), "  {Group}");
  ASSERT_NE(group, written.end());
  const size_t groupLine = static_cast<size_t>(group - written.begin());
  // The last number line of the first stack's block (a reserved field) and its first text line (its name).
  const size_t numberLine = groupLine + GroupSavedIntCount;
  const size_t nameLine = numberLine + 1;
  const auto blanks = [](size_t count) { return std::string(count, ' '); };
  const auto withByte = [](size_t length, size_t at, char byte) {
    std::string text(length, 'a');
    text[at] = byte;
    return "    " + text;
  };
  struct Case {
    size_t line;
    std::string text;
    bool taken;
  };
  std::vector<Case> cases;
  for (const size_t width : {0, 3, 4, 5, 7, 8, 9, 12, 16, 17}) {
    cases.push_back({numberLine, blanks(width) + "5", true});
    cases.push_back({numberLine, blanks(width) + "-12345678", true});
    // A stray byte in the indentation, at its start and at its end.
    if (width > 0) {
      cases.push_back({numberLine, "x" + blanks(width - 1) + "5", false});
      cases.push_back({numberLine, blanks(width - 1) + "-5", true});
      cases.push_back({numberLine, blanks(width - 1) + "x-5", false});
    }
  }
  cases.push_back({numberLine, "\t \t 42", true});
  cases.push_back({numberLine, "         1234567890", true});
  cases.push_back({numberLine, "         123456789x", false});
  cases.push_back({numberLine, "         -", false});
  const char refused[] = {'\x01', '\x09', '\x1F', '\x7F', '{', '}'};
  const char allowed[] = {' ', '|', '~', 'z', '\x80', '\xFF'};
  size_t turn = 0;
  for (const size_t length : {1, 3, 4, 5, 21})
    for (const size_t at : {0, 3, 4, 7, 8, 9, 15, 16, 20}) {
      if (at >= length) continue;
      cases.push_back({nameLine, withByte(length, at, refused[turn % std::size(refused)]), false});
      cases.push_back({nameLine, withByte(length, at, allowed[turn % std::size(allowed)]), true});
      ++turn;
    }
  // The text lines of a block are taken together: a line's own "\r" is refused wherever it stands (the one before
  // its line feed ends it), and names of every length move the ends of the lines after them across the bytes
  // taken at once.
  cases.push_back({nameLine, "\r", false});
  cases.push_back({nameLine + 1, "\r\r", false});
  for (size_t at = 0; at < 21; ++at) cases.push_back({nameLine, withByte(21, at, '\r'), false});
  for (size_t length = 1; length <= 20; ++length)
    cases.push_back({nameLine, withByte(length, length - 1, '\r'), false});
  for (size_t length = 1; length <= 33; ++length) cases.push_back({nameLine, withByte(length, 0, 'n'), true});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    ResetLogger();
    Hosts->Clear();
    TextLines lines = written;
    lines[c.line] = c.text;
    ReadOrders(*Ard, lines, OrdersPath(*Ard));
    EXPECT_EQ(CountLogLinesWith({"Orders file damaged at line", std::to_string(c.line + 1)}), c.taken ? 0 : 1);
    EXPECT_EQ(CountLogLines("Orders file damaged"), c.taken ? 0 : 1);
  }
}

// A region record's "Key = integer" lines pass the shape check in any order
// and any case of their keys, a key given twice as well; a line of another
// key, or of a value that is no integer, is refused wherever it stands. A tag
// line passes only as the tag itself: one byte changed at its start, its
// middle or its end, or a byte more or less, is refused.
TEST_F(OrderIntakeTest, RegionKeysAndTagsPassTheShapeCheckAsThemselvesOnly) {
  ASSERT_NE(Ard, nullptr);
  const TextLines written = OwnBlock(*Ard);
  const auto region = std::find(written.begin(), written.end(), "  {Region}");
  ASSERT_NE(region, written.end());
  const size_t first = static_cast<size_t>(region - written.begin()) + 1;
  size_t end = first;
  while (end < written.size() && TrimmedView(written[end]).find('{') == std::string_view::npos) ++end;
  const std::vector<std::string> keys(written.begin() + static_cast<std::ptrdiff_t>(first),
                                      written.begin() + static_cast<std::ptrdiff_t>(end));
  ASSERT_GE(keys.size(), 10U);
  struct Case {
    std::string label;
    std::vector<std::string> keyLines;
    size_t refusedAt;  // the index among the key lines of the line refused; keys.size() for none
  };
  const size_t none = keys.size();
  std::vector<Case> cases;
  for (size_t turn = 0; turn < keys.size(); ++turn) {
    std::vector<std::string> turned = keys;
    std::rotate(turned.begin(), turned.begin() + static_cast<std::ptrdiff_t>(turn), turned.end());
    cases.push_back({"turned by " + std::to_string(turn), turned, none});
  }
  cases.push_back({"reversed", std::vector<std::string>(keys.rbegin(), keys.rend()), none});
  std::vector<std::string> lower = keys, upper = keys, twice = keys;
  for (std::string& line : lower) line = LowerCase(line);
  for (std::string& line : upper) line = UpperCase(line);
  twice[1] = keys[0];
  twice[keys.size() - 1] = keys[keys.size() - 2];
  cases.push_back({"lower case", lower, none});
  cases.push_back({"upper case", upper, none});
  cases.push_back({"a key twice", twice, none});
  for (const size_t at : {size_t{0}, size_t{1}, keys.size() / 2, keys.size() - 1}) {
    const std::string& held = keys[at];
    const size_t equals = held.find('=');
    ASSERT_NE(equals, std::string::npos);
    const std::string key(TrimmedView(std::string_view(held).substr(0, equals)));
    const std::string indentation = held.substr(0, held.find_first_not_of(' '));
    const std::string lastChanged = key.substr(0, key.size() - 1) + (key.back() == 'x' ? "y" : "x");
    for (const std::string& spoilt : {key.substr(1) + "x", "x" + key.substr(1), key + "x", key.substr(0, key.size() - 1),
                                      key.substr(0, key.size() / 2) + "#" + key.substr(key.size() / 2 + 1), lastChanged}) {
      std::vector<std::string> lines = keys;
      lines[at] = indentation + spoilt + held.substr(equals - (held[equals - 1] == ' ' ? 1 : 0));
      cases.push_back({"key " + spoilt, lines, at});
    }
    std::vector<std::string> word = keys;
    word[at] = held.substr(0, equals + 1) + " five";
    cases.push_back({"value of " + key, word, at});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ResetLogger();
    Hosts->Clear();
    TextLines lines = written;
    std::copy(c.keyLines.begin(), c.keyLines.end(), lines.begin() + static_cast<std::ptrdiff_t>(first));
    ReadOrders(*Ard, lines, OrdersPath(*Ard));
    const bool taken = c.refusedAt == none;
    EXPECT_EQ(CountLogLinesWith({"Orders file damaged at line", std::to_string(first + c.refusedAt + 1)}),
              taken ? 0 : 1);
    EXPECT_EQ(CountLogLines("Orders file damaged"), taken ? 0 : 1);
  }

  // Each tag of a stack's block, its units' and its sub-units', first at its start and then at its end.
  for (const std::string tag : {"{Group}", "{Unit}", "{SubUnit}", "{/SubUnit}", "{/Unit}", "{/Group}"}) {
    const auto found = std::find_if(written.begin(), written.end(),
                                    [&](const std::string& line) { return TrimmedView(line) == tag; });
    ASSERT_NE(found, written.end()) << tag;
    const size_t line = static_cast<size_t>(found - written.begin());
    const std::string indentation = found->substr(0, found->find('{'));
    const std::string name = tag.substr(tag[1] == '/' ? 2 : 1, tag.size() - (tag[1] == '/' ? 3 : 2));
    const std::string opening = tag[1] == '/' ? "{/" : "{";
    std::vector<std::pair<std::string, bool>> forms = {{tag, true}};
    for (const size_t at : {size_t{0}, name.size() / 2, name.size() - 1}) {
      std::string changed = name;
      changed[at] = changed[at] == 'x' ? 'y' : 'x';
      forms.push_back({opening + changed + "}", false});
      std::string lowered = name;
      lowered[at] = static_cast<char>(lowered[at] ^ 0x20);
      forms.push_back({opening + lowered + "}", false});
    }
    forms.push_back({opening + name + "x}", false});
    forms.push_back({opening + name.substr(0, name.size() - 1) + "}", false});
    std::vector<std::pair<std::string, bool>> heldForms;
    for (const auto& [form, taken] : forms) heldForms.push_back({indentation + form, taken});
    // The tag itself further in or further out, after bytes that trimming drops or after one it keeps, and followed
    // by either.
    ASSERT_GE(indentation.size(), 2U);
    heldForms.push_back({"  " + indentation + tag, true});
    heldForms.push_back({indentation.substr(2) + tag, true});
    heldForms.push_back({"\t" + indentation.substr(1) + tag, true});
    heldForms.push_back({indentation.substr(0, indentation.size() - 1) + "\t" + tag, true});
    heldForms.push_back({indentation + tag + " ", true});
    heldForms.push_back({"x" + indentation.substr(1) + tag, false});
    heldForms.push_back({indentation.substr(0, indentation.size() - 1) + "x" + tag, false});
    heldForms.push_back({indentation + tag + "x", false});
    for (const auto& [form, taken] : heldForms) {
      SCOPED_TRACE(form + " for " + tag);
      ResetLogger();
      Hosts->Clear();
      TextLines lines = written;
      lines[line] = form;
      ReadOrders(*Ard, lines, OrdersPath(*Ard));
      EXPECT_EQ(CountLogLinesWith({"Orders file damaged at line", std::to_string(line + 1)}), taken ? 0 : 1);
      EXPECT_EQ(CountLogLines("Orders file damaged"), taken ? 0 : 1);
    }
  }
}

// The number lines of a block are checked together, several lines at a
// time: a line of any form, standing at any of the number lines of a unit's
// and of a sub-unit's block (and so anywhere in the bytes taken together),
// passes exactly when the integer conversion takes it.
TEST_F(OrderIntakeTest, EachNumberLineOfABlockPassesTheShapeCheckAsTheConversionTakesIt) {
  ASSERT_NE(Ard, nullptr);
  const TextLines written = OwnBlock(*Ard);
  const auto unit = std::find(written.begin(), written.end(), "    {Unit}");
  const auto subUnit = std::find(written.begin(), written.end(), "      {SubUnit}");
  ASSERT_NE(unit, written.end());
  ASSERT_NE(subUnit, written.end());
  std::vector<size_t> numberLines;
  for (int32_t i = 1; i <= UnitSavedIntCount; ++i) numberLines.push_back(static_cast<size_t>(unit - written.begin() + i));
  for (int32_t i = 1; i <= SubUnitSavedIntCount; ++i)
    numberLines.push_back(static_cast<size_t>(subUnit - written.begin() + i));
  const std::string forms[] = {
      "      7",      "      -7",       "\t\t-123456789", "1234567890",     "0000000012",  "2147483648",
      "-2147483648",  "  12345678901", "      ",         "",               "  -",         "  --1",
      "  1-",         "  1-2",         "  - 1",          "  1 2",          "  5 ",        "  5\t",
      "  5\r",        "\r5",           "  \r",           "  1\r2",          "  x5",        "  5x",
      "  \x80",       "  +5",          "  -0",           "            42", "  99999999",  "  123456789",
      // At the indentation of the unit's and of the sub-unit's number lines, each of which the check takes at
      // once in the usual forms: a digit, a "-" and a digit, two digits, more digits without a sign.
      "    .5",       "      .5",      "    /5",         "      /5",       "    5.",      "      5-",
      "    42",       "      -9",      "    1234567",    "      1234567",  "    123456789", "      123456789",
      "    1234567890", "      -12345", "    12 ",        "      7x",
  };
  for (const size_t line : numberLines)
    for (const std::string& form : forms) {
      int32_t value = 0;
      const bool taken = TryParseInteger(TrimmedView(form), value);
      SCOPED_TRACE(::testing::PrintToString(form) + " at line " + std::to_string(line + 1));
      ResetLogger();
      Hosts->Clear();
      TextLines lines = written;
      lines[line] = form;
      // Written plainly, without the flush to the disk of a game file's save: the case reads well over a thousand.
      const std::string path = OrdersPath(*Ard);
      std::ofstream file(platform::NativePath(path), std::ios::binary | std::ios::trunc);
      for (const std::string& held : lines) file << held << "\r\n";
      file.close();
      ReadFactionOrders(*Game, *Hosts, *Ard, path);
      EXPECT_EQ(CountLogLinesWith({"Orders file damaged at line", std::to_string(line + 1)}), taken ? 0 : 1);
      EXPECT_EQ(CountLogLines("Orders file damaged"), taken ? 0 : 1);
    }
}

// A file that cannot be taken counts as absent: the faction's own state is
// its orders, and a stack renamed in the file keeps its game name.
TEST_F(OrderIntakeTest, AFileThatCannotBeTakenCountsAsAbsent) {
  ASSERT_NE(Ard, nullptr);
  ASSERT_NE(Vol, nullptr);
  const std::string gameName = Ard->GetGroup(0)->Name;
  struct Case {
    const char* label;
    std::function<void(TextLines&, std::string&)> spoil;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"another faction's UID", [&](TextLines& l, std::string&) { l[1] = std::to_string(Vol->UID); },
       "Orders file refused"},
      {"another turn", [&](TextLines& l, std::string&) { l[16] = std::to_string(Game->CurrentTurn + 1); },
       "Orders file refused"},
      {"truncated", [](TextLines& l, std::string&) { l.resize(l.size() / 2); }, "Orders file truncated"},
      {"named for another faction", [&](TextLines&, std::string& p) { p = OrdersPath(*Vol); },
       "not named for this faction"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ResetLogger();
    Hosts->Clear();
    TextLines lines = OwnBlock(*Ard);
    // The forged stack name is on the first line that holds the name.
    for (std::string& line : lines)
      if (line == gameName) line = "Forged";
    std::string path = OrdersPath(*Ard);
    c.spoil(lines, path);
    TFaction* host = ReadOrders(*Ard, lines, path);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->UID, Ard->UID);
    EXPECT_EQ(host->GetGroup(0)->Name, gameName);
    EXPECT_EQ(CountLogLines(c.logged), 1);
  }
}

// The guide an orders file carries becomes the faction's only when the computer opponent played the faction this
// turn: a player's file, edited or not, never retunes his faction's computer opponent.
TEST_F(OrderIntakeTest, TheGuideOfTheOrdersIsTakenOnlyForAComputerPlayedFaction) {
  ASSERT_NE(Ard, nullptr);
  ASSERT_NE(Vol, nullptr);
  struct Case {
    const char* label;
    bool ardComputerPlayed;
  };
  for (const Case c : {Case{"played by a person", false}, Case{"played by the computer opponent", true}}) {
    SCOPED_TRACE(c.label);
    Hosts->Clear();
    Ard->AIGuide = TAIFactionGuide(Ard);
    Ard->AIGuide.Aggro.SetValue(11, 120, false, false);
    Ard->AIGuide.LandingOps.TargetRegions.Add(5);
    const std::string before = Ard->AIGuide.Serialize();
    TAIFactionGuide orders(Ard);
    orders.Aggro.SetValue(12, 40, false, false);
    orders.LandBuild = 80;
    orders.SetDiploRelBias(*Vol, 10);
    orders.LandingOps.TargetRegions.Add(7);
    const std::string ordered = orders.Serialize();
    TextLines lines = OwnBlock(*Ard);
    // The guide in the orders is the one the file's author wrote into it.
    TFaction* host = ReadOrders(*Ard, lines, OrdersPath(*Ard));
    ASSERT_NE(host, nullptr);
    host->TextSlots[TFaction::TextAIGuide] = ordered;
    ReadAllOwnStates();
    TOrderIntake intake(*Game, *Hosts, 0);
    if (c.ardComputerPlayed) intake.AIPlayedFactions = {Ard->UID};
    ASSERT_TRUE(intake.CheckStructures());
    ASSERT_TRUE(intake.CheckRegions());
    ASSERT_TRUE(intake.CheckGroups());
    ASSERT_TRUE(intake.CheckUnits());
    EXPECT_EQ(Ard->AIGuide.Serialize(), c.ardComputerPlayed ? ordered : before);
    EXPECT_EQ(Ard->AIGuide.GetDiploRelBias(*Vol), c.ardComputerPlayed ? 10 : TAIFactionGuide::NeutralBias);
    EXPECT_EQ(Ard->AIGuide.LandBuild, c.ardComputerPlayed ? 80 : 50);
  }
}

TEST_F(OrderIntakeTest, WithoutOrdersTheGameStaysAsItIs) {
  ASSERT_NE(Ard, nullptr);
  std::vector<int32_t> stacks, units;
  for (int32_t i = 0; i < Game->Factions->Count(); ++i) {
    stacks.push_back(Game->Factions->GetFaction(i)->GroupCount());
    units.push_back(UnitTotal(*Game->Factions->GetFaction(i)));
  }
  const int32_t firstStackUID = Ard->GetGroup(0)->UID;
  RunIntake();
  for (int32_t i = 0; i < Game->Factions->Count(); ++i) {
    EXPECT_EQ(Game->Factions->GetFaction(i)->GroupCount(), stacks[i]) << i;
    EXPECT_EQ(UnitTotal(*Game->Factions->GetFaction(i)), units[i]) << i;
  }
  EXPECT_EQ(Ard->GetGroup(0)->UID, firstStackUID);
  EXPECT_EQ(CountLogLines("Ending CheckUnits"), 1);
}

// Once every unit is placed, the host-side factions' stacks, units and sub-units are freed, before the stacks are
// brought up to date: the game keeps all of its own, each still found by its UID, and the factions' own settings,
// taken after, still come from the copies.
TEST_F(OrderIntakeTest, TheCopiesForcesAreFreedOnceEveryUnitIsPlaced) {
  ASSERT_NE(Ard, nullptr);
  std::vector<int32_t> stacks, units;
  for (int32_t i = 0; i < Game->Factions->Count(); ++i) {
    stacks.push_back(Game->Factions->GetFaction(i)->GroupCount());
    units.push_back(UnitTotal(*Game->Factions->GetFaction(i)));
  }
  ASSERT_NO_FATAL_FAILURE(ReadAllOwnStates());
  TFaction* host = Hosts->GetFactionByUID(Ard->UID, false);
  ASSERT_NE(host, nullptr);
  host->TextSlots[19] = "Set in the orders";
  const int32_t copies = Hosts->Count();
  TOrderIntake intake(*Game, *Hosts, 0);
  ASSERT_TRUE(intake.CheckStructures());
  ASSERT_TRUE(intake.CheckRegions());
  ASSERT_TRUE(intake.CheckGroups());
  // Up to the last step the copies hold their forces: it reads them.
  EXPECT_EQ(host->GroupCount(), Ard->GroupCount());
  ASSERT_GT(UnitTotal(*host), 0);
  ASSERT_TRUE(intake.CheckUnits());

  ASSERT_EQ(Hosts->Count(), copies);
  for (int32_t f = 0; f < Hosts->Count(); ++f) {
    const TFaction* copy = Hosts->GetFaction(f);
    SCOPED_TRACE(copy->GetFactionName());
    EXPECT_EQ(copy->GroupCount(), 0);
    EXPECT_TRUE(copy->Groups().empty());
    for (int32_t r = 0; r < copy->Regions->Count(); ++r) EXPECT_TRUE(copy->Regions->Get(r)->Groups.empty());
  }
  EXPECT_EQ(Ard->TextSlots[19], "Set in the orders");
  // The copies' objects carried the game's UIDs: freeing them leaves the game's own in the index.
  for (int32_t i = 0; i < Game->Factions->Count(); ++i) {
    const TFaction* faction = Game->Factions->GetFaction(i);
    EXPECT_EQ(faction->GroupCount(), stacks[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(UnitTotal(*faction), units[static_cast<size_t>(i)]) << i;
    for (TGroup* group : faction->Groups()) {
      EXPECT_EQ(TForceIndex::FindGroup(group->UID), group);
      for (int32_t u = 0; u < group->Count(); ++u) {
        TUnit* unit = group->GetUnit(u);
        EXPECT_EQ(TForceIndex::FindUnit(unit->UID), unit);
        for (int32_t s = 0; s < unit->Count(); ++s)
          EXPECT_EQ(TForceIndex::FindSubUnit(unit->GetSubUnit(s)->UID), unit->GetSubUnit(s));
      }
    }
  }
}

// A faction left without a host-side copy gave no orders: its stacks and
// units stay as they are instead of leaving the game.
TEST_F(OrderIntakeTest, AFactionWithoutAHostSideCopyKeepsItsUnits) {
  ASSERT_NE(Vol, nullptr);
  const int32_t stacks = Vol->GroupCount();
  const int32_t units = UnitTotal(*Vol);
  ASSERT_GT(units, 0);
  ASSERT_NO_FATAL_FAILURE(ReadAllOwnStates());
  Hosts->RemoveFaction(Hosts->GetFactionByUID(Vol->UID, false));
  TOrderIntake intake(*Game, *Hosts, 0);
  ASSERT_TRUE(intake.CheckStructures());
  ASSERT_TRUE(intake.CheckRegions());
  ASSERT_TRUE(intake.CheckGroups());
  ASSERT_TRUE(intake.CheckUnits());
  EXPECT_EQ(Vol->GroupCount(), stacks);
  EXPECT_EQ(UnitTotal(*Vol), units);
  EXPECT_EQ(CountLogLines("not found, check if created by host"), units);
}

// What the player cannot order (hits, experience, model, supplies) stays the
// game's, whatever the file holds.
TEST_F(OrderIntakeTest, ForgedValuesOfAnExistingSubUnitAreIgnored) {
  ASSERT_NE(Ard, nullptr);
  TSubUnit* game = Ard->GetGroup(0)->GetUnit(0)->GetSubUnit(0);
  const int32_t uid = game->UID;
  const int32_t hits = game->Hits, experience = game->Experience, model = game->ModelUID, supply = game->Supply;
  ReadAllOwnStates();
  TSubUnit* forged = Hosts->GetFactionByUID(Ard->UID, false)->GetSubUnitByUID(uid, true);
  ASSERT_NE(forged, nullptr);
  forged->Hits = hits + 500;
  forged->Experience = experience + 500;
  forged->ModelUID = model + 1;
  forged->Supply = supply + 500;
  RunIntake();
  TSubUnit* after = Ard->GetSubUnitByUID(uid, true);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->Hits, hits);
  EXPECT_EQ(after->Experience, experience);
  EXPECT_EQ(after->ModelUID, model);
  EXPECT_EQ(after->Supply, supply);
}

// A sub-unit of the orders whose hits differ from the faction's own sub-unit
// of its UID is reported once, with that sub-unit's name; the same hits, a UID
// of another faction's sub-unit or one the game does not have, whatever its
// hits, give no line.
TEST_F(OrderIntakeTest, ASubUnitsForgedHitsAreReportedOnlyForTheFactionsOwn) {
  ASSERT_NE(Ard, nullptr);
  ASSERT_NE(Vol, nullptr);
  const TSubUnit* own = Ard->GetGroup(0)->GetUnit(0)->GetSubUnit(0);
  const TSubUnit* foreign = Vol->GetGroup(0)->GetUnit(0)->GetSubUnit(0);
  int32_t unknownUID = own->UID + 7777;
  while (TForceIndex::FindSubUnit(unknownUID)) ++unknownUID;
  const struct {
    const char* label;
    int32_t uid;
    int32_t hits;
    bool reported;
  } cases[] = {
      {"its own hits", own->UID, own->Hits, false},
      {"more hits", own->UID, own->Hits + 500, true},
      {"fewer hits", own->UID, own->Hits - 1, true},
      {"another faction's sub-unit, its hits", foreign->UID, foreign->Hits, false},
      {"another faction's sub-unit, other hits", foreign->UID, foreign->Hits + 500, false},
      {"a UID the game does not have", unknownUID, own->Hits + 500, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TFaction* host = FreshArdHost();
    ASSERT_NE(host, nullptr);
    TSubUnit* copy = host->GetSubUnitByUID(own->UID, true);
    ASSERT_NE(copy, nullptr);
    copy->UID = c.uid;
    copy->Hits = c.hits;
    BoundOrders(*Ard, *host);
    EXPECT_EQ(CountLogLinesWith({"SubUnit", std::to_string(c.uid), "hits", std::to_string(c.hits), "refused"}),
              c.reported ? 1 : 0);
    EXPECT_EQ(CountLogLines("refused"), c.reported ? 1 : 0);
  }
}

// The texts a player sets on a unit reach the game's unit through the intake,
// each whether or not the others changed; texts the orders leave as they are
// stay the unit's own.
TEST_F(OrderIntakeTest, TheTextsOfAUnitInTheOrdersReachTheGamesUnit) {
  using Text = std::string TUnit::*;
  const struct {
    const char* label;
    std::vector<std::pair<Text, std::string>> changed;
  } cases[] = {
      {"none", {}},
      {"name", {{&TUnit::Name, "Renamed Battalion"}}},
      {"combination name", {{&TUnit::CombiName, "Renamed Combination"}}},
      {"headquarters tag", {{&TUnit::HQTag, "HQ7"}}},
      {"headquarters attachment", {{&TUnit::HQAttachTag, "HQ7"}}},
      {"name and headquarters tag", {{&TUnit::Name, "Renamed Battalion"}, {&TUnit::HQTag, "HQ7"}}},
  };
  const Text texts[] = {&TUnit::Name, &TUnit::CombiName, &TUnit::CombiList, &TUnit::HQTag, &TUnit::HQAttachTag};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(LoadDemoScenario());
    ASSERT_NE(Ard, nullptr);
    const TGroup* stack = LastStackOfTwoUnitsOrMore(*Ard);
    ASSERT_NE(stack, nullptr);
    const TUnit* gameUnit = stack->GetUnit(stack->Count() - 1);
    const int32_t uid = gameUnit->UID;
    ASSERT_GE(gameUnit->Count(), 1);
    ASSERT_NO_FATAL_FAILURE(ReadAllOwnStates());
    TUnit* wanted = Hosts->GetFactionByUID(Ard->UID, false)->GetUnitByUID(uid, true);
    ASSERT_NE(wanted, nullptr);
    for (const auto& [text, value] : c.changed) wanted->*text = value;
    std::vector<std::string> expected;
    for (const Text text : texts) expected.push_back(wanted->*text);
    TOrderIntake intake(*Game, *Hosts, 0);
    ASSERT_TRUE(intake.CheckStructures());
    ASSERT_TRUE(intake.CheckRegions());
    ASSERT_TRUE(intake.CheckGroups());
    ASSERT_TRUE(intake.CheckUnits());
    const TUnit* after = Ard->GetUnitByUID(uid, true);
    ASSERT_NE(after, nullptr);
    for (size_t t = 0; t < std::size(texts); ++t) EXPECT_EQ(after->*texts[t], expected[t]) << t;
  }
}

// A stack UID of another faction in one faction's orders never reaches that
// other faction's stack.
TEST_F(OrderIntakeTest, AnotherFactionsStackInTheOrdersIsNotTouched) {
  ASSERT_NE(Ard, nullptr);
  ASSERT_NE(Vol, nullptr);
  TGroup* volStack = Vol->GetGroup(0);
  const int32_t volUID = volStack->UID;
  const std::string volName = volStack->Name;
  const int32_t volUnits = volStack->Count();
  const int32_t ardUnits = UnitTotal(*Ard);
  ReadAllOwnStates();
  TGroup* forged = Hosts->GetFactionByUID(Ard->UID, false)->GetGroup(0);
  {
    GameUIDFreeze asRead;  // as the reader does, outside the game's index
    forged->SetUID(volUID);
  }
  forged->Name = "Forged";
  RunIntake();
  TGroup* after = Vol->GetGroupByUID(volUID, true);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->Name, volName);
  EXPECT_EQ(after->Count(), volUnits);
  EXPECT_EQ(Ard->GetGroupByUID(volUID, true), nullptr);
  // Ardenia's units of that stack went into a new stack of its own.
  EXPECT_EQ(UnitTotal(*Ard), ardUnits);
}

// The orders decide in which unit of its region each game sub-unit serves:
// one the orders move to another unit of the stack serves there, one they
// give under a UID the faction does not have is refused (its game sub-unit
// stays where it was), and the others stay in their units.
TEST_F(OrderIntakeTest, EachGameSubUnitServesInTheUnitTheOrdersGiveIt) {
  ASSERT_NE(Ard, nullptr);
  TGroup* stack = LastStackOfTwoUnitsOrMore(*Ard);
  ASSERT_NE(stack, nullptr);
  TUnit* from = nullptr;
  TUnit* to = nullptr;
  for (int32_t u = 0; u < stack->Count(); ++u) {
    TUnit* unit = stack->GetUnit(u);
    if (!from && unit->Count() >= 2)
      from = unit;
    else if (!to && unit->Count() >= 1)
      to = unit;
  }
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  const int32_t fromUID = from->UID;
  const int32_t toUID = to->UID;
  const int32_t fromCount = from->Count();
  const int32_t toCount = to->Count();
  const int32_t movedUID = from->GetSubUnit(fromCount - 1)->UID;
  const int32_t keptUID = from->GetSubUnit(0)->UID;
  const int32_t renamedUID = to->GetSubUnit(0)->UID;
  int32_t unknownUID = renamedUID + 7777;
  while (TForceIndex::FindSubUnit(unknownUID)) ++unknownUID;

  ASSERT_NO_FATAL_FAILURE(ReadAllOwnStates());
  TFaction* host = Hosts->GetFactionByUID(Ard->UID, false);
  ASSERT_NE(host, nullptr);
  TUnit* ordersFrom = host->GetUnitByUID(fromUID, true);
  TUnit* ordersTo = host->GetUnitByUID(toUID, true);
  ASSERT_NE(ordersFrom, nullptr);
  ASSERT_NE(ordersTo, nullptr);
  {
    GameUIDFreeze asRead;  // as the reader does, outside the game's index
    ordersTo->GetByUID(renamedUID, false)->UID = unknownUID;
    std::unique_ptr<TSubUnit> moved = ordersFrom->ExtractSubUnit(ordersFrom->GetByUID(movedUID, false));
    ASSERT_NE(moved, nullptr);
    ordersTo->AppendSubUnit(std::move(moved));
  }
  TOrderIntake intake(*Game, *Hosts, 0);
  ASSERT_TRUE(intake.CheckStructures());
  ASSERT_TRUE(intake.CheckRegions());
  ASSERT_TRUE(intake.CheckGroups());
  ASSERT_TRUE(intake.CheckUnits());

  TUnit* fromAfter = Ard->GetUnitByUID(fromUID, true);
  TUnit* toAfter = Ard->GetUnitByUID(toUID, true);
  ASSERT_NE(fromAfter, nullptr);
  ASSERT_NE(toAfter, nullptr);
  EXPECT_EQ(fromAfter->Count(), fromCount - 1);
  EXPECT_EQ(toAfter->Count(), toCount + 1);
  EXPECT_EQ(fromAfter->GetByUID(movedUID, true), nullptr);
  EXPECT_NE(toAfter->GetByUID(movedUID, true), nullptr);
  EXPECT_NE(fromAfter->GetByUID(keptUID, true), nullptr);
  EXPECT_NE(toAfter->GetByUID(renamedUID, true), nullptr);
  EXPECT_EQ(Ard->GetSubUnitByUID(unknownUID, true), nullptr);
  EXPECT_EQ(CountLogLinesWith({"sub-unit", std::to_string(unknownUID), "not available in the unit's region"}), 1);
  EXPECT_EQ(CountLogLines("not available in the unit's region"), 1);
}

// Under the chain-of-command rule a unit placed from the orders that is not a headquarters and holds no element of
// the headquarters family loses its commander reference; under any other rule, and for a unit of that family, the
// reference stays the game's.
TEST_F(OrderIntakeTest, OnlyTheChainOfCommandRuleClearsTheCommanderOfAUnitOutsideTheHeadquartersFamily) {
  const int32_t savedChain = rulCommandChain;
  const struct {
    const char* label;
    int32_t chain;
    bool hqFamily;  // the unit holds an element of the headquarters family
    int32_t expected;
  } cases[] = {
      {"rule 2", 2, false, -1},
      {"rule 1", 1, false, 4242},
      {"rule 3", 3, false, 4242},
      {"rule 2, headquarters family", 2, true, 4242},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(LoadDemoScenario());
    ASSERT_NE(Ard, nullptr);
    TUnit* unit = nullptr;
    for (TGroup* group : Ard->Groups())
      for (int32_t u = 0; u < group->Count() && !unit; ++u)
        if (TUnit* candidate = group->GetUnit(u);
            !candidate->IsHQUnit() && candidate->Count() > 0 && candidate->HasHQFamily() == c.hqFamily)
          unit = candidate;
    ASSERT_NE(unit, nullptr);
    const int32_t uid = unit->UID;
    unit->HQLeaderUID = 4242;
    rulCommandChain = c.chain;
    RunIntake();
    rulCommandChain = savedChain;
    const TUnit* after = Ard->GetUnitByUID(uid, true);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->HQLeaderUID, c.expected);
  }
  rulCommandChain = savedChain;
}

// A unit the player split off on his machine stands in the orders under a UID the game does not have, with elements
// of the game's units: it is made in the game's stack of its stack's UID and takes them, wherever the stack lists it
// (first or after units the game has); a full stack makes none and says so, and a unit without elements is not made.
TEST_F(OrderIntakeTest, AUnitThePlayerSplitOffIsMadeInItsStack) {
  const struct {
    const char* label;
    bool beforeOthers;  // listed before another unit of the stack, which the intake passes over first
    bool full;          // the game's stack has no room for one more unit
    bool empty;         // the split-off unit holds no element
    bool made;
    int32_t noRoomLines;
  } cases[] = {
      {"listed last", false, false, false, true, 0},
      {"listed before a unit the game has", true, false, false, true, 0},
      {"in a full stack", true, true, false, false, 1},
      {"without elements", true, false, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(LoadDemoScenario());
    ASSERT_NE(Ard, nullptr);
    TGroup* stack = nullptr;
    TUnit* donor = nullptr;
    for (TGroup* group : Ard->Groups())
      for (int32_t u = 0; u < group->Count() && !donor; ++u)
        if (group->Count() >= 2 && group->GetUnit(u)->Count() >= 2) {
          stack = group;
          donor = group->GetUnit(u);
        }
    ASSERT_NE(donor, nullptr);
    const int32_t stackUID = stack->UID, donorUID = donor->UID, units = stack->Count(), elements = donor->Count();
    const int32_t splitUID = donor->GetSubUnit(elements - 1)->UID;
    int32_t newUID = donorUID + 7777;
    while (TForceIndex::FindUnit(newUID)) ++newUID;
    if (c.full) stack->Capacity = units;
    ResetLogger();
    ASSERT_NO_FATAL_FAILURE(ReadAllOwnStates());
    TFaction* host = Hosts->GetFactionByUID(Ard->UID, false);
    ASSERT_NE(host, nullptr);
    TGroup* ordersStack = host->GetGroupByUID(stackUID, true);
    ASSERT_NE(ordersStack, nullptr);
    TUnit* ordersDonor = ordersStack->GetUnitByUID(donorUID, true);
    ASSERT_NE(ordersDonor, nullptr);
    {
      GameUIDFreeze asRead;  // as the reader does, outside the game's index
      ordersStack->Capacity = -1;
      TUnit* split = ordersStack->CreateUnit(donor->UnitType, newUID, 0, "Split Battalion");
      ASSERT_NE(split, nullptr);
      split->ClearSubUnits();
      if (!c.empty) split->AppendSubUnit(ordersDonor->ExtractSubUnit(ordersDonor->GetByUID(splitUID, false)));
      if (c.beforeOthers) {
        // Another unit of the stack moved behind it: the intake reaches that one first.
        std::unique_ptr<TUnit> other = ordersStack->ExtractUnit(ordersStack->GetUnit(0));
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(ordersStack->AddUnit(other.get(), 0));
        other.release();
      }
      ordersStack->Capacity = c.full ? units : -1;
    }
    TOrderIntake intake(*Game, *Hosts, 0);
    ASSERT_TRUE(intake.CheckStructures());
    ASSERT_TRUE(intake.CheckRegions());
    ASSERT_TRUE(intake.CheckGroups());
    ASSERT_TRUE(intake.CheckUnits());

    const TGroup* after = Ard->GetGroupByUID(stackUID, true);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->Count(), units + (c.made ? 1 : 0));
    const TSubUnit* moved = Ard->GetSubUnitByUID(splitUID, true);
    ASSERT_NE(moved, nullptr);
    const TUnit* holder = moved->GetUnit();
    ASSERT_NE(holder, nullptr);
    if (c.made) {
      EXPECT_NE(holder->UID, donorUID);
      EXPECT_EQ(holder->Name, "Split Battalion");
      EXPECT_EQ(holder->GetParentGroup(), after);
      EXPECT_EQ(holder->Count(), 1);
    } else {
      EXPECT_EQ(holder->UID, donorUID);
    }
    EXPECT_EQ(Ard->GetUnitByUID(donorUID, true)->Count(), elements - (c.made ? 1 : 0));
    EXPECT_EQ(CountLogLinesWith({std::to_string(newUID), "can't be created, no room in its group"}), c.noRoomLines);
  }
}

// The intake finds the element of each UID the orders name in a unit whatever order they list them in: a unit's own
// elements in ascending and in descending order of UID, then the lowest or the highest element of another unit of
// its stack, which moves to it while every other element stays where it was.
TEST_F(OrderIntakeTest, AnElementMovesToTheUnitTheOrdersGiveItWhateverOrderTheyListItIn) {
  const auto uidsOf = [](const TUnit& unit) {
    std::vector<int32_t> uids;
    for (int32_t s = 0; s < unit.Count(); ++s) uids.push_back(unit.GetSubUnit(s)->UID);
    std::sort(uids.begin(), uids.end());
    return uids;
  };
  for (const bool secondGives : {false, true})
    for (const bool ascending : {false, true})
      for (const bool lowestMoves : {false, true}) {
        SCOPED_TRACE(std::string(secondGives ? "the second unit gives" : "the first unit gives") +
                     (ascending ? ", ascending" : ", descending") + (lowestMoves ? ", its lowest" : ", its highest"));
        ASSERT_TRUE(LoadDemoScenario());
        ASSERT_NE(Ard, nullptr);
        // The first stack with two units of two elements or more.
        TUnit* pair[2] = {nullptr, nullptr};
        for (TGroup* group : Ard->Groups()) {
          pair[0] = pair[1] = nullptr;
          for (int32_t u = 0; u < group->Count() && !pair[1]; ++u)
            if (group->GetUnit(u)->Count() >= 2) (pair[0] ? pair[1] : pair[0]) = group->GetUnit(u);
          if (pair[1]) break;
        }
        ASSERT_NE(pair[1], nullptr);
        const TUnit& giver = *pair[secondGives ? 1 : 0];
        const TUnit& taker = *pair[secondGives ? 0 : 1];
        const int32_t giverUID = giver.UID;
        const int32_t takerUID = taker.UID;
        std::vector<int32_t> giverKeeps = uidsOf(giver);
        const int32_t movedUID = lowestMoves ? giverKeeps.front() : giverKeeps.back();
        giverKeeps.erase(std::find(giverKeeps.begin(), giverKeeps.end(), movedUID));
        std::vector<int32_t> listed = uidsOf(taker);
        if (!ascending) std::reverse(listed.begin(), listed.end());
        listed.push_back(movedUID);

        TFaction* host = FreshArdHost();
        ASSERT_NE(host, nullptr);
        TUnit* ordersGiver = host->GetUnitByUID(giverUID, true);
        TUnit* ordersTaker = host->GetUnitByUID(takerUID, true);
        ASSERT_NE(ordersGiver, nullptr);
        ASSERT_NE(ordersTaker, nullptr);
        {
          GameUIDFreeze asRead;  // as the reader does, outside the game's index
          std::vector<std::unique_ptr<TSubUnit>> elements;
          elements.push_back(ordersGiver->ExtractSubUnit(ordersGiver->GetByUID(movedUID, false)));
          while (ordersTaker->Count() > 0) elements.push_back(ordersTaker->ExtractSubUnit(ordersTaker->GetSubUnit(0)));
          for (const int32_t uid : listed)
            for (auto& element : elements)
              if (element && element->UID == uid) ordersTaker->AppendSubUnit(std::move(element));
          ASSERT_EQ(ordersTaker->Count(), static_cast<int32_t>(listed.size()));
          for (size_t i = 0; i < listed.size(); ++i)
            ASSERT_EQ(ordersTaker->GetSubUnit(static_cast<int32_t>(i))->UID, listed[i]);
        }
        TOrderIntake intake(*Game, *Hosts, 0);
        ASSERT_TRUE(intake.CheckStructures());
        ASSERT_TRUE(intake.CheckRegions());
        ASSERT_TRUE(intake.CheckGroups());
        ASSERT_TRUE(intake.CheckUnits());

        const TUnit* giverAfter = Ard->GetUnitByUID(giverUID, true);
        const TUnit* takerAfter = Ard->GetUnitByUID(takerUID, true);
        ASSERT_NE(giverAfter, nullptr);
        ASSERT_NE(takerAfter, nullptr);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(uidsOf(*takerAfter), listed);
        EXPECT_EQ(uidsOf(*giverAfter), giverKeeps);
        EXPECT_EQ(CountLogLines("not available in the unit's region"), 0);
      }
}

// A stack of the orders under a UID the game does not know is made anew and
// stays under the UID the game gives it, while the game stack the orders no
// longer name is removed; the faction's other stacks stay.
TEST_F(OrderIntakeTest, AStackOfTheOrdersUnderANewUIDReplacesTheOneItWas) {
  ASSERT_NE(Ard, nullptr);
  ASSERT_GE(Ard->GroupCount(), 2);
  const int32_t stacks = Ard->GroupCount();
  const int32_t oldUID = Ard->GetGroup(0)->UID;
  const int32_t otherUID = Ard->GetGroup(1)->UID;
  ASSERT_NO_FATAL_FAILURE(ReadAllOwnStates());
  TGroup* moved = Hosts->GetFactionByUID(Ard->UID, false)->GetGroup(0);
  int32_t newUID = oldUID + 7777;
  while (TForceIndex::FindGroup(newUID)) ++newUID;
  {
    GameUIDFreeze asRead;  // as the reader does, outside the game's index
    moved->SetUID(newUID);
  }
  TOrderIntake intake(*Game, *Hosts, 0);
  ASSERT_TRUE(intake.CheckStructures());
  ASSERT_TRUE(intake.CheckRegions());
  ASSERT_TRUE(intake.CheckGroups());
  EXPECT_EQ(Ard->GetGroupByUID(oldUID, true), nullptr);
  EXPECT_NE(Ard->GetGroupByUID(otherUID, true), nullptr);
  EXPECT_EQ(Ard->GroupCount(), stacks);
  // The copy's stack carries the UID of the stack made for it.
  EXPECT_NE(moved->UID, newUID);
  EXPECT_NE(Ard->GetGroupByUID(moved->UID, true), nullptr);
  EXPECT_EQ(CountLogLines("GameSim Group removed"), 1);
  EXPECT_EQ(CountLogLines("Group created in region:"), 1);
}

// The stacks the orders no longer hold leave the game with their regions' summaries rebuilt once each, after the
// last of them is lost: every summary then lists the stacks that a rebuild made now would list, none of the lost,
// and the summaries are free to be rebuilt again.
TEST_F(OrderIntakeTest, TheSummariesOfTheRegionsWhereStacksAreLostAreRebuilt) {
  ASSERT_NE(Ard, nullptr);
  // Two of Ardenia's stacks that share a region, and one in another region.
  int32_t sharedA = -1, sharedB = -1, apart = -1;
  for (int32_t i = 0; i < Ard->GroupCount() && sharedB < 0; ++i)
    for (int32_t j = i + 1; j < Ard->GroupCount() && sharedB < 0; ++j)
      if (Ard->GetGroup(i)->StartSubSpace == Ard->GetGroup(j)->StartSubSpace) {
        sharedA = i;
        sharedB = j;
      }
  ASSERT_GE(sharedB, 0) << "the demo gives Ardenia two stacks in one region";
  for (int32_t i = 0; i < Ard->GroupCount() && apart < 0; ++i)
    if (Ard->GetGroup(i)->StartSubSpace != Ard->GetGroup(sharedA)->StartSubSpace) apart = i;
  ASSERT_GE(apart, 0);
  struct Case {
    const char* Name;
    std::vector<int32_t> Lost;  // indices of the game's stacks whose copies take new UIDs
  };
  const std::vector<Case> cases = {{"none", {}},
                                   {"one", {sharedA}},
                                   {"two in one region", {sharedA, sharedB}},
                                   {"three in two regions", {sharedA, apart, sharedB}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(LoadDemoScenario());
    ASSERT_NE(Ard, nullptr);
    std::vector<int32_t> lostUIDs;
    for (const int32_t index : c.Lost) lostUIDs.push_back(Ard->GetGroup(index)->UID);
    ASSERT_NO_FATAL_FAILURE(ReadAllOwnStates());
    TFaction* host = Hosts->GetFactionByUID(Ard->UID, false);
    ASSERT_NE(host, nullptr);
    int32_t newUID = 900000;
    for (const int32_t uid : lostUIDs) {
      TGroup* copy = host->GetGroupByUID(uid, true);
      ASSERT_NE(copy, nullptr);
      while (TForceIndex::FindGroup(newUID)) ++newUID;
      GameUIDFreeze asRead;
      copy->SetUID(newUID++);
    }
    const int removedBefore = CountLogLines("GameSim Group removed");
    TOrderIntake intake(*Game, *Hosts, 0);
    ASSERT_TRUE(intake.CheckStructures());
    ASSERT_TRUE(intake.CheckRegions());
    ASSERT_TRUE(intake.CheckGroups());
    for (const int32_t uid : lostUIDs) EXPECT_EQ(Ard->GetGroupByUID(uid, true), nullptr) << uid;
    EXPECT_EQ(CountLogLines("GameSim Group removed") - removedBefore, static_cast<int>(lostUIDs.size()));
    TRegionCmns& commons = *Game->RegionCmns;
    EXPECT_FALSE(commons.UpdatesSuspended);
    for (int32_t r = 0; r < commons.Count(); ++r) {
      TRegionCmn* common = commons.Get(r);
      ASSERT_NE(common, nullptr);
      std::vector<const TGroup*> listed;
      for (int32_t k = 0; k < common->Groups->Count(); ++k) listed.push_back(common->Groups->Get(k));
      commons.Update(r, RegionUpdateStructures);
      std::vector<const TGroup*> rebuilt;
      for (int32_t k = 0; k < common->Groups->Count(); ++k) rebuilt.push_back(common->Groups->Get(k));
      EXPECT_EQ(listed, rebuilt) << "region " << r;
    }
  }
}

// A unit ordered into a stack it cannot join (a full one, another faction's,
// one that does not exist) stays in the stack it was in, and the host log
// says so.
TEST_F(OrderIntakeTest, AUnitSentToAStackItCannotJoinStaysWhereItWas) {
  ASSERT_NE(Ard, nullptr);
  ASSERT_NE(Vol, nullptr);
  const struct {
    const char* label;
    int32_t target;  // 0: the full stack of its own faction
    const char* logged;
  } cases[] = {
      {"a full stack", 0, "source group is full"},
      {"another faction's stack", Vol->GetGroup(0)->UID, "can't find his putative parent group"},
      {"no stack at all", 987654, "can't find his putative parent group"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ResetLogger();
    Hosts->Clear();
    TGroup* full = LastStackOfTwoUnitsOrMore(*Ard);
    ASSERT_NE(full, nullptr);
    // A second stack in the same region with one of the units.
    TRegion* record = full->pStartRegion();
    TGroup* other = Ard->CreateGroup(record, -2, 1, false, 0, -1, "Second");
    ASSERT_NE(other, nullptr);
    TUnit* moving = full->GetUnit(full->Count() - 1);
    const int32_t movingUID = moving->UID;
    ASSERT_TRUE(other->AddUnit(moving, 0));
    full->Capacity = full->Count();
    const int32_t fullUID = full->UID, otherUID = other->UID, fullCount = full->Count();
    const int32_t ardUnits = UnitTotal(*Ard), volUnits = UnitTotal(*Vol);
    ReadAllOwnStates();
    TFaction* host = Hosts->GetFactionByUID(Ard->UID, false);
    host->GetUnitByUID(movingUID, true)->ParentGroupUID = c.target == 0 ? fullUID : c.target;
    RunIntake();
    EXPECT_EQ(Ard->GetGroupByUID(fullUID, true)->Count(), fullCount);
    TUnit* after = Ard->GetUnitByUID(movingUID, true);
    ASSERT_NE(after, nullptr);
    ASSERT_NE(after->GetParentGroup(), nullptr);
    EXPECT_EQ(after->GetParentGroup()->UID, otherUID);
    EXPECT_EQ(UnitTotal(*Ard), ardUnits);
    EXPECT_EQ(UnitTotal(*Vol), volUnits);
    EXPECT_EQ(CountLogLines(c.logged), 1);
    EXPECT_EQ(CountLogLinesWith({"returned to group", std::to_string(otherUID)}), 1);
    // The next case starts from a stack without a cap.
    full->Capacity = -1;
  }
}

// An orders copy may hold one unit UID in two of its stacks, each sending
// the unit to another stack: the copy's first stack that holds the UID, in
// the copy's order, decides where the unit goes, whichever stack the other
// holder names.
TEST_F(OrderIntakeTest, AUnitTheCopyHoldsTwiceFollowsItsFirstStack) {
  ASSERT_NE(Ard, nullptr);
  const struct {
    const char* label;
    bool firstToOther;  // the first holder sends the unit to the second stack
  } cases[] = {{"the first holder keeps the unit in its stack", false},
               {"the first holder sends the unit to the second stack", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ResetLogger();
    Hosts->Clear();
    TGroup* full = LastStackOfTwoUnitsOrMore(*Ard);
    ASSERT_NE(full, nullptr);
    // A second stack in the same region, with one of the units so that it is saved.
    TGroup* other = Ard->CreateGroup(full->pStartRegion(), -2, 1, false, 0, -1, "Second");
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->AddUnit(full->GetUnit(full->Count() - 1), 0));
    const int32_t fullUID = full->UID, otherUID = other->UID;
    const int32_t twinUID = full->GetUnit(0)->UID;
    const int32_t ardUnits = UnitTotal(*Ard);
    ReadAllOwnStates();
    TFaction* host = Hosts->GetFactionByUID(Ard->UID, false);
    ASSERT_NE(host, nullptr);
    TGroup* copyOfFull = host->GetGroupByUID(fullUID, true);
    TGroup* copyOfOther = host->GetGroupByUID(otherUID, true);
    ASSERT_NE(copyOfFull, nullptr);
    ASSERT_NE(copyOfOther, nullptr);
    TUnit* first = copyOfFull->GetUnitByUID(twinUID, true);
    ASSERT_NE(first, nullptr);
    TextLines block;
    ASSERT_TRUE(first->Serialize(block));
    {
      GameUIDFreeze freeze;
      std::unique_ptr<TUnit> twin = TUnit::CreateFromBlock(BlockLines(block));
      ASSERT_NE(twin, nullptr);
      twin->ParentGroupUID = c.firstToOther ? fullUID : otherUID;
      copyOfOther->AddUnitRaw(std::move(twin));
    }
    first->ParentGroupUID = c.firstToOther ? otherUID : fullUID;
    ASSERT_EQ(host->GetUnitByUID(twinUID, true), first);
    RunIntake();
    const TUnit* after = Ard->GetUnitByUID(twinUID, true);
    ASSERT_NE(after, nullptr);
    ASSERT_NE(after->GetParentGroup(), nullptr);
    EXPECT_EQ(after->GetParentGroup()->UID, c.firstToOther ? otherUID : fullUID);
    EXPECT_EQ(UnitTotal(*Ard), ardUnits);
    EXPECT_EQ(CountLogLines("not found in request file"), 0);
  }
}

// Two game sub-units may carry one UID (a damaged save): of the two, the one
// whose unit is taken out of its stack last holds the place the orders give
// that UID. The units of a stack are taken from its end, so the sub-unit of
// the stack's first unit is the one moved into the unit whose orders name
// the UID first, and the second naming is refused.
TEST_F(OrderIntakeTest, OfTwoGameSubUnitsOfOneUIDTheLastTakenOutIsTheOneMoved) {
  ASSERT_NE(Ard, nullptr);
  TGroup* stack = LastStackOfTwoUnitsOrMore(*Ard);
  ASSERT_NE(stack, nullptr);
  TUnit* first = stack->GetUnit(0);
  TUnit* second = stack->GetUnit(1);
  ASSERT_GE(first->Count(), 1);
  ASSERT_GE(second->Count(), 1);
  TSubUnit* held = first->GetSubUnit(0);
  TSubUnit* twin = second->GetSubUnit(0);
  const int32_t sharedUID = held->UID;
  const int32_t twinUID = twin->UID;
  {
    GameUIDFreeze outsideIndex;
    twin->UID = sharedUID;
  }
  ASSERT_NO_FATAL_FAILURE(RunIntake());
  // The second unit, taken out first and placed first, took the first unit's sub-unit besides its own.
  EXPECT_EQ(second->IndexOfSubUnit(held) >= 0, true);
  EXPECT_EQ(second->IndexOfSubUnit(twin) >= 0, true);
  EXPECT_EQ(first->IndexOfSubUnit(held), -1);
  EXPECT_EQ(CountLogLinesWith({"sub-unit", std::to_string(sharedUID), "not available in the unit's region"}), 1);
  {
    GameUIDFreeze outsideIndex;
    twin->UID = twinUID;
  }
}

// The turn-start cohesion and maximum of every element, noted as the intake
// resets the turn's flags through terms kept for a faction's units, are those
// each element answers on its own, in units of one or several elements, of
// one or several models, and in a stack whose unit of two leaders is split.
TEST_F(OrderIntakeTest, TheTurnStartCohesionOfEveryElementIsItsOwn) {
  ASSERT_NE(Ard, nullptr);
  ASSERT_NE(Vol, nullptr);
  // A unit of two leaders: the leader check gives the second a unit of his own and refreshes the stack.
  TUnit* leaderUnit = nullptr;
  TSubUnit* leader = nullptr;
  for (TGroup* group : Ard->Groups())
    for (int32_t u = 0; u < group->Count() && !leaderUnit; ++u)
      for (int32_t s = 0; s < group->GetUnit(u)->Count(); ++s)
        if (group->GetUnit(u)->GetSubUnit(s)->IsLeader()) {
          leaderUnit = group->GetUnit(u);
          leader = leaderUnit->GetSubUnit(s);
          break;
        }
  ASSERT_NE(leader, nullptr);
  TUnit* otherLeaderUnit = nullptr;
  for (TGroup* group : Ard->Groups())
    for (int32_t u = 0; u < group->Count() && !otherLeaderUnit; ++u) {
      TUnit* unit = group->GetUnit(u);
      if (unit == leaderUnit || unit->Count() != 1 || !unit->GetSubUnit(0)->IsLeader()) continue;
      if (group->StartSubSpace == leaderUnit->GetParentGroup()->StartSubSpace) otherLeaderUnit = unit;
    }
  ASSERT_NE(otherLeaderUnit, nullptr);
  {
    std::unique_ptr<TSubUnit> moved = otherLeaderUnit->ExtractSubUnit(otherLeaderUnit->GetSubUnit(0));
    ASSERT_NE(moved, nullptr);
    leaderUnit->AppendSubUnit(std::move(moved));
  }
  ASSERT_EQ(leaderUnit->CountLeaders(), 2);
  ASSERT_NO_FATAL_FAILURE(RunIntake());
  EXPECT_EQ(leaderUnit->CountLeaders(), 1);
  int32_t elements = 0;
  for (const TFaction* faction : {Ard, Vol}) {
    SCOPED_TRACE(faction->GetFactionName());
    for (TGroup* group : faction->Groups())
      for (int32_t u = 0; u < group->Count(); ++u)
        for (int32_t s = 0; s < group->GetUnit(u)->Count(); ++s) {
          const TSubUnit* subUnit = group->GetUnit(u)->GetSubUnit(s);
          EXPECT_EQ(subUnit->TurnStartCohesion, subUnit->GetCohesion()) << subUnit->UID;
          EXPECT_EQ(subUnit->TurnStartMaxCohesion, subUnit->MaxCohesion()) << subUnit->UID;
          ++elements;
        }
  }
  EXPECT_GT(elements, 0);
}

// A text of the orders beyond its limit is replaced by the game's own text of
// that object, or left empty for an object the game does not have or whose
// own text is beyond the limit too.
TEST_F(OrderIntakeTest, ARefusedTextTakesTheGamesOwnOrNone) {
  ASSERT_NE(Ard, nullptr);
  TGroup* gameStack = Ard->GetGroup(0);
  ASSERT_NE(gameStack, nullptr);
  ASSERT_GE(gameStack->Count(), 1);
  const struct {
    const char* label;
    std::string gameCustomName;  // the game stack's own custom name
    bool newStack;               // the orders' stack under a UID the game does not know
    std::string expected;
  } cases[] = {
      {"the game's own name", "Home Guard", false, "Home Guard"},
      {"the game's own empty name", "", false, ""},
      {"a game name beyond the limit too", std::string(25, 'g'), false, ""},
      {"a stack the game does not have", "Home Guard", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ResetLogger();
    Hosts->Clear();
    gameStack->CustomName = c.gameCustomName;
    const std::string gameUnitName = gameStack->GetUnit(0)->Name;
    ASSERT_NO_FATAL_FAILURE(ReadAllOwnStates());
    TFaction* host = Hosts->GetFactionByUID(Ard->UID, false);
    ASSERT_NE(host, nullptr);
    TGroup* stack = host->GetGroupByUID(gameStack->UID, true);
    ASSERT_NE(stack, nullptr);
    if (c.newStack) {
      int32_t newUID = gameStack->UID + 7777;
      while (TForceIndex::FindGroup(newUID)) ++newUID;
      GameUIDFreeze asRead;
      stack->SetUID(newUID);
    }
    stack->CustomName = std::string(21, 'c');
    stack->GetUnit(0)->Name = std::string(256, 'u');
    BoundOrders(*Ard, *host);
    EXPECT_EQ(stack->CustomName, c.expected);
    // The unit keeps its UID whatever its stack's: the game's unit name comes back.
    EXPECT_EQ(stack->GetUnit(0)->Name, gameUnitName);
    EXPECT_EQ(CountLogLinesWith({"refused", Ard->GetFactionName()}), 2);
  }
  gameStack->CustomName.clear();
}

// A refused number takes the game's own value of the stack of its UID, or the
// value a new stack starts with for a stack the game does not have; a unit's
// keeps its UID whatever its stack's, and takes the game unit's value. The
// game's objects are looked up only once a value is refused.
TEST_F(OrderIntakeTest, ARefusedNumberTakesTheGamesOwnOrANewStacksValue) {
  ASSERT_NE(Ard, nullptr);
  TGroup* gameStack = Ard->GetGroup(0);
  ASSERT_NE(gameStack, nullptr);
  ASSERT_GE(gameStack->Count(), 1);
  ASSERT_NE(RegionDefs, nullptr);
  const int32_t otherRegion = gameStack->StartSubSpace == 0 ? 1 : 0;
  const struct {
    const char* label;
    int32_t TGroup::*field;
    int32_t gameValue;  // valid, and not what a new stack starts with
    int32_t forged;
    int32_t newStackValue;  // -2 for the copy's own region
  } cases[] = {
      {"posture", &TGroup::Posture, 2, 3, 1},
      {"rules of engagement", &TGroup::ROE, 3, -1, 1},
      {"wait mode", &TGroup::WaitMode, 999, 2, 0},
      {"in-structure state", &TGroup::InStructure, 1, 5, 0},
      {"tab flag", &TGroup::Tabbed, 1, -3, 0},
      {"redeployment region", &TGroup::RedeployRegionUID, otherRegion, RegionDefs->Count(), -1},
      {"destination region", &TGroup::EndSubSpace, otherRegion, -1, -2},
  };
  for (const bool newStack : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (newStack ? " of a new stack" : ""));
      TFaction* host = FreshArdHost();
      ASSERT_NE(host, nullptr);
      TGroup* stack = host->GetGroupByUID(gameStack->UID, true);
      ASSERT_NE(stack, nullptr);
      if (newStack) {
        int32_t newUID = gameStack->UID + 7777;
        while (TForceIndex::FindGroup(newUID)) ++newUID;
        GameUIDFreeze asRead;
        stack->SetUID(newUID);
      }
      const int32_t kept = gameStack->*c.field;
      gameStack->*c.field = c.gameValue;
      stack->*c.field = c.forged;
      TUnit* unit = stack->GetUnit(0);
      TUnit* gameUnit = Ard->GetUnitByUID(unit->UID, true);
      ASSERT_NE(gameUnit, nullptr);
      const int32_t keptLevel = gameUnit->FormedLevel;
      gameUnit->FormedLevel = 2;
      unit->FormedLevel = 4;
      BoundOrders(*Ard, *host);
      EXPECT_EQ(stack->*c.field,
                !newStack ? c.gameValue : c.newStackValue == -2 ? stack->StartSubSpace : c.newStackValue);
      EXPECT_EQ(unit->FormedLevel, 2);
      EXPECT_EQ(CountLogLinesWith({"refused", Ard->GetFactionName()}), 2);
      gameStack->*c.field = kept;
      gameUnit->FormedLevel = keptLevel;
    }
}

// The bounds of what an orders file carries: the value at the edge of what
// the interface can set is taken, the one beyond is refused and logged, and
// the faction keeps its own value.
TEST_F(OrderIntakeTest, ValuesBeyondWhatTheInterfaceSetsAreRefused) {
  ASSERT_NE(Ard, nullptr);
  using Stack = TGroup&;
  struct Case {
    std::string label;
    std::function<void(Stack, TFaction&)> forge;
    std::function<bool(Stack, TFaction&)> kept;  // the forged value is still there
    bool accepted;
  };
  auto posture = [](int32_t v) {
    return Case{"posture " + std::to_string(v), [v](Stack g, TFaction&) { g.Posture = v; },
                [v](Stack g, TFaction&) { return g.Posture == v; }, v >= 0 && v <= 2};
  };
  auto roe = [](int32_t v) {
    return Case{"ROE " + std::to_string(v), [v](Stack g, TFaction&) { g.ROE = v; },
                [v](Stack g, TFaction&) { return g.ROE == v; }, v >= 0 && v <= 3};
  };
  auto wait = [](int32_t v, bool ok) {
    return Case{"wait mode " + std::to_string(v), [v](Stack g, TFaction&) { g.WaitMode = v; },
                [v](Stack g, TFaction&) { return g.WaitMode == v; }, ok};
  };
  auto order = [](int32_t v) {
    return Case{"special order " + std::to_string(v), [v](Stack g, TFaction&) { g.Orders.Add(v); },
                [v](Stack g, TFaction&) { return g.Orders.Count() > 0 && g.Orders.Get(g.Orders.Count() - 1) == v; },
                v >= 1 && v <= 34};
  };
  auto customName = [](size_t n) {
    return Case{"custom name of " + std::to_string(n), [n](Stack g, TFaction&) { g.CustomName = std::string(n, 'c'); },
                [n](Stack g, TFaction&) { return g.CustomName.size() == n; }, n <= 20};
  };
  auto unitName = [](size_t n) {
    return Case{"unit name of " + std::to_string(n),
                [n](Stack g, TFaction&) { g.GetUnit(0)->Name = std::string(n, 'u'); },
                [n](Stack g, TFaction&) { return g.GetUnit(0)->Name.size() == n; }, n <= 255};
  };
  auto kind = [](int32_t v) {
    return Case{"combination kind " + std::to_string(v), [v](Stack g, TFaction&) { g.GetUnit(0)->FormedLevel = v; },
                [v](Stack g, TFaction&) { return g.GetUnit(0)->FormedLevel == v; }, v >= 0 && v <= 3};
  };
  auto tax = [](int32_t key, int32_t v) {
    return Case{"tax " + std::to_string(key) + " of " + std::to_string(v),
                [key, v](Stack, TFaction& f) {
                  f.Taxes.Clear();
                  f.Taxes.Add(key, v);
                },
                [key, v](Stack, TFaction& f) { return f.Taxes.Count() == 1 && f.Taxes.GetValue(key) == v; },
                key >= 0 && key <= 5 && v >= 0 && v <= 100};
  };
  auto sale = [](int32_t v) {
    return Case{"sale percentage " + std::to_string(v),
                [v](Stack, TFaction& f) {
                  f.SalePercents.Clear();
                  f.SalePercents.Add(1, v);
                },
                [v](Stack, TFaction& f) { return f.SalePercents.Count() == 1 && f.SalePercents.GetValue(1) == v; },
                v >= 0 && v <= 100};
  };
  const std::vector<Case> cases = {
      posture(0), posture(2), posture(3), posture(-1), posture(77),
      roe(0), roe(3), roe(4), roe(99),
      wait(1, true), wait(999, true), wait(-999, true), wait(2, false), wait(998, false), wait(-5, false),
      order(1), order(34), order(35), order(0),
      customName(20), customName(21), unitName(255), unitName(256),
      kind(3), kind(4), kind(-1),
      tax(5, 100), tax(6, 1), tax(0, 0), tax(0, 101), tax(0, -1), tax(0, -500), tax(0, 2147483647),
      sale(100), sale(101),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TFaction* host = FreshArdHost();
    ASSERT_NE(host, nullptr);
    TGroup* stack = host->GetGroupByUID(Ard->GetGroup(0)->UID, true);
    ASSERT_NE(stack, nullptr);
    c.forge(*stack, *host);
    BoundOrders(*Ard, *host);
    EXPECT_EQ(c.kept(*stack, *host), c.accepted);
    EXPECT_EQ(CountLogLinesWith({"refused", Ard->GetFactionName()}), c.accepted ? 0 : 1);
  }
}

// The unit a stack is told to intercept or follow reaches the game stack
// through the orders file: another faction's unit, a unit of its own (to
// merge with it), or no target any more.
TEST_F(OrderIntakeTest, AnInterceptTargetOfTheOrdersReachesTheGameStack) {
  ASSERT_NE(Ard, nullptr);
  ASSERT_NE(Vol, nullptr);
  ASSERT_GE(Ard->GroupCount(), 2);
  TGroup* stack = Ard->GetGroup(0);
  const int32_t volUnit = Vol->GetGroup(0)->GetUnit(0)->UID;
  const int32_t ownUnit = Ard->GetGroup(1)->GetUnit(0)->UID;
  const struct {
    const char* label;
    int32_t before[2];  // the game stack's target before the turn
    int32_t ordered[2];
  } cases[] = {
      {"another faction's unit", {-1, -1}, {Vol->UID, volUnit}},
      {"a unit of its own", {-1, -1}, {Ard->UID, ownUnit}},
      {"a new target", {Ard->UID, ownUnit}, {Vol->UID, volUnit}},
      {"the target given up", {Vol->UID, volUnit}, {-1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ResetLogger();
    Hosts->Clear();
    stack->InterceptFactionUID = c.ordered[0];
    stack->InterceptUnitUID = c.ordered[1];
    const TextLines lines = OwnBlock(*Ard);
    stack->InterceptFactionUID = c.before[0];
    stack->InterceptUnitUID = c.before[1];
    ASSERT_NE(ReadOrders(*Ard, lines, OrdersPath(*Ard)), nullptr);
    ASSERT_NO_FATAL_FAILURE(RunIntake());
    TGroup* after = Ard->GetGroupByUID(stack->UID, true);
    ASSERT_EQ(after, stack);
    EXPECT_EQ(after->InterceptFactionUID, c.ordered[0]);
    EXPECT_EQ(after->InterceptUnitUID, c.ordered[1]);
    EXPECT_EQ(CountLogLines("intercept target"), 0);
  }
  // The target is a reference: the followed stack is not changed by it.
  EXPECT_EQ(Vol->GetUnitByUID(volUnit, true)->GetParentGroup(), Vol->GetGroup(0));
}

// A target that names no faction of the game, or only half a target, is
// refused and logged; the game stack keeps the target it had.
TEST_F(OrderIntakeTest, AMalformedInterceptTargetIsRefused) {
  ASSERT_NE(Ard, nullptr);
  ASSERT_NE(Vol, nullptr);
  TGroup* stack = Ard->GetGroup(0);
  const int32_t volUnit = Vol->GetGroup(0)->GetUnit(0)->UID;
  const int32_t unknownFaction = 987654;
  ASSERT_EQ(Game->Factions->GetFactionByUID(unknownFaction, false), nullptr);
  const struct {
    const char* label;
    int32_t ordered[2];
  } cases[] = {
      {"a faction that does not exist", {unknownFaction, volUnit}},
      {"a faction without a unit", {Vol->UID, -1}},
      {"a negative unit", {Vol->UID, -7}},
      {"a unit without a faction", {-1, volUnit}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ResetLogger();
    Hosts->Clear();
    stack->InterceptFactionUID = c.ordered[0];
    stack->InterceptUnitUID = c.ordered[1];
    const TextLines lines = OwnBlock(*Ard);
    stack->InterceptFactionUID = Vol->UID;
    stack->InterceptUnitUID = volUnit;
    ASSERT_NE(ReadOrders(*Ard, lines, OrdersPath(*Ard)), nullptr);
    ASSERT_NO_FATAL_FAILURE(RunIntake());
    EXPECT_EQ(stack->InterceptFactionUID, Vol->UID);
    EXPECT_EQ(stack->InterceptUnitUID, volUnit);
    EXPECT_EQ(CountLogLinesWith({"intercept target", "refused", Ard->GetFactionName()}), 1);
  }
}

// A structure the building rules refuse is not built, and the refusal is
// logged with the localized text of its reason (here a water region).
TEST_F(OrderIntakeTest, AStructureTheBuildingRulesRefuseIsLoggedWithItsReason) {
  ASSERT_NE(Ard, nullptr);
  testing::LoadDemoModTexts(0);
  ASSERT_NO_FATAL_FAILURE(ReadAllOwnStates());
  TFaction* host = Hosts->GetFactionByUID(Ard->UID, false);
  int32_t water = -1;
  for (int32_t r = 0; r < RegionDefs->Count() && water < 0; ++r)
    if (RegionDefs->IsWaterRegion(r)) water = r;
  ASSERT_GE(water, 0);
  TRegion* record = host->Regions->Fetch(water, true);
  TStructureStruc rec;
  InitStructureStruc(rec, 1, Ard->UID);
  std::unique_ptr<TStructure> bought = TStructure::Create(&record->Structures, rec);
  ASSERT_NE(bought, nullptr);
  bought->UID = 987655;
  record->Structures.AddStruc(std::move(bought), false);
  const int32_t money = Ard->GetMoney();
  ResetLogger();
  TOrderIntake intake(*Game, *Hosts, 0);
  ASSERT_TRUE(intake.CheckStructures());
  EXPECT_EQ(CountLogLinesWith({"Unable to create a structure", Localize("strStrucOnWater")}), 1);
  EXPECT_EQ(Ard->Regions->Fetch(water, true)->Structures.Count(), 0);
  EXPECT_EQ(Ard->GetMoney(), money);
}

// The host's record of a land region of Ardenia's own, bare of structures; nullptr when none.
TRegion* BareLandRegion(TFaction& host) {
  for (int32_t i = 0; i < host.Regions->Count(); ++i) {
    TRegion* candidate = host.Regions->Get(i);
    const TRegionCmn* common = GameSim()->RegionCmns->Get(candidate->UID);
    if (RegionDefs->IsLandRegion(candidate->UID) && common->Structures.Count() == 0 &&
        common->Owner && common->Owner->UID == host.UID)
      return candidate;
  }
  return nullptr;
}

// A structure the faction cannot pay for is refused with the localized text.
TEST_F(OrderIntakeTest, AStructureTheFactionCannotPayForIsRefusedWithItsText) {
  ASSERT_NE(Ard, nullptr);
  testing::LoadDemoModTexts(0);
  ASSERT_NO_FATAL_FAILURE(ReadAllOwnStates());
  TFaction* host = Hosts->GetFactionByUID(Ard->UID, false);
  // A land region of the faction's own, bare of structures, where the
  // building rules let a fort be built.
  TRegion* record = BareLandRegion(*host);
  ASSERT_NE(record, nullptr);
  ASSERT_NE(StrucDefs, nullptr);
  const int32_t def = 1;  // the demo's fort
  ASSERT_EQ(Ard->CheckBuildStructure(record->UID, nullptr, false, true, StrucDefs->Get(def)), 0);
  TStructureStruc rec;
  InitStructureStruc(rec, def, Ard->UID);
  std::unique_ptr<TStructure> bought = TStructure::Create(&record->Structures, rec);
  ASSERT_NE(bought, nullptr);
  bought->UID = 987654;
  record->Structures.AddStruc(std::move(bought), false);
  // One more than the whole money stock.
  StrucDefs->Get(def)->BuildCost.Money = Ard->GetMoney() + 1;
  Ard->SetInflation(0);
  ResetLogger();
  TOrderIntake intake(*Game, *Hosts, 0);
  ASSERT_TRUE(intake.CheckStructures());
  EXPECT_EQ(CountLogLines("Unable to create a structure"), 0);
  EXPECT_EQ(CountLogLines("strNotEnoughAssetStruc"), 0);
  EXPECT_EQ(CountLogLines("Not enough assets to build this structure"), 1);
}

// A structure the player bought is built by the turn's construction days: it starts with its whole building time
// ahead, whatever completion the orders claimed, and is paid for.
TEST_F(OrderIntakeTest, ABoughtStructureStartsWithItsWholeBuildingTimeAhead) {
  ASSERT_NE(Ard, nullptr);
  ASSERT_NO_FATAL_FAILURE(ReadAllOwnStates());
  TFaction* host = Hosts->GetFactionByUID(Ard->UID, false);
  TRegion* record = BareLandRegion(*host);
  ASSERT_NE(record, nullptr);
  const int32_t def = 1;  // the demo's fort
  ASSERT_EQ(Ard->CheckBuildStructure(record->UID, nullptr, false, true, StrucDefs->Get(def)), 0);
  const int32_t days = StrucDefs->Get(def)->BuildCost.Days;
  ASSERT_GT(days, 0);
  StrucDefs->Get(def)->BuildCost.Money = 1;
  Ard->SetInflation(0);
  TStructureStruc rec;
  InitStructureStruc(rec, def, Ard->UID);
  std::unique_ptr<TStructure> bought = TStructure::Create(&record->Structures, rec);
  ASSERT_NE(bought, nullptr);
  ASSERT_TRUE(bought->IsCompleted()) << "the orders claim a finished fort";
  bought->UID = 987656;
  record->Structures.AddStruc(std::move(bought), false);
  const int32_t money = Ard->GetMoney();
  TOrderIntake intake(*Game, *Hosts, 0);
  ASSERT_TRUE(intake.CheckStructures());
  TStructure* built = Ard->Regions->Fetch(record->UID, false)->Structures.GetStrucByDef(def);
  ASSERT_NE(built, nullptr);
  EXPECT_NE(built->UID, 987656);
  EXPECT_FALSE(built->IsCompleted());
  EXPECT_TRUE(built->IsNotStarted());
  EXPECT_EQ(built->RemainingCost, days);
  EXPECT_LT(Ard->GetMoney(), money);
}

// A stack stays in its region whatever region its copy names; a unit
// ordered into a stack of another region stays where it was.
TEST_F(OrderIntakeTest, OrdersNeverMoveAStackOrAUnitToAnotherRegion) {
  ASSERT_NE(Ard, nullptr);
  TGroup* stack = Ard->GetGroup(0);
  const int32_t uid = stack->UID, region = stack->StartSubSpace, units = stack->Count();
  ReadAllOwnStates();
  TGroup* forged = Hosts->GetFactionByUID(Ard->UID, false)->GetGroupByUID(uid, true);
  forged->StartSubSpace = region == 0 ? 1 : 0;
  forged->Path.Clear();
  forged->Path.Add(forged->StartSubSpace);
  RunIntake();
  TGroup* after = Ard->GetGroupByUID(uid, true);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->StartSubSpace, region);
  EXPECT_EQ(after->Count(), units);
  EXPECT_EQ(after->Path.Count(), 0);
}

// The one change of region an orders file carries: a commerce ship of a computer-played faction sent into a stack
// of its own in one of the faction's convoy boxes arrives there. A person's faction, a region that is no convoy box
// of the faction, or a ship that carries no trade keeps its unit where it was.
TEST_F(OrderIntakeTest, OnlyAComputerPlayedFactionsCommerceShipMovesToItsConvoyBox) {
  ASSERT_NE(Vol, nullptr);
  constexpr int32_t box = 21;  // a sea region of the demo map, away from Volskaya's home fleet
  constexpr int32_t transports = 23, frigates = 21;  // Volskayan unit definitions
  const struct {
    const char* label;
    int32_t aiLevel;
    bool convoyBox;
    int32_t definition;
    bool arrives;
  } cases[] = {
      {"a computer-played faction's commerce ship", 1, true, transports, true},
      {"a person's faction", 0, true, transports, false},
      {"a region that is no convoy box", 1, false, transports, false},
      {"a ship that carries no trade", 1, true, frigates, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ResetLogger();
    Hosts->Clear();
    TGroup* home = nullptr;
    for (TGroup* group : Vol->Groups())
      if (group->Name == "VOL Home Fleet") home = group;
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->StartSubSpace, box);
    TUnit* ship = nullptr;
    for (int32_t u = 0; u < home->Count(); ++u)
      if (home->GetUnit(u)->UnitType == c.definition) ship = home->GetUnit(u);
    ASSERT_NE(ship, nullptr);
    const int32_t shipUID = ship->UID, homeUID = home->UID, homeRegion = home->StartSubSpace;
    Vol->AILevel = c.aiLevel;
    Vol->ConvoyBoxes.Clear();
    if (c.convoyBox) Vol->ConvoyBoxes.Add(box, 1);
    // The stack the orders send the ship to, standing in the box with a frigate squadron of its own.
    TGroup* target = Vol->CreateGroup(Vol->Regions->Fetch(box, true), -2, 1, false, 0, NavalKind, "_genName");
    ASSERT_NE(target, nullptr);
    TUnit* escort = target->CreateUnit(frigates, -2, 4, "_genName");
    ASSERT_NE(escort, nullptr);
    ASSERT_TRUE(escort->CreateSubUnitsFromDef(-1, 100, 100, 0));
    target->Update(3);
    const int32_t targetUID = target->UID;
    const int32_t units = UnitTotal(*Vol);
    ReadAllOwnStates();
    TUnit* forged = Hosts->GetFactionByUID(Vol->UID, false)->GetUnitByUID(shipUID, true);
    ASSERT_NE(forged, nullptr);
    forged->ParentGroupUID = targetUID;
    forged->StartSubSpace = box;
    RunIntake();
    TUnit* after = Vol->GetUnitByUID(shipUID, true);
    ASSERT_NE(after, nullptr);
    ASSERT_NE(after->GetParentGroup(), nullptr);
    EXPECT_EQ(UnitTotal(*Vol), units);
    if (c.arrives) {
      EXPECT_EQ(after->GetParentGroup()->UID, targetUID);
      EXPECT_EQ(after->StartSubSpace, box);
      EXPECT_EQ(CountLogLines("not the same SubSpace"), 0);
    } else {
      EXPECT_EQ(after->GetParentGroup()->UID, homeUID);
      EXPECT_EQ(after->StartSubSpace, homeRegion);
      EXPECT_EQ(CountLogLinesWith({std::to_string(shipUID), "not the same SubSpace"}), 1);
    }
    // The next case starts from the ship at home again, without the stack in the box.
    if (c.arrives) {
      TGroup* back = Vol->GetGroupByUID(homeUID, true);
      ASSERT_NE(back, nullptr);
      ASSERT_TRUE(back->AddUnit(after, 0));
      after->StartSubSpace = back->StartSubSpace;
    }
    TGroup* left = Vol->GetGroupByUID(targetUID, true);
    ASSERT_NE(left, nullptr);
    Vol->KillGroup(left, true);
  }
}

}  // namespace
}  // namespace tolk

namespace tolk {
namespace {

// What the player's machine leaves of a per-unit redeployment: a stack of troops and a leader alone in its home
// region, the leader sent on in a stack of its own to the target region, noting the region it left.
struct IntakeRedeployment {
  TGroup* stack = nullptr;
  TGroup* moved = nullptr;
  TUnit* leader = nullptr;
  int32_t leaderUID = -1, stackUID = -1;
};

class OrderIntakeRedeployTest : public OrderIntakeTest {
 protected:
  static constexpr int32_t LeaderDef = 0, TroopDef = 4;  // the demo's Marshal Morvelle (a leader alone), a line brigade

  OrderIntakeRedeployTest() : savedMode_(rulStratRedeploy) {
    if (!Ard) return;
    for (int32_t r = 0; r < RegionDefs->Count() && own_.size() < 3; ++r)
      if (RegionDefs->IsLandRegion(r) && Game->RegionCmns->GetOwner(r) == Ard) own_.push_back(r);
  }
  ~OrderIntakeRedeployTest() override { rulStratRedeploy = savedMode_; }

  // The redeployment as the player's machine made it.
  void Forge(int32_t home, int32_t target, int32_t from, IntakeRedeployment& out) {
    out.stack = Ard->CreateGroup(Ard->Regions->Fetch(home, true), -2, 1, false, 0, LandKind, "Redeploy test");
    ASSERT_NE(out.stack, nullptr);
    ASSERT_TRUE(out.stack->CreateUnit(TroopDef, -2, 2, "Troops")->CreateSubUnitsFromDef(-1, -1, -1, 0));
    out.leader = out.stack->CreateUnit(LeaderDef, -2, 2, "Leader");
    ASSERT_TRUE(out.leader->CreateSubUnitsFromDef(-1, -1, -1, 0));
    out.leaderUID = out.leader->UID;
    out.stackUID = out.stack->UID;
    out.moved = Ard->CreateGroup(Ard->Regions->Fetch(target, true), -2, 1, false, 0, LandKind, "_genName");
    ASSERT_NE(out.moved, nullptr);
    ASSERT_TRUE(out.moved->AddUnit(out.stack->DetachUnit(out.leader).release(), 4));
    out.leader->RedeployFrom = from;
  }
  // The game as the host has it once the orders are read: the leader at home, the new stack unknown.
  void Unforge(int32_t home, IntakeRedeployment& made) {
    ASSERT_TRUE(made.stack->AddUnit(made.moved->DetachUnit(made.leader).release(), 4));
    made.leader->RedeployFrom = -1;
    Ard->KillGroup(made.moved, true);
    made.moved = nullptr;
    ASSERT_EQ(made.leader->StartSubSpace, home);
  }
  // The region of the stack holding the unit after the intake; -1 when the unit or its stack is gone.
  int32_t RegionAfter(int32_t unitUID) const {
    const TUnit* unit = Ard->GetUnitByUID(unitUID, true);
    const TGroup* stack = unit ? unit->GetParentGroup() : nullptr;
    return stack ? stack->StartSubSpace : -1;
  }

  std::vector<int32_t> own_;  // land regions Ardenia holds

 private:
  int32_t savedMode_;
};

// Under per-unit strategic redeployment the player's machine sends the unit to its target region at once, in a stack
// of its own, noting the region it left: the unit arrives there when it left the region it stands in, the rule is
// per unit, and the faction holds control 25 in the target. Any other such file keeps the unit where it was.
TEST_F(OrderIntakeRedeployTest, APerUnitRedeploymentArrivesInItsTargetRegion) {
  ASSERT_NE(Ard, nullptr);
  ASSERT_EQ(own_.size(), 3u);
  const int32_t home = own_[0], target = own_[1], elsewhere = own_[2];
  const struct {
    const char* label;
    int32_t mode;
    int32_t control;
    int32_t from;
    bool arrives;
  } cases[] = {
      {"control 25", 1, 25, home, true},
      {"control 24", 1, 24, home, false},
      {"left from another region", 1, 25, elsewhere, false},
      {"redeployment by stack", 2, 25, home, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ResetLogger();
    Hosts->Clear();
    rulStratRedeploy = c.mode;
    Ard->Regions->Fetch(target, true)->Control = c.control;
    IntakeRedeployment made;
    ASSERT_NO_FATAL_FAILURE(Forge(home, target, c.from, made));
    rulStratRedeploy = 1;
    ASSERT_TRUE(Ard->IsUnitRedeployable(*made.leader));
    rulStratRedeploy = c.mode;
    ASSERT_NO_FATAL_FAILURE(ReadAllOwnStates());
    ASSERT_NO_FATAL_FAILURE(Unforge(home, made));
    ASSERT_NO_FATAL_FAILURE(RunIntake());
    TUnit* after = Ard->GetUnitByUID(made.leaderUID, true);
    ASSERT_NE(after, nullptr);
    ASSERT_NE(after->GetParentGroup(), nullptr);
    if (c.arrives) {
      EXPECT_EQ(after->GetParentGroup()->StartSubSpace, target);
      EXPECT_EQ(after->RedeployFrom, home);
      EXPECT_EQ(CountLogLinesWith({std::to_string(made.leaderUID), "not the same SubSpace"}), 0);
    } else {
      EXPECT_EQ(after->GetParentGroup()->StartSubSpace, home);
      EXPECT_EQ(after->GetParentGroup()->UID, made.stackUID);
      EXPECT_EQ(CountLogLinesWith({std::to_string(made.leaderUID), "not the same SubSpace"}), 1);
    }
  }
}

// A file that redeploys more units than the faction's allowance for the turn: as many arrive as the allowance
// lets, in the file's order, and the one beyond stays at home.
TEST_F(OrderIntakeRedeployTest, RedeploymentsBeyondTheAllowanceStayAtHome) {
  ASSERT_NE(Ard, nullptr);
  ASSERT_EQ(own_.size(), 3u);
  rulStratRedeploy = 1;
  const int32_t home = own_[0], target = own_[1];
  Ard->Regions->Fetch(target, true)->Control = 100;
  const int32_t allowance = Ard->GetStratRedeployLimit();
  ASSERT_GE(allowance, 1);
  std::vector<IntakeRedeployment> made(static_cast<size_t>(allowance) + 1);
  for (IntakeRedeployment& one : made) ASSERT_NO_FATAL_FAILURE(Forge(home, target, home, one));
  ASSERT_NO_FATAL_FAILURE(ReadAllOwnStates());
  for (IntakeRedeployment& one : made) ASSERT_NO_FATAL_FAILURE(Unforge(home, one));
  ASSERT_NO_FATAL_FAILURE(RunIntake());
  int32_t arrived = 0, stayed = 0;
  for (const IntakeRedeployment& one : made) {
    const int32_t region = RegionAfter(one.leaderUID);
    arrived += region == target ? 1 : 0;
    stayed += region == home ? 1 : 0;
  }
  EXPECT_EQ(arrived, allowance);
  EXPECT_EQ(stayed, 1);
}

}  // namespace
}  // namespace tolk
