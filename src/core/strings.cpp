// Small text routines on Windows-1252 byte strings.
#include "core/strings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tolk {

namespace {

constexpr size_t StringsNoPos = std::string_view::npos;

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

bool StringsIsTrimmed(char c) { return Byte(c) <= 32; }

// The first index of sub in s, comparing without regard to ASCII case (an
// empty sub is found at 0). The places where sub's first character stands
// are found by a plain byte test, or by memchr when that character has no
// case, and only there is the rest of sub compared: the attribute tests of
// the elements ask this many thousand times a turn.
size_t StringsFindText(std::string_view s, std::string_view sub) {
  if (sub.empty()) return 0;
  if (sub.size() > s.size()) return StringsNoPos;
  const std::string_view rest = sub.substr(1);
  const char* const data = s.data();
  const size_t last = s.size() - sub.size();  // the last index a match may start at
  const char first = UpperChar(sub.front());
  if (first >= 'A' && first <= 'Z') {
    // A byte is the letter in either case exactly when it equals its lower
    // case with the case bit set.
    const unsigned char lower = Byte(first) | 0x20u;
    for (size_t i = 0; i <= last; ++i)
      if ((Byte(data[i]) | 0x20u) == lower && SameText(std::string_view(data + i + 1, rest.size()), rest)) return i;
    return StringsNoPos;
  }
  for (size_t i = 0; i <= last;) {
    const void* found = std::memchr(data + i, first, last - i + 1);
    if (!found) break;
    i = static_cast<size_t>(static_cast<const char*>(found) - data);
    if (SameText(std::string_view(data + i + 1, rest.size()), rest)) return i;
    ++i;
  }
  return StringsNoPos;
}

}  // namespace

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string UpperCase(std::string_view s) {
  std::string result(s);
  for (char& c : result) c = UpperChar(c);
  return result;
}

std::string LowerCase(std::string_view s) {
  std::string result(s);
  for (char& c : result) c = LowerChar(c);
  return result;
}

int CompareText(std::string_view a, std::string_view b) {
  // Upper case first, so that names sort without regard to case; texts that
  // differ only in case are then ordered by their bytes, so that a sort never
  // depends on the order it was given.
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const int difference = Byte(UpperChar(a[i])) - Byte(UpperChar(b[i]));
    if (difference != 0) return difference;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < common; ++i) {
    const int difference = Byte(a[i]) - Byte(b[i]);
    if (difference != 0) return difference;
  }
  return 0;
}

bool ContainsText(std::string_view s, std::string_view sub) { return StringsFindText(s, sub) != StringsNoPos; }

bool StartsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string TrimLeft(std::string_view s) {
  size_t start = 0;
  while (start < s.size() && StringsIsTrimmed(s[start])) ++start;
  return std::string(s.substr(start));
}

std::string TrimRight(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && StringsIsTrimmed(s[end - 1])) --end;
  return std::string(s.substr(0, end));
}

void ReplaceChar(std::string& s, char oldChar, char newChar) { std::replace(s.begin(), s.end(), oldChar, newChar); }

std::string RemoveChar(std::string_view s, char c) {
  std::string result;
  result.reserve(s.size());
  for (char x : s)
    if (x != c) result += x;
  return result;
}

namespace {

// Every occurrence replaced once, from left to right, without looking again
// at what was put in.
std::string ReplaceOnePass(std::string_view s, std::string_view oldText, std::string_view newText) {
  std::string result;
  result.reserve(s.size());
  size_t from = 0;
  for (;;) {
    const size_t found = s.find(oldText, from);
    if (found == StringsNoPos) break;
    result.append(s.substr(from, found - from));
    result.append(newText);
    from = found + oldText.size();
  }
  result.append(s.substr(from));
  return result;
}

// The first occurrence of oldText at or after index from in the text made of
// done followed by rest, which may straddle the two; NoPos when there is none.
size_t FindAcross(const std::string& done, std::string_view rest, std::string_view oldText, size_t from) {
  const size_t inDone = done.find(oldText, from);
  if (inDone != StringsNoPos) return inDone;
  const size_t length = oldText.size();
  const size_t straddleStart = std::max(from, done.size() >= length - 1 ? done.size() - (length - 1) : 0);
  for (size_t start = straddleStart; start < done.size(); ++start) {
    const size_t head = done.size() - start;
    if (head + rest.size() < length) break;
    if (std::string_view(done).substr(start) == oldText.substr(0, head) &&
        rest.substr(0, length - head) == oldText.substr(head))
      return start;
  }
  const size_t inRest = rest.find(oldText);
  return inRest == StringsNoPos ? StringsNoPos : done.size() + inRest;
}

}  // namespace

std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText) {
  if (oldText.empty()) return std::string(s);
  if (newText.find(oldText) != StringsNoPos) return ReplaceOnePass(s, oldText, newText);

  // Each step inserts newText before the first occurrence, then deletes the
  // first occurrence of the result, which may lie across the inserted text:
  // so a replacement that forms a new occurrence is replaced in turn. The text
  // is kept as a worked part and the untouched rest of the input; every edit
  // is near the end of the worked part, which keeps the whole linear.
  const size_t oldLength = oldText.size();
  // When newText is shorter, every step shortens the text, so the steps end.
  // Otherwise a chain of replacements can go on for ever (or grow without
  // limit) even though newText does not contain oldText; past this many steps
  // the one left-to-right pass is made instead.
  const bool mayNotEnd = newText.size() >= oldLength;
  const size_t stepLimit = 2 * (s.size() + 32);
  size_t steps = 0;

  std::string done;
  done.reserve(s.size());
  std::string_view rest = s;
  // No occurrence starts before this index of the text.
  size_t from = 0;
  for (;;) {
    const size_t first = FindAcross(done, rest, oldText, from);
    if (first == StringsNoPos) break;
    if (mayNotEnd && ++steps > stepLimit) return ReplaceOnePass(s, oldText, newText);
    if (first + oldLength > done.size()) {
      const size_t take = first + oldLength - done.size();
      done.append(rest.substr(0, take));
      rest.remove_prefix(take);
    }
    done.insert(first, newText);
    // Nothing before first can start an occurrence that ends before it, and
    // the original one now starts at first + newText.size(), so this finds one.
    const size_t searchFrom = first >= oldLength - 1 ? first - (oldLength - 1) : 0;
    const size_t removed = done.find(oldText, searchFrom);
    done.erase(removed, oldLength);
    from = removed >= oldLength - 1 ? removed - (oldLength - 1) : 0;
  }
  done.append(rest);
  return done;
}

std::string StripAccents(std::string_view s) {
  static const std::array<char, 256> mapped = [] {
    std::array<char, 256> table{};
    for (int c = 32; c <= 126; ++c) table[c] = static_cast<char>(c);
    auto map = [&table](std::initializer_list<int> codes, char to) {
      for (int code : codes) table[code] = to;
    };
    map({194, 196}, 'A');
    map({202, 203}, 'E');
    map({206, 207}, 'I');
    map({212, 214}, 'O');
    map({219, 220}, 'U');
    map({224, 226, 228}, 'a');
    map({231}, 'c');
    map({232, 233, 234, 235}, 'e');
    map({238, 239}, 'i');
    map({244, 246}, 'o');
    map({249, 251, 252}, 'u');
    return table;
  }();
  std::string result;
  result.reserve(s.size());
  for (char c : s) {
    const char plain = mapped[Byte(c)];
    if (plain != 0) result += plain;
  }
  return result;
}

std::string PadRight(std::string_view s, int len, char c) {
  std::string result;
  AppendPadRight(result, s, len, c);
  return result;
}

void AppendPadRight(std::string& into, std::string_view s, int len, char c) {
  if (len < 1) return;
  into += s;
  if (s.size() < static_cast<size_t>(len)) into.append(static_cast<size_t>(len) - s.size(), c);
}

std::string PadLeft(std::string_view s, int len, char c) {
  if (len < 1) return {};
  if (s.size() >= static_cast<size_t>(len)) return std::string(s);
  std::string result(static_cast<size_t>(len) - s.size(), c);
  result += s;
  return result;
}

int32_t CountChar(std::string_view s, char c) {
  const auto count = std::count(s.begin(), s.end(), c);
  return static_cast<int32_t>(std::min<std::ptrdiff_t>(count, std::numeric_limits<int32_t>::max()));
}

int32_t LastCharPos(std::string_view s, char c) {
  const size_t found = s.rfind(c);
  if (found == StringsNoPos || found >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return -1;
  return static_cast<int32_t>(found + 1);
}

int32_t CharPosFrom(std::string_view s, char c, int32_t offset) {
  // Position offset + 1 is index offset.
  const size_t start = offset < 0 ? 0 : static_cast<size_t>(offset);
  if (start >= s.size()) return -1;
  const size_t found = s.find(c, start);
  if (found == StringsNoPos || found >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return -1;
  return static_cast<int32_t>(found + 1);
}

std::string TextBefore(std::string_view s, std::string_view sub, bool ignoreCase, bool trimIt) {
  // An empty sub is never found, so the whole text is kept.
  size_t found = StringsNoPos;
  if (!sub.empty()) found = ignoreCase ? StringsFindText(s, sub) : s.find(sub);
  const std::string_view before = found == StringsNoPos ? s : s.substr(0, found);
  return trimIt ? Trim(before) : std::string(before);
}

std::string CutAtLastDot(std::string_view s) {
  const size_t dot = s.rfind('.');
  return std::string(dot == StringsNoPos ? s : s.substr(0, dot));
}

namespace {

int RomanValue(char c) {
  switch (UpperChar(c)) {
    case 'I': return 1;
    case 'V': return 5;
    case 'X': return 10;
    case 'L': return 50;
    case 'C': return 100;
    case 'D': return 500;
    case 'M': return 1000;
    default: return 0;
  }
}

}  // namespace

std::string LeadingRomanDigits(std::string_view s) {
  std::string result;
  for (char c : s) {
    if (RomanValue(c) == 0) break;
    result += UpperChar(c);
  }
  return result;
}

size_t LeadingRomanLength(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && RomanValue(s[n]) != 0) ++n;
  return n;
}

std::string IntToRoman(int32_t n) {
  static constexpr struct {
    int value;
    const char* text;
  } steps[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
               {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string result;
  if (n < 1) return result;
  for (const auto& step : steps) {
    while (n >= step.value) {
      result += step.text;
      n -= step.value;
    }
  }
  return result;
}

int32_t RomanToInt(std::string_view s) {
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  // Summed in 64 bits: a letter is worth at most 1000, so no text that fits in
  // memory can overflow that. The magnitude is then held to 2147483647, which
  // a very long run of letters such as "MMMM..." gives.
  int64_t total = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const int value = RomanValue(s[i]);
    if (value == 0) return 0;
    const int next = i + 1 < s.size() ? RomanValue(s[i + 1]) : 0;
    total += value < next ? -value : value;
  }
  const int64_t largest = std::numeric_limits<int32_t>::max();
  total = std::clamp<int64_t>(total, -largest, largest);
  return static_cast<int32_t>(negative ? -total : total);
}

namespace {

constexpr char DecimalDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The pairs of digits of a number of three to eight digits, found from one
// product: y holds number / 100^pairs as a fixed-point value, its whole part
// above bit 32 and its fraction below. The whole part is the leading digit
// or pair; each further pair is the whole part of the fraction times 100.
// The multiplier is 2^(32 + FractionShift) / 100^pairs rounded up, and y is
// taken one above the product's whole part: y is then above the exact value
// by less than number / 2^FractionShift + 1 (under 100 for eight digits),
// short of the 2^32 / 100^pairs (4294 for three pairs) that would carry into
// a pair, so that every pair comes out exact; a product of at most eight
// digits and these multipliers fits in 64 bits.
constexpr int FractionShift = 20;
constexpr uint64_t PairsMultiplier(int pairs) {
  uint64_t divisor = 1;
  for (int i = 0; i < pairs; ++i) divisor *= 100;
  return ((uint64_t{1} << (32 + FractionShift)) + divisor - 1) / divisor;
}
constexpr uint64_t OnePairMultiplier = PairsMultiplier(1);
constexpr uint64_t TwoPairsMultiplier = PairsMultiplier(2);
constexpr uint64_t ThreePairsMultiplier = PairsMultiplier(3);

// Writes the leading digit (odd) or pair of y, then `pairs` pairs more.
inline char* PutPairsOf(char* out, uint64_t y, int pairs, bool odd) {
  if (odd) {
    *out++ = static_cast<char>('0' + (y >> 32));
  } else {
    std::memcpy(out, DecimalDigitPairs + 2 * (y >> 32), 2);
    out += 2;
  }
  for (int i = 0; i < pairs; ++i) {
    y = (y & 0xFFFFFFFFu) * 100;
    std::memcpy(out, DecimalDigitPairs + 2 * (y >> 32), 2);
    out += 2;
  }
  return out;
}

// The decimal digits of a number of more than two digits that fits in 32
// bits. Up to eight digits from one product (see PutPairsOf); nine and ten
// written from the last pair of digits back.
char* PutLongerDecimal(char* out, uint32_t rest) {
  if (rest < 10000)
    return PutPairsOf(out, ((rest * OnePairMultiplier) >> FractionShift) + 1, 1, rest < 1000);
  if (rest < 1000000)
    return PutPairsOf(out, ((rest * TwoPairsMultiplier) >> FractionShift) + 1, 2, rest < 100000);
  if (rest < 100000000)
    return PutPairsOf(out, ((rest * ThreePairsMultiplier) >> FractionShift) + 1, 3, rest < 10000000);
  const size_t length = rest < 1000000000 ? 9 : 10;
  char* at = out + length;
  while (rest >= 100) {
    const uint32_t pair = rest % 100;
    rest /= 100;
    at -= 2;
    std::memcpy(at, DecimalDigitPairs + 2 * pair, 2);
  }
  if (rest >= 10)
    std::memcpy(at - 2, DecimalDigitPairs + 2 * rest, 2);
  else
    at[-1] = static_cast<char>('0' + rest);
  return out + length;
}

}  // namespace

char* PutDecimal(char* out, int64_t value) {
  uint64_t rest = static_cast<uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    rest = 0u - rest;
  }
  if (rest < 10) {
    *out = static_cast<char>('0' + rest);
    return out + 1;
  }
  if (rest < 100) {
    std::memcpy(out, DecimalDigitPairs + 2 * rest, 2);
    return out + 2;
  }
  if (rest <= UINT32_MAX) return PutLongerDecimal(out, static_cast<uint32_t>(rest));
  return std::to_chars(out, out + 20, rest).ptr;
}

void AssignNumberedText(std::string& into, int64_t number, std::string_view text) {
  // The number and its blank are made in a buffer and the text added after
  // them: two appends into storage the text mostly has already.
  char head[MaxDecimalLength + 1];
  char* const end = PutDecimal(head, number);
  *end = ' ';
  into.clear();
  into.append(head, static_cast<size_t>(end + 1 - head));
  into.append(text.data(), text.size());
}

void AppendNumber(std::string& into, int64_t number) {
  char digits[MaxDecimalLength];
  into.append(digits, static_cast<size_t>(PutDecimal(digits, number) - digits));
}

size_t CountLineEnds(std::string_view text) {
  // A word at a time: each byte of a sum word counts the line ends of its
  // place in up to 255 words, then the eight counts are added up; a byte at a
  // time cost six instructions a byte, and a game file is tens of megabytes.
  constexpr uint64_t LowBits = 0x0101010101010101ULL;
  constexpr uint64_t EvenBytes = 0x00ff00ff00ff00ffULL;
  constexpr size_t WordsPerSum = 255;
  const char* const bytes = text.data();
  const size_t size = text.size();
  size_t count = 0;
  size_t i = 0;
  while (i + 8 <= size) {
    uint64_t sums = 0;
    const size_t words = std::min(WordsPerSum, (size - i) / 8);
    for (size_t w = 0; w < words; ++w, i += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      sums += (LineEndBits(word) >> 7) & LowBits;
    }
    // Pairs of byte counts (each at most 255) into four 16-bit counts, then their total.
    const uint64_t pairs = (sums & EvenBytes) + ((sums >> 8) & EvenBytes);
    count += static_cast<size_t>((pairs * 0x0001000100010001ULL) >> 48);
  }
  for (; i < size; ++i) count += bytes[i] == '\n' ? 1 : 0;
  return count;
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  lines.reserve(CountLineEnds(text) + 1);
  ForEachTextLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

std::string TwoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace tolk
