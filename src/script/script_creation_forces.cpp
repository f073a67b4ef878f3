// Apply, which closes a creation block, and the building of stacks and units from the pending record: a unit's
// sub-units from its definition, and the general headquarters, headquarters and recombination a unit block can end
// with.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/fields.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Creation blocks are built from pending fields: Apply picks the builder by PendingKind, and each
// builder turns the fields into an object and selects it. Order matters, because a stack needs
// SelFaction and SelRegion, and a unit goes into SelGroup. After a unit is built, PendingCommit
// can ask for one more step on its stack: 1 makes a general headquarters, 2 a headquarters, 3 a
// recombination of its last units. A successful general headquarters is remembered in
// LastGHQGroup, which later headquarters use as their proposed superior. Results are error counts,
// and some refusals are only logged.
constexpr const char* CreationGeneratedName = "_genName";
// Lowest accepted leader rank: a leader of rank 2 can head a headquarters stack but not a general
// headquarters.
constexpr int32_t GHQLeaderRank = 3;
constexpr int32_t HQLeaderRank = 2;
// Upper bound on sub-units in a recombined unit, used alone when the unit's definition sets no
// limit.
constexpr int32_t MaxRecombinedSubUnits = 33;
constexpr int32_t LeaderFamily = 0;
constexpr int32_t GHQFamily = 11;
constexpr int32_t LargeCombination = 3;
constexpr const char* ErroneousZeroTail = "(see ScriptPostParse.txt to identify this line)";

// A missing unit counts as not holding the family. The helper below asks for index 1 even in a
// stack of one, so it relies on GetUnit returning null there.
bool UnitHasFamily(const TGroup& group, int32_t index, int32_t family) {
  const TUnit* unit = group.GetUnit(index);
  return unit && unit->CountFamily(family) > 0;
}

// The first or the second unit of the stack holds an element of the family.
bool FirstOrSecondHasFamily(const TGroup& group, int32_t family) {
  return UnitHasFamily(group, 0, family) || UnitHasFamily(group, 1, family);
}

std::string UnitName(TUnit* unit) { return unit ? unit->GetName() : std::string(); }

}  // namespace

// ---- Closing a block ----

int32_t TScriptEngine::Apply(const TScriptParams& /*params*/) {
  // An empty kind means that no block is open, as after a previous Apply.
  if (PendingKind.empty()) {
    ReportLine({"=> Apply command, but nothing to do"});
    return 1;
  }
  int32_t errors = 0;
  if (PendingKind == "{Group}")
    errors = ApplyCreateGroup();
  else if (PendingKind == "{Unit}")
    errors = ApplyCreateUnit();
  else if (PendingKind == "{SubUnit}")
    errors = ApplyCreateSubUnit();
  else if (PendingKind == "{Structure}")
    errors = ApplyCreateStruc();
  // Cleared whether or not the builder succeeded, so a failed block cannot be applied a second
  // time and its names do not leak into the next one.
  PendingKind.clear();
  PendingName.clear();
  PendingFlavorName.clear();
  PendingSubUnitNames.clear();
  PendingOwnBind.clear();
  return errors;
}

// ---- Stacks ----

int32_t TScriptEngine::ApplyCreateGroup() {
  int32_t errors = 0;
  if (!SelFaction) {
    ReportLine({"=> ApplyCreateGroup command, no faction selected"});
    ++errors;
  }
  // A missing region alone is logged without being counted, so the result is then 0; a missing
  // faction is an error.
  if (!SelRegion) {
    ReportLine({"[REPORTING] ApplyCreateGroup command, no region selected"});
    return errors;
  }
  if (errors > 0) {
    ResetPendingObject(true);
    PendingBinds.clear();
    return 1;
  }
  const int32_t uid = TakePendingUID();
  if (PendingUnitKind == -1) PendingUnitKind = 0;
  if (PendingName.empty()) PendingName = CreationGeneratedName;
  TRegion* region = SelRegion;
  TGroup* group = SelFaction->CreateGroup(region, uid, PendingPosture, PendingInCS, PendingEntrench,
                                          PendingUnitKind, PendingName);
  // Assigned even when creation failed: the unit blocks that follow then find no stack and stop,
  // instead of filling the previous one.
  SelGroup = group;
  if (group) group->NeedsRecalc = true;
  // Reset before the failure check, so the next stack starts from these defaults whatever happened
  // to this one.
  PendingEntrench = 0;
  PendingInCS = false;
  PendingPosture = 1;
  if (!group) {
    ReportLine({"=> ApplyCreateGroup command, failed to create group in region", region->GetName(), "for faction",
                SelFaction->GetFactionName()});
    return 1;
  }
  ReportLine({SelFaction->GetFactionName(), group->GetName(), "created in region", region->GetName()});
  PendingLevel = 0;
  return 0;
}

// ---- Units ----

int32_t TScriptEngine::ApplyCreateUnit() {
  // Counts as a warning only, so units that follow a failed stack add no further errors.
  if (!SelGroup) {
    ReportLine({"[Warning] ApplyCreateUnit command, no group selected"});
    return 0;
  }
  // -1 marks a type that was never resolved; 0 passes here and is handled by the sysErroneousZero
  // check.
  if (PendingType == -1) {
    ReportLine({"=> ApplyCreateUnit command, Unit creation aborted, invalid UnitDef type (check if the alias was "
                "correct)."});
    return 1;
  }
  TGroup* group = SelGroup;
  const int32_t uid = TakePendingUID();
  if (PendingName.empty()) PendingName = CreationGeneratedName;
  TUnit* unit = group->CreateUnit(PendingType, uid, 2, PendingName);
  // As with SelGroup, a failure clears the selection rather than leaving the previous unit
  // selected.
  SelUnit = unit;
  if (!unit) {
    ReportLine({"=> ApplyCreateUnit command, failed to create unit in group", group->GetName()});
    return 1;
  }
  int32_t errors = 0;
  unit->LockTurns = PendingFixType;
  if (!PendingFlavorName.empty()) unit->CmdTitle = PendingFlavorName;
  if (Owner && Owner->IsTutorial) unit->Activated = 1;
  const std::string line = IntToText(CurrentLine);
  // With this setting on, UID 0 is taken as a sign of a bad reference. The unit is kept and
  // building goes on, but an error is counted.
  if (sysErroneousZero && PendingType == 0) {
    ReportLine({"=> ApplyCreateUnit command", unit->GetName(), "is using Erroneous UnitDef of UID 0 at line", line,
                ErroneousZeroTail});
    ++errors;
  }
  ReportLine({unit->GetName(), "created in group", group->GetName()});
  if (!PendingCustom) {
    // A failure here returns at once, so the leader search and the PendingCommit step are not
    // reached.
    if (!unit->CreateSubUnitsFromDef(PendingCount, PendingHealth, PendingCohesion, PendingLevel)) {
      ReportLine({"=> ApplyCreateUnit command, failed to create all SubUnits from template"});
      return errors + 1;
    }
    const int32_t names = PendingSubUnitNames.empty() ? 0 : FieldCount(PendingSubUnitNames);
    // Bounds the loop by both sides: five names for three sub-units use the first three, and two
    // names leave the third sub-unit's name alone. Fields are numbered from 1 and sub-units from
    // 0, hence i + 1.
    const int32_t named = std::min(names, unit->Count());
    for (int32_t i = 0; i < named; ++i) unit->GetSubUnit(i)->Name = GetField(PendingSubUnitNames, i + 1);
  } else {
    // -1 stands for a count that was not given. For a custom unit the value outlives this method,
    // because the return below comes before the reset to -1.
    if (PendingCount == -1) PendingCount = 1;
    ReportLine({IntToText(PendingCount), "SubUnit(s) created from template in unit", unit->GetName()});
  }
  if (unit->Count() == 0) {
    // A custom unit always stops here: it stays selected, and the sub-unit blocks that follow fill it.
    ReportLine({"=> ApplyCreateUnit command, the unit", unit->GetName(), "has not subunits"});
    return errors + 1;
  }
  if (sysErroneousZero) {
    for (int32_t i = 0; i < unit->Count(); ++i) {
      TSubUnit* subUnit = unit->GetSubUnit(i);
      const TModel* model = subUnit->GetModel();
      // A sub-unit without a model is reported like one with model 0.
      if (model && model->UID != 0) continue;
      ReportLine({"=> ApplyCreateUnit command", subUnit->GetName(), "in", unit->GetName(),
                  "is using Erroneous Model of UID 0 at line", line, ErroneousZeroTail});
      ++errors;
    }
  }
  PendingCount = -1;
  PendingLevel = 0;
  // Must come before the PendingCommit steps, which test the stack's leader and rank; the new unit
  // may have brought that leader.
  group->FindLeader();
  bool done = true;
  // done decides whether the stack's kind and name are refreshed at the end. Any error in the two
  // headquarters steps prevents it, but a recombination that only left some units out still counts
  // as done.
  if (PendingCommit == 1) {
    const int32_t failed = ApplyGHQGroup();
    errors += failed;
    done = failed == 0;
  } else if (PendingCommit == 2) {
    const int32_t failed = ApplyHQGroup();
    errors += failed;
    done = failed == 0;
  } else if (PendingCommit == 3) {
    bool stopped = false;
    errors += ApplyRecombination(stopped);
    done = !stopped;
  }
  if (done && SelGroup) {
    SelGroup->CalcKind();
    SelGroup->SetName(SelGroup->GetName());
  }
  return errors;
}

// ---- Sub-commands of a unit block ----

int32_t TScriptEngine::ApplyGHQGroup() {
  // Cleared first, so that none of the early returns below leaves the request standing for the
  // next unit.
  PendingCommit = 0;
  TGroup& group = *SelGroup;
  // The tests for two units and for a GHQ element apply only under rulCommandChain 2; the leader
  // and rank tests below apply under every setting.
  if (group.Count() < 2 && rulCommandChain == 2) {
    ReportLine({"=> ApplyCreateUnit command, not enough units declared for GHQGroup subcommand"});
    return 1;
  }
  if (rulCommandChain == 2 && !FirstOrSecondHasFamily(group, GHQFamily)) {
    ReportLine({"=> ApplyCreateUnit command, First or second unit must have a GHQ, for GHQGroup subcommand"});
    return 1;
  }
  if (!FirstOrSecondHasFamily(group, LeaderFamily)) {
    ReportLine({"=> ApplyCreateUnit command, First or Second unit must be a Leader, for GHQGroup subcommand"});
    return 1;
  }
  if (group.GetLeaderRank() < GHQLeaderRank) {
    ReportLine({"=> ApplyCreateUnit command, leader is of too low rank, for GHQGroup subcommand"});
    return 1;
  }
  TFaction* faction = group.GetFaction();
  const TFactionDef* def = group.GetFactionDef();
  if (!faction || !def) {
    ReportLine({"=> ApplyCreateUnit command, Unreferenced FactionDef, for GHQGroup subcommand"});
    return 1;
  }
  // Refreshes the free names before the fallback below reads them.
  faction->CalcFreeHQNames();
  // A negative index means the requested name is not in the faction's definition; only then is the
  // nearest free one searched for.
  int32_t designation = def->IndexOfGHQ(PendingGMEParams);
  if (designation < 0) {
    ReportLine({"ApplyCreateUnit command, Fetching closest valid free GHQ info."});
    if (faction->FreeHQNames.Count() == 0) {
      ReportLine({"=> ApplyCreateUnit command, No free GHQ for unit", UnitName(SelUnit), "for GHQGroup subcommand"});
      return 1;
    }
    // The search starts from the selected region and uses the nation tag of the unit's first
    // sub-unit. If either is missing, designation stays negative and the step fails just below.
    if (SelRegion && SelUnit && SelUnit->Count() > 0)
      designation = faction->FindNearestFreeGHQ(SelRegion->UID, SelUnit->GetSubUnit(0)->GetNationTag());
    if (designation < 0) {
      ReportLine({"=> ApplyCreateUnit command, Search failed, No valid free GHQ for unit", UnitName(SelUnit),
                  "for GHQGroup subcommand"});
      return 1;
    }
  }
  if (!group.CreateGHQStack(designation, false)) {
    ReportLine({"=> ApplyCreateUnit command, One or more error(s) occured when creating the GHQ, for GHQGroup "
                "subcommand"});
    return 1;
  }
  ReportLine({"ApplyCreateUnit command, GHQStack Status", IntToText(group.UID), group.GetName(),
              group.GetStartRegionName()});
  // Set only after full success, so a failed attempt keeps the earlier general headquarters. The
  // address is stored, not a copy: the stack must still exist when ApplyHQGroup uses it.
  LastGHQGroup = &group;
  return 0;
}

// Makes the selected stack a headquarters under LastGHQGroup. Unlike the general headquarters, one
// unit is enough, provided the stack has a leader of rank 2 or more.
int32_t TScriptEngine::ApplyHQGroup() {
  PendingCommit = 0;
  TGroup& group = *SelGroup;
  if (group.Count() == 0) {
    ReportLine({"=> ApplyCreateUnit command, not enough units declared for HQGroup subcommand"});
    return 1;
  }
  if (!group.GetLeader()) {
    ReportLine({"=> ApplyCreateUnit command, no leader declared, for HQGroup subcommand"});
    return 1;
  }
  if (group.GetLeaderRank() < HQLeaderRank) {
    ReportLine({"=> ApplyCreateUnit command, leader is of too low rank, for HQGroup subcommand"});
    return 1;
  }
  // A scenario places its commands before any stack has moved: the superior need not be reachable.
  const int32_t result = group.CreateHQStack(LastGHQGroup, true, false);
  const std::string failure = "=> ApplyCreateUnit command, Error when creating the HQ, for HQGroup subcommand: ";
  if (result == 1) ReportLine({failure + "Can't be HQ Stack"});
  if (result == 2) ReportLine({failure + "No GHQ found"});
  if (result == 3) ReportLine({failure + "Update Error"});
  // Any non-zero code is a failure, including one that has no message above.
  if (result != 0) return 1;
  const TGroup* superior = group.GetParentHQ();
  ReportLine({"ApplyCreateUnit command, HQStack Status", IntToText(group.UID), group.GetName(),
              group.GetStartRegionName(), "subordinated to", superior ? superior->GetName() : std::string()});
  return 0;
}

// Merges the last n units of the stack into the first of them. stopped is set only when there is
// nothing to merge; units refused for their size just add to the error count, so the caller can
// still refresh the stack.
int32_t TScriptEngine::ApplyRecombination(bool& stopped) {
  PendingCommit = 0;
  TGroup& group = *SelGroup;
  // A request for 5 in a stack of 3 becomes 3. Unreadable text gives 0 and is refused below.
  const int32_t n = std::min(StrToIntSafe(PendingGMEParams, true, 0), group.Count());
  if (n < 2) {
    ReportLine({"=> ApplyCreateUnit command, not enough units declared or possible for the recombination:",
                IntToText(n)});
    stopped = true;
    return 1;
  }
  // Marks the parameter as used: if it were read again without a new value, this number would fall
  // below 2 and be refused.
  PendingGMEParams = IntToText(std::numeric_limits<int32_t>::min());
  // With five units and n = 3, first is 2: the unit at index 2 is the target, and those at 3 and 4
  // are the candidates.
  const int32_t first = group.Count() - n;
  TUnit* target = group.GetUnit(first);
  int32_t errors = 0;
  int32_t total = target->Count();
  // The merge frees each merged unit with whatever sub-units the target's definition has no room for: a unit that
  // would not fit whole is left out as one past the largest size, so that no sub-unit is lost.
  const int32_t defLimit = target->GetSubUnitLimit();
  // A definition limit of 10 gives 10, a limit of 40 gives 33, and -1, meaning no limit, also
  // gives 33.
  const int32_t cap = defLimit == -1 ? MaxRecombinedSubUnits : std::min(MaxRecombinedSubUnits, defLimit);
  std::vector<TUnit*> accepted;
  for (int32_t i = first + 1; i < group.Count(); ++i) {
    TUnit* other = group.GetUnit(i);
    // Tested one by one against the running total, so a smaller unit can still fit after a larger
    // one was refused. With a cap of 10 and a target of 4, units of 5, 3 and 1 give 9, then a
    // refusal at 12, then 10.
    if (other->Count() + total > cap) {
      ReportLine({"=> ApplyCreateUnit command, the unit", UnitName(SelUnit), "can't be merged with unit",
                  other->GetName(), "the total SU exceeds the max number allowed."});
      ++errors;
      continue;
    }
    total += other->Count();
    accepted.push_back(other);
  }
  // The merged units are freed: the selection must not keep one of them.
  const bool selectedMerged = std::find(accepted.begin(), accepted.end(), SelUnit) != accepted.end();
  // selectedMerged has to be worked out before this call, while the pointers in accepted are still
  // valid.
  if (!accepted.empty()) target->Combine(accepted, true, true);
  if (selectedMerged) SelUnit = target;
  // n is the clamped number of units considered, target included, so a pair never gets the large
  // formation level.
  if (RemoveDivHQ && target->HasLeader() && n > 2) {
    target->FormedLevel = LargeCombination;
    target->FormedFlag = 1;
    const std::string title = target->GetCommandTitle();
    // An empty command title leaves the existing CombiName alone.
    if (!title.empty()) target->CombiName = title;
  }
  return errors;
}

}  // namespace tolk
