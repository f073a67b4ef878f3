// Stacks: transport capacity, weights, the weight that must be carried over each terrain, and loading days.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"
#include "core/uid_objects.h"
#include "definitions/abilities.h"
#include "forces/movement_links.h"
#include "definitions/terrains.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/map_constants.h"
#include "map/region_defs.h"
#include "map/region_table.h"

namespace tolk {

namespace {

constexpr int32_t CannotBeCarried = -999;
// The need over a terrain that no capacity covers.
constexpr int32_t NeedNotCoverable = INT32_MAX;
constexpr int32_t DaysPerYear = 360;
constexpr int32_t MinTurnsPerYear = 4;
constexpr int32_t MaxLoadDays = 5;
constexpr int32_t DefaultMoveRatio = 100;

// The sum of one weight over the units; -999 as soon as one cannot be carried.
template <typename Weight>
int32_t SumWeights(const TGroup& stack, Weight weight) {
  int64_t total = 0;
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const int32_t w = weight(*stack.GetUnit(i));
    if (w == CannotBeCarried) return CannotBeCarried;
    total += w;
  }
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

int32_t TerrainOf(int32_t regionUID) {
  const TRegionDef* def = RegionDefs && regionUID >= 0 ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->GetTerrainType() : -1;
}

}  // namespace

int32_t TGroup::GetAbilityTotal() const {
  if (AbilityTotalCache == CacheNotComputed) CalcAbilityTotal();
  return AbilityTotalCache;
}

void TGroup::CalcAbilityTotal() const {
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += GetUnit(i)->GetAbilityTotal();
  AbilityTotalCache = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN + 1, INT32_MAX));
}

void TGroup::CalcTerrainNeeds() const {
  const int32_t terrains = TerrainDefs ? TerrainDefs->Count() : 0;
  TerrainCache.assign(static_cast<size_t>(std::max(0, terrains)), 0);
  if (terrains <= 0) return;
  // Every refresh of a stack asks this for every terrain and element. An element's cost over a terrain depends only
  // on its model, its rank modifier (a leader's cost), its two transport flags and the stack its unit names (the
  // river order), besides tables that nothing changes while the stack is refreshed: the elements that share these
  // share one row of answers, asked once for every terrain. An element's weight is its model's, so a row also
  // holds the weight of its elements.
  // Which terrains an element cannot cross reads of its model only the move type and the kind (the rest of a row
  // makes a crossable cost cheaper at most): a row of another model of the same move type and kind shares the
  // terrains of one already walked, when that walk wrote no log line (walked again, it would write it again).
  struct CostRow {
    const TModel* model;
    int32_t rankMod;
    uint8_t hostCarrier, hostWater;
    bool hasUnit;
    const TGroup* group;
    int32_t weight;
    size_t first, last;  // the terrains it cannot cross, in blocked[first, last)
    bool quiet;          // its walk wrote no log line
    bool Matches(const CostRow& other) const {
      return model == other.model && rankMod == other.rankMod && hostCarrier == other.hostCarrier &&
             hostWater == other.hostWater && hasUnit == other.hasUnit && group == other.group;
    }
    bool CrossesAs(const CostRow& other) const {
      return quiet && model && other.model && model->MoveType == other.model->MoveType &&
             model->Kind == other.model->Kind && hostWater == other.hostWater && hasUnit == other.hasUnit &&
             group == other.group;
    }
  };
  std::vector<CostRow> rows;
  std::vector<int32_t> blocked;
  blocked.reserve(static_cast<size_t>(terrains));
  // When every terrain sits at the position of its UID, as the game's table does, a look-up finds it there and
  // writes nothing to the log: the terrains are then looked up once for all rows. A table with a gap is looked up
  // by each row, as a single cost would.
  std::vector<const TTerrainDef*> terrainAt(static_cast<size_t>(terrains), nullptr);
  for (int32_t k = 0; k < terrains; ++k) {
    const TUIDObject* record = TerrainDefs->TUIDObjectList::Get(k);
    if (!record || record->UID != k) {
      terrainAt.clear();
      break;
    }
    terrainAt[static_cast<size_t>(k)] = static_cast<const TTerrainDef*>(record);
  }
  // Each terrain's need is summed over the elements in the stack's order, as if each terrain walked the stack on
  // its own: an element that cannot be carried closes that terrain's sum, and the others go on.
  std::vector<int64_t> need(static_cast<size_t>(terrains), 0);
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    for (int32_t s = 0; s < unit.Count(); ++s) {
      const TSubUnit& subUnit = *unit.GetSubUnit(s);
      const CostRow key{subUnit.GetModel(),
                        subUnit.RankMod,
                        subUnit.HostCarrier,
                        subUnit.HostWaterFlag,
                        subUnit.UnitRef != nullptr,
                        subUnit.UnitRef ? subUnit.UnitRef->GetParentGroup() : nullptr,
                        0,
                        0,
                        0,
                        false};
      size_t row = 0;
      while (row < rows.size() && !rows[row].Matches(key)) ++row;
      if (row == rows.size()) {
        size_t same = 0;
        while (same < rows.size() && !rows[same].CrossesAs(key)) ++same;
        rows.push_back(key);
        CostRow& added = rows.back();
        if (same < row) {
          added.first = rows[same].first;
          added.last = rows[same].last;
          added.quiet = true;
        } else {
          const uint64_t lines = LogLinesAdded;
          added.first = blocked.size();
          if (terrainAt.empty())
            subUnit.AppendImpassableTerrains(terrains, 0, blocked);
          else
            subUnit.AppendImpassableTerrains(terrainAt, 0, blocked);
          added.last = blocked.size();
          added.quiet = LogLinesAdded == lines;
        }
        added.weight = subUnit.GetWeight();
      }
      const CostRow& answer = rows[row];
      for (size_t b = answer.first; b < answer.last; ++b) {
        int64_t& sum = need[static_cast<size_t>(blocked[b])];
        if (sum == NeedNotCoverable) continue;
        sum = answer.weight == CannotBeCarried ? NeedNotCoverable
                                               : std::min<int64_t>(sum + answer.weight, NeedNotCoverable - 1);
      }
    }
  }
  for (int32_t k = 0; k < terrains; ++k)
    TerrainCache[static_cast<size_t>(k)] = static_cast<int32_t>(need[static_cast<size_t>(k)]);
}

int32_t TGroup::GetTerrainNeed(int32_t terrainUID) const {
  const int32_t terrains = TerrainDefs ? TerrainDefs->Count() : 0;
  if (static_cast<int32_t>(TerrainCache.size()) != terrains ||
      std::find(TerrainCache.begin(), TerrainCache.end(), CacheNotComputed) != TerrainCache.end())
    CalcTerrainNeeds();
  if (terrainUID < 0 || terrainUID >= static_cast<int32_t>(TerrainCache.size())) return 0;
  return TerrainCache[static_cast<size_t>(terrainUID)];
}

int32_t TGroup::GetCurrentTerrainNeed() const {
  if (GetKind() == NavalKind && IsInPort()) {
    TIntList water;
    if (RegionDefs) RegionDefs->GetAdjWaterRegionsList(EndSubSpace, water, false);
    // Entering is asked of the stack; the question changes nothing it keeps.
    TGroup& self = const_cast<TGroup&>(*this);
    for (int32_t i = 0; i < water.Count(); ++i)
      if (self.CanEnterRegion(water.Get(i), false)) return GetTerrainNeed(TerrainOf(water.Get(i)));
    return NeedNotCoverable;
  }
  return GetTerrainNeed(TerrainOf(EndSubSpace));
}

int32_t TGroup::GetFreeCapacity() const {
  const int32_t capacity = GetAbilityTotal();
  const int32_t need = GetCurrentTerrainNeed();
  if (need == NeedNotCoverable) return capacity;
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(capacity) - need, INT32_MIN, INT32_MAX));
}

bool TGroup::CanCarryOver(int32_t terrainUID) const {
  return GetKind() == NavalKind && GetAbilityTotal() >= GetTerrainNeed(terrainUID);
}

int32_t TGroup::GetTotalWeight() const {
  if (WeightCache != -1) return WeightCache;
  const int32_t weight = SumWeights(*this, [](const TUnit& unit) { return unit.GetWeight(); });
  if (weight != CannotBeCarried) WeightCache = weight;
  return weight;
}

int32_t TGroup::GetTransportWeight() const {
  if (TransportWeightCache != -1) return TransportWeightCache;
  const int32_t weight = SumWeights(*this, [](const TUnit& unit) { return unit.GetTransportWeight(); });
  if (weight != CannotBeCarried) TransportWeightCache = weight;
  return weight;
}

int32_t TGroup::GetDefaultMoveRatio() const { return DefaultMoveRatio; }

int32_t TGroup::GetLoadDays() const {
  const int32_t turnsPerYear = GameSim() ? GameSim()->TurnsPerYear : 12;
  return std::min(DaysPerYear / std::max(MinTurnsPerYear, turnsPerYear) - 1, MaxLoadDays);
}

int32_t TGroup::GetUnloadDays() const { return GetLoadDays(); }

}  // namespace tolk

namespace tolk {

namespace {

constexpr int32_t TransportAbilityKind = 2;
// The link state of a stack unloading: no carrier is expected then.
constexpr int32_t LinkStateUnloading = 6;

}  // namespace

bool TGroup::CanCarry(int32_t regionUID, TUnit* excludedUnit, TGroup* otherStack) const {
  std::vector<const TUnit*> units;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i) != excludedUnit) units.push_back(GetUnit(i));
  // Only this stack's own transport carries: wagons of the other stack would
  // otherwise let troops board a fleet that has no room at all.
  int64_t capacity = 0;
  for (const TUnit* unit : units) {
    for (int32_t k = 0; k < unit->Count(); ++k)
      if (const TAbiSubU* best = unit->GetSubUnit(k)->GetBestAbility(AbiApplyGroup, TransportAbilityKind))
        capacity += best->Def ? best->Def->Params[0] : 0;
  }
  if (otherStack)
    for (int32_t i = 0; i < otherStack->Count(); ++i) units.push_back(otherStack->GetUnit(i));
  const int32_t terrainUID = TerrainOf(regionUID);
  const int32_t weather = movement_links::RegionWeather(regionUID);
  int64_t need = 0;
  for (const TUnit* unit : units) {
    for (int32_t k = 0; k < unit->Count(); ++k) {
      const TSubUnit& subUnit = *unit->GetSubUnit(k);
      if (subUnit.GetTerrainCost(terrainUID, weather) < ImpassableCost) continue;
      const int32_t weight = subUnit.GetWeight();
      if (weight == CannotBeCarried) return false;
      need += weight;
      if (need > capacity) return false;
    }
  }
  return true;
}

int32_t TGroup::GetCarrierMoveCost(int32_t terrainUID, int32_t weather) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k) {
      const TSubUnit& subUnit = *unit.GetSubUnit(k);
      if (subUnit.GetWeight() != CannotBeCarried) continue;
      const int32_t cost = subUnit.GetTerrainCost(terrainUID, weather);
      if (cost < ImpassableCost) return cost;
    }
  }
  return ImpassableCost;
}

int32_t TGroup::GetMoveRatioByTransportation() {
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k)
      if (unit.GetSubUnit(k)->GetWeight() == CannotBeCarried) return unit.GetSubUnit(k)->GetMoveRatio();
  }
  // Reported as an error, not a stop: the default ratio is a sound answer.
  if (GetLinkState() != LinkStateUnloading)
    WriteLog({"TGroup.GetMoveRatioByTransportation", "No non-transportable subunit found"}, LogError);
  return DefaultMoveRatio;
}

}  // namespace tolk
