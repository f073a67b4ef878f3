// Small list routines: file listing for the loaders, text arrays, integer lists read from fields, byte sets.
#include "core/list_routines.h"

#include "core/fields.h"
#include "core/file_utils.h"

namespace tolk {

namespace {

}  // namespace

std::vector<std::string> ListFiles(std::string_view pattern, bool recurse) { return FindFiles(pattern, recurse); }

std::string JoinValues(std::span<const LogValue> values) {
  std::string joined;
  for (const LogValue& value : values) joined += " " + value.Text();
  return joined;
}

void GrowStringArray(std::vector<std::string>& a, int32_t n) {
  if (n < 1) return;
  a.resize(a.size() + static_cast<size_t>(n));
}

void WriteLast(std::vector<std::string>& a, std::string_view s, bool append) {
  if (a.empty()) {
    WriteLog({"UGlobProc.WriteLast", "Not enough memory allocated while trying to write", s}, LogError);
    return;
  }
  if (append)
    a.back() += s;
  else
    a.back() = s;
}

void AddToStringArray(std::vector<std::string>& a, std::string_view s) {
  GrowStringArray(a, 1);
  WriteLast(a, s, false);
}

int32_t FirstFreeNumber(std::span<const int32_t> list) {
  // Only 1 .. Count can be taken, so the answer is at most Count + 1.
  std::vector<bool> taken(list.size() + 2, false);
  for (int32_t v : list)
    if (v >= 1 && static_cast<size_t>(v) <= list.size()) taken[static_cast<size_t>(v)] = true;
  size_t n = 1;
  while (taken[n]) ++n;
  return static_cast<int32_t>(n);
}

void FieldsToByteSet(std::string_view s, std::bitset<256>& set) {
  for (std::string_view field : WordFields(s, '|')) {
    int32_t v = -1;
    if (!TryParseInteger(field, v)) v = -1;
    if (v >= 0 && v <= 255) set.set(static_cast<size_t>(v));
  }
}

bool ParseIntList(std::string_view s, std::vector<int32_t>& list, int32_t def, char d) {
  const std::vector<std::string_view> fields = WordFields(s, d);
  const int32_t count = FieldCount(s, d);
  bool all = true;
  for (int32_t i = 0; i < count; ++i) {
    // FieldCount counts empty fields that word mode skips: those read as empty.
    const std::string_view field = static_cast<size_t>(i) < fields.size() ? fields[static_cast<size_t>(i)] : "";
    int32_t value = 0;
    if (!StrToIntChecked(field, value, def)) all = false;
    list.push_back(value);
  }
  return all;
}

}  // namespace tolk
