// Sub-units: supply stores and usage, giving back the excess, power, cost, build rate and element counts.
#include <algorithm>
#include <cmath>

#include "core/dates.h"
#include "core/log.h"
#include "core/random.h"
#include "factions/faction.h"
#include "forces/composition_links.h"
#include "forces/faction_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/supply_links.h"

namespace tolk {

namespace {

// These rows are read through FM_GetFacModValue at the model's family, while the two theater
// columns go to FactionTheaterCmdMod with the stack's region. The values select cells in different
// tables, so a row and a column can't be swapped.
constexpr int32_t SupplyStoreRow = 75;
constexpr int32_t AmmoStoreRow = 76;
constexpr int32_t PowerStoreRow = 77;
constexpr int32_t SupplyUsageRow = 72;
constexpr int32_t AmmoUsageRow = 73;
constexpr int32_t LandSupplyTheaterColumn = 37;
constexpr int32_t OtherSupplyTheaterColumn = 38;

// The percentage is a change, not a share: 50 with 20 gives 60, and -100 gives 0. Anything below
// -100 turns the result negative, which is why the usages clamp at 0 after their last modifier.
double WithPercent(double value, int32_t percent) { return value * (100.0 + percent) / 100.0; }

// The element count of a per-hit number n for hits; the seed ties the draw
// to the turn and the sub-unit, so the count does not change within a turn.
int32_t ElementCount(const TSubUnit& subUnit, int32_t n) {
  // Leaves before the minimum at the end, which would otherwise report one element of a type the
  // model doesn't have.
  if (n < 1) return 0;
  int32_t count = subUnit.Hits;
  if (n >= 2) {
    // This overwrites the shared seed, so even a plain count getter changes what later draws
    // return. The sum is widened to 64 bits and cut down through unsigned, so a large UID wraps
    // instead of overflowing.
    LcgSeed = static_cast<int32_t>(static_cast<uint32_t>((static_cast<int64_t>(GameCurrentTurn()) + subUnit.UID) * 10));
    const int64_t total = static_cast<int64_t>(n) * subUnit.Hits;
    const int32_t range = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    // Up to about a twentieth is taken off the full product. With n 40 and 10 hits the total is
    // 400, and a draw of 200 takes off 10, leaving 390.
    count = static_cast<int32_t>(std::clamp<int64_t>(total - LcgRandom(range) / 20, INT32_MIN, INT32_MAX));
  }
  // The minimum holds even with no hits left: n 40 still counts 3, and n 1 counts 1.
  return std::max(n / 20 + 1, count);
}

// The count at full hits, without a random loss. Taking the larger of the two keeps it from
// falling below the current count or its minimum; for n of 2 or more it also reseeds the generator
// through ElementCount.
int32_t NominalCount(const TSubUnit& subUnit, int32_t n) {
  const int64_t full = static_cast<int64_t>(subUnit.MaxHits()) * n;
  return std::max(ElementCount(subUnit, n), static_cast<int32_t>(std::clamp<int64_t>(full, INT32_MIN, INT32_MAX)));
}

// A store of the sub-unit's model (which the caller found) under the faction's modifier row, never below 0.
// The cell is read from the faction itself, as FactionModifierValue would: every supply step asks the stores.
int32_t ModifiedStore(const TSubUnit& subUnit, const TModel& model, int32_t store, int32_t row) {
  const TFaction* faction = subUnit.GetFaction();
  // Without a faction there is no row to read, so the model's figure is returned as it stands,
  // past the clamp below.
  if (!faction) return store;
  const int32_t percent = faction->FM_GetFacModValue(row, model.Family);
  // Halves go to the even number in the default rounding mode: 50 at 5 percent is 52.5 and becomes
  // 52.
  return std::max(0, static_cast<int32_t>(std::nearbyint(static_cast<double>(store) * (100.0 + percent) / 100.0)));
}

}  // namespace

int32_t TSubUnit::GetSupplyStore() const {
  const TModel* model = GetModel();
  return model ? ModifiedStore(*this, *model, model->SupplyStore, SupplyStoreRow) : 0;
}

int32_t TSubUnit::GetAmmoStore() const {
  const TModel* model = GetModel();
  return model ? ModifiedStore(*this, *model, model->AmmoStore, AmmoStoreRow) : 0;
}

int32_t TSubUnit::GetPowerStore() const {
  const TModel* model = GetModel();
  return model ? ModifiedStore(*this, *model, model->PowerStore, PowerStoreRow) : 0;
}

double TSubUnit::SupplyUsage() const {
  const TModel* model = GetModel();
  if (!model) return 0.0;
  double usage = model->SupplyUsage;
  const TFaction* faction = GetFaction();
  const TGroup* group = GetGroup();
  if (faction && group) {
    const int32_t column = model->Kind == LandKind ? LandSupplyTheaterColumn : OtherSupplyTheaterColumn;
    // The two percentages compound rather than add: a usage of 100 with 10 and 10 becomes 121.
    // Without a faction or a stack neither is applied.
    usage = WithPercent(usage, FactionTheaterCmdMod(*faction, group->StartSubSpace, column));
    usage = WithPercent(usage, faction->FM_GetFacModValue(SupplyUsageRow, model->Family));
  }
  return std::max(0.0, usage);
}

double TSubUnit::AmmoUsage() const {
  const TModel* model = GetModel();
  if (!model) return 0.0;
  double usage = model->AmmoUsage;
  // No theater modifier applies here, so the usage doesn't depend on the sub-unit being in a
  // stack.
  if (const TFaction* faction = GetFaction())
    usage = WithPercent(usage, faction->FM_GetFacModValue(AmmoUsageRow, model->Family));
  return std::max(0.0, usage);
}

// Power is spent by ConsumePower on its own schedule, never as daily usage.
double TSubUnit::PowerUsage() const { return 0.0; }

// Rounded only here, after all modifiers, so a usage of 0.5 or less counts as 0.
int32_t TSubUnit::GetSupplyUsage() const { return static_cast<int32_t>(std::nearbyint(SupplyUsage())); }

int32_t TSubUnit::GetAmmoUsage() const { return static_cast<int32_t>(std::nearbyint(AmmoUsage())); }

int32_t TSubUnit::GetPowerUsage() const { return 0; }

int32_t TSubUnit::GetShareSupply() const {
  const TModel* model = GetModel();
  return model && model->ShareSupply ? 1 : 0;
}

int32_t TSubUnit::GetSupHitPen() const {
  const TModel* model = GetModel();
  return model ? model->SupHitPen : 0;
}

int32_t TSubUnit::GetSupMovePen() const {
  const TModel* model = GetModel();
  return model ? model->SupMovePen : 0;
}

int32_t TSubUnit::GetSupCbtPen() const {
  const TModel* model = GetModel();
  return model ? model->SupCbtPen : 0;
}

// Cuts the chosen stock down to its rounded usage and returns the rest, which the caller must
// credit elsewhere or it is gone. With 30 in stock and a usage of 12, 12 stay and 18 are returned.
// Power has a usage of 0, so all of it is given up.
int32_t TSubUnit::GiveExcess(int32_t supplyType) {
  int32_t* stock = nullptr;
  int32_t usage = 0;
  switch (supplyType) {
    case 0:
      stock = &Supply;
      usage = GetSupplyUsage();
      break;
    case 1:
      stock = &Ammo;
      usage = GetAmmoUsage();
      break;
    case 2:
      stock = &Power;
      usage = GetPowerUsage();
      break;
    default:
      WriteLog({"TSubUnit.GiveExcess", "Unknown supply type", supplyType}, LogError);
      return 0;
  }
  // Usages are never negative, so an empty stock also ends here and is left unchanged.
  if (usage >= *stock) return 0;
  const int32_t excess = *stock - usage;
  *stock = usage;
  return excess;
}

double TSubUnit::GetPowerMissing() const {
  const TModel* model = GetModel();
  if (!model || model->PowerStore <= 0) return 0.0;
  // Measured against the model's own store, as RefillPower fills it, without the faction row of
  // GetPowerStore. The result is negative when more is held than that store.
  return static_cast<double>(model->PowerStore) - Power;
}

void TSubUnit::ConsumePower() {
  const TModel* model = GetModel();
  if (model && model->PowerStore > 0) Power = std::max(0, Power - model->PowerUsage);
}

void TSubUnit::RefillPower() {
  const TModel* model = GetModel();
  // Only raises the level: power already above the store is kept.
  if (model && model->PowerStore > 0 && Power < model->PowerStore) Power = model->PowerStore;
}

TAssetsRec TSubUnit::GetCost() const {
  const TModel* model = GetModel();
  if (!model) return TAssetsRec{};
  const TFaction* faction = GetFaction();
  return faction ? FactionModelCost(*faction, *model) : model->Cost;
}

// A cost of 0 days would divide by zero: the model is given one day, which
// is what every later cost of it then reads.
double TSubUnit::GetBuildRate() const {
  TModel* model = GetModel();
  if (!model) return 0.0;
  // A non-zero value here is the rate itself and bypasses the cost altogether.
  if (model->Reserved3 != 0) return model->Reserved3;
  TAssetsRec cost = GetCost();
  if (cost.Days == 0) {
    // Writes to the model itself although the method is const, so the change outlasts this call.
    // The cost is then taken again because the faction may alter it, and a result still at 0 days
    // must not reach the division.
    model->Cost.Days = 1;
    cost = GetCost();
    if (cost.Days == 0) return 0.0;
  }
  // The percentage built in one turn: a cost of four turns' worth of days gives 25.
  return static_cast<double>(DaysPerTurn) * 100.0 / cost.Days;
}

// The current counts all start from the same seed within a turn, so asking for them in another
// order doesn't change them.
int32_t TSubUnit::GetMen() const { return GetModel() ? ElementCount(*this, GetModel()->MenPerHit) : 0; }
int32_t TSubUnit::GetGuns() const { return GetModel() ? ElementCount(*this, GetModel()->GunsPerHit) : 0; }
int32_t TSubUnit::GetHorses() const { return GetModel() ? ElementCount(*this, GetModel()->HorsesPerHit) : 0; }
int32_t TSubUnit::GetPlanes() const { return GetModel() ? ElementCount(*this, GetModel()->PlanesPerHit) : 0; }
int32_t TSubUnit::GetArmoured() const { return GetModel() ? ElementCount(*this, GetModel()->ArmouredPerHit) : 0; }
int32_t TSubUnit::GetVehicles() const { return GetModel() ? ElementCount(*this, GetModel()->VehiclesPerHit) : 0; }
int32_t TSubUnit::GetNominalMen() const { return GetModel() ? NominalCount(*this, GetModel()->MenPerHit) : 0; }
int32_t TSubUnit::GetNominalGuns() const { return GetModel() ? NominalCount(*this, GetModel()->GunsPerHit) : 0; }
int32_t TSubUnit::GetNominalHorses() const {
  return GetModel() ? NominalCount(*this, GetModel()->HorsesPerHit) : 0;
}
int32_t TSubUnit::GetNominalPlanes() const {
  return GetModel() ? NominalCount(*this, GetModel()->PlanesPerHit) : 0;
}
int32_t TSubUnit::GetNominalArmoured() const {
  return GetModel() ? NominalCount(*this, GetModel()->ArmouredPerHit) : 0;
}
int32_t TSubUnit::GetNominalVehicles() const {
  return GetModel() ? NominalCount(*this, GetModel()->VehiclesPerHit) : 0;
}

int32_t TSubUnit::GetShips() const {
  const TModel* model = GetModel();
  if (!model || model->HitsPerShip == 0) return 0;
  // At least one ship is counted: 4 hits at 10 per ship round to 0 and are raised to 1.
  return std::max(1, static_cast<int32_t>(std::nearbyint(static_cast<double>(Hits) / model->HitsPerShip)));
}

int32_t TSubUnit::GetNominalShips() const {
  const TModel* model = GetModel();
  if (!model || model->HitsPerShip == 0) return 0;
  // No minimum applies here, and halves round to even: 25 hits at 10 per ship give 2.
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(model->Hits) / model->HitsPerShip));
}

}  // namespace tolk
