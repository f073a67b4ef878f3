// Keyword handlers whose rules are not written yet: each logs its marker once and reports no error.
#include "core/not_built.h"
#include "script/script_engine.h"

namespace tolk {

int32_t TScriptEngine::ScenName(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ScenName");
  return 0;
}
int32_t TScriptEngine::ScenDispName(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ScenDispName");
  return 0;
}
int32_t TScriptEngine::MsgNeedRegion(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.MsgNeedRegion");
  return 0;
}
int32_t TScriptEngine::SubUnitCount(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SubUnitCount");
  return 0;
}
int32_t TScriptEngine::ActorEnabled(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ActorEnabled");
  return 0;
}
int32_t TScriptEngine::ActorDisabled(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ActorDisabled");
  return 0;
}
int32_t TScriptEngine::ActorUnderUse(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ActorUnderUse");
  return 0;
}
int32_t TScriptEngine::CheckOption(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.CheckOption");
  return 0;
}
int32_t TScriptEngine::CanPayOption(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.CanPayOption");
  return 0;
}
int32_t TScriptEngine::EvalReplacement(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalReplacement");
  return 0;
}
int32_t TScriptEngine::EvalTechKnown(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalTechKnown");
  return 0;
}
int32_t TScriptEngine::IsObsoleteModelGen(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.IsObsoleteModelGen");
  return 0;
}
int32_t TScriptEngine::IsObsoleteStrucGen(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.IsObsoleteStrucGen");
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
int32_t TScriptEngine::EvalRuler(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalRuler");
  return 0;
}
int32_t TScriptEngine::EvalColStatusArea(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalColStatusArea");
  return 0;
}
int32_t TScriptEngine::EvalColStatus(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalColStatus");
  return 0;
}
int32_t TScriptEngine::EvalSOI(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalSOI");
  return 0;
}
int32_t TScriptEngine::EvalFacRelationships(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalFacRelationships");
  return 0;
}
int32_t TScriptEngine::EvalColPen(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalColPen");
  return 0;
}
int32_t TScriptEngine::EvalRgnDecisionDef(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalRgnDecisionDef");
  return 0;
}
int32_t TScriptEngine::EvalRgnDecisionAct(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalRgnDecisionAct");
  return 0;
}
int32_t TScriptEngine::IsRgnDecisionActValid(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.IsRgnDecisionActValid");
  return 0;
}
int32_t TScriptEngine::CheckPowerRatio(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.CheckPowerRatio");
  return 0;
}
int32_t TScriptEngine::EvalAreaPowerRatio(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalAreaPowerRatio");
  return 0;
}
int32_t TScriptEngine::EvalStrucProduction(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalStrucProduction");
  return 0;
}
int32_t TScriptEngine::EvalStrucCount(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalStrucCount");
  return 0;
}
int32_t TScriptEngine::EvalInflation(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalInflation");
  return 0;
}
int32_t TScriptEngine::EvalPrisoners(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalPrisoners");
  return 0;
}
int32_t TScriptEngine::EvalNatThreats(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.EvalNatThreats");
  return 0;
}
int32_t TScriptEngine::CreateFaction(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.CreateFaction");
  return 0;
}
int32_t TScriptEngine::CreateGroup(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.CreateGroup");
  return 0;
}
int32_t TScriptEngine::SetName(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetName");
  return 0;
}
int32_t TScriptEngine::FlavorName(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.FlavorName");
  return 0;
}
int32_t TScriptEngine::SUFlavorName(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SUFlavorName");
  return 0;
}
int32_t TScriptEngine::SetKind(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetKind");
  return 0;
}
int32_t TScriptEngine::SetCommit(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetCommit");
  return 0;
}
int32_t TScriptEngine::GMEParam(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.GMEParam");
  return 0;
}
int32_t TScriptEngine::SetType(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetType");
  return 0;
}
int32_t TScriptEngine::SetHealth(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetHealth");
  return 0;
}
int32_t TScriptEngine::SetCohesion(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetCohesion");
  return 0;
}
int32_t TScriptEngine::SetLevel(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetLevel");
  return 0;
}
int32_t TScriptEngine::LoyaltyEth(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.LoyaltyEth");
  return 0;
}
int32_t TScriptEngine::Posture(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.Posture");
  return 0;
}
int32_t TScriptEngine::UpgradeUnit(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.UpgradeUnit");
  return 0;
}
int32_t TScriptEngine::Alliance(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.Alliance");
  return 0;
}
int32_t TScriptEngine::Remplacement(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.Remplacement");
  return 0;
}
int32_t TScriptEngine::ChgAutoRaise(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgAutoRaise");
  return 0;
}
int32_t TScriptEngine::SetAutoRaise(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetAutoRaise");
  return 0;
}
int32_t TScriptEngine::AutoRaiseOn(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AutoRaiseOn");
  return 0;
}
int32_t TScriptEngine::NumCreate(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.NumCreate");
  return 0;
}
int32_t TScriptEngine::SetEntrench(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetEntrench");
  return 0;
}
int32_t TScriptEngine::InCS(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.InCS");
  return 0;
}
int32_t TScriptEngine::FixType(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.FixType");
  return 0;
}
int32_t TScriptEngine::Apply(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.Apply");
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
int32_t TScriptEngine::ChangeStrucPool(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeStrucPool");
  return 0;
}
int32_t TScriptEngine::ChangeStrucType(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeStrucType");
  return 0;
}
int32_t TScriptEngine::ChangeStrucLevel(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeStrucLevel");
  return 0;
}
int32_t TScriptEngine::RemoveStructure(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.RemoveStructure");
  return 0;
}
int32_t TScriptEngine::SetStructureCustomNames(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetStructureCustomNames");
  return 0;
}
int32_t TScriptEngine::ChangeActorPool(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeActorPool");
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
int32_t TScriptEngine::AddXpToGroup(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddXpToGroup");
  return 0;
}
int32_t TScriptEngine::AddXpToUnit(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddXpToUnit");
  return 0;
}
int32_t TScriptEngine::ChgGroupHealth(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgGroupHealth");
  return 0;
}
int32_t TScriptEngine::ChgUnitHealth(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgUnitHealth");
  return 0;
}
int32_t TScriptEngine::SetBuildFlag(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetBuildFlag");
  return 0;
}
int32_t TScriptEngine::ChgGroupCoh(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgGroupCoh");
  return 0;
}
int32_t TScriptEngine::ChgUnitCoh(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgUnitCoh");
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
int32_t TScriptEngine::ChangeFortBreach(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeFortBreach");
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
int32_t TScriptEngine::PayOption(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.PayOption");
  return 0;
}
int32_t TScriptEngine::SetLoyalty(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetLoyalty");
  return 0;
}
int32_t TScriptEngine::SetControl(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetControl");
  return 0;
}
int32_t TScriptEngine::CivLevel(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.CivLevel");
  return 0;
}
int32_t TScriptEngine::RegionStyle(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.RegionStyle");
  return 0;
}
int32_t TScriptEngine::SetFacStyle(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetFacStyle");
  return 0;
}
int32_t TScriptEngine::Transport(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.Transport");
  return 0;
}
int32_t TScriptEngine::VP(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.VP");
  return 0;
}
int32_t TScriptEngine::BlockState(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.BlockState");
  return 0;
}
int32_t TScriptEngine::ColonialPen(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ColonialPen");
  return 0;
}
int32_t TScriptEngine::ChgColonialPen(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgColonialPen");
  return 0;
}
int32_t TScriptEngine::Development(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.Development");
  return 0;
}
int32_t TScriptEngine::PlannedCityName(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.PlannedCityName");
  return 0;
}
int32_t TScriptEngine::ColStatus(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ColStatus");
  return 0;
}
int32_t TScriptEngine::SetPopTotalRaw(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetPopTotalRaw");
  return 0;
}
int32_t TScriptEngine::PopMilitancyPerc(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.PopMilitancyPerc");
  return 0;
}
int32_t TScriptEngine::ChgPopMilitancy(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopMilitancy");
  return 0;
}
int32_t TScriptEngine::ChgPopMilitancyEx(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopMilitancyEx");
  return 0;
}
int32_t TScriptEngine::PopContentPerc(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.PopContentPerc");
  return 0;
}
int32_t TScriptEngine::ChgPopContent(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopContent");
  return 0;
}
int32_t TScriptEngine::ChgPopContentmentEx(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopContentmentEx");
  return 0;
}
int32_t TScriptEngine::PopEducationPerc(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.PopEducationPerc");
  return 0;
}
int32_t TScriptEngine::ChgPopEducation(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopEducation");
  return 0;
}
int32_t TScriptEngine::ChgPopEducationEx(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopEducationEx");
  return 0;
}
int32_t TScriptEngine::ChgPopulation(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopulation");
  return 0;
}
int32_t TScriptEngine::ConvertSocClass(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ConvertSocClass");
  return 0;
}
int32_t TScriptEngine::SetAristosPercRaw(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetAristosPercRaw");
  return 0;
}
int32_t TScriptEngine::ChgPopAristos(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopAristos");
  return 0;
}
int32_t TScriptEngine::SetUpperPercRaw(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetUpperPercRaw");
  return 0;
}
int32_t TScriptEngine::ChgPopUpper(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopUpper");
  return 0;
}
int32_t TScriptEngine::SetMiddlePercRaw(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetMiddlePercRaw");
  return 0;
}
int32_t TScriptEngine::ChgPopMiddle(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopMiddle");
  return 0;
}
int32_t TScriptEngine::SetWorkersPercRaw(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetWorkersPercRaw");
  return 0;
}
int32_t TScriptEngine::ChgPopWorkers(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopWorkers");
  return 0;
}
int32_t TScriptEngine::SetPeasantsPercRaw(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetPeasantsPercRaw");
  return 0;
}
int32_t TScriptEngine::ChgPopPeasants(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopPeasants");
  return 0;
}
int32_t TScriptEngine::SetServilesPercRaw(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetServilesPercRaw");
  return 0;
}
int32_t TScriptEngine::ChgPopServiles(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopServiles");
  return 0;
}
int32_t TScriptEngine::ChgPopDataByEthnic(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopDataByEthnic");
  return 0;
}
int32_t TScriptEngine::ChgPopDataByReligion(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopDataByReligion");
  return 0;
}
int32_t TScriptEngine::ChgPopReligions(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopReligions");
  return 0;
}
int32_t TScriptEngine::ChgPopEthnics(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgPopEthnics");
  return 0;
}
int32_t TScriptEngine::ChgResSites(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgResSites");
  return 0;
}
int32_t TScriptEngine::DiscoverResSites(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.DiscoverResSites");
  return 0;
}
int32_t TScriptEngine::SetUnknownRegions(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetUnknownRegions");
  return 0;
}
int32_t TScriptEngine::SetKnownRegions(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetKnownRegions");
  return 0;
}
int32_t TScriptEngine::SetRegionsAllKnown(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetRegionsAllKnown");
  return 0;
}
int32_t TScriptEngine::SetAllRegionsToDefaultOwner(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetAllRegionsToDefaultOwner");
  return 0;
}
int32_t TScriptEngine::SetLegitOwner(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetLegitOwner");
  return 0;
}
int32_t TScriptEngine::MapOffSets(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.MapOffSets");
  return 0;
}
int32_t TScriptEngine::MapBounds(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.MapBounds");
  return 0;
}
int32_t TScriptEngine::ScenTurns(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ScenTurns");
  return 0;
}
int32_t TScriptEngine::ScenStart(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ScenStart");
  return 0;
}
int32_t TScriptEngine::ScenEnd(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ScenEnd");
  return 0;
}
int32_t TScriptEngine::ChgScenEnd(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgScenEnd");
  return 0;
}
int32_t TScriptEngine::TurnsPerYear(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.TurnsPerYear");
  return 0;
}
int32_t TScriptEngine::ChgGroupFixing(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgGroupFixing");
  return 0;
}
int32_t TScriptEngine::SetFixing(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetFixing");
  return 0;
}
int32_t TScriptEngine::AddSubFacRgn(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddSubFacRgn");
  return 0;
}
int32_t TScriptEngine::RemSubFacRgn(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.RemSubFacRgn");
  return 0;
}
int32_t TScriptEngine::AddLoyFacCoeff(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddLoyFacCoeff");
  return 0;
}
int32_t TScriptEngine::ChangeLoyaltyFac(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeLoyaltyFac");
  return 0;
}
int32_t TScriptEngine::ChangeLoyalty(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeLoyalty");
  return 0;
}
int32_t TScriptEngine::MoveUnit(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.MoveUnit");
  return 0;
}
int32_t TScriptEngine::OnAttack(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.OnAttack");
  return 0;
}
int32_t TScriptEngine::ChangeSupply(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeSupply");
  return 0;
}
int32_t TScriptEngine::ChangeAssetsProd(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeAssetsProd");
  return 0;
}
int32_t TScriptEngine::ChangeResStock(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeResStock");
  return 0;
}
int32_t TScriptEngine::ChangeRailPool(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeRailPool");
  return 0;
}
int32_t TScriptEngine::ChangeRiverPool(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeRiverPool");
  return 0;
}
int32_t TScriptEngine::ChangeConscriptPool(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeConscriptPool");
  return 0;
}
int32_t TScriptEngine::ChangeWSUPool(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeWSUPool");
  return 0;
}
int32_t TScriptEngine::ChangeMoneyPool(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeMoneyPool");
  return 0;
}
int32_t TScriptEngine::ChangeFacMorale(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeFacMorale");
  return 0;
}
int32_t TScriptEngine::ChgFacEngagementPts(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgFacEngagementPts");
  return 0;
}
int32_t TScriptEngine::ChangePriceInc(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangePriceInc");
  return 0;
}
int32_t TScriptEngine::ChangeIntrProd(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeIntrProd");
  return 0;
}
int32_t TScriptEngine::ChangeResDiscovery(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeResDiscovery");
  return 0;
}
int32_t TScriptEngine::ChangeSellTransaction(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeSellTransaction");
  return 0;
}
int32_t TScriptEngine::ChangeBuyTransaction(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeBuyTransaction");
  return 0;
}
int32_t TScriptEngine::ChangeUnitPool(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeUnitPool");
  return 0;
}
int32_t TScriptEngine::ChangeUnitType(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeUnitType");
  return 0;
}
int32_t TScriptEngine::ChangeUnitTypeByGen(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeUnitTypeByGen");
  return 0;
}
int32_t TScriptEngine::ObsoleteModelGen(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ObsoleteModelGen");
  return 0;
}
int32_t TScriptEngine::ObsoleteStrucGen(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ObsoleteStrucGen");
  return 0;
}
int32_t TScriptEngine::ChgOption(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgOption");
  return 0;
}
int32_t TScriptEngine::AddGarrison(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddGarrison");
  return 0;
}
int32_t TScriptEngine::ClearGarrisons(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ClearGarrisons");
  return 0;
}
int32_t TScriptEngine::ChgOneTurnMod(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgOneTurnMod");
  return 0;
}
int32_t TScriptEngine::SetFactionAttribute(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetFactionAttribute");
  return 0;
}
int32_t TScriptEngine::SetTechDiscovery(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetTechDiscovery");
  return 0;
}
int32_t TScriptEngine::AddNationalRegions(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddNationalRegions");
  return 0;
}
int32_t TScriptEngine::RemNationalRegions(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.RemNationalRegions");
  return 0;
}
int32_t TScriptEngine::AddClaimedRegions(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddClaimedRegions");
  return 0;
}
int32_t TScriptEngine::RemClaimedRegions(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.RemClaimedRegions");
  return 0;
}
int32_t TScriptEngine::AddDeJureRegions(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddDeJureRegions");
  return 0;
}
int32_t TScriptEngine::RemDeJureRegions(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.RemDeJureRegions");
  return 0;
}

}  // namespace tolk
