// A faction's stacks: look-ups of its stacks, units and sub-units, creating, killing and damaging stacks, removing sub-units, loss reports and breaking combinations.
#include <algorithm>

#include "core/log.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "factions/faction_rule_links.h"
#include "factions/game_links.h"
#include "factions/stack_links.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/region.h"

namespace tolk {

// ---- Look-ups ----

TUnit* TFaction::GetUnitByUID(int32_t uid, bool silent) const {
  TUnit* found = nullptr;
  if (IndexesForces()) {
    TUnit* unit = TForceIndex::FindUnit(uid);
    const TGroup* group = unit ? unit->GetParentGroup() : nullptr;
    if (group && group->FactionUID == UID) found = unit;
  } else {
    // The host-side copies are not indexed; they hold few stacks.
    for (const auto& group : stacks_)
      if ((found = group->GetUnitByUID(uid, true))) break;
  }
  if (!found && !silent) WriteLog({"TFaction.GetUnitByUID", "The unit of UID", uid, "was not found"}, LogCritical);
  return found;
}

TSubUnit* TFaction::GetSubUnitByUID(int32_t uid, bool silent) const {
  TSubUnit* found = nullptr;
  if (IndexesForces()) {
    TSubUnit* subUnit = TForceIndex::FindSubUnit(uid);
    const TGroup* group = subUnit ? subUnit->GetGroup() : nullptr;
    if (group && group->FactionUID == UID) found = subUnit;
  } else {
    for (const auto& group : stacks_)
      if ((found = group->GetSubUnitByUID(uid, true))) break;
  }
  if (!found && !silent)
    WriteLog({"TFaction.GetSubUnitByUID", "The subunit of UID", uid, "was not found"}, LogCritical);
  return found;
}

TSubUnit* TFaction::GetSubUnitByName(std::string_view name, bool silent) const {
  const std::string wanted = Trim(name);
  for (const auto& group : stacks_) {
    group->BuildSubUnitList();
    for (TSubUnit* subUnit : group->SubUnits)
      if (Trim(subUnit->GetName()) == wanted) return subUnit;
  }
  if (!silent)
    WriteLog({"TFaction.GetSubUnitByName", "The subunit of Name", std::string(name), "was not found"}, LogCritical);
  return nullptr;
}

std::vector<TGroup*> TFaction::Groups() const {
  std::vector<TGroup*> groups;
  groups.reserve(stacks_.size());
  for (const auto& group : stacks_) groups.push_back(group.get());
  return groups;
}

// ---- Creation ----

TGroup* TFaction::CreateGroup(TRegion* region, int32_t uid, int32_t posture, bool inStructure, int32_t entrenchment,
                              int32_t kind, const std::string& name) {
  if (!region) return nullptr;
  TRegion* record = Regions->Fetch(region->UID, true);
  TGroupStruc rec;
  InitGroupStruc(rec);
  rec.UID = uid;
  rec.StartX = rec.StartY = rec.EndX = rec.EndY = -1;
  rec.FactionUID = UID;
  rec.StartGameSpace = rec.EndGameSpace = MainMapUID;
  rec.StartSubSpace = rec.EndSubSpace = record->UID;
  rec.Name = name;
  rec.Entrenchment = entrenchment;
  rec.Posture = posture;
  std::unique_ptr<TGroup> group = TGroup::Create(rec, kind);
  if (!group) return nullptr;
  if (inStructure && kind == LandKind && record->GetCityScapeStruc()) group->SetInStructure(1);
  group->SetPosture(posture);
  TGroup* raw = group.get();
  record->AttachGroup(raw, true);
  AddGroup(std::move(group));
  return raw;
}

TGroup* TFaction::CreateUnitInRegion(int32_t regionUID, int32_t unitDefUID, bool markRaised, bool asRecruit) {
  const TUnitDef* def = UnitDefs ? UnitDefs->Get(unitDefUID) : nullptr;
  if (!def || def->ModelTypes.Count() == 0) return nullptr;
  const TModel* firstModel = Models ? Models->Get(def->ModelTypes.Keys().Get(0)) : nullptr;
  const int32_t kind = firstModel ? firstModel->Kind : LandKind;
  TRegion* record = Regions->Fetch(regionUID, true);
  TGroup* group = CreateGroup(record, -2, 1, false, 0, kind, std::string(GeneratedNameRequest));
  if (!group) return nullptr;
  TUnit* unit = group->CreateUnit(unitDefUID, -2, 2, std::string(GeneratedNameRequest));
  if (!unit) {
    // A stack without units is never kept.
    KillGroup(group, true);
    return nullptr;
  }
  unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
  if (asRecruit && !unit->IsLeaderOnly()) {
    unit->CapCohesion(1);
    unit->CapHits(1);
    unit->SetSubUnitsHalted(true);
    if (markRaised) unit->InProduction = 1;
  }
  group->Update(3);
  return group;
}

TGroup* TFaction::CreateGroupFrom(int32_t regionUID, int32_t endRegionUID, TGroup& model, int32_t startX,
                                  int32_t startY, int32_t endX, int32_t endY) {
  TGroupStruc rec;
  InitGroupStruc(rec);
  rec.UID = -2;
  rec.FactionUID = UID;
  rec.StartGameSpace = rec.EndGameSpace = MainMapUID;
  rec.StartSubSpace = regionUID;
  rec.EndSubSpace = endRegionUID;
  rec.StartX = startX;
  rec.StartY = startY;
  rec.EndX = endX;
  rec.EndY = endY;
  rec.Name = model.GetName();
  std::unique_ptr<TGroup> group = TGroup::Create(rec, model.GetKind());
  if (!group) return nullptr;
  faction_links::CopyStackSettings(*group, model);
  group->PositionEditable = 1;
  group->FactionUID = UID;
  group->SetStartGameSpace(MainMapUID);
  group->EndGameSpace = MainMapUID;
  group->SetStartSubSpace(regionUID);
  group->SetEndSubSpace(endRegionUID);
  group->PositionEditable = 0;
  group->SetName(GetGroupLabel(model, false));
  group->AuxText.clear();
  group->Orders.Clear();
  TRegion* record = Regions->Fetch(regionUID, true);
  if (group->InStructure != 0 && !record->GetCityScapeStruc()) group->SetInStructure(0);
  TGroup* raw = group.get();
  record->AttachGroup(raw, true);
  AddGroup(std::move(group));
  return raw;
}

// ---- Removal ----

bool TFaction::KillGroup(TGroup*& group, bool checkEmpty) {
  if (!group) return false;
  if (checkEmpty && group->Count() > 0) {
    WriteLog({"TFaction.KillGroup", "Group is not empty (UID/Name/Count)", group->UID, group->Name, group->Count()},
             LogError);
    return false;
  }
  const int32_t regionUID = group->StartSubSpace;
  TRegion* record = Regions->Fetch(regionUID, false);
  if (!record) {
    // The first value is the whole message: it is not cut to the width of a source.
    WriteLog({"TFaction.KillGroup, Region not found for group (UID/Name):", group->UID, group->Name,
              "group not killed"},
             LogError, ChannelMain, false, false);
    return false;
  }
  // The region's shared state is rebuilt once, below: the rebuild reads the factions' records of the region (their
  // stacks, structures and standing), which taking the stack out of the faction's lists and freeing it leave as they
  // are, so a rebuild as the stack leaves the record would only be made again.
  record->DetachGroup(group, true, false);
  std::erase(GroupsList, group);
  // The list owns each stack once, so the stack is looked for from the end: the steps that lose stacks walk the
  // list from its end, and the stacks they keep are all that lie behind the one lost. Those behind it move up one
  // slot in the same walk, each carried to the slot before it as the walk passes, rather than in a second walk once
  // it is found.
  // Compared through a copy: group is a reference, read again after every slot written unless copied.
  const TGroup* const wanted = group;
  std::unique_ptr<TGroup> carried;
  std::unique_ptr<TGroup>* const first = stacks_.data();
  std::unique_ptr<TGroup>* slot = first + stacks_.size();
  // Four slots a round while four are left before the walk: the bound is checked once for the four, which are
  // carried in the order the slot-by-slot walk below would carry them.
  while (slot - first >= 4 && slot[-1].get() != wanted && slot[-2].get() != wanted && slot[-3].get() != wanted &&
         slot[-4].get() != wanted) {
    carried.swap(slot[-1]);
    carried.swap(slot[-2]);
    carried.swap(slot[-3]);
    carried.swap(slot[-4]);
    slot -= 4;
  }
  while (slot != first && slot[-1].get() != wanted) {
    --slot;
    carried.swap(*slot);
  }
  if (slot != first) {
    std::unique_ptr<TGroup> lost = std::move(slot[-1]);
    slot[-1] = std::move(carried);
    stacks_.pop_back();
    TForceIndex::RemoveGroup(group);
    lost.reset();
    ++stackListChanges_;
  } else {
    // Not in the list: every stack was carried one slot back; they go back where they stood.
    for (auto& held : stacks_) carried.swap(held);
  }
  group = nullptr;
  UpdateRegionCommons(regionUID, 16);
  return true;
}

void TFaction::FreeAllGroups() {
  // Every list that points at a stack or a unit is emptied first: none may be left pointing at a freed one.
  if (Regions)
    for (int32_t r = 0; r < Regions->Count(); ++r)
      if (TRegion* record = Regions->Get(r)) record->Groups.clear();
  GroupsList.clear();
  GroupsWorkList.clear();
  UnitsWorkList.clear();
  DisplayGroups.clear();
  RedeployProbe = nullptr;
  FreeStacks();
}

bool TFaction::RemoveSubUnit(TSubUnit* subUnit) {
  if (!subUnit) return false;
  TUnit* unit = subUnit->GetUnit();
  TGroup* group = unit ? unit->GetParentGroup() : nullptr;
  if (!unit || !group) return false;
  const int32_t regionUID = group->StartSubSpace;
  if (subUnit->IsLeader() && unit->Count() > 1) {
    // A leader leaves a combined unit only after the combination is undone;
    // each break takes one entry, so the loop ends with the entries.
    for (int32_t guard = unit->GetCombiCount(); guard > 0 && UnitCanBreakCombination(*unit); --guard) {
      if (!UnitBreakCombination(*unit, false, false)) break;
      unit->CheckLeaderConsistency();
      UnitCheckCombiConsistency(*unit);
    }
    unit = subUnit->GetUnit();
    group = unit ? unit->GetParentGroup() : nullptr;
    if (!unit || !group) return false;
  }
  unit->ExtractSubUnit(subUnit).reset();
  if (unit->Count() == 0) {
    group->ExtractUnit(unit).reset();
    if (group->Count() == 0) {
      const bool killed = KillGroup(group, true);
      UpdateRegionCommons(regionUID, 16);
      return killed;
    }
  }
  group->Update(3);
  UpdateRegionCommons(regionUID, 16);
  return false;
}

bool TFaction::DamageGroup(TGroup*& group, TDamageOrder& damage) {
  if (!group) return false;
  const bool destroyed = StackMakeDamage(*group, damage);
  if (destroyed) {
    const int32_t regionUID = group->StartSubSpace;
    KillGroup(group, true);
    UpdateRegionCommons(regionUID, 16);
  }
  return destroyed;
}

void TFaction::ReportLosses() {
  for (int32_t i = Losses.Count() - 1; i >= 0; --i)
    if (const TLoss* loss = Losses.Get(i)) faction_links::MakeLossEvents(*this, *loss);
  Losses.Clear();
}

// ---- Combinations ----

void TFaction::BreakAllCombinations() {
  // Breaking adds units to the stack: the units present now are the ones to break. One list serves every stack.
  std::vector<TUnit*> units;
  for (const auto& group : stacks_) {
    units.clear();
    for (int32_t i = 0; i < group->Count(); ++i) units.push_back(group->GetUnit(i));
    for (TUnit* unit : units) {
      if (unit->HasLeader() || unit->GetCombiCount() == 0) continue;
      std::string name, members, title;
      const int32_t defUID = unit->GetCombiEntry(0, name, members, title);
      if (defUID >= 0) unit->UnitType = defUID;
      unit->Name = name;
      unit->FormedLevel = 0;
      unit->SavedCmdTitle.clear();
      for (int32_t guard = unit->GetCombiCount(); guard > 0 && UnitCanBreakCombination(*unit); --guard)
        if (!UnitBreakCombination(*unit, false, true)) break;
    }
  }
}

}  // namespace tolk
