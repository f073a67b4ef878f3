// Lists of 32-bit integers: the "|" list of save files, an array of such lists, and a plain list.
#include "core/int_lists.h"

#include <algorithm>
#include <limits>

#include "core/fields.h"
#include "core/log.h"
#include "core/uids.h"

namespace tolk {

namespace {

constexpr int32_t IntListsMinInt32 = std::numeric_limits<int32_t>::min();
constexpr int32_t MaxInt32 = std::numeric_limits<int32_t>::max();

bool InRange(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

void ReportBadIndex(const char* method, int32_t index, size_t count) {
  WriteLog({method, "List index out of bounds", index, "Count", static_cast<int64_t>(count)}, LogError);
}

// Calls visit(field) for each field of s in word mode (runs of d count as
// one, so every field is non-empty) until visit returns false. Unlike
// SplitToList it has no cap on the number of fields: a list written by the
// writers below must read back whole, however long it is.
template <typename Visit>
void IntListsForEachWord(std::string_view s, char d, Visit visit) {
  size_t p = 0;
  while (p < s.size()) {
    while (p < s.size() && s[p] == d) ++p;
    if (p >= s.size()) return;
    const size_t start = p;
    while (p < s.size() && s[p] != d) ++p;
    if (!visit(s.substr(start, p - start))) return;
  }
}

// The strict reader shared by TIntList and TIntegerList: empty fields are
// skipped; a field that StrToIntSafe cannot convert ends the read with a
// warning, keeping the values appended before it.
template <typename Append>
void ReadStrict(std::string_view text, char sep, const char* method, Append append) {
  if (text.empty()) return;
  IntListsForEachWord(text, sep, [&](std::string_view field) {
    if (int32_t value = 0; ReadPlainNumber(field, value)) {
      append(value);
      return true;
    }
    try {
      append(StrToIntSafe(field, false, 0));
      return true;
    } catch (const ConvertError&) {
      WriteLog({method, "Unable to convert", text, "in a numeric"}, LogWarning, ChannelMain);
      return false;
    }
  });
}

std::string JoinWithSeparator(const std::vector<int32_t>& values, char sep) {
  std::string text;
  text.reserve(values.size() * 8);
  for (int32_t value : values) {
    text += IntToText(value);
    text += sep;
  }
  return text;
}

int32_t IntListsClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, IntListsMinInt32, MaxInt32));
}

bool SortedBy(int (*compare)(const TIntObject&, const TIntObject&), const TIntObject& a, const TIntObject& b) {
  return compare(a, b) < 0;
}

}  // namespace

// ---- TIntList ----

void TIntList::Delete(int32_t index) {
  if (!InRange(index, items_.size())) {
    ReportBadIndex("TIntList.Delete", index, items_.size());
    return;
  }
  items_.erase(items_.begin() + index);
}

int32_t TIntList::IndexOf(int32_t value) const {
  const auto found = std::find(items_.begin(), items_.end(), value);
  return found == items_.end() ? -1 : static_cast<int32_t>(found - items_.begin());
}

int32_t TIntList::Get(int32_t index) const {
  if (!InRange(index, items_.size())) {
    ReportBadIndex("TIntList.Get", index, items_.size());
    return 0;
  }
  return items_[static_cast<size_t>(index)];
}

void TIntList::Put(int32_t index, int32_t value) {
  if (!InRange(index, items_.size())) {
    ReportBadIndex("TIntList.Put", index, items_.size());
    return;
  }
  items_[static_cast<size_t>(index)] = value;
}

bool TIntList::Contains(int32_t value, bool sorted) const {
  // An unsorted list is scanned to its end by the library's search, which
  // tests several items a step; the region lists of the areas are asked so
  // for every element's home area.
  if (!sorted) return std::find(items_.begin(), items_.end(), value) != items_.end();
  // With sorted, the scan gives up at the first greater value: exact on an
  // ascending list, and on any other list the same answer whoever asks.
  for (int32_t item : items_) {
    if (item == value) return true;
    if (sorted && item > value) return false;
  }
  return false;
}

bool TIntList::RemoveValue(int32_t value) {
  const auto found = std::find(items_.begin(), items_.end(), value);
  if (found == items_.end()) return false;
  items_.erase(found);
  return true;
}

std::string TIntList::ToSepString(char sep) const { return JoinWithSeparator(items_, sep); }

std::string TIntList::WriteToStr() const { return JoinWithSeparator(items_, '|'); }

void TIntList::SetFromStr(std::string_view text) {
  items_.clear();
  // The count includes empty fields while word mode skips them, so the
  // fields missing at the end read as 0 ("1||2|" gives 1, 2, 0).
  const size_t count = static_cast<size_t>(FieldCount(text, '|'));
  items_.reserve(count);
  IntListsForEachWord(text, '|', [&](std::string_view field) {
    if (items_.size() >= count) return false;
    int32_t value = 0;
    items_.push_back(TryParseInteger(field, value) ? value : 0);
    return true;
  });
  items_.resize(count, 0);
}

void TIntList::ReadFrmStr(std::string_view text, bool clear, char sep) {
  if (clear) items_.clear();
  ReadStrict(text, sep, "TIntList.ReadFrmStr", [this](int32_t value) { items_.push_back(value); });
}

void TIntList::Sort(bool descending) {
  if (items_.empty()) return;
  std::vector<TIntObject> pairs;
  pairs.reserve(items_.size());
  for (int32_t value : items_) pairs.push_back({value, 0});
  const auto compare = descending ? CompareIntDesc : CompareIntAsc;
  std::sort(pairs.begin(), pairs.end(),
            [compare](const TIntObject& a, const TIntObject& b) { return SortedBy(compare, a, b); });
  for (size_t i = 0; i < pairs.size(); ++i) items_[i] = pairs[i].Value;
}

void TIntList::SortPaired(TIntList& other, bool descending, bool byOther) {
  if (items_.empty() || items_.size() != other.items_.size()) return;
  // Paired with itself, every pair is (v, v): a plain sort gives the same order.
  if (&other == this) {
    Sort(descending);
    return;
  }
  std::vector<TIntObject> pairs;
  pairs.reserve(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) pairs.push_back({items_[i], other.items_[i]});
  const auto compare = byOther ? (descending ? ComparePairDesc : ComparePairAsc)
                               : (descending ? CompareIntDesc : CompareIntAsc);
  std::sort(pairs.begin(), pairs.end(),
            [compare](const TIntObject& a, const TIntObject& b) { return SortedBy(compare, a, b); });
  for (size_t i = 0; i < pairs.size(); ++i) {
    items_[i] = pairs[i].Value;
    other.items_[i] = pairs[i].Secondary;
  }
}

void TIntList::ScaleToMax(int32_t max) {
  if (items_.empty()) return;
  int32_t largest = *std::max_element(items_.begin(), items_.end());
  if (largest == 0) largest = 1;
  // The product of two 32-bit values fits in 64 bits. A quotient beyond 32
  // bits (only when the list holds values far below a small largest one,
  // negative ones for instance) is held at the nearest 32-bit limit.
  for (int32_t& value : items_) value = IntListsClampToInt32(static_cast<int64_t>(value) * max / largest);
}

void TIntList::CopyFrom(const TIntList& source) {
  // Clearing first would empty the source too when it is this list.
  if (&source == this) return;
  items_ = source.items_;
}

// ---- TIntListArray ----

TIntListArray::TIntListArray(int32_t n) : lists_(n > 0 ? static_cast<size_t>(n) : 0) {}

void TIntListArray::ClearAll() {
  for (TIntList& list : lists_) list.Clear();
}

void TIntListArray::AddTo(int32_t index, int32_t value) {
  if (InRange(index, lists_.size())) lists_[static_cast<size_t>(index)].Add(value);
}

int32_t TIntListArray::Get(int32_t index, int32_t pos) const {
  if (!InRange(index, lists_.size())) return IntListsMinInt32;
  const TIntList& list = lists_[static_cast<size_t>(index)];
  if (pos < 0 || pos >= list.Count()) return IntListsMinInt32;
  return list.Get(pos);
}

// ---- TIntegerList ----

int32_t TIntegerList::Add(int32_t value) {
  if (Unique && IndexOf(value) >= 0) return Count();
  items_.push_back(value);
  return Count() - 1;
}

int32_t TIntegerList::Get(int32_t index) const {
  if (!InRange(index, items_.size())) {
    ReportBadIndex("TIntegerList.Get", index, items_.size());
    return 0;
  }
  return items_[static_cast<size_t>(index)];
}

void TIntegerList::Put(int32_t index, int32_t value) {
  if (!InRange(index, items_.size())) {
    ReportBadIndex("TIntegerList.Put", index, items_.size());
    return;
  }
  items_[static_cast<size_t>(index)] = value;
}

int32_t TIntegerList::IndexOf(int32_t value) const {
  const auto found = std::find(items_.begin(), items_.end(), value);
  return found == items_.end() ? -1 : static_cast<int32_t>(found - items_.begin());
}

void TIntegerList::SetCapacity(int32_t n) {
  if (n > 0) items_.reserve(static_cast<size_t>(n));
}

void TIntegerList::AddList(const TIntegerList& other) {
  // Read by index up to the count at the start, so that adding a list to
  // itself adds each of its values once.
  const size_t count = other.items_.size();
  items_.reserve(items_.size() + count);
  for (size_t i = 0; i < count; ++i) Add(other.items_[i]);
}

void TIntegerList::Assign(const TIntegerList& other) {
  // Clearing first would empty the source too when it is this list.
  if (&other == this) return;
  Clear();
  items_.reserve(other.items_.size());
  for (int32_t value : other.items_) Add(value);
}

void TIntegerList::Delete(int32_t index) {
  if (!InRange(index, items_.size())) {
    ReportBadIndex("TIntegerList.Delete", index, items_.size());
    return;
  }
  items_.erase(items_.begin() + index);
}

int32_t TIntegerList::Last() const {
  if (items_.empty()) {
    ReportBadIndex("TIntegerList.Last", -1, 0);
    return 0;
  }
  return items_.back();
}

std::string TIntegerList::ToSepString(char sep) const { return JoinWithSeparator(items_, sep); }

void TIntegerList::Unserialize(std::string_view text, bool clear, char sep) {
  if (clear) Clear();
  ReadStrict(text, sep, "TIntegerList.Unserialize", [this](int32_t value) { Add(value); });
}

}  // namespace tolk
