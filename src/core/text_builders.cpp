// Localized texts built from numbers: a cost record, a turn as a date, remaining days and a colonial label.
#include "core/text_builders.h"

#include <cstdlib>

#include "core/assets.h"
#include "core/code_texts.h"
#include "core/dates.h"
#include "core/local_string_keys.h"
#include "core/local_strings.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// One shown counter of a cost: where it is, what stands between the amount
// and its name, and the names for exactly 1 and for any other amount.
struct CostLine {
  int32_t TAssetsRec::*Counter;
  const char* Separator;
  const std::string* Singular;
  const std::string* Plural;
};

// The order players read a cost in: money and manpower first, then
// materials, then the national figures. River comes before rail.
const CostLine CostLines[] = {
    {&TAssetsRec::Money, " ", &strMoney, &strMoneys},
    {&TAssetsRec::Capital, " ", &strCapital, &strCapitals},
    {&TAssetsRec::Officers, " ", &strOfficer, &strOfficers},
    {&TAssetsRec::Conscripts, " ", &strConscript, &strConscripts},
    {&TAssetsRec::WarSupply, " ", &strWSU, &strWSUs},
    {&TAssetsRec::Steel, " ", &strSteel, &strSteels},
    {&TAssetsRec::Coal, " ", &strCoal, &strCoals},
    {&TAssetsRec::Goods, " ", &strGoods, &strGoods},
    {&TAssetsRec::Minerals, " ", &strMineral, &strMinerals},
    {&TAssetsRec::Rare, " ", &strRare, &strRares},
    {&TAssetsRec::Oil, " ", &strOil, &strOils},
    {&TAssetsRec::Supply, " ", &strSupplyAsset, &strSuppliesAsset},
    {&TAssetsRec::Ammo, " ", &strAmmoAsset, &strAmmosAsset},
    {&TAssetsRec::Power, " ", &strPowerAsset, &strPowersAsset},
    {&TAssetsRec::Morale, " ", &strMorale, &strMorale},
    {&TAssetsRec::VictoryPoints, " ", &strVicPoints, &strVicPoints},
    {&TAssetsRec::Inflation, " % ", &strPriceVar, &strPriceVar},
    {&TAssetsRec::RiverPool, " ", &strRiverPool, &strRiverPool},
    {&TAssetsRec::RailPool, " ", &strRailPool, &strRailPool},
    {&TAssetsRec::Diplomats, " ", &strDiplomat, &strDiplomats},
    {&TAssetsRec::EngagementPts, " ", &strEngagementPt, &strEngagementPts},
};

// The languages that put the period before the year (French, German) and
// the status before the adjective (French, Spanish).
bool PeriodFirst() { return Language == 1 || Language == 3; }
bool StatusFirst() { return Language == 1 || Language == 2; }

// Loading the turn names always leaves 4, 12, 24 or 48 turns a year; a
// calendar set without them (0 or less) would divide by zero, so it counts
// as the monthly one that loading would have chosen.
int64_t YearLength() { return TurnsPerYear > 0 ? TurnsPerYear : 12; }

}  // namespace

std::string CostToText(const TAssetsRec& cost, bool withAt) {
  std::string text;
  for (const CostLine& line : CostLines) {
    const int32_t value = cost.*line.Counter;
    if (value == 0) continue;
    if (!text.empty()) text += ", ";
    if (withAt) text += '@';
    text += std::to_string(value);
    text += line.Separator;
    text += value == 1 ? *line.Singular : *line.Plural;
  }
  return text;
}

// In 64 bits: turn - 1 of the lowest turn does not fit in 32.
int32_t TurnOfYear(int32_t turn) {
  return static_cast<int32_t>(std::llabs(static_cast<int64_t>(turn) - 1) % YearLength());
}

std::string TurnYearText(int32_t turn) {
  return std::to_string((static_cast<int64_t>(turn) - 1) / YearLength() + YearFirstTurn);
}

// A calendar of more turns than there are names (never set by loading) has
// no name for the later periods: they are blank rather than read past the end.
std::string TurnPeriodText(int32_t turn) {
  const int32_t period = TurnOfYear(turn);
  return period < MaxTurnsPerYear ? TurnNames[period] : std::string();
}

std::string TurnToDateText(int32_t turn, bool withComma) {
  const std::string first = PeriodFirst() ? TurnPeriodText(turn) : TurnYearText(turn);
  const std::string second = PeriodFirst() ? TurnYearText(turn) : TurnPeriodText(turn);
  return first + (withComma ? "," : "") + " " + second;
}

std::string RemainingDaysText(int32_t days) {
  if (days == 0) return strIsActive;
  if (days == 1) return "1 " + strDay + " " + strRemain;
  return std::to_string(days) + " " + strDays + " " + strRemain;
}

std::string ColonialStatusLabel(std::string_view areaName, int32_t status, std::string_view adjectiveF,
                                std::string_view adjectiveM) {
  constexpr int32_t Colony = 2;
  std::string text(areaName);
  text += ": ";
  if (StatusFirst()) {
    text += ColonialStatusText(status);
    text += ' ';
    text += status == Colony ? adjectiveF : adjectiveM;
  } else {
    text += adjectiveM;
    text += ' ';
    text += ColonialStatusText(status);
  }
  return text;
}

}  // namespace tolk
