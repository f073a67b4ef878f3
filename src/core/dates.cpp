// Dates of data and script files ("yyyy/mm/dd"), the calendar of the game and turn numbers.
#include "core/dates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/fields.h"
#include "core/log.h"
#include "settings/settings.h"

namespace tolk {

int32_t TurnsPerYear = 12;
int32_t DaysPerTurn = 30;

namespace {

constexpr std::string_view WrongLength = "wrong date length (expected 10)";

// The turn within its year of a day of the game's calendar (twelve months of
// thirty days). Weekly turns put days 22 to 30 in the month's fourth week.
int64_t TurnWithinYear(int64_t day, int64_t month) {
  if (DaysPerTurn == 7) return (std::min<int64_t>(day, 22) - 1) / 7 + 1 + 4 * (month - 1);
  // A calendar without a length of turn would divide by zero: it counts as monthly.
  const int64_t daysPerTurn = DaysPerTurn > 0 ? DaysPerTurn : 30;
  return static_cast<int64_t>(std::nearbyint(static_cast<double>(day + 30 * (month - 1)) / daysPerTurn));
}

int64_t TurnOf(int64_t year, int64_t month, int64_t day) {
  return TurnWithinYear(day, month) + (year - YearFirstTurn) * TurnsPerYear;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

std::string FormatDate(int64_t year, int64_t month, int64_t day) {
  char text[48];
  std::snprintf(text, sizeof text, "%04lld/%02lld/%02lld", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day));
  return text;
}

}  // namespace

void SetCalendar(int32_t turnsPerYear) {
  TurnsPerYear = turnsPerYear < 1 ? 12 : turnsPerYear;
  DaysPerTurn = 360 / std::max(4, TurnsPerYear);
}

bool IsFrenchDate(std::string_view s) {
  if (s.size() != 10) {
    if (FullDebug) WriteLog({"UGlobProc.IsFrenchDate", WrongLength, s}, LogError);
    return false;
  }
  return s.find('/') == 2;
}

std::string FrenchToIsoDate(std::string_view s) {
  if (s.size() != 10) {
    if (FullDebug) WriteLog({"UGlobProc.DateToTurn", WrongLength, s}, LogError);
    return std::string(s);
  }
  std::string result;
  result.reserve(10);
  result.append(s.substr(6, 4));
  result += s[2];
  result.append(s.substr(3, 2));
  result += s[5];
  result.append(s.substr(0, 2));
  return result;
}

std::string NormalizeDate(std::string_view s) {
  std::string copy(s);
  std::replace(copy.begin(), copy.end(), '.', '/');
  if (IsFrenchDate(copy)) return FrenchToIsoDate(copy);
  return std::string(s);
}

int32_t DateToTurn(std::string_view s) {
  if (s.size() != 10) {
    if (FullDebug) WriteLog({"UGlobProc.DateToTurn", WrongLength, s}, LogError);
    return 1;
  }
  const int32_t day = StrToIntSafe(s.substr(8, 2), true, 0);
  const int32_t month = StrToIntSafe(s.substr(5, 2), true, 0);
  const int32_t year = StrToIntSafe(s.substr(0, 4), true, 0);
  // Taken in 64 bits; a turn beyond the 32-bit range (only from absurd
  // settings) stops at its ends.
  const int64_t turn = TurnOf(year, month, day);
  return static_cast<int32_t>(std::clamp<int64_t>(turn, INT32_MIN, INT32_MAX));
}

std::string TurnToDate(int32_t turn) {
  // The turn's own year is the one whose turns 1 .. TurnsPerYear it belongs
  // to; its earliest day there is preferred. Calendars whose year boundary
  // falls inside a turn may only have the turn in a neighbouring year.
  const int64_t perYear = TurnsPerYear > 0 ? TurnsPerYear : 12;
  const int64_t ownYear = YearFirstTurn + FloorDiv(static_cast<int64_t>(turn) - 1, perYear);
  for (int64_t year : {ownYear, ownYear - 1, ownYear + 1})
    for (int64_t month = 1; month <= 12; ++month)
      for (int64_t day = 1; day <= 30; ++day)
        if (TurnOf(year, month, day) == turn) return FormatDate(year, month, day);
  // No day of the calendar gives this turn (a calendar of more turns than
  // days): the start of its own year is the nearest sensible answer.
  return FormatDate(ownYear, 1, 1);
}

}  // namespace tolk
