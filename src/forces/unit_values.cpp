// Units: values built from the sub-units, and their caches.
#include "core/not_built.h"
#include "forces/unit.h"

namespace tolk {

int32_t TUnit::GetPower() const {
  TOLK_NOT_BUILT("TUnit.GetPower");
  return 0;
}

}  // namespace tolk
