// The crisis operations the diplomacy steps of the turn call, until they are written: no crisis is played or started.
#include "core/not_built.h"
#include "diplomacy/diplo_objects.h"

namespace tolk {

void TDiplomacy::ProcessCrisis() { TOLK_NOT_BUILT("TDiplomacy.ProcessCrisis"); }

bool TDiplomacy::GenerateNewCrisis(TFaction*, TFaction*, int32_t) {
  TOLK_NOT_BUILT("TDiplomacy.GenerateNewCrisis");
  return false;
}

}  // namespace tolk
