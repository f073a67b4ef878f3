// Conditions of the scripts on the calendar, the turn of the year, chance and who plays the selected faction.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "core/dates.h"
#include "core/fields.h"
#include "core/random.h"
#include "core/strings.h"
#include "core/text_builders.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Each condition tests the calendar, a dice roll or the selected faction, and marks a failed test
// by setting EventStatus to 1. A test that holds leaves the status alone, so a failure already
// recorded is not undone here. The return value is separate: it counts errors in the arguments or
// the selection and says nothing about the outcome. The date conditions turn their text into a
// turn number with NormalizeDate and DateToTurn, then compare it with ScriptTurn.
constexpr size_t DateLength = 10;
constexpr std::string_view StepWord = "STEP";

// Prints the status as it stands after the test, so a status that was not 2 beforehand reads False
// even when the test itself held.
const char* ConditionResult(uint8_t eventStatus) { return eventStatus == 2 ? "True" : "False"; }

// The number of days of a STEP piece: the text from five characters after the
// first "STEP" written in capitals, or from the fifth character when the
// word is written in another case only, trimmed.
int32_t StepDays(const std::string& piece) {
  const size_t found = piece.find(StepWord);
  // In capitals the word and one separator are skipped: "STEP 30" starts at index 5 and gives
  // "30". In another case only the four letters are skipped: "step 30" starts at index 4, and Trim
  // removes the space.
  const size_t start = found == std::string::npos ? StepWord.size() : found + StepWord.size() + 1;
  // The bound check keeps substr from throwing when nothing follows the word, as in a bare "STEP".
  return StrToIntSafe(start < piece.size() ? Trim(std::string_view(piece).substr(start)) : std::string(), true, 0);
}

}  // namespace

int32_t TScriptEngine::FixedDate(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> CheckFixedDate command, need to have a date as argument"});
    return 1;
  }
  // Only the length is checked here, before any conversion. A refused date returns 1 without
  // touching EventStatus.
  if (params[0].size() != DateLength) {
    ReportLine({"=> CheckFixedDate command, Erroneous format for date, the format must have 10 chars."});
    return 1;
  }
  const std::string date = NormalizeDate(params[0]);
  const int32_t turn = DateToTurn(date);
  if (turn != ScriptTurn) EventStatus = 1;
  const int32_t current = Owner ? Owner->CurrentTurn : ScriptTurn;
  ReportLine({"Fixed date evaluated:", date, "converted to turn ", IntToText(turn), "current turn", IntToText(current),
              ConditionResult(EventStatus)});
  return 0;
}

// Holds from the given date on. With a STEP piece it holds only on the turns that lie a whole
// number of steps away from that date.
int32_t TScriptEngine::MinDate(const TScriptParams& params) {
  if (params.empty() || params.size() > 2) {
    ReportLine({"=> CheckMinDate command, need to have a date as argument"});
    return 1;
  }
  if (params[0].size() != DateLength) {
    ReportLine({"=> CheckMinDate command, Erroneous format for date, the format must have 10 chars."});
    return 1;
  }
  int32_t step = 0;
  if (params.size() == 2) {
    // The word is looked for in an upper-case copy, so "step 30" is accepted too; StepDays then
    // reads the original text and copes with both spellings.
    if (UpperCase(params[1]).find(StepWord) == std::string::npos) {
      ReportLine({"=> CheckMinDate command, The second parameter must be STEP x, where x is an offset in days"});
      return 1;
    }
    const int32_t days = StepDays(params[1]);
    // The division drops the remainder: at 15 days per turn, 30 days make a step of 2 turns and 40
    // days also make 2. The floor of 1 keeps a DaysPerTurn of zero from dividing by zero.
    step = days / std::max<int32_t>(DaysPerTurn, 1);
    // A step of no whole turn cannot be counted in turns (the test below
    // would divide by zero); a negative one counts nothing meaningful.
    if (step < 1) {
      ReportLine({"=> CheckMinDate command, the STEP offset must be at least one turn long, in days:", IntToText(days),
                  "days per turn:", IntToText(DaysPerTurn)});
      return 1;
    }
  }
  const std::string date = NormalizeDate(params[0]);
  const int32_t turn = DateToTurn(date);
  const int32_t current = Owner ? Owner->CurrentTurn : ScriptTurn;
  bool holds = ScriptTurn >= turn;
  // With the date on turn 10 and a step of 2, turn 14 holds (4 % 2 is 0) and turn 15 does not. The
  // subtraction is done in 64 bits so that distant turns cannot overflow.
  if (holds && step > 0) holds = (static_cast<int64_t>(current) - turn) % step == 0;
  if (!holds) EventStatus = 1;
  ReportLine({"Min date evaluated:", date, "converted to turn ", IntToText(turn), "current turn", IntToText(current),
              step > 0 ? "OffSet : " + IntToText(step) : std::string(), ConditionResult(EventStatus)});
  return 0;
}

int32_t TScriptEngine::MaxDate(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> CheckMaxDate command, need to have a date as argument"});
    return 1;
  }
  if (params[0].size() != DateLength) {
    ReportLine({"=> CheckMaxDate command, Erroneous format for date, need yyyy.mm.dd or dd/mm/yyyy"});
    return 1;
  }
  const std::string date = NormalizeDate(params[0]);
  const int32_t turn = DateToTurn(date);
  // The date's own turn still passes: a limit on turn 12 holds on turn 12 and fails from turn 13.
  if (turn < ScriptTurn) EventStatus = 1;
  const int32_t current = Owner ? Owner->CurrentTurn : ScriptTurn;
  ReportLine({"Max date evaluated:", date, "converted to turn ", IntToText(turn), "current turn", IntToText(current),
              ConditionResult(EventStatus)});
  return 0;
}

// The pieces are alternatives: the first one equal to the current turn of the year is enough. An
// empty list matches nothing and so fails.
int32_t TScriptEngine::TurnIndex(const TScriptParams& params) {
  const int32_t index = TurnOfYear(Owner ? Owner->CurrentTurn : ScriptTurn);
  for (const std::string& piece : params) {
    if (StrToIntSafe(piece, true, 0) != index) continue;
    ReportLine({"TurnIndex:", "Testing", piece + " ", "vs current turn index:", IntToText(index), "True"});
    return 0;
  }
  EventStatus = 1;
  ReportLine({"TurnIndex:", "Testing", "", "vs current turn index:", IntToText(index), "False"});
  return 0;
}

// The chance is the first number, plus a variable times a coefficient when three pieces are given:
// 20 with a variable of 3 and a coefficient of 10 makes 50.
int32_t TScriptEngine::Probability(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 1 && params.size() != 3) {
    ReportLine({"=> Probability command, need to have a % as argument: Probability [;esvIntVar(x)] [;VarCoeff]"});
    ++errors;
    // Any other wrong count is reported but still rolled on the first piece, so the condition can
    // fail as well as return an error. Only an empty list has to stop here, because params[0] is
    // read next.
    if (params.empty()) return errors;
  }
  int64_t chance = StrToIntSafe(params[0], true, 0);
  if (params.size() == 3) {
    if (!IsIntVar(params[1])) {
      ReportLine({"=> Probability command, unknown exposed var", params[1]});
      return errors + 1;
    }
    // Widening before the multiplication matters: the product of two 32-bit numbers, plus the
    // first chance, always fits in 64 bits.
    chance += static_cast<int64_t>(GetIntVar(params[1])) * StrToIntSafe(params[2], true, 0);
  }
  // Beyond 32 bits the chance is already certain (or hopeless): it stops at
  // the limit.
  const int32_t shown = static_cast<int32_t>(
      std::clamp<int64_t>(chance, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  const int32_t roll = Dice(100);
  // A roll equal to the chance succeeds: a chance of 40 passes on a roll of 40 and fails on 41.
  if (shown < roll) EventStatus = 1;
  ReportLine({"Probability evaluated:", "Probability", IntToText(shown), "rolled", IntToText(roll),
              ConditionResult(EventStatus)});
  return errors;
}

int32_t TScriptEngine::CheckAILevel(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 1) {
    ReportLine({"=> CheckAILevel command, syntax is: CheckAILevel = AILevel"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> CheckAILevel: No faction selected"});
    ++errors;
  }
  int32_t level = -1;
  // -1 is refused even when it parses.
  if (!params.empty() && (!TryParseInteger(Trim(params[0]), level) || level == -1)) {
    ReportLine({"=> CheckAILevel: Param0 is not a known AILevel (check if the alias is valid):", params[0]});
    ++errors;
  }
  // Errors are gathered first so that one run reports them all. This return must stay ahead of the
  // test, which reads SelFaction without checking it again.
  if (errors > 0) return errors;
  // The level is a minimum: a faction at level 2 passes for 1 or 2 and fails for 3. With
  // AIActivated off, the condition fails at every level.
  if (!AIActivated || SelFaction->AILevel < level) EventStatus = 1;
  ReportLine({"CheckAILevel:", "Checking AI Level of faction ", SelFaction->GetFactionName(), "at least equal to",
              IntToText(level), ConditionResult(EventStatus)});
  return 0;
}

int32_t TScriptEngine::CheckIsPlayer(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() >= 2) {
    ReportLine({"=> CheckIsPlayer command, syntax is: CheckIsPlayer = [;NOT]"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> CheckIsPlayer: No faction selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  const bool negated = !FindParam("NOT", params).empty();
  const bool human = SelFaction->AILevel == 0;
  // NOT swaps the wanted answer, so the condition fails when the two flags agree: a human faction
  // with NOT, or a faction with a nonzero AILevel without it.
  if (human == negated) EventStatus = 1;
  ReportLine({"CheckIsPlayer:", "Checking if faction is under human player control", IntToText(SelFaction->UID),
              SelFaction->GetFactionName(), ConditionResult(EventStatus)});
  return 0;
}

}  // namespace tolk
