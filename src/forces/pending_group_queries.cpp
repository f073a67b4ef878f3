// Stand-ins for the stack's attribute count, weight and range queries, whose own rules are written with the stack's composition queries and value caches; the region queries that list stacks reach them.
#include "core/not_built.h"
#include "forces/group.h"

namespace tolk {

// Until the composition queries exist a stack counts no tagged units, weighs
// nothing and reaches no range.
int32_t TGroup::CountUnitsWithAttribute(std::string_view) const {
  TOLK_NOT_BUILT("TGroup.CountUnitsWithAttribute");
  return 0;
}

int32_t TGroup::GetMaxRange() const {
  TOLK_NOT_BUILT("TGroup.GetMaxRange");
  return 0;
}

int32_t TGroup::GetTotalWeight() const {
  TOLK_NOT_BUILT("TGroup.GetTotalWeight");
  return 0;
}

}  // namespace tolk
