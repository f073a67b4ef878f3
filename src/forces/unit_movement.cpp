// Unit movement: the sub-unit that sets a unit's pace, its move type and ratio, closed regions, the day cost of a step with its per-turn cache, the path finder's cost callback and the move progress bookkeeping.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <exception>
#include <memory>

#include "core/int_lists.h"
#include "core/log.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "forces/faction_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/locked_move_scope.h"
#include "forces/models.h"
#include "forces/movement_links.h"
#include "forces/path_step_memo.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/path_finder.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

// The priority of a move type when choosing which unit sets a stack's or a
// unit's pace among equally slow ones.
int32_t MoveTypePriority(int32_t moveType) {
  switch (moveType) {
    case 0: return 0;
    case 1: return 30;
    case 2: return 60;
    case 3: return 85;
    case 4: return 40;
    case 5: return 50;
    case 6: return 90;
    case 11: return 20;
    case 12: return 100;
    case 13: return 75;
    default: return 2;
  }
}

namespace {

// A step is cached under one number; region UIDs stay below the key base.
int64_t StepKey(int32_t fromUID, int32_t toUID) {
  return static_cast<int64_t>(fromUID) + static_cast<int64_t>(MoveCostKeyBase) * (static_cast<int64_t>(toUID) + 1);
}

const TRegionDef* QuietRegion(int32_t uid) {
  return RegionDefs ? static_cast<const TRegionDef*>(RegionDefs->HeldAtItsPlace(uid)) : nullptr;
}

constexpr const char* CanalAttribute = "*Is_Canal*";

int32_t UnitCost(void* context, TPathNode* from, TPathNode* to) {
  return static_cast<TUnit*>(context)->GetNodeCost(from, to);
}

// The closed-region test past the blockade. `kind` is the unit's kind as
// first asked; `leaderOnly` whether it is a lone leader where asking its kind
// wrote no line: that reads the same element's model, so it writes none
// either, and neither question is asked again. Nil where every question is
// asked as it comes. `siege`, when given, is set when the answer read whether
// the faction is besieged there.
bool ClosedPastBlockade(const TUnit& unit, int32_t regionUID, bool& land, const TRegionCmns* commons, TGroup* group,
                        int32_t kind, const bool* leaderOnly, bool* siege = nullptr) {
  const bool naval = kind == NavalKind;
  const bool landRegion = RegionDefs && RegionDefs->IsLandRegion(regionUID);
  land = landRegion;
  // Ships and lone leaders sail through a canal of a land region they could
  // not otherwise enter.
  const bool canalPass = ((leaderOnly ? *leaderOnly : unit.IsLeaderOnly()) || naval) && landRegion && commons &&
                         commons->HasStrucAttribute(regionUID, CanalAttribute);
  if (!canalPass && !movement_links::FactionMayEnterRegion(unit.FactionUID, regionUID, naval,
                                                           leaderOnly ? *leaderOnly : unit.IsLeaderOnly()))
    return true;
  // A canal, or the water a river-borne land unit takes to, is shut while
  // the enemy besieges the faction there.
  const bool riverToWater =
      (leaderOnly ? kind : unit.GetKind()) == LandKind && !landRegion && group && group->HasOrder(soRiverMove);
  if (canalPass || riverToWater) {
    if (siege) *siege = true;
    TFaction* faction = group ? group->GetFaction() : FindFaction(unit.FactionUID, false);
    const TRegion* record = faction ? FactionRegion(*faction, regionUID) : nullptr;
    return record && record->IsBesieged(false, false);
  }
  return false;
}

// Whether the region is closed to the unit (TUnit::IsRegionClosed). `land` is
// set when the region table was asked and found the region to be land: that
// answer comes from a region and a terrain the tables hold, so the question
// can be left unasked afterwards without a report going missing.
// `blockade`, when given, is set when a blockade closed the region.
bool RegionClosedTo(const TUnit& unit, int32_t regionUID, bool& land, bool* blockade = nullptr) {
  if (unit.Count() > 0 && unit.GetSubUnit(0)->HostCarrier) return false;
  const TRegionCmns* commons = map_links::GameRegionCommons();
  const TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  TGroup* group = unit.ParentGroup;
  if (common && common->BlockState != 0) {
    if (group) group->MoveCostCause = mcBlockState;
    if (blockade) *blockade = true;
    return true;
  }
  // While a stack searches for a refuge, the answers past the blockade are
  // kept for the faction's later searches.
  TLockedMoveScope* scope =
      group && group->FactionUID == unit.FactionUID ? TLockedMoveScope::Searching() : nullptr;
  TLockedMoveScope::TUnitSorts unitSorts;
  const uint64_t lines = LogLinesAdded;
  if (const TLockedMoveScope::TUnitSorts* noted = scope ? scope->NotedSorts(unit) : nullptr) {
    unitSorts = *noted;
  } else {
    const int32_t kind = unit.GetKind();
    if (LogLinesAdded != lines) return ClosedPastBlockade(unit, regionUID, land, commons, group, kind, nullptr);
    const bool leaderOnly = unit.IsLeaderOnly();
    if (!scope) return ClosedPastBlockade(unit, regionUID, land, commons, group, kind, &leaderOnly);
    const uint8_t sorts =
        static_cast<uint8_t>((kind == NavalKind ? TLockedMoveScope::ShipSort : 0) |
                             (leaderOnly ? TLockedMoveScope::LoneLeaderSort : 0) |
                             (kind == LandKind && group->HasOrder(soRiverMove) ? TLockedMoveScope::RiverLandSort : 0));
    unitSorts = {&unit, kind, leaderOnly, sorts};
    if (LogLinesAdded == lines) scope->NoteSorts(unitSorts);
  }
  TLockedMoveScope::TClosedAnswer answer;
  if (scope->FindClosed(unit.FactionUID, regionUID, unitSorts.Sorts, answer)) {
    land = answer.Land;
    return answer.Closed;
  }
  answer.Closed =
      ClosedPastBlockade(unit, regionUID, land, commons, group, unitSorts.Kind, &unitSorts.LeaderOnly, &answer.Siege);
  answer.Land = land;
  if (LogLinesAdded == lines) scope->KeepClosed(unit.FactionUID, regionUID, unitSorts.Sorts, answer);
  return answer.Closed;
}

// RegionClosedTo for a step of the unit's route search, from the search's
// memo where one is open. While a stack searches for a refuge, the answers
// kept for the refuge searches serve instead.
bool ClosedForRouteStep(const TUnit& unit, int32_t regionUID, bool& land) {
  TPathStepMemo* memo = TPathStepMemo::OpenFor(&unit);
  if (!memo || TLockedMoveScope::Searching()) return RegionClosedTo(unit, regionUID, land);
  bool closed = false, blockade = false;
  if (memo->FindClosed(regionUID, closed, land, blockade)) {
    if (blockade && unit.ParentGroup) unit.ParentGroup->MoveCostCause = mcBlockState;
    return closed;
  }
  const uint64_t lines = LogLinesAdded;
  closed = RegionClosedTo(unit, regionUID, land, &blockade);
  if (LogLinesAdded == lines) memo->KeepClosed(regionUID, closed, land, blockade);
  return closed;
}

// The element that sets the unit's pace, for a step of its route search.
const TSubUnit* MoverForRouteStep(const TUnit& unit) {
  TPathStepMemo* memo = TPathStepMemo::OpenFor(&unit);
  if (!memo) return unit.GetMoveSubUnit();
  bool known = false;
  const TSubUnit* mover = memo->Mover(known);
  if (known) return mover;
  const uint64_t lines = LogLinesAdded;
  mover = unit.GetMoveSubUnit();
  if (LogLinesAdded == lines) memo->KeepMover(mover);
  return mover;
}

}  // namespace

TPathStepMemo::TPathStepMemo(const TUnit& unit) : unit_(&unit), active_(open_ == nullptr) {
  if (!active_) return;
  // The stamps run out only after four billion searches; the table is cleared then.
  if (++stamp_ == 0) {
    std::fill(entries_.begin(), entries_.end(), TEntry{});
    stamp_ = 1;
  }
  open_ = this;
}

TPathStepMemo::~TPathStepMemo() {
  if (active_) open_ = nullptr;
}

TPathStepMemo::TEntry* TPathStepMemo::Slot(int32_t regionUID, bool grow) {
  if (regionUID < 0) return nullptr;
  const auto index = static_cast<size_t>(regionUID);
  if (index >= entries_.size()) {
    if (!grow) return nullptr;
    entries_.resize(std::max(index + 1, RegionDefs ? static_cast<size_t>(RegionDefs->Count()) : size_t{0}));
  }
  return &entries_[index];
}

bool TPathStepMemo::FindClosed(int32_t regionUID, bool& closed, bool& land, bool& blockade) const {
  if (regionUID < 0 || static_cast<size_t>(regionUID) >= entries_.size()) return false;
  const TEntry& entry = entries_[static_cast<size_t>(regionUID)];
  if (entry.ClosedStamp != stamp_) return false;
  closed = entry.Closed;
  land = entry.Land;
  blockade = entry.Blockade;
  return true;
}

void TPathStepMemo::KeepClosed(int32_t regionUID, bool closed, bool land, bool blockade) {
  TEntry* entry = Slot(regionUID, true);
  if (!entry) return;
  entry->ClosedStamp = stamp_;
  entry->Closed = closed;
  entry->Land = land;
  entry->Blockade = blockade;
}

bool TPathStepMemo::FindOf(const TSubUnit* subUnit, int32_t regionUID, uint32_t TEntry::*stamp,
                           int32_t TEntry::*value, int32_t& found) const {
  if (!subUnit || subUnit != elementOwner_ || regionUID < 0 || static_cast<size_t>(regionUID) >= entries_.size())
    return false;
  const TEntry& entry = entries_[static_cast<size_t>(regionUID)];
  if (entry.*stamp != stamp_) return false;
  found = entry.*value;
  return true;
}

void TPathStepMemo::KeepOf(const TSubUnit* subUnit, int32_t regionUID, uint32_t TEntry::*stamp,
                           int32_t TEntry::*value, int32_t kept) {
  if (!subUnit) return;
  if (!elementOwner_) elementOwner_ = subUnit;
  if (subUnit != elementOwner_) return;
  TEntry* entry = Slot(regionUID, true);
  if (!entry) return;
  entry->*stamp = stamp_;
  entry->*value = kept;
}

bool TPathStepMemo::FindRatio(const TSubUnit* subUnit, int32_t regionUID, int32_t& ratio) const {
  return FindOf(subUnit, regionUID, &TEntry::RatioStamp, &TEntry::Ratio, ratio);
}

void TPathStepMemo::KeepRatio(const TSubUnit* subUnit, int32_t regionUID, int32_t ratio) {
  KeepOf(subUnit, regionUID, &TEntry::RatioStamp, &TEntry::Ratio, ratio);
}

bool TPathStepMemo::FindDays(const TSubUnit* subUnit, int32_t regionUID, int32_t& days) const {
  return FindOf(subUnit, regionUID, &TEntry::DaysStamp, &TEntry::Days, days);
}

void TPathStepMemo::KeepDays(const TSubUnit* subUnit, int32_t regionUID, int32_t days) {
  KeepOf(subUnit, regionUID, &TEntry::DaysStamp, &TEntry::Days, days);
}

TSubUnit* TUnit::GetMoveSubUnit() const {
  if (Count() == 0) {
    WriteLog({"TUnit.GetMoveSubUnit", "no SU in unit", UID, Name}, LogError);
    return nullptr;
  }
  // Where every element's model stands at the place of its UID (any table, checked or not, answers such a look-up at
  // once, with no log line), each model is read once; otherwise each element is asked, and its look-ups write their
  // lines. The slowest element that is not a pure leader, of the higher priority among equals, or else the first.
  if (const TModelPlaces places(Models.get()); !places.Empty()) {
    TSubUnit* best = GetSubUnit(0);
    const TModel* bestModel = nullptr;
    int32_t bestRatio = INT32_MAX, bestPriority = -1;
    bool inPlace = true;
    for (const auto& held : subUnits_) {
      TSubUnit* sub = held.get();
      const TModel* model = places.At(sub->ModelUID);
      if (!model) {
        inPlace = false;
        break;
      }
      // An element of the model of the one chosen so far, and no pure leader, is exactly as slow and of the same
      // priority: it is never strictly better. Most units hold several elements of one model.
      if (model == bestModel || (model->Hits == 1 && sub->LeadsAs(*model))) continue;
      const int32_t priority = MoveTypePriority(model->MoveType);
      if (model->MoveRatio < bestRatio || (model->MoveRatio == bestRatio && priority > bestPriority)) {
        best = sub;
        bestModel = model;
        bestRatio = model->MoveRatio;
        bestPriority = priority;
      }
    }
    if (inPlace) return best;
  }
  TSubUnit* best = GetSubUnit(0);
  int32_t bestRatio = INT32_MAX, bestPriority = -1;
  for (int32_t i = 0; i < Count(); ++i) {
    TSubUnit* sub = GetSubUnit(i);
    if (sub->IsPureLeader()) continue;
    const TModel* model = sub->GetModel();
    const int32_t ratio = sub->GetMoveRatio();
    const int32_t priority = MoveTypePriority(model ? model->MoveType : -1);
    if (ratio < bestRatio || (ratio == bestRatio && priority > bestPriority)) {
      best = sub;
      bestRatio = ratio;
      bestPriority = priority;
    }
  }
  return best;
}

int32_t TUnit::GetMoveType() const {
  const TSubUnit* sub = GetMoveSubUnit();
  const TModel* model = sub ? sub->GetModel() : nullptr;
  return model ? model->MoveType : 0;
}

int32_t TUnit::GetMoveRatio() const {
  if (HasHaltedSubUnit()) return 0;
  int32_t ratio = 100;
  for (int32_t i = 0; i < Count(); ++i) {
    const TModel* model = GetSubUnit(i)->GetModel();
    if (model) ratio = std::min(ratio, model->MoveRatio);
  }
  return ratio;
}

bool TUnit::IsRegionClosed(int32_t regionUID) const {
  bool land = false;
  return RegionClosedTo(*this, regionUID, land);
}

bool TUnit::CanEnterRegion(int32_t regionUID, bool transport) {
  // A stack searching for a refuge asks region after region, and most of the faction's stacks that must leave a
  // region ask the same ones: a refusal found from what the search keeps is given at once.
  TLockedMoveScope* scope = TLockedMoveScope::Searching();
  // (A unit whose sort the search has not noted is refused nothing from what it keeps.)
  if (scope && scope->NotedSorts(*this) && TKeptRefusals(*this, *scope).Refuses(regionUID)) return false;
  const uint64_t lines = LogLinesAdded;
  bool knownLand = false;
  if (RegionClosedTo(*this, regionUID, knownLand)) return false;
  if (Count() == 0) return false;
  TSubUnit* last = GetSubUnit(Count() - 1);
  last->SetUnitRef(this);
  const TRegionDef* def = QuietRegion(regionUID);
  const int32_t terrain = def ? def->GetTerrainType() : 0;
  const int32_t cost = last->GetDayCost(regionUID, terrain, transport, -1);
  // The day cost read the region's weather: where nothing wrote a line, asking it again writes none either.
  if (scope && LogLinesAdded == lines && !scope->FoundFacts(regionUID))
    scope->KeepFacts(regionUID, {terrain, movement_links::RegionWeather(regionUID)});
  if (cost < ImpassableCost) return true;
  const TModel* model = last->GetModel();
  if (model && model->Kind == NavalKind && movement_links::FactionHasDockableHarbor(FactionUID, regionUID)) return true;
  if (ParentGroup) {
    const bool land = knownLand || (RegionDefs && RegionDefs->IsLandRegion(regionUID));
    ParentGroup->MoveCostCause = GetKind() == NavalKind && !land ? mcWrongWater : mcWrongLand;
  }
  return false;
}

bool TUnit::PathExists(int32_t fromUID, int32_t toUID, bool fullSearch, TIntList* route) {
  if (!QuietRegion(toUID)) {
    WriteLog({"TUnit.PathExists", "Unit (UID, Name):", UID, Name, "Target region not found, check is really a region",
              toUID},
             LogCritical);
    return false;
  }
  if (!QuietRegion(fromUID)) {
    WriteLog({"TUnit.PathExists", "Unit (UID, Name):", UID, Name, "Origin region not found, check is really a region",
              fromUID},
             LogCritical);
    return false;
  }
  if (fromUID == toUID) return true;
  TIntList scratch;
  TIntList& out = route ? *route : scratch;
  TPathFinder* finder = movement_links::FactionPathFinder(FactionUID);
  if (!finder) {
    out.Clear();
    return false;
  }
  finder->SetCostCallback(&UnitCost, this);
  bool found = false;
  {
    const TPathStepMemo memo(*this);
    found = finder->Find(fromUID, toUID, out, true, fullSearch);
  }
  finder->SetCostCallback(nullptr, nullptr);
  return found;
}

int32_t TUnit::GetNodeCost(TPathNode* fromNode, TPathNode* toNode) {
  // The computer opponent's planning masks narrow this cost while it plans;
  // it keeps none yet, so only the supply passage table narrows it here.
  const int32_t from = fromNode->UID, to = toNode->UID;
  if (Count() > 0 && GetSubUnit(0)->HostCarrier) {
    TFaction* faction = ParentGroup ? ParentGroup->GetFaction() : FindFaction(FactionUID, false);
    if (!faction || to < 0) return ImpassableCost;
    // A table built before the map grew would be read past its end: it is
    // built anew, and the slip is reported where it can be traced.
    if (static_cast<size_t>(to) >= faction->SupplyPass.size()) {
      faction->BuildSupplyPass();
      if (FullDebug) WriteLog({"TUnit.GetNodeCost", "Erroneous logic in Supply pathfinding."}, LogError);
    }
    const size_t index = static_cast<size_t>(to);
    const bool passes = index < faction->SupplyPass.size() && faction->SupplyPass[index] != 0;
    return passes ? GetMoveCost(from, to, true) : ImpassableCost;
  }
  return GetMoveCost(from, to, true);
}

int32_t TUnit::GetMoveCost(int32_t fromUID, int32_t toUID, bool useCrossing) const {
  const int64_t key = StepKey(fromUID, toUID);
  if (auto it = MoveCostCache.find(key); it != MoveCostCache.end()) return it->second;
  int32_t result = ImpassableCost;
  int32_t progress = 0;
  try {
    TGroup* group = ParentGroup;
    if (Count() == 0) {
      WriteLog({"TUnit.GetMoveCost(1)", "Unit (UID, Name):", UID, Name, "no SU in unit"}, LogWarning);
    } else if (!group) {
      WriteLog({"TUnit.GetMoveCost(2)", "Unit (UID, Name):", UID, Name, "has no parent group"}, LogCritical);
    } else if (group->GetKind() == NavalKind && GetSubUnit(Count() - 1)->GetKind() == LandKind) {
      result = 1;  // carried aboard
    } else if (const int32_t link = group->GetLinkState(); link == lsCarriedFree) {
      result = movement_links::GroupUnloadDays(*group);
    } else if (link == lsTransported) {
      result = movement_links::GroupLoadDays(*group);
    } else if (bool knownLand = false; !ClosedForRouteStep(*this, toUID, knownLand)) {
      result = 1;
      progress = 10;
      const TTerrainDef* crossing = useCrossing && RegionDefs ? RegionDefs->GetCrossing(fromUID, toUID) : nullptr;
      const TSubUnit* mover = MoverForRouteStep(*this);
      progress = 20;
      const int32_t cost = mover ? mover->GetMoveCost(fromUID, toUID) : ImpassableCost;
      progress = 40;
      const bool land = knownLand || (RegionDefs && RegionDefs->IsLandRegion(toUID));
      if (crossing) {
        const int32_t extra = mover->GetRailAwareCost(crossing->UID, fromUID, toUID);
        if (cost >= ImpassableCost || extra >= ImpassableCost) {
          result = ImpassableCost;
          group->MoveCostCause = GetKind() == NavalKind ? mcWrongWater : mcWrongLand;
        } else {
          result = std::min(ImpassableCost, std::max(result, cost + extra));
        }
      } else {
        progress = 50;
        result = cost;
        if (result >= ImpassableCost) {
          group->MoveCostCause = GetKind() == NavalKind && !land ? mcWrongWater : mcWrongLand;
        } else if (group->GetKind() == NavalKind) {
          const int32_t terrain = group->GetRegionTerrainType();
          const TTerrainDef* def = TerrainDefs ? TerrainDefs->Get(terrain) : nullptr;
          if (def && def->Kind == 1 && !movement_links::GroupCanCarryOver(*group, terrain))
            result = static_cast<int32_t>(std::nearbyint(200.0 * result / 100));
        }
      }
    }
  } catch (const std::exception& e) {
    if (FullDebug)
      WriteLog({"TUnit.GetMoveCost (FullDebug)", "Exception caught", UID, Name, "ErrorStep:", progress, e.what()},
               LogError);
  }
  if (map_links::HostIsProcessing()) MoveCostCache.emplace(key, result);
  return result;
}

void TUnit::ResetCostCaches() {
  // Every refresh of a stack resets its units' caches, which most refreshes find untouched.
  if (TerrainCostCacheUsed) {
    std::fill(TerrainCostCache.begin(), TerrainCostCache.end(), CacheNotComputed);
    TerrainCostCacheUsed = false;
  }
  for (int32_t i = 0; i < Count(); ++i) GetSubUnit(i)->ResetTerrainCostCache();
}

void TUnit::ClearMoveCostCache() { MoveCostCache.clear(); }

void TUnit::ResetMove() {
  SetMoveDays(0);
  MoveTarget = -1;
  PrevMoveDays = 0;
  PrevMoveTarget = -1;
}

void TUnit::BackupMove() {
  MoveDaysBackup = MoveDays;
  MoveTargetBackup = MoveTarget;
}

void TUnit::RestoreMove() {
  SetMoveDays(MoveDaysBackup);
  MoveTarget = MoveTargetBackup;
}

void TSubUnit::ResetTerrainCostCache() {
  if (!TerrainCostCacheUsed) return;
  std::fill(TerrainCostCache.begin(), TerrainCostCache.end(), CacheNotComputed);
  TerrainCostCacheUsed = false;
}

}  // namespace tolk
