// Stand-in for the naming of stacks, whose own rule is written with the regions.
#include "core/not_built.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

namespace tolk {

// The automatic name needs the distances between regions and the
// headquarters names; until they exist a stack keeps its name.
void TGroup::UpdateName() { TOLK_NOT_BUILT("TGroup.UpdateName"); }

}  // namespace tolk
