// The values of a faction's own units over lists of regions, each unit's power worked out once for all the lists.
#include "ai/ai_own_values.h"

#include "core/log.h"
#include "forces/unit.h"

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
  return commons.GetFactionUnitsValueInArea(regions, factionUID, unitKind, lockPcts, powers);
}

}  // namespace tolk
