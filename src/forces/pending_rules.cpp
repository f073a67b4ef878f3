// Stand-ins for the home-area rules, leader ratings, headquarters and naming of sub-units, units and stacks, whose own rules are written with the abilities and the leaders.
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

// Without the leader ratings a commander adds nothing to a check.
int32_t TSubUnit::Offensive() const {
  TOLK_NOT_BUILT("TSubUnit.Offensive");
  return 0;
}

int32_t TSubUnit::Defensive() const {
  TOLK_NOT_BUILT("TSubUnit.Defensive");
  return 0;
}

// Without the headquarters rules no stack is a headquarters or attached to
// one, and every stack stands on its own.
bool TGroup::IsHQStack() const {
  TOLK_NOT_BUILT("TGroup.IsHQStack");
  return false;
}

bool TGroup::IsAttachedToHQ() const {
  TOLK_NOT_BUILT("TGroup.IsAttachedToHQ");
  return false;
}

bool TGroup::IsIndependent() const {
  TOLK_NOT_BUILT("TGroup.IsIndependent");
  return true;
}

void TGroup::DismissGHQ() { TOLK_NOT_BUILT("TGroup.DismissGHQ"); }

void TGroup::DetachFromHQ() { TOLK_NOT_BUILT("TGroup.DetachFromHQ"); }

// The automatic name needs the distances between regions and the
// headquarters names; until they exist a stack keeps its name.
void TGroup::UpdateName() { TOLK_NOT_BUILT("TGroup.UpdateName"); }

}  // namespace tolk
