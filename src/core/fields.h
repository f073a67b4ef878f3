// Field routines: cutting separated texts into fields, and reading numbers and flags.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tolk {

// Nearly every compound value of the data files, settings and saves is a text
// of fields separated by one character ('|', and '&', '\xA7' or '\xA4' at
// higher levels). Field numbers count from 1.
//
// Word mode (Merge set, what nearly every caller uses): leading separators are
// skipped and a run of separators counts as one, so there are no empty fields.
// Exact mode (Merge clear): every separator ends a field; a separator at the
// very end opens no further field. A field number below 1 or past the last
// field gives the empty text.
std::string GetField(std::string_view s, int n, char d = '|', bool merge = true);
// The n-th field as an integer when IsInteger accepts it, else def.
int32_t GetIntField(std::string_view s, int n, char d, bool merge, int32_t def);
// The n-th field (word mode) as a real with '.' as decimal separator, else
// with ',', else 0.
double GetFloatField(std::string_view s, int n, char d = '|');
// The number of separators, plus 1 when s is not empty and does not end with
// one (counted in exact mode, whatever mode the fields are read in).
int32_t FieldCount(std::string_view s, char d = '|');
// Fields 1 and 2 at '|' in word mode, each 0 when not an integer.
void GetIntPair(std::string_view s, int32_t& first, int32_t& second);
// Every field of s in exact mode, as many as FieldCount counts: the texts
// between separators, without the empty one after a closing separator.
// The views point into s.
std::vector<std::string_view> ExactFields(std::string_view s, char d = '|');
// The same fields put in out, as many as fit, without a list of their own;
// answers how many fields s holds (more than out.size() when some did not fit).
size_t ExactFieldsInto(std::string_view s, char d, std::span<std::string_view> out);
// Every field of s in word mode, at most limit of them, without the cap of
// SplitToList (long saved lists read back whole). The views point into s.
std::vector<std::string_view> WordFields(std::string_view s, char d = '|', size_t limit = SIZE_MAX);
// Calls visit(field) for each field of s in word mode (runs of separators
// count as one, so every field visited is non-empty) until visit returns
// false: WordFields without the list, for the look-ups asked on hot paths.
// The field of s in word mode that starts at or after p (the separators
// before it passed over), with p moved past it; empty once p has passed the
// last field.
template <typename IsSeparator>
std::string_view NextWord(std::string_view s, size_t& p, IsSeparator isSeparator) {
  const size_t len = s.size();
  while (p < len && isSeparator(s[p])) ++p;
  const size_t start = p;
  while (p < len && !isSeparator(s[p])) ++p;
  return s.substr(start, p - start);
}
template <typename IsSeparator, typename Visit>
void ForEachWord(std::string_view s, IsSeparator isSeparator, Visit visit) {
  size_t p = 0;
  while (p < s.size()) {
    const std::string_view word = NextWord(s, p, isSeparator);
    if (word.empty()) return;
    if (!visit(word)) return;
  }
}
// Appends fields 1, 2, 3 ... in word mode up to the first empty one, at most
// 16383 of them; empties the list first when clear is set.
void SplitToList(std::string_view s, std::vector<std::string>& list, char d = '|', bool clear = true);
// The same with any character of the set as separator.
void SplitToListBySet(std::string_view s, std::vector<std::string>& list, std::string_view separators,
                      bool clear = true);
// Empties the list, then, when FieldCount is a whole multiple of count, adds
// one row per count fields (exact mode), each field followed by '|'.
// Nothing happens when count < 1.
void SplitIntoRows(std::string_view s, int count, std::vector<std::string>& list, char d = '|');
// The number of the first field (word mode, at most 16383, up to the first
// empty one) equal to value, compared in upper case when ignoreCase; 0 when none.
int32_t FindField(std::string_view s, std::string_view value, char d, bool ignoreCase);
// Removes the n-th field: s becomes its other fields in word mode, each
// followed by d. s is unchanged when it has fewer than n fields.
void DeleteField(std::string& s, int n, char d = '|');
// The 1-based position of the n-th occurrence of sub in s, overlapping ones
// included; 0 when there are fewer than n, or n < 1.
int32_t PosN(std::string_view sub, std::string_view s, int n);
// The text between the n-th and the (n+1)-th occurrence of delim.
std::string GetBetween(std::string_view s, std::string_view delim, int n);
// With paired, occurrences 2n-1 and 2n of delim are used, else n and n+1.
// part receives the text between them; s loses everything from the first up
// to the second (the second included when paired), and becomes empty when it
// is then exactly delim.
void CutBetween(std::string& s, std::string_view delim, int n, std::string& part, bool paired);

// The error StrToIntSafe raises when asked not to be silent.
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when the whole text is a 32-bit signed integer: leading blanks, an
// optional sign, decimal digits or hexadecimal digits after '$', nothing after.
bool IsInteger(std::string_view s);
// The same test, giving the value.
bool TryParseInteger(std::string_view s, int32_t& value);
// Empty text gives def. The trimmed text must be made of digits and '-' only,
// else def. A conversion that still fails ("-", "1-2", an overflow, blanks
// only) gives def when silent and raises ConvertError otherwise.
int32_t StrToIntSafe(std::string_view s, bool silent, int32_t def);
// The usual number, an optional "-" and one to nine digits, read at once: it
// can neither overflow nor be one of the forms StrToIntSafe refuses, and it
// reads as StrToIntSafe reads it. False sends any other text the long way.
inline bool ReadPlainNumber(std::string_view text, int32_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  const size_t first = negative ? 1 : 0;
  if (text.size() == first || text.size() - first > 9) return false;
  int32_t result = 0;
  for (size_t i = first; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - '0';
    if (digit > 9) return false;
    result = result * 10 + static_cast<int32_t>(digit);
  }
  value = negative ? -result : result;
  return true;
}
// TryParseInteger, the usual number read at once first: for the readers
// of data files and saved lists, which hold numbers by the thousand.
inline bool TryParseUsualInteger(std::string_view text, int32_t& value) {
  return ReadPlainNumber(text, value) || TryParseInteger(text, value);
}
// value starts at -2147483648. When the trimmed text is an integer, value is
// that number and the result true; otherwise, when def is not -2147483648,
// value is def and the result true; otherwise false.
bool StrToIntChecked(std::string_view s, int32_t& value, int32_t def);
// True exactly for the text "1".
bool StrToFlag(std::string_view s);
void StrToFlag(std::string_view s, bool& flag);
std::string IntToText(int64_t value);
// The first run of decimal digits in the trimmed text; -1 when there is none.
int32_t ExtractNumber(std::string_view s);
// v limited to lo ... max(lo, hi).
int32_t Clamp(int32_t v, int32_t lo, int32_t hi);
void ClampVar(int32_t& v, int32_t lo, int32_t hi);

}  // namespace tolk
