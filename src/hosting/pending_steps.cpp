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

bool THost::CheckLeaderPromotion() {
  TOLK_NOT_BUILT("THost.CheckLeaderPromotion");
  return true;
}

bool THost::CheckSpecOrders() {
  TOLK_NOT_BUILT("THost.CheckSpecOrders");
  return true;
}

bool THost::CheckActivation() {
  TOLK_NOT_BUILT("THost.CheckActivation");
  return true;
}

bool THost::CheckCityDynamic() {
  TOLK_NOT_BUILT("THost.CheckCityDynamic");
  return true;
}

bool THost::CheckPopulationDynamic() {
  TOLK_NOT_BUILT("THost.CheckPopulationDynamic");
  return true;
}

bool THost::CheckPopMilitantism() {
  TOLK_NOT_BUILT("THost.CheckPopMilitantism");
  return true;
}

bool THost::CheckPopContentment() {
  TOLK_NOT_BUILT("THost.CheckPopContentment");
  return true;
}

bool THost::CheckPopContentmentEffects() {
  TOLK_NOT_BUILT("THost.CheckPopContentmentEffects");
  return true;
}

bool THost::CheckPopEducation() {
  TOLK_NOT_BUILT("THost.CheckPopEducation");
  return true;
}

bool THost::CheckPopEthnicsAndReligions() {
  TOLK_NOT_BUILT("THost.CheckPopEthnicsAndReligions");
  return true;
}

bool THost::CheckDevelopmentLevel() {
  TOLK_NOT_BUILT("THost.CheckDevelopmentLevel");
  return true;
}

bool THost::CheckResourcesDiscovery() {
  TOLK_NOT_BUILT("THost.CheckResourcesDiscovery");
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

bool THost::RenewSimpleSupply() {
  TOLK_NOT_BUILT("THost.RenewSimpleSupply");
  return true;
}

bool THost::CheckSupplyProduction() {
  TOLK_NOT_BUILT("THost.CheckSupplyProduction");
  return true;
}

bool THost::MakeSupplyDistribution(int32_t /*turn*/) {
  TOLK_NOT_BUILT("THost.MakeSupplyDistribution");
  return true;
}

bool THost::CheckSupplyDecay() {
  TOLK_NOT_BUILT("THost.CheckSupplyDecay");
  return true;
}

bool THost::CheckAdvResupplyUnits() {
  TOLK_NOT_BUILT("THost.CheckAdvResupplyUnits");
  return true;
}

bool THost::CheckGameActorsTransaction() {
  TOLK_NOT_BUILT("THost.CheckGameActorsTransaction");
  return true;
}

bool THost::CheckUnitsSupply() {
  TOLK_NOT_BUILT("THost.CheckUnitsSupply");
  return true;
}

bool THost::CheckReplacements() {
  TOLK_NOT_BUILT("THost.CheckReplacements");
  return true;
}

bool THost::CheckPermAutoGarrisons() {
  TOLK_NOT_BUILT("THost.CheckPermAutoGarrisons");
  return true;
}

bool THost::GetUnitsFromAllies() {
  TOLK_NOT_BUILT("THost.GetUnitsFromAllies");
  return true;
}

bool THost::GrantGHQStackBonus() {
  TOLK_NOT_BUILT("THost.GrantGHQStackBonus");
  return true;
}

bool THost::PayPoliticalCost() {
  TOLK_NOT_BUILT("THost.PayPoliticalCost");
  return true;
}

bool THost::CheckNational_Colonial_Markets() {
  TOLK_NOT_BUILT("THost.CheckNational_Colonial_Markets");
  return true;
}

bool THost::CheckTransportFees() {
  TOLK_NOT_BUILT("THost.CheckTransportFees");
  return true;
}

bool THost::CheckOthersTaxes() {
  TOLK_NOT_BUILT("THost.CheckOthersTaxes");
  return true;
}

bool THost::CheckEngagementPtsGain() {
  TOLK_NOT_BUILT("THost.CheckEngagementPtsGain");
  return true;
}

bool THost::CheckColonialChanges() {
  TOLK_NOT_BUILT("THost.CheckColonialChanges");
  return true;
}

bool THost::CheckTempAutoGarrisons() {
  TOLK_NOT_BUILT("THost.CheckTempAutoGarrisons");
  return true;
}

bool THost::UpdateEntrenchments() {
  TOLK_NOT_BUILT("THost.UpdateEntrenchments");
  return true;
}

bool THost::CheckUnFixation() {
  TOLK_NOT_BUILT("THost.CheckUnFixation");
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

bool THost::CheckVictory() {
  TOLK_NOT_BUILT("THost.CheckVictory");
  return true;
}

bool THost::NormalizeRegionalData() {
  TOLK_NOT_BUILT("THost.NormalizeRegionalData");
  return true;
}

bool THost::CheckLoyaltyEffects() {
  TOLK_NOT_BUILT("THost.CheckLoyaltyEffects");
  return true;
}

bool THost::UpdateVariousGameObjects() {
  TOLK_NOT_BUILT("THost.UpdateVariousGameObjects");
  return true;
}

}  // namespace tolk

