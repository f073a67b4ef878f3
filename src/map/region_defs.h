// Region definitions (what never changes about a region during a game) and the map: their table and the sea lanes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/shared_records.h"
#include "core/trigonometry.h"
#include "core/uid_objects.h"
#include "definitions/doodads.h"

namespace tolk {

class TTerrainDef;
class TTradeAreaInfo;

// A region as defined by its file. Read-only once the map is loaded, except
// the attachments that other modules set once at start-up.
class TRegionDef : public TUIDObject {
 public:
  static constexpr int32_t UILookupCount = 9;

  TRegionDef();

  // UID, Kind and Name come from TUIDObject: Kind 1 marks a region closed for ever.
  int32_t TerrainType = 0;  // as defined; read through GetTerrainType
  std::string Bitmap;
  std::string WinterBmp;
  std::string FileName;
  int32_t X = 0, Y = 0;              // anchor point
  int32_t CenterX = 0, CenterY = 0;  // distances and path costs measure from here
  int32_t SprFacing = 0;             // 0..7, in steps of 45 degrees
  int32_t StraitBlock = 0;
  int32_t FixedSprite = 0;
  TListCoo DisplayCoos;
  TListCoo Polygon;
  std::vector<TPoint> PolygonPoints;  // the outline for the point-in-polygon test
  TSegments Segments;                 // the outline, closed
  TIntList AdjacencyList;             // every Adjacency value in file order, duplicates and -1 kept
  TTriangles Triangles;
  TRegionLinks Links;                 // each adjacent region once; JumpLink holds the crossing terrain, -1 none
  TDoodads Doodads;
  int32_t PolyMinX = 0, PolyMinY = 0, PolyMaxX = 0, PolyMaxY = 0;
  int32_t PolyWidth = 0, PolyHeight = 0;
  int32_t DisplayMinX = 0, DisplayMinY = 0, DisplayMaxX = 0, DisplayMaxY = 0;
  // The areas the region belongs to, -1 none; set when the areas attach the regions.
  int32_t GrandAreaUID = -1, MidAreaUID = -1, OverlayAreaUID = -1;
  // Set by the economy at start-up; not owned.
  TTradeAreaInfo* TradeAreaInfo = nullptr;
  bool IsTradeHub = false;
  std::vector<TTradeAreaInfo*> TradeAreas;
  int32_t WeatherArea = -1;
  // The colonial area the region belongs to, -1 none; set by the colonial module.
  int32_t ColonialAreaUID = -1;
  TDoubleList TransLinks;
  std::array<int32_t, UILookupCount> UILookups;
  int32_t UILookup = -1;
  // Each faction's own naval stack position in the region: slot i of the
  // display points belongs to the faction whose UID FleetSlotOwners[i]
  // holds, -1 when free; used only when UsesFleetSlots is set.
  static constexpr int32_t FleetSlotCount = 10;
  std::array<int32_t, FleetSlotCount> FleetSlotOwners;
  bool UsesFleetSlots = false;

  // The current terrain: the shared region state may override the defined one during a game.
  int32_t GetTerrainType() const;
  void SetTerrainType(int32_t terrainUID) { TerrainType = terrainUID; }
  // The terrain definition of GetTerrainType; nullptr (logged by the table) when there is none.
  TTerrainDef* GetTerrainDef() const;
  const std::string& GetBitmap() const { return Bitmap; }
  const std::string& GetWinterBitmap() const { return WinterBmp; }
  // SprFacing x 45, in degrees.
  int32_t GetFacingAngle() const { return SprFacing * 45; }
  // Re-reads the display points from the region's own file in the regions
  // folder (a live-editing aid); nothing happens when the file is missing.
  void ReloadDisplayCoos();

  // The folder the definition was read from (its file lives there).
  std::string SourceFolder;
};

// The current terrain of a region defined with that terrain, given the
// terrains of its dynamic graphics in order (-1 where a graphic sets none):
// the last one set wins, else the defined one.
int32_t ResolveTerrainType(int32_t definedTerrain, const std::vector<int32_t>& dynTerrains);

// The table of region definitions, UID = index, and the sea lanes of Map.ini.
class TMap : public TUIDObjectList {
 public:
  // Loads the regions of the folder (the cache when there is one), then the
  // lanes of the GameData folder's Map.ini.
  explicit TMap(const std::string& regionsFolder);
  // An empty map; tests and tools fill it with the loaders below.
  TMap();
  ~TMap() override;

  // Regions.Cached of the folder when it exists, else its region files.
  void LoadCachedRegions(const std::string& folder);
  // Every "*.rgn" file of the folder (not its subfolders), one region each.
  void LoadRegionFiles(const std::string& folder);
  // The sea lanes of a Map.ini file.
  void LoadFromFile(const std::string& path);

  int32_t Add(std::unique_ptr<TRegionDef> def);
  // True when every item exists and item i carries UID i.
  bool IsUIDSequenceValid() const;
  // The region of that UID (a direct index); nullptr, with a critical line, outside the table.
  // (Inline for a region found at its index, the usual case: the rules ask it millions of times a turn.)
  TRegionDef* Get(int32_t uid) const {
    TUIDObject* item = TUIDObjectList::Get(uid);
    return item && item->UID == uid ? static_cast<TRegionDef*>(item) : ReportMissingDef(uid);
  }
  // The lowest index of a region whose outline holds the point; -1 when none.
  int32_t GetRegionAtPoint(int32_t x, int32_t y) const;
  // The region where lane number lane begins / ends; -1 for a bad lane number.
  int32_t GetSeaLaneOrigin(int32_t lane);
  int32_t GetSeaLaneDestination(int32_t lane);

  const std::string& GetRegionsFolder() const { return regionsFolder_; }

  TIntList LaneTypes;
  std::vector<std::string> LaneNames;
  TCooCollection Lanes;
  TIntList LaneOrigins;       // empty until first asked for
  TIntList LaneDestinations;  // empty until first asked for
  TIntList TradeHubRegions;   // filled by the economy

 protected:
  std::string regionsFolder_;

 private:
  // Get's answer outside the table, or for another region at that index: nullptr, with its critical line.
  TRegionDef* ReportMissingDef(int32_t uid) const;
  void ReadCacheFile(const std::string& file);
  void FinishLoading();
  void ComputeLaneEnds();
  void BuildPointIndex() const;

  // A coarse grid over the regions' bounding boxes, built at the first point
  // query after the table changed: cell c lists, in ascending index, the
  // regions whose box touches it, in gridItems_[gridStarts_[c] .. gridStarts_[c + 1]).
  mutable bool gridValid_ = false;
  mutable int32_t gridCount_ = 0;  // the table's count when the grid was built
  mutable int64_t gridMinX_ = 0, gridMinY_ = 0, gridCellW_ = 1, gridCellH_ = 1;
  mutable int32_t gridCols_ = 0, gridRows_ = 0;
  mutable std::vector<int32_t> gridStarts_;
  mutable std::vector<int32_t> gridItems_;
};

}  // namespace tolk
