// The turn steps whose rules are not written yet: each answers success and changes nothing, so that a turn runs
// through the steps that are; the marker logs each one once per run.
#include "core/not_built.h"
#include "hosting/host.h"

namespace tolk {

bool THost::CheckDiplomacy() {
  TOLK_NOT_BUILT("THost.CheckDiplomacy");
  return true;
}

bool THost::GiveCasusBelli() {
  TOLK_NOT_BUILT("THost.GiveCasusBelli");
  return true;
}

bool THost::CheckRegionalDecisions() {
  TOLK_NOT_BUILT("THost.CheckRegionalDecisions");
  return true;
}

bool THost::CheckAdvancedRevolts() {
  TOLK_NOT_BUILT("THost.CheckAdvancedRevolts");
  return true;
}

bool THost::CheckTribalReinforcements() {
  TOLK_NOT_BUILT("THost.CheckTribalReinforcements");
  return true;
}

bool THost::CheckMapAleas() {
  TOLK_NOT_BUILT("THost.CheckMapAleas");
  return true;
}

bool THost::CheckGameActorsTransaction() {
  TOLK_NOT_BUILT("THost.CheckGameActorsTransaction");
  return true;
}

bool THost::CheckColonialChanges() {
  TOLK_NOT_BUILT("THost.CheckColonialChanges");
  return true;
}

bool THost::CheckAutoDismiss() {
  TOLK_NOT_BUILT("THost.CheckAutoDismiss");
  return true;
}

bool THost::CheckAutoRaise() {
  TOLK_NOT_BUILT("THost.CheckAutoRaise");
  return true;
}

bool THost::DoUnitsSpawningFromAbi() {
  TOLK_NOT_BUILT("THost.DoUnitsSpawningFromAbi");
  return true;
}

bool THost::CalcGroupsActivations() {
  TOLK_NOT_BUILT("THost.CalcGroupsActivations");
  return true;
}

bool THost::CheckSeniority() {
  TOLK_NOT_BUILT("THost.CheckSeniority");
  return true;
}

bool THost::CheckMortality() {
  TOLK_NOT_BUILT("THost.CheckMortality");
  return true;
}

bool THost::CleanupTempGarrisons() {
  TOLK_NOT_BUILT("THost.CleanupTempGarrisons");
  return true;
}

bool THost::CheckEvents() {
  TOLK_NOT_BUILT("THost.CheckEvents");
  return true;
}

bool THost::MakeDiplomatsGain() {
  TOLK_NOT_BUILT("THost.MakeDiplomatsGain");
  return true;
}

bool THost::ResetGenericOptionsTransaction() {
  TOLK_NOT_BUILT("THost.ResetGenericOptionsTransaction");
  return true;
}

bool THost::CheckForInternalCrisis() {
  TOLK_NOT_BUILT("THost.CheckForInternalCrisis");
  return true;
}

bool THost::CheckPoliticalSystem() {
  TOLK_NOT_BUILT("THost.CheckPoliticalSystem");
  return true;
}


}  // namespace tolk

