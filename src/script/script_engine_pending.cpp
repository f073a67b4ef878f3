// The engine's operations whose rules are not written yet: each logs its marker once and answers neutrally.
#include "core/not_built.h"
#include "script/script_engine.h"

namespace tolk {

bool TScriptEngine::IsKeyword(std::string_view /*word*/) {
  TOLK_NOT_BUILT("TScriptEngine.IsKeyword");
  return false;
}
void TScriptEngine::ReportLine(const std::vector<std::string>& /*values*/) {
  TOLK_NOT_BUILT("TScriptEngine.ReportLine");
}
std::string TScriptEngine::FindParam(std::string_view /*name*/, const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.FindParam");
  return {};
}
void TScriptEngine::SplitOptionWords(std::string_view /*text*/) { TOLK_NOT_BUILT("TScriptEngine.SplitOptionWords"); }
TFaction* TScriptEngine::FindFactionByTag(std::string_view /*text*/) const {
  TOLK_NOT_BUILT("TScriptEngine.FindFactionByTag");
  return nullptr;
}
int32_t TScriptEngine::ParseUnitKind(std::string_view /*text*/, int32_t& kind) {
  TOLK_NOT_BUILT("TScriptEngine.ParseUnitKind");
  kind = -1;
  return 0;
}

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
int32_t TScriptEngine::Parse(const std::string& /*reportPath*/) {
  TOLK_NOT_BUILT("TScriptEngine.Parse");
  return 0;
}
void TScriptEngine::FinalizeParsing() { TOLK_NOT_BUILT("TScriptEngine.FinalizeParsing"); }
bool TScriptEngine::AllowsAliases(std::string_view /*line*/) {
  TOLK_NOT_BUILT("TScriptEngine.AllowsAliases");
  return true;
}
int32_t TScriptEngine::ExecuteLine(const std::string& /*key*/, const std::string& /*value*/) {
  TOLK_NOT_BUILT("TScriptEngine.ExecuteLine");
  return 0;
}

}  // namespace tolk
