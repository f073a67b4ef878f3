// Field routines: cutting separated texts into fields, and reading numbers and flags.
#include "core/fields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "core/strings.h"

namespace tolk {

namespace {

constexpr size_t NoPos = std::string_view::npos;
// Lists and searches stop after this many fields, so that a damaged text
// cannot make a caller build an endless list.
constexpr int MaxListedFields = 16383;
constexpr int32_t MinInt32 = std::numeric_limits<int32_t>::min();

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A real with '.' as decimal separator: an optional sign, digits with an
// optional fraction and exponent, nothing else. std::from_chars is used as it
// does not depend on the C locale.
bool ParseDotReal(std::string_view text, double& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // from_chars would also take "inf", "nan" or a second sign; none is a number here.
  if (text.empty() || !(IsDigit(text[0]) || text[0] == '.')) return false;
  double parsed = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  value = negative ? -parsed : parsed;
  return true;
}

}  // namespace

namespace {

// Calls visit(field) for each field of s in exact mode (see ExactFields).
template <typename Visit>
void ForEachExactField(std::string_view s, char d, Visit&& visit) {
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find(d, start);
    if (end == NoPos) end = s.size();
    visit(s.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::vector<std::string_view> ExactFields(std::string_view s, char d) {
  std::vector<std::string_view> fields;
  ForEachExactField(s, d, [&fields](std::string_view field) { fields.push_back(field); });
  return fields;
}

size_t ExactFieldsInto(std::string_view s, char d, std::span<std::string_view> out) {
  size_t count = 0;
  ForEachExactField(s, d, [&](std::string_view field) {
    if (count < out.size()) out[count] = field;
    ++count;
  });
  return count;
}

std::string GetField(std::string_view s, int n, char d, bool merge) {
  if (n < 1) return {};
  const size_t len = s.size();
  size_t p = 0;
  int k = 0;
  size_t start = NoPos;
  while (p < len && k != n) {
    if (merge) {
      while (p < len && s[p] == d) ++p;
    } else if (k > 0 && p < len && s[p] == d) {
      ++p;
    }
    if (p < len) {
      ++k;
      if (k == n) {
        start = p;
        break;
      }
    }
    while (p < len && s[p] != d) ++p;
  }
  if (start == NoPos) return {};
  size_t end = s.find(d, start);
  if (end == NoPos) end = len;
  return std::string(s.substr(start, end - start));
}

int32_t GetIntField(std::string_view s, int n, char d, bool merge, int32_t def) {
  int32_t value = 0;
  return TryParseInteger(GetField(s, n, d, merge), value) ? value : def;
}

double GetFloatField(std::string_view s, int n, char d) {
  const std::string text = Trim(GetField(s, n, d, true));
  double value = 0;
  if (ParseDotReal(text, value)) return value;
  // Read again with ',' as the decimal separator; a '.' is then no part of a number.
  if (text.find('.') != std::string::npos) return 0;
  std::string dotted = text;
  ReplaceChar(dotted, ',', '.');
  if (ParseDotReal(dotted, value)) return value;
  return 0;
}

int32_t FieldCount(std::string_view s, char d) {
  // Counted in 64 bits; a text of more than 2^31 separators counts as the largest integer.
  int64_t count = std::count(s.begin(), s.end(), d);
  if (!s.empty() && s.back() != d) ++count;
  return static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

void GetIntPair(std::string_view s, int32_t& first, int32_t& second) {
  first = GetIntField(s, 1, '|', true, 0);
  second = GetIntField(s, 2, '|', true, 0);
}

std::vector<std::string_view> WordFields(std::string_view s, char d, size_t limit) {
  std::vector<std::string_view> fields;
  ForEachWord(
      s, [d](char c) { return c == d; },
      [&](std::string_view field) {
        if (fields.size() >= limit) return false;
        fields.push_back(field);
        return true;
      });
  return fields;
}

void SplitToList(std::string_view s, std::vector<std::string>& list, char d, bool clear) {
  if (clear) list.clear();
  int added = 0;
  ForEachWord(s, [d](char c) { return c == d; }, [&](std::string_view field) {
    list.emplace_back(field);
    return ++added < MaxListedFields;
  });
}

void SplitToListBySet(std::string_view s, std::vector<std::string>& list, std::string_view separators,
                      bool clear) {
  if (clear) list.clear();
  std::array<bool, 256> isSeparator{};
  for (char c : separators) isSeparator[static_cast<unsigned char>(c)] = true;
  int added = 0;
  ForEachWord(s, [&isSeparator](char c) { return isSeparator[static_cast<unsigned char>(c)]; },
              [&](std::string_view field) {
                list.emplace_back(field);
                return ++added < MaxListedFields;
              });
}

void SplitIntoRows(std::string_view s, int count, std::vector<std::string>& list, char d) {
  if (count < 1) return;
  list.clear();
  const int32_t fieldCount = FieldCount(s, d);
  if (fieldCount % count != 0) return;
  const std::vector<std::string_view> fields = ExactFields(s, d);
  const size_t rows = static_cast<size_t>(fieldCount / count);
  list.reserve(rows);
  for (size_t row = 0; row < rows; ++row) {
    std::string text;
    for (size_t i = row * count; i < (row + 1) * count; ++i) {
      if (i < fields.size()) text += fields[i];
      text += '|';
    }
    list.push_back(std::move(text));
  }
}

int32_t FindField(std::string_view s, std::string_view value, char d, bool ignoreCase) {
  int32_t number = 0;
  int32_t found = 0;
  ForEachWord(s, [d](char c) { return c == d; }, [&](std::string_view field) {
    ++number;
    if (ignoreCase ? SameText(field, value) : field == value) {
      found = number;
      return false;
    }
    return number < MaxListedFields;
  });
  return found;
}

void DeleteField(std::string& s, int n, char d) {
  std::vector<std::string_view> fields;
  ForEachWord(s, [d](char c) { return c == d; }, [&fields](std::string_view field) {
    fields.push_back(field);
    return true;
  });
  if (static_cast<int64_t>(fields.size()) < n) return;
  std::string result;
  result.reserve(s.size() + 1);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (static_cast<int64_t>(i) + 1 == n) continue;
    result += fields[i];
    result += d;
  }
  s = std::move(result);
}

namespace {

// The 0-based index of the n-th occurrence of sub (overlapping ones
// included), or NoPos.
size_t NthOccurrence(std::string_view sub, std::string_view s, int64_t n) {
  if (n < 1 || sub.empty()) return NoPos;
  size_t from = 0;
  for (int64_t i = 1;; ++i) {
    const size_t found = s.find(sub, from);
    if (found == NoPos || i == n) return found;
    from = found + 1;
  }
}

// The occurrence of sub after the one at index first: the search restarts
// one character after its start, so overlapping ones count.
size_t NextOccurrence(std::string_view sub, std::string_view s, size_t first) {
  return first == NoPos ? NoPos : s.find(sub, first + 1);
}

// The text between two occurrences of delim; empty when either is missing or
// they overlap.
std::string TextBetween(std::string_view s, std::string_view delim, size_t first, size_t second) {
  if (first == NoPos || second == NoPos) return {};
  const size_t start = first + delim.size();
  if (second < start) return {};
  return std::string(s.substr(start, second - start));
}

}  // namespace

int32_t PosN(std::string_view sub, std::string_view s, int n) {
  const size_t found = NthOccurrence(sub, s, n);
  // Positions past 2^31 cannot be told as a 32-bit integer; such a text counts as having too few.
  if (found == NoPos || found >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  return static_cast<int32_t>(found + 1);
}

std::string GetBetween(std::string_view s, std::string_view delim, int n) {
  const size_t first = NthOccurrence(delim, s, n);
  return TextBetween(s, delim, first, NextOccurrence(delim, s, first));
}

void CutBetween(std::string& s, std::string_view delim, int n, std::string& part, bool paired) {
  const int64_t firstNumber = paired ? 2 * static_cast<int64_t>(n) - 1 : n;
  const size_t first = NthOccurrence(delim, s, firstNumber);
  const size_t second = NextOccurrence(delim, s, first);
  part = TextBetween(s, delim, first, second);
  if (first != NoPos && second != NoPos) {
    const size_t end = paired ? second + delim.size() : second;
    s.erase(first, end - first);
  }
  if (s == delim) s.clear();
}

bool TryParseInteger(std::string_view s, int32_t& value) {
  const size_t len = s.size();
  size_t i = 0;
  while (i < len && s[i] == ' ') ++i;
  bool negative = false;
  if (i < len && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  if (i < len && s[i] == '$') {
    ++i;
    if (i == len) return false;
    uint64_t hex = 0;
    for (; i < len; ++i) {
      const int digit = HexValue(s[i]);
      if (digit < 0) return false;
      hex = hex * 16 + static_cast<uint64_t>(digit);
      if (hex > 0xFFFFFFFFu) return false;
    }
    // Up to 32 bits are taken as their two's-complement value ("$FFFFFFFF" is
    // -1); the sign then negates in 64 bits and wraps back to 32 ("-$80000000"
    // stays -2147483648).
    int64_t result = static_cast<int32_t>(static_cast<uint32_t>(hex));
    if (negative) result = -result;
    value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(result)));
    return true;
  }
  if (i == len) return false;
  const uint64_t limit = negative ? 2147483648u : 2147483647u;
  uint64_t decimal = 0;
  for (; i < len; ++i) {
    if (!IsDigit(s[i])) return false;
    decimal = decimal * 10 + static_cast<uint64_t>(s[i] - '0');
    if (decimal > limit) return false;
  }
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(decimal)) : static_cast<int32_t>(decimal);
  return true;
}

bool IsInteger(std::string_view s) {
  int32_t ignored = 0;
  return TryParseInteger(s, ignored);
}

int32_t StrToIntSafe(std::string_view s, bool silent, int32_t def) {
  // The usual number is read at once: saved games hold them by the thousand.
  if (int32_t plain = 0; ReadPlainNumber(s, plain)) return plain;
  if (s.empty()) return def;
  const std::string_view trimmed = TrimmedView(s);
  for (char c : trimmed)
    if (!IsDigit(c) && c != '-') return def;
  int32_t value = 0;
  if (TryParseInteger(trimmed, value)) return value;
  if (silent) return def;
  throw ConvertError("'" + std::string(trimmed) + "' is not a valid integer value");
}

bool StrToIntChecked(std::string_view s, int32_t& value, int32_t def) {
  value = MinInt32;
  int32_t parsed = 0;
  if (TryParseInteger(TrimmedView(s), parsed)) {
    value = parsed;
    return true;
  }
  if (def != MinInt32) {
    value = def;
    return true;
  }
  return false;
}

bool StrToFlag(std::string_view s) { return s == "1"; }

void StrToFlag(std::string_view s, bool& flag) { flag = StrToFlag(s); }

std::string IntToText(int64_t value) { return std::to_string(value); }

int32_t ExtractNumber(std::string_view s) {
  // Trimming removes no digit, so the first run of digits is the same in the whole text.
  size_t i = 0;
  while (i < s.size() && !IsDigit(s[i])) ++i;
  if (i == s.size()) return -1;
  // A run too long for 32 bits gives the largest integer instead of failing.
  int64_t value = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    value = value * 10 + (s[i] - '0');
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(value);
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
  const int32_t top = std::max(lo, hi);
  if (v < lo) return lo;
  if (v > top) return top;
  return v;
}

void ClampVar(int32_t& v, int32_t lo, int32_t hi) { v = Clamp(v, lo, hi); }

}  // namespace tolk
