// Stacks: the counts of combat, support and class units, the flat sub-unit count, garrison and halted queries, and the weighted unit picks that damage uses.
#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "core/random_bag.h"
#include "forces/composition_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// One unit counted: 1, or its command cost (at least 1) when weighted.
int32_t UnitWeight(const TUnit& unit, bool weighted) { return weighted ? std::max(1, unit.GetCommandCost()) : 1; }

bool GroupUnitCountsInClassSet(const TCodeSet& classes, int32_t member) {
  return member >= 0 && member < 256 && classes.test(static_cast<size_t>(member));
}

bool HasHits(const TUnit& unit) { return unit.GetHits(false) > 0; }

// Weight of a unit in the damage picks: min(255, hits) when weighted, else 1.
double PickWeight(const TUnit& unit, bool weighted) {
  return weighted ? std::min(255, unit.GetHits(false)) : 1.0;
}

}  // namespace

int32_t TGroup::GetSubUnitCount() const {
  int32_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += GetUnit(i)->Count();
  return total;
}

int32_t TGroup::CountCombatUnits(bool weighted) const {
  int32_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    if (!unit.IsSupportUnit() && !unit.IsLeaderOnly() && HasHits(unit)) total += UnitWeight(unit, weighted);
  }
  return total;
}

int32_t TGroup::CountSupportUnits(bool weighted) const {
  int32_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    if (unit.IsSupportUnit() && !unit.IsLeaderOnly() && HasHits(unit)) total += UnitWeight(unit, weighted);
  }
  return total;
}

int32_t TGroup::CountUnitsOfClasses(const TCodeSet& classes, bool weighted) const {
  int32_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    if (!unit.IsLeaderOnly() && GroupUnitCountsInClassSet(classes, unit.GetClass())) total += UnitWeight(unit, weighted);
  }
  return total;
}

bool TGroup::IsAllSupport() const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k)
      if (!unit.GetSubUnit(k)->IsSupport()) return false;
  }
  return true;
}

bool TGroup::HasGarrisonUnitIn(int32_t regionUID) const {
  const int32_t kind = GetKind();
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    if (!unit.IsLeaderOnly() && unit.GetKind() == kind && unit.GarrisonRegion == regionUID) return true;
  }
  return false;
}

bool TGroup::HasHaltedSubUnit() const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k)
      if (unit.GetSubUnit(k)->Halted != 0) return true;
  }
  return false;
}

void TGroup::ClearSubUnitsHalted() {
  for (int32_t i = 0; i < Count(); ++i) {
    TUnit& unit = *GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k) unit.GetSubUnit(k)->Halted = 0;
  }
}

TUnit* TGroup::PickUnitByHits(bool combatOnly, bool weighted) const {
  TRandomBag bag;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    if (unit.IsLeaderOnly()) continue;
    if (combatOnly && unit.IsSupportUnit()) continue;
    bag.Add(unit.UID, false, PickWeight(unit, weighted));
  }
  const int32_t uid = bag.Pick();
  return uid == TRandomBag::Empty ? nullptr : GetUnitByUID(uid, true);
}

TUnit* TGroup::PickNonCombatUnit(bool skipLoneLeaders, bool weighted) const {
  TRandomBag bag;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    const bool combat = !unit.IsSupportUnit() && !unit.IsLeaderOnly();
    if (combat) continue;
    if (skipLoneLeaders && unit.IsLeaderOnly()) continue;
    bag.Add(unit.UID, false, PickWeight(unit, weighted));
  }
  const int32_t uid = bag.Pick();
  return uid == TRandomBag::Empty ? nullptr : GetUnitByUID(uid, true);
}

int32_t TGroup::GetAvgCohesionPct() const { return GetAvgCohesionPct(nullptr); }

namespace {

// The mean of the units' cohesion percentages, pure leaders left out, their maxima worked out through the scope.
int32_t StackCohesionPctIn(const TGroup& group, std::span<const std::unique_ptr<TUnit>> units, TMaxCohesionScope& scope,
                           const TGroup::TSortPowers* noted) {
  int64_t sum = 0;
  int32_t counted = 0;
  // The percentages the sort of this refresh worked out follow the order of the elements, as the powers do.
  const bool standing = group.NotedPowersStand(noted) && noted->CohesionPcts.size() == noted->Powers.size();
  TUnit::TNotedCohesion known;
  if (standing) known = {&noted->Powers, &noted->CohesionPcts, 0};
  for (const auto& unitHeld : units) {
    const TUnit& unit = *unitHeld;
    if (unit.IsLeaderOnly()) continue;
    sum += unit.GetAvgCohesionPct(scope, standing ? &known : nullptr);
    ++counted;
  }
  if (counted == 0) return 100;
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(sum) / counted));
}

}  // namespace

int32_t TGroup::GetAvgCohesionPct(const TSortPowers* noted) const {
  if (!rulCohesion || Count() == 0) return 100;
  // Working out percentages changes no morale: the faction's terms are found once for the whole stack.
  TMaxCohesionScope scope;
  return StackCohesionPctIn(*this, units_, scope, noted);
}

int32_t TGroup::GetAvgCohesionPct(TMaxCohesionScope& scope) const {
  if (!rulCohesion || Count() == 0) return 100;
  return StackCohesionPctIn(*this, units_, scope, nullptr);
}

// The new stack is made by the faction at the first slow unit; the units
// join it one by one, and the source always keeps at least one unit.
TGroup* TGroup::SplitSlowUnits(int32_t maxRatio, bool shelter) {
  TFaction* faction = GetFaction();
  TGroup* slow = nullptr;
  for (int32_t i = Count() - 1; i >= 0 && Count() > 1; --i) {
    TUnit* unit = GetUnit(i);
    if (!unit || unit->GetMoveRatio() > maxRatio) continue;
    if (!slow) {
      if (!faction) return nullptr;
      TGroupStruc record;
      InitGroupStruc(record);
      record.StartGameSpace = StartGameSpace;
      record.StartSubSpace = StartSubSpace;
      record.EndGameSpace = StartGameSpace;
      record.EndSubSpace = StartSubSpace;
      record.FactionUID = FactionUID;
      record.Posture = Posture;
      record.Entrenchment = Entrenchment;
      slow = FactionCreateGroup(*faction, record, GetKind());
      if (!slow) return nullptr;
      slow->InStructure = InStructure;
      slow->SetUnitLocks(GetMaxLockTurns());
    }
    slow->AddUnit(unit, 4);
    if (shelter) {
      const TRegionCmns* commons = map_links::GameRegionCommons();
      const TRegionCmn* here = commons ? commons->Get(slow->StartSubSpace) : nullptr;
      if (here && here->Structures.GetCityScapeStruc()) slow->SetInStructure(1);
    }
  }
  if (slow) slow->UpdateName();
  return slow;
}

}  // namespace tolk
