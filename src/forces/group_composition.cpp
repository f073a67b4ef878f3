// Stacks: units created in, added to and taken out of a stack, and the stack's kind.
#include <memory>
#include <utility>

#include "core/log.h"
#include "core/uids.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"

namespace tolk {

TUnit* TGroup::CreateUnit(int32_t unitDefUID, int32_t unitUID, int32_t refreshLevel, const std::string& name) {
  if (!UnitDefs || unitDefUID < 0 || unitDefUID >= UnitDefs->Count() || !UnitDefs->Get(unitDefUID)) {
    WriteLog({"TGroup.CreateUnit", "Unit Def is unknown, Unit creation ignored"}, LogError);
    return nullptr;
  }
  TUnitStruc record;
  InitUnitStruc(record);
  record.UID = unitUID;
  record.UnitDefUID = unitDefUID;
  record.RegionUID = StartSubSpace;
  record.ParentStackUID = UID;
  record.FactionUID = FactionUID;
  record.Name = name;
  record.SecondName = name;
  std::unique_ptr<TUnit> unit = TUnit::Create(record);
  if (!unit) return nullptr;
  TUnit* raw = unit.get();
  if (!AddUnit(raw, refreshLevel)) return nullptr;  // the refused unit goes with unit
  unit.release();                                    // now owned by the stack
  return raw;
}

bool TGroup::IsFull() const { return Capacity != -1 && Count() >= Capacity; }

bool TGroup::AddUnit(TUnit* unit, int32_t refreshLevel) {
  if (!unit) return false;
  if (Capacity != -1 && Count() > Capacity) {
    WriteLog({"TGroup.AddUnit", "The group (UID/Name)", UID, GetName(), "has been overloaded, can't add more units"},
             LogCritical);
    return false;
  }
  if (Capacity != -1 && Count() == Capacity) return false;
  // Held twice, the unit would be freed twice.
  for (const auto& own : units_) {
    if (own.get() == unit) return true;
  }
  // A unit its stack does not hold (a new one names its stack already) comes
  // from the caller.
  TGroup* old = unit->GetParentGroup();
  std::unique_ptr<TUnit> owned = old && old != this ? old->ExtractUnit(unit) : nullptr;
  if (!owned) {
    old = nullptr;
    owned.reset(unit);
  }
  // The stack becomes the unit's parent whatever the refresh level, so that
  // the unit never names a stack that does not hold it.
  owned->ParentGroupUID = UID;
  owned->ParentGroup = this;
  owned->StartSubSpace = StartSubSpace;
  for (int32_t i = 0; i < owned->Count(); ++i) {
    TSubUnit* subUnit = owned->GetSubUnit(i);
    subUnit->FactionUID = FactionUID;
    subUnit->UnitUID = owned->UID;
  }
  AddUnitRaw(std::move(owned));
  if (old && refreshLevel != 0) old->Update(4);
  Update(refreshLevel);
  return true;
}

// Every rule walks the list by index and reads each unit, so a nil one is
// never put in. A unit joins the index with its stack.
void TGroup::AddUnitRaw(std::unique_ptr<TUnit> unit) {
  if (!unit) return;
  if (!GameUIDFrozen && !TForceIndex::AddUnit(unit.get()))
    WriteLog({"TGroup.AddUnitRaw", "Group (UID, Name):", UID, GetName(), "unit UID already held by another unit:",
              unit->UID},
             LogError);
  units_.push_back(std::move(unit));
}

std::unique_ptr<TUnit> TGroup::ExtractUnit(TUnit* unit) {
  for (auto it = units_.begin(); it != units_.end(); ++it) {
    if (it->get() != unit) continue;
    std::unique_ptr<TUnit> taken = std::move(*it);
    units_.erase(it);
    TForceIndex::RemoveUnit(taken.get());
    Update(2);
    return taken;
  }
  return nullptr;
}

std::unique_ptr<TUnit> TGroup::DetachUnit(TUnit* unit) {
  std::unique_ptr<TUnit> taken = ExtractUnit(unit);
  if (taken) taken->Unbind();
  return taken;
}

void TGroup::CalcKind() const {
  for (const auto& unit : units_) unit->GetSubType();
  KindCache = NavalKind;
  bool sawKind1 = false;
  for (const auto& unit : units_) {
    const TUnitDef* def = unit->GetUnitDef();
    const int32_t kind = def ? def->GetKind() : LandKind;
    if (kind == NavalKind) return;
    if (kind == 1) sawKind1 = true;
  }
  if (!units_.empty()) KindCache = sawKind1 ? 1 : LandKind;
}

int32_t TGroup::GetKind() const {
  if (KindCache == -1) CalcKind();
  return KindCache;
}

}  // namespace tolk
