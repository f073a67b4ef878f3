// Sub-units: experience levels, hits and cohesion.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/not_built.h"
#include "forces/faction_links.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The next-level points answered at the top level or without progression.
constexpr int32_t TopLevelExperience = 10000;

}  // namespace

int32_t TSubUnit::GetProgRate() const {
  const TModel* model = GetModel();
  if (!model) return -1;
  if (!GetFaction() || !GetGroup()) return model->ProgRate;
  TOLK_NOT_BUILT("TSubUnit.GetProgRate");
  return model->ProgRate;
}

int32_t TSubUnit::GetExpLevel() const {
  if (ExpLevel == -1) ComputeExpLevel();
  return ExpLevel;
}

// The points of each level are summed in 64 bits: a large progression rate
// times a large level would overflow 32 bits. The count stops at the top
// level, which also ends it for a coefficient of 0 or less, where every
// level would cost nothing.
void TSubUnit::ComputeExpLevel() const {
  ExpLevel = 0;
  const int64_t rate = GetProgRate();
  if (rate < 1) return;
  int64_t points = Experience;
  int32_t level = 0;
  while (level < expMaxLevel) {
    const int64_t cost = rate * (level + 1) * expProgCoeff / 100;
    if (points < cost) break;
    points -= cost;
    ++level;
  }
  ExpLevel = std::min(level, expMaxLevel);
}

void TSubUnit::SetExperience(int32_t points) {
  if (GetProgRate() < 1 || points == Experience) return;
  Experience = std::max(0, points);
  ComputeExpLevel();
}

int32_t TSubUnit::GetNextLevelExp() const {
  const int64_t rate = GetProgRate();
  const int32_t level = GetExpLevel();
  if (level >= expMaxLevel || rate < 1) return TopLevelExperience;
  int64_t total = 0;
  for (int64_t k = 1; k <= level + 1; ++k) total += k * rate * expProgCoeff / 100;
  // Beyond the 32-bit range the next level cannot be reached anyway.
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

void TSubUnit::SetHits(int32_t value) {
  if (Hits != value) Hits = std::max(0, value);
}

int32_t TSubUnit::GetCohesion() const {
  const TFaction* faction = GetFaction();
  const int64_t offset = faction ? FactionCohesionOffset(*faction) : 0;
  return static_cast<int32_t>(std::clamp<int64_t>(offset + Cohesion, 0, INT32_MAX));
}

void TSubUnit::SetCohesion(int32_t value) {
  if (IsLeader()) {
    Cohesion = MaxCohesion();
    return;
  }
  if (Cohesion != value) Cohesion = std::max(0, value);
}

int32_t TSubUnit::MaxCohesion() const {
  if (!rulCohesion) return 1;
  const TModel* model = GetModel();
  if (!model) return 1;
  if (!GetGroup() || !GetFaction()) return model->Cohesion;
  TOLK_NOT_BUILT("TSubUnit.MaxCohesion");
  return model->Cohesion;
}

}  // namespace tolk
