// Order intake: the orders file reader and the four steps that merge the host-side factions into the game.
#include "hosting/order_intake.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/fields.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/save_blocks.h"
#include "core/log.h"
#include "core/number_line_patterns.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/uids.h"
#include "definitions/structures.h"
#include "diplomacy/orders_diplo_items.h"
#include "factions/asset_lists.h"
#include "factions/faction.h"
#include "factions/faction_block_bounds.h"
#include "factions/factions.h"
#include "factions/rail_pool_hold.h"
#include "forces/detection_links.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "game/map_anchors.h"
#include "game/zip_files.h"
#include "hosting/order_intake_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "settings/stored_secrets.h"

namespace tolk {

namespace {

constexpr int32_t RegionCommonsStructures = 16;
// CheckMarks bytes of a unit: 0 new in the orders copy, 1 created by the intake.
constexpr size_t MarkNew = 0;
constexpr size_t MarkCreated = 1;

void HostLine(std::initializer_list<LogValue> values, int32_t level = LogReporting) {
  WriteLog(values, level, ChannelHost, false, false);
}

// The file name part of a path written with either separator.
std::string_view FileNamePart(std::string_view path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// ASCII letters only, as the program never leaves the "C" locale.
constexpr unsigned char UpperAscii(unsigned char byte) { return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(static_cast<unsigned char>(a[i])) != UpperAscii(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The orders file of a faction is named "<game>~<file ID>.<orders extension>",
// as OrderFileName names it.
bool NamedForFaction(std::string_view path, const std::string& fileID) {
  const std::string_view name = FileNamePart(path);
  const std::string tail = "~" + SanitizeFileName(fileID) + "." + ExtOrders;
  return !fileID.empty() && name.size() > tail.size() && EqualsNoCase(name.substr(name.size() - tail.size()), tail);
}

// A whole faction block: its start tag first and its end tag last. A file
// cut short in transit loses its end tag, and a block read without it would
// hand the game a faction with half its stacks missing.
bool IsWholeBlock(const BlockLines& lines) {
  size_t first = 0;
  while (first < lines.size() && TrimmedView(lines[first]).empty()) ++first;
  size_t last = lines.size();
  while (last > first && TrimmedView(lines[last - 1]).empty()) --last;
  return last > first + 1 && TrimmedView(lines[first]) == "{Faction}" &&
         TrimmedView(lines[last - 1]) == "{/Faction}";
}

// The shape of each block an orders file may hold, as the game writes it:
// its number lines, then at most so many text lines, then only nested
// blocks of the tags listed. The readers pass over what they do not expect,
// so a file damaged between its first and last lines would still read, as a
// faction without the stacks that the damage swallowed.
struct BlockShape {
  std::string_view tag;
  size_t ints;
  size_t texts;
  bool exactTexts;  // every text line present (an empty text is an empty line)
  bool keyLines;    // "Key = integer" lines instead of number and text lines
  std::initializer_list<std::string_view> nested;
};

// The lines of the blocks whose counts their readers keep to themselves.
constexpr size_t StructureIntLines = 12;
constexpr size_t StructureTextLines = 2;
constexpr size_t EventIntLines = 15;
constexpr size_t EventTextLines = 18;

constexpr std::string_view RegionKeys[] = {"UID",        "Control",   "AirRecoMod",  "WasBesieged",
                                           "AIValue",    "Loyalty",   "ColonialPen", "ColStatus",
                                           "EntrenchPts", "EntrenchPtsStruct", "AirRecoTurn"};

// The shapes by their place in the table, which lists them in the order
// their blocks first appear in a file.
enum ShapeIndex : uint8_t { FactionShape, GroupShape, UnitShape, SubUnitShape, RegionShape, StrucListShape,
                            StructureShape, EventShape, ShapeCount };

// Held at namespace scope, set before the program starts: the table is read for every block of every file, and a
// table local to a function would be asked each time whether it is set yet.
const BlockShape Shapes[ShapeCount] = {
    {"Faction", TFaction::IntSlotCount, TFaction::TextSlotCount, false, false, {"Group", "Region", "Event"}},
    {"Group", GroupSavedIntCount, GroupSavedTextCount, false, false, {"Unit"}},
    {"Unit", UnitSavedIntCount, UnitSavedTextCount, false, false, {"SubUnit"}},
    {"SubUnit", SubUnitSavedIntCount, 1, false, false, {}},
    {"Region", 0, 0, false, true, {"StrucList"}},
    {"StrucList", 1, 0, false, false, {"Structure"}},
    {"Structure", StructureIntLines, StructureTextLines, false, false, {}},
    {"Event", EventIntLines, EventTextLines, true, false, {}},
};

const BlockShape& ShapeAt(ShapeIndex index) { return Shapes[index]; }

// The shape of a nested block of the tag, as the table lists it; nullptr for
// a tag the outer shape does not allow. The outer shapes and their nested
// tags are looked up here once, not searched for at every nested block.
const BlockShape* NestedShapeOf(const BlockShape& outer, std::string_view tag) {
  struct Allowed {
    std::array<std::pair<std::string_view, const BlockShape*>, 3> nested{};
    size_t count = 0;
  };
  static const std::array<Allowed, ShapeCount> allowed = [] {
    std::array<Allowed, ShapeCount> table{};
    for (size_t o = 0; o < ShapeCount; ++o)
      for (const std::string_view name : ShapeAt(static_cast<ShapeIndex>(o)).nested)
        for (size_t n = 0; n < ShapeCount; ++n)
          if (ShapeAt(static_cast<ShapeIndex>(n)).tag == name)
            table[o].nested[table[o].count++] = {name, &ShapeAt(static_cast<ShapeIndex>(n))};
    return table;
  }();
  const Allowed& of = allowed[static_cast<size_t>(&outer - &ShapeAt(FactionShape))];
  for (size_t i = 0; i < of.count; ++i)
    if (SameKeyBytes(of.nested[i].first, tag)) return of.nested[i].second;
  return nullptr;
}

// The tag of a start line "{Tag}"; empty for any other line.
std::string_view StartTag(std::string_view line) {
  if (line.size() < 3 || line.front() != '{' || line.back() != '}' || line[1] == '/') return {};
  return line.substr(1, line.size() - 2);
}

// A word of eight blanks, and a word of eight copies of a byte.
constexpr uint64_t EightBytes(unsigned char byte) { return 0x0101010101010101ULL * byte; }
constexpr uint64_t BlankWord = EightBytes(' ');

// True when no byte of the eight is zero; tested whole, the lowest byte that
// is zero always shows (no borrow reaches it from below).
constexpr bool NoZeroByte(uint64_t word) {
  return ((word - EightBytes(0x01)) & ~word & EightBytes(0x80)) == 0;
}

// The bytes a text line may not hold: control characters, DEL and braces.
constexpr bool IsTextByte(unsigned char byte) { return byte >= 0x20 && byte != 0x7F && byte != '{' && byte != '}'; }

// True when none of the eight bytes may be refused by IsTextByte: none below
// a blank (the lowest such byte always shows, as above: ~word keeps bytes of
// 0x80 and more out), and none of DEL, "{" or "}" (0x7F, 0x7B, 0x7D: with bit
// 2 set, only 0x7B and 0x7F are 0x7F; with bit 1 set, only 0x7D and 0x7F).
constexpr bool EightTextBytes(uint64_t word) {
  const bool noControl = ((word - EightBytes(0x20)) & ~word & EightBytes(0x80)) == 0;
  return noControl && NoZeroByte((word | EightBytes(0x04)) ^ EightBytes(0x7F)) &&
         NoZeroByte((word | EightBytes(0x02)) ^ EightBytes(0x7F));
}

// The four to eight bytes at `at` as one word (its two halves overlap for
// fewer than eight), for a test of whether any of them is of some kind.
uint64_t WordOver(const char* at, size_t size) {
  uint32_t low;
  uint32_t high;
  std::memcpy(&low, at, 4);
  std::memcpy(&high, at + size - 4, 4);
  return low | (static_cast<uint64_t>(high) << 32);
}

// A text line as the block writer writes it: braces and control characters
// are always escaped there. The line is taken eight bytes at a time, its last
// bytes with the word that ends it; a word that may hold a refused byte is
// asked of each of its bytes.
bool IsTextLine(std::string_view line) {
  const char* at = line.data();
  const char* const end = at + line.size();
  for (; end - at > 8; at += 8) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    if (EightTextBytes(word)) continue;
    for (int i = 0; i < 8; ++i)
      if (!IsTextByte(static_cast<unsigned char>(at[i]))) return false;
  }
  const auto rest = static_cast<size_t>(end - at);
  if (rest >= 4 && EightTextBytes(WordOver(at, rest))) return true;
  for (; at < end; ++at)
    if (!IsTextByte(static_cast<unsigned char>(*at))) return false;
  return true;
}

// True when every byte from `at` to before `end` is a blank or a control
// character (what trimming drops); an indentation of blanks is passed over
// eight bytes at a time, its last bytes with the word that ends it.
bool OnlyTrimmedBytes(const char* at, const char* end) {
  for (; end - at > 8; at += 8) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    if (word != BlankWord) break;
  }
  const auto rest = static_cast<size_t>(end - at);
  if (rest >= 4 && rest <= 8 && WordOver(at, rest) == BlankWord) return true;
  while (at < end && static_cast<unsigned char>(*at) <= 32) ++at;
  return at == end;
}

// How many of the eight bytes of a word, counted from its last byte in
// memory, are digits before the first that is not one. Each byte is told
// apart exactly: bytes below 0x80 are raised by 0x76 without a carry into
// the next byte, which sets the top bit of those of ten and more.
int TrailingDigitBytes(uint64_t word) {
  const uint64_t offset = word ^ EightBytes('0');
  const uint64_t notDigit = (((offset & EightBytes(0x7F)) + EightBytes(0x76)) | offset) & EightBytes(0x80);
  return notDigit == 0 ? 8 : std::countl_zero(notDigit) >> 3;
}

bool IsIntegerLine(std::string_view line) {
  // Nearly every number line is an indentation, an optional "-" and one to
  // nine digits, which the conversion always takes: read from its end, such a
  // line is its digits, its sign and then only what trimming drops. Any other
  // line is asked of the conversion.
  const char* const first = line.data();
  const char* last = first + line.size();
  while (last > first && static_cast<unsigned char>(last[-1]) <= 32) --last;
  const char* digits = last;
  bool counted = false;
  if constexpr (std::endian::native == std::endian::little) {
    // The last eight bytes at once; when all are digits, the rest byte by byte.
    if (last - first >= 8) {
      uint64_t word;
      std::memcpy(&word, last - 8, 8);
      const int trailing = TrailingDigitBytes(word);
      digits -= trailing;
      counted = trailing < 8;
    }
  }
  if (!counted)
    while (digits > first && digits[-1] >= '0' && digits[-1] <= '9') --digits;
  const size_t count = static_cast<size_t>(last - digits);
  if (count >= 1 && count <= 9) {
    const char* sign = digits > first && digits[-1] == '-' ? digits - 1 : digits;
    if (OnlyTrimmedBytes(first, sign)) return true;
  }
  int32_t value = 0;
  return TryParseInteger(TrimmedLineView(line), value);
}

#if defined(__SSE2__)
// One bit for each of sixteen bytes that is at most the byte of `most` above the byte of `base`, the first byte's
// lowest.
inline uint32_t BytesWithin(__m128i bytes, __m128i base, __m128i most) {
  const __m128i above = _mm_sub_epi8(bytes, base);
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(above, most), above)));
}

// The number lines of one or two characters, a digit or a "-" and a digit or
// two digits, at one indentation of blanks and ended by "\r\n": the lines
// most blocks are made of, each checked whole in one look at the sixteen
// bytes from its first. The bytes less those of the line with 0s for its
// digits (or "-0" for its two characters) must be 0, but for the digits',
// which may be up to 9, and for those after the line, which may be anything.
// The first of two characters may be up to 12 above the "-": a "-" or a
// digit, or a "." or "/" that no number holds. A longer line of digits
// without a sign (a UID) is the blanks and the digits that fit from its
// first byte on, its end right after them.
class ShortNumberLines : TNumberLinePatterns {
 public:
  static constexpr size_t MostBlanks = 12;  // the line of two characters and its end fill sixteen bytes

  explicit ShortNumberLines(size_t blanks) { Set(blanks); }

  // Set for lines of `blanks` blanks, at most MostBlanks.
  void Set(size_t blanks) {
    blanks_ = blanks;
    const size_t from = Room - blanks;
    plain_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(PlainBytes + from));
    plainMost_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(PlainMost + from));
    pair_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(PairBytes + from));
    pairMost_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(PairMost + from));
    digits_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(BlanksThenZeros + from));
    digitsMost_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(DigitsMost + from));
    fewestFitting_ = blanks + 1;
    // Nine digits at most, and the line's end among the sixteen bytes.
    moreFitting_ = std::min(blanks + 9, size_t{14}) - fewestFitting_;
  }
  bool SetFor(size_t blanks) const { return blanks_ == blanks; }
  // Whether the sixteen bytes at `at` start with a line of one digit; its
  // bytes, with its end, are then PlainLength().
  bool StartsWithPlain(__m128i bytes) const { return BytesWithin(bytes, plain_, plainMost_) == 0xFFFF; }
  size_t PlainLength() const { return blanks_ + 3; }
  // Whether they start with a line of two characters; its bytes, with its
  // end, are then PairLength().
  bool StartsWithPair(__m128i bytes, const char* at) const {
    if (BytesWithin(bytes, pair_, pairMost_) != 0xFFFF) return false;
    const auto first = static_cast<unsigned char>(at[blanks_]);
    return first == '-' || first >= '0';
  }
  size_t PairLength() const { return blanks_ + 4; }
  // The bytes of a line of digits without a sign, with its end, that the
  // sixteen bytes at `at` start with; 0 when they start with no such line.
  size_t DigitsLength(__m128i bytes, const char* at) const {
    // The blanks and the digits after them.
    const auto fitting = static_cast<size_t>(std::countr_one(BytesWithin(bytes, digits_, digitsMost_)));
    if (fitting - fewestFitting_ > moreFitting_) return 0;
    return at[fitting] == '\r' && at[fitting + 1] == '\n' ? fitting + 2 : 0;
  }

 private:
  // The blanks followed by digits only, the line ending where they stop.
  static constexpr char BlanksThenZeros[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                               ' ', ' ', ' ', ' ', ' ', '0', '0', '0', '0', '0', '0',
                                               '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
  static constexpr unsigned char DigitsMost[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                   9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};

  __m128i plain_{};
  __m128i plainMost_{};
  __m128i pair_{};
  __m128i pairMost_{};
  __m128i digits_{};
  __m128i digitsMost_{};
  size_t blanks_ = 0;
  // The fewest bytes of blanks and digits a line of digits holds, and how many more it may.
  size_t fewestFitting_ = 0;
  size_t moreFitting_ = 0;
};
#endif

// True when every line of the bytes from `begin` to `end`, which end with a
// line feed, is an indentation of blanks, an optional "-", one to nine digits
// and an optional "\r": the form of nearly every number line, which
// IsIntegerLine always takes. The lines are taken one after the other from
// `begin` (which starts a line), each from a look at the sixteen bytes from
// its first: a line of one or two characters at the indentation of the line
// before (at first, at `indentation`) at once, any other from where its blanks
// and its digits stop. False says nothing: the lines are then asked one by one, as
// they are for a line that does not fit in sixteen bytes or whose sixteen
// bytes do not all lie before `readable`, the first byte that may not be read.
bool AreShortNumberLines(const char* begin, const char* end, const char* readable, size_t indentation) {
#if defined(__SSE2__)
  if (readable - begin < 16) return false;
  // The lines are looked at while their first byte lies before the end and sixteen bytes may be read from it: a
  // line past the last that may be read leaves the loop before the end.
  const char* const stop = std::min(end, readable - 15);
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  ShortNumberLines usual(std::min(indentation, ShortNumberLines::MostBlanks));
  const char* at = begin;
  while (at < stop) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    if (usual.StartsWithPlain(bytes)) {
      at += usual.PlainLength();
      continue;
    }
    if (usual.StartsWithPair(bytes, at)) {
      at += usual.PairLength();
      continue;
    }
    if (const size_t length = usual.DigitsLength(bytes, at); length != 0) {
      at += length;
      continue;
    }
    const auto blanks = static_cast<size_t>(
        std::countr_one(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blank)))));
    if (blanks + 3 > 16) return false;  // a digit and the line's end after the blanks fill sixteen bytes
    const size_t sign = at[blanks] == '-' ? 1 : 0;
    const auto digits = static_cast<size_t>(std::countr_one(BytesWithin(bytes, zero, nine) >> (blanks + sign)));
    // The byte after the digits, and the one after it, lie among the sixteen.
    const size_t after = blanks + sign + digits;
    if (digits == 0 || digits > 9 || after > 14) return false;
    if (at[after] == '\r' && at[after + 1] == '\n') {
      at += after + 2;
    } else if (at[after] == '\n') {
      at += after + 1;
    } else {
      return false;
    }
    if (!usual.SetFor(blanks) && blanks <= ShortNumberLines::MostBlanks) usual.Set(blanks);
  }
  return at == end;
#else
  (void)begin;
  (void)end;
  (void)readable;
  (void)indentation;
  return false;
#endif
}

// The first byte from `begin` to `end`, lines that end with a line feed, that
// IsTextByte refuses: the lines' ends (each line feed and a "\r" before one)
// are none of their bytes. `end` when there is none: the lines before the one
// that holds it are text lines. The bytes are taken sixteen at a time, those
// up to `readable` where they stand.
const char* FirstRefusedTextByte(const char* begin, const char* end, const char* readable) {
#if defined(__SSE2__)
  const auto bytesOf = [](int byte) { return _mm_set1_epi8(static_cast<char>(byte)); };
  for (const char* at = begin; at < end; at += 16) {
    const auto left = static_cast<size_t>(end - at);
    __m128i bytes;
    uint32_t valid = 0xFFFF;
    if (left > 16) {
      bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    } else if (readable - at >= 16) {
      bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      valid = (1U << left) - 1;
    } else {
      // The last bytes, copied out so that nothing after them is read.
      alignas(16) char tail[16] = {};
      std::memcpy(tail, at, left);
      bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
      valid = (1U << left) - 1;
    }
    // Below a blank, DEL, "{" and "}": with bit 2 set, only "{" (0x7B) and DEL are 0x7F.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, bytesOf(0x1F)), bytes);
    const __m128i braceOrDel = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(bytes, bytesOf(0x04)), bytesOf(0x7F)),
                                            _mm_cmpeq_epi8(bytes, bytesOf('}')));
    // The lines' ends among the sixteen are told apart where they stand: each line feed, and each "\r" that the
    // next of the sixteen follows as one. Nearly every sixteen bytes hold an end, and nothing else refused.
    const __m128i feeds = _mm_cmpeq_epi8(bytes, bytesOf('\n'));
    const __m128i lineEnds =
        _mm_or_si128(feeds, _mm_and_si128(_mm_cmpeq_epi8(bytes, bytesOf('\r')), _mm_srli_si128(feeds, 1)));
    uint32_t held =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_andnot_si128(lineEnds, _mm_or_si128(control, braceOrDel)))) &
        valid;
    if (held == 0) continue;
    // The last of the sixteen, a "\r" followed by the line feed after them (bytes that end the range end with their
    // own line feed: a "\r" there is the last of the sixteen only when more bytes follow).
    if ((held & 0x8000U) != 0 && left > 16 && at[15] == '\r' && at[16] == '\n') held &= 0x7FFFU;
    if (held != 0) return at + std::countr_zero(held);
  }
  return end;
#else
  (void)end;
  (void)readable;
  return begin;
#endif
}

// A "Key = integer" line of one of the region keys. The writer writes the
// keys in the table's order, so the search starts at `next`, the key after
// the one the last line held, and goes round the table from there; `next`
// then follows the key found.
bool IsRegionKeyLine(std::string_view line, size_t& next) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos || !IsIntegerLine(line.substr(equals + 1))) return false;
  const std::string_view key = TrimmedView(line.substr(0, equals));
  constexpr size_t KeyCount = std::size(RegionKeys);
  for (size_t tried = 0, at = next % KeyCount; tried < KeyCount; ++tried, at = at + 1 == KeyCount ? 0 : at + 1) {
    // Written by the game, a key is in the table's own case: asked first as it stands.
    if (!SameKeyBytes(key, RegionKeys[at]) && !EqualsNoCase(key, RegionKeys[at])) continue;
    next = at + 1;
    return true;
  }
  return false;
}

// True when the line is the end tag "{/Tag}" of the tag.
bool IsEndTagOf(std::string_view line, std::string_view tag) {
  return line.size() == tag.size() + 3 && line[0] == '{' && line[1] == '/' && line.back() == '}' &&
         SameKeyBytes(std::string_view(line.data() + 2, tag.size()), tag);
}

// The tag lines of each shape as the writer writes them, once trimmed: its end tag "{/Tag}", and the start tag
// "{Tag}" of the first nested block its shape allows (none for a shape that allows none), with that block's shape.
struct WrittenTagLines {
  std::array<char, 16> endTag{};
  size_t endSize = 0;
  std::array<char, 16> nestedTag{};
  size_t nestedSize = 0;
  const BlockShape* nested = nullptr;
};

std::array<WrittenTagLines, ShapeCount> MakeWrittenTagLines() {
  std::array<WrittenTagLines, ShapeCount> table{};
  const auto write = [](std::array<char, 16>& bytes, std::string_view opening, std::string_view tag) {
    std::memcpy(bytes.data(), opening.data(), opening.size());
    std::memcpy(bytes.data() + opening.size(), tag.data(), tag.size());
    bytes[opening.size() + tag.size()] = '}';
    return opening.size() + tag.size() + 1;
  };
  for (size_t o = 0; o < ShapeCount; ++o) {
    const BlockShape& shape = ShapeAt(static_cast<ShapeIndex>(o));
    WrittenTagLines& lines = table[o];
    // A tag too long for the bytes kept is left to the line by line check (a size of 0 is never matched).
    if (shape.tag.size() + 3 <= lines.endTag.size()) lines.endSize = write(lines.endTag, "{/", shape.tag);
    if (shape.nested.size() == 0) continue;
    const std::string_view first = *shape.nested.begin();
    if (first.size() + 2 > lines.nestedTag.size()) continue;
    for (size_t n = 0; n < ShapeCount; ++n)
      if (ShapeAt(static_cast<ShapeIndex>(n)).tag == first) lines.nested = &ShapeAt(static_cast<ShapeIndex>(n));
    lines.nestedSize = write(lines.nestedTag, "{", first);
  }
  return table;
}

// Held at namespace scope, made before the program starts from the table of shapes above, like it.
const std::array<WrittenTagLines, ShapeCount> WrittenTags = MakeWrittenTagLines();

// Whether the `size` bytes at `at`, four to sixteen, are those at `expected`: two words that overlap where the size
// is not a whole word.
[[gnu::always_inline]] inline bool SameFewBytes(const char* at, const char* expected, size_t size) {
  return size >= 8 ? detail::SameFirstAndLastWords<uint64_t>(at, expected, size)
                   : detail::SameFirstAndLastWords<uint32_t>(at, expected, size);
}

// Whether the line of `span` bytes at `line`, with its end, is the `size` bytes of a tag line at `written` (four to
// sixteen; any other size is never matched) after `indentation` blanks (at most sixteen), ended by "\r\n" or "\n",
// as the writer writes its tag lines. Such a line, as held and trimmed, is that tag line; false says nothing of any
// other line.
[[gnu::always_inline]] inline bool IsWrittenTagLine(const char* line, size_t span, size_t indentation,
                                                    const char* written, size_t size) {
  static constexpr char Blanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  if (size - 4 > 12) return false;
  const size_t length = indentation + size;
  if (span == length + 2) {
    if (line[length] != '\r' || line[length + 1] != '\n') return false;
  } else if (span != length + 1 || line[length] != '\n') {
    return false;
  }
  if (indentation > 16 || !SameFewBytes(line + indentation, written, size)) return false;
  if (indentation >= 4) return SameFewBytes(line, Blanks, indentation);
  for (size_t i = 0; i < indentation; ++i)
    if (line[i] != ' ') return false;
  return true;
}

// The kind of block, nested in a faction's, that a shape gives.
TFactionBlockBounds::Kind FactionNestedKind(const BlockShape& shape) {
  if (&shape == &ShapeAt(RegionShape)) return TFactionBlockBounds::RegionBlock;
  if (&shape == &ShapeAt(GroupShape)) return TFactionBlockBounds::GroupBlock;
  return TFactionBlockBounds::EventBlock;
}

// Notes, when bounds are noted, a tag line the check passed, with its text trimmed.
[[gnu::always_inline]] inline void NoteTagLine(TFactionBlockBounds* bounds, size_t line, const char* text,
                                               size_t size) {
  if (bounds) bounds->tagLines.Add(line, std::string_view(text, size));
}

// Notes a block nested in the faction's own (the check of the faction's shape is the outermost), from its start tag
// line to its end tag line.
void NoteFactionNestedBlock(TFactionBlockBounds* bounds, const BlockShape& nested, size_t start, size_t end) {
  const TFactionBlockBounds::Kind kind = FactionNestedKind(nested);
  bounds->blocks.push_back({kind, start, end});
  ++bounds->counts[kind];
}

// Checks the block of the shape that starts at lines[at], whose start tag
// follows `indentation` bytes (the number lines of a block most often stand
// as far in); answers the line after its end tag, or npos with the line that
// breaks the shape in `bad`. Each line is taken from the list once. bounds,
// when given, notes the tag lines and blocks the check of a faction's block
// passes (see TFactionBlockBounds); they stand only once the check has passed.
size_t CheckShape(const BlockLines& lines, size_t at, size_t indentation, const BlockShape& shape, size_t& bad,
                  TFactionBlockBounds* bounds) {
  constexpr size_t Fail = std::string::npos;
  const size_t count = lines.size();
  size_t pos = at + 1;
  if (shape.keyLines) {
    size_t nextKey = 0;
    for (; pos < count; ++pos) {
      const std::string_view held = lines[pos];
      if (TrimmedLineView(held).starts_with("{")) break;
      if (!IsRegionKeyLine(held, nextKey)) return bad = pos, Fail;
    }
  } else {
    const size_t intsEnd = pos + shape.ints;
    // The lines held in one text, each ended by its line feed (a line follows them), are taken at once: the
    // number lines, then the text lines. The lines' last byte read is the one before the last line's end (or one
    // past the text without one).
    const char* const text = lines.HeldText();
    const bool inText = text && !lines.Trimmed();
    const char* const readable = inText ? text + lines.HeldStarts()[count] - 1 : nullptr;
    if (inText && intsEnd < count) {
      const char* const end = text + lines.HeldStarts()[intsEnd];
      if (end[-1] == '\n' && AreShortNumberLines(text + lines.HeldStarts()[pos], end, readable, indentation))
        pos = intsEnd;
    }
    for (; pos < intsEnd; ++pos)
      if (pos >= count || !IsIntegerLine(lines[pos])) return bad = pos, Fail;
    const size_t textsEnd = std::min(pos + shape.texts, count);
    if (inText && pos < textsEnd && textsEnd < count) {
      // The lines before the one holding the first byte refused pass; the lines are asked one by one from that
      // one on (a block whose texts stop short holds its first nested block there).
      const uint32_t* const starts = lines.HeldStarts();
      const char* const end = text + starts[textsEnd];
      if (end[-1] == '\n') {
        const char* const refused = FirstRefusedTextByte(text + starts[pos], end, readable);
        if (refused == end) {
          pos = textsEnd;
        } else {
          const auto offset = static_cast<uint32_t>(refused - text);
          pos = static_cast<size_t>(std::upper_bound(starts + pos, starts + textsEnd, offset) - starts) - 1;
        }
      }
    }
    for (; pos < textsEnd; ++pos) {
      const std::string_view held = lines[pos];
      if (IsTextLine(held)) continue;
      // A text line never holds a brace: only a line refused here may be the
      // first nested block, ending the texts of a block whose texts may stop short.
      if (!shape.exactTexts && TrimmedLineView(held).starts_with("{")) break;
      return bad = pos, Fail;
    }
  }
  // Of the lines held in one text, one followed by another is first compared where it stands with the start tag of
  // the nested block before it (at first, of the first nested block the shape allows) at that block's indentation
  // (at first, two blanks further in), and with the end tag at the start tag's indentation, as the writer writes
  // them; any other line is taken as held and trimmed.
  const char* const heldText = lines.HeldText();
  const uint32_t* const heldStarts = lines.HeldStarts();
  const WrittenTagLines& own = WrittenTags[static_cast<size_t>(&shape - &ShapeAt(FactionShape))];
  const BlockShape* nestedBefore = own.nested;
  const char* nestedTag = own.nestedTag.data();
  size_t nestedSize = own.nestedSize;
  size_t nestedIndentation = indentation + 2;
  const size_t lastFollowed = heldText && heldStarts ? count - 1 : 0;  // the lines before it are followed by one
  // The faction's own tag lines are the bounds' ends, not lines between them; its nested blocks are the bounds' blocks.
  const bool outermost = &shape == &ShapeAt(FactionShape);
  TFactionBlockBounds* const factionBounds = outermost ? bounds : nullptr;
  TFactionBlockBounds* const innerBounds = outermost ? nullptr : bounds;
  if (factionBounds) {
    // The tag lines are kept from here on, as a search of the faction's lines for its nested blocks would keep them
    // from its first line after the faction's texts to before its end line (none when there is no line between).
    factionBounds->firstNested = pos;
    if (pos < factionBounds->endLine) factionBounds->tagLines.Cover(lines, pos, factionBounds->endLine);
  }
  while (pos < count) {
    if (pos < lastFollowed) {
      const uint32_t from = heldStarts[pos];
      const char* const line = heldText + from;
      const size_t span = heldStarts[pos + 1] - from;
      if (nestedBefore && IsWrittenTagLine(line, span, nestedIndentation, nestedTag, nestedSize)) {
        NoteTagLine(bounds, pos, line + nestedIndentation, nestedSize);
        const size_t start = pos;
        pos = CheckShape(lines, pos, nestedIndentation, *nestedBefore, bad, bounds);
        if (pos == Fail) return Fail;
        if (factionBounds) NoteFactionNestedBlock(factionBounds, *nestedBefore, start, pos - 1);
        continue;
      }
      if (IsWrittenTagLine(line, span, indentation, own.endTag.data(), own.endSize)) {
        NoteTagLine(innerBounds, pos, line + indentation, own.endSize);
        if (factionBounds && factionBounds->endLine != pos) factionBounds->text = nullptr;
        return pos + 1;
      }
    }
    // As held: trimmed, a trimmed line is the same.
    const std::string_view held = lines.Untrimmed(pos);
    const std::string_view text = TrimmedLineView(held);
    if (IsEndTagOf(text, shape.tag)) {
      NoteTagLine(innerBounds, pos, text.data(), text.size());
      if (factionBounds && factionBounds->endLine != pos) factionBounds->text = nullptr;
      return pos + 1;
    }
    const BlockShape* const nested = NestedShapeOf(shape, StartTag(text));
    if (!nested) return bad = pos, Fail;
    nestedIndentation = static_cast<size_t>(text.data() - held.data());
    if (nested != nestedBefore) {
      nestedBefore = nested;
      nestedTag = text.data();
      nestedSize = text.size();
    }
    NoteTagLine(bounds, pos, text.data(), text.size());
    const size_t start = pos;
    pos = CheckShape(lines, pos, nestedIndentation, *nested, bad, bounds);
    if (pos == Fail) return Fail;
    if (factionBounds) NoteFactionNestedBlock(factionBounds, *nested, start, pos - 1);
  }
  return bad = count, Fail;
}

// True when the lines hold one faction block of the shape the game writes
// and nothing else but blank lines around it; otherwise `bad` is the index
// of the first line that does not fit. For lines held in a text, bounds
// (made for these lines alone) notes what the check found for their reader.
bool HasOrdersShape(const BlockLines& lines, size_t& bad, TFactionBlockBounds& bounds) {
  size_t first = 0;
  while (first < lines.size() && TrimmedView(lines[first]).empty()) ++first;
  if (first >= lines.size()) return bad = first, false;
  const std::string_view held = lines[first];
  const std::string_view tag = TrimmedView(held);
  if (tag != "{Faction}") return bad = first, false;
  TFactionBlockBounds* noted = nullptr;
  if (lines.HeldText() && lines.HeldStarts()) {
    noted = &bounds;
    noted->text = lines.HeldText();
    noted->starts = lines.HeldStarts();
    // The block that passes ends on the last line that is not blank: its tag lines are kept up to there.
    size_t last = lines.size();
    while (last > first && TrimmedView(lines[last - 1]).empty()) --last;
    noted->endLine = last - 1;
  }
  size_t next =
      CheckShape(lines, first, static_cast<size_t>(tag.data() - held.data()), ShapeAt(FactionShape), bad, noted);
  if (next == std::string::npos) return false;
  while (next < lines.size() && TrimmedView(lines[next]).empty()) ++next;
  if (next < lines.size()) return bad = next, false;
  return true;
}

// The game password an orders file carries: the text slot of the faction
// block, read as the faction's reader reads it but before it is hashed.
std::string OrdersPassword(const BlockLines& lines) {
  size_t first = 0;
  while (first < lines.size() && TrimmedView(lines[first]).empty()) ++first;
  TBlockReader reader(lines, first + 1);
  std::array<int32_t, TFaction::IntSlotCount> ints{};
  std::array<int32_t*, TFaction::IntSlotCount> intFields{};
  for (size_t i = 0; i < ints.size(); ++i) intFields[i] = &ints[i];
  reader.Ints(intFields);
  std::array<std::string, TFaction::TextPassword + 1> texts;
  std::array<std::string*, TFaction::TextPassword + 1> textSlots{};
  for (size_t i = 0; i < texts.size(); ++i) textSlots[i] = &texts[i];
  reader.Texts(textSlots);
  return texts[TFaction::TextPassword];
}

// A protected faction takes orders only with its own game password, checked
// as a turn file's is: the stored salted hash itself, or an old clear text
// that matches it.
bool OrdersPasswordAccepted(const TFaction& gameFaction, const BlockLines& lines) {
  const std::string& stored = gameFaction.TextSlots[TFaction::TextPassword];
  if (stored.empty()) return true;
  const std::string given = OrdersPassword(lines);
  return !given.empty() && (given == stored || PlayerPasswordMatches(stored, given));
}

// Points the game's active list at the host-side list while a block is read
// into it, and back whatever happens.
class ActiveFactionsScope {
 public:
  ActiveFactionsScope(TGameSim& game, TFactions& list) : game_(game), saved_(game.ActiveFactions) {
    game.ActiveFactions = &list;
  }
  ~ActiveFactionsScope() { game_.ActiveFactions = saved_; }
  ActiveFactionsScope(const ActiveFactionsScope&) = delete;
  ActiveFactionsScope& operator=(const ActiveFactionsScope&) = delete;

 private:
  TGameSim& game_;
  TFactions* saved_;
};

bool ValidRegion(int32_t regionUID) { return RegionDefs && regionUID >= 0 && regionUID < RegionDefs->Count(); }

std::string RegionName(int32_t regionUID) {
  return ValidRegion(regionUID) ? RegionDefs->Get(regionUID)->Name : std::string();
}

void UpdateRegionCommons(TGameSim& game, int32_t regionUID) {
  if (game.RegionCmns && ValidRegion(regionUID)) game.RegionCmns->Update(regionUID, RegionCommonsStructures);
}

// The region summaries that losing stacks would rebuild, held back while the stacks are lost and rebuilt once
// each when the holder ends (as the losses left them). Only the game's own summaries are held, and only when
// nothing else holds them: otherwise every loss rebuilds its region at once, as without a holder.
class TLostStackRebuilds {
 public:
  explicit TLostStackRebuilds(TGameSim& game)
      : commons_(&game == GameSim() && !FullDebug ? game.RegionCmns.get() : nullptr),
        free_(commons_ && !commons_->UpdatesSuspended) {}
  TLostStackRebuilds(const TLostStackRebuilds&) = delete;
  TLostStackRebuilds& operator=(const TLostStackRebuilds&) = delete;
  ~TLostStackRebuilds() {
    if (!free_) return;
    commons_->UpdatesSuspended = false;
    for (const int32_t regionUID : regions_) commons_->Update(regionUID, RegionUpdateStructures);
  }
  // Whether the rebuild of a loss in the region is held back: the summaries are held for a region of the table,
  // and let go for any other, whose look-up reports.
  bool Hold(int32_t regionUID) {
    if (!free_) return false;
    const bool held = regionUID >= 0 && regionUID < commons_->Count();
    commons_->UpdatesSuspended = held;
    return held;
  }
  // A stack was lost in the region while its rebuild was held back.
  void Note(int32_t regionUID) {
    if (noted_.empty()) noted_.assign(static_cast<size_t>(commons_->Count()), 0);
    char& noted = noted_[static_cast<size_t>(regionUID)];
    if (noted) return;
    noted = 1;
    regions_.push_back(regionUID);
  }

 private:
  TRegionCmns* commons_;
  bool free_;
  std::vector<int32_t> regions_;  // in the order of their first loss
  std::vector<char> noted_;       // index = region UID: listed in regions_ already
};

// The UIDs of a faction's stacks, in ascending order.
std::vector<int32_t> SortedStackUIDs(const TFaction& faction) {
  std::vector<int32_t> uids;
  for (const TGroup* stack : faction.Groups()) uids.push_back(stack->UID);
  std::sort(uids.begin(), uids.end());
  return uids;
}

// Renames a stack of a host-side faction. Its stacks stay out of the game's
// index of force objects: found there, a copy would answer for the game's
// stack of the same UID.
void RenameOrdersStack(TGroup& stack, int32_t uid) {
  GameUIDFreeze outsideIndex;
  stack.SetUID(uid);
}

// The one change of region an orders file may carry: the computer opponent's trade rules send a commerce ship of a
// faction it plays (whose orders the host writes itself) into a new stack of its own in one of the faction's convoy
// boxes, at once. Every other unit keeps its own region, whatever the file says, so that no order moves forces
// across the map.
bool IsCommerceShipRelocation(const TFaction& faction, const TUnit& unit, const TUnit& orders, const TGroup& group) {
  return faction.AILevel != 0 && orders.StartSubSpace == group.StartSubSpace &&
         faction.ConvoyBoxes.HasKey(group.StartSubSpace) && group.GetKind() == NavalKind &&
         unit.GetKind() == NavalKind && unit.HasAttribute("*CommerceShip*");
}

// The control of its own a faction needs in a region to redeploy a unit there.
constexpr int32_t IntakeRedeployControl = 25;

// The other change of region an orders file may carry: under per-unit strategic redeployment the player's machine
// moves the unit to its target region at once, noting the region it left. Refused, that order would be lost without
// a word and the unit left behind; it is taken only from the region the unit stands in, for a unit the rule lets go,
// into a land region where the faction holds the control the order needs.
bool IsStratRedeployment(const TFaction& faction, const TUnit& unit, const TUnit& orders, const TGroup& group) {
  if (rulStratRedeploy != 1 || orders.RedeployFrom == -1 || orders.RedeployFrom != unit.StartSubSpace) return false;
  const int32_t target = group.StartSubSpace;
  if (orders.StartSubSpace != target || !RegionDefs || !RegionDefs->IsLandRegion(target) || unit.GetKind() != LandKind)
    return false;
  const TRegion* record = faction.Regions ? faction.Regions->Fetch(target, false) : nullptr;
  return record && record->Control >= IntakeRedeployControl && faction.IsUnitRedeployable(orders);
}

// A UID in the high half of a sort key, ordered as the signed UIDs are; the low half is left for a position.
uint64_t UIDKey(int32_t uid) { return uint64_t{static_cast<uint32_t>(uid) ^ 0x80000000U} << 32; }

// The units of one faction's orders copy by UID, for the placing of the
// faction's units. The copy stands outside the force index, so its own
// look-up searches every stack it holds, once for each unit placed. While
// units are placed only the game's stacks change, never the copy's, so the
// first stack of the copy that holds each UID, taken once, stays right. The
// answer is the copy's own: that of the first stack, in the copy's order,
// whose own look-up finds the UID (one of its units, or the unit the force
// index gives when it stands in that stack).
class OrdersCopyUnitFinder {
 public:
  explicit OrdersCopyUnitFinder(const TFaction& copy)
      : copy_(copy), indexed_(copy.Factions && copy.Factions->IndexesForces()) {
    if (indexed_) return;
    groups_ = copy.Groups();
    positions_.reserve(groups_.size());
    for (size_t g = 0; g < groups_.size(); ++g) {
      positions_.emplace_back(groups_[g], g);
      for (int32_t u = 0; u < groups_[g]->Count(); ++u)
        holders_.push_back(UIDKey(groups_[g]->GetUnit(u)->UID) | static_cast<uint32_t>(g));
    }
    // Sorted, the stacks holding one UID follow one another from the first.
    std::sort(holders_.begin(), holders_.end());
    std::sort(positions_.begin(), positions_.end(), ByAddress);
  }

  const TUnit* Find(int32_t uid) const {
    // An indexed copy's own look-up needs no search.
    if (indexed_) return copy_.GetUnitByUID(uid, true);
    size_t first = groups_.size();
    const uint64_t key = UIDKey(uid);
    if (const auto held = std::lower_bound(holders_.begin(), holders_.end(), key);
        held != holders_.end() && (*held & ~uint64_t{0xFFFFFFFF}) == key)
      first = static_cast<uint32_t>(*held);
    if (const TUnit* indexed = TForceIndex::FindUnit(uid)) {
      const TGroup* const parent = indexed->GetParentGroup();
      const auto at = std::lower_bound(positions_.begin(), positions_.end(), std::pair{parent, size_t{0}}, ByAddress);
      if (at != positions_.end() && at->first == parent) first = std::min(first, at->second);
    }
    return first < groups_.size() ? groups_[first]->GetUnitByUID(uid, true) : nullptr;
  }

 private:
  static bool ByAddress(const std::pair<const TGroup*, size_t>& a, const std::pair<const TGroup*, size_t>& b) {
    return std::less<const TGroup*>()(a.first, b.first);
  }

  const TFaction& copy_;
  const bool indexed_;
  std::vector<TGroup*> groups_;
  // The copy's stacks by address (for look-ups only), with their positions in the copy's list.
  std::vector<std::pair<const TGroup*, size_t>> positions_;
  // For each unit of the copy, its UID over the position of its stack.
  std::vector<uint64_t> holders_;
};

// Puts a faction's places of sub-units in order of UID, one for each UID: of the places of one UID (two units would
// never share one), the last listed is kept, as a later entry of a table written in this order would replace an
// earlier one. The places are ordered by one plain sort of keys made of each place's UID and its position counted
// from the end of the list, so that the last listed place of a UID comes first among those of that UID.
template <typename Places>
void KeepLastPlaceOfEachUID(Places& places) {
  const size_t count = places.size();
  std::vector<uint64_t> keys(count);
  for (size_t i = 0; i < count; ++i)
    keys[i] = UIDKey(places[i].first) | static_cast<uint32_t>(count - 1 - i);
  std::sort(keys.begin(), keys.end());
  Places ordered;
  ordered.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    if (k > 0 && (keys[k] >> 32) == (keys[k - 1] >> 32)) continue;
    ordered.push_back(places[count - 1 - static_cast<uint32_t>(keys[k])]);
  }
  places = std::move(ordered);
}

// The index of the place of the UID among places in ascending order of UID, one for each UID, or of the first place
// of a higher UID (the places' size for none), as a search by halving finds it. The orders list a unit's sub-units as
// the unit holds them, in descending order of UID within each family: the place of a UID is most often the one
// before the place of the UID asked before (`near`, the places' size for none), and the places on either side of
// that one are asked first. A place holding the UID itself is the answer whoever finds it: no other holds it.
template <typename Places>
size_t PlaceOfSubUnit(const Places& places, int32_t uid, size_t near) {
  const size_t count = places.size();
  if (near < count) {
    if (near > 0 && places[near - 1].first == uid) return near - 1;
    if (near + 1 < count && places[near + 1].first == uid) return near + 1;
  }
  const auto it = std::lower_bound(places.begin(), places.end(), uid,
                                   [](const auto& place, int32_t key) { return place.first < key; });
  return static_cast<size_t>(it - places.begin());
}

// The intake's walks over the game's stacks, units and elements mostly waited for each object to be brought in, one
// after the other: the objects lie apart on the heap, and each refresh or reset reads a stack's own lines, then its
// units, then their elements. The objects a walk reaches a few steps further on are asked for ahead, in stages, each
// stage reading only what the one before it asked for: the stack three steps ahead, the units of the one two steps
// ahead and the elements of the next one. Asking changes nothing, and only objects that the stacks hold as they are
// read are read.
template <size_t... Line>
[[gnu::always_inline]] inline void AskForLines(const char* bytes, std::index_sequence<Line...>) {
  (__builtin_prefetch(bytes + Line * 64), ...);
}
// One request for each line of 64 bytes the object spans, written out rather than looped over.
template <typename T>
[[gnu::always_inline]] inline void AskForLinesOf(const T* object) {
  AskForLines(reinterpret_cast<const char*>(object), std::make_index_sequence<(sizeof(T) + 63) / 64>());
}

[[gnu::always_inline]] inline void AskForUnitsOf(const TGroup& stack) {
  for (int32_t u = 0; u < stack.Count(); ++u) AskForLinesOf(stack.GetUnit(u));
}

[[gnu::always_inline]] inline void AskForElementsOf(const TUnit& unit) {
  for (int32_t s = 0; s < unit.Count(); ++s) AskForLinesOf(unit.GetSubUnit(s));
}

// Before a walk over stacks in the list's order (or from its end, downward) reads stacks[at].
[[gnu::always_inline]] inline void AskForStacksAhead(const std::vector<TGroup*>& stacks, size_t at, bool downward) {
  const auto ahead = [&](size_t steps) -> const TGroup* {
    if (downward) return at >= steps ? stacks[at - steps] : nullptr;
    return at + steps < stacks.size() ? stacks[at + steps] : nullptr;
  };
  if (const TGroup* stack = ahead(3)) AskForLinesOf(stack);
  if (const TGroup* stack = ahead(2)) AskForUnitsOf(*stack);
  if (const TGroup* stack = ahead(1))
    for (int32_t u = 0; u < stack->Count(); ++u) AskForElementsOf(*stack->GetUnit(u));
}

}  // namespace

// ---- Reading the orders file ----

TFaction* ReadOrdersLines(TFactions& hostFactions, const TFaction& gameFaction, const TextLines& lines,
                          int32_t currentTurn, const TFactionBlockContext& context) {
  return ReadOrdersLines(hostFactions, gameFaction, BlockLines(lines), currentTurn, context);
}

TFaction* ReadOrdersLines(TFactions& hostFactions, const TFaction& gameFaction, const BlockLines& lines,
                          int32_t currentTurn, const TFactionBlockContext& context) {
  const std::string name = gameFaction.GetFactionName();
  if (!IsWholeBlock(lines)) {
    HostLine({"Faction", name, "Orders file truncated, no orders"}, LogError);
    return nullptr;
  }
  size_t bad = 0;
  TFactionBlockBounds bounds;
  if (!HasOrdersShape(lines, bad, bounds)) {
    HostLine({"Faction", name, "Orders file damaged at line", static_cast<int64_t>(bad + 1), ", no orders"},
             LogError);
    return nullptr;
  }
  // The password is never logged, whichever was given.
  if (!OrdersPasswordAccepted(gameFaction, lines)) {
    HostLine({"Faction", name, "Orders file without the faction's password, no orders"}, LogError);
    return nullptr;
  }
  TFaction* copy =
      hostFactions.ReadOrdersBlock(lines, gameFaction.UID, currentTurn, context, bounds.text ? &bounds : nullptr);
  if (!copy) {
    HostLine({"Faction", name, "Orders file refused, no orders"}, LogError);
    return nullptr;
  }
  BoundOrders(gameFaction, *copy);
  return copy;
}

TFaction* ReadFactionOrders(TGameSim& game, TFactions& hostFactions, TFaction& gameFaction,
                            const std::string& ordersPath) {
  const std::string name = gameFaction.GetFactionName();
  TFactionBlockContext context = TFactionBlockContext::FromGame();
  context.CurrentTurn = game.CurrentTurn;

  TFaction* copy = nullptr;
  if (platform::FileExists(ordersPath)) {
    // Read from the views of the file's lines: a string per line cost an allocation each.
    TFileText file;
    if (!NamedForFaction(ordersPath, gameFaction.GetFactionFileID())) {
      HostLine({"Faction", name, "Orders file not named for this faction, ignored:", ordersPath}, LogError);
    } else if (!LoadGameFileText(ordersPath, file)) {
      HostLine({"Faction", name, "Orders file unreadable, no orders:", ordersPath}, LogError);
    } else {
      ActiveFactionsScope active(game, hostFactions);
      copy = ReadOrdersLines(hostFactions, gameFaction, file.Lines(), game.CurrentTurn, context);
    }
  }
  if (copy) return copy;

  // Without usable orders the faction's own state serves as its orders. It
  // is written into one text and read back from the views of its lines, as
  // the file it would be: a string per line would cost an allocation each.
  std::string ownText;
  TFactionBlockContext ownContext = context;
  ownContext.TurnFileFactionUID = gameFaction.UID;
  TBlockWriter ownWriter(ownText);
  if (!gameFaction.Serialize(ownWriter, ownContext)) return nullptr;
  TFileText own;
  own.Assign(std::move(ownText));
  ActiveFactionsScope active(game, hostFactions);
  const BlockLines ownLines = own.Lines();  // the views of the lines, made once for every reading below
  copy = hostFactions.ReadOrdersBlock(ownLines, gameFaction.UID, GetBlockTurn(ownLines), context);
  if (!copy) HostLine({"Faction", name, "Unable to read back its own state as orders"}, LogError);
  return copy;
}

// ---- The steps ----

TOrderIntake::TOrderIntake(TGameSim& game, TFactions& hostFactions, int32_t anomalyLogLevel)
    : game_(game), hostFactions_(hostFactions), anomalyLevel_(anomalyLogLevel) {}

TOrderIntake::~TOrderIntake() = default;

bool TOrderIntake::CheckStructures() {
  try {
    HostLine({"Starting CheckStructures"});
    for (int32_t f = 0; f < hostFactions_.Count(); ++f) {
      TFaction* host = hostFactions_.GetFaction(f);
      TFaction* faction = game_.Factions->GetFactionByUID(host->UID, false);
      const std::string name = host->GetFactionName();
      if (!faction) {
        HostLine({"Faction", name, "Unable to find faction in GameSim"}, anomalyLevel_);
        continue;
      }
      for (int32_t r = 0; r < host->Regions->Count(); ++r) {
        TRegion* record = host->Regions->Get(r);
        TRegion* gameRecord = ValidRegion(record->UID) ? faction->Regions->Fetch(record->UID, true) : nullptr;
        if (!gameRecord) {
          HostLine({"Faction", name, "Unable to create region", record->UID}, anomalyLevel_);
          continue;
        }
        // A request names a structure of the faction in the same region; any
        // other UID (one the player's machine made up, another faction's, one
        // of another region) is a purchase.
        while (record->Structures.Count() > 0) {
          TStructure* wanted = record->Structures.Get(0);
          if (TStructure* existing = gameRecord->Structures.GetStrucByUID(wanted->UID, true)) {
            existing->CustomName = wanted->CustomName;
            existing->SetActive(wanted->IsActive());
            existing->UpgradeOrder = wanted->UpgradeOrder >= 0 && wanted->UpgradeOrder <= 2 ? wanted->UpgradeOrder : 0;
            existing->DestroyOrder = wanted->DestroyOrder == 1 ? 1 : 0;
          } else {
            BuildStructure(*faction, *gameRecord, *wanted);
          }
          record->Structures.Remove(wanted);
        }
      }
    }
    HostLine({"Ending CheckStructures"});
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckStructures", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

void TOrderIntake::BuildStructure(TFaction& faction, TRegion& record, const TStructure& wanted) {
  const std::string name = faction.GetFactionName();
  const std::string regionName = RegionName(record.UID);
  TStrucDef* def = StrucDefs ? StrucDefs->Get(wanted.DefUID) : nullptr;
  if (!def) {
    HostLine({"Faction", name, "Region", regionName, "Unable to create a structure, error message:",
              "unknown structure definition", wanted.DefUID},
             anomalyLevel_);
    return;
  }
  const int32_t reason = faction.CheckBuildStructure(record.UID, &wanted, false, true, def);
  if (reason != 0) {
    HostLine({"Faction", name, "Region", regionName, "Unable to create a structure, error message:",
              Localize(StructureBuildReasonKey(reason))},
             anomalyLevel_);
    return;
  }
  TAssetsRec cost;
  faction.GetStructureCost(def->UID, record.UID, cost, true);
  if (!faction.CanChangeAssets(cost, 0)) {
    HostLine({"Faction", name, "Region", regionName, Localize("strNotEnoughAssetStruc")}, anomalyLevel_);
    return;
  }
  // Only the definition is taken from the orders: the new structure starts
  // as the game builds any structure, whatever state the file claimed, with
  // its whole building time ahead (a record made complete would stand the
  // day it was bought, its building days skipped).
  TStructureStruc rec;
  InitStructureStruc(rec, def->UID, faction.UID);
  rec.CompletionPercent = 0;
  rec.CustomName = wanted.CustomName;
  std::unique_ptr<TStructure> built = TStructure::Create(&record.Structures, rec);
  if (!built || !record.AddStruc(std::move(built))) return;
  UpdateRegionCommons(game_, record.UID);
  faction.PayAssets(cost, 0, false);
  HostLine({"Faction", name, ", in region", regionName, "Building new structure:", def->Name});
  order_intake_links::StructureBuiltMessage(faction, record.UID, def->UID);
}

bool TOrderIntake::CheckRegions() {
  try {
    HostLine({"Starting CheckRegions"});
    // Every record, whatever its UID: the daily control step and the
    // normalisation expect each to start the turn without a stored value.
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      TFaction* faction = game_.Factions->GetFaction(f);
      for (int32_t r = 0; r < faction->Regions->Count(); ++r) faction->Regions->Get(r)->ControlCalc = -1;
    }
    HostLine({"Ending CheckRegions"});
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckRegions", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

bool TOrderIntake::CheckGroups() {
  try {
    HostLine({"Starting CheckGroups"});
    NewUnits.clear();
    NewUnitsOrigin.clear();
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      TFaction* faction = game_.Factions->GetFaction(f);
      for (TGroup* group : faction->Groups()) {
        for (int32_t u = group->Count() - 1; u >= 0; --u) {
          std::unique_ptr<TUnit> unit = group->DetachUnit(group->GetUnit(u));
          if (!unit) continue;
          unit->ParentGroupUID = -1;
          unit->ParentGroup = nullptr;
          NewUnits.push_back(std::move(unit));
          NewUnitsOrigin.push_back(group->UID);
        }
      }
    }
    HostLine({"Finished limbo'ing units."});

    for (int32_t f = 0; f < hostFactions_.Count(); ++f) {
      TFaction* host = hostFactions_.GetFaction(f);
      TFaction* faction = game_.Factions->GetFactionByUID(host->UID, false);
      const std::string name = host->GetFactionName();
      if (!faction) {
        HostLine({"Faction", name, "Unable to find faction in GameSim"}, anomalyLevel_);
        continue;
      }
      const std::vector<TGroup*> orders = host->Groups();
      // Transport links as pointers, so that they survive the UID changes below.
      std::vector<TGroup*> carriers(orders.size(), nullptr);
      for (size_t i = 0; i < orders.size(); ++i) {
        TGroup* stack = orders[i];
        if (stack->LinkGroupUID == -1) continue;
        TGroup* carrier = host->GetGroupByUID(stack->LinkGroupUID, true);
        if (!carrier) {
          TRegion* record = host->Regions->Fetch(stack->StartSubSpace, false);
          carrier = record ? record->GetBestTransportFleet() : nullptr;
        }
        if (carrier && carrier != stack) {
          carrier->LinkGroupUID = stack->UID;
          carriers[i] = carrier;
        } else {
          stack->LinkGroupUID = -1;
        }
      }
      for (TGroup* stack : orders)
        if (!faction->GetGroupByUID(stack->UID, true)) RenameOrdersStack(*stack, MakeSystemUID(-2));
      for (TGroup* stack : orders) {
        if (TGroup* existing = faction->GetGroupByUID(stack->UID, true)) {
          existing->CopyOrdersFrom(*stack);
          continue;
        }
        const int32_t regionUID = stack->StartSubSpace;
        if (!ValidRegion(regionUID)) {
          HostLine({"Faction", name, "Group in an unknown region, ignored:", stack->UID, stack->GetName()},
                   anomalyLevel_);
          continue;
        }
        int32_t x = -1;
        int32_t y = -1;
        GetCoo(faction, regionUID, stack->GetKind(), x, y);
        TGroup* created = faction->CreateGroupFrom(regionUID, regionUID, *stack, x, y, x, y);
        if (!created) continue;
        RenameOrdersStack(*stack, created->UID);
        created->CopyOrdersFrom(*stack);
        created->LinkGroupUID = -1;
        UpdateRegionCommons(game_, regionUID);
        HostLine({"Faction", name, "Group created in region:", regionUID, RegionName(regionUID), "GroupName:",
                  created->UID, created->GetName()});
      }
      for (size_t i = 0; i < orders.size(); ++i) {
        TGroup* stack = orders[i];
        TGroup* existing = faction->GetGroupByUID(stack->UID, true);
        if (!existing) {
          HostLine({"Faction", name, "Group not found in GameSim", stack->UID, stack->GetName()});
          continue;
        }
        stack->LinkGroupUID = carriers[i] ? carriers[i]->UID : -1;
        existing->LinkGroupUID = stack->LinkGroupUID;
      }
      // The copy's stacks stand outside the force index, and its own look-up
      // searches them all for each game stack; only the game's stacks are
      // killed below, so the copy's UIDs, taken once, stay right.
      const std::vector<int32_t> kept = SortedStackUIDs(*host);
      const std::vector<TGroup*> stacks = faction->Groups();
      // Each stack lost rebuilds its region's summary, and many are lost in one region. Nothing here reads a
      // summary before the last is lost, and a rebuild reads only its own region's records as they stand then:
      // each region is rebuilt once, after the last of its stacks is lost, which gives the summary the last
      // rebuild would have given. (A region outside the table, or full-debug mode, which may report on the
      // look-up, keeps its rebuild where it was.)
      TLostStackRebuilds rebuilds(game_);
      for (auto it = stacks.rbegin(); it != stacks.rend(); ++it) {
        TGroup* group = *it;
        if (std::binary_search(kept.begin(), kept.end(), group->UID)) continue;
        HostLine({"Faction", name, "GameSim Group removed in region:", RegionName(group->StartSubSpace),
                  "GroupName:", group->GetName()});
        const int32_t regionUID = group->StartSubSpace;
        const bool deferred = rebuilds.Hold(regionUID);
        if (faction->KillGroup(group, false) && deferred) rebuilds.Note(regionUID);
      }
    }
    HostLine({"Ending CheckGroups"});
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckGroups", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

// ---- CheckUnits ----

// The sub-units the orders give a unit are the game's own sub-units of those
// UIDs, moved with everything they carry (hits, experience, model, supplies):
// the orders decide only where each one serves. A UID the game faction does
// not have, one already placed, or one held in another region is refused; a
// sub-unit the orders place nowhere stays in its unit. Returns how many the
// unit holds from the orders.
int32_t TOrderIntake::TakeSubUnits(TUnit& unit, const TUnit& orders, const std::string& name) {
  SubUnitPlaces& places = places_[unit.FactionUID];
  int32_t moved = 0;
  // The place of the UID before, where one was found: its neighbours are asked first (see PlaceOfSubUnit).
  size_t near = places.size();
  for (int32_t s = 0; s < orders.Count(); ++s) {
    const int32_t uid = orders.GetSubUnit(s)->UID;
    const auto it = places.begin() + static_cast<std::ptrdiff_t>(PlaceOfSubUnit(places, uid, near));
    if (it != places.end() && it->first == uid) near = static_cast<size_t>(it - places.begin());
    if (it == places.end() || it->first != uid || it->second.Taken ||
        it->second.Holder->StartSubSpace != unit.StartSubSpace) {
      HostLine({"Faction", name, "Unit (UID/Name)", unit.UID, unit.Name, "sub-unit", uid,
                "not available in the unit's region, ignored"},
               anomalyLevel_);
      continue;
    }
    it->second.Taken = true;
    if (it->second.Holder != &unit) {
      std::unique_ptr<TSubUnit> taken = it->second.Holder->ExtractSubUnit(it->second.SubUnit);
      if (!taken) continue;
      unit.AppendSubUnit(std::move(taken));
      it->second.Holder = &unit;
    }
    ++moved;
  }
  for (int32_t s = 0; s < unit.Count(); ++s) {
    TSubUnit* subUnit = unit.GetSubUnit(s);
    subUnit->UnitUID = unit.UID;
    subUnit->FactionUID = unit.FactionUID;
    subUnit->UnitRef = nullptr;
  }
  unit.SortSubUnits();
  return moved;
}

// What a player may set on a unit: its name, its combination texts and kind,
// its headquarters tags and its commander reference.
void TOrderIntake::TakeUnitSettings(TUnit& unit, const TUnit& orders) {
  // The orders nearly always carry the unit's own texts: a text equal to the unit's is not copied over it.
  const auto take = [](std::string& own, const std::string& given) {
    if (own != given) own = given;
  };
  const bool renamed =
      unit.Name != orders.Name || unit.CombiName != orders.CombiName || unit.CombiList != orders.CombiList;
  if (renamed) {
    // The faction's kept names in use would still hold the name the unit gave up.
    if (TFaction* faction = unit.GetFaction()) faction->ForgetUnitNamesInUse();
    take(unit.Name, orders.Name);
    take(unit.CombiName, orders.CombiName);
    take(unit.CombiList, orders.CombiList);
  }
  take(unit.HQTag, orders.HQTag);
  take(unit.HQAttachTag, orders.HQAttachTag);
  unit.FormedLevel = orders.FormedLevel;
  if (unit.IsHQUnit() && unit.GetLeader()) {
    unit.HQLeaderUID = unit.GetLeader()->UID;
  } else if (rulCommandChain == 2 && !unit.HasHQFamily()) {
    // The rule is asked first: the family is looked for in every element, and matters only under it.
    unit.HQLeaderUID = -1;
  }
}

// A unit whose orders cannot be carried out stays where it was: in the
// stack it came from, or in a new stack of its region when that one is gone
// or has no room left. Where it went is logged.
void TOrderIntake::ReturnUnit(size_t index) {
  std::unique_ptr<TUnit>& unit = NewUnits[index];
  TFaction* faction = game_.Factions->GetFactionByUID(unit->FactionUID, false);
  if (!faction) return;
  const std::string name = faction->GetFactionName();
  TGroup* origin = faction->GetGroupByUID(NewUnitsOrigin[index], true);
  const char* where = "returned to group";
  if (!origin || origin->StartSubSpace != unit->StartSubSpace || origin->IsFull()) {
    TRegion* record = ValidRegion(unit->StartSubSpace) ? faction->Regions->Fetch(unit->StartSubSpace, true) : nullptr;
    origin = record ? faction->CreateGroup(record, -2, 1, false, 0, -1, "_genName") : nullptr;
    where = "put into a new group";
  }
  if (origin && origin->AddUnit(unit.get(), 0)) {
    HostLine({"Faction", name, "Unit (UID/Name)", unit->UID, unit->Name, where, origin->GetName(), origin->UID});
    unit.release();
    return;
  }
  HostLine({"Faction", name, "Unit (UID/Name)", unit->UID, unit->Name, "could not be returned to any group"},
           anomalyLevel_);
}

void TOrderIntake::PlaceUnits() {
  places_.clear();
  // The units of a faction follow one another, as CheckGroups takes them faction by faction: the faction's list is
  // looked up again only where the faction changes.
  SubUnitPlaces* list = nullptr;
  int32_t listFaction = 0;
  for (size_t i = 0; i < NewUnits.size(); ++i) {
    if (i + 2 < NewUnits.size()) AskForLinesOf(NewUnits[i + 2].get());
    if (i + 1 < NewUnits.size()) AskForElementsOf(*NewUnits[i + 1]);
    const std::unique_ptr<TUnit>& unit = NewUnits[i];
    if (!list || listFaction != unit->FactionUID) {
      listFaction = unit->FactionUID;
      list = &places_[listFaction];
    }
    for (int32_t s = 0; s < unit->Count(); ++s) {
      TSubUnit* subUnit = unit->GetSubUnit(s);
      list->emplace_back(subUnit->UID, SubUnitPlace{unit.get(), subUnit, false});
    }
  }
  // In order of UID for the look-ups.
  for (auto& [factionUID, places] : places_) KeepLastPlaceOfEachUID(places);
  // By faction UID: the strategic redeployments taken so far.
  std::unordered_map<int32_t, int32_t> redeployed;
  std::unordered_map<const TFaction*, OrdersCopyUnitFinder> copyUnits;
  // The factions of the units placed last, their name and the finder of their orders copy: a faction's units
  // follow one another, and nothing here adds or removes a faction, so all four are looked up again only where the
  // faction UID changes (the name only where the faction does).
  const TFaction* namedFaction = nullptr;
  std::string name;
  bool factionsFound = false;
  int32_t foundFactionUID = 0;
  TFaction* faction = nullptr;
  TFaction* host = nullptr;
  const OrdersCopyUnitFinder* finder = nullptr;
  for (size_t i = 0; i < NewUnits.size(); ++i) {
    // The units ahead and the elements of the next, asked for ahead as the stacks' walks ask for them.
    if (i + 2 < NewUnits.size() && NewUnits[i + 2]) AskForLinesOf(NewUnits[i + 2].get());
    if (i + 1 < NewUnits.size() && NewUnits[i + 1]) AskForElementsOf(*NewUnits[i + 1]);
    TUnit* unit = NewUnits[i].get();
    if (!unit) continue;
    if (!factionsFound || foundFactionUID != unit->FactionUID) {
      factionsFound = true;
      foundFactionUID = unit->FactionUID;
      faction = game_.Factions->GetFactionByUID(unit->FactionUID, false);
      host = hostFactions_.GetFactionByUID(unit->FactionUID, false);
      finder = faction && host ? &copyUnits.try_emplace(host, *host).first->second : nullptr;
    }
    if (faction != namedFaction) {
      namedFaction = faction;
      name = faction ? faction->GetFactionName() : std::string();
    }
    if (!faction || !host) {
      HostLine({"Faction", name, "not found, check if created by host"});
      // A faction whose orders could not even be replaced by its own state
      // gave no orders at all: its units stay where they were rather than
      // leave the game.
      ReturnUnit(i);
      continue;
    }
    const TUnit* orders = finder->Find(unit->UID);
    // The orders copy's elements are read once the unit stands in its stack: asked for now.
    if (orders) AskForElementsOf(*orders);
    if (!orders) {
      HostLine({"Faction", name, "Unit (UID/Name)", unit->UID, unit->Name,
                "not found in request file, check if created by host"});
      continue;
    }
    // The unit keeps its own region, whatever the file says: a stack of
    // another region is refused below, but for a commerce ship sent to a
    // convoy box.
    TGroup* group = faction->GetGroupByUID(orders->ParentGroupUID, true);
    if (!group) {
      // A stack of another faction, or none at all: the unit is not lost
      // for it, any more than for a full stack.
      HostLine({"Faction", name, "Unit (UID/Name)", unit->UID, unit->Name, "can't find his putative parent group ",
                orders->ParentGroupUID},
               anomalyLevel_);
      ReturnUnit(i);
      continue;
    }
    if (group->StartSubSpace != unit->StartSubSpace && IsCommerceShipRelocation(*faction, *unit, *orders, *group))
      unit->StartSubSpace = group->StartSubSpace;
    // Redeployments beyond the faction's allowance for the turn stay where they were.
    if (group->StartSubSpace != unit->StartSubSpace && IsStratRedeployment(*faction, *unit, *orders, *group) &&
        redeployed[faction->UID] < faction->GetStratRedeployLimit()) {
      ++redeployed[faction->UID];
      unit->RedeployFrom = orders->RedeployFrom;
      unit->StartSubSpace = group->StartSubSpace;
    }
    if (group->StartSubSpace != unit->StartSubSpace) {
      HostLine({"Faction", name, "Unit (UID/Name)", unit->UID, unit->Name,
                "can't be attached to group, not the same SubSpace", group->GetName(), group->UID});
      ReturnUnit(i);
      continue;
    }
    if (group->IsFull()) {
      HostLine({"Faction", name, "Unit (UID/Name)", unit->UID, unit->Name,
                "can't be attached to group, source group is full", group->GetName(), group->UID});
      ReturnUnit(i);
      continue;
    }
    unit->SetParentGroupUID(group->UID);
    if (!group->AddUnit(unit, 0)) {
      ReturnUnit(i);
      continue;
    }
    NewUnits[i].release();
    TakeUnitSettings(*unit, *orders);
    TakeSubUnits(*unit, *orders, name);
  }
}

// Units the player made on his machine (a split of an existing unit): a new
// unit of the game takes the game sub-units the orders give it. One that
// would get none is not made: orders never raise forces from nothing.
void TOrderIntake::CreatePlayerUnits() {
  for (int32_t f = 0; f < hostFactions_.Count(); ++f) {
    TFaction* host = hostFactions_.GetFaction(f);
    TFaction* faction = game_.Factions->GetFactionByUID(host->UID, false);
    if (!faction) continue;
    const std::string name = faction->GetFactionName();
    const std::vector<TGroup*> orders = host->Groups();
    for (auto it = orders.rbegin(); it != orders.rend(); ++it) {
      TGroup* stack = *it;
      // The game's stack of the same UID, looked up when the first unit is to be made in it: nearly every stack of
      // the orders holds only units the game has, and the units passed over before change nothing.
      TGroup* target = nullptr;
      bool targetLookedUp = false;
      for (int32_t u = stack->Count() - 1; u >= 0; --u) {
        TUnit* wanted = stack->GetUnit(u);
        if (faction->GetUnitByUID(wanted->UID, true) || wanted->Count() == 0) continue;
        if (!targetLookedUp) {
          target = faction->GetGroupByUID(stack->UID, true);
          targetLookedUp = true;
        }
        if (!target || target->IsFull()) {
          HostLine({"Faction", name, "Unit (UID/Name)", wanted->UID, wanted->Name,
                    "can't be created, no room in its group"},
                   anomalyLevel_);
          continue;
        }
        TUnit* created = target->CreateUnit(wanted->UnitType, -2, 0, wanted->Name);
        if (!created) continue;
        created->ClearSubUnits();
        created->CheckMarks[MarkCreated] = 1;
        TakeUnitSettings(*created, *wanted);
        if (TakeSubUnits(*created, *wanted, name) == 0) target->RemoveUnit(created, false);
      }
    }
  }
}

void TOrderIntake::CleanGroups() {
  for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
    TFaction* faction = game_.Factions->GetFaction(f);
    const std::string name = faction->GetFactionName();
    const std::vector<TGroup*> stacks = faction->Groups();
    // The refreshes ask the rail pool of each stack whose special orders they check.
    const TRailPoolHold railPool(*faction);
    for (size_t at = stacks.size(); at-- > 0;) {
      AskForStacksAhead(stacks, at, true);
      TGroup* group = stacks[at];
      if (group->Count() == 0) {
        HostLine({"Faction", name, "Group", group->UID, group->GetName(), "is empty, destroyed"});
        faction->KillGroup(group, false);
        continue;
      }
      group->Update(4);
    }
  }
}

namespace {

// The faction texts a player sets, with the lists read from them.
constexpr int32_t PlayerTextSlots[] = {19, 31, 34, 35, 53, 55, 65, 78};

void TakeFactionSettings(TFaction& faction, const TFaction& host, bool aiPlayed) {
  for (const int32_t slot : PlayerTextSlots) faction.TextSlots[slot] = host.TextSlots[slot];
  // The guide a computer-played faction leaves in its orders becomes its own; a player's file keeps its hands off
  // it, or an edited orders file would retune the computer opponent of that faction.
  if (aiPlayed) {
    faction.TextSlots[TFaction::TextAIGuide] = host.TextSlots[TFaction::TextAIGuide];
    faction.AIGuide.UnSerialize(faction.TextSlots[TFaction::TextAIGuide]);
  }
  faction.ActorsBuilt = host.ActorsBuilt;
  faction.Taxes = host.Taxes;
  faction.SalePercents = host.SalePercents;
  faction.UnitCheckList = host.UnitCheckList;
  faction.KeyedList65 = host.KeyedList65;
  // Queued decisions pass the same test as a decision dropped on the map, so
  // that nothing the faction may not take, nor pay for, enters the queue.
  faction.TakeOrdersDecisions(host, faction.Sim ? faction.Sim->CurrentTurn : 0);
  faction.ConversionPercents = host.ConversionPercents;
  faction.TakeOrdersTradeEntries(host);
}

}  // namespace

void TOrderIntake::SetTrace(std::string_view text) {
  TraceText.assign(text);
  stackTrace_.noted = false;
}

void TOrderIntake::NoteStack(std::string_view stage, const TGroup& group, std::string_view after) {
  stackTrace_.stage = stage;
  stackTrace_.uid = group.UID;
  stackTrace_.name.assign(group.ShownName());
  stackTrace_.after = after;
  stackTrace_.noted = true;
}

void TOrderIntake::WriteOutTrace() {
  if (!stackTrace_.noted) return;
  TraceText.assign(stackTrace_.stage);
  std::array<char, 12> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), stackTrace_.uid);
  TraceText.append(digits.data(), written.ptr);
  TraceText.append(" |");
  TraceText.append(stackTrace_.name);
  TraceText.append(stackTrace_.after);
  stackTrace_.noted = false;
}

void TOrderIntake::ResetTurnFlags() {
  for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
    TFaction* faction = game_.Factions->GetFaction(f);
    if (const TFaction* host = hostFactions_.GetFactionByUID(faction->UID, false)) {
      SetTrace("Updating Factions data");
      TakeFactionSettings(*faction, *host,
                          std::find(AIPlayedFactions.begin(), AIPlayedFactions.end(), faction->UID) !=
                              AIPlayedFactions.end());
      // The diplomatic items pass only as far as the faction may act on them.
      TakeOverOrdersDiploItems(*faction, *host);
      FactionUpdateRightsLists(*faction);
    }
    // The terms of the maximum cohesion that elements share are kept in one scope for the faction's units: the
    // walk writes of the elements only their turn-start values, which no maximum reads, and of the units flags that
    // no maximum reads either. A unit's leader check may give a leader a unit of his own and refresh the stack,
    // after which the scope starts again.
    TMaxCohesionScope maxScope;
    const std::vector<TGroup*> stacks = faction->Groups();
    for (size_t at = 0; at < stacks.size(); ++at) {
      AskForStacksAhead(stacks, at, false);
      TGroup* group = stacks[at];
      NoteStack("Updating units flags|", *group, "");
      for (int32_t u = 0; u < group->Count(); ++u) {
        TUnit* unit = group->GetUnit(u);
        unit->HideOverride = 0;
        for (int32_t s = 0; s < unit->Count(); ++s) {
          TSubUnit* subUnit = unit->GetSubUnit(s);
          const TFaction* own = subUnit->GetFaction();
          subUnit->TurnStartCohesion = subUnit->CohesionOf(own);
          subUnit->TurnStartMaxCohesion = subUnit->MaxCohesionIn(maxScope, own);
        }
        const int32_t units = group->Count();
        const uint32_t refreshes = group->RefreshCount;
        unit->CheckLeaderConsistency();
        if (group->Count() != units || group->RefreshCount != refreshes) maxScope = TMaxCohesionScope();
        unit->MoveCostCache.clear();
        if (unit->FormedLevel > 3 || unit->FormedLevel < 0 || (unit->FormedLevel != 0 && unit->Count() == 1))
          unit->FormedLevel = 0;
        if (unit->RedeployFrom != -1) unit->Activated = 0;
        unit->CheckMarks[MarkCreated] = 0;
        unit->CheckMarks[MarkNew] = 0;
      }
    }
    for (TGroup* group : faction->Groups()) {
      NoteStack("Updating groups flags|", *group, "|Posture");
      group->CalcKind();
      group->InitialPosture = group->Posture;
      if (group->WaitMode == 1 ||
          (group->WaitMode == 999 && group->GetAvgCohesionPct() > 90 && order_intake_links::GroupAvgStrengthPct(*group) > 90))
        group->WaitMode = 0;
      // The trace of the same stack under the same name: only its last word changes.
      stackTrace_.after = "|Retreat";
      group->Routed = 0;
      if (group->InStructure == 1 && (group->IsMoving() || group->Posture == 0)) {
        group->InStructure = 0;
        if (group->IsBesieged() && !group->IsTransported()) group->Posture = 0;
      }
      if (group->InStructure == 1 && game_.RegionCmns && !game_.RegionCmns->HasCityScapeStruc(group->StartSubSpace))
        group->InStructure = 0;
      if (group->LinkGroupUID != -1) {
        TGroup* linked = faction->GetGroupByUID(group->LinkGroupUID, true);
        if (!linked || linked->GetKind() == group->GetKind()) group->LinkGroupUID = -1;
      }
    }
  }
}

bool TOrderIntake::CheckUnits() {
  try {
    HostLine({"Starting CheckUnits"});
    SetTrace("");
    PlaceUnits();
    HostLine({"Cleaning units"});
    CreatePlayerUnits();
    // What is still in limbo belongs to no stack and leaves the game.
    NewUnits.clear();
    NewUnitsOrigin.clear();
    places_.clear();
    // Every unit is placed: the host-side factions' stacks, units and sub-units have had their last reader, and
    // the rest of the turn reads only the factions' own settings, diplomatic items and research. Freed here, before
    // the stacks are brought up to date (which builds every faction's route graph), they no longer lie beside a
    // second copy of the game's forces for the whole turn.
    for (int32_t f = 0; f < hostFactions_.Count(); ++f)
      if (TFaction* host = hostFactions_.GetFaction(f)) host->FreeAllGroups();
    HostLine({"Updating & cleaning groups"});
    CleanGroups();
    HostLine({"Updating Factions & units flags"});
    ResetTurnFlags();
    SetTrace("RegionCmns Update");
    game_.CalcRegionCommons(RegionCommonsFull);
    HostLine({"Ending CheckUnits"});
    return true;
  } catch (const std::exception& e) {
    WriteOutTrace();
    WriteLog({"THost.CheckUnits", "Exception caught:", e.what(), TraceText}, LogError);
    return false;
  }
}

}  // namespace tolk
