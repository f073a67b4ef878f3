// Small list routines: file listing for the loaders, text arrays, integer lists read from fields, byte sets.
#pragma once
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"

namespace tolk {

// The same as FindFiles; the definition loaders list their files with it.
std::vector<std::string> ListFiles(std::string_view pattern, bool recurse);
// The values as text, each preceded by one blank.
std::string JoinValues(std::span<const LogValue> values);
inline std::string JoinValues(std::initializer_list<LogValue> values) {
  return JoinValues(std::span<const LogValue>(values.begin(), values.size()));
}
// a lengthened by n empty texts; nothing for n below 1.
void GrowStringArray(std::vector<std::string>& a, int32_t n);
// The last entry of a becomes s, or gets s appended when append. An empty a
// is logged as an error and left as it is.
void WriteLast(std::vector<std::string>& a, std::string_view s, bool append);
// GrowStringArray by 1, then WriteLast of s.
void AddToStringArray(std::vector<std::string>& a, std::string_view s);
// The smallest of 1, 2, 3 ... that the list does not contain.
int32_t FirstFreeNumber(std::span<const int32_t> list);
// Adds to the set every field of s at '|' (word mode) that is an integer in 0 .. 255.
void FieldsToByteSet(std::string_view s, std::bitset<256>& set);
// For fields 1 .. FieldCount(s, d), read in word mode, appends the value that
// StrToIntChecked(field, def) leaves, also for a field it rejects (then
// -2147483648). True when every field converted or took the default.
bool ParseIntList(std::string_view s, std::vector<int32_t>& list, int32_t def, char d);
inline int32_t PickInt(bool cond, int32_t a, int32_t b) { return cond ? a : b; }

}  // namespace tolk
