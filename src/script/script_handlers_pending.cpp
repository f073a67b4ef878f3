// Keyword handlers whose rules are not written yet: each logs its marker once and reports no error.
#include "core/not_built.h"
#include "script/script_engine.h"

namespace tolk {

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
int32_t TScriptEngine::ChgFacRelationships(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.ChgFacRelationships");
  return 0;
}
int32_t TScriptEngine::SetFacRelationships(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetFacRelationships");
  return 0;
}
int32_t TScriptEngine::AISetPoolRatio(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.AISetPoolRatio");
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
int32_t TScriptEngine::SetFAOverride(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetFAOverride");
  return 0;
}
int32_t TScriptEngine::RemFAOverride(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.RemFAOverride");
  return 0;
}

}  // namespace tolk
