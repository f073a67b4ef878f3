// Keyword handlers whose rules are not written yet: each logs its marker once and reports no error.
#include "core/not_built.h"
#include "script/script_engine.h"

namespace tolk {

int32_t TScriptEngine::MsgNeedRegion(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.MsgNeedRegion");
  return 0;
}
int32_t TScriptEngine::SubUnitCount(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SubUnitCount");
  return 0;
}
int32_t TScriptEngine::FacModifierExists(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.FacModifierExists");
  return 0;
}
int32_t TScriptEngine::EvalFacAttribute(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalFacAttribute");
  return 0;
}
int32_t TScriptEngine::EvalIsAtWarWith(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalIsAtWarWith");
  return 0;
}
int32_t TScriptEngine::EvalIsAtPeaceWith(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalIsAtPeaceWith");
  return 0;
}
int32_t TScriptEngine::SetPromFlag(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetPromFlag");
  return 0;
}
int32_t TScriptEngine::SetCapitals(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetCapitals");
  return 0;
}
int32_t TScriptEngine::ChangeForeignEntry(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeForeignEntry");
  return 0;
}
int32_t TScriptEngine::SetColStatusArea(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetColStatusArea");
  return 0;
}
int32_t TScriptEngine::ChgFacRelationships(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgFacRelationships");
  return 0;
}
int32_t TScriptEngine::SetFacRelationships(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetFacRelationships");
  return 0;
}
int32_t TScriptEngine::SetTrsAssetsInfos(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetTrsAssetsInfos");
  return 0;
}
int32_t TScriptEngine::SetRevoltersInfos(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetRevoltersInfos");
  return 0;
}
int32_t TScriptEngine::SetUprisingInfos(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetUprisingInfos");
  return 0;
}
int32_t TScriptEngine::SetScorchEarthInfos(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetScorchEarthInfos");
  return 0;
}
int32_t TScriptEngine::SetNavalPool(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetNavalPool");
  return 0;
}
int32_t TScriptEngine::SetBlockades(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetBlockades");
  return 0;
}
int32_t TScriptEngine::AddHarborNoBlock(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddHarborNoBlock");
  return 0;
}
int32_t TScriptEngine::AddHarborBlockaded(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddHarborBlockaded");
  return 0;
}
int32_t TScriptEngine::SetMoraleLevels(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetMoraleLevels");
  return 0;
}
int32_t TScriptEngine::ChgMoraleLevels(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgMoraleLevels");
  return 0;
}
int32_t TScriptEngine::AISetPoolRatio(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AISetPoolRatio");
  return 0;
}
int32_t TScriptEngine::SetUnitPoolInfos(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetUnitPoolInfos");
  return 0;
}
int32_t TScriptEngine::ChgUnitPoolInfos(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgUnitPoolInfos");
  return 0;
}
int32_t TScriptEngine::AISetAggro(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AISetAggro");
  return 0;
}
int32_t TScriptEngine::AIChgAggro(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AIChgAggro");
  return 0;
}
int32_t TScriptEngine::AISetTheaPrev(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AISetTheaPrev");
  return 0;
}
int32_t TScriptEngine::AIChgTheaPrev(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AIChgTheaPrev");
  return 0;
}
int32_t TScriptEngine::AISetParams(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AISetParams");
  return 0;
}
int32_t TScriptEngine::AISetDiploRelBias(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AISetDiploRelBias");
  return 0;
}
int32_t TScriptEngine::AIChgDiploRelBias(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AIChgDiploRelBias");
  return 0;
}
int32_t TScriptEngine::AISetDiploItemBias(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AISetDiploItemBias");
  return 0;
}
int32_t TScriptEngine::AIChgLocalInterest(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AIChgLocalInterest");
  return 0;
}
int32_t TScriptEngine::AISetLocalInterest(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AISetLocalInterest");
  return 0;
}
int32_t TScriptEngine::AIChgAreaLocalInterest(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AIChgAreaLocalInterest");
  return 0;
}
int32_t TScriptEngine::AISetAreaLocalInterest(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AISetAreaLocalInterest");
  return 0;
}
int32_t TScriptEngine::AISetLandBuild(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AISetLandBuild");
  return 0;
}
int32_t TScriptEngine::AISetNavBuild(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AISetNavBuild");
  return 0;
}
int32_t TScriptEngine::SetFacMaxEntrench(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetFacMaxEntrench");
  return 0;
}
int32_t TScriptEngine::AltercuSubUnit(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AltercuSubUnit");
  return 0;
}
int32_t TScriptEngine::SetLeaderActivity(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetLeaderActivity");
  return 0;
}
int32_t TScriptEngine::SetCombiUnits(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetCombiUnits");
  return 0;
}
int32_t TScriptEngine::SetFormedCmdMax(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetFormedCmdMax");
  return 0;
}
int32_t TScriptEngine::SetSupplyMod(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetSupplyMod");
  return 0;
}
int32_t TScriptEngine::CreateCrisis(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.CreateCrisis");
  return 0;
}
int32_t TScriptEngine::AddFacModifiers(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddFacModifiers");
  return 0;
}
int32_t TScriptEngine::RemFacModifiers(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.RemFacModifiers");
  return 0;
}
int32_t TScriptEngine::EnableDiploItem(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EnableDiploItem");
  return 0;
}
int32_t TScriptEngine::MakeTechKnown(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.MakeTechKnown");
  return 0;
}
int32_t TScriptEngine::AddRulerToFac(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddRulerToFac");
  return 0;
}
int32_t TScriptEngine::ChangeLeadersPool(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeLeadersPool");
  return 0;
}
int32_t TScriptEngine::AddProvLeaders(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddProvLeaders");
  return 0;
}
int32_t TScriptEngine::RemProvLeaders(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.RemProvLeaders");
  return 0;
}
int32_t TScriptEngine::SetAllFacTaxes(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetAllFacTaxes");
  return 0;
}
int32_t TScriptEngine::SetTaxes(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetTaxes");
  return 0;
}
int32_t TScriptEngine::AddDynGraphic(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddDynGraphic");
  return 0;
}
int32_t TScriptEngine::RemDynGraphic(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.RemDynGraphic");
  return 0;
}
int32_t TScriptEngine::ChgFacDisplayTag(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgFacDisplayTag");
  return 0;
}
int32_t TScriptEngine::ChgGameRules(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgGameRules");
  return 0;
}
int32_t TScriptEngine::AddDiploItem(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddDiploItem");
  return 0;
}
int32_t TScriptEngine::RemDiploItem(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.RemDiploItem");
  return 0;
}
int32_t TScriptEngine::SettleWhitePeace(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SettleWhitePeace");
  return 0;
}
int32_t TScriptEngine::ChgPrisoners(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPrisoners");
  return 0;
}
int32_t TScriptEngine::ChangeRgnOwner(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeRgnOwner");
  return 0;
}
int32_t TScriptEngine::AbsorbFaction(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AbsorbFaction");
  return 0;
}
int32_t TScriptEngine::ChgSOIVals(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgSOIVals");
  return 0;
}
int32_t TScriptEngine::SetSOIVals(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetSOIVals");
  return 0;
}
int32_t TScriptEngine::SetAdvRevolt(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetAdvRevolt");
  return 0;
}
int32_t TScriptEngine::SetAdvRevoltFP(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetAdvRevoltFP");
  return 0;
}
int32_t TScriptEngine::SetAdvRevoltLoc(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetAdvRevoltLoc");
  return 0;
}
int32_t TScriptEngine::ChgRgnDecisionFP(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgRgnDecisionFP");
  return 0;
}
int32_t TScriptEngine::AddRgnDecisionAct(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddRgnDecisionAct");
  return 0;
}
int32_t TScriptEngine::RemRgnDecisionAct(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.RemRgnDecisionAct");
  return 0;
}
int32_t TScriptEngine::AddRgnDecisionExcl(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddRgnDecisionExcl");
  return 0;
}
int32_t TScriptEngine::RemRgnDecisionExcl(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.RemRgnDecisionExcl");
  return 0;
}
int32_t TScriptEngine::TriggerTribalRevolt(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.TriggerTribalRevolt");
  return 0;
}
int32_t TScriptEngine::SetFacDisplayNames(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetFacDisplayNames");
  return 0;
}
int32_t TScriptEngine::SetFacDisplayFrcNames(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetFacDisplayFrcNames");
  return 0;
}
int32_t TScriptEngine::SetFacDisplayColors(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetFacDisplayColors");
  return 0;
}
int32_t TScriptEngine::Mobilize(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.Mobilize");
  return 0;
}
int32_t TScriptEngine::Demobilize(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.Demobilize");
  return 0;
}
int32_t TScriptEngine::SetPillage(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetPillage");
  return 0;
}
int32_t TScriptEngine::SetNextElection(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetNextElection");
  return 0;
}
int32_t TScriptEngine::SetRulerItemActiveState(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetRulerItemActiveState");
  return 0;
}
int32_t TScriptEngine::SetFAOverride(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetFAOverride");
  return 0;
}
int32_t TScriptEngine::RemFAOverride(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.RemFAOverride");
  return 0;
}
int32_t TScriptEngine::AddMapAlea(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddMapAlea");
  return 0;
}
int32_t TScriptEngine::RemMapAlea(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.RemMapAlea");
  return 0;
}
int32_t TScriptEngine::AIAddLeaderAgent(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AIAddLeaderAgent");
  return 0;
}

}  // namespace tolk
