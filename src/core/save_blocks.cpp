// Save blocks: the one writer and reader of their lines, and the escape of the texts they hold.
#include "core/save_blocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/fields.h"
#include "core/log.h"
#include "core/number_line_patterns.h"
#include "core/strings.h"

namespace tolk {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
// The width a padded key line pads its key to, as the data files lay them out.
constexpr size_t PaddedKeyWidth = 15;

constexpr bool IsSeparatorByte(unsigned char c) { return c == '|' || c == '&' || c == 0xA4 || c == 0xA7; }

void AppendEscape(std::string& out, unsigned char c) {
  out += '%';
  out += HexDigits[c >> 4];
  out += HexDigits[c & 15];
}

// What each byte asks of an escape wherever it stands: EscapedOnLine on a
// line of its own and in a field, EscapedInField in a field only. A blank is
// escaped only at either end of the text, which is looked at apart.
constexpr uint8_t EscapedOnLine = 1;
constexpr uint8_t EscapedInField = 2;
constexpr std::array<uint8_t, 256> EscapeKinds = [] {
  std::array<uint8_t, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '%' || byte == '{' || byte == '}' || byte < 32 || byte == 127)
      kinds[byte] = EscapedOnLine | EscapedInField;
    else if (IsSeparatorByte(byte))
      kinds[byte] = EscapedInField;
  }
  return kinds;
}();

// The bytes of a word at or below 0x1F, equal to one of the escaped bytes
// (with the separators in a field): each such byte's high bit set. A bit may
// also be set above the first such byte (a borrow carried up), never below
// it, so that the lowest bit set tells the first byte to escape.
constexpr uint64_t EachByte = 0x0101010101010101ULL;
constexpr uint64_t HighBits = 0x8080808080808080ULL;
inline uint64_t BytesEqual(uint64_t word, unsigned char c) {
  const uint64_t zeroWhereEqual = word ^ (EachByte * c);
  return (zeroWhereEqual - EachByte) & ~zeroWhereEqual & HighBits;
}
inline uint64_t EscapedBytes(uint64_t word, bool separators) {
  uint64_t hits = ((word - EachByte * 0x20) & ~word & HighBits) | BytesEqual(word, '%') | BytesEqual(word, '{') |
                  BytesEqual(word, '}') | BytesEqual(word, 127);
  if (separators)
    hits |= BytesEqual(word, '|') | BytesEqual(word, '&') | BytesEqual(word, 0xA4) | BytesEqual(word, 0xA7);
  return hits;
}

#if defined(__SSE2__)
// The sixteen bytes at `at` that are escaped wherever they stand, one bit
// each in the order of the bytes.
inline uint32_t EscapedChunkBytes(const char* at, bool separators) {
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const auto equal = [&chunk](char c) { return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)); };
  __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(chunk, _mm_set1_epi8(0x1F)), chunk),
                              _mm_or_si128(equal('%'), equal(127)));
  hits = _mm_or_si128(hits, _mm_or_si128(equal('{'), equal('}')));
  if (separators)
    hits = _mm_or_si128(hits, _mm_or_si128(_mm_or_si128(equal('|'), equal('&')),
                                           _mm_or_si128(equal(static_cast<char>(0xA4)), equal(static_cast<char>(0xA7)))));
  return static_cast<uint32_t>(_mm_movemask_epi8(hits));
}
#endif

// The place of the first byte from `from` on, before `to`, that is escaped
// wherever it stands (on a line, or in a field with the separators); to
// when there is none. The bytes are looked at sixteen or eight at a time,
// the last ones in a load that ends with the text and overlaps bytes looked
// at already (which hold none), and a text of four to seven bytes in two
// loads of four: a text seldom holds one, and the long texts of a faction's
// lists looked at a byte at a time cost six instructions a byte.
inline size_t NextEscaped(const char* bytes, size_t from, size_t to, bool separators) {
  size_t i = from;
  if constexpr (std::endian::native == std::endian::little) {
    const size_t length = to - from;
#if defined(__SSE2__)
    if (length >= 16) {
      for (; i + 16 <= to; i += 16)
        if (const uint32_t hits = EscapedChunkBytes(bytes + i, separators))
          return i + static_cast<size_t>(std::countr_zero(hits));
      if (i == to) return to;
      const uint32_t hits = EscapedChunkBytes(bytes + to - 16, separators);
      return hits ? to - 16 + static_cast<size_t>(std::countr_zero(hits)) : to;
    }
#endif
    if (length >= 8) {
      uint64_t word;
      for (; i + 8 <= to; i += 8) {
        std::memcpy(&word, bytes + i, 8);
        if (const uint64_t hits = EscapedBytes(word, separators))
          return i + static_cast<size_t>(std::countr_zero(hits) >> 3);
      }
      if (i == to) return to;
      std::memcpy(&word, bytes + to - 8, 8);
      const uint64_t hits = EscapedBytes(word, separators);
      return hits ? to - 8 + static_cast<size_t>(std::countr_zero(hits) >> 3) : to;
    }
    if (length >= 4) {
      // The first four bytes in the low half, the last four in the high half.
      uint32_t first, last;
      std::memcpy(&first, bytes + i, 4);
      std::memcpy(&last, bytes + to - 4, 4);
      const uint64_t hits = EscapedBytes(first | (static_cast<uint64_t>(last) << 32), separators);
      if (hits == 0) return to;
      const auto byte = static_cast<size_t>(std::countr_zero(hits) >> 3);
      return byte < 4 ? i + byte : to - 8 + byte;
    }
  }
  const uint8_t escaped = separators ? EscapedInField : EscapedOnLine;
  for (; i < to; ++i)
    if (EscapeKinds[static_cast<unsigned char>(bytes[i])] & escaped) return i;
  return to;
}

// True when the text goes on a line of its own as it is: no byte to escape,
// no blank at either end, and not the word that stands for an empty text.
bool WrittenAsItIs(std::string_view text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ' || text == BlockNullText) return false;
  return NextEscaped(text.data(), 0, text.size(), false) == text.size();
}

// Appends the escaped text to out. The bytes between two escapes are added
// as one run; a blank at either end is escaped apart.
void EncodeInto(std::string& out, std::string_view text, bool separators) {
  const size_t start = out.size();
  const char* const bytes = text.data();
  const size_t size = text.size();
  size_t run = 0;  // the first byte not added yet
  if (size > 0 && bytes[0] == ' ') {
    AppendEscape(out, ' ');
    run = 1;
  }
  // The bytes before a last blank of its own (not the first one escaped already).
  const size_t inner = size > run && bytes[size - 1] == ' ' ? size - 1 : size;
  for (size_t i = NextEscaped(bytes, run, inner, separators); i < inner;
       i = NextEscaped(bytes, i + 1, inner, separators)) {
    out.append(bytes + run, i - run);
    AppendEscape(out, static_cast<unsigned char>(bytes[i]));
    run = i + 1;
  }
  out.append(bytes + run, inner - run);
  if (inner < size) AppendEscape(out, ' ');
  // The word that stands for an empty text must not read back as one.
  if (std::string_view(out).substr(start) == BlockNullText) out.replace(start, 1, "%4E");
}

std::string Encode(std::string_view text, bool separators) {
  std::string out;
  out.reserve(text.size() + 4);
  EncodeInto(out, text, separators);
  return out;
}

int SaveBlocksHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only the codes an escape writes are undone, so that an older text holding
// some other "%" sequence reads as it was written.
bool IsWrittenCode(unsigned char c) {
  return c == '%' || c == '{' || c == '}' || c < 32 || c == 127 || c == ' ' || c == 'N' || IsSeparatorByte(c);
}

}  // namespace

std::string EncodeLineText(std::string_view text) { return Encode(text, false); }

std::string EncodeFieldText(std::string_view text) { return Encode(text, true); }

std::string DecodeSaveText(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = SaveBlocksHexValue(text[i + 1]);
      const int low = SaveBlocksHexValue(text[i + 2]);
      if (high >= 0 && low >= 0 && IsWrittenCode(static_cast<unsigned char>(high * 16 + low))) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string TextSlotLine(std::string_view text) {
  return text.empty() ? std::string(BlockNullText) : EncodeLineText(text);
}

std::string TextSlotValue(std::string_view line) {
  const std::string_view trimmed = TrimmedView(line);
  if (trimmed == BlockNullText) return {};
  return DecodeSaveText(trimmed);
}

// ---- Lines being read ----

BlockLines::BlockLines(const TextLines& lines) {
  auto views = std::make_shared<std::vector<std::string_view>>(lines.begin(), lines.end());
  views_ = views->data();
  size_ = views->size();
  owned_ = std::move(views);
}

BlockLines::BlockLines(std::initializer_list<std::string_view> lines) {
  auto views = std::make_shared<std::vector<std::string_view>>(lines);
  views_ = views->data();
  size_ = views->size();
  owned_ = std::move(views);
}

BlockLines::BlockLines(std::span<const std::string_view> lines, bool trimmed)
    : views_(lines.data()), size_(lines.size()), trimmed_(trimmed) {}

BlockLines::BlockLines(const char* text, const uint32_t* starts, size_t count, bool trimmed)
    : text_(text), starts_(starts), size_(count), trimmed_(trimmed) {}

BlockLines BlockLines::Range(size_t from, size_t count, bool trimmed) const {
  BlockLines range;
  range.owned_ = owned_;
  if (starts_) {
    range.text_ = text_;
    range.starts_ = starts_ + from;
    range.braces_ = braces_;
  } else {
    range.views_ = views_ + from;
  }
  range.size_ = count;
  // A range of trimmed lines stays trimmed.
  range.trimmed_ = trimmed || trimmed_;
  return range;
}

TextLines ToTextLines(const BlockLines& lines) {
  TextLines list;
  list.reserve(lines.size());
  for (const std::string_view line : lines) list.emplace_back(line);
  return list;
}

namespace {

// Notes in starts, after its first offset, the offset after each "\n" of the
// text, in order, and answers the count of offsets it holds then. The
// offsets go into the room starts has, which is made larger, the offsets
// written so far moved into it, whenever it has no room for the line ends of
// the next bytes looked at together; at the end it has room for one more.
// Notes in braceLines, once each, the index of every line holding a "{".
size_t NoteLineStarts(const char* data, size_t size, std::unique_ptr<uint32_t[]>& starts, size_t& room,
                      std::vector<uint32_t>& braceLines) {
#if defined(__SSE2__)
  constexpr size_t Block = 64;
#else
  constexpr size_t Block = 8;
#endif
  // The room is looked at once for a run of blocks when it surely holds
  // their line ends, rather than before every block.
  constexpr size_t RunBlocks = 16;
  uint32_t* next = starts.get() + 1;
  uint32_t* end = starts.get() + room;
  const auto makeRoom = [&starts, &room, &next, &end] {
    if (end - next >= static_cast<std::ptrdiff_t>(Block)) return;
    const auto used = static_cast<size_t>(next - starts.get());
    const size_t larger = room + room / 2 + Block;
    auto grown = std::make_unique_for_overwrite<uint32_t[]>(larger);
    std::memcpy(grown.get(), starts.get(), used * sizeof(uint32_t));
    starts = std::move(grown);
    room = larger;
    next = starts.get() + used;
    end = starts.get() + room;
  };
  // Notes the starts after the line ends of `ends` (the bytes from `at` on,
  // a bit for each, `shift` bits past the byte's own place), and between them
  // the line of each "{" of `braces` (a bit for each at the same place): the
  // count of line ends noted before it.
  // Made inline in both loops over the blocks, below.
  const auto noteEnds = [&braceLines, &starts, &next](size_t at, uint64_t ends, uint64_t braces, unsigned shift)
                            __attribute__((always_inline)) {
    for (; braces != 0; braces &= braces - 1) {
      const uint64_t below = (braces & (~braces + 1)) - 1;  // the bits below the lowest
      for (uint64_t before = ends & below; before != 0; before &= before - 1)
        *next++ = static_cast<uint32_t>(at + static_cast<size_t>(std::countr_zero(before) >> shift) + 1);
      ends &= ~below;
      const auto line = static_cast<uint32_t>(next - starts.get() - 1);
      if (braceLines.empty() || braceLines.back() != line) braceLines.push_back(line);
    }
    for (; ends != 0; ends &= ends - 1)
      *next++ = static_cast<uint32_t>(at + static_cast<size_t>(std::countr_zero(ends) >> shift) + 1);
  };
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i newlines = _mm_set1_epi8('\n');
  const __m128i opening = _mm_set1_epi8('{');
  const auto bits = [](__m128i matches) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(matches)));
  };
  // Sixty-four bytes at a time: a bit for each byte that ends a line, in the
  // order of the bytes. Most such bytes hold no "{": one test of the four
  // loads together tells, and only those that hold one have theirs found.
  const auto noteBlock = [&](size_t at) __attribute__((always_inline)) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 48));
    const uint64_t ends = bits(_mm_cmpeq_epi8(a, newlines)) | bits(_mm_cmpeq_epi8(b, newlines)) << 16 |
                          bits(_mm_cmpeq_epi8(c, newlines)) << 32 | bits(_mm_cmpeq_epi8(d, newlines)) << 48;
    const __m128i ab = _mm_or_si128(_mm_cmpeq_epi8(a, opening), _mm_cmpeq_epi8(b, opening));
    const __m128i cd = _mm_or_si128(_mm_cmpeq_epi8(c, opening), _mm_cmpeq_epi8(d, opening));
    uint64_t braces = 0;
    if (_mm_movemask_epi8(_mm_or_si128(ab, cd)) != 0)
      braces = bits(_mm_cmpeq_epi8(a, opening)) | bits(_mm_cmpeq_epi8(b, opening)) << 16 |
               bits(_mm_cmpeq_epi8(c, opening)) << 32 | bits(_mm_cmpeq_epi8(d, opening)) << 48;
    noteEnds(at, ends, braces, 0);
  };
  constexpr bool inBlocks = true;
#else
  const auto noteBlock = [&](size_t at) __attribute__((always_inline)) {
    uint64_t word;
    std::memcpy(&word, data + at, 8);
    // A "{" is found as a "\n" of the word with its bytes turned from one to the other.
    noteEnds(at, LineEndBits(word), LineEndBits(word ^ (0x0101010101010101ULL * ('{' ^ '\n'))), 3);
  };
  constexpr bool inBlocks = std::endian::native == std::endian::little;
#endif
  if constexpr (inBlocks) {
    while (i + Block <= size) {
      const size_t runEnd = i + std::min(RunBlocks, (size - i) / Block) * Block;
      // A run has no more line ends than bytes: while the room left holds
      // that many, the run's blocks are noted without a look at it. The
      // room of a short text, or of the end of one of short lines, is
      // looked at before each block, and made larger when it must be.
      if (end - next >= static_cast<std::ptrdiff_t>(runEnd - i)) {
        for (; i < runEnd; i += Block) noteBlock(i);
      } else {
        for (; i < runEnd; i += Block) {
          makeRoom();
          noteBlock(i);
        }
      }
    }
  }
  // The bytes left are fewer than a block, or looked at one by one.
  for (; i < size; ++i) {
    makeRoom();
    if (data[i] == '{') {
      const auto line = static_cast<uint32_t>(next - starts.get() - 1);
      if (braceLines.empty() || braceLines.back() != line) braceLines.push_back(line);
    }
    if (data[i] == '\n') *next++ = static_cast<uint32_t>(i + 1);
  }
  makeRoom();
  return static_cast<size_t>(next - starts.get());
}

// The number of the last text assignment (see TBraceLines).
uint64_t lastTextAssignment = 0;

}  // namespace

void TFileText::Assign(std::string bytes) {
  bytes_ = std::move(bytes);
  starts_.reset();
  views_.clear();
  braceLines_.clear();
  braces_ = TBraceLines{};
  const std::string_view text = bytes_;
  const bool unended = !text.empty() && text.back() != '\n';
  // The offset after the last line is one past the text when that line has
  // no end of its own, as if it had one.
  if (text.size() + 1 > UINT32_MAX) {
    count_ = static_cast<size_t>(CountLineEnds(text)) + (unended ? 1 : 0);
    views_.reserve(count_);
    ForEachTextLine(text, [this](std::string_view line) { views_.push_back(line); });
    return;
  }
  // The text is gone through once: the index is made at the size a text of
  // lines six bytes long asks, without filling it first, and made larger when
  // the text holds more lines. The lines of a game file are about a dozen
  // bytes long, those of an orders file fewer: the room they leave unused is
  // never written, so the system gives it no memory.
  size_t room = text.size() / 6 + 64;
  starts_ = std::make_unique_for_overwrite<uint32_t[]>(room);
  starts_[0] = 0;
  // A line ends at its "\n", the next starts after it. Each line's "\r" is
  // left where it is and dropped when the line is asked for, so that the
  // offsets are those of the line ends alone, found a block of bytes at a time.
  // A tag line is one line in six or more; most of them, end tags, hold their
  // own "{" and need no room of their own: the room made is for one in sixty-four bytes.
  braceLines_.reserve(text.size() / 64 + 16);
  const size_t noted = NoteLineStarts(text.data(), text.size(), starts_, room, braceLines_);
  count_ = noted - 1 + (unended ? 1 : 0);
  // A last line without an end (or cut after its "\r") ends one past the text, as if it had one.
  if (unended) starts_[noted] = static_cast<uint32_t>(text.size() + 1);
  braces_ = TBraceLines{starts_.get(), braceLines_.data(), braceLines_.size(), ++lastTextAssignment};
}

BlockLines TFileText::Lines() const {
  if (!views_.empty() || !starts_) return BlockLines(views_, false);
  return BlockLines(bytes_.data(), starts_.get(), count_, false, &braces_);
}

void TFileText::Clear() {
  starts_.reset();
  braceLines_ = {};
  braces_ = TBraceLines{};
  views_ = {};
  bytes_ = {};
  count_ = 0;
}

// ---- Writing ----

namespace {

// A line of up to this indentation and body is made whole in a buffer and
// added to a text with one append (most lines of a file are short numbers
// and names), rather than grown by its blanks, its body and its line end.
constexpr size_t ShortIndent = 64;
constexpr size_t ShortBody = 128;
constexpr char Blanks[ShortIndent + 1] = "                                                                ";

// Writes the indentation at out and answers the byte after it. The blanks
// are copied as one copy of a known size the compiler makes in a move or a
// few, 16 of them for the indentations of most lines (a few levels deep),
// else all: out has room for them, and the body written next covers those
// beyond the indentation.
[[gnu::always_inline]] inline char* PutIndent(char* out, size_t indent) {
  if (indent <= 16)
    std::memcpy(out, Blanks, 16);
  else
    std::memcpy(out, Blanks, ShortIndent);
  return out + indent;
}

char* PutLineEnd(char* out) {
  out[0] = '\r';
  out[1] = '\n';
  return out + 2;
}

// Adds a line of a body that is written as it stands: its indentation, the
// body and the line end, in one append.
void AppendShortLine(std::string& text, size_t indent, std::string_view body) {
  char line[ShortIndent + ShortBody + 2];
  char* out = PutIndent(line, indent);
  if (!body.empty()) std::memcpy(out, body.data(), body.size());
  out = PutLineEnd(out + body.size());
  text.append(line, static_cast<size_t>(out - line));
}

// Writes a block's opening or closing line ("{" or "{/" as opening) at out,
// which has room for ShortIndent + ShortBody + 6 bytes, and answers the byte after it.
[[gnu::always_inline]] inline char* PutShortTagLine(char* out, size_t indent, std::string_view opening,
                                                   std::string_view tag) {
  out = PutIndent(out, indent);
  out = PutShortBytes(out, opening.data(), opening.size());
  out = PutShortBytes(out, tag.data(), tag.size());
  *out++ = '}';
  return PutLineEnd(out);
}

// Adds a block's opening or closing line in one append.
void AppendShortTagLine(std::string& text, size_t indent, std::string_view opening, std::string_view tag) {
  char line[ShortIndent + ShortBody + 6];
  char* const out = PutShortTagLine(line, indent, opening, tag);
  text.append(line, static_cast<size_t>(out - line));
}

// The longest number line: its indentation, "-2147483648" and the line end.
constexpr size_t LongestIntLine = ShortIndent + 11 + 2;

// Writes the digits of a number from 1 to 99999999 at out, with no leading
// zero, and answers the byte after them. The eight digits are made together
// in one word (four in each half, two in each quarter, one in each byte,
// most significant first in memory) and stored at once: out has room for
// eight bytes, and those past the digits are no part of the line (what
// follows is written over them or they are left beyond its end). PutDecimal
// writes no byte past its digits, as its callers' buffers may end there; a
// block's line always has this room, so its numbers take the one store.
[[gnu::always_inline]] inline char* PutUpToEightDigits(char* out, uint32_t value) {
  const uint64_t halves = value / 10000 | uint64_t{value % 10000} << 32;
  const uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007FULL;
  const uint64_t quarters = hundreds | (halves - 100 * hundreds) << 16;
  const uint64_t tens = (quarters * 103 >> 10) & 0x000F000F000F000FULL;
  const uint64_t digits = tens | (quarters - 10 * tens) << 8;
  // The leading zeros are the low bytes of the word that hold 0.
  const int zeros = std::countr_zero(digits) / 8;
  const uint64_t text = (digits + 0x3030303030303030ULL) >> (8 * zeros);
  std::memcpy(out, &text, 8);
  return out + (8 - zeros);
}

// Writes a number at out as PutDecimal does and answers the byte after it.
// A number of one or two characters ("7", "42", "-1"), as most of a block's
// flags, counts and "none" marks are, is written without the call, and one
// of up to eight digits (a UID, a position) without dividing digit by digit.
[[gnu::always_inline]] inline char* PutIntDigits(char* out, int32_t value) {
  const auto magnitude = static_cast<uint32_t>(value);
  if (magnitude < 10) {
    *out = static_cast<char>('0' + magnitude);
    return out + 1;
  }
  if (magnitude < 100) {
    out[0] = static_cast<char>('0' + magnitude / 10);
    out[1] = static_cast<char>('0' + magnitude % 10);
    return out + 2;
  }
  if (value < 0 && value > -10) {
    out[0] = '-';
    out[1] = static_cast<char>('0' - value);
    return out + 2;
  }
  if constexpr (std::endian::native == std::endian::little) {
    if (magnitude < 100000000) return PutUpToEightDigits(out, magnitude);
    if (value < 0 && value > -100000000) {
      *out = '-';
      return PutUpToEightDigits(out + 1, 0u - magnitude);
    }
  }
  return PutDecimal(out, value);
}

// Writes a number line (indentation, number, line end) at out and answers
// the byte after it.
[[gnu::always_inline]] inline char* PutIntLine(char* out, size_t indent, int32_t value) {
  return PutLineEnd(PutIntDigits(PutIndent(out, indent), value));
}

// A line end and the blanks of the next line's indentation, written as one
// store of 16 bytes between two number lines of a run indented at most
// LinkedIndent.
constexpr char LineEndThenBlanks[17] = "\r\n              ";
constexpr size_t LinkedIndent = 14;
static_assert(LineEndThenBlanks[2] == ' ' && LineEndThenBlanks[2 + LinkedIndent - 1] == ' ');

// The longest line of a short text or tag.
constexpr size_t LongestShortLine = ShortIndent + ShortBody + 6;
static_assert(ShortBody % 16 == 0, "a short text is looked at in whole loads of sixteen bytes within its room");

// The most numbers of a head written before a run of number lines kept (a
// unit's six that tell units apart): a head of more is written whole.
constexpr size_t MostKeptApart = 8;

// The room of a key line made whole in a buffer: its indentation, the blanks
// and "=" around its key, a key and value of at most ShortBody bytes
// together, and its line end.
constexpr size_t ShortKeyLine = ShortIndent + 2 + PaddedKeyWidth + 4 + ShortBody + 2;

// Writes a key line's indentation and key, up to its value, at out and
// answers where the value goes.
char* PutKeyHead(char* out, size_t indent, std::string_view key, bool padded) {
  out = PutIndent(out, indent);
  if (padded) {
    // The layout of TFileParser::FormatLine.
    std::memcpy(out, "  ", 2);
    out = PutShortBytes(out + 2, key.data(), key.size());
    if (key.size() < PaddedKeyWidth) {
      std::memset(out, ' ', PaddedKeyWidth - key.size());
      out += PaddedKeyWidth - key.size();
    }
    std::memcpy(out, "  = ", 4);
    return out + 4;
  }
  out = PutShortBytes(out, key.data(), key.size());
  *out++ = '=';
  return out;
}

// Lines made one after the other in a buffer on the stack and added to a
// text a buffer at a time: a block's head (its tag, numbers and texts) costs
// one append rather than one a line. The lines reach the text when the
// buffer fills, when Flush is called and at the latest when the stage ends;
// anything else written to the text meanwhile must be flushed before.
class LineStage {
 public:
  LineStage(std::string& text, size_t indent) : text_(text), indent_(indent) {}
  LineStage(const LineStage&) = delete;
  LineStage& operator=(const LineStage&) = delete;
  ~LineStage() { Flush(); }

  void Flush() {
    if (end_ != buffer_) text_.append(buffer_, static_cast<size_t>(end_ - buffer_));
    end_ = buffer_;
  }
  // "{Tag}" or "{/Tag}" (opening "{" or "{/"); the tag is at most ShortBody long.
  void Tag(std::string_view opening, std::string_view tag) {
    char* out = PutIndent(Room(LongestShortLine), indent_);
    out = PutShortBytes(out, opening.data(), opening.size());
    out = PutShortBytes(out, tag.data(), tag.size());
    *out++ = '}';
    end_ = PutLineEnd(out);
  }
  // A run of number lines: room is made once for as many lines as the
  // buffer holds, rather than asked for each line.
  void Ints(std::span<const int32_t> values) {
    constexpr size_t LinesAtOnce = sizeof buffer_ / LongestIntLine;
    const size_t indent = indent_;
    for (size_t i = 0; i < values.size();) {
      const size_t runEnd = std::min(values.size(), i + LinesAtOnce);
      char* out = Room((runEnd - i) * LongestIntLine);
      if (indent <= LinkedIndent) {
        // Each line's end goes with the next line's indentation in one store;
        // the last line's is written past the run and not taken. A line of
        // the run is given LongestIntLine bytes, the store needs 16 after
        // its number, and the first indentation 16.
        out = PutIndent(out, indent);
#if defined(__SSE2__)
        // The sixteen bytes are held in a register for the whole run: copied
        // from the constant at each line, they would be loaded again after
        // every store of the line before, which may be, for all the compiler
        // knows, a store into the constant.
        const __m128i lineEnd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(LineEndThenBlanks));
        for (; i < runEnd; ++i) {
          out = PutIntDigits(out, values[i]);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out), lineEnd);
          out += 2 + indent;
        }
#else
        for (; i < runEnd; ++i) {
          out = PutIntDigits(out, values[i]);
          std::memcpy(out, LineEndThenBlanks, 16);
          out += 2 + indent;
        }
#endif
        end_ = out - indent;
      } else {
        for (; i < runEnd; ++i) out = PutIntLine(out, indent, values[i]);
        end_ = out;
      }
    }
  }
  // A text of 1 to ShortBody bytes on a line of its own, when it goes there
  // as it stands (see WrittenAsItIs); answers whether it did. The text is
  // copied into the buffer first and looked at there, sixteen bytes at a
  // time, those past its end left out: its line's room holds them.
  bool LineAsItIs(std::string_view text) {
    if (text.front() == ' ' || text.back() == ' ' || text == BlockNullText) return false;
    char* const line = PutIndent(Room(LongestShortLine), indent_);
    const size_t size = text.size();
    PutShortBytes(line, text.data(), size);
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
      for (size_t i = 0; i < size; i += 16) {
        uint32_t hits = EscapedChunkBytes(line + i, false);
        if (size - i < 16) hits &= (1u << (size - i)) - 1;
        if (hits) return false;
      }
    } else if (NextEscaped(line, 0, size, false) != size) {
      return false;
    }
#else
    if (NextEscaped(line, 0, size, false) != size) return false;
#endif
    end_ = PutLineEnd(line + size);
    return true;
  }
  // A key line of a number (see TBlockWriter::Key); the key is at most
  // ShortBody - MaxDecimalLength long.
  void KeyLine(std::string_view key, int64_t value, bool padded) {
    char* const head = PutKeyHead(Room(ShortKeyLine), indent_, key, padded);
    end_ = PutLineEnd(value >= INT32_MIN && value <= INT32_MAX ? PutIntDigits(head, static_cast<int32_t>(value))
                                                              : PutDecimal(head, value));
  }
  // A body of at most ShortBody bytes, written as it stands.
  void Line(std::string_view body) {
    char* out = PutIndent(Room(LongestShortLine), indent_);
    end_ = PutLineEnd(PutShortBytes(out, body.data(), body.size()));
  }

 private:
  // Where a line of up to size bytes goes.
  char* Room(size_t size) {
    if (static_cast<size_t>(buffer_ + sizeof buffer_ - end_) < size) Flush();
    return end_;
  }

  std::string& text_;
  size_t indent_;
  char buffer_[4096];
  char* end_ = buffer_;  // the end of the lines made
};

}  // namespace

// Made inline in the writer of a head, which alone asks them.
[[gnu::always_inline]] inline size_t TKeptLineRuns::PlaceOf(const Source& source) {
  constexpr uint64_t First = 0x9E3779B97F4A7C15ULL;
  constexpr uint64_t Second = 0xC2B2AE3D27D4EB4FULL;
  const auto* const bytes = reinterpret_cast<const char*>(source.numbers.data());
  const size_t size = source.numbers.size() * sizeof(int32_t);
  uint64_t hash = uint64_t{source.indent} << 32 | size;
#if defined(__SSE2__)
  if (size >= 16) {
    // Sixteen bytes at a time, each load added to the sum turned by a
    // number, so that a number counts for its place; the last load ends
    // with the run.
    __m128i sum = _mm_setzero_si128();
    size_t at = 0;
    for (; at + 16 <= size; at += 16)
      sum = _mm_add_epi32(_mm_shuffle_epi32(sum, 0x39), _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)));
    if (at < size)
      sum = _mm_add_epi32(_mm_shuffle_epi32(sum, 0x39),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + size - 16)));
    const auto low = static_cast<uint64_t>(_mm_cvtsi128_si64(sum));
    const auto high = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum)));
    hash = (hash ^ low) * First + high;
    return static_cast<size_t>(((hash ^ (hash >> 29)) * Second) >> (64 - PlaceBits));
  }
#endif
  for (size_t at = 0; at < size; at += sizeof(int32_t)) {
    uint32_t number;
    std::memcpy(&number, bytes + at, sizeof number);
    hash = (hash + number) * First;
  }
  return static_cast<size_t>(((hash ^ (hash >> 29)) * Second) >> (64 - PlaceBits));
}

[[gnu::always_inline]] inline uint64_t TKeptLineRuns::ShapeOf(const Source& source) {
  // A source of more than an entry holds has the shape of none.
  if (source.indent > 0xFFFF || source.numbers.size() > MostNumbers || source.texts.size() > MostTexts)
    return UINT64_MAX;
  return uint64_t{source.indent} | uint64_t{source.numbers.size()} << 16 | uint64_t{source.texts.size()} << 32 |
         uint64_t{source.closed} << 40 | uint64_t{source.emptyAsLine} << 41;
}

[[gnu::always_inline]] inline std::string_view TKeptLineRuns::Find(size_t place, const Source& source) const {
  const Entry& entry = entries_[place];
  if (entry.shape != ShapeOf(source)) return {};
  const auto* const kept = reinterpret_cast<const char*>(entry.numbers);
  const auto* const wanted = reinterpret_cast<const char*>(source.numbers.data());
  const size_t size = source.numbers.size() * sizeof(int32_t);
#if defined(__SSE2__)
  if (size >= 16) {
    // Sixteen bytes at a time, the last load ending with the run.
    __m128i differ = _mm_setzero_si128();
    size_t at = 0;
    for (; at + 16 <= size; at += 16)
      differ = _mm_or_si128(differ, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + at)),
                                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(wanted + at))));
    if (at < size)
      differ = _mm_or_si128(differ,
                            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + size - 16)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(wanted + size - 16))));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) != 0xFFFF) return {};
  } else if (std::memcmp(kept, wanted, size) != 0) {
    return {};
  }
#else
  if (std::memcmp(kept, wanted, size) != 0) return {};
#endif
  const char* text = entry.texts;
  for (size_t k = 0; k < source.texts.size(); ++k) {
    const std::string_view wanted = source.texts[k];
    if (entry.textLengths[k] != wanted.size() ||
        (!wanted.empty() && std::memcmp(text, wanted.data(), wanted.size()) != 0))
      return {};
    text += wanted.size();
  }
  return std::string_view(entry.bytes, entry.length);
}

TBlockWriter::TBlockWriter(TextLines& lines) : lines_(&lines) { lines.clear(); }

TBlockWriter::TBlockWriter(std::string& text) : text_(&text) {}

TBlockWriter TBlockWriter::Appending(TextLines& lines) { return TBlockWriter(&lines, nullptr, 0); }

TBlockWriter TBlockWriter::Inner() const { return TBlockWriter(lines_, text_, indent_ + 2); }

std::string& TBlockWriter::Begin() {
  if (text_) {
    text_->append(indent_, ' ');
    return *text_;
  }
  lines_->emplace_back(indent_, ' ');
  return lines_->back();
}

void TBlockWriter::End() {
  if (text_) text_->append("\r\n", 2);
}

void TBlockWriter::Raw(std::string_view line) {
  Begin().append(line);
  End();
}

void TBlockWriter::Open(std::string_view tag) {
  if (text_ && indent_ <= ShortIndent && tag.size() <= ShortBody) {
    AppendShortTagLine(*text_, indent_, "{", tag);
    return;
  }
  std::string& out = Begin();
  out += '{';
  out.append(tag);
  out += '}';
  End();
}

void TBlockWriter::Close(std::string_view tag) {
  if (text_ && indent_ <= ShortIndent && tag.size() <= ShortBody) {
    AppendShortTagLine(*text_, indent_, "{/", tag);
    return;
  }
  std::string& out = Begin();
  out.append("{/", 2);
  out.append(tag);
  out += '}';
  End();
}

void TBlockWriter::Head(std::string_view tag, std::span<const int32_t> numbers, std::span<const std::string_view> texts,
                        bool emptyAsLine) {
  WriteHead(tag, numbers, texts, emptyAsLine, false);
}

void TBlockWriter::Block(std::string_view tag, std::span<const int32_t> numbers, std::span<const std::string_view> texts,
                         bool emptyAsLine) {
  WriteHead(tag, numbers, texts, emptyAsLine, true);
}

void TBlockWriter::Head(std::string_view tag, std::span<const int32_t> numbers, std::span<const std::string_view> texts,
                        size_t apart, TKeptLineRuns& kept) {
  WriteHead(tag, numbers, texts, false, false, apart, &kept);
}

void TBlockWriter::Block(std::string_view tag, std::span<const int32_t> numbers, std::span<const std::string_view> texts,
                         size_t apart, TKeptLineRuns& kept) {
  WriteHead(tag, numbers, texts, false, true, apart, &kept);
}

void TBlockWriter::WriteHead(std::string_view tag, std::span<const int32_t> numbers,
                             std::span<const std::string_view> texts, bool emptyAsLine, bool closed, size_t apart,
                             TKeptLineRuns* kept) {
  if (!text_ || indent_ > ShortIndent || tag.size() > ShortBody) {
    Open(tag);
    Ints(numbers);
    for (const std::string_view text : texts) {
      if (emptyAsLine)
        EscapedLine(text);
      else
        Text(text);
    }
    if (closed) Close(tag);
    return;
  }
  LineStage stage(*text_, indent_);
  // Where the run of lines to keep starts in the text, when the lines are kept once written.
  size_t keptFrom = SIZE_MAX;
  TKeptLineRuns::Source source;
  size_t place = 0;
  if (kept && apart < numbers.size() && apart <= MostKeptApart) {
    source = {indent_, numbers.subspan(apart), closed, closed ? texts : std::span<const std::string_view>(),
              closed && emptyAsLine};
    place = TKeptLineRuns::PlaceOf(source);
    if (const std::string_view run = kept->Find(place, source); !run.empty()) {
      // The start tag, the numbers before the run, the run kept and the end
      // tag are made whole in a buffer and added at once.
      char lines[2 * LongestShortLine + MostKeptApart * LongestIntLine + TKeptLineRuns::MostBytes];
      char* out = PutShortTagLine(lines, indent_, "{", tag);
      for (size_t i = 0; i < apart; ++i) out = PutIntLine(out, indent_, numbers[i]);
      std::memcpy(out, run.data(), run.size());
      out += run.size();
      if (closed) out = PutShortTagLine(out, indent_, "{/", tag);
      text_->append(lines, static_cast<size_t>(out - lines));
      // A head's texts follow the run, written as they are below.
      if (closed) return;
    } else {
      // The lines before the run reach the text first, and the run's lines
      // are kept once they are added to it.
      stage.Tag("{", tag);
      stage.Ints(numbers.first(apart));
      stage.Flush();
      keptFrom = text_->size();
      stage.Ints(source.numbers);
      if (!closed) {
        stage.Flush();
        kept->Keep(place, source, std::string_view(*text_).substr(keptFrom));
        keptFrom = SIZE_MAX;
      }
    }
  } else {
    stage.Tag("{", tag);
    stage.Ints(numbers);
  }
  for (const std::string_view text : texts) {
    if (text.empty()) {
      stage.Line(emptyAsLine ? std::string_view() : BlockNullText);
    } else if (text.size() > ShortBody || !stage.LineAsItIs(text)) {
      // A text to escape is written as Text writes it, after the lines before it.
      stage.Flush();
      EncodeInto(Begin(), text, false);
      End();
    }
  }
  if (keptFrom != SIZE_MAX) {
    stage.Flush();
    kept->Keep(place, source, std::string_view(*text_).substr(keptFrom));
  }
  if (closed) stage.Tag("{/", tag);
}

void TBlockWriter::Int(int64_t value) {
  // Most lines of a file are numbers: into a text, the line is made whole
  // before it is added, so that it costs one append rather than four.
  // Into a list, the line is likewise made whole and then made a string,
  // rather than made of blanks and grown by its digits.
  if (indent_ <= ShortIndent) {
    char line[ShortIndent + 24 + 2];
    char* end = PutDecimal(PutIndent(line, indent_), value);
    if (!text_) {
      lines_->emplace_back(line, static_cast<size_t>(end - line));
      return;
    }
    end = PutLineEnd(end);
    text_->append(line, static_cast<size_t>(end - line));
    return;
  }
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  Raw(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

void TBlockWriter::Ints(std::span<const int32_t> values) {
  if (!text_ || indent_ > ShortIndent) {
    for (int32_t value : values) Int(value);
    return;
  }
  // A block's numbers come in runs of a few dozen: a run's lines are made in
  // a stage and added to the text a buffer at a time.
  LineStage stage(*text_, indent_);
  stage.Ints(values);
}

void TBlockWriter::Text(std::string_view text) {
  if (text_ && indent_ <= ShortIndent && text.size() <= ShortBody && (text.empty() || WrittenAsItIs(text))) {
    AppendShortLine(*text_, indent_, text.empty() ? BlockNullText : text);
    return;
  }
  std::string& out = Begin();
  if (text.empty())
    out.append(BlockNullText);
  else
    EncodeInto(out, text, false);
  End();
}

void TBlockWriter::EscapedLine(std::string_view text) {
  if (text_ && indent_ <= ShortIndent && text.size() <= ShortBody && (text.empty() || WrittenAsItIs(text))) {
    AppendShortLine(*text_, indent_, text);
    return;
  }
  EncodeInto(Begin(), text, false);
  End();
}

void TBlockWriter::Nested(const TextLines& block) {
  for (const std::string& line : block) {
    std::string& out = Begin();
    out.append("  ", 2);
    out.append(line);
    End();
  }
}

void TBlockWriter::Key(std::string_view key, std::string_view value, bool padded) {
  // A short line into a text is made whole in a buffer and added at once.
  if (text_ && indent_ <= ShortIndent && key.size() + value.size() <= ShortBody) {
    char line[ShortKeyLine];
    char* out = PutKeyHead(line, indent_, key, padded);
    if (!value.empty()) std::memcpy(out, value.data(), value.size());
    out = PutLineEnd(out + value.size());
    text_->append(line, static_cast<size_t>(out - line));
    return;
  }
  std::string& out = Begin();
  if (padded) {
    // The layout of TFileParser::FormatLine, written in place.
    out.append("  ", 2);
    out.append(key);
    if (key.size() < PaddedKeyWidth) out.append(PaddedKeyWidth - key.size(), ' ');
    out.append("  = ", 4);
  } else {
    out.append(key);
    out += '=';
  }
  out.append(value);
  End();
}

void TBlockWriter::Key(std::string_view key, int64_t value, bool padded) {
  // Into a text, the number is written in its place in the line's buffer.
  if (text_ && indent_ <= ShortIndent && key.size() + MaxDecimalLength <= ShortBody) {
    char line[ShortKeyLine];
    // Most values are the game's 32-bit numbers: written as a number line's are.
    char* const head = PutKeyHead(line, indent_, key, padded);
    char* const out = PutLineEnd(value >= INT32_MIN && value <= INT32_MAX ? PutIntDigits(head, static_cast<int32_t>(value))
                                                                           : PutDecimal(head, value));
    text_->append(line, static_cast<size_t>(out - line));
    return;
  }
  char digits[MaxDecimalLength];
  Key(key, std::string_view(digits, static_cast<size_t>(PutDecimal(digits, value) - digits)), padded);
}

void TBlockWriter::Keys(std::span<const KeyNumber> lines, bool padded) {
  if (!text_ || indent_ > ShortIndent) {
    for (const KeyNumber& line : lines) Key(line.key, line.value, padded);
    return;
  }
  LineStage stage(*text_, indent_);
  for (const KeyNumber& line : lines) {
    if (line.key.size() + MaxDecimalLength <= ShortBody) {
      stage.KeyLine(line.key, line.value, padded);
    } else {
      stage.Flush();
      Key(line.key, line.value, padded);
    }
  }
}

size_t TBlockWriter::Written() const { return text_ ? text_->size() : 0; }

void TBlockWriter::Reserve(size_t bytes) {
  if (text_ && text_->capacity() - text_->size() < bytes) text_->reserve(text_->size() + bytes);
}

void TBlockWriter::NoteBlock(TBlockCopies& copies, const TBlockCopies::Key& key, size_t from) const {
  if (!copies.keeping_ || !text_ || text_ != copies.text_ || from > text_->size()) return;
  copies.spans_[TBlockCopies::ListOf(key.kind)].push_back({key, from, text_->size() - from, indent_});
}

bool TBlockWriter::CopyBlock(const TBlockCopies& copies, const TBlockCopies::Key& key) {
  if (!text_) return false;
  const TBlockCopies::Span* span = copies.Find(key);
  if (!span || span->indent != indent_) return false;
  text_->append(*copies.text_, span->from, span->size);
  return true;
}

bool TBlockWriter::LeaveBlockOut(const TBlockCopies& copies, const TBlockCopies::Key& key,
                                 TLeftOutBlock& out) const {
  if (!text_) return false;
  const TBlockCopies::Span* span = copies.Find(key);
  if (!span || span->indent != indent_) return false;
  out.at = text_->size();
  out.bytes = std::string_view(*copies.text_).substr(span->from, span->size);
  return true;
}

void TBlockCopies::Keep(const std::string& text) {
  text_ = &text;
  keeping_ = true;
  for (std::vector<Span>& list : spans_) list.clear();
  numbers_.clear();
  next_.fill(0);
}

void TBlockCopies::ExpectBlocks(int32_t kind, size_t count) {
  std::vector<Span>& list = spans_[ListOf(kind)];
  if (list.capacity() - list.size() < count) list.reserve(list.size() + count);
}

void TBlockCopies::Kept() {
  keeping_ = false;
  next_.fill(0);
  const auto byKey = [](const Span& a, const Span& b) { return a.key < b.key; };
  for (std::vector<Span>& list : spans_) {
    // A faction's records and messages are noted in the order of their keys
    // already, and are not sorted again.
    if (!std::is_sorted(list.begin(), list.end(), byKey)) std::stable_sort(list.begin(), list.end(), byKey);
    // A key noted twice is dropped whole.
    size_t kept = 0;
    for (size_t i = 0; i < list.size();) {
      size_t next = i + 1;
      while (next < list.size() && list[next].key == list[i].key) ++next;
      if (next == i + 1) list[kept++] = list[i];
      i = next;
    }
    list.resize(kept);
  }
}

void TBlockCopies::Clear() {
  text_ = nullptr;
  keeping_ = false;
  for (std::vector<Span>& list : spans_) list.clear();
  numbers_.clear();
  next_.fill(0);
}

void TBlockCopies::NoteNumbers(const Key& key, std::vector<int32_t> numbers) {
  for (auto& [noted, list] : numbers_)
    if (noted == key) {
      list = std::move(numbers);
      return;
    }
  numbers_.emplace_back(key, std::move(numbers));
}

const std::vector<int32_t>* TBlockCopies::NumbersOf(const Key& key) const {
  for (const auto& [noted, list] : numbers_)
    if (noted == key) return &list;
  return nullptr;
}

std::vector<int32_t>& TBlockCopies::NumbersFor(const Key& key) {
  for (auto& [noted, list] : numbers_)
    if (noted == key) return list;
  return numbers_.emplace_back(key, std::vector<int32_t>()).second;
}

const TBlockCopies::Span* TBlockCopies::Find(const Key& key) const {
  if (keeping_ || !text_) return nullptr;
  const size_t at = ListOf(key.kind);
  const std::vector<Span>& list = spans_[at];
  size_t& next = next_[at];
  if (next < list.size() && list[next].key == key) return &list[next++];
  const auto found =
      std::lower_bound(list.begin(), list.end(), key, [](const Span& span, const Key& k) { return span.key < k; });
  if (found == list.end() || !(found->key == key)) return nullptr;
  next = static_cast<size_t>(found - list.begin()) + 1;
  return &*found;
}

void TKeptLineRuns::Keep(size_t place, const Source& source, std::string_view lines) {
  if (lines.empty() || lines.size() > MostBytes || source.numbers.empty() || ShapeOf(source) == UINT64_MAX) return;
  size_t textBytes = 0;
  for (const std::string_view text : source.texts) textBytes += text.size();
  if (textBytes > MostTextBytes) return;
  Entry& entry = entries_[place];
  entry.shape = ShapeOf(source);
  entry.length = static_cast<uint32_t>(lines.size());
  std::memcpy(entry.numbers, source.numbers.data(), source.numbers.size() * sizeof(int32_t));
  char* text = entry.texts;
  for (size_t k = 0; k < source.texts.size(); ++k) {
    entry.textLengths[k] = static_cast<uint8_t>(source.texts[k].size());
    if (!source.texts[k].empty()) std::memcpy(text, source.texts[k].data(), source.texts[k].size());
    text += source.texts[k].size();
  }
  std::memcpy(entry.bytes, lines.data(), lines.size());
}

// ---- Reading ----

namespace {

// Whether the bytes at `at` in text (which reaches past them) are tag's. A
// tag of four to eight bytes, as the tags of the blocks read most often
// are, is compared as its first four bytes and its last four, which
// together cover it, without a call.
[[gnu::always_inline]] inline bool HoldsTagAt(std::string_view text, size_t at, std::string_view tag) {
  const size_t size = tag.size();
  const char* const held = text.data() + at;
  if (size >= 4 && size <= 8) {
    uint32_t heldFirst, heldLast, tagFirst, tagLast;
    std::memcpy(&heldFirst, held, 4);
    std::memcpy(&tagFirst, tag.data(), 4);
    std::memcpy(&heldLast, held + size - 4, 4);
    std::memcpy(&tagLast, tag.data() + size - 4, 4);
    return heldFirst == tagFirst && heldLast == tagLast;
  }
  return size == 0 || std::memcmp(held, tag.data(), size) == 0;
}

// The line trimmed, as TrimmedLineView gives it, made inline in the readers
// that ask it of the first and last line of every block and of every tag
// line of a file: most such lines are an indentation of blanks, passed over
// eight at a time, and a text that ends with its last byte.
[[gnu::always_inline]] inline std::string_view TrimmedTagLine(std::string_view line) {
  const char* first = PastBlankWords(line.data(), line.data() + line.size());
  const char* last = line.data() + line.size();
  while (first < last && static_cast<unsigned char>(*first) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(last[-1]) <= 32) --last;
  return std::string_view(first, static_cast<size_t>(last - first));
}

// Line i of the lines as held (see BlockLines::Untrimmed), trimmed, made
// inline in the check of every block's frame.
[[gnu::always_inline]] inline std::string_view TrimmedHeldLine(const BlockLines& lines, size_t i) {
  const uint32_t* const starts = lines.HeldStarts();
  if (!starts) return TrimmedTagLine(lines.Untrimmed(i));
  const char* const line = lines.HeldText() + starts[i];
  size_t length = starts[i + 1] - starts[i] - 1;
  if (length > 0 && line[length - 1] == '\r') --length;
  return TrimmedTagLine(std::string_view(line, length));
}

// "{Tag}" or "{/Tag}".
std::string TagText(std::string_view opening, std::string_view tag) {
  std::string text;
  text.reserve(opening.size() + tag.size() + 1);
  text.append(opening);
  text.append(tag);
  text += '}';
  return text;
}

}  // namespace

bool CheckBlockFrameLines(const BlockLines& lines, std::string_view tag, const TBlockOwner& owner) {
  // The owner's values lead every line: method, label and, when it has them, the UID and the name.
  auto report = [&owner](std::initializer_list<LogValue> rest) {
    std::vector<LogValue> values{owner.method, owner.label};
    if (owner.numbered) values.emplace_back(owner.uid);
    if (owner.named) values.emplace_back(owner.name);
    values.insert(values.end(), rest.begin(), rest.end());
    WriteLog(values, LogWarning);
  };
  if (lines.size() < 2) {
    report({"Too few entries", static_cast<int64_t>(lines.size())});
    return false;
  }
  // The lines as held, trimmed once: lines given trimmed are trimmed alike.
  const std::string_view first = TrimmedHeldLine(lines, 0);
  if (first.size() != tag.size() + 2 || first.front() != '{' || first.back() != '}' ||
      !HoldsTagAt(first, 1, tag)) {
    report({"Wrong start tag, found:", first, "expected:", TagText("{", tag)});
    return false;
  }
  const std::string_view last = TrimmedHeldLine(lines, lines.size() - 1);
  if (last.size() != tag.size() + 3 || last[0] != '{' || last[1] != '/' || last.back() != '}' ||
      !HoldsTagAt(last, 2, tag)) {
    report({"Wrong end tag, found:", last, "expected:", TagText("{/", tag)});
    return false;
  }
  return true;
}

TBlockReader::TBlockReader(const BlockLines& lines, size_t start)
    : lines_(lines), pos_(start), end_(lines.empty() ? 0 : lines.size() - 1) {}

namespace {

// Whether every byte is a decimal digit or "-".
bool DecimalCharsOnly(std::string_view text) {
  for (const char c : text)
    if (c != '-' && (c < '0' || c > '9')) return false;
  return true;
}

}  // namespace

bool ReadNumberLine(std::string_view line, int32_t& value) {
  // Trimmed once from the line as held: trimming a line given trimmed
  // changes nothing, so both kinds of lines read the same.
  line = TrimmedLineView(line);
  if (ReadPlainNumber(line, value)) return true;
  if (!TryParseInteger(line, value)) return false;
  // What IsInteger takes but the safe conversion does not (a hexadecimal
  // "$10", a "+" sign) reads as 0, as StrToIntSafe gives it.
  if (!DecimalCharsOnly(line)) value = 0;
  return true;
}

namespace {

// The indentation the number lines of a block share: the count of blanks
// the line before began with, when one to eight, and a mask of that many
// bytes of a word, so that the next line's indentation is checked with one
// look at a word instead of passed over blank by blank.
struct TNumberIndent {
  size_t blanks = 0;  // 0: no indentation to check
  uint64_t mask = 0;
  size_t last = 0;  // the count of blanks the line read last began with
};

#if defined(__SSE2__)
// The number lines of one digit, with or without a "-", and of two digits,
// at one indentation of blanks and ended by "\r\n", the lines most blocks
// are made of, each checked whole in one look at sixteen bytes: the bytes
// less those the line would hold with a 0 for its digit must be 0, but for
// the digit's, which may be up to 9, and for those after the line, which
// may be anything. A line of two characters before its end is checked
// against "-0": its first may be up to 12 above the "-" (a "-" or a digit,
// or a "." or "/" that no number holds) and its second is a digit.
class TDigitLines : TNumberLinePatterns {
 public:
  static constexpr size_t MostBlanks = 12;  // the line with its two characters and line end fits in sixteen bytes
  // For each count of blanks, 65536 over the most bytes a line of them takes
  // (the blanks, a sign, nine digits and the line end), taken low.
  static constexpr auto LineShares = [] {
    std::array<size_t, MostBlanks + 1> shares{};
    for (size_t blanks = 0; blanks <= MostBlanks; ++blanks) shares[blanks] = (size_t{1} << 16) / (blanks + 12);
    return shares;
  }();

  // Set for lines of `blanks` blanks; off when that is more than MostBlanks.
  void Set(size_t blanks) {
    blanks_ = blanks;
    on_ = blanks <= MostBlanks;
    if (!on_) return;
    const size_t from = Room - blanks;
    plain_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(PlainBytes + from));
    plainMost_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(PlainMost + from));
    pair_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(PairBytes + from));
    pairMost_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(PairMost + from));
    lineShare_ = LineShares[blanks];
  }
  // Whether it was set for lines of `blanks` blanks last.
  bool SetFor(size_t blanks) const { return blanks_ == blanks; }

  // Reads the lines of this form from `at` on, one after the other, while
  // fewer than `count` were read and sixteen bytes from the line's first lie
  // before `readable`, calling store(i, value) for each with i counted on
  // from `read`; at is left at the first line not read. Answers the count read then.
  template <typename Store>
  [[gnu::always_inline]] size_t ReadRun(const char*& at, const char* readable, size_t read, size_t count,
                                        Store& store) const {
    if (!on_ || readable - at < 16) return read;
    const char* const last = readable - 16;  // the last first byte of a line looked at
    const char* next = at;
    const size_t blanks = blanks_;
    const uint32_t indentation = (uint32_t{1} << blanks) - 1;  // the bits of the blanks' bytes
    // No line of this form is longer than its blanks, a sign, nine digits and
    // its end: the bytes left over that length (taken low, see lineShare_)
    // is a count of lines that surely start at or before `last`, and those
    // are read with only their count looked at.
    while (read < count && next <= last) {
      const size_t sure = read + ((static_cast<size_t>(last - next) * lineShare_) >> 16) + 1;
      const size_t stop = sure < count ? sure : count;
      while (read < stop) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
        int32_t value;
        if (FittingBytes(_mm_sub_epi8(bytes, plain_), plainMost_) == 0xFFFF) {
          value = static_cast<int32_t>(static_cast<unsigned char>(next[blanks])) - '0';
          next += blanks + 3;
        } else if (next[blanks + 2] == '\r' && FittingBytes(_mm_sub_epi8(bytes, pair_), pairMost_) == 0xFFFF) {
          // (A line of two characters has its "\r" right after them: the
          // pattern is not tried for any other, a longer number most often.)
          const auto lead = static_cast<unsigned char>(next[blanks]);
          const int32_t second = static_cast<int32_t>(static_cast<unsigned char>(next[blanks + 1])) - '0';
          if (lead == '-')
            value = -second;
          else if (lead >= '0')
            value = (static_cast<int32_t>(lead) - '0') * 10 + second;
          else
            goto done;  // a "." or "/" leads no number line
          next += blanks + 4;
        } else {
          // A longer number at the same indentation: its blanks are those of
          // the pattern, and the sixteen bytes from its first byte on hold
          // its sign, its digits and its line end.
          const auto blankBytes = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
          if ((blankBytes & indentation) != indentation || readable - next < static_cast<std::ptrdiff_t>(blanks + 16))
            goto done;
          const char* const first = next + blanks;
          const __m128i fromZero =
              _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first)), _mm_set1_epi8('0'));
          const uint32_t digitBytes = FittingBytes(fromZero, _mm_set1_epi8(9));
          const size_t sign = *first == '-' ? 1 : 0;
          const auto length = static_cast<size_t>(std::countr_one(digitBytes >> sign));
          const char* const end = first + sign + length;
          if (length == 0 || length > 9 || end[0] != '\r' || end[1] != '\n') goto done;
          const int32_t digits = DigitsValue(first + sign, length);
          value = sign ? -digits : digits;
          next = end + 2;
        }
        store(read++, value);
      }
    }
  done:
    at = next;
    return read;
  }

 private:

  // One bit for each byte of the difference that is at most the byte of
  // most, the first byte's lowest: the bytes whose difference less most
  // leaves nothing (a subtraction that stops at 0).
  static uint32_t FittingBytes(__m128i difference, __m128i most) {
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(difference, most), _mm_setzero_si128())));
  }
  // The value of `length` (1 to 9) decimal digits from `at` on, of which
  // eight bytes may be read: eight digits at a time, the first taking the
  // place of the most significant, worked out from one word in three steps
  // (pairs, fours, eights) instead of a digit at a time.
  static int32_t DigitsValue(const char* at, size_t length) {
    int32_t high = 0;
    if (length == 9) {
      high = (static_cast<int32_t>(static_cast<unsigned char>(*at)) - '0') * 100000000;
      ++at;
      length = 8;
    }
    uint64_t word;
    std::memcpy(&word, at, 8);
    // The digits' values, moved up so that the bytes after them leave the
    // word and zeros lead them.
    word = (word - 0x3030303030303030ULL) << (8 * (8 - length));
    word = word * 10 + (word >> 8);
    word = (((word & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
            (((word >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
           32;
    return high + static_cast<int32_t>(word);
  }

  __m128i plain_{}, plainMost_{}, pair_{}, pairMost_{};
  size_t lineShare_ = 0;  // 65536 over the most bytes of a line, taken low
  size_t blanks_ = SIZE_MAX;  // not set
  bool on_ = false;
};
#endif

// The number line of a file's text that starts at `at`, read from its bytes
// when it has the form a block writer gives it: blanks, an optional "-", one
// to nine digits and its end, "\r\n" or "\n". Such a line reads as
// ReadPlainNumber reads it trimmed. Answers the first byte of the next line,
// or nullptr for a line of any other form. The line ends with its "\n"
// before `limit`, and every byte before `limit` may be read: the blanks are
// checked against the indentation of the line before, or else passed over
// eight at a time while eight bytes are there, and the bytes one at a time
// stop at that "\n" at the latest.
[[gnu::always_inline]] inline const char* ReadHeldNumberLine(const char* at, const char* limit, int32_t& value,
                                                             TNumberIndent& indent) {
  constexpr uint64_t Blanks = 0x2020202020202020ULL;
  uint64_t word = 0;
  // The byte after the indentation is inside the line: the blanks before it
  // are no "\n".
  if (std::endian::native == std::endian::little && indent.blanks != 0 && limit - at >= 8 &&
      (std::memcpy(&word, at, 8), ((word ^ Blanks) & indent.mask) == 0) && at[indent.blanks] != ' ') {
    at += indent.blanks;
    indent.last = indent.blanks;
  } else {
    const char* const first = at;
    at = PastBlankWords(at, limit);
    while (*at == ' ') ++at;
    const auto blanks = static_cast<size_t>(at - first);
    indent.last = blanks;
    indent.blanks = blanks <= 8 ? blanks : 0;
    indent.mask = blanks >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * blanks)) - 1;
  }
  const bool negative = *at == '-';
  if (negative) ++at;
  // Most number lines of a block hold one digit: a digit, then "\r\n" or
  // "\n", is read at once. The byte after a digit, and after a "\r" the one
  // after that, come before the line's "\n" at the latest, so they may be read.
  const unsigned first = static_cast<unsigned>(static_cast<unsigned char>(*at)) - '0';
  if (first <= 9) {
    const char* const after = at[1] == '\r' ? at + 2 : at + 1;
    if (*after == '\n') {
      value = negative ? -static_cast<int32_t>(first) : static_cast<int32_t>(first);
      return after + 1;
    }
  }
  const char* const digits = at;
  uint32_t result = 0;
  for (unsigned digit; (digit = static_cast<unsigned>(static_cast<unsigned char>(*at)) - '0') <= 9; ++at)
    result = result * 10 + digit;
  const auto length = static_cast<size_t>(at - digits);
  if (*at == '\r') ++at;
  if (*at != '\n' || length == 0 || length > 9) return nullptr;
  value = negative ? -static_cast<int32_t>(result) : static_cast<int32_t>(result);
  return at + 1;
}

// Reads the number lines from pos on, before end, into at most count
// fields, store(i, value) filling field i (see TBlockReader::Ints).
template <typename Store>
size_t ReadNumberLines(const BlockLines& lines, size_t& pos, size_t end, size_t count, Store&& store) {
  size_t read = 0;
  const uint32_t* const starts = lines.HeldStarts();
  if (!starts) {
    while (read < count && pos < end) {
      int32_t value = 0;
      if (!ReadNumberLine(lines.Untrimmed(pos), value)) break;
      store(read++, value);
      ++pos;
    }
    return read;
  }
  if (pos >= end) return 0;
  // The lines of a file's text are read from its bytes, one after the other,
  // where they have the usual form: each line before the end line ends with
  // its "\n" before the end line's first byte. The line is counted in a
  // local, given back at the end.
  const char* const text = lines.HeldText();
  const char* const limit = text + starts[end];
  const char* at = text + starts[pos];
  size_t line = pos;
  // The line the reading stops before, at the latest: the end line, or the line after the last field's.
  const size_t stop = std::min(end, pos + count);
  TNumberIndent indent;
#if defined(__SSE2__)
  // The bytes that may be read sixteen at a time: those before the end
  // line's own end (the end of a last line without one is the text's end).
  const char* const readable = text + (starts[end + 1] - 1);
  TDigitLines digits;
  // The runs are set at once for the blanks the first line starts with, up
  // to sixteen of them counted a word at a time: a block's first number is
  // most often a UID, which a run reads as well as the lines after it.
  if constexpr (std::endian::native == std::endian::little) {
    if (readable - at >= 16) {
      const auto blanks = static_cast<size_t>(PastBlankWords(at, at + 16) - at);
      if (blanks < 16) digits.Set(blanks);
    }
  }
#endif
  // The fields' count once the reading reaches the stop line.
  const size_t fields = read + (stop - line);
  while (line < stop) {
#if defined(__SSE2__)
    // After a line of the usual form, the next are most often digits at the same indentation.
    const size_t before = read;
    read = digits.ReadRun(at, readable, read, fields, store);
    line += read - before;
    if (line >= stop) break;
#endif
    int32_t value = 0;
    const char* next = ReadHeldNumberLine(at, limit, value, indent);
    if (!next) {
      if (!ReadNumberLine(lines.Untrimmed(line), value)) break;
      next = text + starts[line + 1];
    }
#if defined(__SSE2__)
    else if (!digits.SetFor(indent.last)) {
      digits.Set(indent.last);
    }
#endif
    store(read++, value);
    ++line;
    at = next;
  }
  pos = line;
  return read;
}

}  // namespace

size_t TBlockReader::Ints(std::span<int32_t* const> fields) {
  return ReadNumberLines(lines_, pos_, end_, fields.size(), [fields](size_t i, int32_t value) { *fields[i] = value; });
}

// Made with its calls inline, as Texts is: every block of every stack, unit
// and element read asks it once.
[[gnu::flatten]] size_t TBlockReader::Ints(std::span<int32_t> values) {
  return ReadNumberLines(lines_, pos_, end_, values.size(), [values](size_t i, int32_t value) { values[i] = value; });
}

size_t TBlockReader::Ints(std::span<int32_t> values, size_t plain, TKeptNumberRuns& kept) {
  plain = std::min(plain, values.size());
  const size_t read = Ints(values.first(plain));
  if (read < plain) return read;
  const std::span<int32_t> rest = values.subspan(plain);
  const uint32_t* const starts = lines_.HeldStarts();
  // The lines of the rest lie before the end line.
  if (rest.empty() || !starts || pos_ + rest.size() > end_) return read + Ints(rest);
  const char* const bytes = lines_.HeldText() + starts[pos_];
  const uint32_t length = starts[pos_ + rest.size()] - starts[pos_];
  if (const int32_t* numbers = kept.FindLastFirst(bytes, length, rest.size())) {
    std::copy(numbers, numbers + rest.size(), rest.begin());
    pos_ += rest.size();
    return values.size();
  }
  const size_t more = Ints(rest);
  if (more == rest.size()) kept.Keep(bytes, length, rest);
  return read + more;
}

namespace {

// Whether the text holds a "{" or a "%", looked at sixteen bytes at a time
// (the last ones in a load that ends with the text), eight and eight for a
// text of eight to fifteen bytes, or four and four for one of four to seven:
// a name is a dozen bytes or two long and seldom holds either, and a search
// for each byte on its own costs a call each.
inline bool HoldsBraceOrPercent(std::string_view text) {
  const char* const bytes = text.data();
  const size_t size = text.size();
#if defined(__SSE2__)
  const auto hits = [](__m128i chunk) {
    return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('{')),
                                          _mm_cmpeq_epi8(chunk, _mm_set1_epi8('%')))) != 0;
  };
  if (size >= 16) {
    for (size_t i = 0; i + 16 <= size; i += 16)
      if (hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)))) return true;
    return hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + size - 16)));
  }
  if (size >= 8)
    return hits(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + size - 8))));
#endif
  if constexpr (std::endian::native == std::endian::little) {
    const auto wordHits = [](uint64_t word) { return BytesEqual(word, '{') | BytesEqual(word, '%'); };
    uint64_t word;
    if (size >= 8) {
      for (size_t i = 0; i + 8 <= size; i += 8) {
        std::memcpy(&word, bytes + i, 8);
        if (wordHits(word)) return true;
      }
      std::memcpy(&word, bytes + size - 8, 8);
      return wordHits(word) != 0;
    }
    if (size >= 4) {
      uint32_t first, last;
      std::memcpy(&first, bytes, 4);
      std::memcpy(&last, bytes + size - 4, 4);
      return wordHits(first | (static_cast<uint64_t>(last) << 32)) != 0;
    }
  }
  for (size_t i = 0; i < size; ++i)
    if (bytes[i] == '{' || bytes[i] == '%') return true;
  return false;
}

// Whether the line of a file's text from offset `from` to `to` (one past its
// "\n") is, trimmed, "NULL", in the form a block writer gives it: up to ten
// blanks, "NULL" and "\r\n". False for any other line, which may still be
// "NULL" once trimmed (a tab, or a "\n" alone).
inline bool IsWrittenNullLine(const char* text, uint32_t from, uint32_t to) {
  if constexpr (std::endian::native == std::endian::little) {
    const uint32_t length = to - from;
    if (length < 8 || length > 16) return false;
    constexpr uint64_t BlanksThenNull = 0x0A0D4C4C554E2020ULL;  // "  NULL\r\n"
    constexpr uint64_t Blanks = 0x2020202020202020ULL;
    uint64_t word;
    std::memcpy(&word, text + to - 8, 8);
    if (word != BlanksThenNull) return false;
    if (length == 8) return true;
    // The blanks before those eight bytes, found in a load from the line's start.
    std::memcpy(&word, text + from, 8);
    const uint64_t before = ~uint64_t{0} >> (8 * (16 - length));  // the first length - 8 bytes
    return ((word ^ Blanks) & before) == 0;
  }
  return false;
}

// Takes the "NULL" lines that follow one IsWrittenNullLine took (of `length`
// bytes, from line pos on) while they are of its form and length, emptying a
// slot for each, and answers the count taken. A block's empty slots come in
// runs at one indentation (a unit's nine after its name): each line is known
// from its length and two words, the blanks' mask made once for the run.
// Stops before line `end`, at the last slot, or at the first other line.
inline size_t TakeNullRun(const char* text, const uint32_t* starts, size_t pos, size_t end, uint32_t length,
                          std::span<std::string* const> slots, size_t read) {
  size_t taken = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t BlanksThenNull = 0x0A0D4C4C554E2020ULL;  // "  NULL\r\n"
    constexpr uint64_t Blanks = 0x2020202020202020ULL;
    // The first length - 8 bytes, as IsWrittenNullLine looks at them; none for a line of eight.
    const uint64_t before = length > 8 ? ~uint64_t{0} >> (8 * (16 - length)) : 0;
    uint32_t from = starts[pos];
    while (read + taken < slots.size() && pos + taken < end) {
      const uint32_t to = starts[pos + taken + 1];
      if (to - from != length) break;
      uint64_t last, first;
      std::memcpy(&last, text + to - 8, 8);
      std::memcpy(&first, text + from, 8);
      if (last != BlanksThenNull || ((first ^ Blanks) & before) != 0) break;
      slots[read + taken]->clear();
      ++taken;
      from = to;
    }
  }
  return taken;
}

}  // namespace

// Made with its calls inline: every block read asks it once, and the making
// of a text and its move into its slot, left calls, cost as much as the rest.
[[gnu::flatten]] size_t TBlockReader::Texts(std::span<std::string* const> slots) {
  size_t read = 0;
  // The line is counted in a local, given back at the end: the slots written
  // could otherwise be the reader's own place, read again after each.
  size_t pos = pos_;
  const size_t end = end_;
  const size_t count = slots.size();
  const uint32_t* const starts = lines_.HeldStarts();
  const char* const text = lines_.HeldText();
  while (read < count && pos < end) {
    // Most slots are empty: in a file's text, a "NULL" line as a block writer
    // gives it is known from its bytes, without the line trimmed first.
    if (starts && IsWrittenNullLine(text, starts[pos], starts[pos + 1])) {
      const uint32_t length = starts[pos + 1] - starts[pos];
      slots[read++]->clear();
      ++pos;
      const size_t taken = TakeNullRun(text, starts, pos, end, length, slots, read);
      read += taken;
      pos += taken;
      continue;
    }
    const std::string_view line = TrimmedLineView(lines_.Untrimmed(pos));
    // "NULL", which holds no "{", is known first.
    if (line == BlockNullText) {
      slots[read++]->clear();
      ++pos;
      continue;
    }
    // The line is trimmed already, as TextSlotValue would trim it; a text
    // without an escape is taken as it stands into the slot's own storage,
    // with no text made in between. A slot too small for it takes a text of
    // the line's own size instead: grown in place, its storage would double
    // (a 16-byte name would keep 31), and the game keeps every such text of
    // its units and elements for its whole run.
    std::string& slot = *slots[read];
    if (!HoldsBraceOrPercent(line)) {
      if (line.size() <= slot.capacity()) {
        // Emptied first, the slot takes the line as an addition within its
        // room: an assignment would first see whether the line lies in it.
        slot.clear();
        slot.append(line);
      } else
        slot = std::string(line);
      ++read;
      ++pos;
      continue;
    }
    // A line holding "{" is not a text: the reading stops there.
    if (line.find('{') != std::string_view::npos) {
      slot.clear();
      break;
    }
    slot = DecodeSaveText(line);
    ++read;
    ++pos;
  }
  pos_ = pos;
  return read;
}

// Trimmed once from the line as held, its indentation passed over a word at a
// time: a line given trimmed is the same trimmed again.
std::string_view TBlockReader::Line() {
  return pos_ < end_ ? TrimmedLineView(lines_.Untrimmed(pos_++)) : std::string_view();
}

namespace {

// The key of a trimmed line whose first "=" is at `eq`: the bytes before it,
// trimmed as TrimmedView trims them. The line starts with no blank, so only
// the key's end is trimmed; the blanks a block writer pads its keys with
// (a dozen or so before the "=") are passed over eight at a time.
[[gnu::always_inline]] inline std::string_view KeyBeforeEquals(std::string_view line, size_t eq) {
  const char* const first = line.data();
  const char* last = first + eq;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t Blanks = 0x2020202020202020ULL;
    while (last - first >= 8) {
      uint64_t word;
      std::memcpy(&word, last - 8, 8);
      // The highest bits of the word are those of its last byte: the first
      // byte from the end that is not a blank is its highest that differs.
      const uint64_t differs = word ^ Blanks;
      if (differs != 0) {
        last -= std::countl_zero(differs) >> 3;
        break;
      }
      last -= 8;
    }
  }
  while (last > first && static_cast<unsigned char>(last[-1]) <= 32) --last;
  return std::string_view(first, static_cast<size_t>(last - first));
}

// The place of the first "=" of a key line, npos when it has none: looked
// for eight bytes at a time, as a key line is a key of a dozen bytes or so
// before it, rather than through a call to search memory for each line.
inline size_t FirstEquals(std::string_view line) {
  const char* const bytes = line.data();
  const size_t size = line.size();
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= size; i += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      // The lowest bit set is that of the first "=" (see BytesEqual).
      if (const uint64_t hits = BytesEqual(word, '='); hits != 0) return i + (std::countr_zero(hits) >> 3);
    }
  }
  for (; i < size; ++i)
    if (bytes[i] == '=') return i;
  return std::string_view::npos;
}

// What a key is told apart by before its bytes are compared: its length and
// its first, middle and last bytes, with the case bit of each cleared, so
// that keys alike without regard to ASCII case have the same one. A key line
// is a dozen bytes or so, and a block's keys seldom share all four; three
// loads cost less than a hash of every byte, which each key line would pay.
inline uint64_t KeyFingerprint(std::string_view key) {
  const size_t size = key.size();
  if (size == 0) return 0;
  constexpr unsigned CaseBit = 0xDFu;
  const auto byte = [&key](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(key[i]) & CaseBit); };
  return (static_cast<uint64_t>(size) << 32) | (byte(0) << 16) | (byte(size / 2) << 8) | byte(size - 1);
}

}  // namespace

std::vector<TBlockKeys::Entry> TBlockKeys::keptEntries_;
bool TBlockKeys::keptLent_ = false;

void TBlockKeys::TakeKeptRoom() {
  if (keptLent_) return;
  // Taken empty: the kept room holds no entry between blocks.
  entries_.swap(keptEntries_);
  keptLent_ = true;
  holdsKept_ = true;
}

void TBlockKeys::GiveKeptRoomBack() {
  if (!holdsKept_) return;
  entries_.clear();
  keptEntries_.swap(entries_);
  keptLent_ = false;
  holdsKept_ = false;
}

TBlockKeys::TBlockKeys(const BlockLines& lines, size_t from) {
  TakeKeptRoom();
  try {
    Fill(lines, from);
  } catch (...) {
    // A list that could not be made gives the room back, as the end of its life would.
    GiveKeptRoomBack();
    throw;
  }
}

TBlockKeys::TBlockKeys(const BlockLines& lines, std::span<const std::string_view> written, size_t from) {
  TakeKeptRoom();
  try {
    asWritten_ = FillAsWritten(lines, from, written);
    if (!asWritten_) Fill(lines, from);
  } catch (...) {
    GiveKeptRoomBack();
    throw;
  }
}

TBlockKeys::~TBlockKeys() { GiveKeptRoomBack(); }

bool TBlockKeys::FillAsWritten(const BlockLines& lines, size_t from, std::span<const std::string_view> written) {
  const size_t end = lines.empty() ? 0 : lines.size() - 1;
  if (end <= from || end - from > written.size()) return false;
  entries_.reserve(end - from);
  // Line i is the line of key i - from: trimmed, it starts with the key's
  // bytes and an "=". That "=" is then its first (no key written holds one),
  // and the bytes before it, which end with no blank, are the key the
  // search of Fill takes; all the keys so far being different, it is new
  // there. Fill would make the same entry of the line.
  for (size_t i = from; i < end; ++i) {
    const std::string_view key = written[i - from];
    const std::string_view line = TrimmedLineView(lines.Untrimmed(i));
    const size_t size = key.size();
    if (line.size() <= size || line[size] != '=' || !SameKeyBytes(line.substr(0, size), key)) {
      entries_.clear();
      return false;
    }
    // The line ends with no blank, so only the value's start is trimmed, as Fill trims it.
    const char* value = line.data() + size + 1;
    const char* const lineEnd = line.data() + line.size();
    while (value < lineEnd && static_cast<unsigned char>(*value) <= 32) ++value;
    // No fingerprint is made: a key asked by name that is not the one tried
    // first is found among these entries by the fingerprints of their keys,
    // made then (see Find), as the keys written are seldom asked so.
    entries_.push_back(Entry{0, line.substr(0, size), std::string_view(value, static_cast<size_t>(lineEnd - value))});
  }
  return true;
}

void TBlockKeys::Fill(const BlockLines& lines, size_t from) {
  const size_t end = lines.empty() ? 0 : lines.size() - 1;
  // At most one entry a line: the list is made once, not grown line by line.
  if (end > from) entries_.reserve(end - from);
  // One bit for each hash slot of the keys met so far: 1024 slots, so that a
  // block of a few dozen keys seldom finds a new key's slot taken and
  // searches its entries for nothing.
  uint64_t seen[16] = {};
  for (size_t i = from; i < end; ++i) {
    // Trimmed once from the line as held, as a line given trimmed would be again.
    const std::string_view line = TrimmedLineView(lines.Untrimmed(i));
    if (!line.empty() && line.front() == '{') break;
    const size_t eq = FirstEquals(line);
    if (eq == std::string_view::npos) continue;
    // The line's own ends are trimmed already: the key ends before the "=",
    // the value starts after it.
    const std::string_view key = KeyBeforeEquals(line, eq);
    const uint64_t fold = KeyFingerprint(key);
    // Keys that compare alike hash alike, so a key whose hash bit is not yet
    // set is surely new: the entries are searched only when the bit is set.
    // The fingerprint's bits are mixed by a multiplication, whose highest
    // ten bits pick the slot.
    const uint64_t slot = (fold * 0x9E3779B97F4A7C15ull) >> (64 - 10);
    static_assert(64 * std::size(seen) == 1024);
    uint64_t& word = seen[slot / 64];
    const uint64_t bit = uint64_t{1} << (slot % 64);
    bool known = false;
    if (word & bit) {
      for (const Entry& entry : entries_)
        if (entry.fold == fold && SameText(entry.key, key)) {
          known = true;
          break;
        }
    }
    word |= bit;
    if (known) continue;
    // The line ends with no blank, so the value, when not empty, does not
    // either: only its start is trimmed.
    const char* value = line.data() + eq + 1;
    const char* const lineEnd = line.data() + line.size();
    while (value < lineEnd && static_cast<unsigned char>(*value) <= 32) ++value;
    entries_.push_back(Entry{fold, key, std::string_view(value, static_cast<size_t>(lineEnd - value))});
  }
}

const std::string_view* TBlockKeys::Find(std::string_view key) const {
  // No two entries hold keys that compare alike (the first line of a key
  // wins), so the entry tried first, when its key matches, is the only
  // one that does.
  // Readers ask with the key as it was written, so the bytes are compared
  // as they are before they are compared without regard to case.
  if (next_ < entries_.size() && SameKeyBytes(entries_[next_].key, key)) return &entries_[next_++].value;
  // The rest is kept out of line, so that the entry tried first, the answer
  // to nearly every ask, costs no more than its own comparison.
  return [this, key]() __attribute__((noinline)) -> const std::string_view* {
    if (next_ < entries_.size() && SameText(entries_[next_].key, key)) return &entries_[next_++].value;
    const uint64_t fold = KeyFingerprint(key);
    for (size_t i = 0; i < entries_.size(); ++i)
      if ((asWritten_ ? KeyFingerprint(entries_[i].key) : entries_[i].fold) == fold &&
          SameText(entries_[i].key, key)) {
        next_ = i + 1;
        return &entries_[i].value;
      }
    return nullptr;
  }();
}

namespace {

// A key's value as a number (see TBlockKeys::Int).
bool KeyValueInt(const std::string_view* text, int32_t& value) {
  if (!text) return false;
  int32_t read = 0;
  // The usual value, read at once.
  if (ReadPlainNumber(*text, read)) {
    value = read;
    return true;
  }
  // Decimal digits with an optional "-" only, as every block writes them.
  if (text->empty() || !DecimalCharsOnly(*text)) return false;
  if (!TryParseInteger(*text, read)) return false;
  value = read;
  return true;
}

}  // namespace

bool TBlockKeys::Int(std::string_view key, int32_t& value) const { return KeyValueInt(Find(key), value); }

bool TBlockKeys::Int(size_t place, std::string_view key, int32_t& value) const {
  return KeyValueInt(Find(place, key), value);
}

bool TBlockKeys::Text(std::string_view key, std::string& value) const {
  const std::string_view* text = Find(key);
  if (!text) return false;
  value = TextSlotValue(*text);
  return true;
}

bool TBlockKeys::Text(size_t place, std::string_view key, std::string& value) const {
  const std::string_view* text = Find(place, key);
  if (!text) return false;
  value = TextSlotValue(*text);
  return true;
}

namespace {

// What a line is to a search for the blocks of one tag.
enum class TagLine { Other, Start, End };

// The text of a tag line, trimmed ("{Tag}" or "{/Tag}"); empty for any other
// line. Made inline in the pass over tag lines, which asks it of each.
[[gnu::always_inline]] inline std::string_view TagLineText(std::string_view line) {
  const std::string_view text = TrimmedTagLine(line);
  if (text.empty() || text.front() != '{' || text.back() != '}') return {};
  return text;
}

// Made inline in each pass over tag lines: it is asked for every tag of every tag line the pass meets.
[[gnu::always_inline]] inline TagLine ClassifyTagText(std::string_view text, std::string_view tag) {
  if (text.size() == tag.size() + 2 && HoldsTagAt(text, 1, tag)) return TagLine::Start;
  if (text.size() == tag.size() + 3 && text[1] == '/' && HoldsTagAt(text, 2, tag)) return TagLine::End;
  return TagLine::Other;
}

// Where the search for one tag's blocks stands: inside a block from line
// start, depth levels down, or outside any (depth 0).
struct NestedScan {
  size_t start = 0;
  int depth = 0;
  const char* open = nullptr;  // the "{" of the start line's trimmed text
};

}  // namespace

// Marks the lines of a block a search found in a file's text (see
// BlockLines::FoundFramedBy): its start line's trimmed text, "{Tag}", begins
// at `open`. A block whose "{" lies further in than a byte counts, or of a
// longer tag, is not marked.
struct TFoundBlockFrames {
  [[gnu::always_inline]] static void Mark(BlockLines& block, const char* open, size_t tagSize) {
    if (!block.starts_) return;
    const auto offset = static_cast<size_t>(open - (block.text_ + block.starts_[0]));
    if (offset >= UINT8_MAX || tagSize > UINT8_MAX) return;
    block.frameOpen_ = static_cast<uint8_t>(offset + 1);
    block.frameTagSize_ = static_cast<uint8_t>(tagSize);
  }
};

namespace {

// Follows one tag line, line i of trimmed text `text`, for each tag's scan,
// calling found(t, start, end, open) for each block of tag t it ends, open
// being the "{" of its start line's trimmed text. Made inline
// in each pass: it is called for every tag line the pass meets.
// The lengths of the tags of a search, one bit each (a tag of 63 bytes or
// more has bit 63), so that a tag line whose name is of no tag's length (a
// faction's units and elements, in a search for its regions, stacks and
// messages) is passed over with one look, whatever the count of tags.
uint64_t TagLengths(std::span<const std::string_view> tags) {
  uint64_t lengths = 0;
  for (const std::string_view tag : tags) lengths |= uint64_t{1} << std::min<size_t>(tag.size(), 63);
  return lengths;
}

// Whether a tag line ("{...}", at least two bytes) may be a start or an end
// of a tag of those lengths: its name, after "{" or after "{/", is of one of them.
[[gnu::always_inline]] inline bool MayBeOfLengths(std::string_view text, uint64_t lengths) {
  const size_t startName = std::min<size_t>(text.size() - 2, 63);
  if ((lengths >> startName) & 1) return true;
  return text.size() >= 3 && text[1] == '/' && ((lengths >> std::min<size_t>(text.size() - 3, 63)) & 1);
}

template <typename Found>
[[gnu::always_inline]] inline void FollowTagLine(size_t i, std::string_view text, std::span<const std::string_view> tags,
                          std::span<NestedScan> scans, Found& found, uint64_t lengths) {
  if (!MayBeOfLengths(text, lengths)) return;
  for (size_t t = 0; t < tags.size(); ++t) {
    const TagLine kind = ClassifyTagText(text, tags[t]);
    if (kind == TagLine::Other) continue;
    NestedScan& scan = scans[t];
    if (scan.depth == 0) {
      // An end line outside any block of its tag is no block's end.
      if (kind == TagLine::Start) {
        scan.start = i;
        scan.depth = 1;
        scan.open = text.data();
      }
      continue;
    }
    scan.depth += kind == TagLine::Start ? 1 : -1;
    if (scan.depth == 0) found(t, scan.start, i, scan.open);
  }
}

// Takes each tag line of a pass over a text: notes it when the pass keeps
// them and follows it. Made inline in the walk over the candidate lines,
// which calls it for every tag line.
template <typename Found>
struct TakeTagLine {
  std::span<const std::string_view> tags;
  std::span<NestedScan> scans;
  Found& found;
  TKeptTagLines* keep;
  uint64_t lengths;

  [[gnu::always_inline]] void operator()(size_t i, std::string_view held) const {
    const std::string_view text = TagLineText(held);
    if (text.empty()) return;
    if (keep) keep->Add(i, text);
    FollowTagLine(i, text, tags, scans, found, lengths);
  }
};

// Follows the blocks of each tag through the lines from `from` to the end
// line, calling found(t, start, end, open) for each block of tag t, and answers
// the scans as they stand at the end line. A line is the start or the end
// tag when, trimmed, it is "{Tag}" or "{/Tag}". Each tag's blocks are
// followed on their own, as if the other tags' lines were any other line,
// so that the blocks found are those of a search for that tag alone; the
// lines are visited once for all tags. Lines that the current kept tag
// lines cover are taken from them (unless this pass is the one keeping).
template <typename Found>
void ScanNestedBlocks(const BlockLines& lines, std::span<const std::string_view> tags, size_t from,
                      std::span<NestedScan> scans, Found&& found, TKeptTagLines* keep = nullptr) {
  const size_t last = lines.empty() ? 0 : lines.size() - 1;
  if (from >= last) return;
  size_t shift = 0;
  const uint64_t lengths = TagLengths(tags);
  const TKeptTagLines* kept = keep ? nullptr : TKeptTagLines::Current();
  if (kept && kept->Covers(lines, from, last, shift)) {
    const std::span<const TKeptTagLines::Line> keptLines = kept->Lines();
    auto at = keptLines.begin() + static_cast<std::ptrdiff_t>(kept->FirstAtOrAfter(shift + from));
    for (; at != keptLines.end() && at->index < shift + last; ++at)
      FollowTagLine(at->index - shift, at->text, tags, scans, found, lengths);
    kept->NoteWalkedTo(static_cast<size_t>(at - keptLines.begin()));
    return;
  }
  if (keep) keep->Cover(lines, from, last);
  lines.ForEachTagCandidate(from, last, TakeTagLine<Found>{tags, scans, found, keep, lengths});
}

TKeptTagLines* currentKeptTagLines = nullptr;

}  // namespace

namespace {

// The room for tag lines of the last kept lines freed, given to the next
// ones made: each faction read keeps its tag lines, and its room would
// otherwise be made, and filled, anew for each.
std::vector<TKeptTagLines::Line> spareKeptTagLines;

}  // namespace

TKeptTagLines::TKeptTagLines() : previous_(currentKeptTagLines) {
  currentKeptTagLines = this;
  lines_.swap(spareKeptTagLines);
}

TKeptTagLines::~TKeptTagLines() {
  currentKeptTagLines = previous_;
  if (lines_.size() > spareKeptTagLines.size()) lines_.swap(spareKeptTagLines);
}

const TKeptTagLines* TKeptTagLines::Current() { return currentKeptTagLines; }

void TKeptTagLines::Cover(const BlockLines& lines, size_t from, size_t to) {
  text_ = lines.HeldText();
  starts_ = lines.HeldStarts();
  from_ = from;
  to_ = to;
  count_ = 0;
  lastFound_ = 0;
  // About one line in six of a game file's blocks is a tag line: room is
  // made once for more than that, instead of the list being made anew at
  // every doubling as it grows.
  const size_t room = to > from ? (to - from) / 4 : 0;
  if (lines_.size() < room) lines_.resize(room);
}

size_t TKeptTagLines::FirstAtOrAfter(size_t index) const {
  const auto before = [](const Line& line, size_t sought) { return line.index < sought; };
  const size_t count = count_;
  size_t low = std::min(lastFound_, count);
  size_t high = low;
  if (low > 0 && lines_[low - 1].index >= index) {
    // Before the last answer: every line from it on is past the index.
    low = 0;
  } else {
    // Every line before `low` is before the index; the steps double until one is not.
    size_t step = 1;
    while (high < count && lines_[high].index < index) {
      low = high + 1;
      high = low + step;
      step *= 2;
    }
    high = std::min(high, count);
  }
  lastFound_ = static_cast<size_t>(
      std::lower_bound(lines_.begin() + static_cast<std::ptrdiff_t>(low), lines_.begin() + static_cast<std::ptrdiff_t>(high),
                       index, before) -
      lines_.begin());
  return lastFound_;
}

bool TKeptTagLines::Covers(const BlockLines& lines, size_t from, size_t to, size_t& shift) const {
  // Lines held as views have no text to compare; the offsets of lines of
  // the same text are one array, and their addresses give their places.
  if (!starts_ || lines.HeldStarts() == nullptr || lines.HeldText() != text_) return false;
  const auto base = reinterpret_cast<std::uintptr_t>(starts_);
  const auto held = reinterpret_cast<std::uintptr_t>(lines.HeldStarts());
  if (held < base || (held - base) % sizeof(uint32_t) != 0) return false;
  shift = (held - base) / sizeof(uint32_t);
  return shift + from >= from_ && shift + to <= to_;
}

std::vector<std::vector<BlockLines>> NestedBlocksOfTags(const BlockLines& lines,
                                                        std::span<const std::string_view> tags, size_t from,
                                                        std::vector<size_t>* unclosed, TKeptTagLines* keep) {
  std::vector<std::vector<BlockLines>> blocks(tags.size());
  std::vector<NestedScan> scans(tags.size());
  ScanNestedBlocks(
      lines, tags, from, scans,
      [&lines, &blocks, tags](size_t t, size_t start, size_t end, const char* open) {
        if (!lines.HeldStarts()) {
          blocks[t].push_back(lines.Range(start, end - start + 1, true));
          return;
        }
        BlockLines& block =
            blocks[t].emplace_back(lines.HeldText(), lines.HeldStarts() + start, end - start + 1, true, lines.HeldBraces());
        TFoundBlockFrames::Mark(block, open, tags[t].size());
      },
      keep);
  // A block still open when the enclosing block ends is no block of its own,
  // and nothing after its start is searched for that tag.
  if (unclosed) {
    unclosed->assign(tags.size(), 0);
    for (size_t t = 0; t < tags.size(); ++t) (*unclosed)[t] = scans[t].depth > 0 ? 1 : 0;
  }
  return blocks;
}

namespace {

constexpr size_t NestedBlocksFirstRoom = 8;

}  // namespace

std::vector<BlockLines> NestedBlocks(const BlockLines& lines, std::string_view tag, size_t from, size_t* unclosed) {
  // Room for a few is made at once: a unit's elements and a stack's units
  // are a few, and a list grown one block at a time would be made anew at
  // each doubling.
  std::vector<BlockLines> blocks;
  blocks.reserve(NestedBlocksFirstRoom);
  NestedBlocksInto(blocks, lines, tag, from, unclosed);
  return blocks;
}

void NestedBlocksInto(std::vector<BlockLines>& blocks, const BlockLines& lines, std::string_view tag, size_t from,
                      size_t* unclosed) {
  // One tag: its blocks go straight into the list.
  blocks.clear();
  NestedScan scan;
  // The lines of a file's text own nothing: a range of them is made in its
  // place in the list from the text and its offsets, rather than made apart,
  // copied in and freed.
  const char* const text = lines.HeldText();
  const uint32_t* const starts = lines.HeldStarts();
  const TBraceLines* const braces = lines.HeldBraces();
  ScanNestedBlocks(lines, {&tag, 1}, from, {&scan, 1},
                   [&lines, &blocks, text, starts, braces, &tag](size_t, size_t start, size_t end, const char* open) {
                     if (starts) {
                       blocks.emplace_back(text, starts + start, end - start + 1, true, braces);
                       TFoundBlockFrames::Mark(blocks.back(), open, tag.size());
                     } else {
                       blocks.push_back(lines.Range(start, end - start + 1, true));
                     }
                   });
  if (unclosed) *unclosed = scan.depth > 0 ? 1 : 0;
}

namespace {

// Calls visit(i, text) for each tag line i from `from` to before the end
// line, with its trimmed text, in order: from the current kept tag lines
// when they cover the lines, else from the lines themselves, as
// ScanNestedBlocks takes them.
template <typename Visit>
void ForEachTagLineOf(const BlockLines& lines, size_t from, Visit&& visit) {
  const size_t last = lines.empty() ? 0 : lines.size() - 1;
  if (from >= last) return;
  size_t shift = 0;
  const TKeptTagLines* kept = TKeptTagLines::Current();
  if (kept && kept->Covers(lines, from, last, shift)) {
    const std::span<const TKeptTagLines::Line> keptLines = kept->Lines();
    auto at = keptLines.begin() + static_cast<std::ptrdiff_t>(kept->FirstAtOrAfter(shift + from));
    for (; at != keptLines.end() && at->index < shift + last; ++at) visit(at->index - shift, at->text);
    kept->NoteWalkedTo(static_cast<size_t>(at - keptLines.begin()));
    return;
  }
  lines.ForEachTagCandidate(from, last, [&visit](size_t i, std::string_view held) {
    const std::string_view text = TagLineText(held);
    if (!text.empty()) visit(i, text);
  });
}

}  // namespace

// Everything it calls is made inline in it: a stack read adds a range to its
// lists for each of its units and elements, and the list's addition, left a
// call of its own, cost three times the range's making.
[[gnu::flatten]] void NestedBlocksWithInnerInto(TNestedBlocksWithInner& found, const BlockLines& lines,
                                                std::string_view tag, std::string_view innerTag, size_t from,
                                                size_t* unclosed) {
  found.blocks.clear();
  found.inner.clear();
  found.innerEnds.clear();
  found.innerUnclosed.clear();
  const std::string_view tags[] = {tag, innerTag};
  const uint64_t lengths = TagLengths(tags);
  const char* const text = lines.HeldText();
  const uint32_t* const starts = lines.HeldStarts();
  const TBraceLines* const braces = lines.HeldBraces();
  // A block is made in its place in its list as NestedBlocksInto makes it:
  // a search in a block of the first kind makes the same range of the same lines.
  // Its blocks are not marked as found (see BlockLines::FoundFramedBy): their
  // readers (a stack's units and their elements) take their frames as found
  // without asking.
  const auto add = [&lines, text, starts, braces](std::vector<BlockLines>& list, size_t start, size_t end)
                       __attribute__((always_inline)) {
    if (starts)
      list.emplace_back(text, starts + start, end - start + 1, true, braces);
    else
      list.push_back(lines.Range(start, end - start + 1, true));
  };
  NestedScan outer;
  NestedScan inner;
  // Made inline in the walk over the tag lines, which calls it for each.
  ForEachTagLineOf(lines, from, [&](size_t i, std::string_view line) __attribute__((always_inline)) {
    if (!MayBeOfLengths(line, lengths)) return;
    const TagLine kind = ClassifyTagText(line, tag);
    if (kind != TagLine::Other) {
      // The tags differ: a tag line of the first is no inner tag line.
      if (outer.depth == 0) {
        if (kind == TagLine::Start) {
          outer.start = i;
          outer.depth = 1;
          // The search in the block starts afresh after its start line.
          inner = NestedScan{};
        }
        return;
      }
      outer.depth += kind == TagLine::Start ? 1 : -1;
      if (outer.depth == 0) {
        add(found.blocks, outer.start, i);
        found.innerEnds.push_back(found.inner.size());
        found.innerUnclosed.push_back(inner.depth > 0 ? 1 : 0);
      }
      return;
    }
    // The search in a block goes through the lines between its start and end lines.
    if (outer.depth == 0) return;
    const TagLine innerKind = ClassifyTagText(line, innerTag);
    if (innerKind == TagLine::Other) return;
    if (inner.depth == 0) {
      if (innerKind == TagLine::Start) {
        inner.start = i;
        inner.depth = 1;
      }
      return;
    }
    inner.depth += innerKind == TagLine::Start ? 1 : -1;
    if (inner.depth == 0) add(found.inner, inner.start, i);
  });
  // The inner blocks of a block still open at the end belong to no block given out.
  found.inner.erase(found.inner.begin() + static_cast<std::ptrdiff_t>(found.innerEnds.empty() ? 0 : found.innerEnds.back()),
                    found.inner.end());
  if (unclosed) *unclosed = outer.depth > 0 ? 1 : 0;
}

}  // namespace tolk
