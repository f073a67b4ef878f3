// A faction's own record of a region (control, loyalty, colonial state, its stacks and structures there) and the faction's list of them.
#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets.h"
#include "core/file_parser.h"
#include "core/uid_objects.h"
#include "map/structure.h"

namespace tolk {

class BlockLines;
class TBlockWriter;
class TAbiSubU;
class TFaction;
class TGroup;
class TIntList;
class TListRegions;
class TRegionCmn;
class TRegionDef;
class TSubUnit;
class TTradeAreaInfo;
class TUnit;
class TUnitDef;

// One faction's record of one region. UID is the region's UID and Name the
// region's name; the record exists only while the faction's list holds it.
class TRegion : public TUIDObject {
 public:
  // A fresh record of region uid for owner's faction, not yet in the list
  // (TListRegions.Fetch adds it).
  TRegion(int32_t uid, TListRegions* owner);
  ~TRegion() override;
  TRegion(const TRegion&) = delete;
  TRegion& operator=(const TRegion&) = delete;

  // A record's memory is kept when it is freed and given to the next record
  // made: a game load frees every faction's records of the whole map and
  // makes them again, and the general allocator took longer over each of
  // these blocks than the record's own making. A class derived from TRegion
  // with a size of its own goes to the general allocator.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;
  // Whether freed records' memory is kept (not in a build that checks memory use).
  static bool KeepsFreedMemory();

  // ---- Creation and saving ----
  // A record read from the lines of a {Region} block.
  static std::unique_ptr<TRegion> Create(const BlockLines& lines, TListRegions* owner);
  // Empties list, then writes the {Region} block.
  bool Serialize(TextLines& list) const;
  bool Serialize(TBlockWriter& writer) const;
  // Reads a {Region} block; a failed read changes nothing.
  bool UnSerialize(const BlockLines& lines);

  // ---- Accessors ----
  TFaction* GetFaction() const;
  TRegionDef* GetDef() const;
  TRegionCmn* GetCommon() const;
  std::string GetName() const;
  // No structures, stacks, control, loyalty, penetration, air reconnaissance
  // or queued regional decision. Without countStacks the stacks standing in
  // the region are left out of the test.
  bool IsEmpty(bool countStacks = true) const;
  bool HasStructures() const;
  TStructure* GetHarbor() const;
  TStructure* GetCity() const;
  TStructure* GetDepot() const;
  TStructure* GetFort() const;
  TStructure* GetCityScapeStruc() const;
  TStructure* GetStrucByDef(int32_t defUID) const;
  int32_t CountSubKind1() const;
  int32_t CountSubKind2() const;
  int32_t CountSubKind3() const;
  bool AddStruc(std::unique_ptr<TStructure> structure);
  // Removes and frees the structure, then rebuilds the shared state of the region.
  void RemoveStruc(TStructure* structure);
  TTradeAreaInfo* GetTradeAreaInfo() const;
  bool IsObjective() const;

  // ---- Setters (each clamps to its field's range) ----
  void SetControl(int32_t value);
  void SetLoyalty(int32_t value);
  void SetAirRecoMod(int32_t value);
  void SetEntrenchPts(int32_t value);
  void SetEntrenchPtsStruct(int32_t value);
  void SetAIInterest(int32_t value);
  void SetColonialPen(int32_t value);
  void SetColStatus(int32_t value);

  // ---- Production and supply ----
  void GetAssetsProduction(bool productionTurn, TAssetsRec& out);
  void GetAssetsProductionCached(TAssetsRec& out);
  void GetStrucAssetsProduction(TAssetsRec& out);
  // What the faction's totals count as the region's production: the supply,
  // ammunition and power its structures make (counters 15 to 17).
  void GetRegionalProduction(TAssetsRec& out);
  int32_t GetSupplyLevel() const;
  // GetSupplyLevel of the record whose siege state (IsBesieged()) the caller has asked already, with nothing that
  // the siege test reads changed since.
  int32_t SupplyLevelGivenSiege(bool besieged) const;
  int32_t GetStrucSupply(bool force);
  void RefreshSupplyCache();
  int32_t GetStrucSupplyCached();
  int32_t GetSupplyLevelCached();
  // True when the structure supply covered the amount.
  bool ConsumeSupply(int32_t amount);
  int32_t GetSupplyAvailable();
  bool CanSupply() const;
  // kind: a SupplyKind.
  int32_t GetStockAfterReserve(int32_t kind) const;
  int32_t GetTotalStockAfterReserve() const;
  bool IsStockExhausted() const;
  int32_t GetDailySupplyUse(int32_t kind) const;
  bool HasAnyStock(bool checkAccess) const;
  bool HasSupplyStock(bool checkAccess) const;
  bool CanStoreSupply() const;
  bool HasAmmoRefill() const;
  // domain: a BuildDomain.
  int32_t GetBuildCapacity(int32_t domain) const;
  bool IsCollectionPoint(bool besieged) const;
  bool IsNearCollectionPoint(bool besieged);
  TRegion* GetCollectionNeighbor(bool besieged);
  int32_t GetTransportProdCoeff() const;
  bool IsRailHub() const;

  // ---- Stacks in the region ----
  void AttachGroup(TGroup* group, bool report);
  // rebuildCommons false: the caller rebuilds the region's shared state itself once it is done.
  void DetachGroup(TGroup* group, bool report, bool rebuildCommons = true);
  // True when the stack has been moved into this record.
  bool SetGroupHome(TGroup* group);
  void MoveGroupInto(TGroup* group, bool updateCommons);
  // True when a stack was taken out of a structure.
  bool ExpelGarrisons();
  TGroup* GetGroupByUID(int32_t factionUID, int32_t groupUID) const;
  TGroup* GetFirstGroupOfKind(int32_t kind) const;
  bool HasLandGroup() const;
  int32_t CountGroupsOfKind(int32_t kind, bool skipSheltered) const;
  bool HasDockedFleet() const;
  bool HasGarrison() const;
  bool HasOffensiveFieldGroup() const;
  bool HasDefensiveFieldGroup() const;
  bool HasBombardingGroup(int32_t targetRegionUID) const;
  void GetUnitList(TIntList& list, bool clear) const;
  int32_t CountUnitsWithAttribute(std::string_view tag) const;
  int32_t CountUnitsOfClasses(const std::bitset<256>& classes) const;
  int32_t GetNumOfSubUnits(const std::bitset<256>& families) const;
  // kind -1 counts every kind.
  int32_t CountSubUnitsOfKind(int32_t kind, bool skipSupport, bool skipLocked) const;
  int32_t CountUnitDef(const TUnitDef* unitDef, bool combined) const;
  int32_t CountLeaders(int32_t rank, int32_t kind, bool atLeast) const;
  TSubUnit* GetBestLeader(int32_t kind) const;
  TAbiSubU* GetBestLeaderAbility(int32_t kind, int32_t abilityKind) const;
  TGroup* GetLongestRangeGroup(bool shelteredOnly) const;
  TGroup* GetMostEntrenchedGroup(bool shelteredOnly) const;
  int32_t GetPowerOfKind(int32_t kind) const;
  int32_t GetWeightOfKind(int32_t kind) const;
  TGroup* PickGroup(int32_t filterBits) const;
  // unitClass -1 accepts every class.
  TUnit* PickUnit(int32_t unitClass, bool skipLeaderOnly) const;

  // ---- Neighbours and region-level values ----
  void UpdateNeighbors(bool create);
  void SortListLinks(int32_t moveType);
  int32_t GetDayCost(int32_t moveType) const;
  TRegion* GetNearestSafeRegion(int32_t kind, const TIntList& regionUIDs) const;
  // The label of the record's named main structure and its width in font (cached).
  void GetStrucLabel(std::string& text, int32_t& width, std::string_view font);
  std::string GetDisplayName(bool city) const;

  // ---- Siege, detection and air operations ----
  bool IsBesieged(bool loyalty = false, bool ignoreOwnForces = false) const;
  void UpdateSiege();
  // medium: DetectLand or DetectSea.
  int32_t GetDetectValue(int32_t medium, bool withPartners) const;
  bool IsUndetected(int32_t medium) const;
  int32_t GetRangeNeeded(int32_t targetRegionUID) const;
  bool HasAirbase() const;
  bool HasAirUnits() const;
  TRegion* PickAirRecoTarget(int32_t currentTurn, int32_t linkSteps);
  void GetAirReconElements(std::vector<TSubUnit*>& out, TRegion* target, bool escort) const;
  void GetAirCombatElements(std::vector<TSubUnit*>& out, int32_t strength, bool clear) const;

  // ---- Harbours, blockade and fleets ----
  void CalcOperatingHarbor();
  bool IsBlockaded() const;
  bool HasDockableHarbor() const;
  // The power of the bombarding stacks is added into power.
  bool GetAdjEnemyBombard(int32_t& power) const;
  bool HasAdjEnemyBombard() const;
  bool GetAdjFriendlyBombard(int32_t& power) const;
  bool HasAdjFriendlyBombard() const;
  int32_t GetBlockadeMargin() const;
  bool IsBlockadeBox() const;
  bool IsConvoyBox() const;
  bool HasFleet() const;
  int32_t GetNavalPower() const;
  int32_t GetFleetCapacity(bool convoy) const;
  int32_t GetCommerceShipsNb(bool convoy) const;
  int32_t GetTradeShipsNb(bool convoy) const;
  TGroup* GetBestTransportFleet() const;
  // True when a fleet was handled.
  bool CheckEjectFleets(bool capture);

  // ---- Population, society and loyalty ----
  int32_t GetLoyalty() const;
  int32_t GetCurrentLoyalty() const;
  int32_t GetSimpleLoyalty() const;
  int32_t GetAlliedControl() const;
  int32_t GetOwnerPopShare() const;
  int32_t GetControlPopShare() const;
  int32_t GetEffectivePop() const;
  int32_t GetAristocratsHeld() const;
  int32_t GetUpperClassHeld() const;
  int32_t GetMiddleClassHeld() const;
  int32_t GetWorkersHeld() const;
  int32_t GetPeasantsHeld() const;
  int32_t GetServilesHeld() const;
  double GetPopGrowthRate() const;
  // 0 state, 1 tolerated, 2 other.
  int32_t GetReligionRelation() const;
  int32_t GetEthnicRelation() const;
  // Whether the owner's police acts against the region's militancy: police
  // mode 3 (faction attribute 30) acts on any militancy, mode 2 from 10, any
  // other mode only from 30.
  bool IsPoliceActive() const;
  int32_t GetColonialValue() const;
  bool CheckMilitancyLevel() const;
  bool CanReplenishKind(int32_t unitKind) const;
  void DecayEntrenchments();

  // ---- Fields (UID and Name are the base's) ----
  // The fields the walks over all of a faction's records read (control,
  // loyalty, the colonial fields, the flags, the owner, the stacks and the
  // structures) come first, next to the UID, and then the other list and the
  // texts a record's freeing reads: most records are read only to find them
  // empty, then freed with the game, and fields far apart had each record
  // brought from memory line after line. (Nothing reads a record by its
  // layout: the order changes no value.)
  int32_t Control = 0;       // 0..100
  int32_t Loyalty = 0;       // -1..100; read through GetLoyalty
  int32_t ColonialPen = 0;   // 0..101, 101 complete
  int32_t ColStatus = -1;    // -3..6
  int32_t AirRecoMod = 0;    // 0 none, 1 or 2 the last air reconnaissance's level
  bool HarborOperating = false;
  bool NoWaterAccess = false;
  bool Besieged = false;
  TListRegions* Owner;           // the list holding the record; its Faction is the record's
  std::vector<TGroup*> Groups;   // the faction's stacks in the region; not owned
  TStructures Structures;        // the faction's structures in the region; owned
  std::vector<TRegion*> Neighbors;  // records of the same list for the linked regions; not owned
  std::string DisplayNameCache;
  std::string DisplayNameFont;
  int32_t DisplayNameWidth = -1;  // -1: not computed
  int32_t StrucSupplyCache = -1;  // -1: not computed
  int32_t SupplyLevelCache = -1;  // -1: not computed
  int32_t LastCheckControl = -1;  // the control before the last control check changed it; -1 none yet
  int32_t EntrenchPts = 0;
  int32_t EntrenchPtsStruct = 0;
  int32_t AIInterest = 0;
  int32_t WasBesieged = 0;
  int32_t ControlCalc = -1;  // this turn's control check result; -1 none
  int32_t AISelfVal = 0;
  // The computer opponent's values of the region for the faction: PickValue its attraction as a target (0 never
  // picked), BaseThreat the weighted enemy land power present, AssignedPower the garrison assigned to it,
  // SpreadCounter the scratch value of the threat and naval spreading, TargetRegion -1 or a phase's target.
  int32_t AIOwnVal = 0, PickValue = 0, AIThreat = 0, BaseThreat = 0, AIOwnPower = 0, AIOppPower = 0,
          AssignedPower = 0, AINeed = 0, AIOwnHarbor = 0, AIOppHarbor = 0, AIWork4 = 0, AISelfNav = 0,
          SpreadCounter = 0;
  double LocalRatio = 0.0;
  int32_t TargetRegion = 0;
  TAssetsRec AssetsProdCache;  // its Money counter holds CacheNotComputed while not computed
  int32_t AirRecoTurn = 0;
};

// The name a stack is shown and logged by: its custom name when it has one, else its name.
std::string StackLabel(const TGroup& group);
// Whether the placement and posture bits of a random pick among a record's
// stacks (PickSkipPassive, PickOffensiveOnly, PickSkipSheltered,
// PickShelteredOnly) leave the stack out.
bool PickFilterExcludes(const TGroup& group, int32_t filterBits);

// A faction's records of the regions, at most one per region, kept sorted by
// region UID so that lookups search by halves. Owns its records.
class TListRegions : public TUIDObjectList {
 public:
  explicit TListRegions(TFaction* faction);
  ~TListRegions() override;

  // Adds the record, keeps the UID order; returns its position.
  int32_t Add(std::unique_ptr<TRegion> region);
  // Removes and frees the record.
  void Remove(TRegion* region);
  // The record at a position; nullptr outside the list. (Inline: the rules
  // walk a faction's records millions of times a turn.)
  TRegion* Get(int32_t index) const { return static_cast<TRegion*>(TUIDObjectList::Get(index)); }
  // Asks for the lines of one member of the record at a position to be brought into the cache, nothing outside the
  // list: a walk that reads that member of every record, and finds it empty in nearly all, asks for it some records
  // ahead. Asking changes nothing. (Inlined by force: the compiler takes a call that only asks for lines for one that
  // does nothing, and drops it.)
  template <typename Member>
  [[gnu::always_inline]] void PrefetchMember(int32_t index, Member TRegion::*member) const {
    if (const TRegion* record = Get(index)) {
      const char* at = reinterpret_cast<const char*>(&(record->*member));
      __builtin_prefetch(at);
      __builtin_prefetch(at + sizeof(Member) - 1);
    }
  }
  // The faction's record of the region; with create, a missing one is made and added.
  // (Inline for a record standing at the position of its region's UID, the
  // usual case: it is then the only record of that UID, and the rules ask for
  // records millions of times a turn.)
  TRegion* Fetch(int32_t regionUID, bool create) {
    TUIDObject* item = TUIDObjectList::Get(regionUID);
    if (item && item->UID == regionUID) return static_cast<TRegion*>(item);
    return FetchSearched(regionUID, create);
  }
  // Makes, as Fetch with create would, the missing records of the regions
  // 0..count-1 that are on the map, and puts them in their places in one pass.
  void MakeMissing(int32_t count);
  // Makes sure every region linked to a non-empty record has a record.
  void FetchNeighbors();
  // True when a structure of any record has exactly that name (case-sensitive).
  bool HasStrucNamed(std::string_view name) const;

  TFaction* Faction;  // the faction the records belong to; not owned

  // ---- Script parser family ----
  // Brings the faction's records up to date after scripts changed regions.
  void Refresh();

 private:
  // Fetch for a record not at its region's position: searched, or made.
  TRegion* FetchSearched(int32_t regionUID, bool create);
};

}  // namespace tolk
