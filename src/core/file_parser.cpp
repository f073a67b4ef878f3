// The data-file parser's cache, key lookups, records and key writing.
#include "core/file_parser.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "platform/files.h"

namespace tolk {

bool TFileParser::ForceReload = false;
bool TFileParser::ReplaceAliasesOnLoad = true;
bool TFileParser::BlanksInAliasNames = true;
bool TFileParser::ReportUnknownAliases = true;

namespace {

// No data file of the game comes near this; a bigger one is damaged or not a
// data file at all, and reading it would only exhaust memory.
constexpr uint64_t MaxDataFileBytes = uint64_t{256} << 20;
constexpr int KeyColumnWidth = 15;

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

// Inlined, as are LineKeyPart and Cache: every key read and every line of
// every file loaded passes through them.
[[gnu::always_inline]] inline std::string_view TrimView(std::string_view s) {
  size_t start = 0, end = s.size();
  while (start < end && IsTrimmed(s[start])) ++start;
  while (end > start && IsTrimmed(s[end - 1])) --end;
  return s.substr(start, end - start);
}

// UpperChar, inlined here: the key index runs it over every key of a file.
inline unsigned char UpperByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
}

// True when the n bytes at a and b are the same: keys are short, and a few
// loads of eight or four bytes (the last ones overlapping the ones before)
// compare one in less than a call of memcmp takes.
[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, size_t n) {
  if (n >= 8) {
    uint64_t x, y;
    for (size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) return false;
    }
    std::memcpy(&x, a + n - 8, 8);
    std::memcpy(&y, b + n - 8, 8);
    return x == y;
  }
  if (n >= 4) {
    uint32_t x1, y1, x2, y2;
    std::memcpy(&x1, a, 4);
    std::memcpy(&y1, b, 4);
    std::memcpy(&x2, a + n - 4, 4);
    std::memcpy(&y2, b + n - 4, 4);
    return x1 == y1 && x2 == y2;
  }
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// True when the texts are equal without regard to ASCII case.
inline bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Keys are mostly written alike: one comparison of the bytes settles those.
  if (SameBytes(a.data(), b.data(), a.size())) return true;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperByte(a[i]) != UpperByte(b[i])) return false;
  return true;
}

// A hash of a key, the same for keys equal without regard to ASCII case: an
// ASCII letter and its other case differ in bit 5 alone, which is cleared
// from every byte read (making a few other bytes hash alike: the index
// compares the keys themselves after the hash). A key is read in at most two
// loads that may overlap, its first and its last eight (or four) bytes, and
// the eight-byte words between them: every key line of every file loaded
// and every key asked for is hashed, and keys are short.
[[gnu::always_inline]] inline uint32_t KeyHash(std::string_view key) {
  constexpr uint64_t CaseBits = 0xDFDFDFDFDFDFDFDFull;
  constexpr uint64_t Mix1 = 0x9E3779B97F4A7C15ull;
  constexpr uint64_t Mix2 = 0xC2B2AE3D27D4EB4Full;
  const char* p = key.data();
  const size_t n = key.size();
  uint64_t first = 0, last = 0;
  if (n >= 8) {
    std::memcpy(&first, p, 8);
    std::memcpy(&last, p + n - 8, 8);
    first &= CaseBits;
    for (size_t i = 8; i + 8 < n; i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      first = (first ^ (word & CaseBits)) * Mix1;
      first ^= first >> 29;
    }
  } else if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    first = head & CaseBits;
    last = tail;
  } else if (n > 0) {
    first = static_cast<unsigned char>(p[0]) & CaseBits;
    last = (uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) | static_cast<unsigned char>(p[n - 1]);
  }
  uint64_t hash = (first * Mix1) ^ ((last & CaseBits) * Mix2) ^ n;
  hash ^= hash >> 31;
  hash *= Mix1;
  hash ^= hash >> 32;
  return static_cast<uint32_t>(hash);
}

using KeySlot = TLineKeyIndex::Slot;

// A line of either kind the index reads, as it is held; a line held in a
// text may keep the "\r" of its line end, which is no part of a key part (a
// line's text before its first "=", trimmed): the key parts read alike.
inline std::string_view LineAt(const TextLines& lines, size_t i) { return lines[i]; }
inline std::string_view LineAt(const BlockLines& lines, size_t i) {
  const uint32_t* const starts = lines.HeldStarts();
  if (!starts) return lines.Untrimmed(i);
  return std::string_view(lines.HeldText() + starts[i], starts[i + 1] - starts[i] - 1);
}

// The key part of the slot's line: it starts the line's text once the
// leading blanks are skipped (a key part is trimmed and not empty).
template <class Lines>
inline std::string_view SlotKey(const Lines& lines, const KeySlot& slot) {
  const std::string_view line = LineAt(lines, static_cast<size_t>(slot.line));
  size_t start = 0;
  while (start < line.size() && IsTrimmed(line[start])) ++start;
  return line.substr(start, slot.keyLength);
}

// The slot of the key: the one holding it, or the free one where it belongs.
// Apart from the index, so that its two callers below take it inline.
template <class Lines>
inline size_t SlotOf(const KeySlot* slots, size_t mask, const Lines& lines, std::string_view key,
                     uint32_t hash) {
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const KeySlot& slot = slots[i];
    if (slot.keyLength == 0) return i;
    if (slot.hash == hash && slot.keyLength == key.size() && SameKey(SlotKey(lines, slot), key)) return i;
  }
}

}  // namespace

// ---- The index of a file's keys ----

namespace {

// Room for the keys of a short file (most definition files): the table of
// a longer one grows from there, and one of a file read only at its top
// stays at this.
constexpr size_t FirstKeyRoom = 128;

// Makes the first `room` cells of the list free (all bytes zero), the list
// made larger first if it is shorter: cleared as bytes, which a fill of
// three-field cells (a store for each field of each cell) is not.
void FreeCells(std::vector<KeySlot>& cells, size_t room) {
  static_assert(std::is_trivially_copyable_v<KeySlot>);
  if (cells.size() < room) cells.resize(room);
  std::memset(static_cast<void*>(cells.data()), 0, room * sizeof(KeySlot));
}

}  // namespace

void TLineKeyIndex::Build(size_t lineCount) {
  FreeCells(slots_, FirstKeyRoom);
  mask_ = FirstKeyRoom - 1;
  used_ = 0;
  indexed_ = 0;
  lineCount_ = lineCount;
}

void TLineKeyIndex::Grow() {
  // A file read past the keys of its first cells is mostly read on to its
  // end: the table grows at once to the room of the keys every line left
  // could add, not by doublings that each clear a table and move every key.
  // The table grows for the key of the line indexed last, which is not in it yet.
  const size_t keysAtMost = used_ + 1 + (lineCount_ - std::min(indexed_, lineCount_));
  size_t room = (mask_ + 1) * 2;
  while (room < keysAtMost * 2) room *= 2;
  FreeCells(grown_, room);
  const size_t mask = room - 1;
  // The keys are distinct: each goes to the first free cell from its hash on.
  for (size_t c = 0; c <= mask_; ++c) {
    const Slot& slot = slots_[c];
    if (slot.keyLength == 0) continue;
    size_t i = slot.hash & mask;
    while (grown_[i].keyLength != 0) i = (i + 1) & mask;
    grown_[i] = slot;
  }
  slots_.swap(grown_);
  mask_ = mask;
}

// Inlined into each Find, its only caller for each kind of lines.
template <class Lines>
[[gnu::always_inline]] inline int32_t TLineKeyIndex::FindIn(const Lines& lines, std::string_view key) {
  if (key.empty() || slots_.empty()) return -1;
  const uint32_t hash = KeyHash(key);
  const Slot& slot = slots_[SlotOf(slots_.data(), mask_, lines, key, hash)];
  if (slot.keyLength != 0) return slot.line;
  return indexed_ < lineCount_ ? IndexOnUpTo(lines, key, hash) : -1;
}

template <class Lines>
int32_t TLineKeyIndex::IndexOnUpTo(const Lines& lines, std::string_view key, uint32_t hash) {
  // Only the lines the table was made for: lines added since are not the file's.
  const size_t count = std::min(lineCount_, lines.size());
  while (indexed_ < count) {
    const size_t i = indexed_++;
    const std::string_view lineKey = LineKeyPart(LineAt(lines, i));
    if (lineKey.empty()) continue;
    const uint32_t lineHash = KeyHash(lineKey);
    // At most half full with the key added, should it be new.
    if ((used_ + 1) * 2 > mask_ + 1) Grow();
    Slot& slot = slots_[SlotOf(slots_.data(), mask_, lines, lineKey, lineHash)];
    // An occupied slot holds the same key on an earlier line: the first one
    // stays, and it is not the key looked for, which no line before held.
    if (slot.keyLength != 0) continue;
    slot = Slot{lineHash, static_cast<int32_t>(i), static_cast<uint32_t>(lineKey.size())};
    ++used_;
    if (lineHash == hash && SameKey(lineKey, key)) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t TLineKeyIndex::Find(const TextLines& lines, std::string_view key) { return FindIn(lines, key); }

int32_t TLineKeyIndex::Find(const BlockLines& lines, std::string_view key) { return FindIn(lines, key); }

namespace {

// The file read last, with the index of its keys, so that reading all keys of
// a file costs time linear in its size.
struct ParserCache {
  TextLines lines;
  std::string fileName;
  // The file the name led to when it loaded: the same file may be named in
  // another spelling, since names are found without regard to case.
  std::string resolvedName;
  TLineKeyIndex keys;
  // Strings of lines a longer file held before, with their buffers, for the
  // next load's lines.
  TextLines spareLines;
  // The bytes the last load read, with where each of their lines starts
  // (found a block of bytes at a time, not by a search for each line's end),
  // so that the same file can be split again with the aliases replaced or
  // not without reading it a second time.
  TFileText text;
  // Where text holds its lines (see BlockLines), for reads that look at
  // them in place: held here, each read makes its view of them from these.
  const char* heldText = nullptr;
  const uint32_t* heldStarts = nullptr;
  size_t heldCount = 0;
  // Whether lines holds the file's lines. A file whose lines need no alias
  // replaced is read through the views of text's lines, and its lines' strings
  // are made only when a caller asks for them: most definition files are
  // only read key by key. Until then a read that trims a line notes it in
  // trimmedLines (one byte a line, sized at the first), and the strings are
  // made trimmed as those reads would have left them.
  bool linesMade = true;
  std::vector<char> trimmedLines;
  // Changes whenever the lines may have changed: at every load and emptying,
  // and when a read trims a line.
  uint64_t version = 0;
  // The version the lines had when they were made from the bytes, and
  // whether the bytes hold the alias marker at all.
  uint64_t loadedVersion = 0;
  bool bytesNameAliases = false;
  // A file found missing or unreadable since the last successful load: its
  // error line is not repeated for every key read from it.
  std::string failedFile;
};

[[gnu::always_inline]] inline ParserCache& Cache() {
  static ParserCache cache;
  return cache;
}

// The lines the cache's text holds, made from where it holds them (a view of
// them made inline, which a copy of the text's own would not be).
inline BlockLines HeldLines(const ParserCache& cache) {
  return BlockLines(cache.heldText, cache.heldStarts, cache.heldCount, false);
}

void TrimInPlace(std::string& s) {
  size_t end = s.size();
  while (end > 0 && IsTrimmed(s[end - 1])) --end;
  s.resize(end);
  size_t start = 0;
  while (start < end && IsTrimmed(s[start])) ++start;
  s.erase(0, start);
}

// The position of the first byte at or after i that is not c.
size_t SkipByte(std::string_view s, size_t i, char c) {
  while (i < s.size() && s[i] == c) ++i;
  return i;
}

// The value of a trimmed key line whose key part is keyLength long: what
// follows the key, without the blanks, "=" and tabs that lead it.
std::string_view CachedValue(std::string_view trimmedLine, size_t keyLength, bool cutComment) {
  std::string_view value = trimmedLine.substr(std::min(keyLength, trimmedLine.size()));
  if (value.empty()) return {};
  if (cutComment) {
    const size_t comment = value.find("//");
    if (comment != std::string_view::npos) value = TrimView(value.substr(0, comment));
  }
  size_t start = 0;
  while (start < value.size() && (value[start] == ' ' || value[start] == '=' || value[start] == '\t')) ++start;
  return value.substr(start);
}

// The value of a trimmed key line for the caller's lists: blanks, then "="
// signs, then blanks are removed from its start; tabs and comments stay.
std::string_view ListValueView(std::string_view trimmedLine, size_t keyLength) {
  const size_t afterKey = std::min(keyLength, trimmedLine.size());
  return trimmedLine.substr(SkipByte(trimmedLine, SkipByte(trimmedLine, SkipByte(trimmedLine, afterKey, ' '), '='), ' '));
}

std::string ListValue(std::string_view trimmedLine, size_t keyLength) {
  return std::string(ListValueView(trimmedLine, keyLength));
}

// The count of line feeds in the bytes, eight bytes at a time: a byte-wise
// count cost more than splitting the lines it counts.
size_t CountLineFeeds(std::string_view bytes) {
  constexpr uint64_t Ones = 0x0101010101010101ull;
  constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
  size_t count = 0, i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    const uint64_t x = word ^ (Ones * '\n');
    // The high bit of each byte that is zero in x, and of no other byte.
    const uint64_t zeros = ~(((x & Low7) + Low7) | x | Low7);
    // The marks moved to the low bit of their bytes and summed into the top
    // byte by one multiplication (at most 8, so no byte carries): without a
    // population-count instruction in the target, std::popcount is a call.
    count += static_cast<size_t>(((zeros >> 7) * Ones) >> 56);
  }
  for (; i < bytes.size(); ++i) count += bytes[i] == '\n';
  return count;
}

// Hands each line of the bytes to take, without its line feed and a carriage
// return before it; a last line without a line feed counts, an empty text
// has no line.
template <class Take>
void ForEachLine(std::string_view bytes, Take&& take) {
  size_t start = 0;
  while (start < bytes.size()) {
    const void* found = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
    const size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - bytes.data()) : bytes.size();
    size_t contentEnd = end;
    if (contentEnd > start && bytes[contentEnd - 1] == '\r') --contentEnd;
    take(bytes.substr(start, contentEnd - start));
    start = end + 1;
  }
}

void SplitIntoLines(std::string_view bytes, TextLines& lines) {
  lines.clear();
  lines.reserve(CountLineFeeds(bytes) + 1);
  ForEachLine(bytes, [&lines](std::string_view line) { lines.emplace_back(line); });
}

// Copies the lines of a text (each without its line feed and a carriage
// return before it, as SplitIntoLines splits them) into the strings the list
// holds already and then into those kept in spare (which takes the list's
// strings beyond its new size): a string long enough for its new line keeps
// its buffer, so loading file after file does not free and allocate every
// line.
void CopyIntoKeptLines(const BlockLines& text, TextLines& lines, TextLines& spare) {
  const size_t count = text.size();
  while (lines.size() < count && !spare.empty()) {
    lines.push_back(std::move(spare.back()));
    spare.pop_back();
  }
  if (lines.size() < count) lines.resize(count);
  while (lines.size() > count) {
    spare.push_back(std::move(lines.back()));
    lines.pop_back();
  }
  for (size_t i = 0; i < count; ++i) {
    const std::string_view line = text.Untrimmed(i);
    // Emptied and appended to: a plain copy into the buffer the string has,
    // where an assignment takes the general path of a replacement.
    std::string& kept = lines[i];
    kept.clear();
    kept.append(line.data(), line.size());
  }
}

void EmptyCache(ParserCache& cache) {
  ++cache.version;
  cache.lines = {};
  cache.linesMade = true;
  cache.heldText = nullptr;
  cache.heldStarts = nullptr;
  cache.heldCount = 0;
  cache.trimmedLines = {};
  cache.spareLines = {};
  cache.keys.Clear();
  cache.text.Clear();
  cache.fileName.clear();
  cache.resolvedName.clear();
}

// Logs a load failure once, until another file loads, and leaves the cache
// empty: a file that cannot be read reads as empty, never as the file before.
void FailLoad(ParserCache& cache, const std::string& file, const char* reason) {
  EmptyCache(cache);
  if (cache.failedFile == file) return;
  cache.failedFile = file;
  WriteLog({"TFileParser.PreLoad", reason, file}, LogError);
}

// Makes the strings of the cached lines, unless made: each line as the text
// holds it, trimmed where a read trimmed it.
void MakeLines(ParserCache& cache) {
  if (cache.linesMade) return;
  CopyIntoKeptLines(HeldLines(cache), cache.lines, cache.spareLines);
  for (size_t i = 0; i < cache.trimmedLines.size(); ++i)
    if (cache.trimmedLines[i]) TrimInPlace(cache.lines[i]);
  cache.linesMade = true;
}

}  // namespace

// ---- Program-wide state ----

void TFileParser::Init() {
  EmptyCache(Cache());
  Cache().failedFile.clear();
  ClearAliases();
  ClearParseVars();
  MakeAliases(AliasesFolder, AliasMarker);
}

void TFileParser::Reset() {
  EmptyCache(Cache());
  Cache().failedFile.clear();
  ClearAliases();
  ClearParseVars();
  ForgetReportedAliases();
  ForceReload = false;
  ReplaceAliasesOnLoad = true;
  BlanksInAliasNames = true;
  ReportUnknownAliases = true;
}

bool TFileParser::ReadFileLines(const std::string& file, TextLines& lines) {
  lines.clear();
  std::string bytes;
  if (!platform::ReadWholeFile(file, bytes, MaxDataFileBytes)) return false;
  SplitIntoLines(bytes, lines);
  return true;
}

// ---- The cache and key lookups ----

bool TFileParser::PreLoad(const std::string& file) {
  ParserCache& cache = Cache();
  if (!ForceReload && file == cache.fileName) return false;
  try {
    // Read first, and asked whether the file is there only when it could
    // not be read: a file read costs one resolution of its path, not three.
    std::string bytes;
    std::string resolved;
    if (!platform::ReadRegularFile(file, bytes, MaxDataFileBytes, resolved)) {
      FailLoad(cache, file, platform::FileExists(file) ? "Error on loading file: " : "File not found: ");
      return false;
    }
    LoadLines(std::move(bytes));
    cache.fileName = file;
    cache.resolvedName = std::move(resolved);
    cache.failedFile.clear();
    return true;
  } catch (const std::exception&) {
    FailLoad(cache, file, "Error on loading file: ");
    return false;
  }
}

void TFileParser::LoadLines(std::string bytes) {
  Cache().text.Assign(std::move(bytes));
  SplitCachedText();
}

void TFileParser::SplitCachedText() {
  ParserCache& cache = Cache();
  cache.trimmedLines.clear();
  const BlockLines held = cache.text.Lines();
  cache.heldText = held.HeldText();
  cache.heldStarts = held.HeldStarts();
  cache.heldCount = held.size();
  // Most files name no alias: one search of the whole text spares a search
  // per line, and in a file that does, only a line holding the marker can
  // change.
  static_assert(std::char_traits<char>::length(AliasMarker) == 1);
  const std::string& bytes = cache.text.Bytes();
  const bool namesAliases = std::memchr(bytes.data(), AliasMarker[0], bytes.size()) != nullptr;
  // Lines whose aliases are replaced are made at once, the replacement's
  // warnings written at the load; the others when asked for. The lines are
  // copied into the strings of the file loaded before; a load that fails
  // part way leaves the cache emptied by its caller.
  cache.linesMade = false;
  // A text's lines are held as views only past 4 GB, far above a data file's
  // limit: lines so held are made at once all the same.
  const bool heldAsViews = !cache.heldStarts && cache.heldCount > 0;
  if (heldAsViews) MakeLines(cache);
  if (ReplaceAliasesOnLoad && namesAliases) {
    MakeLines(cache);
    for (std::string& line : cache.lines)
      if (line.find(AliasMarker[0]) != std::string::npos) ReplaceAliases(line, AliasMarker);
  }
  cache.keys.Build(cache.heldCount);
  ++cache.version;
  cache.loadedVersion = cache.version;
  cache.bytesNameAliases = namesAliases;
}

bool TFileParser::ReloadFromReadBytes(const std::string& file) {
  ParserCache& cache = Cache();
  if (cache.fileName.empty() || file != cache.fileName) {
    ParserFlagsScope forced(ReplaceAliasesOnLoad, true);
    return PreLoad(file);
  }
  try {
    // Bytes that name no alias split into the same lines whether aliases are
    // replaced or not: lines no read has trimmed since are those lines.
    if (!cache.bytesNameAliases && cache.version == cache.loadedVersion) return true;
    SplitCachedText();
    return true;
  } catch (const std::exception&) {
    FailLoad(cache, file, "Error on loading file: ");
    return false;
  }
}

bool TFileParser::CopyCachedRead(TReadFile& out) {
  const ParserCache& cache = Cache();
  if (cache.fileName.empty()) return false;
  out = TReadFile{cache.fileName, cache.text.Bytes(), cache.resolvedName};
  return true;
}

bool TFileParser::PreLoadFromBytes(const TReadFile& read) {
  ParserCache& cache = Cache();
  if (!ForceReload && read.File == cache.fileName) return false;
  try {
    LoadLines(read.Bytes);
    cache.fileName = read.File;
    cache.resolvedName = read.NativePath;
    cache.failedFile.clear();
    return true;
  } catch (const std::exception&) {
    FailLoad(cache, read.File, "Error on loading file: ");
    return false;
  }
}

const TextLines& TFileParser::CachedLines() {
  ParserCache& cache = Cache();
  MakeLines(cache);
  return cache.lines;
}

BlockLines TFileParser::CachedLineViews() {
  const ParserCache& cache = Cache();
  return cache.linesMade ? BlockLines(cache.lines) : HeldLines(cache);
}

const std::string* TFileParser::CachedKeyLine(std::string_view key) {
  ParserCache& cache = Cache();
  MakeLines(cache);
  const int32_t found = cache.keys.Find(cache.lines, key);
  return found < 0 ? nullptr : &cache.lines[static_cast<size_t>(found)];
}

const std::string& TFileParser::CachedFileName() { return Cache().fileName; }

uint64_t TFileParser::CacheVersion() { return Cache().version; }

bool TFileParser::KeyExists(const std::string& file, std::string_view key) {
  try {
    PreLoad(file);
    // The key is compared as given, not trimmed, against trimmed key parts:
    // a key with blanks around it is never found.
    ParserCache& cache = Cache();
    return (cache.linesMade ? cache.keys.Find(cache.lines, key) : cache.keys.Find(HeldLines(cache), key)) >= 0;
  } catch (const std::exception&) {
    return false;
  }
}

std::string TFileParser::ReadValue(const std::string& file, std::string_view key, std::string_view def,
                                   bool cutComment) {
  int32_t lineIndex = -1;
  return ReadValueWithLine(file, key, def, cutComment, lineIndex);
}

namespace {

// Loads the file unless cached and finds the key's line, trimming it as a
// read does: its index and value (a view of it), or -1 when none. Inlined
// into both reads: it is most of their work.
[[gnu::always_inline]] inline int32_t FindCachedValue(const std::string& file, std::string_view key,
                                                      bool cutComment, std::string_view& value) {
  ParserCache& cache = Cache();
  // Most keys are read from the file cached already: PreLoad would return at once.
  if (TFileParser::ForceReload || file != cache.fileName) TFileParser::PreLoad(file);
  const std::string_view trimmedKey = TrimView(key);
  if (!cache.linesMade) {
    const BlockLines lines = HeldLines(cache);
    const int32_t found = cache.keys.Find(lines, trimmedKey);
    if (found < 0) return -1;
    std::string_view line = lines.Untrimmed(static_cast<size_t>(found));
    // Trimmed here as the line's string would be, the trim noted for the
    // strings made later and counted as a change the first time alone.
    if (!line.empty() && (IsTrimmed(line.front()) || IsTrimmed(line.back()))) {
      line = TrimView(line);
      if (cache.trimmedLines.empty()) cache.trimmedLines.assign(cache.heldCount, 0);
      char& trimmed = cache.trimmedLines[static_cast<size_t>(found)];
      if (!trimmed) {
        trimmed = 1;
        ++cache.version;
      }
    }
    value = CachedValue(line, trimmedKey.size(), cutComment);
    return found;
  }
  const int32_t found = cache.keys.Find(cache.lines, trimmedKey);
  if (found < 0) return -1;
  std::string& line = cache.lines[static_cast<size_t>(found)];
  // Trimmed only when it has blanks at an end to lose: a read before
  // trimmed it already, or it was written without them.
  if (!line.empty() && (IsTrimmed(line.front()) || IsTrimmed(line.back()))) {
    TrimInPlace(line);
    ++cache.version;
  }
  value = CachedValue(line, trimmedKey.size(), cutComment);
  return found;
}

}  // namespace

std::string TFileParser::ReadValueWithLine(const std::string& file, std::string_view key, std::string_view def,
                                           bool cutComment, int32_t& lineIndex) {
  lineIndex = -1;
  try {
    std::string_view value;
    const int32_t found = FindCachedValue(file, key, cutComment, value);
    if (found < 0) return std::string(def);
    lineIndex = found;
    return std::string(value);
  } catch (const std::exception&) {
    lineIndex = -1;
    return std::string(def);
  }
}

bool TFileParser::ReadValueView(const std::string& file, std::string_view key, bool cutComment,
                                std::string_view& value) {
  try {
    return FindCachedValue(file, key, cutComment, value) >= 0;
  } catch (const std::exception&) {
    return false;
  }
}

std::string TFileParser::ReadValueFromList(TextLines& list, std::string_view key, std::string_view def) {
  const std::string_view trimmedKey = TrimView(key);
  for (std::string& line : list) {
    if (line.find('=') == std::string::npos) continue;
    TrimInPlace(line);
    if (SameKey(LineKeyPart(line), trimmedKey)) return ListValue(line, trimmedKey.size());
  }
  return std::string(def);
}

bool TFileParser::ValueViewFromLine(std::string_view key, std::string_view line, std::string_view& value) {
  const std::string_view trimmed = TrimView(line);
  if (trimmed.find('=') == std::string_view::npos) return false;
  const std::string_view trimmedKey = TrimView(key);
  if (!SameKey(LineKeyPart(trimmed), trimmedKey)) return false;
  value = ListValueView(trimmed, trimmedKey.size());
  return true;
}

std::string_view TFileParser::ValueAfterKey(std::string_view trimmedLine, size_t keyLength) {
  return ListValueView(trimmedLine, keyLength);
}

std::string TFileParser::ReadValueFromLine(std::string_view key, std::string_view line, std::string_view def) {
  std::string_view value;
  return ValueViewFromLine(key, line, value) ? std::string(value) : std::string(def);
}

std::string TFileParser::ValueFromLine(std::string_view key, std::string_view line) {
  return ReadValueFromLine(key, line, "");
}

int32_t TFileParser::ReadIntFromLine(std::string_view key, std::string_view line) {
  return StrToIntSafe(ReadValueFromLine(key, line, "0"), true, 0);
}

std::string TFileParser::KeyOf(std::string_view line) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  return std::string(TrimView(line.substr(0, eq)));
}

std::string TFileParser::ValueOf(std::string_view line) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::string(TrimView(line));
  return std::string(TrimView(line.substr(eq + 1)));
}

// ---- Records ----

namespace {

bool IsTagLine(std::string_view line, std::string_view tag) { return StartsWithText(TrimView(line), tag); }

// The index of the first end line after the start line at index start, or
// the list's size when the list ends first.
size_t RecordEnd(const TextLines& list, size_t start, std::string_view endTag) {
  for (size_t i = start + 1; i < list.size(); ++i)
    if (IsTagLine(list[i], endTag)) return i;
  return list.size();
}

// Copies lines from the start line at index start up to and including the
// first end line after it; the index of that end line, or the list's size
// when the list ends first.
size_t CopyRecord(const TextLines& list, size_t start, std::string_view endTag, TextLines& out) {
  const size_t end = RecordEnd(list, start, endTag);
  out.insert(out.end(), list.begin() + static_cast<std::ptrdiff_t>(start),
             list.begin() + static_cast<std::ptrdiff_t>(std::min(end + 1, list.size())));
  return end;
}

}  // namespace

bool TFileParser::ReadRecord(const TextLines& list, std::string_view startTag, bool forgetCache, TextLines& out,
                             int32_t n, std::string_view endTag) {
  if (forgetCache) Cache().fileName.clear();
  if (&list == &out) {
    const TextLines copy = list;
    return ReadRecord(copy, startTag, false, out, n, endTag);
  }
  out.clear();
  size_t first = 0, count = 0;
  const bool ended = FindRecord(list, startTag, n, endTag, first, count);
  out.insert(out.end(), list.begin() + static_cast<std::ptrdiff_t>(first),
             list.begin() + static_cast<std::ptrdiff_t>(first + count));
  return ended;
}

bool TFileParser::FindRecord(const TextLines& list, std::string_view startTag, int32_t n, std::string_view endTag,
                             size_t& first, size_t& count) {
  first = 0;
  count = 0;
  int32_t counter = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!IsTagLine(list[i], startTag)) continue;
    // Every start line counts, also one inside another record: a record
    // nested in another is the next record, and the outer one's copy stops
    // at the first end line, the inner one's.
    if (++counter == n) {
      const size_t end = RecordEnd(list, i, endTag);
      first = i;
      count = std::min(end + 1, list.size()) - i;
      return end < list.size();
    }
  }
  return false;
}

bool TFileParser::ReadNextRecord(const TextLines& list, std::string_view startTag, bool forgetCache,
                                 TextLines& out, int32_t& cursor, std::string_view endTag) {
  if (forgetCache) Cache().fileName.clear();
  if (&list == &out) {
    const TextLines copy = list;
    return ReadNextRecord(copy, startTag, false, out, cursor, endTag);
  }
  out.clear();
  const size_t count = list.size();
  size_t i = cursor < 0 ? 0 : static_cast<size_t>(cursor);
  while (i < count && !IsTagLine(list[i], startTag)) ++i;
  if (i < count) i = CopyRecord(list, i, endTag, out);
  // The end line lies after its start line, so a walk always moves on.
  cursor = static_cast<int32_t>(std::min(i, count));
  return i < count;
}

bool TFileParser::ReadRecordFromFile(const std::string& file, std::string_view startTag, TextLines& out, int32_t n,
                                     std::string_view endTag) {
  PreLoad(file);
  return ReadRecord(CachedLines(), startTag, false, out, n, endTag);
}

// ---- Writing ----

namespace {

// The line end a file uses, judged by its first line end; CR LF for a file
// that has none, as for the files we create.
std::string_view LineEndOf(std::string_view bytes) {
  const size_t lf = bytes.find('\n');
  if (lf != std::string_view::npos && (lf == 0 || bytes[lf - 1] != '\r')) return "\n";
  return "\r\n";
}

// Sets the key's first key line in the file's bytes, or appends the line;
// the index of the line written. Every other byte stays as it was.
int32_t SetKeyLine(std::string& bytes, std::string_view key, const std::string& newLine) {
  int32_t index = 0;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    size_t contentEnd = end;
    if (contentEnd > start && bytes[contentEnd - 1] == '\r') --contentEnd;
    const std::string_view line(bytes.data() + start, contentEnd - start);
    if (!key.empty() && SameKey(LineKeyPart(line), key)) {
      bytes.replace(start, contentEnd - start, newLine);
      return index;
    }
    ++index;
    start = end + 1;
  }
  const std::string_view lineEnd = LineEndOf(bytes);
  // A last line that ends in a lone CR only lacks its LF: the reader drops
  // that CR, and must still see the line as it was.
  if (!bytes.empty() && bytes.back() != '\n') bytes += bytes.back() == '\r' ? std::string_view("\n") : lineEnd;
  bytes += newLine;
  bytes += lineEnd;
  return index;
}

}  // namespace

int32_t TFileParser::WriteValue(const std::string& file, std::string_view key, bool indent, std::string_view value) {
  const std::string newLine = FormatLine(key, value, indent);
  std::string bytes;
  int32_t index = 0;
  // The file is changed as it is on disk, not as cached: aliases stay
  // unexpanded and no other line is trimmed or rewritten.
  if (platform::FileExists(file)) {
    if (!platform::ReadWholeFile(file, bytes, MaxDataFileBytes)) {
      WriteLog({"TFileParser.WriteValue", "Error on loading file: ", file}, LogError);
      return -1;
    }
    index = SetKeyLine(bytes, TrimView(key), newLine);
  } else {
    bytes = newLine + "\r\n";
  }
  if (!platform::WriteFileAtomic(file, bytes)) {
    WriteLog({"TFileParser.WriteValue", "Error on writing file: ", file}, LogError);
    return -1;
  }
  // A cache holding the old content would hand out the old value, also when
  // it was loaded through another spelling of the same file's name.
  ParserCache& cache = Cache();
  if (!cache.fileName.empty() &&
      (cache.fileName == file || cache.resolvedName == platform::NativePath(file))) {
    const bool oldForce = ForceReload;
    ForceReload = true;
    PreLoad(file);
    ForceReload = oldForce;
  }
  return index;
}

std::string TFileParser::FormatLine(std::string_view key, std::string_view value, bool indent) {
  std::string line = indent ? "  " : "";
  line += PadRight(key, KeyColumnWidth);
  line += "  = ";
  line += value;
  return line;
}

std::string TFileParser::FormatIntLine(std::string_view key, int64_t value, bool indent) {
  return FormatLine(key, std::to_string(value), indent);
}

// ---- Scopes ----

ParserFlagsScope::ParserFlagsScope(bool replaceAliasesOnLoad, bool forceReload)
    : replaceAliasesOnLoad_(TFileParser::ReplaceAliasesOnLoad), forceReload_(TFileParser::ForceReload) {
  TFileParser::ReplaceAliasesOnLoad = replaceAliasesOnLoad;
  TFileParser::ForceReload = forceReload;
}

ParserFlagsScope::~ParserFlagsScope() {
  TFileParser::ReplaceAliasesOnLoad = replaceAliasesOnLoad_;
  TFileParser::ForceReload = forceReload_;
}

AliasNameBlanksScope::AliasNameBlanksScope(bool blanksInAliasNames) {
  TFileParser::BlanksInAliasNames = blanksInAliasNames;
}

AliasNameBlanksScope::~AliasNameBlanksScope() { TFileParser::BlanksInAliasNames = true; }

}  // namespace tolk
