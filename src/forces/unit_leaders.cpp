// Units: their leaders, headquarters roles, command cost, activation test, special order check and leader consistency.
#include <exception>
#include <string>

#include "core/fields.h"
#include "core/log.h"
#include "core/strings.h"
#include "core/random.h"
#include "definitions/abilities.h"
#include "forces/command_links.h"
#include "forces/faction_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The rank a headquarters leader needs to command, and an attached one.
constexpr int32_t CommandingHQRank = 3;
constexpr int32_t AttachedCommanderRank = 2;
constexpr int32_t ActivationDie = 6;
constexpr int32_t ActiveLeaderBonus = 1;
// The leader ability that ties activation to the allied control of the
// region, and its parameter that switches the test on.
constexpr int32_t ActivationAbilityScope = 19;
constexpr int32_t ActivationAbilityKind = 0;
constexpr int32_t ActivationControlParam = 3;
// The one special order a unit answers for itself: a leader forming his own command.
constexpr int32_t OrderFormCommand = 30;
constexpr int32_t FormCommandHQLevel = 3;

bool UnitLeadersIsFormedLevel(int32_t level) { return level >= 1 && level <= 3; }

// Whether the element leads (TSubUnit::IsLeader), given the model its look-up just found. An element's look-up writes
// a line only where it finds no model, so a model found would be found again, with no line: its ranks answer. Where
// none was found the element is asked, and its look-up writes its line again.
bool LeadsWithModel(const TSubUnit& subUnit, const TModel* model) {
  return model ? subUnit.LeadsAs(*model) : subUnit.IsLeader();
}

}  // namespace

int32_t TUnit::GetLeaderRank() const {
  const TSubUnit* leader = GetLeader();
  return leader ? leader->GetLeaderRank() : 0;
}

int32_t TUnit::CountLeaders() const {
  int32_t count = 0;
  for (const auto& subUnit : subUnits_)
    if (subUnit->IsLeader()) ++count;
  return count;
}

bool TUnit::HasLeaderAndTroops() const {
  if (!HasLeader()) return false;
  return !(Count() == 1 && subUnits_.front()->MaxHits() <= 1);
}

bool TUnit::HasNoHits() const {
  int32_t hits = 0;
  for (const auto& subUnit : subUnits_) hits += subUnit->Hits;
  return hits == 0;
}

bool TUnit::IsHQUnit() const { return !HQTag.empty(); }
bool TUnit::IsHQAttached() const { return !HQAttachTag.empty(); }
bool TUnit::HasHQRole() const { return IsHQUnit() || IsHQAttached(); }
bool TUnit::HasHQFamily() const {
  // Only whether one element is of the family matters: the walk stops at the first.
  for (const auto& subUnit : subUnits_) {
    const TModel* model = subUnit->GetModel();
    if (model && model->Family == FamilyHQ) return true;
  }
  return false;
}
bool TUnit::HasSubHQFamily() const { return CountFamily(FamilySubordinateHQ) > 0; }

bool TUnit::IsCommandingHQ() const {
  return IsHQUnit() && (HasHQFamily() || rulCommandChain == 1) && GetLeaderRank() >= CommandingHQRank;
}

bool TUnit::IsAttachedCommander() const { return IsHQAttached() && GetLeaderRank() >= AttachedCommanderRank; }

void TUnit::ClearHQRole() {
  HQTag.clear();
  EffectiveTypeCache = -1;
  if (TGroup* group = GetParentGroup()) {
    // Detaching takes a stack out of the list being walked: a copy is walked.
    const std::vector<TGroup*> children = group->ChildStacks;
    for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->DetachFromHQ();
  }
}

// A unit that may take in any unit as a formed command.
bool TUnit::IsCombiCapable() const {
  if (CountFamily(FamilyNeverCombined) > 0) return false;
  return HasSubHQFamily() || UnitLeadersIsFormedLevel(FormedLevel);
}

int32_t TUnit::GetCombiCount() const {
  int32_t count = 0;
  for (const char c : CombiList)
    if (c == '&') ++count;
  return count;
}

int32_t ParseCombiEntry(std::string_view entryText, std::string& name, std::string& members, std::string& title) {
  std::string_view fields[4];
  for (int32_t i = 0; i < 4; ++i) {
    const size_t bar = entryText.find('|');
    fields[i] = entryText.substr(0, bar);
    entryText = bar == std::string_view::npos ? std::string_view() : entryText.substr(bar + 1);
  }
  name = Trim(fields[0]);
  title = Trim(fields[2]);
  members = Trim(fields[3]);
  int32_t uid = 0;
  if (!TryParseInteger(Trim(fields[1]), uid)) uid = 0;
  return uid;
}

int32_t TUnit::GetCombiEntry(int32_t index, std::string& name, std::string& members, std::string& title) const {
  name.clear();
  members.clear();
  title.clear();
  if (index < 0 || index >= GetCombiCount()) return -1;
  size_t start = 0;
  for (int32_t i = 0; i < index; ++i) start = CombiList.find('&', start) + 1;
  const size_t end = CombiList.find('&', start);
  return ParseCombiEntry(std::string_view(CombiList).substr(start, end - start), name, members, title);
}

TUnitDef* TUnit::GetCombiEntryDef(int32_t index) const {
  std::string name, members, title;
  const int32_t uid = GetCombiEntry(index, name, members, title);
  return UnitDefs && uid >= 0 && uid < UnitDefs->Count() ? UnitDefs->Get(uid) : nullptr;
}

int32_t TUnit::GetCommandCost() const {
  // A unit of no formed command pays its definition's cost whatever its elements: the list of its commands is
  // looked at before its elements are walked, as every refresh asks this of every unit, mostly of units without one.
  // The walk writes no line: a checked model table holds each model at the place of its UID.
  if (GetCombiCount() >= 1 && IsCombiCapable()) return ldrCommandCostCombiUnit;
  const TUnitDef* def = GetUnitDef();
  return def ? def->CmdCost : 0;
}

bool TUnit::IsSupportUnit() const {
  // A headquarters element makes any unit a support one; otherwise every
  // element must be a support one. Both are read in one walk over the
  // elements: a non-support element only settles the answer once no
  // headquarters element can follow it.
  bool allSupport = true;
  for (const auto& subUnit : subUnits_) {
    const TModel* model = subUnit->GetModel();
    if (model && model->Family == FamilyHQ) return true;
    if (!model || !model->IsSupport) allSupport = false;
  }
  return allSupport;
}

bool TUnit::IsCombatUnit() const { return !IsSupportUnit(); }

TSubUnit* TUnit::GetFirstCombatSubUnit() const {
  for (const auto& subUnit : subUnits_) {
    const TModel* model = subUnit->GetModel();
    if (model && !model->IsSupport) return subUnit.get();
  }
  return nullptr;
}

bool TUnit::IsLocked() const { return LockTurns != 0; }
bool TUnit::IsInProduction() const { return InProduction == 1; }

void TUnit::SetSubUnitsHalted(bool flag) {
  for (const auto& subUnit : subUnits_) {
    if (flag && subUnit->Halted == 0) subUnit->Halted = 1;
    if (!flag && subUnit->Halted == 1) subUnit->Halted = 0;
  }
}

void TUnit::RollActivation(bool skipIfActive) {
  if (skipIfActive && Activated == 1) return;
  const TSubUnit* leader = GetLeader();
  if (!leader) return;
  int32_t rating = leader->Strategic();
  // A leader with this ability only acts where his side holds enough of the
  // region: the weaker the allied control, the likelier he stays idle.
  if (const TAbiSubU* ability = leader->GetBestAbility(ActivationAbilityScope, ActivationAbilityKind);
      ability && ability->Def && ability->Def->Params[ActivationControlParam] == 1) {
    const TRegion* region = GetRegion();
    const int32_t control = region ? region->GetAlliedControl() : 0;
    if (control < Dice(100)) rating = 0;
  }
  if (const TFaction* faction = GetFaction(); faction && FactionAILevel(*faction) > 0) rating += ActivLevel;
  if (Activated == 1) rating += ActiveLeaderBonus;
  const int32_t roll = Dice(ActivationDie);
  if (roll == ActivationDie && Dice(ActivationDie) == ActivationDie) {
    Activated = 0;
    return;
  }
  Activated = rating >= roll ? 1 : 0;
}

bool TUnit::CanUseSpecOrder(int32_t order) const {
  if (IsLocked()) return false;
  if (order != OrderFormCommand) {
    WriteLog({"TUnit.CanUseSpecOrder", "The order", order, "is not handled by the function."}, LogError);
    return false;
  }
  if (!IsLeaderOnly() || GetKind() != LandKind) return false;
  if (!(Activated > 0 || FormedFlag == 1)) return false;
  if (HasHQRole() || UnitLeadersIsFormedLevel(FormedLevel)) return false;
  const TSubUnit* leader = GetLeader();
  if (!leader->CanLeadKind(LandKind)) return false;
  const TModel* model = leader->GetModel();
  if (model && model->HasAttribute("*NoPrivRecombine*")) return false;
  // A unit outside any faction has no faction limit on its headquarters.
  const TFaction* faction = GetFaction();
  return !faction || FactionFreeHQSlots(*faction, FormCommandHQLevel) > 0;
}

// The first leader, from the last, that a one-model definition of its own
// could take out of the unit; with skipCombiDefs not one whose definition is
// that of a combination entry.
TSubUnit* TUnit::FindSurplusLeader(bool skipCombiDefs) const {
  if (!UnitDefs) return nullptr;
  for (auto it = subUnits_.rbegin(); it != subUnits_.rend(); ++it) {
    TSubUnit* subUnit = it->get();
    if (!subUnit->IsLeader()) continue;
    const TUnitDef* def = UnitDefs->FindSingleModelDef(subUnit->ModelUID);
    if (!def || def->UID == UnitType) continue;
    bool combiDef = false;
    for (int32_t i = 0; skipCombiDefs && i < GetCombiCount(); ++i) combiDef = combiDef || GetCombiEntryDef(i) == def;
    if (!combiDef) return subUnit;
  }
  return nullptr;
}

bool TUnit::CheckLeaderConsistency() {
  // The phase names a literal text: a string made for it would be built and freed for every unit checked.
  const char* phase = "CheckLeaderConsistency";
  try {
    TGroup* group = GetParentGroup();
    for (const bool firstPhase : {true, false}) {
      phase = firstPhase ? "Multiple Unreferenced Leaders Check" : "Multiple Leaders Check";
      while (group && CountLeaders() > 1) {
        TSubUnit* leader = FindSurplusLeader(firstPhase);
        if (!leader) break;
        const TUnitDef* def = UnitDefs->FindSingleModelDef(leader->ModelUID);
        if (firstPhase) group->UpdateSuspended = 1;
        TUnit* own = group->CreateUnit(def->UID, -2, 4, leader->GetName());
        if (!own) break;
        own->AddSubUnit(leader);
        group->UpdateSuspended = 0;
        group->Update(4);
      }
    }
    CheckConsistency();
  } catch (const std::exception& e) {
    WriteLog({"TUnit.CheckLeaderConsistency", "Exception caught:", e.what(), UID, Name, phase}, LogError);
  }
  return true;
}

void TUnit::CheckConsistency() {
  if (Count() == 1) {
    TSubUnit* only = subUnits_.front().get();
    const TModel* model = only->GetModel();
    const int32_t family = model ? model->Family : -1;
    if (LeadsWithModel(*only, model) || family == FamilyHQ || family == FamilySubordinateHQ) {
      const TUnitDef* def = UnitDefs ? UnitDefs->FindSingleModelDef(only->ModelUID) : nullptr;
      if (def) {
        UnitType = def->UID;
        if (LeadsWithModel(*only, model) && model && !(GetName() == def->Name && only->GetName() == model->Name)) {
          if (FullDebug) {
            WriteLog({"TUnit.CheckConsistency", UID, GetName(), "renamed from UnitDef DB to ", def->Name});
            WriteLog({"TUnit.CheckConsistency", only->UID, only->GetName(), "renamed from Model DB to ", model->Name});
          }
          Name = def->Name;
          only->Name = model->Name;
        }
      } else {
        WriteLog({"TUnit.CheckConsistency", "Unit (UID, Name):", UID, GetName(),
                  "is a SU without corresponding unit in the DB"},
                 FullDebug ? LogError : LogWarning);
      }
      CombiList.clear();
    }
  }
  for (const auto& subUnit : subUnits_) {
    const TModel* model = subUnit->GetModel();
    if (LeadsWithModel(*subUnit, model) && model && model->CustomNames.Count() > 0 && subUnit->Name != model->Name)
      subUnit->Name = model->Name;
  }
}

}  // namespace tolk
