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
    if (!entry.empty() && list.find(std::string(entry) + "|") != 0 &&
        list.find("|" + std::string(entry) + "|") == std::string::npos)
      list.append(entry).append("|");
    start = end + 1;
  }
}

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

bool TGroup::HasForeignNationTag(std::string_view text) const {
  std::string foreign;
  GetForeignNationTags(foreign);
  return AnyEntry(foreign, [&](std::string_view entry) { return text.find(entry) != std::string_view::npos; });
}











TUnit* TGroup::GetLargestUnit() const {
  TUnit* best = nullptr;
  for (int32_t i = 0; i < Count(); ++i)
    if (!best || GetUnit(i)->GetHits(false) > best->GetHits(false)) best = GetUnit(i);
  return best;
}

TUnit* TGroup::GetStrongestUnit(bool skipLocked) const {
  TUnit* best = nullptr;
  for (int32_t i = 0; i < Count(); ++i) {
    TUnit* unit = GetUnit(i);
    if (skipLocked && unit->IsLocked()) continue;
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
  return static_cast<int32_t>(sum / std::max(1, n));
}

int32_t TGroup::GetTroopQuality() const {
  BuildSubUnitList();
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
