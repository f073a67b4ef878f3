// The computer opponent under the advanced economy: the military and civilian spending allowances of each
// merchandise, the tax rates, the faction's trade (purchases, sales and sale percentages) and its constructions.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "ai/ai_engine.h"
#include "ai/ai_faction_guide.h"
#include "core/assets.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "factions/asset_lists.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/game_links.h"
#include "factions/trade_entries.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t TribalKind = 3;
constexpr int32_t MajorKind = 0;
constexpr int32_t PhaseGatePeriod = 4;
constexpr int32_t TradeNeedEntries = 24;
constexpr int32_t DynamismChance = 10;       // percent of trade entries dropped each time commerce runs
constexpr int32_t SmallSurplus = 5;          // a minor faction leaves surpluses of this many units unsold
constexpr int32_t StructureCandidates = 6;
constexpr int32_t SiteChoices = 3;           // a construction goes to one of the best regions, drawn at random
constexpr int32_t LowestSalePercent = 5;     // the range the commerce window gives a player
constexpr int32_t HighestSalePercent = 100;

const char* const AvailabilityKeys[] = {"strAvailNone", "strAvailVeryLow",  "strAvailLow",      "strAvailAverage",
                                        "strAvailHigh", "strAvailVeryHigh", "strAvailPlentyful"};

const TMerchandise* MerchandiseAt(const TMerchandises* table, int32_t uid) {
  return table ? static_cast<const TMerchandise*>(table->TUIDObjectList::Get(uid)) : nullptr;
}

std::string MerchandiseName(int32_t uid) {
  const TMerchandise* merchandise = GameMerchandise(uid);
  return merchandise ? merchandise->Name : std::string();
}

// The share of what is available that a faction dares to spend at each availability level.
int32_t SpendableAt(int32_t available, int32_t level) {
  static constexpr int32_t Percents[] = {100, 20, 33, 50, 65, 80, 90};
  if (level <= 0 || level > 6) return available;
  return RoundToInt32(static_cast<double>(available) * Percents[level] / 100.0);
}

// The sale percentage that the availability of a merchandise asks for, before the pull of the capital's level.
int32_t SaleShareAt(int32_t level) {
  switch (level) {
    case 2: return 25;
    case 3: return 40;
    case 4: return 55;
    case 5: return 70;
    case 6: return 85;
    default: return 10;
  }
}

// How much the capital at hand moves every sale percentage: short of capital, the faction sells more.
int32_t CapitalPull(int32_t level) {
  switch (level) {
    case 3: return 5;
    case 4: return 0;
    case 5:
    case 6: return -5;
    default: return 20;
  }
}

// Whether a faction-wide step of the advanced economy runs for the faction this turn.
bool AdvancedStepRuns(TFaction& faction, const std::string& name, bool majorBypassesGate) {
  if (rulEconomyMode < 2) return false;
  const int32_t kind = faction.GetFactionKind();
  if (kind == TribalKind) return false;
  if (majorBypassesGate && kind == MajorKind) return true;
  return PeriodicGate(faction, PhaseGatePeriod, name);
}

}  // namespace

int32_t TAIEngine::CalcMilitaryShare(TFaction& faction) {
  const TAIFactionGuide& guide = faction.AIGuide;
  int32_t share = RoundToInt32((static_cast<double>(guide.LandPowerRatio) * guide.LandBuild +
                              static_cast<double>(guide.NavalPowerRatio) * guide.NavBuild) /
                             100.0);
  if (faction.IsNationThreatened())
    share += ThreatenedShare;
  else if (!faction.IsAtPeace() || faction.GetNationalThreats())
    share += WarShare;
  int32_t landFill = 0, navalFill = 0;
  faction.GetForcePoolFill(landFill, navalFill);
  const int32_t fill = RoundToInt32(static_cast<double>(guide.LandBuild) * landFill / 100.0) +
                       RoundToInt32(static_cast<double>(guide.NavBuild) * navalFill / 100.0);
  if (fill <= 25) share += 50;
  else if (fill <= 50) share += 25;
  else if (fill <= 99) share += 10;
  else if (fill <= 150) share -= 10;
  else if (fill <= 250) share -= 25;
  else share -= 50;
  share += (faction.GetImperialismRating() - ImperialismBase) * ImperialismFactor;
  return std::clamp(share, LowestMilitaryShare, HighestMilitaryShare);
}

bool TAIEngine::InitializeAdvancedEconomics(TFaction& faction) {
  MilSpend.Clear();
  CivSpend.Clear();
  if (faction.GetFactionKind() == TribalKind) return true;
  return RunPhase("InitializeAdvancedEconomics", "_IAE_", false, [&]() {
    const std::string name = faction.GetFactionName();
    faction.InitTradeAreas();
    faction.CalcPopMarketsDemand();
    faction.CalcPopBuyAllMarkets(false);
    faction.PowerUsage = faction.GetAllPowerUsage(false);
    const int32_t base = faction.GetEcoBase();
    AILog({"EcoBase", base});

    faction.SetStructuresActive(true, true, false, true);
    faction.DeactivateOverstockedProduction();

    // Preserved food is made only while the stock is short of what the faction wants to hold.
    const TMerchandises* table = GameMerchandises();
    if (const TMerchandise* preserved = table ? table->FindByAttribute("*PreservedFood*") : nullptr) {
      TIntList converters;
      if (const TEcoModule* module = GameEcoModule()) module->GetMerchandisesConvertingTo(preserved->UID, converters);
      const int32_t wanted =
          RoundToInt32(static_cast<double>(faction.GetAIStockpileTarget(preserved->UID)) * base / 100.0);
      const bool enough = faction.GetResource(preserved->UID) >= wanted;
      for (int32_t i = 0; i < converters.Count(); ++i) {
        const TMerchandise* converter = MerchandiseAt(table, converters.Get(i));
        if (converter)
          faction.SetCurrentConversionPercentage(converter->UID, enough ? 0 : converter->MaxConversionPerc);
      }
    }

    // The levels weigh the same balance: it is taken once, unless taking it wrote a log line, which taking it
    // again for the levels writes again.
    TDoubleList expenses, income, net;
    const uint64_t logLines = LogLinesAdded;
    faction.GetOverallBalance(expenses, income, false, true, true, true, false, net);
    if (LogLinesAdded == logLines)
      faction.CalcResourcesLevels(false, false, false, expenses, income);
    else
      faction.CalcResourcesLevels(false, false, false);

    const int32_t share = CalcMilitaryShare(faction);
    AILog({"_IAE_", name, "Global Military Usage:", share, "%"});

    // The availability words are looked up once each for all the goods: the localized texts do not change while
    // the lines are written. A word whose look-up wrote a log line is not kept, so that asking again writes it again.
    std::array<std::optional<std::string>, std::size(AvailabilityKeys)> availability;
    auto availabilityWord = [&](int32_t level) -> std::string {
      std::optional<std::string>& kept = availability[static_cast<size_t>(level)];
      if (kept) return *kept;
      const uint64_t lines = LogLinesAdded;
      std::string word = Localize(AvailabilityKeys[level]);
      if (LogLinesAdded == lines) kept = word;
      return word;
    };
    const int32_t count = table ? table->Count() : 0;
    for (int32_t m = 0; m < count; ++m) {
      const TMerchandise* merchandise = MerchandiseAt(table, m);
      if (!merchandise) continue;
      const int32_t stock = faction.GetResource(m);
      const int32_t spent = expenses.GetValue(m);
      const int64_t raw = static_cast<int64_t>(stock) + net.GetValue(m) / 2 - std::max(0, spent);
      const int32_t level = std::max(0, faction.GetResourceLevel(m));
      const int32_t available = SpendableAt(static_cast<int32_t>(std::clamp<int64_t>(raw, INT32_MIN, INT32_MAX)), level);
      const int32_t usage = merchandise->MilitaryUsage;
      const int32_t mil =
          std::min(stock, RoundToInt32(static_cast<double>(usage) * available / 100.0 * share / 100.0));
      const int32_t civ =
          std::min(stock, RoundToInt32(static_cast<double>(100 - usage) * available / 100.0 * (100 - share) / 100.0));
      AILog({"_IAE_", name, merchandise->Name, "Stock", stock, "Expenses", spent, "Availability",
             availabilityWord(std::min(level, 6)), "Mil Spend", mil, "Civ Spend", civ});
      if (mil > 0) MilSpend.Add(m, mil);
      if (civ > 0) CivSpend.Add(m, civ);
    }
    return true;
  });
}

bool TAIEngine::HandleAdvancedFinances(TFaction& faction) {
  if (!AdvancedStepRuns(faction, "HandleAdvancedFinances", true)) return true;
  return RunPhase("HandleAdvancedFinances", "_HAF_", false, [&]() {
    faction.AlterTaxes(true);
    return true;
  });
}

bool TAIEngine::HandleAdvancedCommerce(TFaction& faction) {
  if (!AdvancedStepRuns(faction, "HandleAdvancedCommerce", true)) return true;
  return RunPhase("HandleAdvancedCommerce", "_HAC_", false, [&]() {
    const std::string name = faction.GetFactionName();
    DropTradeEntriesForDynamism(faction);
    TEcoModule* module = GameEcoModule();
    if (module) module->RebuildTradeVolumes();

    TDoubleList needs, surplus;
    faction.CalcTradeNeeds(TradeNeedEntries, needs, false, true, surplus);
    AILog({"_HAC_ Identify Resources Need", name, needs.Count(), "resources are needed", surplus.Count(),
           "resources in surplus."});
    // What the faction needs it first stops selling.
    for (int32_t i = needs.Count() - 1; i >= 0; --i) {
      const int32_t left = faction.ReduceSellTrades(needs.Keys().Get(i), needs.Values().Get(i));
      if (left == 0) needs.Delete(i);
      else needs.SetValue(needs.Keys().Get(i), left, false, false);
    }
    PlacePurchases(faction, needs);
    // What it holds too much of it first stops buying.
    for (int32_t i = surplus.Count() - 1; i >= 0; --i) {
      const int32_t left = faction.ReduceBuyTrades(surplus.Keys().Get(i), surplus.Values().Get(i));
      if (left == 0) surplus.Delete(i);
      else surplus.SetValue(surplus.Keys().Get(i), left, false, false);
    }
    const TRegion* capital = faction.GetCapitalRegion(false, false);
    if (capital && module && module->GetTradeAreaOfRegion(capital->UID)) {
      const bool major = faction.GetFactionKind() == MajorKind;
      for (int32_t i = surplus.Count() - 1; i >= 0; --i)
        if (surplus.Values().Get(i) > SmallSurplus || major)
          faction.SellSurplus(surplus.Keys().Get(i), surplus.Values().Get(i), true);
    }
    faction.RedeployCommerceShips(true);
    SetSalePercentages(faction);
    return true;
  });
}

void TAIEngine::DropTradeEntriesForDynamism(TFaction& faction) {
  // Sales first, then purchases, each from its last entry: every entry draws one die in that order.
  for (TEcoResources* entries : {faction.SaleEntries.get(), faction.PurchaseEntries.get()}) {
    if (!entries) continue;
    for (int32_t i = entries->Count() - 1; i >= 0; --i) {
      if (Dice(100) > DynamismChance) continue;
      TEcoResourceInfos* entry = entries->Get(i);
      if (!entry) continue;
      const TArea* area = entry->GetArea();
      AILog({"_HAC_", "Deleting for dynamism", entry->GetName(), "in", area ? area->Name : std::string(), "Amount",
             entry->Quantity});
      entries->Delete(i);
    }
  }
}

void TAIEngine::PlacePurchases(TFaction& faction, const TDoubleList& needs) {
  const TEcoModule* module = GameEcoModule();
  for (int32_t i = 0; i < needs.Count(); ++i) {
    const int32_t merchandise = needs.Keys().Get(i);
    const int64_t price = module ? module->GetMerchandisePrice(merchandise) : 0;
    const int64_t budget = CivSpend.GetValue(CapitalAssetUID);
    if (CapitalAssetUID < 0 || budget <= 0) return;
    int32_t quantity = needs.Values().Get(i);
    // One unit at a time, so that the largest purchase the budget allows is placed.
    while (quantity > 0 && quantity * price > budget) --quantity;
    if (quantity <= 0) continue;
    AILog({"_HAC_ Want to Buy", quantity, MerchandiseName(merchandise)});
    const int32_t placed = faction.AddNewTrades(merchandise, quantity, true);
    // AddNewTrades never places more than asked, so the payment stays within the budget.
    CivSpend.SetValue(CapitalAssetUID, -static_cast<int32_t>(placed * price), true, true);
  }
}

void TAIEngine::SetSalePercentages(TFaction& faction) {
  const int32_t pull = CapitalPull(CapitalAssetUID >= 0 ? faction.GetResourceLevel(CapitalAssetUID) : 0);
  const TMerchandises* table = GameMerchandises();
  const int32_t count = table ? table->Count() : 0;
  for (int32_t m = 0; m < count; ++m) {
    // The intake refuses the whole list when one percentage leaves the range a player may set, so a computed
    // value beyond it would cost the faction every sale percentage it ordered.
    const int32_t percent =
        std::clamp(pull + SaleShareAt(faction.GetResourceLevel(m)), LowestSalePercent, HighestSalePercent);
    faction.SalePercents.SetValue(m, percent, false, false);
  }
}

bool TAIEngine::HandleAdvancedStructures(TFaction& faction) {
  if (!AdvancedStepRuns(faction, "HandleAdvancedStructures", false)) return true;
  return RunPhase("HandleAdvancedStructures", "_HAS_", false, [&]() {
    const std::string name = faction.GetFactionName();
    TDoubleList candidates;
    faction.IdentifyProductionStrucsBuild(StructureCandidates, candidates, true, false, &CivSpend);
    // The best candidate may be paid from the stock beyond the allowance; every later one must fit in it.
    bool first = true;
    TDoubleList sites;
    while (candidates.Count() > 0) {
      const int32_t defUID = candidates.Keys().Get(0);
      candidates.Delete(0);
      const TStrucDef* def = StrucDefs ? StrucDefs->Get(defUID) : nullptr;
      if (!def) continue;
      TAssetsRec cost;
      if (!first) {
        faction.GetStructureCost(defUID, -1, cost, true);
        if (!CanCoverAssets(CivSpend, cost, 100)) continue;
      }
      faction.RankStrucRegions(defUID, sites);
      if (sites.Count() == 0) {
        first = false;
        continue;
      }
      const int32_t regionUID = sites.Keys().Get(Dice(std::min(SiteChoices, sites.Count())) - 1);
      faction.GetStructureCost(defUID, regionUID, cost, true);
      if (!first && !CanCoverAssets(CivSpend, cost, 100)) continue;
      if (faction.CheckBuildStructure(regionUID, nullptr, false, true, def) != 0 ||
          !faction.CanChangeAssets(cost, 0)) {
        first = false;
        continue;
      }
      faction.PayAssets(cost, 0, false);
      PayAssetsFromList(CivSpend, cost);
      faction.StartStructure(defUID, regionUID, "_genName");
      first = false;
      const TRegionDef* region = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
      AILog({"_HAS_", name, "has initiated construction of a", def->Name, "in region", regionUID,
             region ? region->Name : std::string()});
    }
    return true;
  });
}

}  // namespace tolk
