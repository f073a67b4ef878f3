// Stacks: cohesion changes of all their sub-units.
#include <algorithm>
#include <cstdint>

#include "forces/group.h"
#include "forces/sub_unit.h"
#include "settings/settings.h"

namespace tolk {

void TGroup::ChangeCohesion(int32_t delta) {
  BuildSubUnitList();
  for (TSubUnit* subUnit : SubUnits) {
    const int64_t value = static_cast<int64_t>(subUnit->GetCohesion()) + delta;
    subUnit->SetCohesion(static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX)));
  }
}

void TGroup::ChangeCohesionPct(int32_t percent) {
  if (!rulCohesion) return;
  BuildSubUnitList();
  for (TSubUnit* subUnit : SubUnits) subUnit->ChangeCohesionPct(percent);
}

}  // namespace tolk
