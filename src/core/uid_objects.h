// The base record of identified objects, its owning list, and the generic rows of typed arrays.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tolk {

// The base of every record identified by a UID. It sets no defaults of its
// own: each descendant's constructor gives its fields their values (usually
// UID -1, Kind -1, Name "InvalidString"). The members are still
// value-initialised, as a fresh record is zero-filled, so that a descendant
// that leaves a field alone reads 0 or an empty text, never garbage.
class TUIDObject {
 public:
  virtual ~TUIDObject() = default;

  int32_t UID = 0;   // -1 means none
  int32_t Kind = 0;  // subtype code of the descendant; -1 means none
  std::string Name;
  std::string Text;
  // Set by a caller on every item just before it sorts with CompareSortValue.
  int32_t SortValue = 0;
};

// An owning list of UID records, in the order they were added until someone
// sorts it. A list searched with FastFind must be sorted by ascending UID.
class TUIDObjectList {
 public:
  using Items = std::vector<std::unique_ptr<TUIDObject>>;
  using Compare = int (*)(const TUIDObject&, const TUIDObject&);

  TUIDObjectList() = default;
  virtual ~TUIDObjectList() = default;
  TUIDObjectList(const TUIDObjectList&) = delete;
  TUIDObjectList& operator=(const TUIDObjectList&) = delete;
  TUIDObjectList(TUIDObjectList&&) = default;
  TUIDObjectList& operator=(TUIDObjectList&&) = default;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The item at index, or nullptr when index is not in 0..Count-1. Tables
  // wrap this with their own checks and messages. (Inline: the tables are
  // read this way for every sub-unit many times a day of a turn.)
  TUIDObject* Get(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < items_.size() ? items_[static_cast<size_t>(index)].get()
                                                                     : nullptr;
  }
  // The item at index uid when it carries that UID, as a table's own look-up
  // finds it where it stands, without a search or a log line; else nullptr.
  TUIDObject* HeldAtItsPlace(int32_t uid) const {
    TUIDObject* item = Get(uid);
    return item && item->UID == uid ? item : nullptr;
  }
  bool HoldsAtItsPlace(int32_t uid) const { return HeldAtItsPlace(uid) != nullptr; }
  // Takes ownership and returns the index; a null item is refused (-1).
  int32_t Add(std::unique_ptr<TUIDObject> item);
  // Takes ownership and puts the item in UID order, after any item of the same
  // UID, and returns its index; the list must be sorted by UID. A null item is
  // refused (-1).
  int32_t InsertByUID(std::unique_ptr<TUIDObject> item);
  // Takes ownership of items given in ascending UID order and puts them where
  // InsertByUID one by one would (each after any listed item of the same UID),
  // in one pass over the list instead of a shift of its tail per item; the
  // list must be sorted by UID. Null items are refused (logged); items out of
  // order are inserted one by one.
  void InsertSortedByUID(Items items);
  // Frees the item at index; a bad index is logged and changes nothing.
  void Delete(int32_t index);
  void Clear() { items_.clear(); }

  // True (with a log line) when an item already carries the UID. Linear: it
  // runs while a table is loading, before the table is sorted.
  bool IsRedundant(int32_t uid) const;
  // A stable sort, so that items that compare equal keep their order.
  void Sort(Compare compare);
  // The index of the item with the UID, or -1; the list must be sorted by UID.
  int32_t FastFind(int32_t uid) const;

  Items::const_iterator begin() const { return items_.begin(); }
  Items::const_iterator end() const { return items_.end(); }

 private:
  Items items_;
};

// A record of four arrays for callers that need an ad-hoc row. The Ptrs are
// references to objects owned elsewhere: nothing frees what they point at.
class TClassGen {
 public:
  TClassGen(int32_t nStrs, int32_t nInts, int32_t nInt64s, int32_t nPtrs);

  std::vector<void*> Ptrs;
  std::vector<int64_t> Int64s;
  std::vector<int32_t> Ints;
  std::vector<std::string> Strs;
};

// An owning list of TClassGen rows.
class TListGen {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Takes ownership and returns the index; a null item is refused (-1).
  int32_t Add(std::unique_ptr<TClassGen> item);
  // The row at index, or nullptr when index is not in 0..Count-1.
  TClassGen* Get(int32_t index) const;
  // Appends a new row with arrays of those lengths; returns its index.
  int32_t AddNew(int32_t nStrs, int32_t nInts, int32_t nInt64s, int32_t nPtrs);
  void Delete(int32_t index);
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TClassGen>> items_;
};

}  // namespace tolk
