// The building of a creation block's sub-units, added to the selected unit, and of its structure, built for the
// selected faction in the selected region with the harbour, duplicate and exclusive conflicts settled first.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/local_string_keys.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr const char* StrucGeneratedName = "_genName";

// The owner UID of the first exclusive structure standing in the region when another owner's exclusive
// candidate would stand beside it; -1 when the candidate is not exclusive or nothing conflicts.
int32_t ExclusiveConflictOwner(const std::vector<const TStructure*>& standing, const TStructure& candidate) {
  if (!candidate.IsExclusive()) return -1;
  for (const TStructure* structure : standing) {
    if (!structure->IsExclusive()) continue;
    return structure->FactionUID != candidate.FactionUID ? structure->FactionUID : -1;
  }
  return -1;
}

}  // namespace

// ---- Sub-units ----

int32_t TScriptEngine::ApplyCreateSubUnit() {
  if (!SelUnit) {
    ReportLine({"=> ApplyCreateSubUnit command, no unit selected"});
    ResetPendingObject(true);
    PendingBinds.clear();
    return 1;
  }
  if (PendingType == -1) {
    ReportLine({"=> ApplyCreateSubUnit command, SubUnit creation aborted, invalid Model type (check if the alias "
                "was correct)."});
    return 1;
  }
  if (PendingName.empty()) PendingName = StrucGeneratedName;
  TUnit* unit = SelUnit;
  const int32_t before = unit->Count();
  const TSubUnit* last = unit->CreateSubUnits(PendingType, PendingCount, PendingHealth, PendingCohesion, PendingName);
  if (!last) {
    ReportLine({"=> ApplyCreatSubUnit command, failed to create all SubUnits"});
    return 1;
  }
  // A full unit takes fewer than asked: the report says how many it really holds more.
  ReportLine({IntToText(unit->Count() - before), "SubUnit(s) created in unit", unit->GetName()});
  PendingLevel = 0;
  int32_t errors = 0;
  if (sysErroneousZero) {
    for (int32_t i = 0; i < unit->Count(); ++i) {
      TSubUnit* subUnit = unit->GetSubUnit(i);
      const TModel* model = subUnit->GetModel();
      if (model && model->UID != 0) continue;
      ReportLine({"=> ApplyCreateSubUnit command", subUnit->GetName(), "in", unit->GetName(),
                  "is using Erroneous Model of UID 0 at line", IntToText(CurrentLine),
                  "(see ScriptPostParse.txt to identify this line)"});
      ++errors;
    }
  }
  return errors;
}

// ---- Structures ----

int32_t TScriptEngine::ApplyCreateStruc() {
  int32_t errors = 0;
  if (!SelFaction) {
    ReportLine({"=> ApplyCreateStruc command, no faction selected"});
    ++errors;
  }
  if (!SelRegion) {
    ReportLine({"ApplyCreateStruc command, no region selected"});
    return errors;
  }
  if (errors > 0) {
    ResetPendingObject(true);
    PendingBinds.clear();
    return 1;
  }
  const int32_t uid = TakePendingUID();
  if (!StrucDefs || PendingType < 0 || PendingType >= StrucDefs->Count()) {
    ReportLine({"=> ApplyCreateStruc command", " This type:", IntToText(PendingType), "don't exists as a structure"});
    return 1;
  }
  const int32_t regionUID = SelRegion->UID;
  if (!RegionDefs || !RegionDefs->IsLandRegion(regionUID)) {
    ReportLine({"[WARNING] ApplyCreateStruc command", strPhysicalNoStrucAtSea});
    return errors;
  }
  const TStrucDef* def = StrucDefs->Get(PendingType);
  const bool newHarbour = def && def->IsHarbor;
  TRegionCmns* commons = RegionCommons();
  TRegionCmn* common = commons ? commons->Fetch(regionUID) : nullptr;
  // A new harbour replaces every harbour of the region: those take no part in the refusals below, which are all
  // settled before the region changes, so that a refused structure leaves the region as it was.
  std::vector<const TStructure*> standing;
  for (int32_t i = 0; common && i < common->Structures.Count(); ++i) {
    const TStructure* structure = common->Structures.Get(i);
    if (structure && !(newHarbour && structure->IsHarbor())) standing.push_back(structure);
  }
  for (const TStructure* structure : standing) {
    if (structure->CanDuplicate()) continue;
    if (structure->DefUID != PendingType || structure->FactionUID != SelFaction->UID) continue;
    ReportLine({"=> ApplyCreateStruc command", "A structure of type", IntToText(PendingType), def ? def->Name : "",
                "is already there for faction (UID):", IntToText(structure->FactionUID)});
    return 1;
  }
  TStructureStruc rec;
  InitStructureStruc(rec, PendingType, SelFaction->UID);
  rec.UID = uid;
  rec.Level = std::max(PendingLevel, 1);
  if (PendingHealth != 100) rec.CompletionPercent = PendingHealth;
  if (PendingName.empty()) PendingName = StrucGeneratedName;
  rec.Name = PendingName;
  TRegion* record = SelFaction->Regions->Fetch(regionUID, true);
  std::unique_ptr<TStructure> structure = TStructure::Create(&record->Structures, rec);
  if (!structure) {
    ReportLine({"=> ApplyCreateStruc command", "A structure of type", IntToText(PendingType), def ? def->Name : "",
                "could not be made for faction (UID):", IntToText(SelFaction->UID)});
    return 1;
  }
  structure->SetActive(PendingHealth == 100);
  // Two factions' exclusive structures in one region would stand against each other: the new one is refused
  // before it joins the region, rather than left standing after the conflict is reported.
  const int32_t conflicting = ExclusiveConflictOwner(standing, *structure);
  if (conflicting != -1) {
    ReportLine({"=> ApplyCreateStruc command", "2 factions have exclusive structures", "Latest addition",
                structure->Name, "UID of Owner", IntToText(structure->FactionUID), "Conflicting with (UID of Owner)",
                IntToText(conflicting), "Check also between the Setup tab and the primary controler in the Cities Tab"});
    return 1;
  }
  if (common && newHarbour) {
    TFactions* factions = Owner ? Owner->Factions : nullptr;
    std::vector<std::pair<TStructure*, int32_t>> harbours;
    for (int32_t i = common->Structures.Count() - 1; i >= 0; --i) {
      TStructure* old = common->Structures.Get(i);
      if (old && old->IsHarbor()) harbours.emplace_back(old, old->FactionUID);
    }
    for (const auto& [harbour, ownerUID] : harbours) {
      TFaction* owner = factions ? factions->GetFactionByUID(ownerUID, false) : nullptr;
      if (!owner || !owner->Regions) continue;
      TRegion* ownerRecord = owner->Regions->Fetch(regionUID, true);
      ReportLine({"[WARNING] ApplyCreateStruc command", "An harbor is already there, owner:",
                  owner->GetFactionName(), "keeping harbor for faction", IntToText(ownerUID), "fixing issue."});
      ownerRecord->RemoveStruc(harbour);
      commons->Update(regionUID, RegionUpdateStructures);
    }
  }
  const int32_t countBefore = record->Structures.Count();
  record->AddStruc(std::move(structure));
  if (record->Structures.Count() == countBefore) {
    // The region's list refused (and freed) it: nothing was built.
    ReportLine({"=> ApplyCreateStruc command", "A structure of type", IntToText(PendingType), def ? def->Name : "",
                "is already there for faction (UID):", IntToText(SelFaction->UID)});
    return 1;
  }
  ReportLine({SelFaction->GetFactionName(), ",", def ? def->Name : "", PendingName, "created in region",
              record->GetName()});
  PendingLevel = 0;
  return errors;
}

}  // namespace tolk
