// Region definitions and the map: reading region records (files or the cache), the sea lanes and point look-ups.
#include "map/region_defs.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/percentages.h"
#include "core/strings.h"
#include "definitions/terrains.h"
#include "game/game_sim.h"
#include "map/region_common.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr const char* LoaderName = "TListRegionDefs.Create";
constexpr const char* RegionExtension = "rgn";
constexpr const char* CacheFileName = "Regions.Cached";
constexpr const char* RecordStart = "#RegionStart#";
constexpr const char* RecordEnd = "#RegionEnd#";
constexpr const char* LaneStart = "{Tlk_Lanes}";
constexpr const char* LaneEnd = "{/Tlk_Lanes}";
constexpr size_t LogContextLength = 255;
// The largest region file or cache read, the limit of every data file.
constexpr uint64_t MaxRegionFileBytes = uint64_t{256} << 20;

// ---- Calls into parts of the game written later ----

// The display's image table. Only the windowed shell creates one, and the
// shell is not written yet; without it no image has a known size, which the
// display box then ignores, as the window-less host does.
bool MediaLibrarianExists() { return false; }

int32_t MediaImageWidth(const std::string& /*image*/) {
  TOLK_NOT_BUILT("TMediaLibrarian.GetImageWidth");
  return 0;
}

int32_t MediaImageHeight(const std::string& /*image*/) {
  TOLK_NOT_BUILT("TMediaLibrarian.GetImageHeight");
  return 0;
}

// ---- Reading ----

// A coordinate of a record in map units: Round(v x sysMapCoordinatesCoeff / 100), halves to even.
int32_t ScaleCoordinate(int32_t v) {
  // At the usual coefficient of 100 the product is 100 v, exact as a double,
  // and its hundredth is v itself, which rounds and clamps to v.
  if (sysMapCoordinatesCoeff == 100) return v;
  return RoundToInt32(static_cast<double>(static_cast<int64_t>(v) * sysMapCoordinatesCoeff) / 100.0);
}

float ScaleReal(double v) { return static_cast<float>(v * sysMapCoordinatesCoeff / 100.0); }

int32_t Span(int32_t lo, int32_t hi) { return ClampToInt32(static_cast<int64_t>(hi) - lo); }

std::string_view TrimView(std::string_view s) {
  size_t start = 0, end = s.size();
  while (start < end && static_cast<unsigned char>(s[start]) <= 32) ++start;
  while (end > start && static_cast<unsigned char>(s[end - 1]) <= 32) --end;
  return s.substr(start, end - start);
}

// The lines of one region source (a region file, or one record of the
// cache), aliases replaced as the parser replaces them on loading: views
// into the file's text, or into copies of the few lines that name an alias.
// Kept from record to record, so that reading the cache allocates little.
class SourceLines {
 public:
  void Clear() {
    lines_.clear();
    replaced_.clear();
  }
  // Whether the text the lines come from holds the alias marker at all: a
  // text that does not (a cache of thousands of regions, as a rule) is
  // searched once, not line by line. Set before the text's lines are added.
  void SetTextNamesAliases(bool namesAliases) { textNamesAliases_ = namesAliases; }
  // Inlined where the lines are split: every line of the cache passes here.
  [[gnu::always_inline]] void Add(std::string_view line) {
    if (!textNamesAliases_ || !TFileParser::ReplaceAliasesOnLoad ||
        line.find(TFileParser::AliasMarker) == std::string_view::npos) {
      lines_.push_back(line);
      return;
    }
    AddReplaced(line);
  }
  const std::vector<std::string_view>& Lines() const { return lines_; }

 private:
  void AddReplaced(std::string_view line) {
    std::string& copy = replaced_.emplace_back(line);
    TFileParser::ReplaceAliases(copy, TFileParser::AliasMarker);
    lines_.push_back(copy);
  }

  std::vector<std::string_view> lines_;
  std::deque<std::string> replaced_;  // never moved as more come, so the views stay valid
  bool textNamesAliases_ = true;
};

bool NamesAliases(std::string_view text) {
  static_assert(std::char_traits<char>::length(TFileParser::AliasMarker) == 1);
  return std::memchr(text.data(), TFileParser::AliasMarker[0], text.size()) != nullptr;
}

// Reads a region file or the cache whole. The file's text is read here, not
// through the parser's cache: nothing looks its keys up there, and the parser
// would index them all and keep the whole cache in memory after it is read.
bool ReadSourceFile(const std::string& file, std::string& text) {
  if (platform::ReadWholeFile(file, text, MaxRegionFileBytes)) return true;
  WriteLog({LoaderName, "Error on loading file: ", file}, LogError);
  return false;
}

// UpperChar, inlined: every key of every record passes through it.
inline unsigned char UpperByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
}

uint32_t KeyHash(std::string_view key) { return CaselessHash(key); }

bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Keys are mostly written as the reader names them: one comparison of the
  // bytes settles those.
  if (SameKeyBytes(a, b)) return true;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperByte(a[i]) != UpperByte(b[i])) return false;
  return true;
}

// The first "=" in [first, last), or last when there is none: looked for
// eight bytes at a time while eight remain, since a key and the blanks after
// it are mostly longer than a few bytes.
inline const char* FirstEqualSign(const char* first, const char* last) {
  constexpr uint64_t Ones = 0x0101010101010101ull;
  constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
  for (; last - first >= 8; first += 8) {
    uint64_t word;
    std::memcpy(&word, first, 8);
    const uint64_t x = word ^ (Ones * '=');
    // The high bit of each byte that is "=", and of no other byte.
    const uint64_t marks = ~(((x & Low7) + Low7) | x | Low7);
    if (marks != 0) {
      if constexpr (std::endian::native == std::endian::little) return first + (std::countr_zero(marks) >> 3);
      while (*first != '=') ++first;
      return first;
    }
  }
  while (first < last && *first != '=') ++first;
  return first;
}

// Whether a byte is one of those between a key's "=" and its value: blanks, "=" signs and tabs.
inline bool IsValueLead(char c) {
  constexpr uint64_t Leads = (uint64_t{1} << ' ') | (uint64_t{1} << '=') | (uint64_t{1} << '\t');
  const auto byte = static_cast<unsigned char>(c);
  return byte < 64 && ((Leads >> byte) & 1) != 0;
}

// The keys of one region record, found in constant time. Both sources go
// through it, so that a region reads the same from its file and from the
// cache. A key's value is what follows its first "=" with leading blanks,
// "=" signs and tabs removed; the first line of a key wins; keys compare
// without regard to ASCII case. Keys and values are views into the lines,
// which must outlive the record's use. One record is filled again for each
// region, keeping its tables.
class RegionRecord {
 public:
  // fileName names the source in log lines; empty for a cache record, whose
  // text (its first 255 characters) is used instead.
  void Fill(const std::vector<std::string_view>& lines, std::string_view fileName) {
    lines_ = &lines;
    fileName_ = fileName;
    context_.clear();
    contextBuilt_ = false;
    entries_.clear();
    size_t capacity = 16;
    while (capacity < lines.size() * 2) capacity *= 2;
    slots_.assign(capacity, -1);
    next_ = 0;
    for (std::string_view line : lines) {
      // The line's text is its bytes past the blanks at both ends. Its key is
      // what comes before its first "=", blanks cut off; a key is short, so
      // the "=" is looked for inline, not by a search call.
      const char* first = line.data();
      const char* last = first + line.size();
      while (first < last && static_cast<unsigned char>(*first) <= 32) ++first;
      const char* eq = FirstEqualSign(first, last);
      if (eq == last) continue;
      const char* keyEnd = eq;
      while (keyEnd > first && static_cast<unsigned char>(keyEnd[-1]) <= 32) --keyEnd;
      if (keyEnd == first) continue;
      // The "=" is no blank: the blanks at the end stop before it.
      while (static_cast<unsigned char>(last[-1]) <= 32) --last;
      // Past the "=": the blanks, "=" signs and tabs before the value.
      const char* start = eq;
      while (start < last && IsValueLead(*start)) ++start;
      const std::string_view key(first, static_cast<size_t>(keyEnd - first));
      const std::string_view value(start, static_cast<size_t>(last - start));
      const uint32_t hash = KeyHash(key);
      int32_t& slot = slots_[SlotOf(key, hash)];
      if (slot >= 0) continue;
      slot = static_cast<int32_t>(entries_.size());
      entries_.push_back(Entry{key, value, hash});
    }
  }

  // The value of the key; nullptr when the record lacks it.
  const std::string_view* Find(std::string_view key) const {
    // A record is read mostly in the order it is written, its numbered keys
    // above all: the entry after the one found last is tried first. The
    // entries hold distinct keys, so one that matches is the one the table
    // would give.
    size_t found = next_;
    if (found >= entries_.size() || !SameKey(entries_[found].key, key)) {
      const int32_t slot = slots_.empty() ? -1 : slots_[SlotOf(key, KeyHash(key))];
      if (slot < 0) return nullptr;
      found = static_cast<size_t>(slot);
    }
    next_ = found + 1;
    return &entries_[found].value;
  }
  // The value of a numbered key such as "Poly12", its name made without an allocation.
  const std::string_view* Find(std::string_view prefix, int32_t index) const {
    char name[64];
    if (prefix.size() > sizeof(name) - 12) return Find(std::string(prefix) + std::to_string(index));
    std::copy(prefix.begin(), prefix.end(), name);
    const auto [end, error] = std::to_chars(name + prefix.size(), name + sizeof(name), index);
    (void)error;  // room for any 32-bit number was left
    return Find(std::string_view(name, static_cast<size_t>(end - name)));
  }
  std::string_view Value(std::string_view key, std::string_view def) const {
    const std::string_view* value = Find(key);
    return value ? *value : def;
  }
  // The record's file name, or its text joined by blanks (one entry per
  // line in the log) and cut to 255 characters; built when first asked.
  const std::string& Context() const {
    if (!contextBuilt_) {
      contextBuilt_ = true;
      if (!fileName_.empty()) {
        context_ = fileName_;
      } else {
        for (std::string_view line : *lines_) {
          if (!context_.empty()) context_ += ' ';
          context_ += line;
          if (context_.size() >= LogContextLength) break;
        }
        if (context_.size() > LogContextLength) context_.resize(LogContextLength);
      }
    }
    return context_;
  }
  size_t LineCount() const { return lines_ ? lines_->size() : 0; }

 private:
  struct Entry {
    std::string_view key;
    std::string_view value;
    uint32_t hash;
  };

  // The slot of the key: the one holding it, or the free one where it belongs.
  size_t SlotOf(std::string_view key, uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const int32_t slot = slots_[i];
      if (slot < 0) return i;
      const Entry& entry = entries_[static_cast<size_t>(slot)];
      if (entry.hash == hash && SameKey(entry.key, key)) return i;
    }
  }

  const std::vector<std::string_view>* lines_ = nullptr;
  std::string fileName_;
  mutable std::string context_;
  mutable bool contextBuilt_ = false;
  std::vector<Entry> entries_;
  std::vector<int32_t> slots_;  // indices of entries_, -1 when free; a power of two in size, at most half full
  mutable size_t next_ = 0;     // the entry after the one found last
};

// The text of a record for log lines: its lines joined by blanks, so that
// the log keeps one entry per line, cut to 255 characters.
std::string RecordContext(const TextLines& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += ' ';
    text += line;
    if (text.size() >= LogContextLength) break;
  }
  if (text.size() > LogContextLength) text.resize(LogContextLength);
  return text;
}

// A required key: logged when missing. In the key's line, UID is looked for
// "in record" and every other key "in file".
const std::string_view* RequiredValue(const RegionRecord& record, std::string_view key, bool withBlank = false) {
  const std::string_view* value = record.Find(key);
  if (!value)
    WriteLog({LoaderName, withBlank ? "Failed to retrieve key " : "Failed to retrieve key", key,
              key == "UID" ? "in record" : "in file", record.Context()},
             LogCritical);
  return value;
}

// An integer key: true with its value when present and an integer.
bool ReadInteger(const std::string_view* text, int32_t& value) {
  // Plain digits have no blank at either end to trim.
  return text && (ReadPlainNumber(*text, value) || TryParseInteger(TrimView(*text), value));
}

// An optional integer key whose absence means def. A value written but not an
// integer is a typo: it is logged and def is used.
int32_t OptionalInteger(const RegionRecord& record, std::string_view key, int32_t def, int32_t uid) {
  const std::string_view* text = record.Find(key);
  int32_t value = def;
  if (!text || ReadInteger(text, value)) return value;
  WriteLog({LoaderName, "Not an integer value for key", key, "in region", uid, *text}, LogError);
  return def;
}

// A field written as plain decimal digits, such as "318.0" or "-2.25" (a
// sign, digits, and a point with digits after it): its value, as the general
// reading of a real gives it, and true. Every triangle of every region holds
// nine of them. At most 15 digits, whose number and the power of ten it is
// divided by are both exact doubles: one division is then rounded once, to
// the double nearest the decimal, which is what any correct reading answers.
// Any other form (blanks, a decimal comma, an exponent, more digits) is
// false and left to the general reading.
bool PlainDecimal(std::string_view text, double& value) {
  static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr size_t MostDigits = 15;
  // A sign, the digits and a point: a longer text has more digits, or a byte of another kind.
  if (text.size() > MostDigits + 2) return false;
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  // The digits before the point, then those after it: at most 16 of them
  // here, which a 64-bit number holds.
  const char* const whole = p;
  int64_t number = 0;
  for (unsigned digit; p < end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p)
    number = number * 10 + digit;
  const size_t wholeDigits = static_cast<size_t>(p - whole);
  if (wholeDigits == 0) return false;
  size_t decimals = 0;
  if (p < end) {
    if (*p != '.') return false;
    const char* const fraction = ++p;
    for (unsigned digit; p < end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p)
      number = number * 10 + digit;
    decimals = static_cast<size_t>(p - fraction);
    if (p < end || decimals == 0) return false;
  }
  if (wholeDigits + decimals > MostDigits) return false;
  const double magnitude = static_cast<double>(number) / PowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  return true;
}

// Hands the first `count` fields of a value to take(field) in order: the
// value is cut at '|' in word mode (leading separators skipped, a run of them
// counting as one), as GetIntField and GetFloatField cut it, and a field past
// its last is empty. One pass that stops at the last field asked, with
// nothing allocated: a triangle's value holds nine fields.
template <typename Take>
void ForFirstFields(std::string_view text, size_t count, Take&& take) {
  size_t p = 0;
  for (size_t n = 0; n < count; ++n) take(NextWord(text, p, [](char c) { return c == '|'; }));
}

// A field's integer; 0 when it is missing or not an integer.
int32_t FieldInteger(std::string_view field) {
  int32_t value = 0;
  return TryParseUsualInteger(field, value) ? value : 0;
}

// A field's real ('.' or else ',' as decimal separator); 0 when it is missing or not a number.
double FieldReal(std::string_view field) {
  double value = 0;
  return PlainDecimal(field, value) ? value : GetFloatField(field, 1);
}

// One point "x|y|z" of a record, scaled; a missing or bad field counts 0.
void AddScaledPoint(TListCoo& list, std::string_view text) {
  int32_t values[3];
  int32_t* next = values;
  ForFirstFields(text, 3, [&](std::string_view field) { *next++ = FieldInteger(field); });
  list.AddXYZ(ScaleCoordinate(values[0]), ScaleCoordinate(values[1]), ScaleCoordinate(values[2]));
}

// The larger width and height of a decoration's images (the second counts only when named).
void DoodadImageSize(const TDoodad& doodad, int32_t& width, int32_t& height) {
  width = height = 0;
  if (!doodad.Def || !MediaLibrarianExists()) return;
  width = MediaImageWidth(doodad.Def->ImageID);
  height = MediaImageHeight(doodad.Def->ImageID);
  if (!doodad.Def->AltImageID.empty()) {
    width = std::max(width, MediaImageWidth(doodad.Def->AltImageID));
    height = std::max(height, MediaImageHeight(doodad.Def->AltImageID));
  }
}

void GrowBox(TRegionDef& def, int64_t x, int64_t y) {
  def.DisplayMinX = ClampToInt32(std::min<int64_t>(def.DisplayMinX, x));
  def.DisplayMinY = ClampToInt32(std::min<int64_t>(def.DisplayMinY, y));
  def.DisplayMaxX = ClampToInt32(std::max<int64_t>(def.DisplayMaxX, x));
  def.DisplayMaxY = ClampToInt32(std::max<int64_t>(def.DisplayMaxY, y));
}

// The display points Coo0 .. Coo(count - 1) of a record, joined by "&" and
// read as one point list. A count past the record's own size cannot be met:
// the missing points are logged up to one past the record's lines, so that a
// wild count never loops for long.
//
// The points are those of the values read as one list of points split at
// '&' in word mode, at most 16383 of them, as a list of fields is read; each
// value is split where it stands, not joined to the others first.
void ReadDisplayCoos(const RegionRecord& record, int32_t count, TListCoo& target, bool logMissing) {
  constexpr int32_t MostPoints = 16383;
  target.Clear();
  int32_t points = 0;
  const int64_t limit = std::min<int64_t>(count, static_cast<int64_t>(record.LineCount()) + 1);
  for (int32_t i = 0; i < limit; ++i) {
    const std::string_view* value = record.Find("Coo", i);
    if (!value) {
      if (logMissing)
        WriteLog({LoaderName, "Undefined Coordinate #", i, "into file", record.Context()}, LogCritical);
      continue;
    }
    // A value of one point, as nearly all are, is that point's word.
    if (value->find('&') == std::string_view::npos) {
      if (!value->empty() && points < MostPoints) {
        AddScaledPoint(target, *value);
        ++points;
      }
      continue;
    }
    ForEachWord(
        *value, [](char c) { return c == '&'; },
        [&](std::string_view point) {
          if (points >= MostPoints) return false;
          AddScaledPoint(target, point);
          ++points;
          return true;
        });
  }
}

// Fills a definition from one record, key by key.
void ReadRegionRecord(TRegionDef& def, const RegionRecord& record) {
  // 1. UID and names.
  const std::string_view* uidText = RequiredValue(record, "UID");
  int32_t uid = -1;
  const bool uidOk = ReadInteger(uidText, uid);
  def.UID = uidOk ? uid : -1;
  const std::string_view* nameText = RequiredValue(record, "Name", true);
  const std::string name = nameText ? std::string(*nameText) : std::string();
  // The alias's name, "RegionName" and the UID, made in place.
  constexpr std::string_view AliasPrefix = "RegionName";
  char aliasName[AliasPrefix.size() + 12];
  std::copy(AliasPrefix.begin(), AliasPrefix.end(), aliasName);
  const auto [aliasEnd, aliasError] = std::to_chars(aliasName + AliasPrefix.size(), std::end(aliasName), def.UID);
  (void)aliasError;  // room for any 32-bit number was left
  const std::string alias =
      TFileParser::GetAliasValue(std::string_view(aliasName, static_cast<size_t>(aliasEnd - aliasName)), true);
  def.Name = alias.empty() ? name : alias;

  // 2. File name, points and images.
  def.FileName = std::string(record.Value("FileName", name));
  int32_t coords[4] = {0, 0, 0, 0};
  bool coordsOk = true;
  const std::string_view coordKeys[4] = {"x", "y", "xc", "yc"};
  for (int i = 0; i < 4; ++i) {
    const std::string_view* text = RequiredValue(record, coordKeys[i]);
    if (!ReadInteger(text, coords[i])) {
      coords[i] = 0;
      coordsOk = false;
    }
  }
  def.X = ScaleCoordinate(coords[0]);
  def.Y = ScaleCoordinate(coords[1]);
  def.CenterX = ScaleCoordinate(coords[2]);
  def.CenterY = ScaleCoordinate(coords[3]);
  const std::string_view* bitmap = RequiredValue(record, "Bitmap");
  def.Bitmap = bitmap ? std::string(*bitmap) : std::string();
  if (const std::string_view* winter = record.Find("WinterBmp")) {
    def.WinterBmp = std::string(*winter);
  } else {
    def.WinterBmp = def.Bitmap;
    WriteLog({LoaderName, "Failed to retrieve key", "WinterBmp", "in file, reverting to standard bitmap"});
  }

  // 3. Terrain: a typo is reported as an erroneous terrain, like a negative one.
  const std::string_view* terrainText = record.Find("TerrainType");
  int32_t terrain = 0;
  if (terrainText && !ReadInteger(terrainText, terrain)) terrain = -1;
  def.SetTerrainType(terrain);
  if (def.GetTerrainType() < 0) {
    def.SetTerrainType(0);
    WriteLog({LoaderName, "Erroneous Terrain Type for region (UID/Name)", def.UID, def.Name, ", reverting to 0"},
             LogError);
  }

  // 4. Sprite facing.
  const std::string_view* facingText = record.Find("SprFacing");
  int32_t facing = 0;
  if (facingText && (!ReadInteger(facingText, facing) || facing < 0 || facing > 7)) {
    facing = 0;
    WriteLog({LoaderName, "Erroneous Sprite Facing for region (UID/Name)", def.UID, def.Name});
  }
  def.SprFacing = facing;

  // 5. Plain integers.
  def.StraitBlock = OptionalInteger(record, "StraitBlock", 0, def.UID);
  def.Kind = OptionalInteger(record, "Kind", 0, def.UID);
  def.FixedSprite = OptionalInteger(record, "FixedSprite", 0, def.UID);

  // 6. Display points.
  const std::string_view* displayText = RequiredValue(record, "DisplayNb");
  int32_t displayCount = 0;
  if (!ReadInteger(displayText, displayCount)) {
    displayCount = 0;
    WriteLog({LoaderName, "Display Nb is not a numeric in file", record.Context()}, LogCritical);
  }
  ReadDisplayCoos(record, displayCount, def.DisplayCoos, true);

  // 7. The numbers a region cannot do without.
  if (!uidOk || !coordsOk)
    WriteLog({LoaderName, "x, y, xc, yc or UID is not a numeric in file", record.Context()}, LogCritical);

  // 8. Outline points, up to the first missing index, read into the outline
  // itself (reading them logs nothing), and 9. its other forms.
  def.Polygon.Clear();
  for (int32_t i = 0;; ++i) {
    const std::string_view* point = record.Find("Poly", i);
    if (!point) break;
    AddScaledPoint(def.Polygon, *point);
  }
  def.Polygon.ToSegments(&def.Segments, true);
  def.Polygon.ToPoints(def.PolygonPoints);

  // 10. Fill triangles: nine reals each, three vertices.
  for (int32_t i = 0;; ++i) {
    const std::string_view* text = record.Find("Triangle", i);
    if (!text) break;
    auto triangle = std::make_unique<TTriangle>();
    double reals[9];
    double* next = reals;
    ForFirstFields(*text, 9, [&](std::string_view field) { *next++ = FieldReal(field); });
    for (size_t v = 0; v < 3; ++v) {
      triangle->Vertices[v].X = ScaleReal(reals[v * 3]);
      triangle->Vertices[v].Y = ScaleReal(reals[v * 3 + 1]);
      triangle->Vertices[v].Z = ScaleReal(reals[v * 3 + 2]);
    }
    def.Triangles.Add(std::move(triangle));
  }

  // 11. Bounding box.
  def.PolyMinX = ScaleCoordinate(OptionalInteger(record, "PolyMinX", 0, def.UID));
  def.PolyMinY = ScaleCoordinate(OptionalInteger(record, "PolyMinY", 0, def.UID));
  def.PolyMaxX = ScaleCoordinate(OptionalInteger(record, "PolyMaxX", 0, def.UID));
  def.PolyMaxY = ScaleCoordinate(OptionalInteger(record, "PolyMaxY", 0, def.UID));
  def.PolyWidth = Span(def.PolyMinX, def.PolyMaxX);
  def.PolyHeight = Span(def.PolyMinY, def.PolyMaxY);

  // 12. Adjacency: every value listed, each region linked once. A value that
  // is not a number names no region: it is logged and listed as -1, never as region 0.
  for (int32_t i = 0;; ++i) {
    const std::string_view* text = record.Find("Adjacency", i);
    if (!text) break;
    int32_t target = -1;
    if (!ReadInteger(text, target)) {
      WriteLog({LoaderName, "Erroneous adjacency for region (UID/Name)", def.UID, def.Name, *text}, LogError);
      target = -1;
    }
    def.AdjacencyList.Add(target);
    if (target != -1 && !def.Links.FindLink(target)) def.Links.AddLink(target);
  }

  // 13. Decorations.
  for (int32_t i = 0;; ++i) {
    const std::string_view* text = record.Find("Doodad", i);
    if (!text) break;
    int32_t values[3];
    int32_t* next = values;
    ForFirstFields(*text, 3, [&](std::string_view field) { *next++ = FieldInteger(field); });
    def.Doodads.Add(std::make_unique<TDoodad>(values[0], ScaleCoordinate(values[1]), ScaleCoordinate(values[2])));
  }

  // 14. Display box: the outline's box widened by the decorations' images.
  def.DisplayMinX = def.PolyMinX;
  def.DisplayMinY = def.PolyMinY;
  def.DisplayMaxX = def.PolyMaxX;
  def.DisplayMaxY = def.PolyMaxY;
  for (int32_t i = 0; i < def.Doodads.Count(); ++i) {
    const TDoodad& doodad = *def.Doodads.Get(i);
    int32_t width = 0, height = 0;
    DoodadImageSize(doodad, width, height);
    GrowBox(def, doodad.X, doodad.Y);
    GrowBox(def, static_cast<int64_t>(doodad.X) + width, static_cast<int64_t>(doodad.Y) + height);
  }

  // 15. Jump links: the crossing of a link, or a link of their own. One that
  // does not name two numbers is logged and left out.
  for (int32_t i = 0;; ++i) {
    const std::string_view* text = record.Find("JumpLink", i);
    if (!text) break;
    int32_t target = 0, crossing = 0;
    if (!TryParseInteger(TrimView(GetField(*text, 1)), target) ||
        !TryParseInteger(TrimView(GetField(*text, 2)), crossing)) {
      WriteLog({LoaderName, "Erroneous jump link for region (UID/Name)", def.UID, def.Name, *text}, LogError);
      continue;
    }
    TRegionLink* link = def.Links.FindLink(target);
    if (!link) link = def.Links.AddLink(target);
    link->JumpLink = crossing;
  }

  // 16. Trans-links.
  for (int32_t i = 0;; ++i) {
    const std::string_view* text = record.Find("TransLink", i);
    if (!text) break;
    def.TransLinks.AddEltFromString(*text, true, record.Context());
  }
}

// A copy of a file's lines through the parser (aliases replaced as it is set to).
bool RegionDefsLoadLines(const std::string& file, TextLines& lines) {
  lines.clear();
  if (!platform::FileExists(file)) return false;
  ParserFlagsScope flags(TFileParser::ReplaceAliasesOnLoad, true);
  TFileParser::PreLoad(file);
  if (TFileParser::CachedFileName() != file) return false;
  lines = TFileParser::CachedLines();
  return true;
}

bool IsBlank(std::string_view line) { return TrimView(line).empty(); }

// The lines of a region file's text, aliases replaced.
void SplitSource(std::string_view text, SourceLines& lines) {
  lines.Clear();
  lines.SetTextNamesAliases(NamesAliases(text));
  ForEachTextLine(text, [&](std::string_view line) { lines.Add(line); });
}

std::string RegionFilePath(const std::string& folder, int32_t uid, const std::string& name) {
  // A definition made in memory has no folder: its file is nowhere, not at the root.
  if (folder.empty()) return {};
  const std::string fileName = SanitizeFileName(std::to_string(uid) + name + "." + RegionExtension);
  if (fileName.empty()) return {};
  return IncludeTrailingBackslash(folder) + fileName;
}

}  // namespace

// ---- TRegionDef ----

TRegionDef::TRegionDef() {
  UID = -1;
  Kind = 0;
  Name = "InvalidString";
  UILookups.fill(-1);
  FleetSlotOwners.fill(-1);
}

int32_t ResolveTerrainType(int32_t definedTerrain, const std::vector<int32_t>& dynTerrains) {
  for (auto it = dynTerrains.rbegin(); it != dynTerrains.rend(); ++it)
    if (*it != -1) return *it;
  return definedTerrain;
}

namespace {

// The game root holds the shared region state; without one the defined
// terrain applies. Else the terrains of the region's dynamic graphics are
// read where they are kept: the terrain is asked for every region a stack
// may enter, and the root is found once for the answer. Inline, so that the
// terrain definition's look-up below reads it without a call and a frame of
// its own.
inline int32_t CurrentTerrainType(const TRegionDef& def) {
  const TGameSim* game = GameSim();
  const TRegionCmns* commons = game ? game->RegionCmns.get() : nullptr;
  if (!commons) return def.TerrainType;
  const TRegionCmn* common = commons->Get(def.UID);
  return common ? ResolveTerrainType(def.TerrainType, common->DynTerrain) : def.TerrainType;
}

// Out of line: the table is loaded before any region is asked for, and the
// log line's texts would otherwise give every look-up a frame to set up.
[[gnu::noinline, gnu::cold]] TTerrainDef* ReportTerrainTableNotLoaded() {
  WriteLog({"TRegionDef.GetTerrainDef", "The terrain table is not loaded"}, LogError);
  return nullptr;
}

// The look-up of a region the shared state does not hold, which writes that
// state's line: the same reading as the usual one, kept out of it so that a
// region the state holds is answered without a call or a frame of its own.
[[gnu::noinline, gnu::cold]] TTerrainDef* TerrainDefOfUnlistedRegion(const TRegionDef& def) {
  return TerrainDefs->Get(CurrentTerrainType(def));
}

}  // namespace

int32_t TRegionDef::GetTerrainType() const { return CurrentTerrainType(*this); }

TTerrainDef* TRegionDef::GetTerrainDef() const {
  if (!TerrainDefs) return ReportTerrainTableNotLoaded();
  const TGameSim* game = GameSim();
  const TRegionCmns* commons = game ? game->RegionCmns.get() : nullptr;
  // The test is the shared state's own range test: a region within it never reaches the line's call.
  if (commons && (UID < 0 || UID >= commons->Count())) return TerrainDefOfUnlistedRegion(*this);
  return TerrainDefs->Get(CurrentTerrainType(*this));
}

void TRegionDef::ReloadDisplayCoos() {
  // The name comes from data: it must make one plain file name of the regions folder.
  const std::string file = RegionFilePath(SourceFolder, UID, Name);
  if (file.empty() || !platform::FileExists(file)) return;
  std::string bytes;
  if (!ReadSourceFile(file, bytes)) return;
  SourceLines lines;
  SplitSource(bytes, lines);
  RegionRecord record;
  record.Fill(lines.Lines(), file);
  const std::string_view countText = record.Value("DisplayNb", "0");
  int32_t count = 0;
  if (!ReadInteger(&countText, count)) count = 0;
  ReadDisplayCoos(record, count, DisplayCoos, false);
  // The file goes back as it was read, whole and at once.
  platform::WriteFileAtomic(file, bytes);
}

// ---- TMap ----

TMap::TMap() = default;

TMap::TMap(const std::string& regionsFolder) {
  LoadCachedRegions(regionsFolder);
  LoadFromFile(IncludeTrailingBackslash(GameDataFolder) + "Map.ini");
}

TMap::~TMap() = default;

int32_t TMap::Add(std::unique_ptr<TRegionDef> def) {
  gridValid_ = false;
  return TUIDObjectList::Add(std::move(def));
}

void TMap::LoadCachedRegions(const std::string& folder) {
  regionsFolder_ = folder;
  const std::string cache = IncludeTrailingBackslash(folder) + CacheFileName;
  if (platform::FileExists(cache))
    ReadCacheFile(cache);
  else
    LoadRegionFiles(folder);
}

void TMap::ReadCacheFile(const std::string& file) {
  WriteLog({LoaderName, "Regions are cached."});
  std::string text;
  ReadSourceFile(file, text);
  const std::string folder = ExtractFilePath(file);
  int32_t loaded = 0;
  // One record at a time: its lines are views into the text, and the record's
  // tables are kept from one region to the next.
  SourceLines lines;
  lines.SetTextNamesAliases(NamesAliases(text));
  RegionRecord record;
  auto readRecord = [&] {
    const std::vector<std::string_view>& recordLines = lines.Lines();
    if (std::all_of(recordLines.begin(), recordLines.end(), IsBlank)) return;
    auto def = std::make_unique<TRegionDef>();
    def->SourceFolder = folder;
    TRegionDef& added = *def;
    TUIDObjectList::Add(std::move(def));
    record.Fill(recordLines, {});
    ReadRegionRecord(added, record);
    ++loaded;
  };
  // A record runs up to its end line, or to the end of the file. Lines
  // before a start line belong to the record they precede. A record without
  // a key (an end line repeated, blank lines at the end) holds no region.
  ForEachTextLine(text, [&](std::string_view line) {
    // Both marks start with '#': a line whose first byte past its blanks is
    // another one is a line of the record, and is not trimmed to be compared.
    static_assert(RecordStart[0] == '#' && RecordEnd[0] == '#');
    size_t first = 0;
    while (first < line.size() && static_cast<unsigned char>(line[first]) <= 32) ++first;
    if (first == line.size() || line[first] != '#') {
      lines.Add(line);
      return;
    }
    const std::string_view trimmed = TrimView(line);
    if (trimmed == RecordStart) return;
    if (trimmed == RecordEnd) {
      readRecord();
      lines.Clear();
      return;
    }
    lines.Add(line);
  });
  if (!lines.Lines().empty()) readRecord();
  WriteLog({"TListRegionDefs.Create ", loaded, " Regions definitions loaded."});
  FinishLoading();
}

void TMap::LoadRegionFiles(const std::string& folder) {
  regionsFolder_ = folder;
  const std::vector<std::string> names =
      platform::ListFolder(folder, std::string("*.") + RegionExtension, platform::ListKind::Files);
  std::unordered_set<int32_t> seen;
  for (const auto& item : *this) seen.insert(item->UID);
  int32_t loaded = 0;
  std::string text;
  SourceLines lines;
  RegionRecord record;
  for (const std::string& name : names) {
    const std::string file = IncludeTrailingBackslash(folder) + name;
    if (!ReadSourceFile(file, text)) continue;
    SplitSource(text, lines);
    record.Fill(lines.Lines(), file);
    int32_t uid = -1;
    if (!ReadInteger(record.Find("UID"), uid)) uid = -1;
    // The set answers in constant time; the list's own test logs the repeat.
    if (seen.count(uid) && IsRedundant(uid)) continue;
    seen.insert(uid);
    auto def = std::make_unique<TRegionDef>();
    def->SourceFolder = IncludeTrailingBackslash(folder);
    ReadRegionRecord(*def, record);
    TUIDObjectList::Add(std::move(def));
    ++loaded;
  }
  WriteLog({"TListRegionDefs.Create ", loaded, " Regions definitions loaded."});
  FinishLoading();
}

void TMap::FinishLoading() {
  Sort([](const TUIDObject& a, const TUIDObject& b) { return a.UID < b.UID ? -1 : a.UID > b.UID ? 1 : 0; });
  gridValid_ = false;
  if (!IsUIDSequenceValid())
    WriteLog({LoaderName,
              "Regions definitions have some discrepancies, make sure that 1 - the regions UID are numbered in "
              "sequence, 2 - Start from zero"},
             LogCritical);
}

bool TMap::IsUIDSequenceValid() const {
  int32_t index = 0;
  for (const auto& item : *this) {
    if (!item || item->UID != index) return false;
    ++index;
  }
  return true;
}

// A table whose numbering check failed may hold another region at that
// index: that one is never answered in its place.
TRegionDef* TMap::ReportMissingDef(int32_t uid) const {
  WriteLog({"TMap.Get:", "RegionDef Index out of range (Index/MaxIndex):", uid, Count() - 1}, LogCritical);
  return nullptr;
}

namespace {

bool HasUsableBox(const TRegionDef& def) {
  return def.PolyMinX <= def.PolyMaxX && def.PolyMinY <= def.PolyMaxY && def.PolygonPoints.size() > 2;
}

}  // namespace

void TMap::BuildPointIndex() const {
  gridValid_ = true;
  gridCount_ = Count();
  gridStarts_.clear();
  gridItems_.clear();
  gridCols_ = gridRows_ = 0;
  int64_t minX = std::numeric_limits<int64_t>::max(), minY = minX;
  int64_t maxX = std::numeric_limits<int64_t>::min(), maxY = maxX;
  int64_t boxes = 0;
  for (const auto& item : *this) {
    const auto& def = static_cast<const TRegionDef&>(*item);
    if (!HasUsableBox(def)) continue;
    minX = std::min<int64_t>(minX, def.PolyMinX);
    minY = std::min<int64_t>(minY, def.PolyMinY);
    maxX = std::max<int64_t>(maxX, def.PolyMaxX);
    maxY = std::max<int64_t>(maxY, def.PolyMaxY);
    ++boxes;
  }
  if (boxes == 0) return;
  gridMinX_ = minX;
  gridMinY_ = minY;
  // About one cell per region over the map's extent. Boxes that overlap
  // heavily would list each region in many cells: past a few entries per
  // region on average, a coarser grid is taken, down to one cell.
  for (int64_t side = std::max<int64_t>(1, static_cast<int64_t>(std::sqrt(static_cast<double>(boxes))));;
       side /= 2) {
    gridCellW_ = std::max<int64_t>(1, (maxX - minX) / side + 1);
    gridCellH_ = std::max<int64_t>(1, (maxY - minY) / side + 1);
    gridCols_ = static_cast<int32_t>((maxX - minX) / gridCellW_ + 1);
    gridRows_ = static_cast<int32_t>((maxY - minY) / gridCellH_ + 1);
    int64_t entries = 0;
    for (const auto& item : *this) {
      const auto& def = static_cast<const TRegionDef&>(*item);
      if (!HasUsableBox(def)) continue;
      entries += ((def.PolyMaxX - gridMinX_) / gridCellW_ - (def.PolyMinX - gridMinX_) / gridCellW_ + 1) *
                 ((def.PolyMaxY - gridMinY_) / gridCellH_ - (def.PolyMinY - gridMinY_) / gridCellH_ + 1);
    }
    if (side == 1 || entries <= 16 * boxes) break;
  }
  const size_t cells = static_cast<size_t>(gridCols_) * static_cast<size_t>(gridRows_);
  std::vector<int32_t> counts(cells + 1, 0);
  // Two passes: count per cell, then place, so that each cell's run is in ascending index.
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t index = 0; index < Count(); ++index) {
      const auto& def = static_cast<const TRegionDef&>(*TUIDObjectList::Get(index));
      if (!HasUsableBox(def)) continue;
      const int64_t c0 = (def.PolyMinX - gridMinX_) / gridCellW_, c1 = (def.PolyMaxX - gridMinX_) / gridCellW_;
      const int64_t r0 = (def.PolyMinY - gridMinY_) / gridCellH_, r1 = (def.PolyMaxY - gridMinY_) / gridCellH_;
      for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c) {
          const size_t cell = static_cast<size_t>(r * gridCols_ + c);
          if (pass == 0)
            ++counts[cell + 1];
          else
            gridItems_[static_cast<size_t>(counts[cell]++)] = index;
        }
    }
    if (pass == 0) {
      for (size_t cell = 0; cell < cells; ++cell) counts[cell + 1] += counts[cell];
      gridStarts_ = counts;
      gridItems_.assign(static_cast<size_t>(counts[cells]), 0);
    }
  }
}

int32_t TMap::GetRegionAtPoint(int32_t x, int32_t y) const {
  if (!gridValid_ || gridCount_ != Count()) BuildPointIndex();
  if (gridCols_ == 0) return -1;
  const int64_t c = (static_cast<int64_t>(x) - gridMinX_), r = (static_cast<int64_t>(y) - gridMinY_);
  if (c < 0 || r < 0) return -1;
  const int64_t col = c / gridCellW_, row = r / gridCellH_;
  if (col >= gridCols_ || row >= gridRows_) return -1;
  const size_t cell = static_cast<size_t>(row * gridCols_ + col);
  const TPoint point{x, y};
  for (int32_t k = gridStarts_[cell]; k < gridStarts_[cell + 1]; ++k) {
    const int32_t index = gridItems_[static_cast<size_t>(k)];
    const auto& def = static_cast<const TRegionDef&>(*TUIDObjectList::Get(index));
    if (x < def.PolyMinX || x > def.PolyMaxX || y < def.PolyMinY || y > def.PolyMaxY) continue;
    const auto high = static_cast<int32_t>(def.PolygonPoints.size()) - 1;
    if (PointInPolygon(def.PolygonPoints, high, point)) return index;
  }
  return -1;
}

void TMap::LoadFromFile(const std::string& path) {
  if (!platform::FileExists(path)) {
    WriteLog({"TMap.LoadFromFile", "File not found:", path}, LogError);
    return;
  }
  // The lane lists are parallel: all of them start again, and so do the lane ends.
  Lanes.Clear();
  LaneTypes.Clear();
  LaneNames.clear();
  LaneOrigins.Clear();
  LaneDestinations.Clear();
  TextLines lines;
  RegionDefsLoadLines(path, lines);
  TextLines record;
  int32_t cursor = 0;
  while (TFileParser::ReadNextRecord(lines, LaneStart, false, record, cursor, LaneEnd)) {
    if (record.size() != 5) continue;
    int32_t type = 0;
    if (!TryParseInteger(TrimView(record[1]), type)) {
      WriteLog({"TMap.LoadFromFile", "Erroneous lane type", record[1], "in", path}, LogError);
      type = 0;
    }
    auto points = std::make_unique<TListCoo>();
    points->ReadFromStr(record[3], sysMapCoordinatesCoeff);
    if (points->Count() == 0) {
      WriteLog({"TMap.LoadFromFile", "While reading Tlk lane", RecordContext(record), "no coordinate were found."},
               LogError);
      continue;
    }
    LaneTypes.Add(type);
    LaneNames.emplace_back(TrimView(record[2]));
    Lanes.Add(std::move(points));
  }
}

void TMap::ComputeLaneEnds() {
  LaneOrigins.Clear();
  LaneDestinations.Clear();
  for (int32_t lane = 0; lane < Lanes.Count(); ++lane) {
    const TListCoo& points = Lanes.Get(lane);
    const TCoo& first = points.Get(0);
    const TCoo& last = points.Get(points.Count() - 1);
    LaneOrigins.Add(GetRegionAtPoint(first.X, first.Y));
    LaneDestinations.Add(GetRegionAtPoint(last.X, last.Y));
  }
}

int32_t TMap::GetSeaLaneOrigin(int32_t lane) {
  if (lane < 0 || lane >= Lanes.Count()) {
    WriteLog({"TMap.GetSeaLaneOrigin", "Index out of range:", lane}, LogCritical);
    return -1;
  }
  if (LaneOrigins.Count() != Lanes.Count()) ComputeLaneEnds();
  return LaneOrigins.Get(lane);
}

int32_t TMap::GetSeaLaneDestination(int32_t lane) {
  if (lane < 0 || lane >= Lanes.Count()) {
    WriteLog({"TMap.GetSeaLaneDestination", "Index out of range:", lane}, LogCritical);
    return -1;
  }
  if (LaneDestinations.Count() != Lanes.Count()) ComputeLaneEnds();
  return LaneDestinations.Get(lane);
}

}  // namespace tolk
