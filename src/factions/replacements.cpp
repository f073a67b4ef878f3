// A faction's replacements (per nation tag and model family, in stock and at most), its power totals and its
// sub-unit counts.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/assets.h"
#include "core/fields.h"
#include "core/log.h"
#include "core/rounding.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t RemplCap = 999;
constexpr int32_t RemplFamilies = 200;

bool ValidFamily(int32_t family) { return family >= 0 && family < RemplFamilies; }

const TRemplEntry* FindPool(const std::vector<TRemplEntry>& pools, const std::string& nationTag) {
  for (const TRemplEntry& pool : pools)
    if (pool.Key == nationTag) return &pool;
  return nullptr;
}

TRemplEntry& FetchPool(std::vector<TRemplEntry>& pools, const std::string& nationTag) {
  for (TRemplEntry& pool : pools)
    if (pool.Key == nationTag) return pool;
  pools.push_back(TRemplEntry{nationTag, {}});
  return pools.back();
}

// A family outside the table would index past a pool. Such a family comes from
// data or a script; it is reported as an error and the caller goes on, since one
// bad value must not end a hosted turn.
void ReportBadFamily(const char* method, const char* words, int32_t family, const std::string& factionName) {
  WriteLog({method, words, family, "while retrieving remplacements for faction", factionName}, LogError,
           ChannelMain);
}

bool IsShipFamily(int32_t family) { return (family >= 92 && family <= 98) || family == 100; }

// TFaction::IsOwnRemplModel for the faction of the native tag given.
bool OwnRemplModelOf(const TModel& model, const std::string& nativeTag) {
  if (model.Family == 0) return false;
  if (!rulShipsUseRepl && IsShipFamily(model.Family)) return false;
  return !model.NationTag.empty() && nativeTag.find(model.NationTag) != std::string::npos;
}

// Adds one to the maximum of (model nation tag, family), with the family check.
void AddMaxRempl(TFaction& faction, const TModel& model, int32_t count) {
  if (model.Family < 0) {
    WriteLog({"TFaction.CalcMaxRempls.AddRPLs", "Erroneous Family", model.UID, model.Name}, LogError, ChannelMain);
    return;
  }
  if (!ValidFamily(model.Family)) return;
  TRemplEntry& pool = FetchPool(faction.MaxRempls, model.NationTag);
  pool.Values[model.Family] += count;
}

// The counters a replacement cost averages: all but supply, ammunition, power and the build days.
bool AveragedCounter(int32_t counter) { return counter != acSupply && counter != acAmmo && counter != acPower && counter != acDays; }

// Inflation in a replacement's price never falls below the floor the stock keeps.
constexpr int32_t RemplCostMinInflation = -90;

// total / count on the averaged counters, rounded; the inflation raised to the floor.
TAssetsRec AverageRemplCost(TAssetsRec total, int32_t count) {
  for (int32_t c = 0; c < AssetCounterCount; ++c)
    if (AveragedCounter(c)) total.At(c) = RoundHalfEven(static_cast<double>(total.At(c)) / std::max(1, count));
  total.Inflation = std::max(total.Inflation, RemplCostMinInflation);
  return total;
}

}  // namespace

int32_t TFaction::GetRemplNumber(const std::string& nationTag, int32_t family, bool current) const {
  if (!ValidFamily(family)) {
    ReportBadFamily("TFaction.GetRemplNumber", "Erroneous model family:", family, GetFactionName());
    return 0;
  }
  const TRemplEntry* pool = FindPool(current ? CurrentRempls : MaxRempls, nationTag);
  return pool ? pool->Values[family] : 0;
}

void TFaction::SetRemplNumber(const std::string& nationTag, int32_t family, int32_t value, bool current) {
  if (!ValidFamily(family)) {
    ReportBadFamily("TFaction.SetRemplNumber", "Erroneous model family:", family, GetFactionName());
    return;
  }
  FetchPool(current ? CurrentRempls : MaxRempls, nationTag).Values[family] = std::clamp(value, 0, RemplCap);
}

void TFaction::ChangeRemplNumber(const std::string& nationTag, int32_t family, int32_t delta, bool current) {
  if (!ValidFamily(family)) {
    ReportBadFamily("TFaction.ChangeRemplNumber", "Erroneous family:", family, GetFactionName());
    return;
  }
  int32_t& counter = FetchPool(current ? CurrentRempls : MaxRempls, nationTag).Values[family];
  // In 64 bits: a delta near the integer range cannot wrap past the bounds.
  counter = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(counter) + delta, 0, RemplCap));
}

int32_t TFaction::CountRemplEntries(bool current) const {
  int32_t count = 0;
  for (const TRemplEntry& pool : current ? CurrentRempls : MaxRempls)
    count += static_cast<int32_t>(std::count_if(pool.Values.begin(), pool.Values.end(), [](int32_t v) { return v != 0; }));
  return count;
}

bool TFaction::GetRemplEntry(int32_t index, std::string& nationTag, bool current, int32_t& value,
                             int32_t& family) const {
  int32_t seen = 0;
  bool found = false;
  for (const TRemplEntry& pool : current ? CurrentRempls : MaxRempls) {
    for (int32_t f = 0; f < RemplFamilies; ++f) {
      if (pool.Values[f] == 0) continue;
      nationTag = pool.Key;
      value = pool.Values[f];
      family = f;
      found = true;
      if (seen++ == index) return true;
    }
  }
  return found;
}

bool TFaction::IsOwnRemplModel(const TModel& model) const { return OwnRemplModelOf(model, GetNativeTag()); }

void TFaction::CalcAllMaxRempls() {
  BuildUnitsList(2, -1);  // every unit; the order does not change the sums
  MaxRempls.clear();
  // The walk asks every model of every unit whether it is the faction's own: the native tag it is asked against is
  // the definition's, which the walk changes no more than the models or the rules (it fills the pools only), so it
  // is taken once for the whole walk.
  const std::string nativeTag = GetNativeTag();
  // Nor does it change a model: the elements of a unit, and the units of a definition one after another, ask the
  // same model again and again, and the answer found for a model is taken again while the same model is asked.
  const TModel* lastModel = nullptr;
  bool lastOwn = false;
  const auto ownModel = [&](const TModel& model) {
    if (&model != lastModel) {
      lastModel = &model;
      lastOwn = OwnRemplModelOf(model, nativeTag);
    }
    return lastOwn;
  };
  // Each unit's own tags, written one after another as they are found, each after a blank.
  std::string collected;
  const auto addDefinition = [this, &ownModel, &collected](const TUnitDef* def) {
    if (!def || !Models) return;
    for (int32_t i = 0; i < def->ModelTypes.Count(); ++i) {
      const TModel* model = Models->Get(def->ModelTypes.Keys().Get(i));
      if (!model || !ownModel(*model)) continue;
      collected.append(1, ' ').append(model->NationTag);
      AddMaxRempl(*this, *model, def->ModelTypes.Values().Get(i));
    }
  };
  for (TUnit* unit : UnitsWorkList) {
    collected.clear();
    addDefinition(unit->GetUnitDef());
    for (int32_t c = 0; c < unit->GetCombiCount(); ++c) addDefinition(unit->GetCombiEntryDef(c));
    if (unit->FormedLevel != 0) continue;
    for (int32_t k = 0; k < unit->Count(); ++k) {
      const TModel* model = unit->GetSubUnit(k)->GetModel();
      if (!model || !ownModel(*model)) continue;
      if (collected.find(model->NationTag) != std::string::npos) continue;
      AddMaxRempl(*this, *model, 1);
    }
  }
  const int32_t percent = GetMaxRemplPercent();
  for (TRemplEntry& pool : MaxRempls)
    for (int32_t& counter : pool.Values)
      if (counter != 0) counter = std::max(RoundHalfEven(percent * static_cast<double>(counter) / 100.0), 1);
}

std::string TFaction::GetMaxRemplNames() const {
  std::string text;
  for (const TRemplEntry& pool : MaxRempls) text += pool.Key + "|";
  return text;
}

std::vector<std::pair<std::string, TDoubleList>> TFaction::GetMissingHitsList(const std::string& nationTags) const {
  std::vector<std::pair<std::string, TDoubleList>> list;
  for (TGroup* stack : GroupsInPlace())
    for (int32_t i = 0; i < stack->Count(); ++i) {
      const TUnit* unit = stack->GetUnit(i);
      if (unit->HasHaltedSubUnit()) continue;
      for (int32_t k = 0; k < unit->Count(); ++k) {
        const TSubUnit* subUnit = unit->GetSubUnit(k);
        const TModel* model = subUnit->GetModel();
        const std::string nation = subUnit->GetNationTag();
        const int32_t missing = subUnit->MaxHits() - subUnit->Hits;
        if (!model || missing <= 0 || nation.empty() || nationTags.find(nation) == std::string::npos) continue;
        auto entry = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == nation; });
        if (entry == list.end()) entry = list.insert(list.end(), {nation, TDoubleList()});
        entry->second.SetValue(model->Family, missing, true, false);
      }
    }
  return list;
}

void TFaction::GetRemplCost(const std::string& nationTag, int32_t family, bool rebuild, TAssetsRec& cost) {
  ClearCost(cost);
  const auto& cache = RemplCostCache.Lists();
  const std::string familyText = std::to_string(family);
  for (size_t row = 0; row < cache[0].size(); ++row) {
    if (cache[0][row] != nationTag || cache[1][row] != familyText) continue;
    for (int32_t n = 1; n <= FieldCount(cache[2][row]); ++n) {
      const int32_t counter = GetIntField(cache[2][row], n, '|', true, -1);
      if (counter >= 0 && counter < AssetCounterCount) cost.At(counter) = GetIntField(cache[3][row], n, '|', true, 0);
    }
    if (!IsZeroCost(cost)) return;
  }
  if (rebuild) BuildUnitsList(2, -1);
  TAssetsRec missingTotal, presentTotal;
  int32_t missingCount = 0, presentCount = 0;
  for (TUnit* unit : UnitsWorkList) {
    int32_t present = 0;
    const TModel* presentModel = nullptr;
    for (int32_t k = 0; k < unit->Count(); ++k) {
      const TModel* model = unit->GetSubUnit(k)->GetModel();
      if (!model || model->NationTag != nationTag || model->Family != family) continue;
      ++present;
      presentModel = model;
    }
    int32_t expected = 0;
    const TModel* expectedModel = nullptr;
    const TUnitDef* def = unit->GetUnitDef();
    for (int32_t i = 0; def && Models && i < def->ModelTypes.Count(); ++i) {
      const TModel* model = Models->Get(def->ModelTypes.Keys().Get(i));
      if (!model || model->NationTag != nationTag || model->Family != family) continue;
      expected += def->ModelTypes.Values().Get(i);
      expectedModel = model;
    }
    const int32_t missing = expected - present;
    if (missing > 0 && expectedModel) {
      TAssetsRec one;
      GetModelCost(*expectedModel, one);
      ScaleCost(one, true, missing);
      AddCost(missingTotal, one);
      missingCount += missing;
    }
    if (present > 0) {
      TAssetsRec one;
      GetModelCost(*presentModel, one);
      ScaleCost(one, true, present);
      AddCost(presentTotal, one);
      presentCount += present;
    }
  }
  const TAssetsRec missingAverage = AverageRemplCost(missingTotal, missingCount);
  const TAssetsRec presentAverage = AverageRemplCost(presentTotal, presentCount);
  if (IsZeroCost(missingTotal)) {
    cost = presentAverage;
  } else if (IsZeroCost(presentTotal)) {
    cost = missingAverage;
  } else {
    for (int32_t c = 0; c < AssetCounterCount; ++c)
      if (AveragedCounter(c))
        cost.At(c) = RoundHalfEven((static_cast<double>(missingAverage.At(c)) + presentAverage.At(c)) / 2.0);
    cost.Inflation = std::max(cost.Inflation, RemplCostMinInflation);
  }
  if (IsZeroCost(cost)) return;
  std::string keys, values;
  for (int32_t c = 0; c < AssetCounterCount; ++c) {
    if (cost.At(c) == 0) continue;
    keys += std::to_string(c) + "|";
    values += std::to_string(cost.At(c)) + "|";
  }
  RemplCostCache.AddRow(nationTag, familyText, keys, values);
}

void TFaction::ClearRemplCostCache() { RemplCostCache.ClearAll(); }

int32_t TFaction::CountLandSubUnits(bool skipLeaders) const {
  int32_t count = 0;
  for (TGroup* stack : GroupsInPlace())
    for (int32_t i = 0; i < stack->Count(); ++i)
      for (int32_t k = 0; k < stack->GetUnit(i)->Count(); ++k) {
        const TSubUnit* sub = stack->GetUnit(i)->GetSubUnit(k);
        if (sub->GetDomain() == 0 && !(skipLeaders && sub->IsLeader())) ++count;
      }
  return count;
}

int32_t TFaction::CountNavalSubUnits(bool skipLeaders) const {
  int32_t count = 0;
  for (TGroup* stack : GroupsInPlace())
    for (int32_t i = 0; i < stack->Count(); ++i)
      for (int32_t k = 0; k < stack->GetUnit(i)->Count(); ++k) {
        const TSubUnit* sub = stack->GetUnit(i)->GetSubUnit(k);
        if (sub->GetDomain() == 2 && !(skipLeaders && sub->IsLeader())) ++count;
      }
  return count;
}

int32_t TFaction::CountFamilyElements(int32_t family) const {
  int32_t count = 0;
  for (TGroup* stack : GroupsInPlace())
    for (int32_t i = 0; i < stack->Count(); ++i)
      for (int32_t k = 0; k < stack->GetUnit(i)->Count(); ++k) {
        const TModel* model = stack->GetUnit(i)->GetSubUnit(k)->GetModel();
        if (model && model->Family == family) ++count;
      }
  return count;
}

int32_t TFaction::CountSubUnitsWithAttribute(const std::string& attribute) const {
  int32_t count = 0;
  for (TGroup* stack : GroupsInPlace())
    for (int32_t i = 0; i < stack->Count(); ++i)
      for (int32_t k = 0; k < stack->GetUnit(i)->Count(); ++k) {
        const TModel* model = stack->GetUnit(i)->GetSubUnit(k)->GetModel();
        if (model && model->Attributes.find(attribute) != std::string::npos) ++count;
      }
  return count;
}

void TFaction::CalcPowerValues(bool totalsKnown, TUnitPowers* noted) {
  if (!totalsKnown) PowerTotals.fill(0);
  // The walk changes no element, unit, stack or faction value between two powers: the units share one scope.
  TPowerScope powerScope;
  for (TGroup* stack : GroupsInPlace()) {
    for (int32_t i = 0; i < stack->Count(); ++i) {
      TUnit* unit = stack->GetUnit(i);
      const TUnitDef* def = unit->GetUnitDef();
      const int32_t domain = def ? def->GetDomain() : -1;
      if (totalsKnown && domain >= 0 && domain <= 2) continue;
      const uint64_t logLines = LogLinesAdded;
      const int32_t power = totalsKnown ? 0 : unit->GetPower(powerScope);
      if (noted && !totalsKnown) noted->Note(*unit, power, LogLinesAdded == logLines);
      switch (domain) {
        case 0:
          PowerTotals[2] += power;
          PowerTotals[0] += power;
          break;
        case 1:
          PowerTotals[3] += power;
          PowerTotals[0] += power;
          break;
        case 2:
          PowerTotals[1] += power;
          break;
        default:
          WriteLog({"TFaction.CalcPowerValues", "Domain not properly set for", unit->GetName()},
                   FullDebug ? LogError : LogReporting, ChannelMain);
      }
    }
  }
  if (!totalsKnown) PowerTotals[4] = PowerTotals[1];
}

}  // namespace tolk
