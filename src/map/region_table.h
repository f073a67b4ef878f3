// The program-wide region table and the questions asked of the map: terrain, adjacency, crossings, distances.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/colours.h"
#include "map/region_defs.h"

namespace tolk {

class TIntList;
class TMixedDoubleList;
class TTerrainDef;

// Map units per distance unit, over land and over water.
constexpr int32_t LandDistanceScale = 192;
constexpr int32_t WaterDistanceScale = 384;
// Crossing terrains that movement tests may rule out, by number.
constexpr int32_t CrossingTerrain21 = 21;
constexpr int32_t CrossingTerrain26 = 26;

// The region table with the queries of the rest of the program. R, A and B
// are region UIDs; an unknown one is reported by TMap.Get and answers as
// nothing (false, -1, an empty list).
class TRegionDefs : public TMap {
 public:
  // Loads the map of the regions folder, plain names for the languages
  // whose fonts lack accents, then attaches the regions to the areas.
  explicit TRegionDefs(const std::string& regionsFolder);
  // An empty table; tests and tools fill it through the loaders.
  TRegionDefs() = default;

  // ---- Terrain (the current terrain of each region) ----
  TTerrainDef* GetTerrainDef(int32_t r) const;
  std::string GetTerrainName(int32_t r) const;
  // The terrain's hide bonus of that weather (its per-weather table).
  int32_t GetTerrainTableValue(int32_t r, int32_t index) const;
  // Land and water by the terrain's Kind; a region whose terrain the table
  // lacks is neither.
  bool IsLandRegion(int32_t r) const;
  bool IsWaterRegion(int32_t r) const;
  bool IsClosedToShips(int32_t r, int32_t weather) const;
  bool IsOpenWater(int32_t r, int32_t weather) const;
  bool IsRiverRegion(int32_t r) const;
  bool IsOceanRegion(int32_t r) const;
  // The terrain's map colour; with dimmed, its alpha at most 90.
  TColour GetTerrainColor(int32_t r, bool dimmed) const;
  // The front end's region texture, the same for every region.
  std::string GetRegionTexture(int32_t r) const;

  // ---- Adjacency and crossings ----
  // A's first link to B is usable: no crossing, or one not ruled out.
  bool RegionAreLinked(int32_t a, int32_t b, bool noCrossing21, bool noCrossing26) const;
  // The crossing terrain on A's first link to B when it is a crossing terrain; nullptr otherwise.
  TTerrainDef* GetCrossing(int32_t a, int32_t b) const;
  int32_t GetCrossingUID(int32_t a, int32_t b) const;
  // The terrain type of the crossing on A's first link to B; -1 without a link or a crossing.
  int32_t GetCrossingType(int32_t a, int32_t b) const;
  // Regions that both link to, in A's link order.
  void GetCommonRegion(int32_t a, int32_t b, TIntList& out) const;
  void GetAdjLandRegionsList(int32_t r, TIntList& out, bool ignoreCrossings) const;
  int32_t CountAdjLandRegions(int32_t r, bool ignoreCrossings) const;
  // Linked water regions an ocean mover (or any water mover) can enter now.
  void GetAdjWaterRegionsList(int32_t r, TIntList& out, bool oceanMover) const;
  // The terrain of the n-th (from 0) region of the all-water list; -1 past its end.
  int32_t GetAdjWaterTerrain(int32_t r, int32_t n) const;
  bool IsCoastalRegion(int32_t r) const;
  void CountAdjWaterByTerrain(int32_t r, int32_t& ocean, int32_t& coastal, int32_t& river) const;
  bool HasSeaAccess(int32_t r) const;
  // R for land; for water the linked land region with the nearest centre, or R.
  int32_t GetNearestAdjLand(int32_t r) const;
  // R and every region within steps link steps, in discovery order, the
  // exclusion's regions left out (but R); appended to out, emptied first with clear.
  void GetRegionsList(int32_t r, TIntList& out, int32_t steps, bool clear, const TIntList* exclusion) const;
  // The same listing of R within steps (out emptied first, nothing excluded),
  // with the length the list had after each pass: the regions exactly d
  // steps away are those from ringEnds[d - 2] (1, R alone, for d = 1) up to
  // ringEnds[d - 1]. A pass that found nothing new ends the listing, so
  // ringEnds may hold fewer than steps entries: the rings past it are empty.
  void GetRegionRings(int32_t r, TIntList& out, int32_t steps, std::vector<int32_t>& ringEnds) const;

  // ---- Distances and links ----
  // Between the centres; scaled, in distance units by land, water or both.
  int32_t GetDistance(int32_t a, int32_t b, bool scaled) const;
  // The value of the key in R's trans-links; -1 when absent.
  int32_t GetTransLink(int32_t r, int32_t key) const;

  // ---- Answers kept for a walk over the whole map ----
  // Opens a stretch of read-only questions (nothing in it changes a terrain, a link or the table) in which
  // GetAdjLandRegionsList(r, out, true) answers from a kept list of each region's land neighbours and
  // KeptIsWaterRegion from a kept kind. True when opened: every region is found at its UID's place, with its
  // current terrain found at its own place in the terrain table, and each link leads into the table, so the full
  // look-ups would write no line. The lists are kept from one stretch to the next and made again when a region's
  // kind or number of links is no longer the one they were made with (a region's links are only ever appended to).
  // False, nothing opened, on a map whose look-ups would write a line: the callers then ask the full questions,
  // which write them.
  bool OpenKeptLandLinks() const;
  void CloseKeptLandLinks() const;
  // IsWaterRegion(r) for a region of the table, while the kept lists are open.
  bool KeptIsWaterRegion(int32_t r) const { return keptKinds_[static_cast<size_t>(r)] != 0; }

  // ---- Editor aids ----
  // UID and name of every region whose name starts with the prefix (any case), in UID order.
  void FindRegionsByName(const std::string& prefix, TMixedDoubleList& out) const;
  // Writes display point Coo<index> of R's region file; a message when the file is not found.
  void EditRegionCoo(int32_t r, int32_t index, int32_t x, int32_t y) const;

  // ---- The map editor's region files (map_editor_keys.cpp writes through it) ----
  // R's region file: the regions folder's file named by R's UID and name,
  // else the first file "R*.rgn" whose own number is R; empty when none.
  // exactPath gets the path under the exact name, found or not.
  std::string FindRegionFile(int32_t r, std::string& exactPath) const;

 private:
  // The listing of GetRegionsList; passEnds, when given, gets the list's length after each pass.
  void ListRegionsByPass(int32_t r, TIntList& out, int32_t steps, bool clear, const TIntList* exclusion,
                         std::vector<int32_t>* passEnds) const;

  // The kept land neighbours: region r's are keptLands_[keptStarts_[r]] up to keptLands_[keptStarts_[r + 1]], in
  // link order; keptKinds_[r] is 0 for land, 1 for water; keptLinkCounts_[r] the links they were made from.
  mutable std::vector<uint8_t> keptKinds_;
  mutable std::vector<int32_t> keptLinkCounts_;
  mutable std::vector<int32_t> keptStarts_;
  mutable std::vector<int32_t> keptLands_;
  mutable bool keptOpen_ = false;
};

// The program-wide region table, built by the start-up after the areas.
extern std::unique_ptr<TRegionDefs> RegionDefs;
// Builds RegionDefs from RegionsFolder.
void CreateRegionDefs();
// Frees RegionDefs (the main window's close, and tests).
void ResetRegionDefs();

}  // namespace tolk
