// Sub-units: the starting state of a sub-unit and of its creation record, and the storage of the owning sub-unit list.
#include "forces/sub_unit.h"

#include <utility>

#include "core/log.h"
#include "definitions/abilities.h"
#include "definitions/terrains.h"
#include "forces/forces_constants.h"

namespace tolk {

void InitSubUnitStruc(TSubUnitStruc& record) { record = TSubUnitStruc{}; }

// Every field starts at 0 or empty, as on a zero-filled object, but for the
// experience level, which is not known yet, and the terrain costs, one
// not-computed entry per terrain (none before the terrain table exists, as
// in a tool or a test).
TSubUnit::TSubUnit() {
  const int32_t terrainCount = TerrainDefs ? TerrainDefs->Count() : 0;
  TerrainCostCache.assign(static_cast<size_t>(terrainCount), CacheNotComputed);
}

// The abilities, the kind-21 values and the terrain costs are members and go
// with the sub-unit.
TSubUnit::~TSubUnit() = default;

void TSubUnit::SetUnitRef(TUnit* unit) { UnitRef = unit; }

void TSubUnit::ClearUnitRef() { UnitRef = nullptr; }

TSubUnits::~TSubUnits() = default;

int32_t TSubUnits::Add(std::unique_ptr<TSubUnit> subUnit) {
  if (!subUnit) return -1;
  items_.push_back(std::move(subUnit));
  return Count() - 1;
}

TSubUnit* TSubUnits::Get(int32_t index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

bool TSubUnits::Put(int32_t index, std::unique_ptr<TSubUnit> subUnit) {
  if (index < 0 || index >= Count()) {
    // Writing past the list would corrupt it; the sub-unit handed over has
    // no other owner and goes with the refusal.
    WriteLog({"TSubUnits.Put", "List index out of bounds:", index, "count:", Count()}, LogError);
    return false;
  }
  items_[static_cast<size_t>(index)] = std::move(subUnit);
  return true;
}

}  // namespace tolk
