// The turn steps that settle a faction's forces against its stock: unit upkeep and its penalty, conscript and
// officer variation, power consumption, strategic redeployments, and the turn-frequency tests they use.
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "core/log.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/region.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Each public step walks the factions in Sim->Factions, works out what one owes or gains, changes
// its stock and reports through its event list and the host log. Upkeep alone is tied to a turn
// frequency; the other steps do their work on each call if their rule settings allow it. Upkeep
// and power draw on the same money, so the step that runs first leaves less for the other. A
// standard exception is logged and turned into a false result, and changes already made to earlier
// factions stay in force.
constexpr int32_t HistoryUpkeepPaid = 1102;
constexpr int32_t HistoryPowerVP = 1065;
// These rates chain in PayPowerUsage: one missing unit of fuel costs 5 capital, or 25 money if
// there is no capital, or 50 VP if there is no money either.
constexpr int32_t PowerToCapital = 5;
constexpr int32_t CapitalToMoney = 5;
constexpr int32_t MoneyToVP = 2;

std::string Text(int32_t value) { return std::to_string(value); }

// Takes the amount from the stock of the asset, the stock stopping at 0.
void TakeFromStock(TFaction& faction, int32_t asset, int32_t amount) {
  // A negative asset UID means there is no such stock, so nothing is charged.
  if (asset < 0) return;
  // A stock of 30 charged 50 ends at 0, not -20; callers that care about the missing 20 must
  // measure it before calling.
  faction.SetResource(asset, std::max(0, faction.GetResource(asset) - amount));
}

// A faction without an event list gets no message. Callers pass region -1 when the message
// concerns the faction as a whole.
void Message(TFaction& faction, const std::string& key, int32_t region, int32_t category, const std::string& a,
             const std::string& b = {}, const std::string& c = {}, const std::string& d = {}) {
  if (faction.Events) faction.Events->AddTextEvent(key, region, category, a, b, c, d);
}

}  // namespace

// Tells whether a multiple of the frequency falls within the turns played in one go, starting at
// currentTurn. With frequency 6, turn 10 and 4 turns in a row, turns 10 to 13 are tried and 12
// matches; with 2 in a row only 10 and 11 are tried and the answer is false.
bool TurnFrequencyIsRight(int32_t frequency, int32_t currentTurn, int32_t turnsInRow) {
  if (turnsInRow != 1 && turnsInRow != 2 && turnsInRow != 4) {
    WriteLog({" THost.FrequencyIsRight", "NumTurnsInRow should be 1, 2, or 4", turnsInRow}, LogCritical, ChannelMain);
    return false;
  }
  // A frequency below 1 has no multiple to meet; it would divide by zero.
  if (frequency < 1) return false;
  for (int32_t turn = currentTurn; turn < currentTurn + turnsInRow; ++turn)
    if (turn % frequency == 0) return true;
  return false;
}

// Number of billing rounds that one due check stands for: a frequency of 12 with 4 turns in a row
// gives 3. The floor of 1 keeps a frequency shorter than the row, such as 2 / 4, from scaling the
// bill to nothing.
int32_t ScaledFrequency(int32_t frequency) { return std::max(1, frequency / NumTurnsInRow); }

// Without a game the turn counts as 0, which is a multiple of every frequency from 1 up.
bool THost::FrequencyIsRight(int32_t frequency) {
  return TurnFrequencyIsRight(frequency, Sim ? Sim->CurrentTurn : 0, NumTurnsInRow);
}

bool THost::CalcUpkeepCosts() {
  try {
    HostLog({"Starting CalcUpkeepCosts"}, false, LogReporting);
    // A frequency of 0 switches upkeep off, and tutorials never pay it.
    if (!Sim->IsTutorial && rulUnitMaintainance && milMilitaryUnitUpkeepFrequency != 0 &&
        FrequencyIsRight(milMilitaryUnitUpkeepFrequency)) {
      const int32_t scale = ScaledFrequency(milMilitaryUnitUpkeepFrequency);
      TFactions& factions = *Sim->Factions;
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction || faction->GetFactionKind() == 3 || faction->GetFactionTag() == "REB") continue;
        PayUnitUpkeep(*faction, scale);
      }
    }
    HostLog({"Ending CalcUpkeepCosts"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CalcUpkeepCosts", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

// Bills one faction for its units. The order matters: shortages are measured and the attrition
// applied while the stock is still untouched, and only then is the stock taken. Taking it first
// would make a faction that could pay look short.
void THost::PayUnitUpkeep(TFaction& faction, int32_t scale) {
  const std::string name = faction.GetFactionName();
  int32_t money = 0, goods = 0, conscripts = 0, officers = 0;
  faction.CalcUnitsUpkeep(money, goods, conscripts, officers);
  money *= scale;
  goods *= scale;
  conscripts *= scale;
  officers *= scale;
  HostLog({name, "UnitUpkeep:", money, "Money,", goods, "Goods,", conscripts, "Conscripts,", officers, "Officers"},
          false, LogReporting);
  // Each differential is 0 when the stock covers the bill and the negative shortage otherwise: 80
  // money against a bill of 100 gives -20.
  const int32_t dMoney = std::min(0, faction.GetMoney() - money);
  const int32_t dGoods = std::min(0, faction.GetManufactured() - goods);
  const int32_t dConscripts = std::min(0, faction.GetConscripts() - conscripts);
  const int32_t dOfficers = std::min(0, faction.GetOfficers() - officers);
  if (dMoney < 0 || dGoods < 0 || dConscripts < 0 || dOfficers < 0) {
    HostLog({name, "Differentials:", dMoney, "money,", dGoods, "goods,", dConscripts, "conscripts,", dOfficers,
             "officers"},
            false, LogReporting);
    HostLog({name, "Not enough resources to pay upkeep, creating penalty."}, false, LogWarning);
    // Money and goods are pooled into one material shortage, conscripts and officers into one
    // manpower shortage. Missing 20 of 100 money and 50 of 100 goods makes a material shortage of
    // 70.
    const double materialShort = -static_cast<double>(dMoney) - dGoods;
    const double manpowerShort = -static_cast<double>(dConscripts) - dOfficers;
    // The share is the shortage in percent of the bill, here 70 of 200, or 35. A bill below 1
    // gives 0, which also avoids dividing by zero.
    const int32_t materialShare =
        money + goods < 1 ? 0 : RandomRound(materialShort / (static_cast<double>(money) + goods) * 100.0);
    // The loss grows with the absolute shortage, one per ten units missing, so 70 gives 7, cut off
    // at the attrition limit.
    const int32_t materialLoss =
        std::min(static_cast<int32_t>(std::nearbyint(materialShort / 10.0)), milMilitaryUnitUpkeepMaxAttrition);
    // Share and loss can part ways on small bills: 4 missing out of 20 is a share of 20 percent,
    // yet 4 / 10 rounds to a loss of 0.
    const int32_t manpowerShare =
        conscripts + officers < 1 ? 0
                                  : RandomRound(manpowerShort / (static_cast<double>(conscripts) + officers) * 100.0);
    const int32_t manpowerLoss =
        std::min(static_cast<int32_t>(std::nearbyint(manpowerShort / 10.0)), milMilitaryUnitUpkeepMaxAttrition);
    const int32_t affected = faction.ApplyUpkeepAttrition(materialLoss, manpowerLoss, materialShare, manpowerShare);
    Message(faction, "strUnitsNotEnoughUpkeep", -1, 6, Text(affected));
    HostLog({name, "Total number of units affected:", affected}, false, LogReporting);
  }
  TakeFromStock(faction, MoneyAssetUID, money);
  TakeFromStock(faction, MfgAssetUID, goods);
  TakeFromStock(faction, ConscriptAssetUID, conscripts);
  TakeFromStock(faction, OfficerAssetUID, officers);
  // Bill plus differential is what was really paid: 100 + (-20) reports 80.
  Message(faction, "strUnitsUpkeepCost", -1, 3, Text(money + dMoney), Text(goods + dGoods),
          Text(conscripts + dConscripts), Text(officers + dOfficers));
  host_links::FactionHistoryAdd(faction, HistoryUpkeepPaid, Sim->CurrentTurn, -money);
}

// Has no turn-frequency test, so a call applies one round of decay and production to each faction
// while the unit maintenance rule is on.
bool THost::CheckConscriptsOfficersVariation() {
  HostLog({"Starting CheckConscriptsOfficersVariation"}, false, LogReporting);
  bool ok = true;
  try {
    if (rulUnitMaintainance) {
      TFactions& factions = *Sim->Factions;
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction) continue;
        // Decay is read and stored before production is read. Keep that order: either getter may
        // depend on the current stock, and swapping them could change both figures.
        const int32_t conscriptDecay = faction->GetConscriptLoss();
        faction->SetConscripts(faction->GetConscripts() - conscriptDecay);
        const int32_t conscriptProduction = faction->GetConscriptProduction();
        faction->SetConscripts(faction->GetConscripts() + conscriptProduction);
        const int32_t officerDecay = faction->GetOfficerLoss();
        faction->SetOfficers(faction->GetOfficers() - officerDecay);
        const int32_t officerProduction = faction->GetOfficerProduction();
        faction->SetOfficers(faction->GetOfficers() + officerProduction);
        const std::string name = faction->GetFactionName();
        HostLog({name, "- Conscripts production:", conscriptProduction, "- Conscripts decay:", conscriptDecay}, false,
                LogReporting);
        HostLog({name, "- Officers production:", officerProduction, "- Officers decay:", officerDecay}, false,
                LogReporting);
      }
    }
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckConscriptsOfficersVariation", "Exception caught:", e.what()}, LogError, ChannelHost);
    ok = false;
  }
  HostLog({"Ending CheckConscriptsOfficersVariation"}, false, LogReporting);
  return ok;
}

// Settles the power bill from fuel, then capital, then money, then VP, moving on only when a
// source falls short. With power 100, fuel 60, capital 50 and money 400, the missing 40 fuel
// becomes 200 capital, the missing 150 capital becomes 750 money, and the missing 350 money
// becomes 700 VP.
void THost::PayPowerUsage(TFaction& faction, int32_t power) {
  const int32_t fuelAsset = rulPowerUsageIsCoal ? CoalAssetUID : OilAssetUID;
  // Without a fuel asset the fuel counts as 0, so a positive bill goes straight to capital.
  const int32_t fuel = fuelAsset >= 0 ? faction.GetResource(fuelAsset) : 0;
  if (fuel >= power) {
    HostLog({"We have enough Power, will consume ", power, "from the total", fuel, "power"}, false, LogReporting);
    TakeFromStock(faction, fuelAsset, power);
    Message(faction, "strEcoPowerCoalConsumption", -1, 6, Text(power));
    return;
  }
  Message(faction, "strEcoPowerCoalConsumption", -1, 6, Text(fuel));
  // Owed amounts are formed in 64 bits: a huge shortage cannot wrap into a gain.
  const int64_t capitalOwed = static_cast<int64_t>(PowerToCapital) * (power - fuel);
  HostLog({"Not enough power, will consume all", fuel, " and then try to consume", capitalOwed, "capital"}, false,
          LogReporting);
  // Asks for the full power although less is there; the stop at 0 in TakeFromStock makes this use
  // up the fuel.
  TakeFromStock(faction, fuelAsset, power);
  const int32_t capital = faction.GetCapitalAsset();
  if (capital >= capitalOwed) {
    HostLog({"We have enough Capital, will consume ", capitalOwed, "from the total", capital, "capital"}, false,
            LogReporting);
    // The narrowing cannot lose digits, since capitalOwed is no larger than the 32-bit capital
    // here; the money branch below relies on the same rule.
    faction.SetCapitalAsset(capital - static_cast<int32_t>(capitalOwed));
    Message(faction, "strEcoPowerCapitalConsumption", -1, 6, std::to_string(capitalOwed));
    return;
  }
  const int64_t moneyOwed = CapitalToMoney * (capitalOwed - capital);
  HostLog({"Not enough capital, will consume all", capital, "capital and then try to consume", moneyOwed, "money"},
          false, LogReporting);
  Message(faction, "strEcoPowerCapitalConsumption", -1, 6, Text(capital));
  faction.SetCapitalAsset(0);
  const int32_t money = faction.GetMoney();
  if (money >= moneyOwed) {
    HostLog({"We have enough Money, will consume ", moneyOwed, "from the total", money, "money"}, false, LogReporting);
    faction.SetMoney(money - static_cast<int32_t>(moneyOwed));
    Message(faction, "strEcoPowerMoneyConsumption", -1, 6, std::to_string(moneyOwed));
    return;
  }
  const int64_t vpOwed64 = MoneyToVP * (moneyOwed - money);
  // The VP debt is capped at the 32-bit maximum before it is logged, deducted and written to the
  // history.
  const int32_t vpOwed = static_cast<int32_t>(std::min<int64_t>(vpOwed64, INT32_MAX));
  HostLog({"Not enough money, will consume all", money, "money and then try to consume", vpOwed, "VP"}, false,
          LogReporting);
  Message(faction, "strEcoPowerMoneyConsumption", -1, 6, Text(money));
  faction.SetMoney(0);
  const int32_t vp = faction.GetVP();
  HostLog({"Final step, taking", vpOwed, "VP from the total", vp, "of the faction"}, false, LogReporting);
  // Unlike the stocks, VP may go below zero; the subtraction is done in 64 bits and held at the
  // 32-bit minimum.
  faction.SetVP(static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(vp) - vpOwed, INT32_MIN)));
  host_links::FactionHistoryAdd(faction, HistoryPowerVP, Sim->CurrentTurn, -vpOwed);
  Message(faction, "strEcoPowerVPConsumption", -1, 6, Text(vpOwed));
}

bool THost::CheckPowerConsumption() {
  HostLog({"Starting CheckPowerConsumption"}, false, LogReporting);
  bool ok = true;
  try {
    if (rulEconomyMode == 2 && rulPowerUsage != 0 && !Sim->IsTutorial && rulPowerUsage == 1) {
      TFactions& factions = *Sim->Factions;
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction || faction->GetFactionKind() == 3) continue;
        const int32_t power = faction->GetAllPowerUsage(true);
        // The usage is stored before payment, so it shows the demand even when the fuel did not
        // cover it.
        faction->PowerUsage = power;
        HostLog({"CheckPowerConsumption, AllPowerUsage", faction->GetFactionName(), power}, false, LogReporting);
        PayPowerUsage(*faction, power);
        for (TGroup* stack : faction->Groups()) {
          if (stack->GetKind() != NavalKind) continue;
          const int32_t region = stack->StartSubSpace;
          // Refilling does not depend on which source paid the bill. A naval stack qualifies when
          // its start region is land or is listed in OMBRegions; without region definitions only
          // the list counts.
          if ((RegionDefs && RegionDefs->IsLandRegion(region)) || OMBRegions.IndexOf(region) >= 0) stack->RefillPower();
        }
      }
    }
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckPowerConsumption", "Exception caught:", e.what()}, LogError, ChannelHost);
    ok = false;
  }
  HostLog({"Ending CheckPowerConsumption"}, false, LogReporting);
  return ok;
}

// Tries each pending redeployment once, then clears it whether it succeeded or not.
bool THost::CheckStratRedeployments() {
  try {
    HostLog({"Starting CheckStratRedeployments"}, false, LogReporting);
    if (rulStratRedeploy == 2) {
      TFactions& factions = *Sim->Factions;
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction || faction->GetFactionKind() == 2 || faction->GetFactionKind() == 3) continue;
        for (TGroup* stack : faction->Groups()) {
          const int32_t destination = stack->RedeployRegionUID;
          // Both a destination above 0 and the order flag are required; -1 is the value the reset
          // below leaves behind.
          if (destination > 0 && stack->HasOrder(soStrategicRedeploy)) {
            TraceData("Checking on " + faction->GetFactionName() + " - " + stack->GetName(), 0);
            // Origin and its name are kept before the attempt, so that the messages still name the
            // starting place if the move changes the stack.
            const int32_t origin = stack->StartSubSpace;
            const std::string originName = stack->GetStartRegionName();
            if (faction->StratRedeploy(*stack, destination)) {
              TRegion* record = faction->Regions->Fetch(destination, true);
              record->MoveGroupInto(stack, true);
              Message(*faction, "Strategic redeployment finished for \xA4, the force was redeployed from \xA4 to \xA4.",
                      destination, 2, stack->GetName(), originName, record->GetName());
            } else {
              const TRegion* target = faction->Regions->Fetch(destination, false);
              // The name comes from the faction's own region record if there is one, else from the
              // region definitions, else it stays empty.
              const std::string targetName =
                  target ? target->GetName() : (RegionDefs && RegionDefs->Get(destination) ? RegionDefs->Get(destination)->Name : "");
              Message(*faction, "Strategic redeployment cancelled for \xA4, as the move from \xA4 to \xA4 is now invalid.",
                      origin, 2, stack->GetName(), originName, targetName);
            }
          }
          // Runs for each stack of the factions handled, with or without an order, so a refused
          // move is not retried at the next check.
          stack->SetOrder(soStrategicRedeploy, false, false);
          stack->RedeployRegionUID = -1;
        }
      }
    }
    HostLog({"Ending CheckStratRedeployments"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckStratRedeployments", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

}  // namespace tolk
