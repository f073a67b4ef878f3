// Lists of 32-bit integers: the "|" list of save files, an array of such lists, and a plain list.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolk {

// The integer list of save and data files: UIDs of regions, stacks and units,
// counters and codes. Its text form is each value in decimal followed by "|".
// Values are held as integers; every text written is the canonical decimal
// form, so nothing is lost against keeping the texts themselves.
class TIntList {
 public:
  TIntList() = default;
  virtual ~TIntList() = default;
  TIntList(const TIntList&) = default;
  TIntList& operator=(const TIntList&) = default;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  void Clear() { items_.clear(); }
  // A bad index is logged and changes nothing.
  void Delete(int32_t index);
  // The first index of the value, or -1.
  int32_t IndexOf(int32_t value) const;

  // Appends and returns the index. (Inline: the region lists of the map are
  // built value by value many times a day of a turn.)
  int32_t Add(int32_t value) {
    items_.push_back(value);
    return Count() - 1;
  }
  // Makes room for n values in all without moving them again; the values are unchanged.
  void Reserve(int32_t n) {
    if (n > 0) items_.reserve(static_cast<size_t>(n));
  }
  // A bad index is logged; Get then gives 0 and Put changes nothing.
  int32_t Get(int32_t index) const;
  void Put(int32_t index, int32_t value);

  // Scans from the start; with sorted, gives up (false) at the first value
  // greater than the one sought, which is exact only on an ascending list.
  bool Contains(int32_t value, bool sorted) const;
  // Deletes the first occurrence; false when there is none.
  bool RemoveValue(int32_t value);

  // Each value followed by sep.
  std::string ToSepString(char sep) const;
  // The save form: each value followed by "|"; the empty list gives "".
  std::string WriteToStr() const;
  // The lenient reader: clears, then one value per field counted in Text
  // (bad or empty fields become 0). Never fails.
  void SetFromStr(std::string_view text);
  // The strict reader: empty fields are skipped, a field with other
  // characters than digits and '-' reads as 0, and a field that still is no
  // integer ("2-3", "-", an overflow) ends the read with a warning, keeping
  // what was read before it.
  void ReadFrmStr(std::string_view text, bool clear, char sep = '|');

  void Sort(bool descending);
  // Sorts this list and other together, pair by pair, by this list's values
  // (then other's) or with byOther the other way round. Nothing happens
  // unless both have the same, non-zero count.
  void SortPaired(TIntList& other, bool descending, bool byOther);
  // Every value v becomes v * max div (the largest value, or 1 when that is 0).
  void ScaleToMax(int32_t max);
  // Clears, then appends every value of source in order. Descendants copy
  // their own fields as well.
  virtual void CopyFrom(const TIntList& source);

  std::vector<int32_t>::const_iterator begin() const { return items_.begin(); }
  std::vector<int32_t>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<int32_t> items_;
};

// A fixed number of integer lists, each owned by the array.
class TIntListArray {
 public:
  // n lists; n of 0 or below gives none.
  explicit TIntListArray(int32_t n);

  void ClearAll();
  // Nothing happens when index is not a list of the array.
  void AddTo(int32_t index, int32_t value);
  // Value pos of list index; -2147483648 when either is out of range.
  int32_t Get(int32_t index, int32_t pos) const;

 private:
  std::vector<TIntList> lists_;
};

// A plain integer list, optionally refusing values it already holds, with a
// text form at any one-character separator.
class TIntegerList {
 public:
  TIntegerList() = default;
  virtual ~TIntegerList() = default;
  TIntegerList(const TIntegerList&) = default;
  TIntegerList& operator=(const TIntegerList&) = default;

  // When set, Add skips a value already in the list.
  bool Unique = false;

  // Appends and returns the new index; with Unique and the value present,
  // appends nothing and returns Count.
  int32_t Add(int32_t value);
  // A bad index is logged; Get then gives 0 and Put changes nothing.
  int32_t Get(int32_t index) const;
  void Put(int32_t index, int32_t value);
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The first index of the value, or -1.
  int32_t IndexOf(int32_t value) const;
  void SetCapacity(int32_t n);

  // Adds every value of other through Add, so that Unique applies.
  virtual void AddList(const TIntegerList& other);
  // Clears, then adds every value of other through Add.
  virtual void Assign(const TIntegerList& other);
  virtual void Clear() { items_.clear(); }
  // A bad index is logged and changes nothing.
  virtual void Delete(int32_t index);
  // The last value; an empty list is logged and gives 0.
  virtual int32_t Last() const;

  // Each value followed by sep.
  std::string ToSepString(char sep) const;
  // The strict reader of TIntList::ReadFrmStr with sep as separator, adding through Add.
  void Unserialize(std::string_view text, bool clear, char sep);

  std::vector<int32_t>::const_iterator begin() const { return items_.begin(); }
  std::vector<int32_t>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<int32_t> items_;
};

}  // namespace tolk
