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
// SelFaction is not assigned here, so the script lines that follow still act on the faction
// selected earlier, or report that none is selected.
int32_t TScriptEngine::CreateFaction(const TScriptParams& /*params*/) {
  // The marker is plain text that repeats the class and method name. Nothing ties it to the
  // function, so a renamed method needs its marker changed by hand.
  TOLK_NOT_BUILT("TScriptEngine.CreateFaction");
  return 0;
}
// SelSubUnits is not changed, so a count of the selected sub-units taken after this line is the
// same as before it.
int32_t TScriptEngine::CreateGroup(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.CreateGroup");
  return 0;
}
// The parameter name is commented out because the body does not read it. This keeps the signature
// as declared without a warning about an unused parameter.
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
// The parameters are not counted, so an empty or overlong list gives the same 0 as a well-formed
// one.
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
// The value is neither read as a number nor checked for range, and the same holds for the cohesion
// and level handlers after it.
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
// The handlers above keep none of their parameters, so they leave no gathered values behind for
// this one to work on.
int32_t TScriptEngine::Apply(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.Apply");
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
// No structure name is stored, and the texts given are dropped when the call returns.
int32_t TScriptEngine::SetStructureCustomNames(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetStructureCustomNames");
  return 0;
}
int32_t TScriptEngine::ChangeActorPool(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeActorPool");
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
// The Set and Chg forms of the morale levels are separate methods with separate markers, so the
// log tells which of the two a script used.
int32_t TScriptEngine::SetMoraleLevels(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetMoraleLevels");
  return 0;
}
int32_t TScriptEngine::ChgMoraleLevels(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgMoraleLevels");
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
// No faction has to be selected for this to return 0, whereas the faction handlers in
// script_game_rules_actions.cpp return 1 without a selection.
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
// A technology name that does not exist gives the same result as a valid one, since the text is
// not looked up.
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
// This and its counterpart Demobilize leave the same state behind, so their order in a script
// makes no difference here.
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
int32_t TScriptEngine::ChangeFortBreach(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChangeFortBreach");
  return 0;
}
// No region is checked or changed, so a later RemMapAlea has nothing from this call to take back.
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
int32_t TScriptEngine::ChgResSites(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgResSites");
  return 0;
}
int32_t TScriptEngine::DiscoverResSites(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.DiscoverResSites");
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
// The unit stays where it is, so later script lines that depend on its place see the old one.
int32_t TScriptEngine::MoveUnit(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.MoveUnit");
  return 0;
}
int32_t TScriptEngine::OnAttack(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.OnAttack");
  return 0;
}
// The global supply modifiers held by the owner are a separate matter, set by SetSupplyMod, and
// are not touched here.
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
// This does not touch rulNationalMorale, the setting behind the MORALE rule of ChgGameRules.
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
int32_t TScriptEngine::SetFactionAttribute(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetFactionAttribute");
  return 0;
}
int32_t TScriptEngine::SetTechDiscovery(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetTechDiscovery");
  return 0;
}
// The region numbers do not pass through CheckRegionUID, so an unknown region gives 0 here, while
// AddDynGraphic returns 1 when that check fails.
int32_t TScriptEngine::AddNationalRegions(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AddNationalRegions");
  return 0;
}
int32_t TScriptEngine::RemNationalRegions(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.RemNationalRegions");
  return 0;
}
// National, claimed and de jure regions each have their own pair of add and remove handlers, and
// none of the six changes a region list.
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
