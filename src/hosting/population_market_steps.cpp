// The start-of-turn steps that turn the population's demand, trade and people into money and capital: the national and colonial markets with their taxes, the transport fees of commerce ships, and the census, income and maritime taxes with the effect of tax levels on contentment.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "core/rounding.h"
#include "core/text_builders.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "factions/trade_entries.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The profiler slot the three steps are timed with.
constexpr int PopMarketsTimerSlot = 12;

// Faction history codes.
constexpr int32_t HistoryNationalNetSales = 1010;  // then taxes, quantity, contentment
constexpr int32_t HistoryColonialNetSales = 1014;  // then taxes, quantity
constexpr int32_t HistoryTransportFeesEarned = 1000;
// CheckOthersTaxes adds 0 to 3 to this code while walking its four taxes, so codes 1017 to 1020
// belong together and must keep the order of TaxCounters.
constexpr int32_t HistoryCensusNational = 1017;  // then income national, census other, income other
constexpr int32_t HistoryMaritimeTax = 1021;

// Faction modifier rows: the trade modifier, and the shipping modifier of the fees.
constexpr int32_t TradeModifierRow = 80;
// CheckTransportFees adds the percents of both rows and divides by 200, so the two modifiers weigh
// equally in a fee.
constexpr int32_t ShippingModifierRow = 81;
// Faction modifier rows of the class factors of the census and income taxes.
constexpr int32_t NationalClassTaxRow = 174;
// Both blocks hold six consecutive rows in the order of the classes, from serviles to aristocrats:
// 174 to 179 for national regions and 180 to 185 for the others. CollectRegionTaxes reaches a row
// by adding the class index.
constexpr int32_t OtherClassTaxRow = 180;
// The tax counters are gathered in hundred-thousandths.
constexpr double TaxCounterScale = 100000.0;
// The contentment marks whose crossing a faction is told of.
constexpr std::array<int32_t, 11> ContentmentMarks = {5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};

// Sums are worked out in 64 bits and saturate here on their way into 32-bit fields, so
// 3,000,000,000 becomes 2,147,483,647 instead of wrapping to a negative amount.
int32_t Clamped(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

std::string NumberText(int64_t value) { return std::to_string(value); }

// A faction without a history object is passed over silently, so callers need no test of their
// own.
void RecordMarketHistory(TFaction& faction, int32_t code, int32_t turn, int64_t amount) {
  if (faction.History) faction.History->SetOverTurnsData(code, turn, Clamped(amount));
}

// The steps pass -1 as the region when a message concerns the faction as a whole. A faction
// without an event list gets no message.
void TextMessage(TFaction& faction, const std::string& key, int32_t regionUID, const std::string& first,
                 const std::string& second = {}, const std::string& third = {}, const std::string& fourth = {}) {
  if (faction.Events) faction.Events->AddTextEvent(key, regionUID, 6, first, second, third, fourth);
}

// The 64-bit amount widens the addition, so the sum cannot overflow before it is clamped.
// AddCapital relies on the same promotion.
void AddMoney(TFaction& faction, int64_t amount) { faction.SetMoney(Clamped(faction.GetMoney() + amount)); }
void AddCapital(TFaction& faction, int64_t amount) {
  faction.SetCapitalAsset(Clamped(faction.GetCapitalAsset() + amount));
}

// max(0, modifier + 100): the trade modifier of a faction, or the shipping one.
int32_t ModifierPercent(const TFaction& faction, int32_t row) {
  // The floor keeps a heavy penalty from turning a fee negative: a modifier of -130 gives 0, one
  // of 0 gives 100 and one of 25 gives 125.
  return std::max(0, faction.FM_GetFacModValue(row) + 100);
}

// Cuts each purchase, the last first, to what the stock holds: a
// merchandise no longer held is not bought at all.
void RestrainToStock(const TFaction& faction, TDoubleList& purchases) {
  // Walking down from the last index keeps the positions still to visit valid even if setting an
  // amount to 0 were to shorten the list.
  for (int32_t i = purchases.Count() - 1; i >= 0; --i) {
    const int32_t uid = purchases.Keys().Get(i);
    const int32_t held = faction.GetResource(uid);
    // With 40 in stock a purchase of 55 is cut to 40 and one of 30 stays as it is. A negative
    // holding counts as none.
    if (held <= 0)
      purchases.SetValue(uid, 0, false, false);
    else if (purchases.Values().Get(i) > held)
      purchases.SetValue(uid, held, false, false);
  }
}

// Takes every purchase from the stock; the quantity consumed.
int64_t ConsumePurchases(TFaction& faction, const TDoubleList& purchases) {
  int64_t consumed = 0;
  for (int32_t i = 0; i < purchases.Count(); ++i) {
    const int32_t amount = purchases.Values().Get(i);
    // The flags differ from those in RestrainToStock: here the negated amount is a change applied
    // to the stock, there the value replaces the old one. The purchase list itself stays
    // untouched.
    faction.Resources.SetValue(purchases.Keys().Get(i), -amount, true, true);
    consumed += amount;
  }
  return consumed;
}

struct MarketTaxes {
  int64_t Corporate = 0, Tariff = 0, Excise = 0;
};

// The corporate tax and the tariff on the whole value, the excise on the luxuries.
MarketTaxes TaxMarket(TFaction& faction, const std::array<int64_t, 3>& values) {
  // The three values come in the order the purchase queries fill them, and the third one is the
  // luxuries, the only part that bears the excise.
  const double total = static_cast<double>(values[0] + values[1] + values[2]);
  MarketTaxes taxes;
  taxes.Corporate = RoundHalfEven(faction.GetCorporateTax() / 100.0 * total);
  // The market penalty is a percentage that scales the tariff alone. Sales of 2000 at a tariff of
  // 10 and a penalty figure of 50 yield 2000 * 0.10 * 0.50 = 100.
  taxes.Tariff = RoundHalfEven(faction.GetTariffTax() / 100.0 * total * faction.GetInternalMarketPenalty() / 100.0);
  taxes.Excise = RoundHalfEven(faction.GetExciseTax() / 100.0 * static_cast<double>(values[2]));
  return taxes;
}

// The sales after the corporate tax on each kind, and the excise on what is left of the luxuries.
int64_t NetSales(TFaction& faction, std::array<int64_t, 3> values) {
  const int32_t corporate = faction.GetCorporateTax();
  // The array is the function's own copy, so the caller's gross values survive. Sales of 1000, 500
  // and 200 at a corporate tax of 10 become 900, 450 and 180; an excise of 5 then takes 9 from the
  // 180, and the result is 1521. The tariff plays no part here.
  for (int64_t& value : values) value -= RoundHalfEven(corporate * static_cast<double>(value) / 100.0);
  values[2] -= RoundHalfEven(faction.GetExciseTax() * static_cast<double>(values[2]) / 100.0);
  return values[0] + values[1] + values[2];
}

// The foreign-investment tax and its investor's answer to it.
int64_t TaxForeignInvestment(TFaction& faction) {
  // The investor starts as null and is tested below: without one the tax is still returned and
  // paid in, but no relationship changes and no message goes out.
  TFaction* investor = nullptr;
  const int32_t invested = faction.GetForeignInvestment(investor);
  const int32_t corporate = faction.GetCorporateTax();
  const int64_t tax = RoundHalfEven(corporate / 100.0 * invested);
  if (tax > 0 && investor) {
    // A tax of 9 or less does no diplomatic harm. Above that, a higher corporate tax makes the bad
    // outcome likelier. The roll is made only when the first test passes, so swapping the two
    // would change the sequence of random draws.
    if (tax > 9 && Dice(100) <= corporate) {
      investor->AlterRelationship(&faction, -1, true);
      TGameEvents::AddTextEventToAll("strTaxOnForeignInvestmentBad", -1, 6, investor->GetFactionName(),
                                     faction.GetFactionName(), NumberText(tax), "");
    } else {
      TextMessage(faction, "strTaxOnForeignInvestmentNorm", -1, NumberText(tax), investor->GetFactionName());
    }
  }
  return tax;
}

// Turns a count of hundredths into text with two decimals, so 1234 reads 12.34. The buffer has
// room for the longest 64-bit value with its sign.
std::string Hundredths(int64_t value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value) / 100.0);
  return text;
}

void NationalMarket(TFaction& faction, int32_t turn, std::string& progress, const std::string& who) {
  progress = who + " Restraints - National";
  // The cut to the stock must come first: the values, contentment and taxes below are read from
  // the purchases, and ConsumePurchases later takes the same amounts out without checking the
  // stock again.
  RestrainToStock(faction, faction.NationalPurchases);
  progress = who + " Sells - National";
  int32_t content[3] = {}, value[3] = {};
  faction.GetNationalPurchasesInfo(content[0], content[1], content[2], value[0], value[1], value[2]);
  const std::array<int64_t, 3> values = {value[0], value[1], value[2]};
  const int64_t contentment = int64_t{content[0]} + content[1] + content[2];
  // Contentment is summed over the three kinds and handled in hundredths, which is why the result
  // event formats it through Hundredths while the history keeps the raw number.
  faction.ChangeNationalContentment(Clamped(contentment), true);
  const MarketTaxes taxes = TaxMarket(faction, values);
  const int64_t investmentTax = TaxForeignInvestment(faction);
  const int64_t total = taxes.Corporate + taxes.Tariff + taxes.Excise + investmentTax;
  // Taxes go to the faction's money, whereas the net sales below go to its capital.
  AddMoney(faction, total);
  const int64_t net = NetSales(faction, values);
  AddCapital(faction, net);
  const int64_t consumed = ConsumePurchases(faction, faction.NationalPurchases);
  // When nothing was consumed the player is told nothing, yet the history entries below are still
  // written for the turn.
  if (consumed > 0) {
    if (faction.Events)
      faction.Events->MakeNationalMarketResultEvent(Clamped(net), 0, Clamped(consumed), Hundredths(contentment));
    TextMessage(faction, "strNationalMarketTaxesResult", -1, NumberText(taxes.Corporate), NumberText(taxes.Excise),
                NumberText(taxes.Tariff), NumberText(total));
  }
  progress = who + " History - National";
  // The four results use consecutive codes from 1010 to 1013, so another national figure cannot be
  // added at the end without running into the colonial codes at 1014.
  RecordMarketHistory(faction, HistoryNationalNetSales, turn, net);
  RecordMarketHistory(faction, HistoryNationalNetSales + 1, turn, total);
  RecordMarketHistory(faction, HistoryNationalNetSales + 2, turn, consumed);
  RecordMarketHistory(faction, HistoryNationalNetSales + 3, turn, contentment);
}

// Follows the course of NationalMarket, but brings no contentment and does not tax foreign
// investment.
void ColonialMarket(TFaction& faction, int32_t turn, std::string& progress, const std::string& who) {
  progress = who + " Restraints - Colonial";
  // The national market has already taken its goods, so the colonies buy from what remains: with
  // 100 in stock and 70 consumed nationally, a colonial purchase of 50 is cut to 30.
  RestrainToStock(faction, faction.ColonialPurchases);
  progress = who + " Sells - Colonial";
  int32_t value[3] = {};
  faction.GetColonialPurchasesValue(value[0], value[1], value[2]);
  const std::array<int64_t, 3> values = {value[0], value[1], value[2]};
  const MarketTaxes taxes = TaxMarket(faction, values);
  const int64_t total = taxes.Corporate + taxes.Tariff + taxes.Excise;
  AddMoney(faction, total);
  const int64_t net = NetSales(faction, values);
  AddCapital(faction, net);
  const int64_t consumed = ConsumePurchases(faction, faction.ColonialPurchases);
  if (consumed > 0) {
    if (faction.Events) faction.Events->MakeColonialMarketResultEvent(Clamped(net), 0, Clamped(consumed));
    TextMessage(faction, "strColonialMarketTaxesResult", -1, NumberText(taxes.Corporate), NumberText(taxes.Excise),
                NumberText(taxes.Tariff), NumberText(total));
  }
  progress = who + " History - Colonial";
  RecordMarketHistory(faction, HistoryColonialNetSales, turn, net);
  RecordMarketHistory(faction, HistoryColonialNetSales + 1, turn, total);
  RecordMarketHistory(faction, HistoryColonialNetSales + 2, turn, consumed);
}

// The timer's reading is divided by 1000 to give the milliseconds the log lines announce. The
// three steps share one slot, so they must run one after the other and not inside each other.
int64_t ElapsedMs() { return StopTimer(PopMarketsTimerSlot, "", false) / 1000; }

}  // namespace

bool THost::CheckNational_Colonial_Markets() {
  // All three rule modes must be 2. A step that does not apply returns true, because false is kept
  // for a failure.
  if (rulEconomyMode != 2 || rulCommerceMode != 2 || rulSocialMode != 2) return true;
  std::string progress;
  try {
    StartTimer(PopMarketsTimerSlot);
    HostLog({"Starting CheckNational_Colonial_Markets"}, false, LogReporting);
    TFactions& factions = *Sim->Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction || faction->GetFactionKind() == 3) continue;
      const std::string who = NumberText(faction->UID) + " " + faction->GetFactionName();
      // The progress text is renewed before each stage, so the log line in the handler names the
      // faction and the stage that failed.
      progress = who + " Pop Needs";
      // Demand and buying are worked out before either market runs, since the markets only cut,
      // tax and consume the purchase lists they find.
      faction->CalcPopMarketsDemand();
      progress = who + " Pop Buy";
      faction->CalcPopBuyAllMarkets(true);
      NationalMarket(*faction, Sim->CurrentTurn, progress, who);
      ColonialMarket(*faction, Sim->CurrentTurn, progress, who);
    }
    HostLog({"Ended CheckNational_Colonial_Markets", ElapsedMs(), "ms"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    // Nothing is rolled back here: factions handled before the exception keep their new money,
    // capital and stock.
    HostLog({"THost.CheckNational_Colonial_Markets", "Exception caught:", e.what(), progress}, true, LogError);
    return false;
  }
}

// Adds up the goods moved through each trade area, splits them among the carriers by their
// commerce ships, and credits the fees to the carriers' capital.
bool THost::CheckTransportFees() {
  if (rulEconomyMode != 2) return true;
  try {
    StartTimer(PopMarketsTimerSlot);
    HostLog({"Starting CheckTransportFees"}, false, LogReporting);
    TFactions& factions = *Sim->Factions;
    TEcoModule* module = GameEcoModule();
    if (module) {
      // The volume of goods that moves through each trade area.
      std::map<int32_t, int64_t> volumes;
      for (int32_t f = 0; f < factions.Count(); ++f) {
        const TFaction* faction = factions.GetFaction(f);
        if (!faction || faction->GetFactionKind() == 3 || !faction->TurnProduction) continue;
        for (const auto& entry : *faction->TurnProduction) {
          const bool member = faction->GetTradeAreaState(entry->AreaUID) == 2;
          // Production in an area where the faction's state is 2 counts in full, any other only by
          // half. The halving is done in integers, so 7 units count as 3.
          volumes[entry->AreaUID] += member ? entry->Quantity : entry->Quantity / 2;
        }
      }
      // Fees are added up by DefUID over all areas, so that a carrier active in several areas is
      // told one total at the end.
      std::map<int32_t, int64_t> feesByDef;
      std::vector<TFaction*> carriers;
      for (int32_t t = 0; t < module->Count(); ++t) {
        const TTradeAreaInfo* area = module->Get(t);
        if (!area) continue;
        area->GetShippingFactions(carriers, true);
        if (carriers.empty()) continue;
        // An area without production gets a volume of 0 through the map's default. The fee then
        // comes out as 0 and the carrier is skipped below.
        const double volume = static_cast<double>(volumes[area->AreaUID]);
        std::vector<int32_t> shares;
        int64_t shareTotal = 0;
        for (const TFaction* carrier : carriers) {
          // Shares are stored in the order of the carriers, because the loop below pairs the two
          // lists by index.
          shares.push_back(area->GetCommerceShips(*carrier));
          shareTotal += shares.back();
        }
        for (size_t c = 0; c < carriers.size(); ++c) {
          TFaction& carrier = *carriers[c];
          const int32_t modifiers =
              ModifierPercent(carrier, TradeModifierRow) + ModifierPercent(carrier, ShippingModifierRow);
          int32_t fee = 0;
          // With 3 and 1 ships, a volume of 1000 and both modifiers at 100, the first carrier
          // handles 750. Its factor is 200 / 200 = 1, so a fee value of 20 earns it 150. The test
          // on the total prevents a division by zero when no carrier has ships.
          if (carriers.size() > 1 && shareTotal > 0) {
            fee = RandomRound(modifiers * (static_cast<double>(shares[c]) / shareTotal * volume) / 200.0 *
                              comTransportFeeValueH / 100.0);
          } else if (carriers.size() == 1 && shares[c] > 0) {
            // A lone carrier without a ship in the area carries nothing: it
            // would otherwise earn the fee on the whole volume.
            fee = RandomRound(volume * modifiers / 200.0 * comTransportFeeValueH / 100.0);
          }
          if (fee == 0) continue;
          AddCapital(carrier, fee);
          feesByDef[carrier.DefUID] += fee;
        }
      }
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction) continue;
        // Looking the key up with find avoids adding empty entries, and only positive totals are
        // reported and recorded.
        const auto found = feesByDef.find(faction->DefUID);
        if (found == feesByDef.end() || found->second <= 0) continue;
        TextMessage(*faction, "strTransportFees", -1, NumberText(found->second));
        RecordMarketHistory(*faction, HistoryTransportFeesEarned, Sim->CurrentTurn, found->second);
      }
    }
    HostLog({"Ended CheckTransportFees", ElapsedMs(), "ms"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    HostLog({"THost.CheckTransportFees", "Exception caught:", e.what()}, true, LogError);
    return false;
  }
}

namespace {

// The four tax counters of a faction: census and income of the regions of
// colonial status 5 or 6, then census and income of the others.
using TaxCounters = std::array<double, 4>;

void CollectRegionTaxes(TRegionCmn& common, std::map<int32_t, TaxCounters>& counters) {
  TFaction* owner = common.Owner;
  if (!owner || owner->GetFactionKind() == 3 || !owner->Regions) return;
  // Without its own record of the region the owner collects nothing, since both the control and
  // the colonial status are read from that record.
  const TRegion* record = owner->Regions->Fetch(common.UID, false);
  if (!record) return;
  const int32_t people[6] = {common.Serviles, common.Peasants, common.Workers, common.MiddleClass, common.UpperClass,
                             common.Aristocrats};
  const int32_t census = owner->GetCensusTax();
  const int32_t income = owner->GetIncomeTax();
  const bool national = record->ColStatus == 5 || record->ColStatus == 6;
  const int32_t firstRow = national ? NationalClassTaxRow : OtherClassTaxRow;
  double weighted = 0;
  for (int32_t k = 0; k < 6; ++k) {
    // Only the controlled share of a class pays: 1250 peasants under 80 percent control count as
    // 1000. Rounding happens for each class before the class factor is applied.
    const double held = RoundHalfEven(static_cast<double>(people[k]) * record->Control / 100.0);
    weighted += held * owner->FM_GetFacModValue(firstRow + k);
  }
  TaxCounters& mine = counters[owner->UID];
  // The sums stay unrounded across regions so that small ones are not lost. A weighted total of
  // 50,000 at a census tax of 4 adds 200,000, which is 2 in money after the division by
  // TaxCounterScale.
  mine[national ? 0 : 2] += weighted * census;
  mine[national ? 1 : 3] += weighted * income;
}

// The first mark the move from old to new contentment crosses: going down
// (-1), going up (1), or none (0).
int32_t CrossedMark(int32_t before, int32_t after) {
  for (const int32_t mark : ContentmentMarks) {
    if (before >= mark && after < mark) return -1;
    if (before < mark && after >= mark) return 1;
  }
  return 0;
}

void ApplyTaxEffects(THost& host, TFaction& faction, TRegionCmns& commons) {
  TFaction::TTaxContentEffects effects{};
  faction.GetTaxContentEffects(effects);
  int32_t change[6] = {};
  for (int32_t k = 0; k < 6; ++k) {
    int32_t sum = 0;
    for (const int32_t value : effects[static_cast<size_t>(k)]) sum += value;
    // The sign is turned: a positive sum of effects lowers the contentment of that class.
    change[k] = -sum;
  }
  static const char* const labels[6] = {
      "Content Change from taxes - Serviles", "Content Change from taxes - Peasants",
      "Content Change from taxes - Workers",  "Content Change from taxes - Middle",
      "Content Change from taxes - Upper",    "Content Change from taxes - Aristos"};
  for (int32_t k = 0; k < 6; ++k) host.HostLog({labels[k], change[k], " in 1/100%"}, false, LogReporting);
  for (const int32_t regionUID : faction.GetNationalRegions()) {
    TRegionCmn* common = commons.Get(regionUID);
    // The faction must still own the region, so a national region held by another owner is left
    // alone.
    if (!common || common->Owner != &faction) continue;
    // Contentment is read before and after the change because the class changes are in hundredths
    // of a percent and the overall figure is left to the region to work out.
    const int32_t before = common->Contentment;
    common->ChgContentmentByClass(change[0], change[1], change[2], change[3], change[4], change[5], true);
    const int32_t after = common->Contentment;
    const int32_t crossed = CrossedMark(before, after);
    if (crossed == 0) continue;
    TextMessage(faction, crossed < 0 ? "strPopulationContentTaxLose" : "strPopulationContentTaxGain", regionUID,
                common->Name, NumberText(before), NumberText(after));
  }
}

}  // namespace

// Runs three passes in order: census and income taxes, maritime tax, then the effect on
// contentment. All of them wait for the same tax frequency.
bool THost::CheckOthersTaxes() {
  if (rulCommerceMode != 2 || rulSocialMode != 2) return true;
  std::string progress;
  try {
    StartTimer(PopMarketsTimerSlot);
    HostLog({"Starting CheckOthersTaxes"}, false, LogReporting);
    TFactions& factions = *Sim->Factions;
    std::map<int32_t, TaxCounters> counters;
    for (int32_t f = 0; f < factions.Count(); ++f)
      if (const TFaction* faction = factions.GetFaction(f)) counters[faction->UID] = {};
    // With a frequency of 3, taxes fall on the turns of the year 0, 3, 6 and so on. On other turns
    // the step only writes its log lines.
    const int32_t turnOfYear = TurnOfYear(Sim->CurrentTurn);
    TRegionCmns* commons = Sim->RegionCmns.get();
    // A frequency below 1 has no multiple to meet.
    if (commons && popTaxesContFrequency > 0 && turnOfYear % popTaxesContFrequency == 0) {
      for (int32_t r = 0; r < commons->Count(); ++r) {
        TRegionCmn* common = commons->Get(r);
        if (!common) continue;
        if (common->Owner) progress = "Tax collection " + NumberText(common->Owner->UID) + " " + common->Owner->GetFactionName();
        CollectRegionTaxes(*common, counters);
      }
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction || faction->GetFactionKind() == 3) continue;
        progress = "Tax sum " + NumberText(faction->UID) + " " + faction->GetFactionName();
        std::array<int64_t, 4> taxes{};
        const TaxCounters& gathered = counters[faction->UID];
        // The four taxes are rounded one by one before they are added, so the money paid in equals
        // the sum of the figures in the history.
        for (size_t i = 0; i < taxes.size(); ++i) taxes[i] = RoundHalfEven(gathered[i] / TaxCounterScale);
        AddMoney(*faction, taxes[0] + taxes[1] + taxes[2] + taxes[3]);
        const int64_t income = taxes[1] + taxes[3];
        const int64_t census = taxes[0] + taxes[2];
        if (income > 0) TextMessage(*faction, "strPopulationTaxOnIncome", -1, NumberText(income));
        if (census > 0) TextMessage(*faction, "strPopulationTaxOnCensus", -1, NumberText(census));
        for (int32_t i = 0; i < 4; ++i) RecordMarketHistory(*faction, HistoryCensusNational + i, Sim->CurrentTurn, taxes[static_cast<size_t>(i)]);
      }
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction || faction->GetFactionKind() == 3) continue;
        progress = "Maritime Tax " + NumberText(faction->UID) + " " + faction->GetFactionName();
        const int32_t maritime = faction->GetMaritimeTaxYield();
        // The yield is booked whatever its value, while the message and the history entry need a
        // positive one.
        AddMoney(*faction, maritime);
        if (maritime > 0) {
          TextMessage(*faction, "strTaxMaritime", -1, NumberText(maritime));
          RecordMarketHistory(*faction, HistoryMaritimeTax, Sim->CurrentTurn, maritime);
        }
      }
      // Contentment changes last, so this turn's tax effects cannot alter the amounts collected in
      // the passes above.
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction || faction->GetFactionKind() == 3) continue;
        progress = "Tax effects on population " + NumberText(faction->UID) + " " + faction->GetFactionName();
        ApplyTaxEffects(*this, *faction, *commons);
      }
    }
    HostLog({"Ended CheckOthersTaxes", ElapsedMs(), "ms"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    HostLog({"THost.CheckOthersTaxes", "Exception caught:", e.what(), progress}, true, LogError);
    return false;
  }
}

}  // namespace tolk
