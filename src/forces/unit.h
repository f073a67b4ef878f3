// Units: a stack's units with their own sub-units (an owning list), their creation record and their save block.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file_parser.h"
#include "forces/forces_constants.h"

namespace tolk {

class BlockLines;
struct TFoundBlocks;
class TBlockWriter;
class TAbiSubU;
class TDoubleList;
class TFaction;
class TFactionDef;
class TFactions;
class TGroup;
class TIntList;
class TPathNode;
struct TPowerScope;
class TRegion;
class TSubUnit;
struct TSubUnitNumbersMemo;
class TUnit;
class TUnitDef;
struct TDamageOrder;
struct TMaxCohesionScope;

// The powers of a faction's units worked out for the totals of its block,
// kept for the units' own blocks written right after: nothing a power is made
// of changes while the block is written, and working it out again costs as
// much as the rest of the unit's block. A power whose working-out wrote a log
// line is noted as unknown, so that the unit's block works it out (and
// writes the line) again. Units are asked for in the order they were noted.
class TUnitPowers {
 public:
  void Note(const TUnit& unit, int32_t power, bool known) { entries_.push_back({&unit, power, known}); }
  // The power noted for the unit; false when it was noted as unknown or not at all.
  bool Find(const TUnit& unit, int32_t& power) const;

 private:
  struct Entry {
    const TUnit* unit;
    int32_t power;
    bool known;
  };
  std::vector<Entry> entries_;
  // The entry after the last one found: the units are written in the order
  // they were noted, some stacks passed over.
  mutable size_t next_ = 0;
};

// The creation record of a unit, with the defaults of a fresh record.
// TGroup.CreateUnit fills the UID, definition, region, parent stack, faction
// and name.
struct TUnitStruc {
  int32_t UID = -2;  // -2 allocates a new game UID
  int32_t UnitDefUID = -1;   // becomes UnitType
  int32_t Spare2 = 0;        // not used
  int32_t RegionUID = -1;    // becomes StartSubSpace
  int32_t Activated = 0;
  int32_t ParentStackUID = -1;
  int32_t FactionUID = -1;
  int32_t MoveDays = 0;
  std::string Name = "_genName";  // "_genName": the faction generates one
  std::string SecondName;         // not used
  int32_t Supplied = 1;
  int32_t Reserved = 0;           // becomes ActedFlag
  int32_t Spare12 = -1;           // not used
  int32_t Spare13 = -1;           // not used
  int32_t HideOverride = 0;
  int32_t Lock = 0;               // not effective: the run-time set-up puts LockTurns back to 0
  int32_t GarrisonRegion = -1;
  std::string SpareText;          // not used
};

// Puts the defaults of a fresh record into record.
void InitUnitStruc(TUnitStruc& record);

// Field 2 of a combination entry as the result (0 when not a number), with
// fields 1, 4 and 3 trimmed into name, members and title.
int32_t ParseCombiEntry(std::string_view entryText, std::string& name, std::string& members, std::string& title);

// A unit of a stack: an owning list of sub-units, in an order that matters
// (the first decides the kind; the first leader leads). While ParentGroup is
// set the stack holds the unit, ParentGroupUID is the stack's UID, the unit
// stands in the stack's region and every sub-unit carries the unit's UID.
class TUnit {
  // Declared first so that the sub-units are freed last, after the unit's
  // own caches.
  std::vector<std::unique_ptr<TSubUnit>> subUnits_;

 public:
  // ---- What the day's walks read of each unit ----
  // Right after the sub-unit list, which the walks read with them (its stack, type, region, supply and ability
  // flags), so that a walk over units reads each from one or two cache lines rather than from lines across the
  // whole object. The saved numbers among them are written and read by name, in block order, wherever they stand.
  TGroup* ParentGroup = nullptr;  // the stack of ParentGroupUID; nil in limbo; not owned
  int32_t UnitType = 0;       // saved; the unit definition's UID
  int32_t StartSubSpace = 0;  // saved; the stack's region
  int32_t Supplied = 0;       // saved
  // Flag k: usable abilities of kind k in the unit's region.
  std::array<bool, AbilityKindCount> AbilityKinds{};
  uint8_t SupplyChecked = 0;
  int32_t BattleTarget = -1;  // given through SetBattleTarget (see BattleTargetsGiven)

  // An empty unit with its run-time fields set up (TUnit.InitRuntime).
  TUnit();
  // Frees the sub-units, the cached step costs and the caches.
  virtual ~TUnit();
  // A unit freed while a game is dropped keeps its memory for the next one
  // made (see TDroppedForceBlocks); any other goes to the system allocator.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;
  TUnit(const TUnit&) = delete;
  TUnit& operator=(const TUnit&) = delete;

  // ---- Creation and saving ----
  // A unit built from a creation record; TGroup.CreateUnit then adds it to its stack.
  static std::unique_ptr<TUnit> Create(const TUnitStruc& record);
  // A unit read from its {Unit} block. A block that the search for {Unit} blocks found (frameFound) starts and
  // ends with that tag's lines already: its frame is not checked a second time. subUnitBlocks, when given, are
  // the block's {SubUnit} blocks, found by that search: the block's lines are not searched for them again.
  static std::unique_ptr<TUnit> CreateFromBlock(const BlockLines& lines, bool frameFound = false,
                                                const TFoundBlocks* subUnitBlocks = nullptr);
  // The run-time part of construction.
  void InitRuntime();
  // Replaces the content of lines with the {Unit} block (PowerTag is rebuilt first).
  bool Serialize(TextLines& lines);
  bool Serialize(TBlockWriter& writer);
  // The same, the power tag made of the power noted in powers when it holds one.
  bool Serialize(TBlockWriter& writer, const TUnitPowers* powers);
  bool UnSerialize(const BlockLines& lines, bool frameFound = false, const TFoundBlocks* subUnitBlocks = nullptr);
  void UpdatePowerTag();
  // Takes over the orders copy of the unit (the turn processor's unit check).
  void CopyFrom(TUnit& other);

  // ---- Stack binding ----
  bool Bind(TGroup* group);
  bool Unbind();
  void SetParentGroupUID(int32_t groupUID);
  // Resolves ParentGroup again in factions.
  void SetParentGroup(TFactions* factions);
  TGroup* GetParentGroup() const { return ParentGroup; }
  // The stack's EndSubSpace; -1 (logged) without stack.
  int32_t cfGetCurrSubSpace() const;
  bool HasMoved() const;

  // ---- Lookups and the sub-unit list ----
  TUnitDef* GetUnitDef() const;
  TFaction* GetFaction() const;
  // The faction's record of StartSubSpace, created when missing.
  TRegion* GetRegion() const;
  int32_t Count() const { return static_cast<int32_t>(subUnits_.size()); }
  // The sub-unit at index; nil outside the list. Inline: the rules walk the
  // list by index many millions of times a turn.
  TSubUnit* GetSubUnit(int32_t index) const {
    return index >= 0 && index < Count() ? subUnits_[static_cast<size_t>(index)].get() : nullptr;
  }
  // Appends without any check; the sub-unit joins the index of force objects.
  void AppendSubUnit(std::unique_ptr<TSubUnit> subUnit);
  // Takes the sub-unit out of the list (and the index) without freeing it;
  // nil when the unit does not hold it.
  std::unique_ptr<TSubUnit> ExtractSubUnit(const TSubUnit* subUnit);
  // Frees every sub-unit.
  void ClearSubUnits();
  int32_t IndexOfSubUnit(const TSubUnit* subUnit) const;
  // Unless silent, a miss is logged.
  TSubUnit* GetByUID(int32_t uid, bool silent) const;

  // ---- Small setters ----
  void SetMoveDays(int32_t days);
  void SetBattleTarget(int32_t value);
  // Whether any unit has been given a battle target (a value other than -1)
  // since the program started. Until then every unit's target is -1: a unit
  // is made with none, no game file holds one, and only SetBattleTarget gives
  // one, so a walk over the units to clear or find targets finds none.
  static bool BattleTargetsGiven();
  void SetSupplyChecked(bool flag);

  // ---- Composition (classes and families: TCodeSet) ----
  int32_t GetSubUnitLimit() const;  // -1: no limit
  // Takes the sub-unit: out of the unit that holds it, or from the caller
  // when it is in no unit. False, and nothing done, when the unit is full.
  bool AddSubUnit(TSubUnit* subUnit);
  // The last sub-unit added (owned by the unit); nil when none.
  TSubUnit* CreateSubUnits(int32_t modelUID, int32_t count, int32_t hitsPct, int32_t cohPct, const std::string& name);
  bool CreateSubUnitsFromDef(int32_t count, int32_t hitsPct, int32_t cohPct, int32_t expLevels);
  void GrantExperienceLevels(int32_t levels, bool includeLeaders, bool leadersOnly);
  void RaiseHitsPct(int32_t pct, bool includeLeaders, bool leadersOnly);
  void RaiseCohesionPct(int32_t pct, bool includeLeaders, bool leadersOnly);
  void ChangeModels(bool byTech, int32_t modelUID);
  bool HasObsoleteModel() const;
  // Model UID to number of sub-units.
  void CountModels(TDoubleList& counts) const;
  void SortSubUnits();
  // Recomputes SubTypeCache and answers it.
  int32_t GetSubType() const;
  int32_t GetClass() const;
  int32_t CountFamily(int32_t family) const;
  int32_t CountFamilies(const TCodeSet& families) const;
  int32_t CountClasses(const TCodeSet& classes) const;
  int32_t GetUniformFamily() const;
  int32_t GetMainFamily() const;
  int32_t GetDomain() const;
  bool IsSupplyUnit() const;
  bool IsFamilyMixA() const;
  bool IsFamilyMixB() const;
  bool IsFamilyMixC() const;
  int32_t CountWithAttribute(std::string_view tag) const;
  int32_t SumAttributeValue(std::string_view tag) const;
  bool HasAttribute(std::string_view tag) const;
  // The definition's model UIDs and their numbers, index by index.
  void GetDefModels(TIntList& models) const;
  void GetDefCounts(TIntList& counts) const;
  // The definition's element count, cached.
  int32_t GetNominalSize() const;
  int32_t CountDefClasses(const TCodeSet& classes) const;
  int32_t GetDefNominalHits() const;
  TSubUnit* PickRandomSubUnit(bool excludeLeaders) const;
  TSubUnit* PickRandomSubUnitOfClass(const TCodeSet& classes, bool excludeLeaders) const;
  TSubUnit* PickSubUnitWithAttribute(std::string_view tag, bool byHits, bool byValue) const;

  // ---- Combined units ----
  int32_t GetCombiCount() const;
  // The definition UID of entry index; -1 outside the entries.
  int32_t GetCombiEntry(int32_t index, std::string& name, std::string& members, std::string& title) const;
  TUnitDef* GetCombiEntryDef(int32_t index) const;
  void GetFirstCombiName(std::string& name) const;
  void SetCombiEntry(int32_t index, std::string_view name, std::string_view members, std::string_view title);
  void DeleteCombiEntry(int32_t index);
  void AppendCombiEntry(TUnit& absorbed);
  bool CombiHasMember(int32_t subUnitUID) const;
  void GetCombiNameOfMember(int32_t subUnitUID, std::string& name) const;
  bool RemoveCombiEntriesNamed(std::string_view name);
  bool IsCombiCapable() const;
  bool CanCombine(const std::vector<TUnit*>& candidates) const;
  bool CanCombineWith(TUnit* candidate) const;
  // The candidates are removed from their stack and freed.
  bool Combine(const std::vector<TUnit*>& candidates, bool appendEntries, bool skipCheck);
  bool CombineWith(TUnit* candidate, bool appendEntries, bool skipCheck);
  std::string GetLeaderNations() const;

  // ---- Breaking and repairing combinations ----
  bool CanBreakCombination() const;
  bool BreakCombination(bool takeAllSurplus, bool updateStack);
  // The last unit created in the stack; nil when none.
  TUnit* SliceToElements(bool leadersOnly);
  void CheckCombiConsistency();
  void PruneCombiMembers();
  bool NeedsMoreElements();
  int32_t GetMissingModel(int32_t family);
  // The new sub-unit (owned by the unit); nil when nothing is missing.
  TSubUnit* AddMissingElement(int32_t family);
  int32_t CalcEffectiveType() const;
  int32_t GetEffectiveType() const;

  // ---- Leaders, headquarters and checks ----
  TSubUnit* GetLeader() const;
  bool HasLeader() const;
  int32_t GetLeaderRank() const;
  int32_t CountLeaders() const;
  bool HasLeaderAndTroops() const;
  bool IsLeaderOnly() const;
  bool HasNoHits() const;
  bool IsHQUnit() const;
  bool IsHQAttached() const;
  bool HasHQRole() const;
  bool HasHQFamily() const;
  bool HasSubHQFamily() const;
  bool IsCommandingHQ() const;
  bool IsAttachedCommander() const;
  void ClearHQRole();
  int32_t GetCommandCost() const;
  bool IsSupportUnit() const;
  bool IsCombatUnit() const;
  TSubUnit* GetFirstCombatSubUnit() const;
  bool IsLocked() const;
  bool IsInProduction() const;
  bool HasHaltedSubUnit() const;
  void SetSubUnitsHalted(bool flag);
  void RollActivation(bool skipIfActive);
  bool CanUseSpecOrder(int32_t order) const;
  // Always true.
  bool CheckLeaderConsistency();
  void CheckConsistency();
  // The leader a one-model definition of its own could take out; nil when none.
  TSubUnit* FindSurplusLeader(bool skipCombiDefs) const;

  // ---- Names, titles and pictures ----
  // The display name; may fix a leader's name or the combined name on the way.
  std::string GetName();
  const std::string& GetOwnName() const;
  void SetNameIfDifferent(std::string_view text);
  std::string GetCommandTitle() const;
  std::string GetShortName();
  std::string GetBitmapSuffix() const;
  std::string GetUnitBitmap() const;
  std::string GetStackBitmap() const;
  int32_t GetKind() const;  // 0 land, 2 naval
  TFactionDef* GetGraphicsFactionDef() const;

  // ---- Damage, attrition and evacuation ----
  // 0 sub-units left, 1 empty, 2 only destroyed leaders left.
  uint8_t ApplyHitLosses(const TDamageOrder& order);
  uint8_t RunCheckDamages(bool updateStack);
  // Every removed sub-unit found in removed is replaced by nil there.
  uint8_t CheckDamages(std::vector<TSubUnit*>& removed, bool updateStack);
  uint8_t ResolveLeaderLoss();
  bool Evacuate(TRegion* region);
  int32_t GetEscapeChance() const;
  // The faction's record of a refuge for a lost leader outside exclude; nil when none.
  TRegion* FindRefugeRegion(const TIntList& exclude) const;
  int32_t ApplyUnsuppliedAttrition(TRegion* region);
  int32_t ApplyHardAttrition(TRegion* region);
  void CapHits(int32_t value);
  void CapCohesion(int32_t value);
  void SnapshotCohesion();
  bool ReleaseReadySubUnits();
  int32_t GetDaysToReady() const;
  int32_t GetReadyPct() const;
  int32_t GetHits(bool capped) const;
  int32_t GetSignature(bool capped) const;

  // ---- Movement costs ----
  TSubUnit* GetMoveSubUnit() const;
  int32_t GetMoveType() const;
  int32_t GetMoveRatio() const;
  bool IsRegionClosed(int32_t regionUID) const;
  bool CanEnterRegion(int32_t regionUID, bool transport);
  // route may be nil.
  bool PathExists(int32_t fromUID, int32_t toUID, bool fullSearch, TIntList* route);
  // The path finder's cost callback.
  int32_t GetNodeCost(TPathNode* fromNode, TPathNode* toNode);
  // Days, 1..3000; cached while a turn is processed.
  int32_t GetMoveCost(int32_t fromUID, int32_t toUID, bool useCrossing) const;
  int32_t GetTerrainAbility(int32_t terrainUID) const;
  int32_t CalcTerrainAbility(int32_t terrainUID) const;
  void ResetCostCaches();
  void ClearMoveCostCache();
  void ResetMove();
  void BackupMove();
  void RestoreMove();

  // ---- Supplies (kind: a SupplyKind) ----
  bool IsSupplied() const { return Supplied == 1; }
  void AddStock(int32_t kind, int32_t count);
  void RemoveStock(int32_t kind, int32_t count);
  void BalanceSupplies();
  int32_t GetSupExcess(int32_t kind, bool balance) const;
  int32_t GetSupFreeStorage(int32_t kind) const;
  bool IsFullySupplied(int32_t kind, bool balance) const;
  bool HasEnoughSupply() const;
  bool NeedsResupply() const;
  bool ConsumeDailySupply(int32_t kind);
  bool ConsumeSupply(int32_t kind, int32_t amount);
  int32_t GetTotalCurrentSupplies(int32_t kind) const;
  int32_t GetTotalSuppliesStorage(int32_t kind) const;
  double GetTotalSupUsage(int32_t kind) const;
  int32_t GetSupplyPct(int32_t kind) const;
  int32_t GetCachedSupplyPct() const;

  // ---- Values and value caches ----
  int32_t GetPower() const;
  // The same, taking the terms the elements asked before through scope share (see TPowerScope): a caller that asks
  // the power of many units one after another, changing nothing in between, keeps one scope across them.
  int32_t GetPower(TPowerScope& scope) const;
  int32_t GetCachedPower() const;
  int32_t GetPowerBar() const;
  int32_t GetNominalPower() const;
  int32_t GetStrengthPct(bool useDefinition) const;
  int32_t GetCachedStrengthPct() const;
  int32_t GetConditionPct(bool useMinimum) const;
  int32_t GetAvgCohesion() const;
  int32_t GetCachedAvgCohesion() const;
  int32_t GetAvgMaxCohesion() const;
  int32_t GetCachedAvgMaxCohesion() const;
  int32_t GetTotalCohesion() const;
  int32_t GetAvgCohesionPct() const;
  // The same, with the faction's terms of the elements' maximum cohesion kept in scope.
  int32_t GetAvgCohesionPct(TMaxCohesionScope& scope) const;
  // Cohesion percentages some elements had worked out already (-1 for one that had not), in the order the elements
  // come: the one noted for the element that comes next is taken, and any other element works its own out. An
  // element given a percentage of 0 or more is taken to lead not, its model found without a log line: a refresh's
  // sort notes only the elements of units it finds no leader in, whose powers wrote no line.
  struct TNotedCohesion {
    const std::vector<std::pair<const TSubUnit*, double>>* Elements = nullptr;  // the elements, with their powers
    const std::vector<int32_t>* Pcts = nullptr;                                 // beside each, its percentage
    size_t Next = 0;
  };
  // The same, taking the percentages noted when there are (noted may be nil).
  int32_t GetAvgCohesionPct(TMaxCohesionScope& scope, TNotedCohesion* noted) const;
  double GetAvgCohesionRegain() const;
  int32_t GetAvgExpLevel() const;
  int32_t GetLeaderBonus() const;
  int32_t GetTotalMen() const;
  int32_t GetTotalGuns() const;
  int32_t GetTotalHorses() const;
  int32_t GetTotalPlanes() const;
  int32_t GetTotalArmoured() const;
  int32_t GetTotalVehicles() const;
  int32_t GetTotalShips() const;
  int32_t GetEntrenchWork() const;
  // The seven value caches back to -1.
  void ResetValueCaches() const;

  // ---- Abilities, protection and detection ----
  // The number of instances put in list; target may be nil.
  int32_t GetAbilitiesOfKind(int32_t kind, std::vector<TAbiSubU*>& list, TSubUnit* target) const;
  int32_t GetWeatherProtection() const;
  int32_t GetDecayProtection(int32_t& floor) const;
  int32_t GetAbilityTotal() const;
  int32_t GetWeight() const;  // -999: cannot be carried
  int32_t GetTransportWeight() const;
  int32_t GetDetectLand() const;
  int32_t GetDetectSea() const;
  int32_t GetHideValue() const;
  int32_t GetEvasion() const;
  int32_t GetBlockade() const;
  int32_t GetTotalHits(bool noSupport) const;
  int32_t GetProtection() const;
  bool IsMostlyDisrupted() const;
  bool IsNonCapturing() const;
  bool IsPillager() const;
  bool IsInDefArea() const;

  // ---- The other saved integer fields, in block order ----
  int32_t UID = 0;
  int32_t FormedLevel = 0;    // 1..3: a formed command
  int32_t Activated = 0;
  int32_t ParentGroupUID = 0;  // -1: in limbo
  int32_t FactionUID = 0;
  int32_t MoveDays = 0;
  int32_t ActedFlag = 0;
  int32_t MoveTarget = 0;  // -1: none
  int32_t HideOverride = 0;
  int32_t LockTurns = 0;
  int32_t GarrisonRegion = 0;
  int32_t FormedFlag = 0;
  int32_t RedeployFrom = -1;  // -1: none
  int32_t PrevMoveTarget = 0;
  int32_t PrevMoveDays = 0;
  int32_t InProduction = 0;
  int32_t GarrisonStrucUID = -1;  // 0 or -1: none
  int32_t Reserved21 = 0;
  int32_t Reserved22 = 0;
  // ---- Saved text fields, in block order ----
  std::string Name;
  std::string ShortName;
  std::string CombiName;
  std::string UniqueTag;
  std::string ReservedText5;
  std::string CombiList;  // entries name|definition UID|command title|member UIDs, each followed by "&"
  std::string CmdTitle;
  std::string SavedCmdTitle;
  std::string HQTag;        // not empty: a headquarters unit
  std::string HQAttachTag;  // not empty: attached to that headquarters
  std::string PowerTag;
  std::string ReservedText12;
  // ---- Run-time fields ----
  // One terrain ability per terrain UID; CacheNotComputed until computed.
  mutable std::vector<int32_t> TerrainCostCache;
  // Set by every entry written to TerrainCostCache: while it is clear, every entry is CacheNotComputed, and a
  // reset has nothing to clear.
  mutable bool TerrainCostCacheUsed = false;
  mutable int32_t SubTypeCache = -1;
  mutable std::string BitmapSuffix;
  // Value caches; -1: not computed.
  mutable int32_t StrengthPctCache = -1;
  mutable int32_t PowerCache = -1;
  mutable int32_t AvgCohCache = -1;
  mutable int32_t AvgMaxCohCache = -1;
  mutable int32_t SupplyPctCache = -1;
  mutable int32_t AvgExpLevelCache = -1;
  mutable int32_t NominalSizeCache = -1;
  int32_t MoveDaysBackup = 0;
  int32_t MoveTargetBackup = 0;
  mutable TFactionDef* GraphicsFactionDef = nullptr;  // not owned
  std::array<uint8_t, 4> CheckMarks{};  // byte 0: new in the orders copy
  mutable int32_t EffectiveTypeCache = -1;
  int32_t HQLeaderUID = 0;
  // Step costs by key From + MoveCostKeyBase x (To + 1), kept while a turn is processed.
  mutable std::map<int64_t, int32_t> MoveCostCache;
  std::array<uint8_t, 4> AIMarks{};
  // ---- Damage resolution ----
  // At least half of its sub-units routed.
  bool IsMostlyRouted() const;

  // ---- Model upgrades (script faction-forces family) ----
  // Each sub-unit, in order, takes modelUID when it is not -1; else, with techUpgrade, its model's technology
  // upgrade when there is one; else its model's training upgrade when there is one; then it is refreshed from
  // its new model.
  void UpgradeModels(bool techUpgrade, int32_t modelUID);

 private:
  // InitRuntime less its reset of the terrain abilities, for a unit just made
  // (whose terrain abilities the constructor set to not computed).
  void InitRuntimeBesidesTerrainCosts();
  // Builds one sub-unit of the unit's block and appends it, or refuses it with a line.
  void ReadSubUnit(const BlockLines& record, TSubUnitNumbersMemo& memo);

  // Set by the force index when the unit is registered, cleared when a removal takes it out: while it is clear,
  // no entry of the index is this unit, and freeing it has nothing to take out. The copies read for orders are
  // never registered, and their freeing leaves the index's table unread.
  friend class TForceIndex;
  mutable bool inForceIndex_ = false;
};

// The faction definition whose pictures and nation a unit of this definition
// shows when it serves the faction: the definition's nation when the faction
// counts it among its natives, else the faction's own.
TFactionDef* NativeFactionDefFor(const TFaction* faction, const TUnitDef* def);

// Orders units by ascending days to ready; a missing unit counts 0.
int32_t CompareUnitsByDaysToReady(const TUnit* a, const TUnit* b);

}  // namespace tolk
