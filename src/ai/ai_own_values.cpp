// The values of a faction's own units over lists of regions, each unit's power worked out once for all the lists.
#include "ai/ai_own_values.h"

#include <algorithm>
#include <climits>

#include "core/int_lists.h"
#include "core/log.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/map_constants.h"
#include "map/region_common.h"

namespace tolk {

int32_t TOwnUnitPowers::Of(const TUnit& unit, TPowerScope& scope) {
  if (const auto found = known_.find(&unit); found != known_.end()) return found->second;
  const uint64_t lines = LogLinesAdded;
  const int32_t power = unit.GetPower(scope);
  if (LogLinesAdded == lines) known_.emplace(&unit, power);
  return power;
}

int32_t OwnUnitsValue(const TRegionCmns& commons, const TIntList& regions, int32_t factionUID, int32_t unitKind,
                      const std::array<int32_t, 5>& lockPcts, TOwnUnitPowers& powers) {
  int64_t total = 0;
  // As each walk of the commons does, the powers asked in one walk share one scope.
  TPowerScope powerScope;
  for (const int32_t regionUID : regions) {
    const TRegionCmn* common = commons.Get(regionUID);
    if (!common || common->BlockState != BlockOpen) continue;
    for (int32_t i = 0; i < common->Groups->Count(); ++i) {
      const TGroup* group = common->Groups->Get(i);
      if (group->FactionUID != factionUID) continue;
      for (int32_t u = 0; u < group->Count(); ++u) {
        const TUnit* unit = group->GetUnit(u);
        if (unit->GetKind() != unitKind) continue;
        total += LockWeightedPower(*unit, powers.Of(*unit, powerScope), lockPcts);
      }
    }
  }
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

}  // namespace tolk
