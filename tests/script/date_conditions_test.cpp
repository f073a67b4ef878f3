// Tests of the calendar, turn-of-year, chance and player conditions: which turns a date holds on, steps in
// days, the chance a variable adds and the die it rolls, and malformed lines that never stop an event.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/random.h"
#include "core/text_builders.h"
#include "script/event_script_fixture.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

using testing::ReportText;

// Calls the condition handlers of the engine directly, without an event script around them. A
// handler returns its number of errors and tells through EventStatus whether the condition held,
// and Holds checks the first and returns the second. Pre-rolled dice are cleared before and after
// each test, so none pass from one test to another.
class DateConditionTest : public testing::EventScriptTest {
 protected:
  DateConditionTest() { ClearPreRolledDice(); }
  ~DateConditionTest() override { ClearPreRolledDice(); }

  // Sets the game's turn and the script's turn together. A test that needs them apart changes
  // ScriptTurn afterwards.
  void SetTurn(int32_t turn) {
    Game.CurrentTurn = turn;
    Engine->ScriptTurn = turn;
  }
  // Runs a condition handler inside a Conditions block; true when it held.
  bool Holds(int32_t (TScriptEngine::*handler)(const TScriptParams&), const TScriptParams& params, int32_t errors = 0) {
    // The status is set anew before each call, so a condition that failed earlier cannot make the
    // next one look false.
    Engine->EventStatus = 2;
    // The first piece is named in a plain local: the sanitizer build mislaid
    // the test's object after a conditional temporary in the message.
    std::string first;
    if (!params.empty()) first = params[0];
    TScriptEngine& engine = *Engine;
    const int32_t found = (engine.*handler)(params);
    EXPECT_EQ(found, errors) << first;
    // The condition held if the handler left the status at 2. A malformed line leaves it there as
    // well, so true together with errors means that the line was not allowed to stop the event.
    return Engine->EventStatus == 2;
  }
};

TEST_F(DateConditionTest, AllThreeDateFormsGiveTheSameTurn) {
  const int32_t may = DateToTurn("1800/05/01");
  // The tests rest on turns of 30 days; the step table further down needs it too, where 60 days
  // make two turns.
  ASSERT_EQ(DaysPerTurn, 30);
  for (const char* date : {"1800/05/01", "01/05/1800", "01.05.1800"}) {
    SetTurn(may);
    EXPECT_TRUE(Holds(&TScriptEngine::FixedDate, {date})) << date;
    // One turn later the condition fails already: a fixed date holds on its own turn and not from
    // then on.
    SetTurn(may + 1);
    EXPECT_FALSE(Holds(&TScriptEngine::FixedDate, {date})) << date;
  }
  Engine->Report.clear();
  // A line number other than 0 shows that the report line carries the number of the script line.
  Engine->CurrentLine = 3;
  SetTurn(may);
  Holds(&TScriptEngine::FixedDate, {"01/05/1800"});
  // The date was passed with the day first, and the report gives it with the year first.
  ExpectReport({ReportText(3, {"Fixed date evaluated:", "1800/05/01", "converted to turn ", std::to_string(may),
                               "current turn", std::to_string(may), "True"})});
}

// Both limits include the turn of the date itself. One turn earlier only the maximum holds, one
// turn later only the minimum.
TEST_F(DateConditionTest, MinAndMaxDatesHoldFromAndUpToTheirTurn) {
  const int32_t date = DateToTurn("1800/03/01");
  const struct {
    int32_t turn;
    bool min, max;
  } cases[] = {{date - 1, false, true}, {date, true, true}, {date + 1, true, false}};
  for (const auto& c : cases) {
    SetTurn(c.turn);
    EXPECT_EQ(Holds(&TScriptEngine::MinDate, {"1800/03/01"}), c.min) << c.turn - date;
    EXPECT_EQ(Holds(&TScriptEngine::MaxDate, {"01.03.1800"}), c.max) << c.turn - date;
  }
  // The turn compared with is the script's turn.
  SetTurn(date - 1);
  // The game's turn stays one before the date, which would fail, so a true result can only come
  // from the script's turn.
  Engine->ScriptTurn = date;
  EXPECT_TRUE(Holds(&TScriptEngine::MinDate, {"1800/03/01"}));
}

TEST_F(DateConditionTest, AMinDateStepHoldsFromTheDateEveryStepOfWholeTurns) {
  const int32_t date = DateToTurn("1800/01/01");
  // Days become whole turns with the remainder dropped: 60 / 30 is 2, and 89 / 30 is 2 as well.
  // The case of the word and the blanks around it make no difference.
  for (const char* step : {"STEP 60", "step 60", "  STEP   60 ", "STEP 89"}) {
    for (int32_t turn = date - 2; turn <= date + 5; ++turn) {
      SetTurn(turn);
      // The test against the date is needed beside the remainder: two turns before the date, -2 %
      // 2 is also 0, but the condition must not hold yet.
      const bool expected = turn >= date && (turn - date) % 2 == 0;
      EXPECT_EQ(Holds(&TScriptEngine::MinDate, {"1800/01/01", step}), expected) << step << " " << turn - date;
    }
  }
  SetTurn(date + 3);
  // 90 days are three turns, so the condition holds at the third turn after the date, where a step
  // of two turns does not.
  EXPECT_TRUE(Holds(&TScriptEngine::MinDate, {"1800/01/01", "STEP 90"}));
  EXPECT_FALSE(Holds(&TScriptEngine::MinDate, {"1800/01/01", "STEP 60"}));
  Engine->Report.clear();
  SetTurn(date + 2);
  // The offset in the report is given in turns, so STEP 60 shows as 2. Without a step that piece
  // of the line is empty.
  Holds(&TScriptEngine::MinDate, {"1800/01/01", "STEP 60"});
  Holds(&TScriptEngine::MinDate, {"1800/01/01"});
  ExpectReport({ReportText(0, {"Min date evaluated:", "1800/01/01", "converted to turn ", std::to_string(date),
                               "current turn", std::to_string(date + 2), "OffSet : 2", "True"}),
                ReportText(0, {"Min date evaluated:", "1800/01/01", "converted to turn ", std::to_string(date),
                               "current turn", std::to_string(date + 2), "", "True"})});
}

TEST_F(DateConditionTest, MalformedDateLinesAreErrorsThatNeverStopTheEvent) {
  // At this turn a minimum date in 1900 is still ahead and a maximum date in 1700 is long past.
  // Read as valid dates they would fail, so the true result below shows that the faulty lines were
  // not evaluated.
  SetTurn(DateToTurn("1800/01/01") + 50);
  // The pieces are plain texts (missing ones nil), so that the table holds no
  // object that needs building: the sanitizer build mislaid the test's own
  // object after building a table of string lists.
  struct MalformedCase {
    int32_t (TScriptEngine::*handler)(const TScriptParams&);
    // Three places, because the longest case passes one piece too many after a date and a step.
    std::array<const char*, 3> params;
    const char* error;
  };
  static constexpr MalformedCase cases[] = {
      {&TScriptEngine::FixedDate,
       {"1800/5/1"},
       "=> CheckFixedDate command, Erroneous format for date, the format must have 10 chars."},
      {&TScriptEngine::FixedDate, {}, "=> CheckFixedDate command, need to have a date as argument"},
      {&TScriptEngine::FixedDate,
       {"1800/01/01", "1800/01/01"},
       "=> CheckFixedDate command, need to have a date as argument"},
      {&TScriptEngine::FixedDate,
       {" 1800/01/01"},
       "=> CheckFixedDate command, Erroneous format for date, the format must have 10 chars."},
      {&TScriptEngine::MinDate,
       {"1900/01/01", "EVERY 60"},
       "=> CheckMinDate command, The second parameter must be STEP x, where x is an offset in days"},
      {&TScriptEngine::MinDate,
       {"1900/01/01", "STEP 60", "x"},
       "=> CheckMinDate command, need to have a date as argument"},
      {&TScriptEngine::MinDate,
       {"1900/1/1"},
       "=> CheckMinDate command, Erroneous format for date, the format must have 10 chars."},
      // A step shorter than a turn counts no whole turn.
      {&TScriptEngine::MinDate,
       {"1800/01/01", "STEP 29"},
       "=> CheckMinDate command, the STEP offset must be at least one turn long, in days:"},
      {&TScriptEngine::MinDate,
       {"1800/01/01", "STEP"},
       "=> CheckMinDate command, the STEP offset must be at least one turn long, in days:"},
      {&TScriptEngine::MinDate,
       {"1800/01/01", "STEP -60"},
       "=> CheckMinDate command, the STEP offset must be at least one turn long, in days:"},
      {&TScriptEngine::MaxDate,
       {"1700/1/1"},
       "=> CheckMaxDate command, Erroneous format for date, need yyyy.mm.dd or dd/mm/yyyy"},
      {&TScriptEngine::MaxDate, {}, "=> CheckMaxDate command, need to have a date as argument"},
  };
  for (const auto& c : cases) {
    Engine->Report.clear();
    TScriptParams params;
    // Null places are skipped, so a case with an empty list really calls the handler without
    // parameters.
    for (const char* piece : c.params)
      if (piece) params.emplace_back(piece);
    EXPECT_TRUE(Holds(c.handler, params, 1)) << c.error;
    // The text is compared only when the engine keeps its report; the error count and the status
    // are checked either way.
    if (testing::EngineKeepsReport(Game)) {
      ASSERT_EQ(Engine->Report.size(), 1u) << c.error;
      // A search with rfind from position 0 matches only at the start of the line. The table holds
      // just the beginning of each message, since some go on with a value, such as the lines that
      // end in "in days:".
      EXPECT_EQ(Engine->Report[0].rfind(ReportText(0, {c.error}), 0), 0u) << Engine->Report[0];
    }
  }
}

// The index counts the turns of a year from 0 to 11: turn 10 has index 9, turn 12 has 11, and turn
// 13 starts again at 0. One matching index in the list is enough.
TEST_F(DateConditionTest, TurnIndexMatchesTheTurnOfTheYear) {
  const struct {
    int32_t turn;
    TScriptParams indices;
    bool holds;
  } cases[] = {
      {13, {"0"}, true},  // the first turn of a year has index 0
      {12, {"0"}, false}, {12, {"3", " 11"}, true}, {10, {"x", "9"}, true}, {10, {"x"}, false},  // a word is index 0
      {13, {"x"}, true},  {10, {}, false},  // no index at all fails
  };
  for (const auto& c : cases) {
    SetTurn(c.turn);
    EXPECT_EQ(Holds(&TScriptEngine::TurnIndex, c.indices), c.holds) << c.turn;
  }
  SetTurn(12);
  Engine->Report.clear();
  // The report names 11, the index that matched, but not the 3 before it. Without indices the
  // piece is empty and the result False, yet it is no error.
  Holds(&TScriptEngine::TurnIndex, {"3", "11"});
  Holds(&TScriptEngine::TurnIndex, {});
  ExpectReport({ReportText(0, {"TurnIndex:", "Testing", "11 ", "vs current turn index:", "11", "True"}),
                ReportText(0, {"TurnIndex:", "Testing", "", "vs current turn index:", "11", "False"})});
}

TEST_F(DateConditionTest, AChanceWithAVariableTermAgainstOneRollOfTheGamesDie) {
  // The variable is 4, so the last kind of sum in the table is -5 + 4 x 2 = 3. The condition holds
  // when the roll is not above the chance: 30 against 30 holds, 31 does not.
  Engine->SetIntVar("esvIntVar(3)", 4);
  const struct {
    TScriptParams params;
    int32_t roll;
    bool holds;
    int32_t errors;
  } cases[] = {
      {{"10", "esvIntVar(3)", "5"}, 30, true, 0},  // 10 + 4 x 5
      {{"10", "esvIntVar(3)", "5"}, 31, false, 0},
      {{"100"}, 100, true, 0},
      {{"0"}, 1, false, 0},
      {{"-5", "esvIntVar(3)", "2"}, 3, true, 0},
      // Two pieces: an error, and the chance is the first piece alone.
      {{"20", "esvIntVar(3)"}, 21, false, 1},
      {{"20", "esvIntVar(3)"}, 20, true, 1},
  };
  for (const auto& c : cases) {
    // Asks for a seed whose next draw on 100 sides gives the wanted roll; a result of 0 is taken
    // as no seed found.
    const uint32_t seed = testing::SeedForDraws({{100, c.roll}});
    ASSERT_NE(seed, 0u);
    SetRandSeed(seed);
    EXPECT_EQ(Holds(&TScriptEngine::Probability, c.params, c.errors), c.holds) << c.params[0] << " " << c.roll;
    // Exactly one draw of the game's generator.
    TRandomGenerator expected;
    // A separate generator starts from the same seed and draws once. The two seeds agree only if
    // the handler drew once too, and this is also checked for the lines with two pieces, which are
    // errors but still roll.
    expected.Seed = seed;
    expected.Next(100);
    EXPECT_EQ(GetRandSeed(), expected.Seed);
  }
  SetRandSeed(testing::SeedForDraws({{100, 30}}));
  Engine->Report.clear();
  Holds(&TScriptEngine::Probability, {"10", "esvIntVar(3)", "5"});
  ExpectReport({ReportText(0, {"Probability evaluated:", "Probability", "30", "rolled", "30", "True"})});
}

// A faulty line that names an unknown variable, or has no piece at all, must leave the generator
// alone, or it would change every later roll of the game. The condition is left as held, with one
// error.
TEST_F(DateConditionTest, AChanceNamingNoVariableRollsNothing) {
  SetRandSeed(1234);
  Engine->Report.clear();
  EXPECT_TRUE(Holds(&TScriptEngine::Probability, {"10", "IntVar(3)", "5"}, 1));
  EXPECT_TRUE(Holds(&TScriptEngine::Probability, {}, 1));
  EXPECT_EQ(GetRandSeed(), 1234u);
  ExpectReport({ReportText(0, {"=> Probability command, unknown exposed var", "IntVar(3)"}),
                ReportText(0, {"=> Probability command, need to have a % as argument: Probability [;esvIntVar(x)] "
                               "[;VarCoeff]"})});
}

TEST_F(DateConditionTest, TheAILevelHoldsOnlyWhileTheComputerPlays) {
  Ardenia->AILevel = 0;
  Volonia->AILevel = 2;
  const struct {
    bool aiActivated;
    const char* level;
  } cases[] = {{true, "0"}, {true, "1"}, {true, "2"}, {true, "3"}, {false, "0"}, {false, "2"}};
  for (const auto& c : cases) {
    AIActivated = c.aiActivated;
    for (TFaction* faction : {Ardenia, Volonia}) {
      Engine->SelFaction = faction;
      // With the computer switched off even level 0 fails. With it on, Ardenia at level 0 passes
      // only "0", and Volonia at level 2 passes "0" to "2".
      const bool expected = c.aiActivated && faction->AILevel >= std::stoi(c.level);
      EXPECT_EQ(Holds(&TScriptEngine::CheckAILevel, {c.level}), expected) << c.level << faction->AILevel;
    }
  }
  // The table ends with the computer switched off, and the report line below needs it on.
  AIActivated = true;
  Engine->SelFaction = Volonia;
  Engine->Report.clear();
  Holds(&TScriptEngine::CheckAILevel, {"1"});
  ExpectReport({ReportText(0, {"CheckAILevel:", "Checking AI Level of faction ", Volonia->GetFactionName(),
                               "at least equal to", "1", "True"})});
}

// Faults add up and do not hide each other: no faction, a wrong number of pieces and a level that
// is no number make 3 for the case "a", "b". With a faction set, two valid numbers are one error,
// for their count alone.
TEST_F(DateConditionTest, AILevelChecksCountEveryFault) {
  Volonia->AILevel = 2;
  // Plain texts only (missing pieces nil), as in the malformed-date table.
  struct AILevelCase {
    TFaction* faction;
    std::array<const char*, 2> params;
    int32_t errors;
  };
  const AILevelCase cases[] = {
      {nullptr, {"1"}, 1}, {Volonia, {"x"}, 1},      {Volonia, {"-1"}, 1},     {Volonia, {}, 1},
      {nullptr, {}, 2},    {nullptr, {"a", "b"}, 3}, {Volonia, {"1", "2"}, 1},
  };
  for (const auto& c : cases) {
    Engine->SelFaction = c.faction;
    TScriptParams params;
    for (const char* piece : c.params)
      if (piece) params.emplace_back(piece);
    EXPECT_TRUE(Holds(&TScriptEngine::CheckAILevel, params, c.errors));
  }
}

// A faction at level 0 counts as played by a human, and one at level 1 as played by the computer.
TEST_F(DateConditionTest, CheckIsPlayerTellsHumanFromComputerPlayedFactions) {
  Ardenia->AILevel = 0;
  Volonia->AILevel = 1;
  Engine->SelFaction = Ardenia;
  EXPECT_TRUE(Holds(&TScriptEngine::CheckIsPlayer, {}));
  Engine->SelFaction = Volonia;
  EXPECT_FALSE(Holds(&TScriptEngine::CheckIsPlayer, {}));
  // Errors: nothing is tested.
  EXPECT_TRUE(Holds(&TScriptEngine::CheckIsPlayer, {"NOT", "x"}, 1));
  Engine->SelFaction = nullptr;
  EXPECT_TRUE(Holds(&TScriptEngine::CheckIsPlayer, {}, 1));
  // No faction and one piece too many count as two errors.
  EXPECT_TRUE(Holds(&TScriptEngine::CheckIsPlayer, {"a", "b"}, 2));

  // The checks that need the word NOT come last, so that skipping them still leaves everything
  // above tested.
  if (!testing::EngineFindsOptionWords(Game)) GTEST_SKIP() << "the engine does not find option words yet";
  Engine->SelFaction = Volonia;
  // NOT turns the answer round, in either case and with a blank before it: it holds for the
  // computer's faction and fails for the human one.
  EXPECT_TRUE(Holds(&TScriptEngine::CheckIsPlayer, {" not"}));
  Engine->SelFaction = Ardenia;
  Engine->Report.clear();
  EXPECT_FALSE(Holds(&TScriptEngine::CheckIsPlayer, {"NOT"}));
  ExpectReport({ReportText(0, {"CheckIsPlayer:", "Checking if faction is under human player control",
                               std::to_string(Ardenia->UID), Ardenia->GetFactionName(), "False"})});
}

}  // namespace
}  // namespace tolk
