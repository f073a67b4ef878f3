// The engine's operations whose rules are not written yet: each logs its marker once and answers neutrally.
#include "core/not_built.h"
#include "script/script_engine.h"

namespace tolk {

void TScriptEngine::ResetPendingObject(bool /*clearSelection*/) { TOLK_NOT_BUILT("TScriptEngine.ResetPendingObject"); }
void TScriptEngine::ClearPending() { TOLK_NOT_BUILT("TScriptEngine.ClearPending"); }

bool TScriptEngine::LoadScript(const std::string& /*fileName*/) {
  TOLK_NOT_BUILT("TScriptEngine.LoadScript");
  return false;
}
bool TScriptEngine::LoadEventFromFile(const std::string& /*eventName*/, const std::string& /*fileName*/) {
  TOLK_NOT_BUILT("TScriptEngine.LoadEventFromFile");
  return false;
}
void TScriptEngine::ReplaceTag(const std::string& /*tag*/, const std::string& /*value*/) {
  TOLK_NOT_BUILT("TScriptEngine.ReplaceTag");
}
void TScriptEngine::TriggerEvent(const std::string& /*eventFile*/, const std::string& /*eventName*/,
                                 const std::string& /*reportBase*/, const std::vector<std::string>& /*values*/,
                                 const std::vector<std::string>& /*tags*/) {
  TOLK_NOT_BUILT("TScriptEngine.TriggerEvent");
}

int32_t TScriptEngine::IntVarIndex(std::string_view /*text*/) {
  TOLK_NOT_BUILT("TScriptEngine.IntVarIndex");
  return -1;
}
bool TScriptEngine::IsIntVar(std::string_view /*text*/) {
  TOLK_NOT_BUILT("TScriptEngine.IsIntVar");
  return false;
}
int32_t TScriptEngine::GetIntVar(std::string_view /*text*/) const {
  TOLK_NOT_BUILT("TScriptEngine.GetIntVar");
  return 0;
}
void TScriptEngine::SetIntVar(std::string_view /*text*/, int32_t /*value*/) {
  TOLK_NOT_BUILT("TScriptEngine.SetIntVar");
}
int32_t TScriptEngine::NewBindList(const std::string& /*name*/, const std::vector<std::string>& /*values*/) {
  TOLK_NOT_BUILT("TScriptEngine.NewBindList");
  return -1;
}
void TScriptEngine::ResolveBind(const std::string& /*name*/, std::vector<std::string>& /*values*/) const {
  TOLK_NOT_BUILT("TScriptEngine.ResolveBind");
}
int32_t TScriptEngine::BindFirstValue(const std::string& /*name*/) const {
  TOLK_NOT_BUILT("TScriptEngine.BindFirstValue");
  return -1;
}

void TScriptEngine::CheckEventOccurrences() { TOLK_NOT_BUILT("TScriptEngine.CheckEventOccurrences"); }
void TScriptEngine::CheckForcedEvent() { TOLK_NOT_BUILT("TScriptEngine.CheckForcedEvent"); }

}  // namespace tolk
