// Stacks: a faction's groups of units on the map (an owning list of units), their creation, split and damage records, and lists of stacks.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file_parser.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/shared_records.h"
#include "forces/forces_constants.h"

namespace tolk {

class BlockLines;
struct TFoundBlocks;
class TBlockCopies;
class TBlockWriter;
class TAbiSubU;
class TAIAgendas;
class TArea;
class TFaction;
class TFactionDef;
class TFactions;
class TRegion;
class TUnitPowers;
struct TDetectionMemo;
struct TMaxCohesionScope;
class TStrucDef;
class TSubUnit;
class TTerrainDef;
class TUnit;
struct TAssetsRec;

// The creation record of a stack, with the defaults of a fresh record.
struct TGroupStruc {
  int32_t UID = -2;  // -2 allocates a new game UID
  int32_t Spare1 = -1;  // not read
  int32_t StartGameSpace = -1;
  int32_t StartSubSpace = -1;
  int32_t EndGameSpace = -1;
  int32_t EndSubSpace = -1;
  int32_t Capacity = -1;
  int32_t FactionUID = -1;
  // -1: the region's anchor point.
  int32_t StartX = -1;
  int32_t StartY = -1;
  int32_t EndX = -1;
  int32_t EndY = -1;
  // 0 is also taken as -1.
  int32_t TargetFactionUID = -1;
  int32_t TargetGroupUID = -1;
  int32_t DisengageFactionUID = -1;
  int32_t Heading = 0;
  int32_t Posture = 1;  // also the stack's InitialPosture
  int32_t PrevSubSpace = -1;
  std::string Name = "_genName";  // "_genName": the faction generates one
  std::string SpareText1;         // not read
  std::string AuxText;
  std::string SpareText3;  // not read
  std::string SpareText4;  // not read
  int32_t Spare2 = 0;      // not read
  int32_t Entrenchment = 0;
  int32_t SpecOrderDays = 0;
  int32_t InterceptFactionUID = -1;
  int32_t InterceptUnitUID = -1;
  int32_t RedeployRegionUID = -1;
};

// Puts the defaults of a fresh record into record.
void InitGroupStruc(TGroupStruc& record);

// What TGroup.Split takes out of a stack. Line units are classes 0 to 3.
struct TSplitOrder {
  int32_t LineCount = 0;
  int32_t LineKeep = 0;  // line units move only while the stack holds more than this
  int32_t ArtilleryCount = 0;
  int32_t ArtilleryKeep = 0;
  int32_t SupplyCount = 0;
  int32_t SupplyKeep = 0;
  int32_t Spare6 = 0;  // not read
  int32_t Spare7 = 0;  // not read
  int32_t Spare8 = 0;  // not read
  bool MoveLeaders = true;
  int32_t Class0Count = 0;  // class 0 units that may be taken among the line units
  bool OnlyClass1 = false;
  bool OnlyClass2 = false;
  int32_t MaxPercent = 100;  // a unit is taken only at this condition percentage or below
  bool StrengthMode = true;
  bool LeaderMode = true;
  bool UseCohesion = true;
  int32_t MaxPower = 9999;  // below 9999, stronger units stay
};

// Puts the defaults of a fresh order into order.
void InitSplitOrder(TSplitOrder& order);

// The hits TGroup.MakeDamage deals to a stack; a unit's own damage rule reads
// the same record.
struct TDamageOrder {
  int32_t Hits = 0;         // to deal; on return, the hits left undealt
  int32_t HitsPerPick = 1;  // dealt to one picked unit at a time
  int32_t Spare = 0;        // not read by the stack; the unit's damage rule reads it as its floor percentage
  int32_t HitsTaken = 0;    // accumulates the hits the units actually lost
  bool WeatherDamage = false;
  bool StopAtLeadersOnly = false;
  bool Bombardment = false;
};

// Puts the defaults of a fresh order into order.
void InitDamageOrder(TDamageOrder& order);

// A faction's stack of units on the main map: an owning list of units in an
// order that matters (the first decides the nationality). The start and end
// spaces change only through their setters, and only while PositionEditable
// is 1. A stack with no units is not kept.
class TGroup {
  // Declared first so that the units are freed last, after the stack's own
  // lists and records.
  std::vector<std::unique_ptr<TUnit>> units_;

 public:
  // ---- What the day's walks read of each stack ----
  // Right after the unit list, which the walks read with them, in the order that lets each walk read a stack from
  // the fewest cache lines: first the targets and the posture (the clearing of the targets of stacks not on the
  // offensive), then the path and the end of the move (the move test), the ability flags (the daily cohesion),
  // the mark of an order done today, the place, faction and UID that nearly every walk reads, the orders and their
  // days (the daily steps of movement, bombardment and special orders), then the kind, entrenchment, structure and
  // interception the orders' step and the regain read, and the kept leader. The saved numbers among them are
  // written and read by name, in block order, wherever they stand. The path and the orders stay the first lists
  // after the units, so that the lists are freed in the same order.
  int32_t TargetFactionUID = 0;      // saved
  int32_t TargetGroupUID = 0;        // saved
  int32_t LastTargetFactionUID = 0;
  int32_t Posture = 0;               // saved; a StackPosture
  TIntList Path;  // region UIDs, the first the current region
  int32_t EndGameSpace = 0;  // saved
  int32_t EndSubSpace = 0;   // saved; equals StartSubSpace when not moving
  std::array<bool, AbilityKindCount> AbilityPresent{};
  uint8_t SpecOrderDoneToday = 0;
  int32_t StartGameSpace = 0;  // saved
  int32_t StartSubSpace = 0;   // saved
  int32_t FactionUID = 0;      // saved
  int32_t UID = 0;             // saved
  int32_t SpecOrderDays = 0;   // saved
  TIntList Orders;  // special-order codes
  mutable int32_t KindCache = -1;
  int32_t Entrenchment = 0;          // saved
  int32_t InStructure = 0;           // saved
  int32_t InterceptFactionUID = -1;  // saved; -1: none
  mutable TSubUnit* LeaderCache = nullptr;  // the commanding leader; not owned
  mutable uint8_t LeaderFound = 0;

  // The common starting state of both creation paths: empty lists, every
  // cache not computed, no intercept target, ROE 1.
  TGroup();
  // Frees the owned lists and records, then the units.
  virtual ~TGroup();
  // A stack freed while a game is dropped keeps its memory for the next one
  // made (see TDroppedForceBlocks); any other goes to the system allocator.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;
  TGroup(const TGroup&) = delete;
  TGroup& operator=(const TGroup&) = delete;

  // ---- Creation and saving ----
  // kindHint -1: the kind of the start region.
  static std::unique_ptr<TGroup> Create(const TGroupStruc& record, int32_t kindHint);
  // A stack read from its {Group} block.
  static std::unique_ptr<TGroup> Create(const BlockLines& lines);
  // Replaces the content of lines with the {Group} block (the text slots of
  // the path, orders, agendas and kind are rebuilt first).
  bool Serialize(TextLines& lines);
  bool Serialize(TBlockWriter& writer);
  // The same, the block taken from copies when they hold the block this
  // stack had when they were kept, and noted there while they are kept.
  bool Serialize(TBlockWriter& writer, TBlockCopies* copies);
  // The same, the units' power tags made of the powers noted in powers.
  bool Serialize(TBlockWriter& writer, TBlockCopies* copies, const TUnitPowers* powers);
  bool UnSerialize(const BlockLines& lines);
  // Also rewrites the parent-stack UID of every unit.
  void SetUID(int32_t uid);
  void CopyFrom(TGroup& other);
  // Takes the orders the orders file gives other.
  void MergeOrders(TGroup& other);
  // Takes what a player orders a stack to do from other (its copy read from
  // an orders file): names and texts, path, posture, in-structure state,
  // wait mode, transport link, destination, special orders, rules of
  // engagement and agendas. The stack stays where it is: only the daily
  // movement moves it.
  void CopyOrdersFrom(const TGroup& other);
  // Lets every unit look its stack up in factions after loading.
  void BindUnits(TFactions* factions);

  // ---- Units and lookups ----
  int32_t Count() const { return static_cast<int32_t>(units_.size()); }
  // The unit at index; nil outside the list. Inline: the rules walk a stack's units for nearly every value they
  // work out, millions of times in a turn of a large game.
  TUnit* GetUnit(int32_t index) const {
    return index >= 0 && index < Count() ? units_[static_cast<size_t>(index)].get() : nullptr;
  }
  // Appends; the caches that summarize the units are reset, unless held.
  void AddUnitRaw(std::unique_ptr<TUnit> unit);
  // Unless silent, a miss is logged.
  TUnit* GetUnitByUID(int32_t uid, bool silent) const;
  TSubUnit* GetSubUnitByUID(int32_t uid, bool silent) const;
  TFaction* GetFaction() const;
  std::string GetFactionName() const;
  TFactionDef* GetFactionDef() const;
  // The faction's records of the start, end and previous regions, created when missing.
  TRegion* pStartRegion() const;
  TRegion* pEndRegion() const;
  TRegion* GetPrevRegion() const;
  std::string GetStartRegionName() const;
  std::string GetEndRegionName() const;
  // The faction's region whose stacks list this stack; nil when none.
  TRegion* FindHostRegion() const;
  int32_t GetWeather() const;
  // CustomName when set, else Name.
  std::string GetName() const;
  // The name GetName gives, without a copy of it.
  const std::string& ShownName() const { return CustomName.empty() ? Name : CustomName; }
  void SetName(std::string_view text);

  // ---- Composition ----
  // A new unit of the definition, added at refresh level; nil when refused.
  TUnit* CreateUnit(int32_t unitDefUID, int32_t unitUID, int32_t refreshLevel, const std::string& name);
  // Takes the unit: out of the stack that holds it, or from the caller when
  // it is in no stack. False, and nothing done, when the stack is full.
  bool AddUnit(TUnit* unit, int32_t refreshLevel);
  // Takes the unit out without freeing it and unbinds it; the caller owns it.
  std::unique_ptr<TUnit> DetachUnit(TUnit* unit);
  // Takes the unit out and frees it; fromGarrison lets a garrisoned structure lose a level.
  void RemoveUnit(TUnit* unit, bool fromGarrison);
  // Takes the unit out without freeing it; the caller owns it.
  std::unique_ptr<TUnit> ExtractUnit(TUnit* unit);
  bool IsFull() const;
  // A run of merges into stacks in turn. The refresh that a merge leaves for the units it brought may wait on for
  // the units that the run's next merge into the same stack brings; it comes at the latest when the run merges into
  // another stack or ends. The stack must outlive the run, and nothing but the run's merges may change it meanwhile.
  class TMergeRun {
   public:
    TMergeRun() = default;
    TMergeRun(const TMergeRun&) = delete;
    TMergeRun& operator=(const TMergeRun&) = delete;
    ~TMergeRun() { Finish(); }
    // Refreshes the stack whose refresh waits, if any.
    void Finish();
    // The stack whose refresh waits (nil: none).
    const TGroup* Waiting() const { return keeper_; }

   private:
    friend class TGroup;
    TGroup* keeper_ = nullptr;
    TSubUnit* commander_ = nullptr;
    int32_t waiting_ = 0;
    // The keeper's units, all of them, were found plain land units whose leaders keep their seniorities, without a
    // log line, when it held this many units and had been refreshed this many times (0 units: nothing known).
    int32_t steadyUnits_ = 0;
    uint32_t steadyAt_ = 0;
  };
  // True when other ended empty; other is nil afterwards when its faction killed it. Within a run, the stack's
  // refresh may be left waiting (see TMergeRun).
  bool AddGroup(TGroup*& other, bool killEmptied, bool allowFactionChange, TMergeRun* run = nullptr);
  bool BorrowUnit(TUnit* unit, bool removeEmptied, bool allowFactionChange);
  // The new stack (its faction's); nil when nothing moved.
  TGroup* Split(const TSplitOrder& order);
  // The leaders a split hands to the stack it made; leaderMode allows leaders with troops.
  void HandOverLeaders(TGroup& created, bool leaderMode);
  TGroup* SplitLandFromNav(int32_t channel);
  TGroup* SplitNavFromLand(int32_t channel);
  void CalcKind() const;

  // ---- Refresh, links and names ----
  // Level 0 does nothing; 1 and 2 leader, kind and values; 3 also order,
  // abilities, headquarters links, command and caches; 4 also the route.
  void Update(int32_t level);
  void UpdateName();
  void SplitDisplayName();
  // The linked stack; a link to a stack that no longer exists is cleared.
  TGroup* GetLinkGroup();
  void MakeLinking(TGroup* other);
  bool ClearBothLinking(bool merge);
  // Each fills a "|" list, every entry followed by "|".
  void GetLeaderNations(std::string& list) const;
  void GetUnitNationTags(std::string& list) const;
  void GetForeignNationTags(std::string& list) const;
  bool MatchesUnitTags(std::string_view list) const;
  // Whether this stack's units carry every nation tag that the reference's units carry (none: false).
  bool HasUnitTags(const TGroup& reference) const;
  bool HasForeignNationTag(std::string_view text) const;
  int32_t GetTotalMen() const;
  int32_t GetTotalGuns() const;
  int32_t GetTotalHorses() const;
  int32_t GetTotalPlanes() const;
  int32_t GetTotalArmoured() const;
  int32_t GetTotalVehicles() const;
  int32_t GetTotalShipHits() const;
  int32_t GetAvgStrengthPct(bool strengthMode) const;
  int32_t GetAvgConditionPct(bool mode) const;
  int32_t GetAvgCohesion() const;
  TUnit* GetLargestUnit() const;
  TUnit* GetStrongestUnit(bool skipLocked) const;
  // The unit of greatest power; with freeOnly only among units whose
  // fixation counter is 0. Nil when none.
  TUnit* GetStrongestFreeUnit(bool freeOnly) const;
  int32_t GetAvgCombatPower() const;
  int32_t GetTroopQuality() const;
  int32_t GetAvgAtkFireMod(int32_t regionUID) const;
  int32_t GetAvgDefFireMod(int32_t regionUID) const;

  // ---- Battle targets and retreat ----
  void ClearTargets();
  void ClearAllTargets();
  void SetTarget(TGroup* enemy);
  int32_t GetTargetMode() const;
  TFaction* GetFightAgainstFaction() const;
  // The targeted stack; a target that no longer exists is cleared.
  TGroup* GetTargetGroup();
  int32_t GetRetreatChance(int32_t round, int32_t terrain);
  void CheckRetreat(int32_t mode, int32_t round, int32_t terrain, int32_t range);
  int32_t GetRetreatHits(int32_t range, int32_t round) const;
  // The region retreated to; -1 when none.
  int32_t MakeRetreat(int32_t mode);

  // ---- Battle values, damage and bombardment (channel: a log channel, -1 none) ----
  void GatherBattleBonuses(int32_t channel);
  TBattleBonusAbiDesc& GetBattleBonuses(int32_t terrain, TSubUnit* own, TSubUnit* opponent = nullptr);
  int32_t GetLeaderFireFactor() const;
  // Spends the ammunition of the sub-units that fire when useAmmo is set.
  int32_t GetDamageCapabilityAtRange(int32_t range, int32_t mode, bool ignoreEntrenchment, bool randomSpread,
                                     bool useAmmo);
  // True when the stack is destroyed (left empty: RemoveDestroyedGroup frees it).
  bool MakeDamage(TDamageOrder& order);
  // Takes a unit that damage destroyed out of the stack and frees it; the
  // faction learns its models and the commander is found again.
  void RemoveDestroyedUnit(TUnit* unit);
  bool CanBombard() const;
  bool CanNavalBombard();
  // fromUID -1 means toUID.
  bool GetPassageBombarders(int32_t fromUID, int32_t toUID, std::vector<TGroup*>& list) const;
  bool HasPassageBombarders(int32_t fromUID, int32_t toUID) const;
  // True when the stack was destroyed.
  bool CheckPassageBombardment(bool forced);
  // The fire a stack trades with the enemies in reach while it passes or, on
  // the day of static fire (forced), where it stands: the passage
  // bombardment. True when the stack was destroyed.
  bool ExchangeFire(bool forced);
  // Fills modelUIDs with the dead leaders' models; true when a leader died.
  bool CheckLeaderDeaths(TIntList& modelUIDs);
  bool HasHeavyProtection() const;

  // ---- Paths and move costs ----
  bool IsMoving() const;
  bool CanEnterRegion(int32_t regionUID, bool useTransport);
  // list nil: Path.
  int32_t GetPathCost(bool wholePath, int32_t index, const TIntList* list = nullptr);
  bool PathExists(int32_t destination, bool rebuild, bool force, bool searchMode);
  int32_t GetMoveCost(int32_t fromUID, int32_t toUID, bool useCrossing) const;
  int32_t GetMoveCostBetween(int32_t gameSpace, int32_t fromUID, int32_t toUID) const;
  int32_t GetMoveType() const;
  int32_t GetMoveRatio() const;
  int32_t GetMaxMoveDays() const;
  double GetLegProgress();
  int32_t GetLeaderTerrainAbility(int32_t terrainIndex) const;
  int32_t GetUnitsTerrainAbility(int32_t terrainIndex) const;
  void ResetAbilityCaches();
  void GetMoveCostCauseText(std::string& text) const;

  // ---- Daily movement ----
  int32_t GetNextSubSpaceUID();
  // True when the stack may enter the next region now.
  bool MoveTowardDestination(int32_t day);
  void GetMaxDaysSpent(int32_t nextUID, bool addDay);
  void GrantMoveDays(int32_t regionUID, int32_t days);
  // True when the stack joined the stack it followed.
  bool UpdateInterceptTarget(int32_t day);
  void ClearIntercept();
  bool HasInterceptTarget() const;
  // True when clearing the link merged the stack away.
  bool CancelMove(bool unlink);
  bool RemoveLastWaypoint();
  void TrimPathToPosition();
  void RestoreCityState();
  void ResetUnitsToRegion();
  void ResetMoves();
  void BackupMoves();
  void RestoreMoves();
  // True when the stack was destroyed.
  bool TriggerGameRulesOnArrival();
  void CheckPostureOnArrival();
  // 0..3.
  int32_t CheckAssaultOrder(int32_t regionUID);
  // False when the stack is to be removed.
  bool CheckLockedInstantMove();
  void GetMovingPos(int32_t nextUID, int32_t& x, int32_t& y);
  int32_t GetMoveSound() const;
  int32_t GetRegionTerrainType() const;

  // ---- Transport links and landing states ----
  int32_t GetLinkState();
  bool IsCarrierWithFreeCargo();
  bool IsCarrierWithBoundCargo();
  bool IsCarriedFree();
  bool IsTransported();
  bool IsTransportedEnRoute();
  // Region UIDs; -1 (logged with report) when not applicable.
  int32_t GetRgnToBeLoaded(bool report);
  int32_t GetRgnToBeUnloaded(bool report);
  int32_t GetLandingState();
  bool IsInPort() const;
  bool IsBlockadeBox(TFaction* faction) const;
  bool IsConvoyBox(TFaction* faction) const;
  bool HasNoMoveType8Or10() const;
  bool HasMoveType7() const;
  bool HasNoMoveType7() const;
  bool HasMoveType8() const;
  bool HasNoMoveType8Or10OrNoMoveType7() const;

  // ---- Special orders (code: a SpecialOrder) ----
  bool HasOrder(int32_t code) const;
  bool HasAnyOrder() const;
  bool HasTimeUsingOrder() const;
  // Answers HasTimeUsingOrder after the change.
  bool SetOrder(int32_t code, bool on, bool refresh);
  bool KeepOrders(const TCodeSet& codes);
  TCodeSet GetDefaultKeptOrders() const;
  bool IsOrderExemptFromLock(int32_t code) const;
  bool CanUseSpecOrder(int32_t code);
  void ResetSpecOrderFlags();
  void RevalidateOrders();
  bool IsROEAllowed(int32_t roe) const;
  void FixROE();
  // Adjusts posture and rules of engagement to the stack's situation.
  void FixPosture();
  int32_t GetROE() const;
  void SetROE(int32_t roe);
  void SetPosture(int32_t posture);
  void SetInStructure(int32_t value);
  void SetEntrenchment(int32_t value);
  void SetWaitMode(int32_t value);
  void SetTabbed(bool flag);
  bool IsTabbed() const;
  void AddEntrenchment(int32_t delta);
  bool IsLocked(bool checkMoveRatio, int32_t limit) const;
  bool AreAllUnitsLocked() const;
  int32_t GetMaxLockTurns() const;
  void ClearUnitLocks();
  void SetUnitLocks(int32_t value);
  bool IsSheltered() const;
  bool IsInOwnFort() const;
  bool IsBesieged() const;
  int32_t GetForcedMarchChance() const;
  int32_t GetAmbushChance(int32_t weather) const;
  int32_t GetSurpriseChance() const;
  int32_t GetMaxEntrenchment() const;
  // Whether Entrenchment is below GetMaxEntrenchment().
  bool CanEntrenchDeeper() const;
  int32_t GetEntrenchDays() const;

  // ---- Activation, marching together and positions ----
  bool IsActivated() const;
  void CalcActivation();
  int32_t GetHoldChance() const;
  void MarkUnitsActed();
  void MarchTogether();
  // MarchTogether over the stacks of the start region.
  void MarchTogetherWith(const std::vector<TGroup*>& stacks);
  void SynchronizeMarch();
  // SynchronizeMarch over the stacks of the start region.
  void SynchronizeMarchWith(const std::vector<TGroup*>& stacks);
  void PropagatePosture(int32_t radius, bool force);
  void FollowGroup(TGroup* leader);
  void CopyAgendas(const TGroup& other);
  bool HasHQLinkedStackIn(int32_t regionUID) const;
  // Guarded: they act only while PositionEditable is 1.
  void SetStartGameSpace(int32_t value);
  void SetStartSubSpace(int32_t value);
  void SetEndSubSpace(int32_t value);
  // -1 asks for the region's anchor point.
  void SetStartX(int32_t value);
  void SetStartY(int32_t value);
  void SetEndX(int32_t value);
  void SetEndY(int32_t value);
  void UpdateScreenPositions();

  // ---- Supply (kind: a SupplyKind) ----
  // 0 every unit supplied, 1 some, 2 none.
  int32_t GetSupplyState() const;
  void ShareSupply();
  // Every sub-unit whose model stores power pays its power use of a move.
  void ConsumeMovePower();
  int32_t GetSupplyUsageModifier() const;
  int32_t GetSupplyUsageFactor() const;
  int32_t GetWeatherProtection() const;
  int32_t GetDecayProtection() const;
  int32_t GetTotalSupplies(int32_t kind) const;
  int32_t GetDailySupplyUse(int32_t kind) const;
  double GetSupplyDaysLeft(int32_t kind) const;
  double GetMinSupplyDaysLeft() const;
  int32_t GetSupplyPercent(int32_t kind) const;
  int32_t CountUnitsUsingSupply() const;
  int32_t GetSupplyUnitShare(int32_t kind) const;
  int32_t GetSupplyUnitStock(int32_t kind) const;
  int32_t GetSupplyUnitStorage(int32_t kind) const;
  int32_t GetSupplyUnitRoom(int32_t kind) const;
  bool HasSupplyUnitRoom() const;
  int32_t GetTotalStorage(int32_t kind) const;
  bool NeedsSupply(int32_t kind) const;
  // Points not placed.
  int32_t FillSupply(int32_t kind, int32_t amount, bool supplyUnitsOnly);
  // Points not taken.
  int32_t TakeSupply(int32_t kind, int32_t amount, bool supplyUnitsOnly);
  void TransferSupply(TGroup* target, int32_t kind, bool supplyUnitsOnly, int32_t amount);
  bool ConsumeSupply(int32_t kind, int32_t percent);
  // General-supply points lost.
  int32_t ApplySupplyDecay(int32_t percent, int32_t kind);
  int32_t CountSupplyUnits() const;
  // How hard the stack pillages, in percent: the same product of its kind-8 abilities as the usage factor.
  int32_t GetPillageFactor() const;

  // ---- Attrition, map hazards, cohesion and rout ----
  void AttritionOnMove();
  // True when the hazards left the stack without units: the caller, who
  // holds the stack, removes it.
  bool CheckForMapAlea();
  void ChangeCohesion(int32_t delta);
  void ChangeCohesionPct(int32_t percent);
  int32_t GetAvgCohesionPct() const;
  // GetAvgCohesionPct through the caller's scope of the maximum, kept over the stacks of a pass that changes no
  // stack and no faction's morale.
  int32_t GetAvgCohesionPct(TMaxCohesionScope& scope) const;
  double GetHarshLossEstimate() const;
  // False when the stack routs.
  bool CheckRout();

  // ---- Structures built, taken and damaged (code: the special order 3 or 4) ----
  // Always 0.
  int32_t GetBuildableStrucList(std::vector<TStrucDef*>& list) const;
  bool CanPayStruc(int32_t code) const;
  // Not 0 when the stack may build or upgrade now.
  int32_t CanBuildStruc(int32_t code, bool report = false) const;
  void BuildStructure(int32_t code);
  bool CanCaptureStructure(int32_t regionUID) const;
  bool CanPillageRegion(int32_t regionUID) const;
  bool CanThreatenEnemyStructure() const;
  bool CanBreach() const;
  TTerrainDef* GetBattleTerrain(int32_t& level) const;
  int32_t GetSiegeValueA() const;
  int32_t GetSiegeValueB() const;

  // ---- Leaders, command and power ----
  TSubUnit* GetLeader() const;
  void FindLeader() const;
  // What the walk for the leader read of a unit's elements' models, for what a refresh asks of the unit next: whether
  // it is a support unit (TUnit::IsSupportUnit) and its kind (TUnit::GetKind). Not known where the model of one of
  // its elements does not stand at the place of its UID: that unit is asked.
  struct TUnitModelNote {
    int32_t Kind = 0;
    bool Support = false;
    bool Known = false;
  };
  // FindLeader, noting in notes each unit's support and kind, in the stack's order.
  void FindLeader(std::vector<TUnitModelNote>* notes) const;
  int32_t GetLeaderRank() const;
  // The commander's strategic rating, else the best land or sea detection.
  int32_t GetStrategicValue() const;
  TUnit* GetLeaderUnit() const;
  int32_t GetLeadershipValue() const;
  int32_t GetCommandPoints() const;
  int32_t GetCommandNeed() const;
  void CalcCommands() const;
  int32_t GetCommandCap() const;
  bool IsOverCommanded() const;
  int32_t GetLeadersCommandSurplus() const;
  int32_t GetCommandBalance() const;
  int32_t GetUncombinedCommandCost() const;
  // regionUID -1: none.
  int32_t GetAbiCommandBonus(bool hqOnly, int32_t regionUID) const;
  int32_t GetStackCmdPenalty(bool withExtra) const;
  int32_t GetCmdPenalty() const;
  // rank -1: any.
  int32_t CountLeaderUnits(int32_t rank, bool leaderOnly) const;
  int32_t CountLeaderOnlyUnits() const;
  bool IsLeadersOnly() const;
  TUnit* PickLeaderUnit(int32_t rank, bool excludeCommanders, bool weighted, bool allowWithTroops, int32_t kind,
                        bool skipHQUnits) const;
  TUnit* PickLeaderUnitByCommand(int32_t minCommand, bool excludeCommanders, bool weighted, bool allowWithTroops,
                                 int32_t kind, bool skipHQUnits) const;
  // The draw of both picks, with the leader test they differ in.
  TUnit* PickLeaderUnitWhere(const std::function<bool(const TSubUnit&)>& fits, bool excludeCommanders, bool weighted,
                             bool allowWithTroops, int32_t kind, bool skipHQUnits) const;
  int32_t GetPower() const;
  void CalcPower() const;
  void SortUnits();
  // The element powers a refresh's sort asked, in the sorted order of the units, with what else of the stack they
  // read that the refresh works out again before it sums the stack's power (see CalcPower).
  struct TSortPowers {
    std::vector<std::pair<const TSubUnit*, double>> Powers;
    std::vector<int32_t> CohesionPcts;  // beside each power, the cohesion percentage it worked out, or -1
    std::array<bool, AbilityKindCount> AbilityPresent{};
    const TSubUnit* Commander = nullptr;
    int32_t Posture = 0;
    int32_t StartSubSpace = -1;
    uint32_t Refresh = 0;  // RefreshCount when they were asked
  };
  // The sort and the power of one refresh: the sort notes the powers it asks, the power takes them when they stand.
  // Without a note both are the plain SortUnits and CalcPower.
  void SortUnits(TSortPowers* noted);
  // cmdPenalty, when given, is set to the command penalty the power was worked out under.
  void CalcPower(const TSortPowers* noted, int32_t* cmdPenalty = nullptr) const;
  // Whether the noted powers (and the cohesion percentages beside them) stand: see CalcPower.
  bool NotedPowersStand(const TSortPowers* noted) const;
  // GetAvgCohesionPct, taking the cohesion percentages the sort noted while they stand.
  int32_t GetAvgCohesionPct(const TSortPowers* noted) const;
  // What the power of a refresh summed over the elements, with what that sum read, so that the stack's power can be
  // worked out again under new command points without asking every element again (see CalcPowerAfterRefresh).
  struct TRefreshPowerSum {
    // Every element in the stack's order, each with its unit and that unit's type (which gives its home area).
    struct Element {
      const TSubUnit* SubUnit;
      const TUnit* Unit;
      int32_t UnitType;
    };
    std::vector<Element> Elements;
    double Sum = 0.0;
    double Factor = 100.0;
    int32_t RankWeight = 0;  // the leaders' share of LeaderRankWeight
    std::array<bool, AbilityKindCount> AbilityPresent{};
    const TSubUnit* Commander = nullptr;
    int32_t Kind = -1;
    int32_t Posture = 0;
    int32_t StartSubSpace = -1;
    uint32_t Refresh = 0;  // RefreshCount when it was summed
    bool Kept = false;     // summed by a refresh, and without a log line
  };
  // Whether the sum of the last refresh stands: see CalcPowerAfterRefresh.
  bool RefreshPowerSumStands() const;
  // CalcPower of a stack whose faction is being read, after the refresh that follows reading it: the element sum of
  // that refresh is taken while it stands, and the command penalty is asked again.
  void CalcPowerAfterRefresh() const;
  int32_t GetSizeClass() const;
  int32_t GetLeaderAffinity(TSubUnit* leader) const;

  // ---- Headquarters and the command chain ----
  int32_t CalcGHQStackIndex();
  int32_t GetGHQStackIndex() const;
  // Asked of every stack of the faction at each refresh of any of them.
  bool IsHQStack() const { return GHQStackIndex != -1; }
  // Sets GHQStackIndex, counting in HQStackChanges a stack that becomes or stops being a headquarters stack.
  void SetGHQStackIndex(int32_t index);
  // Grows whenever any stack becomes or stops being a headquarters stack: a list of where a faction's headquarters
  // stacks stand in its list of stacks holds while this (and that list) is unchanged. Every write of GHQStackIndex
  // goes through SetGHQStackIndex.
  static inline uint64_t HQStackChanges = 0;
  bool IsAttachedToHQ() const;
  bool IsIndependent() const;
  TGroup* GetParentHQ() const;
  void GetGHQInfo(std::string& nationTag, int32_t& homeRegionUID, std::string& imageText, std::string& name) const;
  void GetGHQName(std::string& name) const;
  void GetHQNationTag(std::string& tag) const;
  bool CanFormGHQ(bool allowHQ) const;
  bool CreateGHQStack(int32_t index, bool useExistingHQ);
  void DismissGHQ();
  bool CanAttachHQ(bool allowCombined) const;
  // 0 done, 1 not allowed, 2 no headquarters found, 3 failure; hq nil: the nearest.
  int32_t CreateHQStack(TGroup* hq, bool allowCombined, bool reachableOnly);
  void DetachFromHQ();
  // leaderStands: the caller knows that the last commander search of this stack would find the same (see
  // RefreshHQLinks); the search is then not made again.
  void FindParentHQ(bool refresh, bool leaderStands = false);
  void RefreshChildStacks();
  void RefreshHQRegions() const;
  TUnit* GetHQUnit() const;
  TSubUnit* GetHQLeader() const;
  TUnit* GetAttachedLeaderUnit() const;
  TSubUnit* GetAttachedHQLeader() const;
  TSubUnit* GetChiefOfStaff() const;
  int32_t GetHQRadius(bool forCommand) const;
  int32_t GetHQCapacity() const;
  int32_t GetHQFreeSlots() const;
  void GetChildHQStackListInRadius(int32_t regionUID, std::vector<TGroup*>& list, bool clear, int32_t radius) const;
  int32_t GetPowerWithChildren(int32_t radius) const;
  bool ShareParentHQ(const TGroup* other) const;

  // ---- Detection, hiding, patrol and evasion ----
  int32_t GetDetectLand() const;
  int32_t GetDetectSea() const;
  int32_t GetHideValue(int32_t weather) const;
  int32_t GetTerrainHideBonus(int32_t weather) const;
  // weather -1: the region's current weather.
  bool IsSeenBy(TFaction* faction, int32_t weather) const { return IsSeenBy(faction, weather, nullptr); }
  // As above; a pass that asks about many stacks for one faction and changes no region record or standing on the
  // way passes one memo, so that the record and standing of a region met before are not looked up again.
  bool IsSeenBy(TFaction* faction, int32_t weather, TDetectionMemo* memo) const;
  int32_t GetSeenByMargin(TFaction* faction, int32_t weather) const;
  int32_t GetPatrolValue() const;
  int32_t GetMinUnitEvasion() const;
  int32_t GetEvasionValue() const;
  int32_t GetAlliedDefence() const;
  int32_t GetEnemyDefence() const;
  int32_t GetControlNeeded() const;
  bool CanEnterWithControl(int32_t regionUID) const;

  // ---- Composition queries and random unit picks (classes, families: TCodeSet) ----
  // Refills SubUnits.
  void BuildSubUnitList() const;
  bool HasUnitOfDomain(int32_t kind, bool skipLeaderOnly) const;
  bool IsMixedDomain() const;
  int32_t GetSubUnitCount() const;
  int32_t CountCombatUnits(bool weighted) const;
  int32_t CountSupportUnits(bool weighted) const;
  int32_t CountUnitsOfClasses(const TCodeSet& classes, bool weighted) const;
  int32_t GetMainUnitClass(bool requireUniform) const;
  int32_t GetTotalHits(bool withoutSupport) const;
  int32_t CountSubUnitsOfDomain(int32_t domain) const;
  int32_t CountSubUnitsOfFamilies(const TCodeSet& families) const;
  int32_t CountWithAttribute(std::string_view tag) const;
  // tags: a "|"-list.
  int32_t CountWithAttributes(std::string_view tags) const;
  bool HasAttribute(std::string_view tag) const;
  int32_t CountUnitsWithAttribute(std::string_view tag) const;
  int32_t GetAttributeValue(std::string_view tag) const;
  bool HasFamily(int32_t family) const;
  TSubUnit* FindSubUnitOfFamily(int32_t family) const;
  TSubUnit* HasSubUnitOfClasses(const TCodeSet& classes, bool skipPureLeaders) const;
  int32_t CountSubUnitsOfNation(std::string_view tag) const;
  int32_t GetTotalVPValue() const;
  int32_t GetTotalConscriptCost() const;
  bool IsSingleClass2Unit() const;
  bool HasHaltedSubUnit() const;
  void ClearSubUnitsHalted();
  bool AreAllUnitsInProduction() const;
  bool IsAllSupport() const;
  bool HasGarrisonUnitIn(int32_t regionUID) const;
  // The new stack holding the slow units; nil when none.
  TGroup* SplitSlowUnits(int32_t maxRatio, bool shelter);
  bool IsRaiderStack() const;
  int32_t GetRaiderPercent() const;
  bool IsScoutStack() const;
  bool HasScoutUnit() const;
  int32_t CountScoutUnits(bool weighted) const;
  int32_t GetMobilePercent() const;
  TUnit* PickUnitByHits(bool combatOnly, bool weighted) const;
  TUnit* PickNonCombatUnit(bool skipLoneLeaders, bool weighted) const;
  TUnit* PickUnitForDamage() const;
  TUnit* PickUnitWithAttribute(std::string_view tag, bool byHits, bool byValue) const;
  // mode 0..5.
  TUnit* PickUnitOfClasses(const TCodeSet& classes, bool skipLoneLeaders, int32_t mode) const;
  TUnit* PickUnitByRule(const TCodeSet& classes, int32_t flags) const;

  // ---- Abilities, weights and transport capacity (opponent may be nil) ----
  int32_t GetUnitAbilities(int32_t kind, std::vector<TAbiSubU*>& list, TSubUnit* opponent = nullptr) const;
  void GetLeaderAbilities(int32_t kind, std::vector<TAbiSubU*>& list, TSubUnit* opponent = nullptr) const;
  TAbiSubU* GetBestLeaderAbility(int32_t kind, TSubUnit* opponent = nullptr) const;
  // The leader's abilities, then the units'.
  void GetAllAbilities(int32_t kind, std::vector<TAbiSubU*>& list, TSubUnit* opponent = nullptr) const;
  // The terrain the units' abilities of stack scope are matched against: that of the stack's region (-1 for none).
  int32_t GetAbilityTerrainUID() const;
  // The transport capacity; cached.
  int32_t GetAbilityTotal() const;
  void CalcAbilityTotal() const;
  void CalcTerrainNeeds() const;
  int32_t GetTotalWeight() const;  // -999: something cannot be carried
  int32_t GetTransportWeight() const;
  int32_t GetTerrainNeed(int32_t terrainUID) const;
  int32_t GetCurrentTerrainNeed() const;
  int32_t GetFreeCapacity() const;
  bool CanCarryOver(int32_t terrainUID) const;
  // excludedUnit and otherStack may be nil.
  bool CanCarry(int32_t regionUID, TUnit* excludedUnit, TGroup* otherStack) const;
  int32_t GetCarrierMoveCost(int32_t terrainUID, int32_t weather) const;
  int32_t GetMoveRatioByTransportation();
  int32_t GetDefaultMoveRatio() const;
  int32_t GetLoadDays() const;
  int32_t GetUnloadDays() const;

  // ---- Other values and caches ----
  // kind 0 land, 1, 2 naval.
  int32_t GetMostNumerousUnitDef(int32_t kind) const;
  void CalcMostNumerousUnitDef(int32_t kind, bool skipSupport) const;
  // The three kinds' main unit definitions, as CalcMostNumerousUnitDef leaving out support units works each out.
  void CalcMainUnitDefs() const;
  // The same, where the units' support and kinds are known, taking them from notes that a walk for the leader made
  // with nothing in between that changes a unit, an element's model or the model table.
  void CalcMainUnitDefs(const std::vector<TUnitModelNote>* notes) const;
  TFactionDef* GetNationFaction() const;
  int32_t GetMaxRange() const;
  void CalcMaxRange() const;
  // KindCache, computed first when not known: 0 land, 1, 2 naval.
  int32_t GetKind() const;
  TIntList& GetPath();
  void CalcPathCosts();
  void RefreshAdjacentRegions();
  int32_t GetNameNumber() const;
  TArea* GetGrandArea() const;
  TArea* GetFactionAreaRecord() const;
  bool IsInRegionList(const TIntList& regionUIDs) const;
  bool IsInAreaRecord(const TArea* record) const;
  int32_t GetBlockadeValue() const;
  int32_t GetEntrenchWork() const;
  void AddExperience(int32_t points, bool everyone, bool leadersOnly);
  void GetLossValue(TAssetsRec& record) const;
  void GetUpkeepValue(TAssetsRec& record) const;
  int32_t CountUnitsFitting(int32_t start, int32_t slots) const;
  double GetPowerMissing() const;
  void ConsumePower();
  void RefillPower();
  bool CannotFlyMissions() const;
  // enabled may be nil.
  void GetAirMissionElements(std::vector<TSubUnit*>& best, std::vector<TSubUnit*>& second, int32_t targetRegionUID,
                             std::vector<TSubUnit*>& third, std::vector<TSubUnit*>& fourth,
                             std::vector<TSubUnit*>* enabled, std::vector<TSubUnit*>& fifth) const;
  void GetAirCombatElements(int32_t missionType, int32_t minTacRange, int32_t targetRegionUID,
                            std::vector<TSubUnit*>& low, std::vector<TSubUnit*>& middle,
                            std::vector<TSubUnit*>& high) const;
  void GetDebugLabel(std::string& text) const;
  // lockMode 0 skips locked stacks, 1 unlocked ones.
  TGroup* GetNextStack(int32_t kind, bool skipMoving, bool skipLocked, int32_t lockMode) const;
  TGroup* GetPrevStack(int32_t kind, bool skipMoving, bool skipLocked, int32_t lockMode) const;
  // The nine detection, weight and defence caches back to -1.
  void ResetCaches();

  // ---- The other saved integer fields, in block order ----
  int32_t LinkGroupUID = 0;  // -1: none
  int32_t Capacity = 0;  // -1: unlimited
  int32_t StartX = 0;
  int32_t StartY = 0;
  int32_t DisengageFactionUID = 0;
  int32_t Heading = 0;  // degrees 0..359
  int32_t EndX = 0;
  int32_t EndY = 0;
  int32_t PrevSubSpace = 0;
  int32_t InterceptUnitUID = -1;     // -1: none
  int32_t InitialPosture = 0;
  int32_t Tabbed = 0;
  int32_t ROE = 0;  // read through GetROE
  int32_t Reserved27 = 0;
  int32_t WaitMode = 0;
  int32_t RedeployRegionUID = 0;  // -1 or 0: none
  int32_t Reserved30 = 0;
  int32_t Reserved31 = 0;
  int32_t Reserved32 = 0;
  int32_t Reserved33 = 0;
  int32_t Reserved34 = 0;
  int32_t Reserved35 = 0;
  // ---- Saved text slots, in block order ----
  std::string Name;
  std::string AuxText;
  std::string PathText;     // rebuilt from Path before saving
  std::string OrdersText;   // rebuilt from Orders before saving
  std::string AIComment;
  std::string AgendasText;  // written only for a computer-played faction
  std::string CustomName;
  std::string KindTag;      // rebuilt before saving
  std::string NameMemory;
  std::string Reserved45;
  // The coast a fleet under the landing order puts its land units ashore
  // on, -1 for none. Saved, when there is one, as a text slot after
  // Reserved45, so that the target chosen with the order reaches the turn.
  int32_t LandingTarget = -1;
  // ---- Run-time fields ----
  uint8_t SpecOrderFlagsValid = 0;  // 0: SpecOrderAllowed must be computed again
  std::array<uint8_t, SpecialOrderCount> SpecOrderAllowed{};  // index code - 1
  mutable int32_t AbilityTotalCache = CacheNotComputed;
  // One entry per terrain UID; CacheNotComputed until computed.
  mutable std::vector<int32_t> TerrainCache;
  std::vector<TUnit*> PathUnits;  // not owned
  TIntList PathTry;
  TIntList PathBest;
  TIntList SpareList1;  // no rule uses it
  TIntList SpareList2;  // no rule uses it
  TOwningList<TBattleBonusAbiDesc> BattleBonusEntries;
  TBattleBonusAbiDesc BattleBonusDesc;
  mutable int32_t CommandPoints = -1;
  mutable int32_t CommandNeed = -1;
  mutable int32_t MainUnitDefLand = -1;
  mutable int32_t MainUnitDefNaval = -1;
  mutable int32_t MainUnitDefKind1 = -1;
  mutable int32_t PowerCache = -1;
  mutable int32_t MaxRangeCache = -1;
  int32_t GHQStackIndex = -1;  // -1: not a headquarters stack; written through SetGHQStackIndex
  int32_t OpReserveOriginRegion = -1;
  mutable TFactionDef* NationFactionCache = nullptr;  // not owned
  mutable int32_t MoveTypeCache = -1;
  // Cleared by ResetCaches; -1: not computed.
  mutable int32_t WeightCache = -1;
  mutable int32_t TransportWeightCache = -1;
  mutable int32_t HideCache = -1;
  mutable int32_t DetectLandCache = -1;
  mutable int32_t DetectSeaCache = -1;
  mutable int32_t EvasionCache = -1;
  mutable int32_t PatrolCache = -1;
  mutable int32_t AlliedDefenceCache = -1;
  mutable int32_t EnemyDefenceCache = -1;
  mutable int32_t SizeClassCache = -1;
  uint8_t PositionEditable = 0;  // 1 while the start and end spaces may change
  uint8_t Loading = 0;           // 1 while the stack is read and refreshed after loading
  uint8_t JoinedAsSupport = 0;
  // 1 while a stack's block adds its units: the caches are reset once when all are in, not after each unit (see
  // UnSerialize).
  uint8_t CacheResetsHeld = 0;
  int32_t SurpriseValue = 0;
  int32_t BattleInitiative = 0;
  int32_t CommandRoll = 0;
  TGroup* LinkGroupCache = nullptr;  // not owned
  // Every sub-unit of every unit, rebuilt before each use; not owned.
  mutable std::vector<TSubUnit*> SubUnits;
  uint8_t RetreatTested = 0;
  // Why the last move-cost query found a region impassable; a MoveCostCauseCode.
  mutable int32_t MoveCostCause = mcNone;
  int32_t SavedEntrenchment = 0;
  uint8_t WasInStructure = 0;
  uint8_t BombardDone = 0;
  TIntList AdjacentRegions;
  mutable TIntList HQRegions;  // regions within the headquarters radius, rebuilt on demand
  TGroup* ParentHQ = nullptr;        // not owned
  std::vector<TGroup*> ChildStacks;  // not owned
  uint8_t UpdateSuspended = 0;       // 1 while merged into another: Update does nothing
  uint32_t RefreshCount = 0;         // the refreshes begun, so that one sees another run inside it
  // Kept by the power of the last refresh while the stack's faction was being read, and only then: a stack the game
  // keeps for the whole turn would otherwise hold a list of its elements it has no use for.
  mutable std::unique_ptr<TRefreshPowerSum> RefreshPowerSum;
  mutable std::vector<int32_t> LeaderAbilityCache;  // per terrain UID, like TerrainCache
  mutable std::vector<int32_t> UnitAbilityCache;    // per terrain UID, like TerrainCache
  TDoubleList AIPathCostCache;  // region UID to path cost, kept by the computer opponent
  int32_t ExtraCommandPoints = 0;
  uint8_t AgendaDone = 0;
  uint8_t CallsFleet = 0;
  // The stack's AI agendas, owned by the stack; made by the computer opponent.
  // Held shared only so that the stack can be freed where the agenda class is
  // not known; nothing else keeps a copy.
  std::shared_ptr<TAIAgendas> Agendas;
  int32_t BattleTerrain = 0;
  int32_t BattleCrossingKind = 0;  // -1 or the crossing between PrevSubSpace and StartSubSpace
  int32_t RetreatHits = 0;
  uint8_t Routed = 0;
  int32_t EvasionTestRegion = -1;
  int32_t OpReserveInStructure = 0;
  int32_t OpReserveEntrenchment = 0;
  int32_t OpReservePosture = 1;
  std::string OpReservePathText;
  int32_t OpReserveEndX = 0;
  int32_t OpReserveEndY = 0;
  int32_t OpReserveMarker = 0;
  int32_t OpReserveDestination = 0;
  // A naval interception of the day: the region left (-1 none) and what is
  // put back on the return, the same day.
  int32_t InterceptOrigin = -1;
  int32_t InterceptSavedInStructure = 0;
  int32_t InterceptSavedEntrenchment = 0;
  int32_t InterceptSavedPosture = 0;
  TIntList InterceptSavedPath;
  int32_t InterceptSavedEndX = 0;
  int32_t InterceptSavedEndY = 0;
  std::vector<std::pair<int32_t, int32_t>> InterceptSavedMoves;  // each unit's MoveDays and MoveTarget
  TIntList PathCosts;  // cumulative cost per path index
  std::string DisplayLine1;
  std::string DisplayLine2;
  int32_t CounterCount = 0;
  uint8_t CounterMark = 0;
  mutable int32_t LeaderRankWeight = 0;
  int32_t AvgStrengthPctCache = 0;
  int32_t AvgCohesionPctCache = 0;
  int32_t SupplyPercentCache = 0;
  int32_t CmdPenaltyCache = 0;
  int32_t BattlePhaseValue = 0;  // read by the battle engine when it lists a phase's sub-units
  // ---- Damage resolution ----
  // The surprise its enemies' ambush must beat; set by the battle set-up.
  int32_t CounterSurprise = 0;
  // Its side decided to retreat in the current battle: its routed elements may be wiped out.
  bool RetreatDecided = false;

  // ---- Map display piles (written only by the faction's display lists) ----
  int32_t PileCount = 1;
  bool Piled = false;
  int32_t DisplayHandle = 0;  // the presentation's handle of the counter

  // ---- Script parser family ----
  // Set when a script changed the stack; the end of the script's run
  // recomputes the stack's cached values and clears it.
  bool NeedsRecalc = false;

  // ---- Battle round participants and retreats ----
  // The stack's frontage percentage for the current round.
  int32_t FrontagePct = 100;
  // Set by the auto-retreat decision; cleared at the first round of a battle.
  bool RetreatOrdered = false;

  // ---- Battle of a region ----
  // Each unit may lose a crippled element at the end of a battle round; true
  // when one was lost, with the model UID of each element lost in modelUIDs.
  bool LoseCrippledElements(std::vector<int32_t>& modelUIDs);

  // ---- Services the daily steps of the turn call ----
  // True when an enemy stack able to bombard, under the bombard order or
  // besieged, seen by this stack's faction, stands next to both regions
  // (fromUID -1: the to region); with the strait rule only passages touching
  // a strait region count.
  bool IsPassageCovered(int32_t fromUID, int32_t toUID) const;
  // 0 when the assault order stands or there is none; else drops the order
  // and answers why: 1 unbreached fort, 2 cohesion, 3 too many skipping
  // elements. regionUID -1 skips the fort test.
  int32_t CheckAssaultCallOff(int32_t regionUID);
  // The victory points and morale the stack stands for (leaders twice).
  void GetDisbandPoliticalCost(TAssetsRec& cost) const;
  // The money, conscripts and war supply its elements' models cost.
  void GetBuildCost(TAssetsRec& cost) const;
  int32_t GetSiegeAttackValue() const;
  int32_t GetSiegeDefenceValue() const;
  int32_t GetConscriptValue() const;

 private:
  // Registers the stack in the index of force objects (not while the UID
  // counter is frozen: the orders copy carries the game's UIDs); false, with
  // a line, when another stack holds the UID.
  bool JoinIndex(const char* method);
  // Builds one unit of the stack's block, with its {SubUnit} blocks found
  // already, and adds it, or refuses it with a line.
  void ReadUnit(const BlockLines& record, const TFoundBlocks& subUnitBlocks);

  // Set by the force index when the stack is registered, cleared when a removal takes it out: while it is clear,
  // no entry of the index is this stack, and freeing it has nothing to take out. The copies read for orders are
  // never registered, and their freeing leaves the index's table unread.
  friend class TForceIndex;
  mutable bool inForceIndex_ = false;
};

// Frees a stack that damage emptied through its faction, which takes it out
// of its region's and its own lists and of the index; group is nil
// afterwards. False (nothing done) for a stack that still holds units or
// has no faction.
bool RemoveDestroyedGroup(TGroup*& group);

// A list of stacks. An owning list frees its stacks; a list of references
// (the battle rules' temporary lists, a faction's display lists) frees nothing.
class TListGroups {
 public:
  explicit TListGroups(bool ownsItems = true);
  ~TListGroups();
  TListGroups(const TListGroups&) = delete;
  TListGroups& operator=(const TListGroups&) = delete;

  bool OwnsItems() const { return ownsItems_; }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The stack at index; nil outside the list. (Inline: a region's stacks are
  // read this way millions of times a turn.)
  TGroup* Get(int32_t index) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
  }
  // An owning list takes the stack and answers its index; a list of
  // references refuses it (-1, logged) and the stack is freed with the refusal.
  int32_t Add(std::unique_ptr<TGroup> group);
  // Only a list of references takes a reference (else -1, logged).
  int32_t Add(TGroup* group);
  // Takes the stack out of the list, freeing it when the list owns it.
  bool Remove(const TGroup* group);
  // Whether the list holds the stack; inline, as a region's summary asks it
  // of each stack of each faction's record at every rebuild.
  bool Contains(const TGroup* group) const {
    for (const auto& item : items_)
      if (item.get() == group) return true;
    return false;
  }
  void Clear();
  // The first unit of that UID over the stacks in order; with report a miss is logged.
  TUnit* GetUnitByUID(int32_t uid, bool report) const;

 private:
  // Frees a stack only for an owning list, so that one storage serves both kinds.
  struct ItemRelease {
    bool owns = true;
    void operator()(TGroup* group) const;
  };

  bool ownsItems_;
  std::vector<std::unique_ptr<TGroup, ItemRelease>> items_;
};

// The last combat round in which no stack may retreat (-1: none); the
// console's "NORETREAT" sets it.
extern int32_t NoRetreatRound;

// Ascending UID.
int32_t CompareGroupsByUID(const TGroup* a, const TGroup* b);
// Ascending leader score: 0 without a commanding leader, else 6 x rank plus the three ratings.
int32_t CompareGroupsByLeader(const TGroup* a, const TGroup* b);
// The order of a faction's stack grid.
int32_t CompareStacksForLayout(const TGroup* a, const TGroup* b);

}  // namespace tolk
