// Keyed lists with one-line text forms: integer or text values by integer key, rows by text key.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"

namespace tolk {

// Integer key to integer value, pair by pair in two parallel lists. Keys are
// meant to be unique but only SetValue keeps them so; lookups take the first
// pair of a key. Text form: key "|" value "|" for each pair, "NULL" when empty.
class TDoubleList {
 public:
  // The two halves, read by index. They are changed only through the list,
  // so that they always hold the same count.
  const TIntList& Keys() const { return keys_; }
  const TIntList& Values() const { return values_; }

  // Appends a pair, without looking for the key.
  void Add(int32_t key, int32_t value);
  int32_t Count() const { return keys_.Count(); }
  void Clear();
  void DeleteLast();
  // Nothing happens when index is not a pair of the list.
  void Delete(int32_t index);

  int32_t IndexOfKey(int32_t key) const;
  bool HasKey(int32_t key) const { return IndexOfKey(key) >= 0; }
  // 0 when the key is absent.
  int32_t GetValue(int32_t key) const;
  // value := def, or the key's value (and true) when the key is present.
  bool TryGetValue(int32_t key, int32_t& value, int32_t def) const;
  // Nothing happens when the key is absent.
  void IncValue(int32_t key, int32_t delta);
  // Sets (or with accumulate adds to) the key's value, appending a missing
  // key; with removeNonPositive a pair whose value would fall below 1 is
  // removed or never added.
  void SetValue(int32_t key, int32_t value, bool accumulate, bool removeNonPositive);
  // Appends every pair of other, after clearing this list when asked.
  void AddFrom(const TDoubleList& other, bool clear);
  // By key, or with byValue by value; ties by the other member.
  void Sort(bool descending, bool byValue);

  std::string Serialize() const;
  // Clears, then reads a text written by Serialize. An empty or blank text,
  // "NULL", "0" and "-1" give an empty list. With report, an odd number of
  // fields or a field that is not an integer is logged and ends the read;
  // without, a bad field reads as -2147483648.
  void UnSerialize(std::string_view text, bool report);
  // Appends the pair held by the first two fields of text.
  void AddEltFromString(std::string_view text, bool report, std::string_view context);

 private:
  TIntList keys_;
  TIntList values_;
};

// Integer key to text value, pair by pair in two parallel lists; a key may
// have several pairs. Text form: key "|" value "|" for each pair, "" when
// empty. A value cannot hold "|" in the text: it is written as "/".
class TMixedDoubleList {
 public:
  const TIntList& Keys() const { return keys_; }
  const std::vector<std::string>& Values() const { return values_; }

  void Add(int32_t key, std::string value);
  void Clear();
  int32_t Count() const { return keys_.Count(); }
  // Nothing happens when index is not a pair of the list.
  void Delete(int32_t index);

  bool KeyExists(int32_t key) const;
  // The key at index becomes key; nothing happens when index is out of range.
  void SetKey(int32_t index, int32_t key);
  // The first index of the value, or -1; without caseSensitive, ASCII letters
  // compare regardless of case.
  int32_t IndexOfValue(std::string_view value, bool caseSensitive) const;
  // The value at index as an integer; 0 when it is none or index is out of range.
  int32_t GetValueAsInt(int32_t index) const;
  // The value at index becomes the decimal text of delta plus GetValueAsInt;
  // nothing happens when index is out of range.
  void IncValue(int32_t index, int32_t delta);

  // With replaceAmpersand, every "&" of a value becomes "/", in the list too,
  // so that the text can sit inside an "&"-separated one.
  std::string Serialize(bool replaceAmpersand);
  // Clears, then reads a text written by Serialize; "" and "NULL" give an
  // empty list. With report, an odd number of fields or a key that is not an
  // integer is logged and ends the read; without, a bad key reads as
  // -2147483648.
  void UnSerialize(std::string_view text, bool report);

 private:
  TIntList keys_;
  std::vector<std::string> values_;
};

// Rows made of a text key and values, each field followed by "|" (the key K
// with the values 3 and 5 is the row "K|3|5|"). Keys compare exactly. Text
// form: each row followed by "&".
class TTLKStringList {
 public:
  int32_t Count() const { return static_cast<int32_t>(rows_.size()); }
  void Clear() { rows_.clear(); }
  // The row at index; empty when index is out of range.
  std::string Get(int32_t index) const;
  // A bad index is logged and changes nothing.
  void Delete(int32_t index);

  // The index of the first row whose first field is key, or -1.
  int32_t GetIndexOfKey(std::string_view key) const;
  // Value col (0 is the first after the key) of the key's row as an integer:
  // def when there is no such row, 0 when the value is missing or no integer.
  int32_t GetIntValue(std::string_view key, int32_t col, int32_t def) const;
  // Value col of the key's row (empty when missing); def when there is no such row.
  std::string GetStrValue(std::string_view key, int32_t col, std::string_view def) const;
  // The key's row without the key, its "|" and the final character ("3|5"
  // for "K|3|5|"); empty when there is no such row.
  std::string GetStrValues(std::string_view key) const;
  // Everything after the first "|" of row index; empty when there is none.
  std::string GetValuesByIndex(int32_t index) const;
  // The first field of row index; empty when index is out of range.
  std::string GetKeyFromIndex(int32_t index) const;
  // Adds values to the key's row column by column (a missing row is appended
  // with the values as given). The changed row moves to the end, keeping only
  // as many columns as values were given; with removeWhenFirstNotPositive it
  // is removed instead when its first sum is 0 or below.
  void AddIntValues(std::string_view key, const std::vector<int32_t>& values, bool removeWhenFirstNotPositive);

  std::string Serialize() const;
  // Clears, then reads a text written by Serialize; a text of at most one
  // character gives an empty list.
  void Unserialize(std::string_view text);
  // Appends a report row without key: each value's text after two blanks.
  void AddVariants(std::span<const LogValue> values);
  void AddVariants(std::initializer_list<LogValue> values) {
    AddVariants(std::span<const LogValue>(values.begin(), values.size()));
  }

 private:
  std::vector<std::string> rows_;
};

// A text and three integers per row, in four parallel lists.
class TStr3IntList {
 public:
  void Add(std::string s, int32_t a, int32_t b, int32_t c);
  int32_t Count() const { return static_cast<int32_t>(strings_.size()); }
  const std::vector<std::string>& Strings() const { return strings_; }
  const TIntList& A() const { return a_; }
  const TIntList& B() const { return b_; }
  const TIntList& C() const { return c_; }

 private:
  std::vector<std::string> strings_;
  TIntList a_, b_, c_;
};

// Four parallel text lists, filled row by row.
class TStringLists {
 public:
  void AddRow(std::string s1, std::string s2, std::string s3, std::string s4);
  void ClearAll();
  const std::array<std::vector<std::string>, 4>& Lists() const { return lists_; }

 private:
  std::array<std::vector<std::string>, 4> lists_;
};

}  // namespace tolk
