// The index of the game's force objects by UID.
#include "forces/force_index.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

namespace tolk {

namespace {

// The objects of one kind by UID, in one array of slots found by the UID's
// hash and the slots after it (open addressing, linear probing): a look-up
// reads one slot or a few neighbours, and registering an object makes no
// allocation of its own, as a node-based map made one per object (the game
// registers and frees a hundred thousand elements at each read of a file).
// An empty slot has no object. An entry taken out is filled by the entries
// after it that its slot would have led to, so that no search stops short
// at a hole. The table doubles when half full. Nothing iterates it, so the
// order of its slots never decides anything.
template <typename T>
class UIDSlots {
 public:
  T* Find(int32_t uid) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = Home(uid);; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (!slot.object) return nullptr;
      if (slot.uid == uid) return slot.object;
    }
  }
  // Registers object under its UID; an entry of another object of that UID
  // is replaced, and false answered.
  bool Add(T* object) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const int32_t uid = object->UID;
    for (size_t i = Home(uid);; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (!slot.object) {
        slot = Slot{uid, object};
        ++count_;
        return true;
      }
      if (slot.uid == uid) {
        if (slot.object == object) return true;
        slot.object = object;
        return false;
      }
    }
  }
  // Takes out the entry of the object's UID while it is this object.
  void Remove(const T* object) {
    if (slots_.empty()) return;
    const int32_t uid = object->UID;
    size_t hole = Home(uid);
    for (;; hole = (hole + 1) & mask_) {
      const Slot& slot = slots_[hole];
      if (!slot.object) return;
      if (slot.uid == uid) break;
    }
    if (slots_[hole].object != object) return;
    // The entries after the hole, up to the next empty slot, move into it
    // when their own slot does not lie between the hole and where they stand.
    for (size_t next = (hole + 1) & mask_;; next = (next + 1) & mask_) {
      const Slot& slot = slots_[next];
      if (!slot.object) break;
      const size_t home = Home(slot.uid);
      const bool reachesHole = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
      if (reachesHole) {
        slots_[hole] = slot;
        hole = next;
      }
    }
    slots_[hole] = Slot{};
    --count_;
  }
  size_t Count() const { return count_; }
  void Clear() {
    slots_ = {};
    mask_ = 0;
    count_ = 0;
  }

 private:
  struct Slot {
    int32_t uid = 0;
    T* object = nullptr;
  };
  // The UID's first slot: its bits mixed by a multiplication, the highest of
  // them taken, so that UIDs counted up one by one spread over the table.
  size_t Home(int32_t uid) const {
    const uint64_t mixed = static_cast<uint64_t>(static_cast<uint32_t>(uid)) * 0x9E3779B97F4A7C15ULL;
    return static_cast<size_t>(mixed >> 32) & mask_;
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (!slot.object) continue;
      size_t i = Home(slot.uid);
      while (slots_[i].object) i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
};

template <typename T>
UIDSlots<T>& Entries() {
  static UIDSlots<T> entries;
  return entries;
}

template <typename T>
bool Add(T* object) {
  if (!object) return false;
  return Entries<T>().Add(object);
}

template <typename T>
void Remove(const T* object) {
  if (!object) return;
  Entries<T>().Remove(object);
}

template <typename T>
T* Find(int32_t uid) {
  return Entries<T>().Find(uid);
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
int32_t TForceIndex::GroupCount() { return static_cast<int32_t>(Entries<TGroup>().Count()); }
int32_t TForceIndex::UnitCount() { return static_cast<int32_t>(Entries<TUnit>().Count()); }
int32_t TForceIndex::SubUnitCount() { return static_cast<int32_t>(Entries<TSubUnit>().Count()); }

void TForceIndex::Reset() {
  Entries<TGroup>().Clear();
  Entries<TUnit>().Clear();
  Entries<TSubUnit>().Clear();
}

}  // namespace tolk
