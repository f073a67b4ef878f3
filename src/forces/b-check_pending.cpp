// Operations of the battle of a region that the stack rules do not give yet.
#include <vector>

#include "core/not_built.h"
#include "forces/group.h"

namespace tolk {

bool TGroup::LoseCrippledElements(std::vector<int32_t>& modelUIDs) {
  TOLK_NOT_BUILT("TGroup.LoseCrippledElements");
  modelUIDs.clear();
  return false;
}

}  // namespace tolk
