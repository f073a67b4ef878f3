// The program-wide region table and the questions asked of the map: terrain, adjacency, crossings, distances.
#include "map/region_table.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/percentages.h"
#include "core/strings.h"
#include "core/trigonometry.h"
#include "definitions/terrains.h"
#include "game/game_sim.h"
#include "hosting/weather.h"
#include "map/areas.h"
#include "map/region_common.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "settings/settings.h"

namespace tolk {

std::unique_ptr<TRegionDefs> RegionDefs;

void CreateRegionDefs() { RegionDefs = std::make_unique<TRegionDefs>(RegionsFolder); }

void ResetRegionDefs() { RegionDefs.reset(); }

namespace {

// Terrain UIDs the map queries know by number.
constexpr int32_t TerrainOcean = 1, TerrainOceanFrozen = 2, TerrainRiverFrozen = 3, TerrainRiver = 4,
                  TerrainCoastal = 13;
constexpr int32_t MoveMediumFoot = 2, MoveOcean = 7, MoveAllWater = 9;
constexpr int32_t ClearWeather = 0;
constexpr int32_t DimmedAlpha = 90;
constexpr int32_t MaxStepsUnderDebugger = 15;

// ---- Calls into parts of the game written later ----

// The weather code of a region; clear while no game has a weather.
int32_t WeatherOfRegion(int32_t regionUID) {
  const TWeather* weather = GameWeather();
  return weather ? weather->GetWeather(regionUID) : ClearWeather;
}

// The front end's region texture (its map background tile).
std::string FrontEndMapBackTile() {
  TOLK_NOT_BUILT("TFrontEnd.MapBackTile");
  return {};
}

// The region of that UID without a log line; the callers write their own.
const TRegionDef* QuietFind(const TMap& map, int32_t uid) {
  return static_cast<const TRegionDef*>(map.HeldAtItsPlace(uid));
}

// The regions a listing of the regions around one has met, and the list it
// builds. One set is kept for each thread and reused by every listing, so
// that none clears or allocates a table of the whole map: a region of the map
// is met when its entry holds the listing's stamp, and a number outside the
// map is kept aside.
struct TRegionListingMarks {
  std::vector<uint32_t> Stamps;
  uint32_t Stamp = 0;
  std::unordered_set<int32_t> Outside;
  std::vector<int32_t> Found;

  // True when the region had not been met yet; it is met from now on.
  bool Meet(int32_t uid) {
    if (uid >= 0 && static_cast<size_t>(uid) < Stamps.size()) {
      uint32_t& entry = Stamps[static_cast<size_t>(uid)];
      if (entry == Stamp) return false;
      entry = Stamp;
      return true;
    }
    return Outside.insert(uid).second;
  }
};

// The marks for a new listing over a map of `size` regions: nothing met, nothing found.
TRegionListingMarks& RegionListingMarks(size_t size) {
  thread_local TRegionListingMarks marks;
  if (marks.Stamps.size() < size) marks.Stamps.resize(size, marks.Stamp);
  if (++marks.Stamp == 0) {
    // After four billion listings the stamps start again from a cleared table.
    std::fill(marks.Stamps.begin(), marks.Stamps.end(), 0);
    marks.Stamp = 1;
  }
  marks.Outside.clear();
  marks.Found.clear();
  return marks;
}

// The kind of the region's current terrain as IsLandRegion and IsWaterRegion read it (0 land, 1 water), or -1 when
// a look-up on their way would write a line: the shared record outside its table, or a terrain not at its own place
// in the terrain table (which the full look-up searches for, and may log).
int32_t QuietTerrainKind(const TRegionDef& def, const TRegionCmns* commons) {
  if (commons && (def.UID < 0 || def.UID >= commons->Count())) return -1;
  const int32_t type = def.GetTerrainType();
  const auto* terrain = static_cast<const TTerrainDef*>(TerrainDefs->HeldAtItsPlace(type));
  if (!terrain) return -1;
  return terrain->Kind == 0 ? 0 : 1;
}

bool IsImpassable(const TTerrainDef* terrain, int32_t weather, int32_t moveType) {
  return !terrain || terrain->GetDayCost(weather, moveType) == ImpassableMoveCost;
}

}  // namespace

TRegionDefs::TRegionDefs(const std::string& regionsFolder) : TMap(regionsFolder) {
  // The fonts of these two languages have no accented Latin letters.
  if (Language == 4 || Language == 6)
    for (const auto& item : *this) item->Name = StripAccents(item->Name);
  AttachRegionsToAreas(*this);
}

// ---- Terrain ----

TTerrainDef* TRegionDefs::GetTerrainDef(int32_t r) const {
  const TRegionDef* def = Get(r);
  return def ? def->GetTerrainDef() : nullptr;
}

std::string TRegionDefs::GetTerrainName(int32_t r) const {
  const TTerrainDef* terrain = GetTerrainDef(r);
  return terrain ? terrain->Name : std::string();
}

int32_t TRegionDefs::GetTerrainTableValue(int32_t r, int32_t index) const {
  const TTerrainDef* terrain = GetTerrainDef(r);
  return terrain ? terrain->GetHideBonus(index) : 0;
}

bool TRegionDefs::IsLandRegion(int32_t r) const {
  const TTerrainDef* terrain = GetTerrainDef(r);
  return terrain && terrain->Kind == 0;
}

bool TRegionDefs::IsWaterRegion(int32_t r) const {
  const TTerrainDef* terrain = GetTerrainDef(r);
  return terrain && terrain->Kind != 0;
}

bool TRegionDefs::IsClosedToShips(int32_t r, int32_t weather) const {
  const TTerrainDef* terrain = GetTerrainDef(r);
  if (terrain && terrain->Kind == 0) return true;
  return IsImpassable(terrain, weather, MoveAllWater);
}

bool TRegionDefs::IsOpenWater(int32_t r, int32_t weather) const {
  const TTerrainDef* terrain = GetTerrainDef(r);
  return terrain && terrain->Kind != 0 && !IsImpassable(terrain, weather, MoveAllWater);
}

bool TRegionDefs::IsRiverRegion(int32_t r) const {
  const TRegionDef* def = Get(r);
  if (!def) return false;
  const int32_t terrain = def->GetTerrainType();
  return terrain == 17 || terrain == 18 || terrain == 51 || terrain == 52 || terrain == 53;
}

bool TRegionDefs::IsOceanRegion(int32_t r) const {
  const TRegionDef* def = Get(r);
  if (!def) return false;
  const int32_t terrain = def->GetTerrainType();
  return terrain == TerrainOcean || terrain == TerrainOceanFrozen;
}

TColour TRegionDefs::GetTerrainColor(int32_t r, bool dimmed) const {
  const TRegionDef* def = Get(r);
  TColour colour = colPlain;
  if (def) {
    switch (def->GetTerrainType()) {
      case 1: colour = colOcean; break;
      case 2: colour = colOceanFrz; break;
      case 3: colour = colRiverFrz; break;
      case 4: colour = colRiver; break;
      case 5: colour = colPrairie; break;
      case 6: colour = colForest; break;
      case 7: colour = colWood; break;
      case 8: colour = colWilderness; break;
      case 9: colour = colMountain; break;
      case 10: colour = colDesert; break;
      case 11: colour = colImpMount; break;
      case 12: colour = colMarsh; break;
      case 13: colour = colCoastal; break;
      case 14: colour = colHill; break;
      case 15: colour = colWoodHill; break;
      case 16: colour = colSwamp; break;
      case 29: colour = colSteppes; break;
      case 30: colour = colAlpine; break;
      case 31: colour = colBocage; break;
      case 32: colour = colMoor; break;
      default: colour = colPlain; break;
    }
  }
  return dimmed ? CapAlpha(colour, DimmedAlpha) : colour;
}

std::string TRegionDefs::GetRegionTexture(int32_t /*r*/) const { return FrontEndMapBackTile(); }

// ---- Adjacency and crossings ----

bool TRegionDefs::RegionAreLinked(int32_t a, int32_t b, bool noCrossing21, bool noCrossing26) const {
  if (a == -1 || b == -1) {
    WriteLog({"TRegionDefs.RegionAreLinked", "Undefined regions: start", a, "end:", b}, LogCritical);
    return false;
  }
  const TRegionDef* def = Get(a);
  if (!def) return false;
  const TRegionLink* link = def->Links.FindLink(b);
  if (!link) return false;
  if (link->JumpLink == CrossingTerrain21 && noCrossing21) return false;
  if (link->JumpLink == CrossingTerrain26 && noCrossing26) return false;
  return true;
}

TTerrainDef* TRegionDefs::GetCrossing(int32_t a, int32_t b) const {
  if (a == -1 || b == -1) {
    WriteLog({"TRegionDefs.GetCrossing", "Undefined regions: start", a, "end:", b}, LogCritical);
    return nullptr;
  }
  const TRegionDef* def = Get(a);
  if (!def) return nullptr;
  const TRegionLink* link = def->Links.FindLink(b);
  if (!link || link->JumpLink == -1) return nullptr;
  const int32_t crossing = link->JumpLink;
  if (!TerrainDefs || TerrainDefs->FastFind(crossing) < 0) {
    WriteLog({"TRegionDefs.GetCrossing", "Undefined terrain type", crossing, "between regions", a, "and", b,
              "please check the region files for erroneous terrain type"},
             LogCritical);
    return nullptr;
  }
  TTerrainDef* terrain = TerrainDefs->Get(crossing);
  return terrain && terrain->IsCrossing ? terrain : nullptr;
}

int32_t TRegionDefs::GetCrossingUID(int32_t a, int32_t b) const {
  const TTerrainDef* crossing = GetCrossing(a, b);
  return crossing ? crossing->UID : -1;
}

int32_t TRegionDefs::GetCrossingType(int32_t a, int32_t b) const {
  const TRegionDef* def = Get(a);
  const TRegionLink* link = def ? def->Links.FindLink(b) : nullptr;
  return link ? link->JumpLink : -1;
}

void TRegionDefs::GetCommonRegion(int32_t a, int32_t b, TIntList& out) const {
  out.Clear();
  const TRegionDef* first = QuietFind(*this, a);
  const TRegionDef* second = QuietFind(*this, b);
  if (!first || !second) {
    WriteLog({"TRegionDefs.GetCommonRegion", "Unknown region", first ? b : a}, LogCritical);
    return;
  }
  for (const auto& link : first->Links)
    for (const auto& other : second->Links)
      if (other->RegionUID == link->RegionUID) out.Add(link->RegionUID);
}

void TRegionDefs::GetAdjLandRegionsList(int32_t r, TIntList& out, bool ignoreCrossings) const {
  out.Clear();
  if (keptOpen_ && ignoreCrossings && r >= 0 && r < Count()) {
    // The kept list holds the land regions of R's links in link order, made from the kinds the stretch opened with.
    const size_t u = static_cast<size_t>(r);
    out.Reserve(keptStarts_[u + 1] - keptStarts_[u]);
    for (int32_t k = keptStarts_[u]; k < keptStarts_[u + 1]; ++k) out.Add(keptLands_[static_cast<size_t>(k)]);
    return;
  }
  const TRegionDef* def = Get(r);
  if (!def) return;
  for (const auto& link : def->Links) {
    if (!IsLandRegion(link->RegionUID)) continue;
    if (!ignoreCrossings) {
      const TTerrainDef* crossing = GetCrossing(r, link->RegionUID);
      if (crossing && IsImpassable(crossing, ClearWeather, MoveMediumFoot)) continue;
    }
    out.Add(link->RegionUID);
  }
}

bool TRegionDefs::OpenKeptLandLinks() const {
  keptOpen_ = false;
  if (!TerrainDefs) return false;
  const TGameSim* game = GameSim();
  const TRegionCmns* commons = game ? game->RegionCmns.get() : nullptr;
  const int32_t count = Count();
  bool same = keptKinds_.size() == static_cast<size_t>(count);
  if (!same) {
    keptKinds_.assign(static_cast<size_t>(count), 0);
    keptLinkCounts_.assign(static_cast<size_t>(count), -1);
  }
  // A refusal part of the way through leaves kinds that no list was made from: they are all forgotten.
  const auto refuse = [this] {
    keptKinds_.clear();
    return false;
  };
  for (int32_t r = 0; r < count; ++r) {
    const TRegionDef* def = QuietFind(*this, r);
    if (!def) return refuse();
    const int32_t kind = QuietTerrainKind(*def, commons);
    if (kind < 0) return refuse();
    const size_t u = static_cast<size_t>(r);
    const int32_t links = def->Links.Count();
    if (keptKinds_[u] != kind || keptLinkCounts_[u] != links) {
      keptKinds_[u] = static_cast<uint8_t>(kind);
      keptLinkCounts_[u] = links;
      same = false;
    }
  }
  if (!same) {
    // Made again from the kinds just read: a link outside the table would log in the full look-up, so none is kept.
    keptStarts_.assign(static_cast<size_t>(count) + 1, 0);
    keptLands_.clear();
    for (int32_t r = 0; r < count; ++r) {
      for (const auto& link : QuietFind(*this, r)->Links) {
        const int32_t to = link->RegionUID;
        if (to < 0 || to >= count) return refuse();
        if (keptKinds_[static_cast<size_t>(to)] == 0) keptLands_.push_back(to);
      }
      keptStarts_[static_cast<size_t>(r) + 1] = static_cast<int32_t>(keptLands_.size());
    }
  }
  keptOpen_ = true;
  return true;
}

void TRegionDefs::CloseKeptLandLinks() const { keptOpen_ = false; }

int32_t TRegionDefs::CountAdjLandRegions(int32_t r, bool ignoreCrossings) const {
  TIntList list;
  GetAdjLandRegionsList(r, list, ignoreCrossings);
  return list.Count();
}

void TRegionDefs::GetAdjWaterRegionsList(int32_t r, TIntList& out, bool oceanMover) const {
  out.Clear();
  const TRegionDef* def = Get(r);
  if (!def) return;
  const int32_t moveType = oceanMover ? MoveOcean : MoveAllWater;
  for (const auto& link : def->Links) {
    const TTerrainDef* terrain = GetTerrainDef(link->RegionUID);
    if (!terrain || terrain->Kind == 0) continue;
    const int32_t weather = WeatherOfRegion(link->RegionUID);
    if (IsImpassable(terrain, weather, moveType)) continue;
    const TTerrainDef* crossing = GetCrossing(r, link->RegionUID);
    if (crossing && IsImpassable(crossing, weather, moveType)) continue;
    out.Add(link->RegionUID);
  }
}

int32_t TRegionDefs::GetAdjWaterTerrain(int32_t r, int32_t n) const {
  TIntList list;
  GetAdjWaterRegionsList(r, list, false);
  if (n < 0 || n >= list.Count()) return -1;
  const TRegionDef* def = Get(list.Get(n));
  return def ? def->GetTerrainType() : -1;
}

bool TRegionDefs::IsCoastalRegion(int32_t r) const {
  TIntList list;
  GetAdjWaterRegionsList(r, list, false);
  return list.Count() > 0;
}

void TRegionDefs::CountAdjWaterByTerrain(int32_t r, int32_t& ocean, int32_t& coastal, int32_t& river) const {
  ocean = coastal = river = 0;
  TIntList list;
  GetAdjWaterRegionsList(r, list, false);
  for (int32_t uid : list) {
    const TRegionDef* def = Get(uid);
    if (!def) continue;
    const int32_t terrain = def->GetTerrainType();
    if (terrain == TerrainOcean || terrain == TerrainOceanFrozen) ++ocean;
    if (terrain == TerrainCoastal) ++coastal;
    if (terrain == TerrainRiverFrozen || terrain == TerrainRiver) ++river;
  }
}

bool TRegionDefs::HasSeaAccess(int32_t r) const {
  int32_t ocean = 0, coastal = 0, river = 0;
  CountAdjWaterByTerrain(r, ocean, coastal, river);
  return ocean + coastal > 0;
}

int32_t TRegionDefs::GetNearestAdjLand(int32_t r) const {
  const TRegionDef* def = Get(r);
  if (!def || IsLandRegion(r)) return r;
  int32_t nearest = r;
  int32_t best = 0;
  for (const auto& link : def->Links) {
    if (!IsLandRegion(link->RegionUID)) continue;
    const int32_t distance = GetDistance(r, link->RegionUID, false);
    if (nearest == r || distance < best) {
      nearest = link->RegionUID;
      best = distance;
    }
  }
  return nearest;
}

void TRegionDefs::GetRegionsList(int32_t r, TIntList& out, int32_t steps, bool clear,
                                 const TIntList* exclusion) const {
  ListRegionsByPass(r, out, steps, clear, exclusion, nullptr);
}

void TRegionDefs::GetRegionRings(int32_t r, TIntList& out, int32_t steps, std::vector<int32_t>& ringEnds) const {
  ringEnds.clear();
  ListRegionsByPass(r, out, steps, true, nullptr, &ringEnds);
}

void TRegionDefs::ListRegionsByPass(int32_t r, TIntList& out, int32_t steps, bool clear, const TIntList* exclusion,
                                    std::vector<int32_t>* passEnds) const {
  if (clear) out.Clear();
  if (steps <= 0) {
    out.Add(r);
    return;
  }
  if (steps > MaxStepsUnderDebugger && platform::DebuggerAttached()) {
    WriteLog({"TRegionDefs.GetRegionsList", "FullDebug: Num of iters equals", steps, "This is too high to be safe"},
             LogError);
    steps = MaxStepsUnderDebugger;
  }
  // A region is passed over once it is met: the excluded regions and the
  // starting one are met before the first pass, each region found when it is
  // found.
  TRegionListingMarks& marks = RegionListingMarks(static_cast<size_t>(std::max(Count(), 0)));
  if (exclusion)
    for (int32_t uid : *exclusion) marks.Meet(uid);
  marks.Meet(r);
  std::vector<int32_t>& found = marks.Found;
  found.push_back(r);
  // Each pass expands the regions found by the pass before: those found
  // earlier have nothing left to add, so the order is that of expanding every
  // region found so far. Passes stop early once nothing new turns up.
  size_t passStart = 0;
  for (int32_t pass = 0; pass < steps && passStart < found.size(); ++pass) {
    const size_t passEnd = found.size();
    for (size_t i = passStart; i < passEnd; ++i) {
      const TRegionDef* def = Get(found[i]);
      if (!def) continue;
      for (const auto& link : def->Links)
        if (marks.Meet(link->RegionUID)) found.push_back(link->RegionUID);
    }
    passStart = passEnd;
    if (passEnds) passEnds->push_back(static_cast<int32_t>(found.size()));
  }
  // An empty list is given its length at once; a list that already holds
  // values grows as it would, so that a caller gathering many listings into
  // one list does not copy it for each.
  if (out.Count() == 0) out.Reserve(static_cast<int32_t>(found.size()));
  for (int32_t uid : found) out.Add(uid);
}

// ---- Distances and links ----

int32_t TRegionDefs::GetDistance(int32_t a, int32_t b, bool scaled) const {
  if (a == b) return 0;
  const TRegionDef* first = Get(a);
  const TRegionDef* second = Get(b);
  if (!first || !second) return -1;
  const double d = Distance(first->CenterX, first->CenterY, second->CenterX, second->CenterY);
  if (!scaled) return RoundToInt32(d);
  const bool firstLand = IsLandRegion(a), secondLand = IsLandRegion(b);
  if (firstLand && secondLand) return RoundToInt32(d / LandDistanceScale);
  if (!firstLand && !secondLand) return RoundToInt32(d / WaterDistanceScale);
  return std::max(1, RoundToInt32(2.0 * d / (WaterDistanceScale + LandDistanceScale)));
}

int32_t TRegionDefs::GetTransLink(int32_t r, int32_t key) const {
  const TRegionDef* def = Get(r);
  if (!def) return -1;
  int32_t value = -1;
  def->TransLinks.TryGetValue(key, value, -1);
  return value;
}

// ---- Editor aids ----

void TRegionDefs::FindRegionsByName(const std::string& prefix, TMixedDoubleList& out) const {
  for (const auto& item : *this)
    if (StartsWithText(item->Name, prefix)) out.Add(item->UID, item->Name);
}

void TRegionDefs::EditRegionCoo(int32_t r, int32_t index, int32_t x, int32_t y) const {
  if (!Get(r)) return;
  std::string exactPath;
  const std::string file = FindRegionFile(r, exactPath);
  if (file.empty()) {
    platform::Dialogs().ShowMessage("File " + exactPath + " does not exist, can't edit coordinate.");
    return;
  }
  TFileParser::WriteValue(file, "Coo" + std::to_string(index), false,
                          std::to_string(x) + "|" + std::to_string(y) + "|0");
}

std::string TRegionDefs::FindRegionFile(int32_t r, std::string& exactPath) const {
  exactPath.clear();
  const TRegionDef* def = Get(r);
  if (!def) return {};
  // A table made in memory has no folder: its files are nowhere, not at the root.
  const std::string folder = regionsFolder_.empty() ? std::string() : IncludeTrailingBackslash(regionsFolder_);
  // The name comes from data: the file must be one plain name of the regions folder.
  const std::string fileName = SanitizeFileName(std::to_string(def->UID) + def->Name + ".rgn");
  exactPath = folder + fileName;
  if (folder.empty()) return {};
  if (!fileName.empty() && platform::FileExists(exactPath)) return exactPath;
  // The first file whose own number is the region's: region 1's point never
  // goes into region 12's file, even when that is the only one found. The
  // folder's name plays no part.
  for (const std::string& name :
       platform::ListFolder(regionsFolder_, std::to_string(r) + "*.rgn", platform::ListKind::Files))
    if (ExtractNumber(name) == r) return folder + name;
  return {};
}

}  // namespace tolk
