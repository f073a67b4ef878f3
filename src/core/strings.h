// Small text routines on Windows-1252 byte strings.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tolk {

// ASCII-only case rules: keys, tags and names compare without regard to the
// case of A-Z; other bytes compare as they are.
// UpperChar and SameText are inline: the key indexes of the data files ask
// them of every byte of every key.
inline char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerChar(char c);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
inline bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}
// A hash under which texts equal without regard to ASCII case are equal,
// for the key indexes of the data files. An ASCII letter and its other case
// differ in bit 5 alone: that bit is cleared from every byte, eight bytes at
// a time, which also makes a few other bytes hash alike (the indexes compare
// the texts themselves after the hash).
inline uint32_t CaselessHash(std::string_view text) {
  constexpr uint64_t CaseBits = 0xDFDFDFDFDFDFDFDFull;
  constexpr uint64_t Prime = 0x100000001B3ull;
  uint64_t hash = 0xCBF29CE484222325ull ^ text.size();
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    hash = (hash ^ (word & CaseBits)) * Prime;
    hash ^= hash >> 29;
  }
  // The last bytes, the first of them highest, as one word: read in up to
  // three loads of four, two and one bytes and turned around, instead of
  // shifted in one byte at a time.
  uint64_t tail = 0;
  const size_t rest = text.size() - i;
  if constexpr (std::endian::native == std::endian::little) {
    if (rest > 0) {
      const char* at = text.data() + i;
      uint64_t word = 0;
      unsigned shift = 0;
      if (rest & 4) {
        uint32_t four;
        std::memcpy(&four, at, 4);
        word = four;
        shift = 32;
        at += 4;
      }
      if (rest & 2) {
        uint16_t two;
        std::memcpy(&two, at, 2);
        word |= static_cast<uint64_t>(two) << shift;
        shift += 16;
        at += 2;
      }
      if (rest & 1) word |= static_cast<uint64_t>(static_cast<unsigned char>(*at)) << shift;
      tail = (__builtin_bswap64(word) >> (64 - 8 * rest)) & CaseBits;
    }
  } else {
    for (; i < text.size(); ++i) tail = (tail << 8) | (static_cast<unsigned char>(text[i]) & 0xDFu);
  }
  hash = (hash ^ tail) * Prime;
  hash ^= hash >> 32;
  return static_cast<uint32_t>(hash);
}
// Negative, zero or positive, comparing in upper case, then by byte value.
int CompareText(std::string_view a, std::string_view b);
bool ContainsText(std::string_view s, std::string_view sub);  // case-insensitive
bool StartsWithText(std::string_view s, std::string_view prefix);  // case-insensitive

// Trimming removes blanks and control characters (bytes up to 32).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// The same as Trim, as a view into s (nothing copied).
inline std::string_view TrimmedView(std::string_view s) {
  size_t start = 0;
  size_t end = s.size();
  while (start < end && static_cast<unsigned char>(s[start]) <= 32) ++start;
  while (end > start && static_cast<unsigned char>(s[end - 1]) <= 32) --end;
  return s.substr(start, end - start);
}
// The first byte from `first` on, before `last`, that is not a blank, found
// eight bytes at a time while eight are there; the bytes after the last whole
// eight are left to the caller (an answer before `last` may still be a blank).
[[gnu::always_inline]] inline const char* PastBlankWords(const char* first, const char* last) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t Blanks = 0x2020202020202020ULL;
    while (last - first >= 8) {
      uint64_t word;
      std::memcpy(&word, first, 8);
      // The bytes of a word are in memory order: the lowest bits that differ
      // from a blank are those of the first byte that is not one.
      const uint64_t differs = word ^ Blanks;
      if (differs != 0) return first + (std::countr_zero(differs) >> 3);
      first += 8;
    }
  }
  return first;
}
// The same as TrimmedView, for a line of a block, which most often starts
// with an indentation of blanks: that is passed over eight bytes at a time.
inline std::string_view TrimmedLineView(std::string_view line) {
  const char* first = line.data();
  const char* last = first + line.size();
  first = PastBlankWords(first, last);
  while (first < last && static_cast<unsigned char>(*first) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(last[-1]) <= 32) --last;
  return std::string_view(first, static_cast<size_t>(last - first));
}

// Copies a short run of bytes (a tag, a name, a word of a log line) to out
// and answers the byte after it. Up to 32 bytes are copied by two loads and
// stores of a fixed size (4, 8 or 16) that overlap as the size asks, read only
// within the run: most such texts are that short, and a call of the library's
// copy costs more than the copy itself. An empty run may have no bytes at all.
[[gnu::always_inline]] inline char* PutShortBytes(char* out, const char* from, size_t size) {
  if (size >= 8 && size <= 16) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + size - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + size - 8, &tail, 8);
  } else if (size >= 4 && size < 8) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + size - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + size - 4, &tail, 4);
  } else if (size < 4) {
    for (size_t i = 0; i < size; ++i) out[i] = from[i];
  } else if (size <= 32) {
    struct Block {
      char Bytes[16];
    } head, tail;
    std::memcpy(&head, from, 16);
    std::memcpy(&tail, from + size - 16, 16);
    std::memcpy(out, &head, 16);
    std::memcpy(out + size - 16, &tail, 16);
  } else {
    std::memcpy(out, from, size);
  }
  return out + size;
}

void ReplaceChar(std::string& s, char oldChar, char newChar);
std::string RemoveChar(std::string_view s, char c);
// Replaces every occurrence of oldText, again where a replacement forms a new
// one. When newText contains oldText (which would never end) or oldText is
// empty, one left-to-right pass is made instead.
std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText);
// Maps the accented letters of the Latin-1 page to plain ones and keeps only
// the characters 32 to 126.
std::string StripAccents(std::string_view s);
// A real with two decimals ("%.2f"), as logs, dumps and tables show ratios and chain values.
std::string TwoDecimals(double value);
// Filled with c up to len characters; never cut; empty when len < 1.
std::string PadRight(std::string_view s, int len, char c = ' ');
// Appends PadRight(s, len, c) to into, without a padded text of its own.
void AppendPadRight(std::string& into, std::string_view s, int len, char c = ' ');
std::string PadLeft(std::string_view s, int len, char c = ' ');
int32_t CountChar(std::string_view s, char c);
// The lines of a text, each without its "\n" or "\r\n"; no line after a final line end.
std::vector<std::string> SplitTextLines(std::string_view text);
// The number of "\n" in the text.
// Writes "NUMBER TEXT" over `into` in the storage it has already: the traces
// the turn's steps keep of the stack under way, written for every stack every
// day and read only when a step fails.
void AssignNumberedText(std::string& into, int64_t number, std::string_view text);
// Appends the number in decimal, as IntToText writes it, without a text of its own.
void AppendNumber(std::string& into, int64_t number);
// The most bytes PutDecimal writes: a sign and 19 digits.
inline constexpr size_t MaxDecimalLength = 20;
// Writes the number in decimal at out, as std::to_chars does, and answers the
// byte after it; out has room for MaxDecimalLength bytes. Most numbers the
// game writes are a digit or two long and cost a store or two.
char* PutDecimal(char* out, int64_t value);
// Appends the number in decimal and the separator after it, in one piece:
// the fields of the saved lists, written by the thousand.
inline void AppendNumberThen(std::string& into, int64_t number, char separator) {
  char field[MaxDecimalLength + 1];
  char* const end = PutDecimal(field, number);
  *end = separator;
  into.append(field, static_cast<size_t>(end - field) + 1);
}

size_t CountLineEnds(std::string_view text);
// The high bit of each byte of the eight that is "\n" (and no other bit):
// a text is searched for its line ends a word at a time, since most of a game
// file's lines are a dozen bytes long and a search call per line costs more
// than the line.
inline uint64_t LineEndBits(uint64_t word) {
  constexpr uint64_t Newlines = 0x0a0a0a0a0a0a0a0aULL;
  constexpr uint64_t Low7 = 0x7f7f7f7f7f7f7f7fULL;
  const uint64_t zeroWhereNewline = word ^ Newlines;
  return ~(((zeroWhereNewline & Low7) + Low7) | zeroWhereNewline | Low7);
}
// Calls take(line) for each line of text, without its LF or CR LF end; a
// last line without an end counts, an empty text has no line.
template <typename Take>
void ForEachTextLine(std::string_view text, Take&& take) {
  const char* const bytes = text.data();
  const size_t size = text.size();
  size_t start = 0;
  auto lineEndsAt = [&](size_t end) {
    size_t contentEnd = end;
    if (contentEnd > start && bytes[contentEnd - 1] == '\r') --contentEnd;
    take(std::string_view(bytes + start, contentEnd - start));
    start = end + 1;
  };
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    // The bytes of a word are in memory order on a little-endian machine.
    if constexpr (std::endian::native == std::endian::little) {
      for (uint64_t ends = LineEndBits(word); ends != 0; ends &= ends - 1)
        lineEndsAt(i + static_cast<size_t>(std::countr_zero(ends) >> 3));
    } else {
      for (size_t k = 0; k < 8; ++k)
        if (bytes[i + k] == '\n') lineEndsAt(i + k);
    }
  }
  for (; i < size; ++i)
    if (bytes[i] == '\n') lineEndsAt(i);
  // A last line cut after the CR of its CR LF loses that CR too, as the data
  // files' own reader drops it: else a file cut there would end in a line
  // that matches no tag or key.
  if (start < size) lineEndsAt(size);
}
// 1-based positions; -1 when there is none.
int32_t LastCharPos(std::string_view s, char c);
int32_t CharPosFrom(std::string_view s, char c, int32_t offset);
// s up to the first occurrence of sub (all of s when absent), trimmed when asked.
std::string TextBefore(std::string_view s, std::string_view sub, bool ignoreCase, bool trimIt);
std::string CutAtLastDot(std::string_view s);
std::string LeadingRomanDigits(std::string_view s);
// How many characters of s, from its start, are Roman digits of either case.
size_t LeadingRomanLength(std::string_view s);
std::string IntToRoman(int32_t n);
int32_t RomanToInt(std::string_view s);

namespace detail {
// Whether two texts of one size, at least a word long, hold the same first and last word.
template <typename Word>
inline bool SameFirstAndLastWords(const char* x, const char* y, size_t size) {
  Word x0, x1, y0, y1;
  std::memcpy(&x0, x, sizeof(Word));
  std::memcpy(&x1, x + size - sizeof(Word), sizeof(Word));
  std::memcpy(&y0, y, sizeof(Word));
  std::memcpy(&y1, y + size - sizeof(Word), sizeof(Word));
  return ((x0 ^ y0) | (x1 ^ y1)) == 0;
}
}  // namespace detail

// Whether two short texts (keys, tags) hold the same bytes: seldom longer
// than sixteen bytes, they are compared in two loads of eight or four that
// may overlap, rather than through a call to compare memory.
inline bool SameKeyBytes(std::string_view a, std::string_view b) {
  const size_t size = a.size();
  if (size != b.size()) return false;
  const char* const x = a.data();
  const char* const y = b.data();
  if (size > 16) return std::memcmp(x, y, size) == 0;
  if (size >= 8) return detail::SameFirstAndLastWords<uint64_t>(x, y, size);
  if (size >= 4) return detail::SameFirstAndLastWords<uint32_t>(x, y, size);
  for (size_t i = 0; i < size; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

}  // namespace tolk
