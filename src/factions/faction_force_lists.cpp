// A faction's stack labels and free numbers, and the two sorted work lists of its units and stacks.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "factions/stack_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The number a name carries: its first run of digits when the faction numbers
// with digits, else the Roman numeral it starts with; -1 when there is none.
int32_t NameNumber(std::string_view name, bool digits) {
  if (digits) return ExtractNumber(name);
  // The numeral is read where it stands: its letters count the same in either case.
  const size_t length = LeadingRomanLength(name);
  if (length == 0) return -1;
  const int32_t value = RomanToInt(name.substr(0, length));
  return value > 0 ? value : -1;
}

// The lowest positive integer not in used. With n numbers used, one of 1 to n + 1 is free, so a mark for each of
// these finds it in one pass over the list, without sorting it.
int32_t LowestFree(const std::vector<int32_t>& used) {
  const size_t candidates = used.size() + 1;
  std::vector<bool> taken(candidates, false);
  for (int32_t number : used)
    if (number >= 1 && static_cast<size_t>(number) <= candidates) taken[static_cast<size_t>(number) - 1] = true;
  size_t free = 0;
  while (taken[free]) ++free;
  return static_cast<int32_t>(free + 1);
}

// The marks of the numbers the stacks of a faction carry, for the lowest one free. At most one number per stack is
// marked, so with room for one more than the stacks the lowest free one is always within it: marking as the stacks
// are walked finds it without first listing the numbers.
class FreeNumberMarks {
 public:
  explicit FreeNumberMarks(size_t stacks) : taken_(stacks + 1, 0) {}
  void Mark(int32_t number) {
    if (number >= 1 && static_cast<size_t>(number) <= taken_.size()) taken_[static_cast<size_t>(number) - 1] = 1;
  }
  int32_t LowestFree() const {
    size_t free = 0;
    while (taken_[free]) ++free;
    return static_cast<int32_t>(free + 1);
  }

 private:
  std::vector<char> taken_;
};

// Every "¤" of the pattern in turn becomes the leader's name.
std::string WithLeader(const std::string& pattern, TSubUnit* leader) {
  if (!leader) return pattern;
  const std::string name = leader->GetName();
  std::string text;
  for (char c : pattern) {
    if (c == '\xA4') text += name;
    else text += c;
  }
  return text;
}

// The sort key of a text: the first three 8-bit character codes, the smaller
// the codes the larger the key. With the digit rule a text that begins with
// one digit 1-9 followed by a non-digit counts as if "00" stood in front.
int64_t TextKey(std::string text, bool digitRule) {
  while (text.size() < 3) text += ' ';
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (digitRule && text[0] >= '1' && text[0] <= '9' && !isDigit(text[1])) text.insert(0, "00");
  const auto code = [&text](size_t i) { return static_cast<int64_t>(static_cast<unsigned char>(text[i])); };
  return 16776705 - (code(0) * 65535 + code(1) * 255 + code(2));
}

// The name a unit sorts by: its leader's or its own, without a nobility
// prefix's first characters.
std::string SortName(TUnit& unit) {
  TSubUnit* leader = unit.GetLeader();
  std::string name = leader ? leader->GetName() : unit.GetName();
  const auto dropWhenFound = [&name](const char* mark, size_t count) {
    if (UpperCase(name).find(mark) != std::string::npos) name.erase(0, std::min(count, name.size()));
  };
  dropWhenFound("VON", 4);
  dropWhenFound("LORD", 5);
  dropWhenFound("SIR", 4);
  return name;
}

// More than half of the unit's sub-units are of the families.
bool MostlyOf(const TUnit& unit, std::initializer_list<int32_t> families) {
  TCodeSet set;
  for (int32_t family : families) set.set(static_cast<size_t>(family));
  return 2 * static_cast<int64_t>(unit.CountFamilies(set)) > unit.Count();
}

bool HasAnyOf(const TUnit& unit, std::initializer_list<int32_t> families) {
  TCodeSet set;
  for (int32_t family : families) set.set(static_cast<size_t>(family));
  return unit.CountFamilies(set) > 0;
}

bool UnitPasses(const TUnit& unit, int32_t filter) {
  if (filter == -1) return true;
  const TSubUnit* leader = unit.GetLeader();
  if (filter == 0) return leader && leader->IsLandLeader();
  if (filter == 198) return leader && leader->IsNavalLeader();
  switch (filter) {
    case 11:
      if (rulCommandChain == 2) return HasAnyOf(unit, {11});
      if (rulCommandChain == 1) return unit.GetLeaderRank() == 3;
      return true;
    case 12: return unit.IsCombiCapable();
    case 23:
    case 42: return MostlyOf(unit, {filter});
    case 31: return unit.GetClass() == 1;
    case 33: case 34: case 62: case 63: case 64: case 72: case 73: case 74: case 75: case 76:
      return unit.GetUniformFamily() == filter;
    case 52: return MostlyOf(unit, {52, 54, 55});
    case 53: return MostlyOf(unit, {53, 56, 57, 66});
    case 61: return MostlyOf(unit, {62, 63, 64});
    case 91: return unit.GetClass() == 6;
    case 92: return HasAnyOf(unit, {92, 96, 98});
    case 93: return MostlyOf(unit, {93, 97});
    case 94: return MostlyOf(unit, {94, 99});
    case 95: return MostlyOf(unit, {95, 100});
    default: return true;
  }
}

// The unit's sort value by the key; false when the unit has none.
// The power is asked through the list's scope.
bool UnitSortValue(TUnit& unit, const TRegion& region, int32_t sortKey, int64_t& value, TPowerScope& powerScope) {
  TSubUnit* first = unit.GetSubUnit(0);
  const bool needsFirst = sortKey == 0 || sortKey == 6 || (sortKey >= 9 && sortKey <= 13);
  if (needsFirst && !first) {
    value = 0;
    return sortKey != 0;  // the region key counts only units with sub-units
  }
  switch (sortKey) {
    case 0: value = TextKey(region.GetName(), false) + first->GetLeaderRank(); return true;
    case 1: value = TextKey(SortName(unit), true); return true;
    case 2: value = unit.Count(); return true;
    case 3: value = unit.GetHits(false); return true;
    case 4: value = unit.GetClass(); return true;
    case 5: value = unit.GetPower(powerScope); return true;
    case 6: value = first->GetExpLevel(); return true;
    case 7: value = unit.GetTotalCurrentSupplies(0); return true;
    case 8: value = unit.GetTotalCurrentSupplies(1); return true;
    case 9: value = static_cast<int64_t>(first->GetLeaderRank()) * 255 - first->GetSeniority() + 100; return true;
    case 10: value = first->Strategic(); return true;
    case 11: value = first->Offensive(); return true;
    case 12: value = first->Defensive(); return true;
    case 13: value = static_cast<int64_t>(first->Assault(true)) * (unit.HasLeader() ? 100 : 1); return true;
    case 14: value = UnitAvgCohesion(unit); return true;
    default: return false;
  }
}

bool GroupPasses(const TGroup& group, int32_t filter) {
  const auto anyUnit = [&group](bool locked) {
    for (int32_t i = 0; i < group.Count(); ++i)
      if (group.GetUnit(i)->IsLocked() == locked) return true;
    return false;
  };
  switch (filter) {
    case 501: return StackHasUnitOfDomain(group, LandKind, true);
    case 502: return StackHasUnitOfDomain(group, NavalKind, true);
    case 503: return group.GetSupplyPercent(0) <= 30 && !group.IsLeadersOnly();
    case 504: return group.GetSupplyPercent(1) <= 30 && !group.IsLeadersOnly();
    case 505: return StackAvgStrengthPct(group) <= 30;
    case 506: return StackAvgCohesionPct(group) <= 30;
    case 507: return group.GetCmdPenalty() >= 5;
    case 508: return !group.IsIndependent();
    case 509: return group.IsIndependent();
    case 510: return anyUnit(false);
    case 511: return anyUnit(true);
    default: return true;
  }
}

bool GroupSortValue(TGroup& group, const TRegion& region, int32_t sortKey, int64_t& value) {
  switch (sortKey) {
    case 0:
      value = TextKey(region.GetName(), false);
      return group.Count() > 0;
    case 1: value = TextKey(group.GetName(), true); return true;
    case 2: value = group.Count(); return true;
    case 3: value = StackAvgStrengthPct(group); return true;
    case 4: value = StackPower(group); return true;
    case 5: value = group.GetSupplyPercent(0); return true;
    case 7: value = StackAvgCohesionPct(group); return true;
    case 8: value = group.GetCmdPenalty(); return true;
    default: return false;  // no value: the list ends empty
  }
}

// Sorts the (value, UID) pairs by value descending, ties by UID descending.
void SortPairs(std::vector<std::pair<int64_t, int32_t>>& pairs) {
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second > b.second;
  });
}

}  // namespace

// ---- Labels and numbers ----

std::string TFaction::GetGroupLabel(TGroup& group, bool forceLand) {
  TSubUnit* leader = group.GetLeader();
  const bool attached = group.IsAttachedToHQ();
  std::string label;
  if (forceLand || group.GetKind() == LandKind) {
    // Only the name of the leader's rank is read: each is a text of the faction's, read afresh when asked.
    using NameOfRank = std::string (TFaction::*)() const;
    const auto byRank = [&](NameOfRank rank1, NameOfRank rank2, NameOfRank rank3) {
      const int32_t rank = leader->GetLeaderRank();
      return WithLeader((this->*(rank == 1 ? rank1 : rank == 2 ? rank2 : rank3))(), leader);
    };
    const TUnit* only = group.Count() == 1 ? group.GetUnit(0) : nullptr;
    if (attached) {
      label = WithLeader(GetHQStackName(), leader);
    } else if (leader && only && only->IsLeaderOnly() && only->Count() == 1) {
      label = leader->GetName();
    } else if (RegionIsUncolonized(group.StartSubSpace)) {
      if (!leader)
        label = group.GetCommandNeed() < ldrCommandMaximaRank2 ? GetColoName() : GetForceName();
      else
        label = byRank(&TFaction::GetLeader1ColoForceName, &TFaction::GetLeader2ColoForceName,
                       &TFaction::GetLeader3ColoForceName);
    } else if (!leader) {
      label = group.GetCommandNeed() < ldrCommandMaximaRank2 ? GetDetachName() : GetForceName();
    } else {
      label = byRank(&TFaction::GetLeader1ForceName, &TFaction::GetLeader2ForceName, &TFaction::GetLeader3ForceName);
    }
  } else {
    label = leader ? WithLeader(GetLeaderFleetName(), leader) : GetFleetName();
  }
  if ((leader && !attached) || (attached && GetHQStackName().find('\xA4') != std::string::npos)) return label;
  const TSubUnit* first = nullptr;
  for (int32_t i = 0; i < group.Count() && !first; ++i) first = group.GetUnit(i)->GetSubUnit(0);
  if (!first || !first->GetModel()) return label;
  const std::string nation = first->GetNationTag();
  if (nation.empty() || GetNativeTag().find(nation) == std::string::npos) return label;
  const int32_t number = GetFreeGroupNumber(group);
  return (GetGroupNumbering() != 0 ? IntToText(number) : IntToRoman(number)) + ". " + label;
}

// The number each stack's shown name carries, with the stack's kind and whether it is attached to a headquarters,
// read once for a naming pass rather than again for every stack the pass numbers. Naming a stack changes its own
// name only: no other stack's name, kind or attachment, and no stack is made or freed. So the entry of the stack
// named is read again after it, and the whole table only if the list of stacks has changed all the same.
struct TFaction::TNamingPass {
  struct Entry {
    int32_t Number = -1;
    bool Naval = false;
    bool Attached = false;
  };
  size_t Current = 0;  // the position of the stack being named
  bool Read = false;   // read at the first number asked for, as most passes ask none
  bool Digits = false;
  uint64_t StackListAt = 0;
  std::vector<Entry> Entries;

  void ReadOne(const TGroup& group, size_t index) {
    Entry& entry = Entries[index];
    entry.Number = NameNumber(group.ShownName(), Digits);
    entry.Naval = group.GetKind() != LandKind;
    entry.Attached = group.IsAttachedToHQ();
  }
  void ReadAll(const std::vector<std::unique_ptr<TGroup>>& stacks, bool digits, uint64_t stackListAt) {
    Digits = digits;
    StackListAt = stackListAt;
    Entries.assign(stacks.size(), Entry());
    for (size_t i = 0; i < stacks.size(); ++i) ReadOne(*stacks[i], i);
    Read = true;
  }
};

void TFaction::UpdateGroupNames() {
  TNamingPass pass;
  TNamingPass* const outer = namingPass_;
  namingPass_ = &pass;
  try {
    const std::vector<TGroup*> groups = Groups();
    for (size_t i = 0; i < groups.size(); ++i) {
      pass.Current = i;
      groups[i]->UpdateName();
      if (pass.Read && pass.StackListAt == stackListChanges_ && i < stacks_.size() && stacks_[i].get() == groups[i])
        pass.ReadOne(*groups[i], i);
    }
  } catch (...) {
    namingPass_ = outer;
    throw;
  }
  namingPass_ = outer;
}

int32_t TFaction::GetFreeGroupNumber(const TGroup& group) const {
  const bool digits = GetGroupNumbering() != 0;
  const bool naval = group.GetKind() != LandKind;
  const bool attached = group.IsAttachedToHQ();
  TNamingPass* pass = namingPass_;
  if (pass && pass->Current < stacks_.size() && stacks_[pass->Current].get() == &group) {
    if (!pass->Read || pass->Digits != digits || pass->StackListAt != stackListChanges_)
      pass->ReadAll(stacks_, digits, stackListChanges_);
    FreeNumberMarks taken(pass->Entries.size());
    for (size_t i = 0; i < pass->Entries.size(); ++i) {
      const TNamingPass::Entry& other = pass->Entries[i];
      if (i == pass->Current || other.Naval != naval) continue;
      if (attached && !other.Attached) continue;
      taken.Mark(other.Number);
    }
    return taken.LowestFree();
  }
  FreeNumberMarks taken(stacks_.size());
  for (const auto& other : stacks_) {
    if (other.get() == &group || (other->GetKind() != LandKind) != naval) continue;
    if (attached && !other->IsAttachedToHQ()) continue;
    taken.Mark(NameNumber(other->ShownName(), digits));
  }
  return taken.LowestFree();
}

int32_t TFaction::GetFreeUnitNumber(int32_t kind) const {
  const bool digits = GetUnitNumbering() != 0;
  std::vector<int32_t> used;
  for (const auto& group : stacks_)
    for (int32_t i = 0; i < group->Count(); ++i) {
      const TUnit* unit = group->GetUnit(i);
      if (unit->GetKind() == kind) used.push_back(NameNumber(unit->GetOwnName(), digits));
    }
  return LowestFree(used);
}

// ---- Work lists ----

void TFaction::BuildUnitsList(int32_t sortKey, int32_t filter) {
  UnitsWorkList.clear();
  std::vector<std::pair<int64_t, int32_t>> pairs;
  // Testing and valuing a unit changes no element: the units' powers share one scope.
  TPowerScope powerScope;
  for (int32_t r = 0; r < Regions->Count(); ++r) {
    TRegion* region = Regions->Get(r);
    for (TGroup* group : region->Groups)
      for (int32_t i = 0; i < group->Count(); ++i) {
        TUnit* unit = group->GetUnit(i);
        int64_t value = 0;
        if (UnitPasses(*unit, filter) && UnitSortValue(*unit, *region, sortKey, value, powerScope))
          pairs.emplace_back(value, unit->UID);
      }
  }
  SortPairs(pairs);
  for (const auto& [value, uid] : pairs)
    if (TUnit* unit = GetUnitByUID(uid, true)) UnitsWorkList.push_back(unit);
}

void TFaction::BuildGroupsList(int32_t sortKey, int32_t filter) {
  GroupsWorkList.clear();
  std::vector<std::pair<int64_t, int32_t>> pairs;
  for (int32_t r = 0; r < Regions->Count(); ++r) {
    TRegion* region = Regions->Get(r);
    for (TGroup* group : region->Groups) {
      int64_t value = 0;
      if (GroupPasses(*group, filter) && GroupSortValue(*group, *region, sortKey, value))
        pairs.emplace_back(value, group->UID);
    }
  }
  SortPairs(pairs);
  for (const auto& [value, uid] : pairs)
    if (TGroup* group = GetGroupByUID(uid, true)) GroupsWorkList.push_back(group);
}

}  // namespace tolk
