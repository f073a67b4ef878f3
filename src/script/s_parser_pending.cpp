// The creation keywords' handlers, whose rules are not written yet: each logs its marker once and reports no error.
#include "core/not_built.h"
#include "script/script_engine.h"

namespace tolk {

int32_t TScriptEngine::CreateUnit(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.CreateUnit");
  return 0;
}
int32_t TScriptEngine::CustomUnit(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.CustomUnit");
  return 0;
}
int32_t TScriptEngine::CreateSubUnit(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.CreateSubUnit");
  return 0;
}
int32_t TScriptEngine::CreateStruc(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.CreateStruc");
  return 0;
}
int32_t TScriptEngine::CreatePop(const TScriptParams& /*params*/) {
  TOLK_NOT_BUILT("TScriptEngine.CreatePop");
  return 0;
}

}  // namespace tolk
