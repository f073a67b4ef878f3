// Units: values built from the sub-units, and their caches.
#include <cmath>

#include "forces/sub_unit.h"
#include "forces/unit.h"

namespace tolk {

int32_t TUnit::GetPower() const {
  double sum = 0.0;
  for (int32_t i = 0; i < Count(); ++i) sum += GetSubUnit(i)->GetPower();
  if (const TSubUnit* leader = GetLeader()) sum = sum * leader->GetLeaderPowerFactor() / 100.0;
  return static_cast<int32_t>(std::nearbyint(sum));
}

}  // namespace tolk
