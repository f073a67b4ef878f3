// Units: what a unit is made of, the sub-units its definition prescribes, and its class.
#include <algorithm>
#include <memory>

#include "core/log.h"
#include "forces/faction_links.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"

namespace tolk {

namespace {

// The experience points a level-up is refused at: the top level.
constexpr int32_t TopLevelExperience = 10000;
// A leader with at least this strategic rating is active from the start.
constexpr int32_t ActiveLeaderStrategic = 4;

}  // namespace

// The definition's limit, kept in its first reserved field; -1 none.
int32_t TUnit::GetSubUnitLimit() const {
  const TUnitDef* def = UnitDefs && UnitType >= 0 && UnitType < UnitDefs->Count() ? UnitDefs->Get(UnitType) : nullptr;
  return def ? def->Reserved1 : -1;
}

bool TUnit::AddSubUnit(TSubUnit* subUnit) {
  if (!subUnit) return false;
  const int32_t limit = GetSubUnitLimit();
  if (limit != -1 && Count() >= limit) return false;
  std::unique_ptr<TSubUnit> owned;
  if (TUnit* holder = subUnit->GetUnit(); holder && holder != this) {
    owned = holder->ExtractSubUnit(subUnit);
  } else if (holder == this) {
    return true;
  } else {
    owned.reset(subUnit);
  }
  owned->GetName();
  owned->UnitUID = UID;
  owned->ClearUnitRef();
  AppendSubUnit(std::move(owned));
  return true;
}

TSubUnit* TUnit::CreateSubUnits(int32_t modelUID, int32_t count, int32_t hitsPct, int32_t cohPct,
                                const std::string& name) {
  const TModel* model = Models && modelUID >= 0 && modelUID < Models->Count() ? Models->Get(modelUID) : nullptr;
  if (!model) {
    WriteLog({"TGroup.CreateSubUnits", "SubUnit Def is unknown, SubUnit creation ignored"}, LogError);
    return nullptr;
  }
  TSubUnitStruc record;
  InitSubUnitStruc(record);
  record.UID = -2;
  record.ModelUID = modelUID;
  record.Name = name;
  record.HitsPct = hitsPct;
  record.CohesionPct = cohPct;
  record.FactionUID = FactionUID;
  record.UnitUID = UID;
  record.AirMissions = model->AirMissionNb;
  TSubUnit* last = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<TSubUnit> subUnit = TSubUnit::Create(this, record);
    if (!subUnit) break;
    subUnit->RebuildAbilities();
    TSubUnit* raw = subUnit.get();
    if (!AddSubUnit(raw)) break;  // the refused sub-unit goes with subUnit
    subUnit.release();            // now owned by the unit
    last = raw;
  }
  return last;
}

bool TUnit::CreateSubUnitsFromDef(int32_t count, int32_t hitsPct, int32_t cohPct, int32_t expLevels) {
  const TUnitDef* def = GetUnitDef();
  if (!def) return false;
  const int32_t elements = def->GetElementCount();
  if (count == -1) count = elements;
  count = std::min(count, elements);
  TFaction* faction = FindFaction(FactionUID, false);
  for (int32_t i = 0; i < def->ModelTypes.Count() && count >= 1; ++i) {
    const int32_t modelUID = def->ModelTypes.Keys().Get(i);
    const int32_t number = def->ModelTypes.Values().Get(i);
    const int32_t current = faction ? FactionCurrentModel(*faction, modelUID) : modelUID;
    if (!CreateSubUnits(current, std::min(count, number), hitsPct, cohPct, std::string(GeneratedNameRequest)))
      return false;
    count -= number;
  }
  GrantExperienceLevels(expLevels, true, false);
  if (TSubUnit* leader = GetLeader()) {
    if (leader->IsNavalLeader() || leader->Strategic() >= ActiveLeaderStrategic) Activated = 1;
  } else {
    Activated = 1;
  }
  if (Count() == 1 && !HasLeader()) GetSubUnit(0)->Name = GetName();
  return true;
}

void TUnit::GrantExperienceLevels(int32_t levels, bool includeLeaders, bool leadersOnly) {
  for (int32_t n = 0; n < levels; ++n) {
    for (const auto& subUnit : subUnits_) {
      const bool selected = subUnit->IsLeader() ? (includeLeaders || leadersOnly) : !leadersOnly;
      if (!selected) continue;
      const int32_t next = subUnit->GetNextLevelExp();
      if (next != TopLevelExperience) subUnit->SetExperience(next);
    }
  }
}

int32_t TUnit::GetSubType() const {
  SubTypeCache = 0;
  for (int32_t c = 0; c <= 6; ++c) {
    for (const auto& subUnit : subUnits_) {
      const TModel* model = subUnit->GetModel();
      const int32_t modelClass = model ? model->ModelClass : 0;
      if (modelClass > 6) {
        WriteLog({"TUnit.GetSubType", "Erroneous sub-unit subtype in unit", Name, "SubUnit", subUnit->GetName(),
                  "Value:", modelClass},
                 LogCritical);
        return SubTypeCache;
      }
      if (!subUnit->IsPureLeader() && modelClass == c) {
        SubTypeCache = c;
        return SubTypeCache;
      }
    }
  }
  return SubTypeCache;
}

int32_t TUnit::GetClass() const { return SubTypeCache == -1 ? GetSubType() : SubTypeCache; }

TSubUnit* TUnit::GetLeader() const {
  for (const auto& subUnit : subUnits_) {
    if (subUnit->IsLeader()) return subUnit.get();
  }
  return nullptr;
}

bool TUnit::HasLeader() const { return GetLeader() != nullptr; }

int32_t TUnit::GetDomain() const {
  const TUnitDef* def = GetUnitDef();
  return def ? def->GetDomain() : 0;
}

}  // namespace tolk
