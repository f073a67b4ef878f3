// The shared state of every region (stocks, population, summaries of all factions' stacks and structures) and the game's table of them, with the queries and rules over it.
#pragma once
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file_parser.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/shared_records.h"
#include "core/uid_objects.h"
#include "map/structure.h"

namespace tolk {

class BlockLines;
class TArea;
class TBlockKeys;
class TBlockWriter;
class TFaction;
class TFactions;
class TGameSim;
class TGroup;
class TListGroups;
class TRegionCmn;
class TRegionCmns;
class TRegion;
class TRegionDef;
class TStrucDef;
class TSubUnit;
class TUnit;
struct TPowerScope;

// A summary of one faction's standing in a region, rebuilt with the shared
// state; the same record serves as one point of a region's drawn border.
class TRegionInfos {
 public:
  explicit TRegionInfos(TRegionCmn* common);

  // A record's memory is kept when it is freed and given to the next record
  // made: a game load frees the standing records of every region and the
  // first rebuild makes them again, and the general allocator took longer
  // over each of these small blocks than the record's own making.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;
  // Whether freed records' memory is kept (not in a build that checks memory use).
  static bool KeepsFreedMemory();

  // ---- Cached values (worked out on first use) ----
  // Land detection of Faction in the region, allies included.
  int32_t GetDetectLand();
  int32_t GetDetectSea();
  // Faction's units in the region that consume supply.
  int32_t GetSupplyUsersNb();

  // ---- Fields ----
  int32_t DetectLandCache = -1;   // -1: not computed
  int32_t DetectSeaCache = -1;    // -1: not computed
  int32_t SupplyUsersCache = -1;  // -1: not computed
  TRegionCmn* Common;             // the region common it belongs to; not owned
  int32_t RegionUID = -1;
  TFaction* Faction = nullptr;  // the faction described, or the border's owner; not owned
  int32_t Control = 0;
  int32_t Loyalty = 0;
  uint8_t BorderKind = 0;  // borders: 0 nothing, 1 coast or edge, 2 inner line, 3 frontier
  int32_t ColonialPen = 0;
  int32_t ColStatus = -1;
  int32_t HasDecision = 0;
};

// Who holds the victory points of a region.
struct TVPInfos {
  int32_t RegionUID = -1;
  int32_t HolderUID = -1;  // the holder faction's UID; -1 none
  int32_t VP = 0;
};

// One faction's battle of the day in a region: its UID and its battle summary as text.
struct TBattleItem {
  int32_t FactionUID = -1;
  std::string Summary;
};

// The shares one faction takes from another it absorbs, in percent, and the
// area absorbed (-1 for everything).
struct TAbsorbParams {
  int32_t PercMatAssets = 0;
  int32_t PercImmatAssets = 0;
  int32_t PercLoy = 0;
  int32_t PercMC = 0;
  int32_t PercColPen = 0;
  int32_t PercLand = 0;
  int32_t PercNav = 0;
  int32_t AreaUID = -1;
};

// The one shared record of a region: what every faction sees of it. UID is
// the region's UID and Name the region's name.
class TRegionCmn : public TUIDObject {
 public:
  TRegionCmn(int32_t uid, TRegionCmns* commons);
  ~TRegionCmn() override;
  TRegionCmn(const TRegionCmn&) = delete;
  TRegionCmn& operator=(const TRegionCmn&) = delete;

  // ---- Saving ----
  // Empties list, then writes the {GlobalRegionData} block.
  bool Serialize(TextLines& list) const;
  bool Serialize(TBlockWriter& writer) const;
  // Reads a {GlobalRegionData} block; a failed read changes nothing.
  bool UnSerialize(const BlockLines& lines);
  // The same, with the block's key lines found already (by whoever read its UID).
  bool UnSerialize(const BlockLines& lines, const TBlockKeys& keys);
  // The dynamic graphics as saved: "NULL", or every entry from the last to the first, each followed by "§".
  std::string GetDynGraphicsText() const;
  void SetDynGraphicsText(std::string_view text);

  // ---- Getters and setters ----
  TRegionDef* GetDef() const;
  // Stocks and production bases never go below 0.
  void SetSupplyStock(int32_t value);
  void SetAmmoStock(int32_t value);
  void SetPowerStock(int32_t value);
  void SetMoneyProd(int32_t value);
  void SetWSUProd(int32_t value);
  void SetConsProd(int32_t value);
  // Clamps the stored loyalty to -1..100 in place, hence not const.
  int32_t GetLoyalty();
  void SetLoyalty(int32_t value);
  // Brings a stored level above 3 back to 3 in place, hence not const.
  int32_t GetDevLevel();
  void SetDevLevel(int32_t level);
  void SetDevelopment(int32_t value);
  TGroup* GetGroupByUID(int32_t factionUID, int32_t groupUID) const;
  int32_t CountSupplyUsers(TFaction* faction) const;

  // ---- Update passes and dynamic graphics ----
  // flags: RegionUpdateGroups and/or RegionUpdateStructures rebuild the summaries.
  bool Update(int32_t flags);
  void CalcOwner();
  void CalcBorders(bool force);
  void AddDynGraphic(const std::string& image, const std::string& altImage, int32_t terrainUID, int32_t x,
                     int32_t y, const std::string& tooltip, int32_t layer);
  // Removes every entry that contains text.
  void RemDynGraphic(std::string_view text);
  void BuildDynGraphics();
  bool IsOpenRegion() const;

  // ---- Population and society ----
  // Recomputes PopTotal from the classes under the social rules, hence not const.
  int32_t GetPopTotal();
  int32_t GetPopTotalRaw() const;
  void SetPopTotalRaw(int32_t value);
  void ClearPopulation();
  void SetAristocrats(int32_t value);
  void SetUpperClass(int32_t value);
  void SetMiddleClass(int32_t value);
  void SetWorkers(int32_t value);
  void SetPeasants(int32_t value);
  void SetServiles(int32_t value);
  int32_t GetAristocratsPct();
  int32_t GetUpperClassPct();
  int32_t GetMiddleClassPct();
  int32_t GetWorkersPct();
  int32_t GetPeasantsPct();
  int32_t GetServilesPct();
  void SetEducation(int32_t value);
  void SetMilitancy(int32_t value);
  void SetContentment(int32_t value);
  // True when the whole amount was applied to the flagged classes.
  bool ChgPopByClass(int32_t amount, bool serviles, bool peasants, bool workers, bool middleClass, bool upperClass,
                     bool aristocrats);
  // ethnicUID and religionUID -1 leave the shares alone.
  void ChgPopulation(int32_t amount, int32_t ethnicUID, int32_t religionUID);
  // Weights per class; perTenThousand divides by 10000 instead of 100.
  void ChgMilitancyByClass(int32_t serviles, int32_t peasants, int32_t workers, int32_t middleClass,
                           int32_t upperClass, int32_t aristocrats, bool perTenThousand);
  void ChgContentmentByClass(int32_t serviles, int32_t peasants, int32_t workers, int32_t middleClass,
                             int32_t upperClass, int32_t aristocrats, bool perTenThousand);
  void ChgEducationByClass(int32_t serviles, int32_t peasants, int32_t workers, int32_t middleClass,
                           int32_t upperClass, int32_t aristocrats, bool perTenThousand);
  void ChgPopDataByEthnic(int32_t ethnicUID, int32_t contentment, int32_t education, int32_t militancy);
  void ChgPopDataByReligion(int32_t religionUID, int32_t contentment, int32_t education, int32_t militancy);
  int32_t GetOwnerHeldPop();
  int32_t GetControlHeldPop();
  // The region's structures' staff needs of peasants (A), workers (B) and middle class (C).
  int32_t GetStrucPopCapA() const;
  int32_t GetStrucPopCapB() const;
  int32_t GetStrucPopCapC() const;
  // The sums over the region's structures of their staffing numbers.
  void GetStrucStaffing(TStaffing& out) const;
  int32_t GetUpperMobilityCap(bool fullCityLevel) const;
  // A movement speed percentage by development level.
  int32_t GetDevMoveSpeed();
  // The people who live in the town: each class counted by its urban share
  // (aristocrats 90, upper class 100, middle class 90, workers 90, peasants 0,
  // serviles 25 percent), rounded.
  int32_t GetUrbanPop();

  // ---- Fields (UID and Name are the base's) ----
  TRegionCmns* Commons;       // the table holding the record; not owned
  TFaction* Owner = nullptr;  // set by CalcOwner; not owned
  int32_t SupplyStock = 0, AmmoStock = 0, PowerStock = 0;
  int32_t SupplyProd = 0, AmmoProd = 0, PowerProd = 0;
  int32_t MoneyProd = 0, WSUProd = 0, ConsProd = 0;
  int32_t Loyalty = -1;  // -1..100, -1 none
  int32_t DevLevel = 0;  // 0..3 (4 may be stored at development 100)
  int32_t Development = 0;
  std::string PlannedCityName;
  int32_t LegitOwnerUID = -1;
  TFaction* LegitOwner = nullptr;  // resolved from LegitOwnerUID; not owned
  int32_t PopTotal = 0;
  int32_t Aristocrats = 0, UpperClass = 0, MiddleClass = 0, Workers = 0, Peasants = 0, Serviles = 0;
  int32_t Education = 0, Militancy = 0, Contentment = 0;
  int32_t PopBehavior = 0;  // -2 enthusiast .. 7 severe revolt
  // Supply flow of the turn: received and sent, by land then the second set.
  int32_t SupplyIn = 0, SupplyOut = 0, AmmoIn = 0, AmmoOut = 0, PowerIn = 0, PowerOut = 0;
  int32_t SupplyIn2 = 0, SupplyOut2 = 0, AmmoIn2 = 0, AmmoOut2 = 0, PowerIn2 = 0, PowerOut2 = 0;
  // Every faction's stacks in the region: a list of references, never null.
  std::unique_ptr<TListGroups> Groups;
  TStructures Structures;       // every faction's structures in the region; references only
  TOwningList<TRegionInfos> Infos;    // one per faction with a record of the region
  // The top colonist among the standing records, as TRegionCmns::GetTopColonialFaction finds it: the position of
  // its record in Infos (-1: none), kept while Infos holds TopColonialCount records and until the region's standing
  // records are rebuilt, which drops it (TopColonialCount -1). A working value, not saved.
  int32_t TopColonialIndex = -1;
  int32_t TopColonialCount = -1;
  TOwningList<TRegionInfos> Borders;  // one per outline point
  TSupplyInfos SupplyInfos;
  int32_t OverlaySet = 0, OverlayValue = 0;
  uint8_t HostMark = 0;
  bool Threatened = false;
  bool Surrendered = false;  // its garrison gave in this turn  // enemies stand at its structures that only pillagers keep from taking
  int32_t FogCache = -1;  // -1 not computed, 0 clear, 1 in fog
  int32_t CollectionPointCache = -1;  // -1 not computed; else the faction's collection-point state
  TIntList LaneSources, LaneTargets;
  int32_t LaneCapacity = 0;
  int32_t LanePairCapacity = 0;
  int32_t Forage = 0;  // 1 pillaged
  int32_t VP = 0;
  int32_t BlockState = 0;    // 0 open, 1 blocked, 2 blocked for good
  int32_t TransportLvl = 0;  // 0 none .. 5 major road; 131, 132 destroyed railroads
  uint8_t SupplyMark = 0;
  int32_t SupplyCall = 0, AmmoCall = 0, PowerCall = 0;
  int32_t CityStyle = 0;  // -1: the region definition's
  std::vector<TBattleItem> Battles;
  TDoubleList Religions;      // religion UID to share in percent
  TDoubleList Ethnics;        // ethnic group UID to share in percent
  TDoubleList ResSites;       // resource kind to sites
  TDoubleList ResDiscovered;  // resource kind to sites discovered
  std::vector<std::string> DynGraphics;
  std::vector<std::string> DynImage, DynAltImage;
  std::vector<int32_t> DynTerrain, DynX, DynY;
  std::vector<std::string> DynTooltip;
  std::vector<int32_t> DynLayer;
  // What the last militancy, contentment and education checks changed, shown
  // to the player; working values, not saved.
  int32_t MilitancyChg = 0, PoliceMilitancyChg = 0, PoliceContentmentChg = 0;
  int32_t ContentmentChgByClass = 0, ContentmentChgByMilitancy = 0, ContentmentChgByReligion = 0,
          ContentmentChgByEthnic = 0;
  int32_t EducationChg = 0;
  // ---- Stocks by kind: 0 supply, 1 ammunition, 2 power ----
  int32_t StockOfKind(int32_t kind) const { return kind == 0 ? SupplyStock : kind == 1 ? AmmoStock : PowerStock; }
  void SetStockOfKind(int32_t kind, int32_t value) {
    if (kind == 0)
      SetSupplyStock(value);
    else if (kind == 1)
      SetAmmoStock(value);
    else
      SetPowerStock(value);
  }

};

// One faction's record and standing of each region, found once for a pass over the map that asks the detection of
// many regions and of each one's neighbours. A kept pair stands while no record of the faction is freed and no
// region's standing records are rebuilt (a region summary update), which a pass that only reads never does. A region
// whose record cannot be made, or that has no shared record, is never kept: asked again, it reports again.
struct TDetectionMemo {
  struct Found {
    TRegion* Record = nullptr;      // nullptr: not found yet
    TRegionInfos* Infos = nullptr;  // nullptr: the faction has no standing there
  };
  const TFaction* Faction = nullptr;
  std::vector<Found> Regions;
  // Whole detection levels kept by GetKeptDetectionLevel, index = region UID x 3 + medium, the level + 1 (0: not
  // kept). A kept level also takes each record's air reconnaissance and each standing's detection as they stood,
  // which a pass that writes blocks never changes.
  std::vector<int32_t> Levels;
  // The land and sea detection of each kept region's standing, index = region UID x 2 + (1 for the sea), the value
  // + 1 (0: not asked yet). A standing works its detection out once and keeps it until it is rebuilt, which the
  // pass never does: the neighbours of every region asked take it from here instead of from the standing.
  std::vector<int32_t> Raw;
  // Where the caller keeps the main unit class of the stack asked about next, when it keeps it for the stack over
  // passes that change no stack (every view of a set of files asks it of the same stacks): UnknownStackClass until
  // the class is worked out once, then the class. nullptr: the class is worked out whenever it is needed.
  static constexpr int32_t UnknownStackClass = INT32_MIN;
  int32_t* StackClass = nullptr;
  // The index + 1 of each region's theater in the theater list, index = region UID (0: not found yet). A region's
  // theater is the same whoever views and no pass with a memo changes the theaters, so it is kept over a change of
  // faction too; only a theater found is kept, so a region without one is reported at every stack asked about.
  std::vector<int32_t> Theaters;
};

// Where a walk of the unit values over a list of regions takes each unit's power from, instead of asking the unit
// (a caller that keeps the powers across walks), given the walk's power scope.
class TUnitPowerSource {
 public:
  virtual int32_t Of(const TUnit& unit, TPowerScope& scope) = 0;

 protected:
  ~TUnitPowerSource() = default;
};

// The shared records of all regions, index = region UID. Owns its records.
class TRegionCmns : public TUIDObjectList {
 public:
  // One record per region of the program-wide region table. factions is the
  // root object's factions list.
  TRegionCmns(TGameSim* gameSim, TFactions* factions);
  ~TRegionCmns() override;

  // ---- The table ----
  int32_t Add(std::unique_ptr<TRegionCmn> common);
  // The record of the region; nullptr outside the table, logged. (Inline:
  // the rules ask for a region's record millions of times a turn.)
  TRegionCmn* Get(int32_t regionUID) const {
    if (regionUID < 0 || regionUID >= Count()) return ReportMissingCommon(regionUID);
    return static_cast<TRegionCmn*>(TUIDObjectList::Get(regionUID));
  }
  // As Get; in full-debug mode a record whose UID differs is logged and not given.
  // (Inline for a record of its own UID, the usual case.)
  TRegionCmn* Fetch(int32_t regionUID) const {
    TRegionCmn* common = Get(regionUID);
    return common && common->UID != regionUID ? FetchOtherUID(common) : common;
  }
  // The region UID of a {GlobalRegionData} block; -1, logged, when it is
  // missing, not a number or not a region of the table.
  int32_t GetUIDFromSerializedRegion(const BlockLines& lines) const;
  // Reads a {GlobalRegionData} block into the record of its region; a block
  // without a valid region UID is skipped (logged). True when it was read.
  bool ReadSerializedRegion(const BlockLines& lines);
  void Update(int32_t regionUID, int32_t flags);
  TRegionInfos* GetRegionInfos(int32_t regionUID, TFaction* faction) const;
  void GetRegionFactionsList(int32_t regionUID, std::vector<TFaction*>& list) const;

  // ---- Update passes ----
  bool BaseUpdates();
  bool BlockadeUpdates();
  // BaseUpdates, then BlockadeUpdates, whose harbour pass goes straight past the records that the summaries' walk
  // just found with nothing for it to do: on a map of thousands of regions, looking into every record of every
  // faction again once the walk was over waited for memory at nearly each.
  void BaseAndBlockadeUpdates();
  bool TlkLanesUpdates();
  void ClearOverlays();
  void ClearHostMarks();
  void DumpStocks(TextLines& lines) const;

  // ---- Unit values over a list of regions ----
  // The five percentages weigh locked units by lock count 1, 2, 3, 4 and any other.
  int32_t GetFactionUnitsValueInArea(const TIntList& regions, int32_t factionUID, int32_t unitKind, int32_t lock1Pct,
                                     int32_t lock2Pct, int32_t lock3Pct, int32_t lock4Pct,
                                     int32_t lockOtherPct) const;
  // The same, the percentages in that order, with each unit's power taken from the source.
  int32_t GetFactionUnitsValueInArea(const TIntList& regions, int32_t factionUID, int32_t unitKind,
                                     const std::array<int32_t, 5>& lockPcts, TUnitPowerSource& powers) const;
  // The faction's value twice over the same regions and kind, with two sets of those percentages, as two calls of
  // GetFactionUnitsValueInArea one after the other give them: the second takes the units' powers that the first
  // found, unless finding them wrote a log line, which asking again writes again.
  std::pair<int32_t, int32_t> GetFactionUnitsValuesInArea(const TIntList& regions, int32_t factionUID,
                                                           int32_t unitKind, const std::array<int32_t, 5>& firstPcts,
                                                           const std::array<int32_t, 5>& secondPcts) const;
  int32_t GetAlliedUnitsValueInArea(const TIntList& regions, int32_t factionUID, int32_t unitKind, int32_t lock1Pct,
                                    int32_t lock2Pct, int32_t lock3Pct, int32_t lock4Pct,
                                    int32_t lockOtherPct) const;
  int32_t GetEnemyUnitsValueInArea(const TIntList& regions, int32_t factionUID, int32_t unitKind, int32_t lock1Pct,
                                   int32_t lock2Pct, int32_t lock3Pct, int32_t lock4Pct, int32_t lockOtherPct) const;
  // Allied over enemy value around a region, within 0.2 .. 10.
  double GetPowerRatioInArea(TFaction* faction, int32_t regionUID, int32_t linkSteps) const;

  // ---- Force queries over a list of regions (kind -1: any) ----
  int32_t GetNumOfOwnedGroupsInArea(const TIntList& regions, int32_t factionUID, bool skipNonCombat,
                                    int32_t kind) const;
  int32_t GetNumOfEnemyGroupsInArea(const TIntList& regions, int32_t factionUID, bool skipNonCombat,
                                    int32_t kind) const;
  int32_t GetNumOfUnitsSubTypesInArea(int32_t factionUID, const TIntList& regions, bool weighted,
                                      const std::bitset<256>& classes) const;
  int32_t GetNumOfSubUnitsFamiliesInArea(int32_t factionUID, const TIntList& regions, bool weighted,
                                         const std::bitset<256>& families) const;
  int32_t GetNumOfSubUnitsSubTypesInArea(int32_t factionUID, const TIntList& regions, bool flaggedOnly,
                                         bool skipLocked, const std::bitset<256>& classes) const;
  int32_t GetNumOfSupplyUnitsInArea(int32_t factionUID, const TIntList& regions, bool includeNaval) const;
  int32_t GetTransportPointsInArea(int32_t factionUID, const TIntList& regions) const;
  // out and exclusion may be nullptr; out receives the count strongest, strongest first.
  TGroup* GetMostPowEnemyGroupSeen(std::vector<TGroup*>* out, int32_t count, const std::vector<TGroup*>* exclusion,
                                   bool seenOnly, int32_t kind, TFaction* faction, const TIntList& regions) const;
  TGroup* GetMostPowOwnedGroup(std::vector<TGroup*>* out, int32_t count, const std::vector<TGroup*>* exclusion,
                               bool skipLocked, int32_t kind, TFaction* faction, const TIntList& regions) const;
  TSubUnit* GetLeaderByAbiInArea(int32_t areaUID, int32_t factionUID, int32_t abilityKind) const;
  TSubUnit* GetLeaderByAbiInRegion(int32_t factionUID, int32_t regionUID, int32_t abilityKind) const;
  TSubUnit* GetLeaderByPrevalence(int32_t areaUID, int32_t factionUID, bool hq, int32_t kind) const;
  // While one lives, GetLeaderByAbiInArea and GetLeaderByPrevalence take the stacks of each of the areas that belong
  // to one of the factions from lists made in one walk at its start, in the order the full walk meets them, rather
  // than reading every stack of the area for every faction. Only for a step in which nothing changes a region's list
  // of stacks or a stack's faction.
  struct TKeptAreaStacks;
  class TKeepAreaStacks {
   public:
    TKeepAreaStacks(TRegionCmns& commons, const std::vector<const TArea*>& areas,
                    const std::vector<int32_t>& factionUIDs);
    ~TKeepAreaStacks();
    TKeepAreaStacks(const TKeepAreaStacks&) = delete;
    TKeepAreaStacks& operator=(const TKeepAreaStacks&) = delete;
    // The theaters as the leaders' asks find them, by their UID in the area table (within the table's bounds, where
    // the look-up writes nothing): the areas to keep for a step that asks about every theater.
    static std::vector<const TArea*> Theaters();

   private:
    TRegionCmns& commons_;
    const TKeptAreaStacks* previous_;
    std::unique_ptr<TKeptAreaStacks> kept_;
  };
  void GetGroupsAroundRegion(std::vector<TGroup*>& out, int32_t regionUID, bool clear, int32_t kind,
                             int32_t range) const;

  // ---- Force queries in one region ----
  TGroup* PickEnemyGroup(int32_t factionUID, int32_t regionUID, int32_t kind) const;
  bool HasOpposingForces(int32_t regionUID, bool skipPassive) const;
  int32_t CountGroupsOfKind(int32_t kind, int32_t regionUID) const;
  // relation: a RegionRelation; placement 0 any, 1 inside the structure, 2 outside.
  int32_t CountGroups(int32_t kind, TFaction* faction, bool sumSubUnits, int32_t filterBits, int32_t placement,
                      int32_t relation, int32_t regionUID) const;
  int32_t CountGroupsSeen(int32_t kind, TFaction* faction, bool previouslyEngaged, bool seen, bool targetMode,
                          int32_t placement, int32_t relation, int32_t regionUID) const;
  void GetFactionWithUnitsList(int32_t kind, int32_t regionUID, bool clear, bool skipPassive, TIntList& out) const;
  void GetFactionsWithGroupsList(int32_t regionUID, std::vector<TFaction*>& out) const;
  void GetCommerceFactionsList(int32_t regionUID, std::vector<TFaction*>& out, bool clear) const;
  int32_t GetPoliceValue(int32_t regionUID, int32_t factionUID, bool enemies) const;
  int32_t GetPatrolValue(int32_t regionUID, int32_t factionUID, bool enemies) const;
  int32_t CountSubUnitsOfFamilies(const std::bitset<256>& families, int32_t regionUID, int32_t relation,
                                  TFaction* faction) const;
  // attributes: "|"-separated tags.
  int32_t CountSubUnitsWithAttributes(std::string_view attributes, int32_t regionUID, int32_t relation,
                                      TFaction* faction) const;
  // faction may be nullptr.
  TFaction* GetStrongestFaction(int32_t kind, int32_t regionUID, bool skipPassive, TFaction* faction) const;
  TUnit* PickEnemyUnit(int32_t kind, int32_t regionUID, bool combatOnly, bool skipPassive, int32_t factionUID) const;
  int32_t GetFriendlyGroupsNb(int32_t kind, int32_t factionUID, bool countSubUnits, int32_t filterBits,
                              int32_t regionUID) const;
  int32_t GetOwnedUnitsNb(int32_t kind, int32_t factionUID, bool countSubUnits, int32_t filterBits,
                          int32_t regionUID) const;
  int32_t GetEnemyGroupsNb(int32_t kind, int32_t factionUID, bool countSubUnits, int32_t filterBits,
                           int32_t regionUID) const;
  int32_t GetEnemyPower(TFaction* faction, int32_t regionUID, bool scaled, bool seen, int32_t kind) const;
  int32_t GetAlliedPower(TFaction* faction, int32_t regionUID, int32_t kind) const;
  TGroup* GetStrongestAlliedGroup(TFaction* faction, int32_t regionUID, int32_t kind) const;
  int32_t GetAlliedDefenceValue(int32_t factionUID, int32_t regionUID) const;
  int32_t GetEnemyDefenceValue(int32_t factionUID, int32_t regionUID) const;

  // ---- Cities, victory points and region value ----
  void GetEnemyCitiesInArea(TIntList& out, int32_t areaUID, bool vpOnly, int32_t factionUID) const;
  void GetOwnedCitiesInArea(TIntList& out, int32_t areaUID, bool vpOnly, int32_t factionUID) const;
  void GetFriendlyCitiesInArea(TIntList& out, int32_t areaUID, bool vpOnly, int32_t factionUID) const;
  void GetFriendlyCitiesInRegions(const TIntList& regions, TIntList& out, bool vpOnly, int32_t factionUID) const;
  void GetOwnedHarborsInArea(std::vector<TStructure*>& out, int32_t areaUID, bool operatingOnly,
                             TFaction* faction) const;
  void GetAreasWithOwnedVPCities(TIntList& out, int32_t factionUID) const;
  // Returns the sum of the listed regions' VP.
  int32_t GetVPRegionsOnMap(TIntList& out) const;
  int32_t GetCityLevelsOfFaction(int32_t factionUID, bool skipBlocked) const;
  int32_t GetCityLevelsOfFactionInArea(int32_t factionUID, int32_t areaUID, bool skipBlocked) const;
  double GetAvgCityLevelOfFactionInArea(int32_t factionUID, int32_t areaUID) const;
  int32_t GetFactionVPInArea(int32_t areaUID, TFaction* faction) const;
  int32_t GetVPInArea(int32_t areaUID) const;
  // Worked out on the first call and kept in VPTotal, hence not const.
  int32_t GetTotalVP();
  TFaction* GetVPHolder(int32_t regionUID) const;
  int32_t GetFactionVP(TFaction* faction, int32_t regionUID) const;
  void BuildVPInfos();
  bool IsObjectiveRegion(TFaction* faction, int32_t regionUID) const;
  bool IsObjectiveHeld(TFaction* faction, int32_t regionUID, bool anyHolder) const;
  bool AllRegionsBlocked(const TIntList& regions) const;
  // Grade 0..3 of a VP amount.
  static int32_t GetVPLevel(int32_t vp);
  int32_t GetRegionAIValue(TFaction* faction, int32_t regionUID, bool allFactions) const;
  // Over a list of regions, or over an area's list of regions for the computer opponent.
  int32_t GetRegionsAIValue(TFaction* faction, const TIntList& regions, bool allFactions) const;
  int32_t GetRegionsAIValue(TFaction* faction, int32_t areaUID, bool allFactions) const;
  int32_t GetRegionImportance(int32_t regionUID) const;
  // -1 for an empty list.
  int32_t GetMostImportantRegion(const TIntList& regions) const;

  // ---- Control, loyalty, colonial and detection ----
  TFaction* GetOwner(int32_t regionUID) const;
  int32_t GetControl(int32_t regionUID, TFaction* faction) const;
  // Each fills out with the factions whose value is above 0 and returns the sum.
  int32_t GetControlList(int32_t regionUID, std::vector<TFaction*>& out) const;
  int32_t GetLoyaltyList(int32_t regionUID, std::vector<TFaction*>& out) const;
  int32_t GetColPenList(int32_t regionUID, std::vector<TFaction*>& out) const;
  // faction may be nullptr (every faction counts).
  TFaction* GetMaxControlFaction(int32_t regionUID, TFaction* faction) const;
  int32_t GetAlliedControlOf(TFaction* faction, int32_t regionUID) const;
  int32_t GetEnemyControl(TFaction* faction, int32_t regionUID) const;
  // factionUID -1: every faction counts.
  TFaction* GetMaxLoyaltyFaction(int32_t regionUID, int32_t factionUID) const;
  TFaction* GetSecondLoyaltyFaction(int32_t regionUID, int32_t factionUID) const;
  TFaction* PickLoyaltyFaction(int32_t regionUID, int32_t excludedFactionUID) const;
  TFaction* GetLoyalFaction(int32_t regionUID) const;
  TFaction* GetTopColonialFaction(int32_t regionUID) const;
  int32_t GetMaxColStatus(int32_t regionUID) const;
  TFaction* GetTopOtherColPenFaction(int32_t regionUID, TFaction* faction) const;
  int32_t GetMaxOtherColPen(int32_t regionUID, TFaction* faction) const;
  int32_t GetNonEnemyColPen(TFaction* faction, int32_t regionUID) const;
  TFaction* GetColonialOwner(int32_t regionUID) const;
  bool IsUncolonized(int32_t regionUID) const;
  // medium: DetectLand or DetectSea. Fills the faction's detection cache, hence not const.
  int32_t GetRawDetection(int32_t regionUID, TFaction* faction, int32_t medium);
  int32_t GetDetectionLevel(int32_t regionUID, TFaction* faction, int32_t medium);
  // The same answer for a pass over many regions that neither adds nor drops records or standing: each region's
  // record and standing are found once for the pass and kept in memo (see TDetectionMemo).
  int32_t GetDetectionLevel(int32_t regionUID, TFaction& faction, int32_t medium, TDetectionMemo& memo);
  // As above, and the whole level is kept in memo once the region and every neighbour were found quietly, so that
  // the next stack of the region asks nothing again.
  int32_t GetKeptDetectionLevel(int32_t regionUID, TFaction& faction, int32_t medium, TDetectionMemo& memo);
  int32_t GetAirReconMod(int32_t regionUID, TFaction* faction) const;

  // ---- Population shares and resource sites ----
  int32_t GetMainEthnic(int32_t regionUID) const;
  int32_t GetSecondEthnic(int32_t regionUID) const;
  int32_t GetEthnicShare(int32_t regionUID, int32_t ethnicUID) const;
  int32_t GetEthnicTotal(int32_t regionUID) const;
  int32_t PickEthnic(int32_t regionUID, bool excludeMain) const;
  void ChangeEthnicShare(int32_t regionUID, int32_t ethnicUID, int32_t change);
  // excludedUID -1 excludes nothing.
  int32_t GetMainReligion(int32_t regionUID, int32_t excludedUID) const;
  int32_t GetReligionShare(int32_t regionUID, int32_t religionUID) const;
  int32_t GetReligionTotal(int32_t regionUID) const;
  int32_t PickReligion(int32_t regionUID, bool excludeMain) const;
  void ChangeReligionShare(int32_t regionUID, int32_t religionUID, int32_t change);
  void GetUndiscoveredResources(int32_t regionUID, TDoubleList& out) const;
  bool HasUndiscoveredResources(int32_t regionUID) const;
  int32_t PickUndiscoveredResource(int32_t regionUID) const;
  int32_t GetDiscoveredResource(int32_t regionUID, int32_t resourceUID) const;
  // What is left of a natural resource in the region: its discovered sites,
  // at least 0; 0 for resource -1.
  int32_t GetResourceLeft(int32_t regionUID, int32_t resourceUID) const;
  int32_t PickDiscoveredResource(int32_t regionUID) const;
  void DiscoverResource(int32_t regionUID, int32_t resourceUID);
  int32_t CountResourceStrucs(int32_t regionUID, int32_t resourceUID, bool activeOnly) const;
  int32_t GetFreeResourceSites(int32_t regionUID, int32_t resourceUID) const;

  // ---- Region transfer and annexation ----
  void TransferRegionData(TFaction* toFaction, TFaction* fromFaction, bool withStructures, bool whole,
                          int32_t regionUID);
  void AbsorbFaction(TFaction* absorber, TFaction* absorbed, const TAbsorbParams& params);
  void UpdateLegitOwners();
  void InitLegitOwners();

  // ---- Battle targets and commitment ----
  // Returns the number of target assignments made.
  int32_t GiveGroupsTargets(int32_t regionUID, int32_t weather, bool evasion, int32_t round, int32_t day);
  TGroup* GetTargetingGroup(TGroup* group, int32_t regionUID) const;
  void GetTargetingGroups(TGroup* group, std::vector<TGroup*>& out, int32_t regionUID) const;
  void GetGroupsTargetingFaction(int32_t factionUID, std::vector<TGroup*>& out, int32_t regionUID) const;
  int32_t GetTargetingWeight(TGroup* group, int32_t regionUID) const;
  int32_t GetTargetingPowerOnFaction(int32_t factionUID, int32_t regionUID) const;
  int32_t GetEngagedPower(int32_t factionUID, int32_t regionUID) const;
  TSubUnit* GetBattleLeader(int32_t factionUID, int32_t regionUID) const;
  bool TargetAttacker(TGroup* group, int32_t regionUID);
  TGroup* GetTargetForGroup(TGroup* group, int32_t regionUID, int32_t targetFactionUID) const;
  // A percentage.
  int32_t GetCommitChance(TGroup* group, int32_t round) const;
  void ClearNonOffensiveTargets();

  // ---- Operational reserve ----
  void CheckOperationnalReserve(int32_t day, int32_t round, int32_t battleRegionUID);
  void ReturnOperationalReserves(int32_t battleRegionUID);

  // ---- Battle values and rules of engagement ----
  void ResetGroupsBattleVals(int32_t regionUID, int32_t weather);
  void ResetSurprise(int32_t regionUID);
  TGroup* GetBestCommandRollGroup(int32_t regionUID) const;
  int32_t GetRoutedPercent(TFaction* faction, int32_t regionUID, int32_t relation) const;
  void CheckLowSupplyAndCohesion(int32_t regionUID);
  int32_t GetShelteredSubUnits(int32_t regionUID, bool keepLeaders) const;
  int32_t GetShelterCapacity(TStructure* structure) const;
  // A percentage applied to an assault value.
  float GetOvercrowdingCoeff(int32_t sheltered, TStructure* structure, bool inside, bool assault) const;
  int32_t ROE_GetRetreatWill(TGroup* group, int32_t round) const;
  int32_t ROE_GetRetreatChance(TGroup* group, int32_t round) const;
  int32_t ROE_GetCombatCoeffOwn(TGroup* group, int32_t round) const;
  int32_t ROE_GetCombatCoeffOpp(TGroup* group, int32_t round) const;

  // ---- Loyalty changes and conversion ----
  void ChangeLoyalty(TFaction* faction, int32_t regionUID, bool onlyWhereLoyal, int32_t amount);
  void ChangeLoyaltyInRegions(TFaction* faction, const TIntList& regions, bool onlyWhereLoyal, int32_t amount);
  void LoyaltyOnCaptureCity(TFaction* faction, int32_t regionUID);
  void ConvertLoyalties();
  void GetLoyaltyPoints(int32_t areaUID, int32_t& loyal, int32_t& disloyal) const;
  void GetLoyaltyInfos(int32_t factionUID, int32_t areaUID, int32_t& highestRegionUID, int32_t& lowestRegionUID,
                       double& average, int32_t& highest, int32_t& lowest) const;

  // ---- Regional supply stocks (kind: a SupplyKind) ----
  int32_t GetStocksTotal(int32_t regionUID) const;
  bool HasStocks(int32_t regionUID) const;
  // Fills the faction's cache in the region summary, hence not const.
  int32_t GetSupplyUsersNb(int32_t regionUID, TFaction* faction);
  int32_t GetStrucStockCapacity(int32_t regionUID, int32_t kind) const;
  bool IsSupplySource(int32_t regionUID) const;
  bool HasSupplyRoom(int32_t regionUID) const;
  int32_t DecayStocks(int32_t regionUID);
  void ProduceSupply();
  void OnCaptureSupply(int32_t capturingFactionUID, int32_t regionUID);
  int32_t GetFriendlyStocks(int32_t regionUID, int32_t kind, TFaction* faction) const;
  int32_t GetOwnedStocks(int32_t regionUID, int32_t kind, TFaction* faction) const;
  int32_t GetStorageLimit(int32_t regionUID, int32_t kind, TFaction* faction) const;
  int32_t GetSupplyDecayPerc(int32_t regionUID, int32_t kind, TFaction* faction) const;

  // ---- Structures of a region ----
  TStructure* GetCity(int32_t regionUID) const;
  int32_t GetCityLevel(int32_t regionUID) const;
  TStructure* GetFort(int32_t regionUID) const;
  int32_t GetFortLevel(int32_t regionUID) const;
  TStructure* GetDepot(int32_t regionUID) const;
  int32_t GetDepotLevel(int32_t regionUID) const;
  TStructure* GetHarbor(int32_t regionUID) const;
  int32_t GetHarborLevel(int32_t regionUID) const;
  // The faction of the region's first city, which goes into city (nullptr and nullptr when none).
  TFaction* GetCityOwner(int32_t regionUID, TStructure*& city) const;
  TFaction* GetStrucOwner(int32_t regionUID) const;
  TStructure* GetOwnerMainStruc(int32_t regionUID) const;
  TStructure* GetFirstSubKind7Struc(int32_t regionUID) const;
  bool HasStructures(int32_t regionUID) const;
  bool HasCityScapeStruc(int32_t regionUID) const;
  bool HasStrucAttribute(int32_t regionUID, std::string_view tag) const;
  int32_t CountCityScapeStrucs(int32_t regionUID) const;
  int32_t CountCountrySideStrucs(int32_t regionUID) const;
  bool HasCityScapeWorks(int32_t regionUID) const;
  bool HasSubKind1Works(int32_t regionUID) const;
  bool HasSubKind2Works(int32_t regionUID) const;
  bool HasSubKind7Works(int32_t regionUID) const;
  bool HasHarborWorks(int32_t regionUID) const;
  bool HasAlliedStruc(int32_t factionUID, int32_t regionUID, bool ownerOnly) const;
  bool HasEnemyStruc(int32_t factionUID, int32_t regionUID, bool ownerOnly) const;
  bool HasPassageThroughStruc(TFaction* faction, int32_t regionUID) const;
  bool StockAccessAllowed(TFaction* faction, int32_t regionUID) const;
  int32_t GetEnemyFortLevel(int32_t factionUID, int32_t regionUID) const;
  int32_t GetEnemyHarborLevel(int32_t factionUID, int32_t regionUID) const;
  TStructure* GetDockableHarbor(TFaction* faction, int32_t regionUID) const;
  TStructure* FindExclusiveRival(int32_t regionUID, const TStrucDef* def, const TStructure* ignore) const;
  TStructure* FindSameDefStruc(int32_t regionUID, int32_t defUID, const TStructure* ignore) const;
  bool HasConflictingStruc(int32_t regionUID, const TStructure* structure) const;
  bool HasConflictingDef(int32_t regionUID, const TStrucDef* def) const;
  bool ReleaseShelterWithoutCity(int32_t regionUID);
  bool ExpelGarrisons(TFaction* faction, int32_t regionUID, bool withPassage);

  // ---- Capture of structures and sieges ----
  // fromFactionUID -1 takes from every faction; true when a structure was taken.
  bool TransfertStruc(TFaction* newOwner, int32_t regionUID, bool exclusiveOnly, bool withMessages,
                      int32_t fromFactionUID, int32_t day, bool enemiesOnly);
  // The faction's stacks inside the region's structures (with alliesToo
  // those of its allies as well) leave them; true when one did.
  bool EjectFromStructures(const TFaction* faction, int32_t regionUID, bool alliesToo);
  void MoraleEventOnCaptureRegion(TFaction* winner, TFaction* loser, int32_t regionUID);
  bool GetSiegeParties(int32_t regionUID, std::vector<TGroup*>& besiegers, std::vector<TGroup*>& besieged) const;
  // 0 no siege, 1 besieged, 2 fort damaged, 3 defences breached.
  int32_t GetSiegeState(int32_t regionUID) const;

  // ---- Battle round participants and retreats ----
  // The power of the stacks that target the stack, each times 1.5 rounded, summed; 0 when none.
  int32_t GetTargetingStrength(const TGroup* group, int32_t regionUID) const;

  // ---- Fields ----
  TGameSim* GameSim;   // the root object; not owned
  TFactions* Factions;  // the root object's factions; not owned
  int32_t VPTotal = -1;  // -1 until GetTotalVP works it out
  TOwningList<TVPInfos> VPInfos;
  // While set, the update passes do nothing and report success.
  bool UpdatesSuspended = false;

 private:
  // The lists of the living TKeepAreaStacks; nullptr when none.
  const TKeptAreaStacks* keptAreaStacks_ = nullptr;
  // Get's log line for a region outside the table; nullptr.
  static TRegionCmn* ReportMissingCommon(int32_t regionUID);
  // Fetch's answer for a record whose UID is not its region's: the record,
  // or in full-debug mode nullptr with a log line.
  static TRegionCmn* FetchOtherUID(TRegionCmn* common);
  // The records of one faction's list that the harbour pass must look at, by position in ascending order, and the
  // number of records the list held when they were listed (-1: not listed).
  struct THarbourList {
    std::vector<int32_t> Positions;
    int32_t Count = -1;
  };
  // The work of BaseUpdates and of BlockadeUpdates. With harbours, the walk of the summaries lists there the
  // records of each faction's list, in the factions' order, that the harbour pass must look at; given those, the
  // harbour pass looks at those only (see BaseAndBlockadeUpdates).
  bool RebuildSummaries(std::vector<THarbourList>* harbours);
  bool HarbourPass(const std::vector<THarbourList>* harbours);
};

}  // namespace tolk
