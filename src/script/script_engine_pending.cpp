// The engine's operations whose rules are not written yet: each logs its marker once and answers neutrally.
#include "core/not_built.h"
#include "script/script_engine.h"

namespace tolk {

// Answers false for every word, so a caller that branches on this takes its non-keyword path each
// time.
bool TScriptEngine::IsKeyword(std::string_view /*word*/) {
  TOLK_NOT_BUILT("TScriptEngine.IsKeyword");
  return false;
}
void TScriptEngine::ReportLine(const std::vector<std::string>& /*values*/) {
  TOLK_NOT_BUILT("TScriptEngine.ReportLine");
}
// The result is an empty string whether or not the name occurs in params, so the two cases look
// alike to the caller.
std::string TScriptEngine::FindParam(std::string_view /*name*/, const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.FindParam");
  return {};
}
void TScriptEngine::SplitOptionWords(std::string_view /*text*/) { TOLK_NOT_BUILT("TScriptEngine.SplitOptionWords"); }
// Callers must test the result before dereferencing it, since every tag yields null.
TFaction* TScriptEngine::FindFactionByTag(std::string_view /*text*/) const {
  TOLK_NOT_BUILT("TScriptEngine.FindFactionByTag");
  return nullptr;
}
int32_t TScriptEngine::ParseUnitKind(std::string_view /*text*/, int32_t& kind) {
  TOLK_NOT_BUILT("TScriptEngine.ParseUnitKind");
  // Written on every call, so the caller's variable never keeps an earlier value: a kind of 3
  // passed in comes back as -1, alongside a return of 0.
  kind = -1;
  return 0;
}
void TScriptEngine::ResetPendingObject(bool /*clearSelection*/) { TOLK_NOT_BUILT("TScriptEngine.ResetPendingObject"); }
void TScriptEngine::ClearPending() { TOLK_NOT_BUILT("TScriptEngine.ClearPending"); }

int32_t TScriptEngine::Parse(const std::string& /*reportPath*/) {
  TOLK_NOT_BUILT("TScriptEngine.Parse");
  return 0;
}
void TScriptEngine::FinalizeParsing() { TOLK_NOT_BUILT("TScriptEngine.FinalizeParsing"); }
bool TScriptEngine::AllowsAliases(std::string_view /*line*/) {
  TOLK_NOT_BUILT("TScriptEngine.AllowsAliases");
  // Unlike IsKeyword and IsIntVar, the neutral answer here is true: no line is refused aliases.
  return true;
}
int32_t TScriptEngine::ExecuteLine(const std::string& /*key*/, const std::string& /*value*/) {
  TOLK_NOT_BUILT("TScriptEngine.ExecuteLine");
  return 0;
}

int32_t TScriptEngine::IntVarIndex(std::string_view /*text*/) {
  TOLK_NOT_BUILT("TScriptEngine.IntVarIndex");
  // -1 cannot be mistaken for the first slot of a zero-based table, as 0 could.
  return -1;
}
bool TScriptEngine::IsIntVar(std::string_view /*text*/) {
  TOLK_NOT_BUILT("TScriptEngine.IsIntVar");
  return false;
}
// Reads nothing that SetIntVar was given: after setting a variable to 5, this still returns 0.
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
// The values vector is left exactly as passed in, so the caller goes on with its original words.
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
