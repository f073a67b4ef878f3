// The parser's alias and parse-variable tables, alias files and alias replacement.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <set>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "core/strings.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// A hash of a name, read eight bytes at a time (the last eight, which may
// overlap the ones before, for a name of eight bytes or more): every alias
// and text the mod defines is hashed when added and when looked up, and the
// general byte-wise hash cost more than the rest of an insertion.
uint64_t NameHash(std::string_view name) {
  constexpr uint64_t Mix = 0x9E3779B97F4A7C15ull;
  const char* p = name.data();
  const size_t n = name.size();
  uint64_t hash = n * Mix;
  if (n >= 8) {
    uint64_t word;
    for (size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&word, p + i, 8);
      hash = (hash ^ word) * Mix;
      hash ^= hash >> 29;
    }
    std::memcpy(&word, p + n - 8, 8);
    hash = (hash ^ word) * Mix;
  } else {
    uint64_t word = 0;
    for (size_t i = 0; i < n; ++i) word = (word << 8) | static_cast<unsigned char>(p[i]);
    hash = (hash ^ word) * Mix;
  }
  return hash ^ (hash >> 32);
}

// Texts by name. Names are kept upper-cased, so that a look-up ignores
// case. Aliases and parse variables are only ever looked up by name, never
// listed (their order decides nothing): the entries are kept in the order
// they were added, with an open-addressing table of them by the hash of
// their names, which finds a name, or the place of a new one, comparing only
// names of the same hash. An entry costs the allocation of its texts and no
// node of its own, and the table has room for the names of a mod from the
// start. A text found is valid until the next addition.
class NamedTexts {
 public:
  struct Entry {
    std::string Name;
    std::string Text;
  };

  NamedTexts() {
    entries_.reserve(InitialRoom);
    slots_.assign(InitialRoom * 2, Slot{});
  }

  const std::string* Find(std::string_view name) const {
    const Slot& slot = slots_[SlotOf(name, NameHash(name))];
    return slot.entry == 0 ? nullptr : &entries_[slot.entry - 1].Text;
  }

  // Adds the name with the text unless the table holds the name: the
  // name's entry, and whether it was added.
  std::pair<const Entry*, bool> Add(std::string&& name, std::string_view text) {
    const uint64_t hash = NameHash(name);
    size_t i = SlotOf(name, hash);
    if (slots_[i].entry != 0) return {&entries_[slots_[i].entry - 1], false};
    if ((entries_.size() + 1) * 2 > slots_.size()) {
      Grow();
      i = SlotOf(name, hash);
    }
    entries_.push_back(Entry{std::move(name), std::string(text)});
    slots_[i] = Slot{static_cast<uint32_t>(hash), static_cast<uint32_t>(entries_.size())};
    return {&entries_.back(), true};
  }

  void Clear() {
    entries_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot{});
  }

  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  static constexpr size_t InitialRoom = 1024;

  struct Slot {
    uint32_t hash = 0;   // the low bits of the name's hash
    uint32_t entry = 0;  // 1 + the index of the entry; 0 when free
  };

  // The slot of the name: the one holding it, or the free one where it belongs.
  size_t SlotOf(std::string_view name, uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.entry == 0 || (slot.hash == static_cast<uint32_t>(hash) && entries_[slot.entry - 1].Name == name))
        return i;
    }
  }

  // Twice the slots, the entries placed again by the hashes their slots keep.
  void Grow() {
    std::vector<Slot> old(slots_.size() * 2, Slot{});
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.entry == 0) continue;
      size_t i = slot.hash & mask;
      while (slots_[i].entry != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Entry> entries_;
  std::vector<Slot> slots_;  // a power of two in size, at most half full
};

NamedTexts& AliasTable() {
  static NamedTexts table;
  return table;
}

NamedTexts& ParseVarTable() {
  static NamedTexts table;
  return table;
}

// ASCII lower-case letters of a word of eight bytes in upper case, every
// other byte as it was (as UpperChar does byte by byte): a letter's case is
// its bit 5.
inline uint64_t UpperWord(uint64_t word) {
  constexpr uint64_t Ones = 0x0101010101010101ull;
  constexpr uint64_t High = 0x8080808080808080ull;
  const uint64_t low7 = word & ~High;
  // The high bit of each byte at or above 'a', and of each one above 'z'
  // (no byte carries into the next: each is below 0x80 before the sum).
  const uint64_t fromA = low7 + Ones * (0x80 - 'a');
  const uint64_t pastZ = low7 + Ones * (0x80 - 'z' - 1);
  const uint64_t lower = fromA & ~pastZ & ~word & High;
  return word ^ (lower >> 2);
}

// The text in upper case, eight bytes at a time, as UpperCase gives it.
void UpperInPlace(std::string& text) {
  char* p = text.data();
  const size_t n = text.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    word = UpperWord(word);
    std::memcpy(p + i, &word, 8);
  }
  for (; i < n; ++i) p[i] = UpperChar(p[i]);
}

// The place of a name in the case-insensitive order of the table's names
// (its upper-cased bytes): the number of names before it.
size_t PlaceInOrder(const NamedTexts& table, const std::string& name) {
  const std::vector<NamedTexts::Entry>& entries = table.Entries();
  return static_cast<size_t>(
      std::count_if(entries.begin(), entries.end(), [&name](const auto& entry) { return entry.Name < name; }));
}

std::set<std::string, std::less<>>& ReportedUnknownAliases() {
  static std::set<std::string, std::less<>> names;
  return names;
}

constexpr std::string_view Marker = TFileParser::AliasMarker;

// The name upper-cased and without its leading marker; empty with the
// marker's 1-based position when the marker also occurs inside it.
std::string TableName(std::string_view name, size_t& markerPosition) {
  // The marker is no letter: it is the same before and after upper-casing.
  if (name.substr(0, Marker.size()) == Marker) name.remove_prefix(Marker.size());
  std::string upper(name);
  UpperInPlace(upper);
  const size_t inner = upper.find(Marker);
  markerPosition = inner == std::string::npos ? 0 : inner + 1;
  return upper;
}

const std::string* FindText(const NamedTexts& table, std::string_view name) {
  // A name of usual length is upper-cased on the stack: a look-up made for
  // every alias in every value allocates nothing.
  char upper[64];
  if (name.size() > sizeof upper) return table.Find(UpperCase(name));
  for (size_t i = 0; i < name.size(); ++i) upper[i] = UpperChar(name[i]);
  return table.Find(std::string_view(upper, name.size()));
}

std::string WithoutLeadingMarker(std::string_view name) {
  if (name.substr(0, Marker.size()) == Marker) name.remove_prefix(Marker.size());
  return std::string(name);
}

// The replacement of an alias name found in a value: its value, or for an
// unknown alias the name itself, which a mod author is told about once. A
// view of the table's value or of the name: valid while both stay as they are.
std::string_view AliasReplacement(const std::string& name) {
  if (const std::string* value = FindText(AliasTable(), name)) return *value;
  if (TFileParser::ReportUnknownAliases && ReportedUnknownAliases().insert(name).second)
    WriteLog({"TFileParser.ReplaceAliases", "Unknown alias:", name}, LogWarning);
  return name;
}

// The first occurrence of the marker in the text from `from` on: a marker
// of one character (as every marker of the data files is) is looked for as
// a character, which spares the general search its set-up at every call.
size_t FindMarker(std::string_view text, std::string_view marker, size_t from = 0) {
  return marker.size() == 1 ? text.find(marker[0], from) : text.find(marker, from);
}

// Non-overlapping occurrences of the marker in the text.
size_t CountOccurrences(std::string_view text, std::string_view marker) {
  size_t count = 0;
  for (size_t at = FindMarker(text, marker); at != std::string_view::npos;
       at = FindMarker(text, marker, at + marker.size()))
    ++count;
  return count;
}

}  // namespace

void TFileParser::ClearAliases() { AliasTable().Clear(); }

void TFileParser::ClearParseVars() { ParseVarTable().Clear(); }

void TFileParser::ForgetReportedAliases() { ReportedUnknownAliases().clear(); }

int32_t TFileParser::MakeAliases(const std::string& folder, std::string_view marker) {
  int32_t count = 0;
  size_t fileCount = 0;
  try {
    ClearAliases();
    // The listing is sorted, so which of two definitions wins never depends
    // on the file system.
    const std::vector<std::string> names = platform::ListFolder(folder, "*.ini", platform::ListKind::Files);
    fileCount = names.size();
    for (const std::string& name : names) {
      const std::string file = IncludeTrailingBackslash(folder) + name;
      TextLines lines;
      if (!ReadFileLines(file, lines)) {
        WriteLog({"TFileParser.MakeAliases", "Error on loading file: ", file}, LogError);
        continue;
      }
      for (const std::string& line : lines) {
        const std::string text = Trim(line);
        if (marker.empty() || text.compare(0, marker.size(), marker) != 0) continue;
        const size_t eq = text.find('=');
        if (eq == std::string::npos) continue;
        const std::string aliasName = Trim(std::string_view(text).substr(marker.size(), eq - marker.size()));
        std::string value = Trim(std::string_view(text).substr(eq + 1));
        const size_t comment = value.find("//");
        if (comment != std::string::npos) value = Trim(std::string_view(value).substr(0, comment));
        if (aliasName.empty() || value.empty()) continue;
        if (IsInteger(aliasName))
          WriteLog({"TFileParser.MakeAliases: Adding Alias:", aliasName, "is a numeric", "in file", file,
                    "this is deemed misleading, please change."});
        if (value.find(marker) != std::string::npos && !ReplaceAliases(value, AliasMarker))
          WriteLog({"TFileParser.MakeAliases", aliasName, value,
                    "is an alias to an unparsed alias (circular reference). Rename your alias files so that the "
                    "first to be parsed is read before the second."},
                   LogError);
        AddAlias(aliasName, value);
        ++count;
      }
    }
  } catch (const std::exception& error) {
    WriteLog({"TFileParser.MakeAliases", "Exception caught:", error.what()}, LogError);
  }
  WriteLog({"TFileParser.MakeAliases ", count, " Aliases loaded, out of ", fileCount, "files "});
  return count;
}

void TFileParser::AddAlias(std::string_view name, std::string_view value) {
  size_t markerPosition = 0;
  std::string key = TableName(name, markerPosition);
  if (markerPosition > 0) {
    WriteLog({"=> TFileParser.AddAlias: Alias has an alias indicator at position:", markerPosition}, LogWarning);
    return;
  }
  NamedTexts& table = AliasTable();
  const auto [entry, added] = table.Add(std::move(key), value);
  if (!added && MultipleAliasCheck == 1)
    WriteLog({"=> TFileParser.AddAlias", ": Alias already in list:", entry->Name, value, "at position",
              static_cast<int64_t>(PlaceInOrder(table, entry->Name))});
}

void TFileParser::AddParseVar(std::string_view name, std::string_view value) {
  size_t markerPosition = 0;
  std::string key = TableName(name, markerPosition);
  if (markerPosition > 0) {
    WriteLog({"=> TFileParser.AddParseVar: ParseVar has an ParseVar indicator at position:", markerPosition},
             LogWarning);
    return;
  }
  ParseVarTable().Add(std::move(key), value);
}

std::string TFileParser::GetAliasValue(std::string_view name, bool emptyIfUnknown) {
  const std::string bare = WithoutLeadingMarker(name);
  if (const std::string* value = FindText(AliasTable(), bare)) return *value;
  return emptyIfUnknown ? std::string() : bare;
}

std::string TFileParser::GetParseVarValue(std::string_view name, bool emptyIfUnknown) {
  const std::string bare = WithoutLeadingMarker(name);
  if (const std::string* value = FindText(ParseVarTable(), bare)) return *value;
  if (emptyIfUnknown) return {};
  std::string marked(Marker);
  marked += UpperCase(bare);
  return marked;
}

bool TFileParser::ReadParseVar(const std::string& file, std::string_view key, bool force, std::string& target) {
  static constexpr std::string_view NotFound = "@@@NOTFOUND@@@";
  if (!force && !target.empty()) return false;
  std::string value = ReadValue(file, key, NotFound, false);
  if (value == NotFound) return false;
  target = value;
  AddParseVar(key, value);
  return true;
}

bool TFileParser::ReplaceAliases(std::string& line, std::string_view marker) {
  // An empty marker would be found everywhere; a line without the marker,
  // by far the most common case on loading, costs one search.
  if (marker.empty() || FindMarker(line, marker) == std::string::npos) return false;
  bool handled = false;
  // The nesting depth of each marker of the value, left to right: a marker
  // that an alias's value brought in lies one level below the marker it
  // replaced. Only an alias that refers to itself, directly or through
  // others, nests without end, so the depth is what is bounded: a line that
  // names any number of aliases side by side resolves whole.
  std::vector<int> depths;
  // Each rewrite is built here and swapped with the line, so that the key
  // and the value, views of the line, stay valid while it is built.
  std::string rewritten;
  std::string name;
  for (;;) {
    // The line's key and value as KeyOf and ValueOf give them: the value of
    // a line without "=" is the whole line, trimmed.
    const std::string_view text = line;
    const size_t equals = text.find('=');
    const std::string_view key =
        equals == std::string_view::npos ? std::string_view() : TrimmedView(text.substr(0, equals));
    const std::string_view value = TrimmedView(equals == std::string_view::npos ? text : text.substr(equals + 1));
    const size_t position = FindMarker(value, marker);
    if (position == std::string_view::npos) break;
    const size_t markers = CountOccurrences(value, marker);
    // A rewrite can move markers in a way the bookkeeping below does not
    // follow (an alias value holding "=" in a line without a key); the
    // markers then all count one level deeper, which still ends any cycle.
    if (depths.size() != markers) {
      const int deepest = depths.empty() ? -1 : *std::max_element(depths.begin(), depths.end());
      depths.assign(markers, deepest + 1);
    }
    const size_t nameStart = position + marker.size();
    size_t end = value.find('|', nameStart);
    if (end == std::string_view::npos && !BlanksInAliasNames) end = value.find(' ', nameStart);
    if (end == std::string_view::npos) end = value.find(';', nameStart);
    if (end == std::string_view::npos) end = value.size();
    // The markers from this one to the terminator all go with the name.
    const size_t consumed = CountOccurrences(value.substr(position, end - position), marker);
    const int depth = *std::max_element(depths.begin(), depths.begin() + static_cast<std::ptrdiff_t>(consumed));
    if (depth >= incMaxNumber) {
      WriteLog({"TFileParser.ReplaceAliases", "Too many alias replacements (circular alias?) in:", line}, LogError);
      break;
    }
    // Upper-casing leaves blanks as they are, so trimming first gives the same name.
    std::string_view bare = TrimmedView(value.substr(nameStart, end - nameStart));
    const size_t comment = bare.find("//");
    if (comment != std::string_view::npos) bare = TrimmedView(bare.substr(0, comment));
    name.assign(bare);
    for (char& c : name) c = UpperChar(c);
    const std::string_view replacement = AliasReplacement(name);
    const size_t replacedMarkers = CountOccurrences(replacement, marker);
    if (equals == std::string_view::npos && value.size() == line.size()) {
      // A line without "=" and without blanks at its ends is its own value:
      // the name is replaced where it stands (the replacement is never a
      // part of the line).
      line.replace(position, end - position, replacement.data(), replacement.size());
    } else {
      if (key.empty())
        rewritten.clear();
      else
        rewritten = FormatLine(key, {}, false);
      rewritten.reserve(rewritten.size() + value.size() - (end - position) + replacement.size());
      rewritten.append(value.substr(0, position)).append(replacement).append(value.substr(end));
      line.swap(rewritten);
    }
    depths.erase(depths.begin(), depths.begin() + static_cast<std::ptrdiff_t>(consumed));
    depths.insert(depths.begin(), replacedMarkers, depth + 1);
    handled = true;
  }
  return handled;
}

bool TFileParser::ApplyAliases(TextLines& list, std::string_view marker) {
  bool any = false;
  for (std::string& line : list)
    if (ReplaceAliases(line, marker)) any = true;
  return any;
}

std::string ResolveAliasText(std::string_view text) {
  if (text.empty()) return {};
  std::string line;
  if (text.substr(0, Marker.size()) != Marker) line = Marker;
  line += text;
  TFileParser::ReplaceAliases(line, Marker);
  return line;
}

}  // namespace tolk
