// Stand-ins for the stack's composition, power and range queries, whose own rules are written with the stack's composition queries and value caches; the region queries that list stacks reach them.
#include "core/not_built.h"
#include "forces/group.h"

namespace tolk {

// Until the composition queries exist a stack counts no combat, supply or
// tagged units, weighs nothing, reaches no range and has no power.
int32_t TGroup::CountCombatUnits(bool) const {
  TOLK_NOT_BUILT("TGroup.CountCombatUnits");
  return 0;
}

int32_t TGroup::CountSupplyUnits() const {
  TOLK_NOT_BUILT("TGroup.CountSupplyUnits");
  return 0;
}

int32_t TGroup::CountUnitsWithAttribute(std::string_view) const {
  TOLK_NOT_BUILT("TGroup.CountUnitsWithAttribute");
  return 0;
}

int32_t TGroup::GetMaxRange() const {
  TOLK_NOT_BUILT("TGroup.GetMaxRange");
  return 0;
}

int32_t TGroup::GetPower() const {
  TOLK_NOT_BUILT("TGroup.GetPower");
  return 0;
}

int32_t TGroup::GetTotalWeight() const {
  TOLK_NOT_BUILT("TGroup.GetTotalWeight");
  return 0;
}

}  // namespace tolk
