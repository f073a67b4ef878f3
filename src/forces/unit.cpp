// Units: the starting state of a unit and of its creation record, its sub-unit list and its small setters.
#include "forces/unit.h"

#include <algorithm>
#include <utility>

#include "definitions/terrains.h"
#include "forces/sub_unit.h"

namespace tolk {

void InitUnitStruc(TUnitStruc& record) { record = TUnitStruc{}; }

// An empty unit as its run-time set-up leaves it: no battle target, one
// not-computed terrain ability per terrain (none before the terrain table
// exists), no class, no effective type, no redeployment, no garrisoned
// structure, every value cache not computed, no ability kind present, no
// cached step cost. Every other field starts at 0 or empty.
TUnit::TUnit() {
  const int32_t terrainCount = TerrainDefs ? TerrainDefs->Count() : 0;
  TerrainCostCache.assign(static_cast<size_t>(terrainCount), CacheNotComputed);
}

// The sub-units, the cached step costs and the caches are members and go
// with the unit.
TUnit::~TUnit() = default;

TGroup* TUnit::GetParentGroup() const { return ParentGroup; }

TSubUnit* TUnit::GetSubUnit(int32_t index) const {
  return index >= 0 && index < Count() ? subUnits_[static_cast<size_t>(index)].get() : nullptr;
}

// Every rule walks the list by index and reads each sub-unit, so a nil one is
// never put in.
void TUnit::AppendSubUnit(std::unique_ptr<TSubUnit> subUnit) {
  if (subUnit) subUnits_.push_back(std::move(subUnit));
}

int32_t TUnit::IndexOfSubUnit(const TSubUnit* subUnit) const {
  const auto found = std::find_if(subUnits_.begin(), subUnits_.end(),
                                  [subUnit](const auto& item) { return item.get() == subUnit; });
  return found == subUnits_.end() ? -1 : static_cast<int32_t>(found - subUnits_.begin());
}

void TUnit::SetMoveDays(int32_t days) {
  if (MoveDays != days) MoveDays = days;
}

void TUnit::SetBattleTarget(int32_t value) { BattleTarget = value; }

void TUnit::SetSupplyChecked(bool flag) { SupplyChecked = flag ? 1 : 0; }

const std::string& TUnit::GetOwnName() const { return Name; }

void TUnit::SetNameIfDifferent(std::string_view text) {
  if (Name != text) Name = text;
}

}  // namespace tolk
