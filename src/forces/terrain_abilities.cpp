// Terrain abilities: the move-ratio bonus a sub-unit, its unit, its stack's units and its commander draw from abilities that apply to a terrain, each kept in a per-terrain cache.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "definitions/abilities.h"
#include "definitions/terrains.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/map_constants.h"

namespace tolk {

namespace {

// Abilities of kind 1 are the terrain abilities.
constexpr int32_t TerrainAbilityKind = 1;
// The scopes they are sought in.
constexpr int32_t SelfScope = 0, TerrainAbilitiesUnitScope = 1, StackScope = 2, CommanderScope = 3;

// The bonus an ability grants: its first parameter, plus 5 per level above the first.
int32_t AbilityBonus(const TAbiSubU& ability) {
  const int32_t param0 = ability.Def ? ability.Def->Params[0] : 0;
  return param0 + (ability.EffLevel - 1) * 5;
}

// The per-terrain cache entry of a terrain UID; nullptr outside the cache,
// where the value is then computed every time. A cache is made, one
// not-computed entry per terrain of the table, when first asked: every
// element, unit and stack read has these caches, and few are ever asked,
// so an empty cache stands for one that knows nothing yet.
int32_t* CacheSlot(std::vector<int32_t>& cache, int32_t terrainUID) {
  if (cache.empty() && TerrainDefs) cache.assign(static_cast<size_t>(std::max(0, TerrainDefs->Count())), CacheNotComputed);
  if (terrainUID < 0 || static_cast<size_t>(terrainUID) >= cache.size()) return nullptr;
  return &cache[static_cast<size_t>(terrainUID)];
}

// Keeps, per ability family, the ability of the highest level met first.
class FamilyBest {
 public:
  void Offer(TAbiSubU* ability) {
    const int32_t family = ability->Def ? ability->Def->Family : -1;
    if (family < 0 || family >= AbiFamilyCount) return;
    TAbiSubU*& slot = slots_[static_cast<size_t>(family)];
    if (slot && slot->EffLevel >= ability->EffLevel) return;
    slot = ability;
  }
  int32_t Sum() const {
    int32_t sum = 0;
    for (const TAbiSubU* ability : slots_)
      if (ability) sum += AbilityBonus(*ability);
    return sum;
  }

 private:
  std::array<TAbiSubU*, AbiFamilyCount> slots_{};
};

}  // namespace

TAbiSubU* TSubUnit::GetTerrainAbility(int32_t scope, int32_t terrainUID) const {
  TAbiSubU* best = GetBestAbility(scope, TerrainAbilityKind);
  return best && best->Def && best->Def->AppliesToTerrain(terrainUID) ? best : nullptr;
}

int32_t TSubUnit::GetTerrainAbilityCost(int32_t terrainUID) const {
  int32_t* slot = CacheSlot(TerrainCostCache, terrainUID);
  if (slot && *slot != CacheNotComputed) return *slot;
  const TAbiSubU* ability = GetTerrainAbility(SelfScope, terrainUID);
  const int32_t value = ability ? AbilityBonus(*ability) : 0;
  if (slot) {
    *slot = value;
    TerrainCostCacheUsed = true;
  }
  return value;
}

int32_t TUnit::GetTerrainAbility(int32_t terrainUID) const {
  int32_t* slot = CacheSlot(TerrainCostCache, terrainUID);
  if (!slot) return CalcTerrainAbility(terrainUID);
  if (*slot == CacheNotComputed) {
    *slot = CalcTerrainAbility(terrainUID);
    TerrainCostCacheUsed = true;
  }
  return *slot;
}

int32_t TUnit::CalcTerrainAbility(int32_t terrainUID) const {
  FamilyBest best;
  for (int32_t i = 0; i < Count(); ++i)
    if (TAbiSubU* ability = GetSubUnit(i)->GetTerrainAbility(TerrainAbilitiesUnitScope, terrainUID)) best.Offer(ability);
  return best.Sum();
}

int32_t TGroup::GetLeaderTerrainAbility(int32_t terrainIndex) const {
  const TSubUnit* commander = GetLeader();
  if (!commander) return 0;
  int32_t* slot = CacheSlot(LeaderAbilityCache, terrainIndex);
  if (slot && *slot != CacheNotComputed) return *slot;
  const TAbiSubU* ability = commander->GetTerrainAbility(CommanderScope, terrainIndex);
  // An ability bound to an area the stack is not in grants nothing here; the
  // answer depends on where the stack stands, so it is not kept.
  if (!ability || !ability->Def->AreaHoldsRegion(StartSubSpace)) return 0;
  const int32_t value = AbilityBonus(*ability);
  if (slot) *slot = value;
  return value;
}

int32_t TGroup::GetUnitsTerrainAbility(int32_t terrainIndex) const {
  int32_t* slot = CacheSlot(UnitAbilityCache, terrainIndex);
  if (slot && *slot != CacheNotComputed) return *slot;
  FamilyBest best;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit* unit = GetUnit(i);
    for (int32_t j = 0; j < unit->Count(); ++j)
      if (TAbiSubU* ability = unit->GetSubUnit(j)->GetTerrainAbility(StackScope, terrainIndex)) best.Offer(ability);
  }
  const int32_t value = best.Sum();
  if (slot) *slot = value;
  return value;
}

void TGroup::ResetAbilityCaches() {
  std::fill(LeaderAbilityCache.begin(), LeaderAbilityCache.end(), CacheNotComputed);
  std::fill(UnitAbilityCache.begin(), UnitAbilityCache.end(), CacheNotComputed);
  for (int32_t i = 0; i < Count(); ++i) GetUnit(i)->ResetCostCaches();
}

}  // namespace tolk
