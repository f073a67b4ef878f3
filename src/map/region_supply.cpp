// Shared region state: the regions' supply stocks, the capacity their structures give them, and the decay of stocks beyond it.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/fields.h"
#include "core/random.h"
#include "definitions/structures.h"
#include "map/region_common.h"
#include "map/region_supply.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Stocks above this multiple of a region's capacity decay.
constexpr int64_t DecayCapacityMultiple = 12;
// Percent of the capacity that the source and room tests measure against.
constexpr int64_t SourceCapacityPct = 500;
// Percent of the excess lost per turn, by kind.
constexpr int32_t DecayPct[3] = {25, 10, 10};

int32_t WantOf(const TStrucDef& def, int32_t kind) {
  return kind == 0 ? def.SupplyWant : kind == 1 ? def.AmmoWant : kind == 2 ? def.PowerWant : 0;
}

int32_t StockOf(const TRegionCmn& common, int32_t kind) {
  return kind == 0 ? common.SupplyStock : kind == 1 ? common.AmmoStock : common.PowerStock;
}

void SetStockOf(TRegionCmn& common, int32_t kind, int32_t value) {
  if (kind == 0)
    common.SetSupplyStock(value);
  else if (kind == 1)
    common.SetAmmoStock(value);
  else
    common.SetPowerStock(value);
}

int32_t Saturated(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

// A loss percentage below 2 has no half to roll: a die of no sides would
// still come up 1 and cost the capturer a point the loser never had.
int32_t CaptureKeptPercent(int32_t evasionValue, int32_t supplyLossPercent) {
  int64_t kept = std::min<int64_t>(100, static_cast<int64_t>(evasionValue) * 10);
  const int32_t half = supplyLossPercent / 2;
  const int32_t roll = half >= 1 ? Dice(half) : 0;
  kept = std::min<int64_t>(kept, 100 - static_cast<int64_t>(roll) - half);
  return static_cast<int32_t>(std::clamp<int64_t>(kept, 0, 100));
}

// Each further layer of excess costs one more limit than the last and adds
// the increase once. A limit of 0 or less (from settings that lower it that
// far) would never use the excess up and the count would not end; the layers
// are then counted with the smallest positive limit, 1. Without stocks there
// is nothing to decay and nothing to divide by.
int32_t SupplyDecayPercent(int64_t storageLimit, int64_t friendlyStocks, int64_t ownedStocks, bool lowestDifficulty) {
  if (storageLimit >= friendlyStocks || friendlyStocks <= 0) return 0;
  int64_t percent = supBaseDecayPerc;
  if (lowestDifficulty) {
    const int64_t limit = std::max<int64_t>(1, storageLimit);
    int64_t layer = 1;
    int64_t excess = friendlyStocks - storageLimit;
    while (excess > limit) {
      ++layer;
      excess -= limit * layer;
      percent += supIncDecayPerc;
    }
  }
  const double share = std::nearbyint(static_cast<double>(percent) * ownedStocks / friendlyStocks);
  const int32_t rounded = static_cast<int32_t>(std::clamp<double>(share, INT32_MIN, INT32_MAX));
  return Clamp(rounded, supMinDecayPerc, supMaxDecayPerc);
}

int32_t TRegionCmns::GetStocksTotal(int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  if (!common) return 0;
  return Saturated(static_cast<int64_t>(common->SupplyStock) + common->AmmoStock + common->PowerStock);
}

bool TRegionCmns::HasStocks(int32_t regionUID) const { return GetStocksTotal(regionUID) > 0; }

int32_t TRegionCmns::GetStrucStockCapacity(int32_t regionUID, int32_t kind) const {
  const TRegionCmn* common = Get(regionUID);
  if (!common) return 0;
  int64_t capacity = 0;
  for (int32_t i = 0; i < common->Structures.Count(); ++i) {
    TStructure* structure = common->Structures.Get(i);
    const TStrucDef* def = structure ? structure->GetDef() : nullptr;
    if (!def || !structure->IsActive()) continue;
    capacity += static_cast<int64_t>(WantOf(*def, kind)) * structure->Level;
  }
  return Saturated(capacity);
}

bool TRegionCmns::IsSupplySource(int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  if (!common) return false;
  for (int32_t i = 0; i < common->Structures.Count(); ++i) {
    const TStructure* structure = common->Structures.Get(i);
    const TStrucDef* def = structure ? structure->GetDef() : nullptr;
    if (def && structure->Level >= def->MinLevelSend) return true;
  }
  for (int32_t kind = 0; kind <= 2; ++kind)
    if (static_cast<int64_t>(StockOf(*common, kind)) * 100 >
        static_cast<int64_t>(GetStrucStockCapacity(regionUID, kind)) * SourceCapacityPct)
      return true;
  return false;
}

bool TRegionCmns::HasSupplyRoom(int32_t regionUID) const {
  const TRegionCmn* common = Get(regionUID);
  if (!common || common->Structures.Count() == 0) return false;
  int64_t room = 0;
  for (int32_t i = 0; i < common->Structures.Count(); ++i) {
    TStructure* structure = common->Structures.Get(i);
    const TStrucDef* def = structure ? structure->GetDef() : nullptr;
    if (def && structure->IsActive() && structure->Level >= def->MinLevelWant)
      room += static_cast<int64_t>(def->SupplyWant) * structure->Level * SourceCapacityPct / 100;
    if (common->SupplyStock < room) return true;
  }
  return false;
}

int32_t TRegionCmns::DecayStocks(int32_t regionUID) {
  TRegionCmn* common = Get(regionUID);
  if (!common || !GetStrucOwner(regionUID)) return 0;
  for (int32_t kind = 0; kind <= 2; ++kind) {
    const int64_t excess =
        StockOf(*common, kind) - static_cast<int64_t>(GetStrucStockCapacity(regionUID, kind)) * DecayCapacityMultiple;
    if (excess <= 0) continue;
    const int64_t loss = static_cast<int64_t>(std::nearbyint(static_cast<double>(excess) * DecayPct[kind] / 100.0));
    SetStockOf(*common, kind, Saturated(StockOf(*common, kind) - loss));
  }
  return 0;
}

}  // namespace tolk
