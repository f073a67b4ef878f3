// Dates of data and script files ("yyyy/mm/dd") and turn numbers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tolk {

// Calendar of the loaded game: TurnsPerYear is 4, 12, 24, 36 or 48, and
// DaysPerTurn is 360 div max(4, TurnsPerYear).
extern int32_t TurnsPerYear;
extern int32_t DaysPerTurn;
// Sets both from a game file's turns per year (0 reads as 12).
void SetCalendar(int32_t turnsPerYear);

// True when s has 10 characters and its first '/' is the third ("dd/mm/yyyy").
bool IsFrenchDate(std::string_view s);
// "dd/mm/yyyy" rearranged to "yyyy/mm/dd"; other lengths unchanged.
std::string FrenchToIsoDate(std::string_view s);
// A day-first date with '/' or '.' becomes "yyyy/mm/dd"; anything else is unchanged.
std::string NormalizeDate(std::string_view s);
// The turn number of a date "yyyy/mm/dd"; 1 for a text of another length.
int32_t DateToTurn(std::string_view s);
// The first day of a turn's period as "yyyy/mm/dd"; DateToTurn of the result gives the turn back.
std::string TurnToDate(int32_t turn);

}  // namespace tolk
