// Keyed lists with one-line text forms: integer or text values by integer key, rows by text key.
#include "core/keyed_lists.h"

#include <algorithm>
#include <limits>

#include "core/fields.h"
#include "core/strings.h"

namespace tolk {

namespace {

constexpr int32_t KeyedListsMinInt32 = std::numeric_limits<int32_t>::min();
constexpr int32_t KeyedListsMaxInt32 = std::numeric_limits<int32_t>::max();

bool KeyedListsInRange(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

// Sums are made in 64 bits; one beyond 32 bits is held at the nearest limit
// rather than wrapping round to the other sign.
int32_t ClampedSum(int64_t a, int64_t b) { return static_cast<int32_t>(std::clamp<int64_t>(a + b, KeyedListsMinInt32, KeyedListsMaxInt32)); }

// Field n (from 1) of a field list; empty past its end.
std::string_view FieldAt(const std::vector<std::string_view>& fields, int64_t n) {
  return n >= 1 && n <= static_cast<int64_t>(fields.size()) ? fields[static_cast<size_t>(n - 1)]
                                                              : std::string_view();
}

// Field n (from 1) of a row in word mode, as a view into the row.
std::string_view RowField(std::string_view row, int64_t n) {
  if (n < 1) return {};
  size_t p = 0;
  for (int64_t k = 1; p < row.size(); ++k) {
    while (p < row.size() && row[p] == '|') ++p;
    if (p >= row.size()) break;
    const size_t start = p;
    while (p < row.size() && row[p] != '|') ++p;
    if (k == n) return row.substr(start, p - start);
  }
  return {};
}

int32_t RowIntField(std::string_view row, int64_t n) {
  int32_t value = 0;
  return TryParseInteger(RowField(row, n), value) ? value : 0;
}

std::string BuildRow(std::string_view key, const std::vector<int32_t>& values) {
  std::string row(key);
  row += '|';
  for (int32_t value : values) {
    row += IntToText(value);
    row += '|';
  }
  return row;
}

}  // namespace

// ---- TDoubleList ----

void TDoubleList::Add(int32_t key, int32_t value) {
  keys_.Add(key);
  values_.Add(value);
}

void TDoubleList::Clear() {
  keys_.Clear();
  values_.Clear();
}

void TDoubleList::DeleteLast() {
  if (Count() > 0) Delete(Count() - 1);
}

void TDoubleList::Delete(int32_t index) {
  if (index < 0 || index >= Count()) return;
  keys_.Delete(index);
  values_.Delete(index);
}

int32_t TDoubleList::IndexOfKey(int32_t key) const { return keys_.IndexOf(key); }

int32_t TDoubleList::GetValue(int32_t key) const {
  const int32_t index = IndexOfKey(key);
  return index < 0 ? 0 : values_.Get(index);
}

bool TDoubleList::TryGetValue(int32_t key, int32_t& value, int32_t def) const {
  value = def;
  const int32_t index = IndexOfKey(key);
  if (index < 0) return false;
  value = values_.Get(index);
  return true;
}

void TDoubleList::IncValue(int32_t key, int32_t delta) {
  const int32_t index = IndexOfKey(key);
  if (index >= 0) values_.Put(index, ClampedSum(values_.Get(index), delta));
}

void TDoubleList::SetValue(int32_t key, int32_t value, bool accumulate, bool removeNonPositive) {
  const int32_t index = IndexOfKey(key);
  if (index < 0) {
    if (!(removeNonPositive && value < 1)) Add(key, value);
    return;
  }
  const int32_t newValue = accumulate ? ClampedSum(values_.Get(index), value) : value;
  if (removeNonPositive && newValue < 1)
    Delete(index);
  else
    values_.Put(index, newValue);
}

void TDoubleList::AddFrom(const TDoubleList& other, bool clear) {
  // Copied first, so that adding a list to itself reads it as it was.
  const TIntList keys = other.keys_;
  const TIntList values = other.values_;
  if (clear) Clear();
  for (int32_t i = 0; i < keys.Count(); ++i) Add(keys.Get(i), values.Get(i));
}

void TDoubleList::Sort(bool descending, bool byValue) { keys_.SortPaired(values_, descending, byValue); }

std::string TDoubleList::Serialize() const {
  if (Count() == 0) return "NULL";
  std::string text;
  for (int32_t i = 0; i < Count(); ++i) {
    AppendNumberThen(text, keys_.Get(i), '|');
    AppendNumberThen(text, values_.Get(i), '|');
  }
  return text;
}

void TDoubleList::UnSerialize(std::string_view text, bool report) {
  Clear();
  const std::string_view trimmed = TrimmedView(text);
  if (trimmed.empty() || trimmed == "NULL" || trimmed == "0" || trimmed == "-1") return;
  // The count includes empty fields while the fields are read in word mode,
  // as every reader of this text form has always done.
  const int64_t count = FieldCount(text, '|');
  if (count % 2 != 0 && report) {
    WriteLog({"TDoubleList.UnSerialize", "lists are not paired, Keys count", keys_.Count(), "Values count",
              values_.Count()},
             LogError);
    return;
  }
  if (count < 2) return;
  // The fields are taken one after the other in word mode, as they come, with
  // no list of them made: pair k is of the fields 2k + 1 and 2k + 2 (an empty
  // text past the last field), for the fields 1, 3 ... up to the count.
  const int64_t pairs = (count + 1) / 2;
  keys_.Reserve(static_cast<int32_t>(pairs));
  values_.Reserve(static_cast<int32_t>(pairs));
  size_t p = 0;
  const auto nextField = [text, &p]() { return NextWord(text, p, [](char c) { return c == '|'; }); };
  for (int64_t k = 0; k < pairs; ++k) {
    int32_t key = KeyedListsMinInt32, value = KeyedListsMinInt32;
    const bool keyRead = TryParseUsualInteger(nextField(), key);
    const bool valueRead = TryParseUsualInteger(nextField(), value);
    if (!(keyRead && valueRead)) {
      if (report) {
        WriteLog({"TDoubleList.UnSerialize", "Invalid string", text}, LogError);
        return;
      }
      if (!keyRead) key = KeyedListsMinInt32;
      if (!valueRead) value = KeyedListsMinInt32;
    }
    Add(key, value);
  }
}

void TDoubleList::AddEltFromString(std::string_view text, bool report, std::string_view context) {
  int32_t key = KeyedListsMinInt32, value = KeyedListsMinInt32;
  const bool keyRead = TryParseInteger(RowField(text, 1), key);
  const bool valueRead = TryParseInteger(RowField(text, 2), value);
  if (!(keyRead && valueRead)) {
    if (report) {
      WriteLog({"TDoubleList.AddEltFromString", "Invalid string", text, context}, LogError);
      return;
    }
    if (!keyRead) key = KeyedListsMinInt32;
    if (!valueRead) value = KeyedListsMinInt32;
  }
  // The two halves change only together here, so they cannot fall out of step.
  Add(key, value);
}

// ---- TMixedDoubleList ----

void TMixedDoubleList::Add(int32_t key, std::string value) {
  keys_.Add(key);
  values_.push_back(std::move(value));
}

void TMixedDoubleList::Clear() {
  keys_.Clear();
  values_.clear();
}

void TMixedDoubleList::Delete(int32_t index) {
  if (index < 0 || index >= Count()) return;
  keys_.Delete(index);
  values_.erase(values_.begin() + index);
}

bool TMixedDoubleList::KeyExists(int32_t key) const { return keys_.IndexOf(key) >= 0; }

void TMixedDoubleList::SetKey(int32_t index, int32_t key) {
  if (KeyedListsInRange(index, values_.size())) keys_.Put(index, key);
}

int32_t TMixedDoubleList::IndexOfValue(std::string_view value, bool caseSensitive) const {
  for (size_t i = 0; i < values_.size(); ++i)
    if (caseSensitive ? values_[i] == value : SameText(values_[i], value)) return static_cast<int32_t>(i);
  return -1;
}

int32_t TMixedDoubleList::GetValueAsInt(int32_t index) const {
  if (!KeyedListsInRange(index, values_.size())) return 0;
  return StrToIntSafe(values_[static_cast<size_t>(index)], true, 0);
}

void TMixedDoubleList::IncValue(int32_t index, int32_t delta) {
  if (!KeyedListsInRange(index, values_.size())) return;
  values_[static_cast<size_t>(index)] = IntToText(ClampedSum(delta, GetValueAsInt(index)));
}

std::string TMixedDoubleList::Serialize(bool replaceAmpersand) {
  std::string text;
  for (int32_t i = 0; i < Count(); ++i) {
    std::string& value = values_[static_cast<size_t>(i)];
    if (replaceAmpersand) ReplaceChar(value, '&', '/');
    AppendNumberThen(text, keys_.Get(i), '|');
    // A "|" inside a value would split it in two when read back and shift
    // every pair after it; it is written as "/" (the list keeps its value).
    if (value.find('|') != std::string::npos) {
      WriteLog({"TMixedDoubleList.Serialize", "Value of key", keys_.Get(i), "holds \"|\", written as \"/\":", value},
               LogWarning);
      std::string written = value;
      ReplaceChar(written, '|', '/');
      text += written;
    } else {
      text += value;
    }
    text += '|';
  }
  return text;
}

void TMixedDoubleList::UnSerialize(std::string_view text, bool report) {
  Clear();
  if (text.empty() || text == "NULL") return;
  const int64_t count = FieldCount(text, '|');
  if (count % 2 != 0 && report) {
    WriteLog({"TMixedDoubleList.UnSerialize", "lists are not paired, Keys count", keys_.Count(), "Values count",
              static_cast<int64_t>(values_.size())},
             LogError);
    return;
  }
  if (count < 2) return;
  // Fields are taken one by one, empty ones included, so that an empty value
  // stays in its pair instead of shifting every field after it.
  const std::vector<std::string_view> fields = ExactFields(text, '|');
  for (int64_t i = 1; i <= count; i += 2) {
    const std::string_view keyField = FieldAt(fields, i);
    int32_t key = KeyedListsMinInt32;
    if (!TryParseInteger(keyField, key)) {
      if (report) {
        WriteLog({"TMixedDoubleList.UnSerialize", "Invalid string", "This value", keyField,
                  "should be a string but is not", "Index of this value", i, "In string: ", text},
                 LogError);
        return;
      }
      key = KeyedListsMinInt32;
    }
    Add(key, std::string(FieldAt(fields, i + 1)));
  }
}

// ---- TTLKStringList ----

std::string TTLKStringList::Get(int32_t index) const {
  return KeyedListsInRange(index, rows_.size()) ? rows_[static_cast<size_t>(index)] : std::string();
}

void TTLKStringList::Delete(int32_t index) {
  if (!KeyedListsInRange(index, rows_.size())) {
    WriteLog({"TTLKStringList.Delete", "List index out of bounds", index, "Count", Count()}, LogError);
    return;
  }
  rows_.erase(rows_.begin() + index);
}

int32_t TTLKStringList::GetIndexOfKey(std::string_view key) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (RowField(rows_[i], 1) == key) return static_cast<int32_t>(i);
  return -1;
}

int32_t TTLKStringList::GetIntValue(std::string_view key, int32_t col, int32_t def) const {
  const int32_t index = GetIndexOfKey(key);
  if (index < 0) return def;
  return RowIntField(rows_[static_cast<size_t>(index)], static_cast<int64_t>(col) + 2);
}

std::string TTLKStringList::GetStrValue(std::string_view key, int32_t col, std::string_view def) const {
  const int32_t index = GetIndexOfKey(key);
  if (index < 0) return std::string(def);
  return std::string(RowField(rows_[static_cast<size_t>(index)], static_cast<int64_t>(col) + 2));
}

std::string TTLKStringList::GetStrValues(std::string_view key) const {
  const int32_t index = GetIndexOfKey(key);
  if (index < 0) return {};
  const std::string_view row = rows_[static_cast<size_t>(index)];
  // The key field is the first field in word mode: skip separators before it.
  const size_t keyStart = row.find_first_not_of('|');
  const size_t keyEnd = keyStart == std::string_view::npos ? std::string_view::npos : row.find('|', keyStart);
  if (keyEnd == std::string_view::npos) return {};
  std::string_view rest = row.substr(keyEnd + 1);
  if (!rest.empty()) rest.remove_suffix(1);
  return std::string(rest);
}

std::string TTLKStringList::GetValuesByIndex(int32_t index) const {
  if (!KeyedListsInRange(index, rows_.size())) {
    WriteLog({"TTLKStringList.GetValuesByIndex", "List index out of bounds", index, "Count", Count()}, LogError);
    return {};
  }
  const std::string& row = rows_[static_cast<size_t>(index)];
  const size_t bar = row.find('|');
  return bar == std::string::npos ? std::string() : row.substr(bar + 1);
}

std::string TTLKStringList::GetKeyFromIndex(int32_t index) const {
  if (!KeyedListsInRange(index, rows_.size())) return {};
  return std::string(RowField(rows_[static_cast<size_t>(index)], 1));
}

void TTLKStringList::AddIntValues(std::string_view key, const std::vector<int32_t>& values,
                                  bool removeWhenFirstNotPositive) {
  const int32_t index = GetIndexOfKey(key);
  if (index < 0) {
    rows_.push_back(BuildRow(key, values));
    return;
  }
  const std::string& row = rows_[static_cast<size_t>(index)];
  std::vector<int32_t> sums;
  sums.reserve(values.size());
  for (size_t col = 0; col < values.size(); ++col)
    sums.push_back(ClampedSum(values[col], RowIntField(row, static_cast<int64_t>(col) + 2)));
  rows_.erase(rows_.begin() + index);
  // With no value given there is no first sum: the row comes back without values.
  if (removeWhenFirstNotPositive && !sums.empty() && sums.front() <= 0) return;
  rows_.push_back(BuildRow(key, sums));
}

std::string TTLKStringList::Serialize() const {
  std::string text;
  for (const std::string& row : rows_) {
    text += row;
    text += '&';
  }
  return text;
}

void TTLKStringList::Unserialize(std::string_view text) {
  Clear();
  if (text.size() <= 1) return;
  const std::vector<std::string_view> fields = WordFields(text, '&');
  for (std::string_view field : fields) rows_.emplace_back(field);
  // Empty fields ("&&") hold no row. Turning each into an empty row, as the
  // count of fields would, adds rows at every save and load.
  const int64_t skipped = FieldCount(text, '&') - static_cast<int64_t>(fields.size());
  if (skipped > 0) WriteLog({"TTLKStringList.Unserialize", "Empty rows skipped:", skipped}, LogWarning);
}

void TTLKStringList::AddVariants(std::span<const LogValue> values) {
  std::string row;
  for (const LogValue& value : values) {
    row += "  ";
    row += value.Text();
  }
  rows_.push_back(std::move(row));
}

// ---- TStr3IntList and TStringLists ----

void TStr3IntList::Add(std::string s, int32_t a, int32_t b, int32_t c) {
  strings_.push_back(std::move(s));
  a_.Add(a);
  b_.Add(b);
  c_.Add(c);
}

void TStringLists::AddRow(std::string s1, std::string s2, std::string s3, std::string s4) {
  lists_[0].push_back(std::move(s1));
  lists_[1].push_back(std::move(s2));
  lists_[2].push_back(std::move(s3));
  lists_[3].push_back(std::move(s4));
}

void TStringLists::ClearAll() {
  for (auto& list : lists_) list.clear();
}

}  // namespace tolk
