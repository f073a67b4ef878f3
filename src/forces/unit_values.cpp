// Units: values built from the sub-units, and their caches.
#include <cmath>

#include "core/not_built.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "settings/settings.h"

namespace tolk {

int32_t TUnit::GetPower() const {
  TPowerScope scope;
  return GetPower(scope);
}

int32_t TUnit::GetPower(TPowerScope& scope) const {
  double sum = 0.0;
  for (int32_t i = 0; i < Count(); ++i) sum += GetSubUnit(i)->GetPower(nullptr, &scope);
  if (const TSubUnit* leader = GetLeader()) sum = sum * leader->GetLeaderPowerFactor() / 100.0;
  return static_cast<int32_t>(std::nearbyint(sum));
}

int32_t TUnit::GetAvgCohesionPct() const {
  TMaxCohesionScope scope;
  return GetAvgCohesionPct(scope);
}

// Pure leaders carry no cohesion of their own and are left out of the mean.
int32_t TUnit::GetAvgCohesionPct(TMaxCohesionScope& scope) const { return GetAvgCohesionPct(scope, nullptr); }

int32_t TUnit::GetAvgCohesionPct(TMaxCohesionScope& scope, TNotedCohesion* noted) const {
  if (!rulCohesion || Count() == 0 || IsLeaderOnly()) return 100;
  int64_t sum = 0;
  int32_t leaders = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TSubUnit& subUnit = *GetSubUnit(i);
    int32_t known = -1;
    if (noted && noted->Next < noted->Elements->size() && (*noted->Elements)[noted->Next].first == &subUnit)
      known = (*noted->Pcts)[noted->Next++];
    if (subUnit.IsPureLeader()) {
      ++leaders;
      continue;
    }
    sum += known >= 0 ? known : subUnit.GetCohesionPctIn(scope);
  }
  if (Count() == leaders) return static_cast<int32_t>(sum);
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(sum) / (Count() - leaders)));
}

}  // namespace tolk
