// Localized texts built from numbers: a cost record, a turn as a date, remaining days and a colonial label.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tolk {

struct TAssetsRec;

// The non-zero amounts of a cost, in display order, joined by ", ", each as
// "<value> <name>" (inflation "<value> % <name>"); the singular name only for
// exactly 1. With withAt every amount is preceded by "@". Days, foreign entry
// and the four extra counters are never shown.
std::string CostToText(const TAssetsRec& cost, bool withAt);

// The turn's period within its year, |turn - 1| mod TurnsPerYear (turn 0
// gives 1).
int32_t TurnOfYear(int32_t turn);
// The turn's year, (turn - 1) div TurnsPerYear + YearFirstTurn, truncated
// toward zero, in decimal.
std::string TurnYearText(int32_t turn);
// The name of the turn's period, from TurnNames.
std::string TurnPeriodText(int32_t turn);
// "<year>[,] <period>", or "<period>[,] <year>" in French and German.
std::string TurnToDateText(int32_t turn, bool withComma);

// strIsActive for 0, else "<days> day(s) <remain>"; the singular only for 1.
std::string RemainingDaysText(int32_t days);

// "<area>: <status> <adjective>" in French and Spanish (the feminine
// adjective for a colony), else "<area>: <masculine adjective> <status>".
std::string ColonialStatusLabel(std::string_view areaName, int32_t status, std::string_view adjectiveF,
                                std::string_view adjectiveM);

}  // namespace tolk
