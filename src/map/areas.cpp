// Areas and theaters: reading Areas.ini and AreasExtInfos.ini, sub-areas, region attachment and area queries.
#include "map/areas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "core/colours.h"
#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "definitions/terrains.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

// Builds the table of map areas from two data files and ties it to the region definitions. The
// TAreas constructor reads the records, replaces sub-area references by the region texts they
// stand for, turns the texts into region numbers and adds the extended values. AttachRegions later
// writes the area numbers into a map's regions and settles the kinds left open; AreaOfRegion and
// GetTheaterOfRegion depend on those numbers. A loaded area's UID equals its index in the table.
// Areas owns the areas, while Theaters only points into them.
std::unique_ptr<TAreas> Areas;
std::unique_ptr<TTheaters> Theaters;

// Theaters goes first because it holds plain pointers into the old area table. The regions are not
// attached here; AttachRegionsToAreas does that and needs this table.
void CreateAreasAndTheaters() {
  Theaters.reset();
  Areas = std::make_unique<TAreas>(AreasFile, AreasExtInfosFile);
  Theaters = std::make_unique<TTheaters>();
  Theaters->Fill(*Areas);
}

void ResetAreasAndTheaters() {
  // Same order as on creation: the pointers go before the areas they point to.
  Theaters.reset();
  Areas.reset();
}

bool AreasRegionInList(int32_t areaUID, int32_t regionUID) {
  if (Areas) return Areas->RegionInList(areaUID, regionUID);
  // No table yet: the same answer and line as for an area beyond an empty table.
  static const TAreas empty;
  return empty.RegionInList(areaUID, regionUID);
}

void AttachRegionsToAreas(TMap& map) {
  if (!Areas) {
    WriteLog({"TRegionDefs.Create", "No area table: the regions are attached to no area"}, LogWarning);
    return;
  }
  Areas->AttachRegions(map);
}

namespace {

constexpr const char* CreateName = "TAreas.Create";
constexpr const char* AttachName = "TRegionDefs.Create";
constexpr size_t AreaRecordLines = 6;
// Each pass resolves at most one sub-area sign per area.
constexpr int32_t SubAreaPasses = 64;
// A region list that grows past this by sub-areas (a pathological nesting
// of areas that each repeat others several times) takes no more of them.
constexpr size_t MaxListTextLength = size_t{1} << 20;

// The table the game reads region definitions from; nullptr before it is built.
const TMap* RegionTable() { return RegionDefs.get(); }

// The region definition at uid, or nullptr when the map has none (no line:
// an unknown region is an answer here, not a fault).
TRegionDef* RegionAt(const TMap& map, int32_t uid) {
  return static_cast<TRegionDef*>(map.HeldAtItsPlace(uid));
}

// Only terrain kind 0 is land. An unknown region or one without terrain counts as not land, which
// lowers the land share AttachRegions works out.
bool IsLandOnMap(const TMap& map, int32_t uid) {
  const TRegionDef* region = RegionAt(map, uid);
  if (!region) return false;
  const TTerrainDef* terrain = region->GetTerrainDef();
  return terrain && terrain->Kind == 0;
}

// The game's answer to "which region of the list matters most" belongs to the
// shared region state; without a game no region stands out.
int32_t RegionCmnsGetMostImportantRegion(const TIntList& regions) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->GetMostImportantRegion(regions) : -1;
}

// Puts a whole record on one log line, with a space between its trimmed lines.
std::string JoinLines(const TextLines& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += ' ';
    text += Trim(line);
  }
  return text;
}

// Once aliases are replaced, a region list should hold numbers, bars and sub-area signs, so a
// capital letter points to an alias that was not converted.
bool HasCapitalLetter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Loads a data file with its aliases replaced, and hands back its lines.
bool LoadLines(const std::string& path, TextLines& lines) {
  ParserFlagsScope flags(true, true);
  if (!TFileParser::PreLoad(path)) return false;  // the parser has logged why
  lines = TFileParser::CachedLines();
  return true;
}

// The sub-area reference starting at the sign at pos: its end (the next "|"
// or the end of the text) and its number text.
size_t SubAreaEnd(const std::string& text, size_t pos) {
  // In a text of 12, bar, sign, 7, bar, 30, the sign is at 3 and the result is 5, the bar after
  // the 7. The number text is what lies between.
  const size_t bar = text.find('|', pos + 1);
  return bar == std::string::npos ? text.size() : bar;
}

// Which areas each area reaches through its sub-area references.
class SubAreaGraph {
 public:
  explicit SubAreaGraph(size_t count) : edges_(count) {}
  // Neither method checks bounds: both ends must be indexes below the count given to the
  // constructor. ExpandSubAreas drops other targets before it adds them.
  void Add(int32_t from, int32_t to) { edges_[static_cast<size_t>(from)].push_back(to); }
  // True when from leads to to by one or more references.
  bool Reaches(int32_t from, int32_t to) const {
    std::vector<char> seen(edges_.size(), 0);
    std::vector<int32_t> stack = {from};
    seen[static_cast<size_t>(from)] = 1;
    while (!stack.empty()) {
      const int32_t at = stack.back();
      stack.pop_back();
      for (int32_t next : edges_[static_cast<size_t>(at)]) {
        // Tested before the seen mark, so a way back to the starting area is found too. The marks
        // end the walk when references form a circle.
        if (next == to) return true;
        if (!seen[static_cast<size_t>(next)]) {
          seen[static_cast<size_t>(next)] = 1;
          stack.push_back(next);
        }
      }
    }
    return false;
  }

 private:
  std::vector<std::vector<int32_t>> edges_;
};

// Reads an integer key of an ext-infos record. Absent: false, target kept.
// Not an integer: logged, target kept (its default says "not given").
bool ReadExtInt(TextLines& record, std::string_view key, int32_t areaUID, int32_t& target) {
  // A default that no real value is expected to equal, so that an absent key can be told from an
  // empty value.
  static const std::string Missing = "\x01";
  const std::string value = TFileParser::ReadValueFromList(record, key, Missing);
  if (value == Missing) return false;
  int32_t number = 0;
  if (!TryParseInteger(Trim(value), number)) {
    WriteLog({"TAreas.LoadExtendedInfos", "Not an integer for key", key, "of area", areaUID, ":", value}, LogError);
    return false;
  }
  target = number;
  return true;
}

// Reads an "x|y" key; each coordinate that is not an integer is logged and kept.
void ReadExtPoint(TextLines& record, std::string_view key, int32_t areaUID, int32_t& x, int32_t& y) {
  static const std::string Missing = "\x01";
  const std::string value = TFileParser::ReadValueFromList(record, key, Missing);
  if (value == Missing) return;
  int32_t* targets[2] = {&x, &y};
  // The two halves are read independently: "120|x" sets x to 120, keeps the old y and logs one
  // line. GetField counts from 1, hence n + 1.
  for (int n = 0; n < 2; ++n) {
    const std::string field = Trim(GetField(value, n + 1, '|'));
    int32_t number = 0;
    if (TryParseInteger(field, number))
      *targets[n] = number;
    else
      WriteLog({"TAreas.LoadExtendedInfos", "Not an integer for key", key, "of area", areaUID, ":", value},
               LogError);
  }
}

// Anything but the marker is stored, an empty value included.
void ReadExtText(TextLines& record, std::string_view key, std::string& target) {
  static const std::string Missing = "\x01";
  const std::string value = TFileParser::ReadValueFromList(record, key, Missing);
  if (value != Missing) target = value;
}

}  // namespace

// ---- TArea ----

TArea::TArea() { InitAIFields(); }

// TArea is itself the list of its regions, so *this stands for the full list. A region listed
// twice counts twice, and the result is 0 until RegionDefs is built.
int32_t TArea::CountLandRegions(bool aiRegions) const {
  const TMap* map = RegionTable();
  if (!map) return 0;
  const TIntList& regions = aiRegions ? AIRegions : *this;
  int32_t count = 0;
  for (int32_t uid : regions)
    if (IsLandOnMap(*map, uid)) ++count;
  return count;
}

// -1 stands both for an empty area and for no game to ask.
int32_t TArea::GetMostImportantRegion() const {
  if (Count() == 0) return -1;
  return RegionCmnsGetMostImportantRegion(*this);
}

// The first region of the list is the centre, and the same list receives the result. Unless
// rebuildText is set, ListText keeps the old regions.
void TArea::SetToRadius(int32_t steps, bool rebuildText, const TIntList* exclusion) {
  if (Count() == 0 || !RegionDefs) return;
  RegionDefs->GetRegionsList(Get(0), *this, steps, false, exclusion);
  if (rebuildText) RebuildListText();
}

void TArea::RebuildListText() { ListText = WriteToStr(); }

// Puts the AI's working values back to their start. AIRegions and its marks are not touched.
void TArea::InitAIFields() {
  OverlappingAreas.clear();
  OwnPowLand = OwnPowNav = OppPowLand = OppPowNav = 0;
  OwnLandCoreValue = OwnLandCoreValueFull = OwnNavCoreValue = OppLandCoreValue = OppNavCoreValue = 0;
  LeaderValue = LightElements = HeavyElements = TransportPoints = GarrisonDensity = 0;
  LandRatio = NavRatio = LandCoreRatio = NavCoreRatio = 1.0;
  InitialOverallThreat = 0;
  // -1 means no region, since 0 is a valid region number.
  MaxNeedRegion = MaxValueRegion = MaxPickRegion = HQRegion = NavalGatheringRegion = -1;
  StratValueOwn = StratValueAll = 0;
  StagingEnabled = false;
}

// A plain list brings only its regions, and the area keeps its own identity. From another area the
// fields below come along too, but not ListText, the outline images, the coordinates, the cache
// priority or the AI working values.
void TArea::CopyFrom(const TIntList& source) {
  TIntList::CopyFrom(source);
  const auto* area = dynamic_cast<const TArea*>(&source);
  if (!area || area == this) return;
  UID = area->UID;
  Name = area->Name;
  Hierarchy = area->Hierarchy;
  Color = area->Color;
  Kind = area->Kind;
  InternalName = area->InternalName;
  OverallHarshness = area->OverallHarshness;
  SubAreas.CopyFrom(area->SubAreas);
  AIRegions.CopyFrom(area->AIRegions);
  // The marks were made from the AIRegions just replaced, so they are dropped; NoteAIRegions has
  // to run again to have them back.
  aiRegionsNoted_ = false;
  aiRegionMarks_.clear();
}

// Keeps one mark per region number up to the highest: AIRegions of 3 and 5 give six marks, with 3
// and 5 set, and an empty list gives none. The marks are a snapshot, so a later change of
// AIRegions needs another call.
void TArea::NoteAIRegions() {
  int32_t highest = -1;
  for (const int32_t uid : AIRegions) highest = std::max(highest, uid);
  aiRegionMarks_.assign(static_cast<size_t>(highest + 1), 0);
  for (const int32_t uid : AIRegions)
    if (uid >= 0) aiRegionMarks_[static_cast<size_t>(uid)] = 1;
  aiRegionsNoted_ = true;
}

// ---- TAreas: loading ----

TAreas::TAreas() = default;

// The order matters. ExpandSubAreas works on the texts that LoadFromFile stored, FillRegionLists
// reads them once expanded, LoadExtendedInfos finds areas by their index, and BuildCachePriorities
// needs both the region lists and the CachePriority values.
TAreas::TAreas(const std::string& areasFile, const std::string& extInfosFile) {
  LoadFromFile(areasFile);
  ExpandSubAreas();
  FillRegionLists();
  LoadExtendedInfos(extInfosFile);
  BuildCachePriorities();
  CheckUIDSequence();
}

void TAreas::LoadFromFile(const std::string& path) {
  if (!platform::FileExists(path)) {
    WriteLog({CreateName, "File not found:", path}, LogCritical);
    return;
  }
  TextLines lines;
  if (!LoadLines(path, lines)) return;
  TextLines record;
  int32_t cursor = 0;
  // Both the number of the record and the index its area will get, so it must rise with every area
  // stored, placeholders included.
  int32_t i = 0;
  for (;;) {
    const bool found = TFileParser::ReadNextRecord(lines, "{Area}", false, record, cursor, "{/Area}");
    if (!found) {
      // A last record cut off before its end line would otherwise vanish unseen.
      if (!record.empty())
        WriteLog({CreateName, "Record without end line in file:", path, "record:", i}, LogError);
      break;
    }
    if (record.size() != AreaRecordLines) {
      // An empty area keeps the record's place: if the next record took its
      // index, every later area would be one off, and the regions, unit
      // definitions, hazards and scripts that name areas by number would
      // point at the wrong ones.
      WriteLog({CreateName, "Found", static_cast<int32_t>(record.size()), "fields, expected:",
                static_cast<int32_t>(AreaRecordLines), "in file:", path, "record:", i},
               LogError);
      auto placeholder = std::make_unique<TArea>();
      placeholder->UID = i;
      areas_.push_back(std::move(placeholder));
      ++i;
      continue;
    }
    auto area = std::make_unique<TArea>();
    int32_t uid = -1;
    if (!TryParseInteger(Trim(TFileParser::ReadValueFromList(record, "UID", "")), uid)) uid = -1;
    // The place in the file decides, not the number written there: a third record that says 7 is
    // stored as 2 and logged. An unreadable UID became -1, which never equals i, and so takes the
    // same path.
    if (uid != i)
      WriteLog({CreateName, "Erroneous UID for record", i, "found", Trim(record[1]), "data corrected to", i},
               LogError);
    area->UID = i;
    area->Name = TFileParser::ReadValueFromList(record, "Name", "");
    // Only a start value: LoadExtendedInfos can later replace either name without the other.
    area->InternalName = area->Name;
    // The default makes a missing key a silent -1, while a value that is not a number is logged
    // before it becomes -1.
    const std::string hierarchy = TFileParser::ReadValueFromList(record, "Hierarchy", "-1");
    if (!TryParseInteger(Trim(hierarchy), area->Hierarchy)) {
      WriteLog({CreateName, "Hierarchy is not an integer for Area", area->UID, area->Name, ":", hierarchy},
               LogError);
      area->Hierarchy = -1;
    }
    // Only the upper end is limited; negative levels pass unchanged.
    if (area->Hierarchy > AreaHierarchyGrand) {
      WriteLog({CreateName, "Too high Hierarchy level for Area", area->UID, area->Name, "Data corrected to",
                AreaHierarchyGrand},
               LogError);
      area->Hierarchy = AreaHierarchyGrand;
    }
    area->ListText = TFileParser::ReadValueFromList(record, "ListParams", "");
    areas_.push_back(std::move(area));
    ++i;
  }
}

// Works in two stages on the ListText of the areas: first every reference is checked and the bad
// ones are cut out, then repeated passes put the text of the area referred to in place of each
// reference left.
void TAreas::ExpandSubAreas() {
  const int32_t count = Count();
  // Every reference is checked once, before any is resolved: a bad number or
  // an area beyond the table is dropped with one line, and a reference that
  // leads back to its own area (which would make the lists grow with every
  // pass) is dropped too, so the passes below only meet sound references.
  SubAreaGraph graph(areas_.size());
  // Per area, the position and target of each reference. A position stays right because later cuts
  // in the same text are made only behind it.
  std::vector<std::vector<std::pair<size_t, int32_t>>> references(areas_.size());
  for (int32_t a = 0; a < count; ++a) {
    TArea& area = *areas_[static_cast<size_t>(a)];
    std::string& text = area.ListText;
    size_t pos = 0;
    while ((pos = text.find(SubAreaSign, pos)) != std::string::npos) {
      const size_t end = SubAreaEnd(text, pos);
      const std::string number = text.substr(pos + 1, end - pos - 1);
      int32_t target = 0;
      if (!TryParseInteger(number, target)) {
        WriteLog({CreateName, number, "is not a numeric"}, LogError);
        text.erase(pos, end - pos);
        // pos is not moved on, because the text behind the cut has moved up to it.
        continue;
      }
      if (target < 0 || target >= count) {
        WriteLog({"TAreas.Create, sub-area", number, "is out of bounds, in area", a, area.Name}, LogError);
        text.erase(pos, end - pos);
        continue;
      }
      graph.Add(a, target);
      references[static_cast<size_t>(a)].emplace_back(pos, target);
      pos = end;
    }
  }
  for (int32_t a = count - 1; a >= 0; --a) {
    TArea& area = *areas_[static_cast<size_t>(a)];
    auto& found = references[static_cast<size_t>(a)];
    // From the last reference back, so that erasing keeps the earlier positions.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
      const auto [pos, target] = *it;
      // The graph is complete and no longer changes, so every reference on a circle goes: if 1
      // names 2 and 2 names 1, both are cut. A reference from area 0 to 1 stays, since nothing
      // leads back to 0.
      if (target != a && !graph.Reaches(target, a)) continue;
      WriteLog({"TAreas.Create, sub-area", target, "leads back to area", a, area.Name, "and is left out"}, LogError);
      area.ListText.erase(pos, SubAreaEnd(area.ListText, pos) - pos);
    }
  }

  // Nested references need several passes. If 0 names 1 and 1 names 2, the first pass copies the
  // text of 1 into 0 with its reference to 2 still in it, and the second resolves that one. A pass
  // that inserts nothing ends the loop.
  for (int32_t pass = 0; pass < SubAreaPasses; ++pass) {
    bool resolved = false;
    for (int32_t a = 0; a < count; ++a) {
      TArea& area = *areas_[static_cast<size_t>(a)];
      std::string& text = area.ListText;
      const size_t pos = text.find(SubAreaSign);
      if (pos == std::string::npos) continue;
      const size_t end = SubAreaEnd(text, pos);
      int32_t target = -1;
      if (!TryParseInteger(text.substr(pos + 1, end - pos - 1), target) || target < 0 || target >= count ||
          target == a) {
        // Cannot happen after the checks above; never resolve it regardless.
        text.erase(pos, end - pos);
        continue;
      }
      // If the target's text is "5|6", a text of 1, bar, reference becomes "1|5|6".
      const std::string& inserted = areas_[static_cast<size_t>(target)]->ListText;
      // The length after the replacement is worked out beforehand: 10 characters with a reference
      // of 2 and an insert of 7 would give 15.
      if (text.size() - (end - pos) + inserted.size() > MaxListTextLength) {
        WriteLog({"TAreas.Create, sub-area", target, "makes the region list too long, in area", a, area.Name,
                  "and is left out"},
                 LogError);
        text.erase(pos, end - pos);
        continue;
      }
      // The "|" after the number stays: the empty item it may leave is skipped on reading.
      text.replace(pos, end - pos, inserted);
      // Inserted text can bring further references, so areas reached indirectly are added here as
      // well.
      area.SubAreas.Add(target);
      resolved = true;
    }
    if (!resolved) break;
  }
}

void TAreas::FillRegionLists() {
  for (const auto& item : areas_) {
    TArea& area = *item;
    // This only reports; an alias name is dropped further down because it does not read as a
    // number.
    if (HasCapitalLetter(area.ListText))
      WriteLog({CreateName, area.UID, area.Name,
                "has unconverted alias(es). Check that all regions in Areas.ini are correct.\n\r", area.ListText},
               LogError);
    // Only the list starts afresh. ListText is not changed here and still shows the items dropped
    // below.
    area.Clear();
    // An item that names no region is dropped: read as 0, it would put
    // region 0 into the area.
    for (std::string_view field : WordFields(area.ListText, '|')) {
      const std::string item = Trim(field);
      // Empty items are normal after sub-areas were cut or inserted, so they go without a log
      // line. "12||x|-3|40" gives 12 and 40, with an error each for x and -3.
      if (item.empty()) continue;
      int32_t uid = 0;
      if (item.find(SubAreaSign) != std::string::npos)
        WriteLog({CreateName, "Area", area.UID, area.Name, "unresolved sub-area dropped:", item}, LogError);
      else if (!TryParseInteger(item, uid))
        WriteLog({CreateName, "Area", area.UID, area.Name, "item is not a region number, dropped:", item},
                 LogError);
      else if (uid < 0)
        WriteLog({CreateName, "Area", area.UID, area.Name, "negative region number dropped:", item}, LogError);
      else
        area.Add(uid);
    }
  }
}

void TAreas::LoadExtendedInfos(const std::string& path) {
  if (!platform::FileExists(path)) {
    WriteLog({CreateName, "File not found:", path}, LogError);
    return;
  }
  TextLines lines;
  if (!LoadLines(path, lines)) return;
  bool anyKind = false;
  bool anyHarshness = false;
  TextLines record;
  int32_t cursor = 0;
  // Reads at most one record per area in the table. Here the UID in the record picks the area, so
  // the records may stand in any order, and areas without one keep their values.
  for (int32_t r = 0; r < Count(); ++r) {
    if (!TFileParser::ReadNextRecord(lines, "{Area}", false, record, cursor, "{/Area}")) break;
    int32_t uid = -1;
    if (!TryParseInteger(Trim(TFileParser::ReadValueFromList(record, "UID", "-1")), uid)) uid = -1;
    if (uid < 0 || uid >= Count()) {
      WriteLog({CreateName, "Erroneous UID (alias parsed incorrectly?) in ", JoinLines(record)}, LogError);
      continue;
    }
    TArea& area = *areas_[static_cast<size_t>(uid)];
    static const std::string Missing = "\x01";
    const std::string color = TFileParser::ReadValueFromList(record, "Color", Missing);
    if (color != Missing) area.Color = StrToColor(color);
    ReadExtText(record, "InternalName", area.InternalName);
    // Without a readable key the kind stays as it was, and AttachRegions works out a kind that is
    // still not given. anyKind serves only the debug check at the end.
    if (ReadExtInt(record, "Kind", uid, area.Kind) && area.Kind != 0) anyKind = true;
    const std::string harshness = TFileParser::ReadValueFromList(record, "OverallHarshness", Missing);
    if (harshness != Missing) {
      // The value may carry a hemisphere: "3|South" gives harshness 3 and sets IsSouth, in
      // whatever case the word is written. A plain "3" leaves IsSouth alone.
      const bool withHemisphere = harshness.find('|') != std::string::npos;
      const std::string value = Trim(withHemisphere ? GetField(harshness, 1, '|', false) : harshness);
      if (TryParseInteger(value, area.OverallHarshness)) {
        if (area.OverallHarshness != 0) anyHarshness = true;
      } else {
        WriteLog({"TAreas.LoadExtendedInfos", "Not an integer for key", "OverallHarshness", "of area", uid, ":",
                  harshness},
                 LogError);
        // The number was read straight into the field, so a failed read puts it to 0 instead of
        // keeping an earlier value.
        area.OverallHarshness = 0;
      }
      if (withHemisphere) area.IsSouth = UpperCase(Trim(GetField(harshness, 2, '|', false))) == "SOUTH";
    }
    ReadExtText(record, "OutlineImg", area.OutlineImg);
    ReadExtText(record, "MedOutlineImg", area.MedOutlineImg);
    ReadExtText(record, "SmlOutlineImg", area.SmlOutlineImg);
    ReadExtInt(record, "CachePriority", uid, area.CachePriority);
    // An empty full name is ignored, so the area keeps the name from the first file.
    const std::string fullName = TFileParser::ReadValueFromList(record, "FullName", "");
    if (!fullName.empty()) area.Name = fullName;
    ReadExtPoint(record, "Coo", uid, area.CooX, area.CooY);
    ReadExtPoint(record, "Coo3", uid, area.Coo3X, area.Coo3Y);
  }
  // These checks only warn about unlikely data; they change no value.
  if (FullDebug) {
    if (!anyKind)
      WriteLog({"TAreas.LoadExtendedInfos",
                "No area is of the Naval kind, this sounds suspicious! (Kind = 2 in the Ext infos file)"},
               LogWarning);
    if (!anyHarshness)
      WriteLog({"TAreas.LoadExtendedInfos",
                "No theaters have a OverallHarshness defined, this sounds suspicious! (used to help the AI for "
                "some missions)"},
               LogWarning);
  }
}

// Gathers one priority per region, sorted by region number for the binary search in
// GetCachePriority. It starts from nothing each time, so it can run again after region lists or
// priorities change.
void TAreas::BuildCachePriorities() {
  std::vector<std::pair<int32_t, int32_t>> entries;
  for (const auto& area : areas_)
    for (int32_t uid : *area)
      if (uid >= 0) entries.emplace_back(uid, area->CachePriority);
  std::sort(entries.begin(), entries.end());
  cachePriorities_.clear();
  for (size_t i = 0; i < entries.size();) {
    // Sorted by UID then priority: the last of a UID's run is its largest.
    size_t last = i;
    while (last + 1 < entries.size() && entries[last + 1].first == entries[i].first) ++last;
    // Region 5 in areas of priority 1 and 3, and region 8 in one of 0, give the single entry 5
    // with 3. A 0 needs no entry because GetCachePriority answers 0 for a region it does not find.
    if (entries[last].second != 0) cachePriorities_.push_back(entries[last]);
    i = last + 1;
  }
}

// Guards the rule that UID and index agree, which Get and the region fields rely on. It reports
// the first mismatch only and corrects nothing.
void TAreas::CheckUIDSequence() const {
  for (int32_t i = 0; i < Count(); ++i)
    if (areas_[static_cast<size_t>(i)]->UID != i) {
      WriteLog({"TAreas.LoadFromFile",
                "Areas definitions have some discrepancies, make sure that 1 - the factions UID are numbered in "
                "sequence, 2 - Start from zero"},
               LogCritical);
      return;
    }
}

// ---- TAreas: queries ----

int32_t TAreas::Add(std::unique_ptr<TArea> area) {
  if (!area) {
    WriteLog({"TAreas.Add", "No area to add"}, LogError);
    return -1;
  }
  // The table takes ownership, and pointers to earlier areas stay good because the vector holds
  // pointers. The area keeps the UID the caller gave it; cache priorities and Theaters are not
  // updated.
  areas_.push_back(std::move(area));
  return Count() - 1;
}

TArea* TAreas::Get(int32_t uid) const {
  if (uid < 0 || uid >= Count()) {
    WriteLog({"TAreas.Get", "Out of bounds Area UID", uid}, LogError);
    return nullptr;
  }
  return areas_[static_cast<size_t>(uid)].get();
}

// Compares the UID field rather than the place in the table, so it also finds an added area whose
// UID differs from its index. No match is a silent nullptr, unlike in Get.
TArea* TAreas::GetByUID(int32_t uid) const {
  for (const auto& area : areas_)
    if (area->UID == uid) return area.get();
  return nullptr;
}

bool TAreas::RegionInList(int32_t areaUID, int32_t regionUID) const {
  if (areaUID < 0 || areaUID >= Count()) {
    WriteLog({"TAreas.RegionInList", "Out of bounds AreaUID", areaUID}, LogError);
    return false;
  }
  return areas_[static_cast<size_t>(areaUID)]->Contains(regionUID);
}

TArea* TAreas::AreaOfRegion(int32_t regionUID, bool grand) const {
  const TMap* map = RegionTable();
  if (!map) return nullptr;
  const TRegionDef* region = RegionAt(*map, regionUID);
  if (!region) return nullptr;
  const int32_t uid = grand ? region->GrandAreaUID : region->MidAreaUID;
  // An unattached region is a normal answer; passing -1 on to Get would log an error.
  if (uid == -1) return nullptr;
  return Get(uid);
}

TArea* TAreas::GetGrandArea(int32_t regionUID) const { return AreaOfRegion(regionUID, true); }

TArea* TAreas::GetMidArea(int32_t regionUID) const { return AreaOfRegion(regionUID, false); }

int32_t TAreas::GetCachePriority(int32_t regionUID) const {
  // Paired with the smallest number, the key sorts ahead of the region's own entry, so the search
  // lands on that entry or, if there is none, on a higher region, which the next test catches.
  const auto found = std::lower_bound(cachePriorities_.begin(), cachePriorities_.end(),
                                      std::make_pair(regionUID, INT32_MIN));
  if (found == cachePriorities_.end() || found->first != regionUID) return 0;
  return found->second;
}

// Finds areas of the same level that share at least one region. They are appended to out, which is
// not cleared.
void TAreas::GetOverlappingAreas(const TArea& area, std::vector<TArea*>& out) const {
  const std::unordered_set<int32_t> own(area.begin(), area.end());
  for (const auto& other : areas_) {
    if (other.get() == &area || other->Hierarchy != area.Hierarchy) continue;
    if (std::any_of(other->begin(), other->end(), [&](int32_t uid) { return own.count(uid) > 0; }))
      out.push_back(other.get());
  }
}

// A candidate is adjacent when one of its regions has a link into the area. It must be of the
// area's own level, so a hierarchy other than -1 or that level gives nothing. Results are appended
// to out.
void TAreas::GetAdjacentAreas(const TArea& area, const std::vector<TArea*>& candidates, std::vector<TArea*>& out,
                              int32_t hierarchy) const {
  const TMap* map = RegionTable();
  if (!map) return;
  const std::unordered_set<int32_t> own(area.begin(), area.end());
  std::unordered_set<const TArea*> taken;
  for (TArea* candidate : candidates) {
    if (!candidate || candidate == &area || candidate->Hierarchy != area.Hierarchy) continue;
    if (hierarchy != -1 && candidate->Hierarchy != hierarchy) continue;
    // Keeps a candidate named twice from being added twice in this call; what out held before is
    // not looked at.
    if (taken.count(candidate)) continue;
    const bool linked = std::any_of(candidate->begin(), candidate->end(), [&](int32_t uid) {
      const TRegionDef* region = RegionAt(*map, uid);
      if (!region) return false;
      for (const auto& link : region->Links)
        if (own.count(link->RegionUID)) return true;
      return false;
    });
    if (linked) {
      taken.insert(candidate);
      out.push_back(candidate);
    }
  }
}

// Get logs a number beyond the table and returns nullptr, and that candidate is left out.
void TAreas::GetAdjacentAreas(const TArea& area, const TIntList& candidates, std::vector<TArea*>& out,
                              int32_t hierarchy) const {
  std::vector<TArea*> areas;
  areas.reserve(static_cast<size_t>(candidates.Count()));
  for (int32_t uid : candidates)
    if (TArea* candidate = Get(uid)) areas.push_back(candidate);
  GetAdjacentAreas(area, areas, out, hierarchy);
}

// ---- TAreas: attaching the regions ----

void TAreas::DropRegionsBeyond(const TMap& map) {
  bool dropped = false;
  for (const auto& item : areas_) {
    TArea& area = *item;
    // Built aside, because the area's list is being walked.
    TIntList kept;
    for (int32_t uid : area) {
      if (RegionAt(map, uid)) {
        kept.Add(uid);
        continue;
      }
      WriteLog({AttachName, "Area", area.UID, area.Name, "lists a region the map does not hold, dropped:", uid},
               LogError);
      dropped = true;
    }
    // Replaces the region list alone; ListText still names the dropped regions.
    if (kept.Count() != area.Count()) area.TIntList::CopyFrom(kept);
  }
  // The constructor worked out the priorities from the full lists, so they have to follow.
  if (dropped) BuildCachePriorities();
}

void TAreas::AttachRegions(TMap& map) {
  // Has to come first: afterwards every listed region exists on the map, which the Min X search
  // relies on, and the land share in step 2 counts only real regions.
  DropRegionsBeyond(map);

  // Step 1: each area claims its regions for its level.
  for (const auto& item : areas_) {
    const TArea& area = *item;
    // Points to the region field that belongs to the area's level, so one loop serves all levels.
    // Areas of other levels are skipped, and so are overlays while inoReplaceOverlayFour is off.
    int32_t TRegionDef::*slot = nullptr;
    const char* already = nullptr;
    if (area.Hierarchy == AreaHierarchyGrand) {
      slot = &TRegionDef::GrandAreaUID;
      already = "but is already attached to the Grand Area";
    } else if (area.Hierarchy == AreaHierarchyMid) {
      slot = &TRegionDef::MidAreaUID;
      already = "but is already attached to the Mid Area";
    } else if (area.Hierarchy == AreaHierarchyOverlay && inoReplaceOverlayFour) {
      slot = &TRegionDef::OverlayAreaUID;
      already = "but is already attached to this hierarchy -2 area: ";
    } else {
      continue;
    }
    for (int32_t uid : area) {
      TRegionDef* region = RegionAt(map, uid);
      if (!region) continue;
      // -1 means unattached. The clash is only logged and the later area wins: a region in Grand
      // Areas 1 and 4 ends up with 4. The fields are not reset first, so a second run on the same
      // map logs these lines again.
      if (region->*slot != -1)
        WriteLog({AttachName, "Region", region->UID, region->Name, "trying to attach to area", area.Name, area.UID,
                  already, region->*slot},
                 LogError);
      region->*slot = area.UID;
    }
    // Feeds the log only and changes no region or area. The count test makes sure the INT32_MAX
    // start values get replaced.
    if (area.Hierarchy == AreaHierarchyMid && sysMapCompressFactor > 0 && area.Count() > 0) {
      int32_t minX = INT32_MAX, minY = INT32_MAX;
      for (int32_t uid : area) {
        const TRegionDef* region = RegionAt(map, uid);
        minX = std::min(minX, region->PolyMinX);
        minY = std::min(minY, region->PolyMinY);
      }
      // The factor is in thousandths: 1500 is shown as 1.500, and a minimum of 300 becomes 300 *
      // 1000 / 1500 = 200.
      const double factor = sysMapCompressFactor;
      char factorText[32];
      std::snprintf(factorText, sizeof factorText, "%.3f", factor / 1000.0);
      const auto compressed = [&](int32_t v) {
        return static_cast<int64_t>(std::nearbyint(static_cast<double>(v) * 1000.0 / factor));
      };
      WriteLog({"Area", area.UID, area.Name, "Min X / Min Y:", minX, minY, "Compression Factor",
                std::string(factorText), "Compress MinX / MinY", compressed(minX), compressed(minY)});
    }
  }

  // Step 2: the kinds left open, and every Grand Area's, follow its land share.
  for (const auto& item : areas_) {
    TArea& area = *item;
    if (area.Kind != AreaKindNotGiven && !area.IsGrandArea()) continue;
    int32_t land = 0;
    for (int32_t uid : area)
      if (IsLandOnMap(map, uid)) ++land;
    // A double keeps the half of an odd count: of 5 regions, 3 on land beat 2.5 and make a land
    // area, while 2 make a naval one. A tie such as 2 of 4 is land, and so is an empty area.
    const double half = static_cast<double>(area.Count()) / 2.0;
    area.Kind = land >= half ? AreaKindLand : AreaKindNaval;
    if (area.IsGrandArea()) area.IsAllWater = land == 0;
  }

  // Step 3: every region that can be entered needs a Grand and a Mid Area.
  for (int32_t uid = 0; uid < map.Count(); ++uid) {
    TRegionDef* region = RegionAt(map, uid);
    if (!region || region->Kind == 1) continue;
    // A prototype may have gaps: they are logged at a lower level and the region goes to area 0.
    // Otherwise the field stays -1, and AreaOfRegion gives nullptr for it.
    const int level = sysIsPrototype ? LogReporting : LogError;
    if (region->GrandAreaUID == -1) {
      WriteLog({AttachName, "Region", region->UID, region->Name, "is not attached to any Grand Area"}, level);
      if (sysIsPrototype) region->GrandAreaUID = 0;
    }
    if (region->MidAreaUID == -1) {
      WriteLog({AttachName, "Region", region->UID, region->Name, "is not attached to any Mid Area"}, level);
      if (sysIsPrototype) region->MidAreaUID = 0;
    }
  }
}

// ---- TTheaters ----

void TTheaters::Fill(const TAreas& areas) {
  // Keeps the Grand Areas in table order, so a theater index is not an area UID: Grand Areas 2 and
  // 5 become theaters 0 and 1. The list is added to, not cleared, and its pointers are good only
  // as long as the area table lives.
  for (const auto& area : areas)
    if (area->IsGrandArea()) theaters_.push_back(area.get());
}

TArea* TTheaters::Get(int32_t index) const {
  if (index < 0 || index >= Count()) {
    WriteLog({"TTheaters.Get", "Out of bounds theater index", index}, LogError);
    return nullptr;
  }
  return theaters_[static_cast<size_t>(index)];
}

// Gives the index that Get takes, or -1 for nullptr and for an area that is not a theater.
int32_t TTheaters::IndexOf(const TArea* area) const {
  const auto found = std::find(theaters_.begin(), theaters_.end(), area);
  return found == theaters_.end() || !area ? -1 : static_cast<int32_t>(found - theaters_.begin());
}

TArea* TTheaters::GetTheaterOfRegion(int32_t regionUID) const {
  const TMap* map = RegionTable();
  if (!map) return nullptr;
  const TRegionDef* region = RegionAt(*map, regionUID);
  if (!region) return nullptr;
  // Relies on the GrandAreaUID that AttachRegions wrote. A region still at -1 matches no loaded
  // area and gives nullptr without a log line.
  for (TArea* theater : theaters_)
    if (theater->UID == region->GrandAreaUID) return theater;
  return nullptr;
}

}  // namespace tolk
