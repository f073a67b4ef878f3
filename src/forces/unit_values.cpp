// Units: values built from the sub-units, and their caches.
#include <cmath>

#include "core/log.h"
#include "core/not_built.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Whether element has the cohesion percentage of last, an element of the same unit worked out before: the
// percentage reads of the element only its unit, model, faction, experience level, rank modifier (whether it is a
// pure leader) and cohesion, where its stack holds no abilities of the maximum cohesion (whose lists are drawn up
// for each element). The level must be known in both: working it out in element would fill its cache.
bool SharesCohesionPct(const TSubUnit& element, const TSubUnit& last) {
  return element.ExpLevel != -1 && element.ExpLevel == last.ExpLevel && element.ModelUID == last.ModelUID &&
         element.Cohesion == last.Cohesion && element.FactionUID == last.FactionUID &&
         element.RankMod == last.RankMod && element.UnitUID == last.UnitUID && element.UnitRef == last.UnitRef;
}

}  // namespace

int32_t TUnit::GetPower() const {
  TPowerScope scope;
  return GetPower(scope);
}

int32_t TUnit::GetPower(TPowerScope& scope) const {
  // An element alike to the one before it takes its power (see TSubUnit::PowerReadsAlike).
  double sum = 0.0;
  const TSubUnit* before = nullptr;
  double beforePower = 0.0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TSubUnit* subUnit = GetSubUnit(i);
    if (before && subUnit->PowerReadsAlike(*before, *this)) {
      sum += beforePower;
      continue;
    }
    const uint64_t lines = LogLinesAdded;
    beforePower = subUnit->GetPower(nullptr, &scope);
    before = subUnit->UnitRef == this && LogLinesAdded == lines ? subUnit : nullptr;
    sum += beforePower;
  }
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
  // The elements of one model follow one another, mostly at one cohesion: the last percentage worked out is taken
  // again for the next element that shares it (see SharesCohesionPct), unless working it out wrote a log line, which
  // the next would write again. Only an element that reaches this unit as its own is taken: the stack asked for the
  // abilities is this unit's.
  const TGroup* stack = GetParentGroup();
  const bool shareable = stack && !stack->AbilityPresent[MaxCohesionAbilityKind] &&
                         !stack->AbilityPresent[HomeCohesionAbilityKind];
  const TSubUnit* last = nullptr;
  int32_t lastPct = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TSubUnit& subUnit = *GetSubUnit(i);
    int32_t known = -1;
    if (noted && noted->Next < noted->Elements->size() && (*noted->Elements)[noted->Next].first == &subUnit)
      known = (*noted->Pcts)[noted->Next++];
    // An element whose percentage was noted leads not, and its model is found without a line (see TNotedCohesion):
    // it is no pure leader. Nor is one that shares the percentage of the last element worked out: it has that
    // element's model and rank modifier, which were found no pure leader's, and that model was found without a line.
    if (known >= 0) {
      sum += known;
    } else if (last && SharesCohesionPct(subUnit, *last)) {
      sum += lastPct;
    } else if (subUnit.IsPureLeader()) {
      ++leaders;
    } else {
      const uint64_t lines = LogLinesAdded;
      lastPct = subUnit.GetCohesionPctIn(scope);
      last = shareable && LogLinesAdded == lines && subUnit.UnitRef == this ? &subUnit : nullptr;
      sum += lastPct;
    }
  }
  if (Count() == leaders) return static_cast<int32_t>(sum);
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(sum) / (Count() - leaders)));
}

}  // namespace tolk
