// Tests of the agenda definitions: the keys of a definition file, the agenda records they start, the numbering
// check, the look-ups by index and type name and their log lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "ai/ai_agenda_defs.h"
#include "ai/ai_agendas.h"
#include "core/file_parser.h"
#include "core/log.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;

// Stands for "no integer given": the tests expect it where a key is left out (Lock_F), where the
// text is not a number (Kind = big), and in a record's BaseValue after a reset.
constexpr int32_t NoInteger = std::numeric_limits<int32_t>::min();

// A definition file's text: the UID, a name and the lines given.
std::string DefText(int32_t uid, const std::string& lines = "") {
  // Kind is 0 in every text built here, so a test that finds a definition by index is relying on
  // its UID. Extra lines must bring their own \r\n. The name "Kind 0" has 6 characters, clear of
  // the minimum length of 3 that the loader checks.
  return "UID = " + std::to_string(uid) + "\r\nKind = 0\r\nName = Kind " + std::to_string(uid) + "\r\n" + lines;
}

class AgendaDefsTest : public testing::DemoGameTest {
 protected:
  AgendaDefsTest() : Game(CreateGameSim()) {
    // A fixed turn makes the expected turns plain numbers: a duration of 3 runs from 10 to 13.
    Game.CurrentTurn = 10;
    ResetLogger();
    TFileParser::Reset();
  }
  ~AgendaDefsTest() override {
    // Some tests switch this global on. Clearing it here, not at the end of those tests, also
    // covers a test that an ASSERT leaves early.
    FullDebug = false;
    TFileParser::Reset();
  }

  void Write(const std::string& file, const std::string& text) { Temp.Write("AI/" + file, text); }
  // Definitions 0 to count - 1, each with only the keys every file has.
  void WriteNumbered(int32_t count) {
    // Adding 100 keeps the numbers at three digits, so the order of the file names is the order of
    // the UIDs.
    for (int32_t uid = 0; uid < count; ++uid) Write("k" + std::to_string(100 + uid) + ".tlk", DefText(uid));
  }
  // The log is cleared first, so the lines a test counts come from this load and the calls after
  // it. The parser is not reset here: a test that loads twice calls TFileParser::Reset itself.
  std::unique_ptr<TAgendaDefs> Load() {
    ResetLogger();
    return std::make_unique<TAgendaDefs>(&Game, Temp.Root + "AI");
  }

  TGameSim& Game;
  testing::TempFolder Temp;
};

TEST_F(AgendaDefsTest, EveryKeyIsRead) {
  WriteNumbered(2);
  // The file lies in a subfolder, so the count of 3 also shows that subfolders are searched. Its
  // Kind of 7 differs from its UID of 2, which shows that Get goes by UID.
  Write("Sub/full.tlk",
        "UID = 2\r\nKind = 7\r\nName = Landing\r\nDescription = Put the army ashore\r\nTypeInfoString = Land_Here\r\n"
        "Lock_F = -1\r\nLock_P = 200\r\nDuration_F = -1\r\nDuration_P = 3\r\nClearIfHostile = 1\r\n"
        "ClearOnArrival = 1\r\n");
  // A valid definition under another extension: were it read, the count would be 4.
  Write("ignored.txt", DefText(3));
  const auto defs = Load();
  ASSERT_EQ(defs->Count(), 3);
  const TAgendaDef* def = defs->Get(2);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Kind, 7);
  EXPECT_EQ(def->Name, "Landing");
  EXPECT_EQ(def->Description, "Put the army ashore");
  EXPECT_EQ(def->TypeInfoString, "Land_Here");
  EXPECT_EQ(def->Lock_F, -1);
  // The _P values are kept as text and become numbers only when a record is started from the
  // definition.
  EXPECT_EQ(def->Lock_P, "200");
  EXPECT_EQ(def->Duration_F, -1);
  EXPECT_EQ(def->Duration_P, "3");
  EXPECT_TRUE(def->ClearIfHostile);
  EXPECT_TRUE(def->ClearOnArrival);
  // Keys left out: integers that are not integers, empty texts, flags off.
  const TAgendaDef* bare = defs->Get(0);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->Lock_F, NoInteger);
  EXPECT_EQ(bare->Duration_F, NoInteger);
  EXPECT_EQ(bare->Lock_P, "");
  EXPECT_EQ(bare->TypeInfoString, "");
  EXPECT_FALSE(bare->ClearIfHostile);
  EXPECT_FALSE(bare->ClearOnArrival);
  EXPECT_EQ(CountLogLinesWith({"TAgendaDefs.LoadFromFile", " 3  AI Agendas loaded from  3  AI Agendas files."}), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_EQ(Services.Termination.Requests, 0);
}

TEST_F(AgendaDefsTest, AFlagIsOnOnlyForTheInteger1) {
  const struct {
    const char* Value;
    bool On;
  } cases[] = {{"1", true}, {"yes", false}, {"0", false}, {"2", false}, {"-1", false}, {"", false}};
  int32_t uid = 0;
  for (const auto& c : cases) {
    // The position in the table of cases serves as the UID, so Get(i) below belongs to cases[i].
    Write("f" + std::to_string(10 + uid) + ".tlk",
          DefText(uid, std::string("ClearIfHostile = ") + c.Value + "\r\nClearOnArrival = " + c.Value + "\r\n"));
    ++uid;
  }
  const auto defs = Load();
  // Must stop the test on a mismatch, because the loop dereferences Get(i) without a null check.
  ASSERT_EQ(defs->Count(), static_cast<int32_t>(std::size(cases)));
  for (int32_t i = 0; i < defs->Count(); ++i) {
    EXPECT_EQ(defs->Get(i)->ClearIfHostile, cases[i].On) << cases[i].Value;
    EXPECT_EQ(defs->Get(i)->ClearOnArrival, cases[i].On) << cases[i].Value;
  }
}

TEST_F(AgendaDefsTest, ADefinitionStartsAnAgendasLockAndTurns) {
  // A _P value counts only when its _F key is -1; with 0, 1 or -2 the lock stays 0 and both turns
  // stay -1. On turn 10 a Duration_P of 3 ends at 13 and one of -2 at 8. Text that is no number
  // counts as 0, so "some" ends on turn 10 itself.
  const struct {
    const char* Keys;
    int32_t Lock, StartTurn, EndTurn;
  } cases[] = {
      {"Lock_F = -1\r\nLock_P = 200\r\nDuration_F = -1\r\nDuration_P = 3\r\n", 200, 10, 13},
      {"Lock_F = 0\r\nLock_P = 200\r\nDuration_F = 0\r\nDuration_P = 3\r\n", 0, -1, -1},
      {"Lock_F = 1\r\nLock_P = 200\r\nDuration_F = -2\r\nDuration_P = 3\r\n", 0, -1, -1},
      {"Lock_F = -1\r\nLock_P = much\r\nDuration_F = -1\r\nDuration_P = some\r\n", 0, 10, 10},
      {"Lock_F = -1\r\nLock_P = -40\r\nDuration_F = -1\r\nDuration_P = -2\r\n", -40, 10, 8},
      // The last turn is held to the integer range instead of wrapping into the past.
      {"Lock_F = -1\r\nLock_P = 5\r\nDuration_F = -1\r\nDuration_P = 2147483647\r\n", 5, 10, 2147483647},
  };
  int32_t uid = 0;
  for (const auto& c : cases) {
    Write("d" + std::to_string(10 + uid) + ".tlk", DefText(uid, c.Keys));
    ++uid;
  }
  const auto defs = Load();
  ASSERT_EQ(defs->Count(), static_cast<int32_t>(std::size(cases)));
  for (int32_t i = 0; i < defs->Count(); ++i) {
    TAIADesc desc;
    // Values a reset must wipe out; left at their defaults they would prove nothing.
    desc.OwnerGroupUID = 77;
    desc.BaseValue = 5;
    defs->InitAIADesc(i, desc);
    // The record's kind is the definition's UID, not its Kind key, which is 0 in all these files.
    EXPECT_EQ(desc.Kind, i);
    EXPECT_EQ(desc.Lock, cases[i].Lock) << cases[i].Keys;
    EXPECT_EQ(desc.StartTurn, cases[i].StartTurn) << cases[i].Keys;
    EXPECT_EQ(desc.EndTurn, cases[i].EndTurn) << cases[i].Keys;
    // Everything else is reset for the caller to fill.
    EXPECT_EQ(desc.OwnerGroupUID, -1);
    EXPECT_EQ(desc.BaseValue, NoInteger);
  }
  EXPECT_EQ(Services.Termination.Requests, 0);
}

TEST_F(AgendaDefsTest, TypeNamesAreFoundWithoutRegardToCase) {
  WriteNumbered(2);
  Write("k200.tlk", DefText(2, "TypeInfoString = Attack_Region\r\nLock_F = -1\r\nLock_P = 60\r\n"));
  Write("k201.tlk", DefText(3, "TypeInfoString = ATTACK_REGION\r\n"));
  const auto defs = Load();
  const TAgendaDef* def = defs->TypeInfoToDef("attack_region", false);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->UID, 2);  // the first one
  TAIADesc desc;
  defs->InitAIADesc("attack_REGION", desc);
  EXPECT_EQ(desc.Kind, 2);
  // Only UID 2 has lock keys, so 60 shows that this look-up took the first match too.
  EXPECT_EQ(desc.Lock, 60);
  EXPECT_EQ(CountLogLines("[Error"), 0);

  // With true as the second argument a miss is silent; with false it logs an error line, even
  // outside full-debug mode.
  EXPECT_EQ(defs->TypeInfoToDef("Defend_Region", true), nullptr);
  EXPECT_EQ(CountLogLines("Defend_Region"), 0);
  EXPECT_EQ(defs->TypeInfoToDef("Defend_Region", false), nullptr);
  EXPECT_EQ(CountLogLinesWith({"TAgendaDefs.TypeInfoToDef", "TypeInfo", "Defend_Region", "[Error"}), 1);

  // Not found: the record keeps the reset defaults, which are never applied.
  desc.Kind = agAttack;
  desc.Lock = 3;
  defs->InitAIADesc("Defend_Region", desc);
  EXPECT_EQ(desc.Kind, agNoGoal);
  EXPECT_EQ(desc.Lock, 0);
  EXPECT_EQ(CountLogLinesWith({"TAgendaDefs.InitAIADesc", "AgendaDef not found from TypeInfo", "Defend_Region"}), 1);
  EXPECT_EQ(CountLogLinesWith({"AgendaDef not found from TypeInfo", "[Error"}), 0);
  FullDebug = true;
  defs->InitAIADesc("Defend_Region", desc);
  // The log is not cleared in between, so the line of the earlier call is still there; asking for
  // the error tag counts the new one alone.
  EXPECT_EQ(CountLogLinesWith({"AgendaDef not found from TypeInfo", "[Error"}), 1);
}

TEST_F(AgendaDefsTest, TheFirstFileOfAUIDWins) {
  WriteNumbered(4);
  // This file's name sorts before the numbered ones, yet the numbering check passes: the table is
  // ordered by UID, not by the order of the files.
  Write("a_first.tlk", DefText(4, "TypeInfoString = First\r\n"));
  Write("b_second.tlk", DefText(4, "TypeInfoString = Second\r\n"));
  const auto defs = Load();
  ASSERT_EQ(defs->Count(), 5);
  EXPECT_EQ(defs->Get(4)->TypeInfoString, "First");
  EXPECT_EQ(CountLogLinesWith({"TAgendaDefs.LoadFromFile", " 5  AI Agendas loaded from  6  AI Agendas files."}), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(AgendaDefsTest, AGapStopsTheCheckAtItsIndexAndNamesTheMissingUID) {
  // The sorted UIDs 0, 1, 3, 5 first differ from their positions at index 2, which holds UID 3.
  // UID 5 at index 3 is out of step as well but adds no second line.
  for (int32_t uid : {0, 1, 3, 5}) Write("g" + std::to_string(uid) + ".tlk", DefText(uid));
  const auto defs = Load();
  ASSERT_EQ(defs->Count(), 4);
  // Has to be counted before the look-up of UID 2 below, since a failed Get logs a critical line
  // of its own.
  EXPECT_EQ(CountLogLines("[Critical"), 1);
  EXPECT_EQ(CountLogLinesWith({"TAgendaDefs.LoadFromFile", "Index 2", "Missing UID: 2", "[Critical"}), 1);
  // The definitions that exist are found by their kind; the missing one is none, never another kind's.
  ASSERT_NE(defs->Get(3), nullptr);
  // Position 3 holds UID 5, so getting UID 3 here rules out a look-up by position.
  EXPECT_EQ(defs->Get(3)->UID, 3);
  ASSERT_NE(defs->Get(5), nullptr);
  EXPECT_EQ(defs->Get(5)->UID, 5);
  EXPECT_EQ(defs->Get(2), nullptr);
  // The second number is the count less one, 4 - 1 = 3, not the highest UID, which is 5.
  EXPECT_EQ(CountLogLinesWith({"TAgendaDefs.Get", "AgendaDef Index out of range (Index/MaxIndex):", "2 3"}), 1);
  TAIADesc desc;
  defs->InitAIADesc(2, desc);
  EXPECT_EQ(desc.Kind, agNoGoal);
}

TEST_F(AgendaDefsTest, LookupsOutsideTheTableFindNothing) {
  WriteNumbered(3);
  const auto defs = Load();
  // One below the range, the first index past the end, and one far beyond it.
  for (int32_t index : {-1, 3, 1000}) {
    ResetLogger();
    EXPECT_EQ(defs->Get(index), nullptr) << index;
    EXPECT_EQ(CountLogLinesWith({"TAgendaDefs.Get", "AgendaDef Index out of range (Index/MaxIndex):",
                                 std::to_string(index) + " 2", "[Critical"}),
              1)
        << index;
    TAIADesc desc;
    desc.Kind = agAttack;
    defs->InitAIADesc(index, desc);
    EXPECT_EQ(desc.Kind, agNoGoal) << index;
    EXPECT_EQ(CountLogLinesWith({"TAgendaDefs.InitAIADesc", "AgendaDefs Index out of range (Index/MaxIndex):",
                                 std::to_string(index) + " 2", "[Critical"}),
              1)
        << index;
  }
  // An empty table finds nothing either.
  TFileParser::Reset();
  TAgendaDefs empty(&Game, Temp.Root + "None");
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_EQ(empty.Get(0), nullptr);
}

TEST_F(AgendaDefsTest, BadValuesAreLoggedPerFileAndLoadingGoesOn) {
  Write("a.tlk", DefText(0, "Lock_F = many\r\n"));
  Write("b.tlk", "UID = 1\r\nKind = big\r\nName = ab\r\n");
  Write("c.tlk", "UID = one\r\nKind = 0\r\nName = Lost\r\n");
  const auto defs = Load();
  ASSERT_EQ(defs->Count(), 3);
  // The bad UID sorts first and the numbering check stops at once.
  EXPECT_EQ(static_cast<const TUIDObjectList&>(*defs).Get(0)->UID, NoInteger);
  EXPECT_EQ(CountLogLinesWith({"TAgendaDefs.LoadFromFile", "Index 0", "[Critical"}), 1);
  EXPECT_EQ(CountLogLinesWith({"Incorrect Value for database object (UID) in file", "c.tlk"}), 1);
  EXPECT_EQ(CountLogLinesWith({"Incorrect Value for database object (Kind) in file", "b.tlk"}), 1);
  EXPECT_EQ(CountLogLinesWith({"Incorrect entry for database object (Name): Length < 3", "b.tlk"}), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);  // at level 0 outside full-debug mode
  // The record without a valid UID takes position 0 and pushes UID 1 to position 2, but the
  // look-up by UID still finds it.
  const TAgendaDef* bigKind = defs->Get(1);
  ASSERT_NE(bigKind, nullptr);
  EXPECT_EQ(bigKind->Kind, NoInteger);
  EXPECT_EQ(defs->Get(0)->Lock_F, NoInteger);

  FullDebug = true;
  TFileParser::Reset();
  const auto again = Load();
  EXPECT_EQ(CountLogLinesWith({"Incorrect Value for database object (UID) in file", "[Error"}), 1);
  EXPECT_EQ(CountLogLinesWith({"Incorrect Value for database object (Kind) in file", "[Error"}), 1);
  EXPECT_EQ(CountLogLinesWith({"Length < 3", "[Error"}), 1);
}

TEST_F(AgendaDefsTest, TheOwnerMustBeTheGame) {
  WriteNumbered(1);
  // The table is built directly here, not through Load, so the log must be cleared by hand.
  ResetLogger();
  TAgendaDefs defs(nullptr, Temp.Root + "AI");
  EXPECT_EQ(CountLogLinesWith({"TAgendaDefs.Create", "Owner must be the GameSim", "[Critical"}), 1);
  EXPECT_EQ(defs.Count(), 1);  // it loads all the same
  EXPECT_EQ(defs.Caption, "Agendas Definitions and parameters");
}

TEST_F(AgendaDefsTest, TheGameReadsTheDemoDefinitions) {
  ASSERT_NE(Game.AgendaDefs, nullptr);
  EXPECT_EQ(Game.AgendaDefs->Count(), AgendaKindCount);
  EXPECT_EQ(Game.AgendaDefs->Owner, &Game);
  for (int32_t uid = 0; uid < AgendaKindCount; ++uid) {
    const TAgendaDef* def = Game.AgendaDefs->Get(uid);
    ASSERT_NE(def, nullptr);
    // The kinds the phases propose are applied only with a positive lock; the markers are never applied.
    const bool marker = uid == agNoGoal || uid == 7 || uid == 10 || uid == agAllGoals;
    TAIADesc desc;
    Game.AgendaDefs->InitAIADesc(uid, desc);
    // Comparing with !marker checks both sides at once: a kind that can be applied needs a lock
    // above 0 and, on turn 10, an end turn of 11 or later, while a marker must have neither.
    EXPECT_EQ(desc.Lock > 0, !marker) << uid;
    EXPECT_EQ(desc.EndTurn >= Game.CurrentTurn + 1, !marker) << uid;
  }
}

}  // namespace
}  // namespace tolk
