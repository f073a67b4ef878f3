// A faction's record of a region: its siege state and detection values.
#include "core/not_built.h"
#include "map/region.h"

namespace tolk {

void TRegion::UpdateSiege() { Besieged = HasStructures() && IsBesieged(false, false); }

// The siege rules read the stacks' detection and supply, built later; until
// then no record is taken for besieged.
bool TRegion::IsBesieged(bool /*loyalty*/, bool /*ignoreOwnForces*/) const {
  TOLK_NOT_BUILT("TRegion.IsBesieged");
  return false;
}

int32_t TRegion::GetDetectValue(int32_t /*medium*/, bool /*withPartners*/) const {
  TOLK_NOT_BUILT("TRegion.GetDetectValue");
  return 0;
}

}  // namespace tolk
