// The base record of identified objects, its owning list, and the generic rows of typed arrays.
#include "core/uid_objects.h"

#include <algorithm>
#include <iterator>

#include "core/log.h"
#include "core/uids.h"
#include "platform/system_info.h"

namespace tolk {

namespace {

bool UidObjectsInRange(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

void UidObjectsReportBadIndex(const char* method, int32_t index, size_t count) {
  WriteLog({method, "List index out of bounds", index, "Count", static_cast<int64_t>(count)}, LogError);
}

// A negative array length is a caller's fault; the array is then left empty.
size_t ArrayLength(int32_t length, const char* which) {
  if (length >= 0) return static_cast<size_t>(length);
  WriteLog({"TClassGen.Create", "Negative length for", which, length}, LogError);
  return 0;
}

}  // namespace

int32_t TUIDObjectList::Add(std::unique_ptr<TUIDObject> item) {
  // Every search and sort reads the items' fields; an empty slot would break them all.
  if (!item) {
    WriteLog({"TUIDObjectList.Add", "Refused a nil item"}, LogError);
    return -1;
  }
  items_.push_back(std::move(item));
  return Count() - 1;
}

int32_t TUIDObjectList::InsertByUID(std::unique_ptr<TUIDObject> item) {
  if (!item) {
    WriteLog({"TUIDObjectList.InsertByUID", "Refused a nil item"}, LogError);
    return -1;
  }
  const int32_t uid = item->UID;
  const auto index = std::upper_bound(items_.begin(), items_.end(), uid,
                                      [](int32_t value, const auto& listed) { return value < listed->UID; }) -
                     items_.begin();
  // The list grows by an empty slot first (the only step that may fail, the
  // item still held here), then every item from the place on moves one slot
  // up, the new item taking the place. They are handed on as plain pointers:
  // the vector's own insertion moved each as an owning pointer, asking of
  // each slot it wrote over whether it held an item to free, which none
  // does, and that shift of a whole map's records made for a new record was
  // most of its making. The items and their order come out the same.
  items_.emplace_back();
  TUIDObject* carried = item.release();
#pragma GCC unroll 4
  for (auto slot = items_.begin() + index; slot != items_.end(); ++slot) {
    TUIDObject* const next = slot->release();
    slot->reset(carried);
    carried = next;
  }
  return static_cast<int32_t>(index);
}

void TUIDObjectList::InsertSortedByUID(Items items) {
  for (const auto& item : items)
    if (!item) WriteLog({"TUIDObjectList.InsertSortedByUID", "Refused a nil item"}, LogError);
  items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
  if (items.empty()) return;
  const auto byUID = [](const auto& a, const auto& b) { return a->UID < b->UID; };
  if (!std::is_sorted(items.begin(), items.end(), byUID)) {
    for (auto& item : items) InsertByUID(std::move(item));
    return;
  }
  // A stable merge takes the listed item first on equal UIDs, as upper_bound does.
  Items merged;
  merged.reserve(items_.size() + items.size());
  std::merge(std::make_move_iterator(items_.begin()), std::make_move_iterator(items_.end()),
             std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()), std::back_inserter(merged),
             byUID);
  items_ = std::move(merged);
}

void TUIDObjectList::Delete(int32_t index) {
  if (!UidObjectsInRange(index, items_.size())) {
    UidObjectsReportBadIndex("TUIDObjectList.Delete", index, items_.size());
    return;
  }
  items_.erase(items_.begin() + index);
}

bool TUIDObjectList::IsRedundant(int32_t uid) const {
  for (const auto& item : items_) {
    if (item->UID != uid) continue;
    // A duplicate is worth stopping for under a debugger; in play it is only noted.
    WriteLog({"TUIDObjectList.IsRedundant on UID", uid}, platform::DebuggerAttached() ? LogError : LogReporting,
             ChannelMain);
    return true;
  }
  return false;
}

void TUIDObjectList::Sort(Compare compare) {
  std::stable_sort(items_.begin(), items_.end(),
                   [compare](const auto& a, const auto& b) { return compare(*a, *b) < 0; });
}

int32_t TUIDObjectList::FastFind(int32_t uid) const { return tolk::FastFind(items_, uid); }

TClassGen::TClassGen(int32_t nStrs, int32_t nInts, int32_t nInt64s, int32_t nPtrs)
    : Ptrs(ArrayLength(nPtrs, "Ptrs"), nullptr),
      Int64s(ArrayLength(nInt64s, "Int64s"), 0),
      Ints(ArrayLength(nInts, "Ints"), 0),
      Strs(ArrayLength(nStrs, "Strs")) {}

int32_t TListGen::Add(std::unique_ptr<TClassGen> item) {
  if (!item) {
    WriteLog({"TListGen.Add", "Refused a nil item"}, LogError);
    return -1;
  }
  items_.push_back(std::move(item));
  return Count() - 1;
}

TClassGen* TListGen::Get(int32_t index) const {
  return UidObjectsInRange(index, items_.size()) ? items_[static_cast<size_t>(index)].get() : nullptr;
}

int32_t TListGen::AddNew(int32_t nStrs, int32_t nInts, int32_t nInt64s, int32_t nPtrs) {
  return Add(std::make_unique<TClassGen>(nStrs, nInts, nInt64s, nPtrs));
}

void TListGen::Delete(int32_t index) {
  if (!UidObjectsInRange(index, items_.size())) {
    UidObjectsReportBadIndex("TListGen.Delete", index, items_.size());
    return;
  }
  items_.erase(items_.begin() + index);
}

}  // namespace tolk
