// The weather model: its creation from the Weathers folder, the weather of each region and the queries on it.
#include "hosting/weather.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/dates.h"
#include "core/fields.h"
#include "core/file_parser.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/strings.h"
#include "definitions/terrains.h"
#include "hosting/weather_internal.h"
#include "map/areas.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

TWeather* gameWeather = nullptr;

constexpr std::array<const char*, 12> MonthNames = {"January", "February", "March",     "April",
                                                    "May",     "June",     "July",      "August",
                                                    "September", "October", "November", "December"};

// The winter window of a calendar: its first part is turns 0 to firstEnd of
// the year, its second part turns secondStart to the last.
struct WinterWindow {
  int32_t turnsPerYear;
  int32_t firstEnd;
  int32_t secondStart;
};
constexpr std::array<WinterWindow, 4> WinterWindows = {{{4, 0, 3}, {12, 2, 9}, {24, 5, 19}, {48, 11, 31}}};

const WinterWindow* WindowOf(int32_t turnsPerYear) {
  for (const WinterWindow& window : WinterWindows)
    if (window.turnsPerYear == turnsPerYear) return &window;
  return nullptr;
}

// A region with no Grand Area counts as southern, as does one whose Grand
// Area carries the hemisphere flag.
bool IsSouthernRegion(int32_t regionUID) {
  const TArea* grand = Areas ? Areas->GetGrandArea(regionUID) : nullptr;
  return grand == nullptr || grand->IsSouth;
}

// The lines of a Weathers file as the file holds them.
bool LoadWeatherFile(const std::string& file, TextLines& lines) {
  ParserFlagsScope flags(false, true);
  if (!TFileParser::PreLoad(file)) return false;  // the parser has logged why
  lines = TFileParser::CachedLines();
  return true;
}

// The lines of a weather file as the parser holds them, read with the same
// flags as LoadWeatherFile; nullptr when the file cannot be read. They stay
// valid until the parser loads another file.
const TextLines* ParsedWeatherFile(const std::string& file) {
  ParserFlagsScope flags(false, true);
  if (!TFileParser::PreLoad(file)) return nullptr;  // the parser has logged why
  return &TFileParser::CachedLines();
}

bool IsBlankLine(std::string_view line) { return Trim(line).empty(); }

}  // namespace

namespace weather_detail {

bool ReadDecimal(std::string_view text, int32_t& value) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  for (size_t i = 0; i < trimmed.size(); ++i) {
    const char c = trimmed[i];
    if (!(c >= '0' && c <= '9') && !(c == '-' && i == 0)) return false;
  }
  return TryParseInteger(trimmed, value);
}

TPatternValue SplitPatternValue(std::string_view value) {
  const size_t bar = value.find('|');
  TPatternValue result;
  result.code = WeatherCode(value.substr(0, bar));
  int32_t weight = 0;
  if (bar != std::string_view::npos && ReadDecimal(value.substr(bar + 1), weight)) result.weight = weight;
  return result;
}

}  // namespace weather_detail

// ---- Names and categories ----

int32_t WeatherCode(std::string_view name) {
  if (name == "Mud") return WeatherMud;
  if (name == "Snow") return WeatherSnow;
  if (name == "Frozen" || name == "HarshWeather") return WeatherFrozen;
  if (name == "Blizzard" || name == "VHarshWeather") return WeatherBlizzard;
  return WeatherClear;
}

std::string MonthName(int32_t turn) {
  // Taken in 64 bits: the distance from turn 1 of the lowest turn does not fit in 32.
  const int64_t index = std::llabs(static_cast<int64_t>(turn) - 1) % std::max(1, TurnsPerYear);
  int64_t month = -1;
  switch (TurnsPerYear) {
    case 4: month = index * 3; break;
    case 12: month = index; break;
    case 24: month = index / 2; break;
    case 48: month = index / 4; break;
    default: break;
  }
  if (month < 0 || month >= static_cast<int64_t>(MonthNames.size())) return {};
  return MonthNames[static_cast<size_t>(month)];
}

std::string TerrainWeatherCategory(int32_t terrainUID) {
  const TTerrainDef* terrain = TerrainDefs ? TerrainDefs->Get(terrainUID) : nullptr;
  return terrain ? terrain->GetWeatherCategory() : std::string();
}

// ---- Creation ----

TWeather::TWeather(TGameSim* owner, int32_t particleValue) : Owner(owner), ParticleValue(particleValue) {
  if (owner == nullptr) WriteLog({"TWeather.Create", "Owner is not a GameSim"}, LogCritical);
  ResetRegionWeather(WeatherClear);

  const std::string areasFile = WeathersFolder + "\\WeatherAreas.ini";
  if (!Trim(WeathersFolder).empty() && platform::FileExists(areasFile)) {
    ReadWeatherAreas(areasFile);
  } else if (Areas) {
    for (const auto& area : *Areas)
      if (area && area->IsGrandArea()) WeatherAreas.Add(area->UID);
  }

  // A region listed by several weather areas keeps the last.
  for (const int32_t areaUID : WeatherAreas)
    for (const int32_t regionUID : AreaRegions(areaUID))
      if (RegionDefs && regionUID >= 0 && regionUID < RegionDefs->Count())
        RegionDefs->Get(regionUID)->WeatherArea = areaUID;

  ReadPatternFiles();
  WriteLog({"TWeather.Create ", PatternFileCount, " Weathers patterns loaded, from ", IniFileCount - 1, "files."});
}

TWeather::~TWeather() {
  if (gameWeather == this) gameWeather = nullptr;
}

void TWeather::ReadWeatherAreas(const std::string& file) {
  TextLines lines;
  if (!LoadWeatherFile(file, lines)) return;
  if (lines.empty())
    WriteLog({"TWeather.Create", "Weather definition file exists, but is empty."},
             sysIsPrototype ? LogReporting : LogError);
  for (const std::string& line : lines) {
    if (IsBlankLine(line)) continue;
    std::string resolved = line;
    TFileParser::ReplaceAliases(resolved, TFileParser::AliasMarker);
    int32_t areaUID = 0;
    if (!weather_detail::ReadDecimal(resolved, areaUID)) {
      WriteLog({"TWeather.Create", "Unable to find the UID for Weather Area of alias", line}, LogError);
      areaUID = 0;
    }
    WeatherAreas.Add(areaUID);
    const TArea* area = Areas ? Areas->Get(areaUID) : nullptr;
    if (area == nullptr || area->InternalName.empty())
      WriteLog({"TWeather.Create", "Area #", line, "has no internal name set (AreasExtInfos file)"}, LogError);
  }
}

void TWeather::ReadPatternFiles() {
  // A folder setting left empty would make the pattern "\\*.ini" a search of
  // the whole file system from its root.
  if (Trim(WeathersFolder).empty() || !platform::FolderExists(WeathersFolder)) {
    WriteLog({"TWeather.Create", "Weathers folder not found:", WeathersFolder}, LogError);
    return;
  }
  const std::vector<std::string> files = FindFiles(WeathersFolder + "\\*.ini", true);
  IniFileCount = static_cast<int32_t>(files.size());
  PatternRun run;
  for (const std::string& file : files) {
    // The areas file may sit beside the patterns under any spelling of its name.
    if (UpperCase(ExtractFileName(file)).find("WEATHERAREAS.INI") != std::string::npos) continue;
    // Adding a pattern loads no file: the parser's lines are read in place.
    const TextLines* lines = ParsedWeatherFile(file);
    if (!lines) continue;
    ++PatternFileCount;
    PatternKeys.reserve(PatternKeys.size() + lines->size());
    PatternValues.reserve(PatternValues.size() + lines->size());
    for (const std::string& line : *lines)
      if (!line.empty()) AddPattern(line, run);
  }
}

void TWeather::AddPattern(const std::string& line, PatternRun& run) {
  // Five fields taken as written: a blank inside a name is part of it. A
  // field the line lacks is empty.
  std::array<std::string_view, 5> fields{};
  const size_t count = ExactFieldsInto(line, '|', fields);
  // The fields are views into the line: a joined run of fields the line
  // holds whole is the line's own text from the first field's start to the
  // last field's end, one copy.
  const auto joined = [](std::string_view first, std::string_view last) {
    return std::string_view(first.data(), static_cast<size_t>(last.data() + last.size() - first.data()));
  };
  if (count >= 3) {
    PatternKeys.emplace_back(joined(fields[0], fields[2]));
  } else {
    std::string& key = PatternKeys.emplace_back();
    key.reserve(fields[0].size() + fields[1].size() + fields[2].size() + 2);
    key.append(fields[0]).append(1, '|').append(fields[1]).append(1, '|').append(fields[2]);
  }
  if (count >= 5) {
    PatternValues.emplace_back(joined(fields[3], fields[4]));
  } else {
    std::string& value = PatternValues.emplace_back();
    value.reserve(fields[3].size() + fields[4].size() + 1);
    value.append(fields[3]).append(1, '|').append(fields[4]);
  }
  // The rows of one key follow one another: the key is compared with the
  // row before as written, then without regard to case, before any
  // upper-cased copy is made.
  const std::string& key = PatternKeys.back();
  bool sameRun = run.matches && run.upperKey.size() == key.size();
  if (sameRun && !(PatternKeys.size() >= 2 && PatternKeys[PatternKeys.size() - 2] == key))
    for (size_t i = 0; sameRun && i < key.size(); ++i) sameRun = UpperChar(key[i]) == run.upperKey[i];
  if (!sameRun) {
    run.upperKey.resize(key.size());
    std::transform(key.begin(), key.end(), run.upperKey.begin(), UpperChar);
    run.matches = &candidateIndex_[run.upperKey];
    // Each key keeps at most this many matches: its list is sized once.
    run.matches->reserve(static_cast<size_t>(WeatherCandidateCount));
  }
  if (run.matches->size() < static_cast<size_t>(WeatherCandidateCount))
    run.matches->push_back(static_cast<int32_t>(PatternKeys.size()) - 1);
}

void TWeather::ResetRegionWeather(int32_t code) {
  const int32_t count = RegionDefs ? RegionDefs->Count() : 0;
  RegionWeather.assign(static_cast<size_t>(count), code);
}

// ---- Candidates ----

std::vector<int32_t> TWeather::FindCandidates(const std::string& searchText) const {
  const auto found = candidateIndex_.find(UpperCase(searchText));
  return found == candidateIndex_.end() ? std::vector<int32_t>() : found->second;
}

std::string TWeather::SearchText(int32_t areaUID, const std::string& month, int32_t regionUID) const {
  const TRegionDef* region = ValidRegion(regionUID) ? RegionDefs->Get(regionUID) : nullptr;
  return PatternText(areaUID, month, region ? TerrainWeatherCategory(region->GetTerrainType()) : std::string());
}

std::string TWeather::PatternText(int32_t areaUID, const std::string& month, const std::string& category) const {
  const TArea* area = Areas && areaUID >= 0 && areaUID < Areas->Count() ? Areas->Get(areaUID) : nullptr;
  return UpperCase((area ? area->InternalName : std::string()) + "|" + month + "|" + category);
}

std::vector<int32_t> TWeather::AreaRegions(int32_t areaUID) const {
  if (!Areas || areaUID < 0 || areaUID >= Areas->Count()) return {};
  const TArea* area = Areas->Get(areaUID);
  return area ? std::vector<int32_t>(area->begin(), area->end()) : std::vector<int32_t>();
}

// ---- A region's weather ----

bool TWeather::ValidRegion(int32_t regionUID) const {
  return regionUID >= 0 && static_cast<size_t>(regionUID) < RegionWeather.size() && RegionDefs &&
         regionUID < RegionDefs->Count();
}

void TWeather::SetWeather(int32_t regionUID, int32_t code) {
  if (regionUID < 0 || static_cast<size_t>(regionUID) >= RegionWeather.size()) {
    WriteLog({"TWeather.SetWeather", "not a valid region UID:", regionUID, "weather ignored"}, LogError);
    return;
  }
  RegionWeather[static_cast<size_t>(regionUID)] = code;
}

int32_t TWeather::GetWeather(int32_t regionUID) const {
  if (regionUID < 0 || static_cast<size_t>(regionUID) >= RegionWeather.size()) {
    WriteLog({"TWeather.GetWeather", "not a valid region UID:", regionUID}, LogError);
    return WeatherClear;
  }
  return RegionWeather[static_cast<size_t>(regionUID)];
}

int32_t TWeather::GetAirMissionPercent(int32_t regionUID) const {
  switch (GetWeather(regionUID)) {
    case WeatherMud: return airPercMissionNbWeather1;
    case WeatherSnow: return airPercMissionNbWeather2;
    case WeatherFrozen: return airPercMissionNbWeather3;
    case WeatherBlizzard: return airPercMissionNbWeather4;
    default: return 100;
  }
}

// ---- Seasons ----

bool TWeather::IsNoGrowthTurn(int32_t regionUID, int32_t turn) const {
  const int32_t n = TurnsPerYear;
  const WinterWindow* window = WindowOf(n);
  if (window == nullptr) {
    WriteLog({"TWeather.IsNoGrowthTurn", "This number of turns per year (", n, ") is not handled"}, LogError);
    return false;
  }
  const int32_t x = turn % n;
  const bool inWinter = (x >= 0 && x <= window->firstEnd) || (x >= window->secondStart && x < n);
  return IsSouthernRegion(regionUID) ? !inWinter : inWinter;
}

bool TWeather::IsSeasonWindowTurn(int32_t regionUID, int32_t turn) const {
  const WinterWindow* window = WindowOf(TurnsPerYear);
  if (window == nullptr) return false;
  const int32_t x = turn % TurnsPerYear;
  if (IsSouthernRegion(regionUID)) return x >= 0 && x <= window->firstEnd;
  return x >= window->secondStart && x < TurnsPerYear;
}

// ---- Terrain under the weather ----

namespace {

const TTerrainDef* RegionTerrain(int32_t regionUID) {
  if (!RegionDefs || regionUID < 0 || regionUID >= RegionDefs->Count()) return nullptr;
  const TRegionDef* region = RegionDefs->Get(regionUID);
  return region ? region->GetTerrainDef() : nullptr;
}

const TTerrainDef* TerrainOfUID(int32_t terrainUID) { return TerrainDefs ? TerrainDefs->Get(terrainUID) : nullptr; }

}  // namespace

int32_t TWeather::GetRegionHarshness(int32_t regionUID) const {
  const int32_t code = GetWeather(regionUID);
  const TTerrainDef* terrain = RegionTerrain(regionUID);
  return terrain ? terrain->GetHarshness(code) : 0;
}

int32_t TWeather::GetRegionFatigue(int32_t regionUID) const {
  const int32_t code = GetWeather(regionUID);
  const TTerrainDef* terrain = RegionTerrain(regionUID);
  return terrain ? terrain->GetFatigueLevel(code) : 0;
}

int32_t TWeather::GetRegionHideBonus(int32_t regionUID) const {
  const int32_t code = GetWeather(regionUID);
  const TTerrainDef* terrain = RegionTerrain(regionUID);
  return terrain ? terrain->GetHideBonus(code) : 0;
}

int32_t TWeather::GetTerrainHarshness(int32_t terrainUID, int32_t code) const {
  const TTerrainDef* terrain = TerrainOfUID(terrainUID);
  return terrain ? terrain->GetHarshness(code) : 0;
}

int32_t TWeather::GetTerrainFatigue(int32_t terrainUID, int32_t code) const {
  const TTerrainDef* terrain = TerrainOfUID(terrainUID);
  return terrain ? terrain->GetFatigueLevel(code) : 0;
}

// ---- Particles ----

// The rain and snow particles live in the shell's particle engine, which is
// not written yet: the map shows no weather particles until it is.
void TWeather::UpdateParticles() { TOLK_NOT_BUILT("TWeather.UpdateParticles"); }

// ---- The running game's weather ----

TWeather* GameWeather() { return gameWeather; }
void SetGameWeather(TWeather* weather) { gameWeather = weather; }

}  // namespace tolk
