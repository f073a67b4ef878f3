// A faction's record of a region: its harbours, blockade and fleets.
#include "core/not_built.h"
#include "map/region.h"

namespace tolk {

void TRegion::CalcOperatingHarbor() { TOLK_NOT_BUILT("TRegion.CalcOperatingHarbor"); }

bool TRegion::CheckEjectFleets(bool /*capture*/) {
  TOLK_NOT_BUILT("TRegion.CheckEjectFleets");
  return false;
}

}  // namespace tolk
