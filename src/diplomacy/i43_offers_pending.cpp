// The crisis operations and the contentious matters the diplomacy steps of the turn call, until they are written:
// no crisis is played or started, and a refusal names no matter.
#include "core/not_built.h"
#include "diplomacy/diplo_objects.h"
#include "factions/faction.h"

namespace tolk {

void TDiplomacy::ProcessCrisis() { TOLK_NOT_BUILT("TDiplomacy.ProcessCrisis"); }

bool TDiplomacy::GenerateNewCrisis(TFaction*, TFaction*, int32_t) {
  TOLK_NOT_BUILT("TDiplomacy.GenerateNewCrisis");
  return false;
}

int32_t TFaction::PickContentiousMatter(TFaction*) {
  TOLK_NOT_BUILT("TFaction.PickContentiousMatter");
  return 0;
}

}  // namespace tolk
