// Sub-units: combat values, from the model through the faction's modifiers and the sub-unit's experience.
#include <cmath>

#include "core/not_built.h"
#include "forces/faction_links.h"
#include "forces/models.h"
#include "forces/sub_unit.h"

namespace tolk {

namespace {

constexpr int32_t MaxHitsModifierRow = 19;

}  // namespace

int32_t TSubUnit::MaxHits() const {
  const TModel* model = GetModel();
  if (!model) return 0;
  const TFaction* faction = GetFaction();
  if (!faction) return model->Hits;
  const int32_t percent = FactionModifierValue(*faction, MaxHitsModifierRow, model->Family);
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(model->Hits) * (100.0 + percent) / 100.0));
}

int32_t TSubUnit::Range(int32_t) const {
  TOLK_NOT_BUILT("TSubUnit.Range");
  return 0;
}

}  // namespace tolk
