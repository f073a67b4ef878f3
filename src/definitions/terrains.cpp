// Terrain definitions: what each ground or water costs movers, changes in battle and shows, in each weather.
#include "definitions/terrains.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/local_texts.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "definitions/definition_table.h"
#include "settings/settings.h"
#include "settings/startup_configuration.h"

namespace tolk {

std::unique_ptr<TTerrainDefs> TerrainDefs;

void ResetTerrainDefs() { TerrainDefs.reset(); }

namespace {

// The rare ways of the terrain look-ups, kept out of line so that the usual
// way (asked for every sub-unit and terrain many times a day) needs no
// frame for a log line it does not write.

// The error line of a code outside its table: the method, what was wrong
// and the code. Written from its texts, the code's digits put on the stack:
// at full size the look-ups meet tens of thousands of these a turn, and a
// copy of each text would cost an allocation or two a line.
[[gnu::noinline]] void LogErroneousCode(const char* method, std::string_view what, int32_t code) {
  char digits[MaxDecimalLength];
  const std::string_view values[] = {method, what,
                                     std::string_view(digits, static_cast<size_t>(PutDecimal(digits, code) - digits))};
  WriteLogTexts(values, LogError);
}

// The days of a weather or move type outside the table: impassable, logged
// unless the weather is unknown (-1).
[[gnu::noinline]] int32_t DayCostOutOfRange(int32_t weather, int32_t moveType) {
  if (weather == -1) return ImpassableMoveCost;
  if (moveType < 0 || moveType >= MoveTypeCount) {
    LogErroneousCode("TTerrainDef.GetDayCost", "Erroneous MoveType:", moveType);
    return ImpassableMoveCost;
  }
  LogErroneousCode("TTerrainDef.GetDayCost", "Erroneous Weather:", weather);
  return ImpassableMoveCost;
}

// The terrain of a UID that is not at its own position: searched by UID, or
// nothing (with a log line).
[[gnu::noinline]] TTerrainDef* TerrainFoundOffPosition(const TTerrainDefs& terrains, int32_t index) {
  const int32_t found = terrains.FastFind(index);
  if (found >= 0) return static_cast<TTerrainDef*>(terrains.TUIDObjectList::Get(found));
  const char* why = index < 0 ? "too low" : index > terrains.Count() - 1 ? "too high" : "not found";
  WriteLog({"TTerrainDefs.Get", "Terrain UID", index, why}, LogError);
  return nullptr;
}

constexpr const char* TerrainsLoaderName = "TTerrainDefs.Create";
constexpr int32_t CityTerrainUID = 23;
constexpr int32_t ClearTerrainUID = 0;
// A value the data may write for "cannot enter", besides ImpassableMoveCost itself.
constexpr int32_t ImpassableAlias = -999;

constexpr std::array<const char*, MoveTypeCount> MoverKeys = {
    "Ranger", "LitFoot", "MedFoot",  "HvyFoot", "MedHorse", "HvyHorse", "Wheeled",
    "Ocean",  "Shallow", "AllWater", "Coastal", "LitHorse", "Tracked",  "RailRoad"};

// Callers are meant to pass a weather code 0..4; another one would read
// outside the per-weather arrays, so it is logged and read as clear weather.
size_t WeatherSlot(int32_t weather, const char* method) {
  if (weather >= 0 && weather < TerrainWeatherCount) return static_cast<size_t>(weather);
  LogErroneousCode(method, "Erroneous Weather:", weather);
  return 0;
}

size_t SubTypeSlot(int32_t subType, const char* method) {
  if ((subType < 0 || subType >= TerrainSubTypeCount) && FullDebug)
    LogErroneousCode(method, "Erroneous ModelSubType:", subType);
  return static_cast<size_t>(std::clamp(subType, 0, TerrainSubTypeCount - 1));
}

int32_t ApplyFireTimes(int32_t value, int32_t times) {
  if (times <= 1) return value;
  double result = value;
  for (int32_t i = 1; i < times; ++i) {
    const double next = value * result / 100.0;
    // Once the product stops changing (or leaves the finite range) further
    // rounds change nothing, so a huge Times costs no long loop.
    if (next == result || !std::isfinite(next)) {
      result = next;
      break;
    }
    result = next;
  }
  if (std::isnan(result)) return 0;
  result = std::clamp(result, static_cast<double>(std::numeric_limits<int32_t>::min()),
                      static_cast<double>(std::numeric_limits<int32_t>::max()));
  return static_cast<int32_t>(std::nearbyint(result));
}

// A 32-bit product of two data values could wrap and change sign; it saturates instead.
int32_t Scaled(int32_t factor, int32_t value) {
  return ClampToInt32(static_cast<int64_t>(factor) * static_cast<int64_t>(value));
}

bool ListHoldsUID(const std::string& list, int32_t uid) {
  const int32_t count = FieldCount(list, '|');
  for (int32_t i = 1; i <= count; ++i)
    if (IsInteger(GetField(list, i, '|', false)) && GetIntField(list, i, '|', false, 0) == uid) return true;
  return false;
}

// The lines of a terrain file as views, a line held in a text taken with the
// "\r" of its line end: every reading below trims a line's end itself (a
// "\r" is blank to it), so it reads those lines as it reads them without
// that byte, and a line costs two offsets and no test of its last byte.
// The text and its offsets are held here, not asked of the lines each time.
class TerrainLines {
 public:
  explicit TerrainLines(const BlockLines& lines)
      : lines_(lines), text_(lines.HeldText()), starts_(lines.HeldStarts()), size_(lines.size()) {}
  size_t size() const { return size_; }
  std::string_view operator[](size_t i) const {
    if (!starts_) return lines_.Untrimmed(i);
    return std::string_view(text_ + starts_[i], starts_[i + 1] - starts_[i] - 1);
  }

 private:
  const BlockLines& lines_;
  const char* text_;
  const uint32_t* starts_;
  size_t size_;
};

// The keys of a terrain file's top level, each with a place of its own, as
// views: a line is compared with each, which from a bare text would first
// measure its length.
constexpr std::array<std::string_view, 11> TopLevelKeys = {
    "Name",          "Text",          "Kind",            "IsCrossing",       "IsBeach", "IsFort",
    "IsOpenTerrain", "IsWildTerrain", "WeatherCategory", "WeatherHierarchy", "Color"};
enum TopLevelKey : size_t {
  TopName, TopText, TopKind, TopIsCrossing, TopIsBeach, TopIsFort,
  TopIsOpenTerrain, TopIsWildTerrain, TopWeatherCategory, TopWeatherHierarchy, TopColor
};

// The lines of a terrain file that hold its top-level keys: for each key,
// the first line whose key part (the trimmed text before its first "=") is
// that key without regard to ASCII case, as the parser finds a key, from
// one pass over the lines (see TerrainFileReader). A line's key part starts
// at its first byte that is not blank: a line whose first such byte starts
// none of the keys is passed over at that byte, and so are most lines of a
// terrain file (its weather records). Indexing every key of the file, for
// the dozen read here, cost more than the rest of its reading.
class TopLevelLines {
 public:
  TopLevelLines() {
    for (const std::string_view key : TopLevelKeys) {
      heads_[static_cast<unsigned char>(UpperChar(key[0]))] = true;
      heads_[static_cast<unsigned char>(LowerChar(key[0]))] = true;
      lengths_ |= uint64_t{1} << key.size();
    }
    found_.fill(false);
  }

  // Whether every key has its line: the lines after hold none of them first.
  bool Done() const { return left_ == 0; }
  // Takes the next line, which is not blank: start is its first byte that is not.
  void Take(std::string_view line, size_t start) {
    if (left_ == 0 || !heads_[static_cast<unsigned char>(line[start])]) return;
    const std::string_view key = LineKeyPart(line.substr(start, line.size() - start));
    // A key of no key's length (no key is empty) is none of them (a weather record's keys that
    // start like one of them mostly are longer).
    if (key.size() >= 64 || !((lengths_ >> key.size()) & 1)) return;
    size_t k = 0;
    while (k < TopLevelKeys.size() && !SameText(key, TopLevelKeys[k])) ++k;
    if (k == TopLevelKeys.size() || found_[k]) return;
    found_[k] = true;
    // The line trimmed starts with its key part: its value is what follows that.
    size_t end = line.size();
    while (end > start && static_cast<unsigned char>(line[end - 1]) <= 32) --end;
    values_[k] = TFileParser::ValueAfterKey(line.substr(start, end - start), key.size());
    --left_;
  }

  // Whether a line holds the key.
  bool Has(TopLevelKey key) const { return found_[key]; }
  // The value of the key's line, as TFileParser::ReadValueFromList gives
  // it; empty for a key no line holds.
  std::string_view Value(TopLevelKey key) const { return values_[key]; }
  std::string Text(TopLevelKey key) const { return std::string(values_[key]); }

 private:
  std::array<bool, 256> heads_{};  // the first bytes of the keys, in either case
  uint64_t lengths_ = 0;           // bit n set for a key of n bytes (all are shorter than 64)
  std::array<bool, TopLevelKeys.size()> found_;
  std::array<std::string_view, TopLevelKeys.size()> values_{};  // set with found_
  size_t left_ = TopLevelKeys.size();
};

// The keys a weather record is read by, each with a place of its own: the
// movers' day costs, the battle modifiers of every sub-type, the other
// numbers, then the two texts. A record's lines are gone through once, each
// line's key looked up here, instead of indexing the record's keys and then
// looking up every key the reader asks for (most modifiers are left out of
// most records, and every one of them was a look-up).
class WeatherRecordKeys {
 public:
  static constexpr std::array<const char*, 6> ModifierPrefixes = {"ATKFire", "DefFire", "ATKProt",
                                                                  "DEFProt", "ATKTQ",   "DEFTQ"};
  static constexpr std::array<const char*, 13> OtherKeys = {
      "HideBonus",          "RangeMod",            "MaxRange",             "Supply",
      "Harshness",          "FatigueLevel",        "ExtraSupply",          "Combat_Units_Quota",
      "Support_Units_Quota", "Combat_Units_OffCost", "Support_Units_OffCost", "ImageName",
      "WeatherName"};
  static constexpr size_t MoverBase = 0;
  static constexpr size_t ModifierBase = MoverBase + MoveTypeCount;
  static constexpr size_t OtherBase = ModifierBase + ModifierPrefixes.size() * TerrainSubTypeCount;
  static constexpr size_t KeyCount = OtherBase + OtherKeys.size();

  static const WeatherRecordKeys& Get() {
    static const WeatherRecordKeys keys;
    return keys;
  }

  size_t Count() const { return names_.size(); }
  std::string_view Name(size_t id) const { return names_[id]; }
  // The place of a key (its case aside); -1 for a key no weather reading asks for.
  int32_t Find(std::string_view key) const {
    if (key.size() < shortest_ || key.size() > longest_) return -1;
    const uint32_t hash = ShapeHash(key);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.id < 0) return -1;
      if (slot.hash != hash) continue;
      // Keys are mostly written as named here: one comparison of the bytes settles those.
      const std::string& name = names_[static_cast<size_t>(slot.id)];
      if (SameKeyBytes(name, key) || SameText(name, key)) return slot.id;
    }
  }

  // The place of a modifier key: one of the six tables, by its prefix, and a sub-type.
  static size_t Modifier(size_t table, size_t subType) {
    return ModifierBase + table * TerrainSubTypeCount + subType;
  }
  static size_t Other(size_t n) { return OtherBase + n; }

 private:
  struct Slot {
    uint32_t hash = 0;
    int32_t id = -1;  // -1 when free
  };

  // A hash of a key's length and three of its letters, case aside, taken
  // for every key line of every weather record: the names here differ in
  // those (or in little else), so it spreads them about as well as a hash
  // of every byte, at a fraction of the cost. A key at least as long as the
  // shortest name is asked for.
  static uint32_t ShapeHash(std::string_view key) {
    const auto upper = [](char c) { return static_cast<uint32_t>(static_cast<unsigned char>(UpperChar(c))); };
    const uint32_t shape = (static_cast<uint32_t>(key.size()) << 24) ^ (upper(key[0]) << 16) ^
                           (upper(key[3]) << 8) ^ upper(key.back());
    return (shape * 0x9E3779B1u) >> 16;
  }

  WeatherRecordKeys() {
    for (const char* mover : MoverKeys) names_.emplace_back(mover);
    static_assert(TerrainSubTypeCount <= 10);  // one digit each
    for (const char* prefix : ModifierPrefixes)
      for (int32_t s = 0; s < TerrainSubTypeCount; ++s) names_.push_back(prefix + std::to_string(s));
    for (const char* other : OtherKeys) names_.emplace_back(other);
    slots_.assign(256, Slot{});
    static_assert(KeyCount * 2 <= 256);
    shortest_ = names_.front().size();
    for (size_t id = 0; id < names_.size(); ++id) {
      const std::string& name = names_[id];
      shortest_ = std::min(shortest_, name.size());
      longest_ = std::max(longest_, name.size());
      const uint32_t hash = ShapeHash(name);
      const size_t mask = slots_.size() - 1;
      size_t i = hash & mask;
      while (slots_[i].id >= 0) i = (i + 1) & mask;
      slots_[i] = Slot{hash, static_cast<int32_t>(id)};
    }
  }

  std::vector<std::string> names_;
  std::vector<Slot> slots_;  // a power of two in size, at most half full
  size_t shortest_ = 0, longest_ = 0;
};

// The lines of one weather record that hold the keys a weather is read by:
// for each key, the first line whose key part (the trimmed text before its
// first "=") is that key without regard to ASCII case, as
// TFileParser::ReadValueFromList finds it. The record's key lines are given
// in order as the file's one pass meets them (see TerrainFileReader).
class WeatherRecordLines {
 public:
  WeatherRecordLines() { found_.fill(false); }

  // The place of a line's key and its value (a view of the line), the line
  // given with its first byte that is not blank (start); -1 for a line that
  // holds no key a weather is read by. Worked out once for a line that lies
  // in several records.
  // guess: the place the line's key most likely has (the records of a file
  // write their keys in one order), tried before the table; -1 for none.
  static int32_t KeyLine(std::string_view line, size_t start, int32_t guess, std::string_view& value) {
    // No key a weather is read by is empty: a line without "=", or with
    // nothing before it, holds none.
    const std::string_view key = LineKeyPart(line.substr(start, line.size() - start));
    if (key.empty()) return -1;
    const char* const keyStart = key.data();
    const WeatherRecordKeys& keys = WeatherRecordKeys::Get();
    // A key written as named is that name's place: the names differ case aside.
    const int32_t id =
        guess >= 0 && SameKeyBytes(keys.Name(static_cast<size_t>(guess)), key) ? guess : keys.Find(key);
    if (id < 0) return -1;
    // The line trimmed starts with its key part, as long as the key's name:
    // its value is what follows that, found here while the line is at hand.
    const char* lineEnd = line.data() + line.size();
    while (lineEnd > keyStart && static_cast<unsigned char>(lineEnd[-1]) <= 32) --lineEnd;
    value = TFileParser::ValueAfterKey(std::string_view(keyStart, static_cast<size_t>(lineEnd - keyStart)), key.size());
    return id;
  }
  // Takes a key line of the record: the first line of each key stays.
  void Take(int32_t id, std::string_view value) {
    if (found_[static_cast<size_t>(id)]) return;
    found_[static_cast<size_t>(id)] = true;
    values_[static_cast<size_t>(id)] = value;
  }

  // Whether a line holds the key of the place.
  bool Has(size_t id) const { return found_[id]; }
  // The value of the key's line, as TFileParser::ReadValueFromList gives it;
  // only for a place that has a line.
  std::string_view Value(size_t id) const { return values_[id]; }

 private:
  std::array<bool, WeatherRecordKeys::KeyCount> found_;
  std::array<std::string_view, WeatherRecordKeys::KeyCount> values_;  // set with found_
};

// Where a record lies in a file's lines: the index of its start line and its
// count of lines, 0 when there is none.
struct TerrainRecordSpan {
  size_t first = 0;
  size_t count = 0;
};

// True when the line, trimmed, starts with the tag (without regard to ASCII
// case), as the parser tells a record's tag line. head and start are the
// line's first byte that is not blank (head in upper case, 0 for a blank
// line): only
// a line that starts with the tag's first byte, in either case, is trimmed
// and compared, and most lines of a record are keys that fail at that byte.
// Inlined: every line of every terrain file is asked about once per weather.
[[gnu::always_inline]] inline bool IsTerrainTagLine(std::string_view line, char head, size_t start,
                                                    std::string_view tag) {
  if (head == '\0' || tag.empty() || head != UpperChar(tag[0])) return false;
  size_t end = line.size();
  while (end > start && static_cast<unsigned char>(line[end - 1]) <= 32) --end;
  return StartsWithText(line.substr(start, end - start), tag);
}

// Where the first record of each weather's tags lies, as
// TFileParser::FindRecord finds it (from its first start line to the first
// end line after it, or to the end of the lines), the start and end lines of
// all weathers found in one pass over the lines (see TerrainFileReader)
// instead of one pass for each. A weather whose tags are not both set gets
// no record.
class WeatherRecordFinder {
 public:
  WeatherRecordFinder() {
    for (size_t w = 0; w < spans_.size(); ++w) {
      pending_[w] = !WeatherTagsOpen[w].empty() && !WeatherTagsClose[w].empty();
      left_ += pending_[w] ? 1 : 0;
    }
    // The first bytes (in upper case) of the open tags: a line that starts
    // with none of them opens no record, and most lines are keys that do not.
    // The same for the end tags.
    for (size_t w = 0; w < spans_.size(); ++w) {
      if (!pending_[w]) continue;
      openHeads_[static_cast<unsigned char>(UpperChar(WeatherTagsOpen[w][0]))] = true;
      closeHeads_[static_cast<unsigned char>(UpperChar(WeatherTagsClose[w][0]))] = true;
    }
  }

  // Whether every record has its start and end lines.
  bool Done() const { return left_ == 0 && open_ == 0; }
  // Takes line i, which is not blank: start is its first byte that is not.
  // It ends the records begun on lines before it first, then begins those
  // it starts: a record's end line comes after its start line. Gives the
  // weathers whose records hold the line (bit w for weather w): those open
  // before it, the ones it ends included, and those it begins.
  uint32_t Take(size_t i, std::string_view line, size_t start) {
    const uint32_t openBefore = openMask_;
    if (openBefore == 0 && left_ == 0) return 0;
    const char head = UpperChar(line[start]);
    if (open_ > 0 && closeHeads_[static_cast<unsigned char>(head)]) {
      for (size_t w = 0; w < spans_.size(); ++w) {
        if (!opened_[w] || !IsTerrainTagLine(line, head, start, WeatherTagsClose[w])) continue;
        spans_[w].count = i + 1 - spans_[w].first;
        opened_[w] = false;
        openMask_ &= ~(uint32_t{1} << w);
        --open_;
      }
    }
    if (left_ == 0 || !openHeads_[static_cast<unsigned char>(head)]) return openBefore | openMask_;
    for (size_t w = 0; w < spans_.size(); ++w) {
      if (!pending_[w] || !IsTerrainTagLine(line, head, start, WeatherTagsOpen[w])) continue;
      pending_[w] = false;
      --left_;
      opened_[w] = true;
      openMask_ |= uint32_t{1} << w;
      ++open_;
      spans_[w].first = i;
    }
    return openBefore | openMask_;
  }
  // The records once the lines are taken: one still open runs to the last line.
  std::array<TerrainRecordSpan, TerrainWeatherCount> Spans(size_t lineCount) const {
    std::array<TerrainRecordSpan, TerrainWeatherCount> spans = spans_;
    for (size_t w = 0; w < spans.size(); ++w)
      if (opened_[w]) spans[w].count = lineCount - spans[w].first;
    return spans;
  }

 private:
  std::array<TerrainRecordSpan, TerrainWeatherCount> spans_{};
  std::array<bool, TerrainWeatherCount> pending_{};  // no start line found yet
  std::array<bool, TerrainWeatherCount> opened_{};   // a start line found, no end line yet
  std::array<bool, 256> openHeads_{};
  std::array<bool, 256> closeHeads_{};
  int32_t left_ = 0;  // the pending weathers
  int32_t open_ = 0;  // the opened weathers
  uint32_t openMask_ = 0;  // bit w set while opened_[w]
  static_assert(TerrainWeatherCount <= 32, "a weather's bit in a 32-bit mask");
};

// Reads the keys of one terrain file from its lines.
class TerrainFileReader {
 public:
  // The top-level keys, the weather records and the records' key lines are
  // found in one pass over the lines, which stops once the first two have
  // all they look for (every record has its end line by then, or runs to
  // the last line): each line's first byte that is not blank is found once
  // for all, and a line of a record is read for its key once, however many
  // records hold it.
  TerrainFileReader(const BlockLines& lines, const std::string& file) : lines_(lines), file_(file) {
    WeatherRecordFinder records;
    for (size_t i = 0; i < lines_.size() && !(top_.Done() && records.Done()); ++i) {
      const std::string_view line = lines_[i];
      size_t start = 0;
      while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32) ++start;
      if (start == line.size()) continue;  // no key and no tag
      top_.Take(line, start);
      const uint32_t within = records.Take(i, line, start);
      if (within == 0) continue;
      std::string_view value;
      const int32_t id = WeatherRecordLines::KeyLine(line, start, nextKey_[lastKey_ + 1], value);
      if (id < 0) continue;
      nextKey_[lastKey_ + 1] = id;
      lastKey_ = id;
      for (uint32_t left = within; left != 0; left &= left - 1)
        records_[static_cast<size_t>(std::countr_zero(left))].Take(id, value);
    }
    spans_ = records.Spans(lines_.size());
  }

  void ReadTopLevel(TTerrainDef& def) {
    def.Name = top_.Text(TopName);
    def.Text = top_.Text(TopText);
    def.Kind = ReadInt(TopKind, 0);
    def.IsCrossing = ReadFlag(TopIsCrossing);
    def.IsBeach = ReadFlag(TopIsBeach);
    def.IsFort = ReadFlag(TopIsFort);
    def.OpenTerrain = ReadFlag(TopIsOpenTerrain);
    def.WildTerrain = ReadFlag(TopIsWildTerrain);
    def.WeatherCategory = top_.Text(TopWeatherCategory);
    def.WeatherHierarchy = ReadInt(TopWeatherHierarchy, 0);
    def.Color = StrToColor(top_.Value(TopColor));
  }

  void ReadWeathers(TTerrainDef& def) {
    // Each record is read where it lies in the file's lines, uncopied.
    // Without tags (the start-up has not chosen them) every line would open
    // a record: none is read rather than the file's first lines.
    for (int32_t w = 0; w < TerrainWeatherCount; ++w) {
      const size_t count = spans_[static_cast<size_t>(w)].count;
      if (count <= 2) {
        WriteLog({TerrainsLoaderName, "Missing weather", w, file_, static_cast<int64_t>(count)}, LogError);
        continue;
      }
      ReadWeather(def, static_cast<size_t>(w));
    }
  }

 private:
  bool ReadFlag(TopLevelKey key) { return StrToFlag(top_.Value(key)); }

  // A top-level number key; absent gives def. A text that is no integer is
  // logged and gives def.
  int32_t ReadInt(TopLevelKey key, int32_t def) {
    if (!top_.Has(key)) return def;
    const std::string_view text = top_.Value(key);
    int32_t value = 0;
    if (TryParseUsualInteger(text, value)) return value;
    WriteLog({TerrainsLoaderName, "Not an integer in file", file_, "key:", TopLevelKeys[key], "value:", text},
             LogError);
    return def;
  }

  // A number key of a weather record, by its place, as the keyed reading above reads it.
  // Inlined, its line written apart: a record's reading asks for every key
  // the weathers know, most of them absent from it.
  [[gnu::always_inline]] int32_t ReadInt(const WeatherRecordLines& record, size_t id, int32_t def, int32_t onTypo) {
    if (!record.Has(id)) return def;
    const std::string_view text = record.Value(id);
    int32_t value = 0;
    if (TryParseUsualInteger(text, value)) return value;
    LogNotAnInteger(id, text);
    return onTypo;
  }
  [[gnu::noinline]] void LogNotAnInteger(size_t id, std::string_view text) const {
    WriteLog({TerrainsLoaderName, "Not an integer in file", file_, "key:", WeatherRecordKeys::Get().Name(id),
              "value:", text},
             LogError);
  }
  int32_t ReadInt(const WeatherRecordLines& record, size_t id, int32_t def) { return ReadInt(record, id, def, def); }

  // A text key of a weather record, by its place; empty when the record lacks it.
  static std::string ReadText(const WeatherRecordLines& record, size_t id) {
    return record.Has(id) ? std::string(record.Value(id)) : std::string();
  }

  void ReadModifiers(const WeatherRecordLines& record, size_t table, int32_t def, std::array<int32_t, TerrainSubTypeCount>& row) {
    for (size_t s = 0; s < static_cast<size_t>(TerrainSubTypeCount); ++s)
      row[s] = ReadInt(record, WeatherRecordKeys::Modifier(table, s), def);
  }

  void ReadWeather(TTerrainDef& def, size_t w) {
    using Keys = WeatherRecordKeys;
    const WeatherRecordLines& record = records_[w];
    for (size_t m = 0; m < MoverKeys.size(); ++m) {
      int32_t cost = ReadInt(record, Keys::MoverBase + m, ImpassableMoveCost, ImpassableMoveCost);
      if (cost == ImpassableAlias) cost = ImpassableMoveCost;
      def.MoveCosts[w][m] = cost;
    }
    // The tables in the order of Keys::ModifierPrefixes.
    ReadModifiers(record, 0, 100, def.ATKFire[w]);
    ReadModifiers(record, 1, 100, def.DefFire[w]);
    ReadModifiers(record, 2, 0, def.ATKProt[w]);
    ReadModifiers(record, 3, 0, def.DEFProt[w]);
    ReadModifiers(record, 4, 0, def.ATKTQ[w]);
    ReadModifiers(record, 5, 0, def.DEFTQ[w]);
    // The others in the order of Keys::OtherKeys.
    def.HideBonus[w] = ReadInt(record, Keys::Other(0), 0);
    def.RangeMod[w] = ReadInt(record, Keys::Other(1), 0);
    def.MaxRange[w] = ReadInt(record, Keys::Other(2), 99);
    def.Supply[w] = ReadInt(record, Keys::Other(3), DefaultTerrainSupply);
    def.Harshness[w] = ReadInt(record, Keys::Other(4), 0);
    def.FatigueLevel[w] = ReadInt(record, Keys::Other(5), def.Harshness[w]);
    def.ExtraSupply[w] = ReadInt(record, Keys::Other(6), 0);
    def.Combat_Units_Quota[w] = ReadInt(record, Keys::Other(7), 230);
    def.Support_Units_Quota[w] = ReadInt(record, Keys::Other(8), 120);
    def.Combat_Units_OffCost[w] = ReadInt(record, Keys::Other(9), 100);
    def.Support_Units_OffCost[w] = ReadInt(record, Keys::Other(10), 100);
    def.ImageName[w] = ReadText(record, Keys::Other(11));
    def.WeatherName[w] = ReadText(record, Keys::Other(12));
  }

  const TerrainLines lines_;
  TopLevelLines top_;
  std::array<TerrainRecordSpan, TerrainWeatherCount> spans_;
  std::array<WeatherRecordLines, TerrainWeatherCount> records_;
  // The key met after each key the last time (at 1 + its place; at 0 the
  // first key), for the guesses of the next lines; -1 when none yet.
  std::array<int32_t, WeatherRecordKeys::KeyCount + 1> nextKey_ = MakeNoKeys();
  int32_t lastKey_ = -1;
  static std::array<int32_t, WeatherRecordKeys::KeyCount + 1> MakeNoKeys() {
    std::array<int32_t, WeatherRecordKeys::KeyCount + 1> keys;
    keys.fill(-1);
    return keys;
  }
  const std::string& file_;
};

void ReadTerrainFile(TUIDObject& record, const std::string& file) {
  TTerrainDef& def = static_cast<TTerrainDef&>(record);
  // The parser holds the file already (the loader read its UID from it).
  // Lines loaded while ReplaceAliasesOnLoad is set are replaced already and
  // are read where the parser keeps them, as views: the reader only reads
  // them, trimming each line itself (so a line a read has trimmed reads the
  // same), and loads no other file while it reads. Otherwise a copy gets the
  // aliases.
  TFileParser::PreLoad(file);
  TextLines replaced;
  BlockLines lines;
  if (TFileParser::ReplaceAliasesOnLoad) {
    lines = TFileParser::CachedLineViews();
  } else {
    replaced = TFileParser::CachedLines();
    TFileParser::ApplyAliases(replaced, TFileParser::AliasMarker);
    lines = BlockLines(replaced);
  }
  TerrainFileReader reader(lines, file);
  reader.ReadTopLevel(def);
  reader.ReadWeathers(def);
}

}  // namespace

// ---- TTerrainDef ----

TTerrainDef::TTerrainDef() {
  UID = -1;
  Kind = 0;
  Name = "InvalidString";
}

int32_t TTerrainDef::GetDayCost(int32_t weather, int32_t moveType) const {
  if (weather >= 0 && weather < TerrainWeatherCount && moveType >= 0 && moveType < MoveTypeCount)
    return std::max(1, MoveCosts[static_cast<size_t>(weather)][static_cast<size_t>(moveType)]);
  return DayCostOutOfRange(weather, moveType);
}

int32_t TTerrainDef::GetATKFire(int32_t weather, int32_t subType, int32_t times) const {
  const size_t s = SubTypeSlot(subType, "TTerrainDef.GetATKFire");
  return ApplyFireTimes(ATKFire[WeatherSlot(weather, "TTerrainDef.GetATKFire")][s], times);
}

int32_t TTerrainDef::GetDEFFire(int32_t weather, int32_t subType, int32_t times) const {
  const size_t s = SubTypeSlot(subType, "TTerrainDef.GetDEFFire");
  return ApplyFireTimes(DefFire[WeatherSlot(weather, "TTerrainDef.GetDEFFire")][s], times);
}

int32_t TTerrainDef::GetATKProt(int32_t weather, int32_t subType, int32_t factor) const {
  const size_t s = SubTypeSlot(subType, "TTerrainDef.GetATKProt");
  return Scaled(factor, ATKProt[WeatherSlot(weather, "TTerrainDef.GetATKProt")][s]);
}

int32_t TTerrainDef::GetDEFProt(int32_t weather, int32_t subType, int32_t factor) const {
  const size_t s = SubTypeSlot(subType, "TTerrainDef.GetDEFProt");
  return Scaled(factor, DEFProt[WeatherSlot(weather, "TTerrainDef.GetDEFProt")][s]);
}

int32_t TTerrainDef::GetATKTQ(int32_t weather, int32_t subType, int32_t factor) const {
  const size_t s = SubTypeSlot(subType, "TTerrainDef.GetATKTQ");
  return Scaled(factor, ATKTQ[WeatherSlot(weather, "TTerrainDef.GetATKTQ")][s]);
}

int32_t TTerrainDef::GetDEFTQ(int32_t weather, int32_t subType, int32_t factor) const {
  const size_t s = SubTypeSlot(subType, "TTerrainDef.GetDEFTQ");
  return Scaled(factor, DEFTQ[WeatherSlot(weather, "TTerrainDef.GetDEFTQ")][s]);
}

int32_t TTerrainDef::GetHideBonus(int32_t weather) const {
  return HideBonus[WeatherSlot(weather, "TTerrainDef.GetHideBonus")];
}
int32_t TTerrainDef::GetRangeMod(int32_t weather) const {
  return RangeMod[WeatherSlot(weather, "TTerrainDef.GetRangeMod")];
}
int32_t TTerrainDef::GetMaxRange(int32_t weather) const {
  return MaxRange[WeatherSlot(weather, "TTerrainDef.GetMaxRange")];
}
int32_t TTerrainDef::GetSupply(int32_t weather) const { return Supply[WeatherSlot(weather, "TTerrainDef.GetSupply")]; }
int32_t TTerrainDef::GetHarshness(int32_t weather) const {
  return Harshness[WeatherSlot(weather, "TTerrainDef.GetHarshness")];
}
int32_t TTerrainDef::GetFatigueLevel(int32_t weather) const {
  return FatigueLevel[WeatherSlot(weather, "TTerrainDef.GetFatigueLevel")];
}
int32_t TTerrainDef::GetCombatUnitsQuota(int32_t weather) const {
  return Combat_Units_Quota[WeatherSlot(weather, "TTerrainDef.GetCombatUnitsQuota")];
}
int32_t TTerrainDef::GetSupportUnitsQuota(int32_t weather) const {
  return Support_Units_Quota[WeatherSlot(weather, "TTerrainDef.GetSupportUnitsQuota")];
}
int32_t TTerrainDef::GetCombatUnitsOffCost(int32_t weather) const {
  return Combat_Units_OffCost[WeatherSlot(weather, "TTerrainDef.GetCombatUnitsOffCost")];
}
int32_t TTerrainDef::GetSupportUnitsOffCost(int32_t weather) const {
  return Support_Units_OffCost[WeatherSlot(weather, "TTerrainDef.GetSupportUnitsOffCost")];
}
const std::string& TTerrainDef::GetWeatherName(int32_t weather) const {
  return WeatherName[WeatherSlot(weather, "TTerrainDef.GetWeatherName")];
}

const std::string& TTerrainDef::GetImageName(int32_t weather) const {
  const bool valid = weather >= 0 && weather < TerrainWeatherCount;
  return ImageName[valid ? static_cast<size_t>(weather) : 0];
}

std::string TTerrainDef::GetWeatherCategory() const {
  if (weaAdvancedTerrains) return WeatherCategory;
  switch (UID) {
    case 1: return "NoFreezeOcean";
    case 2: return "FreezeOcean";
    case 3: return "FreezeShallow";
    case 4: return "NoFreezeShallow";
    case 8: return "Wilderness";
    case 9: return "Mountain";
    case 11:
    case 30: return "Alpine";
    case 12: return "Marsh";
    case 13: return "CoastalWaters";
    case 14: return "Hills";
    case 15: return "Wooded Hills";
    case 16: return "Swamp";
    case 32: return "Moors";
    default: return "Other";
  }
}

bool TTerrainDef::IsWinterizedTerrain() const { return ListHoldsUID(Winterized, UID); }
bool TTerrainDef::IsTropicalizedTerrain() const { return ListHoldsUID(Tropicalized, UID); }
bool TTerrainDef::IsDesertTrainedTerrain() const { return ListHoldsUID(Desert_Trained, UID); }

// ---- TTerrainDefs ----

TTerrainDefs::TTerrainDefs(const std::string& folder) {
  DefinitionTableSpec spec;
  spec.LoaderName = TerrainsLoaderName;
  spec.Extension = "ter";
  spec.BadUid = BadUidStyle::Skip;
  spec.BadUidMessage = "Terrain UID is not a numeric in file";
  spec.LoadedPhrase = " Terrains definitions loaded, out of ";
  spec.FilesPhrase = " terrains files.";
  spec.Numbering = NumberingCheck::None;
  LoadDefinitionFolder(
      *this, folder, spec, [] { return std::make_unique<TTerrainDef>(); }, ReadTerrainFile);

  TerrainCount = Count();
  for (const auto& item : *this) {
    auto* def = static_cast<TTerrainDef*>(item.get());
    if (def->IsBeach) BeachTerrain = def;
    if (def->IsFort) FortTerrain = def;
  }
  CityTerrain = Get(CityTerrainUID);
  ClearTerrain = Get(ClearTerrainUID);
  // Battles and movement cannot do without these; the mod must supply them.
  const std::pair<const TTerrainDef*, const char*> required[] = {
      {BeachTerrain, "TTerrainDefs.Create: You must define one terrain as the beach battleground."},
      {FortTerrain, "TTerrainDefs.Create: You must define one terrain as the fort battleground."},
      {CityTerrain, "TTerrainDefs.Create: You must define one terrain as the city battleground."},
      {ClearTerrain, "TTerrainDefs.Create: You must define one terrain as the clear terrain."}};
  for (const auto& [terrain, message] : required)
    if (!terrain) WriteLog({message}, LogCritical, ChannelMain, false, false);  // the whole sentence, uncut
}

TTerrainDef* TTerrainDefs::Get(int32_t index) const {
  // Found by UID, so that a table with a gap never answers with another terrain.
  TUIDObject* record = TUIDObjectList::Get(index);
  if (record && record->UID == index) return static_cast<TTerrainDef*>(record);
  return TerrainFoundOffPosition(*this, index);
}

std::string TTerrainDefs::GetWeatherName(int32_t terrainUID, int32_t weather) const {
  if (weather == -1) return strUnknown;
  const TTerrainDef* def = Get(terrainUID);
  if (!def) return strUnknown;
  return def->GetWeatherName(weather);
}

}  // namespace tolk
