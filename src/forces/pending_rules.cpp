// Stand-ins for the home-area rules and the naming of sub-units, units and stacks, whose own rules are written with the abilities and the regions.
#include "core/not_built.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

namespace tolk {

// Without the home-area rule every sub-unit counts as at home.
bool TSubUnit::IsOutsideHome() const {
  TOLK_NOT_BUILT("TSubUnit.IsOutsideHome");
  return false;
}

bool TUnit::IsInDefArea() const {
  TOLK_NOT_BUILT("TUnit.IsInDefArea");
  return true;
}

// The automatic name needs the distances between regions and the
// headquarters names; until they exist a stack keeps its name.
void TGroup::UpdateName() { TOLK_NOT_BUILT("TGroup.UpdateName"); }

}  // namespace tolk
