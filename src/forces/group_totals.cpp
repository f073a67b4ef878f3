// Stacks: the nation tag queries and the picks and averages of units and sub-units read by the battle, supply and display code.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "definitions/terrains.h"
#include "forces/models.h"
#include "forces/movement_links.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Appends each entry of a "|" list that the list does not hold yet.
void AddEntries(std::string& list, std::string_view entries) {
  size_t start = 0;
  while (start < entries.size()) {
    size_t end = entries.find('|', start);
    if (end == std::string_view::npos) end = entries.size();
    const std::string_view entry = entries.substr(start, end - start);
    // Held entries end in "|", so a match must sit at the very start or follow another "|". With
    // "GER|AUS|" held, "US" is still added: "US|" is found at 5, not 0, and "|US|" is not found.
    if (!entry.empty() && list.find(std::string(entry) + "|") != 0 &&
        list.find("|" + std::string(entry) + "|") == std::string::npos)
      list.append(entry).append("|");
    // Steps over the separator; when the last entry has no "|" after it, this lands past the end
    // and stops the loop.
    start = end + 1;
  }
}

// Hands the non-empty entries of a "|" list to fits in order and stops at the first one it
// accepts. An empty list gives false.
template <typename Fn>
bool AnyEntry(std::string_view list, Fn&& fits) {
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find('|', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view entry = list.substr(start, end - start);
    if (!entry.empty() && fits(entry)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

void TGroup::GetLeaderNations(std::string& list) const {
  list.clear();
  for (int32_t i = 0; i < Count(); ++i) AddEntries(list, GetUnit(i)->GetLeaderNations());
}

// Rebuilds the list from the unit definitions of the stack's own kind, in unit order and without
// repeats. Units with no definition or of another kind add nothing.
void TGroup::GetUnitNationTags(std::string& list) const {
  list.clear();
  const int32_t kind = GetKind();
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnitDef* def = GetUnit(i)->GetUnitDef();
    if (def && def->GetKind() == kind) AddEntries(list, def->NationTag);
  }
}

void TGroup::GetForeignNationTags(std::string& list) const {
  std::string tags, leaders;
  GetUnitNationTags(tags);
  GetLeaderNations(leaders);
  list.clear();
  // AnyEntry serves as a plain loop here: the callback returns false so that no tag ends the walk
  // early, and the result is dropped. The entries are views into the local tags, which stays
  // unchanged while list grows.
  AnyEntry(tags, [&](std::string_view tag) {
    if (leaders.find(tag) == std::string::npos) AddEntries(list, tag);
    return false;
  });
}

bool TGroup::MatchesUnitTags(std::string_view list) const {
  std::string leaders;
  GetLeaderNations(leaders);
  return AnyEntry(list, [&](std::string_view entry) { return leaders.find(entry) != std::string::npos; });
}

// Looks for a wanted tag that this stack lacks, comparing whole tags. With own "A|B|C|", a
// reference of "A|C|" passes and one of "A|D|" fails.
bool TGroup::HasUnitTags(const TGroup& reference) const {
  std::string own, wanted;
  GetUnitNationTags(own);
  reference.GetUnitNationTags(wanted);
  const bool missing = AnyEntry(wanted, [&](std::string_view tag) {
    return !AnyEntry(own, [&](std::string_view mine) { return mine == tag; });
  });
  // A reference without tags would have nothing missing, so the first test turns that case into
  // false.
  return !wanted.empty() && !missing;
}

bool TGroup::HasForeignNationTag(std::string_view text) const {
  std::string foreign;
  GetForeignNationTags(foreign);
  return AnyEntry(foreign, [&](std::string_view entry) { return text.find(entry) != std::string_view::npos; });
}

namespace {

template <typename Fn>
int32_t SumUnits(const TGroup& group, Fn&& value) {
  // Summed in 64 bits: a total past the 32-bit range stops at its top.
  int64_t sum = 0;
  for (int32_t i = 0; i < group.Count(); ++i) sum += value(*group.GetUnit(i));
  return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

// An empty stack also gives true, which is why the strength and condition averages below report
// 100 for it.
bool GroupTotalsAllLeaderOnly(const TGroup& group) {
  for (int32_t i = 0; i < group.Count(); ++i)
    if (!group.GetUnit(i)->IsLeaderOnly()) return false;
  return true;
}

// The mean fire modifier of the troops (classes other than 5) in the region's
// terrain and weather; 100 counts as unchanged.
int32_t AvgFireMod(const TGroup& group, int32_t regionUID, bool attack) {
  const TTerrainDef* terrain = RegionDefs ? RegionDefs->GetTerrainDef(regionUID) : nullptr;
  // No region table or no terrain gives 0, not the neutral 100, so callers must be ready for it.
  if (!terrain) return 0;
  const int32_t weather = movement_links::RegionWeather(regionUID);
  int64_t sum = 0;
  int32_t counted = 0;
  // Has to come before the loop, which reads SubUnits; GetTroopQuality keeps the same order.
  group.BuildSubUnitList();
  for (const TSubUnit* subUnit : group.SubUnits) {
    const TModel* model = subUnit->GetModel();
    if (!model || subUnit->IsPureLeader() || model->ModelClass == 5) continue;
    sum += attack ? terrain->GetATKFire(weather, model->ModelClass, 1) : terrain->GetDEFFire(weather, model->ModelClass, 1);
    ++counted;
  }
  // The divisor is at least 1, so a stack with nothing counted gives 0. The division drops the
  // fraction: 100, 100 and 75 sum to 275 and give 91.
  return static_cast<int32_t>(sum / std::max(1, counted));
}

}  // namespace

int32_t TGroup::GetTotalMen() const { return SumUnits(*this, [](const TUnit& u) { return u.GetTotalMen(); }); }
int32_t TGroup::GetTotalGuns() const { return SumUnits(*this, [](const TUnit& u) { return u.GetTotalGuns(); }); }
int32_t TGroup::GetTotalHorses() const { return SumUnits(*this, [](const TUnit& u) { return u.GetTotalHorses(); }); }
int32_t TGroup::GetTotalPlanes() const { return SumUnits(*this, [](const TUnit& u) { return u.GetTotalPlanes(); }); }
int32_t TGroup::GetTotalArmoured() const {
  return SumUnits(*this, [](const TUnit& u) { return u.GetTotalArmoured(); });
}
int32_t TGroup::GetTotalVehicles() const {
  return SumUnits(*this, [](const TUnit& u) { return u.GetTotalVehicles(); });
}
int32_t TGroup::GetTotalShipHits() const { return SumUnits(*this, [](const TUnit& u) { return u.GetTotalShips(); }); }

int32_t TGroup::GetAvgStrengthPct(bool strengthMode) const {
  if (GroupTotalsAllLeaderOnly(*this)) return 100;
  int64_t sum = 0;
  int32_t counted = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    // Class 5 units are left out here, while GetAvgConditionPct counts them.
    if (unit.IsLeaderOnly() || unit.GetClass() == 5) continue;
    sum += unit.GetStrengthPct(strengthMode);
    ++counted;
  }
  // Reached with nothing counted when the stack holds only class 5 units, with or without leaders;
  // that reads as full strength. Otherwise the fraction is dropped: 80 and 95 give 87.
  return counted == 0 ? 100 : static_cast<int32_t>(sum / counted);
}

int32_t TGroup::GetAvgConditionPct(bool mode) const {
  if (GroupTotalsAllLeaderOnly(*this)) return 100;
  int64_t sum = 0;
  int32_t troops = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    if (unit.IsLeaderOnly()) continue;
    sum += unit.GetConditionPct(mode);
    ++troops;
  }
  // The early return above leaves at least one unit that is not leader-only, so the divisor of 1
  // is just a guard.
  return static_cast<int32_t>(sum / std::max(1, troops));
}

// Unlike the percentage averages, this one counts leader-only units in both the sum and the
// divisor.
int32_t TGroup::GetAvgCohesion() const {
  if (Count() == 0) return 0;
  const int32_t sum = SumUnits(*this, [](const TUnit& u) { return u.GetAvgCohesion(); });
  // In the default rounding mode nearbyint takes halves to the even number: a sum of 5 over 2
  // units gives 2, and 7 over 2 gives 4.
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(sum) / Count()));
}

int32_t TGroup::GetAvgAtkFireMod(int32_t regionUID) const { return AvgFireMod(*this, regionUID, true); }

int32_t TGroup::GetAvgDefFireMod(int32_t regionUID) const { return AvgFireMod(*this, regionUID, false); }

// The comparison is strict, so the earliest unit wins a tie. An empty stack gives nullptr.
TUnit* TGroup::GetLargestUnit() const {
  TUnit* best = nullptr;
  for (int32_t i = 0; i < Count(); ++i)
    if (!best || GetUnit(i)->GetHits(false) > best->GetHits(false)) best = GetUnit(i);
  return best;
}

// Returns nullptr when the stack is empty or, with skipLocked, when every unit is locked. Equal
// power keeps the earlier unit.
TUnit* TGroup::GetStrongestUnit(bool skipLocked) const {
  TUnit* best = nullptr;
  for (int32_t i = 0; i < Count(); ++i) {
    TUnit* unit = GetUnit(i);
    if (skipLocked && unit->IsLocked()) continue;
    if (!best || unit->GetPower() > best->GetPower()) best = unit;
  }
  return best;
}

TUnit* TGroup::GetStrongestFreeUnit(bool freeOnly) const {
  TUnit* best = nullptr;
  for (int32_t i = 0; i < Count(); ++i) {
    TUnit* unit = GetUnit(i);
    // Tests LockTurns directly where GetStrongestUnit asks IsLocked(); any value other than 0
    // rules the unit out.
    if (freeOnly && unit->LockTurns != 0) continue;
    if (!best || unit->GetPower() > best->GetPower()) best = unit;
  }
  return best;
}

int32_t TGroup::GetAvgCombatPower() const {
  int64_t sum = 0;
  int32_t n = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit* unit = GetUnit(i);
    if (!unit->IsCombatUnit()) continue;
    sum += unit->GetPower();
    ++n;
  }
  // Without combat units the sum is 0 and the divisor 1, so the result is 0.
  return static_cast<int32_t>(sum / std::max(1, n));
}

// Lies halfway between the mean and the best sub-unit, so one strong sub-unit lifts the whole
// stack. Values of 4, 5 and 9 have a mean of 6 and a best of 9; 7.5 rounds to 8.
int32_t TGroup::GetTroopQuality() const {
  BuildSubUnitList();
  // Keeps the division below from running on a size of 0; an empty stack gets 1.
  if (SubUnits.empty()) return 1;
  int64_t sum = 0;
  int32_t best = 0;
  for (const TSubUnit* subUnit : SubUnits) {
    const int32_t tq = subUnit->TQ();
    sum += tq;
    best = std::max(best, tq);
  }
  const double average = static_cast<double>(sum) / static_cast<double>(SubUnits.size());
  return static_cast<int32_t>(std::nearbyint((average + best) / 2.0));
}

}  // namespace tolk
