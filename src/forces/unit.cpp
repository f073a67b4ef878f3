// Units: creation from a record, the run-time set-up, the binding to a stack, the elementary lookups and the small setters.
#include "forces/unit.h"

#include <algorithm>
#include <utility>

#include "core/log.h"
#include "core/not_built.h"
#include "core/uids.h"
#include "factions/factions.h"
#include "forces/dropped_force_blocks.h"
#include "forces/faction_links.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit_defs.h"

namespace tolk {

namespace {

constexpr const char* UnitLabel = "Unit (UID, Name):";
constexpr const char* UnitLabelShort = "Unit (UID,Name)";

void UnitReportCreationFailure(const char* what) {
  WriteLog({"TUnit.Create", std::string("Initialization failure on unit creation, ") + what}, LogCritical);
}

// The unit's totals and class and its stack's weights, detection and defence
// values summarize the sub-units; a changed list makes all of them stale. A
// unit refreshed before its sub-units were created (its stack's update when
// it joins) would otherwise keep the class of an empty unit for ever.
void ResetSummaries(const TUnit& unit) {
  unit.ResetValueCaches();
  unit.SubTypeCache = -1;
  if (TGroup* stack = unit.GetParentGroup()) stack->ResetCaches();
}

}  // namespace

void InitUnitStruc(TUnitStruc& record) { record = TUnitStruc{}; }

// An empty unit as its run-time set-up leaves it: no battle target, no
// terrain ability known (the cache is made when one is first asked), no class, no effective type, no redeployment, no garrisoned
// structure, every value cache not computed, no ability kind present, no
// cached step cost. Every other field starts at 0 or empty.
TUnit::TUnit() = default;

namespace {
// The memory of the units freed while a game is dropped, for those the next game's reading makes.
constinit TDroppedForceBlocks freedUnits(sizeof(TUnit));
}  // namespace

void* TUnit::operator new(std::size_t size) { return freedUnits.Take(size); }

void TUnit::operator delete(void* block, std::size_t size) noexcept { freedUnits.Give(block, size); }

const TDroppedForceBlocks& DroppedUnitBlocks() { return freedUnits; }

// The sub-units, the cached step costs and the caches are members and go
// with the unit; the unit leaves the index first, so that no look-up answers
// a freed unit.
TUnit::~TUnit() {
  if (inForceIndex_) TForceIndex::RemoveUnit(this);
}

void TUnit::InitRuntime() {
  // Known again from nothing, its cache made anew when first asked.
  TerrainCostCache.clear();
  TerrainCostCacheUsed = false;
  InitRuntimeBesidesTerrainCosts();
}

void TUnit::InitRuntimeBesidesTerrainCosts() {
  if (BattleTarget == 0) BattleTarget = -1;
  SubTypeCache = -1;
  LockTurns = 0;
  EffectiveTypeCache = -1;
  AbilityKinds.fill(false);
  MoveCostCache.clear();
  RedeployFrom = -1;
  ResetValueCaches();
  GarrisonStrucUID = -1;
  GraphicsFactionDef = nullptr;
}

std::unique_ptr<TUnit> TUnit::Create(const TUnitStruc& record) {
  auto unit = std::make_unique<TUnit>();
  TUnit& u = *unit;
  u.UID = MakeGameUID(record.UID);
  u.UnitType = record.UnitDefUID;
  u.StartSubSpace = record.RegionUID;
  u.Activated = record.Activated;
  u.FactionUID = record.FactionUID;
  u.SetParentGroupUID(record.ParentStackUID);
  u.SetMoveDays(record.MoveDays);
  u.Supplied = record.Supplied;
  u.ActedFlag = record.Reserved;
  u.MoveTarget = -1;
  u.PrevMoveTarget = -1;
  u.HideOverride = record.HideOverride;
  u.LockTurns = record.Lock;
  u.GarrisonRegion = record.GarrisonRegion;
  // A unit that failed its checks is never handed out: its stack would hold
  // a unit without UID, faction, definition or region.
  if (u.UID < 0) {
    UnitReportCreationFailure("UID data");
    return nullptr;
  }
  if (u.FactionUID == -1) {
    UnitReportCreationFailure("Faction data");
    return nullptr;
  }
  if (u.UnitType == -1) {
    UnitReportCreationFailure("UnitType data");
    return nullptr;
  }
  if (u.StartSubSpace == -1) {
    UnitReportCreationFailure("StartSubSpace data");
    return nullptr;
  }
  if (record.Name != GeneratedNameRequest) {
    u.Name = record.Name;
  } else {
    const TUnitDef* def = u.GetUnitDef();
    TFaction* faction = FindFaction(u.FactionUID, true);
    if (faction && def) {
      u.Name = FactionFreeUnitName(*faction, *def);
    } else if (def) {
      // Without its faction nobody numbers the unit: it is called after its definition.
      u.Name = def->Name;
    }
  }
  u.UniqueTag = u.GetName();
  u.CombiList.clear();
  // Just made, its terrain abilities are all not computed.
  u.InitRuntimeBesidesTerrainCosts();
  return unit;
}

std::unique_ptr<TUnit> TUnit::CreateFromBlock(const BlockLines& lines, bool frameFound,
                                              const TFoundBlocks* subUnitBlocks) {
  // Just made, it stands as the run-time set-up leaves a unit (see TUnit()),
  // its terrain abilities all not computed: the numbers a short block lacks
  // keep those values. One unit is made this way for every unit of every
  // stack read, and setting them all again would change none.
  auto unit = std::make_unique<TUnit>();
  // A block that could not be read gives no unit, rather than one of UID 0
  // that its stack would keep.
  if (!unit->UnSerialize(lines, frameFound, subUnitBlocks)) return nullptr;
  return unit;
}

// ---- Stack binding ----

bool TUnit::Bind(TGroup* group) {
  if (!group) return false;
  if (group->IsFull()) {
    WriteLog({"TUnit.Bind", UnitLabelShort, UID, GetName(), "Group is full, should have been checked by group first"},
             LogCritical);
    return false;
  }
  if (ParentGroup) {
    WriteLog({"TUnit.Bind", UnitLabelShort, UID, GetName(), "is still attached to a group, use Unbind first"},
             LogError);
    return true;
  }
  // The stack is at hand: it is taken as it is rather than looked up by its
  // UID, which also binds to a stack that is in no list yet.
  ParentGroupUID = group->UID;
  ParentGroup = group;
  return true;
}

bool TUnit::Unbind() {
  if (ParentGroupUID >= 0 && ParentGroup && cfGetCurrSubSpace() == -1) {
    WriteLog({"TUnit.Unbind", UnitLabelShort, UID, GetName(), "has a group but his already in limbo"}, LogCritical);
    return false;
  }
  if (!ParentGroup) return false;
  SetParentGroupUID(-1);
  return true;
}

// The stack is found through the index of the game's force objects, and only
// when it is of the unit's own faction.
void TUnit::SetParentGroupUID(int32_t groupUID) {
  ParentGroupUID = groupUID;
  if (groupUID < 0) {
    ParentGroup = nullptr;
    return;
  }
  TGroup* group = OrdersCopyInUse() ? nullptr : TForceIndex::FindGroup(groupUID);
  if (group && group->FactionUID != FactionUID) group = nullptr;
  ParentGroup = group;
  if (group) return;
  if (!FindFaction(FactionUID, true)) {
    WriteLog({"TUnit.SetParentGroupUID", UnitLabel, UID, Name, "faction not found, GameWorld:",
              OrdersCopyInUse() ? "Requests" : "GameSim"},
             LogError);
  } else {
    WriteLog({"TUnit.SetParentGroupUID", UnitLabel, UID, Name, "Group not found"}, LogError);
  }
}

void TUnit::SetParentGroup(TFactions* factions) {
  bool factionFound = false;
  ParentGroup = ParentGroupUID < 0 ? nullptr : FindFactionGroup(factions, FactionUID, ParentGroupUID, factionFound);
  if (ParentGroup || ParentGroupUID < 0) return;
  WriteLog({"TUnit.SetParentGroup", UnitLabel, UID, Name, factionFound ? "Group not found" : "faction not found"},
           LogError);
}

int32_t TUnit::cfGetCurrSubSpace() const {
  if (!ParentGroup) {
    WriteLog({"TUnit.cfGetCurrSubSpace", UnitLabelShort, UID, Name, "has no parent group"}, LogCritical);
    return -1;
  }
  return ParentGroup->EndSubSpace;
}

bool TUnit::HasMoved() const {
  if (!ParentGroup) {
    WriteLog({"TUnit.HasMoved", UnitLabelShort, UID, Name, "has no parent group"}, LogCritical);
    return false;
  }
  return ParentGroup->EndSubSpace != StartSubSpace;
}

// ---- Lookups ----

// The definition at the position of its UID, the usual answer, is taken here rather than through the table's
// own look-up; any other answer (out of range, a gap in the numbering) is left to it, with its line.
TUnitDef* TUnit::GetUnitDef() const {
  if (!UnitDefs) return nullptr;
  const TUIDObjectList& table = *UnitDefs;
  if (TUIDObject* def = table.Get(UnitType); def && def->UID == UnitType) return static_cast<TUnitDef*>(def);
  return UnitDefs->Get(UnitType);
}

// The game's list is asked directly, as FindFaction does, without the call between.
TFaction* TUnit::GetFaction() const { return GameFactions().GetFactionByUID(FactionUID, true); }

TRegion* TUnit::GetRegion() const {
  TFaction* faction = GetFaction();
  return faction ? FactionRegion(*faction, StartSubSpace) : nullptr;
}

// Every rule walks the list by index and reads each sub-unit, so a nil one is
// never put in. A sub-unit joins the index with its unit.
void TUnit::AppendSubUnit(std::unique_ptr<TSubUnit> subUnit) {
  if (!subUnit) return;
  // The unit holds the sub-unit from now on: its reference is this unit
  // until the sub-unit is taken out again.
  subUnit->UnitRef = this;
  if (!GameUIDFrozen && !TForceIndex::AddSubUnit(subUnit.get()))
    WriteLog({"TUnit.AppendSubUnit", UnitLabel, UID, Name, "SubUnit UID already held by another sub-unit:",
              subUnit->UID},
             LogError);
  subUnits_.push_back(std::move(subUnit));
  // The cached totals summarize the old list; kept, they would outlive a merge.
  ResetSummaries(*this);
}

std::unique_ptr<TSubUnit> TUnit::ExtractSubUnit(const TSubUnit* subUnit) {
  const int32_t index = IndexOfSubUnit(subUnit);
  if (index < 0) return nullptr;
  std::unique_ptr<TSubUnit> taken = std::move(subUnits_[static_cast<size_t>(index)]);
  subUnits_.erase(subUnits_.begin() + index);
  TForceIndex::RemoveSubUnit(taken.get());
  taken->ClearUnitRef();
  ResetSummaries(*this);
  return taken;
}

void TUnit::ClearSubUnits() {
  subUnits_.clear();
  ResetSummaries(*this);
}

int32_t TUnit::IndexOfSubUnit(const TSubUnit* subUnit) const {
  const auto found = std::find_if(subUnits_.begin(), subUnits_.end(),
                                  [subUnit](const auto& item) { return item.get() == subUnit; });
  return found == subUnits_.end() ? -1 : static_cast<int32_t>(found - subUnits_.begin());
}

TSubUnit* TUnit::GetByUID(int32_t uid, bool silent) const {
  for (const auto& subUnit : subUnits_) {
    if (subUnit->UID == uid) return subUnit.get();
  }
  if (!silent) WriteLog({"TUnit.GetByUID", UID, Name, "The SubUnit of UID", uid, "was not found"}, LogCritical);
  return nullptr;
}

void TUnit::CopyFrom(TUnit& other) {
  StartSubSpace = other.StartSubSpace;
  FormedLevel = other.FormedLevel;
  Activated = other.Activated;
  MoveDays = other.MoveDays;
  Supplied = other.Supplied;
  ActedFlag = other.ActedFlag;
  MoveTarget = other.MoveTarget;
  PrevMoveTarget = other.PrevMoveTarget;
  PrevMoveDays = other.PrevMoveDays;
  HideOverride = other.HideOverride;
  LockTurns = other.LockTurns;
  GarrisonRegion = other.GarrisonRegion;
  RedeployFrom = other.RedeployFrom;
  InProduction = other.InProduction;
  Name = other.GetName();
  ShortName = other.GetShortName();
  CmdTitle = other.GetCommandTitle();
  ReservedText5 = other.ReservedText5;
  UniqueTag = other.UniqueTag;
  CombiList = other.CombiList;
  SavedCmdTitle = other.SavedCmdTitle;
  HQTag = other.HQTag;
  HQAttachTag = other.HQAttachTag;
}

// ---- Small setters ----

void TUnit::SetMoveDays(int32_t days) {
  if (MoveDays != days) MoveDays = days;
}

namespace {
// Set by the first battle target given, and never cleared (see BattleTargetsGiven).
bool battleTargetsGiven = false;
}  // namespace

void TUnit::SetBattleTarget(int32_t value) {
  BattleTarget = value;
  if (value != -1) battleTargetsGiven = true;
}

bool TUnit::BattleTargetsGiven() { return battleTargetsGiven; }

void TUnit::SetSupplyChecked(bool flag) { SupplyChecked = flag ? 1 : 0; }

void TUnit::ResetValueCaches() const {
  StrengthPctCache = -1;
  PowerCache = -1;
  AvgCohCache = -1;
  AvgMaxCohCache = -1;
  SupplyPctCache = -1;
  AvgExpLevelCache = -1;
  NominalSizeCache = -1;
}

const std::string& TUnit::GetOwnName() const { return Name; }

void TUnit::SetNameIfDifferent(std::string_view text) {
  if (Name != text) Name = text;
}

}  // namespace tolk
