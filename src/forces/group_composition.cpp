// Stacks: units created in, added to and taken out of a stack, and the stack's kind.
#include <exception>
#include <memory>
#include <utility>

#include "core/log.h"
#include "forces/composition_links.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "forces/models.h"
#include "core/uids.h"
#include "forces/faction_links.h"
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
  // A step's cost depends on the stack that holds the unit (a land unit aboard a fleet is carried): a cost learnt
  // in its old stack would price the sea steps of a land unit just embarked as impassable, and the loaded fleet
  // could go nowhere for the rest of the turn.
  if (old) owned->ClearMoveCostCache();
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
  // The weights, detection and defence values summarize the units; the
  // refresh of a changed stack does not always reach them.
  ResetCaches();
}

std::unique_ptr<TUnit> TGroup::ExtractUnit(TUnit* unit) {
  for (auto it = units_.begin(); it != units_.end(); ++it) {
    if (it->get() != unit) continue;
    std::unique_ptr<TUnit> taken = std::move(*it);
    units_.erase(it);
    TForceIndex::RemoveUnit(taken.get());
    ResetCaches();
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

namespace {

// The faction frees the stack; false (the stack is kept) when it has no
// faction to do it.
bool KillThroughFaction(TGroup*& group) {
  TFaction* faction = group->GetFaction();
  if (!faction || !FactionKillGroup(*faction, *group)) return false;
  group = nullptr;
  return true;
}

}  // namespace

// Every unit of other is checked before any moves: a merge stopped at the
// first foreign unit would leave the units taken so far in this stack and the
// rest in other, with neither stack renamed nor relinked to its headquarters.
bool TGroup::AddGroup(TGroup*& other, bool killEmptied, bool allowFactionChange) {
  try {
    if (!other || other == this) return false;
    if (other->Count() == 0) {
      if (killEmptied) KillThroughFaction(other);
      return true;
    }
    if (!allowFactionChange) {
      for (int32_t i = 0; i < other->Count(); ++i) {
        if (other->GetUnit(i)->FactionUID != FactionUID) return false;
      }
    }
    if (IsHQStack()) {
      if (other->IsHQStack()) other->DismissGHQ();
      if (other->IsAttachedToHQ()) other->DetachFromHQ();
    } else if (IsAttachedToHQ()) {
      if (other->IsHQStack()) DetachFromHQ();
      if (other->IsAttachedToHQ()) other->DetachFromHQ();
    } else if (GetKind() != 0 && other->IsAttachedToHQ()) {
      other->DetachFromHQ();
    }
    while (other->Count() > 0 && (Capacity == -1 || Count() < Capacity)) {
      TUnit* unit = other->GetUnit(other->Count() - 1);
      if (unit->FactionUID != FactionUID) {
        unit->FactionUID = FactionUID;
        for (int32_t i = 0; i < unit->Count(); ++i) unit->GetSubUnit(i)->FactionUID = FactionUID;
      }
      if (!AddUnit(unit, 3)) break;
    }
    const bool emptied = other->Count() == 0;
    if (emptied) {
      if (killEmptied) KillThroughFaction(other);
      if (!IsIndependent()) {
        if (TFaction* faction = GetFaction()) FactionRelinkHQs(*faction);
      }
    }
    UpdateName();
    return emptied;
  } catch (const std::exception& error) {
    WriteLog({"TGroup.AddGroup", "Exception caught:", UID, GetName(), error.what()}, LogCritical);
    return false;
  }
}

// A full stack answers false: the caller must not count the unit as moved
// when it stayed where it was.
bool TGroup::BorrowUnit(TUnit* unit, bool removeEmptied, bool allowFactionChange) {
  if (!unit) return false;
  TGroup* source = unit->GetParentGroup();
  if (source == this) {
    WriteLog({"TGroup.BorrowUnit", "Src and Dst group are same, ignored"}, LogError);
    return false;
  }
  if (IsFull()) return false;
  if (unit->FactionUID != FactionUID) {
    if (!allowFactionChange) return false;
    unit->FactionUID = FactionUID;
  }
  if (!AddUnit(unit, 4)) return false;
  for (int32_t i = 0; i < unit->Count(); ++i) {
    TSubUnit* subUnit = unit->GetSubUnit(i);
    if (const TModel* model = subUnit->GetModel()) subUnit->Name = model->Name;
  }
  if (const TUnitDef* def = unit->GetUnitDef()) unit->Name = def->Name;
  unit->CmdTitle = unit->GetName();
  unit->SavedCmdTitle = unit->GetCommandTitle();
  if (source && source->Count() == 0 && removeEmptied) {
    const int32_t regionUID = StartSubSpace;
    if (TFaction* faction = source->GetFaction()) {
      if (TRegion* region = FactionRegion(*faction, source->StartSubSpace)) region->DetachGroup(source, false);
    }
    if (KillThroughFaction(source)) {
      if (TRegionCmns* commons = map_links::GameRegionCommons()) commons->Update(regionUID, 16);
    }
  }
  return true;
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
