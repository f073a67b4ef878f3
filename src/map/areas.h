// Areas and theaters: the named region lists above the region (Grand, Mid and overlay areas) and the theater list.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/colours.h"
#include "core/int_lists.h"

namespace tolk {

class TMap;
class TTradeAreaInfo;

// Hierarchy levels with a fixed meaning; the data may use any other value
// at or below 1 for its own groupings (trade areas, script areas...).
constexpr int32_t AreaHierarchyGrand = 1;
constexpr int32_t AreaHierarchyMid = 0;
constexpr int32_t AreaHierarchyOverlay = -2;
// Kinds: land, naval, or not given (decided from the regions when attached).
constexpr int32_t AreaKindLand = 0;
constexpr int32_t AreaKindNaval = 2;
constexpr int32_t AreaKindNotGiven = -1;
// A second label point that the data did not give.
constexpr int32_t AreaCooNotGiven = -1000;
// In a region list, this sign and an area UID stand for that area's regions.
constexpr char SubAreaSign = '\xA7';

// A named list of region UIDs (its items, in list order, duplicates allowed)
// with a hierarchy level and the display and opponent data that go with it.
class TArea : public TIntList {
 public:
  TArea();

  int32_t UID = -1;  // = its index in the table
  std::string Name;  // the ext FullName when given
  int32_t Hierarchy = -1;  // never above 1
  TColour Color = 0;
  int32_t Kind = AreaKindNotGiven;
  std::string InternalName;
  int32_t OverallHarshness = 0;  // of the theater, for the computer opponent
  bool IsSouth = false;          // the harshness is given for the southern hemisphere
  std::string OutlineImg;
  std::string SmlOutlineImg;
  std::string MedOutlineImg;
  int32_t CooX = 0, CooY = 0;  // label point
  int32_t Coo3X = AreaCooNotGiven, Coo3Y = AreaCooNotGiven;
  int32_t CachePriority = 0;  // image cache priority of its regions
  TIntList SubAreas;          // the areas inserted into this one by the sub-area sign
  bool IsAllWater = false;    // a Grand Area without any land region

  // ---- The computer opponent's theatre record, set on a faction's own copies of the theatres ----
  TIntList AIRegions;  // the core regions; the area's own list is the widened region list
  std::vector<TArea*> OverlappingAreas;  // the faction's other theatres of the level sharing a region; not owned
  int32_t OwnPowLand = 0, OwnPowNav = 0;  // own units in the widened regions
  int32_t OppPowLand = 0, OppPowNav = 0;  // enemy units in the widened regions
  int32_t OwnLandCoreValue = 0;      // own land units in the core regions, state percentages 100, 75, 50, 25, 10
  int32_t OwnLandCoreValueFull = 0;  // the same with all-zero percentages
  int32_t OwnNavCoreValue = 0;
  int32_t OppLandCoreValue = 0, OppNavCoreValue = 0;
  int32_t LeaderValue = 0;
  int32_t LightElements = 0;  // land elements of the sub-types 0 to 3 in the core regions
  int32_t HeavyElements = 0;  // of the sub-types 4 and 5
  int32_t TransportPoints = 0;
  int32_t GarrisonDensity = 0;
  double LandRatio = 1.0, NavRatio = 1.0, LandCoreRatio = 1.0, NavCoreRatio = 1.0;
  int32_t InitialOverallThreat = 0;
  // Special regions (region UIDs, -1 none).
  int32_t MaxNeedRegion = -1, MaxValueRegion = -1, MaxPickRegion = -1, HQRegion = -1, NavalGatheringRegion = -1;
  int32_t StratValueOwn = 0, StratValueAll = 0;
  bool StagingEnabled = false;
  // The other theaters holding a region linked to one of a theater's
  // regions, in area order; empty for an area that is not a theater. Not owned.
  std::vector<TArea*> NeighbourAreas;
  // The trade area the economy module made of this area; nullptr when none. Not owned.
  TTradeAreaInfo* TradeAreaInfo = nullptr;

  std::string ListText;  // the region list as text

  using TIntList::Contains;
  // Linear search of the listed regions.
  bool Contains(int32_t regionUID) const { return TIntList::Contains(regionUID, false); }
  bool IsLandArea() const { return Kind == AreaKindLand; }
  bool IsGrandArea() const { return Hierarchy == AreaHierarchyGrand; }
  int32_t GetRegionsNb() const { return Count(); }
  // The listed land regions of the program-wide region table; with
  // aiRegions, counted over AIRegions instead.
  int32_t CountLandRegions(bool aiRegions) const;
  // The listed region of highest importance in the game; -1 for an empty area.
  int32_t GetMostImportantRegion() const;
  // Appends the regions within steps link steps of the first region (that
  // region again first, exclusion's regions left out), keeping the existing
  // ones first; with rebuildText, ListText follows.
  void SetToRadius(int32_t steps, bool rebuildText, const TIntList* exclusion);
  // ListText := every listed UID followed by "|".
  void RebuildListText();
  // Whether the region is one of the core regions. The computer opponent asks it for every stack of a faction in
  // each of its passes: once the core regions are noted, a region of no negative UID is answered from its mark.
  bool InAIRegions(int32_t regionUID) const {
    if (aiRegionsNoted_ && regionUID >= 0)
      return static_cast<size_t>(regionUID) < aiRegionMarks_.size() && aiRegionMarks_[static_cast<size_t>(regionUID)];
    return AIRegions.Contains(regionUID, false);
  }
  // Marks the core regions as they are now for InAIRegions. AIRegions must not change while they stay marked:
  // copying another area's core regions through CopyFrom drops the marks.
  void NoteAIRegions();
  // The theatre record reset: ratios 1.0, region references -1, everything else 0 or empty.
  void InitAIFields();
  // Copies the integers; from another area also UID, Name, Hierarchy,
  // Color, Kind, InternalName, OverallHarshness, SubAreas and AIRegions.
  void CopyFrom(const TIntList& source) override;

 private:
  bool aiRegionsNoted_ = false;
  std::vector<uint8_t> aiRegionMarks_;  // by region UID: 1 for a core region
};

// The area table: index = area UID.
class TAreas {
 public:
  // An empty table.
  TAreas();
  // Loads Areas.ini, resolves the sub-areas, reads the ext infos, then
  // builds the cache priorities.
  TAreas(const std::string& areasFile, const std::string& extInfosFile);
  TAreas(const TAreas&) = delete;
  TAreas& operator=(const TAreas&) = delete;

  // Reads an AreasExtInfos.ini over the loaded areas.
  void LoadExtendedInfos(const std::string& path);

  int32_t Count() const { return static_cast<int32_t>(areas_.size()); }
  // Takes ownership; the index, or -1 for a null area.
  int32_t Add(std::unique_ptr<TArea> area);
  // The area at index uid; nullptr with an error line outside the table.
  TArea* Get(int32_t uid) const;
  // The area whose UID field matches (linear); nullptr when none.
  TArea* GetByUID(int32_t uid) const;
  // True when the area lists the region; false with an error line for a bad area.
  bool RegionInList(int32_t areaUID, int32_t regionUID) const;
  // The region's Grand / Mid Area in the program-wide region table; nullptr
  // for a region without one or unknown to the table.
  TArea* GetGrandArea(int32_t regionUID) const;
  TArea* GetMidArea(int32_t regionUID) const;
  // The largest CachePriority among the areas listing the region, 0 when none.
  int32_t GetCachePriority(int32_t regionUID) const;
  // Rebuilds the cache priorities from the areas' lists.
  void BuildCachePriorities();
  // Appends the other areas of the same hierarchy sharing a region with the
  // area, in area order.
  void GetOverlappingAreas(const TArea& area, std::vector<TArea*>& out) const;
  // Appends the candidates (once each), other than the area, of its
  // hierarchy (and of hierarchy when not -1), owning a region linked to one
  // of the area's regions. Candidates by pointer, or by area UID.
  void GetAdjacentAreas(const TArea& area, const std::vector<TArea*>& candidates, std::vector<TArea*>& out,
                        int32_t hierarchy) const;
  void GetAdjacentAreas(const TArea& area, const TIntList& candidates, std::vector<TArea*>& out,
                        int32_t hierarchy) const;

  // Attaches the regions of the map to their Grand, Mid and overlay areas,
  // decides the kinds left open, and checks that every region that can be
  // entered has one Grand and one Mid Area. Items naming no region of the
  // map are dropped from the areas first.
  void AttachRegions(TMap& map);

  std::vector<std::unique_ptr<TArea>>::const_iterator begin() const { return areas_.begin(); }
  std::vector<std::unique_ptr<TArea>>::const_iterator end() const { return areas_.end(); }

 private:
  void LoadFromFile(const std::string& path);
  void ExpandSubAreas();
  void FillRegionLists();
  void DropRegionsBeyond(const TMap& map);
  void CheckUIDSequence() const;
  TArea* AreaOfRegion(int32_t regionUID, bool grand) const;

  std::vector<std::unique_ptr<TArea>> areas_;
  // Region UID and its priority, ascending by UID, only for priorities other
  // than 0: a huge region number in the data costs one entry, not an array.
  std::vector<std::pair<int32_t, int32_t>> cachePriorities_;
};

// The Grand Areas (hierarchy 1) in area order; index = theater number. The
// areas belong to the area table.
class TTheaters {
 public:
  // Appends every Grand Area of the table, in area order.
  void Fill(const TAreas& areas);
  void Clear() { theaters_.clear(); }
  int32_t Count() const { return static_cast<int32_t>(theaters_.size()); }
  // nullptr with an error line outside the list.
  TArea* Get(int32_t index) const;
  // The theater number of the area, -1 when absent.
  int32_t IndexOf(const TArea* area) const;
  // The theater that is the region's Grand Area; nullptr when none.
  TArea* GetTheaterOfRegion(int32_t regionUID) const;

  std::vector<TArea*>::const_iterator begin() const { return theaters_.begin(); }
  std::vector<TArea*>::const_iterator end() const { return theaters_.end(); }

 private:
  std::vector<TArea*> theaters_;
};

// The program-wide tables, built by the start-up before the region table.
extern std::unique_ptr<TAreas> Areas;
extern std::unique_ptr<TTheaters> Theaters;
// Builds Areas from AreasFile and AreasExtInfosFile, then Theaters from it.
void CreateAreasAndTheaters();
// Frees the theaters, then the areas (for tests).
void ResetAreasAndTheaters();
// RegionInList of the program-wide table; before it is built, every area
// UID is out of bounds.
bool AreasRegionInList(int32_t areaUID, int32_t regionUID);
// The region table's attach step: AttachRegions of the program-wide table.
// Without an area table it logs a warning and attaches nothing.
void AttachRegionsToAreas(TMap& map);

}  // namespace tolk
