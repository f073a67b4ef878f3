// Sub-units: supply stores and usage.
#include <algorithm>
#include <cmath>

#include "forces/faction_links.h"
#include "forces/models.h"
#include "forces/sub_unit.h"

namespace tolk {

namespace {

constexpr int32_t SupplyStoreRow = 75;
constexpr int32_t AmmoStoreRow = 76;
constexpr int32_t PowerStoreRow = 77;

// A model store under the faction's modifier row, never below 0.
int32_t ModifiedStore(const TSubUnit& subUnit, int32_t store, int32_t row) {
  const TFaction* faction = subUnit.GetFaction();
  if (!faction) return store;
  const TModel* model = subUnit.GetModel();
  const int32_t percent = FactionModifierValue(*faction, row, model ? model->Family : -1);
  return std::max(0, static_cast<int32_t>(std::nearbyint(static_cast<double>(store) * (100.0 + percent) / 100.0)));
}

}  // namespace

int32_t TSubUnit::GetSupplyStore() const {
  const TModel* model = GetModel();
  return model ? ModifiedStore(*this, model->SupplyStore, SupplyStoreRow) : 0;
}

int32_t TSubUnit::GetAmmoStore() const {
  const TModel* model = GetModel();
  return model ? ModifiedStore(*this, model->AmmoStore, AmmoStoreRow) : 0;
}

int32_t TSubUnit::GetPowerStore() const {
  const TModel* model = GetModel();
  return model ? ModifiedStore(*this, model->PowerStore, PowerStoreRow) : 0;
}

}  // namespace tolk
