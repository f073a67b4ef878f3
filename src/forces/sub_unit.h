// Sub-units: the elements of a unit (a regiment, a battery, a ship, a leader), their creation record and their owning list.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets.h"
#include "core/file_parser.h"
#include "core/int_lists.h"
#include "forces/models.h"

namespace tolk {

class BlockLines;
class TBlockWriter;
class TAbiSubU;
class TAIAgent;
class TFaction;
class TGroup;
class TModel;
class TRegion;
class TRegionCmns;
class TTerrainDef;
class TUnit;

// The creation record of a sub-unit. The defaults are those of a fresh
// record: a new UID, full hits, cohesion and stocks, a generated name.
struct TSubUnitStruc {
  int32_t UID = -2;         // -2 allocates a new game UID; any other value is registered as it is
  int32_t ModelUID = 0;
  int32_t HitsPct = -1;     // starting hits in percent of the maximum; -1 full
  int32_t Experience = 0;
  int32_t Reserved4 = 0;    // not read
  int32_t Reserved5 = 0;    // not read
  int32_t Supply = -1;      // -1: the full store
  int32_t Ammo = -1;        // -1: the full store
  int32_t Power = -1;       // -1: the full store
  int32_t UnsuppliedCount = 0;
  int32_t CohesionPct = -1;  // starting cohesion in percent of the maximum; -1 full
  std::string Name = "_genName";  // "_genName": the faction generates one
  int32_t FactionUID = -1;   // must be set
  int32_t UnitUID = -1;
  int32_t DeathChanceMod = 0;
  int32_t SeniorityMod = 0;
  int32_t Reserved16 = 0;    // not read
  int32_t Promotable = 1;
  int32_t Reserved18 = 0;    // not read
  int32_t AirMissions = 0;
};

// Puts the defaults of a fresh record into record.
void InitSubUnitStruc(TSubUnitStruc& record);

class TAreaAnswers;

// What the maximum cohesion of an element reads from its faction alone: the
// faction's morale efficiency. A caller that asks the maximum of many
// elements one after another, with no faction's morale changing in between,
// keeps one scope across them: the term is found when an element first needs
// it, and a scope that meets an element of another faction starts again.
// Filled only by the maximum cohesion.
struct TMaxCohesionScope {
  const TFaction* Faction = nullptr;  // the faction the term was found for
  bool MoraleFound = false;
  int32_t MoraleEfficiency = 0;
  // (No maximum is kept by the kind of element across the units of a stack: the units of a stack mostly differ in
  // type or model, and comparing and keeping the kinds cost more than the few they answered saved.)
  // The whole maximum last answered through the scope, and for what: an element reads nothing of its own but its
  // unit, model, faction and experience level (the abilities that apply to it are chosen by its model), so the
  // next element of the same unit, model, faction and level (the elements of one model in a unit follow one
  // another) has the same maximum. Kept only when working it out, the model's look-up included, wrote no log
  // line, so that the model is compared by its UID without being looked up: the table does not change during a
  // walk. The level is compared as the element holds it: a maximum worked out in full works out the level, and
  // one that does not read it is kept with the level not worked out, which the next element of the same unit,
  // model and faction then answers alike.
  struct TLast {
    const TUnit* Unit = nullptr;  // none kept
    int32_t ModelUID = -1;
    const TFaction* Faction = nullptr;
    int32_t FactionUID = -1;
    int32_t ExpLevel = -1;
    int32_t Value = 0;
  };
  TLast Last{};
  // The home-area answers of a walk that keeps them over its stacks; nil when it does not. It stays with the
  // scope when the scope starts again for another faction.
  TAreaAnswers* AreaAnswers = nullptr;
  // The last home-area question and its answer: the elements worked out one after another mostly ask the same
  // home area about the same region. The callers of a scope change no area's list. Kept only when asking wrote no
  // log line; it stays when the scope starts again for another faction, as the answers do.
  int32_t AskedArea = -1;  // none kept
  int32_t AskedRegion = -1;
  bool AskedListed = false;
};

// What the power of an element reads besides its own hits, cohesion, abilities and ammunition: its model, faction,
// experience level and leader rank modifier, and of its unit the definition (by the unit type), the region and the
// stack, whose place, posture and cohesion-ability flags the maximum cohesion and the initiative read; the unit
// itself only when that stack holds abilities of the maximum cohesion, whose lists are drawn up for each unit. A
// caller that asks the power of many elements one after another, changing nothing in between, keeps one scope
// across them: an element of the same kind as one of the last few takes these terms again. Kept only when working
// them out wrote no log line.
struct TPowerScope {
  TMaxCohesionScope MaxCohesion;  // given to the maximum cohesion of each element whose terms are not kept
  // An entry is read only once its model is set, and then it is set whole: a scope is made for every refresh's sort
  // and power, and only the models of its entries are cleared when it is made.
  struct TKept {
    const TGroup* Group;
    const TUnit* Unit;  // nil when any unit of the same type and region in the stack shares the terms
    const TModel* Model = nullptr;  // nil: none kept
    const TFaction* Faction;
    int32_t UnitType;
    int32_t UnitRegion;
    int32_t FactionUID;
    int32_t ExpLevel;
    int32_t RankMod;
    int32_t MaxCohesion;
    double Attack;
    double InitiativeTerm, RangeTerm, ProtectionTerm;
    // the home-area facts the maximum cohesion found for the TQ
    bool HomeKnown, HomeOutside;
    int8_t HomeOutsideDefArea;
    // The TQ term and the element cohesion it was worked out for (-1: none kept). The TQ reads of the element only
    // its cohesion besides what the entry is kept by, so another element of the kind at that cohesion takes it.
    int32_t TQCohesion;
    double TQTerm;
  };
  std::array<TKept, 4> Kept;
  uint8_t NextKept = 0;
  // A walk over the units of several stacks (a faction's powers, a list of regions) meets the same kinds of element
  // in stack after stack, more of them than the four above hold. Of a stack without abilities of the maximum or
  // home cohesion the terms read only its place, its posture (defensive or passive, or not) and its faction: once
  // the scope has met a second stack, the terms of such an element are kept as well, under these, in a table that
  // one scope at a time holds (see TSubUnit::GetPower), and an element of the same kind in a stack alike in these
  // takes them again.
  struct TAcrossStacksUse {
    bool Claimed = false;     // this scope holds the table
    uint64_t Generation = 0;  // the entries of the table written for this scope carry it
    TAcrossStacksUse() = default;
    TAcrossStacksUse(const TAcrossStacksUse&) = delete;
    TAcrossStacksUse& operator=(const TAcrossStacksUse&) = delete;
    ~TAcrossStacksUse() {
      if (Claimed) ReleaseAcrossStacks();
    }
    static void ReleaseAcrossStacks();
  };
  const TGroup* FirstStack = nullptr;  // the first stack met; another one starts the keeping across stacks
  bool SeveralStacks = false;
  TAcrossStacksUse AcrossStacks;
};

// The numbers of an element's block after its UID, as the last block of a
// unit read that held all its numbers gave them, with the offsets of those
// numbers' lines in the text the block was read from. A line's number depends
// on its bytes alone, and the elements of a unit are most often raised and
// kept alike: a block whose lines after the UID's hold those bytes again holds
// those numbers again. Kept by one unit's read, while its blocks' text lives.
struct TSubUnitNumbersMemo {
  const char* text = nullptr;  // null: none kept
  uint32_t from = 0;           // the bytes of the lines, from the second number's line to the name's
  uint32_t to = 0;
  std::array<int32_t, 24> numbers{};  // every saved number but the UID
};

// One element of a unit. Its UID and the 25 integers up to SpawnerUID and
// Name are saved; everything after Name is rebuilt or set by the owner after
// loading. Hits and Experience are never negative; ExpLevel is -1 or the
// level Experience gives; a leader's cohesion is always its maximum.
class TSubUnit {
 public:
  // The common starting state of both creation paths, on a zero-filled
  // object: level not computed, one not-computed terrain cost per terrain of
  // the terrain table, no abilities, no personal rating modifiers.
  TSubUnit();
  // Frees the abilities and the caches.
  ~TSubUnit();
  // A element freed while a game is dropped keeps its memory for the next one
  // made (see TDroppedForceBlocks); any other goes to the system allocator.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;
  TSubUnit(const TSubUnit&) = delete;
  TSubUnit& operator=(const TSubUnit&) = delete;

  // ---- Creation and saving ----
  // A sub-unit built from a creation record for unit (may be nil).
  static std::unique_ptr<TSubUnit> Create(TUnit* unit, const TSubUnitStruc& record);
  // A sub-unit read from the lines of one {SubUnit} block; the read's result is not kept. A block that the search
  // for {SubUnit} blocks found (frameFound) starts and ends with that tag's lines already: its frame is not
  // checked a second time.
  // A memo, when given, is asked for the block's numbers and keeps those of a block read in full (see
  // TSubUnitNumbersMemo); it reads as the block alone would.
  static std::unique_ptr<TSubUnit> Create(int32_t factionUID, int32_t unitUID, const BlockLines& lines,
                                          bool frameFound = false, TSubUnitNumbersMemo* memo = nullptr);
  // The common initialisation of both creation paths, including the model's
  // air missions once the model table exists.
  void Init();
  // Replaces the content of list with the {SubUnit} block.
  bool Serialize(TextLines& list) const;
  bool Serialize(TBlockWriter& writer) const;
  bool UnSerialize(int32_t factionUID, int32_t unitUID, const BlockLines& lines, bool frameFound = false,
                   TSubUnitNumbersMemo* memo = nullptr);

  // ---- Model and links ----
  // The model of ModelUID, model 0 for a UID outside the table. Inline: the
  // rules ask it of every element for nearly every value they work out, a
  // hundred million times in a turn of a large game.
  TModel* GetModel() const {
    // A UID inside the table, one unsigned comparison, reads the record there at once; every other case (no
    // table, a UID outside it, a record of another UID in a checked table) takes the call.
    if (const TModels* models = Models.get()) {
      const auto uid = static_cast<uint32_t>(ModelUID);
      if (uid < static_cast<uint32_t>(models->Count())) {
        auto* model = static_cast<TModel*>(models->begin()[uid].get());
        if (!models->Checked || model->UID == ModelUID) return model;
      }
    }
    return GetModelOutsideTable();
  }
  // GetModel's answer where the record at the position ModelUID is not read at once.
  TModel* GetModelOutsideTable() const;
  // The model of ModelUID where the table holds it at that place, which GetModel answers at once and without a
  // line; nil otherwise (a fast path then asks GetModel, with whatever it reports).
  const TModel* ModelAtItsPlace() const {
    const TModels* models = Models.get();
    const auto uid = static_cast<uint32_t>(ModelUID);
    if (!models || uid >= static_cast<uint32_t>(models->Count())) return nullptr;
    const auto* model = static_cast<const TModel*>(models->begin()[uid].get());
    return model && model->UID == ModelUID ? model : nullptr;
  }
  // The model of ModelUID without fallback.
  TModel* GetModelStrict() const;
  int32_t GetKind() const;    // the model's Kind: 0 land, 2 naval
  int32_t GetDomain() const;  // the model's Domain: 0 land, 1 air, 2 naval
  bool IsLandDomain() const;
  bool IsAirDomain() const;
  bool IsNavalDomain() const;
  // The owning faction; nil without logging a miss.
  TFaction* GetFaction() const;
  // The owning unit, looked up once and kept in UnitRef; nil when UnitUID is -1.
  // The kept answer is inline: every value of a stack's element asks it.
  TUnit* GetUnit() const {
    if (UnitUID == -1) return nullptr;
    return UnitRef ? UnitRef : FindUnitRef();
  }
  TGroup* GetGroup() const;
  // The unit's region; -1 without unit.
  int32_t GetRegionUID() const;
  void SetUnitRef(TUnit* unit);
  void ClearUnitRef();
  // Name; an empty name is first fixed to the model's Name.
  std::string GetName();
  // The model's nation tag; "CMN" stands for the owning faction's own tag.
  std::string GetNationTag() const;

  // ---- Combat values (band: LongRangeBand, MediumRangeBand, ShortRangeBand or any other for base) ----
  int32_t OffFire(int32_t band) const;
  int32_t DefFire(int32_t band) const;
  int32_t Initiative(int32_t band) const;
  int32_t Range(int32_t band) const;
  // The largest of 0 and Range(band) over the bands, for an element whose model GetModel answers as model: the
  // faction is found once for all the bands, which would each find the model and the faction again.
  int32_t LargestRangeOf(const TModel& model, std::span<const int32_t> bands) const {
    const TValueBasis basis{model, GetFaction()};
    int32_t largest = 0;
    for (const int32_t band : bands)
      if (const int32_t range = RangeOf(basis, band); range > largest) largest = range;
    return largest;
  }
  int32_t ROF(int32_t band) const;  // the band is not used
  int32_t Protection() const;
  int32_t TQ() const;
  // TQ with the element's maximum cohesion already worked out (a caller that needs both asks it once).
  int32_t TQGivenMaxCohesion(int32_t maxCohesion) const;
  int32_t Assault(bool offensive) const;
  int32_t DmgDone(int32_t band) const;
  int32_t CohDone(int32_t band) const;
  int32_t AsltDmgDone(int32_t band) const;  // the band is not used
  int32_t AsltCohDone(int32_t band) const;  // the band is not used
  int32_t MaxHits() const;
  int32_t Police() const;
  int32_t GetMoveCohesionCost() const;
  int32_t GetMoveAttrition() const;
  int32_t GetBlockade() const;
  int32_t Penetration(int32_t band) const;
  int32_t GetWeight() const;  // -999: cannot be carried
  bool IsSupport() const;
  bool IsNotSupport() const;
  int32_t GetCbtSignature() const;
  int32_t GetBaseCohLoss() const;
  int32_t GetBaseAttrition() const;
  int32_t GetCombatDeathChance() const;
  // The combat power estimate of the stack and unit power totals.
  double GetPower() const;
  // The same, giving in cohesionPct the cohesion percentage it worked out on the way (GetCohesionPct(false)), or -1
  // when it did not work one out.
  double GetPower(int32_t* cohesionPct) const;
  // The same, taking the terms the elements asked before through scope share with this one (see TPowerScope).
  double GetPower(int32_t* cohesionPct, TPowerScope* scope) const;
  // Whether this element's power through a scope is the power (and cohesion percentage) that before, the element
  // before it in unit, was just given through that scope, where asking it wrote no log line: asked again, it would
  // leave the scope as it is.
  bool PowerReadsAlike(const TSubUnit& before, const TUnit& unit) const;
  int32_t GetLeaderPowerFactor() const;

  // ---- Detection, patrol and evasion ----
  int32_t Patrol() const;
  int32_t Evasion() const;
  int32_t DetectLand() const;
  int32_t DetectSea() const;
  int32_t HideValue() const;

  // ---- Air values and mission grades ----
  int32_t GetAceBonus() const;
  int32_t AirCombat() const;
  int32_t AirRecon() const;
  int32_t AirSpotting() const;
  int32_t AirBombing() const;
  int32_t GetBestAirValue() const;
  int32_t GetAirTacRange() const;
  int32_t GetAirMissionNb() const;
  // Missions it can still fly today.
  int32_t GetAirReadiness() const;
  // 1 best .. 4 unfit.
  int32_t GetAirMissionGrade(int32_t missionType, int32_t missionsNeeded) const;

  // ---- Leaders ----
  int32_t GetLeaderRank() const;
  // Raises and stores SeniorityMod while the seniority is 0 or less.
  int32_t GetSeniority();
  // Raises and stores DeathChanceMod the same way.
  int32_t GetDeathChance();
  bool IsLandLeader() const;
  bool IsNavalLeader() const;
  // Inline, as the model is: the refreshes of the stacks and the computer opponent ask this of every element many
  // times a day. The model is looked up once for the rank and both kinds of command.
  bool IsLeader() const {
    const TModel* model = GetModel();
    return model && LeadsAs(*model);
  }
  // Whether the element leads as an element of this model: its rank with its modifier above 0, and some kind of
  // command. For callers that found the model already.
  bool LeadsAs(const TModel& model) const {
    return model.LeaderRank + RankMod > 0 && (model.LandLeader || model.NavalLeader);
  }
  bool CanLeadKind(int32_t stackKind) const;
  bool IsMultiHitLeader() const;
  // A leader of a one-hit model.
  bool IsPureLeader() const {
    const TModel* model = GetModel();
    return model && model->Hits == 1 && LeadsAs(*model);
  }
  bool IsHQLeader() const;
  bool IsAttachedHQLeader() const;
  int32_t Strategic() const;
  int32_t Offensive() const;
  int32_t Defensive() const;
  // Strategic + Offensive + Defensive, asked in that order; GetRatingSum gives it for a leader, and 0 for another.
  int32_t GetRatingTotal() const;
  int32_t GetRatingSum() const;
  int32_t POLValue();  // reads the seniority, which may raise SeniorityMod
  int32_t GetCommand() const;
  std::string GetTitle() const;
  std::string GetBitmap() const;
  bool CanBePromoted();
  bool HasPromotionPath() const;
  // 1 when promoted, 0 when not.
  int32_t Promote();
  // Whether this leader takes precedence over other for a stack of stackKind.
  bool LeaderIsPrevalent(TSubUnit* other, int32_t stackKind, bool hqTest);
  // Random personal rating modifiers; always true.
  bool GenerateLeaderRatings();

  // ---- Experience, hits and cohesion ----
  int32_t GetProgRate() const;
  // The cached level, computed first when not known.
  int32_t GetExpLevel() const;
  void ComputeExpLevel() const;
  void SetExperience(int32_t points);
  int32_t GetNextLevelExp() const;
  void SetHits(int32_t value);
  int32_t GetHitsPct() const;
  void SetHitsPct(int32_t percent);
  void ChangeHitsPct(int32_t percent);
  bool IsDestroyed() const;
  // The faction's cohesion offset plus Cohesion, at least 0.
  int32_t GetCohesion() const;
  // GetCohesion given GetFaction()'s answer.
  int32_t CohesionOf(const TFaction* faction) const;
  // GetCohesion given the offset of the element's faction (FactionCohesionOffset's answer, 0 without faction): a
  // walk over many elements of one faction finds the offset once.
  int32_t CohesionGivenOffset(int64_t offset) const {
    const int64_t value = offset + Cohesion;
    return value < 0 ? 0 : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
  }
  void SetCohesion(int32_t value);
  // SetCohesion for an element that does not lead: the value, at least 0.
  void SetNonLeaderCohesion(int32_t value) {
    if (Cohesion != value) Cohesion = std::max(0, value);
  }
  int32_t MaxCohesion() const;
  // The same, with the faction's terms kept in scope.
  int32_t MaxCohesionIn(TMaxCohesionScope& scope) const;
  // The same, for a caller that already holds GetFaction()'s answer (a stack's loop finds it once for its
  // elements of the stack's faction): the element's faction is not looked up again. The scope's last maximum is
  // answered inline, a walk over a faction's elements asks it for each; it is kept only while the cohesion rule is
  // on, which no walk turns off, so the rule is tested past it. The unit kept is the one GetUnit answers without
  // looking it up; the model is compared by its UID.
  int32_t MaxCohesionIn(TMaxCohesionScope& scope, const TFaction* faction) const {
    const TMaxCohesionScope::TLast& last = scope.Last;
    if (last.Unit && last.Unit == UnitRef && UnitUID != -1 && last.ModelUID == ModelUID && last.Faction == faction &&
        last.FactionUID == FactionUID && last.ExpLevel == ExpLevel)
      return last.Value;
    return MaxCohesionWorkedOutIn(scope, faction);
  }
  // With turnStart while a turn is processed, the values taken at its start.
  int32_t GetCohesionPct(bool turnStart) const;
  // GetCohesionPct(false) with the faction's terms of the maximum kept in scope.
  int32_t GetCohesionPctIn(TMaxCohesionScope& scope) const;
  // GetCohesionPct(false) with the element's maximum cohesion already worked out.
  int32_t GetCohesionPctGivenMax(int32_t maxCohesion) const;
  void SetCohesionPct(int32_t percent);
  void ChangeCohesionPct(int32_t percent);
  int32_t GetWeatherLossPct(bool stackProtection, bool unitProtection) const;
  // True when no hits are left.
  bool ApplyHitLoss(int32_t loss, bool stackProtection, bool unitProtection);
  // True when no cohesion is left.
  bool ApplyCohesionLoss(int32_t loss, bool stackProtection, bool unitProtection);

  // ---- Movement costs and ratios ----
  int32_t GetTerrainCost(int32_t terrainUID, int32_t weather) const;
  // The terrains of [0, count) that GetTerrainCost gives ImpassableCost in weather, appended to list in rising
  // order; one walk finds what the costs share once instead of once per terrain.
  void AppendImpassableTerrains(int32_t count, int32_t weather, std::vector<int32_t>& list) const;
  // The same over terrains already looked up: terrains[k] is the terrain of UID k.
  void AppendImpassableTerrains(std::span<const TTerrainDef* const> terrains, int32_t weather,
                                std::vector<int32_t>& list) const;
  // The same, with whether its stack stands in a town given as town instead of asked; townAsks is set to the count
  // of terrains that would have asked it.
  void AppendImpassableTerrainsGivenTown(std::span<const TTerrainDef* const> terrains, int32_t weather, bool town,
                                         std::vector<int32_t>& list, int32_t& townAsks) const;
  // Cached in TerrainCostCache.
  int32_t GetTerrainAbilityCost(int32_t terrainUID) const;
  void ResetTerrainCostCache();
  // The best kind-1 ability of scope that applies to the terrain; nil when none.
  TAbiSubU* GetTerrainAbility(int32_t scope, int32_t terrainUID) const;
  // Days to enter regionUID (of terrain terrainUID) from originUID (-1 none).
  int32_t GetDayCost(int32_t regionUID, int32_t terrainUID, bool transport, int32_t originUID) const;
  int32_t GetMoveRatio() const;  // the model's
  int32_t GetFinalMoveRatio(int32_t regionUID) const;
  int32_t GetFinalMoveRatio_ForCrossing(int32_t crossingTerrainUID) const;
  // The path finder's cost of a step.
  int32_t GetMoveCost(int32_t fromUID, int32_t toUID) const;
  int32_t GetRailAwareCost(int32_t crossingTerrainUID, int32_t fromUID, int32_t toUID) const;
  int32_t GetTerrainDays(int32_t terrainUID, int32_t weather) const;

  // ---- Supply and composition (supplyType: a SupplyKind) ----
  double SupplyUsage() const;
  double AmmoUsage() const;
  double PowerUsage() const;
  int32_t GetSupplyUsage() const;
  int32_t GetAmmoUsage() const;
  int32_t GetPowerUsage() const;
  int32_t GetSupplyStore() const;
  int32_t GetAmmoStore() const;
  int32_t GetPowerStore() const;
  int32_t GetShareSupply() const;
  int32_t GetSupHitPen() const;
  int32_t GetSupMovePen() const;
  int32_t GetSupCbtPen() const;
  // Removes and answers the stock above one day's usage.
  int32_t GiveExcess(int32_t supplyType);
  double GetPowerMissing() const;
  void ConsumePower();
  void RefillPower();
  TAssetsRec GetCost() const;
  // Daily build progress in percent.
  double GetBuildRate() const;
  int32_t GetMen() const;
  int32_t GetGuns() const;
  int32_t GetHorses() const;
  int32_t GetPlanes() const;
  int32_t GetArmoured() const;
  int32_t GetVehicles() const;
  int32_t GetNominalMen() const;
  int32_t GetNominalGuns() const;
  int32_t GetNominalHorses() const;
  int32_t GetNominalPlanes() const;
  int32_t GetNominalArmoured() const;
  int32_t GetNominalVehicles() const;
  int32_t GetShips() const;
  int32_t GetNominalShips() const;

  // ---- Abilities, attributes and home area (scope: an AbiAppliance) ----
  void RebuildAbilities();
  int32_t GetAbilityLevel(const TAbiSubU& ability) const;
  int32_t GetAbilityMaxLevel(const TAbiSubU& ability) const;
  // Appends the usable instances of a kind and scope (emptying list first
  // with clear), refreshing their current level and maximum use.
  void GetAbilities(int32_t scope, int32_t kind, bool clear, std::vector<TAbiSubU*>& list) const;
  // Refreshes the current level and maximum use of one instance of stack or leader scope (AbiApplyGroup or
  // AbiApplyLeader, for which the home area counts for nothing) as GetAbilities does, and tells whether
  // GetAbilities would list it.
  bool RefreshLentAbility(TAbiSubU& ability) const;
  TAbiSubU* GetBestAbility(int32_t scope, int32_t kind) const;
  std::string GetAttributes() const;
  bool HasAttribute(std::string_view tag) const;
  // tags: a "|"-list.
  bool HasAnyAttribute(std::string_view tags) const;
  int32_t GetAttributeValue(std::string_view tag) const;
  int32_t GetWinterized() const;
  int32_t GetTropicalized() const;
  int32_t GetDesertTrained() const;
  int32_t GetHomeArea() const;
  bool IsInHomeArea(int32_t regionUID) const;
  bool IsOutsideHomeArea(int32_t regionUID) const;
  bool IsOutsideHome() const;
  // IsOutsideHome given GetModel's answer and GetFaction's.
  bool IsOutsideHomeOf(const TModel* model, const TFaction* faction) const;

  // ---- Model change and technology upgrade ----
  void SetModelUID(int32_t modelUID);
  void ChangeModelType(int32_t modelUID, bool rename);
  void DoTechUpgradeUntilNotObsolete(bool rename);

  // ---- Cohesion regain and battle checks (bonus: the battle's added cohesion) ----
  int32_t GetReadyCohesion() const;
  int32_t GetCohesionRegainPct() const;
  double GetCohesionRegain() const;
  // The same, given the element's MaxCohesion (which costs more than the
  // rest): a caller that needs it as well works it out once.
  double GetCohesionRegainGivenMax(int32_t maxCohesion) const;
  // What the regain reads from the element's stack, the stack's region and
  // its faction alone: the region's record, the best leader there of each
  // kind of element, whether an enemy structure stands there, and the
  // faction's morale and imperialism terms. Working out a regain, or setting
  // an element's cohesion, moves no stack, changes no leader, structure,
  // morale or ruler: a caller that works out the regain of one stack's
  // elements one after another keeps one scope across them. Each term is
  // found when an element first needs it; a scope that meets an element of
  // another stack starts again. Filled only by the regain.
  struct TRegainScope {
    static constexpr int32_t Kinds = 3;  // the model kinds whose best leader is kept
    const TGroup* Group = nullptr;       // the stack the terms were found for
    bool RegionFound = false;
    TRegion* Region = nullptr;
    std::array<bool, Kinds> ChiefFound{};
    std::array<TSubUnit*, Kinds> Chief{};
    int8_t EnemyStructure = -1;  // -1: not asked yet
    // The faction of the stack's UID and the game's region commons, found with the first element that regains:
    // working out a regain adds or frees no faction and replaces no commons.
    bool LinksFound = false;
    TFaction* StackFaction = nullptr;
    const TRegionCmns* Commons = nullptr;
    bool ImperialismFound = false;
    int32_t Imperialism = 0;
    bool MoraleFound = false;
    int32_t MoraleEfficiency = 0;
    // The stack's own terms of the daily base (its posture, shelter, port, siege, the region's loyalty and
    // population, the faction's kind and computer level), found with the first element that regains. Whether a
    // stack off the main map is besieged is asked for each element.
    bool StackTermsFound = false;
    bool LandStack = false, NavalStack = false, Besieged = false;
    int32_t RestingTerms = 0;  // added outside a halt
    int32_t CommonTerms = 0;   // added to every element
    int32_t PopBehavior = 0;   // of the region's commons; 0 without them or without the social rule
    // The regain of the last element worked out outside a halt. Past its own cohesion it reads only the element's
    // unit (its stack and supply among them), model (its kind, family, class and attributes, which also choose the
    // stack's abilities that apply to it) and faction, and the stack's and region's terms: another element of the
    // same unit, model and faction that has room regains the same, as the elements of one model in a unit follow
    // one another. Setting an element's cohesion changes none of it, and the callers of a scope change no unit's
    // supply. Kept only when working it out, the model's look-up included, wrote no log line, so that the model
    // and the faction are compared by their UIDs without being looked up: neither table changes during a walk.
    const TUnit* KeptUnit = nullptr;  // none kept
    int32_t KeptModelUID = -1;
    int32_t KeptFactionUID = -1;
    double KeptRegain = 0.0;
  };
  double GetCohesionRegainGivenMax(int32_t maxCohesion, TRegainScope& scope) const;
  // The same, for a caller that already holds the element's cohesion (CohesionOf its faction) and found it below
  // maxCohesion: the cohesion is not worked out again. The scope's kept regain is answered inline, a walk over a
  // stack's elements that regain asks it for each; it is kept only while the cohesion rule is on, which no walk
  // turns off, and only for a supplied unit, whose supply no caller of a scope changes: the unit's supply is asked
  // only past it. The unit kept is the one GetUnit answers without looking it up.
  double GetCohesionRegainBelowMax(int32_t maxCohesion, int32_t cohesion, TRegainScope& scope) const {
    if (scope.KeptUnit && scope.KeptUnit == UnitRef && UnitUID != -1 && Halted != 1 &&
        scope.KeptModelUID == ModelUID && scope.KeptFactionUID == FactionUID)
      return scope.KeptRegain;
    return CohesionRegainOf(maxCohesion, cohesion, scope);
  }
  int32_t GetBattleCohesion(int32_t bonus) const;
  int32_t GetBattleMaxCohesion(int32_t bonus) const;
  int32_t GetBattleCohesionPct(int32_t bonus) const;
  int32_t GetCohesionEfficiency(int32_t side, int32_t bonus) const;
  int32_t GetHitsEfficiency() const;
  bool PassesStandCheck() const;
  bool PassesCohesionCheck(int32_t bonus) const;
  int32_t GetEntrenchValue() const;

  // ---- Fields ----
  // What the day's walks over elements read of each (the cohesion walk, its regain, the leader look-up): the unit
  // link, the level, the faction, the unit's UID, the model with the rank modifier (the leader look-up reads both)
  // and the hits (which the walks over a unit's strength read with it), the halt, the cohesion and the kept maximum.
  // They stand together in the first 64 bytes, so that a walk reads an element from one or two cache lines instead
  // of two or three; the pointer first, so that no padding is added. The saved numbers are written and read by name,
  // in block order, wherever they stand here.
  mutable TUnit* UnitRef = nullptr;  // the owning unit once looked up; not owned; rebuilt after loading
  mutable int32_t ExpLevel = -1;  // -1: not computed
  int32_t FactionUID = 0;
  int32_t UnitUID = 0;  // -1: none
  int32_t ModelUID = 0;  // saved; changed only through SetModelUID
  int32_t RankMod = 0;   // saved
  int32_t Hits = 0;      // saved
  int32_t Halted = 0;  // saved; 1: being raised, refitted or upgraded
  int32_t Cohesion = 0;  // saved; relative to the faction's cohesion offset; read through GetCohesion
  // The maximum cohesion the day's cohesion last found for the element, with what it was found from: the stamp of
  // its faction's terms (the day's cohesion tells what it stands for), its model, level, stack's region and
  // posture and unit's type. Beside the cohesion, which the walk reads with it. Never saved; a stamp of 0: none.
  uint32_t DayMaxStamp = 0;
  int32_t DayMaxValue = 0;
  int32_t DayMaxModelUID = 0;
  int32_t DayMaxRegion = 0;
  int32_t DayMaxUnitType = 0;
  int16_t DayMaxLevel = 0;
  bool DayMaxDefensive = false;
  // The rest of the saved numbers, in block order.
  int32_t UID = 0;
  int32_t Experience = 0;
  int32_t Supply = 0;
  int32_t Ammo = 0;
  int32_t Power = 0;
  int32_t UnsuppliedCount = 0;
  int32_t StrategicBonus = 0;
  int32_t OffensiveBonus = 0;
  int32_t DefensiveBonus = 0;
  int32_t SeniorityMod = 0;
  int32_t POLMod = 0;
  int32_t Promotable = 0;
  int32_t StrategicMod = 0;
  int32_t OffensiveMod = 0;
  int32_t DefensiveMod = 0;
  int32_t DeathChanceMod = 0;
  int32_t Upgraded = 0;
  int32_t AirMissions = 0;
  int32_t OffspringCount = 0;
  int32_t SpawnerUID = 0;  // -1 or 0: none
  std::string Name;        // empty: the model's Name
  // Rebuilt or set by the owner after loading.
  // One ability cost per terrain UID; CacheNotComputed until computed.
  mutable std::vector<int32_t> TerrainCostCache;
  // Set by every entry written to TerrainCostCache: while it is clear, every entry is CacheNotComputed, and a
  // reset has nothing to clear.
  mutable bool TerrainCostCacheUsed = false;

 private:
  // Set by the force index when the element is registered, cleared when a removal takes it out: while it is clear,
  // no entry of the index is this element, and freeing it has nothing to take out. The copies read for orders are
  // never registered, and their freeing leaves the index's table unread. Among the lists the freeing frees, so
  // that freeing an element reads two or three cache lines of it rather than three or four.
  mutable bool inForceIndex_ = false;

 public:
  TIntList KindValueList;  // the parameters of the kind-21 abilities
  TAIAgent* AIAgentRef = nullptr;  // set by the computer opponent; not owned
  std::vector<std::unique_ptr<TAbiSubU>> Abilities;
  // The battle engine's working values, meaningful only during a battle.
  std::array<uint8_t, 12> BattleFlags{};
  uint8_t BattleFlag13 = 0;
  uint8_t BattleFlag14 = 0;
  uint8_t BattleDisrupted = 0;  // no longer takes part in the battle
  int32_t BattleAccumulator = 0;
  std::array<uint8_t, 2> BattleFlagsLate{};
  // 1 on the first sub-unit of the supply distribution's virtual host stack.
  uint8_t HostCarrier = 0;
  uint8_t HostRailFlag = 0;   // the first host flag: rail moves allowed
  uint8_t HostWaterFlag = 0;  // the second: impassable terrain falls back to move type 8, disembarking allowed
  int32_t TurnStartCohesion = 0;
  // 0: take the current maximum when first asked.
  mutable int32_t TurnStartMaxCohesion = 0;
  // ---- Leader careers ----
  // The seniority points a leader gathered during the turn (battles and other rules); the end of the turn turns
  // them into a change of its seniority and empties them. Never saved.
  int32_t SeniorityPoints = 0;
  // ---- Damage resolution ----
  // The cohesion percentage raised or lowered by modifier, within 0..100; 100 without the cohesion rule or for
  // a model of family 0.
  int32_t GetAdjCohesionPct(int32_t modifier) const;
  // The percentage of its combat values a worn element keeps: range above 0 is fire, else assault.
  int32_t GetCohesionFactor(int32_t range, int32_t modifier) const;
  // 50 at a quarter of its hits or less, 75 at half or less, else 100.
  int32_t GetLossesFactor() const;
  // Draws Dice(100) unless the adjusted cohesion is full or the cohesion rule is off.
  bool PassCohesionTest(int32_t modifier) const;
  // Battle marks of the current battle; never saved.
  bool AmmoDrawn = false;        // drew its ammunition for firing
  bool Routed = false;
  bool ChargeSucceeded = false;  // its charge or disrupt check succeeded in its last attack
  bool InSquare = false;         // formed square against the last charge
  // ---- Battle round participants ----
  // The frontage the element takes on the terrain in the weather.
  int32_t GetFrontageCost(int32_t terrainUID, int32_t weather) const;
  // False when the element fails its battle quality test.
  bool PassBattleTQTest();
  int32_t ShotsAtRange = 0;   // attacks made at the current range
  bool HasAssaulted = false;  // assaulted in the current round
  bool OnRoundList = false;   // was on the round list of the last round
  int32_t LeaderBattleXP = 0;
  // ---- Services the daily steps of the turn call ----
  // The cohesion a supplied element below its maximum regains in one day; 0
  // without the cohesion rule or when its unit is unsupplied.
  double GetDailyCohesionGain() const;
 private:
  // Init less its reset of the terrain costs, for an object just made (whose
  // costs the constructor set to not computed).
  void InitBesidesTerrainCosts();
  // GetUnit's look-up of a unit not kept yet; keeps it in UnitRef.
  TUnit* FindUnitRef() const;
  // What the maximum cohesion found of the home area, as IsOutsideHomeOf and the TQ's definition-area test
  // answer; known only when finding it wrote no log line, so that asking again would write none either.
  struct THomeFacts {
    bool Known = false;
    bool Outside = false;         // IsOutsideHomeOf
    int8_t OutsideDefArea = -1;   // -1 not asked; else the unit definition has an area the unit is not in
  };
  // The element's model (never nil) and faction (nil without one), found once by a value that asks several
  // others. None of the values asks anything that changes the model UID, the faction UID, the model table or
  // the game's faction list, so each would find the same two again.
  struct TValueBasis {
    const TModel& Model;
    const TFaction* Faction;
    TMaxCohesionScope* Scope = nullptr;  // the caller's kept terms of the maximum cohesion, if any
    // Filled by the maximum cohesion when the caller asks the TQ next in the same value: both test the home area
    // and the unit definition's area of the same unit.
    THomeFacts* Home = nullptr;
  };
  // start through the faction row (none for -1) plus the experience term of expSetting.
  int32_t FactionModified(const TValueBasis& basis, int32_t start, int32_t row, int32_t expSetting) const;
  // The values of the same names, given their basis.
  int32_t OffFireOf(const TValueBasis& basis, int32_t band) const;
  int32_t DefFireOf(const TValueBasis& basis, int32_t band) const;
  int32_t InitiativeOf(const TValueBasis& basis, int32_t band) const;
  int32_t RangeOf(const TValueBasis& basis, int32_t band) const;
  int32_t ProtectionOf(const TValueBasis& basis) const;
  int32_t AssaultOf(const TValueBasis& basis, bool offensive) const;
  int32_t TQOf(const TValueBasis& basis, int32_t maxCohesion) const;
  int32_t MaxCohesionOf(const TValueBasis& basis) const;
  // MaxCohesionIn past the scope's last maximum: 1 without the cohesion rule, or else worked out, and kept as the
  // last one where it may be.
  int32_t MaxCohesionWorkedOutIn(TMaxCohesionScope& scope, const TFaction* faction) const;
  // The maximum cohesion worked out up to its last term, plus the experience term, within range.
  int32_t WithExperienceTerm(int64_t cohesion) const;
  // GetCohesionPctGivenMax given the element's faction and whether it is a pure leader.
  int32_t CohesionPctOf(const TFaction* faction, int32_t maxCohesion, bool pureLeader) const;
  // GetCohesionRegainPct with the stack's terms kept in scope.
  int32_t CohesionRegainPctIn(TRegainScope& scope) const;
  // The day's regain given the maximum and, where the caller holds it, the cohesion (-1: worked out here).
  double CohesionRegainOf(int32_t maxCohesion, int32_t knownCohesion, TRegainScope& scope) const;
  // GetHomeArea and IsInHomeArea given GetModel's answer.
  int32_t HomeAreaOf(const TModel* model) const;
  bool IsInHomeAreaOf(const TModel* model, int32_t regionUID) const;

  friend class TForceIndex;  // sets inForceIndex_
};

// An owning list of sub-units: it frees its sub-units when it is cleared or
// destroyed.
class TSubUnits {
 public:
  TSubUnits() = default;
  ~TSubUnits();
  TSubUnits(const TSubUnits&) = delete;
  TSubUnits& operator=(const TSubUnits&) = delete;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Takes the sub-unit and answers its index; a nil one is refused (-1).
  int32_t Add(std::unique_ptr<TSubUnit> subUnit);
  // The sub-unit at index; nil outside the list.
  TSubUnit* Get(int32_t index) const;
  // Frees the sub-unit at index and takes subUnit in its place. An index
  // outside the list is logged and refused; the refused sub-unit is freed.
  bool Put(int32_t index, std::unique_ptr<TSubUnit> subUnit);
  void Clear() { items_.clear(); }
  // The largest long-band Range over the sub-units; 0 when none is above 0.
  int32_t GetMaxLongRange() const;

 private:
  std::vector<std::unique_ptr<TSubUnit>> items_;
};

}  // namespace tolk
