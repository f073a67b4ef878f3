// The engine's operations whose rules are not written yet: each logs its marker once and answers neutrally.
#include "core/not_built.h"
#include "script/script_engine.h"

namespace tolk {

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

}  // namespace tolk
