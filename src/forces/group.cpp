// Stacks: the starting state of a stack and of its records, its unit list, its plain setters, and the storage of stack lists.
#include "forces/group.h"

#include <algorithm>
#include <utility>

#include "core/log.h"
#include "definitions/terrains.h"
#include "forces/unit.h"
#include "settings/settings.h"

namespace tolk {

void InitGroupStruc(TGroupStruc& record) { record = TGroupStruc{}; }

void InitSplitOrder(TSplitOrder& order) { order = TSplitOrder{}; }

void InitDamageOrder(TDamageOrder& order) { order = TDamageOrder{}; }

// The common starting state of both creation paths. The member defaults give
// the empty lists, the not-computed caches (-1 or the lowest integer), no
// intercept target, no headquarters index and the reserve posture 1; the
// per-terrain caches get one not-computed entry per terrain of the terrain
// table (none before it exists, as in a tool or a test). ROE starts at 1 when
// the rules of engagement are played; without them it is never read. The AI
// agendas are made by the computer opponent, which owns their class.
TGroup::TGroup() {
  const int32_t terrainCount = TerrainDefs ? TerrainDefs->Count() : 0;
  TerrainCache.assign(static_cast<size_t>(terrainCount), CacheNotComputed);
  LeaderAbilityCache.assign(static_cast<size_t>(terrainCount), CacheNotComputed);
  UnitAbilityCache.assign(static_cast<size_t>(terrainCount), CacheNotComputed);
  SetROE(1);
}

// The owned lists, records and caches are members; the units go last.
TGroup::~TGroup() = default;

TUnit* TGroup::GetUnit(int32_t index) const {
  return index >= 0 && index < Count() ? units_[static_cast<size_t>(index)].get() : nullptr;
}

// Every rule walks the list by index and reads each unit, so a nil one is
// never put in.
void TGroup::AddUnitRaw(std::unique_ptr<TUnit> unit) {
  if (unit) units_.push_back(std::move(unit));
}

void TGroup::ResetSpecOrderFlags() { SpecOrderFlagsValid = 0; }

int32_t TGroup::GetROE() const { return rulROE ? ROE : 1; }

void TGroup::SetROE(int32_t roe) {
  if (rulROE && ROE != roe) ROE = roe;
}

void TGroup::SetPosture(int32_t posture) {
  if (Posture != posture) Posture = posture;
}

void TGroup::SetInStructure(int32_t value) {
  if (InStructure != value) InStructure = value;
}

void TGroup::SetEntrenchment(int32_t value) {
  if (Entrenchment != value) Entrenchment = value;
}

void TGroup::SetWaitMode(int32_t value) {
  if (WaitMode != value) WaitMode = value;
}

void TGroup::SetTabbed(bool flag) {
  const int32_t value = flag ? 1 : 0;
  if (Tabbed != value) Tabbed = value;
}

bool TGroup::IsTabbed() const { return Tabbed == 1; }

int32_t TGroup::GetGHQStackIndex() const { return GHQStackIndex; }

TIntList& TGroup::GetPath() { return Path; }

// ---- TListGroups ----

void TListGroups::ItemRelease::operator()(TGroup* group) const {
  if (owns) delete group;
}

TListGroups::TListGroups(bool ownsItems) : ownsItems_(ownsItems) {}

// A list of references leaves the stacks to their owners.
TListGroups::~TListGroups() = default;

TGroup* TListGroups::Get(int32_t index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

int32_t TListGroups::Add(std::unique_ptr<TGroup> group) {
  if (!group) return -1;
  if (!ownsItems_) {
    // The stack would have no owner left: it is freed with the refusal.
    WriteLog({"TListGroups.Add", "the list holds references only, group (UID):", group->UID, "refused"}, LogError);
    return -1;
  }
  items_.emplace_back(group.release(), ItemRelease{true});
  return Count() - 1;
}

int32_t TListGroups::Add(TGroup* group) {
  if (!group) return -1;
  if (ownsItems_) {
    // Taking a reference into an owning list would free someone else's stack.
    WriteLog({"TListGroups.Add", "the list owns its groups, reference (UID):", group->UID, "refused"}, LogError);
    return -1;
  }
  items_.emplace_back(group, ItemRelease{false});
  return Count() - 1;
}

bool TListGroups::Remove(const TGroup* group) {
  const auto found =
      std::find_if(items_.begin(), items_.end(), [group](const auto& item) { return item.get() == group; });
  if (found == items_.end()) return false;
  items_.erase(found);
  return true;
}

void TListGroups::Clear() { items_.clear(); }

}  // namespace tolk
