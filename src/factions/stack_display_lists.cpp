// The faction's stack lists for the map: one counter per region and kind, or piles of stacks that stand close
// together; the grid neighbours of a stack, the next one to select and the collection-point state of a region.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "core/log.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "game/map_anchors.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"

namespace tolk {

namespace {

// Stacks closer than this on both axes form one pile.
constexpr int32_t PileTolerance = 10;
// Names at or after this bound are never chosen as the next stack.
constexpr const char* NextGroupNameBound = "ZZZZZ";

// The bonuses favour an HQ stack but do not guarantee it: one of weight 50 counts 1050, which
// beats 900 and loses to 1200.
int32_t DisplayWeight(const TGroup& group) {
  int32_t weight = group.GetKind() == 2 ? group.Count() : group.GetTotalWeight();
  if (group.IsHQStack()) weight += 1000;
  if (group.IsAttachedToHQ()) weight += 100;
  return weight;
}

}  // namespace

// Without rebuild, a non-empty list is kept, even one that BuildPiledDisplayGroups left, since
// both fill DisplayGroups. The list holds bare pointers, so it has to be rebuilt once stacks come
// or go.
void TFaction::BuildRegionDisplayGroups(bool rebuild) {
  if (!DisplayGroups.empty() && !rebuild) return;
  DisplayGroups.clear();
  if (!Regions) return;
  for (int32_t r = 0; r < Regions->Count(); ++r) {
    const TRegion* record = Regions->Get(r);
    if (!record || record->Groups.empty()) continue;
    for (int32_t kind = 0; kind <= 2; ++kind) {
      TGroup* best = nullptr;
      int32_t bestWeight = 0;
      for (TGroup* group : record->Groups) {
        group->Piled = false;
        if (group->GetKind() != kind) continue;
        // Stacks of this kind in a structure are all listed and do not compete for the region's
        // counter.
        if (group->InStructure != 0) {
          DisplayGroups.push_back(group);
          continue;
        }
        const int32_t weight = DisplayWeight(*group);
        if (!best || weight > bestWeight) {
          best = group;
          bestWeight = weight;
        }
      }
      if (best) DisplayGroups.push_back(best);
    }
  }
}

// Walks the sorted stacks from the end and compares each only with the last counter listed, so the
// sort by region and position is what brings a pile's members together. The selected stack is left
// out of the walk and handled after it.
void TFaction::BuildPiledDisplayGroups(TGroup* selected) {
  DisplayGroups.clear();
  std::vector<TGroup*> stacks = Groups();
  // The UID as last key settles ties, so stacks at one position are piled the same way each time.
  std::sort(stacks.begin(), stacks.end(), [](const TGroup* a, const TGroup* b) {
    return std::make_tuple(a->StartSubSpace, a->StartY, a->StartX, a->InStructure, a->DisplayHandle, a->UID) <
           std::make_tuple(b->StartSubSpace, b->StartY, b->StartX, b->InStructure, b->DisplayHandle, b->UID);
  });
  const TRegionCmns* commons = map_links::GameRegionCommons();
  for (auto it = stacks.rbegin(); it != stacks.rend(); ++it) {
    TGroup* group = *it;
    group->PileCount = 1;
    group->Piled = true;
    if (group == selected) continue;
    if (group->IsMoving()) {
      DisplayGroups.push_back(group);
      // Counted on the grid; stacks that later join this counter do not add to it.
      group->PileCount = CountGridGroups(group);
      group->Piled = false;
      continue;
    }
    // Nothing is piled in the selected stack's region, so the search after the walk finds each
    // neighbour as a counter of its own.
    if (selected && group->StartSubSpace == selected->StartSubSpace) {
      DisplayGroups.push_back(group);
      group->Piled = false;
      group->PileCount = CountGridGroups(group);
      continue;
    }
    const int32_t kind = group->GetKind();
    if (kind == 0 && group->InStructure != 0) {
      DisplayGroups.push_back(group);
      continue;
    }
    if (kind == 2 && commons && commons->GetHarbor(group->StartSubSpace)) {
      DisplayGroups.push_back(group);
      continue;
    }
    if (DisplayGroups.empty()) {
      DisplayGroups.push_back(group);
      group->Piled = false;
      continue;
    }
    TGroup* last = DisplayGroups.back();
    // Distance is measured to the counter, not to the stack that joined last: with a counter at Y
    // 100, a stack at 92 joins, but one at 85 is 15 away and starts a new pile. Exactly 10 still
    // joins.
    if (group->StartSubSpace != last->StartSubSpace || std::abs(group->StartY - last->StartY) > PileTolerance ||
        std::abs(group->StartX - last->StartX) > PileTolerance || last->InStructure != 0) {
      DisplayGroups.push_back(group);
      group->Piled = false;
      continue;
    }
    // The stack joins the last counter's pile and is not drawn on its own.
    if (!last->IsMoving()) ++last->PileCount;
  }
  if (!selected) return;
  int32_t count = 1;
  for (auto it = DisplayGroups.begin(); it != DisplayGroups.end(); ++it) {
    TGroup* entry = *it;
    if (entry->StartSubSpace != selected->StartSubSpace || std::abs(entry->StartY - selected->StartY) >= PileTolerance ||
        std::abs(entry->StartX - selected->StartX) >= PileTolerance)
      continue;
    // A standing selection takes over the count of the first counter near it, and that counter
    // leaves the list; the break is needed because erase invalidates the iterator. A moving
    // selection removes nothing and takes its own grid count.
    if (!selected->IsMoving()) {
      count = entry->PileCount;
      DisplayGroups.erase(it);
      break;
    }
    count = CountGridGroups(selected);
  }
  selected->PileCount = count;
  // Another faction's selected stack gets its count but is not listed here.
  if (selected->FactionUID == UID) DisplayGroups.push_back(selected);
  selected->Piled = false;
}

// Counts the stacks of the group's region at a grid distance of 0 or 1, the group itself included
// when the region lists it. Failures return 0; out is cleared first, but an exception during the
// walk can leave it partly filled.
int32_t TFaction::GetGridListGroups(TGroup* group, std::vector<TGroup*>* out) {
  if (out) out->clear();
  if (!group) return 0;
  try {
    if (group->StartGameSpace != -1) {
      WriteLog({"TFaction.GetGridListGroups", "Group", group->GetName(), ", not on main map"}, LogCritical);
      return 0;
    }
    TRegion* record = Regions ? Regions->Fetch(group->StartSubSpace, false) : nullptr;
    if (!record) {
      WriteLog({"TFaction.GetGridListGroups", "Group", group->GetName(), ", region not found"}, LogCritical);
      // The list asks for the record, so the next question finds it.
      if (out && Regions) Regions->Fetch(group->StartSubSpace, true);
      return 0;
    }
    int32_t count = 0;
    for (TGroup* other : record->Groups) {
      if (GetGridDistance(group->StartX, group->StartY, other->StartX, other->StartY) > 1) continue;
      ++count;
      if (out) out->push_back(other);
    }
    return count;
  } catch (const std::exception&) {
    WriteLog({"TFaction.GetGridListGroups", "Initialization error"}, LogCritical);
    return 0;
  }
}

// With no list to fill, a missing region is not fetched a second time.
int32_t TFaction::CountGridGroups(TGroup* group) { return GetGridListGroups(group, nullptr); }

// Steps through the grid neighbours by name and wraps around: with A, B and C together, B leads to
// C and C to A. Without a candidate the stack itself is returned, so the result is null only for a
// null argument.
TGroup* TFaction::GetNextGroup(TGroup* group) {
  if (!group) return nullptr;
  if (group->StartGameSpace != -1) {
    WriteLog({"TFaction.GetNextGroup", "Group", group->GetName(), ", not on main map"}, LogCritical);
    return group;
  }
  TRegion* record = Regions ? Regions->Fetch(group->StartSubSpace, false) : nullptr;
  if (!record) {
    WriteLog({"TFaction.GetNextGroup", "Group", group->GetName(), ", region not found"}, LogCritical);
    return group;
  }
  if (record->Groups.size() == 1) return group;
  const std::string own = group->GetName();
  TGroup* after = nullptr;   // the smallest name above the stack's own
  TGroup* lowest = nullptr;  // the smallest name of all, for the wrap to the start
  for (TGroup* other : record->Groups) {
    if (other == group) continue;
    if (GetGridDistance(group->StartX, group->StartY, other->StartX, other->StartY) > 1) continue;
    const std::string name = other->GetName();
    // Byte order, as the names are compared everywhere else.
    if (name.compare(NextGroupNameBound) >= 0) continue;
    if (name.compare(own) > 0 && (!after || name.compare(after->GetName()) < 0)) after = other;
    if (!lowest || name.compare(lowest->GetName()) < 0) lowest = other;
  }
  if (after) return after;
  return lowest ? lowest : group;
}

// Gives 2 for a collection point, 1 near one and 0 otherwise. The answer is kept in the region's
// common record, where -1 means not yet known, so a change of collection points shows only after
// that field is set back to -1.
int32_t TFaction::GetCollectionPointState(int32_t regionUID) {
  TRegionCmns* commons = map_links::GameRegionCommons();
  TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  if (common && common->CollectionPointCache != -1) return common->CollectionPointCache;
  TRegion* record = Regions ? Regions->Fetch(regionUID, false) : nullptr;
  int32_t state = 0;
  if (record && record->IsCollectionPoint(true))
    state = 2;
  else if (record && record->IsNearCollectionPoint(true))
    state = 1;
  if (common) common->CollectionPointCache = state;
  return state;
}

}  // namespace tolk
