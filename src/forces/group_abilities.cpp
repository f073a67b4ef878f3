// Stacks: the abilities of one kind gathered from the commanding leader and from the units.
#include <algorithm>
#include <array>

#include "definitions/abilities.h"
#include "definitions/terrains.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/region_table.h"

namespace tolk {

namespace {

// Units lend their abilities to the stack through scope 2, leaders through scope 3.
constexpr int32_t UnitScope = AbiApplyGroup;
constexpr int32_t LeaderScope = AbiApplyLeader;

bool AppliesToOpponent(const TAbiDef& def, const TSubUnit* opponent) {
  if (!opponent) return true;
  const TModel* model = opponent->GetModel();
  return model && def.MatchesListParams1(model->ModelClass) && def.MatchesListParams3(model->Family);
}

}  // namespace

int32_t TGroup::GetAbilityTerrainUID() const {
  if (!RegionDefs) return -1;
  const TTerrainDef* terrain = RegionDefs->GetTerrainDef(StartSubSpace);
  return terrain ? terrain->UID : -1;
}

// Per ability family the highest level is kept; on equal levels the first
// one found. The slots are local, so that the gathering may nest.
int32_t TGroup::GetUnitAbilities(int32_t kind, std::vector<TAbiSubU*>& list, TSubUnit* opponent) const {
  list.clear();
  std::array<TAbiSubU*, AbiFamilyCount> families{};
  int32_t lowest = AbiFamilyCount, highest = -1;
  const int32_t terrainUID = GetAbilityTerrainUID();
  std::vector<TAbiSubU*> found;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k) {
      unit.GetSubUnit(k)->GetAbilities(UnitScope, kind, true, found);
      for (TAbiSubU* ability : found) {
        if (!ability || !ability->Def) continue;
        const TAbiDef& def = *ability->Def;
        if (!def.AppliesToTerrain(terrainUID) || !AppliesToOpponent(def, opponent)) continue;
        if (def.Family < 0 || def.Family >= AbiFamilyCount) continue;
        TAbiSubU*& slot = families[static_cast<size_t>(def.Family)];
        if (!slot || ability->Level > slot->Level) slot = ability;
        lowest = std::min(lowest, def.Family);
        highest = std::max(highest, def.Family);
      }
    }
  }
  // Only the families met are walked: most stacks have none of most kinds.
  for (int32_t family = lowest; family <= highest; ++family)
    if (TAbiSubU* ability = families[static_cast<size_t>(family)]) list.push_back(ability);
  return static_cast<int32_t>(list.size());
}

void TGroup::GetLeaderAbilities(int32_t kind, std::vector<TAbiSubU*>& list, TSubUnit*) const {
  const TSubUnit* leader = GetLeader();
  if (!leader) return;
  std::vector<TAbiSubU*> found;
  leader->GetAbilities(LeaderScope, kind, true, found);
  list.insert(list.end(), found.begin(), found.end());
}

TAbiSubU* TGroup::GetBestLeaderAbility(int32_t kind, TSubUnit* opponent) const {
  std::vector<TAbiSubU*> found;
  GetLeaderAbilities(kind, found, opponent);
  TAbiSubU* best = nullptr;
  for (TAbiSubU* ability : found)
    if (ability && ability->Level > 0 && (!best || ability->Level > best->Level)) best = ability;
  return best;
}

void TGroup::GetAllAbilities(int32_t kind, std::vector<TAbiSubU*>& list, TSubUnit* opponent) const {
  list.clear();
  GetLeaderAbilities(kind, list, opponent);
  std::vector<TAbiSubU*> units;
  GetUnitAbilities(kind, units, opponent);
  list.insert(list.end(), units.begin(), units.end());
}

}  // namespace tolk
