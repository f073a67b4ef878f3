// Sub-units and units in battle: the cohesion and loss factors of their combat values, the cohesion test and the routed share.
#include <algorithm>
#include <cstdint>

#include "core/random.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "settings/settings.h"

namespace tolk {

namespace {
// Below these cohesion percentages fire and assault lose half of the missing points.
constexpr int32_t FireCohesionThreshold = 40;
constexpr int32_t AssaultCohesionThreshold = 60;
constexpr int32_t CohesionFactorDivisor = 2;
}  // namespace

int32_t TSubUnit::GetAdjCohesionPct(int32_t modifier) const {
  const TModel* model = GetModel();
  if (!rulCohesion || (model && model->Family == 0)) return 100;
  const int64_t value = static_cast<int64_t>(GetCohesionPct(false)) + modifier;
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 100));
}

int32_t TSubUnit::GetCohesionFactor(int32_t range, int32_t modifier) const {
  if (!rulCohesion) return 100;
  if (GetCohesion() == 0) return 0;
  const int32_t c = GetAdjCohesionPct(modifier);
  const int32_t threshold = range > 0 ? FireCohesionThreshold : AssaultCohesionThreshold;
  if (c < threshold) return 100 - (threshold - c) / CohesionFactorDivisor;
  return 100;
}

int32_t TSubUnit::GetLossesFactor() const {
  const int32_t strength = GetHitsPct();
  if (strength <= 25) return 50;
  if (strength <= 50) return 75;
  return 100;
}

bool TSubUnit::PassCohesionTest(int32_t modifier) const {
  if (!rulCohesion) return true;
  const int32_t c = GetAdjCohesionPct(modifier);
  if (c >= 100) return true;
  return c >= Dice(100);
}

bool TUnit::IsMostlyRouted() const {
  const int32_t count = Count();
  if (count == 0) return false;
  int32_t routed = 0;
  for (int32_t i = 0; i < count; ++i) {
    const TSubUnit* subUnit = GetSubUnit(i);
    if (subUnit && subUnit->Routed) ++routed;
  }
  return 2 * routed >= count;
}

}  // namespace tolk
