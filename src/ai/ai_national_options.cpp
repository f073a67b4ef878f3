// The computer opponent's judgement of a faction's resources (conscripts, war supply or steel, money, victory
// points, national morale) on a 0..6 scale, the ordering of a national option, and the drafting, financial and
// economic phases that order volunteers, conscription, war bonds, taxes, paper money, transport pools and
// investments as a player would.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "core/assets.h"
#include "core/fields.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "factions/faction.h"
#include "factions/resource_level.h"
#include "forces/forces_constants.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// National options of the faction's actor pool.
constexpr int32_t Volunteers1 = 5000, Volunteers2 = 5001, Volunteers3 = 5002, Volunteers4 = 5003;
constexpr int32_t Conscription1 = 5004, Conscription2 = 5005;
constexpr int32_t WarBonds1 = 5008, WarBonds2 = 5009, WarBonds3 = 5010;
constexpr int32_t PaperPrinting = 5011;
constexpr int32_t Taxes1 = 5012, Taxes2 = 5013, Taxes3 = 5014;
constexpr int32_t RailPoolOption = 5015;
constexpr int32_t RiverPoolOption = 5016;
constexpr int32_t InvestmentOption = 5102;
const std::vector<int32_t> VolunteerOptions = {Volunteers1, Volunteers2, Volunteers3, Volunteers4};
const std::vector<int32_t> ConscriptionOptions = {Conscription1, Conscription2};
const std::vector<int32_t> WarBondOptions = {WarBonds1, WarBonds2, WarBonds3};
const std::vector<int32_t> TaxOptions = {Taxes1, Taxes2, Taxes3};

// The economic phase's fixed figures.
constexpr double CapitalSafetyRatio = 1.0;      // the capital's local ratio must exceed it
constexpr int32_t RailServedPoolPercent = 100;  // of the rail pool, compared with the rail-served regions
constexpr int32_t HighResourcesSum = 7;         // money + supply level from which the larger increase is ordered
constexpr int32_t LeastResourcesSum = 5;        // money + supply level below which no pool is increased
constexpr int32_t RailIncreaseHigh = 3, RailIncreaseLow = 1;
constexpr int32_t RiverIncreaseHigh = 2, RiverIncreaseLow = 1;
constexpr int32_t InvestmentRate = 7;            // percent
constexpr double AreaRatioCap = 5.0;
constexpr int32_t LeastInvestmentRatio = 150;    // percent
// A withdrawn investment: an ordered count this negative removes the order whatever it was.
constexpr int32_t WithdrawnOrder = -1000;

// A choice of the steps below: no option.
constexpr int32_t NoOptionChoice = -1;

TRegionCmns* OptionsCommons(const TAIEngine& engine) {
  return engine.GameSim ? engine.GameSim->RegionCmns.get() : nullptr;
}

int32_t OptionsCityLevels(const TAIEngine& engine, const TFaction& faction) {
  const TRegionCmns* commons = OptionsCommons(engine);
  return commons ? commons->GetCityLevelsOfFaction(faction.UID, true) : 0;
}

int32_t OptionsCurrentTurn(const TAIEngine& engine) { return engine.GameSim ? engine.GameSim->CurrentTurn : 0; }
int32_t OptionsStartTurn(const TAIEngine& engine) { return engine.GameSim ? engine.GameSim->StartTurn : 0; }

// value x percent / 100, rounded half to even.
int32_t OptionsScaledRound(int64_t value, int32_t percent) {
  return RoundHalfEven(static_cast<double>(value) * percent / 100.0);
}

// What the faction has ordered so far this turn.
TAssetsRec OptionsRequestedCosts(TFaction& faction) {
  std::array<int32_t, 8> unitClasses{};
  TAssetsRec cost;
  faction.GetRequestedActorsCosts(unitClasses, cost);
  return cost;
}

int32_t OptionsStockLeft(int32_t stock, int64_t requested) {
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(stock) - requested, INT32_MIN, INT32_MAX));
}

// A faction behind its strongest enemy in the figure drops a level, one ahead of it gains one.
int32_t AdjustByStrongestEnemy(int32_t level, int32_t own, int32_t enemy) {
  if (own < enemy) return level > 0 ? level - 1 : level;
  if (own > enemy && level < 6) return level + 1;
  return level;
}

bool OptionInPool(const TFaction& faction, int32_t option) { return faction.HasAnyActorPool({option}); }

// Whether a group's step runs: some option of the group is in the pool and none of them is in force.
bool OptionGroupOpen(const TFaction& faction, const std::vector<int32_t>& options) {
  if (!faction.HasAnyActorPool(options)) return false;
  int32_t inUse = -1, ordered = -1;
  faction.FindActorUnderUse(options, "NULL", "NULL", inUse, ordered);
  return inUse < 0;
}

// The first rule that holds; each rule is its condition and its option, and asks for the option in the pool.
struct OptionRule {
  bool holds;
  int32_t option;
};
int32_t FirstOptionRule(const TFaction& faction, std::initializer_list<OptionRule> rules) {
  for (const OptionRule& rule : rules)
    if (rule.holds && OptionInPool(faction, rule.option)) return rule.option;
  return NoOptionChoice;
}

std::string InvestmentAreaKey(int32_t areaUID) { return IntToText(areaUID); }

}  // namespace

// ---- Resource levels ----

int32_t TAIEngine::GetConscriptsLevel(TFaction& faction) {
  if (aiASE_CscExpect == 0) return 6;
  int32_t expected = OptionsScaledRound(OptionsCityLevels(*this, faction), aiASE_CscExpect);
  if (AtPeace) expected = OptionsScaledRound(expected, aiASE_CscPeaceMod);
  const TAssetsRec requested = OptionsRequestedCosts(faction);
  return LevelOfRatio(OptionsStockLeft(faction.GetConscripts(), requested.Conscripts), expected);
}

int32_t TAIEngine::GetSupplyLevel(TFaction& faction) {
  if (aiASE_WSUExpect == 0) return 6;
  const int32_t levels = OptionsCityLevels(*this, faction);
  const bool advanced = rulEconomyMode > 1;
  int32_t expected = OptionsScaledRound(levels, advanced ? aiASE_SteelExpect : aiASE_WSUExpect);
  const int32_t stock = advanced ? faction.GetSteel() : faction.GetWSU();
  if (AtPeace) expected = OptionsScaledRound(expected, aiASE_WSUOrSteelPeaceCoeff);
  const TAssetsRec requested = OptionsRequestedCosts(faction);
  return LevelOfRatio(OptionsStockLeft(stock, static_cast<int64_t>(requested.WarSupply) + requested.Steel), expected);
}

int32_t TAIEngine::GetMoneyLevel(TFaction& faction) {
  if (aiASE_MoneyExpect == 0) return 6;
  int32_t expected = OptionsScaledRound(OptionsCityLevels(*this, faction), aiASE_MoneyExpect);
  if (AtPeace) expected = OptionsScaledRound(expected, aiASE_MoneyPeaceCoeff);
  const TAssetsRec requested = OptionsRequestedCosts(faction);
  return LevelOfRatio(OptionsStockLeft(faction.GetMoney(), requested.Money), expected);
}

int32_t TAIEngine::GetVictoryPointsLevel(TFaction& faction) {
  if (aiASE_VPExpect == 0) return 6;
  const int64_t turns = static_cast<int64_t>(OptionsCurrentTurn(*this)) - OptionsStartTurn(*this);
  const int32_t expected =
      OptionsScaledRound(OptionsCityLevels(*this, faction), aiASE_VPExpect) + OptionsScaledRound(turns, aiASE_VPTurn);
  const TAssetsRec requested = OptionsRequestedCosts(faction);
  const int32_t level = LevelOfRatio(OptionsStockLeft(faction.GetVP(), requested.VictoryPoints), expected);
  TFaction* enemy = faction.GetStrongestEnemy();
  return enemy ? AdjustByStrongestEnemy(level, faction.GetVP(), enemy->GetVP()) : level;
}

int32_t TAIEngine::GetMoraleLevel(TFaction& faction) {
  if (aiASE_MoraleStep == 0) return 6;
  const int64_t band = std::min<int64_t>(100, static_cast<int64_t>(faction.MoraleWinLevel) - faction.MoraleLoseLevel);
  const TAssetsRec requested = OptionsRequestedCosts(faction);
  const double above = static_cast<double>(faction.GetMorale()) - requested.Morale - static_cast<double>(band);
  // No upper bound: a morale far above its band passes every threshold of the phases.
  const int32_t level = std::max(1, RoundHalfEven(above / aiASE_MoraleStep) + 6);
  TFaction* enemy = faction.GetStrongestEnemy();
  return enemy ? AdjustByStrongestEnemy(level, faction.GetMorale(), enemy->GetMorale()) : level;
}

// ---- Ordering an option ----

bool TAIEngine::OrderOption(TFaction& faction, int32_t optionUID) {
  if (!faction.IsActorAvailable(optionUID, "NULL", "NULL")) return false;
  TComplexActor order;
  ClearComplexActor(order);
  order.Ordered = 1;
  // The turn the option was ordered in.
  order.Value1 = OptionsCurrentTurn(*this);
  faction.ChangeComplexActorBuilt(optionUID, order);
  return true;
}

// ---- Drafting ----

bool TAIEngine::HandleDraftingOptions(TFaction& faction) {
  if (!NationalOptions) return true;
  return RunPhase("HandleDraftingOptions", "_HDO_", false, [&] {
    bool result = true;
    int32_t c = GetConscriptsLevel(faction);
    const int32_t m = GetMoneyLevel(faction);
    const int32_t r = GetMoraleLevel(faction);

    // Volunteers answer a call only once the war has begun.
    if (OptionsCurrentTurn(*this) != OptionsStartTurn(*this) && OptionGroupOpen(faction, VolunteerOptions)) {
      const int32_t choice = FirstOptionRule(faction, {{c >= 2 && r > 3, Volunteers1},
                                                 {c == 2 && m >= 2, Volunteers2},
                                                 {c == 1 && m >= 3, Volunteers3},
                                                 {c < 1 && r >= 1 && m >= 4, Volunteers4},
                                                 {c < 1 && r >= 1 && m >= 3, Volunteers4},
                                                 {c <= 1, Volunteers3},
                                                 {c <= 2, Volunteers2},
                                                 {c <= 4, Volunteers1}});
      if (choice != NoOptionChoice) {
        AILog({"_HDO_ HandleDraftingOptions, Volunteers", choice, "raised by", faction.GetFactionName()});
        result = OrderOption(faction, choice);
      }
      if (!result && FullDebug) AILog({"_HDO_ HandleDraftingOptions, Erroneous logic for Actor", choice});
    }

    if (OptionGroupOpen(faction, ConscriptionOptions)) {
      c = GetConscriptsLevel(faction);
      const int32_t choice = FirstOptionRule(faction, {{c == 2 && r >= 1, Conscription1},
                                                 {c < 2 && r >= 2, Conscription2},
                                                 {r >= 5, Conscription2},
                                                 {r >= 4, Conscription1}});
      if (choice != NoOptionChoice) {
        AILog({"_HDO_ HandleDraftingOptions, Conscription", choice, "issued by", faction.GetFactionName()});
        result = OrderOption(faction, choice);
      }
      if (!result && FullDebug) AILog({"_HDO_HandleDraftingOptions, Erroneous logic for Actor", choice});
    }
    return result;
  });
}

// ---- Finances ----

bool TAIEngine::HandleFinancialsOptions(TFaction& faction) {
  if (!NationalOptions) return true;
  return RunPhase("HandleFinancialsOptions", "_HFO_", false, [&] {
    const int32_t v = GetVictoryPointsLevel(faction);
    const int32_t m = GetMoneyLevel(faction);
    const int32_t r = GetMoraleLevel(faction);
    bool result = true;
    // A financial option ordered after the first turn covers the turn's needs; on the first turn the later steps
    // may still add theirs.
    bool done = false;
    const bool firstTurn = OptionsCurrentTurn(*this) == OptionsStartTurn(*this);
    const auto order = [&](const char* what, int32_t choice) {
      AILog({std::string("_HDO_ HandleFinancialsOptions, ") + what, choice, "issued by", faction.GetFactionName()});
      result = OrderOption(faction, choice);
      done = result && !firstTurn;
    };

    if (OptionGroupOpen(faction, WarBondOptions)) {
      const int32_t choice =
          FirstOptionRule(faction, {{m >= 3, WarBonds1}, {m >= 2, WarBonds2}, {m >= 1 && v >= 1, WarBonds3}});
      if (choice != NoOptionChoice) order("War Bonds", choice);
      if (!result && FullDebug) AILog({"_HDO_ HandleFinancialsOptions, Erroneous logic for Actor", choice});
    }

    if (!done && OptionGroupOpen(faction, TaxOptions)) {
      const int32_t choice = FirstOptionRule(faction, {{m == 3 && r >= 1, Taxes1},
                                                 {m == 2 && r >= 1, Taxes2},
                                                 {m < 2 && r >= 2, Taxes3},
                                                 {m < 4 && r >= 2, Taxes2},
                                                 {m < 4 && r >= 2, Taxes3},
                                                 {m < 4, Taxes1}});
      if (choice != NoOptionChoice) order("Taxes", choice);
      if (!result && FullDebug) AILog({"HandleFinancialsOptions, Erroneous logic for Actor", choice});
    }

    if (!done && OptionGroupOpen(faction, {PaperPrinting})) {
      const int32_t choice = m <= 1 && r >= 1 ? PaperPrinting : NoOptionChoice;
      if (choice != NoOptionChoice) order("Paper Printing", choice);
      if (!result && FullDebug) AILog({"HandleFinancialsOptions, Erroneous logic for Actor", choice});
    }
    return result;
  });
}

// ---- Economy ----

bool TAIEngine::HandleEconomicalOptions(TFaction& faction) {
  if (!NationalOptions || !OptionInPool(faction, InvestmentOption)) return true;
  return RunPhase("HandleEconomicalOptions", "_HEO_", false, [&] {
    // The transport pools grow only behind a capital that holds and on resources that allow it.
    const auto safeCapital = [&] {
      int32_t rank = 0;
      const TRegion* capital = faction.FindCapitalRegion(rank, true, true);
      return capital && capital->LocalRatio > CapitalSafetyRatio;
    };
    if (OptionInPool(faction, RailPoolOption)) {
      const int32_t sum = GetMoneyLevel(faction) + GetSupplyLevel(faction);
      if (safeCapital() && sum >= LeastResourcesSum) {
        const int64_t pool = static_cast<int64_t>(faction.GetRailPool()) * RailServedPoolPercent / 100;
        const int32_t increase =
            sum >= HighResourcesSum || faction.CountRailHubs() > pool ? RailIncreaseHigh : RailIncreaseLow;
        faction.ChangeSimpleActorBuilt(RailPoolOption, increase);
        AILog({"_HEO_", "Rail Pool increase (x10)", increase});
      }
    }
    if (OptionInPool(faction, RiverPoolOption)) {
      const int32_t sum = GetMoneyLevel(faction) + GetSupplyLevel(faction);
      if (safeCapital() && sum >= LeastResourcesSum) {
        const int32_t increase = sum >= HighResourcesSum ? RiverIncreaseHigh : RiverIncreaseLow;
        faction.ChangeSimpleActorBuilt(RiverPoolOption, increase);
        AILog({"_HEO_", "River Pool increase (x10)", increase});
      }
    }

    int32_t m = GetMoneyLevel(faction);
    int32_t s = GetSupplyLevel(faction);
    if (faction.AreasWithCities.Count() == 0) faction.CalcAreasWithOwnedCities();
    // Without an area holding a city there is nothing to invest in.
    if (faction.AreasWithCities.Count() == 0) {
      PhaseEndsSilently = true;
      return true;
    }

    TRegionCmns* commons = OptionsCommons(*this);
    TRandomBag bag;
    for (int32_t i = 0; i < faction.AreasWithCities.Count(); ++i) {
      const int32_t areaUID = faction.AreasWithCities.Get(i);
      // Every investment of this turn is weighed again from nothing, so that a second pass orders no more.
      TComplexActor ordered;
      faction.GetComplexActor(InvestmentOption, InvestmentAreaKey(areaUID), ordered, "NULL");
      if (ordered.Ordered > 0) {
        ordered.Ordered = WithdrawnOrder;
        faction.ChangeComplexActorBuilt(InvestmentOption, ordered);
      }
      TArea* area = Areas ? Areas->Get(areaUID) : nullptr;
      if (!area || !commons) continue;
      if (area->OwnPowLand == 0)
        area->OwnPowLand =
            std::max(1, commons->GetFactionUnitsValueInArea(*area, faction.UID, LandKind, 100, 75, 50, 25, 10));
      if (area->OppPowLand == 0)
        area->OppPowLand =
            std::max(1, commons->GetEnemyUnitsValueInArea(*area, faction.UID, LandKind, 100, 75, 50, 25, 10));
      const double ratio = std::min(AreaRatioCap, static_cast<double>(area->OwnPowLand) / area->OppPowLand);
      if (ratio * 100 >= LeastInvestmentRatio)
        bag.Add(areaUID, false, commons->GetAvgCityLevelOfFactionInArea(faction.UID, areaUID) * ratio);
    }

    if (bag.Count() > 0) {
      const int32_t n = RandomRound(static_cast<double>(std::min(m, s)) * faction.AreasWithCities.Count() *
                                    InvestmentRate / 100.0);
      for (int32_t k = 0; k < n; ++k) {
        const int32_t l = std::min(m, s);
        const int32_t areaUID = bag.Pick();
        TComplexActor investment;
        faction.GetComplexActor(InvestmentOption, InvestmentAreaKey(areaUID), investment, "NULL");
        const int32_t count = investment.Ordered;
        if (!((count < 3 && l >= 4) || (count < 2 && l >= 3) || count == 0)) continue;
        TComplexActor order;
        ClearComplexActor(order);
        order.Key1 = InvestmentAreaKey(areaUID);
        order.Ordered = 1;
        faction.ChangeComplexActorBuilt(InvestmentOption, order);
        const TArea* area = Areas ? Areas->Get(areaUID) : nullptr;
        AILog({"_HEO_", "Investing in", area ? area->InternalName : InvestmentAreaKey(areaUID)});
        m = GetMoneyLevel(faction);
        s = GetSupplyLevel(faction);
      }
    }
    return true;
  });
}

}  // namespace tolk
