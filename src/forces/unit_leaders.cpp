// Units: their leaders, headquarters roles, command cost, activation test, special order check and leader consistency.
#include <string>

#include "core/log.h"
#include "core/not_built.h"
#include "core/random.h"
#include "forces/command_links.h"
#include "forces/faction_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The rank a headquarters leader needs to command, and an attached one.
constexpr int32_t CommandingHQRank = 3;
constexpr int32_t AttachedCommanderRank = 2;
constexpr int32_t ActivationDie = 6;
constexpr int32_t ActiveLeaderBonus = 1;
// The one special order a unit answers for itself: a leader forming his own command.
constexpr int32_t OrderFormCommand = 30;
constexpr int32_t FormCommandHQLevel = 3;

bool IsFormedLevel(int32_t level) { return level >= 1 && level <= 3; }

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
bool TUnit::HasHQFamily() const { return CountFamily(FamilyHQ) > 0; }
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
  return HasSubHQFamily() || IsFormedLevel(FormedLevel);
}

int32_t TUnit::GetCombiCount() const {
  int32_t count = 0;
  for (const char c : CombiList)
    if (c == '&') ++count;
  return count;
}

int32_t TUnit::GetCommandCost() const {
  if (IsCombiCapable() && GetCombiCount() >= 1) return ldrCommandCostCombiUnit;
  const TUnitDef* def = GetUnitDef();
  return def ? def->CmdCost : 0;
}

bool TUnit::IsSupportUnit() const {
  if (HasHQFamily()) return true;
  for (const auto& subUnit : subUnits_) {
    const TModel* model = subUnit->GetModel();
    if (!model || !model->IsSupport) return false;
  }
  return true;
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
  // The leader abilities that may cancel the rating in regions of weak
  // allied control come with the ability rules; until then none applies.
  TOLK_NOT_BUILT("TSubUnit.GetBestAbility");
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
  if (HasHQRole() || IsFormedLevel(FormedLevel)) return false;
  const TSubUnit* leader = GetLeader();
  if (!leader->CanLeadKind(LandKind)) return false;
  const TModel* model = leader->GetModel();
  if (model && model->HasAttribute("*NoPrivRecombine*")) return false;
  // A unit outside any faction has no faction limit on its headquarters.
  const TFaction* faction = GetFaction();
  return !faction || FactionFreeHQSlots(*faction, FormCommandHQLevel) > 0;
}

}  // namespace tolk
