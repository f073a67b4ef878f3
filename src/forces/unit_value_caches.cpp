// Units: the values summed or averaged over the sub-units, and the caches that keep them between resets.
#include <algorithm>
#include <cmath>

#include "core/int_lists.h"
#include "core/rounding.h"
#include "forces/composition_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The longest power bar of the stack panel.
constexpr int32_t MaxPowerBar = 30;

// The sum of one value over the sub-units, held in 64 bits and stopped at
// the 32-bit limits.
template <typename Value>
int32_t SumOver(const TUnit& unit, Value value) {
  // The limits are applied once, after the loop, so a running sum may pass them on the way and
  // come back. A unit without sub-units gives 0.
  int64_t sum = 0;
  for (int32_t i = 0; i < unit.Count(); ++i) sum += value(*unit.GetSubUnit(i));
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace

// A cache of -1 means not worked out yet. The value found first is answered until the cache is set
// back to -1, whatever the sub-units do meanwhile.
int32_t TUnit::GetCachedPower() const {
  if (PowerCache == -1) PowerCache = GetPower();
  return PowerCache;
}

// Works the power out afresh, past the cache. Power 0 gives a bar of 1, 12 gives 13, and 29 or
// more gives 30.
int32_t TUnit::GetPowerBar() const { return std::min(MaxPowerBar, GetPower() + 1); }

int32_t TUnit::GetNominalPower() const {
  TIntList models, counts;
  GetDefModels(models);
  GetDefCounts(counts);
  double sum = 0.0;
  // The two lists are paired by index, and the longer one is cut to the length of the shorter.
  for (int32_t i = 0; i < models.Count() && i < counts.Count(); ++i) {
    const int32_t uid = models.Get(i);
    // The uid is checked against the list before it is used as an index; an entry without a model
    // adds nothing.
    const TModel* model = Models && uid >= 0 && uid < Models->Count() ? Models->Get(uid) : nullptr;
    if (model) sum += counts.Get(i) * model->GetPowerValue();
  }
  return RoundHalfEven(sum);
}

int32_t TUnit::GetStrengthPct(bool useDefinition) const {
  if (Count() == 0) return 0;
  const int64_t hits = SumOver(*this, [](const TSubUnit& s) { return s.Hits; });
  // The definition or the sub-units' own models supply the divisor; the hits above it are the
  // present ones either way.
  int64_t nominal = 0;
  if (useDefinition) {
    nominal = GetDefNominalHits();
  } else {
    nominal = SumOver(*this, [](const TSubUnit& s) {
      const TModel* model = s.GetModel();
      // A sub-unit without a model adds nothing here, though its hits are still in the sum above.
      return model ? model->Hits : 0;
    });
  }
  // Hits of 45 against a nominal 60 give 75. The divisor is at least 1, so a nominal of 0 divides
  // safely, and the clamp holds the result at 100.
  const double pct = static_cast<double>(hits) / static_cast<double>(std::max<int64_t>(1, nominal)) * 100.0;
  return std::clamp(RoundHalfEven(pct), 0, 100);
}

// Keeps only the percentage measured against the models, never the one against the definition.
int32_t TUnit::GetCachedStrengthPct() const {
  if (StrengthPctCache == -1) StrengthPctCache = GetStrengthPct(false);
  return StrengthPctCache;
}

// With strength 80 and cohesion 50 the minimum is 50 and the mean 65. With the cohesion rule off,
// strength alone counts.
int32_t TUnit::GetConditionPct(bool useMinimum) const {
  const int32_t strength = GetStrengthPct(false);
  if (!rulCohesion) return strength;
  const int32_t cohesion = GetAvgCohesionPct();
  if (useMinimum) return std::min(strength, cohesion);
  return RoundHalfEven((strength + cohesion) / 2.0);
}

// Every sub-unit counts in both the sum and the divisor, pure leaders too, unlike in
// GetAvgCohesionPct.
int32_t TUnit::GetAvgCohesion() const {
  if (Count() == 0) return 0;
  return RoundHalfEven(static_cast<double>(GetTotalCohesion()) / Count());
}

int32_t TUnit::GetCachedAvgCohesion() const {
  if (AvgCohCache == -1) AvgCohCache = GetAvgCohesion();
  return AvgCohCache;
}

int32_t TUnit::GetAvgMaxCohesion() const {
  if (Count() == 0) return 0;
  const int32_t sum = SumOver(*this, [](const TSubUnit& s) { return s.MaxCohesion(); });
  return RoundHalfEven(static_cast<double>(sum) / Count());
}

int32_t TUnit::GetCachedAvgMaxCohesion() const {
  if (AvgMaxCohCache == -1) AvgMaxCohCache = GetAvgMaxCohesion();
  return AvgMaxCohCache;
}

int32_t TUnit::GetTotalCohesion() const {
  return SumOver(*this, [](const TSubUnit& s) { return s.GetCohesion(); });
}

// A leader rides with the unit and regains nothing: he is left out of the mean.
double TUnit::GetAvgCohesionRegain() const {
  const bool led = HasLeader();
  // A led unit of one would leave a divisor of 0 below.
  if (Count() == 0 || (led && Count() < 2)) return 0.0;
  double sum = 0.0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TSubUnit& subUnit = *GetSubUnit(i);
    if (!subUnit.IsPureLeader()) sum += SubUnitCohesionRegain(subUnit);
  }
  // The leader is taken off the divisor as well: four sub-units, one of them the leader, divide by
  // 3.
  return sum / (led ? Count() - 1 : Count());
}

int32_t TUnit::GetAvgExpLevel() const {
  if (AvgExpLevelCache != -1) return AvgExpLevelCache;
  // Stored before the count is tested, so an empty unit keeps 0 as its answer until the cache is
  // reset.
  AvgExpLevelCache = 0;
  if (Count() == 0) return 0;
  const int32_t sum = SumOver(*this, [](const TSubUnit& s) { return s.GetExpLevel(); });
  AvgExpLevelCache = RoundHalfEven(static_cast<double>(sum) / Count());
  return AvgExpLevelCache;
}

int32_t TUnit::GetLeaderBonus() const {
  const TSubUnit* leader = GetLeader();
  if (!leader) return 100;
  const TGroup* stack = GetParentGroup();
  // A leader who also leads the whole stack gives his unit no bonus here.
  if (stack && stack->GetLeader() == leader) return 100;
  // The defensive rating needs a stack with a posture other than 0; a unit in no stack uses the
  // offensive one.
  const int32_t rating = stack && stack->Posture != 0 ? leader->Defensive() : leader->Offensive();
  // A percentage with 100 as neutral: rating 3 at a bonus of 5 a point gives 115.
  return 100 + rating * cbtUnitLeaderBonus;
}

// This total and those below are summed anew at each call, with no cache to reset.
int32_t TUnit::GetTotalMen() const { return SumOver(*this, [](const TSubUnit& s) { return s.GetMen(); }); }
int32_t TUnit::GetTotalGuns() const { return SumOver(*this, [](const TSubUnit& s) { return s.GetGuns(); }); }
int32_t TUnit::GetTotalHorses() const { return SumOver(*this, [](const TSubUnit& s) { return s.GetHorses(); }); }
int32_t TUnit::GetTotalPlanes() const { return SumOver(*this, [](const TSubUnit& s) { return s.GetPlanes(); }); }
int32_t TUnit::GetTotalArmoured() const {
  return SumOver(*this, [](const TSubUnit& s) { return s.GetArmoured(); });
}
int32_t TUnit::GetTotalVehicles() const {
  return SumOver(*this, [](const TSubUnit& s) { return s.GetVehicles(); });
}
int32_t TUnit::GetTotalShips() const { return SumOver(*this, [](const TSubUnit& s) { return s.GetShips(); }); }

int32_t TUnit::GetEntrenchWork() const {
  return SumOver(*this, [](const TSubUnit& s) { return s.GetEntrenchValue(); });
}

}  // namespace tolk
