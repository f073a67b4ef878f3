// Sub-units: hit and cohesion percentages, destruction, and the weather-scaled hit and cohesion losses.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/random.h"
#include "core/rounding.h"
#include "definitions/terrains.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/supply_links.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// part x 100 div whole, clamped to 0..100; 0 for a whole of 0 or less.
int32_t ClampedPercent(int32_t part, int32_t whole) {
  if (whole <= 0) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(part) * 100 / whole, 0, 100));
}

int32_t PercentOf(int32_t percent, int32_t whole) {
  return RoundHalfEven(static_cast<double>(percent) * whole / 100.0);
}

}  // namespace

int32_t TSubUnit::GetHitsPct() const { return ClampedPercent(Hits, MaxHits()); }

void TSubUnit::SetHitsPct(int32_t percent) { SetHits(std::max(1, PercentOf(percent, MaxHits()))); }

void TSubUnit::ChangeHitsPct(int32_t percent) {
  const int32_t maximum = MaxHits();
  const int64_t value = static_cast<int64_t>(Hits) + PercentOf(percent, maximum);
  SetHits(static_cast<int32_t>(std::clamp<int64_t>(value, 1, std::max(1, maximum))));
}

bool TSubUnit::IsDestroyed() const {
  if (Hits < 0) return true;
  if (Hits > 0) return false;
  const TModel* model = GetModel();
  return !(model && model->Reserved1);
}

int32_t TSubUnit::GetCohesionPct(bool turnStart) const {
  if (!rulCohesion || IsPureLeader()) return 100;
  const bool atTurnStart = turnStart && map_links::HostIsProcessing();
  int32_t maximum;
  if (atTurnStart) {
    if (TurnStartMaxCohesion == 0) TurnStartMaxCohesion = MaxCohesion();
    maximum = TurnStartMaxCohesion;
  } else {
    maximum = MaxCohesion();
  }
  const int32_t cohesion = atTurnStart ? TurnStartCohesion : GetCohesion();
  return ClampedPercent(cohesion, maximum);
}

// The maximum and the cohesion both read the element's faction: it is found once for both.
int32_t TSubUnit::GetCohesionPctIn(TMaxCohesionScope& scope) const {
  if (!rulCohesion || IsPureLeader()) return 100;
  const TFaction* faction = GetFaction();
  // Through the scope's last maximum: the elements of one model in a unit mostly differ only in their cohesion, and
  // the next of them takes the maximum the last one worked out.
  const int32_t maximum = MaxCohesionIn(scope, faction);
  return ClampedPercent(CohesionOf(faction), maximum);
}

int32_t TSubUnit::GetCohesionPctGivenMax(int32_t maxCohesion) const {
  if (!rulCohesion) return 100;
  return CohesionPctOf(GetFaction(), maxCohesion, IsPureLeader());
}

int32_t TSubUnit::CohesionPctOf(const TFaction* faction, int32_t maxCohesion, bool pureLeader) const {
  if (!rulCohesion || pureLeader) return 100;
  return ClampedPercent(CohesionOf(faction), maxCohesion);
}

void TSubUnit::SetCohesionPct(int32_t percent) {
  if (!rulCohesion) return;
  SetCohesion(std::max(1, PercentOf(percent, MaxCohesion())));
}

void TSubUnit::ChangeCohesionPct(int32_t percent) {
  if (!rulCohesion) return;
  const int32_t maximum = MaxCohesion();
  const int64_t value = static_cast<int64_t>(GetCohesion()) + PercentOf(percent, maximum);
  SetCohesion(static_cast<int32_t>(std::clamp<int64_t>(value, 1, std::max(1, maximum))));
}

// In fair weather, or without a stack, a unit or a faction, losses count in
// full. Under harsh weather the stack's and the unit's protections (each a
// percentage added to 100) scale them, and the sub-unit's training for the
// ground it stands on takes its share off.
int32_t TSubUnit::GetWeatherLossPct(bool stackProtection, bool unitProtection) const {
  const TGroup* group = GetGroup();
  const TUnit* unit = GetUnit();
  if (!group || !unit || !GetFaction()) return 100;
  if (RegionWeatherHarshness(GetRegionUID()) == 0) return 100;
  double percent = 100.0;
  if (stackProtection) percent = 100.0 + group->GetWeatherProtection();
  if (unitProtection) percent = (100.0 + unit->GetWeatherProtection()) * percent / 100.0;
  const int32_t regionUID = GetRegionUID();
  const TRegionDef* region =
      RegionDefs && regionUID >= 0 && regionUID < RegionDefs->Count() ? RegionDefs->Get(regionUID) : nullptr;
  if (const TTerrainDef* terrain = region ? region->GetTerrainDef() : nullptr) {
    if (terrain->IsWinterizedTerrain()) percent = (100.0 - GetWinterized()) * percent / 100.0;
    if (terrain->IsTropicalizedTerrain()) percent = (100.0 - GetTropicalized()) * percent / 100.0;
    if (terrain->IsDesertTrainedTerrain()) percent = (100.0 - GetDesertTrained()) * percent / 100.0;
  }
  // Protections far beyond any real data stop at the largest percentage.
  return RoundHalfEven(std::clamp(percent, 0.0, 2147483647.0));
}

bool TSubUnit::ApplyHitLoss(int32_t loss, bool stackProtection, bool unitProtection) {
  const int32_t damage = RandomRound(static_cast<double>(loss) * GetWeatherLossPct(stackProtection, unitProtection) / 100.0);
  SetHits(static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(Hits) - damage)));
  return Hits == 0;
}

bool TSubUnit::ApplyCohesionLoss(int32_t loss, bool stackProtection, bool unitProtection) {
  const int32_t damage = RandomRound(static_cast<double>(loss) * GetWeatherLossPct(stackProtection, unitProtection) / 100.0);
  SetCohesion(static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(GetCohesion()) - damage)));
  return GetCohesion() == 0;
}

}  // namespace tolk
