// The index of the game's force objects by UID.
#include "forces/force_index.h"

#include <cstdint>
#include <type_traits>
#include <vector>

#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

namespace tolk {

namespace {

// A table of objects by UID: one array of slots, a UID placed at its hashed
// slot or the first free one after it. A look-up reads one or two slots side
// by side where a node-based map reads a bucket and a node apart; an index of
// every sub-unit of a large game is read at every look-up and freeing.
// Nothing iterates it, so the placement never decides anything.
template <typename T>
class TUIDTable {
 public:
  TUIDTable() = default;
  TUIDTable(const TUIDTable&) = delete;
  TUIDTable& operator=(const TUIDTable&) = delete;
  // An object freed at the program's exit, after the table, finds it empty.
  ~TUIDTable() { count_ = 0; }

  T* Find(int32_t uid) const {
    if (count_ == 0) return nullptr;
    for (size_t i = Home(uid);; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (!slot.Object) return nullptr;
      if (slot.UID == uid) return slot.Object;
    }
  }

  // Registering a UID held by another object replaces the entry and answers false.
  bool Add(T* object) {
    if (!object) return false;
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    for (size_t i = Home(object->UID);; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (!slot.Object) {
        slot = {object->UID, object};
        ++count_;
        return true;
      }
      if (slot.UID == object->UID) {
        const bool same = slot.Object == object;
        slot.Object = object;
        return same;
      }
    }
  }

  // Only while the entry is this object. The slots after it that would have
  // been placed at or before the freed one move back into it, so that every
  // UID stays reachable from its hashed slot without a gap in between.
  // Answers whether the entry was this object's and is gone.
  bool Remove(const T* object) {
    if (!object || count_ == 0) return false;
    size_t i = Home(object->UID);
    for (;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (!slot.Object) return false;
      if (slot.UID == object->UID) break;
    }
    if (slots_[i].Object != object) return false;
    --count_;
    for (size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
      if (!slots_[j].Object) break;
      const size_t home = Home(slots_[j].UID);
      // The entry at j may fill the hole at i when its home is not in (i, j].
      const bool fills = i <= j ? (home <= i || home > j) : (home <= i && home > j);
      if (!fills) continue;
      slots_[i] = slots_[j];
      i = j;
    }
    slots_[i] = Slot{};
    return true;
  }

  size_t Size() const { return count_; }

  // Back to no table at all: the next entry makes one of the first size.
  void Clear() {
    std::vector<Slot>().swap(slots_);
    count_ = 0;
    mask_ = 0;
    shift_ = 64;
  }

 private:
  struct Slot {
    int32_t UID = 0;
    T* Object = nullptr;  // nil: a free slot
  };

  // Fibonacci hashing: the top bits of the UID times 2^64 / phi, so that runs
  // of close UIDs spread over the table.
  size_t Home(int32_t uid) const {
    return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(uid)) * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  void Grow() {
    const size_t capacity = slots_.empty() ? 64 : slots_.size() * 2;
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    mask_ = capacity - 1;
    shift_ = 64;
    for (size_t c = capacity; c > 1; c >>= 1) --shift_;
    count_ = 0;
    for (const Slot& slot : old)
      if (slot.Object) Add(slot.Object);
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
  size_t mask_ = 0;
  int shift_ = 64;
};

// The tables are made before any code runs (they need no work to be made)
// and freed after everything the program made, so that a stack freed at the
// program's exit finds its table. Reached as plain objects, not through a
// function's own static, each look-up and freeing of a large game's
// hundreds of thousands does not first ask whether the table is made yet.
constinit TUIDTable<TGroup> groupEntries;
constinit TUIDTable<TUnit> unitEntries;
constinit TUIDTable<TSubUnit> subUnitEntries;

template <typename T>
TUIDTable<T>& Entries() {
  if constexpr (std::is_same_v<T, TGroup>)
    return groupEntries;
  else if constexpr (std::is_same_v<T, TUnit>)
    return unitEntries;
  else
    return subUnitEntries;
}

template <typename T>
bool Add(T* object) {
  return Entries<T>().Add(object);
}

template <typename T>
bool Remove(const T* object) {
  return Entries<T>().Remove(object);
}

template <typename T>
T* Find(int32_t uid) {
  return Entries<T>().Find(uid);
}

}  // namespace

// An object remembers that it was given to the index (even when another object held its UID and the entry went to
// it later), and forgets it only once a removal took its entry out, so that its freeing skips the table only where
// the table cannot hold it.
bool TForceIndex::AddGroup(TGroup* group) {
  if (group) group->inForceIndex_ = true;
  return Add(group);
}
bool TForceIndex::AddUnit(TUnit* unit) {
  if (unit) unit->inForceIndex_ = true;
  return Add(unit);
}
bool TForceIndex::AddSubUnit(TSubUnit* subUnit) {
  if (subUnit) subUnit->inForceIndex_ = true;
  return Add(subUnit);
}
void TForceIndex::RemoveGroup(const TGroup* group) {
  if (Remove(group)) group->inForceIndex_ = false;
}
void TForceIndex::RemoveUnit(const TUnit* unit) {
  if (Remove(unit)) unit->inForceIndex_ = false;
}
void TForceIndex::RemoveSubUnit(const TSubUnit* subUnit) {
  if (Remove(subUnit)) subUnit->inForceIndex_ = false;
}
TGroup* TForceIndex::FindGroup(int32_t uid) { return Find<TGroup>(uid); }
TUnit* TForceIndex::FindUnit(int32_t uid) { return Find<TUnit>(uid); }
TSubUnit* TForceIndex::FindSubUnit(int32_t uid) { return Find<TSubUnit>(uid); }
int32_t TForceIndex::GroupCount() { return static_cast<int32_t>(Entries<TGroup>().Size()); }
int32_t TForceIndex::UnitCount() { return static_cast<int32_t>(Entries<TUnit>().Size()); }
int32_t TForceIndex::SubUnitCount() { return static_cast<int32_t>(Entries<TSubUnit>().Size()); }

void TForceIndex::Reset() {
  Entries<TGroup>().Clear();
  Entries<TUnit>().Clear();
  Entries<TSubUnit>().Clear();
}

}  // namespace tolk
