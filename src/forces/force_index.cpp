// The index of the game's force objects by UID.
#include "forces/force_index.h"

#include <unordered_map>

#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

namespace tolk {

namespace {

// Hash maps serve look-ups only; nothing iterates them, so their order never
// decides anything.
template <typename T>
std::unordered_map<int32_t, T*>& Entries() {
  static std::unordered_map<int32_t, T*> entries;
  return entries;
}

template <typename T>
bool Add(T* object) {
  if (!object) return false;
  auto [it, inserted] = Entries<T>().try_emplace(object->UID, object);
  if (inserted || it->second == object) return true;
  it->second = object;
  return false;
}

template <typename T>
void Remove(const T* object) {
  if (!object) return;
  auto& entries = Entries<T>();
  auto it = entries.find(object->UID);
  if (it != entries.end() && it->second == object) entries.erase(it);
}

template <typename T>
T* Find(int32_t uid) {
  auto& entries = Entries<T>();
  auto it = entries.find(uid);
  return it == entries.end() ? nullptr : it->second;
}

}  // namespace

bool TForceIndex::AddGroup(TGroup* group) { return Add(group); }
bool TForceIndex::AddUnit(TUnit* unit) { return Add(unit); }
bool TForceIndex::AddSubUnit(TSubUnit* subUnit) { return Add(subUnit); }
void TForceIndex::RemoveGroup(const TGroup* group) { Remove(group); }
void TForceIndex::RemoveUnit(const TUnit* unit) { Remove(unit); }
void TForceIndex::RemoveSubUnit(const TSubUnit* subUnit) { Remove(subUnit); }
TGroup* TForceIndex::FindGroup(int32_t uid) { return Find<TGroup>(uid); }
TUnit* TForceIndex::FindUnit(int32_t uid) { return Find<TUnit>(uid); }
TSubUnit* TForceIndex::FindSubUnit(int32_t uid) { return Find<TSubUnit>(uid); }
int32_t TForceIndex::GroupCount() { return static_cast<int32_t>(Entries<TGroup>().size()); }
int32_t TForceIndex::UnitCount() { return static_cast<int32_t>(Entries<TUnit>().size()); }
int32_t TForceIndex::SubUnitCount() { return static_cast<int32_t>(Entries<TSubUnit>().size()); }

void TForceIndex::Reset() {
  Entries<TGroup>().clear();
  Entries<TUnit>().clear();
  Entries<TSubUnit>().clear();
}

}  // namespace tolk
