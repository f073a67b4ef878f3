// A faction's replacements (per nation tag and model family, in stock and at most), its power totals and its
// sub-unit counts.
#include <algorithm>
#include <string>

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

bool TFaction::IsOwnRemplModel(const TModel& model) const {
  if (model.Family == 0) return false;
  if (!rulShipsUseRepl && IsShipFamily(model.Family)) return false;
  return !model.NationTag.empty() && GetNativeTag().find(model.NationTag) != std::string::npos;
}

void TFaction::CalcAllMaxRempls() {
  BuildUnitsList(2, -1);  // every unit; the order does not change the sums
  MaxRempls.clear();
  const auto addDefinition = [this](const TUnitDef* def, std::string& collected) {
    if (!def || !Models) return;
    for (int32_t i = 0; i < def->ModelTypes.Count(); ++i) {
      const TModel* model = Models->Get(def->ModelTypes.Keys().Get(i));
      if (!model || !IsOwnRemplModel(*model)) continue;
      collected += " " + model->NationTag;
      AddMaxRempl(*this, *model, def->ModelTypes.Values().Get(i));
    }
  };
  for (TUnit* unit : UnitsWorkList) {
    std::string collected;
    addDefinition(unit->GetUnitDef(), collected);
    for (int32_t c = 0; c < unit->GetCombiCount(); ++c) addDefinition(unit->GetCombiEntryDef(c), collected);
    if (unit->FormedLevel != 0) continue;
    for (int32_t k = 0; k < unit->Count(); ++k) {
      const TModel* model = unit->GetSubUnit(k)->GetModel();
      if (!model || !IsOwnRemplModel(*model)) continue;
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

int32_t TFaction::CountLandSubUnits(bool skipLeaders) const {
  int32_t count = 0;
  for (TGroup* stack : Groups())
    for (int32_t i = 0; i < stack->Count(); ++i)
      for (int32_t k = 0; k < stack->GetUnit(i)->Count(); ++k) {
        const TSubUnit* sub = stack->GetUnit(i)->GetSubUnit(k);
        if (sub->GetDomain() == 0 && !(skipLeaders && sub->IsLeader())) ++count;
      }
  return count;
}

int32_t TFaction::CountNavalSubUnits(bool skipLeaders) const {
  int32_t count = 0;
  for (TGroup* stack : Groups())
    for (int32_t i = 0; i < stack->Count(); ++i)
      for (int32_t k = 0; k < stack->GetUnit(i)->Count(); ++k) {
        const TSubUnit* sub = stack->GetUnit(i)->GetSubUnit(k);
        if (sub->GetDomain() == 2 && !(skipLeaders && sub->IsLeader())) ++count;
      }
  return count;
}

int32_t TFaction::CountSubUnitsWithAttribute(const std::string& attribute) const {
  int32_t count = 0;
  for (TGroup* stack : Groups())
    for (int32_t i = 0; i < stack->Count(); ++i)
      for (int32_t k = 0; k < stack->GetUnit(i)->Count(); ++k) {
        const TModel* model = stack->GetUnit(i)->GetSubUnit(k)->GetModel();
        if (model && model->Attributes.find(attribute) != std::string::npos) ++count;
      }
  return count;
}

void TFaction::CalcPowerValues() {
  PowerTotals.fill(0);
  for (TGroup* stack : Groups()) {
    for (int32_t i = 0; i < stack->Count(); ++i) {
      TUnit* unit = stack->GetUnit(i);
      const TUnitDef* def = unit->GetUnitDef();
      const int32_t power = unit->GetPower();
      switch (def ? def->GetDomain() : -1) {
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
  PowerTotals[4] = PowerTotals[1];
}

}  // namespace tolk
